/*
 * Keeps the particulars of the party responsible for the generated files as labelled lines inside
 * the installation text, and checks them before a file is made. One table pairs a label with a
 * member, and both reading and writing walk it, so the two directions agree on the format. Saving
 * starts in mantemResponsavel, which compares against the lines held in memory and, on a
 * difference, has gravaResponsavel rewrite TORVAN.INI and refresh that memory. The check,
 * confereResponsavel, touches no stored state and refuses by throwing.
 */
#include "files/statutory/responsavel_arquivos.h"

#include "common/checkdigits.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/settings_imp.h"
#include "data/principal.h"
#include "files/bank/arquivo_banco.h"
#include "files/contexto.h"
#include "platform/shell/pathmap.h"

#include <QDir>
#include <QFileInfo>

namespace krd::files::statutory {

namespace {

using R = selection::ResponsavelArquivos;

struct Item {
    const char *rotulo;
    QString R::*membro;
};

// The labels are part of the stored format: after renaming one, lines already saved under the old
// label are no longer found and the item reads as empty.
const Item kItens[] = {
    {"NOME", &R::nome},
    {"CARGO", &R::cargo},
    {"DATA", &R::data},
    {"CNPJ", &R::cnpj},
    {"RAZÃO SOCIAL", &R::razaoSocial},
    {"LOGRADOURO", &R::logradouro},
    {"NÚMERO", &R::numero},
    {"COMPLEMENTO", &R::complemento},
    {"BAIRRO", &R::bairro},
    {"CEP", &R::cep},
    {"CÓDIGO DO MUNICÍPIO", &R::codigoMunicipio},
    {"MUNICÍPIO", &R::municipio},
    {"UF", &R::uf},
    {"DDD", &R::ddd},
    {"FONE", &R::fone},
    {"FAX", &R::fax},
    {"E-MAIL", &R::email},
};

QString rotulo(const Item &i)
{
    return QStringLiteral("= RESPONSÁVEL ") + QString::fromUtf8(i.rotulo);
}

// The line of an item: the one whose text ends with the item's label.
qsizetype linhaDo(const QStringList &instalacao, const Item &i)
{
    // The whole "= RESPONSÁVEL " prefix takes part in the match, so "MUNICÍPIO" does not catch the
    // line of "CÓDIGO DO MUNICÍPIO". With duplicates the first line counts, for reading and
    // writing alike.
    const QString r = rotulo(i);
    for (qsizetype n = 0; n < instalacao.size(); ++n)
        if (instalacao[n].trimmed().endsWith(r))
            return n;
    return -1;
}

} // namespace

selection::ResponsavelArquivos leResponsavel(const QStringList &instalacao)
{
    R r;
    for (const Item &i : kItens) {
        const qsizetype n = linhaDo(instalacao, i);
        if (n >= 0) {
            const QString linha = instalacao[n].trimmed();
            // Cuts the label off the end: "SP= RESPONSÁVEL UF" has 18 characters, the label 16,
            // which leaves "SP". An item without a line stays empty.
            r.*i.membro = linha.left(linha.size() - rotulo(i).size()).trimmed();
        }
    }
    return r;
}

void guardaResponsavel(QStringList &instalacao, const selection::ResponsavelArquivos &r)
{
    for (const Item &i : kItens) {
        // A line break would split the item; the value keeps one line.
        QString valor = r.*i.membro;
        valor.replace(u'\r', u' ').replace(u'\n', u' ');
        // An empty value is written too, as the bare label, so that clearing an item replaces its
        // former value.
        const QString linha = valor.trimmed() + rotulo(i);
        const qsizetype n = linhaDo(instalacao, i);
        if (n >= 0)
            instalacao[n] = linha;
        else
            instalacao << linha;
    }
}

// On failure returns false with the operator's message in `erro`, which must not be null.
bool gravaResponsavel(TPrincipal &principal, const selection::ResponsavelArquivos &r, QString *erro)
{
    const QString gravada = principal.ParametrosAcesso[3];
    const QString raiz = gravada.isEmpty() ? principal.PastaRaiz : shell::pathMap().toLocal(gravada);
    const QString ins = shell::resolveCase(QDir(raiz).filePath(QStringLiteral("INS")));
    if (!QFileInfo(ins).isDir()) {
        *erro = QStringLiteral("O responsável pelos arquivos não pode ser guardado: a pasta <%1> não existe.")
                    .arg(ins);
        return false;
    }
    const QString arquivo = shell::resolveCase(ins + QStringLiteral("/TORVAN.INI"));
    try {
        // The assignment happens only when mudaArquivo returns; a FileError skips it.
        principal.MemoInstalacao = imp::mudaArquivo(arquivo, principal.MemoInstalacao,
                                                    [&](QStringList &linhas) { guardaResponsavel(linhas, r); });
    } catch (const FileError &e) {
        *erro = QStringLiteral("O responsável pelos arquivos não pode ser guardado: ") + e.message();
        return false;
    }
    return true;
}

void mantemResponsavel(const selection::ResponsavelArquivos &r)
{
    if (!Frm_Principal || r == leResponsavel(Frm_Principal->MemoInstalacao))
        return;
    QString erro;
    // A failed save is only shown, not thrown, so the caller carries on.
    if (!gravaResponsavel(*Frm_Principal, r, &erro))
        Mensagem(4, erro);
}

void confereResponsavel(const selection::ResponsavelArquivos &r, const QString &arquivo)
{
    // Faults are gathered first, so one refusal names them all.
    QStringList faltas;
    auto exige = [&](const QString &valor, const char *item) {
        if (valor.trimmed().isEmpty())
            faltas << QString::fromUtf8(item) + QStringLiteral(" não informado");
    };
    exige(r.nome, "nome");
    const QString cnpj = ProblemaCNPJ(r.cnpj);
    if (!cnpj.isEmpty())
        faltas << QStringLiteral("CNPJ ") + cnpj;
    const QString data = r.data.trimmed();
    if (data.isEmpty())
        faltas << QStringLiteral("data não informada");
    else if (!bank::dataValida(data))
        faltas << QStringLiteral("data \"%1\" não é uma data válida (DDMMAAAA)").arg(data);
    exige(r.logradouro, "logradouro");
    exige(r.bairro, "bairro");
    exige(r.cep, "CEP");
    exige(r.municipio, "município");
    exige(r.uf, "UF");
    if (!faltas.isEmpty())
        throw Recusa(QStringLiteral("O arquivo %1 não foi gerado: corrija os dados do responsável pelo arquivo (%2).")
                         .arg(arquivo, faltas.join(QStringLiteral("; "))));
}

} // namespace krd::files::statutory
