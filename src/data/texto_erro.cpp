#include "data/texto_erro.h"

#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

namespace krd {

QString TextoErro(const std::exception &e)
{
    if (dynamic_cast<const xbase::Error *>(&e))
        return QStringLiteral("Erro ao ler ou gravar um arquivo de dados.\nDetalhe: ") + QString::fromUtf8(e.what());
    if (dynamic_cast<const sql::Error *>(&e))
        return QStringLiteral("Erro na consulta ao banco de dados.\nDetalhe: ") + QString::fromUtf8(e.what());
    return QString::fromUtf8(e.what());
}

} // namespace krd
