/*
 * Writes the text files with which a bank credits one run's servants, in five fixed-column
 * formats. parametrosCredito and parametrosFPG first turn the operator's page entries into
 * parameters; each GerarArquivo function then describes its format in an Escrita (layouts, filters
 * and record-filling lambdas) and hands it to gera. There the servants are read and judged in one
 * pass, the header, details and trailer are written in a second, and the operator is told who was
 * left out. The formats differ mainly in which columns of the 20-column bank account they cut out,
 * so that text must keep its positions from reading to writing.
 */
#include "files/bank/creditos.h"

#include "common/checkdigits.h"
#include "common/messages.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "files/layout.h"
#include "platform/sql/query.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace krd::files::bank {

namespace {

// ---- Layouts ----

const Layout kHeaderBB = {
    {nullptr, 1, 1, Fixo, "0"},      {nullptr, 2, 1, Fixo, "1"},      {nullptr, 10, 2, Fixo, "03"},
    {nullptr, 13, 5, Fixo, "00000"}, {"AGENCIA", 27, 4, Numero},      {"DV_AGENCIA", 31, 1, Texto},
    {"CONTA", 32, 9, Numero},        {"DV_CONTA", 41, 1, Texto},      {"EMPRESA", 47, 30, Texto},
    {nullptr, 77, 3, Fixo, "001"},   {"CONVENIO", 80, 6, Numero},     {nullptr, 86, 3, Fixo, "RET"},
    {nullptr, 99, 2, Fixo, "03"},    {nullptr, 167, 4, Fixo, "NOVO"}, {"SEQUENCIA", 195, 6, Numero},
};
// Entries give a name, the first column counted from 1, the width and the kind; a nameless entry
// carries its constant. VALOR starts at 129 and takes 13 columns, so CODIGO begins at 142. The
// names are the keys that the detail lambda of GerarArquivoBB uses, so a rename must be made in
// both places.
const Layout kDetalheBB = {
    {nullptr, 1, 1, Fixo, "1"},
    {"TIPO", 3, 1, Texto},
    {"CPF", 4, 12, Texto},
    {"DV_CPF", 16, 2, Texto},
    {nullptr, 18, 4, Fixo, "0000"},
    {nullptr, 22, 1, Fixo, "0"},
    {nullptr, 23, 9, Fixo, "000000000"},
    {nullptr, 32, 1, Fixo, "0"},
    {nullptr, 57, 3, Fixo, "000"},
    {"AGENCIA", 63, 5, Texto},
    {"CONTA", 68, 12, Numero},
    {"DV_CONTA", 80, 1, Texto},
    {"NOME", 83, 40, Texto},
    {"DATA_PAGAMENTO", 123, 6, Texto},
    {"VALOR", 129, 13, Numero},
    {"CODIGO", 142, 3, Texto},
    {"MATRICULA", 145, 40, Texto},
    {"SEQUENCIA", 195, 6, Numero},
};
// This trailer carries neither total nor count, so the rodape lambda ignores both.
const Layout kTrailerBB = {{nullptr, 1, 1, Fixo, "9"}, {"SEQUENCIA", 195, 6, Numero}};

// The agency has five columns here although parametrosCredito asks for four digits; the detail
// record gets its fifth column from an explicit leading zero instead, its field being text.
const Layout kHeaderBradesco = {
    {nullptr, 1, 1, Fixo, "0"},
    {nullptr, 2, 1, Fixo, "1"},
    {nullptr, 3, 7, Fixo, "REMESSA"},
    {nullptr, 10, 2, Fixo, "03"},
    {nullptr, 12, 15, Fixo, "CREDITO C/C    "},
    {"AGENCIA", 27, 5, Numero},
    {nullptr, 32, 5, Fixo, "07180"},
    {"CONTA", 37, 7, Numero},
    {"DV_CONTA", 44, 1, Texto},
    {"CONVENIO", 47, 5, Numero},
    {"EMPRESA", 52, 25, Texto},
    {nullptr, 77, 3, Fixo, "237"},
    {nullptr, 80, 15, Fixo, "BRADESCO       "},
    {"DATA_ARQUIVO", 95, 8, Texto},
    {nullptr, 103, 5, Fixo, "01600"},
    {nullptr, 108, 3, Fixo, "BPI"},
    {"DATA_PAGAMENTO", 111, 8, Texto},
    {nullptr, 120, 1, Fixo, "N"},
    {"SEQUENCIA", 195, 6, Numero},
};
// There is no separate field for the account's check digit: the eight columns of CONTA hold the
// number and the digit together.
const Layout kDetalheBradesco = {
    {nullptr, 1, 1, Fixo, "1"}, {"AGENCIA", 63, 5, Texto},      {nullptr, 68, 5, Fixo, "07050"},
    {"CONTA", 73, 8, Numero},   {"NOME", 83, 38, Texto},        {"MATRICULA", 121, 6, Texto},
    {"VALOR", 127, 13, Numero}, {nullptr, 140, 3, Fixo, "298"}, {"SEQUENCIA", 195, 6, Numero},
};
// TOTAL is in cents and as wide as VALOR in the detail: 13 digits reach 99,999,999,999.99.
const Layout kTrailerBradesco = {
    {nullptr, 1, 1, Fixo, "9"}, {"TOTAL", 2, 13, Numero}, {"SEQUENCIA", 195, 6, Numero}};

// CNPJ is a text field, so its leading zeros come from the caller, which pads it to the 15
// columns. The two dates of this format are written year first.
const Layout kHeader500 = {
    {nullptr, 1, 1, Fixo, "0"},  {"CONVENIO", 2, 8, Numero},    {nullptr, 10, 1, Fixo, "2"},
    {"CNPJ", 11, 15, Texto},     {"EMPRESA", 26, 40, Texto},    {nullptr, 66, 2, Fixo, "70"},
    {nullptr, 68, 1, Fixo, "1"}, {"REMESSA", 69, 5, Numero},    {"DATA_ARQUIVO", 79, 8, Texto},
    {"HORA", 87, 6, Texto},      {"AGENCIA", 269, 5, Numero},   {"CONTA", 274, 7, Numero},
    {"DV_CONTA", 281, 1, Texto}, {"SEQUENCIA", 495, 6, Numero},
};
// The CPF is split around a constant: nine digits in 316-324, "0000" in 325-328, the two check
// digits in 329-330.
const Layout kDetalhe500 = {
    {nullptr, 1, 1, Fixo, "1"},    {nullptr, 289, 1, Fixo, "0"},       {"NOME", 290, 26, Texto},
    {"CPF", 316, 9, Numero},       {nullptr, 325, 4, Fixo, "0000"},    {"DV_CPF", 329, 2, Numero},
    {"PARAMETRO", 365, 7, Numero}, {"DATA_PAGAMENTO", 372, 8, Texto},  {"CONTA", 380, 7, Numero},
    {"VALOR", 387, 15, Numero},    {nullptr, 433, 7, Fixo, "0000000"}, {"SEQUENCIA", 495, 6, Numero},
};
// QUANTIDADE and SEQUENCIA both receive the trailer's own record number, so the quantity counts
// the header and the trailer as well.
const Layout kTrailer500 = {{nullptr, 1, 1, Fixo, "9"},
                            {"QUANTIDADE", 2, 6, Numero},
                            {"TOTAL", 8, 17, Numero},
                            {"SEQUENCIA", 495, 6, Numero}};

// Records of this format have no sequence number. They are told apart by their first 15 columns:
// all zeros in the header, eight zeros and then the servant's number in a detail, all nines in the
// trailer.
const Layout kHeader120 = {
    {nullptr, 1, 15, Fixo, "000000000000000"},
    {nullptr, 16, 8, Fixo, "CREDITO "},
    {"CONVENIO", 24, 8, Numero},
    {"COMPROMISSO", 32, 8, Numero},
    {"DATA_ARQUIVO", 40, 8, Texto},
    {"HORA", 48, 6, Texto},
    {"TIPO_PAGAMENTO", 54, 2, Numero},
    {"REFERENCIA", 56, 6, Texto},
    {"DATA_PAGAMENTO", 62, 8, Texto},
};
// The account is spread over three fields: BANCO takes its columns 1-3, AGENCIA 4-7 and CONTA
// 11-20. Columns 8-10 are not written.
const Layout kDetalhe120 = {
    {nullptr, 1, 8, Fixo, "00000000"}, {"MATRICULA", 9, 6, Texto},
    {"DV_MATRICULA", 15, 1, Texto},    {"BANCO", 16, 3, Texto},
    {"AGENCIA", 19, 4, Texto},         {"CONTA", 23, 10, Texto},
    {"VALOR", 33, 17, Numero},         {nullptr, 50, 17, Fixo, "00000000000000000"},
};
// QUANTIDADE counts every record, header and trailer included, unlike the FPG trailer.
const Layout kTrailer120 = {
    {nullptr, 1, 15, Fixo, "999999999999999"}, {"QUANTIDADE", 16, 6, Numero}, {"TOTAL", 22, 17, Numero}};

// REMESSA is text, so the remittance may hold letters; parametrosFPG limits it to these two
// columns.
const Layout kHeaderFPG = {
    {nullptr, 1, 1, Fixo, "1"},   {"CONVENIO", 2, 6, Numero},   {nullptr, 8, 3, Fixo, "FPG"},
    {nullptr, 11, 2, Fixo, "20"}, {"REFERENCIA", 13, 6, Texto}, {"REMESSA", 19, 2, Texto},
    {"DECIMO", 21, 1, Texto},
};
// IDENTIFICADOR is numeric, which is why GerarArquivoFPG leaves out a servant whose identifier has
// anything but digits. DV is written apart and is "0" when the digit is already part of the
// identifier.
const Layout kDetalheFPG = {
    {nullptr, 1, 1, Fixo, "2"}, {"SERVICO", 2, 3, Texto},         {"IDENTIFICADOR", 5, 15, Numero},
    {"DV", 20, 1, Texto},       {"DATA_PAGAMENTO", 21, 8, Texto}, {"DATA_FIM", 29, 8, Texto},
    {"VALOR", 37, 14, Numero},  {nullptr, 51, 1, Fixo, "0"},      {nullptr, 52, 6, Fixo, "000000"},
};
// QUANTIDADE counts the servants only: three servants give 3 here, where the 120-column trailer
// would say 5.
const Layout kTrailerFPG = {
    {nullptr, 1, 1, Fixo, "9"}, {"QUANTIDADE", 2, 6, Numero}, {"TOTAL", 8, 16, Numero}};

// ---- The run every format shares ----

struct Linha {
    // The 120-column and FPG files read matricula by position: characters 1-6 are the number and
    // character 8 its check digit, character 7 being skipped. "123456-7" gives "123456" and "7".
    QString matricula, nome, cpf;
    // Read by position throughout: bank in columns 1-3, agency in 4-7, the character written after
    // the agency in 8, account number in 9-19, its check digit in 20. QString::mid counts from 0,
    // so column 9 is mid(8, 1).
    QString conta; // CONTABANCO in its 20 columns
    // In cents. It may be negative as read; gera refuses the run before such an amount reaches a
    // record.
    qint64 valor = 0;
    // Column 9 of the account: which of the Bradesco files pays the servant.
    QString marca() const { return conta.mid(8, 1); }
};

// What gera needs to know of one format. The width, the three layouts and the three record lambdas
// must be set; entra and invalido may stay empty. The lambdas mostly capture the caller's locals
// by reference, which holds because gera calls them before it returns, so an Escrita must not
// outlive the function that built it.
struct Escrita {
    int tamanho = 0;
    std::function<bool(const Linha &)> entra;       // empty: every row
    // Its text becomes the reason shown to the operator beside the servant's name. It is asked
    // only when the account and the CPF raised no objection.
    std::function<QString(const Linha &)> invalido; // why the layout cannot carry the row; empty when it can
    // Also makes gera check the CPF, so a format that does not write it never leaves out a servant
    // on its account.
    bool comCPF = false;                            // the detail writes the servant's CPF
    std::function<void(Registro &)> cabecalho;
    // `registro` counts from the header, which is 1, so the first detail gets 2.
    std::function<void(Registro &, const Linha &, int registro)> detalhe;
    // `registro` is the trailer's own number and therefore the count of all records; `servidores`
    // and `total` (cents) cover only the servants written.
    std::function<void(Registro &, int registro, int servidores, qint64 total)> rodape;
    // Not owned: they point to the constant layouts above. gera dereferences all three.
    const Layout *lCabecalho = nullptr, *lDetalhe = nullptr, *lRodape = nullptr;
    bool listaSemArquivo = false; // the monthly Bradesco and 500-column files
};

// Reads the run's servants of the variant into memory, so that gera can go through them twice:
// once to judge, once to write.
QList<Linha> leServidores(const Context &c, VarianteCredito v)
{
    // The order of these names fixes the indexes 0 to 3 used below.
    const ServidoresDoCredito q(c, v,
                                {QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("CPF"),
                                 QStringLiteral("CONTABANCO")});
    QList<Linha> linhas;
    linhas.reserve(q.size());
    // The account is not trimmed like the other texts, since a dropped leading blank would shift
    // every column read from it. It is padded or cut to exactly 20 characters, so a short account
    // yields blanks rather than missing positions.
    for (qsizetype i = 0; i < q.size(); ++i)
        linhas.append({q.texto(i, 0).trimmed(), q.texto(i, 1).trimmed(), q.texto(i, 2).trimmed(),
                       q.texto(i, 3).leftJustified(20, QLatin1Char(' '), true), centavos(q.valor(i))});
    return linhas;
}

// How a servant is named in the messages to the operator.
QString servidor(const Linha &l)
{
    return l.matricula + QLatin1Char(' ') + l.nome;
}

// Writes one file in the format `e` describes. The first pass only judges the servants, so a
// refusal leaves an existing file of that name untouched; the second writes those marked in
// `credita`, and count, total and record numbers grow there alone, so the trailer agrees with the
// details.
ResultadoArquivoBanco gera(const Context &c, VarianteCredito v, const QString &arquivo, const Escrita &e)
{
    const QList<Linha> linhas = leServidores(c, v);
    // Calling an empty std::function throws, hence the test before the call.
    auto entra = [&](const Linha &l) { return !e.entra || e.entra(l); };

    // A negative amount refuses the run before the file exists; a servant the bank cannot credit (no
    // account, letters where a number belongs, a wrong CPF) is left out and named in the completion message.
    QStringList recusados;
    ForaDoCredito fora;
    // Runs parallel to `linhas`: the same index in both is the same servant.
    QList<bool> credita(linhas.size(), false);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const Linha &l = linhas[i];
        // Tested before the amount, so a negative servant who belongs to the other bank's file
        // does not stop this one.
        if (!entra(l))
            continue;
        // Comes before the account check: a negative amount refuses the run even when the servant
        // has no usable account. An amount of zero passes.
        if (l.valor < 0) {
            recusados << servidor(l) + QStringLiteral(": valor a creditar negativo");
            continue;
        }
        // The checks run from account to CPF to the format's own rule and stop at the first reason
        // found, so each servant left out is named once with one reason.
        QString motivo = motivoSemCredito(l.conta);
        if (motivo.isEmpty() && e.comCPF) {
            const QString cpf = ProblemaCPF(l.cpf);
            if (!cpf.isEmpty())
                motivo = QStringLiteral("CPF ") + cpf;
        }
        if (motivo.isEmpty() && e.invalido)
            motivo = e.invalido(l);
        if (motivo.isEmpty())
            credita[i] = true;
        else
            fora.acrescenta(servidor(l), motivo, l.valor);
    }
    // Thrown after the loop so that the operator gets all the negative servants in one message
    // instead of one per attempt.
    if (!recusados.isEmpty())
        throw Recusa(QStringLiteral("O arquivo não pode levar estes servidores; corrija-os antes de gerar o "
                                    "arquivo:\n") +
                     recusados.join(u'\n'));

    c.progress(QString(), 0, int(linhas.size()));
    TTorvanTXT txt;
    txt.AbrirArquivo(arquivo);
    txt.DefinirTamanho(e.tamanho);
    // One record object per layout. The names given here are the record's kind in Portuguese, and
    // `d` is reused for every servant.
    Registro h(*e.lCabecalho, QStringLiteral("header")), d(*e.lDetalhe, QStringLiteral("detalhe")),
        t(*e.lRodape, QStringLiteral("trailer"));
    e.cabecalho(h);
    h.grava(txt);
    // The header just written is record 1. With three servants the details take 2, 3 and 4 and the
    // trailer 5.
    int registro = 1;
    ResultadoArquivoBanco r;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const Linha &l = linhas[i];
        if (!credita[i])
            continue;
        ++r.servidores;
        c.progress(QStringLiteral(" Mat.:") + l.matricula + QLatin1Char(' ') + l.nome, 2, r.servidores);
        // Needed because `d` still holds the previous servant.
        d.limpa();
        e.detalhe(d, l, ++registro);
        d.grava(txt);
        // Summed in whole cents, so the trailer's total has no rounding difference from the
        // details.
        r.ValorTotalArquivo += l.valor;
    }
    e.rodape(t, ++registro, r.servidores, r.ValorTotalArquivo);
    t.grava(txt);
    txt.FecharArquivo();

    // Includes the header and the trailer, while r.servidores counts the details only.
    r.registros = registro;
    // The servants left out are added after the closing text; their amounts are not in the total
    // it shows.
    r.mensagem = mensagemConclusao(r.servidores, r.ValorTotalArquivo, false, arquivo) + fora.texto();
    Mensagem(3, r.mensagem);
    // Goes through every servant read, not just those of this file, since a servant with neither
    // mark is passed over by the filters of both files and would otherwise go unmentioned. A blank
    // column 9 counts as no mark. The list here hides the outer `fora`, whose text is already in
    // the message.
    if (e.listaSemArquivo) {
        QStringList fora;
        for (const Linha &l : linhas)
            if (l.marca() != QLatin1String("0") && l.marca() != QLatin1String("1"))
                fora << servidor(l);
        if (!fora.isEmpty())
            Mensagem(4, QStringLiteral("Servidores sem a marca \"0\" ou \"1\" na coluna 9 da conta bancária: "
                                       "não entram no arquivo do Bradesco nem no de 500 colunas.\n") +
                            fora.join(u'\n'));
    }
    c.progress(QString(), 3, 0);
    return r;
}

// "DDMMYYYY" as "YYYYMMDD".
QString amd(const QString &dma)
{
    // "05032024" becomes "2024" + "03" + "05", that is "20240305".
    return dma.mid(4, 4) + dma.mid(2, 2) + dma.left(2);
}

// An empty text passes, so a caller that needs a number must test for emptiness itself.
bool soDigitos(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^\\d*$"));
    return re.match(t).hasMatch();
}

} // namespace

// Reads only the page fields that the format's records carry, so an entry the format does not use
// cannot hold the operator up. The digit counts passed below follow the field widths of the header
// and detail layouts; a change to one needs the other.
ParametrosArquivoBanco parametrosCredito(const selection::OpcoesArquivosBanco &o, VarianteCredito v,
                                         FormatoCredito f)
{
    // The 13th salary and the advance share the second set of agency and account fields.
    const bool mensal = v == VarianteCredito::Mensal;
    const QString agencia =
        (mensal ? o.MaskEditCodAgenciaPAGTOonline : o.MaskEditCodAgenciaPAGTOonline13).trimmed();
    const QString conta =
        (mensal ? o.MaskEditContacorrentePAGTOonline : o.MaskEditContacorrentePAGTOonline13).trimmed();
    const QString convenio = QStringLiteral("o código do convênio");
    ParametrosArquivoBanco p;
    p.ContaCorrente = conta;
    // Anything but "1", blank included, becomes "0", so GerarArquivoBB has just two cases to tell
    // apart.
    p.TipoCreditoBB =
        o.TipoCreditoBB.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    // Kept as a lambda so that only the formats with a file date in their header demand one; the
    // Banco do Brasil header has none.
    auto dataArquivo = [&] {
        p.DataArquivo = dataDigitada(o.MaskEditDataArquivoPAGTOonline, QStringLiteral("A data do arquivo"));
    };
    auto dataPagamento = [&] {
        p.DataPagamento = dataDigitada(o.MaskEditDataPagtoPAGTOonline, QStringLiteral("A data do pagamento"));
    };
    switch (f) {
    case FormatoCredito::BancoDoBrasil:
        agenciaPagadora(agencia, 4, p);
        contaPagadora(conta, 9, p);
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 6, convenio);
        dataPagamento();
        break;
    case FormatoCredito::Bradesco:
        agenciaPagadora(agencia, 4, p);
        contaPagadora(conta, 7, p);
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 5, convenio);
        dataArquivo();
        dataPagamento();
        break;
    case FormatoCredito::Colunas500:
        agenciaPagadora(agencia, 5, p);
        contaPagadora(conta, 7, p);
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 8, convenio);
        p.NumeroRemessa =
            numeroDigitado(o.MaskEditRemessaPAGTOonline, 5, QStringLiteral("o número da remessa"));
        p.ParametroTransmissao =
            numeroDigitado(o.MaskEditTransmissaoPAGTOonline, 7, QStringLiteral("o parâmetro de transmissão"));
        dataArquivo();
        dataPagamento();
        break;
    // No paying agency or account is asked for, as the 120-column header has no field for them.
    case FormatoCredito::Colunas120:
        p.CodigoConvenio = numeroDigitado(o.MaskEditConvenioPAGTOonline, 8, convenio);
        p.CodigoCompromisso =
            numeroDigitado(o.MaskEditCompromissoPAGTOonline, 8, QStringLiteral("o código do compromisso"));
        dataArquivo();
        dataPagamento();
        // A blank payment kind is "00"; the page keeps what the operator typed.
        if (!mensal && !o.MaskEditTipoPag.trimmed().isEmpty())
            p.TipoPagamento =
                int(numeroDigitado(o.MaskEditTipoPag, 2, QStringLiteral("o tipo de pagamento")));
        break;
    case FormatoCredito::Fpg:
        // A mistake in the calling code rather than in the operator's input, hence not a Recusa.
        throw std::logic_error("the FPG file takes parametrosFPG");
    }
    return p;
}

// The page's two field sets are not split alike: the agreement and the remittance come from the
// second set for the advance only, the identifier choices for both the advance and the 13th
// salary.
ParametrosFPG parametrosFPG(const selection::OpcoesArquivosBanco &o, VarianteCredito v)
{
    const bool adiantamento = v == VarianteCredito::Adiantamento;
    const bool mensal = v == VarianteCredito::Mensal;
    ParametrosFPG p;
    p.Convenio = numeroDigitado(adiantamento ? o.MaskEditConvenioPAGTOBEC13 : o.MaskEditConvenioPAGTOBEC, 6,
                                QStringLiteral("o convênio do FPG"));
    p.Remessa = (adiantamento ? o.MaskEditRemessaPAGTOBEC13 : o.MaskEditRemessaPAGTOBEC).trimmed();
    // The limits of 2 and 3 characters here and for the service code are the widths of REMESSA and
    // SERVICO in the FPG layouts.
    if (p.Remessa.isEmpty() || p.Remessa.size() > 2)
        throw Recusa(QStringLiteral("Informe a remessa do FPG (até 2 caracteres)."));
    p.Servico = o.MaskEditCodServPPAGTOBEC.trimmed();
    if (p.Servico.isEmpty() || p.Servico.size() > 3)
        throw Recusa(QStringLiteral("Informe o código do serviço do FPG (até 3 caracteres)."));
    p.DataPagamento = dataDigitada(o.MaskEditDataPagtoPAGTOBEC, QStringLiteral("A data do pagamento do FPG"));
    p.DataFim = dataDigitada(o.MaskEditFimPAGTOBEC, QStringLiteral("A data final do FPG"));
    const int digito = mensal ? o.RadioGroupDigito : o.RadioGroupDigito13;
    const int tipo = mensal ? o.RadioGroupTipo_PagtoonLine : o.RadioGroupTipo_PagtoonLine13;
    // Each choice must be 0 or 1; any other value, such as -1 for a group with nothing chosen, is
    // refused rather than read as the first option.
    if (digito < 0 || digito > 1 || tipo < 0 || tipo > 1)
        throw Recusa(QStringLiteral("Escolha como o servidor é identificado no FPG (dígito e tipo)."));
    p.DigitoJunto = digito == 1;
    p.PorConta = tipo == 1;
    p.Decimo = !mensal;
    return p;
}

// Credits every servant of the variant, whatever the mark in column 9; the mark only changes the
// account number and the code written.
ResultadoArquivoBanco GerarArquivoBB(const Context &c, const ParametrosArquivoBanco &p,
                                     const QString &arquivo, VarianteCredito v)
{
    const DadosEmpresa emp = dadosEmpresa(c);
    const bool tipo1 = p.TipoCreditoBB == QLatin1String("1");
    Escrita e;
    e.tamanho = 200;
    e.lCabecalho = &kHeaderBB;
    e.lDetalhe = &kDetalheBB;
    e.lRodape = &kTrailerBB;
    e.cabecalho = [&](Registro &r) {
        r.numero("AGENCIA", p.AgenciaEmpresa)
            .texto("DV_AGENCIA", p.DigitoAgenciaEmpresa)
            .numero("CONTA", p.ContaEmpresa)
            .texto("DV_CONTA", p.DigitoContaEmpresa)
            .texto("EMPRESA", emp.DESCRICAO)
            .numero("CONVENIO", p.CodigoConvenio)
            .numero("SEQUENCIA", 1);
    };
    e.comCPF = true;
    e.detalhe = [&](Registro &r, const Linha &l, int registro) {
        // Agency and the column after it, five characters in all, which fill the AGENCIA field.
        const QString agencia = l.conta.mid(3, 4) + l.conta.mid(7, 1);
        const QString cpf = DigitosIdentificador(l.cpf);
        qint64 conta = SoNumeros(l.conta.mid(8, 11));
        QString codigo = QStringLiteral("001");
        // The credit type of the whole file goes first: with type 1 every servant gets code 036
        // and the full account number, even one marked "1".
        if (tipo1) {
            codigo = QStringLiteral("036");
        } else if (l.marca() == QLatin1String("1")) {
            // Leaves the mark itself out of the number. Columns 9-19 holding "10000012345" give
            // 12345 with code 800; read from column 9 they would give 10000012345.
            conta = SoNumeros(l.conta.mid(9, 10));
            codigo = QStringLiteral("800");
        }
        // The CPF field has 12 columns for nine digits, hence the "000". The payment date loses
        // its century: "05032024" is written as "050324".
        r.texto("TIPO", tipo1 ? QStringLiteral("8") : QStringLiteral("1"))
            .texto("CPF", QStringLiteral("000") + cpf.left(9))
            .texto("DV_CPF", cpf.mid(9, 2))
            .texto("AGENCIA", agencia)
            .numero("CONTA", conta)
            .texto("DV_CONTA", l.conta.mid(19, 1))
            .texto("NOME", l.nome)
            .texto("DATA_PAGAMENTO", p.DataPagamento.left(4) + p.DataPagamento.mid(6, 2))
            .numero("VALOR", l.valor)
            .texto("CODIGO", codigo)
            .texto("MATRICULA", l.matricula)
            .numero("SEQUENCIA", registro);
    };
    // The trailer of this format takes only its own record number.
    e.rodape = [](Registro &r, int registro, int, qint64) { r.numero("SEQUENCIA", registro); };
    return gera(c, v, arquivo, e);
}

// In the monthly run this file pays the servants marked "0" and GerarArquivoPagamento500 those
// marked "1"; in the other variants it has no filter and takes every servant.
ResultadoArquivoBanco GerarArquivoBradesco(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo, VarianteCredito v)
{
    const DadosEmpresa emp = dadosEmpresa(c);
    Escrita e;
    e.tamanho = 200;
    e.lCabecalho = &kHeaderBradesco;
    e.lDetalhe = &kDetalheBradesco;
    e.lRodape = &kTrailerBradesco;
    if (v == VarianteCredito::Mensal) {
        e.entra = [](const Linha &l) { return l.marca() == QLatin1String("0"); };
        e.listaSemArquivo = true;
    }
    e.cabecalho = [&](Registro &r) {
        r.numero("AGENCIA", p.AgenciaEmpresa)
            .numero("CONTA", p.ContaEmpresa)
            .texto("DV_CONTA", p.DigitoContaEmpresa)
            .numero("CONVENIO", p.CodigoConvenio)
            .texto("EMPRESA", emp.DESCRICAO)
            .texto("DATA_ARQUIVO", p.DataArquivo)
            .texto("DATA_PAGAMENTO", p.DataPagamento)
            .numero("SEQUENCIA", 1);
    };
    e.detalhe = [&](Registro &r, const Linha &l, int registro) {
        // The zero widens the four-digit agency to five columns. The account is cut from columns
        // 13-20, so its last digit is the check digit in column 20.
        r.texto("AGENCIA", QLatin1Char('0') + l.conta.mid(3, 4))
            .numero("CONTA", SoNumeros(l.conta.mid(12, 8)))
            .texto("NOME", l.nome)
            .texto("MATRICULA", l.matricula.left(6))
            .numero("VALOR", l.valor)
            .numero("SEQUENCIA", registro);
    };
    e.rodape = [](Registro &r, int registro, int, qint64 total) {
        r.numero("TOTAL", total).numero("SEQUENCIA", registro);
    };
    return gera(c, v, arquivo, e);
}

// Pays the servants marked "1" in every variant, not just the monthly one. The company's CNPJ is
// checked first, before any servant is read.
ResultadoArquivoBanco GerarArquivoPagamento500(const Context &c, const ParametrosArquivoBanco &p,
                                               const QString &arquivo, VarianteCredito v)
{
    const DadosEmpresa emp = dadosEmpresa(c);
    confereCNPJEmpresa(c, emp);
    // Taken once, before the servants are read, so the header shows when the generation began.
    const QString hora = c.agora().toString(QStringLiteral("HHmmss"));
    Escrita e;
    e.tamanho = 500;
    e.lCabecalho = &kHeader500;
    e.lDetalhe = &kDetalhe500;
    e.lRodape = &kTrailer500;
    e.entra = [](const Linha &l) { return l.marca() == QLatin1String("1"); };
    e.listaSemArquivo = v == VarianteCredito::Mensal;
    e.comCPF = true;
    e.cabecalho = [&](Registro &r) {
        // Pads the CNPJ on the left with zeros: its 14 digits become 15 columns with one leading
        // zero.
        r.numero("CONVENIO", p.CodigoConvenio)
            .texto("CNPJ", QStringLiteral("%1").arg(DigitosIdentificador(emp.CGC), 15, QLatin1Char('0')))
            .texto("EMPRESA", emp.DESCRICAO)
            .numero("REMESSA", p.NumeroRemessa)
            .texto("DATA_ARQUIVO", amd(p.DataArquivo))
            .texto("HORA", hora)
            .numero("AGENCIA", p.AgenciaEmpresa)
            .numero("CONTA", p.ContaEmpresa)
            .texto("DV_CONTA", p.DigitoContaEmpresa)
            .numero("SEQUENCIA", 1);
    };
    e.detalhe = [&](Registro &r, const Linha &l, int registro) {
        // CPF and check digits are written as numbers into fields of 9 and 2. The account comes
        // from columns 14-20, the last of them the check digit, and the agency is not written.
        r.texto("NOME", l.nome)
            .numero("CPF", SoNumeros(DigitosIdentificador(l.cpf).left(9)))
            .numero("DV_CPF", SoNumeros(DigitosIdentificador(l.cpf).mid(9, 2)))
            .numero("PARAMETRO", p.ParametroTransmissao)
            .texto("DATA_PAGAMENTO", amd(p.DataPagamento))
            .numero("CONTA", SoNumeros(l.conta.mid(13, 7)))
            .numero("VALOR", l.valor)
            .numero("SEQUENCIA", registro);
    };
    e.rodape = [](Registro &r, int registro, int, qint64 total) {
        r.numero("QUANTIDADE", registro).numero("TOTAL", total).numero("SEQUENCIA", registro);
    };
    return gera(c, v, arquivo, e);
}

// Credits every servant of the variant. Each detail names the bank from the account itself, so one
// file can hold accounts of several banks.
ResultadoArquivoBanco GerarArquivoCredito(const Context &c, const ParametrosArquivoBanco &p,
                                          const QString &arquivo, VarianteCredito v)
{
    const bool mensal = v == VarianteCredito::Mensal;
    // The year chosen on the page wins; the context's year serves when none is chosen.
    const QString ano = c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano;
    const QString hora = c.agora().toString(QStringLiteral("HHmmss"));
    Escrita e;
    e.tamanho = 120;
    e.lCabecalho = &kHeader120;
    e.lDetalhe = &kDetalhe120;
    e.lRodape = &kTrailer120;
    e.cabecalho = [&](Registro &r) {
        r.numero("CONVENIO", p.CodigoConvenio)
            .numero("COMPROMISSO", p.CodigoCompromisso)
            .texto("DATA_ARQUIVO", amd(p.DataArquivo))
            .texto("HORA", hora)
            .numero("TIPO_PAGAMENTO", mensal ? 0 : p.TipoPagamento)
            .texto("REFERENCIA", ano + (mensal ? c.numeroMes() : QStringLiteral("13")))
            .texto("DATA_PAGAMENTO", amd(p.DataPagamento));
    };
    e.detalhe = [](Registro &r, const Linha &l, int) {
        // Skips the seventh character of the matricula, so "123456-7" fills the fields with
        // "123456" and "7".
        r.texto("MATRICULA", l.matricula.left(6))
            .texto("DV_MATRICULA", l.matricula.mid(7, 1))
            .texto("BANCO", l.conta.left(3))
            .texto("AGENCIA", l.conta.mid(3, 4))
            .texto("CONTA", l.conta.mid(10, 10))
            .numero("VALOR", l.valor);
    };
    e.rodape = [](Registro &r, int registro, int, qint64 total) {
        r.numero("QUANTIDADE", registro).numero("TOTAL", total);
    };
    return gera(c, v, arquivo, e);
}

// Writes the FPG file for every servant of the variant whose identifier is a number. The same
// `identificador` lambda serves the check and the detail, so what was checked is what is written.
ResultadoArquivoBanco GerarArquivoFPG(const Context &c, const ParametrosFPG &p, const QString &arquivo,
                                      VarianteCredito v)
{
    const QString ano = c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano;
    // The identifier and its check digit, as the page's two choices say.
    auto identificador = [&p](const Linha &l) -> std::pair<QString, QString> {
        // By account, the digit joined means columns 9-20 with "0" as DV; apart, columns 9-19 with
        // column 20 as DV. By matricula, "123456-7" gives "1234567" and "0", or "123456" and "7".
        if (p.PorConta)
            return p.DigitoJunto ? std::pair{l.conta.mid(8, 12).trimmed(), QStringLiteral("0")}
                                 : std::pair{l.conta.mid(8, 11).trimmed(), l.conta.mid(19, 1)};
        return p.DigitoJunto ? std::pair{l.matricula.left(6) + l.matricula.mid(7, 1), QStringLiteral("0")}
                             : std::pair{l.matricula.left(6), l.matricula.mid(7, 1)};
    };
    Escrita e;
    e.tamanho = 130;
    e.lCabecalho = &kHeaderFPG;
    e.lDetalhe = &kDetalheFPG;
    e.lRodape = &kTrailerFPG;
    e.invalido = [&](const Linha &l) {
        const QString id = identificador(l).first;
        // The empty test is needed because soDigitos accepts an empty text, which a servant
        // without a matricula would produce.
        return !id.isEmpty() && soDigitos(id)
                   ? QString()
                   : QStringLiteral("identificador \"%1\" não é um número").arg(id);
    };
    e.cabecalho = [&](Registro &r) {
        // The reference keeps the real month even for the 13th salary and the advance; DECIMO
        // marks those with "S", where the 120-column file puts "13" in the month's place.
        r.numero("CONVENIO", p.Convenio)
            .texto("REFERENCIA", ano + c.numeroMes())
            .texto("REMESSA", p.Remessa)
            .texto("DECIMO", p.Decimo ? QStringLiteral("S") : QString());
    };
    e.detalhe = [&](Registro &r, const Linha &l, int) {
        const auto [id, dv] = identificador(l);
        // toLongLong cannot fail here: `invalido` let through digits only, and at most 12 of them.
        r.texto("SERVICO", p.Servico)
            .numero("IDENTIFICADOR", id.toLongLong())
            .texto("DV", dv)
            .texto("DATA_PAGAMENTO", amd(p.DataPagamento))
            .texto("DATA_FIM", amd(p.DataFim))
            .numero("VALOR", l.valor);
    };
    e.rodape = [](Registro &r, int, int servidores, qint64 total) {
        r.numero("QUANTIDADE", servidores).numero("TOTAL", total);
    };
    return gera(c, v, arquivo, e);
}

} // namespace krd::files::bank
