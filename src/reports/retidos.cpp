/*
 * Maps report kinds to report classes and keeps at most one report object per class in a hash of
 * shared pointers. A report is stored under its class with retem; releaseForKind later finds the
 * class through classForKind and drops the pointer. Several kinds share one class and so one
 * holder: keeping a report for one of them replaces the report kept for another.
 */
#include "reports/retidos.h"

namespace krd::reports {

void HeldReports::retem(const QString &classe, std::shared_ptr<void> objeto)
{
    m_retidos[classe] = std::move(objeto);
}

bool HeldReports::retido(const QString &classe) const
{
    // A class kept with a null pointer counts as not held, hence the second test.
    const auto i = m_retidos.constFind(classe);
    return i != m_retidos.constEnd() && *i;
}

QString HeldReports::classForKind(const QString &tipo, int tag)
{
    static const QHash<QString, QString> classes = {
        {QStringLiteral("ANALÍTICO"), QStringLiteral("TRel_Folha")},
        {QStringLiteral("RES_AGRUPADO"), QStringLiteral("TRel_Folha")},
        {QStringLiteral("RES_POR_SETOR"), QStringLiteral("TRel_Folha")},
        {QStringLiteral("GPS"), QStringLiteral("TRel_Folha")},
        {QStringLiteral("RES_POR_LOTACAO"), QStringLiteral("TRel_Folha")},
        {QStringLiteral("RES_POR_LOTACAOP"), QStringLiteral("TRel_Folha")},
        {QStringLiteral("SINTÉTICO"), QStringLiteral("TRel_FolhaS")},
        {QStringLiteral("FICHA_PESSOAL"), QStringLiteral("TRel_FichaPes")},
        {QStringLiteral("FICHA_FINANCEIRA"), QStringLiteral("TRel_Ficha_Financ")},
        {QStringLiteral("LIST_QUITAÇÃO"), QStringLiteral("TRel_ListQuitfolha")},
        {QStringLiteral("LIST_QUIT13o"), QStringLiteral("TRel_ListQuitfolha13")},
        {QStringLiteral("DEMO_ANUAIS_TRIBMARAN"), QStringLiteral("TRel_TribMaran_AneoI")},
    };
    if (tipo == QLatin1String("13SALARIO") || tipo == QLatin1String("GPS_13SALARIO")) {
        // The tag chooses the class here; any tag other than 1 or 2 yields empty, so nothing is
        // released.
        if (tag == 1)
            return QStringLiteral("TRel_Folha13");
        if (tag == 2)
            return QStringLiteral("TRel_Folha13A");
        return QString();
    }
    return classes.value(tipo);
}

QString HeldReports::releaseForKind(const QString &tipo, int tag)
{
    const QString classe = classForKind(tipo, tag);
    if (classe.isEmpty() || !retido(classe))
        return QString();
    m_retidos.remove(classe);
    return classe;
}

HeldReports &heldReports()
{
    static HeldReports r;
    return r;
}

} // namespace krd::reports
