// Entry point of the payroll program.
#include "app/programa.h"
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
    krd::Programa programa(QApplication::arguments());
    if (!programa.configurado())
        return 1;
    programa.inicia();
    return app.exec();
}
