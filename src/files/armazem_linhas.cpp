#include "files/armazem_linhas.h"

#include "common/messages.h"
#include "common/text.h"
#include "platform/sql/connection.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <utility>

namespace krd::files {

const QString ArmazemLinhas::kTabela = QStringLiteral("KRDW9935.DBF");
const QString ArmazemLinhas::kDataImportada = QStringLiteral("999999999999");

namespace {

constexpr int kPedaco = 250;
// Lines kept before they are written (about 2 MB of text).
constexpr int kLote = 1000;

} // namespace

QString ChavesLinhas::chave(const QString &linha) const
{
    return chaveDaFatia(CompletaDireita(linha.mid(m_inicio - 1, m_largura), m_largura));
}

bool ChavesLinhas::adiciona(const QString &chave)
{
    const qsizetype antes = m_chaves.size();
    m_chaves.insert(chave);
    return m_chaves.size() != antes;
}

ArmazemLinhas::ArmazemLinhas(const Context &c) : ArmazemLinhas(*c.connection, c.anoMes(), c.relogio) {}

ArmazemLinhas::ArmazemLinhas(sql::Connection &db, const QString &anoMes, Relogio relogio)
    : m_db(db), m_anoMes(anoMes), m_relogio(std::move(relogio))
{
}

ArmazemLinhas::~ArmazemLinhas()
{
    try {
        descarrega();
    } catch (const std::exception &e) {
        qWarning("line store: %s", e.what());
    }
}

xbase::Table &ArmazemLinhas::tabela()
{
    if (m_tabela)
        return *m_tabela;
    const QString caminho = xbase::resolvePath(m_db.folder(), kTabela);
    auto t = xbase::Table::open(caminho, QFileInfo(caminho).isWritable() ? xbase::OpenMode::Shared
                                                                          : xbase::OpenMode::ReadOnly);
    static const char *const nomes[] = {"ID", "AM", "DT", "LI", "C1", "C2", "C3", "C4"};
    for (int i = 0; i < 8; ++i)
        if ((m_campos[i] = t->fieldIndex(QLatin1String(nomes[i]))) < 0)
            throw xbase::Error(caminho, QStringLiteral("sem a coluna %1").arg(QLatin1String(nomes[i])));
    m_branco = t->blankRecord();
    m_tabela = std::move(t);
    return *m_tabela;
}

int ArmazemLinhas::limpaTipo(const QString &id)
{
    descarrega();
    xbase::Table &t = tabela();
    // Through the index by kind alone, which the keys use too: one index of the table is built, not two. The
    // month is compared as stored.
    std::string mes = m_branco;
    t.putText(mes.data(), m_campos[1], m_anoMes);
    const char *esperado = nullptr, *am = nullptr;
    int n = 0, tamanho = 0;
    t.textBytes(mes.data(), m_campos[1], esperado, tamanho);
    QList<int> registros;
    for (const int r : t.find({m_campos[0]}, {id})) {
        t.textBytes(t.recordData(r), m_campos[1], am, n);
        if (n == tamanho && std::memcmp(am, esperado, size_t(n)) == 0)
            registros.append(r);
    }
    t.setDeletedRows(registros, true);
    return int(registros.size());
}

int ArmazemLinhas::limpaMes(const QStringList &ids)
{
    int n = 0;
    for (const QString &id : ids)
        n += limpaTipo(id);
    return n;
}

void ArmazemLinhas::GravarLinhaSIM(const QString &id, const QString &li, const QString &linha, const QString &dt)
{
    const xbase::Table &t = tabela();
    if (dt.isEmpty()) {
        const QDateTime agora = m_relogio ? m_relogio() : QDateTime::currentDateTime();
        const QTime h = agora.time();
        if (m_dt.isEmpty() || agora.date() != m_minuto.date() || h.hour() != m_minuto.time().hour() ||
            h.minute() != m_minuto.time().minute()) {
            m_minuto = agora;
            m_dt = agora.toString(QStringLiteral("ddMMyyyyHHmm"));
        }
    }
    // Laid out apart first: a value the table refuses leaves the pending records as they were.
    m_registro = m_branco;
    char *r = m_registro.data();
    t.putText(r, m_campos[0], id);
    t.putText(r, m_campos[1], m_anoMes);
    t.putText(r, m_campos[2], dt.isEmpty() ? m_dt : dt);
    t.putText(r, m_campos[3], li);
    for (int i = 0; i < 4; ++i)
        t.putText(r, m_campos[4 + i], QStringView(linha).mid(i * kPedaco, kPedaco));
    if (m_pendentes.empty())
        m_pendentes.reserve(size_t(kLote) * m_branco.size() + 1); // the table adds its end mark
    m_pendentes += m_registro;
    if (m_pendentes.size() >= size_t(kLote) * m_branco.size())
        descarrega();
}

void ArmazemLinhas::descarrega()
{
    if (m_pendentes.empty())
        return;
    tabela().appendRecords(std::exchange(m_pendentes, {}));
}

ChavesLinhas ArmazemLinhas::chaves(const QString &id, int inicio, int largura, FormaChave forma)
{
    descarrega();
    const xbase::Table &t = tabela();
    ChavesLinhas c(inicio, largura, std::move(forma));
    const QList<int> registros = t.find({m_campos[0]}, {id});
    c.reserve(registros.size());
    // Only the key's characters are read of each line (they lie in its first part), blanks past its end.
    const char16_t *unicode =
        t.fieldPlace(m_campos[4], xbase::FieldType::Character, xbase::FieldType::Character).unicode;
    const int de = std::max(inicio, 1) - 1, ate = std::max(inicio - 1 + largura, de);
    QString fatia;
    for (const int r : registros) {
        const char *bytes = nullptr;
        int n = 0;
        t.textBytes(t.recordData(r), m_campos[4], bytes, n);
        n = std::min(n, ate);
        fatia.resize(ate - de);
        char16_t *o = reinterpret_cast<char16_t *>(fatia.data());
        for (int i = de; i < n; ++i)
            *o++ = unicode[static_cast<unsigned char>(bytes[i])];
        std::fill(o, reinterpret_cast<char16_t *>(fatia.data()) + fatia.size(), u' ');
        c.adiciona(c.chaveDaFatia(fatia));
    }
    return c;
}

QStringList ArmazemLinhas::linhas(const QString &id)
{
    descarrega();
    const xbase::Table &t = tabela();
    const xbase::TextReader partes[] = {{t, m_campos[4]}, {t, m_campos[5]}, {t, m_campos[6]}, {t, m_campos[7]}};
    QStringList l;
    QString parte;
    for (const int r : t.find({m_campos[0]}, {id})) {
        const char *registro = t.recordData(r);
        // Every part but the last holds its whole 250 characters; a line never ends in a blank.
        QString linha;
        for (int i = 0; i < 4; ++i)
            if (partes[i].read(registro, parte) && !parte.trimmed().isEmpty())
                linha = CompletaDireita(linha, i * kPedaco) + parte;
        while (linha.endsWith(u' '))
            linha.chop(1);
        l << linha;
    }
    return l;
}

bool ArmazemLinhas::compacta(const Progresso &progresso)
{
    descarrega();
    // Opened again when next used.
    m_tabela.reset();
    const QString caminho = xbase::resolvePath(m_db.folder(), kTabela);
    for (int tentativa = 1; tentativa <= tentativas; ++tentativa) {
        if (progresso)
            progresso(QStringLiteral("Aguarde %1").arg(tentativa), 5, 0);
        try {
            m_db.releaseTables();
            auto tabela = xbase::Table::open(caminho, xbase::OpenMode::Exclusive);
            tabela->pack();
            return true;
        } catch (const std::exception &) {
            // Held elsewhere (another workstation or window): tried again a few times.
        }
        if (tentativa < tentativas && esperaMs > 0)
            QThread::msleep(ulong(esperaMs));
    }
    Mensagem(4, QStringLiteral("A tabela KRDW9935.DBF está em uso em outra estação ou janela e não pôde ser "
                               "compactada. As linhas excluídas já não contam; serão retiradas do arquivo na "
                               "próxima compactação."));
    return false;
}

} // namespace krd::files
