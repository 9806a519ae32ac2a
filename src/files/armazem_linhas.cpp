#include "files/armazem_linhas.h"

#include "common/messages.h"
#include "common/text.h"
#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QThread>

namespace krd::files {

const QString ArmazemLinhas::kTabela = QStringLiteral("KRDW9935.DBF");
const QString ArmazemLinhas::kDataImportada = QStringLiteral("999999999999");

namespace {

constexpr int kPedaco = 250;

} // namespace

QString ChavesLinhas::chave(const QString &linha) const
{
    const QString fatia = CompletaDireita(linha.mid(m_inicio - 1, m_largura), m_largura);
    return m_forma ? m_forma(fatia) : fatia;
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

ArmazemLinhas::~ArmazemLinhas() = default;

int ArmazemLinhas::limpaTipo(const QString &id)
{
    return m_db.exec(QStringLiteral("DELETE FROM \"KRDW9935.DBF\" KRDW9935 WHERE (AM = :AM) AND (ID = :ID)"),
                     {{QStringLiteral("AM"), m_anoMes}, {QStringLiteral("ID"), id}});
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
    if (!m_insert)
        m_insert = std::make_unique<sql::Statement>(
            m_db.prepare(QStringLiteral("INSERT INTO \"KRDW9935.DBF\" (ID, AM, DT, LI, C1, C2, C3, C4) "
                                        "VALUES (:ID, :AM, :DT, :LI, :C1, :C2, :C3, :C4)")));
    const QDateTime agora = m_relogio ? m_relogio() : QDateTime::currentDateTime();
    sql::Statement &st = *m_insert;
    st.reset();
    st.bind(QStringLiteral("ID"), id);
    st.bind(QStringLiteral("AM"), m_anoMes);
    st.bind(QStringLiteral("DT"), dt.isEmpty() ? agora.toString(QStringLiteral("ddMMyyyyHHmm")) : dt);
    st.bind(QStringLiteral("LI"), li);
    static const QString nomes[] = {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"),
                                    QStringLiteral("C4")};
    for (int i = 0; i < 4; ++i)
        st.bind(nomes[i], linha.mid(i * kPedaco, kPedaco));
    st.next();
}

ChavesLinhas ArmazemLinhas::chaves(const QString &id, int inicio, int largura, FormaChave forma)
{
    ChavesLinhas c(inicio, largura, std::move(forma));
    sql::Statement st =
        m_db.prepare(QStringLiteral("SELECT C1 FROM \"KRDW9935.DBF\" KRDW9935 WHERE ID = :ID"));
    st.bind(QStringLiteral("ID"), id);
    while (st.next())
        c.adiciona(c.chave(st.value(0).toString()));
    return c;
}

QStringList ArmazemLinhas::linhas(const QString &id)
{
    QStringList l;
    sql::Statement st = m_db.prepare(
        QStringLiteral("SELECT C1, C2, C3, C4 FROM \"KRDW9935.DBF\" KRDW9935 WHERE ID = :ID"));
    st.bind(QStringLiteral("ID"), id);
    while (st.next()) {
        // Every part but the last holds its whole 250 characters; a line never ends in a blank.
        QString linha;
        for (int i = 0; i < 4; ++i) {
            const QString parte = st.value(i).toString();
            if (!parte.trimmed().isEmpty())
                linha = CompletaDireita(linha, i * kPedaco) + parte;
        }
        while (linha.endsWith(u' '))
            linha.chop(1);
        l << linha;
    }
    return l;
}

bool ArmazemLinhas::compacta(const Progresso &progresso)
{
    // Our statement keeps the table registered; it is prepared again when next used.
    m_insert.reset();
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
