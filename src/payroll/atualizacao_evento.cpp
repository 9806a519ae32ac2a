#include "payroll/atualizacao_evento.h"

#include "payroll/calculo_p.h"
#include "payroll/codigos.h"
#include "payroll/mes_tabela_p.h"

#include "common/numberformat.h"
#include "data/principal.h"
#include "data/recuperacao.h"
#include "data/reserva_registro.h"
#include "data/texto_erro.h"
#include "platform/dataset/dstable.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace krd {

namespace {

struct Slot {
    int cod, valor;
};

// Raises the slots of `valores` holding `codigo`; the count of slots raised and the sum of their new values.
std::pair<int, double> aumenta(QList<QVariant> &valores, const QList<Slot> &slots, const QString &codigo,
                               TipoAtualizacao tipo, double numero)
{
    int atualizacoes = 0;
    double total = 0;
    for (const Slot &s : slots) {
        if (valores.at(s.cod).toString().trimmed() != codigo)
            continue;
        const double de = valores.at(s.valor).toDouble();
        const double novo = tipo == TipoAtualizacao::Percentual ? de + de * numero * 0.01 : de + numero;
        valores[s.valor] = novo;
        ++atualizacoes;
        total += novo;
    }
    return {atualizacoes, total};
}

QList<Slot> slotsDe(const xbase::Table &t, bool estendidos)
{
    QList<Slot> slots;
    for (int n : SlotEvento::numeros(estendidos)) {
        const int cod = t.fieldIndex(SlotEvento::coluna("COD", n));
        const int valor = t.fieldIndex(SlotEvento::coluna("VALOR", n));
        if (cod >= 0 && valor >= 0)
            slots.append({cod, valor});
    }
    return slots;
}

// The journal of a running pass, beside the table and named for that pass alone (two passes of different
// events may run at once): what it does ("codigo<TAB>tipo<TAB>numero<TAB>1" with the extended slots, "0" without)
// and each row it holds with its stored bytes as they were before the pass ("recno<TAB>hex"). Written to the disk
// before the first row is, removed once the pass has ended; left there, the pass was killed. A finished pass
// whose journal cannot be removed empties it instead: an empty journal is a pass that ended.
QString prefixoDiario(const xbase::Table &t)
{
    return QStringLiteral(".KRDATUALIZA.") + QFileInfo(t.path()).fileName();
}

QString caminhoDiarioNovo(const xbase::Table &t)
{
    return QFileInfo(t.path()).dir().filePath(prefixoDiario(t) + QLatin1Char('.') +
                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// The journals of the table's killed passes (and of passes still running), the latest first, so that rows two
// passes touched are put back in the reverse order of their writes.
QStringList diariosDe(const xbase::Table &t)
{
    const QDir pasta = QFileInfo(t.path()).dir();
    const QString prefixo = prefixoDiario(t);
    QStringList diarios;
    for (const QFileInfo &f : pasta.entryInfoList({prefixo + QLatin1Char('*')}, QDir::Files | QDir::Hidden,
                                                  QDir::Time))
        // A journal is the prefix alone or with the pass's name; a half-written one is a temporary file.
        if (f.fileName() == prefixo ||
            (f.fileName().startsWith(prefixo + QLatin1Char('.')) &&
             !f.fileName().mid(prefixo.size() + 1).contains(QLatin1Char('.'))))
            diarios << f.filePath();
    return diarios;
}

bool mesmoNumero(const QVariant &a, const QVariant &b, int decimais)
{
    return std::abs(a.toDouble() - b.toDouble()) < 0.5 * std::pow(10.0, -decimais) + 1e-9;
}

// Puts back the rows a killed pass raised, from its journal `caminho`, and removes it. A row is put back only
// when it holds what that pass wrote (a row it had not reached is as it was; one changed since by another keeps
// that change). Throws, the journal kept, when a row cannot be held (the pass still runs elsewhere, or a row is
// being changed) or written. The text for the operator; "" when the journal is gone.
QString desfazDiario(xbase::Table &t, const QString &caminho)
{
    QFile f(caminho);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw xbase::Error(caminho, f.errorString());
    const QByteArray conteudo = f.readAll();
    f.close();
    if (conteudo.isEmpty()) {
        QFile::remove(caminho);
        return {};
    }
    const QList<QByteArray> linhas = conteudo.split('\n');
    const QList<QByteArray> cabeca = linhas.value(0).split('\t');
    if (cabeca.size() != 4)
        throw xbase::Error(caminho, QStringLiteral("diário inválido"));
    const QString codigo = QString::fromUtf8(cabeca[0]);
    const auto tipo = TipoAtualizacao(cabeca[1].toInt());
    const double numero = cabeca[2].toDouble();
    const QList<Slot> slots = slotsDe(t, cabeca[3] == "1");
    std::vector<std::pair<int, std::string>> antes;
    for (const QByteArray &l : linhas.mid(1)) {
        if (l.isEmpty())
            continue;
        const QList<QByteArray> c = l.split('\t');
        bool ok = false;
        const int recno = c.value(0).toInt(&ok);
        if (c.size() != 2 || !ok || recno < 1 || recno > t.recordCount())
            throw xbase::Error(caminho, QStringLiteral("diário inválido"));
        const QByteArray b = QByteArray::fromHex(c[1]);
        antes.emplace_back(recno, std::string(b.constData(), size_t(b.size())));
    }
    QList<int> presas;
    const auto solta = [&] {
        for (int recno : std::as_const(presas))
            t.unlockRecord(recno);
    };
    int desfeitas = 0, mantidas = 0;
    try {
        for (const auto &[recno, bytes] : antes) {
            t.lockRecord(recno);
            presas.append(recno);
        }
        // A pass still running when its journal was read may have ended while its rows were awaited: it
        // removes its journal before letting its rows go, so a journal gone or changed now is no killed pass.
        QFile outra(caminho);
        if (!outra.open(QIODevice::ReadOnly) || outra.readAll() != conteudo) {
            solta();
            return {};
        }
        t.forgetBufferedRecords();
        std::string agora;
        for (const auto &[recno, bytes] : antes) {
            t.recordBytes(recno, agora);
            if (agora == bytes)
                continue;
            QList<QVariant> esperado, atual;
            for (int i = 0; i < t.fields().size(); ++i) {
                esperado.append(t.decode(bytes, recno, i));
                atual.append(t.decode(agora, recno, i));
            }
            aumenta(esperado, slots, codigo, tipo, numero);
            bool escrito = true;
            for (int i = 0; i < t.fields().size() && escrito; ++i)
                escrito = t.fields().at(i).type == xbase::FieldType::Numeric ||
                                  t.fields().at(i).type == xbase::FieldType::Float
                              ? mesmoNumero(esperado.at(i), atual.at(i), t.fields().at(i).decimals)
                              : esperado.at(i) == atual.at(i);
            if (!escrito) {
                ++mantidas;
                continue;
            }
            t.restoreRecord(recno, bytes);
            ++desfeitas;
        }
    } catch (...) {
        solta();
        throw;
    }
    solta();
    // The rows put back are on the disk before the journal that could put them back again goes.
    xbase::io::syncFile(t.path());
    QFile::remove(caminho);
    QString texto = QStringLiteral("A Atualização de Evento %1 interrompida antes foi desfeita: %2 registro(s) "
                                   "da folha voltaram ao que eram.")
                        .arg(codigo)
                        .arg(desfeitas);
    if (mantidas > 0)
        texto += QStringLiteral(" %1 registro(s) alterados depois dela foram mantidos como estão; confira-os.")
                     .arg(mantidas);
    return texto;
}

// Every killed pass of the table undone; the texts for the operator, one line each ("" when there was none).
QString desfazInterrompidas(xbase::Table &t)
{
    QStringList textos;
    for (const QString &diario : diariosDe(t))
        if (const QString texto = desfazDiario(t, diario); !texto.isEmpty())
            textos << texto;
    return textos.join(QLatin1Char('\n'));
}

} // namespace

QStringList DesfazAtualizacoesInterrompidas(const QString &pasta)
{
    const QString marca = QStringLiteral(".KRDATUALIZA.");
    QStringList tabelas;
    for (const QString &nome :
         QDir(pasta).entryList({marca + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        // ".KRDATUALIZA.<table>" or ".KRDATUALIZA.<table>.<pass>": the table's name holds one dot.
        const QStringList partes = nome.mid(marca.size()).split(QLatin1Char('.'));
        if (partes.size() < 2)
            continue;
        const QString tabela = partes[0] + QLatin1Char('.') + partes[1];
        if (!tabelas.contains(tabela))
            tabelas << tabela;
    }
    QStringList textos;
    for (const QString &nome : std::as_const(tabelas)) {
        const QString caminho = QDir(pasta).filePath(nome);
        try {
            if (!xbase::Table::exists(caminho))
                continue;
            auto t = xbase::Table::open(caminho);
            if (const QString texto = desfazInterrompidas(*t); !texto.isEmpty())
                textos << texto;
        } catch (const std::exception &e) {
            textos << QStringLiteral("Uma Atualização de Evento interrompida em %1 não pôde ser desfeita agora "
                                     "(a próxima Atualização de Evento tentará de novo): %2")
                          .arg(nome, TextoErro(e));
        }
    }
    return textos;
}

void registraDesfazAtualizacoesAoAbrir()
{
    static const bool registrado = [] {
        registraRecuperacaoAoAbrir(DesfazAtualizacoesInterrompidas);
        return true;
    }();
    (void)registrado;
}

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
    const QList<Slot> slots = slotsDe(*t, m_principal.EventosEstendidos);
    auto matricula = [&](int recno) {
        return colunaMatricula >= 0 ? t->value(recno, colunaMatricula).toString().trimmed() : QString();
    };

    // All or nothing: every row holding the event is held first, so that none is changed while one is
    // held elsewhere, and a stop or a failure puts back the rows already written.
    QList<int> linhas;
    std::vector<std::string> antes; // the stored bytes of each row held, as they were
    auto solta = [&] {
        for (int recno : std::as_const(linhas))
            t->unlockRecord(recno);
        m_folha.refresh();
    };
    qsizetype feitas = 0; // rows written
    auto desfaz = [&] {
        for (qsizetype i = feitas - 1; i >= 0; --i)
            t->restoreRecord(linhas.at(i), antes.at(size_t(i)));
        feitas = 0;
        r.atualizacoes = r.linhasGravadas = 0;
        r.total = 0;
    };
    QString caminhoDiario; // this pass's journal, once written
    // A pass killed before left its journal: its rows are put back first, so that this one raises each once.
    try {
        r.desfeita = desfazInterrompidas(*t);
    } catch (const std::exception &e) {
        r.erro = QStringLiteral("A atualização de evento interrompida antes não pôde ser desfeita: ") +
                 TextoErro(e);
        return r;
    }

    QList<int> comEvento;
    if (!codigo.isEmpty())
        for (int recno = 1; recno <= r.totalLinhas; ++recno)
            if (!t->isDeleted(recno) && std::any_of(slots.cbegin(), slots.cend(), [&](const Slot &s) {
                    return t->value(recno, s.cod).toString().trimmed() == codigo;
                }))
                comEvento.append(recno);
    // Whoever is refused one of these rows meanwhile is told who holds them.
    const NotaReserva nota(t->path(), m_principal.sessao().usuario(), comEvento);
    int recno = 0;
    try {
        for (int linha : std::as_const(comEvento)) {
            recno = linha;
            t->lockRecord(recno);
            linhas.append(recno);
        }
        // The rows as the file holds them now, under their holds, into the journal on the disk before the first
        // write, so that a pass killed half way is undone by the next one.
        t->forgetBufferedRecords();
        QByteArray diario = codigo.toUtf8() + '\t' + QByteArray::number(int(tipo)) + '\t' +
                            QByteArray::number(valorInformado, 'g', 17) + '\t' +
                            (m_principal.EventosEstendidos ? "1" : "0") + '\n';
        for (int linha : std::as_const(linhas)) {
            recno = linha;
            t->recordBytes(linha, antes.emplace_back());
            diario += QByteArray::number(linha) + '\t' +
                      QByteArray::fromRawData(antes.back().data(), qsizetype(antes.back().size())).toHex() + '\n';
        }
        if (!linhas.isEmpty()) {
            caminhoDiario = caminhoDiarioNovo(*t);
            xbase::io::writeFile(caminhoDiario, diario);
        }
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            if (progresso)
                progresso(int(i), int(linhas.size()));
            recno = linhas.at(i);
            int atualizacoes = 0;
            double total = 0;
            t->modify(recno, [&](QList<QVariant> &valores) {
                std::tie(atualizacoes, total) = aumenta(valores, slots, codigo, tipo, valorInformado);
            });
            ++feitas;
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
            caminhoDiario.clear(); // kept: the next pass puts the rows back
        }
    }
    // The rows written reach the disk before their journal goes: a power cut after its removal would lose
    // them with nothing left to tell.
    if (!caminhoDiario.isEmpty()) {
        try {
            xbase::io::syncFile(t->path());
        } catch (const std::exception &e) {
            r.erro = QStringLiteral("A atualização não pôde ser gravada no disco: ") + TextoErro(e);
            caminhoDiario.clear(); // kept: the next start puts the rows back
        }
    }
    // The journal of a pass that ended must not be taken for a killed one's: the next pass would put its rows back.
    if (!caminhoDiario.isEmpty() && !QFile::remove(caminhoDiario) && !QFile::resize(caminhoDiario, 0) &&
        r.erro.isEmpty())
        r.erro = QStringLiteral("A atualização foi gravada, mas o arquivo %1 não pôde ser apagado: apague-o antes da "
                                "próxima Atualização de Evento, ou ela desfará esta.")
                     .arg(QDir::toNativeSeparators(caminhoDiario));
    solta();
    if (progresso && r.erro.isEmpty() && !r.interrompido)
        progresso(int(linhas.size()), int(linhas.size()));
    return r;
}

} // namespace krd
