// Reports kept for the life of the selection window (RelatorioRetido): one holder per report class, each
// empty or holding one report object with whatever it owns. The command that produces such a report keeps it
// here; the window, when it closes, frees the one of its kind. Every other report frees itself after its
// preview (RelatorioAutoLiberado) and is never held.
#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace krd::reports {

class HeldReports {
public:
    // Keeps `objeto` in the holder of `classe`, freeing what it held.
    void retem(const QString &classe, std::shared_ptr<void> objeto);
    bool retido(const QString &classe) const;
    // The class whose held report the window of `tipo` frees when it closes (Tag chooses between the two
    // 13th-salary sheets); empty when the kind holds none.
    static QString classForKind(const QString &tipo, int tag);
    // Frees the held report of the kind and empties its holder; returns the class freed, or empty when the
    // holder was already empty or the kind holds none.
    QString releaseForKind(const QString &tipo, int tag);

private:
    QHash<QString, std::shared_ptr<void>> m_retidos;
};

// The program's holders.
HeldReports &heldReports();

} // namespace krd::reports
