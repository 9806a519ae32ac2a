#include "payroll/atualizacao_evento.h"

#include "payroll/calculo_p.h"
#include "payroll/codigos.h"
#include "payroll/mes_tabela_p.h"

#include "common/numberformat.h"
#include "data/principal.h"
#include "data/texto_erro.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/table.h"

#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <utility>

namespace krd {

AtualizacaoEventoMes::AtualizacaoEventoMes(ds::DataSet &folha, TPrincipal &principal)
    : m_folha(folha), m_principal(principal)
{
}

bool AtualizacaoEventoMes::leNumero(const QString &texto, double *numero)
{
    static const QRegularExpression comVirgula(QStringLiteral("^[+-]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    static const QRegularExpression comPonto(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    QString t = texto.trimmed();
    if (comVirgula.match(t).hasMatch())
        t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    else if (!comPonto.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (numero)
        *numero = v;
    return true;
}

QString AtualizacaoEventoMes::mensagemConcluido(const ResultadoAtualizacaoEvento &r)
{
    return QStringLiteral("Atualização de Evento concluído!! ") + QString::number(r.atualizacoes) +
           QStringLiteral(" Atualizações - Total = ") + formatFloat(u"#,##0.00", r.total);
}

ResultadoAtualizacaoEvento AtualizacaoEventoMes::executa(const QString &codigoEvento, TipoAtualizacao tipo,
                                                         double valorInformado)
{
    ResultadoAtualizacaoEvento r;
    const QString codigo = codigoEvento.trimmed();
    calculo::MesDaTabela mes(&m_folha, m_principal.AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM")));
    auto *tabela = dynamic_cast<ds::Table *>(&m_folha);
    xbase::Table *t = tabela ? tabela->engine() : nullptr;
    if (!t)
        throw ds::Error(QStringLiteral("A atualização de evento precisa do arquivo da folha do mês."));
    r.totalLinhas = t->recordCount();
    const int colunaMatricula = t->fieldIndex(QStringLiteral("MATRICULA"));
    struct Slot {
        int cod, valor;
    };
    QList<Slot> slots;
    for (int n : SlotEvento::numeros(m_principal.EventosEstendidos)) {
        const int cod = t->fieldIndex(SlotEvento::coluna("COD", n));
        const int valor = t->fieldIndex(SlotEvento::coluna("VALOR", n));
        if (cod >= 0 && valor >= 0)
            slots.append({cod, valor});
    }
    auto matricula = [&](int recno) {
        return colunaMatricula >= 0 ? t->value(recno, colunaMatricula).toString().trimmed() : QString();
    };

    // All or nothing: every row holding the event is held first, so that none is changed while one is
    // held elsewhere, and a stop or a failure puts back the rows already written.
    QList<int> linhas;
    QList<QList<QVariant>> antes;
    auto solta = [&] {
        for (int recno : std::as_const(linhas))
            t->unlockRecord(recno);
        m_folha.refresh();
    };
    auto desfaz = [&] {
        for (qsizetype i = antes.size() - 1; i >= 0; --i)
            if (!antes.at(i).isEmpty())
                t->update(linhas.at(i), antes.at(i));
        antes.clear();
        r.atualizacoes = r.linhasGravadas = 0;
        r.total = 0;
    };
    int recno = 0;
    try {
        if (!codigo.isEmpty())
            for (recno = 1; recno <= r.totalLinhas; ++recno) {
                if (t->isDeleted(recno))
                    continue;
                for (const Slot &s : std::as_const(slots))
                    if (t->value(recno, s.cod).toString().trimmed() == codigo) {
                        t->lockRecord(recno);
                        linhas.append(recno);
                        break;
                    }
            }
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            if (progresso)
                progresso(int(i), int(linhas.size()));
            recno = linhas.at(i);
            int atualizacoes = 0;
            double total = 0;
            // The values as the file holds them now, under the row's hold.
            QList<QVariant> anterior;
            t->modify(recno, [&](QList<QVariant> &valores) {
                anterior = valores;
                atualizacoes = 0;
                total = 0;
                for (const Slot &s : std::as_const(slots)) {
                    if (valores.at(s.cod).toString().trimmed() != codigo)
                        continue;
                    const double de = valores.at(s.valor).toDouble();
                    const double novo = tipo == TipoAtualizacao::Percentual ? de + de * valorInformado * 0.01
                                                                            : de + valorInformado;
                    valores[s.valor] = novo;
                    ++atualizacoes;
                    total += novo;
                }
            });
            antes.append(atualizacoes > 0 ? anterior : QList<QVariant>());
            r.linhasGravadas += atualizacoes > 0;
            r.atualizacoes += atualizacoes;
            r.total += total;
            if (interromper && interromper() && i + 1 < linhas.size()) {
                r.interrompido = true;
                desfaz();
                break;
            }
        }
    } catch (const std::exception &e) {
        r.erro = matricula(recno) + QStringLiteral(": ") + TextoErro(e);
        try {
            desfaz();
        } catch (const std::exception &d) {
            r.erro += QStringLiteral("\nNão foi possível desfazer a atualização: ") + TextoErro(d);
        }
    }
    solta();
    if (progresso && r.erro.isEmpty() && !r.interrompido)
        progresso(int(linhas.size()), int(linhas.size()));
    return r;
}

} // namespace krd
