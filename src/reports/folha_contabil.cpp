/*
 * Sorts payroll items into budget and extra-budget accounts and prints the accounting summary of a
 * group. carregaReferenciasContabeis reads the lookup tables first. Each payroll item then goes
 * through Acumula_totais or Acumula_totais_Criados, which build a link key, and
 * Retorna_ClasseItem, which picks class and account and hands the value to
 * Acumula_ClasseEconomica. The sums gather in the shared `tabelas` until compoeResumoContabil
 * prints and empties them, so it has to run once per group, even when nothing is to be printed.
 * With the integration off, the load returns before reading any table.
 */
#include "reports/folha_contabil.h"

#include "common/numbertext.h"
#include "common/text.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace krd::reports {

namespace {

QString texto(const QVariant &v)
{
    return v.toString().trimmed();
}

// Every live row of a table of the folder; false when the file is not there or cannot be read.
bool percorre(const QString &pasta, const QString &nome,
              const std::function<void(const std::function<QString(const char *)> &)> &linha)
{
    // A std::exception thrown while opening, reading or running the callback ends the walk with
    // false. Rows already handed over stay wherever the callback put them, so a caller that
    // ignores the result may keep a partial table.
    try {
        const QString caminho = xbase::resolvePath(pasta, nome);
        if (!QFileInfo::exists(caminho))
            return false;
        auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        // Record numbers start at 1, hence the inclusive upper bound.
        for (int r = 1, n = t->recordCount(); r <= n; ++r) {
            if (t->isDeleted(r))
                continue;
            // The field reader captures the table and the row number by reference, so the callback
            // may use it only during its own call and must not store it. An unknown column reads
            // as an empty string instead of failing.
            linha([&](const char *campo) {
                const int i = t->fieldIndex(QLatin1String(campo));
                return i < 0 ? QString() : texto(t->value(r, i));
            });
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Builds a code-to-name lookup in which the first row of a repeated code wins. With codigo2 the
// key joins both codes, as in "02|05". A file that is absent or breaks off midway gives nullopt,
// dropping the rows already read, so callers can tell "no catalogue" from "code not in the
// catalogue".
std::optional<QHash<QString, QString>> nomes(const QString &pasta, const QString &nome, const char *codigo,
                                             const char *descricao, const char *codigo2 = nullptr)
{
    QHash<QString, QString> h;
    const bool existe = percorre(pasta, nome, [&](const auto &c) {
        const QString chave = codigo2 ? c(codigo) + QLatin1Char('|') + c(codigo2) : c(codigo);
        if (!h.contains(chave))
            h.insert(chave, c(descricao));
    });
    if (!existe)
        return std::nullopt;
    return h;
}

// Adds to the row of the account or appends one, so the rows keep the order in which accounts
// first appeared. `nova` tells the caller that the row is the last one and still needs its
// description.
void soma(QList<ContaClassificada> &tabela, const QString &conta, double valor, bool &nova)
{
    for (ContaClassificada &c : tabela)
        if (c.CODIGO == conta) {
            c.valor += valor;
            nova = false;
            return;
        }
    tabela << ContaClassificada{conta, QString(), valor};
    nova = true;
}

// An unread catalogue gives an empty description; one that was read but lacks the account gives
// the `ausente` text.
QString descricaoConta(const std::optional<QHash<QString, QString>> &catalogo, const QString &conta,
                       const QString &ausente)
{
    if (!catalogo)
        return QString();
    const auto it = catalogo->constFind(conta);
    return it == catalogo->constEnd() ? ausente : *it;
}

const QString kMascara = QStringLiteral("#,##0.00");

// Code (14) and description (36) together fill the 50 columns linhaTotal gives its caption, so the
// arrow and the value line up in both kinds of line. Changing one width means changing the other
// function too.
QString linhaConta(const QString &codigo, const QString &descricao, double valor)
{
    return Espacos(15) + CompletaDireita(codigo, 14) + CompletaDireita(descricao, 36) + QStringLiteral(" ==> ") +
           CompletaEsquerda(FormataNumeroAlinhado(kMascara, valor), 25);
}

QString linhaTotal(const QString &legenda, double valor)
{
    return Espacos(15) + CompletaEsquerda(legenda, 50) + QStringLiteral(" ==> ") +
           CompletaEsquerda(FormataNumeroAlinhado(kMascara, valor), 25);
}

// The 20 leading spaces stand for the 15 of the margin plus the 5 of " ==> ", which puts the
// dashes above the 25-column value.
QString reguaTotal()
{
    return Espacos(20) + CompletaEsquerda(QStringLiteral("  "), 50) +
           CompletaEsquerda(QStringLiteral("-------------------------"), 25);
}

} // namespace

// Builds the key both when the links are loaded and when an item is looked up, so the two sides
// must pass the parts in the same order. For example "012034000", "01" and "0915" give
// "012034000|01|0915".
QString ReferenciasContabeis::chaveLigacao(const QString &lotacao, const QString &vinculo, const QString &item)
{
    return lotacao.trimmed() + QLatin1Char('|') + vinculo.trimmed() + QLatin1Char('|') + item.trimmed();
}

// With tipo 0 the last part of the code is replaced by zeros: "012034" looks up "012000", while
// any other tipo looks up "012034" itself. An empty or unknown department gives an empty string.
QString ReferenciasContabeis::CodigoOrgaoUnidade(const QString &lotacao, int tipo) const
{
    const QString codigo = lotacao.trimmed();
    if (codigo.isEmpty())
        return QString();
    return orgaos.value(tipo == 0 ? codigo.left(3) + QLatin1String("000") : codigo);
}

ReferenciasContabeis carregaReferenciasContabeis(sql::Connection &db, const QString &pasta, const QString &entidade,
                                                 const QString &mes, const QString &prefixo, const QString &ano,
                                                 bool integracaoAtiva)
{
    ReferenciasContabeis r;
    // These two are set before the early return, so they hold even when nothing is loaded.
    r.IntegracaoAtiva = integracaoAtiva;
    r.Ano = ano;
    if (!integracaoAtiva)
        return r;
    // Checks that each file exists before running the query; an absent file or a failed query
    // gives an empty result, and loading goes on with that lookup empty.
    auto seleciona = [&](const QStringList &arquivos, const QString &sql) {
        for (const QString &a : arquivos)
            if (!QFileInfo::exists(xbase::resolvePath(pasta, AjustaNomeTabelas(a, entidade, mes))))
                return sql::Result{};
        try {
            return db.select(AjustaNomeTabelas(sql, entidade, mes));
        } catch (const std::exception &) {
            return sql::Result{};
        }
    };
    // The active events whose extinction act is not registered.
    {
        // The condition on STATUS also drops events with no row in the joined table, since their
        // STATUS is null. Despite the outer join, an event needs a row in both tables to be
        // listed.
        const sql::Result res = seleciona(
            {QStringLiteral("KRDD9910.DBF"), QStringLiteral("KRDW9910.DBF")},
            QStringLiteral("SELECT KRDD9910.CODIGO CODEVENTO, KRDW9910.FLAGS, KRDD9910.NATUREZA\n"
                           "FROM \"KRDD9910.DBF\" Krdd9910\n"
                           "LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 ON (KRDW9910.CODIGO = Krdd9910.CODIGO)\n"
                           "WHERE KRDW9910.DATDECEXT IS NULL\n"
                           "AND KRDW9910.NUMDECEXT IS NULL\n"
                           "AND (Krdw9910.STATUS = \"1\")\n"
                           " ORDER BY CODEVENTO "));
        for (const QVariantList &l : res.rows) {
            const QString cod = texto(l.value(0));
            // FLAGS is kept untrimmed because natureza reads its first position; trimming would
            // move a later character there.
            if (!r.eventos.contains(cod))
                r.eventos.insert(cod, {l.value(1).toString(), texto(l.value(2))});
        }
    }
    {
        const sql::Result res =
            seleciona({QStringLiteral("KRDDXX06.MMM")}, QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" Setores"));
        const int c = res.columnIndex(QStringLiteral("CODIGO")), o = res.columnIndex(QStringLiteral("OBS"));
        // Here a repeated code keeps its last row, unlike the other lookups, which keep the first.
        // The OBS text is searched later for the "#SF=" marks.
        for (const QVariantList &l : res.rows)
            if (c >= 0)
                r.obsSetores.insert(texto(l.value(c)), o < 0 ? QString() : l.value(o).toString());
    }
    percorre(pasta, QStringLiteral("KRDW9906.DBF"), [&](const auto &c) {
        if (!r.orgaos.contains(c("CODIGO")))
            r.orgaos.insert(c("CODIGO"), c("CODORGAO"));
    });

    // The accounting system's files are read by their paths; their names never enter an SQL text.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // An empty prefix, or one holding a dot or a path separator, ends the load here. The events,
    // department notes and body codes read above remain; the links and bonds stay empty and the
    // Qry_ catalogues unset.
    if (!simples.match(prefixo).hasMatch())
        return r;
    // Each link gives, for a department, bond and item, the class and the three candidate
    // accounts: budget earnings, budget deductions and extra-budget.
    percorre(pasta, prefixo + QStringLiteral(".240"), [&](const auto &c) {
        const QString k = ReferenciasContabeis::chaveLigacao(c("CDLOTACAO"), c("CDVINCULO"), c("CDITEMREMU"));
        if (!r.ligacoes.contains(k))
            r.ligacoes.insert(k, {c("CLASSIITEM"), c("CDCEDPORCA"), c("CDCERCORCA"), c("CDCTAEXTRA")});
    });
    // Accounts by bond for family allowance and maternity pay, one for the budget class and one
    // for the extra-budget class of each. They replace the link's accounts in Retorna_ClasseItem.
    percorre(pasta, prefixo + QStringLiteral(".180"), [&](const auto &c) {
        if (!r.vinculos.contains(c("CDVINCULO")))
            r.vinculos.insert(c("CDVINCULO"), {c("CDCEDPSF"), c("CDCTAEXTSF"), c("CDCEDPSM"), c("CDCTAEXTSM")});
    });
    r.Qry_120 = nomes(pasta, prefixo + QStringLiteral(".120"), "CDPROJATIV", "NMPROJATIV");
    r.Qry_140 = nomes(pasta, prefixo + QStringLiteral(".140"), "CDCEDPORCA", "NMCEDPORCA");
    r.Qry_150 = nomes(pasta, prefixo + QStringLiteral(".150"), "CDCERCORCA", "NMCERCORCA");
    r.Qry_160 = nomes(pasta, prefixo + QStringLiteral(".160"), "CDCTAEXTRA", "NMCTAEXTRA");
    // This one maps a department to a project code rather than to a name; the summary then finds
    // the name of that code in Qry_120.
    r.Qry_220 = nomes(pasta, prefixo + QStringLiteral(".220"), "CDLOTACAO", "CDPROJATIV");
    r.Qry_040 = nomes(pasta, prefixo + QStringLiteral(".040"), "CDORGAO", "NMORGAO");
    // Unit codes are looked up together with their body, so the key is "body|unit", the same form
    // compoeResumoContabil builds.
    r.Qry_060 = nomes(pasta, prefixo + QStringLiteral(".060"), "CDORGAO", "NMUNIDADE", "CDUNIDADE");
    return r;
}

bool ClassificacaoFolha::semContas() const
{
    return CDS_CLASSE_ECONOMICA_ORC.isEmpty() && CDS_CLASSE_ECONOMICA_DESORC.isEmpty() &&
           CDS_CLASSE_ECONOMICA_EXT.isEmpty() && CDS_CLASSE_ECONOMICA_DESEXTRA.isEmpty();
}

// Gives "R" for earnings, "D" for deductions or an empty string when neither source decides. The
// first character of FLAGS outranks NATUREZA: an event with FLAGS "1" and NATUREZA "D" is "R".
// `achado` must point to a bool, and it separates an unknown event from a known one without a
// nature.
QString ClassificacaoContabil::natureza(const QString &codigo, bool *achado) const
{
    const auto ev = m_ref.eventos.constFind(codigo);
    *achado = ev != m_ref.eventos.constEnd();
    if (!*achado)
        return QString();
    if (ev->FLAGS.startsWith(QLatin1Char('1')))
        return QStringLiteral("R");
    if (ev->FLAGS.startsWith(QLatin1Char('2')))
        return QStringLiteral("D");
    if (ev->NATUREZA == QLatin1String("P"))
        return QStringLiteral("R");
    if (ev->NATUREZA == QLatin1String("D"))
        return QStringLiteral("D");
    return QString();
}

// Classes one standard item, whose value is read from column `campo`. Termination items take it
// from `rescisao`, the others from the servant's row. Zero values and events absent from the
// active list add nothing.
void ClassificacaoContabil::Acumula_totais(const QVariantMap &linha, const QVariantMap &rescisao,
                                           const QString &campo, const QString &itemDado)
{
    static const QString rescisoes = QStringLiteral("W6_W7_W8_W9_Y1_Y2_Y3_Y4_Y5");
    static const QString decimos = QStringLiteral("Y6_Y7_Y8_Y9_Y0_YA_YB_YC");
    QString item = itemDado;
    // The size test keeps out an empty code, which contains() would find in any list.
    const bool deRescisao = item.size() == 2 && rescisoes.contains(item);
    const bool deDecimo = item.size() == 2 && decimos.contains(item);
    // These three codes end in a letter and would fail the digit test below, so they are turned
    // into the codes under which they are classified. "YA" is looked up as "K8", while its value
    // still comes from the column the caller named.
    if (deDecimo) {
        if (item == QLatin1String("YA"))
            item = QStringLiteral("K8");
        else if (item == QLatin1String("YB"))
            item = QStringLiteral("K9");
        else if (item == QLatin1String("YC"))
            item = QStringLiteral("W1");
    }
    // The code needs a digit in second place. One that fails leaves a message for the user and is
    // not classified.
    if (item.size() < 2 || !item.at(1).isDigit()) {
        mensagens << QStringLiteral("Item <") + item + QStringLiteral("> Código INCORRETO.");
        return;
    }
    double valor = 0;
    // Overtime is held in two columns and is classified as one sum: 100.00 in VALEXTRAS and 50.00
    // in VALEXTRA1 enter as 150.00.
    if (deRescisao && !deDecimo)
        valor = rescisao.value(campo).toDouble();
    else if (campo == QLatin1String("VALEXTRAS"))
        valor = linha.value(QStringLiteral("VALEXTRAS")).toDouble() + linha.value(QStringLiteral("VALEXTRA1")).toDouble();
    else
        valor = linha.value(campo).toDouble();
    if (valor == 0)
        return;
    bool achado = false;
    const QString nat = natureza(item, &achado);
    if (!achado)
        return;
    if (!m_ref.classifica())
        return;
    // The link table uses longer codes than the payroll: department "012034" becomes "012034000"
    // and bond "1" becomes "01". The item likewise gets a leading zero.
    Retorna_ClasseItem(linha, texto(linha.value(QStringLiteral("LOTACAO"))) + QStringLiteral("000"),
                       QStringLiteral("0") + texto(linha.value(QStringLiteral("SISTEMA"))),
                       QStringLiteral("0") + TPrincipal::CodigoItemContabil(item), valor, nat);
}

// Classes an event from the catalogue, with the value passed in. Unlike Acumula_totais, an event
// that is not found goes on with an empty nature, and Retorna_ClasseItem and
// Acumula_ClasseEconomica then treat it as a deduction, because only "R" counts as earnings.
void ClassificacaoContabil::Acumula_totais_Criados(const QVariantMap &linha, const QString &evento, double valor)
{
    if (valor == 0)
        return;
    bool achado = false;
    const QString nat = natureza(evento, &achado); // not found: classified with no nature
    if (!m_ref.classifica())
        return;
    Retorna_ClasseItem(linha, texto(linha.value(QStringLiteral("LOTACAO"))) + QStringLiteral("000"),
                       QStringLiteral("0") + texto(linha.value(QStringLiteral("SISTEMA"))),
                       QStringLiteral("0") + TPrincipal::CodigoItemContabil(evento), valor, nat);
}

// Starts from the class of the link, lets the servant's regime override it, chooses the account
// and accumulates the value. The returned text is class, space and account; " " means the
// integration is off and "X X" that no link exists, and neither of those adds anything.
QString ClassificacaoContabil::Retorna_ClasseItem(const QVariantMap &linha, const QString &lotacao,
                                                  const QString &vinculo, const QString &item, double valor,
                                                  const QString &nat)
{
    if (!m_ref.IntegracaoAtiva)
        return QStringLiteral(" ");
    const auto lig = m_ref.ligacoes.constFind(ReferenciasContabeis::chaveLigacao(lotacao, vinculo, item));
    if (lig == m_ref.ligacoes.constEnd())
        return QStringLiteral("X X");
    QString classe = lig->CLASSIITEM;

    // Family allowance and maternity pay follow the servant's social-security regime; the department may
    // say otherwise. The municipal rule comes last.
    const QString obs = linha.value(QStringLiteral("OBS")).toString();
    // A positive contribution or the mark in OBS is enough to count the servant under that regime,
    // so both can be true at once.
    const bool inss = linha.value(QStringLiteral("INSS")).toDouble() > 0 || obs.contains(QLatin1String("R/INSS"));
    const bool prev = linha.value(QStringLiteral("IMPOSTO")).toDouble() > 0 || obs.contains(QLatin1String("R/PREV"));
    const bool gestante = linha.value(QStringLiteral("OBS_1")).toString().contains(QLatin1String("GESTANTE"));
    // The first six characters undo the "000" added by the callers, giving back the department
    // code of the notes.
    const QString obsSetor = m_ref.obsSetores.value(lotacao.left(6));
    // Without a mark, INSS contributors go to "E" and municipal ones to "O". "#SF=O#" moves the
    // first group to "O" and "#SF=E#" the second to "E".
    const QString pelaSocial = obsSetor.contains(QLatin1String("#SF=O#")) ? QStringLiteral("O") : QStringLiteral("E");
    const QString pelaPropria = obsSetor.contains(QLatin1String("#SF=E#")) ? QStringLiteral("E") : QStringLiteral("O");
    const bool familia = item == QLatin1String("0915");
    bool flagFamilia = false, flagGestante = false;
    // The class changes for any nature, but only earnings raise the flag that selects the bond's
    // account. Item "0915" as a deduction of an INSS contributor becomes "E" and still uses the
    // link's CDCTAEXTRA.
    if (familia && inss) {
        classe = pelaSocial;
        flagFamilia = nat == QLatin1String("R");
    }
    // Runs after the INSS test on purpose: for a servant under both regimes and with no department
    // mark, "E" is replaced by "O".
    if (familia && prev) {
        classe = pelaPropria;
        flagFamilia = nat == QLatin1String("R");
    }
    // With "GESTANTE" in the payroll OBS, this covers every item other than the family allowance,
    // not one particular code.
    if (!familia && gestante && inss) {
        classe = pelaSocial;
        flagGestante = nat == QLatin1String("R");
    }
    if (!familia && gestante && prev) {
        classe = pelaPropria;
        flagGestante = nat == QLatin1String("R");
    }

    QString conta;
    const bool orcamento = classe == QLatin1String("O");
    if (flagFamilia || flagGestante) {
        const auto v = m_ref.vinculos.constFind(vinculo.trimmed());
        // Without a row for the bond there is no account to charge, so the value enters no table
        // and only the class is returned.
        if (v == m_ref.vinculos.constEnd())
            return classe + QLatin1Char(' ');
        conta = flagFamilia ? (orcamento ? v->CDCEDPSF : v->CDCTAEXTSF) : (orcamento ? v->CDCEDPSM : v->CDCTAEXTSM);
    } else if (orcamento) {
        conta = nat == QLatin1String("R") ? lig->CDCEDPORCA : lig->CDCERCORCA;
    } else if (classe == QLatin1String("E")) {
        conta = lig->CDCTAEXTRA;
    }
    // A class other than "O" or "E" arrives here with an empty account.
    Acumula_ClasseEconomica(conta, classe, valor, nat);
    return classe + QLatin1Char(' ') + conta;
}

// Class and nature choose one of four tables; any other class goes to CDS_CLASSE_ECONOMICA_OUT.
// The description is looked up only when the account is new, right after soma appended it, which
// is why last() is the correct row.
void ClassificacaoContabil::Acumula_ClasseEconomica(const QString &conta, const QString &classe, double valor,
                                                    const QString &nat)
{
    const bool provento = nat == QLatin1String("R");
    bool nova = false;
    if (classe == QLatin1String("O") && provento) {
        soma(tabelas.CDS_CLASSE_ECONOMICA_ORC, conta, valor, nova);
        if (nova)
            tabelas.CDS_CLASSE_ECONOMICA_ORC.last().DESCRICAO =
                descricaoConta(m_ref.Qry_140, conta, QStringLiteral("Prov.  Orçament. não Localizada"));
    } else if (classe == QLatin1String("O")) {
        soma(tabelas.CDS_CLASSE_ECONOMICA_DESORC, conta, valor, nova);
        if (nova)
            tabelas.CDS_CLASSE_ECONOMICA_DESORC.last().DESCRICAO =
                descricaoConta(m_ref.Qry_150, conta, QStringLiteral("Desc. Orçament. não Localizada"));
    } else if (classe == QLatin1String("E") && provento) {
        soma(tabelas.CDS_CLASSE_ECONOMICA_EXT, conta, valor, nova);
        if (nova)
            tabelas.CDS_CLASSE_ECONOMICA_EXT.last().DESCRICAO =
                descricaoConta(m_ref.Qry_160, conta, QStringLiteral("Prov. Extra-Orçament. não Localizada"));
    } else if (classe == QLatin1String("E")) {
        // Extra-budget earnings and deductions share the catalogue Qry_160; only the "not found"
        // text differs.
        soma(tabelas.CDS_CLASSE_ECONOMICA_DESEXTRA, conta, valor, nova);
        if (nova)
            tabelas.CDS_CLASSE_ECONOMICA_DESEXTRA.last().DESCRICAO =
                descricaoConta(m_ref.Qry_160, conta, QStringLiteral("Desc. Extra-Prov.Orçament. não Localizada"));
    } else {
        // Retorna_ClasseItem passes an empty account for these, so its values add up in a single
        // row without a description.
        soma(tabelas.CDS_CLASSE_ECONOMICA_OUT, conta, valor, nova);
    }
}

// Decides whether a group gets its accounting summary. A filter on "012034" prints it, but one on
// "012000" does not, as its last three digits are zeros; the sheet by department and sheet kind 0
// print it regardless of the filter.
bool imprimeResumoContabil(bool integracaoAtiva, bool filtroLotacao, const QString &lotacaoFiltrada,
                           const QString &tipoRelatorio, int tipoFolha)
{
    if (!integracaoAtiva)
        return false;
    return (filtroLotacao && lotacaoFiltrada.mid(3, 3) != QLatin1String("000")) ||
           tipoRelatorio == QLatin1String("RES_POR_SETOR") || tipoFolha == 0;
}

QStringList compoeResumoContabil(ClassificacaoFolha &tabelas, const ReferenciasContabeis &r, const QString &lotacaoDada,
                                 bool imprime)
{
    QStringList memo;
    if (!imprime) {
        // Never carried to a later group's summary.
        tabelas.limpa();
        return memo;
    }
    const QString lotacao = lotacaoDada.trimmed();
    const QString regua = RepeteTexto(QStringLiteral("-"), 100);
    const QString orgao = r.CodigoOrgaoUnidade(lotacao, 0), unidade = r.CodigoOrgaoUnidade(lotacao, 1);
    // Names come out blank when their catalogue was not read or lacks the code; the heading lines
    // are printed all the same.
    const QString nomeOrgao = r.Qry_040 ? r.Qry_040->value(orgao) : QString();
    const QString nomeUnidade = r.Qry_060 ? r.Qry_060->value(orgao + QLatin1Char('|') + unidade) : QString();
    memo << regua << QStringLiteral("ORGÃO   = ") + orgao + QLatin1Char('=') + nomeOrgao
         << QStringLiteral("UNIDADE = ") + unidade + QLatin1Char('=') + nomeUnidade << regua
         << CompletaDireita(QStringLiteral("PROJETO / ATIVIDADE"), 30);
    // The project line is left out altogether when the department table was not read; an unknown
    // department gives a line with blank code and name.
    if (r.Qry_220) {
        const QString projeto = r.Qry_220->value(lotacao + QStringLiteral("000"));
        const QString nome = r.Qry_120 ? r.Qry_120->value(projeto) : QString();
        memo << projeto + QLatin1Char(' ') + nome;
    }
    memo << regua;

    if (!tabelas.semContas()) {
        // Each value once, under the table it entered.
        auto secao = [&](const QString &titulo, const QString &coluna, const QList<ContaClassificada> &orc,
                         const QList<ContaClassificada> &extra, const QString &codigoExtra, const QString &legenda) {
            double totalOrc = 0, totalExtra = 0;
            bool cabecalho = false;
            auto linha = [&](const ContaClassificada &c, const QString &codigo) {
                // The heading waits for the first account, so a side with no rows prints only its
                // closing blank line.
                if (!cabecalho) {
                    memo << CompletaDireita(titulo, 70) + CompletaEsquerda(coluna, 25);
                    cabecalho = true;
                }
                memo << linhaConta(codigo, c.DESCRICAO, c.valor);
            };
            for (const ContaClassificada &c : orc) {
                totalOrc += c.valor;
                linha(c, c.CODIGO);
            }
            for (const ContaClassificada &c : extra) {
                totalExtra += c.valor;
                // Extra-budget rows show a common label in place of their own account code; the
                // description tells them apart.
                linha(c, codigoExtra);
            }
            if (totalOrc > 0 || totalExtra > 0)
                memo << reguaTotal() << linhaTotal(legenda, totalOrc + totalExtra);
            memo << QStringLiteral(" ");
            return totalOrc + totalExtra;
        };
        const double proventos = secao(QStringLiteral("PROVENTOS "), QStringLiteral("VALOR DO PROVENTO"),
                                       tabelas.CDS_CLASSE_ECONOMICA_ORC, tabelas.CDS_CLASSE_ECONOMICA_EXT,
                                       QStringLiteral("PROV.EXTRA"), QStringLiteral("(+)TOTAL DE PROVENTOS"));
        const double descontos = secao(QStringLiteral("DESCONTOS "), QStringLiteral("VALOR DO DESCONTO"),
                                       tabelas.CDS_CLASSE_ECONOMICA_DESORC, tabelas.CDS_CLASSE_ECONOMICA_DESEXTRA,
                                       QStringLiteral("DESC.EXTRA"), QStringLiteral("(-)TOTAL DO DESCONTO"));
        // Net is earnings less deductions over both kinds of account: 1,000.00 budget plus 200.00
        // extra-budget earnings, less 150.00 of deductions, prints 1,050.00.
        memo << linhaTotal(QStringLiteral("  ***  LÍQUIDO  *****"), proventos - descontos) << QStringLiteral(" ");
        if (!tabelas.CDS_CLASSE_ECONOMICA_OUT.isEmpty()) {
            memo << QStringLiteral(" ");
            // Values without a budget or extra-budget class are listed below the net and are part
            // of neither total.
            for (const ContaClassificada &c : std::as_const(tabelas.CDS_CLASSE_ECONOMICA_OUT))
                memo << linhaConta(QStringLiteral("SEM ENQUADRA."), QString(), c.valor);
        }
        memo << QStringLiteral(" ") << QStringLiteral(" ");
    }
    // Emptied after printing so that the next group starts from zero; a second call for the same
    // group would find no accounts.
    tabelas.limpa();
    return memo;
}

} // namespace krd::reports
