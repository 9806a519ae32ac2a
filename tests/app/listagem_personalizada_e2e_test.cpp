// The user-defined listing and the annual events as the operator reaches them from the Relatórios menu: the
// columns chosen in the window, the preview printed to PDF and the workbook written to the documents folder
// and handed to the desktop; the annual events of an event picked in the window.
#include "selecao_na_demo.h"

#include "data/dm_filtro.h"
#include "platform/shell/processo.h"
#include "ui/selection/painel_tribunal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class ListagemPersonalizadaNaDemo : public apptest::SelecaoNaDemo {};

} // namespace

TEST_F(ListagemPersonalizadaNaDemo, TheChosenColumnsArePrintedAndWrittenIntoTheWorkbook)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Listagem Personalizada"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    PainelTribunal *p = w->PanelTribunal;
    ASSERT_TRUE(p->PanelColunas->isVisibleTo(w));
    ASSERT_TRUE(w->PanelPersonalizado->isVisibleTo(w));
    // The order of inclusion is the order of the grid rows and of the workbook columns, so SALÁRIO
    // ends up in grid row 2 and in column index 2 of the sheet. The checks below rely on both.
    for (const char *campo : {"MATRÍCULA", "NOME", "SALÁRIO"}) {
        p->ComboBoxCampo->setCurrentText(QString::fromUtf8(campo));
        p->SBIncluirCampo->click();
    }
    ASSERT_EQ(p->GridCampos->rowCount(), 3);
    // Grid column 4 holds the total mark; "S" on the salary row is what brings TOTAL SALÁRIO into
    // the printed text.
    p->GridCampos->item(2, 4)->setText(QStringLiteral("S")); // the salaries totalled
    p->RadioGroupAgrup->setCurrentIndex(2);
    p->CheckBoxExcel->setChecked(true);
    janela().PastaDocumentos = QStringLiteral("C:\\TORVAN\\DOC\\");
    // Has to exist before the preview, because the workbook is handed to the desktop during that
    // call; the request is read from `requests` afterwards.
    shell::RecordingStarter desktop;

    QTemporaryDir saida;
    const QString texto = visualizaEmPdf(*w, saida.path() + QStringLiteral("/lista.pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("LISTAGEM PERSONALIZADA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL SALÁRIO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("GERAL")));

    const QString planilha = dir.path() + QStringLiteral("/TORVAN/DOC/LISTAGEM_PERSONALIZADA.xlsx");
    // Asserted, as the first request is read on the next line; a second one would mean the
    // workbook was opened twice.
    ASSERT_EQ(desktop.requests.size(), 1);
    EXPECT_EQ(desktop.requests[0].arguments, QStringList{planilha});
    // The expected number of rows comes from the servants' table itself, one per name, instead of
    // being written into the test.
    const auto nomes = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME"));
    // Prints the header row, then the row count without it and whether every salary cell holds a
    // number. A salary written as text would give False even if it looked right on the sheet.
    const QString out = apptest::python(QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "rows = list(ws.iter_rows(values_only=True))\n"
                                              "print('|'.join(rows[0]))\n"
                                              "print(len(rows) - 1, all(isinstance(r[2], (int, float)) for r in rows[1:]))\n"),
                               {planilha});
    EXPECT_EQ(out, QStringLiteral("MATRÍCULA|NOME|SALÁRIO\n%1 True\n").arg(nomes.size()));
}

TEST_F(ListagemPersonalizadaNaDemo, TheAnnualEventsOfTheEventPicked)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Eventos Anuais"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    PainelTribunal *p = w->PanelTribunal;
    ASSERT_TRUE(p->PanelEvAnuais->isVisibleTo(w));
    // Without an event the window says so and shows nothing.
    mensagens->clear();
    // Clicked directly and not through visualizaEmPdf, since no preview is expected here.
    w->BitBtnVisualizar->click();
    EXPECT_TRUE(todas().contains(QStringLiteral("Selecione o evento."))) << todas().toStdString();
    // The code is taken from January's payroll rows, so the event picked surely occurs in them.
    // The loop does not stop at the first match: the last code that is not blank stays.
    const auto eventos = apptest::colunaLida(pasta() + QStringLiteral("KRDD0102.JAN"), QStringLiteral("COD1"));
    QString evento;
    for (const QString &e : eventos)
        if (!e.trimmed().isEmpty())
            evento = e.trimmed();
    // An empty code would repeat the case just tested, where no event was picked.
    ASSERT_FALSE(evento.isEmpty());
    p->EditEventos_EvAnuais->setText(evento);
    QTemporaryDir saida;
    const QString texto = visualizaEmPdf(*w, saida.path() + QStringLiteral("/anual.pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("RELATÓRIO ANUAL DE EVENTOS"))) << texto.toStdString();
    // The blank before and the dash after keep the code from matching inside a longer number.
    EXPECT_TRUE(texto.contains(QStringLiteral(" ") + evento + QStringLiteral(" - "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de servidores:")));
}
