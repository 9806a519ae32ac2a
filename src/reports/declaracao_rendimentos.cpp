/*
 * Builds a yearly income statement for each selected servant, previews them as a report and, on
 * request, writes them to a fixed-width text file. TRel_DecRendimentos::run drives the work: it
 * reads the entity's row, loads the year's tables once and calls declaracaoDoServidor for each
 * distinct registration. That function fills twelve MesDeclaracao from the monthly payroll rows
 * and passes them to totaisDeclaracao, which reduces them to the year's figures. The same totals
 * then feed the report through adiciona and a list of LinhaDeclaracao, which
 * gravaArquivoDeclaracao turns into lines once the preview has returned.
 */
#include "reports/declaracao_rendimentos.h"

#include "common/arquivo_operador.h"
#include "common/cp1252.h"
#include "common/numbertext.h"
#include "common/text.h"
#include "kinds/linhas_selecao.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"
#include "reports/regras_documentos.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace krd::reports {

// Can be called several times for one month: the amounts add up, while obsFolha and NUMDEPIR are
// overwritten, so they describe the latest row added. declaracaoDoServidor depends on this when it
// merges a second registration and has to put back an OBS that came out empty.
void acumulaSomasMes(MesDeclaracao &mes, const LinhaFolhaAno &r)
{
    using L = LinhaFolhaAno;
    mes.encontrado = true;
    mes.SALARIO += r.numero(L::SALARIO);
    mes.VALEXTRAS += r.numero(L::VALEXTRAS);
    mes.VALEXTRA1 += r.numero(L::VALEXTRA1);
    mes.VALADNOT += r.numero(L::VALADNOT);
    mes.POGIZ += r.numero(L::POGIZ);
    mes.VALAULAS += r.numero(L::VALAULAS);
    mes.VALFALTAS += r.numero(L::VALFALTAS);
    mes.INSS += r.numero(L::INSS);
    mes.IRRF += r.numero(L::IRRF);
    mes.IMPOSTO += r.numero(L::IMPOSTO);
    mes.obsFolha = r.OBS;
    mes.NUMDEPIR = int(r.numero(L::NUMDEPIR));
}

void acumulaMesDeclaracao(MesDeclaracao &mes, const LinhaFolhaAno &r, const QHash<QString, EventoDoCatalogo> &catalogo)
{
    acumulaSomasMes(mes, r);
    // Positions count from 1 and the arrays from 0, so position 11 lives in slots[10]. Position 10
    // is passed over for every row, and 11 to 17 are read only from rows that have the extended
    // columns.
    for (int n = 1; n <= 17; ++n) {
        if (n == 10 || (n > 10 && !r.estendidos))
            continue;
        SlotFicha &s = mes.slots[size_t(n - 1)];
        s.COD = r.COD[size_t(n - 1)];
        if (s.COD.isEmpty())
            continue;
        const auto it = catalogo.constFind(s.COD);
        // A code unknown to the catalogue stays in the slot, but its amount is not added, since
        // nothing says whether it is an earning or a deduction.
        if (it == catalogo.constEnd())
            continue;
        // valor takes the position counted from 1, unlike the COD array above, so n goes in
        // unchanged.
        s.VALOR += r.valor(n);
        s.DESCRICAO = CompletaDireita(it->DESCRICAO, 25);
        s.NATUREZA = it->NATUREZA;
        s.INCIDEIRRF = it->INCIDEIRRF;
        s.OBS = it->OBS;
    }
}

// Converts the map into a LinhaFolhaAno and hands it on, so both kinds of input follow the same
// slot rules.
void acumulaMesDeclaracao(MesDeclaracao &mes, const QVariantMap &r, const QHash<QString, EventoDoCatalogo> &catalogo)
{
    acumulaMesDeclaracao(mes, LinhaFolhaAno::deMapa(r), catalogo);
}

QString matriculaAgregada(const QString &obsPessoal, const QString &marcador)
{
    const qsizetype i = obsPessoal.indexOf(marcador);
    if (i < 0)
        return {};
    // Takes the first occurrence of the marker only. With "#MAT2#00012345 X" the marker starts at
    // 0 and is 6 long, so characters 6 to 13 give "00012345". A text that ends early gives a
    // shorter or empty result, which the caller treats as no other registration.
    return obsPessoal.mid(i + marcador.size(), 8).trimmed();
}

// Each month is copied into a MesFicha for the taxable-income rule, and in the same pass its
// events are sorted into totals by NATUREZA ("P" or "D") and the tags in their OBS. The tag tests
// are independent: an earning tagged both "/OUTROS" and "/DECIMO" counts in both totals.
TotaisDeclaracao totaisDeclaracao(const std::array<MesDeclaracao, 12> &meses, const ParametrosDeclaracao &p)
{
    TotaisDeclaracao t;
    QStringList nomes;
    bool rescisao = false;
    for (const MesDeclaracao &m : meses) {
        MesFicha f;
        f.SALARIO = m.SALARIO;
        f.VALEXTRA1 = m.VALEXTRA1;
        f.VALEXTRAS = m.VALEXTRAS;
        f.VALADNOT = m.VALADNOT;
        f.POGIZ = m.POGIZ;
        f.VALAULAS = m.VALAULAS;
        f.VALFALTAS = m.VALFALTAS;
        f.ObsFuncionario = m.obsPessoal;
        f.ObsFolha = m.obsFolha;
        for (const SlotFicha &s : m.slots) {
            if (s.COD.isEmpty())
                continue;
            f.eventos << EventoMes{s.VALOR, s.NATUREZA, s.INCIDEIRRF, s.OBS};
            const bool provento = s.NATUREZA == QLatin1String("P");
            const bool desconto = s.NATUREZA == QLatin1String("D");
            if (provento && s.OBS.contains(QLatin1String("/AJCUSTO")))
                t.diarias += s.VALOR;
            if (provento && s.OBS.contains(QLatin1String("/OUTROS"))) {
                t.outros += s.VALOR;
                nomes << s.DESCRICAO.trimmed();
            }
            if (provento && s.OBS.contains(QLatin1String("/DECIMO")))
                t.decimo += s.VALOR;
            if (desconto && s.OBS.contains(QLatin1String("/INSS")))
                t.inss += s.VALOR;
            if (desconto && s.OBS.contains(QLatin1String("/PENSAO")))
                t.pensao += s.VALOR;
            if (desconto && s.OBS.contains(QLatin1String("/IRRF")))
                t.irrf += s.VALOR;
        }
        // Worked out month by month with that month's own OBS texts. A month's result is not
        // clamped here, so a negative one lowers the year's sum.
        t.tributavel += rendimentoTributavelDeclaracao(f, p.deducaoIRAP, p.descontaMatriculasAgregadas);
        // IMPOSTO is the municipal pension contribution, not income tax, which is IRRF. It is left
        // out in months whose personnel OBS carries "N/PREV", while INSS and IRRF are still added.
        if (!m.obsPessoal.contains(QLatin1String("N/PREV")))
            t.imposto += m.IMPOSTO;
        t.inss += m.INSS;
        t.irrf += m.IRRF;
        rescisao = rescisao || m.obsFolha.contains(QLatin1String("RESCISAO"));
    }
    // The clamp comes before the termination amounts are added. Months summing to -20 become 0,
    // and 100 of termination vacation pay then gives 100, not 80.
    t.tributavel = std::max(0.0, t.tributavel);
    double sal13Rescisao = 0;
    // Needs both a month whose payroll OBS says "RESCISAO" and a termination row; either one alone
    // changes nothing. The row is split up: notice pay is an indemnity, vacation pay is taxable,
    // its tax joins irrf, and the proportional 13th salary joins decimo below.
    if (rescisao && p.rescisao) {
        const ValoresRescisao &r = *p.rescisao;
        t.indenizacao = r.AVISOPREV;
        sal13Rescisao = r.SAL13PROP;
        t.tributavel += r.FERIASPROP + r.FERIASVEN + r.ADICFERIAS;
        t.irrf += r.IRRFFER;
    }
    if (p.decimoTerceiro)
        t.decimo += *p.decimoTerceiro;
    t.decimo += sal13Rescisao;
    // With no "/OUTROS" event the list is empty and the text is just ".".
    t.nomesOutros = nomes.join(QStringLiteral(", ")) + QLatin1Char('.');
    return t;
}

std::optional<QByteArray> linhaArquivoDeclaracao(const LinhaDeclaracao &d)
{
    // The order is the column order of the file. The literal zeros hold the place of columns this
    // statement has no figure for; dropping one would shift all that follow.
    const double valores[] = {d.TOTALREMUNTOT, d.TOTALINSS, d.TOTALIMPOSTO, d.TOTALPENSAO, d.TOTALIRRF, 0,
                              d.TOTALDIARIAS,  0,           0,              0,             0,           d.TOTALOUTROS,
                              d.TOTAL13,       0};
    // The text widths add up to 180, and the 14 amounts of 9 characters add 126, which makes the
    // 306 of the line.
    QByteArray l = toCp1252(CompletaDireita(d.CGC, 20) + CompletaDireita(d.FONE, 10) +
                            CompletaDireita(d.DESCRICAO, 10) + CompletaDireita(d.ENDERECO, 40) +
                            CompletaDireita(d.CIDADE, 30) + CompletaDireita(d.UF, 2) + CompletaDireita(d.CPF, 14) +
                            CompletaDireita(d.NOME, 40) + CompletaDireita(d.MATRICULA, 14));
    l.reserve(l.size() + 9 * qsizetype(std::size(valores)) + 2);
    for (double v : valores) {
        // Rounded before the range test, so the test sees what would be printed: 999999.996
        // becomes 100000000 cents and is refused, while -0.004 rounds to zero and is accepted.
        const double centavos = std::round(v * 100);
        if (centavos < 0 || centavos >= 100000000)
            return std::nullopt;
        char campo[] = " 00000000"; // the cents in eight digits, zeros on the left
        // Writes digits from the right: 1234.56 is 123456 cents and gives " 00123456". The range
        // test guarantees at most eight digits, so i never reaches index 0, the leading space.
        for (auto c = qint64(centavos), i = qint64(8); c > 0; c /= 10, --i)
            campo[i] = char('0' + c % 10);
        l.append(campo, 9);
    }
    return l + "\r\n";
}

ResultadoArquivoDeclaracao gravaArquivoDeclaracao(const QString &pasta, const QString &nomeArquivo,
                                                  const QList<LinhaDeclaracao> &declaracoes,
                                                  const QString &pastaBanco)
{
    ResultadoArquivoDeclaracao r;
    r.mensagem = recusaNomeNaPasta(pasta, nomeArquivo);
    if (!r.mensagem.isEmpty())
        return r;
    // Never in the database folder; an existing file replaced only if the operator confirms (told or asked).
    const QString caminho = arquivoDoOperador(QDir(pasta).filePath(nomeArquivo.trimmed()), pastaBanco, pasta);
    // Leaves gravado false and mensagem empty, which tells run to stop without showing another
    // message.
    if (caminho.isEmpty())
        return r;
    // One line per registration: a statement prepared again replaces the earlier one.
    QList<LinhaDeclaracao> unicas;
    // Maps a registration to its index in unicas, so a repeat overwrites in place and the order
    // holds: A, B, then a new A gives the new A followed by B.
    QHash<QString, qsizetype> posicao;
    for (const LinhaDeclaracao &d : declaracoes) {
        const QString chave = d.MATRICULA.trimmed();
        if (const auto it = posicao.constFind(chave); it != posicao.constEnd())
            unicas[*it] = d;
        else {
            posicao.insert(chave, unicas.size());
            unicas << d;
        }
    }
    QByteArray dados;
    dados.reserve(unicas.size() * 308); // a line is 306 characters and its end
    for (const LinhaDeclaracao &d : unicas) {
        const std::optional<QByteArray> linha = linhaArquivoDeclaracao(d);
        if (!linha) {
            // One statement that does not fit does not stop the others; its registration is
            // collected so that the operator can be told.
            r.recusados << d.MATRICULA.trimmed();
            continue;
        }
        dados += *linha;
        ++r.linhas;
    }
    try {
        // It names the servants by CPF: no more readable than the tables.
        xbase::io::defineModoSigiloso(xbase::io::modoDasTabelas(pastaBanco));
        xbase::io::writeFile(caminho, dados, xbase::io::Acesso::Sigiloso);
    } catch (const xbase::Error &e) {
        r.mensagem = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, e.message());
        // Lines were counted while the buffer was built, so the count must go back to zero when
        // the write fails.
        r.linhas = 0;
        return r;
    }
    r.gravado = true;
    return r;
}

} // namespace krd::reports

// ---- The statement report ----

#include "common/messages.h"
#include "kinds/consulta_selecao.h"
#include "kinds/registro.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/connection.h"
#include "reports/campos_funcionario.h"
#include "reports/preview.h"

namespace krd::reports {

// Takes p by value on purpose: the termination and 13th-salary values filled in below belong to
// this servant, and run passes the same p for everyone. By reference, the first servant's values
// would carry over to the next.
TotaisDeclaracao declaracaoDoServidor(const TabelasDoAno &tabelas, const QString &matricula, ParametrosDeclaracao p)
{
    std::array<MesDeclaracao, 12> meses;
    for (int m = 0; m < 12; ++m) {
        const FolhaDoMesAno &folha = tabelas.folhas[size_t(m)];
        const std::optional<LinhaFolhaAno> linha = folha.linha(matricula);
        // Without a payroll row of the servant's own the month stays at zero, and the other
        // registrations are not looked up for it either.
        if (!linha)
            continue;
        acumulaMesDeclaracao(meses[size_t(m)], *linha, tabelas.catalogo);
        // Must be set before the marker loop, which reads the other registrations from it.
        meses[size_t(m)].obsPessoal = tabelas.obsPessoal[size_t(m)].value(matricula);
        if (p.descontaMatriculasAgregadas)
            continue;
        for (const char *marcador : {"#MAT2#", "#MAT3#"}) {
            const QString outra = matriculaAgregada(meses[size_t(m)].obsPessoal, QLatin1String(marcador));
            if (outra.isEmpty())
                continue;
            if (const std::optional<LinhaFolhaAno> o = folha.linha(outra)) {
                // Adding the other row overwrites obsFolha. When that row's OBS is empty the
                // earlier text is put back, so a "RESCISAO" in it still reaches totaisDeclaracao.
                const QString obsFolha = meses[size_t(m)].obsFolha;
                acumulaMesDeclaracao(meses[size_t(m)], *o, tabelas.catalogo);
                meses[size_t(m)].obsFolha = meses[size_t(m)].obsFolha.isEmpty() ? obsFolha : meses[size_t(m)].obsFolha;
            }
        }
    }
    // A value given by the caller wins; otherwise the row is looked up under the servant's own
    // registration. The 13th salary below works the same way.
    if (!p.rescisao)
        if (const auto r = tabelas.rescisoes.constFind(matricula); r != tabelas.rescisoes.constEnd())
            p.rescisao = *r;
    if (!p.decimoTerceiro)
        if (const auto d = tabelas.decimoTerceiro.constFind(matricula); d != tabelas.decimoTerceiro.constEnd())
            p.decimoTerceiro = d->LIQUIDO13 + d->ADIANTA13;
    return totaisDeclaracao(meses, p);
}

TRel_DecRendimentos::TRel_DecRendimentos(const FontePagadora &fonte, const QString &ano)
    : TRel_Geral(QStringLiteral("Rel_DecRendimentos"))
{
    title = QStringLiteral("Declaração de Rendimentos");
    // The dataset holds only an index per statement; the text itself is in m_blocos. m_dados owns
    // it, and dataSet merely points to it.
    auto *cds = new ds::MemDataSet(QStringLiteral("CDS_Declaracoes"));
    cds->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    cds->createDataSet();
    m_dados.reset(cds);
    dataSet = cds;
    QRLabel1->enabled = false;
    PageHeaderBand1->height = 60;
    QRLabelNOME_EMP = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelNOME_EMP"), 0, 0, 500, 16);
    QRLabelNOME_EMP->caption = QStringLiteral("FONTE PAGADORA: ") + fonte.nome;
    QRLabelNOME_EMP->font.bold = true;
    auto *lAno = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelAno"), 500, 0, 217, 16);
    lAno->caption = QStringLiteral("ANO-CALENDÁRIO ") + ano;
    lAno->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRLabelCNPJ_EMP = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelCNPJ_EMP"), 0, 18, 500, 16);
    QRLabelCNPJ_EMP->caption = QStringLiteral("CNPJ: ") + fonte.cnpj;
    QRLabelTitulo = PageHeaderBand1->add<report::Label>(QStringLiteral("QRLabelTitulo"), 0, 40, 717, 18);
    QRLabelTitulo->caption = QStringLiteral("COMPROVANTE DE RENDIMENTOS PAGOS E DE RETENÇÃO DE IMPOSTO DE RENDA NA FONTE");
    QRLabelTitulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelTitulo->font.bold = true;
    DetailBand1->height = 20;
    DetailBand1->forceNewPage = true; // a statement never shares or splits a page
    QRMemoDeclaracao = DetailBand1->add<report::Memo>(QStringLiteral("QRMemoDeclaracao"), 0, 2, 717, 16);
    QRMemoDeclaracao->font.family = QStringLiteral("Courier New");
    QRMemoDeclaracao->font.pointSize = 8;
    // Fills the memo just before each band prints, from the block whose index is in the current
    // record. An index outside the list gives an empty memo.
    DetailBand1->beforePrint = [this](report::Band &, bool &) {
        QRMemoDeclaracao->lines = m_blocos.value(m_dados->fieldByName(QStringLiteral("INDICE"))->asInteger());
    };
    // The page footer closes the page's statement.
    QRSysData1->enabled = false;
    PageFooterBand1->height = 60;
    QRLabelResp = PageFooterBand1->add<report::Label>(QStringLiteral("QRLabelResp"), 0, 4, 500, 16);
    QRLabelResp->caption = QStringLiteral("RESPONSÁVEL PELAS INFORMAÇÕES: ") + fonte.responsavel;
    QRLabelData = PageFooterBand1->add<report::Label>(QStringLiteral("QRLabelData"), 0, 22, 500, 16);
    QRLabelData->caption = fonte.localData;
    auto *assinatura = PageFooterBand1->add<report::Label>(QStringLiteral("QRLabelAssinatura"), 420, 40, 297, 16);
    assinatura->caption = QStringLiteral("ASSINATURA: ") + QString(30, QLatin1Char('_'));
}

// Defined here, where memdataset.h is included, because destroying m_dados needs the complete
// MemDataSet type.
TRel_DecRendimentos::~TRel_DecRendimentos() = default;

void TRel_DecRendimentos::adiciona(const ServidorDeclaracao &s, const TotaisDeclaracao &t, double diariasDaSelecao)
{
    auto linha = [](const QString &rotulo, double v) {
        return rotulo.leftJustified(60, QLatin1Char('.')) + FormataNumeroAlinhado(QStringLiteral("###,###,##0.00"), v);
    };
    QStringList l;
    l << QStringLiteral("MATRÍCULA: ") + s.MATRICULA + QStringLiteral("   NOME: ") + s.NOME +
             QStringLiteral("   CPF: ") + s.CPF;
    l << linha(QStringLiteral("TOTAL DOS RENDIMENTOS (INCLUSIVE FÉRIAS)"), t.tributavel);
    // The printed statement shows both contributions as one figure, while the text file keeps them
    // in separate columns.
    l << linha(QStringLiteral("CONTRIBUIÇÃO PREVIDENCIÁRIA OFICIAL"), t.inss + t.imposto);
    l << linha(QStringLiteral("PENSÃO ALIMENTÍCIA"), t.pensao);
    l << linha(QStringLiteral("IMPOSTO RETIDO NA FONTE"), t.irrf);
    l << linha(QStringLiteral("DIÁRIAS E AJUDAS DE CUSTO"), diariasDaSelecao + t.diarias);
    l << linha(QStringLiteral("DÉCIMO TERCEIRO SALÁRIO"), t.decimo);
    l << linha(QStringLiteral("INDENIZAÇÕES POR RESCISÃO"), t.indenizacao);
    l << linha(QStringLiteral("OUTROS"), t.outros);
    l << QStringLiteral("OUTROS: ") + t.nomesOutros;
    // The record must be appended before the block: the list's size at this moment is the index
    // the block is about to take, 0 for the first servant.
    m_dados->appendRecord({int(m_blocos.size())});
    m_blocos << l;
}

void TRel_DecRendimentos::run(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    const kinds::LinhasSelecionadas selecionadas = kinds::linhasSelecionadas(c);
    const QStringList &colunas = selecionadas.colunas();
    const int iMat = int(colunas.indexOf(QLatin1String("MATRICULA"))), iNome = int(colunas.indexOf(QLatin1String("NOME"))),
              iCpf = int(colunas.indexOf(QLatin1String("CPF")));

    // The entity's data for the text file.
    LinhaDeclaracao entidade;
    FontePagadora fonte;
    ParametrosDeclaracao p;
    if (QFileInfo::exists(c.folder + QStringLiteral("KRDD9903.DBF"))) {
        const sql::Result r = c.connection->select(QStringLiteral("SELECT * FROM \"KRDD9903.DBF\" WHERE CODIGO = :CODIGO"),
                                                   {{QStringLiteral("CODIGO"), c.entityCode}});
        if (!r.rows.isEmpty()) {
            const QVariantList &l = r.rows.first();
            // Gives an empty string for a column the table lacks, so an entity register without
            // some columns still works.
            auto v = [&](const char *nome) {
                const int i = r.columnIndex(QLatin1String(nome));
                return i < 0 ? QString() : l.value(i).toString();
            };
            entidade.CGC = v("CGC");
            entidade.FONE = v("FONE");
            entidade.DESCRICAO = v("DESCRICAO");
            entidade.ENDERECO = v("ENDERECO");
            entidade.CIDADE = v("CIDADE");
            entidade.UF = v("UF");
            fonte.nome = entidade.DESCRICAO.trimmed();
            fonte.cnpj = formataMascara(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"), entidade.CGC.trimmed());
            fonte.responsavel = v("PREFEITO").trimmed();
            fonte.localData = localEData(entidade.CIDADE.trimmed(), QDate::currentDate());
            // The entity's income-tax deduction for servants marked "D/IRAP", as the payslip reads it.
            if (const DeducaoIrAp irap = deducaoIrAp(v("TEXTO")); irap.valido)
                p.deducaoIRAP = irap.valor;
        }
    }

    // Loaded once, outside the loop, and shared by all the servants.
    const TabelasDoAno tab = TabelasDoAno::carrega(*c.connection, c.folder, c.entityCode, c.year);
    p.descontaMatriculasAgregadas = s.opcoes.CK_DescMatAgrg;
    TRel_DecRendimentos rel(fonte, c.year);
    QList<LinhaDeclaracao> arquivo;
    QSet<QString> vistos;
    for (qsizetype linha = 0; linha < selecionadas.size(); ++linha) {
        const QVariantList l = selecionadas.linha(linha);
        ServidorDeclaracao sv{l.value(iMat).toString().trimmed(), iNome < 0 ? QString() : l.value(iNome).toString().trimmed(),
                              iCpf < 0 ? QString() : l.value(iCpf).toString().trimmed()};
        if (vistos.contains(sv.MATRICULA))
            continue; // one statement per registration
        vistos.insert(sv.MATRICULA);
        const TotaisDeclaracao t = declaracaoDoServidor(tab, sv.MATRICULA, p);
        rel.adiciona(sv, t, s.opcoes.ValorDiariasDeclaracao);
        // Starts from a copy of the entity's fields, so each line repeats them and only the
        // servant's data and amounts are filled in.
        LinhaDeclaracao d = entidade;
        d.CPF = sv.CPF;
        d.NOME = sv.NOME;
        d.MATRICULA = sv.MATRICULA;
        d.TOTALREMUNTOT = t.tributavel;
        d.TOTALINSS = t.inss;
        d.TOTALIMPOSTO = t.imposto;
        d.TOTALPENSAO = t.pensao;
        d.TOTALIRRF = t.irrf;
        d.TOTALDIARIAS = t.diarias;
        d.TOTALOUTROS = t.outros;
        d.TOTAL13 = t.decimo;
        arquivo << d;
    }
    preview(rel);
    if (!s.opcoes.CheckBoxArquivo)
        return;
    const ResultadoArquivoDeclaracao r =
        gravaArquivoDeclaracao(s.opcoes.EditPastaArquivoDec, s.opcoes.EditNomeArquivoDec, arquivo, c.folder);
    if (!r.gravado) {
        // An empty message means the operator declined or has already been told, so nothing more
        // is shown.
        if (!r.mensagem.isEmpty())
            Mensagem(4, r.mensagem);
        return;
    }
    // Here the file has been written, even if some registrations were left out; the warning then
    // takes the place of the success message.
    if (!r.recusados.isEmpty())
        Mensagem(4, QStringLiteral("Valores acima de 999.999,99 ou negativos não cabem no arquivo; ficaram de fora "
                                   "as matrículas: ") + r.recusados.join(QStringLiteral(", ")));
    else
        ShowMessage(QStringLiteral("Arquivo gerado: ") + QDir(s.opcoes.EditPastaArquivoDec).filePath(s.opcoes.EditNomeArquivoDec.trimmed()));
}

} // namespace krd::reports
