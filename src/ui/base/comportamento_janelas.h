// What every window of the program does alike, installed once on the application by the program:
//   - a window opens inside the available area of its screen, title bar included (one larger than the area
//     at its top left), also when it placed itself right after it was shown;
//   - Enter on a focused button presses it, as Space does;
//   - the mouse wheel changes no combo or spin box that has not the focus (it scrolls the page holding it);
//   - a file dialog's list shows its dates in the program's language (Qt formats them with the system's).
#pragma once

class QObject;
class QWidget;

namespace krd {

// Installs it once; the object returned is the application's filter (deleting it removes it).
QObject *instalaComportamentoJanelas();

// Moves a top-level window into the available area of its screen.
void encaixaNaTela(QWidget *janela);

} // namespace krd
