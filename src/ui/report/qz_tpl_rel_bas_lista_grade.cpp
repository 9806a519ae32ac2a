/*
 * Carries a data grid over to the list report: the grid's columns become report columns with
 * title, field name, width and alignment, and the report is then laid out from them and the grid's
 * data set, so the list follows the arrangement seen on screen.
 */
#include "ui/report/qz_tpl_rel_bas_lista.h"

#include "platform/dataset/datasetmodel.h"
#include "ui/base/dbcontrols.h"

#include <QHeaderView>

namespace krd {

QList<TfQZTPLRELBASLista::ColunaGrade> colunasDaGrade(const DBGrid *grid)
{
    QList<TfQZTPLRELBASLista::ColunaGrade> colunas;
    const ds::DataSetModel *model = grid->dataSetModel();
    if (!model)
        return colunas;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // The header turns the screen position into the model's column: a column dragged from
        // third place to first is listed first.
        const int col = header->logicalIndex(visual);
        const ds::Field *field = model->fieldAt(col);
        if (!field)
            continue;
        TfQZTPLRELBASLista::ColunaGrade c;
        c.titulo = model->headerData(col, Qt::Horizontal).toString();
        c.campo = field->name();
        c.largura = grid->isColumnHidden(col) ? 0 : grid->columnWidth(col);
        c.alinhamento = field->alignment;
        // A zero alignment means the field sets none, so the type decides: Float and Integer go
        // right, other types left.
        if (!c.alinhamento)
            c.alinhamento = (field->type() == ds::FieldType::Float || field->type() == ds::FieldType::Integer)
                                ? int(Qt::AlignRight | Qt::AlignVCenter)
                                : int(Qt::AlignLeft | Qt::AlignVCenter);
        colunas.append(c);
    }
    return colunas;
}

void GerarListaDaGrade(TfQZTPLRELBASLista &lista, const DBGrid *grid)
{
    ds::DataSet *dataSet = grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
    lista.GerarListaDaGrade(dataSet, colunasDaGrade(grid));
}

} // namespace krd
