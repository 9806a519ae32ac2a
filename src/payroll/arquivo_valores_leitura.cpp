/*
 * Cuts fixed-column lines into records and sorts the rest out with a reason. leArquivo drives it:
 * each line is decoded to one character per byte, testeRegistro looks for the layout's mark, and
 * campos slices the fields and lets valor convert the amount. A line without the mark goes to the
 * ignored list, while a marked line that cannot be used stays a record with its refusal text, so
 * the caller still sees it. Nothing is kept between calls.
 */
#include "payroll/arquivo_valores_leitura.h"

#include "common/cp1252.h"
#include "common/text.h"

namespace krd::valores {

namespace {

// Columns first..last of a line (1-based, inclusive); shorter when the line ends before.
QString col(const QString &linha, int primeira, int ultima)
{
    return linha.mid(primeira - 1, ultima - primeira + 1);
}

// Past the end of the line this gives a null character, which equals no mark, so a short line
// fails the test instead of being read out of range.
QChar em(const QString &linha, int coluna)
{
    return coluna <= linha.size() ? linha.at(coluna - 1) : QChar();
}

// The last column each layout reads; a record line shorter than this is incomplete. Kind 5 reads its value
// only on a paid line (kTamanhoPago).
constexpr int kTamanho[kTipos] = {81, 74, 152, 76, 33, 91, 78};
constexpr int kTamanhoPago = 117;

bool testeRegistro(int tipo, const QString &l)
{
    switch (tipo) {
    case 0:
    case 4:
        return em(l, 1) == QLatin1Char('1');
    case 1:
    case 5:
        return em(l, 1) == QLatin1Char('2');
    case 2:
        return em(l, 8) == QLatin1Char('3');
    case 3:
        return em(l, 2) == QLatin1Char('.') && em(l, 6) == QLatin1Char('.') &&
               em(l, 10) == QLatin1Char('.') && em(l, 14) == QLatin1Char('-');
    case 6:
        return em(l, 1) == QLatin1Char('1');
    }
    return false;
}

// Reads a value field into the record; a field that is not a number refuses the record.
void valor(Registro &r, const QString &campo)
{
    bool numerico = true;
    const qint64 v = valorDoCampo(campo, &numerico);
    if (!numerico && r.recusa.isEmpty())
        r.recusa = QString::fromUtf8(kMotivoNaoNumerico) + QStringLiteral(": ") + campo.trimmed();
    r.centavos += v;
    if (r.centavos > kMaiorValorFolha && r.recusa.isEmpty())
        r.recusa = QString::fromUtf8(kMotivoAcimaLimite);
}

// Reais and centavos in two fields, read as the one number they spell together.
QString reaisCentavos(const QString &l, int r1, int r2, int c1, int c2)
{
    // Layout 1 with "000123" in columns 47-52 and "45" in 54-55 gives "00012345", which is 12345
    // centavos; the column between the two fields is left out.
    return col(l, r1, r2).trimmed() + col(l, c1, c2).trimmed();
}

// The fields of one record line of the layout (the record test passed).
Registro campos(int tipo, const QString &l, int numero)
{
    Registro r;
    r.linha = numero;
    switch (tipo) {
    case 0:
        r.documento = col(l, 34, 44);
        r.matricula = col(l, 63, 70);
        r.mes = col(l, 2, 3);
        valor(r, col(l, 71, 81));
        break;
    case 1:
        r.documento = col(l, 2, 12);
        r.matricula = col(l, 30, 37);
        r.mes = col(l, 73, 74);
        valor(r, reaisCentavos(l, 47, 52, 54, 55));
        break;
    case 2:
        r.documento = col(l, 52, 62);
        r.matricula = CompletaDireita(col(l, 63, 74).trimmed(), 8);
        r.mes = col(l, 100, 101);
        r.a = col(l, 106, 107);
        r.b = col(l, 108, 109);
        valor(r, col(l, 144, 152));
        break;
    case 3:
        r.documento = col(l, 1, 1) + col(l, 3, 5) + col(l, 7, 9) + col(l, 11, 13) + col(l, 15, 15);
        r.nome = col(l, 17, 47);
        r.mes = QStringLiteral("00");
        valor(r, reaisCentavos(l, 64, 73, 75, 76));
        r.textoZero = col(l, 78, 132).trimmed();
        break;
    case 4:
        // This layout brings no document; the zeros keep leArquivo from setting the line aside as
        // one without CPF.
        r.documento = QStringLiteral("00000000000");
        r.matricula = col(l, 15, 20) + QLatin1Char('-') + col(l, 21, 21);
        r.mes = col(l, 32, 33);
        valor(r, col(l, 22, 31));
        break;
    case 5: {
        static const char *const motivos[] = {
            "registro rejeitado previamente", "participante ja  foi pago no exercicio", "inscricao cancelada",
            "participante com conta bloqueada", "participante sem direito a abono salarial ou rendimento"};
        r.documento = col(l, 23, 33);
        r.mes = QStringLiteral("00");
        r.pago = em(l, 86) == QLatin1Char('1');
        if (r.pago) {
            if (l.size() >= kTamanhoPago)
                valor(r, col(l, 107, 117));
        } else {
            // Columns 87-91 are flags in the order of the reasons and the first "1" wins: a "1" in
            // column 89 takes motivos[2]. With no flag set the text stays empty.
            for (int c = 87; c <= 91; ++c)
                if (em(l, c) == QLatin1Char('1')) {
                    r.textoZero = QString::fromUtf8(motivos[c - 87]);
                    break;
                }
        }
        break;
    }
    case 6:
        r.documento = col(l, 42, 52);
        r.matricula = col(l, 53, 58) + QLatin1Char('-') + col(l, 59, 59);
        r.a = col(l, 60, 61);
        r.b = col(l, 62, 63);
        valor(r, col(l, 64, 78));
        break;
    }
    // Checked last, so that it replaces a reason given by valor: a cut line can still hold a
    // plausible but smaller number. In layout 0 an 80-column line loses the last digit of columns
    // 71-81, and "00000012345" would be read as 1234.
    const int minimo = tipo == kTipoRetornoPis && r.pago ? kTamanhoPago : kTamanho[tipo];
    if (l.size() < minimo)
        r.recusa = QString::fromUtf8(kMotivoIncompleta) +
                   QStringLiteral(" (%1 COLUNAS, ESPERADAS %2)").arg(l.size()).arg(minimo);
    return r;
}

} // namespace

QList<QByteArray> linhasDoArquivo(const QByteArray &conteudo)
{
    // Empty lines in the middle are kept, because leArquivo derives the line numbers it reports
    // from the position in this list.
    QList<QByteArray> linhas = conteudo.split('\n');
    if (!linhas.isEmpty() && linhas.constLast().isEmpty())
        linhas.removeLast();
    for (QByteArray &l : linhas)
        if (l.endsWith('\r'))
            l.chop(1);
    return linhas;
}

qint64 valorDoCampo(const QString &campo, bool *numerico)
{
    const QString t = campo.trimmed();
    if (numerico)
        *numerico = true;
    qint64 v = 0;
    for (const QChar c : t) {
        // Blanks were trimmed at the ends alone, so "12 34" is not a number.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            if (numerico)
                *numerico = false;
            return 0;
        }
        // Growth stops once the limit is passed, so a field of any length cannot overflow the 64
        // bits; the remaining characters are still checked for being digits.
        if (v <= kMaiorValorCampo)
            v = v * 10 + (c.unicode() - '0');
    }
    return v > kMaiorValorCampo ? 0 : v;
}

bool pareceUtf8(QByteArrayView linha)
{
    bool alto = false;
    const qsizetype n = linha.size();
    for (qsizetype i = 0; i < n;) {
        const auto c = uchar(linha[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        alto = true;
        int seguintes = 0;
        // Bytes outside these ranges cannot start a UTF-8 sequence. "JOÃO" in Windows-1252 has C3
        // followed by 4F, which is no continuation byte, so the line is not taken for UTF-8.
        if (c >= 0xC2 && c <= 0xDF)
            seguintes = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            seguintes = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            seguintes = 3;
        else
            return false;
        if (i + seguintes >= n)
            return false;
        for (int k = 1; k <= seguintes; ++k)
            if ((uchar(linha[i + k]) & 0xC0) != 0x80)
                return false;
        i += seguintes + 1;
    }
    // Plain ASCII reads the same in both encodings and gives false.
    return alto;
}

Leitura leArquivo(int tipo, const QList<QByteArray> &linhas)
{
    Leitura out;
    if (tipo < 0 || tipo >= kTipos)
        return out;
    int i = 0;
    if (tipo == kTipoCabecalho && !linhas.isEmpty() && linhas.first().startsWith('0')) {
        const QString cab = fromCp1252(linhas.first());
        out.temCabecalho = true;
        out.mesCabecalho = col(cab, 56, 57);
        out.anoCabecalho = col(cab, 58, 61);
        i = 1;
    }
    while (i < linhas.size()) {
        const int numero = i + 1;
        const QByteArray &bruta = linhas.at(i);
        const QString l = fromCp1252(bruta);
        ++i;
        if (l.trimmed().isEmpty())
            continue;
        const bool utf8 = pareceUtf8(bruta);
        if (!testeRegistro(tipo, l)) {
            // Shifted columns may be why the mark was not found, so the encoding is named as the
            // reason when it applies.
            out.ignoradas.append({numero, QString::fromUtf8(utf8 ? kMotivoUtf8 : kMotivoForaLeiaute)});
            continue;
        }
        Registro r = campos(tipo, l, numero);
        if (tipo == kTipoCabecalho)
            r.mes = out.mesCabecalho;
        // Replaces whatever campos found, since the fields were cut at shifted columns.
        if (utf8)
            r.recusa = QString::fromUtf8(kMotivoUtf8);
        // A group is one unbroken run: values 10000, 2500 and 300 give one record of 12800. The
        // same registration after another one starts a new record, and a refused first line
        // gathers nothing.
        if (tipo == kTipoAgrupado && r.recusa.isEmpty()) {
            // The following lines of the same registration belong to the record.
            while (i < linhas.size()) {
                const QString s = fromCp1252(linhas.at(i));
                if (!testeRegistro(tipo, s) || col(s, 30, 37) != r.matricula)
                    break;
                const Registro mais = campos(tipo, s, i + 1);
                ++i;
                // i has already moved on, so the line just added is i - 1. One bad line refuses
                // the whole group, as its sum would be incomplete.
                if (pareceUtf8(linhas.at(i - 1)))
                    r.recusa = QString::fromUtf8(kMotivoUtf8);
                else if (!mais.recusa.isEmpty() && r.recusa.isEmpty())
                    r.recusa = mais.recusa;
                r.centavos += mais.centavos;
                if (r.centavos > kMaiorValorFolha && r.recusa.isEmpty())
                    r.recusa = QString::fromUtf8(kMotivoAcimaLimite);
            }
        }
        // Refused records pass by this test so that they keep their own reason in the record list.
        if (r.documento.trimmed().isEmpty() && r.recusa.isEmpty()) {
            out.ignoradas.append({numero, QString::fromUtf8(kMotivoSemDocumento)});
            continue;
        }
        out.registros.append(r);
    }
    return out;
}

} // namespace krd::valores
