/*
 * Builds two kinds of printer text, CP1252 bytes with CRLF line ends: the payroll summary and the
 * payslips. For the summary, the prepared payroll report becomes text lines with a margin and a
 * contact line closing each page; these are written to a monthly file, and lines in that form can
 * be turned into printer bytes for a range of pages. For the payslips, one query joins the
 * personal and payroll tables, and a composer turns each row into header, item lines and footer,
 * carrying totals and the income tax base from item to item. The text stays Unicode until the
 * bytes are assembled.
 */
#include "reports/modo_texto.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/report/document.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"
#include "reports/contracheque.h"
#include "reports/folha_pagamento.h"
#include "reports/regras_documentos.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace krd::reports {

// Starts from the defaults of the struct and overrides them with what the INI file gives, so a
// missing file is not an error.
ConfigModoTexto ConfigModoTexto::le(const QString &arquivo)
{
    ConfigModoTexto c;
    if (!QFileInfo::exists(arquivo))
        return c;
    QSettings s(arquivo, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("ModoTexto"));
    // A missing key keeps the default, but a key that is present and empty gives an empty contact
    // line, and then imprimeResumo finds no page ends.
    c.LinhaContato = s.value(QStringLiteral("LinhaContato"), c.LinhaContato).toString();
    // Unlike the contact line, a blank command counts as not given and keeps the default.
    const QString comando = s.value(QStringLiteral("ComandoFila")).toString().trimmed();
    if (!comando.isEmpty())
        c.ComandoFila = comando;
    // QSettings returns a string list when an INI value has unquoted commas and a plain string
    // when it has none or is quoted, so both forms are accepted. Blank entries are dropped: "a,
    // ,b" gives a and b.
    const QVariant d = s.value(QStringLiteral("Dispositivos"));
    const QStringList lista = d.typeId() == QMetaType::QStringList ? d.toStringList()
                                                                  : d.toString().split(QLatin1Char(','));
    for (const QString &x : lista)
        if (!x.trimmed().isEmpty())
            c.Dispositivos << x.trimmed();
    return c;
}

// ---- The payroll summary ----

namespace {

// Printer control sequences, kept as raw bytes and joined after the text has been converted. kEscG
// is closed by kEscH and kSO by kDC4 on the same line, so that an effect does not run on into the
// following lines.
const char kEscM[] = "\x1B\x4D";
const char kEscG[] = "\x1B\x47";
const char kEscH[] = "\x1B\x48";
const char kSO[] = "\x0E";
const char kDC4[] = "\x14";

QByteArray linhaCrLf(const QByteArray &b)
{
    return b + "\r\n";
}

QByteArray cp(const QString &t)
{
    return toCp1252(t);
}

} // namespace

// The name takes the third and fourth characters of the year, so the year must have four digits:
// month "jan" and year "2024" give FOLJAN24.TXT. A file already in the folder under another letter
// case is returned as it is spelled there, so that on a case-sensitive file system it is reused
// and not doubled.
QString arquivoResumo(const QString &pasta, const QString &mes, const QString &ano)
{
    const QString nome = QStringLiteral("FOL") + mes.toUpper() + ano.mid(2, 2) + QStringLiteral(".TXT");
    const QDir d(pasta);
    for (const QString &f : d.entryList(QDir::Files))
        if (f.compare(nome, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return d.filePath(nome);
}

// The three-space margin and the contact line after each page are a contract with imprimeResumo,
// which cuts three characters from every line and recognises the end of a page by the contact
// line. Change them in both places.
QStringList linhasResumo(const report::Document &folha, const QString &linhaContato)
{
    const QString margem(3, QLatin1Char(' '));
    QStringList linhas;
    for (int p = 0; p < folha.pageCount(); ++p) {
        for (const QString &l : report::pageTextLines(folha, p))
            linhas << margem + l;
        linhas << margem + linhaContato;
    }
    return linhas;
}

// Returns false, with the reason in erro when the caller passed one, if the file can't be written.
// The messages gathered while the report was built are shown only after a successful write.
bool gravaResumo(kinds::Context &c, const QString &linhaContato, QString *erro)
{
    const std::unique_ptr<TRel_Folha> folha = TRel_Folha::monta(c);
    const report::Document doc = folha->prepare();
    const selection::SelecaoPeriodo &p = c.selection.periodo;
    // The year of the selection wins; the working year of the context stands in when the selection
    // has none.
    const QString arquivo = arquivoResumo(c.folder, p.ComboBoxMes, p.Ano.isEmpty() ? c.year : p.Ano);
    QByteArray dados;
    for (const QString &l : linhasResumo(doc, linhaContato))
        dados += cp(l) + "\r\n";
    try {
        xbase::io::writeFile(arquivo, dados);
    } catch (const xbase::Error &e) {
        if (erro)
            *erro =
                QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(":\n") + e.message();
        return false;
    }
    if (!folha->mensagens.isEmpty())
        Mensagem(6, folha->mensagens.join(QLatin1Char('\n')));
    return true;
}

// Goes through all the lines, counting pages and lines, but puts out only the pages from primeira
// to ultima, both included and counted from 1. The closing control line is added even when no page
// falls in the range.
QByteArray imprimeResumo(const QStringList &linhas, qint64 primeira, qint64 ultima, const QString &linhaContato)
{
    static const QString titulos[] = {
        QStringLiteral("R E S U M O  D A  F O L H A  D E  P A G A M E N T O"),
        QStringLiteral("P R O V E N T O S") + QString(33, QLatin1Char(' ')) + QStringLiteral("D E S C O N T O S"),
        QStringLiteral("D A D O S   C O N T A B E I S"),
    };
    // This line end moves the paper down one line before the first page, just as the CRLF after
    // the form feed in saltoDePagina does before the later ones, so all pages start at the same
    // height.
    QByteArray out = linhaCrLf(kEscM);
    qint64 pagina = 1;
    int contador = 0;
    for (const QString &bruta : linhas) {
        // Counts the lines of the current page from 1, also on pages that are skipped. The title
        // rules and the filling at the foot depend on it.
        ++contador;
        QString linha = bruta.mid(3);
        // Tested before the accents are removed, since linhaContato still has its own. An empty
        // contact line must be excluded because contains() is true for an empty string and every
        // line would end a page.
        const bool fimDePagina = !linhaContato.isEmpty() && linha.contains(linhaContato);
        if (pagina >= primeira && pagina <= ultima) {
            linha = TiraAcentos(linha);
            // The first four lines of a page are titles, and so are the section headings wherever
            // they stand. The headings are compared after TiraAcentos, which is why titulos is
            // written without accents.
            bool titulo = contador >= 1 && contador <= 4;
            for (const QString &t : titulos)
                titulo = titulo || linha.contains(t);
            if (titulo) {
                if (contador == 1) {
                    linha = CentralizaTexto(linha.trimmed(), 52);
                } else if (const qsizetype pg = linha.indexOf(QLatin1String("Pg:")); pg >= 0) {
                    // The page tag is taken off before centring and put back at the right: the
                    // centred text gives up its last 10 characters to the 10 of the tag. The max
                    // matters because left() with a negative count returns the whole string.
                    const QString tag = linha.mid(pg, 10);
                    QString t = CentralizaTexto(linha.left(pg).trimmed(), 102);
                    linha = t.left(std::max<qsizetype>(0, t.size() - 10)) + tag;
                } else {
                    linha = CentralizaTexto(linha.trimmed(), 102);
                }
            }
            if (fimDePagina) {
                for (; contador <= 63; ++contador)
                    out += "\r\n";
                out += linhaCrLf(kEscG + cp(linha) + kEscH);
                out += saltoDePagina();
            } else if (titulo && contador == 1) {
                // One operand has to be a QByteArray, because two character arrays can't be added.
                out += linhaCrLf(kSO + QByteArray(kEscG) + cp(linha) + kEscH + kDC4);
            } else if (titulo && contador == 4) {
                out += linhaCrLf(kEscG + cp(linha) + kEscH);
                out += linhaCrLf(cp(RepeteTexto(QStringLiteral("-"), 101)));
                // The dashed rule is a printed line with no counterpart in the input; without
                // counting it the filling at the foot would be one line too long.
                ++contador;
            } else if (titulo || linha.contains(QLatin1String("VINC.:"))) {
                out += linhaCrLf(kEscG + cp(linha) + kEscH);
            } else {
                out += linhaCrLf(cp(linha));
            }
        }
        // Outside the range test on purpose: skipped pages must advance the page number too, or a
        // range starting after page 1 would never be reached.
        if (fimDePagina) {
            ++pagina;
            contador = 0;
        }
    }
    out += linhaCrLf("\x12");
    return out;
}

QByteArray saltoDePagina()
{
    return QByteArray("\x0C\r\n");
}

// ---- The payslips ----

QString sqlContrachequeTexto(const QString &entidade, const QString &mes, const QString &condicao,
                             bool eventosEstendidos)
{
    // The personal columns must come before the payroll ones. Both tables bring OBS, and
    // Composicao reads OBS as the personal note and OBS_1 as the payroll one.
    static const char *const pessoal[] = {
        "SISTEMA",  "LOTACAO",   "NOME",       "FUNCAO",    "FUNCAO2",    "NOMEPAI",    "NOMEMAE",  "DTNASC",
        "CODESC",   "CIDNASC",   "UFNASC",     "ENDERECO",  "BAIRRO",     "CEP",        "CIDADE",   "UF",
        "FONE",     "SEXO",      "ESTCIVIL",   "GRINSTR",   "DTADMISSAO", "DTOPCAO",    "IDENTIDADE", "ORGAOIDENT",
        "DTIDENT",  "CPF",       "CARTPROF",   "TITELEITOR", "CONTAFGTS", "CONTABANCO", "HORTRAB",  "HORBASE",
        "NUMDEPSF", "PISPASEP",  "NUMDEPIR",   "CODIGOFUN", "CLASSE",     "NIVEL",      "OBS"};
    QStringList l{QStringLiteral("SELECT PESSOAL.MATRICULA,")};
    for (const char *c : pessoal)
        l << QStringLiteral("PESSOAL.") + QLatin1String(c) + QStringLiteral(",");
    QStringList folha;
    for (const char *c : {"ADIANTA", "REMUNTOT", "CONTRSIND", "DIAS", "DIASUT", "FGTS", "HORAULAS", "IMPOSTO", "INSS",
                          "IRRF", "ISS", "LIQUIDO", "NUMADNOT", "NUMDEPIR", "NUMDEPSF", "NUMEXTRA1", "NUMEXTRAS",
                          "NUMFALTAS", "OBS"})
        folha << QLatin1String(c);
    auto serie = [&](const char *nome, int de, int ate) {
        for (int i = de; i <= ate; ++i)
            folha << QLatin1String(nome) + QString::number(i);
    };
    serie("PERC", 1, 9);
    for (const char *c : {"PERCADIANT", "PERCADNOT", "PERCEXTR1", "PERCEXTRAS", "PERCGIZ", "POGIZ"})
        folha << QLatin1String(c);
    serie("QUANT", 1, 9);
    folha << QStringLiteral("SALARIO") << QStringLiteral("SALFAM");
    serie("TEMPO", 1, 9);
    for (const char *c : {"TIPAULAS", "VALADNOT", "VALAULAS", "TIPFALTAS", "VALCS", "VALETRANSP", "VALEXTRA1",
                          "VALEXTRAS", "VALFALTAS"})
        folha << QLatin1String(c);
    serie("VALOR", 1, 9);
    folha << QStringLiteral("VALVT");
    // Stops at 8 because COD9 is added by itself below without a comma, closing the list when
    // there are no extended events.
    serie("COD", 1, 8);
    for (const QString &c : folha)
        l << QStringLiteral("FOLHA.") + c + QStringLiteral(", ");
    l << QStringLiteral("FOLHA.COD9 ");
    // Events 11 to 17 are asked for only when the flag is set; there is no event 10. Composicao
    // reads the columns by name, so their order within this block has no effect.
    if (eventosEstendidos) {
        QStringList ext;
        auto serieExt = [&](const char *nome, std::initializer_list<int> numeros) {
            for (int i : numeros)
                ext << QLatin1String(nome) + QString::number(i);
        };
        serieExt("COD", {11, 12, 13, 14, 15, 16, 17});
        serieExt("PERC", {11, 13, 12, 14, 15, 16, 17});
        serieExt("TEMPO", {11, 12, 13, 14, 15, 16, 17});
        serieExt("QUANT", {12, 11, 13, 14, 15, 16, 17});
        serieExt("VALOR", {11, 12, 13, 14, 15, 16, 17});
        l << QStringLiteral(", ");
        for (int i = 0; i < ext.size(); ++i)
            l << QStringLiteral("FOLHA.") + ext[i] + (i + 1 < ext.size() ? QStringLiteral(", ") : QStringLiteral(" "));
    }
    // The full join keeps rows that exist in only one of the tables, unless the condition drops
    // them. MATRICULA is taken from PESSOAL, so a payroll row without a personal one comes with a
    // null MATRICULA.
    l << QStringLiteral("FROM \"") + NomeTabelaEntidade(entidade, 2, mes) + QStringLiteral("\"  FOLHA FULL JOIN  \"") +
             NomeTabelaEntidade(entidade, 1, mes) + QStringLiteral("\" PESSOAL ON( PESSOAL.MATRICULA = FOLHA.MATRICULA)");
    // A selection without a condition selects everyone: no WHERE at all.
    if (!condicao.trimmed().isEmpty())
        l << QStringLiteral("WHERE ") + condicao;
    l << QStringLiteral(" ORDER BY NOME, LOTACAO");
    return l.join(u'\n');
}

namespace {

QString valor(double v)
{
    return FormataNumeroAlinhado(QStringLiteral("###,##0.00"), v);
}

QString mascara(const char *m, double v)
{
    return FormataNumeroAlinhado(QLatin1String(m), v);
}

// The lines of one run, kept as text until the end.
class Composicao {
public:
    // Keeps a reference to the payslip data, not a copy, so that object must outlive the composer.
    Composicao(const DadosContracheque &d, const QString &mes, const QString &ano, const QString &cgc, bool canhoto)
        : m_d(d), m_mes(mes), m_ano(ano), m_cgc(cgc), m_canhoto(canhoto)
    {
    }

    QStringList linhas;

    // Composes the whole payslip of one row, with as many continuations as its items need. The
    // order of the calls is the order on paper, and the VALOR items must come before IRRF, because
    // they build up the base from which its rate is found.
    void servidor(const QVariantMap &row)
    {
        m_row = row;
        const QString obs1 = txt("OBS_1");
        const QString mat = txt("MATRICULA");
        // Without the RESCISAO mark in the payroll note, or without a termination record, the map
        // is empty; the termination items then read as zero and LancaEvento skips them.
        m_resc = obs1.contains(QLatin1String("RESCISAO")) && m_d.rescisoes.contains(mat) ? m_d.rescisoes.value(mat)
                                                                                          : QVariantMap();
        textos();
        imprime_cabecalho();
        static const std::pair<const char *, const char *> fixosIniciais[] = {
            {"SALARIO", "K1"},    {"VALAULAS", "K2"},   {"VALEXTRAS", "K3"},  {"VALADNOT", "K4"},
            {"POGIZ", "K5"},      {"ADIANTA", "K6"},    {"VALFALTAS", "K7"},  {"SALFAM", "W5"},
            {"AVISOPREV", "W6"},  {"FERIASPROP", "W7"}, {"FERIASVEN", "W8"},  {"ADICFERIAS", "W9"},
            {"SAL13PROP", "Y1"}};
        for (const auto &[col, cod] : fixosIniciais)
            LancaEvento(QLatin1String(col), QLatin1String(cod));
        for (int i = 1; i <= 9; ++i)
            LancaEvento(QStringLiteral("VALOR%1").arg(i), txt(QStringLiteral("COD%1").arg(i)).trimmed());
        if (m_d.eventosEstendidos)
            for (int i = 11; i <= 17; ++i)
                LancaEvento(QStringLiteral("VALOR%1").arg(i), txt(QStringLiteral("COD%1").arg(i)).trimmed());
        static const std::pair<const char *, const char *> fixosFinais[] = {
            {"INSS13", "Y2"}, {"IMPOSTO13", "Y3"}, {"IRRFFER", "Y4"}, {"IRRF13", "Y5"}, {"INSS", "K8"},
            {"IRRF", "K9"},   {"IMPOSTO", "W1"},   {"ISS", "W2"},     {"VALVT", "W3"},  {"VALCS", "W4"}};
        for (const auto &[col, cod] : fixosFinais)
            LancaEvento(QLatin1String(col), QLatin1String(cod));
        imprime_Rodape();
        // Reset here and not in the header, because the header is printed again on a continuation
        // while the totals must go on adding up.
        TotalProventos = TotalDescontos = BaseIRRF = 0;
    }

private:
    QString txt(const QString &c) const { return m_row.value(c).toString(); }
    QString txt(const char *c) const { return txt(QLatin1String(c)); }
    double num(const QString &c) const { return m_row.value(c).toDouble(); }
    double num(const char *c) const { return num(QLatin1String(c)); }
    double resc(const char *c) const { return m_resc.value(QLatin1String(c)).toDouble(); }

    // Prepares the descriptive texts of the current row. Each one is cleared or assigned anew,
    // since the fields outlive the row and a code not found in its table would otherwise show the
    // previous servant's text.
    void textos()
    {
        const QString lot = txt("LOTACAO");
        m_secretaria.clear();
        m_setor.clear();
        // The department is the first three characters of the code followed by 000, and the sector
        // is the full code. LOTACAO "012034" looks up "012000" for the department and "012034" for
        // the sector, which is shown as "034 - " and its name.
        if (const auto it = m_d.rel.lotacoes.constFind(lot.left(3) + QStringLiteral("000")); it != m_d.rel.lotacoes.cend())
            m_secretaria = lot.left(3) + QStringLiteral(" - ") + *it;
        if (const auto it = m_d.rel.lotacoes.constFind(lot); it != m_d.rel.lotacoes.cend())
            m_setor = lot.mid(3, 3) + QStringLiteral(" - ") + *it;
        m_vinculo.clear();
        const QString sis = txt("SISTEMA").trimmed();
        // One digit from 1 to 9 picks entry 0 to 8 of the names; anything else leaves the text
        // empty and avoids an index out of range.
        if (sis.size() == 1 && sis[0] >= QLatin1Char('1') && sis[0] <= QLatin1Char('9'))
            m_vinculo = m_d.rel.nomesVinculo[size_t(sis[0].digitValue() - 1)];
        m_escola.clear();
        const QString esc = txt("CODESC");
        if (!esc.trimmed().isEmpty())
            if (const auto it = m_d.rel.escolas.constFind(esc.left(3)); it != m_d.rel.escolas.cend())
                m_escola = esc.left(3) + QStringLiteral("-") + *it;
        m_cargo.clear();
        if (const auto it = m_d.rel.cargos.constFind(txt("FUNCAO")); it != m_d.rel.cargos.cend())
            m_cargo = txt("FUNCAO") + QStringLiteral(" - ") + *it;
        const QString cb = txt("CONTABANCO");
        m_banco = cb.left(3) + QStringLiteral("   ") + cb.mid(3, 5);
        m_matII = txt("CODIGOFUN").trimmed().isEmpty() ? QString() : QStringLiteral("2ª Mat.:") + txt("CODIGOFUN");
        m_aniver.clear();
        const QDate nasc = m_row.value(QStringLiteral("DTNASC")).toDate();
        // Compared as text, so mesAniversario must have two digits, such as "03".
        if (nasc.isValid() && nasc.toString(QStringLiteral("MM")) == m_d.mesAniversario)
            m_aniver = QStringLiteral("** FELIZ ANIVERSÁRIO ") + nasc.toString(QStringLiteral("dd/MM")) + QStringLiteral("**");
    }

    // Also called in the middle of a servant, for a continuation. Without the stub it gives 8
    // lines, which with 15 item lines and a 10-line footer make a payslip of 33 lines. Any line
    // added or removed here shifts all the payslips that follow, as there is no form feed between
    // them.
    void imprime_cabecalho()
    {
        const QString quatro(4, QLatin1Char(' '));
        const QString nome = txt("NOME");
        if (!m_canhoto) {
            linhas << QStringLiteral(" ") + m_d.rel.nomeEntidade
                   << QStringLiteral(" ") + CompletaDireita(m_secretaria, 30) + m_mes + QStringLiteral("/") + m_ano
                   << QStringLiteral(" ") + CompletaDireita(m_setor, 30) + m_cgc
                   << QStringLiteral(" ") + CompletaDireita(m_matII, 20) + CompletaDireita(m_aniver, 30)
                   << QStringLiteral(" ") + CompletaDireita(txt("MATRICULA"), 10) + CompletaDireita(nome, 45) + m_vinculo
                   << quatro << quatro << quatro;
        } else {
            const QString ident = txt("IDENTIDADE"), cpf = txt("CPF");
            linhas << quatro << quatro << quatro
                   << QStringLiteral(" ") + CompletaDireita(txt("MATRICULA"), 10) + CompletaDireita(nome, 45) << quatro
                   << QStringLiteral(" ") + CompletaDireita(txt("LOTACAO"), 10) + QStringLiteral(" ") +
                          CompletaDireita(m_d.cidade, 40) + QStringLiteral(" ") + CompletaDireita(nome.left(20), 20)
                   << QStringLiteral(" ") + CompletaDireita(m_secretaria, 40) + QStringLiteral(" ") +
                          CompletaDireita(nome.mid(20, 20), 20)
                   << QStringLiteral(" ") + CompletaDireita(m_escola, 40) + Espacos(20) + CompletaDireita(m_escola, 40)
                   << quatro << QStringLiteral("  ") + CompletaDireita(m_cargo, 42) + Espacos(20) + CompletaDireita(m_banco, 20)
                   << quatro << quatro
                   << QStringLiteral("  ") + CompletaDireita(m_banco, 20) + QStringLiteral("   ") +
                          CompletaDireita(ident, 15) + QStringLiteral("   ") + CompletaDireita(cpf, 13)
                   << QStringLiteral("  ") + CompletaDireita(ident, 15) + QStringLiteral("   ") + CompletaDireita(cpf, 13) +
                          valor(num("LIQUIDO"));
        }
        ContadorItens = 0;
    }

    // Stands in for the footer when the items go on to another payslip, with asterisks in place of
    // the amounts. It must give 10 lines, as many as the final footer without the stub.
    void imprime_Rodape_continua()
    {
        const QString quatro(4, QLatin1Char(' '));
        const QString ast = CompletaDireita(QStringLiteral("    *********************"), 42);
        linhas << QStringLiteral("    Continua no proximo contra-cheque") << quatro
               << ast + QStringLiteral("      ") + QStringLiteral("*******") + QStringLiteral("    ") + QStringLiteral("********")
               << quatro << ast + Espacos(17) + QStringLiteral("********");
        for (int i = 0; i < 5; ++i)
            linhas << quatro;
    }

    void imprime_Rodape()
    {
        const QString quatro(4, QLatin1Char(' '));
        if (m_canhoto) {
            linhas << QStringLiteral("  ") + valor(TotalProventos) + QStringLiteral("     ") + valor(TotalDescontos)
                   << QStringLiteral("  ") + Espacos(15) + valor(num("LIQUIDO")) << QStringLiteral("  ")
                   << QStringLiteral("  ") << QStringLiteral("  ");
            return;
        }
        // Blank lines take the place of the missing items up to 15, so the footer starts at the
        // same height: with 6 items, 9 are added.
        for (int i = ContadorItens; i < 15; ++i)
            linhas << quatro;
        const QDate adm = m_row.value(QStringLiteral("DTADMISSAO")).toDate();
        const QString ident = txt("IDENTIDADE").trimmed().isEmpty() ? txt("CPF") : txt("IDENTIDADE");
        const QDate opcao = m_row.value(QStringLiteral("DTOPCAO")).toDate();
        // LIQUIDO, REMUNTOT and FGTS come from the row as stored, whereas the two totals are the
        // sums of the items printed. Without a valid DTOPCAO a blank line replaces the FGTS one,
        // to keep the 10 lines.
        linhas << QStringLiteral("  Admissão ") + CompletaDireita(adm.isValid() ? adm.toString(QStringLiteral("dd/MM/yyyy")) : QString(), 20) +
                      QStringLiteral("   C/C ") + CompletaDireita(txt("CONTABANCO"), 30)
               << quatro
               << QStringLiteral("  ") + CompletaDireita(m_cargo, 42) + valor(TotalProventos) + QStringLiteral("  ") +
                      valor(TotalDescontos)
               << QStringLiteral("  ") + CompletaDireita(ident, 20) + CompletaDireita(txt("HORTRAB"), 30)
               << Espacos(56) + valor(num("LIQUIDO")) << quatro
               << (opcao.isValid() ? QStringLiteral("     ") + valor(num("REMUNTOT")) + QStringLiteral("   ") + valor(num("FGTS"))
                                   : QStringLiteral("      "))
               << quatro << quatro << quatro;
    }

    // Gives the reference of a numbered event from the first of time, percentage and quantity that
    // is not zero. Time and quantity are truncated before the test, so a time of 0.5 counts as
    // zero and the percentage is tried next.
    QString regraSlot(const QString &n) const
    {
        const double tempo = std::trunc(num(QStringLiteral("TEMPO") + n)), perc = num(QStringLiteral("PERC") + n),
                     quant = std::trunc(num(QStringLiteral("QUANT") + n));
        if (tempo != 0)
            return mascara("######", tempo) + QStringLiteral("T ");
        if (perc != 0)
            return mascara("######", perc) + QStringLiteral("% ");
        if (quant != 0)
            return mascara("######", quant) + QStringLiteral("Q ");
        return QString(8, QLatin1Char(' '));
    }

    // Prints one item and adds it to the earnings or the discounts, according to the nature of its
    // event. The column decides where the amount and the reference come from; the code finds the
    // event.
    void LancaEvento(const QString &coluna, const QString &codigo)
    {
        static const QString rescisao = QStringLiteral("W6_W7_W8_W9_Y1_Y2_Y3_Y4_Y5");
        // The test for an empty code is needed because contains() is true for an empty string: a
        // numbered event without a code would be read from the termination record instead of the
        // payroll row.
        const bool ehRescisao = !codigo.isEmpty() && rescisao.contains(codigo);
        const double v = ehRescisao ? m_resc.value(coluna).toDouble() : num(coluna);
        // Decided on the value: an item that prints nothing never opens a new payslip.
        if (v <= 0)
            return;
        // A payslip holds 15 items, so the 16th closes it and opens a continuation. The layout
        // with the stub has no such limit.
        if (!m_canhoto && ContadorItens > 14) {
            imprime_Rodape_continua();
            imprime_cabecalho();
        }
        ++ContadorItens;
        const auto ev = m_d.eventos.constFind(codigo);
        const QString naoLocalizado = QStringLiteral("Evento não localizado na tabela de eventos").left(30);
        // A code missing from the events table takes up an item line with a notice, without an
        // amount, and does not enter the totals.
        if (ev == m_d.eventos.cend()) {
            linhas << CompletaDireita(m_canhoto ? codigo : QStringLiteral(" ") + codigo, 7) + naoLocalizado;
            return;
        }
        QString descricao = ev->descricao.trimmed();
        QString ref;
        const bool slot = coluna.startsWith(QLatin1String("VALOR"));
        // The number after VALOR links the amount to its companions: VALOR12 goes with TEMPO12,
        // PERC12 and QUANT12.
        const QString n = slot ? coluna.mid(5) : QString();
        if (ev->natureza == QLatin1String("P")) {
            if (coluna == QLatin1String("SALARIO")) {
                // 99 in DIAS is a marker that is printed as 30 days.
                ref = num("DIAS") == 99 ? QStringLiteral("30") : mascara("######", std::trunc(num("DIAS")));
            } else if (coluna == QLatin1String("VALAULAS")) {
                // The entity's notes can rename this item with an HA= mark, as PO= does for POGIZ
                // below; a blank mark keeps the name from the events table.
                const QString h = LeMarcaObs(m_d.rel.obsEntidade, QStringLiteral("HA=")).trimmed();
                if (!h.isEmpty())
                    descricao = h;
                ref = mascara("######", std::trunc(num("HORAULAS")));
            } else if (coluna == QLatin1String("VALEXTRAS") || coluna == QLatin1String("VALEXTRA1")) {
                const bool um = coluna == QLatin1String("VALEXTRA1");
                // The stored percentage includes the 100 of the normal hour, so 150 is shown as
                // 50% after the description.
                descricao += floatToStr(num(um ? "PERCEXTR1" : "PERCEXTRAS") - 100) + QStringLiteral("%");
                ref = mascara("######", std::round(num(um ? "NUMEXTRA1" : "NUMEXTRAS")));
            } else if (coluna == QLatin1String("VALADNOT")) {
                ref = mascara("##0.00", num("PERCADNOT")) + QStringLiteral("% ");
            } else if (coluna == QLatin1String("POGIZ")) {
                const QString p = LeMarcaObs(m_d.rel.obsEntidade, QStringLiteral("PO=")).trimmed();
                if (!p.isEmpty())
                    descricao = p;
                ref = mascara("######", num("PERCGIZ"));
            } else if (coluna == QLatin1String("SALFAM")) {
                ref = mascara("######", num("NUMDEPSF"));
            } else if (coluna == QLatin1String("SAL13PROP")) {
                ref = mascara("###", resc("AVOS13")) + QStringLiteral("/12");
            } else if (coluna == QLatin1String("FERIASPROP")) {
                ref = mascara("###", resc("AVOSFER")) + QStringLiteral("/12");
            } else if (slot) {
                ref = regraSlot(n);
                // Only numbered earnings marked for income tax are added here; the other parts of
                // the base are gathered when IRRF itself is reached.
                if (ev->incideIrrf == QLatin1String("S"))
                    BaseIRRF += v;
            }
            TotalProventos += v;
            if (m_canhoto)
                linhas << CompletaDireita(codigo, 4) + CompletaDireita(descricao, 15) + QStringLiteral("   ") + valor(v);
            else
                linhas << CompletaDireita(QStringLiteral(" ") + codigo, 4) + CompletaDireita(descricao, 23) +
                              CompletaEsquerda(ref, 15) + QStringLiteral("   ") + valor(v);
            return;
        }
        const QString obs1 = txt("OBS_1");
        if (coluna == QLatin1String("INSS")) {
            // The marks /1, /3 and /4 in the payroll note leave the rate of INSS, IMPOSTO and ISS
            // blank; the amount is still printed and added.
            if (!obs1.contains(QLatin1String("/1")))
                ref = floatToStr(DadosContracheque::aliquota(m_d.faixasInss, num("REMUNTOT")));
        } else if (coluna == QLatin1String("VALFALTAS")) {
            ref = mascara("###", num("NUMFALTAS"));
        } else if (coluna == QLatin1String("ADIANTA")) {
            ref = mascara("###", num("PERCADIANT"));
        } else if (coluna == QLatin1String("IMPOSTO")) {
            if (!obs1.contains(QLatin1String("/3")))
                ref = mascara("##0.00", m_d.percImpost) + QStringLiteral("% ");
        } else if (coluna == QLatin1String("ISS")) {
            if (!obs1.contains(QLatin1String("/4")))
                ref = mascara("##0.00", m_d.percIss) + QStringLiteral("% ");
        } else if (coluna == QLatin1String("INSS13") || coluna == QLatin1String("IRRF13")) {
            // The 13th salary's twelfths, for its income tax as for its INSS.
            ref = mascara("###", resc("AVOS13")) + QStringLiteral("/12");
        } else if (coluna == QLatin1String("IRRF")) {
            EntradaBaseIRRF e;
            valoresDaFolha(e, [this](const char *coluna) { return num(coluna); });
            // Up to here BaseIRRF holds the sum of the taxable numbered earnings. The call below
            // replaces it with the full base, which is then used to find the rate to print; the
            // tax amount itself comes from the row.
            e.eventosIncidentes = BaseIRRF;
            e.NUMDEPIR = num("NUMDEPIR");
            if (m_d.temDeducaoDependente)
                e.deducaoPorDependente = m_d.deducaoDependente;
            e.INSS = num("INSS");
            e.IMPOSTO = num("IMPOSTO");
            e.obsPessoal = txt("OBS");
            e.deducaoIrAp = deducaoIrAp(m_d.texto);
            BaseIRRF = baseIRRF(e);
            ref = floatToStr(DadosContracheque::aliquota(m_d.faixasIrrf, BaseIRRF));
        } else if (slot) {
            ref = regraSlot(n);
        }
        TotalDescontos += v;
        if (m_canhoto)
            linhas << CompletaDireita(codigo, 4) + CompletaDireita(descricao, 15) + CompletaEsquerda(ref, 15) +
                          QStringLiteral("   ") + valor(v);
        else
            linhas << CompletaDireita(QStringLiteral(" ") + codigo, 4) + CompletaDireita(descricao, 23) +
                          CompletaEsquerda(ref, 15) + Espacos(15) + valor(v);
    }

    const DadosContracheque &m_d;
    QString m_mes, m_ano, m_cgc;
    bool m_canhoto;
    QVariantMap m_row, m_resc;
    QString m_secretaria, m_setor, m_vinculo, m_escola, m_cargo, m_banco, m_matII, m_aniver;
    double TotalProventos = 0, TotalDescontos = 0, BaseIRRF = 0;
    int ContadorItens = 0;
};

} // namespace

// Runs the query and composes the payslips in name order. A database error comes back in erro with
// no data. impressos counts servants, not payslips, so a continuation does not raise it.
ContrachequesTexto contrachequesTexto(kinds::Context &c, const OpcoesContrachequeTexto &opcoes)
{
    ContrachequesTexto r;
    const selection::SelectionState &s = c.selection;
    const DadosContracheque d = dadosDoContexto(c);
    const QString sql = sqlContrachequeTexto(c.entityCode, s.periodo.ComboBoxMes, s.condicoes.CondicaoSelecao,
                                             d.eventosEstendidos);
    sql::Result res;
    try {
        res = c.connection->select(sql);
    } catch (const std::exception &e) {
        r.erro = QString::fromUtf8(e.what());
        return r;
    }
    Composicao comp(d, s.periodo.ComboBoxMes, d.ano, d.cgc, opcoes.canhotoDireita);
    comp.linhas << QStringLiteral("  ");
    const QString inicial = opcoes.matriculaInicial.trimmed();
    // With a starting MATRICULA, printing begins at that row and goes on to the end in name order.
    // If it is not among the rows, impressos stays 0 and the data holds only the opening line and
    // the form feed.
    bool imprime = inicial.isEmpty();
    for (const QVariantList &l : res.rows) {
        QVariantMap m;
        // Names are put in upper case because Composicao looks the columns up that way and the map
        // is case-sensitive.
        for (int i = 0; i < res.columns.size(); ++i)
            m.insert(res.columns[i].name.toUpper(), l.value(i));
        if (!imprime && m.value(QStringLiteral("MATRICULA")).toString().trimmed() == inicial)
            imprime = true;
        if (!imprime)
            continue;
        comp.servidor(m);
        ++r.impressos;
    }
    for (const QString &linha : std::as_const(comp.linhas))
        r.dados += toCp1252(linha) + "\r\n";
    r.dados += saltoDePagina();
    return r;
}

} // namespace krd::reports
