// The payroll row <-> event list conversions and AdicionaEvento.
#include "payroll/calculo_p.h"
#include "payroll/calculoeventos.h"
#include "payroll/codigos.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "platform/dataset/memdataset.h"

#include <QList>
#include <utility>
#include <vector>

namespace krd {

using calculo::Aberto;
using calculo::grava;
using calculo::numero;
using calculo::texto;
using calculo::textoNumero;

namespace {

const QLatin1String kMarcaOutraFonte("/IN");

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
    return textoNumero(qtd) == QLatin1String("999") ? 999.999 : qtd / 1000;
}

QString formaTipada(double armazenado)
{
    return textoNumero(armazenado) == QLatin1String("0,999") ? QStringLiteral("1") : QStringLiteral("0");
}

// The value of a list row as the messages show it.
QString descreve(const QString &codigo, double valor)
{
    return codigo + QLatin1String(" (") + formatFloat(u"#,##0.00", valor) + QLatin1Char(')');
}

// The columns limpaLinha clears on one payroll dataset, found once for its fields.
struct ColunasLimpas {
    const ds::DataSet *folha = nullptr;
    quint64 versao = 0;
    bool estendidos = false;
    std::vector<ds::Field *> slots;
    struct Fixa {
        ds::Field *campo;
        QVariant zero;   // "0" as the column takes it
        bool convertido; // false: "0" is no value of the column, which refuses it at each write
    };
    std::vector<Fixa> fixas;
};

// Empties the slots and sets the fixed columns to "0" on the row being edited. DIAS, PERCADNOT, NUMDEPSF,
// NUMDEPIR and OBS are kept.
void limpaLinha(ds::DataSet &folha, bool estendidos)
{
    static const char *const kFixas[] = {
        "SALARIO",   "TIPAULAS",   "HORAULAS", "VALAULAS",  "NUMEXTRAS", "VALEXTRAS", "NUMEXTRA1",
        "VALEXTRA1", "NUMADNOT",   "VALADNOT", "PERCGIZ",   "POGIZ",     "TIPFALTAS", "NUMFALTAS",
        "VALFALTAS", "PERCADIANT", "ADIANTA",  "INSS",      "IRRF",      "ISS",       "SALFAM",
        "IMPOSTO",   "VALETRANSP", "VALVT",    "CONTRSIND", "VALCS",     "REMUNTOT",  "LIQUIDO"};
    const QString zero = QStringLiteral("0");
    thread_local ColunasLimpas c;
    if (c.folha != &folha || c.versao != folha.fieldsVersion() || c.estendidos != estendidos) {
        c = ColunasLimpas{&folha, folha.fieldsVersion(), estendidos, {}, {}};
        for (int n : SlotEvento::numeros(estendidos))
            for (const char *prefixo : {"COD", "PERC", "VALOR", "QUANT", "TEMPO"})
                if (ds::Field *f = folha.findField(SlotEvento::coluna(prefixo, n)))
                    c.slots.push_back(f);
        for (const char *campo : kFixas)
            if (ds::Field *f = folha.findField(QLatin1String(campo))) {
                try {
                    c.fixas.push_back({f, f->convert(zero), true});
                } catch (const ds::Error &) {
                    c.fixas.push_back({f, QVariant(), false});
                }
            }
    }
    for (ds::Field *f : c.slots)
        f->setValue(QVariant());
    for (const auto &fixa : c.fixas) {
        if (fixa.convertido)
            fixa.campo->setValue(fixa.zero);
        else
            fixa.campo->setAsString(zero);
    }
}

} // namespace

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
    if (m_f.principal)
        m_f.principal->Mensagem(tipo, texto);
    else
        Mensagem(tipo, texto);
}

void CalculoEventos::garanteBase()
{
    ds::MemDataSet &b = *m_f.bases;
    if (!b.active())
        b.createDataSet();
    if (b.isEmpty()) {
        b.append();
        b.post();
    }
}

void CalculoEventos::somaBases(const Soma *somas, size_t quantas)
{
    if (quantas == 0)
        return;
    garanteBase();
    ds::MemDataSet &b = *m_f.bases;
    b.edit();
    try {
        for (size_t i = 0; i < quantas; ++i) {
            ds::Field *f = b.fieldByName(QLatin1String(somas[i].first));
            f->setValue(f->asFloat() + somas[i].second);
        }
    } catch (...) {
        b.cancel();
        throw;
    }
    b.post();
}

bool CalculoEventos::AdicionaEvento(const QString &codigo, const QString &forma, double perc, double tempo,
                                    double qtd, double valor)
{
    ds::DataSet &cat = *m_f.catalogo;
    Aberto aberto(&cat);
    if (!cat.locate(QStringLiteral("CODIGO"), codigo)) {
        EventosNaoCarregados.append(descreve(codigo, valor));
        return false;
    }

    const QString natureza = texto(&cat, QStringLiteral("NATUREZA"));
    const QString incide = texto(&cat, QStringLiteral("INCIDE"));
    const QString incideIrrf = texto(&cat, QStringLiteral("INCIDEIRRF"));

    ds::MemDataSet &lista = *m_f.eventos;
    if (!lista.active())
        lista.createDataSet();
    lista.append();
    for (const char *campo : {"CODIGO", "DESCRICAO", "ABREVIA", "NATUREZA", "TIPO", "PERMANEN", "INCIDE",
                              "INCIDEIRRF", "INCIDEADI", "OBS"})
        if (const ds::Field *origem = cat.findField(QLatin1String(campo)))
            grava(lista, QLatin1String(campo), origem->value());
    grava(lista, QStringLiteral("FORMA_CALC"), forma);
    grava(lista, QStringLiteral("PERC"), perc);
    grava(lista, QStringLiteral("TEMPO"), tempo);
    grava(lista, QStringLiteral("QTD"), qtd);
    grava(lista, QStringLiteral("VALOR"), valor);
    // The advance is always a discount of the net pay, whatever the catalogue says.
    if (codigo == QLatin1String(CodigoItemFixo::Adiantamento)) {
        grava(lista, QStringLiteral("NATUREZA"), QStringLiteral("D"));
        grava(lista, QStringLiteral("INCIDE"), QStringLiteral("L"));
        grava(lista, QStringLiteral("INCIDEIRRF"), QStringLiteral("N"));
    }
    lista.post();

    garanteBase();
    Soma somas[3];
    size_t quantas = 0;
    if (natureza == QLatin1String("P")) {
        somas[quantas++] = {"TOTALPROVENTOS", valor};
        if (incide == QLatin1String("R"))
            somas[quantas++] = {"REMUNERACAO", valor};
        if (incideIrrf == QLatin1String("S"))
            somas[quantas++] = {"REMUNERACAO_IRRF", valor};
    } else if (natureza == QLatin1String("D")) {
        somas[quantas++] = {"TOTALDESCONTOS", valor};
        if (texto(&lista, QStringLiteral("INCIDEIRRF")) == QLatin1String("S"))
            somas[quantas++] = {"REMUNERACAO_IRRF", -valor};
    }
    somaBases(somas, quantas);
    return true;
}

void CalculoEventos::FolhaParaEventos()
{
    using namespace CodigoItemFixo;
    const ds::DataSet *folha = m_f.folha;
    Aberto prefeitura(m_f.prefeitura);
    Aberto catalogo(m_f.catalogo);
    esvazia(*m_f.eventos);
    esvazia(*m_f.bases);
    EventosNaoCarregados.clear();

    auto num = [&](const char *campo) { return numero(folha, QLatin1String(campo)); };
    auto txt = [&](const char *campo) { return texto(folha, QLatin1String(campo)); };
    const QString obs = txt("OBS");
    auto formaObs = [&](const char *marca) {
        return obs.contains(QLatin1String(marca)) ? QStringLiteral("1") : QStringLiteral("0");
    };
    const QString zero = QStringLiteral("0");
    auto adiciona = [&](const char *codigo, const QString &forma, double perc, double qtd, double valor) {
        if (valor != 0)
            AdicionaEvento(QLatin1String(codigo), forma, perc, 0, qtd, valor);
    };

    QString faltas = txt("TIPFALTAS");
    if (!QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("9")}
             .contains(faltas))
        faltas = zero;

    adiciona(Salario, num("DIAS") == 99 ? QStringLiteral("1") : zero, 0, num("DIAS"), num("SALARIO"));
    adiciona(Aulas, txt("TIPAULAS"), 0, num("HORAULAS"), num("VALAULAS"));
    adiciona(HorasExtras, formaTipada(num("NUMEXTRAS")), 50, qtdDeMilesimos(num("NUMEXTRAS")),
             num("VALEXTRAS"));
    adiciona(HorasExtras, formaTipada(num("NUMEXTRA1")), 100, qtdDeMilesimos(num("NUMEXTRA1")),
             num("VALEXTRA1"));
    adiciona(AdicionalNoturno, formaTipada(num("NUMADNOT")), num("PERCADNOT"),
             qtdDeMilesimos(num("NUMADNOT")), num("VALADNOT"));
    adiciona(PoDeGiz, zero, num("PERCGIZ"), 0, num("POGIZ"));
    const double percAdiant =
        textoNumero(num("PERCADIANT")) == QLatin1String("999,9") ? 999 : num("PERCADIANT");
    adiciona(Adiantamento, zero, percAdiant, 0, num("ADIANTA"));

    if (m_f.principal)
        m_f.principal->AjustaMes(m_f.principal->MesAjuste);

    if (obs.contains(QLatin1String("RESCISAO")) && num("LIQUIDO") > 0 && m_f.rescisao) {
        Aberto rescisao(m_f.rescisao);
        if (m_f.rescisao->locate(QStringLiteral("MATRICULA"), txt("MATRICULA"))) {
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

    adiciona(INSS, formaObs("/1"), 0, num("NUMDEPSF"), num("INSS"));
    adiciona(IRRF, formaObs("/2"), 0, num("NUMDEPIR"), num("IRRF"));
    adiciona(SalarioFamilia, formaObs("/5"), 0, num("NUMDEPSF"), num("SALFAM"));
    adiciona(Faltas, faltas, 0, num("NUMFALTAS"), num("VALFALTAS"));
    adiciona(Previdencia, formaObs("/3"), 0, 0, num("IMPOSTO"));
    adiciona(ISS, formaObs("/4"), 0, 0, num("ISS"));
    adiciona(ValeTransporte, txt("VALETRANSP"), 0, 0, num("VALVT"));
    adiciona(ContribuicaoSindical, txt("CONTRSIND"), 0, 0, num("VALCS"));

    for (int n : SlotEvento::numeros(estendidos())) {
        auto slot = [&](const char *prefixo) { return numero(folha, SlotEvento::coluna(prefixo, n)); };
        // A slot without a code holds no event: the month opening empties the code of an expired
        // temporary event and leaves its values.
        const QString codigo = texto(folha, SlotEvento::coluna("COD", n));
        if (!codigo.isEmpty() && slot("VALOR") != 0)
            AdicionaEvento(codigo, zero, slot("PERC"), slot("TEMPO"), slot("QUANT"), slot("VALOR"));
    }

    garanteBase();
    ds::MemDataSet &b = *m_f.bases;
    b.edit();
    grava(b, QStringLiteral("REMUNERACAO"), num("REMUNTOT"));
    grava(b, QStringLiteral("REMUNERACAO_IRRF"), num("REMUNTOT") - num("INSS"));
    const qsizetype marca = obs.indexOf(kMarcaOutraFonte);
    if (marca >= 0) {
        bool ok = false;
        const double outraFonte = obs.mid(marca + kMarcaOutraFonte.size()).trimmed().toDouble(&ok);
        grava(b, QStringLiteral("INSS_OutraFonte"), ok ? outraFonte : 0.0);
    }
    b.post();
}

void CalculoEventos::ZeraRegistroFolha()
{
    ds::DataSet &folha = *m_f.folha;
    folha.edit();
    try {
        limpaLinha(folha, estendidos());
        folha.post();
    } catch (...) {
        folha.cancel();
        throw;
    }
}

bool CalculoEventos::EventosParaFolha()
{
    using namespace CodigoItemFixo;
    ds::DataSet &folha = *m_f.folha;
    const ds::DataSet &lista = *m_f.eventos;

    // The row is composed first and written in one post, so that nothing is cleared unless all is written.
    // A column the table lacks is skipped.
    QList<std::pair<ds::Field *, QVariant>> escritas;
    auto escreve = [&](const auto &campo, const QVariant &valor) {
        if (ds::Field *f = folha.findField(campo))
            escritas.append({f, valor});
    };

    QList<int> livres;
    for (int n : SlotEvento::numeros(estendidos()))
        if (folha.findField(SlotEvento::coluna("COD", n)) && folha.findField(SlotEvento::coluna("VALOR", n)))
            livres.append(n);
    QStringList semEspaco;

    auto coluna = [&](int linha, const char *campo) {
        const ds::Field *f = lista.findField(QLatin1String(campo));
        return f ? lista.valueAt(linha, f->index()) : QVariant();
    };
    auto numeroDe = [&](int linha, const char *campo) { return coluna(linha, campo).toDouble(); };
    const int linhas = lista.active() ? lista.recordCount() : 0;
    for (int r = 0; r < linhas; ++r) {
        const QString codigo = coluna(r, "CODIGO").toString().trimmed();
        const QString forma = coluna(r, "FORMA_CALC").toString();
        const double valor = numeroDe(r, "VALOR");
        const double qtd = numeroDe(r, "QTD");
        const double perc = numeroDe(r, "PERC");
        const QString percTexto = textoNumero(perc);
        auto e = [&](const char *campo, const QVariant &v) { escreve(QLatin1String(campo), v); };

        if (codigo == QLatin1String(Salario)) {
            e("SALARIO", valor);
            e("DIAS", qtd);
        } else if (codigo == QLatin1String(Aulas)) {
            e("TIPAULAS", forma);
            e("HORAULAS", qtd);
            e("VALAULAS", valor);
        } else if (codigo == QLatin1String(HorasExtras) && percTexto == QLatin1String("50")) {
            e("VALEXTRAS", valor);
            e("NUMEXTRAS", milesimosDeQtd(qtd));
        } else if (codigo == QLatin1String(HorasExtras) && percTexto == QLatin1String("100")) {
            e("VALEXTRA1", valor);
            e("NUMEXTRA1", milesimosDeQtd(qtd));
        } else if (codigo == QLatin1String(AdicionalNoturno)) {
            e("NUMADNOT", milesimosDeQtd(qtd));
            e("VALADNOT", valor);
            e("PERCADNOT", perc);
        } else if (codigo == QLatin1String(PoDeGiz)) {
            e("POGIZ", valor);
            e("PERCGIZ", perc);
        } else if (codigo == QLatin1String(Adiantamento)) {
            e("ADIANTA", valor);
            e("PERCADIANT", perc);
        } else if (codigo == QLatin1String(Faltas)) {
            e("TIPFALTAS", forma);
            e("NUMFALTAS", qtd);
            e("VALFALTAS", valor);
        } else if (codigo == QLatin1String(INSS)) {
            e("INSS", valor);
        } else if (codigo == QLatin1String(IRRF)) {
            e("IRRF", valor);
        } else if (codigo == QLatin1String(Previdencia)) {
            e("IMPOSTO", valor);
        } else if (codigo == QLatin1String(CodigoItemFixo::ISS)) {
            e("ISS", valor);
        } else if (codigo == QLatin1String(ValeTransporte)) {
            e("VALETRANSP", forma);
            e("VALVT", valor);
        } else if (codigo == QLatin1String(ContribuicaoSindical)) {
            e("CONTRSIND", forma);
            e("VALCS", valor);
        } else if (codigo == QLatin1String(SalarioFamilia)) {
            e("SALFAM", valor);
            e("NUMDEPSF", qtd);
        } else if (pertence(codigo, ItensRescisao)) {
            // read from the termination row; never written back
        } else if (livres.isEmpty()) {
            semEspaco.append(descreve(codigo, valor));
        } else {
            const int n = livres.takeFirst();
            escreve(SlotEvento::coluna("COD", n), codigo);
            escreve(SlotEvento::coluna("PERC", n), perc);
            escreve(SlotEvento::coluna("VALOR", n), valor);
            escreve(SlotEvento::coluna("QUANT", n), qtd);
            escreve(SlotEvento::coluna("TEMPO", n), numeroDe(r, "TEMPO"));
        }
    }

    const ds::MemDataSet *b = m_f.bases;
    escreve(QLatin1String("REMUNTOT"), numero(b, QLatin1String("REMUNERACAO")));
    escreve(QLatin1String("LIQUIDO"), numero(b, QLatin1String("CALC_VALORLIQUIDO")));

    // INSS withheld by another source travels in OBS as "/IN" + the amount with a decimal point, last.
    QString obs = texto(&folha, QStringLiteral("OBS"));
    const double outraFonte = numero(b, QStringLiteral("INSS_OutraFonte"));
    const qsizetype marca = obs.indexOf(kMarcaOutraFonte);
    if (outraFonte > 0)
        obs = (marca >= 0 ? obs.left(marca) : obs) + kMarcaOutraFonte + FloatToStrPonto(outraFonte);
    else if (marca >= 0)
        obs = obs.left(marca);
    const ds::Field *campoObs = folha.findField(QStringLiteral("OBS"));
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

    folha.edit();
    try {
        limpaLinha(folha, estendidos());
        for (const auto &[campo, valor] : std::as_const(escritas))
            campo->setValue(valor);
        grava(folha, QStringLiteral("OBS"), obs);
        folha.post();
    } catch (...) {
        folha.cancel();
        throw;
    }
    return true;
}

} // namespace krd
