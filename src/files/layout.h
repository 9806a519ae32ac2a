// Record layouts as data: each record kind of a fixed-width file is a table of fields (name, first column,
// length, kind, or a constant) that reads like the layout's own table; the generator fills the named fields
// and one routine writes the record through TTorvanTXT, so each position is stated once.
//
//   const krd::files::Layout trailer = {
//       {"BANCO", 1, 3, Texto}, {nullptr, 4, 4, Fixo, "0001"}, {"QUANTIDADE", 18, 6, Numero}};
//   krd::files::Registro r(trailer);
//   r.texto("BANCO", "001").numero("QUANTIDADE", 4).grava(txt);
//
// Texts are blank-filled on the right and cut; numbers zero-filled on the left; columns no field names stay
// blank. A value the layout cannot hold (a number wider than its field, a negative one, a character the code
// page lacks) is never written silently: grava() throws FileError naming the record and field.
#pragma once

#include <QString>

#include <vector>

namespace krd {
class TTorvanTXT;
}

namespace krd::files {

enum TipoCampo { Texto, Numero, Fixo };

struct Campo {
    const char *nome; // how the generator fills it; nullptr for a constant
    int inicio;       // first column, 1-based
    int tamanho;
    TipoCampo tipo;
    const char *fixo = nullptr; // the constant of a Fixo field, as many characters as the field
};

using Layout = std::vector<Campo>;

class Registro {
public:
    // `layout` must outlive the record. `nome` names the record kind in error texts.
    explicit Registro(const Layout &layout, QString nome = QString());

    // Fill a field by its name (an unknown name or a field of another kind is a programming error:
    // std::logic_error).
    Registro &texto(const char *campo, const QString &valor);
    Registro &numero(const char *campo, qint64 valor);
    // The text field at `posicao` of the layout, for a caller walking the layout (no search by name).
    Registro &textoNaPosicao(size_t posicao, const QString &valor);
    // Every field back to unfilled.
    void limpa();

    // Writes the record as one line: NovaLinha, the constants, the fields. Throws std::logic_error when a
    // named field was left unfilled, FileError when the writer could not place a value as given.
    void grava(TTorvanTXT &txt) const;
    // Only builds the record in the writer's current line (NovaLinha, the constants, the filled fields;
    // unfilled ones stay blank) and writes nothing: a value the writer could not place is left in its
    // problems(), for a generator that reports bad data in its critique log and decides itself.
    void monta(TTorvanTXT &txt) const;
    // Throws std::logic_error when a named field was left unfilled.
    void verificaPreenchidos() const;
    const QString &nome() const { return m_nome; }

private:
    size_t indice(const char *campo, TipoCampo tipo) const;

    const Layout &m_layout;
    QString m_nome;
    std::vector<QString> m_textos; // a Fixo field's constant, made once
    mutable size_t m_proximo = 0;  // where indice() looks first
    bool m_nomesUnicos = true;
    std::vector<qint64> m_numeros;
    std::vector<bool> m_preenchido;
};

} // namespace krd::files
