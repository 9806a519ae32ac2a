/*
 * Converts the packed text of an employee record to and from the pieces a window edits, keeping no
 * state between calls. The court code functions share the alphabets below, while the composite
 * columns are split and joined by the same position tables. Both registration functions build a
 * six-digit text and pass it to DigitoModulo11 for the final digit. Input that does not fit gives
 * -1, blanks, an empty string or the text itself.
 */
#include "registry/cadpessoal_regras.h"

#include "common/checkdigits.h"

#include <QDir>

namespace krd {

namespace {

// The leading blank holds index 0, so a stored blank (0) and an unknown character (-1) both fall
// below 1. Letter order fixes the meaning of stored codes and must not change.
const QString kAlfabetos[5] = {QStringLiteral(" ABCDEFGHIJKLMNOPQ"), QStringLiteral(" ABCDEFGHIJ"),
                               QStringLiteral(" ABCDEFGHI"), QStringLiteral(" ABCDEF"),
                               QStringLiteral(" AB")};
// There is no K: item 9 is J, item 10 is L and item 11 is M.
const QString kAlfabeto2RN = QStringLiteral(" ABCDEFGHIJLM");

bool ehRN(const QString &uf)
{
    return uf.trimmed().compare(QLatin1String("RN"), Qt::CaseInsensitive) == 0;
}

// Uses the basic tables without looking at the state, so L in position 2 becomes a blank here.
// posicao must be 1 to 5.
QChar noAlfabeto(QChar c, int posicao)
{
    return kAlfabetos[posicao - 1].contains(c) ? c : QLatin1Char(' ');
}

} // namespace

QString AlfabetoParamTCM(int posicao, const QString &uf)
{
    if (posicao < 1 || posicao > 5)
        return {};
    if (posicao == 2 && ehRN(uf))
        return kAlfabeto2RN;
    return kAlfabetos[posicao - 1];
}

ItensParamTCM DecodificaParamTCM(const QString &codigo, const QString &uf)
{
    ItensParamTCM itens{-1, -1, -1, -1, -1};
    for (int n = 1; n <= 5 && n <= codigo.size(); ++n) {
        const qsizetype p = AlfabetoParamTCM(n, uf).indexOf(codigo.at(n - 1));
        // C in position 1 is found at index 3 and gives item 2.
        if (p >= 1)
            itens[size_t(n - 1)] = int(p) - 1;
    }
    return itens;
}

QString CodificaParamTCM(const ItensParamTCM &itens, const QString &uf)
{
    QString codigo;
    for (int n = 1; n <= 5; ++n) {
        const QString alfabeto = AlfabetoParamTCM(n, uf);
        const int i = itens[size_t(n - 1)];
        // The upper test stops after the last letter: in position 5 (" AB") item 1 gives B, while
        // item 2 gives a blank.
        codigo += i >= 0 && i + 1 < alfabeto.size() ? alfabeto.at(i + 1) : QLatin1Char(' ');
    }
    return codigo;
}

QString CodigoPadraoParamTCM(const QStringList &memoVinculos, const QString &sistema)
{
    // Bond n owns the ten characters from (n - 1) * 10, of which the first five carry its code.
    QString blocos(100, QLatin1Char(' '));
    for (const QString &linha : memoVinculos) {
        for (int n = 1; n <= 9; ++n) {
            const QString chave = QStringLiteral("[VINC%1]=").arg(n);
            const qsizetype at = linha.indexOf(chave);
            // Thirteen is the eight characters of the tag plus five letters.
            if (at < 0 || linha.size() < 13)
                continue;
            const QString c = linha.mid(at + chave.size(), 5).leftJustified(5, QLatin1Char(' '));
            const int b = (n - 1) * 10;
            // The letters change order here: "ABCDE" becomes "CABD ", the E being dropped because
            // position 5 knows only A and B.
            blocos[b] = noAlfabeto(c[2], 1);
            blocos[b + 1] = noAlfabeto(c[0], 2);
            blocos[b + 2] = noAlfabeto(c[1], 3);
            blocos[b + 3] = noAlfabeto(c[3], 4);
            blocos[b + 4] = noAlfabeto(c[4], 5);
            blocos[b + 5] = QLatin1Char(' ');
        }
    }
    const QString s = sistema.trimmed();
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok || n < 1 || n > 9)
        return QString(5, QLatin1Char(' '));
    return blocos.mid((n - 1) * 10, 5);
}

// ---- Composite columns ----

const ColunaComposta kContaBanco{"CONTABANCO",
                                 {{"EditBanco", 1, 3}, {"EditAgencia", 4, 5}, {"EditConta", 9, 12}}};
const ColunaComposta kEndereco{"ENDERECO", {{"EditEndereco", 1, 30}, {"EditNumEnd", 31, 5}}};
const ColunaComposta kCartProf{"CARTPROF",
                               {{"EditNumCTPS", 1, 7}, {"EditSerieCTPS", 8, 4}, {"EditUfCTPS", 12, 2}}};
const ColunaComposta kTitEleitor{"TITELEITOR",
                                 {{"EditTitulo", 1, 14}, {"EditZona", 15, 3}, {"EditSecao", 18, 3}}};
const ColunaComposta kCodEsc{"CODESC", {{"EditLocal1", 1, 3}, {"EditLocal2", 4, 3}}};
const ColunaComposta kObs{"OBS", {{"EditOBS", 1, 28}, {"EditMarca", 29, 2}}};

const QList<const ColunaComposta *> &ColunasCompostas()
{
    // Holds the addresses of the constants above, not copies.
    static const QList<const ColunaComposta *> todas = {&kContaBanco, &kEndereco, &kCartProf,
                                                        &kTitEleitor, &kCodEsc,   &kObs};
    return todas;
}

namespace {
// Leading blanks stay, since they are part of the stored positions.
QString semBrancosFinais(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}
} // namespace

QStringList DivideComposta(const ColunaComposta &coluna, const QString &valor)
{
    QStringList partes;
    // Reading past the end of a short value gives an empty part, so the result has one entry per
    // part of the column.
    for (const ParteComposta &p : coluna.partes)
        partes << semBrancosFinais(valor.mid(p.inicio - 1, p.tamanho));
    return partes;
}

QString JuntaComposta(const ColunaComposta &coluna, const QStringList &partes, const QString &anterior)
{
    QString valor = anterior;
    for (qsizetype i = 0; i < coluna.partes.size(); ++i) {
        const ParteComposta &p = coluna.partes[i];
        // Widen first, so that the replacement below has characters to overwrite at its full
        // width.
        if (valor.size() < p.inicio - 1 + p.tamanho)
            valor = valor.leftJustified(p.inicio - 1 + p.tamanho, QLatin1Char(' '));
        // A part missing from the list blanks its place instead of keeping the old text.
        const QString parte = i < partes.size() ? partes[i] : QString();
        valor.replace(p.inicio - 1, p.tamanho, parte.leftJustified(p.tamanho, QLatin1Char(' '), true));
    }
    return semBrancosFinais(valor);
}

// ---- Registration number ----

QString CompletaMatricula(const QString &digitado)
{
    const QString t = digitado.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return {};
    if (t.size() >= 8)
        return t;
    // Hyphens go before the conversion, so "12-3" is read as 123 and "-5" as 5.
    QString digitos = QString(t).remove(QLatin1Char('-')).trimmed();
    bool ok = false;
    const qlonglong numero = digitos.toLongLong(&ok);
    if (!ok || numero < 0)
        return t;
    // The width 6 only pads; left(6) cuts a seven-digit number to its first six digits.
    const QString seis = QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0')).left(6);
    return seis + QLatin1Char('-') + DigitoModulo11(seis);
}

QString NovaMatricula(const QString &ano, int seqMatric)
{
    // The six-digit form needs a four-digit year and a sequence of at most 9998, because the width
    // pads but does not cut.
    const QString seis = ano.mid(2, 2) + QStringLiteral("%1").arg(seqMatric + 1, 4, 10, QLatin1Char('0'));
    return seis + QLatin1Char('-') + DigitoModulo11(seis);
}

// ---- Tax tags ----

QString AjustaMarcasImposto(const QString &obs, const ChavesCalculo &chaves)
{
    const std::pair<const QString *, const char *> marcas[] = {
        {&chaves.inss, "/1"}, {&chaves.irrf, "/2"}, {&chaves.prev, "/3"}, {&chaves.salfam, "/5"}};
    QString texto = obs;
    // New tags are collected apart and joined at the end, so they follow the table's order and a
    // tag already present keeps its place.
    QString novas;
    for (const auto &[chave, marca] : marcas) {
        const QString m = QLatin1String(marca);
        const bool informado = chave->trimmed() == QLatin1String("S");
        const qsizetype at = texto.indexOf(m);
        if (informado && at < 0)
            novas += m;
        else if (!informado && at >= 0)
            texto.remove(at, m.size());
    }
    return texto + novas;
}

// ---- Other rules ----

QString LimpaNome(const QString &nome)
{
    QString n = nome;
    // One pass only halves a run (four blanks become two), hence the loop.
    while (n.contains(QLatin1String("  ")))
        n.replace(QLatin1String("  "), QLatin1String(" "));
    if (n.startsWith(QLatin1Char(' ')))
        n.remove(0, 1);
    return n;
}

bool FuncionarioDemitido(const QString &obsPessoal)
{
    return obsPessoal.contains(QLatin1String("DEMISSAO")) || obsPessoal.contains(QLatin1String("RESCICAO"));
}

QString ArquivoFoto(const QString &pastaFotos, const QString &matricula)
{
    const QString seis = matricula.left(6);
    if (seis.size() != 6)
        return {};
    // isDigit also accepts digits of other scripts; the limit of 127 leaves only 0 to 9 for the
    // file name.
    for (QChar c : seis)
        if (!c.isDigit() || c.unicode() > 127)
            return {};
    return QDir(pastaFotos).filePath(seis + QStringLiteral(".jpg"));
}

} // namespace krd
