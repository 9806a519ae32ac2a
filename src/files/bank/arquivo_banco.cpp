/*
 * Checks what the operator typed for a bank credit file, reads the paying entity and the servants
 * to be credited, and writes their records so that no servant is left half written. A refused
 * input or a missing table throws Recusa through recusa(), so a function that returns has passed
 * its own checks. Both ways of reading servants, an open query or rows held in
 * ServidoresDoCredito, check the tables first and take their SQL from one builder, so they select
 * the same people. Amounts are totalled as whole centavos. Servants left out are gathered with
 * their reasons, in EscritaPorServidor when a record cannot hold their values and in ForaDoCredito
 * otherwise, to be shown to the operator as one text.
 */
#include "files/bank/arquivo_banco.h"

#include "common/checkdigits.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/dados_orgao.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "platform/dataset/field.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "platform/sql/stored_rows.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace krd::files::bank {

namespace {

// The size limits count the closing line feed too: "12\n" has size 3 and passes digitos(t, 3, 3)
// with only two digits. Callers that need an exact count of digits therefore trim the text first.
bool digitos(const QString &t, int minimo, int maximo)
{
    if (t.size() < minimo || t.size() > maximo)
        return false;
    // What "^\d+$" matches: ASCII digits, and "$" lets one closing line feed pass.
    const qsizetype n = t.endsWith(u'\n') ? t.size() - 1 : t.size();
    // A lone line feed, or an empty text let through by a minimum of 0, holds no digit and is
    // refused.
    if (n == 0)
        return false;
    // Compared with '0' and '9' rather than by isDigit(), which would also accept the digits of
    // other scripts.
    for (qsizetype i = 0; i < n; ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    return true;
}

// Marked noreturn, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void recusa(const QString &mensagem)
{
    throw Recusa(mensagem);
}

} // namespace

// Blank is refused, but a typed zero is a number and comes back as 0. `maximo` must not exceed 18:
// any 18 digits fit a qint64, while 19 may overflow and make toLongLong() return 0. `nome` comes
// with its article in lower case ("o número da remessa"), to fit after "Informe".
qint64 numeroDigitado(const QString &valor, int maximo, const QString &nome)
{
    const QString t = valor.trimmed();
    if (t.isEmpty())
        recusa(QStringLiteral("Informe %1.").arg(nome));
    // Here the name opens the sentence, so its first letter is raised. The typed text is the last
    // argument, so that a "%1" inside it is not taken for a place to fill.
    if (!digitos(t, 1, maximo))
        recusa(QStringLiteral("%1 deve ter somente dígitos, no máximo %2: \"%3\".")
                   .arg(nome.left(1).toUpper() + nome.mid(1))
                   .arg(maximo)
                   .arg(t));
    return t.toLongLong();
}

// Accepts the date with or without slashes and returns the eight digits alone: "05/03/2024" gives
// "05032024", while "31/02/2024" is refused by dataValida(). The message shows the text as typed,
// slashes included.
QString dataDigitada(const QString &valor, const QString &nome)
{
    QString t = valor.trimmed();
    t.remove(QLatin1Char('/'));
    if (!dataValida(t))
        recusa(QStringLiteral("%1 não é uma data válida (DDMMAAAA): \"%2\".").arg(nome, valor.trimmed()));
    return t;
}

// Splits the agency from its check digit. With a maximum of 5, "1234-5" gives 1234 and "5";
// "123456", one character over the maximum and without a hyphen, gives 12345 and "6"; "12345" is
// all agency, with a blank digit. The caller passes the text already trimmed, since its size
// decides the second case.
void agenciaPagadora(const QString &agencia, int maximoAgencia, ParametrosArquivoBanco &p)
{
    QString numeroAgencia = agencia.section(QLatin1Char('-'), 0, 0).trimmed();
    QString digitoAgencia = agencia.section(QLatin1Char('-'), 1).trimmed();
    if (!agencia.contains(QLatin1Char('-')) && agencia.size() == maximoAgencia + 1) {
        digitoAgencia = agencia.right(1);
        numeroAgencia = agencia.left(maximoAgencia);
    }
    p.AgenciaEmpresa =
        numeroDigitado(numeroAgencia, maximoAgencia, QStringLiteral("a agência da conta pagadora"));
    // The digit may be blank or a letter such as "X"; only more than one character is refused.
    // Everything after the first hyphen counts, so "1234-5-6" leaves "5-6" and stops here.
    if (digitoAgencia.size() > 1)
        recusa(QStringLiteral("O dígito da agência tem um caractere: \"%1\".").arg(agencia));
    p.DigitoAgenciaEmpresa = digitoAgencia;
}

// Takes the last character as the check digit and drops whatever is not a digit from the rest:
// "12.345-6" gives account 12345 and digit "6". The digit must be typed, as nothing tells an
// account without it from a shorter one with it.
void contaPagadora(const QString &conta, int maximoConta, ParametrosArquivoBanco &p)
{
    if (conta.isEmpty())
        recusa(QStringLiteral("Informe a conta corrente pagadora."));
    QString numeros = conta.left(conta.size() - 1);
    numeros.remove(QRegularExpression(QStringLiteral("\\D")));
    if (conta.size() < 2 || !conta.back().isDigit() || numeros.isEmpty() || numeros.size() > maximoConta)
        recusa(QStringLiteral("A conta corrente deve ter até %1 dígitos seguidos do dígito verificador: "
                              "\"%2\".")
                   .arg(maximoConta)
                   .arg(conta));
    p.ContaEmpresa = numeros.toLongLong();
    p.DigitoContaEmpresa = conta.right(1);
}

// The monthly credit and the 13th salary ones have their own bank, account, agency and bank name
// fields; agreement, remittance, dates and the other fields are shared by both. Checks run in
// order and the first failure throws, so the operator sees one problem at a time and no
// half-filled parameters are returned.
ParametrosArquivoBanco parametrosArquivoBanco(const selection::OpcoesArquivosBanco &o, VarianteCredito v)
{
    const bool mensal = v == VarianteCredito::Mensal;
    ParametrosArquivoBanco p;
    p.CodigoBanco = (mensal ? o.MaskEditCodBancoPAGTOonline : o.MaskEditCodBancoPAGTOonline13).trimmed();
    p.ContaCorrente =
        (mensal ? o.MaskEditContacorrentePAGTOonline : o.MaskEditContacorrentePAGTOonline13).trimmed();
    p.NomeBanco = (mensal ? o.LabelNomeBanco : o.LabelNomeBanco13).trimmed();
    p.Tipo = o.ComboBoxTipo.trimmed();
    // Every record but the file header writes the code as text: only three digits keep them in agreement.
    if (!digitos(p.CodigoBanco, 3, 3) || p.CodigoBanco == QLatin1String("000"))
        recusa(QStringLiteral("O código do banco deve ter três dígitos: \"%1\".").arg(p.CodigoBanco));
    // Bank 104 changes the account's layout and the agreement's limit, and asks for three more
    // fields below.
    const bool caixa = p.CodigoBanco == QLatin1String("104");

    const QString agencia =
        (mensal ? o.MaskEditCodAgenciaPAGTOonline : o.MaskEditCodAgenciaPAGTOonline13).trimmed();
    agenciaPagadora(agencia, 5, p);
    const QString &conta = p.ContaCorrente;
    if (caixa) {
        // Operation in characters 1-3, account in 4-9, the digit apart.
        if (conta.isEmpty())
            recusa(QStringLiteral("Informe a conta corrente pagadora."));
        // A hyphen may stand within columns 4-9 when the account is shorter than six digits: in
        // "00112345-6" those columns are "12345-", which leaves 12345.
        if (!digitos(conta.left(3), 3, 3) || !digitos(conta.mid(3, 6).remove(QLatin1Char('-')), 1, 6))
            recusa(QStringLiteral("A conta do banco 104 é a operação (3 dígitos) seguida da conta (até 6 "
                                  "dígitos): \"%1\".")
                       .arg(conta));
        p.DigitoContaEmpresa = o.MaskEditDigitoContaPAGTOonline.trimmed();
        if (p.DigitoContaEmpresa.size() != 1)
            recusa(QStringLiteral("Informe o dígito da conta corrente (um caractere)."));
        // The operation stays in front of the account: the first nine characters go together into
        // ContaEmpresa.
        p.ContaEmpresa = SoNumeros(conta.left(9));
    } else {
        contaPagadora(conta, 12, p);
    }

    // 18 digits is the longest number numeroDigitado() can convert without risk of overflow.
    p.CodigoConvenio =
        numeroDigitado(o.MaskEditConvenioPAGTOonline, caixa ? 6 : 18, QStringLiteral("o código do convênio"));
    p.NumeroRemessa = numeroDigitado(o.MaskEditRemessaPAGTOonline, 6, QStringLiteral("o número da remessa"));
    p.DataArquivo = dataDigitada(o.MaskEditDataArquivoPAGTOonline, QStringLiteral("A data do arquivo"));
    p.DataPagamento = dataDigitada(o.MaskEditDataPagtoPAGTOonline, QStringLiteral("A data do pagamento"));
    // For other banks these codes keep their initial values and a blank Tipo is accepted.
    if (caixa) {
        p.CodigoCompromisso =
            numeroDigitado(o.MaskEditCompromissoPAGTOonline, 4, QStringLiteral("o código do compromisso"));
        p.ParametroTransmissao =
            numeroDigitado(o.MaskEditTransmissaoPAGTOonline, 2, QStringLiteral("o parâmetro de transmissão"));
        if (p.Tipo.isEmpty())
            recusa(QStringLiteral("Escolha o tipo do arquivo (Teste ou Produção)."));
    }
    return p;
}

// Starts from the entity's own row and, when the selection asks for it, lays the chosen
// secretariat's data over it. Without a row the fields stay as DadosEmpresa creates them; nothing
// is refused here, the CNPJ being checked by confereCNPJEmpresa().
DadosEmpresa dadosEmpresa(const Context &c)
{
    DadosEmpresa d;
    const sql::Result r = c.connection->select(
        QStringLiteral(
            "SELECT DESCRICAO, CGC, ENDERECO, BAIRRO, CEP, CIDADE, UF FROM \"KRDD9903.DBF\" Entidade "
            "WHERE Entidade.CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), c.entityCode}});
    if (!r.rows.isEmpty()) {
        const QVariantList &l = r.rows.first();
        // Same order as the columns of the SELECT above: a column added or moved there must be
        // changed here, and in the loop's count.
        QString *campos[] = {&d.DESCRICAO, &d.CGC, &d.ENDERECO, &d.BAIRRO, &d.CEP, &d.CIDADE, &d.UF};
        for (int i = 0; i < 7; ++i)
            *campos[i] = l.value(i).toString().trimmed();
    }
    const selection::FiltroSelecao &f = c.selection.filtro;
    if (f.CheckBoxDadosSercretarias) {
        const QList<DadosOrgao> orgaos = AbrirDadosOrgao(*c.connection, c.entityCode, c.mes());
        // The first six characters of the combo's text identify the secretariat. When it is not
        // found, the entity's data stand.
        if (const DadosOrgao *o = localizaOrgao(orgaos, f.ComboBoxSecretarias.left(6)))
            copiaDadosOrgao(*o, d);
    }
    return d;
}

// Throws when ProblemaCNPJ() returns a text, which is then quoted in the message; an empty text
// means the number is accepted.
void confereCNPJEmpresa(const Context &c, const DadosEmpresa &d)
{
    const QString problema = ProblemaCNPJ(d.CGC);
    if (problema.isEmpty())
        return;
    // With the box ticked the number may still be the entity's, since dadosEmpresa() keeps it when
    // the secretariat is not found; hence the message names both places to look.
    const QString origem = c.selection.filtro.CheckBoxDadosSercretarias
                               ? QStringLiteral("da entidade ou da secretaria (dados do órgão)")
                               : QStringLiteral("da entidade (cadastro da entidade)");
    recusa(QStringLiteral("CNPJ %1 %2: \"%3\". Corrija-o antes de gerar o arquivo.").arg(origem, problema, d.CGC));
}

namespace {

// The statement of consultaServidores(); with `colunas`, only those personnel columns and the amount.
ConsultaServidores consulta(const Context &c, VarianteCredito v, const QStringList *colunas)
{
    const selection::SelectionState &s = c.selection;
    const QString mes = c.mes();
    auto tabela = [&](const char *modelo) {
        return AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, mes);
    };
    ConsultaServidores r;
    QString pessoal;
    // Each column is followed by a comma because the amount comes after them all.
    // ServidoresDoCredito::valor() depends on that: with 4 columns, 0 to 3, the amount is column
    // 4.
    if (colunas)
        for (const QString &coluna : *colunas)
            pessoal += QStringLiteral("PESSOAL.") + coluna + QStringLiteral(", ");
    QStringList linhas;
    if (v == VarianteCredito::Mensal) {
        r.coluna = QStringLiteral("LIQUIDO");
        // A payroll row without a personnel row drops out, but a servant whose FUNCAO matches no
        // row of the CARGO table stays, with a null LOOKFUNCAO. The filter is "<> 0", so negative
        // amounts are read as well.
        linhas << (colunas ? QStringLiteral("SELECT ") + pessoal + QStringLiteral("FOLHA.LIQUIDO")
                           : QStringLiteral("SELECT PESSOAL.*, CARGO.CARGO AS LOOKFUNCAO, FOLHA.*"))
               << QStringLiteral("FROM \"") + tabela("KRDDXX02.MMM") +
                      QStringLiteral("\" FOLHA INNER JOIN \"") + tabela("KRDDXX01.MMM") +
                      QStringLiteral("\" PESSOAL ON (PESSOAL.MATRICULA = FOLHA.MATRICULA)")
               << QStringLiteral("LEFT OUTER JOIN \"") + tabela("KRDDXX05.MMM") +
                      QStringLiteral("\" CARGO ON (CARGO.CODIGO = PESSOAL.FUNCAO)")
               << QStringLiteral("WHERE (FOLHA.LIQUIDO <> 0)");
    } else {
        // A blank deduction is none, as the advance's sheet reads it: the servant is still credited his advance.
        const QString valor = v == VarianteCredito::Decimo
                                  ? QStringLiteral("DECIMO.LIQUIDO13")
                                  : QStringLiteral("(DECIMO.ADIANTA13 - CASE WHEN DECIMO.DESCADIANT IS NULL THEN 0 "
                                                   "ELSE DECIMO.DESCADIANT END)");
        r.coluna = QStringLiteral("VALORCREDITO");
        // verificaTabelasServidores() picks the year by the same rule; the two must change
        // together, or the table checked is not the one read.
        const QString ano = s.periodo.Ano.isEmpty() ? c.year : s.periodo.Ano;
        // The expression is repeated in the WHERE because the name VALORCREDITO cannot be used
        // there. An advance of 500 with a null deduction gives 500; a plain subtraction would give
        // null, which "<> 0" does not let through. FOLHA is an outer join, so having no row in the
        // month's payroll does not by itself drop a servant.
        linhas << (colunas ? QStringLiteral("SELECT ") + pessoal
                           : QStringLiteral("SELECT PESSOAL.*, CARGO.CARGO AS LOOKFUNCAO, DECIMO.*, ")) +
                      valor + QStringLiteral(" AS VALORCREDITO")
               << QStringLiteral("FROM \"") +
                      NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(ano.toInt())) +
                      QStringLiteral("\" DECIMO INNER JOIN \"") + tabela("KRDDXX01.MMM") +
                      QStringLiteral("\" PESSOAL ON (PESSOAL.MATRICULA = DECIMO.MATRICULA)")
               << QStringLiteral("LEFT OUTER JOIN \"") + tabela("KRDDXX05.MMM") +
                      QStringLiteral("\" CARGO ON (CARGO.CODIGO = PESSOAL.FUNCAO)")
               << QStringLiteral("LEFT OUTER JOIN \"") + tabela("KRDDXX02.MMM") +
                      QStringLiteral("\" FOLHA ON (FOLHA.MATRICULA = DECIMO.MATRICULA)")
               << QStringLiteral("WHERE (") + valor + QStringLiteral(" <> 0)");
    }
    // These conditions extend the WHERE, so they must come after it and before the ORDER BY. Their
    // values go into r.parametros, for whoever runs the statement to bind.
    linhas << condicoesDaSelecao(s, r.parametros);
    // The MATRICULA gives servants of the same name a fixed order from one run to the next.
    linhas << QStringLiteral("ORDER BY PESSOAL.NOME, PESSOAL.MATRICULA");
    r.sql = linhas.join(u'\n');
    return r;
}

// The query may come already open from an earlier use: it is closed before its text is changed.
// Parameters that the statement does not have are passed over.
void abre(sql::Query &q, const Context &c, VarianteCredito v)
{
    verificaTabelasServidores(c, v);
    const ConsultaServidores cs = consulta(c, v, nullptr);
    q.closeIfActive();
    q.setSql(cs.sql);
    for (auto it = cs.parametros.begin(); it != cs.parametros.end(); ++it)
        if (sql::Param *p = q.findParam(it.key()))
            p->setValue(it.value());
    q.open();
}

} // namespace

// Run before the statement, so that a month not yet started is reported in the operator's terms
// and not as an SQL failure. The 13th salary table is required only for the credits that read it.
void verificaTabelasServidores(const Context &c, VarianteCredito v)
{
    const QString mes = c.mes();
    for (const char *modelo : {"KRDDXX01.MMM", "KRDDXX02.MMM"})
        if (!kinds::existeArquivo(c.folder, AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, mes)))
            recusa(QStringLiteral("Mês não inicializado !!!"));
    if (v != VarianteCredito::Mensal) {
        const QString ano = c.selection.periodo.Ano.isEmpty() ? c.year : c.selection.periodo.Ano;
        if (!kinds::existeArquivo(c.folder,
                                  NomeTabelaEntidade(c.entityCode, 14, ExtensaoDecimo(ano.toInt()))))
            recusa(QStringLiteral("A tabela do 13º salário de ") + ano +
                   QStringLiteral(" não foi criada !!!"));
    }
}

// Only builds the statement: the tables are not checked, and binding `parametros` is left to the
// caller.
ConsultaServidores consultaServidores(const Context &c, VarianteCredito v)
{
    return consulta(c, v, nullptr);
}

void abreServidores(sql::Query &q, const Context &c, VarianteCredito v)
{
    abre(q, c, v);
}

// Reads every row at once, each with the requested columns in the order given and the amount after
// them. Throws Recusa before preparing anything when a table is missing.
ServidoresDoCredito::ServidoresDoCredito(const Context &c, VarianteCredito v, const QStringList &colunas)
    : m_colunas(int(colunas.size()))
{
    verificaTabelasServidores(c, v);
    const ConsultaServidores cs = consulta(c, v, &colunas);
    sql::Statement st = c.connection->prepare(cs.sql);
    // As a query binds them: the statement's own parameters, those not given left null.
    for (auto it = cs.parametros.begin(); it != cs.parametros.end(); ++it)
        if (st.params().contains(it.key().toUpper()))
            st.bind(it.key(), it.value());
    m_linhas = st.readStored();
}

ServidoresDoCredito::~ServidoresDoCredito() = default;

qsizetype ServidoresDoCredito::size() const
{
    return m_linhas->size();
}

// Keeps the cells of the last row asked for, so reading all of a row's columns before moving to
// the next locates them once. Although const, it changes that kept row: one object must not be
// read from two threads at a time.
const char *ServidoresDoCredito::celula(qsizetype linha, int coluna) const
{
    if (linha != m_linha) {
        m_linhas->cellsOf(linha, m_celulas);
        m_linha = linha;
    }
    return m_celulas[size_t(coluna)];
}

QString ServidoresDoCredito::texto(qsizetype linha, int coluna) const
{
    // A text column gives text or null (a blank field); null reads as an empty text, as a field's asString().
    const char *bytes = nullptr;
    int n = 0;
    // Text is taken straight from the stored bytes; other cells, numbers and nulls among them, go
    // through a QVariant.
    if (m_linhas->textAt(celula(linha, coluna), bytes, n))
        return QString::fromUtf8(bytes, n);
    const QVariant v = m_linhas->valueAt(celula(linha, coluna), coluna);
    return v.isValid() ? v.toString() : QString();
}

// The amount's index equals the number of requested columns, as consulta() puts it last.
double ServidoresDoCredito::valor(qsizetype linha) const
{
    return ds::floatOf(m_linhas->valueAt(celula(linha, m_colunas), m_colunas));
}

EscritaPorServidor::EscritaPorServidor(const QString &arquivo, int tamanho)
{
    m_txt.AbrirArquivo(arquivo);
    m_txt.DefinirTamanho(tamanho);
}

// For records that belong to no single servant: written at once, without the all-or-nothing
// handling of gravaServidor().
void EscritaPorServidor::grava(const files::Registro &r)
{
    r.grava(m_txt);
}

// Writes all of a servant's records or none. On false nothing reached the file and the servant is
// already in the list of those left out, so the caller should count and total him only on true.
bool EscritaPorServidor::gravaServidor(const QString &servidor,
                                       const std::vector<const files::Registro *> &registros)
{
    // Each record is built once: the lines are kept, and written only when every record held its values.
    m_txt.clearProblems();
    m_linhas.resize(registros.size());
    for (size_t i = 0; i < registros.size(); ++i) {
        registros[i]->verificaPreenchidos();
        registros[i]->monta(m_txt);
        m_linhas[i] = m_txt.linha();
    }
    // The problems of all the records are joined, so the operator sees everything to correct for
    // this servant at once. They are then cleared, or they would be blamed on what is written
    // next.
    if (!m_txt.problems().isEmpty()) {
        deixaFora(servidor, m_txt.problems().join(QStringLiteral("; ")));
        m_txt.clearProblems();
        return false;
    }
    // The size in force is kept and set again after the writing, so that the next records are
    // built to the same width.
    const int tamanho = m_txt.tamanho();
    for (size_t i = 0; i < registros.size(); ++i) {
        // Lines of this servant may already be in the file by now, so he can no longer just be
        // left out: a problem at this point ends the whole file with an exception.
        m_txt.GravarLinha(m_linhas[i]);
        // Characters the code page lacks are found while the line is written.
        if (!m_txt.problems().isEmpty())
            throw FileError(QStringLiteral("Registro %1: %2")
                                .arg(registros[i]->nome(), m_txt.problems().join(QStringLiteral("; "))));
    }
    m_txt.DefinirTamanho(tamanho);
    return true;
}

void EscritaPorServidor::deixaFora(const QString &servidor, const QString &motivo)
{
    m_fora << servidor + QStringLiteral(": ") + motivo;
}

void EscritaPorServidor::fecha(const Context &c)
{
    m_txt.FecharArquivo();
    c.progress(QString(), 3, 0);
}

// The list is not emptied, so a second call shows the message again.
void EscritaPorServidor::avisaFora() const
{
    if (!m_fora.isEmpty())
        Mensagem(4, QStringLiteral("Servidores fora do arquivo (valores que o leiaute não comporta):\n") +
                        m_fora.join(u'\n'));
}

// Rounded, not cut: 1.15 * 100 is 114.99999999999999 in a double, which a plain conversion to
// integer would make 114 instead of 115. Whole centavos also add up without the drift of summed
// doubles.
qint64 centavos(double valor)
{
    return std::llround(roundTo(valor, 2) * 100.0);
}

QString totalEmReais(qint64 centavos)
{
    return formatFloat(u"#,##0.00", double(centavos) / 100.0);
}

// The pattern demands exactly eight digits; QDate then checks the calendar, so "29022024" passes
// and "29022023" does not.
bool dataValida(const QString &ddmmyyyy)
{
    static const QRegularExpression re(QStringLiteral("^\\d{8}$"));
    return re.match(ddmmyyyy).hasMatch() && QDate::fromString(ddmmyyyy, QStringLiteral("ddMMyyyy")).isValid();
}

// Returns why an account cannot be credited, or an empty text when it can. By columns from 1: bank
// 1-3, agency 4-7, mark 9, account 10-19; columns 8 and 20 are not examined.
QString motivoSemCredito(const QString &contaBanco)
{
    // The usual account, digits in every column the parts below look at, none of them zero, passes at once.
    if (contaBanco.size() >= 19) {
        const QChar *c = contaBanco.constData();
        auto digitosEm = [c](int de, int ate, bool *algumNaoZero) {
            for (int i = de; i < ate; ++i) {
                if (c[i] < u'0' || c[i] > u'9')
                    return false;
                *algumNaoZero = *algumNaoZero || c[i] != u'0';
            }
            return true;
        };
        // `marca` is filled but not required: column 9 may be blank or any digit, zero included.
        // This shortcut must accept nothing that the full check below would refuse.
        bool banco = false, agencia = false, conta = false, marca = false;
        if (digitosEm(0, 3, &banco) && digitosEm(3, 7, &agencia) && digitosEm(9, 19, &conta) && banco &&
            agencia && conta && (c[8] == u' ' || digitosEm(8, 9, &marca)))
            return {};
    }
    // Padded or cut to 20 so that the slices have their full widths: "001" alone leaves agency and
    // account blank, and both are reported as missing. The widths 3, 4 and 11 all differ, which is
    // why comparing a slice with the third one below identifies the account.
    const QString conta = contaBanco.leftJustified(20, QLatin1Char(' '), true);
    const struct {
        QString valor;
        const char *nome;
    } partes[] = {{conta.left(3), "banco"}, {conta.mid(3, 4), "agência"}, {conta.mid(8, 11), "conta"}};
    QStringList faltam, letras;
    for (const auto &p : partes) {
        const QString v = p.valor.trimmed();
        // Bank and agency fill their columns; the account may leave its first column (the mark) blank.
        const QString exigido = p.valor == partes[2].valor ? p.valor.mid(1) : p.valor;
        // Column 9 may be a format's mark ("0", "1"): the account itself is columns 10-19.
        const QString numero = p.valor == partes[2].valor ? p.valor.mid(1).trimmed() : v;
        // All zeros counts as missing, like blanks: agency "0000" is "sem agência". A part that is
        // too short goes with those holding other characters: agency "123 " trims to 3 of its 4
        // columns.
        if (numero.isEmpty() || numero.count(QLatin1Char('0')) == numero.size())
            faltam << QString::fromUtf8(p.nome);
        else if (!digitos(v, 1, int(p.valor.size())) || v.size() < exigido.size())
            letras << QString::fromUtf8(p.nome);
    }
    // Missing parts take precedence: when there are any, those with wrong characters are not
    // mentioned until the next attempt.
    if (!faltam.isEmpty())
        return QStringLiteral("sem ") + faltam.join(QStringLiteral(", ")) + QStringLiteral(" na conta bancária");
    if (!letras.isEmpty())
        return letras.join(QStringLiteral(", ")) + QStringLiteral(" da conta bancária com caracteres que não são "
                                                                  "dígitos (\"") +
               contaBanco.trimmed() + QStringLiteral("\")");
    return {};
}

// The line and the total are updated together, so the total shown by texto() is the sum of the
// amounts listed.
void ForaDoCredito::acrescenta(const QString &servidor, const QString &motivo, qint64 centavos)
{
    m_linhas << servidor + QStringLiteral(": ") + motivo + QStringLiteral(" - líquido ") + totalEmReais(centavos);
    m_total += centavos;
}

// Opens with a blank line, to be appended to another message, and is empty when nobody was left
// out, so it can be appended without a test. The lines are joined on after the arg() calls, so a
// "%1" in a name is left alone.
QString ForaDoCredito::texto() const
{
    if (m_linhas.isEmpty())
        return {};
    return QStringLiteral("\n\nServidores não creditados (%1, líquido total %2); corrija o cadastro e gere "
                          "um arquivo para eles:\n")
               .arg(m_linhas.size())
               .arg(totalEmReais(m_total)) +
           m_linhas.join(u'\n');
}

// `semGerados` drops the opening "Gerados = " and leaves the count first. With an empty `arquivo`
// the message ends at the total.
QString mensagemConclusao(int registros, qint64 totalCentavos, bool semGerados, const QString &arquivo)
{
    return (semGerados ? QString() : QStringLiteral("Gerados = ")) + QString::number(registros) +
           QStringLiteral(" Registros") + QStringLiteral("Valor Total de = ") + totalEmReais(totalCentavos) +
           ondeGravado(arquivo);
}

QString ondeGravado(const QString &arquivo)
{
    if (arquivo.isEmpty())
        return {};
    // The folder is shown as an absolute path, so a file given by a relative name can still be
    // found by the operator.
    const QFileInfo f(arquivo);
    return QStringLiteral("\nArquivo: ") + f.fileName() + QStringLiteral("\nPasta: ") +
           QDir::toNativeSeparators(f.absolutePath());
}

} // namespace krd::files::bank
