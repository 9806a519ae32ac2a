#include "files/bank/arquivos_bancarios.h"

#include "common/messages.h"
#include "files/bank/cnab240.h"
#include "reports/registro.h"

#include <QDir>
#include <QFileInfo>

namespace krd::files::bank {

QString arquivoDeSaida(const QString &pasta, const QString &nome, const QString &pastaDados)
{
    const QString n = nome.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) ||
        n.contains(QLatin1Char(':')) || n == QLatin1String(".") || n == QLatin1String(".."))
        throw Recusa(
            QStringLiteral("Nome de arquivo inválido: \"%1\". Informe apenas o nome do arquivo.").arg(nome));
    const QString p = pasta.trimmed();
    if (p.isEmpty() || !QFileInfo(p).isDir())
        throw Recusa(QStringLiteral("A pasta \"%1\" não existe.").arg(p));
    // The database folder holds the tables only: a bank file is written elsewhere.
    const QString destino = QFileInfo(p).canonicalFilePath() + QLatin1Char('/');
    const QString dados = QFileInfo(pastaDados).canonicalFilePath() + QLatin1Char('/');
    if (!pastaDados.isEmpty() && destino.startsWith(dados, Qt::CaseInsensitive))
        throw Recusa(QStringLiteral("Escolha uma pasta fora da pasta de dados para o arquivo do banco."));
    return QDir(p).filePath(n);
}

void GerarArquivosBancarios(reports::Context &rc)
{
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesArquivosBanco &o = c.selection.banco;
    const VarianteCredito v = o.TipoFolhaBanco == 1   ? VarianteCredito::Decimo
                              : o.TipoFolhaBanco == 2 ? VarianteCredito::Adiantamento
                                                      : VarianteCredito::Mensal;
    try {
        if (o.OpcaoArquivoBanco != QLatin1String(kFormatoFebraban))
            throw Recusa(QStringLiteral("Escolha o formato do arquivo."));
        const ParametrosArquivoBanco p = parametrosArquivoBanco(o, v);
        const QString arquivo = arquivoDeSaida(o.EditPastaArquivoBanco, o.EditNomeArquivoBanco, c.folder);
        if (QFileInfo::exists(arquivo) &&
            Mensagem(1, QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(arquivo)) != 6)
            throw SilentAbort();
        GerarArquivoFebraban(c, p, arquivo, v);
    } catch (const Recusa &r) {
        Mensagem(4, r.mensagem());
        throw SilentAbort();
    }
}

void registraArquivosBancarios()
{
    reports::ReportKind k;
    k.kind = QString::fromLatin1(kArquivosBancariosKind);
    k.title = QStringLiteral("Arquivos Bancários");
    k.menu = QStringLiteral("Arquivos");
    k.run = GerarArquivosBancarios;
    k.usaSelecao = true;
    reports::registerKind(k);
}

} // namespace krd::files::bank
