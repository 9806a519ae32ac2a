/*
 * Writes the selected personnel list to an Excel workbook, one text row per person. GerarArqExcel
 * loads the code tables into a TabelasExcel, turns each row of Qry_Pessoal into cells with
 * linhaExcel, and hands the finished list to gravaExcel, which replaces the rows below the titles.
 * All rows are built before the workbook is touched. Qry_Lotacao and Qry_Escolas are not opened
 * here, so they must be open beforehand, or their descriptions are missing from the sheet.
 */
#include "reports/exporta_excel.h"

#include "common/messages.h"
#include "data/dm.h"
#include "data/leitura_campos.h"
#include "data/principal.h"
#include "kinds/registro.h"
#include "platform/dataset/dataset.h"
#include "platform/office/xlsx.h"
#include "platform/shell/pathmap.h"

#include <QDir>
#include <QFileInfo>

namespace krd::reports {

// The order must match the values returned by linhaExcel, column by column, and the count must
// match the 46 in gravaExcel's title loop. Some titles hold accented letters, so they are read as
// UTF-8.
const char *const kTitulosExcel[46] = {
    "MATRICULA",  "COD_VIN",    "VINCULO",     "LOTACAO",      "SETOR",       "NOME",       "ENDERECO",
    "NUMERO",     "BAIRRO",     "CIDADE",      "UF",           "CEP",         "FONE",       "PAI",
    "MAE",        "NASCIMENTO", "CIDNASC",     "UFNASC",       "INSTRUCAO",   "SEXO",       "ESTCIVIL",
    "CPF",        "IDENTIDADE", "ORGEXP",      "DTIDENTIDADE", "CARTPROF",    "PISPASEP",   "CONTAFGTS",
    "CONTABANCO", "NUMDEPSF",   "NUMDEPIR",    "COD_LOC",      "LOCALIDADE",  "FUNCAO2",    "DESC. FUNCAO2",
    "OBS",        "ADMISSAO",   "OPCAO",       "FUNCAO",       "DESC FUNÇÃO", "REF FUNÇÃO", "CARGA HOR.",
    "DIAS",       "SALARIO",    "REMUNERACAO", "LIQUIDO",
};

namespace {

QString decodifica(const QString &codigo, const QStringList &textos, const QString &outro)
{
    bool ok = false;
    const int i = codigo.toInt(&ok);
    // The code must be exactly one digit that indexes textos: for the sex list "1" gives
    // MASCULINO, while "01", "7" and an empty code give outro.
    return ok && codigo.size() == 1 && i >= 0 && i < textos.size() ? textos[i] : outro;
}

QHash<QString, QString> tabela(ds::DataSet &d, const char *codigo, const char *descricao)
{
    QHash<QString, QString> h;
    if (!d.active())
        return h;
    for (d.first(); !d.eof(); d.next()) {
        const QString c = texto(d, codigo);
        // The first row of a repeated code wins; a plain insert would let the last one replace it.
        if (!h.contains(c))
            h.insert(c, texto(d, descricao));
    }
    // The scan moves the shared dataset's cursor, so it is left on the first row, not on the row
    // where it stood before the call.
    d.first();
    return h;
}

} // namespace

kinds::LinhaDocumento linhaExcel(const ds::DataSet &p, const TabelasExcel &t)
{
    static const QStringList instrucao = {
        QStringLiteral("NAO INFORMADO"),       QStringLiteral("ANALFABETO"),
        QStringLiteral("PRIMARIO INCOMPLETO"), QStringLiteral("PRIMARIO COMPLETO"),
        QStringLiteral("GINASIAL INCOMPLETO"), QStringLiteral("GINASIAL COMPLETO"),
        QStringLiteral("COLEGIAL INCOMPLETO"), QStringLiteral("COLEGIAL COMPLETO"),
        QStringLiteral("SUPERIOR INCOMPLETO"), QStringLiteral("SUPERIOR COMPLETO")};
    static const QStringList sexo = {QStringLiteral("NAO INFORMADO"), QStringLiteral("MASCULINO"),
                                     QStringLiteral("FEMININO")};
    static const QStringList civil = {QStringLiteral("NAO INFORMADO"), QStringLiteral("SOLTEIRO"),
                                      QStringLiteral("CASADO"), QStringLiteral("OUTROS")};
    const QString nulo = QStringLiteral("NULO");
    const QString branco = QStringLiteral(" ");

    const QString sistema = texto(p, "SISTEMA");
    QString vinculo;
    bool ok = false;
    const int v = sistema.toInt(&ok);
    // The digit counts from 1 and the list from 0, so "3" reads vinculos[2]. Anything other than a
    // single digit from 1 to 9 leaves the cell's text empty.
    if (ok && sistema.size() == 1 && v >= 1 && v <= 9 && v <= t.vinculos.size())
        vinculo = t.vinculos[v - 1];
    const QString lotacao = texto(p, "LOTACAO");
    const EnderecoDividido end = divideEndereco(texto(p, "ENDERECO"), 30);
    const QString codesc = texto(p, "CODESC");
    // A school code that matches no school gives an empty cell: the list is written fresh on every run.
    const QString localidade = codesc.trimmed().isEmpty() ? QString() : t.escolas.value(codesc.left(3));
    const QString funcao2 = texto(p, "FUNCAO2");
    const QString funcao = texto(p, "FUNCAO");
    // The iterator is compared with constEnd before it is read below, because a code without a
    // match has no text to split. A match is cut by position: 33 characters of description, then 7
    // for the reference column.
    const auto cargo = t.cargos.constFind(funcao);
    return {
        texto(p, "MATRICULA"),
        sistema,
        vinculo,
        mascaraEdicao(QStringLiteral("000\\.000;0;_"), lotacao),
        t.lotacoes.value(lotacao, branco),
        texto(p, "NOME"),
        end.rua,
        end.numero,
        texto(p, "BAIRRO"),
        texto(p, "CIDADE"),
        texto(p, "UF"),
        formataCEP(texto(p, "CEP")),
        texto(p, "FONE"),
        texto(p, "NOMEPAI"),
        texto(p, "NOMEMAE"),
        texto(p, "DTNASC"),
        texto(p, "CIDNASC"),
        texto(p, "UFNASC"),
        decodifica(texto(p, "GRINSTR"), instrucao, instrucao[0]),
        decodifica(texto(p, "SEXO"), sexo, nulo),
        decodifica(texto(p, "ESTCIVIL"), civil, nulo),
        formataCPF(texto(p, "CPF")),
        texto(p, "IDENTIDADE"),
        texto(p, "ORGAOIDENT"),
        texto(p, "DTIDENT"),
        texto(p, "CARTPROF"),
        texto(p, "PISPASEP"),
        texto(p, "CONTAFGTS"),
        mascaraEdicao(QStringLiteral("000\\.0000\\-0.00000000000\\-0;0;_"), texto(p, "CONTABANCO")),
        texto(p, "NUMDEPSF"),
        texto(p, "NUMDEPIR"),
        codesc,
        localidade,
        funcao2,
        t.cargos2.value(funcao2, branco),
        texto(p, "OBS_1"),
        texto(p, "DTADMISSAO"),
        texto(p, "DTOPCAO"),
        funcao,
        cargo == t.cargos.constEnd() ? branco : cargo->left(33),
        cargo == t.cargos.constEnd() ? branco : cargo->mid(33, 7),
        texto(p, "HORTRAB"),
        texto(p, "DIAS"),
        formataValor(numero(p, "SALARIO")),
        formataValor(numero(p, "REMUNTOT")),
        formataValor(numero(p, "LIQUIDO")),
    };
}

ResultadoExcel gravaExcel(const QString &pasta, const std::vector<kinds::LinhaDocumento> &linhas)
{
    // LinhaFinal keeps its default of 1 when the workbook is refused, and it also ends at 1 when
    // the list is empty; ok tells the two apart.
    ResultadoExcel r;
    r.planilha = arquivoPlanilha(pasta, QString::fromLatin1(kPlanilhaExcel));
    office::Workbook w;
    if (QFileInfo::exists(r.planilha)) {
        if (!w.open(r.planilha, &r.erro))
            return r;
    } else {
        QString antiga = r.planilha;
        antiga.chop(1);
        if (QFileInfo::exists(antiga)) {
            r.erro = QStringLiteral("A planilha %1 está no formato antigo do Excel (.xls). "
                                    "Salve-a como %2 e tente novamente.")
                         .arg(QDir::toNativeSeparators(antiga), QFileInfo(r.planilha).fileName());
            return r;
        }
        w = office::Workbook::create();
    }
    // A workbook whose cell (1, 1) has text keeps its own titles, so changes to kTitulosExcel
    // reach new or untitled workbooks only.
    if (w.cellText(1, 1).isEmpty())
        for (int c = 0; c < 46; ++c)
            w.setText(1, c + 1, QString::fromUtf8(kTitulosExcel[c]));
    // Clearing comes before writing because cells without a value are skipped below and would
    // otherwise keep what an earlier run put there.
    w.removeRowsFrom(2);
    int linha = 2;
    for (const kinds::LinhaDocumento &valores : linhas) {
        for (size_t c = 0; c < valores.size(); ++c)
            if (valores[c])
                w.setText(linha, static_cast<int>(c) + 1, *valores[c]);
        ++linha;
    }
    r.LinhaFinal = linha - 1;
    r.ok = w.save(r.planilha, &r.erro);
    return r;
}

QString pastaDocumentos()
{
    QString pasta;
    if (Frm_Principal && !Frm_Principal->PastaDocumentos.trimmed().isEmpty())
        pasta = shell::pathMap().toLocal(Frm_Principal->PastaDocumentos.trimmed());
    else if (Frm_Principal)
        pasta = Frm_Principal->PastaDados() + QStringLiteral("DOCUMENTOS");
    // This test must come before the separator is added, or an empty path would become "/", the
    // root folder.
    if (pasta.isEmpty())
        return {};
    QDir().mkpath(pasta);
    // arquivoPlanilha joins folder and name without a separator, so the slash has to be here.
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

void GerarArqExcel(kinds::Context &c)
{
    if (!DM || !Frm_Principal)
        return;
    ds::DataSet &pessoal = DM->Qry_Pessoal;
    // Both position queries are closed and reopened so that the lookup is read from a fresh
    // result; they are closed again once the rows are built.
    DM->Qry_Cargos2.closeIfActive();
    DM->Qry_Cargos2.open();
    DM->Qry_Cargo.closeIfActive();
    DM->Qry_Cargo.open();
    if (c.mensagem)
        c.mensagem(QStringLiteral("Iniciando Geração de Arquivo"));
    TabelasExcel t;
    for (int i = 1; i <= 9; ++i) {
        const ds::Field *f = DM->Tab_Prefeituras.active() && !DM->Tab_Prefeituras.eof()
                                 ? DM->Tab_Prefeituras.findField(QStringLiteral("NOMEVINC%1").arg(i))
                                 : nullptr;
        // A missing field still adds an empty entry, which keeps vinculos at nine items and entry
        // n - 1 tied to NOMEVINCn.
        t.vinculos << (f ? f->asString() : QString());
    }
    t.lotacoes = tabela(DM->Qry_Lotacao, "CODIGO", "DESCRICAO");
    t.escolas = tabela(DM->Qry_Escolas, "CODIGO", "ESCOLA");
    t.cargos2 = tabela(DM->Qry_Cargos2, "CODIGO", "CARGO2");
    t.cargos = tabela(DM->Qry_Cargo, "CODIGO", "CARGO");
    std::vector<kinds::LinhaDocumento> linhas;
    // With the selection query closed the list stays empty, and the run still writes a workbook
    // that holds just the titles. After the loop the query's cursor stands at the end.
    if (pessoal.active())
        for (pessoal.first(); !pessoal.eof(); pessoal.next())
            linhas.push_back(linhaExcel(pessoal, t));
    DM->Qry_Cargos2.close();
    DM->Qry_Cargo.close();
    const QString pasta = pastaDocumentos();
    if (pasta.isEmpty()) {
        Mensagem(4, QStringLiteral("A pasta de documentos não está definida."));
        return;
    }
    const ResultadoExcel r = gravaExcel(pasta, linhas);
    if (!r.ok) {
        Mensagem(4, r.erro);
        return;
    }
    Mensagem(3, QString::fromUtf8(kExcelGerado));
}

} // namespace krd::reports
