/*
 * Lays out a set of in-memory tables and keeps two kinds of rows consistent: the columns a user
 * picks for a listing, and query rows whose department has to be derived from LOTACAO. The
 * constructor defines the fields and connects the handlers. For a listing column, the post is
 * checked first, and then the line width held by Selecao is corrected; edits, posts, deletes and
 * cancels cooperate through EditandoCampo and TamanhoAnteriorCampo. The three queries share one
 * routine that fills their department columns whenever a row is calculated.
 */
#include "data/dm_filtro.h"

#include "common/messages.h"
#include "data/leitura_campos.h"

#include <initializer_list>

// Points to an instance without owning it: the constructor sets it when it is null, and that same
// instance's destructor clears it.
TDM_FILTRO *DM_FILTRO = nullptr;

namespace {

using ds::FieldType;

// The default type lets an entry such as {"COD"} stand for a text column; only numbers and dates
// name their type.
struct Coluna {
    const char *nome;
    FieldType tipo = FieldType::String;
};

// Fields are added in the order of the list, so reordering a list changes the positions of the
// columns.
void define(ds::DataSet &d, std::initializer_list<Coluna> colunas)
{
    for (const Coluna &c : colunas)
        d.addField(QLatin1String(c.nome), c.tipo);
}

constexpr FieldType F = FieldType::Float;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType D = FieldType::Date;
using krd::texto;

// Refuses the post with the column check's message.
[[noreturn]] void recusa(const char *mensagem)
{
    // Shown before throwing because the exception is given no text of its own.
    krd::Mensagem(4, QString::fromUtf8(mensagem));
    throw krd::SilentAbort();
}

} // namespace

TDM_FILTRO::TDM_FILTRO(sql::Connection &db) : m_db(&db)
{
    // While one instance is registered, a second leaves the pointer alone.
    if (!DM_FILTRO)
        DM_FILTRO = this;
    define(CDS_Campos_Personalizados, {{"INDICE", I},
                                       {"COD"},
                                       {"CAMPO"},
                                       {"OBRIG"},
                                       {"TER"},
                                       {"NOME_CAMPO"},
                                       {"TAMANHO", I},
                                       {"TIPO"},
                                       {"CALCQTD_TOT", I},
                                       {"FORMATO"},
                                       {"TOTALIZADOR"},
                                       {"CONDICAO"},
                                       {"TipoCond"},
                                       {"TextCondicao"},
                                       {"ORDEM"},
                                       {"NOME_TABELA"}});
    auto &campos = CDS_Campos_Personalizados;
    // The handlers capture this, so the tables' events must not fire once the module is gone.
    campos.onNewRecord = [this](ds::DataSet &d) { CDS_Campos_PersonalizadosNewRecord(d); };
    campos.beforePost = [this](ds::DataSet &d) { CDS_Campos_PersonalizadosBeforePost(d); };
    campos.beforeEdit = [this](ds::DataSet &d) { CDS_Campos_PersonalizadosBeforeEdit(d); };
    campos.afterPost = [this](ds::DataSet &d) { CDS_Campos_PersonalizadosAfterPost(d); };
    campos.beforeDelete = [this](ds::DataSet &d) { CDS_Campos_PersonalizadosBeforeDelete(d); };
    campos.afterCancel = [this](ds::DataSet &d) { CDS_Campos_PersonalizadosAfterCancel(d); };

    define(CDS_Campos_CalFerias, {{"INDICE", I}, {"COD"}, {"CAMPO"}, {"NOME_CAMPO"}, {"PERC_CALC", F}});
    define(CDS_AnualEventos, {{"CHAVE"},
                              {"MATRICULA"},
                              {"EVENTO"},
                              {"NOME"},
                              {"QUANT", F},
                              {"TEMPO", F},
                              {"VALOR", F},
                              {"NOME_EVENTO"},
                              {"MES"},
                              {"PERC", F},
                              {"COD_FUNC"},
                              {"NOME_FUNC"},
                              {"COD_LOTACAO"},
                              {"NOME_LOTACAO"}});
    define(CDS_Pessoal, {{"PISPASEP"},
                         {"NOME"},
                         {"NUMCTPS"},
                         {"SERIECTPS"},
                         {"CBO"},
                         {"VALDESC", F},
                         {"REMUN", F},
                         {"CATEGORIA"},
                         {"DTNASC", D},
                         {"DTOPCAO", D},
                         {"DTADM", D},
                         {"MATRICULA"},
                         {"OCORRENCIA"},
                         {"RESCISAO"},
                         {"GESTANTE"},
                         {"DIAS", I}});
    // One list defines both tables, so their layouts cannot drift apart.
    for (ds::MemDataSet *manad : {&CDS_MANAD, &CDS_MANAD_Aux})
        define(*manad, {{"Reg"},
                        {"CNPJ"},
                        {"IND_FL"},
                        {"COD_LTC"},
                        {"COD_REG_TRAB"},
                        {"DT_COMP"},
                        {"COD_RUBR"},
                        {"VLR_RUBR", F},
                        {"IND_RUBR"},
                        {"IND_BASE_IRRF"},
                        {"IND_BASE_PS"}});
    define(CDS_CRITICA_MANAD, {{"MATRICULA"}, {"NOME"}, {"DTADMISSAO", D}, {"DTDEMISSAO", D}, {"CRITICA"}});
    define(CDS_VER_IR, {{"CODIGO"}, {"CLASSE"}});
    define(CDS_TRIB_MARAN_DEMO11_12,
           {{"MES"}, {"FOLPG", F}, {"CONT_DEV", F}, {"CONT_REC", F}, {"ID_COMPPG"}});
    define(
        CDS_TRIB_MARAN_DEMO16,
        {{"NIV_ENSINO"}, {"NCRI_IDADESC", I}, {"NALU_MATRIC", I}, {"NALU_SALAAULA", I}, {"EVASAO_ESC", I}});
    define(CDS_CARGO, {{"COD_CARGOS"}});
    define(CDS_SERV, {{"MATRICULA"}});

    // The department columns: data columns come from each query's SQL, these are added to them.
    for (sql::Query *q : {&Qry_Auxpagto13, &Qry_GeraArqWord, &Qry_Pessoal_PagtoOnline}) {
        // The widths of 3 match the two pieces that colunasLotacao cuts from LOTACAO. These
        // columns must exist before a row is calculated, since the routine writes to them by name.
        q->addCalcField(QStringLiteral("CODSECRETARIA"), FieldType::String, 3);
        q->addCalcField(QStringLiteral("CODSETOR"), FieldType::String, 3);
        q->addCalcField(QStringLiteral("SECRETARIA"), FieldType::String, 40);
    }
    Qry_Auxpagto13.onCalcFields = [this](ds::DataSet &d) { Qry_Auxpagto13CalcFields(d); };
    Qry_GeraArqWord.onCalcFields = [this](ds::DataSet &d) { Qry_GeraArqWordCalcFields(d); };
    Qry_Pessoal_PagtoOnline.onCalcFields = [this](ds::DataSet &d) { Qry_Pessoal_PagtoOnlineCalcFields(d); };
}

TDM_FILTRO::~TDM_FILTRO()
{
    // The comparison keeps the end of another instance from clearing the pointer to the registered
    // one.
    if (DM_FILTRO == this)
        DM_FILTRO = nullptr;
}

// ---- columns of the user-defined listing ----

void TDM_FILTRO::CDS_Campos_PersonalizadosNewRecord(ds::DataSet &d)
{
    d.fieldByName(QStringLiteral("INDICE"))->setValue(d.recordCount());
    // These defaults already satisfy the post checks: "T" marks a column without a condition, and
    // "N" turns off the total and the condition.
    d.fieldByName(QStringLiteral("TER"))->setValue(QStringLiteral("T"));
    d.fieldByName(QStringLiteral("TOTALIZADOR"))->setValue(QStringLiteral("N"));
    d.fieldByName(QStringLiteral("CONDICAO"))->setValue(QStringLiteral("N"));
}

void TDM_FILTRO::CDS_Campos_PersonalizadosBeforePost(ds::DataSet &d)
{
    const QString ter = texto(d, "TER");
    const QString tipo = texto(d, "TIPO");
    // Only "S" and "N" make a column conditioned; "T" does not.
    const bool condicionado = ter == QLatin1String("S") || ter == QLatin1String("N");

    // The checks on TER and on totals apply only when OBRIG is filled in; those after this block
    // apply to every row.
    if (!texto(d, "OBRIG").trimmed().isEmpty()) {
        if (!condicionado && ter != QLatin1String("T"))
            recusa("No Campo VAZIO tem que ser Informado com S,N ou T!!!");
        if (texto(d, "TOTALIZADOR") == QLatin1String("S") && tipo != QLatin1String("F"))
            recusa("Só é Permitido Totalizar Campos do Tipo Valor!!!");
    }
    if (tipo == QLatin1String("D") && texto(d, "CONDICAO") == QLatin1String("S")) {
        // Two dates of 10 characters and one space make 21, as in the message's example; one extra
        // character is tolerated.
        const qsizetype tamanho = texto(d, "TextCondicao").size();
        if (tamanho != 21 && tamanho != 22)
            recusa("Intervalo Informado Incorretamente Exemplo: 21/01/2005 30/01/2005");
    }
    // Exactly 15 is accepted. The rule holds for each type F column, whether it is totalled or
    // not.
    if (tipo == QLatin1String("F") && d.fieldByName(QStringLiteral("TAMANHO"))->asInteger() < 15)
        recusa("O Tamanho do Campo Valor Não Pode ser Menor que 15 !!!");
    const QString nome = texto(d, "NOME_CAMPO");
    // The two totals may be listed with "T" but not with "S" or "N".
    if (nome == QLatin1String("TOTDESC") && condicionado)
        recusa("O Campo TOTAL DE DESCONTOS Não Pode ser Condicionado !!!");
    if (nome == QLatin1String("SALBRUTO") && condicionado)
        recusa("O Campo SALARIO BRUTO Não Pode ser Condicionado !!!");
}

void TDM_FILTRO::mostraTotalLinha()
{
    // Selecao is used without a test, so callers must have checked it first, as both handlers
    // below do.
    Selecao->setLabelqtdlcartgrid(QString::number(Selecao->TotalCaracteresLinha));
}

void TDM_FILTRO::CDS_Campos_PersonalizadosBeforeEdit(ds::DataSet &d)
{
    if (!Selecao)
        return;
    // The flag tells the after-post handler that this column is already in the total. Its old
    // width has to be saved now, because after the post the field holds only the new one.
    Selecao->EditandoCampo = 1;
    Selecao->TamanhoAnteriorCampo = d.fieldByName(QStringLiteral("TAMANHO"))->asInteger();
}

void TDM_FILTRO::CDS_Campos_PersonalizadosAfterPost(ds::DataSet &d)
{
    if (!Selecao)
        return;
    // A new column of width 10 adds 11. Widening it to 15 adds only 5, as its separator is already
    // counted, and deleting it takes away 16, which brings the total back to where it began.
    const int tamanho = d.fieldByName(QStringLiteral("TAMANHO"))->asInteger();
    // Each column counts its width and one separator.
    if (Selecao->EditandoCampo == 1)
        Selecao->TotalCaracteresLinha += tamanho - Selecao->TamanhoAnteriorCampo;
    else
        Selecao->TotalCaracteresLinha += tamanho + 1;
    mostraTotalLinha();
    // Cleared only after the choice above, so that the next new column is counted in full.
    Selecao->EditandoCampo = 0;
}

void TDM_FILTRO::CDS_Campos_PersonalizadosBeforeDelete(ds::DataSet &d)
{
    if (!Selecao)
        return;
    // Has to run before the delete, while the width can still be read from the row.
    Selecao->TotalCaracteresLinha -= d.fieldByName(QStringLiteral("TAMANHO"))->asInteger() + 1;
    mostraTotalLinha();
    Selecao->EditandoCampo = 0;
}

void TDM_FILTRO::CDS_Campos_PersonalizadosAfterCancel(ds::DataSet &)
{
    // Nothing was posted, so the total stands. A flag left at 1 would make the next new column
    // count as a mere change of width.
    if (Selecao)
        Selecao->EditandoCampo = 0;
}

// ---- department columns ----

void TDM_FILTRO::colunasLotacao(ds::DataSet &d)
{
    // "012005" gives secretaria "012" and setor "005", and the description is looked up under
    // "012000". A LOTACAO of three characters or fewer leaves CODSETOR empty.
    const QString lotacao = texto(d, "LOTACAO");
    const QString secretaria = lotacao.left(3);
    d.fieldByName(QStringLiteral("CODSECRETARIA"))->setValue(secretaria);
    d.fieldByName(QStringLiteral("CODSETOR"))->setValue(lotacao.mid(3, 3));
    // Looked up without moving the shared departments query; no secretaria row leaves the description
    // empty rather than showing whichever department the query stands on.
    if (Lotacoes)
        d.fieldByName(QStringLiteral("SECRETARIA"))
            ->setValue(Lotacoes->lookup(QStringLiteral("CODIGO"), secretaria + QLatin1String("000"),
                                        QStringLiteral("DESCRICAO")));
}

void TDM_FILTRO::Qry_Auxpagto13CalcFields(ds::DataSet &d)
{
    colunasLotacao(d);
}

void TDM_FILTRO::Qry_GeraArqWordCalcFields(ds::DataSet &d)
{
    // The columns are filled with or without the selection window; its message and gauge are set
    // again for each calculated row only when it exists.
    colunasLotacao(d);
    if (Selecao) {
        Selecao->setPanelMensagem(QString());
        Selecao->setGauge1(100, 0);
    }
}

void TDM_FILTRO::Qry_Pessoal_PagtoOnlineCalcFields(ds::DataSet &d)
{
    colunasLotacao(d);
}
