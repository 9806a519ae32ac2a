// TDM_Cad: the checks and completions that run before a maintained record is written or removed, whatever
// window posts it, and the amounts of the 13th-salary row.
#include "data/dm_cad.h"

#include "common/messages.h"
#include "data/campos_codificados.h"
#include "data/decimo_terceiro.h"
#include "data/principal.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Gives null both for a closed dataset and for a column it lacks, so the readers below fall back
// to an empty value, 0 or an invalid date.
ds::Field *campo(const ds::DataSet &d, const char *nome)
{
    return d.active() ? d.findField(QLatin1String(nome)) : nullptr;
}

QVariant valor(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f ? f->value() : QVariant();
}

QString texto(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f ? f->asString() : QString();
}

// A missing column or a closed dataset reads as 0.0, which the caller cannot tell from a stored
// zero.
double numero(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f ? f->asFloat() : 0.0;
}

// An empty column gives an invalid QDate; the date rules test isValid() and skip the comparison
// when a side is missing.
QDate data(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f && !f->isNull() ? f->asDate() : QDate();
}

// Has no fallback, unlike the readers above: the field is dereferenced at once, so the column has
// to exist in the dataset.
void atribui(ds::DataSet &d, const char *nome, const QVariant &v)
{
    d.fieldByName(QLatin1String(nome))->setValue(v);
}

// Spaces count as content here: "   " is not vazio, but it is branco. Pick the one that matches
// what the column may hold.
bool vazio(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return !f || f->isNull() || f->asString().isEmpty();
}

bool branco(const ds::DataSet &d, const char *nome)
{
    return texto(d, nome).trimmed().isEmpty();
}

// Empty text returns true, so a required code needs its own emptiness test first. Signs, spaces
// and digits outside 0-9 return false.
bool soDigitos(const QString &t)
{
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A code of digits zero-padded on the left to `largura` ("1" -> "001"); longer codes keep their digits.
QString completaZeros(const QString &digitos, int largura)
{
    QString t = digitos;
    // Surplus leading zeros go only while the text is too long: at width 5 "0000123" becomes
    // "00123", while "123456" stays whole because neither this loop nor rightJustified cuts other
    // digits.
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')) && t.size() > largura)
        t.remove(0, 1);
    return t.rightJustified(largura, QLatin1Char('0'));
}

// The refusal: message, focus on the column in fault, then the main window ends the operation.
[[noreturn]] void recusa(int tipo, const QString &mensagem, ds::DataSet *d = nullptr,
                         const char *coluna = nullptr)
{
    krd::Mensagem(tipo, mensagem);
    // A refusal that concerns no single column passes neither argument, and a column the dataset
    // lacks only loses the focus step.
    if (d && coluna)
        if (ds::Field *f = campo(*d, coluna))
            f->focusControl();
    if (Frm_Principal)
        Frm_Principal->AposErroValidacao();
    // Leaving by exception is what stops the post or delete. Callers rely on it never returning:
    // the lines after a recusa assume that the check passed.
    throw krd::SilentAbort();
}

} // namespace

// The datasets reach the handlers of this file through these callbacks, so this has to run before
// a record is edited. Some of them work in pairs: afterEdit and afterInsert store the state that a
// later beforePost compares with.
void TDM_Cad::ligaValidacoes()
{
    Qry_Bancos.beforePost = [this](ds::DataSet &d) { Qry_BancosBeforePost(d); };
    Qry_Bancos.beforeDelete = [this](ds::DataSet &d) { Qry_BancosBeforeDelete(d); };
    Qry_Convenios.beforePost = [this](ds::DataSet &d) { Qry_ConveniosBeforePost(d); };
    // The new agreement's row reaches the file here; only then may another workstation take the next number.
    Qry_Convenios.afterPost = [this](ds::DataSet &d) {
        // The lock taken in Qry_ConveniosBeforePost is still held here. It is dropped on the
        // failure path too, or other stations could not add an agreement until this one cancelled
        // or posted again.
        try {
            static_cast<sql::Query &>(d).applyUpdates();
        } catch (...) {
            liberaSequenciaConvenios();
            throw;
        }
        liberaSequenciaConvenios();
    };
    // An insert given up after a failed write may still hold the lock, so cancelling drops it as
    // well.
    Qry_Convenios.afterCancel = [this](ds::DataSet &) { liberaSequenciaConvenios(); };
    Qry_Diarias.beforePost = [this](ds::DataSet &d) { Qry_DiariasBeforePost(d); };
    // Keeps the key as it was before the change; Qry_DiariasBeforePost needs it to recognise the
    // row's own stored record.
    Qry_Diarias.afterEdit = [this](ds::DataSet &d) {
        m_diariaMatricula = valor(d, "MATRICULA");
        m_diariaEmpenho = valor(d, "DATEMPENHO");
    };
    // A new row has no stored counterpart, so the key left by an earlier edit must not survive
    // into it.
    Qry_Diarias.afterInsert = [this](ds::DataSet &) {
        m_diariaMatricula.clear();
        m_diariaEmpenho.clear();
    };
    Tab_Dependentes.beforePost = [this](ds::DataSet &d) { Tab_DependentesBeforePost(d); };
    Qry_Ferias.beforePost = [this](ds::DataSet &d) { Qry_FeriasBeforePost(d); };
    Qry_Ferias.beforeDelete = [this](ds::DataSet &d) { Qry_FeriasBeforeDelete(d); };
    Qry_Afastamento.beforeDelete = [this](ds::DataSet &d) { Qry_AfastamentoBeforeDelete(d); };

    Qry_Decimo.onCalcFields = [this](ds::DataSet &d) { Qry_DecimoCalcFields(d); };
    Qry_Decimo.afterOpen = [this](ds::DataSet &d) { Qry_DecimoAfterOpen(d); };
    Qry_Decimo.afterEdit = [this](ds::DataSet &d) { Qry_DecimoAfterEdit(d); };
    // Insert shares the edit handler, which tells the two apart by the dataset's state.
    Qry_Decimo.afterInsert = [this](ds::DataSet &d) { Qry_DecimoAfterEdit(d); };
    Qry_Decimo.beforePost = [this](ds::DataSet &d) { Qry_DecimoBeforePost(d); };
    Qry_Decimo.afterCancel = [this](ds::DataSet &) {
        m_decimoLido = {};
        mostraPercentual(PercentualAdiantamento, false);
    };
}

// ---- Banks and agreements ----

void TDM_Cad::Qry_BancosBeforePost(ds::DataSet &d)
{
    // Emptiness is tested before the digits because soDigitos accepts an empty text.
    if (vazio(d, "NUMBANCO"))
        recusa(4, u("Código do Banco não foi informado !!!"), &d, "NUMBANCO");
    if (!soDigitos(texto(d, "NUMBANCO")))
        recusa(4, u("Código do Banco inválido"), &d, "NUMBANCO");
    if (vazio(d, "NOMEBANCO"))
        recusa(4, u("Nome do Banco não foi informado !!!"), &d, "NOMEBANCO");
    if (vazio(d, "NUMAGENCIA"))
        recusa(4, u("Código da Agência não foi informado !!!"), &d, "NUMAGENCIA");
    if (!soDigitos(texto(d, "NUMAGENCIA")))
        recusa(4, u("Código da Agência inválido"), &d, "NUMAGENCIA");
    if (vazio(d, "NOMAGENCIA"))
        recusa(4, u("Nome da Agência não foi informado !!!"), &d, "NOMAGENCIA");
    // Only a new agency is completed and checked against the stored ones.
    if (d.state() != ds::State::Insert)
        return;
    // Padding comes before the duplicate search so that codes are compared in their stored form:
    // bank "1" and agency "23" are searched and saved as "001" and "00023".
    atribui(d, "NUMBANCO", completaZeros(texto(d, "NUMBANCO"), 3));
    atribui(d, "NUMAGENCIA", completaZeros(texto(d, "NUMAGENCIA"), 5));
    if (ContarRegistros(QStringLiteral("KRDD9911.DBF"),
                        {{QStringLiteral("NUMBANCO"), valor(d, "NUMBANCO")},
                         {QStringLiteral("NUMAGENCIA"), valor(d, "NUMAGENCIA")}}))
        recusa(4, u("Operação inválida (Número do Banco e Número da Agência) já existe neste cadastro!!!"),
               &d, "NUMBANCO");
}

void TDM_Cad::Qry_BancosBeforeDelete(ds::DataSet &d)
{
    // A folder without the agreements table has no agreement to keep.
    if (!QFileInfo::exists(xbase::resolvePath(DB_KRD.folder(), QStringLiteral("KRDW9940.DBF"))))
        return;
    // Agreements point to an agency by bank and agency code together, so a single one with this
    // pair is enough to refuse the delete.
    if (ContarRegistros(QStringLiteral("KRDW9940.DBF"),
                        {{QStringLiteral("CODBANCO"), valor(d, "NUMBANCO")},
                         {QStringLiteral("CODAGENCIA"), valor(d, "NUMAGENCIA")}}))
        recusa(4, u("operação inválida ha registro na tabela de convênios"));
}

// Destroying the lock object frees the table. With none held this does nothing, so each path can
// call it without testing.
void TDM_Cad::liberaSequenciaConvenios()
{
    m_sequenciaConvenios.reset();
}

// Normalises the codes, checks the required columns and, for a new agreement, takes the table lock
// before the final duplicate test and numbering. On success it returns with the lock still held;
// afterPost, afterCancel or the next post lets it go.
void TDM_Cad::Qry_ConveniosBeforePost(ds::DataSet &d)
{
    liberaSequenciaConvenios(); // a post that failed after its checks held it
    const bool inserindo = d.state() == ds::State::Insert;
    const QString conta = texto(d, "NUMCONTA");
    // The account is its digits and one check character; one character alone has no digits.
    if (!soDigitos(conta.left(conta.size() - 1)) || conta.size() == 1)
        recusa(4, u("Número da Conta inválido"), &d, "NUMCONTA");
    // Only the digits are padded and the check character stays last: "12345X" becomes
    // "000012345X".
    if (!conta.isEmpty())
        atribui(d, "NUMCONTA", completaZeros(conta.left(conta.size() - 1), 9) + conta.right(1));
    const QString arquivo = QStringLiteral("KRDW9940.DBF");
    // A largest value of "041" gives "042". Text that is empty or not a number converts to 0 and
    // gives "001"; after 999 the result has four characters, since padding does not cut.
    const auto proximoIdseq = [&] {
        return QString::number(MaiorValor(arquivo, QStringLiteral("IDSEQ")).toString().trimmed().toInt() + 1)
            .rightJustified(3, QLatin1Char('0'));
    };
    // This number is provisional, as it is read without the lock. The one that counts is assigned
    // again at the end, once the lock is held.
    if (inserindo)
        atribui(d, "IDSEQ", proximoIdseq());
    // Codes of digits are zero-filled; any other text is refused (a number stored with a sign among them).
    const auto preenche = [&](const char *coluna, int largura, const char *mensagem) {
        // Empty text returns untouched, which leaves NUMGRUPO and CODORGAO optional. At width 8,
        // "42" becomes "00000042".
        const QString t = texto(d, coluna);
        if (t.isEmpty())
            return;
        if (soDigitos(t))
            atribui(d, coluna, completaZeros(t, largura));
        else if (mensagem)
            recusa(4, u(mensagem), &d, coluna);
    };
    preenche("CODCONVENI", 6, nullptr); // its own check comes below, in its place
    preenche("NUMGRUPO", 8, "Número do Grupo inválido");
    preenche("CODORGAO", 8, "Código do Órgão inválido");
    if (vazio(d, "CODBANCO"))
        recusa(4, u("Código do Banco não foi informado Cadastro de Convênio "), &d, "CODBANCO");
    if (vazio(d, "CODAGENCIA"))
        recusa(4, u("Codigo da Agência não foi informado Cadastro de Convênio "), &d, "CODAGENCIA");
    if (vazio(d, "NUMCONTA"))
        recusa(4, u("Número da conta não foi informado Cadastro de Convênio "), &d, "NUMCONTA");
    if (vazio(d, "CODCONVENI"))
        recusa(4, u("Número do Convênio não foi informado Cadastro de Convênio "), &d, "CODCONVENI");
    if (!soDigitos(texto(d, "CODCONVENI")))
        recusa(4, u("Número do Convênio inválido"), &d, "CODCONVENI");
    if (vazio(d, "NOMECONVE"))
        recusa(4, u("Descrição da Conta não foi informado Cadastro de Convênio "), &d, "NOMECONVE");
    if (!inserindo)
        return;
    // From here until the row is in the file (after the post) no other workstation checks or numbers a new
    // agreement: the duplicate test and the largest IDSEQ are read again under the table's lock.
    try {
        // Assigned to the member rather than a local because the lock must outlive this method:
        // the row is written only in afterPost.
        m_sequenciaConvenios =
            std::make_unique<xbase::SequenceLock>(xbase::resolvePath(DB_KRD.folder(), arquivo));
    } catch (const xbase::Error &) {
        recusa(4, u("Cadastro de Convênios em uso por outra estação. Tente gravar novamente."));
    }
    // The refusal below also leaves by exception, so this one handler frees the lock both for a
    // duplicate and for a failed read.
    try {
        if (ContarRegistros(arquivo, {{QStringLiteral("CODBANCO"), valor(d, "CODBANCO")},
                                      {QStringLiteral("CODAGENCIA"), valor(d, "CODAGENCIA")},
                                      {QStringLiteral("NUMCONTA"), valor(d, "NUMCONTA")},
                                      {QStringLiteral("CODCONVENI"), valor(d, "CODCONVENI")}}))
            recusa(4, u("Operação inválida (Número da Conta e Número do Convênio) já existe neste cadastro"),
                   &d, "NUMCONTA");
        // Two stations may both have read "041" earlier and hold "042". Read under the lock, the
        // maximum includes a row the other has stored meanwhile, and this one moves on to "043".
        atribui(d, "IDSEQ", proximoIdseq());
    } catch (...) {
        liberaSequenciaConvenios();
        throw;
    }
}

// ---- Daily allowances ----

void TDM_Cad::Qry_DiariasBeforePost(ds::DataSet &d)
{
    if (Frm_Principal)
        Frm_Principal->ValidaDiarias(d);
    const QDate fim = data(d, "DTFIM");
    const QDate inicio = data(d, "DTINICIO");
    const QDate ato = data(d, "DTATO");
    // The month is compared only within the reference year: for year 2024 and month 5, an arrival
    // in April 2024 is refused, while January 2025 passes.
    if (fim.isValid() && QString::number(fim.year()) == texto(d, "ANODIARIAS").trimmed() &&
        fim.month() < texto(d, "MESDIARIAS").trimmed().toInt())
        recusa(6, u("O Mês da data de Chegada não pode ser Menor que a referência!"), &d, "DTFIM");
    // With the next check this keeps DTATO <= DTINICIO <= DTFIM. Equal dates are accepted, and a
    // pair with a missing date is not compared.
    if (fim.isValid() && inicio.isValid() && inicio > fim)
        recusa(6, u("Data Final da Diária não pode menor que Inicial!"), &d, "DTFIM");
    if (ato.isValid() && inicio.isValid() && ato > inicio)
        recusa(6, u("Data do Ato não pode ser superior a data Inicial!"), &d, "DTATO");
    // Without a payment date there is nothing to duplicate, so the search is skipped.
    if (ds::Field *empenho = campo(d, "DATEMPENHO"); empenho && !empenho->isNull()) {
        // Qry_Auxiliar is borrowed for this one search: whatever it had open is closed first, and
        // it ends closed with empty SQL whether the search works or fails.
        Qry_Auxiliar.closeIfActive();
        Qry_Auxiliar.setSql(QString());
        Qry_Auxiliar.setSql(
            QStringLiteral("SELECT MATRICULA, DATEMPENHO FROM \"KRDW9927.DBF\" KRDW9927 WHERE "
                           "MATRICULA = :NUMMATRICULA AND DATEMPENHO = :DTPAGTO"));
        Qry_Auxiliar.paramByName(QStringLiteral("NUMMATRICULA")).setAsString(texto(d, "MATRICULA"));
        Qry_Auxiliar.paramByName(QStringLiteral("DTPAGTO")).setAsDate(empenho->asDate());
        int iguais = 0;
        try {
            Qry_Auxiliar.open();
            // The count has to be taken while the query is open; the comparison comes after it has
            // been closed.
            iguais = Qry_Auxiliar.recordCount();
        } catch (...) {
            Qry_Auxiliar.closeIfActive();
            Qry_Auxiliar.setSql(QString());
            throw;
        }
        Qry_Auxiliar.close();
        Qry_Auxiliar.setSql(QString());
        // A stored allowance being changed finds its own row: that one is not a duplicate.
        const bool propria = d.state() == ds::State::Edit && !m_diariaEmpenho.isNull() &&
                             m_diariaEmpenho.toDate() == empenho->asDate() &&
                             m_diariaMatricula.toString().trimmed() == texto(d, "MATRICULA").trimmed();
        // Saving a stored row with its key unchanged finds 1 and is allowed 1. Moving it to a date
        // that another allowance of the employee has also finds 1, but is allowed 0 and is
        // refused, as is an insert with one match.
        if (iguais > (propria ? 1 : 0))
            recusa(6, u("Data do Pagamento da diária duplicada!"), &d, "DATEMPENHO");
    }
    // CALC_DIARIAS of the values being posted.
    const double diarias = numero(d, "NUMDIARIAS");
    const double unitario = numero(d, "VALDIARIAS");
    // Replaces whatever VALOR held: 3 allowances of 50.00 give 150.00, and a zero or negative
    // factor gives 0.
    atribui(d, "VALOR", diarias > 0 && unitario > 0 ? diarias * unitario : 0.0);
}

// ---- Dependants ----

void TDM_Cad::Tab_DependentesBeforePost(ds::DataSet &d)
{
    if (branco(d, "NASCDEP"))
        recusa(4, u("Data de nascimento não informada!!!"), &d, "NASCDEP");
    const QString sexo = texto(d, "SEXO").trimmed();
    // A stored "0" counts as no choice made, here and for the relationship below.
    if (sexo.isEmpty() || sexo == QLatin1String("0"))
        recusa(4, u("Sexo não informado!!!"), &d, "SEXO");
    const QString parentesco = texto(d, "PARENT").trimmed();
    if (parentesco.isEmpty() || parentesco == QLatin1String("0"))
        recusa(4, u("Parentesco não informado!!!"), &d, "PARENT");
    // The employee comes from a callback; when none is set, the row keeps the MATRICULA it already
    // has.
    if (matriculaFuncionario)
        atribui(d, "MATRICULA", matriculaFuncionario());
    const QDate nascimento = data(d, "NASCDEP");
    // "MMYYYY": the month and year in which the dependant reaches the age limit.
    const auto baixa = [&](const char *marca, const char *coluna, const std::function<QString()> &idade,
                           const char *mensagem) {
        // Without a window that asks for the age the stored month and year stay.
        if (!campo(d, marca) || !campo(d, marca)->asBoolean() || !idade)
            return;
        bool ok = false;
        // Empty or non-numeric text leaves ok false and is refused like a negative age; 0 is
        // accepted.
        const int anos = idade().trimmed().toInt(&ok);
        if (!ok || anos < 0)
            recusa(4, u(mensagem), &d, marca);
        // Born in March 2010 with a limit of 14 gives "03" + "2024" = "032024".
        atribui(d, coluna,
                QString::number(nascimento.month()).rightJustified(2, QLatin1Char('0')) +
                    QString::number(nascimento.year() + anos));
    };
    // An unmarked DEPSF leaves BAIXASF as it was and does not stop DEPIR from being handled. A bad
    // age here ends the post before BAIXAIR is touched.
    baixa("DEPSF", "BAIXASF", idadeSF, "Idade limite do Salário Família não informada ou inválida!!!");
    baixa("DEPIR", "BAIXAIR", idadeIR, "Idade limite do Imposto de Renda não informada ou inválida!!!");
}

// ---- Vacations ----

void TDM_Cad::Qry_FeriasBeforePost(ds::DataSet &d)
{
    // Columns holding only spaces count as missing. The focus goes to the first missing one of the
    // pair, as in the two checks below.
    if (branco(d, "ANOFERIAS") || branco(d, "MESFERIAS"))
        recusa(6, u("Ano e mês deve ser informado!!!"), &d,
               branco(d, "ANOFERIAS") ? "ANOFERIAS" : "MESFERIAS");
    if (branco(d, "AQUIS1") || branco(d, "AQUIS2"))
        recusa(6, u("Período Aquisitivo  deve ser informado!!!"), &d,
               branco(d, "AQUIS1") ? "AQUIS1" : "AQUIS2");
    if (branco(d, "GOZO1") || branco(d, "GOZO2"))
        recusa(6, u("Período de gozo  deve ser informado!!!"), &d, branco(d, "GOZO1") ? "GOZO1" : "GOZO2");
    // A new vacation belongs to the employee on whom the personnel table stands. An edited one
    // keeps its own MATRICULA, even if that table has moved to someone else.
    if (d.state() == ds::State::Insert && ApolloTabPessoalDOS.active() && !ApolloTabPessoalDOS.isEmpty())
        atribui(d, "MATRICULA", ApolloTabPessoalDOS.fieldByName(QStringLiteral("MATRICULA"))->value());
}

void TDM_Cad::Qry_FeriasBeforeDelete(ds::DataSet &)
{
    // Only the answer mrNo stops the delete; the exception ends it before the row is removed.
    if (krd::Mensagem(1, u("Deseja realmente excluir ? ")) == krd::mrNo)
        throw krd::SilentAbort();
}

// ---- Leaves ----

void TDM_Cad::Qry_AfastamentoBeforeDelete(ds::DataSet &d)
{
    // The employee and the leave type are those of the leave being deleted (what the leave window shows).
    const QString matricula = texto(d, "MATRICULA").trimmed();
    // A code the table does not know gives an empty text instead of an error.
    const QString tipo =
        krd::textoTabela(krd::TabTipoAfastamento, texto(d, "CODAFAST").trimmed()).value_or(QString());
    // The main window supplies both the month's file name and the word to remove, so without it
    // the leave is deleted and the payroll stays as it is.
    if (!Frm_Principal || matricula.isEmpty())
        return;
    // The adjusted name serves the existence test; the SQL below is given the pattern name itself.
    const QString tabela = Frm_Principal->AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"));
    if (!QFileInfo::exists(xbase::resolvePath(DB_KRD.folder(), tabela)))
        return; // no payroll row of the month: the leave goes without touching one
    const QString palavra = Frm_Principal->ConverteSituacao(tipo, 2);
    Qry_Folha.closeIfActive();
    Qry_Folha.setSql(QStringLiteral("SELECT * FROM \"KRDDXX02.MMM\" FOLHA WHERE MATRICULA = :MATRICULA"));
    Qry_Folha.paramByName(QStringLiteral("MATRICULA")).setAsString(matricula);
    try {
        Qry_Folha.open();
        // An employee with no row in the month's payroll is simply skipped.
        if (Qry_Folha.locate(QStringLiteral("MATRICULA"), matricula)) {
            const QString obs = texto(Qry_Folha, "OBS");
            QString novo = obs;
            // OBS is left whole only when it holds both words; one of them alone does not protect
            // it.
            if (!(obs.contains(QLatin1String("RESCISAO")) && obs.contains(QLatin1String("DEMISSAO"))))
                novo = krd::RetiraPalavraSituacao(obs, palavra);
            // An OBS without the word is not rewritten, which avoids a needless edit and post.
            if (novo != obs) {
                Qry_Folha.edit();
                atribui(Qry_Folha, "OBS", novo);
                Qry_Folha.post(); // written at once (after-post)
            }
        }
    } catch (...) {
        // A pending change is cancelled before closing so that it is not left half done. The
        // exception then goes on to the delete, which does not happen while the payroll row could
        // not be adjusted.
        if (Qry_Folha.active() && Qry_Folha.state() != ds::State::Browse)
            Qry_Folha.cancel();
        Qry_Folha.closeIfActive();
        throw;
    }
    Qry_Folha.close();
}

// ---- The 13th salary ----

void TDM_Cad::mostraPercentual(const QString &texto, bool editavel)
{
    // Both members are set before the callback, so a window that reads them there sees the new
    // pair. Callers may pass PercentualAdiantamento itself to change only the editable flag;
    // assigning a QString to itself is harmless.
    PercentualAdiantamento = texto;
    PercentualAdiantamentoEditavel = editavel;
    if (percentualAdiantamentoAlterado)
        percentualAdiantamentoAlterado();
}

void TDM_Cad::Qry_DecimoCalcFields(ds::DataSet &d)
{
    const QString ano = Frm_Principal ? Frm_Principal->ano() : QString();
    // FGTS13A and FGTS13B are used as month numbers here: 11 with the year 2024 shows the name of
    // month 11 followed by "/2024". At 0 the matching calculated columns are not set.
    const int adiantamento = int(numero(d, "FGTS13A"));
    const int final = int(numero(d, "FGTS13B"));
    if (adiantamento > 0) {
        atribui(d, "CALC_MESADIANTA", TPrincipal::NomeMes(adiantamento) + QLatin1Char('/') + ano);
        // An advance of 1000 with 50 of deductions shows 950.
        atribui(d, "CALC_LIQUIDO_ADIANTA", numero(d, "ADIANTA13") - numero(d, "DESCADIANT"));
    }
    if (final > 0)
        atribui(d, "CALC_MESFINAL", TPrincipal::NomeMes(final) + QLatin1Char('/') + ano);
}

void TDM_Cad::Qry_DecimoAfterOpen(ds::DataSet &d)
{
    // A snapshot belongs to the row that was being edited and must not be compared with rows
    // opened later.
    m_decimoLido = {};
    // The percentage the stored advance was taken with, so that posting the row again keeps the advance.
    QString shown;
    if (!d.isEmpty() && numero(d, "SALARIO1") > 0)
        shown = krd::TextoPercentualAdiantamento(numero(d, "ADIANTA13"), numero(d, "SALARIO1"),
                                                 numero(d, "AVOS1"));
    mostraPercentual(shown, false);
}

void TDM_Cad::Qry_DecimoAfterEdit(ds::DataSet &d)
{
    // True only for a stored row; an insert has no earlier advance, so the post always calculates
    // one for it.
    m_decimoLido.valido = d.state() == ds::State::Edit;
    // Salary and twelfths can be compared with == in the post because both sides are read from the
    // same columns by numero.
    m_decimoLido.salario1 = numero(d, "SALARIO1");
    m_decimoLido.avos1 = numero(d, "AVOS1");
    // Trimmed because the post compares it with a trimmed text; otherwise a trailing space would
    // look like a new percentage.
    m_decimoLido.percentual = PercentualAdiantamento.trimmed();
    mostraPercentual(PercentualAdiantamento, true);
}

// Works on a plain copy of the row and writes the amounts back only at the end. Since each refusal
// comes before the first write, a refused row keeps the amounts it had.
void TDM_Cad::Qry_DecimoBeforePost(ds::DataSet &d)
{
    krd::DecimoTerceiro v;
    v.salario1 = numero(d, "SALARIO1");
    v.salario2 = numero(d, "SALARIO2");
    v.avos1 = numero(d, "AVOS1");
    v.avos2 = numero(d, "AVOS2");
    v.salario13 = numero(d, "SALARIO13");
    v.inss13 = numero(d, "INSS13");
    v.irrf13 = numero(d, "IRRF13");
    v.imposto13 = numero(d, "IMPOSTO13");
    v.adianta13 = numero(d, "ADIANTA13");
    v.outrosDesc = numero(d, "OUTROSDESC");
    v.outrasVant = numero(d, "OUTRASVANT");
    v.liquido13 = numero(d, "LIQUIDO13");
    v.fgts13a = int(numero(d, "FGTS13A"));
    v.fgts13b = int(numero(d, "FGTS13B"));

    // 1. The advance.
    const QString percentual = PercentualAdiantamento.trimmed();
    // Stays unset when nothing was typed, so the calculation can tell "no percentage" from a typed
    // 0.
    std::optional<double> p;
    if (!percentual.isEmpty()) {
        p = krd::LeNumeroDigitado(percentual);
        if (!p || *p < 0)
            recusa(4, u("Percentual do Adiantamento inválido!!!"));
    }
    // A row posted again with the percentage, salary and twelfths it was read with keeps its advance.
    const bool mantem = m_decimoLido.valido && percentual == m_decimoLido.percentual &&
                        v.salario1 == m_decimoLido.salario1 && v.avos1 == m_decimoLido.avos1;
    const int mesTrabalho = Frm_Principal ? TPrincipal::MesNumero(Frm_Principal->mes()).toInt() : 0;
    // Must precede the final payment, which works on the same v.
    krd::CalculaAdiantamentoDecimo(v, p, mantem, mesTrabalho);

    // 2. The final payment.
    if (v.salario2 > 0) {
        // The tax tables are asked for only when there is a second salary, so a row with just an
        // advance can be posted without them.
        if (carregaTabelasTributos)
            carregaTabelasTributos();
        const auto carregada = [](const ds::MemDataSet &m) { return m.active() && !m.isEmpty(); };
        // Tested after the load and before any reading: numero would turn an absent table into
        // rates of 0 without complaint.
        if (!carregada(CDS_TabINSS) || !carregada(CDS_TabIRRF))
            recusa(6, u("Tabelas de INSS e IRRF do mês não carregadas!!!"));
        krd::TabelasDecimo t;
        t.deduMax = numero(CDS_TabINSS, "DeduMax");
        for (int i = 0; i < 3; ++i) {
            // The columns are numbered from 1 and the arrays from 0, so Aliq1 and Deduc1 land in
            // index 0.
            const QByteArray n = QByteArray::number(i + 1);
            t.aliquota[i] = numero(CDS_TabIRRF, ("Aliq" + n).constData());
            t.deducao[i] = numero(CDS_TabIRRF, ("Deduc" + n).constData());
        }
        const auto taxa = [](const QString &texto, const char *tabela) {
            const std::optional<double> r = krd::LeNumeroDigitado(texto);
            // recusa does not return, so the optional is dereferenced only when it holds a number.
            if (!r)
                recusa(6, u("Alíquota inválida na tabela de %1 do mês: ").arg(QLatin1String(tabela)) + texto);
            return *r;
        };
        // Captures the local taxa by reference, so t must not be used beyond this block. A failed
        // table read becomes a refusal that names the file without its folder.
        t.aliquotaINSS = [&](double base) {
            try {
                return taxa(Frm_Principal ? Frm_Principal->AliquotaINSS(base) : QString(), "INSS");
            } catch (const xbase::Error &e) {
                recusa(6,
                       u("Tabela de INSS do mês não encontrada (%1)!!!").arg(QFileInfo(e.file()).fileName()));
            }
        };
        t.aliquotaIRRF = [&](double base) {
            try {
                return taxa(Frm_Principal ? Frm_Principal->AliquotaIRRF(base) : QString(), "IRRF");
            } catch (const xbase::Error &e) {
                recusa(6,
                       u("Tabela de IRRF do mês não encontrada (%1)!!!").arg(QFileInfo(e.file()).fileName()));
            }
        };
        // A returned value is the rate that matched no bracket, shown with a decimal comma: 27.5
        // appears as "27,5". An empty result means the amounts in v are ready.
        if (const std::optional<double> semFaixa = krd::CalculaFinalDecimo(v, t))
            recusa(
                6,
                u("A alíquota de IRRF de %1% não corresponde a nenhuma faixa da tabela do mês. Verifique a "
                  "tabela de IRRF!!!")
                    .arg(QString::number(*semFaixa).replace(QLatin1Char('.'), QLatin1Char(','))));
    } else {
        // No tables were loaded on this branch, so default ones are passed, and the returned value
        // is not examined.
        krd::CalculaFinalDecimo(v, {});
    }

    // Salaries, twelfths and the other earnings and deductions are input only and are not written
    // back.
    atribui(d, "ADIANTA13", v.adianta13);
    atribui(d, "FGTS13A", v.fgts13a);
    atribui(d, "FGTS13B", v.fgts13b);
    atribui(d, "SALARIO13", v.salario13);
    atribui(d, "INSS13", v.inss13);
    atribui(d, "IRRF13", v.irrf13);
    atribui(d, "IMPOSTO13", v.imposto13);
    atribui(d, "LIQUIDO13", v.liquido13);

    // 3. The percentage stays as typed, and can no longer be typed in.
    m_decimoLido = {};
    // Only the flag changes here; the next edit or insert opens the percentage for typing again
    // and takes a new snapshot.
    mostraPercentual(PercentualAdiantamento, false);
}
