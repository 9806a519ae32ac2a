#include "startup/encerramento_anual.h"

#include "acesso_fixture.h"
#include "common/settings_imp.h"
#include "data/bloqueio_banco.h"
#include "platform/xbase/interrupcao.h"
#include "startup/credenciais.h"
#include "startup/mapa_banco.h"

#include <QProcess>
#include <QRegularExpression>

using namespace krd;
using namespace krd::teste;

namespace {

// ---- The map ----

TEST(MapaEncerramento, UngroupedMapGetsYearGroups)
{
    const QStringList mapa = {
        "*PREFEITURA 2005 =", "PM=C:\\TORVAN\\EXE\\2005\\KRD.BAT 2005 C:\\TORVAN CE0123 PM01",
        "*PREFEITURA 2006 =", "PM=C:\\TORVAN\\EXE\\2006\\KRD.BAT 2006 C:\\TORVAN CE0123 PM01",
        "*CAMARA =",          "CM=C:\\X\\KRD.BAT"};
    EXPECT_FALSE(MapaTemGrupos(mapa, 2006));
    const QStringList esperado = {"*VILA CE = ", "#2005 =", mapa[1], "#2006 =", mapa[3], "#2006 =", mapa[5]};
    EXPECT_EQ(ConverteMapaSemGrupos(mapa, 2006, "VILA", "CE"), esperado);
    EXPECT_TRUE(MapaTemGrupos(esperado, 2006));
}

TEST(MapaEncerramento, WhereTheNewEntryGoes)
{
    const QString e07 = "PREFEITURA=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01";
    const QString e08pm = EntradaMapaNovoAno("PREFEITURA", 2008, "C:\\TORVAN", "CE0123", "PM01");
    EXPECT_EQ(e08pm, "PREFEITURA=C:\\TORVAN\\EXE\\2008\\KRD.BAT 2008 C:\\TORVAN CE0123 PM01");
    const QString e08cm = EntradaMapaNovoAno("CAMARA", 2008, "C:\\TORVAN", "CE0123", "CM41");

    // The first entity of the municipality: a new year group under the city's title line only (an entry
    // whose title names the city is no title).
    const QStringList mapa = {"", "*VILA DEMONSTRACAO CE =", "#2007 =", e07,
                              "CAMARA DE VILA DEMONSTRACAO=C:\\X\\KRD.BAT"};
    MapaAtualizado m =
        InsereEntradaMapa(mapa, 2008, "C:\\TORVAN", "CE0123", "Vila Demonstracao", "CE", e08pm);
    EXPECT_FALSE(m.blocoNovo);
    EXPECT_EQ(m.linhas,
              (QStringList{"", "*VILA DEMONSTRACAO CE =", "#2008 =", e08pm, "#2007 =", e07, mapa[4]}));

    // A second entity of the same municipality lands right below the existing next-year group line.
    m = InsereEntradaMapa(m.linhas, 2008, "C:\\TORVAN", "CE0123", "VILA DEMONSTRACAO", "CE", e08cm);
    EXPECT_FALSE(m.blocoNovo);
    EXPECT_EQ(m.linhas.mid(2, 3), (QStringList{"#2008 =", e08cm, e08pm}));

    // No line names the city: a block of its own at the end, never a silently missing entry.
    m = InsereEntradaMapa({"*OUTRA CIDADE PB =", "#2007 =", "X=C:\\Y\\KRD.BAT 2007 C:\\TORVAN PB0001 PM01"},
                          2008, "C:\\TORVAN", "CE0123", "VILA DEMONSTRACAO", "CE", e08pm);
    EXPECT_TRUE(m.blocoNovo);
    EXPECT_EQ(m.linhas.mid(3), (QStringList{"", "*VILA DEMONSTRACAO CE =", "#2008 =", e08pm}));

    // A next-year group line that ends the map has no following line to match: the block is added.
    m = InsereEntradaMapa({"*VILA DEMONSTRACAO CE =",
                           "PREFEITURA=C:\\TORVAN\\EXE\\2008\\KRD.BAT 2008 C:\\TORVAN "
                           "CE0123 PM01",
                           "#2008 ="},
                          2008, "C:\\TORVAN", "CE0123", "VILA DEMONSTRACAO", "CE", e08cm);
    EXPECT_TRUE(m.blocoNovo);
    EXPECT_EQ(m.linhas.last(), e08cm);
}

// ---- The closing on a demo installation whose year holds December ----

QString lePython(const QString &script, const QStringList &args)
{
    QProcess py;
    py.start("/usr/bin/python3", QStringList{"-c", script} + args);
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return "ERRO: " + QString::fromUtf8(py.readAllStandardError());
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}

class Encerramento : public Instalacao {
protected:
    Encerramento() { mesDemo = 12; }
    void SetUp() override
    {
        Instalacao::SetUp();
        ASSERT_TRUE(area.isValid());
        // The desktop of these tests.
        ASSERT_TRUE(QDir().mkpath(area.filePath("config")));
        QFile dirs(area.filePath("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(("XDG_DESKTOP_DIR=\"" + area.filePath("Desktop") + "\"\n").toUtf8());
        dirs.close();
        configAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", area.filePath("config").toUtf8());
        exe = raiz + "/EXE";
        // The lock file exists before the first snapshot (a closing leaves it, emptied).
        BloqueioBanco b;
        ASSERT_TRUE(b.adquire(pasta, BloqueioBanco::Exclusivo, "X"));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", configAntes);
        Instalacao::TearDown();
    }

    // The demo moved back to 2006, so that closing it gives 2007.
    void anoDe2006()
    {
        const QString de = raiz + "/KRD/CE0123/PM01/2007", para = raiz + "/KRD/CE0123/PM01/2006";
        ASSERT_TRUE(QDir().rename(de, para));
        pasta = para + "/";
        gravaCampo(naPasta("KRDD9903.DBF"), 1, "ANO", "2006");
        gravaCampo(naPasta("KRDD9903.DBF"), 1, "SEQFGTS", "2006.02");
        for (const char *mapa : {"/FP0000.BNC", "/KRD.MAP"}) {
            QStringList linhas;
            ASSERT_TRUE(LeArquivoMapa(exe + mapa, linhas));
            linhas.replaceInStrings("2007", "2006");
            GravaArquivoMapa(exe + mapa, linhas);
        }
    }
    // The tree text and command line of the map's first entry, as the launcher shows them.
    std::pair<QString, QString> entrada() const
    {
        QStringList linhas;
        LeArquivoMapa(exe + "/KRD.MAP", linhas);
        const LeituraMapa m = LeMapa(linhas, "TODOS");
        const QString texto = m.raizes.at(0).filhos.at(0).filhos.at(0).texto;
        return {texto, m.ListPath.at(NumeroDoItem(texto).toInt())};
    }
    EncerramentoAnual novo()
    {
        EncerramentoAnual e(principal);
        e.pausa = nullptr;
        e.status = [this](const QString &t) { estados << t; };
        e.comandoAtalho = {"/usr/bin/krdwin", "--raiz", "C:\\TORVAN"};
        return e;
    }
    QString desktop(int ano) const
    {
        return area.filePath("Desktop/Torvan Folha " + QString::number(ano) + ".desktop");
    }

    QTemporaryDir area;
    QByteArray configAntes;
    QString exe;
    QStringList estados;
};

TEST_F(Encerramento, Closing2006CreatesTheNextYearFromDecember)
{
    anoDe2006();
    // Movements of the closed year that the new one must not carry, and files it must not copy.
    {
        auto t = xbase::Table::open(naPasta("KRDW9935.DBF"));
        t->append({});
        auto d = xbase::Table::open(naPasta("KRDW9927.DBF"));
        d->append({});
    }
    for (const QString &f : {pasta + "KRDD0101.NOV", pasta + "TEMP01.DBF"})
        QFile::copy(naPasta("KRDW9935.DBF"), f);
    for (const char *programa : {"KRD.EXE", "KRDWIN.EXE", "KRD.BAT", "ZAVOVO.EXE", "VERIFICA.EXE"}) {
        QFile f(raiz + "/TMP/FECHA/" + programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MZ");
    }
    QString erro;
    ASSERT_TRUE(DefineSenha(pasta, demo.administrator, "admin", &erro));
    imp::gravaArquivo(pasta + "KRDD9999.IMP", {"1", "2"});
    const auto antes = fotografia(pasta);
    QStringList mapaAntes;
    LeArquivoMapa(exe + "/KRD.MAP", mapaAntes);

    const auto [texto, linha] = entrada();
    EncerramentoAnual e = novo();
    ASSERT_TRUE(e.FazerEncerramentoAnual(texto, linha)) << msgs.texts().join("\n").toStdString();
    const QString nova = raiz + "/KRD/CE0123/PM01/2007";
    EXPECT_EQ(e.pastaNova(), nova);
    EXPECT_EQ(e.titulo(), "PREFEITURA");
    EXPECT_EQ(msgs.log().last(),
              (ScriptedMessages::Entry{3, "Encerramento Anual da PASTA PREFEITURA Concluída com Êxito"}));
    EXPECT_TRUE(estados.contains("  Limpando Tabela de Itens Remuneratórios ..."));
    EXPECT_EQ(estados.last(), "  Aguardando Acesso.....");

    // The old year is untouched; the new one holds December and the yearly tables, nothing else.
    EXPECT_EQ(fotografia(pasta), antes);
    const QStringList arquivos = QDir(nova).entryList(QDir::Files);
    EXPECT_TRUE(arquivos.contains("KRDD0101.DEZ"));
    EXPECT_TRUE(arquivos.contains("KRDD0102.DEZ"));
    EXPECT_TRUE(arquivos.contains("KRDD9903.DBF"));
    EXPECT_TRUE(arquivos.contains("KRDSENHA.DBF"));
    EXPECT_TRUE(arquivos.contains("KRDD9999.IMP"));
    EXPECT_TRUE(arquivos.contains("KRDD9999.LEG"));
    EXPECT_FALSE(arquivos.contains("KRDD0101.NOV"));
    EXPECT_FALSE(arquivos.contains("TEMP01.DBF"));
    EXPECT_FALSE(arquivos.contains("KRDWIN.LCK"));
    // No hidden folder of the build is left beside it.
    EXPECT_EQ(QDir(raiz + "/KRD/CE0123/PM01").entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"2006", "2007"}));

    // Read back by an independent reader: the register marked, the movements emptied and packed.
    EXPECT_EQ(lePython("import sys, dbfread\n"
                       "r = list(dbfread.DBF(sys.argv[1]))[0]\n"
                       "print(r['ANO'], r['SEQFGTS'])\n"
                       "for f in sys.argv[2:]: print(f, dbfread.DBF(f).header.numrecords)",
                       {nova + "/KRDD9903.DBF", nova + "/KRDW9935.DBF", nova + "/KRDW9927.DBF"}),
              "2007 2007.00\n" + nova + "/KRDW9935.DBF 0\n" + nova + "/KRDW9927.DBF 0");

    // Data only: no program file installed anywhere.
    EXPECT_FALSE(QFileInfo::exists(exe + "/2007/KRD.EXE"));
    EXPECT_FALSE(QFileInfo::exists(exe + "/2007/KRDWIN.EXE"));
    EXPECT_FALSE(QFileInfo::exists(exe + "/ZAVOVO.EXE"));
    EXPECT_FALSE(QFileInfo::exists(exe + "/VERIFICA.EXE"));

    // The map keeps its backup and gets the new year under the city; the launcher's source list too.
    QStringList mapa, backup, fonte;
    ASSERT_TRUE(LeArquivoMapa(exe + "/KRD.MAP", mapa));
    ASSERT_TRUE(LeArquivoMapa(exe + "/KRDMAP.OLD", backup));
    ASSERT_TRUE(LeArquivoMapa(exe + "/FP0000.BNC", fonte));
    EXPECT_EQ(backup, mapaAntes);
    const QString novaEntrada = "PREFEITURA=C:\\TORVAN\\EXE\\2007\\KRD.BAT 2007 C:\\TORVAN CE0123 PM01";
    const qsizetype titulo = mapa.indexOf(QRegularExpression("\\*VILA.*"));
    ASSERT_GE(titulo, 0);
    EXPECT_EQ(mapa.mid(titulo + 1, 2), (QStringList{"#2007 =", novaEntrada}));
    EXPECT_TRUE(fonte.contains(novaEntrada));

    // The desktop shortcut of the new year.
    ASSERT_TRUE(QFileInfo(desktop(2007)).isFile());

    // A second closing of the same year is refused by the folder check, and writes nothing.
    const auto depois = fotografia(raiz);
    EncerramentoAnual outra = novo();
    EXPECT_FALSE(outra.FazerEncerramentoAnual(texto, linha));
    EXPECT_EQ(msgs.log().last(), (ScriptedMessages::Entry{6, "A Pasta já Existe ERRO NO FECHAMENTO"}));
    EXPECT_EQ(fotografia(raiz), depois);
}

TEST_F(Encerramento, RefusalsWriteNothing)
{
    const auto [texto, linha] = entrada();
    const auto antes = fotografia(raiz);
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QString textoNo, linhaComando;
        ScriptedMessages::Entry esperado;
    };
    const QString dez = naPasta("KRDD0101.DEZ");
    const QList<Caso> casos = {
        {"title node", [] {}, "*VILA DEMONSTRACAO CE", linha, {8, "BANCO DE DADOS não selecionado"}},
        {"year node", [] {}, "#2007", linha, {8, "BANCO DE DADOS não selecionado"}},
        {"no December",
         [&] { QFile::rename(dez, dez + ".x"); },
         texto,
         linha,
         {6, "Mês de Dezembro não Existe! Impossível Fechamento Anual"}},
        {"no update folder",
         [&] { QDir(raiz + "/TMP/FECHA").rename(raiz + "/TMP/FECHA", raiz + "/TMP/X"); },
         texto,
         linha,
         {6, "Pasta de Atualização Não Localizada"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        EncerramentoAnual e = novo();
        EXPECT_FALSE(e.FazerEncerramentoAnual(c.textoNo, c.linhaComando));
        ASSERT_FALSE(msgs.log().isEmpty());
        EXPECT_EQ(msgs.log().last(), c.esperado);
        QFile::rename(dez + ".x", dez);
        QDir().rename(raiz + "/TMP/X", raiz + "/TMP/FECHA");
        EXPECT_EQ(fotografia(raiz), antes);
        EXPECT_FALSE(QFileInfo::exists(raiz + "/KRD/CE0123/PM01/2008"));
    }

    // Another workstation working in the year: refused, naming that others are connected.
    BloqueioBanco outro;
    ASSERT_TRUE(outro.adquire(pasta, BloqueioBanco::Compartilhado, "MARIA"));
    EncerramentoAnual e = novo();
    EXPECT_FALSE(e.FazerEncerramentoAnual(texto, linha));
    EXPECT_EQ(msgs.log().last().kind, 6);
    EXPECT_FALSE(QFileInfo::exists(raiz + "/KRD/CE0123/PM01/2008"));
}

// A failure at any step leaves no new folder, the old year byte for byte, the maps and the desktop as they
// were; the next attempt then succeeds.
TEST_F(Encerramento, AFailureAtAnyStepLeavesNothingAndARetryWorks)
{
    const auto [texto, linha] = entrada();
    const auto antes = fotografia(pasta);
    QStringList mapa, fonte;
    LeArquivoMapa(exe + "/KRD.MAP", mapa);
    LeArquivoMapa(exe + "/FP0000.BNC", fonte);
    const QString entidade = raiz + "/KRD/CE0123/PM01";
    for (int passo = 6; passo <= 17; ++passo) {
        SCOPED_TRACE(passo);
        EncerramentoAnual e = novo();
        e.aoPasso = [passo](int n) {
            if (n == passo)
                throw std::runtime_error("disco cheio");
        };
        EXPECT_FALSE(e.FazerEncerramentoAnual(texto, linha));
        ASSERT_FALSE(msgs.log().isEmpty());
        EXPECT_EQ(msgs.log().last().kind, 6);
        EXPECT_TRUE(msgs.log().last().text.contains("disco cheio"));
        EXPECT_EQ(QDir(entidade).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"2007"});
        EXPECT_EQ(fotografia(pasta), antes);
        QStringList m, f;
        LeArquivoMapa(exe + "/KRD.MAP", m);
        LeArquivoMapa(exe + "/FP0000.BNC", f);
        EXPECT_EQ(m, mapa);
        EXPECT_EQ(f, fonte);
        EXPECT_FALSE(QFileInfo::exists(desktop(2008)));
    }
    EncerramentoAnual e = novo();
    ASSERT_TRUE(e.FazerEncerramentoAnual(texto, linha)) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(entidade + "/2008/KRDD0101.DEZ").isFile());
    EXPECT_TRUE(QFileInfo::exists(desktop(2008)));
}

// Killed at any file operation, the closing leaves the map naming no missing folder, and running it again
// ends in one new year named once by the map and nothing left aside.
TEST_F(Encerramento, KilledAnywhereARetryCompletesIt)
{
    const auto [texto, linha] = entrada();
    const QString entidade = raiz + "/KRD/CE0123/PM01";
    const QString novaEntrada = "PREFEITURA=C:\\TORVAN\\EXE\\2008\\KRD.BAT 2008 C:\\TORVAN CE0123 PM01";
    // The closed year's lock file holds who ran last: it is no data.
    const QStringList fora = {"KRD/CE0123/PM01/2007/KRDWIN.LCK"};
    const interrupcao::Arquivos antes = interrupcao::instantaneo(raiz, fora);
    int total = 0;
    xbase::io::setFaultHook([&](xbase::io::Op, const QString &) {
        ++total;
        return xbase::io::Fault::None;
    });
    {
        EncerramentoAnual e = novo();
        ASSERT_TRUE(e.FazerEncerramentoAnual(texto, linha));
    }
    xbase::io::setFaultHook({});
    ASSERT_GT(total, 20);
    const auto mapaNomeia = [&] {
        QStringList m;
        LeArquivoMapa(exe + "/KRD.MAP", m);
        return int(m.count(novaEntrada));
    };
    ASSERT_EQ(mapaNomeia(), 1);
    const interrupcao::Arquivos feito = interrupcao::instantaneo(entidade + "/2008");
    const auto desfaz = [&] {
        QDir(entidade + "/2008").removeRecursively();
        QFile::remove(desktop(2008));
        interrupcao::volta(raiz, antes, fora);
    };
    ASSERT_NO_FATAL_FAILURE(desfaz());

    // Every step from the folder's commit on, and a sample of the copying before it.
    for (int alvo = 1; alvo <= total; alvo += alvo < total - 25 ? 15 : 1) {
        SCOPED_TRACE(alvo);
        EXPECT_FALSE(interrupcao::mataNaOperacao(alvo, [&] {
            EncerramentoAnual e = novo();
            return e.FazerEncerramentoAnual(texto, linha);
        }));
        // The map never names a year that is not there.
        if (mapaNomeia() > 0) {
            EXPECT_TRUE(QFileInfo(entidade + "/2008/KRDD0101.DEZ").isFile());
        }
        // Done but for its end (the mark gone), or completed by the rerun.
        if (mapaNomeia() == 0 || QFileInfo::exists(entidade + "/2008/.ENCERRAMENTO.PENDENTE")) {
            EncerramentoAnual e = novo();
            ASSERT_TRUE(e.FazerEncerramentoAnual(texto, linha)) << msgs.texts().join("\n").toStdString();
        }
        EXPECT_EQ(mapaNomeia(), 1);
        EXPECT_EQ(QDir(entidade).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"2007", "2008"}));
        EXPECT_EQ(interrupcao::instantaneo(entidade + "/2008"), feito);
        ASSERT_NO_FATAL_FAILURE(desfaz());
    }
}

// The system refuses one write, sync, rename, link or removal of the closing (ENOSPC, EIO): afterwards the
// installation is as before, or the new year is whole and named by the map (a mark left for a rerun to
// complete at most), and a closing that did not happen says so, never that it ended.
TEST_F(Encerramento, AFailingCallOfTheSystemLeavesTheYearAsBeforeOrWholeAndIsReported)
{
    const auto [texto, linha] = entrada();
    const QString entidade = raiz + "/KRD/CE0123/PM01";
    const QString novaEntrada = "PREFEITURA=C:\\TORVAN\\EXE\\2008\\KRD.BAT 2008 C:\\TORVAN CE0123 PM01";
    // The closed year's lock file holds who ran last; pictures and help are replaced without a report.
    const QStringList fora = {"KRD/CE0123/PM01/2007/KRDWIN.LCK", "IMG", "HLP"};
    const interrupcao::Arquivos antes = interrupcao::instantaneo(raiz, fora);
    const auto fecha = [&] {
        msgs.clear();
        EncerramentoAnual e = novo();
        return e.FazerEncerramentoAnual(texto, linha);
    };
    const auto relato = [&] { return msgs.texts().join("\n"); };
    ASSERT_TRUE(fecha()) << relato().toStdString();
    const interrupcao::Arquivos feito = interrupcao::instantaneo(entidade + "/2008");
    const auto mapaNomeia = [&] {
        QStringList m;
        LeArquivoMapa(exe + "/KRD.MAP", m);
        return int(m.count(novaEntrada));
    };
    const auto desfaz = [&] {
        QDir(entidade + "/2008").removeRecursively();
        QFile::remove(desktop(2008));
        interrupcao::volta(raiz, antes, fora);
    };
    ASSERT_NO_FATAL_FAILURE(desfaz());
    const int total = interrupcao::falhaNaChamada(raiz, KRD_FALHA_TODAS, 0, 0, 0, fecha, relato).chamadas;
    ASSERT_GT(total, 20);
    ASSERT_NO_FATAL_FAILURE(desfaz());
    int desfeitos = 0;
    const auto prova = [&](int chamadas, int alvo, int erro) {
        const interrupcao::Falha r =
            interrupcao::falhaNaChamada(raiz, chamadas, alvo, erro, 0, fecha, relato);
        EXPECT_TRUE(r.alcancada);
        // Undone, unless the new year's folder was renamed in with its pending mark (the map could not be
        // written): then a rerun completes it, as below.
        const bool pendente = QFileInfo::exists(entidade + "/2008/.ENCERRAMENTO.PENDENTE");
        if (mapaNomeia() == 0 && !pendente) {
            ++desfeitos;
            // The map's safety copy is the first thing written: it holds the map as it is.
            interrupcao::Arquivos agora = interrupcao::instantaneo(raiz, fora);
            const QString copia = "EXE/KRDMAP.OLD";
            if (agora.value(copia) == agora.value("EXE/KRD.MAP")) {
                agora.remove(copia);
                if (antes.contains(copia))
                    agora.insert(copia, antes.value(copia));
            }
            EXPECT_EQ(agora, antes);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.relato.contains("Êxito")) << r.relato.toStdString();
            EXPECT_TRUE(r.relato.contains("interrompido")) << r.relato.toStdString();
        } else {
            EXPECT_TRUE(mapaNomeia() == 1 || pendente);
            interrupcao::Arquivos ano = interrupcao::instantaneo(entidade + "/2008");
            // A mark left for the rerun, which completes the closing.
            if (ano.remove(".ENCERRAMENTO.PENDENTE")) {
                EXPECT_FALSE(r.ok);
                EXPECT_TRUE(fecha()) << relato().toStdString();
                ano = interrupcao::instantaneo(entidade + "/2008");
            }
            EXPECT_EQ(mapaNomeia(), 1);
            EXPECT_EQ(ano, feito);
            EXPECT_EQ(QDir(entidade).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"2007", "2008"}));
            EXPECT_TRUE(QFileInfo(desktop(2008)).isFile());
        }
        desfaz();
    };
    int vez = 0;
    for (const int alvo : interrupcao::amostra(total, 8)) {
        const int erro = ++vez % 2 ? ENOSPC : EIO;
        SCOPED_TRACE(QString("call %1 of %2, errno %3").arg(alvo).arg(total).arg(erro).toStdString());
        ASSERT_NO_FATAL_FAILURE(prova(KRD_FALHA_TODAS, alvo, erro));
    }
    EXPECT_GT(desfeitos, 5);

    // A disk that stays full: every write and sync from the n-th on fails, the undo's included.
    const int escritas = KRD_FALHA_WRITE | KRD_FALHA_FSYNC;
    const int totalEscritas = interrupcao::falhaNaChamada(raiz, escritas, 0, 0, 0, fecha, relato).chamadas;
    ASSERT_NO_FATAL_FAILURE(desfaz());
    for (const int alvo : interrupcao::amostra(totalEscritas, 4)) {
        SCOPED_TRACE(QString("full from write %1 of %2").arg(alvo).arg(totalEscritas).toStdString());
        ASSERT_NO_FATAL_FAILURE(prova(escritas, -alvo, ENOSPC));
    }
}

} // namespace
