/*
 * Keeps the state of a login and ties it to the folder lock, the data modules' connection and the
 * observer that hears of changes. Opening takes the lock before the modules touch the folder;
 * closing disconnects them before letting the lock go. Each setter stays silent when the value is
 * the same. An exclusive operation borrows the session's lock when both are on the same folder.
 */
#include "data/sessao.h"

#include "data/dm.h"
#include "data/modulos.h"
#include "data/principal.h"

#include <QDir>

#include <stdexcept>

namespace krd {

namespace {

QString comSeparador(const QString &pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')))
        return pasta;
    return pasta + QLatin1Char('/');
}

} // namespace

Sessao::~Sessao()
{
    if (m_aberta && DM)
        DM->desconectaBanco();
}

bool Sessao::abre(const QString &pasta, const QString &usuario, QString *motivo)
{
    // A former session is closed first, so a refusal below leaves nothing of it open.
    fecha();
    const QString alvo = QDir(pasta).absolutePath();
    if (!m_bloqueio.adquire(alvo, BloqueioBanco::Compartilhado, usuario, motivo))
        return false;
    try {
        if (DM)
            ApontaModulos(alvo);
    } catch (const std::exception &e) {
        m_bloqueio.libera();
        if (motivo)
            *motivo = QStringLiteral("Não foi possível abrir o banco de dados %1\n%2")
                          .arg(alvo, QString::fromUtf8(e.what()));
        return false;
    }
    m_usuario = usuario;
    m_aberta = true;
    // Comes last, so that an observer told of the folder already finds the session open and its
    // user set.
    setPasta(alvo);
    return true;
}

void Sessao::fecha()
{
    if (m_aberta && DM)
        DM->desconectaBanco();
    // Cleared before mudaMes below, which would otherwise make the disconnected modules follow an
    // empty month.
    m_aberta = false;
    m_bloqueio.libera();
    m_usuario.clear();
    setMeses({});
    mudaMes(QString());
    setAno(QString());
    setPasta(QString());
}

void Sessao::setPasta(const QString &pasta)
{
    const QString nova = comSeparador(pasta);
    // Compared with the separator added: "/db" and "/db/" count as the same folder and give no
    // second notice.
    if (m_pasta == nova)
        return;
    m_pasta = nova;
    avisa(Mudanca::Pasta);
}

void Sessao::setMeses(const QStringList &codigos)
{
    if (m_meses == codigos)
        return;
    m_meses = codigos;
    avisa(Mudanca::Meses);
}

void Sessao::mudaMes(const QString &codigo)
{
    if (m_mes == codigo)
        return;
    m_mes = codigo;
    // Queries and tables opened on the former month reopen on the new one when next used.
    if (m_aberta)
        SegueMesDosModulos();
    avisa(Mudanca::Mes);
}

void Sessao::setAno(const QString &ano)
{
    if (m_ano == ano)
        return;
    m_ano = ano;
    avisa(Mudanca::Ano);
}

sql::Connection &Sessao::conexao() const
{
    if (!DM)
        throw std::logic_error("os módulos de dados não foram criados");
    return DM->DB_KRD;
}

Sessao *SessaoAtual()
{
    return Frm_Principal ? &Frm_Principal->sessao() : nullptr;
}

OperacaoExclusiva::OperacaoExclusiva(const QString &pasta, const QString &usuario)
{
    const QString alvo = QDir(pasta).absolutePath();
    Sessao *s = SessaoAtual();
    // Both sides pass through absolutePath because pasta() ends in a separator and alvo does not.
    if (s && s->aberta() && s->bloqueio().ativo() && QDir(s->pasta()).absolutePath() == alvo) {
        if (s->bloqueio().modo() == BloqueioBanco::Exclusivo) {
            m_ativa = true; // an operation inside another one: the outer one lowers the lock
            return;
        }
        m_ativa = s->bloqueio().altera(BloqueioBanco::Exclusivo, &m_motivo);
        if (m_ativa)
            m_daSessao = &s->bloqueio();
        return;
    }
    m_ativa = m_propria.adquire(alvo, BloqueioBanco::Exclusivo,
                                usuario.isEmpty() && s ? s->usuario() : usuario, &m_motivo);
}

OperacaoExclusiva::~OperacaoExclusiva()
{
    // Set only by the object that raised the session's lock; a nested one, a refused one or one
    // with its own lock leaves it null and lowers nothing.
    if (m_daSessao)
        m_daSessao->altera(BloqueioBanco::Compartilhado);
}

} // namespace krd
