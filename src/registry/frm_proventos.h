// TFrm_Proventos: the event picker. It lists the event catalogue (DM->Qry_Proventos, ordered by description
// or, with CKCodigo ticked, by code) and hands the chosen event to the window that opened it: an owner with
// the edits EditCodEvento and EditDescEvento (the mass update of one event, the incoming value files)
// receives the event's CODIGO and DESCRICAO there.
//
//   TFrm_Proventos picker(ownerWindow);
//   picker.exec();                   // the owner's two edits are filled when the operator chooses
//
// Typing in Edit1 moves the list to the first event whose description (or code) begins with the text,
// whatever the case; Enter in the list or BitBtn1 chooses the current event.
#pragma once

#include "ui/base/frm_grid.h"

class QCheckBox;

class TFrm_Proventos : public TFrm_Grid {
    Q_OBJECT
public:
    explicit TFrm_Proventos(QWidget *owner = nullptr);
    ~TFrm_Proventos() override;

    int Tag = 0;
    QCheckBox *CKCodigo;

    void FormShow();
    void Edit1Change();
    void CKCodigoClick();
    // Hands the current event to the owner and closes; nothing when the list is empty.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ordena();
};

// The picker on screen (nullptr when none).
extern TFrm_Proventos *Frm_Proventos;
