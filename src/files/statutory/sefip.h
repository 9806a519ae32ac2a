// The SEFIP file: the month's workers, remunerations and contributions for the federal FGTS and
// social-security systems, in the 360-column import layout (header 00, company 10, one worker record 30 per
// worker, a movement record 32 after a worker who left in the month, trailer 90, "*" in column 360).
//
//   TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(linhas, ctx.config, ctx);   // the worker list
//   ResultadoSEFIP r = GerarArquivoSEFIP(ctx, t, decimo, empresa, arquivo);        // ctx.criticas open
//
// Every field is checked as it is written: an error goes to the critique log and keeps the record out, a
// warning only goes to the log. The header and the company record are built before the file exists: when
// either fails the run is refused (Recusa) and no file is written. Text fields hold only A-Z, 0-9 and single
// blanks, as the federal program demands; the worker records follow its order (PIS/PASEP, admission date,
// category).
#pragma once

#include "files/contexto.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace sql {
class Connection;
}

namespace krd::kinds {
struct Context;
}

namespace krd::files::statutory {

inline constexpr const char *kSefipKind = "SEFIP";

// The worker category of a bond code: the first GFIP list of the settings that holds the code decides
// (celetista "01", service provider "13", political agent "19", commissioned "20", effective "21", other
// agents "12", self-employed carrier "15"); "00" for none.
QString CategoriaSEFIP(const PrintSettings &config, const QString &vinculo);

// One row of the month's selection: a servant's personnel row with his payroll row (obs the personnel notes,
// obs_1 the payroll notes, LOOKCBO the CBO of his position). Rows of one PIS/PASEP are adjacent.
struct LinhaSEFIP {
    QString MATRICULA, NOME, SISTEMA, pispasep, CARTPROF, LOOKCBO, obs, obs_1;
    QDate DTADMISSAO, DTNASC, DTOPCAO;
    double INSS = 0, REMUNTOT = 0, SALFAM = 0;
    int DIAS = 0;
};

// A worker of the file.
struct TrabalhadorSEFIP {
    QString PISPASEP, NOME, NUMCTPS, SERIECTPS, CBO, CATEGORIA, MATRICULA, OCORRENCIA, RESCISAO, GESTANTE;
    double VALDESC = 0, REMUN = 0;
    QDate DTNASC, DTOPCAO, DTADM;
    int DIAS = 0;
    // A further registration of the same PIS, admission and category, summed into the worker before it:
    // it gives no record and no critique line.
    bool fundido = false;
    // The registrations summed into this worker after his own (their 13th salary is his too).
    QStringList outrasMatriculas;
};

struct TrabalhadoresSEFIP {
    QList<TrabalhadorSEFIP> CDS_Pessoal; // in the file's order
    double TotalSalarioFamiliaSEFIP = 0, TotalSalarioMaternidadeSEFIP = 0;
    QString ModalidadeSEFIP; // "1" while no worker has an FGTS option date, then empty
};

// The worker list of the month's rows (progress: one step per row, from `passo0`).
TrabalhadoresSEFIP PrepararTrabalhadoresSEFIP(const QList<LinhaSEFIP> &linhas, const PrintSettings &config,
                                              const Context &c);

// A servant's 13th salary of the year, by registration number.
struct DecimoTrabalhador {
    double ADIANTA13 = 0, SALARIO13 = 0, INSS13 = 0;
};
using DecimoSEFIP = QHash<QString, DecimoTrabalhador>;

// The entity register's data the file declares.
struct EmpresaSEFIP {
    QString CGC, DESCRICAO, ENDERECO, BAIRRO, CEP, CIDADE, UF, FONE;
};

struct ResultadoSEFIP {
    int registros30 = 0, registros32 = 0, erros = 0, avisos = 0;
};

// Writes the file `arquivo` and its critique block into c.criticas (which must be open) from the page's
// options in c.selection.sefip. Throws Recusa, after logging why, when the header or the company record
// fails: no file is written then.
ResultadoSEFIP GerarArquivoSEFIP(const Context &c, const TrabalhadoresSEFIP &t, const DecimoSEFIP &decimo,
                                 const EmpresaSEFIP &empresa, const QString &arquivo);

// The collection codes the page offers ("115 - ..."); the file takes the first three characters.
QStringList codigosRecolhimentoSEFIP();

// The company's codes the page starts with: the entity's complement (KRDW9903) CNAE, RAT, FPAS and GPS
// payment code; empty texts when the complement has no row.
struct CodigosEmpresaSEFIP {
    QString CNAE, RAT, FPAS, GPS;
};
CodigosEmpresaSEFIP codigosEmpresaSEFIP(sql::Connection &connection, const QString &entidade);

// Whether the page asks for the 13th-salary competence (year + "13").
bool competencia13(const selection::OpcoesSEFIP &o);

// The page's typed values a file cannot be made with: Recusa with the operator's message.
void confereOpcoesSEFIP(const selection::OpcoesSEFIP &o);

// What a run reads: the entity, the month's selection (ordered by PIS/PASEP) and the year's 13th salary when
// the page declares it. Throws Recusa for a month or 13th-salary table that does not exist.
struct DadosSEFIP {
    EmpresaSEFIP empresa;
    QList<LinhaSEFIP> linhas;
    DecimoSEFIP decimo;
};
DadosSEFIP leDadosSEFIP(const Context &c);
// The worker list (left in `trabalhadores` when given) and the file `arquivo`, c.criticas open.
ResultadoSEFIP geraSEFIP(const Context &c, const DadosSEFIP &d, const QString &arquivo,
                         TrabalhadoresSEFIP *trabalhadores = nullptr);

// The kind "SEFIP" of the Arquivos menu, and its run: the page checked, the month's selection, the year's
// 13th salary when the page declares it, the file and its critique log (CRITICAS/SEFIP_<AM>.TXT).
// The run's critique log: the month's SEFIP_<ano><mês>.TXT, competence 13 its own SEFIP_<ano>13.TXT.
QString caminhoCriticasSEFIP(const Context &c);
// The completion message: file, records, the family and maternity totals the file carries, errors, log.
QString mensagemSEFIP(const Context &c, const TrabalhadoresSEFIP &t, const ResultadoSEFIP &res,
                      const QString &arquivo, const QString &caminhoLog);

void GerarSEFIP(kinds::Context &c);

} // namespace krd::files::statutory
