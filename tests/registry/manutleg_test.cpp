/*
 * Exercises the TFrm_ManutLeg window against a real legend file in a temporary folder and checks
 * the bytes written, the rows loaded and the messages raised. The fixture points the global
 * Frm_Principal at its own TPrincipal, whose data folder leads the form to KRDD9999.LEG. A typical
 * test writes that file, loads it with MontarTabela() or by showing the window, changes one of the
 * three datasets, saves, and compares the bytes on disk. ScriptedMessages plays the operator: an
 * answer has to be set before the call that asks, and the log is cleared first wherever a count of
 * messages matters.
 */
#include "registry/frm_manutleg.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "data/principal.h"
#include "platform/xbase/table.h"
#include "ui/base/dbcontrols.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd;
namespace lg = krd::legenda;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives. With it a failed comparison prints readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Widgets need a QApplication before the first one is built. The application keeps a reference to
// argc and uses argv for its whole life, hence the statics; it is created once, shared by the
// tests and not deleted.
void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "registry_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a test that
// cares about existence has to ask QFile::exists().
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE works only in a function returning void. On failure it leaves this helper alone: the
// test is marked failed, but the caller carries on.
void gravaBytes(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// "mark|description" per row, in dataset order.
QStringList linhas(ds::DataSet &t)
{
    QStringList l;
    for (const lg::Entrada &e : TFrm_ManutLeg::entradas(t))
        l << e.marca + QLatin1Char('|') + e.descricao;
    return l;
}

// GoogleTest builds a new fixture object for each test, so the folder, the principal and the
// message log start fresh and nothing carries over from one test to the next.
class Legenda : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        ASSERT_TRUE(m_dir.isValid());
        // The forms are given no path; the folder set here is how they reach the same file as
        // arquivo().
        m_principal.setPastaDados(m_dir.path() + QLatin1Char('/'));
        Frm_Principal = &m_principal;
    }
    // The global points into this fixture, so it is reset before m_principal is destroyed and the
    // pointer would dangle.
    void TearDown() override { Frm_Principal = nullptr; }
    QString arquivo() const { return m_dir.path() + QStringLiteral("/KRDD9999.LEG"); }
    void escreve(const QString &texto) { gravaBytes(arquivo(), toCp1252(texto)); }

    QTemporaryDir m_dir;
    TPrincipal m_principal;
    ScriptedMessages m_msgs;
};

TEST_F(Legenda, WrittenFileReadsBackWithTheSameEntriesAndExactBytes)
{
    // All three headers are present with empty sections, so loading raises no message and the log
    // can be checked as empty at the end.
    escreve(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n FIM\r\n >>>> LEGENDA DE LOTAÇÕES <<<\r\n FIM\r\n"
                           " >>>> LEGENDA DE SERVIDORES <<<\r\n FIM\r\n"));
    const QString longa = QString(100, QLatin1Char('X'));
    {
        // The inner block destroys the writing form before the file is read back, so the entries
        // checked later can come only from disk.
        TFrm_ManutLeg leg;
        leg.MontarTabela();
        EXPECT_FALSE(leg.LegendaAlterada());
        leg.CDS_Cargos.appendRecord({"A", "Text"});
        leg.CDS_Cargos.appendRecord({"AB", QStringLiteral("DIREÇÃO")});
        leg.CDS_LOTACAO.appendRecord({"Z", longa});
        // The blanks around this description are dropped on the way to the file: the expected line
        // is " Q = Servidor cedido".
        leg.CDS_FUNCIONARIOS.appendRecord({"Q", "  Servidor cedido  "});
        EXPECT_TRUE(leg.LegendaAlterada());
        ASSERT_TRUE(leg.AtualizaLegenda());
    }
    // Marks are right-aligned in two characters: "A" becomes " A = Text", while "AB" fills the
    // width. The sections follow in the order Cargos, Lotações, Servidores, each closed by " FIM".
    const QByteArray esperado = toCp1252(
        QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = Text\r\nAB = DIREÇÃO\r\n FIM\r\n"
                       " >>>> LEGENDA DE LOTAÇÕES <<<\r\n Z = ") +
        longa +
        QStringLiteral("\r\n FIM\r\n >>>> LEGENDA DE SERVIDORES <<<\r\n Q = Servidor cedido\r\n FIM\r\n"));
    EXPECT_EQ(bytesDe(arquivo()), esperado);

    // An independent reader sees Windows-1252 text with CR LF line ends.
    QProcess py;
    // Opening with newline='' stops Python from translating CR LF, so the split proves the line
    // ends. Item 2 is the second entry, after the header and " A = Text". It is printed as hex of
    // its UTF-8 bytes so that the console encoding cannot alter the accents.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys; t=open(sys.argv[1],encoding='cp1252',newline='').read(); "
                             "print(t.split('\\r\\n')[2].encode('utf-8').hex())"),
              arquivo()});
    ASSERT_TRUE(py.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(py.readAllStandardOutput().trimmed())),
              QStringLiteral("AB = DIREÇÃO"));

    TFrm_ManutLeg leg;
    leg.MontarTabela();
    EXPECT_EQ(linhas(leg.CDS_Cargos), QStringList({"A|Text", QStringLiteral("AB|DIREÇÃO")}));
    EXPECT_EQ(linhas(leg.CDS_LOTACAO), QStringList({"Z|" + longa}));
    EXPECT_EQ(linhas(leg.CDS_FUNCIONARIOS), QStringList({"Q|Servidor cedido"}));
    EXPECT_TRUE(m_msgs.log().isEmpty());
}

// One legend text with the rows expected in each dataset and the messages expected while loading.
// The messages are compared as a list, so their kind, text and order all count.
struct CasoLeitura {
    const char *nome;
    const char *texto; // UTF-8, written as Windows-1252
    QStringList cargos, lotacoes, servidores;
    QList<ScriptedMessages::Entry> mensagens;
};

TEST_F(Legenda, ReaderCases)
{
    const QString longa = QString(100, QLatin1Char('D'));
    // In the first case "B  = Cargo B" loads as mark B, a FIM padded with blanks still closes its
    // section, and "C  = fora", standing after it, belongs to no section. In the last case an
    // entry with nothing after the equals sign and one with no equals sign at all both load with
    // an empty description, and the Lotações message comes ahead of the Cargos one.
    const CasoLeitura casos[] = {
        {"first mark wins, sections found wherever they stand, last one ends at end of file",
         " >>>> LEGENDA DE SERVIDORES <<<\r\n A = Primeiro\r\n A = Segundo\r\n FIM\r\n"
         " >>>> LEGENDA DE CARGOS <<<\r\nB  = Cargo B\r\n   FIM   \r\nC  = fora\r\n"
         " >>>> LEGENDA DE LOTAÇÕES <<<\r\nXY = Sem fim",
         {"B|Cargo B"},
         {"XY|Sem fim"},
         {"A|Primeiro"},
         {}},
        {"LF line ends, no final line end",
         " >>>> LEGENDA DE CARGOS <<<\n A = x\n FIM\n >>>> LEGENDA DE LOTAÇÕES <<<\n FIM\n"
         " >>>> LEGENDA DE SERVIDORES <<<\n FIM",
         {"A|x"},
         {},
         {},
         {}},
        {"blank first line: every section refused",
         "   \r\n >>>> LEGENDA DE CARGOS <<<\r\n A = x\r\n FIM\r\n",
         {},
         {},
         {},
         {{0, "ERRO NO ARQUIVO"}, {0, "ERRO NO ARQUIVO"}, {0, "ERRO NO ARQUIVO"}}},
        {"missing header: that section only",
         " >>>> LEGENDA DE CARGOS <<<\r\n A = x\r\n FIM\r\n >>>> LEGENDA DE SERVIDORES <<<\r\n S = y\r\n "
         "FIM\r\n",
         {"A|x"},
         {},
         {"S|y"},
         {{0, "Erro no Arquivo"}}},
        {"header compared exactly (trailing blank)",
         " >>>> LEGENDA DE CARGOS <<< \r\n A = x\r\n FIM\r\n",
         {},
         {},
         {},
         {{0, "Erro no Arquivo"}, {0, "Erro no Arquivo"}, {0, "Erro no Arquivo"}}},
        {"empty description reported and loaded",
         " >>>> LEGENDA DE CARGOS <<<\r\n A = \r\n FIM\r\n >>>> LEGENDA DE LOTAÇÕES <<<\r\n B\r\n FIM\r\n"
         " >>>> LEGENDA DE SERVIDORES <<<\r\n FIM\r\n",
         {"A|"},
         {"B|"},
         {},
         {{3, QStringLiteral("Marca das Lotações com ERRO")}, {3, "Marca dos Cargos com ERRO"}}},
    };
    for (const CasoLeitura &c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(QString::fromUtf8(c.texto));
        // The cases share one fixture, so the messages of the case before have to go before this
        // one is loaded.
        m_msgs.clear();
        TFrm_ManutLeg leg;
        leg.MontarTabela();
        EXPECT_EQ(linhas(leg.CDS_Cargos), c.cargos);
        EXPECT_EQ(linhas(leg.CDS_LOTACAO), c.lotacoes);
        EXPECT_EQ(linhas(leg.CDS_FUNCIONARIOS), c.servidores);
        EXPECT_EQ(m_msgs.log(), c.mensagens);
        // Filling the datasets from the file does not count as a change, even when the file had
        // errors; otherwise closing an untouched window would ask about saving.
        EXPECT_FALSE(leg.LegendaAlterada());
    }

    // Descriptions are cut at 100 characters.
    escreve(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = ") + longa +
            QStringLiteral("EXTRA\r\n FIM\r\n"));
    // The description in the file has 105 characters, 100 times D and then "EXTRA"; the first 100
    // are kept.
    TFrm_ManutLeg leg;
    leg.MontarTabela();
    EXPECT_EQ(linhas(leg.CDS_Cargos), QStringList({"A|" + longa}));
}

TEST_F(Legenda, MissingFileIsNeitherReadNorCreated)
{
    TFrm_ManutLeg leg;
    leg.MontarTabela();
    EXPECT_TRUE(leg.CDS_Cargos.isEmpty());
    EXPECT_EQ(m_msgs.texts(),
              QStringList({QStringLiteral("Arquivo de Legenda não Encontrado Contate o Suporte")}));
    // An entry waiting to be saved shows that the refusal comes from the missing file and not from
    // having nothing to write.
    leg.CDS_Cargos.appendRecord({"A", "x"});
    EXPECT_FALSE(leg.AtualizaLegenda());
    EXPECT_EQ(m_msgs.log().last(),
              (ScriptedMessages::Entry{
                  3, QStringLiteral("Problemas na Atualização do Arquivo de Legenda Contate o Suporte")}));
    EXPECT_FALSE(QFile::exists(arquivo()));
}

TEST_F(Legenda, ChangeByAnotherWorkstationIsNotOverwrittenWithoutAsking)
{
    escreve(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = x\r\n FIM\r\n"));
    TFrm_ManutLeg leg;
    leg.MontarTabela();
    // The file has only the Cargos header, so loading reports the other two sections. Clearing the
    // log here lets the later count cover the save alone.
    m_msgs.clear();
    const QByteArray outra =
        toCp1252(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n B = da outra estação\r\n FIM\r\n"));
    // The file changes behind the form's back, after it was loaded and before it is saved.
    gravaBytes(arquivo(), outra);
    leg.CDS_Cargos.appendRecord({"C", "nova"});

    // Refusing leaves the other station's bytes as they are. The question itself is logged with
    // kind 1.
    m_msgs.answer(mrNo);
    EXPECT_FALSE(leg.AtualizaLegenda());
    EXPECT_EQ(bytesDe(arquivo()), outra);
    ASSERT_EQ(m_msgs.log().size(), 1);
    EXPECT_EQ(m_msgs.log().first().kind, 1);

    m_msgs.answer(mrYes);
    EXPECT_TRUE(leg.AtualizaLegenda());
    // The row added before the refused save is still in the dataset, so answering yes writes it
    // without entering it again.
    EXPECT_TRUE(bytesDe(arquivo()).contains(" C = nova"));
    // Our own save is not taken for another workstation's.
    m_msgs.clear();
    leg.CDS_Cargos.appendRecord({"D", "mais"});
    // No answer is prepared, and the empty log shows that no question was asked: after a save the
    // form compares the file with what it wrote itself.
    EXPECT_TRUE(leg.AtualizaLegenda());
    EXPECT_TRUE(m_msgs.log().isEmpty());
    // A save leaves no file with "tmp" in its name in the data folder.
    EXPECT_FALSE(QDir(m_dir.path()).entryList(QDir::Files).join(",").contains("tmp", Qt::CaseInsensitive));
}

TEST_F(Legenda, ADescriptionTheFileCannotHoldIsRefusedBeforeWriting)
{
    const QByteArray original = toCp1252(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = x\r\n FIM\r\n"));
    gravaBytes(arquivo(), original);
    TFrm_ManutLeg leg;
    leg.MontarTabela();
    m_msgs.clear();
    // The arrow has no code in Windows-1252. The save stops with a message of kind 6 that quotes
    // the character, and the file keeps its bytes.
    leg.CDS_Cargos.appendRecord({"B", QStringLiteral("Diretoria → Sede")});
    EXPECT_FALSE(leg.AtualizaLegenda());
    ASSERT_EQ(m_msgs.log().size(), 1);
    EXPECT_EQ(m_msgs.log().first().kind, 6);
    EXPECT_TRUE(m_msgs.log().first().text.contains(QStringLiteral("→")));
    EXPECT_EQ(bytesDe(arquivo()), original);
}

TEST_F(Legenda, PickerModes)
{
    escreve(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = NÃO DESIGNADO\r\n B = Chefia\r\n FIM\r\n"
                           " >>>> LEGENDA DE LOTAÇÕES <<<\r\n L = Escola\r\n FIM\r\n"
                           " >>>> LEGENDA DE SERVIDORES <<<\r\n S = NÃO IDENTIFICADA\r\n FIM\r\n"));
    // Tag picks the page, the title and the title colour: 1 for Servidores, 2 for Lotações, 3 for
    // Cargos.
    const struct {
        int tag;
        const char *titulo;
        const char *pagina;
        QRgb cor;
    } modos[] = {
        {1, "Descrição de Marcas Utilizadas nos Servidores", "TS_Funcionarios", qRgb(0xC0, 0xDC, 0xC0)},
        {2, "Descrição de Marcas Utilizadas nas Lotações", "TS_Lotacoes", qRgb(0xA6, 0xCA, 0xF0)},
        {3, "Descrição de Marcas Utilizadas nos Cargos", "TS_Cargos", qRgb(0xFF, 0xFF, 0xE1)},
    };
    for (const auto &m : modos) {
        SCOPED_TRACE(m.tag);
        // The owner is the Qt parent of both the edit and the form, so they are deleted with it at
        // the end of each pass.
        QWidget dono;
        auto *editMarca = new QLineEdit(&dono);
        editMarca->setObjectName(QStringLiteral("EditMarca"));
        auto *leg = new TFrm_ManutLeg(&dono);
        leg->Tag = m.tag;
        // FormShow() is called directly, so the mode can be checked without opening a window.
        leg->FormShow();
        EXPECT_EQ(leg->PanelTitulo->text(), QString::fromUtf8(m.titulo));
        EXPECT_EQ(leg->PanelTitulo->palette().color(QPalette::Window).rgb(), m.cor);
        EXPECT_EQ(leg->PageControl1->currentWidget()->objectName(), QLatin1String(m.pagina));
        // isHidden() gives the button's own state; isVisible() would also depend on its window
        // being shown.
        EXPECT_FALSE(leg->Bt_Selecionar->isHidden());
    }

    // A mark without a description is refused and the window stays; a described one reaches EditMarca.
    QWidget dono;
    auto *editMarca = new QLineEdit(&dono);
    // The form receives only the owner, so this object name is what lets it find the edit to fill.
    editMarca->setObjectName(QStringLiteral("EditMarca"));
    auto *leg = new TFrm_ManutLeg(&dono);
    leg->Tag = 3;
    // Showing the window also loads the file, as no MontarTabela() call comes before the records
    // are used.
    leg->show();
    m_msgs.clear();
    // The first record is A with "NÃO DESIGNADO", a text that counts as having no description.
    leg->CDS_Cargos.first();
    leg->Bt_SelecionarClick();
    EXPECT_EQ(m_msgs.log(), (QList<ScriptedMessages::Entry>{
                                {4, QStringLiteral("Descrição de Marca \"A\" não Informada")}}));
    EXPECT_TRUE(leg->isVisible());
    EXPECT_TRUE(editMarca->text().isEmpty());
    leg->CDS_Cargos.next();
    leg->Bt_SelecionarClick();
    EXPECT_EQ(editMarca->text(), QStringLiteral("B"));
    EXPECT_FALSE(leg->isVisible());
}

TEST_F(Legenda, SaveAndCloseWritesOnlyWhenChanged)
{
    // "A  = x" is readable but not how the form writes it, which would be " A = x". A needless
    // save would therefore change the bytes and be noticed.
    const QByteArray original = toCp1252(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\nA  = x\r\n FIM\r\n"));
    gravaBytes(arquivo(), original);
    {
        TFrm_ManutLeg leg;
        leg.MontarTabela();
        leg.BitBtn4Click();
        EXPECT_EQ(bytesDe(arquivo()), original); // nothing changed, nothing written
    }
    TFrm_ManutLeg leg;
    leg.MontarTabela();
    leg.CDS_Cargos.first();
    // Removing the only record counts as a change. The rewritten file has all three sections,
    // although the original had just one.
    leg.CDS_Cargos.remove();
    m_msgs.clear();
    leg.BitBtn4Click();
    EXPECT_EQ(m_msgs.texts(), QStringList({QStringLiteral("Legenda Atualizada Com Êxito")}));
    EXPECT_EQ(
        bytesDe(arquivo()),
        toCp1252(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n FIM\r\n >>>> LEGENDA DE LOTAÇÕES <<<\r\n"
                                " FIM\r\n >>>> LEGENDA DE SERVIDORES <<<\r\n FIM\r\n")));
}

TEST_F(Legenda, ExitCancelsPendingEditsBeforeClosing)
{
    escreve(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = x\r\n FIM\r\n"));
    TFrm_ManutLeg leg;
    leg.show();
    // An insert is left open, so the first exit cancels it and keeps the window; with nothing
    // pending, the second one closes it.
    leg.CDS_LOTACAO.append();
    leg.Sair1Click();
    EXPECT_TRUE(leg.isVisible());
    EXPECT_EQ(leg.CDS_LOTACAO.state(), ds::State::Browse);
    leg.Sair1Click();
    EXPECT_FALSE(leg.isVisible());
}

// What the operator does in the window: a new row shows at once; a row without a mark is not saved; a refused
// save keeps the window and its edits; closing with unsaved edits asks; a deletion asks first.
TEST_F(Legenda, TheWindowKeepsTheOperatorsEditsUntilTheyAreSavedOrDropped)
{
    const QByteArray original = toCp1252(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = x\r\n FIM\r\n"
                                                        " >>>> LEGENDA DE LOTAÇÕES <<<\r\n FIM\r\n"
                                                        " >>>> LEGENDA DE SERVIDORES <<<\r\n FIM\r\n"));
    gravaBytes(arquivo(), original);
    TFrm_ManutLeg leg;
    leg.show();
    leg.PageControl1->setCurrentWidget(leg.TS_Cargos);

    leg.BitBtn1->click(); // Incluir
    EXPECT_EQ(leg.DBGrid1->model()->rowCount(), 2);
    leg.BitBtn11->click(); // Gravar the blank row: posted with the dataset's message
    // Posting the blank row raises a message of its own; it is cleared so that the one counted
    // below is the refusal to save.
    m_msgs.clear();
    leg.BitBtn4->click(); // Gravar e Fechar
    ASSERT_EQ(m_msgs.log().size(), 1);
    EXPECT_EQ(m_msgs.log()[0].kind, 6);
    EXPECT_TRUE(leg.isVisible());
    EXPECT_EQ(bytesDe(arquivo()), original);

    // Excluir asks; No keeps the row.
    leg.CDS_Cargos.last();
    // The current record is the blank row, the one Excluir acts on. After the yes only A is left.
    m_msgs.clear();
    m_msgs.answer(mrNo);
    leg.BitBtn2->click();
    EXPECT_EQ(leg.CDS_Cargos.recordCount(), 2);
    EXPECT_EQ(m_msgs.log().size(), 1);
    m_msgs.answer(mrYes);
    leg.BitBtn2->click();
    EXPECT_EQ(leg.CDS_Cargos.recordCount(), 1);

    // A description the file cannot hold: refused, the window stays with the edit.
    leg.CDS_Cargos.appendRecord({"B", QStringLiteral("Diretoria → Sede")});
    // The appended row holds an arrow, which Windows-1252 lacks. The refusal must leave both rows
    // in the dataset, since the operator still has to correct this one.
    m_msgs.clear();
    leg.BitBtn4->click();
    EXPECT_TRUE(leg.isVisible());
    EXPECT_EQ(bytesDe(arquivo()), original);
    EXPECT_EQ(leg.CDS_Cargos.recordCount(), 2);

    // Closing with unsaved edits asks: No keeps the window closed without writing; Yes saves first.
    leg.CDS_Cargos.last();
    // Replacing the arrow text makes the row one the file can hold, so the yes given on closing
    // can lead to a real save.
    leg.CDS_Cargos.edit();
    leg.CDS_Cargos.fieldByName(QStringLiteral("Descricao"))->setAsString(QStringLiteral("Sede"));
    leg.CDS_Cargos.post();
    m_msgs.clear();
    m_msgs.answer(mrYes);
    leg.close();
    EXPECT_FALSE(leg.isVisible());
    EXPECT_EQ(m_msgs.log().first().kind, 1);
    EXPECT_TRUE(bytesDe(arquivo()).contains(" B = Sede"));

    // A second window starts from the file just saved and checks the other answer: it closes and
    // the new row is dropped.
    TFrm_ManutLeg outra;
    outra.show();
    outra.CDS_Cargos.appendRecord({"C", QStringLiteral("Nova")});
    m_msgs.clear();
    m_msgs.answer(mrNo);
    outra.close();
    EXPECT_FALSE(outra.isVisible());
    EXPECT_FALSE(bytesDe(arquivo()).contains("Nova"));
}

// Each page's description column takes the room the mark leaves, so a long description is read whole.
TEST_F(Legenda, TheDescriptionColumnTakesTheGridsWidth)
{
    escreve(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n A = CARGO EFETIVO DE NIVEL SUPERIOR\r\n FIM\r\n"
                           " >>>> LEGENDA DE LOTAÇÕES <<<\r\n L = LOTACAO DA SEDE\r\n FIM\r\n"
                           " >>>> LEGENDA DE SERVIDORES <<<\r\n S = SERVIDOR CEDIDO\r\n FIM\r\n"));
    TFrm_ManutLeg leg;
    leg.show();
    for (QWidget *pagina : {static_cast<QWidget *>(leg.TS_Cargos), static_cast<QWidget *>(leg.TS_Lotacoes),
                            static_cast<QWidget *>(leg.TS_Funcionarios)}) {
        leg.PageControl1->setCurrentWidget(pagina);
        // Layout and resize events have to be handled before the widths of the page just selected
        // are read.
        QApplication::processEvents();
        auto *grade = pagina->findChild<DBGrid *>();
        ASSERT_NE(grade, nullptr);
        const int descricao = grade->columnWidth(1);
        const QString texto = grade->model()->index(0, 1).data().toString();
        SCOPED_TRACE(texto.toStdString());
        EXPECT_GE(descricao, grade->fontMetrics().horizontalAdvance(texto));
        // The two columns together must fill the view, with two pixels of tolerance.
        EXPECT_GE(grade->columnWidth(0) + descricao, grade->viewport()->width() - 2);
    }
}

// Without a legend file, one is made from the marks in use in the month's tables.
TEST_F(Legenda, AMissingFileIsCreatedFromTheMarksInUse)
{
    const QString pasta = m_dir.path();
    auto tabela = [&](const char *nome, const QStringList &obs) {
        // The name joins month, table and extension, as in KRDD0105.JAN; the three tables share
        // one OBS field of 100 characters.
        auto t = xbase::Table::create(pasta + QStringLiteral("/KRDD01") + QLatin1String(nome) + ".JAN",
                                      {{"OBS", xbase::FieldType::Character, 100, 0}});
        for (const QString &o : obs)
            t->append({o});
    };
    // Table 05 carries the Cargos mark in the last of the 100 characters. The two equal rows give
    // one entry, and the empty one gives none.
    tabela("05", {QString(99, u'r') + QLatin1Char('C'), QString(), QString(99, u'r') + QLatin1Char('C')});
    // Table 06 carries the Lotações mark in characters 29 and 30, after 28 blanks. "sem marca" is
    // too short to reach them and adds nothing.
    tabela("06", {QString(28, u' ') + QStringLiteral("LT"), QStringLiteral("sem marca")});
    // Table 01 uses the same two characters for Servidores. These rows differ in the text before
    // the mark, and S is written twice.
    tabela("01", {QString(28, u' ') + QStringLiteral(" S"), QString(28, u'x') + QStringLiteral(" S")});
    ASSERT_TRUE(lg::criaArquivo(pasta, QStringLiteral("01"), QStringLiteral("JAN")));
    EXPECT_EQ(bytesDe(arquivo()),
              toCp1252(QStringLiteral(" >>>> LEGENDA DE CARGOS <<<\r\n C = NÃO DESIGNADO\r\n FIM\r\n"
                                      " >>>> LEGENDA DE LOTAÇÕES <<<\r\nLT = NÃO DESIGNADO\r\n FIM\r\n"
                                      " >>>> LEGENDA DE SERVIDORES <<<\r\n S = NÃO DESIGNADO\r\n"
                                      " S = NÃO DESIGNADO\r\n FIM\r\n")));
    EXPECT_FALSE(lg::criaArquivo(pasta, QStringLiteral("01"), QStringLiteral("JAN"))); // never replaced
    TFrm_ManutLeg leg;
    leg.MontarTabela();
    // "NÃO DESIGNADO", given to the marks of a new file, is treated as a description still to be
    // filled in.
    EXPECT_TRUE(TFrm_ManutLeg::temSemDescricao(leg.CDS_Cargos));
    // The file has S twice, but the reader keeps the first entry of a mark, so one row is loaded.
    EXPECT_EQ(linhas(leg.CDS_FUNCIONARIOS), QStringList{QStringLiteral("S|NÃO DESIGNADO")});
}

} // namespace
