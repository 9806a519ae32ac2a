// The financial record as the operator reaches it: "Ficha Financeira" in the main window's menu opens the
// selection window with the first and last month; "Visualizar" selects the servants and previews one record
// each, with the values of the month tables.
#include "selecao_na_demo.h"

#include "common/numbertext.h"
#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

class FichaFinanceiraNaDemo : public apptest::SelecaoNaDemo {};

using apptest::textosDasPaginas;

QString F(double v)
{
    return krd::FormataNumeroAlinhado(QStringLiteral("#,##0.00"), v);
}

// An item's first line with January's value and the year's total (no other month read).
QString linhaSoJaneiro(const QString &legenda, double janeiro)
{
    QString l = QStringLiteral("    ") + legenda.leftJustified(25) + QStringLiteral("  ") + F(janeiro);
    for (int i = 0; i < 5; ++i)
        l += QStringLiteral("  ") + F(0);
    return l + QStringLiteral("    ") + F(janeiro);
}

} // namespace

TEST_F(FichaFinanceiraNaDemo, TheRecordRunsFromTheMenuWithTheMonthValues)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Ficha Financeira"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("FICHA_FINANCEIRA"));
    EXPECT_TRUE(w->FichaFinanc->isVisible());

    QStringList mostrado;
    int previews = 0, paginas = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        mostrado = textosDasPaginas(*p.QzQRPreview->document());
        paginas = p.QzQRPreview->document()->pageCount();
    });

    // January to December of the demo year: only January has tables.
    w->ComboBoxMesInicial->setCurrentText(QStringLiteral("JAN"));
    w->ComboBoxMesFinal->setCurrentText(QStringLiteral("DEZ"));
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    EXPECT_TRUE(mostrado.contains(QStringLiteral("FICHA FINANCEIRA")));

    // Each servant's net pay and total pay as python3-dbfread reads the January payroll.
    const QHash<QString, QString> liquido = apptest::colunaLida(folha("JAN"), QStringLiteral("LIQUIDO"));
    const QHash<QString, QString> remuntot = apptest::colunaLida(folha("JAN"), QStringLiteral("REMUNTOT"));
    const QHash<QString, QString> salario = apptest::colunaLida(folha("JAN"), QStringLiteral("SALARIO"));
    const QHash<QString, QString> nomes =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME"));
    ASSERT_FALSE(liquido.isEmpty());
    const int fins = int(mostrado.filter(QStringLiteral(">>FIM DE PROCESSAMENTO DO REGISTRO")).size());
    EXPECT_EQ(fins, nomes.size());
    // Every servant starts a page under the employee sheet header: department, account and page number.
    EXPECT_GE(paginas, nomes.size());
    EXPECT_EQ(mostrado.count(QStringLiteral("Página:")), paginas);
    const QHash<QString, QString> lotacoes =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("LOTACAO"));
    const QHash<QString, QString> setores =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0106.JAN"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO"));
    int conferidos = 0, comSalario = 0, comSetor = 0;
    for (auto it = liquido.constBegin(); it != liquido.constEnd(); ++it) {
        const QString nome = nomes.value(it.key());
        SCOPED_TRACE(nome.toStdString());
        int i = 0;
        // (names of the demo may repeat: the header holds the registration too)
        while (i < mostrado.size() && mostrado[i] != it.key() + QStringLiteral(" - ") + nome)
            ++i;
        ASSERT_LT(i, mostrado.size());
        int fim = i;
        while (fim < mostrado.size() && !mostrado[fim].contains(QStringLiteral(">>FIM DE PROCESSAMENTO")))
            ++fim;
        ASSERT_LT(fim, mostrado.size());
        ASSERT_GT(fim, i);
        const QStringList bloco = mostrado.mid(i, fim - i + 1);
        // The header above the servant's record names the servant's department.
        const QString setor = setores.value(lotacoes.value(it.key()).trimmed()).trimmed();
        if (!setor.isEmpty()) {
            ++comSetor;
            EXPECT_TRUE(mostrado.mid(std::max(0, i - 12), 12).contains(setor)) << setor.toStdString();
        }
        EXPECT_TRUE(bloco.contains(linhaSoJaneiro(QStringLiteral("L Í Q U I D O"), it.value().toDouble())))
            << bloco.join('\n').toStdString();
        EXPECT_TRUE(bloco.contains(linhaSoJaneiro(QStringLiteral("REMUNERAÇÃO TOTAL"), remuntot.value(it.key()).toDouble())));
        // The salary row (captioned by the servant's bond): January's value and the same total.
        const double sal = salario.value(it.key()).toDouble();
        if (sal != 0) {
            ++comSalario;
            const QString jan = QStringLiteral("  ") + F(sal), total = QStringLiteral("    ") + F(sal);
            bool achou = false;
            for (const QString &l : bloco)
                achou = achou || (l.startsWith(QStringLiteral("    ")) && l.mid(29, jan.size()) == jan && l.endsWith(total));
            EXPECT_TRUE(achou) << bloco.join('\n').toStdString();
        }
        ++conferidos;
    }
    EXPECT_EQ(conferidos, liquido.size());
    EXPECT_GT(comSalario, 0);
    EXPECT_GT(comSetor, 0);

    // March to January reads no month: every record prints zeros.
    w->ComboBoxMesInicial->setCurrentText(QStringLiteral("MAR"));
    w->ComboBoxMesFinal->setCurrentText(QStringLiteral("JAN"));
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 2) << todas().toStdString();
    EXPECT_EQ(mostrado.filter(QStringLiteral("    L Í Q U I D O")).size(),
              mostrado.filter(QStringLiteral(">>FIM DE PROCESSAMENTO DO REGISTRO")).size());
    for (const QString &l : mostrado.filter(QStringLiteral("    L Í Q U I D O")))
        EXPECT_EQ(l, linhaSoJaneiro(QStringLiteral("L Í Q U I D O"), 0));
}
