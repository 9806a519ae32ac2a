/*
 * Reads the database folder for the court generators and turns what the tables hold into what
 * fixed-width records take. A select comes back as maps through consulta(), or row by row through
 * LeituraConsulta, where columns are looked up once and proxima() must succeed before a value is
 * read. Dates from either way can end in dataDoValor(), and amounts pass as whole cents to
 * valor().
 */
#include "files/court/consultas_tribunal.h"

#include "common/messages.h"
#include "files/bank/arquivo_banco.h"
#include "files/contexto.h"
#include "files/criticas.h"
#include "files/layout.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

namespace krd::files::court {

QList<QVariantMap> consulta(const Context &c, const QString &sql, const QVariantMap &parametros)
{
    return kinds::LinhasSelecionadas::deConsulta(*c.connection, sql, parametros).mapas();
}

LeituraConsulta::LeituraConsulta(const Context &c, const QString &sql, const QVariantMap &parametros)
    : m_st(std::make_unique<sql::Statement>(c.connection->prepare(sql)))
{
    m_st->bindAll(parametros);
}

LeituraConsulta::~LeituraConsulta() = default;

int LeituraConsulta::coluna(const char *nome) const
{
    return m_st->columnIndex(QLatin1String(nome));
}

bool LeituraConsulta::proxima()
{
    return m_st->next();
}

QVariant LeituraConsulta::valor(int coluna) const
{
    // A column the select lacks reads as null, so texto() gives an empty text and data() a null
    // date.
    return coluna < 0 ? QVariant() : m_st->value(coluna);
}

QDate LeituraConsulta::data(int coluna) const
{
    return dataDoValor(valor(coluna));
}

bool existeTabela(const Context &c, const QString &nome)
{
    return kinds::existeArquivo(c.folder, nome);
}

void exigeTabelas(const Context &c, std::initializer_list<const char *> nomes)
{
    for (const char *nome : nomes)
        if (!existeTabela(c, QLatin1String(nome)))
            throw Recusa(QStringLiteral("A tabela %1 não foi encontrada na pasta do banco de dados.")
                             .arg(QLatin1String(nome)));
}

QDate dataDe(const QVariantMap &linha, const char *coluna)
{
    return dataDoValor(linha.value(QLatin1String(coluna)));
}

QDate dataDoValor(const QVariant &v)
{
    QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate();
    if (!d.isValid()) {
        // A column may hold its date as text: "2024-03-31", "31/03/2024" and "20240331" give the
        // same day.
        const QString t = v.toString().trimmed();
        for (const char *formato : {"yyyy-MM-dd", "dd/MM/yyyy", "yyyyMMdd"}) {
            d = QDate::fromString(t, QLatin1String(formato));
            if (d.isValid())
                break;
        }
    }
    // Tested after both ways of reading, as the blank date can come as a date or as text.
    if (d == QDate(1899, 12, 30))
        return {};
    return d;
}

bool ehNumero(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    // Compares with the ASCII digits, so signs, blanks and separators are refused.
    for (QChar ch : texto)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

qint64 centavos(double valor)
{
    return bank::centavos(valor);
}

void valor(Critica &critica, Registro &registro, const char *campo, qint64 centavos, const QString &nome)
{
    if (centavos < 0)
        critica.GravarCritica(1, QStringLiteral("VALOR NEGATIVO EM ") + nome + QStringLiteral(": ") +
                                     bank::totalEmReais(centavos));
    else
        registro.numero(campo, centavos);
}

} // namespace krd::files::court
