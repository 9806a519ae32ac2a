#include "app/programa.h"

#include "data/rotulos_colunas.h"
#include "registry/localizar_registros.h"
#include "ui/base/comportamento_janelas.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace krd {

namespace {

// The few texts of Qt's file dialog that Qt's own translation leaves in English.
class TraducaoComplementar : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *contexto, const char *texto, const char *, int) const override
    {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> textos = {
            {"Folder", QStringLiteral("Pasta")},
            {"Drive", QStringLiteral("Unidade")},
            {"File", QStringLiteral("Arquivo")},
            {"%1 File", QStringLiteral("Arquivo %1")},
        };
        return textos.value(QByteArray(texto));
    }
};

// Qt's own windows (choosing a file, printing, the buttons of a message box) speak the operator's language
// whatever the system's: Qt's translations and Brazilian dates and numbers, set once for the process.
void instalaTraducaoQt()
{
    static bool feito = false;
    if (feito || !QCoreApplication::instance())
        return;
    feito = true;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    auto *traducao = new QTranslator(QCoreApplication::instance());
    if (traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducao);
    QCoreApplication::installTranslator(new TraducaoComplementar(QCoreApplication::instance()));
}

} // namespace

Programa::Programa(const QStringList &argumentos) : m_configurado(m_janela.abreLinhaComando(argumentos))
{
    instalaTraducaoQt();
    instalaComportamentoJanelas();
    instalaRotulosColunas();
    instalaLocalizadores();
}

void Programa::inicia()
{
    m_janela.show();
    m_janela.mostraAcesso();
}

} // namespace krd
