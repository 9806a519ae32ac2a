/*
 * Classifies pay items from short codes, flags and notes, with functions that keep no state
 * between calls. The code functions work on two-character pseudo codes, two others read the
 * event's FLAGS, and the last lets a servant's withholdings and notes override the accounting
 * class. Where no rule applies the answer is false, an empty text or the input itself.
 */
#include "files/sim/classificacao_item.h"

namespace krd::files {

bool ItemDeRescisao(const QString &codigo)
{
    // The size test keeps out an empty code or a single letter, which contains() would find; the
    // underscores keep two neighbours from forming a code such as "6W".
    return codigo.size() == 2 && QStringLiteral("W6_W7_W8_W9_Y1_Y2_Y3_Y4_Y5").contains(codigo);
}

bool ItemDeDecimo(const QString &codigo)
{
    return codigo.size() == 2 && QStringLiteral("Y6_Y7_Y8_Y9_Y0_YA_YB_YC").contains(codigo);
}

QString DobraItemDecimo(const QString &codigo)
{
    if (codigo == QLatin1String("YA"))
        return QStringLiteral("K8");
    if (codigo == QLatin1String("YB"))
        return QStringLiteral("K9");
    if (codigo == QLatin1String("YC"))
        return QStringLiteral("W1");
    return codigo;
}

QString CodigoBaseItemFixo(const QString &codigo)
{
    // "YA" to "YC" end here with an empty text; passed through DobraItemDecimo first, "YA" becomes
    // "K8" and gives "908".
    if (codigo.size() < 2 || !codigo.at(1).isDigit())
        return {};
    switch (codigo.at(0).unicode()) {
    case u'K':
        return QStringLiteral("90") + codigo.at(1);
    case u'W':
        return QStringLiteral("91") + codigo.at(1);
    case u'Y':
        return QStringLiteral("92") + codigo.at(1);
    default:
        return {};
    }
}

QString TipoItemRemuneratorio(const QString &flags, const QString &natureza)
{
    // FLAGS outranks the nature: "2" with nature "P" is still "D".
    if (flags.startsWith(QLatin1Char('1')))
        return QStringLiteral("R");
    if (flags.startsWith(QLatin1Char('2')))
        return QStringLiteral("D");
    const QString n = natureza.trimmed();
    if (n == QLatin1String("P"))
        return QStringLiteral("R");
    if (n == QLatin1String("D"))
        return QStringLiteral("D");
    return {};
}

QString ClasseDeclarada(const QString &flags)
{
    if (flags.size() < 2 || flags.at(1) == QLatin1Char(' '))
        return {};
    return flags.mid(1, 1);
}

QString ClasseContabilServidor(const QString &classe, const QString &itemContabil, const ServidorClassificacao &s)
{
    QString c = classe;
    const bool salarioFamilia = itemContabil == QLatin1String("0915");
    const bool gestante = s.obsFolha.contains(QLatin1String("GESTANTE"));
    const bool inss = s.inss > 0 || s.obs.contains(QLatin1String("R/INSS"));
    const bool previdencia = s.imposto > 0 || s.obs.contains(QLatin1String("R/PREV"));
    const bool voltaO = s.obsLotacao.contains(QLatin1String("#SF=O#"));
    const bool voltaE = s.obsLotacao.contains(QLatin1String("#SF=E#"));
    const auto extra = [&] { c = voltaO ? QStringLiteral("O") : QStringLiteral("E"); };
    const auto orcamentario = [&] { c = voltaE ? QStringLiteral("E") : QStringLiteral("O"); };
    // The order matters, since a later match overwrites an earlier one. With both INSS and
    // municipal pension, item "0915" ends on orcamentario ("O" without a department note), while
    // another item under "GESTANTE" ends on extra ("E").
    if (inss && salarioFamilia)
        extra();
    if (previdencia && salarioFamilia)
        orcamentario();
    if (previdencia && gestante && !salarioFamilia)
        orcamentario();
    if (inss && gestante && !salarioFamilia)
        extra();
    return c;
}

} // namespace krd::files
