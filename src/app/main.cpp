// Entry point of the payroll program.
#include "app/principal_window.h"
#include "data/modulos.h"
#include "startup/credenciais.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Setting a user's password needs no window: it reads the password from the terminal.
    if (krd::PedeDefinicaoSenha(argc, argv)) {
        QCoreApplication linha(argc, argv);
        return krd::DefineSenhaLinhaComando(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KRDWin"));
    krd::ModulosDados modulos;
    TFrm_Principal janela;
    // A wrong installation setting has been told to the operator: nothing can be opened.
    if (!janela.abreLinhaComando(QApplication::arguments()))
        return 1;
    janela.show();
    // The launcher is the first window the operator works with.
    janela.mostraAcesso();
    return app.exec();
}
