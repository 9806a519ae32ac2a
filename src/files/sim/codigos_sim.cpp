/*
 * Translates registry codes into the court's codes and builds the court parameters, item codes and
 * CPF answers that go into the files. The one-letter translations share the TabelaTribunal tables,
 * where a letter's place in the alphabet picks the character. ParametrosVinculo lays the bond
 * groups out in a fixed text of 100 characters, which ParametrosTCMAgente later reads by bond
 * number as its last source. Blanks stand for "not given" throughout, so one source can give way
 * to the next.
 */
#include "files/sim/codigos_sim.h"

#include "data/principal.h"

#include <array>
#include <iterator>

namespace krd::files {

namespace {

const QChar kBranco = QLatin1Char(' ');

// The tables of the five characters of a bond group, in their order.
const TabelaTribunal *const kTabelasVinculo[5] = {&TabelaFormaIngresso, &TabelaRelacao, &TabelaSituacaoFuncional,
                                                 &TabelaRegimeJuridico, &TabelaRegimePrevidenciario};

// Positions count from 1. Anything outside the text, position 0 and an empty view included, reads
// as a blank, so callers need not check lengths.
QChar caractere(QStringView texto, int posicao)
{
    return posicao >= 1 && posicao <= texto.size() ? texto.at(posicao - 1) : kBranco;
}

// A court code of one character: a copy of a text made once (a run translates a few codes per line).
QString letra(char c)
{
    static const std::array<QString, 128> letras = [] {
        std::array<QString, 128> l;
        for (int i = 0; i < 128; ++i)
            l[size_t(i)] = QString(QLatin1Char(char(i)));
        return l;
    }();
    // The cast to uchar keeps a character above 127 from becoming a negative index where char is
    // signed.
    return uchar(c) < 128 ? letras[uchar(c)] : QString(QLatin1Char(c));
}

bool soDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    // Compares with the ASCII digits, since QChar::isDigit would also take the digits of other
    // scripts.
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString TabelaTribunal::letras() const
{
    QString l;
    // One letter per character of `codigos`: the table "GP" gives "AB".
    for (qsizetype i = 0; i < qsizetype(qstrlen(codigos)); ++i)
        l += QChar(char16_t(u'A' + i));
    return l;
}

// Both below run for every field of every line of a run: they look at the text in place.
bool TabelaTribunal::aceita(QStringView codigo) const
{
    const QStringView c = codigo.trimmed();
    if (c.isEmpty())
        return false;
    const char16_t u = c.at(0).unicode();
    const size_t n = qstrlen(codigos);
    // For a table of two codes this accepts "A", "B", "1" and "2". Lower case and "0" fall outside
    // both ranges.
    return (u >= u'A' && u < u'A' + n) || (u >= u'1' && u <= u'9' && size_t(u - u'0') <= n);
}

QString TraduzirCodigo(const TabelaTribunal &tabela, QStringView codigo)
{
    const QStringView c = codigo.trimmed();
    if (c.isEmpty())
        return {};
    const QChar primeiro = c.at(0);
    // Zero means no place found, and the range test below turns it into an empty text. In
    // TabelaSituacaoFuncional "D" is place 4 and gives "2".
    size_t posicao = 0;
    if (primeiro >= QLatin1Char('A') && primeiro <= QLatin1Char('Z'))
        posicao = primeiro.unicode() - u'A' + 1;
    else if (primeiro >= QLatin1Char('1') && primeiro <= QLatin1Char('9'))
        posicao = primeiro.unicode() - u'0';
    return posicao >= 1 && posicao <= qstrlen(tabela.codigos) ? letra(tabela.codigos[posicao - 1])
                                                              : QString();
}

QString ParametrosVinculo(const QStringList &memoVinculos)
{
    QString parametros(100, kBranco);
    for (const QString &linha : memoVinculos) {
        // Thirteen is the marker "[VINC1]=" with its 8 characters plus the five letters. The
        // marker may stand further on in the line, so the letters can still run short and are
        // padded with blanks below.
        if (linha.size() < 13)
            continue;
        for (int n = 1; n <= 9; ++n) {
            const QString marca = QStringLiteral("[VINC%1]=").arg(n);
            const qsizetype at = linha.indexOf(marca);
            if (at < 0)
                continue;
            const QString letras = linha.mid(at + marca.size(), 5);
            for (int i = 0; i < 5; ++i) {
                const QChar c = i < letras.size() ? letras.at(i) : kBranco;
                // Bond 2 fills indexes 10 to 14, and 15 to 19 stay blank. All five places are
                // written each time, so a later line of the same bond also overwrites former
                // letters with blanks.
                parametros[10 * (n - 1) + i] = kTabelasVinculo[i]->letras().contains(c) ? c : kBranco;
            }
        }
    }
    return parametros;
}

QString ParametrosTCMAgente(const QString &paramTcm, const QString &tcmDadosCargo,
                            const QString &parametrosVinculo, const QString &sistema)
{
    bool ok = false;
    const int vinculo = QStringView(sistema).trimmed().toInt(&ok);
    // Bond 3 reads five characters from index 20. A `sistema` that is no number from 1 to 9 leaves
    // an empty view, which caractere reads as blanks.
    const QStringView grupo = ok && vinculo >= 1 && vinculo <= 9
                                  ? QStringView(parametrosVinculo).mid(10 * (vinculo - 1), 5)
                                  : QStringView();
    // Per parameter: its character in PARAMTCM, in the position's TCMDADOS (0: none) and in the bond group.
    static const int fontes[5][3] = {{2, 1, 1}, {3, 2, 2}, {1, 3, 3}, {4, 0, 4}, {5, 0, 5}};
    // The text starts uninitialized, so the loop must write exactly one character for each row of
    // `fontes`, blank or not.
    QString resultado(qsizetype(std::size(fontes)), Qt::Uninitialized);
    QChar *saida = resultado.data();
    for (const auto &f : fontes) {
        QChar c = caractere(paramTcm, f[0]);
        if (c == kBranco && f[1] > 0)
            c = caractere(tcmDadosCargo, f[1]);
        if (c == kBranco)
            c = caractere(grupo, f[2]);
        *saida++ = c;
    }
    return resultado;
}

QString CodigoItemSIM(const QString &codigo, const QString &codTcm, ItemSemRegra semRegra)
{
    const QString tcm = codTcm.trimmed();
    // rightJustified pads but does not cut: "7" becomes "007" and a number of four digits keeps
    // them all.
    if (!tcm.isEmpty())
        return soDigitos(tcm) ? tcm.rightJustified(3, QLatin1Char('0')) : tcm;
    // The accounting item code has the same rules; a code it leaves as it was is one no rule covers.
    const QString c = codigo.trimmed();
    // Case counts: "a1" is not covered and is left to `semRegra`, as is a code that is not two
    // characters long.
    const bool coberto = c.size() == 2 && (c.at(0).isDigit() || QStringLiteral("ABCDEFGHIJLMNOPQRSTUVXZKWY")
                                                                     .contains(c.at(0)));
    if (coberto)
        return TPrincipal::CodigoItemContabil(c);
    return semRegra == ItemSemRegra::Vazio ? QString() : c;
}

QString CodigoItemTribunal(const QString &codItem, const QString &codTcm, const QString &obsEntidade)
{
    // Without this test a blank item would come out as the bare prefix "1" or "2".
    if (codTcm.trimmed().isEmpty() && codItem.trimmed().isEmpty())
        return {};
    const QString prefixo = obsEntidade.contains(QLatin1String("#CAMARA#")) ? QStringLiteral("2") : QStringLiteral("1");
    return prefixo + CodigoItemSIM(codItem, codTcm, ItemSemRegra::CodigoDoEvento);
}

QString ValidaCPFFuncionario(const QString &cpf, bool formaSiai)
{
    const QString c = cpf.trimmed();
    if (c.isEmpty())
        return formaSiai ? QStringLiteral("ERRO = #Número do C.P.F. incompleto   no Funcionário.")
                         : QStringLiteral("ERRO = #Número do C.P.F. incompleto no Funcionário.");
    if (!soDigitos(c))
        return QStringLiteral("ERRO = #Número do CPF não informado.");
    if (c.size() < 11)
        return QStringLiteral("ERRO = #Caracteres do C.P.F. incompletos no Funcionário.");
    // Eleven equal digits satisfy the check-digit arithmetic of a CPF, so they need a refusal of
    // their own before ConfereCPF.
    if (c == QString(11, c.at(0)))
        return QStringLiteral("ERRO = #Caracteres iguais do C.P.F. no Funcionário.");
    if (!TPrincipal::ConfereCPF(c))
        return QStringLiteral("ERRO = #Número do C.P.F. inválido no Funcionário.");
    return QStringLiteral("Ok");
}

QString MensagemCPFFuncionario(const QString &resposta)
{
    if (!resposta.contains(QLatin1String("ERRO")))
        return {};
    // An answer without "#" makes indexOf give -1, so the cut starts at 0 and keeps the beginning
    // of the whole text.
    return resposta.mid(resposta.indexOf(QLatin1Char('#')) + 1).left(30);
}

} // namespace krd::files
