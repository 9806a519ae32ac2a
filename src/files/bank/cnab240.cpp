/*
 * Writes a bank's salary credits as a text file of 240-column records: a file header, one or more
 * batches and a file trailer. The column layouts are built per bank first, since banks 104 and 399
 * move, add or drop fields, and named fields are then filled in and written record by record. The
 * main routine runs over the servants twice, first to decide who can be credited and to refuse the
 * run if needed, then to write details while batch and file counters advance together. Batch
 * trailers report the batch counters and the file trailer the file-wide ones, so a record must be
 * counted when it is written. Three thin entry points choose the monthly, 13th-salary or advance
 * variant.
 */
#include "files/bank/cnab240.h"

#include "common/checkdigits.h"
#include "common/messages.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "files/layout.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QStringList>

#include <vector>

namespace krd::files::bank {

namespace {

// Which bank's special cases a file takes.
enum class Banco { Outro, Caixa104, Hsbc399 };

// The comparison is exact text, so a code with a blank or a missing digit falls into the general
// case, which also turns segment B off.
Banco bancoDe(const QString &codigo)
{
    if (codigo == QLatin1String("104"))
        return Banco::Caixa104;
    if (codigo == QLatin1String("399"))
        return Banco::Hsbc399;
    return Banco::Outro;
}

// The fields a bank adds to a layout.
Layout com(Layout l, const Layout &extra)
{
    // Appending is enough because an entry carries its own start column; the order inside a layout
    // need not follow the columns, and callers here do add earlier columns after later ones.
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
}

// The agreement (33-52) and paying account (53-71) of both headers.
Layout contaPagadora(Banco b, bool loteHeader)
{
    // The field names chosen here must match those filled by preencheContaPagadora for the same
    // bank and the same loteHeader. A name added on one side needs its partner on the other.
    Layout l;
    if (b == Banco::Caixa104) {
        // For bank 104 the agreement takes only 33-38, and what follows depends on the header:
        // transmission in 39-40 and environment in 41 for the file, but a fixed 02, the commitment
        // in 41-44 and transmission in 45-46 for the batch.
        l = {{"CONVENIO", 33, 6, Numero}};
        if (loteHeader)
            l = com(l, {{nullptr, 39, 2, Fixo, "02"},
                        {"COMPROMISSO", 41, 4, Numero},
                        {"TRANSMISSAO", 45, 2, Numero}});
        else
            l = com(
                l,
                {{"TRANSMISSAO", 39, 2, Numero}, {"AMBIENTE", 41, 1, Texto}, {nullptr, 46, 4, Fixo, "0000"}});
        // The same twelve columns, 59-70, hold operation plus account here and one undivided
        // account for the other banks.
        l = com(l, {{"OPERACAO", 59, 4, Numero}, {"CONTA", 63, 8, Numero}});
    } else {
        l = {{"CONVENIO_TEXTO", 33, 20, Texto}, {"CONTA", 59, 12, Numero}};
    }
    l = com(l, {{"AGENCIA", 53, 5, Numero}, {"DV_CONTA", 71, 1, Texto}});
    // Bank 399 gets no field in column 58, so the filling code skips DV_AGENCIA under the same
    // condition.
    if (b != Banco::Hsbc399)
        l = com(l, {{"DV_AGENCIA", 58, 1, Texto}});
    return l;
}

Layout headerArquivo(Banco b)
{
    Layout l = {
        {"BANCO_NUMERO", 1, 3, Numero}, {nullptr, 4, 4, Fixo, "0000"}, {nullptr, 8, 1, Fixo, "0"},
        {nullptr, 18, 1, Fixo, "2"},    {"CNPJ", 19, 14, Texto},       {"EMPRESA", 73, 30, Texto},
        {"NOME_BANCO", 103, 30, Texto}, {nullptr, 143, 1, Fixo, "1"},  {"DATA_ARQUIVO", 144, 8, Texto},
        {"HORA", 152, 6, Texto},        {"REMESSA", 158, 6, Numero},   {nullptr, 167, 5, Fixo, "01600"},
    };
    l = com(l, contaPagadora(b, false));
    // Bank 399 differs in the fixed text at 164-166 and adds two markers at 172-177; the other
    // banks get zeros at 226-228 instead.
    if (b == Banco::Hsbc399)
        return com(
            l,
            {{nullptr, 164, 3, Fixo, "020"}, {nullptr, 172, 3, Fixo, "CPG"}, {nullptr, 175, 3, Fixo, "Y2K"}});
    return com(l, {{nullptr, 164, 3, Fixo, "050"}, {nullptr, 226, 3, Fixo, "000"}});
}

Layout headerLote(Banco b)
{
    // The bank code is a text field here and in the details and trailers, while the file header
    // takes it as a number under another name, BANCO_NUMERO.
    Layout l = {
        {"BANCO", 1, 3, Texto},        {"LOTE", 4, 4, Numero},        {nullptr, 8, 1, Fixo, "1"},
        {nullptr, 9, 1, Fixo, "C"},    {nullptr, 10, 2, Fixo, "30"},  {nullptr, 12, 2, Fixo, "01"},
        {nullptr, 14, 3, Fixo, "030"}, {nullptr, 18, 1, Fixo, "2"},   {"CNPJ", 19, 14, Texto},
        {"EMPRESA", 73, 30, Texto},    {"ENDERECO", 143, 30, Texto},  {nullptr, 173, 5, Fixo, "00000"},
        {"CIDADE", 193, 20, Texto},    {"CEP", 213, 8, Numero},       {"UF", 221, 2, Texto},
    };
    return com(l, contaPagadora(b, true));
}

Layout segmentoA(Banco b)
{
    // Only the columns shared by all banks are listed here; the amount and the registration number
    // are added per bank below, because their width or type differs.
    Layout l = {
        {"BANCO", 1, 3, Texto},
        {"LOTE", 4, 4, Numero},
        {nullptr, 8, 1, Fixo, "3"},
        {"SEQUENCIA", 9, 5, Numero},
        {nullptr, 14, 1, Fixo, "A"},
        {nullptr, 15, 1, Fixo, "0"},
        {nullptr, 16, 2, Fixo, "00"},
        {"BANCO_FAVORECIDO", 21, 3, Numero},
        {"AGENCIA_FAVORECIDO", 24, 5, Numero},
        {"CONTA_FAVORECIDO", 30, 12, Numero},
        {"DV_CONTA_FAVORECIDO", 42, 1, Texto},
        {"NOME", 44, 30, Texto},
        {"DATA_PAGAMENTO", 94, 8, Texto},
        // Numeric in the FEBRABAN layout: zeros for every bank.
        {nullptr, 155, 8, Fixo, "00000000"},
        {nullptr, 163, 15, Fixo, "000000000000000"},
    };
    switch (b) {
    case Banco::Hsbc399:
        // The amount is 13 columns from 122 here and 15 from 120 for the other banks, so both end
        // in column 134. The registration number fills 74-79 in both forms, but as a number for
        // this bank.
        return com(l, {{"MATRICULA_NUMERO", 74, 6, Numero},
                       {nullptr, 85, 5, Fixo, "00000"},
                       {nullptr, 102, 2, Fixo, "R$"},
                       {"VALOR", 122, 13, Numero},
                       {nullptr, 178, 16, Fixo, "0000000000000000"},
                       {nullptr, 194, 8, Fixo, "00000000"},
                       {nullptr, 202, 13, Fixo, "0000000000000"}});
    case Banco::Caixa104:
        l = com(l, {{nullptr, 135, 9, Fixo, "000000000"},
                    {nullptr, 147, 2, Fixo, "01"},
                    {nullptr, 149, 1, Fixo, "N"},
                    {nullptr, 150, 1, Fixo, "0"},
                    {nullptr, 153, 2, Fixo, "00"},
                    {"FINALIDADE", 218, 2, Texto}});
        // Bank 104 takes its own fields and the general ones too; without the fall through its
        // layout would have no amount, registration number or agency digit.
        [[fallthrough]];
    case Banco::Outro:
        return com(l, {{nullptr, 18, 3, Fixo, "700"},
                       {"DV_AGENCIA_FAVORECIDO", 29, 1, Texto},
                       {"MATRICULA", 74, 6, Texto},
                       {nullptr, 102, 3, Fixo, "BRL"},
                       {nullptr, 105, 15, Fixo, "000000000000000"},
                       {"VALOR", 120, 15, Numero},
                       {nullptr, 230, 1, Fixo, "0"}});
    }
    return l;
}

// One layout serves both banks that use segment B. The CPF has 14 columns for its 11 digits, and
// the five fixed zero fields run without a gap from 136 to 210.
const Layout kSegmentoB = {
    {"BANCO", 1, 3, Texto},
    {"LOTE", 4, 4, Numero},
    {nullptr, 8, 1, Fixo, "3"},
    {"SEQUENCIA", 9, 5, Numero},
    {nullptr, 14, 1, Fixo, "B"},
    {nullptr, 18, 1, Fixo, "1"},
    {"CPF", 19, 14, Numero},
    {"LOGRADOURO", 33, 30, Texto},
    {"NUMERO", 63, 5, Numero},
    {"BAIRRO", 83, 15, Texto},
    {"CIDADE", 98, 20, Texto},
    {"CEP", 118, 8, Numero},
    {"UF", 126, 2, Texto},
    {"DATA_PAGAMENTO", 128, 8, Texto},
    {nullptr, 136, 15, Fixo, "000000000000000"},
    {nullptr, 151, 15, Fixo, "000000000000000"},
    {nullptr, 166, 15, Fixo, "000000000000000"},
    {nullptr, 181, 15, Fixo, "000000000000000"},
    {nullptr, 196, 15, Fixo, "000000000000000"},
};

// Bank 399 keeps its own trailer form in every variant.
Layout trailerLote(Banco b)
{
    Layout l = {
        {"BANCO", 1, 3, Texto},
        {"LOTE", 4, 4, Numero},
        {nullptr, 8, 1, Fixo, "5"},
        {"QUANTIDADE", 18, 6, Numero},
    };
    // Both forms of the total end in column 41: 15 columns from 27 for bank 399, 18 from 24 for
    // the others, which also need zeros from 42 to 65.
    if (b == Banco::Hsbc399)
        return com(l, {{"TOTAL", 27, 15, Numero}});
    return com(l, {{"TOTAL", 24, 18, Numero},
                   {nullptr, 42, 18, Fixo, "000000000000000000"},
                   {nullptr, 60, 6, Fixo, "000000"}});
}

// The fixed 9999 stands where the other records carry their batch number, and the layout is the
// same for all banks.
const Layout kTrailerArquivo = {
    {"BANCO", 1, 3, Texto},           {nullptr, 4, 4, Fixo, "9999"}, {nullptr, 8, 1, Fixo, "9"},
    {"LOTES", 18, 6, Numero},         {"QUANTIDADE", 24, 6, Numero}, {nullptr, 30, 6, Fixo, "000000"},
};

// The result is a number, so leading zeros of an account or CEP are not part of the value; the
// width of the target field has to account for them.
qint64 digitosDe(const QString &texto)
{
    return SoNumeros(texto);
}

// The agreement and paying account fields both headers share.
void preencheContaPagadora(Registro &r, Banco b, const ParametrosArquivoBanco &p, bool loteHeader)
{
    const QString &conta = p.ContaCorrente;
    if (b == Banco::Caixa104) {
        r.numero("CONVENIO", p.CodigoConvenio).numero("TRANSMISSAO", p.ParametroTransmissao);
        if (loteHeader)
            r.numero("COMPROMISSO", p.CodigoCompromisso);
        else
            r.texto("AMBIENTE", p.Tipo.left(1));
        // Bank 104 keeps the operation in the first three characters of the account and the number
        // in the next six: "013123456" gives operation 13 and account 123456. The check digit
        // comes from its own parameter.
        r.numero("OPERACAO", digitosDe(conta.left(3))).numero("CONTA", digitosDe(conta.mid(3, 6)));
        r.texto("DV_CONTA", p.DigitoContaEmpresa);
    } else {
        r.texto("CONVENIO_TEXTO", QString::number(p.CodigoConvenio));
        // Here the check digit is the last character of the account itself: "123456" gives account
        // 12345 and digit 6.
        r.numero("CONTA", digitosDe(conta.left(conta.size() - 1)));
        r.texto("DV_CONTA", conta.right(1));
    }
    r.numero("AGENCIA", p.AgenciaEmpresa);
    if (b != Banco::Hsbc399)
        r.texto("DV_AGENCIA", p.DigitoAgenciaEmpresa);
}

// The columns read, in the order ServidoresDoCredito is asked for them.
enum Coluna { MATRICULA, NOME, CPF, CONTABANCO, ENDERECO, BAIRRO, CIDADE, CEP, UF };

// A bank missing from the banks register leaves the header's bank name blank: the operator is told first.
void avisaBancoForaDoCadastro(const Context &c, const QString &codigo)
{
    // A missing table counts as a missing bank, so the warning appears in both cases. It does not
    // stop the run.
    bool cadastrado = false;
    if (kinds::existeArquivo(c.folder, QStringLiteral("KRDD9911.DBF"))) {
        const sql::Result r = c.connection->select(
            QStringLiteral("SELECT NUMBANCO FROM \"KRDD9911.DBF\" Bancos WHERE Bancos.NUMBANCO = :NUMBANCO"),
            {{QStringLiteral("NUMBANCO"), codigo}});
        cadastrado = !r.rows.isEmpty();
    }
    if (!cadastrado)
        Mensagem(4, QStringLiteral("O banco %1 não está no cadastro de bancos: o nome do banco fica em branco "
                                   "no header do arquivo.")
                        .arg(codigo));
}

} // namespace

ResultadoArquivoBanco GerarArquivoFebraban(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo, VarianteCredito v)
{
    // These names and the Coluna enumerators are tied by position: inserting or moving a column in
    // only one of them would send the wrong data into the records.
    const ServidoresDoCredito q(c, v,
                                {QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("CPF"),
                                 QStringLiteral("CONTABANCO"), QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"),
                                 QStringLiteral("CIDADE"), QStringLiteral("CEP"), QStringLiteral("UF")});
    const Banco b = bancoDe(p.CodigoBanco);
    // Banks 104 and 399 get a second record per servant, with CPF and address; this flag also
    // decides whether the CPF is checked and how many sequence numbers a servant uses.
    const bool comSegmentoB = b != Banco::Outro;

    // A credit the layout cannot carry refuses the run before the file exists; a servant the bank cannot
    // credit (no account, letters in it, a wrong CPF in segment B) is left out and named at the end.
    QStringList negativos;
    ForaDoCredito fora;
    // Holds one mark per row of q, at the same index, so the writing pass repeats the decisions
    // made here without checking again.
    std::vector<char> entra;
    entra.reserve(size_t(q.size()));
    for (qsizetype i = 0; i < q.size(); ++i) {
        const qint64 valor = centavos(q.valor(i));
        const QString servidor = q.texto(i, MATRICULA).trimmed() + QLatin1Char(' ') + q.texto(i, NOME).trimmed();
        // Negative amounts are collected rather than refused at once, so that the operator sees
        // all of them in one message.
        if (valor < 0)
            negativos << servidor;
        QString motivo = motivoSemCredito(q.texto(i, CONTABANCO));
        // The CPF is examined only when the account has passed, so a servant with both problems is
        // reported with the account reason alone.
        if (motivo.isEmpty() && comSegmentoB) {
            const QString cpf = ProblemaCPF(q.texto(i, CPF));
            if (!cpf.isEmpty())
                motivo = QStringLiteral("CPF ") + cpf;
        }
        // A negative amount is already in the list that refuses the run, so it is not also
        // reported as left out.
        if (!motivo.isEmpty() && valor >= 0)
            fora.acrescenta(servidor, motivo, valor);
        entra.push_back(motivo.isEmpty() ? 1 : 0);
    }
    if (!negativos.isEmpty())
        throw Recusa(
            QStringLiteral("Valor a creditar negativo; corrija a folha antes de gerar o arquivo:\n") +
            negativos.join(u'\n'));
    const DadosEmpresa e = dadosEmpresa(c);
    confereCNPJEmpresa(c, e);
    avisaBancoForaDoCadastro(c, p.CodigoBanco);

    const Layout lHeaderArquivo = headerArquivo(b), lHeaderLote = headerLote(b), lSegmentoA = segmentoA(b),
                 lTrailerLote = trailerLote(b);
    // Kept as a number for the file header and for the comparison with the bank in the servant's
    // account; toLongLong gives 0 if the code is not numeric.
    const qint64 bancoPagador = p.CodigoBanco.toLongLong();
    // A batch numbers its details in five digits: a further batch opens before the sequence would pass it.
    const int porServidor = comSegmentoB ? 2 : 1;

    c.progress(QString(), 0, int(q.size()));
    TTorvanTXT txt;
    txt.AbrirArquivo(arquivo);
    txt.DefinirTamanho(240);
    ResultadoArquivoBanco r;
    // Counts the records of the whole file, headers and trailers included, unlike sequencia, which
    // starts again in each batch.
    int contador = 0;

    Registro h(lHeaderArquivo, QStringLiteral("header de arquivo"));
    h.numero("BANCO_NUMERO", bancoPagador)
        .texto("CNPJ", DigitosIdentificador(e.CGC))
        .texto("EMPRESA", e.DESCRICAO)
        .texto("NOME_BANCO", p.NomeBanco)
        .texto("DATA_ARQUIVO", p.DataArquivo)
        .texto("HORA", c.agora().toString(QStringLiteral("HHmmss")))
        .numero("REMESSA", p.NumeroRemessa);
    preencheContaPagadora(h, b, p, false);
    h.grava(txt);
    ++contador;

    // The batch header and trailer are filled once outside the loop and written again for further
    // batches, with only the batch number, count and total changing.
    Registro l(lHeaderLote, QStringLiteral("header de lote"));
    l.texto("BANCO", p.CodigoBanco)
        .texto("CNPJ", DigitosIdentificador(e.CGC))
        .texto("EMPRESA", e.DESCRICAO)
        .texto("ENDERECO", e.ENDERECO.left(30))
        .texto("CIDADE", e.CIDADE)
        .numero("CEP", digitosDe(e.CEP))
        .texto("UF", e.UF);
    preencheContaPagadora(l, b, p, true);
    Registro t(lTrailerLote, QStringLiteral("trailer de lote"));
    t.texto("BANCO", p.CodigoBanco);

    int lote = 0, sequencia = 0;
    qint64 totalLote = 0;
    // Resets the sequence and the total, so an open batch must be closed first: its trailer reads
    // both.
    auto abreLote = [&] {
        ++lote;
        sequencia = 0;
        totalLote = 0;
        l.numero("LOTE", lote);
        l.grava(txt);
        ++contador;
    };
    // Three servants with segment B leave the sequence at 6, so the trailer reports 8 records.
    auto fechaLote = [&] {
        // The batch's records: its header, details and this trailer.
        t.numero("LOTE", lote).numero("QUANTIDADE", sequencia + 2).numero("TOTAL", totalLote);
        t.grava(txt);
        ++contador;
    };
    // The first batch opens unconditionally. If no servant qualifies, the file still has its four
    // records: both headers and both trailers.
    abreLote();

    Registro a(lSegmentoA, QStringLiteral("segmento A")), bb(kSegmentoB, QStringLiteral("segmento B"));
    for (qsizetype i = 0; i < q.size(); ++i) {
        if (!entra[size_t(i)])
            continue;
        const QString matricula = q.texto(i, MATRICULA).trimmed();
        const QString nome = q.texto(i, NOME).trimmed();
        ++r.servidores;
        c.progress(QStringLiteral(" Mat.:") + matricula + QLatin1Char(' ') + nome, 2, r.servidores);
        // Padding or cutting to 20 characters keeps the positions below fixed: bank 0-2, agency
        // 3-6, agency digit 7, account 8-18, account digit 19. "10412340000001234567" gives bank
        // 104, agency 1234, digit 0, account 123456 and digit 7.
        const QString conta = q.texto(i, CONTABANCO).leftJustified(20, QLatin1Char(' '), true);
        const qint64 valor = centavos(q.valor(i));
        // Testing with the servant's full need keeps segments A and B in one batch. With two
        // records each, a batch closes at 99998 details, or 49999 servants, because the next pair
        // would end at 100000.
        if (sequencia + porServidor > 99999) {
            fechaLote();
            abreLote();
        }

        const qint64 banco = digitosDe(conta.left(3));
        const QString digitoAgencia = conta.mid(7, 1).trimmed();
        // The same record object serves all servants, so each variable field must be set again on
        // every turn, or the previous servant's value could remain.
        a.texto("BANCO", p.CodigoBanco)
            .numero("LOTE", lote)
            .numero("SEQUENCIA", ++sequencia)
            .numero("BANCO_FAVORECIDO", banco)
            .numero("AGENCIA_FAVORECIDO", digitosDe(conta.mid(3, 4)))
            .numero("CONTA_FAVORECIDO", digitosDe(conta.mid(8, 11)))
            .texto("DV_CONTA_FAVORECIDO", conta.mid(19, 1))
            .texto("NOME", nome)
            .texto("DATA_PAGAMENTO", p.DataPagamento)
            .numero("VALOR", valor);
        if (b == Banco::Hsbc399) {
            a.numero("MATRICULA_NUMERO", digitosDe(matricula.left(6)));
        } else {
            // An account without an agency digit takes the paying agency's digit.
            a.texto("DV_AGENCIA_FAVORECIDO", digitoAgencia.isEmpty() ? p.DigitoAgenciaEmpresa : digitoAgencia)
                .texto("MATRICULA", matricula.left(6));
            // The bank written in 21-23 decides: the paying bank's own accounts take no transfer.
            if (b == Banco::Caixa104)
                a.texto("FINALIDADE", banco == bancoPagador ? QStringLiteral("00") : QStringLiteral("06"));
        }
        a.grava(txt);
        ++contador;

        if (comSegmentoB) {
            const QString endereco = q.texto(i, ENDERECO);
            // Segment B directly follows its segment A and takes the next sequence number, so the
            // first servant of a batch has 1 and 2.
            bb.texto("BANCO", p.CodigoBanco)
                .numero("LOTE", lote)
                .numero("SEQUENCIA", ++sequencia)
                .numero("CPF", digitosDe(DigitosIdentificador(q.texto(i, CPF))))
                .texto("LOGRADOURO", endereco.left(30))
                .numero("NUMERO", digitosDe(endereco.mid(29, 5)))
                .texto("BAIRRO", q.texto(i, BAIRRO).trimmed())
                .texto("CIDADE", q.texto(i, CIDADE).trimmed())
                .numero("CEP", digitosDe(q.texto(i, CEP)))
                .texto("UF", q.texto(i, UF).trimmed())
                .texto("DATA_PAGAMENTO", p.DataPagamento);
            bb.grava(txt);
            ++contador;
        }
        // Both totals grow only for servants actually written: one feeds the closing message, the
        // other the batch trailer.
        r.ValorTotalArquivo += valor;
        totalLote += valor;
    }
    fechaLote();
    // Counted before it is written because the file trailer includes itself. Three servants with
    // segment B in one batch give 2 headers, 6 details and 2 trailers, so 10.
    ++contador;
    Registro f(kTrailerArquivo, QStringLiteral("trailer de arquivo"));
    f.texto("BANCO", p.CodigoBanco).numero("LOTES", lote).numero("QUANTIDADE", contador);
    f.grava(txt);
    // The file is closed before the completion message is shown, so the operator is told only
    // after writing has ended.
    txt.FecharArquivo();

    r.registros = contador;
    // The monthly file counts the servants written and leaves out "Gerados = ".
    r.mensagem = mensagemConclusao(r.servidores, r.ValorTotalArquivo, v == VarianteCredito::Mensal, arquivo) +
                 fora.texto();
    Mensagem(3, r.mensagem);
    c.progress(QString(), 3, 0);
    return r;
}

ResultadoArquivoBanco GerarArquivoFebraban(const Context &c, const ParametrosArquivoBanco &p,
                                           const QString &arquivo)
{
    return GerarArquivoFebraban(c, p, arquivo, VarianteCredito::Mensal);
}

ResultadoArquivoBanco GerarArquivoFebraban13(const Context &c, const ParametrosArquivoBanco &p,
                                             const QString &arquivo)
{
    return GerarArquivoFebraban(c, p, arquivo, VarianteCredito::Decimo);
}

ResultadoArquivoBanco GerarArquivoFebrabanAdiant13(const Context &c, const ParametrosArquivoBanco &p,
                                                   const QString &arquivo)
{
    return GerarArquivoFebraban(c, p, arquivo, VarianteCredito::Adiantamento);
}

} // namespace krd::files::bank
