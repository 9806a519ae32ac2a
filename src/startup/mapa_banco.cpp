#include "startup/mapa_banco.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/text.h"
#include "platform/xbase/io.h"
#include "platform/xbase/table.h"

#include <QFile>

#include <algorithm>
#include <tuple>

namespace krd {

namespace {

const QString kTodos = QStringLiteral("TODOS");

// Pascal-like substrings: 1-based start, never a negative count (Qt's left(-1) is the whole text).
QString copia(const QString &s, qsizetype inicio, qsizetype quantos)
{
    if (inicio < 1)
        inicio = 1;
    if (quantos <= 0 || inicio > s.size())
        return {};
    return s.mid(inicio - 1, quantos);
}

QString esquerda(const QString &s, qsizetype quantos)
{
    return quantos <= 0 ? QString() : s.left(quantos);
}

// 1-based position of the first "=", 0 when none.
qsizetype posIgual(const QString &linha)
{
    return linha.indexOf(QLatin1Char('=')) + 1;
}

bool contem(const QString &linha, char c)
{
    return linha.contains(QLatin1Char(c));
}

// Fields of an entry line, from the command line after its "=". False when the line cannot be read.
bool leEntrada(const QString &linha, qsizetype p, RegistroMapa &r)
{
    // The program path ends at "BAT"; looked for after the "=" only, so a title such as "CAMARA DE BATURITE"
    // is not taken for it.
    const qsizetype bat = linha.indexOf(QLatin1String("BAT"), p, Qt::CaseInsensitive);
    if (bat < 0)
        return false;
    // The last " PM" / " CM" of the command line: " CM" wins when both occur.
    qsizetype ent = -1;
    for (const char *marca : {" PM", " CM"}) {
        const qsizetype i = linha.indexOf(QLatin1String(marca), p);
        if (i >= 0)
            ent = i;
    }
    // The municipality folder is the one word of six characters before the entity folder.
    if (ent < 0 || ent - 6 < p || linha.mid(ent - 6, 6).contains(QLatin1Char(' ')) ||
        linha.mid(ent - 6, 6).contains(QLatin1Char('\\')))
        return false;
    r.Apelido = esquerda(linha, p - 1);
    r.KRD = linha.mid(p, bat + 3 - p);
    r.Ano_Pasta = linha.mid(bat + 3, 5).trimmed();
    r.Diretorio = r.KRD.trimmed().left(2).toUpper() == QLatin1String("C:") ? QStringLiteral("C:\\TORVAN")
                                                                           : QStringLiteral("L:");
    r.Entidade = linha.mid(ent + 1, 4);
    r.CodigoMun = linha.mid(ent - 6, 6);
    return true;
}

void procuraMunicipio(RegistroMapa &r, const TabelaMunicipios &municipios)
{
    const auto it = municipios.constFind(copia(r.CodigoMun, 3, 4));
    if (it != municipios.cend()) {
        r.Munic = it->cidade;
        r.MunicUF = it->uf;
    } else {
        r.Munic = r.Cidade;
        r.MunicUF = r.UF;
    }
}

// Writer of A step 3 and D step 3: blocks by municipality folder, year groups by year folder.
QStringList escreve(const QList<RegistroMapa> &registros, const QString &estado, bool soMantidos)
{
    QStringList out;
    bool primeiro = true;
    QString municipio, ano;
    for (const RegistroMapa &r : registros) {
        if (soMantidos && !r.Status)
            continue;
        if (estado != kTodos && r.UF != estado)
            continue;
        const QString linha = r.Apelido + QLatin1Char('=') + r.KRD + QLatin1Char(' ') + r.Ano_Pasta +
                              QLatin1Char(' ') + r.Diretorio + QLatin1Char(' ') + r.CodigoMun +
                              QLatin1Char(' ') + r.Entidade;
        if (primeiro || r.CodigoMun != municipio) {
            out << QString()
                << QLatin1Char('*') + r.Munic + QLatin1Char(' ') + r.MunicUF + QStringLiteral(" =")
                << QLatin1Char('#') + r.Ano_Pasta + QStringLiteral(" =");
        } else if (r.Ano_Pasta != ano) {
            out << QLatin1Char('#') + r.Ano_Pasta + QStringLiteral(" =");
        }
        out << linha;
        primeiro = false;
        municipio = r.CodigoMun;
        ano = r.Ano_Pasta;
    }
    return out;
}

QString juntaGravado(std::initializer_list<QString> partes)
{
    QString s;
    for (const QString &p : partes) {
        if (!s.isEmpty() && !s.endsWith(QLatin1Char('\\')))
            s += QLatin1Char('\\');
        s += p;
    }
    return s;
}

} // namespace

bool LeArquivoMapa(const QString &path, QStringList &lines)
{
    lines.clear();
    QFile f;
    try {
        // A pipe or a device under the map's name is refused, never waited on.
        xbase::io::abreParaLeitura(f, path);
    } catch (const xbase::Error &) {
        return false;
    }
    QString text = fromCp1252(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return true;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    lines = text.split(QLatin1Char('\n'));
    return true;
}

void GravaArquivoMapa(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += toCp1252(l) + "\r\n";
    try {
        xbase::io::writeFile(path, bytes);
    } catch (const xbase::Error &e) {
        throw FileError(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") +
                        e.message());
    }
}

QString NumeroDoItem(const QString &texto)
{
    const QString menos1 = QStringLiteral("-1");
    if (texto.trimmed().startsWith(QLatin1Char('*')) || texto.isEmpty() || !texto.at(0).isDigit())
        return menos1;
    const qsizetype traco = texto.indexOf(QLatin1Char('-'));
    if (traco < 0)
        return menos1;
    QString numero;
    for (qsizetype i = 0; i < traco; ++i)
        if (texto.at(i) != QLatin1Char(' '))
            numero += texto.at(i);
    return numero;
}

QString ParametroDaLinha(int n, const QString &linha)
{
    const qsizetype p = posIgual(linha);
    if (n < 1 || p == 0)
        return {};
    const QStringList palavras = linha.mid(p).trimmed().split(QLatin1Char(' '));
    return n <= palavras.size() ? palavras.at(n - 1).trimmed() : QString();
}

FonteMapa LeFonteMapa(const QStringList &linhas, const TabelaMunicipios &municipios)
{
    FonteMapa fonte;
    QList<RegistroMapa> &regs = fonte.registros;
    QList<bool> comEntrada; // parallel to regs: an entry line filled the record
    QString cidade, uf, ano;
    // A record of the current title and year, opened at `linha` and still without an entry.
    auto abreRegistro = [&](int linha) {
        RegistroMapa r;
        r.Cidade = cidade;
        r.UF = uf;
        r.Ano = ano;
        r.linha = linha;
        regs.append(r);
        comEntrada.append(false);
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const QString &L = linhas.at(i);
        const qsizetype p = posIgual(L);
        if (contem(L, '*')) {
            if (p < 6) {
                fonte.recusadas.append({i + 1, L});
                continue;
            }
            cidade = copia(L, 2, p - 6);
            uf = copia(L, p - 3, 2);
            ano.clear();
            abreRegistro(i + 1);
        } else if (contem(L, '#')) {
            ano = copia(L, 2, 4);
            if (regs.isEmpty() || !regs.last().Ano.isEmpty())
                abreRegistro(i + 1);
            regs.last().Ano = ano;
        } else if (p > 0) {
            RegistroMapa r;
            if (!leEntrada(L, p, r)) {
                fonte.recusadas.append({i + 1, L});
                continue;
            }
            if (regs.isEmpty() || comEntrada.last())
                abreRegistro(i + 1);
            comEntrada.last() = true;
            RegistroMapa &atual = regs.last();
            r.Cidade = atual.Cidade;
            r.UF = atual.UF;
            r.Ano = atual.Ano;
            r.linha = i + 1;
            procuraMunicipio(r, municipios);
            atual = r;
        }
    }
    // Titles and years without any entry carry no database.
    QList<RegistroMapa> entradas;
    for (qsizetype i = 0; i < regs.size(); ++i)
        if (comEntrada.at(i))
            entradas.append(regs.at(i));
    std::stable_sort(entradas.begin(), entradas.end(), [](const RegistroMapa &a, const RegistroMapa &b) {
        return std::tie(a.UF, a.CodigoMun, a.Ano_Pasta, a.Entidade) <
               std::tie(b.UF, b.CodigoMun, b.Ano_Pasta, b.Entidade);
    });
    regs = entradas;
    return fonte;
}

QStringList MontaMapaTemporario(const QList<RegistroMapa> &registros, const QString &estado)
{
    return escreve(registros, estado, false);
}

void MarcaRegistrosOrdenacao(QList<RegistroMapa> &registros, const ExisteArquivo &existe)
{
    const RegistroMapa *anterior = nullptr;
    for (RegistroMapa &r : registros) {
        const QString usuarios = juntaGravado({r.Diretorio, QStringLiteral("KRD"), r.CodigoMun, r.Entidade,
                                               r.Ano_Pasta, QStringLiteral("KRDD9904.DBF")});
        const bool repetido = anterior && anterior->Ano_Pasta == r.Ano_Pasta &&
                              anterior->Entidade == r.Entidade && anterior->CodigoMun == r.CodigoMun;
        r.Status = !repetido && existe(usuarios);
        anterior = &r;
    }
}

QStringList MontaMapaOrdenado(const QList<RegistroMapa> &registros)
{
    return escreve(registros, kTodos, true);
}

int PosicaoEstado(const QString &linha)
{
    for (const char *uf : {" CE", " PB", " PA", " PE", " PI", " RN", " MA"}) {
        const qsizetype i = linha.indexOf(QLatin1String(uf));
        if (i >= 0)
            return int(i + 1);
    }
    return 0;
}

LeituraMapa LeMapa(const QStringList &linhas, const QString &estado)
{
    LeituraMapa m;
    const bool filtra = estado != kTodos;
    const QString F = QLatin1Char(' ') + estado;
    QString lembrado;             // the state of the last title kept
    int municipio = -1, ano = -1; // indices of the last municipality node and its last year node
    bool registro = false, temAno = false, temLinha = false;
    for (const QString &L : linhas) {
        const qsizetype p = posIgual(L);
        // CDS_ORDENA: a title starts a record; a year or entry fills its slot or starts another.
        if (contem(L, '*')) {
            registro = true;
            temAno = temLinha = false;
            ++m.registrosOrdena;
        } else if (contem(L, '#')) {
            if (!registro || temAno) {
                ++m.registrosOrdena;
                temLinha = false;
            }
            registro = temAno = true;
        } else if (p > 0) {
            if (!registro || temLinha)
                ++m.registrosOrdena;
            registro = temLinha = true;
        }

        const int c = PosicaoEstado(L);
        const QString textoEstado = QLatin1Char(' ') + copia(L, c, 15);
        if (L.contains(QLatin1String(" CM0")))
            m.adaptacao << L;
        if (p == 0)
            continue;
        const int numero = int(m.ListItems.size());
        m.ListItems << esquerda(L, p - 1);
        m.ListPath << L.mid(p);

        const QChar primeiro = L.isEmpty() ? QChar() : L.at(0);
        if (filtra) {
            const bool passa = primeiro == QLatin1Char('#') ? lembrado == F : copia(L, c, 3) == F;
            if (!passa) {
                lembrado.clear();
                continue;
            }
        }
        if (primeiro == QLatin1Char('*')) {
            m.raizes.append({esquerda(L, p - 2), {}});
            municipio = int(m.raizes.size()) - 1;
            ano = -1;
            lembrado = copia(L, L.indexOf(F) + 1, 3);
            ++m.linhasMostradas;
        } else if (primeiro == QLatin1Char('#')) {
            QList<NoMapa> &irmaos = municipio >= 0 ? m.raizes[municipio].filhos : m.raizes;
            irmaos.append({esquerda(L, p - 2), {}});
            if (municipio >= 0) {
                ano = int(irmaos.size()) - 1;
            } else {
                // A year before any title stands at the root and takes the entries after it.
                municipio = int(m.raizes.size()) - 1;
                ano = -1;
            }
            ++m.linhasMostradas;
        } else {
            const QString texto = CompletaDireita(QString::number(numero), 3) + QStringLiteral(" - ") +
                                  CompletaDireita(esquerda(L, p - 1), 30) + CompletaDireita(textoEstado, 15);
            QList<NoMapa> &destino = municipio < 0 ? m.raizes
                                     : ano < 0     ? m.raizes[municipio].filhos
                                                   : m.raizes[municipio].filhos[ano].filhos;
            destino.append({texto, {}});
            ++m.linhasMostradas;
            ++m.entradasMostradas;
        }
    }
    return m;
}

QList<AdaptacaoCamara> AdaptacoesPendentes(const QStringList &linhas, const ExisteArquivo &existe)
{
    QList<AdaptacaoCamara> out;
    for (const QString &linha : linhas) {
        const QString ano = ParametroDaLinha(2, linha);
        const QString raiz = ParametroDaLinha(3, linha);
        const QString mun = ParametroDaLinha(4, linha);
        const QString ent = ParametroDaLinha(5, linha);
        if (ent.size() != 4 || !ent.startsWith(QLatin1String("CM0"), Qt::CaseInsensitive) ||
            !ent.at(3).isDigit() || raiz.isEmpty() || mun.isEmpty() || ano.isEmpty())
            continue;
        if (!existe(
                juntaGravado({raiz, QStringLiteral("KRD"), mun, ent, ano, QStringLiteral("KRDD9903.DBF")})))
            continue;
        const AdaptacaoCamara a{juntaGravado({raiz, QStringLiteral("KRD"), mun}), ent,
                                QStringLiteral("CM4") + ent.at(3)};
        const bool repetida = std::any_of(out.cbegin(), out.cend(), [&](const AdaptacaoCamara &b) {
            return b.pastaMunicipio.compare(a.pastaMunicipio, Qt::CaseInsensitive) == 0 &&
                   b.de.compare(a.de, Qt::CaseInsensitive) == 0;
        });
        if (!repetida)
            out.append(a);
    }
    return out;
}

QStringList AdaptaLinhasMapa(const QStringList &linhas)
{
    QStringList out;
    for (const QString &l : linhas) {
        const QString maiusculas = l.toUpper();
        out << (maiusculas.contains(QLatin1String("CM0"))
                    ? QString(maiusculas).replace(QLatin1String("CM0"), QLatin1String("CM4"))
                    : l);
    }
    return out;
}

} // namespace krd
