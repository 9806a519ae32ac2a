/*
 * Builds the yearly annex from the selected rows and hands it to the preview. The static run loads
 * the tables and entity data once, computes each distinct MATRICULA's year, and passes the
 * finished lines and total to adiciona. The printable dataset holds nothing but an index into
 * m_servidores; as bands print, the detail band turns that index into m_atual and the child band
 * below it reads the same servant. The grand total is gathered during printing, so it depends on
 * each servant's total band coming before the summary.
 */
#include "reports/anexo_tribunal.h"

#include "common/numbertext.h"
#include "common/text.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/memdataset.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"
#include "reports/retidos.h"

#include <QSet>

namespace krd::reports {

double totalAnualAnexo(const AnoFicha &ano)
{
    double total = 0;
    for (const MesRegistro &m : ano.meses) {
        total += m.SALARIO + m.SALFAM + m.POGIZ + m.VALAULAS;
        for (int i = 0; i < 17; ++i) {
            // Index 9 is skipped in every month, and indexes 10 to 16 count only when the month
            // has estendidos set. Without that flag the loop reads slots 0 to 8.
            if (i == 9 || (i >= 10 && !m.estendidos))
                continue;
            const SlotFicha &s = m.slots[size_t(i)];
            // An empty code excludes a slot even if it carries an amount. With SALARIO 1000, one
            // "P" slot of 200 and a slot of another nature worth 50, the month adds 1200.
            if (!s.COD.isEmpty() && s.NATUREZA == QLatin1String("P"))
                total += s.VALOR;
        }
    }
    return total;
}

// The parts are joined as received, without trimming or checking, so an empty one leaves a gap in
// the sentence. The run of spaces before the second "de" is part of the fixed text.
QString cabecalhoLei(const QString &lei, const QString &dia, const QString &mes, const QString &ano)
{
    return QStringLiteral("     Anexo e Quadro de Pessoal da Prefeitura, aprovado conforme Lei nº ") + lei +
           QStringLiteral(" de ") + dia + QStringLiteral("      de ") + mes + QStringLiteral(" de ") + ano;
}

namespace {

QString F(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("#,##0.00"), v);
}

} // namespace

TRel_TribMaran_AneoI::TRel_TribMaran_AneoI(const QString &empresa, const QString &lei)
    : TRel_Geral(QStringLiteral("TRel_TribMaran_AneoI"))
{
    title = QStringLiteral("Anexo e Quadro de Pessoal");
    auto *cds = new ds::MemDataSet(QStringLiteral("Qry_Pessoal"));
    cds->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    cds->createDataSet();
    // m_dados owns the dataset; dataSet is a plain pointer to the same object and must not outlive
    // it.
    m_dados.reset(cds);
    dataSet = cds;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 56;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 640, 14, empresa);
    QRLabelEmpresa->font.bold = true;
    QRLabel_LEI = rotulo(PageHeaderBand1, QStringLiteral("QRLabel_LEI"), 0, 18, 717, 14, lei);
    QRLabel_LEI->font.bold = true;
    // The month headings over the record's value columns (the memo's font, so they line up).
    QString colunas = Espacos(29);
    for (const char *par : {"JAN/FEV", "MAR/ABR", "MAI/JUN", "JUL/AGO", "SET/OUT", "NOV/DEZ"})
        colunas += QStringLiteral("  ") + QString::fromLatin1(par).rightJustified(8);
    // Each pair of months takes 10 characters, 2 blanks plus 8 right-justified. After the 29
    // leading blanks the six pairs end at column 89, and TOTAL ends at column 101. A change in the
    // width of the record's lines has to be repeated here.
    colunas += Espacos(4) + QStringLiteral("TOTAL").rightJustified(8);
    auto *meses = rotulo(PageHeaderBand1, QStringLiteral("QRLabel4"), 0, 38, 717, 14, colunas);
    meses->font.family = QStringLiteral("Courier New");
    meses->font.pointSize = 8;
    meses->font.bold = true;

    DetailBand1->height = 16;
    QRMemoValores = memo(DetailBand1, QStringLiteral("QRMemoValores"), 0, 0, 717);
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        // Sets the current servant for this band and for QRBand_Total, which prints after it as
        // its child.
        m_atual = m_dados->fieldByName(QStringLiteral("INDICE"))->asInteger();
        QRMemoValores->lines = m_servidores.value(m_atual).linhas;
    };

    QRBand_Total = addChildBand(DetailBand1, 20, QStringLiteral("QRBand_Total"));
    QRLNOME = rotulo(QRBand_Total, QStringLiteral("QRLNOME"), 0, 2, 400, 14);
    QRLNOME->font.bold = true;
    QRLCARGO = rotulo(QRBand_Total, QStringLiteral("QRLCARGO"), 410, 2, 120, 14);
    rotulo(QRBand_Total, QStringLiteral("QRLabel9"), 540, 2, 70, 14, QStringLiteral("Total anual:"));
    QRLTOTAL = rotulo(QRBand_Total, QStringLiteral("QRLTOTAL"), 610, 2, 107, 14, QString(), true);
    QRBand_Total->beforePrint = [this](report::Band &, bool &) {
        const Servidor &s = m_servidores.value(m_atual);
        QRLNOME->caption = s.nome;
        QRLCARGO->caption = s.cargo;
        QRLTOTAL->caption = F(s.total);
        // Adds up while printing, so this must run once per servant in a printing.
        m_totalGeral += s.total;
    };

    SummaryBand1 = addBand(report::BandType::Summary, 22, QStringLiteral("SummaryBand1"));
    rotulo(SummaryBand1, QStringLiteral("QRLabel10"), 440, 4, 170, 14, QStringLiteral("Total geral:"));
    QRLTOTALGERAL = rotulo(SummaryBand1, QStringLiteral("QRLTOTALGERAL"), 610, 4, 107, 14, QString(), true);
    QRLTOTALGERAL->font.bold = true;
    SummaryBand1->beforePrint = [this](report::Band &, bool &) {
        QRLTOTALGERAL->caption = F(m_totalGeral);
        m_totalGeral = 0; // a second printing starts from zero
    };
}

// Defaulted where memdataset.h is included, since destroying the unique_ptr needs the complete
// dataset type.
TRel_TribMaran_AneoI::~TRel_TribMaran_AneoI() = default;

void TRel_TribMaran_AneoI::adiciona(const QString &nome, const QString &cargo, const QStringList &linhas,
                                    double total)
{
    // The index is the list's size before the append, so the first servant gets 0. Swapping the
    // two statements would shift every record to the following servant.
    m_dados->appendRecord({int(m_servidores.size())});
    m_servidores.append({nome, cargo, linhas, total});
}

void TRel_TribMaran_AneoI::run(kinds::Context &c)
{
    const selection::SelectionState &s = c.selection;
    const kinds::LinhasSelecionadas sel = kinds::linhasSelecionadas(c);
    ParametrosFicha p; // always January to December
    // 2005 itself gives false and 2006 gives true; a year that is not a number converts to 0 and
    // also gives false.
    p.anoApos2005 = c.year.toInt() > 2005;
    const TabelasDoAno tab = TabelasDoAno::carrega(*c.connection, c.folder, c.entityCode, c.year);
    const DadosRelatorio dados = DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
    p.deducaoDependente = deducaoPorDependente(*c.connection, c.folder, s.periodo.ComboBoxMes);
    // Without a valid deduction in the entity's text, p keeps its default deducaoIRAP.
    if (const DeducaoIrAp irap = deducaoIrAp(dados.textoEntidade); irap.valido)
        p.deducaoIRAP = irap.valor;
    const LegendasFicha legendas = legendasDaEntidade(dados);
    const selection::OpcoesArquivosTribunal &t = s.tribunal;
    auto rel = std::make_shared<TRel_TribMaran_AneoI>(
        dados.nomeEntidade, cabecalhoLei(t.MaskEdit_TRIBMARANH_LEI, t.MaskEdit_TRIBMARANH_LEI_1,
                                         t.MaskEdit_TRIBMARANH_LEI_2, t.MaskEdit_TRIBMARANH_LEI_3));
    QSet<QString> vistos;
    for (int i = 0; i < sel.size(); ++i) {
        const QString mat = sel.texto(i, QStringLiteral("MATRICULA")).trimmed();
        // The selection may hold several rows for one MATRICULA. The first supplies the name,
        // position and SISTEMA; later ones are dropped, or the servant's year would enter the
        // grand total twice.
        if (vistos.contains(mat))
            continue;
        vistos.insert(mat);
        AnoFicha ano = anoDoServidor(tab, mat, p, dados);
        const double total = totalAnualAnexo(ano);
        const LegendasFicha lg =
            legendasDoServidor(legendas, sel.texto(i, QStringLiteral("SISTEMA")).trimmed(), dados);
        rel->adiciona(sel.texto(i, QStringLiteral("NOME")).trimmed(),
                      sel.texto(i, QStringLiteral("FUNCAO")).trimmed(), linhasFicha(ano, lg), total);
    }
    // Held by the selection window until it closes.
    heldReports().retem(QStringLiteral("TRel_TribMaran_AneoI"), rel);
    preview(*rel);
}

} // namespace krd::reports
