#include "startup/opcoes_acesso.h"

#include "common/messages.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/pathmap.h"
#include "platform/shell/processo.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace krd {

QString RecusaNomePasta(const QString &nome)
{
    if (nome.isEmpty())
        return QStringLiteral("O Nome da PASTA deve ser informado");
    if (nome.size() > kMaxNomePasta)
        return QStringLiteral("O Nome da PASTA não pode ter mais de 08 caracteres");
    // A plain name inside the work folders: never a path that leaves them.
    static const QRegularExpression invalido(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    if (nome.contains(invalido) || nome == QStringLiteral(".") || nome == QStringLiteral("..") ||
        nome.trimmed() != nome)
        return QStringLiteral("O Nome da PASTA deve ser um nome simples, sem barras, dois-pontos ou \"..\"");
    return {};
}

CopiaPasta CopiaArquivos(const QString &origem, const QString &destino,
                         const std::function<void(const QString &)> &status,
                         const std::function<void(const QString &)> &falha)
{
    CopiaPasta r;
    const QDir dir(origem);
    const QStringList arquivos = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &nome : arquivos) {
        if (status)
            status(nome);
        const QString de = dir.filePath(nome);
        const QString para = QDir(destino).filePath(nome);
        if (QFileInfo::exists(para) || QFileInfo::exists(xbase::resolvePath(destino, nome)))
            continue; // never over an existing file
        if (QFile::copy(de, para)) {
            ++r.copiados;
        } else {
            const QString texto = QStringLiteral("Erro ao copiar ") + de + QStringLiteral(" para ") + para;
            r.falhas << texto;
            if (falha)
                falha(texto);
        }
    }
    return r;
}

bool ProgramaAntigoConfigurado()
{
    return !qEnvironmentVariable(kVariavelProgramaAntigo).trimmed().isEmpty();
}

ComandoExterno ComandoProgramaAntigo(const QString &linhaComando)
{
    ComandoExterno c;
    c.programa = qEnvironmentVariable(kVariavelProgramaAntigo).trimmed();
    if (c.programa.isEmpty())
        return c;
    const QStringList palavras = linhaComando.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!palavras.isEmpty()) {
        const QString local = shell::pathMap().toLocal(palavras.first());
        c.argumentos << (local.isEmpty() ? palavras.first() : local);
        c.argumentos << palavras.mid(1);
    }
    const QString chave = qEnvironmentVariable(kVariavelChaveAntigo).trimmed();
    if (!chave.isEmpty())
        c.argumentos << chave;
    return c;
}

QString ArquivoAjuda(bool novaEstrutura, const QString &pastaPrograma)
{
    const QString nome = QStringLiteral("HELPKRD.HLP");
    if (!novaEstrutura)
        return xbase::resolvePath(shell::resolveCase(pastaPrograma), nome);
    const QString pasta = QDir::fromNativeSeparators(pastaPrograma);
    const qsizetype exe = pasta.toUpper().indexOf(QStringLiteral("/EXE"));
    if (exe < 0)
        return {};
    return xbase::resolvePath(shell::resolveCase(pasta.left(exe + 1) + QStringLiteral("HLP")), nome);
}

bool AbreAjuda(const QString &arquivo)
{
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
        Mensagem(3, QStringLiteral("Arquivo de HELP não Encontrado"));
        return false;
    }
    QString visualizador = qEnvironmentVariable(kVariavelAjuda).trimmed();
    if (visualizador.isEmpty())
        visualizador = QStringLiteral("xdg-open");
    if (!shell::processStarter().startDetached(visualizador, {arquivo}, QFileInfo(arquivo).absolutePath())) {
        Mensagem(6, QStringLiteral("Não foi possível abrir a ajuda com ") + visualizador +
                        QStringLiteral(" (configure o visualizador em KRD_AJUDA)"));
        return false;
    }
    return true;
}

bool CriaAtalho(const QString &nome, const QStringList &comando, int pastaEspecial)
{
    // The desktop (0) is the only special folder the program asks for.
    (void)pastaEspecial;
    const QString pasta = shell::desktopFolder();
    QString erro;
    const QString trabalho = comando.isEmpty() ? QString() : QFileInfo(comando.first()).absolutePath();
    switch (shell::writeDesktopEntry(pasta, nome, comando, trabalho, &erro)) {
    case shell::DesktopEntryResult::Created:
        return true;
    case shell::DesktopEntryResult::Exists:
        ShowMessage(QStringLiteral("Atalho já existe!"));
        return false;
    case shell::DesktopEntryResult::Failed:
        ShowMessage(erro);
        return false;
    }
    return false;
}

bool ApagarArquivo(const QString &pasta, const QString &tabela)
{
    for (;;) {
        try {
            auto t = xbase::Table::open(xbase::resolvePath(pasta, tabela), xbase::OpenMode::Exclusive);
            t->pack();
            return true;
        } catch (const std::exception &) {
            if (Mensagem(6, QStringLiteral("Necessário Abertura Exclusiva!")) == 1)
                return false;
        }
    }
}

} // namespace krd
