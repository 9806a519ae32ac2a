/*
 * Turns a table of fields into one fixed-width line. Values are stored in arrays parallel to the
 * layout, with a flag for each filled field, and reach the writer only in monta(), which walks the
 * layout in order. A record object can be reused: call limpa(), fill the fields again, then
 * grava(), or monta() when the caller handles the problems itself.
 */
#include "files/layout.h"

#include "common/errors.h"
#include "common/torvantxt.h"

#include <QStringList>

#include <cstring>
#include <stdexcept>
#include <string>

namespace krd::files {

Registro::Registro(const Layout &layout, QString nome)
    : m_layout(layout), m_nome(std::move(nome)), m_textos(layout.size()), m_numeros(layout.size()),
      m_preenchido(layout.size(), false)
{
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].tipo == Fixo)
            m_textos[i] = QString::fromLatin1(layout[i].fixo);
        // A name given twice is always the first of them: the search then starts at the top.
        for (size_t j = 0; j < i && layout[i].nome; ++j)
            if (layout[j].nome && std::strcmp(layout[j].nome, layout[i].nome) == 0)
                m_nomesUnicos = false;
    }
}

size_t Registro::indice(const char *campo, TipoCampo tipo) const
{
    // A generator fills a record's fields in the same order record after record: the search starts after
    // the field filled last.
    const size_t n = m_layout.size();
    // Goes round the layout once: with 3 fields and m_proximo 2 it tries 2, 0, 1. After the last
    // field m_proximo equals n, and the search starts again at 0.
    for (size_t k = 0, i = m_proximo < n ? m_proximo : 0; k < n; ++k, i = i + 1 < n ? i + 1 : 0)
        if (m_layout[i].nome && std::strcmp(m_layout[i].nome, campo) == 0) {
            if (m_layout[i].tipo != tipo)
                throw std::logic_error(std::string("field of another kind: ") + campo);
            // With repeated names m_proximo stays 0, so the first field of that name is found each
            // time.
            if (m_nomesUnicos)
                m_proximo = i + 1;
            return i;
        }
    throw std::logic_error(std::string("no such field: ") + campo);
}

Registro &Registro::texto(const char *campo, const QString &valor)
{
    const size_t i = indice(campo, Texto);
    m_textos[i] = valor;
    m_preenchido[i] = true;
    return *this;
}

Registro &Registro::textoNaPosicao(size_t posicao, const QString &valor)
{
    if (posicao >= m_layout.size() || m_layout[posicao].tipo != Texto)
        throw std::logic_error("no text field at position " + std::to_string(posicao));
    m_textos[posicao] = valor;
    m_preenchido[posicao] = true;
    return *this;
}

Registro &Registro::numero(const char *campo, qint64 valor)
{
    const size_t i = indice(campo, Numero);
    m_numeros[i] = valor;
    m_preenchido[i] = true;
    return *this;
}

void Registro::limpa()
{
    // Clearing the flags is enough, because monta() skips old values whose flag is off. The
    // constants in m_textos must survive, as only the constructor sets them.
    std::fill(m_preenchido.begin(), m_preenchido.end(), false);
}

void Registro::monta(TTorvanTXT &txt) const
{
    txt.NovaLinha();
    for (size_t i = 0; i < m_layout.size(); ++i) {
        const Campo &c = m_layout[i];
        if (c.tipo == Fixo)
            txt.IncluirTexto(m_textos[i], c.inicio, c.tamanho);
        else if (!m_preenchido[i])
            continue;
        else if (c.tipo == Numero)
            txt.IncluirNumero(c.inicio, c.tamanho, m_numeros[i]);
        else
            txt.IncluirTexto(m_textos[i], c.inicio, c.tamanho);
    }
}

void Registro::verificaPreenchidos() const
{
    for (size_t i = 0; i < m_layout.size(); ++i)
        if (m_layout[i].tipo != Fixo && !m_preenchido[i])
            throw std::logic_error(std::string("field not filled: ") + m_layout[i].nome);
}

void Registro::grava(TTorvanTXT &txt) const
{
    // Done before the writer is touched, so a forgotten field leaves its current line as it was.
    verificaPreenchidos();
    // Only problems listed beyond this count are blamed on this record and quoted in the error.
    const int antes = int(txt.problems().size());
    monta(txt);
    if (int(txt.problems().size()) > antes)
        throw FileError(QStringLiteral("Registro %1: %2")
                            .arg(m_nome, txt.problems().mid(antes).join(QStringLiteral("; "))));
    // Reached only when building the line raised no new problem; otherwise the exception above has
    // already kept the line from being written.
    txt.GravarLinha();
    // Characters the code page lacks are found while the line is written.
    if (int(txt.problems().size()) > antes)
        throw FileError(QStringLiteral("Registro %1: %2")
                            .arg(m_nome, txt.problems().mid(antes).join(QStringLiteral("; "))));
}

} // namespace krd::files
