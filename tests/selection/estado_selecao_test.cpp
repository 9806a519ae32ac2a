// The routines of the selection window that need no widget: SAGRES names, the filter summary, the SIM
// defaults, the progress modes and the small services.
#include "selection/estado_selecao.h"

#include <gtest/gtest.h>

namespace sel = krd::selection;

TEST(SelecaoSagres, NamesOfTheMonth)
{
    // The name is PB, the month, the last two digits of the year and a two-digit sequence: month
    // 03 of 2024 gives PB0324, and index 0 carries the sequence 01.
    EXPECT_EQ(sel::MONTA_SAGRES(QStringLiteral("03"), QStringLiteral("2024"))[0], "PB032401.TXT");
    const auto dezembro = sel::MONTA_SAGRES(sel::monthNumber(QStringLiteral("DEZ")), QStringLiteral("2025"));
    // Indexes 0 to 13 carry the sequences 01 to 14. The padding to two digits matters for the
    // first nine names.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(dezembro[size_t(i)], QStringLiteral("PB1225%1.TXT").arg(i + 1, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(dezembro[13], "PB122514.TXT");
}

TEST(SelecaoServicos, ReversedTextAndLineWidth)
{
    EXPECT_EQ(sel::InverteTexto(QStringLiteral("abc")), "cba");
    EXPECT_EQ(sel::InverteTexto(QString()), "");
    EXPECT_EQ(sel::InverteTexto(QString(300, u'x') + u'y').size(), 255); // cut at 255 characters first
    // The rows are fonts and the columns are types, but the function takes the type first:
    // calclula_qtdcarc(1, 2) is row 2, column 1, which is 138.
    const int esperado[4][2] = {{140, 205}, {100, 146}, {85, 138}, {60, 102}};
    for (int fonte = 0; fonte < 4; ++fonte)
        for (int tipo = 0; tipo < 2; ++tipo)
            EXPECT_EQ(sel::calclula_qtdcarc(tipo, fonte), esperado[fonte][tipo]);
    EXPECT_EQ(sel::calclula_qtdcarc(1, 2), 138);
    // Types 0 and 1 and fonts 0 to 3 have a width. One step outside either range gives -1, which a
    // caller must test before using the result as a width.
    EXPECT_EQ(sel::calclula_qtdcarc(2, 0), -1); // label left unchanged
    EXPECT_EQ(sel::calclula_qtdcarc(0, 4), -1);
    EXPECT_EQ(sel::calclula_qtdcarc(-1, 0), -1);
}

TEST(SelecaoServicos, MonthNamesAndCodes)
{
    EXPECT_EQ(sel::monthName(QStringLiteral("MAR")), "MARÇO");
    EXPECT_EQ(sel::monthNumber(QStringLiteral("MAR")), "03");
    // The code fits the month into one character, so the tenth month is A and the twelfth is C.
    EXPECT_EQ(sel::monthCode(QStringLiteral("OUT")), "A");
    EXPECT_EQ(sel::monthCode(QStringLiteral("DEZ")), "C");
    // The lookup is case-sensitive, and an unknown abbreviation gives an empty string.
    EXPECT_EQ(sel::monthNumber(QStringLiteral("mar")), "");
}

TEST(SelecaoServicos, ShellErrorTexts)
{
    EXPECT_EQ(sel::execFileErrorText(2), "O arquivo especificado não foi encontrado.");
    EXPECT_EQ(sel::execFileErrorText(31), "Não existe aplicação associada com esta extensão de arquivo.");
    EXPECT_EQ(sel::execFileErrorText(32), "Apenas Windows 95: A DLL especificada não foi encontrada.");
    // Codes without a text of their own give an empty string, including 33, just past the last one
    // with a text.
    for (int silencioso : {0, 1, 4, 6, 7, 9, 10, 12, 20, 25, 33})
        EXPECT_EQ(sel::execFileErrorText(silencioso), "") << silencioso;
}

TEST(SelecaoProgresso, ModesOfTheGaugeAndPanel)
{
    // The same object goes through the whole test, so each call starts from what the one before
    // left. Moving a call changes the values expected after it.
    sel::Progress p;
    // Mode 0 shows the panel, takes 40 as the maximum and replaces the given text with its own.
    sel::InteracaoVisual(p, QStringLiteral("ignorado"), 0, 40, 0);
    EXPECT_TRUE(p.visivel);
    EXPECT_EQ(p.maximo, 40);
    EXPECT_EQ(p.mensagem, " Iniciando Criação do Arquivo ... Aguarde!!!");
    // Mode 2 moves the position and puts the text after a fixed beginning. One of the three spaces
    // before "mat." comes from the text itself.
    sel::InteracaoVisual(p, QStringLiteral(" mat.:000001-9 ANA"), 2, 7, 0);
    EXPECT_EQ(p.posicao, 7);
    EXPECT_EQ(p.mensagem, " Gerando Arquivo ... Aguarde!!!   mat.:000001-9 ANA");
    // Mode 3 hides the panel and resets the rest, ignoring both the text and the 99.
    sel::InteracaoVisual(p, QStringLiteral("x"), 3, 99, 0);
    EXPECT_FALSE(p.visivel);
    EXPECT_EQ(p.maximo, 100);
    EXPECT_EQ(p.posicao, 0);
    EXPECT_EQ(p.mensagem, "");
    // A mode 2 after mode 3 works against a maximum of 100.
    sel::InteracaoVisual(p, QString(), 2, 50, 0);
    EXPECT_EQ(p.maximo, 100);
    EXPECT_EQ(p.posicao, 50);
    // Mode 4 takes the position from the fourth argument and the maximum from the fifth, here 20
    // of 321, and shows the text as given.
    sel::InteracaoVisual(p, QStringLiteral("Importando"), 4, 20, 321);
    EXPECT_EQ(p.maximo, 321);
    EXPECT_EQ(p.posicao, 20);
    EXPECT_EQ(p.mensagem, "Importando");
    // Mode 1 takes 12 as the new maximum and goes back to position 0, dropping the 20 that mode 4
    // left.
    sel::InteracaoVisual(p, QStringLiteral("Lendo"), 1, 12, 0);
    EXPECT_EQ(p.maximo, 12);
    EXPECT_EQ(p.posicao, 0);
    // Mode 5 moves the position like mode 2 but shows the text without the fixed beginning.
    sel::InteracaoVisual(p, QStringLiteral("passo"), 5, 3, 0);
    EXPECT_EQ(p.posicao, 3);
    EXPECT_EQ(p.mensagem, "passo");
    // Modes outside 0 to 5 must leave all four fields alone. The copy is taken once, so a change
    // made by any of the three calls would show.
    const sel::Progress antes = p;
    for (int modo : {6, 9, -1}) {
        sel::InteracaoVisual(p, QStringLiteral("nada"), modo, 77, 5);
        EXPECT_EQ(p.visivel, antes.visivel);
        EXPECT_EQ(p.maximo, antes.maximo);
        EXPECT_EQ(p.posicao, antes.posicao);
        EXPECT_EQ(p.mensagem, antes.mensagem);
    }
}

TEST(SelecaoSim, DefaultsFromTheEntity)
{
    // The code is what follows TCM= in the note. Type 1 comes from #CAMARA# in the note or from a
    // description such as CAMARA MUNICIPAL; the first row describes a PREFEITURA, so its type 1
    // can come only from the note.
    struct Caso {
        const char *obs;
        const char *descricao;
        const char *codigo;
        bool semMarcador;
        int tipo;
    } casos[] = {
        {"XX TCM=123 #CAMARA#", "PREFEITURA", "123", false, 1},
        {"TCM=045", "CAMARA MUNICIPAL DE X", "045", false, 1},
        {"TCM=045", "camara municipal", "045", false, 1}, // a..z are upper-cased
        {"TCM=045", "CÂMARA MUNICIPAL", "045", false, 0}, // the accented A is not
        {"TCM=045", "PREFEITURA MUNICIPAL", "045", false, 0},
        {"SEM MARCA 999", "PREFEITURA", "", true, 0}, // no guess from the note
    };
    for (const Caso &c : casos) {
        const sel::SimDefaults p = sel::CarregaPadroesSIM(
            QString::fromUtf8(c.obs), QString::fromUtf8(c.descricao), QStringLiteral("2024"));
        EXPECT_EQ(p.codigoMunicipio, QString::fromUtf8(c.codigo)) << c.obs;
        EXPECT_EQ(p.semMarcador, c.semMarcador) << c.obs;
        EXPECT_EQ(p.tipoFolha, c.tipo) << c.descricao;
        // The budget version is the year followed by 00, even when the note has no marker.
        EXPECT_EQ(p.versaoOrcamento, "202400");
    }
}

TEST(SelecaoFiltros, SummaryLinesAndDescriptions)
{
    sel::FiltroSelecao f;
    f.CheckBoxEscola = true;
    f.EditEscola = QStringLiteral("007");
    f.LabelEsc = QStringLiteral("ESCOLA CENTRAL");
    f.CKVinculo = true;
    f.EditVinculo = QStringLiteral("135");
    f.CKLotacao = true;
    f.EdLot = QStringLiteral("012003");
    f.CKCargo = true;
    f.EdCargo = QStringLiteral("101");
    f.CKBoxFunc = true;
    f.CBFunM1 = QStringLiteral("A");
    // The label already starts with its operator, so the summary line reads "A - = DIRETORIA",
    // with the dash added between the letter and the label.
    f.LabelFuncMarcados = QStringLiteral("= DIRETORIA");
    f.CKLotMarc = true;
    f.CBLotM1 = QStringLiteral("B");
    f.LabelLotacoesMarcados = QStringLiteral("<> SEDE");
    f.CKCarMarc = true;
    f.CBCarM1 = QStringLiteral("C");
    f.LabelCargosMarcados = QStringLiteral("= CHEFIA");
    f.CkContaCorrente = true;
    // The summary line for the account shows the label alone, without this operator.
    f.CBContaCor = QStringLiteral("<>");
    f.LabelContaCor = QStringLiteral("Com Conta Corrente");
    f.CheckBoxFunc_Indiv = true;
    f.MemoMat = {QStringLiteral("000001-9")};
    f.RadioGroupMatUnica = 1;
    // The two lists give the code and description of the department and of the post. The school's
    // description comes from LabelEsc instead.
    sel::VerificarPes(f, {QStringLiteral("012003"), QStringLiteral("SETOR DE OBRAS")},
                      {QStringLiteral("101"), QStringLiteral("PROFESSOR")});
    // The comparison checks the order of the lines as well as their text, so a new condition has
    // to be added here at the place where VerificarPes writes it.
    const QStringList esperado = {
        QStringLiteral("ESCOLA:   007-ESCOLA CENTRAL"),
        QStringLiteral("VÍNCULO(S):   135"),
        QStringLiteral("012.003  SETOR DE OBRAS"),
        QStringLiteral("CARGO:   101-PROFESSOR"),
        QStringLiteral("FUNCIONÁRIO(S) MARCADO(S) COM A(S) LETRA(S): A - = DIRETORIA"),
        QStringLiteral("LOTAÇÕES MARCADAS COM A(S)LETRA(S): B - <> SEDE"),
        QStringLiteral("CARGO(S) MARCADO(S) COM A(S) LETRA(S): C - = CHEFIA"),
        QStringLiteral("Com Conta Corrente"),
    };
    EXPECT_EQ(f.MemoCondicoes, esperado);
    EXPECT_EQ(f.DescricaoEscolaFiltro, "007-ESCOLA CENTRAL");
    EXPECT_EQ(f.DescricaoLotacaoFiltro, "012.003  SETOR DE OBRAS");
    EXPECT_EQ(f.DescricaoCargoFiltro, "101-PROFESSOR");
    // The code 012003 splits after its third digit into 012 and 003. Both stay text, so the
    // leading zeros are kept.
    EXPECT_EQ(f.CodigoSecretariaFiltro, "012");
    EXPECT_EQ(f.CodigoSetorFiltro, "003");
    // Any ticked filter switches to selection by filters and drops the typed registrations.
    EXPECT_FALSE(f.CheckBoxFunc_Indiv);
    EXPECT_TRUE(f.MemoMat.isEmpty());
    EXPECT_EQ(f.CBQTDInd, "0");
    EXPECT_EQ(f.RadioGroupMatUnica, 0);
}

TEST(SelecaoFiltros, EmptyValuesAddNoLineAndTypedRegistrationsStayAlone)
{
    sel::FiltroSelecao f;
    f.CKVinculo = true;
    f.EditVinculo = QStringLiteral("_._._._._._._._._"); // only the mask
    f.CheckBoxEscola = true;                             // ticked without a school
    // This filter is not ticked, yet its old description must go; otherwise a report could show a
    // filter from an earlier selection.
    f.DescricaoCargoFiltro = QStringLiteral("antiga");
    sel::VerificarPes(f, {}, {});
    EXPECT_TRUE(f.MemoCondicoes.isEmpty());
    EXPECT_EQ(f.DescricaoCargoFiltro, "");
    EXPECT_FALSE(f.CheckBoxFunc_Indiv);

    // With no filter ticked, the typed registrations and the radio choice stay as they were, the
    // opposite of what the test above expects.
    sel::FiltroSelecao g;
    g.CheckBoxFunc_Indiv = true;
    g.MemoMat = {QStringLiteral("000001-9"), QStringLiteral("000002-7")};
    g.RadioGroupMatUnica = 1;
    sel::VerificarPes(g, {}, {});
    EXPECT_TRUE(g.CheckBoxFunc_Indiv);
    EXPECT_EQ(g.MemoMat.size(), 2);
    EXPECT_EQ(g.RadioGroupMatUnica, 1);
}
