/*
 * Prints the columns the operator picked as fixed-width text, one servant after another, and can
 * put the same rows into a workbook. run loads the lookup tables, orders the selected rows by the
 * group key and hands them to a TRel_Flex, which keeps the full rows in m_linhas and gives the
 * print engine a small dataset with the row number and the two possible group keys. For a given
 * column and row, celulaFlex works out the printed text, the workbook value and the share of the
 * total together. The band handlers share m_totais, m_chave and m_pagina: the report start resets
 * them, the detail band adds, the footer prints and clears. LarguraLinha has to be set before
 * printing, because the handlers break their lines by it.
 */
#include "reports/rel_flex.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/office/xlsx.h"
#include "platform/shell/processo.h"
#include "platform/sql/connection.h"
#include "reports/campos_funcionario.h"
#include "reports/exporta_excel.h"
#include "reports/folha_bloco.h"
#include "reports/preview.h"
#include "reports/relatorios_tribunal.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#include <numeric>

namespace krd::reports {

namespace {

const QChar kBranco = QLatin1Char(' ');
// Widths in page units, portrait and landscape; the constructor places the right-hand labels by
// subtracting from the one in use.
constexpr double kLargura = 717, kLarguraPaisagem = 1046;

// Accented literals need the UTF-8 decoding: read as Latin-1, the two bytes of "Ã" would become
// two characters.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// A text cut or filled with blanks on the right to `n` characters.
QString ajusta(const QString &texto, int n)
{
    // QString::left returns the whole string for a negative count, so the clamp to 0 is what makes
    // a negative `n` give an empty text. With n = 3 "CASADO" becomes "CAS"; with n = 8 it gains
    // two blanks.
    return texto.left(std::max(n, 0)).leftJustified(std::max(n, 0), kBranco);
}

// A formatted number right-aligned in 15 characters after `p` blanks.
QString numeroEm15(int p, const QString &texto)
{
    // rightJustified only fills and does not cut here, so a text longer than 15 characters is kept
    // whole.
    return QString(p, kBranco) + texto.rightJustified(15, kBranco);
}

// Width of the cells that are not text, never under 15 because numeroEm15 needs that room: TAMANHO
// 10 gives 15, TAMANHO 20 gives 20 with 5 blanks in front.
int larguraW(const ColunaFlex &c)
{
    return std::max(c.TAMANHO, 15);
}

// A column the row lacks, or one that is null, counts as 0, so the sums below need no check of
// their own.
double valorDe(const QVariantMap &linha, const QString &campo)
{
    return linha.value(campo).toDouble();
}

// The values of the event slots (1-9, and 11-17 when the row has them) whose code is `codigo`.
double somaEvento(const QVariantMap &linha, const QString &codigo)
{
    // The same event may fill several slots and they add up: code 101 in COD2 with 50 and in COD12
    // with 30 gives 80. Slot 10 is passed over.
    double soma = 0;
    for (int n = 1; n <= 17; ++n) {
        if (n == 10)
            continue;
        const QString cod = QStringLiteral("COD%1").arg(n);
        // The row's code is trimmed before comparing, so `codigo` has to come trimmed as well, as
        // celulaFlex passes it.
        if (linha.contains(cod) && linha.value(cod).toString().trimmed() == codigo)
            soma += valorDe(linha, QStringLiteral("VALOR%1").arg(n));
    }
    return soma;
}

// The slot values whose event has the nature `natureza` in the catalogue.
double somaNatureza(const QVariantMap &linha, const TabelasFlex &t, const QString &natureza)
{
    double soma = 0;
    for (int n = 1; n <= 17; ++n) {
        if (n == 10)
            continue;
        const QString cod = linha.value(QStringLiteral("COD%1").arg(n)).toString().trimmed();
        const QVariant valor = linha.value(QStringLiteral("VALOR%1").arg(n));
        if (cod.isEmpty() || valor.isNull() || !valor.isValid())
            continue;
        // An event absent from the catalogue yields an empty nature, which equals neither "P" nor
        // "D", so its value enters neither computed amount.
        if (t.naturezas.value(cod) == natureza)
            soma += valor.toDouble();
    }
    return soma;
}

// SALBRUTO and TOTDESC are not read from the row but built from its fixed fields plus the event
// slots of nature "P" or "D". With SALARIO 1000, SALFAM 50 and one "P" slot of 200, SALBRUTO is
// 1250. Any other name is read straight from the row.
double valorCalculado(const ColunaFlex &c, const QVariantMap &l, const TabelasFlex &t)
{
    auto soma = [&](std::initializer_list<const char *> campos) {
        double s = 0;
        for (const char *campo : campos)
            s += valorDe(l, QLatin1String(campo));
        return s;
    };
    if (c.NOME_CAMPO == QLatin1String("SALBRUTO"))
        return soma({"SALARIO", "VALAULAS", "VALEXTRA1", "VALEXTRAS", "VALADNOT", "SALFAM", "POGIZ"}) +
               somaNatureza(l, t, QStringLiteral("P"));
    if (c.NOME_CAMPO == QLatin1String("TOTDESC"))
        return soma({"VALFALTAS", "IRRF", "INSS", "ISS", "IMPOSTO", "VALVT", "ADIANTA", "VALCS"}) +
               somaNatureza(l, t, QStringLiteral("D"));
    return valorDe(l, c.NOME_CAMPO);
}

// A code through its mask, "-" and the text of a fixed table (1-based), or "NÃO INFORMADO".
QString codigoETabela(const QString &codigo, const QStringList &textos)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    // The range is tested before the 1-based code becomes an index: in the marital status table
    // "2" takes entry 1, CASADO, while "4" or a code that is not a number falls to the default
    // text.
    const QString nome = ok && n >= 1 && n <= textos.size() ? textos.at(n - 1) : q("NÃO INFORMADO");
    return formataMascara(QStringLiteral("#"), codigo) + QLatin1Char('-') + nome;
}

// The decoded text of a text column; nullopt when the code it looks up is not found.
std::optional<QString> textoDecodificado(const ColunaFlex &c, const QVariantMap &l, const TabelasFlex &t)
{
    const QString valor = textoDoCampo(l.value(c.NOME_CAMPO));
    const QString &nome = c.NOME_CAMPO;
    // A missing code returns nullopt and not an empty text, so that celulaFlex can print blanks
    // and leave the workbook cell empty.
    auto procura = [&](const QHash<QString, QString> &tabela, const QString &codigo,
                       const QString &mascara) -> std::optional<QString> {
        const auto it = tabela.constFind(codigo);
        if (it == tabela.constEnd())
            return std::nullopt;
        return formataMascara(mascara, codigo) + QLatin1Char('-') + it->trimmed();
    };
    if (nome == QLatin1String("LOTACAO"))
        return procura(t.lotacoes, valor, QStringLiteral("!###\\.###;0;"));
    // The school table is looked up by the first three characters of the code, the same cut the
    // page header makes; the longer code would not match its keys.
    if (nome == QLatin1String("CODESC"))
        return procura(t.escolas, l.value(c.NOME_CAMPO).toString().left(3), QStringLiteral("###"));
    if (nome == QLatin1String("FUNCAO"))
        return procura(t.cargos, valor, QStringLiteral("###"));
    if (nome == QLatin1String("FUNCAO2"))
        return procura(t.cargos2, valor, QStringLiteral("###"));
    if (nome == QLatin1String("SISTEMA")) {
        bool ok = false;
        const int n = valor.toInt(&ok);
        // Codes 1 to 9 map to entries 0 to 8 of the array; outside that range the name stays empty
        // and the code and dash are still printed.
        const QString vinculo = ok && n >= 1 && n <= 9 ? t.nomesVinculo[size_t(n - 1)].trimmed() : QString();
        return formataMascara(QStringLiteral("#"), valor) + QLatin1Char('-') + vinculo;
    }
    if (nome == QLatin1String("ESTCIVIL"))
        return codigoETabela(valor, {q("SOLTEIRO"), q("CASADO"), q("OUTROS")});
    if (nome == QLatin1String("GRINSTR"))
        return codigoETabela(valor, {q("ANALFABETO"), q("PRIMÁRIO INCOMPLETO"), q("PRIMARIO COMPLETO"),
                                     q("GINASIAL INCOMPLETO"), q("GINASIAL COMPLETO"), q("COLEGIAL INCOMPLETO"),
                                     q("COLEGIAL COMPLETO"), q("SUPERIOR INCOMPLETO"), q("SUPERIOR COMPLETO")});
    if (nome == QLatin1String("SEXO"))
        return codigoETabela(valor, {q("MASCULINO"), q("FEMININO")});
    if (nome == QLatin1String("BRASILEIRO")) {
        const QString texto = valor == QLatin1String("S")   ? q("SIM")
                              : valor == QLatin1String("N") ? q("NÃO")
                                                            : q("NÃO INFORMADO");
        return formataMascara(QStringLiteral("#"), valor) + QLatin1Char('-') + texto;
    }
    // The remaining text columns have no table: the value is printed as it is, or through the
    // column's own mask when it has one.
    return c.FORMATO.trimmed().isEmpty() ? valor : formataMascara(c.FORMATO, valor);
}

// These names are looked at only after the types S, D, F and blank have been ruled out, so a
// column here with type F is still an amount.
bool ehHoras(const QString &nome)
{
    return nome == QLatin1String("NUMEXTRAS") || nome == QLatin1String("NUMEXTRA1") ||
           nome == QLatin1String("NUMADNOT") || nome == QLatin1String("NUMFALTAS");
}

const char *const kMascaraValor = "########,##0.00";
const char *const kMascaraInteiro = "##############0";

} // namespace

TipoCelulaFlex tipoCelula(const ColunaFlex &c)
{
    // The event code is tested before the type: a column with a COD sums the event slots whatever
    // its TIPO says.
    if (!c.COD.trimmed().isEmpty())
        return TipoCelulaFlex::Evento;
    const QString tipo = c.TIPO.trimmed();
    // A column without a type is handled as text.
    if (tipo.isEmpty() || tipo == QLatin1String("S"))
        return TipoCelulaFlex::Texto;
    if (tipo == QLatin1String("D"))
        return TipoCelulaFlex::Data;
    if (tipo == QLatin1String("F"))
        return TipoCelulaFlex::Valor;
    return ehHoras(c.NOME_CAMPO) ? TipoCelulaFlex::Horas : TipoCelulaFlex::Numero;
}

CelulaFlex celulaFlex(const ColunaFlex &c, const QVariantMap &l, const TabelasFlex &t)
{
    CelulaFlex r;
    // `p` is the blank margin that brings a 15-character figure up to the column width: with
    // TAMANHO 18, w is 18 and p is 3.
    const int w = larguraW(c), p = w - 15;
    // The two computed amounts are flagged because they are kept out of the column totals, even
    // when the column asks for one.
    const bool calculado = c.NOME_CAMPO == QLatin1String("SALBRUTO") || c.NOME_CAMPO == QLatin1String("TOTDESC");
    switch (tipoCelula(c)) {
    case TipoCelulaFlex::Evento: {
        const double soma = somaEvento(l, c.COD.trimmed());
        // An event the servant does not have prints as blanks of the full width, so the columns
        // after it stay in place, and its workbook cell stays empty instead of showing 0.
        r.texto = soma == 0 ? QString(w, kBranco) : numeroEm15(p, formatFloat(QString::fromLatin1(kMascaraValor), soma));
        if (soma != 0)
            r.planilha = soma;
        r.total = soma;
        r.totaliza = c.TOTALIZADOR == QLatin1String("S");
        break;
    }
    case TipoCelulaFlex::Texto: {
        const std::optional<QString> texto = textoDecodificado(c, l, t);
        // Text uses TAMANHO itself and not `w`, so a text column may be narrower than 15.
        // tituloFlex makes the same choice, and the two must agree.
        r.texto = ajusta(texto.value_or(QString()), c.TAMANHO);
        if (texto)
            r.planilha = *texto;
        break;
    }
    case TipoCelulaFlex::Data: {
        const QDate d = l.value(c.NOME_CAMPO).toDate();
        // 1899-12-30 is day zero of the OLE date count, so a date stored as 0 arrives as that day;
        // it and the day after are printed as blanks.
        const bool vazia = !d.isValid() || d == QDate(1899, 12, 30) || d == QDate(1899, 12, 31);
        // Margin plus ten characters makes w - 5 in both branches, the width tituloFlex gives the
        // date title.
        r.texto = QString(p, kBranco) + (vazia ? QString(10, kBranco) : d.toString(QStringLiteral("dd/MM/yyyy")));
        if (!vazia)
            r.planilha = d.toString(QStringLiteral("dd/MM/yyyy"));
        break;
    }
    case TipoCelulaFlex::Valor: {
        const double v = valorCalculado(c, l, t);
        r.texto = numeroEm15(p, formatFloat(QString::fromLatin1(kMascaraValor), v));
        // The unrounded amount goes to the workbook; the two decimals of the mask apply only to
        // the printed text.
        r.planilha = v;
        r.total = v;
        r.totaliza = !calculado && c.TOTALIZADOR == QLatin1String("S");
        break;
    }
    case TipoCelulaFlex::Horas: {
        // Printed without decimals, 0.5 would lose its meaning, so it becomes 500; 7.6 is past the
        // limit and is rounded to 8.
        const double v = valorDe(l, c.NOME_CAMPO);
        // Fractions of an hour are kept as thousandths.
        const double n = v * 1000 < 999 ? v * 1000 : std::round(v);
        r.texto = numeroEm15(p, formatFloat(QString::fromLatin1(kMascaraInteiro), n));
        r.planilha = std::round(n);
        break;
    }
    case TipoCelulaFlex::Numero:
        r.texto = numeroEm15(p, formatFloat(QString::fromLatin1(kMascaraInteiro), valorDe(l, c.NOME_CAMPO)));
        break;
    }
    // The blank that parts a cell from the next counts in the line width: a 15-character amount
    // takes 16 places in montaLinhas.
    r.texto += kBranco;
    return r;
}

// The title repeats the width rule of celulaFlex for each cell type. A change to one has to be
// made in the other, or the titles drift away from their columns and may break into lines at other
// places.
QString tituloFlex(const ColunaFlex &c)
{
    const int w = larguraW(c);
    switch (tipoCelula(c)) {
    case TipoCelulaFlex::Texto:
        return ajusta(c.CAMPO, c.TAMANHO) + kBranco;
    case TipoCelulaFlex::Data:
        // As wide as the date cells below it.
        return ajusta(c.CAMPO, w - 5) + kBranco;
    default:
        // Right-aligned to stand over right-aligned figures; a title longer than `w` loses its
        // end, not its beginning.
        return c.CAMPO.rightJustified(w, kBranco).left(w) + kBranco;
    }
}

// With a width of 100 and cells of 41, 41, 16 and 16 characters, the first three make 98; the
// fourth would make 114, so the line is filled to 100 and the fourth opens the next. Titles and
// values go through here alike, so equal cell widths break at the same cells.
QStringList montaLinhas(const QStringList &celulas, int largura)
{
    QStringList linhas;
    QString linha;
    for (const QString &celula : celulas) {
        // The test for an empty line keeps a cell wider than `largura` from pushing out a blank
        // line first; such a cell gets a line of its own, uncut.
        if (!linha.isEmpty() && linha.size() + celula.size() > largura) {
            linhas << linha.leftJustified(largura, kBranco);
            linha.clear();
        }
        linha += celula;
        if (linha.size() >= largura) {
            linhas << linha;
            linha.clear();
        }
    }
    // The last line keeps its own length and is not filled up to the width.
    if (!linha.isEmpty())
        linhas << linha;
    return linhas;
}

// ---- The report ----

TRel_Flex::TRel_Flex(const QString &empresa, const QString &mesAno, std::vector<ColunaFlex> colunas,
                     TabelasFlex tabelas, int agrupamento, const QStringList &condicoes, int tamanhoFonte,
                     bool paisagem)
    : TRel_Geral(QStringLiteral("Rel_Flex")), Qry_Pessoal(QStringLiteral("Qry_Pessoal")),
      m_colunas(std::move(colunas)), m_tabelas(std::move(tabelas)), m_agrupamento(agrupamento), m_condicoes(condicoes)
{
    title = QStringLiteral("LISTAGEM PERSONALIZADA");
    page.landscape = paisagem;
    const double largura = paisagem ? kLarguraPaisagem : kLargura;
    // The order of these fields is the order in which registra passes its values. The other
    // columns stay in m_linhas and are reached through INDICE, so the dataset stays the same
    // whatever columns were chosen.
    for (const char *c : {"INDICE", "LOTACAO", "CODESC"})
        Qry_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 254);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;

    // The inherited label is switched off because the page caption is QRLabel2, placed below in
    // the second heading line.
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 78;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, largura - 200, 16, empresa);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), largura - 200, 0, 200, 16, mesAno, true);
    QRLabel18 = rotulo(PageHeaderBand1, QStringLiteral("QRLabel18"), 0, 24, largura, 18, title);
    QRLabel18->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabel18->font.bold = true;
    QRLabel18->font.pointSize = 11;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 48, largura - 120, 14);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 62, largura - 120, 14);
    rotulo(PageHeaderBand1, QStringLiteral("QRLabel2"), largura - 120, 48, 90, 14, QStringLiteral("Página:"), true);
    QRLabelNum_Pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), largura - 28, 48, 28, 14, {}, true);

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 2, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    QRMemo_TITULO = memo(ColumnHeaderBand1, QStringLiteral("QRMemo_TITULO"), 0, 1, largura);
    // Grouped listings print their totals in the group footer, the general one in a single summary
    // at the end. QRBand2 points to either band, so one handler serves both.
    if (m_agrupamento == 0 || m_agrupamento == 1) {
        QRGroupordem = addGroup(m_agrupamento == 0 ? QStringLiteral("LOTACAO") : QStringLiteral("CODESC"), 1,
                                1, QStringLiteral("QRGroupordem"), QStringLiteral("QRBand2"));
        // Each group opens a page because the department or school is named in the page header,
        // which has room for one.
        QRGroupordem->forceNewPage = true;
        QRBand2 = QRGroupordem->footer;
    } else {
        QRBand2 = addBand(report::BandType::Summary, 1, QStringLiteral("QRBand2"));
    }
    DetailBand1->height = 1;
    QRMemo_DETALHE = memo(DetailBand1, QStringLiteral("QRMemo_DETALHE"), 0, 0, largura);
    QRMemoTOTAL = memo(QRBand2, QStringLiteral("QRMemoTOTAL"), 0, 0, largura);
    // Titles, values and totals share one font size; cells of equal character count would not line
    // up on paper otherwise.
    for (report::Memo *m : {QRMemo_TITULO, QRMemo_DETALHE, QRMemoTOTAL})
        m->font.pointSize = tamanhoFonte;

    // The handlers capture `this`, so the report has to stay at the same address for as long as it
    // may be printed.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) { DetailBand1BeforePrint(); };
    QRBand2->beforePrint = [this](report::Band &, bool &) { QRBand2BeforePrint(); };
}

TRel_Flex::~TRel_Flex() = default;

void TRel_Flex::adiciona(const QVariantMap &linha)
{
    // The row is stored before it is registered, since registra reads the group keys back from
    // m_linhas by row number.
    m_linhas.acrescenta(linha);
    registra(m_linhas.size() - 1);
}

void TRel_Flex::adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem)
{
    // The numbers to register are those juntaLinhas returns, which are places in m_linhas; `ordem`
    // counts within the incoming selection.
    for (const qsizetype i : kinds::juntaLinhas(m_linhas, std::move(linhas), ordem))
        registra(i);
}

// Adds the row to the dataset and to m_sequencia together, so that the paper and the workbook list
// the servants in the same order.
void TRel_Flex::registra(qsizetype linha)
{
    Qry_Pessoal.appendRecord({QString::number(linha), m_linhas.texto(linha, QStringLiteral("LOTACAO")),
                              m_linhas.texto(linha, QStringLiteral("CODESC"))});
    m_sequencia.push_back(linha);
}

QList<QVariantList> TRel_Flex::linhasPlanilha() const
{
    // Walks m_sequencia and not the dataset, so it works before any printing and does not move the
    // print cursor. The first row holds the titles in full, without the cutting done for paper.
    QList<QVariantList> out;
    QVariantList titulos;
    for (const ColunaFlex &c : m_colunas)
        titulos << c.CAMPO;
    out << titulos;
    for (const qsizetype i : m_sequencia) {
        const QVariantMap l = m_linhas.mapa(i);
        QVariantList valores;
        for (const ColunaFlex &c : m_colunas)
            valores << celulaFlex(c, l, m_tabelas).planilha;
        out << valores;
    }
    return out;
}

// Runs at the start of each printing, so a second pass over the same report does not continue the
// page count or the totals of the first.
void TRel_Flex::QuickRepBeforePrint()
{
    m_pagina = 0;
    m_chave.clear();
    // One entry per column, with the same index as m_colunas; the detail and total handlers rely
    // on that.
    m_totais.assign(m_colunas.size(), 0.0);
    m_titulosTotais.assign(m_colunas.size(), QString());
    QStringList titulos;
    for (const ColunaFlex &c : m_colunas)
        titulos << tituloFlex(c);
    QRMemo_TITULO->lines = montaLinhas(titulos, LarguraLinha);
    Qry_Pessoal.first(); // the first page header reads the first servant
}

void TRel_Flex::PageHeaderBand1BeforePrint()
{
    auto campo = [this](const char *nome) { return Qry_Pessoal.findField(QLatin1String(nome))->asString(); };
    // With no rows there is no record to take a heading from, so the labels stay as they are.
    if (Qry_Pessoal.recordCount() == 0)
        return;
    switch (m_agrupamento) {
    case 0: {
        const QString lotacao = campo("LOTACAO");
        // The header compares the current record's department with the last one printed: a new one
        // changes the headings and restarts the count at 1, the same one continues it.
        if (lotacao != m_chave) {
            const QString secretaria = lotacao.left(3);
            // The first three characters name the secretariat, whose own entry ends in 000:
            // "012034" shows the text of "012000" here and the text of "012034" in the line below.
            QRLabelSecretaria->caption =
                secretaria + QStringLiteral(". ") + m_tabelas.lotacoes.value(secretaria + QStringLiteral("000")).trimmed();
            QRLabelSetor->caption = setorComDotacao(lotacao.mid(3, 3) + QStringLiteral(". ") +
                                                        m_tabelas.lotacoes.value(lotacao).trimmed(),
                                                    m_tabelas.obsLotacoes.value(lotacao));
            m_chave = lotacao;
            m_pagina = 1;
        } else {
            m_pagina += 1;
        }
        break;
    }
    case 1: {
        QRLabelSecretaria->caption.clear();
        QRLabelSetor->caption.clear();
        const QString codesc = campo("CODESC").trimmed();
        if (codesc != m_chave) {
            if (!codesc.isEmpty()) {
                // The heading is looked up by three characters, while the page count restarts on
                // the full trimmed code. A school missing from the table leaves the heading empty.
                const QString codigo = codesc.left(3);
                if (m_tabelas.escolas.contains(codigo))
                    QRLabelSecretaria->caption = codigo + QLatin1Char('-') + m_tabelas.escolas.value(codigo).trimmed();
                m_chave = codesc;
                m_pagina = 1;
            }
        } else {
            m_pagina += 1;
        }
        break;
    }
    default: {
        m_pagina += 1;
        // QStringList::value gives an empty text for an empty list, so a selection without filter
        // lines is headed GERAL.
        const QString primeira = m_condicoes.value(0).trimmed();
        QRLabelSecretaria->caption = primeira.isEmpty() ? QStringLiteral("GERAL") : m_condicoes.value(0);
        QRLabelSetor->caption.clear();
        break;
    }
    }
    // The mask pads to two digits: page 7 is shown as 07.
    QRLabelNum_Pag->caption = formatFloat(u"00", m_pagina);
}

void TRel_Flex::DetailBand1BeforePrint()
{
    // INDICE is stored as text and turned back into the row number in m_linhas, from which the
    // servant's full row is fetched.
    const int i = Qry_Pessoal.findField(QStringLiteral("INDICE"))->asString().toInt();
    const QVariantMap linha = m_linhas.mapa(i);
    QStringList celulas;
    for (size_t n = 0; n < m_colunas.size(); ++n) {
        const CelulaFlex c = celulaFlex(m_colunas[n], linha, m_tabelas);
        celulas << c.texto;
        // Totals grow as the servants are printed. The title is noted along with the amount, so a
        // column that does not total keeps 0 and an empty title.
        if (c.totaliza) {
            m_totais[n] += c.total;
            m_titulosTotais[n] = m_colunas[n].CAMPO;
        }
    }
    QRMemo_DETALHE->lines = montaLinhas(celulas, LarguraLinha);
}

void TRel_Flex::QRBand2BeforePrint()
{
    QStringList linhas;
    for (size_t n = 0; n < m_totais.size(); ++n) {
        // A zero total gets no line, which covers the columns that do not total as well as those
        // whose amounts cancel out.
        if (m_totais[n] == 0)
            continue;
        linhas << QStringLiteral("TOTAL ") + ajusta(m_titulosTotais[n], 40) +
                      formatFloat(u"#########,##0.00", m_totais[n]).rightJustified(16, kBranco);
        // Cleared once printed; otherwise the next group's footer would include the amounts of
        // this one.
        m_totais[n] = 0;
        m_titulosTotais[n].clear();
    }
    QRMemoTOTAL->lines = linhas;
}

void TRel_Flex::run(kinds::Context &c)
{
    const selection::OpcoesListagens &o = c.selection.listagens;
    // Checked before anything is loaded, since a listing without columns has nothing to print.
    if (o.CamposPersonalizados.empty()) {
        Mensagem(4, QStringLiteral("Informe os campos da listagem."));
        return;
    }
    const DadosTribunal d = DadosTribunal::carrega(*c.connection, c.entityCode, c.selection.periodo.ComboBoxMes);
    TabelasFlex t;
    t.lotacoes = d.relatorio.lotacoes;
    t.obsLotacoes = d.obsLotacoes;
    t.escolas = d.relatorio.escolas;
    t.cargos = d.relatorio.cargos;
    t.cargos2 = d.cargos2;
    t.nomesVinculo = d.relatorio.nomesVinculo;
    // Codes and natures are trimmed here because somaNatureza looks up trimmed codes and compares
    // the nature exactly.
    for (const QVariantMap &e : linhasDaTabela(*c.connection, QStringLiteral("KRDD9910.DBF")))
        t.naturezas.insert(e.value(QStringLiteral("CODIGO")).toString().trimmed(),
                           e.value(QStringLiteral("NATUREZA")).toString().trimmed());

    kinds::LinhasSelecionadas linhas = kinds::linhasDaSelecaoPorColuna(c);
    std::vector<qsizetype> ordem(size_t(linhas.size()));
    // Starts with the selection's own order, 0, 1, 2 and so on, which the general listing keeps.
    std::iota(ordem.begin(), ordem.end(), 0);
    if (o.RadioGroupAgrup == 0 || o.RadioGroupAgrup == 1) {
        // The key column is resolved once, ahead of the sort, and not by name for each row.
        const kinds::LinhasSelecionadas::Coluna chave =
            linhas.coluna(o.RadioGroupAgrup == 0 ? QStringLiteral("LOTACAO") : QStringLiteral("CODESC"));
        // Rows of one key must stand together: the group breaks when the key changes, so a
        // scattered department would get several pages and partial totals.
        ordem = kinds::ordemPorChave(linhas, [&](qsizetype i) { return linhas.texto(i, chave).trimmed(); });
    }
    static const int fontes[4] = {6, 8, 10, 12};
    // An index outside the list is pulled to its nearest end: -1 gives 6 points, 7 gives 12. The
    // same index goes to calclula_qtdcarc, so the font and the characters per line agree.
    const int fonte = std::clamp(o.ComboBoxFonte_Personalizado, 0, 3);
    const bool paisagem = o.RadioGroupTipo_Personalizado == 1;
    TRel_Flex rel(c.entityCode + QStringLiteral(" - ") + d.relatorio.nomeEntidade,
                  c.selection.periodo.NomeMesSelecionado + QStringLiteral(" / ") + c.selection.periodo.Ano,
                  o.CamposPersonalizados, t, o.RadioGroupAgrup, c.selection.filtro.MemoCondicoes, fontes[fonte],
                  paisagem);
    // Set before the preview, as the first handler already breaks the titles by this width; the
    // floor of 1 keeps it positive.
    rel.LarguraLinha = std::max(1, selection::calclula_qtdcarc(paisagem ? 1 : 0, fonte));
    rel.ExportarExcel = o.ExportarExcel;
    // `linhas` is moved into the report and must not be read after this point.
    rel.adiciona(std::move(linhas), ordem);
    // The export never stops the listing: a missing folder, a failed save or a viewer that does
    // not start each give a message, and the preview opens all the same.
    if (rel.ExportarExcel) {
        const QString pasta = pastaDocumentos();
        QString erro;
        if (pasta.isEmpty() || !QDir().mkpath(pasta)) {
            Mensagem(4, QStringLiteral("A pasta de documentos não está definida."));
        } else if (const QString arquivo = pasta + QLatin1String(kPlanilhaFlex);
                   !gravaPlanilhaFlex(arquivo, rel.linhasPlanilha(), &erro)) {
            Mensagem(4, erro);
        } else if (!shell::processStarter().startDetached(QStringLiteral("xdg-open"), {arquivo})) {
            // The file is already saved at this point, so the message tells the operator where to
            // find it.
            Mensagem(3, QStringLiteral("A planilha foi gravada em ") + QDir::toNativeSeparators(arquivo));
        }
    }
    preview(rel);
}

bool gravaPlanilhaFlex(const QString &caminho, const QList<QVariantList> &linhas, QString *erro)
{
    office::Workbook w = office::Workbook::create();
    // Indexes count from 0 and workbook cells from 1, so the titles in linhas[0] land in row 1.
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas[r].size(); ++c) {
            const QVariant &v = linhas[r][c];
            // The stored type decides the cell: doubles become numbers, while dates arrive as
            // dd/MM/yyyy text and stay text. A 0 is written as a number; only invalid or empty
            // values are left out.
            if (v.typeId() == QMetaType::Double)
                w.setNumber(r + 1, c + 1, v.toDouble());
            else if (v.isValid() && !v.toString().isEmpty())
                w.setText(r + 1, c + 1, v.toString());
        }
    return w.save(caminho, erro);
}

} // namespace krd::reports
