// Entry point of the payroll program.
#include "app/principal_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KRDWin"));
    TFrm_Principal janela;
    janela.abreLinhaComando(QApplication::arguments());
    janela.show();
    return app.exec();
}
