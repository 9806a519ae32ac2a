// The SEFIP file as the operator reaches it: Arquivos › SEFIP, the page filled, the month's file read back by
// the reader written from the record tables and compared with the payroll and personnel tables as
// python3-dbfread reads them; the critique log shown in the viewer; bad inputs refused with no file.
#include "selecao_na_demo.h"

#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "krd_test_source_dir.h"

namespace {

class SefipNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga());
        // INSS and REMUNTOT are what Folha › Cálculo da Folha leaves in the payroll table.
        menu(QStringLiteral("Cálculo da Folha"))->trigger();
        ASSERT_TRUE(todas().contains(QStringLiteral("Recálculo Completo concluído"))) << todas().toStdString();
        QAction *a = menu(QStringLiteral("SEFIP"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(w->PanelSEFIP->isVisibleTo(w));
        w->MaskEditNomeRespSEFIP->setText(QStringLiteral("MARIA DO SOCORRO"));
        w->MemoCaminhoSEFIP->setText(saida.path());
        arquivo = saida.path() + QStringLiteral("/SEFIP.RE");
    }
    TFrm_SelecaoRelatorios *w = nullptr;
    QTemporaryDir saida;
    QString arquivo;
};

// Per PIS/PASEP of a servant who contributes to the general regime this month, his remuneration in cents,
// and the month's family allowance of those servants, read from the tables by python3-dbfread.
const char *kEsperado = R"(
import dbfread, json, sys
pessoal = {r['MATRICULA']: r for r in dbfread.DBF(sys.argv[1], encoding='cp1252')}
remun, salfam = {}, 0
for f in dbfread.DBF(sys.argv[2], encoding='cp1252'):
    p = pessoal[f['MATRICULA']]
    pis = (p['PISPASEP'] or '').strip()
    if not f['INSS'] or not pis:
        continue
    remun[pis] = remun.get(pis, 0) + int(round(f['REMUNTOT'] * 100))
    salfam += int(round(f['SALFAM'] * 100))
print(json.dumps({'remun': remun, 'salfam': salfam}))
)";

} // namespace

TEST_F(SefipNaDemo, TheMonthsFileDeclaresEachContributorsRemuneration)
{
    // The company's codes come from the entity's complement.
    EXPECT_EQ(w->MaskEditCOD_CNAE_SEFIP->text(), QStringLiteral("8411600"));
    EXPECT_EQ(w->MaskEditCOD_FPASGPS_SEFIP->text(), QStringLiteral("582"));
    EXPECT_EQ(w->MaskEditCOD_GPS_SEFIP->text(), QStringLiteral("2402"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    EXPECT_TRUE(todas().contains(QStringLiteral("Erros: 0     Avisos: 0"))) << todas().toStdString();

    int rc = -1;
    const QString lido = apptest::executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/statutory/sefip_reader.py"), arquivo}, &rc);
    ASSERT_EQ(rc, 0) << lido.toStdString();
    const QJsonObject f = QJsonDocument::fromJson(lido.toUtf8()).object();
    const QJsonObject e =
        QJsonDocument::fromJson(apptest::python(QString::fromLatin1(kEsperado),
                                                {pasta() + QStringLiteral("KRDD0101.JAN"), folha("JAN")})
                                    .toUtf8())
            .object();
    ASSERT_FALSE(e.isEmpty());

    QJsonObject declarado;
    for (const QJsonValue &v : f.value(QStringLiteral("workers")).toArray()) {
        const QJsonObject t = v.toObject();
        EXPECT_NE(t.value(QStringLiteral("category")).toString(), QStringLiteral("00"));
        declarado.insert(t.value(QStringLiteral("pis")).toString(), t.value(QStringLiteral("remuneration")));
    }
    ASSERT_FALSE(declarado.isEmpty());
    EXPECT_EQ(declarado, e.value(QStringLiteral("remun")).toObject());
    const QJsonObject empresa = f.value(QStringLiteral("company")).toObject();
    EXPECT_EQ(empresa.value(QStringLiteral("family_allowance")).toInteger(),
              e.value(QStringLiteral("salfam")).toInteger());
    EXPECT_EQ(f.value(QStringLiteral("header")).toObject().value(QStringLiteral("competence")).toString(),
              QStringLiteral("200701"));

    // The run's critique log is shown.
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->isVisible());
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(
        QStringLiteral("ARQUIVO DE CRÍTICA - GERAÇÃO SEFIP")));
    Frm_VisualizarCriticas->close();
}

TEST_F(SefipNaDemo, ARefusedRunLeavesNoFile)
{
    struct Caso {
        QLineEdit *campo;
        const char *valor;
        const char *mensagem;
    } casos[] = {
        {w->MaskEditNomeRespSEFIP, "", "CONTATO NÃO INFORMADO."},
        {w->MaskEditCOD_GPS_SEFIP, "", "COD. GPS NÃO INFORMADO."},
        {w->EditSEFIP, "../SEFIP.RE", "Nome de arquivo inválido"},
        {w->MemoCaminhoSEFIP, "", "A pasta \"\" não existe."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        const QString antes = c.campo->text();
        c.campo->setText(QString::fromUtf8(c.valor));
        mensagens->clear();
        w->BitBtnVisualizar->click();
        EXPECT_FALSE(QFile::exists(arquivo));
        ASSERT_FALSE(mensagens->log().isEmpty());
        EXPECT_EQ(mensagens->log().constLast().kind, 4) << todas().toStdString();
        EXPECT_TRUE(todas().contains(QString::fromUtf8(c.mensagem))) << todas().toStdString();
        c.campo->setText(antes);
    }
    // A late collection asks for its date, and a date must exist.
    w->RGIndRecINSSSEFIP->setCurrentIndex(1);
    w->MaskEditDTRecINSSSEFIP->setText(QStringLiteral("31022007"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(todas(), QStringLiteral("A data de recolhimento da Previdência não é uma data válida (DDMMAAAA): "
                                      "\"31022007\"."));
    // The database folder is not a place for the file.
    w->MaskEditDTRecINSSSEFIP->setText(QStringLiteral("20022007"));
    w->MemoCaminhoSEFIP->setText(pasta());
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_TRUE(todas().startsWith(QStringLiteral("O arquivo não pode ser gravado na pasta do banco de dados: ")))
        << todas().toStdString();
    EXPECT_FALSE(QFile::exists(pasta() + QStringLiteral("SEFIP.RE")));
}

// Competence 13 keeps its own critique log beside the month's, whatever the run finds.
TEST_F(SefipNaDemo, TheThirteenthCompetenceKeepsItsOwnLog)
{
    const QString logMes = pasta() + QStringLiteral("CRITICAS/SEFIP_200701.TXT");
    const QString log13 = pasta() + QStringLiteral("CRITICAS/SEFIP_200713.TXT");
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_TRUE(QFile::exists(logMes)) << todas().toStdString();
    if (Frm_VisualizarCriticas)
        Frm_VisualizarCriticas->close();
    QFile mes(logMes);
    ASSERT_TRUE(mes.open(QIODevice::ReadOnly));
    const QByteArray antes = mes.readAll();
    mes.close();

    w->EditSEFIP->setText(QStringLiteral("SEFIP13.RE"));
    w->RGIndRec13oSEFIP->setCurrentIndex(1);
    w->CBTIPO13SEFIP->setCurrentIndex(4);
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_TRUE(QFile::exists(log13)) << todas().toStdString();
    ASSERT_TRUE(mes.open(QIODevice::ReadOnly));
    EXPECT_EQ(mes.readAll(), antes);
    if (Frm_VisualizarCriticas)
        Frm_VisualizarCriticas->close();
}
