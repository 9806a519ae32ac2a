/*
 * Fills the eight SIM tables (AP, DS, RA, IR, ER, CR, FP and AF) of a chosen folder with one month
 * of payroll data. A run checks its options, reads its sources into hashes, marks the month's
 * earlier rows in the target tables as deleted and then fills them one after another. The order of
 * the fillers matters because later ones look up rows of earlier ones: a concession needs its item
 * in IR, and a pay item in AF needs its agent in AP and its concession in CR. Fixed items need a
 * payroll header too when they start an AF row. State shared by the fillers lives in the Geracao
 * object, which serves a single run. The result carries the rows appended to each table, the items
 * left out or not conceded, and whether differences were found.
 */
#include "files/sim/tabelas_sim.h"

#include "common/dates.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "files/conexao_pasta.h"
#include "files/criticas.h"
#include "files/sim/classificacao_item.h"
#include "files/sim/codigos_sim.h"
#include "files/sim/referencias_sim.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <algorithm>

#include <memory>

namespace krd::files {

namespace {

using Linha = QHash<QString, QVariant>; // column name (upper case) -> value

// Copies the whole result into memory, so the rows outlive the query. Names are put in upper case
// because the readers below look columns up by upper-case literals. If two columns share a name,
// the later one replaces the earlier in the row.
QList<Linha> le(sql::Connection &db, const QString &texto, const QVariantMap &parametros = {})
{
    const sql::Result r = db.select(texto, parametros);
    QStringList nomes;
    for (const sql::Column &c : r.columns)
        nomes << c.name.toUpper();
    QList<Linha> linhas;
    linhas.reserve(r.rows.size());
    for (const QVariantList &row : r.rows) {
        Linha l;
        for (qsizetype i = 0; i < nomes.size(); ++i)
            l.insert(nomes.at(i), row.value(i));
        linhas.append(l);
    }
    return linhas;
}

// The same row form taken from an open data set. It walks the set from its first row to its end,
// so the cursor is left at the end afterwards.
QList<Linha> le(ds::DataSet &q)
{
    QList<Linha> linhas;
    for (q.first(); !q.eof(); q.next()) {
        Linha l;
        for (int i = 0; i < q.fieldCount(); ++i)
            l.insert(q.field(i)->name().toUpper(), q.field(i)->value());
        linhas.append(l);
    }
    return linhas;
}

// A column that is not in the row gives an empty text instead of an error. Dates come out as
// "yyyyMMdd", so a date used as text has the same form as in the court's tables.
QString txt(const Linha &l, const char *coluna)
{
    const QVariant v = l.value(QLatin1String(coluna));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    return v.toString();
}

// Keys and tests for emptiness go through here, so a value padded with blanks matches the same
// value without them.
QString aparado(const Linha &l, const char *coluna)
{
    return txt(l, coluna).trimmed();
}

// A missing, null or non-numeric value counts as 0, which is why the callers can test for an
// amount with "> 0" alone.
double num(const Linha &l, const char *coluna)
{
    return l.value(QLatin1String(coluna)).toDouble();
}

// A date column as "yyyymmdd"; empty for an empty date.
QString data8(const Linha &l, const char *coluna)
{
    const QVariant v = l.value(QLatin1String(coluna));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("yyyyMMdd")) : QString();
    // Text is read as an ISO date from its first ten characters, so a time after it is dropped:
    // "2007-03-15 00:00:00" gives "20070315". Text that is no ISO date is returned with its
    // hyphens removed, so "20070315" passes through unchanged.
    const QString s = v.toString().trimmed();
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(s).remove(u'-');
}

// The date itself, for comparing instead of writing. Text that does not begin with a valid ISO
// date gives an invalid QDate, which the caller must test for before comparing.
QDate dataDe(const Linha &l, const char *coluna)
{
    const QVariant v = l.value(QLatin1String(coluna));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
}

// The first row of each value of `coluna` (trimmed), in the rows' order.
QHash<QString, Linha> primeiraPor(const QList<Linha> &linhas, const char *coluna)
{
    QHash<QString, Linha> h;
    for (const Linha &l : linhas) {
        const QString k = aparado(l, coluna);
        // A later row with the same key is ignored, so the order of the input decides which row is
        // kept. Callers that need a given row must sort first, as is done for DTPOSSE.
        if (!h.contains(k))
            h.insert(k, l);
    }
    return h;
}

// One of the court's tables: its rows of every month, found by their key, which always carries AM (rows of
// another month never take this month's rows or amounts).
class TabelaSIM {
public:
    // The key is given without AM. carregaChaves and chave both add it at the end, from the column
    // index kept here.
    TabelaSIM(const QString &caminho, const QStringList &chave) : m_chave(chave)
    {
        m_t = xbase::Table::open(caminho);
        m_am = m_t->fieldIndex(QStringLiteral("AM"));
    }

    // The month's rows of an earlier run go: a run is repeated whole, never added on top of itself.
    void removeMes(const QString &am)
    {
        // Record numbers start at 1. A row is marked as deleted and stays in the file, which is
        // why carregaChaves has to skip such rows.
        for (int r = 1; r <= m_t->recordCount(); ++r)
            if (!m_t->isDeleted(r) && m_t->value(r, m_am).toString().trimmed() == am)
                m_t->setDeleted(r, true);
    }

    // Builds the index from key to record number. It must run after removeMes: the index is not
    // purged when a row is marked later, so the month's old rows would still be found and would
    // block or receive the amounts of this run.
    void carregaChaves()
    {
        QList<int> campos;
        for (const QString &c : m_chave)
            campos << m_t->fieldIndex(c);
        for (int r = 1; r <= m_t->recordCount(); ++r) {
            if (m_t->isDeleted(r))
                continue;
            QStringList v;
            for (int f : campos)
                v << m_t->value(r, f).toString().trimmed();
            v << m_t->value(r, m_am).toString().trimmed();
            // The separator character keeps neighbouring values apart: "1" with "23" and "12" with
            // "3" would otherwise give the same key. If the table holds a key twice, the later
            // record takes its place in the index.
            m_registros.insert(v.join(QChar(0x1f)), r);
        }
    }

    // The key of a row's values (column names as in the table, any case); AM is always part of it.
    QString chave(const QVariantMap &valores) const
    {
        // Must join the same columns in the same order as carregaChaves, with AM last, or rows
        // already in the table are not found. A column absent from the values enters as empty
        // text, so the key columns have to be filled in before a row is looked up.
        QStringList v;
        for (const QString &c : m_chave)
            v << valores.value(c).toString().trimmed();
        v << valores.value(QStringLiteral("AM")).toString().trimmed();
        return v.join(QChar(0x1f));
    }

    // Gives 0 when there is no such row. As record numbers start at 1, callers use the result as a
    // yes or no as well.
    int registro(const QVariantMap &valores) const { return m_registros.value(chave(valores), 0); }

    // Appends a row; texts longer than their column are cut to it (the court's table fixes the widths).
    int acrescenta(const QVariantMap &valores)
    {
        QList<QVariant> linha(m_t->fields().size());
        for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
            const int f = m_t->fieldIndex(it.key());
            // A name the table does not have is skipped without a message, so a misspelt column
            // shows up only as an unfilled field.
            if (f < 0)
                continue;
            const xbase::FieldDef &def = m_t->fields().at(f);
            QVariant v = it.value();
            // Cutting applies to character columns alone; numbers, dates and logical values are
            // passed on as they are.
            if (def.type == xbase::FieldType::Character)
                v = v.toString().left(def.length);
            linha[f] = v;
        }
        const int r = m_t->append(linha);
        // The key is taken from the uncut values, the same ones later calls of registro pass, so a
        // text that was shortened on writing is still found during this run.
        m_registros.insert(chave(valores), r);
        ++acrescentadas;
        return r;
    }

    // The record number must come from registro or acrescenta, and the column must exist in the
    // table, for this method does not test either.
    void soma(int registro, const QString &coluna, double valor)
    {
        const int f = m_t->fieldIndex(coluna);
        // Rounding after each addition keeps binary remainders from piling up over many sums: 0.10
        // + 0.20 is stored as 0.30.
        m_t->setValue(registro, f, roundTo(m_t->value(registro, f).toDouble() + valor, 2));
    }

    // Counts appended rows only. An amount added to an existing row by soma leaves it unchanged,
    // so the counts reported at the end are rows and not source records.
    int acrescentadas = 0;

private:
    std::unique_ptr<xbase::Table> m_t;
    QStringList m_chave;
    int m_am = -1;
    // Holds the rows of other months too; AM inside the key keeps them apart from this month's.
    QHash<QString, int> m_registros;
};

// These nine columns are the ones Agente::colunas fills. The two must be changed together, since a
// key column without a value would be compared as empty text. AP uses the list as it is; DS, RA
// and CR extend it.
const QStringList kChaveAgente = {
    QStringLiteral("TPDOCUMENT"), QStringLiteral("CDTCMCE"),    QStringLiteral("DTVERORCA"),
    QStringLiteral("CDORGAO"),    QStringLiteral("CDUNIDADE"),  QStringLiteral("CDCPFAGENT"),
    QStringLiteral("FRMINGRESS"), QStringLiteral("TIPOVINCUL"), QStringLiteral("NUEXPENOME")};

// Takes the list by value, so extending it leaves kChaveAgente as it was for the next table.
QStringList mais(QStringList a, std::initializer_list<const char *> b)
{
    for (const char *c : b)
        a << QString::fromLatin1(c);
    return a;
}

// The payroll type of the court from a header's TIPOFOLHA (A..I); two blanks for anything else.
QString TipoFolhaTribunal(const QString &tipo)
{
    static const char *const tipos[] = {"AN", "AC", "AD", "IN", "IC", "ID", "PN", "PC", "PD"};
    const QString t = tipo.trimmed();
    if (t.size() == 1 && t.at(0) >= u'A' && t.at(0) <= u'I')
        return QString::fromLatin1(tipos[t.at(0).unicode() - u'A']);
    return QStringLiteral("  ");
}

// The class of an earning: the one its FLAGS declare, else budgetary. The items in force and the agents' items
// say the same, so the court and the differences check never see an earning without a class.
QString ClasseDoProvento(const QString &flags)
{
    const QString c = ClasseDeclarada(flags);
    return c.isEmpty() ? QStringLiteral("O") : c;
}

// The agent columns every row of an agent carries (his AP row's key).
struct Agente {
    // agenteDe fills cpf, forma, relacao and nuexpenome. The organ and unit are set by the caller
    // afterwards, because for agents of the accounting system they come from another source than
    // the servant's own department.
    QString orgao, unidade, cpf, forma, relacao, nuexpenome;
    QVariantMap colunas(const char *tpdocumento, const QString &municipio, const QString &versao) const
    {
        // The document type is part of the key and differs by table: "951" for AP, "952" for DS,
        // "953" for RA, "956" for CR and "959" for AF. Looking an agent up in AP therefore needs
        // "951", whichever table is being filled.
        return {{QStringLiteral("TPDOCUMENT"), QString::fromLatin1(tpdocumento)},
                {QStringLiteral("CDTCMCE"), municipio},
                {QStringLiteral("DTVERORCA"), versao},
                {QStringLiteral("CDORGAO"), orgao},
                {QStringLiteral("CDUNIDADE"), unidade},
                {QStringLiteral("CDCPFAGENT"), cpf},
                {QStringLiteral("FRMINGRESS"), forma},
                {QStringLiteral("TIPOVINCUL"), relacao},
                {QStringLiteral("NUEXPENOME"), nuexpenome}};
    }
};

// One run of the month. Its counters, indexes and current servant are members and are not reset,
// so an object is used for one call of executa and then dropped.
class Geracao {
public:
    // Context and options are kept as references, so both must outlive the object.
    Geracao(const Context &c, const OpcoesTabelasSIM &o) : c(c), o(o) {}

    ResultadoTabelasSIM executa();

private:
    // Sources
    void confere();
    void abreFontes();
    void abreTabelas();
    QString tabelaMes(const char *modelo) const { return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, c.mes()); }

    // Fillers
    void PreencherItensRemuneratorios();
    void PreencherItensExtintos();
    void linhaItem(TabelaSIM &t, const char *tpdoc, const Linha &e, int n, bool extinto);
    void PreencherAgentesPublicos();
    bool PreencherAgentePublico(const Linha &p, const QString &orgao, const QString &unidade, bool somenteAgente,
                                Agente *agente = nullptr);
    void PreencherDesligamento(const Agente &a, const Linha &r);
    void PreencherReingresso(const Agente &a, const Linha &r);
    void PreencherConcessoes(const Agente &a, const QString &matricula);
    void PreencherAgentesContabilidade(const QString &extensao, const char *colunaData, const char *colunaCpf);
    void PreencherFolhaPagamento();
    void PreencherAgentesFolha();
    void IncluirItemFixoAF(const QString &tpfopagame, const QString &dtemis, const QString &coluna,
                           const QString &codigoRecebido);
    void IncluirItemEventoAF(const QString &tpfopagame, const QString &dtemis, const QString &codigo,
                             double valor);
    void gravaItemAF(const QString &tpfopagame, const QString &dtemis, const QString &item, const QString &classe,
                     double valor, bool exigeFolha, const QString &codigo);
    QString ConsultarClassificacaoItem(const QString &lotacao, const QString &vinculo, const QString &item,
                                       const QString &classe);
    Agente agenteDe(const Linha &p, const Linha &dados) const;

    QString item(const QString &codigo, const QString &codTcm) const
    {
        // The payroll type digit goes in front of the item's code. IR, ER, CR and AF have to build
        // the code alike, or a concession does not find its item and a payment does not find its
        // concession.
        return TipoFolhaSIM + CodigoItemSIM(codigo, codTcm, ItemSemRegra::CodigoDoEvento);
    }
    // The closing columns that each appended row carries: the month, its record number, the last
    // day of the month as the sending date and the import mark, which starts as false.
    QVariantMap cauda(int nuregi) const
    {
        return {{QStringLiteral("AM"), AnoMesSIM},
                {QStringLiteral("NUREGI"), nuregi},
                {QStringLiteral("DTENVIO"), DataEnvio},
                {QStringLiteral("REGIMPOR"), false}};
    }

    const Context &c;
    const OpcoesTabelasSIM &o;
    ResultadoTabelasSIM res;

    QString AnoMesSIM, CodigoMunicipioSIM, VersaoOrcamentoSIM, TipoFolhaSIM, ultimoDia8;
    // The first and last day of the month. Together they bound the date ranges of the queries; the
    // last day is also the sending date in the rows.
    QDate primeiroDia, DataEnvio;
    // Raised just before a row is appended, so the numbers start at 1 and a row skipped as a
    // duplicate leaves no gap.
    int SeqDesligamento = 0, SeqReingresso = 0, SeqConcessao = 0, SeqAgenteFolha = 0;

    std::unique_ptr<ReferenciasSIM> ref;
    QHash<QString, Linha> cargos, dadosTCM, setores, eventos;
    // eventosEmOrdem keeps the order of the query, which sets the order of the IR rows, while the
    // eventos hash above serves lookups by code. pessoal likewise sets the order of the AP and AF
    // rows.
    QList<Linha> eventosEmOrdem, pessoal;
    QHash<QString, Linha> pessoalPorMatricula, rescisaoMes, rescisaoPagamentos, reingressos;
    // Several terminations per servant are kept, because PreencherReingresso has to choose among
    // them. rescisaoMes needs one, that of the month.
    QMultiHash<QString, Linha> rescisoesGerais;
    QHash<QString, QList<Linha>> concessoesPorMatricula;
    // Null when the accounting integration does not apply. The fillers test this pointer to decide
    // whether the classes of the accounting system are consulted.
    std::unique_ptr<ConexaoPasta> contabil;
    // Class by "department|bond|item", joined with a bar. ConsultarClassificacaoItem must build
    // its key the same way.
    QHash<QString, QString> classes240;

    std::unique_ptr<ConexaoPasta> pastaTabelas;
    std::unique_ptr<TabelaSIM> AP, DS, RA, IR, ER, CR, FP, AF;
    QSet<QString> folhasFP; // organ, unit and type of the month's FP rows (fixed items need one)

    // The AF pass's current servant.
    std::unique_ptr<Critica> critica;
    // Set by PreencherAgentesFolha before it calls the Incluir methods, which read them instead of
    // taking them as parameters. A call made before they are set would work on the previous
    // servant.
    Linha servidor, folhaServidor, decimo, decimoFinal;
    Agente agente;
    // MarcaDecimo tells the classification lookup that a 13th salary item is being handled, and
    // the lookup clears it. DecimoFinal chooses the row that 13th salary amounts are read from.
    // AdiantamentoPendente says whether the advance still has to be sent as an item of its own.
    bool MarcaDecimo = false, DecimoFinal = false, AdiantamentoPendente = false;
};

// Runs before any target table is opened, since opening them marks the month's rows as deleted. A
// refusal here leaves the earlier rows of the month in place.
void Geracao::confere()
{
    const selection::OpcoesArquivoSIM &s = c.selection.sim;
    if (s.EditCodMunicipio.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Informe o código do município (TCM)."));
    if (o.pasta.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Informe a pasta das tabelas do SIM."));
    if (!QFileInfo(o.pasta).isDir())
        throw Recusa(QStringLiteral("Pasta das tabelas do SIM não encontrada: ") + o.pasta);
    // The missing tables are collected first, so the operator gets them in one message and not one
    // per attempt.
    QStringList faltam;
    for (const QString &t : ConexaoPasta::kTabelasSIM)
        if (!xbase::Table::exists(xbase::resolvePath(o.pasta, t)))
            faltam << t;
    if (!faltam.isEmpty())
        throw Recusa(QStringLiteral("Tabelas do SIM não encontradas na pasta ") + o.pasta + QStringLiteral(": ") +
                     faltam.join(QStringLiteral(", ")));
    // The month's own tables must exist before they are queried; without one of them the month
    // counts as not initialized.
    for (const char *modelo : {"KRDDXX01.MMM", "KRDDXX02.MMM", "KRDDXX05.MMM", "KRDDXX06.MMM"})
        if (!xbase::Table::exists(xbase::resolvePath(c.folder, tabelaMes(modelo))))
            throw Recusa(QStringLiteral("Mês não inicializado !!!"));
}

void Geracao::abreFontes()
{
    sql::Connection &db = *c.connection;
    // Must come first: the queries read in the next steps belong to this object.
    ref = std::make_unique<ReferenciasSIM>(c, o.memoVinculos);
    for (const Linha &l : le(ref->QryCargo))
        if (!cargos.contains(aparado(l, "CODIGO")))
            cargos.insert(aparado(l, "CODIGO"), l);
    // The servant's court data: his row of the earliest taking of office.
    QList<Linha> dados = le(ref->QryDadosTCM);
    // Valid dates come before invalid ones and earlier before later; with no valid date on either
    // side the order of the query stays. With dates of 2005-01-10, none and 2001-03-01, the row of
    // 2001 comes first and is the one primeiraPor keeps.
    std::stable_sort(dados.begin(), dados.end(), [](const Linha &a, const Linha &b) {
        const QDate pa = dataDe(a, "DTPOSSE"), pb = dataDe(b, "DTPOSSE");
        return pa.isValid() && (!pb.isValid() || pa < pb);
    });
    dadosTCM = primeiraPor(dados, "MATRICULA");
    eventosEmOrdem = le(ref->QryEventos);
    eventos = primeiraPor(eventosEmOrdem, "CODEVENTO");
    setores = primeiraPor(le(db, QStringLiteral("SELECT * FROM \"") + tabelaMes("KRDDXX06.MMM") +
                                     QStringLiteral("\" Setores")),
                          "CODIGO");

    const QVariantMap mesAno{{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}};
    const QString rescisao = QStringLiteral(
        "SELECT MATRICULA, ANORESC, MESRESC, TIPDESLIG, EXPDESLIG, NUMDESLIG, DATDESLIG, PUBDESLIG, CPFPENSION "
        "FROM \"KRDW9928.DBF\" Krdw9928 ");
    // Terminations of this month, for the DS table; the list without a month, read next, is for
    // re-admissions, whose termination can lie in an earlier month.
    rescisaoMes = primeiraPor(le(db, rescisao + QStringLiteral("WHERE ANORESC = :ANO AND MESRESC = :MES "
                                                               "ORDER BY ANORESC, MESRESC"),
                                 mesAno),
                              "MATRICULA");
    for (const Linha &l : le(db, rescisao + QStringLiteral("ORDER BY ANORESC, MESRESC")))
        rescisoesGerais.insert(aparado(l, "MATRICULA"), l);
    const QString pagamentos = AjustaNomeTabelas(QStringLiteral("KRDDXX28.DBF"), c.entityCode, c.mes());
    // The table of termination payments is optional. Without it the hash stays empty and no
    // termination item is tried in the AF pass.
    if (xbase::Table::exists(xbase::resolvePath(c.folder, pagamentos)))
        rescisaoPagamentos = primeiraPor(
            le(db,
               QStringLiteral("SELECT * FROM \"") + pagamentos +
                   QStringLiteral("\" Rescisao WHERE ANORESC = :ANO AND MESRESC = :MES"),
               mesAno),
            "MATRICULA");
    const QVariantMap mes{{QStringLiteral("INI"), primeiroDia}, {QStringLiteral("FIM"), DataEnvio}};
    reingressos = primeiraPor(le(db,
                                 QStringLiteral("SELECT * FROM \"KRDW9915.DBF\" Krdw9915 "
                                                "WHERE DTREINGRES BETWEEN :INI AND :FIM"),
                                 mes),
                              "MATRICULA");
    // The condition on the item's STATUS also drops concessions that have no item row, as their
    // STATUS is null after the outer join. The sort by servant and item fixes the order in which
    // the CR rows are numbered.
    for (const Linha &l :
         le(db, QStringLiteral("SELECT Conc.MATRICULA, Conc.CODITEM, Conc.TIPEXPCON, Conc.NUMEXPCON, "
                               "Conc.DATEXPCON, Conc.PUBEXPCON, Krdw9910.CODTCM, Krdw9910.TIPDECRETO, "
                               "Krdw9910.NUMDECRETO, Krdw9910.DATDECRETO, Krdw9910.PUBDECRETO "
                               "FROM \"KRDW9933.DBF\" Conc LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 "
                               "ON (Krdw9910.CODIGO = Conc.CODITEM) WHERE Krdw9910.STATUS = \"1\" "
                               "ORDER BY Conc.MATRICULA, Conc.CODITEM")))
        concessoesPorMatricula[aparado(l, "MATRICULA")].append(l);

    // The selected servants of the month.
    const selection::SelectionState &s = c.selection;
    QStringList sql;
    // The outer join keeps a servant who has no payroll row this month: he can still get his AP
    // row, and his INSS and IMPOSTO then count as 0.
    sql << QStringLiteral("SELECT PESSOAL.MATRICULA, PESSOAL.SISTEMA, PESSOAL.LOTACAO, PESSOAL.NOME, "
                          "PESSOAL.FUNCAO, PESSOAL.NOMEPAI, PESSOAL.NOMEMAE, PESSOAL.DTNASC, PESSOAL.ENDERECO, "
                          "PESSOAL.BAIRRO, PESSOAL.CEP, PESSOAL.CIDADE, PESSOAL.UF, PESSOAL.FONE, PESSOAL.SEXO, "
                          "PESSOAL.ESTCIVIL, PESSOAL.GRINSTR, PESSOAL.DTADMISSAO, PESSOAL.IDENTIDADE, "
                          "PESSOAL.ORGAOIDENT, PESSOAL.CPF, PESSOAL.TITELEITOR, PESSOAL.HORTRAB, PESSOAL.OBS, "
                          "FOLHA.INSS, FOLHA.IMPOSTO")
        << QStringLiteral("FROM \"") + tabelaMes("KRDDXX01.MMM") + QStringLiteral("\" PESSOAL LEFT OUTER JOIN \"") +
               tabelaMes("KRDDXX02.MMM") + QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA)")
        << QStringLiteral("WHERE (1 = 1)");
    // Declared before the conditions are built because they share it: the text of the selection
    // and the values it refers to must reach the query together.
    QVariantMap parametros;
    sql << condicoesDaSelecao(s, parametros);
    sql << QStringLiteral("ORDER BY PESSOAL.MATRICULA");
    pessoal = le(db, sql.join(u'\n'), parametros);
    // Holds selected servants only, so an agent of the accounting system who was not selected is
    // left out as well.
    pessoalPorMatricula = primeiraPor(pessoal, "MATRICULA");

    // The accounting system's classification of pay items.
    if (o.integracaoAtiva && c.year > QLatin1String("2006") && !o.prefixoContabil.isEmpty()) {
        // The comparison of years as texts works because they have four digits: "2007" is above
        // "2006". The connection stays set even if IREMUNER.240 cannot be registered; the classes
        // are then empty and each lookup starts from "X".
        contabil = std::make_unique<ConexaoPasta>(o.prefixoContabil);
        if (contabil->registra(QStringLiteral("IREMUNER.240"), contabil->arquivo(QStringLiteral(".240"))))
            for (const Linha &l : le(contabil->conexao(), QStringLiteral("SELECT CDLOTACAO, CDVINCULO, CDITEMREMU, "
                                                                         "CLASSIITEM FROM \"IREMUNER.240\" IREMUNER")))
                classes240.insert(aparado(l, "CDLOTACAO") + u'|' + aparado(l, "CDVINCULO") + u'|' +
                                      aparado(l, "CDITEMREMU"),
                                  txt(l, "CLASSIITEM"));
    }
}

void Geracao::abreTabelas()
{
    const QString p = o.pasta;
    // Opens a table and prepares it for the run. The month's rows are removed before the index is
    // built, so the index holds rows of other months alone and this month starts empty.
    auto abre = [&](const char *nome, const QStringList &chave) {
        auto t = std::make_unique<TabelaSIM>(xbase::resolvePath(p, QString::fromLatin1(nome)), chave);
        t->removeMes(AnoMesSIM);
        t->carregaChaves();
        return t;
    };
    const QStringList itens = {QStringLiteral("TPDOCUMENT"), QStringLiteral("CDTCMCE"), QStringLiteral("CDITEMREMU")};
    AP = abre("AP.DBF", kChaveAgente);
    DS = abre("DS.DBF", mais(kChaveAgente, {"NUEXPEDESL"}));
    RA = abre("RA.DBF", mais(kChaveAgente, {"NUEXPEDESL", "NUEXPEREIN"}));
    IR = abre("IR.DBF", itens);
    ER = abre("ER.DBF", itens);
    CR = abre("CR.DBF", mais(kChaveAgente, {"CDITEMREMU"}));
    // The emission date is part of this key, so payrolls of one type issued on different days stay
    // separate rows. Headers that agree in each of these columns are summed into one.
    FP = abre("FP.DBF", {QStringLiteral("TPDOCUMENT"), QStringLiteral("CDTCMCE"), QStringLiteral("DTVERORCA"),
                         QStringLiteral("CDORGAO"), QStringLiteral("CDUNIDADE"), QStringLiteral("DTCOMPFPAG"),
                         QStringLiteral("TPFOPAGAME"), QStringLiteral("DTEMISFPAG")});
    // One row per agent, payroll and item. Two payments that lead to the same court code within
    // one payroll meet here and are added together.
    AF = abre("AF.DBF", {QStringLiteral("TPDOCUMENT"), QStringLiteral("CDTCMCE"), QStringLiteral("DTVERORCA"),
                         QStringLiteral("CDORGAO"), QStringLiteral("CDUNIDADE"), QStringLiteral("DTCOMPFPAG"),
                         QStringLiteral("TPFOPAGAME"), QStringLiteral("DTEMISFPAG"), QStringLiteral("CDCPFAGENT"),
                         QStringLiteral("FRMINGRESS"), QStringLiteral("TIPOVINCUL"), QStringLiteral("NUEXPENOME"),
                         QStringLiteral("CDITEMREMU")});
}

ResultadoTabelasSIM Geracao::executa()
{
    // The checks come first, then the values of the month, as both the queries and the opening of
    // the tables use them.
    confere();
    AnoMesSIM = c.anoMes();
    const selection::OpcoesArquivoSIM &s = c.selection.sim;
    CodigoMunicipioSIM = s.EditCodMunicipio;
    VersaoOrcamentoSIM = s.EditVERSAOORCAMENTO;
    // The option counts from 0 and the court's type from 1, so the first choice gives "1". This
    // digit begins each item code of the run.
    TipoFolhaSIM = QString::number(s.Radio_TIPOFOLHA + 1);
    primeiroDia = QDate(c.year.toInt(), c.numeroMes().toInt(), 1);
    // The last day follows the calendar, leap years included: for 2007 and 03 it is 2007-03-31.
    DataEnvio = QDate(primeiroDia.year(), primeiroDia.month(), primeiroDia.daysInMonth());
    ultimoDia8 = DataEnvio.toString(QStringLiteral("yyyyMMdd"));
    abreFontes();
    abreTabelas();

    // Items go first because concessions are checked against IR. Agents follow and write CR along
    // the way, which the AF pass reads.
    PreencherItensRemuneratorios();
    PreencherItensExtintos();
    PreencherAgentesPublicos();
    // The agents of the accounting system come after the servants, so a servant already in AP
    // under the same key keeps the row made from his own department.
    if (contabil) {
        PreencherAgentesContabilidade(QStringLiteral(".080"), "DTPAGAMEN", "CDCPFAGENT");
        PreencherAgentesContabilidade(QStringLiteral(".100"), "DTINIGEST", "CDCPFGEST");
    }
    // Headers before pay items: folhasFP must be complete when the AF pass asks whether a fixed
    // item has its payroll.
    PreencherFolhaPagamento();
    PreencherAgentesFolha();

    const std::pair<const char *, TabelaSIM *> tabelas[] = {{"AP", AP.get()}, {"DS", DS.get()}, {"RA", RA.get()},
                                                            {"IR", IR.get()}, {"ER", ER.get()}, {"CR", CR.get()},
                                                            {"FP", FP.get()}, {"AF", AF.get()}};
    for (const auto &[nome, t] : tabelas)
        res.linhas.insert(QString::fromLatin1(nome), t->acrescentadas);
    return res;
}

// ---- Pay items in force and extinguished ----

void Geracao::linhaItem(TabelaSIM &t, const char *tpdoc, const Linha &e, int n, bool extinto)
{
    const QString codigo = aparado(e, "CODIGO");
    // An event without an item code, or whose item has a STATUS other than "1", gives no row.
    if (codigo.isEmpty() || aparado(e, "STATUS") != QLatin1String("1"))
        return;
    const QString cod = item(codigo, txt(e, "CODTCM"));
    QVariantMap v{{QStringLiteral("TPDOCUMENT"), QString::fromLatin1(tpdoc)},
                  {QStringLiteral("CDTCMCE"), CodigoMunicipioSIM},
                  {QStringLiteral("CDITEMREMU"), cod},
                  {QStringLiteral("AM"), AnoMesSIM}};
    // Two events can lead to the same court code. The first one gives the row and the later ones
    // are skipped, since a code may stand once per month.
    if (t.registro(v))
        return;
    const QString tipo = TipoItemRemuneratorio(txt(e, "FLAGS"), txt(e, "NATUREZA"));
    // Only an earning, type "R", carries a class; for other types the column stays empty.
    const QString classe = tipo == QLatin1String("R") ? ClasseDoProvento(txt(e, "FLAGS")) : QString();
    const QString descricao = aparado(e, "DESCTOTAL");
    v.insert(QStringLiteral("TPITEMREMU"), tipo);
    v.insert(QStringLiteral("DEITEMREMU"), descricao.isEmpty() ? txt(e, "DESCRICAO") : descricao);
    // An extinguished item is described by the acts in the columns ending in EXT, an item in force
    // by the ordinary ones. Both go to the same target columns, so this branch is where the rows
    // of IR and ER differ.
    if (extinto) {
        v.insert(QStringLiteral("TIPOAMPARO"), TraduzirCodigo(TabelaTipoAmparo, txt(e, "TIPAMPEXT")));
        v.insert(QStringLiteral("NUMEAMPARO"), txt(e, "NUMAMPEXT"));
        v.insert(QStringLiteral("DATAAMPARO"), data8(e, "DATAMPEXT"));
        v.insert(QStringLiteral("DTPBAMPARO"), data8(e, "PUBAMPEXT"));
        v.insert(QStringLiteral("NUDECRETO"), txt(e, "NUMDECEXT"));
        v.insert(QStringLiteral("DTDECRETO"), data8(e, "DATDECEXT"));
        v.insert(QStringLiteral("DTPBDECRET"), data8(e, "PUBDECEXT"));
    } else {
        v.insert(QStringLiteral("TIPOAMPARO"), TraduzirCodigo(TabelaTipoAmparo, txt(e, "TIPAMPARO")));
        v.insert(QStringLiteral("NUMEAMPARO"), CompletaZerosEsquerda(txt(e, "NUMAMPARO"), u' ', 10));
        v.insert(QStringLiteral("DATAAMPARO"), data8(e, "DATAMPARO"));
        v.insert(QStringLiteral("DTPBAMPARO"), data8(e, "PUBAMPARO"));
        v.insert(QStringLiteral("NUDECRETO"), CompletaZerosEsquerda(txt(e, "NUMDECRETO"), u' ', 10));
        v.insert(QStringLiteral("DTDECRETO"), data8(e, "DATDECRETO"));
        v.insert(QStringLiteral("DTPBDECRET"), data8(e, "PUBDECRETO"));
    }
    v.insert(QStringLiteral("CLASSIITEM"), classe);
    // The number is the event's position in the source list and not a count of written rows. If
    // the second of three events is skipped, the rows get 1 and 3.
    v.insert(cauda(n));
    t.acrescenta(v);
}

// Fills IR with the items in force. Its rows also act as the list of items that
// PreencherConcessoes accepts.
void Geracao::PreencherItensRemuneratorios()
{
    c.progress(QString(), 1, int(eventosEmOrdem.size()));
    int n = 0;
    for (const Linha &e : eventosEmOrdem) {
        ++n;
        c.progress(QStringLiteral("IR 954 - ") + txt(e, "CODEVENTO") + QStringLiteral(" / ") + txt(e, "DESCRICAO"), 2,
                   n);
        linhaItem(*IR, "954", e, n, false);
    }
}

void Geracao::PreencherItensExtintos()
{
    // An item belongs to the month whose days enclose its extinction decree. Events without an
    // item row fall out as well, since their null date is not within the range.
    const QList<Linha> extintos = le(
        *c.connection,
        QStringLiteral("SELECT Krdw9910.CODIGO, Krdw9910.CODTCM, Krdw9910.DESCTOTAL, Krdw9910.FLAGS, "
                       "Krdw9910.STATUS, Krdw9910.TIPAMPEXT, Krdw9910.NUMAMPEXT, Krdw9910.DATAMPEXT, "
                       "Krdw9910.PUBAMPEXT, Krdw9910.NUMDECEXT, Krdw9910.DATDECEXT, Krdw9910.PUBDECEXT, "
                       "Krdd9910.CODIGO CODEVENTO, Krdd9910.DESCRICAO, Krdd9910.NATUREZA "
                       "FROM \"KRDD9910.DBF\" Krdd9910 LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 "
                       "ON (Krdw9910.CODIGO = Krdd9910.CODIGO) "
                       "WHERE Krdw9910.DATDECEXT BETWEEN :INI AND :FIM ORDER BY CODEVENTO"),
        {{QStringLiteral("INI"), primeiroDia}, {QStringLiteral("FIM"), DataEnvio}});
    c.progress(QString(), 1, int(extintos.size()));
    int n = 0;
    for (const Linha &e : extintos) {
        ++n;
        c.progress(QStringLiteral("IR 954 - ") + txt(e, "CODEVENTO") + QStringLiteral(" / ") + txt(e, "DESCRICAO"), 2,
                   n);
        linhaItem(*ER, "955", e, n, true);
    }
}

// ---- Public agents, terminations, re-admissions, concessions ----

Agente Geracao::agenteDe(const Linha &p, const Linha &dados) const
{
    // The blanks used when the job or the servant has no court data keep the fixed widths of three
    // and five characters that ParametrosTCMAgente is given. An empty row of court data is
    // accepted, which the AF pass makes use of.
    const auto cargo = cargos.constFind(aparado(p, "FUNCAO"));
    QString tcmCargo = QStringLiteral("   ");
    if (cargo != cargos.cend() && !aparado(*cargo, "TCMDADOS").isEmpty())
        tcmCargo = txt(*cargo, "TCMDADOS");
    QString paramTcm = QStringLiteral("     ");
    if (!aparado(dados, "PARAMTCM").isEmpty())
        paramTcm = txt(dados, "PARAMTCM");
    // The result is read by position: 0 is the form of admission and 1 the relation, used here for
    // the key. PreencherAgentePublico takes the functional situation, the legal regime and the
    // pension regime from 2 to 4.
    const QString par = ParametrosTCMAgente(paramTcm, tcmCargo, ref->ParametrosVinculo, aparado(p, "SISTEMA"));
    // A blank forma de ingresso or relação is taken as "A", so that the agent's AP row and his pay items
    // always share one key.
    auto comPadrao = [](QChar ch) { return ch == u' ' ? QStringLiteral("A") : QString(ch); };
    Agente a;
    a.cpf = aparado(p, "CPF");
    a.forma = TraduzirCodigo(TabelaFormaIngresso, comPadrao(par.at(0)));
    a.relacao = TraduzirCodigo(TabelaRelacao, comPadrao(par.at(1)));
    a.nuexpenome = CompletaZerosEsquerda(txt(dados, "NUMDECRETO"), u' ', 10);
    return a;
}

void Geracao::PreencherAgentesPublicos()
{
    c.progress(QStringLiteral(" Iniciando Criação do Arquivo de Agentes Públicos Municipais ... Aguarde!!!"), 5, 0);
    c.progress(QString(), 1, int(pessoal.size()));
    int n = 0;
    for (const Linha &p : pessoal) {
        ++n;
        c.progress(QStringLiteral("AP951 - ") + txt(p, "MATRICULA") + QStringLiteral(" / ") + txt(p, "NOME") +
                       QStringLiteral(" / CPF: ") + txt(p, "CPF"),
                   2, n);
        // Argument 0 asks for the organ and 1 for the unit. "XX" in either one leaves the servant
        // out, and the AF pass applies the same test, so he is not reported there as missing from
        // AP.
        const QString orgao = ref->CodigoOrgao(txt(p, "LOTACAO"), 0).trimmed();
        const QString unidade = ref->CodigoOrgao(txt(p, "LOTACAO"), 1).trimmed();
        if (orgao == QLatin1String("XX") || unidade == QLatin1String("XX"))
            continue;
        PreencherAgentePublico(p, orgao, unidade, false);
    }
}

bool Geracao::PreencherAgentePublico(const Linha &p, const QString &orgao, const QString &unidade,
                                     bool somenteAgente, Agente *saida)
{
    // Returns false when the servant has no court data. An AP row that already exists is no
    // failure: the method goes on with the other tables and returns true.
    const QString matricula = aparado(p, "MATRICULA");
    const auto dados = dadosTCM.constFind(matricula);
    if (dados == dadosTCM.cend())
        return false; // no court data: no row in any table
    Agente a = agenteDe(p, *dados);
    a.orgao = orgao;
    a.unidade = unidade;
    QVariantMap v = a.colunas("951", CodigoMunicipioSIM, VersaoOrcamentoSIM);
    v.insert(QStringLiteral("AM"), AnoMesSIM);
    // Two registrations can share one key, for example the same person with equal act and bond in
    // one unit. The AP row is written once, but the terminations and concessions of the second
    // registration are still handled below.
    if (!AP->registro(v)) {
        const auto cargo = cargos.constFind(aparado(p, "FUNCAO"));
        QString tcmCargo = QStringLiteral("   ");
        if (cargo != cargos.cend() && !aparado(*cargo, "TCMDADOS").isEmpty())
            tcmCargo = txt(*cargo, "TCMDADOS");
        QString paramTcm = QStringLiteral("     ");
        if (!aparado(*dados, "PARAMTCM").isEmpty())
            paramTcm = txt(*dados, "PARAMTCM");
        // Computed again from the same inputs as in agenteDe, because the agent keeps the first
        // two positions only and the next three are needed for the row.
        const QString par = ParametrosTCMAgente(paramTcm, tcmCargo, ref->ParametrosVinculo, aparado(p, "SISTEMA"));
        const QString endereco = aparado(p, "ENDERECO");
        // Without a date of taking office the date of admission stands in for it.
        QString dtposse = data8(*dados, "DTPOSSE");
        if (dtposse.isEmpty())
            dtposse = data8(p, "DTADMISSAO");
        v.insert(QStringLiteral("TPEXPENOME"), TraduzirCodigo(TabelaTipoAto, txt(*dados, "TIPDECRETO")));
        v.insert(QStringLiteral("DTEXPENOME"), data8(*dados, "DTDECRETO"));
        v.insert(QStringLiteral("TIPOAMPARO"), TraduzirCodigo(TabelaTipoAmparo, txt(*dados, "TIPAMPARO")));
        v.insert(QStringLiteral("NUMEAMPARO"), txt(*dados, "NUMAMPARO"));
        v.insert(QStringLiteral("DATAAMPARO"), data8(*dados, "DATAMPARO"));
        v.insert(QStringLiteral("DTPBAMPARO"), data8(*dados, "PUBAMPARO"));
        v.insert(QStringLiteral("DTPOSSE"), dtposse);
        v.insert(QStringLiteral("MATRMUNICI"), matricula);
        v.insert(QStringLiteral("SITUAFUNCI"), TraduzirCodigo(TabelaSituacaoFuncional, par.mid(2, 1)));
        v.insert(QStringLiteral("REGIMEJURI"), TraduzirCodigo(TabelaRegimeJuridico, par.mid(3, 1)));
        v.insert(QStringLiteral("REGIMEPREV"), TraduzirCodigo(TabelaRegimePrevidenciario, par.mid(4, 1)));
        // A servant whose job is not found still gets his row, with the occupation code and the
        // job group empty.
        v.insert(QStringLiteral("CODCBO"), cargo == cargos.cend() ? QString() : txt(*cargo, "CBO"));
        v.insert(QStringLiteral("CDCARGAGEN"), cargo == cargos.cend() ? QString() : GrupoCargo(txt(*cargo, "TCMDADOS")));
        v.insert(QStringLiteral("CARHORSEMA"), HorasSemanais(txt(p, "HORTRAB")));
        v.insert(QStringLiteral("NUIDENTAGE"), txt(p, "IDENTIDADE"));
        v.insert(QStringLiteral("SGORGEXAGE"), txt(p, "ORGAOIDENT"));
        v.insert(QStringLiteral("TITELEIAGE"), txt(p, "TITELEITOR").left(11));
        v.insert(QStringLiteral("STCIVILAGE"), txt(p, "ESTCIVIL"));
        v.insert(QStringLiteral("GRINSTRAGE"), txt(p, "GRINSTR"));
        v.insert(QStringLiteral("SEXOAGENTE"), aparado(p, "SEXO"));
        v.insert(QStringLiteral("NOMEAGENTE"), txt(p, "NOME"));
        v.insert(QStringLiteral("NOMEMAE"), txt(p, "NOMEMAE"));
        v.insert(QStringLiteral("NOMEPAI"), txt(p, "NOMEPAI"));
        // The address is written as one text, "street,district,city/state,postal code". Without a
        // street the column is left unfilled, so a row of bare commas is avoided.
        if (!endereco.isEmpty())
            v.insert(QStringLiteral("ENDEREAGEN"), endereco + u',' + aparado(p, "BAIRRO") + u',' +
                                                       aparado(p, "CIDADE") + u'/' + aparado(p, "UF") + u',' +
                                                       aparado(p, "CEP"));
        v.insert(QStringLiteral("FONEAGENTE"), QStringLiteral("0") + txt(p, "FONE").left(10));
        v.insert(QStringLiteral("DTNASCAGEN"), data8(p, "DTNASC"));
        // AP rows carry 0 as their record number; this table has no running sequence.
        v.insert(cauda(0));
        AP->acrescenta(v);
    }
    if (saida)
        *saida = a;
    // The accounting agents are handled with somenteAgente set, so their terminations,
    // re-admissions and concessions are not written under the organ and unit of the accounting
    // row.
    if (!somenteAgente) {
        if (const auto r = rescisaoMes.constFind(matricula); r != rescisaoMes.cend())
            PreencherDesligamento(a, *r);
        if (const auto r = reingressos.constFind(matricula); r != reingressos.cend())
            PreencherReingresso(a, *r);
        PreencherConcessoes(a, matricula);
    }
    return true;
}

void Geracao::PreencherDesligamento(const Agente &a, const Linha &r)
{
    QVariantMap v = a.colunas("952", CodigoMunicipioSIM, VersaoOrcamentoSIM);
    v.insert(QStringLiteral("NUEXPEDESL"), CompletaZerosEsquerda(txt(r, "NUMDESLIG"), u' ', 10));
    v.insert(QStringLiteral("AM"), AnoMesSIM);
    // Checked before the query for the pensioner and before the counter is raised, so a repeated
    // termination costs neither.
    if (DS->registro(v))
        return;
    // The pensioner is the dependant whose note holds his CPF; without a CPF there is none to look for.
    const QString cpfPensionista = aparado(r, "CPFPENSION");
    QString nome;
    // An empty CPF would turn the search pattern into "%%", which matches the note of any
    // dependant with one, and a stranger to the case could be named as pensioner.
    if (!cpfPensionista.isEmpty()) {
        const QList<Linha> dep =
            le(*c.connection,
               QStringLiteral("SELECT NOMEDEP FROM \"KRDD9912.DBF\" Krdd9912 WHERE MATRICULA = :MATRICULA "
                              "AND OBS LIKE :CPF"),
               {{QStringLiteral("MATRICULA"), aparado(r, "MATRICULA")},
                {QStringLiteral("CPF"), QStringLiteral("%") + cpfPensionista + QStringLiteral("%")}});
        if (!dep.isEmpty())
            nome = txt(dep.first(), "NOMEDEP");
    }
    v.insert(QStringLiteral("DTEXPEDESL"), data8(r, "DATDESLIG"));
    v.insert(QStringLiteral("TPDESLIGA"), TraduzirCodigo(TabelaTipoDesligamento, txt(r, "TIPDESLIG")));
    v.insert(QStringLiteral("TPEXPEDESL"), TraduzirCodigo(TabelaTipoAto, txt(r, "EXPDESLIG")));
    v.insert(QStringLiteral("DTPBEXDESL"), data8(r, "PUBDESLIG"));
    v.insert(QStringLiteral("CDCPFPENSI"), cpfPensionista);
    v.insert(QStringLiteral("NOMEPENSIO"), nome);
    v.insert(cauda(++SeqDesligamento));
    DS->acrescenta(v);
}

void Geracao::PreencherReingresso(const Agente &a, const Linha &r)
{
    // The termination the agent comes back from: his latest act up to the re-admission's month, whatever
    // month it was sent in.
    const QString mesReingresso = data8(r, "DTREINGRES").left(6);
    const Linha *termino = nullptr;
    QString maior;
    // Kept in a local list because termino points into it; the list has to live until the row is
    // built.
    const QList<Linha> atos = rescisoesGerais.values(aparado(r, "MATRICULA"));
    for (const Linha &d : atos) {
        // Year and two-digit month make texts of equal width, so comparing them as text follows
        // the calendar. With acts of 200512, 200702 and 200705 and a re-admission in 200703, the
        // act of 200702 is chosen: the last is too late and the first is older.
        const QString mes = aparado(d, "ANORESC") + aparado(d, "MESRESC").rightJustified(2, u'0');
        if (mes <= mesReingresso && mes >= maior) {
            maior = mes;
            termino = &d;
        }
    }
    // A re-admission without an earlier termination gives no row, since the number of the
    // termination act is part of the RA key.
    if (!termino)
        return;
    QVariantMap v = a.colunas("953", CodigoMunicipioSIM, VersaoOrcamentoSIM);
    v.insert(QStringLiteral("NUEXPEDESL"), CompletaZerosEsquerda(txt(*termino, "NUMDESLIG"), u' ', 10));
    v.insert(QStringLiteral("NUEXPEREIN"), txt(r, "NUREINGRES"));
    v.insert(QStringLiteral("AM"), AnoMesSIM);
    if (RA->registro(v))
        return;
    v.insert(QStringLiteral("TPREINGRES"), TraduzirCodigo(TabelaTipoReingresso, txt(r, "TPREINGRES")));
    v.insert(QStringLiteral("TPEXPEREIN"), TraduzirCodigo(TabelaTipoAto, txt(r, "EXREINGRES")));
    v.insert(QStringLiteral("DTEXPEREIN"), data8(r, "DTREINGRES"));
    v.insert(QStringLiteral("DTPBEXREIN"), data8(r, "PUREINGRES"));
    v.insert(QStringLiteral("TIPOAMPARO"), TraduzirCodigo(TabelaTipoAmparo, txt(r, "EXAMPREING")));
    v.insert(QStringLiteral("NUMEAMPARO"), txt(r, "NUAMPREING"));
    v.insert(QStringLiteral("DATAAMPARO"), data8(r, "DTAMPREING"));
    v.insert(QStringLiteral("DTPBAMPARO"), data8(r, "PUAMPREING"));
    v.insert(cauda(++SeqReingresso));
    RA->acrescenta(v);
}

void Geracao::PreencherConcessoes(const Agente &a, const QString &matricula)
{
    const auto lista = concessoesPorMatricula.constFind(matricula);
    if (lista == concessoesPorMatricula.cend())
        return;
    for (const Linha &r : *lista) {
        // Must be built with the same call as the IR row's code, because the next step looks that
        // row up.
        const QString cod = item(aparado(r, "CODITEM"), txt(r, "CODTCM"));
        // Only items in force are conceded.
        if (!IR->registro({{QStringLiteral("TPDOCUMENT"), QStringLiteral("954")},
                           {QStringLiteral("CDTCMCE"), CodigoMunicipioSIM},
                           {QStringLiteral("CDITEMREMU"), cod},
                           {QStringLiteral("AM"), AnoMesSIM}}))
            continue;
        QVariantMap v = a.colunas("956", CodigoMunicipioSIM, VersaoOrcamentoSIM);
        v.insert(QStringLiteral("CDITEMREMU"), cod);
        v.insert(QStringLiteral("AM"), AnoMesSIM);
        // Several items of the servant may share one court code; the first concession is kept.
        if (CR->registro(v))
            continue;
        // The act of the concession itself has priority. If it has no number, the decree of the
        // item takes its place, and with neither the four act columns are left unfilled.
        if (!aparado(r, "NUMEXPCON").isEmpty()) {
            v.insert(QStringLiteral("NUEXPECONS"), txt(r, "NUMEXPCON"));
            v.insert(QStringLiteral("TPEXPECONS"), TraduzirCodigo(TabelaTipoAto, txt(r, "TIPEXPCON")));
            v.insert(QStringLiteral("DTEXPECONS"), data8(r, "DATEXPCON"));
            v.insert(QStringLiteral("DTPBEXCONS"), data8(r, "PUBEXPCON"));
        } else if (!aparado(r, "NUMDECRETO").isEmpty()) {
            v.insert(QStringLiteral("NUEXPECONS"), txt(r, "NUMDECRETO"));
            v.insert(QStringLiteral("TPEXPECONS"), TraduzirCodigo(TabelaTipoAto, txt(r, "TIPDECRETO")));
            v.insert(QStringLiteral("DTEXPECONS"), data8(r, "DATDECRETO"));
            v.insert(QStringLiteral("DTPBEXCONS"), data8(r, "PUBDECRETO"));
        }
        v.insert(cauda(++SeqConcessao));
        CR->acrescenta(v);
    }
}

// Adds to AP the agents that the accounting files name for the month, if they are among the
// selected servants. The date and CPF columns differ between the two files, so executa passes
// their names along with the extension.
void Geracao::PreencherAgentesContabilidade(const QString &extensao, const char *colunaData, const char *colunaCpf)
{
    const QString nome = QStringLiteral("CONTAB") + extensao;
    // An accounting file that cannot be registered is passed over without a message; the run goes
    // on with the servants alone.
    if (!contabil->registra(nome, contabil->arquivo(extensao)))
        return;
    // Table and column names cannot be bound as parameters, so they are joined into the text. They
    // come from the literals in executa, while the dates are passed as parameters.
    const QList<Linha> linhas =
        le(contabil->conexao(),
           QStringLiteral("SELECT DISTINCT * FROM \"") + nome + QStringLiteral("\" Contab WHERE ") +
               QLatin1String(colunaData) + QStringLiteral(" BETWEEN :INI AND :FIM"),
           {{QStringLiteral("INI"), primeiroDia}, {QStringLiteral("FIM"), DataEnvio}});
    for (const Linha &l : linhas) {
        // One CPF can have several registrations. The lowest one is taken, and if that one was not
        // selected the agent is skipped without trying the others.
        const QList<Linha> mesmos = le(
            *c.connection,
            QStringLiteral("SELECT CPF, MATRICULA, LOTACAO FROM \"") + tabelaMes("KRDDXX01.MMM") +
                QStringLiteral("\" PESSOAL WHERE CPF = :CPF ORDER BY MATRICULA"),
            {{QStringLiteral("CPF"), aparado(l, colunaCpf)}});
        if (mesmos.isEmpty())
            continue;
        const auto p = pessoalPorMatricula.constFind(aparado(mesmos.first(), "MATRICULA"));
        if (p == pessoalPorMatricula.cend())
            continue;
        if (ref->CodigoOrgao(txt(*p, "LOTACAO"), 0).trimmed() == QLatin1String("XX") ||
            ref->CodigoOrgao(txt(*p, "LOTACAO"), 1).trimmed() == QLatin1String("XX"))
            continue;
        // Organ and unit come from the accounting row. They are part of the key, so the same
        // person can get a second AP row here under another organ.
        PreencherAgentePublico(*p, aparado(l, "CDORGAO"), aparado(l, "CDUNIDADE"), true);
    }
}

// ---- Payroll headers ----

void Geracao::PreencherFolhaPagamento()
{
    // Headers are chosen by the month they refer to, but the FP key uses the month of competence,
    // so the two can differ within one row.
    const QList<Linha> cabecalhos = le(
        *c.connection,
        QStringLiteral("SELECT SEQUENCIAL, TIPOFOLHA, ANOCOMP, MESCOMP, ANOREF, MESREF, DTEMISSAO, FLAGFOLHA, "
                       "TOTVANTAG, TOTDESCON, TOTREMUN, TOTEXTRA, TOTLIQUIDO, OBS, PARAMETROS "
                       "FROM \"KRDW9919.DBF\" KRDW9919 WHERE ANOREF = :ANO AND MESREF = :MES"),
        {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}});
    c.progress(QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"), 5, 0);
    c.progress(QString(), 1, int(cabecalhos.size()));
    int n = 0;
    for (const Linha &h : cabecalhos) {
        ++n;
        c.progress(QString(), 2, n);
        const QString flag = txt(h, "FLAGFOLHA");
        // Headers whose flag begins with anything but "0" are left out, of the totals as well as
        // of folhasFP.
        if (!flag.startsWith(u'0'))
            continue;
        // Organ and unit are read by position: two characters from the fourth and two from the
        // ninth, counted from one.
        const QString parametros = txt(h, "PARAMETROS");
        QVariantMap v{{QStringLiteral("TPDOCUMENT"), QStringLiteral("958")},
                      {QStringLiteral("CDTCMCE"), CodigoMunicipioSIM},
                      {QStringLiteral("DTVERORCA"), VersaoOrcamentoSIM},
                      {QStringLiteral("CDORGAO"), parametros.mid(3, 2)},
                      {QStringLiteral("CDUNIDADE"), parametros.mid(8, 2)},
                      {QStringLiteral("DTCOMPFPAG"), aparado(h, "ANOCOMP") + aparado(h, "MESCOMP")},
                      {QStringLiteral("TPFOPAGAME"), TipoFolhaTribunal(txt(h, "TIPOFOLHA"))},
                      {QStringLiteral("DTEMISFPAG"), c.selection.sim.Check_ULTDIA ? ultimoDia8 : data8(h, "DTEMISSAO")},
                      {QStringLiteral("AM"), AnoMesSIM}};
        // TOTVANTAG holds the budget earnings of a header of either closing.
        if (const int r = FP->registro(v)) {
            // Headers with an equal key become one row with added totals: 1000.00 and 250.50 give
            // 1250.50. For the later header only the three amounts are used; the reference month
            // and the record number stay those of the first.
            FP->soma(r, QStringLiteral("TTPROVORCA"), num(h, "TOTVANTAG"));
            FP->soma(r, QStringLiteral("TTDEDUCOES"), num(h, "TOTDESCON"));
            FP->soma(r, QStringLiteral("TTPROVEXTR"), num(h, "TOTEXTRA"));
        } else {
            v.insert(QStringLiteral("DTREFEDOCU"), aparado(h, "ANOREF") + aparado(h, "MESREF"));
            v.insert(QStringLiteral("TTPROVORCA"), num(h, "TOTVANTAG"));
            v.insert(QStringLiteral("TTDEDUCOES"), num(h, "TOTDESCON"));
            v.insert(QStringLiteral("TTPROVEXTR"), num(h, "TOTEXTRA"));
            v.insert(cauda(n));
            FP->acrescenta(v);
        }
        // The parts and their order must match the text gravaItemAF builds. The emission date is
        // left out on purpose of the key: a payroll of that type on any day is enough.
        folhasFP.insert(v.value(QStringLiteral("CDORGAO")).toString() + u'|' +
                        v.value(QStringLiteral("CDUNIDADE")).toString() + u'|' +
                        v.value(QStringLiteral("DTCOMPFPAG")).toString() + u'|' +
                        v.value(QStringLiteral("TPFOPAGAME")).toString());
        // Marks the header as sent in the third place of its flag. The first place stays "0", so a
        // repeated run of the month selects the header again.
        c.connection->exec(QStringLiteral("UPDATE \"KRDW9919.DBF\" SET FLAGFOLHA = :FLAG WHERE SEQUENCIAL = :SEQ"),
                           {{QStringLiteral("FLAG"), MarcaFolhaEnviada(flag)},
                            {QStringLiteral("SEQ"), txt(h, "SEQUENCIAL")}});
    }
}

// ---- Agents of the payroll and their pay items ----

void Geracao::PreencherAgentesFolha()
{
    sql::Connection &db = *c.connection;
    // The year's 13th salary: the advances and the final payments of the month.
    QHash<QString, Linha> decimos;
    const QString tabelaDecimo = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
    // Without the table of the year's 13th salary the whole 13th salary part below is skipped.
    const bool temDecimo = xbase::Table::exists(xbase::resolvePath(c.folder, tabelaDecimo));
    if (temDecimo)
        decimos = primeiraPor(le(db, QStringLiteral("SELECT * FROM \"") + tabelaDecimo + QStringLiteral("\" Decimo")),
                              "MATRICULA");
    const int mes = c.numeroMes().toInt();

    // The servants' rows in the month's payrolls.
    QHash<QString, QList<Linha>> listas;
    // The list tells in which payrolls each servant appears; the type and emission date of his AF
    // rows come from it.
    for (const Linha &l : le(db,
                             QStringLiteral("SELECT MATRICULA, SEQUENCIAL, TIPOFOLHA, DTEMISSAO FROM \"KRDW9934.DBF\" "
                                            "KRDW9934 WHERE ANOCOMP = :ANO AND MESCOMP = :MES AND STATUS = \"0\""),
                             {{QStringLiteral("ANO"), c.year}, {QStringLiteral("MES"), c.numeroMes()}}))
        listas[aparado(l, "MATRICULA")].append(l);
    // Finds the servant's first payroll whose type letter is among the given ones, or, with
    // incluidos false, is not among them. When nothing fits, tipo and emissao keep their former
    // values, so the caller has to set what should hold in that case.
    auto folhaDoServidor = [&](const QString &matricula, const QString &tipos, bool incluidos, QString &tipo,
                               QString &emissao) {
        for (const Linha &l : listas.value(matricula)) {
            const QString t = aparado(l, "TIPOFOLHA");
            if (t.isEmpty() || tipos.contains(t) != incluidos)
                continue;
            tipo = TipoFolhaTribunal(t);
            emissao = c.selection.sim.Check_ULTDIA ? ultimoDia8 : data8(l, "DTEMISSAO");
            return true;
        }
        return false;
    };

    const QString complementar = NomeTabelaEntidade(c.entityCode, 2, ExtensaoComplementar(c.numeroMes().toInt()));
    // The second pass covers the complementary payroll and takes place only if that table exists.
    const int passes = xbase::Table::exists(xbase::resolvePath(c.folder, complementar)) ? 2 : 1;
    // The numbers are suffixes of the VALORn and COD columns. Slot 10 is in neither list, and 11
    // to 17 are read only with the extended events switched on.
    const QList<int> slots = o.eventosEstendidos ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}
                                                 : QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int passe = 1; passe <= passes; ++passe) {
        const QString tabela = passe == 1 ? tabelaMes("KRDDXX02.MMM") : complementar;
        const QHash<QString, Linha> folha =
            primeiraPor(le(db, QStringLiteral("SELECT * FROM \"") + tabela + QStringLiteral("\" KRDDXX02")), "MATRICULA");
        c.progress(QStringLiteral(" Iniciando Criação do Arquivo da Folha de Pagamento ... Aguarde!!!"), 5, 0);
        c.progress(QString(), 1, int(pessoal.size()));
        // Errors are always written here: an agent whose items are missing must be seen.
        critica = std::make_unique<Critica>(*c.criticas, true, c.selection.sim.Check_AVISOS,
                                            OpcoesCritica{50, 50, true, false});
        critica->abreBloco(u'-', 50, {{QStringLiteral("TESTANDO GERAÇÃO DO AF"), 50}}, 50);
        int n = 0;
        for (const Linha &p : pessoal) {
            ++n;
            const QString matricula = aparado(p, "MATRICULA");
            c.progress(QStringLiteral("FOLHA ") + QString::number(passe) + u'-' + txt(p, "MATRICULA") +
                           QStringLiteral(" / ") + txt(p, "NOME") + QStringLiteral(" / CPF: ") + txt(p, "CPF"),
                       2, n);
            critica->abreRegistro(txt(p, "MATRICULA") + QStringLiteral(" / ") + txt(p, "NOME") +
                                  QStringLiteral(" / CPF: ") + txt(p, "CPF"));
            const auto linhaFolha = folha.constFind(matricula);
            // A servant without a row in this pass's table has nothing to send, which is no error.
            if (linhaFolha != folha.cend()) {
                const QString orgao = ref->CodigoOrgao(txt(p, "LOTACAO"), 0).trimmed();
                const QString unidade = ref->CodigoOrgao(txt(p, "LOTACAO"), 1).trimmed();
                if (orgao == QLatin1String("XX") || unidade == QLatin1String("XX"))
                    continue;
                // From here to the end of the block the members describe this servant, and the
                // Incluir methods read them.
                servidor = p;
                folhaServidor = *linhaFolha;
                // A servant without court data gets an empty row here. The key made from it is
                // then checked against AP like any other, and a miss is reported.
                agente = agenteDe(p, dadosTCM.value(matricula));
                agente.orgao = orgao;
                agente.unidade = unidade;
                // Blanks stand when no payroll of the servant fits. The first pass takes a type
                // other than B, E and H, the second one of those three, so the ordinary and the
                // complementary payrolls are not mixed.
                QString tpfopagame = QStringLiteral("  "), dtemis;
                folhaDoServidor(matricula, QStringLiteral("BEH"), passe == 2, tpfopagame, dtemis);
                // With this option the type becomes "AN" in both passes, while the emission date
                // found above is kept.
                if (c.selection.sim.Check_FOLHANORMAL)
                    tpfopagame = QStringLiteral("AN");
                QVariantMap chave = agente.colunas("951", CodigoMunicipioSIM, VersaoOrcamentoSIM);
                chave.insert(QStringLiteral("AM"), AnoMesSIM);
                // The pay items are tried only for an agent who has his AP row; otherwise the
                // missing key is written to the log in full, so it can be compared with the table.
                if (!AP->registro(chave)) {
                    critica->GravarCritica(1, matricula + QStringLiteral(" CHAVE ='951'") + CodigoMunicipioSIM +
                                                  VersaoOrcamentoSIM + orgao + unidade + agente.cpf + agente.forma +
                                                  agente.relacao + agente.nuexpenome +
                                                  QStringLiteral(" Não localizada no AP "));
                } else {
                    // Pairs of item code and payroll column. The code leads to the court's item
                    // and the column gives the amount.
                    static const char *const fixos[][2] = {
                        {"K1", "SALARIO"}, {"K2", "VALAULAS"}, {"K3", "VALEXTRAS"}, {"K4", "VALADNOT"},
                        {"K5", "POGIZ"},   {"K6", "ADIANTA"},  {"K7", "VALFALTAS"}, {"K8", "INSS"},
                        {"K9", "IRRF"},    {"W1", "IMPOSTO"},  {"W2", "ISS"},       {"W3", "VALVT"},
                        {"W4", "VALCS"},   {"W5", "SALFAM"}};
                    MarcaDecimo = false;
                    for (const auto &f : fixos)
                        IncluirItemFixoAF(tpfopagame, dtemis, QLatin1String(f[1]), QLatin1String(f[0]));
                    // Each slot pairs an amount with its event code, such as VALOR3 with COD3.
                    // Empty slots are skipped here, before their code is read.
                    for (int s : slots) {
                        const double valor = num(folhaServidor, QStringLiteral("VALOR%1").arg(s).toLatin1().constData());
                        if (valor > 0)
                            IncluirItemEventoAF(tpfopagame, dtemis,
                                                aparado(folhaServidor, QStringLiteral("COD%1").arg(s).toLatin1().constData()),
                                                valor);
                    }
                    if (rescisaoPagamentos.contains(matricula)) {
                        static const char *const rescisao[][2] = {
                            {"W6", "AVISOPREV"},  {"W7", "FERIASPROP"}, {"W8", "FERIASVEN"},
                            {"W9", "ADICFERIAS"}, {"Y1", "SAL13PROP"},  {"Y2", "INSS13"},
                            {"Y3", "IMPOSTO13"},  {"Y4", "IRRFFER"},    {"Y5", "IRRF13"}};
                        for (const auto &f : rescisao)
                            IncluirItemFixoAF(tpfopagame, dtemis, QLatin1String(f[1]), QLatin1String(f[0]));
                    }
                    // The 13th salary is handled in the first pass alone; a second round would add
                    // the same amounts to the AF rows again.
                    if (passe == 1 && temDecimo) {
                        // Must be false while the advance is handled, so that its amounts are read
                        // from decimo. It is set again further down for the final payment.
                        DecimoFinal = false;
                        const auto d = decimos.constFind(matricula);
                        // The advance counts in the month given by MESADIANT. The final payment
                        // needs the month in FGTS13B and a positive SALARIO13. Both can hold in
                        // one month, and then both blocks run.
                        const bool adiantamento = d != decimos.cend() && num(*d, "MESADIANT") == mes;
                        const bool pagaFinal = d != decimos.cend() && num(*d, "FGTS13B") == mes && num(*d, "SALARIO13") > 0;
                        if (d != decimos.cend()) {
                            decimo = *d;
                            decimoFinal = *d;
                        }
                        QString tipo13, emissao13;
                        // Writes the error and counts the item as left out, for amounts of the
                        // 13th salary that have no payroll of their own type to belong to.
                        auto semFolha13 = [&](const char *codigo) {
                            critica->GravarCritica(1, QStringLiteral("Item <") + QLatin1String(codigo) +
                                                          QStringLiteral("> sem folha do 13º salário no mês: não "
                                                                         "incluído no AF."));
                            ++res.itensDescartados;
                        };
                        if (adiantamento) {
                            if (folhaDoServidor(matricula, QStringLiteral("CFI"), true, tipo13, emissao13)) {
                                IncluirItemFixoAF(tipo13, emissao13, QStringLiteral("ADIANTA13"), QStringLiteral("Y9"));
                                IncluirItemFixoAF(tipo13, emissao13, QStringLiteral("OUTROSDESC"), QStringLiteral("Y7"));
                            } else if (num(*d, "ADIANTA13") > 0) {
                                semFolha13("Y9");
                            }
                        }
                        if (pagaFinal) {
                            DecimoFinal = true;
                            if (folhaDoServidor(matricula, QStringLiteral("CFI"), true, tipo13, emissao13)) {
                                // Must be set before the list is run, since handling Y0 may clear
                                // it.
                                AdiantamentoPendente = true;
                                // Y0 has to stand before Y8: it decides whether the advance is
                                // already deducted. With SALARIO13 at 2000.00 and ADIANTA13 at
                                // 800.00, a deducted advance sends Y0 as 1200.00 and skips Y8;
                                // otherwise Y0 goes as 2000.00 and Y8 as 800.00.
                                static const char *const finais[][2] = {
                                    {"Y0", "SALARIO13"}, {"Y6", "OUTRASVANT"}, {"Y7", "DESCADIANT"},
                                    {"Y8", "ADIANTA13"}, {"YA", "INSS13"},     {"YB", "IRRF13"},
                                    {"YC", "IMPOSTO13"}};
                                for (const auto &f : finais) {
                                    if (QLatin1String(f[0]) == QLatin1String("Y8") && !AdiantamentoPendente)
                                        continue;
                                    IncluirItemFixoAF(tipo13, emissao13, QLatin1String(f[1]), QLatin1String(f[0]));
                                }
                            } else {
                                semFolha13("Y0");
                            }
                        }
                    }
                }
            }
            // The servant had errors of his own if the count has moved since his record was
            // opened. The closing line sums them up, and the mark is then brought up to the count
            // so that the next servant does not inherit them.
            if (critica->QtdErros != critica->ErrosAntesRegistro) {
                critica->GravarCritica(1, QStringLiteral("Linha do Fuincionário <") + aparado(p, "MATRICULA") +
                                              u' ' + aparado(p, "NOME") + QStringLiteral("> não informada"));
                critica->ErrosAntesRegistro = critica->QtdErros;
                res.DiferencasEncontradas = true;
            }
        }
    }
}

void Geracao::IncluirItemFixoAF(const QString &tpfopagame, const QString &dtemis, const QString &coluna,
                                const QString &codigoRecebido)
{
    // The code as received is kept beside the folded one: the test for Y0 and the messages need
    // the former, the event lookup the latter.
    MarcaDecimo = ItemDeDecimo(codigoRecebido);
    const QString codigo = MarcaDecimo ? DobraItemDecimo(codigoRecebido) : codigoRecebido;
    const QString base = CodigoBaseItemFixo(codigo);
    // A code without a base is logged and nothing is sent for it.
    if (base.isEmpty()) {
        critica->GravarCritica(1, QStringLiteral("Item <") + codigo + QStringLiteral("> Código INCORRETO."));
        return;
    }
    // Holds the converted name in a variable because col points into it; a temporary would be gone
    // before the amount is read.
    const QByteArray nome = coluna.toLatin1();
    const char *col = nome.constData();
    double valor = 0;
    if (MarcaDecimo) {
        valor = num(DecimoFinal ? decimoFinal : decimo, col);
        if (codigoRecebido == QLatin1String("Y0") && contabil) {
            // Asks how the accounting system classes item 0929 for this servant's department and
            // bond. The answer "O" means the advance is taken off the 13th salary here, so it must
            // not go out again as an item.
            const QString c929 = ConsultarClassificacaoItem(aparado(servidor, "LOTACAO") + QStringLiteral("000"),
                                                            QStringLiteral("0") + aparado(servidor, "SISTEMA"),
                                                            QStringLiteral("0929"), QString());
            if (c929 == QLatin1String("O")) {
                valor -= num(decimoFinal, "ADIANTA13");
                AdiantamentoPendente = false;
            }
        }
    } else if (ItemDeRescisao(codigo)) {
        valor = num(rescisaoPagamentos.value(aparado(servidor, "MATRICULA")), col);
    } else if (coluna == QLatin1String("VALEXTRAS")) {
        // The overtime of the payroll row is spread over two columns and is sent as one item.
        valor = num(folhaServidor, "VALEXTRAS") + num(folhaServidor, "VALEXTRA1");
    } else {
        valor = num(folhaServidor, col);
    }
    // Set once more because the lookup for Y0 clears it, and the classification further down still
    // has to know that this is a 13th salary item.
    MarcaDecimo = ItemDeDecimo(codigoRecebido);
    QString cod = TipoFolhaSIM + base;
    // Rounding comes first, so 0.004 counts as nothing. Zero and negative amounts end here without
    // a message.
    if (!(roundTo(valor, 2) > 0))
        return;
    QString classe;
    if (const auto e = eventos.constFind(codigo); e != eventos.cend()) {
        // The court's own code, when the event has one, replaces the code made from the base.
        if (!aparado(*e, "CODTCM").isEmpty())
            cod = item(codigo, txt(*e, "CODTCM"));
        if (TipoItemRemuneratorio(txt(*e, "FLAGS"), txt(*e, "NATUREZA")) == QLatin1String("R")) {
            classe = ClasseDoProvento(txt(*e, "FLAGS"));
            if (contabil) {
                const QString lotacao = aparado(servidor, "LOTACAO") + QStringLiteral("000");
                const QString vinculo = QStringLiteral("0") + aparado(servidor, "SISTEMA");
                // Saved because the first lookup clears the mark. Without restoring it, the second
                // lookup would treat a 13th salary item as an ordinary one.
                const bool decimo13 = MarcaDecimo;
                classe = ConsultarClassificacaoItem(lotacao, vinculo, QStringLiteral("0") + base, classe);
                // "X" means that the accounting system has no class under the first code, so the
                // item is tried again under the code sent to the court.
                if (classe == QLatin1String("X")) {
                    MarcaDecimo = decimo13;
                    classe = ConsultarClassificacaoItem(lotacao, vinculo, QStringLiteral("0") + cod, classe);
                }
            }
        }
    }
    MarcaDecimo = false;
    // Fixed items ask for a payroll header of their type when they open an AF row, hence the true.
    // The received code is passed for the message.
    gravaItemAF(tpfopagame, dtemis, cod, classe, valor, true, codigoRecebido);
}

void Geracao::IncluirItemEventoAF(const QString &tpfopagame, const QString &dtemis, const QString &codigo,
                                  double valor)
{
    if (!(valor > 0))
        return;
    // For an event that is not in the table the code goes on as it is, with an empty class and no
    // type, so the accounting lookup is skipped for it.
    QString code = codigo, classe, tipo;
    const auto e = eventos.constFind(codigo);
    if (e != eventos.cend()) {
        if (!aparado(*e, "CODTCM").isEmpty())
            code = CodigoItemSIM(codigo, txt(*e, "CODTCM"));
        tipo = TipoItemRemuneratorio(txt(*e, "FLAGS"), txt(*e, "NATUREZA"));
        classe = tipo == QLatin1String("R") ? ClasseDoProvento(txt(*e, "FLAGS")) : QStringLiteral(" ");
    }
    // A code still two characters long has not received its court form, so it is converted by the
    // general rule for events without one.
    if (code.size() == 2)
        code = CodigoItemSIM(code, QString(), ItemSemRegra::CodigoDoEvento);
    // The event's own code in court form, without regard to CODTCM. The accounting classes are
    // searched under it first and under the court's code second.
    const QString registro = codigo.size() == 2 ? CodigoItemSIM(codigo, QString(), ItemSemRegra::CodigoDoEvento) : codigo;
    if (contabil && tipo == QLatin1String("R")) {
        const QString lotacao = aparado(servidor, "LOTACAO") + QStringLiteral("000");
        const QString vinculo = QStringLiteral("0") + aparado(servidor, "SISTEMA");
        classe = ConsultarClassificacaoItem(lotacao, vinculo, QStringLiteral("0") + registro, classe);
        if (classe == QLatin1String("X"))
            classe = ConsultarClassificacaoItem(lotacao, vinculo, QStringLiteral("0") + code, classe);
    }
    // Items of events are written without asking for a payroll header, unlike the fixed ones.
    gravaItemAF(tpfopagame, dtemis, TipoFolhaSIM + code, classe, valor, false, codigo);
}

void Geracao::gravaItemAF(const QString &tpfopagame, const QString &dtemis, const QString &cod,
                          const QString &classe, double valor, bool exigeFolha, const QString &codigo)
{
    QVariantMap concessao = agente.colunas("956", CodigoMunicipioSIM, VersaoOrcamentoSIM);
    concessao.insert(QStringLiteral("CDITEMREMU"), cod);
    concessao.insert(QStringLiteral("AM"), AnoMesSIM);
    // An item the agent was not granted is not sent. It is added to the list of the result with
    // its key and amount, and no error is logged.
    if (!CR->registro(concessao)) {
        res.naoConcedidos.append(
            {agente.orgao, agente.unidade, agente.cpf, agente.forma, agente.relacao, agente.nuexpenome, cod, valor});
        return;
    }
    QVariantMap v = agente.colunas("959", CodigoMunicipioSIM, VersaoOrcamentoSIM);
    v.insert(QStringLiteral("DTCOMPFPAG"), AnoMesSIM);
    v.insert(QStringLiteral("TPFOPAGAME"), tpfopagame);
    v.insert(QStringLiteral("DTEMISFPAG"), dtemis);
    v.insert(QStringLiteral("CDITEMREMU"), cod);
    v.insert(QStringLiteral("AM"), AnoMesSIM);
    // Comes before the test of the header, so an amount joining an existing row is added without
    // it. The class of the first amount stays.
    if (const int r = AF->registro(v)) {
        AF->soma(r, QStringLiteral("VLITEMREMU"), valor);
        return;
    }
    // Same parts in the same order as in PreencherFolhaPagamento, with the month being sent as the
    // competence.
    if (exigeFolha && !folhasFP.contains(agente.orgao + u'|' + agente.unidade + u'|' + AnoMesSIM + u'|' + tpfopagame)) {
        // Without the payroll's header the court could not place the amount: it is left out and said so.
        critica->GravarCritica(1, QStringLiteral("Item <") + codigo + QStringLiteral("> de ") +
                                      formatFloat(u"#,##0.00", valor) +
                                      QStringLiteral(" sem Folha de Pagamento (FP) do tipo ") + tpfopagame +
                                      QStringLiteral(" no órgão ") + agente.orgao + QStringLiteral(" unidade ") +
                                      agente.unidade + QStringLiteral(": não incluído no AF."));
        ++res.itensDescartados;
        return;
    }
    v.insert(QStringLiteral("VLITEMREMU"), roundTo(valor, 2));
    v.insert(QStringLiteral("CLASSIITEM"), classe);
    // Raised here, after the early returns, so the AF numbers run without gaps.
    v.insert(cauda(++SeqAgenteFolha));
    AF->acrescenta(v);
}

QString Geracao::ConsultarClassificacaoItem(const QString &lotacao, const QString &vinculo, const QString &item,
                                            const QString &classe)
{
    Q_UNUSED(classe)
    QString c = classes240.value(lotacao + u'|' + vinculo + u'|' + item, QStringLiteral("X"));
    // The class of an ordinary item can still be changed by the servant's INSS, tax and notes. An
    // item of the 13th salary keeps the class exactly as the accounting table gives it.
    if (!MarcaDecimo) {
        ServidorClassificacao s;
        s.inss = num(servidor, "INSS");
        s.imposto = num(servidor, "IMPOSTO");
        s.obs = txt(servidor, "OBS");
        s.obsFolha = txt(folhaServidor, "OBS");
        // The callers append "000" to the department code; the first six characters are what the
        // departments are indexed by. An unknown department gives an empty note.
        s.obsLotacao = txt(setores.value(lotacao.left(6)), "OBS");
        c = ClasseContabilServidor(c, item, s);
    }
    // The mark holds for one lookup. A caller that asks twice for the same item must set it again
    // in between.
    MarcaDecimo = false;
    return c;
}

} // namespace

QString HorasSemanais(const QString &hortrab)
{
    bool ok = false;
    const int h = hortrab.trimmed().toInt(&ok);
    // Text that is no number, zero, negative values and anything above 40 become the full week of
    // 40 hours.
    if (!ok || h <= 0 || h > 40)
        return QStringLiteral("40");
    // Values up to 8 are taken as hours per day and multiplied by five days: "6" gives "30" and
    // "1" gives "05". From 9 on they are weekly hours already, so "20" stays "20" and "9" becomes
    // "09".
    if (h <= 8)
        return QString::number(h * 5).rightJustified(2, u'0');
    return QString::number(h).rightJustified(2, u'0');
}

QString GrupoCargo(const QString &tcmDados)
{
    // Groups of three characters, a letter and its two digits, so a letter always stands at a
    // multiple of three. New entries must keep that width.
    static const QString tabela =
        QStringLiteral("A00B01C02D03E04F05G06H10I11J20K30L31M32N33O40P41Q42R50S51T53U54V55W56X57Y90Z58");
    // The letter is the fourth character of the job's court data. If the text is shorter or has a
    // blank there, the group is "90".
    if (tcmDados.size() < 4 || tcmDados.at(3) == u' ')
        return QStringLiteral("90");
    // Only the letters of the table are codes: a digit there is part of a group.
    const qsizetype i = tabela.indexOf(tcmDados.at(3));
    // For "H" the position is 21, a multiple of three, and the next two characters give "10". A
    // "1" is first found at position 5, which is no multiple of three, so it gives "90", as does a
    // character that is not in the table.
    return i < 0 || i % 3 != 0 ? QStringLiteral("90") : tabela.mid(i + 1, 2);
}

QString MarcaFolhaEnviada(const QString &flagFolha)
{
    // A flag of two characters gets the mark appended as its third: "01" becomes "011".
    if (flagFolha.size() < 3)
        return flagFolha.left(2) + u'1';
    QString f = flagFolha;
    // Replaces the third character and keeps the rest: "000" becomes "001" and "0000" becomes
    // "0010".
    f[2] = u'1';
    return f;
}

// Runs one generation with an object of its own. A refused check leaves as a Recusa and reaches
// the caller, with the target tables not yet opened.
ResultadoTabelasSIM GerarTabelasSIM(const Context &contexto, const OpcoesTabelasSIM &opcoes)
{
    Geracao g(contexto, opcoes);
    return g.executa();
}

} // namespace krd::files
