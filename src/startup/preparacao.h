// The preparation of the database folder and of the installation right after the password check: the month
// control table, the database version, the legend check, the settings, the installation file, the missing
// tables, the users moved to the newer users table, the accounting-integration marker and folder, and the
// check of the last integrated closing.
//
//   krd::PreparacaoAcesso p(principal, raizLocal);   // raizLocal: ParametrosAcesso[3] on this machine
//   p.PreparaInicio();                              // steps 1-4, before the launcher closes
//   if (!p.PreparaFim(usuario, linhaComando)) ...   // steps 5-14; false: the program must end
//
// Each step is a method of its own so that it can be run and tested alone. Nothing here maps a drive or runs
// a program: the integration folder is a configured folder whose existence is checked.
#pragma once

#include <QString>
#include <QStringList>

class TPrincipal;

namespace krd {

// The integration folder: the environment variable KRD_INTEGRACAO, else the stored "S:\INTEGRA" through the
// program's drive mapping (so "--unidade S=/srv/sim" places it).
inline constexpr char kVariavelIntegracao[] = "KRD_INTEGRACAO";
QString PastaIntegracao();

// The five default lines of the installation file TORVAN.INI.
QStringList LinhasPadraoInstalacao();

// The installation root on this machine as the login uses it: the start-up parameters' stored root mapped,
// else PastaRaiz.
QString RaizLocal(const TPrincipal &principal);
// The integration prefix of the open database: characters 3-6 of the municipality folder, 3-4 of the entity
// folder and 3-4 of the working year.
QString PrefixoIntegracaoDe(const TPrincipal &principal);

// The integration month of each database is kept in TORVAN.INI after its five fixed lines, one line per
// database: the month code, "= MÊS DE INTEGRAÇÃO " and the database's integration prefix. "" when the file
// has none for `prefixo`.
QString MesIntegracaoGuardado(const QStringList &instalacao, const QString &prefixo);
// Replaces (or adds) the line of `prefixo`.
void GuardaMesIntegracao(QStringList &instalacao, const QString &prefixo, const QString &mes);
// The operator's change of the integration month in the main window: the code is checked, TORVAN.INI is read
// again (so that the lines another workstation wrote stay) and written with the month, which the main window
// then shows. False, with the reason for the operator in `erro`, when the code is not a month or the file
// cannot be written; nothing is changed then.
bool AlteraMesIntegracao(TPrincipal &principal, const QString &mes, QString *erro);

// The tables copied from the installation's templates when missing, with their template folders (relative to
// the root, first choice first).
struct TabelaModelo {
    QString arquivo;
    QStringList pastas; // "INS/INT_CONT", "INS/KRDW"
};
QList<TabelaModelo> TabelasModelo();

class PreparacaoAcesso {
public:
    PreparacaoAcesso(TPrincipal &principal, const QString &raiz);

    TPrincipal &principal;
    QString pastaDados;      // the published database folder (trailing separator)
    QString raiz;            // ParametrosAcesso[3] on this machine
    QString pastaIntegracao; // PastaIntegracao() unless set otherwise

    void PreparaInicio();
    bool PreparaFim(const QString &usuario, const QString &linhaComando);

    // ---- Steps 1-4 ----
    void CopiaControle();        // KRDW0001.DBF from INS/INT_CONT/CONTROLE.DBF when missing
    void InformaVersaoBanco();   // VERBANCO of KRDW0001 (1 without the column) to VerificaVersaoBanco
    void VerificaLegendas();     // marks without a description, one message per section
    void CarregaConfiguracoes(); // KRDD9999.IMP completed into MemoConfiguracoes and loaded as ConfiguracaoImpressao

    // ---- Steps 5-14; false where the program must end ----
    int CompletaInstalacao();            // TORVAN.INI into MemoInstalacao; returns the lines added
    void ApagaCopiasObsoletas();         // CBOTOTAL.DBF, MUNICBR.DBF of the database folder
    QStringList CopiaTabelasFaltantes(); // returns the files copied
    void PreparaUsuariosWin();           // KRDW9904.DBF made from KRDD9904.DBF, empty
    int MoveUsuarios();                  // the older users into an empty KRDW9904; returns the rows copied
    void GravaConfiguracoes(const QString &usuario, const QString &linhaComando);
    bool VerificaListaIntegracao();
    bool VerificaUnidadeIntegracao();
    bool VerificaControle();
    void LeMesIntegracao(); // the database's month kept in MemoInstalacao; none: the working month
    bool VerificaIntegracao();

private:
    QString naPasta(const QString &arquivo) const;
    QString naRaiz(const QString &relativo) const;
    void encerra(const QString &mensagem);
};

} // namespace krd
