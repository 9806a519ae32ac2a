/*
 * Builds the personnel card and shows it in the preview. The constructor lays out the bands and
 * ties the print callbacks to them; run queries the rows, creates the report, sets its options and
 * passes the rows to adiciona. Printing walks a small in-memory dataset that holds an index and
 * the registration, and atual turns the current record back into the full row from which the
 * callbacks fill the labels. The options must be set after construction and before the preview,
 * since the callbacks read them while printing. Registrations whose photo fails to load gather in
 * the report and are shown after the preview.
 */
#include "reports/ficha_pessoal.h"

#include "common/dates.h"
#include "common/messages.h"
#include "kinds/registro.h"
#include "platform/dataset/memdataset.h"
#include "platform/sql/connection.h"
#include "reports/dependentes.h"
#include "reports/preview.h"
#include "reports/retidos.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace krd::reports {

QString arquivoFotoFicha(const QString &pastaFotos, const QString &matricula)
{
    // left returns the whole text when it is shorter than six characters, so the size test below
    // is what turns away a registration such as "1234".
    const QString seis = matricula.left(6);
    if (pastaFotos.isEmpty() || seis.size() != 6)
        return {};
    // The range test takes ASCII digits alone, where QChar::isDigit would also accept digits of
    // other scripts. It also keeps dots and path separators out of the file name built below.
    for (const QChar c : seis)
        if (c < u'0' || c > u'9')
            return {};
    return QDir(pastaFotos).filePath(seis + QStringLiteral(".jpg"));
}

namespace {

// Full width of the card: the photo ends at 617 + 100 = 717 and the last dependants' column at 540
// + 177 = 717. Keep these in step when the width changes.
constexpr double kLargura = 717;

// A column that the row lacks, or that is null, comes back as an empty text, so the captions can
// be joined without testing each field.
QString txt(const QVariantMap &m, const char *nome)
{
    return m.value(QLatin1String(nome)).toString().trimmed();
}

QString data(const QVariantMap &m, const char *nome)
{
    return DataCurta(m.value(QLatin1String(nome)).toDate());
}

// A file of the folder whatever the letter case of its name.
QString comCaixa(const QString &caminho)
{
    // The exact name is tried first, so the folder is listed just when that fails. An empty path
    // has to leave here, because it names no folder to list.
    if (caminho.isEmpty() || QFileInfo::exists(caminho))
        return caminho;
    const QFileInfo fi(caminho);
    // On a case-sensitive file system this lets "123456.jpg" find "123456.JPG". When several names
    // differ only in case, the first one listed wins.
    for (const QString &n : fi.dir().entryList(QDir::Files))
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return fi.dir().filePath(n);
    // With no match the path goes back unchanged, although no such file exists; the caller still
    // has to test it.
    return caminho;
}

} // namespace

TRel_FichaPes::TRel_FichaPes(const DadosRelatorio &dados)
    : TRel_Geral(QStringLiteral("Rel_FichaPes")), m_dados(dados),
      m_indice(std::make_unique<ds::MemDataSet>(QStringLiteral("Qry_Pessoal")))
{
    title = QStringLiteral("Ficha de Registro de Pessoal");
    m_indice->addFieldDef(QStringLiteral("INDICE"), ds::FieldType::Integer);
    // MATRICULA has to be a real field of the dataset because QRGroup1 groups on it. The other
    // columns stay in m_linhas and are reached through INDICE.
    m_indice->addFieldDef(QStringLiteral("MATRICULA"), ds::FieldType::String, 8);
    m_indice->createDataSet();
    // The base class gets a plain pointer while m_indice keeps the ownership, so the dataset must
    // not be replaced during the report's life.
    dataSet = m_indice.get();

    QRLabel1->enabled = false;
    PageHeaderBand1->height = 120;
    rotulo(PageHeaderBand1, QStringLiteral("QRLabelEmpresa"), 0, 4, 600, 16, dados.nomeEntidade)->font.bold =
        true;
    auto *t = rotulo(PageHeaderBand1, QStringLiteral("QRLabelTitulo"), 0, 30, 600, 20,
                     QStringLiteral("FICHA DE REGISTRO DE PESSOAL"));
    t->font.bold = true;
    t->font.pointSize = 12;
    // The box starts disabled and is enabled by PageHeaderBand1BeforePrint once a photo has
    // loaded, so a card without a photo shows no empty picture.
    QRImagem = PageHeaderBand1->add<report::Image>(QStringLiteral("QRImagem"), 617, 0, 100, 116);
    QRImagem->enabled = false;

    // The group changes when the registration does, and a servant has one row per dependant. The
    // rows of one servant must therefore come together, or the card would be split in two.
    QRGroup1 =
        addGroup(QStringLiteral("MATRICULA"), 300, 90, QStringLiteral("QRGroup1"), QStringLiteral("QRBand1"));
    // The photo sits in the page header, not in the group, so it is right only while a page holds
    // a single servant.
    QRGroup1->forceNewPage = true;
    QRBand1 = QRGroup1->footer;
    QRLabelFuncionario = rotulo(QRGroup1, QStringLiteral("QRLabelFuncionario"), 6, 4, 705, 16);
    QRLabelFuncionario->font.bold = true;
    QRLabelCodSecretaria = rotulo(QRGroup1, QStringLiteral("QRLabelCodSecretaria"), 6, 22, 60, 16);
    QRLabelSecretaria = rotulo(QRGroup1, QStringLiteral("QRLabelSecretaria"), 66, 22, 300, 16);
    QRLabelCodSetor = rotulo(QRGroup1, QStringLiteral("QRLabelCodSetor"), 366, 22, 60, 16);
    QRLabelSetor = rotulo(QRGroup1, QStringLiteral("QRLabelSetor"), 426, 22, 285, 16);
    rotulo(QRGroup1, QStringLiteral("QRLabelB"), 6, 40, 45, 16, QStringLiteral("Banco:"));
    QRLabelBANCO = rotulo(QRGroup1, QStringLiteral("QRLabelBANCO"), 51, 40, 50, 16);
    rotulo(QRGroup1, QStringLiteral("QRLabelA"), 110, 40, 60, 16, QString::fromUtf8("Agência:"));
    QRLabelAGENCIA = rotulo(QRGroup1, QStringLiteral("QRLabelAGENCIA"), 170, 40, 80, 16);
    rotulo(QRGroup1, QStringLiteral("QRLabelC"), 260, 40, 50, 16, QStringLiteral("Conta:"));
    QRLabelCONTA_CORRENTE = rotulo(QRGroup1, QStringLiteral("QRLabelCONTA_CORRENTE"), 310, 40, 160, 16);
    QRLabelLocalidade1 = rotulo(QRGroup1, QStringLiteral("QRLabelLocalidade1"), 6, 58, 235, 16);
    QRLabelLocalidade2 = rotulo(QRGroup1, QStringLiteral("QRLabelLocalidade2"), 241, 58, 235, 16);
    QRLabelLocalidade3 = rotulo(QRGroup1, QStringLiteral("QRLabelLocalidade3"), 476, 58, 235, 16);
    QRLabelPessoais = rotulo(QRGroup1, QStringLiteral("QRLabelPessoais"), 6, 84, 705, 16);
    QRLabelFiliacao = rotulo(QRGroup1, QStringLiteral("QRLabelFiliacao"), 6, 102, 705, 16);
    QRLabelEndereco = rotulo(QRGroup1, QStringLiteral("QRLabelEndereco"), 6, 120, 560, 16);
    // Lines of the servant's data wider than the card are set smaller rather than cut at its frame.
    QRLabelPessoais->shrinkToFit = QRLabelFiliacao->shrinkToFit = QRLabelEndereco->shrinkToFit = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelN"), 566, 120, 30, 16, QString::fromUtf8("Nº:"));
    QRLabelnUMERO = rotulo(QRGroup1, QStringLiteral("QRLabelnUMERO"), 596, 120, 115, 16);
    QRLabelDocumentos = rotulo(QRGroup1, QStringLiteral("QRLabelDocumentos"), 6, 146, 705, 34);
    QRLabelDocumentos->wordWrap = true;
    QRLabelAdmissao = rotulo(QRGroup1, QStringLiteral("QRLabelAdmissao"), 6, 188, 705, 34);
    QRLabelAdmissao->wordWrap = true;
    QRLabelPosse = rotulo(QRGroup1, QStringLiteral("QRLabelPosse"), 6, 230, 705, 34);
    QRLabelPosse->wordWrap = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabDep"), 20, 280, 330, 16, QStringLiteral("DEPENDENTE"))
        ->font.bold = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabNasc"), 350, 280, 90, 16, QStringLiteral("NASCIMENTO"))
        ->font.bold = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabPar"), 440, 280, 100, 16, QStringLiteral("PARENTESCO"))
        ->font.bold = true;
    rotulo(QRGroup1, QStringLiteral("QRLabelCabSit"), 540, 280, 177, 16, QString::fromUtf8("SITUAÇÃO"))
        ->font.bold = true;
    // The card's frames.
    const struct {
        // Top and height of a frame within the group header. {0, 78} encloses the labels down to
        // 58 + 16 = 74, and {272, 28} closes the dependants' headings at 300. A label that is
        // moved needs its frame moved too.
        double y, h;
    } blocos[] = {{0, 78}, {80, 62}, {144, 40}, {186, 40}, {228, 40}, {272, 28}};
    int n = 0;
    for (const auto &b : blocos) {
        ++n;
        auto *s = QRGroup1->add<report::Shape>(QStringLiteral("QRShape%1").arg(n), 0, b.y, kLargura, b.h);
        s->shape = report::ShapeKind::Rectangle;
        molduras << s;
    }
    // Numbering goes on from the six frames above and leaves out 11: shapes 7 to 10 belong to the
    // detail band, 12 to 15 to the group footer.
    for (int k = 7; k <= 15; ++k) {
        if (k == 11)
            continue;
        report::Band *banda = k <= 10 ? DetailBand1 : QRBand1;
        auto *s =
            banda->add<report::Shape>(QStringLiteral("QRShape%1").arg(k), 0, 0, k <= 10 ? 0 : kLargura, 0);
        s->shape = report::ShapeKind::HorizontalLine;
        s->enabled = false; // kept for the pen width; the card draws its blocks above
        molduras << s;
    }

    DetailBand1->height = 18;
    // The four columns repeat the x positions and widths of the headings in the group header (20,
    // 350, 440, 540); change both together.
    QRLabelNomeDep = rotulo(DetailBand1, QStringLiteral("QRLabelNomeDep"), 20, 1, 330, 16);
    QRLabelNascDep = rotulo(DetailBand1, QStringLiteral("QRLabelNascDep"), 350, 1, 90, 16);
    QRLabelParentesco = rotulo(DetailBand1, QStringLiteral("QRLabelParentesco"), 440, 1, 100, 16);
    QRLabelSituacao = rotulo(DetailBand1, QStringLiteral("QRLabelSituacao"), 540, 1, 177, 16);

    QRLabelLinhaAss =
        rotulo(QRBand1, QStringLiteral("QRLabelLinhaAss"), 200, 46, 317, 16, QString(40, QLatin1Char('_')));
    QRLabelLinhaAss->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabelAss = rotulo(QRBand1, QStringLiteral("QRLabelAss"), 200, 64, 317, 16);
    QRLabelAss->alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // The callbacks capture this, so the report must stay at one address while they can run. run
    // creates it in a shared pointer and never copies it.
    beforePrint = [this](report::Report &) { QuickRepBeforePrint(); };
    PageHeaderBand1->beforePrint = [this](report::Band &, bool &) { PageHeaderBand1BeforePrint(); };
    QRGroup1->beforePrint = [this](report::Band &, bool &) { QRGroup1BeforePrint(); };
    DetailBand1->beforePrint = [this](report::Band &, bool &imprime) { DetailBand1BeforePrint(imprime); };
    // The name under the signature line comes from the row that is current when the footer prints,
    // not from one kept since the group header.
    QRBand1->beforePrint = [this](report::Band &, bool &) { QRLabelAss->caption = txt(atual(), "NOME"); };
}

TRel_FichaPes::~TRel_FichaPes() = default;

void TRel_FichaPes::adiciona(const QVariantMap &linha)
{
    // The index is the list's size before the row goes in, so the first row gets 0. Appending the
    // row first would shift each index by one and leave the last record pointing past the end.
    m_indice->appendRecord({int(m_linhas.size()), linha.value(QStringLiteral("MATRICULA")).toString()});
    m_linhas << linha;
}

const QVariantMap &TRel_FichaPes::atual() const
{
    // An inactive or empty dataset gives -1 and so this shared empty map, which lets callbacks
    // read fields without a test. Otherwise the reference points into m_linhas and must not be
    // held across a call to adiciona.
    static const QVariantMap vazio;
    const int i = m_indice->active() && !m_indice->isEmpty()
                      ? m_indice->fieldByName(QStringLiteral("INDICE"))->asInteger()
                      : -1;
    return i >= 0 && i < m_linhas.size() ? m_linhas[i] : vazio;
}

void TRel_FichaPes::QuickRepBeforePrint()
{
    // The pen width is applied here and not in the constructor, because EspessuraLinhas gets its
    // value only after construction.
    for (report::Shape *s : molduras)
        s->penWidth = EspessuraLinhas;
    // A fresh header state makes a second print of the same report start like the first, with
    // nothing carried over from the last card.
    m_cabecalho = CabecalhoFicha{};
}

void TRel_FichaPes::PageHeaderBand1BeforePrint()
{
    // The picture is cleared before the early returns below; otherwise a servant without a photo
    // would get the previous servant's.
    QRImagem->enabled = false;
    QRImagem->picture = QImage();
    const QString matricula = atual().value(QStringLiteral("MATRICULA")).toString();
    const QString arquivo = comCaixa(arquivoFotoFicha(PastaFotos, matricula));
    // A missing photo is normal and leaves without a trace; FotosIlegiveis is for files that exist
    // but fail to load.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return;
    QImage foto;
    // The second attempt names no format and lets Qt detect it, so a PNG stored under a .jpg name
    // still loads. The contains test keeps a registration from being listed twice when its header
    // prints again.
    if (!foto.load(arquivo, "JPG") && !foto.load(arquivo)) {
        // A photo that cannot be read leaves the card without it; the run goes on and tells it at the end.
        if (!FotosIlegiveis.contains(matricula.trimmed()))
            FotosIlegiveis << matricula.trimmed();
        return;
    }
    QRImagem->picture = foto;
    QRImagem->enabled = true;
}

void TRel_FichaPes::QRGroup1BeforePrint()
{
    const QVariantMap &l = atual();
    CabecalhoFicha::Linha linha;
    linha.MATRICULA = txt(l, "MATRICULA");
    linha.CODIGOFUN = txt(l, "CODIGOFUN");
    linha.NOME = txt(l, "NOME");
    // Passed untrimmed, unlike its neighbours: the text is read by position (identificacaoFolha
    // takes characters 11 to 19), and cutting leading blanks would shift it.
    linha.CONTABANCO = l.value(QStringLiteral("CONTABANCO")).toString();
    linha.CODESC = txt(l, "CODESC");
    linha.LOOKNOMELOT = m_dados.lotacoes.value(txt(l, "LOTACAO"));
    linha.campos = camposFuncionario(txt(l, "LOTACAO"), txt(l, "SISTEMA"), m_dados);
    // The call goes to the member m_cabecalho, not to a local object, so what it keeps passes from
    // card to card until QuickRepBeforePrint replaces it.
    const CabecalhoFicha::Legendas c = m_cabecalho.antesDaPagina(linha, m_dados, TrocaMatricula);
    QRLabelFuncionario->caption = c.funcionario;
    QRLabelCodSecretaria->caption = c.codSecretaria;
    QRLabelSecretaria->caption = c.secretaria;
    QRLabelCodSetor->caption = c.codSetor;
    QRLabelSetor->caption = c.setor;
    QRLabelBANCO->caption = c.conta.banco;
    QRLabelAGENCIA->caption = c.conta.agencia;
    QRLabelCONTA_CORRENTE->caption = c.conta.conta;
    QRLabelLocalidade1->caption = c.localidades[0];
    QRLabelLocalidade2->caption = c.localidades[1];
    QRLabelLocalidade3->caption = c.localidades[2];
    // One column feeds two labels: the number has its own place at the right, so a long street
    // cannot push it off the card.
    const QString endereco = l.value(QStringLiteral("ENDERECO")).toString();
    QRLabelnUMERO->caption = numeroDoEndereco(endereco);
    QRLabelEndereco->caption =
        QString::fromUtf8("Endereço: ") + ruaDoEndereco(endereco).trimmed() + QStringLiteral(" - ") +
        txt(l, "BAIRRO") + QStringLiteral(" - ") + txt(l, "CIDADE") + QLatin1Char('/') + txt(l, "UF") +
        QStringLiteral("  CEP: ") + txt(l, "CEP") + QStringLiteral("  Fone: ") + txt(l, "FONE");
    QRLabelPessoais->caption = QStringLiteral("Nascimento: ") + data(l, "DTNASC") + QStringLiteral(" ") +
                               txt(l, "CIDNASC") + QLatin1Char('/') + txt(l, "UFNASC") +
                               QStringLiteral("   Sexo: ") + CALCSEXO(txt(l, "SEXO")) +
                               QStringLiteral("   Estado civil: ") + CALCESTCIVEL(txt(l, "ESTCIVIL")) +
                               QStringLiteral("   Escolaridade: ") + CALCESCOLARIDADE(txt(l, "GRINSTR")) +
                               QStringLiteral("   ") + CALCNACIONALIDADE(txt(l, "BRASILEIRO"));
    QRLabelFiliacao->caption =
        QString::fromUtf8("Pai: ") + txt(l, "NOMEPAI") + QString::fromUtf8("   Mãe: ") + txt(l, "NOMEMAE");
    QRLabelDocumentos->caption = QStringLiteral("Identidade: ") + txt(l, "IDENTIDADE") + QLatin1Char(' ') +
                                 txt(l, "ORGAOIDENT") + QLatin1Char(' ') + data(l, "DTIDENT") +
                                 QStringLiteral("   CPF: ") + txt(l, "CPF") + QStringLiteral("   CTPS: ") +
                                 txt(l, "CARTPROF") + QStringLiteral("   PIS/PASEP: ") + txt(l, "PISPASEP") +
                                 QString::fromUtf8("   Título de eleitor: ") + txt(l, "TITELEITOR");
    QRLabelAdmissao->caption =
        QString::fromUtf8("Admissão: ") + data(l, "DTADMISSAO") + QString::fromUtf8("   Opção FGTS: ") +
        data(l, "DTOPCAO") + QStringLiteral("   Cargo: ") + m_dados.cargos.value(txt(l, "FUNCAO")) +
        QString::fromUtf8("   Vínculo: ") + linha.campos.NOMEVINCULO + QStringLiteral("   Horas: ") +
        txt(l, "HORTRAB") + QStringLiteral("   Dependentes SF/IR: ") + txt(l, "NUMDEPSF") + QLatin1Char('/') +
        txt(l, "NUMDEPIR");
    QRLabelPosse->caption =
        QStringLiteral("Concurso: ") + data(l, "DTCONCURSO") + QString::fromUtf8("  Classificação: ") +
        txt(l, "CLASSIFIC") + QStringLiteral("   Posse: ") + data(l, "DTPOSSE") +
        QStringLiteral("   Decreto: ") + txt(l, "NUMDECRETO") + QLatin1Char(' ') + data(l, "DTDECRETO");
}

void TRel_FichaPes::DetailBand1BeforePrint(bool &imprime)
{
    const QVariantMap &l = atual();
    const QString nomedep = l.value(QStringLiteral("NOMEDEP")).toString();
    // A servant without dependants has one row with none.
    imprime = !l.value(QStringLiteral("NOMEDEP")).isNull() && !nomedep.trimmed().isEmpty();
    // The caption takes the first 39 characters, but CALCPARENTESCO below needs the whole text, so
    // NOMEDEP must not be cut before that call.
    QRLabelNomeDep->caption = nomedep.left(39).trimmed();
    const QDate nasc = l.value(QStringLiteral("NASCDEP")).toDate();
    QRLabelNascDep->caption = nasc.isValid() ? nasc.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    QRLabelParentesco->caption = CALCPARENTESCO(nomedep);
    QRLabelSituacao->caption =
        CALCSIT_DEPFicha(l.value(QStringLiteral("DEPSF")), l.value(QStringLiteral("DEPIR")));
}

void TRel_FichaPes::run(kinds::Context &c)
{
    selection::SelectionState &s = c.selection;
    OpcoesConsultaDependentes o;
    // Servants without dependants get a card too; DetailBand1BeforePrint then suppresses their
    // single empty detail line.
    o.somenteComDependentes = false;
    o.ordemLotacao = false;
    const ConsultaDependentes q =
        consultaDependentes(s, *c.connection, {c.folder, c.entityCode, false, 1}, o);
    if (!q.ok()) {
        // The user is told here, before the throw, and the exception then ends the run without
        // building a report.
        Mensagem(4, q.mensagem);
        throw SilentAbort();
    }
    const QList<QVariantMap> linhas = linhasConsulta(*c.connection, q.sql, q.parametros);
    if (linhas.isEmpty()) {
        Mensagem(4, QString::fromUtf8(kinds::kSemRegistros));
        throw SilentAbort();
    }
    auto rel = std::make_shared<TRel_FichaPes>(
        DadosRelatorio::carrega(*c.connection, c.entityCode, s.periodo.ComboBoxMes));
    rel->TrocaMatricula = s.opcoes.CheckBoxTrocaMatricula_FichaPessoal;
    rel->EspessuraLinhas = s.opcoes.CK_Imp_Laser ? 2 : 1;
    rel->PastaFotos = c.pastaFotos;
    for (const QVariantMap &l : linhas)
        rel->adiciona(l);
    // Held by the selection window until it closes.
    heldReports().retem(QStringLiteral("TRel_FichaPes"), rel);
    preview(*rel);
    // The header callback fills this list as pages are made, so it has to be read after the
    // preview call; before it the list is empty.
    if (!rel->FotosIlegiveis.isEmpty())
        Mensagem(4, QString::fromUtf8(
                        "As fotos destas matrículas não puderam ser lidas; as fichas saíram sem foto: ") +
                        rel->FotosIlegiveis.join(QStringLiteral(", ")));
}

} // namespace krd::reports
