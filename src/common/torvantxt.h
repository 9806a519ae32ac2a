// TTorvanTXT: writer of fixed-width text records, one per line, in Windows-1252 with CR LF line ends. Bank,
// court and statutory text files are all written through it, so it is the one definition of how their fields
// are padded and cut.
//
//   TTorvanTXT txt;
//   txt.AbrirArquivo(path);            // throws FileError
//   txt.DefinirTamanho(240);           // after AbrirArquivo, which resets the length
//   txt.NovaLinha();
//   txt.IncluirNumero(1, 6, seq);      // false: see problems()
//   txt.IncluirTexto(nome, 7, 40);
//   txt.GravarLinha();
//   txt.FecharArquivo();
//
// The layout rules stay those of the files' readers: a field that does not lie wholly inside the line is not
// written, and a number longer than its width keeps only its rightmost digits. Because either would put a
// wrong value into a bank or court file unnoticed, every such case is also reported: the placing call returns
// false and problems() lists it, for the generator's critique log.
#pragma once

#include "platform/xbase/io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace krd {

class TTorvanTXT {
public:
    TTorvanTXT() = default;
    // A file left open is dropped: an interrupted generation leaves no half file under the final name.
    ~TTorvanTXT();
    TTorvanTXT(const TTorvanTXT &) = delete;
    TTorvanTXT &operator=(const TTorvanTXT &) = delete;

    // Starts the file (written beside it under a temporary name; an existing file stays until FecharArquivo);
    // record length 0, line empty, problems cleared. A file still open is closed first. Throws FileError
    // naming the file and the reason.
    void AbrirArquivo(const QString &fileName);
    // Completes the file: it replaces the former one under its name. Nothing to do when no file is open.
    // Throws FileError when the data cannot be written (the former file then stays).
    void FecharArquivo();
    bool isOpen() const { return m_file != nullptr; }

    // Record length for the next NovaLinha; a negative length counts as 0.
    void DefinirTamanho(int length);
    int tamanho() const { return m_length; }
    // The current line becomes record-length blanks.
    void NovaLinha();

    // The decimal value padded on the left with "0" to `width` (a minus sign stays in front of the digits:
    // -5 in 4 gives "00-5"). Returns false, and records a problem, when the field does not lie inside the
    // line (nothing written), when the value is longer than the width (its rightmost digits written) or when
    // it is negative.
    bool IncluirNumero(int position, int width, qint64 value);
    // The text padded with blanks or cut to `width`. Returns false, and records a problem, when the field
    // does not lie inside the line (nothing written).
    bool IncluirTexto(const QString &text, int position, int width);
    // A "DDMMYYYY" date text by format: "DMA" or "" the text unchanged, "AMD" year-month-day, "D", "M", "A"
    // one part; the field's width is the result's length. Any other format, or an empty result, writes
    // nothing and returns true; a field outside the line returns false and records a problem.
    bool IncluirData(const QString &date, const QString &format, int position);

    // Writes the current line and CR LF; the line stays as it is. Characters Windows-1252 cannot hold are
    // written as "?" and recorded as a problem. Throws FileError when no file is open or the write fails.
    void GravarLinha();
    // A finished line written whole: its length becomes the record length, then NovaLinha, IncluirTexto of the
    // whole line and GravarLinha, in one step.
    void GravarLinha(const QString &linha);
    // A finished line already in Windows-1252 (one byte a character, as GravarLinha writes them) written as
    // it is, with CR LF; the current line and the record length are not involved. Throws as GravarLinha.
    void GravarBytes(QByteArrayView windows1252);
    // The Windows-1252 bytes of the line written last (without its CR LF), for a caller that keeps them
    // elsewhere too; nothing when it held a character written as "?". Valid until the next write.
    std::optional<QByteArrayView> bytesDaLinha() const;
    // `width` characters of the current line from `position` (width 0: the line's length), blanks past its
    // end.
    QString LerCampo(int position, int width) const;
    const QString &linha() const { return m_line; }

    // What did not go into the file as given, since AbrirArquivo or clearProblems(), one text per case naming
    // the line, position and value.
    const QStringList &problems() const { return m_problems; }
    void clearProblems() { m_problems.clear(); }
    // Lines written since AbrirArquivo.
    int linhasGravadas() const { return m_written; }

private:
    bool fits(int position, int width) const;
    void problem(int position, int width, const QString &what);

    void flush();

    std::unique_ptr<xbase::io::AtomicFile> m_file;
    QString m_fileName;
    QByteArray m_pending; // lines not yet handed to the file
    qsizetype m_lastStart = -1; // where the last line written begins in m_pending; -1: not there as it is
    int m_length = 0;
    QString m_line;
    int m_written = 0;
    QStringList m_problems;
};

} // namespace krd
