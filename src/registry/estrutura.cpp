/*
 * Builds and reads the fixed-width codes and tagged texts of positions, departments and accounting
 * files. The flag functions rest on two parallel tables, where item i of a flag is stored as the
 * character at i + 1 of its alphabet. lerObsCargo pulls tagged values out of a remark through
 * valorMarca and stops at the first bad field with an error text. The last two functions go beyond
 * plain text: one hands out a shared object, the other looks up the entity's state in a table of
 * DM.
 */
#include "registry/estrutura.h"

#include <QRegularExpression>

namespace krd::estrutura {

namespace {

// Decodes the accented literals below explicitly as UTF-8.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Accepts only ASCII 0 to 9 and refuses an empty text, so callers convert without checking for
// letters or signs.
bool soDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The `n` characters after the first occurrence of `marca`; nullopt when the tag is absent.
std::optional<QString> valorMarca(const QString &texto, const QString &marca, int n)
{
    const qsizetype p = texto.indexOf(marca);
    if (p < 0)
        return std::nullopt;
    // A tag at the very end gives an empty text, not nullopt, and one near the end gives fewer
    // than n characters.
    return texto.mid(p + marca.size(), n);
}

} // namespace

// Takes the highest number plus one and leaves gaps unfilled: "001", "007" and "X" give "008".
// Codes that are not numbers are skipped, and an empty list gives "001".
QString proximoCodigoCargo(const QStringList &codigos)
{
    int maior = 0;
    for (const QString &c : codigos) {
        bool ok = false;
        const int n = c.trimmed().toInt(&ok);
        if (ok && n > maior)
            maior = n;
    }
    return QStringLiteral("%1").arg(maior + 1, 3, 10, QLatin1Char('0'));
}

// Pads through the number, so "7" gives "007" and "0012" gives "012". Anything but digits gives an
// empty string.
QString codigoTresDigitos(const QString &texto)
{
    const QString t = texto.trimmed();
    if (!soDigitos(t))
        return QString();
    return QStringLiteral("%1").arg(t.toInt(), 3, 10, QLatin1Char('0'));
}

// Cutting and padding put the tag at index largura exactly, which is where marcaDaObs looks for
// it. Both readers must be given the same width: "AB" with "X" and width 4 is stored as "AB  X".
QString obsComMarca(const QString &texto, const QString &marca, int largura)
{
    return texto.left(largura).leftJustified(largura, QLatin1Char(' ')) + marca;
}

// Removes the padding added by obsComMarca; blanks at the start remain.
QString textoDaObs(const QString &obs, int largura)
{
    QString t = obs.left(largura);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// Reads a single character; a blank there, or a text no longer than largura, gives an empty
// string.
QString marcaDaObs(const QString &obs, int largura)
{
    return obs.mid(largura, 1).trimmed();
}

// The adjustment is a percentage: 1000 with "5,5" gives 1055, and a negative one lowers the
// salary. A blank or unreadable text leaves the salary unchanged, and the result is not rounded.
double salarioAjustado(double salario, const QString &ajuste)
{
    const QString t = ajuste.trimmed();
    if (t.isEmpty())
        return salario;
    bool ok = false;
    const double p = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return salario;
    return salario + salario * p * 0.01;
}

// ---- Court flags ----

const QString &alfabetoFlag(int flag)
{
    // Each alphabet has one letter per item of the same flag in itensFlag, after the blank at
    // index 0. flag must be 0 to 3, as it indexes the array directly.
    static const QString alfabetos[4] = {QStringLiteral(" ABCDEFGHIJ"), QStringLiteral(" ABCDEFGHI"),
                                         QStringLiteral(" ABCDEFGHIJKLMNOPQ"),
                                         QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
    return alfabetos[flag];
}

const QStringList &itensFlag(int flag)
{
    // The place in the list decides the stored letter: the fourth item of flag 1 is D. Moving an
    // item would change what existing records mean; a new one belongs at the end, with a new
    // letter in alfabetoFlag.
    static const QStringList itens[4] = {
        {u("Nomeação de Cargo Efetivo"), u("Nomeação de Emprego Público"),
         u("Nomeação de Cargo Comissionado"), u("Contratação por Tempo Determinado"),
         u("Contratação Temporária (autônomo)"), u("Eleição"), u("Regime Especial"), u("Estágio ou Bolsa"),
         u("Beneficiário de Pensão"), u("Convênio")},
        {u("Cargo Efetivo"), u("Emprego Público"), u("Cargo Comissionado"), u("Cargo Eletivo"),
         u("Estagiário/Bolsista"), u("Prestação de Serviço"), u("Regime Especial"), u("Pensionista"),
         u("Conveniado")},
        {u("Ativo Efetivo"), u("Ativo Comissionado"), u("Ativo Agente Político"), u("Inativo"),
         u("Pensionista Maior"), u("Pensionista Menor"), u("Disponibilidade"), u("Disposição com Onus"),
         u("Disposição sem Onus"), u("Disposição Convênio Saúde"), u("Disposição Convênio Educação"),
         u("Temporário sem Vínculo"), u("Temporário com Vínculo"), u("Ex-Segurado"), u("Ex-Agente Público"),
         u("Ex-Agente Político"), u("Disponibilizado por Convênio")},
        {u("Prefeito"),
         u("Vice-Prefeito"),
         u("Presidente da Câmara"),
         u("Secretário"),
         u("Coordenador ou Gerente de Fundo"),
         u("Superintendente de Orgão"),
         u("Presidente de Orgão"),
         u("Procurador Municipal"),
         u("Diretor Geral de Orgão"),
         u("Subsecretário"),
         u("Coordenador"),
         u("Diretor"),
         u("Diretor de Departamento"),
         u("Diretor de Divisão"),
         u("Gerente de Célula"),
         u("Diretor de Núcleo"),
         u("Diretor de Centro"),
         u("Diretor de Função"),
         u("Diretor de Programa"),
         u("Gerente de Projeto"),
         u("Coordenador de Atividade"),
         u("Diretor de Subfunção"),
         u("Agente Público (a partir de 2006)"),
         u("Pensionista (a partir de 2006)"),
         u("Outros Cargos"),
         u("Vereador (a partir de 2006)")}};
    return itens[flag];
}

int indiceFlag(const QString &tcmdados, int flag)
{
    // A text too short to reach this flag counts as no choice.
    if (flag >= tcmdados.size())
        return -1;
    const QChar c = tcmdados.at(flag);
    if (c == QLatin1Char(' '))
        return -1;
    const qsizetype p = alfabetoFlag(flag).indexOf(c);
    // C in flag 0 stands at index 3 and gives item 2; a character outside the alphabet gives -1.
    return p < 1 ? -1 : int(p) - 1;
}

QString montaTcmDados(const std::array<int, 4> &indices)
{
    QString t;
    for (int i = 0; i < 4; ++i) {
        const QString &alfabeto = alfabetoFlag(i);
        // No choice (-1) lands on index 0, the blank, and an index past the last letter also gives
        // a blank. Items {2, -1, 0, 25} give "C AZ".
        const int p = indices[size_t(i)] + 1;
        t += (p >= 1 && p < alfabeto.size()) ? alfabeto.at(p) : QLatin1Char(' ');
    }
    return t;
}

// ---- Court tags of a remark ----

QString letraTipoCargo(int codigo)
{
    // The letters do not follow numeric order: 40 comes last, as J. An unlisted code returns at
    // least two characters, which lerObsCargo uses to recognise and refuse it.
    switch (codigo) {
    case 10:
        return QStringLiteral("A");
    case 20:
        return QStringLiteral("B");
    case 31:
        return QStringLiteral("C");
    case 32:
        return QStringLiteral("D");
    case 33:
        return QStringLiteral("E");
    case 34:
        return QStringLiteral("F");
    case 50:
        return QStringLiteral("G");
    case 60:
        return QStringLiteral("H");
    case 70:
        return QStringLiteral("I");
    case 40:
        return QStringLiteral("J");
    default:
        return QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0'));
    }
}

// Checks the vacancies, then the date, then the type, so the first failure decides the message.
// dados is filled only after every check has passed.
LeituraObs lerObsCargo(const QString &obs)
{
    LeituraObs r;
    DadosCargoObs d;
    const QString tipo = valorMarca(obs, QStringLiteral("TIPO="), 2).value_or(QString());
    // Without this tag vagas keeps its default; with it, the three characters must form a number.
    if (const auto vagas = valorMarca(obs, QStringLiteral("VAG="), 3)) {
        bool ok = false;
        d.vagas = vagas->trimmed().toInt(&ok);
        if (!ok) {
            r.erro = u("Número de Vagas Inválido!!!");
            return r;
        }
    }
    d.leiCriacao = valorMarca(obs, QStringLiteral("NATO="), 10).value_or(QString());
    if (const auto lei = valorMarca(obs, QStringLiteral("LEI="), 10))
        d.leiCriacao = *lei;
    QString data = valorMarca(obs, QStringLiteral("DATO="), 8).value_or(QString());
    // The date after DLEI= takes precedence over the one after DATO=.
    if (const auto dlei = valorMarca(obs, QStringLiteral("DLEI="), 8))
        data = *dlei;
    // Turns "01022006" into "01/02/2006". With neither date tag only the slashes remain, which
    // fail to parse, so a date is mandatory.
    const QString arrumada =
        data.mid(0, 2) + QLatin1Char('/') + data.mid(2, 2) + QLatin1Char('/') + data.mid(4, 4);
    d.dataCriacao = QDate::fromString(arrumada, QStringLiteral("dd/MM/yyyy"));
    if (!d.dataCriacao.isValid()) {
        r.erro = u("Data da Lei Inválida!!!");
        return r;
    }
    bool ok = false;
    // A missing type is an empty text here, which fails the conversion and is reported as invalid.
    const int codigo = tipo.trimmed().toInt(&ok);
    // The column holds one letter: a number without a letter would be stored cut to its first digit.
    if (!ok || codigo < 0 || letraTipoCargo(codigo).size() != 1) {
        r.erro = u("Tipo do Cargo Inválido!!!");
        return r;
    }
    d.tipoCargo = letraTipoCargo(codigo);
    r.dados = d;
    return r;
}

// ---- Departments ----

QString codigoLotacao(bool modoSetor, const QString &textoSecretaria, const QString &numero)
{
    // A sector joins the secretariat's three digits to its own number: "012 - X" and "005" give
    // "012005". A secretariat ends in "000".
    return modoSetor ? textoSecretaria.left(3) + numero : numero + QStringLiteral("000");
}

QString codigoSecretaria(const QString &codigo)
{
    return codigo.left(3) + QStringLiteral("000");
}

// "000" is reserved, since that ending marks the secretariat itself.
bool numeroLotacaoValido(const QString &numero)
{
    return numero.size() == 3 && numero != QStringLiteral("000");
}

// The code must stay in front, because codigoLotacao takes the first three characters of the
// secretariat's text.
QString itemSecretaria(const QString &codigo, const QString &descricao)
{
    return codigo.left(3) + QStringLiteral(" - ") + descricao.trimmed();
}

QString itemLotacao(const QString &codigo, const QString &descricao)
{
    return codigo.left(3) + QLatin1Char('.') + codigo.mid(3, 3) + QLatin1Char(' ') + descricao.trimmed();
}

QString valorNumContab(const QString &numcontab, const QString &marca)
{
    return valorMarca(numcontab, marca, 7).value_or(QString()).trimmed();
}

// "123" becomes "0000123"; a text with anything but digits, or an empty one, is returned trimmed,
// and longer numbers are not cut.
QString seteDigitos(const QString &valor)
{
    const QString t = valor.trimmed();
    if (!soDigitos(t))
        return t;
    return QStringLiteral("%1").arg(t.toLongLong(), 7, 10, QLatin1Char('0'));
}

// ---- Accounting system's files ----

QString prefixoContabil(const QString &municipio, const QString &entidade, const QString &ano)
{
    // "990123", "0107" and "2006" give "0123" + "07" + "06". Shorter inputs yield a shorter
    // prefix, which prefixoValido refuses.
    return municipio.mid(2, 4) + entidade.mid(2, 2) + ano.mid(2, 2);
}

bool prefixoValido(const QString &prefixo)
{
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9]{8}$"));
    return forma.match(prefixo).hasMatch();
}

} // namespace krd::estrutura

#include "registry/localizadores.h"

namespace krd {

// Created on the first call and shared by reference, so a change made by one caller is seen by the
// others.
Localizadores &localizadores()
{
    static Localizadores l;
    return l;
}

} // namespace krd

#include "data/dm.h"
#include "data/principal.h"

namespace krd {

QString ufCadastroEntidade()
{
    // Worked out first because each failure below returns it; it is empty when there is no
    // Frm_Principal.
    const QString reserva = Frm_Principal ? Frm_Principal->uf() : QString();
    if (!DM || !Frm_Principal)
        return reserva;
    try {
        ds::Table &t = DM->Tab_Prefeituras;
        // A closed table is opened here and stays open afterwards.
        if (!t.active())
            t.open();
        if (!t.locate(QStringLiteral("CODIGO"), Frm_Principal->CodigoEntidade))
            return reserva;
        // Read from the row that locate found, so this must follow it. A blank field is returned
        // as blank, not replaced by reserva.
        return t.fieldByName(QStringLiteral("UF"))->asString().trimmed();
    } catch (const std::exception &) {
        return reserva;
    }
}

} // namespace krd
