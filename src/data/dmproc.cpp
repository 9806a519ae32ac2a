#include "data/dmproc.h"

#include "data/campos_catalogo.h"
#include "data/tablenames.h"

#include <utility>

TDMProc *DMProc = nullptr;

TDMProc::TDMProc(sql::Connection &db) : m_db(&db)
{
    if (!DMProc)
        DMProc = this;
    for (const char *campo : {"MATRICULA", "CPF", "EVENTO", "VALOR", "VALOR_AF", "CPF_AF"})
        CDS_COMPARA.addField(QLatin1String(campo), QLatin1String(campo).startsWith(QLatin1String("VALOR"))
                                                       ? ds::FieldType::Float
                                                       : ds::FieldType::String);
    for (const char *campo : {"TIPO", "CODMUNICIPIO", "VERORCAMENTO", "CODORGAO", "CODUNIDADE", "CPF",
                              "FINGRESSO", "TVINCULO", "NUMEXP", "CODTCM"})
        CDS_CONC_NENCONT.addField(QLatin1String(campo), ds::FieldType::String);

    TabControle.setTableName(QStringLiteral("KRDW0001.DBF"));
    ApolloTable_Controle.setTableName(QStringLiteral("KRDW0001.DBF"));
    krd::addCatalogFields(TabControle, QStringLiteral("KRDW0001.DBF"));
    TabControle.addCalcField(QStringLiteral("CALC_NOMEMES"), ds::FieldType::String, 3);
    TabControle.onCalcFields = [this](ds::DataSet &d) { TabControleCalcFields(d); };
}

TDMProc::~TDMProc()
{
    if (DMProc == this)
        DMProc = nullptr;
}

void TDMProc::setPastaDados(const QString &pasta)
{
    for (ds::Table *t : {&TabControle, &ApolloTable_Controle, &ApolloTableApaga})
        t->setDatabaseName(pasta);
}

void TDMProc::ApontaTabelasSIM(const QString &pasta, const QString &prefixo)
{
    if (prefixo.isEmpty() || prefixo.contains(QLatin1Char('/')) || prefixo.contains(QLatin1Char('\\')) ||
        prefixo.contains(QLatin1String("..")))
        throw ds::Error(QStringLiteral("Prefixo de integração inválido: ") + prefixo);
    const std::pair<ds::Table *, const char *> tabelas[] = {
        {&Tabela_Principal, "AP"},
        {&Tabela_Descligamento, "DS"},
        {&Tabela_REINTEGRACAO, "RA"},
        {&Tabela_ITENSREMUNERATORIOS, "IR"},
        {&Tabela_CONCESSAOITENSREMUMAGPUBLICOS, "CR"},
        {&Tabela_SUSPENCAOITENSREMUMAGPUBLICOS, "SR"},
        {&Tabela_EXTITENSREMUNERATORIOS, "ER"},
        {&Tabela_AGENTESPUBLICOSDAFOLHA, "AF"},
        {&Tabela_FOLHAPAGAMENTO, "FP"},
    };
    for (const auto &[tabela, sufixo] : tabelas) {
        tabela->setDatabaseName(pasta);
        tabela->setTableName(prefixo + QLatin1String(sufixo) + QLatin1String(".DBF"));
    }
}

void TDMProc::DBasePack_DMProc(ds::DataSet &tabela)
{
    if (!tabela.active())
        throw ds::Error(QStringLiteral("A Tabela deve estar Aberta para Compactação"));
    auto *arquivo = dynamic_cast<ds::Table *>(&tabela);
    if (!arquivo)
        throw ds::Error(QStringLiteral("Table must be either of Paradox or dBASE type to pack"));
    if (!arquivo->exclusive())
        throw ds::Error(QStringLiteral("A Tabela deve estar aberta em modo exclusivo para compactação"));
    arquivo->pack();
}

void TDMProc::TabControleCalcFields(ds::DataSet &d)
{
    const QString anoMes = d.fieldByName(QStringLiteral("ANO_MES"))->asString();
    d.fieldByName(QStringLiteral("CALC_NOMEMES"))->setValue(krd::NomeMes(anoMes.mid(4, 2).toInt()));
}
