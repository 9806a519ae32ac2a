// The court parameters of an entity: lines of the entity register's memo TEXTO (KRDD9903.DBF), beside its
// other tagged lines such as "[DES_IR_AP]". Two kinds:
//   "[VINC1]=ABCDA" .. "[VINC9]=..."  the court letters of each bond (forma de ingresso, relação, situação
//                                      funcional, regime jurídico, regime previdenciário)
//   "[41]=..." .. "[46]=..."           the laws of the court personnel files, one line each
// The login reads them into Frm_Principal->MemoVinculos; the settings window's page "Parâmetros do Tribunal"
// shows and saves them, leaving every other line of TEXTO as it is.
#pragma once

#include <QString>
#include <QStringList>

namespace krd {

// A bond line holds "[VINC" + 1..9 + "]=" anywhere (as the SIM routines look for it); a law line starts with
// "[41]=" .. "[46]=".
bool LinhaParametroTribunal(const QString &linha);
// The court lines of a TEXTO, in their order.
QStringList ParametrosTribunal(const QStringList &texto);
// TEXTO with its court lines replaced by `linhas`: they take the place of the first court line (or go to the
// end when there was none); every other line stays where it was.
QStringList SubstituiParametrosTribunal(const QStringList &texto, const QStringList &linhas);
// Empty when a line the operator typed may be stored; otherwise the message that refuses it.
QString ConfereParametroTribunal(const QString &linha);
// The lines typed on the settings page made ready to store: blank lines dropped, trailing blanks cut, bond
// lines filled with blanks to their five letters. Empty, with `erro` set to the message, at the first line
// ConfereParametroTribunal refuses.
QStringList PreparaParametrosTribunal(const QStringList &digitadas, QString *erro);

// Writes `novas` as the court lines of the entity register of the folder (its first record), under the
// record's lock and from what the file holds at that moment. When the court lines stored there are no longer
// `anteriores` (another workstation saved meanwhile) nothing is written and false comes back. `texto`
// receives the TEXTO the file holds afterwards. Throws xbase::Error when the table cannot be written.
bool GravaParametrosTribunal(const QString &pasta, const QStringList &anteriores, const QStringList &novas,
                             QStringList *texto = nullptr);

// TEXTO as lines (CR LF or LF) and back (CR LF, as the memo is stored).
QStringList LinhasDoTexto(const QString &texto);
QString TextoDasLinhas(const QStringList &linhas);

} // namespace krd
