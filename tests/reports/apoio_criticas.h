// Critique logs as the file generators write them, built here line by line from the log's own format (block
// opening of 78 "=" with the title and the output path centred in 78 columns, record rulers of 77 "-", the
// "* ERRO! *  " and "= Aviso =  " lines, the totals between two rulers), in Windows-1252 with CR LF.
#pragma once

#include "common/cp1252.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace criticastest {

inline QString centrado(const QString &texto, int largura = 78)
{
    if (texto.size() >= largura)
        return texto;
    const int esquerda = (largura - int(texto.size())) / 2;
    return QString(esquerda, QLatin1Char(' ')) + texto + QString(largura - esquerda - int(texto.size()), QLatin1Char(' '));
}

inline QString contagem(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

inline QStringList aberturaBloco(const QString &titulo, const QString &saida)
{
    return {QString(), QString(78, QLatin1Char('=')), centrado(titulo), centrado(saida), QString(78, QLatin1Char('='))};
}

inline QStringList fechamentoBloco(int erros, int avisos, int gravados)
{
    const QString regua(77, QLatin1Char('-'));
    return {regua,
            QStringLiteral("Erros: ") + contagem(erros) + QStringLiteral("     Avisos: ") + contagem(avisos) +
                QStringLiteral("     Registros Gravados: ") + contagem(gravados),
            regua};
}

// A run of two generators: the first found two servants with problems (one left out of its file by two
// errors, one written with a warning whose text carries a date), the second found nothing wrong.
inline QStringList logDeDuasGeracoes()
{
    QStringList l = aberturaBloco(QStringLiteral("ARQUIVO: AGENTES PÚBLICOS MUNICIPAIS"),
                                  QStringLiteral("/dados/2024/AP951032024.TXT"));
    l << QString(77, QLatin1Char('-')) << QStringLiteral("000123 / JOSÉ DA SILVA / CPF: 12345678901")
      << QStringLiteral("* ERRO! *  CPF inválido") << QStringLiteral("* ERRO! *  Data do ato 31/02/2024 inválida")
      << QStringLiteral("= Aviso =  Servidor sem correio eletrônico")
      << QStringLiteral("Registro não gravado no arquivo")
      << QString(77, QLatin1Char('-')) << QStringLiteral("000456 / MARIA SOUZA / CPF: 98765432100")
      << QStringLiteral("= Aviso =  Posse em 01/03/2024, após o ato");
    l << fechamentoBloco(2, 2, 1);
    l << aberturaBloco(QStringLiteral("ARQUIVO: FOLHA DE PAGAMENTO"), QStringLiteral("/dados/2024/FP958032024.TXT"));
    l << fechamentoBloco(0, 0, 1);
    return l;
}

// The lines as the log file holds them: Windows-1252, each ended by CR LF, the last one only when `fimNaUltima`.
inline QByteArray bytesDoLog(const QStringList &linhas, bool fimNaUltima = true)
{
    QByteArray out;
    for (int i = 0; i < linhas.size(); ++i) {
        out += krd::codepage::encode(krd::codepage::Windows1252, linhas.at(i)).bytes;
        if (fimNaUltima || i + 1 < linhas.size())
            out += "\r\n";
    }
    return out;
}

inline bool gravaLog(const QString &caminho, const QStringList &linhas, bool fimNaUltima = true)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytesDoLog(linhas, fimNaUltima)) >= 0;
}

} // namespace criticastest
