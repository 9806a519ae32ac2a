#include "app/programa.h"

#include "registry/localizar_registros.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace krd {

namespace {

// Qt's own windows (choosing a file, printing, the buttons of a message box) speak the operator's language:
// the system's translations of Qt, loaded once for the process.
void instalaTraducaoQt()
{
    static bool feito = false;
    if (feito || !QCoreApplication::instance())
        return;
    feito = true;
    auto *traducao = new QTranslator(QCoreApplication::instance());
    if (traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducao);
}

} // namespace

Programa::Programa(const QStringList &argumentos) : m_configurado(m_janela.abreLinhaComando(argumentos))
{
    instalaTraducaoQt();
    instalaLocalizadores();
}

void Programa::inicia()
{
    m_janela.show();
    m_janela.mostraAcesso();
}

} // namespace krd
