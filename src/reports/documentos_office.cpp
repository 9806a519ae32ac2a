/*
 * Appends rows of document data to an Excel workbook and supplies the text formats those rows are
 * built from. preencheDocumentos takes a DadosMembro from membro, gets the workbook through
 * abrePlanilha, fills it in memory and saves once at the end. Its rows come ready made from the
 * caller, and blocoEntidadeServidor can build their first 27 columns. The folder passed in has to
 * end with a separator, because arquivoPlanilha joins the parts as they are. resolveModelo stands
 * apart from this path and finds the template file in the same folder.
 */
#include "reports/documentos_office.h"

#include "common/numberformat.h"
#include "common/numbertext.h"
#include "data/leitura_campos.h"
#include "platform/dataset/dataset.h"
#include "platform/office/xlsx.h"

#include <QDir>
#include <QFileInfo>

namespace krd::reports {

const DadosMembro &membro(kinds::MembroOffice m)
{
    // The enum value is used directly as the index, so the entries must stay in the order of
    // kinds::MembroOffice's values, and callers must pass a value that has an entry here. The
    // array is static, so the returned reference stays valid after the call.
    static const DadosMembro membros[] = {
        {QStringLiteral("DADOSCONT.xls"),
         QStringLiteral("Os Contratos foram Gerados... Iniciam-se no nº "),
         {}},
        {QStringLiteral("DADOSADIT.xls"),
         QStringLiteral("Os Aditivos Foram Gerados... Iniciam-se no nº "),
         {}},
        {QStringLiteral("DADOSPORT.xls"),
         QStringLiteral("As Portarias Foram Geradas... Iniciam-se no nº "),
         {}},
        {QStringLiteral("DADOSDIA.xls"),
         QStringLiteral("As Diárias Foram Geradas... Iniciam-se no nº "),
         {29, 30}},
        {QStringLiteral("DADOSDEC.xls"),
         QStringLiteral("As Declarações Foram Geradas... Iniciam-se no nº "),
         {29, 30}},
        {QStringLiteral("DADOSREC.xls"), QStringLiteral("Os Recibos Foram Geradas... Iniciam-se no nº "), {}},
        {QStringLiteral("DADOSPAG.xls"), QStringLiteral("Os Recibos Foram Geradas... Iniciam-se no nº "), {}},
    };
    return membros[static_cast<int>(m)];
}

QString arquivoPlanilha(const QString &pasta, const QString &nome)
{
    QString base = nome;
    // Either ending is cut without regard to case: "DADOSCONT.XLS" and "DADOSCONT.xlsx" both give
    // "DADOSCONT.xlsx". A name with neither ending just gains the new one.
    if (base.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        base.chop(4);
    else if (base.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        base.chop(5);
    return pasta + base + QStringLiteral(".xlsx");
}

namespace {

// The workbook of `nome` in `pasta`: opened when it exists, new when there is none; refused when only the
// old binary form exists (it cannot be written without losing it).
bool abrePlanilha(const QString &pasta, const QString &nome, office::Workbook *w, QString *arquivo,
                  QString *erro)
{
    *arquivo = arquivoPlanilha(pasta, nome);
    if (QFileInfo::exists(*arquivo))
        return w->open(*arquivo, erro);
    if (office::openElsewhere(*arquivo)) {
        *erro = QStringLiteral("A planilha %1 está aberta em outro programa. Feche-a e tente novamente.")
                    .arg(QDir::toNativeSeparators(*arquivo));
        return false;
    }
    // Dropping the last letter turns ".xlsx" into ".xls". This point is reached only when the
    // .xlsx is missing, so an old .xls kept beside a converted workbook does not block the run.
    QString antiga = *arquivo;
    antiga.chop(1);
    if (QFileInfo::exists(antiga)) {
        *erro = QStringLiteral("A planilha %1 está no formato antigo do Excel (.xls). "
                               "Salve-a como %2 e tente novamente.")
                    .arg(QDir::toNativeSeparators(antiga), QFileInfo(*arquivo).fileName());
        return false;
    }
    *w = office::Workbook::create();
    return true;
}

} // namespace

ResultadoDocumento preencheDocumentos(const QString &pasta, const DadosMembro &dados,
                                      const QStringList &campos,
                                      const std::vector<kinds::LinhaDocumento> &linhas)
{
    ResultadoDocumento r;
    office::Workbook w;
    if (!abrePlanilha(pasta, dados.planilha, &w, &r.planilha, &r.erro))
        return r;
    if (w.cellText(1, 1).isEmpty())
        for (int c = 0; c < campos.size(); ++c)
            w.setText(1, c + 1, campos[c]);
    // First free row: column 1 empty, searched up to the end of the used rows (never a bound that would
    // overwrite documents already issued).
    int linha = w.firstEmptyRow(1, 2);
    r.LinhaInicial = linha;
    // A value without content leaves its cell untouched. The index c counts from 0, while the
    // sheet and colunasData count from 1. Column 1 should hold text in every row, because the next
    // run takes the first row with an empty column 1 as free.
    for (const kinds::LinhaDocumento &valores : linhas) {
        for (size_t c = 0; c < valores.size(); ++c)
            if (!valores[c])
                continue;
            else if (dados.colunasData.contains(static_cast<int>(c) + 1))
                w.setDate(linha, static_cast<int>(c) + 1,
                          QDate::fromString(*valores[c], QStringLiteral("dd/MM/yyyy")));
            else
                w.setText(linha, static_cast<int>(c) + 1, *valores[c]);
        ++linha;
    }
    // linha already stands one past the last row written, so an empty list gives a LinhaFinal one
    // below LinhaInicial. The titles use row 1, hence the second subtraction in the message: rows
    // 5 to 7 are announced as 4 to 6.
    r.LinhaFinal = linha - 1;
    if (!w.save(r.planilha, &r.erro))
        return r;
    r.ok = true;
    r.mensagem = dados.inicioMensagem + QString::number(r.LinhaInicial - 1) +
                 QStringLiteral(" e Teminam no nº ") + QString::number(r.LinhaFinal - 1);
    return r;
}

QString resolveModelo(const QString &pasta, const QString &nome, QString *erro)
{
    const QString limpo = nome.trimmed();
    // The canonical forms resolve ".." and symbolic links, so the prefix test below compares real
    // locations. They are empty for a path that does not exist, which is how a missing folder or
    // file is noticed.
    const QString base = QDir(pasta).canonicalPath();
    const QString caminho = QDir::cleanPath(pasta + QLatin1Char('/') + limpo);
    const QString real = QFileInfo(caminho).canonicalFilePath();
    // The slash added to base keeps sibling folders out: with base "/d/docs", the file
    // "/d/docs2/a.doc" does not match. The isFile test refuses the name of a subfolder.
    if (limpo.isEmpty() || QDir::isAbsolutePath(limpo) || limpo.contains(QLatin1Char('\\')) ||
        base.isEmpty() || real.isEmpty() || !real.startsWith(base + QLatin1Char('/')) ||
        !QFileInfo(real).isFile()) {
        if (erro)
            *erro = limpo.isEmpty()
                        ? QStringLiteral("Informe o nome do modelo do documento.")
                        : QStringLiteral("O modelo %1 não foi encontrado na pasta de documentos %2.")
                              .arg(limpo, QDir::toNativeSeparators(pasta));
        return {};
    }
    return real;
}

// Walks the mask and takes one character of the value per placeholder, copying the other
// characters: "12345678" under the CEP mask gives "12.345-678". The value must come without
// punctuation, since its characters are not checked against the placeholder: "12.345-678" would
// give "12..34-5-6".
QString mascaraEdicao(const QString &mascara, const QString &valor)
{
    QString resultado;
    int v = 0;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        // The picture ends at the first semicolon; the fields after it are not used here.
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('\\')) {
            if (i + 1 < mascara.size())
                resultado += mascara[++i];
            continue;
        }
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        if (QStringLiteral("09#LlAaCc").contains(c)) {
            // A value that runs out is filled with spaces, so the result keeps the mask's full
            // width; characters beyond the last placeholder are dropped.
            resultado += v < valor.size() ? valor[v] : QLatin1Char(' ');
            ++v;
        } else {
            resultado += c;
        }
    }
    return resultado;
}

QString formataCEP(const QString &valor)
{
    return mascaraEdicao(QStringLiteral("00\\.000\\-000;0;_"), valor);
}
QString formataCPF(const QString &valor)
{
    return mascaraEdicao(QStringLiteral("000\\.000\\.000\\-00;0;_"), valor);
}
QString formataCNPJ(const QString &valor)
{
    return mascaraEdicao(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"), valor);
}
QString formataValor(double valor)
{
    return formatFloat(u"#,##0.00", valor);
}
QString valorExtenso(double valor)
{
    return ValorPorExtenso(floatToStr(valor));
}

QString dataPorExtenso(const QDate &data)
{
    static const char *const meses[] = {"janeiro",  "fevereiro", "março",    "abril",
                                        "maio",     "junho",     "julho",    "agosto",
                                        "setembro", "outubro",   "novembro", "dezembro"};
    // An invalid QDate has month 0, which would index the array at -1.
    if (!data.isValid())
        return {};
    return QStringLiteral("%1 de %2 de %3")
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(meses[data.month() - 1]))
        .arg(data.year(), 4, 10, QLatin1Char('0'));
}

QString estadoCivil(const QString &codigo)
{
    // The comparison is exact, so an empty code or one with a space around it counts as Outros.
    if (codigo == QLatin1String("1"))
        return QStringLiteral("Solteiro");
    if (codigo == QLatin1String("2"))
        return QStringLiteral("Casado");
    return QStringLiteral("Outros");
}

EnderecoDividido divideEndereco(const QString &endereco, int s)
{
    const QString t = endereco.trimmed();
    // The split is by position, not by content. With s = 30 the number is characters 31 to 35, and
    // it is empty when the trimmed address has 30 characters or fewer.
    return {t.left(s), t.mid(s, 5)};
}

Signatario signatario(bool assina2bNulo, const QString &assina2b, const QString &assina2a,
                      const QString &edLot, const QString &rodape2b, const QString &rodape2a)
{
    // Null and empty differ here: an ASSINA2B that is empty but not null still selects the first
    // pair.
    if (assina2bNulo && edLot.isEmpty())
        return {rodape2b, rodape2a};
    return {assina2b, assina2a};
}

// These names are the titles for the values of blocoEntidadeServidor, position by position, so a
// change in one list needs the same change in the other.
const char *const kCamposEntidadeServidor[27] = {
    "NOME_CONTRATANTE",      "END_CONTRATANTE",     "NUM_CONTRATANTE",       "CEP_CONTRATANTE",
    "BAIRRO_CONTRATANTE",    "CIDADE_CONTRATANTE",  "UF_CONTRATANTE",        "CGF_CONTRATANTE",
    "CNPJ_CONTRATANTE",      "NOME_CONTRATADO",     "END_CONTRATADO",        "NUM_CONTRATADO",
    "CEP_CONTRATADO",        "BAIRRO_CONTRATADO",   "CIDADE_CONTRATADO",     "UF_CONTRATADO",
    "CPF_CONTRATADO",        "RG_CONTRATADO",       "ORGEXP_CONTRATADO",     "FUNCAO_CONTRATADO",
    "CARGAHOR_CONTRATADO",   "ESTCIVIL_CONTRATADO", "SALARIOBASE_CONTRATO",  "SALARIOBASE_EXTENSO",
    "REMUNTOTAL_CONTRATADO", "REMUNTOT_EXTENSO",    "SECRETARIA_CONTRATADO",
};

kinds::LinhaDocumento blocoEntidadeServidor(const ds::DataSet &entidade, const ds::DataSet &servidor, int s)
{
    // The amounts in words first, as each row did before writing any cell.
    const double salario = numero(servidor, "SALARIO");
    const double remuneracao = numero(servidor, "REMUNTOT");
    const QString salarioExtenso = valorExtenso(salario);
    const QString remuneracaoExtenso = valorExtenso(remuneracao);
    const EnderecoDividido ent = divideEndereco(texto(entidade, "ENDERECO"), s);
    // The servant's address is split at 30 whatever s is; s applies to the entity's address alone.
    const EnderecoDividido srv = divideEndereco(texto(servidor, "ENDERECO"), 30);
    // Positions matter to callers: linhaFerias overwrites indexes 7, 8, 19 and 26 of this row.
    return {
        texto(entidade, "DESCRICAO"),
        ent.rua,
        ent.numero,
        formataCEP(texto(entidade, "CEP")),
        texto(entidade, "BAIRRO"),
        texto(entidade, "CIDADE"),
        texto(entidade, "UF"),
        texto(entidade, "CGF"),
        formataCNPJ(texto(entidade, "CGC")),
        texto(servidor, "NOME"),
        srv.rua,
        srv.numero,
        formataCEP(texto(servidor, "CEP")),
        texto(servidor, "BAIRRO"),
        texto(servidor, "CIDADE"),
        texto(servidor, "UF"),
        formataCPF(texto(servidor, "CPF")),
        texto(servidor, "IDENTIDADE"),
        texto(servidor, "ORGAOIDENT"),
        texto(servidor, "LOOKFUNCAO"),
        texto(servidor, "HORTRAB"),
        estadoCivil(texto(servidor, "ESTCIVIL")),
        formataValor(salario),
        salarioExtenso,
        formataValor(remuneracao),
        remuneracaoExtenso,
        texto(servidor, "SECRETARIA"),
    };
}

} // namespace krd::reports
