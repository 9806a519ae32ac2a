#include "startup/backup.h"

#include "common/settings_imp.h"
#include "data/bloqueio_banco.h"
#include "data/catalog.h"
#include "data/principal.h"
#include "data/recuperacao.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace krd {

namespace {

// The users file: a folder without it is not a database the login could open.
const QString kArquivoUsuarios = QStringLiteral("KRDD9904.DBF");
const QString kRegistroEntidade = QStringLiteral("KRDD9903.DBF");

QString semBarraFinal(QString pasta)
{
    while (pasta.size() > 1 && pasta.endsWith(QLatin1Char('/')))
        pasta.chop(1);
    return pasta;
}

QString semBranco(const QString &texto)
{
    return TPrincipal::RetiraCaracter(texto, QLatin1Char(' '), QLatin1Char('_'));
}

ResultadoOperacao recusa(const QString &mensagem)
{
    ResultadoOperacao r;
    r.mensagem = mensagem;
    return r;
}

ResultadoOperacao doArquivo(const shell::ZipResult &z, const QString &contexto)
{
    ResultadoOperacao r;
    r.ok = z.ok();
    r.cancelado = z.status == shell::ZipResult::Cancelled;
    r.arquivos = z.files;
    if (!r.ok)
        r.mensagem = r.cancelado ? QStringLiteral("Operação cancelada. ") + contexto
                                 : z.error + QLatin1Char(' ') + contexto;
    return r;
}

// Whether `caminho` lies inside the folder `pasta` (links resolved where the paths exist).
bool dentroDe(const QString &caminho, const QString &pasta)
{
    auto real = [](const QString &p) {
        const QFileInfo info(p);
        const QString canonico = info.canonicalFilePath();
        return canonico.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonico;
    };
    const QString dentro = real(QFileInfo(caminho).absolutePath()) + QLatin1Char('/');
    return dentro.startsWith(real(pasta) + QLatin1Char('/'));
}

// A folder name beside `pasta` that does not exist yet.
QString pastaAoLado(const QString &pasta, const QString &sufixo)
{
    const QString base = pasta + QLatin1Char('.') + sufixo + QLatin1Char('-') +
                         QString::number(QCoreApplication::applicationPid());
    QString nome = base;
    for (int i = 1; QFileInfo::exists(nome); ++i)
        nome = base + QLatin1Char('-') + QString::number(i);
    return nome;
}

// Every table of a restored folder opens and the users file is there. A table is a ".DBF" file or any file
// named as a table of the catalogue (the monthly ones carry the month as their extension).
QString confereBanco(const QString &pasta)
{
    if (!QFileInfo::exists(xbase::resolvePath(pasta, kArquivoUsuarios)))
        return QStringLiteral("O arquivo não contém um banco de dados (falta o arquivo de usuários %1).")
            .arg(kArquivoUsuarios);
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString tabela = it.next();
        const QString nome = it.fileName();
        if (!nome.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && !catalogTable(nome))
            continue;
        try {
            xbase::Table::open(tabela, xbase::OpenMode::ReadOnly);
        } catch (const std::exception &e) {
            return QStringLiteral("A tabela %1 do arquivo não pôde ser aberta (%2).")
                .arg(QDir(pasta).relativeFilePath(tabela), QString::fromUtf8(e.what()));
        }
    }
    return {};
}

} // namespace

QString RecusaNomeBackup(const QString &nome, const QString &destino)
{
    const QString n = nome.trimmed();
    if (n.isEmpty() || n == kNomeArquivoPadrao)
        return QStringLiteral("O Nome do Arquivo não foi Informado!");
    if (destino.isEmpty())
        return QStringLiteral("Escolha o LOCAL para Backup!");
    if (destino.contains(QLatin1Char(' ')))
        return QStringLiteral("Erro no Caminho!");
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n == QLatin1String(".") ||
        n == QLatin1String(".."))
        return QStringLiteral("Nome do Arquivo Inválido! Informe apenas o nome, sem pastas.");
    return {};
}

QString ArquivoDeBackup(const QString &destino, const QString &nome)
{
    return QDir(destino).filePath(nome.trimmed() + kExtensaoBackup);
}

QString CarimboVersao(const QDate &data)
{
    if (!data.isValid())
        return {};
    return QChar(64 + data.month()) + QStringLiteral("%1%2")
                                          .arg(data.day(), 2, 10, QLatin1Char('0'))
                                          .arg(data.year() % 100, 2, 10, QLatin1Char('0'));
}

QString CarimboDoPrograma(const QString &arquivoPrograma)
{
    return CarimboVersao(QFileInfo(arquivoPrograma).lastModified().date());
}

QString RotuloBackup::texto() const
{
    return QStringList{QStringLiteral("Backup KRDWin"),
                       QStringLiteral("Pasta: ") + raiz + QLatin1Char(' ') + municipio + QLatin1Char(' ') +
                           entidade + QLatin1Char(' ') + ano,
                       QStringLiteral("Entidade: ") + descricao,
                       QStringLiteral("Local: ") + nomeLocal,
                       QStringLiteral("Banco: ") + titulo + QLatin1Char('<') + municipioSelecionado +
                           QLatin1Char('>'),
                       QStringLiteral("Versão: ") + carimbo}
        .join(QLatin1Char('\n'));
}

RotuloBackup MontaRotulo(const QString &pastaBanco, const std::array<QString, 6> &parametros,
                         const QString &titulo, const QString &municipioSelecionado, const QString &raizLocal,
                         const QString &arquivoPrograma)
{
    RotuloBackup r;
    r.raiz = parametros[3];
    r.municipio = parametros[4];
    r.entidade = parametros[5];
    r.ano = parametros[2];
    try {
        auto t =
            xbase::Table::open(xbase::resolvePath(pastaBanco, kRegistroEntidade), xbase::OpenMode::ReadOnly);
        const int campo = t->fieldIndex(QStringLiteral("DESCRICAO"));
        if (campo >= 0 && t->recordCount() > 0)
            r.descricao = t->value(1, campo).toString();
    } catch (const std::exception &) {
        // The label is informative; a missing register leaves its text empty.
    }
    if (!raizLocal.isEmpty()) {
        const QStringList ini = imp::leArquivo(
            xbase::resolvePath(shell::resolveCase(QDir(raizLocal).filePath(QStringLiteral("INS"))),
                               QStringLiteral("TORVAN.INI")));
        if (ini.size() > 1)
            r.nomeLocal = semBranco(ini[1].left(70).trimmed());
    }
    r.titulo = titulo.mid(6, 30).trimmed();
    r.municipioSelecionado = municipioSelecionado;
    r.carimbo = CarimboDoPrograma(arquivoPrograma);
    return r;
}

QByteArray SenhaBackup()
{
    return qgetenv(kVariavelSenhaBackup);
}

ResultadoOperacao FazBackup(const QString &pastaBanco, const QString &arquivo, const QString &usuario,
                            const QString &rotulo, const shell::ZipProgress &progresso)
{
    const QString pasta = semBarraFinal(pastaBanco);
    if (!QFileInfo(xbase::resolvePath(pasta, kArquivoUsuarios)).isFile())
        return recusa(
            QStringLiteral("Erro nas Tabelas, arquivo de usuários não encontrado ou mapa incorreto"));
    // An archive kept in the folder it saves would be lost with it, and swept away by its restore.
    if (dentroDe(arquivo, pasta))
        return recusa(QStringLiteral("O LOCAL do Backup não pode ser a pasta do banco de dados!"));
    BloqueioBanco bloqueio;
    QString motivo;
    if (!bloqueio.adquire(pasta, BloqueioBanco::Exclusivo, usuario, &motivo))
        return recusa(motivo);
    // A folder left half changed by an operation that died is finished or undone before it is saved.
    try {
        RecuperaOperacaoInterrompida(pasta);
    } catch (const std::exception &e) {
        return recusa(QStringLiteral("Uma operação interrompida não pôde ser concluída nem desfeita: ") +
                      QString::fromUtf8(e.what()));
    }
    shell::ZipWriteOptions o;
    o.password = SenhaBackup();
    o.comment = rotulo;
    o.progress = progresso;
    o.recursive = false;
    // The lock file belongs to the folder where it lies, not to its contents.
    o.include = [](const QString &relativo) {
        return relativo.compare(QLatin1String(BloqueioBanco::kArquivo), Qt::CaseInsensitive) != 0;
    };
    const shell::ZipResult z = shell::writeZip(pasta, arquivo, o);
    o.password.fill('\0');
    return doArquivo(z, QStringLiteral("O arquivo de backup anterior não foi alterado."));
}

namespace {

Renomeador &renomeadorRestauracao()
{
    static Renomeador r;
    return r;
}

bool renomeia(const QString &de, const QString &para)
{
    if (const Renomeador &r = renomeadorRestauracao())
        return r(de, para);
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

bool ehBloqueio(const QString &nome)
{
    return nome.compare(QLatin1String(BloqueioBanco::kArquivo), Qt::CaseInsensitive) == 0;
}

bool ehDaRestauracao(const QString &nome)
{
    return ehBloqueio(nome) || nome == QLatin1String(kListaRestauracao);
}

// A restored file replacing one of the folder takes that file's permissions and group; a new one keeps those
// the archive gave it.
void mantemPermissoes(const QString &pasta, const QString &novo, const QStringList &nomes)
{
    for (const QString &nome : nomes) {
        struct stat antigo {};
        const QByteArray destino = QFile::encodeName(QDir(novo).filePath(nome));
        if (::lstat(QFile::encodeName(QDir(pasta).filePath(nome)).constData(), &antigo) != 0 ||
            !S_ISREG(antigo.st_mode))
            continue;
        if (::chown(destino.constData(), uid_t(-1), antigo.st_gid) != 0) {
            // not a member of that group: the folder's default stays
        }
        ::chmod(destino.constData(), antigo.st_mode & 07777);
    }
}

// Puts the restored files of `novo` in place of the files of `pasta`, keeping the replaced ones in `velho`
// until the end. Every top-level file of the folder is replaced (the lock file excepted) and so is every
// subfolder of the same name as one of the archive; other subfolders stay. The moves are journaled in the
// folder (data/recuperacao.h) so that a restore that dies is undone at the next start. On a failure every
// move made is undone and the error returned; the folder is then as it was.
QString trocaArquivos(const QString &pasta, const QString &novo, const QString &velho)
{
    const QDir alvo(pasta), origem(novo), guarda(velho);
    QStringList novos = origem.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    novos.erase(std::remove_if(novos.begin(), novos.end(), ehDaRestauracao), novos.end());
    QStringList antigos;
    for (const QFileInfo &info :
         alvo.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (ehDaRestauracao(info.fileName()))
            continue;
        if (!info.isDir() || info.isSymLink() || novos.contains(info.fileName()))
            antigos << info.fileName();
    }
    mantemPermissoes(pasta, novo, novos);
    const QString lista = alvo.filePath(QLatin1String(kListaRestauracao));
    try {
        QStringList linhas{
            QStringLiteral("PASTAS\t%1\t%2").arg(QFileInfo(novo).fileName(), QFileInfo(velho).fileName())};
        for (const QString &nome : std::as_const(antigos))
            linhas << QStringLiteral("A\t") + nome;
        for (const QString &nome : std::as_const(novos))
            linhas << QStringLiteral("N\t") + nome;
        xbase::io::syncFolder(novo);
        GravaLista(lista, linhas);
        xbase::io::syncFolder(pasta);
    } catch (const std::exception &e) {
        QFile::remove(lista);
        return QStringLiteral("A restauração não pôde ser preparada (%1).").arg(QString::fromUtf8(e.what()));
    }
    QList<QPair<QString, QString>> feitos; // (from, to), in order
    auto desfaz = [&] {
        for (qsizetype i = feitos.size() - 1; i >= 0; --i)
            renomeia(feitos[i].second, feitos[i].first);
    };
    auto falha = [&](const QString &erro) {
        desfaz();
        // The list goes only once the folder is as it was; otherwise the next start undoes the rest.
        try {
            xbase::io::syncFolder(pasta);
            xbase::io::remove(lista);
        } catch (const std::exception &) {
        }
        return erro;
    };
    for (const QString &nome : antigos) {
        if (!renomeia(alvo.filePath(nome), guarda.filePath(nome)))
            return falha(QStringLiteral("%1 não pôde ser substituído.").arg(alvo.filePath(nome)));
        feitos.append({alvo.filePath(nome), guarda.filePath(nome)});
    }
    for (const QString &nome : novos) {
        if (!renomeia(origem.filePath(nome), alvo.filePath(nome)))
            return falha(QStringLiteral("%1 não pôde ser restaurado.").arg(alvo.filePath(nome)));
        feitos.append({origem.filePath(nome), alvo.filePath(nome)});
    }
    try {
        xbase::io::syncFolder(pasta);
        xbase::io::remove(lista);
        xbase::io::syncFolder(pasta);
    } catch (const std::exception &e) {
        return falha(
            QStringLiteral("A restauração não pôde ser concluída (%1).").arg(QString::fromUtf8(e.what())));
    }
    return {};
}

} // namespace

void defineRenomeadorRestauracao(Renomeador renomeador)
{
    renomeadorRestauracao() = std::move(renomeador);
}

ResultadoOperacao RestauraBackup(const QString &arquivo, const QString &pastaBanco, const QString &usuario,
                                 const shell::ZipProgress &progresso)
{
    const QString pasta = semBarraFinal(pastaBanco);
    const QString nada = QStringLiteral("Os dados não foram alterados.");
    if (!QFileInfo(arquivo).isFile())
        return recusa(QStringLiteral("Arquivo de backup não encontrado: ") + arquivo);
    if (dentroDe(arquivo, pasta))
        return recusa(QStringLiteral("O arquivo de backup está dentro da pasta que será substituída; copie-o "
                                     "para outro local antes de restaurar. ") +
                      nada);
    const QFileInfo destino(pasta);
    if (destino.exists() && !destino.isDir())
        return recusa(QStringLiteral("%1 não é uma pasta.").arg(pasta));
    if (!QDir().mkpath(pasta))
        return recusa(QStringLiteral("A pasta %1 não pôde ser criada.").arg(pasta));

    BloqueioBanco bloqueio;
    QString motivo;
    if (!bloqueio.adquire(pasta, BloqueioBanco::Exclusivo, usuario, &motivo))
        return recusa(motivo + QLatin1Char(' ') + nada);
    // What a restore that died left: undone, and its folders beside the database removed.
    try {
        recoverInterruptedRestore(pasta);
    } catch (const std::exception &e) {
        return recusa(QStringLiteral("Uma restauração interrompida não pôde ser desfeita: ") +
                      QString::fromUtf8(e.what()) + QLatin1Char(' ') + nada);
    }

    // Beside the database, so that the files move in by renaming, on the same file system.
    const QString aoLado = pastaAoLado(pasta, QStringLiteral("restaura"));
    QByteArray senha = SenhaBackup();
    const shell::ZipResult z = shell::extractZip(arquivo, aoLado, senha, progresso);
    senha.fill('\0');
    ResultadoOperacao r = doArquivo(z, nada);
    if (!r.ok)
        return r;
    const QString velho = pastaAoLado(pasta, QStringLiteral("anterior"));
    auto abandona = [&](const QString &mensagem) {
        QDir(aoLado).removeRecursively();
        QDir(velho).removeRecursively();
        return recusa(mensagem + QLatin1Char(' ') + nada);
    };
    if (const QString erro = confereBanco(aoLado); !erro.isEmpty())
        return abandona(erro);
    if (!QDir().mkdir(velho))
        return abandona(QStringLiteral("A pasta %1 não pôde ser criada.").arg(velho));
    if (const QString erro = trocaArquivos(pasta, aoLado, velho); !erro.isEmpty())
        return abandona(erro);
    QDir(aoLado).removeRecursively();
    if (!QDir(velho).removeRecursively())
        r.mensagem = QStringLiteral("Os dados foram restaurados, mas os arquivos substituídos ficaram em %1.")
                         .arg(velho);
    return r;
}

} // namespace krd
