/*
 * Narrows a SELECT to the columns a caller asks for by rewriting its select list and keeping the
 * text from FROM on as it stands. The rewrite prepares the whole statement to learn the table and
 * origin of each column, and gives the text back unchanged when a wanted column cannot be written
 * as alias and column. selecaoComColunas applies this to the current selection, orders it by NOME
 * and reads it with the selection's own parameters.
 */
#include "files/selecao_colunas.h"

#include "common/messages.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"

#include <QHash>
#include <QRegularExpression>

namespace krd::files {

QString consultaComColunas(sql::Connection &db, const QString &texto, const QStringList &nomes)
{
    const qsizetype from = texto.indexOf(QLatin1String("\nFROM "));
    if (from < 0)
        return texto;
    QHash<QString, QString> apelidos; // table as registered -> its name in the statement
    // Takes a dotted table name, quoted or bare, and the word after it: "KRDW9906.DBF" LOTACAO
    // gives the key KRDW9906.DBF and the alias LOTACAO.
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
    for (const QString &nome : nomes) {
        const QString n = nome.toUpper();
        // Repeats are dropped without regard to case, so the NOME that selecaoComColunas appends
        // does no harm when the caller named it too.
        if (vistos.contains(n))
            continue;
        vistos << n;
        const sql::Column *col = colunas.value(n);
        if (!col)
            continue;
        const QString apelido = apelidos.value(col->table.toUpper());
        // One such column gives up the whole rewrite; skipping it would silently lose a value the
        // full statement has.
        if (apelido.isEmpty() || col->origin.isEmpty())
            return texto;
        lista << apelido + u'.' + col->origin + QStringLiteral(" AS ") + col->name;
    }
    if (lista.isEmpty())
        return texto;
    return QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + texto.mid(from);
}

kinds::LinhasSelecionadas selecaoComColunas(kinds::Context &rc, const QStringList &nomes, bool avisaVazia)
{
    const kinds::ConsultaSelecionada q = kinds::consultaSelecionada(rc);
    const QString texto = consultaComColunas(*rc.connection, q.texto, nomes + QStringList{QStringLiteral("NOME")}) +
                          QStringLiteral("\n ORDER BY NOME");
    kinds::LinhasSelecionadas out = kinds::LinhasSelecionadas::deConsulta(*rc.connection, texto, q.parametros);
    // Only a selection run by this call sets the count in the shared state; one already held
    // leaves it alone.
    if (q.executadaAqui)
        rc.selection.QtdRegistrosSelecao = int(out.size());
    if (out.isEmpty() && (avisaVazia || q.executadaAqui)) {
        // SilentAbort is thrown without a text, so the message has to be shown first.
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    return out;
}

} // namespace krd::files
