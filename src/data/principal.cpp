/*
 * Keeps the working state of an open database folder and answers lookups against its tables, which
 * are opened afresh for each call unless a run over the month has its rates kept. Folder, months,
 * month and year live in m_sessao: the setters pass them on, and its aoMudar callback brings each
 * change back as estadoAlterado or a new status panel 0. Opening a folder runs in a fixed order:
 * clear, set the folder, finish or undo interrupted work, read the entity, then look for its
 * months, because each step needs the one before. The checks and code conversions are static
 * functions or plain table searches that leave the state alone.
 */
#include "data/principal.h"

#include "data/parametros_tribunal.h"

#include "data/recuperacao.h"
#include "data/sessao.h"

#include "common/checkdigits.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "data/tablenames.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

// Not set by the constructor: whoever creates the window assigns it. The destructor takes it back
// only if it still points at the object being destroyed.
TPrincipal *Frm_Principal = nullptr;

namespace {

const QLatin1String kTabelaEntidade("KRDD9903.DBF");
const QLatin1String kTabelaOrgaos("KRDW9906.DBF");

QString soDigitos(const QString &texto)
{
    // Most texts hold digits only: shared as they are.
    if (std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); }))
        return texto;
    // A text with a mask takes this path: "123.456" comes out as "123456". A text without digits
    // comes out empty, so callers must test the size before they index.
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto)
        if (c.isDigit())
            out += c;
    return out;
}

// `i` must lie inside `s`; a character that is no digit would give -1, so callers pass texts that
// went through soDigitos.
int digito(const QString &s, int i)
{
    return s.at(i).digitValue();
}

// Needed beside the check digits, because a number such as 11111111111 satisfies the CPF
// arithmetic. The empty test comes first since at(0) needs a character.
bool umDigitoRepetido(const QString &digitos)
{
    return !digitos.isEmpty() && digitos.count(digitos.at(0)) == digitos.size();
}

// An empty folder stays empty; with a separator added, a cleared session would point at the root
// of the disk.
QString comSeparador(const QString &pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')))
        return pasta;
    return pasta + QLatin1Char('/');
}

// The month code follows the dot as the file's extension, so each month has its own pair of
// bracket tables.
const QLatin1String kPrefixoINSS("KRDD9907.");
const QLatin1String kPrefixoIRRF("KRDD9908.");

// Both bounds belong to the bracket, and `taxa` is the rate as the table holds it.
struct Faixa {
    double inf, sup, taxa;
    double lida; // the rate as its text reads back (see TaxaINSS)
};

// A rate's text ("7,65") read back as its callers read it; 0 when it is no number.
double taxaLida(const QString &texto)
{
    bool ok = false;
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// The live rows of the bracket table `nome` of the database folder, in physical order.
QList<Faixa> leFaixas(const QString &pasta, const QString &nome)
{
    auto tabela = xbase::Table::open(xbase::resolvePath(pasta, nome), xbase::OpenMode::ReadOnly);
    const int inf = tabela->fieldIndex(QStringLiteral("VALINF"));
    const int sup = tabela->fieldIndex(QStringLiteral("VALSUP"));
    const int taxa = tabela->fieldIndex(QStringLiteral("ALIQUOTA"));
    // Refused here because a negative index would otherwise be used to read every row below.
    if (inf < 0 || sup < 0 || taxa < 0)
        throw xbase::Error(tabela->path(), QStringLiteral("faixas sem as colunas VALINF, VALSUP e ALIQUOTA"));

    QList<Faixa> faixas;
    for (int r = 1; r <= tabela->recordCount(); ++r)
        if (!tabela->isDeleted(r)) {
            const double t = tabela->value(r, taxa).toDouble();
            // The text form is worked out once per row here, so a search over many bases does no
            // formatting or parsing.
            faixas.append({tabela->value(r, inf).toDouble(), tabela->value(r, sup).toDouble(), t,
                           taxaLida(krd::floatToStr(t))});
        }
    return faixas;
}

// The row of `faixas` whose rate applies to `base` (see AliquotaINSS); null for the rate 0.
const Faixa *aliquota(const QList<Faixa> &faixas, double base)
{
    // first() and last() below need at least one row. The result points into `faixas`, so it may
    // be used only while that list lives unchanged.
    if (faixas.isEmpty())
        return nullptr;

    // Bounds are typed in cents; a base between two of them (1000.004 after 1000.00) belongs to the cent.
    const double valor = krd::roundTo(base, 2);
    // Where two rows overlap, the one stored earlier wins.
    for (const Faixa &f : faixas)
        if (f.inf <= valor && valor <= f.sup)
            return &f;
    // Last means last in physical order, not the row with the highest bound.
    if (valor > faixas.last().sup)
        return &faixas.last();
    if (valor < faixas.first().inf)
        return nullptr;
    // a gap between rows typed out of order: the last row begun below the base
    const Faixa *resultado = nullptr;
    // With rows 0 to 1000 and 2000 to 3000, a base of 1500 fits neither: the first row begins
    // below it and is kept, the second begins above it, so the first row's rate applies.
    for (const Faixa &f : faixas)
        if (f.inf <= valor)
            resultado = &f;
    return resultado;
}

// Situation words of an OBS, in the order they are tested, with the caption that shows them.
struct Situacao {
    const char *palavra;
    const char *legenda;
};
// Table order decides, not the place of a word in the OBS: "LICENCA MEDICA" shows LICENÇA MÉDICA
// because MEDICA is tested before LICENCA. The AUXFUNDO caption ends in a blank because
// ConverteSituacao appends a name to it.
const Situacao kSituacoes[] = {
    {"ELETIVO", "LIC. MANDATO ELETIVO"},
    {"DEMISSAO", "DEMISSÃO / EXONERAÇÃO"},
    {"RESCISAO", "RESCISÃO"},
    {"MEDICA", "LICENÇA MÉDICA"},
    {"INSS", "LICENÇA I N S S"},
    {"CONVENIADO", "CONVENIADO"},
    {"DISPOSICAO", "DISPOSIÇÃO SEM ÔNUS"},
    {"PREMIO", "LICENÇA PRÊMIO"},
    {"AFASTAMENTO", "AFASTAMENTO"},
    {"DISPONIBILIDADE", "EM DISPONIBILIDADE"},
    {"GESTANTE", "LICENÇA MATERNIDADE"},
    {"LICENCA", "LICENÇA SEM REMUNERAÇÃO"},
    {"FERIAS", "F É R I A S"},
    {"AUXFUNDO", "AUXILIO DOENCA "},
    {"APOSENTADORIA", "AFAST. APOSENTADORIA"},
    {"DISPOSICAO2", "DISPOSIÇÃO COM ÔNUS"},
    {"SAUDE", "LIC. TRATAMENTO SAÚDE"},
    {"DOENCA", "LIC. DOENÇA P. FAMÍLIA"},
    {"MILITAR", "LIC. SERVIÇO MILITAR"},
    {"CONJUGE", "LIC. ACOMP. CONJUGE"},
    {"PARTICULAR", "LIC. INTERESSE PARTIC."},
    {"ABANDONO", "PROC. ABANDONO CARGO"},
    {"COMISSIONADO", "OPCAO CARGO COMISSIONADO"},
    {"AGAPOSENTADORIA", "AGUARD. APOSENTADORIA"},
};

// Leave types as the leaves window shows them, with the situation word a posted leave writes.
struct TipoAfastamento {
    const char *texto;
    const char *palavra;
};
// Each word here also has a row in kSituacoes; a leave type added to this table alone would be
// posted to the OBS and then show no caption. DEMISSAO and FERIAS have captions but no leave type
// here.
const TipoAfastamento kAfastamentos[] = {
    {"Afastamento", "AFASTAMENTO"},
    {"Afastamento Aposentadoria", "APOSENTADORIA"},
    {"Aguardando Aposentadoria", "AGAPOSENTADORIA"},
    {"Auxilio Doença - Fundo Municipal", "AUXFUNDO"},
    {"Cargo Comissionado", "COMISSIONADO"},
    {"Convenio", "CONVENIADO"},
    {"Disposição com Ônus", "DISPOSICAO2"},
    {"Disposição sem Ônus", "DISPOSICAO"},
    {"Em Disponibilidade", "DISPONIBILIDADE"},
    {"Licença Acomp. Cônjuge", "CONJUGE"},
    {"Licença Doença Família", "DOENCA"},
    {"Licença INSS", "INSS"},
    {"Licença Mandato Eletivo", "ELETIVO"},
    {"Licença Maternidade", "GESTANTE"},
    {"Licença Medica", "MEDICA"},
    {"Licença para Interesse Particular", "PARTICULAR"},
    {"Licença para Tratamento de Saúde", "SAUDE"},
    {"Licença Premio", "PREMIO"},
    {"Licença sem Vencimento", "LICENCA"},
    {"Licença Serviço Militar", "MILITAR"},
    {"Processo de Abandono de Cargo", "ABANDONO"},
    {"Rescisão", "RESCISAO"},
};

// The word stands on its own in the OBS: not part of a longer word ("DISPOSICAO2", "AGAPOSENTADORIA") nor of
// a tax tag ("R/INSS"); tags and markers may follow it ("MEDICA/2").
bool contemPalavra(const QString &obs, const QString &palavra)
{
    // A refused hit does not end the search. Looking for INSS in "R/INSS INSS", the hit at 2
    // follows a slash and is passed over, and the one at 7 follows a blank and counts. The search
    // is case-sensitive.
    for (qsizetype at = obs.indexOf(palavra); at >= 0; at = obs.indexOf(palavra, at + 1)) {
        const qsizetype fim = at + palavra.size();
        const bool antesLivre =
            at == 0 || !(obs.at(at - 1).isLetterOrNumber() || obs.at(at - 1) == QLatin1Char('/'));
        const bool depoisLivre = fim == obs.size() || !obs.at(fim).isLetterOrNumber();
        if (antesLivre && depoisLivre)
            return true;
    }
    return false;
}

} // namespace

TPrincipal::TPrincipal()
{
    // The session's notices are turned into the window's here, so setMes, setAno and
    // setMesesAbertos need no estadoAlterado of their own. The callback captures `this`, which is
    // one reason the class cannot be copied.
    m_sessao.aoMudar = [this](krd::Sessao::Mudanca m) {
        switch (m) {
        case krd::Sessao::Mudanca::Pasta:
            // Keeps panel 0 equal to the folder when the session is changed directly. When the
            // change began in setPainelStatus, the panel already holds this text and the call
            // returns at once, which ends the round trip.
            setPainelStatus(0, m_sessao.pasta());
            break;
        case krd::Sessao::Mudanca::Meses:
            estadoAlterado(Estado::Meses);
            break;
        case krd::Sessao::Mudanca::Mes:
            estadoAlterado(Estado::Mes);
            break;
        case krd::Sessao::Mudanca::Ano:
            estadoAlterado(Estado::Ano);
            break;
        }
    };
}

TPrincipal::~TPrincipal()
{
    // The session is a member and outlives this body; without the callback, nothing it does while
    // going away can reach a half-destroyed object.
    m_sessao.aoMudar = nullptr;
    if (Frm_Principal == this)
        Frm_Principal = nullptr;
}

// ---- State ----

void TPrincipal::setMesesAbertos(const QStringList &codigos)
{
    m_sessao.setMeses(codigos);
}

void TPrincipal::adicionaMes(const QString &codigo)
{
    // A code appears once in the list, since indiceMes reports the first place it finds.
    if (m_sessao.meses().contains(codigo))
        return;
    m_sessao.setMeses(m_sessao.meses() + QStringList{codigo});
}

void TPrincipal::setMes(const QString &codigo)
{
    m_sessao.mudaMes(codigo);
}

void TPrincipal::setAno(const QString &ano)
{
    m_sessao.setAno(ano);
}

void TPrincipal::setUF(const QString &uf)
{
    // The state is held here and not in the session, so this setter compares and notifies by
    // itself.
    if (m_uf == uf)
        return;
    m_uf = uf;
    estadoAlterado(Estado::UF);
}

void TPrincipal::setMesIntegracao(const QString &codigo)
{
    if (m_mesIntegracao == codigo)
        return;
    m_mesIntegracao = codigo;
    estadoAlterado(Estado::MesIntegracao);
}

QString TPrincipal::painelStatus(int painel) const
{
    return painel >= 0 && painel < kPaineisStatus ? m_status[painel] : QString();
}

void TPrincipal::setPainelStatus(int painel, const QString &texto)
{
    if (painel < 0 || painel >= kPaineisStatus)
        return;
    // The separator is added before the comparison, so the same folder typed with and without its
    // final "/" counts as no change.
    const QString novo = painel == 0 ? comSeparador(texto) : texto;
    if (m_status[painel] == novo)
        return;
    // Stored before the session is told: setPasta may call back into this method, and the
    // comparison above must then find the new text.
    m_status[painel] = novo;
    if (painel == 0)
        m_sessao.setPasta(novo);
    estadoAlterado(Estado::Status);
}

void TPrincipal::setPastaDados(const QString &pasta)
{
    setPainelStatus(0, pasta);
}

void TPrincipal::setPainelComandosHabilitado(bool habilitado)
{
    if (m_painelComandos == habilitado)
        return;
    m_painelComandos = habilitado;
    estadoAlterado(Estado::PainelComandos);
}

// ---- Messages ----

int TPrincipal::Mensagem(int tipo, const QString &texto)
{
    return krd::Mensagem(tipo, texto);
}

// ---- Table names and months ----

QString TPrincipal::AjustaNomeTabelas(const QString &texto) const
{
    // Entity and month are taken at the moment of the call, so a text already adjusted keeps
    // naming the old tables after the month changes.
    return krd::AjustaNomeTabelas(texto, CodigoEntidade, m_sessao.mes());
}

QString TPrincipal::MesNumero(const QString &codigo)
{
    return krd::MesNumero(codigo);
}
QString TPrincipal::NomeMes(int mes)
{
    return krd::NomeMes(mes);
}
QString TPrincipal::ExtensaoMes(int mes)
{
    return krd::ExtensaoMes(mes);
}
QString TPrincipal::MesExtenso(const QString &codigo)
{
    return krd::MesExtenso(codigo);
}
QString TPrincipal::MesCompetencia(const QString &codigo)
{
    return krd::MesCompetencia(codigo);
}

void TPrincipal::AjustaMes(const QString &) {}

// ---- Tax rates ----

struct TPrincipal::FaixasGuardadas {
    // The folder is not part of the key, which is why it must stay the same while a run is alive.
    QHash<QString, QList<Faixa>> porNome; // by the table's name in the session's folder
    // The table each prefix last named, with the month it was named for: the same one comes for every servant.
    struct Ultima {
        // Both start empty, so the first request for a prefix never matches and goes to porNome.
        // Slot 0 serves INSS and slot 1 IRRF.
        QString prefixo, mes;
        QList<Faixa> faixas;
    } ultima[2];
};

std::pair<double, double> TPrincipal::aliquotaDe(QLatin1String prefixo, double base) const
{
    // Gives back values and not the row's address, because the list may be a temporary that ends
    // with the caller's statement.
    auto taxa = [&](const QList<Faixa> &faixas) {
        const Faixa *f = aliquota(faixas, base);
        return f ? std::pair(f->taxa, f->lida) : std::pair(0.0, 0.0);
    };
    const QString mes = m_sessao.mes();
    // Outside a run the table is read for every base, so a bracket edited meanwhile takes effect
    // at the next call.
    if (!m_faixas)
        return taxa(leFaixas(m_sessao.pasta(), prefixo + mes));
    FaixasGuardadas::Ultima &ultima = m_faixas->ultima[prefixo == kPrefixoIRRF ? 1 : 0];
    if (ultima.prefixo != prefixo || ultima.mes != mes) {
        const QString tabela = prefixo + mes;
        // leFaixas runs before the insertion, so a table that fails to open leaves no entry and
        // the next call tries again.
        auto guardada = m_faixas->porNome.constFind(tabela);
        if (guardada == m_faixas->porNome.cend())
            guardada = m_faixas->porNome.insert(tabela, leFaixas(m_sessao.pasta(), tabela));
        // The list is implicitly shared: this copies no rows, and it stays valid when porNome
        // grows and moves its entries.
        ultima = {prefixo, mes, *guardada};
    }
    return taxa(ultima.faixas);
}

QString TPrincipal::AliquotaINSS(double base) const
{
    return krd::floatToStr(aliquotaDe(kPrefixoINSS, base).first);
}

QString TPrincipal::AliquotaIRRF(double base) const
{
    return krd::floatToStr(aliquotaDe(kPrefixoIRRF, base).first);
}

double TPrincipal::TaxaINSS(double base) const
{
    // The second number is what a caller gets by parsing the text of AliquotaINSS, so sums made
    // either way agree.
    return aliquotaDe(kPrefixoINSS, base).second;
}

double TPrincipal::TaxaIRRF(double base) const
{
    return aliquotaDe(kPrefixoIRRF, base).second;
}

TPrincipal::FaixasDaExecucao::FaixasDaExecucao(const TPrincipal &principal) : m_principal(principal)
{
    // Runs may nest: the outermost creates the store and the inner ones share it.
    if (m_principal.m_execucoes++ == 0)
        m_principal.m_faixas = std::make_unique<FaixasGuardadas>();
}

TPrincipal::FaixasDaExecucao::~FaixasDaExecucao()
{
    // The store goes with the last run, so the next lookup reads the tables again.
    if (--m_principal.m_execucoes == 0)
        m_principal.m_faixas.reset();
}

// ---- Checks ----

bool TPrincipal::ConfereCPF(const QString &cpf)
{
    const QString d = soDigitos(cpf);
    return d.size() == 11 && !umDigitoRepetido(d) && krd::ValidaCPF(d);
}

bool TPrincipal::ValidaPISPASEP(const QString &pis)
{
    const QString d = soDigitos(pis);
    // Eleven zeros must be refused by hand: their sum is 0, which asks for check digit 0 and would
    // pass.
    if (d.size() != 11 || d == QLatin1String("00000000000"))
        return false;
    static const int pesos[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 10; ++i)
        soma += digito(d, i) * pesos[i];
    // For 1000000000 the sum is 1 * 3 = 3, the remainder 3 and the check digit 11 - 3 = 8.
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they stand for 0.
    const int resto = soma % 11;
    return digito(d, 10) == (resto < 2 ? 0 : 11 - resto);
}

bool TPrincipal::ValidaTituloEleitor(const QString &titulo)
{
    QString d = soDigitos(titulo);
    if (d.isEmpty() || d.size() > 14)
        return false;
    // Padding fixes the places: ten digits of sequence, two of state, two check digits. Typed as
    // "10191", the number becomes sequence 0000000001, state 01 and check digits 9 and 1.
    d = d.rightJustified(14, QLatin1Char('0'));
    const QString sequencia = d.left(10);
    const int uf = d.mid(10, 2).toInt();
    if (sequencia.count(QLatin1Char('0')) == sequencia.size() || uf < 1 || uf > 28)
        return false;
    // States 01 and 02 turn a zero check digit into 1.
    auto ajusta = [uf](int resto) { return resto == 10 ? 0 : (resto == 0 && uf <= 2 ? 1 : resto); };
    int soma = 0;
    // From the right the weights run 9 down to 2 and start again at 9, so the two leftmost digits
    // weigh 8 and 9. Sequence 0000000001 sums to 9, and the first check digit is 9.
    for (int i = 9, peso = 9; i >= 0; --i) {
        soma += digito(sequencia, i) * peso;
        peso = peso == 2 ? 9 : peso - 1;
    }
    const int dv1 = ajusta(soma % 11);
    // Uses the first check digit after its adjustment, so the order matters. For state 01 and dv1
    // = 9: 0 * 7 + 1 * 8 + 9 * 9 = 89, remainder 1, second check digit 1.
    const int dv2 = ajusta((digito(d, 10) * 7 + digito(d, 11) * 8 + dv1 * 9) % 11);
    return digito(d, 12) == dv1 && digito(d, 13) == dv2;
}

bool TPrincipal::ValidaData(const QString &data)
{
    const QStringList partes = data.trimmed().split(QLatin1Char('/'));
    if (partes.size() != 3)
        return false;
    int numeros[3];
    for (int i = 0; i < 3; ++i) {
        const QString p = partes[i].trimmed();
        // The digit test refuses signs, which toInt would accept, and the length limit keeps the
        // number small.
        if (p.isEmpty() || p.size() > 4 || soDigitos(p) != p)
            return false;
        numeros[i] = p.toInt();
    }
    int ano = numeros[2];
    // A year of one or two digits falls in the 2000s, so "31/12/99" is read as 2099 and not 1999.
    if (partes[2].trimmed().size() <= 2)
        ano += 2000;
    // QDate settles month lengths and leap years: "29/02/2023" is refused.
    return ano >= 1901 && ano <= 2099 && QDate(ano, numeros[1], numeros[0]).isValid();
}

// ---- Codes ----

QString TPrincipal::LotacaoDoOrgao(const QString &departamento, int tipo)
{
    const QString codigo = departamento.trimmed();
    if (codigo.isEmpty())
        return QString();
    // Department "101203" gives "101000" for kind 0; any other kind returns the whole code.
    return tipo == 0 ? codigo.left(3) + QLatin1String("000") : codigo;
}

QString TPrincipal::CodigoOrgaoUnidade(const QString &departamento, int tipo) const
{
    const QString chave = LotacaoDoOrgao(departamento, tipo);
    if (chave.isEmpty())
        return QString();
    auto tabela =
        xbase::Table::open(xbase::resolvePath(m_sessao.pasta(), kTabelaOrgaos), xbase::OpenMode::ReadOnly);
    const int campoCodigo = tabela->fieldIndex(QStringLiteral("CODIGO"));
    const int campoOrgao = tabela->fieldIndex(QStringLiteral("CODORGAO"));
    if (campoCodigo < 0 || campoOrgao < 0)
        throw xbase::Error(tabela->path(), QStringLiteral("tabela sem as colunas CODIGO e CODORGAO"));
    // Deleted rows are passed over one by one, so a deleted row with the same code does not hide a
    // live one. The first live row decides, even when its CODORGAO is blank.
    for (int r : tabela->find({campoCodigo}, {chave}))
        if (!tabela->isDeleted(r))
            return tabela->value(r, campoOrgao).toString().trimmed();
    return QString();
}

QString TPrincipal::CodigoItemContabil(const QString &codigo)
{
    if (codigo.size() != 2)
        return codigo;
    const QChar primeiro = codigo.at(0);
    const QString segundo = codigo.mid(1);
    if (primeiro.isDigit())
        return QLatin1Char('0') + codigo;
    // The string leaves out K, W and Y, and a letter's place sets its number from 10 up: A is 10,
    // J 19, L 20, Z 32, so "L3" gives "203". Inserting a letter would renumber all those after it;
    // that is why the three have numbers of their own below.
    static const QString letras = QStringLiteral("ABCDEFGHIJLMNOPQRSTUVXZ");
    if (const qsizetype at = letras.indexOf(primeiro); at >= 0)
        return QString::number(at + 1 + 9) + segundo;
    if (primeiro == QLatin1Char('K'))
        return QLatin1String("90") + segundo;
    if (primeiro == QLatin1Char('W'))
        return QLatin1String("91") + segundo;
    if (primeiro == QLatin1Char('Y'))
        return QLatin1String("92") + segundo;
    return codigo;
}

QString TPrincipal::ConverteSituacao(const QString &texto, int modo) const
{
    if (modo == 2) {
        const QString tipo = texto.trimmed();
        // The leave type is matched whole and without regard to case, unlike the words of mode 1,
        // which are searched inside the text as written.
        for (const TipoAfastamento &t : kAfastamentos)
            if (tipo.compare(QString::fromUtf8(t.texto), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(t.palavra);
        return QString();
    }
    if (modo == 1) {
        for (const Situacao &s : kSituacoes)
            if (contemPalavra(texto, QString::fromUtf8(s.palavra))) {
                QString legenda = QString::fromUtf8(s.legenda);
                // The institute's name comes from the entity table, which is opened only for this
                // caption.
                if (qstrcmp(s.palavra, "AUXFUNDO") == 0)
                    legenda += nomeInstituto();
                return legenda;
            }
    }
    return QString();
}

void TPrincipal::VerificaArquivosIntegracao(const QString &prefixo) const
{
    static const char *const extensoes[] = {"040", "060", "080", "100", "120", "140", "150",
                                            "160", "220", "240", "260", "480", "520", "540"};
    for (const char *ext : extensoes) {
        const QString caminho =
            xbase::resolvePath(m_sessao.pasta(), prefixo + QLatin1Char('.') + QLatin1String(ext));
        if (!xbase::Table::exists(caminho))
            continue;
        // The values are thrown away; reading is the test. Deleted rows are read too, and an error
        // leaves the method at once, so the extensions after it are not tried.
        auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        for (int r = 1; r <= t->recordCount(); ++r)
            t->record(r); // every record must read
    }
}

QString TPrincipal::VerificaArquivoFolha(const QString &caminho) const
{
    QStringList linhas{QStringLiteral("Verificação do arquivo da folha: ") + caminho};
    try {
        auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        const int mat = t->fieldIndex(QStringLiteral("MATRICULA"));
        const int rem = t->fieldIndex(QStringLiteral("REMUNTOT"));
        const int liq = t->fieldIndex(QStringLiteral("LIQUIDO"));
        if (mat < 0 || rem < 0 || liq < 0)
            return linhas.join(QLatin1Char('\n')) +
                   QStringLiteral("\nO arquivo não tem as colunas MATRICULA, REMUNTOT e LIQUIDO da folha.");
        int servidores = 0;
        double remuneracao = 0, liquido = 0;
        QStringList semPagamento, negativos;
        for (int r = 1; r <= t->recordCount(); ++r) {
            if (t->isDeleted(r))
                continue;
            ++servidores;
            const QString m = t->value(r, mat).toString().trimmed();
            const double vr = t->value(r, rem).toDouble(), vl = t->value(r, liq).toDouble();
            remuneracao += vr;
            liquido += vl;
            // A servant goes to one list at most: with a negative net and no pay he is listed as
            // negative.
            if (vl < 0)
                negativos << m;
            else if (vr == 0)
                semPagamento << m;
        }
        // The totals are added after the whole loop, so a table that fails half way reports the
        // error under the heading and no partial sums.
        linhas << QStringLiteral("Servidores: %1").arg(servidores)
               << QStringLiteral("Total da remuneração: %1").arg(krd::formatFloat(u"#,##0.00", remuneracao))
               << QStringLiteral("Total líquido: %1").arg(krd::formatFloat(u"#,##0.00", liquido));
        if (!semPagamento.isEmpty())
            linhas << QStringLiteral("Sem remuneração (%1): %2").arg(semPagamento.size()).arg(semPagamento.join(QStringLiteral(", ")));
        if (!negativos.isEmpty())
            linhas << QStringLiteral("Líquido negativo (%1): %2").arg(negativos.size()).arg(negativos.join(QStringLiteral(", ")));
        if (semPagamento.isEmpty() && negativos.isEmpty())
            linhas << QStringLiteral("Nenhuma inconsistência encontrada.");
    } catch (const std::exception &e) {
        linhas << QStringLiteral("O arquivo não pôde ser lido: ") + QString::fromUtf8(e.what());
    }
    return linhas.join(QLatin1Char('\n'));
}

QString TPrincipal::nomeInstituto() const
{
    const QString caminho = xbase::resolvePath(m_sessao.pasta(), kTabelaEntidade);
    if (!xbase::Table::exists(caminho))
        return QString();
    auto tabela = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    const int campo = tabela->fieldIndex(QStringLiteral("NOMEIMPOST"));
    // A missing column ends the loop before it starts, and the caption is then shown without a
    // name.
    for (int r = 1; campo >= 0 && r <= tabela->recordCount(); ++r)
        if (!tabela->isDeleted(r))
            return tabela->value(r, campo).toString().trimmed();
    return QString();
}

// ---- Texts ----

QString TPrincipal::RetiraCaracter(const QString &texto, QChar velho, QChar novo)
{
    QString out = texto;
    return out.replace(velho, novo);
}

void TPrincipal::SubstituiTexto(const QString &novo, const QString &velho, QString &texto)
{
    // An empty search text would match between all characters and scatter `novo` through the text.
    // Note the order of the arguments: the new text comes before the old.
    if (!velho.isEmpty())
        texto.replace(velho, novo);
}

// ---- Files ----

bool TPrincipal::CompactaArquivo(const QString &tabela) const
{
    // Either kind of slash marks a path, which is used as given; a plain name is looked for in the
    // session's folder.
    const bool nomeSimples = !tabela.contains(QLatin1Char('/')) && !tabela.contains(QLatin1Char('\\'));
    try {
        const QString caminho = nomeSimples ? xbase::resolvePath(m_sessao.pasta(), tabela) : tabela;
        // Packing gives the remaining records new numbers, so nobody else may have the table open
        // meanwhile.
        auto t = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
        t->pack();
        return true;
    } catch (const xbase::Error &) {
        return false;
    }
}

QString TPrincipal::SelecionaArquivo(const QString &pasta, const QString &nome)
{
    // Set before asking, so a cancelled dialog, or a session without a chooser, leaves the
    // proposal in place.
    OpenDialogArquivo.InitialDir = pasta;
    OpenDialogArquivo.FileName = nome;
    if (!m_fileChooser)
        return nome;
    const QString escolhido = m_fileChooser->openFileName(pasta, nome);
    if (escolhido.isEmpty())
        return nome;
    const QFileInfo info(escolhido);
    OpenDialogArquivo.InitialDir = info.absolutePath();
    // FileName keeps the full path while the return value is the bare name; a caller that needs
    // the path joins it with InitialDir or reads FileName.
    OpenDialogArquivo.FileName = escolhido;
    return info.fileName();
}

// ---- Record editing and hooks ----

void TPrincipal::VerificaEdicao() {}

void TPrincipal::AposErroValidacao()
{
    throw krd::SilentAbort();
}

void TPrincipal::ValidaDiarias(ds::DataSet &) {}
void TPrincipal::VerificaVersaoBanco(int) {}
void TPrincipal::PreparaBackup(const QString &) {}
void TPrincipal::AposExclusaoFolha(const QString &, const QString &) {}
void TPrincipal::AposFechamentoGeral(int) {}

// ---- Session ----

void TPrincipal::limpaSessao()
{
    // The integration month and the other plain fields, such as ListaVinculos, keep their values.
    CodigoEntidade.clear();
    TextoEntidade.clear();
    MemoVinculos.clear();
    // Emptying panel 0 also empties the session's folder. Going through the setters lets the
    // window follow each change.
    for (int i = 0; i < kPaineisStatus; ++i)
        setPainelStatus(i, QString());
    setMesesAbertos({});
    setMes(QString());
    setAno(QString());
    setUF(QString());
}

bool TPrincipal::abrePasta(const QString &pasta, const QString &mes)
{
    // Done before the folder is tested, so a refused folder does not leave the previous entity on
    // show.
    limpaSessao();
    const QFileInfo info(pasta);
    if (pasta.isEmpty() || !info.isDir())
        return false;
    // Must come before the recovery and the lookups below, which all take the folder from the
    // session.
    setPastaDados(info.absoluteFilePath());
    if (krd::HaOperacaoInterrompida(m_sessao.pasta())) {
        // A month opening or rebuild died half way: finished or undone before anything reads the folder.
        krd::OperacaoExclusiva operacao(m_sessao.pasta());
        // Without the exclusive hold the recovery is skipped and the opening goes on. A recovery
        // that fails is reported and does not stop the opening either.
        if (operacao.ativa()) {
            try {
                for (const QString &texto : krd::RecuperaOperacaoInterrompida(m_sessao.pasta()))
                    Mensagem(7, texto);
            } catch (const std::exception &e) {
                Mensagem(6, QStringLiteral("Uma operação interrompida não pôde ser concluída nem desfeita: ") +
                                QString::fromUtf8(e.what()));
            }
        }
    }

    // A pass of an upper layer killed half way (the mass update's journal) is undone before the session reads
    // the folder.
    try {
        // Runs after the exclusive hold above has ended with its block.
        for (const QString &texto : krd::RecuperaAoAbrir(m_sessao.pasta()))
            Mensagem(7, texto);
    } catch (const std::exception &e) {
        Mensagem(6, QStringLiteral("Uma operação interrompida não pôde ser desfeita: ") + QString::fromUtf8(e.what()));
    }

    const QString entidade = xbase::resolvePath(m_sessao.pasta(), kTabelaEntidade);
    if (xbase::Table::exists(entidade)) {
        auto tabela = xbase::Table::open(entidade, xbase::OpenMode::ReadOnly);
        const int codigo = tabela->fieldIndex(QStringLiteral("CODIGO"));
        const int nome = tabela->fieldIndex(QStringLiteral("DESCRICAO"));
        const int uf = tabela->fieldIndex(QStringLiteral("UF"));
        const int texto = tabela->fieldIndex(QStringLiteral("TEXTO"));
        for (int r = 1; r <= tabela->recordCount(); ++r) {
            if (tabela->isDeleted(r))
                continue;
            // A column the table lacks gives an empty text instead of an error.
            auto campo = [&](int f) { return f >= 0 ? tabela->value(r, f).toString().trimmed() : QString(); };
            CodigoEntidade = campo(codigo);
            // Line ends are made uniform first, so no line keeps a trailing CR. MemoVinculos is
            // picked from these lines and has to be filled after them.
            if (texto >= 0)
                TextoEntidade = tabela->value(r, texto)
                                    .toString()
                                    .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                    .split(QLatin1Char('\n'));
            MemoVinculos = krd::ParametrosTribunal(TextoEntidade);
            setUF(campo(uf));
            setPainelStatus(1, CodigoEntidade + QLatin1String(" - ") + campo(nome));
            // One live row describes the entity; later rows are not read.
            break;
        }
    }

    QStringList abertos;
    // The payroll tables carry the entity's code in their names, so without a code no month can be
    // found and the list stays empty.
    if (!CodigoEntidade.isEmpty())
        for (const QString &codigo : krd::SiglaMes)
            if (xbase::Table::exists(
                    xbase::resolvePath(m_sessao.pasta(), krd::NomeTabelaEntidade(CodigoEntidade, 2, codigo))))
                abertos << codigo;
    // The list is set before the month, so that indiceMes finds the working month when the window
    // is told of it.
    setMesesAbertos(abertos);
    const QString pedido = mes.trimmed().toUpper();
    setMes(abertos.contains(pedido) ? pedido : abertos.isEmpty() ? QString() : abertos.last());

    const QString nomePasta = QDir(m_sessao.pasta()).dirName();
    // A folder ending in "/2024/" gives the year 2024; with any other name the year stays empty,
    // as limpaSessao left it, and the folder still counts as open.
    if (nomePasta.size() == 4 && soDigitos(nomePasta) == nomePasta)
        setAno(nomePasta);
    return true;
}
