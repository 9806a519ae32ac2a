// The critique listings of the SIM tables: before the court's tables leave, one listing per kind of table
// checks the registry data the table carries and writes what it finds into the run's critique log, one block
// each: an empty line, 50 "-", the centred title, 50 "-", the records' headings, messages and markers, and the
// totals line between two rulers ("Registros Gravados" stays "0000": a listing writes no table).
//
//   ListagensSIM l(contexto, opcoes);        // contexto.criticas open; the month's reference data read once
//   l.ListarCriticasAgentesPublicos();       // any listing, alone or after any other
//   ListarCriticasSIM(contexto, opcoes);     // every listing, in the order of the kinds
//
// Checks only write messages: no listing stops on bad data, and none changes a table.
#pragma once

#include "files/contexto.h"
#include "files/sim/tabelas_sim.h"

#include <memory>

namespace krd::files {

class ListagensSIM {
public:
    // Reads the month's selected servants and the reference data; with the accounting integration active (years
    // after 2006) also the accounting departments, managers and daily allowances of the month. The context's
    // critique log must be open.
    ListagensSIM(const Context &contexto, const OpcoesTabelasSIM &opcoes);
    ~ListagensSIM();
    ListagensSIM(const ListagensSIM &) = delete;
    ListagensSIM &operator=(const ListagensSIM &) = delete;

    void ListarCriticasAgentesPublicos();
    void ListarCriticasDesligamentos();
    // Holds each re-admission of the month against the terminations of DS.DBF in the tables' folder.
    void ListarCriticasReintegracao();
    void ListarCriticasItensRemuneratorios();
    void ListarCriticasExtincaoItens();
    void ListarCriticasConcessaoItens();
    void ListarCriticasSuspensaoItens();
    void ListarCriticasFolha();
    void ListarCriticasAgentesFolha();

    // The accounting files of the month's managers (".100") and daily allowances (".080") were read.
    bool temGestores() const;
    bool temDiarias() const;
    void ListarCriticasGestor();
    void ListarCriticasDiarias();

    struct Dados;

private:
    std::unique_ptr<Dados> d;
};

// Every listing in the order of the kinds (AP .. AF), then the two accounting cross-checks when their files were
// read.
void ListarCriticasSIM(const Context &contexto, const OpcoesTabelasSIM &opcoes);

} // namespace krd::files
