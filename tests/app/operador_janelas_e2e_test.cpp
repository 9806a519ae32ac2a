// What a new operator trips over, tried as he does it: the program started as main() starts it, the login
// through the launcher, the windows opened from the menus and worked with the keyboard and the mouse.
//
// With KRD_CAPTURAS set to a folder (and a real display, e.g. xvfb-run with QT_QPA_PLATFORM=xcb), the pages of
// the selection window are also saved there as pictures of the whole screen.
#include "selecao_na_demo.h"

#include "common/messages.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadpessoal.h"
#include "reports/preview.h"
#include "startup/frm_acesso.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"
#include "ui/settings/frm_confimpressao.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <QWindow>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using apptest::python;

// The wheel turned once downwards over `w`, as the window system delivers it.
void rodaSobre(QWidget *w)
{
    const QPointF centro = QRectF(w->rect()).center();
    QWheelEvent roda(centro, w->mapToGlobal(centro), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&roda);
    qApp->notify(w, &roda); // as the window system's events come (sendEvent would make it a synthetic one)
}

class OperadorNaDemo : public apptest::SelecaoNaDemo {
protected:
    // The selection window of a menu entry.
    TFrm_SelecaoRelatorios *abre(const QString &entrada)
    {
        QAction *a = menu(entrada);
        EXPECT_NE(a, nullptr) << entrada.toStdString();
        if (!a)
            return nullptr;
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_NE(w, nullptr) << entrada.toStdString();
        if (w) {
            w->endProgram = [this] { ++encerramentos; };
            QTest::qWait(50); // the window sizes itself right after it is shown
        }
        return w;
    }
    static QScrollArea *rolagem(TFrm_SelecaoRelatorios &w)
    {
        return w.findChild<QScrollArea *>(QStringLiteral("ScrollOpcoes"));
    }
    // The window inside the screen's available area, title bar included, no taller than it.
    static void dentroDaTela(TFrm_SelecaoRelatorios &w, const char *nome)
    {
        SCOPED_TRACE(nome);
        const QRect area = w.screen()->availableGeometry();
        QMargins moldura = w.windowHandle() ? w.windowHandle()->frameMargins() : QMargins();
        const QRect g = w.geometry();
        const QRect comMoldura = g.marginsAdded(moldura);
        EXPECT_TRUE(area.contains(comMoldura)) << "window " << g.x() << "," << g.y() << " " << g.width() << "x"
                                               << g.height() << " area " << area.width() << "x" << area.height();
        EXPECT_GT(g.top() - moldura.top(), area.top() - 1);
        EXPECT_LE(comMoldura.height(), area.height());
        EXPECT_LE(comMoldura.width(), area.width());
    }
    // Every field of the page, once scrolled to, lies whole in sight and is wide enough to show what is typed.
    static void camposUsaveis(TFrm_SelecaoRelatorios &w, QWidget *pagina, const char *nome)
    {
        SCOPED_TRACE(nome);
        ASSERT_TRUE(pagina->isVisibleTo(&w));
        QScrollArea *r = rolagem(w);
        ASSERT_NE(r, nullptr);
        int campos = 0;
        for (QWidget *c : pagina->findChildren<QWidget *>()) {
            const bool campo = (qobject_cast<QLineEdit *>(c) && !qobject_cast<QComboBox *>(c->parentWidget()) &&
                                !qobject_cast<QAbstractSpinBox *>(c->parentWidget())) ||
                               qobject_cast<QComboBox *>(c) || qobject_cast<QCheckBox *>(c);
            if (!campo || !c->isVisibleTo(&w))
                continue;
            ++campos;
            // Scrolled as far as it takes to show the whole field (its left part when it is wider than the
            // window, as a folder's path may be).
            const QPoint centro = c->mapTo(r->widget(), c->rect().center());
            r->ensureVisible(centro.x(), centro.y(), c->width() / 2 + 1, c->height() / 2 + 1);
            const QRect todo(c->mapTo(r->viewport(), QPoint(0, 0)), c->size());
            if (todo.width() > r->viewport()->width())
                r->horizontalScrollBar()->setValue(r->horizontalScrollBar()->value() + todo.left());
            QCoreApplication::processEvents();
            QRect naVista(c->mapTo(r->viewport(), QPoint(0, 0)), c->size());
            naVista.setWidth(std::min(naVista.width(), r->viewport()->width()));
            EXPECT_TRUE(r->viewport()->rect().contains(naVista))
                << c->objectName().toStdString() << " at " << naVista.x() << "," << naVista.y() << " "
                << naVista.width() << "x" << naVista.height() << " in " << r->viewport()->width() << "x"
                << r->viewport()->height();
            if (qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c)) {
                EXPECT_GE(c->width(), 48) << c->objectName().toStdString();
            }
        }
        EXPECT_GT(campos, 3);
        r->ensureWidgetVisible(pagina, 0, 0);
    }
    // The whole screen saved as `nome`.png under KRD_CAPTURAS, when it is set.
    static void captura(TFrm_SelecaoRelatorios &w, QWidget *pagina, const QString &nome)
    {
        const QString pasta = qEnvironmentVariable("KRD_CAPTURAS");
        if (pasta.isEmpty())
            return;
        QDir().mkpath(pasta);
        // The page's top in sight, as the operator finds it.
        if (QScrollArea *r = rolagem(w)) {
            r->horizontalScrollBar()->setValue(0);
            r->verticalScrollBar()->setValue(pagina->mapTo(r->widget(), QPoint(0, 0)).y());
        }
        w.raise();
        w.activateWindow();
        QTest::qWait(300);
        const QPixmap tela = w.screen()->grabWindow(0);
        EXPECT_FALSE(tela.isNull());
        EXPECT_TRUE(tela.save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
        // A second picture with the page scrolled to its right edge, when it is wider than the window.
        if (QScrollArea *r = rolagem(w); r && r->horizontalScrollBar()->maximum() > 0) {
            r->horizontalScrollBar()->setValue(r->horizontalScrollBar()->maximum());
            QTest::qWait(200);
            w.screen()->grabWindow(0).save(pasta + QLatin1Char('/') + nome + QStringLiteral("_direita.png"));
        }
    }
    int encerramentos = 0;
};

} // namespace

// The selection window opens inside the screen and no taller than it, whatever its kind; the pages wider than
// it scroll, and every field of the SEFIP, SAGRES, DIRF and bank pages can be reached and typed into.
TEST_F(OperadorNaDemo, TheSelectionWindowFitsTheScreenAndEveryFieldOfItsPagesCanBeReached)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    for (const char *entrada : {"MANAD", "Contracheque"}) {
        TFrm_SelecaoRelatorios *w = abre(QString::fromUtf8(entrada));
        ASSERT_NE(w, nullptr);
        dentroDaTela(*w, entrada);
    }
    struct Pagina {
        const char *entrada;
        QGroupBox *TFrm_SelecaoRelatorios::*painel;
        const char *captura;
    };
    const Pagina paginas[] = {{"SEFIP", &TFrm_SelecaoRelatorios::PanelSEFIP, "sefip"},
                              {"SAGRES", &TFrm_SelecaoRelatorios::PanelSagres, "sagres"},
                              {"DIRF", &TFrm_SelecaoRelatorios::PanelDirf, "dirf"},
                              {"Arquivos Bancários", &TFrm_SelecaoRelatorios::PanelArquivosBanco, "banco"}};
    for (const Pagina &p : paginas) {
        TFrm_SelecaoRelatorios *w = abre(QString::fromUtf8(p.entrada));
        ASSERT_NE(w, nullptr);
        dentroDaTela(*w, p.entrada);
        camposUsaveis(*w, w->*p.painel, p.entrada);
        captura(*w, w->*p.painel, QString::fromUtf8(p.captura));
    }
    // The SEFIP contact typed on the page is what the run takes.
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("SEFIP"));
    ASSERT_NE(w, nullptr);
    rolagem(*w)->ensureWidgetVisible(w->MaskEditNomeRespSEFIP);
    EXPECT_GE(w->MaskEditNomeRespSEFIP->width(), w->fontMetrics().horizontalAdvance(QStringLiteral("MARIA DO SOCORRO")));
    w->MaskEditNomeRespSEFIP->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w->MaskEditNomeRespSEFIP, QStringLiteral("MARIA DO SOCORRO"));
    QTest::keyClick(w->MaskEditNomeRespSEFIP, Qt::Key_Tab);
    EXPECT_EQ(w->fillSelectionState().sefip.MaskEditNomeRespSEFIP, QStringLiteral("MARIA DO SOCORRO"));
    EXPECT_EQ(encerramentos, 0);
}

// The wheel that scrolls the bank page never changes the file's format it passes over.
TEST_F(OperadorNaDemo, TheWheelScrollsTheBankPageWithoutChangingItsFormat)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Arquivos Bancários"));
    ASSERT_NE(w, nullptr);
    QComboBox *formato = w->ComboBoxFormatoBanco;
    formato->setCurrentIndex(formato->findText(QStringLiteral("FEBRABAN CNAB 240"), Qt::MatchStartsWith));
    const QString antes = formato->currentText();
    ASSERT_FALSE(antes.isEmpty());
    w->BitBtnFechar->setFocus();
    for (int i = 0; i < 3; ++i)
        rodaSobre(formato);
    EXPECT_EQ(formato->currentText(), antes);
    EXPECT_FALSE(formato->hasFocus());
    // Every combo and spin box of the window ignores a wheel it has not the focus for.
    for (QWidget *c : w->findChildren<QWidget *>())
        if (qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c)) {
            EXPECT_NE(c->focusPolicy(), Qt::WheelFocus) << c->objectName().toStdString();
        }
}

// The employee record refuses, naming it, an e-mail with a character the file cannot hold, and writes
// nothing of the edit, not even the account cleared with it.
TEST_F(OperadorNaDemo, ARefusedEmailStopsTheWholeSaveOfTheEmployee)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    const QString pessoal = xbase::resolvePath(janela().PastaDados(), QStringLiteral("KRDD0101.JAN"));
    const QString complemento = xbase::resolvePath(janela().PastaDados(), QStringLiteral("KRDW9915.DBF"));
    const QString folha = xbase::resolvePath(janela().PastaDados(), QStringLiteral("KRDD0102.JAN"));
    const auto bytes = [](const QString &f) {
        QFile a(f);
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    };
    const QByteArray pessoalAntes = bytes(pessoal), complementoAntes = bytes(complemento), folhaAntes = bytes(folha);
    const QString matricula = xbase::Table::open(pessoal, xbase::OpenMode::ReadOnly)->value(3, 0).toString();
    mensagens->clear();
    bool operou = false;
    QString emailNaJanela;
    QTimer::singleShot(0, [&] {
        auto *cad = qobject_cast<TFrm_CadPessoal *>(QApplication::activeModalWidget());
        if (!cad) {
            ADD_FAILURE() << "the employee window is not the modal window";
            return;
        }
        cad->ed_MATRICULA->setFocus();
        QTest::keyClicks(cad->ed_MATRICULA, matricula.left(6));
        QTest::keyClick(cad->ed_MATRICULA, Qt::Key_Return);
        cad->Bt_Alterar->click();
        // The account cleared, then an e-mail with "ł" (outside Windows-1252) typed, and Gravar.
        QLineEdit *conta = cad->editComposto(QStringLiteral("EditConta"));
        conta->setFocus(Qt::TabFocusReason);
        conta->selectAll();
        QTest::keyClick(conta, Qt::Key_Delete);
        auto *email = cad->findChild<QLineEdit *>(QStringLiteral("DBEditEmail"));
        if (!email) {
            ADD_FAILURE() << "no e-mail field";
            return;
        }
        email->setFocus(Qt::TabFocusReason);
        email->selectAll();
        for (const QChar ch : QString::fromUtf8("pawe\u0142@prefeitura.gov"))
            QTest::sendKeyEvent(QTest::Click, email, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(email->text(), QString::fromUtf8("pawe\u0142@prefeitura.gov"));
        QTest::mouseClick(cad->Bt_Gravar, Qt::LeftButton);
        operou = true;
        emailNaJanela = email->text();
        // Still in edit, with what was typed; the operator cancels.
        EXPECT_TRUE(cad->Bt_Gravar->isEnabled());
        cad->Bt_CancelarClick();
        cad->BitBtn1->click();
    });
    menu(QString::fromUtf8("Funcionários"))->trigger();
    ASSERT_TRUE(operou);
    ASSERT_EQ(mensagens->log().size(), 1) << todas().toStdString();
    EXPECT_EQ(mensagens->log()[0].kind, 6);
    EXPECT_TRUE(mensagens->log()[0].text.startsWith(
        QString::fromUtf8("O campo EMAIL contém caracteres que o arquivo não aceita: \u0142")))
        << todas().toStdString();
    EXPECT_EQ(emailNaJanela, QString::fromUtf8("pawe\u0142@prefeitura.gov"));
    EXPECT_EQ(bytes(pessoal), pessoalAntes);
    EXPECT_EQ(bytes(complemento), complementoAntes);
    EXPECT_EQ(bytes(folha), folhaAntes);
}

// "Contratos" with the bond typed in the filter finds exactly the servants of that bond.
TEST_F(OperadorNaDemo, ContractsWithABondFilterFindTheServantsOfThatBond)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Contratos"));
    ASSERT_NE(w, nullptr);
    const QString docs = pasta() + QStringLiteral("DOCUMENTOS/");
    QDir().mkpath(docs);
    {
        QFile modelo(docs + QStringLiteral("MODELO.docx"));
        ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    }
    w->openDocument = [](const QString &) { return true; };
    w->EditNomeArq->setText(QStringLiteral("MODELO.docx"));
    w->RadioGroupOpcao->setCurrentIndex(1);
    w->MaskEditDias->setText(QStringLiteral("30"));
    // No filter, then bond 4, then bond 3, in the same window as the operator went.
    for (const char *vinculo : {"", "4", "3"}) {
        SCOPED_TRACE(vinculo);
        const bool filtra = *vinculo != 0;
        // The servants of the bond in the month's payroll, not dismissed, as python3-dbfread reads the tables.
        const QString esperados =
            python(QStringLiteral("import sys, os, dbfread\n"
                                  "p = sys.argv[1]\n"
                                  "def t(n):\n"
                                  "  f = [x for x in os.listdir(p) if x.upper() == n.upper()]\n"
                                  "  return dbfread.DBF(os.path.join(p, f[0]), encoding='cp1252')\n"
                                  "folha = set(r['MATRICULA'] for r in t('KRDD0102.JAN'))\n"
                                  "n = sorted(r['NOME'].strip() for r in t('KRDD0101.JAN')\n"
                                  "           if sys.argv[2] in ('', r['SISTEMA']) and r['MATRICULA'] in folha\n"
                                  "           and 'DEMISSAO' not in (r['OBS'] or ''))\n"
                                  "print('|'.join(n))\n"),
                   {pasta(), QLatin1String(vinculo)})
                .trimmed();
        ASSERT_FALSE(esperados.isEmpty());
        QFile::remove(docs + QStringLiteral("DADOSCONT.xlsx"));
        if (w->CKVinculo->isChecked() != filtra)
            QTest::mouseClick(w->CKVinculo, Qt::LeftButton, {}, QPoint(8, w->CKVinculo->height() / 2));
        ASSERT_EQ(w->CKVinculo->isChecked(), filtra);
        if (filtra) {
            w->EditVinculo->setFocus(Qt::TabFocusReason);
            w->EditVinculo->selectAll();
            QTest::keyClicks(w->EditVinculo, QLatin1String(vinculo));
        }
        mensagens->clear();
        QTest::mouseClick(w->BitBtnVisualizar, Qt::LeftButton);
        ASSERT_TRUE(QFile::exists(docs + QStringLiteral("DADOSCONT.xlsx"))) << todas().toStdString();
        EXPECT_EQ(python(QStringLiteral("import sys, openpyxl\n"
                                        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                        "print('|'.join(sorted(str(ws.cell(r, 10).value).strip()\n"
                                        "                      for r in range(2, ws.max_row + 1))))\n"),
                         {docs + QStringLiteral("DADOSCONT.xlsx")})
                      .trimmed(),
                  esperados);
    }
}

// "Visualizar" on a month whose tables the folder lacks says so in one message; the window stays.
TEST_F(OperadorNaDemo, VisualizarOnAMonthWithoutItsTablesSaysSoAndKeepsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Contracheque"));
    ASSERT_NE(w, nullptr);
    // The month list and the folder disagree: January's positions were taken away.
    for (const QString &f : QDir(pasta()).entryList(QDir::Files))
        if (f.compare(QStringLiteral("KRDD0105.JAN"), Qt::CaseInsensitive) == 0) {
            ASSERT_TRUE(QFile::remove(pasta() + f));
        }
    mensagens->clear();
    int previas = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &) { ++previas; });
    w->BitBtnVisualizar->click();
    krd::setPreviewHook({});
    EXPECT_EQ(previas, 0);
    ASSERT_EQ(mensagens->log().size(), 1) << todas().toStdString();
    EXPECT_EQ(mensagens->log()[0].kind, 4);
    EXPECT_EQ(mensagens->log()[0].text,
              QStringLiteral("As tabelas do mês de JANEIRO/2007 não estão na pasta de dados (faltam KRDD0105.JAN). "
                             "Escolha outro mês ou inicie este mês antes de visualizar."));
    EXPECT_EQ(Frm_SelecaoRelatorios, w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(encerramentos, 0);
}

// The preview's "Salvar" opens in the operator's documents folder.
TEST_F(OperadorNaDemo, ThePreviewsSaveDialogStartsInTheDocumentsFolder)
{
    QTemporaryDir config;
    const QString documentos = config.filePath(QStringLiteral("Meus Documentos"));
    ASSERT_TRUE(QDir().mkpath(documentos));
    {
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(("XDG_DOCUMENTS_DIR=\"" + documentos + "\"\n").toUtf8());
    }
    const QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    struct Volta {
        QByteArray antes;
        ~Volta()
        {
            if (antes.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", antes);
        }
    } volta{configAntes};
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documentos);

    ASSERT_NO_FATAL_FAILURE(loga());
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Contracheque"));
    ASSERT_NE(w, nullptr);
    QString pastaDoDialogo;
    int previas = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previas;
        QTimer::singleShot(0, [&] {
            auto *dialogo = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialogo) {
                ADD_FAILURE() << "no file dialog";
                return;
            }
            pastaDoDialogo = dialogo->directory().absolutePath();
            dialogo->reject();
        });
        p.findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();
    });
    w->BitBtnVisualizar->click();
    krd::setPreviewHook({});
    ASSERT_EQ(previas, 1) << todas().toStdString();
    EXPECT_EQ(pastaDoDialogo, documentos);
}

// The login page reached by a double click on the database's entry is titled as the login.
TEST_F(OperadorNaDemo, TheLoginPageOfADoubleClickIsTitledAsTheLogin)
{
    TFrm_Acesso *acesso = lancador();
    ASSERT_NE(acesso, nullptr);
    QTreeWidgetItem *entrada = nullptr;
    for (QTreeWidgetItemIterator it(acesso->TW_Items); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains(QLatin1String("PREFEITURA")))
            entrada = *it;
    ASSERT_NE(entrada, nullptr);
    acesso->TW_Items->scrollToItem(entrada);
    const QPoint ponto = acesso->TW_Items->visualItemRect(entrada).center();
    QTest::mouseClick(acesso->TW_Items->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(acesso->TW_Items->viewport(), Qt::LeftButton, {}, ponto);
    ASSERT_EQ(acesso->PageControlOPCOES->currentWidget(), acesso->TSCAESSO);
    EXPECT_EQ(acesso->PanelTitulo->text(), QStringLiteral("Acesso ao Sistema"));
}

// The SEFIP company codes typed in the settings window are kept in the entity's complement: they come back
// in the window and the SEFIP page starts from them.
TEST_F(OperadorNaDemo, TheSefipCodesOfTheSettingsWindowAreKeptAndComeBack)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    menu(QStringLiteral("Configurações"))->trigger();
    ASSERT_NE(Frm_ConfImpressao, nullptr);
    TFrm_ConfImpressao &c = *Frm_ConfImpressao;
    c.PageControlConfig->setCurrentWidget(c.TSGfip);
    const struct {
        QLineEdit *campo;
        const char *valor;
    } digitados[] = {{c.MaskEditCOD_CNAE_SEFIP, "8411601"},
                     {c.MaskEditAliqRAT, "20"},
                     {c.MaskEditCOD_FPASGPS_SEFIP, "639"},
                     {c.MaskEditCOD_GPS_SEFIP, "2208"}};
    for (const auto &d : digitados) {
        d.campo->setFocus(Qt::TabFocusReason);
        d.campo->selectAll();
        QTest::keyClicks(d.campo, QLatin1String(d.valor));
    }
    mensagens->clear();
    c.SpeedButton1->click();
    EXPECT_TRUE(mensagens->log().isEmpty()) << todas().toStdString();
    c.hide();
    // In the entity's complement, as another reader reads it.
    for (const auto &[coluna, valor] : {std::pair{"CNAE", "8411601"}, std::pair{"RAT", "20"},
                                        std::pair{"FPAS", "639"}, std::pair{"CODGPS", "2208"}})
        EXPECT_EQ(apptest::colunaLida(pasta() + QStringLiteral("KRDW9903.DBF"), QLatin1String(coluna),
                                      QStringLiteral("CODIGO"))
                      .value(QStringLiteral("01")),
                  QLatin1String(valor))
            << coluna;
    // Shown again by the window, read anew.
    for (const auto &d : digitados)
        d.campo->clear();
    c.LerParametros_ConfigImpressao();
    for (const auto &d : digitados)
        EXPECT_EQ(d.campo->text(), QLatin1String(d.valor));
    // The SEFIP page starts from them.
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("SEFIP"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MaskEditCOD_CNAE_SEFIP->text(), QStringLiteral("8411601"));
    EXPECT_EQ(w->MaskEditAliqRAT->text(), QStringLiteral("20"));
    EXPECT_EQ(w->MaskEditCOD_FPASGPS_SEFIP->text(), QStringLiteral("639"));
    EXPECT_EQ(w->MaskEditCOD_GPS_SEFIP->text(), QStringLiteral("2208"));
}
