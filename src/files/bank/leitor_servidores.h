// The run's servants of a registration or payslip file, read from the run's own statement
// (consultaServidores) one row after another. The generator asks for each column it takes before the rows are
// read; the statement then reads only those columns, and a row's values are read where the query keeps them:
// the same values a copy of the whole row by column name would give, without reading or copying the rest.
//
//   LeitorServidores s(ctx, VarianteCredito::Mensal);
//   const Coluna nome = s.coluna("NOME"), nascimento = s.coluna("DTNASC");
//   s.abre();
//   while (s.proximo())
//       use(nome.texto(), nascimento.data());
#pragma once

#include "files/bank/arquivo_banco.h"
#include "platform/sql/query.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace krd::files::bank {

class LeitorServidores;

// A column of the servants' result by the name the whole row gives it: upper case, a payroll column that
// the personnel table also has suffixed "_1" (OBS_1). A column the run's tables lack reads as empty: "", 0,
// no date.
class Coluna {
public:
    Coluna() = default;
    Coluna(const LeitorServidores *leitor, int indice) : m_leitor(leitor), m_indice(indice) {}
    bool existe() const;
    QVariant valor() const;
    QString texto() const { return valor().toString(); }
    double numero() const { return valor().toDouble(); }
    QDate data() const { return valor().toDate(); }

private:
    const LeitorServidores *m_leitor = nullptr;
    int m_indice = -1;
};

class LeitorServidores {
public:
    LeitorServidores(const Context &c, VarianteCredito v);
    // A column the generator takes, asked for before abre(); `alternativa` is read when the result lacks
    // `nome`.
    Coluna coluna(const QString &nome, const QString &alternativa = QString());
    Coluna coluna(const char *nome) { return coluna(QLatin1String(nome)); }
    // Reads the run's servants of `v`. Throws Recusa when a table of the run is missing.
    void abre();
    int quantidade() const { return m_q.recordCount(); }
    // The next servant (the first at the first call); false after the last.
    bool proximo();

    // The field of a column asked for; nullptr when the run's tables lack it.
    const ds::Field *campo(int indice) const { return m_campos[size_t(indice)]; }

private:
    const Context &m_c;
    VarianteCredito m_v;
    QStringList m_nomes, m_alternativas;
    std::vector<const ds::Field *> m_campos;
    sql::Query m_q;
    bool m_inicio = true;
};

inline bool Coluna::existe() const
{
    return m_leitor && m_leitor->campo(m_indice);
}

inline QVariant Coluna::valor() const
{
    const ds::Field *f = m_leitor ? m_leitor->campo(m_indice) : nullptr;
    return f ? f->value() : QVariant();
}

} // namespace krd::files::bank
