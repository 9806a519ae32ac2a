// Coded columns of the maintained records: the code lists and the translations between a stored code and the
// caption the maintenance windows show and accept.
//
// Each attach function below installs a display translation (Field::onGetText) and, where the column accepts
// entries, an entry translation (Field::onSetText) on a field:
//
//   krd::campoLista(*Qry_Pessoal.fieldByName("TIPOADMIS"), listaFixa(ListaTipoAdmissao),
//                   "Tipo Admissão Inválido!");
//
// A refused entry shows its message through Mensagem (kind 6) and then throws krd::SilentAbort, so the column
// keeps its value and the control that was writing it shows nothing more. Captions compare exactly (case and
// accents). Lists that depend on the entity's state read Frm_Principal->uf() at every translation.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ds {
class Field;
}

namespace krd {

// ---- Lists whose codes are positions "1".."N" ----
extern const QStringList ListaTipoAdmissao;
extern const QStringList ListaTipoAto;
extern const QStringList ListaAmparoLegal;
extern const QStringList ListaRacaCor;
extern const QStringList ListaFormacao;
extern const QStringList ListaNivelEscolarPB;
extern const QStringList ListaTipoSalario;
// Codes "01".."12".
extern const QStringList ListaMeses;
// Declared vocabulary that no translation uses.
extern const QStringList ListaSituacaoServidor;
extern const QStringList ListaFormaAdmissao;
extern const QStringList ListaNaturezaVinculo;
extern const QStringList ListaTipoCargo;
extern const QStringList ListaRegimeJuridico;
extern const QStringList ListaRegimePrevidencia;
extern const QStringList ListaNaturezaItem;
extern const QStringList ListaClasseOrcamentaria;
extern const QStringList ListaCargoGestao;
extern const QStringList ListaTipoAtoPessoal;

// ---- Tables of fixed codes ----
struct CodigoLegenda {
    QString codigo;
    QString legenda;
};
using TabelaCodigos = QList<CodigoLegenda>;

extern const TabelaCodigos TabSimNao;             // DEFICIENTE, INCIDEIRRF
extern const TabelaCodigos TabTipoReingresso;     // TPREINGRES
extern const TabelaCodigos TabNacionalidade;      // CODNACION
extern const TabelaCodigos TabVinculoRais;        // RAISVINC
extern const TabelaCodigos TabRegimeJuridico;     // TIPREGJUR
extern const TabelaCodigos TabRegimePrevidencia;  // TIPREGPREV
extern const TabelaCodigos TabTipoOrgao;          // TIPOORGAO
extern const TabelaCodigos TabTipoAfastamento;    // CODAFAST
extern const TabelaCodigos TabTipoAtoAfastamento; // CODTPOATO
extern const TabelaCodigos TabNivelCurso;         // NIVEL of the courses
extern const TabelaCodigos TabNaturezaEvento;     // NATUREZA of the event catalogue
extern const TabelaCodigos TabTipoEvento;         // TIPO
extern const TabelaCodigos TabPermanenciaEvento;  // PERMANEN
extern const TabelaCodigos TabIncidenciaEvento;   // INCIDE
extern const TabelaCodigos TabMovimentoGfip;      // AFASTGFIP
extern const TabelaCodigos TabSexo;               // SEXO of servants and dependants
extern const TabelaCodigos TabGrauInstrucao;      // GRINSTR
extern const TabelaCodigos TabEstadoCivil;        // ESTCIVIL
extern const TabelaCodigos TabParentesco;         // PARENT

// The lists that depend on the entity's state ("PB", "RN", any other).
const QStringList &listaNivelEscolar(const QString &uf);
const TabelaCodigos &tabTipoCargo(const QString &uf);
const TabelaCodigos &tabTipoDesligamento(const QString &uf);
// The entity's state of the session ("" without a main window).
QString ufEntidade();

// ---- The translations as plain functions ----
// List: "1".."N" (no leading zero) shows that entry, anything else nothing; a caption gives its position.
QString textoLista(const QStringList &lista, const QString &codigo);
std::optional<QString> codigoLista(const QStringList &lista, const QString &legenda);
// Month: "01".."12" shows the month name; a month name gives its two digits.
QString textoMes(const QString &codigo);
std::optional<QString> codigoMes(const QString &legenda);
// Fixed codes.
std::optional<QString> textoTabela(const TabelaCodigos &tabela, const QString &codigo);
std::optional<QString> codigoTabela(const TabelaCodigos &tabela, const QString &legenda);

// How a typed date was judged.
struct DataDigitada {
    enum Resultado { Vazia, Valida, Invalida, ForaDoIntervalo } resultado = Vazia;
    QDate data;
};
// The first/second kind of date entry: the empty mask clears; "dd/mm/yy" + blanks takes the 21st century; the
// year must be from 1901 to the current year + 1 (`limiteSuperior`) or from 1901 on.
DataDigitada avaliaData(const QString &texto, bool limiteSuperior, const QDate &hoje);

// ---- Attaching translations to a field ----
using FonteLista = std::function<const QStringList &()>;
using FonteTabela = std::function<const TabelaCodigos &()>;
FonteLista listaFixa(const QStringList &lista);
FonteTabela tabelaFixa(const TabelaCodigos &tabela);

// Kind L: refused entries show `mensagem`.
void campoLista(ds::Field &field, FonteLista lista, const QString &mensagem);
// Kind M: refused entries show "Valor do Campo [MÊS] Inválido!".
void campoMes(ds::Field &field);
// Kind C: any other code shows nothing; a refused entry shows "Valor Inválido". Display only: no entry
// translation.
void campoCodigos(ds::Field &field, FonteTabela tabela, bool somenteExibicao = false);
// Kind C': an entry that matches no caption is ignored without a message.
void campoCodigosTolerante(ds::Field &field, FonteTabela tabela);
// Kind D: any other code shows "NÃO ESPECIFICADO"; any other caption stores "0".
void campoPadrao(ds::Field &field, FonteTabela tabela);
// Kind B: a Boolean column shown "Sim"/"Não"; anything else is refused with "Valor Inválido!!".
void campoSimNao(ds::Field &field);
// Kinds T1 (with upper limit) and T2 (without): refused with "Data Inválida!" or "Intervalo de Data
// Inválido!".
void campoDataIntervalo(ds::Field &field, bool limiteSuperior);
// Kind T3: a date that does not convert or fails ValidaData shows kind 6 "Data Inválida!" and keeps the
// column's value without stopping the operation.
void campoDataValidada(ds::Field &field);

} // namespace krd
