// Files 07-10: positions (CAR), servants (SER), servant-position acts (SCA) and servant departments (LOT).
#include "files/court/sagres_execucao.h"

#include "data/tablenames.h"
#include "files/sim/codigos_sim.h"
#include "platform/sql/connection.h"

namespace krd::files::court {

namespace {

// The marks of a line's key: kQ opens and closes the values, kP parts two of them, as in
// LOT"cpf"+"unidade". Stored keys are compared whole, so another mark would make lines already
// sent look new.
const QString kQ = QStringLiteral("\"");
const QString kP = QStringLiteral("\"+\"");

QString digitos(const QString &texto)
{
    // Codes may hold points or dashes: "12.345-6" gives "123456". A text with no digit gives an
    // empty one, which inteiro then refuses.
    QString d;
    for (QChar ch : texto)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            d += ch;
    return d;
}

QString onde(const QString &condicao)
{
    return condicao.isEmpty() ? QString() : QStringLiteral("WHERE ") + condicao + u'\n';
}

QString v(const QVariantMap &l, const char *coluna)
{
    return textoDe(l.value(QLatin1String(coluna)));
}

// A column of a row of a query's result, by its number (-1: none, a null value).
QString v(const QVariantList &l, int coluna)
{
    return textoDe(l.value(coluna));
}

int coluna(const sql::Result &r, const char *nome)
{
    return r.columnIndex(QLatin1String(nome));
}

// The columns of the servant's heading.
struct ColunasServidor {
    int matricula, nome, cpf;
    explicit ColunasServidor(const sql::Result &r)
        : matricula(coluna(r, "MATRICULA")), nome(coluna(r, "NOME")), cpf(coluna(r, "CPF"))
    {
    }
};

QString cabecalhoServidor(const QVariantList &l, const ColunasServidor &c)
{
    return v(l, c.matricula) + QStringLiteral(" / ") + v(l, c.nome) + QStringLiteral(" / cpf: ") + v(l, c.cpf);
}

// The CPF field: its number, or the answer's reason as an error of the record.
void campoCPF(Registro &r, const char *campo, Critica &critica, const QString &cpf)
{
    const QString resposta = ValidaCPFFuncionario(cpf);
    // On an error the field stays unfilled; the caller goes on with the other fields, so the log
    // shows the record's errors together, and grava then keeps the record out.
    if (resposta.contains(QLatin1String("ERRO")))
        critica.GravarCritica(1, MensagemCPFFuncionario(resposta));
    else
        r.numero(campo, cpf.trimmed().toLongLong());
}

// A law of a position: its number (digits only, else nothing) with at least four digits, then the year of its
// date ("0000" without one), cut to eight characters; empty when the law is not a number.
QString leiComAno(const QString &lei, const QDate &data)
{
    const QString t = lei.trimmed();
    if (!soDigitos(t))
        return {};
    const std::optional<qint64> n = inteiro(t);
    if (!n)
        return {};
    // Law "57" of 1998 gives "00571998", and without a date "00570000". The number is padded to
    // four digits so that the year falls in the last four columns.
    return (QStringLiteral("%1").arg(*n, 4, 10, QLatin1Char('0')) +
            (semData(data) ? QStringLiteral("0000") : data.toString(QStringLiteral("yyyy"))))
        .left(8);
}

// A field is given by name, first column, width and kind. The fields of CAR run without a gap from
// 7 to 101, which leaves 102-107 for the zeros monta adds. The keys below read fixed columns with
// LerCampo, so moving a field here means changing them too.
const Layout kCAR = {{"CODIGO", 7, 8, Numero},    {"TIPO", 15, 1, Numero},   {"LEICRIA", 16, 8, Texto},
                     {"CARGO", 24, 50, Texto},    {"CBO", 74, 6, Numero},    {"NIVEL", 80, 1, Numero},
                     {"VAGAS", 81, 5, Numero},    {"LEIRJ", 86, 8, Texto},   {"LEIRP", 94, 8, Texto}};
const Layout kSER = {{"CODIGO", 7, 8, Numero},    {"NOME", 15, 70, Texto},   {"CPF", 85, 11, Numero},
                     {"NASCIMENTO", 96, 8, Texto}, {nullptr, 104, 5, Fixo, "99999"},
                     {"SEXO", 109, 1, Texto},     {"VINCULOS", 110, 1, Texto}};
const Layout kSCA = {{"CPF", 7, 11, Numero},      {"CARGO", 18, 8, Numero},  {"ATO", 26, 8, Texto},
                     {"TIPOATO", 34, 2, Texto},   {"DATA", 36, 8, Texto}};
const Layout kLOT = {{"CPF", 7, 11, Numero},      {"UNIDADE", 18, 5, Numero}, {"DENOMINACAO", 23, 60, Texto},
                     {"ORGAO", 83, 5, Numero}};

} // namespace

// Takes all positions of the month that pass the page's condition, whether or not a selected
// servant holds them. The outer join keeps a position with no Krdw9905 row, whose missing laws and
// vacancies then show up as errors in the log.
void GeradorSagres::GerarArquivoCAR(const QString &arquivo)
{
    const QList<QVariantMap> linhas = linhasDe(
        *m_c.connection,
        AjustaNomeTabelas(QStringLiteral("SELECT Cargo.CODIGO, Cargo.CARGO, Cargo.CBO, Krdw9905.TIPOCARGO, "
                                         "Krdw9905.NUMVAGAS, Krdw9905.NIVELESC, Krdw9905.LEICRIA, Krdw9905.DATCRIA, "
                                         "Krdw9905.LEIREGJUR, Krdw9905.DATREGJUR, Krdw9905.LEIREGPREV, "
                                         "Krdw9905.DATREGPREV, Krdw9905.CODTCM\n"
                                         "FROM \"KRDDXX05.MMM\" Cargo\n"
                                         "LEFT OUTER JOIN \"KRDW9905.DBF\" Krdw9905 ON (Krdw9905.CODIGO = Cargo.CODIGO)\n") +
                              onde(CondicaoSelecaoSagres(m_c.selection.tribunal.rgSelecao, QStringLiteral("Cargo.OBS"))) +
                              QStringLiteral("ORDER BY Cargo.CODIGO"),
                          m_c.entityCode, m_c.mes()));
    Execucao e(*this, kArquivosSagres[6], arquivo,
               {QStringLiteral(" Iniciando Criação do Arquivo de Cargos ... Aguarde!!!"),
                QStringLiteral("ARQUIVO: Arquivo de Cargos"), 86},
               int(linhas.size()));
    Critica &k = e.critica;
    Registro r(kCAR, QStringLiteral("CAR"));
    for (const QVariantMap &l : linhas) {
        e.registro(v(l, "CODIGO") + QStringLiteral(" / ") + v(l, "CARGO"));
        // One Registro serves all rows, so it is cleared first; otherwise a field left out for an
        // error would keep the previous position's value.
        r.limpa();
        const QString codTcm = v(l, "CODTCM").trimmed();
        // CODTCM counts only when it is all digits; blank or mixed text falls back to the
        // position's own code, whose other characters digitos removes.
        const QString codigo = soDigitos(codTcm) ? codTcm : v(l, "CODIGO");
        if (const std::optional<qint64> n = inteiro(digitos(codigo)))
            r.numero("CODIGO", *n);
        else
            k.GravarCritica(1, QStringLiteral("CÓDIGO DO CARGO INVÁLIDO."));

        const QString tipo = v(l, "TIPOCARGO").trimmed();
        // all_of is true for an empty text, so a blank type is no error: it goes as 0. A character
        // outside 1-5 also gives 0, but with an error that keeps the record out.
        const bool tipoValido = std::all_of(tipo.cbegin(), tipo.cend(),
                                            [](QChar ch) { return ch >= QLatin1Char('1') && ch <= QLatin1Char('5'); });
        if (tipoValido && !tipo.isEmpty()) {
            r.numero("TIPO", tipo.toLongLong());
        } else {
            r.numero("TIPO", 0);
            if (!tipoValido)
                k.GravarCritica(1, QStringLiteral("TIPO CARGO [0]INVÁLIDO."));
        }

        const QString criacao = leiComAno(v(l, "LEICRIA"), dataDe(l.value(QStringLiteral("DATCRIA"))));
        if (criacao.isEmpty())
            k.GravarCritica(1, QStringLiteral("NÚMERO LEI CRIAÇÃO INVÁLIDO."));
        else
            r.texto("LEICRIA", criacao);

        if (v(l, "CARGO").trimmed().isEmpty())
            k.GravarCritica(1, QStringLiteral("TITULO/DENOMINAÇÃO CARGO INVÁLIDO."));
        else
            r.texto("CARGO", v(l, "CARGO"));

        if (const std::optional<qint64> n = inteiro(digitos(v(l, "CBO"))))
            r.numero("CBO", *n);
        else
            k.GravarCritica(1, QStringLiteral("CBO INVÁLIDO."));

        const QString nivel = v(l, "NIVELESC").trimmed();
        // Only the first digit counts, and soDigitos has already refused an empty text, so at(0)
        // exists. The table joins levels: 1 gives 1, 2 to 5 give 2, 6 and 7 give 3, 8 and 9 give
        // 4. Its entry 0 is never reached.
        if (soDigitos(nivel) && nivel.at(0) != QLatin1Char('0')) {
            static const int niveis[10] = {0, 1, 2, 2, 2, 2, 3, 3, 4, 4};
            r.numero("NIVEL", niveis[nivel.at(0).unicode() - u'0']);
        } else {
            k.GravarCritica(1, QStringLiteral("NIVEL ESCOLARIDADE INVÁLIDO."));
        }

        if (const std::optional<qint64> n = inteiro(v(l, "NUMVAGAS")))
            r.numero("VAGAS", *n);
        else
            k.GravarCritica(1, QStringLiteral("QUANTIDADE DE VAGAS INVÁLIDO."));

        const QString regime = leiComAno(v(l, "LEIREGJUR"), dataDe(l.value(QStringLiteral("DATREGJUR"))));
        if (regime.isEmpty())
            k.GravarCritica(1, QStringLiteral("NÚM DA LEI DE REGIME JURÍDICO INVÁLIDO."));
        else
            r.texto("LEIRJ", regime);
        const QString previdencia = leiComAno(v(l, "LEIREGPREV"), dataDe(l.value(QStringLiteral("DATREGPREV"))));
        if (previdencia.isEmpty())
            k.GravarCritica(1, QStringLiteral("NÚM DA LEI DE REGIME PREVIDENCIÁRIO INVÁLIDO."));
        else
            r.texto("LEIRP", previdencia);

        // The line must be built before the key, because the key is read back from its columns in
        // their final form.
        e.monta(r);
        const TTorvanTXT &t = e.txt;
        // The key is code, type and creation law, so a new title, CBO or number of vacancies alone
        // does not send the position again. grava is called even after errors, since it also
        // closes the record in the log.
        e.grava(QStringLiteral("CAR") + kQ + t.LerCampo(7, 8) + kP + t.LerCampo(15, 1) + kP + t.LerCampo(16, 8) + kQ,
                QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<< CARGOS NÃO INFORMADOS >>>>>>>>>>>>>>>>>>>>>>>>>>>>"));
    }
    e.conclui();
}

// Writes one line per person and not per registration, because the key is the CPF alone. The rows
// come in order of MATRICULA, so the first selected one without an error stands for the person,
// unless his CPF already went in another month.
void GeradorSagres::GerarArquivoSER(const QString &arquivo)
{
    const int rg = m_c.selection.tribunal.rgSelecao;
    const QString pessoal = AjustaNomeTabelas(QStringLiteral("\"KRDDXX01.MMM\" Pessoal"), m_c.entityCode, m_c.mes());
    const sql::Result linhas = m_c.connection->select(
        QStringLiteral("SELECT Pessoal.MATRICULA, Pessoal.NOME, Pessoal.CPF, Pessoal.DTNASC, Pessoal.SEXO, "
                       "Pessoal.CODIGOFUN\nFROM ") +
            pessoal +
            QStringLiteral("\nLEFT OUTER JOIN \"KRDW9915.DBF\" Krdw9915 ON (Krdw9915.MATRICULA = Pessoal.MATRICULA)\n") +
            onde(CondicaoSelecaoSagres(rg, QStringLiteral("Pessoal.OBS"))) + QStringLiteral("ORDER BY Pessoal.MATRICULA"));
    // The people with more than one bond that counts: not dismissed, not kept from the court and, when only
    // marked rows go, marked.
    QHash<QString, int> vinculos;
    {
        // Reads the whole month's table, not just the selection, so a second registration that was
        // not selected still counts.
        const sql::Result todos = m_c.connection->select(QStringLiteral("SELECT Pessoal.CPF, Pessoal.OBS FROM ") + pessoal);
        const int cCpf = coluna(todos, "CPF"), cObs = coluna(todos, "OBS");
        for (const QVariantList &l : todos.rows) {
            const QString obs = v(l, cObs);
            // The marks of the SQL condition are tested again here because this query has no
            // WHERE. DEMISSAO is tested only here: a dismissed registration can have its own line
            // but adds no bond.
            if (obs.contains(QLatin1String("DEMISSAO")) || obs.contains(QLatin1String("#N/TCM#")) ||
                (rg == 1 && !obs.contains(QLatin1String("/SAGRES"))))
                continue;
            ++vinculos[v(l, cCpf).trimmed()];
        }
    }
    Execucao e(*this, kArquivosSagres[7], arquivo,
               {QStringLiteral(" Iniciando Criação do Arquivo de Servidores ... Aguarde!!!"),
                QStringLiteral("ARQUIVO: Arquivo de Servidores"), 86},
               int(linhas.rows.size()));
    Critica &k = e.critica;
    Registro r(kSER, QStringLiteral("SER"));
    const ColunasServidor cs(linhas);
    const int cCodigoFun = coluna(linhas, "CODIGOFUN"), cNascimento = coluna(linhas, "DTNASC"),
              cSexo = coluna(linhas, "SEXO");
    for (const QVariantList &l : linhas.rows) {
        // The selection is applied here and not in the query. A skipped row still advances the
        // progress, as the maximum given to Execucao counts it.
        if (!m_selecionado.contains(v(l, cs.matricula).trimmed())) {
            e.avanca();
            continue;
        }
        e.registro(cabecalhoServidor(l, cs));
        r.limpa();
        QString codigo = v(l, cCodigoFun).trimmed();
        // Without a CODIGOFUN the registration serves, less its dash: "1234-5" gives 12345.
        if (codigo.isEmpty())
            codigo = v(l, cs.matricula).trimmed().remove(u'-');
        if (const std::optional<qint64> n = inteiro(codigo); n && !codigo.isEmpty())
            r.numero("CODIGO", *n);
        else
            k.GravarCritica(1, QStringLiteral("MATRICULA DO SERVIDOR NÃO INFORMADA."));
        if (v(l, cs.nome).trimmed().isEmpty())
            k.GravarCritica(1, QStringLiteral("NOME DO SEVIDOR INVÁLIDO."));
        else
            r.texto("NOME", v(l, cs.nome));
        const QString cpf = v(l, cs.cpf);
        campoCPF(r, "CPF", k, cpf);
        const QDate nascimento = dataDe(l.value(cNascimento));
        if (semData(nascimento))
            k.GravarCritica(1, QStringLiteral("DATA NASCIMENTO NÃO INFORMADA."));
        else
            r.texto("NASCIMENTO", ddmmyyyy(nascimento));
        const QString sexo = v(l, cSexo).trimmed();
        if (sexo == QLatin1String("1") || sexo == QLatin1String("2"))
            r.texto("SEXO", sexo == QLatin1String("1") ? QStringLiteral("M") : QStringLiteral("F"));
        else
            k.GravarCritica(1, QStringLiteral("SEXO INVÁLIDO."));
        // Two or more counted registrations give S. A CPF that was not counted, as when its only
        // row is marked DEMISSAO, reads as 0 and gives N.
        r.texto("VINCULOS", vinculos.value(cpf.trimmed()) > 1 ? QStringLiteral("S") : QStringLiteral("N"));
        e.monta(r);
        e.grava(QStringLiteral("SER") + kQ + e.txt.LerCampo(85, 11) + kQ,
                QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<< SERVIDORES NÃO INFORMADOS >>>>>>>>>>>>>>>>>>>>>>>>>>>>"));
    }
    e.conclui();
}

// Writes up to two kinds of line for a servant: the act of admission, when no SCA line of his CPF
// is known yet, and then the personnel acts of the month. Both are built in one Registro and share
// its CPF and CARGO.
void GeradorSagres::GerarArquivoSCA(const QString &arquivo)
{
    const sql::Result linhas = m_c.connection->select(
        AjustaNomeTabelas(
            QStringLiteral("SELECT Pessoal.MATRICULA, Pessoal.NOME, Pessoal.CPF, Pessoal.FUNCAO, Pessoal.SISTEMA, "
                           "Krdw9905.CODTCM, Krdw9915.NUMDECRETO, Krdw9915.DTREINGRES, Krdw9915.DTDECRETO\n"
                           "FROM \"KRDDXX01.MMM\" Pessoal\n"
                           "LEFT OUTER JOIN \"KRDDXX05.MMM\" Cargo ON (Cargo.CODIGO = Pessoal.FUNCAO)\n"
                           "LEFT OUTER JOIN \"KRDW9905.DBF\" Krdw9905 ON (Krdw9905.CODIGO = Cargo.CODIGO)\n"
                           "LEFT OUTER JOIN \"KRDW9915.DBF\" Krdw9915 ON (Krdw9915.MATRICULA = Pessoal.MATRICULA)\n") +
                onde(CondicaoSelecaoSagres(m_c.selection.tribunal.rgSelecao, QStringLiteral("Pessoal.OBS"))) +
                QStringLiteral("ORDER BY Pessoal.MATRICULA"),
            m_c.entityCode, m_c.mes()));
    // The month's leaves, by servant: their rows of `ra`.
    QHash<QString, QList<const QVariantList *>> afastamentos;
    // afastamentos holds pointers into the rows of this result, so ra must stay alive and
    // unchanged until the loop over the servants ends.
    const sql::Result ra = m_c.connection->select(
        QStringLiteral("SELECT MATRICULA, ANOREF, MESREF, CODAFAST, DTINICIO, DTFIM, DTRETORNO, MOTIVO, OBS, DTPUBLIC, "
                       "NUMDECRETO, TEMPSERV, CODTIPOATO FROM \"KRDW9917.DBF\" Krdw9917 "
                       "WHERE (ANOREF = :ANO) AND (MESREF = :MES) ORDER BY ANOREF, MESREF"),
        {{QStringLiteral("ANO"), m_c.year}, {QStringLiteral("MES"), m_c.numeroMes()}});
    const int aMatricula = coluna(ra, "MATRICULA"), aPublicacao = coluna(ra, "DTPUBLIC"),
              aDecreto = coluna(ra, "NUMDECRETO"), aTipoAto = coluna(ra, "CODTIPOATO");
    for (const QVariantList &a : ra.rows)
        afastamentos[v(a, aMatricula).trimmed()] << &a;

    // Must come before comAdmissao is read: the constructor takes this month's SCA lines out of
    // the store. Otherwise a month generated again would find its own admissions there and leave
    // them out.
    Execucao e(*this, kArquivosSagres[8], arquivo,
               {QStringLiteral(" Iniciando Criação do Arquivo de Servidor Cargo ... Aguarde!!!"),
                QStringLiteral("ARQUIVO: Arquivo de Servidor Cargo"), 86},
               int(linhas.rows.size()));
    // The people whose first position act was ever sent: the CPF (characters 5-15) of every SCA line of the
    // line store, as the run's store holds them (this month's already taken out).
    ChavesLinhas comAdmissao = armazem().chaves(QStringLiteral("SCA"), 5, 11);

    const PrintSettings &cfg = m_c.config;
    // The lists are tried in this order and the first that contains the servant's SISTEMA gives
    // the act type, so the order decides when a bond stands in two lists.
    const std::pair<const QString *, const char *> tiposAdmissao[] = {
        {&cfg.EditEfetivo_Econtas, "01"},     {&cfg.EditComis_Econtas, "02"},        {&cfg.EditInativo_Econtas, "03"},
        {&cfg.EditPensionista_Econtas, "08"}, {&cfg.EditTemporarioCV_Econtas, "16"}};
    Critica &k = e.critica;
    Registro r(kSCA, QStringLiteral("SCA"));
    // Reads the line as last built, so monta must run before it. "SCA" and the quote take
    // characters 1-4, which puts the CPF at 5-15, where comAdmissao looks for it. Type and date
    // are not part of the key.
    auto chave = [&e] {
        const TTorvanTXT &t = e.txt;
        return QStringLiteral("SCA") + kQ + t.LerCampo(7, 11) + kP + t.LerCampo(18, 8) + kP + t.LerCampo(26, 8) + kQ;
    };
    auto numeroAto = [](const QString &texto) {
        const std::optional<qint64> n = inteiro(texto);
        // Zero stands for a blank or non-numeric act, which the callers report as an invalid
        // number.
        return n.value_or(0);
    };
    const ColunasServidor cs(linhas);
    const int cCodTcm = coluna(linhas, "CODTCM"), cFuncao = coluna(linhas, "FUNCAO"),
              cSistema = coluna(linhas, "SISTEMA"), cDecreto = coluna(linhas, "NUMDECRETO"),
              cReingresso = coluna(linhas, "DTREINGRES"), cDataDecreto = coluna(linhas, "DTDECRETO");
    for (const QVariantList &l : linhas.rows) {
        const QString matricula = v(l, cs.matricula).trimmed();
        if (!m_selecionado.contains(matricula)) {
            e.avanca();
            continue;
        }
        e.registro(cabecalhoServidor(l, cs));
        // Cleared once per servant, not per act: CPF and CARGO set below must last for all his
        // lines.
        r.limpa();
        campoCPF(r, "CPF", k, v(l, cs.cpf));
        const QString codTcm = v(l, cCodTcm).trimmed();
        // FUNCAO serves only when CODTCM is blank. A CODTCM that is no number is an error here and
        // does not fall back, unlike in the positions file.
        if (const std::optional<qint64> n = inteiro(codTcm.isEmpty() ? v(l, cFuncao) : codTcm))
            r.numero("CARGO", *n);
        else
            k.GravarCritica(1, QStringLiteral("CODIGO CARGO INVÁLIDO."));
        // This first build is only to read the CPF back as the eleven characters the stored keys
        // hold; the act fields come later and the line is built again.
        e.monta(r);
        const QString cpf = e.txt.LerCampo(7, 11);

        if (!comAdmissao.contem(cpf)) {
            // The admission act: the first position act of the person.
            const QString sistema = v(l, cSistema).trimmed();
            QString tipo;
            // A blank SISTEMA is ruled out inside the loop, because contains would find an empty
            // text in any list.
            for (const auto &[lista, codigo] : tiposAdmissao)
                if (!sistema.isEmpty() && lista->contains(sistema)) {
                    tipo = QLatin1String(codigo);
                    break;
                }
            if (tipo.isEmpty())
                k.GravarCritica(1, QStringLiteral("TIPO DO ATO DA ADMISSÃO NÃO INFORMADO."));
            r.texto("TIPOATO", tipo);
            // The admission's number fills all eight columns and has no year: act 57 gives
            // "00000057". The month's acts below use four digits and the year.
            const QString numero =
                QStringLiteral("%1").arg(numeroAto(v(l, cDecreto)), 8, 10, QLatin1Char('0'));
            if (numeroAto(v(l, cDecreto)) == 0)
                k.GravarCritica(1, QStringLiteral("NUM ATO [") + numero + QStringLiteral("]INVÁLIDO."));
            r.texto("ATO", numero);
            QDate data = dataDe(l.value(cReingresso));
            if (semData(data))
                data = dataDe(l.value(cDataDecreto));
            if (semData(data))
                k.GravarCritica(1, QStringLiteral("DATA DA PUBLICAÇÃO INVÁLIDA."));
            r.texto("DATA", ddmmyyyy(data));
            e.monta(r);
            // The CPF is noted only when the line was written, so after a refused one another
            // registration of the same person can still bring the admission.
            if (e.grava(chave(), QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<< SERVIDOR_CARGO ATO DE ADMISSÃO NÃO "
                                                "INFORMADO >>>>>>>>>>>>>>>>>>>>>>>>>>>>")))
                comAdmissao.adiciona(cpf);
        }

        // The personnel acts of the month; an error of this servant keeps every later act out.
        for (const QVariantList *a : afastamentos.value(matricula)) {
            const QDate publicacao = dataDe(a->value(aPublicacao));
            const qint64 n = numeroAto(v(*a, aDecreto));
            // Act 57 published in 2009 gives "00572009". Without a date the year is left out, and
            // the missing date is reported below as an error.
            const QString numero = (QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) +
                                    (semData(publicacao) ? QString() : publicacao.toString(QStringLiteral("yyyy"))))
                                       .left(8);
            if (n == 0)
                k.GravarCritica(1, QStringLiteral("NUM ATO [") + numero + QStringLiteral("]INVÁLIDO."));
            r.texto("ATO", numero);
            r.texto("TIPOATO", v(*a, aTipoAto));
            if (semData(publicacao))
                k.GravarCritica(1, QStringLiteral("DATA DA PUBLICAÇÃO INVÁLIDA."));
            r.texto("DATA", ddmmyyyy(publicacao));
            e.monta(r);
            e.grava(chave(), QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<< SERVIDOR_CARGO ATO PESSOAL NÃO INFORMADO "
                                            ">>>>>>>>>>>>>>>>>>>>>>>>>>>>"));
        }
    }
    e.conclui();
}

// Pairs the selected servants with their departments. The name comes from the month's KRDDXX06
// through an outer join, so a servant whose department is missing there is still returned and ends
// as an error for the empty name.
void GeradorSagres::GerarArquivoLOT(const QString &arquivo)
{
    const sql::Result linhas = m_c.connection->select(
        AjustaNomeTabelas(QStringLiteral("SELECT Pessoal.MATRICULA, Pessoal.NOME, Pessoal.CPF, Pessoal.LOTACAO, "
                                         "Lotacao.DESCRICAO\n"
                                         "FROM \"KRDDXX01.MMM\" Pessoal\n"
                                         "LEFT OUTER JOIN \"KRDDXX06.MMM\" Lotacao ON (Lotacao.CODIGO = Pessoal.LOTACAO)\n") +
                              onde(CondicaoSelecaoSagres(m_c.selection.tribunal.rgSelecao, QStringLiteral("Pessoal.OBS"))) +
                              QStringLiteral("ORDER BY Pessoal.MATRICULA"),
                          m_c.entityCode, m_c.mes()));
    const ReferenciasSIM &ref = referencias();
    Execucao e(*this, kArquivosSagres[9], arquivo,
               {QStringLiteral(" Iniciando Criação do Arquivo de Lotação ... Aguarde!!!"),
                QStringLiteral("ARQUIVO: Arquivo de Lotação"), 86},
               int(linhas.rows.size()));
    Critica &k = e.critica;
    Registro r(kLOT, QStringLiteral("LOT"));
    const ColunasServidor cs(linhas);
    const int cLotacao = coluna(linhas, "LOTACAO"), cDescricao = coluna(linhas, "DESCRICAO");
    for (const QVariantList &l : linhas.rows) {
        if (!m_selecionado.contains(v(l, cs.matricula).trimmed())) {
            e.avanca();
            continue;
        }
        e.registro(cabecalhoServidor(l, cs));
        r.limpa();
        campoCPF(r, "CPF", k, v(l, cs.cpf));
        const QString lotacao = v(l, cLotacao).trimmed();
        // The same department is asked for twice: with 1 for the code of UNIDADE here and with 0
        // for that of ORGAO below. An answer that is no whole number is an error.
        if (const std::optional<qint64> n = inteiro(ref.CodigoOrgao(lotacao, 1, FormaOrgao::Sagres)))
            r.numero("UNIDADE", *n);
        else
            k.GravarCritica(1, QStringLiteral("CÓDIGO DA UNIDADE INVÁLIDO."));
        if (v(l, cDescricao).trimmed().isEmpty())
            k.GravarCritica(1, QStringLiteral("DENOMINACAO DA UNIDADE INVÁLIA."));
        else
            r.texto("DENOMINACAO", v(l, cDescricao));
        if (const std::optional<qint64> n = inteiro(ref.CodigoOrgao(lotacao, 0, FormaOrgao::Sagres)))
            r.numero("ORGAO", *n);
        else
            k.GravarCritica(1, QStringLiteral("CÓDIGO DA UNIDADE INVÁLIDO."));
        e.monta(r);
        // The key is CPF and UNIDADE, so a servant is sent again when he moves to a unit not yet
        // sent for him. A return to a unit sent in another month, or a change of ORGAO or
        // DENOMINACAO alone, adds no line.
        e.grava(QStringLiteral("LOT") + kQ + e.txt.LerCampo(7, 11) + kP + e.txt.LerCampo(18, 5) + kQ,
                QStringLiteral("<<<<<<<<<<<<<<<<<<<<<<<<<<< LOTAÇÃO NÃO INFORMADO >>>>>>>>>>>>>>>>>>>>>>>>>>>>"));
    }
    e.conclui();
}

} // namespace krd::files::court
