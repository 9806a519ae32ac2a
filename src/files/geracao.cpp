#include "files/geracao.h"

#include "common/arquivo_operador.h"
#include "common/messages.h"
#include "common/torvantxt.h"

#include <QDir>
#include <QFile>

namespace krd::files {

bool executaGeracao(const Context &c, const std::function<void()> &gera)
{
    struct LimpaProgresso {
        const Context &c;
        ~LimpaProgresso() { c.progress(QString(), 3, 0); }
    } limpa{c};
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

QString caminhoCriticas(const Context &c, const QString &tipo)
{
    const QString pasta = c.folder + QStringLiteral("CRITICAS/");
    QDir().mkpath(pasta);
    return pasta + tipo + u'_' + c.anoMes() + QStringLiteral(".TXT");
}

} // namespace krd::files
