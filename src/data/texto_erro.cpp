/*
 * Picks the operator's message by the dynamic type of the exception, from the most specific case
 * to the plain text. The two record conflicts come ahead of the general engine errors, whose
 * wording would not tell the operator what to do next.
 */
#include "data/texto_erro.h"

#include "data/reserva_registro.h"

#include "platform/sql/connection.h"
#include "platform/xbase/table.h"

#include <QFileInfo>

namespace krd {

QString TextoErro(const std::exception &e)
{
    if (const auto *emUso = dynamic_cast<const xbase::RecordInUse *>(&e)) {
        // Looked up when the message is made, not when the hold was refused, so the holder may
        // have gone by then; an empty usuario selects the general wording.
        const BloqueioBanco::Detentor quem = ReservaRegistro::detentor(emUso->file(), emUso->record());
        return QStringLiteral("O registro %1 do arquivo %2 está sendo alterado %3.\n"
                              "Tente novamente quando a alteração terminar.")
            .arg(QString::number(emUso->record()), QFileInfo(emUso->file()).fileName(),
                 quem.usuario.isEmpty() ? QStringLiteral("em outra estação ou janela")
                                        : QStringLiteral("por ") + quem.descricao());
    }
    // The file name is filled in last, so a "%1" inside it would not be replaced.
    if (const auto *alterado = dynamic_cast<const sql::RowChanged *>(&e))
        return QStringLiteral("O registro %1 do arquivo %2 foi alterado em outra estação ou janela depois de "
                              "lido aqui.\nNada foi gravado: cancele a alteração e selecione o registro "
                              "novamente para ver o que está gravado agora.")
            .arg(alterado->recno())
            .arg(QFileInfo(alterado->table()).fileName());
    if (dynamic_cast<const xbase::Error *>(&e))
        return QStringLiteral("Erro ao ler ou gravar um arquivo de dados.\nDetalhe: ") + QString::fromUtf8(e.what());
    if (dynamic_cast<const sql::Error *>(&e))
        return QStringLiteral("Erro na consulta ao banco de dados.\nDetalhe: ") + QString::fromUtf8(e.what());
    return QString::fromUtf8(e.what());
}

} // namespace krd
