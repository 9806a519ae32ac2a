/*
 * Builds the SEFIP file of an entity: fixed-width records 00 and 10 for the entity, 30 and 32 for
 * the workers and 90 as the trailer. GerarSEFIP runs the stages in order: check the page's
 * options, read the tables, open the log, turn payroll rows into workers, write the file. The
 * preparation compares each row with the next, so the rows must come with equal PIS/PASEP side by
 * side. The writer reports through the Context's criticas pointer, which must be set before it is
 * called. Problems in the entity's own data stop the run before the output is opened, while a
 * worker's problems go to the log.
 */
#include "files/statutory/sefip.h"

#include "common/checkdigits.h"

#include "common/messages.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "files/bank/arquivo_banco.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/layout.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/field.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/sql/stored_rows.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace krd::files::statutory {

namespace {

// Each layout below ends with a "*" at column 360, so this width and the layouts have to change
// together.
const int kTamanho = 360;

// Each entry gives the field's name, its first column counted from 1, its width, its kind and, for
// Fixo, the constant text. CNPJ starts at 56 with 14 columns and so ends at 69, just before NOME
// at 70. The names are plain strings that GerarArquivoSEFIP repeats when it fills the record, so
// renaming one here means renaming it there.
const Layout kRegistro00 = {
    {nullptr, 1, 2, Fixo, "00"},
    {nullptr, 54, 1, Fixo, "1"},
    {nullptr, 55, 1, Fixo, "1"},
    {"CNPJ", 56, 14, Numero},
    {"NOME", 70, 30, Texto},
    {"CONTATO", 100, 20, Texto},
    {"ENDERECO", 120, 50, Texto},
    {"BAIRRO", 170, 20, Texto},
    {"CEP", 190, 8, Numero},
    {"CIDADE", 198, 20, Texto},
    {"UF", 218, 2, Texto},
    {"FONE", 220, 12, Numero},
    {"COMPETENCIA", 292, 6, Texto},
    {"RECOLHIMENTO", 298, 3, Texto},
    {"INDICADOR_FGTS", 301, 1, Texto},
    {"MODALIDADE", 302, 1, Texto},
    {"DATA_FGTS", 303, 8, Texto},
    {"INDICADOR_INSS", 311, 1, Texto},
    {"DATA_INSS", 312, 8, Texto},
    {nullptr, 327, 1, Fixo, "1"},
    {"CNPJ_FORNECEDOR", 328, 14, Numero},
    {nullptr, 360, 1, Fixo, "*"},
};

// The text of a Fixo entry has the length of its columns: the 36 zeros from column 18 end at 53,
// where NOME takes over at 54. The two allowance fields receive centavos, so 1234.56 is handed
// over as 123456.
const Layout kRegistro10 = {
    {nullptr, 1, 2, Fixo, "10"},
    {nullptr, 3, 1, Fixo, "1"},
    {"CNPJ", 4, 14, Numero},
    {nullptr, 18, 36, Fixo, "000000000000000000000000000000000000"},
    {"NOME", 54, 40, Texto},
    {"ENDERECO", 94, 50, Texto},
    {"BAIRRO", 144, 20, Texto},
    {"CEP", 164, 8, Numero},
    {"CIDADE", 172, 20, Texto},
    {"UF", 192, 2, Texto},
    {"FONE", 194, 12, Numero},
    {nullptr, 206, 1, Fixo, "N"},
    {"CNAE", 207, 7, Numero},
    {nullptr, 214, 1, Fixo, "N"},
    {"RAT", 215, 2, Texto},
    {nullptr, 217, 1, Fixo, "0"},
    {nullptr, 218, 1, Fixo, "1"},
    {"FPAS", 219, 3, Numero},
    {nullptr, 222, 4, Fixo, "0000"},
    {"GPS", 226, 4, Numero},
    {"SALARIO_FAMILIA", 235, 15, Numero},
    {"SALARIO_MATERNIDADE", 250, 15, Numero},
    {nullptr, 265, 15, Fixo, "000000000000000"},
    {nullptr, 280, 1, Fixo, "0"},
    {nullptr, 281, 14, Fixo, "00000000000000"},
    {nullptr, 311, 45, Fixo, "000000000000000000000000000000000000000000000"},
    {nullptr, 360, 1, Fixo, "*"},
};

// Dates are Texto fields because they arrive as eight characters, DDMMYYYY. The writer leaves some
// fields unset depending on the worker's category: OPCAO, CTPS and SERIE are filled for category
// 01 alone, and ADMISSAO, MATRICULA and NASCIMENTO are left out for 13 and 15.
const Layout kRegistro30 = {
    {nullptr, 1, 2, Fixo, "30"},
    {nullptr, 3, 1, Fixo, "1"},
    {"CNPJ", 4, 14, Numero},
    {"PIS", 33, 11, Numero},
    {"ADMISSAO", 44, 8, Texto},
    {"CATEGORIA", 52, 2, Texto},
    {"NOME", 54, 70, Texto},
    {"MATRICULA", 124, 11, Numero},
    {"CTPS", 135, 7, Numero},
    {"SERIE", 142, 5, Numero},
    {"OPCAO", 147, 8, Texto},
    {"NASCIMENTO", 155, 8, Texto},
    {"CBO", 163, 5, Numero},
    {"REMUNERACAO", 168, 15, Numero},
    {"REMUNERACAO_13", 183, 15, Numero},
    {"OCORRENCIA", 200, 2, Texto},
    {"DESCONTO", 202, 15, Numero},
    {nullptr, 217, 15, Fixo, "000000000000000"},
    {"BASE_13", 232, 15, Numero},
    {nullptr, 247, 15, Fixo, "000000000000000"},
    {nullptr, 360, 1, Fixo, "*"},
};

// CNPJ, PIS, ADMISSAO, CATEGORIA and NOME stand in the same columns as in record 30, so a change
// to one of these columns concerns both layouts.
const Layout kRegistro32 = {
    {nullptr, 1, 2, Fixo, "32"},
    {nullptr, 3, 1, Fixo, "1"},
    {"CNPJ", 4, 14, Numero},
    {"PIS", 33, 11, Numero},
    {"ADMISSAO", 44, 8, Texto},
    {"CATEGORIA", 52, 2, Texto},
    {"NOME", 54, 70, Texto},
    {nullptr, 124, 2, Fixo, "I1"},
    {"DATA", 126, 8, Texto},
    {nullptr, 134, 1, Fixo, "N"},
    {nullptr, 360, 1, Fixo, "*"},
};

// There is no named field here, so the trailer is assembled without setting any value.
const Layout kRegistro90 = {
    {nullptr, 1, 2, Fixo, "90"},
    {nullptr, 3, 51, Fixo, "999999999999999999999999999999999999999999999999999"},
    {nullptr, 360, 1, Fixo, "*"},
};

// Lines for the log that mark a whole record as refused, written after the single errors of that
// record. This first one is written by hand in GerarArquivoSEFIP; the other two are handed to
// fechaRegistro.
const QString kMarcaRegistro00 =
    QStringLiteral(">>>>>>>>>> IDENTIFICAÇÃO DAS INFORMAÇÕES NÃO INFORMADO (REG.00).");
const QString kMarcaEmpresa = QStringLiteral(">>>>>>>>>>>>>>>>>>>> INFORMAÇÕES DA EMPRESA NÃO INFORMADA.");
const QString kMarcaFuncionario = QStringLiteral(">>>>>>>>>>>>>>>>>>>> FUNCIONÁRIO NÃO INFORMADO.");

// A text the federal program accepts: capitals without accents, digits and single blanks. A removed
// character leaves a blank, so that words never run together; names and contacts take letters only.
QString textoSEFIP(const QString &texto, bool soLetras = false)
{
    // Form D splits an accented letter into its base letter and a combining mark, and the mark is
    // then dropped: "São João" becomes "SAO JOAO" and "D'Ávila" becomes "D AVILA".
    QString out;
    out.reserve(texto.size());
    bool branco = false;
    for (QChar ch : texto.normalized(QString::NormalizationForm_D).toUpper()) {
        const bool digito = ch >= u'0' && ch <= u'9';
        if ((ch >= u'A' && ch <= u'Z') || (digito && !soLetras)) {
            // The blank is written only when another accepted character follows and something is
            // already there. So the result has no blank at either end, and a run of removed
            // characters gives a single one: "A - B" becomes "A B".
            if (branco && !out.isEmpty())
                out += u' ';
            branco = false;
            out += ch;
        } else if (digito || ch.category() == QChar::Mark_NonSpacing) {
            // an accent, or a digit where letters alone belong: dropped
        } else {
            branco = true;
        }
    }
    return out;
}

// Empty text is not a number here, so callers need no separate test for a missing value. Signs,
// blanks and punctuation also make it false, and so do digits outside 0 to 9.
bool soDigitos(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// The value becomes an integer, so leading zeros are not kept; the width of a field comes from its
// layout.
qint64 digitosDe(const QString &t)
{
    return krd::SoNumeros(t);
}

QString ddmmaaaa(const QDate &d)
{
    // Digit by digit: the format's way through the locale costs more than the rest of a record.
    int a = 0, m = 0, dia = 0;
    d.getDate(&a, &m, &dia);
    // A null date has no digits to write and falls to toString, which gives an empty string for
    // it. Years outside 0 to 9999 would not fit the four digits below.
    if (!d.isValid() || a < 0 || a > 9999)
        return d.toString(QStringLiteral("ddMMyyyy"));
    // Each digit is added to the character 0: 5 March 2024 gives 0, 5, 0, 3, 2, 0, 2, 4. The array
    // has no terminator, which is why the length 8 is passed when the string is made.
    const char16_t t[8] = {char16_t(u'0' + dia / 10),      char16_t(u'0' + dia % 10),
                           char16_t(u'0' + m / 10),        char16_t(u'0' + m % 10),
                           char16_t(u'0' + a / 1000),      char16_t(u'0' + a / 100 % 10),
                           char16_t(u'0' + a / 10 % 10),   char16_t(u'0' + a % 10)};
    return QString(reinterpret_cast<const QChar *>(t), 8);
}

// The entity's address: the street (characters 1-35, trimmed), a blank and the number (36-40).
QString enderecoEmpresa(const QString &endereco)
{
    // The street is trimmed before the number is joined, so the padding of a fixed-width address
    // does not separate them. A number that is missing leaves a blank at the end, which textoSEFIP
    // drops.
    return textoSEFIP(endereco.left(35).trimmed() + u' ' + endereco.mid(35, 5));
}

// The phone "as a number": digits only, not "0".
bool foneValido(const QString &fone)
{
    const QString f = fone.trimmed();
    return soDigitos(f) && f != QLatin1String("0");
}

// Day 30 of a month (28 in February), "DDMMYYYY".
QString fimDoMes(int ano, int mes)
{
    // For 2024 and month 2 this gives "28022024", and for month 12 "30122024". The month is padded
    // to two digits; the day has two already.
    return QStringLiteral("%1%2%3").arg(mes == 2 ? 28 : 30).arg(mes, 2, 10, QLatin1Char('0')).arg(ano);
}

// Ties the filling of a field to its check: a missing or empty value leaves the field unset and
// reports the given message. It holds references to the log and to the caller's list, so both must
// outlive it.
struct Escrita {
    Critica &critica;
    // Null means that errors go to the log alone. GerarArquivoSEFIP sets it to null once records
    // 00 and 10 have passed, so that workers' errors are not collected for the refusal.
    QStringList *errosEmpresa = nullptr; // the company's errors, for the refusal's message

    void erro(const QString &texto)
    {
        critica.GravarCritica(1, texto);
        if (errosEmpresa)
            *errosEmpresa << texto;
    }
    void aviso(const QString &texto) { critica.GravarCritica(2, texto); }

    // A required text field: filled when present, else the error.
    void texto(Registro &r, const char *campo, const QString &valor, const QString &mensagem, bool soLetras = false)
    {
        // The test is made on the converted text, so a value with nothing but punctuation, or
        // digits alone where letters are asked for, counts as missing.
        const QString t = textoSEFIP(valor, soLetras);
        if (t.isEmpty())
            erro(mensagem);
        else
            r.texto(campo, t);
    }
    void numero(Registro &r, const char *campo, const QString &valor, const QString &mensagem)
    {
        // A value of zero counts as missing too: a CEP of "00000000" gets the same message as an
        // empty one.
        if (valor.trimmed().isEmpty() || digitosDe(valor) == 0)
            erro(mensagem);
        else
            r.numero(campo, digitosDe(valor));
    }
};

} // namespace

// Translates a servant's bond into the two-digit federal category by looking it up in the
// settings. Both an empty bond and one found in no list give "00", which GerarArquivoSEFIP later
// reports as an error on the worker.
QString CategoriaSEFIP(const PrintSettings &config, const QString &vinculo)
{
    const QString v = vinculo.trimmed();
    if (v.isEmpty())
        return QStringLiteral("00");
    // The order matters: the first setting that contains the bond decides. A bond listed in both
    // Ed_Celetista and Ed_Efetivo is category 01, not 21. The search looks for the text anywhere
    // in the setting.
    const std::pair<const QString *, const char *> listas[] = {
        {&config.Ed_Celetista, "01"}, {&config.Ed_Prestador, "13"},    {&config.Ed_Agente, "19"},
        {&config.Ed_Comissionado, "20"}, {&config.Ed_Efetivo, "21"}, {&config.Ed_DemaisAg, "12"},
        {&config.Ed_TranspAutonomo, "15"},
    };
    for (const auto &[lista, categoria] : listas)
        if (lista->contains(v))
            return QString::fromLatin1(categoria);
    return QStringLiteral("00");
}

// Turns payroll rows into workers in two passes. The first looks one row ahead to mark shared PIS
// numbers and to sum adjacent registrations of category 01; the second, after sorting, sums those
// that still share a key. A registration summed into another stays in the list with fundido set,
// so whoever reads the list must skip it.
TrabalhadoresSEFIP PrepararTrabalhadoresSEFIP(const QList<LinhaSEFIP> &linhas, const PrintSettings &config,
                                              const Context &c)
{
    TrabalhadoresSEFIP r;
    // Starts at "1" and is cleared by the first row with INSS, a PIS and an option date. It
    // therefore stays "1" when no such row has an option date, and the header then declares that
    // modality.
    r.ModalidadeSEFIP = QStringLiteral("1");
    QList<TrabalhadorSEFIP> &lista = r.CDS_Pessoal;
    lista.reserve(linhas.size());
    // Looking ahead cannot tell the last row of a group that it had neighbours, so the PIS is
    // remembered here. It is set only by rows that are kept, not by those skipped further down.
    QString lembrado; // the last PIS that matched the row after it
    // An index into the list, set just before the worker is appended. It holds only until the list
    // is sorted, so all sums through it belong to this first loop.
    int alvo = -1;    // the worker that took the registrations of its PIS, admission and category "01"
    bool fundido = false;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const LinhaSEFIP &l = linhas[i];
        const LinhaSEFIP *prox = i + 1 < linhas.size() ? &linhas[i + 1] : nullptr;
        c.progress(QStringLiteral("Preparando ") + l.NOME.trimmed(), 2, int(i) + 1);
        const QString categoria = CategoriaSEFIP(config, l.SISTEMA);
        const QString pis = l.pispasep.trimmed();
        // An empty PIS matches nothing, so servants without a number are not taken for one person.
        const bool mesmoPis = prox && !pis.isEmpty() && prox->pispasep.trimmed() == pis;
        // The last row of a PIS shared with the rows before it (also the last row of the selection).
        const bool ultimoDoPis = !mesmoPis && !pis.isEmpty() && pis == lembrado;
        const bool mesmoVinculo = mesmoPis && prox->DTADMISSAO == l.DTADMISSAO &&
                                  CategoriaSEFIP(config, prox->SISTEMA) == categoria;
        // This row was summed into `alvo` by the row before it.
        const bool somado = fundido;
        fundido = false;

        TrabalhadorSEFIP t;
        t.CATEGORIA = categoria;
        t.REMUN = l.REMUNTOT;
        // A row with INSS is always declared, while one without it must pass the conditions in the
        // other branch. The two allowance totals for record 10 are added up only here, for rows
        // that also have a PIS.
        if (l.INSS != 0) {
            if (!pis.isEmpty()) {
                r.TotalSalarioFamiliaSEFIP += l.SALFAM;
                if (l.obs_1.contains(QLatin1String("GESTANTE"))) {
                    r.TotalSalarioMaternidadeSEFIP += l.REMUNTOT;
                    t.GESTANTE = QStringLiteral("S");
                }
                // Any listed worker's option date counts, the last row's too.
                if (!l.DTOPCAO.isNull())
                    r.ModalidadeSEFIP.clear();
            }
            if (mesmoPis) {
                // Occurrence 05 marks a worker whose PIS appears in more than one row, and the
                // contribution of each row is then declared as VALDESC.
                t.OCORRENCIA = QStringLiteral("05");
                t.VALDESC = l.INSS;
                lembrado = pis;
                if (mesmoVinculo) {
                    // With three rows of INSS 100, 80 and 50, the first takes 180 and becomes
                    // alvo. The second, already summed, adds the third's 50 there, giving 230. The
                    // second and third are still appended, but marked as fundido, so their own
                    // figures are not written.
                    if (categoria == QLatin1String("01")) {
                        if (somado) {
                            // A third registration goes to the same worker, not to this one.
                            lista[alvo].VALDESC += prox->INSS;
                            lista[alvo].REMUN += prox->REMUNTOT;
                            lista[alvo].outrasMatriculas << prox->MATRICULA.trimmed();
                        } else {
                            t.VALDESC = l.INSS + prox->INSS;
                            t.REMUN = l.REMUNTOT + prox->REMUNTOT;
                            t.outrasMatriculas << prox->MATRICULA.trimmed();
                            alvo = int(lista.size());
                        }
                        fundido = true;
                    } else {
                        // Other categories are not summed yet. Each row followed by one with the
                        // same key moves to category 12 and the last keeps its own: three rows of
                        // category 21 become 12, 12 and 21. The two in 12 are summed by the second
                        // pass.
                        t.CATEGORIA = QStringLiteral("12");
                    }
                }
            } else if (ultimoDoPis) {
                t.OCORRENCIA = QStringLiteral("05");
                t.VALDESC = l.INSS;
            }
        } else {
            // Without INSS a row is kept in two cases: OBS carries "R/INSS" and there is pay, or
            // the payroll note says RESCISAO. Any other row is dropped here, before it can be
            // remembered in lembrado.
            const bool rInss = l.obs.contains(QLatin1String("R/INSS"));
            if (!(rInss && l.REMUNTOT != 0) && !l.obs_1.contains(QLatin1String("RESCISAO")))
                continue;
            if (rInss)
                t.OCORRENCIA = QStringLiteral("05");
            // These rows have no INSS to sum, so even category 01 takes the path of category 12
            // when the next row shares the key.
            if (mesmoPis) {
                if (mesmoVinculo)
                    t.CATEGORIA = QStringLiteral("12");
                t.OCORRENCIA = QStringLiteral("05");
                lembrado = pis;
            } else if (ultimoDoPis) {
                t.OCORRENCIA = QStringLiteral("05");
            }
        }
        t.fundido = somado;
        // The note "/1" gives occurrence 05 and a declared discount even to a worker whose PIS
        // appears once.
        if (l.obs_1.contains(QLatin1String("/1"))) {
            t.OCORRENCIA = QStringLiteral("05");
            // A worker who took a second registration keeps the sum of both.
            if (alvo != int(lista.size()) || !fundido)
                t.VALDESC = l.INSS;
        }
        t.PISPASEP = pis;
        t.MATRICULA = l.MATRICULA.trimmed();
        QString nome = l.NOME;
        // Points and commas are removed without leaving a blank, and repeated blanks are reduced
        // until none is left: "SILVA,  J. A." becomes "SILVA J A".
        nome.remove(u'.').remove(u',');
        while (nome.contains(QLatin1String("  ")))
            nome.replace(QLatin1String("  "), QLatin1String(" "));
        t.NOME = nome.trimmed();
        // One column holds both parts of the work card: characters 1 to 7 are the number and 8 to
        // 11 the series. A shorter text gives an empty series, which is an error for category 01.
        t.NUMCTPS = l.CARTPROF.left(7);
        t.SERIECTPS = l.CARTPROF.mid(7, 4);
        t.CBO = l.LOOKCBO.left(4);
        t.DTADM = l.DTADMISSAO;
        t.DTNASC = l.DTNASC;
        t.DIAS = l.DIAS;
        // An option year before 1967 is declared as 1 January 1967; any other option date is
        // replaced by the admission date. Without an option date the field stays null, which is an
        // error for category 01.
        if (!l.DTOPCAO.isNull())
            t.DTOPCAO = l.DTOPCAO.year() < 1967 ? QDate(1967, 1, 1) : l.DTADMISSAO;
        if (l.obs_1.contains(QLatin1String("RESCISAO")))
            t.RESCISAO = QStringLiteral("S");
        lista.append(std::move(t));
    }
    // The federal program's order: PIS/PASEP, admission date, category. The rows mostly come in it already:
    // then nothing moves.
    const auto antes = [](const TrabalhadorSEFIP &a, const TrabalhadorSEFIP &b) {
        if (a.PISPASEP != b.PISPASEP)
            return a.PISPASEP < b.PISPASEP;
        if (a.DTADM != b.DTADM)
            return a.DTADM < b.DTADM;
        return a.CATEGORIA < b.CATEGORIA;
    };
    // The sort is stable, so registrations with an equal key keep the order of the selection and
    // the first of them receives the sum below. Category is part of the order because the first
    // loop may have changed it to 12.
    if (!std::is_sorted(lista.cbegin(), lista.cend(), antes))
        std::stable_sort(lista.begin(), lista.end(), antes);
    // The federal program takes one record 30 per PIS, admission date and category: registrations that still
    // share that key (a category other than 01) are summed into the first, as a pair of 01 is.
    qsizetype anterior = -1;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        TrabalhadorSEFIP &w = lista[i];
        if (w.fundido)
            continue;
        if (anterior >= 0) {
            TrabalhadorSEFIP &a = lista[anterior];
            // Workers with no PIS are left apart, and so is category 00, which is an error to be
            // reported for each one. Two registrations of category 01 that had another category
            // between them in the selection become neighbours after the sort and are summed here.
            if (!w.PISPASEP.isEmpty() && w.PISPASEP == a.PISPASEP && w.DTADM == a.DTADM &&
                w.CATEGORIA == a.CATEGORIA && w.CATEGORIA != QLatin1String("00")) {
                a.REMUN += w.REMUN;
                a.VALDESC += w.VALDESC;
                a.OCORRENCIA = QStringLiteral("05");
                // The registration numbers travel with the sum, since GerarArquivoSEFIP uses them
                // to find each registration's 13th salary.
                a.outrasMatriculas << w.MATRICULA << w.outrasMatriculas;
                // The worker leaves only when every registration of the key leaves.
                if (w.RESCISAO.isEmpty())
                    a.RESCISAO.clear();
                w.fundido = true;
                continue;
            }
        }
        anterior = i;
    }
    return r;
}

// Each text must begin with its three-digit code: confereOpcoesSEFIP checks the first three
// characters of the choice and the header writes them.
QStringList codigosRecolhimentoSEFIP()
{
    return {
        QStringLiteral("115 - Recolhimento ao FGTS e informações à Previdência Social"),
        QStringLiteral("130 - Trabalhador avulso portuário"),
        QStringLiteral("135 - Trabalhador avulso não portuário"),
        QStringLiteral("145 - Recolhimento ao FGTS de diferenças apuradas pela CAIXA"),
        QStringLiteral("150 - Cessão de mão de obra ou empreitada parcial"),
        QStringLiteral("155 - Obra de construção civil: empreitada total ou obra própria"),
        QStringLiteral("307 - Recolhimento de parcelas antecedentes de FGTS"),
        QStringLiteral("650 - Anistiados, reclamatória trabalhista e outras"),
        QStringLiteral("660 - Recolhimento exclusivo ao FGTS: anistiados e outras"),
    };
}

// Reads the entity's codes from its complement row. When the file or the row does not exist all
// four stay empty, which is not an error at this point; the writer reports CNAE, FPAS and GPS if
// they are still missing.
CodigosEmpresaSEFIP codigosEmpresaSEFIP(sql::Connection &connection, const QString &entidade)
{
    CodigosEmpresaSEFIP k;
    // Older folders have no complement: the page then starts empty.
    if (!kinds::existeArquivo(connection.folder(), QStringLiteral("KRDW9903.DBF")))
        return k;
    const sql::Result r = connection.select(
        QStringLiteral("SELECT CNAE, RAT, FPAS, CODGPS FROM \"KRDW9903.DBF\" Complemento "
                       "WHERE Complemento.CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), entidade}});
    if (!r.rows.isEmpty()) {
        // The positions follow the column order of the SELECT above, so the two must change
        // together.
        const QVariantList &l = r.rows.first();
        k.CNAE = l.value(0).toString().trimmed();
        k.RAT = l.value(1).toString().trimmed();
        k.FPAS = l.value(2).toString().trimmed();
        k.GPS = l.value(3).toString().trimmed();
    }
    return k;
}

// True when the 13th salary is declared and its type is 4. The file then carries "13" in place of
// the month, monthly pay and allowances become zero, and the 13th salary goes into BASE_13.
bool competencia13(const selection::OpcoesSEFIP &o)
{
    return o.RGIndRec13oSEFIP == 1 && o.CBTIPO13SEFIP == 4;
}

// Checks the form of what was typed and throws at the first problem. Empty dates and codes pass,
// because whether they are required depends on other choices or is reported while the records are
// built. The exception is the social security date, required when RGIndRecINSSSEFIP is 1.
void confereOpcoesSEFIP(const selection::OpcoesSEFIP &o)
{
    if (o.CBCodRecSEFIP.left(3).size() != 3 || !soDigitos(o.CBCodRecSEFIP.left(3)))
        throw Recusa(QStringLiteral("Escolha o código de recolhimento."));
    auto data = [](const QString &valor, const QString &nome) {
        QString t = valor.trimmed();
        t.remove(u'/');
        if (!t.isEmpty() && !bank::dataValida(t))
            throw Recusa(QStringLiteral("%1 não é uma data válida (DDMMAAAA): \"%2\".").arg(nome, valor.trimmed()));
    };
    data(o.MaskEditDTRecSEFIP, QStringLiteral("A data de recolhimento do FGTS"));
    data(o.MaskEditDTRecINSSSEFIP, QStringLiteral("A data de recolhimento da Previdência"));
    if (o.RGIndRecINSSSEFIP == 1 && o.MaskEditDTRecINSSSEFIP.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Informe a data de recolhimento da Previdência (recolhimento em atraso)."));
    // The maximum lengths are the widths of the same fields in the record 10 layout. The struct
    // keeps references to the options, so nothing is copied.
    struct Codigo {
        const QString &valor;
        int maximo;
        const char *nome;
    } codigos[] = {
        {o.MaskEditCOD_CNAE_SEFIP, 7, "O CNAE"},
        {o.MaskEditCOD_FPASGPS_SEFIP, 3, "O código FPAS"},
        {o.MaskEditCOD_GPS_SEFIP, 4, "O código de pagamento GPS"},
        {o.MaskEditAliqRAT, 2, "A alíquota RAT"},
    };
    for (const Codigo &k : codigos) {
        const QString t = k.valor.trimmed();
        if (!t.isEmpty() && (!soDigitos(t) || t.size() > k.maximo))
            throw Recusa(QStringLiteral("%1 deve ter somente dígitos, no máximo %2: \"%3\".")
                             .arg(QString::fromUtf8(k.nome))
                             .arg(k.maximo)
                             .arg(t));
    }
}

// Writes the file from workers already prepared and throws Recusa when the entity's data are not
// valid or no record 30 was written. c.criticas must point to an open log, since it is
// dereferenced at once.
ResultadoSEFIP GerarArquivoSEFIP(const Context &c, const TrabalhadoresSEFIP &t, const DecimoSEFIP &decimo,
                                 const EmpresaSEFIP &e, const QString &arquivo)
{
    const selection::OpcoesSEFIP &o = c.selection.sefip;
    const bool comp13 = competencia13(o);
    ArquivoCriticas &log = *c.criticas;
    log.escreve(QString());
    log.escreve(QString(78, u'='));
    log.escreve(QStringLiteral("ARQUIVO DE CRÍTICA - GERAÇÃO SEFIP - ") +
                c.agora().date().toString(QStringLiteral("dd/MM/yyyy")));
    log.escreve(arquivo);
    log.escreve(QString(78, u'='));
    Critica critica(log, o.Check_ERROS_SEFIP, o.Check_AVISOS_SEFIP, {50, 50, false, false});
    QStringList errosEmpresa;
    Escrita w{critica, &errosEmpresa};
    // The federal program checks the CNPJ's digits: a wrong one is no CNPJ.
    const bool cnpjValido = ProblemaCNPJ(e.CGC).isEmpty();

    c.progress(QStringLiteral(" Iniciando Criação do Arquivo de REGISTRO ... Aguarde!!!"), 5, 0);
    c.progress(QStringLiteral(" Criando Arq 00 "), 5, 0);

    // Header and company are built, and checked, before the file exists.
    TTorvanTXT txt;
    txt.DefinirTamanho(kTamanho);
    Registro r00(kRegistro00, QStringLiteral("00"));
    critica.abreRegistro(QString());
    if (cnpjValido) {
        r00.numero("CNPJ", digitosDe(e.CGC)).numero("CNPJ_FORNECEDOR", digitosDe(e.CGC));
    } else {
        w.erro(QStringLiteral("CNPJ INVÁLIDO."));
        w.erro(QStringLiteral("CNPJ DO FORNEC. DA FOLHA INVÁLIDO."));
    }
    w.texto(r00, "NOME", e.DESCRICAO, QStringLiteral("DESCRIÇÃO NÃO INFORMADA."));
    w.texto(r00, "CONTATO", o.MaskEditNomeRespSEFIP, QStringLiteral("CONTATO NÃO INFORMADO."), true);
    w.texto(r00, "ENDERECO", enderecoEmpresa(e.ENDERECO), QStringLiteral("ENDEREÇO NÃO INFORMADO."));
    w.texto(r00, "BAIRRO", e.BAIRRO, QStringLiteral("BAIRRO NÃO INFORMADO."));
    w.numero(r00, "CEP", e.CEP, QStringLiteral("CEP NÃO INFORMADO."));
    w.texto(r00, "CIDADE", e.CIDADE, QStringLiteral("CIDADE NÃO INFORMADA."));
    w.texto(r00, "UF", e.UF, QStringLiteral("UF NÃO INFORMADO."));
    // The phone gives a warning here but an error in record 10, where the same test is repeated.
    if (foneValido(e.FONE))
        r00.numero("FONE", digitosDe(e.FONE));
    else
        w.aviso(QStringLiteral("FONE INVÁLIDO."));
    const QString numeroMes = c.numeroMes();
    if (c.year.isEmpty() || numeroMes.isEmpty())
        w.erro(QStringLiteral("COMPETÊNCIA NÃO INFORMADA."));
    else
        r00.texto("COMPETENCIA", c.year + (comp13 ? QStringLiteral("13") : numeroMes));
    r00.texto("RECOLHIMENTO", o.CBCodRecSEFIP.left(3));
    const QString indicadorFgts = o.RGIndRecSEFIP == 1 ? QStringLiteral("2") : QStringLiteral("1");
    if (!comp13)
        r00.texto("INDICADOR_FGTS", indicadorFgts);
    // Type 4 of the 13th salary sets the modality whatever the workers' option dates say.
    if (t.ModalidadeSEFIP == QLatin1String("1") || o.CBTIPO13SEFIP == 4)
        r00.texto("MODALIDADE", QStringLiteral("1"));
    // The federal program takes the collection dates only for a late collection.
    if (!comp13 && indicadorFgts == QLatin1String("2")) {
        const QString data = QString(o.MaskEditDTRecSEFIP).remove(u'/').trimmed();
        if (data.isEmpty())
            w.aviso(QStringLiteral("DATA RECOLHIMENTO NÃO INFORMADO."));
        else
            r00.texto("DATA_FGTS", data);
    }
    // When this indicator is "2" the date follows. GerarSEFIP has by then run confereOpcoesSEFIP,
    // which refuses an empty date in that case.
    r00.texto("INDICADOR_INSS", o.RGIndRecINSSSEFIP == 1 ? QStringLiteral("2") : QStringLiteral("1"));
    if (o.RGIndRecINSSSEFIP == 1)
        r00.texto("DATA_INSS", QString(o.MaskEditDTRecINSSSEFIP).remove(u'/').trimmed());
    r00.monta(txt);
    // Problems found while assembling the line, as opposed to missing values, are added too, so
    // that the refusal shows the operator both kinds.
    errosEmpresa << txt.problems();
    critica.GravarProblemas(txt);
    const bool ok00 = critica.registroValido();
    if (!ok00 && critica.MostrarErros)
        critica.GravarCritica(1, kMarcaRegistro00);

    // Declared outside the block because the same filled record is assembled again after the file
    // is opened. It is left empty if the header failed, and the run is then refused before it is
    // used.
    Registro r10(kRegistro10, QStringLiteral("10"));
    bool ok10 = false;
    if (ok00) {
        c.progress(QStringLiteral("REG.10 ") + e.DESCRICAO.trimmed(), 5, 0);
        critica.abreRegistro(QStringLiteral("REG.10 - Informações da Empresa "));
        if (cnpjValido)
            r10.numero("CNPJ", digitosDe(e.CGC));
        else
            w.erro(QStringLiteral("CNPJ INVÁLIDO."));
        w.texto(r10, "NOME", e.DESCRICAO, QStringLiteral("DESCRIÇÃO NÃO INFORMADA."));
        w.texto(r10, "ENDERECO", enderecoEmpresa(e.ENDERECO), QStringLiteral("ENDEREÇO NÃO INFORMADO."));
        w.texto(r10, "BAIRRO", e.BAIRRO, QStringLiteral("BAIRRO NÃO INFORMADO."));
        w.numero(r10, "CEP", e.CEP, QStringLiteral("CEP NÃO INFORMADO."));
        w.texto(r10, "CIDADE", e.CIDADE, QStringLiteral("CIDADE NÃO INFORMADA."));
        w.texto(r10, "UF", e.UF, QStringLiteral("UF NÃO INFORMADO."));
        if (foneValido(e.FONE))
            r10.numero("FONE", digitosDe(e.FONE));
        else
            w.erro(QStringLiteral("FONE INVÁLIDO."));
        w.numero(r10, "CNAE", o.MaskEditCOD_CNAE_SEFIP, QStringLiteral("CNAE NÃO INFORMADO."));
        // The RAT has no check for presence, unlike CNAE, FPAS and GPS around it.
        r10.texto("RAT", o.MaskEditAliqRAT.trimmed());
        w.numero(r10, "FPAS", o.MaskEditCOD_FPASGPS_SEFIP, QStringLiteral("FPAS NÃO INFORMADO."));
        w.numero(r10, "GPS", o.MaskEditCOD_GPS_SEFIP, QStringLiteral("COD. GPS NÃO INFORMADO."));
        r10.numero("SALARIO_FAMILIA", comp13 ? 0 : bank::centavos(t.TotalSalarioFamiliaSEFIP))
            .numero("SALARIO_MATERNIDADE", comp13 ? 0 : bank::centavos(t.TotalSalarioMaternidadeSEFIP));
        r10.monta(txt);
        errosEmpresa << txt.problems();
        critica.GravarProblemas(txt);
        ok10 = critica.fechaRegistro(kMarcaEmpresa);
    }
    // Leaving here, before AbrirArquivo, means that wrong entity data do not touch the output
    // file. The log block is closed first so that the log is complete when the message appears.
    if (!ok00 || !ok10) {
        critica.fechaBloco();
        throw Recusa(QStringLiteral("O arquivo SEFIP não foi gerado: corrija os dados da entidade e da página "
                                    "SEFIP.\n") +
                     errosEmpresa.join(u'\n'));
    }
    w.errosEmpresa = nullptr;

    // The fields set on r00 and r10 are still there, so assembling them again yields the lines
    // already checked, now written as the first two of the file.
    txt.AbrirArquivo(arquivo);
    txt.DefinirTamanho(kTamanho);
    r00.monta(txt);
    txt.GravarLinha();
    r10.monta(txt);
    txt.GravarLinha();

    ResultadoSEFIP res;
    const int ano = c.year.toInt(), mes = numeroMes.toInt();
    Registro r30(kRegistro30, QStringLiteral("30")), r32(kRegistro32, QStringLiteral("32"));
    // The count goes on from where the preparation stopped: with 10 rows, all kept, it used 1 to
    // 10 and this loop uses 11 to 20. It advances for summed workers too, although they write
    // nothing.
    int passo = int(t.CDS_Pessoal.size());
    for (const TrabalhadorSEFIP &f : t.CDS_Pessoal) {
        c.progress(QStringLiteral("REG.30 ") + f.NOME, 2, ++passo);
        if (f.fundido)
            continue;
        critica.abreRegistro(QStringLiteral("REG.30: ") + f.MATRICULA + u' ' + f.NOME);
        // One record object serves all workers, so it must be cleared; otherwise a field left
        // unset for this worker would keep the previous one's value.
        r30.limpa();
        const QString &cat = f.CATEGORIA;
        const bool autonomo = cat == QLatin1String("13") || cat == QLatin1String("15");
        const bool celetista = cat == QLatin1String("01");
        // A merged worker's 13th salary is the sum of his registrations'.
        std::optional<DecimoTrabalhador> d;
        for (const QString &m : QStringList{f.MATRICULA} + f.outrasMatriculas) {
            const auto k = decimo.constFind(m);
            if (k == decimo.cend())
                continue;
            if (!d)
                d.emplace();
            d->ADIANTA13 += k->ADIANTA13;
            d->SALARIO13 += k->SALARIO13;
            d->INSS13 += k->INSS13;
        }
        // True implies that d has a value, which is why the competence 13 rules below can read it
        // without another test.
        const bool comDecimo = d && d->SALARIO13 > 0;
        if (cnpjValido)
            r30.numero("CNPJ", digitosDe(e.CGC));
        else
            w.erro(QStringLiteral("CNPJ INVÁLIDO."));
        const bool pisValido = f.PISPASEP != QLatin1String("11111111111") && TPrincipal::ValidaPISPASEP(f.PISPASEP);
        if (pisValido)
            r30.numero("PIS", digitosDe(f.PISPASEP));
        else
            w.erro(QStringLiteral("PISPASEP INVÁLIDO."));
        if (!autonomo) {
            // Only years are compared: someone born in 1980 must have been admitted in 1981 or
            // later. With no birth date this comparison is left out, and the missing birth date is
            // reported on its own.
            if (f.DTADM.isNull() || (!f.DTNASC.isNull() && f.DTADM.year() <= f.DTNASC.year()))
                w.erro(QStringLiteral("DATA DE ADMISSÃO INVÁLIDA."));
            else
                r30.texto("ADMISSAO", ddmmaaaa(f.DTADM));
        }
        if (cat == QLatin1String("00"))
            w.erro(QStringLiteral("CATEGORIA NÃO INFORMADA."));
        else
            r30.texto("CATEGORIA", cat);
        w.texto(r30, "NOME", f.NOME, QStringLiteral("NOME INVÁLIDO."), true);
        if (!autonomo) {
            const QString m = QString(f.MATRICULA).remove(u'-');
            // The hyphen is removed first, so "1234-5" is declared as 12345. A number that still
            // has other characters gives a warning, not an error, and the field stays unset.
            if (soDigitos(m))
                r30.numero("MATRICULA", m.toLongLong());
            else
                w.aviso(QStringLiteral("MATRICULA INVÁLIDO."));
        }
        if (celetista) {
            auto ctps = [&](const char *campo, const QString &v, const QString &mensagem) {
                if (!soDigitos(v) || v == QLatin1String("0"))
                    w.erro(mensagem);
                else
                    r30.numero(campo, v.toLongLong());
            };
            ctps("CTPS", f.NUMCTPS, QStringLiteral("CTPS INVÁLIDA."));
            ctps("SERIE", f.SERIECTPS, QStringLiteral("SÉRIE CTPS INVÁLIDA."));
            if (f.DTOPCAO.isNull())
                w.erro(QStringLiteral("DATA DA OPÇÃO INVÁLIDA."));
            else
                r30.texto("OPCAO", ddmmaaaa(f.DTOPCAO));
        }
        if (!autonomo) {
            if (f.DTNASC.isNull())
                w.erro(QStringLiteral("DATA DE NASCIMENTO INVÁLIDA."));
            else
                r30.texto("NASCIMENTO", ddmmaaaa(f.DTNASC));
        }
        if (soDigitos(f.CBO))
            r30.numero("CBO", f.CBO.toLongLong());
        else
            w.erro(QStringLiteral("CBO INVÁLIDO."));

        const bool rescisao = f.RESCISAO == QLatin1String("S");
        // Amounts are in centavos. Competence 13 declares no monthly pay; a worker who left
        // without pay gets 1 centavo; category 15 declares a fifth of the pay, so 1500.00 becomes
        // 300.00, that is 30000. The order decides: a worker of category 15 who left with no pay
        // gets the 1 centavo.
        qint64 remuneracao = bank::centavos(f.REMUN);
        if (comp13)
            remuneracao = 0;
        else if (rescisao && f.REMUN == 0)
            remuneracao = 1;
        else if (cat == QLatin1String("15"))
            remuneracao = bank::centavos(f.REMUN * 0.2);
        r30.numero("REMUNERACAO", remuneracao);

        qint64 remuneracao13 = 0;
        // Only category 01 declares the 13th salary in this field. Types 0 and 1 take the advance,
        // 2 the remainder and 3 the whole amount; type 4 falls to the default and leaves zero,
        // because competence 13 uses BASE_13.
        if (o.RGIndRec13oSEFIP == 1 && celetista && d) {
            switch (o.CBTIPO13SEFIP) {
            case 0:
            case 1:
                remuneracao13 = bank::centavos(d->ADIANTA13);
                break;
            case 2:
                // Each amount is converted to centavos before the subtraction: 1500.00 less an
                // advance of 700.00 gives 80000. An advance larger than the whole is reported as
                // an error and zero goes into the field.
                remuneracao13 = bank::centavos(d->SALARIO13) - bank::centavos(d->ADIANTA13);
                if (remuneracao13 < 0) {
                    w.erro(QStringLiteral("PARCELA FINAL NEGATIVA."));
                    remuneracao13 = 0;
                }
                break;
            case 3:
                remuneracao13 = bank::centavos(d->SALARIO13);
                break;
            default:
                break;
            }
        }
        r30.numero("REMUNERACAO_13", remuneracao13);
        // The occurrence is set for a discount even when the preparation did not mark it.
        const bool ocorrencia05 = f.VALDESC > 0 || f.OCORRENCIA == QLatin1String("05");
        if (ocorrencia05)
            r30.texto("OCORRENCIA", QStringLiteral("05"));
        qint64 desconto = f.VALDESC > 0 ? bank::centavos(f.VALDESC) : 0;
        // In competence 13 the month's discount gives way to that of the 13th salary, still only
        // for workers with occurrence 05.
        if (comp13)
            desconto = ocorrencia05 && comDecimo ? bank::centavos(d->INSS13) : 0;
        r30.numero("DESCONTO", desconto);
        qint64 base13 = 0;
        // Outside competence 13 this base is zero, except for category 20 leaving with pay, which
        // declares 1 centavo.
        if (comp13)
            base13 = comDecimo ? bank::centavos(d->SALARIO13) : 0;
        else if (rescisao && f.REMUN != 0 && cat == QLatin1String("20"))
            base13 = 1;
        r30.numero("BASE_13", base13);
        r30.monta(txt);
        critica.GravarProblemas(txt);
        // fechaRegistro comes first in the condition so that it runs for each worker, also for one
        // without a 13th salary in competence 13. Such a worker is checked and logged but not
        // written.
        if (critica.fechaRegistro(kMarcaFuncionario) && (!comp13 || comDecimo)) {
            txt.GravarLinha();
            critica.registroGravado();
            ++res.registros30;
        }

        // Type 4 alone suppresses record 32, whatever the option that declares the 13th salary
        // says. The admission date is required here for all categories, including 13 and 15, which
        // leave it out of record 30.
        if (rescisao && o.CBTIPO13SEFIP != 4) {
            r32.limpa();
            if (cnpjValido)
                r32.numero("CNPJ", digitosDe(e.CGC));
            else
                w.erro(QStringLiteral("CNPJ INVÁLIDO."));
            if (pisValido)
                r32.numero("PIS", digitosDe(f.PISPASEP));
            else
                w.erro(QStringLiteral("PISPASEP INVÁLIDO."));
            if (f.DTADM.isNull())
                w.erro(QStringLiteral("DATA DE ADMISSÃO INVÁLIDA."));
            else
                r32.texto("ADMISSAO", ddmmaaaa(f.DTADM));
            r32.texto("CATEGORIA", cat);
            w.texto(r32, "NOME", f.NOME, QStringLiteral("NOME INVÁLIDO."), true);
            // Left with pay: the month's end; without: the previous month's.
            int a = ano, m = mes;
            // The month is reduced only when there was no pay, because && stops at the first
            // false. For March 2024 the date is 30032024 with pay and 28022024 without; for
            // January 2024 without pay it is 30122023.
            if (f.REMUN == 0 && --m == 0) {
                m = 12;
                --a;
            }
            r32.texto("DATA", fimDoMes(a, m));
            r32.monta(txt);
            critica.GravarProblemas(txt);
            if (critica.registroValido()) {
                txt.GravarLinha();
                critica.registroGravado();
                ++res.registros32;
            }
        }
    }

    // A file that declares nobody is refused by the federal program: none is left, and the operator is told
    // why (the unfinished file under its temporary name goes with the writer).
    if (res.registros30 == 0) {
        const QString motivo =
            comp13 ? (decimo.isEmpty() ? QStringLiteral("a competência 13 não tem linhas na tabela do 13º salário "
                                                        "do ano")
                                       : QStringLiteral("nenhum trabalhador selecionado tem 13º salário a declarar"))
                   : t.CDS_Pessoal.isEmpty() ? QStringLiteral("a seleção não tem trabalhadores na folha do mês")
                                             : QStringLiteral("nenhum trabalhador da seleção pôde ser declarado "
                                                              "(mês não calculado ou erros na crítica)");
        log.escreve(QStringLiteral("Nenhum trabalhador a declarar: ") + motivo + QLatin1Char('.'));
        critica.fechaBloco();
        throw Recusa(QStringLiteral("Nenhum trabalhador a declarar: ") + motivo +
                     QStringLiteral(". O arquivo SEFIP não foi gerado."));
    }
    Registro(kRegistro90, QStringLiteral("90")).monta(txt);
    txt.GravarLinha();
    txt.FecharArquivo();
    critica.fechaBloco();
    // The totals are taken after the block is closed and cover entity and workers together.
    res.erros = critica.QtdErros;
    res.avisos = critica.QtdAvisos;
    c.progress(QString(), 3, 0);
    return res;
}

namespace {

// Reads the entity's identification for records 00 and 10. A code without a row throws Recusa;
// empty columns pass and are reported later by the writer, field by field.
EmpresaSEFIP leEmpresa(const Context &c)
{
    EmpresaSEFIP e;
    const sql::Result r = c.connection->select(
        QStringLiteral("SELECT CGC, DESCRICAO, ENDERECO, BAIRRO, CEP, CIDADE, UF, FONE FROM \"KRDD9903.DBF\" "
                       "Entidade WHERE Entidade.CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), c.entityCode}});
    if (r.rows.isEmpty())
        throw Recusa(QStringLiteral("A entidade %1 não está no cadastro de entidades.").arg(c.entityCode));
    const QVariantList &l = r.rows.first();
    // The pointers follow the column order of the SELECT, and both must change together with the
    // count in the loop.
    QString *campos[] = {&e.CGC, &e.DESCRICAO, &e.ENDERECO, &e.BAIRRO, &e.CEP, &e.CIDADE, &e.UF, &e.FONE};
    for (int i = 0; i < 8; ++i)
        *campos[i] = l.value(i).toString();
    return e;
}

// The month's selection: every selected servant's personnel and payroll rows, the rows of one PIS/PASEP
// adjacent.
QList<LinhaSEFIP> leLinhas(const Context &c)
{
    const selection::SelectionState &s = c.selection;
    const QString mes = c.mes();
    auto tabela = [&](const char *modelo) { return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, mes); };
    // Both tables of the month must exist, or the run is refused before any SQL is sent. The table
    // of positions is not tested here.
    for (const char *modelo : {"KRDDXX01.MMM", "KRDDXX02.MMM"})
        if (!kinds::existeArquivo(c.folder, tabela(modelo)))
            throw Recusa(QStringLiteral("Mês não inicializado !!!"));
    QStringList sql;
    // The values are read below by position, 0 to 14 in this order, so a column added in the
    // middle shifts all readers after it. The outer join keeps a servant whose position is not
    // found; his CBO is then empty, and the writer reports it.
    sql << QStringLiteral("SELECT PESSOAL.MATRICULA, PESSOAL.NOME, PESSOAL.SISTEMA, PESSOAL.PISPASEP, "
                          "PESSOAL.CARTPROF, PESSOAL.OBS, FOLHA.OBS AS OBS_1, CARGO.CBO AS LOOKCBO, "
                          "PESSOAL.DTADMISSAO, PESSOAL.DTNASC, PESSOAL.DTOPCAO, FOLHA.INSS, FOLHA.REMUNTOT, "
                          "FOLHA.SALFAM, FOLHA.DIAS")
        << QStringLiteral("FROM \"") + tabela("KRDDXX02.MMM") + QStringLiteral("\" FOLHA INNER JOIN \"") +
               tabela("KRDDXX01.MMM") + QStringLiteral("\" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA)")
        << QStringLiteral("LEFT OUTER JOIN \"") + tabela("KRDDXX05.MMM") +
               QStringLiteral("\" CARGO ON (CARGO.CODIGO = PESSOAL.FUNCAO)")
        << QStringLiteral("WHERE (1 = 1)");
    QVariantMap parametros;
    sql << condicoesDaSelecao(s, parametros);
    // PrepararTrabalhadoresSEFIP depends on this order: it looks only at the next row to find
    // registrations of the same PIS and admission date.
    sql << QStringLiteral("ORDER BY PESSOAL.PISPASEP, PESSOAL.DTADMISSAO, PESSOAL.MATRICULA");
    // Read straight from the result, each value as a dataset's field gives it (asString, asDate, asFloat).
    sql::Statement st = c.connection->prepare(sql.join(u'\n'));
    // condicoesDaSelecao fills the map, and only the names that appear in the final statement are
    // bound.
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        if (st.params().contains(it.key().toUpper()))
            st.bind(it.key(), it.value());
    const std::shared_ptr<sql::StoredRows> r = st.readStored();
    // Holds the cells of the current row and is reused for each one. The three readers below take
    // it by reference, so cellsOf must run before they are called.
    std::vector<const char *> celulas;
    auto texto = [&](int coluna) {
        const char *bytes = nullptr;
        int n = 0;
        // The direct path builds the text from the stored bytes without a QVariant. When textAt
        // does not give the bytes, the value is converted, and an invalid one becomes empty text.
        if (r->textAt(celulas[size_t(coluna)], bytes, n))
            return QString::fromUtf8(bytes, n);
        const QVariant v = r->valueAt(celulas[size_t(coluna)], coluna);
        return v.isValid() ? v.toString() : QString();
    };
    auto data = [&](int coluna) { return ds::dateOf(r->valueAt(celulas[size_t(coluna)], coluna)); };
    auto numero = [&](int coluna) { return ds::floatOf(r->valueAt(celulas[size_t(coluna)], coluna)); };
    QList<LinhaSEFIP> linhas;
    linhas.reserve(r->size());
    for (qsizetype i = 0; i < r->size(); ++i) {
        r->cellsOf(i, celulas);
        LinhaSEFIP l;
        l.MATRICULA = texto(0);
        l.NOME = texto(1);
        l.SISTEMA = texto(2);
        l.pispasep = texto(3);
        l.CARTPROF = texto(4);
        l.obs = texto(5);
        l.obs_1 = texto(6);
        l.LOOKCBO = texto(7);
        l.DTADMISSAO = data(8);
        l.DTNASC = data(9);
        l.DTOPCAO = data(10);
        l.INSS = numero(11);
        l.REMUNTOT = numero(12);
        l.SALFAM = numero(13);
        // Rounded to the nearest integer: a plain conversion would cut 29.9999 down to 29.
        l.DIAS = int(std::lround(numero(14)));
        linhas.append(std::move(l));
    }
    return linhas;
}

// The year's 13th-salary rows, needed when the page declares the 13th salary.
DecimoSEFIP leDecimo(const Context &c)
{
    // The year chosen on the page comes before that of the context, and it selects the table
    // through the file's extension.
    const QString ano = c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano;
    const QString nome = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(ano.toInt()));
    if (!kinds::existeArquivo(c.folder, nome))
        throw Recusa(QStringLiteral("A tabela do 13º salário de ") + ano + QStringLiteral(" não foi criada !!!"));
    const sql::Result r = c.connection->select(QStringLiteral("SELECT MATRICULA, ADIANTA13, SALARIO13, INSS13 FROM \"") +
                                               nome + QStringLiteral("\" DECIMO"));
    DecimoSEFIP d;
    // The key is trimmed just as MATRICULA is in the preparation; without that the writer would
    // not find a padded number.
    for (const QVariantList &l : r.rows)
        d.insert(l.value(0).toString().trimmed(),
                 {l.value(1).toDouble(), l.value(2).toDouble(), l.value(3).toDouble()});
    return d;
}

} // namespace

// Does all the database reading of a run, so that the later stages work on values in memory. The
// 13th-salary table is touched only when the page declares it, since a year without that table
// would otherwise refuse the run.
DadosSEFIP leDadosSEFIP(const Context &c)
{
    DadosSEFIP d;
    d.empresa = leEmpresa(c);
    d.linhas = leLinhas(c);
    if (c.selection.sefip.RGIndRec13oSEFIP == 1)
        d.decimo = leDecimo(c);
    return d;
}

ResultadoSEFIP geraSEFIP(const Context &c, const DadosSEFIP &d, const QString &arquivo,
                         TrabalhadoresSEFIP *trabalhadores)
{
    // The total is twice the number of rows because each row counts once in the preparation and
    // once in the writing.
    c.progress(QString(), 1, int(d.linhas.size()) * 2);
    const TrabalhadoresSEFIP t = PrepararTrabalhadoresSEFIP(d.linhas, c.config, c);
    // Handed over before the file is written, so the caller has the totals for its message.
    if (trabalhadores)
        *trabalhadores = t;
    return GerarArquivoSEFIP(c, t, d.decimo, d.empresa, arquivo);
}

QString caminhoCriticasSEFIP(const Context &c)
{
    // Competence 13 keeps its own log beside the months' (SEFIP_<ano>13.TXT).
    QString caminho = caminhoCriticas(c, QStringLiteral("SEFIP"));
    // Only the ending made of year, month and extension is replaced; a path without that ending
    // comes back as it was.
    if (competencia13(c.selection.sefip))
        caminho.replace(QStringLiteral("_") + c.anoMes() + QStringLiteral(".TXT"),
                        QStringLiteral("_") + c.year + QStringLiteral("13.TXT"));
    return caminho;
}

// Both allowances pass through centavos, as in record 10, so the figures shown are rounded in the
// same way as those declared.
QString mensagemSEFIP(const Context &c, const TrabalhadoresSEFIP &t, const ResultadoSEFIP &res,
                      const QString &arquivo, const QString &caminhoLog)
{
    // The totals the file carries: competence 13 declares no family or maternity allowance.
    const bool comp13 = competencia13(c.selection.sefip);
    const double familia = comp13 ? 0.0 : t.TotalSalarioFamiliaSEFIP;
    const double maternidade = comp13 ? 0.0 : t.TotalSalarioMaternidadeSEFIP;
    return QStringLiteral("Arquivo SEFIP gerado: %1\n"
                          "Trabalhadores (registro 30): %2     Movimentações (registro 32): %3\n"
                          "Salário-família: %4     Salário-maternidade: %5\n"
                          "Erros: %6     Avisos: %7\n"
                          "Críticas: %8")
        .arg(arquivo)
        .arg(res.registros30)
        .arg(res.registros32)
        .arg(bank::totalEmReais(bank::centavos(familia)), bank::totalEmReais(bank::centavos(maternidade)))
        .arg(res.erros)
        .arg(res.avisos)
        .arg(caminhoLog);
}

// Runs the whole generation for the page. Options are checked and data read before the log is
// opened, so a refusal in either leaves caminhoLog empty and no log is announced.
void GerarSEFIP(kinds::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesSEFIP &o = c.selection.sefip;
    // These values live outside the lambda because the message and the log's announcement need
    // them after it has ended.
    QString caminhoLog;
    ResultadoSEFIP res;
    TrabalhadoresSEFIP t;
    QString arquivo;
    const bool feito = executaGeracao(c, [&] {
        confereOpcoesSEFIP(o);
        arquivo = arquivoDaPagina(c, o.MemoCaminhoSEFIP, o.EditSEFIP);
        const DadosSEFIP dados = leDadosSEFIP(c);
        ArquivoCriticas log;
        caminhoLog = caminhoCriticasSEFIP(c);
        log.abre(caminhoLog);
        // The pointer is good only while the lambda runs, since log is local to it. Nothing after
        // executaGeracao may write to c.criticas.
        c.criticas = &log;
        // A refused run keeps its log too (the log's own destructor): it tells what to correct.
        res = geraSEFIP(c, dados, arquivo, &t);
        log.fecha();
    });
    if (feito)
        Mensagem(3, mensagemSEFIP(c, t, res, arquivo, caminhoLog));
    // Tests the path and not feito, so the log is also announced when the run was refused after
    // the path was set.
    if (!caminhoLog.isEmpty() && rc.criticas)
        rc.criticas(caminhoLog);
}

} // namespace krd::files::statutory
