// The leave and allowance windows on the demo, reached from the Cadastros menu after the launcher's login.
#include "app/programa.h"
#include "programa_na_demo.h"

#include "common/messages.h"
#include "data/dm_cad.h"
#include "platform/sql/query.h"
#include "platform/xbase/table.h"
#include "registry/frm_cadsubregistros.h"
#include "registry/frm_itemremuneratorio.h"
#include "startup/frm_acesso.h"
#include "startup/preparacao.h"
#include "ui/base/dbcontrols.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class Afastamentos : public apptest::ProgramaNaDemo {
public:
    QString arquivo(const char *nome) { return xbase::resolvePath(janela().PastaDados(), QLatin1String(nome)); }

    // Registration of the personnel table's row `n` (1-based).
    QString matricula(int n)
    {
        auto t = xbase::Table::open(arquivo("KRDD0101.JAN"), xbase::OpenMode::ReadOnly);
        return t->value(n, t->fieldIndex("MATRICULA")).toString().trimmed();
    }
    void gravaObs(const QString &mat, const QString &obs)
    {
        auto t = xbase::Table::open(arquivo("KRDD0102.JAN"), xbase::OpenMode::Shared);
        const int m = t->fieldIndex("MATRICULA");
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, m).toString().trimmed() == mat)
                t->setValue(r, t->fieldIndex("OBS"), obs);
    }

    // Opens the window of the menu entry and runs `passo` on it while it is modal, then closes it.
    template <class W> void naJanela(const QString &entrada, const std::function<void(W &)> &passo)
    {
        QAction *a = menu(entrada);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        bool operou = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!w) {
                ADD_FAILURE() << "the window is not the modal window";
                return;
            }
            passo(*w);
            if (w->membro().active() && w->membro().state() != ds::State::Browse)
                w->membro().cancel();
            w->close();
            operou = true;
        });
        a->trigger();
        EXPECT_TRUE(operou);
    }

    void entra()
    {
        ASSERT_NO_FATAL_FAILURE(loga());
        QCoreApplication::processEvents();
        ASSERT_FALSE(janela().PastaDados().isEmpty()) << todas().toStdString();
        mensagens->clear();
    }
};

void seleciona(TFrm_CadSubRegistro &w, const QString &matricula)
{
    w.ed_MATRICULA->setFocus();
    w.ed_MATRICULA->clear();
    QTest::keyClicks(w.ed_MATRICULA, matricula.left(6));
    QTest::keyClick(w.ed_MATRICULA, Qt::Key_Return);
}

TEST_F(Afastamentos, TheEmployeeIsChosenByRegistrationOrNameAndMissingOnesAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1), b = matricula(2);
    ASSERT_NE(a, b);
    naJanela<TFrm_CadAfastamento>("Afastamentos", [&](TFrm_CadAfastamento &w) {
        EXPECT_GT(w.Combo_FUNCIONARIO->count(), 1);
        EXPECT_FALSE(w.Bt_Retornar->isEnabled());
        // Nothing typed, nothing chosen: the button asks for one.
        w.Bt_Selecionar->setFocus();
        w.Bt_Selecionar->click();
        EXPECT_EQ(mensagens->texts().value(0), QString::fromUtf8("Informe MATRÍCULA ou NOME para Pesquisa!"));
        EXPECT_FALSE(w.selecionado());
        // Digits of an unknown registration.
        seleciona(w, QStringLiteral("999998"));
        EXPECT_EQ(mensagens->texts().value(1), QString::fromUtf8("Funcionário não Encontrado! Tente Novamente")) << todas().toStdString();
        EXPECT_TRUE(w.Bt_Selecionar->isEnabled());
        // The digits become the registration with its check digit.
        seleciona(w, a);
        EXPECT_EQ(w.ed_MATRICULA->text(), a);
        EXPECT_TRUE(w.selecionado());
        EXPECT_FALSE(w.ed_MATRICULA->isEnabled());
        EXPECT_TRUE(w.Bt_Retornar->isEnabled());
        EXPECT_FALSE(w.Edit_Nome->text().isEmpty());
        w.Bt_Retornar->click();
        EXPECT_TRUE(w.ed_MATRICULA->isEnabled());
        EXPECT_FALSE(w.membro().active());
        // A name chosen in the list overrides the registration typed before.
        int indice = -1;
        for (int i = 0; i < w.Combo_FUNCIONARIO->count(); ++i)
            if (w.Combo_FUNCIONARIO->itemText(i).mid(45, 8) == b)
                indice = i;
        ASSERT_GE(indice, 0);
        w.ed_MATRICULA->setText(a);
        w.Combo_FUNCIONARIO->setCurrentIndex(indice);
        w.Bt_Selecionar->click();
        EXPECT_EQ(w.ed_MATRICULA->text(), b);
        EXPECT_TRUE(w.selecionado());
    });
}

TEST_F(Afastamentos, ALeaveTakesTheSituationWordWithTheTagsAndItsDeletionTakesTheWordOut)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    gravaObs(a, QStringLiteral("COMISSIONADO/2"));
    naJanela<TFrm_CadAfastamento>("Afastamentos", [&](TFrm_CadAfastamento &w) {
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        sql::Query &q = w.membro();
        const int antes = q.recordCount();
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("CODAFAST")->setText(QString::fromUtf8("Licença Medica"));
        q.fieldByName("MESREF")->setText(QString::fromUtf8("Março"));
        mensagens->clear();
        // Without the dates and the movement code.
        EXPECT_FALSE(w.DataSetPostCad->execute() && q.state() == ds::State::Browse);
        EXPECT_EQ(mensagens->texts().value(0), QString::fromUtf8("Todos os Campos devem ser informados!!!"));
        EXPECT_EQ(q.state(), ds::State::Insert);
        q.fieldByName("DTINICIO")->setAsDate(QDate(2007, 1, 10));
        q.fieldByName("DTFIM")->setAsDate(QDate(2007, 1, 20));
        q.fieldByName("DTRETORNO")->setAsDate(QDate(2007, 1, 21));
        q.fieldByName("AFASTGFIP")->setAsString("P1");
        mensagens->clear();
        w.DataSetPostCad->execute();
        EXPECT_EQ(q.state(), ds::State::Browse) << todas().toStdString();
        EXPECT_EQ(q.recordCount(), antes + 1);
        EXPECT_EQ(apptest::colunaLida(arquivo("KRDD0102.JAN"), "OBS").value(a), QStringLiteral("MEDICA/2"));
        EXPECT_EQ(apptest::colunaLida(arquivo("KRDW9917.DBF"), "CODAFAST").value(a), QStringLiteral("15"));

        // Deleting it (confirmed) takes the word out and keeps the tag.
        mensagens->answer(krd::mrYes);
        mensagens->answer(krd::mrOk);
        w.DataSetDeleteCad->execute();
        EXPECT_EQ(q.recordCount(), antes);
        EXPECT_EQ(apptest::colunaLida(arquivo("KRDD0102.JAN"), "OBS").value(a), QStringLiteral("/2"));
    });
}

TEST_F(Afastamentos, ADismissedEmployeeGetsOnlyATerminationAndATerminationCodeNeedsNoDates)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    gravaObs(a, QStringLiteral("DEMISSAO/1"));
    naJanela<TFrm_CadAfastamento>("Afastamentos", [&](TFrm_CadAfastamento &w) {
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        sql::Query &q = w.membro();
        const int antes = q.recordCount();
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("CODAFAST")->setText(QString::fromUtf8("Licença Premio"));
        q.fieldByName("MESREF")->setText(QString::fromUtf8("Janeiro"));
        q.fieldByName("AFASTGFIP")->setAsString("I1"); // a termination code: no dates needed
        mensagens->clear();
        w.DataSetPostCad->execute();
        EXPECT_EQ(mensagens->texts().value(0),
                  QString::fromUtf8("O Funcionario foi DEMITIDO impossivel cadastra afastamento!!!"));
        EXPECT_EQ(q.state(), ds::State::Browse); // the edit was cancelled
        EXPECT_EQ(q.recordCount(), antes);
        // A termination is posted and the month record left as it is.
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("CODAFAST")->setText(QString::fromUtf8("Rescisão"));
        q.fieldByName("MESREF")->setText(QString::fromUtf8("Janeiro"));
        q.fieldByName("AFASTGFIP")->setAsString("I1");
        mensagens->clear();
        w.DataSetPostCad->execute();
        EXPECT_EQ(q.state(), ds::State::Browse) << todas().toStdString();
        EXPECT_EQ(q.recordCount(), antes + 1);
        EXPECT_EQ(apptest::colunaLida(arquivo("KRDD0102.JAN"), "OBS").value(a), QStringLiteral("DEMISSAO/1"));
        // Unsaved data refuses the return.
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        mensagens->clear();
        w.Bt_Retornar->click();
        EXPECT_EQ(mensagens->texts().value(0), QString::fromUtf8("Existem Dados Não Gravados "));
        EXPECT_TRUE(w.selecionado());
    });
}

TEST_F(Afastamentos, InParaibaNeitherFieldCheckRefusesAndTheActNumberNeedsEightCharacters)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    gravaObs(a, QString());
    janela().setUF(QStringLiteral("PB"));
    naJanela<TFrm_CadAfastamento>("Afastamentos", [&](TFrm_CadAfastamento &w) {
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        sql::Query &q = w.membro();
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("NUMDECRETO")->setAsString("12/2007");
        mensagens->clear();
        EXPECT_FALSE(w.DBEdit2Exit());
        EXPECT_EQ(mensagens->texts().value(0),
                  QString::fromUtf8("Campo deve ser preenchido com 8 digitos 4 para NÚMERO e 4 para o ANO Ex.:0001/2004"));
        q.fieldByName("NUMDECRETO")->setAsString("0012/2007");
        EXPECT_TRUE(w.DBEdit2Exit());
        // No type, no month, no dates: posted all the same.
        mensagens->clear();
        w.DataSetPostCad->execute();
        EXPECT_EQ(q.state(), ds::State::Browse) << todas().toStdString();
    });
}

TEST_F(Afastamentos, AllowancesArePostedThroughTheRecordChecksAndClosingLeavesOtherDatasetsOpen)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    // A dataset another window uses stays open when this window closes.
    DM_Cad->Qry_Cliente.open();
    naJanela<TFrm_CadDiarias>(QString::fromUtf8("Diárias"), [&](TFrm_CadDiarias &w) {
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        sql::Query &q = w.membro();
        const auto diaria = [&](int mes, const QDate &chegada, const QDate &pagamento) {
            EXPECT_TRUE(w.DataSetInsertCad->execute());
            q.fieldByName("ANODIARIAS")->setAsString("2007");
            q.fieldByName("MESDIARIAS")->setAsString(QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')));
            q.fieldByName("DTATO")->setAsDate(QDate(2007, 1, 2));
            q.fieldByName("DTINICIO")->setAsDate(QDate(2007, 1, 3));
            q.fieldByName("DTFIM")->setAsDate(chegada);
            q.fieldByName("DATEMPENHO")->setAsDate(pagamento);
            q.fieldByName("NUMDIARIAS")->setValue(2);
            q.fieldByName("VALDIARIAS")->setValue(50.0);
            q.fieldByName("VALOR")->setValue(100.0);
            mensagens->clear();
            w.DataSetPostCad->execute();
        };
        diaria(2, QDate(2007, 1, 5), QDate(2007, 2, 1));
        EXPECT_EQ(mensagens->texts().value(0),
                  QString::fromUtf8("O Mês da data de Chegada não pode ser Menor que a referência!"));
        q.cancel();
        diaria(1, QDate(2007, 1, 5), QDate(2007, 2, 1));
        EXPECT_EQ(q.state(), ds::State::Browse) << todas().toStdString();
        diaria(1, QDate(2007, 1, 6), QDate(2007, 2, 1));
        EXPECT_EQ(mensagens->texts().value(0), QString::fromUtf8("Data do Pagamento da diária duplicada!"));
        EXPECT_EQ(apptest::colunaLida(arquivo("KRDW9927.DBF"), "VALOR").value(a), QStringLiteral("100.0"));
        // The menu's "Retornar": a row in edit is cancelled, then back to choosing, then the window closes.
        w.Retornar1->trigger();
        EXPECT_EQ(q.state(), ds::State::Browse);
        EXPECT_TRUE(w.selecionado());
        w.Retornar1->trigger();
        EXPECT_FALSE(w.selecionado());
        w.Retornar1->trigger();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(DM_Cad->Qry_Cliente.active());
    EXPECT_FALSE(DM_Cad->Qry_Diarias.active());
    EXPECT_FALSE(DM_Cad->Qry_Diarias.sql().contains(QLatin1String(":MATRICULA"))); // its designed text is back
    DM_Cad->Qry_Cliente.close();
}

TEST_F(Afastamentos, TheItemsOfTheYearAreBuiltOnceAndTheActsCarriedOverFromTheYearBefore)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    QStringList fim;
    naJanela<TFrm_CadItemRemuneratorio>(QString::fromUtf8("Itens Remuneratórios"), [&](TFrm_CadItemRemuneratorio &w) {
        EXPECT_FALSE(w.Bt_Checar->isEnabled());
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        EXPECT_TRUE(w.Bt_Checar->isEnabled());
        w.aoChecar = [&](TFrm_ChecarItemRemuneratorio &c) {
            EXPECT_GT(c.Combo_ChecarItem_Matricula.size(), 1);
            mensagens->clear();
            c.bt_todosClick();
            fim = mensagens->texts();
        };
        w.Bt_Checar->click();
        ASSERT_EQ(fim.size(), 2) << fim.join("\n").toStdString();
        EXPECT_TRUE(fim[0].startsWith(QString::fromUtf8("Final do Processo. Com "))) << fim[0].toStdString();
        EXPECT_TRUE(fim[0].endsWith(QString::fromUtf8(" evento(s) Adicionado(s)!")));
        EXPECT_NE(fim[0], QString::fromUtf8("Final do Processo. Com 0 evento(s) Adicionado(s)!"));
        EXPECT_EQ(fim[1], QString::fromUtf8("Final do Processo. Com 0 evento(s) Alterados(s)!"));
        // The grid shows the items of the employee selected here, not of the last one built.
        sql::Query &q = w.membro();
        ASSERT_TRUE(q.active());
        EXPECT_GT(q.recordCount(), 0);
        for (q.first(); !q.eof(); q.next())
            EXPECT_EQ(q.fieldByName("MATRICULA")->asString().trimmed(), a);
        EXPECT_TRUE(w.ed_MATRICULA->text() == a);

        // An item whose code has no event is refused.
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("CODITEM")->setAsString("@@");
        mensagens->clear();
        w.DataSetPostCad->execute();
        EXPECT_EQ(mensagens->texts().value(0), QString::fromUtf8("A Checagem dos Itens não foi feita !"));
        EXPECT_EQ(q.state(), ds::State::Insert);
        q.cancel();
    });

    // Last year's table holds an act of one of the items; it is carried over, and nothing is added again.
    const QString itens = arquivo("KRDW9933.DBF");
    const QString anterior = janela().PastaDados() + QStringLiteral("/../2006");
    QDir().mkpath(anterior);
    const QString itensAnteriores = xbase::resolvePath(anterior, "KRDW9933.DBF");
    QFile::remove(itensAnteriores);
    ASSERT_TRUE(QFile::copy(itens, itensAnteriores));
    QString codigo, quem;
    {
        auto t = xbase::Table::open(itensAnteriores, xbase::OpenMode::Shared);
        // Last year knew only this one item, an event of a servant's (the fixed items the demo grants are
        // left out).
        const auto evento = [&](int r) {
            const QString c = t->value(r, t->fieldIndex("CODITEM")).toString().trimmed();
            return !c.isEmpty() && !QStringLiteral("KWY").contains(c.at(0));
        };
        for (int r = 1; r <= t->recordCount(); ++r)
            if (codigo.isEmpty() && evento(r)) {
                quem = t->value(r, t->fieldIndex("MATRICULA")).toString().trimmed();
                codigo = t->value(r, t->fieldIndex("CODITEM")).toString().trimmed();
                t->setValue(r, t->fieldIndex("NUMEXPCON"), QStringLiteral("123/2006"));
            } else {
                t->setDeleted(r, true);
            }
    }
    ASSERT_FALSE(codigo.isEmpty());
    {
        // This year's row of that item has no act yet (the demo grants each item with its act).
        auto t = xbase::Table::open(itens, xbase::OpenMode::Shared);
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, t->fieldIndex("MATRICULA")).toString().trimmed() == quem &&
                t->value(r, t->fieldIndex("CODITEM")).toString().trimmed() == codigo)
                t->setValue(r, t->fieldIndex("NUMEXPCON"), QString());
    }
    naJanela<TFrm_CadItemRemuneratorio>(QString::fromUtf8("Itens Remuneratórios"), [&](TFrm_CadItemRemuneratorio &w) {
        seleciona(w, quem);
        w.aoChecar = [&](TFrm_ChecarItemRemuneratorio &c) {
            mensagens->clear();
            c.bt_todosClick();
            fim = mensagens->texts();
        };
        w.Bt_Checar->click();
    });
    ASSERT_EQ(fim.size(), 2);
    EXPECT_EQ(fim[0], QString::fromUtf8("Final do Processo. Com 0 evento(s) Adicionado(s)!"));
    EXPECT_EQ(fim[1], QString::fromUtf8("Final do Processo. Com 1 evento(s) Alterados(s)!"));
    int comAto = 0;
    {
        auto t = xbase::Table::open(itens, xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, t->fieldIndex("NUMEXPCON")).toString().trimmed() == QStringLiteral("123/2006")) {
                ++comAto;
                EXPECT_EQ(t->value(r, t->fieldIndex("MATRICULA")).toString().trimmed(), quem);
                EXPECT_EQ(t->value(r, t->fieldIndex("CODITEM")).toString().trimmed(), codigo);
            }
    }
    EXPECT_EQ(comAto, 1);
}

// An item typed in the window belongs to the servant chosen there: it is written with his registration and
// shown again when he is chosen the next time.
TEST_F(Afastamentos, AnItemTypedInTheWindowIsKeptUnderTheChosenServant)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    naJanela<TFrm_CadItemRemuneratorio>(QString::fromUtf8("Itens Remuneratórios"), [&](TFrm_CadItemRemuneratorio &w) {
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        sql::Query &q = w.membro();
        const int antes = q.recordCount();
        EXPECT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("CODITEM")->setAsString(QStringLiteral("01"));
        mensagens->clear();
        EXPECT_TRUE(w.DataSetPostCad->execute()) << todas().toStdString();
        EXPECT_EQ(q.state(), ds::State::Browse);
        EXPECT_EQ(apptest::colunaLida(arquivo("KRDW9933.DBF"), "CODITEM").value(a), QStringLiteral("01"));
        w.Bt_RetornarClick();
        seleciona(w, a);
        EXPECT_EQ(w.membro().recordCount(), antes + 1);
    });
}

// Another workstation saves a servant's item while it is being changed here: nothing is written over it, and
// the operator is told in Portuguese.
TEST_F(Afastamentos, AnItemSavedByAnotherWorkstationMeanwhileIsNotWrittenOver)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    const auto numeroNoArquivo = [&](const QString &numero) {
        auto t = xbase::Table::open(arquivo("KRDW9933.DBF"), xbase::OpenMode::Shared);
        const QList<int> r = t->find({t->fieldIndex("MATRICULA"), t->fieldIndex("CODITEM")}, {a, "01"});
        if (r.size() != 1)
            return QString();
        if (!numero.isEmpty())
            t->setValue(r.first(), t->fieldIndex("NUMEXPCON"), numero);
        return t->value(r.first(), t->fieldIndex("NUMEXPCON")).toString().trimmed();
    };
    {
        auto t = xbase::Table::open(arquivo("KRDW9933.DBF"), xbase::OpenMode::Shared);
        QList<QVariant> v(t->fields().size());
        v[t->fieldIndex("MATRICULA")] = a;
        v[t->fieldIndex("CODITEM")] = QStringLiteral("01");
        t->append(v);
    }
    naJanela<TFrm_CadItemRemuneratorio>(QString::fromUtf8("Itens Remuneratórios"), [&](TFrm_CadItemRemuneratorio &w) {
        seleciona(w, a);
        sql::Query &itens = w.membro();
        ASSERT_TRUE(itens.locate("CODITEM", QStringLiteral("01")));
        ASSERT_EQ(numeroNoArquivo(QStringLiteral("999")), QStringLiteral("999"));
        itens.edit();
        itens.fieldByName("NUMEXPCON")->setAsString(QStringLiteral("123"));
        mensagens->clear();
        EXPECT_FALSE(w.DataSetPostCad->execute());
        EXPECT_TRUE(mensagens->texts().value(0).contains(QString::fromUtf8("alterado em outra estação")))
            << todas().toStdString();
        EXPECT_EQ(numeroNoArquivo(QString()), QStringLiteral("999"));
        // Chosen again, the servant's item shows what was saved, and a change of it is written.
        itens.cancel();
        w.Bt_RetornarClick();
        seleciona(w, a);
        ASSERT_TRUE(w.membro().locate("CODITEM", QStringLiteral("01")));
        EXPECT_EQ(w.membro().fieldByName("NUMEXPCON")->asString().trimmed(), QStringLiteral("999"));
        w.membro().edit();
        w.membro().fieldByName("NUMEXPCON")->setAsString(QStringLiteral("123"));
        EXPECT_TRUE(w.DataSetPostCad->execute()) << todas().toStdString();
        EXPECT_EQ(numeroNoArquivo(QString()), QStringLiteral("123"));
    });
}

TEST_F(Afastamentos, ItemsWithoutACodeAreRemovedAfterTheQuestion)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    {
        auto t = xbase::Table::open(arquivo("KRDW9933.DBF"), xbase::OpenMode::Shared);
        for (int i = 0; i < 2; ++i) {
            QList<QVariant> v(t->fields().size());
            v[t->fieldIndex("MATRICULA")] = a;
            t->append(v);
        }
    }
    naJanela<TFrm_CadItemRemuneratorio>(QString::fromUtf8("Itens Remuneratórios"), [&](TFrm_CadItemRemuneratorio &w) {
        seleciona(w, a);
        mensagens->clear();
        mensagens->answer(krd::mrCancel);
        w.Button1->click();
        EXPECT_EQ(mensagens->texts().value(0),
                  QString::fromUtf8("Deseja Excluir 002 Item(ns) Remuneratorio(s) Indefinido(s) neste Funcionário?"));
        EXPECT_TRUE(w.selecionado());
        mensagens->answer(krd::mrOk);
        w.Button1->click();
        EXPECT_FALSE(w.selecionado());
        seleciona(w, a);
        mensagens->clear();
        w.Button1->click();
        EXPECT_EQ(mensagens->texts().value(0),
                  QString::fromUtf8("Não Existem Itens Remuneratórios Indefinidos Para Este Funcionário!"));
    });
}

TEST_F(Afastamentos, AVacationNeedsItsEnjoymentPeriodAndTheReturnAsksAboutUnsavedRows)
{
    ASSERT_NO_FATAL_FAILURE(entra());
    const QString a = matricula(1);
    naJanela<TFrm_CadFerias>(QString::fromUtf8("Férias"), [&](TFrm_CadFerias &w) {
        seleciona(w, a);
        ASSERT_TRUE(w.selecionado());
        sql::Query &q = w.membro();
        const int antes = q.recordCount();
        ASSERT_TRUE(w.DataSetInsertCad->execute());
        q.fieldByName("AQUIS1")->setAsDate(QDate(2006, 1, 1));
        q.fieldByName("AQUIS2")->setAsDate(QDate(2006, 12, 31));
        mensagens->clear();
        w.DataSetPostCad->execute();
        EXPECT_EQ(mensagens->texts().value(0), QString::fromUtf8("Período de gozo  deve ser informado!!!"));
        EXPECT_EQ(q.state(), ds::State::Insert);
        q.fieldByName("GOZO1")->setAsDate(QDate(2007, 1, 2));
        q.fieldByName("GOZO2")->setAsDate(QDate(2007, 1, 31));
        // "Retornar" asks; any answer but No posts the row.
        mensagens->clear();
        mensagens->answer(krd::mrYes);
        w.Bt_Retornar->click();
        EXPECT_EQ(mensagens->texts().value(0),
                  QString::fromUtf8("Existem dados não gravados. Deseja confirmar as alterações!!!"));
        EXPECT_FALSE(w.selecionado()) << todas().toStdString();
        seleciona(w, a);
        EXPECT_EQ(w.membro().recordCount(), antes + 1);
    });
}

} // namespace

TEST_F(Afastamentos, TheWindowsFitTheWorkAreaWhateverTheirListsHold)
{
    // A list of long captions (the leave's SEFIP movements) made the leave window wider than the screen, its
    // first labels and last buttons out of sight: each window takes the work area's width, no more.
    ASSERT_NO_FATAL_FAILURE(entra());
    const int largura = janela().painelTrabalho().width();
    const auto confere = [&](QWidget &w) {
        QApplication::processEvents();
        EXPECT_LE(w.minimumSizeHint().width(), largura) << w.windowTitle().toStdString();
        EXPECT_LE(w.width(), largura) << w.windowTitle().toStdString();
    };
    naJanela<TFrm_CadAfastamento>("Afastamentos", [&](TFrm_CadAfastamento &w) {
        confere(w);
        // The open list still shows its longest caption whole.
        EXPECT_GE(w.DBComboBox3->view()->minimumWidth(), w.DBComboBox3->view()->sizeHintForColumn(0));
    });
    naJanela<TFrm_CadDiarias>(QString::fromUtf8("Diárias"), [&](TFrm_CadDiarias &w) { confere(w); });
    naJanela<TFrm_CadFerias>(QString::fromUtf8("Férias"), [&](TFrm_CadFerias &w) { confere(w); });
}
