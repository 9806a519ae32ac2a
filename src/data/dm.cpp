/*
 * Holds one database connection and the datasets shared on it, and keeps their table names in step
 * with the session's folder, entity, month and year. The constructor records each query with its
 * designed SQL; when a query opens, its handler replaces the templates in that SQL with real
 * names. Because the replaced text stays in the query, a change of folder or month must close the
 * datasets and put the designed SQL back before anything is opened again. Two tables come from the
 * installation's program folder instead and are pointed there separately.
 */
#include "data/dm.h"

#include "data/campos_catalogo.h"

#include "common/numberformat.h"
#include "data/catalog.h"
#include "data/principal.h"
#include "data/tablenames.h"
#include "platform/xbase/table.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TDM *DM = nullptr;

namespace {

const QString kCBO = QStringLiteral("CBOTOTAL.DBF");
const QString kMunicipios = QStringLiteral("MUNICBR.DBF");

// The payroll query of a month: "SELECT * FROM "KRDDXX02.MAR" FOLHA".
QString folhaDoMes(const QString &codigo)
{
    // Only the month is fixed here: for MAR the text names KRDDXX02.MAR, and KRDDXX still waits
    // for the session's entity. These queries therefore ignore the working month.
    return QStringLiteral("SELECT * FROM \"KRDDXX02.%1\" FOLHA ORDER BY MATRICULA").arg(codigo);
}

// Personnel and payroll of the month; personnel columns first, so OBS is the servant's note and OBS_1 the
// payroll row's.
const QString kPessoalFolha = QStringLiteral(
    "SELECT * FROM \"KRDDXX01.MMM\" PESSOAL INNER JOIN \"KRDDXX02.MMM\" FOLHA ON (FOLHA.MATRICULA = "
    "PESSOAL.MATRICULA)");

// The code is compared as Latin-1, but the caption is decoded as UTF-8, since captions such as
// "Não" hold accented letters.
struct Legenda {
    const char *codigo;
    const char *texto;
};

struct ColunaCodificada {
    const char *coluna;
    QList<Legenda> legendas;
};

// The list is built on the first call and lives until the program ends, so pointers into it stay
// valid.
const QList<ColunaCodificada> &colunasCodificadas()
{
    static const QList<Legenda> simNao = {{"S", "Sim"}, {"N", "Não"}};
    static const QList<ColunaCodificada> colunas = {
        {"NATUREZA", {{"P", "Provento"}, {"D", "Desconto"}}},
        {"PERMANEN", {{"P", "Permanente"}, {"T", "Temporário"}}},
        {"TIPO", {{"P", "Percentual"}, {"V", "Valor"}}},
        {"INCIDE", {{"L", "Líquido"}, {"R", "Remuneração"}}},
        {"INCIDEIRRF", simNao},
        {"INCIDE13", simNao},
        {"INCIDEATS", simNao},
        {"INCIDEFER", simNao},
    };
    return colunas;
}

// Column names match in either letter case. A null result means the column has no captions and its
// raw value should be shown.
const ColunaCodificada *colunaCodificada(const QString &coluna)
{
    for (const ColunaCodificada &c : colunasCodificadas())
        if (coluna.compare(QLatin1String(c.coluna), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The columns of the event catalogue the module's query is designed with.
const char *const kColunasEventos[] = {"CODIGO",   "DESCRICAO", "ABREVIA",    "NATUREZA", "PERMANEN",
                                       "TIPO",     "INCIDE",    "INCIDEIRRF", "VALOR",    "OBS",
                                       "INCIDE13", "INCIDEATS", "INCIDEFER",  "INCIDEADI"};

} // namespace

namespace krd {

// The formatter belongs to the ds::Field class, not to one field or module, so a single
// installation serves every TDM built later.
void instalaTextosNumericos()
{
    static bool instalado = false;
    if (instalado)
        return;
    instalado = true;
    ds::Field::setTextFormatter([](const ds::Field &f, bool display) -> QString {
        if (f.type() != ds::FieldType::Float && f.type() != ds::FieldType::Integer)
            return f.asString();
        // Null is tested before any formatting, so an absent value stays blank instead of being
        // formatted as a number.
        if (f.isNull())
            return QString();
        // The mask serves display only; an edit text falls through to the plain number below.
        if (display && !f.displayFormat.isEmpty())
            return formatFloat(f.displayFormat, f.asFloat());
        // Integers bypass the double conversion, which would alter large values: 9007199254740993
        // would become 9007199254740992.
        if (f.type() == ds::FieldType::Integer)
            return QString::number(f.value().toLongLong());
        return floatToStr(f.asFloat());
    });
}

} // namespace krd

// Members are built in the order the class declares them, and each DataSource is declared after
// its dataset, so the addresses passed here refer to datasets already constructed. Keep that order
// when adding a pair.
TDM::TDM(const QString &pasta)
    : Ds_Prefeituras(&Tab_Prefeituras), DS_Cargo(&Qry_Cargo), ds_Cargos2(&Qry_Cargos2),
      DS_Lotacao(&Qry_Lotacao), DS_Escolas(&Qry_Escolas), DS_Usuarios(&Qry_Usuarios),
      Ds_Pessoal(&Qry_Pessoal), DS_Bancos(&Qry_Bancos)
{
    krd::instalaTextosNumericos();
    if (!DM)
        DM = this;

    Tab_Fechamento.setName(QStringLiteral("Tab_Fechamento"));
    ApolloTab_Pessoal.setName(QStringLiteral("ApolloTab_Pessoal"));
    ApolloTab_Folha.setName(QStringLiteral("ApolloTab_Folha"));
    Tab_Prefeituras.setName(QStringLiteral("Tab_Prefeituras"));
    Tab_Prefeituras.setTableName(QStringLiteral("KRDD9903.DBF"));
    Tab_MunicBR.setName(QStringLiteral("Tab_MunicBR"));
    Tab_MunicBR.setTableName(kMunicipios);
    Tab_RaisTp1.setName(QStringLiteral("Tab_RaisTp1"));
    Tab_RaisTp1.setTableName(QStringLiteral("RAISTP1.DBF"));
    Tab_RaisTp2.setName(QStringLiteral("Tab_RaisTp2"));
    Tab_RaisTp2.setTableName(QStringLiteral("RAISTP2.DBF"));

    desenhaConsulta(Qry_Proventos, QStringLiteral("Qry_Proventos"),
                    QStringLiteral("SELECT * FROM \"KRDD9910.DBF\" KRDD9910 ORDER BY CODIGO"));
    desenhaConsulta(Qry_Cargo, QStringLiteral("Qry_Cargo"),
                    QStringLiteral("SELECT * FROM \"KRDDXX05.MMM\" KRDDXX05 ORDER BY CODIGO"));
    desenhaConsulta(Qry_Cargos2, QStringLiteral("Qry_Cargos2"),
                    QStringLiteral("SELECT * FROM \"KRDDXX25.MMM\" KRDDXX25 ORDER BY CODIGO"));
    desenhaConsulta(Qry_Lotacao, QStringLiteral("Qry_Lotacao"),
                    QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" KRDDXX06 ORDER BY CODIGO"));
    desenhaConsulta(
        Qry_ConSecretario, QStringLiteral("Qry_ConSecretario"),
        QStringLiteral("SELECT * FROM \"KRDDXX06.MMM\" KRDDXX06 WHERE CODIGO LIKE \"%000\" ORDER BY CODIGO"));
    desenhaConsulta(Qry_Escolas, QStringLiteral("Qry_Escolas"),
                    QStringLiteral("SELECT * FROM \"KRDD9924.DBF\" KRDD9924 ORDER BY CODIGO"));
    desenhaConsulta(Qry_Usuarios, QStringLiteral("Qry_Usuarios"),
                    QStringLiteral("SELECT * FROM \"KRDD9904.DBF\" KRDD9904 ORDER BY USUARIO"));
    // The brackets are read in physical order: the first row holding a base wins.
    desenhaConsulta(Qry_INSS, QStringLiteral("Qry_INSS"),
                    QStringLiteral("SELECT * FROM \"KRDD9907.MMM\" KRDD9907"));
    desenhaConsulta(Qry_IR, QStringLiteral("Qry_IR"),
                    QStringLiteral("SELECT * FROM \"KRDD9908.MMM\" KRDD9908"));
    desenhaConsulta(Qry_ValMensal, QStringLiteral("Qry_ValMensal"),
                    QStringLiteral("SELECT * FROM \"KRDD9909.MMM\" KRDD9909"));
    // JAN gives the name Qry_Jan. The result of QryMes is dereferenced unchecked, so each code in
    // SiglaMes must be one that NumeroDoMes recognises.
    for (const QString &codigo : krd::SiglaMes)
        desenhaConsulta(*QryMes(codigo), QStringLiteral("Qry_") + codigo.left(1) + codigo.mid(1).toLower(),
                        folhaDoMes(codigo));
    desenhaConsulta(Qry_13, QStringLiteral("Qry_13"),
                    QStringLiteral("SELECT * FROM \"KRDDXX14.DYY\" DECIMO ORDER BY MATRICULA"));
    // The order column is qualified because both joined tables have a MATRICULA.
    desenhaConsulta(Qry_Pessoal, QStringLiteral("Qry_Pessoal"),
                    kPessoalFolha + QStringLiteral(" ORDER BY PESSOAL.MATRICULA"));
    desenhaConsulta(Qry_ConsDependente, QStringLiteral("Qry_ConsDependente"),
                    kPessoalFolha +
                        QStringLiteral(" INNER JOIN \"KRDD9912.DBF\" DEPENDENTE ON (DEPENDENTE.MATRICULA = "
                                       "PESSOAL.MATRICULA) ORDER BY PESSOAL.MATRICULA"));
    desenhaConsulta(Qry_Comp_Dep, QStringLiteral("Qry_Comp_Dep"),
                    QStringLiteral("SELECT * FROM \"KRDW9915.DBF\" KRDW9915 ORDER BY MATRICULA"));
    desenhaConsulta(
        Qry_Demissao, QStringLiteral("Qry_Demissao"),
        QStringLiteral("SELECT * FROM \"KRDD9913.DBF\" DEMISSAO INNER JOIN \"KRDDXX01.MMM\" PESSOAL "
                       "ON (PESSOAL.MATRICULA = DEMISSAO.MATRICULA) ORDER BY DEMISSAO.MATRICULA"));
    desenhaConsulta(Qry_Resc_Nova, QStringLiteral("Qry_Resc_Nova"),
                    QStringLiteral("SELECT * FROM \"KRDDXX28.DBF\" KRDDXX28 ORDER BY MATRICULA"));
    desenhaConsulta(Qry_Diarias, QStringLiteral("Qry_Diarias"),
                    QStringLiteral("SELECT * FROM \"KRDW9927.DBF\" KRDW9927 ORDER BY MATRICULA, DATEMPENHO"));
    desenhaConsulta(Qry_Bancos, QStringLiteral("Qry_Bancos"),
                    QStringLiteral("SELECT * FROM \"KRDD9911.DBF\" KRDD9911 ORDER BY NUMBANCO, NUMAGENCIA"));
    desenhaConsulta(Qry_CBO, QStringLiteral("Qry_CBO"),
                    QStringLiteral("SELECT * FROM \"CBOTOTAL.DBF\" CBOTOTAL ORDER BY CBO"));
    // These five start without SQL but are still recorded, so they are closed with the rest.
    // Restoring the design also erases whatever text their users set, which must then be set again
    // after a change of folder or month.
    desenhaConsulta(Qry_NovosEventos, QStringLiteral("Qry_NovosEventos"), QString());
    desenhaConsulta(Qry_Calc_Adiantamento, QStringLiteral("Qry_Calc_Adiantamento"), QString());
    desenhaConsulta(Qry_Cad_Pessoal, QStringLiteral("Qry_Cad_Pessoal"), QString());
    desenhaConsulta(Qry_Aux, QStringLiteral("Qry_Aux"), QString());
    desenhaConsulta(Qry_aux3, QStringLiteral("Qry_aux3"), QString());

    // The event catalogue keeps its persistent fields, so the captions of its coded columns survive every
    // re-pointing of the query.
    QStringList colunasEventos;
    for (const char *nome : kColunasEventos)
        colunasEventos << QLatin1String(nome);
    krd::addCatalogFields(Qry_Proventos, QStringLiteral("KRDD9910.DBF"), colunasEventos);
    // The fields must exist by now, since the result of findField is used unchecked. The handler
    // ignores its flag and returns the caption in both cases; code that needs the stored letter
    // has to read the field's value, not its text.
    for (const QString &nome : colunasEventos)
        if (colunaCodificada(nome))
            Qry_Proventos.findField(nome)->onGetText = [](const ds::Field &campo, bool) {
                return TextoCodigoEvento(campo.name(), campo.asString());
            };

    Qry_Pessoal.addLookupField(QStringLiteral("LOOKCBO"), ds::FieldType::String, 6, &Qry_Cargo,
                               QStringLiteral("FUNCAO"), QStringLiteral("CODIGO"), QStringLiteral("CBO"));
    Qry_Pessoal.addLookupField(QStringLiteral("LOOK_OBS_CARGO"), ds::FieldType::String, 100, &Qry_Cargo,
                               QStringLiteral("FUNCAO"), QStringLiteral("CODIGO"), QStringLiteral("OBS"));
    Qry_Pessoal.addLookupField(QStringLiteral("LOOKDIARIA"), ds::FieldType::Float, 0, &Qry_Cargo,
                               QStringLiteral("FUNCAO"), QStringLiteral("CODIGO"), QStringLiteral("DIARIA"));
    Qry_ConsDependente.addLookupField(QStringLiteral("LOOKFUNCAO"), ds::FieldType::String, 40, &Qry_Cargo,
                                      QStringLiteral("FUNCAO"), QStringLiteral("CODIGO"),
                                      QStringLiteral("CARGO"));
    // The secretaria of a department is the row of its first three digits + "000".
    Qry_ConsDependente.addCalcField(QStringLiteral("SECRETARIA"), ds::FieldType::String, 40);
    Qry_ConsDependente.onCalcFields = [this](ds::DataSet &d) {
        ds::Field *lotacao = d.findField(QStringLiteral("LOTACAO"));
        // With Qry_Lotacao closed, or no LOTACAO in the rewritten SQL, SECRETARIA is left unset
        // without an error. Open Qry_Lotacao first when the column is needed.
        if (!lotacao || !Qry_Lotacao.active())
            return;
        // Trimming comes first so that leading blanks do not use up the three digits: " 012345"
        // gives "012" and then "012000".
        const QString secretaria = lotacao->asString().trimmed().left(3) + QStringLiteral("000");
        d.fieldByName(QStringLiteral("SECRETARIA"))
            ->setValue(Qry_Lotacao.lookup(QStringLiteral("CODIGO"), secretaria, QStringLiteral("DESCRICAO")));
    };
    Qry_Demissao.addLookupField(QStringLiteral("LOOK_FUNCAO"), ds::FieldType::String, 40, &Qry_Cargo,
                                QStringLiteral("FUNCAO"), QStringLiteral("CODIGO"), QStringLiteral("CARGO"));

    // An explicit folder wins over the session's. This runs last because connecting walks the
    // recorded queries and needs the table names set above.
    QString alvo = pasta;
    if (alvo.isEmpty() && Frm_Principal)
        alvo = Frm_Principal->PastaDados();
    // A folder that does not exist is not an error here: the module simply starts disconnected,
    // whereas calling conectaBanco() directly would throw.
    if (!alvo.isEmpty() && QFileInfo(alvo).isDir())
        conectaBanco(alvo);
    else
        registraTabelasInstalacao(); // the launcher reads the municipalities before any login
}

TDM::~TDM()
{
    // Destroying a second instance must not clear the pointer to the first one.
    if (DM == this)
        DM = nullptr;
}

// Both the handler and m_desenho keep the query's address, which holds because TDM cannot be
// copied. Call it once per query; one that skips it is neither expanded, closed nor restored by
// the module.
void TDM::desenhaConsulta(sql::Query &q, const QString &nome, const QString &sqlDesenho)
{
    q.setName(nome);
    q.setConnection(&DB_KRD);
    q.setSql(sqlDesenho);
    // Templates still in the text are the session's: expand them right before the statement runs.
    q.beforeOpen = [&q](ds::DataSet &) {
        // Once expanded, the text has no templates left, so reopening changes nothing. A query
        // that became KRDD0105.MAR keeps reading March even after the session moves to April,
        // until restauraDesenho() brings back KRDDXX05.MMM.
        const QString expandido = expandeModelos(q.sql());
        if (expandido != q.sql())
            q.setSql(expandido);
    };
    m_desenho.append({&q, sqlDesenho});
}

// Queries come from m_desenho, but tables are listed by hand: a new ds::Table member must be added
// here or fechaTudo() will leave it open.
QList<ds::DataSet *> TDM::todos()
{
    QList<ds::DataSet *> lista;
    for (const auto &[q, desenho] : m_desenho)
        lista.append(q);
    for (ds::Table *t : {&Tab_Fechamento, &ApolloTab_Pessoal, &ApolloTab_Folha, &Tab_Prefeituras,
                         &Tab_MunicBR, &Tab_RaisTp1, &Tab_RaisTp2})
        lista.append(t);
    return lista;
}

void TDM::fechaTudo()
{
    for (ds::DataSet *d : todos())
        d->closeIfActive();
}

// Overwrites any SQL the users assigned. Both callers close the datasets first, so no open query
// has its text changed.
void TDM::restauraDesenho()
{
    for (const auto &[q, desenho] : m_desenho)
        q->setSql(desenho);
}

void TDM::conectaBanco(const QString &pasta)
{
    fechaTudo();
    // If the open fails, the exception leaves before the tables are repointed or the SQL restored;
    // those keep their earlier settings while the connection is closed.
    try {
        DB_KRD.open(pasta);
    } catch (...) {
        desconectaBanco();
        throw;
    }
    // Tab_MunicBR is absent because registraTabelasInstalacao() chooses its folder. Tab_Fechamento
    // is included, which undoes any other folder it was given.
    for (ds::Table *t : {&Tab_Fechamento, &ApolloTab_Pessoal, &ApolloTab_Folha, &Tab_Prefeituras,
                         &Tab_RaisTp1, &Tab_RaisTp2})
        t->setDatabaseName(pasta);
    restauraDesenho();
    // Must follow the open, since the occupation table can be registered only on an open
    // connection.
    registraTabelasInstalacao();
}

// The connection and the tables' folders stay as they are; only the expanded month names have to
// go.
void TDM::segueMes()
{
    fechaTudo();
    restauraDesenho();
}

void TDM::desconectaBanco()
{
    // Datasets close before the connection they run on. The expanded SQL remains in the queries
    // until the next conectaBanco().
    fechaTudo();
    DB_KRD.close();
}

void TDM::setPastaInstalacao(const QString &pasta)
{
    m_pastaInstalacao = pasta;
    // Only the two datasets read from this folder are closed; the others stay open.
    Tab_MunicBR.closeIfActive();
    Qry_CBO.closeIfActive();
    registraTabelasInstalacao();
}

// Worked out at each call, so a session root set later counts, but the tables follow it only when
// registraTabelasInstalacao() runs again.
QString TDM::pastaInstalacao() const
{
    if (!m_pastaInstalacao.isEmpty())
        return m_pastaInstalacao;
    if (Frm_Principal && !Frm_Principal->PastaRaiz.isEmpty())
        return QDir(Frm_Principal->PastaRaiz).filePath(QStringLiteral("EXE"));
    return QString();
}

void TDM::registraTabelasInstalacao()
{
    const QString pasta = pastaInstalacao();
    Tab_MunicBR.setDatabaseName(pasta.isEmpty() ? DB_KRD.folder() : pasta);
    Tab_MunicBR.setTableName(kMunicipios);
    // The municipality table is a plain file and has been pointed already, so it works before any
    // login. The occupation table is reached through SQL and needs the connection.
    if (pasta.isEmpty() || !DB_KRD.isOpen())
        return;
    // Registered by path: the statements name the file, never the folder. A file missing here is looked for
    // in the database folder, where older installations kept it.
    const QString caminho = xbase::resolvePath(pasta, kCBO);
    if (xbase::Table::exists(caminho))
        DB_KRD.registerTable(kCBO, caminho);
}

void TDM::abreExclusiva(const QString &tabela)
{
    // Our own handles go first, this table's and then the connection's, because either could block
    // the exclusive open. The exclusive flag stays set on Tab_Fechamento afterwards.
    Tab_Fechamento.closeIfActive();
    DB_KRD.releaseTables();
    Tab_Fechamento.setTableName(tabela);
    Tab_Fechamento.setExclusive(true);
    Tab_Fechamento.open();
}

bool TDM::TabelaTemCampo(const QString &tabela, const QString &campo) const
{
    if (!DB_KRD.isOpen())
        throw xbase::Error(tabela, QStringLiteral("no database folder is connected"));
    // Templates are not expanded here, so pass a real file name. "KRDD9910" is tried as given and
    // then as KRDD9910.DBF; a name with a dot gets no second try, and the open below reports it
    // missing.
    QString caminho = xbase::resolvePath(DB_KRD.folder(), tabela);
    if (!xbase::Table::exists(caminho) && !tabela.contains(QLatin1Char('.')))
        caminho = xbase::resolvePath(DB_KRD.folder(), tabela + QStringLiteral(".DBF"));
    return xbase::Table::open(caminho, xbase::OpenMode::ReadOnly)->hasField(campo);
}

sql::Query *TDM::QryMes(const QString &codigo)
{
    sql::Query *meses[] = {&Qry_Jan, &Qry_Fev, &Qry_Mar, &Qry_Abr, &Qry_Mai, &Qry_Jun,
                           &Qry_Jul, &Qry_Ago, &Qry_Set, &Qry_Out, &Qry_Nov, &Qry_Dez};
    // The array must stay in calendar order: MAR is month 3 and takes meses[2], which is Qry_Mar.
    const int m = krd::NumeroDoMes(codigo);
    return m > 0 ? meses[m - 1] : nullptr;
}

bool TDM::testarCBO(const QString &cbo)
{
    const QString codigo = cbo.trimmed();
    // A blank code is answered without touching the table, so a missing CBOTOTAL.DBF goes
    // unnoticed in that case.
    if (codigo.isEmpty())
        return false;
    // A statement of its own: the code travels as a parameter, and Qry_CBO keeps what its users set.
    const sql::Result r =
        DB_KRD.select(QStringLiteral("SELECT CBO FROM \"CBOTOTAL.DBF\" CBOTOTAL WHERE CBO = :CBO"),
                      {{QStringLiteral("CBO"), codigo}});
    return !r.rows.isEmpty();
}

void TDM::criaTabelasRais()
{
    // After a disconnection the tables still carry the old folder, and this check keeps files from
    // being created there.
    if (!DB_KRD.isOpen())
        throw xbase::Error(Tab_RaisTp1.tableName(), QStringLiteral("no database folder is connected"));
    // An existing table is left untouched, rows included; nothing here empties it for a new run.
    for (ds::Table *t : {&Tab_RaisTp1, &Tab_RaisTp2})
        if (!t->active() && !t->exists())
            krd::createTable(t->databaseName(), t->tableName());
}

QString TDM::expandeModelos(const QString &texto)
{
    if (!Frm_Principal)
        return texto;
    // The session replaces the entity and month templates; the 13th-salary extension is handled
    // below. For entity 01 and 2007, KRDDXX14.DYY ends as KRDD0114.D07.
    QString s = Frm_Principal->AjustaNomeTabelas(texto);
    static const QRegularExpression decimo(QStringLiteral("\\.DYY\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    bool ok = false;
    const int ano = Frm_Principal->ano().toInt(&ok);
    // A year that is not a number leaves .DYY in the text.
    if (ok)
        s.replace(decimo, QLatin1Char('.') + krd::ExtensaoDecimo(ano));
    return s;
}

QString TDM::TextoCodigoEvento(const QString &coluna, const QString &valor)
{
    const ColunaCodificada *c = colunaCodificada(coluna);
    if (!c)
        return QString();
    // Unlike the column name, the value must match exactly: "p", or "P" followed by a blank, gives
    // "Vazio".
    for (const Legenda &l : c->legendas)
        if (valor == QLatin1String(l.codigo))
            return QString::fromUtf8(l.texto);
    return QStringLiteral("Vazio");
}
