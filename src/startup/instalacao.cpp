#include "startup/instalacao.h"

#include "data/principal.h"
#include "platform/shell/pathmap.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFileInfo>

namespace krd {

bool ConfiguraInstalacao(TPrincipal &principal, const OpcoesInstalacao &opcoes, QString *erro)
{
    shell::PathMap mapa;
    if (!mapa.addMappings(qEnvironmentVariable(shell::kDrivesVariable), erro))
        return false;
    for (const QString &u : opcoes.unidades)
        if (!mapa.addMapping(u, erro))
            return false;
    QString raiz = opcoes.raiz.isEmpty() ? qEnvironmentVariable(kVariavelRaiz) : opcoes.raiz;
    if (raiz.isEmpty())
        raiz = kRaizGravadaPadrao;
    const QString raizLocal = mapa.toLocal(raiz);
    if (raizLocal.isEmpty() || !QDir::isAbsolutePath(raizLocal)) {
        if (erro)
            *erro = QStringLiteral("Pasta da instalação inválida: ") + raiz;
        return false;
    }
    QString programa = opcoes.programa.isEmpty() ? qEnvironmentVariable(kVariavelPrograma) : opcoes.programa;
    const QString programaLocal = programa.isEmpty() ? QString() : mapa.toLocal(programa);
    if (!programa.isEmpty() && (programaLocal.isEmpty() || !QDir::isAbsolutePath(programaLocal))) {
        if (erro)
            *erro = QStringLiteral("Pasta do programa inválida: ") + programa;
        return false;
    }

    shell::setPathMap(mapa);
    principal.PastaRaiz = raizLocal;
    principal.PastaPrograma = programaLocal.isEmpty() ? PastaExe(principal) : programaLocal;
    principal.NovaEstrutura =
        QFileInfo::exists(xbase::resolvePath(PastaExe(principal), QStringLiteral("FP0000.BNC")));
    return true;
}

QString PastaExe(const TPrincipal &principal)
{
    return shell::resolveCase(principal.PastaRaiz + QStringLiteral("/EXE"));
}

bool LeMunicipios(const QString &pastaExe, TabelaMunicipios &municipios, QString *erro)
{
    municipios.clear();
    const QString path = xbase::resolvePath(pastaExe, QStringLiteral("MUNICBR.DBF"));
    try {
        if (!xbase::Table::exists(path)) {
            if (erro)
                *erro = QStringLiteral("Tabela de municípios não encontrada: ") + path;
            return false;
        }
        auto t = xbase::Table::open(path, xbase::OpenMode::ReadOnly);
        const int codigo = t->fieldIndex(QStringLiteral("CDMUNI"));
        const int cidade = t->fieldIndex(QStringLiteral("CIDADE"));
        const int uf = t->fieldIndex(QStringLiteral("UFMUNI"));
        if (codigo < 0 || cidade < 0 || uf < 0) {
            if (erro)
                *erro = QStringLiteral("Tabela de municípios sem CDMUNI, CIDADE ou UFMUNI: ") + path;
            return false;
        }
        for (int r = 1; r <= t->recordCount(); ++r) {
            if (t->isDeleted(r))
                continue;
            // The lookup is exact: the stored code as it is, trailing blanks aside.
            const QString chave = t->value(r, codigo).toString();
            if (!municipios.contains(chave))
                municipios.insert(
                    chave, {t->value(r, cidade).toString().trimmed(), t->value(r, uf).toString().trimmed()});
        }
    } catch (const xbase::Error &e) {
        municipios.clear();
        if (erro)
            *erro = QStringLiteral("Tabela de municípios ilegível: ") + path + QStringLiteral(" (") +
                    e.message() + QLatin1Char(')');
        return false;
    }
    return true;
}

QString PastaBancoGravada(const QString &linhaComando, bool novaEstrutura)
{
    const QString linha = QLatin1Char('=') + linhaComando;
    if (!novaEstrutura) {
        const QString programa = ParametroDaLinha(1, linha);
        const qsizetype barra = programa.lastIndexOf(QLatin1Char('\\'));
        return barra > 0 ? programa.left(barra) : QString();
    }
    const QString ano = ParametroDaLinha(2, linha), raiz = ParametroDaLinha(3, linha),
                  municipio = ParametroDaLinha(4, linha), entidade = ParametroDaLinha(5, linha);
    if (ano.isEmpty() || raiz.isEmpty() || municipio.isEmpty() || entidade.isEmpty())
        return {};
    QString pasta = raiz;
    if (!pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('\\');
    return pasta + QStringLiteral("KRD\\") + municipio + QLatin1Char('\\') + entidade + QLatin1Char('\\') +
           ano;
}

} // namespace krd

namespace krd {

bool AbreBancoDaEntrada(TPrincipal &principal, const QString &linhaComando)
{
    const QString gravada = PastaBancoGravada(linhaComando, principal.NovaEstrutura);
    const QString local = gravada.isEmpty() ? QString() : shell::pathMap().toLocal(gravada);
    if (local.isEmpty() || !principal.abrePasta(local)) {
        principal.Mensagem(6, QStringLiteral("Pasta do banco de dados não encontrada: ") +
                                  (gravada.isEmpty() ? linhaComando : gravada));
        return false;
    }
    principal.LinhaComandoBanco = linhaComando;
    return true;
}

} // namespace krd
