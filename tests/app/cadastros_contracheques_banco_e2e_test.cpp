// The bank registration and payslip files as the operator reaches them: Arquivos › Arquivos Bancários, one
// format after the other on the bank page, each file read back by the reader written from its record tables;
// the payslip files' net pay of each servant is his LIQUIDO as python3-dbfread reads the payroll table.
#include "selecao_na_demo.h"

#include "ui/selection/frm_selecao_relatorios.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "krd_test_source_dir.h"
#include <algorithm>
#include <cmath>

namespace {

using CadastrosEContrachequesNaDemo = apptest::SelecaoNaDemo;

QJsonObject le(const char *leitor, const char *formato, const QString &arquivo)
{
    int rc = -1;
    const QString lido =
        apptest::executa(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/bank/") + QLatin1String(leitor),
                          QLatin1String(formato), arquivo},
                         &rc);
    EXPECT_EQ(rc, 0) << arquivo.toStdString() << lido.toStdString();
    return QJsonDocument::fromJson(lido.toUtf8()).object();
}

} // namespace

TEST_F(CadastrosEContrachequesNaDemo, EachRegistrationAndPayslipFileIsWrittenFromTheBankPage)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    menu(QStringLiteral("Cálculo da Folha"))->trigger();
    menu(QStringLiteral("Arquivos Bancários"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    QTemporaryDir saida;
    w->EditPastaArquivoBanco->setText(saida.path());
    w->MaskEditCodAgenciaPAGTOonline->setText(QStringLiteral("1234-5"));
    w->MaskEditContacorrentePAGTOonline->setText(QStringLiteral("12345-6"));
    w->MaskEditConvenioPAGTOonline->setText(QStringLiteral("123456"));
    w->MaskEditRemessaPAGTOonline->setText(QStringLiteral("1"));
    w->MaskEditDataArquivoPAGTOonline->setText(QStringLiteral("25012007"));
    w->MaskEditDataPagtoPAGTOonline->setText(QStringLiteral("31012007"));
    w->MaskEditProcesso->setText(QStringLiteral("12"));
    w->EditVinculosGrupo1->setText(QStringLiteral("12"));
    w->EditVinculosGrupo2->setText(QStringLiteral("3"));

    // Each servant of the month with a net pay, in cents, by the digits of his registration.
    const auto lidos =
        apptest::colunaLida(pasta() + QStringLiteral("KRDD0102.JAN"), QStringLiteral("LIQUIDO"));
    QHash<QString, qint64> liquidos;
    for (auto it = lidos.cbegin(); it != lidos.cend(); ++it)
        if (const qint64 c = std::llround(it.value().toDouble() * 100); c != 0)
            liquidos.insert(QString(it.key()).remove(QRegularExpression(QStringLiteral("\\D"))), c);
    ASSERT_FALSE(liquidos.isEmpty());

    const struct {
        int indice;
        const char *arquivo, *leitor, *formato;
    } casos[] = {
        {6, "MCIF460.TXT", "cadastro_reader.py", "mcif"},
        {7, "CADASTRO.TXT", "cadastro_reader.py", "cadastro"},
        {8, "CONJUGE.TXT", "cadastro_reader.py", "conjuge"},
        {9, "EDO001.TXT", "contracheque_reader.py", "edo"},
        {10, "CONTRACHEQUE.TXT", "contracheque_reader.py", "impressao"},
        {11, "CADFPG.TXT", "cadastro_reader.py", "fpg"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo);
        w->ComboBoxFormatoBanco->setCurrentIndex(c.indice);
        EXPECT_EQ(w->EditNomeArquivoBanco->text(), QLatin1String(c.arquivo));
        EXPECT_EQ(w->PanelCadastroBanco->isVisibleTo(w), c.indice != 8);
        EXPECT_EQ(w->ComboBoxFolhaBanco->isVisibleTo(w), c.indice == 7 || c.indice == 9 || c.indice == 10);
        mensagens->clear();
        w->BitBtnVisualizar->click();
        const QString arquivo = saida.path() + QLatin1Char('/') + QLatin1String(c.arquivo);
        ASSERT_TRUE(QFile::exists(arquivo)) << todas().toStdString();
        const QJsonObject resumo = le(c.leitor, c.formato, arquivo);
        const QJsonArray servidores = resumo.value(QStringLiteral("servants")).toArray();
        EXPECT_EQ(servidores.size(), liquidos.size());
        if (c.indice == 9) {
            QHash<QString, qint64> pagos;
            for (const QJsonValue &v : servidores)
                pagos.insert(
                    QString::number(qint64(v.toObject().value(QStringLiteral("matricula")).toDouble())),
                    qint64(v.toObject().value(QStringLiteral("liquido")).toDouble()));
            QHash<QString, qint64> esperado;
            for (auto it = liquidos.cbegin(); it != liquidos.cend(); ++it)
                esperado.insert(QString::number(it.key().toLongLong()), it.value());
            EXPECT_EQ(pagos, esperado);
        } else if (c.indice == 10) {
            QList<qint64> pagos, esperado = liquidos.values();
            for (const QJsonValue &v : servidores)
                pagos << qint64(v.toObject().value(QStringLiteral("liquido")).toDouble());
            std::sort(pagos.begin(), pagos.end());
            std::sort(esperado.begin(), esperado.end());
            EXPECT_EQ(pagos, esperado);
        }
    }

    // Without any bond list the registration file is refused before it exists.
    w->ComboBoxFormatoBanco->setCurrentIndex(6);
    for (QLineEdit *lista : {w->EditVinculosGrupo1, w->EditVinculosGrupo2, w->EditVinculosGrupo3})
        lista->clear();
    QFile::remove(saida.path() + QStringLiteral("/MCIF460.TXT"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_FALSE(QFile::exists(saida.path() + QStringLiteral("/MCIF460.TXT")));
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 4);
    EXPECT_EQ(mensagens->log().constLast().text, QStringLiteral("Você não Informou nemhum Vínculo"));
}
