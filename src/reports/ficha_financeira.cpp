/*
 * Builds the yearly financial sheet of each selected employee as fixed-width text lines and prints
 * it, starting a new page per employee. TabelasDoAno::carrega reads the year's tables once; for
 * each registration anoDoServidor picks its rows, reuneAno turns them into an AnoFicha with its
 * two tax passes, and linhasFicha lays that out as text. TRel_Ficha_Financ::run drives these steps
 * and hands each block to the report, whose dataset holds only an index into m_blocos. The order
 * matters: the tax passes read the event slots that linhasFicha later merges and empties, so an
 * AnoFicha can be laid out only once.
 */
#include "reports/ficha_financeira.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/leitura_campos.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"
#include "reports/campos_funcionario.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"
#include "reports/situacoes.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <QSet>

namespace krd::reports {

namespace {

// These codes do three jobs: extensions of the monthly tables (KRDD...02.JAN), values that
// numeroMes looks up, and column headings of the quantities block. Changing one changes which
// files are opened.
const std::array<const char *, 12> kMeses = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                             "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Matches the columns of linhasItem: 4 characters of code or margin, 25 of caption, six value
// columns of 10 (two spaces and an 8-character number), then the total. A change of width has to
// be made in both, and in the month headings of the constructor.
const QString kRegua = QStringLiteral(
    "--- ------------------------- --------- --------- --------- --------- --------- --------- ------------");

// Money in the width that the value columns of the sheet count on.
QString F(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("#,##0.00"), v);
}

// A key missing from the row gives an empty text, the same as a blank column.
QString texto(const QVariantMap &r, const QString &c)
{
    return r.value(c).toString().trimmed();
}

// Quantities take three characters, the width of the month codes they are printed under.
QString qtd(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("###"), v);
}

// The events of the month that take part in the passes.
QList<EventoMes> eventosDoMes(const MesRegistro &t)
{
    // Index 9 (position 10) is skipped because reuneAno fills only positions 1-9 and 11-17.
    // Indexes 10-16 count only when the month's own table has those columns. A code unknown to the
    // catalogue still goes in, with value 0 and no nature.
    QList<EventoMes> out;
    for (int i = 0; i < 17; ++i) {
        if (i == 9 || (i >= 10 && !t.estendidos))
            continue;
        const SlotFicha &s = t.slots[size_t(i)];
        if (!s.COD.isEmpty())
            out << EventoMes{s.VALOR, s.NATUREZA, s.INCIDEIRRF, s.OBS};
    }
    return out;
}

// Reduces a month to what the two income-tax passes take. The number of dependants is read back
// from its printed text, so TextoNUMDEPIR must be filled first, and the slots must not yet have
// been emptied by linhasFicha.
MesFicha paraPasses(const MesRegistro &t)
{
    MesFicha m;
    m.SALARIO = t.SALARIO;
    m.VALEXTRA1 = t.VALEXTRA1;
    m.VALEXTRAS = t.VALEXTRAS;
    m.VALADNOT = t.VALADNOT;
    m.POGIZ = t.POGIZ;
    m.VALAULAS = t.VALAULAS;
    m.VALFALTAS = t.VALFALTAS;
    m.IMPOSTO = t.IMPOSTO;
    m.INSS = t.INSS;
    m.dependentesIR = dependentesDoTexto(t.TextoNUMDEPIR);
    m.ObsFolha = t.ObsFolha;
    m.ObsFuncionario = t.ObsFuncionario;
    m.eventos = eventosDoMes(t);
    return m;
}

// Fills one event slot from columns CODn and VALORn, taking the description, nature, tax flag and
// OBS from the catalogue. A blank code leaves the slot untouched. The description is padded to 25
// here because linhasFicha prints it as the caption without padding it again.
void preencheSlot(SlotFicha &s, const QVariantMap &r, int n, const QHash<QString, EventoDoCatalogo> &catalogo)
{
    s.COD = texto(r, QStringLiteral("COD%1").arg(n));
    if (s.COD.isEmpty())
        return;
    const auto it = catalogo.constFind(s.COD);
    if (it == catalogo.constEnd())
        return; // an unknown code keeps its code with value 0
    s.VALOR = r.value(QStringLiteral("VALOR%1").arg(n)).toDouble();
    s.DESCRICAO = CompletaDireita(it->DESCRICAO, 25);
    s.NATUREZA = it->NATUREZA;
    s.INCIDEIRRF = it->INCIDEIRRF;
    s.OBS = it->OBS;
}

} // namespace

// Works in three passes over the same twelve records: first the rows of the chosen months are
// copied and the yearly totals summed, then the tax base is worked out, then the taxable income.
// The later passes need the complete record, so they can't be folded into the middle of the
// copying. A month without a row, or outside the period, keeps a default record.
AnoFicha reuneAno(const std::array<std::optional<LinhaMes>, 12> &meses, const QHash<QString, EventoDoCatalogo> &catalogo,
                  const ParametrosFicha &p, const RescisoesServidor &rescisoes)
{
    AnoFicha ano;
    // An unknown month name arrives as 0 from numeroMes. A start of 0 is passed over by the m < 1
    // test and the loop goes on from January; an end of 0 collects no month at all.
    for (int m = p.mesInicial; m <= p.mesFinal && m <= 12; ++m) {
        if (m < 1 || !meses[size_t(m - 1)])
            continue;
        const QVariantMap &r = meses[size_t(m - 1)]->folha;
        MesRegistro &t = ano.meses[size_t(m - 1)];
        t.ObsFuncionario = meses[size_t(m - 1)]->obsPessoal;
        t.SALARIO = numero(r, "SALARIO");
        t.VALFALTAS = numero(r, "VALFALTAS");
        t.ADIANTA = numero(r, "ADIANTA");
        t.INSS = numero(r, "INSS");
        t.IRRF = numero(r, "IRRF");
        t.IMPOSTO = numero(r, "IMPOSTO");
        t.ISS = numero(r, "ISS");
        t.VALVT = numero(r, "VALVT");
        t.VALCS = numero(r, "VALCS");
        t.FGTS = numero(r, "FGTS");
        t.LIQUIDO = numero(r, "LIQUIDO");
        t.REMUNTOT = numero(r, "REMUNTOT");
        t.SALFAM = numero(r, "SALFAM");
        t.POGIZ = numero(r, "POGIZ");
        t.VALAULAS = numero(r, "VALAULAS");
        t.VALEXTRA1 = numero(r, "VALEXTRA1");
        t.VALEXTRAS = numero(r, "VALEXTRAS");
        t.VALADNOT = numero(r, "VALADNOT");
        t.ObsFolha = r.value(QStringLiteral("OBS")).toString();
        t.TextoNUMDEPSF = qtd(int(numero(r, "NUMDEPSF")));
        // Cut to a whole number before it becomes text, since both tax passes recover the count of
        // dependants from this text.
        t.TextoNUMDEPIR = qtd(int(numero(r, "NUMDEPIR")));
        const int aulas = int(numero(r, "HORAULAS"));
        t.TextoHORAULAS = qtd(aulas);
        ano.TotalHORAULAS += aulas;
        t.TextoNUMFALTAS = qtd(numero(r, "NUMFALTAS"));
        ano.TotalNUMFALTAS += int(numero(r, "NUMFALTAS"));
        // Writes the month's text and adds to the year's total under separate rules: the text is
        // set in any case, while horasExtrasEntramNoTotal decides whether the column counts. The
        // total is kept in thousandths of the column, rounded to six decimals so that binary noise
        // doesn't build up: 0.0125 adds 12.5.
        const auto horas = [](double coluna, QString &txt, double &total) {
            txt = horasExtras(coluna, VarianteHorasExtras::FichaFinanceira);
            if (horasExtrasEntramNoTotal(coluna))
                total += std::round(coluna * 1000 * 1e6) / 1e6;
        };
        horas(numero(r, "NUMEXTRAS"), t.TextoNUMEXTRAS, ano.TotalNUMEXTRAS);
        horas(numero(r, "NUMEXTRA1"), t.TextoNUMEXTRA1, ano.TotalNUMEXTRA1);
        horas(numero(r, "NUMADNOT"), t.TextoNUMADNOT, ano.TotalNUMADNOT);
        for (int n = 1; n <= 9; ++n)
            preencheSlot(t.slots[size_t(n - 1)], r, n, catalogo);
        // Positions 11-17 from this month's own row (never another month's).
        t.estendidos = r.contains(QStringLiteral("COD11"));
        // The key COD11 is there when the month's table has the column, even if it is blank for
        // this employee, because FolhaDoMesAno::mapa creates a key per existing column. Months
        // with the older, shorter layout leave indexes 10-16 empty.
        if (t.estendidos)
            for (int n = 11; n <= 17; ++n)
                preencheSlot(t.slots[size_t(n - 1)], r, n, catalogo);
    }

    // Income-tax base pass.
    for (int m = 1; m <= 12; ++m) {
        // All twelve months are visited, collected or not; a default record has no RESCISAO text
        // and goes through as an ordinary month.
        MesRegistro &t = ano.meses[size_t(m - 1)];
        const int d = dependentesDoTexto(t.TextoNUMDEPIR);
        std::optional<BasesRescisao> bases;
        // A termination month gets its own 13th-salary and vacation bases, which are also kept in
        // the year. If several months carry the word, the last one stays in MesRescisao and gives
        // the termination box its title.
        if (t.ObsFolha.contains(QLatin1String("RESCISAO"))) {
            ano.MesRescisao = m;
            // The year decides which termination row is used. Without one, ano.rescisao keeps its
            // defaults and the bases are worked out from those.
            const std::optional<ValoresRescisao> &v = p.anoApos2005 ? rescisoes.doAno : rescisoes.proprio;
            if (v)
                ano.rescisao = *v;
            const ValoresRescisao &x = ano.rescisao;
            const BasesRescisao b = basesRescisao(x.SAL13PROP, x.INSS13, x.IMPOSTO13, x.FERIASVEN, x.FERIASPROP,
                                                  x.ADICFERIAS, d, p.deducaoDependente);
            ano.Base13Rescisao = b.base13;
            ano.BaseFeriasRescisao = b.baseFerias;
            bases = b;
        }
        // A null pointer tells the calculation that this is an ordinary month. The bases live only
        // for this turn of the loop, so the pointer must not be kept.
        t.BaseCalculoIRRF = baseIRRFFicha(paraPasses(t), p.deducaoDependente, p.deducaoIRAP, bases ? &*bases : nullptr);
    }
    // Taxable-income pass.
    for (int m = 1; m <= 12; ++m) {
        MesRegistro &t = ano.meses[size_t(m - 1)];
        // Vacation pay is handed over only for a termination month with a row in `proprio`:
        // proportional 300, overdue 900 and the additional 400 give 1600. Otherwise the optional
        // stays empty, which is distinct from a vacation sum of 0.
        std::optional<double> ferias;
        if (t.ObsFolha.contains(QLatin1String("RESCISAO")) && rescisoes.proprio)
            ferias = rescisoes.proprio->FERIASPROP + rescisoes.proprio->FERIASVEN + rescisoes.proprio->ADICFERIAS;
        t.RendimentosIRRF = rendimentosIRRFFicha(paraPasses(t), p.deducaoIRAP, ferias);
    }
    return ano;
}

// Lays out one item as two text lines and a ruler. Months alternate between the lines, so January
// stands over February and March over April, six columns in all; the year's total ends the first
// line. `margem` must be 4 characters and `legenda` 25 for the first line to start its values at
// column 29 like the second.
QStringList linhasItem(const QString &margem, const QString &legenda, const std::array<double, 12> &valores)
{
    QString l1 = margem + legenda, l2 = Espacos(4) + Espacos(25);
    double total = 0;
    for (int m = 0; m < 12; ++m) {
        // With 100 in January and 200 in February, the first line gets 100 (index 0), the second
        // 200 (index 1) right below it, and the total at the end of the first line is 300.
        total += valores[size_t(m)];
        (m % 2 == 0 ? l1 : l2) += QStringLiteral("  ") + F(valores[size_t(m)]);
    }
    l1 += Espacos(4) + F(total);
    return {l1, l2, kRegua};
}

// Produces the whole sheet in print order: fixed items, events, totals, 13th salary, termination,
// quantities and notes. It changes `ano`: the event slots are merged and cleared on the way, so a
// second call on the same object would lose values.
QStringList linhasFicha(AnoFicha &ano, const LegendasFicha &legendas)
{
    QStringList out;
    const QString margem = Espacos(4);
    // The member pointer lets one routine print any amount of MesRegistro. With `sempre` false the
    // item is dropped when its twelve months are zero.
    auto item = [&](const QString &legenda, double MesRegistro::*campo, bool sempre) {
        std::array<double, 12> v{};
        bool algum = false;
        for (int m = 0; m < 12; ++m) {
            v[size_t(m)] = ano.meses[size_t(m)].*campo;
            // Tests each month instead of the total, so that 50 in one month and -50 in another
            // still print although they add up to 0.
            algum = algum || v[size_t(m)] != 0;
        }
        if (algum || sempre)
            out += linhasItem(margem, CompletaDireita(legenda, 25), v);
    };
    item(legendas.salario, &MesRegistro::SALARIO, false);
    item(QStringLiteral("ADIANTAMENTO"), &MesRegistro::ADIANTA, false);
    item(QStringLiteral("HORAS EXTRAS"), &MesRegistro::VALEXTRAS, false);
    item(QStringLiteral("HORAS EXTRAS1"), &MesRegistro::VALEXTRA1, false);
    item(QStringLiteral("I N S S"), &MesRegistro::INSS, false);
    item(QStringLiteral("F A L T A S"), &MesRegistro::VALFALTAS, false);
    item(QStringLiteral("CONTRIBUIÇÃO SINDICAL"), &MesRegistro::VALCS, false);
    item(QStringLiteral("SALÁRIO FAMÍLIA"), &MesRegistro::SALFAM, false);
    item(legendas.poGiz, &MesRegistro::POGIZ, false);
    item(legendas.horasAulas, &MesRegistro::VALAULAS, false);
    item(QStringLiteral("I R R F"), &MesRegistro::IRRF, false);
    item(QStringLiteral("VALE TRANSPORTE"), &MesRegistro::VALVT, false);
    item(QStringLiteral("I S S"), &MesRegistro::ISS, false);
    item(legendas.imposto, &MesRegistro::IMPOSTO, false);
    item(QStringLiteral("ADICIONAL NOTURNO"), &MesRegistro::VALADNOT, false);

    // Events of the year: each code once, at its first month and position with a value.
    for (int m = 0; m < 12; ++m) {
        // Example: a code with 50 at position 2 and 30 at position 5 of January, and 40 in March.
        // The two January values merge into 80 at position 2, March's 40 joins the same item, and
        // both sources are cleared, so the sheet shows one item with total 120 and March finds
        // nothing left to print.
        auto &slots = ano.meses[size_t(m)].slots;
        for (int j = 0; j < 17; ++j) {
            SlotFicha &s = slots[size_t(j)];
            // Blank codes are kept out of the merge, otherwise the empty slots would be matched
            // with one another.
            if (!s.COD.isEmpty())
                for (int k = j + 1; k < 17; ++k)
                    if (slots[size_t(k)].COD == s.COD) {
                        s.VALOR += slots[size_t(k)].VALOR;
                        slots[size_t(k)].COD.clear();
                        slots[size_t(k)].VALOR = 0;
                    }
            // Passes over empty slots, values already taken by an earlier item and codes missing
            // from the catalogue, which hold 0. A code worth 0 in this month keeps its code, and
            // its item starts at a later month that has a value. Past this test the code can't be
            // blank, since preencheSlot sets a value only after a code.
            if (s.VALOR == 0)
                continue;
            std::array<double, 12> v{};
            v[size_t(m)] = s.VALOR;
            // Only later months are searched: earlier ones have had their turn, and this month's
            // repeats were merged above. Here too `+=` adds up a code that appears at more than
            // one position of a month.
            for (int n = m + 1; n < 12; ++n)
                for (SlotFicha &k : ano.meses[size_t(n)].slots)
                    if (k.COD == s.COD) {
                        v[size_t(n)] += k.VALOR;
                        k.COD.clear();
                        k.VALOR = 0;
                    }
            // The event's code takes the place of the 4-character margin used by the fixed items,
            // which keeps the values in the same columns.
            out += linhasItem(CompletaDireita(s.COD, 4), s.DESCRICAO, v);
        }
    }

    // These four print even when the whole year is zero; FGTS goes back to being optional.
    item(QStringLiteral("REMUNERAÇÃO TOTAL"), &MesRegistro::REMUNTOT, true);
    item(QStringLiteral("BASE CÁLCULO I.R.R.F."), &MesRegistro::BaseCalculoIRRF, true);
    item(QStringLiteral("RENDIMENTOS I.R.R.F."), &MesRegistro::RendimentosIRRF, true);
    item(QStringLiteral("L Í Q U I D O"), &MesRegistro::LIQUIDO, true);
    item(QStringLiteral("F G T S"), &MesRegistro::FGTS, false);

    // anoDoServidor sets this whenever the year's 13th-salary table exists, so an employee without
    // a row there still gets the box, with default values.
    if (ano.decimo) {
        const ValoresDecimo &d = *ano.decimo;
        auto A = [](int v) { return FormataNumeroAlinhado(QStringLiteral("00"), v); };
        // Padded to 17 and followed by 3 spaces, this gives the same 20 characters as "OUTRAS
        // VANTAGENS" with its padding, so a caption set by the entity keeps the amounts aligned.
        const QString imposto = CompletaDireita(legendas.imposto, 17);
        out << QStringLiteral("                             *********    13º S A L Á R I O    *********                              ")
            << QStringLiteral("+---------PRIMEIRA PARCELA---------+-----------SEGUNDA PARCELA---------+-----------RESULTADO---------+")
            << QStringLiteral(" BASE DE CÁLCULO          ") + F(d.SALARIO1) + QStringLiteral(" | BASE CALCULO             ") +
                   F(d.SALARIO2) + QStringLiteral(" | OUTRAS VANTAGENS    ") + F(d.OUTRASVANT)
            << QStringLiteral(" AVOS                        ") + A(d.AVOS1) + QStringLiteral("/12 | AVOS                        ") +
                   A(d.AVOS2) + QStringLiteral("/12 | ") + imposto + Espacos(3) + F(d.IMPOSTO13)
            << QStringLiteral(" ADIANTAMENTO             ") + F(d.ADIANTA13) + QStringLiteral(" | 13º SALÁRIO              ") +
                   F(d.SALARIO13) + QStringLiteral(" | INSS                ") + F(d.INSS13)
            << QStringLiteral(" FGTS                     ") + F(d.FGTS13A) + QStringLiteral(" | FGTS                     ") +
                   F(d.FGTS13B) + QStringLiteral(" | IRRF                ") + F(d.IRRF13)
            << QStringLiteral(" DESC. PENSÃO ALIMENTÍCIA ") + F(d.DESCADIANT) + QStringLiteral(" | DESC. PENSÃO ALIMENTÍCIA ") +
                   F(d.OUTROSDESC) + QStringLiteral(" | LÍQUIDO             ") + F(d.LIQUIDO13)
            << QStringLiteral("+----------------------------------+-----------------------------------+-----------------------------+");
    }

    // Termination box.
    if (ano.MesRescisao >= 1 && ano.MesRescisao <= 12) {
        // Each title is 25 characters wide. With 18 spaces and 9 asterisks on either side the
        // heading comes to 79, the width of `borda`, so a changed title needs the same length.
        static const char *const titulos[] = {
            "  MES RESCISÃO JANEIRO   ", "  MES RESCISÃO FEVEREIRO ", "    MES RESCISÃO MARCO   ",
            "    MES RESCISÃO ABRIL   ", "     MES RESCISÃO MAIO   ", "    MES RESCISÃO JUNHO   ",
            "    MES RESCISÃO JULHO   ", "    MES RESCISÃO AGOSTO  ", "   MES RESCISÃO SETEMBRO ",
            "   MES RESCISÃO OUTUBRO  ", "   MES RESCISÃO NOVEMBRO ", "  MES RESCISÃO DEZEMBRO  "};
        const ValoresRescisao &r = ano.rescisao;
        // A wider mask than F's, for this box alone. Its 10 characters equal the 5 spaces, two
        // digits and "/12" of the lines that show twelfths, which keeps the middle bar in place.
        auto G = [](double v) { return FormataNumeroAlinhado(QStringLiteral("###,##0.00"), v); };
        auto A = [](int v) { return FormataNumeroAlinhado(QStringLiteral("00"), v); };
        const QString borda = QStringLiteral("+--------------------------------------+--------------------------------------+");
        out << Espacos(18) + QStringLiteral("*********") + QString::fromUtf8(titulos[ano.MesRescisao - 1]) +
                   QStringLiteral("*********") + Espacos(18)
            << borda
            << QStringLiteral(" REMUNERACAO BASE         ") + G(r.REMUNBASE) + Espacos(3) + QStringLiteral("| AVISO PREVIO        ") + G(r.AVISOPREV)
            << QStringLiteral(" FERIAS PROP AVOS         ") + Espacos(5) + A(r.AVOSFER) + QStringLiteral("/12") + Espacos(3) +
                   QStringLiteral("| FERIAS PORP. VALOR  ") + G(r.FERIASPROP)
            << QStringLiteral(" FERIAS VENCIDAS          ") + G(r.FERIASVEN) + Espacos(3) + QStringLiteral("| ADIC.1/3 FERIAS     ") + G(r.ADICFERIAS)
            << QStringLiteral(" 13o SALARIO AVOS         ") + Espacos(5) + A(r.AVOS13) + QStringLiteral("/12") + Espacos(3) +
                   QStringLiteral("| VALOR 13o SALARIO   ") + G(r.SAL13PROP)
            << QStringLiteral(" INSS 13o                 ") + G(r.INSS13) + Espacos(3) + QStringLiteral("| IRRF FERIAS         ") + G(r.IRRFFER)
            << QStringLiteral(" IMPOSTO 13o              ") + G(r.IMPOSTO13) + Espacos(3) + QStringLiteral("| IRRF 13o            ") + G(r.IRRF13)
            << borda;
    }

    // Yearly quantities.
    struct Qtd {
        // A row of the quantities block: the caption, the month text to print and the year's
        // total. A null total marks a quantity that can't be summed over months, such as the
        // number of dependants, and prints dashes. The pointers lead into `ano`, so the rows are
        // good only during this call.
        const char *legenda;
        QString MesRegistro::*texto;
        const double *total;
    };
    const Qtd qtds[] = {
        {"NÚMERO DE DEP. PARA SALÁRIO FAMÍLIA", &MesRegistro::TextoNUMDEPSF, nullptr},
        {"NÚMERO DE DEP. PARA I.R.R.F.", &MesRegistro::TextoNUMDEPIR, nullptr},
        {"HORAS EXTRAS 50%", &MesRegistro::TextoNUMEXTRAS, &ano.TotalNUMEXTRAS},
        {"HORAS EXTRAS 100%", &MesRegistro::TextoNUMEXTRA1, &ano.TotalNUMEXTRA1},
        {"HORAS AULA", &MesRegistro::TextoHORAULAS, &ano.TotalHORAULAS},
        {"ADICIONAL NOTURNO", &MesRegistro::TextoNUMADNOT, &ano.TotalNUMADNOT},
        {"FALTAS", &MesRegistro::TextoNUMFALTAS, &ano.TotalNUMFALTAS},
    };
    // True when some month has something to show. A blank text and a lone "-" both count as
    // nothing, and a quantity without any is left out.
    auto tem = [&](QString MesRegistro::*campo) {
        for (const MesRegistro &t : ano.meses) {
            const QString s = (t.*campo).trimmed();
            if (!s.isEmpty() && s != QLatin1String("-"))
                return true;
        }
        return false;
    };
    QStringList blocoQtd;
    for (const Qtd &q : qtds) {
        if (!tem(q.texto))
            continue;
        // The caption fills 47 characters, then come twelve texts of three characters separated by
        // a space. The heading below is built in the same way, with the month codes in place of
        // the quantities.
        QString l = CompletaDireita(QString::fromUtf8(q.legenda), 47);
        for (int m = 0; m < 12; ++m)
            l += (m ? QStringLiteral(" ") : QString()) + ano.meses[size_t(m)].*q.texto;
        l += QLatin1Char(' ') +
             (q.total ? FormataNumeroAlinhado(QStringLiteral("#######"), *q.total) : QStringLiteral("-------"));
        blocoQtd << l;
    }
    // The heading goes out only together with at least one row; it is added after the rows are
    // known for that reason.
    if (!blocoQtd.isEmpty()) {
        QString cab = CompletaDireita(QStringLiteral("INFORMAÇÕES DE QUANTIDADES ANUAIS    >> "), 47);
        for (int m = 0; m < 12; ++m)
            cab += (m ? QStringLiteral(" ") : QString()) + QLatin1String(kMeses[size_t(m)]);
        out << cab + QStringLiteral("   TOTAL") << blocoQtd;
    }

    out << QStringLiteral(
        "                             *********    O B S E R V A Ç Ã O    *********                            ");
    // The notes of the payroll row, one per month; a month without a row gives an empty text.
    std::array<QString, 12> obs;
    for (int m = 0; m < 12; ++m)
        obs[size_t(m)] = ano.meses[size_t(m)].ObsFolha;
    out += linhasSituacaoFicha(obs);
    // The departure line needs both an OBS that is exactly one of these words and a departure
    // record in the year. A longer OBS that merely contains the word doesn't count here.
    const bool afastado = std::any_of(obs.begin(), obs.end(), [](const QString &o) {
        return o == QLatin1String("DEMISSAO") || o == QLatin1String("RESCISAO");
    });
    if (afastado && ano.demissao)
        out << QStringLiteral(" DEMISSÃO / EXONERAÇÃO  EM ") +
                   (ano.demissao->DTAFAST.isValid() ? ano.demissao->DTAFAST.toString(QStringLiteral("dd/MM/yyyy"))
                                                    : QStringLiteral("XX/XX/XXXX ")) +
                   QStringLiteral(" MOTIVO *** ") + ano.demissao->CODAFAST + QLatin1Char('-') +
                   ano.demissao->CAUSAFAST + QStringLiteral(" ***");
    out << QStringLiteral(
        "+------------------------------------------------------------------->>FIM DE PROCESSAMENTO DO REGISTRO");
    return out;
}

// ---- The report ----

TRel_Ficha_Financ::TRel_Ficha_Financ(const DadosRelatorio &dados, const QString &mesAno, bool trocaMatricula)
    : TRel_Geral(QStringLiteral("Rel_Ficha_Financ")), m_dadosRelatorio(dados), m_trocaMatricula(trocaMatricula)
{
    // The dataset carries one integer per employee and exists to make the report step through
    // them; heading and text stay in m_blocos at that index. m_dados owns the dataset and
    // `dataSet` merely points to it.
    title = QStringLiteral("Ficha Financeira");
    auto *cds = new ds::MemDataSet(QStringLiteral("CDS_Fichas"));
    cds->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    cds->createDataSet();
    m_dados.reset(cds);
    dataSet = cds;

    QRLabel1->enabled = false;
    // Has to cover the lowest label, the month headings at 96 with a height of 14.
    PageHeaderBand1->height = 112;
    auto rotulo = [&](const char *nome, double x, double y, double w, const QString &texto = {}) {
        auto *l = PageHeaderBand1->add<report::Label>(QLatin1String(nome), x, y, w, 14);
        l->caption = texto;
        return l;
    };
    QRLabelEmpresa = rotulo("QRLabelEmpresa", 0, 0, 500, dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo("QRLabelMes_Ano", 500, 0, 217, mesAno);
    QRLabelMes_Ano->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelTitulo = rotulo("QRLabelTitulo", 0, 18, 717, QStringLiteral("FICHA FINANCEIRA"));
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    rotulo("QRLabelPag", 640, 18, 45, QStringLiteral("Página:"));
    QRLabelNum_Pag = rotulo("QRLabelNum_Pag", 685, 18, 32);
    QRLabelNum_Pag->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelCodSecretaria = rotulo("QRLabelCodSecretaria", 0, 38, 45);
    QRLabelSecretaria = rotulo("QRLabelSecretaria", 45, 38, 355);
    QRLabelCodSetor = rotulo("QRLabelCodSetor", 0, 52, 45);
    QRLabelSetor = rotulo("QRLabelSetor", 45, 52, 355);
    QRLabelFuncionario = rotulo("QRLabelFuncionario", 0, 66, 400);
    QRLabelFuncionario->font.bold = true;
    QRLabelLocalidade1 = rotulo("QRLabelLocalidade1", 410, 38, 307);
    QRLabelLocalidade2 = rotulo("QRLabelLocalidade2", 410, 52, 307);
    QRLabelLocalidade3 = rotulo("QRLabelLocalidade3", 410, 66, 307);
    rotulo("QRLabelTitBanco", 0, 80, 40, QStringLiteral("Banco:"));
    QRLabelBANCO = rotulo("QRLabelBANCO", 40, 80, 60);
    rotulo("QRLabelTitAgencia", 110, 80, 50, QStringLiteral("Agência:"));
    QRLabelAGENCIA = rotulo("QRLabelAGENCIA", 160, 80, 80);
    rotulo("QRLabelTitConta", 250, 80, 40, QStringLiteral("Conta:"));
    QRLabelCONTA_CORRENTE = rotulo("QRLabelCONTA_CORRENTE", 290, 80, 150);
    // The month headings over the record's value columns (the memo's font, so they line up).
    QString colunas = Espacos(29);
    for (const char *par : {"JAN/FEV", "MAR/ABR", "MAI/JUN", "JUL/AGO", "SET/OUT", "NOV/DEZ"})
        colunas += QStringLiteral("  ") + QString::fromLatin1(par).rightJustified(8);
    colunas += Espacos(4) + QStringLiteral("TOTAL").rightJustified(8);
    auto *meses = rotulo("QRLabelMeses", 0, 96, 717, colunas);
    meses->font.family = QStringLiteral("Courier New");
    meses->font.pointSize = 8;
    meses->font.bold = true;
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        // With no employee added there is no block to take a heading from, and the labels keep the
        // captions they were built with.
        if (m_blocos.isEmpty())
            return;
        // m_atual tells which employee the page belongs to. m_cabecalho keeps its state from page
        // to page, including what the page number shown comes from, so this is to be called once
        // per page.
        const CabecalhoFicha::Legendas l =
            m_cabecalho.antesDaPagina(m_blocos.value(m_atual).first, m_dadosRelatorio, m_trocaMatricula);
        QRLabelCodSecretaria->caption = l.codSecretaria;
        QRLabelSecretaria->caption = l.secretaria;
        QRLabelCodSetor->caption = l.codSetor;
        QRLabelSetor->caption = l.setor;
        QRLabelFuncionario->caption = l.funcionario;
        QRLabelBANCO->caption = l.conta.banco;
        QRLabelAGENCIA->caption = l.conta.agencia;
        QRLabelCONTA_CORRENTE->caption = l.conta.conta;
        QRLabelLocalidade1->caption = l.localidades[0];
        QRLabelLocalidade2->caption = l.localidades[1];
        QRLabelLocalidade3->caption = l.localidades[2];
        QRLabelNum_Pag->caption = l.numPag;
    };
    // The earlier handler is captured before the new one replaces it and still runs first.
    // Resetting the index and the header state lets the same report be run again, for instance to
    // print after a preview, without going on from where the last run ended.
    beforePrint = [this, anterior = beforePrint](report::Report &r) {
        if (anterior)
            anterior(r);
        m_atual = 0;
        m_cabecalho = CabecalhoFicha();
    };

    DetailBand1->height = 16;
    QRMemoValores = DetailBand1->add<report::Memo>(QStringLiteral("QRMemoValores"), 0, 0, 717, 16);
    QRMemoValores->font.family = QStringLiteral("Courier New");
    QRMemoValores->font.pointSize = 8;
    DetailBand1->beforePrint = [this](report::Band &band, bool &) {
        // Runs for each employee's record. The page break is set on or off every time because the
        // band is reused: off for index 0, which would otherwise start after an empty page, and on
        // for the others. m_atual is passed on to the page header's handler.
        const int i = m_dados->fieldByName(QStringLiteral("INDICE"))->asInteger();
        band.forceNewPage = i > 0;
        m_atual = i;
        QRMemoValores->lines = m_blocos.value(i).second;
    };
}

TRel_Ficha_Financ::~TRel_Ficha_Financ() = default;

void TRel_Ficha_Financ::adiciona(const CabecalhoFicha::Linha &servidor, const QStringList &linhas)
{
    // The record must be added before the block: the size at that point is the index the block
    // will get, 0 for the first employee.
    m_dados->appendRecord({int(m_blocos.size())});
    m_blocos.append({servidor, linhas});
}

namespace {

// A table of the database folder, by its file name; the query text quotes it as the SQL layer expects.
int numeroMes(const QString &codigo)
{
    // Gives 1 to 12, ignoring case and surrounding spaces (" mar " gives 3), and 0 for anything
    // else. Callers count on the 0: deducaoPorDependente returns early on it and reuneAno collects
    // no month before 1.
    for (int m = 0; m < 12; ++m)
        if (codigo.trimmed().compare(QLatin1String(kMeses[size_t(m)]), Qt::CaseInsensitive) == 0)
            return m + 1;
    return 0;
}

// Reads by column name from a SELECT *, so a table that lacks a column gives 0 there instead of
// failing. The result holds a value in every case, which is why TabelasDoAno::carrega dereferences
// it without a test.
std::optional<ValoresRescisao> valoresDe(const sql::Result &r, const QVariantList &l)
{
    auto v = [&](const char *c) {
        const int i = r.columnIndex(QLatin1String(c));
        return i < 0 ? 0.0 : l.value(i).toDouble();
    };
    ValoresRescisao x;
    x.REMUNBASE = v("REMUNBASE");
    x.INSS13 = v("INSS13");
    x.IMPOSTO13 = v("IMPOSTO13");
    x.IRRF13 = v("IRRF13");
    x.IRRFFER = v("IRRFFER");
    x.AVISOPREV = v("AVISOPREV");
    x.SAL13PROP = v("SAL13PROP");
    x.FERIASPROP = v("FERIASPROP");
    x.FERIASVEN = v("FERIASVEN");
    x.ADICFERIAS = v("ADICFERIAS");
    x.AVOS13 = int(v("AVOS13"));
    x.AVOSFER = int(v("AVOSFER"));
    if (const int i = r.columnIndex(QStringLiteral("ANORESC")); i >= 0)
        x.ANORESC = l.value(i).toString().trimmed();
    x.MESRESC = int(v("MESRESC"));
    return x;
}

// Same reading by name as valoresDe: a missing column counts as 0. Fields ending in 1 or A fill
// the first instalment of the box, those in 2 or B the second.
ValoresDecimo decimoDe(const sql::Result &r, const QVariantList &l)
{
    auto v = [&](const char *c) {
        const int i = r.columnIndex(QLatin1String(c));
        return i < 0 ? 0.0 : l.value(i).toDouble();
    };
    ValoresDecimo d;
    d.SALARIO1 = v("SALARIO1");
    d.AVOS1 = int(v("AVOS1"));
    d.ADIANTA13 = v("ADIANTA13");
    d.FGTS13A = v("FGTS13A");
    d.DESCADIANT = v("DESCADIANT");
    d.SALARIO2 = v("SALARIO2");
    d.AVOS2 = int(v("AVOS2"));
    d.SALARIO13 = v("SALARIO13");
    d.FGTS13B = v("FGTS13B");
    d.OUTRASVANT = v("OUTRASVANT");
    d.IMPOSTO13 = v("IMPOSTO13");
    d.INSS13 = v("INSS13");
    d.IRRF13 = v("IRRF13");
    d.OUTROSDESC = v("OUTROSDESC");
    d.LIQUIDO13 = v("LIQUIDO13");
    return d;
}

} // namespace

// Looks up the deduction per dependant in the month's own table, "mar" giving KRDD9909.MAR.
// `pasta` must end with its separator, since the names are simply joined. The month and the file
// are checked before the query, and a missing table or row gives 0, meaning no deduction.
double deducaoPorDependente(sql::Connection &db, const QString &pasta, const QString &mes)
{
    const QString tabela = QStringLiteral("KRDD9909.") + mes.trimmed().toUpper();
    if (numeroMes(mes) == 0 || !QFileInfo::exists(pasta + tabela))
        return 0;
    const sql::Result r = db.select(QStringLiteral("SELECT DESCRICAO, VALOR FROM \"%1\"").arg(tabela));
    // The description is compared exactly after trimming, and the first match is taken.
    for (const QVariantList &l : r.rows)
        if (l.value(0).toString().trimmed() == QLatin1String("DEDUCAO POR DEP.IRRF"))
            return l.value(1).toDouble();
    return 0;
}

namespace {

// The numeric columns of LinhaFolhaAno, in the order of its Numero (VALOR1 .. VALOR17 follow).
constexpr const char *kNumerosDoAno[] = {"SALARIO",   "VALFALTAS", "ADIANTA",   "INSS",      "IRRF",     "IMPOSTO",
                                         "ISS",       "VALVT",     "VALCS",     "FGTS",      "LIQUIDO",  "REMUNTOT",
                                         "SALFAM",    "POGIZ",     "VALAULAS",  "VALEXTRA1", "VALEXTRAS",
                                         "VALADNOT",  "NUMDEPSF",  "NUMDEPIR",  "HORAULAS",  "NUMFALTAS",
                                         "NUMEXTRAS", "NUMEXTRA1", "NUMADNOT"};
// Ties the names to the enumeration: 25 names mean that VALOR1 has to be 25. It catches a name
// added or removed on one side, but not two names swapped, which would silently exchange their
// values.
static_assert(std::size(kNumerosDoAno) == LinhaFolhaAno::VALOR1);

// Column name of a position in LinhaFolhaAno::numeros. With 25 fixed names, 24 gives NUMADNOT, 25
// gives VALOR1 and 41 gives VALOR17.
QString nomeNumero(int i)
{
    return i < LinhaFolhaAno::VALOR1 ? QLatin1String(kNumerosDoAno[i])
                                     : QStringLiteral("VALOR%1").arg(i - LinhaFolhaAno::VALOR1 + 1);
}

// Values read many times over a table (event codes, OBS texts) kept once and shared.
class Textos {
public:
    // Place 0 is reserved for the empty text, because FolhaDoMesAno stores no zeros and a blank
    // code then takes no room. The list belongs to the caller and must outlive this object; the
    // hash is needed only while reading.
    explicit Textos(QStringList &lista) : m_lista(lista)
    {
        if (m_lista.isEmpty())
            m_lista << QString();
    }
    // The place of `t` in the list (0 for "").
    quint32 lugar(const QString &t)
    {
        if (t.isEmpty())
            return 0;
        const auto it = m_lugares.constFind(t);
        if (it != m_lugares.constEnd())
            return *it;
        const QString copia(t.constData(), t.size()); // not the reader's reused buffer
        const auto lugar = quint32(m_lista.size());
        m_lista << copia;
        m_lugares.insert(copia, lugar);
        return lugar;
    }
    // Returns the listed copy of the text, so that equal texts share a single buffer through
    // QString's implicit sharing.
    QString comum(const QString &t) { return m_lista[lugar(t)]; }

private:
    QStringList &m_lista;
    QHash<QString, quint32> m_lugares;
};

// One column of a table read as a number or a text: through the engine's typed reader for its own type, else
// as its value converts (what a query's value would give).
class Coluna {
public:
    // A negative index stands for a column the table lacks, which then reads as 0 or as an empty
    // text. The reader is chosen once here instead of at every record. The table is kept by
    // pointer and must outlive the column.
    Coluna(const xbase::Table &t, int campo) : m_table(&t), m_campo(campo)
    {
        if (campo < 0)
            return;
        const xbase::FieldType tipo = t.fields()[campo].type;
        if (tipo == xbase::FieldType::Numeric || tipo == xbase::FieldType::Float)
            m_numero.emplace(t, campo);
        else if (tipo == xbase::FieldType::Character)
            m_texto.emplace(t, campo);
    }
    bool existe() const { return m_campo >= 0; }
    double numero(const char *registro, int recno) const
    {
        double v = 0;
        // A field the reader can't give a number for counts as 0, like a missing column.
        if (m_numero)
            return m_numero->read(registro, recno, v) ? v : 0.0;
        return m_campo < 0 ? 0.0 : m_table->decode(registro, recno, m_campo).toDouble();
    }
    // The text, right-trimmed as stored, into `out` (its buffer reused).
    void texto(const char *registro, int recno, QString &out) const
    {
        if (m_texto)
            m_texto->read(registro, out);
        else
            out = m_campo < 0 ? QString() : m_table->decode(registro, recno, m_campo).toString();
    }

private:
    const xbase::Table *m_table;
    int m_campo;
    std::optional<xbase::NumberReader> m_numero;
    std::optional<xbase::TextReader> m_texto;
};

} // namespace

// Builds from a query-style map the same row that FolhaDoMesAno::linha gives: codes trimmed, OBS
// as stored, missing columns as 0 or empty, and `estendidos` decided by the presence of COD11 and
// not by its content.
LinhaFolhaAno LinhaFolhaAno::deMapa(const QVariantMap &r)
{
    LinhaFolhaAno l;
    for (int i = 0; i < Numeros; ++i)
        l.numeros[size_t(i)] = r.value(nomeNumero(i)).toDouble();
    for (int n = 1; n <= 17; ++n)
        l.COD[size_t(n - 1)] = r.value(QStringLiteral("COD%1").arg(n)).toString().trimmed();
    l.OBS = r.value(QStringLiteral("OBS")).toString();
    l.estendidos = r.contains(QStringLiteral("COD11"));
    return l;
}

// Reads a month's payroll table into compact form: numbers without their zeros, texts as places in
// a list of distinct values, and an index from trimmed registration to row. Deleted records are
// skipped and a repeated registration keeps its last row. `anterior` only saves building the
// index; the result is the same without it.
FolhaDoMesAno FolhaDoMesAno::le(const QString &caminho, const FolhaDoMesAno *anterior)
{
    FolhaDoMesAno f;
    auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    auto coluna = [&](const QString &nome) {
        const int i = t->fieldIndex(nome);
        // Notes the columns that do exist, for mapa to recreate exactly those keys later.
        if (i >= 0)
            f.m_colunas << nome;
        return Coluna(*t, i);
    };
    const Coluna matricula = coluna(QStringLiteral("MATRICULA"));
    std::vector<Coluna> numeros;
    for (int i = 0; i < LinhaFolhaAno::Numeros; ++i)
        numeros.push_back(coluna(nomeNumero(i)));
    std::vector<Coluna> textos; // COD1 .. COD17, OBS
    for (int n = 1; n <= 17; ++n)
        textos.push_back(coluna(QStringLiteral("COD%1").arg(n)));
    textos.push_back(coluna(QStringLiteral("OBS")));
    // Index 10 is COD11; its presence marks the table as having positions 11-17.
    f.m_estendidos = textos[10].existe();

    Textos distintos(f.m_distintos);
    QString texto, texto2;
    const int total = t->recordCount();
    f.m_numeros.reserva(total);
    f.m_textos.reserva(total);
    // While the registrations come as in `anterior` (a month's tables start as a copy of the month before), its
    // index is taken instead of built again: `iguais` rows so far, -1 once one differs.
    qsizetype iguais = anterior ? 0 : -1;
    // Leaves the shortcut: writes the index for the rows matched so far and sets -1 so that it
    // isn't tried again. If `anterior` has A, B, C and this table A, B, D, then D finds two
    // matches; A and B are entered at 1 and 2, and D goes on to 3.
    auto indexaIguais = [&] {
        f.m_posicao.reserve(total);
        for (qsizetype k = 0; k < iguais; ++k) {
            f.m_posicao.insert(anterior->m_matriculas[k], k + 1);
            f.m_matriculas << anterior->m_matriculas[k];
        }
        iguais = -1;
    };
    if (!anterior)
        f.m_posicao.reserve(total);
    std::array<double, LinhaFolhaAno::Numeros> n{};
    std::array<quint32, 18> x{};
    // The 17 codes and OBS must fill the 18 places exactly, as the loops below write one place per
    // column.
    static_assert(std::tuple_size_v<decltype(LinhaFolhaAno::COD)> + 1 == x.size());
    for (int r = 1; r <= total; ++r) {
        const char *registro = t->recordData(r);
        if (registro[0] == '*')
            continue; // deleted
        matricula.texto(registro, r, texto);
        for (size_t i = 0; i < numeros.size(); ++i)
            n[i] = numeros[i].numero(registro, r);
        for (size_t i = 0; i < textos.size(); ++i) {
            textos[i].texto(registro, r, texto2);
            // Codes trimmed; OBS (the last) as stored.
            x[i] = distintos.lugar(i + 1 < textos.size() ? texto2.trimmed() : texto2);
        }
        // During the shortcut the rows are stored but m_posicao and m_matriculas stay empty. They
        // have to be caught up before the code below uses the size of m_matriculas as the next
        // place.
        if (iguais >= 0) {
            if (iguais < anterior->m_matriculas.size() &&
                QStringView(texto).trimmed() == QStringView(anterior->m_matriculas[iguais])) {
                ++iguais; // a new registration: anterior's are all different
                f.m_numeros.acrescenta(n.data(), n.size());
                f.m_textos.acrescenta(x.data(), x.size());
                continue;
            }
            indexaIguais();
        }
        // The last row of a registration wins, in the place of its first (kept one past it, 0 being "new").
        const QString mat = texto.trimmed();
        // operator[] inserts 0 for a registration not yet seen, which is why places are kept one
        // higher than the row.
        qsizetype &lugar = f.m_posicao[mat];
        if (lugar == 0) {
            lugar = f.m_matriculas.size() + 1;
            f.m_matriculas << mat;
            f.m_numeros.acrescenta(n.data(), n.size());
            f.m_textos.acrescenta(x.data(), x.size());
        } else {
            f.m_numeros.substitui(lugar - 1, n.data(), n.size());
            f.m_textos.substitui(lugar - 1, x.data(), x.size());
        }
    }
    // The index is copied whole only if every registration of `anterior` was matched; Qt's
    // containers make that a shared copy. If this table ends earlier, with A, B against A, B, C,
    // the copy would send C to a row that isn't there, so the index is built from the matches
    // instead.
    if (iguais >= 0 && iguais == anterior->m_matriculas.size()) {
        f.m_posicao = anterior->m_posicao;
        f.m_matriculas = anterior->m_matriculas;
    } else if (iguais >= 0) {
        indexaIguais();
    }
    return f;
}

// Reserves the two per-row lists only, since the number of non-zero values isn't known beforehand.
template <typename T>
void FolhaDoMesAno::SemZeros<T>::reserva(qsizetype linhas)
{
    m_mascara.reserve(size_t(linhas));
    m_inicio.reserve(size_t(linhas));
}

// Appends a row as a bit mask of its non-zero values, the place where they start, and the values
// themselves. {5, 0, 7} gives mask binary 101 and stores 5 and 7. The mask has 64 bits, so `n` may
// not exceed 64.
template <typename T>
void FolhaDoMesAno::SemZeros<T>::acrescenta(const T *valores, size_t n)
{
    quint64 mascara = 0;
    m_inicio.push_back(quint32(m_valores.size()));
    for (size_t i = 0; i < n; ++i) {
        T zero{};
        // Compares bytes, not values, so a negative zero is stored and comes back as it was.
        if (std::memcmp(&valores[i], &zero, sizeof(T)) != 0) {
            mascara |= quint64(1) << i;
            m_valores.push_back(valores[i]);
        }
    }
    m_mascara.push_back(mascara);
}

// The new values may need more room than the old ones, so the row is appended and its mask and
// start are then moved to `linha`. The row count stays the same; the old values remain in
// m_valores with nothing pointing to them.
template <typename T>
void FolhaDoMesAno::SemZeros<T>::substitui(qsizetype linha, const T *valores, size_t n)
{
    acrescenta(valores, n);
    m_mascara[size_t(linha)] = m_mascara.back();
    m_inicio[size_t(linha)] = m_inicio.back();
    m_mascara.pop_back();
    m_inicio.pop_back();
}

// Reverse of acrescenta: the value pointer moves on only at a set bit, and the other places get
// zero. For mask 101 and stored 5, 7 it writes 5, 0, 7. `n` must be the one the row was stored
// with.
template <typename T>
void FolhaDoMesAno::SemZeros<T>::le(qsizetype linha, T *valores, size_t n) const
{
    const quint64 mascara = m_mascara[size_t(linha)];
    const T *v = m_valores.data() + m_inicio[size_t(linha)];
    for (size_t i = 0; i < n; ++i)
        valores[i] = mascara & (quint64(1) << i) ? *v++ : T{};
}

// Expects a trimmed registration, as the index holds them trimmed. A month that wasn't loaded has
// an empty index and answers nullopt, like a registration not found.
std::optional<LinhaFolhaAno> FolhaDoMesAno::linha(const QString &matricula) const
{
    const auto it = m_posicao.constFind(matricula);
    if (it == m_posicao.constEnd())
        return std::nullopt;
    LinhaFolhaAno l;
    l.estendidos = m_estendidos;
    m_numeros.le(*it - 1, l.numeros.data(), l.numeros.size());
    std::array<quint32, 18> x;
    m_textos.le(*it - 1, x.data(), x.size());
    // A blank code has place 0, where the list holds the empty text, so no special case is needed.
    for (size_t i = 0; i < l.COD.size(); ++i)
        l.COD[i] = m_distintos[x[i]];
    l.OBS = m_distintos[x[l.COD.size()]];
    return l;
}

// Gives the row the shape of a query result, which reuneAno reads. Only columns the month's table
// has become keys; the values are put in with find so that no absent one is created, or the test
// for COD11 would take every month as extended.
QVariantMap FolhaDoMesAno::mapa(const QString &matricula, const LinhaFolhaAno &l) const
{
    QVariantMap m;
    for (const QString &nome : m_colunas)
        m.insert(nome, QVariant());
    for (int i = 0; i < LinhaFolhaAno::Numeros; ++i)
        if (const auto it = m.find(nomeNumero(i)); it != m.end())
            *it = l.numeros[size_t(i)];
    for (int n = 1; n <= 17; ++n)
        if (const auto it = m.find(QStringLiteral("COD%1").arg(n)); it != m.end())
            *it = l.COD[size_t(n - 1)];
    if (const auto it = m.find(QStringLiteral("OBS")); it != m.end())
        *it = l.OBS;
    if (const auto it = m.find(QStringLiteral("MATRICULA")); it != m.end())
        *it = matricula;
    return m;
}

// Makes numeroMes, which is local to this file, available to other code.
int numeroDoMes(const QString &codigo)
{
    return numeroMes(codigo);
}

// Loads everything the sheets of a year need, so that each employee is then served from memory.
// Tables that don't exist are left empty, and only months from `primeiro` to `ultimo`, held within
// 1 to 12, are read. `pasta` must end with its separator.
TabelasDoAno TabelasDoAno::carrega(sql::Connection &db, const QString &pasta, const QString &entidade,
                                   const QString &ano, int primeiro, int ultimo)
{
    TabelasDoAno t;
    auto existe = [&](const QString &arquivo) { return QFileInfo::exists(pasta + arquivo); };
    if (existe(QStringLiteral("KRDD9910.DBF"))) {
        const sql::Result r =
            db.select(QStringLiteral("SELECT CODIGO, DESCRICAO, NATUREZA, INCIDEIRRF, OBS FROM \"KRDD9910.DBF\""));
        for (const QVariantList &l : r.rows)
            t.catalogo.insert(l.value(0).toString().trimmed(),
                              {l.value(1).toString().trimmed(), l.value(2).toString().trimmed(),
                               l.value(3).toString().trimmed(), l.value(4).toString()});
    }
    // Points to the last month that was loaded, not simply the one before: without a February
    // table, March is compared with January. It leads into an array of `t`, which doesn't move
    // during the loop, and FolhaDoMesAno::le doesn't keep it.
    const FolhaDoMesAno *anterior = nullptr;
    for (int m = std::max(1, primeiro); m <= std::min(12, ultimo); ++m) {
        const QString cod = QLatin1String(kMeses[size_t(m - 1)]);
        const QString folha = QStringLiteral("KRDD") + entidade + QStringLiteral("02.") + cod;
        const QString pessoal = QStringLiteral("KRDD") + entidade + QStringLiteral("01.") + cod;
        if (!existe(folha))
            continue;
        t.folhas[size_t(m - 1)] = FolhaDoMesAno::le(xbase::resolvePath(pasta, folha), anterior);
        anterior = &t.folhas[size_t(m - 1)];
        if (existe(pessoal)) {
            auto p = xbase::Table::open(xbase::resolvePath(pasta, pessoal), xbase::OpenMode::ReadOnly);
            const int cMat = p->fieldIndex(QStringLiteral("MATRICULA")), cObs = p->fieldIndex(QStringLiteral("OBS"));
            // Unlike the payroll table, where an absent column reads as blank, this one can't be
            // used without both columns, and the exception ends the whole load.
            if (cMat < 0 || cObs < 0)
                throw xbase::Error(p->path(), QStringLiteral("faltam as colunas MATRICULA e OBS"));
            const Coluna matricula(*p, cMat), obs(*p, cObs);
            QHash<QString, QString> &obsPessoal = t.obsPessoal[size_t(m - 1)];
            // The list goes away after the month, but the texts placed in obsPessoal keep their
            // shared buffers alive.
            QStringList distintas;
            Textos textos(distintas);
            QString mat, texto;
            for (int r = 1, total = p->recordCount(); r <= total; ++r) {
                const char *registro = p->recordData(r);
                if (registro[0] == '*')
                    continue; // deleted
                obs.texto(registro, r, texto);
                // A blank OBS is what a registration without a row reads; only a later row of the same
                // registration has one to take back.
                if (texto.isEmpty() && obsPessoal.isEmpty())
                    continue;
                matricula.texto(registro, r, mat);
                if (texto.isEmpty())
                    obsPessoal.remove(mat.trimmed());
                else
                    obsPessoal.insert(mat.trimmed(), textos.comum(texto));
            }
        }
    }
    const QString tabResc = QStringLiteral("KRDD") + entidade + QStringLiteral("28.DBF");
    if (existe(tabResc)) {
        const sql::Result r = db.select(QStringLiteral("SELECT * FROM \"%1\"").arg(tabResc));
        const int iMat = r.columnIndex(QStringLiteral("MATRICULA"));
        const int iData = r.columnIndex(QStringLiteral("DTAFAST")), iCod = r.columnIndex(QStringLiteral("CODAFAST")),
                  iCausa = r.columnIndex(QStringLiteral("CAUSAFAST"));
        for (const QVariantList &l : r.rows) {
            const QString mat = l.value(iMat).toString().trimmed();
            // The first row of a registration is kept, the opposite of the payroll tables. Both
            // maps are filled from that same row, so amounts and departure data belong together.
            if (t.rescisoes.contains(mat))
                continue;
            t.rescisoes.insert(mat, *valoresDe(r, l));
            t.afastamentos.insert(mat, {l.value(iData).toDate(), l.value(iCod).toString().trimmed(),
                                        l.value(iCausa).toString().trimmed()});
        }
    }
    // The extension takes the last two digits of the year: 2007 gives .D07.
    const QString tab13 = QStringLiteral("KRDD") + entidade + QStringLiteral("14.D") + ano.right(2);
    if (existe(tab13)) {
        // Depends on the file alone, not on its rows; anoDoServidor uses it to decide whether the
        // 13th-salary box appears.
        t.temDecimoTerceiro = true;
        const sql::Result r = db.select(QStringLiteral("SELECT * FROM \"%1\"").arg(tab13));
        const int iMat = r.columnIndex(QStringLiteral("MATRICULA"));
        for (const QVariantList &l : r.rows) {
            const QString mat = l.value(iMat).toString().trimmed();
            if (!t.decimoTerceiro.contains(mat))
                t.decimoTerceiro.insert(mat, decimoDe(r, l));
        }
    }
    return t;
}

// Puts together one employee's year from the loaded tables and has reuneAno work it out. `mat`
// must be trimmed like the keys of the tables. The 13th salary and the departure are added
// afterwards because the tax passes don't use them.
AnoFicha anoDoServidor(const TabelasDoAno &tab, const QString &mat, const ParametrosFicha &p,
                       const DadosRelatorio &dados)
{
    std::array<std::optional<LinhaMes>, 12> meses;
    for (int m = 0; m < 12; ++m)
        if (const std::optional<LinhaFolhaAno> l = tab.folhas[size_t(m)].linha(mat))
            meses[size_t(m)] = LinhaMes{tab.folhas[size_t(m)].mapa(mat, *l), tab.obsPessoal[size_t(m)].value(mat)};
    RescisoesServidor rs;
    // Both roles get the same row here, so the choice reuneAno makes by year leads to the same
    // amounts.
    if (const auto it = tab.rescisoes.constFind(mat); it != tab.rescisoes.constEnd())
        rs.doAno = rs.proprio = *it;
    AnoFicha ano = reuneAno(meses, tab.catalogo, p, rs);
    if (tab.temDecimoTerceiro)
        ano.decimo = tab.decimoTerceiro.value(mat);
    // The source of the departure line depends on the year: the termination table loaded with the
    // year after 2005, the report's general data up to then. Without an entry, `demissao` stays
    // empty and the line isn't printed.
    if (p.anoApos2005) {
        if (const auto it = tab.afastamentos.constFind(mat); it != tab.afastamentos.constEnd())
            ano.demissao = *it;
    } else if (const auto it = dados.demissoes.constFind(mat); it != dados.demissoes.constEnd()) {
        ano.demissao = DemissaoFicha{it->data, it->codigo.trimmed(), it->causa.trimmed()};
    }
    return ano;
}

// Replaces the default tax caption only by a name that isn't blank, so the item can't end up
// without a caption.
LegendasFicha legendasDaEntidade(const DadosRelatorio &dados)
{
    LegendasFicha legendas;
    if (!dados.nomeImpost.trimmed().isEmpty())
        legendas.imposto = dados.nomeImpost.trimmed();
    return legendas;
}

// Starts from the entity's captions and changes the salary one by the employee's bond: "3" takes
// nomesVinculo[2]. A text that isn't a number converts to 0 and, like any value outside 1 to 9 or
// a blank name, keeps the caption received.
LegendasFicha legendasDoServidor(const LegendasFicha &daEntidade, const QString &sistema, const DadosRelatorio &dados)
{
    LegendasFicha lg = daEntidade;
    const int vinc = sistema.toInt();
    if (vinc >= 1 && vinc <= 9 && !dados.nomesVinculo[size_t(vinc - 1)].trimmed().isEmpty())
        lg.salario = dados.nomesVinculo[size_t(vinc - 1)].trimmed();
    return lg;
}

// Does the work common to the whole selection first (tables, deductions, captions), then goes
// through the employees in the order of the selection and opens the preview with all of them.
void TRel_Ficha_Financ::run(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    const kinds::LinhasSelecionadas sel = kinds::linhasSelecionadas(c);

    ParametrosFicha p;
    // An empty choice widens the period to the whole year: January as start, December as end.
    p.mesInicial = numeroMes(s.periodo.ComboBoxMesInicial.isEmpty() ? QStringLiteral("JAN") : s.periodo.ComboBoxMesInicial);
    p.mesFinal = numeroMes(s.periodo.ComboBoxMesFinal.isEmpty() ? QStringLiteral("DEZ") : s.periodo.ComboBoxMesFinal);
    // Compared as text, which orders four-digit years correctly: "2005" is false, "2006" is true.
    p.anoApos2005 = c.year > QLatin1String("2005");

    const TabelasDoAno tab = TabelasDoAno::carrega(*c.connection, c.folder, c.entityCode, c.year, p.mesInicial, p.mesFinal);

    const DadosRelatorio dados = DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
    // Taken from the month chosen in ComboBoxMes and applied to all months of the sheet.
    p.deducaoDependente = deducaoPorDependente(*c.connection, c.folder, s.periodo.ComboBoxMes);
    // Without a valid deduction in the entity's text, the parameter keeps its default.
    if (const DeducaoIrAp irap = deducaoIrAp(dados.textoEntidade); irap.valido)
        p.deducaoIRAP = irap.valor;
    const LegendasFicha legendas = legendasDaEntidade(dados);
    TRel_Ficha_Financ rel(dados,
                          s.periodo.ComboBoxMesInicial + QStringLiteral(" a ") + s.periodo.ComboBoxMesFinal +
                              QStringLiteral(" / ") + c.year,
                          s.opcoes.CheckBoxTrocaMatricula);
    auto coluna = [&](qsizetype l, const char *nome) { return sel.texto(l, QLatin1String(nome)); };
    // The selection may hold several rows for a registration; the first gives the heading data and
    // the others are skipped, so no sheet is printed twice.
    QSet<QString> vistos;
    for (qsizetype l = 0; l < sel.size(); ++l) {
        const QString mat = coluna(l, "MATRICULA").trimmed();
        if (vistos.contains(mat))
            continue;
        vistos.insert(mat);
        // Made anew for each employee and not const, because linhasFicha uses up its event slots.
        AnoFicha ano = anoDoServidor(tab, mat, p, dados);
        const QString sistema = coluna(l, "SISTEMA").trimmed();
        const LegendasFicha lg = legendasDoServidor(legendas, sistema, dados);
        const QString lotacao = coluna(l, "LOTACAO").trimmed();
        CabecalhoFicha::Linha servidor{mat,
                                       coluna(l, "CODIGOFUN"),
                                       coluna(l, "NOME").trimmed(),
                                       coluna(l, "CONTABANCO").trimmed(),
                                       coluna(l, "CODESC"),
                                       dados.lotacoes.value(lotacao),
                                       camposFuncionario(lotacao, sistema, dados)};
        rel.adiciona(servidor, linhasFicha(ano, lg));
    }
    preview(rel);
}

} // namespace krd::reports
