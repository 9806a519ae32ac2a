/*
 * Builds and prints the monthly attendance list of the selected servants. run reads the selected
 * rows, sorts them by the grouping option and passes them one by one to adiciona, which fills the
 * in-memory data set that the report walks. During layout the captions are written by three hooks:
 * one before the report starts, one per page header and one per detail row. The same option,
 * m_ordem, picks both the sort key and the group field, so rows must be added already sorted, or
 * one department would be split over several groups. The page header keeps state in cabecalho from
 * page to page, which is reset before each layout.
 */
#include "reports/comparece.h"

#include "common/messages.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "reports/situacoes.h"

#include <algorithm>

namespace krd::reports {

namespace {

constexpr double kLargura = 717; // the printable width of an A4 page with the base's margins

} // namespace

// Copies the selection state and takes over the report data, then lays out the bands. The grouping
// option is read once here, so a later change in the window's state does not reach this report.
TRel_Comparece::TRel_Comparece(const selection::SelectionState &estado, DadosRelatorio dados)
    : TRel_Geral(QStringLiteral("Rel_Comparece")), CDS_Pessoal(QStringLiteral("CDS_Pessoal")), m_estado(estado),
      m_dados(std::move(dados)), m_ordem(estado.opcoes.RadioGroupordem_boletimfreq)
{
    title = QStringLiteral("Boletim de Frequência");
    // The order of these definitions is a contract with adiciona, which appends its sixteen values
    // by position: five texts, HORTRAB as the sixth field, then ten more texts. A field added or
    // moved here must be added or moved there too.
    for (const char *c : {"MATRICULA", "NOME", "FUNCAO", "LOTACAO", "CODESC"})
        CDS_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 60);
    CDS_Pessoal.addFieldDef(QStringLiteral("HORTRAB"), ds::FieldType::Integer);
    for (const char *c : {"SISTEMA", "CODIGOFUN", "SECRETARIA", "CODSECRETARIA", "CODSETOR", "LOOKNOMELOT",
                          "INDEXADOR", "NOMEVINCULO", "OBS", "LOOKNOMEFUNCAO"})
        CDS_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 60);
    CDS_Pessoal.createDataSet();
    dataSet = &CDS_Pessoal;

    // The base's own label is switched off because this list draws its title and entity name with
    // labels of its own.
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 76;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 520, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 520, 0, kLargura - 520, 16,
                            estado.periodo.NomeMesSelecionado + QStringLiteral(" / ") + estado.periodo.Ano);
    QRLabelMes_Ano->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelTitulo = rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitulo"), 0, 18, kLargura, 18,
                           QStringLiteral("BOLETIM DE FREQUÊNCIA"));
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    QRLabelTitulo->font.pointSize = 11;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 38, 600, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 56, 600, 16);
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), 620, 38, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), 660, 38, kLargura - 660, 16);
    QRLabelNum_Pag->alignment = Qt::AlignRight | Qt::AlignVCenter;

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab1"), 0, 2, 70, 16, QStringLiteral("MATRÍCULA"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab2"), 72, 2, 230, 16, QStringLiteral("NOME"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCargo_D"), 305, 2, 150, 16, QStringLiteral("CARGO"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab4"), 458, 2, 32, 16, QStringLiteral("C.H."));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab5"), 495, 2, kLargura - 495, 16,
           QStringLiteral("SITUAÇÃO / ASSINATURA"));

    // 0 groups by LOTACAO and 1 by CODESC. With another value no group is made, QRGroup1 stays
    // null and the rows run on without forced page breaks.
    if (m_ordem == 0 || m_ordem == 1) {
        // One group per department or school, each on a new page.
        QRGroup1 = addGroup(m_ordem == 0 ? QStringLiteral("LOTACAO") : QStringLiteral("CODESC"), 1, 0,
                            QStringLiteral("QRGroup1"));
        QRGroup1->forceNewPage = true;
    }

    DetailBand1->height = 22;
    DetailBand1->frame.bottom = true;
    DetailBand1->frame.width = 0.5;
    QRLabelMatricula = rotulo(DetailBand1, QStringLiteral("QRLabelMatricula"), 0, 3, 70, 16);
    DetailBand1->add<report::DBText>(QStringLiteral("QRDBText1"), 72, 3, 230, 16)
        ->setField(&CDS_Pessoal, QStringLiteral("NOME"));
    DetailBand1->add<report::DBText>(QStringLiteral("QRDBText2"), 305, 3, 150, 16)
        ->setField(&CDS_Pessoal, QStringLiteral("LOOKNOMEFUNCAO"));
    QRLabelCARGAHOR = rotulo(DetailBand1, QStringLiteral("QRLabelCARGAHOR"), 458, 3, 32, 16);
    QRLabelCARGAHOR->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRDBOBS = rotulo(DetailBand1, QStringLiteral("QRDBOBS"), 495, 3, kLargura - 495, 16);
    QRDBOBS->font.pointSize = 7;

    SummaryBand1 = addBand(report::BandType::Summary, 22, QStringLiteral("SummaryBand1"));
    QRLabelQTD_REG = rotulo(SummaryBand1, QStringLiteral("QRLabelQTD_REG"), 0, 4, 300, 16);
    QRLabelQTD_REG->font.bold = true;

    // The hooks capture this, so they hold only while the report object stays at the same address.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
}

// Appends one servant with the columns derived from LOTACAO and SISTEMA. The values follow the
// field definitions by position; the empty string fills INDEXADOR. A department or position code
// that the tables lack gives an empty name and the row is still added.
void TRel_Comparece::adiciona(const Linha &l)
{
    const CamposFuncionario c = camposFuncionario(l.LOTACAO, l.SISTEMA, m_dados);
    CDS_Pessoal.appendRecord({l.MATRICULA, l.NOME, l.FUNCAO, l.LOTACAO, l.CODESC, l.HORTRAB, l.SISTEMA,
                              l.CODIGOFUN, c.SECRETARIA, c.CODSECRETARIA, c.CODSETOR, m_dados.lotacoes.value(l.LOTACAO),
                              QString(), c.NOMEVINCULO, l.OBS, m_dados.cargos.value(l.FUNCAO)});
}

void TRel_Comparece::SELECAO()
{
    DescricaoFiltro.clear();
    DescricaoFiltro = descricaoFiltro(m_estado.filtro);
}

// Runs at the start of each layout. Resetting cabecalho lets a second layout of the same report
// begin its headings afresh, and the filter text must be composed before the first page header
// uses it.
void TRel_Comparece::QuickRepBeforePrint()
{
    cabecalho = CabecalhoAgrupado{};
    SELECAO();
    CDS_Pessoal.first(); // the first page header reads the first servant
    QRLabelQTD_REG->caption = QStringLiteral("TOTAL DE SERVIDORES: ") + QString::number(CDS_Pessoal.recordCount());
}

// Writes the department, sector and page number lines from the row the data set stands on. The two
// captions are cleared first, so an empty list prints them blank instead of reading fields of a
// row that does not exist.
void TRel_Comparece::PageHeaderBand1BeforePrint()
{
    QRLabelSecretaria->caption.clear();
    QRLabelSetor->caption.clear();
    if (CDS_Pessoal.eof() && CDS_Pessoal.recordCount() == 0)
        return;
    auto campo = [this](const char *nome) { return CDS_Pessoal.fieldByName(QLatin1String(nome))->asString(); };
    LinhaAgrupada linha;
    linha.LOTACAO = campo("LOTACAO");
    linha.CODESC = campo("CODESC");
    linha.LOOKNOMELOT = campo("LOOKNOMELOT");
    // These four are filled by position: secretariat code, sector code, secretariat name, bond
    // name. Swapping two would compile, as they are all strings, and print the wrong heading.
    linha.campos = {campo("CODSECRETARIA"), campo("CODSETOR"), campo("SECRETARIA"), campo("NOMEVINCULO")};
    const CabecalhoAgrupado::Legendas l =
        cabecalho.antesDaPagina(m_ordem, linha, DescricaoFiltro, m_estado.filtro, m_dados, VarianteCabecalho::Comparece);
    QRLabelSecretaria->caption = l.secretaria;
    QRLabelSetor->caption = l.setor;
    // When the number is flagged as unchanged, the caption of the previous page is left standing.
    if (!l.numPagInalterado)
        QRLabelNum_Pag->caption = l.numPag;
    // A negative height means that the band keeps the height it has; zero or more replaces it.
    if (l.alturaBanda >= 0)
        PageHeaderBand1->height = l.alturaBanda;
}

// Fills the labels that need computing; name and position are bound straight to their fields and
// need no code here.
void TRel_Comparece::DetailBand1BeforePrint()
{
    auto campo = [this](const char *nome) { return CDS_Pessoal.fieldByName(QLatin1String(nome))->asString(); };
    const QString matricula = campo("MATRICULA");
    QRLabelMatricula->caption = textoMatricula(matricula, campo("CODIGOFUN"), m_dados.obsEntidade);
    QRLabelCARGAHOR->caption = QString::number(CDS_Pessoal.fieldByName(QStringLiteral("HORTRAB"))->asInteger());
    // Stays default-constructed when the servant has no dismissal on record, and the situation
    // text is then composed from OBS and that default.
    DemissaoEncontrada d;
    if (const auto it = m_dados.demissoes.constFind(matricula); it != m_dados.demissoes.constEnd())
        d = {true, it->data, it->codigo, it->causa};
    QRDBOBS->caption = textoSituacaoComparece(campo("OBS"), d, m_dados.nomeImpost);
}

// Only the group key is compared. The sort is stable, so servants with the same key keep the order
// they came in, which is how an input sorted by name stays sorted by name within each group.
void ordenaParaComparece(QList<TRel_Comparece::Linha> &linhas, int ordem)
{
    if (ordem == 0)
        std::stable_sort(linhas.begin(), linhas.end(),
                         [](const auto &a, const auto &b) { return a.LOTACAO < b.LOTACAO; });
    else if (ordem == 1)
        std::stable_sort(linhas.begin(), linhas.end(),
                         [](const auto &a, const auto &b) { return a.CODESC < b.CODESC; });
}

// Entry point of the report kind: reads the selection, sorts it, fills the report and opens the
// preview.
void TRel_Comparece::run(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    const kinds::LinhasSelecionadas selecionadas = kinds::linhasSelecionadas(c);
    const QStringList &colunas = selecionadas.colunas();
    // A column that the selection does not have gives -1; texto then returns an empty string and
    // HORTRAB becomes 0, so a narrower selection still prints.
    auto indice = [&](const char *nome) { return int(colunas.indexOf(QLatin1String(nome))); };
    const int iMat = indice("MATRICULA"), iNome = indice("NOME"), iFuncao = indice("FUNCAO"),
              iLot = indice("LOTACAO"), iEsc = indice("CODESC"), iHor = indice("HORTRAB"), iSis = indice("SISTEMA"),
              iCod = indice("CODIGOFUN"), iObs = indice("OBS");
    QList<Linha> servidores;
    for (qsizetype linha = 0; linha < selecionadas.size(); ++linha) {
        const QVariantList l = selecionadas.linha(linha);
        auto texto = [&](int i) { return i < 0 ? QString() : l.value(i).toString(); };
        // Filled by position in the member order of Linha, where HORTRAB comes last, unlike in the
        // data set. Hours are rounded to a whole number: 22.5 becomes 23.
        servidores << Linha{texto(iMat), texto(iNome), texto(iFuncao), texto(iLot), texto(iEsc),
                            texto(iSis), texto(iCod), texto(iObs), iHor < 0 ? 0 : qRound(l.value(iHor).toDouble())};
    }
    // Must come before the rows are added, since nothing sorts them afterwards.
    ordenaParaComparece(servidores, s.opcoes.RadioGroupordem_boletimfreq);
    TRel_Comparece rel(s, DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes));
    for (const Linha &l : servidores)
        rel.adiciona(l);
    preview(rel);
}

} // namespace krd::reports
