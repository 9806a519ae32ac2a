// The SIM import window: the SIM files of the working year's twelve months, from one organ's folder of the
// court's tree on a drive, read into the line store; optionally in place of the whole store's rows.
#pragma once

#include "files/contexto.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

class TFrm_ImportacaoSIM : public QDialog {
    Q_OBJECT
public:
    // `municipio`: the SIM page's municipality code; `progresso`: the selection window's progress.
    TFrm_ImportacaoSIM(QWidget *parent, const QString &municipio, krd::files::Progresso progresso = {});

    void Bt_ImportarClick();
    void BitBtn1Click();

    QFrame *Panel1;
    QLabel *Label1, *Label2, *Label3;
    QComboBox *Combo_Drive; // "C: (/folder)": the drive letters the program maps
    QComboBox *Combo_ORGAO; // the organ folder, typed or one of the tree's
    QCheckBox *CheckBoxApagaTodos;
    QPlainTextEdit *mm_Resumo;
    QPushButton *Bt_Importar, *BitBtn1;

private:
    void importa();
    // The organ folders of the chosen drive's tree.
    void listaOrgaos();
    QString raizEscolhida() const;

    QString m_municipio;
    krd::files::Progresso m_progresso;
};
