/*
 * Turns a servant's selection row into the texts of payment documents: two further payslip
 * layouts, the 13th-salary payslip and a receipt. The compose functions format texts and add up
 * totals without touching a report; the run functions load the reference data and give a report a
 * lambda around one of them, called as each servant prints. Formats 2 and 3 and the receipt share
 * a plain report of stacked labels and one memo. The 13th salary reuses the ordinary payslip
 * report, fed by position from the selection's query, so its printable servants must be counted
 * before that source is built.
 */
#include "reports/contracheque_variantes.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/leitura_campos.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/linhas_da_consulta.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"

namespace krd::reports {

namespace {

// Shared by the labels, the memo and the line breaking in empilha; a label narrower than the width
// used for breaking would no longer hold its lines.
constexpr double kLargura = 717;

// Keeps the padding that aligns amounts in the item lines; callers placing the amount inside a
// sentence or label trim it.
QString valor(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("###,##0.00"), v);
}

// A column the row lacks reads as an empty text, so callers cannot tell it from an empty one.
QString txt(const QVariantMap &m, const char *nome)
{
    return m.value(QLatin1String(nome)).toString();
}

// Spells the formatted text rather than the raw number, so the words state the same two decimals
// that are printed.
QString emPalavras(double v)
{
    return ValorPorExtenso(valor(v).trimmed());
}

// The lines of `texto` in `largura` points of `fonte`: its own line breaks kept, each line broken between
// words (a word wider than the whole line between its characters).
QStringList quebraLinhas(const report::FontSpec &fonte, const QString &texto, double largura)
{
    QStringList linhas;
    // Empty parts are kept: a blank line in the text gives one empty word, which fits, and comes
    // out as one empty line. An empty text therefore gives a list of one line.
    for (const QString &paragrafo : texto.split(QLatin1Char('\n'))) {
        QString linha;
        for (const QString &palavra : paragrafo.split(QLatin1Char(' '))) {
            // Repeated spaces inside a line survive, since an empty word still adds its separator.
            // Leading spaces are lost, because nothing is joined while the line is empty.
            const QString junto = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            if (report::textWidth(fonte, junto) <= largura) {
                linha = junto;
                continue;
            }
            // Without this test, an overlong word at the start of a paragraph would be preceded by
            // a blank line.
            if (!linha.isEmpty())
                linhas << linha;
            linha = palavra;
            // Cuts the longest prefix that fits and goes on with the rest. At least one character
            // is taken per turn, so the loop ends even if a single character is wider than the
            // line. What remains stays in `linha`, and the next word may join it.
            while (linha.size() > 1 && report::textWidth(fonte, linha) > largura) {
                qsizetype n = linha.size() - 1;
                while (n > 1 && report::textWidth(fonte, linha.left(n)) > largura)
                    --n;
                linhas << linha.left(n);
                linha = linha.mid(n);
            }
        }
        // Emits the line still pending, including the empty one of a blank paragraph.
        linhas << linha;
    }
    return linhas;
}

// A document per servant: labels stacked as rows and one fixed-pitch memo.
struct Pagina {
    // The order of the first servant's pairs fixes the stacking on the page, and a name that he
    // did not have finds no label later.
    QList<std::pair<QString, QString>> rotulos; // name, text
    QStringList memo;
};

// The data set carries just the position of each servant; his row stays in m_linhas and is turned
// into a map, composed and poured into the labels when the band is about to print. The band's
// callback captures `this`, so the object must not be moved or copied once built.
class TRel_Documento : public TRel_Geral {
public:
    TRel_Documento(const QString &nome, const QString &titulo, QStringList nomesRotulos,
                   std::function<Pagina(const QVariantMap &)> compoe)
        : TRel_Geral(nome), CDS(QStringLiteral("CDS_Pessoal")), m_compoe(std::move(compoe))
    {
        title = titulo;
        CDS.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
        CDS.createDataSet();
        dataSet = &CDS;
        QRLabel1->enabled = false;
        PageHeaderBand1->enabled = false;
        // The labels start at the same place and are put in their rows by empilha. Each goes into
        // both containers: the hash finds it by name, the list remembers its row.
        for (const QString &n : nomesRotulos) {
            auto *l = DetailBand1->add<report::Label>(n, 0, 0, kLargura, kLinha);
            m_rotulos.insert(n, l);
            m_ordem << l;
        }
        m_memo = DetailBand1->add<report::Memo>(QStringLiteral("QR_MemoLanc"), 0, 0, kLargura, 12);
        // The item lines are aligned by counting characters, which holds only in a fixed-pitch
        // font.
        m_memo->font.family = QStringLiteral("DejaVu Sans Mono");
        m_memo->font.pointSize = 7;
        // Gives the band a usable height before the first servant is composed.
        empilha();
        DetailBand1->frame.bottom = true;
        DetailBand1->beforePrint = [this](report::Band &, bool &) {
            const Pagina p = m_compoe(m_linhas.mapa(CDS.fieldByName(QStringLiteral("INDICE"))->asInteger()));
            // Cleared first, so that a label this servant's page does not mention cannot keep the
            // previous servant's text.
            for (report::Label *l : std::as_const(m_rotulos))
                l->caption.clear();
            // A name without a label yields a null pointer and is skipped.
            for (const auto &[n, t] : p.rotulos)
                if (report::Label *l = m_rotulos.value(n))
                    l->caption = t;
            m_memo->lines = p.memo;
            // Must follow the captions: the number of lines each takes, and so the position of
            // everything below, changes from servant to servant.
            empilha();
        };
    }
    void adiciona(const QVariantMap &m)
    {
        // The size is read before the row is added, so it equals the position the row is about to
        // get: 0 for the first.
        CDS.appendRecord({int(m_linhas.size())});
        m_linhas.acrescenta(m);
    }
    // Every row of the selection (before any other).
    void adiciona(kinds::LinhasSelecionadas linhas)
    {
        // The assignment replaces the rows held, but not the data set's records; a record appended
        // earlier would now point into the new rows.
        m_linhas = std::move(linhas);
        for (qsizetype i = 0; i < m_linhas.size(); ++i)
            CDS.appendRecord({int(i)});
    }

private:
    // Height of one text line: a caption broken into three lines gets a label 42 high.
    static constexpr double kLinha = 14;
    // One row per label, a text wider than the page (a declaration with its amount in words, a message of
    // several lines) over as many rows as its lines; the items under them.
    void empilha()
    {
        double y = 0;
        // Walks the list and not the hash, whose order is unspecified.
        for (report::Label *l : std::as_const(m_ordem)) {
            const QStringList linhas = quebraLinhas(l->font, l->caption, kLargura);
            // The caption is rewritten with the breaks found, so the text drawn has the same lines
            // the height is computed from.
            l->caption = linhas.join(QLatin1Char('\n'));
            l->top = y;
            // An empty caption still takes one row, so switching a text off does not shift the
            // labels under it.
            l->height = kLinha * std::max<qsizetype>(1, linhas.size());
            y += l->height;
        }
        m_memo->top = y + 2;
        // Leaves room for the memo's initial height of 12, which starts 2 below the labels. Nine
        // one-line labels end at 126, put the memo at 128 and make the band 146 high.
        DetailBand1->height = y + 20;
    }

    ds::MemDataSet CDS;
    std::function<Pagina(const QVariantMap &)> m_compoe;
    // The labels in page order, which m_rotulos does not keep.
    QList<report::Label *> m_ordem;
    QHash<QString, report::Label *> m_rotulos;
    report::Memo *m_memo;
    kinds::LinhasSelecionadas m_linhas; // a servant's map is made when he is printed
};

QStringList nomes(const QList<std::pair<QString, QString>> &l)
{
    QStringList n;
    for (const auto &p : l)
        n << p.first;
    return n;
}

// Composes the first servant once in advance, just to learn the label names, so `compoe` must give
// the same names for each servant and have no side effects. An empty selection makes a report
// without labels.
void executa(kinds::Context &c, const QString &nome, const QString &titulo,
             const std::function<Pagina(const QVariantMap &)> &compoe)
{
    kinds::LinhasSelecionadas servidores = kinds::linhasSelecionadas(c);
    const QStringList rotulos = servidores.isEmpty() ? QStringList() : nomes(compoe(servidores.mapa(0)).rotulos);
    TRel_Documento rel(nome, titulo, rotulos, compoe);
    // The rows are moved away here, so the first servant has to be read from them before this
    // point.
    rel.adiciona(std::move(servidores));
    preview(rel);
}

QString cabecalho(const QVariantMap &l)
{
    return QStringLiteral("Matrícula: ") + txt(l, "MATRICULA") + QStringLiteral(" - ") + txt(l, "NOME").trimmed();
}

} // namespace

// CONTABANCO is cut by position: 3 characters of bank, 5 of agency, 12 of account with its check
// digit. "12345678901234567890" gives "123", "45678" and "901234567890". The items and totals come
// from the month's ordinary payslip, so both layouts show the same ones.
ContrachequeFormato2 compoeFormato2(const QVariantMap &linha, const DadosContracheque &d, const QString &numeroMes,
                                    const QString &cidade)
{
    ContrachequeFormato2 f;
    const QString conta = txt(linha, "CONTABANCO");
    const QString banco = conta.left(3), agencia = conta.mid(3, 5);
    f.bancoAgencia = banco + QStringLiteral(" Agência-") + agencia;
    f.contaCorrente = formataMascara(QStringLiteral("00000000000\\-0;0;_"), conta.mid(8, 12).trimmed());
    f.bancoConta = banco + QStringLiteral(" C/C-") + f.contaCorrente;
    f.agencia = agencia;
    f.municipio = cidade;
    f.mesAno = numeroMes + QStringLiteral("/") + d.ano;
    const QString extenso = emPalavras(numero(linha, "LIQUIDO"));
    // The amount in words is cut by character count, possibly inside a word: the first 50 go on
    // one line, the next 150 on the other, and anything past 200 is dropped.
    f.extenso1 = extenso.left(50);
    f.extenso2 = extenso.mid(50, 150);
    const Contracheque c = compoeContracheque(linha, d);
    f.aniversario = c.aniversario;
    f.localidade = c.localidade;
    for (const ItemContracheque &i : c.itens)
        if (i.semEvento)
            f.linhas << QStringLiteral("   ") + CompletaDireita(i.codigo.trimmed() + QStringLiteral(" ") + i.descricao, 25);
        else
            f.linhas << (i.desconto ? QStringLiteral("DC ") : QStringLiteral("PV ")) +
                            CompletaDireita(i.descricao, 25).left(25) + valor(i.valor);
    f.vant = c.vantagens;
    f.desc = c.descontosTexto;
    return f;
}

// Rebuilds the fixed earnings and deductions from the row with this layout's own quantities, and
// takes from the month's payslip the event slots, the income-tax base and the leave text. The
// order of the blocks is the order of the printed lines. A null `assinaturas` leaves both
// signature blocks empty.
ContrachequeFormato3 compoeFormato3(const QVariantMap &linha, const DadosContracheque &d,
                                    const QHash<QString, Banco> &bancos, const Assinantes *assinaturas)
{
    ContrachequeFormato3 f;
    const QString cb = txt(linha, "CONTABANCO");
    // Here the check digit is separated from the account: "12345678901234567890" gives account
    // "90123456789" and digit "0".
    const QString banco = cb.left(3), agencia = cb.mid(3, 5), conta = cb.mid(8, 11), digito = cb.mid(19, 1);
    // A bank and agency pair missing from the table leaves both texts empty, the numbers included.
    if (const auto it = bancos.constFind(banco + agencia); it != bancos.cend()) {
        f.banco = banco + QStringLiteral(" - ") + it->nomeBanco.trimmed();
        f.agencia = agencia + QStringLiteral(" - ") + it->nomeAgencia.trimmed();
    }
    // Blank, or exactly eleven zeros, counts as having no account; the check digit plays no part
    // in the test.
    f.conta = (conta.trimmed().isEmpty() || conta == QStringLiteral("00000000000"))
                  ? QStringLiteral("SEM CONTA")
                  : conta + QStringLiteral("-") + digito;

    // The items of the month's payslip give the slots and the income-tax base; the fixed items have this
    // format's own quantities.
    const Contracheque c = compoeContracheque(linha, d);
    auto mask = [](const char *m, double v) { return FormataNumeroAlinhado(QLatin1String(m), v); };
    // Both are two characters wide, so a six-character number plus either one fills the eight
    // columns of the quantity.
    const QString sem = QStringLiteral("  "), pct = QStringLiteral("% ");
    double prov = 0, desc = 0;
    // Adds the line and its amount together, so the total follows what is listed. The value starts
    // after 35 characters: 4 of code, 23 of description, 8 of quantity. A longer quantity is not
    // cut and would push it.
    auto provento = [&](const QString &cod, const QString &descricao, const QString &q, double v) {
        f.proventos << CompletaDireita(cod, 4).left(4) + CompletaDireita(descricao, 23).left(23) +
                           CompletaDireita(q, 8) + valor(v);
        prov += v;
    };
    // Same columns as an earning, with two more blanks before the value.
    auto desconto = [&](const QString &cod, const QString &descricao, const QString &q, double v) {
        f.descontos << CompletaDireita(cod, 4).left(4) + CompletaDireita(descricao, 23).left(23) +
                           CompletaDireita(q, 8) + QStringLiteral("  ") + valor(v);
        desc += v;
    };
    auto n = [&](const char *col) { return numero(linha, col); };
    // OBS_1 wins whenever the row has that column, even if it is empty; OBS is read only when the
    // column is absent.
    const QString obs1 = linha.contains(QStringLiteral("OBS_1")) ? txt(linha, "OBS_1") : txt(linha, "OBS");

    // A DIAS of 99 is printed as 30 days.
    if (n("SALARIO") != 0)
        provento({}, QStringLiteral("SALÁRIO BASE "), mask("######", n("DIAS") == 99 ? 30 : n("DIAS")) + sem,
                 n("SALARIO"));
    // The entity may give its own caption through the "HA=" mark in its notes; the standard one is
    // used when the mark yields nothing. "PO=" does the same for POGIZ below.
    if (n("VALAULAS") != 0) {
        const QString h = LeMarcaObs(d.rel.obsEntidade, QStringLiteral("HA=")).trimmed();
        provento({}, h.isEmpty() ? QStringLiteral("HORAS AULAS") : h, mask("######", n("HORAULAS")) + sem,
                 n("VALAULAS"));
    }
    // The stored percentage includes the normal hour, so 100 is taken off: 150 prints "HORAS
    // EXTRAS 50%" and 172.5 prints "HORAS EXTRAS 72,5%". The general number format drops trailing
    // zeros, and the point becomes a comma.
    auto extras = [&](const char *valorCol, const char *percCol, const char *numCol) {
        if (n(valorCol) == 0)
            return;
        provento({}, QStringLiteral("HORAS EXTRAS ") +
                         QString::number(n(percCol) - 100, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')) +
                         QStringLiteral("%"),
                 horasExtras(n(numCol), VarianteHorasExtras::Contracheque).rightJustified(6) + sem, n(valorCol));
    };
    extras("VALEXTRAS", "PERCEXTRAS", "NUMEXTRAS");
    extras("VALEXTRA1", "PERCEXTR1", "NUMEXTRA1");
    if (n("VALADNOT") != 0)
        provento({}, QStringLiteral("ADICIONAL NOTURNO"),
                 n("NUMADNOT") == 999 ? QString() : mask("000000", n("NUMADNOT")) + QStringLiteral("h"), n("VALADNOT"));
    if (n("POGIZ") != 0) {
        const QString p = LeMarcaObs(d.rel.obsEntidade, QStringLiteral("PO=")).trimmed();
        provento({}, p.isEmpty() ? QStringLiteral("PÓ DE GIZ") : p, mask("000000", n("PERCGIZ")) + sem, n("POGIZ"));
    }
    if (n("SALFAM") != 0)
        provento({}, QStringLiteral("SALÁRIO FAMILIA"),
                 mask("######", linha.contains(QStringLiteral("NUMDEPSF_1")) ? n("NUMDEPSF_1") : n("NUMDEPSF")) + sem,
                 n("SALFAM"));
    const QString mat = txt(linha, "MATRICULA");
    // Both are required: the mark in the notes and a termination row for the registration.
    // Otherwise the termination items are skipped here, even if one of the two exists.
    const bool rescisao = obs1.contains(QLatin1String("RESCISAO")) && d.rescisoes.contains(mat);
    const QVariantMap resc = d.rescisoes.value(mat);
    auto r = [&](const char *col) { return numero(resc, col); };
    // Passing each item through `provento` gives the termination earnings the same columns and
    // adds them to the total.
    if (rescisao)
        proventosDeRescisao(resc,
                            [&](const QString &descricao, const QString &q, double v) { provento({}, descricao, q, v); });

    // Deductions: the INSS rate of the first four brackets holding REMUNTOT; the OBS markers play no part.
    if (n("INSS") != 0) {
        QList<FaixaImposto> faixas;
        for (const DadosContracheque::Faixa &fx : d.faixasInss)
            faixas << FaixaImposto{fx.inf, fx.sup, fx.taxa};
        // A negative index means that no bracket holds the base, and a zero rate is printed. The
        // amount deducted is the stored INSS in either case.
        const int i = faixaDasQuatroPrimeiras(faixas, n("REMUNTOT"));
        desconto({}, QStringLiteral("I N S S"), mask("##0.00", i < 0 ? 0 : faixas[i].ALIQUOTA) + pct, n("INSS"));
    }
    if (n("VALFALTAS") != 0)
        desconto({}, QStringLiteral("FALTAS"), mask("000000", n("NUMFALTAS")) + sem, n("VALFALTAS"));
    if (n("ADIANTA") != 0)
        desconto({}, QStringLiteral("ADIANTAMENTO"), mask("000000", n("PERCADIANT")) + pct, n("ADIANTA"));
    if (n("IMPOSTO") != 0)
        desconto({}, d.nomeImpostNulo ? QStringLiteral("IMPOSTO") : d.rel.nomeImpost, mask("##0.00", d.percImpost) + pct,
                 n("IMPOSTO"));
    if (n("ISS") != 0)
        desconto({}, QStringLiteral("I. S. S."), mask("##0.00", d.percIss) + pct, n("ISS"));
    if (n("VALVT") != 0)
        desconto({}, QStringLiteral("VALE TRANSPORTE"), mask("000000", 0) + sem, n("VALVT"));
    if (n("VALCS") != 0)
        desconto({}, QStringLiteral("CONT. SINDICAL"), mask("000000", 0) + sem, n("VALCS"));
    if (rescisao) {
        if (r("INSS13") != 0)
            desconto({}, QStringLiteral("RESC.> INSS 13º"), mask("000000", 0) + sem, r("INSS13"));
        if (r("IMPOSTO13") != 0)
            desconto({}, QStringLiteral("RESC.> IMPOSTO 13º"), {}, r("IMPOSTO13"));
        if (r("IRRF13") != 0)
            desconto({}, QStringLiteral("RESC.> IRRF 13º"), {}, r("IRRF13"));
        if (r("IRRFFER") != 0)
            desconto({}, QStringLiteral("RESC.> IRRF FÉRIASº"), {}, r("IRRFFER"));
    }

    // Event slots, as the payslip read them (slot 9 included); deductions carry a four-character marker.
    for (const ItemContracheque &i : c.itens) {
        // Items without a code are the fixed ones, already listed above from the row's columns;
        // taking them again would count them twice.
        if (i.codigo.isEmpty())
            continue;
        // Listed among the earnings with neither quantity nor value, and left before the totals
        // are touched.
        if (i.semEvento) {
            f.proventos << CompletaDireita(i.codigo, 4).left(4) + i.descricao;
            continue;
        }
        if (i.desconto)
            f.descontos << CompletaDireita(i.codigo, 4).left(4) + CompletaDireita(i.descricao, 23).left(23) +
                               CompletaDireita(i.quantidade, 8) + QStringLiteral("  ") + valor(i.valor);
        else
            f.proventos << CompletaDireita(i.codigo, 4).left(4) + CompletaDireita(i.descricao, 23).left(23) +
                               CompletaDireita(i.quantidade, 8) + valor(i.valor);
        (i.desconto ? desc : prov) += i.valor;
    }
    // Comes after the slots, so it is the last deduction. The quantity joins the rate and the
    // number of dependants in eight columns: 15 percent with 2 dependants gives " 15,00%2". The
    // rate is looked up from the base, while the amount is the stored one.
    if (n("IRRF") != 0)
        desconto({}, QStringLiteral("I R R F"),
                 mask("##0.00", DadosContracheque::aliquota(d.faixasIrrf, c.baseIRRF)) + QStringLiteral("%") +
                     mask("0", linha.contains(QStringLiteral("NUMDEPIR_1")) ? n("NUMDEPIR_1") : n("NUMDEPIR")),
                 n("IRRF"));

    // Both totals are sums of the items listed above and are not read from the row.
    f.totProv = valor(prov);
    f.totDesc = valor(desc);
    // The printed net is the stored net, the same amount the words state.
    f.liquido = valor(n("LIQUIDO"));
    f.extenso = emPalavras(n("LIQUIDO"));
    f.afastamento = c.afastamento;
    if (assinaturas) {
        // Three lines of 45 characters: a rule of 30 underscores and the two texts, each padded to
        // 35 and followed by 10 blanks. A blank first text suppresses the whole block, rule
        // included.
        auto bloco = [](const ParAssinatura &p) {
            QStringList l;
            if (p.linha1.trimmed().isEmpty())
                return l;
            const QString dez(10, QLatin1Char(' '));
            l << CompletaDireita(QString(30, QLatin1Char('_')), 35) + dez << CompletaDireita(p.linha1, 35) + dez
              << CompletaDireita(p.linha2, 35) + dez;
            return l;
        };
        const Assinantes a = assinantesDoGrupo(txt(linha, "LOTACAO"), *assinaturas, d.assinantesLotacao);
        f.assinaturaE = bloco(a.esquerda);
        f.assinaturaD = bloco(a.direita);
    }
    return f;
}

// `parcela` 0 composes the advance and 1 the 13th salary with its deductions. With another value
// no lines or totals are produced, and the net is still the stored one.
ContrachequeDecimo compoeDecimoTerceiro(const QVariantMap &linha, const DadosContracheque &d, int parcela,
                                        const QString &textoParcela)
{
    ContrachequeDecimo r;
    const double sal1 = numero(linha, "SALARIO1"), avos1 = numero(linha, "AVOS1"), adianta = numero(linha, "ADIANTA13");
    // Twelve times the proportional salary. SALARIO1 of 1200 with AVOS1 of 6 gives 7200, so
    // calValoe13 is 600; an ADIANTA13 of 300 is then 50 percent of it.
    const double produto = sal1 * avos1;
    if (sal1 != 0 && produto > 0)
        r.calValoe13 = produto / 12;
    // The test on the product also guards the division. A salary with zero twelfths leaves
    // calcPerc as it was initialised, whereas a zero salary gives "00".
    if (sal1 == 0)
        r.calcPerc = QStringLiteral("00");
    else if (produto > 0)
        r.calcPerc = FormataNumeroAlinhado(QStringLiteral("00"), adianta / (produto / 12) * 100).trimmed();
    // The advance has its net computed here from the amount and its one deduction; the other case
    // trusts the net stored in LIQUIDO13.
    r.calcLiquido13 = parcela == 0 ? adianta - numero(linha, "DESCADIANT") : numero(linha, "LIQUIDO13");
    auto duas = [](double v) { return FormataNumeroAlinhado(QStringLiteral("00"), v).trimmed(); };
    auto desconto = [&](const QString &desc, const QString &q, double v) {
        r.linhas << linhaItem({}, desc, q, v, true);
        r.descontos += v;
    };
    if (parcela == 0) {
        // The percentage takes the five columns where other lines have the event code, for example
        // "50%" padded with two blanks.
        r.linhas << CompletaDireita(r.calcPerc + QStringLiteral("%"), 5).left(5) +
                        CompletaDireita(textoParcela + QStringLiteral(" 13o. SALARIO"), 42).left(42) + duas(avos1) +
                        QStringLiteral("/12") + QString(6, QLatin1Char(' ')) + valor(adianta);
        r.proventos += adianta;
        if (numero(linha, "DESCADIANT") > 0)
            desconto(QStringLiteral("DESCONTO DE PENSÃO"), {}, numero(linha, "DESCADIANT"));
    } else if (parcela == 1) {
        const double sal13 = numero(linha, "SALARIO13");
        r.linhas << QString(5, QLatin1Char(' ')) + CompletaDireita(QStringLiteral("13o. SALARIO"), 42) +
                        QStringLiteral("  ") + duas(numero(linha, "AVOS2")) + QStringLiteral("/12") +
                        QString(6, QLatin1Char(' ')) + valor(sal13);
        r.proventos += sal13;
        if (numero(linha, "OUTRASVANT") != 0) {
            // The 13 blanks replace the 2 blanks, the 5 characters of the twelfths and the 6
            // blanks of the line above, so both values share a column.
            r.linhas << QString(5, QLatin1Char(' ')) + CompletaDireita(QStringLiteral("OUTRAS VANTAGENS"), 42) +
                            QString(13, QLatin1Char(' ')) + valor(numero(linha, "OUTRASVANT"));
            r.proventos += numero(linha, "OUTRASVANT");
        }
        const QString pct = QStringLiteral("% ");
        auto taxa = [](double v) { return FormataNumeroAlinhado(QStringLiteral("##0.00"), v); };
        if (numero(linha, "IMPOSTO13") != 0)
            desconto(d.nomeImpostNulo ? QStringLiteral("IMPOSTO") : d.rel.nomeImpost, taxa(d.percImpost) + pct,
                     numero(linha, "IMPOSTO13"));
        if (numero(linha, "INSS13") != 0)
            desconto(QStringLiteral("I N S S"), taxa(DadosContracheque::aliquota(d.faixasInss, sal13)) + pct,
                     numero(linha, "INSS13"));
        if (numero(linha, "IRRF13") != 0) {
            // The base serves to find the rate printed; the tax itself is the stored IRRF13. With
            // SALARIO13 of 3000, 2 dependants at 100, INSS13 of 330 and no IMPOSTO13, it is 3000 -
            // 200 - 330 = 2470.
            double base = sal13;
            if (d.temDeducaoDependente)
                base -= numero(linha, "NUMDEPIR") * d.deducaoDependente;
            base -= numero(linha, "INSS13");
            // With "N/PREV" in the notes, IMPOSTO13 is not taken off the base.
            if (!txt(linha, "OBS").contains(QLatin1String("N/PREV")))
                base -= numero(linha, "IMPOSTO13");
            desconto(QStringLiteral("I R R F"),
                     taxa(DadosContracheque::aliquota(d.faixasIrrf, base)) + QStringLiteral("%") +
                         FormataNumeroAlinhado(QStringLiteral("0"), numero(linha, "NUMDEPIR")),
                     numero(linha, "IRRF13"));
        }
        // The advance already paid comes off the full 13th salary, shown with the percentage
        // worked out at the top.
        if (adianta != 0)
            desconto(QStringLiteral("ADIANTAMENTO 13o. SALARIO"),
                     QStringLiteral("    ") + CompletaDireita(r.calcPerc + QStringLiteral("% "), 5), adianta);
        if (numero(linha, "OUTROSDESC") != 0)
            desconto(QStringLiteral("OUTROS DESCONTOS"), {}, numero(linha, "OUTROSDESC"));
    }
    return r;
}

// Puts the 13th-salary result into the ordinary payslip's type so that TRel_ContCheque can print
// it. Only the laid-out lines are given; `itens` stays empty. The shared head is filled first,
// because the steps after it replace some of its texts.
Contracheque compoeContrachequeDecimo(const QVariantMap &linha, const DadosContracheque &d, int parcela,
                                      const QString &textoParcela)
{
    Contracheque c;
    cabecalhoContracheque(c, linha, d);
    const QString cb = txt(linha, "CONTABANCO");
    // Replaces the account set by the head, using the last nine characters of the twelve:
    // "12345678901234567890" gives "234567890".
    c.contaCorrente = formataMascara(QStringLiteral("00000000\\-0;0;_"), cb.mid(11, 9).trimmed());
    const QString lot = txt(linha, "LOTACAO");
    const CamposFuncionario cf = camposFuncionario(lot, txt(linha, "SISTEMA"), d.rel);
    c.secretaria = cf.CODSECRETARIA + QStringLiteral(" - ") + cf.SECRETARIA + QStringLiteral(" / ") + cf.CODSETOR +
                   QStringLiteral(" - ") + d.rel.lotacoes.value(lot);
    const ContrachequeDecimo dec = compoeDecimoTerceiro(linha, d, parcela, textoParcela);
    c.linhas = dec.linhas;
    c.proventos = dec.proventos;
    c.descontos = dec.descontos;
    c.vantagens = valor(c.proventos);
    c.descontosTexto = valor(c.descontos);
    // Taken from the composed net and not from the two totals; for `parcela` 1 it is the stored
    // figure.
    c.liquido = valor(dec.calcLiquido13).trimmed();
    // The conversion lives in the main object, which may not exist; the leave text is then left as
    // it is.
    if (Frm_Principal)
        c.afastamento = Frm_Principal->ConverteSituacao(txt(linha, "OBS"), 1);
    return c;
}

namespace {

// The first row of each registration in the year's 13th-salary table: its record number.
QHash<QString, qint64> registrosDoDecimo(sql::Connection &db, const QString &tabela)
{
    // The keys are trimmed, so a lookup has to trim its registration too. Only record numbers are
    // held in memory; the rows are read later, one servant at a time.
    QHash<QString, qint64> primeiro;
    sql::Statement st = db.prepare(QStringLiteral("SELECT ROWID, MATRICULA FROM \"%1\" D13").arg(tabela));
    while (st.next()) {
        const QString matricula = st.value(1).toString().trimmed();
        // A plain insert would overwrite and keep the last row of a repeated registration. The
        // query sets no order, so the first is the first one it returns.
        if (!primeiro.contains(matricula))
            primeiro.insert(matricula, st.value(0).toLongLong());
    }
    return primeiro;
}

// The selected servants who have a row in the year's 13th-salary table, read from the selection's query while
// the payslips are laid out; a servant's map has his 13th-salary row (the first of his registration) merged in,
// its columns over his.
class DecimoDaConsulta final : public LinhasDaConsulta {
public:
    // `total` must be the number of rows the filter lets through. The filter copies `registros`
    // while the base is being built, which happens before the member takes the pointer by move;
    // afterwards the parameter is empty.
    DecimoDaConsulta(sql::Connection &db, const kinds::ConsultaSelecionada &consulta, qsizetype total,
                     std::shared_ptr<const QHash<QString, qint64>> registros, const QString &tabela)
        : LinhasDaConsulta(db, consulta.texto + QStringLiteral("\n ORDER BY NOME"), consulta.parametros,
                           total,
                           [registros, coluna = -1](const sql::Statement &st) mutable {
                               // The column is looked up on the first row and remembered inside
                               // the lambda, hence `mutable`.
                               if (coluna < 0)
                                   coluna = st.columnIndex(QStringLiteral("MATRICULA"));
                               return registros->contains(st.value(coluna).toString().trimmed());
                           }),
          m_registros(std::move(registros)),
          m_decimo(db.prepare(QStringLiteral("SELECT * FROM \"%1\" D13 WHERE ROWID = :R").arg(tabela))),
          m_colunaMatricula(m_decimo.columnIndex(QStringLiteral("MATRICULA")))
    {
    }
    // A servant whose 13th-salary row went away since it was counted is printed as nothing.
    bool falta(qsizetype posicao) const override
    {
        // The base is asked first, so no 13th-salary row is read for a servant already known to be
        // gone.
        return LinhasDaConsulta::falta(posicao) || !decimo(posicao);
    }
    QVariantMap mapa(qsizetype posicao) const override
    {
        QVariantMap s = LinhasDaConsulta::mapa(posicao);
        // Inserting replaces a column of the same name; without a 13th-salary row the servant's
        // own map is returned unchanged.
        if (const std::optional<QVariantMap> &d = decimo(posicao))
            for (auto col = d->cbegin(); col != d->cend(); ++col)
                s.insert(col.key(), col.value());
        return s;
    }

private:
    // The 13th-salary row of the servant at `posicao` by name (the last one read is kept).
    const std::optional<QVariantMap> &decimo(qsizetype posicao) const
    {
        // Asking again for the same servant, as `falta` followed by `mapa` does, costs no second
        // read. The reference returned points to the one cached row, so it changes content when
        // another position is asked for.
        if (posicao == m_posicao)
            return m_linha;
        // Stored before the read, so a row not found is remembered too and is not looked for
        // again.
        m_posicao = posicao;
        m_linha.reset();
        const QString matricula = texto(posicao, QStringLiteral("MATRICULA")).trimmed();
        const auto registro = m_registros->constFind(matricula);
        if (registro == m_registros->cend())
            return m_linha;
        // The prepared statement is reused from servant to servant and has to be reset before a
        // new value is bound.
        m_decimo.reset();
        m_decimo.bind(QStringLiteral("R"), *registro);
        const QVariantList valores = m_decimo.next() ? m_decimo.row() : QVariantList();
        const QList<sql::Column> &colunas = m_decimo.columns();
        // The record number was noted earlier and may since have been deleted or given to another
        // row. Comparing the registration again keeps one servant from being printed with
        // another's amounts.
        if (!valores.isEmpty() && valores.value(m_colunaMatricula).toString().trimmed() == matricula) {
            QVariantMap d;
            // Going backwards lets the first column of a repeated name be inserted last and win.
            // Names are upper-cased because the compose functions look them up that way and the
            // map is case-sensitive.
            for (qsizetype i = colunas.size() - 1; i >= 0; --i) // the first column of a name is the one kept
                d.insert(colunas[i].name.toUpper(), valores[i]);
            m_linha = std::move(d);
        } else {
            // Notes that the data changed since the count; runContracheque13 asks the source about
            // changes after the preview.
            marcaMudanca();
        }
        return m_linha;
    }

    std::shared_ptr<const QHash<QString, qint64>> m_registros;
    // Must stay declared before m_colunaMatricula, whose initialiser asks this statement for the
    // column. It is mutable because const methods bind and step it.
    mutable sql::Statement m_decimo;
    int m_colunaMatricula;
    // Starts at -1, which matches no position, so the first request reads.
    mutable qsizetype m_posicao = -1;
    mutable std::optional<QVariantMap> m_linha;
};

} // namespace

// Adds the deductions held in event slots 1 to 9 to those in the row's own columns. `percPatronal`
// is text as typed; `tipoPagto` chooses the amount the declaration states.
ReciboAutonomo compoeRecibo(const QVariantMap &linha, const DadosContracheque &d, const QString &codigoEventoIss,
                            const QString &percPatronal, int tipoPagto, const QString &mes, const QString &ano)
{
    ReciboAutonomo r;
    auto fmt = [](double v) { return valor(v).trimmed(); };
    for (int i = 1; i <= 9; ++i) {
        const QString s = QString::number(i);
        const QString cod = linha.value(QStringLiteral("COD") + s).toString();
        const double v = linha.value(QStringLiteral("VALOR") + s).toDouble();
        // The configured code is tested first, so its slot goes to `iss` whatever its nature in
        // the catalogue and is not counted again among the others. Other slots count only when the
        // catalogue marks them "D"; unknown codes are ignored.
        if (cod == codigoEventoIss)
            r.iss += v;
        else if (const auto it = d.eventos.constFind(cod); it != d.eventos.cend() && it->natureza == QLatin1String("D"))
            r.outros += v;
    }
    const double iss = numero(linha, "ISS"), inss = numero(linha, "INSS"), irrf = numero(linha, "IRRF");
    // Example: ISS 20 in the row and 10 in a slot, INSS 55, IRRF 0 and other deductions 15 give
    // totIss 30,00, outDescontos 15,00 and totDesc 100,00.
    r.totIss = fmt(iss + r.iss);
    r.outDescontos = fmt(r.outros);
    r.totDesc = fmt(inss + irrf + iss + r.outros + r.iss);
    const QString perc = percPatronal.trimmed().isEmpty() ? QStringLiteral("0") : percPatronal.trimmed();
    r.percPat = perc + QStringLiteral("%");
    // The number is parsed with a point, so a decimal comma is converted first, on a copy that
    // leaves the printed text alone. "7,5" over a REMUNTOT of 2000 gives 150,00; text that is not
    // a number counts as 0.
    r.inssPat = fmt(QString(perc).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() / 100 * numero(linha, "REMUNTOT"));
    r.competencia = QStringLiteral("COMPETÊNCIA ") + mes + QStringLiteral("/") + ano;
    // 0 declares REMUNTOT and 1 declares LIQUIDO; with another value the declaration is left unset
    // and its label prints blank.
    if (tipoPagto == 0 || tipoPagto == 1) {
        const QString quantia = fmt(tipoPagto == 0 ? numero(linha, "REMUNTOT") : numero(linha, "LIQUIDO"));
        r.declaracao = QStringLiteral("Recebí da empresa acima identificada, conforme descriminado, a importância de R$ ") +
                       quantia + QStringLiteral("(") + ValorPorExtenso(quantia) + QStringLiteral(")");
    }
    r.liquido = fmt(numero(linha, "LIQUIDO"));
    r.tetoInss = fmt(d.tetoInss);
    return r;
}

void runContracheque2(kinds::Context &c)
{
    const DadosContracheque d = dadosDoContexto(c);
    const QString mes = c.selection.periodo.NumeroMesSelecionado;
    // When off, the two account labels stay with empty text, so the label names are the same with
    // either setting.
    const bool conta = c.config.CheckBoxContaCor_13o;
    executa(c, QStringLiteral("Rel_ContCheq2"), QStringLiteral("Contracheque - Formato 2"), [=](const QVariantMap &l) {
        const ContrachequeFormato2 f = compoeFormato2(l, d, mes, d.cidade);
        Pagina p;
        p.rotulos = {{QStringLiteral("QRLabelPref"), d.rel.nomeEntidade},
                     {QStringLiteral("QRLabelMunicipio"), f.municipio},
                     {QStringLiteral("QRLabelMes_Ano"), f.mesAno},
                     {QStringLiteral("QRLabelNome"), cabecalho(l)},
                     {QStringLiteral("QRLabelBanco_Ag"), conta ? f.bancoAgencia : QString()},
                     {QStringLiteral("QRLabelCONTA_CORRENTE"), conta ? f.contaCorrente : QString()},
                     {QStringLiteral("QRLabelLOCALIDADE"), f.localidade},
                     {QStringLiteral("QRLabelAniver"), f.aniversario},
                     {QStringLiteral("QRLabelVant"), QStringLiteral("Vantagens: ") + f.vant.trimmed() +
                                                         QStringLiteral("   Descontos: ") + f.desc.trimmed()},
                     {QStringLiteral("QRLabelLiquido"), QStringLiteral("LÍQUIDO A RECEBER: ") + valor(numero(l, "LIQUIDO")).trimmed()},
                     {QStringLiteral("QRLabelExt1"), f.extenso1},
                     {QStringLiteral("QRLabelExt2"), f.extenso2},
                     // The heading repeated on the page's two stubs.
                     {QStringLiteral("QRLabelMunicipio2"), f.municipio},
                     {QStringLiteral("QRLabelMes_Ano2"), f.mesAno},
                     {QStringLiteral("QRLabelBanco_Conta"), f.bancoConta},
                     {QStringLiteral("QRLabelagencia"), f.agencia},
                     {QStringLiteral("QRLabelExt3"), f.extenso1},
                     {QStringLiteral("QRLabelExt4"), f.extenso2},
                     {QStringLiteral("QRLabelMunicipio3"), f.municipio},
                     {QStringLiteral("QRLabelMes_Ano3"), f.mesAno},
                     {QStringLiteral("QRLabelBanco_Conta2"), f.bancoConta},
                     {QStringLiteral("QRLabelAGENCIA2"), f.agencia}};
        p.memo = f.linhas;
        return p;
    });
}

void runContracheque3(kinds::Context &c)
{
    const DadosContracheque d = dadosDoContexto(c);
    QHash<QString, Banco> bancos;
    // The bank table is optional: without the file the map stays empty and the payslips print
    // without bank and agency.
    if (kinds::existeArquivo(c.connection->folder(), QStringLiteral("KRDD9911.DBF"))) {
        const sql::Result r = c.connection->select(
            QStringLiteral("SELECT NUMBANCO, NUMAGENCIA, NOMEBANCO, NOMAGENCIA FROM \"KRDD9911.DBF\" B"));
        // The key is bank and agency run together, to be matched as text with the first 8
        // characters of CONTABANCO; differing padding would find nothing. For a repeated pair the
        // last row wins.
        for (const QVariantList &l : r.rows)
            bancos.insert(l.value(0).toString() + l.value(1).toString(), {l.value(2).toString(), l.value(3).toString()});
    }
    const bool conta = c.config.CheckBoxContaCor_13o;
    const QString mensagem = c.config.MemoContCheque;
    const bool assina = c.config.CheckBoxAssGest_13o; // line 26: the payslip's manager-signature box
    executa(c, QStringLiteral("Rel_ContCheq3"), QStringLiteral("Contracheque - Formato 3"), [=](const QVariantMap &l) {
        // A null pointer is how compoeFormato3 is told to leave the signatures out.
        const ContrachequeFormato3 f = compoeFormato3(l, d, bancos, assina ? &d.assinaturasEntidade : nullptr);
        Pagina p;
        p.rotulos = {{QStringLiteral("QRLabelPref"), d.rel.nomeEntidade + QStringLiteral("  ") + d.nomeMes +
                                                         QStringLiteral("-") + d.ano},
                     {QStringLiteral("QRLabelNome"), cabecalho(l)},
                     {QStringLiteral("QRLabelBanco"), f.banco + QStringLiteral("  ") + f.agencia},
                     {QStringLiteral("QRLabelCONTA"), conta ? QStringLiteral("Conta: ") + f.conta : QString()},
                     {QStringLiteral("QRLabelTotProv"), QStringLiteral("Total de vantagens: ") + f.totProv.trimmed() +
                                                            QStringLiteral("   Total de descontos: ") + f.totDesc.trimmed()},
                     {QStringLiteral("QRLiquido"), QStringLiteral("LÍQUIDO A RECEBER: ") + f.liquido.trimmed()},
                     {QStringLiteral("QRMemoExt"), f.extenso},
                     {QStringLiteral("QRLabelAFASTAMENTO"), f.afastamento},
                     {QStringLiteral("QRMemoMensagem"), mensagem}};
        p.memo = QStringList{QStringLiteral("VANTAGENS")} + f.proventos + QStringList{QStringLiteral("DESCONTOS")} +
                 f.descontos;
        // The left block is padded to 45 characters even when it has no line, so a lone right
        // signature keeps its place. Reading past the end of the shorter list gives an empty text.
        for (int i = 0; i < std::max(f.assinaturaE.size(), f.assinaturaD.size()); ++i)
            p.memo << CompletaDireita(f.assinaturaE.value(i), 45) + f.assinaturaD.value(i);
        return p;
    });
}

void runRecibo(kinds::Context &c)
{
    const DadosContracheque d = dadosDoContexto(c);
    // Trimmed because compoeRecibo compares it with the slot codes for exact equality.
    const QString codIss = c.config.MEditCodEventoISS_CompPagto.trimmed();
    const QString perc = c.config.MEditPercVPat_CompPagto;
    const QString mes = c.selection.periodo.ComboBoxMes, ano = d.ano;
    const QString descricao = c.config.MemoDescServPrest;
    const int tipoPagto = c.selection.opcoes.RadioGroupTipoPagto_CompPagtos;
    // The service described per person: the servant's own note (the personnel OBS of the selection's row).
    const bool servicoDoServidor = c.config.CheckBox_RPCI_DescServ_OBSFunc;
    executa(c, QStringLiteral("RelRPCI"), QStringLiteral("Recibo de Contribuinte Individual"), [=](const QVariantMap &l) {
        const ReciboAutonomo r = compoeRecibo(l, d, codIss, perc, tipoPagto, mes, ano);
        const CamposFuncionario cf = camposFuncionario(txt(l, "LOTACAO"), txt(l, "SISTEMA"), d.rel, VarianteCampos::SemVinculo);
        Pagina p;
        p.rotulos = {{QStringLiteral("QRLabelNOMEPREF"), d.rel.nomeEntidade},
                     {QStringLiteral("QRLabelENDPREF"), d.endereco},
                     {QStringLiteral("QRLabelCNPJPREF"), formataMascara(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"), d.cgc)},
                     {QStringLiteral("QRLabel_MESCOMP"), r.competencia},
                     {QStringLiteral("QRLabelNome"), cabecalho(l)},
                     {QStringLiteral("QRLabelSecretaria"), cf.CODSECRETARIA + QStringLiteral(". ") + cf.SECRETARIA},
                     {QStringLiteral("QRLabelSetor"),
                      cf.CODSETOR + QStringLiteral(". ") + d.rel.lotacoes.value(txt(l, "LOTACAO"))},
                     {QStringLiteral("QRLabelDesServ"), servicoDoServidor ? txt(l, "OBS").trimmed() : descricao},
                     {QStringLiteral("QRLabelTotISS"), QStringLiteral("ISS: ") + r.totIss + QStringLiteral("   Outros descontos: ") +
                                                           r.outDescontos + QStringLiteral("   Total de descontos: ") + r.totDesc},
                     {QStringLiteral("QRLabelPercPat"), QStringLiteral("INSS patronal ") + r.percPat + QStringLiteral(": ") + r.inssPat},
                     {QStringLiteral("QRLabelTETOINSS"), QStringLiteral("Teto do INSS: ") + r.tetoInss},
                     {QStringLiteral("QRLabelDesRec"), r.declaracao},
                     {QStringLiteral("QRLabelLiq"), QStringLiteral("LÍQUIDO A RECEBER: ") + r.liquido},
                     {QStringLiteral("QRLabelLocalData"), d.cidade}};
        // The memo is left empty: the receipt consists of labels alone, and its long declaration
        // is broken over several rows.
        return p;
    });
}

// Works from the selection's query instead of loaded rows: one pass counts the servants, and
// another reads them during the preview. Empty results are settled before the reference data is
// loaded and the report built.
void runContracheque13(kinds::Context &c)
{
    const kinds::ConsultaSelecionada consulta = kinds::consultaSelecionada(c);
    const QString tabela = NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(c.year.toInt()));
    // A missing table for the year gives an empty index, so the run ends with the no-records
    // message below instead of failing on the query.
    auto registros = std::make_shared<const QHash<QString, qint64>>(
        kinds::existeArquivo(c.connection->folder(), tabela) ? registrosDoDecimo(*c.connection, tabela)
                                                             : QHash<QString, qint64>());
    // Counted now: the servants selected, and those with a 13th-salary row (the payslips printed).
    qsizetype selecionados = 0, comDecimo = 0;
    // The selection is wrapped as a subquery to fetch the registration alone, and it needs the
    // same parameters bound.
    sql::Statement contagem =
        c.connection->prepare(QStringLiteral("SELECT MATRICULA FROM (") + consulta.texto + QStringLiteral(")"));
    contagem.bindAll(consulta.parametros);
    while (contagem.next()) {
        ++selecionados;
        // This must stay the same trimmed lookup as the filter of DecimoDaConsulta, since the
        // count is passed to it as its total.
        if (registros->contains(contagem.value(0).toString().trimmed()))
            ++comDecimo;
    }
    // When the selection was run here, its size has to be recorded here too. An empty one aborts
    // by exception after the message, whereas a selection without 13th-salary rows simply returns
    // below.
    if (consulta.executadaAqui) {
        c.selection.QtdRegistrosSelecao = int(selecionados);
        if (selecionados == 0) {
            Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
            throw SilentAbort();
        }
    }
    if (comDecimo == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        return;
    }
    DadosContracheque d = dadosDoContexto(c);
    const int parcela = c.selection.opcoes.Parcela13;
    const QString texto = c.selection.opcoes.ComboBoxParc13_CompPagtos;
    // The 13th-salary payslip always shows the account.
    TRel_ContCheque rel(d, true);
    rel.title = QStringLiteral("Contracheque - 13º Salário");
    // Replaces the month's composition, which the report would otherwise use.
    rel.compoe = [d, parcela, texto](const QVariantMap &l) { return compoeContrachequeDecimo(l, d, parcela, texto); };
    // Held here as well as by the report, to be questioned once the preview is over.
    const auto fonte = std::make_shared<DecimoDaConsulta>(*c.connection, consulta, comDecimo, registros, tabela);
    rel.adiciona(fonte);
    preview(rel);
    // Can be asked only after the preview, because changes are noticed as the rows are read.
    if (fonte->mudou())
        Mensagem(6, QString::fromUtf8(kLinhasMudaram));
}

} // namespace krd::reports
