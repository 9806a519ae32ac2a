// Small readers and writers shared by the routines of CalculoEventos.
#pragma once

#include "common/numberformat.h"
#include "platform/dataset/dataset.h"

#include <QString>
#include <QVariant>

namespace krd::calculo {

// The text of a column of the current row, blanks around removed; "" when the dataset or column is missing.
inline QString texto(const ds::DataSet *d, const QString &campo)
{
    if (!d || !d->active())
        return {};
    const ds::Field *f = d->findField(campo);
    return f ? f->asString().trimmed() : QString();
}

inline QString texto(const ds::DataSet *d, QLatin1String campo)
{
    if (!d || !d->active())
        return {};
    const ds::Field *f = d->findField(campo);
    return f ? f->asString().trimmed() : QString();
}

// The number in a column of the current row; 0 when the dataset or column is missing or empty.
inline double numero(const ds::DataSet *d, const QString &campo)
{
    if (!d || !d->active())
        return 0;
    const ds::Field *f = d->findField(campo);
    return f ? f->asFloat() : 0;
}

inline double numero(const ds::DataSet *d, QLatin1String campo)
{
    if (!d || !d->active())
        return 0;
    const ds::Field *f = d->findField(campo);
    return f ? f->asFloat() : 0;
}

// The number as the original's display text shows it, decimal comma and no trailing zeros: 50 -> "50",
// 999.9 -> "999,9", 11.11 -> "11,11". The markers of typed values and rates are compared on this text.
inline QString textoNumero(double valor)
{
    return floatToStr(valor);
}

// A rate text as the rate services write it ("7,65", "27,5") read as a number; 0 when it is not one.
inline double leTaxa(const QString &taxa)
{
    bool ok = false;
    const double v = QString(taxa).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Opens a dataset for the time of a routine and closes it again when the routine opened it.
class Aberto {
public:
    explicit Aberto(ds::DataSet *d) : m_d(d)
    {
        if (m_d && !m_d->active()) {
            m_d->open();
            m_abriu = true;
        }
    }
    ~Aberto()
    {
        if (m_abriu && m_d->active())
            m_d->close();
    }
    Aberto(const Aberto &) = delete;
    Aberto &operator=(const Aberto &) = delete;

private:
    ds::DataSet *m_d;
    bool m_abriu = false;
};

// Sets a column of the current row (the dataset edits); a column the dataset lacks is skipped.
inline void grava(ds::DataSet &d, const QString &campo, const QVariant &valor)
{
    if (ds::Field *f = d.findField(campo))
        f->setValue(valor);
}

inline void grava(ds::DataSet &d, QLatin1String campo, const QVariant &valor)
{
    if (ds::Field *f = d.findField(campo))
        f->setValue(valor);
}

} // namespace krd::calculo
