// TFrm_GridDiversos: a pop-up list of one section of a legend text (two characters of mark, " = " and the
// meaning), shown as a two-column table; the caller reads the line the operator picked after it closes:
//
//   TFrm_GridDiversos lista;
//   lista.MemoTABELAS->setPlainText(legenda);
//   lista.GERARTABELA(topo, esquerda, " >>>> LEGENDA DE LOTAÇÕES <<<");
//   lista.exec();
//   marca = lista.CodigoEscolhido();
#pragma once

#include "ui/base/frm_pai.h"

class QMenu;
class QPlainTextEdit;
class QTableWidget;

class TFrm_GridDiversos : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_GridDiversos(QWidget *parent = nullptr);

    // Fills the grid from the section of MemoTABELAS and places the window at (left, top). A memo whose first
    // line is blank, or without the section, gets a plain message and leaves the grid as it was.
    void GERARTABELA(int top, int left, const QString &section);
    void StringGridTabelaDblClick();
    void FormKeyPress(QChar &Key);
    void Sa1Click();

    const QString &CodigoEscolhido() const { return m_codigoEscolhido; }
    const QString &DescricaoEscolhida() const { return m_descricaoEscolhida; }

    QMenu *PopupMenu1;
    QAction *PrimeiroRegistro1;
    QAction *RegistroAnterior1;
    QAction *PrximoRegistro1;
    QAction *ltimoRegistro1;
    QAction *Sa1;
    QTableWidget *StringGridTabela;
    QPlainTextEdit *MemoTABELAS;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_codigoEscolhido;
    QString m_descricaoEscolhida;
};
