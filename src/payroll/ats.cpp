/*
 * Works out the yearly, three-year and five-year service bonuses for the month's payroll and
 * writes them as events into free slots. ProcessaATS takes codes and entitled bonds from the
 * entity complement and the limits from marks in the event catalogue; then, row by row, it finds
 * the servant, clears earlier bonuses, counts the years, and has ValorATS price each bonus and
 * GravaEventoSlot place it. Both work on the payroll table's current row. Rows are held before the
 * first write and put back if the pass stops early.
 */
#include "payroll/ats.h"

#include "payroll/calculo_p.h"
#include "payroll/codigos.h"
#include "payroll/mes_tabela_p.h"

#include "data/dm.h"
#include "data/dm_apollo.h"
#include "data/dm_cad.h"
#include "data/principal.h"
#include "data/reserva_registro.h"
#include "data/texto_erro.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/table.h"

#include <QDate>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace krd {

using calculo::Aberto;
using calculo::numero;
using calculo::texto;

namespace {

const QString kMatricula = QStringLiteral("MATRICULA");

// The three bonuses in the order they are written.
enum Tipo { Anuenio, Trienio, Quinquenio, kTipos };

struct Bonus {
    QString codigo;   // event code; empty when the entity has no such bonus
    QString vinculos; // bond codes entitled, run together
    const char *isencao;
};

// A whole number of exactly `largura` digits right after `marca` in `obs`; `padrao` when the marker is absent
// or not followed by that many digits.
int numeroAposMarca(const QString &obs, const char *marca, int largura, int padrao)
{
    // The width is exact: with width 3, "/LIM=035" gives 35, while "/LIM=35 " falls back to the
    // default because the third character is not a digit. The first occurrence of the mark
    // decides.
    const int p = obs.indexOf(QLatin1String(marca));
    if (p < 0)
        return padrao;
    const QString digitos = obs.mid(p + int(qstrlen(marca)), largura);
    bool ok = digitos.size() == largura;
    for (QChar c : digitos)
        ok = ok && c.isDigit();
    return ok ? digitos.toInt() : padrao;
}

// The start of the counting: "#ATS=ddmmyyyy" of the personnel OBS, else the admission date. Invalid (null)
// when neither gives a real date.
QDate inicioContagem(const QString &obs, const QDate &admissao)
{
    // "#ATS=15032001" gives 15 March 2001. A mark with a bad date does not fall back to the
    // admission date: the invalid result makes ProcessaATS warn and leave the row alone.
    const int p = obs.indexOf(QLatin1String("#ATS="));
    if (p < 0)
        return admissao;
    const QString d = obs.mid(p + 5, 8);
    if (d.size() != 8 || !std::all_of(d.begin(), d.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    return QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt());
}

// Moves to the row of the registration: first to the row it had when the run began, checked, then by search.
bool posiciona(ds::DataSet &d, const QHash<QString, int> &linhas, const QString &matricula)
{
    // The remembered row number is a hint: an unknown registration gives 0, and a row that now
    // holds someone else fails the check, so both end in the search.
    const int linha = linhas.value(matricula);
    if (linha > 0 && linha <= d.recordCount()) {
        d.setRecNo(linha);
        if (texto(&d, kMatricula) == matricula)
            return true;
    }
    return d.locate(kMatricula, matricula);
}

void abreTabela(ds::DataSet *d, TPrincipal *principal)
{
    // Opens nothing itself. It must run before the table is opened, and it leaves alone a table
    // that is active or already has a folder.
    auto *t = dynamic_cast<ds::Table *>(d);
    // Tables of the database folder that were never pointed at it follow the session's folder.
    if (t && !t->active() && t->databaseName().isEmpty() && principal)
        t->setDatabaseName(principal->PastaDados());
}

} // namespace

// The sources are pointers into the data modules, which must therefore outlive the run.
// ProcessaATS returns an empty result without the main form, the payroll, the personnel or the
// complement table, but it does run without the catalogue, using default limits and a base without
// catalogue additions.
FontesATS fontesATSDosModulos()
{
    FontesATS f;
    if (DM_Cad) {
        f.folha = &DM_Cad->ApolloTabFolhaDOS;
        f.pessoal = &DM_Cad->ApolloTabPessoalDOS;
    }
    if (DM)
        f.catalogo = &DM->Qry_Proventos;
    if (DM_Apollo)
        f.prefeituraWin = &DM_Apollo->Tab_PrefeituraWIN;
    f.principal = Frm_Principal;
    return f;
}

ProcessamentoATS::ProcessamentoATS(const FontesATS &fontes) : m_f(fontes) {}

bool ProcessamentoATS::estendidos() const
{
    return m_f.principal && m_f.principal->EventosEstendidos;
}

ProcessamentoATS::Parametros ProcessamentoATS::leParametros(const QString &obsCatalogo)
{
    // "/INI=01/LIM=035/ANO=1998" gives 1, 35 and 1998. The defaults skip no year, cap at 999 years
    // and set no earliest year.
    Parametros p;
    p.inicio = numeroAposMarca(obsCatalogo, "/INI=", 2, 0);
    p.limite = numeroAposMarca(obsCatalogo, "/LIM=", 3, 999);
    p.ano = numeroAposMarca(obsCatalogo, "/ANO=", 4, 0);
    return p;
}

int ProcessamentoATS::anosCompletos(int mesInicio, int anoInicio, int mesTrabalho, int anoTrabalho)
{
    // Counts by month and ignores the day: a start on 20 March 2000 gives 7 years in March 2007
    // and 6 in February 2007. A start after the working month can give a negative number, which
    // the callers' minimum tests discard.
    int anos = anoTrabalho - anoInicio;
    if (mesTrabalho < mesInicio)
        --anos;
    return anos;
}

void ProcessamentoATS::carregaCatalogo()
{
    // Read once per object; later changes to the catalogue are not seen by it. The flag is set at
    // the very end, so a read that throws is started again on the next call.
    if (m_catalogoLido || !m_f.catalogo)
        return;
    Aberto aberto(m_f.catalogo);
    ds::DataSet &c = *m_f.catalogo;
    m_catalogo.clear();
    for (c.first(); !c.eof(); c.next()) {
        const QString codigo = texto(&c, QStringLiteral("CODIGO"));
        // The first row of a repeated code wins.
        if (codigo.isEmpty() || m_catalogo.contains(codigo))
            continue;
        m_catalogo.insert(codigo, Evento{texto(&c, QStringLiteral("OBS")),
                                         texto(&c, QStringLiteral("INCIDEATS")) == QLatin1String("S")});
    }
    m_catalogoLido = true;
}

// Prices a bonus on the payroll row under the cursor: salary, plus the columns named by marks in
// the bonus's own OBS, plus the slots whose event counts for the bonus. Salary 1000, extra hours
// 200 under "/HE" and a counting event of 300 make a base of 1500, and 7 percent gives 105.
double ProcessamentoATS::ValorATS(const QString &codigo, double percentual)
{
    carregaCatalogo();
    const ds::DataSet *f = m_f.folha;
    double base = numero(f, QStringLiteral("SALARIO"));
    const auto evento = m_catalogo.constFind(codigo.trimmed());
    if (evento != m_catalogo.constEnd()) {
        const QString &obs = evento->obs;
        auto soma = [&](const char *marca, std::initializer_list<const char *> colunas) {
            if (!obs.contains(QLatin1String(marca)))
                return;
            // Zero and negative columns are left out, so they cannot lower the base.
            for (const char *coluna : colunas) {
                const double v = numero(f, QLatin1String(coluna));
                if (v > 0)
                    base += v;
            }
        };
        soma("/AU", {"VALAULAS"});
        soma("/PO", {"POGIZ"});
        soma("/AD", {"VALADNOT"});
        soma("/HE", {"VALEXTRAS", "VALEXTRA1"});
    }
    // Reads the slots as they stand now. Earlier bonuses must be cleared before this, or a bonus
    // event flagged INCIDEATS would enter its own base; one written just before for the same
    // servant does count for the next kind.
    for (int n : SlotEvento::numeros(estendidos())) {
        const QString cod = texto(f, SlotEvento::coluna("COD", n));
        if (cod.isEmpty())
            continue;
        const auto e = m_catalogo.constFind(cod);
        if (e != m_catalogo.constEnd() && e->incideATS)
            base += numero(f, SlotEvento::coluna("VALOR", n));
    }
    return percentual / 100.0 * base;
}

bool ProcessamentoATS::GravaEventoSlot(const QString &codigo, double percentual, double quantidade,
                                       double valor)
{
    ds::DataSet &f = *m_f.folha;
    for (int n : SlotEvento::numeros(estendidos())) {
        const ds::Field *cod = f.findField(SlotEvento::coluna("COD", n));
        // A slot is free when its code is blank; a slot whose column the table lacks is passed
        // over.
        if (!cod || !cod->asString().trimmed().isEmpty())
            continue;
        // When the caller has already opened the row, the post and the cancel are left to it, so
        // that the clearing and up to three bonuses reach the table in one post.
        const bool propria = f.state() == ds::State::Browse;
        if (propria)
            f.edit();
        try {
            f.fieldByName(SlotEvento::coluna("COD", n))->setValue(codigo);
            f.fieldByName(SlotEvento::coluna("QUANT", n))->setValue(quantidade);
            f.fieldByName(SlotEvento::coluna("PERC", n))->setValue(percentual);
            f.fieldByName(SlotEvento::coluna("VALOR", n))->setValue(valor);
            if (propria)
                f.post();
        } catch (...) {
            if (propria)
                f.cancel();
            throw;
        }
        return true;
    }
    // No free slot: the row has not been touched, and the caller issues the warning.
    return false;
}

ResultadoATS ProcessamentoATS::ProcessaATS()
{
    ResultadoATS r;
    TPrincipal *principal = m_f.principal;
    if (!principal || !m_f.folha || !m_f.pessoal || !m_f.prefeituraWin)
        return r;

    // The entity complement: the row of the session's entity, or its only row.
    Bonus bonus[kTipos] = {{{}, {}, "N/ANU"}, {{}, {}, "N/TRI"}, {{}, {}, "N/Q"}};
    {
        abreTabela(m_f.prefeituraWin, principal);
        Aberto aberto(m_f.prefeituraWin);
        ds::DataSet &w = *m_f.prefeituraWin;
        w.first();
        if (!principal->CodigoEntidade.isEmpty() && w.findField(QStringLiteral("CODIGO")))
            w.locate(QStringLiteral("CODIGO"), principal->CodigoEntidade);
        const char *colunas[kTipos][2] = {
            {"CODANUENIO", "VINCANUENI"}, {"CODTRIENIO", "VINCTRIENI"}, {"CODQUIQUEN", "VINCQUIQUE"}};
        for (int t = 0; t < kTipos; ++t) {
            bonus[t].codigo = texto(&w, QLatin1String(colunas[t][0]));
            bonus[t].vinculos = texto(&w, QLatin1String(colunas[t][1]));
        }
    }
    // Leaves before any payroll row is held or changed.
    if (std::all_of(std::begin(bonus), std::end(bonus), [](const Bonus &b) { return b.codigo.isEmpty(); })) {
        r.semEventos = true;
        return r;
    }

    carregaCatalogo();
    Parametros param[kTipos];
    for (int t = 0; t < kTipos; ++t) {
        const auto e = m_catalogo.constFind(bonus[t].codigo);
        if (e != m_catalogo.constEnd())
            param[t] = leParametros(e->obs);
    }
    // Only the yearly bonus skips years or starts late.
    param[Trienio].inicio = param[Quinquenio].inicio = 0;
    param[Trienio].ano = param[Quinquenio].ano = 0;

    calculo::MesDaTabela folhaMes(m_f.folha, principal->AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM")));
    calculo::MesDaTabela pessoalMes(m_f.pessoal,
                                    principal->AjustaNomeTabelas(QStringLiteral("KRDDXX01.MMM")));
    ds::DataSet &f = *m_f.folha;
    ds::DataSet &p = *m_f.pessoal;

    const int mesTrabalho = TPrincipal::MesNumero(principal->mes()).toInt();
    const int anoTrabalho = principal->ano().toInt();

    // Maps each registration to its row so that the payroll loop need not search for every
    // servant; the first row of a repeated registration wins.
    QHash<QString, int> linhaPessoal;
    for (p.first(); !p.eof(); p.next()) {
        const QString m = texto(&p, kMatricula);
        if (!linhaPessoal.contains(m))
            linhaPessoal.insert(m, p.recNo());
    }
    const QList<int> slots = SlotEvento::numeros(estendidos());
    r.total = f.recordCount();

    // All or nothing: every row is held before the first is written (one held elsewhere refuses the pass,
    // naming who holds it), and a stop or a failure puts back the rows already written. Whoever is refused a
    // row meanwhile is told who runs the pass.
    std::optional<NotaReserva> nota;
    // Holding and putting back need the table engine. With another kind of data set t is null, and
    // the pass runs without either.
    auto *tabela = dynamic_cast<ds::Table *>(&f);
    xbase::Table *t = tabela ? tabela->engine() : nullptr;
    if (tabela)
        nota.emplace(tabela->path(), principal->sessao().usuario(), QList<int>());
    const int registros = t ? t->recordCount() : 0;
    std::vector<std::string> antes; // each row's stored bytes as held
    QList<int> escritas;            // the rows written
    if (t && registros > 0) {
        if (!tabela->holdRecords(1, registros)) {
            // Which row, and who holds it.
            for (int recno = 1; recno <= registros; ++recno) {
                // Tries the rows one at a time, because the exception from the refused one carries
                // the text to show. If the other side let go in the meantime no row fails, and the
                // general message below is used.
                try {
                    t->lockRecord(recno);
                    t->unlockRecord(recno);
                } catch (const std::exception &e) {
                    r.erro = QStringLiteral("Nada foi gravado: ") + TextoErro(e);
                    r.interrompido = true;
                    return r;
                }
            }
            r.erro = QStringLiteral("Nada foi gravado: os registros da folha estão sendo alterados em outra "
                                    "estação ou janela. Tente novamente quando a alteração terminar.");
            r.interrompido = true;
            return r;
        }
        // Copied after the hold, when no one else can change the rows any more. Row 1 is at index
        // 0.
        antes.resize(size_t(registros));
        for (int recno = 1; recno <= registros; ++recno)
            t->recordBytes(recno, antes[size_t(recno - 1)]);
    }
    // Every row written goes back to what it held; false when that failed too.
    auto desfaz = [&]() -> bool {
        bool feito = true;
        // Goes back from the last written row to the first; a row that fails does not keep the
        // others from being restored.
        for (qsizetype i = escritas.size() - 1; i >= 0; --i) {
            try {
                t->restoreRecord(escritas.at(i), antes[size_t(escritas.at(i) - 1)]);
            } catch (const std::exception &) {
                feito = false;
            }
        }
        escritas.clear();
        r.linhasGravadas = r.gravados = 0;
        return feito;
    };
    int feitos = 0;
    for (f.first(); !f.eof(); f.next()) {
        const QString matricula = texto(&f, kMatricula);
        const bool existe =
            !matricula.isEmpty() && linhaPessoal.contains(matricula) && posiciona(p, linhaPessoal, matricula);
        const QString obs = existe ? texto(&p, QStringLiteral("OBS")) : QString();
        const QString servidor =
            existe ? matricula + QStringLiteral(" - ") + texto(&p, QStringLiteral("NOME")) : QString();
        const bool semATS = obs.contains(QLatin1String("N/ATS"));
        // A dismissed servant gets no new bonus but still loses the earlier ones, since the
        // clearing below depends on "N/ATS" alone.
        const bool calcula = existe && !semATS && !obs.contains(QLatin1String("DEMISSAO"));
        bool isento[kTipos];
        for (int t = 0; t < kTipos; ++t)
            isento[t] = obs.contains(QLatin1String(bonus[t].isencao));

        // Rows that will not be calculated are announced with an empty name; the count passed is
        // of the rows finished before this one.
        if (progresso)
            progresso(feitos, r.total, calcula ? servidor : QString());
        ++feitos;

        QDate inicio;
        if (calcula) {
            inicio = inicioContagem(obs, p.fieldByName(QStringLiteral("DTADMISSAO"))->asDate());
            if (!inicio.isValid()) {
                // Without a start every count would be wrong: the row is left as it stands.
                r.avisos.append(servidor + QStringLiteral(": sem data de início do tempo de serviço"));
                if (interromper && interromper()) {
                    // A stop asked for on the last row is no interruption: everything is done, and
                    // nothing is put back.
                    r.interrompido = feitos < r.total;
                    break;
                }
                continue;
            }
        }

        try {
            bool alterada = false;
            // Earlier bonuses: cleared for every kind the servant is not exempt from; the slots of an exempt
            // kind are kept as they are, and "N/ATS" keeps them all.
            if (existe && !semATS) {
                // Two kinds may share one event code. If the servant is exempt from just one of
                // them the code lands in both lists, and keeping wins.
                QStringList limpar, manter;
                for (int t = 0; t < kTipos; ++t)
                    if (!bonus[t].codigo.isEmpty())
                        (isento[t] ? manter : limpar).append(bonus[t].codigo);
                for (int n : slots) {
                    const QString cod = texto(&f, SlotEvento::coluna("COD", n));
                    if (cod.isEmpty() || !limpar.contains(cod) || manter.contains(cod))
                        continue;
                    // The row is opened at its first change, so a row with nothing to clear or
                    // write is not posted.
                    if (!alterada)
                        f.edit();
                    alterada = true;
                    f.fieldByName(SlotEvento::coluna("COD", n))->setValue(QString());
                    f.fieldByName(SlotEvento::coluna("VALOR", n))->setValue(0.0);
                    f.fieldByName(SlotEvento::coluna("QUANT", n))->setValue(QVariant());
                }
            }

            if (calcula) {
                ++r.processados;
                const QString vinculo = texto(&p, QStringLiteral("SISTEMA"));
                int mesInicio = inicio.month();
                int anoInicio = inicio.year();
                // The bond is searched for inside the run-together codes. The test for an empty
                // bond is needed because every string contains the empty one, which would entitle
                // a servant without a bond.
                auto direito = [&](int t) {
                    return !bonus[t].codigo.isEmpty() && !vinculo.isEmpty() &&
                           bonus[t].vinculos.contains(vinculo) && !isento[t];
                };
                auto grava = [&](int t, double percentual, double quantidade) {
                    // Opening the row here, before GravaEventoSlot runs, makes that method leave
                    // the post to the end of this pass over the row.
                    if (!alterada)
                        f.edit();
                    alterada = true;
                    const double valor = ValorATS(bonus[t].codigo, percentual);
                    if (GravaEventoSlot(bonus[t].codigo, percentual, quantidade, valor))
                        ++r.gravados;
                    else
                        r.avisos.append(servidor + QStringLiteral(": sem espaço para o evento ") +
                                        bonus[t].codigo);
                };

                if (direito(Anuenio)) {
                    const Parametros &pa = param[Anuenio];
                    // Raises the year and keeps the month: a start in March 1990 with "/ANO=1998"
                    // gives 9 years in March 2007 instead of 17.
                    if (pa.ano > anoInicio)
                        anoInicio = pa.ano; // also counts for the other two bonuses of this servant
                    int anos = anosCompletos(mesInicio, anoInicio, mesTrabalho, anoTrabalho);
                    if (pa.inicio > 0)
                        anos -= pa.inicio;
                    if (anos > 0) {
                        // The cap comes after the skipped years: 40 years with "/INI=01" and
                        // "/LIM=035" leave 39, cut to 35. Each year is worth one percent, so
                        // percentage and quantity are the same number.
                        anos = std::min(anos, pa.limite);
                        grava(Anuenio, anos, anos);
                    }
                }
                // Counted anew, because the start year may have been raised above and the years
                // skipped by "/INI=" do not reduce these two bonuses.
                const int anos = anosCompletos(mesInicio, anoInicio, mesTrabalho, anoTrabalho);
                if (direito(Trienio) && anos > 2) {
                    // The cap is applied before the division, so it need not be a multiple of 3:
                    // 36 years with a limit of 35 give 11 periods and 33 percent. Ten years give 3
                    // periods and 9 percent.
                    const int n = std::min(anos, param[Trienio].limite) / 3;
                    grava(Trienio, 3 * n, n);
                }
                if (direito(Quinquenio) && anos > 4) {
                    // Twelve years give 2 periods and 10 percent; the two years left over do not
                    // count.
                    const int n = std::min(anos, param[Quinquenio].limite) / 5;
                    grava(Quinquenio, 5 * n, n);
                }
            }

            if (alterada) {
                // Noted before the post, so that a post failing halfway is put back too. The
                // physical number is used because the saved bytes are indexed by it, not by the
                // order of the data set.
                if (t)
                    escritas.append(tabela->physicalRecNo());
                f.post();
                ++r.linhasGravadas;
            }
        } catch (const std::exception &e) {
            // Drops the pending edit first; the rows posted earlier are put back after the loop.
            if (f.state() == ds::State::Edit || f.state() == ds::State::Insert)
                f.cancel();
            r.erro = (servidor.isEmpty() ? matricula : servidor) + QStringLiteral(": ") + TextoErro(e);
            r.interrompido = true;
            break;
        }
        if (interromper && interromper()) {
            r.interrompido = feitos < r.total;
            break;
        }
    }
    if (t && registros > 0) {
        // Must come before the release below, while the rows are still held and no one else can
        // have written to them.
        if (r.interrompido && !escritas.isEmpty() && !desfaz())
            r.erro += QStringLiteral("\nNão foi possível desfazer o que já fora gravado; confira a folha do mês.");
        try {
            // The held rows reach the file here, all of them or, on a failure, none.
            tabela->releaseHeldRecords();
        } catch (const std::exception &e) {
            r.erro = QStringLiteral("Nada foi gravado: ") + TextoErro(e);
            r.interrompido = true;
            // A failed release leaves nothing in the file, so the counts go back to zero to agree
            // with the message.
            r.linhasGravadas = r.gravados = 0;
        }
    }
    // The closing call, with all rows done, is left out after an interruption so that the caller
    // does not show a finished pass.
    if (progresso && !r.interrompido)
        progresso(feitos, r.total, QString());
    return r;
}

} // namespace krd
