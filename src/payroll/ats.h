// The length-of-service bonus (ATS) of every servant of the working month: the yearly (anuênio), three-yearly
// (triênio) and five-yearly (quinquênio) bonuses written into the event slots of the month's payroll table.
//
//   krd::ProcessamentoATS ats(krd::fontesATSDosModulos());
//   ats.progresso = [&](int feitos, int total, const QString &servidor) { ...; processEvents(); };
//   ats.interromper = [&] { return stopPressed; };
//   krd::ResultadoATS r = ats.ProcessaATS();
//
// The entity complement names the three bonus events (CODANUENIO, CODTRIENIO, CODQUIQUEN) and the bonds
// entitled to each (VINCANUENI ...). The catalogue OBS of a bonus event holds its parameters: "/INI=" two
// digits (yearly only: years not counted), "/LIM=" three digits (most years counted), "/ANO=" four digits
// (yearly only: counting starts no earlier than that year), and "/AU", "/PO", "/AD", "/HE" (classes, chalk
// bonus, night bonus and overtime join the base). The base is SALARIO plus those columns plus the slot values
// of events whose catalogue INCIDEATS is "S".
//
// The servant's personnel OBS: "#ATS=ddmmyyyy" is the start of the counting (else DTADMISSAO); "N/ATS" no
// bonus and his earlier bonus slots kept; "N/ANU", "N/TRI", "N/Q" no bonus of that kind and its earlier slots
// kept, while the kinds he is not exempt from are cleared and written again; "DEMISSAO" his bonus slots are
// cleared and none written.
//
// Each payroll row is written whole, in one post: a stop or a failure leaves every row either as it was or
// fully processed. A second run clears and rewrites the same bonuses into the same slots, so it changes
// nothing. A servant without a usable start date is left as he was and listed; a bonus that finds no free
// slot is listed. Values keep full floating-point precision; nothing is rounded here.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TPrincipal;

namespace ds {
class DataSet;
}

namespace krd {

struct FontesATS {
    ds::DataSet *folha = nullptr;         // the month's payroll table (ApolloTabFolhaDOS)
    ds::DataSet *pessoal = nullptr;       // the month's personnel table (ApolloTabPessoalDOS)
    ds::DataSet *catalogo = nullptr;      // the event catalogue (Qry_Proventos); opened when closed
    ds::DataSet *prefeituraWin = nullptr; // the entity complement (Tab_PrefeituraWIN); opened when closed
    // The session: database folder, entity, working month and year, EventosEstendidos.
    TPrincipal *principal = nullptr;
};

// The datasets of the program's data modules (DM, DM_Apollo, DM_Cad) and Frm_Principal.
FontesATS fontesATSDosModulos();

struct ResultadoATS {
    bool semEventos = false; // the entity has none of the three bonuses: nothing was done
    int total = 0;           // payroll rows of the month
    int processados = 0;     // servants whose bonuses were computed
    int gravados = 0;        // bonus slots written
    int linhasGravadas = 0;  // payroll rows written
    bool interrompido = false;
    QString erro;       // the failure that stopped the run ("" when none)
    QStringList avisos; // "MATRICULA - NOME: reason" of servants left out or bonuses not written
};

class ProcessamentoATS {
public:
    explicit ProcessamentoATS(const FontesATS &fontes);

    // Called for every payroll row: the rows already done, the total and "MATRICULA - NOME" ("" for a row
    // whose servant is skipped).
    std::function<void(int feitos, int total, const QString &servidor)> progresso;
    // Polled after each row; true stops the run there.
    std::function<bool()> interromper;

    // The pass over the month. The payroll and personnel tables are pointed at the working month for the run
    // and given back as they were. Failures of a row stop the run (its row is left as it was) and are given
    // in `erro`; a missing table or catalogue propagates its error before any row.
    ResultadoATS ProcessaATS();

    // The bonus of `percentual` % over the base of the payroll table's current row (its edit buffer when it
    // is being edited). The catalogue is read on first use.
    double ValorATS(const QString &codigo, double percentual);
    // Writes the bonus into the first slot of the current row whose COD is empty (1..9, then 11..17 with the
    // extended slots); false, writing nothing, when there is none. A row in browse state is edited and posted
    // here; a row already being edited is left in edit for its caller to post.
    bool GravaEventoSlot(const QString &codigo, double percentual, double quantidade, double valor);

    // Parameters of a bonus read from its catalogue OBS.
    struct Parametros {
        int inicio = 0;   // "/INI=": years not counted (yearly)
        int limite = 999; // "/LIM=": most years counted
        int ano = 0;      // "/ANO=": counting starts no earlier than this year (yearly); 0 when absent
    };
    static Parametros leParametros(const QString &obsCatalogo);
    // Completed years from the start month/year to the working month/year: the anniversary month counts.
    static int anosCompletos(int mesInicio, int anoInicio, int mesTrabalho, int anoTrabalho);

private:
    struct Evento {
        QString obs;
        bool incideATS = false;
    };
    void carregaCatalogo();
    bool estendidos() const;

    FontesATS m_f;
    QHash<QString, Evento> m_catalogo;
    bool m_catalogoLido = false;
};

} // namespace krd
