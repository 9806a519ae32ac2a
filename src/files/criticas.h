// The critique log: the one text file a run of court and federal generators reports bad data into. The caller
// opens it before the first generator and closes it after the last; each generator writes one block:
//
//   ArquivoCriticas log;  log.abre(caminho);            // the caller
//   Critica c(log, estado.sim.Check_ERROS, estado.sim.Check_AVISOS);
//   c.abreBloco(QStringLiteral("ARQUIVO: ..."), caminhoDoArquivo);
//   for each record:
//       c.abreRegistro(matricula + " / " + nome + " / CPF: " + cpf);
//       if (bad) c.GravarCritica(1, QStringLiteral("..."));       // error: the record is left out
//       if (odd) c.GravarCritica(2, QStringLiteral("..."));       // warning: the record is still written
//       if (c.fechaRegistro(QStringLiteral("<marker>"))) { write the line; c.registroGravado(); }
//   c.fechaBloco();
//   log.fecha();                                         // the caller
//
// Lines are written in Windows-1252 with CR LF, the log under a temporary name renamed when it is closed (or
// dropped with the object, keeping what was written: a log of a run that stopped still tells what it found).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace krd {
class TTorvanTXT;
}
namespace xbase::io {
class AtomicFile;
}

namespace krd::files {

class ArquivoCriticas {
public:
    ArquivoCriticas();
    // Keeps what was written under the log's name.
    ~ArquivoCriticas();
    ArquivoCriticas(const ArquivoCriticas &) = delete;
    ArquivoCriticas &operator=(const ArquivoCriticas &) = delete;

    // Starts the log (an existing one is replaced when it is closed) and resets QtdErrosCritica. Throws
    // FileError naming the file and the reason.
    void abre(const QString &caminho);
    // A log kept in memory (tests, and callers that show it without a file): see conteudo().
    void abreEmMemoria();
    // Completes the log. Throws FileError when it cannot be written.
    void fecha();
    bool aberto() const { return m_aberto; }
    const QString &caminho() const { return m_caminho; }

    // One line and its line break. Throws FileError when the write fails.
    void escreve(const QString &linha);
    // One line of two parts (a prefix and a text), as escreve(inicio + resto).
    void escreve(QStringView inicio, QStringView resto);
    // The bytes written so far to a log in memory.
    const QByteArray &conteudo() const { return m_buffer; }
    // Lines as another log wrote them (its bytes, line breaks included): the texts of records worked out
    // before their turn, written in it at their turn. Throws FileError when the write fails.
    void anexa(QByteArrayView linhas);

    // Errors written to the log over the whole run by the blocks that count them (the selection window's
    // QtdErrosCritica); reset by abre().
    int QtdErrosCritica = 0;

private:
    void descarrega();

    std::unique_ptr<xbase::io::AtomicFile> m_arquivo;
    QByteArray m_buffer;
    QString m_caminho;
    bool m_aberto = false;
    bool m_emMemoria = false;
};

// What differs between the generators' forms of the writer.
struct OpcoesCritica {
    int reguaRegistro = 77;     // "-" before a record heading: 50 (SIM listings, SEFIP), 78 (MANAD)
    int reguaTotais = 77;       // "-" around the block's totals: 50 (SIM listings, SEFIP), 78 (MANAD)
    bool contaNaJanela = true;  // written errors add to QtdErrosCritica (only the SIM files and listings)
    bool tipos3e4Avisos = false; // kinds 3 and 4 count as warnings and are written plainly (MANAD)
};

// One generator's block in the log and the counts of its records.
class Critica {
public:
    Critica(ArquivoCriticas &log, bool mostrarErros, bool mostrarAvisos, const OpcoesCritica &opcoes = {});

    // Block opening: an empty line, 78 "=", the title and the output file's path each centred in 78 columns,
    // 78 "="; the counts start at zero.
    void abreBloco(const QString &titulo, const QString &caminho);
    // The plain lines of a block opening of another form: an empty line, `regua` characters `c`, each text
    // centred in its width, `reguaFinal` characters `c`; the counts start at zero.
    struct Centrado {
        QString texto;
        int largura;
    };
    void abreBloco(QChar c, int regua, std::initializer_list<Centrado> textos, int reguaFinal);
    // Record opening: the record's heading is written before its first shown message; an empty heading
    // writes none (the payroll headers).
    void abreRegistro(const QString &cabecalho);
    // Writes one line: kind 1 an error, 2 a warning, any other the text alone (see OpcoesCritica for 3 and 4).
    void GravarCritica(int tipo, const QString &texto);
    // Every problem the writer met on its current line (a field outside it, a number too long, a negative
    // value, a character the code page lacks) as an error of the record; the problems are then cleared.
    void GravarProblemas(TTorvanTXT &txt);
    // True when the record raised no error since abreRegistro.
    bool registroValido() const { return QtdErros == ErrosAntesRegistro; }
    // Record closing: true when the record is to be written (the caller writes it and calls registroGravado);
    // otherwise the marker line is written when errors are shown and the record is left out.
    bool fechaRegistro(const QString &marcador);
    void registroGravado() { ++RegistrosGravados; }
    // Block closing: the ruler, "Erros: 0000     Avisos: 0000     Registros Gravados: 0000", the ruler.
    void fechaBloco();
    // A plain line.
    void linha(const QString &texto) { m_log.escreve(texto); }

    ArquivoCriticas &log() { return m_log; }
    const OpcoesCritica &opcoes() const { return m_opcoes; }

    int QtdErros = 0;
    int QtdAvisos = 0;
    int ErrosAntesRegistro = 0;
    int RegistrosGravados = 0;
    QString CabecalhoRegistro;
    bool CabecalhoPendente = false;
    // Where the last record heading (its ruler and its line) was written among the log's bytes held in
    // memory (ArquivoCriticas::conteudo of a log in memory): from, and up to.
    qsizetype InicioCabecalho = -1, FimCabecalho = -1;
    bool MostrarErros = false;
    bool MostrarAvisos = false;

private:
    void zeraContadores();

    ArquivoCriticas &m_log;
    OpcoesCritica m_opcoes;
};

// A count with at least four digits ("0000" mask; larger counts whole).
QString quatroDigitos(int n);

} // namespace krd::files
