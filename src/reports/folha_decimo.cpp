/*
 * Builds and previews the payroll sheets of the 13th salary: the full sheet, its summaries, the
 * first-instalment sheet and the social-security guide. The run method loads the selected rows,
 * sorts them when the output is split by department, and hands them to the report, whose data set
 * holds only a row index and a department. While printing, the detail band adds each row to one
 * shared set of totals, and the footer turns those totals into text and empties them for the next
 * group. The free functions do the arithmetic and the text layout, so the report class mostly
 * places their results on bands.
 */
#include "reports/folha_decimo.h"

#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/dados_orgao.h"
#include "data/leitura_campos.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/folha_pagamento.h"
#include "reports/preview.h"
#include "reports/regras_documentos.h"

#include <numeric>

namespace krd::reports {

namespace {

const QString kMoeda = QStringLiteral("#,##0.00");

// A percentage of the settings: decimal comma; not a number counts as 0.
double percentualDoTexto(const QString &texto)
{
    // Dots go first as thousands marks, and only then does the comma become the decimal point; in
    // the other order the new decimal point would be removed too. So "1.234,5" becomes "1234,5",
    // then "1234.5". An empty setting fails the conversion and gives 0, which makes the employer's
    // share 0.
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

QString valorComQtd(double valor, int qtd)
{
    return formatFloat(kMoeda, valor) + QStringLiteral(" (") + QString::number(qtd) + QLatin1Char(')');
}

// The widths passed for the header columns, 5 + 27 + 5 + 13 = 50, equal those of a line from
// linhaResumoDecimo, 5 + 27 + 4 + 3 + 11 = 50. Change both together or the figures no longer stand
// under their titles. The empty first string leaves a blank line above the titles.
QStringList cabecalhoResumo()
{
    return {
        QString(),
        CompletaDireita(QStringLiteral(" COD "), 5) + CompletaDireita(QStringLiteral("DESCRIÇÃO    "), 27) +
            CompletaDireita(QStringLiteral("QTD."), 5) + CompletaDireita(QStringLiteral("        VALOR"), 13),
        CompletaDireita(QStringLiteral(" --- "), 5) + CompletaDireita(QString(26, QLatin1Char('-')), 27) +
            CompletaDireita(QStringLiteral("----"), 5) + CompletaDireita(QString(13, QLatin1Char('-')), 13)};
}

// Each row goes to exactly one side, so qtdCheque + qtdBanco equals the number of rows accumulated
// since the totals were last emptied. The caller chooses the value: the net pay for the 13th
// salary, the advance for the first instalment.
void pagamento(const QVariantMap &linha, double valor, TotaisDecimo &t)
{
    if (semContaBancaria(texto(linha, "CONTABANCO"))) {
        t.pagoCheque += valor;
        ++t.qtdCheque;
    } else {
        t.pagoBanco += valor;
        ++t.qtdBanco;
    }
}

QString linhaAssinatura10(const QString &texto)
{
    return Espacos(10) + CompletaDireita(texto, 35);
}

// Centres a text over the 30-character signature rule, which itself starts after 10 blanks. A name
// of 20 characters gets (30 - 20) / 2 = 5 more blanks; one longer than 30 would give a negative
// count, so the maximum with 0 lets it start at the rule's left end.
QString centrada10(const QString &texto)
{
    return Espacos(10) + Espacos(std::max(0, int((30 - texto.size()) / 2))) + texto;
}

} // namespace

// Works out the full 13th salary and how much of it the advance represents, as text. With a salary
// of 1200, 6 twelfths and an advance of 300, the full value is 1200 * 6 / 12 = 600 and the
// percentage 300 / 600 * 100 gives "50". Outside the first instalment CAL_VALOE13 stays unset when
// salary or advance is not positive, and the percentage then stays "00".
PercentualDecimo percentualDecimo(double SALARIO1, double AVOS1, double ADIANTA13, bool primeiraParcela)
{
    PercentualDecimo p;
    p.CALC_PERC = QStringLiteral("00");
    const double integral = SALARIO1 * AVOS1 / 12;
    if (primeiraParcela)
        p.CAL_VALOE13 = integral;
    if (SALARIO1 > 0 && ADIANTA13 > 0) {
        p.CAL_VALOE13 = integral;
        // No twelfths: no salary to compare the advance with.
        if (integral > 0)
            p.CALC_PERC = formatFloat(u"00", ADIANTA13 / integral * 100);
    }
    return p;
}

void acumulaDecimo(const QVariantMap &linha, TotaisDecimo &t)
{
    pagamento(linha, numero(linha, "LIQUIDO13"), t);
    t.SALARIO13.soma_(numero(linha, "SALARIO13"));
    t.OUTRASVANT.soma_(numero(linha, "OUTRASVANT"));
    t.OUTROSDESC.soma_(numero(linha, "OUTROSDESC"));
    t.INSS13.soma_(numero(linha, "INSS13"));
    t.IRRF13.soma_(numero(linha, "IRRF13"));
    t.IMPOSTO13.soma_(numero(linha, "IMPOSTO13"));
    t.FGTS13B.soma_(numero(linha, "FGTS13B"));
    t.ADIANTA13.soma_(numero(linha, "ADIANTA13"));
    // The contribution bases take the 13th salary only of rows that actually had the deduction.
    // With one row of 1000 paying INSS and one of 2000 without it, baseINSS grows by 1000, not
    // 3000. The employer's share is later a percentage of these bases, so exempt servants must not
    // enter them.
    if (numero(linha, "INSS13") != 0)
        t.baseINSS += numero(linha, "SALARIO13");
    if (numero(linha, "IMPOSTO13") != 0)
        t.basePrev += numero(linha, "SALARIO13");
    ++t.servidores;
}

// The first-instalment counterpart of acumulaDecimo. It fills other fields of the same structure
// and leaves the contribution bases at 0, so totals gathered here belong to resumoPrimeiraParcela
// and not to resumoDecimo.
void acumulaPrimeiraParcela(const QVariantMap &linha, TotaisDecimo &t)
{
    pagamento(linha, numero(linha, "ADIANTA13"), t);
    t.DESCADIANT.soma_(numero(linha, "DESCADIANT"));
    t.FGTS13A.soma_(numero(linha, "FGTS13A"));
    t.ADIANTA13.soma_(numero(linha, "ADIANTA13"));
    ++t.servidores;
}

QString linhaResumoDecimo(const QString &descricao, int qtd, double valor)
{
    return Espacos(5) + CompletaDireita(descricao, 27) + FormataNumeroAlinhado(QStringLiteral("####"), qtd) +
           QStringLiteral("   ") + FormataNumeroAlinhado(QStringLiteral("####,##0.00"), valor);
}

// Lays out the earnings, the deductions and the general values of one group, then resets the
// totals it was given. Whatever else needs those totals, such as guiaDecimo, has to run before
// this call.
ResumoDecimo resumoDecimo(TotaisDecimo &t, const PercentuaisDecimo &p)
{
    ResumoDecimo r;
    r.proventos = cabecalhoResumo();
    r.descontos = cabecalhoResumo();
    r.proventos << linhaResumoDecimo(QStringLiteral("13o. SALÁRIO"), t.SALARIO13.qtd, t.SALARIO13.soma)
                << linhaResumoDecimo(QStringLiteral("OUTRAS VANTAGENS"), t.OUTRASVANT.qtd, t.OUTRASVANT.soma);
    r.descontos << linhaResumoDecimo(QStringLiteral("INSS 13o. SALÁRIO"), t.INSS13.qtd, t.INSS13.soma)
                << linhaResumoDecimo(QStringLiteral("IRRF 13o. SALÁRIO"), t.IRRF13.qtd, t.IRRF13.soma)
                << linhaResumoDecimo(QStringLiteral("IMPOSTO 13o. SALÁRIO"), t.IMPOSTO13.qtd,
                                     t.IMPOSTO13.soma)
                << linhaResumoDecimo(p.outrosDescontos, t.OUTROSDESC.qtd, t.OUTROSDESC.soma)
                << linhaResumoDecimo(QStringLiteral("ADIANT. 13º SALARIO"), t.ADIANTA13.qtd,
                                     t.ADIANTA13.soma);
    // The percentage comes from the settings as text and applies to the base gathered row by row:
    // "20,00" on a base of 10000 gives 20 * 10000 / 100 = 2000.
    const double patronalINSS = percentualDoTexto(p.inss) * t.baseINSS / 100;
    // "99,99": the employer pays what the servants paid.
    const bool igualServidores = p.prev.trimmed() == QLatin1String("99,99");
    // With "99,99" the base is ignored and the total deducted from the servants is repeated as the
    // employer's share; the printed label then leaves out the percentage. The comparison is made
    // on the trimmed text, so "99,990" would count as an ordinary percentage.
    const double patronalPrev =
        igualServidores ? t.IMPOSTO13.soma : percentualDoTexto(p.prev) * t.basePrev / 100;
    r.valores << QStringLiteral("BASE DE CÁLCULO INSS: ") + valorComQtd(t.baseINSS, t.INSS13.qtd)
              << QStringLiteral("PATRONAL INSS ") + p.inss.trimmed() + QStringLiteral("%: ") +
                     formatFloat(kMoeda, patronalINSS)
              << QStringLiteral("BASE DE CÁLCULO PREVIDÊNCIA: ") + valorComQtd(t.basePrev, t.IMPOSTO13.qtd)
              << QStringLiteral("PATRONAL PREVIDÊNCIA") +
                     (igualServidores ? QString() : QLatin1Char(' ') + p.prev.trimmed() + QLatin1Char('%')) +
                     QStringLiteral(": ") + formatFloat(kMoeda, patronalPrev)
              << QStringLiteral("PAGAMENTO EM CHEQUE: ") + valorComQtd(t.pagoCheque, t.qtdCheque)
              << QStringLiteral("PAGAMENTO EM CONTA: ") + valorComQtd(t.pagoBanco, t.qtdBanco)
              << QStringLiteral("FGTS: ") + valorComQtd(t.FGTS13B.soma, t.FGTS13B.qtd)
              << QStringLiteral("TOTAL DE VÍNCULOS: ") + QString::number(t.SALARIO13.qtd);
    // One totals object serves all groups of a run. Without this reset the second department's
    // summary would include the first one's values.
    t = TotaisDecimo{};
    return r;
}

ResumoDecimo resumoPrimeiraParcela(TotaisDecimo &t)
{
    ResumoDecimo r;
    r.proventos = cabecalhoResumo();
    r.descontos = cabecalhoResumo();
    r.proventos << linhaResumoDecimo(QStringLiteral("1ª PARC. 13o. SALÁRIO"), t.ADIANTA13.qtd,
                                     t.ADIANTA13.soma);
    // The pension deduction gets a line only when its sum is positive; otherwise the deductions
    // column holds just its header.
    if (t.DESCADIANT.soma > 0)
        r.descontos << linhaResumoDecimo(QStringLiteral("DESCONTO DE PENSÃO"), t.DESCADIANT.qtd,
                                         t.DESCADIANT.soma);
    // The net is the advances less the pension deductions, shown with the number of all rows:
    // advances of 5000 and deductions of 400 print 4600. As in resumoDecimo, the totals are
    // emptied afterwards so that the next group starts from zero.
    r.valores << QStringLiteral("PAGAMENTO EM CHEQUE: ") + valorComQtd(t.pagoCheque, t.qtdCheque)
              << QStringLiteral("PAGAMENTO EM CONTA: ") + valorComQtd(t.pagoBanco, t.qtdBanco)
              << QStringLiteral("FGTS: ") + valorComQtd(t.FGTS13A.soma, t.FGTS13A.qtd)
              << QStringLiteral("LÍQUIDO: ") + valorComQtd(t.ADIANTA13.soma - t.DESCADIANT.soma, t.servidores)
              << QStringLiteral("TOTAL DE VÍNCULOS: ") + QString::number(t.servidores);
    t = TotaisDecimo{};
    return r;
}

// Convenience form for rows given as plain maps: it copies them into the column-based container
// and passes the indexes 0 to n - 1, so that every row counts. The overload below does the
// calculation.
TabelaAdiantamentos tabelaAdiantamentos(const QList<QVariantMap> &linhas)
{
    kinds::LinhasSelecionadas l;
    for (const QVariantMap &m : linhas)
        l.acrescenta(m);
    std::vector<qsizetype> todas(size_t(l.size()));
    std::iota(todas.begin(), todas.end(), 0);
    return tabelaAdiantamentos(l, todas);
}

TabelaAdiantamentos tabelaAdiantamentos(const kinds::LinhasSelecionadas &linhas,
                                        const std::vector<qsizetype> &quais)
{
    std::array<int, 12> qtd{};
    std::array<double, 12> soma{};
    // The two columns are looked up by name once, before the loop, and the handles are reused for
    // each row.
    const kinds::LinhasSelecionadas::Coluna mesAdiant = linhas.coluna(QStringLiteral("MESADIANT")),
                                            adianta = linhas.coluna(QStringLiteral("ADIANTA13"));
    for (const qsizetype i : quais) {
        const int mes = int(linhas.numero(i, mesAdiant));
        // A row counts only with a positive advance and a month from 1 to 12. The month test also
        // guards the array access, since month - 1 is the index: two June advances of 500 and 700
        // leave qtd[5] = 2 and soma[5] = 1200.
        if (linhas.numero(i, adianta) > 0 && mes >= 1 && mes <= 12) {
            ++qtd[size_t(mes - 1)];
            soma[size_t(mes - 1)] += linhas.numero(i, adianta);
        }
    }
    TabelaAdiantamentos t;
    double total = 0;
    int n = 0;
    for (int m = 1; m <= 12; ++m) {
        // The twelve months are spread over three memos of four by integer division: April gives
        // (4 - 1) / 4 = 0, May (5 - 1) / 4 = 1 and December 11 / 4 = 2. The title is added when a
        // memo is still empty, so each ends with five lines.
        QStringList &memo = t.memos[size_t((m - 1) / 4)];
        if (memo.isEmpty())
            memo << QStringLiteral("MES      QTD      VALOR");
        QString linha = FormataNumeroAlinhado(QStringLiteral("#00"), m);
        // A month without advances still prints its number, which keeps the months on fixed rows.
        // The grand totals are summed from the same month figures that are printed, so the rows
        // skipped above are missing from both alike.
        if (qtd[size_t(m - 1)] > 0) {
            linha += Espacos(4) + FormataNumeroAlinhado(QStringLiteral("#####"), qtd[size_t(m - 1)]) +
                     QLatin1Char(' ') +
                     FormataNumeroAlinhado(QStringLiteral("###,##0.00"), soma[size_t(m - 1)]);
            total += soma[size_t(m - 1)];
            n += qtd[size_t(m - 1)];
        }
        memo << linha;
    }
    t.total = FormataNumeroAlinhado(QStringLiteral("###,##0.00"), total);
    t.quantidade = FormataNumeroAlinhado(QStringLiteral("########"), n);
    return t;
}

// Appends the signature block to texts that already hold the summary, which is why it must follow
// resumoPrimeiraParcela: run earlier, its lines would be replaced. The left texts end up under the
// earnings and the right ones under the deductions.
void assinaturaPrimeiraParcela(const QString &lotacao, const ReferenciasFolha &r, QStringList &esquerda,
                               QStringList &direita)
{
    esquerda << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
    direita << QStringLiteral(" ") << linhaAssinatura10(QStringLiteral("Pague-se em ____/____/________"))
            << QStringLiteral(" ");
    const QString regua = linhaAssinatura10(QString(30, QLatin1Char('_')));
    const Assinantes a = assinantesDoGrupo(lotacao, r.entidade, r.assinantes);
    if (!a.esquerda.linha1.isEmpty())
        esquerda << regua << linhaAssinatura10(a.esquerda.linha1) << linhaAssinatura10(a.esquerda.linha2);
    if (!a.direita.linha2.isEmpty())
        direita << regua << linhaAssinatura10(a.direita.linha1) << linhaAssinatura10(a.direita.linha2);
    // The signer named in the settings comes below the right-hand signer, with a rule of its own
    // and both lines centred on it. A blank name drops the whole block, the office included.
    const QString nome = r.NomeAssinatura.trimmed();
    if (!nome.isEmpty())
        direita << QStringLiteral(" ") << QStringLiteral(" ") << regua << centrada10(nome)
                << centrada10(r.CargoAssinatura.trimmed());
}

// Computes the texts of the contribution guide from the totals of a group. It only reads the
// totals, so it has to be called while they are still filled, before resumoDecimo empties them.
GuiaDecimo guiaDecimo(const TotaisDecimo &t, const PercentuaisDecimo &p, const DadosGuia &d)
{
    GuiaDecimo g;
    g.codigoPagamento = d.codigoPagamento.trimmed();
    g.competencia = QStringLiteral("13º SALÁRIO/") + d.ano;
    g.vencimento = vencimentoGuia(QStringLiteral("12"), d.ano);
    g.identificador = formataMascara(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"), d.CGC);
    auto linha = [](const char *rotulo, double valor) {
        return CompletaDireita(QString::fromUtf8(rotulo), 15) +
               FormataNumeroAlinhado(QStringLiteral("####,##0.00"), valor);
    };
    double segurados = 0, patronal = 0;
    bool temGuia = true;
    // The guide type picks which deduction and base are used: "GPM" takes IMPOSTO13 and basePrev,
    // "GPS" takes INSS13 and baseINSS. For a GPS with 900 deducted, a base of 10000 and "20,00",
    // the employer's share is 2000 and the total 2900. Under GPM with "99,99" and 500 deducted,
    // both parts are 500 and the total is 1000.
    if (d.tipoGuia == QLatin1String("GPM")) {
        segurados = t.IMPOSTO13.soma;
        // "99,99": what the servants paid, never 99.99 % of the base.
        patronal = p.prev.trimmed() == QLatin1String("99,99") ? t.IMPOSTO13.soma
                                                              : percentualDoTexto(p.prev) * t.basePrev / 100;
    } else if (d.tipoGuia == QLatin1String("GPS")) {
        segurados = t.INSS13.soma;
        patronal = percentualDoTexto(p.inss) * t.baseINSS / 100;
    } else {
        // With any other type the total stays empty and the two value lines are left out; the
        // bonds line and the identification are still filled in.
        temGuia = false;
    }
    if (temGuia) {
        g.valor = formatFloat(kMoeda, patronal + segurados);
        g.valores << linha("Segurados.....+", segurados) << linha("Patronal......+", patronal);
    }
    g.valores << QStringLiteral("Vinculos = ") + d.vinculos;
    g.identificacao << QStringLiteral("1 - NOME OU RAZÃO SOCIAL / NOME / FONE / ENDEREÇO") << d.DESCRICAO
                    << d.ENDERECO << d.BAIRRO << d.CIDADE + QLatin1Char('-') + d.UF
                    << QStringLiteral("CEP:") + formataMascara(QStringLiteral("00\\.000\\-000;0;_"), d.CEP)
                    << d.descricaoFiltro;
    return g;
}

QStringList secretariasComOrgao(sql::Connection &db, const QString &entidade, const QString &mes)
{
    return descricoesOrgaos(AbrirDadosOrgao(db, entidade, mes));
}

bool dadosDoOrgao(sql::Connection &db, const QString &entidade, const QString &mes, const QString &codigo,
                  DadosGuia &d)
{
    // The list is held in a local variable because the pointer found next is used after the search
    // and may point into it. When the code is not found, the guide data stay untouched and the
    // caller keeps what it had filled in before.
    const QList<DadosOrgao> orgaos = AbrirDadosOrgao(db, entidade, mes);
    const DadosOrgao *o = localizaOrgao(orgaos, codigo.trimmed());
    if (!o)
        return false;
    copiaDadosOrgao(*o, d);
    return true;
}

QString vinculosDaGuia(const selection::FiltroSelecao &f, const QStringList &nomesVinculos)
{
    const QString v = f.EditVinculo.trimmed();
    if (!f.CKVinculo || v.isEmpty())
        return QStringLiteral("TODOS");
    QStringList partes;
    for (const QChar c : v)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            partes << QString(c) + QLatin1Char('-') + nomesVinculos.value(c.digitValue() - 1).trimmed();
    return partes.join(QLatin1Char(' '));
}

QString tituloDecimo(int tipo, const QString &ano)
{
    // Type 4, the guide, falls to the empty default; its pages print no header, so no title is
    // missed there. The dash is spaced differently from type to type, which is why the texts are
    // not built from one pattern.
    switch (tipo) {
    case 0:
    case 1:
        return QStringLiteral("FOLHA DE PAGAMENTO 13º SALÁRIO -") + ano;
    case 2:
        return QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO 13º SALÁRIO - ") + ano;
    case 3:
        return QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO 13º SALÁRIO-") + ano;
    default:
        return QString();
    }
}

// With the month the title ends like " 13º SALÁRIO - JUNHO/2007", without it like " 13º SALÁRIO /
// 2007".
QString tituloPrimeiraParcela(const QString &parcela, bool comMes, const QString &nomeMes, const QString &ano)
{
    return comMes
               ? QStringLiteral("FOLHA DE PAGAMENTO - ") + parcela + QStringLiteral(" 13º SALÁRIO - ") +
                     nomeMes + QLatin1Char('/') + ano
               : QStringLiteral("FOLHA DE PAGAMENTO - ") + parcela + QStringLiteral(" 13º SALÁRIO / ") + ano;
}

// Builds all bands and labels once, for the chosen variant, and installs the handlers that fill
// them during printing. The summary type is clamped to 0 to 4, so the comparisons below meet no
// other value. The handlers capture this, so the report object must stay alive and in place while
// it prints.
TRel_Folha13::TRel_Folha13(bool primeiraParcela, const selection::SelectionState &estado,
                           DadosRelatorio dados, ReferenciasFolha referencias, const PrintSettings &config,
                           DadosGuia guia)
    : TRel_Geral(primeiraParcela ? QStringLiteral("Rel_Folha13A") : QStringLiteral("Rel_Folha13")),
      Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_parcela(primeiraParcela), m_estado(estado),
      m_dados(std::move(dados)), m_ref(std::move(referencias)), m_config(config), m_guia(std::move(guia)),
      m_tipo(std::clamp(estado.opcoes.RG_TipoResumo_13o, 0, 4))
{
    // The guide: one for the selection, or one per department when it names the department.
    m_porLotacao = m_parcela     ? estado.opcoes.RadioGroupAdianta_13o == 0
                   : m_tipo == 4 ? estado.opcoes.CheckBox_PorSetor_Folha_13o
                                 : (m_tipo == 0 || m_tipo == 3);
    // Types 2, 3 and 4 print no servant lines. Their detail handler still runs for the totals, and
    // only the output of the band is suppressed.
    const bool soResumo = !m_parcela && m_tipo >= 2;
    const bool ehGuia = !m_parcela && m_tipo == 4;
    title = m_parcela ? QStringLiteral("Folha da Parcela do 13º Salário")
                      : QStringLiteral("Folha do 13º Salário");
    page.landscape = true;
    const double largura = page.width() - page.leftMargin - page.rightMargin;
    // The data set drives the paging and grouping only. INDICE points to the full row in m_linhas,
    // and LOTACAO is there because the group break needs a field to compare.
    Qry_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    Qry_Pessoal.addFieldDef(QStringLiteral("LOTACAO"), ds::FieldType::String, 20);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;

    QRLabel1->enabled = false;
    // The taller header makes room for the table of advances, whose memos start at 88 and are 56
    // high, ending at 144 of the 150. The instalment sheet has no such table and needs only 60.
    PageHeaderBand1->height = m_parcela ? 60 : 150;
    QRLabelEmpresa =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 700, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 0, 18, 800, 16);
    QRLabelMes_Ano->font.bold = true;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 36, 900, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 52, 900, 16);
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), largura - 80, 0, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), largura - 40, 0, 40, 16, {}, true);
    if (!m_parcela) {
        QRLabelTITULO_RESADIANTAMENTO =
            rotulo(PageHeaderBand1, QStringLiteral("QRLabelTITULO_RESADIANTAMENTO"), 0, 72, 500, 14,
                   QStringLiteral("ADIANTAMENTOS DO 13º SALÁRIO POR MÊS DE PAGAMENTO"));
        for (int i = 0; i < 3; ++i) {
            QRMemoDadosAdiantamento[size_t(i)] =
                memo(PageHeaderBand1,
                     i == 0 ? QStringLiteral("QRMemoDadosAdiantamento")
                            : QStringLiteral("QRMemoDadosAdiantamento%1").arg(i + 1),
                     i * 220, 88, 210);
            // Stretching is turned off so that a memo cannot grow past the fixed header height;
            // the 56 units are meant for its title and four months.
            QRMemoDadosAdiantamento[size_t(i)]->stretch = false;
            QRMemoDadosAdiantamento[size_t(i)]->height = 56;
        }
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelTotalAdianta"), 680, 88, 60, 14,
               QStringLiteral("TOTAL:"));
        QRLabelTotal_QTD_GeralAdianta = rotulo(
            PageHeaderBand1, QStringLiteral("QRLabelTotal_QTD_GeralAdianta"), 740, 88, 60, 14, {}, true);
        QRLabelTotalGeralAdianta =
            rotulo(PageHeaderBand1, QStringLiteral("QRLabelTotalGeralAdianta"), 800, 88, 90, 14, {}, true);
    }

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    ColumnHeaderBand1->enabled = !soResumo;
    struct Coluna {
        const char *titulo;
        double largura;
        bool direita;
    };
    // The order of the columns is a contract with the detail handler, which builds its values in
    // the same sequence and assigns them by position: 9 for the instalment, 13 for the full sheet.
    // A column added, removed or moved here needs the same change there.
    const std::vector<Coluna> cols =
        m_parcela ? std::vector<Coluna>{{"MATRÍCULA", 60, false},   {"NOME", 220, false},
                                        {"CONTA", 100, false},      {"AVOS", 35, true},
                                        {"13º INTEGRAL", 80, true}, {"%", 30, true},
                                        {"ADIANTAMENTO", 85, true}, {"DESC. PENSÃO", 85, true},
                                        {"LÍQUIDO", 85, true}}
                  : std::vector<Coluna>{
                        {"MATRÍCULA", 55, false}, {"NOME", 180, false},     {"CONTA", 75, false},
                        {"AVOS", 30, true},       {"% AD.", 30, true},      {"13º SALÁRIO", 72, true},
                        {"OUT. VANT.", 66, true}, {"INSS", 62, true},       {"IRRF", 62, true},
                        {"IMPOSTO", 62, true},    {"OUT. DESC.", 66, true}, {"ADIANT.", 66, true},
                        {"LÍQUIDO", 72, true}};
    DetailBand1->height = 16;
    double x = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        report::Label *c = rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCab%1").arg(i), x, 2,
                                  cols[i].largura, 16, QString::fromUtf8(cols[i].titulo), cols[i].direita);
        c->font.pointSize = 7;
        // Index 10 is "OUT. DESC." in the full sheet. The label is renamed so that the column
        // header handler can find it and put in the title from the settings. Inserting a column
        // before it shifts this index.
        if (!m_parcela && i == 10)
            c->name = QStringLiteral("QRLabelTitOutDesc");
        report::Label *d = rotulo(DetailBand1, QStringLiteral("QRDBText%1").arg(i + 1), x, 0, cols[i].largura,
                                  16, {}, cols[i].direita);
        d->font.pointSize = 7;
        colunas.push_back(d);
        x += cols[i].largura + 2;
    }

    // Either a group footer or a single summary band becomes QRfooterBand, so the code after this
    // treats both cases alike. The group starts a new page whenever LOTACAO changes, so the rows
    // must arrive sorted by department; otherwise one department would be split into several
    // groups, each with partial totals.
    if (m_porLotacao) {
        QRGroup1 = addGroup(QStringLiteral("LOTACAO"), 1, 30, QStringLiteral("QRGroup1"),
                            QStringLiteral("QRfooterBand"));
        QRGroup1->forceNewPage = true;
        QRfooterBand = band(QStringLiteral("QRfooterBand"));
    } else {
        QRfooterBand = addBand(report::BandType::Summary, 30, QStringLiteral("QRfooterBand"));
    }
    QRfooterBand->frame.top = true;
    QRMemoTotalProventos = memo(QRfooterBand, QStringLiteral("QRMemoTotalProventos"), 0, 2, 330);
    QRMemoTotalDescontos = memo(QRfooterBand, QStringLiteral("QRMemoTotalDescontos"), 340, 2, 330);
    QRMemoValores = memo(QRfooterBand, QStringLiteral("QRMemoValores"), 690, 14, largura - 690);
    QRChildBand1 = addChildBand(QRfooterBand, 60, QStringLiteral("QRChildBand1"));
    auto linha = [&](const QString &nome, double x0) {
        auto *s = QRChildBand1->add<report::Shape>(nome, x0, 24, 260, 1);
        s->shape = report::ShapeKind::HorizontalLine;
        return s;
    };
    QRShape45 = linha(QStringLiteral("QRShape45"), 40);
    QRLabelNome_E = rotulo(QRChildBand1, QStringLiteral("QRLabelNome_E"), 40, 26, 260, 14);
    QRLabelCargo_E = rotulo(QRChildBand1, QStringLiteral("QRLabelCargo_E"), 40, 40, 260, 14);
    QRShape46 = linha(QStringLiteral("QRShape46"), 500);
    QRLabelNome_D = rotulo(QRChildBand1, QStringLiteral("QRLabelNome_D"), 500, 26, 260, 14);
    QRLabelCargo_D = rotulo(QRChildBand1, QStringLiteral("QRLabelCargo_D"), 500, 40, 260, 14);
    for (report::Label *l : {QRLabelNome_E, QRLabelCargo_E, QRLabelNome_D, QRLabelCargo_D})
        l->alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    ChildBandGPS = addChildBand(QRfooterBand, 500, QStringLiteral("ChildBandGPS"));
    // The same form is laid out twice on one band, the second copy 250 lower: frames of 235 end at
    // 235 and 485, within the band's 500. The suffix "_2" keeps the element names of the copies
    // apart.
    for (int copia = 0; copia < 2; ++copia) {
        const double y0 = copia * 250;
        const QString fim = copia == 0 ? QString() : QStringLiteral("_2");
        auto *moldura =
            ChildBandGPS->add<report::Shape>(QStringLiteral("QRShapeGuia") + fim, 0, y0, 1000, 235);
        moldura->shape = report::ShapeKind::Rectangle;
        CopiaGuia &g = guias[size_t(copia)];
        g.QRLabelTitulo =
            rotulo(ChildBandGPS, QStringLiteral("QRLabelTituloGuia") + fim, 10, y0 + 5, 560, 16);
        g.QRLabelTitulo->font.bold = true;
        g.QRMemoDesc = memo(ChildBandGPS, QStringLiteral("QRMemoDesc") + fim, 10, y0 + 30, 560);
        const char *const campos[] = {"3 - CÓDIGO DE PAGAMENTO", "4 - COMPETÊNCIA", "5 - IDENTIFICADOR",
                                      "VENCIMENTO"};
        // Titles, target pointers and element names are parallel arrays: entry i of each describes
        // the same field, so a new field goes into all three at the same position and the loop
        // limit grows with them.
        report::Label **valores[] = {&g.QRLabelCodPag, &g.QRLabelComp, &g.QRLabelIdent, &g.QRLabelvENC};
        const char *const nomes[] = {"QRLabelCodPag", "QRLabelComp", "QRLabelIdent", "QRLabelvENC"};
        for (int i = 0; i < 4; ++i) {
            rotulo(ChildBandGPS, QStringLiteral("QRLabelCampoGuia%1").arg(i) + fim, 600, y0 + 5 + i * 20, 220,
                   16, QString::fromUtf8(campos[i]));
            *valores[i] =
                rotulo(ChildBandGPS, QLatin1String(nomes[i]) + fim, 820, y0 + 5 + i * 20, 170, 16, {}, true);
        }
        g.QRMemoDESCGPS = memo(ChildBandGPS, QStringLiteral("QRMemoDESCGPS") + fim, 600, y0 + 90, 390);
        rotulo(ChildBandGPS, QStringLiteral("QRLabelTotalGuia") + fim, 600, y0 + 210, 220, 16,
               QStringLiteral("11 - TOTAL"))
            ->font.bold = true;
        g.QRLabelValINSS =
            rotulo(ChildBandGPS, QStringLiteral("QRLabelValINSS") + fim, 820, y0 + 210, 170, 16, {}, true);
        g.QRLabelValINSS->font.bold = true;
    }
    ChildBandGPS->beforePrint = [ehGuia](report::Band &, bool &imprime) { imprime = ehGuia; };

    // Every printing starts from a clean state. Without this, a second pass over the same report
    // would add to leftover totals and continue the old page numbers.
    beforePrint = [this](report::Report &) {
        m_pagina = 0;
        m_lotacaoPagina.clear();
        m_totais = TotaisDecimo{};
        m_adiantamentos.clear();
        Qry_Pessoal.first();
    };
    PageHeaderBand1->beforePrint = [this, ehGuia](report::Band &, bool &imprime) {
        if (ehGuia) { // the guide page has no header
            imprime = false;
            return;
        }
        QRLabelSecretaria->caption.clear();
        QRLabelSetor->caption.clear();
        // With no rows there is no current record to take the department from, so the header keeps
        // its two cleared captions and stops here.
        if (Qry_Pessoal.recordCount() == 0)
            return;
        const QVariantMap s = atual();
        const QString lotacao = texto(s, "LOTACAO");
        const CamposFuncionario c = camposFuncionario(lotacao, texto(s, "SISTEMA"), m_dados);
        const QString nomeSetor = m_dados.lotacoes.value(lotacao);
        const QString geral = m_estado.filtro.MemoCondicoes.value(0).trimmed().isEmpty()
                                  ? QStringLiteral("GERAL")
                                  : descricaoFiltro(m_estado.filtro, true);
        if (m_parcela) {
            QRLabelMes_Ano->caption =
                tituloPrimeiraParcela(m_estado.opcoes.ComboBoxParc_13o, m_estado.opcoes.CheckBoxMes_13o,
                                      m_estado.periodo.NomeMesSelecionado, m_estado.periodo.Ano);
            if (m_porLotacao) {
                QRLabelSecretaria->caption = c.CODSECRETARIA + QStringLiteral(". ") + c.SECRETARIA;
                QRLabelSetor->caption = setorComDotacao(c.CODSETOR + QStringLiteral(". ") + nomeSetor,
                                                        m_ref.obsLotacao.value(lotacao));
            } else {
                QRLabelSecretaria->caption = geral;
            }
        } else {
            QRLabelMes_Ano->caption = tituloDecimo(m_tipo, m_estado.periodo.Ano);
            QRLabelSecretaria->caption = m_porLotacao ? c.CODSECRETARIA + QStringLiteral(" - ") +
                                                            c.SECRETARIA + QStringLiteral(" / ") +
                                                            c.CODSETOR + QStringLiteral(" - ") + nomeSetor
                                                      : geral;
            // The advances of the department (or of the selection), computed once per run.
            static const QString todos = QStringLiteral("*");
            // The header runs on every page, while the table of advances depends only on the
            // department, or on the whole selection under the key "*". It is therefore calculated
            // on the first page that needs it and fetched from the cache after that.
            const QString chave = m_porLotacao ? lotacao : todos;
            auto t = m_adiantamentos.constFind(chave);
            if (t == m_adiantamentos.constEnd())
                t = m_adiantamentos.insert(
                    chave, tabelaAdiantamentos(m_linhas, m_porLotacao ? m_linhasDaLotacao.value(lotacao) : m_sequencia));
            for (size_t i = 0; i < 3; ++i)
                QRMemoDadosAdiantamento[i]->lines = t->memos[i];
            QRLabelTotalGeralAdianta->caption = t->total;
            QRLabelTotal_QTD_GeralAdianta->caption = t->quantidade;
        }
        // Page numbers restart with each department: two pages of one department print 01 and 02,
        // and the first page of the next prints 01 again. Without the split by department the
        // number just keeps rising.
        m_pagina = !m_porLotacao || lotacao == m_lotacaoPagina ? m_pagina + 1 : 1;
        m_lotacaoPagina = lotacao;
        QRLabelNum_Pag->caption = formatFloat(u"00", m_pagina);
    };
    ColumnHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        // The instalment sheet has no element of this name, so the lookup finds nothing there and
        // its titles stay as built.
        if (report::Element *e = ColumnHeaderBand1->element(QStringLiteral("QRLabelTitOutDesc")))
            static_cast<report::Label *>(e)->caption = m_config.MaskEditDescOutDesc_13o.trimmed().isEmpty()
                                                           ? QStringLiteral("OUT. DESC.")
                                                           : m_config.MaskEditDescOutDesc_13o.trimmed();
    };
    // Adds the current row to the running totals and fills the line. The accumulation happens
    // whether or not the line prints, because the summaries and the guide depend on it; disabling
    // this band or leaving early would empty them. It must also run just once per row, or values
    // would count twice.
    DetailBand1->beforePrint = [this, soResumo](report::Band &, bool &imprime) {
        const QVariantMap s = atual();
        const PercentualDecimo p =
            percentualDecimo(numero(s, "SALARIO1"), numero(s, "AVOS1"), numero(s, "ADIANTA13"), m_parcela);
        QStringList v{textoMatricula(texto(s, "MATRICULA"), texto(s, "CODIGOFUN"), m_dados.obsEntidade,
                                     m_estado.opcoes.CheckBoxTrocaMatricula),
                      texto(s, "NOME")};
        auto moeda = [&](const char *c) { return formatFloat(kMoeda, numero(s, c)); };
        if (m_parcela) {
            acumulaPrimeiraParcela(s, m_totais);
            // The account is 12 characters taken after the first 8 of the bank field, formatted
            // with a dash before the last digit. In this branch the full value is set, because
            // percentualDecimo was called with the first-instalment flag on.
            v << formataMascara(QStringLiteral("00000000000\\-0;0;_"),
                                texto(s, "CONTABANCO").mid(8, 12).trimmed())
              << QString::number(int(numero(s, "AVOS1"))) << formatFloat(kMoeda, p.CAL_VALOE13.value_or(0))
              << p.CALC_PERC << moeda("ADIANTA13") << moeda("DESCADIANT")
              << formatFloat(kMoeda, numero(s, "ADIANTA13") - numero(s, "DESCADIANT"));
        } else {
            acumulaDecimo(s, m_totais);
            v << contaCorrenteCurta(texto(s, "CONTABANCO")) << QString::number(int(numero(s, "AVOS1")))
              << p.CALC_PERC << moeda("SALARIO13") << moeda("OUTRASVANT") << moeda("INSS13")
              << moeda("IRRF13") << moeda("IMPOSTO13") << moeda("OUTROSDESC") << moeda("ADIANTA13")
              << moeda("LIQUIDO13");
        }
        // Values and labels are paired by position. A label without a value would receive an empty
        // text.
        for (size_t i = 0; i < colunas.size(); ++i)
            colunas[i]->caption = v.value(int(i));
        imprime = !soResumo;
    };
    // Closes a group, or the whole selection: it reads the totals gathered by the detail lines and
    // leaves them empty for the next group.
    QRfooterBand->beforePrint = [this](report::Band &, bool &) {
        ResumoDecimo r;
        if (m_parcela) {
            r = resumoPrimeiraParcela(m_totais);
            if (m_config.CheckBoxAssGest_13o)
                assinaturaPrimeiraParcela(texto(atual(), "LOTACAO"), m_ref, r.proventos, r.descontos);
        } else {
            const PercentuaisDecimo p{m_config.MEditPercVPat_Folha, m_config.MEditPercVPatPM_Folha,
                                      m_config.MaskEditDescOutDesc_13o.trimmed().isEmpty()
                                          ? QStringLiteral("OUTROS DESCONTOS")
                                          : m_config.MaskEditDescOutDesc_13o.trimmed()};
            // The guide is filled before resumoDecimo because that call resets the totals. For
            // type 4 the summary is still computed although its text is thrown away: the reset is
            // what keeps one department's values out of the next guide.
            if (m_tipo == 4)
                mostraGuia(guiaDecimo(m_totais, p, guiaDoGrupo()));
            r = resumoDecimo(m_totais, p);
            if (m_tipo == 4)
                r = ResumoDecimo{};
        }
        QRMemoTotalProventos->lines = r.proventos;
        QRMemoTotalDescontos->lines = r.descontos;
        QRMemoValores->lines = r.valores;
    };
    QRChildBand1->beforePrint = [this](report::Band &b, bool &imprime) {
        b.height = 60;
        if (m_tipo == 4 && !m_parcela) {
            // No signers on the guide page; the band stays (empty) so that the guide after it prints.
            b.height = 0;
            for (report::Element *e : std::initializer_list<report::Element *>{
                     QRLabelNome_E, QRLabelCargo_E, QRShape45, QRLabelNome_D, QRLabelCargo_D, QRShape46})
                e->enabled = false;
            return;
        }
        // The first instalment prints its signers inside the summary.
        imprime = !m_parcela && m_config.CheckBoxAssGest_13o;
        if (!imprime)
            return;
        // The signers are looked up for each footer from the department of the current record, so
        // they can differ between groups.
        const Assinantes a =
            assinantesDecimoTerceiro(texto(atual(), "LOTACAO"), m_ref.entidade, m_ref.assinantes);
        QRLabelNome_E->caption = a.esquerda.linha2;
        QRLabelCargo_E->caption = a.esquerda.linha1;
        QRLabelNome_D->caption = a.direita.linha2;
        QRLabelCargo_D->caption = a.direita.linha1;
        // A side whose linha2 is empty hides its name, office and rule together, so no bare rule
        // is left for a signer who does not exist. The flags are set on every call because the
        // same elements serve all groups.
        QRLabelNome_E->enabled = QRLabelCargo_E->enabled = QRShape45->enabled = !a.esquerda.linha2.isEmpty();
        QRLabelNome_D->enabled = QRLabelCargo_D->enabled = QRShape46->enabled = !a.direita.linha2.isEmpty();
    };
}

// Starts from a copy of the data common to the run, so the description written for one department
// never stays behind in m_guia. With one guide per department the description names secretaria and
// department, fitted to 64 characters; otherwise it describes the filter, or " GERAL" when there
// is none.
DadosGuia TRel_Folha13::guiaDoGrupo() const
{
    DadosGuia d = m_guia;
    d.descricaoFiltro = m_estado.filtro.MemoCondicoes.value(0).trimmed().isEmpty()
                            ? QStringLiteral(" GERAL")
                            : descricaoFiltro(m_estado.filtro, true);
    if (m_estado.opcoes.CheckBox_PorSetor_Folha_13o) {
        const QString lotacao = texto(atual(), "LOTACAO");
        const CamposFuncionario c = camposFuncionario(lotacao, texto(atual(), "SISTEMA"), m_dados);
        d.descricaoFiltro =
            CompletaDireita(c.CODSECRETARIA + QStringLiteral(" - ") + c.SECRETARIA + QStringLiteral(" / ") +
                                c.CODSETOR + QStringLiteral(" - ") + m_dados.lotacoes.value(lotacao),
                            64);
    }
    return d;
}

void TRel_Folha13::mostraGuia(const GuiaDecimo &g)
{
    // Any type other than "GPM" gets the GPS title, even one for which guiaDecimo left the total
    // empty.
    const QString titulo = m_guia.tipoGuia == QLatin1String("GPM")
                               ? QStringLiteral("GUIA DE RECOLHIMENTO DA PREVIDÊNCIA MUNICIPAL - GPM")
                               : QStringLiteral("GUIA DA PREVIDÊNCIA SOCIAL - GPS");
    // The guide prints twice: each copy receives the same texts.
    for (CopiaGuia &c : guias) {
        c.QRLabelTitulo->caption = titulo;
        c.QRLabelCodPag->caption = g.codigoPagamento;
        c.QRLabelComp->caption = g.competencia;
        c.QRLabelvENC->caption = g.vencimento;
        c.QRLabelIdent->caption = g.identificador;
        c.QRLabelValINSS->caption = g.valor;
        c.QRMemoDESCGPS->lines = g.valores;
        c.QRMemoDesc->lines = g.identificacao;
    }
}

// Turns the current record back into the full row through its INDICE. The const_cast is there
// because the field lookup is not a const method; nothing is modified. The map is produced anew on
// each call, so handlers that read several fields keep it in a local variable.
QVariantMap TRel_Folha13::atual() const
{
    return m_linhas.mapa(
        const_cast<ds::MemDataSet &>(Qry_Pessoal).fieldByName(QStringLiteral("INDICE"))->asInteger());
}

void TRel_Folha13::adiciona(const QVariantMap &linha)
{
    m_linhas.acrescenta(linha);
    registra(m_linhas.size() - 1);
}

// Takes a whole selection at once: the rows are moved into m_linhas, and each index returned by
// the merge is registered in turn. The printing order is the order of these registrations.
void TRel_Folha13::adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem)
{
    for (const qsizetype i : kinds::juntaLinhas(m_linhas, std::move(linhas), ordem))
        registra(i);
}

// Keeps three views of the rows in step: the data set that drives the printing, the full sequence,
// and the indexes per department. The last two supply the rows for the table of advances, so a row
// added to m_linhas without this call would neither print nor count there.
void TRel_Folha13::registra(qsizetype linha)
{
    const QString lotacao = m_linhas.texto(linha, QStringLiteral("LOTACAO")).trimmed();
    Qry_Pessoal.appendRecord({int(linha), lotacao});
    m_sequencia.push_back(linha);
    m_linhasDaLotacao[lotacao].push_back(linha);
}

void TRel_Folha13::run(kinds::Context &c)
{
    // The registration swap of the sheets and lists is a saved setting.
    if (c.config.CheckBoxTrocaMatricula)
        c.selection.opcoes.CheckBoxTrocaMatricula = true;
    selection::SelectionState &s = c.selection;
    const bool parcela = s.opcoes.Tag == 2;
    kinds::LinhasSelecionadas linhas = kinds::linhasDoDecimo(c);
    // These conditions mirror how the constructor decides on the split by department, with type 4
    // added in the test below. If the two drift apart, the report would group rows that were never
    // sorted.
    const bool porLotacao = parcela ? s.opcoes.RadioGroupAdianta_13o == 0
                                    : (s.opcoes.RG_TipoResumo_13o == 0 || s.opcoes.RG_TipoResumo_13o == 3);
    // The starting order is the selection's own, 0 to n - 1, and it is used as it stands when
    // nothing is split by department. Otherwise it is replaced by an order on the trimmed
    // department code, the same form that registra stores.
    std::vector<qsizetype> ordem(size_t(linhas.size()));
    std::iota(ordem.begin(), ordem.end(), 0);
    if (porLotacao || (s.opcoes.RG_TipoResumo_13o == 4 && s.opcoes.CheckBox_PorSetor_Folha_13o)) {
        const kinds::LinhasSelecionadas::Coluna lotacao = linhas.coluna(QStringLiteral("LOTACAO"));
        ordem = kinds::ordemPorChave(linhas, [&](qsizetype i) { return linhas.texto(i, lotacao).trimmed(); });
    }
    const QString mes = s.periodo.ComboBoxMes;
    ReferenciasFolha ref = carregaReferenciasFolha(*c.connection, c.entityCode, mes);
    ref.NomeAssinatura = c.config.EditNomeAssinatura_Folha;
    ref.CargoAssinatura = c.config.EditCargoAssinatura_Folha;
    DadosGuia guia;
    if (!parcela && s.opcoes.RG_TipoResumo_13o == 4) {
        // Without a main form the guide type falls back to "GPS".
        guia.tipoGuia = Frm_Principal ? Frm_Principal->GuiaPrevidencia : QStringLiteral("GPS");
        guia.codigoPagamento = c.config.MaskEditCOD_GPS_Folha;
        guia.ano = s.periodo.Ano.isEmpty() ? c.year : s.periodo.Ano;
        guia.vinculos = vinculosDaGuia(s.filtro, s.NomesVinculos);
        const sql::Result e = c.connection->select(
            QStringLiteral("SELECT CGC, DESCRICAO, ENDERECO, BAIRRO, CIDADE, UF, CEP FROM \"KRDD9903.DBF\" E "
                           "WHERE CODIGO = :CODIGO"),
            {{QStringLiteral("CODIGO"), c.entityCode}});
        // The pointers follow the column order of the SELECT, CGC to CEP, so both lists must
        // change together. With no matching row the fields stay empty. The organ's data come after
        // this so that they override the entity's; if the organ is not found, the entity's remain.
        if (!e.rows.isEmpty()) {
            const QVariantList &l = e.rows.first();
            QString *campos[] = {&guia.CGC,    &guia.DESCRICAO, &guia.ENDERECO, &guia.BAIRRO,
                                 &guia.CIDADE, &guia.UF,        &guia.CEP};
            for (int i = 0; i < 7; ++i)
                *campos[i] = l.value(i).toString().trimmed();
        }
        // The organ data of the chosen secretaria in place of the entity's.
        if (s.filtro.CheckBoxDadosSercretarias)
            dadosDoOrgao(*c.connection, c.entityCode, mes, s.filtro.ComboBoxSecretarias.left(6), guia);
    }
    // All rows must be in the report before the preview starts, since the handlers and the cached
    // tables of advances read them while it prints. The references and the rows are moved in and
    // must not be used here afterwards.
    TRel_Folha13 rel(parcela, s, DadosRelatorio::carrega(*c.connection, c.entityCode, mes), std::move(ref),
                     c.config, guia);
    rel.adiciona(std::move(linhas), ordem);
    preview(rel);
}

} // namespace krd::reports
