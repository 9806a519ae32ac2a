// The MANAD and RAIS files as the operator reaches them: Arquivos › MANAD and Arquivos › RAIS, the page filled,
// the file read back by the reader written from the layout's tables and compared with the payroll table as
// python3-dbfread reads it, the critique log shown in the viewer, the responsible party kept in the
// installation's file, no index of a shared table built or touched.
#include "selecao_na_demo.h"

#include "common/cp1252.h"
#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

// Logs in and runs the payroll calculation before each test, then offers helpers that fill the
// page, parse the generated file and read the same month straight from the table. The expected
// amounts thus come from a separate reader of the table, not from the program being tested.
class ArquivosFederaisNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        // A fatal failure inside loga() ends only loga() itself; the macro makes SetUp stop too,
        // so the menu is not used without a login.
        ASSERT_NO_FATAL_FAILURE(loga());
        // REMUNTOT is what Folha › Cálculo da Folha leaves in the payroll table.
        menu(QStringLiteral("Cálculo da Folha"))->trigger();
        ASSERT_TRUE(todas().contains(QStringLiteral("Recálculo Completo concluído"))) << todas().toStdString();
        ASSERT_TRUE(saida.isValid());
    }

    // Triggers the menu entry and hands back the window it leaves in Frm_SelecaoRelatorios, with
    // the responsible party filled in. The checks are EXPECT because ASSERT needs a function
    // returning void, so a null result reaches the caller, which has to assert on it before use.
    TFrm_SelecaoRelatorios *abre(const char *entrada)
    {
        QAction *a = menu(QLatin1String(entrada));
        EXPECT_NE(a, nullptr) << entrada;
        if (!a)
            return nullptr;
        a->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(w->PanelResponsavelArquivos->isVisibleTo(w));
            // The accented letters matter: the MANAD test looks for this same name in TORVAN.INI
            // after converting it from Windows-1252.
            w->EditRespNome->setText(QStringLiteral("JOSÉ DA CONCEIÇÃO"));
            w->EditRespCargo->setText(QStringLiteral("CONTADOR"));
            w->EditRespData->setText(QStringLiteral("15012007"));
            w->EditRespCNPJ->setText(QStringLiteral("11222333000181"));
            w->EditRespLogradouro->setText(QStringLiteral("RUA DAS FLORES"));
            w->EditRespBairro->setText(QStringLiteral("CENTRO"));
            w->EditRespMunicipio->setText(QStringLiteral("FORTALEZA"));
            w->EditRespUF->setText(QStringLiteral("CE"));
            w->EditRespRazaoSocial->setText(QStringLiteral("CONTABILIDADE EXEMPLO LTDA"));
            w->EditRespCEP->setText(QStringLiteral("60000000"));
            w->EditRespEmail->setText(QStringLiteral("contador@exemplo.com.br"));
        }
        return w;
    }

    // Runs one of the Python readers of the source tree on the file and parses the JSON it prints.
    // Output that is not a JSON object gives an empty object, so callers assert that the lists
    // they loop over are not empty.
    QJsonObject le(const char *leitor, const QString &arquivo)
    {
        // Starting at -1 makes a run that never sets the exit code fail the check below.
        int rc = -1;
        const QString lido = apptest::executa(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/") + QLatin1String(leitor), arquivo}, &rc);
        EXPECT_EQ(rc, 0) << lido.toStdString();
        return QJsonDocument::fromJson(lido.toUtf8()).object();
    }

    // REMUNTOT in cents per registration of a month's payroll table, as python3-dbfread reads it.
    QJsonObject remuneracoes(const char *mes)
    {
        // The rounding comes before int() because the product is a binary float: 1.15 * 100 gives
        // 114.99999999999999, which int() alone would cut to 114 instead of 115.
        const char *script = R"(
import dbfread, json, sys
print(json.dumps({r['MATRICULA'].strip(): int(round(r['REMUNTOT'] * 100))
                  for r in dbfread.DBF(sys.argv[1], encoding='cp1252')}))
)";
        return QJsonDocument::fromJson(apptest::python(QString::fromLatin1(script), {folha(mes)}).toUtf8()).object();
    }

    // The fixture is built anew for each test, so each gets its own output folder, removed with
    // its files when the fixture is destroyed.
    QTemporaryDir saida;
};

} // namespace

// Generates January alone and compares it with the payroll table, then uses the same open window
// for two refusals. Each refusal depends on the fields left by the step before it.
TEST_F(ArquivosFederaisNaDemo, TheManadFileSummarisesEachDeclaredServantsPay)
{
    TFrm_SelecaoRelatorios *w = abre("MANAD");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelMANAD->isVisibleTo(w));
    EXPECT_FALSE(w->PanelRAIS->isVisibleTo(w));
    // With January at both ends, every summary must carry 012007 and one month's payroll table is
    // enough for the comparison.
    w->ComboBox_MesInicioMANAD->setCurrentText(QStringLiteral("JAN"));
    w->ComboBox_MesFimMANAD->setCurrentText(QStringLiteral("JAN"));
    w->MemoCaminhoMANAD->setText(saida.path());
    const QString arquivo = saida.path() + QStringLiteral("/MANAD.TXT");
    // Emptied so that the last message checked below belongs to this run and not to the login or
    // the calculation.
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();

    const QJsonObject f = le("manad_reader.py", arquivo);
    const QJsonObject folhaJan = remuneracoes("JAN");
    ASSERT_FALSE(folhaJan.isEmpty());
    const QJsonArray resumos = f.value(QStringLiteral("summaries")).toArray();
    // An empty list would let the loop pass without comparing anything.
    ASSERT_FALSE(resumos.isEmpty());
    for (const QJsonValue &v : resumos) {
        const QJsonObject s = v.toObject();
        const QString matricula = s.value(QStringLiteral("servant")).toString();
        EXPECT_EQ(s.value(QStringLiteral("competence")).toString(), QStringLiteral("012007"));
        // Both sides are in cents: a REMUNTOT of 1234.56 is read as 123456 and the file must total
        // the same. A registration the table lacks reads as 0, so a servant with pay in the file
        // but no row in the table fails here.
        EXPECT_EQ(s.value(QStringLiteral("total")).toInteger(), folhaJan.value(matricula).toInteger()) << matricula.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("earnings")).toInteger(), s.value(QStringLiteral("total")).toInteger())
            << matricula.toStdString();
    }
    // The reader groups records by register code, each record an array of its fields. Indexes
    // count from zero, so [8] is the ninth element.
    const QJsonArray zero = f.value(QStringLiteral("registers")).toObject().value(QStringLiteral("0000")).toArray();
    EXPECT_EQ(zero[0].toArray()[8].toString(), QStringLiteral("2399999"));
    // Day, month and year run together: 31 January 2007, the last day of the only month chosen.
    EXPECT_EQ(zero[0].toArray()[13].toString(), QStringLiteral("31012007"));

    // The log is shown; the responsible party typed is now the installation's.
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->isVisible());
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(
        QStringLiteral("ARQUIVO DE CRÍTICA - CRITICAS MANAD")));
    Frm_VisualizarCriticas->close();
    // In this file the value stands before the equals sign and its label after it, so the name is
    // looked for at the left. The bytes are converted from Windows-1252 first, or the accents
    // would not match.
    QFile ini(dir.path() + QStringLiteral("/TORVAN/INS/TORVAN.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(krd::fromCp1252(ini.readAll()).contains(QStringLiteral("JOSÉ DA CONCEIÇÃO= RESPONSÁVEL NOME")));

    // A period that runs backwards is refused before any file is made.
    QFile::remove(arquivo);
    // The final month is still JAN, so the period now runs from March to January.
    w->ComboBox_MesInicioMANAD->setCurrentText(QStringLiteral("MAR"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QFile::exists(arquivo));
    // The whole text is compared, so any further message in the log would fail the test.
    EXPECT_EQ(todas(), QStringLiteral("O mês inicial do arquivo MANAD não pode ser posterior ao mês final."));

    // So is a responsible party without its date.
    w->ComboBox_MesInicioMANAD->setCurrentText(QStringLiteral("JAN"));
    w->EditRespData->clear();
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(todas(), QStringLiteral("O arquivo MANAD não foi gerado: corrija os dados do responsável pelo arquivo "
                                      "(data não informada)."));
}

// Notes the index files and two tables' times, generates the file, compares it with the payroll
// table and then looks at the folder again.
TEST_F(ArquivosFederaisNaDemo, TheRaisFileDeclaresEachServantsMonthAndTouchesNoIndex)
{
    // Collects paths, so comparing two calls shows an index file that was added or removed in
    // between.
    auto indices = [&] {
        QStringList l;
        for (QDirIterator it(pasta(), {QStringLiteral("*.MDX"), QStringLiteral("*.mdx"), QStringLiteral("*.CDX")},
                             QDir::Files);
             it.hasNext();)
            l << it.next();
        return l;
    };
    const QStringList antes = indices();
    // Taken after SetUp's calculation and before the page opens, so the comparison at the end
    // covers only the RAIS work.
    const QDateTime rescisoes = QFileInfo(pasta() + QStringLiteral("KRDD0128.DBF")).lastModified(),
                    complemento = QFileInfo(pasta() + QStringLiteral("KRDW9915.DBF")).lastModified();

    TFrm_SelecaoRelatorios *w = abre("RAIS");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelRAIS->isVisibleTo(w));
    w->MemoCaminhoRAIS->setText(saida.path());
    const QString arquivo = saida.path() + QStringLiteral("/RAIS.TXT");
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    // constLast() must not be called on an empty list, so the test stops here if no message came.
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    EXPECT_TRUE(todas().contains(QStringLiteral("Geração da RAIS Ano-Base 2007 concluída com "))) << todas().toStdString();

    const QJsonObject f = le("rais_reader.py", arquivo);
    const QJsonObject folhaJan = remuneracoes("JAN");
    const QJsonArray servidores = f.value(QStringLiteral("servants")).toArray();
    ASSERT_FALSE(servidores.isEmpty());
    for (const QJsonValue &v : servidores) {
        const QJsonObject s = v.toObject();
        QString matricula = s.value(QStringLiteral("company_info")).toString();
        // The registration may carry a final R in this field, which the payroll table's key does
        // not have: "000123R" must be looked up as "000123".
        if (matricula.endsWith(u'R'))
            matricula.chop(1);
        // The field is text padded with zeros, so "000123456" becomes 123456 cents before it is
        // compared.
        EXPECT_EQ(s.value(QStringLiteral("remuneration_jan")).toString().toLongLong(),
                  folhaJan.value(matricula).toInteger())
            << matricula.toStdString();
        // Compared as text, so February must be exactly nine zeros and not merely a zero amount.
        EXPECT_EQ(s.value(QStringLiteral("remuneration_feb")).toString(), QStringLiteral("000000000"));
    }
    // The number typed in abre() must come out with all its 14 digits.
    EXPECT_EQ(f.value(QStringLiteral("responsible")).toObject().value(QStringLiteral("responsible_cnpj")).toString(),
              QStringLiteral("11222333000181"));

    // The report, kept in the database folder under its counter, is shown.
    EXPECT_TRUE(QFile::exists(pasta() + QStringLiteral("20070101.RAI")));
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(
        QStringLiteral("RELATÓRIO DE CRÍTICAS DA RAIS")));
    Frm_VisualizarCriticas->close();

    // No index made, none left, the lookup tables untouched.
    EXPECT_EQ(indices(), antes);
    EXPECT_EQ(QFileInfo(pasta() + QStringLiteral("KRDD0128.DBF")).lastModified(), rescisoes);
    EXPECT_EQ(QFileInfo(pasta() + QStringLiteral("KRDW9915.DBF")).lastModified(), complemento);
}
