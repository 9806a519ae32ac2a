/*
 * Converts between month codes, numbers and full names, and builds or expands the names of the
 * database tables. The conversions rest on a code's position in SiglaMes, and the 0 that
 * NumeroDoMes gives for an unknown code ends as an empty string in its callers here.
 * AjustaNomeTabelas replaces templates anywhere in a text, while ExpandeModelo takes one file name
 * apart and knows more extensions. No function keeps state between calls.
 */
#include "data/tablenames.h"

#include <QDir>

namespace krd {

const QStringList SiglaMes = {QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"),
                              QStringLiteral("ABR"), QStringLiteral("MAI"), QStringLiteral("JUN"),
                              QStringLiteral("JUL"), QStringLiteral("AGO"), QStringLiteral("SET"),
                              QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ")};

namespace {

// Must stay in the order of SiglaMes, since MesExtenso uses the position found there as an index
// here.
const QStringList &nomesExtensos()
{
    static const QStringList nomes = {
        QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
        QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    return nomes;
}

QString doisDigitos(int n)
{
    // Two is a minimum width: 5 gives "05", but 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

int NumeroDoMes(const QString &codigo)
{
    // indexOf gives -1 for an unknown code, which the added 1 turns into 0; " mar " is found at 2
    // and gives 3.
    return static_cast<int>(SiglaMes.indexOf(codigo.trimmed().toUpper())) + 1;
}

QString MesNumero(const QString &codigo)
{
    const int n = NumeroDoMes(codigo);
    return n > 0 ? doisDigitos(n) : QString();
}

QString NomeMes(int mes)
{
    return mes >= 1 && mes <= 12 ? SiglaMes.at(mes - 1) : QString();
}

QString ExtensaoMes(int mes)
{
    return NomeMes(mes);
}

QString MesExtenso(const QString &codigo)
{
    const int n = NumeroDoMes(codigo);
    return n > 0 ? nomesExtensos().at(n - 1) : QString();
}

QString MesCompetencia(const QString &codigo)
{
    return MesNumero(codigo);
}

QString AjustaNomeTabelas(const QString &texto, const QString &entidade, const QString &mes)
{
    static const QString prefixo = QStringLiteral("KRDDXX");
    static const QString extensao = QStringLiteral(".MMM");
    QString out;
    out.reserve(texto.size());
    const qsizetype n = texto.size();
    // One pass from left to right that never rescans what it inserted. With entity "01" and month
    // "MAR", "krddxx02.mmm" becomes "krdd0102.MAR". Near the end mid() returns a shorter piece,
    // which cannot equal a template, so no bounds check is needed.
    for (qsizetype i = 0; i < n;) {
        if (texto.mid(i, prefixo.size()).compare(prefixo, Qt::CaseInsensitive) == 0) {
            out += texto.mid(i, 4); // the prefix keeps its own letter case
            out += entidade;
            i += prefixo.size();
            continue;
        }
        // ".MMM" only as a whole extension, so that a column such as A.MMMX is left alone.
        if (texto.mid(i, extensao.size()).compare(extensao, Qt::CaseInsensitive) == 0 &&
            (i + extensao.size() >= n || !isWordChar(texto.at(i + extensao.size())))) {
            out += QLatin1Char('.');
            // Inserted as given, while ExpandeModelo trims and upper-cases its month.
            out += mes;
            i += extensao.size();
            continue;
        }
        out += texto.at(i);
        ++i;
    }
    return out;
}

QString ExtensaoComplementar(int mes)
{
    return mes >= 1 && mes <= 12 ? QStringLiteral("C") + doisDigitos(mes) : QString();
}

QString ExtensaoDecimo(int ano)
{
    // The second remainder keeps the result in 0..99 for a negative year too: -1 gives 99. Years a
    // century apart share an extension.
    return QStringLiteral("D") + doisDigitos(((ano % 100) + 100) % 100);
}

QString NomeTabelaEntidade(const QString &entidade, int numero, const QString &extensao)
{
    return QStringLiteral("KRDD") + entidade + doisDigitos(numero) + QLatin1Char('.') + extensao;
}

QString ExpandeModelo(const QString &modelo, const QString &entidade, const QString &mes, int ano)
{
    QString base = modelo;
    QString ext;
    const qsizetype ponto = modelo.lastIndexOf(QLatin1Char('.'));
    if (ponto >= 0) {
        base = modelo.left(ponto);
        ext = modelo.mid(ponto + 1);
    }
    if (base.size() >= 6 && base.left(4).compare(QLatin1String("KRDD"), Qt::CaseInsensitive) == 0 &&
        base.mid(4, 2).compare(QLatin1String("XX"), Qt::CaseInsensitive) == 0)
        base = base.left(4) + entidade + base.mid(6);
    // Only a whole extension counts, and the complementary one is matched by exact case: "Cmm" and
    // "CMM" expand, "cmm" stays as it is.
    if (ext.compare(QLatin1String("MMM"), Qt::CaseInsensitive) == 0)
        ext = mes.trimmed().toUpper();
    else if (ext.compare(QLatin1String("Cmm"), Qt::CaseSensitive) == 0 ||
             ext.compare(QLatin1String("CMM"), Qt::CaseSensitive) == 0)
        ext = ExtensaoComplementar(NumeroDoMes(mes));
    else if (ext.compare(QLatin1String("DYY"), Qt::CaseInsensitive) == 0)
        ext = ExtensaoDecimo(ano);
    return ponto >= 0 ? base + QLatin1Char('.') + ext : base;
}

QString PastaAnoAnterior(const QString &pasta, int ano)
{
    QString base = QDir::fromNativeSeparators(pasta);
    // Without this, the last separator would be the trailing one and the year folder would not be
    // replaced.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const qsizetype barra = base.lastIndexOf(QLatin1Char('/'));
    if (barra < 0)
        return QString();
    // The last folder is replaced whatever its name; the new one comes from ano alone.
    // "/dados/2007/" with 2007 keeps "/dados/" and gives "/dados/2006/".
    return base.left(barra + 1) + QStringLiteral("%1").arg(ano - 1, 4, 10, QLatin1Char('0')) + QLatin1Char('/');
}

} // namespace krd
