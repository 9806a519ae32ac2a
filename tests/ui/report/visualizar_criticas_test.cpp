#include "ui/report/frm_visualizar_criticas.h"

#include "data/principal.h"
#include "reports/apoio_criticas.h"
#include "ui_report_support.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace {

using krd::EstiloCritica;

const QColor kPreto(0, 0, 0), kAzul(0, 0, 255), kVermelho(255, 0, 0);

class Escolha : public krd::FileChooser {
public:
    QString resposta;
    QStringList pastas;
    QString openFileName(const QString &folder, const QString &) override
    {
        pastas << folder;
        return resposta;
    }
};

struct Paragrafo {
    QString texto;
    QColor cor;
    double tamanho;
};

// Each paragraph of the viewer with the colour and size its text (or, when empty, the paragraph) is set in.
QList<Paragrafo> paragrafos(const QTextEdit &edit)
{
    QList<Paragrafo> out;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        QTextCharFormat f = b.charFormat();
        if (!b.text().isEmpty()) {
            EXPECT_EQ(b.textFormats().size(), 1) << b.text().toStdString();
            f = b.textFormats().first().format;
        }
        out.append({b.text(), f.foreground().color(), f.fontPointSize()});
    }
    return out;
}

class VisualizarCriticas : public ::testing::Test {
protected:
    void SetUp() override
    {
        uirtest::ensureApp();
        janela = new TFrm_VisualizarCriticas;
        janela->setFileChooser(&escolha);
        janela->InitialDir = dir.path();
    }
    void TearDown() override
    {
        uirtest::flushDeletes(); // a window closed frees itself
        delete janela.data();
        EXPECT_EQ(Frm_VisualizarCriticas, nullptr);
    }
    QString grava(const QString &nome, const QStringList &linhas, bool fimNaUltima = true)
    {
        const QString caminho = dir.filePath(nome);
        EXPECT_TRUE(criticastest::gravaLog(caminho, linhas, fimNaUltima));
        return caminho;
    }
    // The operator's "Abrir" with `caminho` chosen in the dialog.
    void abre(const QString &caminho)
    {
        escolha.resposta = caminho;
        janela->Bt_Abrir->click();
    }

    QTemporaryDir dir;
    Escolha escolha;
    krd::ScriptedMessages mensagens;
    QPointer<TFrm_VisualizarCriticas> janela;
};

TEST(EstiloCritica, FirstRuleThatHoldsDecides)
{
    const struct {
        const char *linha;
        EstiloCritica estilo;
    } casos[] = {
        {"==========", {kPreto, 10}},
        {"==========ARQUIVO: FOLHA 03/2024 * ERRO! *", {kPreto, 10}}, // ten '=' first, whatever follows
        {"=========", {kAzul, 8}},                                    // nine fall through
        {"========= 01/2024", {kPreto, 8}},
        {" ==========", {kAzul, 8}},                                  // the ruler test is on the first ten only
        {"--------------------------------------------------", {kPreto, 16}}, // the 50-dash ruler
        {"   texto ---------- texto", {kPreto, 16}},
        {"---------", {kAzul, 8}},
        {"     ARQUIVO: FOLHA 03/2024", {kPreto, 14}},                // the title wins over the slash
        {"Erros: 0000     Avisos: 0000     Registros Gravados: 0010", {kPreto, 14}},
        {"* ERRO! *  Admissão em 31/02/2024", {kVermelho, 8}},        // errors carrying a date stay red
        {"= Aviso =  Posse em 01/03/2024", {kAzul, 8}},
        {"* ERRO! *  CPF inválido", {kVermelho, 8}},
        {"000123 / JOSÉ / CPF: 1", {kPreto, 8}},
        {"0001 - EVENTO SEM BARRA", {kAzul, 8}},
        {"* erro! *  minúsculas", {kAzul, 8}}, // case-sensitive
        {"", {kAzul, 8}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(krd::estiloLinhaCritica(QString::fromUtf8(c.linha)), c.estilo) << c.linha;
}

TEST_F(VisualizarCriticas, ShowsEachLineOfARealLogInItsStyle)
{
    const QStringList linhas = criticastest::logDeDuasGeracoes();
    // The last line without its line end still shows.
    const QString caminho = grava(QStringLiteral("CRITICAS.TXT"), linhas, false);
    EXPECT_FALSE(janela->BitBtn1->isEnabled()); // nothing to print yet
    abre(caminho);
    EXPECT_EQ(escolha.pastas, QStringList{dir.path()});
    EXPECT_TRUE(mensagens.log().isEmpty()) << mensagens.texts().join(u'|').toStdString();
    EXPECT_EQ(janela->Label_NomeArquivo->text(), caminho);
    EXPECT_TRUE(janela->BitBtn1->isEnabled());

    const QList<Paragrafo> p = paragrafos(*janela->mm_Criticas);
    ASSERT_EQ(p.size(), linhas.size());
    const struct {
        QColor cor;
        double tamanho;
    } esperado[] = {
        {kAzul, 8},      // the empty line opening a block
        {kPreto, 10},    // 78 "="
        {kPreto, 14},    // the title
        {kPreto, 8},     // the output path (a slash)
        {kPreto, 10},    // 78 "="
        {kPreto, 16},    // 77 "-" before the record
        {kPreto, 8},     // the record heading "registration / name / CPF"
        {kVermelho, 8},  // an error
        {kVermelho, 8},  // an error whose text carries a date
        {kAzul, 8},      // a warning
        {kAzul, 8},      // the generator's marker line
        {kPreto, 16},    // 77 "-"
        {kPreto, 8},     // heading
        {kAzul, 8},      // a warning with a date
        {kPreto, 16},    // the totals between two rulers
        {kPreto, 14},
        {kPreto, 16},
        {kAzul, 8},      // the second generator's block
        {kPreto, 10},
        {kPreto, 14},
        {kPreto, 8},
        {kPreto, 10},
        {kPreto, 16},
        {kPreto, 14},
        {kPreto, 16},    // the last line, without its line end
    };
    ASSERT_EQ(std::size(esperado), size_t(p.size()));
    for (int i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].texto, linhas[i]) << i;
        EXPECT_EQ(p[i].cor, esperado[i].cor) << i << " " << linhas[i].toStdString();
        EXPECT_EQ(p[i].tamanho, esperado[i].tamanho) << i << " " << linhas[i].toStdString();
    }
    EXPECT_EQ(p[15].texto, QStringLiteral("Erros: 0002     Avisos: 0002     Registros Gravados: 0001"));
}

TEST_F(VisualizarCriticas, EachOpeningReplacesTheWholeContentAndTheName)
{
    const QString primeiro = grava(QStringLiteral("A.TXT"), criticastest::logDeDuasGeracoes());
    const QString segundo = grava(QStringLiteral("B.TXT"), criticastest::fechamentoBloco(0, 3, 7));
    abre(primeiro);
    abre(segundo);
    QStringList textos;
    for (const Paragrafo &p : paragrafos(*janela->mm_Criticas))
        textos << p.texto;
    EXPECT_EQ(textos, criticastest::fechamentoBloco(0, 3, 7));
    EXPECT_EQ(janela->Label_NomeArquivo->text(), segundo);

    // An empty log clears the view and still names the file.
    const QString vazio = grava(QStringLiteral("VAZIO.TXT"), {});
    abre(vazio);
    EXPECT_TRUE(janela->mm_Criticas->toPlainText().isEmpty());
    EXPECT_EQ(janela->mm_Criticas->document()->blockCount(), 1);
    EXPECT_EQ(janela->Label_NomeArquivo->text(), vazio);
    EXPECT_TRUE(mensagens.log().isEmpty());
}

TEST_F(VisualizarCriticas, ACancelledDialogOrAnUnreadableFileKeepsWhatWasShown)
{
    const QString caminho = grava(QStringLiteral("A.TXT"), criticastest::logDeDuasGeracoes());
    abre(caminho);
    const QString antes = janela->mm_Criticas->toPlainText();

    abre(QString()); // cancelled
    EXPECT_EQ(janela->mm_Criticas->toPlainText(), antes);
    EXPECT_EQ(janela->Label_NomeArquivo->text(), caminho);
    EXPECT_TRUE(mensagens.log().isEmpty());

    for (const QString &ruim : {dir.filePath(QStringLiteral("NAOEXISTE.TXT")), dir.path()}) {
        mensagens.clear();
        abre(ruim);
        ASSERT_EQ(mensagens.log().size(), 1) << ruim.toStdString();
        EXPECT_EQ(mensagens.log().first().kind, 6);
        EXPECT_TRUE(mensagens.log().first().text.contains(ruim)) << mensagens.log().first().text.toStdString();
        EXPECT_EQ(janela->mm_Criticas->toPlainText(), antes);
        EXPECT_EQ(janela->Label_NomeArquivo->text(), caminho);
        EXPECT_TRUE(janela->BitBtn1->isEnabled());
    }
}

// A log of a large month (10 MB) is shown within a second, its first lines at once and the rest while the
// window is shown; every line ends in its paragraph with its style.
TEST_F(VisualizarCriticas, ALargeLogIsShownAtOnceAndLoadedWhileShown)
{
    const QStringList bloco = criticastest::logDeDuasGeracoes();
    QStringList linhas;
    qsizetype bytes = 0;
    while (bytes < 10 * 1024 * 1024) {
        for (const QString &l : bloco) {
            linhas << l;
            bytes += l.size() + 2;
        }
    }
    const QString caminho = grava(QStringLiteral("SIM_200703.TXT"), linhas);
    janela->show();
    QElapsedTimer relogio;
    relogio.start();
    abre(caminho);
    QCoreApplication::processEvents();
    EXPECT_LT(relogio.elapsed(), 1000);
    EXPECT_TRUE(mensagens.log().isEmpty());
    EXPECT_TRUE(janela->carregando());
    EXPECT_TRUE(janela->mm_Criticas->toPlainText().startsWith(bloco.join(u'\n')));
    // The rest arrives between events, each turn short.
    qint64 maisLonga = 0;
    for (int voltas = 0; janela->carregando() && voltas < 100000; ++voltas) {
        QElapsedTimer volta;
        volta.start();
        QCoreApplication::processEvents();
        maisLonga = std::max(maisLonga, volta.elapsed());
    }
    EXPECT_FALSE(janela->carregando());
    EXPECT_LT(maisLonga, 1000);
    EXPECT_EQ(janela->mm_Criticas->document()->blockCount(), linhas.size());
    const QList<Paragrafo> p = paragrafos(*janela->mm_Criticas);
    ASSERT_EQ(p.size(), linhas.size());
    for (qsizetype i = 0; i < p.size(); i += 997) {
        const EstiloCritica e = krd::estiloLinhaCritica(linhas.at(i));
        EXPECT_EQ(p.at(i).texto, linhas.at(i));
        EXPECT_EQ(p.at(i).cor, e.cor) << i;
        EXPECT_EQ(p.at(i).tamanho, e.tamanho) << i;
    }
}

// A pipe or a device under a log's name is refused at once, the log shown before staying.
TEST_F(VisualizarCriticas, APipeOrADeviceIsRefusedAtOnce)
{
    const QString caminho = grava(QStringLiteral("A.TXT"), criticastest::logDeDuasGeracoes());
    abre(caminho);
    const QString antes = janela->mm_Criticas->toPlainText();
    const QString canal = dir.filePath(QStringLiteral("CANAL.TXT"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(canal).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("ZERO.TXT"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString &ruim : {canal, zero}) {
        mensagens.clear();
        QElapsedTimer relogio;
        relogio.start();
        abre(ruim);
        EXPECT_LT(relogio.elapsed(), 1000);
        ASSERT_EQ(mensagens.log().size(), 1);
        EXPECT_TRUE(mensagens.log().first().text.contains(ruim)) << mensagens.log().first().text.toStdString();
        EXPECT_EQ(janela->mm_Criticas->toPlainText(), antes);
    }
}

TEST_F(VisualizarCriticas, CloseButtonAndPopupCloseTheWindow)
{
    janela->show();
    janela->BitBtn2->click();
    EXPECT_FALSE(janela->isVisible());
    janela->show();
    janela->Sair1->trigger();
    EXPECT_FALSE(janela->isVisible());
    uirtest::flushDeletes();
    EXPECT_TRUE(janela.isNull());
}

} // namespace
