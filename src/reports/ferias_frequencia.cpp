/*
 * Prints two reports for the selected employees, attendance sheets and the calculation of averages
 * for vacation pay, and registers the listing kinds that start these and other reports. In both
 * reports the run function reads the selection and the lookup tables, adds one record per employee
 * to an in-memory dataset and hands the report to preview. The captions are filled only while
 * printing, when the band handlers read the current record. Data that does not fit a dataset field
 * waits in a list beside it, and the record's IDX holds its position there. The vacation run also
 * completes options in the selection itself, which has to happen before its report object is
 * built.
 */
#include "reports/ferias_frequencia.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/listagens.h"
#include "reports/listagens_funcionarios.h"
#include "reports/preview.h"

namespace krd::reports {

namespace {

// Full printable width shared by both layouts; right-hand columns are sized to end on it, such as
// x 590 plus 127 in the vacation totals.
constexpr double kLargura = 717;

// Indexed from 0, so AGO is 7. The codes go into the payroll table names as well as the printed
// month list, so their spelling matters.
const char *const kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// The attendance month: its own combo, or the selected month.
QString mesFolhaFreq(const selection::SelectionState &e)
{
    // The test is on the month name that the combo text yields, not on the text itself, so a text
    // that names no month also falls back to the selected month.
    return selection::monthName(e.periodo.ComboBoxMesFolhaFreq).isEmpty() ? e.periodo.ComboBoxMes
                                                                           : e.periodo.ComboBoxMesFolhaFreq;
}

} // namespace

// ---- Attendance sheets ----

TRel_FolhaFreq::TRel_FolhaFreq(const selection::SelectionState &estado, DadosRelatorio dados, int modelo_)
    : TRel_Geral(modelo_ == 1 ? QStringLiteral("Rel_FolhaFreq") : QStringLiteral("Rel_FolhaFreq%1").arg(modelo_)),
      Qry_Pessoal(QStringLiteral("Qry_Pessoal")), modelo(modelo_), m_estado(estado), m_dados(std::move(dados))
{
    title = QStringLiteral("Folha de Frequência");
    // adiciona fills the record by position, so a field added or moved here needs the same change
    // there.
    for (const char *c : {"MATRICULA", "NOME", "CARGO", "LOTACAO", "SISTEMA", "DTADMISSAO", "CODSECRETARIA",
                          "CODSETOR", "SECRETARIA", "LOOKNOMELOT", "NOMEVINCULO"})
        Qry_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 254);
    // Position of the employee's vacation data in m_ferias, which is a structure and cannot sit in
    // a string field.
    Qry_Pessoal.addFieldDef(QStringLiteral("IDX"), ds::FieldType::Integer);
    Qry_Pessoal.createDataSet();
    // The report keeps a pointer to its own member, and the band handler below captures this, so
    // the object has to stay where it was built until printing ends.
    dataSet = &Qry_Pessoal;
    // The entity name and title are drawn on each sheet inside the detail band, so the inherited
    // page header gives up its label and its height.
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 0;

    // One sheet per employee: the sheet is the detail band, taller than half a page.
    DetailBand1->height = 900;
    report::Band *b = DetailBand1;
    // The constructor argument dados was already moved into m_dados, so the body has to read the
    // member.
    QRLabelEmpresa = rotulo(b, QStringLiteral("QRLabelEmpresa"), 0, 0, kLargura, 18, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelEmpresa->font.pointSize = 10;
    QRLabelTitulo = rotulo(b, QStringLiteral("QRLabelTitulo"), 0, 22, kLargura, 20, QStringLiteral("FOLHA DE FREQUÊNCIA"));
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    QRLabelTitulo->font.pointSize = 12;
    const QString mes = mesFolhaFreq(estado);
    QRLabelMes = rotulo(b, QStringLiteral("QRLabelMes"), 0, 44, kLargura, 16,
                        QStringLiteral("MÊS: ") + selection::monthName(mes) + QStringLiteral(" / ") + estado.periodo.Ano);
    QRLabelMes->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelSecretaria = rotulo(b, QStringLiteral("QRLabelSecretaria"), 0, 64, kLargura, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelFuncionario = rotulo(b, QStringLiteral("QRLabelFuncionario"), 0, 82, 500, 16);
    QRLabelAdmissao = rotulo(b, QStringLiteral("QRLabelAdmissao"), 500, 82, kLargura - 500, 16);
    QRLabelCargo = rotulo(b, QStringLiteral("QRLabelCargo"), 0, 100, kLargura, 16);
    auto *cab = rotulo(b, QStringLiteral("QRLabelCabDias"), 0, 120, kLargura, 16,
                       QStringLiteral("DIA                                                      ASSINATURA"));
    cab->font.bold = true;
    // The row height decides whether everything fits the band of 900. With 22 the days end at 138
    // + 31 * 22 = 820 and the notes run from 828 to 888; with 21 they run from 797 to 857. Taller
    // rows need a taller band.
    const double altura = modelo == 3 ? 22 : 21;
    for (int d = 0; d < 31; ++d) {
        const double y = 138 + d * altura;
        // Day names are zero-padded to two digits: the first is dia_01 in model 1 and QRL01 in the
        // others.
        const QString nome = modelo == 1 ? QStringLiteral("dia_%1").arg(d + 1, 2, 10, QLatin1Char('0'))
                                         : QStringLiteral("QRL%1").arg(d + 1, 2, 10, QLatin1Char('0'));
        report::Label *l = rotulo(b, nome, 0, y, 260, altura);
        l->font.family = QStringLiteral("DejaVu Sans Mono");
        dias[size_t(d)] = l;
        // The signature rule starts 10 to the right of the day label and lies 2 above the end of
        // the row, so it does not touch the next one.
        auto *linha = b->add<report::Shape>(QStringLiteral("QRShapeDia%1").arg(d + 1), 270, y + altura - 2, kLargura - 270, 1);
        linha->shape = report::ShapeKind::HorizontalLine;
    }
    // In model 1 the day captions depend on the employee and are set for each sheet while
    // printing. The other models get them once, here.
    if (modelo != 1) {
        // The plain grid: the month's days by number.
        const QString numero = selection::monthNumber(mes);
        // A month number that reads as 0 is taken as January, and a year that is not a number
        // gives an invalid date and no numbered days. For February 2023 the loop numbers 28 labels
        // and leaves the last three as they were created.
        const QDate primeiro(estado.periodo.Ano.toInt(), qMax(1, numero.toInt()), 1);
        for (int d = 0; d < 31; ++d)
            if (primeiro.isValid() && d < primeiro.daysInMonth())
                dias[size_t(d)]->caption = QStringLiteral(" %1").arg(d + 1, 2, 10, QLatin1Char('0'));
    }
    // Stretching is off so that long notes cannot push the sheet beyond its fixed height.
    QRMemoOBS = b->add<report::Memo>(QStringLiteral("QRMemoOBS"), 0, 138 + 31 * altura + 8, kLargura, 60);
    QRMemoOBS->stretch = false;
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
}

// Has to be called for every employee before the preview, in the order in which the sheets should
// come out.
void TRel_FolhaFreq::adiciona(const Linha &l)
{
    const CamposFuncionario c = camposFuncionario(l.LOTACAO, l.SISTEMA, m_dados);
    Qry_Pessoal.appendRecord({l.MATRICULA, l.NOME, l.CARGO, l.LOTACAO, l.SISTEMA, DataCurta(l.DTADMISSAO),
                              c.CODSECRETARIA, c.CODSETOR, c.SECRETARIA, m_dados.lotacoes.value(l.LOTACAO),
                              c.NOMEVINCULO, int(m_ferias.size())});
    // Appended after the record on purpose: IDX was taken from the list size before the append, so
    // the first employee gets 0 and finds element 0. Both appends must stay paired.
    m_ferias << l.ferias;
}

// Fills the sheet for the record the report stands on. The labels are shared by all sheets, so
// whatever varies by employee must be set again on each call.
void TRel_FolhaFreq::DetailBand1BeforePrint()
{
    auto campo = [this](const char *nome) { return Qry_Pessoal.fieldByName(QLatin1String(nome))->asString(); };
    QRLabelFuncionario->caption = QStringLiteral("SERVIDOR: ") + campo("MATRICULA") + QStringLiteral(" - ") + campo("NOME");
    QRLabelCargo->caption = QStringLiteral("CARGO: ") + campo("CARGO");
    QRLabelAdmissao->caption = QStringLiteral("ADMISSÃO: ") + campo("DTADMISSAO");
    // These models show codes and names of both secretariat and sector, and need nothing more per
    // employee, since their day numbers were fixed in the constructor.
    if (modelo != 1) {
        QRLabelSecretaria->caption = campo("CODSECRETARIA") + QStringLiteral(" - ") + campo("SECRETARIA") +
                                     QStringLiteral(" / ") + campo("CODSETOR") + QStringLiteral(" - ") +
                                     campo("LOOKNOMELOT");
        return;
    }
    QRLabelSecretaria->caption = campo("LOOKNOMELOT");
    // folhaFrequencia receives everything it needs through this structure: the options and period,
    // which are the same for all sheets, and the employee's admission date and vacation.
    EntradaFolhaFreq e;
    e.marcaFerias = m_estado.listagens.CheckBoxFerias;
    e.diasDoMes = m_estado.listagens.MemoFeriado;
    e.mesFolhaFreq = mesFolhaFreq(m_estado);
    e.numeroMesFolhaFreq = selection::monthNumber(e.mesFolhaFreq);
    e.anoTrabalho = m_estado.periodo.Ano;
    e.anoLimite = m_estado.periodo.ComboBoxAno;
    // The date went into the dataset as text through DataCurta and is parsed back here, so both
    // must agree on day/month/year. A text in another form, or an empty one, gives an invalid
    // date.
    e.admissao = QDate::fromString(campo("DTADMISSAO"), QStringLiteral("dd/MM/yyyy"));
    e.ferias = m_ferias.value(Qry_Pessoal.fieldByName(QStringLiteral("IDX"))->asInteger());
    const FolhaFreqCalculada f = folhaFrequencia(e);
    // All 31 captions are written, blank ones included; otherwise a day marked for the previous
    // employee would remain on this sheet.
    for (size_t d = 0; d < 31; ++d)
        dias[d]->caption = f.dias[d];
    // Without the vacation marking the notes stay as designed (empty); each sheet starts from that.
    QRMemoOBS->lines = f.observacoes.value_or(QStringList());
}

void runFolhaFreq(kinds::Context &c)
{
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const DadosRelatorio dados = DadosRelatorio::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    // Loaded once for the whole run and looked up by registration; an employee without an entry
    // gets a default FeriasAtuais.
    const QHash<QString, FeriasAtuais> ferias = carregaFerias(c);
    // An option outside the range is pulled to the nearest model: 0 prints model 1 and 7 prints
    // model 3.
    TRel_FolhaFreq rel(c.selection, dados, qBound(1, c.selection.listagens.ModeloFolhaFreq, 3));
    for (int i = 0; i < s.size(); ++i) {
        const QString mat = s.texto(i, QStringLiteral("MATRICULA"));
        // The record carries the FUNCAO code, while the sheet shows the name from cargos; an
        // unknown code leaves CARGO empty. The values follow the member order of Linha.
        rel.adiciona({mat, s.texto(i, QStringLiteral("NOME")), dados.cargos.value(s.texto(i, QStringLiteral("FUNCAO"))),
                      s.texto(i, QStringLiteral("LOTACAO")), s.texto(i, QStringLiteral("SISTEMA")),
                      s.valor(i, QStringLiteral("DTADMISSAO")).toDate(), ferias.value(mat)});
    }
    preview(rel);
}

// ---- Vacation calculation ----

TRel_CalcFerias::TRel_CalcFerias(const selection::SelectionState &estado, DadosRelatorio dados, QSet<QString> catalogo)
    : TRel_Geral(QStringLiteral("Rel_CalcFerias")), Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado),
      m_dados(std::move(dados)), m_catalogo(std::move(catalogo))
{
    title = QStringLiteral("Cálculo de Férias");
    // Twelve text fields, then SALARIO and IDX, in the same order as the values in adiciona.
    // SALARIO is numeric because the totals band calculates with it.
    for (const char *c : {"MATRICULA", "NOME", "CODIGOFUN", "CONTABANCO", "CODESC", "LOTACAO", "SISTEMA",
                          "LOOKNOMELOT", "CODSECRETARIA", "CODSETOR", "SECRETARIA", "NOMEVINCULO"})
        Qry_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 254);
    Qry_Pessoal.addFieldDef(QStringLiteral("SALARIO"), ds::FieldType::Float);
    Qry_Pessoal.addFieldDef(QStringLiteral("IDX"), ds::FieldType::Integer);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;
    QRLabel1->enabled = false;

    PageHeaderBand1->height = 82;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, kLargura, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelTitulo = rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitulo"), 0, 18, kLargura, 18,
                           QStringLiteral("CÁLCULO DE MÉDIAS PARA FÉRIAS"));
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    QRLabelTitulo->font.pointSize = 11;
    const int N = qMax(1, estado.listagens.NumeroMesesMedia);
    QRLabel_obs = rotulo(PageHeaderBand1, QStringLiteral("QRLabel_obs"), 0, 40, kLargura, 16, notaMediaFerias(N));
    // The text is copied into the label now, so runCalcFerias must have completed
    // DescricaoMesesMedia before it builds the report.
    QRLabelMeses = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMeses"), 0, 58, kLargura, 16,
                          estado.listagens.DescricaoMesesMedia);

    // Grouping by registration with a forced new page gives each employee a separate page.
    addGroup(QStringLiteral("MATRICULA"), 1, 0, QStringLiteral("QRGroup1"))->forceNewPage = true;
    DetailBand1->height = 76;
    QRLabelFuncionario = rotulo(DetailBand1, QStringLiteral("QRLabelFuncionario"), 0, 0, kLargura, 16);
    QRLabelFuncionario->font.bold = true;
    QRLabelLotacao = rotulo(DetailBand1, QStringLiteral("QRLabelLotacao"), 0, 18, kLargura, 16);
    QRLabelConta = rotulo(DetailBand1, QStringLiteral("QRLabelConta"), 0, 34, kLargura, 16);
    // The column titles over the memo's fixed columns, in the same font.
    auto *titulos = rotulo(DetailBand1, QStringLiteral("QRLabelCab"), 0, 52, kLargura, 14,
                           QStringLiteral("COD ") + CompletaDireita(QStringLiteral("DESCRIÇÃO"), 45) +
                               CompletaEsquerda(QStringLiteral("TOTAL"), 12) + QLatin1Char(' ') +
                               CompletaEsquerda(QStringLiteral("MÉDIA"), 12) +
                               CompletaEsquerda(QStringLiteral("PERC."), 13) + QLatin1Char(' ') +
                               CompletaEsquerda(QStringLiteral("VALOR"), 12));
    // The titles are padded to 4 + 45 + 12 + 1 + 12 + 13 + 1 + 12 = 100 characters, and only a
    // monospaced font of the same size keeps them above the memo's columns. Change font, size or
    // widths together with the memo and its lines.
    titulos->font.family = QStringLiteral("DejaVu Sans Mono");
    titulos->font.pointSize = 6.5;
    titulos->font.bold = true;
    QRMemoValores = DetailBand1->add<report::Memo>(QStringLiteral("QRMemoValores"), 0, 66, kLargura, 10);
    QRMemoValores->font.family = QStringLiteral("DejaVu Sans Mono");
    QRMemoValores->font.pointSize = 6.5;

    // The totals belong to a child of the detail band, so they print after it, when m_soma already
    // holds the current employee's sum.
    QRBand1 = addChildBand(DetailBand1, 60, QStringLiteral("QRBand1"));
    rotulo(QRBand1, QStringLiteral("QRLabelTit_TOTAL"), 380, 2, 200, 16, QStringLiteral("TOTAL DAS MÉDIAS"));
    QRLabel_TOTAL = rotulo(QRBand1, QStringLiteral("QRLabel_TOTAL"), 590, 2, 127, 16);
    rotulo(QRBand1, QStringLiteral("QRLabelTit_BASE"), 380, 20, 200, 16, QStringLiteral("BASE (SALÁRIO + MÉDIAS)"));
    QRLabelTOT_BASE = rotulo(QRBand1, QStringLiteral("QRLabelTOT_BASE"), 590, 20, 127, 16);
    rotulo(QRBand1, QStringLiteral("QRLabelTit_13"), 380, 38, 200, 16, QStringLiteral("1/3 DE FÉRIAS"));
    QRLabel_13 = rotulo(QRBand1, QStringLiteral("QRLabel_13"), 590, 38, 127, 16);
    for (report::Label *l : {QRLabel_TOTAL, QRLabelTOT_BASE, QRLabel_13})
        l->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The header object and the sum carry over from one record to the next; resetting them at the
    // start keeps a repeated run from beginning with the state of the last employee.
    beforePrint = [this](report::Report &) {
        m_cabecalho = CabecalhoFicha{};
        m_soma = 0;
    };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
    QRBand1->beforePrint = [this](report::Band &, bool &) { QRBand1BeforePrint(); };
}

void TRel_CalcFerias::adiciona(const Linha &l)
{
    const CamposFuncionario c = camposFuncionario(l.LOTACAO, l.SISTEMA, m_dados);
    Qry_Pessoal.appendRecord({l.MATRICULA, l.NOME, l.CODIGOFUN, l.CONTABANCO, l.CODESC, l.LOTACAO, l.SISTEMA,
                              m_dados.lotacoes.value(l.LOTACAO), c.CODSECRETARIA, c.CODSETOR, c.SECRETARIA,
                              c.NOMEVINCULO, l.SALARIO, int(m_meses.size())});
    // As in the attendance report, the list grows only after IDX was taken from its size, so the
    // index points to the element added here.
    m_meses << l.meses;
}

// Prepares the heading and the value lines of the current employee and leaves the sum in m_soma
// for the totals band that follows.
void TRel_CalcFerias::DetailBand1BeforePrint()
{
    auto campo = [this](const char *nome) { return Qry_Pessoal.fieldByName(QLatin1String(nome))->asString(); };
    // The employee sheet header: registration (or functional code) and name, department, bank account,
    // schools.
    CabecalhoFicha::Linha linha{campo("MATRICULA"), campo("CODIGOFUN"), campo("NOME"), campo("CONTABANCO"),
                                campo("CODESC"), campo("LOOKNOMELOT"),
                                {campo("CODSECRETARIA"), campo("CODSETOR"), campo("SECRETARIA"), campo("NOMEVINCULO")}};
    // m_cabecalho keeps state between calls, so it is called once per record. TrocaMatricula is
    // read here, at printing time, and must be set before the preview.
    const CabecalhoFicha::Legendas l = m_cabecalho.antesDaPagina(linha, m_dados, TrocaMatricula);
    QRLabelFuncionario->caption = l.funcionario;
    QRLabelLotacao->caption = l.codSecretaria + l.secretaria + QStringLiteral(" / ") + l.codSetor + l.setor;
    // Collects only the parts that exist, so an employee without a bank or schools gets no empty
    // legends or stray separators.
    QStringList outros;
    if (!l.conta.banco.isEmpty())
        outros << QStringLiteral("BANCO: ") + l.conta.banco + QStringLiteral("  AGÊNCIA: ") + l.conta.agencia +
                      QStringLiteral("  CONTA: ") + l.conta.conta;
    for (const QString &local : l.localidades)
        if (!local.trimmed().isEmpty())
            outros << local.trimmed();
    QRLabelConta->caption = outros.join(QStringLiteral("   "));
    // The number of months passed is the number requested, not the number of payrolls found, and
    // IDX selects the employee's twelve month slots.
    const CalcFerias r =
        calculaFerias(m_estado.listagens.CamposCalFerias,
                      m_meses.value(Qry_Pessoal.fieldByName(QStringLiteral("IDX"))->asInteger()),
                      qMax(1, m_estado.listagens.NumeroMesesMedia), m_catalogo);
    QRMemoValores->lines = r.linhas;
    m_soma = r.soma;
}

// Depends on DetailBand1BeforePrint having run for the same record. With a salary of 3000 and
// averages adding up to 600, it shows 600, a base of 3600 and a third of 1200.
void TRel_CalcFerias::QRBand1BeforePrint()
{
    const double salario = Qry_Pessoal.fieldByName(QStringLiteral("SALARIO"))->asFloat();
    QRLabel_TOTAL->caption = formatFloat(u"#,##0.00", m_soma);
    QRLabelTOT_BASE->caption = formatFloat(u"#,##0.00", salario + m_soma);
    QRLabel_13->caption = formatFloat(u"#,##0.00", (salario + m_soma) / 3);
    // Cleared after use so that the sum cannot reach another employee's totals.
    m_soma = 0;
}

void runCalcFerias(kinds::Context &c)
{
    // A reference, not a copy: the rounded percentages, month count, description and item names
    // below are written into the selection, from which the report then reads them.
    selection::OpcoesListagens &o = c.selection.listagens;
    // Without items there is nothing to calculate, so the run ends here, before any table is read.
    if (o.CamposCalFerias.empty()) {
        Mensagem(4, QStringLiteral("Informe os itens do cálculo de férias."));
        throw SilentAbort();
    }
    // Percentages are whole numbers: one with decimals is rounded, and the operator told so once.
    bool arredondou = false;
    for (selection::ItemCalcFerias &i : o.CamposCalFerias)
        if (i.PERC_CALC != double(qRound64(i.PERC_CALC))) {
            // A value of 33.5 becomes 34 and 33.4 becomes 33. The result stays in the item, so
            // running again with the same items brings no second message.
            i.PERC_CALC = double(qRound64(i.PERC_CALC));
            arredondou = true;
        }
    if (arredondou)
        Mensagem(3, QStringLiteral("Percentuais com casas decimais foram arredondados para números inteiros."));
    const kinds::LinhasSelecionadas s = lerSelecao(c);
    const DadosRelatorio dados = DadosRelatorio::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);

    // The last N months up to the selected one, within the working year; a month without payroll counts in N
    // with nothing.
    const int N = qMax(1, o.NumeroMesesMedia);
    // Stored back so that the report works with the same count of at least 1.
    o.NumeroMesesMedia = N;
    // Zero-based month: the combo index if there is one, otherwise the selected month number less
    // one. The limits keep kMeses in range, so a number that reads as 0 gives January.
    const int ultimo = qBound(0, c.selection.periodo.ComboBoxMesIndice >= 0
                                     ? c.selection.periodo.ComboBoxMesIndice
                                     : c.selection.periodo.NumeroMesSelecionado.toInt() - 1, 11);
    QStringList nomes;
    QHash<QString, std::array<MesCalcFerias, 12>> meses;
    // With August selected (7) and N = 3 the loop takes 5 to 7, JUN, JUL and AGO. With February
    // (1) and N = 12 it starts at 0 and reads two months, while N remains 12.
    for (int m = qMax(0, ultimo - N + 1); m <= ultimo; ++m) {
        const QString codigo = QLatin1String(kMeses[m]);
        // Added before the check for the table, so the heading also names a month that has no
        // payroll.
        nomes << codigo;
        const QString arquivo = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), c.entityCode, codigo);
        if (!kinds::existeArquivo(c.folder, arquivo))
            continue;
        const sql::Result r = c.connection->select(QStringLiteral("SELECT * FROM \"") + arquivo + QStringLiteral("\" FOLHA"));
        auto num = [&](const QVariantList &l, const QString &n) {
            // Columns are found by name, and one the month's table does not have counts as 0
            // instead of stopping the run.
            const int i = r.columnIndex(n);
            return i < 0 ? 0.0 : l.value(i).toDouble();
        };
        for (const QVariantList &l : r.rows) {
            const QString mat = l.value(r.columnIndex(QStringLiteral("MATRICULA"))).toString();
            // The first access creates all twelve slots for the registration. The slot is the
            // calendar month, not the position in the window, so AGO goes to 7 whatever N is.
            MesCalcFerias &mc = meses[mat][size_t(m)];
            if (mc.temLinha)
                continue; // the first row of a registration, as a search finds it
            mc.temLinha = true;
            mc.VALEXTRAS = num(l, QStringLiteral("VALEXTRAS"));
            mc.VALEXTRA1 = num(l, QStringLiteral("VALEXTRA1"));
            mc.VALADNOT = num(l, QStringLiteral("VALADNOT"));
            mc.POGIZ = num(l, QStringLiteral("POGIZ"));
            mc.VALAULAS = num(l, QStringLiteral("VALAULAS"));
            // COD1 to COD9 pair with VALOR1 to VALOR9 and go to positions 0 to 8; code and value
            // must keep the same position.
            for (int n = 1; n <= 9; ++n) {
                const int ic = r.columnIndex(QStringLiteral("COD%1").arg(n));
                mc.cod[size_t(n - 1)] = ic < 0 ? QString() : l.value(ic).toString();
                mc.valor[size_t(n - 1)] = num(l, QStringLiteral("VALOR%1").arg(n));
            }
        }
    }
    // A description already given is kept. Otherwise the heading is composed from the months
    // visited, for example "Meses: JUN, JUL, AGO / 2024".
    if (o.DescricaoMesesMedia.isEmpty())
        o.DescricaoMesesMedia = QStringLiteral("Meses: ") + nomes.join(QStringLiteral(", ")) + QStringLiteral(" / ") +
                                c.selection.periodo.Ano;
    // The set tells calculaFerias which event codes exist, and the hash gives their names. Without
    // the catalogue table both stay empty and the report is still produced.
    QSet<QString> catalogo;
    QHash<QString, QString> descricoes;
    if (kinds::existeArquivo(c.folder, QStringLiteral("KRDD9910.DBF"))) {
        const sql::Result r =
            c.connection->select(QStringLiteral("SELECT CODIGO, DESCRICAO FROM \"KRDD9910.DBF\" PROVENTOS"));
        // Columns are read by position, in the order of the SELECT. If a code is repeated, the
        // last description wins.
        for (const QVariantList &l : r.rows) {
            catalogo << l.value(0).toString();
            descricoes.insert(l.value(0).toString(), l.value(1).toString());
        }
    }
    // Only an item that has a code but no name is completed; a name already present is respected,
    // and an unknown code leaves it empty.
    for (selection::ItemCalcFerias &i : o.CamposCalFerias)
        if (i.CAMPO.isEmpty() && !i.COD.isEmpty())
            i.CAMPO = descricoes.value(i.COD);
    // Built only now because the constructor reads the options completed above.
    TRel_CalcFerias rel(c.selection, dados, catalogo);
    rel.TrocaMatricula = c.selection.opcoes.CheckBoxTrocaMatricula;
    for (int i = 0; i < s.size(); ++i) {
        const QString mat = s.texto(i, QStringLiteral("MATRICULA"));
        // An employee absent from all the payrolls read still gets a page, with twelve blank
        // months.
        rel.adiciona({mat, s.texto(i, QStringLiteral("NOME")), s.texto(i, QStringLiteral("CODIGOFUN")),
                      s.texto(i, QStringLiteral("CONTABANCO")), s.texto(i, QStringLiteral("CODESC")),
                      s.texto(i, QStringLiteral("LOTACAO")), s.texto(i, QStringLiteral("SISTEMA")),
                      s.valor(i, QStringLiteral("SALARIO")).toDouble(), meses.value(mat)});
    }
    preview(rel);
}

// ---- The kinds ----

void registerListingKinds()
{
    const QString menu = QStringLiteral("Relatórios");
    // Shared registration for every kind below: same menu, same flag. The titles go through
    // fromUtf8 because they contain accents, while the kind identifiers are read as Latin-1. The
    // run function is a plain pointer, so a lambda with captures cannot be passed.
    auto reg = [&](const char *kind, const char *titulo, void (*run)(kinds::Context &)) {
        kinds::registerKind({QString::fromLatin1(kind), QString::fromUtf8(titulo), menu, run, true});
    };
    reg(kListAniversariantesKind, "Listagem de Aniversariantes", runListAniversariantes);
    reg(kListAdmitidosKind, "Listagem de Admitidos", runListAdmitidos);
    reg(kListDemitidosKind, "Listagem de Demitidos", runListDemitidos);
    reg(kListRescisoesKind, "Listagem de Rescisões", runListRescisoes);
    reg(kListFgtsKind, "Listagem do FGTS", runListFgts);
    reg(kListContasKind, "Listagem de Contas Correntes", runListContas);
    reg(kListSalariosKind, "Listagem de Salários", runListSalarios);
    reg(kListEventosKind, "Listagem de Eventos", runListEventos);
    reg(kCriticaEventosKind, "Crítica de Eventos", runCriticaEventos);
    reg(kListFeriasKind, "Listagem de Férias", runListFerias);
    // The last two entries start the reports implemented above; the kind constants and the other
    // run functions come from the included headers.
    reg(kFolhaFreqKind, "Folha de Frequência", runFolhaFreq);
    reg(kCalcFeriasKind, "Cálculo de Férias", runCalcFerias);
}

} // namespace krd::reports
