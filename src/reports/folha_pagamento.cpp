/*
 * Lays out the monthly payroll sheet, its summaries and the social security guide as a banded
 * report, after gathering the rows and lookup tables they draw on. Data moves in one direction:
 * monta fills the reference record and picks a row source, the data set pulls light rows from that
 * source by position, and the detail band fetches the full row to compose a servant's block. Each
 * block also adds to shared running totals, which the closing band turns into the summary, the
 * guide and the accounting lines. Those totals depend on the detail handler running for rows that
 * print nothing, and on the reset made before layout starts.
 */
#include "reports/folha_pagamento.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/linhas_selecao.h"
#include "kinds/registro.h"
#include "platform/shell/pathmap.h"
#include "platform/sql/connection.h"
#include "reports/folha_decimo.h"
#include "reports/planilha_resumo_folha.h"
#include "reports/preview.h"

#include <QImage>

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>

namespace krd::reports {

namespace {

// Width shared by both columns and the right-aligned labels: the right column starts at 362 and is
// 355 wide, so it ends exactly at 717. Changing this alone would not move the columns, whose
// positions are written out as numbers.
constexpr double kLargura = 717;
// Height of one copy of the guide. Two copies with a gap of 12 make a band of 2 * 230 + 12 = 472,
// the second copy starting at 242.
constexpr double kAlturaGuia = 230;
const char kMascara[] = "#####,##0.00";
// Kept to plain ASCII because it is wrapped in QLatin1String both when searched for and when
// appended; an accented letter stored as UTF-8 would come out as two wrong characters.
const char kSelecaoMudou[] = "Os servidores selecionados mudaram enquanto a folha era gerada; gere-a novamente.";

} // namespace

// Kinds 0 and 1 share the sheet's title and kinds 2 and 3 the summary's, with edition 1 switching
// either to the salary advance. Another kind, such as the guide page (4), gets an empty title
// without month or year.
QString tituloFolha(int tipo, int edicao, const QString &nomeMes, const QString &ano)
{
    QString prefixo;
    if (tipo == 0 || tipo == 1)
        prefixo = edicao == 1 ? QStringLiteral("FOLHA DE ADIANTAMENTO DE SALÁRIO / ")
                              : QStringLiteral("FOLHA DE PAGAMENTO / ");
    else if (tipo == 2 || tipo == 3)
        prefixo = edicao == 1 ? QStringLiteral("RESUMO DO ADIANTAMENTO DE SALÁRIO / ")
                              : QStringLiteral("RESUMO DA FOLHA DE PAGAMENTO / ");
    else
        return QString();
    return prefixo + nomeMes + QLatin1Char('-') + ano;
}

// Reads the lookup tables one after another into a single record. A table whose file does not
// exist leaves its part at the defaults, but an exception from a query is not caught here and goes
// up to the caller.
ReferenciasFolha carregaReferenciasFolha(sql::Connection &db, const QString &entidade, const QString &mes)
{
    ReferenciasFolha r;
    // The same name adjustment is applied to the file tested and to the query text, so both speak
    // of the same table. An absent file gives an empty result, which lets the loops below run zero
    // times instead of testing for it.
    auto seleciona = [&](const QString &arquivo, const QString &texto, const QVariantMap &p = {}) {
        const QString nome = AjustaNomeTabelas(arquivo, entidade, mes);
        if (!kinds::existeArquivo(db.folder(), nome))
            return sql::Result{};
        return db.select(AjustaNomeTabelas(texto, entidade, mes), p);
    };
    // Looks a column up by name because the SELECT * queries fix no column order. A column the
    // table lacks gives a null QVariant, which then turns into an empty string or 0.
    auto col = [](const sql::Result &res, const QVariantList &l, const char *nome) {
        const int i = res.columnIndex(QLatin1String(nome));
        return i < 0 ? QVariant() : l.value(i);
    };
    {
        const sql::Result res =
            seleciona(QStringLiteral("KRDD9903.DBF"),
                      QStringLiteral("SELECT * FROM \"KRDD9903.DBF\" KRDD9903 WHERE CODIGO = :CODIGO"),
                      {{QStringLiteral("CODIGO"), entidade}});
        // One row is expected for the entity; further rows are ignored, and with none the fields
        // keep their defaults.
        if (!res.rows.isEmpty()) {
            const QVariantList &l = res.rows.first();
            // OBS and TEXTO are kept with their surrounding blanks, unlike the other texts of this
            // row, which are trimmed.
            r.obsEntidade = col(res, l, "OBS").toString();
            r.nomeImpost = col(res, l, "NOMEIMPOST").toString().trimmed();
            r.textoEntidade = col(res, l, "TEXTO").toString();
            r.PERCIMPOST = col(res, l, "PERCIMPOST").toDouble();
            r.PERCISS = col(res, l, "PERCISS").toDouble();
            r.CGC = col(res, l, "CGC").toString().trimmed();
            r.DESCRICAO = col(res, l, "DESCRICAO").toString().trimmed();
            r.ENDERECO = col(res, l, "ENDERECO").toString().trimmed();
            r.BAIRRO = col(res, l, "BAIRRO").toString().trimmed();
            r.CIDADE = col(res, l, "CIDADE").toString().trimmed();
            r.UF = col(res, l, "UF").toString().trimmed();
            r.CEP = col(res, l, "CEP").toString().trimmed();
            // Two signatory pairs, each made of its A and B line. The lotação rows read further
            // down store the same four values in one flat list.
            r.entidade = {{col(res, l, "RODAPE1A").toString().trimmed(), col(res, l, "RODAPE1B").toString().trimmed()},
                          {col(res, l, "RODAPE2A").toString().trimmed(), col(res, l, "RODAPE2B").toString().trimmed()}};
        }
    }
    // Reads one table of contribution brackets in ascending order of lower limit. The three values
    // are taken by position, so the SELECT list must stay in step with the fields of
    // FaixaAliquota.
    auto faixas = [&](const char *arquivo) {
        QList<FaixaAliquota> f;
        const QString a = QLatin1String(arquivo);
        const sql::Result res = seleciona(a + QStringLiteral(".MMM"),
                                          QStringLiteral("SELECT VALINF, VALSUP, ALIQUOTA FROM \"") + a +
                                              QStringLiteral(".MMM\" F ORDER BY VALINF"));
        for (const QVariantList &l : res.rows)
            f << FaixaAliquota{l.value(0).toDouble(), l.value(1).toDouble(), l.value(2).toDouble()};
        return f;
    };
    r.faixasINSS = faixas("KRDD9907");
    r.faixasIRRF = faixas("KRDD9908");
    {
        const sql::Result res = seleciona(QStringLiteral("KRDD9909.MMM"),
                                          QStringLiteral("SELECT DESCRICAO, VALOR FROM \"KRDD9909.MMM\" V"));
        // The first row with this exact description wins and ends the search; without one the
        // deduction keeps its default.
        for (const QVariantList &l : res.rows)
            if (l.value(0).toString().trimmed() == QLatin1String("DEDUCAO POR DEP.IRRF")) {
                r.deducaoPorDependente = l.value(1).toDouble();
                break;
            }
    }
    {
        const sql::Result res = seleciona(
            QStringLiteral("KRDD9910.DBF"),
            QStringLiteral("SELECT CODIGO, DESCRICAO, NATUREZA, OBS, INCIDEIRRF FROM \"KRDD9910.DBF\" E ORDER BY CODIGO"));
        // The fields are filled by position, so the SELECT order and the struct order have to
        // change together. The code is trimmed because it is the lookup key, as in the K1 lookup
        // below, while OBS keeps its blanks.
        for (const QVariantList &l : res.rows)
            r.eventos.insert(l.value(0).toString().trimmed(),
                             {l.value(1).toString().trimmed(), l.value(2).toString().trimmed(), l.value(3).toString(),
                              l.value(4).toString().trimmed()});
    }
    {
        const sql::Result res = seleciona(QStringLiteral("KRDDXX06.MMM"),
                                          QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" KRDDXX06"));
        // Both maps use the trimmed code as key, since the header looks departments up by a
        // LOTACAO that campos has already trimmed; a padded key would not be found.
        for (const QVariantList &l : res.rows) {
            r.obsLotacao.insert(col(res, l, "CODIGO").toString().trimmed(), col(res, l, "OBS").toString());
            r.assinantes.insert(col(res, l, "CODIGO").toString().trimmed(),
                                {col(res, l, "ASSINA1A").toString().trimmed(), col(res, l, "ASSINA1B").toString().trimmed(),
                                 col(res, l, "ASSINA2A").toString().trimmed(), col(res, l, "ASSINA2B").toString().trimmed()});
        }
    }
    {
        const sql::Result res = seleciona(QStringLiteral("KRDDXX05.MMM"),
                                          QStringLiteral("SELECT * FROM \"KRDDXX05.MMM\" KRDDXX05"));
        for (const QVariantList &l : res.rows)
            r.horasCargo.insert(col(res, l, "CODIGO").toString().trimmed(), col(res, l, "HORATRAB").toString().trimmed());
    }
    {
        const sql::Result res = seleciona(QStringLiteral("KRDDXX25.MMM"),
                                          QStringLiteral("SELECT * FROM \"KRDDXX25.MMM\" KRDDXX25"));
        for (const QVariantList &l : res.rows)
            r.cargos2.insert(col(res, l, "CODIGO").toString().trimmed(), col(res, l, "CARGO2").toString().trimmed());
    }
    // The salary line's caption: the base salary's catalogue text for every bond.
    const QString salario = r.eventos.value(QStringLiteral("K1")).DESCRICAO;
    // Needs the events loaded above. When K1 is absent or has an empty description, the fixed
    // caption is used, and every entry of the array receives the same text.
    r.DescricaoSalario.fill(salario.isEmpty() ? QStringLiteral("SALÁRIO BASE") : salario);
    return r;
}

// Returns the terminations whose DTAFAST falls between the two dates, both included, keyed by
// trimmed MATRICULA. The result is empty when the table does not exist or its query throws, so the
// caller cannot tell these from a month without terminations.
QHash<QString, QVariantMap> carregaRescisoesFolha(sql::Connection &db, const QString &entidade, const QDate &inicio,
                                                  const QDate &fim)
{
    QHash<QString, QVariantMap> r;
    // The name is put together here instead of going through AjustaNomeTabelas: an entity code of
    // 01 gives KRDD0128, with .DBF added for the file. The bare name also serves as the alias that
    // qualifies the columns.
    const QString tabela = QStringLiteral("KRDD") + entidade + QStringLiteral("28");
    if (!kinds::existeArquivo(db.folder(), tabela + QStringLiteral(".DBF")))
        return r;
    QStringList linhas;
    static const char *const colunas[] = {
        "MATRICULA", "ANORESC",   "MESRESC",    "CATEGORIA",  "DTAFAST", "CODAFAST", "CAUSAFAST", "DTAVISO",  "AVISOPREV",
        "REMUNBASE", "AVOS13",    "SAL13PROP",  "FERIASVEN",  "AVOSFER", "FERIASPROP", "ADICFERIAS", "IMPOSTO13",
        "INSS13",    "IRRF13",    "IRRFFER",    "FGTSBANCO",  "FGTSATRASO", "FGTS13", "FGTSMULTA", "OBSRESC", "PROCESSAR"};
    for (const char *c : colunas)
        linhas << tabela + QLatin1Char('.') + QLatin1String(c);
    const QString sql = QStringLiteral("SELECT ") + linhas.join(QStringLiteral(",\n")) + QStringLiteral("\nFROM \"") + tabela +
                        QStringLiteral(".DBF\" ") + tabela + QStringLiteral("\n WHERE (DTAFAST BETWEEN :DIAINI1 and :DIAFIM1)");
    try {
        const sql::Result res = db.select(sql, {{QStringLiteral("DIAINI1"), inicio}, {QStringLiteral("DIAFIM1"), fim}});
        for (const QVariantList &l : res.rows) {
            QVariantMap m;
            // Upper-case keys make later lookups independent of the letter case in which the
            // database returns the column names.
            for (int i = 0; i < res.columns.size(); ++i)
                m.insert(res.columns.at(i).name.toUpper(), l.value(i));
            const QString mat = m.value(QStringLiteral("MATRICULA")).toString().trimmed();
            // When a servant has several terminations in the period, the first row returned is
            // kept and the rest are dropped.
            if (!r.contains(mat))
                r.insert(mat, m);
        }
    } catch (const std::exception &) {
        // A table that cannot be read gives no termination lines.
    }
    return r;
}

namespace {

// The month payroll's event slots 11 to 17 by MATRICULA; nothing when the table lacks them.
std::optional<QHash<QString, QVariantMap>> eventosEstendidos(sql::Connection &db, const QString &entidade,
                                                              const QString &mes)
{
    const QString tabela = AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM"), entidade, mes);
    if (!kinds::existeArquivo(db.folder(), tabela))
        return std::nullopt;
    // MATRICULA has to stay first: the reading loop takes column 0 as the key and treats
    // everything from column 1 on as slot data.
    QStringList colunas{QStringLiteral("FOLHA.MATRICULA")};
    // Five prefixes times the seven slots 11 to 17 make 35 columns, from COD11 to VALOR17, 36 with
    // MATRICULA. One absent column makes the query fail, which the catch below turns into no
    // extended slots at all.
    for (const char *pre : {"COD", "PERC", "TEMPO", "QUANT", "VALOR"})
        for (int i = 11; i <= 17; ++i)
            colunas << QStringLiteral("FOLHA.") + QLatin1String(pre) + QString::number(i);
    QHash<QString, QVariantMap> porMatricula;
    try {
        const sql::Result res = db.select(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                                          QStringLiteral(" FROM \"") + tabela + QStringLiteral("\" FOLHA"));
        for (const QVariantList &l : res.rows) {
            QVariantMap m;
            // Starts at 1 so that MATRICULA stays out of the map; merging it later therefore
            // cannot replace the servant's own MATRICULA.
            for (int i = 1; i < res.columns.size(); ++i)
                m.insert(res.columns.at(i).name.toUpper(), l.value(i));
            // A repeated MATRICULA replaces the earlier row, so the last one read counts, the
            // opposite of the terminations above.
            porMatricula.insert(l.value(0).toString().trimmed(), m);
        }
    } catch (const std::exception &) {
        return std::nullopt; // a payroll table without the extended slots
    }
    return porMatricula;
}

} // namespace

// Merges slots 11 to 17 into rows already held in a list, changing them in place. The row sources
// below do the same merge on the fly; here the whole payroll table is read once and then matched
// by trimmed MATRICULA. A servant without a payroll row stays as he was.
void acrescentaEventosEstendidos(sql::Connection &db, const QString &entidade, const QString &mes,
                                 QList<QVariantMap> &servidores)
{
    const auto porMatricula = eventosEstendidos(db, entidade, mes);
    if (!porMatricula)
        return;
    for (QVariantMap &s : servidores) {
        // VALOR11 stands for the whole set of slots: a row that has the key, even with a null
        // value, is taken to carry them all and is not overwritten.
        if (s.contains(QStringLiteral("VALOR11")))
            continue;
        const auto it = porMatricula->constFind(s.value(QStringLiteral("MATRICULA")).toString().trimmed());
        if (it != porMatricula->constEnd())
            for (auto c = it->constBegin(); c != it->constEnd(); ++c)
                s.insert(c.key(), c.value());
    }
}

// Group key for a row held as a map: with order 1 a CODESC of 0120045 gives 012, with another
// order the trimmed LOTACAO is used. TRel_Folha::chaveGrupo applies the same rule by position, so
// the two should change together.
QString chaveGrupoFolha(const QVariantMap &linha, int ordem)
{
    return ordem == 1 ? linha.value(QStringLiteral("CODESC")).toString().left(3)
                      : linha.value(QStringLiteral("LOTACAO")).toString().trimmed();
}

// Declares the columns of the light data set: ten strings followed by an integer.
// TRel_Folha::campos returns its values in exactly this order, so a column added or moved here
// needs the same change there.
ServidoresFolha::ServidoresFolha(const QString &nome)
    : LinhasPorPosicao(nome, [] {
          QList<ds::FieldDef> defs;
          for (const char *c : {"MATRICULA", "NOME", "LOTACAO", "CODESC", "CODSECRETARIA", "CODSETOR", "SECRETARIA",
                                "LOOKNOMELOT", "NOMEVINCULO", "GRUPO"})
              defs.append({QLatin1String(c), ds::FieldType::String, 60});
          // Position of the row in the source. The detail band uses it to go back for the full
          // row, since the data set carries just the columns needed for headings and grouping.
          defs.append({QStringLiteral("INDICE"), ds::FieldType::Integer});
          return defs;
      }())
{
}

// Rows added by the caller, held in memory.
class TRel_Folha::FonteMemoria final : public FonteLinhas {
public:
    // Storage in order of arrival. Printing goes through the index list below, so rows can be
    // reordered or left out without touching the storage.
    kinds::LinhasSelecionadas linhas;
    std::vector<qsizetype> ordem; // the rows in printing order
    // Counts the index list and not the stored rows, so a stored row that the list does not name
    // is neither printed nor totalled.
    qsizetype size() const override { return qsizetype(ordem.size()); }
    QString texto(qsizetype posicao, const QString &coluna) const override
    {
        return linhas.texto(ordem[size_t(posicao)], coluna);
    }
    QVariantMap mapa(qsizetype posicao) const override { return linhas.mapa(ordem[size_t(posicao)]); }
};

// The rows the selection window selected, each read when the sheet reaches it, with the extended slots of the
// servant's payroll row merged into his map as FonteConsulta merges them.
class FonteJanela final : public FonteLinhas {
public:
    // Takes ownership of the row reader. An empty optional means there is nothing to merge, either
    // because the option is off or because the payroll table has no such slots.
    FonteJanela(std::unique_ptr<LinhasPorRegistro> linhas, std::optional<QHash<QString, QVariantMap>> estendidos)
        : m_linhas(std::move(linhas)), m_estendidos(std::move(estendidos))
    {
    }
    qsizetype size() const override { return m_linhas->size(); }
    QString texto(qsizetype posicao, const QString &coluna) const override { return m_linhas->texto(posicao, coluna); }
    QVariantMap mapa(qsizetype posicao) const override
    {
        QVariantMap m = m_linhas->mapa(posicao);
        // The test is made for each row on its finished map, and the row's own slots win over
        // those of the payroll table.
        if (m_estendidos && !m.contains(QStringLiteral("VALOR11"))) {
            const auto it = m_estendidos->constFind(m.value(QStringLiteral("MATRICULA")).toString().trimmed());
            if (it != m_estendidos->constEnd())
                for (auto c = it->constBegin(); c != it->constEnd(); ++c)
                    m.insert(c.key(), c.value());
        }
        return m;
    }
    // Passed on so that the sheet can skip a row that can no longer be read and can report at the
    // end that the selection changed.
    bool falta(qsizetype posicao) const override { return m_linhas->falta(posicao); }
    bool mudou() const override { return m_linhas->mudou(); }

private:
    std::unique_ptr<LinhasPorRegistro> m_linhas;
    std::optional<QHash<QString, QVariantMap>> m_estendidos;
};

// The selection's query read while the sheet is laid out, with the extended slots of the servant's payroll row
// merged into his map when the query did not read them.
class TRel_Folha::FonteConsulta final : public LinhasDaConsulta {
public:
    // The total is counted by the caller beforehand, because the rows themselves are read during
    // layout and the data set needs its size before that.
    FonteConsulta(sql::Connection &db, const QString &texto, const QVariantMap &parametros, qsizetype total,
                  std::optional<QHash<QString, QVariantMap>> estendidos)
        : LinhasDaConsulta(db, texto, parametros, total), m_estendidos(std::move(estendidos))
    {
        // Rows that carry the slots already keep their own.
        if (coluna(QStringLiteral("VALOR11")) >= 0)
            m_estendidos.reset();
    }
    // No test for VALOR11 is needed here as in FonteJanela: the rows of one query share their
    // columns, so the constructor settles it once by dropping the slots. The merged values are
    // visible through mapa alone, not through texto.
    QVariantMap mapa(qsizetype posicao) const override
    {
        QVariantMap m = LinhasDaConsulta::mapa(posicao);
        if (m_estendidos) {
            const auto it = m_estendidos->constFind(m.value(QStringLiteral("MATRICULA")).toString().trimmed());
            if (it != m_estendidos->constEnd())
                for (auto c = it->constBegin(); c != it->constEnd(); ++c)
                    m.insert(c.key(), c.value());
        }
        return m;
    }

private:
    std::optional<QHash<QString, QVariantMap>> m_estendidos;
};

// Builds the bands for one kind, order and edition and ties the handlers to them. A kind outside 0
// to 4 becomes 0 and an order other than 1 becomes 0. The layout depends on these values, so they
// are fixed before the first band is created.
TRel_Folha::TRel_Folha(const selection::SelectionState &estado, DadosRelatorio dados, ReferenciasFolha referencias)
    : TRel_Geral(QStringLiteral("Rel_Folha")), CDS_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado),
      m_dados(std::move(dados)), m_ref(std::move(referencias)),
      m_tipo(estado.opcoes.RG_TipoResumo_Folha >= 0 && estado.opcoes.RG_TipoResumo_Folha <= 4
                 ? estado.opcoes.RG_TipoResumo_Folha
                 : 0),
      m_ordem(estado.opcoes.RG_OrdemImp == 1 ? 1 : 0)
{
    m_edicao = estado.opcoes.EdicaoFolha == 1 ? 1 : 0;
    title = QStringLiteral("Folha de Pagamento");
    // Starts with an empty in-memory source so that m_fonte points to something from the beginning
    // and adiciona works at once; leSelecao replaces it.
    m_fonte = std::make_unique<FonteMemoria>();
    // The data set asks for rows by position through this callback, which holds this object's
    // address; the report must therefore stay where it was built while it is in use.
    CDS_Pessoal.linha = [this](qsizetype posicao) { return campos(posicao); };
    dataSet = &CDS_Pessoal;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 76;
    QRLabelEmpresa = rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 360, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 360, 0, kLargura - 360, 16);
    QRLabelMes_Ano->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelMes_Ano->font.bold = true;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 20, 600, 16);
    QRLabelSecretaria->font.bold = true;
    QRLabelSetor = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSetor"), 0, 38, 600, 16);
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), 620, 20, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag = rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), 660, 20, kLargura - 660, 16);
    QRLabelNum_Pag->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The column titles over the item lines of the block, in their font and on their columns: code (4),
    // description (26), quantity (6), marker (3), value (10).
    auto titulo = [](const QString &coluna) {
        // The pieces add up to 4 + 26 + 6 + 3 + 10 = 49 characters. The padding lines up with the
        // items only in a fixed-pitch font, which is why the labels below set one.
        return QStringLiteral("COD ") + coluna.leftJustified(26) + QStringLiteral("QTDE.").rightJustified(6) +
               QStringLiteral("   ") + QStringLiteral("VALOR").rightJustified(10);
    };
    const std::tuple<const char *, double, const char *> titulos[] = {{"QRMemoTitP", 0.0, "PROVENTOS"},
                                                                      {"QRMemoTitD", 362.0, "DESCONTOS"}};
    for (const auto &[nome, x, coluna] : titulos) {
        report::Label *l = rotulo(PageHeaderBand1, QLatin1String(nome), x, 58, 355, 16, titulo(QLatin1String(coluna)));
        l->font.family = QStringLiteral("DejaVu Sans Mono");
        l->font.pointSize = 7;
    }

    // The sheet and the summary by department (or school) close each group; the others close the sheet.
    if (m_tipo == 0 || m_tipo == 3) {
        // Groups break when the GRUPO column changes, which campos fills from chaveGrupo. This
        // works only if the rows arrive sorted by that same key, as leSelecao arranges.
        QRGroup1 = addGroup(QStringLiteral("GRUPO"), 1, 20, QStringLiteral("QRGroup1"), QStringLiteral("QRfooterBand"));
        QRGroup1->forceNewPage = true;
        // Fetches the footer that addGroup created under this name. Both branches leave the
        // closing band in QRfooterBand, so the code below need not know which kind it is.
        QRfooterBand = band(QStringLiteral("QRfooterBand"));
    } else {
        QRfooterBand = addBand(report::BandType::Summary, 20, QStringLiteral("QRfooterBand"));
    }

    QRLabelMatricula = rotulo(DetailBand1, QStringLiteral("QRLabelMatricula"), 0, 2, 70, 16);
    QRLabelMatricula->font.bold = true;
    QRLabelNome = rotulo(DetailBand1, QStringLiteral("QRLabelNome"), 72, 2, 470, 16);
    QRLabelNome->font.bold = true;
    QRLabelNome->shrinkToFit = true; // a long name and position set smaller, not cut at the department
    QRLabelLOTACAO = rotulo(DetailBand1, QStringLiteral("QRDBTextLOTACAO"), 560, 2, kLargura - 560, 16);
    // The second identification line: bond, working hours, school or second position, account, admission.
    auto pequeno = [this](const char *nome, double x, double w, const QString &texto = QString()) {
        report::Label *l = rotulo(DetailBand1, QLatin1String(nome), x, 17, w, 12, texto);
        l->font.pointSize = 7;
        return l;
    };
    QRDBText6 = pequeno("QRDBText6", 0, 130);
    pequeno("QRLabelCH", 132, 22, QStringLiteral("CH:"));
    QRLabelCARGAHOR = pequeno("QRLabelCARGAHOR", 154, 40);
    QRLabelEscola = pequeno("QRLabelEscola", 196, 250);
    QRLabelCC = pequeno("QRLabelCC", 448, 26, QStringLiteral("C/C:"));
    QRLabelCONTA_CORRENTE = pequeno("QRLabelCONTA_CORRENTE", 474, 80);
    QRLabelADM = pequeno("QRLabelADM", 560, 70, QStringLiteral("ADMISSÃO:"));
    QRDBText7 = pequeno("QRDBText7", 630, kLargura - 630);
    DetailBand1->height = 32;
    // Both item memos start without height; DetailBand1BeforePrint sets it, or lets them stretch,
    // for each servant.
    QRMemoValoresP = memo(DetailBand1, QStringLiteral("QRMemoValoresP"), 0, 30, 355, 0);
    QRMemoValoresD = memo(DetailBand1, QStringLiteral("QRMemoValoresD"), 362, 30, 355, 0);
    // Follows each block with its closing lines: the block's own totals and any signatures. Its
    // bottom rule separates one servant from the next.
    ChildBandAssinatura = addChildBand(DetailBand1, 14, QStringLiteral("ChildBandAssinatura"));
    ChildBandAssinatura->frame.bottom = true;
    ChildBandAssinatura->frame.width = 0.5;
    QRMemoTP = memo(ChildBandAssinatura, QStringLiteral("QRMemoTP"), 0, 0, 355, 12);
    QRMemoTD = memo(ChildBandAssinatura, QStringLiteral("QRMemoTD"), 362, 0, 355, 12);

    QRfooterBand->frame.top = true;
    QRMemo1 = rotulo(QRfooterBand, QStringLiteral("QRMemo1"), 0, 2, kLargura, 16);
    QRMemo1->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRMemo1->font.bold = true;
    QRMemoTotalProventos = memo(QRfooterBand, QStringLiteral("QRMemoTotalProventos"), 0, 20, 355, 0);
    QRMemoTotalDescontos = memo(QRfooterBand, QStringLiteral("QRMemoTotalDescontos"), 362, 20, 355, 0);
    ChildBand1 = addChildBand(QRfooterBand, 20, QStringLiteral("ChildBand1"));
    // The situation line first, the totals under it (moved down when there is one: QRfooterBandBeforePrint).
    QRMemoObs = memo(ChildBand1, QStringLiteral("QRMemoObs"), 0, 4, kLargura, 0);
    QRMemoValores = memo(ChildBand1, QStringLiteral("QRMemoValores"), 0, 4, kLargura, 0);
    ChildBandGPS = addChildBand(QRfooterBand, 2 * kAlturaGuia + 12, QStringLiteral("ChildBandGPS"));
    for (int via = 0; via < 2; ++via)
        criaViaGuia(via);
    ChildBand_Contab = addChildBand(QRfooterBand, 4, QStringLiteral("ChildBand_Contab"));
    QRMemoContab = memo(ChildBand_Contab, QStringLiteral("QRMemoContab"), 0, 2, kLargura, 0);
    m_classificacao = std::make_unique<ClassificacaoContabil>(m_contabeis);
    // The summary's child bands of this kind and edition, in page order (a band that does not print would
    // stop the ones after it): the situation band (not in the salary-advance sheet), the guide (kind 4 only)
    // and the accounting summary.
    QList<report::Band *> filhos;
    if (m_edicao != 1)
        filhos << ChildBand1;
    if (m_tipo == 4)
        filhos << ChildBandGPS;
    filhos << ChildBand_Contab;
    // The links are cleared first, so that a band left out of the list cannot be reached through
    // one that is in it.
    for (report::Band *f : {ChildBand1, ChildBandGPS, ChildBand_Contab})
        f->childBand = nullptr;
    report::Band *anterior = QRfooterBand;
    // Links the bands one behind the other from the footer. Kind 0 in the normal edition gives
    // footer, ChildBand1, ChildBand_Contab; kind 4 in edition 1 gives footer, ChildBandGPS,
    // ChildBand_Contab.
    for (report::Band *f : std::as_const(filhos)) {
        anterior->childBand = f;
        anterior = f;
    }

    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &b, bool &imprime) { DetailBand1BeforePrint(b, imprime); };
    QRfooterBand->beforePrint = [this](report::Band &, bool &) { QRfooterBandBeforePrint(); };
    // The salary-advance sheet prints no situation text, and its closing band only when it holds a text (either
    // side: a right-hand signature without a left one still prints).
    ChildBand1->beforePrint = [this](report::Band &, bool &imprime) { imprime = m_edicao != 1; };
    ChildBand_Contab->beforePrint = [this](report::Band &, bool &imprime) { ChildBand_ContabBeforePrint(imprime); };
    ChildBandGPS->beforePrint = [this](report::Band &, bool &imprime) { imprime = m_tipo == 4; };
    ChildBandAssinatura->beforePrint = [this](report::Band &, bool &imprime) {
        // Outside edition 1 the flag is left as the report passed it in. Joining the lines before
        // trimming makes a memo of blank lines count as empty.
        if (m_edicao == 1)
            imprime = !QRMemoTP->lines.join(QString()).trimmed().isEmpty() ||
                      !QRMemoTD->lines.join(QString()).trimmed().isEmpty();
    };
}

TRel_Folha::~TRel_Folha() = default;

// Draws one copy of the guide inside ChildBandGPS and keeps its labels in m_vias, so that
// mostraGuia can fill both copies alike. Copy 0 uses the plain component names and copy 1 adds a
// suffix to keep them distinct.
void TRel_Folha::criaViaGuia(int via)
{
    const QString sufixo = via == 0 ? QString() : QStringLiteral("_2");
    const double y0 = via * (kAlturaGuia + 12);
    report::Band *b = ChildBandGPS;
    auto *moldura = b->add<report::Shape>(QStringLiteral("QRShapeGuia") + sufixo, 0, y0, kLargura, kAlturaGuia);
    (void)moldura;
    auto *imagem = b->add<report::Image>(QStringLiteral("ImageGPS") + (via == 0 ? QString() : QStringLiteral("2")), 4,
                                         y0 + 4, 120, 44);
    (via == 0 ? ImageGPS : ImageGPS2) = imagem;
    ViaGuia &v = m_vias[size_t(via)];
    for (int i = 0; i < 3; ++i)
        v.titulos[size_t(i)] = rotulo(b, QStringLiteral("QRLabelTITULO%1_LINHA_%2").arg(via + 1).arg(i + 1), 130,
                                      y0 + 4 + i * 15, 230, 14);
    // The text takes 230 - 80 = 150 in height, from 54 to 204, which leaves it clear of the line
    // at 210 below it.
    v.QRMemoDesc = memo(b, QStringLiteral("QRMemoDesc") + sufixo, 4, y0 + 54, 356, kAlturaGuia - 80);
    v.QRLabelVICULOS = rotulo(b, QStringLiteral("QRLabelVICULOS") + sufixo, 4, y0 + kAlturaGuia - 20, 356, 14);
    const double xl = 370, xv = 580, w = kLargura - xv - 6;
    double y = y0 + 4;
    // Adds a caption and its value label on the same row, then moves y down by 17 for the next
    // one. The order of the calls is therefore the order on paper, and a new field pushes the rest
    // down.
    auto campo = [&](const char *nome, const QString &legenda) {
        rotulo(b, QStringLiteral("QRLabelLeg_") + QLatin1String(nome) + sufixo, xl, y, xv - xl, 14, legenda);
        report::Label *l = rotulo(b, QLatin1String(nome) + sufixo, xv, y, w, 14);
        l->alignment = Qt::AlignRight | Qt::AlignVCenter;
        y += 17;
        return l;
    };
    v.QRLabelCodPag = campo("QRLabelCodPag", QStringLiteral("3 - CÓDIGO DE PAGAMENTO"));
    v.QRLabelComp = campo("QRLabelComp", QStringLiteral("4 - COMPETÊNCIA"));
    v.QRLabelIdent = campo("QRLabelIdent", QStringLiteral("5 - IDENTIFICADOR"));
    v.QRLabelvENC = campo("QRLabelvENC", QStringLiteral("VENCIMENTO"));
    v.QRLabel_BCALC = campo("QRLabel_BCALC", QStringLiteral("BASE DE CÁLCULO"));
    v.QRLabel_PERC_BCALC = campo("QRLabel_PERC_BCALC", QStringLiteral("PERCENTUAL PATRONAL"));
    v.QRLabel_PATRONAL = campo("QRLabel_PATRONAL", QStringLiteral("PARTE PATRONAL"));
    v.QRLabel_SEGURADO = campo("QRLabel_SEGURADO", QStringLiteral("PARTE DOS SEGURADOS"));
    v.QRLabel_SALFAM = campo("QRLabel_SALFAM", QStringLiteral("(-) SALÁRIO FAMÍLIA"));
    v.QRLabel_GESTANTE = campo("QRLabel_GESTANTE", QStringLiteral("(-) SALÁRIO MATERNIDADE"));
    // Sets the total apart. Ten rows bring y from 4 to 174 and this to 180, so the total ends at
    // 194, inside the copy's 230.
    y += 6;
    v.QRLabelValINSS = campo("QRLabelValINSS", QStringLiteral("11 - TOTAL"));
    v.QRLabelValINSS->font.bold = true;
}

// Writes the same captions to both copies; a field added to the guide has to be assigned here as
// well as created in criaViaGuia, or it stays blank.
void TRel_Folha::mostraGuia(const GuiaFolha &g)
{
    for (ViaGuia &v : m_vias) {
        v.QRLabelCodPag->caption = g.QRLabelCodPag;
        v.QRLabelComp->caption = g.QRLabelComp;
        v.QRLabelvENC->caption = g.QRLabelvENC;
        v.QRLabelIdent->caption = g.QRLabelIdent;
        v.QRLabelValINSS->caption = g.QRLabelValINSS;
        v.QRLabel_PATRONAL->caption = g.QRLabel_PATRONAL;
        v.QRLabel_SEGURADO->caption = g.QRLabel_SEGURADO;
        v.QRLabel_SALFAM->caption = g.QRLabel_SALFAM;
        v.QRLabel_GESTANTE->caption = g.QRLabel_GESTANTE;
        v.QRLabel_BCALC->caption = g.QRLabel_BCALC;
        v.QRLabel_PERC_BCALC->caption = g.QRLabel_PERC_BCALC;
        v.QRLabelVICULOS->caption = g.QRLabelVICULOS;
        v.QRMemoDesc->lines = g.QRMemoDesc;
        for (size_t i = 0; i < 3; ++i)
            v.titulos[i]->caption = g.titulos[i];
    }
}

// Has to be called before the sheet is laid out: the detail band looks at IntegracaoAtiva for each
// servant, and rows already passed are not classified afterwards.
void TRel_Folha::defineReferenciasContabeis(ReferenciasContabeis referencias)
{
    m_contabeis = std::move(referencias);
}

// Gives the in-memory source, creating one if another kind is in place. In that case the earlier
// source and its rows are discarded, not merged.
TRel_Folha::FonteMemoria &TRel_Folha::memoria()
{
    auto *m = dynamic_cast<FonteMemoria *>(m_fonte.get());
    if (!m) { // rows added replace a query's
        m_fonte = std::make_unique<FonteMemoria>();
        m = static_cast<FonteMemoria *>(m_fonte.get());
    }
    return *m;
}

void TRel_Folha::adiciona(const QVariantMap &linha)
{
    FonteMemoria &m = memoria();
    m.linhas.acrescenta(linha);
    // The row just stored has index size - 1, so it prints after those already there.
    m.ordem.push_back(m.linhas.size() - 1);
}

void TRel_Folha::adiciona(kinds::LinhasSelecionadas linhas, const std::vector<qsizetype> &ordem)
{
    FonteMemoria &m = memoria();
    // With nothing added yet the whole set is taken over by move, and the given indices stay valid
    // because the storage moves as one. Otherwise the rows are copied singly, since the indices
    // refer to the other set and must be renumbered.
    if (m.ordem.empty()) {
        m.linhas = std::move(linhas);
        m.ordem = ordem;
        return;
    }
    for (const qsizetype i : ordem)
        adiciona(linhas.mapa(i));
}

// Builds the light row for one position, in the column order of ServidoresFolha. The secretaria,
// sector and bond names are derived from LOTACAO and SISTEMA here, so headings can be made without
// reading the full map.
QVariantList TRel_Folha::campos(qsizetype posicao) const
{
    auto t = [&](const char *c) { return m_fonte->texto(posicao, QLatin1String(c)).trimmed(); };
    const QString lotacao = t("LOTACAO");
    const CamposFuncionario c = camposFuncionario(lotacao, t("SISTEMA"), m_dados);
    return {t("MATRICULA"), t("NOME"), lotacao, t("CODESC"), c.CODSECRETARIA, c.CODSETOR, c.SECRETARIA,
            m_dados.lotacoes.value(lotacao), c.NOMEVINCULO, chaveGrupo(posicao), int(posicao)};
}

// Reads a single column through texto instead of the full map, because the detail band also asks
// for the key of the following row to find where a group ends.
QString TRel_Folha::chaveGrupo(qsizetype posicao) const
{
    return m_ordem == 1 ? m_fonte->texto(posicao, QStringLiteral("CODESC")).left(3)
                         : m_fonte->texto(posicao, QStringLiteral("LOTACAO")).trimmed();
}

// Clears everything the handlers accumulate before the first page, so laying the same report out
// again, to print after a preview for instance, does not add to the totals or messages of the
// previous run.
void TRel_Folha::QuickRepBeforePrint()
{
    cabecalho = CabecalhoAgrupado{};
    paginacao = PaginacaoFolha{};
    totais = TotaisFolha{};
    m_classificacao->tabelas.limpa();
    m_classificacao->mensagens.clear();
    m_ultimaLotacao.clear();
    mensagens.clear();
    QRLabelMes_Ano->caption = tituloFolha(m_tipo, m_edicao, m_estado.periodo.NomeMesSelecionado, m_estado.periodo.Ano);
    // The rows as they are now: the data set reads them from the source while the pages are laid out.
    CDS_Pessoal.close();
    // The order matters: the source is rewound first, then its size is taken, and the data set is
    // opened last, because it relies on that total to know how many rows to ask for.
    m_fonte->reinicia();
    CDS_Pessoal.total = m_fonte->size();
    CDS_Pessoal.open();
    // Runs last, so the hook finds the totals cleared and the data set open.
    if (aoIniciar)
        aoIniciar();
}

// Fills the heading from the record the data set stands on when the page starts. The captions are
// blanked and the page is registered before the empty-set test, so a sheet without rows carries no
// heading from an earlier page.
void TRel_Folha::PageHeaderBand1BeforePrint()
{
    QRLabelSecretaria->caption.clear();
    QRLabelSetor->caption.clear();
    paginacao.novaPagina();
    if (CDS_Pessoal.recordCount() == 0)
        return;
    auto campo = [this](const char *nome) { return CDS_Pessoal.fieldByName(QLatin1String(nome))->asString(); };
    LinhaAgrupada linha;
    linha.LOTACAO = campo("LOTACAO");
    linha.CODESC = campo("CODESC");
    linha.LOOKNOMELOT = campo("LOOKNOMELOT");
    linha.campos = {campo("CODSECRETARIA"), campo("CODSETOR"), campo("SECRETARIA"), campo("NOMEVINCULO")};
    const bool agrupada = m_tipo == 0 || m_tipo == 3;
    // The order is passed on only for kinds 0 and 3, which close by group; the others pass 2, as
    // their pages are not tied to one department or school.
    const CabecalhoAgrupado::Legendas l = cabecalho.antesDaPagina(agrupada ? m_ordem : 2, linha,
                                                                  descricaoFiltro(m_estado.filtro), m_estado.filtro,
                                                                  m_dados, VarianteCabecalho::Padrao);
    // Set before the return for kind 4, so the guide page still receives its page caption.
    QRLabelNum_Pag->caption = l.numPag;
    if (m_tipo == 4) // the guide page: its heading is the guide's
        return;
    QRLabelSecretaria->caption = l.secretaria;
    // The department's OBS text joins the sector line only when pages are grouped by department.
    // In school order one page can mix departments, so no single text would fit.
    QRLabelSetor->caption = agrupada && m_ordem == 0 ? setorComDotacao(l.setor, m_ref.obsLotacao.value(linha.LOTACAO)) : l.setor;
}

// Composes one servant's block from the full row. It runs for summaries and the guide as well:
// compoeBloco is what feeds the totals, so returning before it would leave the closing band
// without figures.
void TRel_Folha::DetailBand1BeforePrint(report::Band &b, bool &imprime)
{
    const int posicao = CDS_Pessoal.fieldByName(QStringLiteral("INDICE"))->asInteger();
    // A row that cannot be read any more is neither printed nor totalled. The page-break flag is
    // cleared because the band keeps the value set for the previous servant.
    if (m_fonte->falta(posicao)) {
        imprime = false;
        b.forceNewPage = false;
        return;
    }
    const QVariantMap s = m_fonte->mapa(posicao);
    auto t = [&](const char *c) { return s.value(QLatin1String(c)).toString().trimmed(); };
    QRLabelMatricula->caption = textoMatricula(t("MATRICULA"), t("CODIGOFUN"), m_dados.obsEntidade);
    QRLabelNome->caption = t("NOME") + QStringLiteral("  -  ") + m_dados.cargos.value(t("FUNCAO"));
    QRLabelLOTACAO->caption = formataMascara(QStringLiteral("000\\-000;0;_"), t("LOTACAO"));
    const IdentificacaoFolha id = identificacaoFolha(s, m_ref, m_dados.nomesVinculo, m_dados.escolas);
    QRDBText6->caption = id.QRDBText6;
    QRLabelCARGAHOR->caption = id.QRLabelCARGAHOR;
    QRLabelEscola->caption = id.QRLabelEscola;
    QRLabelCONTA_CORRENTE->caption = id.QRLabelCONTA_CORRENTE;
    QRDBText7->caption = id.QRDBText7;
    // The caption and its value go on or off together, so no lone C/C: is left on the line; the
    // admission pair below works the same way.
    QRLabelCC->enabled = QRLabelCONTA_CORRENTE->enabled = m_ref.ContaCorrente;
    QRLabelADM->enabled = QRDBText7->enabled = m_ref.DataAdmissao;
    // Adds this servant to totais besides returning his lines. The classification object is passed
    // only with the accounting integration on; a null pointer leaves its tables empty.
    const BlocoFolha bloco =
        compoeBloco(s, m_ref, m_edicao, totais, m_contabeis.IntegracaoAtiva ? m_classificacao.get() : nullptr);
    // Remembered for the accounting summary in the closing band, which runs after the group's rows
    // and needs the department of the last one.
    m_ultimaLotacao = t("LOTACAO");
    QRMemoValoresP->lines = bloco.proventos;
    QRMemoValoresD->lines = bloco.descontos;
    // A block moves whole to the next page rather than being split, unless it is taller than a page.
    const double altura = std::max(bloco.proventos.size(), bloco.descontos.size()) * QRMemoValoresP->lineHeight();
    // The limit is 80% of the printable height; with 1000 units available, a block ending below
    // 800 gets a fixed height and moves whole. A taller one gets height 0 and stretches, as it
    // could not fit on one page however often it was moved.
    const bool inteiro = QRMemoValoresP->top + altura < 0.8 * (page.height() - page.topMargin - page.bottomMargin);
    for (report::Memo *m : {QRMemoValoresP, QRMemoValoresD}) {
        m->stretch = !inteiro;
        m->height = inteiro ? altura : 0;
    }
    QStringList tp{bloco.TP}, td{bloco.TD};
    // Counts the block's lines together with the signature lines added to tp and td. The sum goes
    // to fimDoBloco at the end, which decides the page break, so lines added without being counted
    // would upset the pagination.
    int linhas = bloco.LinhasBloco + assinaturaServidor(m_ref, tp, td);
    // The signature step: the last servant of each department (the last of the sheet in the general sheet).
    if (m_ref.AssinaturaGrupo) {
        // Tested first in the expression below, so that the key of the row after the last one is
        // not requested.
        const bool ultimo = posicao + 1 >= m_fonte->size();
        // The same key as the group (a school: the first three characters of CODESC).
        const bool outroGrupo = ultimo || chaveGrupo(posicao + 1) != chaveGrupo(posicao);
        // In kind 0 the signature follows each group: for departments A, A, B it comes after the
        // second and the third servant. In kind 1 it comes once, after the last.
        if ((m_tipo == 0 && outroGrupo) || (m_tipo == 1 && ultimo))
            linhas += verificaAssinatura(m_tipo, t("LOTACAO"), m_ref, tp, td);
    }
    QRMemoTP->lines = tp;
    QRMemoTD->lines = td;
    // The summary and guide kinds print no blocks: the block only feeds the totals.
    if (m_tipo >= 2) {
        imprime = false;
        b.forceNewPage = false;
        return;
    }
    b.forceNewPage = paginacao.fimDoBloco(linhas);
}

// Closes a group in kinds 0 and 3 and the whole sheet in the others, turning the totals gathered
// by the detail band into the printed summary. In a grouped sheet it runs several times, so
// messages are collected here and shown together by run.
void TRel_Folha::QRfooterBandBeforePrint()
{
    QRMemo1->caption = m_edicao == 1
                           ? QStringLiteral("R E S U M O  D O  A D I A N T A M E N T O   D E  S A L Á R I O")
                           : QStringLiteral("R E S U M O  D A  F O L H A  D E  P A G A M E N T O");
    mensagens << totais.mensagens;
    // The test for an existing entry keeps the notice to one line, as a grouped sheet comes
    // through here once per group.
    if (m_fonte->mudou() && !mensagens.contains(QLatin1String(kSelecaoMudou)))
        mensagens << QLatin1String(kSelecaoMudou);
    // The copy is taken before compoeResumo receives the totals, so the hook sees them as the
    // blocks left them. Without a hook the copying is spared.
    const TotaisFolha impressos = aposResumo ? totais : TotaisFolha{};
    const ResumoFolha r = compoeResumo(totais, m_ref, m_edicao);
    if (aposResumo)
        aposResumo(impressos, r);
    QRMemoTotalProventos->lines = r.proventos;
    QRMemoTotalDescontos->lines = r.descontos;
    QRMemoValores->lines = r.valores;
    QRMemoObs->lines = r.situacoes.isEmpty() ? QStringList() : QStringList{r.situacoes};
    // With a situation line the totals start at 4 + line height + 4; without one they start at 4,
    // in its place.
    QRMemoValores->top = QRMemoObs->top + (QRMemoObs->lines.isEmpty() ? 0 : QRMemoObs->lineHeight() + 4);
    if (m_tipo == 4) {
        // The guide page shows no item lines.
        QRMemoTotalProventos->lines.clear();
        QRMemoTotalDescontos->lines.clear();
        // An absent or blank first condition means an unfiltered selection and gives the heading
        // GERAL; value(0) also covers an empty list.
        QString cabecalhoGuia = m_estado.filtro.MemoCondicoes.value(0).trimmed().isEmpty()
                                    ? QStringLiteral(" GERAL ")
                                    : descricaoFiltro(m_estado.filtro);
        if (m_ref.GuiaPASEP)
            cabecalhoGuia += QStringLiteral(" - PASEP");
        const QStringList nomesVinculo(m_dados.nomesVinculo.begin(), m_dados.nomesVinculo.end());
        mostraGuia(compoeGuia(r, m_ref, m_estado.periodo.ComboBoxMes, m_ref.MesReferencia, m_estado.periodo.Ano,
                              cabecalhoGuia, vinculosDaGuia(m_estado.filtro, nomesVinculo)));
    }
    // The accounting summary of the same servants: composed here, so that the class tables never reach a
    // later group even when it does not print.
    mensagens << m_classificacao->mensagens;
    // Emptied once handed over, otherwise the next group's closing band would report the same
    // messages again.
    m_classificacao->mensagens.clear();
    QRMemoContab->lines = compoeResumoContabil(
        m_classificacao->tabelas, m_contabeis, m_ultimaLotacao,
        imprimeResumoContabil(m_contabeis.IntegracaoAtiva, m_estado.filtro.CKLotacao, m_estado.filtro.EdLot,
                              m_estado.TipoRelatorio, m_tipo));
}

// Reads the lines that QRfooterBandBeforePrint has just composed, so it depends on the footer
// being handled before its child bands.
void TRel_Folha::ChildBand_ContabBeforePrint(bool &imprime)
{
    // Without an accounting summary the band takes no room; it still "prints", so that bands chained after
    // it follow the summary as ever.
    const bool vazio = QRMemoContab->lines.join(QString()).trimmed().isEmpty();
    QRMemoContab->enabled = !vazio;
    ChildBand_Contab->height = vazio ? 0 : 4;
    imprime = true;
}

// Builds a report ready to print. The reference record is completed from the configuration and the
// main window before the terminations and accounting data that depend on it, and the rows are
// attached last. SilentAbort leaves from here when the selection turns out empty, so a caller gets
// either a full report or none.
std::unique_ptr<TRel_Folha> TRel_Folha::monta(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    const kinds::ConsultaSelecionada consulta = kinds::consultaSelecionada(c);
    auto folha = std::make_unique<TRel_Folha>(s, DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes),
                                              carregaReferenciasFolha(*c.connection, c.entityCode, s.periodo.ComboBoxMes));
    TRel_Folha &rel = *folha;
    // Set before the terminations are loaded further down, which take the month number from here.
    rel.m_ref.MesReferencia = selection::monthNumber(s.periodo.ComboBoxMes);
    rel.m_ref.Ano = s.periodo.Ano;
    rel.m_ref.AssinaturaServidor = c.config.CheckBoxAssFunc_Folha;
    rel.m_ref.AssinaturaGrupo = c.config.CheckBoxAssGest_Folha;
    rel.m_ref.NomeAssinatura = c.config.EditNomeAssinatura_Folha;
    rel.m_ref.CargoAssinatura = c.config.EditCargoAssinatura_Folha;
    rel.m_ref.PercPatronalINSS = c.config.MEditPercVPat_Folha;
    rel.m_ref.PercPatronalPrev = c.config.MEditPercVPatPM_Folha;
    rel.m_ref.CodigoPagamentoGuia = c.config.MaskEditCOD_GPS_Folha.trimmed();
    rel.m_ref.LinhasGPM = {c.config.Edit_GPM_LINHA1, c.config.Edit_GPM_LINHA2, c.config.Edit_GPM_LINHA3};
    rel.m_ref.GuiaPASEP = c.config.CheckBoxGPS_PASEP_Folha;
    rel.m_ref.CargoII = c.config.CheckBoxCargoII_Folha;
    rel.m_ref.ContaCorrente = c.config.CheckBoxContaCor_Folha;
    rel.m_ref.DataAdmissao = c.config.CheckBoxDTAdmis_Folha;
    // Without a main window TipoGuia keeps its default and both pictures stay empty.
    if (Frm_Principal) {
        rel.m_ref.TipoGuia = Frm_Principal->GuiaPrevidencia;
        // The guide's picture of the installation; none when its file is missing.
        const QString arquivo = rel.m_ref.TipoGuia == QLatin1String("GPM") ? QStringLiteral("GPM.BMP")
                                : rel.m_ref.TipoGuia == QLatin1String("GPS") ? QStringLiteral("GPS.BMP")
                                                                                : QString();
        // The stored root is a Windows-style path, so the backslash name is completed first and
        // then translated to a local one. Without a root no picture is looked for.
        const QString raiz = Frm_Principal->ParametrosAcesso[3].trimmed();
        if (!arquivo.isEmpty() && !raiz.isEmpty()) {
            const QImage figura(shell::pathMap().toLocal(raiz + QStringLiteral("\\IMG\\") + arquivo));
            rel.ImageGPS->picture = figura;
            rel.ImageGPS2->picture = figura;
        }
    }
    // The main window's termination option and accounting integration (the program's defaults without it).
    rel.m_ref.OpcaoRescisao = Frm_Principal ? Frm_Principal->OpcaoRescisao : 1;
    // Terminations are read for options 1 and 2 only; with another value the hash stays empty and
    // the table is not touched.
    if (rel.m_ref.OpcaoRescisao == 1 || rel.m_ref.OpcaoRescisao == 2) {
        // A year or month that is not a number becomes 0 and gives an invalid date, in which case
        // nothing is loaded.
        const QDate inicio(s.periodo.Ano.toInt(), rel.m_ref.MesReferencia.toInt(), 1);
        if (inicio.isValid())
            rel.m_ref.rescisoes = carregaRescisoesFolha(*c.connection, c.entityCode, inicio,
                                                        inicio.addMonths(1).addDays(-1));
    }
    const bool integracao = Frm_Principal && Frm_Principal->IntegracaoAtiva;
    rel.defineReferenciasContabeis(carregaReferenciasContabeis(
        *c.connection, c.folder, c.entityCode, s.periodo.ComboBoxMes,
        Frm_Principal ? Frm_Principal->PrefixoIntegracao : QString(), s.periodo.Ano, integracao));
    rel.leSelecao(c, consulta);
    return folha;
}

// Chooses where the rows come from. Rows picked in the selection window are sorted here and read
// singly by their keys; otherwise the query runs again with an ORDER BY. Both paths must yield the
// same order, with the group key first, or a department would be split over several groups.
void TRel_Folha::leSelecao(kinds::Context &c, const kinds::ConsultaSelecionada &consulta)
{
    selection::SelectionState &s = c.selection;
    // The rows the window selected: put in the sheet's order here (the order the query below gives: the
    // selection's rows come by name, and the sort keeps that order for equal keys), each read when reached.
    if (const std::shared_ptr<const kinds::SelecaoFeita> feita = kinds::selecaoDaJanela(c, consulta)) {
        const kinds::LinhasSelecionadas &chaves = feita->chaves;
        std::vector<qsizetype> ordem;
        if (s.opcoes.RG_TipoResumo_Folha != 1) {
            // The columns are resolved once, ahead of the key function, which then runs for each
            // row.
            const kinds::LinhasSelecionadas::Coluna nome = chaves.coluna(QStringLiteral("NOME")),
                                                    grupo = chaves.coluna(m_ordem == 1
                                                                              ? QStringLiteral("CODESC")
                                                                              : QStringLiteral("LOTACAO"));
            const bool escola = m_ordem == 1;
            // As SQL orders COALESCE(SUBSTR(CODESC, 1, 3), '') or COALESCE(TRIM(LOTACAO), ''), then NOME.
            ordem = kinds::ordemPorChave(chaves, [&](qsizetype i) {
                QString g = chaves.texto(i, grupo);
                if (escola) {
                    g.truncate(3);
                } else {
                    // Strips spaces only, as the SQL TRIM of the other path does; QString::trimmed
                    // would also take tabs and line breaks and could order such keys differently.
                    qsizetype a = 0, b = g.size();
                    while (a < b && g[a] == u' ')
                        ++a;
                    while (b > a && g[b - 1] == u' ')
                        --b;
                    g = g.mid(a, b - a);
                }
                // The zero character sorts below the others, so a shorter group comes first: 01
                // with name Z precedes 011 with name A. Without it 011A would sort before 01Z and
                // mix the groups.
                return g + QChar(0) + chaves.texto(i, nome);
            });
        } else {
            // The general sheet keeps the order of the selection: positions 0, 1, 2 and so on.
            ordem.resize(size_t(chaves.size()));
            std::iota(ordem.begin(), ordem.end(), qsizetype(0));
        }
        std::optional<QHash<QString, QVariantMap>> estendidos;
        if (Frm_Principal && Frm_Principal->EventosEstendidos)
            estendidos = eventosEstendidos(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
        m_fonte = std::make_unique<FonteJanela>(std::make_unique<LinhasPorRegistro>(*c.connection, feita, std::move(ordem)),
                                                std::move(estendidos));
        return;
    }
    // Counts by wrapping the query before any ORDER BY is added. An empty result reads as 0
    // through the default values.
    const qsizetype total =
        c.connection->select(QStringLiteral("SELECT COUNT(*) FROM (") + consulta.texto + QStringLiteral(")"), consulta.parametros)
            .rows.value(0)
            .value(0)
            .toLongLong();
    // Only a query run here, not one already run by the window, updates the selection's count and
    // stops on an empty result with a message. Otherwise an empty set goes on and gives a sheet
    // without servants.
    if (consulta.executadaAqui) {
        s.QtdRegistrosSelecao = int(total);
        if (total == 0) {
            Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
            throw SilentAbort();
        }
    }
    // The sheet's order: by department (or the school's first three digits), and by name within it, as the
    // selection orders its rows; the general sheet by name. Rows of no department come first, as the blank one.
    QString ordem = QStringLiteral("\n ORDER BY ");
    if (s.opcoes.RG_TipoResumo_Folha != 1)
        ordem += m_ordem == 1 ? QStringLiteral("COALESCE(SUBSTR(PESSOAL.CODESC, 1, 3), ''), ")
                              : QStringLiteral("COALESCE(TRIM(PESSOAL.LOTACAO), ''), ");
    ordem += QStringLiteral("NOME");
    // Event slots 11 to 17 of the month's payroll rows, when the tables carry them and the selection did not
    // read them.
    std::optional<QHash<QString, QVariantMap>> estendidos;
    if (Frm_Principal && Frm_Principal->EventosEstendidos)
        estendidos = eventosEstendidos(*c.connection, c.entityCode, s.periodo.ComboBoxMes);
    // The rows are not read yet: the source takes the ordered query and the count, and fetches
    // while the pages are laid out.
    m_fonte = std::make_unique<FonteConsulta>(*c.connection, consulta.texto + ordem, consulta.parametros, total,
                                              std::move(estendidos));
}

// Builds the report, shows it and then reports what was collected. The messages are filled by the
// closing band during layout, so they can be read only after preview returns.
void TRel_Folha::run(kinds::Context &c)
{
    const std::unique_ptr<TRel_Folha> folha = monta(c);
    TRel_Folha &rel = *folha;
    // Attached before the preview so that it is in place when layout starts, and held in a local
    // until the end so that it outlives the preview.
    const auto planilha = ligaPlanilhaResumo(rel, c);
    preview(rel);
    // One message for the maternity values that are not numbers.
    if (!rel.mensagens.isEmpty())
        Mensagem(6, rel.mensagens.join(QLatin1Char('\n')));
}

} // namespace krd::reports
