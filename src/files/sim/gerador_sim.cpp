/*
 * Prepares the data of one month's SIM run and gives the file generators their common steps for
 * checking, laying out and storing lines. ExecucaoSIM checks the page's options, loads servants,
 * court data and positions, partly on other threads, and works out one entry per servant ahead of
 * the generators. Its accessors answer from that entry when handed an element of its own servant
 * list, and from the tables otherwise. A GeradorSIM shares that run: its constructor clears the
 * earlier result of its id, then registro opens a record, agente and the other checks fill the
 * line, fecha writes it if the critique accepts it, and conclui closes the file.
 */
#include "files/sim/gerador_sim.h"

#include "data/principal.h"
#include "data/tablenames.h"
#include "files/geracao.h"
#include "files/sim/codigos_sim.h"
#include "files/sim/leitura_sim.h"
#include "kinds/consulta_selecao.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <future>

#include <stdexcept>

namespace krd::files {

namespace {

// Reads the query from its first row to the end, so where its cursor stood before does not matter;
// the cursor is left at the end. Column names are put in upper case, which is how the lookups here
// spell them.
QList<RegistroSIM> registros(sql::Query &q)
{
    QStringList nomes; // once, so that the rows share the names
    for (const auto &f : q.fields())
        nomes << f->name().toUpper();
    QList<RegistroSIM> l;
    for (q.first(); !q.eof(); q.next()) {
        QVariantList valores;
        valores.reserve(nomes.size());
        for (qsizetype i = 0; i < nomes.size(); ++i)
            valores.append(q.fields().at(i)->value());
        l.append(RegistroSIM(nomes, std::move(valores)));
    }
    return l;
}

// The context of a run: its log open and its page's values checked.
const Context &conferido(const Context &c)
{
    // A closed log is a mistake of the calling code, hence logic_error; wrong values on the page
    // are the operator's to correct and raise Recusa.
    if (!c.criticas || !c.criticas->aberto())
        throw std::logic_error("SIM run without an open critique log");
    confereOpcoesSIM(c);
    return c;
}

} // namespace

// Runs the select and keeps the columns named in `colunas`, to be given in upper case since the
// result's names are raised before the comparison; an empty set keeps them all. A requested column
// the result lacks is simply absent from the rows.
QList<RegistroSIM> selecionaSIM(sql::Connection &db, const QString &sql, const QVariantMap &parametros,
                                const QSet<QString> &colunas)
{
    sql::Result r = db.select(sql, parametros);
    QStringList nomes; // once, so that the rows share the names
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < r.columns.size(); ++i)
        if (const QString nome = r.columns.at(i).name.toUpper(); colunas.isEmpty() || colunas.contains(nome)) {
            nomes.append(nome);
            posicoes.append(i);
        }
    // With no column dropped each row's values are moved over whole; otherwise they are picked by
    // position, in the order of `nomes`, because name and value are matched by index.
    const bool todas = posicoes.size() == r.columns.size();
    QList<RegistroSIM> l;
    l.reserve(r.rows.size());
    for (QVariantList &linha : r.rows) {
        if (todas) {
            l.append(RegistroSIM(nomes, std::move(linha)));
            continue;
        }
        QVariantList valores;
        valores.reserve(posicoes.size());
        for (const qsizetype i : std::as_const(posicoes))
            valores.append(linha.value(i));
        l.append(RegistroSIM(nomes, std::move(valores)));
    }
    return l;
}

// Throws Recusa at the first value that fails, so the operator is told of one problem at a time.
// The tables are looked for last, once the month they are named after is known to be valid.
void confereOpcoesSIM(const Context &c)
{
    const selection::OpcoesArquivoSIM &o = c.selection.sim;
    const QString municipio = o.EditCodMunicipio.trimmed();
    if (municipio.size() != 3 || municipio.contains(u'"'))
        throw Recusa(QStringLiteral("Informe o código do município (TCM) com três caracteres."));
    const QString versao = o.EditVERSAOORCAMENTO.trimmed();
    // Starting from the length makes an empty version fail although the loop below never runs for
    // it.
    bool soDigitos = versao.size() == 6;
    for (QChar ch : versao)
        soDigitos = soDigitos && ch.isDigit();
    if (!soDigitos)
        throw Recusa(QStringLiteral("Informe a versão do orçamento com seis dígitos."));
    if (c.numeroMes().isEmpty())
        throw Recusa(QStringLiteral("Mês inválido."));
    // The month counts as initialised only when all three tables exist under the names built for
    // this entity and month.
    for (const char *modelo : {"KRDDXX01.MMM", "KRDDXX02.MMM", "KRDDXX05.MMM"})
        if (!kinds::existeArquivo(c.folder, AjustaNomeTabelas(QLatin1String(modelo), c.entityCode, c.mes())))
            throw Recusa(QStringLiteral("Mês não inicializado !!!"));
}

// Replaces the value of a column the row has, or adds the column at the end of both lists, which
// must stay the same length because a value is found by its name's index. The names shared with
// other rows are not altered: Qt's lists copy on write.
void RegistroSIM::insert(const QString &coluna, const QVariant &valor)
{
    const qsizetype i = indice(QStringView(coluna));
    if (i >= 0) {
        m_valores[i] = valor;
        return;
    }
    m_nomes.append(coluna);
    m_valores.append(valor);
}

QString textoDe(const RegistroSIM &r, const char *coluna)
{
    return textoDe(r.value(QLatin1String(coluna)));
}

// Drops only trailing blanks, the padding of fixed-width columns: " 01  " gives " 01". Leading
// blanks stay, and a null value gives an empty text.
QString textoDe(const QVariant &valor)
{
    QString s = valor.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    if (n < s.size())
        s.truncate(n);
    return s;
}

// A null or unconvertible value comes back as an invalid QDate, so callers test isValid().
QDate dataDe(const RegistroSIM &r, const char *coluna)
{
    return r.value(QLatin1String(coluna)).toDate();
}

namespace {

// `tcmDados`: the court data of the servant's position (none when he has none).
QString parametrosDe(const ExecucaoSIM &e, const ServidorSIM &servidor, const DadosTCMSIM *dados,
                     const QString &tcmDados)
{
    QString p = ParametrosTCMAgente(dados ? dados->PARAMTCM : QString(), tcmDados,
                                    e.referencias.ParametrosVinculo, servidor.SISTEMA);
    // A blank position counts as "A", so "B C" becomes "BAC"; the length and the other positions
    // are kept.
    for (QChar &c : p)
        if (c == u' ')
            c = u'A';
    return p;
}

} // namespace

// Loads everything the generators ask for. `contexto` is bound through conferido, so a run with
// refused options throws instead of being built. Reads on other threads take the folder and dates
// by value, while the queries on the connection stay on this thread.
ExecucaoSIM::ExecucaoSIM(const Context &c, const QStringList &memoVinculos)
    : contexto(conferido(c)),
      m_servidoresLidos(aParte([&c, pasta = c.connection->folder()] { return servidoresLidos(c, pasta); })),
      referencias(c, memoVinculos, EventosReferencia::EmVigor, false), armazem(c),
      municipio(c.selection.sim.EditCodMunicipio.trimmed()),
      versao(c.selection.sim.EditVERSAOORCAMENTO.trimmed()),
      tipoFolha(QString::number(c.selection.sim.Radio_TIPOFOLHA + 1))
{
    // The servants' items (for CR956 and SR957) and their court data read by the typed readers on other
    // threads meanwhile: those reads use the tables alone, not the connection, and the run writes none of
    // them.
    const QString pasta = c.connection->folder();
    const QDate inicio = inicioMes(), fim = fimMes();
    // A null pointer in the future means the typed reader could not take the tables, which differs
    // from a month without items.
    m_itensLidos = aParte([pasta, inicio, fim]() -> std::shared_ptr<const ItensServidores> {
        std::optional<ItensServidores> lidos = itensLidos(pasta, inicio, fim);
        return lidos ? std::make_shared<const ItensServidores>(std::move(*lidos)) : nullptr;
    });
    // The court data the kinds read by registration (the last row of a registration stays), by the typed
    // readers when the table lets them; the month's re-admissions in the same pass.
    const auto porMatricula = [](QList<DadosTCMSIM> &&dados) {
        // emplace replaces the value of a key already there, which is what makes the last row win.
        // The key is copied out first because `d` is then moved whole.
        QHash<QString, DadosTCMSIM> h;
        h.reserve(dados.size());
        for (DadosTCMSIM &d : dados) {
            QString matricula = d.MATRICULA;
            h.emplace(std::move(matricula), std::move(d));
        }
        return h;
    };
    struct DadosLidos {
        std::optional<QHash<QString, DadosTCMSIM>> dados;
        std::optional<QList<ReingressoSIM>> reingressos;
    };
    std::future<DadosLidos> dadosLidos = aParte([pasta, inicio, fim, porMatricula] {
        DadosLidos d;
        if (std::optional<QList<DadosTCMSIM>> dados = dadosTCMLidos(pasta, inicio, fim, &d.reingressos))
            d.dados = porMatricula(std::move(*dados));
        return d;
    });
    // Waits for the reading begun in the initialiser list; without a result the servants come from
    // the query instead. From here on the list must not grow or be reordered: m_servidores holds
    // positions in it and indice() compares addresses.
    std::optional<QList<ServidorSIM>> lidos = m_servidoresLidos.get();
    servidores = lidos ? std::move(*lidos) : servidoresPorConsulta(c);
    m_servidores.reserve(servidores.size());
    for (int i = 0; i < servidores.size(); ++i)
        m_servidores.insert(servidores.at(i).MATRICULA, i);
    auto [dados, reingressos] = dadosLidos.get();
    if (reingressos)
        m_reingressos = std::make_shared<const QList<ReingressoSIM>>(std::move(*reingressos));
    if (dados) {
        m_dadosTCM = std::move(*dados);
    } else {
        // The slower way, through the connection. It yields court data only; re-admissions are set
        // above solely when the typed reader delivered them.
        referencias.QryDadosTCM.open();
        QList<DadosTCMSIM> consulta;
        for (const RegistroSIM &r : registros(referencias.QryDadosTCM))
            consulta.append(dadosTCMDe(r));
        m_dadosTCM = porMatricula(std::move(consulta));
    }
    // Here the first row of a code stays, the opposite of the court data above, where the last one
    // does.
    for (const RegistroSIM &r : registros(referencias.QryCargo))
        if (!m_cargos.contains(textoDe(r, "CODIGO")))
            m_cargos.insert(textoDe(r, "CODIGO"), {r, r.value(QLatin1String("TCMDADOS")).toString()});
    eventos = registros(referencias.QryEventos);
    const sql::Result cbos = c.connection->select(QStringLiteral("SELECT CBO FROM \"CBOTOTAL.DBF\" CBOTOTAL"));
    for (const QVariantList &l : cbos.rows)
        m_cbos.insert(l.value(0).toString().trimmed());
    // What each kind asks of a servant, found once. The servants of a unit share its codes, found first; then
    // the servants are taken in parts, on other threads when there are many: that work only reads what was
    // read above.
    QHash<QString, std::pair<QString, QString>> orgaos;
    // Mode 0 gives the organ and mode 1 the unit. Resolving each distinct LOTACAO here keeps these
    // lookups on this thread, and guarantees that the constFind in `parte` finds an entry.
    for (const ServidorSIM &s : std::as_const(servidores))
        if (!orgaos.contains(s.LOTACAO))
            orgaos.insert(s.LOTACAO,
                          {referencias.CodigoOrgao(s.LOTACAO, 0), referencias.CodigoOrgao(s.LOTACAO, 1)});
    // Sized before the parts start, so that each thread assigns its own elements and the vector
    // never reallocates under them.
    m_doServidor.resize(size_t(servidores.size()));
    const auto parte = [this, &orgaos](size_t de, size_t ate) {
        for (size_t i = de; i < ate; ++i) {
            const ServidorSIM &s = servidores.at(qsizetype(i));
            m_doServidor[i] = doServidor(s, &*orgaos.constFind(s.LOTACAO));
        }
    };
    // Part k covers n*k/partes up to, not including, n*(k+1)/partes, so the parts join without gap
    // or overlap. With 10 servants in 3 parts they are 0-3, 3-6 and 6-10; this thread takes the
    // first.
    const size_t n = m_doServidor.size(), partes = partesDe(n);
    std::vector<std::future<void>> outras; // waited for before `orgaos` goes, even when this thread throws
    for (size_t k = 1; k < partes; ++k)
        outras.push_back(
            aParte([parte, de = n * k / partes, ate = n * (k + 1) / partes] { parte(de, ate); }));
    parte(0, n / partes);
    // get() also rethrows here what a part threw, so a run with half-filled entries is not handed
    // out.
    for (std::future<void> &f : outras)
        f.get();
}

ExecucaoSIM::~ExecucaoSIM()
{
    // A month's servants and items are many small blocks: freeing them here would hold up the end of the run.
    // Nothing else holds them (what the kinds kept of them are copies of counted strings). The queries, the
    // line store and a read still going on stay with this thread.
    struct Soltos {
        QList<ServidorSIM> servidores;
        QHash<QString, int> indices;
        QHash<QString, DadosTCMSIM> dadosTCM;
        QHash<QString, Cargo> cargos;
        std::vector<DoServidor> doServidor;
        std::shared_ptr<const ItensServidores> itens;
    };
    // The entries point into the two hashes, so they are handed over together. The members are
    // left moved-from, and nothing may use them after this.
    soltaAParte(
        std::make_shared<Soltos>(Soltos{std::move(servidores), std::move(m_servidores), std::move(m_dadosTCM),
                                        std::move(m_cargos), std::move(m_doServidor), std::move(m_itens)}));
}

// Works out the entry of one servant; without `orgaos` it looks the two codes up itself. It runs
// on several threads at once during construction, so it must only read shared state.
ExecucaoSIM::DoServidor ExecucaoSIM::doServidor(const ServidorSIM &s,
                                                const std::pair<QString, QString> *orgaos) const
{
    DoServidor d;
    // Asks the hashes directly rather than through dadosTCM() or cargo(): those would go through
    // indice() to the very entries still being filled. The pointers kept here hold only while
    // m_dadosTCM and m_cargos are not changed.
    d.dados = dadosPorMatricula(s.MATRICULA);
    d.cargo = cargoPorFuncao(s.FUNCAO);
    d.parametros = parametrosDe(*this, s, d.dados, d.cargo ? d.cargo->tcmDados : QString());
    // "registration / name / CPF: cpf", laid out in one string of its size.
    const QStringView nome = QStringView(s.NOME).trimmed(), entre = u" / ", rotuloCPF = u" / CPF: ";
    // The characters start uninitialised, so the sizes added here must match exactly the parts
    // copied below. Registration "123", name "ANA" and an 11-digit CPF need 3 + 3 + 3 + 8 + 11 =
    // 28.
    d.cabecalho = QString(s.MATRICULA.size() + entre.size() + nome.size() + rotuloCPF.size() + s.CPF.size(),
                          Qt::Uninitialized);
    QChar *saida = d.cabecalho.data();
    for (const QStringView parte : {QStringView(s.MATRICULA), entre, nome, rotuloCPF, QStringView(s.CPF)})
        saida = std::copy(parte.begin(), parte.end(), saida);
    d.orgao = orgaos ? orgaos->first : referencias.CodigoOrgao(s.LOTACAO, 0);
    d.unidade = orgaos ? orgaos->second : referencias.CodigoOrgao(s.LOTACAO, 1);
    d.cpf = s.CPF.trimmed();
    // An empty CPF keeps the state the entry starts with and is not judged, so that it can be
    // reported as missing rather than invalid.
    if (!d.cpf.isEmpty()) {
        const QChar primeiro = d.cpf.at(0);
        const bool iguais =
            std::all_of(d.cpf.cbegin(), d.cpf.cend(), [primeiro](QChar ch) { return ch == primeiro; });
        // One repeated digit, as in "11111111111", is refused separately because it satisfies the
        // check-digit arithmetic. The length is tested first, so ConfereCPF is not called with
        // fewer than 11 characters.
        d.estadoCPF = d.cpf.size() < 11 || iguais || !TPrincipal::ConfereCPF(d.cpf) ? EstadoCPF::Invalido
                                                                                    : EstadoCPF::Valido;
    }
    return d;
}

// Finds a servant's position by address, not by registration: a copy of a listed servant gives -1,
// and callers then work the answer out afresh. It also gives -1 until m_doServidor has been sized.
qsizetype ExecucaoSIM::indice(const ServidorSIM &servidor) const
{
    const ServidorSIM *inicio = servidores.constData(), *fim = inicio + servidores.size();
    // std::less orders unrelated pointers too, which the built-in operators do not promise for a
    // servant outside the list.
    if (std::less_equal<>()(inicio, &servidor) && std::less<>()(&servidor, fim) &&
        m_doServidor.size() == size_t(servidores.size()))
        return &servidor - inicio;
    return -1;
}

// For a servant outside the list the same parameters are composed on the spot, with empty court
// data when the registration or position has none.
QString ExecucaoSIM::parametros(const ServidorSIM &servidor) const
{
    const qsizetype i = indice(servidor);
    if (i >= 0)
        return m_doServidor[size_t(i)].parametros;
    const Cargo *c = cargoPorFuncao(servidor.FUNCAO);
    return parametrosDe(*this, servidor, dadosTCM(servidor), c ? c->tcmDados : QString());
}

QString ExecucaoSIM::cabecalho(const ServidorSIM &servidor) const
{
    const qsizetype i = indice(servidor);
    return i >= 0 ? m_doServidor[size_t(i)].cabecalho : doServidor(servidor).cabecalho;
}

// Only modes 0 and 1 are kept per servant; another mode goes to the lookup each time.
QString ExecucaoSIM::codigoOrgao(const ServidorSIM &servidor, int modo) const
{
    const qsizetype i = indice(servidor);
    if (i < 0 || (modo != 0 && modo != 1))
        return referencias.CodigoOrgao(servidor.LOTACAO, modo);
    return modo == 0 ? m_doServidor[size_t(i)].orgao : m_doServidor[size_t(i)].unidade;
}

// `cpf` receives the trimmed number whatever the state, so the caller must look at the returned
// state before using it.
ExecucaoSIM::EstadoCPF ExecucaoSIM::cpf(const ServidorSIM &servidor, QString &cpf) const
{
    if (const qsizetype i = indice(servidor); i >= 0) {
        cpf = m_doServidor[size_t(i)].cpf;
        return m_doServidor[size_t(i)].estadoCPF;
    }
    const DoServidor d = doServidor(servidor);
    cpf = d.cpf;
    return d.estadoCPF;
}

// Returns nullptr for a servant without court data. The pointer belongs to the run and ends with
// it.
const DadosTCMSIM *ExecucaoSIM::dadosTCM(const ServidorSIM &servidor) const
{
    const qsizetype i = indice(servidor);
    return i >= 0 ? m_doServidor[size_t(i)].dados : dadosPorMatricula(servidor.MATRICULA);
}

const RegistroSIM *ExecucaoSIM::cargo(const ServidorSIM &servidor) const
{
    const qsizetype i = indice(servidor);
    const Cargo *c = i >= 0 ? m_doServidor[size_t(i)].cargo : cargoPorFuncao(servidor.FUNCAO);
    return c ? &c->registro : nullptr;
}

// Keeps one set of keys per id. `inicio`, `largura` and `forma` count only when the set is read,
// on the first call or with `relidas`; otherwise the stored set is returned even if they differ. A
// rereading replaces the set in place, so references obtained earlier see the new keys.
ChavesLinhas &ExecucaoSIM::chavesGuardadas(const QString &id, int inicio, int largura, const FormaChave &forma,
                                           bool relidas)
{
    auto it = m_chaves.find(id);
    if (it == m_chaves.end())
        it = m_chaves.emplace(id, armazem.chaves(id, inicio, largura, forma)).first;
    else if (relidas)
        it->second = armazem.chaves(id, inicio, largura, forma);
    return it->second;
}

// The pointer leads into `servidores` itself, so the accessors above recognise it and answer from
// the prepared entry. An unknown registration gives nullptr.
const ServidorSIM *ExecucaoSIM::servidor(const QString &matricula) const
{
    const auto it = m_servidores.constFind(matricula.trimmed());
    return it == m_servidores.cend() ? nullptr : &servidores.at(*it);
}

namespace {

// The value of a hash under a key without the blanks around it: the key itself when it has none, as it mostly
// has not, without the copy trimmed() makes of it.
template <class T> const T *semBrancosEmVolta(const QHash<QString, T> &hash, const QString &chave)
{
    // The emptiness test comes first because at() may not be called on an empty string.
    const bool brancos = !chave.isEmpty() && (chave.at(0).isSpace() || chave.at(chave.size() - 1).isSpace());
    const auto it = brancos ? hash.constFind(chave.trimmed()) : hash.constFind(chave);
    return it == hash.cend() ? nullptr : &*it;
}

} // namespace

const DadosTCMSIM *ExecucaoSIM::dadosPorMatricula(const QString &matricula) const
{
    return semBrancosEmVolta(m_dadosTCM, matricula);
}

const ExecucaoSIM::Cargo *ExecucaoSIM::cargoPorFuncao(const QString &funcao) const
{
    return semBrancosEmVolta(m_cargos, funcao);
}

QDate ExecucaoSIM::inicioMes() const
{
    return QDate(contexto.year.toInt(), contexto.numeroMes().toInt(), 1);
}

// Adds one day less than the month's length to its first day: for February 2007, 27 days after the
// 1st gives the 28th.
QDate ExecucaoSIM::fimMes() const
{
    const QDate d = inicioMes();
    return d.addDays(d.daysInMonth() - 1);
}

QString ParametrosSIM(const ExecucaoSIM &e, const ServidorSIM &servidor)
{
    return e.parametros(servidor);
}

// ---- GeradorSIM ----

namespace {

// The line's number in six digits (more when it needs them), written by hand into `s`, its room used again:
// one per line of the run.
const QString &numeroLinha(int n, QString &s)
{
    // A number that does not fit six digits takes the general way; the loop below would cut off
    // its leading digits.
    if (n < 0 || n > 999999)
        return s = QString::number(n).rightJustified(6, u'0');
    s.resize(6);
    char16_t *p = reinterpret_cast<char16_t *>(s.data());
    // Fills from the right and keeps going once n is 0, which gives the leading zeros: 42 becomes
    // "000042".
    for (int i = 5; i >= 0; --i, n /= 10)
        p[i] = char16_t(u'0' + n % 10);
    return s;
}

} // namespace

// The record type written in field 1 is the last three characters of the layout's id, "959" for
// "AF959".
ChecagemSIM::ChecagemSIM(ExecucaoSIM &e, const LayoutSIM &layout, const Critica &critica)
    : execucao(e), critica(critica), m_layout(layout), m_tipo(layout.id.right(3))
{
}

// Starts one kind's file and critique block. Lines of "AF959" go to the file alone; those of other
// ids are also kept in the line store.
GeradorSIM::GeradorSIM(ExecucaoSIM &e, const QString &id, const QString &textoInicio, const QString &titulo,
                       const QString &arquivo, int registros)
    : ChecagemSIM(e, LayoutSIM::de(id),
                  Critica(*e.contexto.criticas, e.contexto.selection.sim.Check_ERROS,
                          e.contexto.selection.sim.Check_AVISOS)),
      m_id(id), m_arquivo(arquivo), m_armazena(id != QLatin1String("AF959"))
{
    // The stored lines and file entry of an earlier generation go before the new file is opened,
    // so a run that stops midway does not leave them standing as current.
    e.armazem.limpaTipo(id);
    e.ArquivosGerados.remove(id);
    e.contexto.progress(textoInicio, 1, registros);
    m_txt.AbrirArquivo(arquivo);
    critica.abreBloco(titulo, QDir::toNativeSeparators(arquivo));
}

// To be called before a servant's checks, so that their critiques fall under this heading.
void GeradorSIM::registro(const QString &cabecalho)
{
    execucao.contexto.progress(cabecalho, 5, ++m_passo);
    critica.abreRegistro(cabecalho);
}

// Fills fields 1 to 6, common to the servant lines. On false, fields 1 to 3 are already set but
// the rest are not, so the caller must give up the line.
bool ChecagemSIM::agente(LinhaSIM &l, const ServidorSIM &servidor)
{
    l.texto(1, m_tipo);
    l.texto(2, execucao.municipio);
    l.numero(3, execucao.versao);
    if (!orgaos(l, servidor))
        return false;
    cpf(l, servidor, 6);
    return true;
}

// A code "XX" in either place leaves the servant out without a critique. A blank code is logged as
// an error but still put in the line, and the result is true.
bool ChecagemSIM::orgaos(LinhaSIM &l, const ServidorSIM &servidor)
{
    const QString orgao = execucao.codigoOrgao(servidor, 0);
    const QString unidade = execucao.codigoOrgao(servidor, 1);
    if (orgao == QLatin1String("XX") || unidade == QLatin1String("XX"))
        return false;
    if (QStringView(orgao).trimmed().isEmpty())
        critica.GravarCritica(1, QStringLiteral("Código do Órgão NÃO Informado (Vazio)."));
    if (QStringView(unidade).trimmed().isEmpty())
        critica.GravarCritica(1, QStringLiteral("Código da Unidade Orçamentária NÃO Informado (Vazio)."));
    l.texto(4, orgao);
    l.texto(5, unidade);
    return true;
}

// Only a valid number reaches the line; in the other two cases the field is left untouched and an
// error is logged.
void ChecagemSIM::cpf(LinhaSIM &l, const ServidorSIM &servidor, int campo)
{
    QString cpf;
    switch (execucao.cpf(servidor, cpf)) {
    case ExecucaoSIM::EstadoCPF::Vazio:
        critica.GravarCritica(1, QStringLiteral("Número do C.P.F. Não Informado para o Funcionário."));
        break;
    case ExecucaoSIM::EstadoCPF::Invalido:
        critica.GravarCritica(1, QStringLiteral("Número do C.P.F. inválido no Funcionário."));
        break;
    case ExecucaoSIM::EstadoCPF::Valido:
        l.texto(campo, cpf);
        break;
    }
}

// Turns each value the layout could not take into an error of the open record. The bytes are
// returned even then; the decision to write them is taken in fecha.
QByteArray ChecagemSIM::monta(const LinhaSIM &l)
{
    QStringList erros;
    const QByteArray linha = l.montaBytes(&erros);
    for (const QString &e : std::as_const(erros))
        critica.GravarCritica(1, e);
    return linha;
}

void GeradorSIM::grava(const QByteArray &linha)
{
    // Laid out in the file's code page already: written and stored as they are, encoded by no one.
    m_txt.GravarBytes(linha);
    // Must come before the line is stored: the store's line number is taken from
    // RegistrosGravados, which has to include this line already.
    critica.registroGravado();
    if (m_armazena)
        execucao.armazem.GravarLinhaSIM(m_id, numeroLinha(critica.RegistrosGravados, m_numero),
                                        std::string_view(linha.constData(), size_t(linha.size())));
}

// The line is laid out first, so that layout errors are in the record when fechaRegistro decides
// whether it may be written.
void GeradorSIM::fecha(const LinhaSIM &l, const QString &marcador)
{
    const QByteArray linha = monta(l);
    if (critica.fechaRegistro(marcador))
        grava(linha);
}

// Ends the kind once its last record is closed. The stored lines are flushed before the file is
// finished, and the file is listed in ArquivosGerados only if concluiArquivo reports success; the
// critique block is closed in either case.
void GeradorSIM::conclui()
{
    execucao.armazem.descarrega();
    if (concluiArquivo(m_txt, m_arquivo, true))
        execucao.ArquivosGerados.insert(m_id, m_arquivo);
    critica.fechaBloco();
    execucao.contexto.progress(QString(), 3, 0);
}

} // namespace krd::files
