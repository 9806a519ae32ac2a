// The party responsible for the federal files (MANAD, RAIS): kept in the installation file TORVAN.INI after
// its fixed lines, one line per item, "<value>= RESPONSÁVEL <ITEM>", so that every database of the
// installation declares the same accountant.
//
//   ResponsavelArquivos r = leResponsavel(Frm_Principal->MemoInstalacao);   // the page starts with these
//   if (!gravaResponsavel(*Frm_Principal, r, &erro)) ...                     // the operator changed them
#pragma once

#include "selection/estado_selecao.h"

#include <QString>
#include <QStringList>

class TPrincipal;

namespace krd::files::statutory {

// The items stored in the installation's lines (an item without its line is empty).
selection::ResponsavelArquivos leResponsavel(const QStringList &instalacao);
// Replaces (or adds) the item lines; other lines stay as they are.
void guardaResponsavel(QStringList &instalacao, const selection::ResponsavelArquivos &r);
// Writes the items into TORVAN.INI, read again first so that what another workstation wrote stays, and keeps
// the lines in principal.MemoInstalacao. False, with the operator's message in `erro`, when the file cannot
// be written; nothing is changed then.
bool gravaResponsavel(TPrincipal &principal, const selection::ResponsavelArquivos &r, QString *erro);
// What a run does with the party typed on its page: when it differs from the installation's it is kept there
// (a file that cannot be written is told to the operator, kind 4, and the run goes on).
void mantemResponsavel(const selection::ResponsavelArquivos &r);
// The party a federal file declares must be complete before any file exists: name, CNPJ (check digits
// included), date (DDMMAAAA) and address (street, district, CEP, municipality, UF). Throws Recusa naming every
// item missing or wrong; `arquivo` names the file ("MANAD", "RAIS").
void confereResponsavel(const selection::ResponsavelArquivos &r, const QString &arquivo);

} // namespace krd::files::statutory
