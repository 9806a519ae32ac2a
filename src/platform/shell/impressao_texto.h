// Raw text printing: the bytes of a print job go unchanged to a file, to a printer device file or to a print
// queue of the system. A queue is fed through a command of the settings (by default "lp -d <queue> -o raw"),
// started as a program with an argument list, never through a command interpreter, with the job on its
// standard input.
//
//   shell::DestinoTexto d{shell::DestinoTexto::Fila, QStringLiteral("MATRICIAL")};
//   QString erro;
//   if (!shell::enviaTexto(d, bytes, shell::ComandoFila::padrao(), &erro)) report(erro);
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace shell {

struct DestinoTexto {
    enum Tipo { Arquivo, Dispositivo, Fila };
    Tipo tipo = Arquivo;
    QString alvo; // the file's or device's path, or the queue's name
};

// The command that hands a job to a queue: `programa` and its arguments, where an argument "%FILA%" stands
// for the queue's name (the job arrives on standard input).
struct ComandoFila {
    QString programa;
    QStringList argumentos;
    static ComandoFila padrao();
    // "lp -d %FILA% -o raw": the words of a settings text (blank-separated; no quoting, no expansion).
    static ComandoFila deTexto(const QString &texto);
};

// Sends `dados`. A file is written whole (a new file renamed over the old one), a device is opened for writing
// and written, a queue's command must take the whole job and end with status 0 within `esperaMs`. False, with
// the reason in `erro`, when any step failed; nothing is left open.
bool enviaTexto(const DestinoTexto &destino, const QByteArray &dados, const ComandoFila &comando, QString *erro,
                int esperaMs = 30000);

// The print queues of the system as `lpstat -e` lists them (none when the command is missing or fails).
QStringList filasDoSistema();

} // namespace shell
