// The print and generation settings file KRDD9999.IMP of a database folder: a title line and 75 positional
// setting lines. Line n holds setting n: its value field is the first W characters of the line (W per line),
// followed by a label for people (" = " and a description) that the program never reads and always keeps.
//
//   QStringList linhas;
//   imp::AtualizaArquivoImp(pasta, linhas);          // login: create or complete up to line 75
//   QString dia = imp::valor(linhas, 56);            // "30"
//   imp::gravaCampo(linhas, 56, "7");                // "7 " + the rest of the line
//   imp::gravaArquivo(imp::caminhoArquivo(pasta), linhas);
//
// Files are Windows-1252 with CR LF. Writing goes through a temporary file that is renamed over the old one,
// so a failure never leaves half a settings file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace krd::imp {

constexpr int kUltimaLinha = 75;

// "KRDD9999.IMP"
QString nomeArquivo();
// "CONFIGURAÇÕES DE IMPRESSÃO DA FOLHA DE PAGAMENTO"
QString titulo();

enum class Tipo {
    Nenhum,     // lines 42-47: not handled here, kept as they are
    Flag,       // "1" set, anything else not set
    Percentual, // a number with a decimal comma
    Codigo,     // digits (the ISS event code also takes letters)
    Lista,      // bond codes "1".."9"
    Texto,
};
enum class Leitura {
    Apara,   // trimmed on both sides
    Direita, // trailing blanks removed only
};

struct Definicao {
    int largura = 0; // W; 0 for the lines not handled
    Tipo tipo = Tipo::Nenhum;
    Leitura leitura = Leitura::Apara;
    QString rotulo; // description written after " = " in a new line
};

// Lines 1 to 75; any other number gives the empty definition.
const Definicao &definicao(int linha);

// The value field: the first `largura` characters of the line (fewer when the line is shorter).
QString campo(const QString &linha, int largura);
// The value of setting `linha` as the settings window reads it (trimmed, or without trailing blanks); ""
// beyond the last line and for the lines not handled.
QString valor(const QStringList &linhas, int linha);
// Whether a value read from the file is one the setting can hold ("" always can): percentages a number with a
// decimal comma, codes digits (the ISS event code letters too), the issue day 1 to 30, bond lists the codes
// "1".."9" and blanks. Flags and texts accept anything.
bool valorValido(int linha, const QString &valor);
// The value a new file holds, as read ("0", "0,00", "00" or "").
QString valorPadrao(int linha);

// Replaces the value field of `linha` with `valor` cut or filled with blanks to W, keeping the rest of the
// line. A missing line is first completed with its default (and those before it), so nothing is dropped.
void gravaCampo(QStringList &linhas, int linha, const QString &valor);

// Linked flag shared by several check boxes: when the stored flag is "1" it stays "1" only if every box is
// checked, otherwise it becomes "1" if any box is. The not-set value is `naoMarcado` ("0", or " " for line
// 31).
QString flagVinculada(const QString &armazenado, const QList<bool> &marcados, QChar naoMarcado = u'0');
// The first of `textos` that the operator changed, that is whose trimmed text differs from the trimmed stored
// value field; -1 when none did.
int primeiroAlterado(const QString &armazenado, const QStringList &textos);

// The line a new file gets for setting n (1-75): its default value field at width W, " = " and the label.
QString linhaPadrao(int linha);
// The default lines 1-23 of the selection window's completion, byte for byte as that window writes them.
QString linhaPadraoInicial(int linha);

// In memory: a blank title becomes the title, every missing line up to 75 gets linhaPadrao, and a line that
// is exactly one of the selection window's first defaults whose label falls inside its value field (lines 1,
// 6, 7, 8, 21 and 22, which would otherwise show their label as the setting) becomes linhaPadrao. Returns
// whether anything changed.
bool completaLinhas(QStringList &linhas);

// The settings file of a database folder (`pasta` with or without its trailing separator): an existing file
// whose name differs only in letter case is used, otherwise "KRDD9999.IMP". Throws FileError for an empty
// folder.
QString caminhoArquivo(const QString &pasta);
// The lines of a file (CR LF, LF or CR ends). Throws FileError when the file is missing or unreadable.
QStringList leArquivo(const QString &caminho);
// Writes each line followed by CR LF through a temporary file renamed over `caminho`. Returns the characters
// Windows-1252 cannot hold (written as "?"), each once; throws FileError when the file cannot be written.
QString gravaArquivo(const QString &caminho, const QStringList &linhas);
// A file several workstations change (TORVAN.INI): read again under its lock (the file `caminho` + ".LCK"
// beside it, waited on a few seconds), handed to `muda` (`inicial` when there is no file), and written only
// when its lines changed, so that what another workstation wrote meanwhile stays. Returns the lines as the
// file holds them afterwards. Throws FileError when the lock is not had in time or the file cannot be read
// or written.
QStringList mudaArquivo(const QString &caminho, const QStringList &inicial,
                        const std::function<void(QStringList &linhas)> &muda);

// The selection window's completion, run each time it is shown: a missing file gets the message kind 4
// "Configuração de Impressão não Encontrado Novo Arquivo Será Criado" and is created; a blank line 0 becomes
// the title; lines 1 to 23 that the file lacks get linhaPadraoInicial, in order; the file is saved only when
// something changed. `memoConfig` receives the lines. Throws FileError.
void AtualizaArquivo(const QString &pasta, QStringList &memoConfig);
// The login's completion: creates the file when missing, completes it with completaLinhas and saves it when
// that changed anything. `memo` receives the lines. Throws FileError.
void AtualizaArquivoImp(const QString &pasta, QStringList &memo);

// The warning about values of the file that could not be used, naming their lines.
QString mensagemValoresInvalidos(const QList<int> &linhas);

} // namespace krd::imp
