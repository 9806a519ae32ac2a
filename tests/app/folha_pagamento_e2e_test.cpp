// The payroll sheet as the operator reaches it: "Folha de Pagamento" in the main window's menu opens the
// selection window; "Visualizar" selects the servants and previews the sheet, which prints to a PDF whose
// totals are the payroll file's, and, once the month is computed and closed, the closing's totals.
#include "selecao_na_demo.h"

#include "data/principal.h"
#include "platform/report/document.h"
#include "platform/xbase/table.h"
#include "ui/payroll/frm_folha.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using apptest::executa;
using apptest::textoDoPdf;

class FolhaPagamentoNaDemo : public apptest::SelecaoNaDemo {};

} // namespace

TEST_F(FolhaPagamentoNaDemo, TheSheetRunsFromTheMenuPreviewsAndPrintsToPdf)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Folha de Pagamento"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("FOLHA"));

    int previews = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("folha.pdf"));
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        report::writePdf(*p.QzQRPreview->document(), pdf);
    });
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();

    int codigo = -1;
    executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &codigo);
    EXPECT_EQ(codigo, 0);
    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("FOLHA DE PAGAMENTO / JANEIRO-2007"))) << texto.left(2000).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL DE DESCONTOS")));

    // The servants printed, summed over the group summaries, are the month's servants; the earnings of the
    // summaries add up to the salaries and earning events (01..05) of the month's payroll file as
    // python3-dbfread reads it.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    int servidores = 0;
    double proventos = 0;
    const QRegularExpression total(QStringLiteral("TOTAL DE PROVENTOS > > >\\s+([0-9.,]+)"));
    for (auto m = total.globalMatch(texto); m.hasNext();)
        proventos += br.toDouble(m.next().captured(1));
    const QRegularExpression qtd(QStringLiteral("TOTAL DE SERVIDORES: (\\d+)"));
    for (auto m = qtd.globalMatch(texto); m.hasNext();)
        servidores += m.next().captured(1).toInt();
    EXPECT_EQ(servidores, 40);
    const int paginasPorLotacao = executa(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}).trimmed().toInt();

    // The general sheet: one summary for all, pages numbered through the sheet under "GERAL".
    ASSERT_TRUE(w->PanelFolha->isVisible());
    ASSERT_EQ(w->RG_TipoResumo_Folha->count(), 5);
    w->RG_TipoResumo_Folha->setCurrentIndex(1);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 2) << todas().toStdString();
    const QString geral = textoDoPdf(pdf);
    EXPECT_TRUE(geral.contains(QStringLiteral("GERAL")));
    EXPECT_EQ(geral.count(QStringLiteral("TOTAL DE SERVIDORES: 40")), 1);
    EXPECT_LT(executa(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}).trimmed().toInt(), paginasPorLotacao);

    double esperado = 0;
    for (const QString &v : apptest::colunaLida(folha("JAN"), QStringLiteral("SALARIO")))
        esperado += v.toDouble();
    for (int slot = 1; slot <= 9; ++slot) {
        const auto cods = apptest::colunaLida(folha("JAN"), QStringLiteral("COD%1").arg(slot));
        const auto vals = apptest::colunaLida(folha("JAN"), QStringLiteral("VALOR%1").arg(slot));
        for (auto it = cods.cbegin(); it != cods.cend(); ++it)
            if (it.value().startsWith(QLatin1Char('0')))
                esperado += vals.value(it.key()).toDouble();
    }
    EXPECT_GT(esperado, 0);
    EXPECT_NEAR(proventos, esperado, 0.005);

    // The general summary: one summary of every servant and no servant's block; the guide page: both copies
    // of the guide for the whole selection.
    w->RG_TipoResumo_Folha->setCurrentIndex(2);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 3) << todas().toStdString();
    const QString resumo = textoDoPdf(pdf);
    EXPECT_TRUE(resumo.contains(QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO / JANEIRO-2007")));
    EXPECT_EQ(resumo.count(QStringLiteral("TOTAL DE SERVIDORES: 40")), 1);
    EXPECT_FALSE(resumo.contains(QStringLiteral("REMUNERAÇÃO...:")));
    w->RG_TipoResumo_Folha->setCurrentIndex(4);
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 4) << todas().toStdString();
    executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &codigo);
    EXPECT_EQ(codigo, 0);
    const QString guia = textoDoPdf(pdf);
    EXPECT_EQ(guia.count(QStringLiteral("Vinculos = TODOS")), 2) << guia.toStdString();
    EXPECT_EQ(guia.count(QStringLiteral("JAN/2007")), 2);
    EXPECT_FALSE(guia.contains(QStringLiteral("REMUNERAÇÃO...:")));
}

namespace {

// The demo's folder with the accounting integration on: the installation lists the entity, and the
// accounting system's files of the month class every department, bond and earning item as budget.
void ligaIntegracao(const QString &raiz, const QString &pasta, const QString &prefixo, QTemporaryDir &integra)
{
    {
        auto lista = xbase::Table::open(xbase::resolvePath(raiz + QStringLiteral("EXE"), QStringLiteral("KRD.INT")));
        QVariantList linha(lista->fields().size());
        linha[lista->fieldIndex(QStringLiteral("CDMUNI"))] = QStringLiteral("0123");
        linha[lista->fieldIndex(QStringLiteral("SQENTI"))] = QStringLiteral("01");
        linha[lista->fieldIndex(QStringLiteral("UFMUNI"))] = QStringLiteral("CE");
        lista->append(linha);
    }
    qputenv(krd::kVariavelIntegracao, QFile::encodeName(integra.path()));
    QStringList itens;
    for (const char *fixo : {"0901", "0902", "0903", "0904", "0905", "0915", "0916", "0917", "0918", "0919", "0921"})
        itens << QLatin1String(fixo);
    {
        auto ev = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD9910.DBF")));
        for (int r = 1; r <= ev->recordCount(); ++r) {
            const QString codigo = ev->value(r, ev->fieldIndex(QStringLiteral("CODIGO"))).toString();
            if (ev->value(r, ev->fieldIndex(QStringLiteral("NATUREZA"))).toString() == QLatin1String("P") &&
                !codigo.startsWith(QLatin1Char('K')) && !codigo.startsWith(QLatin1Char('W')) &&
                !codigo.startsWith(QLatin1Char('Y')))
                itens << QStringLiteral("0") + TPrincipal::CodigoItemContabil(codigo);
        }
    }
    QStringList departamentos;
    {
        auto set = xbase::Table::open(xbase::resolvePath(pasta, QStringLiteral("KRDD0106.JAN")));
        for (int r = 1; r <= set->recordCount(); ++r)
            departamentos << set->value(r, set->fieldIndex(QStringLiteral("CODIGO"))).toString();
    }
    const QList<xbase::FieldDef> campos = {{"CDLOTACAO", xbase::FieldType::Character, 9, 0},
                                           {"CDVINCULO", xbase::FieldType::Character, 2, 0},
                                           {"CDITEMREMU", xbase::FieldType::Character, 4, 0},
                                           {"CLASSIITEM", xbase::FieldType::Character, 1, 0},
                                           {"CDCEDPORCA", xbase::FieldType::Character, 15, 0},
                                           {"CDCERCORCA", xbase::FieldType::Character, 15, 0},
                                           {"CDCTAEXTRA", xbase::FieldType::Character, 15, 0}};
    for (const QString &ext : {QStringLiteral(".240"), QStringLiteral(".480"), QStringLiteral(".260")}) {
        auto t = xbase::Table::create(pasta + prefixo + ext, campos);
        if (ext == QStringLiteral(".260"))
            continue;
        for (const QString &d : std::as_const(departamentos))
            for (int v = 1; v <= 9; ++v)
                for (const QString &i : std::as_const(itens))
                    t->append({d + QStringLiteral("000"), QStringLiteral("0%1").arg(v), i, QStringLiteral("O"),
                               QStringLiteral("3190110100"), QString(), QStringLiteral("21881")});
    }
    auto nomes = [&](const char *ext, const char *codigo, const char *nome, const QList<QStringList> &linhas) {
        auto t = xbase::Table::create(pasta + prefixo + QLatin1String(ext),
                                      {{codigo, xbase::FieldType::Character, 15, 0},
                                       {nome, xbase::FieldType::Character, 60, 0}});
        for (const QStringList &l : linhas)
            t->append({l.value(0), l.value(1)});
    };
    {
        // The bonds' family-allowance accounts.
        auto t = xbase::Table::create(pasta + prefixo + QStringLiteral(".180"),
                                      {{"CDVINCULO", xbase::FieldType::Character, 2, 0},
                                       {"CDCEDPSF", xbase::FieldType::Character, 15, 0},
                                       {"CDCTAEXTSF", xbase::FieldType::Character, 15, 0},
                                       {"CDCEDPSM", xbase::FieldType::Character, 15, 0},
                                       {"CDCTAEXTSM", xbase::FieldType::Character, 15, 0}});
        for (int v = 1; v <= 9; ++v)
            t->append({QStringLiteral("0%1").arg(v), QStringLiteral("3190110200"), QStringLiteral("21882"),
                       QStringLiteral("3190110300"), QStringLiteral("21883")});
    }
    nomes(".140", "CDCEDPORCA", "NMCEDPORCA", {{QStringLiteral("3190110100"), QStringLiteral("VENCIMENTOS E VANTAGENS FIXAS")}});
    nomes(".040", "CDORGAO", "NMORGAO", {{QStringLiteral("01"), QStringLiteral("SECRETARIA DE ADMINISTRAÇÃO")}});
}

// The groups of the sheet as pdftotext shows them: the texts from one group's first page up to its summary.
struct GrupoImpresso {
    QString lotacao; // the department code of the group's header ("001002")
    double remuneracao = 0, liquido = 0, proventosContabeis = 0;
    int servidores = 0;
    bool resumoContabil = false;
};

} // namespace

// The month computed, closed, and its payroll sheet by department with the accounting integration on: each
// group summary is followed by its accounting summary, and the sheet's totals of the departments the closing
// takes are the closing's totals of the same month, as an independent reader reads them.
TEST_F(FolhaPagamentoNaDemo, TheSheetsTotalsAreTheClosingsTotalsOfTheSameMonth)
{
    const QString raiz = dir.path() + QStringLiteral("/TORVAN/");
    const QString prefixo = QStringLiteral("01230107");
    QTemporaryDir integra;
    ligaIntegracao(raiz, pasta(), prefixo, integra);
    ASSERT_NO_FATAL_FAILURE(loga());
    qunsetenv(krd::kVariavelIntegracao);
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    ASSERT_TRUE(janela().IntegracaoAtiva) << todas().toStdString();

    // Folha > Cálculo da Folha computes the month; Fechamento da Folha closes it.
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    ASSERT_TRUE(todas().contains(QStringLiteral("Recálculo Completo concluído"))) << todas().toStdString();
    janela().setMesIntegracao(QStringLiteral("JAN"));
    mensagens->clear();
    bool vista = false;
    QTimer::singleShot(0, [&] {
        auto *folha = qobject_cast<TFrm_Folha *>(QApplication::activeModalWidget());
        ASSERT_NE(folha, nullptr);
        vista = true;
        folha->ed_ATIVO->setText(QStringLiteral("12"));
        folha->ed_PENSIONISTA->setText(QStringLiteral("3"));
        folha->ed_INATIVO->setText(QStringLiteral("4"));
        folha->SBFOLHA_GERAL->click();
        folha->SpeedButtonFechar->click();
    });
    menu(QStringLiteral("Fechamento da Folha"))->trigger();
    ASSERT_TRUE(vista);
    ASSERT_TRUE(todas().contains(QStringLiteral("Geração do Arquivo Concluída"))) << todas().toStdString();
    mensagens->clear();

    // Relatórios > Folha de Pagamento, by department, printed to PDF.
    menu(QStringLiteral("Folha de Pagamento"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    QTemporaryDir saida;
    const QString texto = visualizaEmPdf(*w, saida.filePath(QStringLiteral("folha.pdf")));
    ASSERT_FALSE(texto.isEmpty());

    // The groups as printed: each page header names the secretaria and the department ("001." over "002."
    // is department 001002); the summary and the accounting summary close the group.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QList<GrupoImpresso> grupos;
    QString secretaria;
    bool esperaSetor = false;
    const QRegularExpression codigoLinha(QStringLiteral("^(\\d{3})\\. "));
    const QRegularExpression valor(QStringLiteral("^(REMUNERAÇÃO TOTAL|LÍQUIDO TOTAL): ([0-9.,]+) \\((\\d+)\\)"));
    const QRegularExpression contabil(QStringLiteral("\\(\\+\\)TOTAL DE PROVENTOS ==>\\s+([0-9.,]+)"));
    for (const QString &l : texto.split(QLatin1Char('\n'))) {
        const QString linha = QString(l).remove(QLatin1Char('\f'));
        const auto cod = codigoLinha.match(linha);
        if (cod.hasMatch() && linha.contains(QStringLiteral("Pág.:"))) {
            secretaria = cod.captured(1);
            esperaSetor = true;
            continue;
        }
        if (esperaSetor && cod.hasMatch()) {
            esperaSetor = false;
            const QString lotacao = secretaria + cod.captured(1);
            if (grupos.isEmpty() || grupos.last().lotacao != lotacao)
                grupos << GrupoImpresso{lotacao};
            continue;
        }
        if (grupos.isEmpty())
            continue;
        GrupoImpresso &g = grupos.last();
        if (const auto m = valor.match(linha); m.hasMatch()) {
            (m.captured(1).startsWith(QLatin1String("REMUNERA")) ? g.remuneracao : g.liquido) =
                br.toDouble(m.captured(2));
        } else if (linha.startsWith(QStringLiteral("TOTAL DE SERVIDORES: "))) {
            g.servidores = linha.section(QLatin1Char(' '), -1).toInt();
        } else if (linha.startsWith(QStringLiteral("ORGÃO   = "))) {
            g.resumoContabil = true;
        } else if (const auto m = contabil.match(linha); m.hasMatch()) {
            g.proventosContabeis = br.toDouble(m.captured(1));
        }
    }
    ASSERT_GE(grupos.size(), 7) << texto.left(3000).toStdString();
    double remuneracao = 0, liquido = 0, proventos = 0;
    int servidores = 0, todos = 0;
    QStringList lotacoes;
    for (const GrupoImpresso &g : std::as_const(grupos)) {
        EXPECT_TRUE(g.resumoContabil) << g.lotacao.toStdString();
        todos += g.servidores;
        // A secretaria's own servants would be in no closed payroll: the demo lodges none there.
        EXPECT_FALSE(g.lotacao.endsWith(QLatin1String("000"))) << g.lotacao.toStdString();
        lotacoes << g.lotacao;
        remuneracao += g.remuneracao;
        liquido += g.liquido;
        proventos += g.proventosContabeis;
        servidores += g.servidores;
    }
    EXPECT_EQ(todos, 40);
    EXPECT_TRUE(lotacoes.contains(QStringLiteral("001002")) && lotacoes.contains(QStringLiteral("004001")))
        << lotacoes.join(' ').toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ORGÃO   = 01=SECRETARIA DE ADMINISTRAÇÃO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("VENCIMENTOS E VANTAGENS FIXAS")));

    // The closing's payroll headers and servants as python3-dbfread reads them.
    const QStringList fechamento =
        executa(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, os, dbfread\n"
                                "d = sys.argv[1]\n"
                                "f = {n.upper(): os.path.join(d, n) for n in os.listdir(d)}\n"
                                "cab = list(dbfread.DBF(f['KRDW9919.DBF']))\n"
                                "emp = list(dbfread.DBF(f['KRDW9934.DBF']))\n"
                                "print('%.2f %.2f %.2f %d' % (sum(c['TOTREMUN'] for c in cab),\n"
                                "      sum(c['TOTLIQUIDO'] for c in cab),\n"
                                "      sum(c['TOTVANTAG'] + c['TOTEXTRA'] for c in cab), len(emp)))\n"),
                 pasta()})
            .trimmed()
            .split(QLatin1Char(' '));
    ASSERT_EQ(fechamento.size(), 4);
    EXPECT_GT(fechamento[0].toDouble(), 1000);
    EXPECT_EQ(QString::number(remuneracao, 'f', 2).toStdString(), fechamento[0].toStdString());
    EXPECT_EQ(QString::number(liquido, 'f', 2).toStdString(), fechamento[1].toStdString());
    EXPECT_EQ(QString::number(proventos, 'f', 2).toStdString(), fechamento[2].toStdString());
    EXPECT_EQ(QString::number(servidores).toStdString(), fechamento[3].toStdString());
}
