// The individual documents as the operator reaches them on the demo: the termination statement, the
// dependants declarations and listing and the personnel record card from the "Relatórios" menu through the
// selection window, the length-of-service certificate from its own window with the employee picker, each
// printed to a PDF read back by pdftotext.
#include "selecao_na_demo.h"

#include "data/dm.h"
#include "platform/report/document.h"
#include "platform/sql/query.h"
#include "registry/rescisao.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_funcionario.h"
#include "ui/selection/frm_selecao_relatorios.h"
#include "ui/selection/frm_tempo_serv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Adds to the base fixture one way to run a report and get its text: imprime opens the kind from
// the menu, lets the caller adjust the selection window, and turns the previewed document into a
// PDF in pdfs. Tests log in first, then call imprime or drive the windows themselves. Each test
// has its own fixture object, and so its own temporary folder, removed at the end.
class RelatoriosIndividuaisNaDemo : public apptest::SelecaoNaDemo {
protected:
    // Opens the kind from the menu, runs it and returns the PDF's text (empty when nothing was previewed).
    QString imprime(const QString &item, const std::function<void(TFrm_SelecaoRelatorios &)> &ajusta = {})
    {
        QAction *a = menu(item);
        // The ASSERT macros return nothing and cannot be used in a function that returns a value,
        // hence an EXPECT followed by an explicit return.
        EXPECT_NE(a, nullptr) << item.toStdString();
        if (!a)
            return {};
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        // Runs after the menu has opened the window and before the click, so the caller's choices
        // are the ones the report is run with.
        if (ajusta)
            ajusta(*w);
        const QString pdf = pdfs.filePath(QStringLiteral("saida.pdf"));
        // The same file name serves every call, so a report that previews nothing must not leave
        // the text of an earlier one to be read.
        QFile::remove(pdf);
        int previews = 0;
        // The hook holds references to locals of this function and is therefore taken away right
        // after the click. The ASSERT inside leaves only the lambda, with the preview already
        // counted.
        krd::setPreviewHook([&](TQzFrmReportPreview &p) {
            ++previews;
            ASSERT_TRUE(p.QzQRPreview->document());
            report::writePdf(*p.QzQRPreview->document(), pdf);
        });
        w->BitBtnVisualizar->click();
        krd::setPreviewHook({});
        // Both no preview and a second one count as failure; the messages collected so far tell
        // why.
        EXPECT_EQ(previews, 1) << todas().toStdString();
        if (previews != 1)
            return {};
        return apptest::textoDoPdf(pdf);
    }

    QTemporaryDir pdfs;
};

} // namespace

// The same menu item is run twice, first with no termination stored, when only a message may come,
// then after one is stored for a single servant, whose figures are looked for in the printed text.
TEST_F(RelatoriosIndividuaisNaDemo, TerminationStatementOfATerminatedServant)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // Without terminations there is nothing to print.
    const QHash<QString, QString> salarios = apptest::colunaLida(folha("JAN"), QStringLiteral("SALARIO"));
    ASSERT_FALSE(salarios.isEmpty());
    QString matricula;
    // A QHash has no fixed order, so the smallest registration with a salary above zero is taken;
    // the choice is then the same on every run.
    for (auto it = salarios.cbegin(); it != salarios.cend(); ++it)
        if (it.value().toDouble() > 0 && (matricula.isEmpty() || it.key() < matricula))
            matricula = it.key();
    {
        QAction *a = menu(QString::fromUtf8("Termo de Rescisão"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        ASSERT_NE(Frm_SelecaoRelatorios, nullptr);
        Frm_SelecaoRelatorios->BitBtnVisualizar->click();
        EXPECT_TRUE(todas().contains(QStringLiteral("Não Existem Registros a Serem Listados")))
            << todas().toStdString();
        Frm_SelecaoRelatorios->close();
        // No event loop runs between these steps, so the deletion left pending by close() is
        // carried out here; the next opening then starts without the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One servant's termination, stored as the termination window stores it.
    krd::LocalRescisao l{
        pasta(),  QStringLiteral("01"), QStringLiteral("JAN"), QStringLiteral("2007"), QStringLiteral("01"),
        matricula};
    krd::ValoresRescisao v;
    v.dtAfast = QDate(2007, 1, 20);
    v.avos13 = 5;
    // 5/12 of 1,500.00 is 625.00, so the fraction and the amount looked for below agree.
    v.salario13Proporc = 625;
    v.avisoPrev = 1500;
    v.inss13 = 10;
    krd::GravaRescisao(l, v);

    const QString texto = imprime(QString::fromUtf8("Termo de Rescisão"));
    EXPECT_TRUE(texto.contains(QStringLiteral("MATRICULA : ") + matricula)) << texto.toStdString();
    // The patterns join label and amount with \s+, because the number of blanks between columns in
    // the extracted text depends on the layout.
    auto tem = [&](const char *padrao) {
        return QRegularExpression(QString::fromUtf8(padrao)).match(texto).hasMatch();
    };
    EXPECT_TRUE(tem("13º SALÁRIO\\s+5/12\\s+625,00")) << texto.toStdString();
    EXPECT_TRUE(tem("AVISO PRÉVIO\\s+1.500,00"));
    EXPECT_TRUE(tem("INSS 13º\\s+10,00"));
    // The net is the earnings total less the deductions total.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Matches a total's label with its asterisks, a second run of asterisks, then the amount.
    const auto totais =
        QRegularExpression(QStringLiteral("TOTAL\\*+\\s+\\*+\\s+([0-9.,]+)")).globalMatch(texto);
    QList<double> t;
    // next() moves the iterator forward, so the loop works on a copy of the const one. The
    // Brazilian locale reads "1.500,00" as 1500.
    for (auto m = totais; m.hasNext();)
        t << br.toDouble(m.next().captured(1));
    ASSERT_EQ(t.size(), 2);
    const auto liquido =
        QRegularExpression(QString::fromUtf8("LÍQUIDO A RECEBER\\s+([0-9.,]+)")).match(texto);
    ASSERT_TRUE(liquido.hasMatch());
    // The absolute value makes the order in which the totals were found irrelevant: 2.125,00 and
    // 10,00 give 2115 either way.
    EXPECT_NEAR(br.toDouble(liquido.captured(1)), std::abs(t[0] - t[1]),
                0.001); // the two columns share lines in the text
    // Only the servant with a stored termination gets a statement.
    EXPECT_EQ(texto.count(QStringLiteral("MATRICULA : ")), 1);
}

// Follows one picker and one certificate window through the whole work, so the steps depend on
// each other: the servant dismissed here feeds the filter counts, the one picked by name fills the
// certificate, and his stored termination gives the exit date.
TEST_F(RelatoriosIndividuaisNaDemo, CertificateWithTheEmployeePicker)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // One servant dismissed in the month's personnel table.
    const QHash<QString, QString> nomes =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME"));
    // With three servants the filters give 3, 2 and 1 rows; with only two, "Não" and "Sim" would
    // both give 1 and could not be told apart.
    ASSERT_GE(nomes.size(), 3);
    const QString demitido = nomes.keys().first();
    // The table name holds a dot and so goes in double quotes; the registration is bound as a
    // parameter.
    DM->DB_KRD.exec(QStringLiteral("UPDATE \"KRDD0101.JAN\" SET OBS = 'DEMISSAO' WHERE MATRICULA = :M"),
                    {{QStringLiteral("M"), demitido}});

    QAction *a = menu(QString::fromUtf8("Certidão de Tempo de Serviço"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_Tempo_Serv *t = Frm_Tempo_Serv;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->edORGAO->text(), QStringLiteral("Sim"));
    EXPECT_EQ(t->ComboBoxMes->currentText(), QStringLiteral("JAN"));
    // A click anywhere in an empty date and the digits typed fill it.
    t->edENTRADA->clear();
    // The click lands 4 pixels from the right edge, far from where the first digit belongs, and
    // the digits must still fill the date from its start.
    QTest::mouseClick(t->edENTRADA, Qt::LeftButton, {}, QPoint(t->edENTRADA->width() - 4, t->edENTRADA->height() / 2));
    QTest::keyClicks(t->edENTRADA, QStringLiteral("12102004"));
    // text() gives the digits without separators, which is also the form in which the dates are
    // set further down.
    EXPECT_EQ(t->edENTRADA->text(), QStringLiteral("12102004"));
    t->edENTRADA->clear();

    // The picker lists by the window's dismissal filter.
    t->BtnFuncionario->click();
    TFrm_Funcionario *f = Frm_Funcionario;
    ASSERT_NE(f, nullptr);
    // The "Por Matrícula" box shows its whole caption, clear of the buttons.
    const QRect caixa(f->CKMatricula->pos(), f->CKMatricula->sizeHint());
    EXPECT_LE(caixa.width(), f->CKMatricula->width());
    for (QPushButton *b : {f->BitBtn1, f->BitBtnAdd, f->BitBtn2})
        EXPECT_FALSE(caixa.intersects(b->geometry())) << b->text().toStdString();
    const struct {
        const char *filtro;
        int linhas;
    } filtros[] = {{"Todos", int(nomes.size())}, {"Não", int(nomes.size()) - 1}, {"Sim", 1}};
    // The picker is already open, so FormShow is called by hand to list again under each filter.
    // "Sim" has to stay last: the check after the loop expects the dismissed servant on the
    // current row.
    for (const auto &c : filtros) {
        t->ComboBox1->setCurrentText(QString::fromUtf8(c.filtro));
        f->FormShow();
        EXPECT_EQ(f->Qry_Func->recordCount(), c.linhas) << c.filtro;
    }
    EXPECT_EQ(f->Qry_Func->fieldByName(QStringLiteral("MATRICULA"))->asString().trimmed(), demitido);
    EXPECT_TRUE(linhaDemitidaRealcada(QStringLiteral("DEMISSAO"), false));
    EXPECT_FALSE(linhaDemitidaRealcada(QStringLiteral("DEMISSAO"), true));
    EXPECT_FALSE(linhaDemitidaRealcada(QString(), false));

    // A name search binds the typed text: a quote is looked for as such.
    t->ComboBox1->setCurrentText(QStringLiteral("Todos"));
    // The handlers are called directly here, after the control they read has been set.
    f->CBForma->setCurrentIndex(1);
    f->CBFormaChange();
    f->Edit1->setText(QStringLiteral("D'AVILA"));
    f->BitBtnPesqClick();
    EXPECT_EQ(f->Qry_Func->recordCount(), 0) << todas().toStdString();
    // The first word of a name known to be in the table, so the search must find at least one row.
    const QString parte = nomes.value(demitido).trimmed().section(QLatin1Char(' '), 0, 0);
    f->Edit1->setText(parte);
    f->BitBtnPesqClick();
    ASSERT_GE(f->Qry_Func->recordCount(), 1);
    for (f->Qry_Func->first(); !f->Qry_Func->eof(); f->Qry_Func->next())
        EXPECT_TRUE(f->Qry_Func->fieldByName(QStringLiteral("NOME"))->asString().contains(parte));
    // The loop above left the query past its last row; without going back there would be no
    // current servant to add.
    f->Qry_Func->first();
    const QString escolhido = f->Qry_Func->fieldByName(QStringLiteral("MATRICULA"))->asString().trimmed();
    // "Adicionar" fills the window and keeps the picker; without a dismissal the exit date is today.
    f->BitBtnAddClick();
    EXPECT_EQ(Frm_Funcionario, f);
    EXPECT_EQ(t->edMATRICULA->text(), escolhido);
    EXPECT_FALSE(t->edCARGO->text().isEmpty());
    EXPECT_EQ(t->edSAIDA->text(), QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    // With a termination stored, its leaving date; "Selecionar" fills and closes.
    krd::ValoresRescisao v;
    v.dtAfast = QDate(2007, 1, 20);
    // Stored for the very servant just added, under the same folder, month and year, so choosing
    // him again must replace today's date with 20/01/2007.
    krd::GravaRescisao({pasta(), QStringLiteral("01"), QStringLiteral("JAN"), QStringLiteral("2007"),
                        QStringLiteral("01"), escolhido},
                       v);
    f->BitBtn1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm_Funcionario, nullptr);
    EXPECT_EQ(t->edSAIDA->text(), QStringLiteral("20012007"));

    // More than 38 calendar-year steps are refused.
    t->edENTRADA->setText(QStringLiteral("01011970"));
    // From 1970 to 2009 there are 39 yearly steps, one more than the limit.
    t->edSAIDA->setText(QStringLiteral("01012009"));
    // Setting the text moves no focus, so the exit handlers are called by hand, entry date first.
    t->edENTRADAExit();
    t->edSAIDAExit();
    t->BtnGenarator->click();
    EXPECT_TRUE(todas().contains(QString::fromUtf8("O intervalo de datas é maior que 38 anos  !!!!,")));
    // A refused interval leaves no rows behind.
    EXPECT_TRUE(t->FCDS.isEmpty());

    // The worked example, printed.
    t->edENTRADA->setText(QStringLiteral("01032000"));
    t->edSAIDA->setText(QStringLiteral("15062002"));
    t->edENTRADAExit();
    t->edSAIDAExit();
    t->BtnGenarator->click();
    // The dates touch 2000, 2001 and 2002, and one row is expected for each of these years.
    ASSERT_EQ(t->FCDS.size(), 3);
    EXPECT_EQ(t->pcGerador->currentWidget(), t->tsGera);
    const QString pdf = pdfs.filePath(QStringLiteral("certidao.pdf"));
    krd::setPreviewHook([&](TQzFrmReportPreview &p) { report::writePdf(*p.QzQRPreview->document(), pdf); });
    t->BtnCert->click();
    const QString texto = apptest::textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(escolhido)) << texto.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total de dias:\\s+835")).match(texto).hasMatch())
        << texto.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("2\\s+ano\\(s\\)\\s+3\\s+mês\\(es\\)\\s+12\\s+dia\\(s\\)"))
                    .match(texto)
                    .hasMatch());

    // A month without its personnel table is refused and the combo steps back.
    t->ComboBoxMes->addItem(QStringLiteral("FEV"));
    // JAN stands at index 0 and the month just added at 1.
    t->ComboBoxMes->setCurrentIndex(1);
    // The message is shown and the handler then ends with SilentAbort, which is caught here since
    // the handler is called directly.
    EXPECT_THROW(t->ComboBoxMesExit(), krd::SilentAbort);
    EXPECT_EQ(t->ComboBoxMes->currentIndex(), 0);
    EXPECT_TRUE(todas().contains(QString::fromUtf8("Mês não inicializado !!!")));

    // Escape closes the window, which gives the main window's commands back.
    QChar esc(27);
    t->FormKeyPress(t->edMATRICULA, esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm_Tempo_Serv, nullptr);
}

// Two servants are added from the picker to the selection window's lists, which must keep the
// order of the additions; the same picker is then switched to browsing.
TEST_F(RelatoriosIndividuaisNaDemo, PickerAddsToTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QString::fromUtf8("Termo de Rescisão"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    // Starts from an empty list, so that the text compared below is made of the two additions
    // alone.
    w->MemoMat->setPlainText(QString());
    w->MemoCondicoes->setPlainText(QStringLiteral(" ")); // one blank line: replaced by the first addition
    w->SBFuncionario->click();
    TFrm_Funcionario *f = Frm_Funcionario;
    ASSERT_NE(f, nullptr);
    ASSERT_GE(f->Qry_Func->recordCount(), 2);
    f->Qry_Func->first();
    const QString m1 = f->Qry_Func->fieldByName(QStringLiteral("MATRICULA"))->asString().trimmed();
    f->BitBtnAdd->click();
    f->Qry_Func->next();
    const QString m2 = f->Qry_Func->fieldByName(QStringLiteral("MATRICULA"))->asString().trimmed();
    f->BitBtnAdd->click();
    EXPECT_EQ(w->MemoMat->toPlainText(), m1 + QLatin1Char('\n') + m2);
    // Two lines and not three: the blank line set above is gone.
    EXPECT_EQ(w->MemoCondicoes->toPlainText().split(QLatin1Char('\n')).size(), 2);
    EXPECT_TRUE(w->MemoCondicoes->toPlainText().startsWith(m1 + QLatin1Char(' ')))
        << w->MemoCondicoes->toPlainText().toStdString();
    // Adding also switches the selection to the typed registrations and keeps their number,
    // without the operator touching either.
    EXPECT_TRUE(w->RadioMatDigitadas->isChecked());
    EXPECT_EQ(w->CBQTDInd->text(), QStringLiteral("2"));
    // Browse mode: typing a registration's beginning moves the list there.
    f->CBForma->setCurrentIndex(0);
    f->CBFormaChange();
    f->CKMatricula->setChecked(true);
    f->CKMatriculaClick();
    // Only a beginning is typed, and several registrations may share it, so the check is on the
    // prefix and not on m2 itself.
    f->Edit1->setText(m2.left(5));
    EXPECT_TRUE(f->Qry_Func->fieldByName(QStringLiteral("MATRICULA"))->asString().startsWith(m2.left(5)));
    // Closing the selection window must take the picker it opened with it.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm_Funcionario, nullptr);
}

// Runs the three dependants reports in turn and looks in each for names read directly from the
// table. The map is keyed by the dependant's name and not by registration, so dependants of equal
// name make one entry.
TEST_F(RelatoriosIndividuaisNaDemo, DependantsDeclarationsAndListing)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // The servants' dependants as python3-dbfread reads the table.
    const QHash<QString, QString> dependentes = apptest::colunaLida(
        pasta() + QStringLiteral("KRDD9912.DBF"), QStringLiteral("MATRICULA"), QStringLiteral("NOMEDEP"));
    ASSERT_FALSE(dependentes.isEmpty());
    // Names are compared by their first 39 characters, so that a longer one printed cut is still
    // found.
    const QString umDependente = dependentes.keys().first().left(39).trimmed();

    // The declaration with the CPF, every servant with dependants (dismissed ones included).
    const QString declaracao =
        imprime(QString::fromUtf8("Declaração de Dependentes"), [](TFrm_SelecaoRelatorios &w) {
            EXPECT_TRUE(w.PanelDependentes->isVisible());
            w.ComboBoxCampos->setCurrentText(QStringLiteral("C.P.F."));
            w.CheckBoxDemissao->setChecked(true);
            w.CK_Imp_Laser->setChecked(true);
        });
    EXPECT_TRUE(declaracao.contains(QStringLiteral("C.P.F........:"))) << declaracao.left(3000).toStdString();
    EXPECT_TRUE(declaracao.contains(QString::fromUtf8("DECLARAÇÃO DE DEPENDENTES")));
    EXPECT_TRUE(declaracao.contains(umDependente));
    EXPECT_TRUE(declaracao.contains(QStringLiteral("Filho(a)")));
    // The window is closed and its deletion carried out before the next report, which opens its
    // own.
    if (Frm_SelecaoRelatorios)
        Frm_SelecaoRelatorios->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString ir = imprime(QString::fromUtf8("Declaração de Dependentes para o Imposto de Renda"),
                               [](TFrm_SelecaoRelatorios &w) { w.CheckBoxDemissao->setChecked(true); });
    EXPECT_TRUE(ir.contains(QString::fromUtf8("DECLARAÇÃO DE DEPENDENTES PARA FINS DE IMPOSTO DE RENDA")));
    EXPECT_TRUE(ir.contains(QString::fromUtf8("Endereço:")));
    EXPECT_TRUE(ir.contains(umDependente));
    if (Frm_SelecaoRelatorios)
        Frm_SelecaoRelatorios->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString lista = imprime(QString::fromUtf8("Relação de Dependentes"),
                                  [](TFrm_SelecaoRelatorios &w) { w.CheckBoxDemissao->setChecked(true); });
    EXPECT_TRUE(lista.contains(QString::fromUtf8("RELAÇÃO DE DEPENDENTES")));
    int linhas = 0;
    // Adds one for each name found at least once: a name printed twice still counts 1, so the sum
    // reaches the size of the map only when none is missing.
    for (auto it = dependentes.cbegin(); it != dependentes.cend(); ++it)
        linhas += lista.count(it.key().left(39).trimmed()) > 0;
    EXPECT_EQ(linhas, dependentes.size()); // every dependant listed
}

// The photo is spoiled on purpose: the card must still print, and the message must name the
// servant whose photo was not read.
TEST_F(RelatoriosIndividuaisNaDemo, PersonnelCardGoesOnWithAnUnreadablePhoto)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    const QHash<QString, QString> nomes =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0101.JAN"), QStringLiteral("NOME"));
    QStringList ordem = nomes.keys();
    // Sorted because the hash gives its keys in no fixed order; the same servant is taken on every
    // run.
    std::sort(ordem.begin(), ordem.end());
    const QString matricula = ordem.first();
    // An unreadable photo where either arrangement of folders looks for it.
    for (const QString &pastaFoto : {pasta(), dir.path() + QStringLiteral("/TORVAN/IMG/")}) {
        QDir().mkpath(pastaFoto);
        // The photo is named after the first six characters of the registration. The file is
        // closed, and its bytes written out, at the end of each turn of the loop, before the
        // report runs.
        QFile f(pastaFoto + matricula.left(6) + QStringLiteral(".jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists and opens, but its six bytes are no JPEG image, so it is the decoding
        // that fails.
        f.write("broken");
    }
    const QString texto =
        imprime(QStringLiteral("Ficha de Registro de Pessoal"), [&](TFrm_SelecaoRelatorios &w) {
            // The registration is typed and the typed list chosen, which limits the run to the
            // servant with the spoiled photo.
            w.MemoMat->setPlainText(matricula);
            w.RadioMatDigitadas->setChecked(true);
        });
    EXPECT_TRUE(texto.contains(QStringLiteral("FICHA DE REGISTRO DE PESSOAL"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(nomes.value(matricula).trimmed()));
    EXPECT_TRUE(todas().contains(QString::fromUtf8("não puderam ser lidas")) && todas().contains(matricula))
        << todas().toStdString();
}
