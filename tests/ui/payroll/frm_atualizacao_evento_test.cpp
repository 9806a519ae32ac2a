#include "ui/payroll/frm_atualizacao_evento.h"

#include "payroll/mes_fixture.h"

#include "platform/xbase/io.h"
#include "registry/frm_proventos.h"
#include "ui/base/ui_test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The demo month of five servants; the first two hold event "01" at 200 in slot 1.
class JanelaAtualizacao : public payrolltest::DemoComModulos {
protected:
    void SetUp() override
    {
        uitest::ensureApp();
        ASSERT_NO_FATAL_FAILURE(preparaDemo({5, 1, 7}));
        for (int s = 0; s < 5; ++s)
            slot1(s, s < 2 ? "01" : "52", 200);
        janela = std::make_unique<TFrm_AtualizacaoEvento>();
    }
    void TearDown() override
    {
        xbase::io::setFaultHook({});
        janela.reset();
        DemoComModulos::TearDown();
    }
    QString caminho() const
    {
        return demo.databaseFolder + QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") +
               demo.mes;
    }
    void slot1(int s, const char *codigo, double valor)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QFileInfo(caminho()).fileName());
        t.open();
        t.setRecNo(s + 1);
        t.edit();
        t.fieldByName("COD1")->setValue(QLatin1String(codigo));
        t.fieldByName("VALOR1")->setValue(valor);
        t.post();
    }
    QByteArray bytes()
    {
        QFile f(caminho());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    void informa(const char *codigo, int tipo, const char *numero)
    {
        janela->EditCodEvento->setText(QLatin1String(codigo));
        janela->EditDescEvento->setText(QStringLiteral("GRATIFICAÇÃO DE FUNÇÃO"));
        janela->setItemIndex(tipo);
        janela->Edit1->setText(QString::fromUtf8(numero));
    }
    std::unique_ptr<TFrm_AtualizacaoEvento> janela;
};

TEST_F(JanelaAtualizacao, BadInputIsRefusedBeforeAnyRowIsTouched)
{
    const QByteArray antes = bytes();
    const struct {
        const char *codigo;
        int tipo;
        const char *numero;
        const char *mensagem;
    } casos[] = {
        {"", 0, "10", "O Evento deve ser informado"},
        {"01", 0, "", "O Percentual deve ser informado"},
        {"01", 1, "  ", "O Valor deve ser informado"},
        {"01", 0, "10%", "O Percentual informado não é um número válido: 10%"},
        {"01", 1, "1O", "O Valor informado não é um número válido: 1O"},
    };
    for (const auto &c : casos) {
        mensagens.clear();
        informa(c.codigo, c.tipo, c.numero);
        janela->Bt_AtualizarClick();
        ASSERT_EQ(mensagens.log().size(), 1) << c.mensagem;
        EXPECT_EQ(mensagens.log().at(0), (krd::ScriptedMessages::Entry{6, QString::fromUtf8(c.mensagem)}));
    }
    // The operator says no to the confirmation.
    mensagens.clear();
    informa("01", 0, "10");
    mensagens.answer(7);
    janela->Bt_AtualizarClick();
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().at(0).kind, 1);
    EXPECT_TRUE(mensagens.log().at(0).text.startsWith(QStringLiteral(
        "Confirma a atualização do evento 01 - GRATIFICAÇÃO DE FUNÇÃO de todos os servidores de "
        "JANEIRO/2007 em 10 % ?")))
        << mensagens.log().at(0).text.toStdString();
    // A stopped pass is undone: the question says so, and no longer that nothing can be undone.
    EXPECT_TRUE(mensagens.log().at(0).text.endsWith(
        QStringLiteral("se a atualização for interrompida, nenhum servidor fica alterado.")));
    EXPECT_FALSE(mensagens.log().at(0).text.contains(QStringLiteral("não pode ser desfeita")));
    EXPECT_EQ(bytes(), antes);
}

TEST_F(JanelaAtualizacao, AConfirmedUpdateRaisesTheEventAndSaysHowMuch)
{
    informa("01", 0, "10");
    mensagens.answer(6);
    janela->Bt_AtualizarClick();
    ASSERT_EQ(mensagens.log().size(), 2);
    EXPECT_EQ(mensagens.log().at(1),
              (krd::ScriptedMessages::Entry{
                  3, "Atualização de Evento concluído!! 2 Atualizações - Total = 440,00"}));
    EXPECT_TRUE(janela->Bt_Atualizar->isEnabled());
    EXPECT_TRUE(janela->Gauge1->isHidden());

    mensagens.clear();
    informa("01", 1, "-15,5");
    mensagens.answer(6);
    janela->Bt_AtualizarClick();
    EXPECT_EQ(mensagens.log().at(1).text,
              "Atualização de Evento concluído!! 2 Atualizações - Total = 409,00");

    mensagens.clear();
    informa("05", 0, "10");
    mensagens.answer(6);
    janela->Bt_AtualizarClick();
    EXPECT_EQ(mensagens.log().at(1).text, "Atualização de Evento concluído!! 0 Atualizações - Total = 0,00");
}

TEST_F(JanelaAtualizacao, AWriteFailureLeavesThePayrollAsItWas)
{
    // The second row's write fails; the first row is put back.
    int escritas = 0;
    const QString arquivo = caminho();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    xbase::io::setFaultHook([&](xbase::io::Op op, const QString &path) {
        if (op != xbase::io::Op::Write || path.compare(arquivo, Qt::CaseInsensitive) != 0)
            return xbase::io::Fault::None;
        return ++escritas == 2 ? xbase::io::Fault::Fail : xbase::io::Fault::None;
    });
    informa("01", 1, "5");
    mensagens.answer(6);
    janela->Bt_AtualizarClick();
    xbase::io::setFaultHook({});
    ASSERT_EQ(mensagens.log().size(), 2);
    EXPECT_EQ(mensagens.log().at(1).kind, 6);
    EXPECT_TRUE(mensagens.log().at(1).text.startsWith("Atualização de Evento interrompida por erro; nenhum "
                                                      "registro da folha foi alterado.\n"))
        << mensagens.log().at(1).text.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_TRUE(janela->Bt_Atualizar->isEnabled());
}

TEST_F(JanelaAtualizacao, TheKindChangesTheCaptions)
{
    janela->setItemIndex(1);
    EXPECT_EQ(janela->Label1->text(), "Valor");
    EXPECT_TRUE(janela->Label2->isHidden());
    janela->setItemIndex(0);
    EXPECT_EQ(janela->Label1->text(), "Percentual");
    EXPECT_FALSE(janela->Label2->isHidden());
}

TEST_F(JanelaAtualizacao, ThePickerFillsTheEvent)
{
    janela->show();
    QString titulo;
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<TFrm_Proventos *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        titulo = picker->windowTitle();
        picker->Edit1->setText("regê"); // the first description that begins so, whatever the case
        picker->BitBtn1->click();
    });
    janela->SB_LocalizarEvento->click();
    EXPECT_EQ(titulo, "Eventos");
    EXPECT_EQ(janela->EditCodEvento->text(), "03");
    EXPECT_EQ(janela->EditDescEvento->text(), "REGÊNCIA DE CLASSE");
    EXPECT_EQ(Frm_Proventos, nullptr);
    EXPECT_FALSE(dm->Qry_Proventos.active());

    // By code; a fixed item of the payroll is refused and the picker stays open on the list.
    bool abertoAposRecusa = false;
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<TFrm_Proventos *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->CKCodigo->click();
        picker->Edit1->setText("k2");
        picker->BitBtn1->click();
        abertoAposRecusa = picker->isVisible();
        picker->Edit1->setText("01");
        picker->BitBtn1->click();
    });
    janela->SB_LocalizarEvento->click();
    EXPECT_TRUE(abertoAposRecusa);
    EXPECT_EQ(mensagens.texts(), QStringList{QString::fromUtf8("Evento não configurado para ser informado")});
    EXPECT_EQ(janela->EditCodEvento->text(), "01");
}

} // namespace
