// The selection state: what the selection window holds for the reports, documents and files it runs, as plain
// values in the groups the window keeps them (SelecaoPeriodo, FiltroSelecao, ...). The window fills one
// SelectionState from its controls in one place before it runs a report kind; reports and generators read
// only this object, the print settings (config_impressao.h) and the session, never a widget.
//
// Members keep the names of the window's controls and fields: a check box becomes a bool, an edit or a label
// its text, a radio group or combo its item index where the index is what is read, a memo its lines.
#pragma once

#include "selection/opcoes_listagens.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace krd::selection {

struct SelecaoPeriodo {
    QString ComboBoxMes;        // "JAN".."DEZ"
    int ComboBoxMesIndice = -1; // its item index
    QString ComboBoxMesImp;     // a second month code
    QString ComboBoxMesInicial, ComboBoxMesFinal;
    QString ComboBoxMesFolhaFreq, ComboBoxAno;
    QString MaskEditDiaINI, MaskEditDiaFIM; // "ddmmyyyy"
    QString NumeroMesSelecionado;           // "01".."12"
    QString NomeMesSelecionado;             // "JANEIRO".."DEZEMBRO"
    QString CodigoMesSelecionado;           // "1".."9", "A", "B", "C"
    QString NomeMesImpSelecionado, NumeroMesImpSelecionado;
    QString NomeMesFolhaFreq, NumeroMesFolhaFreq, MesFolhaFreq;
    QDate DataDiaINI, DataDiaFIM;
    QString Ano; // the working year, four digits
};

struct FiltroSelecao {
    bool CheckBoxEscola = false;
    QString EditEscola, LabelEsc;
    bool CKVinculo = false;
    QString EditVinculo;
    bool CKLotacao = false;
    QString EdLot;
    bool CKCargo = false;
    QString EdCargo;
    bool CKBoxFunc = false, CKLotMarc = false, CKCarMarc = false;
    QString CBFunM1, CBLotM1, CBCarM1;
    QString LabelFuncMarcados, LabelLotacoesMarcados, LabelCargosMarcados;
    bool CkContaCorrente = false;
    QString CBContaCor, LabelContaCor;
    bool CheckBoxDemissao = false;
    bool CheckBoxFunc_Indiv = false;
    QStringList MemoMat;
    QString CBQTDInd;
    int RadioGroupMatUnica = 0;
    QStringList MemoCondicoes;
    QString DescricaoEscolaFiltro, DescricaoLotacaoFiltro, DescricaoCargoFiltro;
    QString CodigoSecretariaFiltro, CodigoSetorFiltro;
    QString VinculosAnteriores;
    bool CheckBoxDadosSercretarias = false;
    QString ComboBoxSecretarias;
};

struct CondicoesFiltro {
    QString CondicaoFiltroDemissao, CondicaoFiltroEscola, CondicaoFiltroVinculo, CondicaoFiltroLotacao,
        CondicaoFiltroCargo, CondicaoFiltroLotacaoMarca, CondicaoFiltroCargoMarca,
        CondicaoFiltroFuncionarioMarca, CondicaoFiltroConta, CondicaoFiltroRescisao, CondicaoFiltroExtra,
        CondicaoFiltroPagamento, CondicaoFiltroCPF;
    QString CondicaoSelecao, SQLSelecao, SQLColunasPessoal, SQLColunas, SQLColunasVirgula, SQLSemCondicao;
    QString CondicaoMatriculas, MatriculasSelecionadas, SQLFolha13;
};

struct OpcoesRelatorio {
    int Tag = 0; // the report sub-kind
    int RG_OrdemImp = 0; // RG_OrdemImp_ListPagtoQuit: 0 by department, 1 by school
    int RadioGroupordem_boletimfreq = 0; // attendance list: 0 by department, 1 by school, 2 general
    bool CheckBoxTrocaMatricula = false;
    bool CheckBoxTrocaMatricula_FichaPessoal = false;
    // Dependants declarations: the servant's document shown ("Carteira de Trabalho", "C.P.F.", "Identidade",
    // "Título de eleitor"); thicker rules for a laser printer (also the record card).
    QString ComboBoxCampos;
    bool CK_Imp_Laser = false;
    // Income statement: its text file (folder and plain file name), the registrations declared apart, the
    // daily allowances added to the expense allowances.
    bool CheckBoxArquivo = false;
    QString EditPastaArquivoDec, EditNomeArquivoDec;
    bool CK_DescMatAgrg = false;
    double ValorDiariasDeclaracao = 0;
    int RG_TipoResumo_Folha = 0, RG_TipoResumo_13o = 0;
    int EdicaoFolha = 0; // payroll sheet: 0 regular, 1 salary advance (the report's Tag)
    bool Ck_ArqExcel_Folha = false, Ck_ArqExcelSec_Folha = false; // payroll summary workbook rows
    // Sheet by budget allocation: the final summary; 13th-salary sheets: the guide names the department, the
    // first instalment by department (0) or general (1), the instalment's name, the month in the title.
    bool RBFolha_ResumoFinal = false, CheckBox_PorSetor_Folha_13o = false, CheckBoxMes_13o = false;
    int RadioGroupAdianta_13o = 0;
    QString ComboBoxParc_13o;
    std::array<QString, 3> CamposListaEventos;
    double ValorAdicionalRendimentos = 0;
    int DivisorCalcFerias = 0;
    QString TituloCalcFerias, MesAniversario;
    double FatorFichaFinanceira = 0;
    // Payslips: the 13th-salary instalment (its text begins the advance's line; 0 the advance, 1 the
    // balance), what the contributor's receipt declares (0 REMUNTOT, 1 LIQUIDO), the text-mode payslips with
    // the stub on the right.
    QString ComboBoxParc13_CompPagtos;
    int Parcela13 = 0;
    int RadioGroupTipoPagto_CompPagtos = 1;
    bool ck_contch_matcanhotodireito_comppagto = false;
};

// The bank-file page: the paying account of the monthly file and its "13" twins (13th salary and its
// advance), and what every credit file of the page takes. Texts as typed; the generators check them before
// any file exists. Dates DDMMYYYY.
struct OpcoesArquivosBanco {
    QStringList MemoDirf;
    // The DIRF page: calendar year, first (0) or rectifying (1) declaration, the declarant's nature (its first
    // character is written), the person responsible and the declarant, the receipt being rectified, and the
    // income threshold (a number typed, "1.234,56") that also declares servants without tax withheld.
    QString MaskEditAno_Calendario;
    QString Memo_ValRendAcima_DIRF;
    bool RBACIMA_DIRF = false;
    int RadioGroupTipoDirf = 0;
    QString ComboBoxNatureza_Dirf, MaskEditCPFRESP, MaskEditNumrecibo, MaskEditCPFDeclarante,
        MaskEditNomeDeclarante, MaskEditFoneDeclarante, MaskEditRamalDeclarante, MaskEditFaxDeclarante,
        MaskEditEmailDeclarante;
    QString EditPastaArquivoDirf, EditNomeArquivoDirf; // the DIRF file written (as the bank file's pair)
    QString OpcaoArquivoBanco; // the format chosen on the page (kFormatosBanco of the bank files)
    int TipoFolhaBanco = 0;    // 0 monthly net pay, 1 13th salary, 2 13th-salary advance
    QString MaskEditCodBancoPAGTOonline, MaskEditCodAgenciaPAGTOonline, MaskEditContacorrentePAGTOonline,
        LabelNomeBanco;
    QString MaskEditCodBancoPAGTOonline13, MaskEditCodAgenciaPAGTOonline13,
        MaskEditContacorrentePAGTOonline13, LabelNomeBanco13;
    QString MaskEditDigitoContaPAGTOonline; // check digit of the paying account (bank 104 writes it apart)
    QString MaskEditConvenioPAGTOonline, MaskEditRemessaPAGTOonline, MaskEditDataArquivoPAGTOonline,
        MaskEditDataPagtoPAGTOonline, MaskEditCompromissoPAGTOonline, MaskEditTransmissaoPAGTOonline;
    QString ComboBoxTipo;    // the file's kind for the bank ("Teste", "Produção")
    QString TipoCreditoBB;   // "1": the Banco do Brasil file's alternative credit codes; else "0"
    QString MaskEditTipoPag; // the 120-column 13th-salary files' payment kind (two digits; blank is "00")
    // The FPG payment file (bank 035): agreement and remittance (the advance takes the "13" twins), service
    // code, payment and end dates (DDMMYYYY), and how a servant is identified: RadioGroupDigito 0 the
    // identifier and its check digit apart, 1 together; RadioGroupTipo_PagtoonLine 0 registration, 1 account
    // (the 13th-salary and advance files take the "13" twins).
    QString MaskEditConvenioPAGTOBEC, MaskEditRemessaPAGTOBEC, MaskEditConvenioPAGTOBEC13,
        MaskEditRemessaPAGTOBEC13;
    QString MaskEditCodServPPAGTOBEC, MaskEditDataPagtoPAGTOBEC, MaskEditFimPAGTOBEC;
    int RadioGroupDigito = 0, RadioGroupTipo_PagtoonLine = 0, RadioGroupDigito13 = 0,
        RadioGroupTipo_PagtoonLine13 = 0;
    // The registration files: the process number, the three lists of bond codes ("12", "3"), the MCIF460
    // sector code and its digit. The payslip files: the header's reference complement (two digits), the
    // 13th-salary instalment's text ("1a. PARCELA") and the four message lines.
    QString MaskEditProcesso, EditVinculosGrupo1, EditVinculosGrupo2, EditVinculosGrupo3, MaskSETEXCADBB,
        MaskDIGSETEXCADBB;
    QString MaskEditComplementoReferencia, ComboBoxParc13;
    QString MaskEditMen1STL, MaskEditMen2STL, MaskEditMen3STL, MaskEditMen4STL;
    // The file written: a folder outside the database folder and a plain file name.
    QString EditPastaArquivoBanco, EditNomeArquivoBanco;
};

// The payment lists by bank: the payroll page's controls (the month's list) and the bank-list page's (the
// 13th-salary list), as typed; the dates DDMMYYYY, the agency "9999-9".
struct OpcoesListaBanco {
    QString MaskEditCodBanco_Folha, MaskEditCodAgencia_Folha, MaskEditContacorrente_Folha,
        MaskEditDataArquivo_Folha, MaskEditDataPagto_Folha;
    bool CheckBoxSepLotacao_Folha = false, CheckBoxAsGestor_Folha = false, CheckBoxProtocolo_Folha = false;
    QString MaskEditCodBanco_ListBanco, MaskEditCodAgencia_ListBanco, MaskEditContacorrente_ListBanco,
        MaskEditDataArquivo_ListBanco, MaskEditDataPagto_ListBanco;
    bool CheckBoxSepLotacao_ListBanco13 = false, CheckBoxAsGestor_ListBanco = false,
         CheckBoxProtocolo_ListBanco = false, CheckBoxPorCPF_ListBanco = false;
};

struct OpcoesArquivoSIM {
    QString EditCodMunicipio;
    QString EditVERSAOORCAMENTO;
    int Radio_TIPOFOLHA = 0;
    QString PastaDestinoSIM; // the folder that receives copies of the finished files; empty: none
    bool Check_ERROS = false, Check_AVISOS = false;
    bool Check_ULTDIA = false;      // payroll emission date: the month's last day
    bool Check_FOLHANORMAL = false; // every payroll declared as the normal one ("AN")
    int QtdErrosCritica = 0;
    QString PastaTabelasSIM; // the folder of the court's SIM tables (the tables' run)
};

struct OpcoesArquivosTribunal {
    std::array<QString, 14> ArquivosSagres; // the fourteen SAGRES file names, "..01.TXT" to "..14.TXT"
    std::array<bool, 14> CBoxSagres{};      // which of them are made (CBoxLegislacaRJ .. CBoxDesconto)
    QString MemoCaminhoSAGRES;              // their folder
    int rgSelecao = 0;                      // 0 every row not marked "#N/TCM#"; 1 only those marked "/SAGRES"
    bool Check_ERROS_Sagres = true, Check_AVISOS_Sagres = true;
    // The law that approved the court's personnel annex: its number, day, month and year.
    QString MaskEdit_TRIBMARANH_LEI, MaskEdit_TRIBMARANH_LEI_1, MaskEdit_TRIBMARANH_LEI_2, MaskEdit_TRIBMARANH_LEI_3;
};

// The SEFIP page: the collection options, the company codes and the file written (a folder outside the
// database folder and a plain file name). Texts as typed; the generator checks them before any file exists.
// Dates DDMMYYYY.
struct OpcoesSEFIP {
    bool Check_ERROS_SEFIP = true, Check_AVISOS_SEFIP = true;
    QString MaskEditNomeRespSEFIP; // the contact
    QString CBCodRecSEFIP;         // the collection code's item ("115 - ...")
    int RGIndRecSEFIP = 0;         // FGTS collection: 0 on time, 1 late
    int RGIndRecINSSSEFIP = 0;     // social-security collection: 0 on time, 1 late
    int RGIndRec13oSEFIP = 0;      // 1: the 13th salary is declared
    int CBTIPO13SEFIP = 0;         // 0, 1 advance; 2 final instalment; 3 whole 13th; 4 the 13th competence
    QString MaskEditDTRecSEFIP, MaskEditDTRecINSSSEFIP;
    QString MaskEditCOD_CNAE_SEFIP, MaskEditAliqRAT, MaskEditCOD_FPASGPS_SEFIP, MaskEditCOD_GPS_SEFIP;
    QString MemoCaminhoSEFIP, EditSEFIP;
};

// Who produces the federal files for the entity (an accountant or a firm): settings of the installation,
// shown and changed on the MANAD and RAIS pages. Texts as typed; the date DDMMYYYY.
struct ResponsavelArquivos {
    QString nome, cargo, data, cnpj, razaoSocial, logradouro, numero, complemento, bairro, cep, codigoMunicipio,
        municipio, uf, ddd, fone, fax, email;
    bool operator==(const ResponsavelArquivos &) const = default;
};

// The MANAD page: the period's first and last month ("JAN".."DEZ"), whether the 13th salary goes in and the
// file written (a folder outside the database folder and a plain file name).
struct OpcoesMANAD {
    QString ComboBox_MesInicioMANAD, ComboBox_MesFimMANAD;
    bool CheckBox_Gerar13 = false;
    QString MemoCaminhoMANAD, EditMANAD;
    ResponsavelArquivos responsavel;
};

// The RAIS page: the base month ("JAN".."DEZ"), the union's CNPJ as typed and the file written.
struct OpcoesRAIS {
    QString ComboBox_MesBaseRAIS, MaskEdit_CNPJGerarRais;
    QString MemoCaminhoRAIS, EditRAIS;
    ResponsavelArquivos responsavel;
};

// The SIAI page: the period (item k: months 1 to 2(k+1)), a regeneration, the critique listing and the file
// written (a folder outside the database folder and a plain file name).
struct OpcoesSIAI {
    int COMB_COMP_SIAI = 0;
    bool CheckBox_REGERA = false;
    bool Check_ERROS_SIAI = true, Check_AVISOS_SIAI = true;
    QString MemoCaminhoSIAI, Edit_NomeSiai;
};

// The eContas page: the four-month period (item 0, 1, 2), the header's typed codes, the original (0) or
// rectifying (1) delivery, the payment date of each month of the period (DDMMYYYY), the events counted as
// function bonus, the critique listing and the file written.
struct OpcoesEContas {
    int ComboBoxCompECONTAS = 0;
    QString EditVERSAOORCAMENTOECONTAS, EditCodMunicipioECONTAS, EditCodOrgaoRespECONTAS;
    int RGRetificadoraEContas = 0;
    QString MaskEditDataPagtoEcontas, MaskEditDataPagtoEcontas2, MaskEditDataPagtoEcontas3,
        MaskEditDataPagtoEcontas4;
    QString MaskEditGratific;
    bool Check_ERROS_ECONTAS = true, Check_AVISOS_ECONTAS = true;
    QString MemoCaminhoECONTAS, EditEcontas;
};

struct EventoSelecionado {
    QString EditProcEventoCodigo, EditProcEventoDesc, EditProcEventoPerc;
};

// The Office document kinds: the template typed by the operator and how a contract's period is obtained.
struct OpcoesDocumento {
    QString EditNomeArq;     // the template, a name inside the documents folder
    int RadioGroupOpcao = 0; // 0: the period typed (DataDiaINI..DataDiaFIM); 1: admission (or today) + days
    QString MaskEditDias;    // the contract's length in days (item 1)
    QString EditEvento;      // receipts: the event code, as typed
    QString EditMarca;       // receipts: the mark that ends the dependant's note
    QString MaskEditDataRec; // receipts: the receipt date as typed
    QDate DataRecibo;        // ... and as a date (invalid when the text is not a date)
    QString EditAno;         // vacation documents: the vacation year, as typed
    int ComboBoxMes_Ferias = -1; // ... and the vacation month's item (0 = January; -1 none)
    // Acts, daily-allowance acts and declarations of a trip.
    QString Editnumprot_port;               // the act's number (acts); empty: each servant's own act
    QString EditNo_Port;                    // the act's number (allowance acts and declarations)
    QString MaskEditIniSaidaPort;           // the act's date as typed
    QDate DataPortaria;                     // ... as a date (invalid when the text is not a date)
    QString MaskEditSaida, MaskEditRetorno; // departure and return as typed
    QDate DataSaida, DataRetorno;           // ... as dates
    QString MemoQtd, Memo_ValDiaria;        // number of allowances and the value of one, as typed
    QString MemoMot_Diaria;                 // the reason (lines joined by line breaks)
    QString LabelTotal;                     // the total as shown
    std::optional<double> TotalDiarias;     // number x value; none when either is not a number
};

struct SelectionState {
    QString TipoRelatorio;
    SelecaoPeriodo periodo;
    FiltroSelecao filtro;
    CondicoesFiltro condicoes;
    OpcoesRelatorio opcoes;
    OpcoesListagens listagens;
    OpcoesArquivosBanco banco;
    OpcoesListaBanco listaBanco;
    OpcoesArquivoSIM sim;
    OpcoesArquivosTribunal tribunal;
    OpcoesSEFIP sefip;
    OpcoesMANAD manad;
    OpcoesRAIS rais;
    OpcoesSIAI siai;
    OpcoesEContas econtas;
    EventoSelecionado evento;
    OpcoesDocumento documento;
    QStringList NomesVinculos; // the names of bond codes "1".."9"
    int QtdRegistrosSelecao = 0;
};

// ---- Routines of the window that need no widget ----

// The fourteen SAGRES file names of a month: "PB" + month number + characters 3-4 of the year + "01.TXT" ..
// "14.TXT" (March 2024: "PB032401.TXT" ...).
std::array<QString, 14> MONTA_SAGRES(const QString &numeroMes, const QString &ano);

// The characters in reverse order (texts longer than 255 characters are cut to 255 first).
QString InverteTexto(const QString &texto);

// Characters per line of the user-defined listing for the line kind (0 narrow, 1 wide) and the font item;
// -1 for an item outside the table (the label is left as it is).
int calclula_qtdcarc(int tipo, int fonte);

// The SIM defaults of an entity: the court code follows "TCM=" in the entity note (empty when the note has no
// such marker, which the caller warns about), the budget version is the year + "00", the entity kind 1 for a
// chamber ("#CAMARA#" in the note, or "CAMARA" in the description upper-cased in the letters a to z only).
struct SimDefaults {
    QString codigoMunicipio;
    bool semMarcador = false;
    QString versaoOrcamento;
    int tipoFolha = 0;
};
SimDefaults CarregaPadroesSIM(const QString &obs, const QString &descricaoEntidade, const QString &ano);

// The summary of the active filters and the filter descriptions. The department and position rows are the
// ones the pickers left current (CODIGO and DESCRICAO, CODIGO and CARGO); empty when none.
struct RegistryRow {
    QString codigo;
    QString descricao;
};
// Rewrites MemoCondicoes, the three descriptions and the secretaria/sector codes of `f`; unticks
// CheckBoxFunc_Indiv when any filter is ticked, and clears the typed registrations when it is not ticked.
void VerificarPes(FiltroSelecao &f, const RegistryRow &lotacao, const RegistryRow &cargo);

// The progress of a generation: the gauge and the message panel.
struct Progress {
    bool visivel = false;
    int maximo = 100;
    int posicao = 0;
    QString mensagem;
};
// InteracaoVisual: applies a mode (0 to 5) to the progress; any other mode changes nothing.
void InteracaoVisual(Progress &p, const QString &texto, int modo, int valor, int qtdRegistrosSelecao);

// The text the shell's result code of an "open" stands for; empty for the codes that show nothing.
QString execFileErrorText(int codigo);

// The month name and number of a month code ("MAR" → "MARÇO", "03"); empty for anything else.
QString monthName(const QString &codigo);
QString monthNumber(const QString &codigo);
// "1".."9", "A", "B", "C".
QString monthCode(const QString &codigo);

} // namespace krd::selection
