// Sessao: what a login opens, owned in one place — the database folder, the working month and year, the user,
// the SQL connection every data module shares, and the session's shared hold of the database-folder lock.
//
// The main window (TPrincipal) holds the program's session; everything else reaches it through
// krd::SessaoAtual() (or Frm_Principal->sessao()), never through a copy of its own:
//
//   krd::Sessao *s = krd::SessaoAtual();
//   sql::Connection &c = s->conexao();           // DM->DB_KRD, open while the session is
//   s->mudaMes("FEV");                           // the window, the data modules and the state follow
//
// Operations on the whole database (month opening, closing, year-end closing, restore) raise the session's hold
// to exclusive for their duration through OperacaoExclusiva; the raise is refused while another workstation
// is logged in (it holds the lock shared), and a login is refused while another workstation runs such an
// operation.
#pragma once

#include "data/bloqueio_banco.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sql {
class Connection;
}

namespace krd {

class Sessao {
public:
    // What changed, for the window that shows it.
    enum class Mudanca { Pasta, Meses, Mes, Ano };

    Sessao() = default;
    ~Sessao();
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    // Opens the session on a database folder for `usuario`: takes the folder's lock shared and points the data
    // modules (when the program has created them) at the folder. Returns false with the operator's message in
    // `motivo` when another workstation holds the lock exclusively or the folder cannot be opened; the session
    // is then closed.
    bool abre(const QString &pasta, const QString &usuario, QString *motivo = nullptr);
    // Closes the connection, releases the lock and forgets folder, user and months.
    void fecha();
    // A login opened this session and it has not been closed since.
    bool aberta() const { return m_aberta; }

    // The database folder, with a trailing separator; empty without one.
    QString pasta() const { return m_pasta; }
    void setPasta(const QString &pasta);
    QString usuario() const { return m_usuario; }

    // The months opened in the folder, in order, and the working month (a code of that list or empty).
    const QStringList &meses() const { return m_meses; }
    void setMeses(const QStringList &codigos);
    QString mes() const { return m_mes; }
    // Changes the working month: the observers (the window) and the data modules follow.
    void mudaMes(const QString &codigo);
    // The working year, four digits.
    QString ano() const { return m_ano; }
    void setAno(const QString &ano);

    // The connection of the data modules (DM->DB_KRD). Throws std::logic_error when the program created no
    // data modules.
    sql::Connection &conexao() const;
    // The session's hold of the folder's lock (shared while the session is open).
    BloqueioBanco &bloqueio() { return m_bloqueio; }

    // Called after each change (the main window shows the state).
    std::function<void(Mudanca)> aoMudar;

private:
    void avisa(Mudanca m)
    {
        if (aoMudar)
            aoMudar(m);
    }

    QString m_pasta;
    QString m_usuario;
    QStringList m_meses;
    QString m_mes;
    QString m_ano;
    bool m_aberta = false;
    BloqueioBanco m_bloqueio;
};

// The program's session (the main window's); nullptr before the main window exists.
Sessao *SessaoAtual();

// The lock of the database folder raised to exclusive for one operation on the whole database, and lowered
// back when the object goes. Inside an open session on `pasta` it raises the session's own shared hold (a
// second lock object of the same process would conflict with it); otherwise it takes a lock of its own.
//
//   krd::OperacaoExclusiva operacao(pasta);
//   if (!operacao.ativa()) { Mensagem(6, operacao.motivo()); return; }
class OperacaoExclusiva {
public:
    explicit OperacaoExclusiva(const QString &pasta, const QString &usuario = QString());
    ~OperacaoExclusiva();
    OperacaoExclusiva(const OperacaoExclusiva &) = delete;
    OperacaoExclusiva &operator=(const OperacaoExclusiva &) = delete;

    bool ativa() const { return m_ativa; }
    // The operator's message when the lock was refused (names the holder).
    QString motivo() const { return m_motivo; }

private:
    BloqueioBanco *m_daSessao = nullptr;
    BloqueioBanco m_propria;
    bool m_ativa = false;
    QString m_motivo;
};

} // namespace krd
