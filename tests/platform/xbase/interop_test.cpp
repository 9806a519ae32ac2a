// Independent readers and writers: tables written by python3-dbf are read by us; tables we write are read by
// python3-dbfread and pgdbf, accented text and memos included.
#include "xbase_fixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace xbase;
using namespace xbase_test;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs a Python script; sets `output` to its standard output. Returns false (with the reason) when the
// interpreter or the module is missing, so that the caller can skip.
bool runPython(const QString &module, const QString &script, const QStringList &args, QByteArray &output, QString &why)
{
    if (!QFileInfo::exists(kPython)) {
        why = kPython + QStringLiteral(" missing");
        return false;
    }
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    probe.waitForFinished(30000);
    if (probe.exitCode() != 0) {
        why = QStringLiteral("python module %1 missing").arg(module);
        return false;
    }
    QProcess p;
    p.start(kPython, QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    output = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return true;
}

class Interop : public TempDir {};

TEST_F(Interop, WeReadTablesWrittenByPythonDbf)
{
    const QString script = QStringLiteral(R"(
import dbf, datetime, sys
folder = sys.argv[1]
for typ, name in (('db3', 'PYDB3'), ('fp', 'pyfp'), ('vfp', 'PyVfp')):
    t = dbf.Table(folder + '/' + name + '.dbf', 'NAME C(20); QTY N(10,2); WHEN D; OK L; NOTE M',
                  dbf_type=typ, codepage='cp1252')
    t.open(mode=dbf.READ_WRITE)
    t.append(('Conceição Ñandú', 1234.56, datetime.date(2024, 2, 29), True, 'memo ação € ' * 60))
    t.append(('Zé', -7.5, datetime.date(1999, 12, 31), False, 'curto'))
    t.append(('Ana', 0, None, None, ''))
    t.close()
t = dbf.Table(folder + '/TYPES.DBF', 'CNT I; AMT B; PRICE Y; STAMP T; NAME C(5) NULL', dbf_type='vfp', codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append((-42, 3.25, 12.75, datetime.datetime(2024, 2, 29, 13, 45, 30), 'abc'))
t.append((7, -0.5, 0, None, None))
t.close()
)");
    QByteArray out;
    QString why;
    if (!runPython(QStringLiteral("dbf"), script, {dir.path()}, out, why))
        GTEST_SKIP() << why.toStdString();
    const QList<QList<QVariant>> rows = {
        {QStringLiteral("Conceição Ñandú"), 1234.56, QDate(2024, 2, 29), true, QStringLiteral("memo ação € ").repeated(60).trimmed()},
        {QStringLiteral("Zé"), -7.5, QDate(1999, 12, 31), false, QStringLiteral("curto")},
        {QStringLiteral("Ana"), 0.0, QVariant(), QVariant(), QVariant()},
    };
    for (const char *name : {"pydb3.DBF", "PYFP.dbf", "pyvfp.dbf"}) {
        SCOPED_TRACE(name);
        auto t = Table::open(file(QLatin1String(name)), OpenMode::ReadOnly);
        ASSERT_EQ(t->recordCount(), 3);
        EXPECT_EQ(t->fields()[1], (FieldDef{QStringLiteral("QTY"), FieldType::Numeric, 10, 2}));
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(t->record(r + 1), rows[r]) << "record " << r + 1;
        EXPECT_EQ(t->find({0}, {QStringLiteral("Zé")}), QList<int>{2});
    }
    // Visual FoxPro's binary types, and its hidden null-flags field.
    auto t = Table::open(file(QStringLiteral("types.dbf")), OpenMode::ReadOnly);
    ASSERT_EQ(t->fields().size(), 5);
    EXPECT_EQ(t->record(1), (QList<QVariant>{-42, 3.25, 12.75, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)), QStringLiteral("abc")}));
    EXPECT_EQ(t->record(2), (QList<QVariant>{7, -0.5, 0.0, QVariant(), QVariant()}));
    EXPECT_EQ(t->find({0}, {7}), QList<int>{2});
}

struct Written {
    QString name;
    Format format;
};

const QList<QList<QVariant>> kOurRows = {
    {QStringLiteral("Conceição Ñandú €"), 1234.56, QDate(2024, 2, 29), true, QStringLiteral("memo com acentuação: ÁÉÍÓÚ ãõ ç")},
    {QStringLiteral("Zé"), -7.5, QDate(1999, 12, 31), false, QString(700, QLatin1Char('m'))},
    {QVariant(), 0, QVariant(), QVariant(), QVariant()},
};

QString writeOurs(const QString &path, Format format)
{
    auto t = Table::create(path, {{QStringLiteral("NAME"), FieldType::Character, 20, 0},
                                  {QStringLiteral("QTY"), FieldType::Numeric, 10, 2},
                                  {QStringLiteral("WHEN"), FieldType::Date, 8, 0},
                                  {QStringLiteral("OK"), FieldType::Logical, 1, 0},
                                  {QStringLiteral("NOTE"), FieldType::Memo, 10, 0}},
                           format);
    for (const auto &row : kOurRows)
        t->append(row);
    // A deleted record and an edited one, as the program leaves them.
    t->append({QStringLiteral("gone")});
    t->setDeleted(4, true);
    t->setValue(2, 1, -7.5);
    return t->path();
}

TEST_F(Interop, DbfreadReadsTablesWeWrite)
{
    const QString script = QStringLiteral(R"(
import dbfread, json, sys
rows = []
for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):
    rows.append({k: (v.isoformat() if hasattr(v, 'isoformat') else v) for k, v in r.items()})
print(json.dumps(rows))
)");
    for (const Written &w : {Written{QStringLiteral("OURS3.DBF"), Format::DBase3}, Written{QStringLiteral("oursv.dbf"), Format::FoxPro},
                             Written{QStringLiteral("OURS2.MAR"), Format::FoxPro2}}) {
        SCOPED_TRACE(w.name.toStdString());
        const QString path = writeOurs(file(w.name), w.format);
        QByteArray out;
        QString why;
        if (!runPython(QStringLiteral("dbfread"), script, {path}, out, why))
            GTEST_SKIP() << why.toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(out).array();
        ASSERT_EQ(rows.size(), 3) << out.toStdString(); // the deleted record is left out
        for (int r = 0; r < 3; ++r) {
            const QJsonObject o = rows[r].toObject();
            const QList<QVariant> &e = kOurRows[r];
            EXPECT_EQ(o[QStringLiteral("NAME")].toString(), e[0].toString());
            EXPECT_DOUBLE_EQ(o[QStringLiteral("QTY")].toDouble(), e[1].toDouble());
            EXPECT_EQ(o[QStringLiteral("WHEN")].toString(), e[2].toDate().toString(Qt::ISODate));
            if (e[3].isValid())
                EXPECT_EQ(o[QStringLiteral("OK")].toBool(), e[3].toBool());
            else
                EXPECT_TRUE(o[QStringLiteral("OK")].isNull());
            EXPECT_EQ(o[QStringLiteral("NOTE")].toString(), e[4].toString());
        }
    }
}

TEST_F(Interop, PgdbfReadsTablesWeWrite)
{
    const QString pgdbf = QStringLiteral("/usr/bin/pgdbf");
    if (!QFileInfo::exists(pgdbf))
        GTEST_SKIP() << "pgdbf missing";
    for (const Written &w : {Written{QStringLiteral("PG3.DBF"), Format::DBase3}, Written{QStringLiteral("PGV.DBF"), Format::FoxPro},
                             Written{QStringLiteral("PG2.DBF"), Format::FoxPro2}}) {
        SCOPED_TRACE(w.name.toStdString());
        const QString path = writeOurs(file(w.name), w.format);
        const QString memo = path.left(path.size() - 3) + (w.format == Format::DBase3 ? QStringLiteral("DBT") : QStringLiteral("FPT"));
        QProcess p;
        p.start(pgdbf, {QStringLiteral("-s"), QStringLiteral("cp1252"), QStringLiteral("-m"), memo, path});
        p.waitForFinished(60000);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString sql = QString::fromUtf8(p.readAllStandardOutput());
        // The COPY block: one line per live record, tab-separated, \N for null.
        const qsizetype start = sql.indexOf(QLatin1String("FROM STDIN\n"));
        ASSERT_GE(start, 0) << sql.toStdString();
        const QStringList lines = sql.mid(start + 11).section(QStringLiteral("\n\\."), 0, 0).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << sql.toStdString();
        const QStringList first = lines[0].split(QLatin1Char('\t'));
        ASSERT_EQ(first.size(), 5) << lines[0].toStdString();
        EXPECT_EQ(first[0], QStringLiteral("Conceição Ñandú €"));
        EXPECT_EQ(first[1].toDouble(), 1234.56);
        EXPECT_EQ(first[2], QStringLiteral("2024-02-29"));
        EXPECT_EQ(first[3], QStringLiteral("t"));
        EXPECT_EQ(first[4], kOurRows[0][4].toString());
        const QStringList second = lines[1].split(QLatin1Char('\t'));
        ASSERT_EQ(second.size(), 5);
        EXPECT_EQ(second[0], QStringLiteral("Zé"));
        EXPECT_EQ(second[1].toDouble(), -7.5);
        EXPECT_EQ(second[4], QString(700, QLatin1Char('m')));
    }
}

} // namespace
