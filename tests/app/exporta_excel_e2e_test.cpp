// The Excel export of the selected list as the operator reaches it: the kind chosen in the main window's
// menu, the selection window's filters, the workbook read back by python3-openpyxl.
#include "selecao_na_demo.h"

#include "data/dm.h"
#include "kinds/registro.h"
#include "platform/office/xlsx.h"
#include "reports/exporta_excel.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using apptest::python;

// Checks what the selection window writes into Excel workbooks, both as a list and as data for
// documents. The fixture logs in first, then triggers the menu action and keeps the window it
// created, which the tests drive directly. The list tests press the window's button and judge the
// run by the file on disk and the last scripted message, where kind 3 goes with success and kind 4
// with a refusal. The last test calls the document routine itself with rows built by hand. The
// list replaces its workbook on each run, while the document data is appended to what is already
// there.
class ExcelNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        QAction *a = menu(QStringLiteral("Exportação da Seleção para o Excel"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        // The global is read after the trigger, which returns with the window still usable, so no
        // timers are needed here. The fixture does not own the window.
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
    }
    TFrm_SelecaoRelatorios *w = nullptr;
};

} // namespace

TEST_F(ExcelNaDemo, TheSelectedServantsGoIntoTheWorkbookOfTheDocumentsFolder)
{
    janela().PastaDocumentos = QStringLiteral("C:\\TORVAN\\DOC\\"); // a stored path, mapped by the demo
    const QString arquivo = dir.path() + QStringLiteral("/TORVAN/DOC/ARQKRD.xlsx");
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    EXPECT_EQ(mensagens->texts().constLast(), QString::fromUtf8(krd::reports::kExcelGerado));
    EXPECT_EQ(mensagens->log().constLast().kind, 3);

    const auto sexos = apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("SEXO"));
    // AT is column 46 (26 + 20), so LIQUIDO must be the last heading. r[19] is the twentieth
    // column, T, which holds SEXO.
    const QString out = python(
        QStringLiteral("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "print(ws['A1'].value, ws['T1'].value, ws['AT1'].value, ws.max_column, ws.max_row)\n"
                       "for r in ws.iter_rows(min_row=2, values_only=True): print(r[0] + '=' + r[19])\n"),
        {arquivo});
    QStringList linhas = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    // The row count is the heading plus one row per servant: 30 servants would give 31. Taking
    // this line off leaves only servants in the list.
    EXPECT_EQ(linhas.takeFirst(), QStringLiteral("MATRICULA SEXO LIQUIDO 46 %1").arg(sexos.size() + 1));
    ASSERT_EQ(linhas.size(), sexos.size());
    for (const QString &l : linhas) {
        const QString matricula = l.section(QLatin1Char('='), 0, 0);
        const QString sexo = sexos.value(matricula);
        // Codes 1, 2 and 0 have their own words; any other content, a blank included, is written
        // as NULO.
        const QString esperado = sexo == QLatin1String("1")   ? QStringLiteral("MASCULINO")
                                 : sexo == QLatin1String("2") ? QStringLiteral("FEMININO")
                                 : sexo == QLatin1String("0") ? QStringLiteral("NAO INFORMADO")
                                                              : QStringLiteral("NULO");
        EXPECT_EQ(l.section(QLatin1Char('='), 1), esperado) << matricula.toStdString();
    }

    // The kind tells the window's message panel when it starts writing.
    krd::kinds::Context c;
    // The kind is run without the window, with only the message callback set, and must give
    // exactly one notice.
    QStringList avisos;
    c.mensagem = [&](const QString &t) { avisos << t; };
    krd::kinds::findKind(QString::fromLatin1(krd::reports::kTipoExcel))->run(c);
    EXPECT_EQ(avisos, QStringList{QString::fromUtf8("Iniciando Geração de Arquivo")});

    // One servant now: the list is written fresh.
    w->RadioMatDigitadas->setChecked(true);
    w->MemoMat->setPlainText(sexos.keys().constFirst());
    w->BitBtnVisualizar->click();
    // The earlier run left a row for every servant, so a row count of 2, the heading and this
    // servant, shows that none of the old rows remain.
    EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                    "print(ws.max_row, ws['A2'].value)\n"),
                     {arquivo})
                  .trimmed(),
              QStringLiteral("2 ") + sexos.keys().constFirst());
}

TEST_F(ExcelNaDemo, NothingSelectedOrAWorkbookOpenElsewhereWritesNothing)
{
    const QString docs = pasta() + QStringLiteral("DOCUMENTOS/");
    w->CKCargo->setChecked(true);
    // setChecked() does not emit clicked(), so the click handler is called by hand after each
    // change.
    w->CKCargoClick();
    w->EdCargo->setText(QStringLiteral("999"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->texts(), QStringList{QStringLiteral("Não Existem Registros a Serem Listados")});
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("ARQKRD.xlsx")));

    w->CKCargo->setChecked(false);
    w->CKCargoClick();
    // The refused run may not have created the folder, and the lock file cannot be opened for
    // writing without it.
    QDir().mkpath(docs);
    // A document open elsewhere is marked by a neighbour named ".~lock.NAME#". This one is empty,
    // so its presence alone must stop the export.
    QFile lock(docs + QStringLiteral(".~lock.ARQKRD.xlsx#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 4);
    EXPECT_TRUE(mensagens->texts().constLast().contains(QStringLiteral("está aberta em outro programa")))
        << todas().toStdString();
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("ARQKRD.xlsx")));
}

TEST_F(ExcelNaDemo, DocumentsContinueTheNumberingAndHandTheTemplateToTheDesktop)
{
    const QString docs = pasta() + QStringLiteral("DOCUMENTOS/");
    QDir().mkpath(docs);
    QFile modelo(docs + QStringLiteral("CONTRATO.docx"));
    ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    modelo.close();
    QStringList abertos;
    // Replaces the hand-over to the desktop: no program starts, the path is recorded, and true
    // reports that the opening worked.
    w->openDocument = [&](const QString &c) {
        abertos << c;
        return true;
    };
    // Rows 2-11 used by earlier runs.
    office::Workbook antes = office::Workbook::create();
    antes.setText(1, 1, QStringLiteral("NOME_CONTRATANTE"));
    // Only column A is filled, so column B of these rows can later show whether they were touched.
    for (int r = 2; r <= 11; ++r)
        antes.setText(r, 1, QStringLiteral("PREFEITURA"));
    QString erro;
    ASSERT_TRUE(antes.save(docs + QStringLiteral("DADOSCONT.xlsx"), &erro));

    std::vector<krd::kinds::LinhaDocumento> linhas;
    for (int i = 0; i < 10; ++i)
        linhas.push_back({QStringLiteral("PREFEITURA"), QStringLiteral("SERVIDOR %1").arg(i + 1)});
    const QStringList campos{QStringLiteral("NOME_CONTRATANTE"), QStringLiteral("NOME_CONTRATADO")};

    mensagens->clear();
    // A template named outside the documents folder is refused with nothing opened. It must add no
    // rows either, or the next run would not begin at row 12.
    w->GeraDocumentosOffice(krd::kinds::MembroOffice::Contrato, campos, linhas,
                            QStringLiteral("../CONTRATO.docx"));
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 4);

    mensagens->clear();
    w->GeraDocumentosOffice(krd::kinds::MembroOffice::Contrato, campos, linhas,
                            QStringLiteral("CONTRATO.docx"));
    // Ten rows after row 11 fill 12 to 21. Document numbers leave out the heading row, hence 11 to
    // 20 in the message.
    EXPECT_EQ(w->LinhaInicial, 12);
    EXPECT_EQ(w->LinhaFinal, 21);
    EXPECT_EQ(
        mensagens->texts(),
        QStringList{QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº 11 e Teminam no nº 20")});
    EXPECT_EQ(abertos, QStringList{QFileInfo(modelo).canonicalFilePath()});
    // B1 and B11 stay empty because the heading and the earlier rows are left alone; B12 and B21
    // are the first and last new rows.
    EXPECT_EQ(
        python(QStringLiteral(
                   "import sys, openpyxl\n"
                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                   "print(ws.max_row, ws['B1'].value, ws['B11'].value, ws['B12'].value, ws['B21'].value)\n"),
               {docs + QStringLiteral("DADOSCONT.xlsx")})
            .trimmed(),
        QStringLiteral("21 None None SERVIDOR 1 SERVIDOR 10"));
}
