// The reader of the incoming value files: seven fixed-width layouts of consignment and PIS/PASEP bonus files
// that outside bodies send. It turns the lines of a file into records and names every line it could not take
// with its reason; it never throws and reads no table, so it can be fed any bytes.
//
//   const krd::valores::Leitura l = krd::valores::leArquivo(1, krd::valores::linhasDoArquivo(bytes));
//   for (const krd::valores::Registro &r : l.registros) ...   // r.recusa non-empty: refused as read
//
// Columns are 1-based positions of a Windows-1252 line (one byte, one character). Values are whole numbers
// of centavos unless a layout gives reais and centavos in two fields.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace krd::valores {

inline constexpr int kTipos = 7;          // layouts 0..6, the item index of the kind combo
inline constexpr int kTipoAgrupado = 1;   // consecutive lines of one registration are summed
inline constexpr int kTipoPorCpf = 2;     // the servant is found by CPF
inline constexpr int kTipoPisPasep = 3;   // PIS/PASEP bonus file
inline constexpr int kTipoRetornoPis = 5; // the bank's return of the PIS/PASEP bonus
inline constexpr int kTipoCabecalho = 6;  // a header line names the month and year of the file

// The largest value a field converts to: the integer range of the lenders' systems. A larger number does not
// convert and counts as zero, as a blank field does.
inline constexpr qint64 kMaiorValorCampo = 2147483647;
// The largest amount, in centavos, a payroll slot (N 12,2) can hold.
inline constexpr qint64 kMaiorValorFolha = 99999999999;

// Reasons of the reader, written in the critique file.
inline constexpr char kMotivoUtf8[] = "LINHA EM UTF-8 (O ARQUIVO DEVE ESTAR EM WINDOWS-1252)";
inline constexpr char kMotivoIncompleta[] = "LINHA INCOMPLETA";
inline constexpr char kMotivoNaoNumerico[] = "VALOR NÃO NUMÉRICO";
inline constexpr char kMotivoAcimaLimite[] = "VALOR ACIMA DO LIMITE DA FOLHA";
inline constexpr char kMotivoForaLeiaute[] = "LINHA FORA DO LEIAUTE DO TIPO DE ARQUIVO";
inline constexpr char kMotivoSemDocumento[] = "LINHA SEM CPF/PISPASEP";

struct Registro {
    int linha = 0;     // line of the file where the record starts (1-based)
    QString matricula; // 8 characters as the file gives them (kinds 3 and 5: none, taken from the servant)
    QString documento; // CPF, or PIS/PASEP for kinds 3 and 5; 11 characters ("00000000000" for kind 4)
    QString mes;       // 2 characters ("00" for kinds 3 and 5; kind 6: the header's month, "" without header)
    QString a = QStringLiteral("00");
    QString b = QStringLiteral("00");
    QString nome;        // kind 3: the name of the file (columns 17-47)
    QString textoZero;   // kind 3: columns 78-132; kind 5: the bank's reason for a line it did not pay
    qint64 centavos = 0; // the value (kind 1: the sum of the group)
    bool pago = true;    // kind 5: column 86 is "1"
    QString recusa;      // non-empty: the line cannot be processed, for this reason
};

struct LinhaIgnorada {
    int linha = 0;
    QString motivo;
};

struct Leitura {
    QList<Registro> registros;
    QList<LinhaIgnorada> ignoradas; // non-blank lines that are no record of the layout
    bool temCabecalho = false;      // kind 6: the first line is the header
    QString mesCabecalho;           // its columns 56-57
    QString anoCabecalho;           // its columns 58-61
};

// The lines of a file: split at LF, a CR before it dropped; a final empty piece is no line.
QList<QByteArray> linhasDoArquivo(const QByteArray &conteudo);

// Every line parsed by the layout `tipo` (0..6; another number reads nothing).
Leitura leArquivo(int tipo, const QList<QByteArray> &linhas);

// A value field: trimmed; empty gives 0. Only digits convert; a number above kMaiorValorCampo gives 0.
// `numerico` is false when the field holds anything but digits and blanks (the value is then 0).
qint64 valorDoCampo(const QString &campo, bool *numerico = nullptr);

// True when the line holds bytes above 127 and they all form valid UTF-8 sequences: a line written in UTF-8,
// whose columns are shifted by every accented letter.
bool pareceUtf8(QByteArrayView linha);

} // namespace krd::valores
