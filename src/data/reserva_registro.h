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
// itself: a note of a process that is gone (same host) is ignored. A pass over a table (the mass update of an
// event, the length-of-service bonus) leaves one NotaReserva for all the rows it holds.
#pragma once

#include "data/bloqueio_banco.h"

#include <QList>
#include <QString>

namespace ds {
class Table;
}

namespace krd {

// The note of a holder, there for as long as the object lives: of one record, or of a pass over a table that
// holds its rows (those listed, or any row one after the other when the list is empty). It holds nothing.
class NotaReserva {
public:
    NotaReserva() = default;
    NotaReserva(const QString &arquivo, const QString &usuario, int registro);
    NotaReserva(const QString &arquivo, const QString &usuario, const QList<int> &registros);
    ~NotaReserva() { remove(); }
    NotaReserva(const NotaReserva &) = delete;
    NotaReserva &operator=(const NotaReserva &) = delete;
    NotaReserva(NotaReserva &&o) noexcept;
    NotaReserva &operator=(NotaReserva &&o) noexcept;
    void remove();

private:
    void escreve(const QString &nome, const QByteArray &texto);
    QString m_arquivo;
};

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
    NotaReserva m_nota;
};

} // namespace krd
