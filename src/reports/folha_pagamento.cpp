#include "reports/folha_pagamento.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "platform/sql/connection.h"
#include "reports/consulta_selecao.h"
#include "reports/preview.h"
#include "reports/registro.h"

#include <algorithm>

namespace krd::reports {

namespace {

constexpr double kLargura = 717;
const char kMascara[] = "#####,##0.00";

report::Label *rotulo(report::Band *b, const QString &nome, double x, double y, double w, double h,
                      const QString &texto = QString())
{
    auto *l = b->add<report::Label>(nome, x, y, w, h);
    l->caption = texto;
    return l;
}

report::Memo *memo(report::Band *b, const QString &nome, double x, double y, double w, double h)
{
    auto *m = b->add<report::Memo>(nome, x, y, w, h);
    m->font.family = QStringLiteral("DejaVu Sans Mono");
    m->font.pointSize = 7;
    return m;
}

} // namespace

QString tituloFolha(int tipo, int edicao, const QString &nomeMes, const QString &ano)
{
    QString prefixo;
    if (tipo == 0 || tipo == 1)
        prefixo = edicao == 1 ? QStringLiteral("FOLHA DE ADIANTAMENTO DE SALÁRIO / ")
                              : QStringLiteral("FOLHA DE PAGAMENTO / ");
    else if (tipo == 2 || tipo == 3)
        prefixo = edicao == 1 ? QStringLiteral("RESUMO DO ADIANTAMENTO DE SALÁRIO / ")
                              : QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO / ");
    else
        return QString();
    return prefixo + nomeMes + QLatin1Char('-') + ano;
}

TRel_Folha::TRel_Folha(const selection::SelectionState &estado, DadosRelatorio dados)
    : TRel_Geral(QStringLiteral("Rel_Folha")), CDS_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado),
      m_dados(std::move(dados)), m_tipo(estado.opcoes.RG_TipoResumo_Folha == 1 ? 1 : 0)
{
    title = QStringLiteral("Folha de Pagamento");
    for (const char *c : {"MATRICULA", "NOME", "LOTACAO", "CODESC", "CODSECRETARIA", "CODSETOR", "SECRETARIA",
                          "LOOKNOMELOT", "NOMEVINCULO"})
        CDS_Pessoal.addFieldDef(QLatin1String(c), ds::FieldType::String, 60);
    CDS_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    CDS_Pessoal.createDataSet();
    dataSet = &CDS_Pessoal;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 76;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 400, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 400, 0, kLargura - 400, 16);
    QRLabelMes_Ano->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelMes_Ano->font.bold = true;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 20, 600, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 38, 600, 16);
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), 620, 20, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), 660, 20, kLargura - 660, 16);
    QRLabelNum_Pag->alignment = Qt::AlignRight | Qt::AlignVCenter;
    rotulo(PageHeaderBand1, QStringLiteral("QRMemoTitP"), 0, 58, kLargura, 16,
           QStringLiteral("COD  DISCRIMINAÇÃO                              VALOR"));

    if (m_tipo == 0) {
        QRGroup1 = addGroup(QStringLiteral("LOTACAO"), 1, 0, QStringLiteral("QRGroup1"));
        QRGroup1->forceNewPage = true;
    }

    DetailBand1->height = 20;
    DetailBand1->frame.bottom = true;
    DetailBand1->frame.width = 0.5;
    QRLabelMatricula = rotulo(DetailBand1, QStringLiteral("QRLabelMatricula"), 0, 2, 80, 16);
    QRLabelMatricula->font.bold = true;
    QRLabelNome = rotulo(DetailBand1, QStringLiteral("QRLabelNome"), 85, 2, 400, 16);
    QRLabelNome->font.bold = true;
    QRMemoValoresP = memo(DetailBand1, QStringLiteral("QRMemoValoresP"), 0, 18, kLargura, 0);
    QRMemoTP = memo(DetailBand1, QStringLiteral("QRMemoTP"), 0, 18, kLargura, 0);
    QRMemoTP->stretch = false;

    QRfooterBand = addBand(report::BandType::Summary, 20, QStringLiteral("QRfooterBand"));
    QRfooterBand->frame.top = true;
    QRMemoResumo = memo(QRfooterBand, QStringLiteral("QRMemoResumo"), 0, 4, kLargura, 12);

    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &b, bool &) { DetailBand1BeforePrint(b); };
    QRfooterBand->beforePrint = [this](report::Band &, bool &) { QRMemoResumo->lines = linhasResumo(); };
}

void TRel_Folha::adiciona(const Servidor &s)
{
    const CamposFuncionario c = camposFuncionario(s.LOTACAO, s.SISTEMA, m_dados);
    CDS_Pessoal.appendRecord({s.MATRICULA, s.NOME, s.LOTACAO, s.CODESC, c.CODSECRETARIA, c.CODSETOR,
                              c.SECRETARIA, m_dados.lotacoes.value(s.LOTACAO), c.NOMEVINCULO,
                              int(m_servidores.size())});
    m_servidores << s;
}

QStringList TRel_Folha::linhasDoBloco(const Servidor &s)
{
    QStringList linhas;
    for (const Item &i : s.itens)
        linhas << CompletaDireita(QLatin1Char(' ') + CompletaDireita(i.codigo, 3) + CompletaDireita(i.descricao, 33), 37)
                      + FormataNumeroAlinhado(QString::fromLatin1(kMascara), i.valor);
    linhas << CompletaDireita(QStringLiteral("    PROVENTOS"), 37) +
                  FormataNumeroAlinhado(QString::fromLatin1(kMascara), s.REMUNTOT) +
                  QStringLiteral("   DESCONTOS ") +
                  FormataNumeroAlinhado(QString::fromLatin1(kMascara), s.REMUNTOT - s.LIQUIDO) +
                  QStringLiteral("   LÍQUIDO ") + FormataNumeroAlinhado(QString::fromLatin1(kMascara), s.LIQUIDO);
    return linhas;
}

QStringList TRel_Folha::linhasResumo() const
{
    const QString mascara = QString::fromLatin1(kMascara);
    return {CompletaDireita(QStringLiteral("    TOTAL DE PROVENTOS > > >"), 38) + FormataNumeroAlinhado(mascara, TotRemuneracao),
            CompletaDireita(QStringLiteral("    TOTAL DE DESCONTOS > > >"), 38) +
                FormataNumeroAlinhado(mascara, TotRemuneracao - TotLiquido),
            CompletaDireita(QStringLiteral("    TOTAL LÍQUIDO > > >"), 38) + FormataNumeroAlinhado(mascara, TotLiquido),
            CompletaDireita(QStringLiteral("    TOTAL DE SERVIDORES > > >"), 38) +
                FormataNumeroAlinhado(QStringLiteral("########0"), QtdServidores)};
}

void TRel_Folha::QuickRepBeforePrint()
{
    cabecalho = CabecalhoAgrupado{};
    paginacao = PaginacaoFolha{};
    TotRemuneracao = TotLiquido = 0;
    QtdServidores = 0;
    QRLabelMes_Ano->caption = tituloFolha(m_tipo, m_edicao, m_estado.periodo.NomeMesSelecionado, m_estado.periodo.Ano);
    CDS_Pessoal.first();
}

void TRel_Folha::PageHeaderBand1BeforePrint()
{
    QRLabelSecretaria->caption.clear();
    QRLabelSetor->caption.clear();
    paginacao.novaPagina();
    if (CDS_Pessoal.recordCount() == 0)
        return;
    auto campo = [this](const char *nome) { return CDS_Pessoal.fieldByName(QLatin1String(nome))->asString(); };
    LinhaAgrupada linha;
    linha.LOTACAO = campo("LOTACAO");
    linha.CODESC = campo("CODESC");
    linha.LOOKNOMELOT = campo("LOOKNOMELOT");
    linha.campos = {campo("CODSECRETARIA"), campo("CODSETOR"), campo("SECRETARIA"), campo("NOMEVINCULO")};
    const CabecalhoAgrupado::Legendas l = cabecalho.antesDaPagina(m_tipo == 0 ? 0 : 2, linha,
                                                                  descricaoFiltro(m_estado.filtro), m_estado.filtro,
                                                                  m_dados, VarianteCabecalho::Padrao);
    QRLabelSecretaria->caption = l.secretaria;
    QRLabelSetor->caption = l.setor;
    QRLabelNum_Pag->caption = l.numPag;
}

void TRel_Folha::DetailBand1BeforePrint(report::Band &b)
{
    const Servidor &s = m_servidores.at(CDS_Pessoal.fieldByName(QStringLiteral("INDICE"))->asInteger());
    QRLabelMatricula->caption = textoMatricula(s.MATRICULA, s.CODIGOFUN, m_dados.obsEntidade);
    QRLabelNome->caption = s.NOME + QStringLiteral("  -  ") + m_dados.cargos.value(s.FUNCAO);
    QStringList linhas = linhasDoBloco(s);
    QRMemoTP->lines.clear();
    QRMemoValoresP->lines = linhas;
    TotRemuneracao += s.REMUNTOT;
    TotLiquido += s.LIQUIDO;
    ++QtdServidores;
    // The name line, the items and the totals line.
    b.forceNewPage = paginacao.fimDoBloco(int(linhas.size()) + 1);
}

void TRel_Folha::run(Context &c)
{
    selection::SelectionState &s = c.selection;
    QList<QVariantList> linhas;
    QStringList colunas;
    if (s.condicoes.SQLSelecao.isEmpty()) {
        SelecaoAberta a = abreSelecao(s, *c.connection, {c.folder, c.entityCode, false, 1});
        if (!a.consulta.ok()) {
            Mensagem(4, a.consulta.mensagem);
            throw SilentAbort();
        }
        linhas = a.linhas;
        colunas = a.colunas;
    } else {
        QVariantMap parametros;
        if (s.condicoes.SQLSelecao.contains(QLatin1String(":DIAINI"))) {
            parametros.insert(QStringLiteral("DIAINI"), s.periodo.DataDiaINI);
            parametros.insert(QStringLiteral("DIAFIM"), s.periodo.DataDiaFIM);
        }
        const sql::Result r =
            c.connection->select(s.condicoes.SQLSelecao + QStringLiteral("\n ORDER BY NOME"), parametros);
        for (const sql::Column &col : r.columns)
            colunas << col.name;
        linhas = r.rows;
    }
    auto indice = [&](const QString &nome) { return int(colunas.indexOf(nome)); };
    auto i = [&](const char *nome) { return indice(QLatin1String(nome)); };
    const int iMat = i("MATRICULA"), iNome = i("NOME"), iFuncao = i("FUNCAO"), iLot = i("LOTACAO"),
              iEsc = i("CODESC"), iSis = i("SISTEMA"), iCod = i("CODIGOFUN"), iObs = i("OBS"),
              iRem = i("REMUNTOT"), iLiq = i("LIQUIDO"), iSal = i("SALARIO");
    QList<int> iCods, iVals;
    // The event slots 1..9 and, when the table has them, 11..17 (there is no slot 10).
    for (int slot = 1; slot <= 17; ++slot) {
        if (slot == 10)
            continue;
        iCods << indice(QStringLiteral("COD%1").arg(slot));
        iVals << indice(QStringLiteral("VALOR%1").arg(slot));
    }
    QList<Servidor> servidores;
    for (const QVariantList &l : linhas) {
        auto texto = [&](int k) { return k < 0 ? QString() : l.value(k).toString().trimmed(); };
        auto numero = [&](int k) { return k < 0 ? 0.0 : l.value(k).toDouble(); };
        Servidor sv{texto(iMat), texto(iNome), texto(iFuncao), texto(iLot), texto(iEsc), texto(iSis),
                    texto(iCod), texto(iObs), numero(iRem), numero(iLiq), {}};
        if (numero(iSal) != 0)
            sv.itens << Item{QString(), QStringLiteral("SALÁRIO"), numero(iSal)};
        for (int k = 0; k < iCods.size(); ++k)
            if (iVals[k] >= 0 && numero(iVals[k]) != 0)
                sv.itens << Item{texto(iCods[k]), QStringLiteral("EVENTO ") + texto(iCods[k]), numero(iVals[k])};
        servidores << sv;
    }
    if (s.opcoes.RG_TipoResumo_Folha != 1)
        std::stable_sort(servidores.begin(), servidores.end(),
                         [](const Servidor &a, const Servidor &b) { return a.LOTACAO < b.LOTACAO; });
    TRel_Folha rel(s, DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes));
    for (const Servidor &sv : servidores)
        rel.adiciona(sv);
    preview(rel);
}

} // namespace krd::reports
