// What every window does alike once the program installed it: it opens inside the screen's available area,
// and Enter on a focused button presses it.
#include "ui/base/comportamento_janelas.h"

#include "ui_test_support.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ComportamentoJanelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::ensureApp();
        filtro.reset(krd::instalaComportamentoJanelas());
        ASSERT_TRUE(filtro);
    }
    std::unique_ptr<QObject> filtro; // removed after each test
};

struct CasoPosicao {
    const char *nome;
    double x, y;          // wished position, in fractions of the available area (may lie outside it)
    double largura, altura; // size, in fractions of the available area
    bool moveDepois;      // the window places itself right after it was shown
};

class PosicaoJanela : public ComportamentoJanelas, public ::testing::WithParamInterface<CasoPosicao> {};

TEST_P(PosicaoJanela, OpensInsideTheAvailableAreaTitleBarIncludedAndKeepsItsSize)
{
    const CasoPosicao &c = GetParam();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog janela;
    const QPoint desejada(area.left() + int(c.x * area.width()), area.top() + int(c.y * area.height()));
    janela.resize(int(c.largura * area.width()), int(c.altura * area.height()));
    if (!c.moveDepois)
        janela.move(desejada);
    janela.show();
    if (c.moveDepois)
        janela.move(desejada);
    QCoreApplication::processEvents();

    const QRect g = janela.geometry();
    const int titulo = janela.windowHandle() && !janela.windowHandle()->frameMargins().isNull()
                           ? janela.windowHandle()->frameMargins().top()
                           : janela.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &janela);
    EXPECT_GE(g.top() - titulo, area.top());
    EXPECT_GE(g.left(), area.left());
    EXPECT_EQ(janela.size(), QSize(int(c.largura * area.width()), int(c.altura * area.height())));
    if (c.largura <= 1 && c.altura <= 1) {
        EXPECT_LE(g.right(), area.right());
        EXPECT_LE(g.bottom(), area.bottom());
    } else { // larger than the area: its title bar and left edge in sight
        EXPECT_LE(g.top() - titulo, area.top() + 1);
        EXPECT_LE(g.left(), area.left() + 8); // the frame's left border
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PosicaoJanela,
    ::testing::Values(CasoPosicao{"a_direita_e_abaixo", 0.8, 0.8, 0.5, 0.5, false},
                      CasoPosicao{"titulo_acima_da_tela", 0.2, -0.3, 0.3, 0.3, false},
                      CasoPosicao{"a_esquerda", -0.5, 0.1, 0.3, 0.3, false},
                      CasoPosicao{"maior_que_a_tela", 0.0, 0.0, 1.5, 1.4, false},
                      CasoPosicao{"colocada_depois_de_mostrada", 0.9, 0.2, 0.4, 0.4, true}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ComportamentoJanelas, AWindowInsideTheAreaStaysWhereItWasPut)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog janela;
    janela.resize(200, 100);
    const QPoint posicao = area.center() - QPoint(100, 50);
    janela.move(posicao);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.pos(), posicao);
    EXPECT_EQ(janela.size(), QSize(200, 100));
}

TEST_F(ComportamentoJanelas, EnterPressesTheFocusedButtonButNotACheckBox)
{
    QDialog janela;
    auto *l = new QVBoxLayout(&janela);
    auto *botao = new QPushButton(QStringLiteral("Continuar"), &janela);
    auto *caixa = new QCheckBox(QStringLiteral("Opção"), &janela);
    botao->setAutoDefault(false); // the program's windows have no default button
    l->addWidget(botao);
    l->addWidget(caixa);
    janela.show();
    QApplication::setActiveWindow(&janela);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });

    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter}) {
        botao->setFocus();
        QTest::keyClick(botao, tecla);
    }
    EXPECT_EQ(cliques, 2);
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_Return);
    EXPECT_FALSE(caixa->isChecked());
    // A disabled button is not pressed.
    botao->setEnabled(false);
    QTest::keyClick(botao, Qt::Key_Return);
    EXPECT_EQ(cliques, 2);
}

// The wheel turned once downwards over `w`, as the window system delivers it.
void rodaSobre(QWidget *w)
{
    const QPointF centro = QRectF(w->rect()).center();
    QWheelEvent roda(centro, w->mapToGlobal(centro), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&roda);
    qApp->notify(w, &roda); // as the window system's events come (sendEvent would make it a synthetic one)
}

// A page taller than its window, a combo and a spin box on it: the wheel over them scrolls the page and
// changes neither while the operator has not entered them; once entered, the wheel is theirs.
TEST_F(ComportamentoJanelas, TheWheelScrollsThePageAndChangesNoFieldTheOperatorDidNotEnter)
{
    QDialog janela;
    janela.resize(300, 200);
    auto *l = new QVBoxLayout(&janela);
    auto *rolagem = new QScrollArea(&janela);
    l->addWidget(rolagem);
    auto *pagina = new QWidget;
    auto *lp = new QVBoxLayout(pagina);
    auto *formato = new QComboBox(pagina);
    formato->addItems({QStringLiteral("FEBRABAN CNAB 240"), QStringLiteral("Banco do Brasil (200 posições)"),
                       QStringLiteral("Bradesco")});
    auto *dias = new QSpinBox(pagina);
    dias->setValue(30);
    auto *outro = new QPushButton(QStringLiteral("Outro"), pagina);
    lp->addWidget(formato);
    lp->addWidget(dias);
    lp->addSpacing(1000);
    lp->addWidget(outro);
    rolagem->setWidget(pagina);
    janela.show();
    QApplication::setActiveWindow(&janela);
    outro->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(formato->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(dias->focusPolicy(), Qt::StrongFocus);

    QScrollBar *barra = rolagem->verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0);
    for (QWidget *campo : {static_cast<QWidget *>(formato), static_cast<QWidget *>(dias)}) {
        barra->setValue(0);
        rodaSobre(campo);
        EXPECT_GT(barra->value(), 0) << campo->metaObject()->className(); // the page scrolled
        EXPECT_FALSE(campo->hasFocus());
    }
    EXPECT_EQ(formato->currentText(), QStringLiteral("FEBRABAN CNAB 240"));
    EXPECT_EQ(dias->value(), 30);

    // Entered (by Tab or a click), the field takes the wheel as Qt's own fields do.
    formato->setFocus(Qt::TabFocusReason);
    rodaSobre(formato);
    EXPECT_EQ(formato->currentIndex(), 1);
    dias->setFocus(Qt::TabFocusReason);
    rodaSobre(dias);
    EXPECT_EQ(dias->value(), 29);
}

} // namespace

TEST_F(ComportamentoJanelas, AFileDialogsListShowsItsDatesInThePortugueseForm)
{
    // The program's language, as the program sets it at its start; the former one back after the test.
    struct Idioma {
        QLocale antes;
        Idioma() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
        ~Idioma() { QLocale::setDefault(antes); }
    } idioma;
    QTemporaryDir pasta;
    QFile arquivo(pasta.filePath(QStringLiteral("FOLHA.TXT")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QDateTime quando(QDate(2026, 12, 16), QTime(9, 30));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
    arquivo.close();

    QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), pasta.path());
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.show();
    QAbstractProxyModel *lista = dialogo.proxyModel();
    ASSERT_NE(lista, nullptr);
    auto *arquivos = dialogo.findChild<QFileSystemModel *>();
    ASSERT_NE(arquivos, nullptr);
    QModelIndex linha = arquivos->index(arquivo.fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return arquivos->lastModified(linha).isValid(); }));
    const QModelIndex data = lista->mapFromSource(linha.siblingAtColumn(3));
    EXPECT_EQ(data.data().toString(), QStringLiteral("16/12/2026 09:30"));
    dialogo.close();
}
