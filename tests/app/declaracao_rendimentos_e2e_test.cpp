// The income statement as the operator reaches it: "Declaração de Rendimentos" in the main window's menu opens
// the selection window with the statement's options; "Visualizar" previews the statements and writes the text
// file, whose amounts agree with the year's month tables as an independent reader sums them.
#include "selecao_na_demo.h"

#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Adds nothing to the selection fixture; it only gives this test a suite name of its own.
class DeclaracaoRendimentosNaDemo : public apptest::SelecaoNaDemo {};

// The statement fields of every servant summed from the year's tables by python3-dbfread: registration,
// taxable income, INSS, IRRF and 13th salary in cents, as "MATRICULA REMUN INSS IRRF DECIMO" lines.
QStringList esperadoPeloLeitor(const QString &pasta)
{
    // Each month adds its base, never below zero, plus the coded earnings and minus the coded
    // deductions that count for IRRF; a servant marked S/IR that month adds no income, though INSS
    // and IRRF still count. For example, SALARIO 1000, VALFALTAS 100 and one counted earning of 50
    // add 950.00, printed as 00095000.
    QProcess py;
    // The folder is joined to the file names without a separator, so it must already end in one.
    // Termination amounts are added only for a servant with a payroll row marked RESCISAO, and if
    // a registration repeats in the termination or 13th-salary table its first row is the one
    // used.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral(R"(
import dbfread, sys, os, glob
d = sys.argv[1]
cat = {r['CODIGO'].strip(): r for r in dbfread.DBF(d + 'KRDD9910.DBF', encoding='cp1252')}
tot = {}
mes = ['JAN','FEV','MAR','ABR','MAI','JUN','JUL','AGO','SET','OUT','NOV','DEZ']
resc = {}
if os.path.exists(d + 'KRDD0128.DBF'):
    for r in dbfread.DBF(d + 'KRDD0128.DBF', encoding='cp1252'):
        resc.setdefault(r['MATRICULA'].strip(), r)
for m in mes:
    f = d + 'KRDD0102.' + m
    if not os.path.exists(f):
        continue
    obs = {r['MATRICULA'].strip(): (r['OBS'] or '') for r in dbfread.DBF(d + 'KRDD0101.' + m, encoding='cp1252')}
    for r in dbfread.DBF(f, encoding='cp1252'):
        mat = r['MATRICULA'].strip()
        t = tot.setdefault(mat, [0.0, 0.0, 0.0, 0.0, False])
        g = lambda c: float(r.get(c) or 0)
        base = max(0.0, g('SALARIO') + g('VALEXTRA1') + g('VALEXTRAS') + g('VALADNOT') + g('POGIZ') + g('VALAULAS') - g('VALFALTAS'))
        outros = 0.0
        for n in list(range(1, 10)) + list(range(11, 18)):
            cod = (r.get('COD%d' % n) or '').strip()
            if not cod or cod not in cat:
                continue
            e = cat[cod]; v = float(r.get('VALOR%d' % n) or 0); o = e['OBS'] or ''
            if (e['INCIDEIRRF'] or '').strip() == 'S':
                if e['NATUREZA'].strip() == 'P':
                    if '/DECIMO' not in o: outros += v
                elif '/INSS' not in o and '/PENSAO' not in o:
                    outros -= v
        op = obs.get(mat, '')
        if 'S/IR' in op:
            base = 0.0; outros = 0.0
        t[0] += base + outros
        t[1] += g('INSS')
        t[2] += g('IRRF')
        if 'RESCISAO' in (r['OBS'] or ''):
            t[4] = True
dec = {}
for f in glob.glob(d + 'KRDD0114.D07'):
    for r in dbfread.DBF(f, encoding='cp1252'):
        dec.setdefault(r['MATRICULA'].strip(), float(r['LIQUIDO13'] or 0) + float(r['ADIANTA13'] or 0))
for mat, t in sorted(tot.items()):
    t[0] = max(0.0, t[0])
    t[3] = dec.get(mat, 0.0)
    if t[4] and mat in resc:
        x = resc[mat]
        t[0] += float(x['FERIASPROP'] or 0) + float(x['FERIASVEN'] or 0) + float(x['ADICFERIAS'] or 0)
        t[2] += float(x['IRRFFER'] or 0)
        t[3] += float(x['SAL13PROP'] or 0)
    print(mat, *['%08d' % round(v * 100) for v in t[:4]])
)"), pasta});
    // The process runs on its own, so its exit code and output mean something only after this wait
    // of up to 60 seconds.
    EXPECT_TRUE(py.waitForFinished(60000));
    // A fatal assertion cannot be used in a function that returns a value, hence the expectations;
    // the script's error text goes into the failure message.
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The valid run comes first and fills the lists that are compared with the tables. The two kinds
// of refusal follow in the same window, each changing only the file name or the folder.
TEST_F(DeclaracaoRendimentosNaDemo, TheStatementsAgreeWithTheMonthsOfTheYear)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    QAction *a = menu(QStringLiteral("Declaração de Rendimentos"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TipoRelatorio, QStringLiteral("DECLARACAO_RENDIMENTOS"));
    EXPECT_TRUE(w->PanelDecRendimentos->isVisible());

    int previews = 0;
    QStringList mostrado;
    QList<QStringList> paginas;
    // Stays installed for the later clicks too and writes into the locals above by reference. An
    // assertion that fails in here leaves only the hook, not the test.
    krd::setPreviewHook([&](TQzFrmReportPreview &p) {
        ++previews;
        ASSERT_TRUE(p.QzQRPreview->document());
        // The page list holds the latest preview only, whereas the flat list of lines keeps
        // growing.
        paginas.clear();
        for (int i = 0; i < p.QzQRPreview->document()->pageCount(); ++i) {
            QStringList pagina;
            for (const QStringList &l : p.QzQRPreview->document()->pageLines(i))
                pagina += l;
            mostrado += pagina;
            paginas << pagina;
        }
    });
    // The folder and the statement file in it are deleted when the test ends.
    QTemporaryDir saida;
    w->CheckBoxArquivo->setChecked(true);
    // The folder offered for the file is the operator's own, not the database's.
    EXPECT_EQ(w->EditPastaArquivoDec->text(), QDir::homePath());
    w->EditPastaArquivoDec->setText(saida.path());
    w->EditNomeArquivoDec->setText(QStringLiteral("DECREND.TXT"));
    w->BitBtnVisualizar->click();
    ASSERT_EQ(previews, 1) << todas().toStdString();
    EXPECT_FALSE(mostrado.filter(QStringLiteral("IMPOSTO RETIDO NA FONTE")).isEmpty());

    QFile f(saida.filePath(QStringLiteral("DECREND.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << todas().toStdString();
    // The file is opened without text translation, so each line keeps its CR. A file that ends in
    // a line feed leaves one empty last piece, which the next check requires.
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_TRUE(linhas.last().isEmpty());
    QStringList lidas;
    // Stops before that empty last piece, which is not a record.
    for (qsizetype i = 0; i + 1 < linhas.size(); ++i) {
        const QByteArray &l = linhas[i];
        ASSERT_EQ(l.size(), 307); // 306 + CR
        ASSERT_TRUE(l.endsWith('\r'));
        // Rebuilds the reader's line from fixed positions counted from 0. Only the registration is
        // trimmed; the amounts are compared as eight digits of cents, so 950.00 must stand as
        // 00095000, zeros included.
        lidas << QString::fromLatin1(l.mid(166, 14)).trimmed() + QLatin1Char(' ') + QString::fromLatin1(l.mid(181, 8)) +
                     QLatin1Char(' ') + QString::fromLatin1(l.mid(190, 8)) + QLatin1Char(' ') +
                     QString::fromLatin1(l.mid(217, 8)) + QLatin1Char(' ') + QString::fromLatin1(l.mid(289, 8));
    }
    // The reader prints its lines sorted by registration, so the file's own order is not compared.
    lidas.sort();
    // One page per statement, each with the paying source's name and CNPJ, the person responsible for the
    // information and the place and date.
    ASSERT_EQ(paginas.size(), lidas.size());
    for (const QStringList &pagina : std::as_const(paginas)) {
        // Exactly one registration label per page: two statements sharing a page would give two,
        // and a continuation page none.
        EXPECT_EQ(pagina.filter(QStringLiteral("MATRÍCULA: ")).size(), 1) << pagina.join('|').toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("FONTE PAGADORA: PREFEITURA MUNICIPAL DE VILA DEMONSTRACAO")))
            << pagina.join('|').toStdString();
        // Anchored at both ends, so the line must hold the punctuated number and nothing more.
        EXPECT_FALSE(pagina.filter(QRegularExpression(QStringLiteral("^CNPJ: \\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2}$"))).isEmpty())
            << pagina.join('|').toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("RESPONSÁVEL PELAS INFORMAÇÕES: FRANCISCO DAS CHAGAS MOREIRA")));
        // Only the end of the line is fixed. The place and the actual date stay free, which keeps
        // the check independent of the day it runs.
        EXPECT_FALSE(pagina.filter(QRegularExpression(QStringLiteral(", em \\d{2} de \\w+ de \\d{4}$"))).isEmpty())
            << pagina.join('|').toStdString();
    }
    const QStringList esperado = esperadoPeloLeitor(pasta());
    // Two empty lists would agree, so the reader must have found somebody before the comparison
    // counts.
    ASSERT_FALSE(esperado.isEmpty());
    // Joined into one text, so that a failure shows both sides line by line.
    EXPECT_EQ(lidas.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());

    // A file name with a folder part writes nothing and says why.
    w->EditNomeArquivoDec->setText(QStringLiteral("../FORA.TXT"));
    w->BitBtnVisualizar->click();
    EXPECT_TRUE(todas().contains(QStringLiteral("Nome de arquivo inválido"))) << todas().toStdString();
    // The name would lead to the parent of the temporary folder, so that is where a stray file is
    // looked for.
    EXPECT_FALSE(QFile::exists(saida.filePath(QStringLiteral("../FORA.TXT"))));

    // Typed over the database's own files, the file is refused with a message and they stay byte for byte.
    auto arquivosDoBanco = [&] {
        // Maps each file name to its full content. Comparing two such maps reveals a changed, an
        // added and a removed file alike.
        QMap<QString, QByteArray> m;
        for (const QString &nome : QDir(pasta()).entryList(QDir::Files)) {
            QFile a(QDir(pasta()).filePath(nome));
            if (a.open(QIODevice::ReadOnly))
                m.insert(nome, a.readAll());
        }
        return m;
    };
    // Taken before the database folder is typed, so it shows the state ahead of the three
    // attempts.
    const auto antes = arquivosDoBanco();
    w->EditPastaArquivoDec->setText(pasta());
    for (const char *nome : {"KRDD0101.JAN", "KRDSENHA.DBF", "KRDWIN.LCK"}) {
        mensagens->clear();
        // Should a question come up, the scripted answer is yes: the refusal must not depend on
        // the operator declining.
        mensagens->answer(krd::mrYes);
        w->EditNomeArquivoDec->setText(QLatin1String(nome));
        w->BitBtnVisualizar->click();
        EXPECT_TRUE(todas().contains(QStringLiteral("não pode ser gravado na pasta do banco de dados")))
            << nome << todas().toStdString();
    }
    // Compared once after the three names, so a change made by one of the attempts fails here.
    EXPECT_EQ(arquivosDoBanco(), antes);
}
