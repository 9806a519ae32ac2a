/*
 * Keeps one list of kinds, unique by kind text; replacing one keeps its place.
 */
#include "kinds/registro.h"

namespace krd::kinds {

namespace {
QList<Kind> &tipos()
{
    static QList<Kind> t;
    return t;
}
} // namespace

void registerKind(const Kind &kind)
{
    for (Kind &t : tipos())
        if (t.kind == kind.kind) {
            t = kind;
            return;
        }
    tipos().append(kind);
}

const QList<Kind> &registeredKinds()
{
    return tipos();
}

// The pointer leads into the list, so use it before the next registerKind().
const Kind *findKind(const QString &kind)
{
    for (const Kind &t : tipos())
        if (t.kind == kind)
            return &t;
    return nullptr;
}

} // namespace krd::kinds
