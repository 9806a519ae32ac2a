/*
 * Builds the receipt rows for servants paid under a chosen event, one row per dependant found.
 * GerarRecibos drives the work: consultaRecibos turns the selection into a statement and its
 * parameters, the values common to the whole run are gathered once in DadosRecibo, and linhaRecibo
 * turns each query row into cells. The finished rows go to c.documentos together with the names in
 * kCamposRecibo. A refused selection, an empty result or an invalid receipt date ends the run with
 * a message before anything is handed over.
 */
#include "reports/recibos.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/principal.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/dataset.h"
#include "reports/campos_funcionario.h"
#include "selection/estado_selecao.h"

#include <QLocale>

namespace krd::reports {

// Cells are matched to these names by position alone, so the order here and the order in
// linhaRecibo must change together. Counting from 0, FUNCAO_CONTRATADO is 19 and VALOR_REC is 27.
const char *const kCamposRecibo[38] = {
    "NOME_CONTRATANTE",     "END_CONTRATANTE",        "NUM_CONTRATANTE",     "CEP_CONTRATANTE",
    "BAIRRO_CONTRATANTE",   "CIDADE_CONTRATANTE",     "UF_CONTRATANTE",      "CGF_CONTRATANTE",
    "CNPJ_CONTRATANTE",     "NOME_CONTRATADO",        "END_CONTRATADO",      "NUM_CONTRATADO",
    "CEP_CONTRATADO",       "BAIRRO_CONTRATADO",      "CIDADE_CONTRATADO",   "UF_CONTRATADO",
    "CPF_CONTRATADO",       "RG_CONTRATADO",          "ORGEXP_CONTRATADO",   "FUNCAO_CONTRATADO",
    "CARGAHOR_CONTRATADO",  "ESTCIVIL_CONTRATADO",    "SALARIOBASE_CONTRATO", "SALARIOBASE_EXTENSO",
    "REMUNTOTAL_CONTRATADO", "REMUNTOT_EXTENSO",      "SECRETARIA_CONTRATADO", "VALOR_REC",
    "VALOR_REC_EXT",        "TITULORESP_CONTRATANTE", "RESP_CONTRATANTE",    "DATA_REC",
    "EVENTO",               "NOME_DEPENDENTE_REC",    "OBS_DEP",             "OBS2_DEP",
    "MES",                  "ANO",
};

namespace {

// A column absent from the data set reads as empty text instead of dereferencing a null field.
QString texto(const ds::DataSet &d, const QString &nome)
{
    const ds::Field *f = d.findField(nome);
    return f ? f->asString() : QString();
}

} // namespace

QString nomeMes(const QString &codigo)
{
    static const char *const codigos[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                          "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    static const char *const nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // The two arrays are paired by index: " mar " is trimmed and raised to "MAR", found at 2, and
    // gives "Março".
    for (int i = 0; i < 12; ++i)
        if (codigo.trimmed().toUpper() == QLatin1String(codigos[i]))
            return QString::fromUtf8(nomes[i]);
    return {};
}

double valorRecibo(const ds::DataSet &linha, const QString &evento)
{
    for (int n = 1; n <= 9; ++n) {
        const ds::Field *cod = linha.findField(QStringLiteral("COD%1").arg(n));
        // The first match ends the search, so an event held in both COD2 and COD5 yields VALOR2
        // and not the sum. The comparison is exact, without trimming.
        if (cod && cod->asString() == evento) {
            const ds::Field *valor = linha.findField(QStringLiteral("VALOR%1").arg(n));
            return valor ? valor->asFloat() : 0.0;
        }
    }
    return 0.0;
}

ConsultaRecibos consultaRecibos(const selection::SelectionState &e, const QString &entidade)
{
    ConsultaRecibos r;
    const QString mes = e.periodo.ComboBoxMes;
    // Columns carry their table's alias because the joined tables share names such as MATRICULA.
    QStringList colunas;
    for (const char *c : kinds::kColunasPessoalDocumento)
        colunas << QStringLiteral("PESSOAL.") + QLatin1String(c);
    colunas << QStringLiteral("FOLHA.REMUNTOT") << QStringLiteral("FOLHA.SALARIO");
    for (int n = 1; n <= 9; ++n)
        colunas << QStringLiteral("FOLHA.COD%1").arg(n) << QStringLiteral("FOLHA.VALOR%1").arg(n);
    // linhaRecibo reads the note back under the alias OBS_2, so a rename has to be made in both
    // places.
    colunas << QStringLiteral("KRDD9912.NOMEDEP") << QStringLiteral("KRDD9912.OBS AS OBS_2")
            << QStringLiteral("KRDD9912.OBS2");
    // The entity and month form the table names, which SQL cannot take as parameters: entity 05
    // and MAR give KRDD0501.MAR and KRDD0502.MAR. The inner joins drop a servant who has no
    // payroll row or no dependant, and repeat one who has several dependants.
    QStringList linhas{QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n")),
                       QStringLiteral("FROM \"KRDD%1").arg(entidade) + QStringLiteral("01.") + mes +
                           QStringLiteral("\" PESSOAL INNER JOIN \"KRDD%1").arg(entidade) + QStringLiteral("02.") +
                           mes +
                           QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA) INNER JOIN "
                                          "\"KRDD9912.DBF\" KRDD9912 ON (KRDD9912.MATRICULA = PESSOAL.MATRICULA)")};
    QStringList evento;
    for (int n = 1; n <= 9; ++n) {
        // Each slot gets a parameter name of its own, EVENTO1 to EVENTO9, all bound to the same
        // event code.
        evento << QStringLiteral("FOLHA.COD%1 = :EVENTO%1").arg(n);
        r.parametros.insert(QStringLiteral("EVENTO%1").arg(n), e.documento.EditEvento);
    }
    // The parentheses hold the OR chain together once it is joined to the other conditions with
    // AND.
    const QString condEvento = u'(' + evento.join(QStringLiteral(" OR ")) + u')';
    // Every note ends with an empty mark, a blank note too (the table reads a blank note as null).
    const QString marca = e.documento.EditMarca;
    const QString condMarca = marca.isEmpty() ? QString() : QStringLiteral("(KRDD9912.OBS LIKE :MARCA)");
    const kinds::FiltroDocumento filtro = kinds::filtroDocumento(e);
    r.parametros.insert(filtro.parametros);
    // On refusal sql stays empty, so the caller has to test mensagem before using the statement.
    if (!filtro.mensagem.isEmpty()) {
        r.mensagem = filtro.mensagem;
        return r;
    }
    QStringList partes = filtro.partes;
    const int item = e.filtro.RadioGroupMatUnica;
    if (item == 0 || item == 1) {
        partes << condEvento;
        if (!condMarca.isEmpty()) {
            partes << condMarca;
            // The wildcard stands only in front: the mark "13" accepts the note "PAGO 13" but not
            // "13 PAGO".
            r.parametros.insert(QStringLiteral("MARCA"), QStringLiteral("%") + marca);
        }
        linhas << QStringLiteral("WHERE ") + partes.join(QStringLiteral(" AND "));
        linhas << QStringLiteral("ORDER BY PESSOAL.NOME");
    } else {
        // Without a WHERE clause the statement has no placeholders, so the values collected above
        // have nothing to bind to.
        r.parametros.clear();
    }
    r.sql = linhas.join(u'\n');
    return r;
}

kinds::LinhaDocumento linhaRecibo(const ds::DataSet &entidade, const ds::DataSet &linha, const DadosRecibo &d)
{
    // Every value is computed before a cell is written.
    const double valor = valorRecibo(linha, d.evento);
    kinds::LinhaDocumento l = blocoEntidadeServidor(entidade, linha, 34);
    // Cell 19 is overwritten with the position's name. The code is trimmed before the lookup, and
    // an unknown one leaves the cell blank.
    l[19] = d.cargos.value(texto(linha, QStringLiteral("FUNCAO")).trimmed());
    std::optional<QString> dataRec;
    if (d.dataRecibo)
        dataRec = d.hoje.toString(QStringLiteral("dd")) + QStringLiteral(" de ") +
                  QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.hoje.month()) +
                  QStringLiteral(" de ") + d.dataRecibo->toString(QStringLiteral("yyyy"));
    // These eleven cells answer to the last eleven names of kCamposRecibo, VALOR_REC to ANO, in
    // that order.
    l.insert(l.end(), {
                          formataValor(valor),
                          valorExtenso(valor),
                          d.assina.titulo,
                          d.assina.nome,
                          dataRec,
                          d.nomeEvento,
                          texto(linha, QStringLiteral("NOMEDEP")),
                          texto(linha, QStringLiteral("OBS_2")).left(39),
                          texto(linha, QStringLiteral("OBS2")),
                          d.mes,
                          d.ano,
                      });
    return l;
}

void GerarRecibos(kinds::Context &c)
{
    if (!DM || !Frm_Principal || !c.documentos)
        return;
    const selection::SelectionState &e = c.selection;
    const ConsultaRecibos q = consultaRecibos(e, c.entityCode);
    if (!q.mensagem.isEmpty()) {
        Mensagem(4, q.mensagem);
        return;
    }
    sql::Query &d = DM->Qry_ConsDependente;
    kinds::preparaConsulta(d, q.sql, q.parametros);
    d.open();
    if (d.eof()) {
        Mensagem(4, QString::fromUtf8(kSemRecibos));
        return;
    }
    ds::DataSet &entidade = DM->Tab_Prefeituras;
    DadosRecibo dados;
    dados.evento = e.documento.EditEvento;
    // The catalogue is not opened here; while it is closed the event's name stays blank and the
    // receipts are still produced.
    dados.nomeEvento = DM->Qry_Proventos.active()
                           ? DM->Qry_Proventos.lookup(QStringLiteral("CODIGO"), dados.evento,
                                                      QStringLiteral("DESCRICAO"))
                                 .toString()
                           : QString();
    // This member's own rule: with a department filter the secretaria signs, otherwise the entity's footer.
    if (!e.filtro.EdLot.trimmed().isEmpty() && DM->Qry_ConSecretario.active() && !DM->Qry_ConSecretario.eof())
        dados.assina = {texto(DM->Qry_ConSecretario, QStringLiteral("ASSINA2B")),
                        texto(DM->Qry_ConSecretario, QStringLiteral("ASSINA2A"))};
    else
        dados.assina = {texto(entidade, QStringLiteral("RODAPE2B")), texto(entidade, QStringLiteral("RODAPE2A"))};
    // Blank text means that no date was wanted and is accepted; typed text that did not become a
    // valid date stops the run.
    if (!e.documento.MaskEditDataRec.trimmed().isEmpty() && !e.documento.DataRecibo.isValid()) {
        Mensagem(4, QStringLiteral("Data do recibo inválida."));
        return;
    }
    if (e.documento.DataRecibo.isValid())
        dados.dataRecibo = e.documento.DataRecibo;
    // Read once, so rows built across midnight still carry the same day.
    dados.hoje = QDate::currentDate();
    dados.mes = nomeMes(Frm_Principal->mes());
    dados.ano = Frm_Principal->ano();
    // Loaded once for all rows. Without a connection the map stays empty and so do the position
    // names.
    if (c.connection)
        dados.cargos = DadosRelatorio::carrega(*c.connection, c.entityCode, e.periodo.ComboBoxMes).cargos;
    std::vector<kinds::LinhaDocumento> linhas;
    for (d.first(); !d.eof(); d.next())
        linhas.push_back(linhaRecibo(entidade, d, dados));
    c.documentos(
        kinds::MembroOffice::Recibos,
        [] {
            QStringList n;
            for (const char *x : kCamposRecibo)
                n << QString::fromUtf8(x);
            return n;
        }(),
        linhas);
}

} // namespace krd::reports
