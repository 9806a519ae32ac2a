// The launcher's backup and restore pages: the operator picks a database in the tree, then either names an
// archive and its folder and makes the backup, or picks an archive and restores it over the database.
//
//   krd::BackupAcesso *b = krd::InstalaBackup(*acesso, principal);   // fills TSBACKUP and TSRestore and
//                                                                     // shows SBBackup and SBRestore
//
// The work itself is in backup.h; these pages add the checks and questions of the launcher, the progress per
// file and the stop button. Neither page needs a login: the database lock keeps them off a database in use.
#pragma once

#include "platform/shell/zip_archive.h"

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class TFrm_Acesso;
class TPrincipal;

namespace krd {

class BackupAcesso : public QObject {
    Q_OBJECT
public:
    BackupAcesso(TFrm_Acesso &acesso, TPrincipal &principal);

    // ---- Controls of TSBACKUP ----
    QLineEdit *EditNomeArq;    // archive name, placeholder "NOME DO ARQUIVO"
    QLineEdit *MemoCAMINHO;    // destination folder
    QPushButton *SpeedButton7; // picks the folder through an existing file
    QPushButton *BitBtn8;      // runs the backup
    QProgressBar *ProgressBackup;
    QPushButton *BitBtnPararBackup;
    // ---- Controls of TSRestore ----
    QLineEdit *EditArquivoRestaura; // the archive to restore
    QPushButton *SpeedButtonRestaura;
    QPushButton *BitBtnRestaurar;
    QProgressBar *ProgressRestaura;
    QPushButton *BitBtnPararRestaura;

    // The running program, whose date gives the build stamp of the archive's label.
    QString ArquivoPrograma;
    // Asks the municipality code of a restore with no database chosen (TFrm_CodMunicipio, modal); returns
    // the dialog's result, the code in the launcher's CodigoMunicipio. Tests replace it.
    std::function<int()> PedeCodigoMunicipio;

    // ---- Handlers ----
    void SBBackupClick();
    void SpeedButton7Click();
    void BitBtn8Click();
    void SBRestoreClick();
    void SpeedButtonRestauraClick();
    void BitBtnRestaurarClick();
    // The stop button of either page: the running operation ends at its next file, changing nothing.
    void PararClick();

    bool emAndamento() const { return m_ocupado; }

private:
    void montaPaginas();
    // The local database folder of the selected entry; empty after the message when there is none.
    QString pastaDaEntrada(const QString &linhaComando);
    QString usuario() const;
    void ocupa(bool ocupado, QProgressBar *barra, QPushButton *parar);
    bool progresso(QProgressBar *barra, shell::ZipStage etapa, int feito, int total, const QString &entrada);

    TFrm_Acesso &m_acesso;
    TPrincipal &m_principal;
    bool m_ocupado = false;
    bool m_parar = false;
};

BackupAcesso *InstalaBackup(TFrm_Acesso &acesso, TPrincipal &principal);

} // namespace krd
