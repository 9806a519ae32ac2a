/*
 * Prepares the datasets behind one employee's pay calculation and behind the salary classes and
 * levels of a position, and wires the handlers that keep them in step. The constructor declares
 * the columns first and then attaches the handlers. The bases row recomputes its CALC_ fields from
 * its own amounts and from the PessoalCalculo record, while a move in Tab_Classe reopens Qry_Nivel
 * for the new class. New classes and levels take their codes from CargoMantido and Tab_Classe.
 * Changes to Qry_Nivel pass through its cache but are written at each post and delete.
 */
#include "data/dm_apollo.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "data/bases_calculo.h"
#include "data/campos_catalogo.h"

TDM_Apollo *DM_Apollo = nullptr;

namespace {

using ds::FieldType;

// A null pointer, a closed dataset and a missing column all give a null QVariant, so the handlers
// can read PessoalCalculo and CargoMantido before the program has wired or opened them.
QVariant valorDe(const ds::DataSet *dataSet, const char *campo)
{
    if (!dataSet || !dataSet->active())
        return {};
    const ds::Field *f = dataSet->findField(QLatin1String(campo));
    return f ? f->value() : QVariant();
}

// Null becomes an empty string, which lets a caller search the text without testing for a record
// first.
QString textoDe(const ds::DataSet *dataSet, const char *campo)
{
    const QVariant v = valorDe(dataSet, campo);
    return v.isNull() ? QString() : v.toString();
}

const QString kEventos = QStringLiteral("KRDD9910.DBF");

} // namespace

TDM_Apollo::TDM_Apollo(sql::Connection &db)
    : CDS_EventosMarcados(QStringLiteral("CDS_EventosMarcados")),
      CDS_BASES_CALCULOS_FOLHA(QStringLiteral("CDS_BASES_CALCULOS_FOLHA")),
      CDS_FolhaProvDesc(QStringLiteral("CDS_FolhaProvDesc")),
      Tab_PrefeituraDOS(QStringLiteral("Tab_PrefeituraDOS")),
      Tab_PrefeituraWIN(QStringLiteral("Tab_PrefeituraWIN")), Tab_Classe(QStringLiteral("Tab_Classe")),
      DS_Classe(&Tab_Classe), Qry_Nivel(&db, QStringLiteral("Qry_Nivel")),
      Tab_Nivel(QStringLiteral("Tab_Nivel"))
{
    if (!DM_Apollo)
        DM_Apollo = this;
    CDS_EventosMarcados.addField(QStringLiteral("CODIGO"), FieldType::String, 2);
    CDS_EventosMarcados.addField(QStringLiteral("PERC"), FieldType::Float);
    CDS_EventosMarcados.addField(QStringLiteral("VALOR"), FieldType::Float);
    CDS_EventosMarcados.addField(QStringLiteral("MARCA"), FieldType::String, 1);

    for (const char *campo : {"TOTALPROVENTOS", "TOTALDESCONTOS", "REMUNERACAO_IRRF", "DEDUCAO_IRRF",
                              "REMUNERACAO", "SALARIO_BASE", "INSS_OutraFonte"})
        CDS_BASES_CALCULOS_FOLHA.addField(QLatin1String(campo), FieldType::Float);
    // Only the calculated columns are written by the handler attached below; the amounts above are
    // its input and are filled from outside.
    for (const char *campo :
         {"CALC_TOTALBASECAL_IRRF", "CALC_TOTALBASECAL_INSS", "CALC_VALORLIQUIDO", "CALC_FGTS"})
        CDS_BASES_CALCULOS_FOLHA.addCalcField(QLatin1String(campo), FieldType::Float);
    CDS_BASES_CALCULOS_FOLHA.onCalcFields = [this](ds::DataSet &d) { CDS_BASES_CALCULOS_FOLHACalcFields(d); };
    {
        auto campo = [this](const char *nome) {
            return CDS_BASES_CALCULOS_FOLHA.fieldByName(QLatin1String(nome));
        };
        // The braces fill CamposBases by position, so this list must follow the order in which the
        // struct declares its pointers; two swapped entries would still compile and mix up the
        // totals. It runs after the columns are added because the lookup needs them to exist.
        m_bases = {campo("REMUNERACAO_IRRF"),       campo("DEDUCAO_IRRF"), campo("TOTALPROVENTOS"),
                   campo("TOTALDESCONTOS"),         campo("REMUNERACAO"),  campo("CALC_VALORLIQUIDO"),
                   campo("CALC_TOTALBASECAL_INSS"), campo("CALC_FGTS"),    campo("CALC_TOTALBASECAL_IRRF")};
    }

    // The event list keeps the catalogue's columns with the catalogue's sizes, plus the month's figures.
    auto &lista = CDS_FolhaProvDesc;
    // The catalogue columns are added in three calls so that the month's figures fall between
    // them: TIPO, then QTD to VALOR, then NATUREZA, FORMA_CALC and INCIDE.
    krd::addCatalogFields(lista, kEventos, {"CODIGO", "DESCRICAO", "ABREVIA", "TIPO"});
    lista.addField(QStringLiteral("QTD"), FieldType::Float);
    lista.addField(QStringLiteral("TEMPO"), FieldType::Float);
    lista.addField(QStringLiteral("PERC"), FieldType::Float);
    lista.addField(QStringLiteral("VALOR"), FieldType::Float);
    krd::addCatalogFields(lista, kEventos, {"NATUREZA"});
    lista.addField(QStringLiteral("FORMA_CALC"), FieldType::String, 1);
    krd::addCatalogFields(lista, kEventos, {"INCIDE", "INCIDEIRRF", "OBS", "PERMANEN", "INCIDEADI"});

    Tab_PrefeituraDOS.setTableName(QStringLiteral("KRDD9903.DBF"));
    Tab_PrefeituraWIN.setTableName(QStringLiteral("KRDW9903.DBF"));
    krd::addCatalogFields(Tab_PrefeituraWIN, QStringLiteral("KRDW9903.DBF"),
                          {"CODIGO", "CODTCM", "CODGPS", "CODMUN", "CNAE", "NATJUR", "CODIBGE", "RAT", "FPAS",
                           "CODANUENIO", "VINCANUENI", "CODTRIENIO", "VINCTRIENI", "CODQUIQUEN", "VINCQUIQUE",
                           "PERCEXTRA1", "PERCEXTRA2", "PERCADNOT"});

    const QStringList colunasClasse = {"CODCLASSE", "DESCRICAO", "CODCARGO"};
    // These five columns are shared by Qry_Nivel and Tab_Nivel, and the SELECT, UPDATE and INSERT
    // below name the same five; a new column has to be added in every one of these places.
    const QStringList colunasNivel = {"CODCLASSE", "CODNIVEL", "DESCRICAO", "CODCARGO", "VALOR"};
    Tab_Classe.setTableName(QStringLiteral("KRDW9936.DBF"));
    krd::addCatalogFields(Tab_Classe, QStringLiteral("KRDW9936.DBF"), colunasClasse);
    Tab_Classe.onNewRecord = [this](ds::DataSet &d) { Tab_ClasseNewRecord(d); };
    Tab_Classe.afterScroll = [this](ds::DataSet &d) { Tab_ClasseAfterScroll(d); };

    Qry_Nivel.setSql(QStringLiteral("SELECT CODCLASSE, CODNIVEL, DESCRICAO, CODCARGO, VALOR "
                                    "FROM \"KRDW9937.DBF\" KRDW9937 "
                                    "WHERE CODCLASSE = :CLASSE AND CODCARGO = :CARGO ORDER BY CODNIVEL"));
    krd::addCatalogFields(Qry_Nivel, QStringLiteral("KRDW9937.DBF"), colunasNivel);
    // A level is identified by its position, class and level codes; IS also matches a code left blank (read
    // as null), which "=" would miss, silently writing nothing.
    const QString chave = QStringLiteral(" WHERE CODCARGO IS :OLD_CODCARGO AND CODCLASSE IS :OLD_CODCLASSE"
                                         " AND CODNIVEL IS :OLD_CODNIVEL");
    // The OLD_ parameters carry the values as read, so a key column can itself be edited: changing
    // CODNIVEL from "01" to "02" sets "02" on the row still found by "01".
    UpdateSQL_Nivel.modifySql = QStringLiteral("UPDATE \"KRDW9937.DBF\" SET CODCLASSE = :CODCLASSE, "
                                               "CODNIVEL = :CODNIVEL, DESCRICAO = :DESCRICAO, "
                                               "CODCARGO = :CODCARGO, VALOR = :VALOR") +
                                chave;
    UpdateSQL_Nivel.insertSql =
        QStringLiteral("INSERT INTO \"KRDW9937.DBF\" (CODCLASSE, CODNIVEL, DESCRICAO, "
                       "CODCARGO, VALOR) VALUES (:CODCLASSE, :CODNIVEL, :DESCRICAO, "
                       ":CODCARGO, :VALOR)");
    UpdateSQL_Nivel.deleteSql = QStringLiteral("DELETE FROM \"KRDW9937.DBF\"") + chave;
    // With cached updates a post only reaches the cache; the afterPost and afterDelete handlers
    // below then send it to the table through UpdateSQL_Nivel.
    Qry_Nivel.setCachedUpdates(true);
    Qry_Nivel.setUpdateObject(&UpdateSQL_Nivel);
    Qry_Nivel.onNewRecord = [this](ds::DataSet &d) { Qry_NivelNewRecord(d); };
    Qry_Nivel.afterPost = [this](ds::DataSet &d) { Qry_NivelAfterPost(d); };
    // A removed level is written at once too; otherwise it would wait for the next post and be lost when
    // the window closes first.
    Qry_Nivel.afterDelete = [this](ds::DataSet &d) { Qry_NivelAfterPost(d); };

    Tab_Nivel.setTableName(QStringLiteral("KRDW9937.DBF"));
    krd::addCatalogFields(Tab_Nivel, QStringLiteral("KRDW9937.DBF"), colunasNivel);
    Tab_Nivel.onNewRecord = [this](ds::DataSet &d) { Tab_NivelNewRecord(d); };
}

TDM_Apollo::~TDM_Apollo()
{
    // A second instance never became the global one, so its end must leave the pointer alone.
    if (DM_Apollo == this)
        DM_Apollo = nullptr;
}

void TDM_Apollo::setPastaDados(const QString &pasta)
{
    // Qry_Nivel is left out because it reaches its file through the connection given to the
    // constructor, not through a folder of its own.
    for (ds::Table *t : {&Tab_PrefeituraDOS, &Tab_PrefeituraWIN, &Tab_Classe, &Tab_Nivel})
        t->setDatabaseName(pasta);
}

void TDM_Apollo::CDS_BASES_CALCULOS_FOLHACalcFields(ds::DataSet &d)
{
    // The pointers in m_bases belong to CDS_BASES_CALCULOS_FOLHA alone. When the handler is called
    // for another dataset with the same columns, each field is looked up there by name instead.
    const bool proprio = &d == &CDS_BASES_CALCULOS_FOLHA;
    auto calc = [&](ds::Field *achado, const char *campo) {
        return proprio ? achado : d.fieldByName(QLatin1String(campo));
    };
    auto valor = [&](ds::Field *achado, const char *campo) { return calc(achado, campo)->asFloat(); };
    const CamposBases &b = m_bases;

    calc(b.liquido, "CALC_VALORLIQUIDO")
        ->setValue(krd::bases::liquido(valor(b.proventos, "TOTALPROVENTOS"), valor(b.descontos, "TOTALDESCONTOS")));
    // "S/D" anywhere in the employee's OBS makes the INSS base 0; with no employee record the text
    // is empty and the base is the full REMUNERACAO.
    const bool semDesconto = textoDe(PessoalCalculo, "OBS").contains(QLatin1String("S/D"));
    calc(b.baseInss, "CALC_TOTALBASECAL_INSS")
        ->setValue(semDesconto ? 0.0 : valor(b.remuneracao, "REMUNERACAO"));
    // Without an FGTS option date the field stays empty (not 0): the record form shows nothing.
    if (!valorDe(PessoalCalculo, "DTOPCAO").isNull())
        calc(b.fgts, "CALC_FGTS")->setValue(krd::bases::fgts(valor(b.remuneracao, "REMUNERACAO")));
    calc(b.baseIrrf, "CALC_TOTALBASECAL_IRRF")
        ->setValue(krd::bases::baseIrrf(valor(b.remuneracaoIrrf, "REMUNERACAO_IRRF"),
                                        valor(b.deducaoIrrf, "DEDUCAO_IRRF")));
}

void TDM_Apollo::Tab_ClasseNewRecord(ds::DataSet &d)
{
    d.fieldByName(QStringLiteral("CODCARGO"))->setValue(valorDe(CargoMantido, "CODIGO"));
}

void TDM_Apollo::Tab_ClasseAfterScroll(ds::DataSet &d)
{
    // The query is closed before its parameters change and opened again to read the levels of the
    // new class. A null class or position code matches no row, since "=" is not true for null in
    // SQL.
    Qry_Nivel.close();
    Qry_Nivel.paramByName(QStringLiteral("CLASSE"))
        .setValue(d.fieldByName(QStringLiteral("CODCLASSE"))->value());
    Qry_Nivel.paramByName(QStringLiteral("CARGO"))
        .setValue(d.fieldByName(QStringLiteral("CODCARGO"))->value());
    Qry_Nivel.open();
}

void TDM_Apollo::Qry_NivelNewRecord(ds::DataSet &d)
{
    // The class is read before any field is filled, so a refused insertion leaves no half-filled
    // level.
    const QVariant classe = valorDe(&Tab_Classe, "CODCLASSE");
    if (classe.isNull())
        throw krd::SilentAbort(); // no class to hang the level on: the insertion is cancelled
    d.fieldByName(QStringLiteral("CODCARGO"))->setValue(valorDe(&Tab_Classe, "CODCARGO"));
    d.fieldByName(QStringLiteral("CODCLASSE"))->setValue(classe);
}

void TDM_Apollo::Tab_NivelNewRecord(ds::DataSet &d)
{
    // The position comes from CargoMantido here, not from Tab_Classe as in Qry_NivelNewRecord, and
    // a missing class leaves CODCLASSE null instead of cancelling the insertion.
    d.fieldByName(QStringLiteral("CODCARGO"))->setValue(valorDe(CargoMantido, "CODIGO"));
    d.fieldByName(QStringLiteral("CODCLASSE"))->setValue(valorDe(&Tab_Classe, "CODCLASSE"));
}

void TDM_Apollo::Qry_NivelAfterPost(ds::DataSet &)
{
    // The handler serves posts and deletes alike and works on the member, so its argument is not
    // needed.
    Qry_Nivel.applyUpdates();
}
