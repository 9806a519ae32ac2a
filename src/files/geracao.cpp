/*
 * Runs a generation and settles where its files go and whether they stay. executaGeracao wraps the
 * whole run and turns a Recusa thrown anywhere inside it into a message and a false result. The
 * path helpers throw such refusals, so they are meant to be called within it, before the output is
 * opened; concluiArquivo comes last.
 */
#include "files/geracao.h"

#include "common/arquivo_operador.h"
#include "common/messages.h"
#include "common/torvantxt.h"
#include "platform/xbase/io.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace krd::files {

bool executaGeracao(const Context &c, const std::function<void()> &gera)
{
    // Its destructor clears the progress on each way out, including exceptions that are not caught
    // here.
    struct LimpaProgresso {
        const Context &c;
        ~LimpaProgresso() { c.progress(QString(), 3, 0); }
    } limpa{c};
    if (!c.folder.isEmpty())
        xbase::io::defineModoSigiloso(xbase::io::modoDasTabelas(c.folder));
    try {
        gera();
        return true;
    } catch (const Recusa &r) {
        Mensagem(4, r.mensagem());
        return false;
    }
}

bool concluiArquivo(TTorvanTXT &txt, const QString &caminho, bool removeSemLinhas)
{
    // Read while the writer is still open. The removal waits until after closing, so if
    // FecharArquivo() throws, the file under that name is not deleted.
    const bool vazio = txt.linhasGravadas() == 0;
    txt.FecharArquivo();
    if (removeSemLinhas && vazio) {
        QFile::remove(caminho);
        return false;
    }
    return true;
}

QString arquivoDaPagina(const Context &c, const QString &pasta, const QString &nome)
{
    if (const QString recusa = recusaNomeNaPasta(pasta, nome); !recusa.isEmpty())
        throw Recusa(recusa);
    const QString p = pasta.trimmed();
    const QString arquivo = arquivoDoOperador(QDir(p).filePath(nome.trimmed()), c.folder, p);
    if (arquivo.isEmpty())
        throw SilentAbort();
    return arquivo;
}

QString pastaNoBanco(const Context &c, const QString &relativa)
{
    QString pasta = QDir(c.folder).absolutePath();
    for (const QString &parte : relativa.split(u'/', Qt::SkipEmptyParts)) {
        pasta += u'/' + parte;
        struct stat st {};
        // lstat looks at the entry itself, not at what a link points to. For "SIM/202403" this
        // checks SIM first, then 202403 inside it.
        if (::lstat(QFile::encodeName(pasta).constData(), &st) != 0) {
            // EEXIST means the entry appeared between the two calls; it is accepted here and
            // examined below like an existing one.
            if (::mkdir(QFile::encodeName(pasta).constData(), 0777) != 0 && errno != EEXIST)
                throw Recusa(QStringLiteral("Não foi possível criar a pasta %1: %2")
                                 .arg(QDir::toNativeSeparators(pasta), QString::fromLocal8Bit(std::strerror(errno))));
            // Mode 0 is no directory, so an entry that cannot be examined is refused by the next
            // test.
            if (::lstat(QFile::encodeName(pasta).constData(), &st) != 0)
                st.st_mode = 0;
        }
        if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
            throw Recusa(QStringLiteral("%1 não é uma pasta comum da pasta do banco de dados (é um link simbólico "
                                        "ou um arquivo). Nenhum arquivo foi gravado; remova-o e gere novamente.")
                             .arg(QDir::toNativeSeparators(pasta)));
    }
    return pasta + u'/';
}

QString caminhoCriticas(const Context &c, const QString &tipo)
{
    return pastaNoBanco(c, QStringLiteral("CRITICAS")) + tipo + u'_' + c.anoMes() + QStringLiteral(".TXT");
}

} // namespace krd::files
