#include "reports/ficha_financeira.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/connection.h"
#include "reports/campos_funcionario.h"
#include "reports/consulta_selecao.h"
#include "reports/preview.h"
#include "reports/registro.h"
#include "reports/regras_documentos.h"
#include "reports/situacoes.h"

#include <QFileInfo>
#include <QSet>

namespace krd::reports {

namespace {

const std::array<const char *, 12> kMeses = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                             "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

const QString kRegua = QStringLiteral(
    "--- ------------------------- --------- --------- --------- --------- --------- --------- ------------");

QString F(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("#,##0.00"), v);
}

double numero(const QVariantMap &r, const char *c)
{
    return r.value(QLatin1String(c)).toDouble();
}

QString texto(const QVariantMap &r, const QString &c)
{
    return r.value(c).toString().trimmed();
}

QString qtd(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("###"), v);
}

// The events of the month that take part in the passes.
QList<EventoMes> eventosDoMes(const MesRegistro &t)
{
    QList<EventoMes> out;
    for (int i = 0; i < 17; ++i) {
        if (i == 9 || (i >= 10 && !t.estendidos))
            continue;
        const SlotFicha &s = t.slots[size_t(i)];
        if (!s.COD.isEmpty())
            out << EventoMes{s.VALOR, s.NATUREZA, s.INCIDEIRRF, s.OBS};
    }
    return out;
}

MesFicha paraPasses(const MesRegistro &t)
{
    MesFicha m;
    m.SALARIO = t.SALARIO;
    m.VALEXTRA1 = t.VALEXTRA1;
    m.VALEXTRAS = t.VALEXTRAS;
    m.VALADNOT = t.VALADNOT;
    m.POGIZ = t.POGIZ;
    m.VALAULAS = t.VALAULAS;
    m.VALFALTAS = t.VALFALTAS;
    m.IMPOSTO = t.IMPOSTO;
    m.INSS = t.INSS;
    m.dependentesIR = dependentesDoTexto(t.TextoNUMDEPIR);
    m.ObsFolha = t.ObsFolha;
    m.ObsFuncionario = t.ObsFuncionario;
    m.eventos = eventosDoMes(t);
    return m;
}

void preencheSlot(SlotFicha &s, const QVariantMap &r, int n, const QHash<QString, EventoDoCatalogo> &catalogo)
{
    s.COD = texto(r, QStringLiteral("COD%1").arg(n));
    if (s.COD.isEmpty())
        return;
    const auto it = catalogo.constFind(s.COD);
    if (it == catalogo.constEnd())
        return; // an unknown code keeps its code with value 0
    s.VALOR = r.value(QStringLiteral("VALOR%1").arg(n)).toDouble();
    s.DESCRICAO = CompletaDireita(it->DESCRICAO, 25);
    s.NATUREZA = it->NATUREZA;
    s.INCIDEIRRF = it->INCIDEIRRF;
    s.OBS = it->OBS;
}

} // namespace

AnoFicha reuneAno(const std::array<std::optional<LinhaMes>, 12> &meses, const QHash<QString, EventoDoCatalogo> &catalogo,
                  const ParametrosFicha &p, const RescisoesServidor &rescisoes)
{
    AnoFicha ano;
    for (int m = p.mesInicial; m <= p.mesFinal && m <= 12; ++m) {
        if (m < 1 || !meses[size_t(m - 1)])
            continue;
        const QVariantMap &r = meses[size_t(m - 1)]->folha;
        MesRegistro &t = ano.meses[size_t(m - 1)];
        t.ObsFuncionario = meses[size_t(m - 1)]->obsPessoal;
        t.SALARIO = numero(r, "SALARIO");
        t.VALFALTAS = numero(r, "VALFALTAS");
        t.ADIANTA = numero(r, "ADIANTA");
        t.INSS = numero(r, "INSS");
        t.IRRF = numero(r, "IRRF");
        t.IMPOSTO = numero(r, "IMPOSTO");
        t.ISS = numero(r, "ISS");
        t.VALVT = numero(r, "VALVT");
        t.VALCS = numero(r, "VALCS");
        t.FGTS = numero(r, "FGTS");
        t.LIQUIDO = numero(r, "LIQUIDO");
        t.REMUNTOT = numero(r, "REMUNTOT");
        t.SALFAM = numero(r, "SALFAM");
        t.POGIZ = numero(r, "POGIZ");
        t.VALAULAS = numero(r, "VALAULAS");
        t.VALEXTRA1 = numero(r, "VALEXTRA1");
        t.VALEXTRAS = numero(r, "VALEXTRAS");
        t.VALADNOT = numero(r, "VALADNOT");
        t.ObsFolha = r.value(QStringLiteral("OBS")).toString();
        t.TextoNUMDEPSF = qtd(int(numero(r, "NUMDEPSF")));
        t.TextoNUMDEPIR = qtd(int(numero(r, "NUMDEPIR")));
        const int aulas = int(numero(r, "HORAULAS"));
        t.TextoHORAULAS = qtd(aulas);
        ano.TotalHORAULAS += aulas;
        t.TextoNUMFALTAS = qtd(numero(r, "NUMFALTAS"));
        ano.TotalNUMFALTAS += int(numero(r, "NUMFALTAS"));
        const auto horas = [](double coluna, QString &txt, double &total) {
            txt = horasExtras(coluna, VarianteHorasExtras::FichaFinanceira);
            if (horasExtrasEntramNoTotal(coluna))
                total += std::round(coluna * 1000 * 1e6) / 1e6;
        };
        horas(numero(r, "NUMEXTRAS"), t.TextoNUMEXTRAS, ano.TotalNUMEXTRAS);
        horas(numero(r, "NUMEXTRA1"), t.TextoNUMEXTRA1, ano.TotalNUMEXTRA1);
        horas(numero(r, "NUMADNOT"), t.TextoNUMADNOT, ano.TotalNUMADNOT);
        for (int n = 1; n <= 9; ++n)
            preencheSlot(t.slots[size_t(n - 1)], r, n, catalogo);
        // Positions 11-17 from this month's own row (never another month's).
        t.estendidos = r.contains(QStringLiteral("COD11"));
        if (t.estendidos)
            for (int n = 11; n <= 17; ++n)
                preencheSlot(t.slots[size_t(n - 1)], r, n, catalogo);
    }

    // Income-tax base pass.
    for (int m = 1; m <= 12; ++m) {
        MesRegistro &t = ano.meses[size_t(m - 1)];
        const int d = dependentesDoTexto(t.TextoNUMDEPIR);
        std::optional<BasesRescisao> bases;
        if (t.ObsFolha.contains(QLatin1String("RESCISAO"))) {
            ano.MesRescisao = m;
            const std::optional<ValoresRescisao> &v = p.anoApos2005 ? rescisoes.doAno : rescisoes.proprio;
            if (v)
                ano.rescisao = *v;
            const ValoresRescisao &x = ano.rescisao;
            const BasesRescisao b = basesRescisao(x.SAL13PROP, x.INSS13, x.IMPOSTO13, x.FERIASVEN, x.FERIASPROP,
                                                  x.ADICFERIAS, d, p.deducaoDependente);
            ano.Base13Rescisao = b.base13;
            ano.BaseFeriasRescisao = b.baseFerias;
            bases = b;
        }
        t.BaseCalculoIRRF = baseIRRFFicha(paraPasses(t), p.deducaoDependente, p.deducaoIRAP, bases ? &*bases : nullptr);
    }
    // Taxable-income pass.
    for (int m = 1; m <= 12; ++m) {
        MesRegistro &t = ano.meses[size_t(m - 1)];
        std::optional<double> ferias;
        if (t.ObsFolha.contains(QLatin1String("RESCISAO")) && rescisoes.proprio)
            ferias = rescisoes.proprio->FERIASPROP + rescisoes.proprio->FERIASVEN + rescisoes.proprio->ADICFERIAS;
        t.RendimentosIRRF = rendimentosIRRFFicha(paraPasses(t), p.deducaoIRAP, ferias);
    }
    return ano;
}

QStringList linhasItem(const QString &margem, const QString &legenda, const std::array<double, 12> &valores)
{
    QString l1 = margem + legenda, l2 = Espacos(4) + Espacos(25);
    double total = 0;
    for (int m = 0; m < 12; ++m) {
        total += valores[size_t(m)];
        (m % 2 == 0 ? l1 : l2) += QStringLiteral("  ") + F(valores[size_t(m)]);
    }
    l1 += Espacos(4) + F(total);
    return {l1, l2, kRegua};
}

QStringList linhasFicha(AnoFicha &ano, const LegendasFicha &legendas)
{
    QStringList out;
    const QString margem = Espacos(4);
    auto item = [&](const QString &legenda, double MesRegistro::*campo, bool sempre) {
        std::array<double, 12> v{};
        bool algum = false;
        for (int m = 0; m < 12; ++m) {
            v[size_t(m)] = ano.meses[size_t(m)].*campo;
            algum = algum || v[size_t(m)] != 0;
        }
        if (algum || sempre)
            out += linhasItem(margem, CompletaDireita(legenda, 25), v);
    };
    item(legendas.salario, &MesRegistro::SALARIO, false);
    item(QStringLiteral("ADIANTAMENTO"), &MesRegistro::ADIANTA, false);
    item(QStringLiteral("HORAS EXTRAS"), &MesRegistro::VALEXTRAS, false);
    item(QStringLiteral("HORAS EXTRAS1"), &MesRegistro::VALEXTRA1, false);
    item(QStringLiteral("I N S S"), &MesRegistro::INSS, false);
    item(QStringLiteral("F A L T A S"), &MesRegistro::VALFALTAS, false);
    item(QStringLiteral("CONTRIBUIÇÃO SINDICAL"), &MesRegistro::VALCS, false);
    item(QStringLiteral("SALÁRIO FAMÍLIA"), &MesRegistro::SALFAM, false);
    item(legendas.poGiz, &MesRegistro::POGIZ, false);
    item(legendas.horasAulas, &MesRegistro::VALAULAS, false);
    item(QStringLiteral("I R R F"), &MesRegistro::IRRF, false);
    item(QStringLiteral("VALE TRANSPORTE"), &MesRegistro::VALVT, false);
    item(QStringLiteral("I S S"), &MesRegistro::ISS, false);
    item(legendas.imposto, &MesRegistro::IMPOSTO, false);
    item(QStringLiteral("ADICIONAL NOTURNO"), &MesRegistro::VALADNOT, false);

    // Events of the year: each code once, at its first month and position with a value.
    for (int m = 0; m < 12; ++m) {
        auto &slots = ano.meses[size_t(m)].slots;
        for (int j = 0; j < 17; ++j) {
            SlotFicha &s = slots[size_t(j)];
            if (!s.COD.isEmpty())
                for (int k = j + 1; k < 17; ++k)
                    if (slots[size_t(k)].COD == s.COD) {
                        s.VALOR += slots[size_t(k)].VALOR;
                        slots[size_t(k)].COD.clear();
                        slots[size_t(k)].VALOR = 0;
                    }
            if (s.VALOR == 0)
                continue;
            std::array<double, 12> v{};
            v[size_t(m)] = s.VALOR;
            for (int n = m + 1; n < 12; ++n)
                for (SlotFicha &k : ano.meses[size_t(n)].slots)
                    if (k.COD == s.COD) {
                        v[size_t(n)] += k.VALOR;
                        k.COD.clear();
                        k.VALOR = 0;
                    }
            out += linhasItem(CompletaDireita(s.COD, 4), s.DESCRICAO, v);
        }
    }

    item(QStringLiteral("REMUNERAÇÃO TOTAL"), &MesRegistro::REMUNTOT, true);
    item(QStringLiteral("BASE CÁLCULO I.R.R.F."), &MesRegistro::BaseCalculoIRRF, true);
    item(QStringLiteral("RENDIMENTOS I.R.R.F."), &MesRegistro::RendimentosIRRF, true);
    item(QStringLiteral("L Í Q U I D O"), &MesRegistro::LIQUIDO, true);
    item(QStringLiteral("F G T S"), &MesRegistro::FGTS, false);

    // Termination box.
    if (ano.MesRescisao >= 1 && ano.MesRescisao <= 12) {
        static const char *const titulos[] = {
            "  MES RESCISÃO JANEIRO   ", "  MES RESCISÃO FEVEREIRO ", "    MES RESCISÃO MARCO   ",
            "    MES RESCISÃO ABRIL   ", "     MES RESCISÃO MAIO   ", "    MES RESCISÃO JUNHO   ",
            "    MES RESCISÃO JULHO   ", "    MES RESCISÃO AGOSTO  ", "   MES RESCISÃO SETEMBRO ",
            "   MES RESCISÃO OUTUBRO  ", "   MES RESCISÃO NOVEMBRO ", "  MES RESCISÃO DEZEMBRO  "};
        const ValoresRescisao &r = ano.rescisao;
        auto G = [](double v) { return FormataNumeroAlinhado(QStringLiteral("###,##0.00"), v); };
        auto A = [](int v) { return FormataNumeroAlinhado(QStringLiteral("00"), v); };
        const QString borda = QStringLiteral("+--------------------------------------+--------------------------------------+");
        out << Espacos(18) + QStringLiteral("*********") + QString::fromUtf8(titulos[ano.MesRescisao - 1]) +
                   QStringLiteral("*********") + Espacos(18)
            << borda
            << QStringLiteral(" REMUNERACAO BASE         ") + G(r.REMUNBASE) + Espacos(3) + QStringLiteral("| AVISO PREVIO        ") + G(r.AVISOPREV)
            << QStringLiteral(" FERIAS PROP AVOS         ") + Espacos(5) + A(r.AVOSFER) + QStringLiteral("/12") + Espacos(3) +
                   QStringLiteral("| FERIAS PORP. VALOR  ") + G(r.FERIASPROP)
            << QStringLiteral(" FERIAS VENCIDAS          ") + G(r.FERIASVEN) + Espacos(3) + QStringLiteral("| ADIC.1/3 FERIAS     ") + G(r.ADICFERIAS)
            << QStringLiteral(" 13o SALARIO AVOS         ") + Espacos(5) + A(r.AVOS13) + QStringLiteral("/12") + Espacos(3) +
                   QStringLiteral("| VALOR 13o SALARIO   ") + G(r.SAL13PROP)
            << QStringLiteral(" INSS 13o                 ") + G(r.INSS13) + Espacos(3) + QStringLiteral("| IRRF FERIAS         ") + G(r.IRRFFER)
            << QStringLiteral(" IMPOSTO 13o              ") + G(r.IMPOSTO13) + Espacos(3) + QStringLiteral("| IRRF 13o            ") + G(r.IRRF13)
            << borda;
    }

    // Yearly quantities.
    struct Qtd {
        const char *legenda;
        QString MesRegistro::*texto;
        const double *total;
    };
    const Qtd qtds[] = {
        {"NÚMERO DE DEP. PARA SALÁRIO FAMÍLIA", &MesRegistro::TextoNUMDEPSF, nullptr},
        {"NÚMERO DE DEP. PARA I.R.R.F.", &MesRegistro::TextoNUMDEPIR, nullptr},
        {"HORAS EXTRAS 50%", &MesRegistro::TextoNUMEXTRAS, &ano.TotalNUMEXTRAS},
        {"HORAS EXTRAS 100%", &MesRegistro::TextoNUMEXTRA1, &ano.TotalNUMEXTRA1},
        {"HORAS AULA", &MesRegistro::TextoHORAULAS, &ano.TotalHORAULAS},
        {"ADICIONAL NOTURNO", &MesRegistro::TextoNUMADNOT, &ano.TotalNUMADNOT},
        {"FALTAS", &MesRegistro::TextoNUMFALTAS, &ano.TotalNUMFALTAS},
    };
    auto tem = [&](QString MesRegistro::*campo) {
        for (const MesRegistro &t : ano.meses) {
            const QString s = (t.*campo).trimmed();
            if (!s.isEmpty() && s != QLatin1String("-"))
                return true;
        }
        return false;
    };
    QStringList blocoQtd;
    for (const Qtd &q : qtds) {
        if (!tem(q.texto))
            continue;
        QString l = CompletaDireita(QString::fromUtf8(q.legenda), 47);
        for (int m = 0; m < 12; ++m)
            l += (m ? QStringLiteral(" ") : QString()) + ano.meses[size_t(m)].*q.texto;
        l += QLatin1Char(' ') +
             (q.total ? FormataNumeroAlinhado(QStringLiteral("#######"), *q.total) : QStringLiteral("-------"));
        blocoQtd << l;
    }
    if (!blocoQtd.isEmpty()) {
        QString cab = CompletaDireita(QStringLiteral("INFORMAÇÕES DE QUANTIDADES ANUAIS    >> "), 47);
        for (int m = 0; m < 12; ++m)
            cab += (m ? QStringLiteral(" ") : QString()) + QLatin1String(kMeses[size_t(m)]);
        out << cab + QStringLiteral("   TOTAL") << blocoQtd;
    }

    out << QStringLiteral(
        "                             *********    O B S E R V A Ç Ã O    *********                            ");
    std::array<QString, 12> obs;
    for (int m = 0; m < 12; ++m)
        obs[size_t(m)] = ano.meses[size_t(m)].ObsFolha;
    out += linhasSituacaoFicha(obs);
    out << QStringLiteral(
        "+------------------------------------------------------------------->>FIM DE PROCESSAMENTO DO REGISTRO");
    return out;
}

// ---- The report ----

TRel_Ficha_Financ::TRel_Ficha_Financ(const QString &nomeEntidade, const QString &mesAno)
    : TRel_Geral(QStringLiteral("Rel_Ficha_Financ"))
{
    title = QStringLiteral("Ficha Financeira");
    auto *cds = new ds::MemDataSet(QStringLiteral("CDS_Fichas"));
    cds->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    cds->createDataSet();
    m_dados.reset(cds);
    dataSet = cds;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 40;
    QRLabelEmpresa = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelEmpresa"), 0, 0, 500, 16);
    QRLabelEmpresa->caption = nomeEntidade;
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelMes_Ano"), 500, 0, 217, 16);
    QRLabelMes_Ano->caption = mesAno;
    QRLabelMes_Ano->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelTitulo = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelTitulo"), 0, 20, 717, 18);
    QRLabelTitulo->caption = QStringLiteral("FICHA FINANCEIRA");
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;

    DetailBand1->height = 40;
    QRLabelServidor = DetailBand1->add<report::Label>(QStringLiteral("QRLabelServidor"), 0, 2, 717, 16);
    QRLabelServidor->font.bold = true;
    QRMemoValores = DetailBand1->add<report::Memo>(QStringLiteral("QRMemoValores"), 0, 20, 717, 16);
    QRMemoValores->font.family = QStringLiteral("Courier New");
    QRMemoValores->font.pointSize = 5;
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        const int i = m_dados->fieldByName(QStringLiteral("INDICE"))->asInteger();
        QRLabelServidor->caption = m_blocos.value(i).first;
        QRMemoValores->lines = m_blocos.value(i).second;
    };
}

TRel_Ficha_Financ::~TRel_Ficha_Financ() = default;

void TRel_Ficha_Financ::adiciona(const QString &cabecalho, const QStringList &linhas)
{
    m_dados->appendRecord({int(m_blocos.size())});
    m_blocos.append({cabecalho, linhas});
}

namespace {

// A table of the database folder, by its file name; the query text quotes it as the SQL layer expects.
int numeroMes(const QString &codigo)
{
    for (int m = 0; m < 12; ++m)
        if (codigo.trimmed().compare(QLatin1String(kMeses[size_t(m)]), Qt::CaseInsensitive) == 0)
            return m + 1;
    return 0;
}

std::optional<ValoresRescisao> valoresDe(const sql::Result &r, const QVariantList &l)
{
    auto v = [&](const char *c) {
        const int i = r.columnIndex(QLatin1String(c));
        return i < 0 ? 0.0 : l.value(i).toDouble();
    };
    ValoresRescisao x;
    x.REMUNBASE = v("REMUNBASE");
    x.INSS13 = v("INSS13");
    x.IMPOSTO13 = v("IMPOSTO13");
    x.IRRF13 = v("IRRF13");
    x.IRRFFER = v("IRRFFER");
    x.AVISOPREV = v("AVISOPREV");
    x.SAL13PROP = v("SAL13PROP");
    x.FERIASPROP = v("FERIASPROP");
    x.FERIASVEN = v("FERIASVEN");
    x.ADICFERIAS = v("ADICFERIAS");
    x.AVOS13 = int(v("AVOS13"));
    x.AVOSFER = int(v("AVOSFER"));
    return x;
}

} // namespace

// The payroll columns the financial record and the income statement read.
static const QSet<QString> &colunasDoAno()
{
    static const QSet<QString> c = [] {
        QSet<QString> s;
        for (const char *n : {"MATRICULA", "SALARIO", "VALFALTAS", "ADIANTA", "INSS", "IRRF", "IMPOSTO", "ISS", "VALVT",
                              "VALCS", "FGTS", "LIQUIDO", "REMUNTOT", "SALFAM", "POGIZ", "VALAULAS", "VALEXTRA1",
                              "VALEXTRAS", "VALADNOT", "OBS", "NUMDEPSF", "NUMDEPIR", "HORAULAS", "NUMFALTAS",
                              "NUMEXTRAS", "NUMEXTRA1", "NUMADNOT"})
            s.insert(QLatin1String(n));
        for (int i = 1; i <= 17; ++i) {
            s.insert(QStringLiteral("COD%1").arg(i));
            s.insert(QStringLiteral("VALOR%1").arg(i));
        }
        return s;
    }();
    return c;
}

int numeroDoMes(const QString &codigo)
{
    return numeroMes(codigo);
}

TabelasDoAno TabelasDoAno::carrega(sql::Connection &db, const QString &pasta, const QString &entidade,
                                   const QString &ano, int primeiro, int ultimo)
{
    TabelasDoAno t;
    auto existe = [&](const QString &arquivo) { return QFileInfo::exists(pasta + arquivo); };
    if (existe(QStringLiteral("KRDD9910.DBF"))) {
        const sql::Result r =
            db.select(QStringLiteral("SELECT CODIGO, DESCRICAO, NATUREZA, INCIDEIRRF, OBS FROM \"KRDD9910.DBF\""));
        for (const QVariantList &l : r.rows)
            t.catalogo.insert(l.value(0).toString().trimmed(),
                              {l.value(1).toString().trimmed(), l.value(2).toString().trimmed(),
                               l.value(3).toString().trimmed(), l.value(4).toString()});
    }
    for (int m = std::max(1, primeiro); m <= std::min(12, ultimo); ++m) {
        const QString cod = QLatin1String(kMeses[size_t(m - 1)]);
        const QString folha = QStringLiteral("KRDD") + entidade + QStringLiteral("02.") + cod;
        const QString pessoal = QStringLiteral("KRDD") + entidade + QStringLiteral("01.") + cod;
        if (!existe(folha))
            continue;
        // Only the columns the yearly reports read (fewer values to convert).
        const sql::Result vazio = db.select(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(folha));
        QStringList lista;
        for (const sql::Column &col : vazio.columns)
            if (colunasDoAno().contains(col.name.toUpper()))
                lista << col.name;
        const sql::Result r = db.select(QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) +
                                        QStringLiteral(" FROM \"%1\"").arg(folha));
        QStringList nomes;
        for (const sql::Column &col : r.columns)
            nomes << col.name.toUpper();
        const int iMat = int(nomes.indexOf(QLatin1String("MATRICULA")));
        for (const QVariantList &l : r.rows) {
            QVariantMap linha;
            for (int i = 0; i < nomes.size(); ++i)
                linha.insert(nomes[i], l.value(i));
            t.folhas[size_t(m - 1)].insert(l.value(iMat).toString().trimmed(), linha);
        }
        if (existe(pessoal)) {
            const sql::Result o =
                db.select(QStringLiteral("SELECT MATRICULA, OBS FROM \"%1\" PESSOAL").arg(pessoal));
            for (const QVariantList &l : o.rows)
                t.obsPessoal[size_t(m - 1)].insert(l.value(0).toString().trimmed(), l.value(1).toString());
        }
    }
    const QString tabResc = QStringLiteral("KRDD") + entidade + QStringLiteral("28.DBF");
    if (existe(tabResc)) {
        const sql::Result r = db.select(QStringLiteral("SELECT * FROM \"%1\"").arg(tabResc));
        const int iMat = r.columnIndex(QStringLiteral("MATRICULA"));
        for (const QVariantList &l : r.rows) {
            const QString mat = l.value(iMat).toString().trimmed();
            if (!t.rescisoes.contains(mat))
                t.rescisoes.insert(mat, *valoresDe(r, l));
        }
    }
    const QString tab13 = QStringLiteral("KRDD") + entidade + QStringLiteral("14.D") + ano.right(2);
    if (existe(tab13)) {
        t.temDecimoTerceiro = true;
        const sql::Result r = db.select(QStringLiteral("SELECT MATRICULA, LIQUIDO13, ADIANTA13 FROM \"%1\"").arg(tab13));
        for (const QVariantList &l : r.rows) {
            const QString mat = l.value(0).toString().trimmed();
            if (!t.decimoTerceiro.contains(mat))
                t.decimoTerceiro.insert(mat, l.value(1).toDouble() + l.value(2).toDouble());
        }
    }
    return t;
}

void TRel_Ficha_Financ::run(Context &c)
{
    selection::SelectionState &s = c.selection;
    sql::Result sel;
    if (s.condicoes.SQLSelecao.isEmpty()) {
        SelecaoAberta a = abreSelecao(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!a.consulta.ok()) {
            Mensagem(4, a.consulta.mensagem);
            throw SilentAbort();
        }
        for (const QString &n : a.colunas)
            {
            sql::Column col;
            col.name = n;
            sel.columns << col;
        }
        sel.rows = a.linhas;
    } else {
        QVariantMap parametros;
        if (s.condicoes.SQLSelecao.contains(QLatin1String(":DIAINI"))) {
            parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
            parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
        }
        sel = c.connection->select(s.condicoes.SQLSelecao + QStringLiteral("\n ORDER BY NOME"), parametros);
    }

    ParametrosFicha p;
    p.mesInicial = numeroMes(s.periodo.ComboBoxMesInicial.isEmpty() ? QStringLiteral("JAN") : s.periodo.ComboBoxMesInicial);
    p.mesFinal = numeroMes(s.periodo.ComboBoxMesFinal.isEmpty() ? QStringLiteral("DEZ") : s.periodo.ComboBoxMesFinal);
    p.anoApos2005 = c.year > QLatin1String("2005");

    const TabelasDoAno tab = TabelasDoAno::carrega(*c.connection, c.folder, c.entityCode, c.year, p.mesInicial, p.mesFinal);
    const auto &catalogo = tab.catalogo;
    const auto &folhas = tab.folhas;
    const auto &obsPessoal = tab.obsPessoal;
    const auto &rescisoes = tab.rescisoes;

    const DadosRelatorio dados = DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
    LegendasFicha legendas;
    if (!dados.nomeImpost.trimmed().isEmpty())
        legendas.imposto = dados.nomeImpost.trimmed();
    TRel_Ficha_Financ rel(dados.nomeEntidade, s.periodo.ComboBoxMesInicial + QStringLiteral(" a ") +
                                                  s.periodo.ComboBoxMesFinal + QStringLiteral(" / ") + c.year);
    const int iMat = sel.columnIndex(QStringLiteral("MATRICULA")), iNome = sel.columnIndex(QStringLiteral("NOME")),
              iSis = sel.columnIndex(QStringLiteral("SISTEMA")), iCod = sel.columnIndex(QStringLiteral("CODIGOFUN"));
    QSet<QString> vistos;
    for (const QVariantList &l : sel.rows) {
        const QString mat = l.value(iMat).toString().trimmed();
        if (vistos.contains(mat))
            continue;
        vistos.insert(mat);
        std::array<std::optional<LinhaMes>, 12> meses;
        for (int m = 0; m < 12; ++m)
            if (const auto it = folhas[size_t(m)].constFind(mat); it != folhas[size_t(m)].constEnd())
                meses[size_t(m)] = LinhaMes{*it, obsPessoal[size_t(m)].value(mat)};
        RescisoesServidor rs;
        if (const auto it = rescisoes.constFind(mat); it != rescisoes.constEnd())
            rs.doAno = rs.proprio = *it;
        AnoFicha ano = reuneAno(meses, catalogo, p, rs);
        LegendasFicha lg = legendas;
        const int vinc = iSis < 0 ? 0 : l.value(iSis).toString().trimmed().toInt();
        if (vinc >= 1 && vinc <= 9 && !dados.nomesVinculo[size_t(vinc - 1)].trimmed().isEmpty())
            lg.salario = dados.nomesVinculo[size_t(vinc - 1)].trimmed();
        const QString codigo = iCod < 0 ? QString() : l.value(iCod).toString();
        rel.adiciona(textoMatricula(mat, codigo, dados.obsEntidade, s.opcoes.CheckBoxTrocaMatricula) + QStringLiteral(" - ") +
                         (iNome < 0 ? QString() : l.value(iNome).toString().trimmed()),
                     linhasFicha(ano, lg));
    }
    preview(rel);
}

} // namespace krd::reports
