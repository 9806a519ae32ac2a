#include "reports/linhas_selecao.h"

#include "common/messages.h"
#include "platform/sql/connection.h"
#include "reports/consulta_selecao.h"
#include "reports/registro.h"

#include <algorithm>

namespace krd::reports {

namespace {

[[noreturn]] void avisaEPara(const QString &mensagem)
{
    Mensagem(4, mensagem);
    throw SilentAbort();
}

QList<QVariantMap> comoMapas(const QStringList &colunas, const QList<QVariantList> &linhas)
{
    QList<QVariantMap> out;
    out.reserve(linhas.size());
    for (const QVariantList &l : linhas) {
        QVariantMap m;
        for (int i = 0; i < colunas.size(); ++i)
            if (!m.contains(colunas[i].toUpper()))
                m.insert(colunas[i].toUpper(), l.value(i));
        out << m;
    }
    return out;
}

QStringList nomes(const sql::Result &r)
{
    QStringList c;
    for (const sql::Column &col : r.columns)
        c << col.name;
    return c;
}

const char *const kColunasDecimo[] = {
    "SALARIO1",  "SALARIO2",   "AVOS1",      "AVOS2",     "SALARIO13", "INSS13",  "IRRF13",     "IMPOSTO13",
    "ADIANTA13", "OUTROSDESC", "OUTRASVANT", "LIQUIDO13", "FGTS13A",   "FGTS13B", "DESCADIANT", "MESADIANT"};
const char *const kColunasPessoal[] = {"SISTEMA",    "LOTACAO",    "NOME",    "FUNCAO",    "CODESC",
                                       "DTADMISSAO", "CONTABANCO", "HORTRAB", "CODIGOFUN", "OBS"};

} // namespace

QString texto(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toString().trimmed();
}

double numero(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QLatin1String(coluna)).toDouble();
}

QList<QVariantMap> linhasDaSelecao(Context &c)
{
    selection::SelectionState &s = c.selection;
    if (s.condicoes.SQLSelecao.isEmpty()) {
        SelecaoAberta a = abreSelecao(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!a.consulta.ok())
            avisaEPara(a.consulta.mensagem);
        return comoMapas(a.colunas, a.linhas);
    }
    QVariantMap parametros;
    if (s.condicoes.SQLSelecao.contains(QLatin1String(":DIAINI"))) {
        parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
        parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
    }
    const sql::Result r =
        c.connection->select(s.condicoes.SQLSelecao + QStringLiteral("\n ORDER BY NOME"), parametros);
    if (r.rows.isEmpty())
        avisaEPara(QString::fromUtf8(kSemRegistros));
    return comoMapas(nomes(r), r.rows);
}

QString sqlBaseDecimo(const QString &entidade, const QString &mes, const QString &ano)
{
    QStringList l{QStringLiteral("SELECT DECIMO.MATRICULA,")};
    for (const char *c : kColunasDecimo)
        l << QStringLiteral("DECIMO.") + QLatin1String(c) + QLatin1Char(',');
    for (const char *c : kColunasPessoal)
        l << QStringLiteral("PESSOAL.") + QLatin1String(c) + QLatin1Char(',');
    l.last().chop(1);
    l << QStringLiteral("FROM \"KRDD") + entidade + QStringLiteral("14.D") + ano.right(2) +
             QStringLiteral("\" DECIMO INNER JOIN \"KRDD") + entidade + QStringLiteral("01.") + mes +
             QStringLiteral("\" PESSOAL ON (PESSOAL.MATRICULA = DECIMO.MATRICULA)");
    return l.join(u'\n');
}

QList<QVariantMap> linhasDoDecimo(Context &c)
{
    selection::SelectionState &s = c.selection;
    if (s.condicoes.SQLSelecao.isEmpty()) {
        // The condition pieces come from the selection of the month.
        SelecaoAberta a = abreSelecao(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!a.consulta.ok())
            avisaEPara(a.consulta.mensagem);
    }
    const QString ano = s.periodo.Ano.isEmpty() ? c.year : s.periodo.Ano;
    if (!existeArquivo(c.folder,
                       QStringLiteral("KRDD") + c.entityCode + QStringLiteral("14.D") + ano.right(2)))
        avisaEPara(QStringLiteral("A tabela do 13º salário de ") + ano +
                   QStringLiteral(" não foi criada !!!"));
    QString texto = sqlBaseDecimo(c.entityCode, s.periodo.ComboBoxMes, ano);
    if (!s.condicoes.CondicaoSelecao.trimmed().isEmpty())
        texto += QStringLiteral("\nWHERE ") + s.condicoes.CondicaoSelecao;
    const sql::Result r = c.connection->select(texto + QStringLiteral("\n ORDER BY NOME"));
    if (r.rows.isEmpty())
        avisaEPara(QString::fromUtf8(kSemRegistros));
    return comoMapas(nomes(r), r.rows);
}

void ordenaPorChave(QList<QVariantMap> &linhas, const std::function<QString(const QVariantMap &)> &chave)
{
    std::stable_sort(linhas.begin(), linhas.end(),
                     [&](const QVariantMap &a, const QVariantMap &b) { return chave(a) < chave(b); });
}

} // namespace krd::reports
