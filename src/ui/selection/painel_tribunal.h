// The selection window's options of the user-defined listing (its columns, grouping and workbook) and of the
// annual events report (the event and the managers' signatures), read into the selection state with the rest
// of the window. The columns live in DM_FILTRO->CDS_Campos_Personalizados, where the event picker also adds
// event columns.
#pragma once

#include "selection/estado_selecao.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class PainelTribunal : public QWidget {
    Q_OBJECT
public:
    explicit PainelTribunal(QWidget *parent = nullptr);

    // Shows the group of the kind (the whole panel hides for other kinds).
    void mostraPara(const QString &tipo);
    void preenche(krd::selection::SelectionState &e) const;

    QGroupBox *PanelColunas, *PanelEvAnuais;
    QTableWidget *GridCampos;
    QComboBox *ComboBoxCampo, *RadioGroupAgrup;
    QPushButton *SBIncluirCampo, *SBIncluirEvento, *SBExcluirCampo, *SBEvento_EvAnuais;
    QCheckBox *CheckBoxExcel, *CheckBoxAssGest_EvAnuais;
    QLineEdit *EditEventos_EvAnuais;
    QLabel *LabelNome_EventosAnuais;

    // Shows the columns of the definition dataset.
    void atualizaCampos();

private:
    void alteraCampo(int linha, int coluna);
    bool m_atualizando = false;
};
