// The month's tax and contribution tables and the INSS, municipal pension, income tax and family allowance
// of a servant.
#include "payroll/calculo_p.h"
#include "payroll/calculoeventos.h"
#include "payroll/codigos.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"

#include <QList>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace krd {

using calculo::Aberto;
using calculo::centavos;
using calculo::contem;
using calculo::grava;
using calculo::leTaxa;
using calculo::mostraComo;
using calculo::numero;
using calculo::texto;

namespace {

// Each prefix ends in the dot, so pastaMes() only has to append the month's text to get the file
// name of that month's table.
const QLatin1String kPrefixoINSS("KRDD9907.");
const QLatin1String kPrefixoIRRF("KRDD9908.");
const QLatin1String kPrefixoValMes("KRDD9909.");
const QLatin1String kPrefixoPrev("KRDD9930.");

// The code of a fixed item as a text, made once.
template <const char *codigo> const QString &codigoFixo()
{
    // Each code instantiates its own template and so its own static: the text is built on first
    // use, and the reference returned stays valid until the program ends.
    static const QString texto = QLatin1String(codigo);
    return texto;
}

// One row shape serves all four tables, and each loader takes only what it needs: faixas() the
// limits, the rate and the last row's valmax, the IRRF loader also deducao, the monthly values
// loader only valor.
struct Linha {
    double valinf = 0, valsup = 0, aliquota = 0, valmax = 0, deducao = 0, valor = 0;
};

// Up to `maximo` rows of a table of the folder, in physical order; nullopt when the file is missing.
std::optional<QList<Linha>> leLinhas(const QString &pasta, const QString &arquivo, int maximo)
{
    ds::Table t(arquivo);
    t.setDatabaseName(pasta);
    t.setTableName(arquivo);
    // Tested before opening, so that a missing file gives nullopt while a short one gives a short
    // list; the loaders word their message by that difference.
    if (!t.exists())
        return std::nullopt;
    t.setReadOnly(true);
    t.open();
    QList<Linha> linhas;
    // Rows beyond `maximo` are ignored and the order is kept, since callers identify a bracket or
    // a value by its position alone.
    for (t.first(); !t.eof() && linhas.size() < maximo; t.next()) {
        auto n = [&](const char *campo) { return numero(&t, QLatin1String(campo)); };
        linhas.append({n("VALINF"), n("VALSUP"), n("ALIQUOTA"), n("VALMAX"), n("DEDUCAO"), n("VALOR")});
    }
    t.close();
    return linhas;
}

// Empties the one-record dataset and starts its record.
void recomeca(ds::MemDataSet &registro)
{
    if (registro.active())
        registro.emptyDataSet();
    else
        registro.createDataSet();
    // The record is left in insertion: the caller must finish it with post(), or drop it with
    // cancel() when the table cannot be used.
    registro.append();
}

// Needs at least four rows, which both callers check first, and a record already started. Row i
// fills the fields numbered i + 1, and the ceiling DeduMax comes from VALMAX of the fourth row
// alone.
void faixas(ds::MemDataSet &registro, const QList<Linha> &linhas)
{
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        grava(registro, QLatin1String("Valinf") + n, linhas.at(i).valinf);
        grava(registro, QLatin1String("Valsup") + n, linhas.at(i).valsup);
        grava(registro, QLatin1String("Aliq") + n, linhas.at(i).aliquota);
    }
    grava(registro, QStringLiteral("DeduMax"), linhas.at(3).valmax);
}

} // namespace

// With the month "MAR" and the INSS prefix this gives "KRDD9907.MAR". Without the main data module
// only the prefix comes back.
QString CalculoEventos::pastaMes(const QString &prefixo) const
{
    return prefixo + (m_f.principal ? m_f.principal->mes() : QString());
}

// Works out two facts from the entity's row: it has its own pension when NOMEIMPOST is not blank,
// and the mark "R-HA" in OBS sets horasForaDaRemuneracao. The result is kept only inside a running
// routine.
CalculoEventos::DaPrefeitura CalculoEventos::daPrefeitura() const
{
    // No routine changes the entity's row: read once while one runs (an entity read closed is read again).
    if (m_rotinas > 0 && m_prefeituraLida)
        return m_prefeitura;
    using C = calculo::ColunasPrefeitura;
    const auto &prefeitura = calculo::prefeitura(m_f.prefeitura);
    DaPrefeitura v;
    v.previdenciaPropria = !prefeitura.vazio(C::NOMEIMPOST);
    v.horasForaDaRemuneracao = contem(prefeitura.comBrancos(C::OBS), QLatin1String("R-HA"));
    // An entity dataset that is not active must not fill the cache, or what was read from it would
    // be served for the rest of the routine.
    if (m_rotinas > 0 && m_f.prefeitura && m_f.prefeitura->active()) {
        m_prefeitura = v;
        m_prefeituraLida = true;
    }
    return v;
}

// Chooses between municipal pension and INSS. Both sides must agree: the servant has SISTEMA "2"
// or the mark "D/IMP", and the entity has a pension of its own. If either is lacking,
// CalculaContribuicoes() goes to CalculaINSS().
bool CalculoEventos::regimeProprio() const
{
    // The personnel row does not change while a routine runs: worked out once in it.
    if (m_rotinas > 0 && m_regimeLido)
        return m_regime;
    using P = calculo::ColunasPessoal;
    const auto &pessoal = calculo::pessoal(m_f.pessoal);
    // The servant's own marks first: the entity's row is read only for a servant who may have them.
    const bool proprio =
        (pessoal.texto(P::SISTEMA) == QLatin1String("2") || contem(obsPessoal(), QLatin1String("D/IMP"))) &&
        daPrefeitura().previdenciaPropria;
    // Outside a routine the answer is not kept, because the personnel dataset may by then stand on
    // another servant.
    if (m_rotinas > 0) {
        m_regime = proprio;
        m_regimeLido = true;
    }
    return proprio;
}

void CalculoEventos::removeCodigo(const QString &codigo)
{
    removeCodigos(&codigo, 1);
}

void CalculoEventos::removeCodigos(const QStringList &codigos)
{
    removeCodigos(codigos.constData(), codigos.size());
}

void CalculoEventos::removeCodigos(const QString *codigos, qsizetype quantos)
{
    if (quantos == 0)
        return;
    // One code (most calls): nothing to do when no row has it, as is the rule.
    if (quantos == 1 &&
        std::none_of(m_lista.cbegin(), m_lista.cend(), [&](const Evento &e) { return e.de(codigos[0]); }))
        return;
    // Codes compare as a search compares them, blanks at the right ignored and case as written.
    QVarLengthArray<QStringView, 8> alvos;
    // The views point into the caller's strings without copying them, so those strings must stay
    // alive and unchanged until the removal below ends.
    for (qsizetype i = 0; i < quantos; ++i)
        alvos.append(Evento::semBrancos(codigos[i]));
    retiraSe([&](const Evento &e) {
        const QStringView codigo = Evento::semBrancos(e.textos[Evento::Codigo]);
        return std::any_of(alvos.cbegin(), alvos.cend(), [&](QStringView alvo) {
            // The sizes are compared first because this form of std::equal reads as many
            // characters from the second text as the first one has. "K9 " and "K9" match here,
            // "K9" and "k9" do not.
            return alvo.size() == codigo.size() && std::equal(alvo.begin(), alvo.end(), codigo.begin());
        });
    });
}

void CalculoEventos::removeZerados(const QStringList &codigos)
{
    if (!m_listaAtiva)
        return;
    // The index advances only when the row stays: after a removal the next row has moved into
    // position r and must be tested too.
    for (int r = 0; r < int(m_lista.size());) {
        const Evento &e = m_lista[size_t(r)];
        if (e.numero(Evento::Valor) == 0 && codigos.contains(e.vista(Evento::Codigo)))
            retira(r);
        else
            ++r;
    }
    percorreu();
}

// ---- Loading ----

void CalculoEventos::CarregaTabelaPrevidencia()
{
    const QString arquivo = pastaMes(kPrefixoPrev);
    const auto linhas = leLinhas(m_f.principal ? m_f.principal->PastaDados() : QString(), arquivo, 4);
    ds::MemDataSet &registro = *m_f.tabPrev;
    // Another month's brackets are never used: without this month's table the record stays empty.
    if (registro.active())
        registro.emptyDataSet();
    else
        registro.createDataSet();
    // Unlike the other three loaders, this one does not abort. The dataset stays open and empty
    // and the file name is remembered, so that CalculaPrevidencia() complains only if a servant
    // really needs the brackets.
    if (!linhas || linhas->size() < 4) {
        m_prevAusente = arquivo;
        return;
    }
    m_prevAusente.clear();
    registro.append();
    faixas(registro, *linhas);
    registro.post();
}

void CalculoEventos::CarregaTabelaSalarioFamilia()
{
    const QString arquivo = pastaMes(kPrefixoValMes);
    const auto linhas = leLinhas(m_f.principal ? m_f.principal->PastaDados() : QString(), arquivo, 10);
    ds::MemDataSet &registro = *m_f.tabValMes;
    recomeca(registro);
    // All ten values are required. The record begun by recomeca() is cancelled before the throw,
    // so no blank record is left behind that would read as zeros.
    if (!linhas || linhas->size() < 10) {
        registro.cancel();
        mensagem(6, QStringLiteral("Tabela de VALORES MENSAIS do mês ") +
                        (linhas ? QStringLiteral("incompleta (") : QStringLiteral("não encontrada (")) +
                        arquivo + QStringLiteral("). Verifique as tabelas"));
        throw SilentAbort();
    }
    // The position in this list is the row number in the table: row 1 goes to SalMinimo, row 4 to
    // Limite1, row 10 to Teto2. Reordering either side would silently swap limits and amounts.
    static const char *const kCampos[] = {"SalMinimo", "SalFam1",  "SalFam2",  "Limite1", "Teto1",
                                          "Deducao",   "Salfam21", "Salfam22", "Limite2", "Teto2"};
    for (int i = 0; i < 10; ++i)
        grava(registro, QLatin1String(kCampos[i]), linhas->at(i).valor);
    registro.post();
}

void CalculoEventos::CarregaTabelaIRRF()
{
    const QString arquivo = pastaMes(kPrefixoIRRF);
    const auto linhas = leLinhas(m_f.principal ? m_f.principal->PastaDados() : QString(), arquivo, 3);
    ds::MemDataSet &registro = *m_f.tabIRRF;
    recomeca(registro);
    // Three brackets are required here, against four for INSS and the municipal pension;
    // CalculaIRRF() loops over exactly these three.
    if (!linhas || linhas->size() < 3) {
        registro.cancel();
        mensagem(6, QStringLiteral("Tabela de IRRF do mês ") +
                        (linhas ? QStringLiteral("incompleta (") : QStringLiteral("não encontrada (")) +
                        arquivo + QStringLiteral("). Verifique as tabelas"));
        throw SilentAbort();
    }
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        grava(registro, QLatin1String("Valinf") + n, linhas->at(i).valinf);
        grava(registro, QLatin1String("Valsup") + n, linhas->at(i).valsup);
        grava(registro, QLatin1String("Aliq") + n, linhas->at(i).aliquota);
        // The amount that CalculaIRRF() subtracts once it has applied this bracket's rate to the
        // whole base.
        grava(registro, QLatin1String("Deduc") + n, linhas->at(i).deducao);
    }
    registro.post();
}

void CalculoEventos::CarregaTabelaINSS()
{
    const QString arquivo = pastaMes(kPrefixoINSS);
    const auto linhas = leLinhas(m_f.principal ? m_f.principal->PastaDados() : QString(), arquivo, 4);
    ds::MemDataSet &registro = *m_f.tabINSS;
    recomeca(registro);
    if (!linhas || linhas->size() < 4) {
        registro.cancel();
        mensagem(6, QStringLiteral("Tabela de INSS do mês ") +
                        (linhas ? QStringLiteral("incompleta (") : QStringLiteral("não encontrada (")) +
                        arquivo + QStringLiteral("). Verifique as tabelas"));
        throw SilentAbort();
    }
    // Reached only with four rows, as faixas() reads positions 0 to 3 unconditionally.
    faixas(registro, *linhas);
    registro.post();
}

// ---- Items ----

bool CalculoEventos::IncluiEventosFixos(const QString &codigo)
{
    // The texts of the four rows, made once: the same rows are added for servant after servant.
    struct Fixo {
        Evento linha; // the row as added: these texts, no numbers
    };
    static const std::array<Fixo, 4> kFixos = [] {
        // Columns: code, description, Natureza, Incide, IncideIrrf. The family allowance is the
        // one row with Natureza "P", in line with its value going to TotalProventos while the
        // other three go to TotalDescontos.
        const char *const linhas[4][5] = {
            {CodigoItemFixo::Previdencia, "PREVIDENCIA MUNICIPAL", "D", "L", "S"},
            {CodigoItemFixo::SalarioFamilia, "SALARIO FAMILIA", "P", "L", "N"},
            {CodigoItemFixo::INSS, "I N S S", "D", "L", "S"},
            {CodigoItemFixo::IRRF, "I R R F", "D", "L", "S"},
        };
        std::array<Fixo, 4> fixos;
        for (size_t i = 0; i < fixos.size(); ++i) {
            const auto &[cod, descricao, natureza, incide, incideIrrf] = linhas[i];
            QString *t = fixos[i].linha.textos;
            t[Evento::Codigo] = QString::fromUtf8(cod);
            t[Evento::Descricao] = QString::fromUtf8(descricao);
            t[Evento::Abrevia] = QStringLiteral("*FIXO*");
            t[Evento::Natureza] = QString::fromUtf8(natureza);
            t[Evento::Tipo] = QStringLiteral("V");
            t[Evento::Permanen] = QStringLiteral("P");
            t[Evento::Incide] = QString::fromUtf8(incide);
            t[Evento::IncideIrrf] = QString::fromUtf8(incideIrrf);
            t[Evento::IncideAdi] = QStringLiteral("N");
            t[Evento::Obs] = QStringLiteral("#FIXO#");
        }
        return fixos;
    }();
    // The code must match exactly, blanks and case included, which is stricter than
    // removeCodigos(). For a code outside the four the method returns false and leaves the list
    // untouched.
    const Fixo *fixo = std::find_if(kFixos.begin(), kFixos.end(), [&](const Fixo &f) {
        const QString &deste = f.linha.textos[Evento::Codigo];
        return deste.size() == codigo.size() && std::equal(deste.begin(), deste.end(), codigo.begin());
    });
    if (fixo == kFixos.end())
        return false;

    Rotina rotina(*this);
    // Any earlier row of the code goes first, so a recalculation replaces the item instead of
    // adding a second one. Callers then fill in the numbers through m_atual, which must stand on
    // the row just added.
    removeCodigo(fixo->linha.textos[Evento::Codigo]);
    acrescenta(fixo->linha);
    return true;
}

// Runs the deductions in a fixed order: bases first, then one pension contribution, then income
// tax, then the cleaning of zero rows. It also sets BaseINSS, which CalculaSalarioFamilia() reads,
// so it has to run before that routine.
void CalculoEventos::CalculaContribuicoes()
{
    Rotina rotina(*this);
    Aberto prefeitura(m_f.prefeitura);
    BaseINSS = valorBase(Base::Remuneracao);
    BaseIRRFAgregada = 0;
    MatriculasAgregadas.clear();

    // Second and third registrations of the same person add their pay to this one's bases.
    const QString obs = obsPessoal();
    const struct {
        const char *marca, *rotulo;
    } agregadas[] = {{"#MAT2#", " MAT2 = "}, {"#MAT3#", " Mat3 = "}};
    for (const auto &a : agregadas) {
        const qsizetype i = obs.indexOf(QLatin1String(a.marca));
        ds::DataSet *aux = m_f.auxiliar;
        // The other registration comes from the Agregaveis map when there is one, otherwise from
        // the auxiliary dataset, which must be active. With neither, the mark is passed over and
        // the bases stay as they are.
        if (i < 0 || (!Agregaveis && (!aux || !aux->active())))
            continue;
        // Takes the eight characters after the mark and trims them: "#MAT2#1234    " gives "1234".
        // A shorter registration must therefore be padded with blanks, or the text that follows
        // would become part of it.
        const QString matricula = obs.mid(i + qstrlen(a.marca), 8).trimmed();
        if (matricula.isEmpty())
            continue;
        LinhaAgregavel linha;
        if (Agregaveis) {
            const auto it = Agregaveis->constFind(matricula);
            // When the map is given it is the only source: a registration absent from it is
            // skipped, not looked up in the dataset.
            if (it == Agregaveis->cend())
                continue;
            linha = *it;
        } else {
            if (!aux->locate(QStringLiteral("MATRICULA"), matricula))
                continue;
            linha = {numero(aux, QStringLiteral("INSS")), numero(aux, QStringLiteral("IMPOSTO")),
                     numero(aux, QStringLiteral("REMUNTOT")), texto(aux, QStringLiteral("OBS"))};
        }
        // All three marks are required. "S/D" and "S/IR" are the ones that make the routines below
        // skip a servant, so pay is added here only when its own row is marked as free of both
        // deductions.
        if (!contem(linha.obs, QLatin1String("S/D")) || !contem(linha.obs, QLatin1String("S/IR")) ||
            !contem(linha.obs, QLatin1String("R/INSS")))
            continue;
        BaseINSS += linha.remuntot;
        // The income tax base takes the pay net of what was already deducted there: with 2000 of
        // pay, 180 of INSS and 20 of tax, BaseINSS grows by 2000 and this one by 1800.
        BaseIRRFAgregada += linha.remuntot - (linha.inss + linha.imposto);
        MatriculasAgregadas += QLatin1String(a.rotulo) + matricula;
    }

    if (regimeProprio())
        CalculaPrevidencia(BaseINSS);
    else
        CalculaINSS(BaseINSS);

    // Must come after the contribution, which lowers RemuneracaoIrrf by its own value unless the
    // servant has "N/PREV".
    CalculaIRRF(baseCalculada(Calculada::BaseIrrf) + BaseIRRFAgregada);

    static const QStringList calculados{QLatin1String(CodigoItemFixo::INSS),
                                        QLatin1String(CodigoItemFixo::IRRF),
                                        QLatin1String(CodigoItemFixo::Previdencia)};
    // The routines above add their row even when the value turns out to be 0; such rows are
    // dropped only here, so calling one of them alone can leave a zero row.
    removeZerados(calculados);
}

void CalculoEventos::CalculaINSS(double base)
{
    Rotina rotina(*this);
    using P = calculo::ColunasPessoal;
    const auto &pessoal = calculo::pessoal(m_f.pessoal);
    const QString obs = obsPessoal();
    // Leaves before a row is added, so neither the list nor the totals change. "S/D" is a mark of
    // the servant, "/1" one of the payroll row; the pension uses "/3", the income tax "/2" and the
    // family allowance "/5" in the same way.
    if (contem(obs, QLatin1String("S/D")) || contem(obsFolha(), QLatin1String("/1")))
        return;
    IncluiEventosFixos(codigoFixo<CodigoItemFixo::INSS>());
    Aberto prefeitura(m_f.prefeitura);

    const double teto = calculo::tabINSS(m_f.tabINSS).numero(calculo::ColunasTabINSS::DeduMax);
    const double percFixo = calculo::prefeitura(m_f.prefeitura).numero(calculo::ColunasPrefeitura::PERCINSS1);
    double perc = 0;
    double valor = 0;
    // The entity's fixed rate applies only when it is positive and the servant has SISTEMA "1";
    // otherwise TaxaINSS() gives the rate for the base. Either rate is applied to the whole base
    // and capped by the ceiling.
    if (percFixo > 0 && pessoal.texto(P::SISTEMA) == QLatin1String("1")) {
        perc = percFixo;
        valor = std::min(percFixo * 0.01 * base, teto);
    } else {
        perc = m_f.principal->TaxaINSS(base);
        valor = std::min(0.01 * perc * base, teto);
        // What another source already withheld counts against the ceiling.
        const double outraFonte = valorBase(Base::InssOutraFonte);
        // With a ceiling of 900 and 700 withheld elsewhere, a computed 300 becomes 200. With 1000
        // withheld elsewhere it becomes -100, which the next step raises to 0.
        valor = std::min(valor, teto - outraFonte);
    }
    // A source that withheld more than the ceiling must not turn the deduction into a credit.
    valor = std::max(valor, 0.0);

    // Rounded before it is stored and added up, so that the row and the totals carry the same
    // amount.
    valor = centavos(valor);
    Evento &e = m_lista[size_t(m_atual)];
    e.define(Evento::Perc, perc);
    e.define(Evento::Valor, valor);
    // With "N/PREV" the contribution is still a deduction, but it does not reduce RemuneracaoIrrf.
    if (contem(obs, QLatin1String("N/PREV")))
        somaBase(Base::TotalDescontos, valor);
    else
        somaBases({{Base::TotalDescontos, valor}, {Base::RemuneracaoIrrf, -valor}});
}

void CalculoEventos::CalculaPrevidencia(double base)
{
    Rotina rotina(*this);
    const QString obs = obsPessoal();
    if (contem(obs, QLatin1String("S/D")) || contem(obsFolha(), QLatin1String("/3")))
        return;

    Aberto prefeitura(m_f.prefeitura);
    double taxa = calculo::prefeitura(m_f.prefeitura).numero(calculo::ColunasPrefeitura::PERCIMPOST);
    double valor = 0;
    // A rate that shows as 11,11 is not used as a flat rate: it selects the month's bracket table,
    // and the matching bracket's rate replaces it. Other rates apply directly to the base, with no
    // ceiling.
    if (mostraComo(taxa, 11.11, QLatin1String("11,11"))) {
        const ds::MemDataSet *tab = m_f.tabPrev;
        if (!tab->active() || tab->isEmpty()) {
            // The brackets of this month are missing: computing with none, or another month's, would be
            // wrong.
            const QString arquivo = m_prevAusente.isEmpty() ? pastaMes(kPrefixoPrev) : m_prevAusente;
            // Warns once per missing file rather than once per servant. The return that follows
            // comes before any row is added, so the servant gets no pension item at all.
            if (m_prevAvisada != arquivo) {
                m_prevAvisada = arquivo;
                mensagem(4, QStringLiteral("Tabela de PREVIDÊNCIA MUNICIPAL do mês não encontrada (") +
                                arquivo + QStringLiteral("). Previdência Municipal não calculada!!"));
            }
            return;
        }
        using T = calculo::ColunasTabPrev;
        const auto &faixas = calculo::tabPrev(tab);
        // The first bracket holding the base wins, both limits included. The fourth has no upper
        // limit, so a base above every Valsup still finds a rate. The field numbers are reached by
        // adding i, so these columns must stay consecutive in the enumeration.
        for (int i = 0; i < 4; ++i)
            if (faixas.numero(T::Valinf1 + i) <= base && (i == 3 || base <= faixas.numero(T::Valsup1 + i))) {
                taxa = faixas.numero(T::Aliq1 + i);
                break;
            }
        // The bracket's rate covers the whole base, not just the part inside the bracket: 3000 at
        // 11 gives 330, or DeduMax if that is lower.
        valor = std::min(base * taxa * 0.01, faixas.numero(T::DeduMax));
    } else {
        valor = base * taxa * 0.01;
    }
    valor = std::max(valor, 0.0);

    IncluiEventosFixos(codigoFixo<CodigoItemFixo::Previdencia>());
    valor = centavos(valor);
    Evento &e = m_lista[size_t(m_atual)];
    e.define(Evento::Perc, taxa);
    e.define(Evento::Valor, valor);
    if (contem(obs, QLatin1String("N/PREV")))
        somaBase(Base::TotalDescontos, valor);
    else
        somaBases({{Base::TotalDescontos, valor}, {Base::RemuneracaoIrrf, -valor}});
}

void CalculoEventos::CalculaIRRF(double base)
{
    Rotina rotina(*this);
    using T = calculo::ColunasTabIRRF;
    const QString obs = obsPessoal();
    if (contem(obs, QLatin1String("S/IR")) || contem(obsFolha(), QLatin1String("/2")))
        return;
    // "D/IRAP" takes the upper limit of the first bracket off the base before the rate is looked
    // up, so it can also move the servant to a lower bracket.
    if (contem(obs, QLatin1String("D/IRAP")))
        base -= calculo::tabIRRF(m_f.tabIRRF).numero(T::Valsup1);

    const double taxa = m_f.principal->TaxaIRRF(base);
    // Stored before the test, so that an exempt base records its rate too instead of leaving the
    // previous servant's.
    UltimaAliquota = taxa;
    if (!(taxa > 0))
        return;

    const QString &k9 = codigoFixo<CodigoItemFixo::IRRF>();
    Aberto catalogo(m_f.catalogo);
    std::optional<LinhaCatalogo> lida;
    // A catalogue row supplies the item's seven descriptive texts, so its description and
    // incidences take precedence over the built-in ones. The old row is removed first, as
    // IncluiEventosFixos() does in the other branch.
    if (const LinhaCatalogo *doCatalogo = m_f.catalogo ? linhaCatalogo(k9, lida) : nullptr) {
        removeCodigo(k9);
        Evento &e = acrescenta();
        for (Evento::Texto c : {Evento::Codigo, Evento::Descricao, Evento::Natureza, Evento::Tipo,
                                Evento::Incide, Evento::IncideIrrf, Evento::IncideAdi})
            e.textos[c] = doCatalogo->textos[c];
    } else {
        // Without a catalogue row the tax still lands on a K9 row of its own.
        IncluiEventosFixos(k9);
    }

    double valor = 0;
    const auto &faixas = calculo::tabIRRF(m_f.tabIRRF);
    // The bracket is found again by its rate, not by the base, to get its deduction: 3000 at 15
    // with a deduction of 370 gives 450 - 370 = 80. If no rate is equal the value stays 0.
    for (int i = 0; i < 3; ++i)
        if (faixas.numero(T::Aliq1 + i) == taxa) {
            valor = base * taxa * 0.01 - faixas.numero(T::Deduc1 + i);
            break;
        }
    valor = std::max(valor, 0.0);
    valor = centavos(valor);
    Evento &e = m_lista[size_t(m_atual)];
    e.define(Evento::Perc, taxa);
    e.define(Evento::Valor, valor);
    somaBase(Base::TotalDescontos, valor);
}

void CalculoEventos::CalculaSalarioFamilia()
{
    Rotina rotina(*this);
    using V = calculo::ColunasTabValMes;
    if (contem(obsFolha(), QLatin1String("/5")))
        return;
    Aberto prefeitura(m_f.prefeitura);
    // BaseINSS includes the pay of the aggregated registrations, so a second job can lift the
    // servant above the allowance limits.
    const double r = BaseINSS - BaseNaoSalarioFamilia;
    const double dependentes = calculo::pessoal(m_f.pessoal).numero(calculo::ColunasPessoal::NUMDEPSF);
    const auto &valores = calculo::tabValMes(m_f.tabValMes);
    auto v = [&](V::Coluna c) { return valores.numero(c); };

    double limite = 0, teto = 0, primeira = 0, segunda = 0;
    if (regimeProprio()) {
        // Only this regime stops here without dependants. In the other one the product below is 0
        // and removeZerados() takes the row out at the end.
        if (!(dependentes > 0))
            return;
        limite = v(V::Limite2);
        teto = v(V::Teto2);
        primeira = v(V::Salfam21);
        segunda = v(V::Salfam22);
    } else {
        if (contem(obsPessoal(), QLatin1String("S/D")))
            return;
        limite = v(V::Limite1);
        teto = v(V::Teto1);
        primeira = v(V::SalFam1);
        segunda = v(V::SalFam2);
    }

    double porDependente = 0;
    // Both upper limits are inclusive. With limits of 500 and 800, a pay of 500 earns the first
    // amount, 500.01 to 800 the second, and 800.01 nothing; zero or negative pay earns nothing
    // either.
    if (0 < r && r <= limite)
        porDependente = primeira;
    else if (limite < r && r <= teto)
        porDependente = segunda;
    if (porDependente == 0)
        return;

    IncluiEventosFixos(codigoFixo<CodigoItemFixo::SalarioFamilia>());
    // The amount is per dependant: 3 dependants at 20.50 give 61.50, stored with the 3 as the
    // quantity.
    const double valor = centavos(dependentes * porDependente);
    Evento &e = m_lista[size_t(m_atual)];
    e.define(Evento::Qtd, dependentes);
    e.define(Evento::Valor, valor);
    somaBase(Base::TotalProventos, valor);
    static const QStringList familia{QLatin1String(CodigoItemFixo::SalarioFamilia)};
    removeZerados(familia);
}

} // namespace krd
