/*
 * Lays out an employee listing from a column list and feeds it text rows. The constructor fixes
 * the data set's fields and the bands, adiciona appends one record per employee, and the print
 * hooks read the current record back through campo() to fill the group header and the second line.
 * Grouped rows must arrive already sorted by their group code, which is what ordemDosGrupos
 * provides. The page count of a group is held in cabecalho and starts afresh at each layout.
 */
#include "reports/listagens.h"

#include "common/messages.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <algorithm>

namespace krd::reports {

namespace {

constexpr double kLargura = 717; // the printable width of an A4 page with the base's margins

// These go into the data set ahead of the listing's own columns, because the page header and the
// detail band read fields by name even when no column shows them.
const char *const kCamposGrupo[] = {"MATRICULA", "LOTACAO",  "CODESC",      "SISTEMA",      "LOOKNOMELOT",
                                    "CODSECRETARIA", "CODSETOR", "SECRETARIA", "NOMEVINCULO", "SEGUNDALINHA", "LINHADUPLA"};

} // namespace

kinds::LinhasSelecionadas lerSelecao(kinds::Context &c)
{
    kinds::LinhasSelecionadas out = kinds::linhasSelecionadas(c);
    // The exception ends the listing after the warning, so callers can use the returned rows
    // without testing for an empty selection.
    if (out.isEmpty()) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    return out;
}

// Returns row numbers and leaves the rows where they are. With LOTACAO "002001", "001001",
// "002001" and order 0 the result is 1, 0, 2.
QList<int> ordemDosGrupos(const kinds::LinhasSelecionadas &s, int ordem)
{
    QList<int> idx;
    for (int i = 0; i < s.size(); ++i)
        idx << i;
    if (ordem == 0 || ordem == 1) {
        const QString chave = ordem == 0 ? QStringLiteral("LOTACAO") : QStringLiteral("CODESC");
        // A stable sort keeps the name order of the selection inside each group. The codes compare
        // as text, so they sort like numbers only when they have the same width.
        std::stable_sort(idx.begin(), idx.end(),
                         [&](int a, int b) { return s.texto(a, chave) < s.texto(b, chave); });
    }
    return idx;
}

TRel_Listagens::TRel_Listagens(const QString &nome, const QString &titulo, const selection::SelectionState &estado,
                               DadosRelatorio dados, const QList<ColunaListagem> &colunas, int ordem_,
                               VarianteCabecalho variante)
    : TRel_Geral(nome), Qry_Listagem(QStringLiteral("Qry_Listagem")), ordem(ordem_), m_estado(estado),
      m_dados(std::move(dados)), m_variante(variante)
{
    title = titulo;
    for (const char *c : kCamposGrupo)
        m_campos << QLatin1String(c);
    // A column may show one of the group fields, such as MATRICULA or NOMEVINCULO. It then shares
    // that field instead of defining it a second time.
    for (const ColunaListagem &c : colunas)
        if (!m_campos.contains(c.campo))
            m_campos << c.campo;
    // Every field is text, so dates and amounts have to be formatted before they reach adiciona.
    for (const QString &c : m_campos)
        Qry_Listagem.addFieldDef(c, ds::FieldType::String, 254);
    Qry_Listagem.createDataSet();
    dataSet = &Qry_Listagem;

    QRLabel1->enabled = false;
    // Order 2 (general) counts as grouped here: it gets the tall header with its labels, but no
    // group band further down.
    const bool agrupada = ordem >= 0;
    // The grouped header ends with the labels at 62 that are 14 high, which makes 76. Without them
    // the title ends at 48, so 56 is enough.
    PageHeaderBand1->height = agrupada ? 76 : 56;
    QRLabelCodPref = rotulo(PageHeaderBand1, QStringLiteral("QRLabelCodPref"), 0, 0, 40, 16);
    QRLabelCodPref->autoSize = true;
    QRLabelNomePref = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNomePref"), 40, 0, 480, 16);
    QRLabelNomePref->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 520, 0, kLargura - 520, 16,
                            estado.periodo.NomeMesSelecionado + QStringLiteral(" / ") + estado.periodo.Ano);
    QRLabelMes_Ano->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelNomeSistema = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNomeSistema"), 0, 16, 300, 14,
                                QStringLiteral("Sistema de Folha de Pagamento"));
    QRLabelNomeSistema->font.pointSize = 7;
    QRLabelTitRelatorio = rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitRelatorio"), 0, 30, kLargura, 18, titulo);
    QRLabelTitRelatorio->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitRelatorio->font.bold = true;
    QRLabelTitRelatorio->font.pointSize = 11;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 48, 420, 14);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 62, 420, 14);
    QRLabelLoc1 = rotulo(PageHeaderBand1, QStringLiteral("QRLabelLoc1"), 420, 48, 200, 14);
    QRLabelLoc2 = rotulo(PageHeaderBand1, QStringLiteral("QRLabelLoc2"), 420, 62, 200, 14);
    QRLabelNum_Pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), 640, 48, kLargura - 640, 14);
    QRLabelNum_Pag->alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (!agrupada) {
        // The labels exist in both layouts and are only switched off here, so code that sets their
        // captions never meets an unset pointer.
        for (report::Label *l : {QRLabelSecretaria, QRLabelSetor, QRLabelLoc1, QRLabelLoc2, QRLabelNum_Pag})
            l->enabled = false;
        // Simple listings number their pages through.
        auto *pag = PageHeaderBand1->add<report::SysData>(QStringLiteral("QRSysData3"), 620, 16, kLargura - 620, 14);
        pag->data = report::SysDataKind::PageNumber;
        pag->text = QStringLiteral("Página: ");
        pag->alignment = Qt::AlignRight | Qt::AlignVCenter;
        auto *data = PageHeaderBand1->add<report::SysData>(QStringLiteral("QRSysData4"), 620, 30, kLargura - 620, 14);
        data->data = report::SysDataKind::Date;
        data->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 16, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    for (const ColunaListagem &c : colunas) {
        auto *t = rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCol_") + c.campo, c.x, 1, c.largura, 14, c.titulo);
        t->alignment = c.alinhamento;
        t->font.bold = true;
        t->font.pointSize = 7;
        t->shrinkToFit = true; // a title wider than its column is not cut at the next one
    }
    // QRGroup1 stays null for a simple or a general listing, and a listing's own header may test
    // it to tell whether there are groups.
    if (ordem == 0 || ordem == 1) {
        QRGroup1 = addGroup(ordem == 0 ? QStringLiteral("LOTACAO") : QStringLiteral("CODESC"), 1, 0,
                            QStringLiteral("QRGroup1"));
        QRGroup1->forceNewPage = true;
    }

    DetailBand1->height = AlturaLinha;
    // Remembers where the NOME column starts, so that the second line is printed under the name.
    // It stays 0 when no column shows NOME.
    double xNome = 0;
    for (const ColunaListagem &c : colunas) {
        auto *t = DetailBand1->add<report::DBText>(QStringLiteral("QRDB_") + c.campo, c.x, 0, c.largura, AlturaLinha);
        t->setField(&Qry_Listagem, c.campo);
        t->alignment = c.alinhamento;
        t->font.pointSize = 7;
        if (c.campo == QLatin1String("NOME"))
            xNome = c.x;
    }
    // The label starts at 12, just below the first line, so it fits in the band only when
    // DetailBand1BeforePrint raises the height to 24.
    QRLabelSegundaLinha = rotulo(DetailBand1, QStringLiteral("QRLabelfuncao2"), xNome, AlturaLinha, 300, AlturaLinha);
    QRLabelSegundaLinha->font.pointSize = 7;

    SummaryBand1 = addBand(report::BandType::Summary, 22, QStringLiteral("SummaryBand1"));
    SummaryBand1->frame.top = true;
    QRLabelQTD_REG = rotulo(SummaryBand1, QStringLiteral("QRLabelQTD_REG"), 0, 4, 400, 16);
    QRLabelQTD_REG->font.bold = true;

    // The hooks capture this, so the report must stay at the same address while it prints. A
    // listing that replaces beforePrint has to call the former hook too, or the heading and the
    // count stay unset.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
}

// Reads from the record the data set stands on. An unknown field name gives an empty string, not
// an error.
QString TRel_Listagens::campo(const char *nome) const
{
    const ds::Field *f = Qry_Listagem.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

void TRel_Listagens::adiciona(const QHash<QString, QString> &valores)
{
    const QString lotacao = valores.value(QStringLiteral("LOTACAO"));
    const CamposFuncionario c = camposFuncionario(lotacao, valores.value(QStringLiteral("SISTEMA")), m_dados);
    QHash<QString, QString> v = valores;
    // Fills a value only when its key is missing, so whatever the caller passes wins, even an
    // empty string.
    auto padrao = [&](const char *nome, const QString &valor) {
        if (!v.contains(QLatin1String(nome)))
            v.insert(QLatin1String(nome), valor);
    };
    padrao("LOOKNOMELOT", m_dados.lotacoes.value(lotacao));
    padrao("CODSECRETARIA", c.CODSECRETARIA);
    padrao("CODSETOR", c.CODSETOR);
    padrao("SECRETARIA", c.SECRETARIA);
    padrao("NOMEVINCULO", c.NOMEVINCULO);
    QVariantList linha;
    // The record is positional, in the order of m_campos that also defined the fields. A key
    // without a field is dropped, and a field without a key stays empty.
    for (const QString &campo : m_campos)
        linha << v.value(campo);
    Qry_Listagem.appendRecord(linha);
}

void TRel_Listagens::QuickRepBeforePrint()
{
    cabecalho = CabecalhoAgrupado{};
    DescricaoFiltro = descricaoFiltro(m_estado.filtro);
    QRLabelCodPref->caption = CodigoEntidade + QStringLiteral(" - ");
    QRLabelNomePref->caption = m_dados.nomeEntidade;
    Qry_Listagem.first(); // the first page header reads the first employee
    QRLabelQTD_REG->caption = QStringLiteral("TOTAL DE REGISTROS: ") + QString::number(Qry_Listagem.recordCount());
}

void TRel_Listagens::PageHeaderBand1BeforePrint()
{
    if (ordem < 0 || Qry_Listagem.recordCount() == 0)
        return;
    LinhaAgrupada linha;
    linha.LOTACAO = campo("LOTACAO");
    linha.CODESC = campo("CODESC");
    linha.LOOKNOMELOT = campo("LOOKNOMELOT");
    linha.campos = {campo("CODSECRETARIA"), campo("CODSETOR"), campo("SECRETARIA"), campo("NOMEVINCULO")};
    // A listing's own header replaces everything below, so it must clear the captions and advance
    // the page counter itself.
    if (cabecalhoProprio) {
        cabecalhoProprio(linha);
        return;
    }
    QRLabelSecretaria->caption.clear();
    QRLabelSetor->caption.clear();
    const CabecalhoAgrupado::Legendas l =
        cabecalho.antesDaPagina(ordem, linha, DescricaoFiltro, m_estado.filtro, m_dados, m_variante);
    QRLabelSecretaria->caption = l.secretaria;
    QRLabelSetor->caption = l.setor;
    // When the header reports the number as unchanged, the caption of the page before is kept.
    if (!l.numPagInalterado)
        QRLabelNum_Pag->caption = l.numPag;
}

void TRel_Listagens::DetailBand1BeforePrint()
{
    const QString segunda = campo("SEGUNDALINHA");
    QRLabelSegundaLinha->caption = segunda;
    // The band is reused for each employee, so the height is set both ways; otherwise a single
    // line after a double one would stay 24 high.
    DetailBand1->height = campo("LINHADUPLA") == QLatin1String("S") ? AlturaDupla : AlturaLinha;
    // Runs last, so the hook can still change the caption and the height set above.
    if (antesDaLinha)
        antesDaLinha();
}

} // namespace krd::reports
