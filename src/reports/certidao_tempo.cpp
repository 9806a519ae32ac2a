#include "reports/certidao_tempo.h"

#include "common/dates.h"
#include "platform/dataset/memdataset.h"
#include "reports/rel_geral.h"

namespace krd::reports {

double PeriodoCertidao::tempobruto() const
{
    if (!DTINI.isValid() || !DTFIM.isValid())
        return 0;
    const qint64 d = DTINI.daysTo(DTFIM);
    return d == 364 ? 365 : double(d);
}

GeracaoPeriodos geraPeriodos(const QDate &entrada, const QDate &saida)
{
    GeracaoPeriodos g;
    if (entrada == saida) {
        g.mensagem = QString::fromUtf8("As datas de ENTRADA e SAÍDA\nnão podem ser íguais ");
        return g;
    }
    if (entrada > saida) {
        g.mensagem = QString::fromUtf8("A data de ENTRADA não pode ser\nmaior que a data de SAÍDA");
        return g;
    }
    const int y0 = entrada.year(), y1 = saida.year();
    if (y1 - y0 > 38) {
        g.mensagem = QString::fromUtf8("O intervalo de datas é maior que 38 anos  !!!!,\n"
                                       "Divida o período em intervalos  inferiores a 38 anos");
        return g;
    }
    if (y0 == y1) {
        g.periodos << PeriodoCertidao{y0, entrada, saida};
        return g;
    }
    for (int y = y0; y <= y1; ++y)
        g.periodos << PeriodoCertidao{y, y == y0 ? entrada : QDate(y, 1, 1),
                                      y == y1 ? saida : QDate(y, 12, 31)};
    return g;
}

TotaisCertidao totaisCertidao(const QList<PeriodoCertidao> &periodos)
{
    TotaisCertidao t;
    for (const PeriodoCertidao &p : periodos)
        t.total += int(p.tempoliquido());
    t.anos = t.total / 365;
    const int r = t.total % 365;
    t.meses = r / 31;
    t.dias = r % 31;
    return t;
}

int alturaReguas(int n)
{
    if (n == 1)
        return 1500;
    if (n >= 2 && n <= 9)
        return 610;
    if (n >= 10 && n <= 20)
        return 480;
    return 180;
}

// ---- The certificate ----

namespace {

constexpr double kLargura = 717;

// The table's columns: caption, left, width.
struct Coluna {
    const char *titulo;
    double x, w;
};
constexpr Coluna kColunas[] = {{"ANO", 0, 45},         {"INÍCIO", 45, 80},  {"FIM", 125, 80},
                               {"DIAS", 205, 65},      {"FALTAS", 270, 70}, {"LICENÇA", 340, 75},
                               {"SUSPENSÃO", 415, 90}, {"OUTRAS", 505, 70}, {"LÍQUIDO", 575, 142}};

} // namespace

TRelPeriodo::TRelPeriodo(const QList<PeriodoCertidao> &periodos, const CabecalhoCertidao &c)
    : report::Report(QStringLiteral("RelPeriodo")),
      FCDS(std::make_unique<ds::MemDataSet>(QStringLiteral("FCDS"))), m_periodos(periodos)
{
    title = QString::fromUtf8("Certidão de Tempo de Serviço");
    for (const char *f :
         {"ANO", "DTINI", "DTFIM", "tempobruto", "FALTAS", "LICENCA", "SUSPENSAO", "OUTRAS", "tempoliquido"})
        FCDS->addFieldDef(QLatin1String(f), ds::FieldType::String, 20);
    FCDS->createDataSet();
    for (const PeriodoCertidao &p : periodos)
        FCDS->appendRecord({QString::number(p.ANO), DataCurta(p.DTINI), DataCurta(p.DTFIM),
                            QString::number(p.tempobruto()), QString::number(p.FALTAS),
                            QString::number(p.LICENCA), QString::number(p.SUSPENSAO),
                            QString::number(p.OUTRAS), QString::number(p.tempoliquido())});
    FCDS->first();
    dataSet = FCDS.get();

    report::Band *titulo = addBand(report::BandType::Title, 190, QStringLiteral("TitleBand1"));
    rotulo(titulo, QStringLiteral("QRLabelTitulo"), 0, 0, kLargura, 22,
           QString::fromUtf8("CERTIDÃO DE TEMPO DE SERVIÇO"))
        ->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    titulo->element(QStringLiteral("QRLabelTitulo"))->font.bold = true;
    titulo->element(QStringLiteral("QRLabelTitulo"))->font.pointSize = 12;
    lbPREFEITURA = rotulo(titulo, QStringLiteral("lbPREFEITURA"), 0, 30, kLargura, 16, c.entidade);
    lbPREFEITURA->font.bold = true;
    rotulo(titulo, QStringLiteral("QRLabel2"), 0, 52, 110, 16, QStringLiteral("Servidor(a):"));
    lbSERVIDOR = rotulo(titulo, QStringLiteral("lbSERVIDOR"), 110, 52, 420, 16, c.servidor);
    rotulo(titulo, QStringLiteral("QRLabel3"), 530, 52, 70, 16, QString::fromUtf8("Matrícula:"));
    lbMATRICULA = rotulo(titulo, QStringLiteral("lbMATRICULA"), 600, 52, 117, 16, c.matricula);
    rotulo(titulo, QStringLiteral("QRLabel4"), 0, 70, 110, 16, QStringLiteral("Identidade:"));
    QRLIdent = rotulo(titulo, QStringLiteral("QRLIdent"), 110, 70, 200, 16, c.identidade);
    rotulo(titulo, QStringLiteral("QRLabel5"), 310, 70, 60, 16, QString::fromUtf8("Função:"));
    lbCARGO = rotulo(titulo, QStringLiteral("lbCARGO"), 370, 70, 347, 16, c.cargo);
    rotulo(titulo, QStringLiteral("QRLabel6"), 0, 88, 110, 16, QStringLiteral("Entrada:"));
    lbDATAINI = rotulo(titulo, QStringLiteral("lbDATAINI"), 110, 88, 100, 16, DataCurta(c.entrada));
    rotulo(titulo, QStringLiteral("QRLabel7"), 310, 88, 60, 16, QString::fromUtf8("Saída:"));
    lbDATAFIM = rotulo(titulo, QStringLiteral("lbDATAFIM"), 370, 88, 100, 16, DataCurta(c.saida));
    rotulo(titulo, QStringLiteral("QRLabel8"), 0, 106, 150, 16, QString::fromUtf8("Fonte da informação:"));
    lbFONTEINF = rotulo(titulo, QStringLiteral("lbFONTEINF"), 150, 106, 567, 16, c.fonte);

    report::Band *cab = addBand(report::BandType::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    cab->frame.top = cab->frame.bottom = true;
    int i = 0;
    for (const Coluna &col : kColunas)
        rotulo(cab, QStringLiteral("QRLabelCol%1").arg(++i), col.x + 3, 2, col.w - 6, 16,
               QString::fromUtf8(col.titulo))
            ->font.bold = true;

    report::Band *det = addBand(report::BandType::Detail, 18, QStringLiteral("DetailBand1"));
    static const char *campos[] = {"ANO",     "DTINI",     "DTFIM",  "tempobruto",  "FALTAS",
                                   "LICENCA", "SUSPENSAO", "OUTRAS", "tempoliquido"};
    i = 0;
    for (const Coluna &col : kColunas) {
        auto *t =
            det->add<report::DBText>(QStringLiteral("QRDBText%1").arg(i + 1), col.x + 3, 1, col.w - 6, 16);
        t->setField(FCDS.get(), QLatin1String(campos[i]));
        t->alignment = Qt::AlignRight | Qt::AlignVCenter;
        ++i;
    }
    // The vertical rules between the columns (and at both ends).
    const char *nomes[] = {"QRShape26", "QRShape28", "QRShape29", "QRShape30", "QRShape31",
                           "QRShape32", "QRShape33", "QRShape34", "QRShape35"};
    for (int k = 0; k < 9; ++k) {
        auto *s = det->add<report::Shape>(QLatin1String(nomes[k]), k == 0 ? 0 : kColunas[k].x, 0, 1, 18);
        s->shape = report::ShapeKind::VerticalLine;
        reguas << s;
    }
    det->frame.bottom = true;

    report::Band *sum = addBand(report::BandType::Summary, 200, QStringLiteral("SummaryBand1"));
    rotulo(sum, QStringLiteral("QRLabel9"), 0, 8, 200, 16, QStringLiteral("Total de dias:"))->font.bold =
        true;
    lbndias = rotulo(sum, QStringLiteral("lbndias"), 200, 8, 100, 16);
    rotulo(sum, QStringLiteral("QRLabel10"), 0, 28, 200, 16, QStringLiteral("Tempo de serviço:"))->font.bold =
        true;
    lbano = rotulo(sum, QStringLiteral("lbano"), 200, 28, 40, 16);
    rotulo(sum, QStringLiteral("QRLabel11"), 240, 28, 50, 16, QStringLiteral("ano(s)"));
    lbmes = rotulo(sum, QStringLiteral("lbmes"), 290, 28, 40, 16);
    rotulo(sum, QStringLiteral("QRLabel12"), 330, 28, 60, 16, QString::fromUtf8("mês(es)"));
    lbdias = rotulo(sum, QStringLiteral("lbdias"), 390, 28, 40, 16);
    rotulo(sum, QStringLiteral("QRLabel13"), 430, 28, 60, 16, QStringLiteral("dia(s)"));
    rotulo(sum, QStringLiteral("QRLabel14"), 500, 28, 120, 16, QStringLiteral("Total líquido:"));
    lbTOTAL = rotulo(sum, QStringLiteral("lbTOTAL"), 620, 28, 97, 16);
    QRRichText3 = sum->add<report::Memo>(QStringLiteral("QRRichText3"), 0, 56, kLargura, 36);
    QRRichText3->lines = {QString::fromUtf8(kTextoLegalCertidao)};
    lbLOCALDATA = rotulo(sum, QStringLiteral("lbLOCALDATA"), 0, 100, kLargura, 16,
                         c.local + QStringLiteral(" ,") + DataCurta(c.emissao));
    lbDATA = rotulo(sum, QStringLiteral("lbDATA"), 0, 170, kLargura, 16,
                    QStringLiteral("Em ") + DataCurta(QDate::currentDate()));

    if (c.laser)
        for (report::Band *b : {titulo, cab, det, sum})
            for (const char *n : {"QRShape26", "QRShape28", "QRShape29", "QRShape30", "QRShape31",
                                  "QRShape32", "QRShape33", "QRShape34", "QRShape35"})
                if (auto *s = dynamic_cast<report::Shape *>(b->element(QLatin1String(n))))
                    s->penWidth = 2;

    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
}

TRelPeriodo::~TRelPeriodo() = default;

void TRelPeriodo::QuickRepBeforePrint()
{
    // The rules' height follows the number of periods; on this page layout each row draws its own piece.
    alturaRegua = alturaReguas(int(m_periodos.size()));
    totais = totaisCertidao(m_periodos);
    FCDS->first();
    lbano->caption = QString::number(totais.anos);
    lbmes->caption = QString::number(totais.meses);
    lbdias->caption = QString::number(totais.dias);
    lbndias->caption = QString::number(totais.total);
    lbTOTAL->caption = QString::number(totais.total);
}

} // namespace krd::reports
