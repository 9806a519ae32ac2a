// Files 11-14: the earnings and deduction item types (TPR, TDE) and the items paid to each servant.
#include "files/court/sagres_execucao.h"

#include "files/court/consultas_tribunal.h"

#include "data/tablenames.h"
#include "files/sim/codigos_sim.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace krd::files::court {

namespace {

// Each entry gives a field's name, first column, width and kind. CODIGO takes columns 7-10 and
// DESCRICAO 11-70; columns 1-6 and the last six are filled by Execucao::monta.
const Layout kTipoItem = {{"CODIGO", 7, 4, Numero}, {"DESCRICAO", 11, 60, Texto}};
// The fields touch each other: CPF 7-17, CODIGO 18-21, MESANO 22-27, VALOR 28-43. Widening one
// means moving the start of every field after it.
const Layout kItem = {{"CPF", 7, 11, Numero}, {"CODIGO", 18, 4, Numero}, {"MESANO", 22, 6, Texto},
                      {"VALOR", 28, 16, Texto}};

// A fixed payroll column (or termination column) and the pseudo code it is reported under.
struct ItemFixo {
    // Looked up among the events that have court data; without an entry there the column gives no
    // line at all.
    const char *codigo;
    const char *coluna;
};

// What differs between the earnings and the deductions.
struct Natureza {
    QString natureza;
    QString mensagemCodigo;
    TextosSagres tipos, itens;
    // The position in these lists is the link between a code and its amount: the amounts and the
    // worked-out codes are kept in vectors of the same order and read by the same index.
    std::vector<ItemFixo> fixos, rescisao;
};

// The two tables are built on first use and live until the program ends, so references and
// pointers to them may be kept.
const Natureza &natureza(bool proventos)
{
    static const Natureza p{
        QStringLiteral("P"),
        QStringLiteral("CÓDIGO IDENTIFICAÇÃO DO PROVENTO INVÁLIDO."),
        {QStringLiteral(" Iniciando Criação do Arquivo de Tipo_ProventoUG ... Aguarde!!!"),
         QStringLiteral("ARQUIVO: Arquivo de Tipo_ProventoUG"), 86},
        {QStringLiteral(" Iniciando Criação do Arquivo de Tipo_DescontoUG ... Aguarde!!!"),
         QStringLiteral("ARQUIVO: Arquivo de Proventos"), 86},
        {{"K1", "SALARIO"}, {"K2", "VALAULAS"}, {"K3", "VALEXTRAS"}, {"K4", "VALADNOT"}, {"K5", "POGIZ"},
         {"W5", "SALFAM"}},
        {{"W6", "AVISOPREV"}, {"W7", "FERIASPROP"}, {"W8", "FERIASVEN"}, {"W9", "ADICFERIAS"}, {"Y1", "SAL13PROP"}}};
    static const Natureza d{
        QStringLiteral("D"),
        QStringLiteral("CÓDIGO IDENTIFICAÇÃO DO DESCONTO INVÁLIDO."),
        {QStringLiteral(" Iniciando Criação do Arquivo de Tipo_DescontoUG ... Aguarde!!!"),
         QStringLiteral("ARQUIVO: Arquivo de Tipo_DescontoUG"), 86},
        {QStringLiteral(" Iniciando Criação do Arquivo de Descontos ... Aguarde!!!"),
         QStringLiteral("ARQUIVO: Arquivo de Descontos"), 86},
        {{"K6", "ADIANTA"}, {"K7", "VALFALTAS"}, {"K8", "INSS"}, {"K9", "IRRF"}, {"W1", "IMPOSTO"}, {"W2", "ISS"},
         {"W3", "VALVT"}, {"W4", "VALCS"}},
        {{"Y2", "INSS13"}, {"Y3", "IMPOSTO13"}, {"Y4", "IRRFFER"}, {"Y5", "IRRF13"}}};
    return proventos ? p : d;
}

// The column must be given in upper case, since linhasDe stores the names that way and the map
// lookup is case-sensitive.
QString v(const QVariantMap &l, const char *coluna)
{
    return textoDe(l.value(QLatin1String(coluna)));
}

} // namespace

void GeradorSagres::gerarTipos(bool proventos, const QString &arquivo)
{
    const Natureza &n = natureza(proventos);
    const QString condicao =
        CondicaoSelecaoSagres(m_c.selection.tribunal.rgSelecao, QStringLiteral("Krdd9910.OBS"));
    // The outer join keeps the event types that have no row in KRDW9910; their CODTCM comes back
    // empty and CodigoItemSagres has to work from the event code alone.
    const QList<QVariantMap> linhas = linhasDe(
        *m_c.connection,
        QStringLiteral("SELECT Krdd9910.CODIGO, Krdd9910.DESCRICAO, Krdw9910.CODTCM\n"
                       "FROM \"KRDD9910.DBF\" Krdd9910\n"
                       "LEFT OUTER JOIN \"KRDW9910.DBF\" Krdw9910 ON (Krdw9910.CODIGO = Krdd9910.CODIGO)\n"
                       "WHERE (Krdd9910.NATUREZA = \"") +
            n.natureza + QStringLiteral("\")") + (condicao.isEmpty() ? QString() : QStringLiteral(" AND ") + condicao) +
            QStringLiteral("\nORDER BY Krdd9910.CODIGO"));
    // The index counts from zero, so 10 and 11 are the eleventh and twelfth files, TPR and TDE.
    const ArquivoSagres &a = kArquivosSagres[proventos ? 10 : 11];
    Execucao e(*this, a, arquivo, n.tipos, int(linhas.size()));
    Registro r(kTipoItem, QString::fromLatin1(a.id));
    for (const QVariantMap &l : linhas) {
        e.registro(v(l, "CODIGO") + QStringLiteral(" / ") + v(l, "DESCRICAO"));
        // One Registro serves all the rows, so it is emptied first; otherwise a row whose code is
        // refused would carry the code of the row before.
        r.limpa();
        const QString codigo = CodigoItemSagres(v(l, "CODIGO"), v(l, "CODTCM"));
        // An error does not end the row: the description is still checked, the line is still
        // built, and grava then leaves it out because the record raised an error.
        if (codigo.isEmpty())
            e.critica.GravarCritica(1, n.mensagemCodigo);
        else
            r.numero("CODIGO", codigo.toLongLong());
        if (v(l, "DESCRICAO").trimmed().isEmpty())
            e.critica.GravarCritica(1, n.mensagemCodigo);
        else
            r.texto("DESCRICAO", v(l, "DESCRICAO"));
        e.monta(r);
        // The key is cut from columns 7-10 of the line, so monta has to run first. Two events that
        // lead to the same court code get the same key, and only the first is written.
        e.grava(QString::fromLatin1(a.id) + u'"' + e.txt.LerCampo(7, 4) + u'"',
                QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<< SERVIDOR_CARGO NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>>>>>>>>"));
    }
    // Needed even when the query gave no rows: it closes the block and removes the file that has
    // no line.
    e.conclui();
}

void GeradorSagres::GerarArquivoTPR(const QString &arquivo) { gerarTipos(true, arquivo); }
void GeradorSagres::GerarArquivoTDE(const QString &arquivo) { gerarTipos(false, arquivo); }

// ---- Items paid ----

namespace {

// The event slots of a payroll row.
constexpr int kSlots[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17};

// A servant's payroll: the fixed columns of each nature (K3 with its extra hours' second column), then the
// event slots.
struct Folha {
    std::vector<double> fixos[2]; // earnings, deductions
    // Index i stands for slot kSlots[i], not for slot i: there is no slot 10, so index 9 holds
    // COD11 and VALOR11.
    std::array<QString, std::size(kSlots)> eventos;
    std::array<double, std::size(kSlots)> valores{};
};

struct Pessoa {
    QString nome, cpf;
};

} // namespace

// Each table read once, by column, into the figures the lines take (a missing column reads as 0).
struct GeradorSagres::DadosItens {
    QString chave; // the months and condition read
    // The payroll rows kept in one block, found by registration (its last row).
    std::vector<Folha> folhas;
    // Holds positions in folhas rather than pointers, so the vector may grow while loading. When a
    // registration comes twice the later row replaces the position, and the earlier Folha stays in
    // the block without being reached.
    QHash<QString, size_t> folha;
    QHash<QString, Pessoa> pessoal;
};

// Loads both natures at once, so that one result serves earnings and deductions. `servidores` only
// sizes the containers in advance; more or fewer rows do no harm.
GeradorSagres::DadosItens GeradorSagres::leDadosItens(const Context &c, const QString &mesDados,
                                                      const QString &condicao, qsizetype servidores)
{
    DadosItens d;
    d.folhas.reserve(size_t(servidores));
    d.folha.reserve(servidores);
    {
        // The same FROM and WHERE serve the two queries below, so the columns probed by the first
        // are those of the table read by the second.
        const QString deOnde =
            AjustaNomeTabelas(QStringLiteral(" FROM \"KRDDXX02.MMM\" FOLHA\n"
                                             "INNER JOIN \"KRDDXX01.MMM\" PESSOAL ON (PESSOAL.MATRICULA = "
                                             "FOLHA.MATRICULA)\n") +
                                  (condicao.isEmpty() ? QString() : QStringLiteral("WHERE ") + condicao),
                              c.entityCode, mesDados);
        // Only the payroll columns the items take (of those the table has: one it lacks reads as 0), so that
        // the join does not make every column of every row.
        QStringList colunas;
        {
            // Opened only to learn which columns the table has; no row is fetched, and it is
            // closed at the end of this block, before the real query opens.
            const LeituraConsulta todas(c, QStringLiteral("SELECT FOLHA.*") + deOnde);
            // MATRICULA and VALEXTRA1 are in neither list of fixed columns, so they are named by
            // hand. Any other payroll column read further down must be added here too, or it will
            // be missing from the narrowed SELECT.
            QStringList nomes{QStringLiteral("MATRICULA"), QStringLiteral("VALEXTRA1")};
            for (bool p : {true, false})
                for (const ItemFixo &f : natureza(p).fixos)
                    nomes << QLatin1String(f.coluna);
            for (int slot : kSlots)
                nomes << QStringLiteral("COD%1").arg(slot) << QStringLiteral("VALOR%1").arg(slot);
            // Naming a column the table lacks would make the whole query fail, so only those found
            // are kept, each once.
            for (const QString &nome : std::as_const(nomes))
                if (todas.coluna(qPrintable(nome)) >= 0 && !colunas.contains(QStringLiteral("FOLHA.") + nome))
                    colunas << QStringLiteral("FOLHA.") + nome;
        }
        // With no known column found the list would be empty and the SQL invalid, hence the fall
        // back to all columns.
        LeituraConsulta l(c, QStringLiteral("SELECT ") +
                                 (colunas.isEmpty() ? QStringLiteral("FOLHA.*") : colunas.join(QStringLiteral(", "))) +
                                 deOnde);
        // Column positions are looked up once here, so the row loop works with plain indexes
        // instead of searching by name for each value.
        const int matricula = l.coluna("MATRICULA"), extra1 = l.coluna("VALEXTRA1");
        const Natureza *naturezas[2] = {&natureza(true), &natureza(false)};
        std::vector<int> fixos[2];
        for (int k = 0; k < 2; ++k)
            for (const ItemFixo &f : naturezas[k]->fixos)
                fixos[k].push_back(l.coluna(f.coluna));
        int cods[std::size(kSlots)], vals[std::size(kSlots)];
        for (size_t i = 0; i < std::size(kSlots); ++i) {
            cods[i] = l.coluna(qPrintable(QStringLiteral("COD%1").arg(kSlots[i])));
            vals[i] = l.coluna(qPrintable(QStringLiteral("VALOR%1").arg(kSlots[i])));
        }
        while (l.proxima()) {
            Folha f;
            for (int k = 0; k < 2; ++k) {
                f.fixos[k].reserve(fixos[k].size());
                for (size_t i = 0; i < fixos[k].size(); ++i) {
                    double total = l.valor(fixos[k][i]).toDouble();
                    // K3 is reported as one amount made of two columns: VALEXTRAS 100.00 and
                    // VALEXTRA1 50.00 give 150.00.
                    if (qstrcmp(naturezas[k]->fixos[i].codigo, "K3") == 0)
                        total += l.valor(extra1).toDouble();
                    f.fixos[k].push_back(total);
                }
            }
            for (size_t i = 0; i < std::size(kSlots); ++i) {
                // Trimmed because the code is later compared with the event codes of daNatureza,
                // which are trimmed as well.
                f.eventos[i] = textoDe(l.valor(cods[i])).trimmed();
                f.valores[i] = l.valor(vals[i]).toDouble();
            }
            // The size before push_back is the index the new row will get (0 for the first), so
            // the insert must stay ahead of the push_back.
            d.folha.insert(textoDe(l.valor(matricula)).trimmed(), d.folhas.size());
            d.folhas.push_back(std::move(f));
        }
    }
    d.pessoal.reserve(servidores);
    // Names and CPFs come from the selection's month, not from mesDados, and without the
    // condition; the payroll above may belong to another month.
    LeituraConsulta l(c, AjustaNomeTabelas(QStringLiteral("SELECT MATRICULA, NOME, CPF FROM \"KRDDXX01.MMM\" PESSOAL"),
                                           c.entityCode, c.mes()));
    const int matricula = l.coluna("MATRICULA"), nome = l.coluna("NOME"), cpf = l.coluna("CPF");
    while (l.proxima())
        d.pessoal.insert(textoDe(l.valor(matricula)).trimmed(), {textoDe(l.valor(nome)), textoDe(l.valor(cpf))});
    return d;
}

// Gathers the amounts, terminations and court codes first, then goes through the selected
// servants, writing for each the fixed columns, the variable events and the termination columns,
// in that order.
void GeradorSagres::gerarItens(bool proventos, const QString &arquivo)
{
    const Natureza &n = natureza(proventos);
    // The items are those of the second month chosen; the lines carry the selection's month.
    const QString mesDados =
        m_c.selection.periodo.ComboBoxMesImp.isEmpty() ? m_c.mes() : m_c.selection.periodo.ComboBoxMesImp;
    const QString condicao = CondicaoSelecaoSagres(m_c.selection.tribunal.rgSelecao, QStringLiteral("PESSOAL.OBS"));
    // The payroll and the personnel, read once for both item files.
    const QString chave = mesDados + u'\n' + condicao + u'\n' + m_c.mes();
    // The key joins the payroll month, the condition and the selection's month; a change in any of
    // them reads the tables again. Otherwise the second item file reuses what the first one
    // loaded.
    if (!m_itens || m_itens->chave != chave)
        m_itens = std::make_shared<DadosItens>(leDadosItens(m_c, mesDados, condicao, m_selecionados.size()));
    // leDadosItens leaves the key empty, so it is set here; without this the next call would
    // always reload.
    m_itens->chave = chave;
    const DadosItens &dados = *m_itens;
    // Must agree with leDadosItens, which puts earnings at index 0 of Folha::fixos and deductions
    // at 1.
    const int natural = proventos ? 0 : 1;
    // A termination counts in the month it was paid: its columns of the nature.
    QHash<QString, std::vector<double>> rescisoes;
    {
        // The SELECT names the termination columns of both natures literally, so an entry added to
        // Natureza::rescisao needs its column here as well.
        LeituraConsulta l(m_c,
                          AjustaNomeTabelas(QStringLiteral("SELECT MATRICULA, AVISOPREV, SAL13PROP, FERIASVEN, FERIASPROP, "
                                                           "ADICFERIAS, IMPOSTO13, INSS13, IRRF13, IRRFFER FROM \"KRDDXX28.DBF\" "
                                                           "Rescisao WHERE (ANORESC = :ANO) AND (MESRESC = :MES)"),
                                            m_c.entityCode, mesDados),
                          {{QStringLiteral("ANO"), m_c.year}, {QStringLiteral("MES"), MesNumero(mesDados)}});
        const int matricula = l.coluna("MATRICULA");
        std::vector<int> colunas;
        for (const ItemFixo &f : n.rescisao)
            colunas.push_back(l.coluna(f.coluna));
        while (l.proxima()) {
            const QString m = textoDe(l.valor(matricula)).trimmed();
            // The first termination row of a servant is kept and later ones are ignored, the
            // opposite of the payroll, where the last row counts.
            if (rescisoes.contains(m))
                continue;
            std::vector<double> valores;
            for (int c : colunas)
                valores.push_back(l.valor(c).toDouble());
            rescisoes.insert(m, std::move(valores));
        }
    }
    // The events of the file's nature, and the court code of every event with court data.
    QSet<QString> daNatureza;
    QHash<QString, QString> codTcm;
    sql::Query &eventos = referencias().QryEventos;
    // The query is shared and stays where the last loop left it, at its end, so it is rewound
    // before reading.
    for (eventos.first(); !eventos.eof(); eventos.next()) {
        const QString evento = eventos.fieldByName(QStringLiteral("CODEVENTO"))->asString().trimmed();
        if (eventos.fieldByName(QStringLiteral("NATUREZA"))->asString().trimmed() == n.natureza)
            daNatureza.insert(evento);
        const QString codigo = eventos.fieldByName(QStringLiteral("CODIGO"))->asString().trimmed();
        // An event with court data but a blank CODTCM is stored too: codigoFixo treats a blank
        // code and a missing entry differently. For a repeated code the first row counts.
        if (!codigo.isEmpty() && !codTcm.contains(codigo))
            codTcm.insert(codigo, eventos.fieldByName(QStringLiteral("CODTCM"))->asString());
    }

    const ArquivoSagres &a = kArquivosSagres[proventos ? 12 : 13];
    // The gauge ends at the number of selected servants, as registro runs once for each, including
    // those skipped afterwards.
    Execucao e(*this, a, arquivo, n.itens, int(m_selecionados.size()));
    Critica &k = e.critica;
    Registro r(kItem, proventos ? QStringLiteral("PROVENTOS") : QStringLiteral("DESCONTOS"));
    // Taken from the selection, even when the amounts come from the month in mesDados.
    const QString mesAno = m_c.numeroMes() + m_c.year;
    // One line of an item: its court code and amount; a code that is no number or a negative amount is an
    // error of the item, which stays out.
    QString valor(16, u'0');
    // Expects the CPF already set in the record. It rewrites only the other three fields, so the
    // CPF stays in place from one item of the servant to the next.
    auto item = [&](const QString &codigo, const QString &evento, double total) {
        if (codigo.isEmpty()) {
            k.GravarCritica(1, n.mensagemCodigo + QStringLiteral(" [") + evento + u']');
            return;
        }
        // Rounded, not cut, because amounts in binary fall slightly short: 0.29 * 100 gives
        // 28.999..., which must become 29. A negative below half a cent rounds to 0 and passes the
        // check.
        const qint64 centavos = std::llround(total * 100.0);
        if (centavos < 0) {
            k.GravarCritica(1, QStringLiteral("VALOR NEGATIVO NO ITEM ") + evento + u'.');
            return;
        }
        r.numero("CODIGO", codigo.toLongLong());
        r.texto("MESANO", mesAno);
        // Sixteen digits, zeros on the left.
        if (centavos < 10'000'000'000'000'000) {
            // Digits are laid from the right end and the whole buffer is rewritten, so nothing
            // remains of the previous amount: 150.00 is 15000 and becomes 0000000000015000.
            QChar *inicio = valor.data(), *o = inicio + valor.size();
            for (qint64 resto = centavos; o != inicio; resto /= 10)
                *--o = QChar(char16_t(u'0' + resto % 10));
            r.texto("VALOR", valor);
        } else {
            // From 17 digits on the loop would drop the leading ones, so the number is handed over
            // whole.
            r.texto("VALOR", QString::number(centavos));
        }
        e.monta(r);
        // Comparing the count before and after isolates this line's own problems; errors already
        // raised for the servant do not hold back the remaining items.
        const int antes = k.QtdErros;
        k.GravarProblemas(e.txt);
        if (k.QtdErros == antes)
            e.gravaItem();
    };
    // A fixed column is reported when its pseudo code has court data, whatever the amount: its code worked
    // out once (nothing: no court data).
    auto codigoFixo = [&](const ItemFixo &f) -> std::optional<QString> {
        // Three results are possible: nothing, when the column is not to be reported; an empty
        // text, which makes item raise the code error; or the code itself.
        const QString pseudo = QLatin1String(f.codigo);
        const auto tcm = codTcm.constFind(pseudo);
        if (tcm == codTcm.cend())
            return std::nullopt;
        QString codigo;
        if (!tcm->trimmed().isEmpty()) {
            // The court's code is padded to four digits, so 7 becomes 0007. A text that is no
            // whole number, or a value above 9999, leaves the code empty.
            const std::optional<qint64> c = inteiro(*tcm);
            if (c && *c <= 9999)
                codigo = QStringLiteral("%1").arg(*c, 4, 10, QLatin1Char('0'));
        } else {
            // With court data but no court code, the code is the SIM one with a zero in front.
            codigo = u'0' + CodigoItemSIM(pseudo);
        }
        return codigo;
    };
    std::vector<std::optional<QString>> codigosFixos, codigosRescisao;
    for (const ItemFixo &f : n.fixos)
        codigosFixos.push_back(codigoFixo(f));
    for (const ItemFixo &f : n.rescisao)
        codigosRescisao.push_back(codigoFixo(f));
    // The code of each variable event, as first met.
    QHash<QString, QString> codigosEventos;
    // The reference points into the hash and holds only until the next insertion, so it is used at
    // once. An empty code is remembered too, and item still reports it for each servant that has
    // the event.
    auto codigoEvento = [&](const QString &evento) -> const QString & {
        auto it = codigosEventos.find(evento);
        if (it == codigosEventos.end())
            it = codigosEventos.insert(evento, CodigoItemSagres(evento, codTcm.value(evento)));
        return *it;
    };
    // Stands in for servants without a termination: their termination codes with court data still
    // give lines, with amount zero.
    const std::vector<double> semRescisao(n.rescisao.size(), 0.0);
    const Pessoa ninguem;

    QStringList ordem;
    QHash<QString, double> totais;
    for (const QString &matricula : std::as_const(m_selecionados)) {
        const auto pi = dados.pessoal.constFind(matricula);
        // A servant missing from the personnel table is shown with blank name and CPF, and the
        // blank CPF then goes through the same validation as the others.
        const Pessoa &p = pi == dados.pessoal.cend() ? ninguem : *pi;
        e.registro(matricula + QStringLiteral(" / ") + p.nome + QStringLiteral(" / cpf: ") + p.cpf);
        const auto fi = dados.folha.constFind(matricula);
        // Without a payroll row the servant is passed over with no message, and a termination
        // alone produces no line.
        if (fi == dados.folha.cend())
            continue;
        const Folha *f = &dados.folhas[*fi];
        r.limpa();
        const QString &cpf = p.cpf;
        const QString resposta = ValidaCPFFuncionario(cpf);
        // A refused CPF costs the servant all the items but raises a single error, before any line
        // is built.
        if (resposta.contains(QLatin1String("ERRO"))) {
            k.GravarCritica(1, MensagemCPFFuncionario(resposta));
            continue;
        }
        r.numero("CPF", cpf.trimmed().toLongLong());
        for (size_t i = 0; i < n.fixos.size(); ++i)
            if (codigosFixos[i])
                item(*codigosFixos[i], QLatin1String(n.fixos[i].codigo), f->fixos[natural][i]);
        // The variable items: one line per event code, its slots summed.
        ordem.clear();
        totais.clear();
        for (size_t i = 0; i < std::size(kSlots); ++i) {
            const QString &evento = f->eventos[i];
            const double valor = f->valores[i];
            if (evento.isEmpty() || valor == 0 || !daNatureza.contains(evento))
                continue;
            // The hash has no order of its own, so `ordem` keeps the codes as first met. Slots
            // 0101 = 100, 0205 = 50 and 0101 = 30 give two lines: 0101 with 130, then 0205 with
            // 50.
            if (!totais.contains(evento))
                ordem << evento;
            totais[evento] += valor;
        }
        // Slots that cancel out, such as 100 and -100, leave no line, unlike a fixed column, which
        // is reported at zero.
        for (const QString &evento : std::as_const(ordem))
            if (totais.value(evento) != 0)
                item(codigoEvento(evento), evento, totais.value(evento));
        const auto ri = rescisoes.constFind(matricula);
        const std::vector<double> &rescisao = ri == rescisoes.cend() ? semRescisao : *ri;
        // Termination amounts are lines of their own and are not added to the fixed or variable
        // ones.
        for (size_t i = 0; i < n.rescisao.size(); ++i)
            if (codigosRescisao[i])
                item(*codigosRescisao[i], QLatin1String(n.rescisao[i].codigo), rescisao[i]);
    }
    e.conclui();
}

void GeradorSagres::GerarArquivoProventos(const QString &arquivo) { gerarItens(true, arquivo); }
void GeradorSagres::GerarArquivoDescontos(const QString &arquivo) { gerarItens(false, arquivo); }

} // namespace krd::files::court
