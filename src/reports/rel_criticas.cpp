/*
 * Prints a text log as a report with a heading. The constructor lays out the bands and hooks two
 * handlers to them: one fills the heading from the entity register before the report prints, the
 * other reads the log and wraps its lines into the memo before the detail band prints. The file is
 * therefore opened during layout, not at construction, and a read failure surfaces there as
 * FileError.
 */
#include "reports/rel_criticas.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QFile>

#include <cmath>

namespace krd::reports {

QStringList LinhasArquivoCriticas(const QString &caminho)
{
    QFile arquivo;
    try {
        // A pipe or a device under a log's name is refused, never waited on.
        xbase::io::abreParaLeitura(arquivo, caminho);
    } catch (const xbase::Error &e) {
        // The lower layer's error is turned into FileError, so callers have one type to catch for
        // both opening and reading.
        throw FileError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, e.message()));
    }
    const QByteArray bytes = arquivo.readAll();
    // readAll cannot report a failure itself and may return only part of the file, so the error
    // state is checked before the bytes are used.
    if (arquivo.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Erro ao ler o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    QStringList linhas;
    if (bytes.isEmpty())
        return linhas;
    qsizetype inicio = 0;
    while (inicio < bytes.size()) {
        qsizetype fim = bytes.indexOf('\n', inicio);
        // The next start is fixed before the line end is adjusted. "A\r\nB" gives "A" and "B", and
        // a final line feed adds no empty line after it.
        const qsizetype proximo = fim < 0 ? bytes.size() : fim + 1;
        if (fim < 0)
            fim = bytes.size();
        // The first condition keeps an empty line from looking at a byte before its own start.
        if (fim > inicio && bytes.at(fim - 1) == '\r')
            --fim;
        linhas.append(fromCp1252(QByteArrayView(bytes).sliced(inicio, fim - inicio)));
        inicio = proximo;
    }
    return linhas;
}

} // namespace krd::reports

namespace {

constexpr double kLargura = 717; // the printable width of an A4 page

} // namespace

// The connection is kept by reference and must outlive the report; the texts are copied.
TRel_Criticas::TRel_Criticas(sql::Connection &conexao, const QString &entidade, const QString &mes,
                             const QString &ano, const QString &caminho)
    : TRel_Geral(QStringLiteral("Rel_Criticas")), m_conexao(conexao), m_entidade(entidade), m_mes(mes),
      m_ano(ano), m_caminho(caminho)
{
    using krd::reports::rotulo;
    title = QStringLiteral("Críticas");
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 44;
    PageHeaderBand1->frame.bottom = true;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 560, 16);
    QRLabelEmpresa->font.bold = true;
    qrl_REFERENCIA = rotulo(PageHeaderBand1, QStringLiteral("qrl_REFERENCIA"), 560, 0, kLargura - 560, 16,
                            QString(), true);
    QRLabel2 = rotulo(PageHeaderBand1, QStringLiteral("QRLabel2"), 0, 20, kLargura, 20,
                      QStringLiteral("RELATÓRIO DE CRÍTICAS"));
    QRLabel2->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabel2->font.bold = true;
    QRLabel2->font.pointSize = 11;

    DetailBand1->height = 4;
    Rich_Criticas = DetailBand1->add<report::Memo>(QStringLiteral("Rich_Criticas"), 0, 4, kLargura, 0);
    Rich_Criticas->font.pointSize = 8;

    QRSysData1->width = 300;
    auto *pagina = PageFooterBand1->add<report::SysData>(QStringLiteral("QRSysData2"), kLargura - 120, 2, 120, 16);
    pagina->data = report::SysDataKind::PageNumber;
    pagina->text = QStringLiteral("Página ");
    pagina->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // Both handlers capture this object's address, so the report must stay where it was built
    // while they can run.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
}

void TRel_Criticas::QuickRepBeforePrint()
{
    const sql::Result r =
        m_conexao.select(QStringLiteral("SELECT CODIGO, DESCRICAO FROM \"KRDD9903.DBF\" Krdd9903 WHERE CODIGO = :CODIGO"),
                         {{QStringLiteral("CODIGO"), m_entidade}});
    // Clearing first leaves the name blank for an unknown code, instead of showing the one from an
    // earlier run.
    QRLabelEmpresa->caption.clear();
    if (!r.rows.isEmpty())
        QRLabelEmpresa->caption = r.rows.first().value(0).toString().trimmed() + QLatin1Char(' ') +
                                  r.rows.first().value(1).toString().trimmed();
    qrl_REFERENCIA->caption = m_mes + QStringLiteral(" / ") + m_ano;
}

void TRel_Criticas::DetailBand1BeforePrint()
{
    // A line wider than the page goes on in the next printed lines, so nothing of it is cut.
    const int colunas = std::max(1, int(std::floor(Rich_Criticas->width / report::textWidth(Rich_Criticas->font,
                                                                                              QStringLiteral("M")))));
    // The handler can run again for another preview or print; without this the log would be
    // appended twice.
    Rich_Criticas->lines.clear();
    for (const QString &linha : krd::reports::LinhasArquivoCriticas(m_caminho)) {
        // Empty lines must pass through here, because the splitting loop below would add nothing
        // for them and the blank line would be lost.
        if (linha.size() <= colunas) {
            Rich_Criticas->lines.append(linha);
            continue;
        }
        // With 90 columns, a line of 200 characters becomes pieces of 90, 90 and 20. The minimum
        // of one column keeps the step above zero, without which the loop would never end.
        for (qsizetype i = 0; i < linha.size(); i += colunas)
            Rich_Criticas->lines.append(linha.mid(i, colunas));
    }
}
