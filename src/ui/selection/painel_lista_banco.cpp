// The selection window's page of the payment lists by bank: the month's list reads the payroll controls
// ("_Folha"), the 13th-salary list the bank-list controls ("_ListBanco") and its payroll (13th salary, Tag 7;
// advance, Tag 6). Read into SelectionState::listaBanco; the report reads nothing else.
#include "ui/selection/frm_selecao_relatorios.h"

#include "files/bank/lista_pagamento_banco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Gives the control its object name and returns it unchanged, so the result can be stored directly
// through the member addresses used below.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

// Builds two pages with the same eight controls through one lambda, then adds two more rows to the
// 13th-salary page. Both pages sit one under the other in the group box, and
// mostraPainelListaBanco decides which is seen. It must run before the other two methods of the
// page, which use the pointers it sets.
void TFrm_SelecaoRelatorios::montaPainelListaBanco(QVBoxLayout *layout)
{
    PanelListagPagBanco = nomeado(new QGroupBox(QStringLiteral("Listagem de Pagamento por Banco"), this),
                                  "PanelListagPagBanco");
    auto *v = new QVBoxLayout(PanelListagPagBanco);
    // Carries the addresses of the member pointers, so the lambda can store the new controls in
    // them. The entries of nomes follow the order of the fields: 0 to 4 are the edits from banco
    // to dataPagamento, 5 to 7 the checkboxes separa, gestor and protocolo. Swapping two names
    // would mislabel controls without a compile error.
    struct Controles {
        QLineEdit **banco, **agencia, **conta, **dataArquivo, **dataPagamento;
        QCheckBox **separa, **gestor, **protocolo;
        const char *nomes[8];
    };
    // painel is a reference to the pointer, so the call itself sets m_listaBancoFolha or
    // m_listaBanco13.
    auto pagina = [this, v](QWidget *&painel, const Controles &c) {
        painel = new QWidget(PanelListagPagBanco);
        auto *f = new QFormLayout(painel);
        // The page already lies inside the group box's own margins; without this it would be
        // indented twice.
        f->setContentsMargins(0, 0, 0, 0);
        // Captures the value of painel, so it has to be defined after the page widget has been
        // created.
        auto edit = [painel](const char *nome, const QString &dica) {
            auto *e = nomeado(new QLineEdit(painel), nome);
            e->setPlaceholderText(dica);
            return e;
        };
        *c.banco = edit(c.nomes[0], QStringLiteral("999"));
        (*c.banco)->setMaxLength(3);
        *c.agencia = edit(c.nomes[1], QStringLiteral("9999-9"));
        *c.conta = edit(c.nomes[2], QString());
        *c.dataArquivo = edit(c.nomes[3], QStringLiteral("DDMMAAAA"));
        *c.dataPagamento = edit(c.nomes[4], QStringLiteral("DDMMAAAA"));
        *c.separa = nomeado(new QCheckBox(QStringLiteral("Separar por lotação"), painel), c.nomes[5]);
        *c.gestor = nomeado(new QCheckBox(QStringLiteral("Assinaturas dos gestores"), painel), c.nomes[6]);
        *c.protocolo =
            nomeado(new QCheckBox(QStringLiteral("Sem a carta de autorização ao banco"), painel), c.nomes[7]);
        f->addRow(QStringLiteral("Banco"), *c.banco);
        f->addRow(QStringLiteral("Agência debitada"), *c.agencia);
        f->addRow(QStringLiteral("Conta corrente debitada"), *c.conta);
        f->addRow(QStringLiteral("Data do arquivo"), *c.dataArquivo);
        f->addRow(QStringLiteral("Data do crédito"), *c.dataPagamento);
        f->addRow(*c.separa);
        f->addRow(*c.gestor);
        f->addRow(*c.protocolo);
        v->addWidget(painel);
        // Returned so that the caller can add rows to the form; the monthly page needs none and
        // ignores it.
        return f;
    };
    pagina(m_listaBancoFolha,
           {&MaskEditCodBanco_Folha,
            &MaskEditCodAgencia_Folha,
            &MaskEditContacorrente_Folha,
            &MaskEditDataArquivo_Folha,
            &MaskEditDataPagto_Folha,
            &CheckBoxSepLotacao_Folha,
            &CheckBoxAsGestor_Folha,
            &CheckBoxProtocolo_Folha,
            {"MaskEditCodBanco_Folha", "MaskEditCodAgencia_Folha", "MaskEditContacorrente_Folha",
             "MaskEditDataArquivo_Folha", "MaskEditDataPagto_Folha", "CheckBoxSepLotacao_Folha",
             "CheckBoxAsGestor_Folha", "CheckBoxProtocolo_Folha"}});
    // The form is kept this time because the C.P.F. checkbox and the payroll choice exist for this
    // list alone. The call also sets m_listaBanco13, which both controls take as parent, so it
    // must come before them.
    QFormLayout *f13 =
        pagina(m_listaBanco13, {&MaskEditCodBanco_ListBanco,
                                &MaskEditCodAgencia_ListBanco,
                                &MaskEditContacorrente_ListBanco,
                                &MaskEditDataArquivo_ListBanco,
                                &MaskEditDataPagto_ListBanco,
                                &CheckBoxSepLotacao_ListBanco13,
                                &CheckBoxAsGestor_ListBanco,
                                &CheckBoxProtocolo_ListBanco,
                                {"MaskEditCodBanco_ListBanco", "MaskEditCodAgencia_ListBanco",
                                 "MaskEditContacorrente_ListBanco", "MaskEditDataArquivo_ListBanco",
                                 "MaskEditDataPagto_ListBanco", "CheckBoxSepLotacao_ListBanco13",
                                 "CheckBoxAsGestor_ListBanco", "CheckBoxProtocolo_ListBanco"}});
    CheckBoxPorCPF_ListBanco =
        nomeado(new QCheckBox(QStringLiteral("C.P.F. no lugar da conta"), m_listaBanco13),
                "CheckBoxPorCPF_ListBanco");
    f13->addRow(CheckBoxPorCPF_ListBanco);
    ComboBoxPagamento_ListBanco = nomeado(new QComboBox(m_listaBanco13), "ComboBoxPagamento_ListBanco");
    // The order matters: lePainelListaBanco turns index 1 into Tag 6 and any other index into Tag
    // 7.
    ComboBoxPagamento_ListBanco->addItems(
        {QStringLiteral("13º salário"), QStringLiteral("Adiantamento do 13º salário")});
    // Inserted at row 0 so that the choice of payroll stands above the bank, although it is
    // created last.
    f13->insertRow(0, QStringLiteral("Pagamento"), ComboBoxPagamento_ListBanco);
    layout->addWidget(PanelListagPagBanco);
    PanelListagPagBanco->hide(); // shown by its kinds
}

// The group box appears for either kind, and inside it each page follows its own kind. For any
// other kind all three are hidden.
void TFrm_SelecaoRelatorios::mostraPainelListaBanco()
{
    const bool mensal = TipoRelatorio == QLatin1String(krd::files::bank::kListaPagamentoBancoKind);
    const bool decimo = TipoRelatorio == QLatin1String(krd::files::bank::kListaPagamentoBanco13Kind);
    PanelListagPagBanco->setVisible(mensal || decimo);
    m_listaBancoFolha->setVisible(mensal);
    m_listaBanco13->setVisible(decimo);
}

// Copies both pages whatever the kind, so the fields of the page not shown arrive as well and the
// reader must choose by suffix. The Tag at the end is different: it is overwritten for the
// 13th-salary list alone, with 6 for the advance and 7 otherwise. For other kinds the value
// already in e.opcoes is left as it was.
void TFrm_SelecaoRelatorios::lePainelListaBanco(krd::selection::SelectionState &e) const
{
    krd::selection::OpcoesListaBanco &l = e.listaBanco;
    l.MaskEditCodBanco_Folha = MaskEditCodBanco_Folha->text();
    l.MaskEditCodAgencia_Folha = MaskEditCodAgencia_Folha->text();
    l.MaskEditContacorrente_Folha = MaskEditContacorrente_Folha->text();
    l.MaskEditDataArquivo_Folha = MaskEditDataArquivo_Folha->text();
    l.MaskEditDataPagto_Folha = MaskEditDataPagto_Folha->text();
    l.CheckBoxSepLotacao_Folha = CheckBoxSepLotacao_Folha->isChecked();
    l.CheckBoxAsGestor_Folha = CheckBoxAsGestor_Folha->isChecked();
    l.CheckBoxProtocolo_Folha = CheckBoxProtocolo_Folha->isChecked();
    l.MaskEditCodBanco_ListBanco = MaskEditCodBanco_ListBanco->text();
    l.MaskEditCodAgencia_ListBanco = MaskEditCodAgencia_ListBanco->text();
    l.MaskEditContacorrente_ListBanco = MaskEditContacorrente_ListBanco->text();
    l.MaskEditDataArquivo_ListBanco = MaskEditDataArquivo_ListBanco->text();
    l.MaskEditDataPagto_ListBanco = MaskEditDataPagto_ListBanco->text();
    l.CheckBoxSepLotacao_ListBanco13 = CheckBoxSepLotacao_ListBanco13->isChecked();
    l.CheckBoxAsGestor_ListBanco = CheckBoxAsGestor_ListBanco->isChecked();
    l.CheckBoxProtocolo_ListBanco = CheckBoxProtocolo_ListBanco->isChecked();
    l.CheckBoxPorCPF_ListBanco = CheckBoxPorCPF_ListBanco->isChecked();
    // The 13th-salary list: 7 the 13th salary, 6 its advance.
    if (TipoRelatorio == QLatin1String(krd::files::bank::kListaPagamentoBanco13Kind))
        e.opcoes.Tag = ComboBoxPagamento_ListBanco->currentIndex() == 1 ? 6 : 7;
}
