// The main window as a widget, for the windows that are parented to it, placed beside it or copy its logo.
#pragma once

#include "data/principal.h"

#include <QWidget>

namespace krd {

// Frm_Principal as a widget; nullptr when there is no main window or it is not a widget (tests of lower
// layers).
inline QWidget *janelaPrincipal()
{
    return dynamic_cast<QWidget *>(Frm_Principal);
}

} // namespace krd
