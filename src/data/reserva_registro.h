// ReservaRegistro: a row of a table held while the operator changes it over a while (from his first change to
// the save or the cancel), with a note of who holds it, so that another workstation's refusal names him.
//
//   krd::ReservaRegistro reserva;
//   reserva.reserva(DM_Cad->ApolloTabFolhaDOS, usuario);  // throws xbase::RecordInUse when someone holds it
//   ...                                                   // edits and posts of that table keep the hold
//   reserva.solta();                                      // or the destructor
//
// The hold is ds::Table::holdRecord (an OFD lock, dropped by the system when the holder dies). The note, the
// holder's "user|host|pid|ISO time", lies in the folder ".KRDRESERVAS" beside the table, one file per holder
// of a record, there for as long as the hold; it only helps name the holder and is never taken for the hold
// itself: a note of a process that is gone (same host) is ignored.
#pragma once

#include "data/bloqueio_banco.h"

#include <QString>

namespace ds {
class Table;
}

namespace krd {

class ReservaRegistro {
public:
    ReservaRegistro() = default;
    ~ReservaRegistro();
    ReservaRegistro(const ReservaRegistro &) = delete;
    ReservaRegistro &operator=(const ReservaRegistro &) = delete;

    // Holds the current record of `tabela` for `usuario`; a hold of another record is released first.
    void reserva(ds::Table &tabela, const QString &usuario);
    void solta();
    bool ativa() const { return m_tabela != nullptr; }
    int registro() const { return m_registro; }

    // Who holds record `registro` of the table file `arquivo`, as noted; an empty usuario when unknown.
    static BloqueioBanco::Detentor detentor(const QString &arquivo, int registro);

private:
    ds::Table *m_tabela = nullptr;
    int m_registro = 0;
    QString m_nota;
};

} // namespace krd
