/*
 * Writes the nine SIM tables out as fixed text files, one per kind and month of the working year,
 * in a folder tree by court code, year, and body and unit. The constructor settles that folder or
 * refuses; exporta then checks all tables and columns before it writes, builds each line field by
 * field and lets the critique log decide whether it goes out. Months with a payroll items file are
 * also copied to the operator's folder and the shared drive. Copy failures gather in the result,
 * which resumoExportacaoSIM words for the operator.
 */
#include "files/sim/exportacao_sim.h"

#include "common/errors.h"
#include "data/principal.h"
#include "files/criticas.h"
#include "files/geracao.h"
#include "files/sim/linha_sim.h"
#include "files/sim/sim_mensal.h"
#include "common/torvantxt.h"
#include "platform/shell/pathmap.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace krd::files {

namespace {

// A table's line: the kind's line of the direct route where the two routes lay it out alike; the public
// agents carry the weekly hours after the position's group, the extinct items' code is quoted and the
// suspensions' document type is two characters wide.
LayoutSIM layoutTabela(const char *tipo, const char *id)
{
    LayoutSIM l = LayoutSIM::de(QLatin1String(id));
    l.id = QLatin1String(tipo);
    // Index 22 counts from 0, so the weekly hours become the 23rd field, the place of CARHORSEMA
    // in the AP column list. Moving either one alone would pair later values with the wrong
    // fields.
    if (l.id == QLatin1String("AP"))
        l.campos.insert(22, {"CARGA HORÁRIA SEMANAL do Agente Público", 2, FormaSIM::Numero});
    else if (l.id == QLatin1String("ER"))
        l.campos[2].forma = FormaSIM::Texto;
    else if (l.id == QLatin1String("SR"))
        l.campos[0].largura = 2;
    return l;
}

// Column i of `colunas` supplies field i of `layout`; only this order links the two.
struct TipoTabela {
    QString tipo;        // "AP"
    QString id;          // the direct route's kind, which names the file ("AP951")
    LayoutSIM layout;
    QStringList colunas; // the table's columns, in the line's order
};

// Builds the kinds from three shared column beginnings, for agents, items and payrolls. The
// layouts are left empty in the list and filled by the loop at the end, which also compares them
// with the columns.
QList<TipoTabela> criaTipos()
{
    const QStringList agente = {"TPDOCUMENT", "CDTCMCE",    "DTVERORCA",  "CDORGAO",   "CDUNIDADE",
                                "CDCPFAGENT", "FRMINGRESS", "TIPOVINCUL", "NUEXPENOME"};
    const QStringList item = {"TPDOCUMENT", "CDTCMCE",    "CDITEMREMU", "TPITEMREMU", "DEITEMREMU",
                              "TIPOAMPARO", "NUMEAMPARO", "DATAAMPARO", "DTPBAMPARO", "NUDECRETO",
                              "DTDECRETO",  "DTPBDECRET", "CLASSIITEM"};
    const QStringList folha = {"TPDOCUMENT", "CDTCMCE", "DTVERORCA", "CDORGAO", "CDUNIDADE", "DTCOMPFPAG",
                               "TPFOPAGAME", "DTEMISFPAG"};
    QList<TipoTabela> t = {
        {"AP", "AP951", {},
         agente + QStringList{"TPEXPENOME", "DTEXPENOME", "TIPOAMPARO", "NUMEAMPARO", "DATAAMPARO", "DTPBAMPARO",
                              "DTPOSSE",    "MATRMUNICI", "SITUAFUNCI", "REGIMEJURI", "REGIMEPREV", "CODCBO",
                              "CDCARGAGEN", "CARHORSEMA", "NUIDENTAGE", "SGORGEXAGE", "TITELEIAGE", "STCIVILAGE",
                              "GRINSTRAGE", "SEXOAGENTE", "NOMEAGENTE", "NOMEMAE",    "NOMEPAI",    "ENDEREAGEN",
                              "FONEAGENTE", "DTNASCAGEN"}},
        {"DS", "DS952", {},
         agente + QStringList{"NUEXPEDESL", "TPDESLIGA", "TPEXPEDESL", "DTEXPEDESL", "DTPBEXDESL", "CDCPFPENSI",
                              "NOMEPENSIO", "ENDEREPENS", "FONEPENSIO"}},
        {"RA", "RA953", {},
         agente + QStringList{"NUEXPEDESL", "NUEXPEREIN", "TPREINGRES", "TPEXPEREIN", "DTEXPEREIN", "DTPBEXREIN",
                              "TIPOAMPARO", "NUMEAMPARO", "DATAAMPARO", "DTPBAMPARO"}},
        {"IR", "IR954", {}, item},
        {"ER", "ER955", {}, item},
        {"CR", "CR956", {},
         agente + QStringList{"CDITEMREMU", "NUEXPECONS", "TPEXPECONS", "DTEXPECONS", "DTPBEXCONS"}},
        {"SR", "SR957", {},
         agente + QStringList{"CDITEMREMU", "NUMEXPSUSP", "TIPEXPSUSP", "DATEXPSUSP", "PUBEXPSUSP"}},
        {"FP", "FP958", {}, folha + QStringList{"DTREFEDOCU", "TTPROVORCA", "TTDEDUCOES", "TTPROVEXTR"}},
        {"AF", "AF959", {},
         folha + QStringList{"CDCPFAGENT", "FRMINGRESS", "TIPOVINCUL", "NUEXPENOME", "CDITEMREMU", "VLITEMREMU",
                             "CLASSIITEM"}},
    };
    for (TipoTabela &k : t) {
        k.layout = layoutTabela(k.tipo.toLatin1().constData(), k.id.toLatin1().constData());
        // Only the counts are compared. Two columns swapped within a list would pass, so their
        // order has to be kept by hand.
        if (k.layout.campos.size() != k.colunas.size())
            throw std::logic_error("SIM table columns and line fields differ for " + k.tipo.toStdString());
    }
    return t;
}

// The nine kinds in the order they are written.
const QList<TipoTabela> &tipos()
{
    // Built on the first call. If criaTipos throws, the static stays unset and the next call
    // builds it again.
    static const QList<TipoTabela> t = criaTipos();
    return t;
}

// The amount columns, which textoCampo writes through ValorSIM whether the table stores them as a
// number or as text.
bool ehValor(const QString &coluna)
{
    return coluna == QLatin1String("TTPROVORCA") || coluna == QLatin1String("TTDEDUCOES") ||
           coluna == QLatin1String("TTPROVEXTR") || coluna == QLatin1String("VLITEMREMU");
}

// An empty text passes, so a blank value in a numeric field is not reported as "não é numérico"; a
// caller that needs digits must also test the length, as the constructor does for the year.
bool soDigitos(const QString &s)
{
    for (QChar ch : s)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// A typed or stored code that becomes one folder of the tree.
bool nomeDePasta(const QString &s)
{
    // A separator would add a level to the tree, and "." or ".." would lead to another folder than
    // the one meant.
    return !s.isEmpty() && !s.contains(u'/') && !s.contains(u'\\') && s != QLatin1String(".") &&
           s != QLatin1String("..");
}

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// One of the nine tables, read once: its exported columns and its live records by month.
struct TabelaLida {
    std::unique_ptr<xbase::Table> tabela;
    // Field indexes in the table, in the order of TipoTabela::colunas.
    QList<int> campos;
    // Stays -1 when the table has no CDCPFAGENT; the record's heading in the log then goes without
    // a CPF.
    int cpf = -1;
    // Keyed by the trimmed AM, such as "202403". The record numbers are in table order, without
    // the deleted ones.
    QHash<QString, QList<int>> porMes;
};

// The text a column gives the line; false, with the critique text, when the stored value cannot be read
// or, for a bare field, is not a number.
bool textoCampo(const xbase::Table &t, int recno, int campo, const QString &coluna, const CampoSIM &c,
                QString &out, QString &erro)
{
    const QString nome = QString::fromUtf8(c.nome);
    QVariant v;
    // An unreadable value is turned into a critique text here, so it costs its own line and not
    // the whole run.
    try {
        v = t.value(recno, campo);
    } catch (const xbase::Error &) {
        erro = nome + QStringLiteral(" com valor ilegível na tabela (") + coluna + u')';
        return false;
    }
    const xbase::FieldDef &def = t.fields().at(campo);
    if (ehValor(coluna)) {
        double valor = 0;
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            bool ok = true;
            // The C locale reads a point as the decimal mark whatever the operator's settings are.
            // A blank text skips the conversion and counts as 0.
            if (!s.isEmpty())
                valor = QLocale::c().toDouble(s, &ok);
            if (!ok) {
                erro = nome + QStringLiteral(" não é numérico: ") + s;
                return false;
            }
        } else {
            valor = v.toDouble();
        }
        out = ValorSIM(valor);
        // An empty answer is taken as an amount too large for the field, and the critique shows
        // the number itself.
        if (out.isEmpty()) {
            erro = nome + QStringLiteral(" não cabe no arquivo: ") + QString::number(valor, 'f', 2);
            return false;
        }
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        out = DataSIM(v.toDate());
        break;
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // With no decimals in the field definition the number is rounded to an integer, so 12.0
        // gives "12" with no point that a numeric field would refuse.
        out = def.decimals > 0 ? QString::number(v.toDouble(), 'f', def.decimals)
                               : QString::number(std::llround(v.toDouble()));
        break;
    case QMetaType::Bool:
        out = v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        break;
    default:
        out = v.toString();
        // Only trailing blanks go. A leading one stays, so " 12" in a numeric field is refused by
        // the test below.
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
    }
    // The test asks for digits alone: "-5" and "1.50" are refused in a numeric field too.
    if (c.forma == FormaSIM::Numero && !soDigitos(out)) {
        erro = nome + QStringLiteral(" não é numérico: ") + out;
        return false;
    }
    return true;
}

// Copies `arquivos` into the folder `destino` (a local folder), each under its name, replacing a former one;
// `mostrado` is the folder as the operator knows it.
void copia(const QStringList &arquivos, const QString &destino, const QString &mostrado, ResultadoExportacaoSIM &r)
{
    for (const QString &a : arquivos) {
        const QString nome = QFileInfo(a).fileName();
        const QString alvo = QDir(destino).filePath(nome);
        bool feito = false;
        // An empty `destino` or one that is no folder does not stop the copy. Each file then ends
        // up in `falhas`, which is how callers report a target they could not reach.
        if (!destino.isEmpty() && QFileInfo(destino).isDir()) {
            QFile f(a);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                try {
                    xbase::io::writeFile(alvo, bytes, xbase::io::Acesso::Sigiloso);
                    // readAll does not tell a read error by what it returns, so the file is asked
                    // afterwards; a copy made from a partial read counts as a failure.
                    feito = f.error() == QFileDevice::NoError;
                } catch (const xbase::Error &) {
                }
            }
        }
        if (feito)
            ++r.copiados;
        else
            r.falhas << QStringLiteral("Erro ao copiar ") + nativo(a) + QStringLiteral(" para ") + mostrado + nome;
    }
}

} // namespace

// Looks up the court code in TAB_TRCE, then the body and unit of the entity, and checks these and
// the year as folder names. A Recusa here comes before anything has been created or written.
// `contexto.connection` must be set.
ExportacaoSIM::ExportacaoSIM(const Context &contexto, const OpcoesExportacaoSIM &opcoes) : c(contexto), o(opcoes)
{
    const QString mostrado = nativo(o.raiz + QStringLiteral("/EXE/TAB_TRCE.DBF"));
    const QString exe = shell::resolveCase(QDir(o.raiz).filePath(QStringLiteral("EXE")));
    // An empty root is not resolved at all, and ends in the same refusal as a table that is not
    // there.
    const QString caminho = o.raiz.isEmpty() ? QString() : xbase::resolvePath(exe, QStringLiteral("TAB_TRCE.DBF"));
    if (caminho.isEmpty() || !xbase::Table::exists(caminho))
        throw Recusa(QStringLiteral("Arquivo ") + mostrado + QStringLiteral(" não encontrado"));
    {
        const auto t = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        const int cod = t->fieldIndex(QStringLiteral("COD"));
        const int trib = t->fieldIndex(QStringLiteral("CD_TRIB"));
        bool achou = false;
        // Record numbers start at 1 and the first live match wins. A table without COD or CD_TRIB,
        // or a blank município, leaves `achou` false and is refused as a code not found.
        for (int r = 1; cod >= 0 && trib >= 0 && !achou && r <= t->recordCount(); ++r)
            if (!t->isDeleted(r) && !o.municipio.trimmed().isEmpty() &&
                t->value(r, cod).toString().trimmed() == o.municipio.trimmed()) {
                m_tribunal = t->value(r, trib).toString().trimmed();
                achou = true;
            }
        if (!achou)
            throw Recusa(QStringLiteral("Código do TRIBUNAL não encontrado para o código ") + o.municipio +
                         QStringLiteral(" do municipio"));
    }

    const sql::Result entidade =
        c.connection->select(QStringLiteral("SELECT DESCRICAO FROM \"KRDD9903.DBF\" Entidade "
                                            "WHERE Entidade.CODIGO = :CODIGO"),
                             {{QStringLiteral("CODIGO"), c.entityCode}});
    const QString descricao = entidade.rows.isEmpty() ? QString() : entidade.rows.first().value(0).toString();
    // An entity with "PREFEITURA" in its description has the fixed folder "AAAA". Another one
    // joins two codes from LOTACAO, the first from a code ending in "000" and the second from one
    // that does not; with no rows each is "01", which gives "0101".
    if (descricao.toUpper().contains(QLatin1String("PREFEITURA"))) {
        m_orgaoUnidade = QStringLiteral("AAAA");
    } else {
        auto primeiro = [this](const char *condicao) {
            const sql::Result r = c.connection->select(
                QStringLiteral("SELECT LOTACAO.CODORGAO FROM \"KRDW9906.DBF\" LOTACAO WHERE (LOTACAO.CODORGAO <> "
                               "\"XX\") AND (") +
                QLatin1String(condicao) + u')');
            return r.rows.isEmpty() ? QStringLiteral("01") : r.rows.first().value(0).toString().trimmed();
        };
        m_orgaoUnidade = primeiro("LOTACAO.CODIGO LIKE \"%000\"") + primeiro("LOTACAO.CODIGO NOT LIKE \"%000\"");
    }

    // A record found with a blank CD_TRIB passes the search above and is refused here.
    if (!nomeDePasta(m_tribunal))
        throw Recusa(QStringLiteral("Código do TRIBUNAL inválido (") + m_tribunal +
                     QStringLiteral(") para o código ") + o.municipio + QStringLiteral(" do municipio"));
    if (!nomeDePasta(m_orgaoUnidade))
        throw Recusa(QStringLiteral("Código do órgão e da unidade inválido para nome de pasta: ") + m_orgaoUnidade);
    if (c.year.size() != 4 || !soDigitos(c.year))
        throw Recusa(QStringLiteral("Ano de trabalho inválido: ") + c.year);
}

// The path ends in a slash, so exporta can append the month directly: SIM/court/2024/0101/ and
// then "03/".
QString ExportacaoSIM::pastaOrgao() const
{
    return shell::resolveCase(QDir(o.raiz).filePath(QStringLiteral("SIM/") + m_tribunal + u'/' + c.year + u'/' +
                                                    m_orgaoUnidade)) +
           u'/';
}

// Problems with the tables or a month's folder throw and end the run, while refused lines and
// failed copies are counted in the result and the run goes on. A throw in the month loop leaves
// the files of earlier months in place.
ResultadoExportacaoSIM ExportacaoSIM::exporta()
{
    if (!c.criticas)
        throw std::logic_error("SIM export without a critique log");
    if (o.pasta.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Informe a pasta das tabelas do SIM."));

    // Every table and column first: nothing is written from a table the court's program laid out otherwise.
    std::vector<TabelaLida> tabelas;
    QStringList faltam;
    for (const TipoTabela &k : tipos()) {
        const QString caminho = xbase::resolvePath(o.pasta, k.tipo + QStringLiteral(".DBF"));
        if (!xbase::Table::exists(caminho)) {
            // Missing tables are gathered so that one message names them all; a table with missing
            // columns is refused at once with its own list.
            faltam << k.tipo + QStringLiteral(".DBF");
            continue;
        }
        TabelaLida t;
        t.tabela = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
        QStringList semColuna;
        for (const QString &coluna : k.colunas) {
            t.campos << t.tabela->fieldIndex(coluna);
            if (t.campos.constLast() < 0)
                semColuna << coluna;
        }
        const int am = t.tabela->fieldIndex(QStringLiteral("AM"));
        // AM is not written to a line, but without it no record could be given to a month.
        if (am < 0)
            semColuna << QStringLiteral("AM");
        if (!semColuna.isEmpty())
            throw Recusa(QStringLiteral("A tabela ") + nativo(caminho) + QStringLiteral(" não tem as colunas: ") +
                         semColuna.join(QStringLiteral(", ")));
        t.cpf = t.tabela->fieldIndex(QStringLiteral("CDCPFAGENT"));
        for (int r = 1; r <= t.tabela->recordCount(); ++r) {
            if (t.tabela->isDeleted(r))
                continue;
            QString mes;
            try {
                mes = t.tabela->value(r, am).toString().trimmed();
            } catch (const xbase::Error &) {
                continue; // a month that cannot be read is no month of the year
            }
            // Only the year is tested. A month such as "202413" is kept in the map but has no use,
            // since the loop below asks for 01 to 12.
            if (mes.startsWith(c.year))
                t.porMes[mes] << r;
        }
        tabelas.push_back(std::move(t));
    }
    // This must stay before the month loop: tables and kinds are paired by index there, and a
    // table skipped above would shift those after it.
    if (!faltam.isEmpty())
        throw Recusa(QStringLiteral("Tabelas do SIM não encontradas na pasta ") + o.pasta + QStringLiteral(": ") +
                     faltam.join(QStringLiteral(", ")));

    ResultadoExportacaoSIM r;
    r.pastaOrgao = pastaOrgao();
    Critica critica(*c.criticas, true, true, OpcoesCritica{50, 50, true, false});
    critica.abreBloco(u'-', 50, {{QStringLiteral("EXPORTAÇÃO DAS TABELAS DO SIM"), 50}}, 50);
    critica.linha(nativo(r.pastaOrgao));
    c.progress(QStringLiteral(" Iniciando Exportação das Tabelas do SIM ... Aguarde!!!"), 1, 12);

    for (int m = 1; m <= 12; ++m) {
        // Two digits with a leading zero: month 3 gives "03", and with the year "202403", the form
        // AM must have to match.
        const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        const QString am = c.year + mm;
        const QString pastaMes = r.pastaOrgao + mm + u'/';
        // The folder is made for each month, even one without rows. A failure ends the export,
        // since no file could be written there.
        if (!QDir().mkpath(pastaMes))
            throw FileError(QStringLiteral("Não foi possível criar a pasta ") + nativo(pastaMes));
        c.progress(QStringLiteral("Exportando ") + nativo(pastaMes), 5, m);

        QStringList escritos;
        QList<int> semArquivo; // kinds of the month that left no file
        bool agentesDaFolha = false;
        for (qsizetype i = 0; i < tipos().size(); ++i) {
            const TipoTabela &k = tipos().at(i);
            TabelaLida &t = tabelas[std::size_t(i)];
            const QList<int> registros = t.porMes.value(am);
            const QString arquivo = pastaMes + nomeArquivoSIM(k.id, am);
            // No file is opened for a kind without rows, so a former one stays untouched until the
            // step after the kinds decides on it.
            if (registros.isEmpty()) {
                semArquivo << int(i);
                continue;
            }
            TTorvanTXT txt;
            txt.AbrirArquivo(arquivo);
            LinhaSIM linha(k.layout);
            for (int recno : registros) {
                QString cabecalho = k.tipo + u' ' + am + QStringLiteral(" - Registro ") + QString::number(recno);
                if (t.cpf >= 0) {
                    // The CPF only serves the heading. One that cannot be read is left out here
                    // and reported with its field by textoCampo below.
                    try {
                        cabecalho += QStringLiteral(" / CPF: ") + t.tabela->value(recno, t.cpf).toString().trimmed();
                    } catch (const xbase::Error &) {
                    }
                }
                critica.abreRegistro(cabecalho);
                // The same LinhaSIM serves all records of the file, so it is cleared first; a
                // field that fails below would otherwise still hold the former record's value.
                linha.limpa();
                for (qsizetype f = 0; f < k.colunas.size(); ++f) {
                    const CampoSIM &campo = k.layout.campos.at(f);
                    QString valor, erro;
                    // A field that fails does not stop the loop, so the log lists all the faults
                    // of the record at once. LinhaSIM numbers its fields from 1, hence the added
                    // one.
                    if (!textoCampo(*t.tabela, recno, t.campos.at(f), k.colunas.at(f), campo, valor, erro))
                        critica.GravarCritica(1, erro);
                    else if (campo.forma == FormaSIM::Texto)
                        linha.texto(int(f) + 1, valor);
                    else
                        linha.numero(int(f) + 1, valor);
                }
                QStringList erros;
                const QString texto = linha.monta(&erros);
                for (const QString &e : erros)
                    critica.GravarCritica(1, e);
                // Called after both the field errors and those of monta have been logged, since it
                // decides on the record as a whole. A refused line is counted and the next record
                // follows.
                if (!critica.fechaRegistro(QStringLiteral("<<<<<<<<<<<<<<<< LINHA NÃO EXPORTADA >>>>>>>>>>>>>>>>"))) {
                    ++r.recusados;
                    continue;
                }
                // The size is set from each line's own length, and the text then fills it from
                // position 1.
                txt.DefinirTamanho(int(texto.size()));
                txt.NovaLinha();
                txt.IncluirTexto(texto, 1, int(texto.size()));
                txt.GravarLinha();
                txt.clearProblems();
                critica.registroGravado();
            }
            // Kept aside and added to the totals only if the file is concluded, so a kind that
            // leaves no file adds no lines.
            const int gravadas = txt.linhasGravadas();
            if (concluiArquivo(txt, arquivo, true)) {
                escritos << arquivo;
                r.arquivos << arquivo;
                r.linhas[k.tipo] += gravadas;
                agentesDaFolha = agentesDaFolha || k.tipo == QLatin1String("AF");
            } else {
                semArquivo << int(i);
            }
        }
        // A month exported again holds only what the tables hold now: a former file of a kind without rows
        // would otherwise be copied along with the new ones. Months without rows keep their files.
        if (!escritos.isEmpty())
            for (int i : semArquivo) {
                // The name is built just as when writing, from the kind's id and the month, so it
                // hits the file of a former run. Failing to delete it is reported but does not
                // stop the export.
                const QString antigo = pastaMes + nomeArquivoSIM(tipos().at(i).id, am);
                if (QFileInfo::exists(antigo) && !QFile::remove(antigo))
                    r.falhas << QStringLiteral("Erro ao apagar ") + nativo(antigo);
            }
        // Without an AF file the month is not copied anywhere: its files stay in the export tree
        // only.
        if (!agentesDaFolha)
            continue;
        if (!o.pastaDestino.trimmed().isEmpty()) {
            // Two forms of one folder: `destino` is the local path to write to, and `mostrado`
            // keeps what the operator typed for the messages.
            const QString destino = shell::pathMap().toLocal(o.pastaDestino.trimmed());
            QString mostrado = nativo(o.pastaDestino.trimmed());
            // copia appends the file name straight to this text, so it has to end in a separator.
            if (!mostrado.endsWith(QDir::separator()))
                mostrado += QDir::separator();
            copia(escritos, destino, mostrado, r);
        }
        if (o.integracaoAtiva) {
            const QString compartilhado =
                QStringLiteral("S:\\") + m_tribunal + u'\\' + c.year + u'\\' + m_orgaoUnidade + u'\\' + mm + u'\\';
            QString destino;
            // When S: is not mapped, or its folder cannot be made, `destino` is left empty. copia
            // then records a failure for each file, so the operator learns that the shared copy is
            // missing.
            if (shell::pathMap().isMapped(u'S')) {
                destino = shell::pathMap().toLocal(compartilhado);
                if (!destino.isEmpty() && !QDir().mkpath(destino))
                    destino.clear();
            }
            copia(escritos, destino, compartilhado, r);
        }
    }
    critica.fechaBloco();
    c.progress(QString(), 3, 0);
    return r;
}

OpcoesExportacaoSIM opcoesExportacaoSIM(const Context &contexto, const QString &pastaTabelas)
{
    OpcoesExportacaoSIM o;
    o.pasta = pastaTabelas;
    o.pastaDestino = contexto.selection.sim.PastaDestinoSIM;
    // Without the main form the root stays empty, which the ExportacaoSIM constructor answers with
    // a refusal.
    if (Frm_Principal) {
        const QString raiz = Frm_Principal->ParametrosAcesso[3];
        // The fourth access parameter names the root when it is filled, and goes through the path
        // map; otherwise the program's own root folder is taken as it is.
        o.raiz = raiz.isEmpty() ? Frm_Principal->PastaRaiz : shell::pathMap().toLocal(raiz);
        // Characters 3 to 6 of the parameter: "ab1234" gives "1234", the code looked up in
        // TAB_TRCE.
        o.municipio = Frm_Principal->ParametrosAcesso[4].mid(2, 4);
        o.integracaoAtiva = Frm_Principal->IntegracaoAtiva;
    }
    return o;
}

// Copies files already written, by the same copia as the export, with a result of its own for the
// count and failures. The text it returns is for the operator: the count, then one line per
// failure.
QString copiaArquivosSIM(const QStringList &arquivos, const QString &pastaDestino)
{
    if (pastaDestino.trimmed().isEmpty())
        return QStringLiteral("Pasta de cópia dos arquivos não informada: nenhuma cópia feita.");
    ResultadoExportacaoSIM r;
    const QString destino = shell::pathMap().toLocal(pastaDestino.trimmed());
    QString mostrado = nativo(pastaDestino.trimmed());
    if (!mostrado.endsWith(QDir::separator()))
        mostrado += QDir::separator();
    copia(arquivos, destino, mostrado, r);
    QString s = QStringLiteral("Arquivos copiados para %1: %2").arg(mostrado).arg(r.copiados);
    for (const QString &f : std::as_const(r.falhas))
        s += u'\n' + f;
    return s;
}

QString resumoExportacaoSIM(const ResultadoExportacaoSIM &r, const QString &pastaDestino)
{
    // `linhas` holds a count for each kind of table, summed over the months, so the total adds up
    // the kinds.
    int linhas = 0;
    for (int n : r.linhas)
        linhas += n;
    QString s = QStringLiteral("\n\nArquivos do SIM (.CPF) em %1: %2 arquivo(s), %3 linha(s)")
                    .arg(nativo(r.pastaOrgao))
                    .arg(r.arquivos.size())
                    .arg(linhas);
    if (r.recusados > 0)
        s += QStringLiteral("\nLinhas não exportadas: %1 (veja as críticas)").arg(r.recusados);
    if (pastaDestino.trimmed().isEmpty())
        s += QStringLiteral("\nPasta de cópia dos arquivos não informada: nenhuma cópia feita.");
    else
        s += QStringLiteral("\nArquivos copiados: %1").arg(r.copiados);
    constexpr int kMostradas = 10;
    // Shows the first ten failures and counts the rest, as a lost target gives one for each file:
    // with 12 failures the last line says "... e mais 2 falha(s).".
    for (qsizetype i = 0; i < r.falhas.size() && i < kMostradas; ++i)
        s += u'\n' + r.falhas.at(i);
    if (r.falhas.size() > kMostradas)
        s += QStringLiteral("\n... e mais %1 falha(s).").arg(r.falhas.size() - kMostradas);
    return s;
}

} // namespace krd::files
