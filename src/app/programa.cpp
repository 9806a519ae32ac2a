#include "app/programa.h"

#include "registry/localizar_registros.h"

namespace krd {

Programa::Programa(const QStringList &argumentos) : m_configurado(m_janela.abreLinhaComando(argumentos))
{
    instalaLocalizadores();
}

void Programa::inicia()
{
    m_janela.show();
    m_janela.mostraAcesso();
}

} // namespace krd
