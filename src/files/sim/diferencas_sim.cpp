// The differences between the SIM tables' payroll headers (FP) and the pay items that make them up (AF).
#include "common/numberformat.h"
#include "common/text.h"
#include "files/conexao_pasta.h"
#include "files/criticas.h"
#include "files/sim/tabelas_sim.h"

#include <QDir>
#include <QHash>

namespace krd::files {

namespace {

// A difference as the statement shows it; a difference below half a cent is none.
QString valor(double v)
{
    // Rounding comes before the zero test: -0.004 rounds to a negative zero, which equals 0 and is
    // replaced by plain 0.0. This keeps a minus sign out of the text, which is compared with
    // "0,00" further down.
    const double r = roundTo(v, 2);
    return formatFloat(u"#,##0.00", r == 0 ? 0.0 : r);
}

QString linhaValor(const QString &rotulo, double v)
{
    return CompletaDireita(rotulo, 45) + u'=' + CompletaEsquerda(valor(v), 20);
}

} // namespace

// Sums the AF items of the month `am` by payroll and class, then holds each FP header's three
// totals against those sums and writes a block to the log for each header that differs.
// `contexto.criticas` must be set, as it is used without a test. `diferencas` is set to true on a
// difference but not reset here, so the caller has to give it a starting value.
void DemonstrarDiferencasSIM(const Context &contexto, const QString &am, const QString &pasta, bool &diferencas)
{
    ArquivoCriticas &log = *contexto.criticas;
    const QString regua = QString(50, u'-');
    log.escreve(QString());
    log.escreve(regua);
    log.escreve(CentralizaTexto(QStringLiteral(" * DEMONSTRAÇÃO DE DIFERÊNÇAS ENCONTRADAS * "), 50));

    ConexaoPasta tabelas(QDir::cleanPath(pasta) + u'/');
    // When either table cannot be registered the log keeps only the heading and `diferencas` stays
    // as the caller set it.
    if (!tabelas.registra(QStringLiteral("FP.DBF"), tabelas.arquivo(QStringLiteral("FP.DBF"))) ||
        !tabelas.registra(QStringLiteral("AF.DBF"), tabelas.arquivo(QStringLiteral("AF.DBF"))))
        return;
    sql::Connection &db = tabelas.conexao();
    const QVariantMap mes{{QStringLiteral("AM"), am}};
    // The items' sums per payroll and class: "O" budget earnings, "E" extra-budget, none a deduction.
    QHash<QString, double> somas;
    const sql::Result itens =
        db.select(QStringLiteral("SELECT CDORGAO, CDUNIDADE, TPFOPAGAME, CLASSIITEM, VLITEMREMU FROM \"AF.DBF\" "
                                 "AGENTES WHERE AM = :AM"),
                  mes);
    for (const QVariantList &l : itens.rows) {
        const QVariant classe = l.value(3);
        // A null or blank class becomes an empty text, so deductions gather under a key that ends
        // in the last bar.
        const QString c = classe.isNull() || classe.toString().trimmed().isEmpty() ? QString() : classe.toString();
        // The codes are trimmed here and in the header's key alike, so padding cannot part an item
        // from its payroll: body 01, unit 02, type 1 and class O give "01|02|1|O".
        somas[l.value(0).toString().trimmed() + u'|' + l.value(1).toString().trimmed() + u'|' +
              l.value(2).toString().trimmed() + u'|' + c] += l.value(4).toDouble();
    }
    const sql::Result cabecalhos = db.select(
        QStringLiteral("SELECT CDORGAO, CDUNIDADE, TPFOPAGAME, TTPROVORCA, TTPROVEXTR, TTDEDUCOES FROM \"FP.DBF\" "
                       "FOLHA WHERE AM = :AM"),
        mes);
    for (const QVariantList &h : cabecalhos.rows) {
        const QString orgao = h.value(0).toString(), unidade = h.value(1).toString(), tipo = h.value(2).toString();
        const QString chave = orgao.trimmed() + u'|' + unidade.trimmed() + u'|' + tipo.trimmed() + u'|';
        const double orcamentario = h.value(3).toDouble(), extra = h.value(4).toDouble(),
                     deducoes = h.value(5).toDouble();
        // A key with no items reads as 0, so a header without items shows its full totals as
        // differences. `chave` with no letter added is the deductions' key.
        const double somaO = somas.value(chave + u'O'), somaE = somas.value(chave + u'E'),
                     somaD = somas.value(chave);
        const QString zero = QStringLiteral("0,00");
        // The formatted texts are compared, not the doubles, so the small remainders of summing do
        // not count and the test agrees with the amounts printed below. A difference of 0.004 is
        // skipped; one of 0.01 is reported.
        if (valor(orcamentario - somaO) == zero && valor(extra - somaE) == zero && valor(deducoes - somaD) == zero)
            continue;
        // A single header that differs is enough; the loop goes on so that the log shows them all.
        diferencas = true;
        log.escreve(QString());
        log.escreve(regua);
        log.escreve(CentralizaTexto(QStringLiteral(" ORGÃO = ") + orgao + QStringLiteral(" UNIDADE = ") + unidade +
                                        QStringLiteral(" TIPO FOLHA = ") + tipo,
                                    50));
        log.escreve(regua);
        log.escreve(linhaValor(QStringLiteral("TOT. ORÇAMENTÁRIO NA FOLHA DE PAGAMENTO (FP) ___"), orcamentario));
        log.escreve(linhaValor(QStringLiteral("TOT. ORÇAMENTÁRIO NA DETALHA DA FOLHA   (AF) ___"), somaO));
        log.escreve(linhaValor(QStringLiteral("                                   DIFERENÇA ___"), orcamentario - somaO));
        log.escreve(QString(50, u' '));
        log.escreve(linhaValor(QStringLiteral("TOT. EXTRA-ORÇAM. NA FOLHA DE PAGAMENTO (FP) ___"), extra));
        log.escreve(linhaValor(QStringLiteral("TOT. EXTRA-ORÇAM. NA DETALHA DA FOLHA   (AF) ___"), somaE));
        log.escreve(linhaValor(QStringLiteral("                                   DIFERENÇA ___"), extra - somaE));
        log.escreve(QString(50, u' '));
        log.escreve(linhaValor(QStringLiteral("TOTAL DESCONTOS NA FOLHA DE PAGAMENTO   (FP) ___"), deducoes));
        log.escreve(linhaValor(QStringLiteral("TOTAL DESCONTOS NA DETALHA DA FOLHA     (AF) ___"), somaD));
        log.escreve(linhaValor(QStringLiteral("                                    DIFERENÇA___"), deducoes - somaD));
    }
}

} // namespace krd::files
