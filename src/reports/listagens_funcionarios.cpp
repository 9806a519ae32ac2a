/*
 * Produces the employee listings, from birthdays and admissions to salaries, events and vacations.
 * A run function reads the selected servants, loads the position names, describes its columns to a
 * TRel_Listagens, turns each servant into a map of formatted texts and hands that to adiciona
 * before mostra opens the preview. The terminations are the exception at the start, since they run
 * a query of their own. The grouped listings walk the rows through ordemDosGrupos so that groups
 * stay together. Map keys must match the field names in the column list, or the value is not
 * printed. Conditions that prevent a listing show a message and then throw SilentAbort.
 */
#include "reports/listagens_funcionarios.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/shell/pathmap.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"
#include "reports/listagens.h"
#include "reports/preview.h"
#include "reports/regras_listagens.h"
#include "reports/situacoes.h"

#include <QLocale>

#include <algorithm>

namespace krd::reports {

namespace {

using Valores = QHash<QString, QString>;
constexpr int Direita = Qt::AlignRight | Qt::AlignVCenter;


// The rows of a statement over reference tables (templates expanded), none when one of them does not exist.
sql::Result referencia(kinds::Context &c, const QStringList &tabelas, const QString &texto,
                       const QString &mes)
{
    // The table names and the statement go through the same AjustaNomeTabelas call, so the test
    // looks at the tables the query will read. The empty result has no columns either, which col()
    // tolerates.
    for (const QString &t : tabelas)
        if (!kinds::existeArquivo(c.folder, AjustaNomeTabelas(t, c.entityCode, mes)))
            return {};
    return c.connection->select(AjustaNomeTabelas(texto, c.entityCode, mes));
}

// A column that is not in the result reads as an empty string, so callers need no test of their
// own.
QString col(const sql::Result &r, const QVariantList &l, const char *nome)
{
    const int i = r.columnIndex(QLatin1String(nome));
    return i < 0 ? QString() : l.value(i).toString();
}

// Positions of the month: name and working hours; second positions: their name.
struct Cargos {
    // The keys are CODIGO exactly as read. Lookups with FUNCAO or FUNCAO2 must match character for
    // character, spaces included.
    QHash<QString, QString> nome, horas, cargo2;
};
// A missing table leaves its maps empty, so positions print blank and the listing still runs.
Cargos carregaCargos(kinds::Context &c)
{
    Cargos k;
    const QString mes = c.selection.periodo.ComboBoxMes;
    const sql::Result r = referencia(c, {QStringLiteral("KRDDXX05.MMM")},
                                     QStringLiteral("SELECT CODIGO, CARGO, HORATRAB FROM \"KRDDXX05.MMM\" KRDDXX05"), mes);
    for (const QVariantList &l : r.rows) {
        // When a code is repeated, the last row read replaces the earlier ones.
        k.nome.insert(col(r, l, "CODIGO"), col(r, l, "CARGO"));
        k.horas.insert(col(r, l, "CODIGO"), col(r, l, "HORATRAB"));
    }
    const sql::Result r2 = referencia(c, {QStringLiteral("KRDDXX25.MMM")},
                                      QStringLiteral("SELECT CODIGO, CARGO2 FROM \"KRDDXX25.MMM\" KRDDXX25"), mes);
    for (const QVariantList &l : r2.rows)
        k.cargo2.insert(col(r2, l, "CODIGO"), col(r2, l, "CARGO2"));
    return k;
}

} // namespace

// Keeps one vacation record per servant. Rows come sorted by ANOFERIAS and MESFERIAS within
// MATRICULA and each assignment overwrites the one before, so with rows for 2022 and 2023 the
// dates of 2023 remain. The ORDER BY is therefore part of the result and not just presentation.
QHash<QString, FeriasAtuais> carregaFerias(kinds::Context &c)
{
    QHash<QString, FeriasAtuais> f;
    const sql::Result r = referencia(
        c, {QStringLiteral("KRDDXX16.DBF")},
        QStringLiteral("SELECT MATRICULA, AQUIS2, GOZO1, GOZO2 FROM \"KRDDXX16.DBF\" FERIAS "
                       "ORDER BY MATRICULA, ANOFERIAS, MESFERIAS"),
        c.selection.periodo.ComboBoxMes);
    for (const QVariantList &l : r.rows)
        f[col(r, l, "MATRICULA")] = {true, l.value(r.columnIndex(QStringLiteral("AQUIS2"))).toDate(),
                                     l.value(r.columnIndex(QStringLiteral("GOZO1"))).toDate(),
                                     l.value(r.columnIndex(QStringLiteral("GOZO2"))).toDate()};
    return f;
}

namespace {

QString data(const QVariant &v)
{
    return DataCurta(v.toDate());
}

QString dinheiro(const QVariant &v)
{
    // A null or non-numeric value converts to 0, so the column shows a zero amount and not a
    // blank.
    return formatFloat(u"#,##0.00", v.toDouble());
}

QString horas(const QVariant &v)
{
    // Rounds to whole hours: 37.5 prints as 38, and a null value prints as 0.
    return QString::number(qRound(v.toDouble()));
}

// The columns every listing takes from the selection.
Valores basicos(const kinds::LinhasSelecionadas &s, int i, const Cargos &k)
{
    Valores v;
    // FUNCAO has to be in the map before the lookup below reads it. Fields no column shows, such
    // as FUNCAO2 and CODIGOFUN, are kept for segundaPosicao and for the listings that can print
    // another registration.
    for (const char *c : {"MATRICULA", "NOME", "LOTACAO", "CODESC", "SISTEMA", "FUNCAO", "FUNCAO2", "CODIGOFUN"})
        v.insert(QLatin1String(c), s.texto(i, QLatin1String(c)));
    // A code missing from the positions table gives an empty name.
    v.insert(QStringLiteral("LOOK_NOMEFUNC"), k.nome.value(v.value(QStringLiteral("FUNCAO"))));
    return v;
}

// The second position of a line: printed under the name when FUNCAO2 holds one.
void segundaPosicao(Valores &v, const Cargos &k)
{
    // Expects a map already filled by basicos, which supplies FUNCAO2.
    const QString f2 = v.value(QStringLiteral("FUNCAO2"));
    if (f2.trimmed().isEmpty())
        return;
    // The line is doubled as soon as there is a code. If the code has no entry in cargo2, the
    // second line is printed empty.
    v.insert(QStringLiteral("LINHADUPLA"), QStringLiteral("S"));
    v.insert(QStringLiteral("SEGUNDALINHA"), k.cargo2.value(f2));
}

DadosRelatorio dadosDe(kinds::Context &c)
{
    return DadosRelatorio::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
}

void mostra(TRel_Listagens &rel, kinds::Context &c)
{
    // The code must be set before the preview, because the report's start hook builds the heading
    // from it.
    rel.CodigoEntidade = c.entityCode;
    preview(rel);
}

// The item's name in a title: the panel's name of a fixed column, the catalogue's description of an event.
QString nomeDoItem(kinds::Context &c)
{
    const selection::OpcoesListagens &o = c.selection.listagens;
    QString nome = o.DescricaoItem;
    // Type 1 is an event looked up in the catalogue; for the other types the panel's description
    // stands. Without the catalogue table the description is used as well.
    if (o.RadioGroupTipoEvento_ListEventos == 1 &&
        kinds::existeArquivo(c.folder, QStringLiteral("KRDD9910.DBF"))) {
        const sql::Result r = c.connection->select(
            QStringLiteral("SELECT DESCRICAO FROM \"KRDD9910.DBF\" PROVENTOS WHERE CODIGO = :CODIGO"),
            {{QStringLiteral("CODIGO"), o.ColunaValorItem}});
        // The code stays in the title even when the catalogue has no such row. Code "101" with
        // description "HORA EXTRA" gives "101 HORA EXTRA", and without a row just "101".
        nome = o.ColunaValorItem + (r.rows.isEmpty() ? QString() : QStringLiteral(" ") + r.rows.first().value(0).toString().trimmed());
    }
    // With no description at all, the column name itself serves as the title.
    return nome.isEmpty() ? o.ColunaValorItem : nome;
}

} // namespace

// ---- Simple listings ----

void runListAniversariantes(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const selection::OpcoesListagens &o = c.selection.listagens;
    const Cargos k = carregaCargos(c);
    // The combo index counts from 0, so index 0 becomes month 1. A negative index means no choice
    // there, and the number of the selected month is taken instead.
    const int mes = c.selection.periodo.ComboBoxMesIndice >= 0 ? c.selection.periodo.ComboBoxMesIndice + 1
                                                               : c.selection.periodo.NumeroMesSelecionado.toInt();
    // The last column is shared by age and remuneration. Its title is REMUNERAÇÃO only when that
    // box alone is ticked; with both boxes or neither it is IDADE.
    const QString tituloIdade = o.CheckBoxREMUNERACAO && !o.CheckBoxIdade ? QStringLiteral("REMUNERAÇÃO")
                                                                          : QStringLiteral("IDADE");
    TRel_Listagens rel(QStringLiteral("Rel_LisAniver"), QStringLiteral("RELAÇÃO DE ANIVERSARIANTES"), c.selection,
                       dadosDe(c),
                       {{QStringLiteral("DIA"), QStringLiteral("DIA"), 0, 26},
                        {QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA"), 30, 60},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 94, 220},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 318, 170},
                        {QStringLiteral("NASCIMENTO"), QStringLiteral("DTNASC"), 492, 70},
                        {tituloIdade, QStringLiteral("IDADE"), 566, 70, Direita}});
    // Pairs the day to sort by with the row number in the selection, so that only these small
    // records move during the sort.
    struct Aniversario {
        int dia;
        int linha;
    };
    QList<Aniversario> lista;
    for (int i = 0; i < s.size(); ++i) {
        const QDate n = s.valor(i, QStringLiteral("DTNASC")).toDate();
        // Servants without a valid birth date drop out here, as do those born in another month.
        if (n.isValid() && n.month() == mes)
            lista << Aniversario{n.day(), i};
    }
    // Sorts by day of the month, not by age. Servants who share a day keep the name order of the
    // selection.
    std::stable_sort(lista.begin(), lista.end(), [](const auto &a, const auto &b) { return a.dia < b.dia; });
    // Today's date is taken once, so that all the ages on the list refer to the same day.
    const QDate hoje = QDate::currentDate();
    for (const Aniversario &a : lista) {
        Valores v = basicos(s, a.linha, k);
        const QDate n = s.valor(a.linha, QStringLiteral("DTNASC")).toDate();
        // Pads the day to two digits: 5 prints as "05".
        v.insert(QStringLiteral("DIA"), QStringLiteral("%1").arg(a.dia, 2, 10, QLatin1Char('0')));
        v.insert(QStringLiteral("DTNASC"), data(n));
        const auto idade = idadeAniversario(n, s.valor(a.linha, QStringLiteral("REMUNTOT")).toDouble(), o.CheckBoxIdade,
                                            o.CheckBoxREMUNERACAO, hoje);
        // Without a result the column stays blank. With the age box ticked the number is cut to
        // whole years, otherwise it is formatted as money, which follows the same precedence as
        // the column title.
        if (idade)
            v.insert(QStringLiteral("IDADE"), o.CheckBoxIdade ? QString::number(int(*idade)) : formatFloat(u"#,##0.00", *idade));
        rel.adiciona(v);
    }
    mostra(rel, c);
}

void runListAdmitidos(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    TRel_Listagens rel(QStringLiteral("Rel_ListagemAdm"), QStringLiteral("RELAÇÃO DE ADMITIDOS"), c.selection,
                       dadosDe(c),
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA"), 0, 60},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 64, 220},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 288, 170},
                        {QStringLiteral("VÍNCULO"), QStringLiteral("NOMEVINCULO"), 462, 120},
                        {QStringLiteral("ADMISSÃO"), QStringLiteral("DTADMISSAO"), 586, 70}});
    QList<int> idx;
    for (int i = 0; i < s.size(); ++i)
        idx << i;
    // Orders by admission date, with the name order kept among equal dates. An invalid date
    // compares lower than a valid one, so servants without a date come first.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        return s.valor(a, QStringLiteral("DTADMISSAO")).toDate() < s.valor(b, QStringLiteral("DTADMISSAO")).toDate();
    });
    for (int i : idx) {
        Valores v = basicos(s, i, k);
        // The sort above uses the dates themselves. Only the printed value becomes text, since
        // short dates would not sort chronologically.
        v.insert(QStringLiteral("DTADMISSAO"), data(s.valor(i, QStringLiteral("DTADMISSAO"))));
        // The NOMEVINCULO column is not filled here; adiciona derives it from LOTACAO and SISTEMA.
        rel.adiciona(v);
    }
    mostra(rel, c);
}

void runListDemitidos(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    const DadosRelatorio dados = dadosDe(c);
    TRel_Listagens rel(QStringLiteral("Rel_ListDemit"), QStringLiteral("RELAÇÃO DE DEMITIDOS"), c.selection, dados,
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA"), 0, 60},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 64, 200},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 268, 150},
                        {QStringLiteral("VÍNCULO"), QStringLiteral("NOMEVINCULO"), 422, 100},
                        {QStringLiteral("AFASTAMENTO"), QStringLiteral("DTAFAST"), 526, 66},
                        {QStringLiteral("MOTIVO"), QStringLiteral("MOTIVO"), 596, 121}});
    for (int i = 0; i < s.size(); ++i) {
        const QString mat = s.texto(i, QStringLiteral("MATRICULA"));
        // Either sign is enough: the OBS mark in the selection or an entry in the dismissals
        // table. Requiring both would lose servants recorded in only one place.
        if (s.texto(i, QStringLiteral("OBS")) != QLatin1String("DEMISSAO") && !dados.demissoes.contains(mat))
            continue;
        Valores v = basicos(s, i, k);
        // A servant known only by his OBS mark gets a default entry here, so his date and reason
        // carry no data.
        const auto d = dados.demissoes.value(mat);
        v.insert(QStringLiteral("DTAFAST"), data(d.data));
        // Code "11" with cause "PEDIDO" prints "11-PEDIDO". Without a code the cause stands alone,
        // with no leading dash.
        v.insert(QStringLiteral("MOTIVO"), d.codigo.isEmpty() ? d.causa : d.codigo + QLatin1Char('-') + d.causa);
        rel.adiciona(v);
    }
    // lerSelecao has only made sure that servants were selected. The filter in the loop can still
    // reject them all, so the count is tested again before the preview.
    if (rel.Qry_Listagem.recordCount() == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    mostra(rel, c);
}

void runListRescisoes(kinds::Context &c)
{
    // This is a reference, so the changes made to the period below remain in the caller's
    // selection.
    selection::SelectionState &e = c.selection;
    if (e.condicoes.SQLSelecao.isEmpty()) { // run without the window: the selection's condition first
        const kinds::ConsultaSelecao f =
            kinds::GerarFiltro(e, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!f.ok()) {
            Mensagem(4, f.mensagem);
            throw SilentAbort();
        }
    }
    // The start month is the chosen comparison month when that is a valid month name, else the
    // working month. It must be set before the query is built, because the builder receives this
    // state.
    e.periodo.ComboBoxMesInicial =
        selection::monthName(e.periodo.ComboBoxMesImp).isEmpty() ? e.periodo.ComboBoxMes : e.periodo.ComboBoxMesImp;
    const kinds::ConsultaRescisao r =
        kinds::AbreRescisao_ComDadosPessoais(e, {c.folder, c.entityCode, false, 1});
    // The builder supplies both the text and the kind of message, so they are passed on as they
    // are.
    if (!r.ok()) {
        Mensagem(r.tipoMensagem, r.mensagem);
        throw SilentAbort();
    }
    QVariantMap parametros{{QStringLiteral("DIAINI1"), r.inicio}, {QStringLiteral("DIAFIM1"), r.fim}};
    // These two parameters are bound only when the statement uses them. The blank after the name
    // matters: without it the search would also match ":DIAINI1", which is a different parameter.
    if (r.mm_Aux.join(u'\n').contains(QLatin1String(":DIAINI "))) {
        parametros.insert(QStringLiteral("DIAINI"), e.periodo.DataDiaINI);
        parametros.insert(QStringLiteral("DIAFIM"), e.periodo.DataDiaFIM);
    }
    const sql::Result res = c.connection->select(r.mm_Aux.join(u'\n'), parametros);
    if (res.rows.isEmpty()) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    // Wrapping the result in the selection's row type lets basicos and the value readers work on
    // it as they do on a normal selection.
    const kinds::LinhasSelecionadas s = kinds::LinhasSelecionadas::deResultado(res);
    const Cargos k = carregaCargos(c);
    TRel_Listagens rel(QStringLiteral("Rel_ListResc"), QStringLiteral("RELAÇÃO DE RESCISÕES"), e, dadosDe(c),
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA"), 0, 56},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 58, 190},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 250, 130},
                        {QStringLiteral("AFASTAMENTO"), QStringLiteral("DTAFAST"), 382, 62},
                        {QStringLiteral("MOTIVO"), QStringLiteral("MOTIVO"), 446, 110},
                        {QStringLiteral("REMUNERAÇÃO"), QStringLiteral("REMUNTOT"), 558, 78, Direita},
                        {QStringLiteral("LÍQUIDO"), QStringLiteral("LIQUIDO"), 638, 79, Direita}});
    double total = 0;
    for (int i = 0; i < s.size(); ++i) {
        Valores v = basicos(s, i, k);
        v.insert(QStringLiteral("DTAFAST"), data(s.valor(i, QStringLiteral("DTAFAST"))));
        const QString cod = s.texto(i, QStringLiteral("CODAFAST")), causa = s.texto(i, QStringLiteral("CAUSAFAST"));
        // Same form as in the dismissals listing: code, dash and cause, or the cause alone when
        // there is no code.
        v.insert(QStringLiteral("MOTIVO"), cod.isEmpty() ? causa : cod + QLatin1Char('-') + causa);
        v.insert(QStringLiteral("REMUNTOT"), dinheiro(s.valor(i, QStringLiteral("REMUNTOT"))));
        v.insert(QStringLiteral("LIQUIDO"), dinheiro(s.valor(i, QStringLiteral("LIQUIDO"))));
        // Adds the numeric value and not the formatted text, so the separators of the printed
        // amount play no part in the sum.
        total += s.valor(i, QStringLiteral("LIQUIDO")).toDouble();
        rel.adiciona(v);
    }
    // Added after the loop, when the total is known. It starts at 420, to the right of the record
    // count that ends at 400, and reaches 717, the right edge of the page.
    auto *expr = rel.SummaryBand1->add<report::Label>(QStringLiteral("QRExpr1"), 420, 4, 297, 16);
    expr->caption = QStringLiteral("TOTAL LÍQUIDO: ") + formatFloat(u"#,##0.00", total);
    expr->alignment = Direita;
    expr->font.bold = true;
    mostra(rel, c);
}

// ---- Grouped listings ----

void runListFgts(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    // By department, or general (one run of pages under "GERAL").
    const int ordem = c.selection.opcoes.RG_OrdemImp == 0 ? 0 : 2;
    TRel_Listagens rel(QStringLiteral("Rel_LFGTS"), QStringLiteral("RELAÇÃO DO FGTS"), c.selection, dadosDe(c),
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA"), 0, 56},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 58, 190},
                        {QStringLiteral("FUNÇÃO"), QStringLiteral("FUNCAO_FGTS"), 250, 150},
                        {QStringLiteral("REF."), QStringLiteral("REFERENCIA"), 402, 36},
                        {QStringLiteral("ADMISSÃO"), QStringLiteral("DTADMISSAO"), 440, 56},
                        {QStringLiteral("CONTA FGTS"), QStringLiteral("CONTAFGTS"), 498, 70},
                        {QStringLiteral("REMUNERAÇÃO"), QStringLiteral("REMUNTOT"), 570, 74, Direita},
                        {QStringLiteral("FGTS"), QStringLiteral("FGTS"), 646, 71, Direita}},
                       ordem);
    TRel_Listagens *r = &rel;
    // The former hook is copied into the lambda before the assignment replaces it. Calling it
    // first keeps the heading, the record count and the move to the first row.
    rel.beforePrint = [r, antes = rel.beforePrint](report::Report &rep) {
        antes(rep);
        r->cabecalho = CabecalhoAgrupado{};
        // The header below switches this label off in a general listing, so each layout starts
        // with it on again.
        r->QRLabelSetor->enabled = true;
    };
    // Replaces the standard grouped header, so the page count is kept here, in the key and counter
    // of the report's cabecalho.
    rel.cabecalhoProprio = [r](const LinhaAgrupada &l) {
        r->QRLabelSecretaria->caption = l.campos.CODSECRETARIA + QStringLiteral(". ") + l.campos.SECRETARIA;
        r->QRLabelSetor->caption = l.campos.CODSETOR + QStringLiteral(". ") + l.LOOKNOMELOT;
        CabecalhoAgrupado &cab = r->cabecalho;
        // A page whose first row has a new LOTACAO starts at 1, and further pages of the same
        // department count on. A department of two pages prints 01 and 02, and the next one starts
        // at 01.
        if (l.LOTACAO != cab.chave) {
            cab.chave = l.LOTACAO;
            cab.contador = 1;
        } else {
            ++cab.contador;
        }
        r->QRLabelNum_Pag->caption = QStringLiteral("%1").arg(cab.contador, 2, 10, QLatin1Char('0'));
        // Without a group band the two captions set above do not apply: the first is replaced by
        // GERAL and the second is hidden.
        if (!r->QRGroup1) { // the general listing
            r->QRLabelSecretaria->caption = QStringLiteral("GERAL");
            r->QRLabelSetor->enabled = false;
        }
    };
    for (int i : ordemDosGrupos(s, ordem)) {
        Valores v = basicos(s, i, k);
        // One position name feeds two columns here, the function and its reference, in place of
        // the plain position column of the other listings.
        const FuncaoReferencia f = funcaoEReferencia(v.value(QStringLiteral("LOOK_NOMEFUNC")));
        v.insert(QStringLiteral("FUNCAO_FGTS"), f.funcao);
        v.insert(QStringLiteral("REFERENCIA"), f.referencia);
        v.insert(QStringLiteral("DTADMISSAO"), data(s.valor(i, QStringLiteral("DTADMISSAO"))));
        v.insert(QStringLiteral("CONTAFGTS"), s.texto(i, QStringLiteral("CONTAFGTS")));
        v.insert(QStringLiteral("REMUNTOT"), dinheiro(s.valor(i, QStringLiteral("REMUNTOT"))));
        v.insert(QStringLiteral("FGTS"), dinheiro(s.valor(i, QStringLiteral("FGTS"))));
        rel.adiciona(v);
    }
    mostra(rel, c);
}

void runListContas(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    const selection::OpcoesListagens &o = c.selection.listagens;
    // Forces the choice into the known orders. A value of -1 becomes 0 (by department) and 3
    // becomes 2 (general), so the report never gets the -1 that means a simple listing.
    const int ordem = qBound(0, o.RG_OrdemImp_ListContaCor, 2);
    TRel_Listagens rel(QStringLiteral("Rel_ListCCorrentes"), QStringLiteral("RELAÇÃO DE CONTAS CORRENTES"),
                       c.selection, dadosDe(c),
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA_IMP"), 0, 60},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 64, 230},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 298, 170},
                        {QStringLiteral("C.H."), QStringLiteral("HORTRAB"), 472, 30, Direita},
                        {QStringLiteral("CONTA CORRENTE"), QStringLiteral("CONTA_CORRENTE"), 510, 207}},
                       ordem, VarianteCabecalho::SemTesteDeBranco);
    for (int i : ordemDosGrupos(s, ordem)) {
        Valores v = basicos(s, i, k);
        // The printed registration has a field of its own, so showing CODIGOFUN leaves the
        // MATRICULA field of the row untouched.
        v.insert(QStringLiteral("MATRICULA_IMP"), o.TrocaMatriculaOpImpressao ? v.value(QStringLiteral("CODIGOFUN"))
                                                                             : v.value(QStringLiteral("MATRICULA")));
        v.insert(QStringLiteral("HORTRAB"), horas(s.valor(i, QStringLiteral("HORTRAB"))));
        v.insert(QStringLiteral("CONTA_CORRENTE"), contaBancoCompleta(s.texto(i, QStringLiteral("CONTABANCO"))));
        // Comes after basicos, whose FUNCAO2 value decides whether the line is doubled.
        segundaPosicao(v, k);
        rel.adiciona(v);
    }
    mostra(rel, c);
}

void runListSalarios(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    // Same limits as in the accounts listing, but the order comes from the general print options.
    const int ordem = qBound(0, c.selection.opcoes.RG_OrdemImp, 2);
    const DadosRelatorio dados = dadosDe(c);
    TRel_Listagens rel(QStringLiteral("Rel_ListSalarios"), QStringLiteral("RELAÇÃO DE SALÁRIOS"), c.selection, dados,
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA_IMP"), 0, 56},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 58, 210},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 270, 160},
                        {QStringLiteral("C.H."), QStringLiteral("HORTRAB"), 432, 28, Direita},
                        {QStringLiteral("SALÁRIO BASE"), QStringLiteral("SALARIO"), 462, 82, Direita},
                        {QStringLiteral("REMUNERAÇÃO"), QStringLiteral("REMUNTOT"), 546, 84, Direita},
                        {QStringLiteral("LÍQUIDO"), QStringLiteral("LIQUIDO"), 632, 85, Direita}},
                       ordem, VarianteCabecalho::EscolaDaPrimeiraBusca);
    for (int i : ordemDosGrupos(s, ordem)) {
        Valores v = basicos(s, i, k);
        // The registration is formatted with the entity's remark as an argument, and the plain
        // MATRICULA stays in the row.
        v.insert(QStringLiteral("MATRICULA_IMP"),
                 textoMatricula(v.value(QStringLiteral("MATRICULA")), QString(), dados.obsEntidade));
        v.insert(QStringLiteral("HORTRAB"), horas(s.valor(i, QStringLiteral("HORTRAB"))));
        // The selection's column names equal the listing's field names for these three amounts, so
        // one loop copies and formats them all.
        for (const char *m : {"SALARIO", "REMUNTOT", "LIQUIDO"})
            v.insert(QLatin1String(m), dinheiro(s.valor(i, QLatin1String(m))));
        segundaPosicao(v, k);
        rel.adiciona(v);
    }
    mostra(rel, c);
}

// ---- Event listing ----

void runListEventos(kinds::Context &c)
{
    const selection::OpcoesListagens &o = c.selection.listagens;
    // Tested before the selection is read, so a missing item is reported without running the
    // query.
    if (o.ColunaValorItem.trimmed().isEmpty()) {
        Mensagem(4, QStringLiteral("Informe o item a ser listado."));
        throw SilentAbort();
    }
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    const int ordem = qBound(0, c.selection.opcoes.RG_OrdemImp, 2);
    const DadosRelatorio dados = dadosDe(c);
    TRel_Listagens rel(QStringLiteral("Rel_ListEventos"), QStringLiteral("LISTAGEM DE EVENTOS"), c.selection, dados,
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA_IMP"), 0, 60},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 64, 220},
                        {QStringLiteral("LOTAÇÃO / ESCOLA"), QStringLiteral("CALC_NOVOCAMPO"), 288, 200},
                        {QStringLiteral("C.H."), QStringLiteral("CARGAHOR"), 492, 36, Direita},
                        {QStringLiteral("QTD."), QStringLiteral("QTDPROV"), 532, 70, Direita},
                        {QStringLiteral("VALOR"), QStringLiteral("VALPROV"), 606, 111, Direita}},
                       ordem);
    TRel_Listagens *r = &rel;
    // Finds the title by the name the base constructor gives it, the prefix "QRLabelCol_" followed
    // by the field. Renaming the field in the column list means changing it here too.
    report::Element *titQtd = rel.ColumnHeaderBand1->element(QStringLiteral("QRLabelCol_QTDPROV"));
    // For type 0 the quantity title appears only when a quantity column was chosen; for type 1 it
    // always appears. The options are captured by reference and belong to the selection, which
    // outlives the report.
    rel.ColumnHeaderBand1->beforePrint = [titQtd, &o](report::Band &, bool &) {
        if (o.RadioGroupTipoEvento_ListEventos == 0)
            titQtd->enabled = !o.ColunaQuantidadeItem.isEmpty();
        else if (o.RadioGroupTipoEvento_ListEventos == 1)
            titQtd->enabled = true;
    };
    // Changes only the printed heading. The report's own title keeps the short text given to the
    // constructor.
    rel.QRLabelTitRelatorio->caption = QStringLiteral("LISTAGEM DE EVENTOS - ") + nomeDoItem(c);
    const selection::SelectionState &estado = c.selection;
    rel.cabecalhoProprio = [r, &estado, &dados, ordem](const LinhaAgrupada &l) {
        // Each page starts from blank captions, because the school branch below fills a label only
        // when its code is known. Otherwise the name from the group before would remain.
        r->QRLabelLoc1->caption.clear();
        r->QRLabelSetor->caption.clear();
        r->QRLabelSecretaria->caption.clear();
        // The general listing prints the subtitle typed for it; the grouped ones describe the
        // filter.
        const QString descricao =
            ordem == 2 ? estado.listagens.SubtituloListagem : descricaoFiltro(estado.filtro);
        // Called for the school order as well, although its captions are not used there: the call
        // also keeps the group's page count, which is printed in each order.
        const CabecalhoAgrupado::Legendas leg =
            r->cabecalho.antesDaPagina(ordem, l, descricao, estado.filtro, dados, VarianteCabecalho::Padrao);
        r->QRLabelNum_Pag->caption = leg.numPag;
        if (ordem != 1) {
            r->QRLabelSecretaria->caption = leg.secretaria;
            r->QRLabelSetor->caption = leg.setor;
            return;
        }
        // CODESC is read as up to three codes of three characters. "001002003" puts 001, 002 and
        // 003 into the secretaria, setor and first location labels; a shorter value yields empty
        // pieces, and a code not among the schools leaves its label blank.
        if (!l.CODESC.trimmed().isEmpty()) {
            report::Label *destino[] = {r->QRLabelSecretaria, r->QRLabelSetor, r->QRLabelLoc1};
            for (int i = 0; i < 3; ++i) {
                const QString codigo = l.CODESC.mid(i * 3, 3);
                if (dados.escolas.contains(codigo))
                    destino[i]->caption = codigo + QLatin1Char('-') + dados.escolas.value(codigo);
            }
        }
        // A filter such as "002000" has "000" in its last three characters and stands for a whole
        // secretaria, so that name is added to the school header. The filter is the same for the
        // whole run, so this label is set on each page or on none.
        if (estado.filtro.EdLot.mid(3, 3) == QLatin1String("000"))
            r->QRLabelLoc2->caption = l.campos.CODSECRETARIA + QStringLiteral(". ") + l.campos.SECRETARIA;
    };
    for (int i : ordemDosGrupos(s, ordem)) {
        Valores v = basicos(s, i, k);
        v.insert(QStringLiteral("MATRICULA_IMP"), c.selection.opcoes.CheckBoxTrocaMatricula
                                                      ? v.value(QStringLiteral("CODIGOFUN"))
                                                      : v.value(QStringLiteral("MATRICULA")));
        // The servant's own hours come first. Only when they are blank are the hours of his
        // position used.
        const QString horTrab = s.texto(i, QStringLiteral("HORTRAB")).trimmed();
        v.insert(QStringLiteral("CARGAHOR"),
                 horTrab.isEmpty() ? k.horas.value(v.value(QStringLiteral("FUNCAO"))) : horTrab);
        v.insert(QStringLiteral("CALC_NOVOCAMPO"),
                 calcNovoCampo(v.value(QStringLiteral("LOTACAO")), v.value(QStringLiteral("CODESC")), dados.escolas));
        // The payroll side's columns: OBS of the payroll is OBS_1 in the selection.
        const ValorItem item = valorItemListagem([&](const QString &nome) { return s.valor(i, nome); }, o);
        // Both values arrive ready to print, so they are stored without further formatting.
        v.insert(QStringLiteral("VALPROV"), item.valor);
        v.insert(QStringLiteral("QTDPROV"), item.quantidade);
        rel.adiciona(v);
    }
    mostra(rel, c);
}

// Compares the printed texts of two months. From blank to "150,00" is INCLUÍDO, from "150,00" to
// "0,00" is EXCLUÍDO, from "150,00" to "180,00" is ALTERADO, and equal texts give an empty result.
QString criticaDoItem(const QString &valorAnterior, const QString &qtdAnterior, const QString &valorAtual,
                      const QString &qtdAtual)
{
    // A blank and "0,00" both count as no value, so moving between the two is neither an inclusion
    // nor an exclusion.
    auto tem = [](const QString &v) {
        const QString t = v.trimmed();
        return !t.isEmpty() && t != QLatin1String("0,00");
    };
    if (!tem(valorAnterior) && tem(valorAtual))
        return QStringLiteral("INCLUÍDO");
    if (tem(valorAnterior) && !tem(valorAtual))
        return QStringLiteral("EXCLUÍDO");
    // The two tests above have handled a value on one side only, so here both months have one or
    // neither has. A changed quantity is enough for ALTERADO even when the value is the same.
    if (valorAnterior.trimmed() != valorAtual.trimmed() || qtdAnterior.trimmed() != qtdAtual.trimmed())
        return QStringLiteral("ALTERADO");
    return QString();
}

void runCriticaEventos(kinds::Context &c)
{
    const selection::OpcoesListagens &o = c.selection.listagens;
    if (o.ColunaValorItem.trimmed().isEmpty()) {
        Mensagem(4, QStringLiteral("Informe o item a ser listado."));
        throw SilentAbort();
    }
    // Without a valid comparison month this falls back to the working month itself, and the
    // January test below relies on that.
    const QString mesAnt =
        selection::monthName(c.selection.periodo.ComboBoxMesImp).isEmpty() ? c.selection.periodo.ComboBoxMes
                                                                            : c.selection.periodo.ComboBoxMesImp;
    kinds::LinhasSelecionadas ant;
    QString tituloAnt = mesAnt;
    // Applies only when the month to compare is the working month and that month is January. A
    // different month chosen for comparison goes to the branch below.
    if (mesAnt == c.selection.periodo.ComboBoxMes && NumeroDoMes(mesAnt) == 1) {
        // January has no earlier month in its year: December of the previous year's folder, when there is one.
        const int ano = (c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano).toInt();
        // The previous year may have no folder. The path then stays empty and ends in the same
        // warning as a missing table.
        const QString pastaAnt = PastaAnoAnterior(c.folder, ano);
        const QString arquivo = pastaAnt.isEmpty() ? QString()
                                                   : xbase::resolvePath(shell::resolveCase(pastaAnt),
                                                                        NomeTabelaEntidade(c.entityCode, 2, QStringLiteral("DEZ")));
        if (arquivo.isEmpty() || !xbase::Table::exists(arquivo)) {
            Mensagem(4, QStringLiteral("Não há mês anterior para comparar: a folha de dezembro do ano anterior não "
                                       "foi encontrada."));
            throw SilentAbort();
        }
        // The December table is opened directly as a file and copied row by row, without going
        // through c.connection.
        const auto t = xbase::Table::open(arquivo, xbase::OpenMode::ReadOnly);
        QStringList colunas;
        // Upper case makes these names agree with the ones used to read the values, such as
        // MATRICULA.
        for (const xbase::FieldDef &f : t->fields())
            colunas << f.name.toUpper();
        ant = kinds::LinhasSelecionadas(colunas);
        // Records are numbered from 1. A deleted record stays in the table with a mark, so it has
        // to be skipped or it would count as a servant of December.
        for (int r = 1; r <= t->recordCount(); ++r)
            if (!t->isDeleted(r))
                ant.acrescenta(t->record(r));
        // For a working year of 2024 the column titles read "DEZ/23".
        tituloAnt = QStringLiteral("DEZ/") + QString::number(ano - 1).right(2);
    } else {
        const QString arquivoAnt = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), c.entityCode, mesAnt);
        // Tested before the query, so that a month without a payroll table gets its own message.
        if (!kinds::existeArquivo(c.folder, arquivoAnt)) {
            Mensagem(4, QString::fromUtf8(kinds::kMesNaoInicializado));
            throw SilentAbort();
        }
        ant = kinds::LinhasSelecionadas::deConsulta(
            *c.connection, QStringLiteral("SELECT * FROM \"") + arquivoAnt + QStringLiteral("\" FOLHA"));
    }
    // Read only after the earlier month has been found, so a missing comparison month is reported
    // first.
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    QHash<QString, int> linhaAnt;
    // Indexes the earlier month by registration, which saves a search through it for each servant.
    // When a registration is repeated, its first row is the one compared.
    for (int i = 0; i < ant.size(); ++i)
        if (!linhaAnt.contains(ant.texto(i, QStringLiteral("MATRICULA"))))
            linhaAnt.insert(ant.texto(i, QStringLiteral("MATRICULA")), i);
    const Cargos k = carregaCargos(c);
    const int ordem = qBound(0, o.RG_OrdemImp_EventoValor, 2);
    const DadosRelatorio dados = dadosDe(c);
    const QString mesAtu = c.selection.periodo.ComboBoxMes;
    TRel_Listagens rel(QStringLiteral("Rel_Critica"), QStringLiteral("CRÍTICA DE EVENTOS - ") + nomeDoItem(c),
                       c.selection, dados,
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA_IMP"), 0, 56},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 58, 196},
                        {QStringLiteral("C.H."), QStringLiteral("CARGAHOR"), 256, 28, Direita},
                        {QStringLiteral("QTD ") + tituloAnt, QStringLiteral("QTD_EVENTOANT"), 286, 52, Direita},
                        {QStringLiteral("VALOR ") + tituloAnt, QStringLiteral("VALOR_EV_ANT"), 340, 80, Direita},
                        {QStringLiteral("QTD ") + mesAtu, QStringLiteral("QTD_EVENTO"), 422, 52, Direita},
                        {QStringLiteral("VALOR ") + mesAtu, QStringLiteral("VALOR_EV_ATUAL"), 476, 80, Direita},
                        {QStringLiteral("CRÍTICA"), QStringLiteral("CRITICA_EVENTO"), 566, 151}},
                       ordem, VarianteCabecalho::Critica);
    // The loop follows the current selection; the earlier month only supplies values for the
    // servants found in it.
    for (int i : ordemDosGrupos(s, ordem)) {
        Valores v = basicos(s, i, k);
        const QString mat = v.value(QStringLiteral("MATRICULA"));
        const ValorItem atual = valorItemListagem([&](const QString &n) { return s.valor(i, n); }, o);
        // Stays empty for a servant who is not in the earlier month, so a value he has now is
        // marked INCLUÍDO.
        ValorItem anterior;
        // The same item options are applied to both months and only the source of the rows
        // differs, so the two texts can be compared directly.
        if (const auto it = linhaAnt.constFind(mat); it != linhaAnt.constEnd())
            anterior = valorItemListagem([&](const QString &n) { return ant.valor(*it, n); }, o);
        const QString critica = criticaDoItem(anterior.valor, anterior.quantidade, atual.valor, atual.quantidade);
        // The same rule as in criticaDoItem: blank and "0,00" mean no value. The two must stay in
        // step, or rows would be dropped by one rule and marked by another.
        auto tem = [](const ValorItem &x) { return !x.valor.trimmed().isEmpty() && x.valor.trimmed() != QLatin1String("0,00"); };
        // Servants without the item in both months are left out, whatever the comparison returned.
        // Those with an unchanged item are still printed, with an empty mark.
        if (!tem(atual) && !tem(anterior))
            continue;
        v.insert(QStringLiteral("MATRICULA_IMP"), textoMatricula(mat, QString(), dados.obsEntidade));
        const QString horTrab = s.texto(i, QStringLiteral("HORTRAB")).trimmed();
        v.insert(QStringLiteral("CARGAHOR"), horTrab.isEmpty() ? k.horas.value(v.value(QStringLiteral("FUNCAO"))) : horTrab);
        v.insert(QStringLiteral("QTD_EVENTOANT"), anterior.quantidade);
        v.insert(QStringLiteral("VALOR_EV_ANT"), anterior.valor);
        v.insert(QStringLiteral("QTD_EVENTO"), atual.quantidade);
        v.insert(QStringLiteral("VALOR_EV_ATUAL"), atual.valor);
        v.insert(QStringLiteral("CRITICA_EVENTO"), critica);
        rel.adiciona(v);
    }
    // The selection had servants, but the loop may have skipped them all, so the count is checked
    // before the preview.
    if (rel.Qry_Listagem.recordCount() == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    mostra(rel, c);
}

// ---- Vacation listing ----

void runListFerias(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const Cargos k = carregaCargos(c);
    const selection::OpcoesListagens &o = c.selection.listagens;
    const int ordem = qBound(0, c.selection.opcoes.RG_OrdemImp, 2);
    const DadosRelatorio dados = dadosDe(c);
    // Loaded once for the whole listing, so the loop below only looks servants up by registration.
    const QHash<QString, FeriasAtuais> ferias = carregaFerias(c);
    // The same option decides this title and the content of the column in periodoListaFerias, so a
    // new option value has to be handled in both places.
    const QString tituloPeriodo =
        o.RadioGroupOpFerias == 1 ? QStringLiteral("Data  de  Admissão") : QStringLiteral("Período Aquisitivo");
    TRel_Listagens rel(QStringLiteral("Rel_ListFerias"), QStringLiteral("RELAÇÃO DE FÉRIAS"), c.selection, dados,
                       {{QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA_IMP"), 0, 56},
                        {QStringLiteral("NOME"), QStringLiteral("NOME"), 58, 200},
                        {QStringLiteral("CARGO"), QStringLiteral("LOOK_NOMEFUNC"), 260, 140},
                        {tituloPeriodo, QStringLiteral("AQUIS"), 402, 130},
                        {QStringLiteral("SITUAÇÃO"), QStringLiteral("SITUACAO"), 534, 183}},
                       ordem);
    for (int i : ordemDosGrupos(s, ordem)) {
        Valores v = basicos(s, i, k);
        const QString mat = v.value(QStringLiteral("MATRICULA"));
        v.insert(QStringLiteral("MATRICULA_IMP"), textoMatricula(mat, QString(), dados.obsEntidade));
        // A servant without a vacation record passes a default FeriasAtuais, and his admission
        // date is handed over as well.
        v.insert(QStringLiteral("AQUIS"), periodoListaFerias(s.valor(i, QStringLiteral("DTADMISSAO")).toDate(),
                                                             ferias.value(mat), o.RadioGroupOpFerias));
        // Stays at its defaults unless the dismissals table lists the servant. The situation text
        // then receives this together with his OBS value.
        DemissaoEncontrada d;
        if (const auto it = dados.demissoes.constFind(mat); it != dados.demissoes.constEnd())
            d = {true, it->data, it->codigo, it->causa};
        v.insert(QStringLiteral("SITUACAO"), textoSituacaoListaFerias(s.texto(i, QStringLiteral("OBS")), d, dados.nomeImpost));
        rel.adiciona(v);
    }
    mostra(rel, c);
}

} // namespace krd::reports
