// The demo walked through every menu as a new operator does: each entry of the main window opens its window
// (closed again at once) or runs; each report and file kind opens the selection window and runs its
// "Visualizar" on the window's defaults; and the payroll closing runs on the demo's own settings for every
// payroll type. The demo carries whatever they need: no entry says that an event, a table or a setting is
// missing, and nothing ends in an error message.
#include "selecao_na_demo.h"

#include "ui/payroll/frm_folha.h"

#include <QButtonGroup>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class DemoPelosMenus : public apptest::SelecaoNaDemo {
protected:
    // What says that the installation lacks something.
    static bool faltaAlgo(const QString &texto)
    {
        for (const char *falta : {"não esta criado", "não está criado", "não encontrad", "Verifique as tabelas",
                                  "não cadastrad", "Vinculos não Informados"})
            if (texto.contains(QString::fromUtf8(falta), Qt::CaseInsensitive))
                return true;
        return false;
    }
    void confereMensagens(const QString &entrada)
    {
        for (const krd::ScriptedMessages::Entry &m : mensagens->log()) {
            EXPECT_FALSE(faltaAlgo(m.text)) << entrada.toStdString() << ": " << m.text.toStdString();
            EXPECT_NE(m.kind, 6) << entrada.toStdString() << ": " << m.text.toStdString();
        }
        mensagens->clear();
    }
    // Every top-level window the entry left open, but the main window, is closed.
    void fechaJanelas()
    {
        if (Frm_SelecaoRelatorios)
            Frm_SelecaoRelatorios->close();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &janela() && w->isVisible() && w->isWindow() && !qobject_cast<QMenu *>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(DemoPelosMenus, EveryEntryOpensOrRunsWithNothingMissing)
{
    // The file kinds propose the home folder for what they write: the test's own, gone after it.
    struct PastaPessoal {
        QTemporaryDir pasta;
        QByteArray antes = qgetenv("HOME");
        PastaPessoal() { qputenv("HOME", pasta.path().toLocal8Bit()); }
        ~PastaPessoal() { qputenv("HOME", antes); }
    } pessoal;
    ASSERT_NO_FATAL_FAILURE(loga());
    ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
    ASSERT_NO_FATAL_FAILURE(calculaEFechaMes());

    // A window an entry holds open modally is closed as soon as it shows.
    QStringList modais;
    QTimer fecha;
    fecha.setInterval(20);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            modais << QString::fromLatin1(d->metaObject()->className());
            d->reject();
        }
    });
    fecha.start();
    int previas = 0;
    krd::setPreviewHook([&](TQzFrmReportPreview &) { ++previas; });

    // Leaving the program and opening another month are not walked: both end what the walk stands on.
    const QStringList pula = {QStringLiteral("Sair"), QString::fromUtf8("Abertura de Mês")};
    int entradas = 0, selecoes = 0;
    for (QAction *m : janela().menuBar()->actions()) {
        if (!m->menu())
            continue;
        for (QAction *a : m->menu()->actions()) {
            if (a->isSeparator() || pula.contains(a->text()))
                continue;
            SCOPED_TRACE(a->text().toStdString());
            EXPECT_TRUE(a->isEnabled());
            ++entradas;
            a->trigger();
            QCoreApplication::processEvents();
            if (TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios; w && w->isVisible()) {
                ++selecoes;
                w->BitBtnVisualizar->click();
                QCoreApplication::processEvents();
            }
            fechaJanelas();
            confereMensagens(a->text());
        }
    }
    fecha.stop();
    krd::setPreviewHook({});
    EXPECT_GT(entradas, 30);
    EXPECT_GT(selecoes, 10);
    // Most report kinds show their preview on the window's defaults.
    EXPECT_GT(previas, selecoes / 2) << previas << " of " << selecoes;
    EXPECT_FALSE(modais.isEmpty());
}

TEST_F(DemoPelosMenus, TheClosingRunsOnTheDemosBondGroupsForEveryPayrollType)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    menu(QString::fromUtf8("Cálculo da Folha"))->trigger();
    mensagens->clear();
    for (int tipo = 0; tipo < 4; ++tipo) {
        SCOPED_TRACE(tipo);
        QString resumo;
        bool vista = false;
        QTimer::singleShot(0, [&] {
            auto *f = qobject_cast<TFrm_Folha *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            vista = true;
            // The demo's groups, as the window shows them from the settings; nothing typed.
            EXPECT_EQ(f->ed_ATIVO->text(), QStringLiteral("12347"));
            EXPECT_EQ(f->ed_PENSIONISTA->text(), QStringLiteral("6"));
            EXPECT_EQ(f->ed_INATIVO->text(), QStringLiteral("5"));
            f->RadioGroupTipoFolhaItens->buttons().at(tipo)->setChecked(true);
            f->SBFOLHA_GERAL->click();
            resumo = f->MemoFinaliza->toPlainText();
            f->SpeedButtonFechar->click();
        });
        menu(QStringLiteral("Fechamento da Folha"))->trigger();
        ASSERT_TRUE(vista);
        EXPECT_TRUE(mensagens->texts().contains(QString::fromUtf8("Geração do Arquivo Concluída"))) << todas().toStdString();
        // The demo has no pensioner nor retired servant: each such kind is one line of the summary per payroll
        // type closed, never a block per group.
        const QStringList linhas = resumo.split(QLatin1Char('\n'));
        QStringList vazias;
        for (const QString &l : linhas)
            if (l.contains(QString::fromUtf8("SEM FUNCIONÁRIOS")))
                vazias << l;
        EXPECT_EQ(QSet<QString>(vazias.begin(), vazias.end()).size(), vazias.size()) << resumo.toStdString();
        EXPECT_GE(resumo.count(QString::fromUtf8("Normal - Pensionistas: SEM FUNCIONÁRIOS")) +
                      resumo.count(QString::fromUtf8("Salário - Pensionistas: SEM FUNCIONÁRIOS")),
                  1)
            << resumo.toStdString();
        confereMensagens(QStringLiteral("Fechamento da Folha"));
    }
}

} // namespace
