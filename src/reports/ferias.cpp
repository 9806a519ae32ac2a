/*
 * Builds the holiday documents: one row of 65 columns for each person whose holiday falls in the
 * chosen month. GerarFerias runs the query composed by consultaFerias, loads the tax brackets,
 * event catalogue and terminations once with dadosFerias, and then calls linhaFerias for each row
 * found. linhaFerias takes the shared entity and servant block, adjusts it to this workbook, and
 * adds the payslip lines and totals that detalheFerias computes. The finished list goes to the
 * context's documentos callback in a single call, so nothing is handed over before the last row is
 * ready.
 */
#include "reports/ferias.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/dm.h"
#include "data/dm_filtro.h"
#include "data/principal.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/dataset.h"
#include "platform/sql/connection.h"
#include "reports/contratos.h"
#include "reports/recibos.h"
#include "selection/estado_selecao.h"

#include <exception>

namespace krd::reports {

// The order must match the row built by linhaFerias: 27 entity and servant columns, 4 for receipt
// value, month and year, 20 detail lines and 14 closing columns, 65 in all. kLinhasDetalheFerias
// has to equal the number of LINHA columns, or everything after them shifts.
const char *const kCamposFerias[65] = {
    "NOME_CONTRATANTE",
    "END_CONTRATANTE",
    "NUM_CONTRATANTE",
    "CEP_CONTRATANTE",
    "BAIRRO_CONTRATANTE",
    "CIDADE_CONTRATANTE",
    "UF_CONTRATANTE",
    "CNPJ_CONTRATANTE",
    "MATRICULA",
    "NOME_CONTRATADO",
    "END_CONTRATADO",
    "NUM_CONTRATADO",
    "CEP_CONTRATADO",
    "BAIRRO_CONTRATADO",
    "CIDADE_CONTRATADO",
    "UF_CONTRATADO",
    "CPF_CONTRATADO",
    "RG_CONTRATADO",
    "ORGEXP_CONTRATADO",
    "FUNCAO_CONTRATADO",
    "CARGAHOR_CONTRATADO",
    "ESTCIVIL_CONTRATADO",
    "SALARIOBASE_CONTRATO",
    "SALARIOBASE_EXTENSO",
    "REMUNTOTAL_CONTRATADO",
    "REMUNTOT_EXTENSO",
    "SECRETARIA_CONTRATADO",
    "VALOR_REC",
    "VALOR_REC_EXT",
    "MES",
    "ANO",
    "LINHA01",
    "LINHA02",
    "LINHA03",
    "LINHA04",
    "LINHA05",
    "LINHA06",
    "LINHA07",
    "LINHA08",
    "LINHA09",
    "LINHA10",
    "LINHA11",
    "LINHA12",
    "LINHA13",
    "LINHA14",
    "LINHA15",
    "LINHA16",
    "LINHA17",
    "LINHA18",
    "LINHA19",
    "LINHA20",
    "TOTAL_PROV",
    "TOTAL_DESC",
    "SISTEMA",
    "LOTACAO",
    "SETOR",
    "AQUIS_1",
    "AQUIS_2",
    "GOZO_1",
    "GOZO_2",
    "LIQUIDO",
    "EXTLIQUIDO",
    "DATAPAGTO",
    "FALTAS",
    "ADMISSAO",
};

namespace {

// The payroll columns the document reads (the personnel row gives NUMDEPSF and NUMDEPIR).
const char *const kColunasFolha[] = {
    "ADIANTA",   "REMUNTOT",  "DIAS",       "DIASUT",    "HORAULAS",  "IMPOSTO",   "INSS",
    "IRRF",      "ISS",       "LIQUIDO",    "NUMEXTRA1", "NUMEXTRAS", "NUMFALTAS", "PERCADIANT",
    "PERCADNOT", "PERCEXTR1", "PERCEXTRAS", "PERCGIZ",   "POGIZ",     "SALARIO",   "SALFAM",
    "VALADNOT",  "VALAULAS",  "VALCS",      "VALEXTRA1", "VALEXTRAS", "VALFALTAS", "VALVT",
};

// A column the query does not return reads as an empty text.
QString texto(const ds::DataSet &d, const QString &nome)
{
    const ds::Field *f = d.findField(nome);
    return f ? f->asString() : QString();
}

// Missing and null columns both read as 0. detalheFerias relies on this: its tests against zero
// leave out the line of an amount that is absent just as they do for one that is zero.
double numero(const ds::DataSet &d, const QString &nome)
{
    const ds::Field *f = d.findField(nome);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

QDate data(const ds::DataSet &d, const QString &nome)
{
    const ds::Field *f = d.findField(nome);
    return f && !f->isNull() ? f->asDate() : QDate();
}

QString alinhado(const char *mascara, double valor)
{
    return FormataNumeroAlinhado(QString::fromLatin1(mascara), valor);
}

QString b(int n)
{
    return Espacos(n);
}

double daRescisao(const QVariantMap &m, const char *coluna)
{
    return m.value(QString::fromLatin1(coluna)).toDouble();
}

} // namespace

ConsultaFerias consultaFerias(const selection::SelectionState &e, const QString &entidade)
{
    ConsultaFerias r;
    const QString mes = e.periodo.ComboBoxMes;
    // The name serves as both table and qualifier: entity "01" gives KRDD0116. The personnel and
    // payroll tables carry the month as their file extension instead of .DBF.
    const QString ferias = QStringLiteral("KRDD%1").arg(entidade) + QStringLiteral("16");
    QStringList colunas;
    for (const char *c : kinds::kColunasPessoalDocumento)
        colunas << QStringLiteral("PESSOAL.") + QLatin1String(c);
    for (const char *c : kColunasFolha)
        colunas << QStringLiteral("FOLHA.") + QLatin1String(c);
    // Adds the nine event slots, five columns each: COD1, VALOR1, TEMPO1, PERC1, QUANT1 and so on
    // up to 9. detalheFerias rebuilds these names with the same numbering.
    for (int n = 1; n <= 9; ++n)
        for (const char *c : {"COD", "VALOR", "TEMPO", "PERC", "QUANT"})
            colunas << QStringLiteral("FOLHA.") + QLatin1String(c) + QString::number(n);
    // The alias keeps the payroll's OBS apart from the personnel OBS; detalheFerias reads both,
    // for different marks.
    colunas << QStringLiteral("FOLHA.OBS AS OBS_1");
    for (const char *c : {"ANOFERIAS", "MESFERIAS", "AQUIS1", "AQUIS2", "GOZO1", "GOZO2"})
        colunas << ferias + u'.' + QLatin1String(c);
    // The joins are inner joins, so a person without a payroll row or a holiday row yields no
    // document, and one with two matching holiday rows yields two. Table names cannot be bound as
    // parameters, which is why entity and month are put into the text here while the filter values
    // are bound.
    QStringList linhas{QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n")),
                       QStringLiteral("FROM \"KRDD%1").arg(entidade) + QStringLiteral("01.") + mes +
                           QStringLiteral("\" PESSOAL INNER JOIN \"KRDD%1").arg(entidade) +
                           QStringLiteral("02.") + mes +
                           QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA) INNER JOIN \"") +
                           ferias + QStringLiteral(".DBF\" ") + ferias + QStringLiteral(" ON (") + ferias +
                           QStringLiteral(".MATRICULA = PESSOAL.MATRICULA)")};
    const QString condFerias =
        QStringLiteral("(%1.ANOFERIAS = :ANOFERIAS AND %1.MESFERIAS = :MESFERIAS)").arg(ferias);
    const int indice = e.documento.ComboBoxMes_Ferias;
    // The combo index counts from 0: index 4 gives "05". No selection (-1) gives "00", which is
    // not a calendar month.
    const QString mesFerias = QStringLiteral("%1").arg(indice < 0 ? 0 : indice + 1, 2, 10, QLatin1Char('0'));
    const kinds::FiltroDocumento filtro = kinds::filtroDocumento(e);
    r.parametros.insert(filtro.parametros);
    // When the filter reports a message, sql stays empty, so the caller has to test mensagem
    // before it uses the query.
    if (!filtro.mensagem.isEmpty()) {
        r.mensagem = filtro.mensagem;
        return r;
    }
    QStringList partes = filtro.partes;
    const int item = e.filtro.RadioGroupMatUnica;
    if (item == 0 || item == 1) {
        partes << condFerias;
        r.parametros.insert(QStringLiteral("ANOFERIAS"), e.documento.EditAno);
        r.parametros.insert(QStringLiteral("MESFERIAS"), mesFerias);
        linhas << QStringLiteral("WHERE ") + partes.join(QStringLiteral(" AND "));
        linhas << QStringLiteral("ORDER BY PESSOAL.NOME");
    }
    r.sql = linhas.join(u'\n');
    return r;
}

// Builds the payslip in a fixed order: fixed earnings, termination earnings, fixed deductions,
// termination deductions, then event slots. It sums the totals and finally folds the list if it is
// too long for the workbook. The order decides which lines survive the folding, so moving a block
// changes what gets merged.
DetalheFerias detalheFerias(const ds::DataSet &linha, const DadosFerias &d)
{
    auto n = [&](const char *c) { return numero(linha, QString::fromLatin1(c)); };
    auto t = [&](const char *c) { return texto(linha, QString::fromLatin1(c)); };
    const QString obsFolha = t("OBS_1");
    const QString obsPessoal = t("OBS");
    QList<LinhaDetalhe> itens;
    // A line is the prefix padded to 5, the label padded to 42, the middle part and the amount.
    // The signless amount and the desconto flag are kept beside the text because the totals and
    // the folding work on them, not on the text.
    auto item = [&](const QString &prefixo, const QString &rotulo, const QString &meio, double valor,
                    bool desconto) {
        itens << LinhaDetalhe{CompletaDireita(prefixo, 5) + CompletaDireita(rotulo, 42) + meio +
                                  alinhado("###,##0.00", valor),
                              valor, desconto};
    };
    const QString fixo = QStringLiteral(" --");
    // The entity's OBS may carry its own label for an item under a mark such as "HA="; a blank
    // result falls back to the default. The default is read as UTF-8 because of its accents.
    auto marca = [&](const char *m, const char *padrao) {
        const QString s = LeMarcaObs(d.obsEntidade, QString::fromLatin1(m)).trimmed();
        return s.isEmpty() ? QString::fromUtf8(padrao) : s;
    };

    // Earnings.
    if (n("SALARIO") != 0) {
        const QString sis = t("SISTEMA").trimmed();
        QString rotulo;
        // The mark depends on the employment type: SISTEMA "3" looks for "SAL3=", and an empty
        // result gives the standard label.
        if (sis.size() == 1 && sis[0] >= u'1' && sis[0] <= u'9') {
            rotulo = LeMarcaObs(d.obsEntidade, QStringLiteral("SAL") + sis + u'=');
            if (rotulo.isEmpty())
                rotulo = QStringLiteral("SALÁRIO BASE");
        }
        item(fixo, rotulo, alinhado("######", n("DIASUT")) + b(6), n("SALARIO"), false);
    }
    if (n("VALAULAS") != 0)
        item(fixo, marca("HA=", "HORAS AULAS"), alinhado("######", n("HORAULAS")) + b(6), n("VALAULAS"),
             false);
    auto extras = [&](const char *valor, const char *perc, const char *num) {
        if (n(valor) == 0)
            return;
        // A quantity below 1 is taken as thousandths, so 0.02 is shown as 20, and 20 is also shown
        // as 20. The label shows the surcharge alone: a PERC of 150 prints "HORAS EXTRAS 50%".
        const double h = n(num) < 1 ? n(num) * 1000 : n(num);
        item(fixo, QStringLiteral("HORAS EXTRAS ") + floatToStr(n(perc) - 100) + u'%',
             alinhado("######", h) + b(6), n(valor), false);
    };
    extras("VALEXTRAS", "PERCEXTRAS", "NUMEXTRAS");
    extras("VALEXTRA1", "PERCEXTR1", "NUMEXTRA1");
    if (n("VALADNOT") != 0)
        item(fixo, QStringLiteral("ADICIONAL NOTURNO"),
             alinhado("##0.00", n("PERCADNOT")) + QStringLiteral("% ") + b(3), n("VALADNOT"), false);
    if (n("POGIZ") != 0)
        item(fixo, marca("PO=", "PÓ DE GIZ"), alinhado("######", n("PERCGIZ")) + b(6), n("POGIZ"), false);
    if (n("SALFAM") != 0)
        item(fixo, QStringLiteral("SALÁRIO FAMILIA"), alinhado("######", n("NUMDEPSF")) + b(6), n("SALFAM"),
             false);

    // Termination earnings.
    const auto resc = d.rescisoes.constFind(t("MATRICULA").trimmed());
    // Both conditions are needed: the payroll's note must say RESCISAO and a termination record
    // must exist. The second one also guards the dereference of resc here and again in the
    // deductions.
    const bool rescisao = obsFolha.contains(QLatin1String("RESCISAO")) && resc != d.rescisoes.cend();
    if (rescisao) {
        const QVariantMap &r = *resc;
        if (daRescisao(r, "AVOS13") != 0)
            item(fixo, QStringLiteral("RESC.> 13º SALÁRIO"),
                 alinhado("###", daRescisao(r, "AVOS13")) + QStringLiteral("/12") + b(6),
                 daRescisao(r, "SAL13PROP"), false);
        if (daRescisao(r, "FERIASVEN") != 0)
            item(fixo, QStringLiteral("RESC.> FÉRIAS VENCIDAS"), b(12), daRescisao(r, "FERIASVEN"), false);
        if (daRescisao(r, "AVOSFER") != 0)
            item(fixo, QStringLiteral("RESC.> FÉRIAS PROPORC."),
                 alinhado("###", daRescisao(r, "AVOSFER")) + QStringLiteral("/12") + b(6),
                 daRescisao(r, "FERIASPROP"), false);
        if (daRescisao(r, "ADICFERIAS") != 0)
            item(fixo, QStringLiteral("RESC.> ADICIONAL DE FÉRIAS"), b(12), daRescisao(r, "ADICFERIAS"),
                 false);
        if (daRescisao(r, "AVISOPREV") != 0)
            item(fixo, QStringLiteral("RESC.> AVISO PRÉVIO"), b(9), daRescisao(r, "AVISOPREV"), false);
    }

    // Deductions. The rates are shown only; the amounts are the payroll's.
    auto taxa = [](const QList<FaixaImposto> &faixas, double base) {
        // A negative index means that no bracket was found; the rate is then shown as 0 and the
        // deduction keeps its line.
        const int i = faixaDasQuatroPrimeiras(faixas, base);
        return i < 0 ? 0.0 : faixas[i].ALIQUOTA;
    };
    // The mark "/1" in the payroll's note hides the rate. The 8 blanks take the place of the
    // six-character number and "% ", so the amount stays in its column. The marks "/3" and "/4" do
    // the same for IMPOSTO and ISS.
    if (n("INSS") != 0)
        item(fixo, QStringLiteral("I N S S"),
             obsFolha.contains(QLatin1String("/1"))
                 ? b(8) + b(19)
                 : alinhado("##0.00", taxa(d.faixasInss, n("REMUNTOT"))) + QStringLiteral("% ") + b(19),
             n("INSS"), true);
    if (n("IRRF") != 0) {
        QString meio;
        if (obsFolha.contains(QLatin1String("/2"))) {
            // With "/2" the rate is blanked but the number of dependants stays: 7 blanks replace
            // the six-character rate and its percent sign.
            meio = b(7) + alinhado("0", n("NUMDEPIR")) + b(19);
        } else {
            // The tax base is rebuilt here just to find the bracket whose rate is printed; the
            // amount on the line remains the payroll's IRRF.
            EntradaBaseIRRF e;
            valoresDaFolha(e, n);
            e.NUMDEPIR = n("NUMDEPIR");
            e.deducaoPorDependente = d.deducaoDependente;
            e.INSS = n("INSS");
            e.IMPOSTO = n("IMPOSTO");
            e.obsPessoal = obsPessoal;
            e.deducaoIrAp = deducaoIrAp(d.textoEntidade);
            meio = alinhado("##0.00", taxa(d.faixasIrrf, baseIRRF(e))) + u'%' + alinhado("0", n("NUMDEPIR")) +
                   b(19);
        }
        item(fixo, QStringLiteral("I R R F"), meio, n("IRRF"), true);
    }
    if (n("VALFALTAS") != 0)
        item(fixo, QStringLiteral("FALTAS"), alinhado("######", n("NUMFALTAS")) + b(21), n("VALFALTAS"),
             true);
    if (n("ADIANTA") != 0)
        item(fixo, QStringLiteral("ADIANTAMENTO"), alinhado("######", n("PERCADIANT")) + b(21), n("ADIANTA"),
             true);
    if (n("IMPOSTO") != 0)
        item(fixo, d.nomeImpost.trimmed().isEmpty() ? QStringLiteral("IMPOSTO") : d.nomeImpost,
             obsFolha.contains(QLatin1String("/3"))
                 ? b(8) + b(19)
                 : alinhado("##0.00", d.percImpost) + QStringLiteral("% ") + b(19),
             n("IMPOSTO"), true);
    if (n("ISS") != 0)
        item(fixo, QStringLiteral("I. S. S."),
             obsFolha.contains(QLatin1String("/4"))
                 ? b(8) + b(19)
                 : alinhado("##0.00", d.percIss) + QStringLiteral("% ") + b(19),
             n("ISS"), true);
    if (n("VALVT") != 0)
        item(fixo, QStringLiteral("VALE TRANSPORTE"), b(6) + b(21), n("VALVT"), true);
    if (n("VALCS") != 0)
        item(fixo, QStringLiteral("CONT. SINDICAL"), b(6) + b(21), n("VALCS"), true);
    if (rescisao) {
        const QVariantMap &r = *resc;
        if (daRescisao(r, "INSS13") != 0)
            item(fixo, QStringLiteral("RESC.> INSS 13º"), b(8) + b(19), daRescisao(r, "INSS13"), true);
        if (daRescisao(r, "IMPOSTO13") != 0)
            item(fixo, QStringLiteral("RESC.> IMPOSTO 13º"), b(8), daRescisao(r, "IMPOSTO13"), true);
        if (daRescisao(r, "IRRF13") != 0)
            item(fixo, QStringLiteral("RESC.> IRRF 13º"), b(8), daRescisao(r, "IRRF13"), true);
        if (daRescisao(r, "IRRFFER") != 0)
            item(fixo, QStringLiteral("RESC.> IRRF FÉRIASº"), b(8), daRescisao(r, "IRRFFER"), true);
    }

    // The payroll's event slots: the catalogue's nature says the kind; an event the catalogue does not hold,
    // or of another nature, gives no line.
    for (int s = 1; s <= 9; ++s) {
        const QString i = QString::number(s);
        const double valor = numero(linha, QStringLiteral("VALOR") + i);
        if (valor == 0)
            continue;
        const QString codigo = texto(linha, QStringLiteral("COD") + i);
        // The code is trimmed for the lookup because dadosFerias stores trimmed keys; the printed
        // line keeps the code as the payroll holds it.
        const auto ev = d.eventos.constFind(codigo.trimmed());
        if (ev == d.eventos.cend())
            continue;
        const bool desconto = ev->natureza == QLatin1String("D");
        if (!desconto && ev->natureza != QLatin1String("P"))
            continue;
        const double tempo = numero(linha, QStringLiteral("TEMPO") + i);
        const double perc = numero(linha, QStringLiteral("PERC") + i);
        const double quant = numero(linha, QStringLiteral("QUANT") + i);
        QString meio;
        // The first nonzero quantity wins, in the order time, percentage, count. A slot with TEMPO
        // 5 and PERC 10 shows the 5 with a "T" and does not mention the percentage.
        if (tempo != 0)
            meio = alinhado("######", tempo) + QStringLiteral("T ");
        else if (perc != 0)
            meio = alinhado("##0.00", perc) + QStringLiteral("% ");
        else if (quant != 0)
            meio = alinhado("######", quant) + QStringLiteral("Q ");
        else
            meio = alinhado("######", quant) + b(2);
        // The middle part is meant to be 12 characters wide for an earning (6 + 2 + 4) and 27 for
        // a deduction (6 + 2 + 19), which puts the amounts in two columns. The OUTROS lines below
        // use the same 12 and 27.
        item(u' ' + codigo, ev->descricao, meio + b(desconto ? 19 : 4), valor, desconto);
    }

    DetalheFerias r;
    // The totals are taken from the full list before any folding, so they cover the merged items
    // as well.
    for (const LinhaDetalhe &l : itens)
        (l.desconto ? r.descontos : r.proventos) += l.valor;
    // A list that fits exactly is left alone. Beyond the limit the tail is merged into one or two
    // OUTROS lines, so the result has exactly kLinhasDetalheFerias lines.
    if (itens.size() > kLinhasDetalheFerias) {
        auto outros = [&](bool desconto, double valor) {
            return LinhaDetalhe{CompletaDireita(fixo, 5) + CompletaDireita(QStringLiteral("OUTROS"), 42) +
                                    b(desconto ? 27 : 12) + alinhado("###,##0.00", valor),
                                valor, desconto};
        };
        auto soma = [&](qsizetype de, bool desconto) {
            double s = 0;
            for (qsizetype k = de; k < itens.size(); ++k)
                if (itens[k].desconto == desconto)
                    s += itens[k].valor;
            return s;
        };
        // Compares the items past the limit with the last one inside it, which will be merged too.
        // If all are of one kind, a single OUTROS line is enough; otherwise one is needed for each
        // kind.
        bool ambos = false;
        for (qsizetype k = kLinhasDetalheFerias; k < itens.size(); ++k)
            ambos = ambos || itens[k].desconto != itens[kLinhasDetalheFerias - 1].desconto;
        if (!ambos) {
            const bool desconto = itens[kLinhasDetalheFerias - 1].desconto;
            const double s = soma(kLinhasDetalheFerias - 1, desconto);
            itens = itens.mid(0, kLinhasDetalheFerias - 1);
            itens << outros(desconto, s);
        } else {
            const double p = soma(kLinhasDetalheFerias - 2, false);
            const double q = soma(kLinhasDetalheFerias - 2, true);
            itens = itens.mid(0, kLinhasDetalheFerias - 2);
            itens << outros(false, p) << outros(true, q);
        }
    }
    r.linhas = itens;
    return r;
}

kinds::LinhaDocumento linhaFerias(const ds::DataSet &entidade, const ds::DataSet &linha, const DadosFerias &d,
                                  const NomesServidor &nomes)
{
    // Every value is computed before a cell is written.
    const DetalheFerias det = detalheFerias(linha, d);
    const double liquido = numero(linha, QStringLiteral("LIQUIDO"));
    kinds::LinhaDocumento bloco = blocoEntidadeServidor(entidade, linha, 34);
    // The names looked up by GerarFerias replace the function and secretariat that the shared
    // block read from the row. The indexes follow kCamposEntidadeServidor, where FUNCAO_CONTRATADO
    // is 19 and SECRETARIA_CONTRATADO is 26.
    bloco[19] = nomes.funcao;
    bloco[26] = nomes.secretaria;
    // This workbook has no CGF column: the CNPJ moves to column 8 and the registration takes column 9.
    bloco[7] = bloco[8];
    bloco[8] = texto(linha, QStringLiteral("MATRICULA"));
    kinds::LinhaDocumento l = bloco;
    // The two receipt value columns are filled with zero, as figures and in words.
    l.insert(l.end(), {formataValor(0), valorExtenso(0), d.mes, d.ano});
    // Unused lines are pushed as empty optionals instead of being skipped, so the totals after
    // them stay in their columns.
    for (int i = 0; i < kLinhasDetalheFerias; ++i)
        l.push_back(i < det.linhas.size() ? std::optional<QString>(det.linhas[i].texto) : std::nullopt);
    // Printed as two groups of three: "001002" becomes "001-002".
    const QString lotacao = texto(linha, QStringLiteral("LOTACAO"));
    l.insert(l.end(), {
                          alinhado("###,##0.00", det.proventos),
                          alinhado("###,##0.00", det.descontos),
                          texto(linha, QStringLiteral("SISTEMA")),
                          lotacao.left(3) + u'-' + lotacao.mid(3, 3),
                          nomes.setor,
                          DataCurta(data(linha, QStringLiteral("AQUIS1"))),
                          DataCurta(data(linha, QStringLiteral("AQUIS2"))),
                          DataCurta(data(linha, QStringLiteral("GOZO1"))),
                          DataCurta(data(linha, QStringLiteral("GOZO2"))),
                          alinhado("###,##0.00", liquido),
                          valorExtenso(liquido),
                          dataPorExtenso(d.hoje),
                          alinhado("00", numero(linha, QStringLiteral("NUMFALTAS"))),
                          DataCurta(data(linha, QStringLiteral("DTADMISSAO"))),
                      });
    return l;
}

namespace {

// The table name is quoted because it contains a dot before its extension or month.
sql::Result seleciona(kinds::Context &c, const QString &tabela, const QString &colunas = QStringLiteral("*"))
{
    return c.connection->select(QStringLiteral("SELECT %1 FROM \"%2\" T").arg(colunas, tabela));
}

// Names are raised to upper case so that lookups do not depend on how the driver reports them. A
// row shorter than the column list gives null values for the rest.
QVariantMap mapa(const sql::Result &r, const QVariantList &l)
{
    QVariantMap m;
    for (int i = 0; i < r.columns.size(); ++i)
        m.insert(r.columns[i].name.toUpper(), l.value(i));
    return m;
}

// The month's tables and the catalogue the lines read; a table the month does not have reads as empty.
DadosFerias dadosFerias(kinds::Context &c, const ds::DataSet &entidade)
{
    DadosFerias d;
    d.obsEntidade = texto(entidade, QStringLiteral("OBS"));
    d.textoEntidade = texto(entidade, QStringLiteral("TEXTO"));
    d.nomeImpost = texto(entidade, QStringLiteral("NOMEIMPOST"));
    d.percImpost = numero(entidade, QStringLiteral("PERCIMPOST"));
    d.percIss = numero(entidade, QStringLiteral("PERCISS"));
    // This month selects the tables to read; the month name printed in the document is set later
    // by GerarFerias from the main window.
    const QString mes = c.selection.periodo.ComboBoxMes;
    auto faixas = [&](const QString &tabela) {
        QList<FaixaImposto> f;
        // Each table has its own try block, so a failed read leaves that part empty and the others
        // still load. Empty brackets affect the printed rates, not the amounts.
        try {
            for (const QVariantList &l :
                 seleciona(c, tabela, QStringLiteral("VALINF, VALSUP, ALIQUOTA")).rows)
                f << FaixaImposto{l.value(0).toDouble(), l.value(1).toDouble(), l.value(2).toDouble()};
        } catch (const std::exception &) {
        }
        return f;
    };
    d.faixasInss = faixas(QStringLiteral("KRDD9907.") + mes);
    d.faixasIrrf = faixas(QStringLiteral("KRDD9908.") + mes);
    try {
        for (const QVariantList &l :
             seleciona(c, QStringLiteral("KRDD9909.") + mes, QStringLiteral("DESCRICAO, VALOR")).rows)
            if (l.value(0).toString().trimmed() == QLatin1String("DEDUCAO POR DEP.IRRF") &&
                !d.deducaoDependente)
                d.deducaoDependente = l.value(1).toDouble();
    } catch (const std::exception &) {
    }
    try {
        // Keys and natures are trimmed because detalheFerias compares them exactly. If a code is
        // repeated, the later row replaces the earlier one.
        for (const QVariantList &l :
             seleciona(c, QStringLiteral("KRDD9910.DBF"), QStringLiteral("CODIGO, DESCRICAO, NATUREZA")).rows)
            d.eventos.insert(l.value(0).toString().trimmed(),
                             {l.value(1).toString(), l.value(2).toString().trimmed()});
    } catch (const std::exception &) {
    }
    try {
        const sql::Result r =
            seleciona(c, QStringLiteral("KRDD%1").arg(c.entityCode) + QStringLiteral("28.DBF"));
        for (const QVariantList &l : r.rows) {
            const QVariantMap m = mapa(r, l);
            const QString matricula = m.value(QStringLiteral("MATRICULA")).toString().trimmed();
            // A person with several termination rows keeps the first one read. The trimmed
            // registration is the key detalheFerias searches with.
            if (!d.rescisoes.contains(matricula))
                d.rescisoes.insert(matricula, m);
        }
    } catch (const std::exception &) {
    }
    return d;
}

} // namespace

void GerarFerias(kinds::Context &c)
{
    // The callback and the connection are checked at the start, so no query runs when its result
    // could not be delivered.
    if (!DM || !DM_FILTRO || !Frm_Principal || !c.connection || !c.documentos)
        return;
    const selection::SelectionState &e = c.selection;
    const ConsultaFerias q = consultaFerias(e, c.entityCode);
    if (!q.mensagem.isEmpty()) {
        Mensagem(4, q.mensagem);
        return;
    }
    sql::Query &p = DM_FILTRO->Qry_Pagto;
    kinds::preparaConsulta(p, q.sql, q.parametros);
    p.open();
    // An empty result ends the run before the month's tables are loaded.
    if (p.eof()) {
        Mensagem(4, QString::fromUtf8(kSemFerias));
        return;
    }
    ds::DataSet &entidade = DM->Tab_Prefeituras;
    DadosFerias dados = dadosFerias(c, entidade);
    // These three values are not filled by dadosFerias and must be set before the loop, because
    // linhaFerias copies them into each row.
    dados.mes = nomeMes(Frm_Principal->mes());
    dados.ano = Frm_Principal->ano();
    dados.hoje = QDate::currentDate();
    const CadastrosMes cadastros = leCadastrosMes(c);
    // These are references into cadastros, which therefore has to stay alive until the loop ends.
    const QHash<QString, QString> &cargos = cadastros.cargos;
    const QHash<QString, QString> &lotacoes = cadastros.lotacoes;
    std::vector<kinds::LinhaDocumento> linhas;
    for (p.first(); !p.eof(); p.next()) {
        // The department code gives two names: for "001002" the secretariat is looked up under
        // "001000" and the sector under "001002". A code that is not found gives an empty name,
        // and the document is still produced.
        const QString lotacao = texto(p, QStringLiteral("LOTACAO")).trimmed();
        const NomesServidor nomes{cargos.value(texto(p, QStringLiteral("FUNCAO")).trimmed()),
                                  lotacoes.value(lotacao.left(3) + QStringLiteral("000")),
                                  lotacoes.value(lotacao)};
        linhas.push_back(linhaFerias(entidade, p, dados, nomes));
    }
    QStringList campos;
    for (const char *x : kCamposFerias)
        campos << QString::fromUtf8(x);
    c.documentos(kinds::MembroOffice::Ferias, campos, linhas);
}

} // namespace krd::reports
