// The demo walked through the Arquivos menu as a new operator does after the month's calculation and closing:
// every entry writes its files from the page's defaults (what an operator must type, typed: the declarant of
// the DIRF, the SAGRES folder), the completion message names what was written, and the critique log the run
// shows has no error, since the demo's data are complete. The files of each entry are counted (files and
// lines) against a table. The SAGRES court's files are made in the demo's second entity, which reports to it.
//
// With KRD_SHOTS=<folder> (under xvfb-run, QT_QPA_PLATFORM=xcb) each completion message is also shown in the
// program's message window and the screen (the root window) saved as <folder>/<entry>.png.
#include "selecao_na_demo.h"

#include "ui/base/mens_atencao.h"
#include "ui/report/frm_visualizar_criticas.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

namespace {

// What an entry of the menu writes on the demo: its files and their lines (of every file written).
struct Esperado {
    const char *entrada;
    int arquivos;
    int linhas;
    const char *variante = ""; // a choice of the page besides its defaults
};

class ArquivosDaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        qputenv("HOME", pessoal.path().toLocal8Bit());
        SelecaoNaDemo::SetUp();
    }
    void TearDown() override
    {
        SelecaoNaDemo::TearDown();
        qputenv("HOME", antes);
    }

    // Logs in at `cidade`, computes the month and generates its payroll, as before any delivery.
    void fechaMes(const QString &cidade)
    {
        ASSERT_NO_FATAL_FAILURE(loga(QStringLiteral("ADMIN"), QStringLiteral("admin"), cidade));
        ASSERT_EQ(lancador(), nullptr) << todas().toStdString();
        ASSERT_NO_FATAL_FAILURE(calculaEFechaMes());
    }

    // Every file of the places the entries write to, with its size and time.
    QHash<QString, QString> arquivos() const
    {
        QHash<QString, QString> out;
        for (const QString &raiz : {pessoal.path(), saidaSagres.path(), dir.path() + QStringLiteral("/TORVAN/SIM"),
                                    pasta() + QStringLiteral("SIM")}) {
            QDirIterator it(raiz, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f(it.next());
                out.insert(f.absoluteFilePath(),
                           QString::number(f.size()) + u'/' + QString::number(f.lastModified().toMSecsSinceEpoch()));
            }
        }
        return out;
    }
    static int linhas(const QString &arquivo)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray b = f.readAll();
        return int(b.count('\n')) + (b.isEmpty() || b.endsWith('\n') ? 0 : 1);
    }

    // The entry's run: what it wrote (files and lines), its completion message and the errors of its log.
    struct Corrida {
        QStringList novos;
        int linhas = 0;
        QString conclusao;
        QStringList erros;
        QStringList avisosOperador; // messages of kinds 4 and 6
    };
    Corrida executa(const QString &entrada, const QString &variante = QString())
    {
        Corrida r;
        QAction *a = menu(entrada);
        EXPECT_NE(a, nullptr) << entrada.toStdString();
        if (!a)
            return r;
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_TRUE(w && w->isVisible()) << entrada.toStdString();
        if (!w)
            return r;
        // What the operator types where the page proposes nothing.
        if (entrada == QLatin1String("DIRF")) {
            w->MaskEditCPFRESP->setText(cpfResponsavel);
            w->MaskEditCPFDeclarante->setText(cpfResponsavel);
            w->MaskEditNomeDeclarante->setText(QStringLiteral("ANTONIO CARLOS BEZERRA LIMA"));
            w->MaskEditFoneDeclarante->setText(QStringLiteral("8835210150"));
        }
        if (entrada == QString::fromUtf8("Arquivos Bancários")) {
            // The entity's paying account and the agreement with its bank.
            w->MaskEditCodBancoPAGTOonline->setText(QStringLiteral("001"));
            w->MaskEditCodAgenciaPAGTOonline->setText(QStringLiteral("1234-5"));
            w->MaskEditContacorrentePAGTOonline->setText(QStringLiteral("12345-6"));
            w->MaskEditConvenioPAGTOonline->setText(QStringLiteral("123456"));
            w->MaskEditRemessaPAGTOonline->setText(QStringLiteral("1"));
            w->MaskEditDataArquivoPAGTOonline->setText(QStringLiteral("25012007"));
            w->MaskEditDataPagtoPAGTOonline->setText(QStringLiteral("31012007"));
        }
        if (entrada == QLatin1String("SEFIP"))
            w->MaskEditNomeRespSEFIP->setText(QStringLiteral("ANTONIO CARLOS"));
        if (variante == QString::fromUtf8("competência 13")) {
            w->RGIndRec13oSEFIP->setCurrentIndex(1);
            w->CBTIPO13SEFIP->setCurrentIndex(4);
            w->EditSEFIP->setText(QStringLiteral("SEFIP13.RE"));
        }
        if (entrada == QLatin1String("eContas")) {
            w->EditCodMunicipioECONTAS->setText(QStringLiteral("123"));
            w->EditCodOrgaoRespECONTAS->setText(QStringLiteral("0000101"));
            // The payment dates of the period's four months.
            w->MaskEditDataPagtoEcontas->setText(QStringLiteral("31012007"));
            w->MaskEditDataPagtoEcontas2->setText(QStringLiteral("28022007"));
            w->MaskEditDataPagtoEcontas3->setText(QStringLiteral("30032007"));
            w->MaskEditDataPagtoEcontas4->setText(QStringLiteral("30042007"));
        }
        if (entrada == QLatin1String("SAGRES"))
            w->MemoCaminhoSAGRES->setText(saidaSagres.path());
        const QHash<QString, QString> antes = arquivos();
        mensagens->clear();
        w->BitBtnVisualizar->click();
        QCoreApplication::processEvents();
        const QHash<QString, QString> depois = arquivos();
        for (auto it = depois.cbegin(); it != depois.cend(); ++it)
            if (antes.value(it.key()) != it.value()) {
                r.novos << it.key();
                r.linhas += linhas(it.key());
            }
        r.novos.sort();
        for (const krd::ScriptedMessages::Entry &m : mensagens->log()) {
            if (m.kind == 3)
                r.conclusao = m.text;
            if (m.kind == 4 || m.kind == 6)
                r.avisosOperador << m.text;
        }
        if (Frm_VisualizarCriticas && Frm_VisualizarCriticas->isVisible()) {
            for (const QString &l : Frm_VisualizarCriticas->mm_Criticas->toPlainText().split(u'\n'))
                if (l.startsWith(QLatin1String("* ERRO! *")))
                    r.erros << l;
            Frm_VisualizarCriticas->close();
        }
        fotografa(entrada + (variante.isEmpty() ? QString() : u' ' + variante), r.conclusao);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return r;
    }

    // The completion message in the program's message window, the screen saved (KRD_SHOTS only).
    static void fotografa(const QString &entrada, const QString &texto)
    {
        const QString pastaFotos = qEnvironmentVariable("KRD_SHOTS");
        if (pastaFotos.isEmpty() || texto.isEmpty())
            return;
        QDir().mkpath(pastaFotos);
        TFrm_MensAtencao m;
        m.setTag(3);
        m.setMensagem(texto);
        m.show();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(25);
        }
        QString nome = entrada;
        nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        // The whole screen (the root window), as the operator sees it.
        QGuiApplication::primaryScreen()->grabWindow(0).save(pastaFotos + u'/' + nome + QStringLiteral(".png"));
        m.hide();
    }

    void confere(const Esperado &e, const Corrida &r)
    {
        SCOPED_TRACE(std::string(e.entrada) + " " + e.variante);
        EXPECT_TRUE(r.avisosOperador.isEmpty()) << r.avisosOperador.join(u'\n').toStdString();
        EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
        EXPECT_EQ(r.novos.size(), e.arquivos) << r.novos.join(u'\n').toStdString();
        EXPECT_EQ(r.linhas, e.linhas) << r.novos.join(u'\n').toStdString();
        // The completion message says where the files went.
        ASSERT_FALSE(r.conclusao.isEmpty());
        ASSERT_FALSE(r.novos.isEmpty());
        // The completion message says where the files went: a file's name or its folder (or the folder of
        // its month's folder).
        const QFileInfo um(r.novos.constFirst());
        EXPECT_TRUE(r.conclusao.contains(um.fileName()) ||
                    r.conclusao.contains(QDir::toNativeSeparators(um.absolutePath())) ||
                    r.conclusao.contains(QDir::toNativeSeparators(QFileInfo(um.absolutePath()).absolutePath())))
            << r.conclusao.toStdString();
    }

    QTemporaryDir pessoal;
    QByteArray antes = qgetenv("HOME");
    QTemporaryDir saidaSagres;
    const QString cpfResponsavel = QStringLiteral("12345678909");
};

// Entry of the menu -> files and lines it writes on the demo's month.
// Entry of the menu -> files and lines it writes on the demo's month (40 servants, one of them terminated
// and one re-admitted in the month, 116 items paid of which 179 concessions are reported...).
const Esperado kArquivos[] = {
    {"Arquivos Bancários", 1, 44}, // the servants of bank 001 in CNAB 240
    {"DIRF", 1, 16},
    {"Tabelas do SIM", 8, 384},    // AP, DS, RA, IR, ER, CR, FP, AF of the month in the court's tree
    {"SIM", 10, 389},              // the direct route's ten kinds
    {"SEFIP", 1, 18},
    {"SEFIP", 1, 18, "competência 13"}, // the year's 13th salary of the same 15 workers
    {"MANAD", 1, 282},
    {"RAIS", 1, 43},
    {"SIAI", 1, 102},
    {"eContas", 1, 119},
};

} // namespace

TEST_F(ArquivosDaDemo, EveryFileOfTheMenuIsMadeWithoutAnErrorOfTheData)
{
    ASSERT_NO_FATAL_FAILURE(fechaMes(QStringLiteral("VILA DEMONSTRACAO")));
    QStringList entradas;
    for (QAction *m : janela().menuBar()->actions())
        if (m->menu() && m->text().remove(u'&') == QLatin1String("Arquivos"))
            for (QAction *a : m->menu()->actions())
                if (!a->isSeparator() && a->text() != QLatin1String("Sair") && a->text() != QLatin1String("SAGRES"))
                    entradas << a->text();
    QStringList esperadas;
    for (const Esperado &e : kArquivos)
        esperadas << QString::fromUtf8(e.entrada);
    EXPECT_EQ(QSet<QString>(entradas.begin(), entradas.end()), QSet<QString>(esperadas.begin(), esperadas.end()));
    for (const Esperado &e : kArquivos) {
        const Corrida r = executa(QString::fromUtf8(e.entrada), QString::fromUtf8(e.variante));
        confere(e, r);
    }
}

TEST_F(ArquivosDaDemo, TheSagresEntityMakesTheCourtsFilesWithoutAnErrorOfTheData)
{
    ASSERT_NO_FATAL_FAILURE(fechaMes(QLatin1String(kCidadeSagres)));
    confere({"SAGRES", 14, 375}, executa(QStringLiteral("SAGRES")));
}
