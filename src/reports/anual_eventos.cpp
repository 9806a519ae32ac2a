/*
 * Turns twelve monthly payroll tables into one line per servant with a column for each month. The
 * static run loads the tables into maps, eventosDoAno flattens them into one row per servant and
 * month, and adiciona copies those rows into CDS_Eventos. During printing the zero-height detail
 * band collects the rows of a servant in m_valores and m_afastamentos, and the footer of the
 * servant's group writes them across the page. This works only while rows of one department and
 * one servant stay adjacent, which the sort and the loop order in eventosDoAno provide.
 */
#include "reports/anual_eventos.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "reports/preview.h"
#include "reports/relatorios_tribunal.h"

#include <algorithm>

namespace krd::reports {

namespace {

constexpr double kLargura = 1046; // landscape
constexpr double kXMeses = 300, kLarguraMes = 62;
const char *const kMeses[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// The order matters: adiciona appends its values by position, so a field added or moved here must
// be added or moved there too.
const char *const kCampos[] = {"MATRICULA", "EVENTO",        "NOME",     "MES",            "CODSECRETARIA",
                               "CODSETOR",  "NOMESECRETARIA", "NOMESETOR", "NOME_EVENTO",  "VALOR",
                               "AFASTAMENTO", "NOME_EVE_BACO", "CHAVE"};

// Adds every slot whose code matches, because one event may fill more than one slot in a month.
// Codes are compared as trimmed text, so "5" and "05" are different events. A column missing from
// the row yields an empty code or a zero amount.
double somaDoEvento(const QVariantMap &folha, const QString &evento)
{
    double soma = 0;
    // Slot 10 is left out, matching index 9 in totalAnualAnexo, which counts from zero.
    for (int n = 1; n <= 17; ++n)
        if (n != 10 && folha.value(QStringLiteral("COD%1").arg(n)).toString().trimmed() == evento)
            soma += folha.value(QStringLiteral("VALOR%1").arg(n)).toDouble();
    return soma;
}

} // namespace

QList<LinhaEventoAnual> eventosDoAno(const QList<QVariantMap> &servidores,
                                     const std::array<std::optional<QHash<QString, QVariantMap>>, 12> &meses,
                                     int ano, const QString &evento, const QString &nomeEvento,
                                     const QHash<QString, QString> &lotacoes,
                                     const QHash<QString, QList<AfastamentoServidor>> &afastamentos)
{
    QList<QVariantMap> ordem = servidores;
    // Sorts a copy, leaving the caller's list as it was. The report's groups break when a field
    // changes, so a department split into two runs would get two headings and two counts. The
    // stable sort keeps selection order for servants with the same department and name.
    std::stable_sort(ordem.begin(), ordem.end(), [](const QVariantMap &a, const QVariantMap &b) {
        const auto chave = [](const QVariantMap &m) {
            return m.value(QStringLiteral("LOTACAO")).toString() + QLatin1Char('|') + m.value(QStringLiteral("NOME")).toString();
        };
        return chave(a) < chave(b);
    });
    QList<LinhaEventoAnual> out;
    for (const QVariantMap &s : ordem) {
        LinhaEventoAnual base;
        base.MATRICULA = s.value(QStringLiteral("MATRICULA")).toString().trimmed();
        base.NOME = s.value(QStringLiteral("NOME")).toString().trimmed();
        const QString lotacao = s.value(QStringLiteral("LOTACAO")).toString().trimmed();
        base.CODSECRETARIA = base.CODSETOR = lotacao;
        // The first three digits plus "000" form the code of the parent row: for 012034 the names
        // come from 012000 and from 012034 itself. A code not in the map gives an empty name.
        base.NOMESECRETARIA = lotacoes.value(lotacao.left(3) + QStringLiteral("000")).trimmed();
        base.NOMESETOR = lotacoes.value(lotacao).trimmed();
        base.EVENTO = evento;
        base.NOME_EVENTO = nomeEvento.trimmed();
        for (int m = 0; m < 12; ++m) {
            // A month without a table gives no row, not even for a leave. A table that exists but
            // lacks the servant goes on with the value 0 and can still give a leave row.
            if (!meses[size_t(m)])
                continue;
            LinhaEventoAnual l = base;
            // Pads the month to two digits, so index 0 becomes "01" and index 11 becomes "12".
            l.MES = QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
            const auto folha = meses[size_t(m)]->constFind(base.MATRICULA);
            l.VALOR = folha == meses[size_t(m)]->constEnd() ? 0 : somaDoEvento(*folha, evento);
            // A value takes precedence: a month with both an amount and a leave shows the amount.
            // Slots that add up to zero count as no value.
            if (l.VALOR == 0) {
                // No value: a leave that covers part of the month shows its name.
                const QDate inicioMes(ano, m + 1, 1), fimMes = inicioMes.addMonths(1).addDays(-1);
                for (const AfastamentoServidor &a : afastamentos.value(base.MATRICULA)) {
                    // A leave needs a valid start, and an invalid end leaves it open. A leave from
                    // 20 February to 10 March marks both months: January ends before it starts,
                    // and April begins after it ends.
                    if (!a.inicio.isValid() || a.inicio > fimMes || (a.fim.isValid() && a.fim < inicioMes))
                        continue;
                    l.AFASTAMENTO = QStringLiteral("1");
                    l.NOME_EVE_BACO = a.motivo.trimmed().isEmpty() ? QStringLiteral("AFASTADO") : a.motivo.trimmed();
                    // The first overlapping leave in table order gives the name; later ones in the
                    // same month are ignored.
                    break;
                }
                // With neither value nor leave the month is dropped. A servant for whom this
                // happens in every month gets no rows, so he is neither printed nor counted.
                if (l.AFASTAMENTO.isEmpty())
                    continue;
            }
            out << l;
        }
    }
    return out;
}

TRel_AnualEventos::TRel_AnualEventos(const QString &empresa, const QString &ano, const QStringList &condicoes,
                                     AssinaturasEventos assinaturas)
    : TRel_Geral(QStringLiteral("Rel_AnualEventos")), CDS_Eventos(QStringLiteral("CDS_Eventos")),
      m_condicoes(condicoes), m_assinaturas(std::move(assinaturas))
{
    title = QStringLiteral("RELATÓRIO ANUAL DE EVENTOS");
    page.landscape = true;
    // Every column is text, VALOR included; the detail band converts the amounts back to numbers.
    for (const char *c : kCampos)
        CDS_Eventos.addFieldDef(QLatin1String(c), ds::FieldType::String, 254);
    CDS_Eventos.createDataSet();
    dataSet = &CDS_Eventos;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 84;
    auto *emp = rotulo(PageHeaderBand1, QStringLiteral("QRLabelCodPref"), 0, 0, kLargura - 200, 16, empresa);
    emp->font.bold = true;
    rotulo(PageHeaderBand1, QStringLiteral("QRLabel2"), kLargura - 200, 0, 200, 16, QStringLiteral("ANO: ") + ano, true);
    auto *tit = rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitRelatorio"), 0, 20, kLargura, 18, title);
    tit->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    tit->font.bold = true;
    tit->font.pointSize = 11;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 42, kLargura, 14);
    QRLabelSecretaria->font.bold = true;
    QRLabeleVENTO = rotulo(PageHeaderBand1, QStringLiteral("QRLabeleVENTO"), 0, 56, kLargura, 14);
    QRLabeleVENTO->font.bold = true;
    // Creates a small label at the top of its band; callers that need it lower set top on the
    // returned pointer.
    auto legenda = [](report::Band *b, const QString &nome, double x, double w, const QString &texto) {
        report::Label *l = rotulo(b, nome, x, 0, w, 12, texto);
        l->font.pointSize = 7;
        return l;
    };
    legenda(PageHeaderBand1, QStringLiteral("QRLabel3"), 0, 60, QStringLiteral("LOTAÇÃO"))->top = 70;
    legenda(PageHeaderBand1, QStringLiteral("QRLabel4"), 64, 200, QStringLiteral("MATRÍCULA / NOME"))->top = 70;
    for (int m = 0; m < 12; ++m) {
        // Column m starts at 300 + 62m, so DEZ starts at 982 and ends at 1042, inside the width of
        // 1046. The month labels in QRBandMeses use the same formula and must move together with
        // these.
        auto *l = legenda(PageHeaderBand1, QStringLiteral("QRLabel%1").arg(5 + m), kXMeses + m * kLarguraMes,
                          kLarguraMes - 2, QLatin1String(kMeses[m]));
        l->top = 70;
        l->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    PageHeaderBand1->frame.bottom = true;

    QRGroup1 = addGroup(QStringLiteral("EVENTO"), 1, 0, QStringLiteral("QRGroup1"));
    QRGroup1->enabled = false; // prints nothing: the department's group below starts the pages
    // CODSECRETARIA holds the full department code, so 012001 and 012002 are separate groups, each
    // with its own page and its own servant count.
    QRGroup2 = addGroup(QStringLiteral("EVENTO;CODSECRETARIA"), 1, 18, QStringLiteral("QRGroup2"), QStringLiteral("FooterResumo"));
    QRGroup2->forceNewPage = true; // the heading names the event and the department of its rows
    FooterResumo = QRGroup2->footer;
    FooterResumo->frame.top = true;
    legenda(FooterResumo, QStringLiteral("QRLabel17"), 0, 160, QStringLiteral("Total de servidores:"))->top = 3;
    QRLabelTot = legenda(FooterResumo, QStringLiteral("QRLabelTot"), 160, 60, QString());
    QRLabelTot->top = 3;
    // One group per servant: its header prints the department, MATRICULA and name, and its footer,
    // QRBandMeses, prints the months once the detail rows have been collected.
    QRGroup3 = addGroup(QStringLiteral("EVENTO;CODSECRETARIA;MATRICULA"), 12, 13, QStringLiteral("QRGroup3"),
                        QStringLiteral("QRBandMeses"));
    QRBandMeses = QRGroup3->footer;
    QRLabellot = legenda(QRGroup3, QStringLiteral("QRLabellot"), 0, 60, QString());
    for (const auto &[nome, campo, x, w] : {std::tuple{"QRDBText1", "MATRICULA", 64.0, 60.0},
                                            std::tuple{"QRDBText2", "NOME", 128.0, 400.0}}) {
        auto *t = QRGroup3->add<report::DBText>(QLatin1String(nome), x, 0, w, 12);
        t->setField(&CDS_Eventos, QLatin1String(campo));
        t->font.pointSize = 7;
    }
    for (int m = 0; m < 12; ++m) {
        QRLabelMeses[size_t(m)] = legenda(QRBandMeses, QStringLiteral("QRLabel") + QLatin1String(kMeses[m]),
                                          kXMeses + m * kLarguraMes, kLarguraMes - 2, QString());
        QRLabelMeses[size_t(m)]->alignment = Qt::AlignRight | Qt::AlignVCenter;
        // A leave's name can be much longer than an amount, and the column is just 60 wide.
        QRLabelMeses[size_t(m)]->shrinkToFit = true;
    }
    QRBandMeses->frame.bottom = true;
    DetailBand1->height = 0; // the rows only add up their month

    SummaryBand1 = addBand(report::BandType::Summary, 4, QStringLiteral("SummaryBand1"));
    ChildBandAssinatural = addChildBand(SummaryBand1, 70, QStringLiteral("ChildBandAssinatural"));
    QRShape45 = ChildBandAssinatural->add<report::Shape>(QStringLiteral("QRShape45"), 80, 40, 300, 1);
    QRShape46 = ChildBandAssinatural->add<report::Shape>(QStringLiteral("QRShape46"), 620, 40, 300, 1);
    for (report::Shape *s : {QRShape45, QRShape46})
        s->shape = report::ShapeKind::HorizontalLine;
    auto assinatura = [&](const char *nome, double x, double y) {
        report::Label *l = rotulo(ChildBandAssinatural, QLatin1String(nome), x, y, 300, 12);
        l->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        l->font.pointSize = 8;
        return l;
    };
    QRLabelNome_E = assinatura("QRLabelNome_E", 80, 42);
    QRLabelCargo_E = assinatura("QRLabelCargo_E", 80, 54);
    QRLabelNome_D = assinatura("QRLabelNome_D", 620, 42);
    QRLabelCargo_D = assinatura("QRLabelCargo_D", 620, 54);

    // Clears whatever an earlier printing left in the counters and month arrays, so that the same
    // report object can be printed again.
    beforePrint = [this](report::Report &) {
        m_contador = 0;
        m_valores.fill(0);
        m_afastamentos.fill(QString());
        DetailBand1->height = 0;
        // Restored from the option for each printing, because ChildBandAssinaturalBeforePrint also
        // changes this flag.
        ChildBandAssinatural->enabled = m_assinaturas.CheckBoxAssGest_EvAnuais;
        CDS_Eventos.first(); // the first page header reads the first row
    };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) {
        // With no records there is no current row to read the headings from.
        if (CDS_Eventos.recordCount() == 0)
            return;
        // When any selection condition has text, the first one replaces the department in the
        // heading. Otherwise the codes are cut from the current row: 012034 prints as 012 and 034,
        // each followed by its name.
        QString caption = !m_condicoes.join(QString()).trimmed().isEmpty()
                              ? m_condicoes.value(0)
                              : campo("CODSECRETARIA").left(3) + QStringLiteral(" - ") + campo("NOMESECRETARIA") +
                                    QStringLiteral(" / ") + campo("CODSETOR").mid(3, 3) + QStringLiteral(" - ") +
                                    campo("NOMESETOR");
        // Removes the 8 characters of the prefix, so just the school's name is left.
        if (caption.startsWith(QLatin1String("ESCOLA: ")))
            caption.remove(0, 8);
        QRLabelSecretaria->caption = caption;
        QRLabeleVENTO->caption = QStringLiteral(" ") + campo("EVENTO") + QStringLiteral(" - ") + campo("NOME_EVENTO") +
                                 QStringLiteral(" ");
    };
    QRGroup3->beforePrint = [this](report::Band &, bool &) {
        // The header of this group prints once per servant, which makes it the place to count them
        // for FooterResumo.
        m_contador += 1;
        QRLabellot->caption = campo("CODSECRETARIA").left(3) + QLatin1Char('-') + campo("CODSETOR").mid(3, 3);
    };
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        // Text that is not a number converts to 0 and gives -1, which the range check below
        // rejects before it can index the arrays.
        const int m = campo("MES").toInt() - 1;
        if (m < 0 || m > 11)
            return;
        if (campo("AFASTAMENTO") == QLatin1String("1")) {
            // The marker replaces any amount already collected for the month, and its negative
            // sign makes the footer print the name instead of a number.
            m_valores[size_t(m)] = -1; // the leave's marker
            m_afastamentos[size_t(m)] = campo("NOME_EVE_BACO");
        } else if (m_valores[size_t(m)] >= 0) {
            // Amounts are added, not assigned, so several rows for the same month are combined.
            // Once the month carries the leave's marker, later amounts are ignored.
            m_valores[size_t(m)] += campo("VALOR").toDouble();
        }
    };
    QRBandMeses->beforePrint = [this](report::Band &, bool &) {
        for (size_t m = 0; m < 12; ++m) {
            const double v = m_valores[m];
            // Three cases: the marker prints the leave's name, a nonzero amount prints with two
            // decimals, and zero leaves the cell blank. A servant with 150 in January and a leave
            // in February shows 150.00, then the leave's name, then blanks.
            QRLabelMeses[m]->caption = v < 0 ? m_afastamentos[m] : v != 0 ? formatFloat(u"#,##0.00", v) : QString();
        }
        m_afastamentos.fill(QString());
    };
    // The amounts are cleared after the band has printed, so the next servant starts from zero.
    // Without this his months would be added to those of the previous one.
    QRBandMeses->afterPrint = [this](report::Band &, bool) { m_valores.fill(0); };
    FooterResumo->beforePrint = [this](report::Band &, bool &) {
        QRLabelTot->caption = QString::number(m_contador);
        // The count restarts for the next department once it has been placed in the label.
        m_contador = 0;
    };
    FooterResumo->afterPrint = [this](report::Band &, bool) { m_valores.fill(0); };
    ChildBandAssinatural->beforePrint = [this](report::Band &, bool &imprime) { ChildBandAssinaturalBeforePrint(imprime); };
}

// Reads the current row of CDS_Eventos as text. An unknown field name gives an empty string rather
// than an error, so a misspelled name shows up as a blank on paper.
QString TRel_AnualEventos::campo(const char *nome) const
{
    const ds::Field *f = CDS_Eventos.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

void TRel_AnualEventos::adiciona(const QList<LinhaEventoAnual> &linhas)
{
    for (const LinhaEventoAnual &l : linhas)
        CDS_Eventos.appendRecord({l.MATRICULA, l.EVENTO, l.NOME, l.MES, l.CODSECRETARIA, l.CODSETOR, l.NOMESECRETARIA,
                                  l.NOMESETOR, l.NOME_EVENTO, QString::number(l.VALOR, 'f', 2), l.AFASTAMENTO,
                                  l.NOME_EVE_BACO, l.MATRICULA + l.EVENTO});
}

// Chooses the signatures, fills the four labels and hides a side that has no name. It relies on
// m_assinaturas having been completed by the caller before printing.
void TRel_AnualEventos::ChildBandAssinaturalBeforePrint(bool &imprime)
{
    if (!m_assinaturas.CheckBoxAssGest_EvAnuais) {
        ChildBandAssinatural->enabled = false;
        imprime = false;
        return;
    }
    ChildBandAssinatural->enabled = true;
    // The secretaria's signatures; the entity's footers only without them and without a department filter.
    std::array<QString, 4> a = m_assinaturas.secretaria.value_or(std::array<QString, 4>{});
    // With a department filter set but no signatures found for its secretaria, the array stays
    // blank and both sides are hidden; the entity's footers are not used in that case.
    if (!m_assinaturas.secretaria && m_assinaturas.EdLot.trimmed().isEmpty())
        a = m_assinaturas.entidade;
    // In each pair the position comes first and the name second, while on paper the name stands
    // above the position.
    QRLabelCargo_E->caption = a[0].trimmed();
    QRLabelNome_E->caption = a[1].trimmed();
    QRLabelCargo_D->caption = a[2].trimmed();
    QRLabelNome_D->caption = a[3].trimmed();
    // The name decides for its whole side: without it the position and the signature line are
    // hidden too, even if a position was filled in.
    const bool esquerda = !QRLabelNome_E->caption.isEmpty(), direita = !QRLabelNome_D->caption.isEmpty();
    for (report::Element *e : std::initializer_list<report::Element *>{QRLabelNome_E, QRLabelCargo_E, QRShape45})
        e->enabled = esquerda;
    for (report::Element *e : std::initializer_list<report::Element *>{QRLabelNome_D, QRLabelCargo_D, QRShape46})
        e->enabled = direita;
}

void TRel_AnualEventos::run(kinds::Context &c)
{
    // The event is checked before any table is read, so a missing choice ends with the message
    // alone.
    const QString evento = c.selection.listagens.EditEventos_EvAnuais.trimmed();
    if (evento.isEmpty()) {
        Mensagem(4, QStringLiteral("Selecione o evento."));
        return;
    }
    sql::Connection &db = *c.connection;
    const QString ent = c.entityCode, mesAtual = c.selection.periodo.ComboBoxMes;
    const QList<QVariantMap> servidores = kinds::linhasDaSelecao(c);
    QHash<QString, QString> lotacoes;
    // The department names come from the table of the month chosen in the selection, not from each
    // month of the year, so a department renamed during the year appears under one name.
    const QString tabLot = AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM"), ent, mesAtual);
    const QList<QVariantMap> departamentos =
        linhasDaTabela(db, tabLot);
    for (const QVariantMap &l : departamentos)
        lotacoes.insert(l.value(QStringLiteral("CODIGO")).toString().trimmed(), l.value(QStringLiteral("DESCRICAO")).toString());
    QString nomeEvento;
    for (const QVariantMap &e : linhasDaTabela(db, QStringLiteral("KRDD9910.DBF"),
                                       QStringLiteral("SELECT CODIGO, DESCRICAO FROM \"KRDD9910.DBF\" E WHERE CODIGO = :C"),
                                       {{QStringLiteral("C"), evento}}))
        nomeEvento = e.value(QStringLiteral("DESCRICAO")).toString();
    std::array<std::optional<QHash<QString, QVariantMap>>, 12> meses;
    for (int m = 0; m < 12; ++m) {
        const QString tabela = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), ent, QLatin1String(kMeses[m]));
        // A missing table leaves this month's optional empty, which eventosDoAno treats
        // differently from a table with no rows.
        if (!kinds::existeArquivo(db.folder(), tabela))
            continue;
        QHash<QString, QVariantMap> folha;
        // Keyed by the trimmed MATRICULA, the same form eventosDoAno looks up. If a table repeats
        // a MATRICULA, the last row replaces the earlier ones.
        for (const QVariantMap &l : linhasDaTabela(db, tabela))
            folha.insert(l.value(QStringLiteral("MATRICULA")).toString().trimmed(), l);
        meses[size_t(m)] = folha;
    }
    QHash<QString, QList<AfastamentoServidor>> afastamentos;
    // Leaves are collected per servant in table order, which decides the name shown when two of
    // them touch the same month. An empty end date becomes an invalid QDate and so an open leave.
    for (const QVariantMap &a : linhasDaTabela(db, QStringLiteral("KRDW9917.DBF")))
        afastamentos[a.value(QStringLiteral("MATRICULA")).toString().trimmed()]
            << AfastamentoServidor{a.value(QStringLiteral("DTINICIO")).toDate(), a.value(QStringLiteral("DTFIM")).toDate(),
                                   a.value(QStringLiteral("MOTIVO")).toString()};

    AssinaturasEventos ass;
    ass.CheckBoxAssGest_EvAnuais = c.selection.listagens.CheckBoxAssGest_EvAnuais;
    ass.EdLot = c.selection.filtro.EdLot;
    // For a filter of 012034 the signatures are looked up in the row 012000. An empty filter would
    // give just "000", so the loop tests the filter itself before comparing codes.
    const QString secretaria = ass.EdLot.trimmed().left(3) + QStringLiteral("000");
    for (const QVariantMap &l : departamentos)
        if (!ass.EdLot.trimmed().isEmpty() && l.value(QStringLiteral("CODIGO")).toString().trimmed() == secretaria &&
            !l.value(QStringLiteral("ASSINA2B")).toString().trimmed().isEmpty()) // a blank field reads as null
            ass.secretaria = std::array<QString, 4>{
                l.value(QStringLiteral("ASSINA1A")).toString(), l.value(QStringLiteral("ASSINA1B")).toString(),
                l.value(QStringLiteral("ASSINA2A")).toString(), l.value(QStringLiteral("ASSINA2B")).toString()};
    QString nomeEntidade;
    for (const QVariantMap &l : linhasDaTabela(db, QStringLiteral("KRDD9903.DBF"),
                                               QStringLiteral("SELECT * FROM \"KRDD9903.DBF\" E WHERE CODIGO = :C"),
                                               {{QStringLiteral("C"), ent}})) {
        // These are loaded whatever the filter is; ChildBandAssinaturalBeforePrint decides whether
        // they are used.
        ass.entidade = {l.value(QStringLiteral("RODAPE1A")).toString(), l.value(QStringLiteral("RODAPE1B")).toString(),
                        l.value(QStringLiteral("RODAPE2A")).toString(), l.value(QStringLiteral("RODAPE2B")).toString()};
        nomeEntidade = l.value(QStringLiteral("DESCRICAO")).toString().trimmed();
    }

    const QList<LinhaEventoAnual> anuais =
        eventosDoAno(servidores, meses, c.year.toInt(), evento, nomeEvento, lotacoes, afastamentos);
    // Stops before a report is built, so the preview is not opened on an empty dataset.
    if (anuais.isEmpty()) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        return;
    }
    TRel_AnualEventos rel(ent + QStringLiteral(" - ") + nomeEntidade, c.year, c.selection.filtro.MemoCondicoes, ass);
    // The rows must be in CDS_Eventos before the preview, since the report's beforePrint moves to
    // the first one and the page header reads it.
    rel.adiciona(anuais);
    preview(rel);
}

} // namespace krd::reports
