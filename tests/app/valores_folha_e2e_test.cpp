// The month's figures after "Cálculo da Folha" on the demo, as an independent reader and the printed documents
// show them: the FGTS stored in each payroll row, every payslip's lines against its net and the payroll
// sheet's totals against its net, each in cents.
#include "selecao_na_demo.h"

#include "platform/report/document.h"
#include "ui/report/qz_report_preview.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class ValoresDaFolhaNaDemo : public apptest::SelecaoNaDemo {
protected:
    void calcula()
    {
        menu(QStringLiteral("Cálculo da Folha"))->trigger();
        ASSERT_TRUE(todas().contains(QStringLiteral("Recálculo Completo concluído"))) << todas().toStdString();
        mensagens->clear();
    }
    QString visualiza(const QString &entrada, const QString &pdf)
    {
        menu(entrada)->trigger();
        TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        const QString texto = visualizaEmPdf(*w, pdf);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texto;
    }
};

qint64 centavos(const QString &valor)
{
    return qRound64(QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(valor) * 100);
}

} // namespace

TEST_F(ValoresDaFolhaNaDemo, FgtsIsStoredAsEightPercentOfTheBaseOfEveryServantWithAnOptionDate)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    ASSERT_NO_FATAL_FAILURE(calcula());
    // "MATRICULA FGTS EXPECTED" in cents for every payroll row, python3-dbfread reading the month's files.
    const QString lido = apptest::python(QStringLiteral(R"(
import dbfread, sys
from decimal import Decimal, ROUND_HALF_UP
d = sys.argv[1]
opcao = {r['MATRICULA'].strip(): r['DTOPCAO'] for r in dbfread.DBF(d + 'KRDD0101.JAN', encoding='cp1252')}
com = 0
for r in dbfread.DBF(d + 'KRDD0102.JAN', encoding='cp1252'):
    mat = r['MATRICULA'].strip()
    base = Decimal(str(r['REMUNTOT'] or 0))
    esperado = (base * Decimal('0.08')).quantize(Decimal('0.01'), rounding=ROUND_HALF_UP) if opcao.get(mat) else Decimal(0)
    com += 1 if opcao.get(mat) else 0
    fgts = Decimal(str(r['FGTS'] or 0)).quantize(Decimal('0.01'))
    if fgts != esperado:
        print('ERRO', mat, fgts, esperado)
print('COM OPCAO', com)
)"),
                                             {pasta()});
    EXPECT_FALSE(lido.contains(QStringLiteral("ERRO"))) << lido.toStdString();
    const QRegularExpression com(QStringLiteral("COM OPCAO (\\d+)"));
    const auto m = com.match(lido);
    ASSERT_TRUE(m.hasMatch()) << lido.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 0) << "the demo has servants with an FGTS option date";
}

TEST_F(ValoresDaFolhaNaDemo, ThePrintedLinesAddUpToThePrintedNet)
{
    ASSERT_NO_FATAL_FAILURE(loga());
    ASSERT_NO_FATAL_FAILURE(calcula());
    QTemporaryDir saida;

    // The payroll sheet by department: each summary's PROVENTOS − DESCONTOS is its LÍQUIDO TOTAL.
    const QString folha = visualiza(QStringLiteral("Folha de Pagamento"), saida.filePath(QStringLiteral("folha.pdf")));
    ASSERT_FALSE(folha.isEmpty());
    const QRegularExpression proventos(QStringLiteral("TOTAL DE PROVENTOS > > >\\s+([0-9.,]+)"));
    const QRegularExpression descontos(QStringLiteral("TOTAL DE DESCONTOS > > >\\s+([0-9.,]+)"));
    const QRegularExpression liquido(QStringLiteral("LÍQUIDO TOTAL: ([0-9.,]+)"));
    QList<qint64> p, d, l;
    for (auto it = proventos.globalMatch(folha); it.hasNext();)
        p << centavos(it.next().captured(1));
    for (auto it = descontos.globalMatch(folha); it.hasNext();)
        d << centavos(it.next().captured(1));
    for (auto it = liquido.globalMatch(folha); it.hasNext();)
        l << centavos(it.next().captured(1));
    ASSERT_FALSE(p.isEmpty());
    ASSERT_EQ(p.size(), d.size());
    ASSERT_EQ(p.size(), l.size());
    for (qsizetype i = 0; i < p.size(); ++i)
        EXPECT_EQ(p[i] - d[i], l[i]) << "summary " << i;

    // The payslips, as the PDF prints them: each copy's item lines (earnings in columns 60-69, deductions in
    // 75-84 of the fixed-width lines) add up to its totals, and the totals to its net.
    menu(QStringLiteral("Contracheque"))->trigger();
    TFrm_SelecaoRelatorios *w = Frm_SelecaoRelatorios;
    ASSERT_NE(w, nullptr);
    QStringList textos;
    krd::setPreviewHook([&](TQzFrmReportPreview &pv) {
        ASSERT_TRUE(pv.QzQRPreview->document());
        report::writePdf(*pv.QzQRPreview->document(), saida.filePath(QStringLiteral("contracheques.pdf")));
        textos = apptest::textosDasPaginas(*pv.QzQRPreview->document());
    });
    w->BitBtnVisualizar->click();
    krd::setPreviewHook({});
    ASSERT_FALSE(textos.isEmpty()) << todas().toStdString();
    EXPECT_TRUE(apptest::textoDoPdf(saida.filePath(QStringLiteral("contracheques.pdf"))).contains(QStringLiteral("LÍQUIDO A RECEBER:")));
    struct Copia {
        qint64 vantagens = 0, descontos = 0, somaP = 0, somaD = 0, liquido = 0;
        int itens = 0;
    };
    QList<Copia> copias;
    for (qsizetype i = 0; i < textos.size(); ++i) {
        const QString &t = textos[i];
        if (t == QLatin1String("Vantagens / Descontos:")) {
            // The totals, then (after the payslip's message, when there is one) the net.
            const qsizetype rotulo = textos.indexOf(QStringLiteral("LÍQUIDO A RECEBER:"), i + 3);
            ASSERT_GT(rotulo, 0);
            ASSERT_LT(rotulo + 1, textos.size());
            copias << Copia{centavos(textos[i + 1]), centavos(textos[i + 2]), 0, 0, centavos(textos[rotulo + 1]), 0};
            i = rotulo + 1;
        } else if (!copias.isEmpty() && t.size() >= 69 && t.size() <= 84) {
            Copia &c = copias.last();
            ++c.itens;
            (t.size() > 69 ? c.somaD : c.somaP) += centavos(t.mid(t.size() > 69 ? 74 : 59).trimmed());
        }
    }
    ASSERT_EQ(copias.size(), 80); // two copies of each of the month's 40 servants
    for (qsizetype i = 0; i < copias.size(); ++i) {
        const Copia &c = copias[i];
        EXPECT_GT(c.itens, 0) << "copy " << i;
        EXPECT_EQ(c.somaP, c.vantagens) << "copy " << i;
        EXPECT_EQ(c.somaD, c.descontos) << "copy " << i;
        EXPECT_EQ(c.somaP - c.somaD, c.liquido) << "copy " << i;
    }

    // The same in the PDF itself, as pdftotext reads its words and their places: each copy's item amounts
    // (below its net, earnings and deductions told apart by the column their right edge lies in) against its
    // printed totals and net.
    const QString lido = apptest::python(QStringLiteral(R"py(
import html, re, subprocess, sys
from decimal import Decimal
saida = subprocess.run(['pdftotext', '-bbox', sys.argv[1], '-'], capture_output=True, text=True, check=True).stdout
palavra = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</word>')
linhas = []  # per page, the words of one height, left to right
for pagina in saida.split('<page')[1:]:
    por_altura = {}
    for x0, y0, x1, t in palavra.findall(pagina):
        por_altura.setdefault(round(float(y0), 1), []).append((float(x0), float(x1), html.unescape(t)))
    for y in sorted(por_altura):
        linhas.append(sorted(por_altura[y]))
valor = re.compile(r'^\d{1,3}(\.\d{3})*,\d\d$')
def centavos(t):
    return int(Decimal(t.replace('.', '').replace(',', '.')) * 100)
copias = []
estado = None
for l in linhas:
    texto = ' '.join(w[2] for w in l)
    if texto.startswith('Vantagens / Descontos:'):
        copias.append({'vantagens': centavos(l[-2][2]), 'descontos': centavos(l[-1][2]), 'itens': []})
        estado = 'total'
    elif estado == 'total' and texto.startswith('LÍQUIDO A RECEBER:'):
        copias[-1]['liquido'] = centavos(l[-1][2])
        estado = 'itens'
    elif texto.startswith('PREFEITURA'):
        estado = None
    elif estado == 'itens' and valor.match(l[-1][2]):
        copias[-1]['itens'].append((l[-1][1], centavos(l[-1][2])))
# Earnings and deductions stand in two columns, each right-aligned: the amount's right edge says which.
bordas = [x for c in copias for x, _ in c['itens']]
meio = (min(bordas) + max(bordas)) / 2
for i, c in enumerate(copias):
    p = sum(v for x, v in c['itens'] if x < meio)
    d = sum(v for x, v in c['itens'] if x >= meio)
    if not c['itens'] or p != c['vantagens'] or d != c['descontos'] or p - d != c.get('liquido'):
        print('ERRO copia', i, c)
print('COPIAS', len(copias), 'COLUNAS', round(min(bordas)), round(max(bordas)))
)py"),
                                         {saida.filePath(QStringLiteral("contracheques.pdf"))});
    EXPECT_FALSE(lido.contains(QStringLiteral("ERRO"))) << lido.toStdString();
    EXPECT_TRUE(lido.startsWith(QStringLiteral("COPIAS 80 "))) << lido.toStdString();
}
