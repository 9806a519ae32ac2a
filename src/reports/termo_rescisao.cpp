/*
 * Builds the termination statement of each selected servant and prints it on a page of its own.
 * The run loads the month's payroll rows once, keeps the selected registrations that have a
 * termination, and hands each one's personnel, payroll and termination maps to the report. The
 * report's data set holds only an index into the stored servants; before a detail band prints,
 * that index picks the servant, composeTermoRescisao turns the maps into lines and totals, and the
 * labels and memos receive them. Servants must therefore be added before the preview starts.
 */
#include "reports/termo_rescisao.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/connection.h"
#include "reports/campos_funcionario.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"

#include <QSet>

namespace krd::reports {

namespace {

// The printable width the layout is built on: the right-hand column starts at 362 and is 355 wide,
// ending at 717, and the left one ends at 350, which leaves a gap of 12.
constexpr double kLargura = 717;

// A missing column or a null value reads as 0. The composition relies on this: an empty payroll
// map simply yields no payroll lines.
double num(const QVariantMap &m, const char *nome)
{
    return m.value(QLatin1String(nome)).toDouble();
}

QString txt(const QVariantMap &m, const char *nome)
{
    return m.value(QLatin1String(nome)).toString();
}

QString valor(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("###,##0.00"), v);
}

QString seis(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("######"), v);
}

QString taxa(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("##0.00"), v);
}

// Pads with zeros where seis pads with blanks: 7 prints as "000007".
QString zeros(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("000000"), v);
}

QString doze(double avos)
{
    // Three positions plus "/12" take the six characters that the other references of the earnings
    // column use.
    return FormataNumeroAlinhado(QStringLiteral("###"), avos) + QStringLiteral("/12");
}

// Hours stored in thousandths below 1.
double horas(double coluna)
{
    // A stored 0.012 is 12 hours, while 12 is already 12 and stays as it is; 0 stays 0.
    return coluna >= 1 ? coluna : coluna * 1000;
}

// Joins the pieces of a memo line by character position. The first piece is four characters,
// blanks or an event code, and the description is fitted to 20, so the references start in the
// same column.
QString linha(const QString &primeira, const QString &descricao, const QString &referencia,
              const QString &gap, double v)
{
    return primeira + CompletaDireita(descricao, 20) + referencia + gap + valor(v);
}

double aliquotaDe(const QList<DadosContracheque::Faixa> &faixas, double base)
{
    QList<FaixaImposto> f;
    for (const DadosContracheque::Faixa &x : faixas)
        f << FaixaImposto{x.inf, x.sup, x.taxa};
    // The brackets are copied into the type the shared search takes. A negative index means that
    // no bracket fits the base, and the printed rate is then 0.
    const int i = faixaDasQuatroPrimeiras(f, base);
    return i < 0 ? 0 : f[i].ALIQUOTA;
}

QVariantMap mapa(const sql::Result &r, const QVariantList &l)
{
    QVariantMap m;
    for (int i = 0; i < r.columns.size(); ++i) {
        // Names are put in upper case because the readers ask for upper-case keys and the map is
        // case-sensitive.
        const QString nome = r.columns[i].name.toUpper();
        if (!m.contains(nome)) // the first of repeated names, as the selection lists personnel first
            m.insert(nome, l.value(i));
    }
    return m;
}

} // namespace

// Splits the last digit off a seven-character registration: "1234567" becomes "123456-7". Another
// length, or a text that already has a hyphen, comes back only trimmed.
QString matriculaComDigito(const QString &matricula)
{
    const QString m = matricula.trimmed();
    if (m.size() == 7 && !m.contains(QLatin1Char('-')))
        return m.left(6) + QLatin1Char('-') + m.mid(6);
    return m;
}

// Works from its arguments alone and reads no table. The order of the tests is the order of the
// printed lines, and each amount comes from the stored rows; only the printed rates are looked up.
// The totals add the numeric values, not the formatted text.
TermoRescisao composeTermoRescisao(const QVariantMap &pessoal, const QVariantMap &folha,
                                   const QVariantMap &rescisao, const DadosContracheque &dados)
{
    TermoRescisao t;
    t.matricula = QStringLiteral("MATRICULA : ") + matriculaComDigito(txt(pessoal, "MATRICULA"));
    t.lotacao = QString::fromUtf8(" LOTAÇÃO : ") +
                formataMascara(QStringLiteral("999\\.999;0;_"), txt(pessoal, "LOTACAO").trimmed());

    const QString q4 = Espacos(4), g2 = Espacos(2);
    // Adds the line and its amount in one step, so that a printed earning is also in the total;
    // desconto does the same for the other column. Lines that must not count, or that need another
    // first piece, are appended directly instead.
    auto provento = [&](const QString &desc, const QString &ref, const QString &gap, double v) {
        t.proventos << linha(q4, desc, ref, gap, v);
        t.totalProventos += v;
    };
    auto desconto = [&](const QString &desc, const QString &ref, const QString &gap, double v) {
        t.descontos << linha(q4, desc, ref, gap, v);
        t.totalDescontos += v;
    };

    // Earnings.
    if (const double v = num(folha, "SALARIO"); v != 0) {
        // A DIAS of 99 is printed as 30 days; other values print as they are.
        const double dias = num(folha, "DIAS");
        provento(QString::fromUtf8("SALDO DE SALÁRIO"), seis(dias == 99 ? 30 : dias), g2, v);
    }
    // The twelfths decide here, not the amount: with AVOS13 at 0 there is no line and SAL13PROP
    // stays out of the total. The proportional vacation below follows the same rule with AVOSFER.
    if (num(rescisao, "AVOS13") != 0)
        provento(QString::fromUtf8("13º SALÁRIO"), doze(num(rescisao, "AVOS13")), g2,
                 num(rescisao, "SAL13PROP"));
    if (const double v = num(rescisao, "FERIASVEN"); v != 0)
        provento(QString::fromUtf8("FÉRIAS VENCIDAS"), Espacos(6), g2, v);
    if (num(rescisao, "AVOSFER") != 0)
        provento(QString::fromUtf8("FÉRIAS PROPORC."), doze(num(rescisao, "AVOSFER")), g2,
                 num(rescisao, "FERIASPROP"));
    if (const double v = num(rescisao, "ADICFERIAS"); v != 0)
        provento(QString::fromUtf8("ADICIONAL DE FÉRIAS"), Espacos(6), g2, v);
    if (const double v = num(rescisao, "AVISOPREV"); v != 0)
        provento(QString::fromUtf8("AVISO PRÉVIO"), Espacos(6), g2, v);
    if (const double v = num(folha, "VALAULAS"); v != 0) {
        // The entity's own text may name this earning after the mark "HA="; the fixed name is used
        // when nothing is found there. "PO=" does the same for POGIZ below.
        QString nome = LeMarcaObs(dados.rel.obsEntidade, QStringLiteral("HA=")).trimmed();
        provento(nome.isEmpty() ? QStringLiteral("HORAS AULAS") : nome, seis(num(folha, "HORAULAS")), g2, v);
    }
    // The column holds the whole percentage paid and the label shows only the part above 100: 150
    // prints "HORAS EXTRAS 50%".
    if (const double v = num(folha, "VALEXTRAS"); v != 0)
        provento(QStringLiteral("HORAS EXTRAS ") + floatToStr(num(folha, "PERCEXTRAS") - 100) +
                     QLatin1Char('%'),
                 seis(horas(num(folha, "NUMEXTRAS"))), g2, v);
    if (const double v = num(folha, "VALEXTRA1"); v != 0)
        provento(QStringLiteral("HORAS EXTRAS ") + floatToStr(num(folha, "PERCEXTR1") - 100) +
                     QLatin1Char('%'),
                 seis(horas(num(folha, "NUMEXTRA1"))), g2, v);
    if (const double v = num(folha, "VALADNOT"); v != 0)
        provento(QStringLiteral("ADICIONAL NOTURNO"), taxa(num(folha, "PERCADNOT")), QStringLiteral("% "), v);
    if (const double v = num(folha, "POGIZ"); v != 0) {
        QString nome = LeMarcaObs(dados.rel.obsEntidade, QStringLiteral("PO=")).trimmed();
        provento(nome.isEmpty() ? QString::fromUtf8("PÓ DE GIZ") : nome, zeros(num(folha, "PERCGIZ")), g2, v);
    }
    if (const double v = num(folha, "SALFAM"); v != 0)
        provento(QString::fromUtf8("SALÁRIO FAMILIA"), seis(num(folha, "NUMDEPSF")), g2, v);

    // The printed rates: the social-security bracket of the total pay, the income-tax bracket of the base
    // rebuilt from the row (the amounts are those stored).
    const double rateInss = aliquotaDe(dados.faixasInss, num(folha, "REMUNTOT"));
    EntradaBaseIRRF e;
    valoresDaFolha(e, [&](const char *coluna) { return num(folha, coluna); });
    e.NUMDEPIR = num(pessoal, "NUMDEPIR");
    // Without a configured amount the field keeps its default, so it must not be set from `dados`
    // unconditionally.
    if (dados.temDeducaoDependente)
        e.deducaoPorDependente = dados.deducaoDependente;
    e.INSS = num(folha, "INSS");
    e.IMPOSTO = num(folha, "IMPOSTO");
    e.obsPessoal = txt(pessoal, "OBS");
    e.deducaoIrAp = deducaoIrAp(dados.texto);
    // This base serves only to find the bracket whose rate is printed; it changes neither the IRRF
    // line's amount nor the total.
    const double rateIr = aliquotaDe(dados.faixasIrrf, baseIRRF(e));

    // Deductions.
    if (const double v = num(folha, "INSS"); v != 0)
        desconto(QStringLiteral("I N S S"), taxa(rateInss), QStringLiteral("%   "), v);
    if (const double v = num(rescisao, "INSS13"); v != 0)
        desconto(QString::fromUtf8("INSS 13º"), Espacos(8), g2, v);
    if (const double v = num(rescisao, "IMPOSTO13"); v != 0)
        desconto(QString::fromUtf8("IMPOSTO 13º"), Espacos(8), g2, v);
    if (const double v = num(rescisao, "IRRF13"); v != 0)
        desconto(QString::fromUtf8("IRRF 13º"), Espacos(8), g2, v);
    if (const double v = num(rescisao, "IRRFFER"); v != 0)
        desconto(QString::fromUtf8("IRRF FÉRIASº"), Espacos(8), g2, v);
    // The number of dependents is printed right after the percent sign, as part of the reference.
    if (const double v = num(folha, "IRRF"); v != 0)
        desconto(QStringLiteral("I R R F"),
                 taxa(rateIr) + QLatin1Char('%') + formatFloat(u"0", num(folha, "NUMDEPIR")), g2, v);
    if (const double v = num(folha, "VALFALTAS"); v != 0)
        desconto(QStringLiteral("FALTAS"), zeros(num(folha, "NUMFALTAS")), g2, v);
    if (const double v = num(folha, "ADIANTA"); v != 0)
        desconto(QStringLiteral("ADIANTAMENTO"), zeros(num(folha, "PERCADIANT")), g2, v);
    // The null flag alone brings in the fixed word; an empty name that is not null is printed as
    // it is.
    if (const double v = num(folha, "IMPOSTO"); v != 0)
        desconto(dados.nomeImpostNulo ? QStringLiteral("IMPOSTO") : dados.rel.nomeImpost,
                 taxa(dados.percImpost), QStringLiteral("%   "), v);
    if (const double v = num(folha, "ISS"); v != 0)
        desconto(QStringLiteral("I. S. S."), taxa(dados.percIss), QStringLiteral("%   "), v);
    // There is no reference for this deduction or the next, so a constant row of zeros fills its
    // place.
    if (const double v = num(folha, "VALVT"); v != 0)
        desconto(QStringLiteral("VALE TRANSPORTE"), zeros(0), g2, v);
    if (const double v = num(folha, "VALCS"); v != 0)
        desconto(QStringLiteral("CONT. SINDICAL"), zeros(0), g2, v);

    // The events of slots 1 to 9.
    for (int n = 1; n <= 9; ++n) {
        // A slot without an amount is skipped whole, even if it holds a code.
        const double v = folha.value(QStringLiteral("VALOR%1").arg(n)).toDouble();
        if (v == 0)
            continue;
        const QString codigo = folha.value(QStringLiteral("COD%1").arg(n)).toString().trimmed();
        const double tempo = folha.value(QStringLiteral("TEMPO%1").arg(n)).toDouble();
        const double perc = folha.value(QStringLiteral("PERC%1").arg(n)).toDouble();
        const double quant = folha.value(QStringLiteral("QUANT%1").arg(n)).toDouble();
        QString ref, unidade;
        // One reference is shown, the first that is not zero in the order time, percentage,
        // quantity. With TEMPO1 = 0, PERC1 = 10 and QUANT1 = 3 the line shows 10 and "%", and the
        // 3 is not printed. When all three are zero, the reference is that of 0 and has no unit.
        if (tempo != 0) {
            ref = seis(tempo);
            unidade = QStringLiteral("T");
        } else if (perc != 0) {
            ref = taxa(perc);
            unidade = QStringLiteral("%");
        } else {
            ref = seis(quant);
            if (quant != 0)
                unidade = QStringLiteral("Q");
        }
        // A three-digit code becomes a blank plus the code, four characters, the same width as the
        // blanks that open the other lines.
        const QString primeira = CompletaDireita(QLatin1Char(' ') + codigo, 4);
        const auto evento = dados.eventos.constFind(codigo);
        if (evento == dados.eventos.constEnd()) {
            // An event missing from the catalogue is shown by its code and counts in neither total.
            t.proventos << linha(primeira, QString::fromUtf8("EVENTO NÃO CADASTRADO"), ref,
                                 CompletaDireita(unidade, 2), v);
            continue;
        }
        // The nature chooses both the column and the total; the two must change together or the
        // net pay would no longer match the printed lines.
        if (evento->natureza == QLatin1String("D")) {
            t.descontos << linha(primeira, evento->descricao, ref, CompletaDireita(unidade, 4), v);
            t.totalDescontos += v;
        } else if (evento->natureza == QLatin1String("P")) {
            t.proventos << linha(primeira, evento->descricao, ref, CompletaDireita(unidade, 2), v);
            t.totalProventos += v;
        }
    }

    // Appended directly and last: going through provento would add the total to itself. The marker
    // after the asterisks is two characters wide here and four in the deductions, as is the unit
    // of the event lines in each column.
    t.proventos << q4 + CompletaDireita(QStringLiteral("TOTAL*****"), 20) + QStringLiteral("******") +
                       QStringLiteral("* ") + valor(t.totalProventos);
    t.descontos << q4 + CompletaDireita(QStringLiteral("TOTAL*****"), 20) + QStringLiteral("******") +
                       CompletaDireita(QStringLiteral("*"), 4) + valor(t.totalDescontos);
    // Subtracts the unformatted totals, so an event missing from the catalogue does not affect the
    // net pay; the result is negative when the deductions are larger.
    t.liquido = valor(t.totalProventos - t.totalDescontos);
    return t;
}

// ---- The report ----

TRel_Rescisao2::TRel_Rescisao2(const DadosContracheque &dados)
    : TRel_Geral(QStringLiteral("Rel_Rescisao2")), m_dados(dados),
      m_linhas(std::make_unique<ds::MemDataSet>(QStringLiteral("Qry_Pessoal")))
{
    title = QString::fromUtf8("Termo de Rescisão");
    // One integer per servant is enough, since the data set only drives the repetition of the
    // detail band. The base class gets a plain pointer to it, while m_linhas keeps the ownership.
    m_linhas->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    m_linhas->createDataSet();
    dataSet = m_linhas.get();

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 60;
    QRLabelPREF =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelPREF"), 0, 0, kLargura, 16, dados.rel.nomeEntidade);
    QRLabelPREF->font.bold = true;
    QRLabelCNPJ_PREF =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelCNPJ_PREF"), 0, 18, 300, 14,
               dados.cgc.trimmed().isEmpty() ? QString() : QStringLiteral("CNPJ: ") + dados.cgc.trimmed());
    QRLabelENDERECO_PREF =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelENDERECO_PREF"), 300, 18, 417, 14, dados.endereco);
    QRLabelMUNICIPIO_PREF =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelMUNICIPIO_PREF"), 0, 34, 300, 14, dados.cidade);
    QRLabelUF_PREF = rotulo(PageHeaderBand1, QStringLiteral("QRLabelUF_PREF"), 300, 34, 60, 14, dados.uf);

    DetailBand1->height = 420;
    // Starts each servant on a new page.
    DetailBand1->forceNewPage = true;
    QRLabelTitulo = rotulo(DetailBand1, QStringLiteral("QRLabelTitulo"), 0, 0, kLargura, 20,
                           QString::fromUtf8("TERMO DE RESCISÃO DO CONTRATO DE TRABALHO"));
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    QRLabelTitulo->font.pointSize = 11;
    QRLabelMATRICULA = rotulo(DetailBand1, QStringLiteral("QRLabelMATRICULA"), 0, 26, 200, 16);
    QRLabelNome = rotulo(DetailBand1, QStringLiteral("QRLabelNome"), 200, 26, 517, 16);
    QRLabelNome->font.bold = true;
    QRLabelSETOR = rotulo(DetailBand1, QStringLiteral("QRLabelSETOR"), 0, 44, 200, 16);
    QRLabelNOMELOT = rotulo(DetailBand1, QStringLiteral("QRLabelNOMELOT"), 200, 44, 517, 16);
    QRLabelSECRETARIA = rotulo(DetailBand1, QStringLiteral("QRLabelSECRETARIA"), 200, 62, 517, 16);
    QRLabelCargo = rotulo(DetailBand1, QStringLiteral("QRLabelCargo"), 0, 80, kLargura, 16);
    QRLabelDatas = rotulo(DetailBand1, QStringLiteral("QRLabelDatas"), 0, 98, kLargura, 16);
    QRLabelCausa = rotulo(DetailBand1, QStringLiteral("QRLabelCausa"), 0, 116, kLargura, 16);
    rotulo(DetailBand1, QStringLiteral("QRLabelProventos"), 0, 140, 350, 16, QStringLiteral("PROVENTOS"))
        ->font.bold = true;
    rotulo(DetailBand1, QStringLiteral("QRLabelDescontos"), 362, 140, 355, 16, QStringLiteral("DESCONTOS"))
        ->font.bold = true;
    QRMemoP = DetailBand1->add<report::Memo>(QStringLiteral("QRMemoP"), 0, 158, 350, 200);
    QRMemoD = DetailBand1->add<report::Memo>(QStringLiteral("QRMemoD"), 362, 158, 355, 200);
    // The memo lines are aligned by counting characters, so a font with letters of equal width is
    // needed; a proportional one would break the columns.
    for (report::Memo *m : {QRMemoP, QRMemoD}) {
        m->font.family = QStringLiteral("DejaVu Sans Mono");
        m->font.pointSize = 7;
    }
    rotulo(DetailBand1, QStringLiteral("QRLabelLiquido"), 362, 370, 200, 18,
           QString::fromUtf8("LÍQUIDO A RECEBER"))
        ->font.bold = true;
    QRLiquido = rotulo(DetailBand1, QStringLiteral("QRLiquido"), 562, 370, 155, 18);
    QRLiquido->font.family = QStringLiteral("DejaVu Sans Mono");
    QRLiquido->font.bold = true;
    QRLiquido->alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The handler keeps `this`, so the report must stay at the same address, neither moved nor
    // copied, for as long as the band can print.
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
}

// Defined here, where ds::MemDataSet is a complete type, as the deletion by the unique_ptr
// requires.
TRel_Rescisao2::~TRel_Rescisao2() = default;

void TRel_Rescisao2::adiciona(const Servidor &s)
{
    // The size is read before the servant is stored, which makes it that servant's position: the
    // first gets 0, the second 1. Swapping the two lines would shift every index by one.
    m_linhas->appendRecord({int(m_servidores.size())});
    m_servidores << s;
}

void TRel_Rescisao2::DetailBand1BeforePrint()
{
    // The current record of the data set says which servant is being printed; an index outside the
    // list leaves the labels untouched.
    const int i = m_linhas->fieldByName(QStringLiteral("INDICE"))->asInteger();
    if (i < 0 || i >= m_servidores.size())
        return;
    const Servidor &s = m_servidores[i];
    const TermoRescisao t = composeTermoRescisao(s.pessoal, s.folha, s.rescisao, m_dados);
    const CamposFuncionario c = camposFuncionario(txt(s.pessoal, "LOTACAO"), txt(s.pessoal, "SISTEMA"),
                                                  m_dados.rel, VarianteCampos::SemVinculo);
    QRLabelMATRICULA->caption = t.matricula;
    QRLabelSETOR->caption = t.lotacao;
    QRLabelNOMELOT->caption = m_dados.rel.lotacoes.value(txt(s.pessoal, "LOTACAO"));
    QRLabelSECRETARIA->caption = c.SECRETARIA;
    QRLabelNome->caption = txt(s.pessoal, "NOME").trimmed();
    QRLabelCargo->caption = QStringLiteral("CARGO: ") + s.nomeCargo;
    const QDate adm = s.pessoal.value(QStringLiteral("DTADMISSAO")).toDate();
    const QDate afast = s.rescisao.value(QStringLiteral("DTAFAST")).toDate();
    // An invalid date prints nothing after its label, and the label itself stays.
    QRLabelDatas->caption = QString::fromUtf8("ADMISSÃO: ") +
                            (adm.isValid() ? adm.toString(QStringLiteral("dd/MM/yyyy")) : QString()) +
                            QString::fromUtf8("    AFASTAMENTO: ") +
                            (afast.isValid() ? afast.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    QRLabelCausa->caption = QStringLiteral("CAUSA: ") + txt(s.rescisao, "CAUSAFAST").trimmed();
    QRMemoP->lines = t.proventos;
    QRMemoD->lines = t.descontos;
    QRLiquido->caption = t.liquido;
}

void TRel_Rescisao2::run(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    const kinds::LinhasSelecionadas selecionadas = kinds::linhasSelecionadas(c);
    const QString mes = s.periodo.ComboBoxMes;
    const DadosContracheque dados = DadosContracheque::carrega(*c.connection, c.entityCode, mes);

    // The month's payroll rows, by registration.
    QHash<QString, QVariantMap> folhas;
    const QString arqFolha = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), c.entityCode, mes);
    // When the month has no payroll table the hash stays empty, and the statements are built from
    // the termination amounts alone.
    if (kinds::existeArquivo(c.folder, arqFolha)) {
        const sql::Result r =
            c.connection->select(QStringLiteral("SELECT * FROM \"%1\" FOLHA").arg(arqFolha));
        for (const QVariantList &l : r.rows) {
            const QVariantMap m = mapa(r, l);
            // Trimmed here and in the loop below, or the lookups would miss. If a registration has
            // several rows, the last one read replaces the earlier ones.
            folhas.insert(txt(m, "MATRICULA").trimmed(), m);
        }
    }

    TRel_Rescisao2 rel(dados);
    QSet<QString> vistos;
    for (qsizetype l = 0; l < selecionadas.size(); ++l) {
        QVariantMap pessoal = selecionadas.mapa(l);
        const QString matricula = txt(pessoal, "MATRICULA").trimmed();
        // A registration selected more than once gets a single statement, from its first selected
        // row; rows without a registration are passed over.
        if (matricula.isEmpty() || vistos.contains(matricula))
            continue;
        vistos.insert(matricula);
        const auto resc = dados.rescisoes.constFind(matricula);
        if (resc == dados.rescisoes.constEnd())
            continue; // only the terminated servants have a statement
        // A servant without a payroll row gets an empty map, which reads as zero amounts, and an
        // unknown job code gives an empty name.
        rel.adiciona(
            {pessoal, folhas.value(matricula), *resc, dados.rel.cargos.value(txt(pessoal, "FUNCAO"))});
    }
    // Checked after the loop because the selection may hold rows and yet no terminated servant;
    // the throw leaves before the preview is reached.
    if (rel.quantidade() == 0) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    // The report is a local object, so it and its data set are destroyed as soon as this function
    // returns.
    preview(rel);
}

} // namespace krd::reports
