#include "common/settings_imp.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/text.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace krd::imp {

namespace {

// Blanks and control characters, as the file's trimming has always treated them.
bool branco(QChar c)
{
    return c.unicode() <= u' ';
}

QString aparaDireita(const QString &s)
{
    qsizetype fim = s.size();
    while (fim > 0 && branco(s[fim - 1]))
        --fim;
    return s.left(fim);
}

QString apara(const QString &s)
{
    qsizetype inicio = 0;
    while (inicio < s.size() && branco(s[inicio]))
        ++inicio;
    return aparaDireita(s.mid(inicio));
}

using std::array;

array<Definicao, kUltimaLinha + 1> montaDefinicoes()
{
    array<Definicao, kUltimaLinha + 1> d{};
    auto def = [&d](int n, int w, Tipo t, Leitura l, const char *rotulo) {
        d[n] = Definicao{w, t, l, QString::fromUtf8(rotulo)};
    };
    auto flag = [&def](int n, const char *rotulo) { def(n, 1, Tipo::Flag, Leitura::Apara, rotulo); };
    auto lista = [&def](int n, const char *rotulo) { def(n, 20, Tipo::Lista, Leitura::Direita, rotulo); };
    const auto A = Leitura::Apara;
    const auto D = Leitura::Direita;

    def(1, 5, Tipo::Percentual, A, "PERCENTUAL DO VALOR PATRONAL INSS");
    flag(2, "IMPRESSÃO DE ASSINATURA DO FUNCIONÁRIO");
    flag(3, "IMPRESSÃO DE ASSINATURA DO GESTOR");
    flag(4, "CONTA CORRENTE");
    flag(5, "DATA ADMISSÃO");
    def(6, 5, Tipo::Percentual, A, "PERCENTUAL DO VALOR PATRONAL PREV. MUNIC.");
    def(7, 100, Tipo::Texto, A, "LINHA MENS CONTRA-CHEQUE");
    def(8, 100, Tipo::Texto, A, "LINHA MENS SERV PRESTADOS");
    def(9, 2, Tipo::Codigo, A, "PERCENTUAL DO VALOR PATRONAL INSS AUTONOMO");
    def(10, 2, Tipo::Codigo, A, "Código do Evento para ISS");
    def(11, 4, Tipo::Codigo, A, "Código Pagto GPS");
    flag(12, "Exibir Cargo II");
    flag(13, "GPS PASEP");
    def(14, 50, Tipo::Texto, D, "LINHA MENS PRIMEIRA VIA IMPRESSÃO FOLHA");
    def(15, 50, Tipo::Texto, D, "LINHA MENS SEGUNDA VIA IMPRESSÃO FOLHA");
    def(16, 50, Tipo::Texto, D, "LINHA MENS TERCEIRA VIA IMPRESSÃO FOLHA");
    def(17, 50, Tipo::Texto, D, "LINHA MENS QUARTA VIA IMPRESSÃO FOLHA");
    def(18, 50, Tipo::Texto, D, "LINHA MENS QUINTA VIA IMPRESSÃO FOLHA");
    flag(19, "LÍQUIDO NA FOLHA");
    flag(20, "INCLUIR CONTA CORRENTE 13º");
    def(21, 50, Tipo::Texto, A, "NOME DO RESPONSÁVEL PELA ASSINATURA");
    def(22, 50, Tipo::Texto, A, "CARGO DO RESPONSÁVEL PELA ASSINATURA");
    flag(23, "INCLUIR DE ASSINATURA DO FUNC CONTRA-CHEQUE");
    flag(24, "CONTA CORRENTE 13º E CONTRA-CHEQUE");
    flag(25, "ASSINATURA DO FUNCIONÁRIO 13º E CONTRA-CHEQUE");
    flag(26, "ASSINATURA DO GESTOR 13º E CONTRA-CHEQUE");
    flag(27, "MÊS NO CONTRA-CHEQUE");
    lista(28, "VÍNCULOS DA FOLHA DE ATIVOS");
    lista(29, "VÍNCULOS DA FOLHA DE PENSIONISTAS");
    lista(30, "VÍNCULOS DA FOLHA DE INATIVOS");
    flag(31, "TROCA DA MATRÍCULA EM LISTAGENS E FOLHAS");
    lista(32, "ECONTAS EFETIVO");
    lista(33, "ECONTAS COMISSIONADO");
    lista(34, "ECONTAS INATIVO");
    lista(35, "ECONTAS TEMPORÁRIO C/VÍNCULO");
    lista(36, "ECONTAS TEMPORÁRIO S/VÍNCULO");
    lista(37, "CÁLCULO ATUARIAL ESTATUTÁRIO");
    lista(38, "CÁLCULO ATUARIAL CELETISTA");
    lista(39, "CÁLCULO ATUARIAL MANDATO ELETIVO");
    lista(40, "CÁLCULO ATUARIAL COMISSIONADO");
    lista(41, "ECONTAS PENSIONISTA");
    for (int n = 42; n <= 47; ++n)
        def(n, 0, Tipo::Nenhum, A, "RESERVADO");
    def(48, 50, Tipo::Texto, D, "LINHA 1 DA GUIA GPM");
    def(49, 50, Tipo::Texto, D, "LINHA 2 DA GUIA GPM");
    def(50, 50, Tipo::Texto, D, "LINHA 3 DA GUIA GPM");
    lista(51, "GFIP CELETISTA");
    lista(52, "GFIP PRESTADOR");
    lista(53, "GFIP AGENTE POLÍTICO");
    lista(54, "GFIP COMISSIONADO");
    lista(55, "GFIP EFETIVO");
    def(56, 2, Tipo::Codigo, A, "DIA DE EMISSÃO DA FOLHA");
    flag(57, "DESCRIÇÃO DO SERVIÇO DO RECIBO PELA OBS DO FUNCIONÁRIO");
    lista(58, "GFIP DEMAIS AGENTES");
    lista(59, "GFIP TRANSPORTADOR AUTÔNOMO");
    lista(60, "MANAD EFETIVO ESTATUTÁRIO");
    lista(61, "MANAD EFETIVO CELETISTA");
    lista(62, "MANAD COMISSIONADO");
    lista(63, "MANAD AGENTE POLÍTICO");
    lista(64, "MANAD OUTROS AGENTES");
    lista(65, "SIAI ATIVOS");
    lista(66, "SIAI INATIVOS");
    lista(67, "SIAI PENSIONISTAS");
    def(68, 5, Tipo::Texto, D, "SIAI CÓDIGO DO ÓRGÃO");
    def(69, 50, Tipo::Texto, D, "SIAI NOME DO ÓRGÃO");
    def(70, 9, Tipo::Texto, D, "TÍTULO DA COLUNA OUTROS DESCONTOS 13º");
    lista(71, "RAIS CELETISTA");
    lista(72, "RAIS EFETIVO INSS");
    lista(73, "RAIS EFETIVO PREV. MUNIC.");
    lista(74, "RAIS COMISSIONADO");
    lista(75, "RAIS CONTRATADO");
    return d;
}

const array<Definicao, kUltimaLinha + 1> &definicoes()
{
    static const array<Definicao, kUltimaLinha + 1> d = montaDefinicoes();
    return d;
}

} // namespace

QString nomeArquivo()
{
    return QStringLiteral("KRDD9999.IMP");
}

QString titulo()
{
    return QStringLiteral("CONFIGURAÇÕES DE IMPRESSÃO DA FOLHA DE PAGAMENTO");
}

const Definicao &definicao(int linha)
{
    static const Definicao vazia;
    if (linha < 1 || linha > kUltimaLinha)
        return vazia;
    return definicoes()[size_t(linha)];
}

QString campo(const QString &linha, int largura)
{
    return linha.left(qMax(0, largura));
}

QString valor(const QStringList &linhas, int linha)
{
    const Definicao &d = definicao(linha);
    if (d.largura == 0 || linha >= linhas.size())
        return {};
    const QString c = campo(linhas[linha], d.largura);
    if (d.leitura == Leitura::Direita)
        return aparaDireita(c);
    return apara(c);
}

bool valorValido(int linha, const QString &valor)
{
    static const QRegularExpression percentual(QStringLiteral("^[0-9]*([,.][0-9]*)?$"));
    static const QRegularExpression digitos(QStringLiteral("^[0-9]*$"));
    static const QRegularExpression codigoEvento(QStringLiteral("^[0-9A-Za-z]*$"));
    static const QRegularExpression vinculos(QStringLiteral("^[1-9 ]*$"));
    static const QRegularExpression umDigito(QStringLiteral("[0-9]"));
    const QString v = apara(valor);
    if (v.isEmpty())
        return true;
    switch (definicao(linha).tipo) {
    case Tipo::Percentual:
        return percentual.match(v).hasMatch() && v.contains(umDigito);
    case Tipo::Codigo:
        if (linha == 56) // the issue day of the payroll, 1 to 30
            return digitos.match(v).hasMatch() && v.toInt() >= 1 && v.toInt() <= 30;
        return (linha == 10 ? codigoEvento : digitos).match(v).hasMatch();
    case Tipo::Lista:
        return vinculos.match(v).hasMatch();
    case Tipo::Nenhum:
    case Tipo::Flag:
    case Tipo::Texto:
        break;
    }
    return true;
}

QString valorPadrao(int linha)
{
    switch (definicao(linha).tipo) {
    case Tipo::Flag:
        return QStringLiteral("0");
    case Tipo::Percentual:
        return QStringLiteral("0,00");
    case Tipo::Codigo:
        return linha == 9 ? QStringLiteral("00") : QString();
    case Tipo::Nenhum:
    case Tipo::Lista:
    case Tipo::Texto:
        break;
    }
    return {};
}

QString linhaPadrao(int linha)
{
    const Definicao &d = definicao(linha);
    return CompletaDireita(valorPadrao(linha), d.largura) + QStringLiteral(" = ") + d.rotulo;
}

QString linhaPadraoInicial(int linha)
{
    static const std::array<const char *, 24> textos = {
        "",
        "0 % = PERCENTUAL DO VALOR PATRONAL INSS",
        "0   = IMPRESSÃO DE ASSINATURA DO FUNCIONÁRIO",
        "0   = IMPRESSÃO DE ASSINATURA DO GESTOR",
        "0   = CONTA CORRENTE",
        "0   = DATA ADMISSÃO",
        "00% = PERCENTUAL DO VALOR PATRONAL PREV. MUNIC.",
        "= LINHA MENS CONTRA-CHEQUE",
        "= LINHA MENS SERV PRESTADOS",
        "00% = PERCENTUAL DO VALOR PATRONAL INSS AUTONOMO",
        "= Código do Evento para ISS",
        "= Código Pagto GPS",
        "0   = Exibir Cargo II",
        "0   = GPS PASEP",
        "= LINHA MENS PRIMEIRA VIA IMPRESSÃO FOLHA",
        "= LINHA MENS SEGUNDA VIA IMPRESSÃO FOLHA",
        "= LINHA MENS TERCEIRA VIA IMPRESSÃO FOLHA",
        "= LINHA MENS QUARTA VIA IMPRESSÃO FOLHA",
        "= LINHA MENS QUINTA VIA IMPRESSÃO FOLHA",
        "0   = LÍQUIDO NA FOLHA",
        "0   = INCLUIR CONTA CORRENTE 13º",
        "0   = INCLUIR ASSINATURA DO FUNCIONÁRIO 13º",
        "0   = INCLUIR DE ASSINATURA DO GESTOR 13º",
        "0   = INCLUIR DE ASSINATURA DO FUNC CONTRA-CHEQUE",
    };
    if (linha < 1 || linha > 23)
        return {};
    int brancos = 0;
    if (linha == 7)
        brancos = 40;
    else if (linha == 8)
        brancos = 62;
    else if (linha == 10 || linha == 11)
        brancos = 4;
    else if (linha >= 14 && linha <= 18)
        brancos = 50;
    return Espacos(brancos) + QString::fromUtf8(textos[size_t(linha)]);
}

void gravaCampo(QStringList &linhas, int linha, const QString &valor)
{
    const Definicao &d = definicao(linha);
    if (d.largura == 0)
        return;
    while (linhas.size() <= linha)
        linhas.append(linhas.isEmpty() ? titulo() : linhaPadrao(int(linhas.size())));
    // A value field never holds a line break: the file keeps one line per setting.
    QString v = valor;
    for (QChar &c : v) {
        if (c.unicode() < u' ')
            c = u' ';
    }
    linhas[linha] = CompletaDireita(v, d.largura) + linhas[linha].mid(d.largura);
}

QString flagVinculada(const QString &armazenado, const QList<bool> &marcados, QChar naoMarcado)
{
    const bool eraMarcado = armazenado.startsWith(u'1');
    const bool todos = std::all_of(marcados.begin(), marcados.end(), [](bool b) { return b; });
    const bool algum = std::any_of(marcados.begin(), marcados.end(), [](bool b) { return b; });
    const bool marcado = eraMarcado ? todos : algum;
    return marcado ? QStringLiteral("1") : QString(naoMarcado);
}

int primeiroAlterado(const QString &armazenado, const QStringList &textos)
{
    const QString antes = apara(armazenado);
    for (int i = 0; i < textos.size(); ++i) {
        if (apara(textos[i]) != antes)
            return i;
    }
    return -1;
}

bool completaLinhas(QStringList &linhas)
{
    bool mudou = false;
    if (linhas.isEmpty()) {
        linhas.append(titulo());
        mudou = true;
    } else if (apara(linhas[0]).isEmpty()) {
        linhas[0] = titulo();
        mudou = true;
    }
    for (int n = 1; n <= 23 && n < linhas.size(); ++n) {
        const QString inicial = linhaPadraoInicial(n);
        if (linhas[n] == inicial && campo(inicial, definicao(n).largura).contains(u'=')) {
            linhas[n] = linhaPadrao(n);
            mudou = true;
        }
    }
    while (linhas.size() <= kUltimaLinha) {
        linhas.append(linhaPadrao(int(linhas.size())));
        mudou = true;
    }
    return mudou;
}

QString caminhoArquivo(const QString &pasta)
{
    // An empty folder would mean the process's working folder: never a database's settings.
    if (pasta.trimmed().isEmpty())
        throw FileError(QStringLiteral("Pasta de dados não informada para o arquivo %1").arg(nomeArquivo()));
    const QDir dir(pasta);
    const QString nome = nomeArquivo();
    if (!dir.exists(nome)) {
        const QStringList existentes = dir.entryList(QDir::Files | QDir::Hidden);
        for (const QString &e : existentes) {
            if (e.compare(nome, Qt::CaseInsensitive) == 0)
                return dir.filePath(e);
        }
    }
    return dir.filePath(nome);
}

QStringList leArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Erro ao ler o arquivo %1: %2").arg(caminho, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Erro ao ler o arquivo %1: %2").arg(caminho, f.errorString()));
    const QString texto = fromCp1252(bytes);
    if (texto.isEmpty())
        return {};
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = texto.split(quebra);
    // A break after the last line ends that line; it does not start another.
    if (texto.endsWith(u'\n') || texto.endsWith(u'\r'))
        linhas.removeLast();
    return linhas;
}

QString gravaArquivo(const QString &caminho, const QStringList &linhas)
{
    QString texto;
    for (const QString &l : linhas)
        texto += l + QStringLiteral("\r\n");
    QString naoCodificados;
    const QByteArray bytes = toCp1252(texto, &naoCodificados);
    try {
        xbase::io::writeFile(caminho, bytes);
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(caminho, e.message()));
    }
    return naoCodificados;
}

QStringList mudaArquivo(const QString &caminho, const QStringList &inicial,
                        const std::function<void(QStringList &linhas)> &muda)
{
    const QString trava = caminho + QStringLiteral(".LCK");
    const int fd = ::open(QFile::encodeName(trava).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: o arquivo de bloqueio %2 não pôde ser "
                                       "aberto (%3)")
                            .arg(caminho, trava, QString::fromLocal8Bit(std::strerror(errno))));
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); } // lets the lock go
    } fecha{fd};
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    for (int tentativa = 0; ::fcntl(fd, F_OFD_SETLK, &fl) != 0; ++tentativa) {
        if ((errno != EAGAIN && errno != EACCES) || tentativa >= 50)
            throw FileError(QStringLiteral("Erro ao gravar o arquivo %1: ele está sendo gravado por outra estação. "
                                           "Tente novamente.")
                                .arg(caminho));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool existe = QFileInfo(caminho).isFile();
    const QStringList antes = existe ? leArquivo(caminho) : inicial;
    QStringList linhas = antes;
    muda(linhas);
    if (!existe || linhas != antes)
        gravaArquivo(caminho, linhas);
    return linhas;
}

void AtualizaArquivo(const QString &pasta, QStringList &memoConfig)
{
    memoConfig.clear();
    const QString caminho = caminhoArquivo(pasta);
    if (!QFileInfo::exists(caminho)) {
        Mensagem(4, QStringLiteral("Configuração de Impressão não Encontrado Novo Arquivo Será Criado"));
        gravaArquivo(caminho, {});
    }
    memoConfig = leArquivo(caminho);
    bool mudou = false;
    if (memoConfig.isEmpty()) {
        memoConfig.append(titulo());
        mudou = true;
    } else if (apara(memoConfig[0]).isEmpty()) {
        memoConfig[0] = titulo();
        mudou = true;
    }
    for (int n = 1; n <= 23; ++n) {
        if (memoConfig.size() == n) {
            memoConfig.append(linhaPadraoInicial(n));
            mudou = true;
        }
    }
    if (mudou)
        gravaArquivo(caminho, memoConfig);
}

void AtualizaArquivoImp(const QString &pasta, QStringList &memo)
{
    const QString caminho = caminhoArquivo(pasta);
    memo = QFileInfo::exists(caminho) ? leArquivo(caminho) : QStringList();
    if (completaLinhas(memo))
        gravaArquivo(caminho, memo);
}

QString mensagemValoresInvalidos(const QList<int> &linhas)
{
    QStringList numeros;
    for (int n : linhas)
        numeros.append(QString::number(n));
    return QStringLiteral("Configuração de Impressão: valor inválido na(s) linha(s) %1 do arquivo %2. "
                          "Foi usado o valor padrão.")
        .arg(numeros.join(QStringLiteral(", ")), nomeArquivo());
}

} // namespace krd::imp
