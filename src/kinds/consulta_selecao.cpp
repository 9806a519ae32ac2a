/*
 * Turns the state of the selection window into SQL over a month's personnel table (alias PESSOAL)
 * and payroll table (alias FOLHA). GerarFiltro checks the typed filters, leaves each condition
 * fragment in the shared SelectionState and joins them into CondicaoSelecao; abreSelecao also runs
 * the result. In filter mode Selecao and filtroDocumento reuse those stored fragments, and
 * AbreRescisao_ComDadosPessoais adds to CondicaoSelecao, so GerarFiltro has to run on the same
 * state before them. A refused input comes back as a text in the result's mensagem, with the SQL
 * left incomplete, so a caller looks at it before using the query.
 */
#include "kinds/consulta_selecao.h"

#include "common/dates.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QDir>
#include <QRegularExpression>

namespace krd::kinds {

namespace sel = krd::selection;

namespace {

// MATRICULA and OBS are left out on purpose: both users of this list write them themselves,
// MATRICULA before these columns and OBS after them.
const QStringList &colunasPessoal()
{
    static const QStringList c = {
        QStringLiteral("SISTEMA"),    QStringLiteral("LOTACAO"),    QStringLiteral("NOME"),
        QStringLiteral("FUNCAO"),     QStringLiteral("FUNCAO2"),    QStringLiteral("NOMEPAI"),
        QStringLiteral("NOMEMAE"),    QStringLiteral("DTNASC"),     QStringLiteral("CODESC"),
        QStringLiteral("CIDNASC"),    QStringLiteral("UFNASC"),     QStringLiteral("ENDERECO"),
        QStringLiteral("BAIRRO"),     QStringLiteral("CEP"),        QStringLiteral("CIDADE"),
        QStringLiteral("UF"),         QStringLiteral("FONE"),       QStringLiteral("SEXO"),
        QStringLiteral("ESTCIVIL"),   QStringLiteral("GRINSTR"),    QStringLiteral("DTADMISSAO"),
        QStringLiteral("DTOPCAO"),    QStringLiteral("IDENTIDADE"), QStringLiteral("ORGAOIDENT"),
        QStringLiteral("DTIDENT"),    QStringLiteral("CPF"),        QStringLiteral("CARTPROF"),
        QStringLiteral("TITELEITOR"), QStringLiteral("CONTAFGTS"),  QStringLiteral("CONTABANCO"),
        QStringLiteral("HORTRAB"),    QStringLiteral("HORBASE"),    QStringLiteral("NUMDEPSF"),
        QStringLiteral("PISPASEP"),   QStringLiteral("NUMDEPIR"),   QStringLiteral("CODIGOFUN")};
    return c;
}

// Both ends are included: serie("PERC", 1, 9) gives PERC1 to PERC9. The list is empty when `de` is
// above `ate`.
QStringList serie(const char *prefixo, int de, int ate)
{
    QStringList l;
    for (int i = de; i <= ate; ++i)
        l << QString::fromLatin1(prefixo) + QString::number(i);
    return l;
}

// The 82 payroll columns, in the order of the select lists.
const QStringList &colunasFolha()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The groups add up to 19 + 9 + 6 + 9 + 2 + 9 + 9 + 9 + 1 + 9 = 82. NUMDEPIR, NUMDEPSF and OBS
    // are personnel columns as well, so a query must write these names with the FOLHA prefix.
    static const QStringList c = [] {
        QStringList l = {QStringLiteral("ADIANTA"),   QStringLiteral("REMUNTOT"),  QStringLiteral("CONTRSIND"),
                         QStringLiteral("DIAS"),      QStringLiteral("DIASUT"),    QStringLiteral("FGTS"),
                         QStringLiteral("HORAULAS"),  QStringLiteral("IMPOSTO"),   QStringLiteral("INSS"),
                         QStringLiteral("IRRF"),      QStringLiteral("ISS"),       QStringLiteral("LIQUIDO"),
                         QStringLiteral("NUMADNOT"),  QStringLiteral("NUMDEPIR"),  QStringLiteral("NUMDEPSF"),
                         QStringLiteral("NUMEXTRA1"), QStringLiteral("NUMEXTRAS"), QStringLiteral("NUMFALTAS"),
                         QStringLiteral("OBS")};
        l << serie("PERC", 1, 9);
        l << QStringLiteral("PERCADIANT") << QStringLiteral("PERCADNOT") << QStringLiteral("PERCEXTR1")
          << QStringLiteral("PERCEXTRAS") << QStringLiteral("PERCGIZ") << QStringLiteral("POGIZ");
        l << serie("QUANT", 1, 9);
        l << QStringLiteral("SALARIO") << QStringLiteral("SALFAM");
        l << serie("TEMPO", 1, 9);
        l << QStringLiteral("TIPAULAS") << QStringLiteral("VALADNOT") << QStringLiteral("VALAULAS")
          << QStringLiteral("TIPFALTAS") << QStringLiteral("VALCS") << QStringLiteral("VALETRANSP")
          << QStringLiteral("VALEXTRA1") << QStringLiteral("VALEXTRAS") << QStringLiteral("VALFALTAS");
        l << serie("VALOR", 1, 9);
        l << QStringLiteral("VALVT");
        l << serie("COD", 1, 9);
        return l;
    }();
    return c;
}

// Used by Selecao alone. Unlike colunasPessoal it already holds MATRICULA and OBS, so nothing has
// to be added around it.
const QStringList &colunasDocumentoPessoal()
{
    static const QStringList c = {
        QStringLiteral("MATRICULA"),  QStringLiteral("SISTEMA"),    QStringLiteral("LOTACAO"),
        QStringLiteral("NOME"),       QStringLiteral("FUNCAO"),     QStringLiteral("NOMEPAI"),
        QStringLiteral("NOMEMAE"),    QStringLiteral("DTNASC"),     QStringLiteral("CIDNASC"),
        QStringLiteral("UFNASC"),     QStringLiteral("ENDERECO"),   QStringLiteral("BAIRRO"),
        QStringLiteral("CEP"),        QStringLiteral("CIDADE"),     QStringLiteral("UF"),
        QStringLiteral("FONE"),       QStringLiteral("SEXO"),       QStringLiteral("ESTCIVIL"),
        QStringLiteral("GRINSTR"),    QStringLiteral("DTADMISSAO"), QStringLiteral("DTOPCAO"),
        QStringLiteral("IDENTIDADE"), QStringLiteral("ORGAOIDENT"), QStringLiteral("DTIDENT"),
        QStringLiteral("CPF"),        QStringLiteral("CARTPROF"),   QStringLiteral("TITELEITOR"),
        QStringLiteral("CONTAFGTS"),  QStringLiteral("CONTABANCO"), QStringLiteral("HORTRAB"),
        QStringLiteral("HORBASE"),    QStringLiteral("NUMDEPSF"),   QStringLiteral("PISPASEP"),
        QStringLiteral("NUMDEPIR"),   QStringLiteral("CODIGOFUN"),  QStringLiteral("OBS"),
        QStringLiteral("CODESC"),     QStringLiteral("FUNCAO2")};
    return c;
}

// Columns of KRDW9915, which Selecao joins with a LEFT OUTER JOIN: they are null for a servant
// without a row there.
const QStringList &colunasComplemento()
{
    static const QStringList c = {QStringLiteral("BRASILEIRO"), QStringLiteral("NATURALIZA"),
                                  QStringLiteral("DTBRASIL"),   QStringLiteral("CARTBRASIL"),
                                  QStringLiteral("DTCONCURSO"), QStringLiteral("DTCONCURS2"),
                                  QStringLiteral("CLASSIFIC"),  QStringLiteral("CLASSIFIC2"),
                                  QStringLiteral("DTPOSSE"),    QStringLiteral("NUMDECRETO"),
                                  QStringLiteral("DTDECRETO"),  QStringLiteral("MATRICFUN"),
                                  QStringLiteral("OBS")};
    return c;
}

// Columns of the entity's table 28, read by AbreRescisao_ComDadosPessoais. INSS13 and its
// neighbours belong to the termination, not to the month's payroll row.
const QStringList &colunasRescisao()
{
    static const QStringList c = {
        QStringLiteral("ANORESC"),    QStringLiteral("MESRESC"),    QStringLiteral("CATEGORIA"),
        QStringLiteral("DTAFAST"),    QStringLiteral("CODAFAST"),   QStringLiteral("CAUSAFAST"),
        QStringLiteral("DTAVISO"),    QStringLiteral("AVISOPREV"),  QStringLiteral("REMUNBASE"),
        QStringLiteral("AVOS13"),     QStringLiteral("SAL13PROP"),  QStringLiteral("FERIASVEN"),
        QStringLiteral("AVOSFER"),    QStringLiteral("FERIASPROP"), QStringLiteral("ADICFERIAS"),
        QStringLiteral("IMPOSTO13"),  QStringLiteral("INSS13"),     QStringLiteral("IRRF13"),
        QStringLiteral("IRRFFER"),    QStringLiteral("FGTSBANCO"),  QStringLiteral("FGTSATRASO"),
        QStringLiteral("FGTS13"),     QStringLiteral("FGTSMULTA"),  QStringLiteral("OBSRESC"),
        QStringLiteral("PROCESSAR")};
    return c;
}

// The month code is the file extension and `numero` picks the table: entity 001, "02" and JAN give
// "KRDD00102.JAN". The double quotes are part of the result, because the name has a dot in it. The
// numbers used here are 01 personnel, 02 payroll, 05 positions and 06 departments.
QString tabela(const QString &entidade, const char *numero, const QString &mes)
{
    return QLatin1Char('"') + QStringLiteral("KRDD") + entidade + QLatin1String(numero) + QLatin1Char('.') +
           mes + QLatin1Char('"');
}

// Codes typed by the operator or read from a table enter the SQL text through here, which leaves
// the quoting to the sql layer.
QString q(const QString &valor) { return sql::literal(valor); }

// Blanks alone count as no text.
bool texto(const QString &s) { return !s.trimmed().isEmpty(); }

// An empty date mask may still hold its separators, as in "  /  /    ", so a digit is looked for
// instead of an empty text. Both ends must have one; a period with a single end is taken as no
// period. The dates used in the query come from DataDiaINI and DataDiaFIM, not from these texts.
bool periodoCompleto(const sel::SelecaoPeriodo &p)
{
    static const QRegularExpression digito(QStringLiteral("\\d"));
    return p.MaskEditDiaINI.contains(digito) && p.MaskEditDiaFIM.contains(digito);
}

// The pattern is anchored at both ends, so the whole value has to match: "\\d{3}" takes "012" and
// refuses "0123" and "12 ". Callers trim first.
bool confere(const QString &valor, const char *padrao)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(padrao)))
        .match(valor)
        .hasMatch();
}

// The three texts go in with one arg call, which replaces the markers in a single pass: a "%3"
// typed by the operator stays as typed.
QString invalido(const char *oque, const QString &valor, const char *formato)
{
    return QStringLiteral("%1: \"%2\". Use %3.")
        .arg(QString::fromUtf8(oque), valor, QString::fromUtf8(formato));
}

// The typed registrations as " (<coluna> = '…') or" per line, the final " or" removed.
QString condicaoMatriculas(const QStringList &memo, const QString &coluna, QString *erro)
{
    // Registrations 000001-2 and 000002-0 give " (matricula = '000001-2') or (matricula =
    // '000002-0')". The first bad line ends the work with an empty result and its message in
    // `erro`, and callers test `erro`, not the result. The text has no outer parentheses: whoever
    // joins it to another condition with AND must add them, or the "or" would escape.
    QString c;
    for (const QString &linha : memo) {
        const QString lit = literalMatricula(linha, erro);
        if (lit.isEmpty())
            return QString();
        c += QStringLiteral(" (") + coluna + QStringLiteral(" = ") + lit + QStringLiteral(")") +
             QStringLiteral(" or");
    }
    c.chop(3);
    return c;
}

// The memo's lines up to its last line with text (a trailing empty line of the editor is not a line).
QStringList linhasMemo(const QStringList &memo)
{
    QStringList l = memo;
    // Only the end is trimmed: a blank line between two registrations stays in the list. A memo of
    // blank lines alone comes back empty, which the callers take as nothing typed.
    while (!l.isEmpty() && l.last().trimmed().isEmpty())
        l.removeLast();
    return l;
}

// Each filter fragment brings its own leading "and", so a joined condition starts with one that
// cannot follow WHERE. This takes that first one off, in either case, and leaves a condition that
// starts otherwise as it is.
void removeAndInicial(QString &condicao)
{
    if (!texto(condicao))
        return;
    if (condicao.trimmed().left(3).compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
        // The trimmed text is known to start with AND, so the first one found is the leading one,
        // after any blanks. The upper-case copy serves only to find its position.
        const int i = condicao.toUpper().indexOf(QLatin1String("AND"));
        condicao.remove(i, 3);
    }
}

// One entry per row, even when the column does not exist: the entries are then empty texts, so an
// empty list still means that no row was found.
QStringList codigosDe(sql::Connection &db, const QString &texto, const QString &coluna)
{
    const sql::Result r = db.select(texto);
    const int c = r.columnIndex(coluna);
    QStringList codigos;
    for (const QVariantList &row : r.rows)
        codigos << (c < 0 ? QString() : row.value(c).toString());
    return codigos;
}

bool temColuna(sql::Connection &db, const QString &tabelaPessoal, const QString &coluna)
{
    // WHERE 1=0 returns no rows but still describes the columns, which is all this needs.
    // `tabelaPessoal` comes already quoted from tabela().
    const sql::Result r =
        db.select(QStringLiteral("SELECT * FROM ") + tabelaPessoal + QStringLiteral(" PESSOAL WHERE 1=0"));
    return r.columnIndex(coluna) >= 0;
}

// A code that is no known month leaves the targets untouched, so they keep what they held before.
// `cod` is optional because only the selected month keeps its code as well.
void ajustaMes(const QString &codigo, QString *nome, QString *numero, QString *cod = nullptr)
{
    if (sel::monthName(codigo).isEmpty())
        return;
    *nome = sel::monthName(codigo);
    *numero = sel::monthNumber(codigo);
    if (cod)
        *cod = sel::monthCode(codigo);
}

} // namespace

// The name is used as a QDir name filter, which ignores case by default: "krdd00101.JAN" also
// finds KRDD00101.jan on a case-sensitive file system. It also means that * and ? in a name would
// act as wildcards.
bool existeArquivo(const QString &folder, const QString &nome)
{
    if (nome.isEmpty())
        return false;
    QDir dir(folder);
    dir.setNameFilters({nome});
    // Directories are left out, so a folder of that name does not count as the table.
    dir.setFilter(QDir::Files);
    return !dir.entryList().isEmpty();
}

// Takes six digits, a hyphen and one digit: "123456-7" passes, "1234567" is refused. An empty
// return stands for a refusal; a blank line is no error and goes on as the literal of an empty
// text.
QString literalMatricula(const QString &linha, QString *erro)
{
    const QString m = linha.trimmed();
    // `erro` may be null for a caller that only needs to know whether the text was accepted.
    if (!m.isEmpty() && !confere(m, "\\d{6}-\\d")) {
        if (erro)
            *erro = invalido("Matrícula inválida", m, "o formato 999999-9");
        return QString();
    }
    return q(m);
}

// Resets the state, checks the month and the typed filters, then builds the main query
// (sqlPessoal) and its twin for the import month (sqlAuxPessoal) side by side. Fragments already
// stored in `s` stay there when a check fails half way, so after a refusal the state holds only
// part of a condition.
ConsultaSelecao GerarFiltro(sel::SelectionState &s, sql::Connection &db, const AmbienteSelecao &a)
{
    ConsultaSelecao r;
    sel::SelecaoPeriodo &p = s.periodo;
    sel::FiltroSelecao &f = s.filtro;
    sel::CondicoesFiltro &c = s.condicoes;
    const QString &ent = a.entityCode;

    // 1-2
    s.QtdRegistrosSelecao = 0;
    c.SQLColunasPessoal.clear();
    // Only the selected month fills its code too; the import and frequency months fill name and
    // number. This comes before any check, so the names are up to date even when the call is
    // refused.
    ajustaMes(p.ComboBoxMes, &p.NomeMesSelecionado, &p.NumeroMesSelecionado, &p.CodigoMesSelecionado);
    ajustaMes(p.ComboBoxMesImp, &p.NomeMesImpSelecionado, &p.NumeroMesImpSelecionado);
    ajustaMes(p.ComboBoxMesFolhaFreq, &p.NomeMesFolhaFreq, &p.NumeroMesFolhaFreq);
    // Fragments of an earlier run would otherwise be joined into the new condition when their
    // filter is now off. CondicaoFiltroExtra is not in the list because it is input: a report
    // command puts it there before this call.
    for (QString *piece : {&c.CondicaoFiltroDemissao, &c.CondicaoFiltroEscola, &c.CondicaoFiltroVinculo,
                           &c.CondicaoFiltroLotacao, &c.CondicaoFiltroCargo, &c.CondicaoFiltroLotacaoMarca,
                           &c.CondicaoFiltroCargoMarca, &c.CondicaoFiltroFuncionarioMarca,
                           &c.CondicaoFiltroConta, &c.SQLSelecao, &c.CondicaoSelecao, &c.MatriculasSelecionadas})
        piece->clear();

    // 3
    const QString mes = p.ComboBoxMes;
    // Only the personnel table is looked for, as the sign that the month was started.
    if (!existeArquivo(a.folder, QStringLiteral("krdd") + ent + QStringLiteral("01.") + mes)) {
        r.mensagem = QString::fromUtf8(kMesNaoInicializado);
        return r;
    }
    // Without a valid import month the selected month takes its place, and sqlAuxPessoal then
    // reads the same tables as sqlPessoal.
    const QString mesImp = sel::monthName(p.ComboBoxMesImp).isEmpty() ? mes : p.ComboBoxMesImp;

    // 5
    const bool porFiltro = f.RadioGroupMatUnica == 0;
    // A ticked filter with a blank field stops here, before any query runs. The account filter is
    // not tested because it has no code to type: it only looks at whether its choice contains
    // "<>".
    if (porFiltro && ((f.CheckBoxEscola && !texto(f.EditEscola)) || (f.CKVinculo && !texto(f.EditVinculo)) ||
                      (f.CKLotacao && !texto(f.EdLot)) || (f.CKCargo && !texto(f.EdCargo)) ||
                      (f.CKBoxFunc && !texto(f.CBFunM1)) || (f.CKLotMarc && !texto(f.CBLotM1)) ||
                      (f.CKCarMarc && !texto(f.CBCarM1)))) {
        r.mensagem = QString::fromUtf8(kSemEspecificacao);
        return r;
    }

    // 6-8: the select lists and the FROM lines.
    const bool temClasseNivel = temColuna(db, tabela(ent, "01", mes), QStringLiteral("CLASSE")) &&
                                temColuna(db, tabela(ent, "01", mes), QStringLiteral("NIVEL"));
    // One entry per line of the query. `linhas` grows into the main query; `aux` is copied from it
    // further down, where the two start to differ.
    QStringList linhas{QStringLiteral("SELECT PESSOAL.MATRICULA,")};
    for (const QString &col : colunasPessoal())
        linhas << QStringLiteral("PESSOAL.") + col + QLatin1Char(',');
    // Older months' personnel tables have no CLASSE/NIVEL: blank values under the same names.
    if (temClasseNivel)
        linhas << QStringLiteral("PESSOAL.CLASSE,") << QStringLiteral("PESSOAL.NIVEL,");
    else
        linhas << QStringLiteral("'' AS CLASSE,") << QStringLiteral("'' AS NIVEL,");
    // The personnel OBS stands before the payroll columns, which have an OBS of their own. Readers
    // of these rows know the payroll one as OBS_1, so the order of the two matters.
    linhas << QStringLiteral("PESSOAL.OBS,");
    // This text ends in a comma, so a user of SQLColunasPessoal has to add at least one more
    // column before FROM.
    c.SQLColunasPessoal = linhas.join(u'\n');
    const QStringList &fc = colunasFolha();
    // The last column gets a blank instead of a comma, so that FROM or a further column list can
    // follow.
    for (int i = 0; i < fc.size(); ++i)
        linhas << QStringLiteral("FOLHA.") + fc[i] + (i + 1 < fc.size() ? QStringLiteral(", ") : QStringLiteral(" "));

    // A separate query for events 11 to 17, grouped by field: COD11 to COD17 first, then PERC11 to
    // PERC17 and so on, 5 x 7 = 35 columns.
    if (a.eventosEstendidos) {
        QStringList ev{QStringLiteral("SELECT FOLHA.MATRICULA,")};
        for (const char *pre : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"})
            for (int i = 11; i <= 17; ++i)
                ev << QStringLiteral("FOLHA.") + QLatin1String(pre) + QString::number(i) + QStringLiteral(", ");
        // Rewrites the last entry without its comma. It relies on VALOR being the last prefix and
        // 17 the last number: with another loop order it would overwrite a different column.
        ev.last() = QStringLiteral("FOLHA.VALOR17 ");
        ev << QStringLiteral("FROM  ") + tabela(ent, "02", mes) + QStringLiteral("  FOLHA");
        r.sqlNovosEventos = ev.join(u'\n');
    }

    // The FULL JOIN keeps a servant found in only one of the two tables, so the columns of either
    // side can be null, PESSOAL.MATRICULA included.
    auto fromLine = [&](const QString &m) {
        return QStringLiteral("FROM ") + tabela(ent, "02", m) + QStringLiteral("  FOLHA") +
               QStringLiteral(" FULL JOIN  ") + tabela(ent, "01", m) + QStringLiteral(" PESSOAL") +
               QStringLiteral(" ON(") + QStringLiteral(" PESSOAL.MATRICULA = FOLHA.MATRICULA)");
    };
    // The same select list is kept twice: with a closing comma for a user that adds columns, and
    // without one for a user that goes straight on to FROM.
    c.SQLColunasVirgula = linhas.join(u'\n') + QStringLiteral(", ");
    c.SQLColunas = linhas.join(u'\n');
    QStringList aux = linhas;
    if (a.eventosEstendidos) {
        aux << QStringLiteral(", FOLHA.COD11, ");
        // Here the columns are grouped by event (COD12, PERC12, TEMPO12, QUANT12, VALOR12), unlike
        // sqlNovosEventos, which groups them by field. The two cannot be read by the same
        // positions.
        for (int i = 11; i <= 17; ++i)
            for (const char *pre : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"}) {
                // COD11 was already written above, with the leading comma that the end of the base
                // list lacks.
                if (i == 11 && QLatin1String(pre) == QLatin1String("COD"))
                    continue;
                aux << QStringLiteral("FOLHA.") + QLatin1String(pre) + QString::number(i) + QStringLiteral(", ");
            }
        // Drops the comma after the final column, which must remain VALOR17 for this to hold.
        aux.last() = QStringLiteral("FOLHA.VALOR17 ");
    }
    // The only difference in the source of the two queries: aux reads the import month's tables,
    // the main one those of the selected month. Both get the same WHERE later.
    aux << fromLine(mesImp);
    linhas << fromLine(mes);
    // Kept before any WHERE is added, for a caller that brings its own condition.
    c.SQLSemCondicao = linhas.join(u'\n');

    // 9-16: the condition.
    QString where;
    if (porFiltro) {
        // NOT LIKE on a null is not true, so without the null test every servant with empty
        // personnel notes would vanish. It also keeps those found only in the payroll table.
        if (!f.CheckBoxDemissao)
            c.CondicaoFiltroDemissao = QStringLiteral(" and ((PESSOAL.OBS is null)or(PESSOAL.OBS NOT LIKE ") +
                                       q(QStringLiteral("%DEMISSAO%")) + QStringLiteral("))");
        if (f.CheckBoxEscola) {
            const QString esc = f.EditEscola.trimmed();
            if (!confere(esc, "\\d{3}")) {
                r.mensagem = invalido("Código de escola inválido", esc, "três dígitos");
                return r;
            }
            // The three digits are a prefix: 012 selects each school code that begins with 012.
            c.CondicaoFiltroEscola = QStringLiteral(" and (CODESC like ") + q(esc + QLatin1Char('%')) +
                                     QStringLiteral(")");
        }
        if (f.CKVinculo) {
            const QString v = f.EditVinculo.trimmed();
            if (!confere(v, "[1-9]+")) {
                r.mensagem = invalido("Vínculo inválido", v, "os dígitos dos vínculos, de 1 a 9");
                return r;
            }
            if (v.size() <= 9) {
                // Each digit is one bond: "12" gives " and ((SISTEMA='1') OR (SISTEMA='2'))". The
                // outer parentheses keep the OR apart from the other filters.
                QString piece = QStringLiteral(" and ((SISTEMA=") + q(v.left(1)) + QStringLiteral(")");
                for (int i = 1; i < v.size(); ++i)
                    piece += QStringLiteral(" OR (SISTEMA=") + q(v.mid(i, 1)) + QStringLiteral(")");
                c.CondicaoFiltroVinculo = piece + QStringLiteral(")");
            }
        }
        if (f.CKLotacao) {
            const QString lot = f.EdLot.trimmed();
            if (!confere(lot, "\\d{6}")) {
                r.mensagem = invalido("Código de lotação inválido", lot, "seis dígitos");
                return r;
            }
            // The code is split in halves: 012003 is secretaria 012 and setor 003. Both are left
            // in the filter state.
            f.CodigoSecretariaFiltro = lot.left(3);
            f.CodigoSetorFiltro = lot.mid(3, 3);
            // Setor 000 stands for the whole secretaria: 012000 looks up the departments whose
            // code begins with 012 and accepts any of them. Another setor is compared as one full
            // code.
            if (f.CodigoSetorFiltro == QLatin1String("000")) {
                r.sqlSecretaria = QStringLiteral("Select * from ") + tabela(ent, "06", mes) +
                                  QStringLiteral("\nwhere CODIGO LIKE ") + q(f.CodigoSecretariaFiltro + u'%') +
                                  QStringLiteral("\nORDER BY DESCRICAO");
                QString piece;
                for (const QString &cod : codigosDe(db, r.sqlSecretaria, QStringLiteral("CODIGO")))
                    piece += QStringLiteral(" (PESSOAL.LOTACAO=") + q(cod) + QStringLiteral(")or");
                if (piece.isEmpty()) { // no department of the secretaria: nothing to list
                    r.mensagem = QString::fromUtf8(kSemRegistros);
                    return r;
                }
                // Takes off the last "or", two characters, before the list is closed.
                piece.chop(2);
                c.CondicaoFiltroLotacao = QStringLiteral(" and  (") + piece + QStringLiteral(")");
            } else {
                // This fragment starts without a blank. That still reads correctly, because the
                // fragments joined before it end in a closing parenthesis, and when it comes first
                // its "and" is removed.
                c.CondicaoFiltroLotacao = QStringLiteral("and  (PESSOAL.LOTACAO=") + q(lot) + QStringLiteral(")");
            }
        }
        if (f.CKCargo) {
            const QString cargo = f.EdCargo.trimmed();
            if (!confere(cargo, "\\d{3}")) {
                r.mensagem = invalido("Código de cargo inválido", cargo, "três dígitos");
                return r;
            }
            // An exact match, unlike the school code, which is compared as a prefix.
            c.CondicaoFiltroCargo = QStringLiteral(" and (PESSOAL.FUNCAO=") + q(cargo) + QStringLiteral(")");
        }
        // 11: marks.
        struct Marca {
            // One kind of mark: the table that is searched for carriers (numero) and its code
            // column (coluna), the start of the condition built from them (item, with a
            // parenthesis the loop closes), the warning for no carriers, and the state fragment
            // that receives the result.
            bool ativo;
            QString marca, rotulo;
            const char *numero;
            const char *coluna;
            const char *item;
            const char *aviso;
            QString *piece;
        };
        const Marca marcas[] = {
            {f.CKLotMarc, f.CBLotM1, f.LabelLotacoesMarcados, "06", "CODIGO", "( LOTACAO",
             "Não Existem FUNCIONÁRIOS com a MARCA ", &c.CondicaoFiltroLotacaoMarca},
            {f.CKCarMarc, f.CBCarM1, f.LabelCargosMarcados, "05", "CODIGO", "( FUNCAO",
             "Não Existe CARGOS com a MARCA ", &c.CondicaoFiltroCargoMarca},
            {f.CKBoxFunc, f.CBFunM1, f.LabelFuncMarcados, "01", "MATRICULA", "(MATRICULA",
             "Não Existem FUNCIONÁRIOS com a MARCA ", &c.CondicaoFiltroFuncionarioMarca},
        };
        // Each active mark takes two steps: read the codes of the rows that carry it, then turn
        // them into a list of comparisons on the selection.
        for (const Marca &m : marcas) {
            if (!m.ativo)
                continue;
            const QString marca = m.marca.trimmed();
            if (!confere(marca, "[A-Za-z]+")) {
                r.mensagem = invalido("Marca inválida", marca, "somente letras");
                return r;
            }
            // The pattern has no % at its end, so the notes must end in a blank and the mark: for
            // mark X, "NOTA X" matches, while "NOTA XY" and a lone "X" do not.
            const QString busca = QStringLiteral("Select * from ") + tabela(ent, m.numero, mes) +
                                  QStringLiteral("\nwhere OBS LIKE ") + q(QStringLiteral("% ") + marca);
            const QStringList codigos = codigosDe(db, busca, QLatin1String(m.coluna));
            // Without this check the fragment would be an empty pair of parentheses, which is no
            // valid SQL. The <> case stops here too when nobody carries the mark.
            if (codigos.isEmpty()) {
                r.mensagem = QString::fromUtf8(m.aviso) + m.marca;
                return r;
            }
            // A mark typed without the picker has no operator on its label: it selects its carriers.
            const QString op = m.rotulo.left(2).trimmed() == QLatin1String("<>") ? QStringLiteral("<>")
                                                                                  : QStringLiteral("=");
            // Equality needs any one of the codes, exclusion needs all of them: joined by "or", <>
            // would let every code through as soon as the list has two entries. Codes 001 and 002
            // with <> give " and(( LOTACAO<>'001')and( LOTACAO<>'002'))".
            const QString juntor = op == QLatin1String("=") ? QStringLiteral("or") : QStringLiteral("and");
            QString piece;
            for (const QString &cod : codigos)
                piece += QLatin1String(m.item) + op + q(cod) + QStringLiteral(")") + juntor;
            // Cuts the last joiner by its own length, as "or" has two characters and "and" three.
            piece.chop(juntor.size());
            *m.piece = QStringLiteral(" and(") + piece + QStringLiteral(")");
        }
        // A choice with "<>" keeps the servants who have an account; any other choice keeps those
        // without one, where null, empty and all zeros count the same. The first form needs no
        // null test, since a comparison with null is not true.
        if (f.CkContaCorrente)
            c.CondicaoFiltroConta =
                f.CBContaCor.contains(QLatin1String("<>"))
                    ? QStringLiteral(" and ((CONTABANCO<>\"\")and(CONTABANCO<>\"00000000000000000000\"))")
                    : QStringLiteral(" and ((CONTABANCO IS NULL)or(CONTABANCO=\"\")or(CONTABANCO=\"00000000000000000000\"))");
        // Emptied here because it is not in the list cleared at the start; the DIRF condition
        // would otherwise stay for the next report run on this state.
        c.CondicaoFiltroCPF.clear();
        if (s.TipoRelatorio == QLatin1String("DIRF"))
            c.CondicaoFiltroCPF = QStringLiteral(" and (CPF IS NOT NULL)AND(CPF <>\"00000000000\")");

        // 12: terminations and pay. Situation words are found by containment: the payroll note may carry
        // tax tags after them.
        static const QStringList regraA = {
            QStringLiteral("ANALÍTICO"),
            QStringLiteral("SINTÉTICO"),
            QStringLiteral("RES_AGRUPADO"),
            QStringLiteral("RES_POR_SETOR"),
            QStringLiteral("RES_POR_LOTACAO"),
            QStringLiteral("RES_POR_LOTACAOP"),
            QStringLiteral("GPS"),
            QStringLiteral("ABERTURACONTAPAGTOONLINE"),
            QStringLiteral("LIST_RESCISAO"),
            QStringLiteral("EVENTOSANUAIS"),
            QStringLiteral("DEMO_ANUAIS_TRIBMARAN_DEMO_10"),
            QStringLiteral("DEMO_ANUAIS_TRIBMARAN_DEMO_11"),
            QStringLiteral("DEMO_ANUAIS_TRIBMARAN_DEMO_12"),
            QStringLiteral("DEMO_ANUAIS_TRIBMARAN_DEMO_16"),
            QStringLiteral("DEMO_ANUAIS_TRIBMARAN_ANEXOIV"),
            QStringLiteral("DEMO_ANUAIS_TRIBMARAN_ANEXOV"),
            QStringLiteral("COMPPAGAMENTO")};
        static const QStringList regraB = {QStringLiteral("LIST_ADMITIDOS"), QStringLiteral("FICHA_PESSOAL"),
                                           QStringLiteral("FICHA_FINANCEIRA")};
        // No report is in both lists. The two groups differ only when terminations alone are
        // wanted: the first also asks for a net pay other than zero.
        const bool a_ = regraA.contains(s.TipoRelatorio), b_ = regraB.contains(s.TipoRelatorio);
        if (a_ || b_) {
            // 0 leaves terminated servants out, 1 adds no condition, 2 keeps only them.
            switch (a.opcaoRescisao) {
            case 0:
                c.CondicaoFiltroRescisao = QStringLiteral(" AND ((FOLHA.OBS is null)or(FOLHA.OBS NOT LIKE ") +
                                           q(QStringLiteral("%RESCISAO%")) + QStringLiteral("))");
                break;
            case 1:
                // Blanks are no condition: they do no harm between other fragments, and texto()
                // takes a condition made of nothing else as empty.
                c.CondicaoFiltroRescisao = QStringLiteral("  ");
                break;
            case 2:
                c.CondicaoFiltroRescisao = a_ ? QStringLiteral(
                                                    " AND (FOLHA.OBS LIKE \"%RESCISAO%\")AND(FOLHA.LIQUIDO <> 0 )")
                                              : QStringLiteral(" AND (FOLHA.OBS LIKE \"%RESCISAO%\")");
                break;
            default:
                break;
            }
        }
        static const QStringList pagamento = {QStringLiteral("ANALÍTICO"), QStringLiteral("SINTÉTICO"),
                                              QStringLiteral("RES_AGRUPADO"), QStringLiteral("RES_POR_SETOR"),
                                              QStringLiteral("GPS")};
        // A row without any pay still appears when its payroll note holds something other than a
        // termination or dismissal. With no pay and a null note it is left out.
        if (pagamento.contains(s.TipoRelatorio))
            c.CondicaoFiltroPagamento =
                QStringLiteral(" AND ((LIQUIDO<>0)OR(REMUNTOT<>0)OR(SALARIO<>0)OR(VALAULAS<>0)or((FOLHA.OBS is "
                               "not null)and(FOLHA.OBS NOT LIKE ") +
                q(QStringLiteral("%RESCISAO%")) + QStringLiteral(")and(FOLHA.OBS NOT LIKE ") +
                q(QStringLiteral("%DEMISSAO%")) + QStringLiteral("))) ");
        else if (s.TipoRelatorio == QLatin1String("ABERTURACONTAPAGTOONLINE"))
            c.CondicaoFiltroPagamento =
                QStringLiteral(" AND ((LIQUIDO<>0)OR(REMUNTOT<>0)OR(SALARIO<>0)OR(VALAULAS<>0)) ");

        // 13. A fragment a report command appends is kept whole inside its own parentheses.
        QString extra = c.CondicaoFiltroExtra;
        // Works on a copy, so the fragment in the state stays as the report command gave it. "and
        // a=1 or b=2" becomes " AND (a=1 or b=2)"; without the parentheses its "or" would let rows
        // past all the other filters.
        removeAndInicial(extra);
        const QString extraPiece = texto(extra) ? QStringLiteral(" AND (") + extra.trimmed() + QStringLiteral(")")
                                                : QString();
        // The fragments are simply put one after the other: each brings its own "and", and the
        // empty ones disappear.
        c.CondicaoSelecao = c.CondicaoFiltroDemissao + c.CondicaoFiltroEscola + c.CondicaoFiltroVinculo +
                            c.CondicaoFiltroLotacao + c.CondicaoFiltroCargo + c.CondicaoFiltroLotacaoMarca +
                            c.CondicaoFiltroCargoMarca + c.CondicaoFiltroFuncionarioMarca +
                            c.CondicaoFiltroConta + c.CondicaoFiltroRescisao + extraPiece +
                            c.CondicaoFiltroPagamento + c.CondicaoFiltroCPF;
        // The result now starts without "and", ready to follow WHERE or the AND after the
        // admission period.
        removeAndInicial(c.CondicaoSelecao);
        // 14-15
        if (periodoCompleto(p)) {
            where = texto(c.CondicaoSelecao)
                        ? QStringLiteral("WHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM) AND ") + c.CondicaoSelecao
                        : QStringLiteral("WHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM)");
            // The dates are bound, not written into the text. sqlAuxPessoal gets the same WHERE,
            // so whoever runs it needs these two parameters as well.
            r.parametros.insert(QStringLiteral("DIAINI"), p.DataDiaINI);
            r.parametros.insert(QStringLiteral("DIAFIM"), p.DataDiaFIM);
        } else if (texto(c.CondicaoSelecao)) {
            where = QStringLiteral("WHERE ") + c.CondicaoSelecao;
        }
    } else if (f.RadioGroupMatUnica == 1) {
        // 16
        const QStringList memo = linhasMemo(f.MemoMat);
        // With typed registrations the filters, the report's own conditions and the admission
        // period are all left aside: the servants listed are the selection.
        if (memo.isEmpty()) { // no registration typed: nothing to list
            r.mensagem = QString::fromUtf8(kSemRegistros);
            return r;
        }
        QString erro;
        c.CondicaoMatriculas = condicaoMatriculas(memo, QStringLiteral("PESSOAL.matricula"), &erro);
        // The message is tested, not the condition, because only the message tells a refused line
        // apart.
        if (!erro.isEmpty()) {
            r.mensagem = erro;
            return r;
        }
        // The parentheses hold the "or" list together for code that later adds an AND to
        // CondicaoSelecao.
        c.CondicaoSelecao = QStringLiteral("(") + c.CondicaoMatriculas + QStringLiteral(")");
        c.MatriculasSelecionadas = c.CondicaoMatriculas;
        where = QStringLiteral("WHERE ") + c.CondicaoSelecao;
    }
    // `where` is still empty when no filter applies, or when RadioGroupMatUnica is neither 0 nor
    // 1: the query then covers the whole month.
    if (!where.isEmpty()) {
        linhas << where;
        aux << where;
    }

    // 17
    c.SQLSelecao = linhas.join(u'\n');
    // SQLSelecao was stored just above without an order, so the report's order goes only into the
    // two finished queries.
    if (s.TipoRelatorio == QLatin1String("DIRF")) {
        linhas << QStringLiteral(" ORDER BY cpf");
        aux << QStringLiteral(" ORDER BY cpf");
    } else if (s.TipoRelatorio == QLatin1String("LIST_TCMMA_SERVMUNIC")) {
        linhas << QStringLiteral(" ORDER BY LOTACAO, NOME");
        aux << QStringLiteral(" ORDER BY LOTACAO, NOME");
    } else if (s.TipoRelatorio == QLatin1String("GERAGEFIP")) {
        // Rows of one PIS/PASEP have to be adjacent for the SEFIP worker list, with the admission
        // date next so that further registrations follow in sequence.
        linhas << QStringLiteral(" ORDER BY PESSOAL.PISPASEP, PESSOAL.DTADMISSAO,  PESSOAL.SISTEMA ");
        aux << QStringLiteral(" ORDER BY PESSOAL.PISPASEP, PESSOAL.SISTEMA ");
    } else {
        linhas << QStringLiteral(" ORDER BY NOME");
        aux << QStringLiteral(" ORDER BY NOME");
    }
    r.sqlPessoal = linhas.join(u'\n');
    r.sqlAuxPessoal = aux.join(u'\n');
    // The same rows by their record numbers, then one row by those numbers (each table read at its record:
    // the same columns, the same values as the join gives).
    if (r.sqlPessoal == c.SQLSelecao + QStringLiteral("\n ORDER BY NOME")) {
        // Reached only with the plain order by name; for the reports with their own order these
        // four texts stay empty.
        const QString t01 = tabela(ent, "01", mes), t02 = tabela(ent, "02", mes);
        // SQLSelecao begins with exactly the text of SQLColunas, so cutting that length leaves the
        // FROM line and the WHERE. A change to the start of one without the other would cut at the
        // wrong place.
        QString resto = c.SQLSelecao.mid(c.SQLColunas.size());
        // RP or RF comes back null when the FULL JOIN found no record on that side. That tells
        // which of the three row queries below fits the row.
        r.sqlChaves = QStringLiteral("SELECT PESSOAL.rowid AS RP, FOLHA.rowid AS RF, PESSOAL.NOME, PESSOAL.LOTACAO, "
                                     "PESSOAL.CODESC") +
                      resto + QStringLiteral("\n ORDER BY NOME");
        // For a servant with both records: two record numbers fix exactly one pair, so no join on
        // MATRICULA is needed.
        r.sqlLinhaAmbos = c.SQLColunas + QStringLiteral("\nFROM ") + t02 + QStringLiteral(" FOLHA, ") + t01 +
                          QStringLiteral(" PESSOAL WHERE FOLHA.rowid = :RF AND PESSOAL.rowid = :RP");
        // For a servant without a payroll record. The join counts on no record being numbered 0:
        // it finds nothing, and the payroll columns come back null in their usual places.
        r.sqlLinhaPessoal = c.SQLColunas + QStringLiteral("\nFROM ") + t01 + QStringLiteral(" PESSOAL LEFT JOIN ") +
                            t02 + QStringLiteral(" FOLHA ON FOLHA.rowid = 0 WHERE PESSOAL.rowid = :RP");
        // The same with the sides changed, for a payroll record without a personnel one.
        r.sqlLinhaFolha = c.SQLColunas + QStringLiteral("\nFROM ") + t02 + QStringLiteral(" FOLHA LEFT JOIN ") + t01 +
                          QStringLiteral(" PESSOAL ON PESSOAL.rowid = 0 WHERE FOLHA.rowid = :RF");
    }
    return r;
}

SelecaoAberta abreSelecao(sel::SelectionState &s, sql::Connection &db, const AmbienteSelecao &a)
{
    SelecaoAberta r;
    r.consulta = GerarFiltro(s, db, a);
    // After a refusal the rows stay empty and QtdRegistrosSelecao keeps the 0 that GerarFiltro
    // set.
    if (!r.consulta.ok())
        return r;
    const sql::Result res = db.select(r.consulta.sqlPessoal, r.consulta.parametros);
    for (const sql::Column &col : res.columns)
        r.colunas << col.name;
    r.linhas = res.rows;
    s.QtdRegistrosSelecao = int(r.linhas.size());
    // An empty selection is reported through the same message as a refused filter, so the caller
    // has one thing to test.
    if (r.linhas.isEmpty())
        r.consulta.mensagem = QString::fromUtf8(kSemRegistros);
    return r;
}

// Builds the document query with the complement's columns but does not run it. The INNER JOIN
// needs a servant in both month tables, while GerarFiltro's FULL JOIN takes either. The month's
// files are not looked for here.
ConsultaSelecao Selecao(sel::SelectionState &s, const AmbienteSelecao &a)
{
    ConsultaSelecao r;
    const sel::SelecaoPeriodo &p = s.periodo;
    sel::FiltroSelecao &f = s.filtro;
    sel::CondicoesFiltro &c = s.condicoes;
    const QString &ent = a.entityCode;
    const QString mes = p.ComboBoxMes;

    QStringList cols;
    for (const QString &col : colunasDocumentoPessoal())
        cols << QStringLiteral("PESSOAL.") + col;
    for (const QString &col : colunasComplemento())
        cols << QStringLiteral("KRDW9915.") + col;
    for (const QString &col : colunasFolha())
        cols << QStringLiteral("FOLHA.") + col;
    QStringList linhas;
    for (int i = 0; i < cols.size(); ++i)
        linhas << cols[i] + (i + 1 < cols.size() ? QStringLiteral(",") : QString());
    // SELECT is put in front of the first column only now, so that the loop above has just the
    // commas to handle.
    linhas.first().prepend(QStringLiteral("SELECT "));
    linhas << QStringLiteral("FROM ") + tabela(ent, "02", mes) +
                  QStringLiteral(" FOLHA LEFT OUTER JOIN \"KRDW9915.DBF\" KRDW9915 ON KRDW9915.MATRICULA = "
                                 "FOLHA.MATRICULA INNER JOIN ") +
                  tabela(ent, "01", mes) + QStringLiteral(" PESSOAL ON FOLHA.MATRICULA = PESSOAL.MATRICULA");

    const bool periodo = periodoCompleto(p);
    // Called only where the text holds both placeholders, so the parameters match the query.
    auto datas = [&] {
        r.parametros.insert(QStringLiteral("DIAINI"), p.DataDiaINI);
        r.parametros.insert(QStringLiteral("DIAFIM"), p.DataDiaFIM);
    };
    if (f.RadioGroupMatUnica == 0) {
        if (periodo) {
            // Each fragment starts with its own "and", so they can follow the date test directly.
            // Without a period the whole CondicaoSelecao is used instead.
            linhas << QStringLiteral("WHERE (DTADMISSAO BETWEEN :DIAINI and :DIAFIM) ") + c.CondicaoFiltroEscola +
                          c.CondicaoFiltroVinculo + c.CondicaoFiltroLotacao + c.CondicaoFiltroCargo +
                          c.CondicaoFiltroLotacaoMarca + c.CondicaoFiltroCargoMarca +
                          c.CondicaoFiltroFuncionarioMarca;
            datas();
        } else if (texto(c.CondicaoSelecao)) {
            linhas << QStringLiteral("WHERE ") + c.CondicaoSelecao;
        }
    } else if (f.RadioGroupMatUnica == 1) {
        const QStringList memo = linhasMemo(f.MemoMat);
        if (memo.isEmpty()) {
            r.mensagem = QStringLiteral("Não Existem Registros selecionados!!! ");
            return r;
        }
        // The typed registrations take the place of the marked ones, in the shared state as well.
        c.CondicaoFiltroFuncionarioMarca.clear();
        QString erro;
        c.CondicaoMatriculas = condicaoMatriculas(memo, QStringLiteral("matricula"), &erro);
        if (!erro.isEmpty()) {
            r.mensagem = erro;
            return r;
        }
        // Here the admission period also narrows the typed registrations, which GerarFiltro does
        // not do.
        if (periodo) {
            linhas << QStringLiteral("Where (") + c.CondicaoMatriculas +
                          QStringLiteral(") AND(DTADMISSAO BETWEEN :DIAINI AND :DIAFIM)");
            datas();
        } else {
            linhas << QStringLiteral("Where (") + c.CondicaoMatriculas + QStringLiteral(")");
        }
    }
    r.sqlPessoal = linhas.join(u'\n');
    return r;
}

// Builds the query for terminations dated from the first day of the initial month to the last day
// of the selected one. A servant needs a row in the payroll, personnel and termination tables to
// appear. No parameter is bound here: the range is returned in `inicio` and `fim`, and the text
// expects it as DIAINI1 and DIAFIM1, plus DIAINI and DIAFIM when an admission period is typed.
ConsultaRescisao AbreRescisao_ComDadosPessoais(sel::SelectionState &s, const AmbienteSelecao &a)
{
    ConsultaRescisao r;
    sel::SelecaoPeriodo &p = s.periodo;
    sel::CondicoesFiltro &c = s.condicoes;
    const QString &ent = a.entityCode;
    // Table 28 has the fixed extension DBF: one table for the entity, not one per month.
    if (!existeArquivo(a.folder, QStringLiteral("krdd") + ent + QStringLiteral("28.DBF"))) {
        r.mensagem = QStringLiteral("Tabela de Rescisão");
        r.tipoMensagem = 6;
        return r;
    }
    // The initial month goes into the fields where GerarFiltro keeps the import month, so after
    // this call they no longer describe that one.
    ajustaMes(p.ComboBoxMesInicial, &p.NomeMesImpSelecionado, &p.NumeroMesImpSelecionado);
    // Compared as numbers, since as texts "9" would come after "10". The same month at both ends
    // is allowed.
    if (p.NumeroMesSelecionado.toInt() < p.NumeroMesImpSelecionado.toInt()) {
        r.mensagem = QStringLiteral("O mês inicial é maior que o Final");
        return r;
    }
    // Both ends take the same year, so the range cannot cross into another one: months 3 to 5 of
    // 2023 give 2023-03-01 to 2023-05-31.
    r.inicio = QDate(p.Ano.toInt(), p.NumeroMesImpSelecionado.toInt(), 1);
    r.fim = QDate(p.Ano.toInt(), p.NumeroMesSelecionado.toInt(),
                  krd::UltimoDiaDoMes(p.NumeroMesSelecionado, p.Ano).toInt());

    // The file name without its extension serves as the alias and qualifies the termination
    // columns.
    const QString alias = QStringLiteral("KRDD") + ent + QStringLiteral("28");
    QStringList cols{QStringLiteral("PESSOAL.MATRICULA")};
    for (const QString &col : colunasPessoal())
        cols << QStringLiteral("PESSOAL.") + col;
    cols << QStringLiteral("PESSOAL.OBS");
    for (const QString &col : colunasFolha())
        cols << QStringLiteral("FOLHA.") + col;
    for (const QString &col : colunasRescisao())
        cols << alias + QLatin1Char('.') + col;
    const QString mes = p.ComboBoxMes;
    r.mm_Aux << QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                    tabela(ent, "02", mes) + QStringLiteral(" FOLHA INNER JOIN ") + tabela(ent, "01", mes) +
                    QStringLiteral(" PESSOAL ON PESSOAL.MATRICULA = FOLHA.MATRICULA INNER JOIN \"") + alias +
                    QStringLiteral(".DBF\" ") + alias + QStringLiteral(" ON ") + alias +
                    QStringLiteral(".MATRICULA = FOLHA.MATRICULA");

    const QString rescisao = QStringLiteral("(FOLHA.OBS LIKE ") + q(QStringLiteral("%RESCISAO%")) +
                             QStringLiteral(")");
    // The longer condition is written back to the shared state, so later users of CondicaoSelecao
    // see terminations only, until GerarFiltro rebuilds it. No blank stands before AND: that works
    // because the conditions GerarFiltro builds end in a parenthesis or a blank.
    c.CondicaoSelecao = texto(c.CondicaoSelecao) ? c.CondicaoSelecao + QStringLiteral("AND") + rescisao : rescisao;
    if (periodoCompleto(p))
        r.mm_Aux << QStringLiteral("where (DTAFAST BETWEEN :DIAINI1 and :DIAFIM1)and(DTADMISSAO BETWEEN :DIAINI "
                                   "and :DIAFIM) and (") +
                        c.CondicaoSelecao + QStringLiteral(")");
    else
        r.mm_Aux << QStringLiteral("where (") + c.CondicaoSelecao +
                        QStringLiteral(")and(DTAFAST BETWEEN :DIAINI1 and :DIAFIM1)");
    r.mm_Aux << QStringLiteral(" ORDER BY NOME");
    return r;
}

// Prepares one query for each month of the year that has a payroll file, plus the 13th salary. A
// month without a file keeps an empty text at its own index (0 for JAN), so the positions still
// tell the months.
ConsultaAno totalizarano(sel::SelectionState &s, const AmbienteSelecao &a, int Restringir)
{
    ConsultaAno r;
    sel::FiltroSelecao &f = s.filtro;
    sel::CondicoesFiltro &c = s.condicoes;
    c.CondicaoMatriculas.clear();
    const QStringList memo = linhasMemo(f.MemoMat);
    // Registrations left in the memo while the window is in filter mode only raise a question for
    // the operator; the queries are still built, over all servants.
    if (f.RadioGroupMatUnica == 0 && !memo.isEmpty()) {
        r.pergunta = QStringLiteral("Existe Seleção Individual, Continuar?");
    } else if (f.RadioGroupMatUnica == 1) {
        if (memo.isEmpty()) {
            r.mensagem = QStringLiteral("Não Existe Seleção!!!");
            return r;
        }
        QString erro;
        c.CondicaoMatriculas = condicaoMatriculas(memo, QStringLiteral("matricula"), &erro);
        if (!erro.isEmpty()) {
            r.mensagem = erro;
            return r;
        }
    }
    // The restriction needs both the caller's request and the typed list; otherwise the whole
    // tables are read.
    const QString onde = Restringir == 1 && f.RadioGroupMatUnica == 1
                             ? QStringLiteral("\nWHERE (") + c.CondicaoMatriculas + QStringLiteral(")")
                             : QString();
    static const char *const codigos[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                          "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    for (int i = 0; i < 12; ++i) {
        const QString nome = QStringLiteral("krdd") + a.entityCode + QStringLiteral("02.") +
                             QString::fromLatin1(codigos[i]).toLower();
        if (existeArquivo(a.folder, nome))
            r.meses[size_t(i)] = QStringLiteral("SELECT * FROM \"") + nome + QStringLiteral("\"") + onde;
    }
    // The extension holds the last two digits of the year: entity 001 and 2023 give krdd00114.D23.
    const QString nome13 = QStringLiteral("krdd") + a.entityCode + QStringLiteral("14.D") + s.periodo.Ano.mid(2, 2);
    if (existeArquivo(a.folder, nome13))
        r.decimoTerceiro = QStringLiteral("SELECT * FROM \"") + nome13 + QStringLiteral("\"") + onde;
    return r;
}

// The same 38 names as colunasDocumentoPessoal in another order: CODESC and FUNCAO2 follow
// DTADMISSAO here and close the list there. The size is fixed, so removing a name without lowering
// it would leave a null pointer at the end.
const char *const kColunasPessoalDocumento[38] = {
    "MATRICULA",  "SISTEMA",  "LOTACAO",  "NOME",       "FUNCAO",     "NOMEPAI",   "NOMEMAE",    "DTNASC",
    "CIDNASC",    "UFNASC",   "ENDERECO", "BAIRRO",     "CEP",        "CIDADE",    "UF",         "FONE",
    "SEXO",       "ESTCIVIL", "GRINSTR",  "DTADMISSAO", "CODESC",     "FUNCAO2",   "DTOPCAO",    "IDENTIDADE",
    "ORGAOIDENT", "DTIDENT",  "CPF",      "CARTPROF",   "TITELEITOR", "CONTAFGTS", "CONTABANCO", "HORTRAB",
    "HORBASE",    "NUMDEPSF", "PISPASEP", "NUMDEPIR",   "CODIGOFUN",  "OBS",
};

// Gives the document queries their conditions as separate parts, each in its own parentheses, so
// that a caller can join them with AND. Values are bound as parameters, and the registrations are
// not checked for their format.
FiltroDocumento filtroDocumento(const sel::SelectionState &e)
{
    FiltroDocumento r;
    // Stricter than periodoCompleto: besides the typed texts, both dates must be valid.
    const bool periodo = !e.periodo.MaskEditDiaINI.trimmed().isEmpty() &&
                         !e.periodo.MaskEditDiaFIM.trimmed().isEmpty() && e.periodo.DataDiaINI.isValid() &&
                         e.periodo.DataDiaFIM.isValid();
    const int item = e.filtro.RadioGroupMatUnica;
    if (item == 1) {
        QStringList alternativas;
        int i = 0;
        for (const QString &l : e.filtro.MemoMat) {
            // Blank lines are skipped before the counter moves, so the names run MAT0, MAT1 and on
            // without gaps.
            if (l.trimmed().isEmpty())
                continue;
            alternativas << QStringLiteral("PESSOAL.MATRICULA = :MAT%1").arg(i);
            // The counter advances here, after the condition above has used the same number; the
            // name in the text and the bound name must agree.
            r.parametros.insert(QStringLiteral("MAT%1").arg(i++), l.trimmed());
        }
        if (alternativas.isEmpty()) {
            r.mensagem = QStringLiteral("Não Existem Registros selecionados!!! ");
            return r;
        }
        r.partes << u'(' + alternativas.join(QStringLiteral(" OR ")) + u')';
    }
    if (item == 0 || item == 1) {
        if (periodo) {
            r.partes << QStringLiteral("(PESSOAL.DTADMISSAO BETWEEN :DIAINI AND :DIAFIM)");
            r.parametros.insert(QStringLiteral("DIAINI"), e.periodo.DataDiaINI);
            r.parametros.insert(QStringLiteral("DIAFIM"), e.periodo.DataDiaFIM);
        }
        // The stored condition belongs to the filter mode; with typed registrations it could come
        // from an earlier selection, so it is left out.
        if (item == 0 && !e.condicoes.CondicaoSelecao.trimmed().isEmpty())
            r.partes << u'(' + e.condicoes.CondicaoSelecao + u')';
    }
    return r;
}

// Closes the query, gives it its text and binds the values, but leaves the opening to the caller.
// The text has to be set first, because the parameters are looked up in it. Names the text does
// not use are skipped, so one map can serve several queries.
void preparaConsulta(sql::Query &q, const QString &texto, const QVariantMap &parametros)
{
    q.closeIfActive();
    q.setSql(texto);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        if (sql::Param *p = q.findParam(it.key()))
            p->setValue(it.value());
}

} // namespace krd::kinds
