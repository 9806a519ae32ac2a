#include "files/sim/linha_sim.h"

#include "common/cp1252.h"

#include <gtest/gtest.h>

#include <optional>

using namespace krd::files;

namespace {

// What has been set on a line, field by field, to lay out a fresh line of the same values.
struct Valores {
    QStringList valores, mensagens;
};

void poe(LinhaSIM &l, Valores &v, const LayoutSIM &layout, int campo, const QString &valor,
         const QString &mensagem)
{
    if (layout.campos.at(campo - 1).forma == FormaSIM::Texto) {
        l.texto(campo, valor, mensagem);
        v.mensagens[campo - 1] = mensagem;
    } else {
        l.numero(campo, valor);
    }
    v.valores[campo - 1] = valor;
}

LinhaSIM nova(const LayoutSIM &layout, const Valores &v)
{
    LinhaSIM l(layout);
    for (int campo = 1; campo <= layout.campos.size(); ++campo)
        if (layout.campos.at(campo - 1).forma == FormaSIM::Texto)
            l.texto(campo, v.valores[campo - 1], v.mensagens[campo - 1]);
        else
            l.numero(campo, v.valores[campo - 1]);
    return l;
}

} // namespace

// A line laid out, changed in some fields and laid out again (as an agent's line is for each of its items),
// copied and changed on, or cleared, gives the line and the critique texts a fresh line of the same values
// gives: the fields kept from before keep their errors, the changed ones are checked again.
TEST(LinhaSIM, ALineLaidOutAgainIsTheOneAFreshLineOfTheSameValuesGives)
{
    const QString valores[] = {QString(),
                               QStringLiteral("AB"),
                               QStringLiteral("1234"),
                               QStringLiteral("12345678901234567890"),
                               QStringLiteral("com \"aspas\""),
                               QStringLiteral("日本"),
                               QStringLiteral("AÇÃO €"),
                               QStringLiteral("linha\nquebrada")};
    const QString mensagens[] = {QString(),
                                 QStringLiteral("ENDEREÇO do Agente Público COM CARACTER inválido.")};
    for (const char *id : {"AF959", "AP951", "CR956"}) {
        SCOPED_TRACE(id);
        const LayoutSIM &layout = LayoutSIM::de(QLatin1String(id));
        const int campos = int(layout.campos.size());
        std::optional<LinhaSIM> linha(std::in_place, layout);
        Valores v{QStringList(campos), QStringList(campos)};
        quint32 sorte = 12345;
        const auto sorteia = [&sorte](quint32 n) {
            sorte = sorte * 1103515245u + 12345u;
            return (sorte >> 16) % n;
        };
        int montadas = 0, comErros = 0;
        for (int passo = 0; passo < 600; ++passo) {
            SCOPED_TRACE(passo);
            switch (sorteia(10)) {
            case 0: { // laid out, then laid out again unchanged
                QStringList erros, deNovo;
                const QString l = linha->monta(&erros);
                EXPECT_EQ(linha->monta(&deNovo), l);
                EXPECT_EQ(deNovo, erros);
                EXPECT_EQ(linha->monta(nullptr), l);
                break;
            }
            case 1: { // a copy goes on in its place; the line it was copied from stays as it was
                LinhaSIM copia(*linha);
                const QString antes = linha->monta(nullptr);
                poe(copia, v, layout, campos, valores[sorteia(std::size(valores))], QString());
                copia.monta(nullptr);
                EXPECT_EQ(linha->monta(nullptr), antes);
                linha.emplace(copia);
                break;
            }
            case 2:
                if (sorteia(4) == 0) {
                    linha->limpa();
                    v = Valores{QStringList(campos), QStringList(campos)};
                }
                break;
            default: {
                // Mostly the last fields, as an item's line changes, sometimes any.
                const int campo = sorteia(3) == 0 ? 1 + int(sorteia(campos)) : campos - int(sorteia(3));
                poe(*linha, v, layout, campo, valores[sorteia(std::size(valores))], mensagens[sorteia(2)]);
                break;
            }
            }
            if (sorteia(3) == 0) {
                QStringList erros, esperados;
                const QString l = linha->monta(&erros);
                EXPECT_EQ(l, nova(layout, v).monta(&esperados));
                // Every character laid out has its byte.
                QString semByte;
                EXPECT_EQ(linha->montaBytes(nullptr), krd::toCp1252(l, &semByte));
                EXPECT_TRUE(semByte.isEmpty()) << semByte.toStdString();
                EXPECT_EQ(erros, esperados);
                EXPECT_EQ(l.size(), layout.tamanho());
                ++montadas;
                comErros += erros.isEmpty() ? 0 : 1;
            }
        }
        // The sequence reached lines with and without errors.
        EXPECT_GT(montadas, 100);
        EXPECT_GT(comErros, 10);
        EXPECT_LT(comErros, montadas - 10);
    }
}

// The bytes of a line, field by field: a text between quotes padded or cut to its width, a bare value padded;
// characters of the upper half as their Windows-1252 bytes; a character the line cannot carry a blank in a
// text (its error), a bare value that does not fit all zeros (its error). A copy laid out on differs from
// then on, the line it was copied from stays as it was.
TEST(LinhaSIM, TheBytesOfALineAreItsFieldsInWindows1252)
{
    LinhaSIM l(LayoutSIM::de(QStringLiteral("AF959")));
    l.texto(1, QStringLiteral("959"));
    l.texto(2, QStringLiteral("É€x"));
    l.numero(3, QStringLiteral("12é"));
    l.texto(4, QStringLiteral("日"));
    l.texto(5, QStringLiteral("a\""));
    l.numero(6, QStringLiteral("1234567"));
    l.texto(7, QStringLiteral("ÀÁÂ"));
    l.texto(12, QStringLiteral("Ñ"));
    l.numero(13, QStringLiteral("1Ÿ"));
    l.numero(14, QStringLiteral("€\n"));
    l.texto(15, QStringLiteral("ž"));
    const QByteArray esperado =
        QByteArray("\"959\",\"\xC9\x80x\",12\xE9   ,\"  \",\"a \",000000,\"\xC0\xC1\",") +
        QByteArray(8, ' ') + ",\"" + QByteArray(11, ' ') + "\",\" \",\" \",\"\xD1" + QByteArray(9, ' ') +
        "\",1\x9F  ," + QByteArray(13, '0') + ",\"\x9E\"";
    const QStringList errosEsperados{QStringLiteral("Código do Órgão COM CARACTER inválido."),
                                     QStringLiteral("Código da Unidade Orçamentária COM CARACTER inválido."),
                                     QStringLiteral("COMPETÊNCIA não cabe no arquivo: 1234567"),
                                     QStringLiteral("VALOR DO ITEM não cabe no arquivo: €\n")};
    QStringList erros;
    EXPECT_EQ(l.montaBytes(&erros), esperado);
    EXPECT_EQ(erros, errosEsperados);
    EXPECT_EQ(esperado.size(), l.montaBytes(nullptr).size());
    EXPECT_EQ(l.monta(nullptr), krd::fromCp1252(esperado));

    LinhaSIM copia(l);
    copia.texto(15, QStringLiteral("A"));
    copia.numero(14, QStringLiteral("1.5"));
    QStringList errosCopia;
    EXPECT_EQ(copia.montaBytes(&errosCopia),
              esperado.first(esperado.size() - 17) + "1.5" + QByteArray(10, ' ') + ",\"A\"");
    EXPECT_EQ(errosCopia, errosEsperados.first(3));
    erros.clear();
    EXPECT_EQ(l.montaBytes(&erros), esperado);
    EXPECT_EQ(erros, errosEsperados);
}

// Every character of a value is checked and laid out wherever it lies in it, for values of every length up to
// a few times the groups they are checked in: one the line cannot carry at any place gives a blank (text) or
// zeros (bare value) and the error; one of the upper half its Windows-1252 byte; plain ones stay as they are.
TEST(LinhaSIM, EachCharacterOfAValueIsLaidOutWhereverItLies)
{
    const LayoutSIM &layout = LayoutSIM::de(QStringLiteral("AP951"));
    const int texto = 29, numero = 34; // NOME (40, between quotes), DATA DE NASCIMENTO (8, bare)
    qsizetype inicioTexto = 0, inicioNumero = 0;
    for (int i = 0; i < numero - 1; ++i) {
        const qsizetype largura =
            layout.campos.at(i).largura + (layout.campos.at(i).forma == FormaSIM::Texto ? 3 : 1);
        inicioNumero += largura;
        if (i < texto - 1)
            inicioTexto += largura;
    }
    const struct {
        QChar ch;
        char byte; // its byte in the line, or 0: the line cannot carry it
    } especiais[] = {{u'"', 0},
                     {u'\r', 0},
                     {u'\n', 0},
                     {QChar(0x65E5), 0},
                     {QChar(0x0100), 0},
                     {QChar(0x2040), 0},
                     {u'é', '\xE9'},
                     {QChar(0x20AC), '\x80'},
                     {QChar(0x7F), '\x7F'},
                     {u'\t', '\t'}};
    for (int tamanho = 1; tamanho <= 20; ++tamanho)
        for (int lugar = 0; lugar < tamanho; ++lugar)
            for (const auto &especial : especiais) {
                SCOPED_TRACE(testing::Message()
                             << tamanho << " " << lugar << " " << int(especial.ch.unicode()));
                QString valor;
                QByteArray bytes;
                for (int i = 0; i < tamanho; ++i) {
                    valor += i == lugar ? especial.ch : QChar(u'A' + i);
                    bytes += i == lugar ? (especial.byte ? especial.byte : ' ') : char('A' + i);
                }
                const bool cabe = especial.byte != 0;
                LinhaSIM l(layout);
                l.texto(texto, valor);
                QStringList erros;
                QByteArray linha = l.montaBytes(&erros);
                EXPECT_EQ(linha.mid(inicioTexto, 42), '"' + bytes + QByteArray(40 - tamanho, ' ') + '"');
                EXPECT_EQ(erros, cabe ? QStringList()
                                      : QStringList{
                                            QStringLiteral("NOME do Agente Público COM CARACTER inválido.")});
                if (tamanho > 8)
                    continue;
                l.numero(numero, valor);
                erros.clear();
                linha = l.montaBytes(&erros);
                EXPECT_EQ(linha.mid(inicioNumero),
                          cabe ? bytes + QByteArray(8 - tamanho, ' ') : QByteArray(8, '0'));
                EXPECT_EQ(erros.size(), cabe ? 0 : 2); // NOME's stays
            }
}
