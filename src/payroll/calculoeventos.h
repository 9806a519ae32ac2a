// The routines of one servant's month that sit between the payroll row and the pay calculation:
//   - the event list and its bases row, loaded from the payroll row (FolhaParaEventos), built from the event
//     catalogue (AdicionaEvento) and saved back (EventosParaFolha);
//   - the month's INSS, IRRF, monthly-values and municipal-pension tables (CarregaTabela...) and the four
//     statutory items computed from them: INSS K8, pension W1, income tax K9 and family allowance W5.
//
// The routines work on the datasets named in FontesCalculo; the program takes them from its data modules
// (fontesDosModulos), tests hand in their own. The event list and the bases row are kept as plain rows while
// a routine runs: a window shows and edits them as the datasets `eventos` and `bases`, read when the
// outermost routine starts and written when it ends. A run over the month (SemJanela) keeps them to itself.
// The pay calculation keeps one CalculoEventos for its run:
//
//   krd::CalculoEventos calculo(krd::fontesDosModulos());
//   calculo.FolhaParaEventos();            // payroll row (positioned) -> event list + bases row
//   ... edit the list, recompute ...
//   calculo.CarregaTabelaPrevidencia(); calculo.CarregaTabelaSalarioFamilia();
//   calculo.CarregaTabelaIRRF(); calculo.CarregaTabelaINSS();
//   calculo.CalculaContribuicoes(); calculo.CalculaSalarioFamilia();
//   if (!calculo.EventosParaFolha()) ...   // refused with a message: the payroll row is unchanged
//
// Saving writes the whole payroll row in one post: EventosParaFolha clears the slots and fixed columns and
// writes the list in the same post, so a refusal or a failure never leaves the row cleared. An event that
// could not be loaded (its code is missing from the catalogue) or that finds no free slot is never dropped
// without notice: the save is refused with a message naming it.
//
// Markers are substring tests, case as written. Every amount is rounded to cents (a half away from zero) when
// it is computed or loaded into the list; the totals and the net are sums of rounded amounts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class TPrincipal;

namespace ds {
class DataSet;
class Field;
class MemDataSet;
} // namespace ds

namespace krd {

struct FontesCalculo {
    ds::DataSet *folha = nullptr;        // the servant's payroll row, positioned (ApolloTabFolhaDOS)
    ds::DataSet *pessoal = nullptr;      // the servant's personnel row, positioned (ApolloTabPessoalDOS)
    ds::MemDataSet *eventos = nullptr;   // the event list (CDS_FolhaProvDesc)
    ds::MemDataSet *bases = nullptr;     // the one-row bases and totals (CDS_BASES_CALCULOS_FOLHA)
    ds::DataSet *catalogo = nullptr;     // the event catalogue (Qry_Proventos); opened when closed
    ds::DataSet *prefeitura = nullptr;   // the entity register (Tab_Prefeituras); opened when closed
    ds::DataSet *rescisao = nullptr;     // the terminations (Qry_Resc_Nova); opened when closed
    ds::DataSet *auxiliar = nullptr;     // the month's payroll joined with personnel (Qry_Auxiliar), or null
    ds::MemDataSet *tabINSS = nullptr;   // CDS_TabINSS
    ds::MemDataSet *tabIRRF = nullptr;   // CDS_TabIRRF
    ds::MemDataSet *tabPrev = nullptr;   // CDS_TabPrev
    ds::MemDataSet *tabValMes = nullptr; // CDS_TabValMes
    // The session: database folder and working month of the tables, EventosEstendidos, MesAjuste and
    // AjustaMes, AliquotaINSS/AliquotaIRRF and Mensagem.
    TPrincipal *principal = nullptr;
};

// The datasets of the program's data modules (DM, DM_Apollo, DM_Cad) and Frm_Principal.
FontesCalculo fontesDosModulos();

class CalculoEventos {
public:
    explicit CalculoEventos(const FontesCalculo &fontes);

    // ---- Payroll row and event list ----

    // Appends one list row from the catalogue row of `codigo` (for K6: NATUREZA "D", INCIDE "L",
    // INCIDEIRRF "N") and adds VALOR to the bases row. Returns false, appending nothing, when the catalogue
    // has no such code; the code and value are then kept in EventosNaoCarregados, which refuses the next
    // save.
    bool AdicionaEvento(const QString &codigo, const QString &forma, double perc, double tempo, double qtd,
                        double valor);
    // Fills the event list and the bases row from the positioned payroll row (the list and the bases are
    // emptied first, and so is EventosNaoCarregados).
    void FolhaParaEventos();
    // Clears the slots (empty) and the fixed columns ("0") of the positioned payroll row and posts it. DIAS,
    // PERCADNOT, NUMDEPSF, NUMDEPIR and OBS are kept. Saving a list needs no call to it: EventosParaFolha
    // clears in its own post.
    void ZeraRegistroFolha();
    // Writes the whole list into the positioned payroll row, cleared first, in one post: fixed items into
    // their columns, other events into the free slots in list order, REMUNTOT, LIQUIDO and FGTS from the
    // bases row and the "/IN" amount of INSS_OutraFonte into OBS. Returns false after a message (kind 6), with the
    // row untouched, when an event could not be loaded or finds no slot, or when OBS has no room for the
    // "/IN" amount. A failing write cancels the edit and propagates.
    bool EventosParaFolha();

    // Events that AdicionaEvento could not load since the last FolhaParaEventos, as "code (value)".
    QStringList EventosNaoCarregados;

    // The event list and the amounts of the bases row are read from `eventos` and `bases` when the outermost
    // Rotina starts, kept as plain rows and numbers while it runs, and written back when it ends (also when
    // it ends by an exception) and before a message is shown; the calculated columns of the row are worked
    // out from the numbers. Every public routine holds one for its time; a run over the month holds one per
    // servant around FolhaParaEventos, the pay calculation and EventosParaFolha (and, with SemJanela, never
    // reads or writes the datasets).
    class Rotina {
    public:
        // A routine inside another one (most of them) only counts itself: kept inline.
        explicit Rotina(CalculoEventos &calculo) : m_calculo(calculo)
        {
            if (calculo.m_rotinas == 0)
                comeca();
            ++calculo.m_rotinas;
        }
        ~Rotina() noexcept(false)
        {
            if (--m_calculo.m_rotinas == 0)
                termina();
        }
        Rotina(const Rotina &) = delete;
        Rotina &operator=(const Rotina &) = delete;

    private:
        void comeca();
        void termina();
        CalculoEventos &m_calculo;
        int m_excecoes = 0;
    };

    // ---- Tax and contribution tables ----

    // Each loads the working month's table of the database folder into its one-record dataset. A missing
    // INSS, IRRF or monthly-values table, or one with fewer rows than are read, stops with a message (kind 6)
    // and krd::SilentAbort. A missing or short pension table leaves CDS_TabPrev empty; a servant who then
    // needs its brackets is told so (once per table) and gets no pension item.
    void CarregaTabelaPrevidencia();
    void CarregaTabelaSalarioFamilia();
    void CarregaTabelaIRRF();
    void CarregaTabelaINSS();

    // INSS or pension, then income tax, over the aggregated registrations; removes K8, K9 and W1 rows of
    // value 0.
    void CalculaContribuicoes();
    void CalculaINSS(double base);
    void CalculaPrevidencia(double base);
    void CalculaIRRF(double base);
    void CalculaSalarioFamilia();
    // Appends the fixed row of K8, K9, W1 or W5 (any earlier row of the code is removed first) and leaves the
    // list on it; returns false, appending nothing, for any other code.
    bool IncluiEventosFixos(const QString &codigo);

    // ---- Working values ----
    double BaseINSS = 0;
    double BaseIRRFAgregada = 0;
    double BaseNaoSalarioFamilia = 0; // set by the percentage step of the pay calculation
    double UltimaAliquota = 0;        // the last income-tax rate applied
    QString MatriculasAgregadas;

    // A registration's row of the month's payroll joined with its personnel row, as the aggregation reads it.
    struct LinhaAgregavel {
        double inss = 0, imposto = 0, remuntot = 0;
        QString obs; // the personnel OBS
    };
    // Set by a run over the month: the month's rows by registration, kept up to date by the run as it saves
    // each servant. The aggregation then looks registrations up here instead of searching `auxiliar`.
    const QHash<QString, LinhaAgregavel> *Agregaveis = nullptr;
    // Set by a run over the month, during which the event catalogue does not change: each code's catalogue
    // row is then read once and kept (while the catalogue stays open), instead of searched for every event.
    bool CatalogoFixo = false;
    // Set by a run over the month, which no window shows: the event list and the bases row are then kept here
    // only, and `eventos` and `bases` are neither read nor written.
    bool SemJanela = false;
    // Set by a run over the month, which calls RecalculaServidor right after FolhaParaEventos: the items the
    // calculation removes and works out again (INSS, IRRF, pension and family allowance without their marker
    // in the payroll's OBS) are then not loaded by FolhaParaEventos; a code the catalogue lacks is still
    // reported.
    bool CalculoEmSeguida = false;

protected:
    // For the pay calculation built on these routines.
    const FontesCalculo &fontes() const { return m_f; }
    bool estendidos() const;
    void mensagem(int tipo, const QString &texto) const;
    QString pastaMes(const QString &prefixo) const;
    void garanteBase();

    // The amounts of the bases row (see Rotina).
    enum class Base { TotalProventos, TotalDescontos, RemuneracaoIrrf, DeducaoIrrf, Remuneracao, SalarioBase,
                      InssOutraFonte };
    // The amount of a column; 0 when the row or the column is missing.
    double valorBase(Base coluna);
    // The calculated columns of the row, worked out from its amounts as the data module's handler works out
    // CALC_TOTALBASECAL_IRRF, CALC_VALORLIQUIDO and CALC_FGTS; 0 when the row is missing.
    enum class Calculada { BaseIrrf, Liquido, Fgts };
    double baseCalculada(Calculada campo);
    // Sets a column; a column the row lacks is skipped.
    void gravaBase(Base coluna, double valor);
    void somaBase(Base coluna, double delta) { somaBases({{coluna, delta}}); }
    // Adds each value to its column, in order. A column the row lacks is refused (ds::Error), as before
    // anything is added.
    using Soma = std::pair<Base, double>;
    void somaBases(std::initializer_list<Soma> somas) { somaBases(somas.begin(), somas.size()); }
    void somaBases(const Soma *somas, size_t quantas);
    // Writes the pending amounts and lets the row be read afresh: before the row is emptied or read by
    // other means.
    void soltaBases();
    // Leaves the bases dataset with one row whose columns are all empty (kept as numbers when the row is
    // there and has no other columns).
    void esvaziaBases();

    // One row of the event list as the dataset keeps it: each text as stored ("" when empty), each number
    // with the mark of an empty column.
    struct Evento {
        enum Texto {
            Codigo,
            Descricao,
            Abrevia,
            Natureza,
            Tipo,
            Permanen,
            Incide,
            IncideIrrf,
            IncideAdi,
            Obs,
            FormaCalc,
            Textos
        };
        enum Numero { Perc, Tempo, Qtd, Valor, Numeros };
        QString textos[Textos];
        double numeros[Numeros] = {};
        bool vazios[Numeros] = {true, true, true, true};

        // A text as the routines compare it: blanks around removed.
        QString texto(Texto c) const { return textos[c].trimmed(); }
        // The same text seen in place, and whether it is `valor` (no copy made).
        QStringView vista(Texto c) const { return semBrancosEmVolta(textos[c]); }
        bool textoE(Texto c, QLatin1String valor) const
        {
            // A text as long as `valor` (most are) is it when the two are equal and no blank at an end of it
            // would be removed.
            const QString &t = textos[c];
            if (t.size() == valor.size())
                return iguais(t, valor) && (t.isEmpty() || (!t.front().isSpace() && !t.back().isSpace()));
            return iguais(vista(c), valor);
        }
        double numero(Numero c) const { return numeros[c]; }
        void define(Numero c, double v)
        {
            numeros[c] = v;
            vazios[c] = false;
        }
        // Whether the code is `codigo` as a search of the list compares it (blanks at the right ignored).
        // (Inline: the list is searched by code many times for each servant.)
        bool de(QStringView codigo) const
        {
            // A code that starts with another character than a blank is told apart at once.
            if (!textos[Codigo].isEmpty() && !codigo.isEmpty() && textos[Codigo].front() != codigo.front() &&
                !textos[Codigo].front().isSpace())
                return false;
            const QStringView meu = semBrancos(textos[Codigo]), outro = semBrancos(codigo);
            return meu.size() == outro.size() && std::equal(meu.begin(), meu.end(), outro.begin());
        }
        bool de(QLatin1String codigo) const
        {
            const QString &meu = textos[Codigo];
            // A code as long as `codigo` (most rows) is it when the texts are equal, unless it ends in a
            // blank (then it is shorter); a shorter one never is.
            if (meu.size() == codigo.size())
                return iguais(meu, codigo) && (meu.isEmpty() || !meu.back().isSpace());
            if (meu.size() < codigo.size())
                return false;
            // A code that starts with another character is told apart at once.
            if (!codigo.isEmpty() && meu.front().unicode() != codigo.front().unicode())
                return false;
            return iguais(semBrancos(meu), codigo);
        }
        bool operator==(const Evento &) const = default;

        // Without the blanks at its right.
        static QStringView semBrancos(QStringView t)
        {
            while (!t.isEmpty() && t.back().isSpace())
                t.chop(1);
            return t;
        }

    private:
        // As QString::trimmed() removes them.
        static QStringView semBrancosEmVolta(QStringView t)
        {
            t = semBrancos(t);
            while (!t.isEmpty() && t.front().isSpace())
                t = t.sliced(1);
            return t;
        }
        static bool iguais(QStringView t, QLatin1String valor)
        {
            return t.size() == valor.size() &&
                   std::equal(t.begin(), t.end(), valor.begin(),
                              [](QChar a, char b) { return a.unicode() == static_cast<unsigned char>(b); });
        }
    };
    // The event list, in order; `m_atual` is the row the dataset's cursor stands on (-1 when none).
    std::vector<Evento> m_lista;
    int m_atual = -1;
    bool m_listaAtiva = false; // the dataset is to be active
    // The first row of `codigo`, made the current one; -1 (the current row unchanged) when there is none.
    int localiza(QLatin1String codigo);
    // Appends an empty row and makes it the current one.
    Evento &acrescenta();
    // Appends a copy of `modelo` and makes it the current one.
    Evento &acrescenta(const Evento &modelo);
    // Removes a row; the current row becomes the one that took its place (the last when it was the last).
    void retira(int linha);
    // Removes the rows `sai` picks, in one pass; the current row ends where retira() of each in turn leaves
    // it.
    template <class Sai> void retiraSe(Sai sai)
    {
        size_t fica = 0;
        int ultima = -1; // where the last row removed stood once those before it were gone
        for (size_t r = 0; r < m_lista.size(); ++r) {
            if (sai(std::as_const(m_lista[r]))) {
                ultima = int(fica);
                continue;
            }
            if (fica != r)
                m_lista[fica] = std::move(m_lista[r]);
            ++fica;
        }
        if (ultima < 0)
            return;
        m_lista.erase(m_lista.begin() + std::ptrdiff_t(fica), m_lista.end());
        m_atual = std::min(ultima, int(m_lista.size()) - 1);
    }
    // A walk over the whole list ended on its last row.
    void percorreu() { m_atual = int(m_lista.size()) - 1; }
    // Empties the list (the dataset active and empty).
    void esvaziaLista();

    void removeCodigo(const QString &codigo);
    // Removes every list row whose code is one of `codigos`.
    void removeCodigos(const QStringList &codigos);
    void removeCodigos(const QString *codigos, qsizetype quantos);
    void removeZerados(const QStringList &codigos);
    bool regimeProprio() const;
    // OBS of the personnel row and of the payroll row, as texto() reads them. Read once while a routine runs:
    // no routine changes either row before its save (which reads the payroll's OBS afresh), and the steps of
    // the calculation test their markers one after another.
    QString obsPessoal() const { return obsDaLinha(0); }
    QString obsFolha() const { return obsDaLinha(1); }
    // What the calculation tests in the entity's row: whether it names a pension fund of its own (NOMEIMPOST)
    // and whether its OBS holds "R-HA" (overtime and night hours left out of the pay). Read once while a
    // routine runs, as the OBS above.
    struct DaPrefeitura {
        bool previdenciaPropria = false;
        bool horasForaDaRemuneracao = false;
    };
    DaPrefeitura daPrefeitura() const;

private:
    static constexpr int kBases = 7;
    struct BasesEmCurso {
        quint64 versao = 0; // fieldsVersion() of the row's dataset when the columns were found
        bool lidas = false;
        bool pendentes = false;
        ds::Field *campo[kBases] = {};
        double valor[kBases] = {};
        bool alterado[kBases] = {};
        bool vazio[kBases] = {}; // written as empty (esvaziaBases), not as valor
        bool completas = false;  // the row's data columns are all in campo
        bool proprias = false;   // kept here only (SemJanela): every column is there
        bool tem(int i) const { return proprias || campo[i]; }
        // Finds the columns in `bases`; gives how many of them are data columns.
        int acha(const ds::DataSet &bases);
        // `valor` becomes column i's amount, to be written.
        void define(int i, double v)
        {
            valor[i] = v;
            alterado[i] = true;
            vazio[i] = false;
            pendentes = true;
        }
    };
    bool leBases();
    void escreveBases() const;
    // The list read from `eventos` and written back (see the file comment).
    void leLista();
    void escreveLista() const;
    void soltaLista();
    bool m_listaLida = false;                    // read by the running routine, to be written back
    mutable std::vector<Evento> m_listaDaJanela; // the rows `eventos` holds, as last read or written
    mutable bool m_listaDaJanelaAtiva = false;

    // What AdicionaEvento takes from a catalogue row: its texts Codigo .. Obs, as the list stores them.
    struct LinhaCatalogo {
        QString textos[Evento::FormaCalc];
        // The catalogue's NATUREZA, INCIDE and INCIDEIRRF (blanks around removed) as AdicionaEvento tests
        // them, and whether the row's own INCIDEIRRF is "S".
        bool provento = false, desconto = false, remunera = false, tributa = false, descontaIrrf = false;
    };
    // The catalogue row of `codigo` (CatalogoFixo: kept rows first); null when the catalogue has none.
    const LinhaCatalogo *linhaCatalogo(const QString &codigo, std::optional<LinhaCatalogo> &lida);
    // The kept rows by code: a code of up to three characters (all the catalogue's) by a number made of it,
    // any other by its text.
    static quint64 chaveCurta(QStringView codigo)
    {
        if (codigo.size() > 3)
            return 0;
        quint64 chave = quint64(1) << 63 | quint64(codigo.size()) << 48;
        for (qsizetype i = 0; i < codigo.size(); ++i)
            chave |= quint64(codigo[i].unicode()) << (16 * i);
        return chave;
    }
    QHash<quint64, LinhaCatalogo> m_catalogoCurto;
    QHash<QString, LinhaCatalogo> m_catalogo;
    quint64 m_catalogoCampos = 0; // the catalogue's fieldsVersion() and rows when m_catalogo was filled
    quint64 m_catalogoLinhas[2] = {};

    FontesCalculo m_f;
    QString m_prevAvisada; // the missing pension table already reported
    QString m_prevAusente; // the pension table the last load did not find ("" when loaded)
    mutable BasesEmCurso m_bases; // written out by mensagem() too
    QString obsDaLinha(int linha) const;
    mutable QString m_obs[2]; // obsPessoal(), obsFolha() read in the running routine
    mutable bool m_obsLida[2] = {};
    mutable bool m_regime = false; // regimeProprio() worked out in the running routine
    mutable bool m_regimeLido = false;
    mutable DaPrefeitura m_prefeitura; // daPrefeitura() read in the running routine
    mutable bool m_prefeituraLida = false;
    int m_rotinas = 0; // routines running (Rotina)
};

} // namespace krd
