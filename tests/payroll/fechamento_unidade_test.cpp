// The payroll of one budget unit (the closing window's budget-unit page) on the demo month.
#include "payroll/fechamento_folha.h"

#include "mes_fixture.h"

#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>

using payrolltest::DemoComModulos;

namespace {

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

class UnidadeOrcamentaria : public DemoComModulos {
protected:
    QString pasta;
    QHash<QString, QString> lotacaoDe; // servant -> department
    QList<bool> botao;                 // SBFOLHA enabled / disabled, in order

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(preparaDemo({60, 3, 2007}));
        pasta = demo.databaseFolder;
        sessao.PrefixoIntegracao = demo.prefixo; // what the login sets
        auto p = xbase::Table::open(arquivo("KRDD" + demo.entidade + "01." + demo.mes));
        for (int r = 1; r <= p->recordCount(); ++r)
            lotacaoDe.insert(p->value(r, p->fieldIndex("MATRICULA")).toString().trimmed(),
                             p->value(r, p->fieldIndex("LOTACAO")).toString().trimmed());
    }

    QString arquivo(const QString &nome) const { return xbase::resolvePath(pasta, nome); }
    QString folha() const { return arquivo("KRDD" + demo.entidade + "02." + demo.mes); }

    std::unique_ptr<krd::FechamentoFolha> novo(const QString &orgao, const QString &unidade, int tipo = 0)
    {
        auto f = std::make_unique<krd::FechamentoFolha>(sessao, dm->DB_KRD);
        f->Unidade.EdOrgao = orgao;
        f->Unidade.EdUnidade = unidade;
        f->Unidade.ComboBoxTipoFolha = tipo;
        f->Unidade.ComboBoxMes = demo.mes;
        f->Unidade.MaskEditDiaEmis = "31032007";
        f->SBFOLHAHabilitado = [this](bool h) { botao << h; };
        return f;
    }
    QList<QVariantList> linhas(const QString &nome)
    {
        auto t = xbase::Table::open(arquivo(nome), xbase::OpenMode::ReadOnly);
        QList<QVariantList> r;
        for (int i = 1; i <= t->recordCount(); ++i)
            if (!t->isDeleted(i))
                r << t->record(i);
        return r;
    }
    int campo(const QString &nome, const char *c)
    {
        return xbase::Table::open(arquivo(nome), xbase::OpenMode::ReadOnly)->fieldIndex(c);
    }
    void defineOrgao(const QString &departamento, const QString &codigo)
    {
        auto t = xbase::Table::open(arquivo("KRDW9906.DBF"));
        const int c = t->fieldIndex("CODIGO");
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, c).toString() == departamento)
                t->setValue(r, t->fieldIndex("CODORGAO"), codigo);
    }
    // The servants of these departments and the sum of a payroll column over them.
    QStringList servidoresDe(const QStringList &departamentos)
    {
        QStringList r;
        for (auto it = lotacaoDe.constBegin(); it != lotacaoDe.constEnd(); ++it)
            if (departamentos.contains(it.value()))
                r << it.key();
        r.sort();
        return r;
    }
    double somaFolha(const QStringList &matriculas, const char *coluna)
    {
        auto t = xbase::Table::open(folha(), xbase::OpenMode::ReadOnly);
        double s = 0;
        for (int r = 1; r <= t->recordCount(); ++r)
            if (matriculas.contains(t->value(r, t->fieldIndex("MATRICULA")).toString().trimmed()))
                s += t->value(r, t->fieldIndex(coluna)).toDouble();
        return s;
    }
    QStringList matriculasGeradas()
    {
        QStringList r;
        const int c = campo("KRDW9934.DBF", "MATRICULA");
        for (const QVariantList &l : linhas("KRDW9934.DBF"))
            r << l[c].toString().trimmed();
        r.sort();
        return r;
    }
};

} // namespace

TEST_F(UnidadeOrcamentaria, WritesThePayrollOfTheChosenUnitAndRefusesTheSameOneAgain)
{
    // Organ 02 (secretaria 002000), unit 01: the servants of 002001 only.
    const QStringList esperados = servidoresDe({"002001"});
    ASSERT_GE(esperados.size(), 5);
    auto f = novo("00002", "00001");
    ASSERT_EQ(f->SBFOLHAClick(), 1) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(mensagens.log(), (QList<krd::ScriptedMessages::Entry>{{3, "Geração do Arquivo Concluída"}}));
    EXPECT_EQ(botao, (QList<bool>{false, true}));
    EXPECT_EQ(matriculasGeradas(), esperados);
    EXPECT_EQ(f->QtdAceitos, esperados.size());
    EXPECT_EQ(f->QtdProcessados, lotacaoDe.size());
    EXPECT_EQ(f->QtdDescartados, lotacaoDe.size() - esperados.size());

    const QList<QVariantList> cab = linhas("KRDW9919.DBF");
    ASSERT_EQ(cab.size(), 1);
    EXPECT_EQ(cab[0][campo("KRDW9919.DBF", "PARAMETROS")].toString().trimmed(),
              "0000200001#00#00#000000000#00");
    EXPECT_EQ(cab[0][campo("KRDW9919.DBF", "TIPOFOLHA")].toString(), "A");
    EXPECT_EQ(cab[0][campo("KRDW9919.DBF", "SEQUENCIAL")].toString(), "00001");
    EXPECT_NEAR(cab[0][campo("KRDW9919.DBF", "TOTLIQUIDO")].toDouble(), somaFolha(esperados, "LIQUIDO"),
                0.005);
    EXPECT_NEAR(cab[0][campo("KRDW9919.DBF", "TOTREMUN")].toDouble(), somaFolha(esperados, "REMUNTOT"),
                0.005);
    // The summary names the codes of the last servant read, as it always did.
    EXPECT_EQ(f->MemoFinaliza.filter("REF. ORGAO :").size(), 1);
    EXPECT_TRUE(f->MemoFinaliza.contains("VALORES DE TOTALIZAÇÃO:"));
    EXPECT_TRUE(f->MemoFinaliza.filter("Quantidade de Registros Aceitos")
                    .constFirst()
                    .endsWith(QString::number(esperados.size())));

    // The same organ, unit, type, month and emission date again: refused, nothing written.
    const QByteArray antes = conteudo(arquivo("KRDW9919.DBF"));
    mensagens.clear();
    botao.clear();
    EXPECT_EQ(novo("00002", "00001")->SBFOLHAClick(), -1);
    EXPECT_EQ(mensagens.texts(), QStringList{"Folha de Pagamento da Unidade Orçamentária Já Gerada"});
    EXPECT_TRUE(botao.isEmpty());
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), antes);

    // Another emission date makes a second payroll.
    auto outra = novo("00002", "00001");
    outra->Unidade.MaskEditDiaEmis = "30032007";
    mensagens.clear();
    EXPECT_EQ(outra->SBFOLHAClick(), 1);
    const int cSeq = campo("KRDW9919.DBF", "SEQUENCIAL");
    QStringList seqs;
    for (const QVariantList &r : linhas("KRDW9919.DBF"))
        seqs << r[cSeq].toString();
    EXPECT_EQ(seqs, QStringList({"00001", "00002"}));
}

TEST_F(UnidadeOrcamentaria, NineNinesSelectsTheServantsWithoutCodesAndTheRepeatIsFound)
{
    // 004000 and 004001 have neither an organ nor a unit code: their servants read "00000" / "00000".
    defineOrgao("004000", "");
    defineOrgao("004001", "");
    const QStringList esperados = servidoresDe({"004000", "004001"});
    ASSERT_FALSE(esperados.isEmpty());
    ASSERT_EQ(novo("99999", "99999")->SBFOLHAClick(), 1) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(matriculasGeradas(), esperados);
    const QList<QVariantList> cab = linhas("KRDW9919.DBF");
    ASSERT_EQ(cab.size(), 1);
    EXPECT_TRUE(cab[0][campo("KRDW9919.DBF", "PARAMETROS")].toString().startsWith("0000000000#"));

    // The earlier payroll is found through the code as stored.
    mensagens.clear();
    EXPECT_EQ(novo("99999", "99999")->SBFOLHAClick(), -1);
    EXPECT_EQ(mensagens.texts(), QStringList{"Folha de Pagamento da Unidade Orçamentária Já Gerada"});
    EXPECT_EQ(linhas("KRDW9919.DBF").size(), 1);
}

TEST_F(UnidadeOrcamentaria, RefusalsWriteNothingAndTheButtonComesBackOnEveryPath)
{
    struct Caso {
        const char *nome;
        std::function<void(krd::FechamentoFolha &)> prepara;
        int resultado;
        krd::ScriptedMessages::Entry mensagem;
        QList<bool> botao;
    };
    const QList<Caso> casos = {
        {"no servant of the unit",
         [](krd::FechamentoFolha &f) { f.Unidade.EdOrgao = "00777"; },
         0,
         {6, "Geração do Arquivo não Realizada"},
         {false, true}},
        {"a lotação mark nobody has",
         [](krd::FechamentoFolha &f) { f.Unidade.CBLotM1 = "Z9"; },
         -1,
         {3, "Não Existe LOTAÇÃO com a MARCA Z9"},
         {false, true}},
        {"no emission date",
         [](krd::FechamentoFolha &f) { f.Unidade.MaskEditDiaEmis = " "; },
         -1,
         {3, "Data de Emissão NÃO Informada!"},
         {}},
        {"no date",
         [](krd::FechamentoFolha &f) { f.Unidade.MaskEditDiaEmis = "31022007"; },
         -1,
         {3, "A data não é válida "},
         {}},
        {"complementary payroll missing",
         [](krd::FechamentoFolha &f) { f.Unidade.ComboBoxTipoFolha = 4; },
         -1,
         {3, "Arquivo da Folha Complementar Não Encontrado"},
         {}},
        {"a lotação of another unit",
         [](krd::FechamentoFolha &f) { f.Unidade.MemoFinalizaSelecao = "003001 ERRO NA UNIDADE"; },
         -1,
         {3, "Erro na Unidade Orçamentária!"},
         {}},
        {"a bond that is no bond code",
         [](krd::FechamentoFolha &f) { f.Unidade.EditVinculo = "1\" OR 1=1"; },
         -1,
         {3, "Vínculo inválido: informe apenas os códigos de 1 a 9"},
         {}},
        {"a lotação that is no code",
         [](krd::FechamentoFolha &f) {
             f.Unidade.MemoLotacoes = {"001001", "1' OR"};
         },
         -1,
         {3, "Lotação inválida: <1' OR>, informe códigos de seis dígitos"},
         {}},
    };
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QByteArray emp = conteudo(arquivo("KRDW9934.DBF"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        botao.clear();
        auto f = novo("00002", "00001");
        c.prepara(*f);
        EXPECT_EQ(f->SBFOLHAClick(), c.resultado);
        ASSERT_FALSE(mensagens.log().isEmpty());
        EXPECT_EQ(mensagens.log().constFirst(), c.mensagem);
        EXPECT_EQ(botao, c.botao);
        EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
        EXPECT_EQ(conteudo(arquivo("KRDW9934.DBF")), emp);
    }
}

TEST_F(UnidadeOrcamentaria, AFailedSelectionLeavesTheGeneralClosingAsItWas)
{
    // A general closing of the month first.
    krd::FechamentoFolha geral(sessao, dm->DB_KRD);
    geral.VinculosAtivo = "12";
    geral.VinculosPensionista = "3";
    geral.VinculosInativo = "4";
    geral.FormShow();
    ASSERT_TRUE(geral.SBFOLHA_GERALClick()) << mensagens.texts().join("\n").toStdString();
    const QByteArray cab = conteudo(arquivo("KRDW9919.DBF"));
    const QByteArray emp = conteudo(arquivo("KRDW9934.DBF"));
    ASSERT_FALSE(linhas("KRDW9919.DBF").isEmpty());

    // The 13th-salary table cannot be read: this payroll stops, the month's closing stays.
    dm->DB_KRD.releaseTables();
    {
        QFile d(arquivo("KRDD" + demo.entidade + "14.D07"));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write("not a table");
    }
    mensagens.clear();
    botao.clear();
    EXPECT_EQ(novo("00002", "00001", 9)->SBFOLHAClick(), -1);
    EXPECT_EQ(mensagens.texts(), QStringList{" ERRO AO ABRIR A TABELA DE PESSOAL 2"});
    EXPECT_EQ(botao, (QList<bool>{false, true}));
    EXPECT_EQ(conteudo(arquivo("KRDW9919.DBF")), cab);
    EXPECT_EQ(conteudo(arquivo("KRDW9934.DBF")), emp);
}

TEST_F(UnidadeOrcamentaria, TotalsOfExtraBudgetEventsBondListsAndTheThirteenthAdvance)
{
    const QStringList servidores = servidoresDe({"002001"});
    ASSERT_GE(servidores.size(), 2);
    // An earnings event whose code has "E" as second character is extra-budget; an unknown code adds nothing.
    {
        auto ev = xbase::Table::open(arquivo("KRDD9910.DBF"));
        QVariantList r(ev->fields().size());
        r[ev->fieldIndex("CODIGO")] = "9E";
        r[ev->fieldIndex("DESCRICAO")] = "GRATIFICACAO EXTRA";
        r[ev->fieldIndex("NATUREZA")] = "P";
        ev->append(r);
        auto t = xbase::Table::open(folha());
        for (int i = 1; i <= t->recordCount(); ++i) {
            const QString m = t->value(i, t->fieldIndex("MATRICULA")).toString().trimmed();
            t->setValue(i, t->fieldIndex("SALFAM"), 0.0);
            if (m == servidores[0]) {
                t->setValue(i, t->fieldIndex("COD9"), "9E");
                t->setValue(i, t->fieldIndex("VALOR9"), 50.0);
                t->setValue(i, t->fieldIndex("COD8"), "Q7");
                t->setValue(i, t->fieldIndex("VALOR8"), 70.0);
            }
        }
    }
    auto f = novo("00002", "00001");
    f->Unidade.EditVinculo = "123456789";
    ASSERT_EQ(f->SBFOLHAClick(), 1) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(f->CondicaoVinculos.count("(SISTEMA=\""), 9);
    EXPECT_TRUE(f->CondicaoVinculos.startsWith(" AND((SISTEMA=\"1\") OR "))
        << f->CondicaoVinculos.toStdString();
    EXPECT_EQ(f->VinculosSelecionados, "123456789");
    EXPECT_NEAR(f->TotalExtraOrcamentario, 50.0, 0.001);
    EXPECT_EQ(matriculasGeradas(), servidores);

    // A 13th-salary advance payroll has no remuneration total.
    {
        auto d = xbase::Table::open(arquivo("KRDD" + demo.entidade + "14.D07"));
        QHash<QString, int> linha;
        for (int r = 1; r <= d->recordCount(); ++r)
            linha.insert(d->value(r, d->fieldIndex("MATRICULA")).toString().trimmed(), r);
        for (const QString &m : servidores) {
            int r = linha.value(m);
            if (!r) {
                r = d->append({});
                d->setValue(r, d->fieldIndex("MATRICULA"), m);
            }
            d->setValue(r, d->fieldIndex("MESADIANT"), 3);
            d->setValue(r, d->fieldIndex("ADIANTA13"), 100.0);
            d->setValue(r, d->fieldIndex("DESCADIANT"), 10.0);
            d->setValue(r, d->fieldIndex("LIQUIDO13"), 0.0);
        }
    }
    auto adiantamento = novo("00002", "00001", 6);
    ASSERT_EQ(adiantamento->SBFOLHAClick(), 1) << mensagens.texts().join("\n").toStdString();
    EXPECT_EQ(adiantamento->TotalRemuneracao, 0.0);
    EXPECT_NEAR(adiantamento->TotalVantagens, 100.0 * servidores.size(), 0.001);
    EXPECT_NEAR(adiantamento->TotalLiquido, 90.0 * servidores.size(), 0.001);
}
