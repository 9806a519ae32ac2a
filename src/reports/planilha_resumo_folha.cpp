/*
 * Gathers the totals of the payroll sheet's summaries while it is laid out and writes them into a
 * copy of a template workbook. ligaPlanilhaResumo sets three handlers on the report: the first
 * clears the run, the second turns a summary's totals into values for resumo, the third saves the
 * workbook and opens it. resumo keeps a row per summary, adds to the sums of the current
 * secretaria, or does both. linhas then joins the title row and both kinds of row for grava.
 */
#include "reports/planilha_resumo_folha.h"

#include "common/messages.h"
#include "kinds/registro.h"
#include "platform/dataset/dataset.h"
#include "platform/office/xlsx.h"
#include "platform/shell/pathmap.h"
#include "platform/shell/processo.h"
#include "reports/exporta_excel.h"
#include "reports/folha_pagamento.h"

#include <QDir>
#include <QFileInfo>

namespace krd::reports {

namespace {

// Headings of columns 2 to 11; column 1 holds the title. Cells are placed by position alone, so
// this order must match Soma and the row built in resumo.
const char *const kTitulos[] = {"BRUTO", "BASE CALC INSS", "INSS",  "IRRF",      "LIQUIDO",
                                "QTD REG", "BANCO",        "QTD BANCO", "CAIXA", "QTD CAIXA"};

// NSomas stays last because it sizes m_somas. Bruto lands in column 2 and QtdCaixa in column 11.
enum Soma { Bruto, BaseINSS, INSS, IRRF, Liquido, Servidores, Banco, QtdBanco, Caixa, QtdCaixa, NSomas };

} // namespace

PlanilhaResumoFolha::PlanilhaResumoFolha(Opcoes opcoes) : m_op(std::move(opcoes)), m_somas(NSomas, 0.0) {}

bool PlanilhaResumoFolha::inicia(QString *aviso)
{
    m_resumos.clear();
    m_secretarias.clear();
    m_somas.assign(NSomas, 0.0);
    m_pendente = false;
    m_ativa = QFileInfo(m_op.modelo).isFile();
    if (!m_ativa && aviso)
        *aviso = QStringLiteral("O Arquivo ") + QFileInfo(m_op.modelo).fileName() +
                 QStringLiteral(" não Existe !!!\nCrie o Arquivo na Pasta ") +
                 QDir::toNativeSeparators(QFileInfo(m_op.modelo).absolutePath());
    return m_ativa;
}

void PlanilhaResumoFolha::resumo(const ValoresResumoPlanilha &v)
{
    if (!m_ativa)
        return;
    // Without an IRRF item the QVariant is invalid and grava leaves column 5 of the row untouched,
    // whereas the secretaria sums count it as 0.
    if (m_op.porResumo)
        m_resumos.push_back({v.legenda, v.TotRemuneracao, v.TotBaseINSS, v.TotGuiaINSS,
                             v.irrf ? QVariant(*v.irrf) : QVariant(), v.TotLiquido, v.QtdRemuneracao,
                             v.TotBancoPlanilha, v.QtdLiqBanco, v.TotCaixaPlanilha, v.QtdLiqCaixa,
                             QStringLiteral("erro")});
    if (!m_op.porSecretaria)
        return;
    // Summaries add up until one carries fimSecretaria: two with TotLiquido 1000 and 500 give a
    // single row with 1500.
    m_somas[INSS] += v.TotGuiaINSS;
    m_somas[IRRF] += v.irrf.value_or(0);
    m_somas[Bruto] += v.TotRemuneracao;
    m_somas[BaseINSS] += v.TotBaseINSS;
    m_somas[Liquido] += v.TotLiquido;
    m_somas[Servidores] += v.QtdRemuneracao;
    m_somas[Banco] += v.TotBancoPlanilha;
    m_somas[QtdBanco] += v.QtdLiqBanco;
    m_somas[Caixa] += v.TotCaixaPlanilha;
    m_somas[QtdCaixa] += v.QtdLiqCaixa;
    m_secretaria = v.secretaria;
    m_pendente = true;
    if (v.fimSecretaria)
        fechaSecretaria();
}

void PlanilhaResumoFolha::fechaSecretaria()
{
    // grava calls this even when the last summary has closed its secretaria; without the test a
    // second row, all zeros, would follow under the same name.
    if (!m_pendente)
        return;
    std::vector<QVariant> linha{m_secretaria};
    for (double s : m_somas)
        linha.emplace_back(s);
    linha.emplace_back(QStringLiteral("erro"));
    m_secretarias.push_back(std::move(linha));
    m_somas.assign(NSomas, 0.0);
    m_pendente = false;
}

std::vector<std::vector<QVariant>> PlanilhaResumoFolha::linhas() const
{
    std::vector<std::vector<QVariant>> out;
    std::vector<QVariant> titulo{m_op.titulo};
    for (const char *t : kTitulos)
        titulo.emplace_back(QString::fromLatin1(t));
    out.push_back(std::move(titulo));
    out.insert(out.end(), m_resumos.begin(), m_resumos.end());
    out.insert(out.end(), m_secretarias.begin(), m_secretarias.end());
    return out;
}

bool PlanilhaResumoFolha::grava(QString *erro)
{
    if (!m_ativa)
        return false;
    // Must precede linhas, which sees closed rows only; a secretaria still adding up would be
    // missing from the workbook.
    fechaSecretaria();
    office::Workbook w;
    if (!w.open(m_op.modelo, erro))
        return false;
    const auto todas = linhas();
    for (size_t r = 0; r < todas.size(); ++r)
        for (size_t c = 0; c < todas[r].size(); ++c) {
            const QVariant &v = todas[r][c];
            // Sheet cells count from 1: todas[1][0], the first row after the headings, goes to row
            // 2, column 1.
            const int linha = int(r) + 1, coluna = int(c) + 1;
            if (v.typeId() == QMetaType::QString)
                w.setText(linha, coluna, v.toString());
            else if (v.isValid())
                w.setNumber(linha, coluna, v.toDouble());
        }
    QDir().mkpath(QFileInfo(m_op.destino).absolutePath());
    return w.save(m_op.destino, erro);
}

QString modeloResumoFolha()
{
    return shell::pathMap().toLocal(QString::fromLatin1(kModeloResumoFolha));
}

std::unique_ptr<PlanilhaResumoFolha> ligaPlanilhaResumo(TRel_Folha &rel, const kinds::Context &c)
{
    const selection::SelectionState &s = c.selection;
    if (!s.opcoes.Ck_ArqExcel_Folha && !s.opcoes.Ck_ArqExcelSec_Folha)
        return nullptr;
    QString pasta = pastaDocumentos();
    if (pasta.isEmpty())
        pasta = c.folder + QStringLiteral("DOCUMENTOS/");
    PlanilhaResumoFolha::Opcoes op;
    op.porResumo = s.opcoes.Ck_ArqExcel_Folha;
    op.porSecretaria = s.opcoes.Ck_ArqExcelSec_Folha;
    op.modelo = modeloResumoFolha();
    // MAR and 2008 give RESFOLHAMAR2008.xlsx, so another run of the same month uses the same file
    // name.
    op.destino = QDir(pasta).filePath(QStringLiteral("RESFOLHA") + s.periodo.ComboBoxMes + s.periodo.Ano +
                                      QStringLiteral(".xlsx"));
    op.titulo = QStringLiteral("FOLHA DE PAGAMENTO") + s.periodo.ComboBoxMes + QLatin1Char('/') + s.periodo.Ano;
    auto planilha = std::make_unique<PlanilhaResumoFolha>(op);
    PlanilhaResumoFolha *p = planilha.get();
    // Shared ownership because the handlers outlive this function. It turns true when a summary
    // reaches the last servant.
    auto completo = std::make_shared<bool>(false);

    rel.aoIniciar = [p, completo] {
        *completo = false;
        QString aviso;
        if (!p->inicia(&aviso))
            Mensagem(3, aviso);
    };
    rel.aposResumo = [p, completo, &rel](const TotaisFolha &t, const ResumoFolha &r) {
        ValoresResumoPlanilha v;
        v.legenda = rel.QRLabelSecretaria->caption;
        v.TotRemuneracao = t.TotRemuneracao;
        v.TotBaseINSS = t.TotBaseINSS;
        v.TotGuiaINSS = r.TotGuiaINSS;
        v.TotLiquido = t.TotLiquido;
        // Items with code 202 are added up; with none, irrf stays empty, which differs from a
        // total of 0.
        for (const ItemFolha &i : t.itens)
            if (i.COD_EVENTO == QLatin1String("202"))
                v.irrf = v.irrf.value_or(0) + i.VALOR_EVENTO;
        v.QtdRemuneracao = t.QtdRemuneracao;
        v.TotBancoPlanilha = t.TotLiqBanco;
        v.QtdLiqBanco = t.QtdLiqBanco;
        v.TotCaixaPlanilha = t.TotLiqCaixa;
        v.QtdLiqCaixa = t.QtdLiqCaixa;
        // The summary's last servant and the one after it (the layout stays on a group's last row while its
        // footer prints; at the summary band it may stand past the end).
        const ds::DataSet &d = rel.CDS_Pessoal;
        // Past the end the last record is taken: with 40 servants, 40. Zero means there are none.
        const int atual = d.eof() ? d.recordCount() : d.recNo();
        if (atual > 0) {
            // A separate cursor reads this row and the next, so the layout's own position in
            // CDS_Pessoal does not move.
            ds::Cursor linha(d);
            linha.setRecNo(atual);
            v.secretaria = linha.value(QStringLiteral("CODSECRETARIA")).toString() + QStringLiteral(" - ") +
                           linha.value(QStringLiteral("SECRETARIA")).toString();
            const QString lotacao = linha.value(QStringLiteral("LOTACAO")).toString().left(3);
            linha.next();
            // The first three characters of LOTACAO tell secretarias apart: 001002 followed by
            // 001005 continues, followed by 002001 closes the row.
            v.fimSecretaria = linha.eof() || linha.value(QStringLiteral("LOTACAO")).toString().left(3) != lotacao;
            *completo = linha.eof();
        } else {
            v.fimSecretaria = true;
            *completo = true;
        }
        p->resumo(v);
    };
    // The capture takes the handler already set before the assignment replaces it, so it still
    // runs, and runs first.
    rel.afterPrint = [p, completo, antes = rel.afterPrint](report::Report &r) {
        if (antes)
            antes(r);
        // A layout stopped by the operator writes nothing.
        if (!p->ativa() || !*completo)
            return;
        QString erro;
        if (!p->grava(&erro)) {
            Mensagem(4, erro);
            return;
        }
        if (!shell::processStarter().startDetached(QStringLiteral("xdg-open"), {p->destino()}))
            Mensagem(3, QStringLiteral("A planilha foi gravada em ") + QDir::toNativeSeparators(p->destino()));
    };
    return planilha;
}

} // namespace krd::reports
