// The Office documents of the selection window: one row per record appended to the member's data workbook in
// the documents folder (numbering continues from run to run: document number = row - 1), then the operator's
// template handed to the desktop for the mail merge. Widget-free; the window gives the rows and shows the
// text.
//
//   std::vector<kinds::LinhaDocumento> linhas = ...;          // computed in full before anything is written
//   ResultadoDocumento r = preencheDocumentos(pasta, membro(kinds::MembroOffice::Contrato), campos, linhas);
//   if (!r.ok) Mensagem(r.erro, 6); else { abre modelo; Mensagem(r.mensagem, 3); }
#pragma once

#include "kinds/documentos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ds {
class DataSet;
}

namespace krd::reports {

struct DadosMembro {
    QString planilha;       // the data workbook's name as the installation knows it ("DADOSCONT.xls")
    QString inicioMensagem; // the information message up to the first number
    QList<int> colunasData; // columns (from 1) written as date values; their texts are dates "dd/MM/yyyy"
};
const DadosMembro &membro(kinds::MembroOffice m);

// The workbook file used for a member's name: the same name with the extension ".xlsx" ("DADOSCONT.xlsx").
QString arquivoPlanilha(const QString &pasta, const QString &nome);

struct ResultadoDocumento {
    bool ok = false;
    QString erro;     // why nothing was written (Portuguese)
    QString planilha; // the workbook file
    int LinhaInicial = 0;
    int LinhaFinal = 0;
    QString mensagem; // member's start + first number + " e Teminam no nº " + last number
};

// Opens (or, when there is none yet, makes) the member's workbook, writes the field names into row 1 when
// cell (1, 1) is empty, appends the rows from the first row from 2 on whose column 1 is empty (searched to
// the end of the used rows) and saves the workbook once. A workbook open in another program, unreadable or
// kept only in the old .xls form is refused with a message and nothing is written.
ResultadoDocumento preencheDocumentos(const QString &pasta, const DadosMembro &dados,
                                      const QStringList &campos,
                                      const std::vector<kinds::LinhaDocumento> &linhas);

// The template typed by the operator, resolved inside the documents folder: a name that leaves the folder
// (absolute, "..") or a missing file gives an empty result and the reason in `erro`.
QString resolveModelo(const QString &pasta, const QString &nome, QString *erro);

// Value formats shared by the members.
QString mascaraEdicao(const QString &mascara, const QString &valor); // edit masks "00\.000\-000;0;_"
QString formataCEP(const QString &valor);
QString formataCPF(const QString &valor);
QString formataCNPJ(const QString &valor);
QString formataValor(double valor);         // "#,##0.00"
QString valorExtenso(double valor);         // amount in words of the value's shortest decimal text
QString dataPorExtenso(const QDate &data);  // "05 de março de 2024"
QString estadoCivil(const QString &codigo); // "1" Solteiro, "2" Casado, any other Outros

struct EnderecoDividido {
    QString rua, numero;
};
// The trimmed address: characters 1..s and the next five.
EnderecoDividido divideEndereco(const QString &endereco, int s);

struct Signatario {
    QString titulo, nome;
};
// Who signs for the entity: the secretaria's ASSINA2B/ASSINA2A unless ASSINA2B is null and no department
// filter is typed, then the entity's RODAPE2B/RODAPE2A.
Signatario signatario(bool assina2bNulo, const QString &assina2b, const QString &assina2a,
                      const QString &edLot, const QString &rodape2b, const QString &rodape2a);

// Columns 1..27 (entity and servant) of the registry members, from the entity register's and the documents
// query's current records; `s` is the entity address split (35 for contracts and addenda, 34 otherwise).
kinds::LinhaDocumento blocoEntidadeServidor(const ds::DataSet &entidade, const ds::DataSet &servidor, int s);
extern const char *const kCamposEntidadeServidor[27];

} // namespace krd::reports
