/*
 * Holds the field tables of the SIM line kinds and lays values out as fixed-width Windows-1252
 * lines. A LinhaSIM is given a layout, is filled by 1-based field number, and montaBytes turns its
 * values into bytes, rewriting the line from the first changed field onwards. This works because a
 * field takes the same number of bytes whatever its value, so offsets depend on the layout alone.
 * A value that cannot be carried leaves something of the same width in its place and a critique
 * text kept with its field's index. The functions at the end format amounts, counts and dates for
 * the bare fields.
 */
#include "files/sim/linha_sim.h"

#include "common/cp1252.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krd::files {

namespace {

constexpr FormaSIM T = FormaSIM::Texto;
constexpr FormaSIM N = FormaSIM::Numero;

// The leading fields of the kinds about servants: kind, municipality, budget version, organ, budget unit, CPF.
QList<CampoSIM> agente(std::initializer_list<CampoSIM> resto)
{
    // These six stand first and in this order, so texto and numero count the fields of `resto`
    // from 7. In DA805 the value of the dailies is the tenth field of `resto`, hence field 16. A
    // field put in here would shift the numbers of the later ones in every kind built with agente.
    QList<CampoSIM> c = {{"TIPO DO ARQUIVO", 3, T},      {"CÓDIGO DO MUNICÍPIO", 3, T},
                         {"VERSÃO DO ORÇAMENTO", 6, N},  {"Código do Órgão", 2, T},
                         {"Código da Unidade Orçamentária", 2, T}, {"Número do C.P.F.", 11, T}};
    c += QList<CampoSIM>(resto);
    return c;
}

// The fields of an item line, the same for its creation (IR954) and its extinction (ER955).
QList<CampoSIM> item()
{
    // Counted from 0, the item code starts at byte 12 (two quoted fields of three, each with its
    // comma, take 6 bytes apiece) and the classification letter stands at byte 241, after its
    // quote at 240. ListarCriticasAgentesFolha cuts stored text at these two offsets, so a width
    // changed here has to be followed there.
    return {{"TIPO DO ARQUIVO", 3, T},
            {"CÓDIGO DO MUNICÍPIO", 3, T},
            {"CÓDIGO DO ITEM", 4, N},
            {"TIPO DO ITEM", 1, T},
            {"DESCRIÇÃO DO ITEM", 150, T},
            {"TIPO DO AMPARO", 1, T},
            {"NÚMERO DO AMPARO", 10, T},
            {"DATA DO AMPARO", 8, N},
            {"DATA DA PUBLICAÇÃO DO AMPARO", 8, N},
            {"NÚMERO DO DECRETO", 10, T},
            {"DATA DO DECRETO", 8, N},
            {"PUBLICAÇÃO DO DECRETO", 8, N},
            {"CLASSIFICAÇÃO DO ITEM", 1, T}};
}

QHash<QString, LayoutSIM> criaLayouts()
{
    // Each id is written twice, as the key that LayoutSIM::de looks up and as the id the layout
    // carries; the two have to agree. The order of the fields is their order in the line and gives
    // them their numbers.
    QHash<QString, LayoutSIM> l;
    l.insert(QStringLiteral("DA805"),
             {QStringLiteral("DA805"),
              agente({{"NÚMERO da Portaria", 10, T},
                      {"DATA da Portaria", 8, N},
                      {"ANO/MÊS Referência", 6, N},
                      {"MOTIVO da Concessão das Diárias", 255, T},
                      {"DESTINO da Concessão das Diárias", 40, T},
                      {"UF do DESTINO da Concessão das Diárias", 2, T},
                      {"DATA DE INÍCIO", 8, N},
                      {"DATA FINAL", 8, N},
                      {"NUMERO DE DIÁRIAS", 4, N},
                      {"VALOR DAS DIÁRIAS", 13, N},
                      {"TOTAL DAS DIÁRIAS", 13, N},
                      {"DATA DE EMPENHO", 8, N},
                      {"NÚMERO DO EMPENHO", 8, T},
                      {"NÚMERO DO SUBEMPENHO", 3, T},
                      {"NOTA DE PAGAMENTO", 8, T}})});
    l.insert(QStringLiteral("AP951"),
             {QStringLiteral("AP951"),
              agente({{"FORMA DE INGRESSO", 1, T},
                      {"RELAÇÃO COM O SERVIÇO PÚBLICO", 1, T},
                      {"Número do EXPEDIENTE DE NOMEAÇÃO", 10, T},
                      {"Tipo do EXPEDIENTE DE NOMEAÇÃO", 1, T},
                      {"Data do EXPEDIENTE DE NOMEAÇÃO", 8, N},
                      {"Tipo do AMPARO LEGAL", 1, T},
                      {"Número do AMPARO LEGAL", 10, T},
                      {"Data do AMPARO LEGAL", 8, N},
                      {"Data de Publicação do AMPARO LEGAL", 8, N},
                      {"DATA DA POSSE", 8, N},
                      {"MATRÍCULA do Agente Público", 15, T},
                      {"SITUAÇÃO FUNCIONAL", 1, T},
                      {"REGIME JURÍDICO", 1, T},
                      {"REGIME PREVIDENCIÁRIO", 1, T},
                      {"CBO do Agente Público", 6, T},
                      {"Título do Cargo", 2, T},
                      {"Número da Identidade", 13, T},
                      {"Órgão Emissor da Identidade", 10, T},
                      {"Número do Título de Eleitor", 15, T},
                      {"Estado Civil do Agente Público", 1, T},
                      {"Grau de Instrução do Agente Público", 1, T},
                      {"Sexo do Agente Público", 1, T},
                      {"NOME do Agente Público", 40, T},
                      {"NOME DA MÃE do Agente Público", 40, T},
                      {"NOME DO PAI do Agente Público", 40, T},
                      {"ENDEREÇO do Agente Público", 255, T},
                      {"TELEFONE do Agente Público", 11, T},
                      {"DATA DE NASCIMENTO do Agente Público", 8, N}})});
    // The two RESERVADO fields count in the width like the others: left unset, they are laid out
    // as quoted blanks, and the line keeps its length.
    l.insert(QStringLiteral("DS952"),
             {QStringLiteral("DS952"),
              agente({{"FORMA DE INGRESSO", 1, T},
                      {"RELAÇÃO COM O SERVIÇO PÚBLICO", 1, T},
                      {"Número de Expediente de NOMEAÇÃO", 10, T},
                      {"Número de Expediente de DESLIGAMENTO", 10, T},
                      {"Tipo do DESLIGAMENTO", 1, T},
                      {"Tipo do EXPEDIENTE DE DESLIGAMENTO", 1, T},
                      {"Data do DESLIGAMENTO", 8, N},
                      {"Data de PUBLICAÇÃO DO DESLIGAMENTO", 8, N},
                      {"CPF do PENSIONISTA", 11, T},
                      {"NOME do PENSIONISTA", 40, T},
                      {"RESERVADO", 255, T},
                      {"RESERVADO", 11, T}})});
    l.insert(QStringLiteral("RA953"),
             {QStringLiteral("RA953"),
              agente({{"FORMA DE INGRESSO", 1, T},
                      {"RELAÇÃO COM O SERVIÇO PÚBLICO", 1, T},
                      {"Número de Expediente de NOMEAÇÃO", 10, T},
                      {"Número de Expediente de DESLIGAMENTO", 10, T},
                      {"Número de Expediente de REINGRESSO", 10, T},
                      {"Tipo do REINGRESSO", 1, T},
                      {"Tipo do EXPEDIENTE DE REINGRESSO", 1, T},
                      {"Data do EXPEDIENTE DE REINGRESSO", 8, N},
                      {"Data de PUBLICAÇÃO DO REINGRESSO", 8, N},
                      {"Tipo AMPARO EXPEDIENTE DE REINGRESSO", 1, T},
                      {"Número do AMPARO de REINGRESSO", 10, T},
                      {"Data do AMPARO DE REINGRESSO", 8, N},
                      {"Data do Publicação AMPARO DE REINGRESSO", 8, N}})});
    // The two kinds have the same fields and differ in their id alone, so one list serves both.
    for (const char *id : {"CR956", "SR957"})
        l.insert(QLatin1String(id), {QLatin1String(id),
                                     agente({{"FORMA DE INGRESSO", 1, T},
                                             {"RELAÇÃO COM O SERVIÇO PÚBLICO", 1, T},
                                             {"Número do Expediente de NOMEAÇÃO", 10, T},
                                             {"CÓDIGO DO ITEM", 4, N},
                                             {"NÚMERO DO ATO", 10, T},
                                             {"TIPO DO ATO", 1, T},
                                             {"DATA DO ATO", 8, N},
                                             {"PUBLICAÇÃO DO ATO", 8, N}})});
    // The fields are spelled out because this kind has no CPF: it describes a payroll, not a
    // servant, and agente would put one in.
    l.insert(QStringLiteral("FP958"), {QStringLiteral("FP958"),
                                       {{"TIPO DO ARQUIVO", 3, T},
                                        {"CÓDIGO DO MUNICÍPIO", 3, T},
                                        {"VERSÃO DO ORÇAMENTO", 6, N},
                                        {"Código do Órgão", 2, T},
                                        {"Código da Unidade Orçamentária", 2, T},
                                        {"COMPETÊNCIA", 6, N},
                                        {"TIPO DA FOLHA", 2, T},
                                        {"DATA DE EMISSÃO", 8, N},
                                        {"REFERÊNCIA", 6, N},
                                        {"TOTAL DE VANTAGENS", 13, N},
                                        {"TOTAL DE DESCONTOS", 13, N},
                                        {"TOTAL EXTRA-ORÇAMENTÁRIO", 13, N}}});
    // The period, payroll type and issue date come between the budget unit and the CPF here, so
    // the prefix made by agente does not fit this kind.
    l.insert(QStringLiteral("AF959"), {QStringLiteral("AF959"),
                                       {{"TIPO DO ARQUIVO", 3, T},
                                        {"CÓDIGO DO MUNICÍPIO", 3, T},
                                        {"VERSÃO DO ORÇAMENTO", 6, N},
                                        {"Código do Órgão", 2, T},
                                        {"Código da Unidade Orçamentária", 2, T},
                                        {"COMPETÊNCIA", 6, N},
                                        {"TIPO DA FOLHA", 2, T},
                                        {"DATA DE EMISSÃO DA FOLHA", 8, N},
                                        {"Número do C.P.F.", 11, T},
                                        {"FORMA DE INGRESSO", 1, T},
                                        {"RELAÇÃO COM O SERVIÇO PÚBLICO", 1, T},
                                        {"Número do Expediente de NOMEAÇÃO", 10, T},
                                        {"CÓDIGO DO ITEM", 4, N},
                                        {"VALOR DO ITEM", 13, N},
                                        {"CLASSIFICAÇÃO DO ITEM", 1, T}}});
    l.insert(QStringLiteral("IR954"), {QStringLiteral("IR954"), item()});
    l.insert(QStringLiteral("ER955"), {QStringLiteral("ER955"), item()});
    return l;
}

const QHash<QString, LayoutSIM> &layouts()
{
    // Built on the first call and constant from then on. LinhaSIM keeps a reference to a layout,
    // so the entries must stay where they are as long as lines use them.
    static const QHash<QString, LayoutSIM> l = criaLayouts();
    return l;
}

// Plain ASCII without a double quote or a line break (what the line carries as it is) is its own bytes: they
// are written at `o` while the value is checked, in one pass; exactly its size is written. False when it is
// not plain; what was written then is to be written again.
[[gnu::always_inline]] inline bool copiaSimples(QStringView valor, char *o)
{
    const char16_t *p = valor.utf16();
    const qsizetype n = valor.size();
#if defined(__SSE2__)
    // Eight characters at a time (four for a short value), the last group overlapping the one before it.
    if (n >= 4) {
        // The mask picks the bits above the seventh, which are zero in ASCII; quotes and line
        // breaks are ASCII themselves and need comparisons of their own.
        const __m128i alto = _mm_set1_epi16(short(0xFF80)), aspas = _mm_set1_epi16(u'"'),
                      cr = _mm_set1_epi16(u'\r'), lf = _mm_set1_epi16(u'\n');
        // Gathers the marks of the groups, so there is one test at the end instead of a branch per
        // group.
        __m128i fora = _mm_setzero_si128();
        const auto confere = [&](__m128i v) {
            fora = _mm_or_si128(fora, _mm_or_si128(_mm_and_si128(v, alto),
                                                   _mm_or_si128(_mm_cmpeq_epi16(v, aspas),
                                                                _mm_or_si128(_mm_cmpeq_epi16(v, cr),
                                                                             _mm_cmpeq_epi16(v, lf)))));
        };
        if (n >= 8) {
            const auto oito = [&](qsizetype i) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
                confere(v);
                // Packing narrows each 16-bit unit to a byte. For a plain character that is its
                // own value; for others the byte is meaningless, which does no harm because the
                // caller then encodes the value again from the same place.
                _mm_storel_epi64(reinterpret_cast<__m128i *>(o + i), _mm_packus_epi16(v, v));
            };
            qsizetype i = 0;
            for (; i + 8 <= n; i += 8)
                oito(i);
            // The rest is covered by stepping back, not by reading past the end. With 11
            // characters the groups start at 0 and at 3, and bytes 3 to 7 are written twice with
            // the same content.
            if (i < n)
                oito(n - 8);
        } else {
            const auto quatro = [&](qsizetype i) {
                const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + i));
                confere(v);
                const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
                std::memcpy(o + i, &bytes, 4);
            };
            // From four to seven characters, two groups of four cover the value: with six they
            // start at 0 and at 2, with four both start at 0.
            quatro(0);
            quatro(n - 4);
        }
        // The value is plain when no bit was gathered: then all sixteen bytes compare equal to
        // zero and the mask is full.
        return _mm_movemask_epi8(_mm_cmpeq_epi8(fora, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    // Reached with fewer than four characters, or where SSE2 is not available. An empty value
    // writes nothing and counts as plain.
    char16_t fora = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        fora |= char16_t(c & 0xFF80) | char16_t(c == u'"' ? 1 : 0) | char16_t(c == u'\r' ? 1 : 0) |
                char16_t(c == u'\n' ? 1 : 0);
        o[i] = char(c);
    }
    return fora == 0;
}

// The Windows-1252 bytes of a value, written at `o`; a character the line cannot carry (a double quote, a
// line break, one Windows-1252 lacks) a blank, and `cabe` false then. Returns the end.
char *codifica(QStringView valor, char *o, bool &cabe)
{
    // One byte goes out for each UTF-16 unit, replaced or not, so the end is always `o` plus the
    // size of the value, and the callers can work out the padding from that size. The three
    // forbidden characters are ASCII, so they have to be tested before the branch that passes
    // ASCII through.
    for (const QChar ch : valor) {
        const char16_t u = ch.unicode();
        const int b = u == u'"' || u == u'\r' || u == u'\n' ? -1
                      : u < 0x80                            ? int(u)
                                                            : codepage::encodeChar(codepage::Windows1252, ch);
        cabe = cabe && b >= 0;
        *o++ = b < 0 ? ' ' : char(b);
    }
    return o;
}

// `n` blanks at `o`, which may write blanks past them up to `limite` (what follows is laid out after);
// returns the end of the `n`.
char *brancos(char *o, qsizetype n, const char *limite)
{
    static constexpr char k16[17] = "                ";
    // A copy of fixed size replaces a loop. For three blanks it writes sixteen and returns `o` +
    // 3, and the fields that follow overwrite the other thirteen. This holds only while the line
    // is laid out from left to right up to its end; near `limite` the exact fill takes over.
    if (n <= 16 && limite - o >= 16) {
        std::memcpy(o, k16, 16);
        return o + n;
    }
    return std::fill_n(o, n, ' ');
}

// `n` (not negative) as `digitos` digits; empty when it needs more.
QString digitos(qint64 n, int largura)
{
    // rightJustified pads but does not cut, so a number that is too long shows in the size: 25 in
    // three digits gives "025", while 1000 stays at four and is refused.
    const QString s = QString::number(n).rightJustified(largura, u'0');
    return n < 0 || s.size() > largura ? QString() : s;
}

} // namespace

int LayoutSIM::tamanho() const
{
    // Starts with the commas, one fewer than the fields, then adds the widths and two quotes per
    // text field. FP958 has widths adding up to 77, five text fields and eleven commas: 77 + 10 +
    // 11 = 98.
    int n = int(campos.size()) - 1;
    for (const CampoSIM &c : campos)
        n += c.largura + (c.forma == FormaSIM::Texto ? 2 : 0);
    return n;
}

const LayoutSIM &LayoutSIM::de(const QString &id)
{
    // The reference points into the static table, so it can be kept by a LinhaSIM for as long as
    // the program runs.
    const auto it = layouts().constFind(id);
    if (it == layouts().cend())
        throw std::out_of_range("no SIM layout " + id.toStdString());
    return *it;
}

QStringList LayoutSIM::tipos()
{
    // An id named here needs an entry in criaLayouts as well, or de() throws for it.
    QStringList t;
    for (const char *id : {"DA805", "AP951", "DS952", "RA953", "IR954", "ER955", "CR956", "SR957", "FP958", "AF959"})
        t << QLatin1String(id);
    return t;
}

// The layout is kept by reference and has to outlive the line. The values get their full count
// here, which is why a field can be set by number at once and an unset one is laid out as blanks.
LinhaSIM::LinhaSIM(const LayoutSIM &layout)
    : m_layout(layout), m_tamanho(layout.tamanho()), m_valores(layout.campos.size())
{
}

void LinhaSIM::mensagem(int campo, const QString &mensagemAspas)
{
    // Sized for all the fields at the first message. From then on texto also calls this with a
    // null message, which clears one left by an earlier value of the field.
    if (m_mensagens.isEmpty())
        m_mensagens.resize(m_valores.size());
    m_mensagens[campo - 1] = mensagemAspas;
}

void LinhaSIM::limpa()
{
    // Puts the first changed field back at the start, so the next montaBytes lays out the whole
    // line and drops the errors kept from the last one. The bytes already allocated are reused.
    m_mudou = 0;
    for (QString &v : m_valores)
        v.clear();
    m_mensagens.clear();
}

QByteArray LinhaSIM::montaBytes(QStringList *erros) const
{
    const qsizetype campos = m_layout.campos.size();
    // The fields that have not changed since the line was last laid out stay as they are, with their errors.
    const qsizetype de = m_montada.isNull() ? 0 : std::min(m_mudou, campos);
    // Where field `de` starts: an item's line is laid out again from the same field each time.
    if (de != m_inicioDe) {
        qsizetype inicio = 0;
        for (qsizetype i = 0; i < de; ++i)
            inicio +=
                m_layout.campos.at(i).largura + (m_layout.campos.at(i).forma == FormaSIM::Texto ? 3 : 1);
        m_inicioDe = de;
        m_inicio = inicio;
    }
    const qsizetype inicio = m_inicio;
    // Errors are appended in field order, so those of the unchanged fields form the head of the
    // list. The rest are cut off, since their fields are about to be checked again.
    qsizetype errosMantidos = 0;
    while (errosMantidos < m_erros.size() && m_erros.at(errosMantidos).first < de)
        ++errosMantidos;
    if (errosMantidos < m_erros.size())
        m_erros.resize(errosMantidos);
    if (de < campos) {
        // Every field takes its width (a text two more, its quotes): the line is laid out in place, over the
        // one laid out before (a copy of the line still sharing it gets its own first).
        if (m_montada.size() != m_tamanho)
            m_montada.resize(m_tamanho);
        // Beginning past the first field, the writing starts one byte earlier, on the comma,
        // because the loop writes the comma in front of each field but the first.
        char *o = m_montada.data() + (de > 0 ? inicio - 1 : 0);
        const char *const limite = m_montada.constData() + m_montada.size();
        // Kept where the bytes written cannot reach them.
        const CampoSIM *const layout = m_layout.campos.constData();
        const QString *const valores = m_valores.constData();
        for (qsizetype i = de; i < campos; ++i) {
            const CampoSIM &c = layout[i];
            if (i > 0)
                *o++ = ',';
            const QString &valor = valores[i];
            if (c.forma == FormaSIM::Texto) {
                // Cut by characters, which equals cutting by bytes because each unit becomes one
                // byte.
                const QStringView v = QStringView(valor).first(std::min<qsizetype>(valor.size(), c.largura));
                *o++ = '"';
                if (copiaSimples(v, o)) {
                    o += v.size();
                } else {
                    bool cabe = true;
                    // The line keeps its shape when it cannot carry the value; it is not written anyway.
                    o = codifica(v, o, cabe);
                    if (!cabe)
                        m_erros.append(
                            {i, m_mensagens.isEmpty() || m_mensagens.at(i).isEmpty()
                                    ? QString::fromUtf8(c.nome) + QStringLiteral(" COM CARACTER inválido.")
                                    : m_mensagens.at(i)});
                }
                o = brancos(o, c.largura - v.size(), limite);
                *o++ = '"';
            } else if (valor.size() > c.largura) {
                // A bare value is not cut as a text is: without its last digits it would be
                // another number. It becomes zeros and an error.
                o = foraDoCampo(i, c, valor, o);
            } else if (copiaSimples(valor, o)) {
                o = brancos(o + valor.size(), c.largura - valor.size(), limite);
            } else {
                bool cabe = true;
                // codifica may already have put blanks in the field; when the value does not pass,
                // foraDoCampo starts again from the same `o` and covers them.
                char *const fim = codifica(valor, o, cabe);
                o = cabe ? brancos(fim, c.largura - valor.size(), limite) : foraDoCampo(i, c, valor, o);
            }
        }
        Q_ASSERT(o == m_montada.constData() + m_montada.size());
        // Nothing is pending now: a second call without changes skips the layout and returns the
        // same line with the same errors.
        m_mudou = campos;
    }
    // The texts are added to what the list already holds, and those of unchanged fields are
    // repeated on each call.
    if (erros)
        for (const auto &e : std::as_const(m_erros))
            *erros << e.second;
    return m_montada;
}

char *LinhaSIM::foraDoCampo(qsizetype i, const CampoSIM &c, const QString &valor, char *o) const
{
    // The value goes into the message as it was given, while the zeros keep the width that the
    // offsets of the following fields depend on.
    m_erros.append({i, QString::fromUtf8(c.nome) + QStringLiteral(" não cabe no arquivo: ") + valor});
    return std::fill_n(o, c.largura, '0');
}

QString LinhaSIM::monta(QStringList *erros) const
{
    return fromCp1252(montaBytes(erros));
}

QString ValorSIM(double valor)
{
    // Tested before rounding, so a tiny negative such as -0.001 is refused too and does not turn
    // into zero.
    if (valor < 0)
        return {};
    qint64 centavos = qint64(std::llround(valor * 100.0));
    // Twelve digits are what the field holds, ten before the point and two after.
    if (centavos < 0 || centavos > 999999999999)
        return {};
    // Written by hand: a month's run writes an amount per item.
    QString s(13, u'0');
    char16_t *p = reinterpret_cast<char16_t *>(s.data());
    p[10] = u'.';
    // Fills from the right and skips the point at index 10. For 7.5 the 750 cents give '0' at 12,
    // '5' at 11 and '7' at 9: "0000000007.50".
    for (int i = 12; i >= 0 && centavos > 0; --i) {
        if (i == 10)
            continue;
        p[i] = char16_t(u'0' + centavos % 10);
        centavos /= 10;
    }
    return s;
}

QString QuantidadeSIM(double quantidade)
{
    // Works in tenths: 2.5 becomes 25, then "025", then "02" and "5" around the point. 100 becomes
    // 1000, four digits, and is refused. The separate test for a negative is needed because -0.04
    // rounds to 0 and would pass as "00.0".
    const QString s = digitos(qint64(std::llround(quantidade * 10.0)), 3);
    return s.isEmpty() || quantidade < 0 ? QString() : s.left(2) + u'.' + s.right(1);
}

QString DataSIM(const QDate &data)
{
    if (!data.isValid())
        return {};
    int ano = 0, mes = 0, dia = 0;
    data.getDate(&ano, &mes, &dia);
    // Four digits are written below, so a year outside 1 to 9999 is left to Qt's own formatting.
    if (ano < 1 || ano > 9999)
        return data.toString(QStringLiteral("yyyyMMdd"));
    // Written by hand: a month's run writes a few dates per item.
    QString s(8, u'0');
    char16_t *p = reinterpret_cast<char16_t *>(s.data());
    for (int i = 3; i >= 0; --i, ano /= 10)
        p[i] = char16_t(u'0' + ano % 10);
    p[4] = char16_t(u'0' + mes / 10);
    p[5] = char16_t(u'0' + mes % 10);
    p[6] = char16_t(u'0' + dia / 10);
    p[7] = char16_t(u'0' + dia % 10);
    return s;
}

const QString &DatasSIM::operator()(const QDate &data)
{
    static const QString nenhuma;
    if (!data.isValid())
        return nenhuma;
    constexpr size_t kDias = 4096; // eleven years without two days in one place
    if (m_dias.empty())
        m_dias.resize(kDias);
    const qint64 numero = data.toJulianDay();
    // The mask stands for a remainder because the count is a power of two. Days 4096 apart share a
    // place and push each other out. The returned reference is to the text in that place, so a
    // caller who keeps it across calls should take a copy. The starting number, the lowest qint64,
    // matches no day.
    Dia &d = m_dias[size_t(numero) & (kDias - 1)];
    if (d.numero != numero) {
        d.numero = numero;
        d.texto = DataSIM(data);
    }
    return d.texto;
}

} // namespace krd::files
