// Small readers and writers shared by the routines of CalculoEventos.
#pragma once

#include "common/numberformat.h"
#include "platform/dataset/columnreader.h"
#include "platform/dataset/dataset.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <iterator>
#include <vector>

namespace krd::calculo {

// The text of a column of the current row, blanks around removed; "" when the dataset or column is missing.
inline QString texto(const ds::DataSet *d, const QString &campo)
{
    if (!d || !d->active())
        return {};
    const ds::Field *f = d->findField(campo);
    return f ? f->asString().trimmed() : QString();
}

inline QString texto(const ds::DataSet *d, QLatin1String campo)
{
    if (!d || !d->active())
        return {};
    const ds::Field *f = d->findField(campo);
    return f ? f->asString().trimmed() : QString();
}

// The number in a column of the current row; 0 when the dataset or column is missing or empty.
inline double numero(const ds::DataSet *d, const QString &campo)
{
    if (!d || !d->active())
        return 0;
    const ds::Field *f = d->findField(campo);
    return f ? f->asFloat() : 0;
}

inline double numero(const ds::DataSet *d, QLatin1String campo)
{
    if (!d || !d->active())
        return 0;
    const ds::Field *f = d->findField(campo);
    return f ? f->asFloat() : 0;
}

// The number as the original's display text shows it, decimal comma and no trailing zeros: 50 -> "50",
// 999.9 -> "999,9", 11.11 -> "11,11". The markers of typed values and rates are compared on this text.
inline QString textoNumero(double valor)
{
    return floatToStr(valor);
}

// Whether textoNumero(valor) is `texto`, the text of `alvo`. The text is made only for a number near `alvo`:
// shown with 15 significant digits, no number farther from it shows the same text.
inline bool mostraComo(double valor, double alvo, QLatin1String texto)
{
    if (!(std::abs(valor - alvo) <= 1e-9 * std::abs(alvo)))
        return false;
    return textoNumero(valor) == texto;
}

// A rate text as the rate services write it ("7,65", "27,5") read as a number; 0 when it is not one. The
// same few texts come for every servant of a run: the last ones read are remembered.
inline double leTaxa(QStringView taxa)
{
    struct Lida {
        QString texto;
        double valor = 0;
    };
    thread_local Lida lidas[16];
    thread_local unsigned proxima = 0;
    for (const Lida &l : lidas)
        if (!l.texto.isNull() && QStringView(l.texto) == taxa)
            return l.valor;
    bool ok = false;
    const double v = taxa.toString().replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    Lida &nova = lidas[proxima++ % std::size(lidas)];
    nova.texto = taxa.isNull() ? QStringLiteral("") : taxa.toString();
    nova.valor = ok ? v : 0;
    return nova.valor;
}

// Whether `texto` holds `marca`, as QString::contains() finds it (case as written): a plain search, for the
// short markers the calculation looks for in OBS texts many times for each servant.
inline bool contem(QStringView texto, QLatin1String marca)
{
    const qsizetype n = marca.size();
    if (n == 0)
        return true;
    const char *m = marca.data();
    for (qsizetype i = 0, ultimo = texto.size() - n; i <= ultimo; ++i) {
        qsizetype j = 0;
        while (j < n && texto[i + j].unicode() == static_cast<unsigned char>(m[j]))
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

// An amount as the calculation keeps it: in cents, a half away from zero. Every amount is rounded when it is
// computed, so that a payslip's lines add up to its net and the totals of a sheet agree.
inline double centavos(double valor)
{
    return roundTo(valor, 2);
}

// Opens a dataset for the time of a routine and closes it again when the routine opened it.
class Aberto {
public:
    explicit Aberto(ds::DataSet *d) : m_d(d)
    {
        if (m_d && !m_d->active()) {
            m_d->open();
            m_abriu = true;
        }
    }
    ~Aberto()
    {
        if (m_abriu && m_d->active())
            m_d->close();
    }
    Aberto(const Aberto &) = delete;
    Aberto &operator=(const Aberto &) = delete;

private:
    ds::DataSet *m_d;
    bool m_abriu = false;
};

// Sets a column of the current row (the dataset edits); a column the dataset lacks is skipped.
inline void grava(ds::DataSet &d, const QString &campo, const QVariant &valor)
{
    if (ds::Field *f = d.findField(campo))
        f->setValue(valor);
}

inline void grava(ds::DataSet &d, QLatin1String campo, const QVariant &valor)
{
    if (ds::Field *f = d.findField(campo))
        f->setValue(valor);
}

// ---- Columns found once ----
// The routines read and write the same columns of the same datasets for every servant: the fields are found
// by name once for a dataset's set of fields (DataSet::fieldsVersion) and kept. A column the dataset lacks is
// null, and the readers and writers below treat it as the name-based ones above treat a missing column.

inline QString texto(const ds::Field *f)
{
    return f ? f->asString().trimmed() : QString();
}

inline double numero(const ds::Field *f)
{
    return f ? f->asFloat() : 0;
}

inline void grava(ds::Field *f, const QVariant &valor)
{
    if (f)
        f->setValue(valor);
}

// The same reads through a column's reader (a reader without a field reads as a missing column).
inline QString texto(const ds::ColumnReader &c)
{
    return c.asString().trimmed();
}

inline double numero(const ds::ColumnReader &c)
{
    return c.asFloat();
}

// Columns of a dataset found by name once for its set of fields and read through their readers: the same
// values as texto()/numero() by name give, a missing or closed dataset or a column it lacks included.
template <int N> class ColunasPorNome {
public:
    explicit ColunasPorNome(const char *const (&nomes)[N]) : m_nomes(nomes) {}
    // The columns of `d` (found again when its fields changed since the last call).
    const ColunasPorNome &de(const ds::DataSet *d)
    {
        m_ativa = d && d->active();
        if (d != m_dataSet || !d || d->fieldsVersion() != m_versao) {
            m_dataSet = d;
            m_versao = d ? d->fieldsVersion() : 0;
            for (int i = 0; i < N; ++i)
                m_leitor[i] = ds::ColumnReader(d ? d->findField(QLatin1String(m_nomes[i])) : nullptr);
        }
        return *this;
    }
    QString texto(int i) const { return m_ativa ? calculo::texto(m_leitor[i]) : QString(); }
    // The text with the blanks around it, for a search of a mark that has none at its ends (it finds the
    // same as in texto(i), without a trimmed copy made).
    QString comBrancos(int i) const { return m_ativa ? m_leitor[i].asString() : QString(); }
    // Whether texto(i) is empty, told from the record where it can be (most such columns are blank).
    bool vazio(int i) const
    {
        return !m_ativa || m_leitor[i].blankInRecord() ||
               QStringView(m_leitor[i].asString()).trimmed().isEmpty();
    }
    // (A blank column or 0 as the engine writes it, most of these numbers, is told without decoding it.)
    double numero(int i) const
    {
        return m_ativa && !m_leitor[i].zeroInRecord() ? calculo::numero(m_leitor[i]) : 0.0;
    }

private:
    const char *const (&m_nomes)[N];
    const ds::DataSet *m_dataSet = nullptr;
    quint64 m_versao = 0;
    bool m_ativa = false;
    ds::ColumnReader m_leitor[N];
};

// The columns of the personnel row, the entity register and the month's tax tables the routines read, each set
// found once for the dataset it is read from (the calculation reads one of each).
struct ColunasPessoal {
    enum Coluna { OBS, SISTEMA, NUMDEPSF, FUNCAO, CLASSE, NIVEL, HORBASE, MATRICULA, Quantas };
};
struct ColunasPrefeitura {
    enum Coluna { NOMEIMPOST, PERCINSS1, PERCIMPOST, BASECALC, OBS, Quantas };
};
struct ColunasTabINSS {
    enum Coluna { DeduMax, Quantas };
};
struct ColunasTabIRRF {
    enum Coluna { Valsup1, Aliq1, Aliq2, Aliq3, Deduc1, Deduc2, Deduc3, Quantas };
};
struct ColunasTabValMes {
    enum Coluna { SalMinimo, SalFam1, SalFam2, Limite1, Teto1, Deducao, Salfam21, Salfam22, Limite2, Teto2, Quantas };
};
struct ColunasTabPrev {
    enum Coluna { Valinf1, Valinf2, Valinf3, Valinf4, Valsup1, Valsup2, Valsup3, Valsup4, Aliq1, Aliq2, Aliq3, Aliq4,
                  DeduMax, Quantas };
};
#define KRD_COLUNAS_DE(funcao, Conjunto, ...)                                                                \
    inline const ColunasPorNome<Conjunto::Quantas> &funcao(const ds::DataSet *d)                               \
    {                                                                                                          \
        static const char *const kNomes[Conjunto::Quantas] = {__VA_ARGS__};                                    \
        thread_local ColunasPorNome<Conjunto::Quantas> colunas(kNomes);                                        \
        return colunas.de(d);                                                                                  \
    }
KRD_COLUNAS_DE(pessoal, ColunasPessoal, "OBS", "SISTEMA", "NUMDEPSF", "FUNCAO", "CLASSE", "NIVEL", "HORBASE",
               "MATRICULA")
KRD_COLUNAS_DE(prefeitura, ColunasPrefeitura, "NOMEIMPOST", "PERCINSS1", "PERCIMPOST", "BASECALC", "OBS")
KRD_COLUNAS_DE(tabINSS, ColunasTabINSS, "DeduMax")
KRD_COLUNAS_DE(tabIRRF, ColunasTabIRRF, "Valsup1", "Aliq1", "Aliq2", "Aliq3", "Deduc1", "Deduc2", "Deduc3")
KRD_COLUNAS_DE(tabValMes, ColunasTabValMes, "SalMinimo", "SalFam1", "SalFam2", "Limite1", "Teto1", "Deducao",
               "Salfam21", "Salfam22", "Limite2", "Teto2")
KRD_COLUNAS_DE(tabPrev, ColunasTabPrev, "Valinf1", "Valinf2", "Valinf3", "Valinf4", "Valsup1", "Valsup2", "Valsup3",
               "Valsup4", "Aliq1", "Aliq2", "Aliq3", "Aliq4", "DeduMax")
// Columns of the payroll row read by name outside its load and save (colunasFolha).
struct ColunasDaFolha {
    enum Coluna { OBS, NUMDEPIR, Quantas };
};
KRD_COLUNAS_DE(daFolha, ColunasDaFolha, "OBS", "NUMDEPIR")
struct ColunasCargo {
    enum Coluna { HORABASE, SALARIO, VALAULA, Quantas };
};
KRD_COLUNAS_DE(cargo, ColunasCargo, "HORABASE", "SALARIO", "VALAULA")
#undef KRD_COLUNAS_DE

// The columns of the event list; the catalogue has the first ten under the same names.
struct ColunasEvento {
    enum Coluna {
        Codigo, Descricao, Abrevia, Natureza, Tipo, Permanen, Incide, IncideIrrf, IncideAdi, Obs,
        FormaCalc, Perc, Tempo, Qtd, Valor, Quantas
    };
    static constexpr int kDoCatalogo = Obs + 1; // the columns a list row copies from its catalogue row
    ds::Field *campo[Quantas] = {};
    ds::Field *operator[](Coluna c) const { return campo[c]; }
};
ColunasEvento colunasEvento(const ds::DataSet &d);

// The columns of a payroll row the event routines read and write.
#define KRD_COLUNAS_FOLHA(X)                                                                                    \
    X(MATRICULA) X(OBS) X(DIAS) X(SALARIO) X(TIPAULAS) X(HORAULAS) X(VALAULAS) X(NUMEXTRAS) X(VALEXTRAS)      \
    X(NUMEXTRA1) X(VALEXTRA1) X(NUMADNOT) X(VALADNOT) X(PERCADNOT) X(PERCGIZ) X(POGIZ) X(PERCADIANT)          \
    X(ADIANTA) X(TIPFALTAS) X(NUMFALTAS) X(VALFALTAS) X(INSS) X(IRRF) X(SALFAM) X(NUMDEPSF) X(NUMDEPIR)       \
    X(IMPOSTO) X(ISS) X(VALETRANSP) X(VALVT) X(CONTRSIND) X(VALCS) X(REMUNTOT) X(LIQUIDO) X(FGTS)
struct ColunasFolha {
#define KRD_ENUM(nome) nome,
    enum Coluna { KRD_COLUNAS_FOLHA(KRD_ENUM) Quantas };
#undef KRD_ENUM
    ds::Field *campo[Quantas] = {};
    ds::Field *operator[](Coluna c) const { return campo[c]; }
    ds::ColumnReader leitor[Quantas]; // the same columns, read from the current row
    // The slots in walking order (SlotEvento::numeros); a column the table lacks is null.
    struct Slot {
        int numero;
        ds::Field *cod, *perc, *valor, *quant, *tempo;
        ds::ColumnReader leCod, lePerc, leValor, leQuant, leTempo;
    };
    std::vector<Slot> slots;
};
const ColunasFolha &colunasFolha(const ds::DataSet &folha, bool estendidos);

} // namespace krd::calculo
