#include "data/campos_codificados.h"

#include "common/messages.h"
#include "data/principal.h"
#include "platform/dataset/field.h"

#include <QRegularExpression>
#include <QVariant>

namespace krd {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList lista(std::initializer_list<const char *> itens)
{
    QStringList l;
    for (const char *i : itens)
        l.append(s(i));
    return l;
}

TabelaCodigos tabela(std::initializer_list<std::pair<const char *, const char *>> itens)
{
    TabelaCodigos t;
    for (const auto &[codigo, legenda] : itens)
        t.append({s(codigo), s(legenda)});
    return t;
}

// "10" "10 - Brasileiro": the caption repeats the code.
TabelaCodigos tabelaNumerada(std::initializer_list<std::pair<const char *, const char *>> itens)
{
    TabelaCodigos t;
    for (const auto &[codigo, legenda] : itens)
        t.append({s(codigo), s(codigo) + QStringLiteral(" - ") + s(legenda)});
    return t;
}

// The stored code as the translations read it: dBase texts come right-trimmed already; a null is empty.
QString codigoDe(const ds::Field &field)
{
    return field.isNull() ? QString() : field.asString();
}

[[noreturn]] void recusa(const QString &mensagem)
{
    krd::Mensagem(6, mensagem);
    throw SilentAbort();
}

} // namespace

// ---- Lists ----

const QStringList ListaTipoAdmissao = lista(
    {"Primeiro emprego", "Reemprego", "Transferência com ônus", "Transferência sem ônus", "Reintegração"});
const QStringList ListaTipoAto = lista({"Ato", "Decreto", "Portaria", "Contrato"});
const QStringList ListaAmparoLegal =
    lista({"Lei Municipal", "Lei Estadual", "Lei Federal", "Decisão Judicial"});
const QStringList ListaRacaCor = lista({"Indígena", "Branca", "Preta", "Amarela", "Parda", "Não informado"});
const QStringList ListaFormacao =
    lista({"Analfabeto", "Fundamental I - Incompleto", "Fundamental I - Completo",
           "Fundamental II - Incompleto", "Fundamental II - Completo", "Ensino Médio Incompleto",
           "Ensino Médio Completo", "Superior Incompleto", "Superior Completo"});
const QStringList ListaNivelEscolarPB =
    lista({"Sem Exigência Mínima", "1º Grau", "2º Grau", "Superior Completo"});
const QStringList ListaTipoSalario = lista({"Mensal", "Quinzenal", "Semanal", "Diário", "Horário", "Tarefa"});
const QStringList ListaMeses = lista({"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                      "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"});

const QStringList ListaSituacaoServidor =
    lista({"Ativo Efetivo", "Ativo Comissionado", "Ativo Agente Político", "Inativo", "Pensionista Maior",
           "Pensionista Menor", "Disponibilidade", "Disposição com Onus", "Disposição sem Onus",
           "Disposição Convênio Saúde", "Disposição Convênio Educação", "Temporário sem Vínculo",
           "Temporário com Vínculo", "Ex-Segurado", "Ex-Agente Público", "Ex-Agente Político",
           "Disponibilizado por Convênio"});
const QStringList ListaFormaAdmissao = lista(
    {"Concurso (Efetivo)", "Sem Concurso (Efetivo)", "Concursado (Celetista)", "Sem Concurso (Celetista)",
     "Comissionado", "Substituição de Cargo Comissionado", "Contratado Temporariamente", "Mandato Eletivo",
     "À Disposição", "Estagiário", "Pensionista", "Outros"});
const QStringList ListaNaturezaVinculo =
    lista({"Nomeação de Cargo Efetivo", "Nomeação de Emprego Público", "Nomeação de Cargo Comissionado",
           "Contratação por Tempo Determinado", "Contratação Temporária (autônomo)", "Eleição",
           "Regime Especial", "Estágio ou Bolsa", "Beneficiário de Pensão", "Convênio"});
const QStringList ListaTipoCargo =
    lista({"Cargo Efetivo", "Emprego Público", "Cargo Comissionado", "Cargo Eletivo", "Estagiário/Bolsista",
           "Prestação de Serviço", "Regime Especial", "Pensionista", "Conveniado"});
const QStringList ListaRegimeJuridico =
    lista({"Estatutário", "Celetista", "Administrativo-Especial", "Político-Administrativo",
           "Regulamentação Municipal", "Licitatório"});
const QStringList ListaRegimePrevidencia =
    lista({"Regime Geral Federal", "Regime Próprio - Fundo Municipal"});
const QStringList ListaNaturezaItem = lista({"Remuneração", "Descontos"});
const QStringList ListaClasseOrcamentaria = lista({"Orcamentario", "Extra-Orcamentario"});
const QStringList ListaCargoGestao = lista({"Prefeito",
                                            "Vice-Prefeito",
                                            "Presidente da Câmara",
                                            "Secretário",
                                            "Coordenador ou Gerente de Fundo",
                                            "Superintendente de Orgão",
                                            "Presidente de Orgão",
                                            "Procurador Municipal",
                                            "Diretor Geral de Orgão",
                                            "Subsecretário",
                                            "Coordenador",
                                            "Diretor",
                                            "Diretor de Departamento",
                                            "Diretor de Divisão",
                                            "Gerente de Célula",
                                            "Diretor de Núcleo",
                                            "Diretor de Centro",
                                            "Diretor de Função",
                                            "Diretor de Programa",
                                            "Gerente de Projeto",
                                            "Coordenador de Atividade",
                                            "Diretor de Subfunção",
                                            "Agente Público (a partir de 2006)",
                                            "Pensionista (a partir de 2006)",
                                            "Outros Cargos",
                                            "Vereador (a partir de 2006)"});
const QStringList ListaTipoAtoPessoal =
    lista({"Admissão p/ Cargo Efetivo", "Admissão p/ Cargos Comissionado", "Admissão p/ Emprego Público",
           "Reintegração", "Aposentadoria", "Exoneração / Demissão", "Falecimento",
           "Contratação por Tempo Determinado", "Dispensa", "Afastamento Cont. Tempo Serv.",
           "Afastamento sem Cont. Tempo Serv.", "À Disposição com Ônus", "À Disposição sem Ônus",
           "Disponibilidade", "Reversão", "Admissão p/ Cargo Eletivo"});

// ---- Fixed codes ----

const TabelaCodigos TabSimNao = tabela({{"S", "SIM"}, {"N", "NÃO"}});
const TabelaCodigos TabTipoReingresso = tabela({{"A", "Reintegração"},
                                                {"B", "Readmissão"},
                                                {"C", "Recondução"},
                                                {"D", "Reversão"},
                                                {"E", "Reaproveitamento"},
                                                {"F", "Reinclusão de Benefício"},
                                                {"Z", "Outros"}});
const TabelaCodigos TabNacionalidade = tabelaNumerada({{"10", "Brasileiro"},
                                                       {"20", "Naturalizado Brasileiro"},
                                                       {"21", "Argentino"},
                                                       {"22", "Boliviano"},
                                                       {"23", "Chileno"},
                                                       {"24", "Paraguaio"},
                                                       {"25", "Uruguaio"},
                                                       {"30", "Alemão"},
                                                       {"31", "Belga"},
                                                       {"32", "Britânico"},
                                                       {"34", "Canadense"},
                                                       {"35", "Espanhol"},
                                                       {"36", "Norte-Americano (EUA)"},
                                                       {"37", "Francês"},
                                                       {"38", "Suíço"},
                                                       {"39", "Italiano"},
                                                       {"41", "Japonês"},
                                                       {"42", "Chinês"},
                                                       {"43", "Coreano"},
                                                       {"45", "Português"},
                                                       {"48", "Outros Latino-Americanos"},
                                                       {"49", "Outros Asiáticos"},
                                                       {"50", "Outros"}});
const TabelaCodigos TabVinculoRais = tabelaNumerada({{"10", "Trab.Urb.Pes.Jur.CLT-Indet."},
                                                     {"15", "Trab.Urb.Pes.Fis.CLT-Indet."},
                                                     {"20", "Trab.Rur.Pes.Jur.Indet."},
                                                     {"25", "Trab.Rur.Pes.Fis.Indet."},
                                                     {"30", "Serv.Reg.Jur.Unico Reg.Prev.Próprio"},
                                                     {"31", "Serv.Reg.Jur.Unico Reg.Prev.Geral"},
                                                     {"35", "Serv.Publico Nao-Efetivo"},
                                                     {"40", "Trab.Avulso"},
                                                     {"50", "Trab.Temporario"},
                                                     {"55", "Aprendiz"},
                                                     {"60", "Trab.Urb.Pes.Jur.CLT-Det."},
                                                     {"65", "Trab.Urb.Pes.Fis.CLT-Det."},
                                                     {"70", "Trab.Rur.Pes.Jur.Det."},
                                                     {"75", "Trab.Rur.Pes.Fis.Det."},
                                                     {"80", "Diretor Sem Vinculo"},
                                                     {"90", "Contrato Prazo Determinado"},
                                                     {"95", "Contrato Tempo Determinado"},
                                                     {"96", "Contrato Prazo Determinado Lei Estadual"},
                                                     {"97", "Contrato Prazo Determinado Lei Municipal"}});
const TabelaCodigos TabRegimeJuridico = tabela({{"A", "Estatutário"},
                                                {"B", "Celetista"},
                                                {"C", "Administrativo-Especial"},
                                                {"D", "Político-Administrativo"},
                                                {"E", "Regulamentação Municipal"},
                                                {"F", "Licitatório"}});
const TabelaCodigos TabRegimePrevidencia =
    tabela({{"A", "Regime Geral Federal"}, {"B", "Regime Próprio - Fundo Municipal"}});
const TabelaCodigos TabTipoOrgao = tabela({{"A", "Prefeitura Municipal"},
                                           {"B", "Câmara Municipal"},
                                           {"C", "Secretaria Municipal"},
                                           {"D", "Fundo Especial"},
                                           {"E", "Autarquia"},
                                           {"F", "Fundação Pública"},
                                           {"G", "Empresa Pública"},
                                           {"H", "Instituto Previdência"},
                                           {"I", "Economia Mista"}});
const TabelaCodigos TabTipoAfastamento = tabela({{"01", "Afastamento"},
                                                 {"02", "Afastamento Aposentadoria"},
                                                 {"03", "Aguardando Aposentadoria"},
                                                 {"04", "Auxilio Doença - Fundo Municipal"},
                                                 {"05", "Cargo Comissionado"},
                                                 {"06", "Convenio"},
                                                 {"07", "Disposição com Ônus"},
                                                 {"08", "Disposição sem Ônus"},
                                                 {"09", "Em Disponibilidade"},
                                                 {"10", "Licença Acomp. Cônjuge"},
                                                 {"11", "Licença Doença Família"},
                                                 {"12", "Licença INSS"},
                                                 {"13", "Licença Mandato Eletivo"},
                                                 {"14", "Licença Maternidade"},
                                                 {"15", "Licença Medica"},
                                                 {"16", "Licença para Interesse Particular"},
                                                 {"17", "Licença para Tratamento de Saúde"},
                                                 {"18", "Licença Premio"},
                                                 {"19", "Licença sem Vencimento"},
                                                 {"20", "Licença Serviço Militar"},
                                                 {"21", "Processo de Abandono de Cargo"},
                                                 {"22", "Rescisão"}});
const TabelaCodigos TabTipoAtoAfastamento = tabela({{"04", "Reintegração"},
                                                    {"05", "Aposentadoria"},
                                                    {"06", "Exoneração / Demissão"},
                                                    {"07", "Falecimento"},
                                                    {"09", "Dispensa"},
                                                    {"10", "Afastamento Contando Tempo de Serviço"},
                                                    {"11", "Afastamento sem Contar Tempo de Serviço"},
                                                    {"12", "À Disposição com Ônus"},
                                                    {"13", "À Disposição sem Ônus"},
                                                    {"14", "Disponibilidade"},
                                                    {"15", "Reversão / Readaptação"}});
const TabelaCodigos TabNivelCurso = tabela({{"A", "Livre"},
                                            {"B", "Profissionalizante"},
                                            {"C", "Técnico"},
                                            {"D", "Superior Sequencial"},
                                            {"E", "Superior Tecnólogo"},
                                            {"F", "Superior Graduação"},
                                            {"G", "Pós Grad. Especialização"},
                                            {"H", "Pós Grad. Mestrado"},
                                            {"I", "Doutorado"},
                                            {"J", "Pós Doutorado"}});
const TabelaCodigos TabNaturezaEvento = tabela({{"P", "Provento"}, {"D", "Desconto"}});
const TabelaCodigos TabTipoEvento = tabela({{"V", "Valor"}, {"P", "Percentual"}});
const TabelaCodigos TabPermanenciaEvento = tabela({{"P", "Permanente"}, {"T", "Temporário"}});
const TabelaCodigos TabIncidenciaEvento = tabela({{"R", "Remuneração"}, {"L", "Líquido"}});
const TabelaCodigos TabMovimentoGfip = tabela(
    {{"H", "Rescisão, com justa causa, por iniciativa do empregador."},
     {"I1", "Rescisão, sem justa causa, por iniciativa do empregador."},
     {"I3", "Rescisão por término do contrato a termo."},
     {"J", "Rescisão do contrato de trabalho por iniciativa do empregado."},
     {"L", "Outros motivos de rescisão do contrato de trabalho."},
     {"O1", "Afastamento por motivo de acidente do trabalho, por período superior a 15 dias."},
     {"O3", "Afastamento por motivo de acidente do trabalho, por período igual ou inferior a 15 dias."},
     {"P1", "Afastamento por motivo de doença, por período superior a 15 dias."},
     {"P2", "Novo afastamento em decorrência da mesma doença, dentro de 60 dias."},
     {"P3", "Afastamento por motivo de doença, por período igual ou inferior a 15 dias."},
     {"Q1", "Afastamento por motivo de licença-maternidade (120 dias)."},
     {"Q2", "Prorrogação do afastamento por motivo de licença-maternidade."},
     {"Q4", "Afastamento por motivo de lic. maternidade decorrente de adoção ou guarda judicial."},
     {"R", "Afastamento temporário para prestar serviço militar."},
     {"S2", "Falecimento."},
     {"U1", "Aposentadoria por tempo de contribuição ou idade sem continuidade de vínculo empregatício."},
     {"U3", "Aposentadoria por invalidez."},
     {"X", "Licença sem vencimentos."},
     {"Y", "Outros motivos de afastamento temporário."}});
const TabelaCodigos TabSexo = tabela({{"1", "MASCULINO"}, {"2", "FEMININO"}});
const TabelaCodigos TabGrauInstrucao = tabela({{"1", "ANALFABETO"},
                                               {"2", "PRIMARIO INCOMPLETO"},
                                               {"3", "PRIMARIO COMPLETO"},
                                               {"4", "GINASIAL INCOMPLETO"},
                                               {"5", "GINASIAL COMPLETO"},
                                               {"6", "COLEGIAL INCOMPLETO"},
                                               {"7", "COLEGIAL COMPLETO"},
                                               {"8", "SUPERIOR INCOMPLETO"},
                                               {"9", "SUPERIOR COMPLETO"}});
const TabelaCodigos TabEstadoCivil =
    tabela({{"1", "SOLTEIRO"}, {"2", "CASADO"}, {"3", "DESQUITADO E OUTROS"}});
const TabelaCodigos TabParentesco = tabela({{"F", "FILHO"}, {"C", "CÔNJUGE"}, {"A", "AVOS"}});

namespace {

const TabelaCodigos TabTipoCargoPB = tabela({{"1", "Efetivo"},
                                             {"2", "Comissionado"},
                                             {"3", "Eletivo"},
                                             {"4", "Regime Especial (Contratado)"},
                                             {"5", "Pensionistas / Inativos"}});
// "I" has no caption in this state.
const TabelaCodigos TabTipoCargoRN = tabela({{"A", "Efetivo"},
                                             {"B", "Seletista"},
                                             {"C", "Comissionado"},
                                             {"D", "Mandato Eletivo"},
                                             {"E", "Contrato Temporário"},
                                             {"F", "Estagiário"},
                                             {"G", "A Disposição do Orgão"},
                                             {"H", "Contrato / Terceirização"},
                                             {"J", "Outros"}});
const TabelaCodigos TabTipoCargoOutros = tabela({{"A", "Comissionado"},
                                                 {"B", "Efetivo"},
                                                 {"C", "Prefeito"},
                                                 {"D", "Vice-Prefeito"},
                                                 {"E", "Secretário Municipal"},
                                                 {"F", "Vereador"},
                                                 {"G", "Pensionista"},
                                                 {"H", "Temporário"},
                                                 {"I", "Disposição"},
                                                 {"J", "Inativo"}});
const TabelaCodigos TabDesligamentoRN = tabela({{"A", "Exoneração"},
                                                {"B", "Demissão"},
                                                {"C", "À Disposição de Outros Órgãos"},
                                                {"D", "Em licença"},
                                                {"E", "Em Disponibilidade"},
                                                {"F", "Aposentadoria"},
                                                {"G", "Reforma"},
                                                {"H", "Reserva"},
                                                {"I", "Óbito"},
                                                {"J", "Outros"}});
const TabelaCodigos TabDesligamentoOutros = tabela({{"A", "Aposentadoria"},
                                                    {"B", "Morte"},
                                                    {"C", "Demissão"},
                                                    {"D", "Exoneração"},
                                                    {"E", "Dispensa"},
                                                    {"F", "Fim do Contrato"},
                                                    {"G", "Extinção do Cargo"},
                                                    {"H", "Fim do Mandato Eletivo"},
                                                    {"I", "Perda do Cargo Eletivo"},
                                                    {"J", "Extinção do Mandato"},
                                                    {"K", "Renúncia do Mandato"},
                                                    {"L", "Cassação"},
                                                    {"M", "Perda de Benefício"},
                                                    {"N", "Rescisão ou Conclusão de Convênio"},
                                                    {"O", "Cargo Político Administrativo"}});

} // namespace

const QStringList &listaNivelEscolar(const QString &uf)
{
    return uf == QLatin1String("PB") ? ListaNivelEscolarPB : ListaFormacao;
}

const TabelaCodigos &tabTipoCargo(const QString &uf)
{
    if (uf == QLatin1String("PB"))
        return TabTipoCargoPB;
    if (uf == QLatin1String("RN"))
        return TabTipoCargoRN;
    return TabTipoCargoOutros;
}

const TabelaCodigos &tabTipoDesligamento(const QString &uf)
{
    return uf == QLatin1String("RN") ? TabDesligamentoRN : TabDesligamentoOutros;
}

QString ufEntidade()
{
    return Frm_Principal ? Frm_Principal->uf() : QString();
}

// ---- Plain translations ----

QString textoLista(const QStringList &lista, const QString &codigo)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok || n < 1 || n > lista.size() || codigo != QString::number(n))
        return QString();
    return lista.at(n - 1);
}

std::optional<QString> codigoLista(const QStringList &lista, const QString &legenda)
{
    const qsizetype i = lista.indexOf(legenda);
    if (i < 0)
        return std::nullopt;
    return QString::number(i + 1);
}

QString textoMes(const QString &codigo)
{
    bool ok = false;
    const int m = codigo.toInt(&ok);
    if (!ok || codigo.size() != 2 || !codigo.at(0).isDigit() || !codigo.at(1).isDigit() || m < 1 || m > 12)
        return QString();
    return ListaMeses.at(m - 1);
}

std::optional<QString> codigoMes(const QString &legenda)
{
    const qsizetype i = ListaMeses.indexOf(legenda);
    if (i < 0)
        return std::nullopt;
    return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

std::optional<QString> textoTabela(const TabelaCodigos &tabela, const QString &codigo)
{
    for (const CodigoLegenda &c : tabela)
        if (c.codigo == codigo)
            return c.legenda;
    return std::nullopt;
}

std::optional<QString> codigoTabela(const TabelaCodigos &tabela, const QString &legenda)
{
    for (const CodigoLegenda &c : tabela)
        if (c.legenda == legenda)
            return c.codigo;
    return std::nullopt;
}

namespace {

// The empty edit mask "  /  /    " (or an editor that gave nothing back).
bool mascaraVazia(const QString &texto)
{
    for (QChar c : texto)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/') && c != QLatin1Char('_'))
            return false;
    return true;
}

// "dd/mm/yyyy" or "dd/mm/yy" to a date (21st century for two digits); invalid when it is not a calendar date.
QDate converteData(const QString &texto)
{
    const QStringList partes = texto.trimmed().split(QLatin1Char('/'));
    if (partes.size() != 3)
        return QDate();
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString p = partes[i].trimmed();
        n[i] = p.toInt(&ok);
        if (!ok || p.isEmpty() || p.size() > 4 || p.startsWith(QLatin1Char('+')) ||
            p.startsWith(QLatin1Char('-')))
            return QDate();
    }
    if (partes[2].trimmed().size() <= 2)
        n[2] += 2000;
    return QDate(n[2], n[1], n[0]);
}

} // namespace

DataDigitada avaliaData(const QString &texto, bool limiteSuperior, const QDate &hoje)
{
    DataDigitada r;
    if (mascaraVazia(texto))
        return r;
    QString t = texto;
    // A two-digit year typed through the mask leaves characters 9-10 blank.
    if (t.mid(8, 2).trimmed().isEmpty())
        t = t.left(6) + QStringLiteral("20") + t.mid(6, 2);
    // Every digit of the year must have been typed: "05/03/    " is no date.
    static const QRegularExpression forma(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    if (forma.match(t.trimmed()).hasMatch())
        r.data = converteData(t);
    if (!r.data.isValid()) {
        r.resultado = DataDigitada::Invalida;
        return r;
    }
    const int ano = r.data.year();
    if (ano < 1901 || (limiteSuperior && ano > hoje.year() + 1)) {
        r.resultado = DataDigitada::ForaDoIntervalo;
        return r;
    }
    r.resultado = DataDigitada::Valida;
    return r;
}

// ---- Attaching ----

FonteLista listaFixa(const QStringList &lista)
{
    const QStringList *l = &lista;
    return [l]() -> const QStringList & { return *l; };
}

FonteTabela tabelaFixa(const TabelaCodigos &tabela)
{
    const TabelaCodigos *t = &tabela;
    return [t]() -> const TabelaCodigos & { return *t; };
}

void campoLista(ds::Field &field, FonteLista lista, const QString &mensagem)
{
    field.onGetText = [lista](const ds::Field &f, bool) { return textoLista(lista(), codigoDe(f)); };
    field.onSetText = [lista, mensagem](ds::Field &f, const QString &texto) {
        const auto codigo = codigoLista(lista(), texto);
        if (!codigo)
            recusa(mensagem);
        f.setAsString(*codigo);
    };
}

void campoMes(ds::Field &field)
{
    field.onGetText = [](const ds::Field &f, bool) { return textoMes(codigoDe(f)); };
    field.onSetText = [](ds::Field &f, const QString &texto) {
        const auto codigo = codigoMes(texto);
        if (!codigo)
            recusa(QString::fromUtf8("Valor do Campo [MÊS] Inválido!"));
        f.setAsString(*codigo);
    };
}

void campoCodigos(ds::Field &field, FonteTabela tabela, bool somenteExibicao)
{
    field.onGetText = [tabela](const ds::Field &f, bool) {
        return textoTabela(tabela(), codigoDe(f)).value_or(QString());
    };
    if (somenteExibicao) {
        field.onSetText = nullptr;
        return;
    }
    field.onSetText = [tabela](ds::Field &f, const QString &texto) {
        const auto codigo = codigoTabela(tabela(), texto);
        if (!codigo)
            recusa(QString::fromUtf8("Valor Inválido"));
        f.setAsString(*codigo);
    };
}

void campoCodigosTolerante(ds::Field &field, FonteTabela tabela)
{
    field.onGetText = [tabela](const ds::Field &f, bool) {
        return textoTabela(tabela(), codigoDe(f)).value_or(QString());
    };
    field.onSetText = [tabela](ds::Field &f, const QString &texto) {
        if (const auto codigo = codigoTabela(tabela(), texto))
            f.setAsString(*codigo);
    };
}

void campoPadrao(ds::Field &field, FonteTabela tabela)
{
    field.onGetText = [tabela](const ds::Field &f, bool) {
        return textoTabela(tabela(), codigoDe(f)).value_or(QString::fromUtf8("NÃO ESPECIFICADO"));
    };
    field.onSetText = [tabela](ds::Field &f, const QString &texto) {
        f.setAsString(codigoTabela(tabela(), texto).value_or(QStringLiteral("0")));
    };
}

void campoSimNao(ds::Field &field)
{
    field.onGetText = [](const ds::Field &f, bool) {
        return f.asBoolean() ? QStringLiteral("Sim") : QString::fromUtf8("Não");
    };
    field.onSetText = [](ds::Field &f, const QString &texto) {
        if (texto == QLatin1String("Sim"))
            f.setAsBoolean(true);
        else if (texto == QString::fromUtf8("Não"))
            f.setAsBoolean(false);
        else
            recusa(QString::fromUtf8("Valor Inválido!!"));
    };
}

void campoDataIntervalo(ds::Field &field, bool limiteSuperior)
{
    field.onSetText = [limiteSuperior](ds::Field &f, const QString &texto) {
        const DataDigitada d = avaliaData(texto, limiteSuperior, QDate::currentDate());
        switch (d.resultado) {
        case DataDigitada::Vazia:
            f.clear();
            break;
        case DataDigitada::Invalida:
            recusa(QString::fromUtf8("Data Inválida!"));
        case DataDigitada::ForaDoIntervalo:
            recusa(QString::fromUtf8("Intervalo de Data Inválido!"));
        case DataDigitada::Valida:
            f.setAsDate(d.data);
            break;
        }
    };
}

void campoDataValidada(ds::Field &field)
{
    field.onSetText = [](ds::Field &f, const QString &texto) {
        if (mascaraVazia(texto)) {
            f.clear();
            return;
        }
        const QDate data = converteData(texto);
        if (!data.isValid() || !TPrincipal::ValidaData(texto)) {
            krd::Mensagem(6, QString::fromUtf8("Data Inválida!"));
            return;
        }
        f.setAsDate(data);
    };
}

} // namespace krd
