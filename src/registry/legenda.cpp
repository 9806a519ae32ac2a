/*
 * Turns the mark legend into lines of text and back, and builds a first legend from the remarks of
 * a month's tables. Writing runs from montaLinhas through linhaEntrada, reading from leSecao
 * through marcaDaLinha and descricaoDaLinha; both sides rely on the same headers and fixed
 * columns, so a change to one must be matched in the other. garanteArquivo warns the operator and
 * then has criaArquivo read the tables and write the file. No state is kept between calls.
 */
#include "registry/legenda.h"

#include "common/messages.h"
#include "common/settings_imp.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QSet>

#include <tuple>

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
    // Offset 5 skips the two mark columns and the three of " = ": "AB = CHEFIA" gives "CHEFIA".
    return linha.mid(5, kLarguraDescricao).trimmed();
}

bool ehFim(const QString &linha)
{
    return linha.trimmed() == QStringLiteral("FIM");
}

QString linhaEntrada(const Entrada &e)
{
    // The padding keeps the description at offset 5, where descricaoDaLinha looks for it: "A"
    // becomes " A = DIRETORIA".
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

QList<Entrada> leSecao(const QStringList &linhas, Secao secao)
{
    QList<Entrada> entradas;
    // The whole line must equal the header, blanks and accents included; otherwise the section
    // counts as missing.
    const qsizetype inicio = linhas.indexOf(cabecalho(secao));
    if (inicio < 0)
        return entradas;
    QSet<QString> vistas;
    for (qsizetype i = inicio + 1; i < linhas.size() && !ehFim(linhas[i]); ++i) {
        const QString marca = marcaDaLinha(linhas[i]);
        if (vistas.contains(marca))
            continue;
        vistas.insert(marca);
        entradas.append({marca, descricaoDaLinha(linhas[i])});
    }
    return entradas;
}

bool temSemDescricao(const QStringList &linhas, Secao secao)
{
    for (const Entrada &e : leSecao(linhas, secao))
        if (semDescricao(e.descricao))
            return true;
    return false;
}

bool criaArquivo(const QString &pasta, const QString &entidade, const QString &mes)
{
    const QString caminho = caminhoArquivo(pasta);
    if (QFileInfo::exists(caminho))
        return false;
    // The mark of each distinct OBS of a month table, as it stands (one line per distinct remark).
    auto marcas = [&](const char *tabela, int inicio, int largura) {
        // Duplicates are judged by the whole remark, so two different remarks with the same mark
        // give two lines here; leSecao merges them when the file is read.
        QStringList linhas;
        const QString nome = QStringLiteral("KRDD") + entidade + QLatin1String(tabela) + QLatin1Char('.') + mes;
        auto t = xbase::Table::open(xbase::resolvePath(pasta, nome), xbase::OpenMode::ReadOnly);
        // A table without OBS gives an empty section, still written with its header and end line.
        const int obs = t->fieldIndex(QStringLiteral("OBS"));
        if (obs < 0)
            return linhas;
        QSet<QString> vistos;
        for (int r = 1; r <= t->recordCount(); ++r) {
            if (t->isDeleted(r))
                continue;
            const QString texto = t->value(r, obs).toString();
            if (vistos.contains(texto))
                continue;
            vistos.insert(texto);
            // Padding on the right first keeps a short two-column mark in its own column ("A"
            // becomes "A "), while the one-character mark of positions is moved to column 2 ("
            // A"). Remarks too short to reach the mark come out blank and are dropped.
            const QString marca = texto.mid(inicio, largura).leftJustified(largura, QLatin1Char(' '));
            if (!marca.trimmed().isEmpty())
                linhas << marca.rightJustified(kLarguraMarca, QLatin1Char(' ')) + QStringLiteral(" = NÃO DESIGNADO");
        }
        return linhas;
    };
    QStringList linhas;
    // Positions keep their mark in character 100 alone (the remark fills 1-99).
    const std::tuple<Secao, const char *, int, int> secoes[] = {
        {Secao::Cargos, "05", 99, 1}, {Secao::Lotacoes, "06", 28, 2}, {Secao::Servidores, "01", 28, 2}};
    for (const auto &[secao, tabela, inicio, largura] : secoes)
        linhas << cabecalho(secao) << marcas(tabela, inicio, largura) << linhaFim();
    // The file is written after all three tables have been read, so a table that fails to open
    // leaves no half-made legend behind.
    imp::gravaArquivo(caminho, linhas);
    return true;
}

void garanteArquivo(const QString &pasta, const QString &entidade, const QString &mes)
{
    // Tested before the message, so the operator is not told of a new file when one exists.
    if (QFileInfo::exists(caminhoArquivo(pasta)))
        return;
    Mensagem(4, QStringLiteral("Arquivo de Legenda não Encontrado Novo Arquivo Será Criado"));
    criaArquivo(pasta, entidade, mes);
}

} // namespace krd::legenda
