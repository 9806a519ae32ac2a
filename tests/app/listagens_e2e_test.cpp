// The employee listings, the event listing, the attendance sheets and the vacation reports as the operator
// reaches them: each entry of the main window's menu opens the selection window with the kind's options;
// "Visualizar" selects the servants and previews the report, which prints to a PDF an outside reader checks.
#include "selecao_na_demo.h"

#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"
#include "ui/selection/painel_listagens.h"

#include "data/dm.h"
#include "platform/xbase/table.h"
#include "registry/frm_proventos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using apptest::executa;
using apptest::textoDoPdf;

class ListagensNaDemo : public apptest::SelecaoNaDemo {};

} // namespace

// Every listing goes through the same loop: open it from the menu, set its options, preview it,
// check the PDF with qpdf and then its text. What differs between listings is held in the `Caso`
// entries.
TEST_F(ListagensNaDemo, EachListingRunsFromTheMenuAndPrintsToPdf)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("listagem.pdf"));
    int previews = 0;
    // Receives each preview and prints it to the same file, so a case must read its PDF before the
    // next one overwrites it. The count goes up before the check, and the ASSERT leaves only this
    // lambda, not the test.
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        report::writePdf(*p.QzQRPreview->document(), pdf);
    });
    // A registration as the listings print it: six digits, a hyphen and one digit, as in 123456-7.
    const QRegularExpression registro(QStringLiteral("\\b\\d{6}-\\d\\b"));

    // `opcoes` runs with the window open and before "Visualizar"; `confere` gets the text of the
    // finished PDF. Either may be left empty, and then only the title is checked.
    struct Caso {
        const char *menu, *titulo;
        std::function<void(PainelListagens &)> opcoes;
        std::function<void(const QString &texto)> confere;
    };
    // Set from inside the print options dialog and checked with the PDF, so the case fails if the
    // dialog never came up.
    bool dialogo = false;
    const Caso casos[] = {
        {"Listagem de Aniversariantes", "RELAÇÃO DE ANIVERSARIANTES", {}, {}},
        {"Listagem de Admitidos", "RELAÇÃO DE ADMITIDOS",
         {},
         [](const QString &t) { EXPECT_TRUE(t.contains(QStringLiteral("TOTAL DE REGISTROS: 40"))); }},
        {"Listagem do FGTS", "RELAÇÃO DO FGTS",
         [](PainelListagens &p) { p.RG_OrdemImp->setCurrentIndex(2); },
         [](const QString &t) { EXPECT_TRUE(t.contains(QStringLiteral("GERAL"))); }},
        {"Listagem de Contas Correntes", "RELAÇÃO DE CONTAS CORRENTES",
         [&](PainelListagens &) {
             // The print options are asked first: the functional code in the registration's place.
             QTimer::singleShot(0, [&] {
                 // The timer is set before "Visualizar" is clicked, but fires only once an event
                 // loop runs, which is the dialog's own. Without the accept() at the end the click
                 // would not return.
                 ASSERT_NE(Frm_OpImpressao, nullptr);
                 dialogo = Frm_OpImpressao->isVisible();
                 // Only the page with options is offered.
                 EXPECT_EQ(Frm_OpImpressao->PageControl1->count(), 2);
                 // The second page still exists, so the count stays 2; it is only hidden.
                 EXPECT_FALSE(Frm_OpImpressao->PageControl1->isTabVisible(1));
                 Frm_OpImpressao->CheckBoxTrocaMatricula->setChecked(true);
                 Frm_OpImpressao->accept();
             });
         },
         [&](const QString &t) {
             EXPECT_TRUE(dialogo);
             // The shape wanted is, for example, 001.1234-5*00000012345-6.
             EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("\\d{3}\\.\\d{4}-\\d\\*\\d{11}-\\d"))));
             // The functional code takes the registration's place even where it is blank, so no
             // number of the registration's shape may be left in the text.
             EXPECT_FALSE(t.contains(registro)); // the demo's servants have no functional code
         }},
        {"Listagem de Salários", "RELAÇÃO DE SALÁRIOS", {}, {}},
        {"Listagem de Eventos", "LISTAGEM DE EVENTOS - SALÁRIO",
         [](PainelListagens &p) {
             p.RadioGroupTipoEvento_ListEventos->setCurrentIndex(0);
             p.ComboBoxItemFixo->setCurrentIndex(0);
         },
         [&](const QString &t) { EXPECT_TRUE(t.contains(registro)); }},
        {"Crítica de Eventos", "CRÍTICA DE EVENTOS - SALÁRIO",
         [&](PainelListagens &p) {
             EXPECT_TRUE(p.PanelPeriodoLista->isVisible());
             p.ComboBoxItemFixo->setCurrentIndex(0);
             // January is compared with December of the previous year's folder.
             const QString anterior = QDir(pasta() + QStringLiteral("../2006")).absolutePath() + QLatin1Char('/');
             // The folder of 2006 is made beside the demo's year, as QFile::copy does not create
             // folders. January's own payroll is copied in as December, which gives the comparison
             // a previous month to read.
             ASSERT_TRUE(QDir().mkpath(anterior));
             QFile::copy(folha("JAN"), anterior + QStringLiteral("KRDD0102.DEZ"));
         },
         {}},
        {"Listagem de Férias", "RELAÇÃO DE FÉRIAS", {},
         [](const QString &t) { EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}")))); }},
        {"Folha de Frequência", "FOLHA DE FREQUÊNCIA",
         [](PainelListagens &p) {
             p.CheckBoxFerias->setChecked(true);
             EXPECT_EQ(p.MemoFeriado->toPlainText().split(u'\n').size(), 31); // January's days
         },
         [](const QString &t) {
             EXPECT_TRUE(t.contains(QStringLiteral("DOMINGO")));
             EXPECT_TRUE(t.contains(QStringLiteral("Período Aquisitivo de Férias :")));
         }},
        {"Cálculo de Férias", "CÁLCULO DE MÉDIAS PARA FÉRIAS",
         [](PainelListagens &p) {
             p.SpinMesesMedia->setValue(1);
             // An event through the event picker: an earning is added, with its description.
             QTimer::singleShot(0, [] {
                 // This runs inside the picker's event loop, opened by the SBEventosCalc click
                 // below. locate() puts the shared query on code 04 and BitBtn1 takes the current
                 // row, so the label is already filled when that click returns.
                 ASSERT_NE(Frm_Proventos, nullptr);
                 ASSERT_TRUE(DM->Qry_Proventos.locate(QStringLiteral("CODIGO"), QStringLiteral("04")));
                 Frm_Proventos->BitBtn1->click();
             });
             p.SBEventosCalc->click();
             EXPECT_TRUE(p.LabelEventosCalc->text().startsWith(QStringLiteral("04 - "))) << p.LabelEventosCalc->text().toStdString();
         },
         [](const QString &t) {
             EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("\\b04 +ADICIONAL POR TEMPO")))) << t.left(3000).toStdString();
             EXPECT_TRUE(t.contains(QStringLiteral("HORAS EXTRAS")));
             EXPECT_TRUE(t.contains(QStringLiteral("1/3 DE FÉRIAS")));
         }},
    };
    // Last: a servant dismissed in January, with his termination, which the two listings of dismissals show.
    QString matricula;
    // Writes the dismissal straight into the demo's tables: a mark on the servant, a mark on each
    // of his payroll rows and one new termination row. The other listings would read these changes
    // too, so the cases that need them run last. `matricula` doubles as the sign that it has been
    // done.
    auto demite = [&](PainelListagens &) {
        if (!matricula.isEmpty())
            return;
        auto pessoal = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0101.JAN")));
        matricula = pessoal->value(1, pessoal->fieldIndex(QStringLiteral("MATRICULA"))).toString().trimmed();
        pessoal->setValue(1, pessoal->fieldIndex(QStringLiteral("OBS")), QStringLiteral("DEMISSAO"));
        auto folha = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0102.JAN")));
        // Record numbers start at 1, so the last one equals recordCount().
        for (int r = 1; r <= folha->recordCount(); ++r)
            if (folha->value(r, folha->fieldIndex(QStringLiteral("MATRICULA"))).toString().trimmed() == matricula)
                folha->setValue(r, folha->fieldIndex(QStringLiteral("OBS")), QStringLiteral("RESCISAO"));
        auto resc = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0128.DBF")));
        // The new row has one value for every field of the table, placed by field index; all but
        // the four set below stay null.
        QList<QVariant> linha(resc->fields().size());
        linha[resc->fieldIndex(QStringLiteral("MATRICULA"))] = matricula;
        // Falls in January 2007, the month the demo's listings are made for.
        linha[resc->fieldIndex(QStringLiteral("DTAFAST"))] = QDate(2007, 1, 15);
        linha[resc->fieldIndex(QStringLiteral("CODAFAST"))] = QStringLiteral("J");
        linha[resc->fieldIndex(QStringLiteral("CAUSAFAST"))] = QStringLiteral("PEDIDO");
        resc->append(linha);
        Frm_SelecaoRelatorios->CheckBoxDemissao->setChecked(true);
    };
    const Caso demissoes[] = {
        {"Listagem de Demitidos", "RELAÇÃO DE DEMITIDOS", demite,
         [&](const QString &t) { EXPECT_TRUE(t.contains(matricula)) << t.toStdString(); }},
        {"Listagem de Rescisões", "RELAÇÃO DE RESCISÕES",
         [&](PainelListagens &p) {
             // Ticked again, because each case opens the window anew. The dismissed servant
             // himself comes from the case before, so these two cannot change places.
             Frm_SelecaoRelatorios->CheckBoxDemissao->setChecked(true);
             EXPECT_TRUE(p.PanelPeriodoLista->isVisible());
         },
         [&](const QString &t) {
             EXPECT_TRUE(t.contains(matricula));
             // The code and the cause written by `demite`, "J" and "PEDIDO", are printed joined by
             // a hyphen.
             EXPECT_TRUE(t.contains(QStringLiteral("J-PEDIDO")));
         }},
    };
    // Holds pointers into the two arrays, with the dismissals at the end; the order of this list
    // is the order of the run.
    std::vector<const Caso *> todos;
    for (const Caso &c : casos)
        todos.push_back(&c);
    for (const Caso &c : demissoes)
        todos.push_back(&c);
    for (const Caso *caso : todos) {
        const Caso &c = *caso;
        SCOPED_TRACE(c.menu);
        QAction *a = menu(QString::fromUtf8(c.menu));
        ASSERT_NE(a, nullptr);
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->PanelListagens->isVisible());
        if (c.opcoes)
            c.opcoes(*w->PanelListagens);
        const int antes = previews;
        w->BitBtnVisualizar->click();
        // Exactly one preview per click. This is an ASSERT because without a new preview the file
        // would still be the previous case's PDF, and the checks below would read that.
        ASSERT_EQ(previews, antes + 1) << todas().toStdString();
        // Starts at -1 so that a qpdf that could not be run is not taken for a success; qpdf
        // returns 0 only when it finds neither errors nor warnings.
        int codigo = -1;
        executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &codigo);
        EXPECT_EQ(codigo, 0);
        const QString texto = textoDoPdf(pdf);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.titulo))) << texto.left(1500).toStdString();
        if (c.confere)
            c.confere(texto);
        w->close();
        // Deferred deletions are carried out by hand, as the test does not return to an event loop
        // between cases. The next menu entry then does not meet the window just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A kind with many options keeps its commands on the screen: the options scroll above them.
TEST_F(ListagensNaDemo, TheCommandsStayOnTheScreenUnderManyOptions)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QString::fromUtf8("Cálculo de Férias"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    // Lets the pending show and layout events finish, so that the sizes read below are the final
    // ones.
    QCoreApplication::processEvents();
    const QRect tela = w->screen()->availableGeometry();
    // The frame counts too: a window whose contents fit could still run off the screen with its
    // title bar.
    EXPECT_LE(w->frameGeometry().height(), tela.height());
    // The button's lower edge in window coordinates: a button at y 560 with a height of 30 gives
    // 590, which must not exceed the height of the window.
    const int baseDoBotao = w->BitBtnVisualizar->mapTo(w, QPoint(0, w->BitBtnVisualizar->height())).y();
    EXPECT_LE(baseDoBotao, w->height());
    EXPECT_TRUE(w->BitBtnVisualizar->isVisible());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
