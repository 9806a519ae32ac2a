#include "data/modulos.h"

#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/dm_filtro.h"
#include "data/dm_gera_arquivo.h"
#include "data/dmproc.h"

namespace krd {

ModulosDados::ModulosDados()
    : m_dm(std::make_unique<TDM>()), m_cad(std::make_unique<TDM_Cad>(m_dm->DB_KRD)),
      m_apollo(std::make_unique<TDM_Apollo>(m_dm->DB_KRD)), m_proc(std::make_unique<TDMProc>(m_dm->DB_KRD)),
      m_filtro(std::make_unique<TDM_FILTRO>(m_dm->DB_KRD)), m_geraArquivo(std::make_unique<TDM_GeraArquivo>())
{
    m_apollo->PessoalCalculo = &m_cad->ApolloTabPessoalDOS;
    m_apollo->CargoMantido = &m_cad->ApolloTabCargosDOS;
    m_filtro->Lotacoes = &m_dm->Qry_Lotacao;
}

ModulosDados::~ModulosDados()
{
    m_geraArquivo.reset();
    m_filtro.reset();
    m_proc.reset();
    m_apollo.reset();
    m_cad.reset();
    m_dm.reset();
}

void ApontaModulos(const QString &pasta)
{
    DM->conectaBanco(pasta);
    if (DM_Apollo)
        DM_Apollo->setPastaDados(pasta);
    if (DM_Cad)
        DM_Cad->setPastaDados(pasta);
    if (DMProc)
        DMProc->setPastaDados(pasta);
}

void SegueMesDosModulos()
{
    if (DM)
        DM->segueMes();
    if (DM_Cad)
        DM_Cad->segueMes();
}

} // namespace krd
