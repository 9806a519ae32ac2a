// A long operation running on the window thread (it lets events run between its steps, so the operator can
// still reach the windows). While one runs, the main window does not close under it: it asks whether to stop
// the operation, and closes once the operation has ended.
//
//   krd::OperacaoLonga emCurso([&] { interrompido = true; });   // how to ask this operation to stop
//   for (...) { ...; QCoreApplication::processEvents(); if (interrompido) break; }
#pragma once

#include <functional>

class QWidget;

namespace krd {

class OperacaoLonga {
public:
    explicit OperacaoLonga(std::function<void()> interrompe);
    ~OperacaoLonga();
    OperacaoLonga(const OperacaoLonga &) = delete;
    OperacaoLonga &operator=(const OperacaoLonga &) = delete;

    // The innermost operation running, or nullptr.
    static OperacaoLonga *emCurso();

    // Asks the operation to stop and `janela` to be closed once it has ended.
    void interrompeEFecha(QWidget *janela);

private:
    std::function<void()> m_interrompe;
    OperacaoLonga *m_anterior;
    QWidget *m_fechar = nullptr;
};

} // namespace krd
