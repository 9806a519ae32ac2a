// The session's working state and the shared services every window, data module, report and generator calls.
//
// The main window (app) derives from TPrincipal and mirrors the state shown in its controls; everything below
// it reaches both through the global Frm_Principal:
//
//   QString sql = Frm_Principal->AjustaNomeTabelas("SELECT * FROM \"KRDDXX02.MMM\" FOLHA");
//   if (!Frm_Principal->ConfereCPF(cpf)) { Frm_Principal->Mensagem(6, "<" + cpf + "> CPF inválido");
//                                          Frm_Principal->AposErroValidacao(); }
//
// State that a control of the window shows goes through a setter, so the window can follow it
// (estadoAlterado); the rest are plain fields under their own names.
#pragma once

#include "data/sessao.h"
#include "selection/config_impressao.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>

namespace ds {
class DataSet;
}

namespace krd {

// The file dialog seam: the window asks the operator, tests answer from a script.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The full path of the file the operator picked, starting in `folder` with `proposedName`; empty when he
    // cancelled.
    virtual QString openFileName(const QString &folder, const QString &proposedName) = 0;
};

} // namespace krd

class TPrincipal {
public:
    // What a setter changed, for the window to show it.
    enum class Estado { Meses, Mes, Ano, UF, Status, MesIntegracao, PainelComandos };

    TPrincipal();
    virtual ~TPrincipal();
    TPrincipal(const TPrincipal &) = delete;
    TPrincipal &operator=(const TPrincipal &) = delete;

    // ---- State shown by the window's controls ----

    // ComboMes: the month codes already opened, in order, and its text, the working month.
    const QStringList &mesesAbertos() const { return m_sessao.meses(); }
    void setMesesAbertos(const QStringList &codigos);
    // Appends a newly opened month (month opening); the working month does not change.
    void adicionaMes(const QString &codigo);
    QString mes() const { return m_sessao.mes(); }
    void setMes(const QString &codigo);
    // The working month's place in the list (-1 when it is not there); below the last means a later month
    // exists.
    int indiceMes() const { return int(m_sessao.meses().indexOf(m_sessao.mes())); }

    // EditAno: the working year, four digits.
    QString ano() const { return m_sessao.ano(); }
    void setAno(const QString &ano);
    // EditUF: the entity's state ("CE", "PB", "PA" choose court variants).
    QString uf() const { return m_uf; }
    void setUF(const QString &uf);
    // EditMesIntegracao: the month code open in the accounting integration.
    QString mesIntegracao() const { return m_mesIntegracao; }
    void setMesIntegracao(const QString &codigo);

    // StatusBarPrincipal: panel 0 the database folder, 1 the entity (code + " - " + name), 4 the user name.
    static constexpr int kPaineisStatus = 5;
    QString painelStatus(int painel) const;
    void setPainelStatus(int painel, const QString &texto);

    // PastaDados: the database folder, always with a trailing separator; the same text as status panel 0.
    QString PastaDados() const { return m_sessao.pasta(); }
    void setPastaDados(const QString &pasta);

    // PainelComandos is disabled while a child window is open; PainelTrabalho places the child windows.
    virtual void setPainelComandosHabilitado(bool habilitado);
    bool painelComandosHabilitado() const { return m_painelComandos; }
    virtual QRect painelTrabalho() const { return m_painelTrabalho; }

    // ---- Plain state ----

    QString CodigoEntidade; // the XX of table names
    // Program folder, program name, year, installation root, municipality folder, entity folder.
    std::array<QString, 6> ParametrosAcesso;
    bool NovaEstrutura = false;     // root/product/municipality/entity/year folders
    bool EventosEstendidos = false; // the payroll tables carry event slots 11-17
    bool IntegracaoAtiva = false;   // the accounting integration marker exists in the database folder
    QString PrefixoIntegracao;      // eight-character stem of the accounting system's files
    QStringList MemoConfiguracoes;  // lines of the settings file KRDD9999.IMP
    krd::PrintSettings printSettings; // the same settings as values, loaded at login
    // The court lines of TextoEntidade ("[VINCn]=" bond parameters, "[41]=".."[46]=" laws;
    // data/parametros_tribunal.h), read with it at login.
    QStringList MemoVinculos;
    QStringList ListaVinculos;      // item n - 1 is the name of bond "n"
    QStringList TextoEntidade;      // the entity register's TEXTO
    QStringList MemoInstalacao;     // lines of the installation file
    QString TipoRelatorio;          // report kind chosen before the selection window opens
    int OpcaoRescisao = 1;          // 1 or 2: termination payments included or not
    double DeducaoIRAP = 0;         // subtracted from the income-tax base of servants marked "D/IRAP"
    QString GuiaPrevidencia = QStringLiteral("GPS"); // "GPS" or "GPM"
    bool MarcaFolhaResumo = false;
    QString MesAjuste;       // month number handed to AjustaMes by the calculation
    QString PastaDocumentos; // folder of the Office data workbooks and templates
    QString PastaRaiz;
    QString PastaPrograma;
    QString PastaBackup;
    QString LinhaComandoBanco;
    // Colours as the original stores them ($00BBGGRR): ticked and unticked filter boxes, launcher button
    // under the mouse and at rest.
    quint32 CorMarcado = 0x00C0FFC0;
    quint32 CorDesmarcado = 0x00FFFFFF;
    quint32 CorRealce = 0x00FFE6CC;
    quint32 CorBotao = 0x00F0F0F0;
    bool AcessoEfetuado = false; // a login succeeded
    // The open dialog of SelecionaArquivo; its initial folder is the folder of the last choice.
    struct {
        QString InitialDir;
        QString FileName;
    } OpenDialogArquivo;

    void setFileChooser(krd::FileChooser *chooser) { m_fileChooser = chooser; }

    // ---- Messages ----

    // The message window of the kind (1-11) with the text; returns the modal result.
    int Mensagem(int tipo, const QString &texto);

    // ---- Table names and months ----

    // "KRDDXX" -> the entity, ".MMM" -> the working month, in a name or a whole SQL text.
    QString AjustaNomeTabelas(const QString &texto) const;
    static QString MesNumero(const QString &codigo);
    static QString NomeMes(int mes);
    static QString ExtensaoMes(int mes);
    static QString MesExtenso(const QString &codigo);
    static QString MesCompetencia(const QString &codigo);
    // Called by the calculation with MesAjuste and by the Office documents; nothing to do by default.
    virtual void AjustaMes(const QString &mes);

    // ---- Tax rates ----

    // The rate in percent of the working month's INSS (KRDD9907) / IRRF (KRDD9908) bracket holding the base,
    // as text with "," for decimals ("7,65", "8", "0"). Rows are read in physical order: the first row with
    // VALINF <= base <= VALSUP; above the last row's VALSUP the last row's rate; below the first row's
    // VALINF, or an empty table, "0". The base is taken to the cent first. Throws xbase::Error when the table
    // is missing.
    QString AliquotaINSS(double base) const;
    QString AliquotaIRRF(double base) const;
    // The same rates as numbers, as their texts read back with "," taken for the decimal point.
    double TaxaINSS(double base) const;
    double TaxaIRRF(double base) const;
    // While one is alive (a run over the month, whose folder and month do not change under it), each bracket
    // table is read once and kept instead of read again for every base.
    class FaixasDaExecucao {
    public:
        explicit FaixasDaExecucao(const TPrincipal &principal);
        ~FaixasDaExecucao();
        FaixasDaExecucao(const FaixasDaExecucao &) = delete;
        FaixasDaExecucao &operator=(const FaixasDaExecucao &) = delete;

    private:
        const TPrincipal &m_principal;
    };

    // ---- Checks ----

    // The CPF as typed (mask characters ignored): eleven digits, not one digit repeated, right check digits.
    static bool ConfereCPF(const QString &cpf);
    // The PIS/PASEP as typed: eleven digits, not all zero, right check digit (weights 3 2 9 8 7 6 5 4 3 2).
    static bool ValidaPISPASEP(const QString &pis);
    // The voter card, up to 14 digits with leading zeros: a sequence that is not zero, a state code 01-28 and
    // the two check digits.
    static bool ValidaTituloEleitor(const QString &titulo);
    // A date text "dd/mm/yy" or "dd/mm/yyyy" that is a calendar date of the years 1901 to 2099.
    static bool ValidaData(const QString &data);

    // ---- Codes ----

    // KRDW9906.DBF of the database folder: kind 0 the organ code (CODORGAO of the department's secretaria,
    // its first three characters + "000"), kind 1 the budget-unit code (CODORGAO of the department's own
    // row).
    // "" when the row is missing; "XX" comes back as stored. Throws xbase::Error when the table is missing.
    QString CodigoOrgaoUnidade(const QString &departamento, int tipo) const;
    // The code of the KRDW9906.DBF row of a department's organ data: kind 0 its secretaria (the first three
    // characters + "000"), kind 1 the department itself; empty for a blank code.
    static QString LotacaoDoOrgao(const QString &departamento, int tipo);
    // The three-character accounting item code: "K5" -> "905", "W5" -> "915", "Y9" -> "929", "01" -> "001",
    // "A1" -> "101", "Z9" -> "329"; codes of another length or form come back unchanged.
    static QString CodigoItemContabil(const QString &codigo);
    // Mode 1: the situation caption of an OBS ("MEDICA/2" -> "LICENÇA MÉDICA"; "" for ordinary service).
    // Mode 2: the OBS situation word of a leave type ("Licença Medica" -> "MEDICA"; "" for an unknown type).
    QString ConverteSituacao(const QString &texto, int modo) const;

    // ---- Texts ----

    static QString RetiraCaracter(const QString &texto, QChar velho, QChar novo);
    static void SubstituiTexto(const QString &novo, const QString &velho, QString &texto);

    // ---- Files ----

    // Packs a table of the database folder (a plain name) or a path, opened exclusively. False when the table
    // is missing or in use elsewhere; its deleted rows then stay until the next pack, and nothing is lost.
    bool CompactaArquivo(const QString &tabela) const;
    // Asks for a file starting in `pasta` with `nome` proposed. Returns the chosen file's name, and its
    // folder becomes OpenDialogArquivo.InitialDir; on cancel returns `nome` and the initial folder is
    // `pasta`.
    QString SelecionaArquivo(const QString &pasta, const QString &nome);

    // ---- Record editing ----

    // First statement of the before-edit/insert handlers; throws krd::SilentAbort to refuse. Refuses nothing
    // by default.
    virtual void VerificaEdicao();
    // Called right after a validation message: ends the operation with a silent abort; never returns.
    [[noreturn]] void AposErroValidacao();
    virtual void ValidaDiarias(ds::DataSet &diarias);

    // ---- Hooks (no result is used) ----

    virtual void AbreCadastroFuncionario() {}
    virtual void InicioEdicaoFuncionario() {}
    virtual void GravacaoFuncionario() {}
    virtual void FimEdicaoFuncionario() {}
    virtual void ExibeFuncionario() {}
    virtual void SaidaFuncionario() {}
    virtual void PreparaAcesso() {}
    virtual void AposIdentificacao() {}
    virtual void VerificaVersaoBanco(int versao);
    virtual void ConcluiAcesso() {}
    virtual void AtualizaPrincipal() {}
    virtual void PreparaBackup(const QString &modo);
    virtual void AposAberturaMes() {}
    virtual void AposExclusaoFolha(const QString &mes, const QString &ano);
    virtual void AposFechamentoGeral(int modo);
    virtual void AbreProcArq() {}
    virtual void AtivaProcArq() {}
    // Gates the organ and budget-unit pickers of the departments window.
    virtual bool ExisteIntegracao() const { return IntegracaoAtiva; }
    // The accounting system's files of the database folder (<prefix>.040 ... <prefix>.540) that exist must
    // read as tables; throws the reading error of the first that does not (the login reports it).
    void VerificaArquivosIntegracao(const QString &prefixo) const;
    // A check report of a month's payroll table (its rows, servants without pay or with a negative net, the
    // totals), for the accounting export's window. A table that cannot be read is reported in the text.
    QString VerificaArquivoFolha(const QString &caminho) const;

    // ---- Session ----

    // The session this window shows: folder, months, year, user, connection and lock (the setters above
    // write it).
    krd::Sessao &sessao() { return m_sessao; }
    const krd::Sessao &sessao() const { return m_sessao; }

    // Opens a database folder without a login: PastaDados, the entity of KRDD9903.DBF (code, name, state),
    // the opened months (those with the entity's payroll table 02), the working month (`mes` when opened,
    // else the last one) and the year (the folder's name when it is four digits). Returns false, with the
    // state left empty, when the folder does not exist.
    bool abrePasta(const QString &pasta, const QString &mes = QString());
    // Back to the empty state of a session without a database.
    void limpaSessao();

protected:
    // Called after every setter that changed something the window shows.
    virtual void estadoAlterado(Estado) {}

private:
    QString nomeInstituto() const;
    // The rate of the working month's bracket table of `prefixo` for the base, and the number its text reads back as.
    std::pair<double, double> aliquotaDe(QLatin1String prefixo, double base) const;

    struct FaixasGuardadas;
    mutable std::unique_ptr<FaixasGuardadas> m_faixas; // set while a FaixasDaExecucao is alive
    mutable int m_execucoes = 0;

    QString m_uf;
    QString m_mesIntegracao;
    std::array<QString, kPaineisStatus> m_status;
    bool m_painelComandos = true;
    QRect m_painelTrabalho;
    krd::FileChooser *m_fileChooser = nullptr;
    krd::Sessao m_sessao;
};

// The main window of the program (nullptr before it exists).
extern TPrincipal *Frm_Principal;
