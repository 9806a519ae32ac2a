/*
 * Joins the selected servants in memory with their rows of KRDW9933 and two event tables, and
 * prints them grouped by servant. run() loads the court data, takes the servants in the order
 * servidoresPorLotacao gives them, indexes the three tables by trimmed key and passes each match
 * to linha(), whose flat map of texts goes to adiciona(). The names in that map tie the parts
 * together: colunas() and the group header refer to values by them, so a key renamed in linha()
 * must be renamed there too.
 */
#include "files/sim/itens_remuneracao.h"

#include "common/messages.h"
#include "files/sim/codigos_sim.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"

namespace krd::files {

using namespace krd::reports;

namespace {

QList<ColunaTribunal> colunas()
{
    auto q = [](const char *s) { return QString::fromUtf8(s); };
    // After heading and field come left edge and width, with four units between neighbours:
    // DESCRIÇÃO ends at 76 + 170 = 246 and CONCESSÃO starts at 250. The entries with a trailing 1
    // start again at 76, so they overlap the first ten horizontally and need a line of their own.
    return {{q("CÓD. TCM"), q("CALC_CODTCM"), 0, 44},          {q("ITEM"), q("CODITEM"), 48, 24},
            {q("DESCRIÇÃO"), q("LOOK_NOMEEVENTO"), 76, 170},     {q("CONCESSÃO"), q("TIPEXPCON_TXT"), 250, 56},
            {q("Nº"), q("NUMEXPCON"), 310, 60},                  {q("DATA"), q("DATEXPCON"), 374, 56},
            {q("PUBLICAÇÃO"), q("PUBEXPCON"), 434, 56},          {q("SUSPENSÃO Nº"), q("NUMEXPSUSP"), 494, 70},
            {q("DATA"), q("DATEXPSUSP"), 568, 56},               {q("PUBLICAÇÃO"), q("PUBEXPSUSP"), 628, 56},
            {q("AMPARO Nº"), q("NUMAMPARO"), 76, 60, 1},         {q("DATA"), q("DATAMPARO"), 140, 56, 1},
            {q("DECRETO Nº"), q("NUMDECRETO"), 200, 60, 1},      {q("DATA"), q("DATDECRETO"), 264, 56, 1},
            {q("PRORROG. AMPARO"), q("NUMAMPEXT"), 324, 70, 1},  {q("DATA"), q("DATAMPEXT"), 398, 56, 1},
            {q("PRORROG. DECRETO"), q("NUMDECEXT"), 458, 76, 1}, {q("DATA"), q("DATDECEXT"), 538, 56, 1}};
}

} // namespace

// The four names after colunas() belong to no column; the group header reads them through campo().
TRel_ItensRemun::TRel_ItensRemun(const QString &empresa, const QString &mesAno, DadosTribunal dados)
    : TRel_Tribunal(QStringLiteral("Rel_ItensRemun"), QStringLiteral("RELAÇÃO DE ITENS DE REMUNERAÇÃO"), empresa,
                    mesAno, std::move(dados), colunas(),
                    {QStringLiteral("MATRICULA_IMP"), QStringLiteral("NOME"), QStringLiteral("LOOK_NOMEFUNC"),
                     QStringLiteral("ESCOLA_IMP")})
{
    QRGroup2 = addGroup(QStringLiteral("MATRICULA"), 16, 0, QStringLiteral("QRGroup2"));
    auto texto = [this](const QString &nome, double x, double w) {
        report::Label *l = rotulo(QRGroup2, nome, x, 2, w, 12);
        l->font.pointSize = 8;
        l->font.bold = true;
        return l;
    };
    QRLabelMatricula = texto(QStringLiteral("QRLabelMatricula"), 0, 60);
    QRLabelNome = texto(QStringLiteral("QRLabelNome"), 64, 250);
    QRLabelCargo = texto(QStringLiteral("QRLabelCargo"), 318, 200);
    QRLabelEscola = texto(QStringLiteral("QRLabelEscola"), 522, 195);
    QRGroup2->frame.bottom = true;
    // The captions are filled just before the band prints because they change with each servant.
    QRGroup2->beforePrint = [this](report::Band &, bool &) {
        QRLabelMatricula->caption = campo(QStringLiteral("MATRICULA_IMP"));
        QRLabelNome->caption = campo(QStringLiteral("NOME"));
        QRLabelCargo->caption = campo(QStringLiteral("LOOK_NOMEFUNC"));
        QRLabelEscola->caption = campo(QStringLiteral("ESCOLA_IMP"));
    };
}

QHash<QString, QString> TRel_ItensRemun::linha(const QVariantMap &servidor, const QVariantMap &item,
                                               const QVariantMap &eventoTribunal, const QString &nomeEvento,
                                               const DadosTribunal &d, bool trocaMatricula)
{
    QHash<QString, QString> v;
    // On a shared name the later map wins: MATRICULA is in both the servant's and the item's row,
    // and the item's stays.
    for (const QVariantMap *m : {&servidor, &eventoTribunal, &item})
        for (auto it = m->begin(); it != m->end(); ++it)
            v.insert(it.key(), textoDoCampo(it.value()));
    // Computed keys go in after the merge, so that no table column of the same name can replace
    // them.
    v.insert(QStringLiteral("LOOK_NOMEEVENTO"), nomeEvento.trimmed());
    // Both codes come from their own rows, not from v, where a namesake could have replaced them.
    // Without a court row the event's code is empty text.
    v.insert(QStringLiteral("CALC_CODTCM"),
             CodigoItemTribunal(item.value(QStringLiteral("CODITEM")).toString(),
                                eventoTribunal.value(QStringLiteral("CODTCM")).toString(), d.relatorio.obsEntidade));
    v.insert(QStringLiteral("TIPEXPCON_TXT"), textoTipoAto(v.value(QStringLiteral("TIPEXPCON"))));
    v.insert(QStringLiteral("MATRICULA_IMP"), textoMatricula(v.value(QStringLiteral("MATRICULA")),
                                                             v.value(QStringLiteral("CODIGOFUN")),
                                                             d.relatorio.obsEntidade, trocaMatricula));
    // Stays empty when CODESC is blank or its code is not among the loaded schools.
    QString escola;
    const QString codesc = servidor.value(QStringLiteral("CODESC")).toString();
    if (!codesc.trimmed().isEmpty()) {
        const QString codigo = codigoEscolaServidor(codesc);
        if (d.relatorio.escolas.contains(codigo))
            escola = codigo + QLatin1Char('-') + d.relatorio.escolas.value(codigo).trimmed();
    }
    v.insert(QStringLiteral("ESCOLA_IMP"), escola);
    return v;
}

void TRel_ItensRemun::run(kinds::Context &c)
{
    DadosTribunal d = DadosTribunal::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    const QList<QVariantMap> servidores = servidoresPorLotacao(c, d);
    QHash<QString, QList<QVariantMap>> itens;
    for (const QVariantMap &i : linhasDaTabela(*c.connection, QStringLiteral("KRDW9933.DBF")))
        itens[i.value(QStringLiteral("MATRICULA")).toString().trimmed()] << i;
    // A code that occurs twice keeps the row read last. STATUS is not tested here.
    QHash<QString, QVariantMap> eventosTribunal;
    for (const QVariantMap &e : linhasDaTabela(*c.connection, QStringLiteral("KRDW9910.DBF")))
        eventosTribunal.insert(e.value(QStringLiteral("CODIGO")).toString().trimmed(), e);
    QHash<QString, QString> nomes;
    for (const QVariantMap &e : linhasDaTabela(*c.connection, QStringLiteral("KRDD9910.DBF")))
        nomes.insert(e.value(QStringLiteral("CODIGO")).toString().trimmed(), e.value(QStringLiteral("DESCRICAO")).toString());

    // The report gets its own copy of d, since linha() still needs it in the loop below.
    const QString empresa = c.entityCode + QStringLiteral(" - ") + d.relatorio.nomeEntidade;
    TRel_ItensRemun rel(empresa, c.selection.periodo.NomeMesSelecionado + QStringLiteral(" / ") + c.selection.periodo.Ano, d);
    for (const QVariantMap &s : servidores) {
        QList<QVariantMap> doServidor = itens.value(s.value(QStringLiteral("MATRICULA")).toString().trimmed());
        // Codes compare as text, so "10" comes before "9"; equal codes keep the order they were
        // read in.
        std::stable_sort(doServidor.begin(), doServidor.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value(QStringLiteral("CODITEM")).toString() < b.value(QStringLiteral("CODITEM")).toString();
        });
        for (const QVariantMap &i : doServidor) {
            const QString codigo = i.value(QStringLiteral("CODITEM")).toString().trimmed();
            // An event missing from either table yields an empty map or name, so the item is still
            // listed, with those columns blank.
            rel.adiciona(linha(s, i, eventosTribunal.value(codigo), nomes.value(codigo), d,
                               c.selection.opcoes.CheckBoxTrocaMatricula_FichaPessoal));
        }
    }
    // Counts item rows, not servants: a selection whose servants have no items also ends here.
    if (rel.Qry_Pessoal.recordCount() == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        return;
    }
    preview(rel);
}

} // namespace krd::files
