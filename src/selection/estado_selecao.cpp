/*
 * Computes the values a payroll selection needs around its query: the condition texts of the
 * filter, the state of the progress display, export file names and defaults, error texts and month
 * codes. The functions work on plain values, either returning a result or changing the struct
 * passed by reference, and keep no state between calls. The three month functions at the end share
 * one lookup, so they accept the same codes and answer an unknown one alike, with an empty string.
 */
#include "selection/estado_selecao.h"

namespace krd::selection {

namespace {

constexpr const char *kMeses[12] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                    "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
constexpr const char *kNomes[12] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                    "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

// Zero-based position of a three-letter code, "MAR" giving 2, or -1 when nothing matches. The
// comparison is exact: "mar" or a code with blanks around it is not found.
int indiceMes(const QString &codigo)
{
    for (int i = 0; i < 12; ++i)
        if (codigo == QLatin1String(kMeses[i]))
            return i;
    return -1;
}

// Upper case of the letters a to z only, as the entity description is compared.
QString maiusculasAZ(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

} // namespace

// Month "03" and year "2024" give the prefix PB0324 and the names PB032401.TXT to PB032414.TXT.
// The month must arrive with its two digits, as it is not padded, and the year with four, since
// its third and fourth characters are taken.
std::array<QString, 14> MONTA_SAGRES(const QString &numeroMes, const QString &ano)
{
    std::array<QString, 14> nomes;
    const QString prefixo = QStringLiteral("PB") + numeroMes + ano.mid(2, 2);
    for (int i = 0; i < 14; ++i)
        nomes[size_t(i)] = prefixo + QStringLiteral("%1.TXT").arg(i + 1, 2, 10, QLatin1Char('0'));
    return nomes;
}

// The cut comes before the reversal: of 300 characters the last 45 are dropped, and the result
// starts with the 255th.
QString InverteTexto(const QString &texto)
{
    const QString t = texto.left(255);
    QString r;
    r.reserve(t.size());
    for (qsizetype i = t.size() - 1; i >= 0; --i)
        r += t[i];
    return r;
}

// The table is indexed by `fonte` first and `tipo` second, the reverse of the parameters: tipo 1
// with fonte 2 gives 138. A value outside the table gives -1, which the caller must check before
// using it as a width.
int calclula_qtdcarc(int tipo, int fonte)
{
    static constexpr int tabela[4][2] = {{140, 205}, {100, 146}, {85, 138}, {60, 102}};
    if (tipo < 0 || tipo > 1 || fonte < 0 || fonte > 3)
        return -1;
    return tabela[fonte][tipo];
}

SimDefaults CarregaPadroesSIM(const QString &obs, const QString &descricaoEntidade, const QString &ano)
{
    SimDefaults p;
    // The first "TCM=" counts, in capitals; "TCM=057" yields "057", the three characters after the
    // marker.
    const qsizetype i = obs.indexOf(QLatin1String("TCM="));
    if (i >= 0)
        p.codigoMunicipio = obs.mid(i + 4, 3);
    else
        p.semMarcador = true; // no guess from another place of the note: a wrong code would reach the files
    p.versaoOrcamento = ano + QStringLiteral("00");
    // The marker in the note must match exactly, while the description is compared with a to z
    // raised, so "Camara" matches. Accented letters stay as they are, so an entity written with
    // "Â" is recognised through the marker.
    if (obs.contains(QLatin1String("#CAMARA#")) ||
        maiusculasAZ(descricaoEntidade).contains(QLatin1String("CAMARA")))
        p.tipoFolha = 1;
    return p;
}

// Rebuilds the condition texts from scratch, so it can be called again after the filter changes. A
// condition is listed when its box is ticked and its value filled. `lotacao` and `cargo` must
// already be the rows of the codes in EdLot and EdCargo, because the texts are taken from them
// without comparing the codes.
void VerificarPes(FiltroSelecao &f, const RegistryRow &lotacao, const RegistryRow &cargo)
{
    f.MemoCondicoes.clear();
    f.DescricaoEscolaFiltro.clear();
    f.DescricaoLotacaoFiltro.clear();
    f.DescricaoCargoFiltro.clear();
    if (f.CheckBoxEscola && !f.EditEscola.isEmpty()) {
        f.MemoCondicoes << QStringLiteral("ESCOLA:   ") + f.EditEscola + u'-' + f.LabelEsc;
        f.DescricaoEscolaFiltro = f.EditEscola + u'-' + f.LabelEsc;
    }
    // An edit mask with nothing typed still holds its underscores and dots, so it counts as empty.
    if (f.CKVinculo && f.EditVinculo != QLatin1String("_._._._._._._._._") && !f.EditVinculo.isEmpty())
        f.MemoCondicoes << QStringLiteral("VÍNCULO(S):   ") + f.EditVinculo;
    if (f.CKLotacao && !f.EdLot.isEmpty()) {
        // The code is two groups of three: "001002" is split into "001" and "002" and shown as
        // "001.002" before the description.
        f.CodigoSecretariaFiltro = lotacao.codigo.mid(0, 3);
        f.CodigoSetorFiltro = lotacao.codigo.mid(3, 3);
        f.DescricaoLotacaoFiltro =
            f.CodigoSecretariaFiltro + u'.' + f.CodigoSetorFiltro + QStringLiteral("  ") + lotacao.descricao;
        f.MemoCondicoes << f.DescricaoLotacaoFiltro;
    }
    if (f.CKCargo && !f.EdCargo.isEmpty()) {
        f.MemoCondicoes << QStringLiteral("CARGO:   ") + cargo.codigo + u'-' + cargo.descricao;
        f.DescricaoCargoFiltro = cargo.codigo + u'-' + cargo.descricao;
    }
    if (f.CKBoxFunc && !f.CBFunM1.isEmpty())
        f.MemoCondicoes << QStringLiteral("FUNCIONÁRIO(S) MARCADO(S) COM A(S) LETRA(S): ") + f.CBFunM1 +
                               QStringLiteral(" - ") + f.LabelFuncMarcados;
    if (f.CKLotMarc && !f.CBLotM1.isEmpty())
        f.MemoCondicoes << QStringLiteral("LOTAÇÕES MARCADAS COM A(S)LETRA(S): ") + f.CBLotM1 +
                               QStringLiteral(" - ") + f.LabelLotacoesMarcados;
    if (f.CKCarMarc && !f.CBCarM1.isEmpty())
        f.MemoCondicoes << QStringLiteral("CARGO(S) MARCADO(S) COM A(S) LETRA(S): ") + f.CBCarM1 +
                               QStringLiteral(" - ") + f.LabelCargosMarcados;
    if (f.CkContaCorrente && !f.CBContaCor.isEmpty())
        f.MemoCondicoes << f.LabelContaCor;
    // A ticked box is enough here, even with its value empty: group filters and the choice of
    // individual servants exclude each other, and the group wins.
    if (f.CheckBoxEscola || f.CKVinculo || f.CKLotacao || f.CKCargo || f.CKBoxFunc || f.CKLotMarc ||
        f.CKCarMarc || f.CkContaCorrente)
        f.CheckBoxFunc_Indiv = false;
    // Must follow the test above, so that a choice just switched off also loses its list of
    // registrations and its count.
    if (!f.CheckBoxFunc_Indiv) {
        f.CBQTDInd = QStringLiteral("0");
        f.MemoMat.clear();
        f.RadioGroupMatUnica = 0;
    }
}

// `valor` is the maximum in modes 0 and 1 but the position in 2, 4 and 5. Modes 2 and 5 leave the
// maximum alone, so a start with 0 or 1 has to come first; mode 4 sets it on every call from
// qtdRegistrosSelecao. Mode 3 ends the display, and an unknown mode changes nothing.
void InteracaoVisual(Progress &p, const QString &texto, int modo, int valor, int qtdRegistrosSelecao)
{
    switch (modo) {
    case 0:
        p.visivel = true;
        p.maximo = valor;
        p.posicao = 0;
        p.mensagem = QStringLiteral(" Iniciando Criação do Arquivo ... Aguarde!!!");
        break;
    case 1:
        p.visivel = true;
        p.maximo = valor;
        p.posicao = 0;
        p.mensagem = texto;
        break;
    case 2:
        p.visivel = true;
        p.posicao = valor;
        p.mensagem = QStringLiteral(" Gerando Arquivo ... Aguarde!!!  ") + texto;
        break;
    case 3:
        p.posicao = 0;
        p.maximo = 100;
        p.visivel = false;
        p.mensagem.clear();
        break;
    case 4:
        p.visivel = true;
        p.maximo = qtdRegistrosSelecao;
        p.posicao = valor;
        p.mensagem = texto;
        break;
    case 5:
        p.visivel = true;
        p.posicao = valor;
        p.mensagem = texto;
        break;
    default:
        break;
    }
}

// A code without a text of its own gives an empty string, so the caller has to handle that case
// before showing a message.
QString execFileErrorText(int codigo)
{
    switch (codigo) {
    case 2:
        return QStringLiteral("O arquivo especificado não foi encontrado.");
    case 3:
        return QStringLiteral("O path especificado não foi encontrado.");
    case 5:
        return QStringLiteral(
            "Apenas Windows 95: O Sistema Operacional não permite acesso ao arquivo especificado.");
    case 8:
        return QStringLiteral("Apenas Windows 95: Não existe memória bastante para completar a operação.");
    case 11:
        return QStringLiteral("O arquivo .EXE é invalido (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("Ocorreu uma violação de compartilhamento.");
    case 27:
        return QStringLiteral("A associação do nome de arquivo está incompleta ou inválida.");
    case 28:
        return QStringLiteral("A operação DDE não pode ser concluída por causa do limite de tempo.");
    case 29:
        return QStringLiteral("A operação DDE falhou.");
    case 30:
        return QStringLiteral(
            "A operação DDE não pode ser concluída porquê outras operações DDE estavam sendo processadas.");
    case 31:
        return QStringLiteral("Não existe aplicação associada com esta extensão de arquivo.");
    case 32:
        return QStringLiteral("Apenas Windows 95: A DLL especificada não foi encontrada.");
    default:
        return QString();
    }
}

// The names are decoded as UTF-8 because of "MARÇO"; the codes are plain ASCII.
QString monthName(const QString &codigo)
{
    const int i = indiceMes(codigo);
    return i < 0 ? QString() : QString::fromUtf8(kNomes[i]);
}

// "SET" is at index 8 and gives "09", the padded form that MONTA_SAGRES needs for its month.
QString monthNumber(const QString &codigo)
{
    const int i = indiceMes(codigo);
    return i < 0 ? QString() : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// One character per month, so the last three continue with letters: "OUT", at index 9, gives "A"
// and "DEZ" gives "C".
QString monthCode(const QString &codigo)
{
    const int i = indiceMes(codigo);
    return i < 0 ? QString() : QString(QLatin1Char("123456789ABC"[i]));
}

} // namespace krd::selection
