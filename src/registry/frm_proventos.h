// TFrm_Proventos: the event picker. It lists the event catalogue (DM->Qry_Proventos, ordered by description
// or, with CKCodigo ticked, by code) and hands the chosen event to the window that opened it:
//   - the employee record (Tag 2; 3 and 4 list only the 13th-salary items): the event is checked against the
//     servant's month, and an event entry dialog is prepared on the page that suits it (tomaEntrada), or the
//     event is added at once (W3);
//   - the mass update of one event and the incoming value files: their edits EditCodEvento and EditDescEvento
//     receive CODIGO and DESCRICAO;
//   - an opener of the report selection, by the main window's report kind (TipoRelatorio): the opener's
//     event fields (found by name) or the filter module's field lists.
//
//   TFrm_Proventos picker(ownerWindow);
//   picker.Tag = 2;
//   picker.exec();
//   if (auto entrada = picker.tomaEntrada()) entrada->exec();   // the employee record
//
// Typing in Edit1 moves the list to the first event whose description (or code) begins with the text,
// whatever the case; in search mode BitBtnPesq lists the events whose code holds the typed text. Enter in
// the list or BitBtn1 chooses the current event; a refused event leaves the picker open.
#pragma once

#include "ui/base/frm_grid.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class TFrm_IncluirEvento;

class TFrm_Proventos : public TFrm_Grid {
    Q_OBJECT
public:
    explicit TFrm_Proventos(QWidget *owner = nullptr);
    ~TFrm_Proventos() override;

    int Tag = 0;
    QCheckBox *CKCodigo;
    // The restriction of the list set on showing, as a condition of the catalogue (empty: every event).
    QString CondicaoEventos;
    // Set by an opener of the contracts: "PENSAO" asks for an alimony event.
    QString FinalidadeEvento;

    void FormShow();
    void Edit1Change();
    void CKCodigoClick();
    void CBFormaChange();
    void BitBtnPesqClick();
    // Hands the current event to the owner and closes; nothing when the list is empty.
    void BitBtn1Click();

    // The event entry dialog prepared for the employee record by the last choice (Tag 1), given to the
    // caller; null when none was prepared.
    std::unique_ptr<TFrm_IncluirEvento> tomaEntrada();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ordena();
    void aplicaCondicao();
    bool escolheParaCadastro();
    bool escolheParaOutros();

    QStringList m_codigosLista; // the codes of CondicaoEventos
    bool m_excluiLista = false;
    QString m_pesquisa;         // the code fragment of the last search (search mode)
    std::unique_ptr<TFrm_IncluirEvento> m_entrada;
};

// The picker on screen (nullptr when none).
extern TFrm_Proventos *Frm_Proventos;
