/*
 * Reads, saves, undoes and cancels one servant's termination across the termination, acts and
 * payroll tables, with rows found by registration. Each operation opens its tables afresh, so no
 * state survives between calls. A save copies what it is about to change before its first write;
 * the same copy serves the undo when a write fails and a later undo asked for by the caller. Only
 * the situation word of the payroll row is this code's to add or remove, and the text rules for it
 * come from the calculation unit.
 */
#include "registry/rescisao.h"

#include "platform/xbase/table.h"

#include <memory>

namespace krd {

namespace {

const QString kMatricula = QStringLiteral("MATRICULA");

QString arquivoRescisao(const LocalRescisao &l)
{
    return QStringLiteral("KRDD") + l.codigoEntidade + QStringLiteral("28.DBF");
}
// The month code is the file extension: entity "01" and month "MAI" give "KRDD0102.MAI".
QString arquivoFolha(const LocalRescisao &l)
{
    return QStringLiteral("KRDD") + l.codigoEntidade + QStringLiteral("02.") + l.mes;
}
// Unlike the other two names, this one carries no entity code, so it depends only on the folder.
const QString kAtos = QStringLiteral("KRDW9928.DBF");

// A missing optional table gives null, which callers take as nothing to read or change. The column
// check lets linhas use the index of MATRICULA without testing it.
std::unique_ptr<xbase::Table> abre(const LocalRescisao &l, const QString &nome, bool obrigatoria)
{
    const QString caminho = xbase::resolvePath(l.pasta, nome);
    if (!obrigatoria && !xbase::Table::exists(caminho))
        return nullptr;
    auto t = xbase::Table::open(caminho);
    if (!t->hasField(kMatricula))
        throw xbase::Error(t->path(), QStringLiteral("no MATRICULA column"));
    t->refresh();
    return t;
}

// Empty when the servant has no row. Reads and writes use the first match, deletions go through
// the whole list.
QList<int> linhas(const xbase::Table &t, const QString &matricula)
{
    return t.find({t.fieldIndex(kMatricula)}, {matricula});
}

// The saved columns and their values.
QList<std::pair<const char *, QVariant>> colunas(const ValoresRescisao &v)
{
    // An invalid date is stored as a null value. OBSRESC and the 13th salary advance are not in
    // this list, so a save leaves them alone.
    return {{"DTAFAST", v.dtAfast.isValid() ? QVariant(v.dtAfast) : QVariant()},
            {"DTAVISO", v.dtAviso.isValid() ? QVariant(v.dtAviso) : QVariant()},
            {"AVISOPREV", v.avisoPrev},
            {"REMUNBASE", v.remunBase},
            {"AVOS13", v.avos13},
            {"SAL13PROP", v.salario13Proporc},
            {"FERIASVEN", v.feriasVencida},
            {"AVOSFER", v.avosFerias},
            {"FERIASPROP", v.feriasProporc},
            {"ADICFERIAS", v.adicFerias},
            {"IMPOSTO13", v.prevMun13},
            {"INSS13", v.inss13},
            {"IRRF13", v.irrf13},
            {"IRRFFER", v.irrfFerias}};
}

// `muda` gets the present text and returns the new one, which lets adding, removing and restoring
// share this step.
void defineObs(xbase::Table &folha, int rec, const std::function<QString(const QString &)> &muda)
{
    const int f = folha.fieldIndex(QStringLiteral("OBS"));
    folha.modify(rec, [&](QList<QVariant> &valores) { valores[f] = muda(valores[f].toString()); });
}

} // namespace

bool LeRescisao(const LocalRescisao &l, ValoresRescisao &v, QString &obs)
{
    auto t = abre(l, arquivoRescisao(l), false);
    if (!t)
        return false;
    const QList<int> achados = linhas(*t, l.matricula);
    if (achados.isEmpty())
        return false;
    const int rec = achados.first();
    // A column the table lacks gives a null variant, which converts to 0, an empty text or a null
    // date, so the remaining columns still load.
    const auto valor = [&](const char *c) {
        const int f = t->fieldIndex(QLatin1String(c));
        return f >= 0 ? t->value(rec, f) : QVariant();
    };
    v.dtAfast = valor("DTAFAST").toDate();
    v.dtAviso = valor("DTAVISO").toDate();
    v.avisoPrev = valor("AVISOPREV").toDouble();
    v.remunBase = valor("REMUNBASE").toDouble();
    v.avos13 = valor("AVOS13").toDouble();
    v.salario13Proporc = valor("SAL13PROP").toDouble();
    v.feriasVencida = valor("FERIASVEN").toDouble();
    v.avosFerias = valor("AVOSFER").toDouble();
    v.feriasProporc = valor("FERIASPROP").toDouble();
    v.adicFerias = valor("ADICFERIAS").toDouble();
    v.prevMun13 = valor("IMPOSTO13").toDouble();
    v.inss13 = valor("INSS13").toDouble();
    v.irrf13 = valor("IRRF13").toDouble();
    v.irrfFerias = valor("IRRFFER").toDouble();
    v.anoResc = valor("ANORESC").toString().trimmed();
    v.mesResc = valor("MESRESC").toString().trimmed();
    obs = valor("OBSRESC").toString().trimmed();
    return true;
}

CopiaRescisao GravaRescisao(const LocalRescisao &l, const ValoresRescisao &v)
{
    // The first two tables are required: if either cannot be opened, the exception leaves before
    // anything is written. Without the month's payroll table the save goes on and skips the OBS.
    auto resc = abre(l, arquivoRescisao(l), true);
    auto atos = abre(l, kAtos, true);
    auto folha = abre(l, arquivoFolha(l), false);

    // The copy must be complete before the try block, because the undo relies on it to tell old
    // rows from new ones.
    CopiaRescisao antes;
    const QList<int> rescLinhas = linhas(*resc, l.matricula);
    if (!rescLinhas.isEmpty())
        antes.linhaRescisao = resc->record(rescLinhas.first());
    antes.tinhaAto = !linhas(*atos, l.matricula).isEmpty();
    const QList<int> folhaLinhas = folha ? linhas(*folha, l.matricula) : QList<int>();
    if (!folhaLinhas.isEmpty())
        antes.obsFolha = folha->value(folhaLinhas.first(), folha->fieldIndex(QStringLiteral("OBS"))).toString();

    try {
        // A new row starts with the registration alone; the modify below fills the rest, so new
        // and existing rows take the same path.
        int rec = rescLinhas.isEmpty() ? resc->append({l.matricula}) : rescLinhas.first();
        resc->modify(rec, [&](QList<QVariant> &valores) {
            const auto poe = [&](const QString &c, const QVariant &x) {
                const int f = resc->fieldIndex(c);
                if (f >= 0)
                    valores[f] = x;
            };
            // Year and month come from the working month in `l`, not from the anoResc and mesResc
            // that a reading left in `v`.
            poe(QStringLiteral("ANORESC"), l.ano);
            poe(QStringLiteral("MESRESC"), l.mesNumero);
            for (const auto &[c, x] : colunas(v))
                poe(QLatin1String(c), x);
        });
        // An existing act is kept as it is, which is why the copy needs only a flag for it.
        if (!antes.tinhaAto)
            atos->append({l.matricula, l.ano, l.mesNumero});
        if (!folhaLinhas.isEmpty())
            defineObs(*folha, folhaLinhas.first(),
                      [](const QString &obs) { return AdicionaSituacao(obs, QLatin1String(kSituacaoRescisao)); });
    } catch (...) {
        // A second failure during the undo is swallowed so that the caller receives the first
        // error, the one that stopped the save.
        try {
            RestauraRescisao(l, antes);
        } catch (...) {
        }
        throw;
    }
    return antes;
}

void RestauraRescisao(const LocalRescisao &l, const CopiaRescisao &c)
{
    auto resc = abre(l, arquivoRescisao(l), true);
    const QList<int> rescLinhas = linhas(*resc, l.matricula);
    // A row that existed is overwritten with its old values, or appended again if it has gone
    // since. With no row in the copy, the ones found now are marked deleted.
    if (c.linhaRescisao) {
        if (rescLinhas.isEmpty())
            resc->append(*c.linhaRescisao);
        else
            resc->update(rescLinhas.first(), *c.linhaRescisao);
    } else {
        for (int rec : rescLinhas)
            resc->setDeleted(rec, true);
    }
    if (!c.tinhaAto) {
        auto atos = abre(l, kAtos, true);
        for (int rec : linhas(*atos, l.matricula))
            atos->setDeleted(rec, true);
    }
    // The whole saved text replaces the current OBS, not just the situation word.
    if (c.obsFolha) {
        auto folha = abre(l, arquivoFolha(l), true);
        const QList<int> f = linhas(*folha, l.matricula);
        if (!f.isEmpty())
            defineObs(*folha, f.first(), [&](const QString &) { return *c.obsFolha; });
    }
}

void CancelaRescisao(const LocalRescisao &l)
{
    // Both tables are optional here, so cancelling a termination that was never saved passes
    // through without error.
    for (const QString &nome : {arquivoRescisao(l), kAtos}) {
        auto t = abre(l, nome, false);
        if (t)
            for (int rec : linhas(*t, l.matricula))
                t->setDeleted(rec, true);
    }
    auto folha = abre(l, arquivoFolha(l), false);
    if (!folha)
        return;
    const QList<int> f = linhas(*folha, l.matricula);
    if (!f.isEmpty())
        defineObs(*folha, f.first(),
                  [](const QString &obs) { return RemoveSituacao(obs, QLatin1String(kSituacaoRescisao)); });
}

} // namespace krd
