// One run of a SAGRES generator: its file, its critique block, its keys and its progress, so that each file's
// code only fills its fields. Private to the SAGRES generators.
#pragma once

#include "common/torvantxt.h"
#include "files/armazem_linhas.h"
#include "files/court/sagres.h"
#include "files/criticas.h"
#include "files/layout.h"

#include <QDate>
#include <QVariant>

#include <optional>

namespace krd::files::court {

// What differs between the files' runs.
struct TextosSagres {
    QString painel;   // " Iniciando Criação do Arquivo de ... Aguarde!!!"
    QString titulo;   // "ARQUIVO: Arquivo de ..."
    int reguaFinal;   // the "=" closing the block's opening: 78 or 86
};

class GeradorSagres::Execucao {
public:
    // Steps before the records: this month's keys of the file removed from the line store and the others
    // read (keyed files), the panel text, the file created, the block opened. `maximo` is the gauge's end.
    Execucao(GeradorSagres &g, const ArquivoSagres &a, const QString &arquivo, const TextosSagres &t, int maximo);
    ~Execucao();

    // A record: the gauge moved on, its heading shown.
    void registro(const QString &cabecalho);
    // The record's line: its fields, "000000" in columns 1-6 and in the last six.
    void monta(const Registro &r);
    // Only the gauge moves (a row passed over).
    void avanca() { ++m_posicao; }

    // The current line when the record raised no error (otherwise its summary line, when errors are shown) and
    // its key is new: written, counted and its key stored. False when it was left out.
    bool grava(const QString &chave, const QString &resumo);
    // The current line of an item file (no key).
    void gravaItem();

    // The file completed (removed when it has no line), the block's footer, the progress idle.
    void conclui();

    Critica critica;
    TTorvanTXT txt;
    const Context &c;

private:
    GeradorSagres &m_g;
    const ArquivoSagres &m_a;
    QString m_arquivo;
    ArmazemLinhas *m_armazem = nullptr; // the generator's
    ChavesLinhas m_enviadas, m_desteMes;
    int m_posicao = 0;
};

// Reading the source rows.
QString textoDe(const QVariant &v);               // right-trimmed text; a whole number without ".0"
QDate dataDe(const QVariant &v);                  // invalid for an empty date
bool semData(const QDate &d);                     // empty, invalid or 30/12/1899
QString ddmmyyyy(const QDate &d);
// The value of a whole number written as a text (surrounding blanks ignored); nothing for an empty text or
// one that is not a whole number.
std::optional<qint64> inteiro(const QString &texto);
bool soDigitos(const QString &texto);
// The rows of a query as maps, column names in upper case.
QList<QVariantMap> linhasDe(sql::Connection &db, const QString &sql);

} // namespace krd::files::court
