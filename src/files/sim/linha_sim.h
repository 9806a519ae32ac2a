// The line of a SIM text file: fields joined by "," with nothing around them, a text field between double
// quotes padded with blanks to its width (nothing inside it escaped), a number, date or amount bare, of its
// width. Each kind's fields are a table here, so the generators, the import and the checks read one
// definition of a line.
//
//   LinhaSIM l(LayoutSIM::de("DA805"));
//   l.texto(1, "805"); l.numero(3, versao); l.numero(16, ValorSIM(valor));
//   QStringList erros;
//   const QByteArray linha = l.montaBytes(&erros);   // as the file takes it; erros: the critique texts of
//                                                    // the values the line cannot hold
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace krd::files {

enum class FormaSIM { Texto, Numero };

struct CampoSIM {
    const char *nome; // how the critique names the field ("MOTIVO da Concessão das Diárias")
    int largura;
    FormaSIM forma;
};

struct LayoutSIM {
    QString id; // "DA805" ... "AF959"
    QList<CampoSIM> campos;

    // The length of every line of the kind.
    int tamanho() const;
    // The layout of a kind; throws std::out_of_range for an unknown one.
    static const LayoutSIM &de(const QString &id);
    // The kinds with a layout, in the order of the run.
    static QStringList tipos();
};

class LinhaSIM {
public:
    explicit LinhaSIM(const LayoutSIM &layout);

    // A text field (1-based). `mensagemAspas`: the critique text when the value holds a character the line
    // cannot carry (a double quote, a line break, one Windows-1252 lacks); by default the field's name and
    // " COM CARACTER inválido.".
    void texto(int campo, const QString &valor, const QString &mensagemAspas = QString())
    {
        mudou(campo);
        m_valores[campo - 1] = valor;
        // Most lines have no message of their own: the list is made for the first one.
        if (!mensagemAspas.isNull() || !m_mensagens.isEmpty())
            mensagem(campo, mensagemAspas);
    }
    // A bare field: the value as given, blank-filled on the right (an empty date stays blank).
    void numero(int campo, const QString &valor)
    {
        mudou(campo);
        m_valores[campo - 1] = valor;
    }
    // Every field back to empty.
    void limpa();

    // The line in Windows-1252, one byte a character, as the file takes it: a character the line cannot carry
    // never goes into it (see texto), so every one has its byte. Every value it could not hold as given goes
    // to `erros` (one critique text each): a text cut by its width is cut silently, as the court's layout
    // pads and cuts texts.
    QByteArray montaBytes(QStringList *erros) const;
    // The same line as text.
    QString monta(QStringList *erros) const;
    // The fields' values as given, by field.
    const QStringList &valores() const { return m_valores; }

private:
    void mudou(int campo) { m_mudou = std::min(m_mudou, qsizetype(campo - 1)); }
    void mensagem(int campo, const QString &mensagemAspas);
    // A bare value that does not fit its field: its error, and zeros in its place; returns the end.
    char *foraDoCampo(qsizetype campo, const CampoSIM &c, const QString &valor, char *o) const;

    const LayoutSIM &m_layout;
    int m_tamanho;
    QStringList m_valores;
    QStringList m_mensagens; // by field, or empty while no field has one
    // The line as last laid out (its bytes), with the critique texts of its fields (by field, from 0): the
    // fields before m_mudou have not changed since, and stay in it as they are while the others are laid out
    // again in place (an agent's fields stay while its items are laid out one after the other). Copies of the
    // line take it along.
    mutable QByteArray m_montada;
    mutable QList<std::pair<qsizetype, QString>> m_erros;
    mutable qsizetype m_mudou = 0;
    // Where field m_inicioDe (from 0) starts in the line, once worked out.
    mutable qsizetype m_inicioDe = -1, m_inicio = 0;
};

// An amount: the value in cents, rounded, as ten digits, "." and two (1234.56 -> "0000001234.56"); empty
// when it is negative or does not fit.
QString ValorSIM(double valor);
// A count with one decimal in "00.0" (2.5 -> "02.5"); empty when it is negative or does not fit.
QString QuantidadeSIM(double quantidade);
// A date as YYYYMMDD; empty for no date.
QString DataSIM(const QDate &data);

// DataSIM of the dates of a pass, each day's text made once and shared: a month's run writes a few dates per
// servant and item, and the same days (of acts, of admissions) come again and again.
class DatasSIM {
public:
    const QString &operator()(const QDate &data);

private:
    struct Dia {
        qint64 numero = std::numeric_limits<qint64>::min(); // the Julian day; none yet
        QString texto;
    };
    std::vector<Dia> m_dias; // a day at its number modulo their count, the last one asked there
};

} // namespace krd::files
