// Options of the employee listings, the event listing, the attendance sheets and the vacation reports, as the
// selection window holds them (members named after its controls and fields).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace krd::selection {

// One item of the vacation calculation: a fixed payroll column (NOME_CAMPO) or an event (COD), with the
// percentage of its average that enters the calculation.
struct ItemCalcFerias {
    int INDICE = 0;
    QString COD, CAMPO, NOME_CAMPO;
    double PERC_CALC = 100;
};

// A column of the user-defined listing (a row of the column definitions): an event (COD), a column of the
// servant's row or a computed amount (NOME_CAMPO), its title, width, kind ("S"/blank text, "D" date, "F"
// amount, another letter a whole number), edit mask and whether it is totalled ("S").
struct ColunaPersonalizada {
    QString COD, CAMPO, NOME_CAMPO;
    int TAMANHO = 0;
    QString TIPO, FORMATO, TOTALIZADOR;
};

struct OpcoesListagens {
    // Event listing: 0 a fixed payroll column, 1 a variable event; the item's value column (or event code),
    // "V" for an amount, and its quantity column (empty when it has none).
    int RadioGroupTipoEvento_ListEventos = 0;
    QString ColunaValorItem, TipoValorItem, ColunaQuantidadeItem;
    QString DescricaoItem; // the item's name in the title (a variable event: its catalogue description)
    QString SubtituloListagem; // the general order's caption when conditions are set
    int RG_OrdemImp_ListContaCor = 0, RG_OrdemImp_EventoValor = 0;
    // Birthday listing: the age or the remuneration in the age's column.
    bool CheckBoxIdade = false, CheckBoxREMUNERACAO = false;
    // The print-option dialog's swap of the registration (bank-account listing).
    bool TrocaMatriculaOpImpressao = false;
    // Attendance sheets: vacations marked, one line per day of the month (characters 4-23 the day's text),
    // the sheet's design (1, 2 or 3).
    bool CheckBoxFerias = false;
    QStringList MemoFeriado;
    int ModeloFolhaFreq = 1;
    // Vacation listing: 0 the acquisition period, 1 the admission date.
    int RadioGroupOpFerias = 0;
    // Vacation calculation: the months averaged and their names, and the items.
    int NumeroMesesMedia = 1;
    QString DescricaoMesesMedia;
    std::vector<ItemCalcFerias> CamposCalFerias;
    // User-defined listing: its columns in order, the line kind (0 portrait, 1 landscape) and font item, the
    // grouping (0 department, 1 school, 2 general) and whether the workbook is written too.
    std::vector<ColunaPersonalizada> CamposPersonalizados;
    int RadioGroupTipo_Personalizado = 0, ComboBoxFonte_Personalizado = 0, RadioGroupAgrup = 0;
    bool ExportarExcel = false;
    // Annual events: the event chosen and the managers' signatures.
    QString EditEventos_EvAnuais;
    bool CheckBoxAssGest_EvAnuais = false;
};

} // namespace krd::selection
