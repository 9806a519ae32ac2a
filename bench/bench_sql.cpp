// The personnel-payroll join of one department, over DBF tables through the `dbf` virtual table, against the
// same rows in native SQLite tables with indexes on the same columns, in the same run. The tables are as wide
// as the program's: personnel 40 columns, payroll 118 (the joined columns and fillers of text and numbers),
// in both engines.
//
//   bench_sql [rows]     (default 50000 rows in each table)
//
// The first DBF query builds the engine's in-memory indexes and counts: ratio=<total DBF time of the first
// query and the 15 after it / total native time of the same 16 queries>. The medians without the first
// query are printed before it.
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

// Rows are dealt to departments in turn, so 50000 rows give 500 in each. The queries use run
// numbers 0 to 15 as departments, so with 100 of them no department is asked for twice.
constexpr int Departments = 100;
// Odd, so the median is a measured time and not a choice between two middle ones.
constexpr int Runs = 15;

// The join key: 0 gives "0000003", 1 gives "0000010". Different numbers give different keys, so a
// personnel row joins the payroll row built from the same number and no other.
QString registration(int i)
{
    return QStringLiteral("%1").arg(i * 7 + 3, 7, 10, QLatin1Char('0'));
}
// Fills LOTACAO and also makes the query parameter, so the two have the same form. Row 123 falls
// in "001023", and run 3 asks for "001003".
QString department(int i)
{
    return QStringLiteral("%1").arg(1000 + i % Departments, 6, 10, QLatin1Char('0'));
}

// Accepts DONE and ROW besides OK because the same check serves sqlite3_step, which reports
// success with those codes. Anything else ends the program, since times taken over half-filled
// tables would mean nothing.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Takes a copy, so sorting leaves the caller's times in run order. Of 15 values it returns the one
// at index 7, of 3 the one at index 1. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // An argument that is not a number becomes 0. The tables then stay empty and the first
    // comparison below ends the run with an error.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    using xbase::FieldDef;
    using xbase::FieldType;
    // Fillers up to the real widths: text and numbers alternating.
    constexpr int PersonnelColumns = 40, PayrollColumns = 118;
    // Appends columns named after their position until there are `width`: the five real columns
    // take 0 to 4, so the first filler is X5, text, then X6, numeric.
    auto widen = [](QList<FieldDef> defs, int width) {
        for (int k = int(defs.size()); k < width; ++k)
            defs.append(k % 2 ? FieldDef{QStringLiteral("X%1").arg(k), FieldType::Character, 10, 0}
                              : FieldDef{QStringLiteral("X%1").arg(k), FieldType::Numeric, 12, 2});
        return defs;
    };
    // Must follow the same odd and even rule as widen, or values would land in columns of the
    // other type. For row 3, column 5 gets "F8" and column 6 gets 18 / 4 = 4.5. Quarters fit the
    // two decimals of the field exactly.
    auto filler = [](QList<QVariant> row, int width, int i) {
        for (int k = int(row.size()); k < width; ++k)
            row.append(k % 2 ? QVariant(QStringLiteral("F%1").arg((i + k) % 997)) : QVariant(double((i * k) % 10000) / 4));
        return row;
    };
    // The order of these five columns is the order of the values appended below.
    const QList<FieldDef> personnelDefs = widen({{"MATRICULA", FieldType::Character, 8, 0},
                                                 {"NOME", FieldType::Character, 40, 0},
                                                 {"LOTACAO", FieldType::Character, 6, 0},
                                                 {"OBS", FieldType::Character, 20, 0},
                                                 {"SALARIO", FieldType::Numeric, 12, 2}},
                                                PersonnelColumns);
    const QList<FieldDef> payrollDefs = widen({{"MATRICULA", FieldType::Character, 8, 0},
                                               {"INSS", FieldType::Numeric, 12, 2},
                                               {"REMUNTOT", FieldType::Numeric, 12, 2},
                                               {"LIQUIDO", FieldType::Numeric, 12, 2},
                                               {"OBS", FieldType::Character, 20, 0}},
                                              PayrollColumns);
    {
        // The inner scope drops both table handles before the SQL connection is opened on the
        // folder.
        auto personnel = xbase::Table::create(dir.filePath("KRDD0101.MAR"), personnelDefs);
        auto payroll = xbase::Table::create(dir.filePath("KRDD0102.MAR"), payrollDefs);
        for (int i = 0; i < rows; ++i) {
            personnel->append(filler({registration(i), QStringLiteral("SERVIDOR %1").arg(i), department(i),
                                      QVariant(), 1000.0 + i % 500},
                                     PersonnelColumns, i));
            // The payroll in another order than the personnel, as months drift apart.
            const int j = (i * 7919) % rows;
            // Key and amounts both come from j. With 50000 rows the multiplier shares no factor
            // with the row count, so j takes each row number once: i = 1 writes row 7919, i = 7
            // writes row 5433.
            payroll->append(filler({registration(j), 80.0 + j % 50, 1000.0 + j % 500, 920.0 + j % 450, QVariant()},
                                   PayrollColumns, j));
        }
    }

    // With types it gives the body of a CREATE TABLE, without them a select list. Both come from
    // the same definitions, so columns keep one order and the inserts can bind by position.
    auto columnList = [](const QList<FieldDef> &defs, bool typed) {
        QStringList out;
        for (const FieldDef &d : defs)
            out.append(typed ? d.name + (d.type == FieldType::Numeric ? QStringLiteral(" REAL") : QStringLiteral(" TEXT"))
                             : d.name);
        return out.join(QStringLiteral(", "));
    };
    // Held in memory, so the native times include no file access.
    sqlite3 *native = nullptr;
    sqlite3_open(":memory:", &native);
    check(sqlite3_exec(native,
                       (QStringLiteral("CREATE TABLE personnel(") + columnList(personnelDefs, true) +
                        QStringLiteral("); CREATE TABLE payroll(") + columnList(payrollDefs, true) + QStringLiteral(");"))
                           .toUtf8()
                           .constData(),
                       nullptr, nullptr, nullptr),
          native);
    sql::Connection db(dir.path());
    {
        // The native tables get the very rows the DBF files hold.
        check(sqlite3_exec(native, "BEGIN", nullptr, nullptr, nullptr), native);
        // Pairs a read with its insert. The placeholders are one "?" plus width - 1 more, so their
        // number equals the columns selected.
        const struct {
            QString select;
            QString insert;
            int width;
        } copies[] = {
            {QStringLiteral("SELECT ") + columnList(personnelDefs, false) + QStringLiteral(R"( FROM "KRDD0101.MAR" P)"),
             QStringLiteral("INSERT INTO personnel VALUES (?") + QStringLiteral(", ?").repeated(PersonnelColumns - 1) +
                 QStringLiteral(")"),
             PersonnelColumns},
            {QStringLiteral("SELECT ") + columnList(payrollDefs, false) + QStringLiteral(R"( FROM "KRDD0102.MAR" F)"),
             QStringLiteral("INSERT INTO payroll VALUES (?") + QStringLiteral(", ?").repeated(PayrollColumns - 1) +
                 QStringLiteral(")"),
             PayrollColumns},
        };
        for (const auto &c : copies) {
            sqlite3_stmt *ins = nullptr;
            check(sqlite3_prepare_v2(native, c.insert.toUtf8().constData(), -1, &ins, nullptr), native);
            sql::Statement st = db.prepare(c.select);
            while (st.next()) {
                for (int k = 0; k < c.width; ++k) {
                    const QVariant v = st.value(k);
                    // Parameters count from 1, result columns from 0. The UTF-8 text is a
                    // temporary that dies with the statement, hence SQLITE_TRANSIENT, which makes
                    // SQLite take its own copy.
                    if (v.isNull())
                        sqlite3_bind_null(ins, k + 1);
                    else if (v.typeId() == QMetaType::Double)
                        sqlite3_bind_double(ins, k + 1, v.toDouble());
                    else
                        sqlite3_bind_text(ins, k + 1, v.toString().toUtf8().constData(), -1,
                                          SQLITE_TRANSIENT);
                }
                check(sqlite3_step(ins), native);
                // The statement has to be reset before it can be bound and run again. Old bindings
                // survive a reset, but the loop overwrites all of them, nulls included.
                sqlite3_reset(ins);
            }
            sqlite3_finalize(ins);
        }
        // Indexing after the load builds each index once over the full table. The two serve the
        // query's steps: personnel by department, then payroll by registration. COMMIT closes the
        // transaction begun before the copy.
        check(sqlite3_exec(native,
                           "CREATE INDEX payroll_mat ON payroll(MATRICULA);"
                           "CREATE INDEX personnel_lot ON personnel(LOTACAO); COMMIT",
                           nullptr, nullptr, nullptr),
              native);
    }
    // The copy above read the files through the engine: a new connection starts without its indexes.
    db.releaseTables();

    const QString dbfQuery = R"(SELECT PESSOAL.MATRICULA, PESSOAL.NOME, FOLHA.LIQUIDO, FOLHA.INSS
FROM "KRDD0101.MAR" PESSOAL INNER JOIN "KRDD0102.MAR" FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA)
WHERE (PESSOAL.LOTACAO = :LOTACAO) ORDER BY NOME)";
    // Must stay the same query as dbfQuery apart from table names and parameter style, or the
    // ratio compares different work.
    const char *nativeQuery =
        "SELECT PESSOAL.MATRICULA, PESSOAL.NOME, FOLHA.LIQUIDO, FOLHA.INSS "
        "FROM personnel PESSOAL INNER JOIN payroll FOLHA ON (FOLHA.MATRICULA = PESSOAL.MATRICULA) "
        "WHERE (PESSOAL.LOTACAO = ?) ORDER BY NOME";

    // Returns milliseconds for the whole call, from SQL text to rows in memory.
    auto runDbf = [&](int run, int *count) {
        QElapsedTimer t;
        t.start();
        const sql::Result r = db.select(dbfQuery, {{"LOTACAO", department(run)}});
        *count = int(r.rows.size());
        return t.nsecsElapsed() / 1e6;
    };
    // Prepares and finalizes inside the timed part, because the DBF side is also handed its SQL as
    // text on each run.
    auto runNative = [&](int run, int *count) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(native, nativeQuery, -1, &st, nullptr), native);
        const QByteArray lot = department(run).toUtf8();
        sqlite3_bind_text(st, 1, lot.constData(), -1, SQLITE_TRANSIENT);
        int n = 0;
        QList<QVariantList> out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Read the values into Qt types, as the engine's result does.
            out.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))),
                        sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)});
            ++n;
        }
        sqlite3_finalize(st);
        *count = n;
        return t.nsecsElapsed() / 1e6;
    };

    int dbfRows = 0, nativeRows = 0;
    const double firstDbf = runDbf(0, &dbfRows); // builds the in-memory indexes
    const double firstNative = runNative(0, &nativeRows);
    // Two empty results would agree with each other, so zero rows is refused as well.
    if (dbfRows != nativeRows || dbfRows == 0) {
        std::fprintf(stderr, "row counts differ: dbf %d, native %d\n", dbfRows, nativeRows);
        return 1;
    }
    std::vector<double> dbfTimes, nativeTimes;
    // Starts at 1 because department 0 was the first query. The engines take turns, so a change in
    // machine load touches both.
    for (int run = 1; run <= Runs; ++run) {
        int a = 0, b = 0;
        dbfTimes.push_back(runDbf(run, &a));
        nativeTimes.push_back(runNative(run, &b));
        if (a != b) {
            std::fprintf(stderr, "row counts differ in run %d: dbf %d, native %d\n", run, a, b);
            return 1;
        }
    }
    sqlite3_close(native);

    // For information (not the ratio): every row and column of each table, as a selection of a whole month
    // reads them. Three of each, alternating, medians.
    std::vector<double> scanPersonnel, scanPayroll;
    for (int run = 0; run < 3; ++run) {
        // The pair carries a pointer, so the times reach the outer vectors although the pair
        // itself is a copy.
        for (auto [table, times] : {std::pair{"KRDD0101.MAR", &scanPersonnel}, std::pair{"KRDD0102.MAR", &scanPayroll}}) {
            QElapsedTimer t;
            t.start();
            const sql::Result r = db.select(QStringLiteral(R"(SELECT * FROM "%1")").arg(QLatin1String(table)));
            times->push_back(t.nsecsElapsed() / 1e6);
            if (int(r.rows.size()) != rows) {
                std::fprintf(stderr, "full read of %s: %d rows\n", table, int(r.rows.size()));
                return 1;
            }
        }
    }

    const double dbf = median(dbfTimes);
    const double nat = median(nativeTimes);
    // The totals take in the first query, which the medians leave out.
    double dbfTotal = firstDbf, nativeTotal = firstNative;
    for (double x : dbfTimes)
        dbfTotal += x;
    for (double x : nativeTimes)
        nativeTotal += x;
    std::printf("rows per table: %d (personnel %d columns, payroll %d), departments: %d, rows per department: %d\n",
                rows, PersonnelColumns, PayrollColumns, Departments, dbfRows);
    std::printf("first query (dbf builds its indexes): dbf %.3f ms, native %.3f ms\n", firstDbf, firstNative);
    std::printf("median of the %d following: dbf %.3f ms, native %.3f ms (ratio without the first %.3f)\n", Runs,
                dbf, nat, dbf / nat);
    std::printf("total of %d queries: dbf %.3f ms, native %.3f ms\n", Runs + 1, dbfTotal, nativeTotal);
    std::printf("full read through the SQL layer (median of 3): personnel %.1f ms, payroll %.1f ms\n",
                median(scanPersonnel), median(scanPayroll));
    // Index building weighs on the ratio, spread over 16 queries: a first DBF query of 80 ms and
    // 15 of 2 ms make 110 ms, against 16 ms for native queries of 1 ms, so 6.875.
    std::printf("ratio=%.3f\n", dbfTotal / nativeTotal);
    return 0;
}
