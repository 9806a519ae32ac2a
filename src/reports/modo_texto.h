// Text-mode printing for dot-matrix printers: the payroll summary's pages copied from its text file with the
// printer's control bytes, and the month's payslips composed line by line for pre-printed forms. Both give
// the bytes of a print job (Windows-1252, lines ending in CR LF); where the job goes is the text printer's
// business (platform/shell/impressao_texto.h).
//
//   QByteArray job = krd::reports::imprimeResumo(linhas, 2, 3, config.LinhaContato);
//   krd::reports::ContrachequesTexto t = krd::reports::contrachequesTexto(context, {false, QString()});
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {
struct Document;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

// The settings of text-mode printing, an INI file of the installation's program folder:
//   [ModoTexto]
//   LinhaContato=...                      the contact line that closes each page of the summary file
//   ComandoFila=lp -d %FILA% -o raw       how a job reaches a print queue (program and its arguments)
//   Dispositivos=/dev/usb/lp0, /dev/lp1   printer device files offered besides the queues (comma-separated)
inline constexpr const char *kArquivoConfigModoTexto = "IMPTEXTO.INI";
struct ConfigModoTexto {
    QString LinhaContato;
    QString ComandoFila = QStringLiteral("lp -d %FILA% -o raw");
    QStringList Dispositivos;
    // The file's values; a missing file or key keeps the defaults.
    static ConfigModoTexto le(const QString &arquivo);
};

// ---- The payroll summary ----

// The summary file of a month: "FOL" + month code + the year's last two digits + ".TXT" in the folder
// (letter case resolved; the stored name when no such file exists).
QString arquivoResumo(const QString &pasta, const QString &mes, const QString &ano);
// The summary file's lines of a laid-out payroll sheet: every line of each page behind three blanks of
// margin, each page closed by a line holding `linhaContato`.
QStringList linhasResumo(const report::Document &folha, const QString &linhaContato);
// Lays the selection's payroll sheet out (TRel_Folha) and writes it as the month's summary file in the
// database folder (Windows-1252, CR LF; under a temporary name renamed when complete). False with `erro` when
// the file cannot be written.
bool gravaResumo(kinds::Context &c, const QString &linhaContato, QString *erro);
// The pages `primeira` .. `ultima` (counted from 1) of the summary's lines: each line loses its three
// characters of margin, printed lines their accents; titles are centred and emphasised, the fourth line gets
// a ruler, each page's footer (the line holding `linhaContato`, which an empty setting never matches) falls
// on line 64 and is followed by a form feed. The job starts with ESC M and ends with DC2.
QByteArray imprimeResumo(const QStringList &linhas, qint64 primeira, qint64 ultima, const QString &linhaContato);
// One line holding a form feed.
QByteArray saltoDePagina();

// ---- The payslips ----

struct OpcoesContrachequeTexto {
    bool canhotoDireita = false; // the arrangement with the stub on the right
    QString matriculaInicial;    // print from this registration on (blank: from the first)
};
struct ContrachequesTexto {
    QByteArray dados;
    QString erro; // the query's failure; nothing composed
    int impressos = 0;
};
// The payslip query of the selection's month and condition (a blank condition selects everyone).
QString sqlContrachequeTexto(const QString &entidade, const QString &mes, const QString &condicao,
                             bool eventosEstendidos);
// The selected servants' payslips, in name order.
ContrachequesTexto contrachequesTexto(kinds::Context &c, const OpcoesContrachequeTexto &opcoes);

} // namespace krd::reports
