#include "data/sessao.h"

#include "data/principal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using krd::BloqueioBanco;

namespace {

// The program's session on a folder, without data modules (the folder and the lock only).
class SessaoNaPasta : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TPrincipal principal;
    krd::Sessao &sessao = principal.sessao();

    void SetUp() override { Frm_Principal = &principal; }
    void TearDown() override { Frm_Principal = nullptr; }
};

TEST_F(SessaoNaPasta, ALoginIsRefusedWhileAnotherWorkstationHoldsTheFolderAlone)
{
    BloqueioBanco outra;
    ASSERT_TRUE(outra.adquire(dir.path(), BloqueioBanco::Exclusivo, QStringLiteral("MARIA")));
    QString motivo;
    EXPECT_FALSE(sessao.abre(dir.path(), QStringLiteral("ADMIN"), &motivo));
    EXPECT_FALSE(sessao.aberta());
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("Banco de dados em uso exclusivo por MARIA"))) << motivo.toStdString();
    EXPECT_EQ(sessao.pasta(), QString());

    outra.libera();
    ASSERT_TRUE(sessao.abre(dir.path(), QStringLiteral("ADMIN"), &motivo)) << motivo.toStdString();
    EXPECT_EQ(sessao.pasta(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(sessao.usuario(), QStringLiteral("ADMIN"));
    // The open session keeps others from taking the folder alone.
    EXPECT_FALSE(outra.adquire(dir.path(), BloqueioBanco::Exclusivo, QStringLiteral("MARIA")));
    sessao.fecha();
    EXPECT_TRUE(outra.adquire(dir.path(), BloqueioBanco::Exclusivo, QStringLiteral("MARIA")));
}

TEST_F(SessaoNaPasta, AnOperationOnTheWholeDatabaseRaisesTheSessionsHoldAndLowersItBack)
{
    ASSERT_TRUE(sessao.abre(dir.path(), QStringLiteral("ADMIN")));
    BloqueioBanco outra;
    {
        krd::OperacaoExclusiva operacao(dir.path());
        ASSERT_TRUE(operacao.ativa()) << operacao.motivo().toStdString();
        EXPECT_EQ(sessao.bloqueio().modo(), BloqueioBanco::Exclusivo);
        EXPECT_EQ(BloqueioBanco::detentor(dir.path()).usuario, QStringLiteral("ADMIN"));
        {
            krd::OperacaoExclusiva dentro(dir.path()); // an operation run by another one
            EXPECT_TRUE(dentro.ativa());
        }
        EXPECT_EQ(sessao.bloqueio().modo(), BloqueioBanco::Exclusivo);
        EXPECT_FALSE(outra.adquire(dir.path(), BloqueioBanco::Compartilhado, QString()));
    }
    EXPECT_EQ(sessao.bloqueio().modo(), BloqueioBanco::Compartilhado);
    // Another workstation logged in: the operation is refused and the session keeps its shared hold.
    ASSERT_TRUE(outra.adquire(dir.path(), BloqueioBanco::Compartilhado, QString()));
    krd::OperacaoExclusiva recusada(dir.path());
    EXPECT_FALSE(recusada.ativa());
    EXPECT_EQ(recusada.motivo(),
              QStringLiteral("Banco de dados em uso por outras estações. Todos os computadores devem sair do Sistema"));
    EXPECT_EQ(sessao.bloqueio().modo(), BloqueioBanco::Compartilhado);
    EXPECT_TRUE(sessao.bloqueio().ativo());
}

TEST_F(SessaoNaPasta, AChangeOfMonthReachesTheMainWindowsState)
{
    ASSERT_TRUE(sessao.abre(dir.path(), QStringLiteral("ADMIN")));
    sessao.setMeses({QStringLiteral("JAN"), QStringLiteral("FEV")});
    principal.setMes(QStringLiteral("FEV"));
    EXPECT_EQ(sessao.mes(), QStringLiteral("FEV"));
    sessao.mudaMes(QStringLiteral("JAN"));
    EXPECT_EQ(principal.mes(), QStringLiteral("JAN"));
    EXPECT_EQ(principal.mesesAbertos(), (QStringList{QStringLiteral("JAN"), QStringLiteral("FEV")}));
    sessao.fecha();
    EXPECT_EQ(principal.mes(), QString());
    EXPECT_EQ(principal.PastaDados(), QString());
}

} // namespace
