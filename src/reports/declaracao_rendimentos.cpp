#include "reports/declaracao_rendimentos.h"

#include "common/cp1252.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "reports/regras_documentos.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>

namespace krd::reports {

void acumulaMesDeclaracao(MesDeclaracao &mes, const QVariantMap &r, const QHash<QString, EventoCatalogo> &catalogo)
{
    auto v = [&](const char *c) { return r.value(QLatin1String(c)).toDouble(); };
    mes.encontrado = true;
    mes.SALARIO += v("SALARIO");
    mes.VALEXTRAS += v("VALEXTRAS");
    mes.VALEXTRA1 += v("VALEXTRA1");
    mes.VALADNOT += v("VALADNOT");
    mes.POGIZ += v("POGIZ");
    mes.VALAULAS += v("VALAULAS");
    mes.VALFALTAS += v("VALFALTAS");
    mes.INSS += v("INSS");
    mes.IRRF += v("IRRF");
    mes.IMPOSTO += v("IMPOSTO");
    mes.obsFolha = r.value(QStringLiteral("OBS")).toString();
    const bool estendidos = r.contains(QStringLiteral("COD11"));
    for (int n = 1; n <= 17; ++n) {
        if (n == 10 || (n > 10 && !estendidos))
            continue;
        SlotFicha &s = mes.slots[size_t(n - 1)];
        s.COD = r.value(QStringLiteral("COD%1").arg(n)).toString().trimmed();
        if (s.COD.isEmpty())
            continue;
        const auto it = catalogo.constFind(s.COD);
        if (it == catalogo.constEnd())
            continue;
        s.VALOR += r.value(QStringLiteral("VALOR%1").arg(n)).toDouble();
        s.DESCRICAO = CompletaDireita(it->DESCRICAO, 25);
        s.NATUREZA = it->NATUREZA;
        s.INCIDEIRRF = it->INCIDEIRRF;
        s.OBS = it->OBS;
    }
}

QString matriculaAgregada(const QString &obsPessoal, const QString &marcador)
{
    const qsizetype i = obsPessoal.indexOf(marcador);
    if (i < 0)
        return {};
    return obsPessoal.mid(i + marcador.size(), 8).trimmed();
}

TotaisDeclaracao totaisDeclaracao(const std::array<MesDeclaracao, 12> &meses, const ParametrosDeclaracao &p)
{
    TotaisDeclaracao t;
    QStringList nomes;
    bool rescisao = false;
    for (const MesDeclaracao &m : meses) {
        MesFicha f;
        f.SALARIO = m.SALARIO;
        f.VALEXTRA1 = m.VALEXTRA1;
        f.VALEXTRAS = m.VALEXTRAS;
        f.VALADNOT = m.VALADNOT;
        f.POGIZ = m.POGIZ;
        f.VALAULAS = m.VALAULAS;
        f.VALFALTAS = m.VALFALTAS;
        f.ObsFuncionario = m.obsPessoal;
        f.ObsFolha = m.obsFolha;
        for (const SlotFicha &s : m.slots) {
            if (s.COD.isEmpty())
                continue;
            f.eventos << EventoMes{s.VALOR, s.NATUREZA, s.INCIDEIRRF, s.OBS};
            const bool provento = s.NATUREZA == QLatin1String("P");
            const bool desconto = s.NATUREZA == QLatin1String("D");
            if (provento && s.OBS.contains(QLatin1String("/AJCUSTO")))
                t.diarias += s.VALOR;
            if (provento && s.OBS.contains(QLatin1String("/OUTROS"))) {
                t.outros += s.VALOR;
                nomes << s.DESCRICAO.trimmed();
            }
            if (provento && s.OBS.contains(QLatin1String("/DECIMO")))
                t.decimo += s.VALOR;
            if (desconto && s.OBS.contains(QLatin1String("/INSS")))
                t.inss += s.VALOR;
            if (desconto && s.OBS.contains(QLatin1String("/PENSAO")))
                t.pensao += s.VALOR;
            if (desconto && s.OBS.contains(QLatin1String("/IRRF")))
                t.irrf += s.VALOR;
        }
        t.tributavel += rendimentoTributavelDeclaracao(f, p.deducaoIRAP, p.descontaMatriculasAgregadas);
        if (!m.obsPessoal.contains(QLatin1String("N/PREV")))
            t.imposto += m.IMPOSTO;
        t.inss += m.INSS;
        t.irrf += m.IRRF;
        rescisao = rescisao || m.obsFolha.contains(QLatin1String("RESCISAO"));
    }
    t.tributavel = std::max(0.0, t.tributavel);
    double sal13Rescisao = 0;
    if (rescisao && p.rescisao) {
        const ValoresRescisao &r = *p.rescisao;
        t.indenizacao = r.AVISOPREV;
        sal13Rescisao = r.SAL13PROP;
        t.tributavel += r.FERIASPROP + r.FERIASVEN + r.ADICFERIAS;
        t.irrf += r.IRRFFER;
    }
    if (p.decimoTerceiro)
        t.decimo += *p.decimoTerceiro;
    t.decimo += sal13Rescisao;
    t.nomesOutros = nomes.join(QStringLiteral(", ")) + QLatin1Char('.');
    return t;
}

std::optional<QByteArray> linhaArquivoDeclaracao(const LinhaDeclaracao &d)
{
    const double valores[] = {d.TOTALREMUNTOT, d.TOTALINSS, d.TOTALIMPOSTO, d.TOTALPENSAO, d.TOTALIRRF, 0,
                              d.TOTALDIARIAS,  0,           0,              0,             0,           d.TOTALOUTROS,
                              d.TOTAL13,       0};
    QString l = CompletaDireita(d.CGC, 20) + CompletaDireita(d.FONE, 10) + CompletaDireita(d.DESCRICAO, 10) +
                CompletaDireita(d.ENDERECO, 40) + CompletaDireita(d.CIDADE, 30) + CompletaDireita(d.UF, 2) +
                CompletaDireita(d.CPF, 14) + CompletaDireita(d.NOME, 40) + CompletaDireita(d.MATRICULA, 14);
    for (double v : valores) {
        const double centavos = std::round(v * 100);
        if (centavos < 0 || centavos >= 100000000)
            return std::nullopt;
        l += QLatin1Char(' ') + QStringLiteral("%1").arg(qint64(centavos), 8, 10, QLatin1Char('0'));
    }
    return toCp1252(l) + "\r\n";
}

ResultadoArquivoDeclaracao gravaArquivoDeclaracao(const QString &pasta, const QString &nomeArquivo,
                                                  const QList<LinhaDeclaracao> &declaracoes)
{
    ResultadoArquivoDeclaracao r;
    const QString nome = nomeArquivo.trimmed();
    if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) ||
        nome.contains(QLatin1Char(':')) || nome == QLatin1String(".") || nome == QLatin1String("..")) {
        r.mensagem = QStringLiteral("Nome de arquivo inválido: \"%1\". Informe apenas o nome do arquivo.").arg(nomeArquivo);
        return r;
    }
    if (!QDir(pasta).exists()) {
        r.mensagem = QStringLiteral("A pasta \"%1\" não existe.").arg(pasta);
        return r;
    }
    // One line per registration: a statement prepared again replaces the earlier one.
    QList<LinhaDeclaracao> unicas;
    QHash<QString, qsizetype> posicao;
    for (const LinhaDeclaracao &d : declaracoes) {
        const QString chave = d.MATRICULA.trimmed();
        if (const auto it = posicao.constFind(chave); it != posicao.constEnd())
            unicas[*it] = d;
        else {
            posicao.insert(chave, unicas.size());
            unicas << d;
        }
    }
    QSaveFile f(QDir(pasta).filePath(nome));
    if (!f.open(QIODevice::WriteOnly)) {
        r.mensagem = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(f.fileName(), f.errorString());
        return r;
    }
    for (const LinhaDeclaracao &d : unicas) {
        const std::optional<QByteArray> linha = linhaArquivoDeclaracao(d);
        if (!linha) {
            r.recusados << d.MATRICULA.trimmed();
            continue;
        }
        f.write(*linha);
        ++r.linhas;
    }
    if (!f.commit()) {
        r.mensagem = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(f.fileName(), f.errorString());
        r.linhas = 0;
        return r;
    }
    r.gravado = true;
    return r;
}

} // namespace krd::reports
