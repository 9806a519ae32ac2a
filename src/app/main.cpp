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
    janela.abreLinhaComando(QApplication::arguments());
    janela.show();
    // The launcher is the first window the operator works with; "--pasta" opens a folder without it.
    if (janela.acessoPendente())
        janela.mostraAcesso();
    return app.exec();
}
