// The program as it starts: the data modules, then the main window, then the installation settings read from
// the command line. main() and the end-to-end tests start it the same way.
//
//   krd::Programa programa(QApplication::arguments());
//   if (!programa.configurado()) return 1;     // a wrong setting has been told to the operator
//   programa.inicia();                         // shows the main window and the launcher over it
//   return app.exec();
#pragma once

#include "app/principal_window.h"
#include "data/modulos.h"

#include <QStringList>

namespace krd {

class Programa {
public:
    explicit Programa(const QStringList &argumentos);

    bool configurado() const { return m_configurado; }
    TFrm_Principal &janela() { return m_janela; }
    // The main window, and the launcher over it: a database opens only through its login.
    void inicia();

private:
    ModulosDados m_modulos; // first made, last freed: the windows use them until they go
    TFrm_Principal m_janela;
    bool m_configurado;
};

} // namespace krd
