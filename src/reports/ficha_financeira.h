// The financial record: for every selected servant the pay of one year month by month, as fixed-width text
// lines (a pair of lines per item: odd months above, even months below, the year's total at the end of the
// first line), the servant's events merged by code, the income-tax base and taxable income of each month, net
// pay and FGTS, the yearly quantities and the situations of each month.
//
//   krd::reports::ParametrosFicha p{3, 5};                 // months March .. May
//   krd::reports::AnoFicha ano = reuneAno(meses, catalogo, p, rescisoes);
//   QStringList linhas = linhasFicha(ano, legendas);       // the record's text
//
// As a report kind ("FICHA_FINANCEIRA") it reads the servants the selection chose and the month tables of the
// year, and previews one text block per servant.
#pragma once

#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace ds {
class MemDataSet;
}
namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kFinancialRecordKind = "FICHA_FINANCEIRA";

// An event slot of a month: code and value from the payroll row, the rest from the event catalogue.
struct SlotFicha {
    QString COD;
    double VALOR = 0;
    QString DESCRICAO, NATUREZA, INCIDEIRRF, OBS;
};

// One month of the year (TMes). Positions 1-9 and 11-17 are slots[0..8] and slots[10..16]; slots[9] stays
// empty.
struct MesRegistro {
    std::array<SlotFicha, 17> slots;
    double SALARIO = 0, VALEXTRAS = 0, VALEXTRA1 = 0, VALADNOT = 0, VALFALTAS = 0, ADIANTA = 0, INSS = 0,
           ISS = 0, IRRF = 0, IMPOSTO = 0, VALVT = 0, VALCS = 0, FGTS = 0, LIQUIDO = 0, SALFAM = 0, VALAULAS = 0,
           REMUNTOT = 0, POGIZ = 0;
    double BaseCalculoIRRF = 0, RendimentosIRRF = 0;
    QString ObsFuncionario, ObsFolha;
    QString TextoNUMDEPSF = QStringLiteral("  -"), TextoNUMDEPIR = QStringLiteral("  -"),
            TextoNUMEXTRAS = QStringLiteral("  -"), TextoNUMEXTRA1 = QStringLiteral("  -"),
            TextoNUMADNOT = QStringLiteral("  -"), TextoHORAULAS = QStringLiteral("  -"),
            TextoNUMFALTAS = QStringLiteral("  -");
    bool estendidos = false; // positions 11-17 were filled from this month's own row
};

// The termination values the record prints.
struct ValoresRescisao {
    double REMUNBASE = 0, INSS13 = 0, IMPOSTO13 = 0, IRRF13 = 0, IRRFFER = 0, AVISOPREV = 0, SAL13PROP = 0,
           FERIASPROP = 0, FERIASVEN = 0, ADICFERIAS = 0;
    int AVOS13 = 0, AVOSFER = 0;
    QString ANORESC; // the year and month (1..12, 0 unknown) the termination was paid
    int MESRESC = 0;
};

// The servant's row of the year's 13th-salary table, as the record's box prints it.
struct ValoresDecimo {
    double SALARIO1 = 0, ADIANTA13 = 0, FGTS13A = 0, DESCADIANT = 0, SALARIO2 = 0, SALARIO13 = 0, FGTS13B = 0,
           OUTRASVANT = 0, IMPOSTO13 = 0, INSS13 = 0, IRRF13 = 0, OUTROSDESC = 0, LIQUIDO13 = 0;
    int AVOS1 = 0, AVOS2 = 0;
};

// The dismissal the record's last line names.
struct DemissaoFicha {
    QDate DTAFAST;
    QString CODAFAST, CAUSAFAST;
};

// One servant's year as gathered.
struct AnoFicha {
    std::array<MesRegistro, 12> meses;
    ValoresRescisao rescisao;
    int MesRescisao = 0; // 1..12; 0 none
    double Base13Rescisao = 0, BaseFeriasRescisao = 0;
    double TotalNUMEXTRAS = 0, TotalNUMEXTRA1 = 0, TotalNUMADNOT = 0, TotalHORAULAS = 0, TotalNUMFALTAS = 0;
    // The 13th-salary box prints when the year has its 13th-salary table (zeros for a servant without a row).
    std::optional<ValoresDecimo> decimo;
    // The servant's dismissal (the terminations table after 2005, else the dismissals table); none: not found.
    std::optional<DemissaoFicha> demissao;
};

// A month as read for one servant: the payroll row (column name in upper case → value) and the OBS of the
// month's personnel row.
struct LinhaMes {
    QVariantMap folha;
    QString obsPessoal;
};

struct EventoDoCatalogo {
    QString DESCRICAO, NATUREZA, INCIDEIRRF, OBS;
};

struct ParametrosFicha {
    int mesInicial = 1, mesFinal = 12; // the months read; none when the last is before the first
    double deducaoDependente = 0;      // the income-tax deduction per dependant
    double deducaoIRAP = 0;            // subtracted for servants marked "D/IRAP"
    bool anoApos2005 = true;           // termination values from the year's terminations query, else the report's own
};

// The termination rows of the servant (by the year's rule and the report's own table); none: not found.
struct RescisoesServidor {
    std::optional<ValoresRescisao> doAno;   // the data module's terminations query
    std::optional<ValoresRescisao> proprio; // the report's own query over table 28
};

// Gathers a servant's year: `meses[m-1]` is the servant's row of month m, none when that month's payroll is
// closed or lacks the servant. Months outside the range are left empty; both income-tax passes run over all
// twelve months. Positions 11-17 of each month enter the passes only when that month's own row filled them.
AnoFicha reuneAno(const std::array<std::optional<LinhaMes>, 12> &meses, const QHash<QString, EventoDoCatalogo> &catalogo,
                  const ParametrosFicha &p, const RescisoesServidor &rescisoes);

// The year's tables as the yearly reports read them, each month table once: the payroll rows and the
// personnel OBS of the months first..last (by registration; a month without its table stays empty), the event
// catalogue and the terminations table 28 (first row per registration).
// A payroll row as the yearly reports read it: the numbers of their columns (0 when blank or missing), the
// event codes (trimmed) and OBS.
struct LinhaFolhaAno {
    enum Numero {
        SALARIO, VALFALTAS, ADIANTA, INSS, IRRF, IMPOSTO, ISS, VALVT, VALCS, FGTS, LIQUIDO, REMUNTOT, SALFAM, POGIZ,
        VALAULAS, VALEXTRA1, VALEXTRAS, VALADNOT, NUMDEPSF, NUMDEPIR, HORAULAS, NUMFALTAS, NUMEXTRAS, NUMEXTRA1,
        NUMADNOT,
        VALOR1, // VALOR1 .. VALOR17 follow
        Numeros = VALOR1 + 17
    };
    std::array<double, Numeros> numeros{};
    std::array<QString, 17> COD;
    QString OBS;
    bool estendidos = false; // the table has positions 11-17 (COD11)

    double numero(Numero c) const { return numeros[size_t(c)]; }
    double valor(int posicao) const { return numeros[size_t(VALOR1 + posicao - 1)]; }
    // The row of a map by column name in upper case (a column missing from the map is a missing column).
    static LinhaFolhaAno deMapa(const QVariantMap &r);
    bool operator==(const LinhaFolhaAno &) const = default;
};

// A month's payroll table as the yearly reports read it: the row of each registration (the last one of a
// registration wins), every column found once for the table and read through the engine's typed readers. The
// rows are kept packed (numbers in one array, texts as numbers of a list of the table's distinct texts).
class FolhaDoMesAno {
public:
    // Reads the table at `caminho`. `anterior`: a month read before, whose registration index is taken when
    // the table has the same registrations in the same order.
    static FolhaDoMesAno le(const QString &caminho, const FolhaDoMesAno *anterior = nullptr);

    // The row of a registration; none when the month has none.
    std::optional<LinhaFolhaAno> linha(const QString &matricula) const;
    bool contains(const QString &matricula) const { return m_posicao.contains(matricula); }
    // The registrations in the order of their first rows.
    const QStringList &matriculas() const { return m_matriculas; }
    // A row by column name in upper case, the table's columns among those the yearly reports read.
    QVariantMap mapa(const QString &matricula, const LinhaFolhaAno &linha) const;

private:
    // Rows of up to 64 values kept without their zeros (all bits zero: -0.0 is kept): per row a mask of the
    // values kept and where they start. Most of a payroll row's numbers and codes are zero or blank.
    template <typename T>
    class SemZeros {
    public:
        void reserva(qsizetype linhas);
        void acrescenta(const T *valores, size_t n);
        // The row's values replaced (they go to the end; the old ones stay unused).
        void substitui(qsizetype linha, const T *valores, size_t n);
        void le(qsizetype linha, T *valores, size_t n) const;

    private:
        std::vector<quint64> m_mascara;
        std::vector<quint32> m_inicio;
        std::vector<T> m_valores;
    };

    QStringList m_colunas; // upper case
    bool m_estendidos = false;
    QHash<QString, qsizetype> m_posicao;
    QStringList m_matriculas;
    SemZeros<double> m_numeros;  // LinhaFolhaAno::Numeros a row
    SemZeros<quint32> m_textos;  // 17 codes and OBS a row, as places in m_distintos
    QStringList m_distintos;     // "" first
};

struct TabelasDoAno {
    std::array<FolhaDoMesAno, 12> folhas;
    std::array<QHash<QString, QString>, 12> obsPessoal;
    QHash<QString, EventoDoCatalogo> catalogo;
    QHash<QString, ValoresRescisao> rescisoes;
    QHash<QString, DemissaoFicha> afastamentos;   // DTAFAST, CODAFAST, CAUSAFAST of the same rows
    QHash<QString, ValoresDecimo> decimoTerceiro; // the year's 13th-salary table
    bool temDecimoTerceiro = false;
    static TabelasDoAno carrega(sql::Connection &db, const QString &pasta, const QString &entidade,
                                const QString &ano, int primeiro = 1, int ultimo = 12);
};

// The deduction per income-tax dependant of the month's monthly values ("DEDUCAO POR DEP.IRRF" of
// KRDD9909.<month>); 0 when the month has no such table or row.
double deducaoPorDependente(sql::Connection &db, const QString &pasta, const QString &mes);

// The month number of a code "JAN".."DEZ"; 0 for any other text.
int numeroDoMes(const QString &codigo);

// The captions that vary per entity and servant.
struct LegendasFicha {
    QString salario = QStringLiteral("SALÁRIO"); // DescricaoSalarioN of the servant's bond
    QString imposto = QStringLiteral("IMPOSTO"); // NOMEIMPOST, or "IMPOSTO"
    QString poGiz = QStringLiteral("PÓ DE GIZ");
    QString horasAulas = QStringLiteral("HORAS AULAS");
};

// The record's text for the gathered year. Merges the event positions (the year is changed).
QStringList linhasFicha(AnoFicha &ano, const LegendasFicha &legendas);

// A row of the record: three lines (odd months with the total, even months, the ruler).
QStringList linhasItem(const QString &margem, const QString &legenda, const std::array<double, 12> &valores);

// A servant's year from the year's tables: his month rows, terminations, 13th salary and dismissal (the
// terminations table after 2005, else the dismissals of `dados`).
AnoFicha anoDoServidor(const TabelasDoAno &tabelas, const QString &matricula, const ParametrosFicha &p,
                       const DadosRelatorio &dados);
// The entity's captions, and a servant's with the salary named after his bond (SISTEMA "1".."9").
LegendasFicha legendasDaEntidade(const DadosRelatorio &dados);
LegendasFicha legendasDoServidor(const LegendasFicha &daEntidade, const QString &sistema, const DadosRelatorio &dados);

class TRel_Ficha_Financ : public TRel_Geral {
public:
    // `dados` gives the header its department, school and bond names; `trocaMatricula` is the
    // swap-registration switch.
    TRel_Ficha_Financ(const DadosRelatorio &dados, const QString &mesAno, bool trocaMatricula);
    ~TRel_Ficha_Financ() override;
    // One servant (each starts on a new page): the header's row and the record's lines.
    void adiciona(const CabecalhoFicha::Linha &servidor, const QStringList &linhas);
    report::Label *QRLabelEmpresa, *QRLabelTitulo, *QRLabelMes_Ano, *QRLabelCodSecretaria, *QRLabelSecretaria,
        *QRLabelCodSetor, *QRLabelSetor, *QRLabelFuncionario, *QRLabelBANCO, *QRLabelAGENCIA,
        *QRLabelCONTA_CORRENTE, *QRLabelLocalidade1, *QRLabelLocalidade2, *QRLabelLocalidade3, *QRLabelNum_Pag;
    report::Memo *QRMemoValores;

    // Reads the selected servants and the year's month tables and previews the records.
    static void run(kinds::Context &c);

private:
    const DadosRelatorio &m_dadosRelatorio;
    const bool m_trocaMatricula;
    std::unique_ptr<ds::MemDataSet> m_dados; // one row per servant, in print order
    QList<QPair<CabecalhoFicha::Linha, QStringList>> m_blocos;
    CabecalhoFicha m_cabecalho;
    int m_atual = 0; // the servant being printed (the first page's header prints before its row is read)
};

} // namespace krd::reports
