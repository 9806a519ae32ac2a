#include "files/armazem_linhas.h"

#include "common/cp1252.h"
#include "common/messages.h"
#include "common/text.h"
#include "platform/sql/connection.h"
#include "platform/xbase/codepage.h"
#include "platform/xbase/readers.h"
#include "platform/xbase/table.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krd::files {

const QString ArmazemLinhas::kTabela = QStringLiteral("KRDW9935.DBF");
const QString ArmazemLinhas::kDataImportada = QStringLiteral("999999999999");

namespace {

constexpr int kPedaco = 250;
// Lines kept before they are written (about 2 MB of text).
constexpr int kLote = 1000;

// The hash of a key. Given a seed, Qt hashes with the processor's AES instructions where it has them, many
// bytes at a time; without one (0) it takes a slower general function. The keys stay in this process, so any
// fixed seed does.
quint32 hashDaChave(QStringView chave)
{
    return quint32(qHash(chave, size_t(0x9E3779B97F4A7C15u)));
}

} // namespace

QString ChavesLinhas::chave(const QString &linha) const
{
    QString fatia = CompletaDireita(linha.mid(m_inicio - 1, m_largura), m_largura);
    formaDaChave(fatia);
    return fatia;
}

const QString &ChavesLinhas::chaveDosBytes(QByteArrayView windows1252, QString &chave) const
{
    if (m_inicio < 1 || m_largura < 0)
        return chave = this->chave(fromCp1252(windows1252));
    // Only the key's characters are decoded, blanks past the line's end.
    chave.resize(m_largura);
    char16_t *o = reinterpret_cast<char16_t *>(chave.data());
    const xbase::CodePage &pagina = xbase::CodePage::cp1252();
    const unsigned char *b = reinterpret_cast<const unsigned char *>(windows1252.data());
    const qsizetype de = m_inicio - 1, ate = std::min<qsizetype>(windows1252.size(), de + m_largura);
    qsizetype i = de;
#if defined(__SSE2__)
    // Plain ASCII, most of a key, eight characters at a time.
    for (; i + 8 <= ate; i += 8, o += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + i));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    }
#endif
    for (; i < ate; ++i)
        *o++ = pagina.charOf(b[i]);
    std::fill(o, reinterpret_cast<char16_t *>(chave.data()) + chave.size(), u' ');
    formaDaChave(chave);
    return chave;
}

size_t ChavesLinhas::procura(QStringView chave, quint32 hash) const
{
    const size_t mascara = m_entradas.size() - 1;
    for (size_t i = hash & mascara;; i = (i + 1) & mascara) {
        const Entrada &e = m_entradas[i];
        if (e.lugar == 0)
            return i;
        const char16_t *k = m_texto.data() + (e.lugar & kLugar) - 1;
        if (e.hash == hash && *k == chave.size() && std::equal(chave.utf16(), chave.utf16() + chave.size(), k + 1))
            return i;
    }
}

int ChavesLinhas::marcas(QStringView chave) const
{
    const qsizetype l = lugar(chave);
    return l < 0 ? -1 : marcasEm(l);
}

qsizetype ChavesLinhas::lugar(QStringView chave) const
{
    if (m_quantas == 0)
        return -1;
    const size_t i = procura(chave, hashDaChave(chave));
    return m_entradas[i].lugar == 0 ? -1 : qsizetype(i);
}

int ChavesLinhas::adicionaMarcada(QStringView chave, int marcas)
{
    // A key is a slice of a line, never near these bounds.
    if (chave.size() > 0xFFFF || m_texto.size() + size_t(chave.size()) + 1 >= kLugar)
        throw std::length_error("line store key set too large");
    if (2 * (m_quantas + 1) > qsizetype(m_entradas.size()))
        redistribui(std::max<qsizetype>(2 * (m_quantas + 1), 16));
    const quint32 hash = hashDaChave(chave);
    Entrada &e = m_entradas[procura(chave, hash)];
    if (e.lugar != 0)
        return int(e.lugar >> kBitsLugar);
    e = {hash, quint32(m_texto.size() + 1) | (quint32(marcas & 3) << kBitsLugar)};
    m_texto.push_back(char16_t(chave.size()));
    m_texto.insert(m_texto.end(), chave.utf16(), chave.utf16() + chave.size());
    ++m_quantas;
    return -1;
}

bool ChavesLinhas::marca(QStringView chave, int marcas)
{
    if (m_quantas == 0)
        return false;
    Entrada &e = m_entradas[procura(chave, hashDaChave(chave))];
    if (e.lugar == 0)
        return false;
    e.lugar |= quint32(marcas & 3) << kBitsLugar;
    return true;
}

void ChavesLinhas::desmarca(int marcas)
{
    const quint32 mantidas = ~(quint32(marcas & 3) << kBitsLugar);
    for (Entrada &e : m_entradas)
        e.lugar &= mantidas;
}

void ChavesLinhas::reserve(qsizetype n)
{
    if (2 * n > qsizetype(m_entradas.size()))
        redistribui(2 * n);
    m_texto.reserve(size_t(n) * size_t(std::max(m_largura, 0) + 1));
}

void ChavesLinhas::redistribui(qsizetype entradas)
{
    size_t n = 16;
    while (n < size_t(entradas))
        n *= 2;
    std::vector<Entrada> antigas = std::exchange(m_entradas, std::vector<Entrada>(n));
    for (const Entrada &e : antigas)
        if (e.lugar != 0)
            for (size_t i = e.hash & (n - 1);; i = (i + 1) & (n - 1))
                if (m_entradas[i].lugar == 0) {
                    m_entradas[i] = e;
                    break;
                }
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
    m_modelo.clear();
    std::fill(std::begin(m_partes), std::end(m_partes), Parte{});
    std::string mes = m_branco;
    const char *bytes = nullptr;
    int n = 0;
    t->putText(mes.data(), m_campos[1], m_anoMes);
    t->textBytes(mes.data(), m_campos[1], bytes, n);
    m_mesArmazenado.assign(bytes, size_t(n));
    m_tabela = std::move(t);
    return *m_tabela;
}

ArmazemLinhas::Registros &ArmazemLinhas::tipoDe(const char *registro)
{
    // The rows of a kind come together: the last kind is compared before the map is searched.
    const char *id = nullptr;
    int n = 0;
    m_tabela->textBytes(registro, m_campos[0], id, n);
    if (!m_ultimoTipo || m_ultimoId.size() != size_t(n) || std::memcmp(m_ultimoId.data(), id, size_t(n)) != 0) {
        m_ultimoId.assign(id, size_t(n));
        m_ultimoTipo = &m_tipos[m_ultimoId];
    }
    return *m_ultimoTipo;
}

void ArmazemLinhas::le(int de, int ate)
{
    const xbase::Table &t = *m_tabela;
    // Of each record only its mark, kind and month are wanted, a few bytes at its start of a thousand: on a
    // local disk they are read through the map, which copies nothing, not in blocks, which would copy every
    // record whole.
    try {
        for (int r = de; r <= ate; ++r) {
            const char *registro = t.recordData(r);
            if (registro[0] == '*')
                continue;
            const char *am = nullptr;
            int n = 0;
            t.textBytes(registro, m_campos[1], am, n);
            tipoDe(registro).push_back(
                {r, size_t(n) == m_mesArmazenado.size() && std::memcmp(am, m_mesArmazenado.data(), size_t(n)) == 0});
        }
    } catch (...) {
        esquece(); // read whole again next time
        throw;
    }
}

void ArmazemLinhas::esquece()
{
    m_tipos.clear();
    m_lidos = -1;
    m_ultimoTipo = nullptr;
}

ArmazemLinhas::Registros *ArmazemLinhas::doTipo(const QString &id)
{
    descarrega();
    xbase::Table &t = tabela();
    const int n = t.recordCount();
    if (n < m_lidos) // packed since
        esquece();
    le(std::max(m_lidos, 0) + 1, n);
    m_lidos = n;
    std::string chave = m_branco;
    const char *bytes = nullptr;
    int tamanho = 0;
    try {
        t.putText(chave.data(), m_campos[0], id);
    } catch (const xbase::Error &) {
        return nullptr; // no row can hold it
    }
    t.textBytes(chave.data(), m_campos[0], bytes, tamanho);
    const auto it = m_tipos.find(std::string(bytes, size_t(tamanho)));
    return it == m_tipos.end() || it->second.empty() ? nullptr : &it->second;
}

int ArmazemLinhas::limpaTipo(const QString &id)
{
    Registros *tipo = doTipo(id);
    if (!tipo)
        return 0;
    QList<int> registros;
    for (const Registro &r : *tipo)
        if (r.doMes)
            registros.append(r.numero);
    m_tabela->setDeletedRows(registros, true);
    std::erase_if(*tipo, [](const Registro &r) { return r.doMes; });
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
    grava(id, li, linha, dt, nullptr);
}

void ArmazemLinhas::GravarLinhaSIM(const QString &id, const QString &li, std::string_view windows1252)
{
    grava(id, li, QString(), QString(), &windows1252);
}

bool ArmazemLinhas::poeBytes(char *registro, int parte, std::string_view bytes)
{
    if (m_partes[parte].length == 0) {
        const xbase::Table::FieldPlace f = m_tabela->fieldPlace(
            m_campos[4 + parte], xbase::FieldType::Character, xbase::FieldType::Character);
        m_partes[parte] = {f.offset, f.length};
    }
    // As putText() stores the same text: its blanks, at its end as well, and the rest of the field blank; the
    // blanks at its end cut only when it does not fit without them. The record is laid out from the model,
    // whose parts are blank: a part past the line's end stays as it is.
    if (bytes.empty())
        return true;
    const Parte &f = m_partes[parte];
    while (bytes.size() > size_t(f.length) && bytes.back() == ' ')
        bytes.remove_suffix(1);
    if (bytes.size() > size_t(f.length))
        return false;
    std::memcpy(registro + f.offset, bytes.data(), bytes.size());
    std::memset(registro + f.offset + bytes.size(), ' ', size_t(f.length) - bytes.size());
    return true;
}

const QString &ArmazemLinhas::momento()
{
    // The local time is worked out only when the minute turns: working it out costs microseconds a call (the
    // zone is looked up again each time). A clock of the store's own is asked for its day and time, which its
    // DT is made of; the system's clock for the time since the epoch, whose minute turns with the local one
    // (zones differ from it by whole minutes).
    if (m_relogio) {
        const QDateTime relogio = m_relogio();
        const QTime hora = relogio.time();
        const qint64 minuto = relogio.date().toJulianDay() * 1440 + hora.hour() * 60 + hora.minute();
        if (m_dt.isEmpty() || minuto != m_minuto) {
            m_minuto = minuto;
            m_dt = relogio.toString(QStringLiteral("ddMMyyyyHHmm"));
        }
    } else {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        const qint64 minuto = ms / 60000;
        if (m_dt.isEmpty() || minuto != m_minuto) {
            m_minuto = minuto;
            m_dt = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("ddMMyyyyHHmm"));
        }
    }
    return m_dt;
}

void ArmazemLinhas::grava(const QString &id, const QString &li, const QString &linha, const QString &dt,
                          const std::string_view *windows1252)
{
    const xbase::Table &t = tabela();
    const QString &quando = dt.isEmpty() ? momento() : dt;
    if (m_modelo.empty() || id != m_modeloId || quando != m_modeloDt) {
        std::string modelo = m_branco;
        t.putText(modelo.data(), m_campos[0], id);
        t.putText(modelo.data(), m_campos[1], m_anoMes);
        t.putText(modelo.data(), m_campos[2], quando);
        m_modelo = std::move(modelo);
        m_modeloId = id;
        m_modeloDt = quando;
    }
    if (m_pendentes.empty())
        m_pendentes.reserve(size_t(kLote) * m_branco.size() + 1); // the table adds its end mark
    // Laid out in place: a value the table refuses takes its record out again, the pending ones stay as they
    // were.
    const size_t inicio = m_pendentes.size();
    m_pendentes += m_modelo;
    try {
        char *r = m_pendentes.data() + inicio;
        t.putText(r, m_campos[3], li);
        const bool prontos = windows1252 && t.codePage() == 1252;
        QString texto; // of the bytes, made only when they are not stored as they are
        for (int i = 0; i < 4; ++i) {
            const size_t de = std::min(size_t(i) * kPedaco, prontos ? windows1252->size() : 0);
            if (prontos && poeBytes(r, i, windows1252->substr(de, kPedaco)))
                continue;
            if (windows1252 && texto.isNull())
                texto = fromCp1252(QByteArrayView(windows1252->data(), qsizetype(windows1252->size())));
            t.putText(r, m_campos[4 + i], QStringView(windows1252 ? texto : linha).mid(i * kPedaco, kPedaco));
        }
    } catch (...) {
        m_pendentes.resize(inicio);
        throw;
    }
    if (m_pendentes.size() >= size_t(kLote) * m_branco.size())
        descarrega();
}

void ArmazemLinhas::descarrega()
{
    if (m_pendentes.empty())
        return;
    xbase::Table &t = tabela();
    if (m_lidos < 0) {
        t.appendRecords(std::exchange(m_pendentes, {}));
        return;
    }
    // The kinds of the rows as they go, so that the table need not be read again.
    std::vector<Registros *> tipos;
    const size_t tamanho = m_branco.size();
    for (size_t i = 0; i < m_pendentes.size(); i += tamanho)
        tipos.push_back(&tipoDe(m_pendentes.data() + i));
    const int primeiro = t.appendRecords(std::exchange(m_pendentes, {}));
    le(m_lidos + 1, primeiro - 1); // another process's rows before ours
    for (size_t i = 0; i < tipos.size(); ++i)
        tipos[i]->push_back({primeiro + int(i), true});
    m_lidos = primeiro + int(tipos.size()) - 1;
}

ChavesLinhas ArmazemLinhas::chaves(const QString &id, int inicio, int largura, FormaChave forma)
{
    const Registros *registros = doTipo(id);
    const xbase::Table &t = *m_tabela;
    ChavesLinhas c(inicio, largura, std::move(forma));
    if (!registros)
        return c;
    c.reserve(qsizetype(registros->size()));
    // Only the key's characters are read of each line (they lie in its first part), blanks past its end.
    const char16_t *unicode =
        t.fieldPlace(m_campos[4], xbase::FieldType::Character, xbase::FieldType::Character).unicode;
    const int de = std::max(inicio, 1) - 1, ate = std::max(inicio - 1 + largura, de);
    QString fatia;
    for (const Registro &r : *registros) {
        const char *bytes = nullptr;
        int n = 0;
        t.textBytes(t.recordData(r.numero), m_campos[4], bytes, n);
        n = std::min(n, ate);
        fatia.resize(ate - de);
        char16_t *o = reinterpret_cast<char16_t *>(fatia.data());
        for (int i = de; i < n; ++i)
            *o++ = unicode[static_cast<unsigned char>(bytes[i])];
        std::fill(o, reinterpret_cast<char16_t *>(fatia.data()) + fatia.size(), u' ');
        c.formaDaChave(fatia);
        c.adiciona(fatia);
    }
    return c;
}

QStringList ArmazemLinhas::linhas(const QString &id)
{
    const Registros *registros = doTipo(id);
    if (!registros)
        return {};
    const xbase::Table &t = *m_tabela;
    const xbase::TextReader partes[] = {{t, m_campos[4]}, {t, m_campos[5]}, {t, m_campos[6]}, {t, m_campos[7]}};
    QStringList l;
    QString parte;
    for (const Registro &r : *registros) {
        const char *registro = t.recordData(r.numero);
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
    // Opened and read again when next used.
    m_tabela.reset();
    esquece();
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
