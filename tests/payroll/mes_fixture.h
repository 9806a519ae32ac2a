// The demo month after the login with the program's data modules, and a servant's month on it: helpers that
// set the payroll row, the personnel row, the entity and the month's tables.
#pragma once

#include "payroll/calculoeventos.h"

#include "common/messages.h"
#include "data/demo.h"
#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/modulos.h"
#include "data/principal.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/memdataset.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace payrolltest {

using Valores = std::initializer_list<std::pair<const char *, QVariant>>;

// A demo installation opened as the login leaves it: the session on the demo month and the program's data
// modules pointed at its database folder.
class DemoComModulos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    krd::DemoInstallation demo;
    TPrincipal sessao;
    krd::ScriptedMessages mensagens;
    std::unique_ptr<krd::ModulosDados> modulos;
    TDM *dm = nullptr;
    TDM_Apollo *apollo = nullptr;
    TDM_Cad *cad = nullptr;

    void SetUp() override { preparaDemo(); }
    void TearDown() override
    {
        dm = nullptr;
        apollo = nullptr;
        cad = nullptr;
        sessao.sessao().fecha();
        modulos.reset();
        Frm_Principal = nullptr;
    }

    void preparaDemo(const krd::DemoOptions &opcoes = {})
    {
        ASSERT_TRUE(dir.isValid());
        demo = krd::createDemoInstallation(dir.path(), opcoes);
        Frm_Principal = &sessao;
        modulos = std::make_unique<krd::ModulosDados>();
        QString motivo;
        ASSERT_TRUE(sessao.sessao().abre(demo.databaseFolder, QStringLiteral("ADMIN"), &motivo))
            << motivo.toStdString();
        ASSERT_TRUE(sessao.abrePasta(demo.databaseFolder, demo.mes));
        dm = DM;
        apollo = DM_Apollo;
        cad = DM_Cad;
        ASSERT_NE(dm, nullptr);
        ASSERT_NE(apollo, nullptr);
        ASSERT_NE(cad, nullptr);
    }
};

// The only servant of a one-servant demo, on the payroll and personnel rows the calculation reads.
class FolhaDoServidor : public DemoComModulos {
protected:
    krd::FontesCalculo fontes;
    QString matricula;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(preparaDemo({1, 1, 7}));
        cad->ApolloTabFolhaDOS.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("02.") +
                                            demo.mes);
        cad->ApolloTabPessoalDOS.setTableName(QStringLiteral("KRDD") + demo.entidade + QStringLiteral("01.") +
                                              demo.mes);
        cad->ApolloTabFolhaDOS.open();
        cad->ApolloTabPessoalDOS.open();
        matricula = cad->ApolloTabFolhaDOS.fieldByName("MATRICULA")->asString();
        ASSERT_TRUE(cad->ApolloTabPessoalDOS.locate("MATRICULA", matricula));
        fontes = krd::fontesDosModulos();
        folha({});
        pessoal({});
    }

    ds::DataSet &linhaFolha() { return cad->ApolloTabFolhaDOS; }
    ds::MemDataSet &lista() { return apollo->CDS_FolhaProvDesc; }
    ds::MemDataSet &bases() { return apollo->CDS_BASES_CALCULOS_FOLHA; }

    // Sets the payroll row to exactly these values; every other column but MATRICULA becomes empty.
    void folha(Valores valores) { regrava(cad->ApolloTabFolhaDOS, valores); }
    // Sets the personnel row's OBS, SISTEMA and NUMDEPSF ("" / "4" / 0 unless given) and the given columns.
    void pessoal(Valores valores)
    {
        ds::DataSet &p = cad->ApolloTabPessoalDOS;
        p.edit();
        p.fieldByName("OBS")->setValue(QString());
        p.fieldByName("SISTEMA")->setValue(QStringLiteral("4"));
        p.fieldByName("NUMDEPSF")->setValue(0);
        for (const auto &[campo, valor] : valores)
            p.fieldByName(QLatin1String(campo))->setValue(valor);
        p.post();
    }
    // Sets columns of the entity register (the row the data module reads).
    void entidade(Valores valores)
    {
        ds::Table &t = dm->Tab_Prefeituras;
        t.closeIfActive();
        t.open();
        t.edit();
        for (const auto &[campo, valor] : valores)
            t.fieldByName(QLatin1String(campo))->setValue(valor);
        t.post();
    }
    // Replaces the rows of a month's table ("KRDD9930") with these rows; columns the table lacks are skipped.
    void tabelaDoMes(const char *prefixo, std::initializer_list<Valores> linhas)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(QLatin1String(prefixo) + QLatin1Char('.') + demo.mes);
        t.emptyTable();
        t.open();
        for (const Valores &linha : linhas) {
            t.append();
            for (const auto &[campo, valor] : linha)
                if (ds::Field *f = t.findField(QLatin1String(campo)))
                    f->setValue(valor);
            t.post();
        }
    }
    // The list rows as "CODE" in list order.
    QStringList codigos()
    {
        QStringList out;
        ds::MemDataSet &l = lista();
        for (int r = 0; r < l.recordCount(); ++r)
            out.append(l.valueAt(r, l.fieldByName("CODIGO")->index()).toString());
        return out;
    }
    // Moves the list to the row of the code (the first with that PERC when perc >= 0); false when absent.
    bool naLista(const char *codigo, double perc = -1)
    {
        ds::MemDataSet &l = lista();
        for (l.first(); !l.eof(); l.next())
            if (l.fieldByName("CODIGO")->asString() == QLatin1String(codigo) &&
                (perc < 0 || l.fieldByName("PERC")->asFloat() == perc))
                return true;
        return false;
    }
    double item(const char *campo) { return lista().fieldByName(QLatin1String(campo))->asFloat(); }
    QString textoItem(const char *campo) { return lista().fieldByName(QLatin1String(campo))->asString(); }
    double base(const char *campo) { return bases().fieldByName(QLatin1String(campo))->asFloat(); }
    double naFolha(const char *campo) { return linhaFolha().fieldByName(QLatin1String(campo))->asFloat(); }
    QString textoFolha(const char *campo)
    {
        return linhaFolha().fieldByName(QLatin1String(campo))->asString();
    }

    // The payroll row as stored in the file, read again by a table of its own.
    QVariant armazenado(const char *campo)
    {
        ds::Table t;
        t.setDatabaseName(demo.databaseFolder);
        t.setTableName(cad->ApolloTabFolhaDOS.tableName());
        t.open();
        EXPECT_TRUE(t.locate("MATRICULA", matricula));
        return t.fieldByName(QLatin1String(campo))->value();
    }

    // The servant's stored payroll row as python3-dbfread reads the file: "COLUMN=value" per column, one a
    // line (None for an empty column).
    QString lidoPorDbfread(const QStringList &colunas)
    {
        const QStringList argumentos =
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import dbfread,sys\n"
                                       "for r in dbfread.DBF(sys.argv[1]):\n"
                                       "  if r['MATRICULA'] == sys.argv[2]:\n"
                                       "    for c in sys.argv[3:]: print(c + '=' + str(r[c]))\n"),
                        static_cast<ds::Table &>(linhaFolha()).path(), matricula.trimmed()} +
            colunas;
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), argumentos);
        EXPECT_TRUE(py.waitForFinished(30000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    }

private:
    static void regrava(ds::DataSet &d, Valores valores)
    {
        d.edit();
        for (const auto &f : d.fields())
            if (!f->isCalculated() && f->name().compare(QLatin1String("MATRICULA"), Qt::CaseInsensitive) != 0)
                f->setValue(QVariant());
        for (const auto &[campo, valor] : valores)
            d.fieldByName(QLatin1String(campo))->setValue(valor);
        d.post();
    }
};

} // namespace payrolltest
