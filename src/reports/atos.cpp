#include "reports/atos.h"

#include "common/dates.h"
#include "common/messages.h"
#include "common/numberformat.h"
#include "data/dm.h"
#include "data/dm_filtro.h"
#include "kinds/registro.h"
#include "platform/dataset/dataset.h"
#include "reports/contratos.h"
#include "selection/estado_selecao.h"

#include <QLocale>

namespace krd::reports {

namespace {

QString texto(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = d.findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

QDate data(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = d.findField(QString::fromLatin1(nome));
    return f && !f->isNull() ? f->asDate() : QDate();
}

QString extenso(const QDate &d)
{
    return d.isValid() ? dataPorExtenso(d) : QString();
}

std::optional<double> numeroDigitado(const QString &texto)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    const double v = br.toDouble(texto.trimmed(), &ok);
    if (ok)
        return v;
    const double semMilhar = br.toDouble(QString(texto.trimmed()).remove(u'.'), &ok);
    return ok ? std::optional<double>(semMilhar) : std::nullopt;
}

} // namespace

QStringList camposAto(TipoAto t)
{
    QStringList c;
    for (const char *n : kCamposEntidadeServidor)
        c << QString::fromLatin1(n);
    c << QStringLiteral("N_PORTARIA") << QStringLiteral("DIA_SAIDA") << QStringLiteral("DIA_RETORNO")
      << QStringLiteral("QTD_DIARIAS") << QStringLiteral("VALOR_DIARIA") << QStringLiteral("VALOR_TOTAL")
      << QStringLiteral("VALOR_TOTAL_EXT") << QStringLiteral("TITULORESP_CONTRATANTE")
      << QStringLiteral("RESP_CONTRATANTE") << QStringLiteral("MOTIVO") << QStringLiteral("DATA")
      << QStringLiteral("DATA_PORTARIA");
    if (t == TipoAto::Portaria)
        c << QStringLiteral("ATO_NOMEACAO");
    c << QStringLiteral("SETOR_CONTRATADO") << QStringLiteral("CLASSIF") << QStringLiteral("CLASSIF2");
    if (t == TipoAto::Diaria)
        c << QStringLiteral("DTEXPRG_CONTRATADO");
    return c;
}

std::optional<double> totalDiarias(const QString &quantidade, const QString &valor)
{
    const std::optional<double> q = numeroDigitado(quantidade);
    const std::optional<double> v = numeroDigitado(valor);
    if (!q || !v)
        return std::nullopt;
    return roundTo(*q * *v, 2);
}

bool confereAto(TipoAto t, const selection::OpcoesDocumento &o, QString *erro)
{
    if (!o.MaskEditIniSaidaPort.trimmed().isEmpty() && !o.DataPortaria.isValid())
        *erro = QStringLiteral("Data da portaria inválida.");
    else if (!o.MaskEditSaida.trimmed().isEmpty() && !o.DataSaida.isValid())
        *erro = QStringLiteral("Data de saída inválida.");
    else if (!o.MaskEditRetorno.trimmed().isEmpty() && !o.DataRetorno.isValid())
        *erro = QStringLiteral("Data de retorno inválida.");
    else if (t != TipoAto::Portaria && !o.TotalDiarias)
        *erro = QStringLiteral("Informe a quantidade de diárias e o valor da diária.");
    else
        return true;
    return false;
}

kinds::LinhaDocumento linhaAto(TipoAto t, const ds::DataSet &entidade, const ds::DataSet &servidor,
                               const selection::OpcoesDocumento &o, const DadosAto &d)
{
    // Every value is computed before a cell is written.
    const double total = o.TotalDiarias.value_or(0);
    const QString totalExtenso = valorExtenso(total);
    kinds::LinhaDocumento l = blocoEntidadeServidor(entidade, servidor, 34);
    if (!servidor.findField(QStringLiteral("LOOKFUNCAO")))
        l[19] = d.funcao;
    const bool portaria = t == TipoAto::Portaria;
    using Celula = std::optional<QString>;
    QString numero = portaria ? o.Editnumprot_port : o.EditNo_Port;
    if (portaria && numero.trimmed().isEmpty())
        numero = texto(servidor, "NUMDECRETO");
    QDate dataPortaria = o.DataPortaria;
    if (portaria && o.MaskEditIniSaidaPort.trimmed().isEmpty())
        dataPortaria = data(servidor, "DTDECRETO");
    const QString setor = servidor.findField(QStringLiteral("SETOR")) ? texto(servidor, "SETOR") : d.setor;
    l.insert(l.end(), {
                          numero,
                          DataCurta(o.DataSaida),
                          DataCurta(o.DataRetorno),
                          portaria ? Celula() : o.MemoQtd,
                          portaria               ? Celula()
                          : t == TipoAto::Diaria ? o.Memo_ValDiaria
                                                 : formataValor(d.diaria),
                          portaria               ? Celula()
                          : t == TipoAto::Diaria ? o.LabelTotal
                                                 : formataValor(total),
                          portaria ? Celula() : totalExtenso,
                          d.assina.titulo,
                          d.assina.nome,
                          o.MemoMot_Diaria,
                          dataPorExtenso(d.hoje),
                          extenso(dataPortaria),
                      });
    if (portaria)
        l.push_back(std::nullopt); // ATO_NOMEACAO
    l.insert(l.end(), {setor, texto(servidor, "CLASSIFIC"), texto(servidor, "CLASSIFIC2")});
    if (t == TipoAto::Diaria)
        l.push_back(DataCurta(data(servidor, "DTIDENT")));
    return l;
}

namespace {

void gera(kinds::Context &c, TipoAto t)
{
    if (!DM || !DM_FILTRO || !c.connection || !c.documentos)
        return;
    ds::DataSet &servidor = DM_FILTRO->Qry_GeraArqWord;
    ds::DataSet &entidade = DM->Tab_Prefeituras;
    const selection::SelectionState &e = c.selection;
    QString erro;
    if (!confereAto(t, e.documento, &erro)) {
        Mensagem(4, erro);
        return;
    }
    Secretarias secretarias;
    if (!leSecretarias(c, &secretarias, &erro)) {
        Mensagem(4, erro);
        return;
    }
    const CadastrosMes cadastros = leCadastrosMes(c);
    const QString edLot = e.filtro.EdLot.trimmed();
    DadosAto d;
    d.hoje = QDate::currentDate();
    std::vector<kinds::LinhaDocumento> linhas;
    if (servidor.active())
        for (servidor.first(); !servidor.eof(); servidor.next()) {
            const QString lotacao = texto(servidor, "LOTACAO").trimmed();
            const QString funcao = texto(servidor, "FUNCAO").trimmed();
            d.assina = quemAssina(secretarias, lotacao, edLot, entidade);
            d.funcao = cadastros.cargos.value(funcao);
            d.diaria = cadastros.diarias.value(funcao);
            d.setor = cadastros.lotacoes.value(lotacao);
            linhas.push_back(linhaAto(t, entidade, servidor, e.documento, d));
        }
    if (linhas.empty()) {
        Mensagem(4, QStringLiteral("Não Existem Registros selecionados!!! "));
        return;
    }
    const kinds::MembroOffice m = t == TipoAto::Portaria ? kinds::MembroOffice::Portarias
                                  : t == TipoAto::Diaria ? kinds::MembroOffice::Diarias
                                                         : kinds::MembroOffice::Declaracao;
    c.documentos(m, camposAto(t), linhas);
}

} // namespace

void GerarPortarias(kinds::Context &c)
{
    gera(c, TipoAto::Portaria);
}

void GerarDiarias(kinds::Context &c)
{
    gera(c, TipoAto::Diaria);
}

void GerarDeclaracao(kinds::Context &c)
{
    gera(c, TipoAto::Declaracao);
}

} // namespace krd::reports
