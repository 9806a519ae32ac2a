#include "data/parametros_tribunal.h"

#include "platform/xbase/table.h"

#include <QRegularExpression>

namespace krd {

namespace {

const QLatin1String kTabelaEntidade("KRDD9903.DBF");

// The letters each of the five characters of a bond line accepts.
const char *const kLetrasVinculo[5] = {"ABCDEFGHIJ", "ABCDEFGHI", "ABCDEFGHIJKLMNOPQ", "ABCDEF", "AB"};
const char *const kNomesVinculo[5] = {"forma de ingresso", "relação com o serviço público", "situação funcional",
                                      "regime jurídico", "regime previdenciário"};

bool linhaDeLei(const QString &linha)
{
    static const QRegularExpression lei(QStringLiteral("^\\[4[1-6]\\]="));
    return lei.match(linha).hasMatch();
}

// The bond of a line that holds "[VINCn]=" (0 when none).
int vinculoDaLinha(const QString &linha)
{
    static const QRegularExpression vinc(QStringLiteral("\\[VINC([1-9])\\]="));
    const QRegularExpressionMatch m = vinc.match(linha);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

bool LinhaParametroTribunal(const QString &linha)
{
    return vinculoDaLinha(linha) > 0 || linhaDeLei(linha);
}

QStringList ParametrosTribunal(const QStringList &texto)
{
    QStringList linhas;
    for (const QString &l : texto)
        if (LinhaParametroTribunal(l))
            linhas << l;
    return linhas;
}

QStringList SubstituiParametrosTribunal(const QStringList &texto, const QStringList &linhas)
{
    QStringList resultado;
    bool colocadas = false;
    for (const QString &l : texto) {
        if (!LinhaParametroTribunal(l)) {
            resultado << l;
        } else if (!colocadas) {
            resultado << linhas;
            colocadas = true;
        }
    }
    if (!colocadas) {
        // A TEXTO ending in an empty line (its last line break) keeps it last.
        const bool vaziaNoFim = !resultado.isEmpty() && resultado.constLast().isEmpty();
        if (vaziaNoFim)
            resultado.removeLast();
        resultado << linhas;
        if (vaziaNoFim)
            resultado << QString();
    }
    return resultado;
}

QString ConfereParametroTribunal(const QString &linha)
{
    if (linhaDeLei(linha)) {
        if (linha.size() > 95)
            return QStringLiteral("A linha %1 passa de 90 caracteres depois da marca.").arg(linha.left(5));
        return {};
    }
    static const QRegularExpression vinc(QStringLiteral("^\\[VINC([1-9])\\]=(.*)$"));
    const QRegularExpressionMatch m = vinc.match(linha);
    if (!m.hasMatch())
        return QStringLiteral("Linha inválida: \"%1\". Use [VINC1]= a [VINC9]= seguido das cinco letras do "
                              "vínculo, ou [41]= a [46]= seguido dos dados da lei.")
            .arg(linha);
    const QString letras = m.captured(2);
    if (!letras.mid(5).trimmed().isEmpty())
        return QStringLiteral("O vínculo %1 tem mais de cinco letras.").arg(m.captured(1));
    for (int i = 0; i < 5 && i < letras.size(); ++i) {
        const QChar c = letras.at(i);
        if (c != QLatin1Char(' ') && !QString::fromLatin1(kLetrasVinculo[i]).contains(c)) {
            const QString aceitas = QString::fromLatin1(kLetrasVinculo[i]);
            return QStringLiteral("Vínculo %1: a letra \"%2\" não vale para %3 (aceitas: %4 a %5).")
                .arg(m.captured(1), QString(c), QString::fromUtf8(kNomesVinculo[i]), aceitas.left(1),
                     aceitas.right(1));
        }
    }
    return {};
}

QStringList PreparaParametrosTribunal(const QStringList &digitadas, QString *erro)
{
    QStringList linhas;
    for (const QString &digitada : digitadas) {
        QString l = digitada;
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
        if (l.trimmed().isEmpty())
            continue;
        if (const QString problema = ConfereParametroTribunal(l); !problema.isEmpty()) {
            if (erro)
                *erro = problema;
            return {};
        }
        // The SIM routines read a bond line only when it has its five characters: blanks stand for the
        // letters left out.
        linhas << (linhaDeLei(l) ? l : l.leftJustified(13, QLatin1Char(' ')));
    }
    if (erro)
        erro->clear();
    return linhas;
}

bool GravaParametrosTribunal(const QString &pasta, const QStringList &anteriores, const QStringList &novas,
                             QStringList *texto)
{
    auto tabela = xbase::Table::open(xbase::resolvePath(pasta, kTabelaEntidade), xbase::OpenMode::Shared);
    const int campo = tabela->fieldIndex(QStringLiteral("TEXTO"));
    if (campo < 0)
        throw xbase::Error(tabela->path(), QStringLiteral("tabela sem a coluna TEXTO"));
    int registro = 0;
    for (int r = 1; r <= tabela->recordCount() && !registro; ++r)
        if (!tabela->isDeleted(r))
            registro = r;
    if (!registro)
        throw xbase::Error(tabela->path(), QStringLiteral("cadastro da entidade vazio"));
    bool gravou = false;
    QStringList final;
    tabela->modify(registro, [&](QList<QVariant> &valores) {
        const QStringList atual = LinhasDoTexto(valores[campo].toString());
        final = atual;
        if (ParametrosTribunal(atual) != anteriores)
            return;
        final = SubstituiParametrosTribunal(atual, novas);
        valores[campo] = TextoDasLinhas(final);
        gravou = true;
    });
    if (texto)
        *texto = final;
    return gravou;
}

QStringList LinhasDoTexto(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.split(QLatin1Char('\n'));
}

QString TextoDasLinhas(const QStringList &linhas)
{
    return linhas.join(QLatin1String("\r\n"));
}

} // namespace krd
