/*
 * Drives Critica through the call order a file generator uses and compares the resulting log
 * whole. A block is opened, a record's heading is announced, messages are counted and perhaps
 * written, closing the record answers whether it may be written, and closing the block adds the
 * totals. Critica keeps the counts of one block, while the ArquivoCriticas under it takes the
 * lines and sums the errors over successive blocks. The first tests use a log in memory; the last
 * ones work on disk and check when the log appears under its name and what a failed write leaves
 * there.
 */
#include "files/criticas.h"

#include "common/errors.h"
#include "common/torvantxt.h"
#include "platform/xbase/io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::files;

namespace {

const QString kIgual78(78, u'=');
const QString kTraco77(77, u'-');
// "ARQUIVO: X" (10 characters) centred in 78: 34 blanks each side; "/tmp/DA.OUT" (11): 33 left, 34 right.
const QString kTitulo = QStringLiteral("ARQUIVO: X");
const QString kTituloCentrado = QString(34, u' ') + kTitulo + QString(34, u' ');
const QString kCaminho = QStringLiteral("/tmp/DA.OUT");
const QString kCaminhoCentrado = QString(33, u' ') + kCaminho + QString(34, u' ');

// The five lines that abreBloco writes, the first of them blank; a test's own lines therefore
// start at the sixth.
QStringList abertura()
{
    return {QString(), kIgual78, kTituloCentrado, kCaminhoCentrado, kIgual78};
}

// The text ends in CR LF, so the split yields an empty last element, which is dropped, while the
// blank line of an opening stays. Latin-1 serves for the expected texts because their accented
// letters have the same codes in Windows-1252; characters coded 0x80 to 0x9F, such as the euro
// sign, would not compare.
QStringList linhasDe(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList l = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

// Kind 1 is an error, 2 a warning and 0 a plain line that is written without a prefix and not
// counted.
struct Mensagem {
    int tipo;
    QString texto;
};

struct Caso {
    const char *nome;
    // These switch the writing of a kind, not its counting: with errors hidden, the totals still
    // say "Erros: 0001" and the record is still refused.
    bool erros, avisos;
    QList<QList<Mensagem>> registros; // the messages of each record, in order
    QStringList corpo;                 // the lines between the opening and the totals
    QString totais;
    // Takes in just the errors that were shown, so the case with one hidden error expects 0 here
    // beside "Erros: 0001" in its totals.
    int qtdErrosCritica;
};

} // namespace

TEST(Critica, BlocksAreWrittenByteForByteAsTheLogFormatSays)
{
    const QString h = QStringLiteral("000123 / JOSE DA SILVA / CPF: 12345678909");
    // Follows the messages of a refused record when its errors are shown; with errors hidden the
    // record is refused without this line.
    const QString marcador = QStringLiteral("  >>> Funcionário não gerado");
    const QList<Caso> casos = {
        {"two errors and a warning, both shown",
         true,
         true,
         {{{1, "CPF inválido."}, {2, "Sem PIS."}, {1, "Sem cargo."}}},
         {kTraco77, h, "* ERRO! *  CPF inválido.", "= Aviso =  Sem PIS.", "* ERRO! *  Sem cargo.", marcador},
         "Erros: 0002     Avisos: 0001     Registros Gravados: 0000",
         2},
        {"only warnings: the record is written",
         true,
         true,
         {{{2, "Sem PIS."}}},
         {kTraco77, h, "= Aviso =  Sem PIS."},
         "Erros: 0000     Avisos: 0001     Registros Gravados: 0001",
         0},
        {"errors hidden: the heading comes just before the warning",
         false,
         true,
         {{{1, "CPF inválido."}, {2, "Sem PIS."}}},
         {kTraco77, h, "= Aviso =  Sem PIS."},
         "Erros: 0001     Avisos: 0001     Registros Gravados: 0000",
         0},
        {"warnings hidden, errors shown",
         true,
         false,
         {{{2, "Sem PIS."}}, {{1, "CPF inválido."}}},
         {kTraco77, h, "* ERRO! *  CPF inválido.", marcador},
         "Erros: 0001     Avisos: 0001     Registros Gravados: 0001",
         1},
        {"nothing wrong",
         true,
         true,
         {{}, {}, {}},
         {},
         "Erros: 0000     Avisos: 0000     Registros Gravados: 0003",
         0},
        {"plain lines touch no count and need no heading",
         true,
         true,
         {{{0, "linha simples"}}},
         {"linha simples"},
         "Erros: 0000     Avisos: 0000     Registros Gravados: 0001",
         0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ArquivoCriticas log;
        log.abreEmMemoria();
        Critica cr(log, c.erros, c.avisos);
        cr.abreBloco(kTitulo, kCaminho);
        for (const auto &mensagens : c.registros) {
            // Writes nothing yet: the ruler and heading wait for the first message that needs
            // them, which is why three faultless records leave the body of the log empty.
            cr.abreRegistro(h);
            for (const Mensagem &m : mensagens)
                cr.GravarCritica(m.tipo, m.texto);
            // The answer is false once the record has an error, shown or hidden; warnings do not
            // stop it. Critica does not count the record by itself, so the caller must report it
            // after writing, or "Registros Gravados" stays at zero.
            if (cr.fechaRegistro(marcador))
                cr.registroGravado();
        }
        cr.fechaBloco();
        EXPECT_EQ(linhasDe(log.conteudo()), (abertura() + c.corpo + QStringList{kTraco77, c.totais, kTraco77}));
        EXPECT_EQ(log.QtdErrosCritica, c.qtdErrosCritica);
    }
}

TEST(Critica, EachRecordGetsItsHeadingOnceAndTheRunCountsOverBlocks)
{
    ArquivoCriticas log;
    log.abreEmMemoria();
    for (int bloco = 0; bloco < 2; ++bloco) {
        Critica cr(log, true, true);
        cr.abreBloco(kTitulo, kCaminho);
        cr.abreRegistro(QStringLiteral("A"));
        cr.GravarCritica(1, QStringLiteral("e1"));
        // Record A is left without fechaRegistro, so no "m" follows its error below; opening B is
        // enough to start a new heading.
        cr.abreRegistro(QStringLiteral("B"));
        cr.GravarCritica(1, QStringLiteral("e2"));
        cr.GravarCritica(1, QStringLiteral("e3"));
        EXPECT_FALSE(cr.fechaRegistro(QStringLiteral("m")));
        cr.fechaBloco();
        EXPECT_EQ(cr.QtdErros, 3); // each block counts from zero
    }
    const QStringList l = linhasDe(log.conteudo());
    const QStringList bloco = abertura() + QStringList{kTraco77, "A", "* ERRO! *  e1", kTraco77, "B", "* ERRO! *  e2",
                                                       "* ERRO! *  e3", "m", kTraco77,
                                                       "Erros: 0003     Avisos: 0000     Registros Gravados: 0000",
                                                       kTraco77};
    EXPECT_EQ(l, bloco + bloco);
    // Three errors from each of the two blocks: this count belongs to the log and outlives the
    // Critica objects.
    EXPECT_EQ(log.QtdErrosCritica, 6);
}

TEST(Critica, TheVariantsOfTheOtherGenerators)
{
    // A title longer than 78 columns is written unchanged; the payroll headers set no heading.
    const QString longo(90, u'T');
    {
        ArquivoCriticas log;
        log.abreEmMemoria();
        Critica cr(log, true, true);
        cr.abreBloco(longo, kCaminho);
        // An empty heading suppresses its ruler as well, so the error follows the opening
        // directly. The marker is still written.
        cr.abreRegistro(QString());
        cr.GravarCritica(1, QStringLiteral("sem cabeçalho"));
        cr.fechaRegistro(QStringLiteral("m"));
        cr.RegistrosGravados = 12345; // above 9999: written whole
        cr.fechaBloco();
        EXPECT_EQ(linhasDe(log.conteudo()),
                  (QStringList{QString(), kIgual78, longo, kCaminhoCentrado, kIgual78, "* ERRO! *  sem cabeçalho", "m",
                               kTraco77, "Erros: 0001     Avisos: 0000     Registros Gravados: 12345", kTraco77}));
    }
    // Listings and SEFIP: 50 "-" rulers, no count into the window; a block opening of 50 "-" with its title
    // centred in 50 and no path.
    {
        ArquivoCriticas log;
        log.abreEmMemoria();
        Critica cr(log, true, true, {50, 50, false, false});
        // The title has 11 characters, leaving 39 blanks in 50: 19 go to the left and the odd one
        // to the right, 20.
        cr.abreBloco(u'-', 50, {{QStringLiteral("ARQUIVO: AB"), 50}}, 50);
        cr.abreRegistro(QStringLiteral("H"));
        cr.GravarCritica(1, QStringLiteral("e"));
        // The block is closed with the record still open, so no marker comes between the error and
        // the totals.
        cr.fechaBloco();
        const QString t50(50, u'-');
        EXPECT_EQ(linhasDe(log.conteudo()),
                  (QStringList{QString(), t50, QString(19, u' ') + "ARQUIVO: AB" + QString(20, u' '), t50, t50, "H",
                               "* ERRO! *  e", t50, "Erros: 0001     Avisos: 0000     Registros Gravados: 0000", t50}));
        EXPECT_EQ(log.QtdErrosCritica, 0);
    }
    // MANAD: 78 "-" rulers, kinds 3 and 4 counted as warnings and written plainly, warnings hidden.
    {
        ArquivoCriticas log;
        log.abreEmMemoria();
        // No block is opened here, so the log starts with the first message and not with a blank
        // line and rulers.
        Critica cr(log, true, false, {78, 78, false, true});
        cr.abreRegistro(QStringLiteral("H"));
        // Kinds 3 and 4 are written although warnings are hidden, and they do not bring out the
        // heading: "H" appears further down, just before the error. The total of 3 warnings is
        // these two plus the hidden kind 2.
        cr.GravarCritica(3, QStringLiteral("tres"));
        cr.GravarCritica(4, QStringLiteral("quatro"));
        cr.GravarCritica(2, QStringLiteral("oculto"));
        cr.GravarCritica(1, QStringLiteral("e"));
        cr.fechaBloco();
        const QString t78(78, u'-');
        EXPECT_EQ(linhasDe(log.conteudo()),
                  (QStringList{"tres", "quatro", t78, "H", "* ERRO! *  e", t78,
                               "Erros: 0001     Avisos: 0003     Registros Gravados: 0000", t78}));
    }
}

TEST(Critica, TheWritersProblemsBecomeErrorsOfTheRecord)
{
    ArquivoCriticas log;
    log.abreEmMemoria();
    Critica cr(log, true, true);
    QTemporaryDir dir;
    krd::TTorvanTXT txt;
    txt.AbrirArquivo(dir.filePath(QStringLiteral("A.TXT")));
    txt.DefinirTamanho(10);
    cr.abreRegistro(QStringLiteral("H"));
    txt.NovaLinha();
    // 12345 does not fit in three columns, which gives the first problem.
    txt.IncluirNumero(1, 3, 12345);
    txt.IncluirTexto(QStringLiteral("€ok\u0101"), 4, 4);
    // Hands the writer's problems over as errors and leaves its list empty, so that they are not
    // reported again with the next record.
    cr.GravarProblemas(txt);
    EXPECT_EQ(cr.QtdErros, 2);
    EXPECT_FALSE(cr.fechaRegistro(QStringLiteral("m")));
    EXPECT_TRUE(txt.problems().isEmpty());
    const QStringList l = linhasDe(log.conteudo());
    // Ruler, heading, two errors and the marker. The assertion stops the test here if lines are
    // missing, since the next checks index into the list.
    ASSERT_EQ(l.size(), 5);
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("* ERRO! *  Linha 1, posição 1, tamanho 3")));
    EXPECT_TRUE(l[3].startsWith(QStringLiteral("* ERRO! *  Caracteres sem representação")));
}

TEST(ArquivoCriticas, IsWindows1252WithCrLfAndKeepsWhatWasWrittenWhenNotClosed)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("CRITICA.TXT"));
    {
        ArquivoCriticas log;
        log.abre(caminho);
        log.escreve(QStringLiteral("AÇÃO"));
        EXPECT_FALSE(QFile::exists(caminho)); // under a temporary name until closed
        log.fecha();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("A\xC7\xC3O\r\n"));
    }
    {
        ArquivoCriticas log;
        log.abre(caminho);
        // The file of the block above already exists under this name; the new log replaces it and
        // is not appended to it.
        log.escreve(QStringLiteral("interrompido"));
    } // dropped without fecha(): a run that stopped keeps its log
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("interrompido\r\n"));
    ArquivoCriticas naoAberto;
    EXPECT_THROW(naoAberto.escreve(QStringLiteral("x")), krd::FileError);
}

TEST(ArquivoCriticas, AFullDiskIsAnErrorAndTheFormerLogStays)
{
    using xbase::io::Fault;
    using xbase::io::Op;
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("CRITICA.TXT"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    // One case for each step at which saving can fail, with writing tried both as a short write
    // and as an outright failure. 5000 lines of 42 bytes come to 210,000 bytes.
    const struct {
        Op op;
        Fault falha;
        int linhas; // enough lines to be written before the log is closed, or one
    } casos[] = {
        {Op::Write, Fault::Short, 1}, {Op::Write, Fault::Fail, 5000}, {Op::Sync, Fault::Fail, 1},
        {Op::Rename, Fault::Fail, 1}, {Op::Create, Fault::Fail, 1},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.op));
        // The hook holds a reference to this turn's case, so it must be cleared before the loop
        // moves on.
        xbase::io::setFaultHook(
            [&](Op op, const QString &) { return op == caso.op ? caso.falha : Fault::None; });
        // The whole life of the log is inside the check because the failing call depends on the
        // step: opening, writing or closing may be the one that throws.
        EXPECT_THROW(
            {
                ArquivoCriticas log;
                log.abre(caminho);
                for (int i = 0; i < caso.linhas; ++i)
                    log.escreve(QString(40, u'x'));
                log.fecha();
            },
            krd::FileError);
        xbase::io::setFaultHook({});
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("anterior\r\n"));
        // A single name in the folder shows that the failed attempt left no temporary file beside
        // the former log.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CRITICA.TXT")});
    }
}
