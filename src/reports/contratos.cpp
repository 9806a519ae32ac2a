/*
 * Builds one row of merge values per selected servant for a contract or a contract addendum and
 * hands the rows, with their field names, to the context's document callback. A run loads the
 * month's department signers and name tables first, then walks the servant dataset, working out
 * each period and signer before composing the row. Names and values are matched by position alone,
 * so the field arrays and the row builders must change together. The servant and entity datasets
 * are shared globals read at their current row. The callback is reached only after the whole walk
 * succeeds, so an error part way produces no documents.
 */
#include "reports/contratos.h"

#include "common/dates.h"
#include "common/messages.h"
#include "data/dm.h"
#include "data/dm_filtro.h"
#include "kinds/registro.h"
#include "platform/dataset/dataset.h"
#include "platform/sql/connection.h"
#include "selection/estado_selecao.h"

#include <exception>
#include <functional>
#include <stdexcept>

namespace krd::reports {

// The 27 names both documents start with, at positions 0 to 26, in the order of the values from
// blocoEntidadeServidor. A macro lets the literals be spliced into both arrays; it is undefined
// right after them.
#define KRD_BLOCO                                                                                           \
    "NOME_CONTRATANTE", "END_CONTRATANTE", "NUM_CONTRATANTE", "CEP_CONTRATANTE", "BAIRRO_CONTRATANTE",      \
        "CIDADE_CONTRATANTE", "UF_CONTRATANTE", "CGF_CONTRATANTE", "CNPJ_CONTRATANTE", "NOME_CONTRATADO",   \
        "END_CONTRATADO", "NUM_CONTRATADO", "CEP_CONTRATADO", "BAIRRO_CONTRATADO", "CIDADE_CONTRATADO",     \
        "UF_CONTRATADO", "CPF_CONTRATADO", "RG_CONTRATADO", "ORGEXP_CONTRATADO", "FUNCAO_CONTRATADO",       \
        "CARGAHOR_CONTRATADO", "ESTCIVIL_CONTRATADO", "SALARIOBASE_CONTRATO", "SALARIOBASE_EXTENSO",        \
        "REMUNTOTAL_CONTRATADO", "REMUNTOT_EXTENSO", "SECRETARIA_CONTRATADO"

// 27 shared names plus 14 of its own. The sector name sits at 35 because the two written-out dates
// take 33 and 34; gera relies on that index.
const char *const kCamposContrato[41] = {
    KRD_BLOCO,           "INICIO_CONTRATO",     "FIM_CONTRATO", "TITULORESP_CONTRATANTE", "RESP_CONTRATANTE",
    "NUM_CONTRATO",      "DATA",                "INICIO_CONTRATO_EXT", "FIM_CONTRATO_EXT", "SETOR_CONTRATADO",
    "CLASSIF",           "CLASSIF2",            "DTADMISSÃO",   "PISPASEP",               "GRAU DE INSTRUÇÃO",
};

// 27 shared names plus 9. Without the written-out dates the sector moves up to 33.
const char *const kCamposAditivo[36] = {
    KRD_BLOCO,          "INICIO_CONTRATO", "FIM_CONTRATO", "TITULORESP_CONTRATANTE", "RESP_CONTRATANTE",
    "NUM_CONTRATO",     "DATA",            "SETOR_CONTRATADO", "CLASSIF",            "CLASSIF2",
};

#undef KRD_BLOCO

namespace {

const ds::Field *campo(const ds::DataSet &d, const char *nome)
{
    return d.findField(QString::fromLatin1(nome));
}

// A field the dataset lacks reads as empty text, so a query without an optional column still
// yields a full row.
QString texto(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f ? f->asString() : QString();
}

// A missing or null field gives an invalid QDate, which callers test with isValid().
QDate data(const ds::DataSet &d, const char *nome)
{
    const ds::Field *f = campo(d, nome);
    return f && !f->isNull() ? f->asDate() : QDate();
}

QString extenso(const QDate &d)
{
    return d.isValid() ? dataPorExtenso(d) : QString();
}

// The names are decoded as UTF-8 because some, such as "DTADMISSÃO", carry accents. n must be the
// array's real length, since the pointer does not carry it.
QStringList nomes(const char *const *campos, int n)
{
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << QString::fromUtf8(campos[i]);
    return r;
}

} // namespace

// Only a single digit is looked up: "5" gives "Ginasial Completo", while "05", a blank or a letter
// gives "Não Informado". The code is not trimmed here, so the caller does it.
QString grauInstrucao(const QString &codigo)
{
    static const char *const graus[10] = {
        "Não Informado",     "Analfabeto",          "Primário Incompleto", "Primário Completo",
        "Ginasial Incompleto", "Ginasial Completo", "Colegial Incompleto", "Colegial Completo",
        "Superior Incompleto", "Superior Completo",
    };
    if (codigo.size() == 1 && codigo[0] >= u'0' && codigo[0] <= u'9')
        return QString::fromUtf8(graus[codigo[0].unicode() - u'0']);
    return QString::fromUtf8(graus[0]);
}

// Fills *p only on success and *erro only on failure. Option 1 counts days from the admission and
// ignores ini and fim; any other option takes ini and fim and ignores the admission.
bool periodoContrato(const selection::OpcoesDocumento &o, const QDate &admissao, const QDate &hoje,
                     const QDate &ini, const QDate &fim, PeriodoContrato *p, QString *erro)
{
    if (o.RadioGroupOpcao == 1) {
        bool ok = false;
        // Empty text, letters and numbers too large for an int all clear ok, so they get the same
        // message as a negative count. Zero is accepted and ends the contract on its first day.
        const int dias = o.MaskEditDias.trimmed().toInt(&ok);
        if (!ok || dias < 0) {
            *erro = QStringLiteral("Informe a quantidade de dias do contrato (um número inteiro).");
            return false;
        }
        // 30/12/1899 is the zero of the Delphi date type, so it counts as no admission and the
        // contract starts today. The days are added to the start: 10/01/2024 with 30 days ends on
        // 09/02/2024.
        const QDate inicio = admissao.isValid() && admissao != QDate(1899, 12, 30) ? admissao : hoje;
        *p = {inicio, inicio.addDays(dias)};
        return true;
    }
    if (!ini.isValid() || !fim.isValid()) {
        *erro = QStringLiteral("Informe o período do contrato em \"Admissão de / até\" (ddmmaaaa).");
        return false;
    }
    *p = {ini, fim};
    return true;
}

Signatario quemAssina(const Secretarias &s, const QString &lotacao, const QString &edLot,
                      const ds::DataSet &entidade)
{
    // The secretaria's row is the one whose code keeps the first three characters and ends in
    // zeros: "012345" looks up "012000". A code not in the table gives a default Secretaria, and
    // the entity's RODAPE2A and RODAPE2B are passed along as well.
    const Secretaria sec = s.value(lotacao.left(3) + QStringLiteral("000"));
    return signatario(sec.assina2bNulo, sec.assina2b, sec.assina2a, edLot, texto(entidade, "RODAPE2B"),
                      texto(entidade, "RODAPE2A"));
}

kinds::LinhaDocumento linhaContrato(const ds::DataSet &entidade, const ds::DataSet &servidor,
                                    const Signatario &assina, const PeriodoContrato &p, const QDate &hoje)
{
    kinds::LinhaDocumento l = blocoEntidadeServidor(entidade, servidor, 35);
    // These 14 values follow the order of kCamposContrato from INICIO_CONTRATO on. Inserting or
    // moving one shifts every later value under the wrong name.
    l.insert(l.end(), {
                          DataCurta(p.inicio),
                          DataCurta(p.fim),
                          assina.titulo,
                          assina.nome,
                          texto(servidor, "CODIGOFUN"),
                          dataPorExtenso(hoje),
                          extenso(p.inicio),
                          extenso(p.fim),
                          texto(servidor, "SETOR"),
                          texto(servidor, "CLASSIFIC"),
                          texto(servidor, "CLASSIFIC2"),
                          DataCurta(data(servidor, "DTADMISSAO")),
                          texto(servidor, "PISPASEP"),
                          grauInstrucao(texto(servidor, "GRINSTR").trimmed()),
                      });
    return l;
}

kinds::LinhaDocumento linhaAditivo(const ds::DataSet &entidade, const ds::DataSet &servidor,
                                   const Signatario &assina, const PeriodoContrato &p, const QDate &hoje)
{
    kinds::LinhaDocumento l = blocoEntidadeServidor(entidade, servidor, 35);
    // Nine values in the order of kCamposAditivo after the shared block.
    l.insert(l.end(), {
                          DataCurta(p.inicio),
                          DataCurta(p.fim),
                          assina.titulo,
                          assina.nome,
                          texto(servidor, "CODIGOFUN"),
                          dataPorExtenso(hoje),
                          texto(servidor, "SETOR"),
                          texto(servidor, "CLASSIFIC"),
                          texto(servidor, "CLASSIFIC2"),
                      });
    return l;
}

// The month's department table, read once: its secretaria rows by code.
bool leSecretarias(kinds::Context &c, Secretarias *s, QString *erro)
{
    const QString tabela =
        QStringLiteral("KRDD") + c.entityCode + QStringLiteral("06.") + c.selection.periodo.ComboBoxMes;
    try {
        const sql::Result r = c.connection->select(QStringLiteral("SELECT * FROM \"") + tabela + u'"');
        const int codigo = r.columnIndex(QStringLiteral("CODIGO"));
        const int a = r.columnIndex(QStringLiteral("ASSINA2A"));
        const int b = r.columnIndex(QStringLiteral("ASSINA2B"));
        // Without CODIGO no row can be keyed, so this throws into the catch below and ends with
        // the same message as a table that cannot be read. The signer columns are optional.
        if (codigo < 0)
            throw std::runtime_error("CODIGO");
        for (const QVariantList &row : r.rows) {
            Secretaria sec;
            // Null is kept as a flag of its own because a null and an empty value both convert to
            // empty text. A missing ASSINA2B column counts as null.
            sec.assina2bNulo = b < 0 || row.value(b).isNull();
            sec.assina2b = b < 0 ? QString() : row.value(b).toString();
            sec.assina2a = a < 0 ? QString() : row.value(a).toString();
            // Codes are stored trimmed. If a code repeats, the later row replaces the earlier one.
            s->insert(row.value(codigo).toString().trimmed(), sec);
        }
    } catch (const std::exception &) {
        *erro = QStringLiteral("Tabela de SECRETARIAS não encontrada. Verifique as tabelas");
        return false;
    }
    return true;
}

// Unlike leSecretarias, this never fails the run: each table is read on its own, and one that
// cannot be read leaves its maps empty.
CadastrosMes leCadastrosMes(kinds::Context &c)
{
    CadastrosMes m;
    const QString mes = c.selection.periodo.ComboBoxMes;
    // The columns are named in the query, so a table lacking one of them fails as a whole: without
    // DIARIA the position names are not loaded either.
    auto le = [&](const char *tabela, const QString &colunas,
                  const std::function<void(const QVariantList &)> &f) {
        try {
            const QString t = QStringLiteral("KRDD") + c.entityCode + QLatin1String(tabela) + u'.' + mes;
            const sql::Result r =
                c.connection->select(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM \"") + t +
                                     QStringLiteral("\" T"));
            for (const QVariantList &row : r.rows)
                f(row);
        } catch (const std::exception &) {
            // A month without the table shows no names; the window has already warned about it.
        }
    };
    le("05", QStringLiteral("CODIGO, CARGO, DIARIA"), [&](const QVariantList &row) {
        const QString codigo = row.value(0).toString().trimmed();
        m.cargos.insert(codigo, row.value(1).toString());
        m.diarias.insert(codigo, row.value(2).toDouble());
    });
    le("06", QStringLiteral("CODIGO, DESCRICAO"), [&](const QVariantList &row) {
        m.lotacoes.insert(row.value(0).toString().trimmed(), row.value(1).toString());
    });
    return m;
}

namespace {

enum class Tipo { Contrato, Aditivo };

void gera(kinds::Context &c, Tipo tipo)
{
    // Without the data modules, a connection or a document callback the run ends silently.
    if (!DM || !DM_FILTRO || !c.connection || !c.documentos)
        return;
    ds::DataSet &servidor = DM_FILTRO->Qry_GeraArqWord;
    ds::DataSet &entidade = DM->Tab_Prefeituras;
    const selection::SelectionState &e = c.selection;
    // Read once, so all documents of a run carry the same date even if it passes midnight.
    const QDate hoje = QDate::currentDate();
    QString erro;
    Secretarias secretarias;
    if (!leSecretarias(c, &secretarias, &erro)) {
        Mensagem(4, erro);
        return;
    }
    const QString edLot = e.filtro.EdLot.trimmed();
    const CadastrosMes cadastros = leCadastrosMes(c);
    std::vector<kinds::LinhaDocumento> linhas;
    // The row builders read the dataset's current row, so everything about a servant must be taken
    // before next(). An inactive dataset ends in the same message as an empty selection.
    if (servidor.active())
        for (servidor.first(); !servidor.eof(); servidor.next()) {
            PeriodoContrato p;
            // The period of each contract stays here: the window's period pair is the selection's.
            if (!periodoContrato(tipo == Tipo::Contrato ? e.documento : selection::OpcoesDocumento{},
                                 data(servidor, "DTADMISSAO"), hoje, e.periodo.DataDiaINI, e.periodo.DataDiaFIM,
                                 &p, &erro)) {
                // One servant without a valid period stops the whole run, and the rows already
                // composed are dropped.
                Mensagem(4, erro);
                return;
            }
            kinds::LinhaDocumento l;
            if (tipo == Tipo::Contrato) {
                // A contract looks up the signer by the servant's own LOTACAO, even when a
                // department filter is typed; the filter is still passed on to the signer's
                // choice.
                const Signatario s = quemAssina(secretarias, texto(servidor, "LOTACAO"), edLot, entidade);
                l = linhaContrato(entidade, servidor, s, p, hoje);
            } else {
                // The addenda sign for the secretaria of the department filter when one is typed.
                const Signatario s = quemAssina(
                    secretarias, edLot.isEmpty() ? texto(servidor, "LOTACAO") : edLot, edLot, entidade);
                l = linhaAditivo(entidade, servidor, s, p, hoje);
            }
            // The position's and the sector's names from the month's tables.
            if (!campo(servidor, "LOOKFUNCAO"))
                l[19] = cadastros.cargos.value(texto(servidor, "FUNCAO").trimmed());
            // The name is looked up only when the query brings no SETOR field; a field that is
            // present but empty stays empty. The same holds for LOOKFUNCAO and position 19,
            // FUNCAO_CONTRATADO. A code absent from the month's table leaves an empty name.
            if (!campo(servidor, "SETOR"))
                l[tipo == Tipo::Contrato ? 35 : 33] =
                    cadastros.lotacoes.value(texto(servidor, "LOTACAO").trimmed());
            linhas.push_back(l);
        }
    if (linhas.empty()) {
        Mensagem(4, QStringLiteral("Não Existem Registros selecionados!!! "));
        return;
    }
    if (tipo == Tipo::Contrato)
        c.documentos(kinds::MembroOffice::Contrato, nomes(kCamposContrato, 41), linhas);
    else
        c.documentos(kinds::MembroOffice::Aditivo, nomes(kCamposAditivo, 36), linhas);
}

} // namespace

void GerarContrato(kinds::Context &c)
{
    gera(c, Tipo::Contrato);
}

void GerarAditivo(kinds::Context &c)
{
    gera(c, Tipo::Aditivo);
}

} // namespace krd::reports
