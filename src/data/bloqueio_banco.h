// BloqueioBanco: the lock of a whole database folder, taken by the operations that work on the whole database
// (month opening, closing, year-end closing, backup, restore) so that no other workstation changes it
// meanwhile.
//
//   krd::BloqueioBanco bloqueio;
//   QString motivo;
//   if (!bloqueio.adquire(pasta, krd::BloqueioBanco::Exclusivo, usuario, &motivo)) {
//       Frm_Principal->Mensagem(6, motivo);      // names the holder
//       return;
//   }
//   ...                                          // released by the destructor or libera()
//
// The lock is an OFD lock (fcntl F_OFD_SETLK) on the file "KRDWIN.LCK" of the folder: it follows the open
// file, so two objects conflict even inside one process, and the system drops it when the holder dies,
// whatever the file still says. The exclusive holder writes "user|host|pid|ISO time" into the file so that a
// refused workstation can name it; the text is cleared on release. A shared lock (a session working in the
// folder) writes nothing; an exclusive request refused by shared holders says that other workstations are
// connected. The file itself is left in the folder.
#pragma once

#include <QDateTime>
#include <QString>

namespace krd {

class BloqueioBanco {
public:
    enum Modo { Compartilhado, Exclusivo };

    // Who holds the exclusive lock, as written in the lock file.
    struct Detentor {
        QString usuario;
        QString maquina;
        qint64 pid = 0;
        QDateTime inicio;
        // "USUARIO na estação MAQUINA desde dd/MM/yyyy hh:mm" (the parts known).
        QString descricao() const;
    };

    // The holder's line "user|host|pid|ISO time" for `usuario` in this process, and its reading (an empty
    // usuario when the line is no such text). Other holds that name their holder write the same line.
    static QByteArray textoDetentor(const QString &usuario);
    static Detentor leDetentor(const QByteArray &linha);

    static constexpr char kArquivo[] = "KRDWIN.LCK";

    BloqueioBanco() = default;
    ~BloqueioBanco();
    BloqueioBanco(const BloqueioBanco &) = delete;
    BloqueioBanco &operator=(const BloqueioBanco &) = delete;

    // Takes the lock of `pasta` (never waits). Returns false when another holder refuses it or the lock file
    // cannot be opened; `motivo` (when given) then receives the message for the operator. An object already
    // holding a lock releases it first. `usuario` is the name written for an exclusive lock.
    // `arquivo` names another lock file of the folder, for a hold on a part of the database (a SIM month);
    // the message for a refusal is then the caller's (detentor()).
    bool adquire(const QString &pasta, Modo modo, const QString &usuario, QString *motivo = nullptr,
                 const QString &arquivo = QString::fromLatin1(kArquivo));
    // Changes the mode of the held lock (a session's shared lock raised for a long operation and lowered
    // after it); false with `motivo` when others refuse it, the lock then staying as it was.
    bool altera(Modo modo, QString *motivo = nullptr);
    void libera();
    // Lets the lock go leaving the holder's text in the file: the next exclusive holder learns that this one
    // stopped before its end (interrompido()).
    void abandona();
    // When the exclusive lock was taken: the holder whose text was still in the file, one that died or
    // stopped before its end (an empty usuario: none).
    const Detentor &interrompido() const { return m_interrompido; }

    bool ativo() const { return m_fd >= 0; }
    Modo modo() const { return m_modo; }

    // The holder named by the lock file of `pasta`; an empty usuario when none is written.
    static Detentor detentor(const QString &pasta, const QString &arquivo = QString::fromLatin1(kArquivo));
    // The operator's message for a refusal by `d` (an empty usuario: shared holders).
    static QString mensagemRecusa(const Detentor &d);

private:
    bool trava(Modo modo, QString *motivo);
    void escreveDetentor();
    void limpaDetentor();

    int m_fd = -1;
    Modo m_modo = Compartilhado;
    QString m_pasta;
    QString m_arquivo;
    QString m_usuario;
    Detentor m_interrompido;
};

} // namespace krd
