#include "files/statutory/selecao_colunas.h"

#include "common/messages.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <QHash>
#include <QRegularExpression>

namespace krd::files::statutory {

namespace {

// The query with only `nomes` (and NOME, its order) in its select list, each as "ALIAS.COLUMN AS NAME";
// the query itself when a name is not a plain column of one of its tables.
QString soColunas(sql::Connection &db, const QString &texto, const QStringList &nomes)
{
    const qsizetype from = texto.indexOf(QLatin1String("\nFROM "));
    if (from < 0)
        return texto;
    QHash<QString, QString> apelidos; // table as registered -> its name in the query
    static const QRegularExpression tabela(QStringLiteral("\"?([^\"\\s]+\\.[^\"\\s]+)\"?\\s+(\\w+)"));
    for (auto it = tabela.globalMatch(texto, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        apelidos.insert(m.captured(1).toUpper(), m.captured(2));
    }
    const sql::Statement todas = db.prepare(texto);
    QHash<QString, const sql::Column *> colunas;
    for (const sql::Column &col : todas.columns())
        colunas.insert(col.name.toUpper(), &col);
    QStringList lista, vistos;
    for (const QString &nome : nomes + QStringList{QStringLiteral("NOME")}) {
        const QString n = nome.toUpper();
        if (vistos.contains(n))
            continue;
        vistos << n;
        const sql::Column *col = colunas.value(n);
        if (!col)
            continue; // the whole row lacks it too: read as null
        const QString apelido = apelidos.value(col->table.toUpper());
        if (apelido.isEmpty() || col->origin.isEmpty())
            return texto;
        lista << apelido + u'.' + col->origin + QStringLiteral(" AS ") + col->name;
    }
    return QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + texto.mid(from);
}

} // namespace

kinds::LinhasSelecionadas selecaoComColunas(kinds::Context &rc, const QStringList &nomes)
{
    const kinds::ConsultaSelecionada q = kinds::consultaSelecionada(rc);
    const QString texto = soColunas(*rc.connection, q.texto, nomes) + QStringLiteral("\n ORDER BY NOME");
    kinds::LinhasSelecionadas out = kinds::LinhasSelecionadas::deConsulta(*rc.connection, texto, q.parametros);
    if (q.executadaAqui) {
        rc.selection.QtdRegistrosSelecao = int(out.size());
        if (out.isEmpty()) {
            Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
            throw SilentAbort();
        }
    }
    return out;
}

} // namespace krd::files::statutory
