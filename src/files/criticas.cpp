/*
 * Collects the messages of a generation into a Windows-1252 text log and decides, record by
 * record, whether the data is good enough to write. ArquivoCriticas encodes lines into a byte
 * buffer, which goes to an atomic file in chunks or stays whole in memory, and the log must be
 * open before a line is added. Critica sits on top of it: opening a block zeroes its counts,
 * opening a record remembers the error count, and closing the record compares the two. Several
 * blocks share one log, whose QtdErrosCritica runs on across them.
 */
#include "files/criticas.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/text.h"
#include "common/torvantxt.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <algorithm>

namespace krd::files {

namespace {

const QString kErro = QStringLiteral("* ERRO! *  ");
const QString kAviso = QStringLiteral("= Aviso =  ");

QString regua(QChar c, int largura)
{
    return QString(largura, c);
}

// The ruler before a record heading, of `largura` "-" (written for nearly every record shown).
QStringView tracos(int largura)
{
    // Built once and only viewed afterwards, so a heading costs no allocation; a width above 100
    // has to go through regua().
    static const QString kTracos(100, u'-');
    return QStringView(kTracos).left(largura);
}

} // namespace

QString quatroDigitos(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// ---- ArquivoCriticas ----

ArquivoCriticas::ArquivoCriticas() = default;

ArquivoCriticas::~ArquivoCriticas()
{
    // A destructor must not throw, hence the catch. A log in memory has no file to complete.
    if (m_aberto && !m_emMemoria) {
        try {
            fecha();
        } catch (const std::exception &) {
            // Nothing more can be done for a log of a run that is already failing.
        }
    }
}

void ArquivoCriticas::abre(const QString &caminho)
{
    if (m_aberto)
        fecha();
    try {
        m_arquivo = std::make_unique<xbase::io::AtomicFile>(caminho, xbase::io::Acesso::Sigiloso);
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, e.message()));
    }
    // Bytes can remain here from a log kept in memory or from a write that failed; they must not
    // leak into the new file.
    m_buffer.clear();
    m_caminho = caminho;
    m_aberto = true;
    m_emMemoria = false;
    QtdErrosCritica = 0;
}

void ArquivoCriticas::abreEmMemoria()
{
    if (m_aberto)
        fecha();
    m_arquivo.reset();
    m_buffer.clear();
    m_caminho.clear();
    m_aberto = true;
    m_emMemoria = true;
    QtdErrosCritica = 0;
}

void ArquivoCriticas::descarrega()
{
    if (m_emMemoria || m_buffer.isEmpty())
        return;
    try {
        m_arquivo->write(m_buffer);
    } catch (const xbase::Error &e) {
        m_arquivo.reset(); // the former log stays
        // With the file gone the log has to count as closed: the destructor then skips fecha(),
        // and a later escreve() throws instead of using a null pointer.
        m_aberto = false;
        throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_caminho, e.message()));
    }
    m_buffer.resize(0); // its room kept for the next lines
}

void ArquivoCriticas::fecha()
{
    if (!m_aberto)
        return;
    // Cleared before the writing starts, so that a failure below is not tried again by the
    // destructor. For a log in memory this is all that closing does, and conteudo() stays readable
    // until the next opening.
    m_aberto = false;
    if (m_emMemoria)
        return;
    descarrega();
    // Moved to a local so the file object is released on leaving, whether commit() succeeds or
    // throws.
    const std::unique_ptr<xbase::io::AtomicFile> arquivo = std::move(m_arquivo);
    try {
        arquivo->commit();
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_caminho, e.message()));
    }
}

void ArquivoCriticas::escreve(const QString &linha)
{
    escreve(linha, {});
}

void ArquivoCriticas::escreve(QStringView inicio, QStringView resto)
{
    if (!m_aberto)
        throw FileError(QStringLiteral("Arquivo de críticas não aberto para gravação"));
    appendCp1252(m_buffer, inicio);
    if (!resto.isEmpty())
        appendCp1252(m_buffer, resto);
    m_buffer.append("\r\n", 2);
    // Tested after a whole line is in, so the buffer may pass 65536 bytes by part of a line. A log
    // in memory is not flushed, since conteudo() must hold it all.
    if (!m_emMemoria && m_buffer.size() >= 64 * 1024)
        descarrega();
}

void ArquivoCriticas::anexa(QByteArrayView linhas)
{
    if (!m_aberto)
        throw FileError(QStringLiteral("Arquivo de críticas não aberto para gravação"));
    if (linhas.isEmpty())
        return;
    // Copied as they are, with no encoding or line break added; QtdErrosCritica does not change,
    // so the caller accounts for errors inside these lines.
    m_buffer.append(linhas);
    if (!m_emMemoria && m_buffer.size() >= 64 * 1024)
        descarrega();
}

// ---- Critica ----

Critica::Critica(ArquivoCriticas &log, bool mostrarErros, bool mostrarAvisos, const OpcoesCritica &opcoes)
    : MostrarErros(mostrarErros), MostrarAvisos(mostrarAvisos), m_log(log), m_opcoes(opcoes)
{
}

void Critica::zeraContadores()
{
    QtdErros = 0;
    QtdAvisos = 0;
    ErrosAntesRegistro = 0;
    RegistrosGravados = 0;
    CabecalhoPendente = false;
    CabecalhoRegistro.clear();
}

void Critica::abreBloco(const QString &titulo, const QString &caminho)
{
    abreBloco(u'=', 78, {{titulo, 78}, {caminho, 78}}, 78);
}

void Critica::abreBloco(QChar c, int reguaInicial, std::initializer_list<Centrado> textos, int reguaFinal)
{
    m_log.escreve(QString());
    m_log.escreve(regua(c, reguaInicial));
    for (const Centrado &t : textos)
        m_log.escreve(CentralizaTexto(t.texto, t.largura));
    m_log.escreve(regua(c, reguaFinal));
    zeraContadores();
}

void Critica::abreRegistro(const QString &cabecalho)
{
    // The mark registroValido() compares with: if the block had 5 errors and this record adds one,
    // 6 differs from 5 and the record is left out.
    ErrosAntesRegistro = QtdErros;
    CabecalhoRegistro = cabecalho;
    CabecalhoPendente = !cabecalho.isEmpty();
}

void Critica::GravarCritica(int tipo, const QString &texto)
{
    bool mostra = false;
    QStringView prefixo;
    if (tipo == 1) {
        // Counted before the test for showing, so a hidden error still keeps its record out and
        // still appears in the block's totals.
        ++QtdErros;
        mostra = MostrarErros;
        prefixo = kErro;
    } else if (tipo == 2) {
        ++QtdAvisos;
        mostra = MostrarAvisos;
        prefixo = kAviso;
    } else {
        // These kinds ignore MostrarAvisos, and since they return here they neither bring out the
        // pending heading nor change whether the record is valid.
        if (m_opcoes.tipos3e4Avisos && (tipo == 3 || tipo == 4))
            ++QtdAvisos;
        m_log.escreve(texto);
        return;
    }
    if (!mostra)
        return;
    if (CabecalhoPendente) {
        InicioCabecalho = m_log.conteudo().size();
        if (m_opcoes.reguaRegistro >= 0 && m_opcoes.reguaRegistro <= 100)
            m_log.escreve(tracos(m_opcoes.reguaRegistro), {});
        else
            m_log.escreve(regua(u'-', m_opcoes.reguaRegistro));
        m_log.escreve(CabecalhoRegistro);
        FimCabecalho = m_log.conteudo().size();
        CabecalhoPendente = false;
    }
    m_log.escreve(prefixo, texto);
    // Hidden errors returned earlier, so this total can be lower than the sum of the blocks'
    // QtdErros.
    if (tipo == 1 && m_opcoes.contaNaJanela)
        ++m_log.QtdErrosCritica;
}

void Critica::GravarProblemas(TTorvanTXT &txt)
{
    for (const QString &p : txt.problems())
        GravarCritica(1, p);
    txt.clearProblems();
    // A plain ASCII line, most of them, has every character in the code page.
    const QString &linha = txt.linha();
    if (std::all_of(linha.cbegin(), linha.cend(), [](QChar ch) { return ch.unicode() < 0x80; }))
        return;
    QString semRepresentacao;
    toCp1252(linha, &semRepresentacao);
    if (!semRepresentacao.isEmpty())
        GravarCritica(1, QStringLiteral("Caracteres sem representação no arquivo: %1").arg(semRepresentacao));
}

bool Critica::fechaRegistro(const QString &marcador)
{
    if (registroValido())
        return true;
    // The marker does not touch the counts, and a record with nothing but warnings never gets
    // here.
    if (MostrarErros)
        m_log.escreve(marcador);
    return false;
}

void Critica::fechaBloco()
{
    const QString r = regua(u'-', m_opcoes.reguaTotais);
    m_log.escreve(r);
    m_log.escreve(QStringLiteral("Erros: ") + quatroDigitos(QtdErros) + QStringLiteral("     Avisos: ") +
                  quatroDigitos(QtdAvisos) + QStringLiteral("     Registros Gravados: ") +
                  quatroDigitos(RegistrosGravados));
    m_log.escreve(r);
}

} // namespace krd::files
