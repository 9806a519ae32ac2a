/*
 * Turns the text an operator typed into a path the program may write, or into the reason it may
 * not. The recusa functions only return that reason; arquivoDoOperador is the one that speaks to
 * the operator, first telling a refusal, then asking before an existing file is replaced. Check
 * and result both go through caminhoDoOperador, so the path returned is the path that was checked.
 * Folders are compared with their links resolved, and no file is opened or created here.
 */
#include "common/arquivo_operador.h"

#include "common/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace krd {

namespace {

// The path with its links resolved, as far as it exists (a file not there yet: its folder's and the name).
QString real(const QString &caminho)
{
    const QFileInfo f(caminho);
    const QString c = f.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, which leads to the climb below.
    if (!c.isEmpty())
        return c;
    const QString pasta = f.absolutePath();
    // Ends the recursion at the root, whose folder is itself. With /home/ana a link to /dados/ana
    // and no folder novo in it, /home/ana/novo/x.txt becomes /dados/ana/novo/x.txt.
    if (pasta == caminho || pasta.isEmpty())
        return QDir::cleanPath(f.absoluteFilePath());
    return QDir::cleanPath(real(pasta) + QLatin1Char('/') + f.fileName());
}

bool dentroDe(const QString &caminho, const QString &pasta)
{
    // A blank folder holds nothing, so a blank pastaBanco refuses no name.
    if (pasta.trimmed().isEmpty())
        return false;
    const QString base = real(pasta);
    const QString alvo = real(caminho);
    // The added slash keeps /dados/banco2/x from counting as inside /dados/banco; the root already
    // ends in one.
    return alvo == base || alvo.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}

} // namespace

QString caminhoDoOperador(const QString &digitado, const QString &pastaBase)
{
    const QString t = digitado.trimmed();
    return QDir::cleanPath(QDir::isAbsolutePath(t) ? t : QDir(pastaBase).absoluteFilePath(t));
}

QString recusaNomeNaPasta(const QString &pasta, const QString &nome)
{
    const QString n = nome.trimmed();
    // A separator or ".." would lead out of the chosen folder once the two are joined.
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) ||
        n.contains(QLatin1Char(':')) || n == QLatin1String(".") || n == QLatin1String(".."))
        return QStringLiteral("Nome de arquivo inválido: \"%1\". Informe apenas o nome do arquivo.").arg(nome);
    if (pasta.trimmed().isEmpty() || !QFileInfo(pasta.trimmed()).isDir())
        return QStringLiteral("A pasta \"%1\" não existe.").arg(pasta.trimmed());
    return QString();
}

QString recusaArquivoDoOperador(const QString &digitado, const QString &pastaBanco, const QString &pastaBase)
{
    const QString t = digitado.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Informe o nome do arquivo.");
    // Runs on the trimmed text, so a line break at either end is dropped and only an inner one
    // refused.
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("O nome do arquivo não pode ter caracteres de controle (como a quebra de "
                                  "linha): ") +
                   QString(t).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString caminho = caminhoDoOperador(t, pastaBase);
    const QFileInfo info(caminho);
    // Tested on the typed text because cleanPath removes the final slash from caminho.
    bool sistema = t.endsWith(QLatin1Char('/'));
    for (const char *pasta : {"/dev", "/proc", "/sys"})
        sistema = sistema || dentroDe(caminho, QLatin1String(pasta));
    // A name not there yet passes, and so does a link to a missing file, which the link tests
    // below then judge.
    if (sistema || (info.exists() && !info.isFile()))
        return QStringLiteral("O local digitado não é um arquivo: ") + caminho;
    // A link is judged by where it leads, even when that file is not there yet.
    if (dentroDe(caminho, pastaBanco) || (info.isSymLink() && dentroDe(info.symLinkTarget(), pastaBanco)))
        return QStringLiteral("O arquivo não pode ser gravado na pasta do banco de dados: ") + caminho;
    // The writer never follows a link: what the operator named would stay, and a file elsewhere change.
    if (info.isSymLink())
        return QStringLiteral("O arquivo %1 é um link simbólico (atalho) para %2 e não será substituído. "
                              "Informe outro nome de arquivo.")
            .arg(caminho, info.symLinkTarget());
    return QString();
}

QString arquivoDoOperador(const QString &digitado, const QString &pastaBanco, const QString &pastaBase)
{
    if (const QString recusa = recusaArquivoDoOperador(digitado, pastaBanco, pastaBase); !recusa.isEmpty()) {
        Mensagem(4, recusa);
        return QString();
    }
    const QString caminho = caminhoDoOperador(digitado, pastaBase);
    // The question names the file that would be replaced, through whatever links its folders are.
    if (QFileInfo::exists(caminho) &&
        Mensagem(11, QStringLiteral("O arquivo ") + real(caminho) + QStringLiteral(" já existe. Deseja substituí-lo?")) !=
            mrYes)
        return QString();
    return caminho;
}

QString pastaPropostaArquivos()
{
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may name a documents folder that was never created, hence the isDir test.
    return !documentos.isEmpty() && QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

} // namespace krd
