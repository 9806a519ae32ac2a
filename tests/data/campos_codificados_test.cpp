#include "data/campos_codificados.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/dataset/memdataset.h"

#include <gtest/gtest.h>

using namespace krd;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// One record with a text column, a date column and a Boolean column, being edited.
class CampoFixture : public ::testing::Test {
protected:
    ds::MemDataSet d;
    ScriptedMessages mensagens;
    TPrincipal principal;
    ds::Field *codigo = nullptr;
    ds::Field *data = nullptr;
    ds::Field *marca = nullptr;

    void SetUp() override
    {
        Frm_Principal = &principal;
        principal.setUF("CE");
        d.addFieldDef("CODIGO", ds::FieldType::String, 10);
        d.addFieldDef("DATA", ds::FieldType::Date);
        d.addFieldDef("MARCA", ds::FieldType::Boolean);
        d.createDataSet();
        d.append();
        codigo = d.fieldByName("CODIGO");
        data = d.fieldByName("DATA");
        marca = d.fieldByName("MARCA");
    }
    void TearDown() override { Frm_Principal = nullptr; }

    // Types `texto` into the column; returns the message shown, if any.
    QString digita(ds::Field *f, const QString &texto)
    {
        mensagens.clear();
        try {
            f->setText(texto);
        } catch (const SilentAbort &) {
        }
        return mensagens.log().isEmpty() ? QString() : mensagens.log().last().text;
    }
};

} // namespace

TEST(CodigosLista, DisplayOnlyTheExactPositions)
{
    struct Caso {
        const char *codigo;
        const char *legenda;
    } casos[] = {{"1", "Lei Municipal"},
                 {"4", "Decisão Judicial"},
                 {"5", ""},
                 {"0", ""},
                 {"", ""},
                 {"04", ""},
                 {" 4", ""},
                 {"A", ""}};
    for (const Caso &c : casos)
        EXPECT_EQ(textoLista(ListaAmparoLegal, u(c.codigo)), u(c.legenda)) << c.codigo;
    EXPECT_EQ(codigoLista(ListaTipoSalario, "Tarefa"), QString("6"));
    EXPECT_EQ(codigoLista(ListaTipoSalario, "tarefa"), std::nullopt);
}

TEST(CodigosMes, TwoDigitCodesOnly)
{
    for (const char *c : {"13", "00", "1", "", "3 ", "1 ", " 1", "+1"})
        EXPECT_EQ(textoMes(c), QString()) << c;
    EXPECT_EQ(textoMes("03"), u("Março"));
    EXPECT_EQ(textoMes("12"), "Dezembro");
    EXPECT_EQ(codigoMes(u("Março")), QString("03"));
    EXPECT_EQ(codigoMes(u("março")), std::nullopt);
}

TEST(CodigosPorEstado, PositionAndTerminationKinds)
{
    struct Caso {
        const char *uf;
        const char *codigo;
        const char *legenda; // "" when the code has no caption in that state
    } casos[] = {
        {"RN", "A", "Efetivo"}, {"CE", "A", "Comissionado"}, {"PB", "A", ""},      {"PB", "1", "Efetivo"},
        {"RN", "I", ""},        {"CE", "I", "Disposição"},   {"", "J", "Inativo"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(textoTabela(tabTipoCargo(c.uf), c.codigo).value_or(""), u(c.legenda)) << c.uf << c.codigo;
    EXPECT_EQ(codigoTabela(tabTipoDesligamento("RN"), "Morte"), std::nullopt);
    EXPECT_EQ(codigoTabela(tabTipoDesligamento("CE"), "Morte"), QString("B"));
    EXPECT_EQ(codigoTabela(tabTipoDesligamento("RN"), u("Óbito")), QString("I"));
    EXPECT_EQ(listaNivelEscolar("PB"), ListaNivelEscolarPB);
    EXPECT_EQ(listaNivelEscolar("CE"), ListaFormacao);
}

TEST(CodigosFixos, CaptionsThatRepeatTheCode)
{
    EXPECT_EQ(textoTabela(TabVinculoRais, "97"), u("97 - Contrato Prazo Determinado Lei Municipal"));
    EXPECT_EQ(textoTabela(TabVinculoRais, "25"), u("25 - Trab.Rur.Pes.Fis.Indet."));
    EXPECT_EQ(textoTabela(TabNacionalidade, "36"), u("36 - Norte-Americano (EUA)"));
    EXPECT_EQ(textoTabela(TabNacionalidade, "33"), std::nullopt);
}

TEST(DatasDigitadas, FirstAndSecondKinds)
{
    const QDate hoje(2026, 6, 15);
    using R = DataDigitada;
    struct Caso {
        const char *texto;
        bool limite;
        R::Resultado resultado;
        QDate data;
    } casos[] = {
        {"05/03/07  ", true, R::Valida, QDate(2007, 3, 5)},
        {"05/03/07", true, R::Valida, QDate(2007, 3, 5)},
        {"05/03/2007", true, R::Valida, QDate(2007, 3, 5)},
        {"31/02/2007", true, R::Invalida, {}},
        {"01/01/1900", true, R::ForaDoIntervalo, {}},
        {"01/01/1900", false, R::ForaDoIntervalo, {}},
        {"01/01/1901", true, R::Valida, QDate(1901, 1, 1)},
        {"31/12/2027", true, R::Valida, QDate(2027, 12, 31)},
        {"01/01/2028", true, R::ForaDoIntervalo, {}},
        {"01/01/2036", false, R::Valida, QDate(2036, 1, 1)},
        {"  /  /    ", true, R::Vazia, {}},
        {"", true, R::Vazia, {}},
        {"ab/03/2007", true, R::Invalida, {}},
        {"05/03/    ", true, R::Invalida, {}},
    };
    for (const Caso &c : casos) {
        const DataDigitada d = avaliaData(c.texto, c.limite, hoje);
        EXPECT_EQ(d.resultado, c.resultado) << c.texto;
        if (c.resultado == R::Valida) {
            EXPECT_EQ(d.data, c.data) << c.texto;
        }
    }
}

TEST_F(CampoFixture, ListRefusalKeepsTheValueAndShowsTheMessage)
{
    campoLista(*codigo, listaFixa(ListaAmparoLegal), u("Tipo Amparo Inválido!"));
    codigo->setValue("5");
    EXPECT_EQ(codigo->displayText(), "");
    EXPECT_EQ(digita(codigo, u("Decisão Judicial")), "");
    EXPECT_EQ(codigo->asString(), "4");
    EXPECT_EQ(codigo->displayText(), u("Decisão Judicial"));
    EXPECT_EQ(digita(codigo, u("decisão judicial")), u("Tipo Amparo Inválido!"));
    EXPECT_EQ(mensagens.log().last().kind, 6);
    EXPECT_EQ(codigo->asString(), "4");
}

TEST_F(CampoFixture, MonthColumn)
{
    campoMes(*codigo);
    EXPECT_EQ(digita(codigo, u("Março")), "");
    EXPECT_EQ(codigo->asString(), "03");
    EXPECT_EQ(digita(codigo, u("março")), u("Valor do Campo [MÊS] Inválido!"));
    EXPECT_EQ(codigo->asString(), "03");
}

TEST_F(CampoFixture, StateListsFollowTheStateAtEachTranslation)
{
    campoLista(
        *codigo, []() -> const QStringList & { return listaNivelEscolar(ufEntidade()); },
        u("Nível Escolar Inválido!"));
    principal.setUF("PB");
    EXPECT_EQ(digita(codigo, u("1º Grau")), "");
    EXPECT_EQ(codigo->asString(), "2");
    principal.setUF("CE");
    EXPECT_EQ(codigo->displayText(), "Fundamental I - Incompleto");
    EXPECT_EQ(digita(codigo, u("1º Grau")), u("Nível Escolar Inválido!"));
    EXPECT_EQ(digita(codigo, "Fundamental I - Incompleto"), "");
    EXPECT_EQ(codigo->asString(), "2");

    campoCodigos(*codigo, []() -> const TabelaCodigos & { return tabTipoDesligamento(ufEntidade()); });
    principal.setUF("RN");
    EXPECT_EQ(digita(codigo, "Morte"), u("Valor Inválido"));
    EXPECT_EQ(codigo->asString(), "2");
    principal.setUF("CE");
    EXPECT_EQ(digita(codigo, "Morte"), "");
    EXPECT_EQ(codigo->asString(), "B");
}

TEST_F(CampoFixture, FixedCodesDisplayOnlyHaveNoEntry)
{
    campoCodigos(*codigo, tabelaFixa(TabVinculoRais), true);
    codigo->setValue("97");
    EXPECT_EQ(codigo->displayText(), u("97 - Contrato Prazo Determinado Lei Municipal"));
    EXPECT_FALSE(codigo->onSetText);
}

TEST_F(CampoFixture, TolerantAndDefaultKindsNeverRefuse)
{
    campoCodigosTolerante(*codigo, tabelaFixa(TabMovimentoGfip));
    codigo->setValue("P1");
    EXPECT_EQ(digita(codigo, "Qualquer coisa"), "");
    EXPECT_EQ(codigo->asString(), "P1");
    EXPECT_EQ(digita(codigo, u("Falecimento.")), "");
    EXPECT_EQ(codigo->asString(), "S2");
    codigo->setValue("ZZ");
    EXPECT_EQ(codigo->displayText(), "");

    campoPadrao(*codigo, tabelaFixa(TabSexo));
    codigo->clear();
    EXPECT_EQ(codigo->displayText(), u("NÃO ESPECIFICADO"));
    EXPECT_EQ(digita(codigo, "masculino"), "");
    EXPECT_EQ(codigo->asString(), "0");
    EXPECT_EQ(digita(codigo, "FEMININO"), "");
    EXPECT_EQ(codigo->asString(), "2");
}

TEST_F(CampoFixture, YesNoOfABooleanColumn)
{
    campoSimNao(*marca);
    EXPECT_EQ(digita(marca, "Sim"), "");
    EXPECT_TRUE(marca->asBoolean());
    EXPECT_EQ(marca->displayText(), "Sim");
    EXPECT_EQ(digita(marca, "sim"), u("Valor Inválido!!"));
    EXPECT_TRUE(marca->asBoolean());
    EXPECT_EQ(digita(marca, u("Não")), "");
    EXPECT_EQ(marca->displayText(), u("Não"));
}

TEST_F(CampoFixture, DateEntryKinds)
{
    campoDataIntervalo(*data, true);
    EXPECT_EQ(digita(data, "05/03/07  "), "");
    EXPECT_EQ(data->asDate(), QDate(2007, 3, 5));
    EXPECT_EQ(digita(data, "31/02/2007"), u("Data Inválida!"));
    EXPECT_EQ(digita(data, "01/01/1900"), u("Intervalo de Data Inválido!"));
    const QString daquiADoisAnos = QDate::currentDate().addYears(2).toString("dd/MM/yyyy");
    EXPECT_EQ(digita(data, daquiADoisAnos), u("Intervalo de Data Inválido!"));
    EXPECT_EQ(data->asDate(), QDate(2007, 3, 5));
    EXPECT_EQ(digita(data, "  /  /    "), "");
    EXPECT_TRUE(data->isNull());

    campoDataIntervalo(*data, false);
    const QString daquiADezAnos = QDate::currentDate().addYears(10).toString("dd/MM/yyyy");
    EXPECT_EQ(digita(data, daquiADezAnos), "");
    EXPECT_EQ(data->asDate(), QDate::currentDate().addYears(10));

    // The third kind reports through the main window and goes on, the column unchanged.
    campoDataValidada(*data);
    data->setAsDate(QDate(2001, 2, 3));
    mensagens.clear();
    EXPECT_NO_THROW(data->setText("31/02/2007"));
    ASSERT_EQ(mensagens.log().size(), 1);
    EXPECT_EQ(mensagens.log().first(), (ScriptedMessages::Entry{6, u("Data Inválida!")}));
    EXPECT_EQ(data->asDate(), QDate(2001, 2, 3));
    EXPECT_NO_THROW(data->setText("01/01/1900"));
    EXPECT_EQ(data->asDate(), QDate(2001, 2, 3));
    data->setText("10/11/2005");
    EXPECT_EQ(data->asDate(), QDate(2005, 11, 10));
}
