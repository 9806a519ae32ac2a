// TFrm_CodMunicipio: the municipality code asked by the launcher's restore when no database is chosen (an
// installation without databases). The operator types the four digits that follow the state letters in a
// municipality folder's name and presses BitBtn1 (result 1); every close hands the text to the launcher's
// CodigoMunicipio.
//
//   TFrm_CodMunicipio dlg(acesso.CodigoMunicipio, &acesso);
//   if (dlg.exec() == 1) ...     // acesso.CodigoMunicipio holds the text typed
#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;

class TFrm_CodMunicipio : public QDialog {
public:
    TFrm_CodMunicipio(QString &codigoMunicipio, QWidget *parent = nullptr);

    QLineEdit *MaskEditCodMunicipio;
    QPushButton *BitBtn1; // OK: result 1
    QAction *Sair1;       // the popup menu's close

    void done(int resultado) override;

private:
    QString &m_codigo;
};
