#include "reports/campos_funcionario.h"

#include "common/text.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"

namespace krd::reports {

namespace {

// The rows of a statement over `tabelas`, or none when one of those files does not exist in the database
// folder (an installation without schools, a month without dismissals). Other failures propagate.
sql::Result seleciona(sql::Connection &db, const QStringList &tabelas, const QString &texto,
                      const QVariantMap &parametros = {})
{
    for (const QString &t : tabelas)
        if (!kinds::existeArquivo(db.folder(), t))
            return {};
    return db.select(texto, parametros);
}

QString coluna(const sql::Result &r, const QVariantList &linha, const char *nome)
{
    const int i = r.columnIndex(QLatin1String(nome));
    return i < 0 ? QString() : linha.value(i).toString();
}

} // namespace

QHash<QString, QVariantMap> eventosEstendidosDoMes(sql::Connection &db, const QString &entidade, const QString &mes)
{
    const QString folha = NomeTabelaEntidade(entidade, 2, mes);
    QStringList colunas{QStringLiteral("MATRICULA")};
    for (const char *serie : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"})
        for (int i = 11; i <= 17; ++i)
            colunas << QLatin1String(serie) + QString::number(i);
    const sql::Result r =
        seleciona(db, {folha}, QStringLiteral("SELECT %1 FROM \"%2\" F").arg(colunas.join(QStringLiteral(", ")), folha));
    QHash<QString, QVariantMap> eventos;
    for (const QVariantList &l : r.rows) {
        QVariantMap m;
        for (int i = 0; i < r.columns.size(); ++i)
            m.insert(r.columns[i].name.toUpper(), l.value(i));
        eventos.insert(l.value(0).toString().trimmed(), m);
    }
    return eventos;
}

DadosRelatorio DadosRelatorio::carrega(sql::Connection &db, const QString &entidade, const QString &mes)
{
    DadosRelatorio d;
    auto tabela = [&](const QStringList &arquivos, const QString &texto) {
        QStringList nomes;
        for (const QString &a : arquivos)
            nomes << AjustaNomeTabelas(a, entidade, mes);
        return seleciona(db, nomes, AjustaNomeTabelas(texto, entidade, mes));
    };
    {
        const sql::Result r = tabela({QStringLiteral("KRDDXX06.MMM")},
                                      QStringLiteral("SELECT CODIGO, DESCRICAO FROM \"KRDDXX06.MMM\" KRDDXX06"));
        for (const QVariantList &l : r.rows)
            d.lotacoes.insert(coluna(r, l, "CODIGO"), coluna(r, l, "DESCRICAO"));
    }
    {
        const sql::Result r = tabela({QStringLiteral("KRDDXX05.MMM")},
                                      QStringLiteral("SELECT CODIGO, CARGO FROM \"KRDDXX05.MMM\" KRDDXX05"));
        for (const QVariantList &l : r.rows)
            d.cargos.insert(coluna(r, l, "CODIGO"), coluna(r, l, "CARGO"));
    }
    {
        const sql::Result r = tabela({QStringLiteral("KRDD9924.DBF")},
                                      QStringLiteral("SELECT CODIGO, ESCOLA FROM \"KRDD9924.DBF\" KRDD9924"));
        for (const QVariantList &l : r.rows)
            d.escolas.insert(coluna(r, l, "CODIGO"), coluna(r, l, "ESCOLA"));
    }
    {
        const sql::Result r = seleciona(
            db, {QStringLiteral("KRDD9903.DBF")}, QStringLiteral("SELECT * FROM \"KRDD9903.DBF\" KRDD9903 WHERE CODIGO = :CODIGO"),
            QVariantMap{{QStringLiteral("CODIGO"), entidade}});
        if (!r.rows.isEmpty()) {
            const QVariantList &l = r.rows.first();
            d.nomeEntidade = coluna(r, l, "DESCRICAO").trimmed();
            d.obsEntidade = coluna(r, l, "OBS");
            d.nomeImpost = coluna(r, l, "NOMEIMPOST");
            d.textoEntidade = coluna(r, l, "TEXTO");
            for (int i = 0; i < 9; ++i) {
                const int c = r.columnIndex(QStringLiteral("NOMEVINC%1").arg(i + 1));
                if (c >= 0)
                    d.nomesVinculo[size_t(i)] = l.value(c).toString();
            }
        }
    }
    {
        const sql::Result r = tabela({QStringLiteral("KRDD9913.DBF"), QStringLiteral("KRDDXX01.MMM")}, QStringLiteral(
            "SELECT DEMISSAO.MATRICULA, DEMISSAO.DTAFAST, DEMISSAO.CODAFAST, DEMISSAO.CAUSAFAST FROM "
            "\"KRDD9913.DBF\" DEMISSAO INNER JOIN \"KRDDXX01.MMM\" PESSOAL ON (PESSOAL.MATRICULA = "
            "DEMISSAO.MATRICULA) ORDER BY DEMISSAO.MATRICULA"));
        const int data = r.columnIndex(QStringLiteral("DTAFAST"));
        for (const QVariantList &l : r.rows) {
            const QString mat = coluna(r, l, "MATRICULA");
            if (d.demissoes.contains(mat)) // the first row of a registration, as a search finds it
                continue;
            d.demissoes.insert(mat, {data < 0 ? QDate() : l.value(data).toDate(), coluna(r, l, "CODAFAST"),
                                     coluna(r, l, "CAUSAFAST")});
        }
    }
    return d;
}

CamposFuncionario camposFuncionario(const QString &lotacao, const QString &sistema, const DadosRelatorio &d,
                                    VarianteCampos v)
{
    CamposFuncionario c;
    const QString secretaria = lotacao.left(3);
    c.CODSECRETARIA = v == VarianteCampos::SecretariaComZeros ? secretaria + QStringLiteral("000") : secretaria;
    c.CODSETOR = lotacao.mid(3, 3);
    c.SECRETARIA = d.lotacoes.value(secretaria + QStringLiteral("000"));
    if (v != VarianteCampos::SemVinculo)
        for (int i = 1; i <= 9; ++i)
            if (sistema == QString::number(i)) {
                c.NOMEVINCULO = d.nomesVinculo[size_t(i - 1)];
                if (v == VarianteCampos::VinculoComDigito)
                    c.NOMEVINCULO = sistema + QLatin1Char('-') + c.NOMEVINCULO;
                break;
            }
    return c;
}

QString descricaoFiltro(const selection::FiltroSelecao &f, bool tracoNaLotacao)
{
    QString s;
    if (!f.DescricaoLotacaoFiltro.isEmpty())
        s = tracoNaLotacao ? QLatin1Char('-') + f.DescricaoLotacaoFiltro : f.DescricaoLotacaoFiltro;
    if (!f.DescricaoEscolaFiltro.isEmpty())
        s += QLatin1Char(' ') + f.DescricaoEscolaFiltro;
    if (!f.DescricaoCargoFiltro.isEmpty())
        s += QLatin1Char('-') + f.DescricaoCargoFiltro;
    const std::array<std::pair<const QString *, const QString *>, 3> marcas{
        {{&f.LabelLotacoesMarcados, &f.CBLotM1},
         {&f.LabelCargosMarcados, &f.CBCarM1},
         {&f.LabelFuncMarcados, &f.CBFunM1}}};
    for (const auto &[legenda, operador] : marcas)
        if (!legenda->isEmpty())
            s += QStringLiteral("-(") + *operador + QLatin1Char(')') + *legenda;
    return s;
}

CabecalhoAgrupado::Legendas CabecalhoAgrupado::antesDaPagina(int ordem, const LinhaAgrupada &linha,
                                                           const QString &descricao,
                                                           const selection::FiltroSelecao &f,
                                                           const DadosRelatorio &d, VarianteCabecalho v)
{
    Legendas l;
    auto conta = [&](const QString &grupo) {
        if (grupo != chave) {
            chave = grupo;
            contador = 1;
        } else {
            ++contador;
        }
    };
    const QString secretariaInteira = linha.campos.CODSECRETARIA + QStringLiteral(". ") + linha.campos.SECRETARIA;
    const bool filtroSecretaria = f.EdLot.mid(3, 3) == QLatin1String("000");
    switch (ordem) {
    case 0:
        l.secretaria = secretariaInteira;
        l.setor = linha.campos.CODSETOR + QStringLiteral(". ") + linha.LOOKNOMELOT;
        conta(linha.LOTACAO);
        break;
    case 1: {
        const QString codigo = linha.CODESC.trimmed();
        const bool achou = !codigo.isEmpty() && d.escolas.contains(codigo);
        const QString escola = achou ? codigo + QLatin1Char('-') + d.escolas.value(codigo) : QString();
        if (achou)
            l.secretaria = escola;
        if (v == VarianteCabecalho::Comparece) {
            // The secretaria of a whole-secretaria filter only with the school found or no school at all.
            if (filtroSecretaria && (achou || codigo.isEmpty())) {
                l.secretaria = secretariaInteira;
                l.setor = escola;
            }
        } else if (filtroSecretaria) {
            l.secretaria = secretariaInteira;
            if (v == VarianteCabecalho::SemTesteDeBranco) {
                if (d.escolas.contains(codigo))
                    l.setor = codigo + QLatin1Char('-') + d.escolas.value(codigo);
            } else {
                l.setor = escola;
            }
        }
        conta(linha.CODESC);
        break;
    }
    case 2:
        ++contador;
        if (v != VarianteCabecalho::Critica)
            l.alturaBanda = 56;
        l.secretaria = f.MemoCondicoes.value(0).trimmed().isEmpty() ? QStringLiteral("GERAL") : descricao;
        break;
    default:
        if (v == VarianteCabecalho::Comparece) {
            l.numPagInalterado = true;
            return l;
        }
        break;
    }
    l.numPag = QStringLiteral("%1").arg(contador, 2, 10, QLatin1Char('0'));
    return l;
}

QString textoMatricula(const QString &matricula, const QString &codigofun, const QString &obsEntidade,
                       bool trocaMatricula)
{
    if (obsEntidade.contains(QLatin1String("#MAT=00#")))
        return matricula.mid(1, 5);
    return trocaMatricula ? codigofun : matricula;
}

QString formataMascara(const QString &mascara, const QString &valor)
{
    QStringList secoes = mascara.split(QLatin1Char(';'));
    QChar branco = QLatin1Char('_');
    bool literaisNoValor = true;
    if (secoes.size() >= 3) {
        if (!secoes.last().isEmpty())
            branco = secoes.last().at(0);
        secoes.removeLast();
    }
    if (secoes.size() >= 2) {
        literaisNoValor = secoes.last() != QLatin1String("0");
        secoes.removeLast();
    }
    const QString m = secoes.join(QLatin1Char(';'));
    static const QString slots = QStringLiteral("09LlAaCc#");
    QString out;
    qsizetype v = 0;
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m.at(i);
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < m.size()) {
            out += m.at(++i);
            if (literaisNoValor && v < valor.size())
                ++v;
            continue;
        }
        if (slots.contains(c)) {
            out += v < valor.size() ? valor.at(v++) : branco;
            continue;
        }
        out += c;
        if (literaisNoValor && v < valor.size())
            ++v;
    }
    return out;
}

ContaBancaria contaBancaria(const QString &contabanco)
{
    return {formataMascara(QStringLiteral("000;0;_"), contabanco.mid(0, 3).trimmed()),
            formataMascara(QStringLiteral("0000\\-0;0;_"), contabanco.mid(3, 5).trimmed()),
            formataMascara(QStringLiteral("00000000000\\-0;0;_"), contabanco.mid(8, 12).trimmed())};
}

QString contaCorrenteCurta(const QString &contabanco)
{
    return formataMascara(QStringLiteral("00000000\\-0;0;_"), contabanco.mid(11, 9).trimmed());
}

QString contaBancoCompleta(const QString &contabanco)
{
    return formataMascara(QStringLiteral("000.0000-0*00000000000\\-0;0;_"), contabanco);
}

bool semContaBancaria(const QString &contabanco)
{
    return contabanco.isEmpty() || contabanco == QLatin1String("00000000000000000000");
}

CabecalhoFicha::Legendas CabecalhoFicha::antesDaPagina(const Linha &linha, const DadosRelatorio &d,
                                                       bool trocaMatricula)
{
    Legendas l;
    l.codSecretaria = linha.campos.CODSECRETARIA + QLatin1Char('-');
    l.secretaria = linha.campos.SECRETARIA;
    l.codSetor = linha.campos.CODSETOR + QLatin1Char('-');
    l.setor = linha.LOOKNOMELOT;
    l.funcionario = textoMatricula(linha.MATRICULA, linha.CODIGOFUN, d.obsEntidade, trocaMatricula) +
                    QStringLiteral(" - ") + linha.NOME;
    l.conta = contaBancaria(linha.CONTABANCO);
    if (linha.MATRICULA != matriculaAnterior) {
        matriculaAnterior = linha.MATRICULA;
        pagina = 1;
    } else {
        ++pagina;
    }
    l.numPag = QString::number(pagina);
    for (int i = 0; i < 3; ++i) {
        const QString codigo = linha.CODESC.mid(i * 3, 3).trimmed();
        if (!codigo.isEmpty() && d.escolas.contains(codigo))
            l.localidades[size_t(i)] =
                CompletaDireita(codigo + QLatin1Char('-') + d.escolas.value(codigo), 40);
    }
    return l;
}

} // namespace krd::reports
