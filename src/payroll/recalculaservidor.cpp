// RecalculaServidor and its steps: salary, classes, percentage events, overtime, night and chalk bonuses,
// totals, absences, contributions, family allowance, advance, union contribution, transport voucher and the
// discounts computed on the net pay.
#include "payroll/recalculaservidor.h"

#include "payroll/calculo_p.h"
#include "payroll/codigos.h"

#include "common/numberformat.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/query.h"

#include <QHash>

#include <iterator>
#include <utility>

namespace krd {

using calculo::centavos;
using calculo::contem;
using calculo::mostraComo;
using calculo::numero;
using calculo::texto;

namespace {

const QString kCodigo = QStringLiteral("CODIGO");


// The 15th character of ABREVIA: the mark of a percentage event.
QChar marcaAbrevia(const QString &abrevia)
{
    return abrevia.size() >= 15 ? abrevia.at(14) : QChar();
}

void abre(ds::DataSet *d)
{
    if (d && !d->active())
        d->open();
}

void fecha(ds::DataSet *d)
{
    if (d)
        d->closeIfActive();
}

} // namespace

FontesRecalculo fontesRecalculoDosModulos()
{
    FontesRecalculo f;
    static_cast<FontesCalculo &>(f) = fontesDosModulos();
    if (DM)
        f.cargo = &DM->Qry_Cargo;
    if (DM_Apollo) {
        f.nivel = &DM_Apollo->Tab_Nivel;
        f.prefeituraWin = &DM_Apollo->Tab_PrefeituraWIN;
    }
    return f;
}

// The casts are kept in the order abreTabelas walks them, prefeituraWin first and nivel second. An
// entry is null when the source is no ds::Table, and abreTabelas then opens it without asking
// whether it exists.
CalculoServidor::CalculoServidor(const FontesRecalculo &fontes)
    : CalculoEventos(fontes), m_r(fontes), m_tabelas{dynamic_cast<ds::Table *>(fontes.prefeituraWin),
                                                     dynamic_cast<ds::Table *>(fontes.nivel)}
{
}

// Writes to the row m_atual names, so that has to be set first: the loops do it themselves, the
// single-row steps count on localiza for it. The value returned is the one stored, so a caller
// adding it to a total adds exactly what the row holds.
double CalculoServidor::gravaValor(double valor)
{
    valor = centavos(valor);
    m_lista[size_t(m_atual)].define(Evento::Valor, valor);
    return valor;
}

// ---- Entry ----

void CalculoServidor::RecalculaServidor(const QString &Modo)
{
    Rotina rotina(*this);
    reinicia();
    limpaFixos();
    abreTabelas();
    if (!TabelasCarregadas) {
        CarregaTabelaPrevidencia();
        CarregaTabelaSalarioFamilia();
        CarregaTabelaIRRF();
        CarregaTabelaINSS();
    }
    // The order carries the calculation. Hours, salary and classes come first because the later
    // steps use them as bases, and CalculaEventosPercentuais has to set BaseHoraExtra and
    // BaseAdicionalNoturno before overtime and the night bonus read them.
    CalculaHorasBase();
    CalculaSalario();
    CalculaAulas();
    CalculaEventosPercentuais();
    CalculaHorasExtras();
    CalculaAdicionalNoturno();
    CalculaPoDeGiz();
    // The rows valued so far are added up here, while the absence, advance, union and transport
    // steps further down add their own amounts to the totals. Moving one of them across this line
    // would count its row twice or not at all.
    TotalizaBases();
    CalculaFaltas();
    CalculaFaltasSobreRemuneracao();
    CalculaContribuicoes();
    CalculaSalarioFamilia();
    CalculaAdiantamento();
    CalculaContribuicaoSindical();
    CalculaValeTransporte();
    // Last, because its discounts can be a share of the remuneration, the total earnings or the
    // net pay, which the steps above are still changing.
    CalculaDescontosLiquido();

    // Any other mode leaves the warnings in Avisos and the tables open. The caller then has to
    // read the warnings before the next servant, as reinicia clears them, and call FechaTabelas at
    // the end.
    if (Modo == QLatin1String("Simples")) {
        if (!MatriculasAgregadas.isEmpty())
            mensagem(3, QStringLiteral("Existência de Matricula Agregada - ") + MatriculasAgregadas);
        for (const QString &aviso : std::as_const(Avisos))
            mensagem(4, aviso);
        FechaTabelas();
    }
}

void CalculoServidor::reinicia()
{
    SalarioIntegral = ValorAulas = BaseAdiantamento = BaseHoraExtra = BaseAdicionalNoturno = 0;
    BaseFalta = BaseNaoFalta = ValorDiasFalta = ValorHorasFalta = DescontosNaoLiquido = 0;
    BaseNaoSalarioFamilia = 0;
    DiasFalta = HorasFalta = 0;
    // Base hours belong to the servant: another servant's value must never be used.
    HorasBase = 0;
    Avisos.clear();
    m_avisouHoras = false;

    // The row starts afresh; only the INSS withheld by another source stays.
    const double outraFonte = valorBase(Base::InssOutraFonte);
    esvaziaBases();
    gravaBase(Base::InssOutraFonte, outraFonte);
    m_fila.clear();
}

void CalculoServidor::limpaFixos()
{
    using namespace CodigoItemFixo;
    // The first call only raises the flag and leaves the list as it came; the clearing below
    // starts with the second.
    if (!m_listaAtiva) {
        m_listaAtiva = true;
        return;
    }
    const QString obs = obsFolha();
    // Each calculated item is paired with the mark that protects it: "/2" in obsFolha() keeps the
    // IRRF rows, and without it they are removed.
    static const struct {
        QString codigo;
        const char *marca;
    } calculados[] = {{QLatin1String(INSS), "/1"},
                      {QLatin1String(IRRF), "/2"},
                      {QLatin1String(Previdencia), "/3"},
                      {QLatin1String(SalarioFamilia), "/5"}};
    // One code at a time: the rows left are the same, and a code no row has (most) is passed over at once.
    for (const auto &c : calculados)
        if (!contem(obs, QLatin1String(c.marca)))
            removeCodigo(c.codigo);

    // These rows stay in the list but drop the previous result, so that TotalizaBases does not
    // count an old amount to which the item's own step then adds the new one. Typed values are
    // kept: an advance with percentage 999 or 999.9, and absences of form "9".
    for (size_t r = 0; r < m_lista.size(); ++r) {
        const Evento &e = m_lista[r];
        bool zera = false;
        if (e.textoE(Evento::Codigo, QLatin1String(Adiantamento))) {
            const double perc = e.numero(Evento::Perc);
            zera = !mostraComo(perc, 999, QLatin1String("999")) &&
                   !mostraComo(perc, 999.9, QLatin1String("999,9"));
        } else if (e.textoE(Evento::Codigo, QLatin1String(ContribuicaoSindical)) ||
                   e.textoE(Evento::Codigo, QLatin1String(ValeTransporte))) {
            zera = true;
        } else if (e.textoE(Evento::Codigo, QLatin1String(Faltas))) {
            zera = !e.textoE(Evento::FormaCalc, QLatin1String("9"));
        }
        if (zera) {
            m_atual = int(r);
            gravaValor(0.0);
        }
    }
    percorreu();
}

void CalculoServidor::abreTabelas()
{
    for (ds::DataSet *d : {static_cast<ds::DataSet *>(m_r.prefeitura), m_r.cargo, m_r.catalogo})
        abre(d);
    // The levels and the entity complement may be missing from an older database: a servant without a
    // level needs neither, and a missing level is worth 0.
    for (int i = 0; i < 2; ++i) {
        ds::DataSet *d = i == 0 ? m_r.prefeituraWin : m_r.nivel;
        ds::Table *t = m_tabelas[i];
        // Tables of the database folder that were never pointed at it follow the session's folder.
        if (t && !t->active() && t->databaseName().isEmpty() && m_r.principal)
            t->setDatabaseName(m_r.principal->PastaDados());
        // Whether it exists is asked once while the tables stay open (a run over the month).
        if (!t || t->active())
            abre(d);
        else if (!m_ausentes.contains(d)) {
            if (t->exists())
                abre(d);
            else
                m_ausentes.insert(d);
        }
    }
}

void CalculoServidor::FechaTabelas()
{
    m_ausentes.clear();
    for (ds::DataSet *d :
         {m_r.cargo, static_cast<ds::DataSet *>(m_r.prefeitura), m_r.prefeituraWin, m_r.nivel})
        fecha(d);
}

void CalculoServidor::PreparaAuxiliar()
{
    auto *q = dynamic_cast<sql::Query *>(m_r.auxiliar);
    if (!q || !m_r.principal)
        return;
    const QString mes = m_r.principal->mes();
    const QString ent = m_r.principal->CodigoEntidade;
    q->closeIfActive();
    // Only the rows of the registrations the servant's note aggregates are ever looked for (#MAT2#, #MAT3#):
    // they are found by key instead of joining the whole month.
    q->setSql(QStringLiteral("SELECT FOLHA.MATRICULA, FOLHA.INSS, FOLHA.IMPOSTO, FOLHA.REMUNTOT, "
                             "PESSOAL.MATRICULA, PESSOAL.OBS FROM \"KRDD") +
              ent + QStringLiteral("02.") + mes + QStringLiteral("\" FOLHA, \"KRDD") + ent +
              QStringLiteral("01.") + mes +
              QStringLiteral("\" PESSOAL WHERE FOLHA.MATRICULA = PESSOAL.MATRICULA AND FOLHA.MATRICULA IN "
                             "(:MAT2, :MAT3)"));
    const QString obs = calculo::pessoal(m_r.pessoal).texto(calculo::ColunasPessoal::OBS);
    for (const char *marca : {"#MAT2#", "#MAT3#"}) {
        // Takes the 8 characters after the marker, blanks trimmed: "#MAT2#00012345" sets MAT2 to
        // 00012345. An absent marker sets an empty parameter. The values are the current
        // servant's, so the next one needs another call.
        const qsizetype i = obs.indexOf(QLatin1String(marca));
        q->paramByName(QString::fromLatin1(marca + 1, 4))
            .setAsString(i < 0 ? QString() : obs.mid(i + qstrlen(marca), 8).trimmed());
    }
    q->open();
}

// ---- Steps ----

bool CalculoServidor::cargoDoServidor()
{
    // Reset before anything else, because it points into the kept positions, which can be cleared
    // or grow further down. It is set again only when the position is found while linhas.kept
    // holds; otherwise textoCargo and numeroCargo read the row the search left cargo on.
    m_cargoAtual = nullptr;
    ds::DataSet *cargo = m_r.cargo;
    const QString funcao = calculo::pessoal(m_r.pessoal).texto(calculo::ColunasPessoal::FUNCAO);
    if (!cargo || !cargo->active() || funcao.isEmpty())
        return false;
    // The servants of a month share a few positions: while the positions stay as they were, where each was
    // found (or that it is missing) and the columns read from it are kept instead of searched and read for
    // every servant.
    const ds::DataSet::RowsState linhas = cargo->rowsState();
    PosicoesDosCargos &achados = m_cargos;
    // A change in the rows or the fields makes the kept row numbers and columns useless, so they
    // are dropped together. While linhas.kept is false nothing is stored and each call searches.
    if (!linhas.kept || achados.linhas[0] != linhas.stamp || achados.linhas[1] != linhas.version ||
        achados.campos != cargo->fieldsVersion()) {
        achados.posicao.clear();
        achados.linhas[0] = linhas.stamp;
        achados.linhas[1] = linhas.version;
        achados.campos = cargo->fieldsVersion();
    }
    if (linhas.kept) {
        const auto achado = achados.posicao.find(funcao);
        if (achado != achados.posicao.end()) {
            if (achado->linha <= 0)
                return false;
            m_cargoAtual = &*achado;
            return true;
        }
    }
    const bool achou = cargo->locate(kCodigo, funcao);
    // A search changes no row: what it found holds as long as the rows stay as they were before it.
    if (linhas.kept) {
        PosicoesDosCargos::Posicao &nova = *achados.posicao.insert(funcao, {});
        nova.linha = achou ? cargo->recNo() : 0;
        if (achou)
            m_cargoAtual = &nova;
    }
    return achou;
}

// Call it only after cargoDoServidor returned true for the same servant. Each column is read from
// the table once per position and then served from memory, so the cursor is moved only for a first
// read.
QString CalculoServidor::textoCargo(int coluna)
{
    static_assert(calculo::ColunasCargo::Quantas == kColunasCargo);
    PosicoesDosCargos::Posicao *p = m_cargoAtual;
    if (!p)
        return calculo::cargo(m_r.cargo).texto(coluna);
    if (!p->textoLido[coluna]) {
        if (m_r.cargo->recNo() != p->linha)
            m_r.cargo->setRecNo(p->linha);
        p->textos[coluna] = calculo::cargo(m_r.cargo).texto(coluna);
        p->textoLido[coluna] = true;
    }
    return p->textos[coluna];
}

double CalculoServidor::numeroCargo(int coluna)
{
    PosicoesDosCargos::Posicao *p = m_cargoAtual;
    if (!p)
        return calculo::cargo(m_r.cargo).numero(coluna);
    if (!p->numeroLido[coluna]) {
        if (m_r.cargo->recNo() != p->linha)
            m_r.cargo->setRecNo(p->linha);
        p->numeros[coluna] = calculo::cargo(m_r.cargo).numero(coluna);
        p->numeroLido[coluna] = true;
    }
    return p->numeros[coluna];
}

double CalculoServidor::valorNivel()
{
    ds::DataSet *nivel = m_r.nivel;
    if (!nivel || !nivel->active())
        return 0;
    using P = calculo::ColunasPessoal;
    const auto &pessoal = calculo::pessoal(m_r.pessoal);
    // All three codes have to agree as text, so "1" does not match "01". The scan stops at the
    // first match and gives 0 when no row fits.
    const QVariantList chave{pessoal.texto(P::CLASSE), pessoal.texto(P::NIVEL), pessoal.texto(P::FUNCAO)};
    for (nivel->first(); !nivel->eof(); nivel->next())
        if (QVariantList{texto(nivel, QStringLiteral("CODCLASSE")), texto(nivel, QStringLiteral("CODNIVEL")),
                         texto(nivel, QStringLiteral("CODCARGO"))} == chave)
            return numero(nivel, QStringLiteral("VALOR"));
    return 0;
}

void CalculoServidor::CalculaHorasBase()
{
    Rotina rotina(*this);
    // The text seen without the blanks around it, as texto() gives it, without a copy made.
    const QString lidas = calculo::pessoal(m_r.pessoal).comBrancos(calculo::ColunasPessoal::HORBASE);
    const QStringView horas = QStringView(lidas).trimmed();
    // The servant's own hours win, then those of the position, then the entity's. The entity is
    // asked only when a position was found without hours; with no position HorasBase stays 0 and
    // semHorasBase reports it.
    if (!horas.isEmpty()) {
        HorasBase = calculo::leTaxa(horas);
    } else if (cargoDoServidor()) {
        const QString doCargo = textoCargo(calculo::ColunasCargo::HORABASE);
        HorasBase = !doCargo.isEmpty()
                        ? calculo::leTaxa(doCargo)
                        : calculo::prefeitura(m_r.prefeitura).numero(calculo::ColunasPrefeitura::BASECALC);
    }
}

// Whether the hourly part of `item` cannot be computed; the servant is told once.
bool CalculoServidor::semHorasBase(const char *item)
{
    // The steps divide by HorasBase only after a false from here, which keeps zero or negative
    // hours out of the divisions.
    if (HorasBase > 0)
        return false;
    if (!m_avisouHoras) {
        m_avisouHoras = true;
        Avisos.append(QStringLiteral("Servidor ") +
                      calculo::pessoal(m_r.pessoal).texto(calculo::ColunasPessoal::MATRICULA) +
                      QStringLiteral(" sem HORAS BASE (servidor, cargo ou entidade): ") +
                      QLatin1String(item) + QStringLiteral(" não calculado(s). Informe as horas base."));
    }
    return true;
}

void CalculoServidor::CalculaSalario()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::Salario));
    if (linha < 0)
        return;
    Evento &e = m_lista[size_t(linha)];
    const bool temNivel = !calculo::pessoal(m_r.pessoal).vazio(calculo::ColunasPessoal::NIVEL);
    double qtd = e.numero(Evento::Qtd);
    double valor = e.numero(Evento::Valor);
    QString forma;
    // A quantity of 99 stands for the whole salary: the value in the row is kept, unless the
    // servant has a level, whose value replaces it.
    if (qtd == 99) {
        forma = QStringLiteral("1");
        if (temNivel)
            valor = valorNivel();
        SalarioIntegral = valor;
    } else {
        forma = QStringLiteral("0");
        // Here the quantity is days of a 30-day month: a position paying 3000 gives 2000 for 20
        // days, while SalarioIntegral keeps the full 3000 for the hourly rates. A level pays its
        // whole value and turns the quantity into 99. If no position is found, the row's value
        // stays and SalarioIntegral remains 0.
        if (qtd > 30)
            qtd = 30;
        if (cargoDoServidor()) {
            if (temNivel) {
                valor = valorNivel();
                qtd = 99;
                SalarioIntegral = valor;
            } else {
                const double salario = numeroCargo(calculo::ColunasCargo::SALARIO);
                valor = salario > 0 ? salario / 30 * qtd : 0;
                SalarioIntegral = salario;
            }
        }
    }
    valor = centavos(valor);
    e.textos[Evento::FormaCalc] = forma;
    e.define(Evento::Qtd, qtd);
    e.define(Evento::Valor, valor);

    gravaBase(Base::SalarioBase, valor);
    // Comes last because e refers to a row of the list, and retira takes that row out.
    if (valor == 0)
        retira(linha);
}

void CalculoServidor::CalculaAulas()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::Aulas));
    if (linha < 0)
        return;
    const QString forma = m_lista[size_t(linha)].texto(Evento::FormaCalc);
    // Forms "0" and "9" keep the value in the row; otherwise 20 classes at 12.50 give 250.00.
    // ValorAulas is read back from the row afterwards, so it follows either case.
    if (forma != QLatin1String("0") && forma != QLatin1String("9")) {
        const double qtd = m_lista[size_t(linha)].numero(Evento::Qtd);
        if (cargoDoServidor())
            gravaValor(numeroCargo(calculo::ColunasCargo::VALAULA) * qtd);
    }
    ValorAulas = m_lista[size_t(linha)].numero(Evento::Valor);
}

unsigned CalculoServidor::marcasObs(const QString &obs)
{
    if (obs.isEmpty())
        return 0;
    // Compares the buffer's address and length, not its characters: a hit costs almost nothing,
    // and equal text in another buffer is simply searched again. An entry has to keep its text
    // alive, since a freed address could come back holding other text.
    for (const MarcasDoTexto &m : m_marcasObs)
        if (m.obs.constData() == obs.constData() && m.obs.size() == obs.size())
            return m.marcas;
    // Blanks around do not count, as the text is compared.
    const QStringView t = QStringView(obs).trimmed();
    unsigned marcas = 0;
    const std::pair<const char *, MarcaObs> procuradas[] = {
        {"/BASEHE", BaseHoraExtraObs}, {"/BASEAD", BaseAdicionalObs},  {"FALTA", FaltaObs},
        {"N/FAL", NaoFaltaObs},        {"N/SF", NaoSalarioFamiliaObs}, {"N/LIQ", NaoLiquidoObs}};
    for (const auto &[marca, bit] : procuradas)
        if (contem(t, QLatin1String(marca)))
            marcas |= bit;
    m_marcasObs[m_proximasMarcas++ % std::size(m_marcasObs)] = {obs, marcas};
    return marcas;
}

void CalculoServidor::CalculaEventosPercentuais()
{
    Rotina rotina(*this);
    DescontosNaoLiquido = 0;
    const double salarioBase = valorBase(Base::SalarioBase);
    const double baseComum = salarioBase > 0 ? salarioBase : ValorAulas;

    for (size_t r = 0; r < m_lista.size(); ++r) {
        m_atual = int(r);
        const Evento &e = m_lista[r];
        const bool percentual = e.textoE(Evento::Tipo, QLatin1String("P"));
        const double perc = e.numero(Evento::Perc);
        const unsigned obs = marcasObs(e.textos[Evento::Obs]);
        const QChar marca = marcaAbrevia(e.textos[Evento::Abrevia]);
        if (e.textoE(Evento::Natureza, QLatin1String("P"))) {
            // With a base of 2000, a 5% event is worth 100; the mark "#" takes the percentage of
            // the classes instead. The value is written before it is read back below, so the bases
            // get the new one.
            if (percentual)
                gravaValor(perc * 0.01 * (marca == QLatin1Char('#') ? ValorAulas : baseComum));
            const double valor = e.numero(Evento::Valor);
            // The marked bases are assigned, not summed: of two rows carrying the same mark, the
            // later one counts. BaseAdiantamento, in contrast, adds up the rows that enter it.
            if (obs & BaseHoraExtraObs)
                BaseHoraExtra = valor;
            if (obs & BaseAdicionalObs)
                BaseAdicionalNoturno = valor;
            if (obs & FaltaObs)
                BaseFalta = valor;
            if (obs & NaoFaltaObs)
                BaseNaoFalta = valor;
            if (obs & NaoSalarioFamiliaObs)
                BaseNaoSalarioFamilia = valor;
            if (e.textoE(Evento::IncideAdi, QLatin1String("S")))
                BaseAdiantamento += valor;
        } else if (e.textoE(Evento::Natureza, QLatin1String("D"))) {
            if (obs & NaoLiquidoObs)
                DescontosNaoLiquido += e.numero(Evento::Valor);
            if (!percentual)
                continue;
            // These discounts wait in the queue for CalculaDescontosLiquido, since bases such as
            // the remuneration and the net pay are not known yet. The row is stored as 0
            // meanwhile, so TotalizaBases adds nothing for it.
            if (!marca.isNull() && QStringLiteral("#X*-MF").contains(marca)) {
                m_fila.push_back({e.texto(Evento::Codigo), perc, QString(marca)});
                gravaValor(0.0);
            } else {
                gravaValor(perc * 0.01 * baseComum);
            }
        }
    }
    percorreu();
}

void CalculoServidor::CalculaHorasExtras()
{
    Rotina rotina(*this);
    // The entity's rule is read for a servant with overtime only.
    std::optional<bool> semRemuneracao;
    for (size_t r = 0; r < m_lista.size(); ++r) {
        const Evento &e = m_lista[r];
        if (!e.textoE(Evento::Codigo, QLatin1String(CodigoItemFixo::HorasExtras)))
            continue;
        const double perc = e.numero(Evento::Perc);
        double adicional = 0;
        if (mostraComo(perc, 50, QLatin1String("50")))
            adicional = 0.5;
        else if (mostraComo(perc, 100, QLatin1String("100")))
            adicional = 1.0;
        else
            continue;
        const double qtd = e.numero(Evento::Qtd);
        if (!mostraComo(qtd, 999, QLatin1String("999")) && !semHorasBase("horas extras")) {
            // With 2200 over 220 hours, h is 10, and 10 hours at 50% give 10 * (10 + 5) = 150. A
            // quantity of 999 skips this and keeps the row's value.
            const double h = (SalarioIntegral + BaseHoraExtra) / HorasBase;
            m_atual = int(r);
            gravaValor(qtd * (h + h * adicional));
        }
        if (!semRemuneracao)
            semRemuneracao = daPrefeitura().horasForaDaRemuneracao;
        // Taken out in advance: TotalizaBases starts from the bases as they are, so when it adds a
        // row marked "R" the two amounts cancel out and the remuneration is unchanged.
        if (*semRemuneracao)
            somaBase(Base::Remuneracao, -e.numero(Evento::Valor));
    }
    // The rows worth 0 go in a pass of their own, and r does not advance after a removal, because
    // the next row moves into the freed place.
    for (int r = 0; r < int(m_lista.size());) {
        const Evento &e = m_lista[size_t(r)];
        const double perc = e.numero(Evento::Perc);
        if (e.textoE(Evento::Codigo, QLatin1String(CodigoItemFixo::HorasExtras)) &&
            (mostraComo(perc, 50, QLatin1String("50")) || mostraComo(perc, 100, QLatin1String("100"))) &&
            e.numero(Evento::Valor) == 0)
            retira(r);
        else
            ++r;
    }
    percorreu();
}

void CalculoServidor::CalculaAdicionalNoturno()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::AdicionalNoturno));
    if (linha < 0)
        return;
    const double qtd = m_lista[size_t(linha)].numero(Evento::Qtd);
    // At 20% with an hourly value of 10, 30 hours give 60. With a quantity of 999 or no base hours
    // the row keeps its value, and the entity's rule below still applies to it.
    if (!mostraComo(qtd, 999, QLatin1String("999")) && !semHorasBase("adicional noturno")) {
        const double perc = m_lista[size_t(linha)].numero(Evento::Perc);
        gravaValor(perc * 0.01 * ((SalarioIntegral + BaseAdicionalNoturno) / HorasBase) * qtd);
    }
    if (daPrefeitura().horasForaDaRemuneracao)
        somaBase(Base::Remuneracao, -m_lista[size_t(linha)].numero(Evento::Valor));
}

void CalculoServidor::CalculaPoDeGiz()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::PoDeGiz));
    if (linha < 0)
        return;
    const double perc = m_lista[size_t(linha)].numero(Evento::Perc);
    if (perc != 999)
        gravaValor(perc / 100 * valorBase(Base::SalarioBase));
}

void CalculoServidor::TotalizaBases()
{
    Rotina rotina(*this);
    // Starts from the stored bases rather than from 0, because overtime and the night bonus may
    // have left a negative amount in the remuneration.
    double proventos = valorBase(Base::TotalProventos);
    double descontos = valorBase(Base::TotalDescontos);
    double remuneracao = valorBase(Base::Remuneracao);
    double remuneracaoIrrf = valorBase(Base::RemuneracaoIrrf);

    for (const Evento &e : m_lista) {
        const double valor = e.numero(Evento::Valor);
        const bool remunera = e.textoE(Evento::Incide, QLatin1String("R"));
        const bool tributa = e.textoE(Evento::IncideIrrf, QLatin1String("S"));
        if (e.textoE(Evento::Natureza, QLatin1String("P"))) {
            proventos += valor;
            if (remunera)
                remuneracao += valor;
            if (tributa)
                remuneracaoIrrf += valor;
        } else if (e.textoE(Evento::Natureza, QLatin1String("D"))) {
            descontos += valor;
            if (remunera)
                remuneracao -= valor;
            if (tributa)
                remuneracaoIrrf -= valor;
        }
    }
    percorreu();

    gravaBase(Base::DeducaoIrrf,
              calculo::daFolha(m_r.folha).numero(calculo::ColunasDaFolha::NUMDEPIR) *
                  calculo::tabValMes(m_r.tabValMes).numero(calculo::ColunasTabValMes::Deducao));
    gravaBase(Base::TotalProventos, proventos);
    gravaBase(Base::TotalDescontos, descontos);
    gravaBase(Base::Remuneracao, remuneracao);
    gravaBase(Base::RemuneracaoIrrf, remuneracaoIrrf);
}

// The absence quantity as written with three decimals: 2.004 is 2 days and 4 hours, 0.010 is 10 hours.
void CalculoServidor::divideFaltas(double qtd)
{
    // Going through the text keeps binary fractions out: 2.004 - 2 is not exactly 0.004, while the
    // digits after the comma read as 4. Without a comma, left(-1) returns the whole text and the
    // hours are 0.
    const QString t = formatFloat(u"0.000", qtd);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    DiasFalta = t.left(virgula).toInt();
    HorasFalta = virgula >= 0 ? t.mid(virgula + 1).toInt() : 0;
}

void CalculoServidor::CalculaFaltas()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::Faltas));
    if (linha < 0)
        return;
    divideFaltas(m_lista[size_t(linha)].numero(Evento::Qtd));
    const QString forma = m_lista[size_t(linha)].texto(Evento::FormaCalc);
    if (forma == QLatin1String("1")) {
        // With a base of 3000 and 200 base hours, 2 days cost 200 and 4 hours 60, so the row gets
        // 260. TotalizaBases has already run, so the amount is added to the discounts and taken
        // from both remuneration bases here.
        const double base = valorBase(Base::SalarioBase) + BaseFalta;
        ValorDiasFalta = DiasFalta > 0 ? base / 30 * DiasFalta : 0;
        ValorHorasFalta =
            HorasFalta > 0 && !semHorasBase("horas de falta") ? base / HorasBase * HorasFalta : 0;
        const double valor = gravaValor(ValorDiasFalta + ValorHorasFalta);
        somaBases({{Base::TotalDescontos, valor}, {Base::RemuneracaoIrrf, -valor}, {Base::Remuneracao, -valor}});
    } else if (forma == QLatin1String("2") || forma == QLatin1String("3")) {
        // Forms "2" and "3" are left to CalculaFaltasSobreRemuneracao, which goes on only when it
        // finds the row at zero.
        gravaValor(0.0);
    }
}

void CalculoServidor::CalculaFaltasSobreRemuneracao()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::Faltas));
    // A value already there was either calculated by CalculaFaltas or counted by TotalizaBases;
    // going on would discount it twice.
    if (linha < 0 || m_lista[size_t(linha)].numero(Evento::Valor) != 0)
        return;
    const QString forma = m_lista[size_t(linha)].texto(Evento::FormaCalc);
    if (forma == QLatin1String("2") || forma == QLatin1String("3")) {
        // Form "2" works on the remuneration, form "3" on the total earnings, both less
        // BaseNaoFalta. The base is read before somaBases lowers the remuneration, so the absence
        // does not reduce its own base.
        const double base =
            valorBase(forma == QLatin1String("2") ? Base::Remuneracao : Base::TotalProventos) - BaseNaoFalta;
        ValorDiasFalta = DiasFalta > 0 ? base / 30 * DiasFalta : 0;
        ValorHorasFalta =
            HorasFalta > 0 && !semHorasBase("horas de falta") ? base / HorasBase * HorasFalta : 0;
        gravaValor(ValorDiasFalta + ValorHorasFalta);
    }
    const double valor = m_lista[size_t(linha)].numero(Evento::Valor);
    somaBases({{Base::TotalDescontos, valor}, {Base::RemuneracaoIrrf, -valor}, {Base::Remuneracao, -valor}});
}

void CalculoServidor::CalculaAdiantamento()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::Adiantamento));
    if (linha < 0)
        return;
    const double percentual = m_lista[size_t(linha)].numero(Evento::Perc);
    // A typed advance keeps its value; it was counted with the other rows.
    if (mostraComo(percentual, 999, QLatin1String("999")) ||
        mostraComo(percentual, 999.9, QLatin1String("999,9")))
        return;
    // 40% over a BaseAdiantamento of 2500 gives 1000. The advance raises only the total of
    // discounts; the remuneration bases stay as they are.
    const double valor = gravaValor(percentual * 0.01 * BaseAdiantamento);
    somaBase(Base::TotalDescontos, valor);
}

void CalculoServidor::CalculaContribuicaoSindical()
{
    Rotina rotina(*this);
    const int linha = localiza(QLatin1String(CodigoItemFixo::ContribuicaoSindical));
    if (linha < 0)
        return;
    const QString forma = m_lista[size_t(linha)].texto(Evento::FormaCalc);
    // One day's pay out of 30: a remuneration of 3000 gives 100. Any other form leaves the row's
    // value alone, and it is added to the discounts all the same.
    if (forma == QLatin1String("1"))
        gravaValor(valorBase(Base::Remuneracao) / 30);
    else if (forma == QLatin1String("2"))
        gravaValor(valorBase(Base::SalarioBase) / 30);
    somaBase(Base::TotalDescontos, m_lista[size_t(linha)].numero(Evento::Valor));
}

void CalculoServidor::CalculaValeTransporte()
{
    Rotina rotina(*this);
    if (localiza(QLatin1String(CodigoItemFixo::ValeTransporte)) < 0)
        return;
    const double valor = gravaValor(valorBase(Base::SalarioBase) * 0.06);
    somaBase(Base::TotalDescontos, valor);
}

void CalculoServidor::CalculaDescontosLiquido()
{
    Rotina rotina(*this);
    // The n-th queued row of a code belongs to the n-th list row of that code: two discounts of the same
    // code each get their own value.
    QHash<QString, int> vistos;
    for (const Descontado &d : std::as_const(m_fila)) {
        int ordem = vistos[d.codigo]++;
        bool achou = false;
        // ordem goes down only on rows of the same code: with ordem 1 the first match is passed
        // over and the second is taken.
        for (size_t r = 0; r < m_lista.size(); ++r)
            if (m_lista[r].texto(Evento::Codigo) == d.codigo && ordem-- == 0) {
                m_atual = int(r);
                achou = true;
                break;
            }
        if (!achou) {
            percorreu();
            continue;
        }

        Evento &e = m_lista[size_t(m_atual)];
        double valor = 0;
        // The mark chooses the base: 10% with "X" over a remuneration of 2000 gives 200. For "-"
        // the discounts noted as N/LIQ are added back, so a net of 1500 with 100 of them gives
        // 160.
        if (d.marca == QLatin1String("#"))
            valor = d.perc * 0.01 * ValorAulas;
        else if (d.marca == QLatin1String("X"))
            valor = d.perc / 100 * valorBase(Base::Remuneracao);
        else if (d.marca == QLatin1String("*"))
            valor = d.perc / 100 * valorBase(Base::TotalProventos);
        else if (d.marca == QLatin1String("-"))
            valor = (baseCalculada(Calculada::Liquido) + DescontosNaoLiquido) * d.perc / 100;
        else if (d.marca == QLatin1String("M"))
            valor = d.perc / 100 * calculo::tabValMes(m_r.tabValMes).numero(calculo::ColunasTabValMes::SalMinimo);
        else
            valor = e.numero(Evento::Valor); // "F": no formula
        valor = centavos(valor);

        e.define(Evento::Perc, d.perc);
        e.define(Evento::Valor, valor);
        // The row was stored as 0 before TotalizaBases ran, so its value enters the discounts only
        // here.
        somaBase(Base::TotalDescontos, valor);
    }
}

} // namespace krd
