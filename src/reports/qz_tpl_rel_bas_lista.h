// TfQZTPLRELBASLista: a list report of whatever a data grid shows. The grid's columns, in their order and
// widths, become the report's columns: a title, a heading per column and one line per row of the grid's data
// set.
//
//   TfQZTPLRELBASLista lista;                 // fQZTPLRELBASLista points at it while it lives
//   lista.TituloRelatorio = "COMPETÊNCIA  " + mes + " / " + ano;
//   lista.GerarListaDaGrade(dataSet, colunas);   // a grid's columns: krd::colunasDaGrade (ui/report)
//   krd::reports::preview(lista.QzQRMain);
#pragma once

#include "platform/report/report.h"

#include <QList>
#include <QString>

class TfQZTPLRELBASLista {
public:
    TfQZTPLRELBASLista();
    ~TfQZTPLRELBASLista();
    TfQZTPLRELBASLista(const TfQZTPLRELBASLista &) = delete;
    TfQZTPLRELBASLista &operator=(const TfQZTPLRELBASLista &) = delete;

    // One column of a grid as the list takes it: hidden columns have width 0.
    struct ColunaGrade {
        QString titulo;
        QString campo;
        int largura = 0;
        int alinhamento = 0; // Qt::Alignment
    };
    // Lays the report out from a grid's data set and columns.
    void GerarListaDaGrade(ds::DataSet *dataSet, const QList<ColunaGrade> &colunas);

    QString TituloRelatorio;

    report::Report QzQRMain;
    report::Band *pnlTitle;
    report::Band *pnlDetail;
    report::Band *pnlPageFooter;
    report::Band *QRBand1;
    report::Label *lblTitulo;
    report::Shape *pnlSubTitle;
    report::Shape *QRShape3;
    report::Shape *QRShape4;
    report::Shape *QRShape5;
    report::SysData *QRSysData1;
    report::SysData *QRSysData2;
    report::Label *QRLabel1;
    report::SysData *QRExpr1;
};

// The template's instance while one exists (the preview window shows and edits its title).
extern TfQZTPLRELBASLista *fQZTPLRELBASLista;
