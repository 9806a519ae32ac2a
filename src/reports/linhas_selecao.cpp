/*
 * Gets the selected rows as value lists or as maps with upper-case names. When the state already
 * holds the selection's SQL that text is run again; otherwise abreSelecao() runs the selection and
 * its rows are used. The 13th-salary path builds its own SELECT and takes the condition from the
 * state, which is why it may have to run the selection first. A selection that stops shows its
 * message and leaves by SilentAbort, so callers have no error code to test.
 */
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

// The name must match in case, unlike the keys of mapas(); an unknown column or a row out of range
// gives a null variant.
QVariant LinhasSelecionadas::valor(int linha, const QString &coluna) const
{
    const qsizetype i = colunas.indexOf(coluna);
    return i < 0 ? QVariant() : linhas.value(linha).value(int(i));
}

QList<QVariantMap> LinhasSelecionadas::mapas() const
{
    QList<QVariantMap> out;
    out.reserve(linhas.size());
    for (const QVariantList &l : linhas) {
        QVariantMap m;
        // The first of a repeated name wins, and a row shorter than the column list gives null
        // values for the rest.
        for (int i = 0; i < colunas.size(); ++i)
            if (!m.contains(colunas[i].toUpper()))
                m.insert(colunas[i].toUpper(), l.value(i));
        out << m;
    }
    return out;
}

LinhasSelecionadas linhasSelecionadas(Context &c)
{
    selection::SelectionState &s = c.selection;
    LinhasSelecionadas out;
    if (s.condicoes.SQLSelecao.isEmpty()) {
        SelecaoAberta a = abreSelecao(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!a.consulta.ok())
            avisaEPara(a.consulta.mensagem);
        out.colunas = a.colunas;
        out.linhas = a.linhas;
        return out;
    }
    QVariantMap parametros;
    // The dates are bound when the text names :DIAINI, and DIAFIM goes along with it.
    if (s.condicoes.SQLSelecao.contains(QLatin1String(":DIAINI"))) {
        parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
        parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
    }
    // The order is appended to the stored text, so that text must not end in an ORDER BY of its
    // own.
    const sql::Result r =
        c.connection->select(s.condicoes.SQLSelecao + QStringLiteral("\n ORDER BY NOME"), parametros);
    out.colunas = nomes(r);
    out.linhas = r.rows;
    return out;
}

QList<QVariantMap> linhasDaSelecao(Context &c)
{
    const LinhasSelecionadas l = linhasSelecionadas(c);
    if (l.linhas.isEmpty())
        avisaEPara(QString::fromUtf8(kSemRegistros));
    return l.mapas();
}

QString sqlBaseDecimo(const QString &entidade, const QString &mes, const QString &ano)
{
    QStringList l{QStringLiteral("SELECT DECIMO.MATRICULA,")};
    for (const char *c : kColunasDecimo)
        l << QStringLiteral("DECIMO.") + QLatin1String(c) + QLatin1Char(',');
    for (const char *c : kColunasPessoal)
        l << QStringLiteral("PESSOAL.") + QLatin1String(c) + QLatin1Char(',');
    // The last piece added is "PESSOAL.OBS,", whose comma must go before FROM follows.
    l.last().chop(1);
    // Entity 001, month 05 and year 2024 join "KRDD00114.D24" with "KRDD00101.05".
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
    // Tested before the SELECT, so that a year without its table gives this message and not a
    // failed query.
    if (!existeArquivo(c.folder,
                       QStringLiteral("KRDD") + c.entityCode + QStringLiteral("14.D") + ano.right(2)))
        avisaEPara(QStringLiteral("A tabela do 13º salário de ") + ano +
                   QStringLiteral(" não foi criada !!!"));
    QString texto = sqlBaseDecimo(c.entityCode, s.periodo.ComboBoxMes, ano);
    // A blank condition leaves WHERE out, and the join's rows all come back.
    if (!s.condicoes.CondicaoSelecao.trimmed().isEmpty())
        texto += QStringLiteral("\nWHERE ") + s.condicoes.CondicaoSelecao;
    const sql::Result r = c.connection->select(texto + QStringLiteral("\n ORDER BY NOME"));
    if (r.rows.isEmpty())
        avisaEPara(QString::fromUtf8(kSemRegistros));
    return LinhasSelecionadas{nomes(r), r.rows}.mapas();
}

void ordenaPorChave(QList<QVariantMap> &linhas, const std::function<QString(const QVariantMap &)> &chave)
{
    // chave runs twice for each comparison, so it should be cheap. QString's < compares character
    // codes and not by locale: an accented capital sorts after Z.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [&](const QVariantMap &a, const QVariantMap &b) { return chave(a) < chave(b); });
}

} // namespace krd::reports
