/*
 * Translates database column names into the Portuguese captions the operator reads. The pairs sit
 * in a constant array that is turned into a hash on the first lookup and only read from then on.
 * The installer hands the lookup function, not the hash, to the dataset layer. A lookup receives a
 * column name without its table, so a name shared by several tables has one caption for them all,
 * and changing it changes it for each of them.
 */
#include "data/rotulos_colunas.h"

#include "platform/dataset/field.h"

#include <QHash>

namespace krd {

// The name is matched whole after upper-casing: "Codigo" becomes "CODIGO" and gives "Código",
// while the same name with a blank beside it finds nothing.
QString RotuloColuna(const QString &coluna)
{
    // Initialised by the first call, and once even when several threads arrive together, as C++
    // guarantees for a static local.
    static const QHash<QString, QString> rotulos = [] {
        // Keys must be written in capitals, since the lookup upper-cases its argument and a key in
        // small letters could never match. Captions may repeat: CARGO and CARGO2 both read
        // "Cargo", so a column cannot be worked out from its caption.
        const std::pair<const char *, const char *> lista[] = {
            // Shared by several tables.
            {"CODIGO", "Código"},
            {"DESCRICAO", "Descrição"},
            {"OBS", "Observação"},
            {"MATRICULA", "Matrícula"},
            {"NOME", "Nome"},
            {"SALARIO", "Salário"},
            {"VALOR", "Valor"},
            {"TIPO", "Tipo"},
            // Positions, departments, schools.
            {"CARGO", "Cargo"},
            {"CARGO2", "Cargo"},
            {"CBO", "CBO"},
            {"HORATRAB", "Horas Trabalho"},
            {"HORABASE", "Horas Base"},
            {"DIARIA", "Diária"},
            {"VALAULA", "Valor da Aula"},
            {"ASSINA1A", "Assinatura 1 - Cargo"},
            {"ASSINA1B", "Assinatura 1 - Nome"},
            {"ASSINA2A", "Assinatura 2 - Linha 1"},
            {"ASSINA2B", "Assinatura 2 - Linha 2"},
            {"TCM", "Código do Tribunal"},
            {"ESCOLA", "Escola"},
            // Events.
            {"ABREVIA", "Abreviação"},
            {"NATUREZA", "Natureza"},
            {"PERMANEN", "Permanente"},
            {"INCIDE", "Incidência"},
            {"INCIDEIRRF", "Incide IRRF"},
            {"INCIDE13", "Incide 13º"},
            {"INCIDEATS", "Incide ATS"},
            {"INCIDEFER", "Incide Férias"},
            {"INCIDEADI", "Incide Adiantamento"},
            {"MEDIA13", "Média 13º"},
            {"MEDFERIAS", "Média Férias"},
            // Servants.
            {"SISTEMA", "Vínculo"},
            {"LOTACAO", "Lotação"},
            {"FUNCAO", "Cargo 1"},
            {"FUNCAO2", "Cargo 2"},
            {"NOMEPAI", "Nome do Pai"},
            {"NOMEMAE", "Nome da Mãe"},
            {"DTNASC", "Nascimento"},
            {"CIDNASC", "Cidade de Nascimento"},
            {"UFNASC", "UF de Nascimento"},
            {"ENDERECO", "Endereço"},
            {"BAIRRO", "Bairro"},
            {"CEP", "CEP"},
            {"CIDADE", "Cidade"},
            {"UF", "UF"},
            {"FONE", "Telefone"},
            {"SEXO", "Sexo"},
            {"ESTCIVIL", "Estado Civil"},
            {"GRINSTR", "Grau de Instrução"},
            {"DTADMISSAO", "Admissão"},
            {"DTOPCAO", "Opção FGTS"},
            {"IDENTIDADE", "Identidade"},
            {"ORGAOIDENT", "Órgão Emissor"},
            {"DTIDENT", "Emissão da Identidade"},
            {"CPF", "CPF"},
            {"CARTPROF", "Carteira Profissional"},
            {"TITELEITOR", "Título de Eleitor"},
            {"CONTAFGTS", "Conta FGTS"},
            {"CONTABANCO", "Conta"},
            {"HORTRAB", "Horas Trabalho"},
            {"HORBASE", "Horas Base"},
            {"NUMDEPSF", "Dependentes Sal. Família"},
            {"PISPASEP", "PIS/PASEP"},
            {"NUMDEPIR", "Dependentes IR"},
            {"CODIGOFUN", "Código Funcional"},
            {"CODESC", "Escola"},
            {"NIVEL", "Nível"},
            {"CLASSE", "Classe"},
            // The 13th salary of the year.
            {"SALARIO1", "Salário do Adiantamento"},
            {"SALARIO2", "Salário do 13º"},
            {"AVOS1", "Avos do Adiantamento"},
            {"AVOS2", "Avos do 13º"},
            {"SALARIO13", "13º Salário Bruto"},
            {"INSS13", "INSS do 13º"},
            {"IRRF13", "IRRF do 13º"},
            {"IMPOSTO13", "Previdência Municipal do 13º"},
            {"ADIANTA13", "Adiantamento"},
            {"OUTROSDESC", "Outros Descontos"},
            {"OUTRASVANT", "Outras Vantagens"},
            {"LIQUIDO13", "13º Líquido"},
            {"FGTS13A", "Mês do Adiantamento"},
            {"FGTS13B", "Mês do Pagamento Final"},
            {"DESCADIANT", "Desconto do Adiantamento"},
            {"MESADIANT", "Mês do Adiantamento (seleções)"},
        };
        QHash<QString, QString> h;
        // Names are plain ASCII, but captions carry accents in UTF-8: "ó" takes two bytes, which a
        // Latin-1 conversion would turn into two characters. If a name were listed twice, the
        // later caption would win, because insert replaces.
        for (const auto &[coluna, rotulo] : lista)
            h.insert(QLatin1String(coluna), QString::fromUtf8(rotulo));
        return h;
    }();
    // value() gives a null string for a missing name and, unlike operator[], adds no entry to the
    // shared hash.
    return rotulos.value(coluna.toUpper());
}

void instalaRotulosColunas()
{
    ds::setColumnCaptions(&RotuloColuna);
}

} // namespace krd
