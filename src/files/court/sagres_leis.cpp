// Files 01-06: the laws of the legal regime, the pension regime and the staff table, one line per law line of
// the entity's court parameters ("[41]=" .. "[46]=", the law's data in characters 6-95).
#include "files/court/sagres_execucao.h"

namespace krd::files::court {

namespace {

// A field of a law record: its columns, the characters of the law's data it takes, whether it is written as a
// number, the message of a blank or (for a number) not numeric value.
struct CampoLei {
    const char *nome;
    int inicio, tamanho, deS;
    bool numero;
    const char *mensagem;
};

// Which columns of the finished line make the key ("AQS" takes its first field from the law's data).
enum class ChaveLei { Primeiro, DoisCampos, DadoEColunas15a22 };

struct Lei {
    const char *tag;
    TextosSagres textos;
    const char *resumo;
    const char *semLei; // the error of a memo without the tag
    ChaveLei chave;
    std::vector<CampoLei> campos;
};

const char *const kL1 =
    "<<<<<<<<<<<<<<<<<<<<<<<<<<< LEGISLACAORJ NÃO INFORMADA >>>>>>>>>>>>>>>>>>>>>>>>>>>>";
const char *const kL2 =
    "<<<<<<<<<<<<<<<<<<<<<<<<<<< ATUALIZAÇÃORP NÃO INFORMADA >>>>>>>>>>>>>>>>>>>>>>>>>>>>";
const char *const kDescricaoMeio = "DESCRIÇÃO DO MEIO DE PUBLICAÇÃO NÃO.";

const Lei &lei(int indice)
{
    static const Lei leis[6] = {
        {"[41]=",
         {QStringLiteral(" Iniciando Criação do Arquivo de Diárias ... Aguarde!!!"),
          QStringLiteral("ARQUIVO: Arquivo de LegislaçãoRJ"), 78},
         kL1, "(ARQUIVO 41) LEGISLACAORJ NÃO GERADO", ChaveLei::Primeiro,
         {{"LEI", 7, 8, 1, true, "NÚM DA LEI DE CRIAÇÃO DE REGIME JURÍDICO INVÁLIDO."},
          {"TIPO", 15, 1, 9, true, "IDENTIFICAR O TIPO DE REGIME JURÍDICO INVÁLIDO."},
          {"DATA", 16, 8, 10, false, "DATA DA PUBLICAÇÃO DA LEI DE CRIAÇÃO INVÁLIDO."},
          {"MEIO", 24, 50, 18, false, "DESCRIÇÃO DO MEIO DE PUBLICAÇÃO INVÁLIDO."}}},
        {"[42]=",
         {QStringLiteral(" Iniciando Criação do Arquivo de Atualização ... Aguarde!!!"),
          QStringLiteral("ARQUIVO: Arquivo de AtualizaçãoRJ"), 86},
         kL1, "(ARQUIVO 42) LEGISLACAORJ NÃO GERADO ", ChaveLei::DoisCampos,
         {{"LEI", 7, 8, 1, false, "NÚM DA LEI DE CRIAÇÃO DE REGIME JURÍDICO NÃO."},
          {"ALTERACAO", 15, 8, 9, false, "NÚM DA LEI QUE ALTEROU O REGIME JURÍDICO NÃO."},
          {"DATA", 23, 8, 17, false, "DATA DA PUBLICAÇÃO DA LEI DE ALTERAÇÃO NÃO."},
          {"MEIO", 31, 50, 25, false, kDescricaoMeio}}},
        {"[43]=",
         {QStringLiteral(" Iniciando Criação do Arquivo de LegislacaoRP ... Aguarde!!!"),
          QStringLiteral("ARQUIVO: Arquivo de LegislacaoRP"), 78},
         kL1, "(ARQUIVO 43) LEGISLACAORJ NÃO GERADO", ChaveLei::Primeiro,
         {{"LEI", 7, 8, 1, false, "NÚM DA LEI DE CRIAÇÃO DE REGIME PREVIDENCIÁRIO NÃO."},
          {"TIPO", 15, 1, 9, false, "IDENTIFICAR O TIO DE REGIME PREVIDENCIÁRIO NÃO."},
          {"DATA", 16, 8, 10, false, "DATA DA PUBLICAÇÃO DA LEI DE CRIAÇÃO NÃO."},
          {"MEIO", 24, 50, 18, false, kDescricaoMeio}}},
        {"[44]=",
         {QStringLiteral(" Iniciando Criação do Arquivo de AtualizacaoRP ... Aguarde!!!"),
          QStringLiteral("ARQUIVO: Arquivo de AtualizacaoRP"), 78},
         kL2, "(ARQUIVO 44) ATUALIZAÇÃORP NÃO GERADO", ChaveLei::DoisCampos,
         {{"LEI", 7, 8, 1, true, "NÚM DA LEI DE CRIAÇÃO DE REGIME PREVIDENCIÁRIO NÃO."},
          {"ALTERACAO", 15, 8, 9, true, "NÚM DA LEI QUE ALTEROU O REGIME PREVIDENCIÁRIO NÃO."},
          {"DATA", 23, 8, 17, false, "DATA DA PUBLICAÇÃO DA LEI DE ALTERAÇÃO NÃO."},
          {"MEIO", 31, 50, 25, false, kDescricaoMeio}}},
        {"[45]=",
         {QStringLiteral(" Iniciando Criação do Arquivo de LegislacaoQS ... Aguarde!!!"),
          QStringLiteral("ARQUIVO: Arquivo de LegislacaoQS"), 86},
         kL2, "(ARQUIVO 45) ATUALIZAÇÃORP NÃO GERADO", ChaveLei::Primeiro,
         {{"LEI", 7, 8, 1, true, "NÚM DA LEI DE CRIAÇÃO DO QUADRO DE SERVIDORES NÃO."},
          {"DATA", 15, 8, 9, false, "DATA DA PUBLICAÇÃO DA LEI NÃO."},
          {"MEIO", 23, 50, 17, false, kDescricaoMeio}}},
        {"[46]=",
         {QStringLiteral(" Iniciando Criação do Arquivo de AtualizacaoQS ... Aguarde!!!"),
          QStringLiteral("ARQUIVO: Arquivo de AtualizacaoQS"), 86},
         kL2, "(ARQUIVO 46)  ATUALIZAÇÃORP NÃO GERADO", ChaveLei::DadoEColunas15a22,
         {{"LEI", 7, 8, 1, true, "NÚM DA LEI DE CRIAÇÃO DO QUADRO DE SERVIDORES NÃO."},
          {"ALTERACAO", 15, 8, 9, true, "DATA DA PUBLICAÇÃO DA LEI NÃO."},
          {"DATA", 23, 8, 17, false, "DATA DA PUBLICAÇÃO DA LEI QUE DE ALTERAÇÃO NÃO."},
          {"MEIO", 31, 50, 25, false, kDescricaoMeio}}},
    };
    return leis[indice];
}

Layout layoutDe(const Lei &l)
{
    Layout layout;
    for (const CampoLei &c : l.campos)
        layout.push_back({c.nome, c.inicio, c.tamanho, c.numero ? Numero : Texto});
    return layout;
}

} // namespace

void GeradorSagres::gerarLei(int indice, const QString &arquivo)
{
    const Lei &l = lei(indice);
    const ArquivoSagres &a = kArquivosSagres[size_t(indice)];
    const QString tag = QString::fromLatin1(l.tag);
    const QString id = QString::fromLatin1(a.id);
    Execucao e(*this, a, arquivo, l.textos, int(m_memo.size()) - 1);
    if (!m_memo.join(u'\n').contains(tag)) {
        if (e.critica.MostrarErros)
            e.critica.GravarCritica(1, QString::fromUtf8(l.semLei));
        e.conclui();
        return;
    }
    const Layout layout = layoutDe(l);
    Registro r(layout, id);
    for (const QString &linha : std::as_const(m_memo)) {
        if (!linha.startsWith(tag))
            continue;
        // The law's data: characters 6 to 95, blanks past the line's end.
        const QString s = linha.mid(5, 90).leftJustified(90, QLatin1Char(' '));
        e.registro(tag + u' ' + s.left(8).trimmed());
        r.limpa();
        for (const CampoLei &c : l.campos) {
            const QString valor = s.mid(c.deS - 1, c.tamanho);
            if (valor.trimmed().isEmpty()) {
                e.critica.GravarCritica(1, QString::fromUtf8(c.mensagem));
            } else if (c.numero) {
                if (const std::optional<qint64> n = inteiro(valor))
                    r.numero(c.nome, *n);
                else
                    e.critica.GravarCritica(1, QString::fromUtf8(c.mensagem));
            } else {
                r.texto(c.nome, valor);
            }
        }
        e.monta(r);
        const QString q = QStringLiteral("\"");
        const QString p = QStringLiteral("\"+\"");
        QString chave;
        switch (l.chave) {
        case ChaveLei::Primeiro:
            chave = id + q + e.txt.LerCampo(7, 8) + q;
            break;
        case ChaveLei::DoisCampos:
            chave = id + q + e.txt.LerCampo(7, 8) + p + e.txt.LerCampo(15, 8) + q;
            break;
        case ChaveLei::DadoEColunas15a22:
            chave = id + q + s.left(8) + p + e.txt.LerCampo(15, 8) + q;
            break;
        }
        e.grava(chave, QString::fromUtf8(l.resumo));
    }
    e.conclui();
}

void GeradorSagres::GerarArquivoLRJ(const QString &arquivo) { gerarLei(0, arquivo); }
void GeradorSagres::GerarArquivoARJ(const QString &arquivo) { gerarLei(1, arquivo); }
void GeradorSagres::GerarArquivoLRP(const QString &arquivo) { gerarLei(2, arquivo); }
void GeradorSagres::GerarArquivoARP(const QString &arquivo) { gerarLei(3, arquivo); }
void GeradorSagres::GerarArquivoLQS(const QString &arquivo) { gerarLei(4, arquivo); }
void GeradorSagres::GerarArquivoAQS(const QString &arquivo) { gerarLei(5, arquivo); }

} // namespace krd::files::court
