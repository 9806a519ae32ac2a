#include "files/bank/arquivos_bancarios.h"

#include "common/arquivo_operador.h"
#include "common/messages.h"
#include "files/bank/cnab240.h"
#include "reports/registro.h"

#include <QDir>

namespace krd::files::bank {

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
        if (const QString recusa = recusaNomeNaPasta(o.EditPastaArquivoBanco, o.EditNomeArquivoBanco);
            !recusa.isEmpty())
            throw Recusa(recusa);
        // Never in the database folder; an existing file replaced only after a yes.
        const QString pasta = o.EditPastaArquivoBanco.trimmed();
        const QString arquivo =
            arquivoDoOperador(QDir(pasta).filePath(o.EditNomeArquivoBanco.trimmed()), c.folder, pasta);
        if (arquivo.isEmpty())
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
