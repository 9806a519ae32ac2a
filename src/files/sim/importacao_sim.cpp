/*
 * Reads the monthly text files of the SIM kinds back from a year's folder tree and stores their
 * lines in the KRDW9935 table. ImportacaoSIM checks the request and settles the base folder first;
 * importa then walks the twelve months, has leArquivoSIM split and check each file, and collects
 * the accepted ones in memory. Only after the last month does gravaArquivosLidos touch the table,
 * deleting and adding in one rewrite under exclusive use. ImportarArquivoSIM takes the same two
 * steps for a single file. A Recusa thrown while reading therefore leaves the table as it was.
 */
#include "files/sim/importacao_sim.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "files/armazem_linhas.h"
#include "files/sim/linha_sim.h"
#include "files/sim/sim_mensal.h"
#include "platform/shell/pathmap.h"
#include "platform/sql/connection.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace krd::files::sim {

// This is the order in which importa looks for a month's files. A kind added here also needs its
// number of key fields in tamanhoChaveSIM, which otherwise takes all the fields of the layout as
// the key.
const std::array<const char *, 9> TiposArquivoSIM = {"DA805", "AP951", "DS952", "RA953", "IR954",
                                                     "ER955", "CR956", "SR957", "FP958"};

namespace {

// Characters held by each of the columns C1 to C4, so a stored line has room for 4 x 250 = 1000.
constexpr int kPedaco = 250;
constexpr int kMaxLinhas = 999999; // LI has six digits

const QString kRegua = QString(70, QLatin1Char('-'));

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// A typed part of the folder tree stays one folder name.
bool parteValida(const QString &parte)
{
    // Both slashes are refused on every platform, and "." and ".." too, because the part is joined
    // into a path as it stands and would otherwise lead to another folder level.
    return !parte.isEmpty() && !parte.contains(QLatin1Char('/')) && !parte.contains(QLatin1Char('\\')) &&
           parte != QLatin1String(".") && parte != QLatin1String("..");
}

// The root's "SIM" folder when there is one, else the root; with a trailing separator.
QString pastaSIM(const QString &raiz)
{
    // The separator is added only when missing, since the absolute path of a file system root
    // already ends in one. With a folder "SIM" inside, "/dados" gives "/dados/SIM/"; without it,
    // "/dados/".
    QString r = QDir(raiz).absolutePath();
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    const QString sim = shell::resolveCase(r + QStringLiteral("SIM"));
    return QFileInfo(sim).isDir() ? sim + QLatin1Char('/') : r;
}

} // namespace

// The least length a line must have to hold its whole key: the widths of the key fields, one
// character between neighbours and two more for each text field. Three fields of widths 3, 4 and
// 6, the last one text, give 2 + 3 + 4 + 8 = 17.
int tamanhoChaveSIM(const QString &id)
{
    // The key fields of each kind: the agent and his act (AP951, DS952, RA953), the item (IR954, ER955), the
    // agent and the item (CR956, SR957), the allowance and the payroll up to their months.
    static const QHash<QString, int> campos = {
        {QStringLiteral("DA805"), 9}, {QStringLiteral("AP951"), 9},  {QStringLiteral("DS952"), 10},
        {QStringLiteral("RA953"), 11}, {QStringLiteral("IR954"), 4}, {QStringLiteral("ER955"), 4},
        {QStringLiteral("CR956"), 10}, {QStringLiteral("SR957"), 10}, {QStringLiteral("FP958"), 9}};
    const LayoutSIM &l = LayoutSIM::de(id);
    // The number of key fields is capped at the fields the layout has, so the loop below cannot
    // run past its end.
    const int n = int(std::min<qsizetype>(campos.value(id, int(l.campos.size())), l.campos.size()));
    int tamanho = n - 1;
    for (int i = 0; i < n; ++i)
        tamanho += l.campos.at(i).largura + (l.campos.at(i).forma == FormaSIM::Texto ? 2 : 0);
    return tamanho;
}

// Throws Recusa when the file cannot be read or has too many lines; a line with bad content is
// instead noted in `recusa`, and the caller decides what becomes of the file. An empty file gives
// no lines and no refusal.
ArquivoLido leArquivoSIM(const QString &id, const QString &am, const QString &caminho)
{
    ArquivoLido a{id, am, caminho, {}, {}, {}};
    QFile f;
    try {
        // A pipe or a device under an expected name is refused, never waited on.
        xbase::io::abreParaLeitura(f, caminho);
    } catch (const xbase::Error &e) {
        throw Recusa(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(nativo(caminho), e.message()));
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Recusa(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(nativo(caminho), f.errorString()));
    const QString texto = fromCp1252(bytes);
    // Lines end in CR LF, LF or CR; a last line without its end counts, an end at the file's end adds none.
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    while (inicio < n) {
        qsizetype fim = inicio;
        while (fim < n && texto[fim] != QLatin1Char('\r') && texto[fim] != QLatin1Char('\n'))
            ++fim;
        a.linhas << texto.mid(inicio, fim - inicio);
        // Checked after the append: 999999 lines pass, and the next one stops the reading before
        // its number outgrows LI.
        if (a.linhas.size() > kMaxLinhas)
            throw Recusa(
                QStringLiteral("O arquivo %1 tem mais de %2 linhas.").arg(nativo(caminho)).arg(kMaxLinhas));
        const QString &linha = a.linhas.constLast();
        // A line that is too long does not refuse the file. Its number, counted from 1, is kept so
        // that the summary can tell the operator that the line was cut.
        if (linha.size() > kCaracteresLinha)
            a.linhasLongas << int(a.linhas.size());
        // Only the first bad line is described, though the reading goes on to the end. The line
        // ends were split off already, so a control character found here, a tab included, lies
        // inside the line. An empty line between others is refused as well, being shorter than the
        // key.
        if (a.recusa.isEmpty()) {
            const auto controle = std::find_if(linha.cbegin(), linha.cend(), [](QChar ch) { return ch.unicode() < 0x20; });
            if (controle != linha.cend())
                a.recusa = QStringLiteral("Arquivo %1, linha %2: caracter de controle (código %3) na coluna %4; "
                                          "o arquivo não foi importado.")
                               .arg(nativo(caminho))
                               .arg(a.linhas.size())
                               .arg(controle->unicode())
                               .arg(controle - linha.cbegin() + 1);
            else if (const int chave = tamanhoChaveSIM(id); linha.size() < chave)
                a.recusa = QStringLiteral("Arquivo %1, linha %2: %3 caracteres, menos que os %4 da identificação "
                                          "do registro; o arquivo não foi importado.")
                               .arg(nativo(caminho))
                               .arg(a.linhas.size())
                               .arg(linha.size())
                               .arg(chave);
        }
        // CR LF counts as one end. In "A", CR, LF, "B" the scan stops at 1, moves on to 2, and the
        // next line starts at 3; without this step an empty line would appear between the two and
        // refuse the file.
        if (fim < n && texto[fim] == QLatin1Char('\r') && fim + 1 < n && texto[fim + 1] == QLatin1Char('\n'))
            ++fim;
        inicio = fim + 1;
    }
    return a;
}

// Stores the lines of all the files and returns how many were added. `apaga` tells by its AM
// whether a stored row goes; an empty function keeps them all.
int gravaArquivosLidos(sql::Connection &db, const std::function<bool(const QString &am)> &apaga,
                       const QList<ArquivoLido> &arquivos)
{
    QList<QList<QVariant>> linhas;
    for (const ArquivoLido &a : arquivos)
        for (qsizetype i = 0; i < a.linhas.size(); ++i) {
            const QString &l = a.linhas[i];
            // The values follow the order of `colunas` below, and both must change together. LI
            // restarts with each file, its first line being "000001". A line of 600 characters
            // fills C1 and C2, leaves 100 in C3 and nothing in C4.
            linhas.append({a.id, a.am, ArmazemLinhas::kDataImportada,
                           QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), l.mid(0, kPedaco),
                           l.mid(kPedaco, kPedaco), l.mid(2 * kPedaco, kPedaco),
                           l.mid(3 * kPedaco, kPedaco)});
        }
    // With a deletion asked for, the work goes on even without new lines, as the old rows must
    // still go.
    if (!apaga && linhas.isEmpty())
        return 0;
    const QString caminho = xbase::resolvePath(db.folder(), ArmazemLinhas::kTabela);
    if (!QFileInfo::exists(caminho))
        throw Recusa(
            QStringLiteral("A tabela %1 não existe na pasta do banco de dados.").arg(ArmazemLinhas::kTabela));
    // Repeats until the table opens for exclusive use or the operator gives up. The connection
    // lets go of its own tables on each turn, since they could stand in the way of that opening.
    // Only these two steps are retried; an error further down leaves the loop.
    for (;;) {
        std::unique_ptr<xbase::Table> t;
        try {
            db.releaseTables();
            t = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
        } catch (const xbase::Error &) {
            // In use by another workstation or window.
            if (Mensagem(6, QStringLiteral("Necessário Abertura Exclusiva!")) == 1)
                throw SilentAbort();
            continue;
        }
        // The values in the table's column order.
        const QStringList colunas = {QStringLiteral("ID"), QStringLiteral("AM"), QStringLiteral("DT"),
                                     QStringLiteral("LI"), QStringLiteral("C1"), QStringLiteral("C2"),
                                     QStringLiteral("C3"), QStringLiteral("C4")};
        // Maps each position in `colunas` to the column's place in the table, whose order may
        // differ: if LI is the table's first column, ordem[3] is 0. Table columns not named here
        // stay null in the new rows.
        QList<int> ordem;
        for (const QString &c : colunas) {
            const int i = t->fieldIndex(c);
            if (i < 0)
                throw xbase::Error(caminho, QStringLiteral("sem a coluna %1").arg(c));
            ordem << i;
        }
        QList<QList<QVariant>> registros;
        registros.reserve(linhas.size());
        for (const QList<QVariant> &l : linhas) {
            QList<QVariant> r(t->fields().size());
            for (int c = 0; c < colunas.size(); ++c)
                r[ordem[c]] = l[c];
            registros.append(std::move(r));
        }
        const int am = ordem[1];
        // The function answers true for a row to keep. Without `apaga` that is every row, so the
        // import only adds.
        t->rewrite([&](int recno) { return !apaga || !apaga(t->value(recno, am).toString()); }, registros);
        return int(linhas.size());
    }
}

// Deletes nothing and does not look for lines already stored for the kind and month. A refused
// file, which importa would only report, throws here.
int ImportarArquivoSIM(sql::Connection &db, const QString &ID, const QString &AM, const QString &NomeArquivo)
{
    const ArquivoLido a = leArquivoSIM(ID, AM, NomeArquivo);
    if (!a.recusa.isEmpty())
        throw Recusa(a.recusa);
    return gravaArquivosLidos(db, {}, {a});
}

ImportacaoSIM::ImportacaoSIM(sql::Connection &db, const PedidoImportacaoSIM &pedido)
    : m_db(db), m_pedido(pedido)
{
    // The checks run before any path is built, so the other methods can rely on single folder
    // names and a year of four digits.
    if (m_pedido.raiz.isEmpty() || !QFileInfo(m_pedido.raiz).isDir())
        throw Recusa(QStringLiteral("A unidade escolhida não tem pasta neste computador."));
    if (!parteValida(m_pedido.municipio))
        throw Recusa(
            QStringLiteral("Informe o código do município (TCM) na página do SIM, sem barras nem \"..\"."));
    if (!QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(m_pedido.ano).hasMatch())
        throw Recusa(QStringLiteral("Ano de trabalho inválido: %1").arg(m_pedido.ano));
    if (!parteValida(m_pedido.orgao))
        throw Recusa(QStringLiteral("Informe a pasta do órgão, sem barras nem \"..\"."));
    m_base = shell::resolveCase(pastaSIM(m_pedido.raiz) + m_pedido.municipio + QLatin1Char('/') +
                                m_pedido.ano + QLatin1Char('/') + m_pedido.orgao) +
             QLatin1Char('/');
}

QString ImportacaoSIM::pastaMes(int mes) const
{
    return shell::resolveCase(m_base + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))) +
           QLatin1Char('/');
}

// Judges by the month alone, whatever the row's kind or DT: for the year "2007" a row of "200703"
// goes. With `apagaTodos` the rows of other years go too.
bool ImportacaoSIM::apaga(const QString &am) const
{
    return m_pedido.apagaTodos || am.startsWith(m_pedido.ano);
}

// Counts the rows that a replacing import would delete, so its condition must stay in step with
// apaga().
int ImportacaoSIM::contaGravados() const
{
    sql::Statement st = m_db.prepare(
        m_pedido.apagaTodos
            ? QStringLiteral("SELECT COUNT(*) FROM \"KRDW9935.DBF\" KRDW9935")
            : QStringLiteral("SELECT COUNT(*) FROM \"KRDW9935.DBF\" KRDW9935 WHERE AM LIKE :AM"));
    if (!m_pedido.apagaTodos)
        st.bind(QStringLiteral("AM"), m_pedido.ano + QLatin1Char('%'));
    return st.next() ? st.value(0).toInt() : 0;
}

// Returns the summary for the operator. Missing folders and files are noted there and passed over;
// refused files are also listed in `m_recusados`, and the others are still imported. The summary
// is written before the table is, and reaches the caller only if the storing succeeds.
QStringList ImportacaoSIM::importa(bool substitui, const Progresso &progresso)
{
    QStringList resumo;
    QList<ArquivoLido> lidos;
    m_recusados.clear();
    for (int mes = 1; mes <= 12; ++mes) {
        const QString mm = QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'));
        const QString pasta = pastaMes(mes);
        resumo << kRegua << QStringLiteral("Lendo Diretório ") + nativo(pasta);
        if (!QFileInfo(pasta).isDir()) {
            resumo << QStringLiteral("Diretório não Existe ") + nativo(pasta);
        } else {
            resumo << kRegua;
            for (const char *tipo : TiposArquivoSIM) {
                const QString id = QLatin1String(tipo);
                const QString arquivo = shell::resolveCase(pasta + nomeArquivoSIM(id, m_pedido.ano + mm));
                if (progresso)
                    progresso(QStringLiteral("Importando Arquivo de ") + nativo(arquivo) +
                                  QStringLiteral(" ,    AGUARDE...."),
                              4, 20);
                if (!QFileInfo(arquivo).isFile()) {
                    resumo << nativo(arquivo) + QStringLiteral(" - Arquivo não Existe.");
                    continue;
                }
                ArquivoLido lido = leArquivoSIM(id, m_pedido.ano + mm, arquivo);
                if (!lido.recusa.isEmpty()) {
                    resumo << nativo(arquivo) + QStringLiteral(" - Arquivo NÃO Importado.") << QStringLiteral("    ") + lido.recusa;
                    m_recusados << lido.recusa;
                    continue;
                }
                lidos << std::move(lido);
                // `lido` has been moved from, so the summary reads the element in the list, which
                // stays put until the next file is added.
                const ArquivoLido &a = lidos.constLast();
                resumo << nativo(arquivo) + QStringLiteral(" - %1 Registros Importados.")
                                                .arg(a.linhas.size(), 5, 10, QLatin1Char('0'));
                for (int n : a.linhasLongas)
                    resumo << QStringLiteral("    Linha %1 com %2 caracteres: guardados os %3 primeiros.")
                                  .arg(n, 6, 10, QLatin1Char('0'))
                                  .arg(a.linhas[n - 1].size())
                                  .arg(kCaracteresLinha);
            }
        }
        resumo << QString();
    }
    if (substitui && progresso)
        progresso(QStringLiteral("Excluido Registros,    AGUARDE...."), 4, 15);
    // Left empty unless replacing, which gravaArquivosLidos takes as keeping every stored row.
    std::function<bool(const QString &)> apagados;
    if (substitui)
        apagados = [this](const QString &am) { return apaga(am); };
    gravaArquivosLidos(m_db, apagados, lidos);
    if (progresso)
        progresso(QString(), 3, 0);
    return resumo;
}

// The folder names found under the municipality's year, sorted by name, from which an `orgao` can
// be chosen. Blank or invalid parts give an empty list instead of a Recusa, as does a folder that
// does not exist.
QStringList ImportacaoSIM::orgaos(const QString &raiz, const QString &municipio, const QString &ano)
{
    if (raiz.isEmpty() || !parteValida(municipio) || !parteValida(ano))
        return {};
    return QDir(shell::resolveCase(pastaSIM(raiz) + municipio + QLatin1Char('/') + ano))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace krd::files::sim
