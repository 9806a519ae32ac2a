// TFrm_VisualizarCriticas: the window in which the operator opens a critique log (the text file the court and
// federal file generators write their data problems into) and reads it, each kind of line set off by its
// colour and size; "Imprimir" prints the open log (TRel_Criticas) with the entity and the working month.
//
//   if (!Frm_VisualizarCriticas) new TFrm_VisualizarCriticas(janela);   // one at a time; closing frees it
//   Frm_VisualizarCriticas->show();
//   Frm_VisualizarCriticas->AbreArquivo(caminho);                       // or the operator's "Abrir"
#pragma once

#include "ui/base/frm_pai.h"

#include <QColor>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;

namespace krd {
class FileChooser;

// How the viewer shows one line of a log: the first rule that holds decides.
struct EstiloCritica {
    QColor cor;
    int tamanho; // points
    bool operator==(const EstiloCritica &) const = default;
};
EstiloCritica estiloLinhaCritica(const QString &linha);

} // namespace krd

class TFrm_VisualizarCriticas : public TFrm_Pai {
    Q_OBJECT
public:
    explicit TFrm_VisualizarCriticas(QWidget *parent = nullptr);
    ~TFrm_VisualizarCriticas() override;

    // Asks for a log and shows it; a cancelled dialog changes nothing.
    void Bt_AbrirClick();
    // Shows the log at `caminho` in place of what was shown. A file that cannot be read is told (krd::FileError)
    // and the log shown before stays, with its name. Its first lines are shown at once; the rest of a long log
    // is added while the window is shown (carregando()), a block of lines at a time between events.
    void AbreArquivo(const QString &caminho);
    // Lines of the open log still to be added.
    bool carregando() const;
    // Appends one line as a paragraph in its colour and size.
    void AdcionarLinhaRichText(const QString &linha);
    // Prints the open log (the button is enabled once a log is shown).
    void BitBtn1Click();
    void BitBtn2Click();

    // The file dialog seam (not owned); without one the platform's dialog asks.
    void setFileChooser(krd::FileChooser *chooser) { m_chooser = chooser; }
    // The open dialog's folder: the database folder at first, then the folder of the last log opened.
    QString InitialDir;

    QWidget *Panel1, *Panel2;
    QLabel *Label1, *Label_NomeArquivo;
    QPushButton *Bt_Abrir, *BitBtn1, *BitBtn2;
    QMenu *PopupMenu1;
    QAction *Sair1;
    QTextEdit *mm_Criticas;

private:
    // Adds up to `quantas` of the lines still to be shown; the rest waits for the next turn of the events.
    void acrescentaLinhas(qsizetype quantas);

    krd::FileChooser *m_chooser = nullptr;
    QStringList m_pendentes; // the open log's lines
    qsizetype m_proxima = 0; // the first of them not shown yet
    QTimer *m_carga = nullptr;
    QString m_caminho; // the log shown
    int m_paragrafos = 0;
};

// The window while it exists.
extern TFrm_VisualizarCriticas *Frm_VisualizarCriticas;
