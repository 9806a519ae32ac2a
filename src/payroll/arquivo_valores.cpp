/*
 * Enters the values of an incoming file into a month's payroll and writes an answer file and a
 * critique report about them. The file's records and the month's tables are read into memory, each
 * record is matched to a servant and judged there, and only then are the accepted values posted to
 * payroll table 02. Judging changes the in-memory rows, so a later record sees the slots and net
 * pay left by the earlier ones. The two texts are composed after the posting, because a row that
 * could not be written turns its records into refusals. A separate read-only check lists the
 * servants whose consignments exceed the allowed percentage. Amounts are summed and compared as
 * whole centavos.
 */
#include "payroll/arquivo_valores.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/leitura_campos.h"
#include "data/principal.h"
#include "payroll/codigos.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/dstable.h"
#include "platform/dataset/field.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace krd::valores {

namespace {

// Centavos per real; also the percentage used for an empty or zero percentage.
constexpr int kCem = 100;
// The fixed limit of the PIS/PASEP kinds 3 and 5: 10000.00.
constexpr qint64 kLimitePis = 1000000;

// The dash groups are the column widths of the critique lines: 8 registration, 11 document, 40
// name, then the reason, 91 characters with the spaces. A change here must go along with
// linhaCritica in compoe.
const QString kRuler91 = QStringLiteral("-------- ----------- ---------------------------------------- "
                                        "-----------------------------");
// Has a 20-wide amount column between document and name, which linhaCritica fills when it is
// called with comValor.
const QString kRulerPis = QStringLiteral("-------- ----------- -------------------- "
                                         "---------------------------------------- "
                                         "-------------------------------------------------");
// Columns of verificaPercentual: registration 8, name 40, LOTACAO 8, consigned amount 20, then the
// reason.
const QString kRulerVerificacao = QStringLiteral("-------- ---------------------------------------- -------- "
                                                 "-------------------- "
                                                 "-------------------------------------------------");

// Groups the two kinds found by PISPASEP. They skip the month check, are limited by kLimitePis
// instead of the percentage margin, and get the report layout with an amount column.
bool tipoPis(int tipo)
{
    return tipo == kTipoPisPasep || tipo == kTipoRetornoPis;
}

// Digits of a count or amount, zeros on the left, the last `largura` kept.
QString zeros(qint64 n, int largura)
{
    // A negative number is written as zeros, since a minus sign would break the fixed-width
    // fields. A number that is too long loses its leading digits: 1234567 in 4 places gives
    // "4567".
    const QString s = QStringLiteral("%1").arg(n < 0 ? 0 : n, largura, 10, QLatin1Char('0'));
    return s.right(largura);
}

QString reais(qint64 centavos)
{
    return formatFloat(u"#,##0.00", double(centavos) / kCem);
}

qint64 emCentavos(double valor)
{
    // Rounding, not truncation, is needed because the tables deliver doubles: 0.29 * 100 is
    // 28.999..., which a cast would turn into 28 centavos instead of 29.
    return std::llround(valor * kCem);
}

// The month's codes that count as consignments.
QSet<QString> conjuntoConsignacao(const QStringList &codigos)
{
    // Codes are stored trimmed, so every lookup in this set has to trim its key as well. Blank
    // entries are dropped and repeated ones collapse.
    QSet<QString> c;
    for (const QString &s : codigos)
        if (!s.trimmed().isEmpty())
            c.insert(s.trimmed());
    return c;
}

// Sums, in centavos, the slots of one payroll row whose code is in the set. A slot whose columns
// the table lacks is absent from l.slots and adds nothing.
qint64 consignacoes(const LinhaFolha &l, const QSet<QString> &codigos, bool estendidos)
{
    qint64 s = 0;
    for (const int n : SlotEvento::numeros(estendidos)) {
        const auto it = l.slots.constFind(n);
        if (it != l.slots.constEnd() && !it->codigo.trimmed().isEmpty() &&
            codigos.contains(it->codigo.trimmed()))
            s += it->centavos;
    }
    return s;
}

// Returns the first slot with a blank code, in the order of SlotEvento::numeros, or 0 when none is
// left. Only the code decides; a value left beside a blank code does not make the slot taken.
// Slots without columns in the table are passed over, so the number returned can be written by
// gravaFolha.
int slotLivre(const LinhaFolha &l, bool estendidos)
{
    for (const int n : SlotEvento::numeros(estendidos)) {
        const auto it = l.slots.constFind(n);
        if (it != l.slots.constEnd() && it->codigo.trimmed().isEmpty())
            return n;
    }
    return 0;
}

// The registration written after a "#MAT2=" / "#MAT3=" marker: 8 characters, one character after the "=".
QString marcaMatricula(const QString &obs, const QString &marca)
{
    // With "#MAT2=[00001234]" the marker ends at the "=", the "[" is skipped and "00001234" is
    // returned. A missing marker gives an empty string, and a text that ends early gives fewer
    // than 8 characters.
    const qsizetype p = obs.indexOf(marca);
    return p < 0 ? QString() : obs.mid(p + marca.size() + 1, 8);
}

} // namespace

// Reads the percentage as a whole number. Anything else, such as "30%", "30,5", zero, a negative
// number or an empty text, counts as 100, which means no reduction. There is no upper limit.
int percentualMargem(const QString &texto)
{
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    return ok && p > 0 ? p : kCem;
}

// Joins the nonblank codes for display: {" 12", "", "15"} becomes "12-15".
QString listaCodigosConsignacao(const QStringList &codigos)
{
    QStringList l;
    for (const QString &c : codigos)
        if (!c.trimmed().isEmpty())
            l.append(c.trimmed());
    return l.join(QLatin1Char('-'));
}

// The net pay already has the consignments taken off, so s is added back before the percentage is
// applied and subtracted afterwards to leave what is still available. With l1 = 100000, s = 20000
// and 30 percent: 120000 * 30 / 100 = 36000, minus 20000 leaves 16000 centavos. The result is zero
// or negative when the consignments use up the margin; decide then refuses the whole value.
qint64 margemConsignavel(qint64 l1, qint64 l2, qint64 l3, qint64 s, int percentual)
{
    return std::llround(double(l1 + l2 + l3 + s) * percentual / kCem) - s;
}

// Accepts a name only if it can stand as one component of a path: not blank, no space at either
// end, no "..", no control characters, and none of the separators and wildcards that Windows
// reserves.
bool nomeArquivoValido(const QString &nome)
{
    if (nome.trimmed().isEmpty() || nome.contains(QStringLiteral("..")) || nome.trimmed() != nome)
        return false;
    for (const QChar c : nome)
        if (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|'))
            return false;
    return true;
}

QString dataHoraRelatorio(const QDateTime &quando)
{
    // A fixed table keeps the month names in Portuguese whatever the locale of the machine.
    static const char *const meses[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
    const QDate d = quando.date();
    // 5 March 2024 at 14:07 gives "05/mar/2024 14:07". An invalid date has month 0 in Qt; the
    // clamp keeps the table index within range for it.
    return QStringLiteral("%1/%2/%3 %4")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(meses[std::clamp(d.month(), 1, 12) - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(quando.time().toString(QStringLiteral("HH:mm")));
}

void gravaTexto(const QString &caminho, const QStringList &linhas)
{
    // The whole content is built before the file is touched. Each line, the last one included,
    // ends in CR LF.
    QByteArray bytes;
    for (const QString &l : linhas) {
        bytes += toCp1252(l);
        bytes += "\r\n";
    }
    try {
        // Its lines name servants by CPF: no more readable than the tables.
        xbase::io::writeFile(caminho, bytes, xbase::io::Acesso::Sigiloso);
    } catch (const xbase::Error &e) {
        // Turned into FileError because that is the type executa catches around both output files.
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo ") + caminho + QStringLiteral(": ") +
                        e.message());
    }
}

// Loads tables 01 and 02 of the month, read-only, in table order. Nothing is filtered here: decide
// and verificaPercentual pair the two lists by trimmed registration.
DadosMes carregaDadosMes(const QString &pasta, const QString &entidade, const QString &mes, bool estendidos)
{
    DadosMes d;
    ds::Table p;
    p.setDatabaseName(pasta);
    p.setTableName(QStringLiteral("KRDD") + entidade + QStringLiteral("01.") + mes);
    p.setReadOnly(true);
    p.open();
    // The values are given by position, so their order has to follow the fields of Pessoa.
    for (p.first(); !p.eof(); p.next())
        d.pessoal.append({texto(p, "MATRICULA"), texto(p, "NOME"), texto(p, "CPF"), texto(p, "PISPASEP"),
                          texto(p, "OBS"), texto(p, "LOTACAO")});
    p.close();

    ds::Table f;
    f.setDatabaseName(pasta);
    f.setTableName(QStringLiteral("KRDD") + entidade + QStringLiteral("02.") + mes);
    f.setReadOnly(true);
    f.open();
    // The field pointers are looked up once, ahead of the row loop. A slot is kept only when both
    // its COD and VALOR columns exist, which is why the row's slot map can have fewer entries than
    // SlotEvento::numeros.
    QList<std::pair<int, std::pair<const ds::Field *, const ds::Field *>>> colunas;
    for (const int n : SlotEvento::numeros(estendidos)) {
        const ds::Field *cod = f.findField(SlotEvento::coluna("COD", n));
        const ds::Field *val = f.findField(SlotEvento::coluna("VALOR", n));
        if (cod && val)
            colunas.append({n, {cod, val}});
    }
    for (f.first(); !f.eof(); f.next()) {
        LinhaFolha l;
        l.matricula = texto(f, "MATRICULA");
        l.salario = numero(f, "SALARIO");
        l.horaulas = numero(f, "HORAULAS");
        l.remuntot = numero(f, "REMUNTOT");
        // Net pay takes part in sums and comparisons and is therefore held in centavos. The other
        // three pay fields are only tested against zero and stay as read.
        l.liquido = emCentavos(numero(f, "LIQUIDO"));
        l.obs = texto(f, "OBS");
        for (const auto &[n, campos] : colunas)
            l.slots.insert(n, {campos.first->asString(), emCentavos(campos.second->asFloat())});
        d.folha.append(l);
    }
    return d;
}

Processamento::Processamento(const Opcoes &opcoes) : m_o(opcoes) {}

// Judges the records in file order without touching the disk. It does change dados: an accepted
// value occupies its slot and may lower the net pay, so the data must be freshly loaded for each
// run and the order of the records affects the outcome.
Resultado Processamento::decide(const Leitura &leitura, DadosMes &dados) const
{
    Resultado r;
    r.ignoradas = leitura.ignoradas;
    const QString mesCorrente = TPrincipal::MesNumero(m_o.mes);
    QString mesProcessamento = mesCorrente;
    if (m_o.tipo == kTipoCabecalho && leitura.temCabecalho) {
        mesProcessamento = leitura.mesCabecalho;
        // A header for another month or year stops the run before any record is judged. The result
        // then has parado set, a message and no decisions, and executa writes nothing. Past this
        // point mesProcessamento equals mesCorrente.
        if (leitura.mesCabecalho != mesCorrente || leitura.anoCabecalho != m_o.ano) {
            r.parado = true;
            r.mensagem = QStringLiteral("mês/ano de processamento <") + leitura.mesCabecalho +
                         QLatin1Char('/') + leitura.anoCabecalho +
                         QStringLiteral("> diferente do mes/ano corrente <") + mesCorrente +
                         QLatin1Char('/') + m_o.ano + QLatin1Char('>');
            return r;
        }
    }

    // Qry_pessoal: the servants of table 01 with a payroll row, in PISPASEP order.
    QHash<QString, int> folhaPorMatricula;
    // With a repeated registration the later row replaces the earlier one in the hash.
    for (int i = 0; i < dados.folha.size(); ++i)
        folhaPorMatricula.insert(dados.folha.at(i).matricula.trimmed(), i);
    QList<int> servidores; // indices of dados.pessoal
    for (int i = 0; i < dados.pessoal.size(); ++i)
        if (folhaPorMatricula.contains(dados.pessoal.at(i).matricula.trimmed()))
            servidores.append(i);
    // The stable sort keeps table order among servants with equal PISPASEP, which makes the choice
    // between duplicates repeatable.
    std::stable_sort(servidores.begin(), servidores.end(), [&](int a, int b) {
        return dados.pessoal.at(a).pispasep < dados.pessoal.at(b).pispasep;
    });
    QHash<QString, int> porMatricula, porCpf, porPis; // the first in that order
    // Walked backwards because insert replaces an existing key: if A comes before B and both have
    // the same CPF, B is inserted first and then overwritten by A.
    for (auto it = servidores.crbegin(); it != servidores.crend(); ++it) {
        const Pessoa &p = dados.pessoal.at(*it);
        porMatricula.insert(p.matricula.trimmed(), *it);
        porCpf.insert(p.cpf.trimmed(), *it);
        porPis.insert(p.pispasep.trimmed(), *it);
    }
    // A blank key never matches. Otherwise a record without a document would be paired with a
    // servant whose document is blank in the table.
    auto acha = [](const QHash<QString, int> &h, const QString &chave) {
        const QString k = chave.trimmed();
        return k.isEmpty() ? -1 : h.value(k, -1);
    };

    const QSet<QString> codigos = conjuntoConsignacao(m_o.codigosConsignacao);
    const int p = percentualMargem(m_o.percentual);
    const int total = int(leitura.registros.size());
    int feito = 0;
    for (const Registro &reg : leitura.registros) {
        if (progresso)
            progresso(feito, total, reg.matricula);
        ++feito;
        Decisao d;
        d.registro = reg;
        d.matricula = reg.matricula;
        d.valor = reg.centavos;
        // A record that carries no month takes the processing month and so passes the month check
        // below.
        if (d.registro.mes.isEmpty())
            d.registro.mes = mesProcessamento;
        if (m_o.tipo == kTipoPisPasep)
            d.nome = reg.nome;
        // Each call replaces the reason, so when several checks fail the report shows the last
        // one. The order of the checks below is therefore also their priority: a wrong month
        // followed by a full row is reported as the full row.
        auto recusa = [&d](const QString &texto) {
            d.recusado = true;
            d.critica = texto;
        };
        // Records the reader already refused keep its reason and are not looked up at all.
        if (!reg.recusa.isEmpty()) {
            recusa(reg.recusa);
            r.decisoes.append(d);
            continue;
        }

        int s = -1; // the servant in dados.pessoal
        switch (m_o.tipo) {
        case kTipoPorCpf:
            s = acha(porCpf, reg.documento);
            if (s >= 0) {
                // Several servants with one CPF: the last one, in table order, marked as a second
                // registration.
                int marcado = -1, mesmos = 0;
                // Scans the whole of table 01, so a namesake by CPF without a payroll row still
                // counts in mesmos, but only one with a payroll row can be chosen. Example: 10 and
                // 20 share a CPF and 20 has "#MAT" in its OBS; the value goes to 20.
                for (int i = 0; i < dados.pessoal.size(); ++i) {
                    const Pessoa &q = dados.pessoal.at(i);
                    if (q.cpf.trimmed() != reg.documento.trimmed())
                        continue;
                    ++mesmos;
                    if (q.obs.contains(QStringLiteral("#MAT")) &&
                        folhaPorMatricula.contains(q.matricula.trimmed()))
                        marcado = i;
                }
                if (mesmos > 1 && marcado >= 0)
                    s = marcado;
                // The answer and the report show the registration found, not the one in the
                // record.
                d.matricula = dados.pessoal.at(s).matricula;
            } else {
                recusa(QStringLiteral("C.P.F. NÃO LOCALIZADO"));
            }
            break;
        case kTipoPisPasep:
        case kTipoRetornoPis:
            s = acha(porPis, reg.documento);
            if (s >= 0)
                d.matricula = dados.pessoal.at(s).matricula;
            else
                recusa(QStringLiteral("PISPASEP NÃO LOCALIZADO"));
            break;
        default:
            s = acha(porMatricula, reg.matricula);
            if (s < 0)
                recusa(QStringLiteral("MATRICULA NÃO LOCALIZADA"));
        }
        // Comes after the lookup on purpose: the bank's reason replaces a "PISPASEP NÃO
        // LOCALIZADO" set just above.
        if (m_o.tipo == kTipoRetornoPis && !reg.pago) {
            // The bank did not pay the line: its reason, and no value.
            recusa(reg.textoZero);
            r.decisoes.append(d);
            continue;
        }
        // Matters for records found by registration, where the CPF confirms the servant; a record
        // found by CPF matches by construction. Kind 4 is not compared.
        if (s >= 0 && m_o.tipo != kTipoPisPasep && m_o.tipo != kTipoRetornoPis && m_o.tipo != 4 &&
            reg.documento.trimmed() != dados.pessoal.at(s).cpf.trimmed())
            recusa(QStringLiteral("CPF DIFERENTE "));
        // Everything below needs a servant. A failed lookup has set recusado, so s is a valid
        // index after this.
        if (d.recusado) {
            r.decisoes.append(d);
            continue;
        }

        const Pessoa &servidor = dados.pessoal.at(s);
        // A reference into dados, so changes stay for the next records. The servant is known to
        // have a payroll row, since the lookup hashes and the "#MAT" choice both require one;
        // without that, value() would return its default 0 and pick the first row. The list must
        // not grow inside the loop, or this reference and verificada would dangle.
        LinhaFolha &linha = dados.folha[folhaPorMatricula.value(servidor.matricula.trimmed())];
        // 1. The month.
        if (!tipoPis(m_o.tipo)) {
            d.nome = servidor.nome;
            if (d.registro.mes != mesProcessamento)
                recusa(QStringLiteral("MÊS PROC: ") + mesProcessamento + QStringLiteral(" MÊS ARQ: ") +
                       d.registro.mes);
        }
        // 2. The consignment margin, over the servant's second and third registrations.
        const LinhaFolha *verificada = &linha;
        {
            const qint64 l1 = linha.liquido;
            qint64 soma = consignacoes(linha, codigos, m_o.estendidos);
            // Reads the marker from the OBS of the payroll row, returns the registration and
            // delivers its net pay. It also adds that row's consignments to soma, so both calls
            // have to come before the margin is computed. An unknown or absent registration
            // returns an empty string, leaves the net pay at 0 and adds nothing.
            auto outra = [&](const char *marca, qint64 &liquido) -> QString {
                QString mat = marcaMatricula(linha.obs, QLatin1String(marca));
                const int i = mat.trimmed().isEmpty() ? -1 : folhaPorMatricula.value(mat.trimmed(), -1);
                if (i < 0)
                    return QString();
                liquido = dados.folha.at(i).liquido;
                soma += consignacoes(dados.folha.at(i), codigos, m_o.estendidos);
                return mat;
            };
            qint64 l2 = 0, l3 = 0;
            const QString r2 = outra("#MAT2=", l2);
            const QString r3 = outra("#MAT3=", l3);
            const qint64 m = tipoPis(m_o.tipo) ? kLimitePis : margemConsignavel(l1, l2, l3, soma, p);
            const qint64 v = d.valor;
            // With a margin of 16000, a value of 25000 is cut to 16000 with 9000 not processed,
            // and the record goes on as partial. A value equal to the margin passes whole. With no
            // margin left the value is refused entirely.
            if (v > m) {
                if (m > 0) {
                    d.valor = m;
                    d.naoProcessado = v - m;
                    // A cut is no failure: it does not hide the reason of an earlier refusal.
                    if (!d.recusado)
                        d.critica = QStringLiteral("VALOR NÃO PROCESSADO ") + reais(v - m);
                    d.parcial = true;
                } else {
                    d.naoProcessado = v;
                    recusa(QStringLiteral("TOTAL NÃO PROCESSADO ") + reais(v));
                }
            }
            // When the consignments exceed the servant's own net pay, a linked registration whose
            // net pay covers them is examined instead. With l1 = 5000, soma = 8000 and l2 = 9000,
            // verificada becomes the MAT2 row. This redirects only the checks for missing pay and
            // dismissal; the slot and the event stay on linha.
            if (l1 < soma) {
                auto move = [&](const QString &mat, const char *texto) {
                    const int i = acha(porMatricula, mat);
                    if (i < 0)
                        recusa(QString::fromUtf8(texto));
                    else
                        verificada =
                            &dados.folha.at(folhaPorMatricula.value(dados.pessoal.at(i).matricula.trimmed()));
                };
                if (l2 >= soma)
                    move(r2, "MATRICULA [MAT2] NÃO LOCALIZADA");
                else if (l3 >= soma)
                    move(r3, "MATRICULA [MAT3] NÃO LOCALIZADA");
                else
                    recusa(QStringLiteral("VALOR LIQUIDO NAO DISPONIVEL EM MAT2 E/OU MAT3"));
            }
        }
        // 3. A free slot on the row the event is written to.
        const int slot = slotLivre(linha, m_o.estendidos);
        if (slot == 0)
            recusa(QString::fromUtf8(kSemEspaco));
        // 4. A servant without pay.
        if (verificada->salario == 0 && verificada->horaulas == 0 && verificada->remuntot == 0 &&
            verificada->liquido == 0)
            recusa(QStringLiteral("FUNC. ZERADO"));
        // 5. No value.
        if (d.valor == 0)
            recusa(tipoPis(m_o.tipo) ? reg.textoZero : QStringLiteral("VALOR ZERO"));
        // 6. A dismissed servant.
        if (verificada->obs.contains(QStringLiteral("DEMISSAO")))
            recusa(QStringLiteral("FUNC. DEMITIDO "));

        if (!d.recusado) {
            // The slot is taken and the consignment counts for the servant's next records of the file.
            d.linhaFolha = linha.matricula;
            d.slot = slot;
            // Filling the slot in memory makes the servant's next record take the following free
            // one, so two records never get the same slot of a row.
            linha.slots[slot] = {m_o.codigoEvento, d.valor};
            // Net pay falls by the amount that consignacoes now finds in the new slot, so their
            // sum is unchanged and the margin shrinks by exactly this value. From l1 = 100000, s =
            // 20000 and 30 percent, accepting 10000 gives 90000 and 30000, and the margin drops
            // from 16000 to 6000. A code outside the consignment set leaves the margin alone.
            if (codigos.contains(m_o.codigoEvento.trimmed()))
                linha.liquido -= d.valor;
        }
        // A value may have been cut first and refused by a later check; a decision ends up as
        // refused or partial, not both.
        if (d.recusado)
            d.parcial = false;
        r.decisoes.append(d);
    }
    return r;
}

// Posts the accepted decisions, one edit and one post per payroll row, so the events of a row
// succeed or fail together. One failed row does not stop the others. Has to run before compoe,
// because a failure rewrites the decisions the texts are made from.
void Processamento::gravaFolha(Resultado &r, const QString &pasta, const QString &tabela) const
{
    QStringList linhas; // rows in the order of their first event
    QHash<QString, QList<int>> porLinha;
    for (int i = 0; i < r.decisoes.size(); ++i) {
        const Decisao &d = r.decisoes.at(i);
        if (d.recusado || d.linhaFolha.isEmpty())
            continue;
        if (!porLinha.contains(d.linhaFolha))
            linhas.append(d.linhaFolha);
        porLinha[d.linhaFolha].append(i);
    }
    // With nothing accepted the table is not even opened.
    if (linhas.isEmpty())
        return;

    // Turns all the accepted decisions of a row into refusals. The unprocessed amount becomes the
    // full value from the file, also for a record that had been cut, since no part of it reached
    // the payroll.
    auto falha = [&](const QString &linha, const QString &motivo) {
        r.naoGravadas.append(linha.trimmed() + QStringLiteral(": ") + motivo);
        for (const int i : porLinha.value(linha)) {
            Decisao &d = r.decisoes[i];
            d.recusado = true;
            d.parcial = false;
            d.naoProcessado = d.registro.centavos;
            d.critica = QString::fromUtf8(kNaoGravada) + motivo;
        }
    };

    ds::Table t;
    t.setDatabaseName(pasta);
    t.setTableName(tabela);
    try {
        t.open();
    } catch (const std::exception &e) {
        // A table that cannot be opened refuses each row rather than ending the run, so the answer
        // and the report are still produced.
        for (const QString &l : std::as_const(linhas))
            falha(l, QString::fromUtf8(e.what()));
        return;
    }
    for (const QString &linha : std::as_const(linhas)) {
        try {
            if (!t.locate(QStringLiteral("MATRICULA"), linha)) {
                falha(linha, QStringLiteral("MATRÍCULA NÃO ENCONTRADA NA FOLHA"));
                continue;
            }
            // The slots must still be free in the file: another workstation may have written the row.
            bool livres = true;
            // All the slots of the row are tested before the edit begins, so a conflict in one of
            // them leaves the whole row unwritten. A missing COD column counts as not free.
            for (const int i : porLinha.value(linha)) {
                const ds::Field *cod = t.findField(SlotEvento::coluna("COD", r.decisoes.at(i).slot));
                livres = livres && cod && cod->asString().trimmed().isEmpty();
            }
            if (!livres) {
                falha(linha, QStringLiteral("FOLHA ALTERADA POR OUTRO USUÁRIO"));
                continue;
            }
            t.edit();
            for (const int i : porLinha.value(linha)) {
                const Decisao &d = r.decisoes.at(i);
                t.fieldByName(SlotEvento::coluna("COD", d.slot))->setValue(m_o.codigoEvento);
                t.fieldByName(SlotEvento::coluna("VALOR", d.slot))->setValue(double(d.valor) / kCem);
            }
            t.post();
            // Listed only after the post has returned; executa relies on this list to tell what is
            // already in the payroll.
            r.gravadas.append(linha.trimmed());
        } catch (const std::exception &e) {
            // An exception can leave the table in the middle of an edit; it is cancelled so that
            // the next row starts from browse state. An error from the cancel itself is swallowed,
            // and the original one is reported.
            if (t.state() != ds::State::Browse && t.active()) {
                try {
                    t.cancel();
                } catch (const std::exception &) {
                }
            }
            falha(linha, QString::fromUtf8(e.what()));
        }
    }
}

// Builds both texts from the final decisions and fills the totals and memo of the result. Accepted
// and cut records go to the answer; refused and cut ones go to the critique, together with the
// lines the reader skipped. It writes no file.
void Processamento::compoe(Resultado &r, const QString &arquivoEntrada, QStringList &saida,
                           QStringList &critica) const
{
    const bool pis = tipoPis(m_o.tipo);
    // Cleared first, so composing the same result again does not double the counts.
    r.recusados = r.parciais = r.aceitos = {};
    r.memo.clear();
    saida = {QStringLiteral("0") + QStringLiteral("000001") + QStringLiteral("00VALOR")};

    const QString estrelas = QString(91, QLatin1Char('*'));
    critica = {
        estrelas,
        QStringLiteral("********************      RELATÓRIO DE CRÍTICAS DE PROCESSAMENTO       "
                       "********************"),
        estrelas,
        CompletaDireita(QStringLiteral("*  TIPO   : VALOR"), 17) + CompletaDireita(QStringLiteral(" "), 55) +
            CompletaDireita(QStringLiteral("MÊS/ANO: ") + m_o.mes + QLatin1Char('/') + m_o.ano, 18) +
            QLatin1Char('*'),
        CompletaDireita(QStringLiteral("*  Crítica: ") + arquivoEntrada, 90) + QLatin1Char('*'),
        CompletaDireita(QStringLiteral("*  Data   : ") +
                            dataHoraRelatorio(m_o.agora.isNull() ? QDateTime::currentDateTime() : m_o.agora),
                        90) +
            QLatin1Char('*')};
    const QString &regua = pis ? kRulerPis : kRuler91;
    critica << regua
            << (pis ? QStringLiteral(
                          "MATRIC.  PISPASEP    VALOR                NOME                            "
                          "         CRÍTICA                                          ")
                    : QStringLiteral(
                          "MATRIC.  CPF         NOME                                     CRÍTICA         "
                          "             "))
            << regua;

    auto linhaCritica = [&](const Decisao &d, bool comValor) {
        QString l = CompletaDireita(d.matricula, 8) + QLatin1Char(' ') +
                    CompletaDireita(d.registro.documento, 11) + QLatin1Char(' ');
        // The amount is the one in the file, not the accepted part. For a line the bank did not
        // pay the column is left blank at the same width.
        if (comValor)
            l += (m_o.tipo == kTipoRetornoPis && !d.registro.pago ? QString(20, QLatin1Char(' '))
                                                                  : zeros(d.registro.centavos, 20)) +
                 QLatin1Char(' ');
        return l + CompletaDireita(d.nome, 40) + QLatin1Char(' ') + d.critica;
    };

    qint64 somaSaida = 0;
    int ig = 0;
    auto ignoradasAte = [&](int linha) {
        for (; ig < r.ignoradas.size() && r.ignoradas.at(ig).linha < linha; ++ig)
            critica << CompletaDireita(QStringLiteral("LINHA ") + QString::number(r.ignoradas.at(ig).linha),
                                       20) +
                           QLatin1Char(' ') + r.ignoradas.at(ig).motivo;
    };
    for (const Decisao &d : std::as_const(r.decisoes)) {
        ignoradasAte(d.registro.linha);
        if (d.recusado) {
            critica << linhaCritica(d, pis);
            ++r.recusados.quantidade;
            r.recusados.centavos += d.naoProcessado;
            continue;
        }
        const QString v16 = zeros(d.valor, 20).right(16);
        // Fixed widths 1 + 6 + 2 + 11 + 8 + 2 + 2 + 16 = 48, the same length as the trailer record
        // (1 + 6 + 2 + 11 + 8 + 5 + 15). The amount is in centavos: 16000 is written as
        // 0000000000016000.
        saida << QStringLiteral("1") + zeros(r.aceitos.quantidade + 1, 6) +
                     CompletaDireita(d.registro.mes, 2) + CompletaDireita(d.registro.documento, 11) +
                     CompletaDireita(d.matricula, 8) + CompletaDireita(d.registro.a, 2) +
                     CompletaDireita(d.registro.b, 2) + v16;
        somaSaida += d.valor;
        r.memo << d.matricula + QLatin1Char('-') + d.registro.a + QLatin1Char('-') + d.registro.b +
                      QLatin1Char('-') + v16 + QLatin1Char('-') + m_o.codigoEvento;
        if (d.parcial) {
            critica << linhaCritica(d, false);
            ++r.parciais.quantidade;
            // The partial total adds up what was cut off; the part that was accepted enters
            // somaSaida only.
            r.parciais.centavos += d.naoProcessado;
        } else {
            ++r.aceitos.quantidade;
            r.aceitos.centavos += d.valor;
        }
    }
    // The largest int as limit flushes the skipped lines that come after the last decision.
    ignoradasAte(std::numeric_limits<int>::max());

    const int processados = r.aceitos.quantidade + r.recusados.quantidade + r.parciais.quantidade;
    auto totalLinha = [](const char *rotulo, int quantidade, qint64 centavos) {
        return CompletaDireita(QString::fromUtf8(rotulo), 16) + zeros(quantidade, 15) + zeros(centavos, 15);
    };
    critica << regua << totalLinha("TOTAL RECUSADOS", r.recusados.quantidade, r.recusados.centavos)
            << totalLinha("TOTAL PARCIAL", r.parciais.quantidade, r.parciais.centavos)
            << totalLinha("TOTAL ACEITO", r.aceitos.quantidade, r.aceitos.centavos)
            << totalLinha("TOTAL PROC.", processados,
                          r.recusados.centavos + r.parciais.centavos + r.aceitos.centavos);
    // The trailer's amount is what the answer's records carry: the values accepted in full and the parts
    // accepted of the records cut down by the margin.
    saida << QStringLiteral("9") + zeros(processados, 6) + QStringLiteral("99") +
                 zeros(r.aceitos.quantidade, 11) + QString(8, QLatin1Char(' ')) + QStringLiteral("00000") +
                 zeros(somaSaida, 15);
}

// Runs the whole job in a fixed order: read the file, load the month, decide, post, compose, write
// the texts. A file that cannot be read raises FileError before any table is opened.
Resultado Processamento::executa(const QString &pasta, const QString &entidade, const QString &arquivoEntrada,
                                 const QString &nome)
{
    QFile entrada;
    try {
        // A pipe or a device under the name is refused, never waited on.
        xbase::io::abreParaLeitura(entrada, arquivoEntrada);
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Não foi possível ler o arquivo ") + arquivoEntrada +
                        QStringLiteral(": ") + e.message());
    }
    const Leitura leitura = leArquivo(m_o.tipo, linhasDoArquivo(entrada.readAll()));
    entrada.close();

    DadosMes dados = carregaDadosMes(pasta, entidade, m_o.mes, m_o.estendidos);
    // Has to precede gravaTexto, whose files are written with Acesso::Sigiloso: it takes the mode
    // from the tables of the folder.
    xbase::io::defineModoSigiloso(xbase::io::modoDasTabelas(pasta));
    Resultado r = decide(leitura, dados);
    // Stopped by the header: the payroll is untouched, no text is written, and the caller finds
    // the reason in mensagem.
    if (r.parado)
        return r;
    gravaFolha(r, pasta, QStringLiteral("KRDD") + entidade + QStringLiteral("02.") + m_o.mes);
    QStringList saida, critica;
    compoe(r, arquivoEntrada, saida, critica);
    // The name is appended directly, so pasta must end with a separator.
    r.arquivoSaida = pasta + nome + QStringLiteral(".txt");
    r.arquivoCritica = pasta + QStringLiteral("CRIT_") + nome + QStringLiteral(".txt");
    try {
        gravaTexto(r.arquivoSaida, saida);
        gravaTexto(r.arquivoCritica, critica);
    } catch (const FileError &e) {
        // The payroll rows are posted by now and are not rolled back. If there are any, the
        // message names them, because running the same file again would enter the values a second
        // time in further slots. With none posted, the original error goes on unchanged.
        if (r.gravadas.isEmpty())
            throw;
        throw FileError(e.message() + QStringLiteral("\nOs valores já foram lançados na folha de ") +
                        QString::number(r.gravadas.size()) + QStringLiteral(" servidor(es): ") +
                        r.gravadas.join(QStringLiteral(", ")));
    }
    return r;
}

// Compares each servant's consignments with the percentage of net pay plus consignments. Changes
// neither dados nor the disk; the report comes back as lines. Each payroll row is judged by
// itself, without the linked registrations that decide includes.
Verificacao verificaPercentual(const DadosMes &dados, const QStringList &codigosConsignacao,
                               const QString &percentual, bool estendidos, const QString &mes,
                               const QString &ano, const QDateTime &agora,
                               const std::function<void(int, const QString &)> &progresso)
{
    Verificacao v;
    const QString estrelas = QString(129, QLatin1Char('*'));
    v.linhas << estrelas << QStringLiteral("RELATÓRIO DE VERIFICAÇÃO DE PERCENTUAL DE CONSGINACAO")
             << estrelas << QStringLiteral("REFERENTE : ") + mes + QLatin1Char('/') + ano
             << CompletaDireita(QStringLiteral("*  Data   : ") + dataHoraRelatorio(agora), 90)
             << kRulerVerificacao
             << CompletaDireita(QStringLiteral("MATRIC."), 8) + QLatin1Char(' ') +
                    CompletaDireita(QStringLiteral("NOME"), 40) + QLatin1Char(' ') +
                    CompletaDireita(QStringLiteral("LOTACAO"), 8) + QLatin1Char(' ') +
                    QString(20, QLatin1Char(' ')) + QStringLiteral(" CRÍTICA")
             << kRulerVerificacao;

    const int p = percentualMargem(percentual);
    const QSet<QString> codigos = conjuntoConsignacao(codigosConsignacao);
    QHash<QString, int> folha;
    for (int i = 0; i < dados.folha.size(); ++i)
        folha.insert(dados.folha.at(i).matricula.trimmed(), i);
    QList<int> ordem;
    // Servants without a payroll row are left out here and do not count as processed.
    for (int i = 0; i < dados.pessoal.size(); ++i)
        if (folha.contains(dados.pessoal.at(i).matricula.trimmed()))
            ordem.append(i);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return dados.pessoal.at(a).pispasep < dados.pessoal.at(b).pispasep;
    });
    for (const int i : std::as_const(ordem)) {
        const Pessoa &pe = dados.pessoal.at(i);
        const LinhaFolha &l = dados.folha.at(folha.value(pe.matricula.trimmed()));
        const qint64 s = consignacoes(l, codigos, estendidos);
        // With net pay 70000, consignments 40000 and 30 percent, the limit is 110000 * 30 / 100 =
        // 33000, so the row is reported. At 100 percent a row is reported only if its net pay is
        // negative.
        const qint64 m = std::llround(double(l.liquido + s) * p / kCem);
        ++v.processados;
        if (s > m) {
            ++v.irregulares;
            v.linhas << CompletaDireita(pe.matricula, 8) + QLatin1Char(' ') + CompletaDireita(pe.nome, 40) +
                            QLatin1Char(' ') + CompletaDireita(pe.lotacao, 8) + QLatin1Char(' ') +
                            CompletaEsquerda(reais(s), 20) + QLatin1Char(' ') +
                            QStringLiteral("VALOR SUPERIOR AO PERCENTUAL PERMITIDO ");
        }
        // Called after the row is judged, so the count includes it; in decide the call comes
        // before the record is judged.
        if (progresso)
            progresso(v.processados, QStringLiteral("Proc. ") + QString::number(v.processados) +
                                         QStringLiteral(" Mat.") + pe.matricula + QLatin1Char(' ') + pe.nome);
    }
    if (v.irregulares == 0)
        v.linhas << QStringLiteral("Todos os Registros Corretos");
    v.linhas << kRulerVerificacao
             << zeros(v.processados, 8) + QStringLiteral(" Total de Registros Precessados")
             << zeros(v.irregulares, 8) + QStringLiteral(" Total de Registros Processados em Duplicidade");
    return v;
}

} // namespace krd::valores
