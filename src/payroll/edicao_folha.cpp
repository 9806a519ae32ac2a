#include "payroll/edicao_folha.h"

#include "payroll/closing_copies.h"
#include "payroll/fechamento_folha.h"

#include "common/messages.h"
#include "data/principal.h"
#include "data/sessao.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace krd {

namespace {

constexpr char kHeaders[] = "KRDW9919.DBF";
constexpr char kServants[] = "KRDW9934.DBF";
constexpr char kAccounting520[] = "KRDW0520.DBF";
constexpr char kAccounting540[] = "KRDW0540.DBF";
constexpr char kMonthControl[] = "KRDW0001.DBF";

const QString kRemovedMessage = QStringLiteral("Exclusão Realizada com Sucesso");

QString trimmedText(const QVariant &v)
{
    return v.toString().trimmed();
}

// Marks deleted the rows whose columns hold the values (all rows when no column is given); true when any.
bool markDeleted(xbase::Table &t, const QStringList &campos, const QStringList &valores)
{
    QList<int> indices;
    for (const QString &c : campos) {
        indices << t.fieldIndex(c);
        if (indices.constLast() < 0)
            throw xbase::Error(t.path(), QStringLiteral("coluna %1 não encontrada").arg(c));
    }
    bool apagou = false;
    for (int r = 1, n = t.recordCount(); r <= n; ++r) {
        if (t.isDeleted(r))
            continue;
        bool igual = true;
        for (int i = 0; i < indices.size() && igual; ++i)
            igual = trimmedText(t.value(r, indices[i])) == valores[i];
        if (igual) {
            t.setDeleted(r, true);
            apagou = true;
        }
    }
    return apagou;
}

} // namespace

EdicaoFolha::EdicaoFolha(TPrincipal &principal, sql::Connection &db)
    : Qry_Folha(&db, QStringLiteral("Qry_Folha")), m_principal(principal), m_db(db)
{
    Qry_Folha.setSql(
        QStringLiteral("SELECT * FROM \"KRDW9919.DBF\" Folha WHERE (Folha.ANOCOMP = :ANO_CORRENTE) "
                       "AND (Folha.MESCOMP = :MES_CORRENTE) ORDER BY Folha.SEQUENCIAL"));
    Qry_Folha.setReadOnly(true);
    using ds::FieldType;
    const QString moeda = QStringLiteral("#,##0.00");
    const auto dado = [&](const char *nome, FieldType tipo, int tamanho, const char *rotulo, int largura) {
        ds::Field *f =
            Qry_Folha.addField(QLatin1String(nome), tipo, tamanho, tipo == FieldType::Float ? 2 : 0);
        f->setDisplayLabel(QString::fromUtf8(rotulo));
        f->displayWidth = largura;
        if (tipo == FieldType::Float)
            f->displayFormat = moeda;
        return f;
    };
    const auto calculado = [&](const char *nome, FieldType tipo, int tamanho, const char *rotulo,
                               int largura) {
        ds::Field *f =
            Qry_Folha.addCalcField(QLatin1String(nome), tipo, tamanho, tipo == FieldType::Float ? 2 : 0);
        f->setDisplayLabel(QString::fromUtf8(rotulo));
        f->displayWidth = largura;
        if (tipo == FieldType::Float)
            f->displayFormat = moeda;
        return f;
    };
    // In the grid's order; the columns after TOTLIQUIDO's neighbours are kept out of the grid.
    dado("SEQUENCIAL", FieldType::String, 5, "Seq.", 6);
    dado("TIPOFOLHA", FieldType::String, 1, "Tipo", 4)->onGetText = [](const ds::Field &f, bool) {
        return Qry_FolhaTIPOFOLHAGetText(f);
    };
    calculado("ORGAO", FieldType::String, 5, "Órgão", 6);
    calculado("UNIDADE", FieldType::String, 5, "Unidade", 7);
    dado("MESREF", FieldType::String, 2, "Mês", 4);
    dado("ANOREF", FieldType::String, 4, "Ano", 5);
    dado("DTEMISSAO", FieldType::Date, 0, "Emissão", 10);
    calculado("CALC_ORCAMENTARIO", FieldType::Float, 15, "Orçamentário", 13);
    dado("TOTEXTRA", FieldType::Float, 15, "Extra-Orçam.", 13);
    dado("TOTREMUN", FieldType::Float, 15, "Remuneração", 13);
    dado("TOTDESCON", FieldType::Float, 15, "Descontos", 13);
    dado("TOTLIQUIDO", FieldType::Float, 15, "Líquido", 13);
    calculado("CALC_LOATACOES", FieldType::String, 170, "Lotações", 40);
    for (ds::Field *f : {dado("ANOCOMP", FieldType::String, 4, "Ano Comp.", 5),
                         dado("MESCOMP", FieldType::String, 2, "Mês Comp.", 4),
                         dado("FLAGFOLHA", FieldType::String, 10, "Flag", 10),
                         dado("TOTVANTAG", FieldType::Float, 15, "Vantagens", 13),
                         dado("OBS", FieldType::String, 60, "Obs.", 30),
                         dado("PARAMETROS", FieldType::String, 254, "Parâmetros", 40)})
        f->visible = false;
    Qry_Folha.onCalcFields = [](ds::DataSet &d) { Qry_FolhaCalcFields(d); };
}

EdicaoFolha::~EdicaoFolha() = default;

void EdicaoFolha::Qry_FolhaCalcFields(ds::DataSet &d)
{
    const QString parametros = d.fieldByName(QStringLiteral("PARAMETROS"))->asString();
    d.fieldByName(QStringLiteral("ORGAO"))->setValue(parametros.left(5));
    d.fieldByName(QStringLiteral("UNIDADE"))->setValue(parametros.mid(5, 5));
    d.fieldByName(QStringLiteral("CALC_LOATACOES"))->setValue(parametros.mid(29, 170));
    d.fieldByName(QStringLiteral("CALC_ORCAMENTARIO"))
        ->setValue(d.fieldByName(QStringLiteral("TOTVANTAG"))->asFloat());
}

QString EdicaoFolha::Qry_FolhaTIPOFOLHAGetText(const ds::Field &f)
{
    return SiglaTipoFolha(f.asString().trimmed());
}

QString EdicaoFolha::userName() const
{
    const QString u = m_principal.painelStatus(4).trimmed();
    return u.isEmpty() ? QStringLiteral("KRDWIN") : u;
}

void EdicaoFolha::FormShow()
{
    monthNumber = TPrincipal::MesNumero(m_principal.mes());
    reopen();
}

void EdicaoFolha::reopen()
{
    Qry_Folha.closeIfActive();
    Qry_Folha.paramByName(QStringLiteral("ANO_CORRENTE")).setAsString(m_principal.ano());
    Qry_Folha.paramByName(QStringLiteral("MES_CORRENTE")).setAsString(monthNumber);
    Qry_Folha.open();
}

QString EdicaoFolha::competenceTitle() const
{
    const auto campo = [this](const char *nome) {
        return Qry_Folha.active() ? Qry_Folha.fieldByName(QLatin1String(nome))->asString().trimmed()
                                  : QString();
    };
    return QStringLiteral("COMPETÊNCIA  ") + campo("MESCOMP") + QStringLiteral(" / ") + campo("ANOCOMP");
}

QString EdicaoFolha::entityName() const
{
    const QString caminho = xbase::resolvePath(m_principal.PastaDados(), QStringLiteral("KRDD9903.DBF"));
    if (!QFileInfo::exists(caminho))
        return QString();
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    const int fCodigo = t->fieldIndex(QStringLiteral("CODIGO"));
    const int fDescricao = t->fieldIndex(QStringLiteral("DESCRICAO"));
    if (fDescricao < 0)
        return QString();
    QString primeira;
    bool achou = false;
    for (int r = 1; r <= t->recordCount(); ++r) {
        if (t->isDeleted(r))
            continue;
        const QString descricao = trimmedText(t->value(r, fDescricao));
        if (fCodigo >= 0 && trimmedText(t->value(r, fCodigo)) == m_principal.CodigoEntidade)
            return descricao;
        if (!achou) {
            primeira = descricao;
            achou = true;
        }
    }
    return primeira;
}

bool EdicaoFolha::followingMonthSimExists() const
{
    // The prefix names a file of the database folder: a plain name only.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9]{0,8}$"));
    const QString prefixo = m_principal.PrefixoIntegracao;
    if (!simples.match(prefixo).hasMatch())
        throw xbase::Error(prefixo, QStringLiteral("Prefixo da integração contábil inválido: <") + prefixo +
                                        QLatin1Char('>'));
    const QString caminho = xbase::resolvePath(m_principal.PastaDados(), prefixo + QStringLiteral("AF.DBF"));
    if (!QFileInfo::exists(caminho))
        return false;
    const QString posterior =
        m_principal.ano() + QStringLiteral("%1").arg(monthNumber.toInt() + 1, 2, 10, QLatin1Char('0'));
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    const int fAm = t->fieldIndex(QStringLiteral("AM"));
    if (fAm < 0)
        return false;
    for (int r = 1; r <= t->recordCount(); ++r)
        if (!t->isDeleted(r) && trimmedText(t->value(r, fAm)) == posterior)
            return true;
    return false;
}

bool EdicaoFolha::remove(const std::function<void(ClosingCopies &)> &corpo, bool mes)
{
    bool removido = false;
    try {
        OperacaoExclusiva bloqueio(m_principal.PastaDados(), userName());
        if (!bloqueio.ativa()) {
            m_principal.Mensagem(6, bloqueio.motivo());
            return false;
        }
        if (mes && followingMonthSimExists()) {
            m_principal.Mensagem(6, QStringLiteral("Existe Geração do SIM de mês posterior"));
            return false;
        }
        Qry_Folha.closeIfActive();
        ClosingCopies copies(m_principal.PastaDados());
        corpo(copies);
        if (beforeCommit)
            beforeCommit();
        copies.commit(m_db);
        removido = true;
    } catch (const std::exception &e) {
        m_principal.Mensagem(6,
                             QString::fromUtf8(e.what()) +
                                 QStringLiteral("\nExclusão não realizada: nenhum registro foi excluído."));
    }
    if (removido) {
        if (mes)
            m_principal.AposExclusaoFolha(monthNumber, m_principal.ano());
        m_principal.Mensagem(3, kRemovedMessage);
    }
    try {
        reopen();
    } catch (const std::exception &e) {
        m_principal.Mensagem(6, QString::fromUtf8(e.what()));
    }
    return removido;
}

bool EdicaoFolha::SBFOLHAClick()
{
    if (m_principal.ano() > QLatin1String("2006")) {
        m_principal.Mensagem(
            6, QStringLiteral(
                   "Após o ano de 2006 não será permitido exclusão individual, se necessário exclua todos"));
        return false;
    }
    if (!Qry_Folha.active() || Qry_Folha.isEmpty()) {
        m_principal.Mensagem(3, QStringLiteral("Não Existem Registros a Serem Excluidos"));
        return false;
    }
    const QString sequencial = Qry_Folha.fieldByName(QStringLiteral("SEQUENCIAL"))->asString().trimmed();
    if (m_principal.Mensagem(1, QStringLiteral("Confirma Exclusão da Folha ") + sequencial +
                                    QStringLiteral(" ?")) != mrYes)
        return false;
    return remove(
        [&](ClosingCopies &copies) {
            const QStringList chave = {QStringLiteral("SEQUENCIAL")};
            markDeleted(*copies.copy(QLatin1String(kHeaders)), chave, {sequencial});
            markDeleted(*copies.copy(QLatin1String(kServants)), chave, {sequencial});
        },
        false);
}

bool EdicaoFolha::SpeedButton3Click()
{
    if (!Qry_Folha.active() || Qry_Folha.isEmpty()) {
        m_principal.Mensagem(3, QStringLiteral("Não existem registros a serem excluidos"));
        return false;
    }
    if (m_principal.Mensagem(1, QStringLiteral("Confirma a exclusão de todos os registros da folha?")) !=
        mrYes)
        return false;
    const QString ano = m_principal.ano();
    return remove(
        [&](ClosingCopies &copies) {
            const QStringList anoMes = {QStringLiteral("ANOCOMP"), QStringLiteral("MESCOMP")};
            xbase::Table *cabecalhos = copies.copy(QLatin1String(kHeaders));
            xbase::Table *empregados = copies.copy(QLatin1String(kServants));
            markDeleted(*cabecalhos, anoMes, {ano, monthNumber});
            markDeleted(*empregados, anoMes, {ano, monthNumber});
            xbase::Table *contabil520 = copies.copy(QLatin1String(kAccounting520), false);
            xbase::Table *contabil540 = copies.copy(QLatin1String(kAccounting540), false);
            for (xbase::Table *t : {contabil520, contabil540})
                if (t)
                    markDeleted(*t, {}, {});
            for (xbase::Table *t : {empregados, cabecalhos, contabil520, contabil540})
                if (t)
                    t->pack();
            // The month is no longer closed: its closing, SIM generation and check dates go.
            if (xbase::Table *controle = copies.copy(QLatin1String(kMonthControl), false)) {
                const int fAnoMes = controle->fieldIndex(QStringLiteral("ANO_MES"));
                if (fAnoMes >= 0)
                    for (int r = 1; r <= controle->recordCount(); ++r) {
                        if (controle->isDeleted(r) ||
                            trimmedText(controle->value(r, fAnoMes)) != ano + monthNumber)
                            continue;
                        for (const char *data : {"FPFECHAMEN", "FPGERSIM", "DTCRITFP"})
                            if (const int f = controle->fieldIndex(QLatin1String(data)); f >= 0)
                                controle->setValue(r, f, QVariant());
                        break;
                    }
            }
        },
        true);
}

void EdicaoFolha::FormClose()
{
    Qry_Folha.closeIfActive();
    for (const char *nome : {kHeaders, kServants}) {
        const QString caminho = xbase::resolvePath(m_principal.PastaDados(), QLatin1String(nome));
        // A table without deleted rows is as packed as it can be: it is left alone (and nobody is asked).
        try {
            auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
            bool apagados = false;
            for (int r = 1; r <= t->recordCount() && !apagados; ++r)
                apagados = t->isDeleted(r);
            if (!apagados)
                continue;
        } catch (const std::exception &) {
            // Not readable now: the exclusive open below says so.
        }
        for (;;) {
            try {
                // Only this table is taken alone; the connection lets go of its own hold on the files and
                // takes them again when next used.
                m_db.releaseTables();
                auto t = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
                t->pack();
                break;
            } catch (const std::exception &) {
                if (m_principal.Mensagem(6, QStringLiteral("Necessário Abertura Exclusiva!")) == mrOk)
                    break;
            }
        }
    }
}

} // namespace krd
