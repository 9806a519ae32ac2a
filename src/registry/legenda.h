// The mark legend file KRDD9999.LEG of a database folder: the meanings of the user marks of positions,
// departments and servants, in three sections, Windows-1252 with CR LF:
//
//    >>>> LEGENDA DE CARGOS <<<
//    A = DIRETORIA
//   AB = CHEFIA
//    FIM
//    >>>> LEGENDA DE LOTAÇÕES <<<
//    FIM
//    >>>> LEGENDA DE SERVIDORES <<<
//    FIM
//
// An entry holds the mark in columns 1-2, " = " in columns 3-5 and the description from column 6; a reader
// trims both and cuts the description at 100 characters. The window TFrm_ManutLeg edits the file; these
// routines carry no widgets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace krd::legenda {

enum class Secao { Cargos, Lotacoes, Servidores };

// "KRDD9999.LEG"
QString nomeArquivo();
// The file of a database folder (an existing name differing only in letter case is used).
QString caminhoArquivo(const QString &pasta);
// The exact header line of a section (" >>>> LEGENDA DE CARGOS <<<" ...).
QString cabecalho(Secao secao);
// " FIM"
QString linhaFim();

constexpr int kLarguraMarca = 2;
constexpr int kLarguraDescricao = 100;

// The two descriptions that mean a mark has no meaning yet (compared exactly).
bool semDescricao(const QString &descricao);

// Reading an entry line: the mark (columns 1-2, trimmed) and the description (columns 6-105, trimmed).
QString marcaDaLinha(const QString &linha);
QString descricaoDaLinha(const QString &linha);
// Whether a line ends a section ("FIM" without surrounding blanks).
bool ehFim(const QString &linha);

struct Entrada {
    QString marca;
    QString descricao;
    bool operator==(const Entrada &) const = default;
};

// An entry line as written: a one-character mark is right-aligned (" A = Text"), a longer one is not.
QString linhaEntrada(const Entrada &e);
// The whole file: the three sections in the order positions, departments, servants.
QStringList montaLinhas(const QList<Entrada> &cargos, const QList<Entrada> &lotacoes,
                        const QList<Entrada> &servidores);

// The entries of a section of the file's lines, in file order; a mark listed twice keeps its first line.
// Empty when the section is missing.
QList<Entrada> leSecao(const QStringList &linhas, Secao secao);
// Whether a section lists a mark that still has no meaning (semDescricao).
bool temSemDescricao(const QStringList &linhas, Secao secao);

// Creates a missing legend file from the marks in use in the month's tables of the entity: for each distinct
// OBS of the positions (table 05, character 100), departments (06) and servants (01, characters 29-30) that
// carries a mark, a line of that mark with "NÃO DESIGNADO". Returns false (and writes nothing) when the file
// exists. Throws what reading the tables or writing the file throws.
bool criaArquivo(const QString &pasta, const QString &entidade, const QString &mes);
// A missing file is announced to the operator (kind 4 "Arquivo de Legenda não Encontrado Novo Arquivo Será
// Criado") and created as above; run before the legend is shown.
void garanteArquivo(const QString &pasta, const QString &entidade, const QString &mes);

} // namespace krd::legenda
