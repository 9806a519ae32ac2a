// What the SIAI and eContas generators share to read the database folder: rows by column name, the tests
// their fields take and the dates as the tables keep them.
#pragma once

#include "data/leitura_campos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <memory>

namespace sql {
class Statement;
}

namespace krd::kinds {
struct Context;
class LinhasSelecionadas;
} // namespace krd::kinds

namespace krd::files {
struct Context;
class Critica;
class Registro;
}

namespace krd::files::court {

// The rows of a select, one map per row, every column by its name in upper case (the first of a repeated
// name).
QList<QVariantMap> consulta(const Context &c, const QString &sql, const QVariantMap &parametros = {});
// The rows of a select read one at a time, each column by its number (found once by name), with no map per
// row: the values as consulta() gives them.
class LeituraConsulta {
public:
    LeituraConsulta(const Context &c, const QString &sql, const QVariantMap &parametros = {});
    ~LeituraConsulta();
    // The first column of that name (case ignored); -1, whose values are null, when there is none.
    int coluna(const char *nome) const;
    bool proxima();
    QVariant valor(int coluna) const;
    // As texto() and dataDe() read a map's column.
    QString texto(int coluna) const { return valor(coluna).toString().trimmed(); }
    QDate data(int coluna) const;

private:
    std::unique_ptr<sql::Statement> m_st;
};

// Whether the table exists in the context's folder.
bool existeTabela(const Context &c, const QString &nome);
// Refuses the run (Recusa naming the first missing one) unless the folder holds every table of `nomes`.
void exigeTabelas(const Context &c, std::initializer_list<const char *> nomes);

// A column of a row as a date (null when blank or not a date; "30/12/1899", the blank date of the stored tables,
// is blank too); as trimmed text it is krd::texto (data/leitura_campos.h).
QDate dataDe(const QVariantMap &linha, const char *coluna);
QDate dataDoValor(const QVariant &valor);

// Whether the text is a whole number the fixed-width fields take: digits only, at least one.
bool ehNumero(const QString &texto);

// The value in cents, rounded half away from zero.
qint64 centavos(double valor);
// An amount of an unsigned field: a negative one is logged as an error naming `nome` and left out of the
// record (the caller's record is then not written).
void valor(Critica &critica, Registro &registro, const char *campo, qint64 centavos, const QString &nome);

} // namespace krd::files::court
