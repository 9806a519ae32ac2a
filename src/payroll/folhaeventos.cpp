// The payroll row <-> event list conversions and AdicionaEvento.
#include "payroll/calculo_p.h"
#include "payroll/calculoeventos.h"
#include "payroll/codigos.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "data/bases_calculo.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "platform/dataset/memdataset.h"

#include <QList>
#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace krd {

using calculo::Aberto;
using calculo::centavos;
using calculo::ColunasEvento;
using calculo::colunasEvento;
using calculo::ColunasFolha;
using calculo::colunasFolha;
using calculo::contem;
using calculo::grava;
using calculo::mostraComo;
using calculo::numero;
using calculo::texto;

namespace {

const QLatin1String kMarcaOutraFonte("/IN");

// The items FolhaParaEventos reads from the payroll row's fixed columns and the termination row.
const char *const kCodigosFolha[] = {CodigoItemFixo::Salario,
                                     CodigoItemFixo::Aulas,
                                     CodigoItemFixo::HorasExtras,
                                     CodigoItemFixo::AdicionalNoturno,
                                     CodigoItemFixo::PoDeGiz,
                                     CodigoItemFixo::Adiantamento,
                                     CodigoItemFixo::Faltas,
                                     CodigoItemFixo::INSS,
                                     CodigoItemFixo::IRRF,
                                     CodigoItemFixo::Previdencia,
                                     CodigoItemFixo::ISS,
                                     CodigoItemFixo::ValeTransporte,
                                     CodigoItemFixo::ContribuicaoSindical,
                                     CodigoItemFixo::SalarioFamilia,
                                     CodigoItemFixo::DecimoProporcional,
                                     CodigoItemFixo::FeriasVencidas,
                                     CodigoItemFixo::FeriasProporcionais,
                                     CodigoItemFixo::AdicionalFerias,
                                     CodigoItemFixo::AvisoPrevio,
                                     CodigoItemFixo::INSSDecimo,
                                     CodigoItemFixo::PrevidenciaDecimo,
                                     CodigoItemFixo::IRRFDecimo,
                                     CodigoItemFixo::IRRFFerias};

void esvazia(ds::MemDataSet &d)
{
    if (d.active())
        d.emptyDataSet();
    else
        d.createDataSet();
}

// Hours kept in thousandths (10 hours stored as 0.010); 999.999 stands for a typed 999.
double qtdDeMilesimos(double armazenado)
{
    return armazenado <= 0.999 ? roundTo(armazenado * 1000, 6) : 999;
}

double milesimosDeQtd(double qtd)
{
    return mostraComo(qtd, 999, QLatin1String("999")) ? 999.999 : qtd / 1000;
}

QString formaTipada(double armazenado)
{
    return mostraComo(armazenado, 0.999, QLatin1String("0,999")) ? QStringLiteral("1") : QStringLiteral("0");
}

// The value of a list row as the messages show it.
QString descreve(const QString &codigo, double valor)
{
    return codigo + QLatin1String(" (") + formatFloat(u"#,##0.00", valor) + QLatin1Char(')');
}

// A two-character code as one number, to tell the fixed items apart in one step (0 for a code of another
// length, which is none of them).
constexpr quint32 chaveItemFixo(const char (&codigo)[3])
{
    return quint32(uchar(codigo[0])) << 16 | uchar(codigo[1]);
}
inline quint32 chaveItemFixo(const QString &codigo)
{
    return codigo.size() == 2 ? quint32(codigo[0].unicode()) << 16 | codigo[1].unicode() : 0;
}

using Escritas = std::vector<ds::TypedValue>;

ds::TypedValue numeroEm(ds::Field *f, double valor)
{
    return {f, ds::TypedValue::Number, valor, {}};
}

ds::TypedValue textoEm(ds::Field *f, const QString &valor)
{
    return {f, ds::TypedValue::Text, 0, valor};
}

ds::TypedValue brancoEm(ds::Field *f)
{
    return {f, ds::TypedValue::Blank, 0, {}};
}

// A vector whose storage is kept on this thread from one save to the next (a save begun meanwhile, from a
// handler of the write, makes its own): the values it held are dropped when the save ends.
template <class T> struct Guardada {
    explicit Guardada(std::vector<T> &guarda) : guarda(guarda), v(std::move(guarda)) { v.clear(); }
    ~Guardada()
    {
        v.clear();
        guarda = std::move(v);
    }
    Guardada(const Guardada &) = delete;
    Guardada &operator=(const Guardada &) = delete;
    std::vector<T> &guarda;
    std::vector<T> v;
};

// The writes that empty the slots and set the fixed columns to "0", worked out once for one payroll dataset's
// fields. A column that refuses "0" is written whatever follows (`recusadas`), failing the save at each
// write.
struct ColunasLimpas {
    const ds::DataSet *folha = nullptr;
    quint64 versao = 0;
    bool estendidos = false;
    bool recusadas = false;
    ds::FixedValues escritas;
    std::vector<int> indices; // field index of each write; -1: refused
};

// The writes that empty the slots and set the fixed columns to "0". DIAS, PERCADNOT, NUMDEPSF, NUMDEPIR and
// OBS are kept.
const ColunasLimpas &colunasLimpas(const ds::DataSet &folha, bool estendidos)
{
    static const char *const kFixas[] = {
        "SALARIO",   "TIPAULAS", "HORAULAS", "VALAULAS", "NUMEXTRAS", "VALEXTRAS", "NUMEXTRA1",  "VALEXTRA1",
        "NUMADNOT",  "VALADNOT", "PERCGIZ",  "POGIZ",    "TIPFALTAS", "NUMFALTAS", "VALFALTAS",  "PERCADIANT",
        "ADIANTA",   "INSS",     "IRRF",     "ISS",      "SALFAM",    "IMPOSTO",   "VALETRANSP", "VALVT",
        "CONTRSIND", "VALCS",    "REMUNTOT", "LIQUIDO",  "FGTS"};
    thread_local ColunasLimpas c;
    if (c.folha != &folha || c.versao != folha.fieldsVersion() || c.estendidos != estendidos) {
        const QString zero = QStringLiteral("0");
        c = ColunasLimpas{&folha, folha.fieldsVersion(), estendidos, false, {}, {}};
        Escritas escritas;
        auto limpa = [&](ds::TypedValue escrita, bool recusada) {
            c.indices.push_back(recusada ? -1 : escrita.field->index());
            c.recusadas = c.recusadas || recusada;
            escritas.push_back(std::move(escrita));
        };
        for (int n : SlotEvento::numeros(estendidos))
            for (const char *prefixo : {"COD", "PERC", "VALOR", "QUANT", "TEMPO"})
                if (ds::Field *f = folha.findField(SlotEvento::coluna(prefixo, n)))
                    limpa(brancoEm(f), false);
        for (const char *campo : kFixas)
            if (ds::Field *f = folha.findField(QLatin1String(campo))) {
                try {
                    const QVariant v = f->convert(zero);
                    if (v.typeId() == QMetaType::QString)
                        limpa(textoEm(f, v.toString()), false);
                    else if (v.isValid())
                        limpa(numeroEm(f, v.toDouble()), false);
                    else
                        limpa(brancoEm(f), false);
                } catch (const ds::Error &) {
                    limpa(textoEm(f, zero), true); // refused: the save fails here, as it always did
                }
            }
        c.escritas = ds::FixedValues(std::move(escritas));
    }
    return c;
}

// Adds to `escritas` the writes that empty the slots and set the fixed columns to "0". Columns marked in
// `escritasDepois` (by field index) are left to the writes that follow in the same save.
void limpaLinha(const ds::DataSet &folha, bool estendidos, Escritas &escritas,
                const std::vector<char> *escritasDepois = nullptr)
{
    const ColunasLimpas &c = colunasLimpas(folha, estendidos);
    const Escritas &limpas = c.escritas.values();
    if (!escritasDepois) {
        escritas.insert(escritas.end(), limpas.cbegin(), limpas.cend());
        return;
    }
    const char *const depois = escritasDepois->data();
    const size_t marcadas = escritasDepois->size();
    for (size_t i = 0; i < limpas.size(); ++i) {
        const int indice = c.indices[i];
        if (indice < 0 || size_t(indice) >= marcadas || !depois[indice])
            escritas.push_back(limpas[i]);
    }
}

} // namespace

namespace calculo {

ColunasEvento colunasEvento(const ds::DataSet &d)
{
    static const char *const kNomes[ColunasEvento::Quantas] = {
        "CODIGO", "DESCRICAO", "ABREVIA", "NATUREZA", "TIPO", "PERMANEN", "INCIDE", "INCIDEIRRF",
        "INCIDEADI", "OBS", "FORMA_CALC", "PERC", "TEMPO", "QTD", "VALOR"};
    // The event list and the catalogue are asked for in turns: a few sets of fields are kept.
    struct Achadas {
        quint64 versao = 0;
        ColunasEvento colunas;
    };
    thread_local Achadas achadas[4];
    thread_local unsigned proxima = 0;
    const quint64 versao = d.fieldsVersion();
    for (const Achadas &a : achadas)
        if (a.versao == versao && versao != 0)
            return a.colunas;
    Achadas &a = achadas[proxima++ % std::size(achadas)];
    a.versao = versao;
    for (int i = 0; i < ColunasEvento::Quantas; ++i)
        a.colunas.campo[i] = d.findField(QLatin1String(kNomes[i]));
    return a.colunas;
}

const ColunasFolha &colunasFolha(const ds::DataSet &folha, bool estendidos)
{
#define KRD_NOME(nome) #nome,
    static const char *const kNomes[ColunasFolha::Quantas] = {KRD_COLUNAS_FOLHA(KRD_NOME)};
#undef KRD_NOME
    thread_local ColunasFolha colunas;
    thread_local quint64 versao = 0;
    thread_local bool comEstendidos = false;
    if (versao != folha.fieldsVersion() || versao == 0 || comEstendidos != estendidos) {
        versao = folha.fieldsVersion();
        comEstendidos = estendidos;
        for (int i = 0; i < ColunasFolha::Quantas; ++i) {
            colunas.campo[i] = folha.findField(QLatin1String(kNomes[i]));
            colunas.leitor[i] = ds::ColumnReader(colunas.campo[i]);
        }
        colunas.slots.clear();
        for (int n : SlotEvento::numeros(estendidos)) {
            auto f = [&](const char *prefixo) { return folha.findField(SlotEvento::coluna(prefixo, n)); };
            ds::Field *cod = f("COD"), *perc = f("PERC"), *valor = f("VALOR"), *quant = f("QUANT"),
                      *tempo = f("TEMPO");
            colunas.slots.push_back({n, cod, perc, valor, quant, tempo, ds::ColumnReader(cod), ds::ColumnReader(perc),
                                     ds::ColumnReader(valor), ds::ColumnReader(quant), ds::ColumnReader(tempo)});
        }
    }
    return colunas;
}

} // namespace calculo

FontesCalculo fontesDosModulos()
{
    FontesCalculo f;
    if (DM_Cad) {
        f.folha = &DM_Cad->ApolloTabFolhaDOS;
        f.pessoal = &DM_Cad->ApolloTabPessoalDOS;
        f.auxiliar = &DM_Cad->Qry_Auxiliar;
        f.tabINSS = &DM_Cad->CDS_TabINSS;
        f.tabIRRF = &DM_Cad->CDS_TabIRRF;
        f.tabPrev = &DM_Cad->CDS_TabPrev;
        f.tabValMes = &DM_Cad->CDS_TabValMes;
    }
    if (DM_Apollo) {
        f.eventos = &DM_Apollo->CDS_FolhaProvDesc;
        f.bases = &DM_Apollo->CDS_BASES_CALCULOS_FOLHA;
    }
    if (DM) {
        f.catalogo = &DM->Qry_Proventos;
        f.prefeitura = &DM->Tab_Prefeituras;
        f.rescisao = &DM->Qry_Resc_Nova;
    }
    f.principal = Frm_Principal;
    return f;
}

CalculoEventos::CalculoEventos(const FontesCalculo &fontes) : m_f(fontes) {}

bool CalculoEventos::estendidos() const
{
    return m_f.principal && m_f.principal->EventosEstendidos;
}

void CalculoEventos::mensagem(int tipo, const QString &texto) const
{
    // What the operator sees meanwhile (the employee window shows the list and the bases) is what was
    // computed so far.
    escreveLista();
    escreveBases();
    if (m_f.principal)
        m_f.principal->Mensagem(tipo, texto);
    else
        Mensagem(tipo, texto);
}

void CalculoEventos::garanteBase()
{
    if (SemJanela)
        return;
    ds::MemDataSet &b = *m_f.bases;
    if (!b.active())
        b.createDataSet();
    if (b.isEmpty()) {
        soltaBases();
        b.append();
        b.post();
    }
}

// ---- Bases row ----

namespace {

const char *const kColunasBase[] = {"TOTALPROVENTOS", "TOTALDESCONTOS", "REMUNERACAO_IRRF", "DEDUCAO_IRRF",
                                    "REMUNERACAO",    "SALARIO_BASE",   "INSS_OutraFonte"};

} // namespace

void CalculoEventos::Rotina::comeca()
{
    m_excecoes = std::uncaught_exceptions();
    m_calculo.m_obsLida[0] = m_calculo.m_obsLida[1] = false;
    m_calculo.m_regimeLido = m_calculo.m_prefeituraLida = false;
    if (!m_calculo.SemJanela)
        m_calculo.leLista();
}

void CalculoEventos::Rotina::termina()
{
    m_calculo.m_obsLida[0] = m_calculo.m_obsLida[1] = false;
    m_calculo.m_regimeLido = m_calculo.m_prefeituraLida = false;
    // The list and the bases go back to the window also when the routine ends by an exception (what was
    // done so far is kept), and each is written even when the other is refused; the first failure is passed
    // on unless an exception is already leaving.
    std::exception_ptr falha;
    try {
        m_calculo.soltaLista();
    } catch (...) {
        m_calculo.m_listaLida = false;
        falha = std::current_exception();
    }
    try {
        m_calculo.soltaBases();
    } catch (...) {
        m_calculo.m_bases.lidas = false;
        if (!falha)
            falha = std::current_exception();
    }
    if (falha && std::uncaught_exceptions() <= m_excecoes)
        std::rethrow_exception(falha);
}

QString CalculoEventos::obsDaLinha(int linha) const
{
    if (m_rotinas > 0 && m_obsLida[linha])
        return m_obs[linha];
    QString obs = linha == 0 ? calculo::pessoal(m_f.pessoal).texto(calculo::ColunasPessoal::OBS)
                             : calculo::daFolha(m_f.folha).texto(calculo::ColunasDaFolha::OBS);
    if (m_rotinas > 0) {
        m_obs[linha] = obs;
        m_obsLida[linha] = true;
    }
    return obs;
}

int CalculoEventos::BasesEmCurso::acha(const ds::DataSet &bases)
{
    int dados = 0;
    for (int i = 0; i < kBases; ++i) {
        campo[i] = bases.findField(QLatin1String(kColunasBase[i]));
        dados += campo[i] && campo[i]->kind() == ds::FieldKind::Data;
    }
    return dados;
}

bool CalculoEventos::leBases()
{
    if (m_bases.lidas && m_bases.proprias == SemJanela)
        return true;
    m_bases.proprias = SemJanela;
    if (SemJanela) {
        // The row is kept here only: it starts with its columns empty.
        for (int i = 0; i < kBases; ++i) {
            m_bases.valor[i] = 0;
            m_bases.vazio[i] = true;
            m_bases.alterado[i] = false;
        }
        m_bases.pendentes = false;
        m_bases.lidas = true;
        return true;
    }
    const ds::MemDataSet *b = m_f.bases;
    if (!b || !b->active())
        return false;
    if (m_bases.versao != b->fieldsVersion() || m_bases.versao == 0) {
        m_bases.versao = b->fieldsVersion();
        const int achadas = m_bases.acha(*b);
        m_bases.completas =
            achadas == std::count_if(b->fields().cbegin(), b->fields().cend(),
                                     [](const auto &f) { return f->kind() == ds::FieldKind::Data; });
    }
    for (int i = 0; i < kBases; ++i) {
        m_bases.valor[i] = numero(m_bases.campo[i]);
        m_bases.alterado[i] = m_bases.vazio[i] = false;
    }
    m_bases.pendentes = false;
    m_bases.lidas = true;
    return true;
}

void CalculoEventos::escreveBases() const
{
    if (!m_bases.lidas || !m_bases.pendentes)
        return;
    m_bases.pendentes = false;
    if (m_bases.proprias)
        return;
    ds::MemDataSet &b = *m_f.bases;
    if (b.fieldsVersion() != m_bases.versao) {
        m_bases.acha(b);
        m_bases.versao = 0; // found again, with the rest, when the row is next read
    }
    b.edit();
    try {
        for (int i = 0; i < kBases; ++i)
            if (m_bases.alterado[i]) {
                m_bases.alterado[i] = false;
                grava(m_bases.campo[i], m_bases.vazio[i] ? QVariant() : QVariant(m_bases.valor[i]));
            }
    } catch (...) {
        b.cancel();
        throw;
    }
    b.post();
}

void CalculoEventos::soltaBases()
{
    escreveBases();
    if (!m_bases.proprias)
        m_bases.lidas = false;
}

void CalculoEventos::esvaziaBases()
{
    if (SemJanela) {
        leBases();
        for (int i = 0; i < kBases; ++i) {
            m_bases.valor[i] = 0;
            m_bases.vazio[i] = true;
        }
        return;
    }
    ds::MemDataSet &b = *m_f.bases;
    if (m_rotinas > 0 && b.state() == ds::State::Browse && b.recordCount() == 1 && leBases() &&
        m_bases.completas) {
        // The one row stays and is written with the routine's amounts: what was pending is overwritten.
        for (int i = 0; i < kBases; ++i)
            if (m_bases.campo[i]) {
                m_bases.valor[i] = 0;
                m_bases.vazio[i] = m_bases.alterado[i] = true;
            }
        m_bases.pendentes = true;
        return;
    }
    soltaBases();
    esvazia(b);
}

double CalculoEventos::valorBase(Base coluna)
{
    const double v = leBases() ? m_bases.valor[int(coluna)] : 0;
    if (m_rotinas == 0 && !m_bases.proprias) // outside a routine nothing is kept: read the row as it stands
        m_bases.lidas = false;
    return v;
}

double CalculoEventos::baseCalculada(Calculada campo)
{
    if (!leBases())
        return 0;
    auto v = [&](Base b) { return m_bases.valor[int(b)]; };
    double r = 0;
    switch (campo) {
    case Calculada::BaseIrrf:
        r = bases::baseIrrf(v(Base::RemuneracaoIrrf), v(Base::DeducaoIrrf));
        break;
    case Calculada::Liquido:
        r = bases::liquido(v(Base::TotalProventos), v(Base::TotalDescontos));
        break;
    case Calculada::Fgts: {
        // Without an FGTS option date the column stays empty.
        const ds::DataSet *p = m_f.pessoal;
        const ds::Field *opcao = p && p->active() ? p->findField(QLatin1String("DTOPCAO")) : nullptr;
        if (opcao && !opcao->isNull())
            r = bases::fgts(v(Base::Remuneracao));
        break;
    }
    }
    if (m_rotinas == 0 && !m_bases.proprias)
        m_bases.lidas = false;
    return r;
}

void CalculoEventos::gravaBase(Base coluna, double valor)
{
    // Inside a routine the row a run keeps to itself is read already and has every column: set at once.
    if (m_rotinas > 0 && SemJanela && m_bases.lidas && m_bases.proprias) {
        m_bases.define(int(coluna), valor);
        return;
    }
    Rotina rotina(*this);
    garanteBase();
    leBases();
    const int i = int(coluna);
    if (m_bases.tem(i))
        m_bases.define(i, valor);
}

void CalculoEventos::somaBases(const Soma *somas, size_t quantas)
{
    if (quantas == 0)
        return;
    if (m_rotinas > 0 && SemJanela && m_bases.lidas && m_bases.proprias) { // as gravaBase()
        for (size_t i = 0; i < quantas; ++i)
            m_bases.define(int(somas[i].first), m_bases.valor[int(somas[i].first)] + somas[i].second);
        return;
    }
    Rotina rotina(*this);
    garanteBase();
    leBases();
    for (size_t i = 0; i < quantas; ++i)
        if (!m_bases.tem(int(somas[i].first)))
            m_f.bases->fieldByName(QLatin1String(kColunasBase[int(somas[i].first)])); // refused: throws
    for (size_t i = 0; i < quantas; ++i) {
        const int c = int(somas[i].first);
        m_bases.define(c, m_bases.valor[c] + somas[i].second);
    }
}

// ---- Event list ----

int CalculoEventos::localiza(QLatin1String codigo)
{
    for (size_t i = 0; i < m_lista.size(); ++i)
        if (m_lista[i].de(codigo))
            return m_atual = int(i);
    return -1;
}

CalculoEventos::Evento &CalculoEventos::acrescenta()
{
    m_listaAtiva = true;
    m_lista.emplace_back();
    m_atual = int(m_lista.size()) - 1;
    return m_lista.back();
}

CalculoEventos::Evento &CalculoEventos::acrescenta(const Evento &modelo)
{
    m_listaAtiva = true;
    m_lista.push_back(modelo);
    m_atual = int(m_lista.size()) - 1;
    return m_lista.back();
}

void CalculoEventos::retira(int linha)
{
    m_lista.erase(m_lista.begin() + linha);
    m_atual = std::min(linha, int(m_lista.size()) - 1);
}

void CalculoEventos::esvaziaLista()
{
    m_lista.clear();
    m_atual = -1;
    m_listaAtiva = true;
}

namespace {

// The columns of the event list in the order of CalculoEventos::Evento: its texts, then its numbers.
constexpr int kTextos = 11;
static_assert(int(ColunasEvento::FormaCalc) == kTextos - 1 && int(ColunasEvento::Perc) == kTextos &&
              int(ColunasEvento::Valor) == kTextos + 3);

} // namespace

void CalculoEventos::leLista()
{
    m_lista.clear();
    m_atual = -1;
    ds::MemDataSet *d = m_f.eventos;
    m_listaAtiva = d && d->active();
    if (m_listaAtiva) {
        d->checkBrowseMode();
        const ColunasEvento l = colunasEvento(*d);
        const int linhas = d->recordCount();
        m_lista.resize(size_t(linhas));
        for (int r = 0; r < linhas; ++r) {
            Evento &e = m_lista[size_t(r)];
            for (int c = 0; c < ColunasEvento::Quantas; ++c) {
                if (!l.campo[c])
                    continue;
                const QVariant v = d->valueAt(r, l.campo[c]->index());
                if (v.isNull())
                    continue;
                if (c < kTextos)
                    e.textos[c] = v.toString();
                else
                    e.define(Evento::Numero(c - kTextos), v.toDouble());
            }
        }
        m_atual = d->recNo() - 1;
    }
    m_listaDaJanela = m_lista;
    m_listaDaJanelaAtiva = m_listaAtiva;
    m_listaLida = true;
}

void CalculoEventos::soltaLista()
{
    escreveLista();
    m_listaLida = false;
}

void CalculoEventos::escreveLista() const
{
    ds::MemDataSet *d = m_f.eventos;
    if (SemJanela || !d || !m_listaLida)
        return;
    if (m_lista != m_listaDaJanela || m_listaAtiva != m_listaDaJanelaAtiva ||
        (m_listaAtiva && !d->active())) {
        if (m_listaAtiva || d->active())
            esvazia(*d);
        const ColunasEvento l = colunasEvento(*d);
        for (const Evento &e : m_lista) {
            d->append();
            try {
                for (int c = 0; c < ColunasEvento::Quantas; ++c) {
                    if (c < kTextos) {
                        if (!e.textos[c].isEmpty())
                            grava(l.campo[c], e.textos[c]);
                    } else if (!e.vazios[c - kTextos]) {
                        grava(l.campo[c], e.numeros[c - kTextos]);
                    }
                }
                d->post();
            } catch (...) {
                d->cancel();
                throw;
            }
        }
        m_listaDaJanela = m_lista;
        m_listaDaJanelaAtiva = m_listaAtiva;
    }
    if (d->active() && m_atual >= 0 && m_atual < d->recordCount())
        d->setRecNo(m_atual + 1);
}

bool CalculoEventos::AdicionaEvento(const QString &codigo, const QString &forma, double perc, double tempo,
                                    double qtd, double valor)
{
    Rotina rotina(*this);
    valor = centavos(valor);
    std::optional<LinhaCatalogo> lida; // made only when the row is not kept
    const LinhaCatalogo *doCatalogo = linhaCatalogo(codigo, lida);
    if (!doCatalogo) {
        EventosNaoCarregados.append(descreve(codigo, valor));
        return false;
    }

    Evento &e = acrescenta();
    for (int i = 0; i < Evento::FormaCalc; ++i)
        e.textos[i] = QString(doCatalogo->textos[i]); // into an empty text: a copy made inline
    e.textos[Evento::FormaCalc] = forma;
    e.define(Evento::Perc, perc);
    e.define(Evento::Tempo, tempo);
    e.define(Evento::Qtd, qtd);
    e.define(Evento::Valor, valor);
    bool descontaIrrf = doCatalogo->descontaIrrf;
    // The advance is always a discount of the net pay, whatever the catalogue says.
    if (chaveItemFixo(codigo) == chaveItemFixo(CodigoItemFixo::Adiantamento)) {
        e.textos[Evento::Natureza] = QStringLiteral("D");
        e.textos[Evento::Incide] = QStringLiteral("L");
        e.textos[Evento::IncideIrrf] = QStringLiteral("N");
        descontaIrrf = false;
    }

    garanteBase();
    Soma somas[3];
    size_t quantas = 0;
    // The sums follow the catalogue's row, the advance's too.
    if (doCatalogo->provento) {
        somas[quantas++] = {Base::TotalProventos, valor};
        if (doCatalogo->remunera)
            somas[quantas++] = {Base::Remuneracao, valor};
        if (doCatalogo->tributa)
            somas[quantas++] = {Base::RemuneracaoIrrf, valor};
    } else if (doCatalogo->desconto) {
        somas[quantas++] = {Base::TotalDescontos, valor};
        if (descontaIrrf)
            somas[quantas++] = {Base::RemuneracaoIrrf, -valor};
    }
    somaBases(somas, quantas);
    return true;
}

void CalculoEventos::FolhaParaEventos()
{
    using namespace CodigoItemFixo;
    using F = ColunasFolha;
    Rotina rotina(*this);
    const ds::DataSet *folha = m_f.folha;
    Aberto prefeitura(m_f.prefeitura);
    Aberto catalogo(m_f.catalogo);
    esvaziaLista();
    esvaziaBases();
    EventosNaoCarregados.clear();

    // The columns are found again by a call for another dataset only: none happens meanwhile.
    static const ColunasFolha nenhuma;
    const ColunasFolha &colunas = folha ? colunasFolha(*folha, estendidos()) : nenhuma;
    const bool ativa = folha && folha->active();
    // Several columns are read twice: each is read from the row once.
    double numeros[F::Quantas];
    bool lidos[F::Quantas] = {};
    // Inline at each call: most calls read one column once. Most columns hold 0: told without decoding it.
    auto num = [&](F::Coluna c) __attribute__((always_inline))
    {
        if (!lidos[c]) {
            const ds::ColumnReader &leitor = colunas.leitor[c];
            numeros[c] = !ativa || leitor.zeroInRecord() ? 0.0 : numero(leitor);
            lidos[c] = true;
        }
        return numeros[c];
    };
    auto txt = [&](F::Coluna c) { return ativa ? texto(colunas.leitor[c]) : QString(); };
    const QString obs = txt(F::OBS);
    if (m_rotinas > 0 && ativa) { // the steps that follow in the routine read it again (obsFolha())
        m_obs[1] = obs;
        m_obsLida[1] = true;
    }
    auto formaObs = [&](const char *marca) {
        return contem(obs, QLatin1String(marca)) ? QStringLiteral("1") : QStringLiteral("0");
    };
    const QString zero = QStringLiteral("0");
    // The codes of the fixed items, made once.
    struct Codigos {
        QString de[std::size(kCodigosFolha)];
        Codigos()
        {
            for (size_t i = 0; i < std::size(kCodigosFolha); ++i)
                de[i] = QLatin1String(kCodigosFolha[i]);
        }
    };
    static const Codigos codigos;
    auto codigoDe = [](const char *codigo) -> const QString & {
        return codigos.de[std::find(std::begin(kCodigosFolha), std::end(kCodigosFolha), codigo) -
                          std::begin(kCodigosFolha)];
    };
    // Most of the fixed items are zero: an item's value column is read first, and its other columns (and OBS
    // searched for its marker) only when it is added.
    auto adiciona = [&](const char *codigo, const QString &forma, double perc, double qtd, double valor) {
        if (valor != 0)
            AdicionaEvento(codigoDe(codigo), forma, perc, 0, qtd, valor);
    };
    // An item calculated ("1") when OBS has its marker (none for `qtd` gives a quantity of 0). When the
    // calculation follows at once (CalculoEmSeguida), an item it removes without its marker and works out
    // again is not added, only its code checked.
    auto adicionaRefeito = [&](const char *codigo, const char *marca, std::optional<F::Coluna> qtd,
                               F::Coluna coluna) {
        const double valor = num(coluna);
        if (valor == 0)
            return;
        if (CalculoEmSeguida && !contem(obs, QLatin1String(marca))) {
            std::optional<LinhaCatalogo> lida;
            if (!linhaCatalogo(codigoDe(codigo), lida))
                EventosNaoCarregados.append(descreve(codigoDe(codigo), centavos(valor)));
            return;
        }
        adiciona(codigo, formaObs(marca), 0, qtd ? num(*qtd) : 0.0, valor);
    };
    // An item whose way of calculation is a text column.
    auto adicionaComForma = [&](const char *codigo, F::Coluna forma, F::Coluna coluna) {
        if (const double valor = num(coluna); valor != 0)
            adiciona(codigo, txt(forma), 0, 0, valor);
    };
    // Hours typed or kept in thousandths, with their rate.
    auto adicionaHoras = [&](const char *codigo, F::Coluna horas, double perc, F::Coluna coluna) {
        if (const double valor = num(coluna); valor != 0)
            adiciona(codigo, formaTipada(num(horas)), perc, qtdDeMilesimos(num(horas)), valor);
    };

    const double dias = num(F::DIAS);
    adiciona(Salario, dias == 99 ? QStringLiteral("1") : zero, 0, dias, num(F::SALARIO));
    if (const double valor = num(F::VALAULAS); valor != 0)
        adiciona(Aulas, txt(F::TIPAULAS), 0, num(F::HORAULAS), valor);
    adicionaHoras(HorasExtras, F::NUMEXTRAS, 50, F::VALEXTRAS);
    adicionaHoras(HorasExtras, F::NUMEXTRA1, 100, F::VALEXTRA1);
    if (const double valor = num(F::VALADNOT); valor != 0)
        adiciona(AdicionalNoturno, formaTipada(num(F::NUMADNOT)), num(F::PERCADNOT),
                 qtdDeMilesimos(num(F::NUMADNOT)), valor);
    if (const double valor = num(F::POGIZ); valor != 0)
        adiciona(PoDeGiz, zero, num(F::PERCGIZ), 0, valor);
    if (const double valor = num(F::ADIANTA); valor != 0) {
        const double percAdiant =
            mostraComo(num(F::PERCADIANT), 999.9, QLatin1String("999,9")) ? 999 : num(F::PERCADIANT);
        adiciona(Adiantamento, zero, percAdiant, 0, valor);
    }

    if (m_f.principal)
        m_f.principal->AjustaMes(m_f.principal->MesAjuste);

    if (contem(obs, QLatin1String("RESCISAO")) && num(F::LIQUIDO) > 0 && m_f.rescisao) {
        Aberto rescisao(m_f.rescisao);
        if (m_f.rescisao->locate(QStringLiteral("MATRICULA"), txt(F::MATRICULA))) {
            const std::pair<const char *, const char *> itens[] = {{DecimoProporcional, "SAL13PROP"},
                                                                   {FeriasVencidas, "FERIASVEN"},
                                                                   {FeriasProporcionais, "FERIASPROP"},
                                                                   {AdicionalFerias, "ADICFERIAS"},
                                                                   {AvisoPrevio, "AVISOPREV"},
                                                                   {INSSDecimo, "INSS13"},
                                                                   {PrevidenciaDecimo, "IMPOSTO13"},
                                                                   {IRRFDecimo, "IRRF13"},
                                                                   {IRRFFerias, "IRRFFER"}};
            for (const auto &[codigo, coluna] : itens)
                adiciona(codigo, zero, 0, 0, numero(m_f.rescisao, QLatin1String(coluna)));
        }
    }

    adicionaRefeito(INSS, "/1", F::NUMDEPSF, F::INSS);
    adicionaRefeito(IRRF, "/2", F::NUMDEPIR, F::IRRF);
    adicionaRefeito(SalarioFamilia, "/5", F::NUMDEPSF, F::SALFAM);
    if (const double valor = num(F::VALFALTAS); valor != 0) {
        const QString faltas = txt(F::TIPFALTAS);
        const bool conhecida = faltas.size() == 1 && QStringView(u"1239").contains(faltas.front());
        adiciona(Faltas, conhecida ? faltas : zero, 0, num(F::NUMFALTAS), valor);
    }
    adicionaRefeito(Previdencia, "/3", std::nullopt, F::IMPOSTO);
    if (const double valor = num(F::ISS); valor != 0)
        adiciona(ISS, formaObs("/4"), 0, 0, valor);
    adicionaComForma(ValeTransporte, F::VALETRANSP, F::VALVT);
    adicionaComForma(ContribuicaoSindical, F::CONTRSIND, F::VALCS);

    for (const ColunasFolha::Slot &slot : colunas.slots) {
        auto valorDe = [&](const ds::ColumnReader &c) { return ativa ? numero(c) : 0.0; };
        // A slot without a code holds no event: the month opening empties the code of an expired
        // temporary event and leaves its values. (Most slots are empty: told without the text made.)
        if (!ativa || slot.leCod.blankInRecord())
            continue;
        const double valor = valorDe(slot.leValor);
        if (valor == 0)
            continue;
        const QString codigo = texto(slot.leCod);
        if (!codigo.isEmpty())
            AdicionaEvento(codigo, zero, valorDe(slot.lePerc), valorDe(slot.leTempo), valorDe(slot.leQuant),
                           valor);
    }

    garanteBase();
    gravaBase(Base::Remuneracao, num(F::REMUNTOT));
    gravaBase(Base::RemuneracaoIrrf, num(F::REMUNTOT) - num(F::INSS));
    const qsizetype marca = obs.indexOf(kMarcaOutraFonte);
    if (marca >= 0) {
        bool ok = false;
        const double outraFonte = obs.mid(marca + kMarcaOutraFonte.size()).trimmed().toDouble(&ok);
        gravaBase(Base::InssOutraFonte, ok ? outraFonte : 0.0);
    }
}

void CalculoEventos::ZeraRegistroFolha()
{
    ds::DataSet &folha = *m_f.folha;
    Escritas escritas;
    limpaLinha(folha, estendidos(), escritas);
    ds::updateCurrentTyped(folha, escritas);
}

bool CalculoEventos::EventosParaFolha()
{
    using namespace CodigoItemFixo;
    using F = ColunasFolha;
    Rotina rotina(*this);
    ds::DataSet &folha = *m_f.folha;
    const ColunasFolha &colunas = colunasFolha(folha, estendidos());

    // The row is composed first and written in one post, so that nothing is cleared unless all is written.
    // A column the table lacks is skipped.
    thread_local Escritas guardaEscritas;
    thread_local std::vector<char> guardaMarcas;
    Guardada escritasGuardadas(guardaEscritas);
    Escritas &escritas = escritasGuardadas.v;
    auto escreve = [&](ds::Field *f, const auto &valor) {
        if (!f)
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, QString>)
            escritas.push_back(textoEm(f, valor));
        else
            escritas.push_back(numeroEm(f, double(valor)));
    };

    // The slots with a code and a value column, taken in order.
    auto livre = colunas.slots.cbegin();
    auto proximoLivre = [&]() -> const ColunasFolha::Slot * {
        while (livre != colunas.slots.cend() && !(livre->cod && livre->valor))
            ++livre;
        return livre != colunas.slots.cend() ? &*livre : nullptr;
    };
    QStringList semEspaco;

    for (const Evento &ev : m_lista) {
        const QString codigo = ev.texto(Evento::Codigo);
        const QString &forma = ev.textos[Evento::FormaCalc];
        const double valor = ev.numero(Evento::Valor);
        const double qtd = ev.numero(Evento::Qtd);
        const double perc = ev.numero(Evento::Perc);
        auto e = [&](F::Coluna c, const auto &v) { escreve(colunas[c], v); };
        // Any other code: a termination item (read from the termination row, never written back) or a slot's.
        auto outro = [&] {
            if (pertence(codigo, ItensRescisao))
                return;
            if (const ColunasFolha::Slot *slot = proximoLivre()) {
                ++livre;
                escreve(slot->cod, codigo);
                escreve(slot->perc, perc);
                escreve(slot->valor, valor);
                escreve(slot->quant, qtd);
                escreve(slot->tempo, ev.numero(Evento::Tempo));
            } else {
                semEspaco.append(descreve(codigo, valor));
            }
        };

        switch (chaveItemFixo(codigo)) {
        case chaveItemFixo(Salario):
            e(F::SALARIO, valor);
            e(F::DIAS, qtd);
            break;
        case chaveItemFixo(Aulas):
            e(F::TIPAULAS, forma);
            e(F::HORAULAS, qtd);
            e(F::VALAULAS, valor);
            break;
        case chaveItemFixo(HorasExtras):
            // Overtime is told apart by its rate as the screen shows it.
            if (mostraComo(perc, 50, QLatin1String("50"))) {
                e(F::VALEXTRAS, valor);
                e(F::NUMEXTRAS, milesimosDeQtd(qtd));
            } else if (mostraComo(perc, 100, QLatin1String("100"))) {
                e(F::VALEXTRA1, valor);
                e(F::NUMEXTRA1, milesimosDeQtd(qtd));
            } else {
                outro();
            }
            break;
        case chaveItemFixo(AdicionalNoturno):
            e(F::NUMADNOT, milesimosDeQtd(qtd));
            e(F::VALADNOT, valor);
            e(F::PERCADNOT, perc);
            break;
        case chaveItemFixo(PoDeGiz):
            e(F::POGIZ, valor);
            e(F::PERCGIZ, perc);
            break;
        case chaveItemFixo(Adiantamento):
            e(F::ADIANTA, valor);
            e(F::PERCADIANT, perc);
            break;
        case chaveItemFixo(Faltas):
            e(F::TIPFALTAS, forma);
            e(F::NUMFALTAS, qtd);
            e(F::VALFALTAS, valor);
            break;
        case chaveItemFixo(INSS):
            e(F::INSS, valor);
            break;
        case chaveItemFixo(IRRF):
            e(F::IRRF, valor);
            break;
        case chaveItemFixo(Previdencia):
            e(F::IMPOSTO, valor);
            break;
        case chaveItemFixo(CodigoItemFixo::ISS):
            e(F::ISS, valor);
            break;
        case chaveItemFixo(ValeTransporte):
            e(F::VALETRANSP, forma);
            e(F::VALVT, valor);
            break;
        case chaveItemFixo(ContribuicaoSindical):
            e(F::CONTRSIND, forma);
            e(F::VALCS, valor);
            break;
        case chaveItemFixo(SalarioFamilia):
            e(F::SALFAM, valor);
            e(F::NUMDEPSF, qtd);
            break;
        default:
            outro();
        }
    }

    escreve(colunas[F::REMUNTOT], valorBase(Base::Remuneracao));
    escreve(colunas[F::LIQUIDO], baseCalculada(Calculada::Liquido));
    escreve(colunas[F::FGTS], baseCalculada(Calculada::Fgts));

    // INSS withheld by another source travels in OBS as "/IN" + the amount with a decimal point, last.
    ds::Field *campoObs = colunas[F::OBS];
    QString obs = folha.active() ? texto(colunas.leitor[F::OBS]) : QString();
    const double outraFonte = valorBase(Base::InssOutraFonte);
    const qsizetype marca = obs.indexOf(kMarcaOutraFonte);
    if (outraFonte > 0)
        obs = (marca >= 0 ? obs.left(marca) : obs) + kMarcaOutraFonte + FloatToStrPonto(outraFonte);
    else if (marca >= 0)
        obs = obs.left(marca);
    const bool obsCabe = !campoObs || campoObs->size() <= 0 || obs.size() <= campoObs->size();

    if (!EventosNaoCarregados.isEmpty() || !semEspaco.isEmpty() || !obsCabe) {
        QStringList motivos;
        if (!EventosNaoCarregados.isEmpty())
            motivos.append(QStringLiteral("Eventos não cadastrados na Tabela de Eventos: ") +
                           EventosNaoCarregados.join(QLatin1String(", ")));
        if (!semEspaco.isEmpty())
            motivos.append(QStringLiteral("Sem espaço na Folha para os Eventos: ") +
                           semEspaco.join(QLatin1String(", ")));
        if (!obsCabe)
            motivos.append(QStringLiteral("Sem espaço na Observação da Folha para o INSS de Outra Fonte: ") +
                           kMarcaOutraFonte + FloatToStrPonto(outraFonte));
        mensagem(6,
                 motivos.join(QLatin1Char('\n')) + QStringLiteral("\nA Folha do Servidor não foi gravada!!"));
        return false;
    }

    // The clearing goes first, as the list's writes and OBS follow it in one write of the row. A column the
    // list writes is not cleared first: the row comes out the same with one write less.
    if (campoObs)
        escritas.push_back(textoEm(campoObs, obs));
    const ColunasLimpas &limpas = colunasLimpas(folha, estendidos());
    if (!limpas.recusadas) {
        ds::updateCurrentTyped(folha, limpas.escritas, escritas);
        return true;
    }
    // A column that refuses "0" is written all the same, for the save to fail as it always did.
    Guardada marcas(guardaMarcas);
    std::vector<char> &escritasDepois = marcas.v;
    escritasDepois.assign(size_t(folha.fieldCount()), 0);
    for (const auto &escrita : std::as_const(escritas))
        escritasDepois[size_t(escrita.field->index())] = 1;
    Escritas linha;
    limpaLinha(folha, estendidos(), linha, &escritasDepois);
    linha.insert(linha.end(), std::make_move_iterator(escritas.begin()),
                 std::make_move_iterator(escritas.end()));
    ds::updateCurrentTyped(folha, linha);
    return true;
}

} // namespace krd
