// The line store "KRDW9935.DBF" of the database folder: every line the court files wrote, by kind (ID) and
// year-month (AM), so that a month generated again replaces its own lines and a fact reported once is found
// in any month.
//
//   ArmazemLinhas linhas(ctx);                       // the session's connection, the run's AM and clock
//   linhas.limpaTipo(QStringLiteral("AP951"));       // first: the kind's rows of the run's month go
//   ChavesLinhas ap = linhas.chaves(QStringLiteral("AP951"), 1, 63);   // keys of every stored month
//   ...
//   if (!ap.contem(chave)) { write the line; linhas.GravarLinhaSIM(QStringLiteral("AP951"), li, linha); }
//   linhas.descarrega();                             // at the end of the kind's pass
//
// Stored lines are kept in memory and appended in batches, each batch in one write that becomes visible as a
// whole (a run cut short leaves whole rows only, which the next run of the month deletes like any other). Every
// read and delete of the store writes what is pending first; so does the destructor.
// Keys are held in memory for the run (no scratch tables in the shared folder) and compared whole: a key is a
// slice of the line padded with blanks to its width, so two lines that share a shorter prefix never match.
#pragma once

#include "files/contexto.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sql {
class Connection;
} // namespace sql

namespace xbase {
class Table;
} // namespace xbase

namespace krd::files {

// How a kind compares its keys when a field may be written in more than one form (an act number padded
// with zeros by one route and with blanks by the other): the slice put, in its place, in the form both give.
using FormaChave = std::function<void(QString &fatia)>;

// The keys of one kind: those of stored lines and those written in this run. A month's run holds a few hundred
// thousand keys: their characters are kept together in one block and found through an open-addressing table of
// their hashes, with no object per key.
class ChavesLinhas {
public:
    ChavesLinhas() = default;
    ChavesLinhas(int inicio, int largura, FormaChave forma = {})
        : m_inicio(inicio), m_largura(largura), m_forma(std::move(forma))
    {
    }
    // The key of a line: characters inicio .. inicio + largura - 1 (from 1), blanks past the line's end, in
    // the kind's form.
    QString chave(const QString &linha) const;
    // The same of a line given by its Windows-1252 bytes, laid out in `chave` (its room used again).
    const QString &chaveDosBytes(QByteArrayView windows1252, QString &chave) const;
    // A slice already cut and padded to the width made its key, in its place.
    void formaDaChave(QString &fatia) const
    {
        if (m_forma)
            m_forma(fatia);
    }
    bool contem(QStringView chave) const { return marcas(chave) >= 0; }
    // True when the key was not there yet.
    bool adiciona(QStringView chave) { return adicionaMarcada(chave, 0) < 0; }
    // A key may carry two marks (bits 0 and 1) beside it, so that one set tells apart the keys its caller put
    // in for different reasons (this run's from the stored ones) with one look-up.
    // Adds the key with `marcas` when it is not there yet and returns -1; otherwise returns the marks it has.
    int adicionaMarcada(QStringView chave, int marcas);
    // The marks of a key; -1 when it is not there.
    int marcas(QStringView chave) const;
    // Where a key is, to read and add its marks without looking it up again (until a key is added); -1 when
    // it is not there.
    qsizetype lugar(QStringView chave) const;
    int marcasEm(qsizetype lugar) const { return int(m_entradas[size_t(lugar)].lugar >> kBitsLugar); }
    void marcaEm(qsizetype lugar, int marcas)
    {
        m_entradas[size_t(lugar)].lugar |= quint32(marcas & 3) << kBitsLugar;
    }
    // Adds marks to a key that is there; false when it is not.
    bool marca(QStringView chave, int marcas);
    // Takes marks off every key.
    void desmarca(int marcas);
    qsizetype size() const { return m_quantas; }
    void reserve(qsizetype n);

private:
    // Eight bytes, so that the table of a month's keys stays small enough to be found in the processor's cache.
    struct Entrada {
        quint32 hash = 0;
        quint32 lugar = 0; // 1 + where the key is in m_texto (its length, then its characters), the marks
                           // above it; 0: free
    };
    static constexpr int kBitsLugar = 30;
    static constexpr quint32 kLugar = (1u << kBitsLugar) - 1;
    // The place of the entry holding the key, or of the free one where it would go.
    size_t procura(QStringView chave, quint32 hash) const;
    void redistribui(qsizetype entradas);

    int m_inicio = 1;
    int m_largura = 0;
    FormaChave m_forma;
    std::vector<Entrada> m_entradas; // a power of two, never more than half used
    std::vector<char16_t> m_texto; // each key's length, then its characters
    qsizetype m_quantas = 0;
};

class ArmazemLinhas {
public:
    // The table's name in the database folder.
    static const QString kTabela;
    // The DT of imported lines.
    static const QString kDataImportada;

    // On the context's connection, for its year and month (Context::anoMes), stamped by its clock.
    explicit ArmazemLinhas(const Context &c);
    ArmazemLinhas(sql::Connection &db, const QString &anoMes, Relogio relogio = {});
    ~ArmazemLinhas();
    ArmazemLinhas(const ArmazemLinhas &) = delete;
    ArmazemLinhas &operator=(const ArmazemLinhas &) = delete;

    const QString &anoMes() const { return m_anoMes; }

    // Deletes the kind's rows of the run's year and month; returns how many.
    int limpaTipo(const QString &id);
    // Deletes the run month's rows of each kind (the rollback of a month); returns how many.
    int limpaMes(const QStringList &ids);
    // Stores one line: ID, AM, DT "ddmmyyyyHHmm" by the clock (or `dt` when given, "999999999999" for an
    // imported line), LI, and the line's characters 1-250, 251-500, 501-750 and 751-1000 in C1..C4 (the rest
    // is not stored).
    void GravarLinhaSIM(const QString &id, const QString &li, const QString &linha, const QString &dt = QString());
    // The same, by the clock, of a line given by its Windows-1252 bytes (one a character): where the table's
    // code page is 1252 they are stored as they are; otherwise the line they are is stored as above.
    void GravarLinhaSIM(const QString &id, const QString &li, std::string_view windows1252);
    // Writes the lines not yet in the table.
    void descarrega();
    // The keys of every stored line of a kind (all months of the folder, this one included): characters
    // inicio .. inicio + largura - 1 of the line.
    ChavesLinhas chaves(const QString &id, int inicio, int largura, FormaChave forma = {});
    // Every stored line of a kind (all months of the folder).
    QStringList linhas(const QString &id);

    // Packs the table: every hold of the session's connection is let go and the table is opened exclusively.
    // Tries `tentativas` times, showing "Aguarde " + the attempt in the progress and waiting `esperaMs`
    // between attempts; returns false when every attempt failed (the rows stay deleted, only not yet
    // removed from the file) after telling the operator so.
    bool compacta(const Progresso &progresso = {});
    int tentativas = 5;
    int esperaMs = 400;

private:
    // A live row of a kind: its record, and whether it is of the run's month.
    struct Registro {
        int numero;
        bool doMes;
    };
    using Registros = std::vector<Registro>;

    xbase::Table &tabela();
    // The kind's live rows, ascending (nullptr when it has none); the rows appended since by other processes
    // read first.
    Registros *doTipo(const QString &id);
    // The line by its text, or by its Windows-1252 bytes (`linha` then unused).
    void grava(const QString &id, const QString &li, const QString &linha, const QString &dt,
               const std::string_view *windows1252);
    // Part 0..3 of a line (C1..C4) of its bytes in the table's code page as putText() stores its text, in a
    // record whose part is blank; false, nothing written, when they do not fit.
    bool poeBytes(char *registro, int parte, std::string_view bytes);
    // The DT of the clock's minute.
    const QString &momento();
    // Reads the kind and month of records de .. ate into m_tipos.
    void le(int de, int ate);
    Registros &tipoDe(const char *registro);
    // Drops what was read of the table.
    void esquece();

    sql::Connection &m_db;
    QString m_anoMes;
    Relogio m_relogio;
    // The table, opened on first use; its field numbers of ID, AM, DT, LI, C1..C4.
    std::unique_ptr<xbase::Table> m_tabela;
    int m_campos[8] = {};
    // Where C1..C4 lie in a record, when first needed (length 0: not yet).
    struct Parte {
        int offset = 0, length = 0;
    } m_partes[4];
    // The lines not yet written, as the table's records; a blank record.
    std::string m_pendentes, m_branco;
    // A record with the ID, AM and DT of the last line stored (empty: none yet): the lines that follow share
    // them.
    std::string m_modelo;
    QString m_modeloId, m_modeloDt;
    // The live rows by kind (the ID as stored): the table is read once, when first asked, every record's page
    // touched once; the rows this object appends and deletes are kept here as they are written, those other
    // processes append are read when the count has grown. Records read: m_lidos (-1: not read yet).
    std::unordered_map<std::string, Registros> m_tipos;
    int m_lidos = -1;
    std::string m_mesArmazenado; // AM of the run's month as stored
    Registros *m_ultimoTipo = nullptr;
    std::string m_ultimoId;
    // The clock's last minute (minutes since the epoch without a clock of the store's own, else of its local
    // day and time) and its DT.
    qint64 m_minuto = 0;
    QString m_dt;
};

} // namespace krd::files
