/*
 * Moves the settings between numbered text lines and the PrintSettings members by expanding the
 * header's two X lists, once to read and once to write. A new X entry is therefore handled in both
 * directions without a change here.
 */
#include "selection/config_impressao.h"

#include "common/settings_imp.h"

#include <algorithm>

namespace krd {

PrintSettings PrintSettings::read(const QStringList &linhas)
{
    PrintSettings c;
    auto valor = [&](int n) {
        const QString v = imp::valor(linhas, n);
        if (imp::valorValido(n, v))
            return v;
        // Texts are expanded before flags, so numbers can arrive out of order, such as 7 before 2;
        // the sort below restores line order.
        c.invalidLines.append(n);
        return imp::valorPadrao(n);
    };
#define KRD_LE_TEXTO(linha, nome) c.nome = valor(linha);
#define KRD_LE_FLAG(linha, nome) c.nome = valor(linha).startsWith(u'1');
    KRD_CONFIG_TEXTOS(KRD_LE_TEXTO)
    KRD_CONFIG_FLAGS(KRD_LE_FLAG)
#undef KRD_LE_TEXTO
#undef KRD_LE_FLAG
    std::sort(c.invalidLines.begin(), c.invalidLines.end());
    return c;
}

void PrintSettings::write(QStringList &linhas) const
{
#define KRD_GRAVA_TEXTO(linha, nome) imp::gravaCampo(linhas, linha, nome);
#define KRD_GRAVA_FLAG(linha, nome)                                                                          \
    imp::gravaCampo(linhas, linha,                                                                           \
                    nome          ? QStringLiteral("1")                                                      \
                    : linha == 31 ? QStringLiteral(" ")                                                      \
                                  : QStringLiteral("0"));
    KRD_CONFIG_TEXTOS(KRD_GRAVA_TEXTO)
    KRD_CONFIG_FLAGS(KRD_GRAVA_FLAG)
#undef KRD_GRAVA_TEXTO
#undef KRD_GRAVA_FLAG
}

} // namespace krd
