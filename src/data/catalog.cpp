/*
 * Keeps the column layouts of the system's DBF tables as data, and uses them to recognise, name
 * and create the files. Small layout functions return column lists; buildCatalog() ties them to a
 * file-name model, a scope, a description and key columns. catalog() builds that list once and
 * shares it for the rest of the run. catalogTable() goes from a file name or model to its entry,
 * first by equality and then through fits(), while tableFileName() goes from an entry to a real
 * name. The create functions take their columns from the entries found this way, so a layout
 * changed here changes the tables created later.
 */
#include "data/catalog.h"

#include "data/tablenames.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace krd {

namespace {

using xbase::FieldDef;
using Fields = QList<FieldDef>;
// Short aliases, so that a row of a layout reads as name, type, width and, where given, decimals.
constexpr auto C = xbase::FieldType::Character;
constexpr auto N = xbase::FieldType::Numeric;
constexpr auto D = xbase::FieldType::Date;
constexpr auto L = xbase::FieldType::Logical;
constexpr auto M = xbase::FieldType::Memo;

// Widths used again and again: money per row, totals, rates.
FieldDef money(const char *name)
{
    // A DBF numeric width counts the decimal point and the sign. Width 12 with 2 decimals
    // therefore leaves nine digits before the point: 999999999.99 is the largest value, and a
    // negative one has a digit less.
    return {QString::fromLatin1(name), N, 12, 2};
}
// Three places wider than money(), for sums over many rows: twelve digits before the point, up to
// 999999999999.99.
FieldDef total(const char *name)
{
    return {QString::fromLatin1(name), N, 15, 2};
}
// Width 6 with 2 decimals holds up to 999.99, so 100.00 fits with room to spare.
FieldDef rate(const char *name)
{
    return {QString::fromLatin1(name), N, 6, 2};
}
// A DBF date is stored as eight characters, year, month and day, so the width is fixed at 8 and
// must not be changed. Several export layouts below hold their dates as Character columns of width
// 8 instead; those need text, not a date value.
FieldDef date(const char *name)
{
    return {QString::fromLatin1(name), D, 8, 0};
}

// The event slots of a payroll row: COD, PERC, TEMPO, QUANT, VALOR of slot n, slot by slot.
void appendSlots(Fields &f, int first, int last)
{
    // Both ends are included: 11 to 17 gives seven slots, that is 35 columns. The five columns of
    // a slot stay side by side, so slot 11 is COD11, PERC11, TEMPO11, QUANT11, VALOR11 before
    // COD12 begins.
    for (int n = first; n <= last; ++n) {
        const QString s = QString::number(n);
        // Two characters, the same width as CODIGO in events(). If the event code ever grows, both
        // have to grow together.
        f.append({QStringLiteral("COD") + s, C, 2, 0});
        f.append({QStringLiteral("PERC") + s, N, 6, 2});
        f.append({QStringLiteral("TEMPO") + s, N, 3, 0});
        f.append({QStringLiteral("QUANT") + s, N, 4, 0});
        f.append({QStringLiteral("VALOR") + s, N, 12, 2});
    }
}

// NAME1 .. NAME9 of one type.
void appendNine(Fields &f, const char *prefix, const char *suffix, xbase::FieldType type, int width)
{
    // The number goes between prefix and suffix: "VINC" and "INSS" give VINC1INSS to VINC9INSS,
    // and an empty suffix leaves the number last. DBF column names hold at most ten characters, so
    // prefix and suffix together may have nine.
    for (int n = 1; n <= 9; ++n)
        f.append(
            {QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix), type, width, 0});
}

// Forty columns, with MATRICULA first as the key used in buildCatalog(). Its width of 8 is
// repeated in the other layouts that carry MATRICULA, so changing it here alone would make the
// values stop matching. BAIRRO is 30 wide here but 20 in entityRegister() and departmentsOrgan(),
// so a copy in that direction can be cut.
Fields personnel()
{
    return {
        {"MATRICULA", C, 8},   {"SISTEMA", C, 1},     {"LOTACAO", C, 6},     {"NOME", C, 40},
        {"FUNCAO", C, 3},      {"NOMEPAI", C, 40},    {"NOMEMAE", C, 40},    date("DTNASC"),
        {"CIDNASC", C, 30},    {"UFNASC", C, 2},      {"ENDERECO", C, 40},   {"BAIRRO", C, 30},
        {"CEP", C, 8},         {"CIDADE", C, 30},     {"UF", C, 2},          {"FONE", C, 12},
        {"SEXO", C, 1},        {"ESTCIVIL", C, 1},    {"GRINSTR", C, 1},     date("DTADMISSAO"),
        date("DTOPCAO"),       {"IDENTIDADE", C, 15}, {"ORGAOIDENT", C, 15}, date("DTIDENT"),
        {"CPF", C, 11},        {"CARTPROF", C, 13},   {"TITELEITOR", C, 20}, {"CONTAFGTS", C, 20},
        {"CONTABANCO", C, 20}, {"HORTRAB", C, 5},     {"HORBASE", C, 5},     {"NUMDEPSF", N, 2},
        {"PISPASEP", C, 11},   {"NUMDEPIR", N, 2},    {"CODIGOFUN", C, 8},   {"OBS", C, 30},
        {"CODESC", C, 9},      {"FUNCAO2", C, 3},     {"NIVEL", C, 5},       {"CLASSE", C, 5},
    };
}

// Serves both the monthly payroll and the complementary one, so a change reaches both kinds of
// file. It has 118 columns: 37 fixed ones, 45 for slots 1 to 9, DIASUT, and 35 for slots 11 to 17.
// dBASE III allows 128 columns in a table, which leaves room for two more slots at most.
Fields payroll()
{
    Fields f = {
        {"MATRICULA", C, 8}, {"DIAS", N, 3},        money("SALARIO"),       {"TIPAULAS", C, 1},
        {"HORAULAS", N, 4},  money("VALAULAS"),     rate("PERCEXTRAS"),     {"NUMEXTRAS", N, 7, 3},
        money("VALEXTRAS"),  rate("PERCEXTR1"),     {"NUMEXTRA1", N, 7, 3}, money("VALEXTRA1"),
        rate("PERCADNOT"),   {"NUMADNOT", N, 7, 3}, money("VALADNOT"),      rate("PERCGIZ"),
        money("POGIZ"),      {"TIPFALTAS", C, 1},   {"NUMFALTAS", N, 7, 3}, money("VALFALTAS"),
        rate("PERCADIANT"),  money("ADIANTA"),      money("INSS"),          money("IRRF"),
        money("IMPOSTO"),    money("ISS"),          {"NUMDEPSF", N, 2},     {"NUMDEPIR", N, 2},
        money("SALFAM"),     {"VALETRANSP", C, 1},  money("VALVT"),         {"CONTRSIND", C, 1},
        money("VALCS"),      money("REMUNTOT"),     money("LIQUIDO"),       money("FGTS"),
        {"OBS", C, 60},
    };
    // There is no slot 10: DIASUT stands between slots 9 and 11. Code that walks the slots by
    // number has to skip 10, since fieldIndex("COD10") gives -1.
    appendSlots(f, 1, 9);
    f.append({"DIASUT", N, 3});
    appendSlots(f, 11, 17);
    return f;
}

// FGTS13A and FGTS13B are two-digit whole numbers, unlike the amounts around them, which have
// width 12 and 2 decimals. An amount written there would lose its decimals or not fit.
Fields thirteenth()
{
    return {
        {"MATRICULA", C, 8}, money("SALARIO1"),   money("SALARIO2"),  {"AVOS1", N, 2},    {"AVOS2", N, 2},
        money("SALARIO13"),  money("INSS13"),     money("IRRF13"),    money("IMPOSTO13"), money("ADIANTA13"),
        money("OUTROSDESC"), money("OUTRASVANT"), money("LIQUIDO13"), {"FGTS13A", N, 2},  {"FGTS13B", N, 2},
        money("DESCADIANT"), {"MESADIANT", N, 2},
    };
}

// Year and month of the termination are text here, in the order ANORESC, MESRESC. The older table
// KRDD9913.DBF has the same two columns the other way round, so rows must be carried over by
// column name and not by position.
Fields terminations()
{
    return {
        {"MATRICULA", C, 8}, {"ANORESC", C, 4},   {"MESRESC", C, 2},    {"CATEGORIA", C, 2},
        date("DTAFAST"),     {"CODAFAST", C, 2},  {"CAUSAFAST", C, 40}, date("DTAVISO"),
        money("AVISOPREV"),  money("REMUNBASE"),  {"AVOS13", N, 2},     money("SAL13PROP"),
        money("FERIASVEN"),  {"AVOSFER", N, 2},   money("FERIASPROP"),  money("ADICFERIAS"),
        money("IMPOSTO13"),  money("INSS13"),     money("IRRF13"),      money("IRRFFER"),
        money("FGTSBANCO"),  money("FGTSATRASO"), money("FGTS13"),      money("FGTSMULTA"),
        {"OBSRESC", C, 60},  {"PROCESSAR", C, 1},
    };
}

// Built in three steps because NOMEVINC1 to NOMEVINC9 have to stand between HORAAULA3 and
// BASECALC; the result has 61 columns. The HORAAULA columns come in the order 1, 2, 5, 4, 6, 3, so
// an index worked out from the number would hit the wrong one. Look them up by name.
Fields entityRegister()
{
    Fields f = {
        {"CODIGO", C, 2},   {"DESCRICAO", C, 60},  {"ENDERECO", C, 40}, {"BAIRRO", C, 20},
        {"CEP", C, 8},      {"CIDADE", C, 30},     {"UF", C, 2},        {"FONE", C, 12},
        {"CGC", C, 14},     {"CGF", C, 15},        {"PREFEITO", C, 40}, {"CODFGTS", C, 15},
        {"SEQFGTS", C, 7},  {"NOMEIMPOST", C, 20}, rate("PERCIMPOST"),  rate("PERCISS"),
        rate("PERCINSS1"),  rate("PERCINSS2"),     money("SALFAM1"),    money("SALFAM2"),
        money("HORAAULA1"), money("HORAAULA2"),    money("HORAAULA5"),  money("HORAAULA4"),
        money("HORAAULA6"), money("HORAAULA3"),
    };
    appendNine(f, "NOMEVINC", "", C, 20);
    // TEXTO is a memo column: the ten characters in the row hold a block number, and the text
    // itself lives in the memo file beside the table. Copying the DBF without that file loses the
    // text. OBS with 254 characters is at the limit of a DBF Character column.
    f += Fields{
        money("BASECALC"),    {"RODAPE1A", C, 40},    {"RODAPE2A", C, 40},   {"RODAPE1B", C, 40},
        {"RODAPE2B", C, 40},  {"OPHOREXT", C, 1},     {"OPADICNOT", C, 1},   {"OPHORAULA", C, 1},
        {"OPVALTRANS", C, 1}, {"OPIMPRESS", C, 1},    {"TEXTO", M, 10},      {"OBS", C, 254},
        {"ANO", C, 4},        {"OPVSAL", C, 1},       {"SEQMATRIC", N, 4},   {"CODMUNIC", C, 4},
        {"EXECUTA", N, 2},    {"ORCAMENTO", C, 10},   {"PARAMETROS", C, 60}, {"VINCDADOS", C, 60},
        money("VALIMPOSTO"),  rate("PERCHE1"),        rate("PERCHE2"),       money("VALIRAP"),
        {"OBSRAIS", C, 60},   {"OBSRESERVA", C, 100},
    };
    return f;
}

// Used for the user tables of both generations, KRDD9904.DBF and KRDW9904.DBF, so the two keep the
// same columns in the same order.
Fields users()
{
    return {
        {"USUARIO", C, 10},  {"PASSWORD", C, 10},  {"DIREITOS", C, 200}, {"FOLHA", C, 1},
        {"CADASTROS", C, 1}, {"RELATORIOS", C, 1}, {"UTILITARIO", C, 1},
    };
}

// The bracket tables differ just in the name of their fourth column: "VALMAX" for INSS and the
// municipal pension, "DEDUCAO" for IRRF. Code that reads any of them can share the first three
// columns but must ask for the fourth by the right name.
Fields brackets(const char *last)
{
    return {money("VALINF"), money("VALSUP"), rate("ALIQUOTA"), money(last)};
}

// CODIGO is the two-character key that eventsCourt() repeats with the same width, so a row there
// can be joined to its event here.
Fields events()
{
    return {
        {"CODIGO", C, 2},    {"DESCRICAO", C, 40}, {"ABREVIA", C, 15}, {"NATUREZA", C, 1},
        {"PERMANEN", C, 1},  {"TIPO", C, 1},       {"INCIDE", C, 1},   {"INCIDEIRRF", C, 1},
        money("VALOR"),      {"OBS", C, 60},       {"INCIDE13", C, 1}, {"INCIDEATS", C, 1},
        {"INCIDEFER", C, 1}, {"INCIDEADI", C, 1},  {"MEDIA13", C, 1},  {"MEDFERIAS", C, 1},
    };
}

// Shared by KRDW0001.DBF and its template CONTROLE.DBF, which keeps the two alike. The counters do
// not have one size: the first four QTD columns hold up to 9999, the other six up to 999999.
Fields monthControl()
{
    return {
        {"ANO_MES", C, 6},      date("INICIAMES"),     date("INIEXPORT"),   date("FPCALC"),
        date("FPCHQITEM"),      date("FPFECHAMEN"),    date("FPGERSIM"),    date("DTGERBKP"),
        date("DTENVBKP"),       date("DTENTTCM"),      date("DTCRITDOC"),   date("DTCRITFP"),
        {"OBSERVACAO", C, 100}, {"JUSTEXCLU", C, 100}, {"VERBANCO", C, 8},  {"VEREXE", C, 8},
        {"VERMINEXE", C, 8},    {"QTDCHQITEM", N, 4},  {"QTDCALC", N, 4},   {"QTDFECHAME", N, 4},
        {"QTDGERSIM", N, 4},    {"QTDCRITDOC", N, 6},  {"QTDCRITFP", N, 6}, {"QTDINI", N, 6},
        {"QTDEXP", N, 6},       {"QTDEXCLU", N, 6},
    };
}

// Adds to entityRegister() under the same two-character CODIGO. The numbered columns are grouped
// by suffix: VINC1INSS to VINC9INSS come first, then VINC1PREV to VINC9PREV, so the two columns of
// one number lie nine places apart.
Fields entityComplement()
{
    Fields f = {
        {"CODIGO", C, 2},     {"CODTCM", C, 3},     {"CODGPS", C, 4},     {"CODMUN", C, 4},
        {"CNAE", C, 7},       {"NATJUR", C, 4},     {"CODIBGE", C, 7},    {"RAT", C, 2},
        {"FPAS", C, 3},       {"CODANUENIO", C, 2}, {"VINCANUENI", C, 9}, {"CODTRIENIO", C, 2},
        {"VINCTRIENI", C, 9}, {"CODQUIQUEN", C, 2}, {"VINCQUIQUE", C, 9}, rate("PERCEXTRA1"),
        rate("PERCEXTRA2"),   rate("PERCADNOT"),
    };
    appendNine(f, "VINC", "INSS", C, 1);
    appendNine(f, "VINC", "PREV", C, 1);
    return f;
}

// CODIGO has width 3, as in the positions table KRDDXX05.MMM, to which these rows belong. The
// three event groups CODEV, PERCEV and VALEV repeat with the numbers 1 to 3, and a CODEV column
// has the two characters of an event code.
Fields positionsCourt()
{
    return {
        {"CODIGO", C, 3},      {"STATUS", C, 1},     {"TIPOCARGO", C, 1},    {"NUMVAGAS", N, 4},
        {"NIVELESC", C, 1},    {"TIPCRIA", C, 1},    {"LEICRIA", C, 10},     date("DATCRIA"),
        {"TIPREGJUR", C, 1},   {"LEIREGJUR", C, 10}, date("DATREGJUR"),      {"TIPREGPREV", C, 1},
        {"LEIREGPREV", C, 10}, date("DATREGPREV"),   {"REFERENCIA", C, 10},  {"CODTCM", C, 8},
        {"CODEV1", C, 2},      rate("PERCEV1"),      money("VALEV1"),        {"CODEV2", C, 2},
        rate("PERCEV2"),       money("VALEV2"),      {"CODEV3", C, 2},       rate("PERCEV3"),
        money("VALEV3"),       {"TCMDADOS", C, 4},   {"OBSRESERVA", C, 100},
    };
}

// CODIGO has width 6, as in the departments table KRDDXX06.MMM. The columns from ENDERECO to CGF
// have the same names, order and widths as in entityRegister(), so an address can be taken over
// from there uncut.
Fields departmentsOrgan()
{
    return {
        {"CODIGO", C, 6},     {"GESTOR", C, 40},  {"ENDERECO", C, 40}, {"BAIRRO", C, 20},
        {"CEP", C, 8},        {"CIDADE", C, 30},  {"UF", C, 2},        {"FONE", C, 12},
        {"CGC", C, 14},       {"CGF", C, 15},     {"TIPOORGAO", C, 1}, {"CODORGAO", C, 5},
        {"NUMCONTAB", C, 30}, {"TCMDADOS", C, 4}, {"STATUS", C, 1},    {"OBSRESERVA", C, 100},
    };
}

// TIPAMPARO to PUBAMPARO and TIPDECRETO to PUBDECRETO appear again as TIPAMPEXT to PUBAMPEXT and
// TIPDECEXT to PUBDECEXT, with equal types and widths. A change to one group normally has to be
// made in its counterpart too.
Fields eventsCourt()
{
    return {
        {"CODIGO", C, 2},      {"CODTCM", C, 3},   {"DESCTOTAL", C, 150},  {"TIPAMPARO", C, 1},
        {"NUMAMPARO", C, 10},  date("DATAMPARO"),  date("PUBAMPARO"),      {"TIPDECRETO", C, 1},
        {"NUMDECRETO", C, 10}, date("DATDECRETO"), date("PUBDECRETO"),     {"CLASSIFICA", C, 1},
        {"FLAGS", C, 2},       {"STATUS", C, 1},   {"TIPAMPEXT", C, 1},    {"NUMAMPEXT", C, 10},
        date("DATAMPEXT"),     date("PUBAMPEXT"),  {"TIPDECEXT", C, 1},    {"NUMDECEXT", C, 10},
        date("DATDECEXT"),     date("PUBDECEXT"),  {"OBSRESERVA", C, 100},
    };
}

// Adds to personnel() under the same MATRICULA. Names are cut to the ten characters a DBF allows,
// and a second column of a kind gives up its last letter for a digit: DTCONCURSO is followed by
// DTCONCURS2.
Fields servantsComplement()
{
    return {
        {"MATRICULA", C, 8},  {"BRASILEIRO", C, 1},  {"CODNACION", C, 2},   {"NACIONALID", C, 20},
        {"NATURALIZA", C, 1}, date("DTBRASIL"),      {"CARTBRASIL", C, 20}, date("DTCONCURSO"),
        {"CLASSIFIC", C, 10}, date("DTCONCURS2"),    {"CLASSIFIC2", C, 10}, date("DTPOSSE"),
        {"TIPDECRETO", C, 1}, {"NUMDECRETO", C, 10}, date("DTDECRETO"),     {"MATRICFUN", C, 15},
        {"EMAIL", C, 60},     {"OBS", C, 60},        {"TIPOADMIS", C, 1},   {"DEFICIENTE", C, 1},
        {"FORMACAO", C, 1},   {"FONE2", C, 12},      {"FONECEL", C, 12},    {"CERTMILIT", C, 20},
        {"CIDVOTA", C, 30},   date("DTPISPASEP"),    {"RAISVINC", C, 2},    {"RAISTRAB", C, 1},
        {"RAISCOR", C, 1},    {"TIPAMPARO", C, 1},   {"NUMAMPARO", C, 10},  date("DATAMPARO"),
        date("PUBAMPARO"),    {"TPREINGRES", C, 1},  {"EXREINGRES", C, 1},  {"NUREINGRES", C, 10},
        date("DTREINGRES"),   date("PUREINGRES"),    {"EXAMPREING", C, 1},  {"NUAMPREING", C, 10},
        date("DTAMPREING"),   date("PUAMPREING"),    {"PARAMTCM", C, 5},    {"OBSRESERVA", C, 100},
        {"CALCINSS", C, 1},   {"CALCIRRF", C, 1},    {"CALCPREV", C, 1},    {"CALCSALFAM", C, 1},
        {"REGCONS", C, 10},   {"NUMCONS", C, 15},
    };
}

// CODTIPOATO and CODTPOATO are two separate columns whose names differ by one letter; mixing them
// up gives no error, because both are two characters wide. The table has no key in the catalogue,
// so MATRICULA must not be taken to identify one row.
Fields leaves()
{
    return {
        {"MATRICULA", C, 8},  {"ANOREF", C, 4},    {"MESREF", C, 2},      {"CODAFAST", C, 2},
        date("DTINICIO"),     date("DTFIM"),       date("DTRETORNO"),     {"MOTIVO", C, 60},
        {"OBS", C, 60},       date("DTPUBLIC"),    {"NUMDECRETO", C, 10}, {"TEMPSERV", C, 1},
        {"CODTIPOATO", C, 2}, {"CODTPOATO", C, 2}, {"AFASTGFIP", C, 2},
    };
}

// The sums use total(), since they add up many rows of money() width. SEQUENCIAL is the key here
// and returns with the same width of 5 in KRDW9934.DBF, which ties servants to their payroll.
Fields payrollHeaders()
{
    return {
        {"SEQUENCIAL", C, 5}, {"TIPOFOLHA", C, 1}, {"ANOCOMP", C, 4},      {"MESCOMP", C, 2},
        {"ANOREF", C, 4},     {"MESREF", C, 2},    date("DTEMISSAO"),      {"FLAGFOLHA", C, 10},
        total("TOTVANTAG"),   total("TOTDESCON"),  total("TOTREMUN"),      total("TOTEXTRA"),
        total("TOTLIQUIDO"),  {"OBS", C, 60},      {"PARAMETROS", C, 254},
    };
}

// The key is MATRICULA with DATEMPENHO, a date column far down the row. NUMDIARIAS is a whole
// number of at most 999, so part days cannot be held there.
Fields dailyAllowances()
{
    return {
        {"MATRICULA", C, 8}, {"ANODIARIAS", C, 4},   {"MESDIARIAS", C, 2}, {"NUMATO", C, 10},
        date("DTATO"),       {"MOTIVO", C, 100},     {"DESTINO", C, 50},   date("DTINICIO"),
        date("DTFIM"),       {"OBS", C, 60},         money("VALOR"),       {"NUMDIARIAS", N, 3},
        money("VALDIARIAS"), date("DATEMPENHO"),     {"NUMEMPENHO", C, 8}, {"SUBEMPENHO", C, 3},
        {"NOTAPAGAM", C, 8}, {"OBSRESERVA", C, 100},
    };
}

// Carries the same MATRICULA, ANORESC and MESRESC, with the same widths, as terminations(), so the
// act and the values of one termination can be matched.
Fields terminationActs()
{
    return {
        {"MATRICULA", C, 8},   {"ANORESC", C, 4},      {"MESRESC", C, 2}, {"TIPDESLIG", C, 1},
        {"EXPDESLIG", C, 1},   {"NUMDESLIG", C, 10},   date("DATDESLIG"), date("PUBDESLIG"),
        {"CPFPENSION", C, 11}, {"OBSRESERVA", C, 100},
    };
}

// The dates are real Date columns here, while simCR() and simSR() take theirs as eight characters
// of text, so an export has to convert them. CODITEM has two characters against the four of
// CDITEMREMU there. The key in buildCatalog() starts with CODITEM although MATRICULA is the first
// column.
Fields remunerationItems()
{
    return {
        {"MATRICULA", C, 8}, {"CODITEM", C, 2},  {"TIPEXPCON", C, 1},  {"NUMEXPCON", C, 10},
        date("DATEXPCON"),   date("PUBEXPCON"),  {"TIPEXPSUSP", C, 1}, {"NUMEXPSUSP", C, 10},
        date("DATEXPSUSP"),  date("PUBEXPSUSP"), {"OBS", C, 60},
    };
}

// CODBANCO and CODAGENCIA have the widths 3 and 5 of NUMBANCO and NUMAGENCIA in KRDD9911.DBF, so
// the pair can be looked up there. SEQARQREM has six digits and so ends at 999999.
Fields bankAgreements()
{
    return {
        {"IDSEQ", C, 3},      {"CODBANCO", C, 3},   {"CODAGENCIA", C, 5}, {"NUMCONTA", C, 10},
        {"CODCONVENI", C, 6}, {"CODORGAO", C, 8},   {"NOMECONVE", C, 40}, {"TIPOCCTA", C, 1},
        {"TIPOCONVE", C, 1},  {"NUMGRUPO", C, 8},   {"DIVGRUPO", C, 2},   {"SEQARQREM", N, 6},
        date("DTARQREM"),     {"CODCOMPROM", N, 6}, {"CODTRANSM", N, 7},  {"NUMUTPGTO", N, 6},
        date("DTUTPGTO"),     {"VINCOMISSI", C, 9}, {"VINCCTEMPO", C, 9}, {"VINCEFETIV", C, 9},
        {"VINCSEMVIN", C, 9},
    };
}

// The columns every SIM table ends with.
void appendSimTail(Fields &f)
{
    // Has to be the last step of a SIM layout, since whatever is appended later would come after
    // these four columns. DTENVIO is a true Date, unlike the dates before it in those layouts,
    // which are Character.
    f += Fields{{"AM", C, 6}, {"NUREGI", N, 6}, date("DTENVIO"), {"REGIMPOR", L, 1}};
}

// tpdocument, cdtcmce, dtverorca, cdorgao, cdunidade, cdcpfagent, frmingress, tipovincul, nuexpenome.
Fields simAgentKey()
{
    // Nine Character columns, 39 characters in all: 3+3+6+2+2+11+1+1+10. simAF() writes the same
    // nine out itself, because three payroll columns come between CDUNIDADE and CDCPFAGENT there.
    // A width changed here must be changed there as well, or the pay items no longer match their
    // agent.
    return {
        {"TPDOCUMENT", C, 3}, {"CDTCMCE", C, 3},    {"DTVERORCA", C, 6},
        {"CDORGAO", C, 2},    {"CDUNIDADE", C, 2},  {"CDCPFAGENT", C, 11},
        {"FRMINGRESS", C, 1}, {"TIPOVINCUL", C, 1}, {"NUEXPENOME", C, 10},
    };
}

// Dates such as DTPOSSE and DTNASCAGEN are eight characters of text, where personnel() and
// servantsComplement() hold Date columns. A plain copy between the two is therefore not enough.
Fields simAP()
{
    Fields f = simAgentKey();
    f += Fields{
        {"TPEXPENOME", C, 1},  {"DTEXPENOME", C, 8}, {"TIPOAMPARO", C, 1},  {"NUMEAMPARO", C, 10},
        {"DATAAMPARO", C, 8},  {"DTPBAMPARO", C, 8}, {"DTPOSSE", C, 8},     {"MATRMUNICI", C, 15},
        {"SITUAFUNCI", C, 1},  {"REGIMEJURI", C, 1}, {"REGIMEPREV", C, 1},  {"CODCBO", C, 6},
        {"CDCARGAGEN", C, 2},  {"CARHORSEMA", C, 2}, {"NUIDENTAGE", C, 13}, {"SGORGEXAGE", C, 10},
        {"TITELEIAGE", C, 15}, {"STCIVILAGE", C, 1}, {"GRINSTRAGE", C, 1},  {"SEXOAGENTE", C, 1},
        {"NOMEAGENTE", C, 40}, {"NOMEMAE", C, 40},   {"NOMEPAI", C, 40},    {"ENDEREAGEN", C, 254},
        {"FONEAGENTE", C, 11}, {"DTNASCAGEN", C, 8},
    };
    appendSimTail(f);
    return f;
}

// Besides the agent key it carries NUEXPEDESL, which simRA() repeats with the same ten characters,
// so a re-admission can name the termination it follows.
Fields simDS()
{
    Fields f = simAgentKey();
    f += Fields{
        {"NUEXPEDESL", C, 10}, {"TPDESLIGA", C, 1},    {"TPEXPEDESL", C, 1},
        {"DTEXPEDESL", C, 8},  {"DTPBEXDESL", C, 8},   {"CDCPFPENSI", C, 11},
        {"NOMEPENSIO", C, 40}, {"ENDEREPENS", C, 254}, {"FONEPENSIO", C, 11},
    };
    appendSimTail(f);
    return f;
}

// Two act numbers stand next to each other: NUEXPEDESL as in simDS(), then NUEXPEREIN for this
// table's own act. Both are ten characters wide, so swapping them would pass unnoticed.
Fields simRA()
{
    Fields f = simAgentKey();
    f += Fields{
        {"NUEXPEDESL", C, 10}, {"NUEXPEREIN", C, 10}, {"TPREINGRES", C, 1}, {"TPEXPEREIN", C, 1},
        {"DTEXPEREIN", C, 8},  {"DTPBEXREIN", C, 8},  {"TIPOAMPARO", C, 1}, {"NUMEAMPARO", C, 10},
        {"DATAAMPARO", C, 8},  {"DTPBAMPARO", C, 8},
    };
    appendSimTail(f);
    return f;
}

// One layout for two tables, IR and ER. It has no agent key: the rows describe pay items, not
// people. CDITEMREMU has width 4, as in the other SIM tables that refer to an item.
Fields simItems()
{
    Fields f = {
        {"TPDOCUMENT", C, 3},   {"CDTCMCE", C, 3},    {"CDITEMREMU", C, 4},  {"TPITEMREMU", C, 1},
        {"DEITEMREMU", C, 150}, {"TIPOAMPARO", C, 1}, {"NUMEAMPARO", C, 10}, {"DATAAMPARO", C, 8},
        {"DTPBAMPARO", C, 8},   {"NUDECRETO", C, 10}, {"DTDECRETO", C, 8},   {"DTPBDECRET", C, 8},
        {"CLASSIITEM", C, 1},
    };
    appendSimTail(f);
    return f;
}

// The agent key and CDITEMREMU come first, then the act: number, type and two dates as text.
// simSR() follows the same pattern but names its columns differently, so the two cannot share code
// that goes by name.
Fields simCR()
{
    Fields f = simAgentKey();
    f += Fields{
        {"CDITEMREMU", C, 4}, {"NUEXPECONS", C, 10}, {"TPEXPECONS", C, 1},
        {"DTEXPECONS", C, 8}, {"DTPBEXCONS", C, 8},
    };
    appendSimTail(f);
    return f;
}

// NUMEXPSUSP, TIPEXPSUSP, DATEXPSUSP and PUBEXPSUSP have the same names as in remunerationItems(),
// yet number and type come in the opposite order and the two dates are text here. Fill the row by
// name and convert the dates.
Fields simSR()
{
    Fields f = simAgentKey();
    f += Fields{
        {"CDITEMREMU", C, 4}, {"NUMEXPSUSP", C, 10}, {"TIPEXPSUSP", C, 1},
        {"DATEXPSUSP", C, 8}, {"PUBEXPSUSP", C, 8},
    };
    appendSimTail(f);
    return f;
}

// The three totals have width 13 with 2 decimals, at most 9999999999.99, two digits less than the
// total() columns of payrollHeaders(). The first eight columns, TPDOCUMENT to DTEMISFPAG, are the
// same as in simAF() and link a header to its items.
Fields simFP()
{
    Fields f = {
        {"TPDOCUMENT", C, 3}, {"CDTCMCE", C, 3},        {"DTVERORCA", C, 6},      {"CDORGAO", C, 2},
        {"CDUNIDADE", C, 2},  {"DTCOMPFPAG", C, 6},     {"TPFOPAGAME", C, 2},     {"DTEMISFPAG", C, 8},
        {"DTREFEDOCU", C, 6}, {"TTPROVORCA", N, 13, 2}, {"TTDEDUCOES", N, 13, 2}, {"TTPROVEXTR", N, 13, 2},
    };
    appendSimTail(f);
    return f;
}

// Starts with the eight header columns of simFP(), then gives the rest of the agent key, then the
// item and its amount. Keep both parts in step with simFP() and simAgentKey().
Fields simAF()
{
    Fields f = {
        {"TPDOCUMENT", C, 3},  {"CDTCMCE", C, 3},        {"DTVERORCA", C, 6},  {"CDORGAO", C, 2},
        {"CDUNIDADE", C, 2},   {"DTCOMPFPAG", C, 6},     {"TPFOPAGAME", C, 2}, {"DTEMISFPAG", C, 8},
        {"CDCPFAGENT", C, 11}, {"FRMINGRESS", C, 1},     {"TIPOVINCUL", C, 1}, {"NUEXPENOME", C, 10},
        {"CDITEMREMU", C, 4},  {"VLITEMREMU", N, 13, 2}, {"CLASSIITEM", C, 1},
    };
    appendSimTail(f);
    return f;
}

// Every column is Character, amounts, counts and dates included, so the code that fills the table
// has to format and pad the numbers itself. The first four columns, 23 characters, are the same as
// in raisEmployee().
Fields raisEstablishment()
{
    return {
        {"SEQREG", C, 6},      {"CNPJ", C, 14},       {"PREFESTAB", C, 2},   {"TPREG", C, 1},
        {"RSOCIAL", C, 52},    {"ENDERECO", C, 40},   {"NUMERO", C, 6},      {"COMPLEM", C, 21},
        {"BAIRRO", C, 19},     {"CEP", C, 8},         {"CODMUNI", C, 7},     {"NOMEMUNI", C, 30},
        {"SIGLAUF", C, 2},     {"FONEDDD", C, 2},     {"FONENUM", C, 8},     {"EMAIL", C, 45},
        {"ATIVECON", C, 7},    {"NATJURID", C, 4},    {"NUMPROP", C, 2},     {"DATABASE", C, 2},
        {"TPINSC", C, 1},      {"TPRAIS", C, 1},      {"ZEROS", C, 2},       {"MATCEI", C, 12},
        {"ANOFIXO", C, 4},     {"PORTEMP", C, 1},     {"INDOPTSIMP", C, 1},  {"INDPAT", C, 1},
        {"INDPAT5", C, 6},     {"INDPAT6", C, 6},     {"PERCSVPROP", C, 3},  {"PERCADMCOZ", C, 3},
        {"PERCREFCON", C, 3},  {"PERCREFTRA", C, 3},  {"PERCCESALI", C, 3},  {"PERCALCONV", C, 3},
        {"INDENCATIV", C, 1},  {"DATAECATIV", C, 8},  {"CNPJATVSIN", C, 14}, {"CNPJATVBEN", C, 14},
        {"CNPJATVBE2", C, 14}, {"CNPJATVBE3", C, 14}, {"VLCONTASSR", C, 8},  {"VLCONTSINR", C, 8},
        {"VLCONTSIN2", C, 8},  {"VLCONTSIN3", C, 8},  {"ESTATVBASE", C, 1},  {"INDCENTRAL", C, 1},
        {"INDEMPFSIN", C, 1},  {"CNPJESTCEN", C, 14}, {"ESPACOS", C, 20},    {"INFEXCEMP", C, 20},
    };
}

// Character columns throughout, as in raisEstablishment(). Widths do not follow from the kind of
// value: DTDESLIGA has 4 characters where the other dates have 8, and CNPJSIND has 18 where the
// other CNPJ columns have 14.
Fields raisEmployee()
{
    Fields f = {
        {"SEQREG", C, 6},    {"CNPJ", C, 14},      {"PREFESTAB", C, 2},  {"TPREG", C, 1},
        {"PISPASEP", C, 11}, {"NOMEEMP", C, 52},   {"CPF", C, 11},       {"SEXO", C, 1},
        {"DTNASC", C, 8},    {"NACIONAL", C, 2},   {"ANOCHEG", C, 4},    {"GRAUINST", C, 2},
        {"CTPSNUM", C, 8},   {"CTPSSERIE", C, 5},  {"DTADMISSAO", C, 8}, {"TPADMISSAO", C, 1},
        {"TPSALCONT", C, 1}, {"SALCONT", C, 9},    {"HORTRAB", C, 10},   {"CBO", C, 6},
        {"VINCULO", C, 2},   {"CODDESLIGA", C, 2}, {"DTDESLIGA", C, 4},
    };
    // Two separate loops on purpose of the column order: the REMUN columns of the whole list come
    // first, then the HEXTRA columns. One joint loop would alternate them and shift the positions.
    // Names and order come from SiglaMes, so a change to that list changes this table.
    for (const QString &m : SiglaMes)
        f.append({QStringLiteral("REMUN") + m, C, 9, 0});
    for (const QString &m : SiglaMes)
        f.append({QStringLiteral("HEXTRA") + m, C, 3, 0});
    f += Fields{
        {"REMUNADI13", C, 9},  {"MESPGADI13", C, 2},  {"REMUNFIN13", C, 9},  {"MESPGFIN13", C, 2},
        {"COR", C, 1},         {"INDDEFICIE", C, 1},  {"TPDEFICIE", C, 1},   {"INDALVARA", C, 1},
        {"AVISOPREV", C, 9},   {"MOTAFAST1", C, 2},   {"MOTAFAST2", C, 2},   {"MOTAFAST3", C, 2},
        {"DTINAFAST1", C, 8},  {"DTFIAFAST1", C, 8},  {"DTINAFAST2", C, 8},  {"DTFIAFAST2", C, 8},
        {"DTINAFAST3", C, 8},  {"DTFIAFAST3", C, 8},  {"QTDDIAFAST", C, 3},  {"VALFERINDE", C, 8},
        {"VALBANHORA", C, 8},  {"VALDISSID", C, 8},   {"VALGRAT", C, 8},     {"VALMULTARE", C, 8},
        {"QTDCOMPHOR", C, 2},  {"QTDCOMPDIS", C, 2},  {"QTDCOMPGRA", C, 2},  {"CNPJASSOC1", C, 14},
        {"CNPJASSOC2", C, 14}, {"CNPJASSIST", C, 14}, {"CNPJCONFED", C, 14}, {"VALASSOC1", C, 8},
        {"VALASSOC2", C, 8},   {"VALASSIST", C, 8},   {"VALCONFED", C, 8},   {"CNPJSIND", C, 18},
        {"VALSIND", C, 8},     {"MUNICIPIO", C, 7},   {"INFOEMPRES", C, 12}, {"INDFILSIND", C, 1},
        {"GERAR", C, 1},
    };
    return f;
}

// Entries are looked up by model, so a model must appear once: with a duplicate, catalogTable()
// would return the first and the second would never be found by its name. The scope is recorded
// for callers; matching goes by the spelling of the model alone.
QList<TableDef> buildCatalog()
{
    using S = TableScope;
    // An empty key list says that the catalogue names no identifying columns for the table.
    // Callers that use the key must expect this case.
    const QStringList none;
    const QStringList matricula{QStringLiteral("MATRICULA")};
    const QStringList codigo{QStringLiteral("CODIGO")};
    QList<TableDef> t;
    // The arguments follow the member order of TableDef. Key and fields come in by value and are
    // moved on, so the shared lists none, matricula and codigo are copied for each entry and stay
    // usable.
    auto add = [&t](const char *model, S scope, const char *content, QStringList key, Fields fields) {
        t.append({QString::fromLatin1(model), scope, QString::fromLatin1(content), std::move(key),
                  std::move(fields)});
    };

    // Per-entity tables.
    add("KRDDXX01.MMM", S::EntityMonth, "personnel (PESSOAL)", matricula, personnel());
    add("KRDDXX02.MMM", S::EntityMonth, "payroll row of the month (FOLHA)", matricula, payroll());
    // Same columns as the monthly payroll; the name tells them apart. The extension is the letter
    // C and a two-digit month, so C05 belongs here while a month abbreviation belongs to the entry
    // above.
    add("KRDDXX02.Cmm", S::EntityComplementary, "complementary payroll", matricula, payroll());
    add("KRDDXX05.MMM", S::EntityMonth, "positions", codigo,
        {{"CODIGO", C, 3},
         {"CARGO", C, 40},
         {"CBO", C, 6},
         money("SALARIO"),
         {"HORATRAB", C, 5},
         {"HORABASE", C, 5},
         money("DIARIA"),
         {"OBS", C, 100},
         money("VALAULA")});
    add("KRDDXX06.MMM", S::EntityMonth, "departments (lotações)", codigo,
        {{"CODIGO", C, 6},
         {"DESCRICAO", C, 40},
         {"OBS", C, 30},
         {"ASSINA1A", C, 40},
         {"ASSINA1B", C, 40},
         {"ASSINA2A", C, 40},
         {"ASSINA2B", C, 40},
         {"TCM", C, 5}});
    add("KRDDXX25.MMM", S::EntityMonth, "second positions", codigo,
        {{"CODIGO", C, 3}, {"CARGO2", C, 40}, money("SALARIO"), {"OBS", C, 100}});
    // The extension is the letter D and two digits. fits() asks for digits there but sets no
    // range, unlike the month of the complementary payroll.
    add("KRDDXX14.DYY", S::EntityYear, "13th salary", matricula, thirteenth());
    add("KRDDXX16.DBF", S::Entity, "vacations", none,
        {{"MATRICULA", C, 8},
         {"ANOFERIAS", C, 4},
         {"MESFERIAS", C, 2},
         date("AQUIS1"),
         date("AQUIS2"),
         date("GOZO1"),
         date("GOZO2"),
         {"OBS", C, 60}});
    add("KRDDXX28.DBF", S::Entity, "termination values", matricula, terminations());

    // Common tables of the older generation.
    add("KRDD9901.DBF", S::OlderFolder, "marker of an older-arrangement folder", none, {{"CODIGO", C, 2}});
    // These models spell out the 99 that the per-entity models leave open as XX. They match that
    // text and nothing else, apart from the month extension of some.
    add("KRDD9903.DBF", S::Folder, "entity register", codigo, entityRegister());
    add("KRDD9904.DBF", S::Folder, "users", {QStringLiteral("USUARIO")}, users());
    add("KRDD9907.MMM", S::FolderMonth, "INSS brackets", none, brackets("VALMAX"));
    add("KRDD9908.MMM", S::FolderMonth, "IRRF brackets", none, brackets("DEDUCAO"));
    add("KRDD9909.MMM", S::FolderMonth, "monthly values", none, {{"DESCRICAO", C, 40}, money("VALOR")});
    add("KRDD9930.MMM", S::FolderMonth, "municipal-pension brackets", none, brackets("VALMAX"));
    add("KRDD9910.DBF", S::Folder, "event catalogue", codigo, events());
    add("KRDD9911.DBF", S::Folder, "banks and agencies",
        {QStringLiteral("NUMBANCO"), QStringLiteral("NUMAGENCIA")},
        {{"NUMBANCO", C, 3},
         {"NOMEBANCO", C, 30},
         {"NUMAGENCIA", C, 5},
         {"NOMAGENCIA", C, 30},
         {"CIDBANCO", C, 30},
         {"UFBANCO", C, 2},
         {"ENDBANCO", C, 40},
         {"BAIBANCO", C, 20},
         {"CEPBANCO", C, 8}});
    // DEPSF and DEPIR are Logical, one character wide, while BAIXASF and BAIXAIR beside them are
    // six characters of text.
    add("KRDD9912.DBF", S::Folder, "dependants", none,
        {{"MATRICULA", C, 8},
         {"NOMEDEP", C, 40},
         date("NASCDEP"),
         {"DEPSF", L, 1},
         {"BAIXASF", C, 6},
         {"DEPIR", L, 1},
         {"BAIXAIR", C, 6},
         {"OBS", C, 40},
         {"OBS2", C, 40},
         {"SEXO", C, 1},
         {"PARENT", C, 1}});
    // Written out here because it is not the layout of terminations(): it has no amounts, and
    // MESRESC comes before ANORESC.
    add("KRDD9913.DBF", S::Folder, "terminations of the older generation", matricula,
        {{"MATRICULA", C, 8},
         date("DTAFAST"),
         {"CODAFAST", C, 2},
         {"CAUSAFAST", C, 40},
         {"MESRESC", C, 2},
         {"ANORESC", C, 4},
         date("DTAVISO"),
         {"OBS", C, 60}});
    add("KRDD9924.DBF", S::Folder, "schools", codigo, {{"CODIGO", C, 3}, {"ESCOLA", C, 40}, {"OBS", C, 30}});

    // Common tables of the newer generation.
    add("KRDW0001.DBF", S::Folder, "month control", {QStringLiteral("ANO_MES")}, monthControl());
    add("CONTROLE.DBF", S::Template, "template of the month control", {QStringLiteral("ANO_MES")},
        monthControl());
    // DTCOMPFPAG has 7 characters in the two accounting exports but 6 in the SIM tables, and
    // CDLOTACAO has 9 where the department's CODIGO has 6. Values need converting on the way, not
    // just copying.
    add("KRDW0520.DBF", S::Folder, "accounting export, departments",
        {QStringLiteral("CDLOTACAO"), QStringLiteral("TPFOPAGAME"), QStringLiteral("DTCOMPFPAG")},
        {{"CDLOTACAO", C, 9}, {"TPFOPAGAME", C, 2}, {"DTCOMPFPAG", C, 7}, {"TPFPTCMCE", C, 30}});
    // The six key columns are listed in key order, not in the order of the row: the key starts
    // with DTCOMPFPAG, the row with CDMATRICUL. Together they make 32 characters.
    add("KRDW0540.DBF", S::Folder, "accounting export, items",
        {QStringLiteral("DTCOMPFPAG"), QStringLiteral("CDLOTACAO"), QStringLiteral("TPFOPAGAME"),
         QStringLiteral("CDMATRICUL"), QStringLiteral("CDVINCULO"), QStringLiteral("CDITEMREMU")},
        {{"CDMATRICUL", C, 8},
         {"CDLOTACAO", C, 9},
         {"DTCOMPFPAG", C, 7},
         {"TPFOPAGAME", C, 2},
         {"CDVINCULO", C, 2},
         {"CDITEMREMU", C, 4},
         {"ORIGENQUAD", C, 1},
         {"CLASSIITEM", C, 1},
         {"TPENQFOPAG", C, 1},
         total("VLITEMREMU")});
    add("KRDW9903.DBF", S::Folder, "entity complement", codigo, entityComplement());
    add("KRDW9904.DBF", S::Folder, "users of the current generation", {QStringLiteral("USUARIO")}, users());
    add("KRDW9905.DBF", S::Folder, "positions' court data", codigo, positionsCourt());
    add("KRDW9906.DBF", S::Folder, "departments' organ data", codigo, departmentsOrgan());
    add("KRDW9910.DBF", S::Folder, "events' court data", codigo, eventsCourt());
    add("KRDW9915.DBF", S::Folder, "servants' complementary and court data", matricula, servantsComplement());
    add("KRDW9917.DBF", S::Folder, "leaves and acts", none, leaves());
    add("KRDW9919.DBF", S::Folder, "payroll headers of the closing", {QStringLiteral("SEQUENCIAL")},
        payrollHeaders());
    add("KRDW9927.DBF", S::Folder, "daily allowances",
        {QStringLiteral("MATRICULA"), QStringLiteral("DATEMPENHO")}, dailyAllowances());
    add("KRDW9928.DBF", S::Folder, "termination acts", matricula, terminationActs());
    add("KRDW9933.DBF", S::Folder, "remuneration items",
        {QStringLiteral("CODITEM"), QStringLiteral("MATRICULA")}, remunerationItems());
    // The key starts with SEQUENCIAL, which brings the servants of one payroll together, though
    // MATRICULA is the first column of the row.
    add("KRDW9934.DBF", S::Folder, "servants in a generated payroll",
        {QStringLiteral("SEQUENCIAL"), QStringLiteral("MATRICULA")},
        {{"MATRICULA", C, 8},
         {"SEQUENCIAL", C, 5},
         {"TIPOFOLHA", C, 1},
         {"MESCOMP", C, 2},
         {"ANOCOMP", C, 4},
         date("DTEMISSAO"),
         {"STATUS", C, 1}});
    // The long text is split over four columns of 250 characters, 1000 in all, because one DBF
    // Character column cannot exceed 254.
    add("KRDW9935.DBF", S::Folder, "line store of court files", none,
        {{"ID", C, 5},
         {"AM", C, 6},
         {"DT", C, 12},
         {"LI", C, 6},
         {"C1", C, 250},
         {"C2", C, 250},
         {"C3", C, 250},
         {"C4", C, 250}});
    add("KRDW9936.DBF", S::Folder, "salary classes",
        {QStringLiteral("CODCARGO"), QStringLiteral("CODCLASSE")},
        {{"CODCLASSE", C, 5}, {"DESCRICAO", C, 40}, {"CODCARGO", C, 3}});
    // The key is that of the salary classes with CODNIVEL added, so a level belongs to a class and
    // the class to a position. The widths 5, 5 and 3 are those of CLASSE, NIVEL and FUNCAO in
    // personnel().
    add("KRDW9937.DBF", S::Folder, "salary levels",
        {QStringLiteral("CODCARGO"), QStringLiteral("CODCLASSE"), QStringLiteral("CODNIVEL")},
        {{"CODCLASSE", C, 5}, {"CODNIVEL", C, 5}, {"DESCRICAO", C, 40}, {"CODCARGO", C, 3}, money("VALOR")});
    add("KRDW9940.DBF", S::Folder, "bank payment agreements", {QStringLiteral("IDSEQ")}, bankAgreements());

    // The court's SIM tables.
    add("PPPPPPPPAP.DBF", S::Sim, "SIM public agents (951)", none, simAP());
    add("PPPPPPPPDS.DBF", S::Sim, "SIM terminations (952)", none, simDS());
    add("PPPPPPPPRA.DBF", S::Sim, "SIM re-admissions (953)", none, simRA());
    add("PPPPPPPPIR.DBF", S::Sim, "SIM pay items in force (954)", none, simItems());
    add("PPPPPPPPER.DBF", S::Sim, "SIM pay items extinguished (955)", none, simItems());
    add("PPPPPPPPCR.DBF", S::Sim, "SIM concessions of pay items (956)", none, simCR());
    add("PPPPPPPPSR.DBF", S::Sim, "SIM suspensions of pay items (957)", none, simSR());
    add("PPPPPPPPFP.DBF", S::Sim, "SIM payroll headers (958)", none, simFP());
    add("PPPPPPPPAF.DBF", S::Sim, "SIM pay items of agents (959)", none, simAF());

    // The accounting system's files (read only; their real structure belongs to that system).
    add("PPPPPPPP.040", S::Integration, "accounting organs", {QStringLiteral("CDORGAO")},
        {{"CDORGAO", C, 2}, {"NMORGAO", C, 60}, date("DTENVIO")});
    add("PPPPPPPP.060", S::Integration, "accounting budget units",
        {QStringLiteral("CDORGAO"), QStringLiteral("CDUNIDADE")},
        {{"CDORGAO", C, 2}, {"CDUNIDADE", C, 2}, {"NMUNIDADE", C, 60}, date("DTENVIO")});
    add("PPPPPPPP.080", S::Integration, "agents paid in the month", none,
        {{"CDCPFAGENT", C, 11},
         {"NMPESSOA", C, 60},
         {"CDORGAO", C, 2},
         {"CDUNIDADE", C, 2},
         date("DTPAGAMEN")});
    add("PPPPPPPP.100", S::Integration, "managers", none,
        {{"CDCPFGEST", C, 11},
         {"NMPESSGEST", C, 60},
         {"CDORGAO", C, 2},
         {"CDUNIDADE", C, 2},
         date("DTINIGEST")});
    add("PPPPPPPP.120", S::Integration, "projects and activities", {QStringLiteral("CDPROJATIV")},
        {{"CDPROJATIV", C, 10}, {"NMPROJATIV", C, 60}});
    add("PPPPPPPP.140", S::Integration, "budget expense classes", {QStringLiteral("CDCEDPORCA")},
        {{"CDCEDPORCA", C, 15}, {"NMCEDPORCA", C, 60}});
    add("PPPPPPPP.150", S::Integration, "budget revenue classes", {QStringLiteral("CDCERCORCA")},
        {{"CDCERCORCA", C, 15}, {"NMCERCORCA", C, 60}});
    add("PPPPPPPP.160", S::Integration, "extra-budget accounts", {QStringLiteral("CDCTAEXTRA")},
        {{"CDCTAEXTRA", C, 15}, {"NMCTAEXTRA", C, 60}});
    add("PPPPPPPP.180", S::Integration, "bonds' accounts", {QStringLiteral("CDVINCULO")},
        {{"CDVINCULO", C, 2},
         {"CDCEDPSF", C, 15},
         {"CDCTAEXTSF", C, 15},
         {"CDCEDPSM", C, 15},
         {"CDCTAEXTSM", C, 15}});
    add("PPPPPPPP.220", S::Integration, "departments' budget data", {QStringLiteral("CDLOTACAO")},
        {{"CDLOTACAO", C, 9}, {"CDPROJATIV", C, 10}, {"CDORGAO", C, 2}, {"CDUNIDADE", C, 2}});
    add("PPPPPPPP.240", S::Integration, "pay items' classification",
        {QStringLiteral("CDLOTACAO"), QStringLiteral("CDVINCULO"), QStringLiteral("CDITEMREMU")},
        {{"CDLOTACAO", C, 9},
         {"CDVINCULO", C, 2},
         {"CDITEMREMU", C, 4},
         {"CLASSIITEM", C, 1},
         {"CDCEDPORCA", C, 15},
         {"CDCERCORCA", C, 15},
         {"CDCTAEXTRA", C, 15}});
    // Same three key columns, with the same widths, as the .240 file above, so a row of one can be
    // looked up in the other.
    add("PPPPPPPP.480", S::Integration, "pay items' framing",
        {QStringLiteral("CDLOTACAO"), QStringLiteral("CDVINCULO"), QStringLiteral("CDITEMREMU")},
        {{"CDLOTACAO", C, 9}, {"CDVINCULO", C, 2}, {"CDITEMREMU", C, 4}});

    // RAIS work tables.
    add("RAISTP1.DBF", S::Work, "RAIS establishment record", none, raisEstablishment());
    add("RAISTP2.DBF", S::Work, "RAIS employee records", none, raisEmployee());

    // Installation files.
    add("KRD.INT", S::Installation, "accounting-integration list",
        {QStringLiteral("CDMUNI"), QStringLiteral("SQENTI"), QStringLiteral("UFMUNI")},
        {{"CDMUNI", C, 4}, {"SQENTI", C, 2}, {"UFMUNI", C, 2}});
    add("MUNICBR.DBF", S::Installation, "municipalities", {QStringLiteral("CDMUNI")},
        {{"CDMUNI", C, 4}, {"CIDADE", C, 40}, {"UFMUNI", C, 2}});
    add("CBOTOTAL.DBF", S::Installation, "CBO occupations", {QStringLiteral("CBO")},
        {{"CARGO", C, 150}, {"CBO", C, 6}});
    add("TAB_TRCE.DBF", S::Installation, "court codes of municipalities", {QStringLiteral("COD")},
        {{"COD", C, 4}, {"CD_TRIB", C, 3}});
    return t;
}

// Whether `name` fits `model` (letter case ignored); `wildcards` counts the characters a wildcard matched:
// "XX" after "KRDD", the 8-character prefix "PPPPPPPP", the extensions "MMM", "Cmm" and "DYY".
bool fits(const QString &model, const QString &name, int &wildcards)
{
    // Placeholders stand for one character each, so the lengths must be equal. This also rules out
    // a name with a folder in front of it, and lets the loop use one index for both strings.
    if (model.size() != name.size())
        return false;
    const QString up = name.toUpper();
    // The dot is searched in the model, not in the name. The dot itself is compared like any
    // literal character, so the name must have its own at the same place.
    const qsizetype dot = model.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? model.mid(dot + 1) : QString();
    const bool entityModel = model.startsWith(QLatin1String("KRDDXX"));
    const bool prefixModel = model.startsWith(QLatin1String("PPPPPPPP"));
    // Compared with exact case, as buildCatalog() writes the models. An extension written "CMM"
    // there would be taken as plain text.
    const bool digitsExt = ext == QLatin1String("Cmm") || ext == QLatin1String("DYY");
    wildcards = 0;
    for (qsizetype i = 0; i < model.size(); ++i) {
        const bool inExt = dot >= 0 && i > dot;
        // Any characters pass here: the two after KRDD, the first eight of a prefix model, and the
        // three of MMM. The month is checked after the loop, because it takes all three letters to
        // judge it.
        if ((entityModel && (i == 4 || i == 5)) || (prefixModel && i < 8) ||
            (inExt && ext == QLatin1String("MMM"))) {
            ++wildcards;
        } else if (inExt && digitsExt && i > dot + 1) {
            if (!up.at(i).isDigit())
                return false;
            ++wildcards;
        } else if (model.at(i).toUpper() != up.at(i)) {
            return false;
        }
    }
    // Without this test any three-letter extension would fit a monthly model, DBF included, and
    // KRDD0101.DBF would be taken for personnel data.
    if (ext == QLatin1String("MMM") && NumeroDoMes(up.mid(dot + 1)) == 0)
        return false;
    if (ext == QLatin1String("Cmm")) {
        // Skips the dot and the letter C. C05 gives 5 and passes; C00 and C13 consist of digits
        // but are no months and are refused.
        const int mes = up.mid(dot + 2).toInt();
        if (mes < 1 || mes > 12)
            return false;
    }
    return true;
}

} // namespace

// Returns the position of a column within fields, ignoring letter case, or -1 if there is none;
// check for -1 before using it as an index. The list is searched from the start on each call, so a
// loop over many rows does better to look the index up once beforehand.
int TableDef::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Built on the first call; C++ guarantees that a local static is initialised once, even with
// several threads. The list is const and lives until the program ends, which is why catalogTable()
// may hand out pointers into it.
const QList<TableDef> &catalog()
{
    static const QList<TableDef> tables = buildCatalog();
    return tables;
}

// Accepts a model such as KRDDXX02.Cmm or a real file name such as KRDD0102.C05, without a folder;
// blanks around it are ignored. Returns nullptr if nothing fits. The pointer belongs to the
// catalogue and must not be deleted.
const TableDef *catalogTable(const QString &modelOrFileName)
{
    const QString name = modelOrFileName.trimmed();
    // Equality comes first because a model need not fit itself: the mm of "KRDDXX02.Cmm" are not
    // digits, so fits() refuses it. Names without placeholders are also settled here.
    for (const TableDef &t : catalog())
        if (t.model.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    const TableDef *best = nullptr;
    int bestWildcards = 0;
    for (const TableDef &t : catalog()) {
        int wildcards = 0;
        // The entry with the fewest wildcard characters wins, being the most specific. The
        // comparison is strict, so on a tie the entry listed earlier in buildCatalog() stays. The
        // count is used only when fits() returns true, as a refused name may leave a partial
        // count.
        if (fits(t.model, name, wildcards) && (!best || wildcards < bestWildcards)) {
            best = &t;
            bestWildcards = wildcards;
        }
    }
    return best;
}

// The way back from an entry to a real file name, without a folder. ExpandeModelo() fills in
// entity, month and year; the PPPPPPPP prefix is replaced here. The prefix must have eight
// characters if catalogTable() is to recognise the result, since fits() compares lengths.
QString tableFileName(const TableDef &table, const TableNaming &naming)
{
    QString name = ExpandeModelo(table.model, naming.entidade, naming.mes, naming.ano);
    if (name.startsWith(QLatin1String("PPPPPPPP")))
        name = naming.prefixo + name.mid(8);
    return name;
}

// Finds the layout by file name and creates the table under that same name in dBASE III format;
// the caller owns the returned table. The name must be bare, since one with a folder matches no
// entry and ends in std::invalid_argument. It neither makes the folder nor looks for an existing
// file: createTemplates() does both before calling.
std::unique_ptr<xbase::Table> createTable(const QString &folder, const QString &fileName)
{
    const TableDef *table = catalogTable(fileName);
    if (!table)
        throw std::invalid_argument("no catalogue table for " + fileName.toStdString());
    return xbase::Table::create(QDir(folder).filePath(fileName), table->fields, xbase::Format::DBase3);
}

// Makes the nine SIM tables under their short names, AP.DBF to AF.DBF, and returns the paths of
// those it created. Tables already present are left alone and not listed, so an empty result can
// mean that nothing was needed.
QStringList createSimTables(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList created;
    for (const char *kind : {"AP", "DS", "RA", "IR", "ER", "CR", "SR", "FP", "AF"}) {
        const QString file = QString::fromLatin1(kind) + QStringLiteral(".DBF");
        const QString path = xbase::resolvePath(folder, file);
        if (xbase::Table::exists(path))
            continue;
        // The short name is in no catalogue entry, so the layout is fetched through the full
        // model, PPPPPPPPAP.DBF for AP. That is also why createTable() cannot be used here. The
        // pointer is used directly, so a kind added to the loop needs its entry in buildCatalog()
        // first.
        const TableDef *table = catalogTable(QStringLiteral("PPPPPPPP") + file);
        xbase::Table::create(QDir(folder).filePath(file), table->fields, xbase::Format::DBase3);
        created.append(QDir(folder).filePath(file));
    }
    return created;
}

// Fills the subfolders INT_CONT and KRDW of the installation folder with the tables they lack, and
// returns the paths created, at most 18. KRDW9936.DBF and KRDW9937.DBF go into both. Each name
// needs a catalogue entry: createTable() throws otherwise, and tables made up to that point stay
// on disk.
QStringList createTemplates(const QString &insFolder)
{
    static const char *const intCont[] = {"CONTROLE.DBF", "KRDW9903.DBF", "KRDW9936.DBF", "KRDW9937.DBF"};
    static const char *const krdw[] = {"KRDW9905.DBF", "KRDW9906.DBF", "KRDW9910.DBF", "KRDW9915.DBF",
                                       "KRDW9917.DBF", "KRDW9919.DBF", "KRDW9927.DBF", "KRDW9928.DBF",
                                       "KRDW9933.DBF", "KRDW9934.DBF", "KRDW9935.DBF", "KRDW9936.DBF",
                                       "KRDW9937.DBF", "KRDW9940.DBF"};
    QStringList created;
    auto make = [&created](const QString &folder, const char *name) {
        QDir().mkpath(folder);
        const QString file = QString::fromLatin1(name);
        // Existing templates are kept as they are, rows and layout. After a change to a layout
        // above, an old template keeps its former columns until it is removed and made again.
        if (xbase::Table::exists(xbase::resolvePath(folder, file)))
            return;
        // The returned table is dropped at once, which destroys the object; just the file is
        // wanted here.
        createTable(folder, file);
        created.append(QDir(folder).filePath(file));
    };
    // A relative folder is resolved against the current directory here, so the returned paths are
    // absolute and stay valid if that directory changes later.
    const QString ins = QDir(insFolder).absolutePath();
    for (const char *name : intCont)
        make(ins + QStringLiteral("/INT_CONT"), name);
    for (const char *name : krdw)
        make(ins + QStringLiteral("/KRDW"), name);
    return created;
}

} // namespace krd
