// The summaries by department, the sheet by budget allocation and the quittance lists as the operator reaches
// them: each entry of the main window's menu opens the selection window, "Visualizar" selects the servants of
// the demo month and previews the report, which prints to a PDF whose totals are the payroll file's.
#include "selecao_na_demo.h"

#include "platform/report/document.h"
#include "platform/xbase/table.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Drives the report windows from menu to printed text and checks figures in that text against
// totals worked out apart from the reports. Each test logs in first, then abre() triggers a menu
// entry and returns the window, the test sets its options, and visualiza() turns the preview into
// a PDF and returns its text for matching. Tests on the 13th salary first call preencheDecimo(),
// because the reports read the table it writes. The expected earnings come from proventosDoMes(),
// which reads the tables through a separate reader, so an error in the program's own table code
// cannot cancel itself out.
class ResumosNaDemo : public apptest::SelecaoNaDemo {
protected:
    // GoogleTest builds a new fixture object per test, so each test gets its own folder, deleted
    // with its PDFs when the fixture is destroyed.
    QTemporaryDir saida;

    // Opens the kind's selection window from the menu.
    TFrm_SelecaoRelatorios *abre(const QString &item, const QString &tipo)
    {
        // ASSERT_* cannot be used here because it returns void from a method that returns a
        // pointer. Failures are recorded with EXPECT_* and null is returned, so a caller must
        // check the result before using it.
        QAction *a = menu(item);
        EXPECT_NE(a, nullptr) << item.toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        // The global is read only after trigger() has returned; the menu action must have created
        // the window by then.
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_NE(w, nullptr);
        // EXPECT_NE records the failure but does not stop, so this test keeps a null window from
        // being dereferenced.
        if (w) {
            EXPECT_EQ(w->TipoRelatorio, tipo);
        }
        return w;
    }
    // "Visualizar": the preview's pages written to a PDF in the output folder; its text as pdftotext reads
    // it.
    QString visualiza(TFrm_SelecaoRelatorios *w, const QString &nome)
    {
        // `nome` becomes the PDF's base name, so reports printed in the same test take different
        // names to keep their files apart.
        return visualizaEmPdf(*w, saida.filePath(nome + QStringLiteral(".pdf")));
    }

    // Rows of the year's 13th-salary table for the first servants of the month: each value of `colunas` per
    // servant in turn.
    QStringList preencheDecimo(int servidores, const QHash<QString, QList<QVariant>> &colunas)
    {
        QStringList matriculas;
        auto p = xbase::Table::open(xbase::resolvePath(pasta(), "KRDD0101.JAN"), xbase::OpenMode::ReadOnly);
        // Records count from 1 while the list counts from 0, so record 1 becomes matriculas[0].
        // `servidores` must not exceed the records in the personnel table.
        for (int r = 1; r <= servidores; ++r)
            matriculas << p->value(r, p->fieldIndex("MATRICULA")).toString();
        // Comes before the table is opened for appending, so the handle below sees the table as
        // this call leaves it.
        esvaziaDecimo();
        auto t = xbase::Table::open(xbase::resolvePath(pasta(), "KRDD0114.D07"));
        for (int i = 0; i < servidores; ++i) {
            // One slot per field in the table's own order. Columns missing from `colunas` stay as
            // invalid QVariants.
            QList<QVariant> v(t->fields().size());
            v[t->fieldIndex("MATRICULA")] = matriculas[i];
            // Row i takes the i-th value of each list: with ADIANTA13 {100, 200, 50.25}, the third
            // servant gets 50.25. QList::value() gives an empty QVariant when a list is shorter
            // than `servidores`, instead of reading past its end.
            for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
                v[t->fieldIndex(it.key())] = it.value().value(i);
            t->append(v);
        }
        return matriculas;
    }

    // The month's earnings as python3-dbfread reads the payroll file: the fixed earnings and the earning
    // events.
    double proventosDoMes()
    {
        // Maps each event code to its nature, which is how the slot loop below tells earnings from
        // other events.
        QHash<QString, QString> natureza = apptest::colunaLida(
            pasta() + QStringLiteral("KRDD9910.DBF"), QStringLiteral("NATUREZA"), QStringLiteral("CODIGO"));
        double total = 0;
        // These columns are earnings by definition and are added whole, with no look at the nature
        // table.
        for (const char *c : {"SALARIO", "VALAULAS", "VALEXTRAS", "VALEXTRA1", "VALADNOT", "POGIZ", "SALFAM"})
            for (const QString &v : apptest::colunaLida(folha("JAN"), QLatin1String(c)))
                total += v.toDouble();
        // An event is split over two columns, so slot 3 pairs COD3 with VALOR3. Both hashes are
        // keyed by the same record key, which joins a code to its own value.
        for (int slot = 1; slot <= 9; ++slot) {
            const auto cods = apptest::colunaLida(folha("JAN"), QStringLiteral("COD%1").arg(slot));
            const auto vals = apptest::colunaLida(folha("JAN"), QStringLiteral("VALOR%1").arg(slot));
            // A blank or unknown code finds no nature, yields an empty string and is left out, as
            // are events of any nature other than P.
            for (auto it = cods.cbegin(); it != cods.cend(); ++it)
                if (natureza.value(it.value()) == QLatin1String("P"))
                    total += vals.value(it.key()).toDouble();
        }
        return total;
    }
};

// Reads Brazilian notation, with a dot for thousands and a comma for decimals: "1.200,00" gives
// 1200. Text that is not a number gives 0, so callers must compare with a non-zero amount.
double valor(const QString &texto)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto);
}

} // namespace

TEST_F(ResumosNaDemo, TheSummariesByDepartmentAddUpToThePayrollFile)
{
    // A fatal assertion inside loga() only leaves loga() itself; this wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(loga());
    const double esperado = proventosDoMes();
    // With an expected total of zero, an unreadable figure, which valor() turns into 0, would pass
    // the comparisons below.
    ASSERT_GT(esperado, 0);
    // The first group is the servant count and the second is the rest of the line, since a dot
    // does not match a line break. It serves both reports, whose columns after the count differ.
    const QRegularExpression total(QStringLiteral("TOTAL GERAL\\s+(\\d+)\\s+(.*)"));
    {
        TFrm_SelecaoRelatorios *w =
            abre(QStringLiteral("Resumo por Lotação"), QStringLiteral("RES_POR_LOTACAO"));
        ASSERT_NE(w, nullptr);
        const QString texto = visualiza(w, QStringLiteral("resumo"));
        EXPECT_TRUE(texto.contains(QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO POR LOTAÇÃO - JANEIRO/2007")))
            << texto.left(1500).toStdString();
        const QRegularExpressionMatch m = total.match(texto);
        ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), 40);
        const QStringList campos =
            m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // share, base salary, earnings ...
        ASSERT_GE(campos.size(), 3);
        EXPECT_EQ(campos[0], QStringLiteral("100,00%"));
        // Half a cent of tolerance absorbs the rounding of summed doubles but still catches a
        // difference of one cent.
        EXPECT_NEAR(valor(campos[2]), esperado, 0.005);
        w->close();
    }
    TFrm_SelecaoRelatorios *w =
        abre(QStringLiteral("Resumo por Lotação - Vínculos"), QStringLiteral("RES_POR_LOTACAOP"));
    ASSERT_NE(w, nullptr);
    const QString texto = visualiza(w, QStringLiteral("resumop"));
    const QRegularExpressionMatch m = total.match(texto);
    ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), 40);
    // Here the earnings come straight after the count, so field 0 is compared, not field 2. A
    // missing field gives an empty string, hence 0, and fails.
    EXPECT_NEAR(
        valor(m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0)),
        esperado, 0.005);
    // The nine bond counts add up to the servants.
    const QRegularExpression vinculos(QStringLiteral("(\\d{4}(;\\d{4}){8})"));
    // Each match is nine four-digit counts joined by semicolons, and the loop keeps the last one
    // in the text, the one expected to cover all servants. If nothing matches, the sum stays 0 and
    // the check fails.
    QString ultimo;
    for (auto it = vinculos.globalMatch(texto); it.hasNext();)
        ultimo = it.next().captured(1);
    int soma = 0;
    for (const QString &n : ultimo.split(u';'))
        soma += n.toInt();
    EXPECT_EQ(soma, 40) << ultimo.toStdString();
}

TEST_F(ResumosNaDemo, TheSheetByBudgetAllocationAndTheQuittanceLists)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    {
        TFrm_SelecaoRelatorios *w =
            abre(QStringLiteral("Folha de Pagamento por Dotação"), QStringLiteral("SINTÉTICO"));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->PanelResumos->isVisible());
        EXPECT_TRUE(w->RBFolha_ResumoFinal->isVisible());
        const QString texto = visualiza(w, QStringLiteral("sintetica"));
        // The count is printed once per group, so the groups are added up; a servant missing or
        // listed twice changes the total.
        int registros = 0;
        const QRegularExpression qtd(QStringLiteral("Total de Registros ==>\\s+(\\d+)"));
        for (auto it = qtd.globalMatch(texto); it.hasNext();)
            registros += it.next().captured(1).toInt();
        EXPECT_EQ(registros, 40) << texto.left(3000).toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("FOLHA DE PAGAMENTO - JANEIRO/2007")));
        w->close();
    }
    // The month's list: one line per servant, by department.
    {
        TFrm_SelecaoRelatorios *w =
            abre(QStringLiteral("Lista de Quitação"), QStringLiteral("LIST_QUITAÇÃO"));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->RG_OrdemImp_Quitacao->isVisible());
        EXPECT_FALSE(w->ComboBoxValorQuit13->isVisible());
        const QString texto = visualiza(w, QStringLiteral("quitacao"));
        int registros = 0;
        const QRegularExpression qtd(QStringLiteral("(\\d+) Registros"));
        // In department order each group prints its own count, so only their sum can be compared
        // with the 40 servants.
        for (auto it = qtd.globalMatch(texto); it.hasNext();)
            registros += it.next().captured(1).toInt();
        EXPECT_EQ(registros, 40) << texto.left(3000).toStdString();
        // General order: one group.
        w->RG_OrdemImp_Quitacao->setCurrentIndex(2);
        const QString geral = visualiza(w, QStringLiteral("quitacao_geral"));
        EXPECT_TRUE(geral.contains(QStringLiteral("40 Registros")));
        EXPECT_TRUE(geral.contains(QStringLiteral("GERAL")));
        w->close();
    }
    // The 13th-salary list: three servants with an advance in the year's 13th-salary table.
    preencheDecimo(3, {{QStringLiteral("ADIANTA13"), {100.0, 200.0, 50.25}},
                       {QStringLiteral("LIQUIDO13"), {1000.0, 1000.0, 1000.0}}});
    TFrm_SelecaoRelatorios *w =
        abre(QStringLiteral("Lista de Quitação do 13º Salário"), QStringLiteral("LIST_QUIT13o"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->ComboBoxValorQuit13->isVisible());
    w->RG_OrdemImp_Quitacao->setCurrentIndex(2);
    w->ComboBoxValorQuit13->setCurrentIndex(0);
    // Entry 0 goes with Tag 8 and entry 1, chosen below, with Tag 9. The same window then prints
    // the advance first and the net amount afterwards.
    EXPECT_EQ(w->Tag, 8);
    const QString adiantamento = visualiza(w, QStringLiteral("quitacao13"));
    EXPECT_TRUE(adiantamento.contains(QStringLiteral("3 Registros"))) << adiantamento.toStdString();
    // 100.00 + 200.00 + 50.25, the advances written above.
    EXPECT_TRUE(adiantamento.contains(QStringLiteral("350,25")));
    EXPECT_TRUE(adiantamento.contains(QStringLiteral("ADIANTAMENTO DO 13º SALÁRIO")));
    w->ComboBoxValorQuit13->setCurrentIndex(1);
    EXPECT_EQ(w->Tag, 9);
    const QString liquido = visualiza(w, QStringLiteral("quitacao13b"));
    // Three net amounts of 1,000.00; the advances would give 350.25, so this shows that the other
    // column was read.
    EXPECT_TRUE(liquido.contains(QStringLiteral("3.000,00"))) << liquido.toStdString();
}

TEST_F(ResumosNaDemo, TheThirteenthSalarySheetsFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    // The amounts are stored as given, so they have to agree with each other: the third servant
    // has 6 twelfths of 1,200.00, hence 600.00 in SALARIO13. Two advances fall in month 6 and one
    // in month 7, so grouping by month can be checked.
    preencheDecimo(3, {{QStringLiteral("SALARIO1"), {1200.0, 1200.0, 1200.0}},
                       {QStringLiteral("AVOS1"), {12, 12, 6}},
                       {QStringLiteral("ADIANTA13"), {600.0, 600.0, 300.0}},
                       {QStringLiteral("MESADIANT"), {6, 6, 7}},
                       {QStringLiteral("DESCADIANT"), {0.0, 0.0, 30.0}},
                       {QStringLiteral("SALARIO13"), {1200.0, 1200.0, 600.0}},
                       {QStringLiteral("LIQUIDO13"), {600.0, 600.0, 300.0}}});
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Folha do 13º Salário"), QStringLiteral("13SALARIO"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->ComboBoxFolha13->isVisible());
    EXPECT_EQ(w->Tag, 1);
    EXPECT_TRUE(w->RG_TipoResumo_13o->isVisible());
    EXPECT_FALSE(w->RadioGroupAdianta_13o->isVisible());
    // The general sheet: one summary of the three, the advances of June and July in the page header.
    w->RG_TipoResumo_13o->setCurrentIndex(1);
    const QString folha = visualiza(w, QStringLiteral("folha13"));
    EXPECT_TRUE(folha.contains(QStringLiteral("FOLHA DE PAGAMENTO 13º SALÁRIO -2007")))
        << folha.toStdString();
    // Month, number of servants and sum: two advances of 600.00 in June make 1.200,00, and July
    // has the single 300,00.
    EXPECT_TRUE(folha.contains(QRegularExpression(QStringLiteral(" 06\\s+2\\s+1\\.200,00"))))
        << folha.toStdString();
    EXPECT_TRUE(folha.contains(QRegularExpression(QStringLiteral(" 07\\s+1\\s+300,00"))));
    const QRegularExpression salario(QStringLiteral("13o\\. SALÁRIO\\s+(\\d+)\\s+([0-9.,]+)"));
    const QRegularExpressionMatch m = salario.match(folha);
    ASSERT_TRUE(m.hasMatch()) << folha.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), 3);
    // 1,200 + 1,200 + 600 from SALARIO13.
    EXPECT_NEAR(valor(m.captured(2)), 3000, 0.005);
    EXPECT_TRUE(folha.contains(QStringLiteral("PAGAMENTO EM CHEQUE")));

    // The first instalment, general: the advances, the pension deduction and the net.
    w->ComboBoxFolha13->setCurrentIndex(1);
    EXPECT_EQ(w->Tag, 2);
    // This group was hidden for the first entry and must be visible before its option is set.
    ASSERT_TRUE(w->RadioGroupAdianta_13o->isVisible());
    w->RadioGroupAdianta_13o->setCurrentIndex(1);
    const QString parcela = visualiza(w, QStringLiteral("parcela13"));
    EXPECT_TRUE(parcela.contains(QStringLiteral("FOLHA DE PAGAMENTO - 1ª PARCELA 13º SALÁRIO / 2007")))
        << parcela.toStdString();
    EXPECT_TRUE(parcela.contains(QStringLiteral("DESCONTO DE PENSÃO")));
    // Advances of 600 + 600 + 300 make 1,500.00, less the 30.00 deduction: 1,470.00 for 3
    // servants.
    EXPECT_TRUE(parcela.contains(QStringLiteral("LÍQUIDO: 1.470,00 (3)"))) << parcela.toStdString();
}

TEST_F(ResumosNaDemo, TheThirteenthSalaryPaymentGuide)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    preencheDecimo(2, {{QStringLiteral("SALARIO13"), {1000.0, 500.0}},
                       {QStringLiteral("INSS13"), {80.0, 40.0}},
                       {QStringLiteral("LIQUIDO13"), {920.0, 460.0}}});
    TFrm_SelecaoRelatorios *w = abre(QStringLiteral("Folha do 13º Salário"), QStringLiteral("13SALARIO"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->CheckBox_PorSetor_Folha_13o->isVisible());
    w->RG_TipoResumo_13o->setCurrentIndex(4);
    // The option by sector belongs to this summary type alone among the two states checked: hidden
    // on opening, visible once index 4 is chosen.
    EXPECT_TRUE(w->CheckBox_PorSetor_Folha_13o->isVisible());
    const QString guia = visualiza(w, QStringLiteral("guia13"));
    // The count is exact, so a missing or additional occurrence fails, which a plain contains()
    // would not notice.
    EXPECT_EQ(guia.count(QStringLiteral("13º SALÁRIO/2007")), 2) << guia.toStdString();
    EXPECT_EQ(guia.count(QStringLiteral("02/01/2008")), 2);
    EXPECT_TRUE(guia.contains(QStringLiteral("GUIA DA PREVIDÊNCIA SOCIAL - GPS")));
    // 80.00 + 40.00 from INSS13.
    EXPECT_TRUE(guia.contains(QRegularExpression(QStringLiteral("Segurados\\.+\\+\\s+120,00"))))
        << guia.toStdString();
    w->close();

    // The organ data of a secretaria in place of the entity's: the secretarias that have them are offered.
    {
        auto t = xbase::Table::open(xbase::resolvePath(pasta(), "KRDW9906.DBF"));
        // Records start at 1, so 0 can stand for "not found" and the assertion below stops the
        // test before anything is written. The code is trimmed because character fields are padded
        // with blanks.
        int linha = 0;
        for (int r = 1; r <= t->recordCount(); ++r)
            if (t->value(r, t->fieldIndex("CODIGO")).toString().trimmed() == QLatin1String("002000"))
                linha = r;
        ASSERT_GT(linha, 0);
        // Stored as bare digits; the report is expected to punctuate them, as the search for
        // 11.222.333/0001-81 below shows.
        t->setValue(linha, t->fieldIndex("CGC"), QStringLiteral("11222333000181"));
        t->setValue(linha, t->fieldIndex("ENDERECO"), QStringLiteral("RUA DO ÓRGÃO"));
    }
    // Opened again only after the row is changed, so the window works from the new organ data.
    w = abre(QStringLiteral("Folha do 13º Salário"), QStringLiteral("13SALARIO"));
    ASSERT_NE(w, nullptr);
    w->RG_TipoResumo_13o->setCurrentIndex(4);
    ASSERT_TRUE(w->CheckBoxDadosSercretarias->isVisible());
    // The entry's text goes on after the code, so only its beginning is matched; findText() gives
    // -1 when the secretaria is not offered.
    const int item = w->ComboBoxSecretarias->findText(QStringLiteral("002000 - "), Qt::MatchStartsWith);
    ASSERT_GE(item, 0);
    // Characters 3 to 5 are the second half of the code: "002000" gives "000", while a unit such
    // as "002001" would give "001" and fail.
    for (int i = 0; i < w->ComboBoxSecretarias->count(); ++i) // secretarias only
        EXPECT_EQ(w->ComboBoxSecretarias->itemText(i).mid(3, 3), QStringLiteral("000"));
    w->ComboBoxSecretarias->setCurrentIndex(item);
    w->CheckBoxDadosSercretarias->setChecked(true);
    const QString orgao = visualiza(w, QStringLiteral("guia13orgao"));
    EXPECT_EQ(orgao.count(QStringLiteral("11.222.333/0001-81")), 2) << orgao.toStdString();
    EXPECT_TRUE(orgao.contains(QStringLiteral("RUA DO ÓRGÃO")));
    // The organ's data must replace the entity's, not be printed beside it.
    EXPECT_FALSE(orgao.contains(QStringLiteral("CORONEL JOAQUIM")));
}

// The record card's option "the functional code in place of the registration" is offered, and obeyed, by every
// report that reads it.
TEST_F(ResumosNaDemo, TheCourtListingsPrintTheFunctionalCodeWhenAsked)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    {
        auto p = xbase::Table::open(xbase::resolvePath(pasta(), "KRDD0101.JAN"));
        // Every servant gets a code derived from the record number, zero-padded to six digits:
        // record 7 becomes CF000007. The prefix makes it recognisable in the printed text.
        for (int r = 1; r <= p->recordCount(); ++r)
            p->setValue(r, p->fieldIndex("CODIGOFUN"), QStringLiteral("CF%1").arg(r, 6, 10, QLatin1Char('0')));
    }
    const struct {
        const char *item, *tipo;
    } casos[] = {{"Atos de Nomeação", "NOMEACAO"},
                 {"Atos de Nomeação (modelo 2)", "NOMEACAO2"},
                 {"Servidores por Lotação com Dotação", "TCMSL"},
                 {"Itens de Remuneração", "ITENSREMUN"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.tipo);
        // Both states are tried, since a report that always printed the functional code would pass
        // with the option on.
        for (const bool troca : {false, true}) {
            TFrm_SelecaoRelatorios *w = abre(QString::fromUtf8(caso.item), QString::fromUtf8(caso.tipo));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->CheckBoxTrocaMatricula_FichaPessoal->isVisible());
            EXPECT_FALSE(w->ComboBoxCampos->isVisible()); // the dependants' options are not this report's
            w->CheckBoxTrocaMatricula_FichaPessoal->setChecked(troca);
            // The flag is appended as 0 or 1, giving NOMEACAO0 and NOMEACAO1, so the two runs do
            // not share a PDF.
            const QString texto = visualiza(w, QString::fromUtf8(caso.tipo) + QString::number(troca));
            // "CF0000" begins the codes of records 1 to 99, so one search finds any of these
            // servants. It must be present exactly when the option is on.
            EXPECT_EQ(texto.contains(QStringLiteral("CF0000")), troca) << texto.left(2000).toStdString();
            w->close();
            // No event loop runs between rounds, so deletions postponed with deleteLater() are
            // carried out here, before the next abre() reads the global window pointer.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
