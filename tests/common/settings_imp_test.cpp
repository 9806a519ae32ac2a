#include "common/settings_imp.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd;

namespace {

QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreve(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray crlf(const QStringList &linhas)
{
    QByteArray b;
    for (const QString &l : linhas)
        b += toCp1252(l) + "\r\n";
    return b;
}

// The file's lines as an outside reader sees them: Python decoding Windows-1252, splitting on CR LF only.
QStringList linhasPorPython(const QString &caminho)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys\n"
                 "t = open(sys.argv[1], 'rb').read().decode('cp1252')\n"
                 "assert t.endswith('\\r\\n')\n"
                 "assert '\\n' not in t.replace('\\r\\n', '') and '\\r' not in t.replace('\\r\\n', '')\n"
                 "sys.stdout.buffer.write('\\n'.join(t[:-2].split('\\r\\n')).encode('utf-8'))\n"),
             caminho});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
}

// The default lines of a missing file, written out as the selection window's defaults give them.
QStringList padroesIniciais()
{
    return {
        QStringLiteral("CONFIGURAÇÕES DE IMPRESSÃO DA FOLHA DE PAGAMENTO"),
        QStringLiteral("0 % = PERCENTUAL DO VALOR PATRONAL INSS"),
        QStringLiteral("0   = IMPRESSÃO DE ASSINATURA DO FUNCIONÁRIO"),
        QStringLiteral("0   = IMPRESSÃO DE ASSINATURA DO GESTOR"),
        QStringLiteral("0   = CONTA CORRENTE"),
        QStringLiteral("0   = DATA ADMISSÃO"),
        QStringLiteral("00% = PERCENTUAL DO VALOR PATRONAL PREV. MUNIC."),
        QString(40, u' ') + QStringLiteral("= LINHA MENS CONTRA-CHEQUE"),
        QString(62, u' ') + QStringLiteral("= LINHA MENS SERV PRESTADOS"),
        QStringLiteral("00% = PERCENTUAL DO VALOR PATRONAL INSS AUTONOMO"),
        QString(4, u' ') + QStringLiteral("= Código do Evento para ISS"),
        QString(4, u' ') + QStringLiteral("= Código Pagto GPS"),
        QStringLiteral("0   = Exibir Cargo II"),
        QStringLiteral("0   = GPS PASEP"),
        QString(50, u' ') + QStringLiteral("= LINHA MENS PRIMEIRA VIA IMPRESSÃO FOLHA"),
        QString(50, u' ') + QStringLiteral("= LINHA MENS SEGUNDA VIA IMPRESSÃO FOLHA"),
        QString(50, u' ') + QStringLiteral("= LINHA MENS TERCEIRA VIA IMPRESSÃO FOLHA"),
        QString(50, u' ') + QStringLiteral("= LINHA MENS QUARTA VIA IMPRESSÃO FOLHA"),
        QString(50, u' ') + QStringLiteral("= LINHA MENS QUINTA VIA IMPRESSÃO FOLHA"),
        QStringLiteral("0   = LÍQUIDO NA FOLHA"),
        QStringLiteral("0   = INCLUIR CONTA CORRENTE 13º"),
        QStringLiteral("0   = INCLUIR ASSINATURA DO FUNCIONÁRIO 13º"),
        QStringLiteral("0   = INCLUIR DE ASSINATURA DO GESTOR 13º"),
        QStringLiteral("0   = INCLUIR DE ASSINATURA DO FUNC CONTRA-CHEQUE"),
    };
}

class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString caminho() const { return dir.filePath(QStringLiteral("KRDD9999.IMP")); }
};

} // namespace

TEST_F(SettingsFile, MissingFileGetsTitleAndTheFirstDefaultsByteForByte)
{
    ScriptedMessages msgs;
    QStringList memo{QStringLiteral("stale")};
    imp::AtualizaArquivo(dir.path() + u'/', memo);

    ASSERT_EQ(msgs.log().size(), 1);
    EXPECT_EQ(msgs.log()[0],
              (ScriptedMessages::Entry{
                  4, QStringLiteral("Configuração de Impressão não Encontrado Novo Arquivo Será Criado")}));
    EXPECT_EQ(memo, padroesIniciais());
    EXPECT_EQ(bytesDe(caminho()), crlf(padroesIniciais()));
    EXPECT_EQ(linhasPorPython(caminho()), padroesIniciais());
}

TEST_F(SettingsFile, SelectionCompletionAppendsOnlyWhatIsMissing)
{
    struct Caso {
        const char *nome;
        QByteArray antes;
        int linhasDepois;
        bool regravado;
    };
    QStringList dez{QStringLiteral("MEU TÍTULO")};
    for (int n = 1; n < 10; ++n)
        dez.append(QStringLiteral("x%1 = PROPRIA").arg(n));
    QStringList setentaECinco{QStringLiteral("   ")};
    for (int n = 1; n <= 75; ++n)
        setentaECinco.append(QStringLiteral("1   = L%1").arg(n));
    QStringList completo = setentaECinco;
    completo[0] = QStringLiteral("TITULO");
    // LF endings betray a rewrite: our writer always uses CR LF.
    QByteArray completoLf = toCp1252(completo.join(u'\n')) + "\n";

    const Caso casos[] = {
        {"ten lines", crlf(dez), 24, true},
        {"75 lines, blank title", crlf(setentaECinco), 76, true},
        {"complete file", completoLf, 76, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(caminho(), c.antes);
        const QStringList antes = imp::leArquivo(caminho());
        ScriptedMessages msgs;
        QStringList memo;
        imp::AtualizaArquivo(dir.path(), memo);
        EXPECT_TRUE(msgs.log().isEmpty());
        ASSERT_EQ(memo.size(), c.linhasDepois);
        if (!c.regravado) {
            EXPECT_EQ(bytesDe(caminho()), c.antes);
            continue;
        }
        EXPECT_EQ(imp::leArquivo(caminho()), memo);
        const QString tituloEsperado = imp::titulo();
        EXPECT_EQ(memo[0], antes[0].trimmed().isEmpty() ? tituloEsperado : antes[0]);
        for (int n = 1; n < memo.size(); ++n)
            EXPECT_EQ(memo[n], n < antes.size() ? antes[n] : padroesIniciais()[n]) << "line " << n;
    }
}

TEST_F(SettingsFile, LoginCompletionFillsEveryLineAtItsWidth)
{
    QStringList memo;
    imp::AtualizaArquivoImp(dir.path(), memo);
    ASSERT_EQ(memo.size(), 76);
    EXPECT_EQ(imp::leArquivo(caminho()), memo);
    EXPECT_EQ(memo[0], imp::titulo());
    for (int n = 1; n <= 75; ++n) {
        const imp::Definicao &d = imp::definicao(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(memo[n].mid(d.largura, 3), QStringLiteral(" = "));
        EXPECT_EQ(imp::valor(memo, n), imp::valorPadrao(n));
        EXPECT_TRUE(imp::valorValido(n, imp::valor(memo, n)));
    }
    EXPECT_EQ(imp::valor(memo, 1), QStringLiteral("0,00"));
    EXPECT_EQ(imp::valor(memo, 28), QString());
    EXPECT_EQ(memo[24], QStringLiteral("0 = CONTA CORRENTE 13º E CONTRA-CHEQUE"));

    // A second run finds nothing to do and leaves the file alone.
    const QByteArray antes = bytesDe(caminho());
    QStringList denovo;
    imp::AtualizaArquivoImp(dir.path(), denovo);
    EXPECT_EQ(denovo, memo);
    EXPECT_EQ(bytesDe(caminho()), antes);
}

// Lines 24-75 used to be lost when the file was short: the login completion must add them and keep what
// exists.
TEST_F(SettingsFile, LoginCompletionOfAShortFileKeepsItsLinesAndRepairsLabelsReadAsValues)
{
    {
        ScriptedMessages msgs;
        QStringList memo;
        imp::AtualizaArquivo(dir.path(), memo); // the 24 first defaults
    }
    QStringList memo;
    imp::AtualizaArquivoImp(dir.path(), memo);
    ASSERT_EQ(memo.size(), 76);
    const QStringList iniciais = padroesIniciais();
    for (int n : {1, 6, 7, 8, 21, 22})
        EXPECT_EQ(memo[n], imp::linhaPadrao(n)) << n;
    for (int n : {0, 2, 3, 9, 10, 11, 14, 18, 20, 23})
        EXPECT_EQ(memo[n], iniciais[n]) << n;
    EXPECT_EQ(imp::valor(memo, 7), QString());
    EXPECT_EQ(imp::valor(memo, 1), QStringLiteral("0,00"));
    EXPECT_EQ(imp::valor(memo, 21), QString());
    EXPECT_EQ(imp::valor(memo, 9), QStringLiteral("00"));

    // A line changed by the operator is never taken for a default.
    QStringList proprio = iniciais;
    proprio[7] = QStringLiteral("PAGUE EM DIA") + iniciais[7].mid(12);
    EXPECT_TRUE(imp::completaLinhas(proprio));
    EXPECT_EQ(proprio[7], QStringLiteral("PAGUE EM DIA") + iniciais[7].mid(12));
}

TEST(SettingsValues, ReadByKindAndWidth)
{
    struct Caso {
        int linha;
        QString texto;
        QString valor;
        bool valido;
    };
    const Caso casos[] = {
        {2, QStringLiteral("1   = IMPRESSÃO"), QStringLiteral("1"), true},
        {2, QStringLiteral("X"), QStringLiteral("X"), true}, // a flag takes any character as not set
        {1, QStringLiteral(" 5,5 = PERC"), QStringLiteral("5,5"), true},
        {1, QStringLiteral("abcde = PERC"), QStringLiteral("abcde"), false},
        {1, QStringLiteral("0 % = PERC"), QStringLiteral("0 % ="), false},
        {6, QStringLiteral("12,50"), QStringLiteral("12,50"), true},
        {9, QStringLiteral("2A = X"), QStringLiteral("2A"), false},
        {10, QStringLiteral("K6 = ISS"), QStringLiteral("K6"), true},
        {11, QStringLiteral("2402 = GPS"), QStringLiteral("2402"), true},
        {56, QStringLiteral("3"), QStringLiteral("3"), true},
        {56, QStringLiteral("x1 = DIA"), QStringLiteral("x1"), false},
        {56, QStringLiteral("31"), QStringLiteral("31"), false},
        {56, QStringLiteral("00"), QStringLiteral("00"), false},
        {28, QStringLiteral(" 13                  = LISTA"), QStringLiteral(" 13"),
         true}, // leading blank kept
        {28, QString(20, u' ') + QStringLiteral(" = LISTA"), QString(), true},
        {28, QStringLiteral("1A3"), QStringLiteral("1A3"), false},
        {28, QStringLiteral("0"), QStringLiteral("0"), false},
        {14, QStringLiteral("  VIA DO SERVIDOR") + QString(33, u' ') + QStringLiteral("= L"),
         QStringLiteral("  VIA DO SERVIDOR"), true},
        {21, QStringLiteral("  MARIA  "), QStringLiteral("MARIA"), true},
        {7, QString(120, u'A'), QString(100, u'A'), true},
        {42, QStringLiteral("QUALQUER"), QString(), true},
    };
    for (const Caso &c : casos) {
        QStringList linhas(c.linha + 1);
        linhas[c.linha] = c.texto;
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(imp::valor(linhas, c.linha), c.valor);
        EXPECT_EQ(imp::valorValido(c.linha, c.valor), c.valido);
    }
    // Beyond the last line nothing is read.
    EXPECT_EQ(imp::valor(QStringList{QStringLiteral("T")}, 5), QString());
}

TEST(SettingsValues, WritingKeepsTheLabelByteForByte)
{
    struct Caso {
        int linha;
        QString antes;
        QString valor;
        QString depois;
    };
    const Caso casos[] = {
        {2, QStringLiteral("0   = IMPRESSÃO de ÁÉ  x"), QStringLiteral("1"),
         QStringLiteral("1   = IMPRESSÃO de ÁÉ  x")},
        {2, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")},
        {2, QString(), QStringLiteral("1"), QStringLiteral("1")},
        {56, QStringLiteral("30 = DIA"), QStringLiteral("7"), QStringLiteral("7  = DIA")},
        {28, QStringLiteral("12 = L"), QStringLiteral("135"), QStringLiteral("135") + QString(17, u' ')},
        {28, QStringLiteral("12") + QString(18, u' ') + QStringLiteral(" = L"), QStringLiteral("9"),
         QStringLiteral("9") + QString(19, u' ') + QStringLiteral(" = L")},
        {70, QStringLiteral("OUTROS    = T"), QStringLiteral("DESCONTOS DIVERSOS"),
         QStringLiteral("DESCONTOS = T")},
        {7, QString(100, u' ') + QStringLiteral(" = M"), QStringLiteral("linha 1\r\nlinha 2"),
         CompletaDireita(QStringLiteral("linha 1  linha 2"), 100) + QStringLiteral(" = M")},
        {7, QString(), QString(130, u'B'), QString(100, u'B')},
    };
    for (const Caso &c : casos) {
        QStringList linhas{QStringLiteral("T")};
        while (linhas.size() <= c.linha)
            linhas.append(QString());
        linhas[c.linha] = c.antes;
        SCOPED_TRACE(c.antes.toStdString());
        imp::gravaCampo(linhas, c.linha, c.valor);
        EXPECT_EQ(linhas[c.linha], c.depois);
    }
}

TEST(SettingsValues, WritingBeyondTheEndCompletesTheFileInsteadOfDroppingTheValue)
{
    QStringList linhas{QStringLiteral("T"), QStringLiteral("5,00 = P")};
    imp::gravaCampo(linhas, 71, QStringLiteral("2"));
    ASSERT_EQ(linhas.size(), 72);
    EXPECT_EQ(linhas[1], QStringLiteral("5,00 = P"));
    EXPECT_EQ(linhas[30], imp::linhaPadrao(30));
    EXPECT_EQ(imp::valor(linhas, 71), QStringLiteral("2"));
    EXPECT_EQ(linhas[71].mid(20), QStringLiteral(" = RAIS CELETISTA"));
}

TEST(SettingsValues, LinkedFlagsAndChangedControls)
{
    struct Flag {
        QString armazenado;
        QList<bool> marcados;
        QChar naoMarcado;
        QString esperado;
    };
    const Flag flags[] = {
        {QStringLiteral("1"), {true, true, true}, u'0', QStringLiteral("1")},
        {QStringLiteral("1"), {true, false, true}, u'0', QStringLiteral("0")},  // unchecked on one page
        {QStringLiteral("0"), {false, true, false}, u'0', QStringLiteral("1")}, // checked on one page
        {QStringLiteral("0"), {false, false}, u'0', QStringLiteral("0")},
        {QStringLiteral(" "), {false, false}, u' ', QStringLiteral(" ")},
        {QString(), {true, true}, u' ', QStringLiteral("1")},
    };
    for (const Flag &f : flags)
        EXPECT_EQ(imp::flagVinculada(f.armazenado, f.marcados, f.naoMarcado), f.esperado);

    struct Alterado {
        QString armazenado;
        QStringList textos;
        int esperado;
    };
    const Alterado alterados[] = {
        {QStringLiteral("5,00 "), {QStringLiteral("5,00"), QStringLiteral("5,00")}, -1},
        {QStringLiteral("5,00 "), {QStringLiteral("5,00"), QStringLiteral("7,00")}, 1},
        // A padded name is unchanged when only the padding differs; the edit of the second page wins then.
        {QStringLiteral("JOSE") + QString(46, u' '), {QStringLiteral("JOSE"), QStringLiteral("ANA")}, 1},
        {QString(), {QStringLiteral(""), QStringLiteral("ANA")}, 1},
    };
    for (const Alterado &a : alterados)
        EXPECT_EQ(imp::primeiroAlterado(a.armazenado, a.textos), a.esperado) << a.armazenado.toStdString();
}

TEST_F(SettingsFile, FileRoundTripEncodingAndLineEnds)
{
    const QStringList linhas{imp::titulo(), QStringLiteral("1   = AÇÃO º ª é"), QString(),
                             QStringLiteral("fim")};
    EXPECT_EQ(imp::gravaArquivo(caminho(), linhas), QString());
    EXPECT_EQ(bytesDe(caminho()), crlf(linhas));
    EXPECT_EQ(bytesDe(caminho()).count("\xC7\xC3"), 1); // "ÇÃ" as single bytes
    EXPECT_EQ(imp::leArquivo(caminho()), linhas);
    EXPECT_EQ(linhasPorPython(caminho()), linhas);

    escreve(caminho(), "a\nb\r\nc\rd");
    EXPECT_EQ(imp::leArquivo(caminho()), (QStringList{"a", "b", "c", "d"}));
    escreve(caminho(), "");
    EXPECT_TRUE(imp::leArquivo(caminho()).isEmpty());

    // A character Windows-1252 cannot hold is reported, not silently replaced.
    EXPECT_EQ(imp::gravaArquivo(caminho(), {QStringLiteral("Ωx")}), QStringLiteral("Ω"));
}

TEST_F(SettingsFile, FailuresNameTheFileAndLeaveNoPartialFile)
{
    EXPECT_THROW(imp::leArquivo(caminho()), FileError);
    // A folder standing where the file should be: the write fails and nothing else appears beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KRDD9999.IMP")));
    try {
        imp::gravaArquivo(caminho(), {QStringLiteral("x")});
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("KRDD9999.IMP")));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("KRDD9999.IMP")});
}

TEST_F(SettingsFile, FileNameLetterCaseIsIgnored)
{
    escreve(dir.filePath(QStringLiteral("krdd9999.imp")), "TITULO\r\n");
    EXPECT_EQ(imp::caminhoArquivo(dir.path()), dir.filePath(QStringLiteral("krdd9999.imp")));
    EXPECT_THROW(imp::caminhoArquivo(QString()), FileError);
    QTemporaryDir vazio;
    EXPECT_EQ(imp::caminhoArquivo(vazio.path() + u'/'),
              QDir(vazio.path()).filePath(QStringLiteral("KRDD9999.IMP")));
}
