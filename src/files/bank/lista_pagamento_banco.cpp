/*
 * Builds and previews the bank payment list, monthly or for the 13th salary. executa() reads the
 * servants, sorts them by department and hands them to adiciona(), which keeps the full line in
 * m_linhas and puts only its index and group key in the dataset the report walks. While printing,
 * the detail band adds to running counters, the footer moves them into the group figures, and the
 * child bands under it use those for the letter and signatures. The form therefore depends on
 * sorted input and on the footer's handler running before those of its child bands.
 */
#include "files/bank/lista_pagamento_banco.h"

#include "common/messages.h"
#include "common/numberformat.h"
#include "common/text.h"
#include "data/tablenames.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"
#include "reports/preview.h"

#include <QRegularExpression>

#include <algorithm>

namespace krd::files::bank {

namespace {

constexpr double kLargura = 717;

// Characters 4-6 of the department filter: "000" or nothing means a whole secretaria or no department.
bool semSetor(const QString &edLot)
{
    // "012000" gives "000" and "012" gives nothing, so both count as having no department, while
    // "012005" gives "005" and counts as having one.
    const QString setor = edLot.trimmed().mid(3, 3);
    return setor.isEmpty() || setor == QLatin1String("000");
}

QString soDigitosDe(QString t)
{
    // A date typed as "31/12/2024" becomes "31122024"; the display masks put the separators back
    // when the value is printed.
    t.remove(QRegularExpression(QStringLiteral("\\D")));
    return t;
}

ControlesLista controlesDe(const selection::OpcoesListaBanco &o, bool decimo)
{
    ControlesLista c;
    if (decimo) {
        // The values are matched to ControlesLista by position, five strings and then four flags.
        // Two fields of the same type swapped here or in the struct would still compile, so keep
        // both orders together.
        c = {o.MaskEditCodBanco_ListBanco,      o.MaskEditCodAgencia_ListBanco,
             o.MaskEditContacorrente_ListBanco, o.MaskEditDataArquivo_ListBanco,
             o.MaskEditDataPagto_ListBanco,     o.CheckBoxSepLotacao_ListBanco13,
             o.CheckBoxAsGestor_ListBanco,      o.CheckBoxProtocolo_ListBanco,
             o.CheckBoxPorCPF_ListBanco};
    } else {
        // The payroll page supplies no choice of listing by CPF, so the last flag is fixed at
        // false and the monthly list shows the account.
        c = {o.MaskEditCodBanco_Folha,    o.MaskEditCodAgencia_Folha, o.MaskEditContacorrente_Folha,
             o.MaskEditDataArquivo_Folha, o.MaskEditDataPagto_Folha,  o.CheckBoxSepLotacao_Folha,
             o.CheckBoxAsGestor_Folha,    o.CheckBoxProtocolo_Folha,  false};
    }
    c.banco = c.banco.trimmed();
    // The agency and dates as the masks hold them: digits only.
    c.agencia = soDigitosDe(c.agencia);
    c.dataArquivo = soDigitosDe(c.dataArquivo);
    c.dataPagamento = soDigitosDe(c.dataPagamento);
    c.conta = c.conta.trimmed();
    return c;
}

} // namespace

AssinaturasLista AssinaturasLista::carrega(sql::Connection &db, const QString &entidade, const QString &mes)
{
    AssinaturasLista a;
    // An entity with no row leaves its signers empty, which preencheAssinaturas() later treats as
    // nothing to sign.
    const sql::Result e = db.select(
        QStringLiteral("SELECT RODAPE1A, RODAPE1B, RODAPE2A, RODAPE2B FROM \"KRDD9903.DBF\" Entidade "
                       "WHERE Entidade.CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), entidade}});
    if (!e.rows.isEmpty()) {
        const QVariantList &l = e.rows.first();
        a.entidade = {{l.value(0).toString().trimmed(), l.value(1).toString().trimmed()},
                      {l.value(2).toString().trimmed(), l.value(3).toString().trimmed()}};
    }
    const QString lotacoes = AjustaNomeTabelas(QStringLiteral("KRDDXX06.MMM"), entidade, mes);
    // The departments' table belongs to one entity and month and may not exist; the map then stays
    // empty and the entity's signers stand. Keys are trimmed because they are looked up with the
    // trimmed LOTACAO of a line, and if a code occurs twice the later row replaces the earlier.
    if (kinds::existeArquivo(db.folder(), lotacoes)) {
        const sql::Result r =
            db.select(QStringLiteral("SELECT CODIGO, ASSINA1A, ASSINA1B, ASSINA2A, ASSINA2B FROM \"") +
                      lotacoes + QStringLiteral("\" Lotacao"));
        for (const QVariantList &l : r.rows)
            a.lotacoes.insert(l.value(0).toString().trimmed(),
                              {l.value(1).toString().trimmed(), l.value(2).toString().trimmed(),
                               l.value(3).toString().trimmed(), l.value(4).toString().trimmed()});
    }
    return a;
}

QStringList cartaProtocolo(const ControlesLista &c, int quantidade, double total)
{
    // The count is padded with zeros, so 12 prints as "000012". The amount is padded on the left
    // to 11 characters: one of 8 characters gets three spaces, and a longer one is printed whole,
    // since rightJustified() does not cut here.
    return {
        QStringLiteral("          SOLICITAMOS  E  AUTORIZAMOS A LIBERAÇÃO  PARA  PROCESSAMENTO  DO"),
        QStringLiteral("ARQUIVO  GERADO  PELO PROGRAMA  APLICATIVO,  TRANSMITIDO   ELETRÔNICAMENTE"),
        QStringLiteral("EM ") + reports::formataMascara(QStringLiteral("99/99/9999;0;_"), c.dataArquivo) +
            QStringLiteral(" CONTENDO ") + formatFloat(u"000000", quantidade) +
            QStringLiteral(" LANÇAMENTOS, NO VALOR TOTAL DE R$") +
            formatFloat(u"####,##0.00", total).rightJustified(11),
        QStringLiteral("COM DATA DE CRÉDITO EM ") +
            reports::formataMascara(QStringLiteral("99/99/9999;0;_"), c.dataPagamento) +
            QStringLiteral(", EM FAVOR DOS ACIMA RELACIONADOS."),
        QStringLiteral("PREFIXO DA AGÊNCIA.......:") +
            reports::formataMascara(QStringLiteral("0000\\-0;0;_"), c.agencia),
        QStringLiteral("CONTA CORRENTE DEBITADA..:") + c.conta,
    };
}

TRelListPagtoBanco::TRelListPagtoBanco(const selection::SelectionState &estado, reports::DadosRelatorio dados,
                                       AssinaturasLista assinaturas)
    : TRelListPagtoBanco(estado, std::move(dados), std::move(assinaturas), false)
{
}

TRelListPagtoBanco13A::TRelListPagtoBanco13A(const selection::SelectionState &estado,
                                             reports::DadosRelatorio dados, AssinaturasLista assinaturas)
    : TRelListPagtoBanco(estado, std::move(dados), std::move(assinaturas), true)
{
}

// Both public constructors end here and differ only in `decimo`, which selects the report name,
// the page's controls and the captions. `dados` and `assinaturas` have been moved from by the time
// the body runs, so it must read m_dados and m_assinaturas instead.
TRelListPagtoBanco::TRelListPagtoBanco(const selection::SelectionState &estado, reports::DadosRelatorio dados,
                                       AssinaturasLista assinaturas, bool decimo)
    : TRel_Geral(decimo ? QStringLiteral("RelListPagtoBanco13A") : QStringLiteral("RelListPagtoBanco")),
      Qry_Pessoal(QStringLiteral("Qry_Pessoal")), m_estado(estado), m_dados(std::move(dados)),
      m_assinaturas(std::move(assinaturas)), m_decimo(decimo),
      m_controles(controlesDe(estado.listaBanco, decimo))
{
    using reports::rotulo;
    const int tag = estado.opcoes.Tag;
    title = QStringLiteral("Listagem de Pagamento por Banco");
    // The dataset carries no servant data. INDICE is the position of the line in m_linhas, and
    // GRUPO is the value whose change starts a new department.
    Qry_Pessoal.addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    Qry_Pessoal.addFieldDef(QStringLiteral("GRUPO"), ds::FieldType::String, 20);
    Qry_Pessoal.createDataSet();
    dataSet = &Qry_Pessoal;

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 60;
    QRLabelEmpresa =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 0, 600, 16, m_dados.nomeEntidade);
    QRLabelEmpresa->font.bold = true;
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelPag"), 620, 0, 40, 16, QStringLiteral("Pág.:"));
    QRLabelNum_Pag =
        rotulo(PageHeaderBand1, QStringLiteral("QRLabelNum_Pag"), 660, 0, kLargura - 660, 16, {}, true);
    QString titulo = QStringLiteral("LISTAGEM DE PAGAMENTO POR BANCO - ");
    // Tag matters only for the 13th-salary form, where 6 means the advance and any other value
    // gets the 13th-salary title; executa() lets only 6 and 7 through to it.
    titulo += !decimo    ? estado.periodo.NomeMesSelecionado + QLatin1Char('/') + estado.periodo.Ano
              : tag == 6 ? QStringLiteral("ADIANTAMENTO DO 13º SALÁRIO / ") + estado.periodo.Ano
                         : QStringLiteral("13º SALÁRIO / ") + estado.periodo.Ano;
    QRLabelMes_Ano = rotulo(PageHeaderBand1, QStringLiteral("QRLabelMes_Ano"), 0, 20, kLargura, 16, titulo);
    QRLabelMes_Ano->font.bold = true;
    QRLabelMes_Ano->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelSecretaria = rotulo(PageHeaderBand1, QStringLiteral("QRLabelSecretaria"), 0, 40, kLargura, 16);
    QRLabelSecretaria->font.bold = true;

    // The headings use the same left positions as the detail labels below (0, 72, 325, 372, 435
    // and 597), and the footer total also starts at 597. Moving a column means changing each of
    // these, and the last one takes the width left over, 717 - 597 = 120.
    ColumnHeaderBand1 = addBand(report::BandType::ColumnHeader, 20, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->frame.top = ColumnHeaderBand1->frame.bottom = true;
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelTitMatricula"), 0, 2, 70, 16,
           QStringLiteral("MATRÍCULA"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelTitNome"), 72, 2, 250, 16, QStringLiteral("NOME"));
    QRLabelBanco1 =
        rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelBanco1"), 325, 2, 45, 16, QStringLiteral("BANCO"));
    rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelTitAgencia"), 372, 2, 60, 16, QStringLiteral("AGÊNCIA"));
    QRLabelTitConta =
        rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelTitConta"), 435, 2, 150, 16,
               decimo && m_controles.porCpf ? QStringLiteral("C.P.F.") : QStringLiteral("CONTA CORRENTE"));
    QRLabelTitSalario = rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelTitSalario"), 597, 2, kLargura - 597,
                               16, decimo ? QStringLiteral("VALOR") : QStringLiteral("LÍQUIDO"), true);
    QRLabelREMESSA = rotulo(ColumnHeaderBand1, QStringLiteral("QRLabelREMESSA"), 0, 0, 0, 0);
    QRLabelREMESSA->enabled = false;

    DetailBand1->height = 18;
    QRDBText3 = rotulo(DetailBand1, QStringLiteral("QRDBText3"), 0, 1, 70, 16);
    QRDBText4 = rotulo(DetailBand1, QStringLiteral("QRDBText4"), 72, 1, 250, 16);
    QRLabelBanco = rotulo(DetailBand1, QStringLiteral("QRLabelBanco"), 325, 1, 45, 16);
    QRLabelAgencia = rotulo(DetailBand1, QStringLiteral("QRLabelAgencia"), 372, 1, 60, 16);
    QRLabelCONTA_CORRENTE = rotulo(DetailBand1, QStringLiteral("QRLabelCONTA_CORRENTE"), 435, 1, 150, 16);
    QRDBTextLiquido =
        rotulo(DetailBand1, QStringLiteral("QRDBTextLiquido"), 597, 1, kLargura - 597, 16, {}, true);

    // Separated by department: a group per department, each on its own pages.
    if (m_controles.separaLotacao) {
        // A group closes when GRUPO changes between consecutive rows, which is why the lines must
        // arrive in department order. Without separation a summary band takes the footer's place
        // and closes the whole list once. Both cases set QRfooterBand, so the labels, child bands
        // and handlers that follow need no second version.
        QRGroup1 = addGroup(QStringLiteral("GRUPO"), 1, 24, QStringLiteral("QRGroup1"),
                            QStringLiteral("QRfooterBand"));
        QRGroup1->forceNewPage = true;
        QRfooterBand = band(QStringLiteral("QRfooterBand"));
    } else {
        QRfooterBand = addBand(report::BandType::Summary, 24, QStringLiteral("QRfooterBand"));
    }
    QRfooterBand->frame.top = true;
    QRLabelQtd_Reg = rotulo(QRfooterBand, QStringLiteral("QRLabelQtd_Reg"), 72, 4, 250, 16);
    QRLabelQtd_Reg->font.bold = true;
    QRLabelTodos =
        rotulo(QRfooterBand, QStringLiteral("QRLabelTodos"), 325, 4, 200, 16, QStringLiteral("TOTAL"));
    QRLabelTotalLiq =
        rotulo(QRfooterBand, QStringLiteral("QRLabelTotalLiq"), 597, 4, kLargura - 597, 16, {}, true);
    QRLabelTotalLiq->font.bold = true;

    // The letter, the entity's name and the signatures all hang from the footer, so they come once
    // per department when separated and once at the end otherwise.
    ChildBandProtocolo = addChildBand(QRfooterBand, 20, QStringLiteral("ChildBandProtocolo"));
    QRMemo1 = reports::memo(ChildBandProtocolo, QStringLiteral("QRMemo1"), 40, 8, kLargura - 80);
    ChildBand2 = addChildBand(QRfooterBand, 24, QStringLiteral("ChildBand2"));
    QRLabelNomePref2 =
        rotulo(ChildBand2, QStringLiteral("QRLabelNomePref2"), 0, 4, kLargura, 16, m_dados.nomeEntidade);
    QRLabelNomePref2->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    ChildBandAsGestor = addChildBand(QRfooterBand, 60, QStringLiteral("ChildBandAsGestor"));
    QRShape45 = ChildBandAsGestor->add<report::Shape>(QStringLiteral("QRShape45"), 40, 24, 280, 1);
    QRShape45->shape = report::ShapeKind::HorizontalLine;
    QRShape46 = ChildBandAsGestor->add<report::Shape>(QStringLiteral("QRShape46"), 397, 24, 280, 1);
    QRShape46->shape = report::ShapeKind::HorizontalLine;
    QRLabelNome_E = rotulo(ChildBandAsGestor, QStringLiteral("QRLabelNome_E"), 40, 26, 280, 16);
    QRLabelCargo_E = rotulo(ChildBandAsGestor, QStringLiteral("QRLabelCargo_E"), 40, 42, 280, 16);
    QRLabelNome_D = rotulo(ChildBandAsGestor, QStringLiteral("QRLabelNome_D"), 397, 26, 280, 16);
    QRLabelCargo_D = rotulo(ChildBandAsGestor, QStringLiteral("QRLabelCargo_D"), 397, 42, 280, 16);
    for (report::Label *l : {QRLabelNome_E, QRLabelCargo_E, QRLabelNome_D, QRLabelCargo_D})
        l->alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // The counters and the page number live in the form, not in the report engine. Without this
    // reset a second run of the same form would continue from the totals and pages of the first.
    beforePrint = [this](report::Report &) {
        m_pagina = 0;
        m_lotacaoCabecalho.clear();
        m_quantidade = 0;
        m_total = 0;
        Qry_Pessoal.first();
    };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { SELECAO(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        const LinhaListaBanco &s = atual();
        QRDBText3->caption = s.MATRICULA;
        QRDBText4->caption = s.NOME;
        // CONTABANCO is read by position: 3 characters of bank, 5 of agency and 12 of account.
        // Padding or cutting to exactly 20 keeps the slices in place for short values. A bank of
        // "000" is replaced by the one typed on the page.
        const QString conta = s.CONTABANCO.leftJustified(20, QLatin1Char(' '), true);
        QRLabelBanco->caption = conta.left(3) == QLatin1String("000") ? m_controles.banco : conta.left(3);
        QString agencia = conta.mid(3, 5);
        // An agency of zeros is looked for first after the "AG." mark in the servant's OBS, and
        // only without one is the page's agency used. The mask then splits five digits as four and
        // a check digit, so "12345" prints as "1234-5".
        if (agencia == QLatin1String("00000")) {
            const QString marca = LeMarcaObs(s.OBS, QStringLiteral("AG.")).trimmed();
            agencia = CompletaDireita(marca.isEmpty() ? m_controles.agencia : marca, 5);
        }
        QRLabelAgencia->caption = reports::formataMascara(QStringLiteral("0000\\-0;0;_"), agencia);
        // This condition must stay the same as the one that picks the heading of QRLabelTitConta,
        // or the column would show one thing under the title of another.
        QRLabelCONTA_CORRENTE->caption =
            m_decimo && m_controles.porCpf
                ? reports::formataMascara(QStringLiteral("000\\.000\\.000\\-00;0;_"), s.CPF.trimmed())
                : reports::formataMascara(QStringLiteral("00000000000\\-0;0;_"), conta.mid(8, 12).trimmed());
        QRDBTextLiquido->caption = formatFloat(u"#,##0.00", s.valor);
        // Count and total grow as lines print, so the footer reports what was listed since the
        // last footer.
        ++m_quantidade;
        m_total += s.valor;
    };
    // The group's figures go to its footer, letter and signatures; the counters start again for the next.
    QRfooterBand->beforePrint = [this](report::Band &, bool &) {
        // The copy has to come before the reset, because the letter prints after this handler.
        // After three lines of 100.00 the group holds 3 and 300.00 while the running counters are
        // back at zero.
        m_quantidadeGrupo = m_quantidade;
        m_totalGrupo = m_total;
        m_quantidade = 0;
        m_total = 0;
        QRLabelQtd_Reg->caption = QString::number(m_quantidadeGrupo) + QStringLiteral(" Registros");
        QRLabelTotalLiq->caption = formatFloat(u"#,##0.00", m_totalGrupo);
    };
    // With `protocolo` set the memo is left empty and the band is suppressed; otherwise the letter
    // is rebuilt for each footer from the group's figures.
    ChildBandProtocolo->beforePrint = [this](report::Band &, bool &imprime) {
        QRMemo1->lines = m_controles.protocolo ? QStringList()
                                               : cartaProtocolo(m_controles, m_quantidadeGrupo, m_totalGrupo);
        imprime = !QRMemo1->lines.isEmpty();
    };
    ChildBandAsGestor->beforePrint = [this](report::Band &, bool &imprime) { preencheAssinaturas(imprime); };
}

const LinhaListaBanco &TRelListPagtoBanco::atual() const
{
    // Needs a current record, since an empty dataset has no valid index into m_linhas. SELECAO()
    // and preencheAssinaturas() check recordCount() before calling it.
    return m_linhas.at(Qry_Pessoal.fieldByName(QStringLiteral("INDICE"))->asInteger());
}

void TRelListPagtoBanco::SELECAO()
{
    // Runs for each page header and describes the record current at that moment. An empty list
    // leaves the department caption blank and returns before any record is read.
    m_subtitulo = reports::descricaoFiltro(m_estado.filtro, true);
    QRLabelSecretaria->caption.clear();
    if (Qry_Pessoal.recordCount() == 0)
        return;
    const LinhaListaBanco &s = atual();
    const reports::CamposFuncionario f = reports::camposFuncionario(s.LOTACAO, s.SISTEMA, m_dados);
    QRLabelSecretaria->caption = f.CODSECRETARIA + QStringLiteral(" - ") + f.SECRETARIA +
                                 QStringLiteral(" / ") + f.CODSETOR + QStringLiteral(" - ") +
                                 m_dados.lotacoes.value(s.LOTACAO);
    // With separation the numbering restarts at 1 when the department changes, so one with three
    // pages prints 01, 02, 03 and the next begins at 01. Otherwise it counts on from the 0 set in
    // beforePrint.
    if (m_controles.separaLotacao && s.LOTACAO != m_lotacaoCabecalho) {
        m_lotacaoCabecalho = s.LOTACAO;
        m_pagina = 1;
    } else {
        m_pagina += 1;
    }
    QRLabelNum_Pag->caption = formatFloat(u"00", m_pagina);
    // Text left in EdLot counts only while its box is ticked. If the list is not separated and the
    // filter names no single department, the first row's department would mislead as a heading, so
    // the filter's description replaces it.
    const QString edLot = m_estado.filtro.CKLotacao ? m_estado.filtro.EdLot : QString();
    if (!m_controles.separaLotacao && semSetor(edLot))
        QRLabelSecretaria->caption = m_subtitulo + QStringLiteral(" *Sem Separar Setor");
}

void TRelListPagtoBanco::preencheAssinaturas(bool &imprime)
{
    if (!m_controles.gestor || Qry_Pessoal.recordCount() == 0) {
        imprime = false;
        return;
    }
    // The entity's signers are the starting point; of each pair the second line is the name and
    // the first the position. The lookups below may overwrite them.
    const reports::Assinantes &e = m_assinaturas.entidade;
    QRLabelNome_D->caption = e.direita.linha2;
    QRLabelCargo_D->caption = e.direita.linha1;
    QRLabelNome_E->caption = e.esquerda.linha2;
    QRLabelCargo_E->caption = e.esquerda.linha1;
    // A department's (or secretaria's) row takes over when it names a signer on either side.
    auto doCodigo = [this](const QString &codigo) {
        // A row takes over both sides at once. If it names only a left signer, the right captions
        // become blank and the entity's right signer is not kept.
        const auto it = m_assinaturas.lotacoes.constFind(codigo);
        if (it == m_assinaturas.lotacoes.constEnd() || (it->ASSINA1B.isEmpty() && it->ASSINA2B.isEmpty()))
            return;
        QRLabelNome_D->caption = it->ASSINA2B;
        QRLabelCargo_D->caption = it->ASSINA2A;
        QRLabelNome_E->caption = it->ASSINA1B;
        QRLabelCargo_E->caption = it->ASSINA1A;
    };
    const QString lotacao = atual().LOTACAO;
    // The secretaria's own row has the first three characters followed by zeros: "012005" leads to
    // "012000".
    const QString secretaria = lotacao.left(3) + QStringLiteral("000");
    if (m_controles.separaLotacao) {
        doCodigo(lotacao);
        // The secretaria is tried only when the four captions are still blank, meaning neither the
        // entity nor the department supplied anything. An entity signer is thus enough to keep the
        // secretaria's row out.
        if (QRLabelNome_D->caption.isEmpty() && QRLabelCargo_D->caption.isEmpty() &&
            QRLabelNome_E->caption.isEmpty() && QRLabelCargo_E->caption.isEmpty())
            doCodigo(secretaria);
    }
    const QString edLot = m_estado.filtro.CKLotacao ? m_estado.filtro.EdLot : QString();
    // Here the filter must hold "000" explicitly. Unlike in semSetor(), an empty filter does not
    // qualify, and the entity's signers remain.
    if (!m_controles.separaLotacao && edLot.trimmed().mid(3, 3) == QLatin1String("000"))
        doCodigo(secretaria);
    // A side without a name loses its position and its signature rule as well; with neither side
    // named the band is not printed.
    const bool esquerda = !QRLabelNome_E->caption.isEmpty(), direita = !QRLabelNome_D->caption.isEmpty();
    QRLabelNome_E->enabled = QRLabelCargo_E->enabled = QRShape45->enabled = esquerda;
    QRLabelNome_D->enabled = QRLabelCargo_D->enabled = QRShape46->enabled = direita;
    imprime = esquerda || direita;
}

void TRelListPagtoBanco::adiciona(const LinhaListaBanco &linha)
{
    // The record is added before the line, so m_linhas.size() is still the index the line is about
    // to take: 0 for the first. Swapping the two statements would make each record point one past
    // its line. The blank group key keeps an unseparated list in one piece.
    Qry_Pessoal.appendRecord({int(m_linhas.size()), m_controles.separaLotacao ? linha.LOTACAO : QString()});
    m_linhas << linha;
}

void TRelListPagtoBanco::executa(kinds::Context &rc, bool decimo)
{
    Context c = Context::from(rc);
    const int tag = c.selection.opcoes.Tag;
    // The 13th-salary list has no meaning for other Tags, so the operator is told and the run
    // stops before a query is opened.
    if (decimo && tag != 6 && tag != 7) {
        Mensagem(4, QStringLiteral("Escolha o 13º salário ou o seu adiantamento."));
        throw SilentAbort();
    }
    const VarianteCredito v = !decimo    ? VarianteCredito::Mensal
                              : tag == 6 ? VarianteCredito::Adiantamento
                                         : VarianteCredito::Decimo;
    QList<LinhaListaBanco> linhas;
    try {
        sql::Query q(c.connection, QStringLiteral("Qry_Pessoal"));
        abreServidores(q, c, v);
        // The amount's column depends on the variant, so its name comes from the same query
        // definition that selects the servants.
        const QString coluna = consultaServidores(c, v).coluna;
        const char *campos[] = {"MATRICULA", "NOME", "LOTACAO", "CPF", "CONTABANCO", "OBS", "SISTEMA"};
        const ds::Field *f[7];
        for (int i = 0; i < 7; ++i)
            f[i] = q.fieldByName(QLatin1String(campos[i]));
        const ds::Field *valor = q.fieldByName(coluna);
        // CONTABANCO is kept untrimmed because its fields are cut by position, and losing leading
        // spaces would shift them. The amount passes through whole cents, so the total adds the
        // values at the precision they are printed with.
        for (q.first(); !q.eof(); q.next())
            linhas.append({f[0]->asString().trimmed(), f[1]->asString().trimmed(), f[2]->asString().trimmed(),
                           f[3]->asString().trimmed(), f[4]->asString(), f[5]->asString(),
                           f[6]->asString().trimmed(), double(centavos(valor->asFloat())) / 100.0});
    } catch (const Recusa &r) {
        // A refusal raised while reading the servants is shown here, and SilentAbort then ends the
        // run without a preview.
        Mensagem(4, r.mensagem());
        throw SilentAbort();
    }
    // Department order, names within it (the query's order).
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaListaBanco &a, const LinhaListaBanco &b) {
        return a.LOTACAO < b.LOTACAO;
    });
    reports::DadosRelatorio dados = reports::DadosRelatorio::carrega(*c.connection, c.entityCode, c.mes());
    AssinaturasLista assinaturas = AssinaturasLista::carrega(*c.connection, c.entityCode, c.mes());
    // Only one branch runs, so moving from the same objects in both is sound. The lines go in
    // after the constructor has created the dataset and before preview() reads it.
    if (decimo) {
        TRelListPagtoBanco13A rel(c.selection, std::move(dados), std::move(assinaturas));
        for (const LinhaListaBanco &l : linhas)
            rel.adiciona(l);
        reports::preview(rel);
    } else {
        TRelListPagtoBanco rel(c.selection, std::move(dados), std::move(assinaturas));
        for (const LinhaListaBanco &l : linhas)
            rel.adiciona(l);
        reports::preview(rel);
    }
}

void TRelListPagtoBanco::run(kinds::Context &c)
{
    executa(c, false);
}

void TRelListPagtoBanco13A::run(kinds::Context &c)
{
    executa(c, true);
}

} // namespace krd::files::bank
