// What the file layout tests share: rows of a catalogue table by column name, the comparison with a golden
// file, and the verdict of a reader written from a layout's tables (a Python script run on a file).
#pragma once

#include "data/catalog.h"
#include "platform/xbase/table.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <stdexcept>

namespace krd::testes {

inline void linhas(const QString &folder, const QString &arquivo, const QList<QVariantMap> &rows)
{
    auto t = krd::createTable(folder, arquivo);
    for (const QVariantMap &m : rows) {
        QList<QVariant> valores(t->fields().size());
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            qsizetype i = 0;
            while (i < t->fields().size() && t->fields().at(i).name != it.key())
                ++i;
            if (i == t->fields().size())
                throw std::logic_error("no column " + it.key().toStdString());
            valores[i] = it.value();
        }
        t->append(valores);
    }
}

// Compares what a run wrote with its golden file; with KRD_GRAVA_GOLDEN set, the golden file is written first.
inline void confereGolden(const QString &golden, const QByteArray &gerado)
{
    if (qEnvironmentVariableIsSet("KRD_GRAVA_GOLDEN")) {
        QFile g(golden);
        EXPECT_TRUE(g.open(QIODevice::WriteOnly)) << golden.toStdString();
        g.write(gerado);
    }
    QFile g(golden);
    EXPECT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(gerado, g.readAll()) << golden.toStdString();
}

// The reader's JSON summary of a file, and the faults it found (empty when none).
struct Leitura {
    QJsonObject resumo;
    QString falhas;
};
inline Leitura le(const QString &leitor, const QStringList &argumentos)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{leitor} + argumentos);
    EXPECT_TRUE(p.waitForFinished(60000));
    Leitura l;
    l.resumo = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    l.falhas = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0 && l.falhas.isEmpty())
        l.falhas = QStringLiteral("exit %1").arg(p.exitCode());
    return l;
}

} // namespace krd::testes
