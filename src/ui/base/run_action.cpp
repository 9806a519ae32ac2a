#include "ui/base/run_action.h"

#include "common/messages.h"
#include "data/texto_erro.h"

#include <QString>

#include <exception>

namespace krd {

bool runAction(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        Mensagem(6, TextoErro(e));
    } catch (...) {
        Mensagem(6, QStringLiteral("Erro inesperado na operação."));
    }
    return false;
}

} // namespace krd
