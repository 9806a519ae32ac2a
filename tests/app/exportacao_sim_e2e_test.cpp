// The SIM tables' export as the operator reaches it: the copy folder chosen on the SIM page, Arquivos › Tabelas
// do SIM on the demo; the ".CPF" files of January under the court's tree of the installation root, read by the
// reader written from the court's layout and counted against the tables read by python3-dbfread, and their
// copies in the chosen folder.
#include "selecao_na_demo.h"

#include "ui/selection/frm_caminho_arquivo.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>

#include "krd_test_source_dir.h"

namespace {

class ExportacaoSimNaDemo : public apptest::SelecaoNaDemo {
protected:
    void TearDown() override
    {
        krd::PastaDestinoSIM().clear();
        SelecaoNaDemo::TearDown();
    }
};

// The rows of each table whose AM is the month, counted by an independent reader.
const char *kContagem = R"(
import dbfread, json, sys
pasta, am = sys.argv[1], sys.argv[2]
saida = {}
for k in ('AP', 'DS', 'RA', 'IR', 'ER', 'CR', 'SR', 'FP', 'AF'):
    n = sum(1 for r in dbfread.DBF(pasta + '/' + k + '.DBF', encoding='cp1252') if (r['AM'] or '').strip() == am)
    if n:
        saida[k] = n
print(json.dumps(saida))
)";

} // namespace

TEST_F(ExportacaoSimNaDemo, TheTablesRunWritesTheMonthsCpfFilesAndCopiesThem)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Tabelas do SIM"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelTabelasSIM->isVisibleTo(w));

    const QString copias = dir.path() + QStringLiteral("/PENDRIVE");
    QDir().mkpath(copias);
    EXPECT_TRUE(apptest::naJanela<TFrm_CaminhoArquivo>([&] { w->Bt_CaminhoArquivoSIM->click(); },
                                                       [&](TFrm_CaminhoArquivo &d) {
                                                           d.MemoCaminhoSIM->setPlainText(copias);
                                                           d.BtOk1->click();
                                                       }));

    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    const QString orgao = dir.path() + QStringLiteral("/TORVAN/SIM/123/2007/AAAA/");
    EXPECT_TRUE(todas().contains(QStringLiteral("Arquivos do SIM (.CPF) em ") + orgao)) << todas().toStdString();

    int rc = -1;
    const QString lido = apptest::executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/cpf_reader.py"), orgao + QStringLiteral("01")}, &rc);
    ASSERT_EQ(rc, 0) << lido.toStdString();
    const QJsonObject arquivos = QJsonDocument::fromJson(lido.toUtf8()).object();
    QJsonObject linhas;
    for (auto it = arquivos.begin(); it != arquivos.end(); ++it)
        linhas.insert(it.key().left(2), it.value().toArray().size());
    const QJsonObject tabelas = QJsonDocument::fromJson(
                                    apptest::python(QString::fromLatin1(kContagem),
                                                    {dir.path() + QStringLiteral("/TORVAN/TABELAS_SIM"),
                                                     QStringLiteral("200701")})
                                        .toUtf8())
                                    .object();
    ASSERT_TRUE(tabelas.contains(QStringLiteral("AP")));
    ASSERT_TRUE(tabelas.contains(QStringLiteral("AF")));
    EXPECT_EQ(linhas, tabelas);

    QStringList escritos = QDir(orgao + QStringLiteral("01")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(QDir(copias).entryList(QDir::Files, QDir::Name), escritos);
    EXPECT_TRUE(escritos.contains(QStringLiteral("AF200701.CPF")));
}
