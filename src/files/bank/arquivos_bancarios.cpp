/*
 * Runs the bank page's chosen format from start to end. The payroll type becomes a VarianteCredito
 * and the format's text selects a branch, which checks its inputs and stores the generator call in
 * `gera`. Only when a branch has matched is the output path worked out, and `gera` then writes the
 * file there. A Recusa raised at any of these steps is shown to the operator and leaves as
 * SilentAbort.
 */
#include "files/bank/arquivos_bancarios.h"

#include "common/messages.h"
#include "files/bank/cadastros_bancarios.h"
#include "files/bank/cnab240.h"
#include "files/bank/contracheques_banco.h"
#include "files/bank/creditos.h"
#include "files/geracao.h"
#include "kinds/registro.h"

#include <functional>

namespace krd::files::bank {

void GerarArquivosBancarios(kinds::Context &rc)
{
    // The lambdas below hold this copy by reference, so it has to outlive `gera`; it is declared
    // outside the try block for the whole run.
    Context c = Context::from(rc);
    c.progresso = rc.progresso;
    const selection::OpcoesArquivosBanco &o = c.selection.banco;
    // 1 is the 13th salary and 2 its advance; any other value, 0 included, falls back to the
    // monthly net pay.
    const VarianteCredito v = o.TipoFolhaBanco == 1   ? VarianteCredito::Decimo
                              : o.TipoFolhaBanco == 2 ? VarianteCredito::Adiantamento
                                                      : VarianteCredito::Mensal;
    const QString &formato = o.OpcaoArquivoBanco;
    try {
        // Every input is checked before the output file is looked at.
        std::function<void(const QString &)> gera;
        // The inputs are captured by value because `p` ends with its branch, before `gera` is
        // called. Names with accents are compared through fromUtf8, since QLatin1String would read
        // their UTF-8 bytes as separate characters.
        if (formato == QLatin1String(kFormatoFebraban)) {
            const ParametrosArquivoBanco p = parametrosArquivoBanco(o, v);
            gera = [&c, p, v](const QString &a) { GerarArquivoFebraban(c, p, a, v); };
        } else if (formato == QLatin1String(kFormatoFPG)) {
            const ParametrosFPG p = parametrosFPG(o, v);
            gera = [&c, p, v](const QString &a) { GerarArquivoFPG(c, p, a, v); };
        } else if (formato == QString::fromUtf8(kFormatoMcif460)) {
            const ParametrosArquivoBanco p = parametrosCadastro(o, FormatoCadastro::Mcif460);
            gera = [&c, p](const QString &a) { GerarArquivoMCIF460(c, p, a); };
        } else if (formato == QString::fromUtf8(kFormatoCadastro)) {
            const ParametrosArquivoBanco p = parametrosCadastro(o, FormatoCadastro::Cadastro);
            gera = [&c, p, v](const QString &a) { GerarArquivoCadastro(c, p, a, v); };
        } else if (formato == QString::fromUtf8(kFormatoConjuge)) {
            const ParametrosArquivoBanco p = parametrosCadastro(o, FormatoCadastro::Conjuge);
            gera = [&c, p](const QString &a) { GerarArquivoCadastroConjuge(c, p, a); };
        } else if (formato == QString::fromUtf8(kFormatoCadastroFPG)) {
            const ParametrosArquivoBanco p = parametrosCadastro(o, FormatoCadastro::Fpg);
            gera = [&c, p](const QString &a) { GerarArquivoCadastroFPG(c, p, a); };
        } else if (formato == QString::fromUtf8(kFormatoContracheque)) {
            const ParametrosArquivoBanco p = parametrosContracheque(c, v);
            gera = [&c, p, v](const QString &a) { GerarArquivoContracheque(c, p, a, v); };
        } else if (formato == QString::fromUtf8(kFormatoImpressao)) {
            gera = [&c, v](const QString &a) { GerarArquivoImpressaoContracheque(c, a, v); };
        } else {
            using Gerador = ResultadoArquivoBanco (*)(const Context &, const ParametrosArquivoBanco &,
                                                      const QString &, VarianteCredito);
            // These four credit formats share one signature and one input check, so a row is
            // enough to add another of the kind.
            const struct {
                const char *nome;
                FormatoCredito formato;
                Gerador gerador;
            } formatos[] = {{kFormatoBB, FormatoCredito::BancoDoBrasil, GerarArquivoBB},
                            {kFormatoBradesco, FormatoCredito::Bradesco, GerarArquivoBradesco},
                            {kFormato500, FormatoCredito::Colunas500, GerarArquivoPagamento500},
                            {kFormato120, FormatoCredito::Colunas120, GerarArquivoCredito}};
            for (const auto &f : formatos)
                if (formato == QString::fromUtf8(f.nome)) {
                    const ParametrosArquivoBanco p = parametrosCredito(o, v, f.formato);
                    gera = [&c, p, v, g = f.gerador](const QString &a) { g(c, p, a, v); };
                }
        }
        // An empty function means that no name matched, as with a page on which no format was
        // chosen.
        if (!gera)
            throw Recusa(QStringLiteral("Escolha o formato do arquivo."));
        const QString arquivo = arquivoDaPagina(c, o.EditPastaArquivoBanco, o.EditNomeArquivoBanco);
        gera(arquivo);
    } catch (const Recusa &r) {
        // The operator reads the reason here; SilentAbort then tells the caller that the run did
        // not finish. Exceptions of other types pass through unchanged.
        Mensagem(4, r.mensagem());
        throw SilentAbort();
    }
}

} // namespace krd::files::bank
