// The SIM tables as the operator reaches them: Arquivos › Tabelas do SIM on the demo, the SIM page's code and
// version filled from the entity, the month's rows read back from the demo's tables by python3-dbfread and
// compared with its personnel and court data read the same way; the critique log shown in the viewer. And
// the month as an installation that reports to the court ends it: computed, closed, its items checked, then
// the tables: the headers and the items agree, so no differences statement.
#include "selecao_na_demo.h"

#include "platform/xbase/table.h"
#include "registry/frm_itemremuneratorio.h"
#include "ui/payroll/frm_folha.h"
#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "krd_test_source_dir.h"

namespace {

class TabelasSimNaDemo : public apptest::SelecaoNaDemo {};

// The registrations of the selected servants the court is told of: a row of court data and a department
// whose organ and budget unit are not "XX".
const char *kAgentes = R"(
import dbfread, json, sys
pasta = sys.argv[1]
def t(nome):
    return dbfread.DBF(pasta + nome, encoding='cp1252')
orgao = {}
for r in t('KRDW9906.DBF'):
    if r['STATUS'] == '1' and r['CODIGO'].strip() not in orgao:
        orgao[r['CODIGO'].strip()] = (r['CODORGAO'] or '').strip()[:2]
dados = {r['MATRICULA'].strip() for r in t('KRDW9915.DBF')}
def xx(codigo):
    return codigo in ('XX',)
saida = []
for p in t('KRDD0101.JAN'):
    m, lot = p['MATRICULA'].strip(), (p['LOTACAO'] or '').strip()
    if m not in dados or xx(orgao.get(lot[:3] + '000', '')) or xx(orgao.get(lot, '')):
        continue
    saida.append(m)
print(json.dumps(sorted(saida)))
)";

} // namespace

TEST_F(TabelasSimNaDemo, TheMonthsTablesHoldTheSelectedAgents)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Tabelas do SIM"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->PanelSIM->isVisibleTo(w));
    ASSERT_TRUE(w->PanelTabelasSIM->isVisibleTo(w));
    EXPECT_FALSE(w->EditCodMunicipio->text().isEmpty());
    const QString tabelas = dir.path() + QStringLiteral("/TORVAN/TABELAS_SIM");
    EXPECT_EQ(QDir::fromNativeSeparators(w->EditPastaTabelasSIM->text()), tabelas);

    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    EXPECT_TRUE(todas().contains(QStringLiteral("Tabelas do SIM de 01/2007"))) << todas().toStdString();

    int rc = -1;
    const QString lido = apptest::executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(KRD_TEST_SOURCE_DIR "/files/sim/tabelas_sim_reader.py"), tabelas, QStringLiteral("200701")},
        &rc);
    ASSERT_EQ(rc, 0) << lido.toStdString();
    const QJsonObject t = QJsonDocument::fromJson(lido.toUtf8()).object();
    QStringList ap;
    for (const QJsonValue &v : t.value(QStringLiteral("AP")).toArray())
        ap << v.toObject().value(QStringLiteral("MATRMUNICI")).toString();
    ap.sort();
    const QJsonArray esperado =
        QJsonDocument::fromJson(apptest::python(QString::fromLatin1(kAgentes), {pasta()}).toUtf8()).array();
    QStringList agentes;
    for (const QJsonValue &v : esperado)
        agentes << v.toString();
    ASSERT_FALSE(agentes.isEmpty());
    EXPECT_EQ(ap, agentes);
    EXPECT_FALSE(t.value(QStringLiteral("IR")).toArray().isEmpty());
    EXPECT_FALSE(t.value(QStringLiteral("CR")).toArray().isEmpty());

    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->isVisible());
    const QString criticas = Frm_VisualizarCriticas->mm_Criticas->toPlainText();
    EXPECT_TRUE(criticas.contains(QStringLiteral("TESTANDO GERAÇÃO DO AF")));
    // The critique listings of the kinds follow the run, each block closed by its totals.
    for (const char *titulo : {"ARQUIVO: Agentes Públicos Municipais", "ARQUIVO: Desligamento de Agentes Públicos",
                               "ARQUIVO: Reintegração de Agentes Públicos", "ARQUIVO: Itens Remuneratórios",
                               "ARQUIVO: Extinção de Itens Remuneratórios",
                               "ARQUIVO: Concessão de Itens Remuneratórios",
                               "ARQUIVO: Suspensão de Itens Remuneratórios", "ARQUIVO: Folha de Pagamento",
                               "ARQUIVO: Agentes Públicos da Folha"})
        EXPECT_TRUE(criticas.contains(QString::fromUtf8(titulo))) << titulo;
    EXPECT_GE(criticas.count(QStringLiteral("Registros Gravados: 0000")), 9);
    Frm_VisualizarCriticas->close();
}

TEST_F(TabelasSimNaDemo, AMonthClosedAndCheckedHasNoDifferences)
{
    ASSERT_NO_FATAL_FAILURE(loga());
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

    // The items the month pays, its fixed columns too, granted to every servant by the items' check.
    QAction *itens = menu(QString::fromUtf8("Itens Remuneratórios"));
    ASSERT_NE(itens, nullptr);
    QString primeira;
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta(), QStringLiteral("KRDD0101.JAN")), xbase::OpenMode::ReadOnly);
        primeira = t->value(1, t->fieldIndex(QStringLiteral("MATRICULA"))).toString().trimmed();
    }
    QStringList fim;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TFrm_CadItemRemuneratorio *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        // Any servant: the check runs on every servant of the window's list.
        w->ed_MATRICULA->setFocus();
        QTest::keyClicks(w->ed_MATRICULA, primeira.left(6));
        QTest::keyClick(w->ed_MATRICULA, Qt::Key_Return);
        ASSERT_TRUE(w->Bt_Checar->isEnabled()) << todas().toStdString();
        w->aoChecar = [&](TFrm_ChecarItemRemuneratorio &c) {
            mensagens->clear();
            c.bt_todosClick();
            fim = mensagens->texts();
        };
        w->Bt_Checar->click();
        w->close();
    });
    itens->trigger();
    ASSERT_FALSE(fim.isEmpty());
    EXPECT_NE(fim[0], QString::fromUtf8("Final do Processo. Com 0 evento(s) Adicionado(s)!"));

    menu(QStringLiteral("Tabelas do SIM"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    EXPECT_TRUE(todas().contains(QStringLiteral("Nenhuma diferença encontrada."))) << todas().toStdString();
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    const QString log = Frm_VisualizarCriticas->mm_Criticas->toPlainText();
    // The statement's heading only, with no payroll under it, and every amount conceded.
    EXPECT_TRUE(log.contains(QString::fromUtf8(" * DEMONSTRAÇÃO DE DIFERÊNÇAS ENCONTRADAS * ")));
    EXPECT_FALSE(log.contains(QString::fromUtf8("TOT. ORÇAMENTÁRIO NA FOLHA DE PAGAMENTO"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QString::fromUtf8("ITENS PAGOS SEM CONCESSÃO"))) << log.toStdString();
    Frm_VisualizarCriticas->close();
}
