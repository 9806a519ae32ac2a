// What the window tests share: the application object and readable gtest output for Qt values.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << l.join(" | ").toStdString();
}

namespace uitest {

inline void ensureApp()
{
    static int argc = 1;
    static char arg0[] = "uibase_tests";
    static char *argv[] = {arg0, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

} // namespace uitest
