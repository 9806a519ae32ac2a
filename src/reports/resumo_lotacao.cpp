/*
 * Builds the payroll summary by department: earnings, deductions, taxes, net pay and bond counts
 * per LOTACAO, per secretaria (the first three characters of LOTACAO) and for the whole selection.
 * The run method sorts the selected rows by LOTACAO, loads the event catalogue and, depending on
 * the settings, the terminations and extended events, and has the totals calculated before the
 * report object exists. The report then holds one small record per row, whose only work is to
 * trigger the group breaks. The band handlers look up the finished totals by department code
 * instead of adding while printing. The member (Completo or Vinculos) decides which columns exist,
 * which sources count and how the bonds are written, so it has to be the same in the calculation
 * and in the report.
 */
#include "reports/resumo_lotacao.h"

#include "common/dates.h"
#include "common/numberformat.h"
#include "data/leitura_campos.h"
#include "data/principal.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/folha_pagamento.h"
#include "reports/preview.h"

#include <numeric>

namespace krd::reports {

namespace {

const QString kMoeda = QStringLiteral("#,##0.00");

// Adds a slot's value by the catalogue's nature of its code; an unknown code or another nature adds nothing.
void somaEvento(const ReferenciasResumo &r, const QString &codigo, double valor, TotaisLotacao &t)
{
    if (codigo.isEmpty())
        return;
    const auto e = r.eventos.constFind(codigo);
    if (e == r.eventos.constEnd())
        return;
    if (e->NATUREZA == QLatin1String("P"))
        t.proventos += valor;
    else if (e->NATUREZA == QLatin1String("D"))
        t.descontos += valor;
}

} // namespace

// Terminations whose DTAFAST lies in the period, both ends included, keyed by trimmed MATRICULA.
// The file name carries the entity code; when the file does not exist the result is empty, and the
// summary then simply adds no termination amounts.
QHash<QString, RescisaoResumo> rescisoesDoPeriodo(sql::Connection &db, const QString &entidade,
                                                  const QDate &inicio, const QDate &fim)
{
    QHash<QString, RescisaoResumo> out;
    const QString arquivo = QStringLiteral("KRDD") + entidade + QStringLiteral("28.DBF");
    if (!kinds::existeArquivo(db.folder(), arquivo))
        return out;
    const sql::Result r = db.select(
        QStringLiteral(
            "SELECT MATRICULA, SAL13PROP, FERIASVEN, FERIASPROP, ADICFERIAS, AVISOPREV, INSS13, IMPOSTO13, "
            "IRRF13, IRRFFER FROM \"") +
            arquivo + QStringLiteral("\" RESC WHERE (DTAFAST BETWEEN :DIAINI1 and :DIAFIM1)"),
        {{QStringLiteral("DIAINI1"), inicio}, {QStringLiteral("DIAFIM1"), fim}});
    for (const QVariantList &l : r.rows) {
        const QString m = l.value(0).toString().trimmed();
        // One termination per servant: the first row returned stays and later ones for the same
        // MATRICULA are dropped, not summed.
        if (out.contains(m))
            continue;
        // Matched by position: columns 1 to 9 of the SELECT fill the members of RescisaoResumo in
        // their declared order. A change to the column list has to be made in the struct as well,
        // or amounts land in the wrong member without any error.
        out.insert(m, {l.value(1).toDouble(), l.value(2).toDouble(), l.value(3).toDouble(),
                       l.value(4).toDouble(), l.value(5).toDouble(), l.value(6).toDouble(),
                       l.value(7).toDouble(), l.value(8).toDouble(), l.value(9).toDouble()});
    }
    return out;
}

namespace {

// One row into its group's totals.
void acumulaLinha(TotaisLotacao &t, const QVariantMap &l, const ReferenciasResumo &r, MembroResumo m)
{
    // Counts rows, so a MATRICULA that comes twice in the selection counts twice.
    ++t.quantidade;
    for (int i = 1; i <= 9; ++i)
        somaEvento(r, l.value(QStringLiteral("COD%1").arg(i)).toString().trimmed(),
                   l.value(QStringLiteral("VALOR%1").arg(i)).toDouble(), t);
    // A bond that is not a whole number 1..9 counts nowhere.
    bool ok = false;
    const int vinculo = texto(l, "SISTEMA").toInt(&ok);
    // Bond n is kept at index n - 1: SISTEMA "3" raises vinculos[2].
    if (ok && vinculo >= 1 && vinculo <= 9)
        ++t.vinculos[size_t(vinculo - 1)];
    const QString matricula = texto(l, "MATRICULA");
    // Slots 11 to 17 live in a separate table by MATRICULA and count only for the complete member.
    // The run method loads novosEventos under this same condition, so the two tests must change
    // together.
    if (m == MembroResumo::Completo && r.eventosEstendidos) {
        const auto novos = r.novosEventos.constFind(matricula);
        if (novos != r.novosEventos.constEnd())
            for (int i = 11; i <= 17; ++i)
                somaEvento(r, novos->value(QStringLiteral("COD%1").arg(i)).toString().trimmed(),
                           novos->value(QStringLiteral("VALOR%1").arg(i)).toDouble(), t);
    }
    // These columns are earnings by definition and go in without consulting the catalogue, unlike
    // the coded slots above. The next list does the same for deductions.
    for (const char *c : {"SALARIO", "VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "POGIZ", "SALFAM"})
        t.proventos += numero(l, c);
    for (const char *c : {"INSS", "IRRF", "VALFALTAS", "ADIANTA", "IMPOSTO", "ISS", "VALVT", "VALCS"})
        t.descontos += numero(l, c);
    // INSS, IRRF and IMPOSTO are already inside descontos; here they are kept apart for their own
    // columns, so adding them to descontos again would double them.
    t.inss += numero(l, "INSS");
    t.irrf += numero(l, "IRRF");
    t.imposto += numero(l, "IMPOSTO");
    if (m == MembroResumo::Completo)
        t.salarioBase += numero(l, "SALARIO");
    // The net comes from the row's own LIQUIDO and is not worked out as proventos minus descontos.
    t.liquido += numero(l, "LIQUIDO");
    // Termination amounts join only when the option is 1 or 2, OBS_1 contains RESCISAO in capitals
    // and the row's net is above zero. With AVISOPREV 1000 and INSS13 80, and the other amounts
    // zero, proventos grows by 1000 and both descontos and inss by 80, while liquido stays as the
    // row gave it.
    if ((r.opcaoRescisao == 1 || r.opcaoRescisao == 2) &&
        l.value(QStringLiteral("OBS_1")).toString().contains(QLatin1String("RESCISAO")) &&
        numero(l, "LIQUIDO") > 0) {
        const auto resc = r.rescisoes.constFind(matricula);
        if (resc != r.rescisoes.constEnd()) {
            t.proventos +=
                resc->SAL13PROP + resc->FERIASVEN + resc->FERIASPROP + resc->ADICFERIAS + resc->AVISOPREV;
            t.descontos += resc->INSS13 + resc->IMPOSTO13 + resc->IRRF13 + resc->IRRFFER;
            t.inss += resc->INSS13;
            t.imposto += resc->IMPOSTO13;
            t.irrf += resc->IRRF13 + resc->IRRFFER;
        }
    }
}

} // namespace

// Takes the whole list as one group: LOTACAO is not looked at, so the caller has to pass rows that
// belong together.
TotaisLotacao totalizaGrupo(const QList<QVariantMap> &linhas, const ReferenciasResumo &r, MembroResumo m)
{
    TotaisLotacao t;
    for (const QVariantMap &l : linhas)
        acumulaLinha(t, l, r, m);
    return t;
}

// Writes the nine bond counts in the member's style. With 3 servants in bond 1 and 2 in bond 3,
// Vinculos gives nine four-digit counts, "0003;0000;0002;" and so on, where the position tells the
// bond; Completo gives "1.3", the numbers of the bonds present without their counts.
QString rotuloVinculos(const std::array<int, 9> &vinculos, MembroResumo m)
{
    QStringList partes;
    for (size_t i = 0; i < vinculos.size(); ++i) {
        if (m == MembroResumo::Vinculos)
            partes << formatFloat(u"0000", vinculos[i]);
        else if (vinculos[i] != 0)
            partes << QString::number(i + 1);
    }
    return partes.join(m == MembroResumo::Vinculos ? QLatin1Char(';') : QLatin1Char('.'));
}

QString percentual(double parte, double total)
{
    // Avoids dividing by zero, for instance when the selection's net adds up to nothing. Otherwise
    // 3 out of 12 becomes 25 before formatting.
    if (total == 0)
        return QStringLiteral("0,00%");
    return formatFloat(kMoeda, parte / total * 100) + QLatin1Char('%');
}

// For callers that hold plain maps: copies them into the column store and hands over to the other
// overload, so both entries share one calculation.
ResumoLotacao calculaResumoLotacao(const QList<QVariantMap> &linhas, const ReferenciasResumo &r,
                                   MembroResumo m)
{
    kinds::LinhasSelecionadas l;
    for (const QVariantMap &linha : linhas)
        l.acrescenta(linha);
    std::vector<qsizetype> todas(size_t(l.size()));
    // The identity order: three rows give 0, 1, 2, which keeps the list's own sequence.
    std::iota(todas.begin(), todas.end(), 0);
    return calculaResumoLotacao(l, todas, r, m);
}

// One pass puts each row into two groups: LOTACAO "001002" counts in sector "001002" and in
// secretaria "001". Groups come into being on first use, so the sums do not need sorted rows; only
// the printing does.
ResumoLotacao calculaResumoLotacao(const kinds::LinhasSelecionadas &linhas,
                                   const std::vector<qsizetype> &ordem, const ReferenciasResumo &r,
                                   MembroResumo m)
{
    ResumoLotacao out;
    out.linhas = int(ordem.size());
    // Each group's rows in the order given: its sums add up as they did over a list of the group's rows.
    for (const qsizetype i : ordem) {
        const QVariantMap l = linhas.mapa(i);
        const QString lotacao = texto(l, "LOTACAO");
        acumulaLinha(out.secretarias[lotacao.left(3)], l, r, m);
        acumulaLinha(out.setores[lotacao], l, r, m);
        out.totalLiquido += numero(l, "LIQUIDO");
    }
    // The grand total is gathered from the sectors alone. Each row is also in a secretaria, so
    // adding those too would count it twice.
    for (auto it = out.setores.cbegin(); it != out.setores.cend(); ++it) {
        const TotaisLotacao &t = it.value();
        TotaisLotacao &g = out.relatorio;
        g.proventos += t.proventos;
        g.descontos += t.descontos;
        g.inss += t.inss;
        g.irrf += t.irrf;
        g.imposto += t.imposto;
        g.salarioBase += t.salarioBase;
        for (size_t i = 0; i < g.vinculos.size(); ++i)
            g.vinculos[i] += t.vinculos[i];
    }
    // Not summed in the loop above: the row count and the running net are used directly. They are
    // also the bases of the percentages, so the total line and the percentages rest on the same
    // figures.
    out.relatorio.quantidade = out.linhas;
    out.relatorio.liquido = out.totalLiquido;
    return out;
}

// Lays out the bands and ties the handlers to totals already calculated; no payroll data is read
// here. The caller still has to append the records to Qry_Pessoal before previewing.
TRel_ResLotacao::TRel_ResLotacao(MembroResumo membro, const selection::SelectionState &estado,
                                 DadosRelatorio dados, ResumoLotacao resumo)
    : TRel_Geral(membro == MembroResumo::Completo ? QStringLiteral("Rel_ResLotacao")
                                                  : QStringLiteral("RelResLotacaoP")),
      Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_membro(membro), m_dados(std::move(dados)),
      m_resumo(std::move(resumo))
{
    title = QStringLiteral("Resumo da Folha por Lotação");
    page.landscape = true;
    const double largura = page.width() - page.leftMargin - page.rightMargin;
    // The order of these fields is the order of the values that run passes to appendRecord; a
    // field added here needs its value at the same place there.
    for (const char *c :
         {"MATRICULA", "LOTACAO", "SECRETARIA3", "CODSECRETARIA", "SECRETARIA", "CODSETOR", "LOOKNOMELOT"})
        Qry_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 80);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 40;
    QRLabelEmpresa =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 600, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 0, 20, 700, 16,
                            QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO POR LOTAÇÃO - ") +
                                estado.periodo.NomeMesSelecionado + QStringLiteral("/") + estado.periodo.Ano);
    QRLabelMes_Ano->font.bold = true;
    if (membro == MembroResumo::Completo) {
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), largura - 80, 0, 40, 16,
               QStringLiteral("Pág.:"));
        QRLabelNum_Pag =
            rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), largura - 40, 0, 40, 16, {}, true);
    }

    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 30, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    // The captions go through the same layout routine as the group and total lines, which keeps
    // each caption over its amounts.
    const Linha cab = linhaDeTotais(ColumnHeaderBand1, QStringLiteral("Cab"), 2);
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelCabLotacao"), 0, 2, 210, 16, QStringLiteral("LOTAÇÃO"));
    cab.qtd->caption = QStringLiteral("QTD");
    // percQtd is null in the bond-count member and stands for the three columns that only the
    // complete one has; salBase and percVal are created together with it.
    if (cab.percQtd) {
        cab.percQtd->caption = QStringLiteral("% QTD");
        cab.salBase->caption = QStringLiteral("SAL. BASE");
        cab.percVal->caption = QStringLiteral("% LÍQ.");
    }
    cab.prov->caption = QStringLiteral("PROVENTOS");
    cab.desc->caption = QStringLiteral("DESCONTOS");
    cab.inss->caption = QStringLiteral("INSS");
    cab.irrf->caption = QStringLiteral("IRRF");
    QRLabel46 = cab.imposto;
    QRLabel46->name = QStringLiteral("QRLabel46");
    QRLabel46->caption =
        m_dados.nomeImpost.trimmed().isEmpty() ? QStringLiteral("IMPOSTO") : m_dados.nomeImpost.trimmed();
    QRLabel46->wordWrap = true; // a long name takes two lines
    QRLabel46->height = 28;
    cab.liq->caption = QStringLiteral("LÍQUIDO");
    cab.vinc->caption = QStringLiteral("VÍNCULOS");

    // The secretaria group is added before the department group, which makes it the outer one.
    // Both print their totals in the opening band, ahead of their rows, which works only because
    // the sums are ready beforehand.
    QRGroup2 = addGroup(QStringLiteral("SECRETARIA3"), 36, 0, QStringLiteral("QRGroup2"));
    QRGroup2->frame.top = true;
    QRLabelNOMESEC = rotulo(QRGroup2, QStringLiteral("QRLabelNOMESEC"), 0, 2, 212, 32);
    QRLabelNOMESEC->font.bold = true;
    QRLabelNOMESEC->wordWrap = true;
    m_sec = linhaDeTotais(QRGroup2, QStringLiteral("SEC"), 2);
    QRGroup1 = addGroup(QStringLiteral("LOTACAO"), 36, 0, QStringLiteral("QRGroup1"));
    QRLabelNOMESET = rotulo(QRGroup1, QStringLiteral("QRLabelNOMESET"), 12, 2, 200, 32);
    QRLabelNOMESET->wordWrap = true;
    m_set = linhaDeTotais(QRGroup1, QStringLiteral("SET"), 2);
    DetailBand1->height = 0;
    // The records serve the group breaks only, so the detail is suppressed for each of them.
    DetailBand1->beforePrint = [](report::Band &b, bool &imprime) {
        b.height = 0;
        imprime = false;
    };
    SummaryBand1 = addBand(report::BandType::Summary, 36, QStringLiteral("SummaryBand1"));
    SummaryBand1->frame.top = true;
    rotulo(SummaryBand1, QStringLiteral("QRLabelTOTAL"), 0, 2, 210, 16, QStringLiteral("TOTAL GERAL"))
        ->font.bold = true;
    m_tot = linhaDeTotais(SummaryBand1, QStringLiteral("TOT"), 2);
    // The names the totals keep in the summary ("QRLabelSBASETOT").
    if (m_tot.salBase)
        m_tot.salBase->name = QStringLiteral("QRLabelSBASETOT");

    beforePrint = [this](report::Report &) {
        // The counter belongs to the report object; without this reset a second run would go on
        // from the last page number of the first.
        m_pagina = 0;
        Qry_Pessoal.first();
    };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        if (QRLabelNum_Pag)
            QRLabelNum_Pag->caption = formatFloat(u"00", ++m_pagina);
    };
    QRGroup2->beforePrint = [this](report::Band &, bool &) {
        const QString cod = Qry_Pessoal.fieldByName(QStringLiteral("CODSECRETARIA"))->asString();
        QRLabelNOMESEC->caption =
            cod + QStringLiteral(" - ") + Qry_Pessoal.fieldByName(QStringLiteral("SECRETARIA"))->asString();
        // The totals are keyed by the first three characters of LOTACAO, so CODSECRETARIA must
        // begin with the same three. A key that is not found raises no error: value() returns a
        // default TotaisLotacao.
        mostra(m_sec, m_resumo.secretarias.value(cod.left(3)));
    };
    QRGroup1->beforePrint = [this](report::Band &, bool &) {
        const QString lot = Qry_Pessoal.fieldByName(QStringLiteral("LOTACAO"))->asString();
        QRLabelNOMESET->caption =
            lot + QStringLiteral(" - ") + Qry_Pessoal.fieldByName(QStringLiteral("LOOKNOMELOT"))->asString();
        mostra(m_set, m_resumo.setores.value(lot));
    };
    SummaryBand1->beforePrint = [this](report::Band &, bool &) {
        mostra(m_tot, m_resumo.relatorio);
        if (m_tot.percQtd) {
            // Set after mostra has filled the line, replacing its calculated percentages; the
            // total therefore shows 100,00% even when the net is zero and percentual would give
            // 0,00%.
            m_tot.percQtd->caption = QStringLiteral("100,00%");
            m_tot.percVal->caption = QStringLiteral("100,00%");
        }
    };
}

// Creates the amount labels of one line from left to right; the order of the calls is the order on
// paper. For the complete member QTD starts at 215, PERCQTD at 247, SALBASE at 301 and PROV at
// 381; without the two extra columns PROV moves up to 247.
TRel_ResLotacao::Linha TRel_ResLotacao::linhaDeTotais(report::Band *b, const QString &sufixo, double y)
{
    const bool completo = m_membro == MembroResumo::Completo;
    // The braces set the pointers to null, and the columns not created stay that way; the checks
    // on percQtd and salBase elsewhere depend on it.
    Linha l{};
    double x = 215;
    auto coluna = [&](const QString &nome, double w) {
        report::Label *r = rotulo(b, QStringLiteral("QRLabel") + nome + sufixo, x, y, w, 16, {}, true);
        x += w;
        return r;
    };
    l.qtd = coluna(QStringLiteral("QTD"), 32);
    if (completo) {
        l.percQtd = coluna(QStringLiteral("PERCQTD"), 54);
        l.salBase = coluna(QStringLiteral("SALBASE"), 80);
    }
    l.prov = coluna(QStringLiteral("PROV"), 82);
    l.desc = coluna(QStringLiteral("DESC"), 80);
    l.inss = coluna(QStringLiteral("INSS"), 72);
    l.irrf = coluna(QStringLiteral("IRRF"), 72);
    l.imposto = coluna(QStringLiteral("Imposto"), 86);
    l.liq = coluna(QStringLiteral("LIQ"), 82);
    if (completo)
        l.percVal = coluna(QStringLiteral("PERCVAL"), 54);
    const double largura = page.width() - page.leftMargin - page.rightMargin;
    // The nine counts of the bond-count member take a line of their own under the amounts.
    const bool abaixo = !completo && b->type() != report::BandType::ColumnHeader;
    // In the bond-count member's bands nine four-digit counts with separators make 44 characters,
    // too wide for what is left beside the amounts. Starting at y 2, the second line ends at 34,
    // inside the 36 of the group and summary bands.
    l.vinc = abaixo ? rotulo(b, QStringLiteral("QRLabelVINC") + sufixo, 215, y + 16, 500, 16)
                    : rotulo(b, QStringLiteral("QRLabelVINC") + sufixo, x + 6, y, largura - x - 6, 16);
    return l;
}

// Writes a group's totals into its labels. Both percentages are shares of the whole report, not of
// the secretaria above: 5 rows out of 20 selected show 25 percent in a department and in its
// secretaria line alike.
void TRel_ResLotacao::mostra(const Linha &l, const TotaisLotacao &t)
{
    l.qtd->caption = QString::number(t.quantidade);
    l.prov->caption = formatFloat(kMoeda, t.proventos);
    l.desc->caption = formatFloat(kMoeda, t.descontos);
    l.inss->caption = formatFloat(kMoeda, t.inss);
    l.irrf->caption = formatFloat(kMoeda, t.irrf);
    l.imposto->caption = formatFloat(kMoeda, t.imposto);
    l.liq->caption = formatFloat(kMoeda, t.liquido);
    if (l.percQtd) {
        l.percQtd->caption = percentual(t.quantidade, m_resumo.linhas);
        l.salBase->caption = formatFloat(kMoeda, t.salarioBase);
        l.percVal->caption = percentual(t.liquido, m_resumo.totalLiquido);
    }
    l.vinc->caption = rotuloVinculos(t.vinculos, m_membro);
}

void TRel_ResLotacao::run(kinds::Context &c, MembroResumo membro)
{
    const kinds::LinhasSelecionadas linhas = kinds::linhasDaSelecaoPorColuna(c);
    const kinds::LinhasSelecionadas::Coluna colunaLotacao = linhas.coluna(QStringLiteral("LOTACAO")),
                                            colunaSistema = linhas.coluna(QStringLiteral("SISTEMA")),
                                            colunaMatricula = linhas.coluna(QStringLiteral("MATRICULA"));
    // Sorts row indexes, not the rows. Ordering by LOTACAO also keeps each secretaria together, as
    // its code is the beginning of LOTACAO; otherwise a group would open again each time its code
    // came back, printing its full totals each time.
    const std::vector<qsizetype> ordem =
        kinds::ordemPorChave(linhas, [&](qsizetype i) { return linhas.texto(i, colunaLotacao).trimmed(); });
    selection::SelectionState &s = c.selection;
    const QString mes = s.periodo.ComboBoxMes;
    const QString ano = s.periodo.Ano.isEmpty() ? c.year : s.periodo.Ano;
    ReferenciasResumo r;
    r.eventos = carregaReferenciasFolha(*c.connection, c.entityCode, mes).eventos;
    // Without the main form the options keep the defaults of ReferenciasResumo.
    if (Frm_Principal) {
        r.opcaoRescisao = Frm_Principal->OpcaoRescisao;
        r.eventosEstendidos = Frm_Principal->EventosEstendidos;
    }
    // Reads the terminations only for the options under which the row totals use them; for other
    // values the table stays empty and is not consulted.
    if (r.opcaoRescisao == 1 || r.opcaoRescisao == 2) {
        // The mask expects a two-digit month, as in "01/03/2024". The end of the period is derived
        // from this first day, so a wrong start shifts both limits.
        const QString numero = selection::monthNumber(mes);
        const QDate inicio = QDate::fromString(QStringLiteral("01/") + numero + QLatin1Char('/') + ano,
                                               QStringLiteral("dd/MM/yyyy"));
        const QDate fim = UltimoDiaDaData(inicio);
        r.rescisoes = rescisoesDoPeriodo(*c.connection, c.entityCode, inicio, fim);
    }
    if (membro == MembroResumo::Completo && r.eventosEstendidos)
        r.novosEventos = eventosEstendidosDoMes(*c.connection, c.entityCode, mes);
    DadosRelatorio dados = DadosRelatorio::carrega(*c.connection, c.entityCode, mes);
    // dados is copied into the report, not moved, because the loop below still reads it. The
    // totals use the same index list as the records, so both cover the same rows.
    TRel_ResLotacao rel(membro, s, dados, calculaResumoLotacao(linhas, ordem, r, membro));
    for (const qsizetype i : ordem) {
        const QString lotacao = linhas.texto(i, colunaLotacao).trimmed();
        const CamposFuncionario f = camposFuncionario(lotacao, linhas.texto(i, colunaSistema).trimmed(), dados,
                                                      VarianteCampos::SecretariaComZeros);
        // Values go in by position, in the order the constructor defined the fields. The trimmed
        // LOTACAO is both the group key and the key under which the handlers look for the sector's
        // totals.
        rel.Qry_Pessoal.appendRecord({linhas.texto(i, colunaMatricula).trimmed(), lotacao, lotacao.left(3),
                                      f.CODSECRETARIA, f.SECRETARIA, f.CODSETOR, dados.lotacoes.value(lotacao)});
    }
    preview(rel);
}

} // namespace krd::reports
