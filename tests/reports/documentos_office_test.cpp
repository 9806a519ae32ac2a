/*
 * Checks the code that fills document workbooks, the separate Excel list export, and the lookup of
 * document templates. Field values pass through formatters and splitters into a LinhaDocumento, a
 * row of optional strings, which is then written to an .xlsx in a temporary folder and read back
 * with office::Workbook. preencheDocumentos adds rows to the free places of an existing workbook,
 * while gravaExcel replaces the previous list. Where openpyxl and LibreOffice are installed, the
 * saved files are also opened with them, so that the format is judged by readers other than the
 * library that wrote it.
 */
#include "reports/documentos_office.h"
#include "reports/exporta_excel.h"

#include "platform/dataset/memdataset.h"
#include "platform/office/xlsx.h"

#include "apoio_relatorios.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace krd::kinds;
using namespace krd::reports;

namespace {

using reportstest::python;

// Starts at -1 so that a run which leaves rc untouched counts as "not installed"; an import error
// gives a nonzero exit code with the same result.
bool haveOpenpyxl()
{
    int rc = -1;
    python(QStringLiteral("import openpyxl"), {}, &rc);
    return rc == 0;
}

// A workbook whose column 1 holds "X" in the given rows (row 1 the header "NOME_CONTRATANTE").
void workbookWithRows(const QString &path, int from, int to, const QList<int> &skip = {})
{
    // Starting from a new workbook matters: saving over an earlier file of the same path drops the
    // rows of the previous case.
    office::Workbook w = office::Workbook::create();
    w.setText(1, 1, QStringLiteral("NOME_CONTRATANTE"));
    for (int r = from; r <= to; ++r)
        if (!skip.contains(r)) {
            w.setText(r, 1, QStringLiteral("X%1").arg(r));
            // Column 2 carries a value per row so that a test can tell an untouched row ("old6")
            // from one that was written ("R1"). The header row gets no column 2, which lets a test
            // see whether row 1 was rewritten.
            w.setText(r, 2, QStringLiteral("old%1").arg(r));
        }
    QString e;
    ASSERT_TRUE(w.save(path, &e)) << e.toStdString();
}

// The second value numbers the records from 1, so the text found in a cell tells which record
// landed in that row: records(10) ends with "R10".
std::vector<LinhaDocumento> records(int n)
{
    std::vector<LinhaDocumento> v;
    for (int i = 0; i < n; ++i)
        v.push_back({QStringLiteral("PREFEITURA"), QStringLiteral("R%1").arg(i + 1)});
    return v;
}

// Converts with LibreOffice headless into CSV; empty when LibreOffice is not installed.
QString convertWithCalc(const QString &xlsx, const QString &outDir, bool *ran)
{
    *ran = QFile::exists(QStringLiteral("/usr/bin/soffice"));
    // An empty result with *ran false means that there is nothing to compare; callers must test
    // *ran before looking at the text.
    if (!*ran)
        return {};
    QProcess p;
    // The user profile lives inside outDir, so the conversion neither touches nor waits for the
    // profile of a LibreOffice already running for this user. In the filter options 44 and 34 are
    // the character codes of the comma and the double quote; the output is read back as UTF-8
    // below.
    p.start(QStringLiteral("/usr/bin/soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/perfil"),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), outDir,
             xlsx});
    p.waitForFinished(180000);
    // LibreOffice names the output after the input without its last suffix: DADOSPORT.xlsx becomes
    // DADOSPORT.csv in outDir.
    QFile f(outDir + QLatin1Char('/') + QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv"));
    // A conversion that ran but left no file gives a visible marker instead of an empty string, so
    // the comparison in the caller fails with a readable text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no output>");
}

} // namespace

TEST(DocumentosOffice, ValueFormats)
{
    EXPECT_EQ(formataCEP(QStringLiteral("60000000")), QStringLiteral("60.000-000"));
    EXPECT_EQ(formataCPF(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(formataCNPJ(QStringLiteral("07123456000199")), QStringLiteral("07.123.456/0001-99"));
    // Missing digits become blanks and the mask keeps its length: "600" fills "60." and the first
    // place of the next group, then two blanks, the dash and three blanks.
    EXPECT_EQ(formataCEP(QStringLiteral("600")), QStringLiteral("60.0  -   "));
    EXPECT_EQ(formataCEP(QString()), QStringLiteral("  .   -   "));
    EXPECT_EQ(formataValor(1234567.5), QStringLiteral("1.234.567,50"));
    EXPECT_EQ(formataValor(0), QStringLiteral("0,00"));
    EXPECT_EQ(valorExtenso(1500), QStringLiteral("UM MIL E QUINHENTOS REAIS"));
    EXPECT_EQ(dataPorExtenso(QDate(2024, 3, 5)), QStringLiteral("05 de março de 2024"));
    // An invalid date gives an empty text, not a partly filled one.
    EXPECT_EQ(dataPorExtenso(QDate()), QString());
    EXPECT_EQ(estadoCivil(QStringLiteral("1")), QStringLiteral("Solteiro"));
    EXPECT_EQ(estadoCivil(QStringLiteral("2")), QStringLiteral("Casado"));
    // "Outros" is the fallback as well as the text of code 3, since an empty code gives it too.
    EXPECT_EQ(estadoCivil(QStringLiteral("3")), QStringLiteral("Outros"));
    EXPECT_EQ(estadoCivil(QString()), QStringLiteral("Outros"));

    // Two leading blanks, then 30 R, "123AB" and 5 Z. The blanks must be trimmed before the cut,
    // otherwise each position below would be off by two.
    const QString endereco =
        QStringLiteral("  ") + QString(30, u'R') + QStringLiteral("123AB") + QString(5, u'Z');
    // The street is the first s characters and the number the next five, whatever they hold: 30
    // gives "123AB", 34 gives "BZZZZ" and 35 gives "ZZZZZ".
    for (int s : {30, 34, 35}) {
        const EnderecoDividido d = divideEndereco(endereco, s);
        const QString t = endereco.trimmed();
        EXPECT_EQ(d.rua, t.left(s));
        EXPECT_EQ(d.numero, t.mid(s, 5));
    }
    EXPECT_EQ(divideEndereco(endereco, 30).numero, QStringLiteral("123AB"));

    // Signatory: the entity's footer only when the secretaria has none and no department was typed.
    struct Caso {
        // True stands for a secretaria without a footer of its own; the loop then passes an empty
        // title and name for it.
        bool nulo;
        QString edLot;
        QString titulo, nome;
    } casos[] = {
        {true, QString(), QStringLiteral("Prefeito"), QStringLiteral("FULANO")},
        {true, QStringLiteral("001001"), QString(), QString()},
        {false, QString(), QStringLiteral("Secretário"), QStringLiteral("BELTRANO")},
    };
    // The second case is the subtle one: with no footer and a department typed, both results stay
    // empty instead of falling back to the entity's "Prefeito".
    for (const Caso &c : casos) {
        const Signatario s = signatario(c.nulo, c.nulo ? QString() : QStringLiteral("Secretário"),
                                        c.nulo ? QString() : QStringLiteral("BELTRANO"), c.edLot,
                                        QStringLiteral("Prefeito"), QStringLiteral("FULANO"));
        EXPECT_EQ(s.titulo, c.titulo);
        EXPECT_EQ(s.nome, c.nome);
    }
}

TEST(DocumentosOffice, EntityAndServantBlock)
{
    ds::MemDataSet ent, srv;
    for (const char *f : {"DESCRICAO", "ENDERECO", "CEP", "BAIRRO", "CIDADE", "UF", "CGF", "CGC"})
        ent.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
    ent.createDataSet();
    // Values go in by position, in the order of the field names above. The address is 35 letters
    // followed by "S/N  XXX", so a cut at 35 leaves exactly "S/N  " as the five characters of the
    // number.
    ent.appendRecord({QStringLiteral("PREFEITURA MUNICIPAL"), QString(35, u'A') + QStringLiteral("S/N  XXX"),
                      QStringLiteral("60000000"), QStringLiteral("CENTRO"), QStringLiteral("FORTALEZA"),
                      QStringLiteral("CE"), QStringLiteral("0601"), QStringLiteral("07123456000199")});
    for (const char *f : {"NOME", "ENDERECO", "CEP", "BAIRRO", "CIDADE", "UF", "CPF", "IDENTIDADE",
                          "ORGAOIDENT", "LOOKFUNCAO", "HORTRAB", "ESTCIVIL", "SECRETARIA"})
        srv.addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
    srv.addFieldDef(QStringLiteral("SALARIO"), ds::FieldType::Float, 14, 2);
    srv.addFieldDef(QStringLiteral("REMUNTOT"), ds::FieldType::Float, 14, 2);
    srv.createDataSet();
    // The street of the servant has 30 letters, not 35. Number "12" in column 11 therefore shows
    // that this address is cut at 30, independently of the width passed for the entity.
    srv.appendRecord({QStringLiteral("MARIA"), QString(30, u'B') + QStringLiteral("12"),
                      QStringLiteral("60110000"), QStringLiteral("ALDEOTA"), QStringLiteral("FORTALEZA"),
                      QStringLiteral("CE"), QStringLiteral("12345678909"), QStringLiteral("998877"),
                      QStringLiteral("SSP"), QStringLiteral("PROFESSOR"), QStringLiteral("40"),
                      QStringLiteral("2"), QStringLiteral("EDUCACAO"), 1500.0, 2500.01});
    ent.first();
    srv.first();
    // The last argument is the cut position for the entity's address.
    const LinhaDocumento l = blocoEntidadeServidor(ent, srv, 35);
    // A fatal check, because the lines below index the row and dereference its optionals; on a
    // shorter row they would read outside it.
    ASSERT_EQ(l.size(), 27u);
    EXPECT_EQ(*l[1], QString(35, u'A'));
    EXPECT_EQ(*l[2], QStringLiteral("S/N  "));
    EXPECT_EQ(*l[3], QStringLiteral("60.000-000"));
    EXPECT_EQ(*l[8], QStringLiteral("07.123.456/0001-99"));
    EXPECT_EQ(*l[11], QStringLiteral("12"));
    EXPECT_EQ(*l[16], QStringLiteral("123.456.789-09"));
    EXPECT_EQ(*l[21], QStringLiteral("Casado"));
    EXPECT_EQ(*l[22], QStringLiteral("1.500,00"));
    EXPECT_EQ(*l[23], QStringLiteral("UM MIL E QUINHENTOS REAIS"));
    EXPECT_EQ(*l[24], QStringLiteral("2.500,01"));
    // One cent takes the singular "UM CENTAVO", and the reais and the cents are joined by "E".
    EXPECT_EQ(*l[25], QStringLiteral("DOIS MIL E QUINHENTOS REAIS E UM CENTAVO"));
    EXPECT_EQ(*l[26], QStringLiteral("EDUCACAO"));
    // Moving the cut from 35 to 34 shifts the last A into the number: "A", "S/N" and one blank
    // make up the five characters.
    EXPECT_EQ(blocoEntidadeServidor(ent, srv, 34)[2], QStringLiteral("AS/N "));
}

TEST(DocumentosOffice, NumberingContinuesBelowTheUsedRows)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    const QString arquivo = pasta + QStringLiteral("DADOSCONT.xlsx");
    const QStringList campos{QStringLiteral("NOME_CONTRATANTE"), QStringLiteral("NOME_CONTRATADO")};
    const DadosMembro &contrato = membro(MembroOffice::Contrato);
    EXPECT_EQ(arquivoPlanilha(pasta, contrato.planilha), arquivo);

    struct Caso {
        const char *nome;
        int de, ate;
        QList<int> livres;
        // Expected first and last sheet rows. They are one higher than the document numbers in the
        // message, because row 1 holds the names: rows 12 to 21 are documents 11 to 20. With no
        // record the last row is one below the first, here 4 and 3.
        int registros, inicial, final_;
    } casos[] = {
        {"rows 2-11 used, ten records", 2, 11, {}, 10, 12, 21},
        {"row 5 free among used rows", 2, 11, {5}, 1, 5, 5},
        {"rows 2-1000 used: searched to the end", 2, 1000, {}, 2, 1001, 1002},
        {"no record", 2, 3, {}, 0, 4, 3},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case overwrites the same file, so no case depends on rows added by the one before
        // it.
        workbookWithRows(arquivo, c.de, c.ate, c.livres);
        const ResultadoDocumento r = preencheDocumentos(pasta, contrato, campos, records(c.registros));
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_EQ(r.LinhaInicial, c.inicial);
        EXPECT_EQ(r.LinhaFinal, c.final_);
        // The wording is compared letter by letter, including its spelling; a change to the text
        // in the code has to be made here as well.
        EXPECT_EQ(r.mensagem,
                  QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº %1 e Teminam no nº %2")
                      .arg(c.inicial - 1)
                      .arg(c.final_ - 1));
        office::Workbook w;
        QString e;
        ASSERT_TRUE(w.open(arquivo, &e));
        EXPECT_EQ(w.cellText(1, 2), QString()); // an existing row 1 is not rewritten
        if (c.registros > 0) {
            // The first record must sit in the first reported row and the last record in the last
            // one, which ties the returned numbers to what is really in the sheet.
            EXPECT_EQ(w.cellText(c.inicial, 2), QStringLiteral("R1"));
            EXPECT_EQ(w.cellText(c.final_, 2), QStringLiteral("R%1").arg(c.registros));
        }
        if (c.livres.contains(5)) {
            EXPECT_EQ(w.cellText(6, 2), QStringLiteral("old6")); // only the written rows change
        }
    }
    // The last case left rows 2 and 3 used and added nothing, so ten records go to rows 4 to 13,
    // which are documents 3 to 12.
    EXPECT_EQ(preencheDocumentos(pasta, contrato, campos, records(10)).mensagem,
              QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº 3 e Teminam no nº 12"));
}

TEST(DocumentosOffice, AnEmptyWorkbookGetsTheNamesAndDocumentOne)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    const QStringList campos{QStringLiteral("NOME_CONTRATANTE"), QStringLiteral("NOME_CONTRATADO"),
                             QStringLiteral("CEP_CONTRATADO")};
    // The third value is null rather than an empty string; the checks at the end expect its cell
    // to have no value at all.
    std::vector<LinhaDocumento> linhas{{QStringLiteral("PREFEITURA"), QStringLiteral("JOÃO"), std::nullopt}};
    // The folder holds no workbook yet, so this call has to create it, write the names into row 1
    // and put the record in row 2, document 1.
    const ResultadoDocumento r = preencheDocumentos(pasta, membro(MembroOffice::Portarias), campos, linhas);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.LinhaInicial, 2);
    EXPECT_EQ(r.mensagem,
              QStringLiteral("As Portarias Foram Geradas... Iniciam-se no nº 1 e Teminam no nº 1"));
    EXPECT_TRUE(r.planilha.endsWith(QLatin1String("/DADOSPORT.xlsx")));

    // The workbook of an earlier run with another first row keeps its row 1.
    office::Workbook w;
    QString e;
    ASSERT_TRUE(w.open(r.planilha, &e));
    w.setText(1, 1, QStringLiteral("OUTRO"));
    ASSERT_TRUE(w.save(r.planilha, &e));
    // The second run must append at row 3 and leave "OUTRO" alone, although it differs from
    // campos[0].
    ASSERT_TRUE(preencheDocumentos(pasta, membro(MembroOffice::Portarias), campos, linhas).ok);

    // The skip ends the test here, after the checks that need no outside program, and so the
    // LibreOffice comparison is left out with it.
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    const QString out = python(QStringLiteral("import sys, openpyxl\n"
                                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                              "for r in ws.iter_rows(values_only=True): print(r)\n"),
                               {r.planilha});
    // Printing whole rows also proves that nothing lies beside or below the expected cells; None
    // in the last column is the null value.
    EXPECT_EQ(out, QStringLiteral("('OUTRO', 'NOME_CONTRATADO', 'CEP_CONTRATADO')\n"
                                  "('PREFEITURA', 'JOÃO', None)\n"
                                  "('PREFEITURA', 'JOÃO', None)\n"));
    bool ran = false;
    const QString csv = convertWithCalc(r.planilha, dir.path(), &ran);
    if (ran) {
        EXPECT_EQ(csv, QStringLiteral(
                           "OUTRO,NOME_CONTRATADO,CEP_CONTRATADO\nPREFEITURA,JOÃO,\nPREFEITURA,JOÃO,\n"));
    }
}

TEST(DocumentosOffice, RefusalsChangeNothing)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    const QStringList campos{QStringLiteral("NOME_CONTRATANTE")};
    // Only the old binary workbook: refused, not replaced.
    QFile xls(pasta + QStringLiteral("DADOSADIT.xls"));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    xls.write(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    xls.close();
    // With the .xls alone in the folder, creating an .xlsx beside it would restart the numbering
    // at document 1, so the call has to refuse and leave no new file.
    ResultadoDocumento r = preencheDocumentos(pasta, membro(MembroOffice::Aditivo), campos, records(1));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("formato antigo do Excel"))) << r.erro.toStdString();
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("DADOSADIT.xlsx")));

    // Open in another program.
    const QString arquivo = pasta + QStringLiteral("DADOSDEC.xlsx");
    workbookWithRows(arquivo, 2, 3);
    QFile antes(arquivo);
    ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
    // The complete bytes are kept, not some cells, so that even a rewrite with equal contents
    // could show up as a difference.
    const QByteArray bytes = antes.readAll();
    antes.close();
    // This is the name LibreOffice gives its lock file beside an open document. An empty one is
    // enough here: its presence causes the refusal.
    QFile lock(pasta + QStringLiteral(".~lock.DADOSDEC.xlsx#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    r = preencheDocumentos(pasta, membro(MembroOffice::Declaracao), campos, records(2));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("aberta em outro programa")));
    QFile depois(arquivo);
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    EXPECT_EQ(depois.readAll(), bytes);
}

TEST(DocumentosOffice, TemplateStaysInsideTheDocumentsFolder)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QStringLiteral("/DOC/");
    // QFile creates files but not folders, so DOC must exist before the template is opened for
    // writing.
    QDir().mkpath(pasta);
    QFile modelo(pasta + QStringLiteral("CONTRATO.docx"));
    ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    modelo.close();
    // This file really exists one level above the folder, so the refusal of "../FORA.docx" and of
    // its absolute path cannot be explained by a missing file.
    QFile fora(dir.path() + QStringLiteral("/FORA.docx"));
    ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
    fora.close();
    QString erro;
    // The expected value is canonical too, since the temporary folder itself may lie behind a
    // symbolic link. canonicalFilePath() gives an empty string for a file that does not exist,
    // which is why the template is created first.
    EXPECT_EQ(resolveModelo(pasta, QStringLiteral("CONTRATO.docx"), &erro),
              QFileInfo(pasta + QStringLiteral("CONTRATO.docx")).canonicalFilePath());
    for (const QString &nome : {QStringLiteral("../FORA.docx"), dir.path() + QStringLiteral("/FORA.docx"),
                                QStringLiteral("..\\FORA.docx"), QStringLiteral("FALTA.docx"), QString()}) {
        // A refused name gives an empty path plus a text in erro; "FALTA.docx" covers a file
        // missing inside the folder and QString() a name left blank.
        EXPECT_EQ(resolveModelo(pasta, nome, &erro), QString()) << nome.toStdString();
        EXPECT_FALSE(erro.isEmpty());
    }
}

namespace {

// The caller owns the returned data set. Records are appended by position: 15 texts in the order
// listed here, then SALARIO and LIQUIDO.
ds::MemDataSet *pessoalFixture()
{
    auto *p = new ds::MemDataSet(QStringLiteral("Qry_Pessoal"));
    for (const char *f : {"MATRICULA", "SISTEMA", "LOTACAO", "NOME", "ENDERECO", "CEP", "GRINSTR", "SEXO",
                          "ESTCIVIL", "CPF", "CODESC", "FUNCAO2", "FUNCAO", "OBS_1", "CONTABANCO"})
        p->addFieldDef(QString::fromLatin1(f), ds::FieldType::String, 60);
    p->addFieldDef(QStringLiteral("SALARIO"), ds::FieldType::Float, 14, 2);
    p->addFieldDef(QStringLiteral("LIQUIDO"), ds::FieldType::Float, 14, 2);
    p->createDataSet();
    return p;
}

} // namespace

TEST(ExportaExcel, ColumnsOfARow)
{
    std::unique_ptr<ds::MemDataSet> p(pessoalFixture());
    // 30 characters of street, 5 of number, and a tail that must appear in neither column.
    const QString endereco = QString(30, u'E') + QStringLiteral("12345") + QStringLiteral("DROPS");
    p->appendRecord({QStringLiteral("000123-6"), QStringLiteral("0"), QStringLiteral("001002"),
                     QStringLiteral("ANA"), endereco, QStringLiteral("60000000"), QStringLiteral("5"),
                     QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("12345678909"),
                     QStringLiteral("999X"), QStringLiteral("011"), QStringLiteral("002"),
                     QStringLiteral("OBS"), QStringLiteral("00112345012345678901"), 1234.5, 0.0});
    p->appendRecord({QStringLiteral("000124-4"), QStringLiteral("2"), QStringLiteral("009009"),
                     QStringLiteral("BIA"), QString(), QString(), QStringLiteral("A"), QStringLiteral("2"),
                     QStringLiteral("1"), QString(), QStringLiteral("  "), QStringLiteral("012"),
                     QStringLiteral("001"), QString(), QString(), 0.0, 10.0});
    TabelasExcel t;
    // SISTEMA counts from 1 in this list: "2" picks the second entry, "CONTRATADO", and "0" picks
    // none.
    t.vinculos = QStringList{QStringLiteral("EFETIVO"), QStringLiteral("CONTRATADO")};
    t.lotacoes.insert(QStringLiteral("001002"), QStringLiteral("ESCOLA CENTRAL"));
    t.escolas.insert(QStringLiteral("998"), QStringLiteral("OUTRA"));
    t.cargos2.insert(QStringLiteral("011"), QStringLiteral("AUXILIAR"));
    // One text holds both the description and the reference of the position: the first 33
    // characters go to column 39, the next 7 ("REF0001") to column 40, and "XYZ" is dropped.
    t.cargos.insert(QStringLiteral("001"), QString(33, u'C') + QStringLiteral("REF0001XYZ"));

    p->first();
    LinhaDocumento a = linhaExcel(*p, t);
    ASSERT_EQ(a.size(), 46u);
    EXPECT_EQ(*a[2], QString()); // SISTEMA "0": no bond
    EXPECT_EQ(*a[3], QStringLiteral("001.002"));
    EXPECT_EQ(*a[4], QStringLiteral("ESCOLA CENTRAL"));
    EXPECT_EQ(*a[6], QString(30, u'E'));
    EXPECT_EQ(*a[7], QStringLiteral("12345"));
    EXPECT_EQ(*a[11], QStringLiteral("60.000-000"));
    EXPECT_EQ(*a[18], QStringLiteral("GINASIAL COMPLETO"));
    EXPECT_EQ(*a[19], QStringLiteral("NULO")); // SEXO "3"
    EXPECT_EQ(*a[20], QStringLiteral("NULO")); // ESTCIVIL "9"
    EXPECT_EQ(*a[21], QStringLiteral("123.456.789-09"));
    // The 20 digits are grouped as 3, 4, 1, 11 and 1, with separators between them.
    EXPECT_EQ(*a[28], QStringLiteral("001.1234-5.01234567890-1"));
    EXPECT_EQ(*a[32], QString()); // school 999 unknown: blank
    EXPECT_EQ(*a[34], QStringLiteral("AUXILIAR"));
    EXPECT_EQ(*a[35], QStringLiteral("OBS"));
    // An unknown position gives a single blank, unlike the unknown school above, which gives an
    // empty text. The two are not interchangeable in these comparisons.
    EXPECT_EQ(*a[39], QStringLiteral(" ")); // position 002 unknown
    EXPECT_EQ(*a[40], QStringLiteral(" "));
    EXPECT_EQ(*a[43], QStringLiteral("1.234,50"));
    EXPECT_EQ(*a[45], QStringLiteral("0,00"));

    p->next();
    LinhaDocumento b = linhaExcel(*p, t);
    EXPECT_EQ(*b[2], QStringLiteral("CONTRATADO"));
    EXPECT_EQ(*b[4], QStringLiteral(" "));              // department unknown
    EXPECT_EQ(*b[18], QStringLiteral("NAO INFORMADO")); // GRINSTR "A"
    EXPECT_EQ(*b[19], QStringLiteral("FEMININO"));
    EXPECT_EQ(*b[20], QStringLiteral("SOLTEIRO"));
    EXPECT_EQ(*b[32], QString()); // blank school code
    EXPECT_EQ(*b[34], QStringLiteral(" "));
    EXPECT_EQ(*b[39], QString(33, u'C'));
    EXPECT_EQ(*b[40], QStringLiteral("REF0001"));
}

// Unlike preencheDocumentos, gravaExcel starts at row 2 on each run, so a shorter list must also
// remove what the longer one left below it.
TEST(ExportaExcel, EachRunWritesAFreshListBelowTheTitles)
{
    QTemporaryDir dir;
    const QString pasta = dir.path() + QLatin1Char('/');
    auto linhas = [](int n) {
        std::vector<LinhaDocumento> v;
        // Every cell of a row holds the same "L" number, so the first and the last column can both
        // be checked against one value.
        for (int i = 0; i < n; ++i)
            v.push_back(LinhaDocumento(46, QStringLiteral("L%1").arg(i + 1)));
        return v;
    };
    ResultadoExcel r = gravaExcel(pasta, linhas(5));
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.LinhaFinal, 6);
    r = gravaExcel(pasta, linhas(2));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.LinhaInicial, 2);
    EXPECT_EQ(r.LinhaFinal, 3);
    office::Workbook w;
    QString e;
    ASSERT_TRUE(w.open(r.planilha, &e));
    // Five records filled rows 2 to 6 and two now fill rows 2 and 3; without clearing, rows 4 to 6
    // would still show the old list.
    EXPECT_EQ(w.lastUsedRow(), 3); // the tail of the longer run is gone
    EXPECT_EQ(w.cellText(1, 40), QStringLiteral("DESC FUNÇÃO"));
    // One title is changed and another emptied, to check that the next run neither restores a
    // title nor fills a blank one.
    w.setText(1, 1, QStringLiteral("MEU TITULO"));
    w.setText(1, 2, QString());
    ASSERT_TRUE(w.save(r.planilha, &e));
    ASSERT_TRUE(gravaExcel(pasta, linhas(1)).ok);

    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl not installed";
    const QString out =
        python(QStringLiteral("import sys, openpyxl\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "print(ws.max_row, ws['A1'].value, ws['B1'].value, ws['C1'].value,"
                              " ws['A2'].value, ws['AT2'].value)\n"),
               {r.planilha});
    // AT is column 46, the last of the row, so "L1" there shows that the full width was written; a
    // max_row of 2 shows that the second record of the previous run is gone.
    EXPECT_EQ(out, QStringLiteral("2 MEU TITULO None VINCULO L1 L1\n"));
    bool ran = false;
    const QString csv = convertWithCalc(r.planilha, dir.path(), &ran);
    if (ran) {
        // The empty place between the two commas is the title emptied above.
        EXPECT_TRUE(csv.startsWith(QStringLiteral("MEU TITULO,,VINCULO,LOTACAO"))) << csv.toStdString();
    }
}
