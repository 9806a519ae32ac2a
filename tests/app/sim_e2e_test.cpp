// The month's SIM files as the operator reaches them: the month computed and closed, Arquivos › SIM, the
// page's defaults, the ten files written on the demo read back by the reader written from the court's record
// tables, the line store holding each written line but the payroll agents' (python3-dbfread), the payroll
// header marked sent, the critique log shown in the viewer, and a page value the files cannot hold refused
// with no file.
#include "selecao_na_demo.h"

#include "ui/payroll/frm_folha.h"
#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_caminho_arquivo.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QButtonGroup>
#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "krd_test_source_dir.h"

namespace {

const QString kReader = QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/sim_reader.py");

class SimNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        // The payroll of the month computed and closed, as before any delivery to the court.
        menu(QString::fromUtf8("Cálculo da Folha"))->trigger();
        QTimer::singleShot(0, [] {
            auto *f = qobject_cast<TFrm_Folha *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            f->RadioGroupTipoFolhaItens->buttons().at(0)->setChecked(true);
            f->SBFOLHA_GERAL->click();
            f->SpeedButtonFechar->click();
        });
        menu(QStringLiteral("Fechamento da Folha"))->trigger();
        ASSERT_TRUE(todas().contains(QString::fromUtf8("Geração do Arquivo Concluída"))) << todas().toStdString();
        QAction *a = menu(QStringLiteral("SIM"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->PanelSIM->isVisibleTo(w));
    }
    QJsonObject le(const QStringList &args)
    {
        int rc = -1;
        const QString lido = apptest::executa(QStringLiteral("/usr/bin/python3"), QStringList{kReader} + args, &rc);
        EXPECT_EQ(rc, 0) << lido.toStdString();
        return QJsonDocument::fromJson(lido.toUtf8()).object();
    }
    TFrm_SelecaoRelatorios *w = nullptr;
};

} // namespace

TEST_F(SimNaDemo, TheMonthsFilesAreWrittenReadBackAndStored)
{
    // The defaults of the entity: the court's code of the municipality from its note, the budget version the
    // year and "00".
    EXPECT_EQ(w->EditCodMunicipio->text(), QStringLiteral("123"));
    EXPECT_EQ(w->EditVERSAOORCAMENTO->text(), QStringLiteral("200700"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();

    const QDir saida(pasta() + QStringLiteral("SIM/200701"));
    const QStringList arquivos = saida.entryList(QDir::Files, QDir::Name);
    // The demo's month has agents, items, their concessions, the payroll and its agents to declare at least.
    for (const char *f : {"AP200701.CPF", "IR200701.CPF", "CR200701.CPF", "FP200701.CPF", "AF200701.CPF"})
        EXPECT_TRUE(arquivos.contains(QLatin1String(f))) << f << ": " << arquivos.join(u' ').toStdString();
    QHash<QString, int> porTipo;
    for (const QString &a : arquivos) {
        SCOPED_TRACE(a.toStdString());
        const QJsonObject f = le({saida.filePath(a)});
        const int n = int(f.value(QStringLiteral("linhas")).toArray().size());
        EXPECT_GT(n, 0);
        porTipo[a.left(2)] += n;
    }
    // One row of the line store per written line, of this month.
    QHash<QString, int> armazenadas;
    for (const QJsonValue &v : le({QStringLiteral("--armazem"), pasta() + QStringLiteral("KRDW9935.DBF")})
                                   .value(QStringLiteral("linhas"))
                                   .toArray()) {
        const QJsonObject r = v.toObject();
        if (r.value(QStringLiteral("AM")).toString() == QLatin1String("200701"))
            armazenadas[r.value(QStringLiteral("ID")).toString().left(2)] += 1;
    }
    porTipo.remove(QStringLiteral("AF")); // the payroll agents' lines are not kept
    EXPECT_EQ(armazenadas, porTipo);

    // The run's critique log is shown.
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->isVisible());
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(
        QStringLiteral("ARQUIVO: Agentes Públicos Municipais")));
    Frm_VisualizarCriticas->close();

    // No copy folder on the page: the message says so.
    EXPECT_TRUE(todas().contains(QString::fromUtf8("Pasta de cópia dos arquivos não informada"))) << todas().toStdString();

    // Run again, with a copy folder: the agents and items went in this month's first run, which the second
    // replaces; the finished files go to the folder too, and the message says how many and where.
    QTemporaryDir copias;
    krd::PastaDestinoSIM() = copias.path();
    mensagens->clear();
    w->BitBtnVisualizar->click();
    krd::PastaDestinoSIM().clear();
    EXPECT_EQ(saida.entryList(QDir::Files, QDir::Name), arquivos);
    const QStringList copiados = QDir(copias.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(copiados, arquivos);
    for (const QString &a : copiados) {
        QFile original(saida.filePath(a)), copia(QDir(copias.path()).filePath(a));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copia.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), copia.readAll()) << a.toStdString();
    }
    EXPECT_TRUE(todas().contains(QStringLiteral("Arquivos copiados para %1%2: %3")
                                     .arg(QDir::toNativeSeparators(copias.path()), QDir::separator())
                                     .arg(copiados.size())))
        << todas().toStdString();
}

// Before the month's payroll is generated there is nothing to declare: the operator is told to generate it
// first, and nothing is written (no file, no line stored).
class SimAntesDoFechamento : public apptest::SelecaoNaDemo {};

TEST_F(SimAntesDoFechamento, VisualizarSaysToGenerateThePayrollFirstAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    menu(QString::fromUtf8("Cálculo da Folha"))->trigger();
    menu(QStringLiteral("SIM"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    const QByteArray armazem = [&] {
        QFile f(pasta() + QStringLiteral("KRDW9935.DBF"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_EQ(mensagens->log().size(), 1) << todas().toStdString();
    EXPECT_EQ(mensagens->log().first().kind, 4);
    EXPECT_TRUE(todas().contains(QString::fromUtf8("(Fechamento › Gerar Folha)"))) << todas().toStdString();
    EXPECT_TRUE(QDir(pasta() + QStringLiteral("SIM/200701")).entryList(QDir::Files).isEmpty());
    QFile f(pasta() + QStringLiteral("KRDW9935.DBF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), armazem);
}

TEST_F(SimNaDemo, ABudgetVersionTheFilesCannotHoldIsRefused)
{
    w->EditCodMunicipio->setText(QStringLiteral("123"));
    w->EditVERSAOORCAMENTO->setText(QStringLiteral("2007"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QDir(pasta() + QStringLiteral("SIM/200701")).exists() &&
                 !QDir(pasta() + QStringLiteral("SIM/200701")).isEmpty());
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 4) << todas().toStdString();
    EXPECT_TRUE(todas().contains(QStringLiteral("versão do orçamento"))) << todas().toStdString();
}
