#include "data/dm_filtro.h"

#include "common/messages.h"
#include "data/catalog.h"
#include "platform/xbase/table.h"

#include <QTemporaryDir>

#include "platform/sql/sql_printers.h"

#include <gtest/gtest.h>

namespace {

// The selection window as the filter module sees it.
class Selecao : public TSelecaoRelatoriosBase {
public:
    QString label;
    QStringList painel;
    QList<std::pair<int, int>> gauge;
    void setLabelqtdlcartgrid(const QString &caption) override { label = caption; }
    void setPanelMensagem(const QString &caption) override { painel << caption; }
    void setGauge1(int maximo, int progresso) override { gauge.append({maximo, progresso}); }
};

class ColunasDaListagem : public ::testing::Test {
protected:
    sql::Connection db;
    TDM_FILTRO dm{db};
    Selecao selecao;
    krd::ScriptedMessages mensagens;
    ds::MemDataSet &campos = dm.CDS_Campos_Personalizados;

    void SetUp() override
    {
        dm.Selecao = &selecao;
        campos.createDataSet();
    }

    // Appends a column and posts it; returns the refusal's message, empty when it was accepted.
    QString grava(const QVariantMap &valores)
    {
        campos.append();
        for (auto it = valores.begin(); it != valores.end(); ++it)
            campos.fieldByName(it.key())->setValue(it.value());
        mensagens.clear();
        try {
            campos.post();
        } catch (const krd::SilentAbort &) {
            EXPECT_EQ(campos.state(), ds::State::Insert) << "the refused row stays for correction";
            EXPECT_EQ(mensagens.log().size(), 1);
            const QString texto = mensagens.log().isEmpty() ? QString() : mensagens.log().first().text;
            EXPECT_EQ(mensagens.log().value(0).kind, 4);
            campos.cancel();
            return texto;
        }
        EXPECT_TRUE(mensagens.log().isEmpty());
        return {};
    }
};

TEST_F(ColunasDaListagem, NewColumnDefaults)
{
    campos.appendRecord({});
    campos.append();
    EXPECT_EQ(campos.fieldByName("INDICE")->asInteger(), 1);
    EXPECT_EQ(campos.fieldByName("TER")->asString(), "T");
    EXPECT_EQ(campos.fieldByName("TOTALIZADOR")->asString(), "N");
    EXPECT_EQ(campos.fieldByName("CONDICAO")->asString(), "N");
}

TEST_F(ColunasDaListagem, ChecksBeforePost)
{
    const QString vazio = QStringLiteral("No Campo VAZIO tem que ser Informado com S,N ou T!!!");
    const QString totaliza = QStringLiteral("Só é Permitido Totalizar Campos do Tipo Valor!!!");
    const QString intervalo =
        QStringLiteral("Intervalo Informado Incorretamente Exemplo: 21/01/2005 30/01/2005");
    const QString tamanho = QStringLiteral("O Tamanho do Campo Valor Não Pode ser Menor que 15 !!!");
    const QString totdesc = QStringLiteral("O Campo TOTAL DE DESCONTOS Não Pode ser Condicionado !!!");
    const QString salbruto = QStringLiteral("O Campo SALARIO BRUTO Não Pode ser Condicionado !!!");
    const struct {
        const char *caso;
        QVariantMap valores;
        QString mensagem; // empty: accepted
    } casos[] = {
        {"valor de 15", {{"TIPO", "F"}, {"TAMANHO", 15}}, {}},
        {"valor de 14", {{"TIPO", "F"}, {"TAMANHO", 14}}, tamanho},
        {"texto curto", {{"TIPO", "C"}, {"TAMANHO", 3}}, {}},
        {"vazio invalido", {{"OBRIG", "X"}, {"TER", "X"}, {"TIPO", "C"}}, vazio},
        {"vazio sem obrig", {{"TER", "X"}, {"TIPO", "C"}}, {}},
        {"totaliza texto", {{"OBRIG", "X"}, {"TOTALIZADOR", "S"}, {"TIPO", "C"}}, totaliza},
        {"totaliza valor", {{"OBRIG", "X"}, {"TOTALIZADOR", "S"}, {"TIPO", "F"}, {"TAMANHO", 15}}, {}},
        {"datas completas",
         {{"TIPO", "D"}, {"CONDICAO", "S"}, {"TextCondicao", "21/01/2005 30/01/2005"}},
         {}},
        {"datas com dois brancos",
         {{"TIPO", "D"}, {"CONDICAO", "S"}, {"TextCondicao", "21/01/2005  30/01/2005"}},
         {}},
        {"anos de dois digitos",
         {{"TIPO", "D"}, {"CONDICAO", "S"}, {"TextCondicao", "21/01/05 30/01/05"}},
         intervalo},
        {"data sem condicao", {{"TIPO", "D"}, {"CONDICAO", "N"}, {"TextCondicao", "21/01/05"}}, {}},
        {"descontos condicionado", {{"NOME_CAMPO", "TOTDESC"}, {"TER", "S"}}, totdesc},
        {"descontos livre", {{"NOME_CAMPO", "TOTDESC"}, {"TER", "T"}}, {}},
        {"bruto condicionado", {{"NOME_CAMPO", "SALBRUTO"}, {"TER", "N"}}, salbruto},
        // The first failing check wins.
        {"ordem das checagens", {{"OBRIG", "X"}, {"TER", "Z"}, {"TIPO", "F"}, {"TAMANHO", 2}}, vazio},
    };
    for (const auto &c : casos)
        EXPECT_EQ(grava(c.valores), c.mensagem) << c.caso;
}

TEST_F(ColunasDaListagem, LineWidthFollowsInsertEditAndDelete)
{
    selecao.TotalCaracteresLinha = 100;
    ASSERT_EQ(grava({{"TIPO", "C"}, {"TAMANHO", 20}}), QString());
    EXPECT_EQ(selecao.TotalCaracteresLinha, 121);
    EXPECT_EQ(selecao.label, "121");

    campos.edit();
    EXPECT_EQ(selecao.EditandoCampo, 1);
    EXPECT_EQ(selecao.TamanhoAnteriorCampo, 20);
    campos.fieldByName("TAMANHO")->setValue(30);
    campos.post();
    EXPECT_EQ(selecao.TotalCaracteresLinha, 131);
    EXPECT_EQ(selecao.EditandoCampo, 0);

    campos.remove();
    EXPECT_EQ(selecao.TotalCaracteresLinha, 100);
    EXPECT_EQ(selecao.label, "100");
}

TEST_F(ColunasDaListagem, RefusedOrCancelledEditLeavesTheWidth)
{
    selecao.TotalCaracteresLinha = 16;
    ASSERT_EQ(grava({{"TIPO", "F"}, {"TAMANHO", 15}}), QString());
    campos.edit();
    campos.fieldByName("TAMANHO")->setValue(10);
    EXPECT_THROW(campos.post(), krd::SilentAbort);
    EXPECT_EQ(campos.state(), ds::State::Edit);
    campos.cancel();
    EXPECT_EQ(selecao.EditandoCampo, 0);
    EXPECT_EQ(selecao.TotalCaracteresLinha, 32);

    // The next insertion counts as an insertion again, not as an edit.
    ASSERT_EQ(grava({{"TIPO", "C"}, {"TAMANHO", 4}}), QString());
    EXPECT_EQ(selecao.TotalCaracteresLinha, 37);
}

// Servants with their departments, and the month's departments as the main data module holds them.
class ColunasDeLotacao : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta;
    sql::Connection db;
    std::unique_ptr<TDM_FILTRO> dm;
    ds::MemDataSet lotacoes{QStringLiteral("Qry_Lotacao")};
    Selecao selecao;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + QLatin1Char('/');
        auto pessoal = krd::createTable(pasta, QStringLiteral("KRDD0101.JAN"));
        const int matricula = pessoal->fieldIndex("MATRICULA");
        const int lotacao = pessoal->fieldIndex("LOTACAO");
        for (const auto &[m, l] :
             {std::pair{"0000019", "012003"}, {"0000027", "099001"}, {"0000035", "012000"}}) {
            QList<QVariant> r(pessoal->fields().size());
            r[matricula] = QString::fromLatin1(m);
            r[lotacao] = QString::fromLatin1(l);
            pessoal->append(r);
        }
        pessoal.reset();
        db.open(pasta);
        dm = std::make_unique<TDM_FILTRO>(db);

        lotacoes.addField(QStringLiteral("CODIGO"), ds::FieldType::String, 6);
        lotacoes.addField(QStringLiteral("DESCRICAO"), ds::FieldType::String, 40);
        lotacoes.createDataSet();
        lotacoes.appendRecord({"012000", "SECRETARIA DE SAUDE"});
        lotacoes.appendRecord({"012003", "POSTO CENTRAL"});
        lotacoes.appendRecord({"020000", "SECRETARIA DE EDUCACAO"});
        dm->Lotacoes = &lotacoes;
        dm->Selecao = &selecao;
    }

    QStringList colunas(sql::Query &q)
    {
        q.setSql(
            QStringLiteral("SELECT MATRICULA, LOTACAO FROM \"KRDD0101.JAN\" PESSOAL ORDER BY MATRICULA"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.fieldByName("CODSECRETARIA")->asString() + "|" + q.fieldByName("CODSETOR")->asString() +
                     "|" + q.fieldByName("SECRETARIA")->asString();
        q.close();
        return r;
    }
};

TEST_F(ColunasDeLotacao, SecretariaAndSectorOfEachRow)
{
    lotacoes.last(); // the shared query stands on another secretaria
    const QStringList esperado = {"012|003|SECRETARIA DE SAUDE", "099|001|", "012|000|SECRETARIA DE SAUDE"};
    for (sql::Query *q : {&dm->Qry_Auxpagto13, &dm->Qry_GeraArqWord, &dm->Qry_Pessoal_PagtoOnline}) {
        // An unknown secretaria leaves the description empty instead of the one the query stands on.
        EXPECT_EQ(colunas(*q), esperado) << q->name().toStdString();
        EXPECT_EQ(lotacoes.recNo(), 3) << "the shared departments query does not move";
    }
}

TEST_F(ColunasDeLotacao, OfficeDocumentsResetTheFollowUp)
{
    colunas(dm->Qry_Pessoal_PagtoOnline);
    EXPECT_TRUE(selecao.painel.isEmpty()) << "only the Office documents' query touches the window";
    colunas(dm->Qry_GeraArqWord);
    ASSERT_FALSE(selecao.painel.isEmpty());
    EXPECT_EQ(selecao.painel.last(), QString());
    EXPECT_EQ(selecao.gauge.last(), (std::pair{100, 0}));
}

TEST_F(ColunasDeLotacao, WithoutDepartmentsTheCodesStillSplit)
{
    dm->Lotacoes = nullptr;
    EXPECT_EQ(colunas(dm->Qry_Auxpagto13), (QStringList{"012|003|", "099|001|", "012|000|"}));
}

} // namespace
