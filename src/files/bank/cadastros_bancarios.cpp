/*
 * Writes four fixed-width files that register servants with a bank: MCIF460 (150 columns),
 * CADASTRO (482), the one with the spouse (900) and the FPG one (130). The layout tables place the
 * fields, and parametrosCadastro turns the typed page into checked inputs. A generator then asks
 * for its columns, opens the servants' query, writes a header and refills the same Registro
 * objects for each row. EscritaPorServidor accepts or leaves out each servant as a whole, and the
 * counts take only those accepted. The file is closed before the operator sees the completion
 * message.
 */
#include "files/bank/cadastros_bancarios.h"

#include "common/messages.h"
#include "common/text.h"
#include "files/bank/leitor_servidores.h"
#include "files/layout.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace krd::files::bank {

namespace {

// ---- MCIF460 ----

const Layout kHeaderMcif = {
    {nullptr, 1, 7, Fixo, "0000000"}, {"DATA_ARQUIVO", 8, 8, Texto}, {nullptr, 16, 8, Fixo, "MCIF460 "},
    {"CONVENIO", 24, 9, Numero},      {"PROCESSO", 33, 5, Numero},   {"REMESSA", 38, 5, Numero},
    {nullptr, 43, 2, Fixo, "03"},     {"AGENCIA", 45, 4, Numero},    {"DV_AGENCIA", 49, 1, Texto},
    {"CONTA", 50, 11, Numero},        {"DV_CONTA", 61, 1, Texto},    {nullptr, 62, 1, Fixo, "1"},
};
// An entry gives the field's name, its first column counted from 1, its width and its kind; a null
// name marks a constant that the generators do not set. NOME, for example, fills columns 32 to 91,
// and no entry covers 92 to 117.
const Layout kIdentidadeMcif = {
    {"SEQUENCIA", 1, 5, Numero},   {nullptr, 6, 2, Fixo, "01"},   {nullptr, 8, 1, Fixo, "1"},
    {nullptr, 9, 1, Fixo, "1"},    {"CPF", 10, 14, Numero},       {"NASCIMENTO", 24, 8, Texto},
    {"NOME", 32, 60, Texto},       {"MATRICULA", 118, 17, Texto}, {"AGENCIA", 135, 4, Numero},
    {"DV_AGENCIA", 139, 1, Texto}, {"SETOR", 140, 2, Texto},      {"DV_SETOR", 142, 1, Texto},
};
// The entries of this record follow each other without a gap up to column 117 (MES_ANO, 6 wide
// from 112), so widening one means moving the start of all those after it.
const Layout kPessoaisMcif = {
    {"SEQUENCIA", 1, 5, Numero},   {nullptr, 6, 2, Fixo, "02"},
    {"SEXO", 8, 1, Texto},         {nullptr, 9, 2, Fixo, "01"},
    {"CIDNASC", 11, 25, Texto},    {nullptr, 36, 2, Fixo, "20"},
    {"IDENTIDADE", 38, 20, Texto}, {"ORGAOIDENT", 58, 15, Texto},
    {"DTIDENT", 73, 8, Texto},     {nullptr, 81, 2, Fixo, "01"},
    {nullptr, 83, 2, Fixo, "01"},  {nullptr, 85, 3, Fixo, "001"},
    {nullptr, 88, 3, Fixo, "001"}, {"OCUPACAO", 91, 3, Texto},
    {"RENDA", 94, 3, Texto},       {nullptr, 97, 15, Fixo, "000000000000001"},
    {"MES_ANO", 112, 6, Texto},
};
const Layout kPaisMcif = {{"SEQUENCIA", 1, 5, Numero},
                          {nullptr, 6, 2, Fixo, "03"},
                          {"NOMEMAE", 8, 60, Texto},
                          {"NOMEPAI", 68, 60, Texto}};
// The record codes go from 03 to 05 with no 04 between them, which is why a servant has six
// records and not seven.
const Layout kEmpregoMcif = {
    {"SEQUENCIA", 1, 5, Numero}, {nullptr, 6, 2, Fixo, "05"}, {"CATEGORIA", 8, 1, Numero},
    {nullptr, 9, 1, Fixo, "1"},  {"CGC", 10, 14, Texto},      {"ADMISSAO", 24, 6, Texto},
    {"EMPRESA", 30, 60, Texto},  {"FUNCAO", 90, 60, Texto},
};
const Layout kResidenciaMcif = {
    {"SEQUENCIA", 1, 5, Numero},   {nullptr, 6, 2, Fixo, "06"},
    {"ENDERECO", 8, 60, Texto},    {"BAIRRO", 68, 30, Texto},
    {"CEP", 98, 8, Texto},         {nullptr, 119, 9, Fixo, "000000000"},
    {nullptr, 128, 2, Fixo, "00"}, {nullptr, 130, 6, Fixo, "000000"},
};
// BAIRRO is only 8 wide here, against 30 in the servant's own residence record, so the generator
// cuts the employer's district before setting it.
const Layout kEmpregadorMcif = {
    {"SEQUENCIA", 1, 5, Numero}, {nullptr, 6, 2, Fixo, "07"}, {"ENDERECO", 8, 60, Texto},
    {"BAIRRO", 68, 8, Texto},    {"CEP", 98, 8, Texto},       {nullptr, 139, 9, Fixo, "000000000"},
};
// SERVIDORES counts people and REGISTROS counts lines, header and trailer included. The 5 digits
// of SERVIDORES match the width of SEQUENCIA in the servants' records.
const Layout kTrailerMcif = {
    {nullptr, 1, 7, Fixo, "9999999"}, {"SERVIDORES", 8, 5, Numero}, {"REGISTROS", 13, 9, Numero}};

// ---- CADASTRO ----

const Layout kHeaderCadastro = {
    {nullptr, 1, 15, Fixo, "000000000000000"},
    {nullptr, 16, 8, Fixo, "CADASTRO"},
    {"CONVENIO", 24, 8, Numero},
    {"PROCESSO", 32, 8, Numero},
    {"DATA_ARQUIVO", 40, 8, Texto},
    {"HORA", 48, 6, Texto},
};
// The last entry ends at column 482 (8 wide from 475), the record length that GerarArquivoCadastro
// gives to EscritaPorServidor; the two have to change together.
const Layout kDetalheCadastro = {
    {nullptr, 1, 8, Fixo, "00000000"},
    {"MATRICULA", 9, 6, Texto},
    {"DV_MATRICULA", 15, 1, Texto},
    {"CPF", 16, 11, Numero},
    {"IDENTIDADE", 27, 15, Numero},
    {"NOME", 59, 40, Texto},
    {"ADMISSAO", 99, 8, Texto},
    {"ENDERECO", 107, 30, Texto},
    {"BAIRRO", 167, 20, Texto},
    {"NUMERO", 187, 6, Texto},
    {"CIDADE", 193, 25, Texto},
    {"UF", 218, 2, Texto},
    {"CEP", 220, 9, Numero},
    {"VINCULO", 229, 2, Texto},
    {nullptr, 231, 3, Fixo, "000"},
    {nullptr, 234, 9, Fixo, "000000000"},
    {"NASCIMENTO", 243, 8, Texto},
    {"NOMEPAI", 251, 40, Texto},
    {"NOMEMAE", 291, 40, Texto},
    {"SEXO", 331, 1, Texto},
    {nullptr, 332, 2, Fixo, "00"},
    {nullptr, 374, 2, Fixo, "00"},
    {nullptr, 376, 2, Fixo, "00"},
    {"BANCO", 378, 3, Texto},
    {"AGENCIA", 381, 4, Texto},
    {"CONTA", 385, 10, Texto},
    {"TIPO_CONTA", 395, 2, Texto},
    {nullptr, 437, 11, Fixo, "00000000000"},
    {nullptr, 448, 15, Fixo, "000000000000000"},
    {nullptr, 475, 8, Fixo, "00000000"},
};
// REGISTROS counts the header and this trailer as well as the servants.
const Layout kTrailerCadastro = {{nullptr, 1, 15, Fixo, "999999999999999"}, {"REGISTROS", 16, 6, Numero}};

// ---- Registration with spouse ----

const Layout kHeaderConjuge = {
    {nullptr, 1, 1, Fixo, "0"}, {"AGENCIA", 2, 4, Numero},  {"CONTA", 6, 7, Numero},
    {"DV_CONTA", 13, 1, Texto}, {"EMPRESA", 17, 70, Texto}, {"CGC", 87, 15, Texto},
};
// The CPF is split around a constant: 12345678909 is written as 123456789, then 0000, then 09. The
// address block at columns 97 to 191 has a twin from column 216 on, which the generator fills with
// the same values. The entries end at column 708 of the 900.
const Layout kDetalheConjuge = {
    {nullptr, 1, 1, Fixo, "1"},
    {"MATRICULA", 2, 7, Numero},
    {"DV_MATRICULA", 9, 1, Texto},
    {"CPF", 10, 9, Texto},
    {nullptr, 19, 4, Fixo, "0000"},
    {"DV_CPF", 23, 2, Texto},
    {nullptr, 25, 1, Fixo, "1"},
    {nullptr, 26, 1, Fixo, "1"},
    {"NOME", 27, 70, Texto},
    {"ENDERECO", 97, 40, Texto},
    {"NUMERO", 137, 7, Texto},
    {"BAIRRO", 164, 20, Texto},
    {"CEP", 184, 5, Texto},
    {"CEP_SUFIXO", 189, 3, Texto},
    {nullptr, 192, 4, Fixo, "0000"},
    {nullptr, 196, 8, Fixo, "00000000"},
    {nullptr, 204, 4, Fixo, "0000"},
    {nullptr, 208, 8, Fixo, "00000000"},
    {"ENDERECO_2", 216, 40, Texto},
    {"NUMERO_2", 256, 7, Texto},
    {"BAIRRO_2", 283, 20, Texto},
    {"CEP_2", 303, 5, Texto},
    {"CEP_SUFIXO_2", 308, 3, Texto},
    {nullptr, 311, 5, Fixo, "00298"},
    {"NASCIMENTO", 316, 8, Texto},
    {"CIDNASC", 324, 30, Texto},
    {"UF", 354, 2, Texto},
    {"SEXO", 356, 1, Texto},
    {"NOMEPAI", 357, 40, Texto},
    {"NOMEMAE", 397, 40, Texto},
    {nullptr, 437, 1, Fixo, "1"},
    {nullptr, 438, 20, Fixo, "Brasileiro          "},
    {"COM_CONJUGE", 458, 1, Texto},
    {nullptr, 459, 20, Fixo, "RG                  "},
    {"IDENTIDADE", 479, 15, Texto},
    {"DTIDENT", 494, 8, Texto},
    {"ORGAOIDENT", 502, 20, Texto},
    {"EMPRESA", 522, 40, Texto},
    {"FUNCAO", 562, 40, Texto},
    {"REMUNERACAO", 602, 15, Numero},
    {"ENDERECO_EMPRESA", 621, 40, Texto},
    {"CEP_EMPRESA", 661, 5, Texto},
    {"CEP_SUFIXO_EMPRESA", 666, 3, Texto},
    {"CONJUGE", 669, 40, Texto},
};

// ---- FPG registration ----

const Layout kHeaderCadastroFPG = {
    {nullptr, 1, 1, Fixo, "1"},   {"CONVENIO", 2, 6, Numero},   {nullptr, 8, 3, Fixo, "FPG"},
    {nullptr, 11, 2, Fixo, "21"}, {"REFERENCIA", 13, 6, Texto},
};
// The entries end at column 112, while the records are 130 long. AGENCIA and CONTA are text
// fields, so the cuts of CONTABANCO go in as they are, without passing through a number.
const Layout kDetalheCadastroFPG = {
    {nullptr, 1, 1, Fixo, "2"},     {nullptr, 2, 1, Fixo, "1"},        {"MATRICULA", 3, 15, Numero},
    {"DV_MATRICULA", 18, 1, Texto}, {"NOME", 19, 35, Texto},           {"CPF", 54, 11, Numero},
    {"FUNCAO", 65, 15, Texto},      {nullptr, 80, 3, Fixo, "035"},     {"AGENCIA", 83, 4, Texto},
    {"CONTA", 87, 9, Texto},        {"DV_CONTA", 96, 1, Texto},        {nullptr, 97, 1, Fixo, "1"},
    {nullptr, 98, 4, Fixo, "0000"}, {"LOTACAO", 102, 6, Texto},        {"SISTEMA", 108, 1, Texto},
    {nullptr, 109, 3, Fixo, "000"}, {nullptr, 112, 1, Fixo, "N"},
};
// This trailer counts servants only, unlike the one of CADASTRO, which counts lines.
const Layout kTrailerCadastroFPG = {{nullptr, 1, 1, Fixo, "9"}, {"SERVIDORES", 2, 6, Numero}};

// ---- What the files share ----

QString texto(const Coluna &c)
{
    // For values that are compared or written whole. The address and CONTABANCO are read with the
    // column's own texto() instead, because they are cut by position and a trimmed leading blank
    // would shift every cut.
    return c.texto().trimmed();
}

// A date column as DDMMYYYY ("" when empty), or MMYYYY.
QString data(const Coluna &c, const char *formato = "ddMMyyyy")
{
    // An empty date gives an invalid QDate, and the field then receives an empty text instead of a
    // made-up date.
    const QDate d = c.data();
    return d.isValid() ? d.toString(QLatin1String(formato)) : QString();
}

// The label under which a servant is listed when he is left out, such as "000012-3 ANA".
QString servidor(const Coluna &matricula, const Coluna &nome)
{
    return texto(matricula) + QLatin1Char(' ') + texto(nome);
}

// The digits of a text; what does not fit in 64 bits reads as -1, which no field takes.
qint64 digitosDe(const QString &t)
{
    // SoNumeros may throw on a number that is too long. Catching it here makes one bad document
    // number cost only that servant, whom gravaServidor then refuses, and not the whole run.
    try {
        return SoNumeros(t);
    } catch (...) {
        return -1;
    }
}

// The columns the registration files take, found once for the run.
struct Colunas {
    Coluna MATRICULA, NOME, CPF, SISTEMA, DTNASC, SEXO, CIDNASC, IDENTIDADE, ORGAOIDENT, DTIDENT, NOMEMAE,
        NOMEPAI, DTADMISSAO, LOOKFUNCAO, ENDERECO, BAIRRO, CEP, CIDADE, UF, CONTABANCO, REMUNTOT, LOTACAO;
    // Built between the creation of the reader and its abre(). The objects stay the same for the
    // whole run and give the values of the row that proximo() last moved to, so they are read
    // again inside each loop.
    explicit Colunas(LeitorServidores &s)
        : MATRICULA(s.coluna("MATRICULA")), NOME(s.coluna("NOME")), CPF(s.coluna("CPF")),
          SISTEMA(s.coluna("SISTEMA")), DTNASC(s.coluna("DTNASC")), SEXO(s.coluna("SEXO")),
          CIDNASC(s.coluna("CIDNASC")), IDENTIDADE(s.coluna("IDENTIDADE")), ORGAOIDENT(s.coluna("ORGAOIDENT")),
          DTIDENT(s.coluna("DTIDENT")), NOMEMAE(s.coluna("NOMEMAE")), NOMEPAI(s.coluna("NOMEPAI")),
          DTADMISSAO(s.coluna("DTADMISSAO")), LOOKFUNCAO(s.coluna("LOOKFUNCAO")), ENDERECO(s.coluna("ENDERECO")),
          BAIRRO(s.coluna("BAIRRO")), CEP(s.coluna("CEP")), CIDADE(s.coluna("CIDADE")), UF(s.coluna("UF")),
          CONTABANCO(s.coluna("CONTABANCO")), REMUNTOT(s.coluna("REMUNTOT")), LOTACAO(s.coluna("LOTACAO"))
    {
    }
};

const QString kGerando = QStringLiteral(" Gerando do Arquivo ... Aguarde!!!");
const QString kIniciando = QStringLiteral(" Iniciando Criação do Arquivo ... Aguarde!!!");

// One filled list is enough; the other two may stay empty. The generators that need the lists call
// it again, since their inputs come from the caller and need not have passed through
// parametrosCadastro.
void exigeVinculos(const ParametrosArquivoBanco &p)
{
    if (p.VinculosGrupo1.trimmed().isEmpty() && p.VinculosGrupo2.trimmed().isEmpty() &&
        p.VinculosGrupo3.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Você não Informou nemhum Vínculo"));
}

// The entity register's own data (the registration files never take a secretaria's).
DadosEmpresa entidade(const Context &c)
{
    // The tick is cleared on a copy, so the caller's selection stays as the operator left it.
    Context e = c;
    e.selection.filtro.CheckBoxDadosSercretarias = false;
    return dadosEmpresa(e);
}

} // namespace

// Fills only what the chosen format writes; the other fields keep their zero or empty defaults.
// The digit limits passed below are the widths of the matching header fields, so a value accepted
// here also fits its layout.
ParametrosArquivoBanco parametrosCadastro(const selection::OpcoesArquivosBanco &o, FormatoCadastro f)
{
    ParametrosArquivoBanco p;
    const QString agencia = o.MaskEditCodAgenciaPAGTOonline.trimmed();
    const QString conta = o.MaskEditContacorrentePAGTOonline.trimmed();
    const QString convenio = QStringLiteral("o código do convênio");
    const QString processo = QStringLiteral("o número do processo");
    p.VinculosGrupo1 = o.EditVinculosGrupo1.trimmed();
    p.VinculosGrupo2 = o.EditVinculosGrupo2.trimmed();
    p.VinculosGrupo3 = o.EditVinculosGrupo3.trimmed();
    // Checked for every format, even the spouse one, which does not use the lists. The codes stand
    // side by side without separators: "12" means bonds 1 and 2, while "1,2" is refused for its
    // comma and "10" for its zero.
    for (const QString *lista : {&p.VinculosGrupo1, &p.VinculosGrupo2, &p.VinculosGrupo3})
        for (const QChar ch : *lista)
            if (ch < QLatin1Char('1') || ch > QLatin1Char('9'))
                throw Recusa(
                    QStringLiteral("As listas de vínculos levam somente os códigos de 1 a 9 (\"12\"): "
                                   "\"%1\".")
                        .arg(*lista));
    switch (f) {
    // The widest set of inputs, because the MCIF460 header carries the paying account, the
    // agreement, the process, the remittance and the file date.
    case FormatoCadastro::Mcif460:
        exigeVinculos(p);
        agenciaPagadora(agencia, 4, p);
        contaPagadora(conta, 11, p);
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 9, convenio);
        p.NumeroProcesso = numeroDigitado(o.MaskEditProcesso, 5, processo);
        p.NumeroRemessa =
            numeroDigitado(o.MaskEditRemessaPAGTOonline, 5, QStringLiteral("o número da remessa"));
        p.DataArquivo = dataDigitada(o.MaskEditDataArquivoPAGTOonline, QStringLiteral("A data do arquivo"));
        break;
    case FormatoCadastro::Cadastro:
        exigeVinculos(p);
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 8, convenio);
        p.NumeroProcesso = numeroDigitado(o.MaskEditProcesso, 8, processo);
        p.DataArquivo = dataDigitada(o.MaskEditDataArquivoPAGTOonline, QStringLiteral("A data do arquivo"));
        break;
    // No bond list is required, as no record of this file depends on a bond group. The account
    // takes at most 7 digits here, against 11 in MCIF460.
    case FormatoCadastro::Conjuge:
        agenciaPagadora(agencia, 4, p);
        contaPagadora(conta, 7, p);
        break;
    // The agreement has 6 digits, the width of CONVENIO in the FPG header. The page's agency and
    // account are not read, since the records take each servant's own from CONTABANCO.
    case FormatoCadastro::Fpg:
        exigeVinculos(p);
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 6, convenio);
        break;
    }
    return p;
}

// Gives the place, 1 to 3, of the first list that holds the bond code, or 0 when none does. With
// the lists "12", "3" and "", code "3" gives 2 and code "4" gives 0. A code typed in two lists
// belongs to the earlier one.
int grupoVinculo(const ParametrosArquivoBanco &p, const QString &sistema)
{
    const QString s = sistema.trimmed();
    // QString::contains finds an empty text in any string, so without this test a blank bond would
    // land in group 1. A longer code such as "12" could likewise match as a piece of a list.
    if (s.size() != 1)
        return 0;
    const QString *listas[] = {&p.VinculosGrupo1, &p.VinculosGrupo2, &p.VinculosGrupo3};
    for (int i = 0; i < 3; ++i)
        if (listas[i]->trimmed().contains(s))
            return i + 1;
    return 0;
}

// Writes a header, six records per servant and a trailer. It works on the month's payroll,
// whatever variant the page has.
ResultadoArquivoBanco GerarArquivoMCIF460(const Context &c, const ParametrosArquivoBanco &p,
                                          const QString &arquivo)
{
    exigeVinculos(p);
    LeitorServidores s(c, VarianteCredito::Mensal);
    const Colunas l(s);
    s.abre();
    const DadosEmpresa emp = entidade(c);
    // The year chosen in the selection's period goes before the context's own year; with month 03
    // and year 2024 the field receives 032024.
    const QString mesAno =
        c.numeroMes() + (c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano);
    const QString setor = c.selection.banco.MaskSETEXCADBB.trimmed(),
                  digitoSetor = c.selection.banco.MaskDIGSETEXCADBB.trimmed();

    c.progress(QString(), 0, s.quantidade());
    // The output is opened only after the query and the entity's data were obtained, so a refusal
    // from either of them comes before there is any file.
    EscritaPorServidor e(arquivo, 150);
    Registro h(kHeaderMcif, QStringLiteral("header"));
    h.texto("DATA_ARQUIVO", p.DataArquivo)
        .numero("CONVENIO", p.CodigoConvenio)
        .numero("PROCESSO", p.NumeroProcesso)
        .numero("REMESSA", p.NumeroRemessa)
        .numero("AGENCIA", p.AgenciaEmpresa)
        .texto("DV_AGENCIA", p.DigitoAgenciaEmpresa)
        .numero("CONTA", p.ContaEmpresa)
        .texto("DV_CONTA", p.DigitoContaEmpresa);
    e.grava(h);
    ResultadoArquivoBanco r;
    // Starts at 1 for the header. Two servants give 1 + 12 = 13, and the trailer adds itself for
    // 14.
    int registros = 1;
    // These objects serve all the servants, and gravaServidor takes them as const and so cannot
    // clear them. Every named field has to be set on each pass, or it would still hold the
    // previous servant's value.
    Registro k1(kIdentidadeMcif, QStringLiteral("01")), k2(kPessoaisMcif, QStringLiteral("02")),
        k3(kPaisMcif, QStringLiteral("03")), k5(kEmpregoMcif, QStringLiteral("05")),
        k6(kResidenciaMcif, QStringLiteral("06")), k7(kEmpregadorMcif, QStringLiteral("07"));
    while (s.proximo()) {
        c.progress(kGerando, 2, r.servidores);
        // A bond found in no list gives 0 and is raised to 1, so it is treated like group 1. The
        // category also picks the occupation and income codes below: 1 takes one pair, 2 and 3 the
        // other.
        const int categoria = std::max(1, grupoVinculo(p, texto(l.SISTEMA)));
        // Taken from the servants already written, so one who is left out uses up no number and
        // the sequence has no holes.
        const int seq = r.servidores + 1;
        k1.numero("SEQUENCIA", seq)
            .numero("CPF", digitosDe(texto(l.CPF)))
            .texto("NASCIMENTO", data(l.DTNASC))
            .texto("NOME", texto(l.NOME))
            .texto("MATRICULA", texto(l.MATRICULA))
            .numero("AGENCIA", p.AgenciaEmpresa)
            .texto("DV_AGENCIA", p.DigitoAgenciaEmpresa)
            .texto("SETOR", setor)
            .texto("DV_SETOR", digitoSetor);
        // Only the code "2" becomes F; anything else, a blank included, is written as M.
        k2.numero("SEQUENCIA", seq)
            .texto("SEXO", texto(l.SEXO) == QLatin1String("2") ? QStringLiteral("F") : QStringLiteral("M"))
            .texto("CIDNASC", texto(l.CIDNASC))
            .texto("IDENTIDADE", texto(l.IDENTIDADE))
            .texto("ORGAOIDENT", texto(l.ORGAOIDENT))
            .texto("DTIDENT", data(l.DTIDENT))
            .texto("OCUPACAO", categoria == 1 ? QStringLiteral("004") : QStringLiteral("007"))
            .texto("RENDA", categoria == 1 ? QStringLiteral("077") : QStringLiteral("257"))
            .texto("MES_ANO", mesAno);
        k3.numero("SEQUENCIA", seq)
            .texto("NOMEMAE", texto(l.NOMEMAE))
            .texto("NOMEPAI", texto(l.NOMEPAI));
        k5.numero("SEQUENCIA", seq)
            .numero("CATEGORIA", categoria)
            .texto("CGC", emp.CGC)
            .texto("ADMISSAO", data(l.DTADMISSAO, "MMyyyy"))
            .texto("EMPRESA", emp.DESCRICAO)
            .texto("FUNCAO", texto(l.LOOKFUNCAO));
        k6.numero("SEQUENCIA", seq)
            .texto("ENDERECO", texto(l.ENDERECO))
            .texto("BAIRRO", texto(l.BAIRRO))
            .texto("CEP", texto(l.CEP));
        // The employer's data are the same for every servant, so a district longer than the 8
        // columns would make gravaServidor refuse all of them; left(8) prevents that.
        k7.numero("SEQUENCIA", seq)
            .texto("ENDERECO", emp.ENDERECO)
            .texto("BAIRRO", emp.BAIRRO.left(8))
            .texto("CEP", emp.CEP);
        // The six records go in together or not at all. A refusal skips both counters, which keeps
        // the trailer in step with the lines really written.
        if (!e.gravaServidor(servidor(l.MATRICULA, l.NOME), {&k1, &k2, &k3, &k5, &k6, &k7}))
            continue;
        ++r.servidores;
        registros += 6;
    }
    Registro t(kTrailerMcif, QStringLiteral("trailer"));
    // The count is raised before it is used because the trailer counts itself.
    t.numero("SERVIDORES", r.servidores).numero("REGISTROS", ++registros);
    e.grava(t);
    e.fecha(c);
    r.registros = registros;
    r.mensagem =
        QStringLiteral("Foi(ram) Gerado(s) ") + QString::number(r.servidores) + QStringLiteral(" Registros");
    // Shown after fecha, when the file already has its final name; the servants left out are named
    // in a second message after it.
    ShowMessage(r.mensagem);
    e.avisaFora();
    return r;
}

// Writes a header, one record per servant and a trailer. The variant decides which servants come
// in, but no amount is written: only registration data leave in this file.
ResultadoArquivoBanco GerarArquivoCadastro(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo, VarianteCredito v)
{
    exigeVinculos(p);
    LeitorServidores s(c, v);
    const Colunas l(s);
    s.abre();
    // The advance's run goes straight to its rows, as the bank's 13th-salary file of its kind did.
    if (v != VarianteCredito::Adiantamento)
        c.progress(kIniciando, 0, s.quantidade());
    else
        c.progress(QString(), 0, s.quantidade());
    EscritaPorServidor e(arquivo, 482);
    Registro h(kHeaderCadastro, QStringLiteral("header"));
    // The header wants the date with the year first, so the DDMMYYYY input is turned round:
    // 05032024 becomes 20240305. The dates in the servants' records stay as DDMMYYYY.
    h.numero("CONVENIO", p.CodigoConvenio)
        .numero("PROCESSO", p.NumeroProcesso)
        .texto("DATA_ARQUIVO", p.DataArquivo.mid(4, 4) + p.DataArquivo.mid(2, 2) + p.DataArquivo.left(2))
        .texto("HORA", c.agora().toString(QStringLiteral("HHmmss")));
    e.grava(h);
    ResultadoArquivoBanco r;
    int registros = 1;
    Registro d(kDetalheCadastro, QStringLiteral("detalhe"));
    while (s.proximo()) {
        c.progress(kGerando, 2, r.servidores);
        const QString sistema = texto(l.SISTEMA);
        const int grupo = grupoVinculo(p, sistema);
        // Group 1 is written as 99 and group 2 as 00. Group 3 and bonds found in no list keep
        // their own code, so here a missing group is not treated as group 1, as it is in MCIF460.
        const QString vinculo = grupo == 1   ? QStringLiteral("99")
                                : grupo == 2 ? QStringLiteral("00")
                                             : sistema;
        const QString matricula = texto(l.MATRICULA),
                      endereco = l.ENDERECO.texto();
        // Padding to 20 gives the cuts below their full width even when the account is short or
        // blank: the first 3 characters are the bank, the next 4 the agency, and the last 10 go to
        // CONTA.
        const QString conta = l.CONTABANCO.texto().leftJustified(20);
        // A blank bank is written as 000 and not as spaces, and so takes account type 04 below,
        // like every bank other than 037.
        const QString banco = conta.left(3).trimmed().isEmpty() ? QStringLiteral("000") : conta.left(3);
        // With "000012-3" the first cut gives 000012 and the second 3; position 6, the hyphen, is
        // skipped. The address is cut by position too: its first 25 characters are the street and
        // the next 5 the number.
        d.texto("MATRICULA", matricula.left(6))
            .texto("DV_MATRICULA", matricula.mid(7, 1))
            .numero("CPF", digitosDe(texto(l.CPF)))
            .numero("IDENTIDADE", digitosDe(texto(l.IDENTIDADE)))
            .texto("NOME", texto(l.NOME))
            .texto("ADMISSAO", data(l.DTADMISSAO))
            .texto("ENDERECO", endereco.left(25))
            .texto("BAIRRO", texto(l.BAIRRO))
            .texto("NUMERO", endereco.mid(25, 5))
            .texto("CIDADE", texto(l.CIDADE))
            .texto("UF", texto(l.UF))
            .numero("CEP", digitosDe(texto(l.CEP)))
            .texto("VINCULO", vinculo)
            .texto("NASCIMENTO", data(l.DTNASC))
            .texto("NOMEPAI", texto(l.NOMEPAI))
            .texto("NOMEMAE", texto(l.NOMEMAE))
            .texto("SEXO", texto(l.SEXO) == QLatin1String("2") ? QStringLiteral("F") : QStringLiteral("M"))
            .texto("BANCO", banco)
            .texto("AGENCIA", conta.mid(3, 4))
            .texto("CONTA", conta.mid(10, 10))
            .texto("TIPO_CONTA", banco == QLatin1String("037") ? QStringLiteral("01") : QStringLiteral("04"));
        // A servant who is refused adds to neither count, and the loop goes on with the next one.
        if (!e.gravaServidor(servidor(l.MATRICULA, l.NOME), {&d}))
            continue;
        ++r.servidores;
        ++registros;
    }
    Registro t(kTrailerCadastro, QStringLiteral("trailer"));
    // Two servants give 4 here: header, two details and this trailer. The operator's message
    // counts the servants alone and says 2.
    t.numero("REGISTROS", ++registros);
    e.grava(t);
    e.fecha(c);
    r.registros = registros;
    r.mensagem = QStringLiteral("Gerados = ") + QString::number(r.servidores) + QStringLiteral(" Registros");
    Mensagem(3, r.mensagem);
    e.avisaFora();
    return r;
}

// Writes a header and one record per servant, with no trailer. The spouses are loaded into memory
// first, so that each servant needs only a lookup and not a query of his own.
ResultadoArquivoBanco GerarArquivoCadastroConjuge(const Context &c, const ParametrosArquivoBanco &p,
                                                  const QString &arquivo)
{
    LeitorServidores s(c, VarianteCredito::Mensal);
    const Colunas l(s);
    s.abre();
    const DadosEmpresa emp = entidade(c);
    // The spouse: the first dependant whose relationship mark (the last of NOMEDEP's 40 positions) is "C";
    // a name that merely ends in C carries no mark.
    QHash<QString, QString> conjuges;
    // Without the dependants' table the run still goes on, and every servant is written as having
    // no spouse.
    if (kinds::existeArquivo(c.folder, QStringLiteral("KRDD9912.DBF"))) {
        const sql::Result dep = c.connection->select(
            QStringLiteral("SELECT MATRICULA, NOMEDEP FROM \"KRDD9912.DBF\" DEPENDENTE"));
        // The registration number is trimmed because the lookup below uses a trimmed one. Once a
        // servant has a spouse, later rows marked "C" are passed over; the query sets no order, so
        // the first is the first row it returns.
        for (const QVariantList &linha : dep.rows) {
            const QString nome = linha.value(1).toString(), matricula = linha.value(0).toString().trimmed();
            if (nome.size() >= 40 && nome.at(39) == QLatin1Char('C') && !conjuges.contains(matricula))
                conjuges.insert(matricula, nome.left(39).trimmed());
        }
    }

    c.progress(kIniciando, 0, s.quantidade());
    EscritaPorServidor e(arquivo, 900);
    Registro h(kHeaderConjuge, QStringLiteral("header"));
    // CGC is 15 wide, so a zero goes before the 14 digits of the CNPJ.
    h.numero("AGENCIA", p.AgenciaEmpresa)
        .numero("CONTA", p.ContaEmpresa)
        .texto("DV_CONTA", p.DigitoContaEmpresa)
        .texto("EMPRESA", emp.DESCRICAO)
        .texto("CGC", QLatin1Char('0') + emp.CGC);
    e.grava(h);
    ResultadoArquivoBanco r;
    Registro d(kDetalheConjuge, QStringLiteral("detalhe"));
    while (s.proximo()) {
        // The position shown is the number of servants written, so it stands still for one who is
        // left out.
        c.progress(kGerando, 2, r.servidores);
        const QString matricula = texto(l.MATRICULA), cpf = texto(l.CPF), cep = texto(l.CEP);
        // Here the street takes 30 characters and the number the 5 after them, unlike CADASTRO,
        // which cuts at 25. The padding to 35 keeps both pieces at full width on a short address.
        const QString endereco = l.ENDERECO.texto().leftJustified(35);
        // Slashes are dropped from the number, so "12/3" is written as 123.
        const QString numero = endereco.mid(30, 5).remove(QLatin1Char('/'));
        const auto conjuge = conjuges.constFind(matricula);
        const bool temConjuge = conjuge != conjuges.cend();
        const double remuneracao = l.REMUNTOT.numero();
        // The registration number goes in as a number, so "000012-3" gives 12 with check digit 3.
        // CPF and CEP are cut by position, which counts on their being stored as bare digits. The
        // pay is written in cents: 1234.56 becomes 123456. CONJUGE is set even without a spouse,
        // to clear the name left by the previous servant.
        d.numero("MATRICULA", digitosDe(matricula.left(6)))
            .texto("DV_MATRICULA", matricula.mid(7, 1))
            .texto("CPF", cpf.left(9))
            .texto("DV_CPF", cpf.mid(9, 2))
            .texto("NOME", texto(l.NOME))
            .texto("ENDERECO", endereco.left(30))
            .texto("NUMERO", numero)
            .texto("BAIRRO", texto(l.BAIRRO))
            .texto("CEP", cep.left(5))
            .texto("CEP_SUFIXO", cep.mid(5, 3))
            .texto("ENDERECO_2", endereco.left(30))
            .texto("NUMERO_2", numero)
            .texto("BAIRRO_2", texto(l.BAIRRO))
            .texto("CEP_2", cep.left(5))
            .texto("CEP_SUFIXO_2", cep.mid(5, 3))
            .texto("NASCIMENTO", data(l.DTNASC))
            .texto("CIDNASC", texto(l.CIDNASC))
            .texto("UF", texto(l.UF))
            .texto("SEXO", texto(l.SEXO))
            .texto("NOMEPAI", texto(l.NOMEPAI))
            .texto("NOMEMAE", texto(l.NOMEMAE))
            .texto("COM_CONJUGE", temConjuge ? QStringLiteral("2") : QStringLiteral("1"))
            .texto("IDENTIDADE", texto(l.IDENTIDADE))
            .texto("DTIDENT", data(l.DTIDENT))
            .texto("ORGAOIDENT", texto(l.ORGAOIDENT).remove(QLatin1Char('-')))
            .texto("EMPRESA", emp.DESCRICAO)
            .texto("FUNCAO", texto(l.LOOKFUNCAO))
            .numero("REMUNERACAO", centavos(remuneracao))
            .texto("ENDERECO_EMPRESA", emp.ENDERECO.left(30))
            .texto("CEP_EMPRESA", emp.CEP.left(5))
            .texto("CEP_SUFIXO_EMPRESA", emp.CEP.mid(5, 3))
            .texto("CONJUGE", temConjuge ? *conjuge : QString());
        if (!e.gravaServidor(servidor(l.MATRICULA, l.NOME), {&d}))
            continue;
        ++r.servidores;
    }
    e.fecha(c);
    // The servants plus the header: three servants give 4.
    r.registros = r.servidores + 1;
    r.mensagem = QStringLiteral("Gerados = ") + QString::number(r.servidores) + QStringLiteral(" Registros");
    Mensagem(3, r.mensagem);
    e.avisaFora();
    return r;
}

// Writes a header, one record per servant and a trailer, from the month's payroll. The bank code
// 035 is a constant of the layout, so the first three characters of CONTABANCO are not looked at.
ResultadoArquivoBanco GerarArquivoCadastroFPG(const Context &c, const ParametrosArquivoBanco &p,
                                              const QString &arquivo)
{
    exigeVinculos(p);
    LeitorServidores s(c, VarianteCredito::Mensal);
    const Colunas l(s);
    s.abre();
    c.progress(kIniciando, 0, s.quantidade());
    EscritaPorServidor e(arquivo, 130);
    Registro h(kHeaderCadastroFPG, QStringLiteral("header"));
    // The header carries the reference month of the run and no file date, which is why
    // parametrosCadastro asks for none in this format.
    h.numero("CONVENIO", p.CodigoConvenio).texto("REFERENCIA", c.anoMes());
    e.grava(h);
    ResultadoArquivoBanco r;
    Registro d(kDetalheCadastroFPG, QStringLiteral("detalhe"));
    while (s.proximo()) {
        c.progress(kGerando, 2, r.servidores);
        const QString matricula = texto(l.MATRICULA);
        // Read untrimmed and padded to 20 so that the cuts below fall on fixed positions: 4
        // characters of agency after the 3 of the bank, 9 of account from index 10, and the digit
        // at index 19.
        const QString conta = l.CONTABANCO.texto().leftJustified(20);
        // The hyphen of "000012-3" is skipped here too: 000012 goes in as the number 12, and 3 as
        // its check digit.
        d.numero("MATRICULA", digitosDe(matricula.left(6)))
            .texto("DV_MATRICULA", matricula.mid(7, 1))
            .texto("NOME", texto(l.NOME))
            .numero("CPF", digitosDe(texto(l.CPF)))
            .texto("FUNCAO", texto(l.LOOKFUNCAO))
            .texto("AGENCIA", conta.mid(3, 4))
            .texto("CONTA", conta.mid(10, 9))
            .texto("DV_CONTA", conta.mid(19, 1))
            .texto("LOTACAO", texto(l.LOTACAO))
            .texto("SISTEMA", texto(l.SISTEMA));
        // CPF or registration digits that could not be read arrive as -1, and the servant is then
        // left out at this point and named at the end.
        if (!e.gravaServidor(servidor(l.MATRICULA, l.NOME), {&d}))
            continue;
        ++r.servidores;
    }
    Registro t(kTrailerCadastroFPG, QStringLiteral("trailer"));
    // Written after the loop, when the number of servants accepted is final.
    t.numero("SERVIDORES", r.servidores);
    e.grava(t);
    e.fecha(c);
    // The servants plus header and trailer: three servants give 5, while the message says 3.
    r.registros = r.servidores + 2;
    r.mensagem = QStringLiteral("Gerados = ") + QString::number(r.servidores) + QStringLiteral(" Registros");
    Mensagem(3, r.mensagem);
    e.avisaFora();
    return r;
}

} // namespace krd::files::bank
