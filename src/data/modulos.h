// The program's data modules, created once at start-up in the order they depend on (DM first, whose connection
// the others share) and freed in the reverse order, with the links between them set.
#pragma once

#include <QString>
#include <memory>

class TDM;
class TDM_Cad;
class TDM_Apollo;
class TDMProc;
class TDM_FILTRO;
class TDM_GeraArquivo;

namespace krd {

class ModulosDados {
public:
    ModulosDados();
    ~ModulosDados();
    ModulosDados(const ModulosDados &) = delete;
    ModulosDados &operator=(const ModulosDados &) = delete;

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TDM_Cad> m_cad;
    std::unique_ptr<TDM_Apollo> m_apollo;
    std::unique_ptr<TDMProc> m_proc;
    std::unique_ptr<TDM_FILTRO> m_filtro;
    std::unique_ptr<TDM_GeraArquivo> m_geraArquivo;
};

// Points the existing data modules at a database folder: DM's connection and the tables of the others.
// Throws what the connection throws when the folder cannot be opened.
void ApontaModulos(const QString &pasta);
// After a change of working month: the data modules' datasets opened on the former month are closed and get
// their designed texts back, so that their next open follows the new month.
void SegueMesDosModulos();

} // namespace krd
