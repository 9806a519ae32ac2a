// The monthly payroll closing: the entity's departments grouped by organ and budget unit, and for every group
// and bond category one generated payroll written into the payroll headers (KRDW9919.DBF) and the servants in
// a generated payroll (KRDW9934.DBF), with every paid item classified into budget, extra-budget and
// deductions. It computes no pay: every value is read as the calculation stored it.
//
//   krd::FechamentoFolha f(*Frm_Principal, DM->DB_KRD);
//   f.VinculosAtivo = "123";  f.VinculosInativo = "4";      // ed_ATIVO, ed_PENSIONISTA, ed_INATIVO
//   f.FormShow();                                             // MesFolha, the emission date
//   f.SBFOLHA_GERALClick();   // every kind whose month file exists; messages through Frm_Principal->Mensagem
//
// All or nothing: a run holds the database folder alone (krd::OperacaoExclusiva, data/sessao.h) and works on
// copies of the closing's tables (KRDW9919, KRDW9934, the accounting tables KRDW0520/KRDW0540 and the month
// control KRDW0001) in a folder of its own inside the database folder; only a run that reached its end moves
// them into place (a run that dies while moving them is undone by the next one). A stop, a failure, or
// anything that undoes the month leaves every one of those files as it was, byte for byte, and says so
// ("Fechamento da Folha Interrompido"); "Geração do Arquivo Concluída" is shown only after the files are in
// place. Whatever happens, the run ends in the idle state (EstadoRodando false).
//
// Every write goes through the table engine's I/O seam (platform/xbase/io.h).
#pragma once

#include "payroll/selecao_fechamento.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TPrincipal;

namespace sql {
class Connection;
}

namespace krd {

class ExportacaoContabil;

// RadioGroupTipoFolha: the payroll kinds of the closing.
enum TipoFolhaFechamento {
    FolhaNormal = 0,
    FolhaComplementar = 1,
    FolhaAdiantamento13 = 2,
    Folha13Salario = 3,
};

// The two-letter form of a payroll type letter (A "AN" ... I "PD"); "" for any other letter.
QString SiglaTipoFolha(const QString &letra);
// The description of a payroll type letter ("ATIVO NORMAL" ...); "" for any other letter.
QString DescricaoTipoFolha(const QString &letra);
// The description a run's summary heads a payroll with: the letter's, the 13th salary's final payment named
// as such (its letters C, F, I are the advance's).
QString DescricaoTipoFolha(const QString &letra, int tipoFolha);
// The bond list of a closing in words: "COM VÍNCULO 9", "COM OS VÍNCULOS 1, 2 OU 3".
QString VinculosPorExtenso(const QString &vinculos);
// The payroll type letter of a bond category (0 active, 1 pensioner, 2 inactive) and kind.
QString LetraTipoFolha(int categoria, int tipoFolha);

class FechamentoFolha {
public:
    FechamentoFolha(TPrincipal &principal, sql::Connection &db);
    ~FechamentoFolha();
    FechamentoFolha(const FechamentoFolha &) = delete;
    FechamentoFolha &operator=(const FechamentoFolha &) = delete;

    // ---- Inputs (the window's controls) ----

    QString VinculosAtivo;         // ed_ATIVO: bond codes "1".."9"
    QString VinculosPensionista;   // ed_PENSIONISTA
    QString VinculosInativo;       // ed_INATIVO
    QString DataEmissaoTexto;      // MaskEditDiaEmis_GERAL, "ddmmyyyy"
    int TipoFolha = FolhaNormal;   // RadioGroupTipoFolha
    QString DiaEmissaoConfigurado; // the settings' emission day ("" or two digits)

    // ---- Seams ----

    // InteracaoVisual: progress text, mode 0-4 and value (see the .cpp); pending events run after each call.
    std::function<void(const QString &texto, int modo, int valor)> Progresso;
    // Gauge2: the groups' progress (maximum 0 hides it).
    std::function<void(int posicao, int maximo)> ProgressoGrupos;
    // The running state changed: caption "Parar" and the group controls disabled while true.
    std::function<void(bool rodando)> EstadoRodando;
    // The focus goes to the named control after a refusal ("ed_ATIVO", "MaskEditDiaEmis_GERAL" ...).
    std::function<void(const QString &controle)> Foco;
    // PanelEventosSemClasse is shown with MemoSemClasse.
    std::function<void()> MostraSemClasse;
    // The budget-unit page's SBFOLHA is disabled while its generation runs, and enabled again on every path.
    std::function<void(bool habilitado)> SBFOLHAHabilitado;

    // The budget-unit page (SBFOLHAClick): one payroll of one organ and budget unit.
    struct {
        QString EdOrgao, EdUnidade;  // five digits; "99999" stands for "no code" (stored "00000")
        int ComboBoxTipoFolha = 0;   // 0-2 normal, 3-5 complementary, 6-8 13th advance, 9-11 13th final
        QString MaskEditDiaEmis;     // emission date "ddmmyyyy"
        QString ComboBoxMes;         // month code of the tables read
        QString EditVinculo;         // bond codes "1".."9", up to nine
        QString CBFunM1, CBLotM1;    // servant and lotação marks
        QStringList MemoLotacoes;    // chosen lotação codes (six digits), one per line
        QString MemoFinalizaSelecao; // the lotação picker's lines ("ERRO NA UNIDADE" marks a wrong one)
        QString CondicaoLotacaoEscolhida; // the lotação picker's condition (bound values, never typed text)
    } Unidade;

    // ---- State (read by the window and the tests) ----

    QString MesFolha;     // "01".."12"
    QString NomeMesFolha; // month code of the working month
    QDate DataEmissaoFolha;
    bool PararGeracao = false;
    QStringList MemoFinaliza;
    QStringList MemoSETORES;
    QStringList MemoSemClasse;
    QStringList CondicoesSetores; // indexed by a group's LINHA
    struct Grupo {
        QString ORGAO_UO;
        int LINHA = 0;
        QString SETORES;
        QStringList lotacoes; // the group's department codes, in code order
    };
    QList<Grupo> cds_GERAFOLHA;
    QString CodigoOrgaoFolha, CodigoUnidadeFolha;
    QString CondicaoVinculos, CondicaoLotacoes, CondicaoFolha;
    QString DescricaoTipoFolha;
    int UltimoSequencial = 0;
    int QtdProcessados = 0, QtdAceitos = 0, QtdDescartados = 0;
    bool SomaAdianta13 = false;
    double TotalLiquido = 0, TotalRemuneracao = 0, TotalVantagens = 0, TotalDescontos = 0,
           TotalOrcamentario = 0, TotalExtraOrcamentario = 0, TotalSemClasse = 0;
    QString LotacoesParametros;
    // The budget-unit generation's selection.
    QString MesAnteriorFolha, MarcaFuncionarios, MarcaLotacoes, VinculosSelecionados, QtdLotacoesSelecionadas;
    // The payroll-file check text of the accounting export (saved as "FECHA." + the month code).
    QStringList MemoVerificaArquivo_Fechamento;

    bool rodando() const { return m_rodando; }

    // ---- Operations ----

    // Showing the window: MesFolha from the working month, the emission date as "ddmmyyyy".
    void FormShow();
    // Closes the kind of TipoFolha; while a run goes on, asks it to stop. True when the closing was written.
    bool SB_FECHAMENTOClick();
    // Closes every kind whose month file exists, after removing the month's earlier closing, and stamps the
    // month control row; while a run goes on, asks it to stop. True when the closing was written.
    bool SBFOLHA_GERALClick();
    // The accounting export of a closing with the integration on (working years after 2006), into the run's
    // copies of KRDW0520/KRDW0540, with the copies <prefix>.520/.540 and "FECHA." + the month code. Called by
    // the closing of each kind; a failure undoes the month and ends the run.
    void CalculaFolha_PContabilidade();
    // The budget-unit page's generation. -1: refused by a check (nothing written, the inputs stay); 0: no
    // servant of the organ and unit, nothing written; 1: the payroll was written.
    int SBFOLHAClick();

    // Undoes the run: silently (the general closing's start) the month's earlier closing is removed from the
    // run's copies; otherwise everything the run wrote is dropped, the files stay as they were before it,
    // "Fechamento da Folha Interrompido" is shown and the run ends. `Mes` is the working month's number.
    void DesfazFechamento(const QString &Mes, bool Silencioso);

    // One group (the current group row) and one payroll type, inside a run; false when the group has no
    // servant of that type.
    bool CalculaGeral(const QString &tipoFolha, const QString &condicaoVinculos, const QDate &emissao,
                      const QString &orgao, const QString &unidade);
    // The classification and totals of one fixed column / one created event of the current servant.
    void Acumula_totais(const QString &campo, const QString &item);
    void Acumula_totais_Criados(const QString &item, double valor);
    // The class of a remuneration item from the accounting system's files (integration on).
    void Retorna_ClasseItem(const QString &lotacao, const QString &vinculo, const QString &item,
                            QString &classe);

    // The path of the run's working copy of one of the closing's tables (KRDW9919.DBF, KRDW9934.DBF,
    // KRDW0520.DBF, KRDW0540.DBF, KRDW0001.DBF); "" outside a run or for another table.
    QString tabelaDoFechamento(const QString &nome) const;

    // Test hook: the values of the current servant's row (Qry_Pessoal) and termination row (Qry_Aux).
    void defineLinhaServidor(const QVariantMap &pessoal, const QVariantMap &rescisao = {});

    struct Execucao;
    friend class ExportacaoContabil;

private:
    // The summary's totals, from "VALORES DE TOTALIZAÇÃO:" to the discarded records.
    QStringList linhasDeTotalizacao(double orcamentario) const;
    bool executa(const std::function<void()> &corpo, bool geral);
    void fechaTipo();
    void inicializacao_dados();
    void verificaIntegracao();
    void agrupaSetores();
    void relataLotadosEmSecretaria();
    // The month's servants the kind's payrolls left out, counted by reason, into the summary.
    void relataDeixadosDeFora();
    void excluiCabecalhosSemVantagem();
    void carimbaControle();
    PedidoFechamento pedidoSelecao(int tipoFolha) const;
    // The run's reading of the request's tables, made on first use; nullptr when the statement selects.
    std::shared_ptr<JuncaoFechamento> juncao(const PedidoFechamento &pedido);
    double valorPessoal(const QString &campo) const;
    QString textoPessoal(const QString &campo) const;
    // An item of the totals with what does not change from servant to servant resolved once.
    struct ItemTotal;
    ItemTotal itemTotal(const QString &campo, const QString &item) const;
    void acumula(const ItemTotal &item);
    void relataSemClasse(const QString &item, const QString &primeiraSemArquivo);
    void progresso(const QString &texto, int modo, int valor);
    void falhaSemClasse();
    [[noreturn]] void interrompe();
    QString usuario() const;
    QString vinculosValidos(const QString &texto) const;
    QPair<QString, QString> orgaoUnidade(const QString &lotacao);

    TPrincipal &m_principal;
    sql::Connection &m_db;
    bool m_rodando = false;
    std::unique_ptr<Execucao> m_exec;
    const Grupo *m_grupoAtual = nullptr;
    // The selected servants, and the current one's row.
    LinhasFechamento m_linhas;
    qsizetype m_atual = -1;
    QVariantMap m_rescisao;
    QVariantMap m_pessoalTeste;
    // The registrations the current kind's payrolls took in.
    QSet<QString> m_aceitosDoTipo;
};

} // namespace krd
