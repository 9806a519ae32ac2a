#include "app/programa.h"

namespace krd {

Programa::Programa(const QStringList &argumentos) : m_configurado(m_janela.abreLinhaComando(argumentos)) {}

void Programa::inicia()
{
    m_janela.show();
    m_janela.mostraAcesso();
}

} // namespace krd
