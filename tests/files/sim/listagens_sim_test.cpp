/*
 * Runs the listings of ListagensSIM against small DBF tables built in a temporary folder and
 * compares the log text with the expected lines and counts. The base fixture makes the tables and
 * the context for March 2024; derived fixtures add the rows for a group of listings, starting from
 * complete rows and spoiling chosen columns. The fixture's lista() opens the connection, runs one
 * listing into a log held in memory and returns the decoded text, so a test may change tables
 * between two calls. Expected blocks are put together by the helpers abertura, linhasDe and
 * totais. The last test goes through ListarCriticasSIM instead and runs the whole set at once.
 */
#include "files/sim/listagens_sim.h"

#include "common/cp1252.h"
#include "data/catalog.h"
#include "files/criticas.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QTemporaryDir>

#include "linhas_teste.h"

#include <gtest/gtest.h>

using namespace krd;
using namespace krd::files;

// GoogleTest finds this overload by argument-dependent lookup when a comparison fails, so it has
// to sit in the global namespace, where QString is, and not in the unnamed one below. Without it a
// QString would be printed as a container of characters, which makes a long log unreadable.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

using testes::Row;
using testes::acrescentaLinhas;

// The ruler has the same 50 columns in which abertura centres its title. It also opens the group
// of lines of a servant or item in the expected blocks, so a change of width here changes nearly
// every expectation.
const QString kRegua = QString(50, u'-');

// The opening of a listing's block: an empty line, the ruler, the title centred in 50 columns, the ruler.
QString abertura(const QString &titulo)
{
    // An odd number of free columns leaves the extra blank on the right. "ARQUIVO: Itens
    // Remuneratórios" has 29 characters, so 21 are free: 10 go before the title and 11 after it.
    // Accented letters count as one column, since the size is taken from the QString and not from
    // encoded bytes.
    const int livre = 50 - int(titulo.size());
    return QStringLiteral("\r\n") + kRegua + QStringLiteral("\r\n") + QString(livre / 2, u' ') + titulo +
           QString(livre - livre / 2, u' ') + QStringLiteral("\r\n") + kRegua + QStringLiteral("\r\n");
}

// Counts are padded with zeros to four digits, so totais(11, 4) gives "Erros: 0011     Avisos:
// 0004". The number of records written is fixed at 0000, which is what the listings tested here
// report.
QString totais(int erros, int avisos)
{
    return kRegua + QStringLiteral("\r\nErros: %1     Avisos: %2     Registros Gravados: 0000\r\n")
                        .arg(erros, 4, 10, QLatin1Char('0'))
                        .arg(avisos, 4, 10, QLatin1Char('0')) +
           kRegua + QStringLiteral("\r\n");
}

// Puts CR LF after each line, the last one included, so that the ruler of totais can follow
// directly. An empty list gives an empty string.
QString linhasDe(std::initializer_list<QString> l)
{
    QString s;
    for (const QString &x : l)
        s += x + QStringLiteral("\r\n");
    return s;
}

// A servant that passes the checks of the public agents listing as long as the CPF is valid and
// KRDW9915 has one row for the registration. Tests overwrite single columns with insert(), which
// replaces the value under the key, so an expected error can be traced to the column changed. The
// name is built from the registration, giving headings such as "000011-8 / SERVIDOR 000011-8 /
// CPF: 52998224725".
Row servidorValido(const char *m, const char *cpf)
{
    return Row{{"MATRICULA", m},
               {"NOME", QStringLiteral("SERVIDOR ") + m},
               {"LOTACAO", "010001"},
               {"FUNCAO", "001"},
               {"SISTEMA", "2"},
               {"CPF", cpf},
               {"NOMEMAE", "MAE"},
               {"NOMEPAI", "PAI"},
               {"DTNASC", QDate(1980, 5, 10)},
               {"DTADMISSAO", QDate(2010, 2, 1)},
               {"IDENTIDADE", "123456"},
               {"ORGAOIDENT", "SSP"},
               {"TITELEITOR", "123456789012"},
               {"ESTCIVIL", "1"},
               {"GRINSTR", "5"},
               {"SEXO", "2"},
               {"ENDERECO", "RUA A"},
               {"FONE", "88999990000"}};
}

// The KRDW9915 row that goes with servidorValido, joined to it by MATRICULA. It has the decree,
// its legal support and the date of taking office filled, so a servant with exactly one such row
// draws no error from this table.
Row dadosValidos(const char *m)
{
    return Row{{"MATRICULA", m},
               {"NUMDECRETO", "10/2010"},
               {"TIPDECRETO", "A"},
               {"DTDECRETO", QDate(2010, 1, 20)},
               {"TIPAMPARO", "A"},
               {"NUMAMPARO", "5/2009"},
               {"DATAMPARO", QDate(2009, 3, 1)},
               {"PUBAMPARO", QDate(2009, 3, 2)},
               {"DTPOSSE", QDate(2010, 2, 1)}};
}

// March 2024 of entity 01: servants of organ 02, unit 01 and one of a department the court does not know.
class ListagensSIMTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so a test starts with its own folder
    // and may delete or replace tables freely. Derived fixtures call this first, because their
    // rows go into the tables made here.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters: the paths below and the accounting prefix in the tests are
        // made by plain concatenation with pasta.
        pasta = dir.path() + QLatin1Char('/');
        // The court's own tables live in a subfolder, apart from the payroll tables. opcoes.pasta
        // points the listings to it, and a test that needs a termination already reported adds it
        // to DS.DBF there.
        tabelas = pasta + QStringLiteral("TABELAS/");
        createSimTables(tabelas);
        // A servant's organ comes from the row ending in 0000 and the unit from the department's
        // own row: for 010001 the log of the accounting test shows organ "02" and unit "01". Organ
        // "XX" is what makes a servant of 020001 drop out of the listings.
        acrescentaLinhas(pasta, QStringLiteral("KRDW9906.DBF"),
               {{{"CODIGO", "010000"}, {"CODORGAO", "02"}, {"STATUS", "1"}},
                {{"CODIGO", "010001"}, {"CODORGAO", "01"}, {"STATUS", "1"}},
                {{"CODIGO", "020000"}, {"CODORGAO", "XX"}, {"STATUS", "1"}},
                {{"CODIGO", "020001"}, {"CODORGAO", "01"}, {"STATUS", "1"}}});
        // Position 001 has a CBO that is also in CBOTOTAL.DBF below, and position 002 has 999999,
        // which is not. Giving a servant FUNCAO 002 is therefore enough to provoke the CBO error.
        acrescentaLinhas(pasta, QStringLiteral("KRDD0105.MAR"),
               {{{"CODIGO", "001"}, {"CARGO", "VIGIA"}, {"CBO", "517420"}},
                {{"CODIGO", "002"}, {"CARGO", "GARI"}, {"CBO", "999999"}}});
        acrescentaLinhas(pasta, QStringLiteral("KRDW9905.DBF"), {{{"CODIGO", "001"}, {"TCMDADOS", "AB C"}, {"STATUS", "1"}}});
        acrescentaLinhas(pasta, QStringLiteral("CBOTOTAL.DBF"), {{{"CBO", "517420"}}, {{"CBO", "514215"}}});
        // These tables start empty, so a listing finds them even when a test has no rows for them.
        // Derived fixtures append to them; a test that needs other rows must remove the file
        // first, since acrescentaLinhas adds to a table that exists.
        createTable(pasta, QStringLiteral("KRDD0101.MAR"));
        createTable(pasta, QStringLiteral("KRDD0102.MAR"));
        createTable(pasta, QStringLiteral("KRDW9915.DBF"));
        createTable(pasta, QStringLiteral("KRDD9910.DBF"));
        createTable(pasta, QStringLiteral("KRDW9910.DBF"));
        createTable(pasta, QStringLiteral("KRDW9933.DBF"));
        createTable(pasta, QStringLiteral("KRDW9928.DBF"));
        createTable(pasta, QStringLiteral("KRDW9934.DBF"));
        createTable(pasta, QStringLiteral("KRDW9919.DBF"));
        createTable(pasta, QStringLiteral("KRDW9935.DBF"));
        createTable(pasta, QStringLiteral("KRDD9912.DBF"));

        contexto.folder = pasta;
        contexto.entityCode = QStringLiteral("01");
        contexto.year = QStringLiteral("2024");
        // The month chosen here goes with the .MAR extension of the monthly tables above. A test
        // that switches to another month has to make those tables under the new extension too.
        contexto.selection.periodo.ComboBoxMes = QStringLiteral("MAR");
        contexto.selection.sim.EditCodMunicipio = QStringLiteral("123");
        contexto.selection.sim.EditVERSAOORCAMENTO = QStringLiteral("202400");
        // Both kinds of line are shown by default, so an expected block is the complete log. Tests
        // of the two check boxes clear them after this setup.
        contexto.selection.sim.Check_ERROS = true;
        contexto.selection.sim.Check_AVISOS = true;
        opcoes.pasta = tabelas;
        // The entry is for bond 2, the SISTEMA value of the servidorValido rows. A test that wants
        // other values for one servant fills PARAMTCM in that servant's KRDW9915 row.
        opcoes.memoVinculos = {QStringLiteral("[VINC2]=ABBBB")};
    }

    // The log a listing writes on the fixture as it stands.
    QString lista(void (ListagensSIM::*listagem)())
    {
        // Opened for each listing and closed again below, so that the tables can be deleted and
        // rebuilt between two calls in the same test.
        db.open(pasta);
        contexto.connection = &db;
        ArquivoCriticas log;
        log.abreEmMemoria();
        contexto.criticas = &log;
        {
            // The inner block ends the life of the listing object before the log pointer is
            // cleared and the connection closed, since it was built on a context that refers to
            // both.
            ListagensSIM l(contexto, opcoes);
            (l.*listagem)();
        }
        // The log is a local of this function, so the context must not keep its address after the
        // return.
        contexto.criticas = nullptr;
        db.close();
        // The log holds Windows-1252 bytes. Decoding them lets the tests compare accented text
        // with ordinary QString literals.
        return fromCp1252(log.conteudo());
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the folder is
    // removed after the connection that reads from it is gone.
    QTemporaryDir dir;
    QString pasta, tabelas;
    sql::Connection db;
    Context contexto;
    OpcoesTabelasSIM opcoes;
};

// ---- Public agents ----

class AgentesPublicos : public ListagensSIMTest {
protected:
    // Six servants, of whom three appear in the log. 000011-8 is complete and 000055-0 is complete
    // for someone of 71, 000033-9 belongs to a department without a valid organ, and the other
    // three each cover a different group of errors. SetUp of the base class has to run first, as
    // it makes the tables filled here.
    void SetUp() override
    {
        ListagensSIMTest::SetUp();
        Row masculino = servidorValido("000044-4", "11111111111");
        // SEXO 1 by itself is accepted; the error arises from this value together with the LICENCA
        // GESTANTE note that the servant gets in KRDD0102 below.
        masculino.insert("SEXO", "1");
        masculino.insert("ESTCIVIL", "X");
        masculino.insert("DTNASC", QDate(2007, 1, 1)); // 17 at the month's end: no voter's card asked
        masculino.insert("TITELEITOR", "");
        // The quote inside the name is the invalid character. Text fields of the SIM line are
        // written between quotes, so one within the value cannot be carried.
        masculino.insert("NOMEPAI", "JOSE \"ZE\"");
        masculino.insert("ENDERECO", "");
        masculino.insert("FONE", "");
        Row outro = servidorValido("000066-5", "39053344705");
        // Leads to CBO 999999 through the positions table, hence the CBO error for this servant.
        outro.insert("FUNCAO", "002");
        outro.insert("TITELEITOR", "22222222222222");
        // An unlisted letter is shown in the message, as in <X> for 000044-4, while zero comes out
        // as an empty <>. The two servants cover both forms of the same error.
        outro.insert("ESTCIVIL", "0");
        outro.insert("GRINSTR", "A");
        // Turns 40 on 31 March 2024, the last day of the month, so the voter's card is asked for
        // and the bad number above is reported.
        outro.insert("DTNASC", QDate(1984, 3, 31));
        // The expected block has an error for BAIRRO and none for CIDADE, although both values
        // contain quotes. The pair pins down which of the two columns is checked for characters.
        outro.insert("CIDADE", "\"X\"");
        outro.insert("BAIRRO", "\"Y\"");
        Row idoso = servidorValido("000055-0", "86288366757");
        idoso.insert("DTNASC", QDate(1952, 6, 1)); // 71: no voter's card asked
        idoso.insert("TITELEITOR", "");
        Row fora = servidorValido("000033-9", "12345678909");
        // The empty CPF would be an error if this servant were checked. His absence from the log
        // shows that the department is looked at before the personal data.
        fora.insert("LOTACAO", "020001");
        fora.insert("CPF", "");
        acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"),
               {servidorValido("000011-8", "52998224725"), servidorValido("000022-3", "11144477735"), fora, masculino,
                idoso, outro});
        acrescentaLinhas(pasta, QStringLiteral("KRDD0102.MAR"),
               {{{"MATRICULA", "000044-4"}, {"OBS", "LICENCA GESTANTE"}}, {{"MATRICULA", "000011-8"}}});
        // A second KRDW9915 row for the same registration, differing in the date of taking office,
        // gives the "mais de um registro" error. The remaining checks of the servant still run
        // after it.
        Row segundo = dadosValidos("000044-4");
        segundo.insert("DTPOSSE", QDate(2015, 1, 1));
        // 000022-3 is left out on purpose: the missing row is his single error, and the expected
        // block shows no further check and no closing warning after it.
        acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"),
               {dadosValidos("000011-8"), dadosValidos("000033-9"), dadosValidos("000044-4"), segundo,
                dadosValidos("000055-0"), dadosValidos("000066-5")});
    }
};

// The full block with both boxes ticked. The 11 errors are 1 for 000022-3, 5 for 000044-4 and 5
// for 000066-5; the 4 warnings are the missing address and telephone plus the two closing "NAO
// PODE INFORMADO" lines.
TEST_F(AgentesPublicos, BlockOnTheFixture)
{
    // The opening is spelled out here instead of coming from abertura, so that the helper used by
    // the other tests is itself held against a literal title: 36 characters with 7 blanks on
    // either side.
    const QString esperado =
        QStringLiteral("\r\n") + kRegua + QStringLiteral("\r\n       ARQUIVO: Agentes Públicos Municipais       \r\n") +
        kRegua + QStringLiteral("\r\n") +
        linhasDe({
            kRegua,
            QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: 11144477735"),
            QStringLiteral("* ERRO! *  000022-3 AGENTE PUBLICO não encontrado no KRDW9915 "),
            kRegua,
            QStringLiteral("000044-4 / SERVIDOR 000044-4 / CPF: 11111111111"),
            QStringLiteral("* ERRO! *  000044-4 com mais de um registro no KRDW9915"),
            QStringLiteral("* ERRO! *  Número do C.P.F. inválido no Funcionário."),
            QStringLiteral("* ERRO! *  Estado Civil do Agente Público inválido <X>"),
            QStringLiteral("* ERRO! *  Sexo do Agente Público MASCULINO com marca de GESTANTE"),
            QStringLiteral("* ERRO! *  NOME DO PAI do Agente Público COM CARACTER inválido."),
            QStringLiteral("= Aviso =  Endereco do Agente Público NÃO Cadastrado."),
            QStringLiteral("= Aviso =  TELEFONE do Agente Público NÃO Cadastrado."),
            QStringLiteral("= Aviso =  000044-4 AGENTE PUBLICO NAO PODE INFORMADO "),
            kRegua,
            QStringLiteral("000066-5 / SERVIDOR 000066-5 / CPF: 39053344705"),
            QStringLiteral("* ERRO! *  CBO do Agente Público inválido."),
            QStringLiteral("* ERRO! *  Número do Título de Eleitor inválido no Funcionário."),
            QStringLiteral("* ERRO! *  Estado Civil do Agente Público inválido <>"),
            QStringLiteral("* ERRO! *  Grau de Instrução do Agente Público inválido "),
            QStringLiteral("* ERRO! *  BAIRRO do Agente Público COM CARACTER inválido."),
            QStringLiteral("= Aviso =  000066-5 AGENTE PUBLICO NAO PODE INFORMADO "),
        }) +
        totais(11, 4);
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasAgentesPublicos), esperado);
}

// Hiding lines does not stop the checks. The errors remain 11, and the warnings fall from 4 to 2
// because the closing lines of 000044-4 and 000066-5 are left out, which leaves the address and
// the telephone.
TEST_F(AgentesPublicos, BothBoxesClearedKeepTheHeaderAndTheTrueCounts)
{
    contexto.selection.sim.Check_ERROS = false;
    contexto.selection.sim.Check_AVISOS = false;
    // Without errors shown the end-of-record warning is not written, nor counted.
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasAgentesPublicos),
              abertura(QStringLiteral("ARQUIVO: Agentes Públicos Municipais")) + totais(11, 2));
}

TEST_F(AgentesPublicos, WarningsAloneBringTheirHeadingsButNoMarker)
{
    contexto.selection.sim.Check_ERROS = false;
    const QString log = lista(&ListagensSIM::ListarCriticasAgentesPublicos);
    // The heading is followed at once by the first warning, although five errors of this servant
    // come before it in the full block. A heading must thus be written for the first line shown,
    // whichever kind it is.
    EXPECT_TRUE(log.contains(QStringLiteral("000044-4 / SERVIDOR 000044-4 / CPF: 11111111111\r\n= Aviso =  Endereco")));
    EXPECT_FALSE(log.contains(QStringLiteral("* ERRO!")));
    EXPECT_FALSE(log.contains(QStringLiteral("NAO PODE INFORMADO")));
    EXPECT_FALSE(log.contains(QStringLiteral("000022-3"))); // only an error about him
}

// Looks for fragments instead of the whole block, because the other errors of the fixture are
// still in the log. 000011-8 is used since he has no error of his own, so what follows his heading
// comes from the accounting comparison.
TEST_F(AgentesPublicos, AccountingDepartmentsComparedWhenTheIntegrationIsActive)
{
    // The organ agrees and the unit does not; a department missing from the accounting gives both, empty.
    acrescentaLinhas(pasta, QStringLiteral("01230107.220"),
           {{{"CDLOTACAO", "010001000"}, {"CDORGAO", "02"}, {"CDUNIDADE", "03"}}});
    opcoes.integracaoAtiva = true;
    // The accounting tables share this prefix and differ in the extension, so the listing reaches
    // the table made above as 01230107.220. Its CDLOTACAO is the payroll department followed by
    // three zeros: 010001 becomes 010001000.
    opcoes.prefixoContabil = pasta + QStringLiteral("01230107");
    const QString log = lista(&ListagensSIM::ListarCriticasAgentesPublicos);
    EXPECT_FALSE(log.contains(QStringLiteral("Cód Orgão diferente")));
    EXPECT_TRUE(log.contains(QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725\r\n"
                                            "* ERRO! *  Cód Unidade diferente FOLHA=\"01\" CONTABILIDADE \"03\" TCM - "
                                            "Cadastro Pessoal.\r\n")));

    // The file has to go first, because acrescentaLinhas would append to it and the matching
    // department 010001000 would still be found.
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("01230107.220")));
    acrescentaLinhas(pasta, QStringLiteral("01230107.220"), {{{"CDLOTACAO", "999999000"}}});
    EXPECT_TRUE(lista(&ListagensSIM::ListarCriticasAgentesPublicos)
                    .contains(QStringLiteral(
                        "000011-8 / SERVIDOR 000011-8 / CPF: 52998224725\r\n"
                        "* ERRO! *  Cód Orgão diferente FOLHA=\"02\" CONTABILIDADE \"\" TCM - Cadastro Pessoal.\r\n"
                        "* ERRO! *  Cód Unidade diferente FOLHA=\"01\" CONTABILIDADE \"\" TCM - Cadastro Pessoal.\r\n")));
}

// ---- Terminations and re-admissions ----

class Desligamentos : public ListagensSIMTest {
protected:
    // Three servants and four termination acts of March 2024. 000055-0 has a valid act and a
    // pensioner who can be found, 000011-8 and 000022-3 have one error each, and 000099-9 has an
    // act without being in the servants' table, so nothing is logged for that registration.
    void SetUp() override
    {
        ListagensSIMTest::SetUp();
        Row sem = servidorValido("000022-3", "11144477735");
        acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"),
               {servidorValido("000011-8", "52998224725"), sem, servidorValido("000055-0", "86288366757")});
        // The appointment number comes from NUMDECRETO. Clearing it makes the termination of
        // 000022-3 fail although the act itself is filled in.
        Row semDecreto = dadosValidos("000022-3");
        semDecreto.insert("NUMDECRETO", "");
        acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"), {dadosValidos("000011-8"), semDecreto, dadosValidos("000055-0")});
        // Builds an act of the listed month with number and dates filled, so that what varies is
        // the servant, the kind of termination and the pensioner's CPF.
        auto ato = [](const char *m, const char *tipo, const char *cpf) {
            return Row{{"MATRICULA", m},           {"ANORESC", "2024"},    {"MESRESC", "03"},
                       {"TIPDESLIG", tipo},        {"EXPDESLIG", "A"},     {"NUMDESLIG", "5/2024"},
                       {"DATDESLIG", QDate(2024, 3, 15)}, {"PUBDESLIG", QDate(2024, 3, 16)}, {"CPFPENSION", cpf}};
        };
        // Kind Z is rejected while B and O are accepted. An empty pensioner CPF gives two
        // warnings, one for the CPF and one for the name, which makes the 4 warnings of the block
        // out of two servants.
        acrescentaLinhas(pasta, QStringLiteral("KRDW9928.DBF"),
               {ato("000011-8", "Z", ""), ato("000055-0", "B", "12345678909"), ato("000022-3", "O", ""),
                ato("000099-9", "B", "")});
        // Each servant has a dependant with a note: only the one whose note holds the pensioner's CPF counts.
        acrescentaLinhas(pasta, QStringLiteral("KRDD9912.DBF"),
               {{{"MATRICULA", "000011-8"}, {"NOMEDEP", "FILHO"}, {"OBS", "QUALQUER"}},
                {{"MATRICULA", "000055-0"}, {"NOMEDEP", "VIUVA"}, {"OBS", "CPF 12345678909"}}});
    }
};

// The marker line closes a servant who has errors and is not counted: the totals are 2 errors and
// 4 warnings with two markers in the block. 000055-0 has nothing to report and gets no heading
// either.
TEST_F(Desligamentos, TerminationBlock)
{
    const QString marca = QStringLiteral(
        "<<<<<<<<<<<<<<<< AGENTE PUBLICO NAO INFORMADO - DESLIGAMENTO >>>>>>>>>>>>>>>>");
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasDesligamentos),
              abertura(QStringLiteral("ARQUIVO: Desligamento de Agentes Públicos")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725"),
                      // A 16th letter is no kind of termination; a blank pensioner CPF borrows no dependant.
                      QStringLiteral("* ERRO! *  Tipo do DESLIGAMENTO NÃO Preenchido no Cadastro de Pessoal - "
                                     "Desligamento."),
                      QStringLiteral("= Aviso =  CPF do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - "
                                     "Desligamento."),
                      QStringLiteral("= Aviso =  NOME do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - "
                                     "Desligamento."),
                      marca,
                      kRegua,
                      QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: 11144477735"),
                      QStringLiteral("* ERRO! *  Número de Expediente de NOMEAÇÃO inváldo - Cadastro de Pessoal."),
                      QStringLiteral("= Aviso =  CPF do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - "
                                     "Desligamento."),
                      QStringLiteral("= Aviso =  NOME do PENSIONISTA NÃO Preenchido no Cadastro de Pessoal - "
                                     "Desligamento."),
                      marca,
                  }) +
                  totais(2, 4));
}

// Covers three outcomes of the search for the termination that precedes a re-admission: none found
// for 000011-8, one found with different data for 000055-0, and one found with equal data but no
// number for 000022-3. Together they give 3 + 3 + 1 = 7 errors.
TEST_F(Desligamentos, ReinstatementHeldAgainstTheTerminationsTable)
{
    // A complete re-admission of 10 March 2024. The decree number and PARAMTCM are left to the
    // caller, because one servant must lack the first and another must bring his own values in the
    // second.
    auto reingresso = [](const char *m, const char *decreto, const char *param) {
        return Row{{"MATRICULA", m},          {"NUMDECRETO", decreto},       {"PARAMTCM", param},
                   {"TPREINGRES", "A"},       {"EXREINGRES", "A"},           {"NUREINGRES", "R-1"},
                   {"DTREINGRES", QDate(2024, 3, 10)}, {"PUREINGRES", QDate(2024, 3, 11)}, {"EXAMPREING", "A"},
                   {"NUAMPREING", "A-1"},     {"DTAMPREING", QDate(2024, 3, 1)}, {"PUAMPREING", QDate(2024, 3, 2)}};
    };
    // The fixture's rows describe admissions without re-admission data, and appending would leave
    // two rows for each of these servants. The table is therefore rebuilt from nothing.
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF")));
    // The servants appear in the log in the order of these rows, with 000055-0 before 000022-3,
    // and not in order of registration.
    acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"),
           {reingresso("000011-8", "", ""), reingresso("000055-0", "9/2020", " BC"),
            reingresso("000022-3", "9/2020", "")});
    // The terminations of the agents 000055-0 (another relation) and 000022-3 (same keys) in the court's table.
    auto ds = [](const char *cpf, const char *relacao) {
        // The municipality 123, the budget version 202400 and organ 02 with unit 01 repeat the
        // values of the base fixture, so the row matches the servant found by CPF. AM 202402 is
        // the month before the listed one. The empty NUEXPEDESL is what gives the error about the
        // missing termination number.
        return Row{{"TPDOCUMENT", "952"}, {"CDTCMCE", "123"},  {"DTVERORCA", 202400},      {"CDORGAO", "02"},
                   {"CDUNIDADE", "01"},   {"CDCPFAGENT", cpf}, {"FRMINGRESS", "C"},        {"TIPOVINCUL", relacao},
                   {"NUEXPENOME", "1"},   {"NUEXPEDESL", ""},  {"AM", "202402"}};
    };
    acrescentaLinhas(tabelas, QStringLiteral("DS.DBF"), {ds("86288366757", "J"), ds("11144477735", "M")});
    // 000011-8's acts: one after the re-admission only (the fixture's March act is another servant's).
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("KRDW9928.DBF")));
    // The act is of April 2024 and the re-admission of 10 March 2024, so it cannot be the
    // termination that came before. That leaves 000011-8 with "Desligamento não encontrado",
    // although the table has an act with a number for him.
    acrescentaLinhas(pasta, QStringLiteral("KRDW9928.DBF"),
           {{{"MATRICULA", "000011-8"}, {"ANORESC", "2024"}, {"MESRESC", "04"}, {"NUMDESLIG", "9"}}});
    const QString marca =
        QStringLiteral("<<<<<<<<<<<<<<<< AGENTE PUBLICO NAO INFORMADO - REINGRESSO >>>>>>>>>>>>>>>>");
    const QString log = lista(&ListagensSIM::ListarCriticasReintegracao);
    EXPECT_EQ(log,
              abertura(QStringLiteral("ARQUIVO: Reintegração de Agentes Públicos")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725"),
                      QStringLiteral("* ERRO! *  Número de Expediente de NOMEAÇÃO inválido - Cadastro de Pessoal."),
                      QStringLiteral("* ERRO! *  Número do Decreto Não Informado para o Funcionário."),
                      QStringLiteral("* ERRO! *  Desligamento não encontrado - Cadastro de Desligamento."),
                      marca,
                      kRegua,
                      QStringLiteral("000055-0 / SERVIDOR 000055-0 / CPF: 86288366757"),
                      // His own parameters (forma "B", relação "C") against the termination's ("C", "J").
                      QStringLiteral("* ERRO! *  Forma de ingresso diferente - Desligamento diferente do Reingresso "),
                      QStringLiteral("* ERRO! *  Relação com Serv Púb. - Desligamento <J> diferente do Reingresso <E>"),
                      QStringLiteral("* ERRO! *  Número do desligamento não informado - Cadastro de Desligamento."),
                      marca,
                      kRegua,
                      QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: 11144477735"),
                      QStringLiteral("* ERRO! *  Número do desligamento não informado - Cadastro de Desligamento."),
                      marca,
                  }) +
                  totais(7, 0))
        << log.toStdString();
}

// DS.DBF is left empty here, so the terminations can come from KRDW9928 alone. Acts of 2023 are
// accepted for a re-admission of March 2024: 000011-8 is found with number 7/2023 and produces no
// line.
TEST_F(Desligamentos, AReinstatementFindsATerminationOfAnEarlierMonthAmongTheActs)
{
    auto reingresso = [](const char *m) {
        return Row{{"MATRICULA", m},          {"NUMDECRETO", "9/2020"},      {"TPREINGRES", "A"},
                   {"EXREINGRES", "A"},       {"NUREINGRES", "R-1"},         {"DTREINGRES", QDate(2024, 3, 10)},
                   {"PUREINGRES", QDate(2024, 3, 11)}, {"EXAMPREING", "A"}, {"NUAMPREING", "A-1"},
                   {"DTAMPREING", QDate(2024, 3, 1)},  {"PUAMPREING", QDate(2024, 3, 2)}};
    };
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("KRDW9915.DBF")));
    acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"), {reingresso("000011-8"), reingresso("000055-0")});
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("KRDW9928.DBF")));
    // The second act has no number and its month is "9" without a leading zero. The expected error
    // is the missing number and not a missing termination, which shows that a month of one digit
    // is still found.
    acrescentaLinhas(pasta, QStringLiteral("KRDW9928.DBF"),
           {{{"MATRICULA", "000011-8"}, {"ANORESC", "2023"}, {"MESRESC", "11"}, {"NUMDESLIG", "7/2023"}},
            {{"MATRICULA", "000055-0"}, {"ANORESC", "2023"}, {"MESRESC", "9"}, {"NUMDESLIG", ""}}});
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasReintegracao),
              abertura(QStringLiteral("ARQUIVO: Reintegração de Agentes Públicos")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000055-0 / SERVIDOR 000055-0 / CPF: 86288366757"),
                      QStringLiteral("* ERRO! *  Número do desligamento não informado - Cadastro de Desligamento."),
                      QStringLiteral("<<<<<<<<<<<<<<<< AGENTE PUBLICO NAO INFORMADO - REINGRESSO >>>>>>>>>>>>>>>>"),
                  }) +
                  totais(1, 0));
}

// ---- Pay items and their extinction ----

class Itens : public ListagensSIMTest {
protected:
    // Five pay items, each with a row in the events table for description and nature and one in
    // KRDW9910 for the legal acts. B3 is complete, 05 lacks its class, K8 lacks acts, X9 is
    // extinguished in March and Z1 in February.
    void SetUp() override
    {
        ListagensSIMTest::SetUp();
        auto evento = [](const char *codigo, const char *natureza) {
            return Row{{"CODIGO", codigo}, {"DESCRICAO", QStringLiteral("EVENTO ") + codigo}, {"NATUREZA", natureza}};
        };
        acrescentaLinhas(pasta, QStringLiteral("KRDD9910.DBF"), {evento("B3", "P"), evento("05", "P"), evento("K8", "D"),
                                                       evento("X9", "P"), evento("Z1", "P")});
        // The legal support and the decree are filled with number, date and publication. What
        // differs is FLAGS: an earning passes with "1A" and fails with "1", where the second
        // character, its class, is missing.
        auto corte = [](const char *codigo, const char *flags) {
            return Row{{"CODIGO", codigo},       {"FLAGS", flags},          {"STATUS", "1"},
                       {"TIPAMPARO", "A"},       {"NUMAMPARO", "1/2020"},   {"DATAMPARO", QDate(2020, 1, 2)},
                       {"PUBAMPARO", QDate(2020, 1, 3)}, {"NUMDECRETO", "2/2020"}, {"DATDECRETO", QDate(2020, 1, 4)},
                       {"PUBDECRETO", QDate(2020, 1, 5)}};
        };
        Row semAtos = corte("K8", "2");
        semAtos.insert("NUMAMPARO", "");
        semAtos.insert("PUBDECRETO", QDate(202, 1, 5)); // "0202..." is no date
        // Both extinction acts are dated in March 2024 but have no publication date, which gives
        // two errors. The flags "1" without a class add the third.
        Row extinto = corte("X9", "1");
        extinto.insert("NUMDECEXT", "3/2024");
        extinto.insert("DATDECEXT", QDate(2024, 3, 5));
        extinto.insert("NUMAMPEXT", "4/2024");
        extinto.insert("DATAMPEXT", QDate(2024, 3, 1));
        // Extinguished on 5 February 2024, so it must stay out of the March extinction block. It
        // shows that the month of the date is compared and not just its presence.
        Row outroMes = corte("Z1", "2");
        outroMes.insert("DATDECEXT", QDate(2024, 2, 5));
        acrescentaLinhas(pasta, QStringLiteral("KRDW9910.DBF"), {corte("B3", "1A"), corte("05", "1"), semAtos, extinto, outroMes});
    }
};

// X9 has the same flags as 05, yet only 05 is reported here; X9 differs by its extinction in the
// month and belongs to the other block. K8 has two errors and a single marker, so the marker is
// written per item and not per error.
TEST_F(Itens, PayItemBlock)
{
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasItensRemuneratorios),
              abertura(QStringLiteral("ARQUIVO: Itens Remuneratórios")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("05 / EVENTO 05"),
                      // An earning without its class, though every act is filled.
                      QStringLiteral("* ERRO! *  Classificação do Item Remuneratório inválido."),
                      QStringLiteral("<<<<<<<<<<<<<<<<<<<<< ITEM REMUNERATÓRIO NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>"),
                      kRegua,
                      QStringLiteral("K8 / EVENTO K8"),
                      QStringLiteral("* ERRO! *  NÚMERO DO AMPARO inválido."),
                      QStringLiteral("* ERRO! *  PUBLICAÇÃO DO DECRETO inválido."),
                      QStringLiteral("<<<<<<<<<<<<<<<<<<<<< ITEM REMUNERATÓRIO NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>"),
                  }) +
                  totais(3, 0));
}

TEST_F(Itens, ExtinctionBlockAndAMonthWithout)
{
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasExtincaoItens),
              abertura(QStringLiteral("ARQUIVO: Extinção de Itens Remuneratórios")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("X9 / EVENTO X9"),
                      QStringLiteral("* ERRO! *  DATA DA PUBLICAÇÃO EXTINÇÃO DO AMPARO inválido - Cadastro de Eventos."),
                      QStringLiteral("* ERRO! *  PUBLICAÇÃO EXINÇÃO DO DECRETO inválido - Cadastro de Eventos."),
                      QStringLiteral("* ERRO! *  Classificação do Item Remuneratório (Informações TCM) inválido no "
                                     "Cadastro de Eventos."),
                      QStringLiteral("<<<<<<<<<<<<<<<<<<<<< ITEM REMUNERATÓRIO NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>"),
                  }) +
                  totais(3, 0));
    // No extinction is dated in January, so the block shrinks to its title and zero totals. The
    // monthly tables are needed under .JAN even so; an empty row list makes acrescentaLinhas
    // create the table and append nothing.
    contexto.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    acrescentaLinhas(pasta, QStringLiteral("KRDD0101.JAN"), {});
    acrescentaLinhas(pasta, QStringLiteral("KRDD0102.JAN"), {});
    acrescentaLinhas(pasta, QStringLiteral("KRDD0105.JAN"), {});
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasExtincaoItens),
              abertura(QStringLiteral("ARQUIVO: Extinção de Itens Remuneratórios")) + totais(0, 0));
}

// ---- Item concessions and suspensions ----

class ItensAgentes : public ListagensSIMTest {
protected:
    // 000011-8 has two items with incomplete acts, 000022-3 has no item but lacks the CPF, and
    // 000033-9 has an item but is in the department without a valid organ. The last one must not
    // appear in either block, despite the empty CPF.
    void SetUp() override
    {
        ListagensSIMTest::SetUp();
        Row semCpf = servidorValido("000022-3", "");
        Row fora = servidorValido("000033-9", "");
        fora.insert("LOTACAO", "020001");
        acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"), {servidorValido("000011-8", "52998224725"), semCpf, fora});
        acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"), {dadosValidos("000011-8"), dadosValidos("000022-3")});
        // B3 has a CODTCM and A0 has none. The concession markers show the effect: 1007 for B3,
        // which ends in its 7, and 1100 for A0.
        acrescentaLinhas(pasta, QStringLiteral("KRDW9910.DBF"),
               {{{"CODIGO", "A0"}, {"STATUS", "1"}},
                {{"CODIGO", "B3"}, {"STATUS", "1"}, {"CODTCM", "7"}, {"NUMDECRETO", "2/2020"}}});
        // The first row has no concession data and an empty suspension number. The second has both
        // numbers and dates but no publication date for either act, and no type for the
        // concession. One set of rows thus serves the concession and the suspension tests.
        acrescentaLinhas(pasta, QStringLiteral("KRDW9933.DBF"),
               {{{"MATRICULA", "000011-8"}, {"CODITEM", "A0"}, {"NUMEXPSUSP", ""}, {"DATEXPSUSP", QDate(2024, 3, 3)}},
                {{"MATRICULA", "000011-8"},
                 {"CODITEM", "B3"},
                 {"NUMEXPCON", "C-1"},
                 {"DATEXPCON", QDate(2024, 1, 1)},
                 {"NUMEXPSUSP", "S-1"},
                 {"TIPEXPSUSP", "A"},
                 {"DATEXPSUSP", QDate(2024, 3, 20)}},
                {{"MATRICULA", "000033-9"}, {"CODITEM", "A0"}}});
    }
};

// An item without any concession data gets one general error, while B3, partly filled, gets one
// error per missing field. With the empty CPF of 000022-3 that makes 4; the markers between them
// are not counted.
TEST_F(ItensAgentes, ConcessionBlock)
{
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasConcessaoItens),
              abertura(QStringLiteral("ARQUIVO: Concessão de Itens Remuneratórios")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725"),
                      QStringLiteral("* ERRO! *  1100 Dados da CONCESSÃO NÃO CADASTRADO para o SIM - Concessão de "
                                     "Itens Remuneratórios."),
                      QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [1100] >>>>>>>>>>>>>"),
                      QStringLiteral("* ERRO! *  [B3] Tipo da CONCESSÃO inválido - Concessão de Itens Remuneratórios"),
                      QStringLiteral("* ERRO! *  [B3] Data da PUBLICAÇÃO INVÁLIDA - Concessão de Itens Remuneratórios"),
                      QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [1007] >>>>>>>>>>>>>"),
                      // A servant without items is still checked, and gets no marker of his own.
                      kRegua,
                      QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: "),
                      QStringLiteral("* ERRO! *  Número do C.P.F. Não Informado para o Funcionário."),
                  }) +
                  totais(4, 0));
}

// A0 also lacks the type and the publication date of its suspension, but the missing number is its
// single error. The total is 3: that number, the publication date of B3 and the CPF of 000022-3.
TEST_F(ItensAgentes, SuspensionBlockShowsTheCodeWithoutThePayrollType)
{
    contexto.selection.sim.Radio_TIPOFOLHA = 1;
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasSuspensaoItens),
              abertura(QStringLiteral("ARQUIVO: Suspensão de Itens Remuneratórios")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725"),
                      QStringLiteral("* ERRO! *  Número do Exp. Susp. Não Informado para o Funcionário."),
                      QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [100] >>>>>>>>>>>>>"),
                      QStringLiteral("* ERRO! *  [B3] Data da PUBLICAÇÃO INVÁLIDA - Suspensão de Itens Remuneratórios"),
                      QStringLiteral("<<<<<<<<<<<<< ITEM NÃO GERADO PARA ARQUIVO : [113] >>>>>>>>>>>>>"),
                      kRegua,
                      QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: "),
                      QStringLiteral("* ERRO! *  Número do C.P.F. Não Informado para o Funcionário."),
                  }) +
                  totais(3, 0));
}

// ---- Payroll headers and the agents of the payrolls ----

TEST_F(ListagensSIMTest, PayrollHeadersBlockChecksOnlyTheHeadersToReport)
{
    // The issue date is a QVariant so that a header can be given a null one, which is what the
    // "Vazia" error needs.
    auto cabecalho = [](const char *seq, const char *tipo, const char *flag, const QVariant &emissao) {
        return Row{{"SEQUENCIAL", seq}, {"TIPOFOLHA", tipo}, {"ANOREF", "2024"},    {"MESREF", "03"},
                   {"FLAGFOLHA", flag}, {"DTEMISSAO", emissao}};
    };
    // The last three headers have the same wrong type and no date, and differ in FLAGFOLHA: "0",
    // "1000000000" and empty. The block expects one set of two errors, so the flag must let
    // exactly one of them through to the checks.
    acrescentaLinhas(pasta, QStringLiteral("KRDW9919.DBF"),
           {cabecalho("00001", "A", "0000000000", QDate(2024, 3, 28)), cabecalho("00002", "Z", "0", QVariant()),
            cabecalho("00003", "Z", "1000000000", QVariant()), cabecalho("00004", "Z", "", QVariant())});
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasFolha),
              abertura(QStringLiteral("ARQUIVO: Folha de Pagamento")) +
                  linhasDe({
                      QStringLiteral("* ERRO! *  Z TIPO DA FOLHA NÃO Informado - Geração da Folha."),
                      QStringLiteral("* ERRO! *  DATA DE EMISSÃO Vazia no Arquivo KRDW9919."),
                      QStringLiteral("<<<<<<<<<<<<< FOLHA DE PAGAMENTO NÃO INFORMADA NO ARQUIVO >>>>>>>>>>>>>"),
                  }) +
                  totais(2, 0));
}

// Two servants with equal payroll rows, one with a valid CPF and one without, and two pay items
// that each fail in a different way. K1 is an earning without its class; B3 is a deduction whose
// flags "1A" are those of an earning.
class AgentesFolha : public ListagensSIMTest {
protected:
    void SetUp() override
    {
        ListagensSIMTest::SetUp();
        acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"),
               {servidorValido("000011-8", "52998224725"), servidorValido("000022-3", "11111111111")});
        acrescentaLinhas(pasta, QStringLiteral("KRDW9915.DBF"), {dadosValidos("000011-8"), dadosValidos("000022-3")});
        acrescentaLinhas(pasta, QStringLiteral("KRDD9910.DBF"),
               {{{"CODIGO", "B3"}, {"DESCRICAO", "GRATIFICACAO"}, {"NATUREZA", "D"}},
                {{"CODIGO", "K1"}, {"DESCRICAO", "SALARIO"}, {"NATUREZA", "P"}}});
        acrescentaLinhas(pasta, QStringLiteral("KRDW9910.DBF"),
               {{{"CODIGO", "B3"}, {"FLAGS", "1A"}, {"STATUS", "1"}}, {{"CODIGO", "K1"}, {"FLAGS", "1"}, {"STATUS", "1"}}});
        // B3 fills two slots, 100.00 and 23.45, which the listing must add before reporting it. K1
        // is in no slot: it is checked for the row with SALARIO 1000 and not for the complementary
        // row of a later test, where the salary is zero.
        auto folha = [](const char *m) {
            return Row{{"MATRICULA", m}, {"SALARIO", 1000.0}, {"COD1", "B3"}, {"VALOR1", 100.0},
                       {"COD2", "B3"},   {"VALOR2", 23.45}};
        };
        acrescentaLinhas(pasta, QStringLiteral("KRDD0102.MAR"), {folha("000011-8"), folha("000022-3")});
        auto lista = [](const char *m, const char *tipo) {
            return Row{{"MATRICULA", m},   {"SEQUENCIAL", "00001"}, {"TIPOFOLHA", tipo},
                       {"ANOCOMP", "2024"}, {"MESCOMP", "03"},      {"DTEMISSAO", QDate(2024, 3, 28)},
                       {"STATUS", "0"}};
        };
        // Links each servant to the payrolls he is in. 000011-8 is in types A and B and 000022-3
        // in A alone, so the complementary pass, which goes by type B, has just the first servant
        // to look at.
        acrescentaLinhas(pasta, QStringLiteral("KRDW9934.DBF"),
               {lista("000011-8", "A"), lista("000022-3", "A"), lista("000011-8", "B")});
    }
};

// K1 gives three errors and B3 two, counting the "NÃO Gerado" lines, and the CPF of 000022-3 the
// sixth. The two slots of B3 appear once with their sum, 100.00 + 23.45 = 123,45. For 000022-3 the
// items are not reached, although his payroll row is the same.
TEST_F(AgentesFolha, SlotsOfOneEventAddUpAndAnIdentificationErrorStopsTheItems)
{
    const QString marcaAgente =
        QStringLiteral("<<<<<< AGENTE PUBLICO NA FOLHA NÃO INFORMADO (VER AGENTES PUBLICOS) >>>>>>");
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasAgentesFolha),
              abertura(QStringLiteral("ARQUIVO: Agentes Públicos da Folha")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725"),
                      QStringLiteral("* ERRO! *  <K1> Classificação do Item Remuneratório inválido no Cadastro de "
                                     "Eventos. (Informações TCM)"),
                      QStringLiteral("* ERRO! *  Classificação do Item Remuneratório(Informações TCM) inválido no "
                                     "Cadastro de Eventos."),
                      QStringLiteral("* ERRO! *  Item <K1> NÃO Gerado no AF."),
                      QStringLiteral("* ERRO! *  <B3> Tipo do Item Remuneratório incompatível (DESCONTO) no Cadastro "
                                     "de Eventos. (Informações TCM)"),
                      QStringLiteral("* ERRO! *  Item <B3> NÃO Gerado no AF.123,45"),
                      kRegua,
                      QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: 11111111111"),
                      QStringLiteral("* ERRO! *  Número do C.P.F. inválido no Funcionário."),
                      marcaAgente,
                  }) +
                  totais(6, 0));
}

TEST_F(AgentesFolha, AComplementaryPayrollGivesASecondBlockAndOneTotalsLine)
{
    // The presence of the .C03 table, with the number of the month in its extension, is what
    // brings the second pass. The test adds nothing else to the fixture.
    acrescentaLinhas(pasta, QStringLiteral("KRDD0102.C03"), {{{"MATRICULA", "000011-8"}, {"SALARIO", 0.0}}});
    const QString log = lista(&ListagensSIM::ListarCriticasAgentesFolha);
    const QString abre = abertura(QStringLiteral("ARQUIVO: Agentes Públicos da Folha"));
    EXPECT_EQ(log.count(abre), 2);
    EXPECT_EQ(log.count(QStringLiteral("Registros Gravados")), 1);
    // The complementary pass finds 000011-8 in its payroll type B with nothing to check: its counts close the block.
    EXPECT_TRUE(log.endsWith(abre + totais(0, 0))) << log.toStdString();
}

// With the item data corrected, the errors of the payroll rows disappear: B3 now has the flags of
// a deduction and K1 its class A. What remains comes from the 13th salary advance, from the
// accounting class and from the CPF of 000022-3.
TEST_F(AgentesFolha, ThirteenthAdvanceAndTheAccountingClassOfAnEarning)
{
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("KRDW9910.DBF")));
    acrescentaLinhas(pasta, QStringLiteral("KRDW9910.DBF"),
           {{{"CODIGO", "B3"}, {"FLAGS", "2"}, {"STATUS", "1"}},
            {{"CODIGO", "K1"}, {"FLAGS", "1A"}, {"STATUS", "1"}},
            {{"CODIGO", "Y9"}, {"FLAGS", ""}, {"STATUS", "1"}}});
    // The event for the advance has empty flags in KRDW9910, so its type is invalid and it is not
    // generated. These are two of the 3 errors in the total.
    acrescentaLinhas(pasta, QStringLiteral("KRDD9910.DBF"), {{{"CODIGO", "Y9"}, {"DESCRICAO", "ADIANT. 13"}, {"NATUREZA", "D"}}});
    // An advance of the month without a 13th-salary payroll row.
    acrescentaLinhas(pasta, QStringLiteral("KRDD0114.D24"),
           {{{"MATRICULA", "000011-8"}, {"MESADIANT", 3}, {"ADIANTA13", 500.0}}});
    // The row matches department 010001 and bond 2 of the servant, but classifies the item as E
    // where the payroll has A. A different class is a warning, and K1 is still generated.
    acrescentaLinhas(pasta, QStringLiteral("01230107.240"),
           {{{"CDLOTACAO", "010001000"}, {"CDVINCULO", "02"}, {"CDITEMREMU", "0901"}, {"CLASSIITEM", "E"}}});
    opcoes.integracaoAtiva = true;
    opcoes.prefixoContabil = pasta + QStringLiteral("01230107");
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasAgentesFolha),
              abertura(QStringLiteral("ARQUIVO: Agentes Públicos da Folha")) +
                  linhasDe({
                      kRegua,
                      QStringLiteral("000011-8 / SERVIDOR 000011-8 / CPF: 52998224725"),
                      QStringLiteral("= Aviso =  Cod. Item <K1> ENQUADRAMENTO CONTÁBIL diferente FOLHA=\"A> "
                                     "CONTABILIDADE=\"E\""),
                      QStringLiteral("= Aviso =  FOLHA DO FUNCIONÁRIO NÃO ENCONTADA"),
                      QStringLiteral("= Aviso =  Funcionário não Informada na Folha.13º"),
                      QStringLiteral("* ERRO! *  <Y9> Tipo do Item Remuneratório inválido no Cadastro de Eventos. "
                                     "(Informações TCM)"),
                      QStringLiteral("* ERRO! *  Item <Y9> NÃO Gerado no AF."),
                      kRegua,
                      QStringLiteral("000022-3 / SERVIDOR 000022-3 / CPF: 11111111111"),
                      QStringLiteral("* ERRO! *  Número do C.P.F. inválido no Funcionário."),
                      QStringLiteral("<<<<<< AGENTE PUBLICO NA FOLHA NÃO INFORMADO (VER AGENTES PUBLICOS) >>>>>>"),
                  }) +
                  totais(3, 3));

    // An earning the accounting does not classify for the servant's department and bond.
    QFile::remove(xbase::resolvePath(pasta, QStringLiteral("01230107.240")));
    // With a row for another department alone, no class can be found for K1. This is an error and
    // the item is not generated, unlike the mere difference of class above.
    acrescentaLinhas(pasta, QStringLiteral("01230107.240"), {{{"CDLOTACAO", "999999000"}}});
    EXPECT_TRUE(lista(&ListagensSIM::ListarCriticasAgentesFolha)
                    .contains(QStringLiteral("* ERRO! *  Cod. Item <K1> com Lotação = 010001 Vinculo = 2 CodItem = 901 "
                                             "Não localizado no enquadramento\r\n"
                                             "* ERRO! *  Item <K1> NÃO Gerado no AF.\r\n")));
}

// ---- Accounting cross-checks ----

TEST_F(ListagensSIMTest, ManagersAndDailyAllowancesFoundByTheExactCPF)
{
    acrescentaLinhas(pasta, QStringLiteral("KRDD0101.MAR"), {servidorValido("000011-8", "52998224725")});
    // Three cases around one servant: an exact CPF that is found, the same person with a CPF
    // written with dots that is not, and RUI, who is not on the payroll either but began in
    // February. The second alone is reported, so neither the name nor the digits without
    // punctuation count as a match.
    acrescentaLinhas(pasta, QStringLiteral("01230107.100"),
           {{{"CDCPFGEST", "52998224725"}, {"NMPESSGEST", "ANA"}, {"DTINIGEST", QDate(2024, 3, 1)}},
            {{"CDCPFGEST", "529.982.247"}, {"NMPESSGEST", "ANA"}, {"DTINIGEST", QDate(2024, 3, 1)}},
            {{"CDCPFGEST", "11144477735"}, {"NMPESSGEST", "RUI"}, {"DTINIGEST", QDate(2024, 2, 1)}}});
    // An empty table for the daily allowances: their listing then writes its title and nothing
    // more.
    acrescentaLinhas(pasta, QStringLiteral("01230107.080"), {});
    opcoes.integracaoAtiva = true;
    opcoes.prefixoContabil = pasta + QStringLiteral("01230107");
    // Neither this listing nor the one for daily allowances closes with the ruler and the totals,
    // so the expected text ends at its last line.
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasGestor),
              abertura(QStringLiteral("ARQUIVO: Gestor do Mes")) +
                  QStringLiteral("* ERRO! *  529.982.247=ANA é GESTOR mas essa pessoa não existe na folha\r\n"));
    EXPECT_EQ(lista(&ListagensSIM::ListarCriticasDiarias),
              abertura(QStringLiteral("ARQUIVO: Diárias Pagas a Agente Públicos")));
}

// Opens the connection and the log by hand, because lista() takes a single listing and this runs
// the entry point that calls them in turn. The tables are those of the base fixture, with no
// servants and no pay items.
TEST_F(ListagensSIMTest, EveryListingRunsOnAnEmptyMonth)
{
    db.open(pasta);
    contexto.connection = &db;
    ArquivoCriticas log;
    log.abreEmMemoria();
    contexto.criticas = &log;
    ListarCriticasSIM(contexto, opcoes);
    const QString texto = fromCp1252(log.conteudo());
    // Nine is the number of listings that close with totals: public agents, terminations,
    // re-admissions, pay items, extinctions, concessions, suspensions, payroll headers and agents
    // of the payrolls. A new listing with totals changes this number and the one below.
    EXPECT_EQ(texto.count(QStringLiteral("Registros Gravados: 0000")), 9);
    EXPECT_EQ(texto.count(QStringLiteral("Erros: 0000     Avisos: 0000")), 9);
    EXPECT_FALSE(texto.contains(QStringLiteral("Gestor do Mes"))); // no accounting files without the integration
}

} // namespace
