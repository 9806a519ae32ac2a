#include "payroll/atualizacao_evento.h"

#include "payroll/calculo_p.h"
#include "payroll/codigos.h"
#include "payroll/mes_tabela_p.h"

#include "common/numberformat.h"
#include "data/principal.h"

#include <QRegularExpression>

#include <cmath>
#include <exception>

namespace krd {

using calculo::numero;
using calculo::texto;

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
    ds::DataSet &f = m_folha;
    const QList<int> slots = SlotEvento::numeros(m_principal.EventosEstendidos);
    r.totalLinhas = f.recordCount();

    int feitos = 0;
    for (f.first(); !f.eof(); f.next()) {
        if (progresso)
            progresso(feitos, r.totalLinhas);
        ++feitos;
        int atualizacoes = 0;
        double total = 0;
        try {
            for (int n : slots) {
                const QString colunaValor = SlotEvento::coluna("VALOR", n);
                if (codigo.isEmpty() || texto(&f, SlotEvento::coluna("COD", n)) != codigo)
                    continue;
                const double antes = numero(&f, colunaValor);
                const double novo = tipo == TipoAtualizacao::Percentual
                                        ? antes + antes * valorInformado * 0.01
                                        : antes + valorInformado;
                if (f.state() == ds::State::Browse)
                    f.edit();
                f.fieldByName(colunaValor)->setValue(novo);
                ++atualizacoes;
                total += novo;
            }
            if (f.state() == ds::State::Edit) {
                f.post();
                ++r.linhasGravadas;
            }
        } catch (const std::exception &e) {
            if (f.state() == ds::State::Edit || f.state() == ds::State::Insert)
                f.cancel();
            r.erro =
                texto(&f, QStringLiteral("MATRICULA")) + QStringLiteral(": ") + QString::fromUtf8(e.what());
            break;
        }
        r.atualizacoes += atualizacoes;
        r.total += total;
        if (interromper && interromper()) {
            r.interrompido = feitos < r.totalLinhas;
            if (r.interrompido)
                break;
        }
    }
    if (progresso && r.erro.isEmpty() && !r.interrompido)
        progresso(feitos, r.totalLinhas);
    return r;
}

} // namespace krd
