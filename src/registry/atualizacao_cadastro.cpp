/*
 * Adds missing columns to a registry table when a marker column shows that it has an older
 * structure. Both public functions only supply the table, the marker, the column list and the
 * closing message; `atualiza` does the work. It probes the table read-only, tells the operator,
 * reopens it exclusively and adds the columns. An xbase error on the way becomes a message and
 * Falhou instead of reaching the caller.
 */
#include "registry/atualizacao_cadastro.h"

#include "common/messages.h"
#include "platform/xbase/table.h"

namespace krd {

namespace {

const char kDesatualizada[] = "Sua Base de Dados está desatualizada. Será feita atualização automática";

// Whether the table has the column; a table that cannot be read is an error the caller reports.
bool temCampo(const QString &caminho, const QString &campo)
{
    // The handle is a temporary that closes at the end of this statement; if it stayed open, it
    // would stand in the way of the exclusive open that follows.
    return xbase::Table::open(caminho, xbase::OpenMode::ReadOnly)->hasField(campo);
}

ResultadoAtualizacao atualiza(const QString &pasta, const QString &arquivo, const QString &marca,
                              const QList<xbase::FieldDef> &colunas, const QString &mensagemFinal)
{
    QString caminho;
    try {
        caminho = xbase::resolvePath(pasta, arquivo);
        // The marker column alone decides; the rest of the list is looked at only when it is
        // absent.
        if (temCampo(caminho, marca))
            return ResultadoAtualizacao::EmDia;
    } catch (const xbase::Error &e) {
        Mensagem(6, QStringLiteral("Não foi possível ler a tabela ") + arquivo + QStringLiteral(": ") +
                        e.message());
        return ResultadoAtualizacao::Falhou;
    }
    Mensagem(3, QString::fromUtf8(kDesatualizada));
    try {
        auto tabela = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
        // Columns already there are left out, so a table that has CALCIRRF but not the marker gets
        // only the others.
        QList<xbase::FieldDef> faltam;
        for (const xbase::FieldDef &c : colunas)
            if (!tabela->hasField(c.name))
                faltam << c;
        tabela->addFields(faltam);
    } catch (const xbase::Error &e) {
        Mensagem(6, QStringLiteral("A atualização da tabela ") + arquivo +
                        QStringLiteral(" não foi feita: ela está em uso em outra estação ou não pôde ser "
                                       "gravada. A tabela ficou como estava. (") +
                        e.message() + QLatin1Char(')'));
        return ResultadoAtualizacao::Falhou;
    }
    Mensagem(3, mensagemFinal);
    return ResultadoAtualizacao::Atualizada;
}

} // namespace

ResultadoAtualizacao AtualizaComplementoPessoal(const QString &pasta)
{
    using xbase::FieldType;
    return atualiza(pasta, QStringLiteral("KRDW9915.DBF"), QStringLiteral("CalcINSS"),
                    {{QStringLiteral("CALCINSS"), FieldType::Character, 1, 0},
                     {QStringLiteral("CALCIRRF"), FieldType::Character, 1, 0},
                     {QStringLiteral("CALCPREV"), FieldType::Character, 1, 0},
                     {QStringLiteral("CALCSALFAM"), FieldType::Character, 1, 0}},
                    QString::fromUtf8("Seu Programa será fechado após abra o programa novamente"));
}

ResultadoAtualizacao AtualizaPessoalDoMes(const QString &pasta, const QString &tabela01)
{
    using xbase::FieldType;
    return atualiza(pasta, tabela01, QStringLiteral("NIVEL"),
                    {{QStringLiteral("NIVEL"), FieldType::Character, 5, 0},
                     {QStringLiteral("CLASSE"), FieldType::Character, 5, 0}},
                    QStringLiteral("Seu Programa foi atualizado com sucesso"));
}

} // namespace krd
