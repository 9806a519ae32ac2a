// The search windows that the position and department windows open (positions, occupations, departments).
// They live with the other search windows; the program installs them here, so that these windows need not
// know them. A window whose search is not installed does not show the button that would open it.
//
//   krd::localizadores().cargo = [](QWidget *dono) { ...; return codigoEscolhido; };
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace krd {

struct Localizadores {
    // The chosen position code; empty when the operator chose nothing.
    std::function<QString(QWidget *dono)> cargo;
    // The chosen CBO; empty when nothing was chosen.
    std::function<QString(QWidget *dono)> cbo;
    // The chosen department code: sectors of `secretaria` (its three-character number) when `setores`,
    // secretarias otherwise; empty when nothing was chosen.
    std::function<QString(QWidget *dono, bool setores, const QString &secretaria)> lotacao;
};

Localizadores &localizadores();

} // namespace krd
