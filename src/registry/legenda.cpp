#include "registry/legenda.h"

#include "common/settings_imp.h"
#include "platform/xbase/table.h"

namespace krd::legenda {

QString nomeArquivo()
{
    return QStringLiteral("KRDD9999.LEG");
}

QString caminhoArquivo(const QString &pasta)
{
    return xbase::resolvePath(pasta, nomeArquivo());
}

QString cabecalho(Secao secao)
{
    switch (secao) {
    case Secao::Cargos:
        return QStringLiteral(" >>>> LEGENDA DE CARGOS <<<");
    case Secao::Lotacoes:
        return QStringLiteral(" >>>> LEGENDA DE LOTAÇÕES <<<");
    case Secao::Servidores:
        break;
    }
    return QStringLiteral(" >>>> LEGENDA DE SERVIDORES <<<");
}

QString linhaFim()
{
    return QStringLiteral(" FIM");
}

bool semDescricao(const QString &descricao)
{
    return descricao == QStringLiteral("NÃO DESIGNADO") || descricao == QStringLiteral("NÃO IDENTIFICADA");
}

QString marcaDaLinha(const QString &linha)
{
    return linha.left(kLarguraMarca).trimmed();
}

QString descricaoDaLinha(const QString &linha)
{
    return linha.mid(5, kLarguraDescricao).trimmed();
}

bool ehFim(const QString &linha)
{
    return linha.trimmed() == QStringLiteral("FIM");
}

QString linhaEntrada(const Entrada &e)
{
    const QString marca = e.marca.size() == 1 ? QLatin1Char(' ') + e.marca : e.marca;
    return marca + QStringLiteral(" = ") + e.descricao;
}

QStringList montaLinhas(const QList<Entrada> &cargos, const QList<Entrada> &lotacoes,
                        const QList<Entrada> &servidores)
{
    QStringList linhas;
    const std::pair<Secao, const QList<Entrada> *> secoes[] = {
        {Secao::Cargos, &cargos}, {Secao::Lotacoes, &lotacoes}, {Secao::Servidores, &servidores}};
    for (const auto &[secao, entradas] : secoes) {
        linhas << cabecalho(secao);
        for (const Entrada &e : *entradas)
            linhas << linhaEntrada(e);
        linhas << linhaFim();
    }
    return linhas;
}

} // namespace krd::legenda
