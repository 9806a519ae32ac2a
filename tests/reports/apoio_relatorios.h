// What the report tests share: the Qt application they lay their pages out in (fonts and page metrics need
// one), made once for the whole test program, the context a kind receives for the demo's month, the texts of
// laid-out pages, the demo's servants made alike, and python3 as the independent reader of the files written.
#pragma once

#include "data/demo.h"
#include "kinds/registro.h"
#include "platform/report/document.h"
#include "platform/xbase/table.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

namespace reportstest {

inline void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "reports_tests";
    static char *argv[] = {arg0, nullptr};
    static QGuiApplication *app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// What the selection window hands a kind for the demo's January: the session's database and the month chosen.
inline krd::kinds::Context contextoDeJaneiro(sql::Connection &conexao, const krd::DemoInstallation &demo,
                                             const char *tipo)
{
    krd::kinds::Context c;
    c.connection = &conexao;
    c.folder = demo.databaseFolder;
    c.entityCode = demo.entidade;
    c.year = QString::number(demo.ano);
    c.selection.TipoRelatorio = QString::fromLatin1(tipo);
    c.selection.periodo.ComboBoxMes = QStringLiteral("JAN");
    c.selection.periodo.NomeMesSelecionado = QStringLiteral("JANEIRO");
    c.selection.periodo.Ano = c.year;
    return c;
}

// Every text of the laid-out pages in reading order.
inline QStringList textosDasPaginas(const report::Document &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QStringList &linha : doc.pageLines(p))
            out += linha;
    return out;
}

// Servants 2, 3 and 5 of the demo's January given the name, department and school of servant 1, so that four
// servants of one group tie and their order is the selection's.
inline void igualaServidoresDoGrupo(const krd::DemoInstallation &demo)
{
    auto t = xbase::Table::open(xbase::resolvePath(demo.databaseFolder,
                                                   QStringLiteral("KRDD") + demo.entidade + QStringLiteral("01.JAN")));
    const QList<QVariant> primeiro = t->record(1);
    for (const char *coluna : {"NOME", "LOTACAO", "CODESC"}) {
        const int f = t->fieldIndex(QLatin1String(coluna));
        for (int r : {3, 2, 5})
            t->setValue(r, f, primeiro[f]);
    }
}

// What a python3 script writes, its errors after its output; its exit code in `rc`.
inline QString python(const QString &script, const QStringList &args, int *rc = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(120000);
    if (rc)
        *rc = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace reportstest
