// The payroll of one budget unit (the closing window's budget-unit page): the servants of the chosen month
// whose department belongs to the chosen organ and unit, optionally narrowed by bonds and lotações, written
// as one generated payroll (the servants into KRDW9934.DBF, the header into KRDW9919.DBF).
//
// Like the general closing it holds the database folder alone and writes into copies of the two tables that
// reach the folder only when the payroll is complete: a failure leaves the folder as it was, so it never
// touches what earlier closings wrote. The page's button is enabled again on every path.
#include "payroll/fechamento_folha_p.h"

#include "payroll/codigos.h"

#include "common/dates.h"
#include "common/errors.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "data/principal.h"

#include <QRegularExpression>

namespace krd {

namespace {

// "Folha de Pagamento ... Já Gerada" and the other checks: the operator was told, nothing was written.
struct RecusaUnidade {};

// The payroll type letter of an item of the budget-unit page's type list.
QString letraUnidade(int item)
{
    // The letters repeat for the last two groups of three: items 6 to 8 and 9 to 11 both give C,
    // F, I. Item 7 and item 10 are both stored as "F", so code that must tell the two 13th-salary
    // groups apart has to look at the item, not at the letter.
    static const char letras[] = "ADGBEHCFICFI";
    return item >= 0 && item < 12 ? QString(QLatin1Char(letras[item])) : QString();
}

// The result is comparable both with the stored PARAMETROS and with the codes worked out for each
// servant in step 8, where a blank organ or unit also becomes "00000". Typing 99999 therefore
// picks the servants whose lotação yields no organ or unit.
QString codigoGuardado(const QString &digitado)
{
    return digitado == QLatin1String("99999") ? QStringLiteral("00000") : digitado;
}

} // namespace

// Returns 1 when the payroll was written, 0 when no servant was accepted, and -1 when it was
// refused or failed. The order matters: checks on the page and on file names come first, then the
// lock, then the checks and reads that need the locked tables, then the appends to the copies, and
// confirma() last.
int FechamentoFolha::SBFOLHAClick()
{
    // The method replaces m_exec, m_linhas and the running totals, all members of the class, so it
    // leaves before touching them while m_rodando is set.
    if (m_rodando)
        return -1;
    const auto &e = Unidade;
    const int item = e.ComboBoxTipoFolha;
    const QString pasta = m_principal.PastaDados();
    const QString ent = m_principal.CodigoEntidade;
    const QString ano = m_principal.ano();
    // Ends the method by throwing, so the code after a failed check can rely on the checked value
    // without a return of its own. An empty control name leaves the focus where it is.
    const auto recusa = [this](const QString &texto, const QString &controle) {
        m_principal.Mensagem(3, texto);
        if (Foco && !controle.isEmpty())
            Foco(controle);
        throw RecusaUnidade{};
    };
    const auto existe = [&](const QString &nome) {
        return QFileInfo::exists(xbase::resolvePath(pasta, nome));
    };

    // Starts as a failure: the refusal handlers below are empty and rely on this -1 still being
    // there.
    int resultado = -1;
    bool desabilitado = false;
    try {
        // 1. The month of the tables read.
        const QString mes = e.ComboBoxMes.trimmed().toUpper();
        // The month is used in two forms: its number (MesFolha, as "03") goes to the stored
        // columns and the ".C" files, while the upper-cased text of the combo (mes) is the
        // extension of the monthly tables.
        MesFolha = TPrincipal::MesNumero(mes);
        if (MesFolha.isEmpty())
            recusa(QStringLiteral("Mês não informado"), QStringLiteral("ComboBoxMes"));
        // Kept at two digits like MesFolha: "03" gives "02", and January gives "00".
        MesAnteriorFolha = QStringLiteral("%1").arg(MesFolha.toInt() - 1, 2, 10, QLatin1Char('0'));

        // 2. The checks, before anything is written.
        if (item >= 3 && item <= 5 &&
            !existe(QStringLiteral("KRDD") + ent + QStringLiteral("02.C") + MesFolha))
            recusa(QStringLiteral("Arquivo da Folha Complementar Não Encontrado"),
                   QStringLiteral("ComboBoxTipoFolha"));
        if (e.MaskEditDiaEmis.trimmed().isEmpty())
            recusa(QStringLiteral("Data de Emissão NÃO Informada!"), QStringLiteral("MaskEditDiaEmis"));
        // The page's selection text can already carry an error found while the unit was being
        // chosen. It is copied line by line into the summary so the operator sees the details
        // along with the refusal.
        if (e.MemoFinalizaSelecao.contains(QLatin1String("ERRO NA UNIDADE"))) {
            MemoFinaliza = e.MemoFinalizaSelecao.split(QLatin1Char('\n'));
            recusa(QStringLiteral("Erro na Unidade Orçamentária!"), QString());
        }
        {
            const QDate data = DataDigitada(e.MaskEditDiaEmis);
            if (!data.isValid())
                recusa(QStringLiteral("A data não é válida "), QStringLiteral("MaskEditDiaEmis"));
            // The member changes only once the typed date has proved valid. The duplicate check,
            // the servants' rows and the header all use this one value.
            DataEmissaoFolha = data;
        }
        // An empty letter means an item outside 0 to 11. Past this check the comparisons below
        // (item >= 6, item <= 8, item >= 3) can be read as plain groups of three.
        const QString letra = letraUnidade(item);
        if (letra.isEmpty())
            recusa(QStringLiteral("Tipo da folha não informado"), QStringLiteral("ComboBoxTipoFolha"));
        // The file name ends in the last two digits of the year: 2024 looks for "14.D24". The join
        // built in step 4 uses the same name, so the two must change together.
        if (item >= 6 && !existe(QStringLiteral("KRDD") + ent + QStringLiteral("14.D") + ano.right(2)))
            recusa(QStringLiteral("Arquivo do 13º Salário Não Encontrado"),
                   QStringLiteral("ComboBoxTipoFolha"));
        // Typed values: five-digit codes, bond digits, six-digit lotações; they reach the selection as
        // parameters only.
        static const QRegularExpression cinco(QStringLiteral("^\\d{5}$")), seis(QStringLiteral("^\\d{6}$"));
        // Exactly five digits are required because PARAMETROS holds organ and unit side by side
        // with no separator, and the duplicate check cuts them out by position.
        if (!cinco.match(e.EdOrgao).hasMatch() || !cinco.match(e.EdUnidade).hasMatch())
            recusa(QStringLiteral("Orgão ou Unidade não Informado"), QStringLiteral("EdOrgao"));
        const QString vinculos = vinculosValidos(e.EditVinculo);
        // Text that yields no valid bond is refused here. Otherwise the empty result would be
        // taken as "no bond filter" and the payroll would include servants of every bond.
        if (!e.EditVinculo.trimmed().isEmpty() && (vinculos.isEmpty() || vinculos.size() > 9))
            recusa(QStringLiteral("Vínculo inválido: informe apenas os códigos de 1 a 9"),
                   QStringLiteral("EditVinculo"));
        QStringList lotacoes;
        // Blank lines are skipped, but one malformed code refuses the whole payroll rather than
        // being dropped, which would silently change who is selected.
        for (const QString &l : e.MemoLotacoes) {
            if (l.trimmed().isEmpty())
                continue;
            if (!seis.match(l.trimmed()).hasMatch())
                recusa(QStringLiteral("Lotação inválida: <") + l.trimmed() +
                           QStringLiteral(">, informe códigos de seis dígitos"),
                       QStringLiteral("MemoLotacoes"));
            lotacoes << l.trimmed();
        }
        const QString orgaoEscolhido = codigoGuardado(e.EdOrgao);
        const QString unidadeEscolhida = codigoGuardado(e.EdUnidade);

        // The folder alone for the run, and its copies of the tables.
        m_exec = std::make_unique<Execucao>();
        Execucao &x = *m_exec;
        x.ano = ano;
        x.mesCodigo = mes;
        x.mesNumero = MesFolha;
        x.entidade = ent;
        // The lock comes before the tables are opened, so the duplicate check and the highest
        // sequence number are read from a state that another closing holding the same lock cannot
        // be changing.
        x.bloqueio = std::make_unique<OperacaoExclusiva>(pasta, usuario());
        if (!x.bloqueio->ativa()) {
            m_principal.Mensagem(6, x.bloqueio->motivo());
            throw RecusaUnidade{};
        }
        x.abre(pasta);

        // 2.6 Not generated already: the codes are compared as they are stored ("99999" is kept as "00000").
        xbase::Table &cab = x.tabela(kCabecalhos);
        {
            const int fPar = cab.fieldIndex(QStringLiteral("PARAMETROS"));
            const int fFlag = cab.fieldIndex(QStringLiteral("FLAGFOLHA"));
            const int fTipo = cab.fieldIndex(QStringLiteral("TIPOFOLHA"));
            const int fAno = cab.fieldIndex(QStringLiteral("ANOCOMP"));
            const int fMes = cab.fieldIndex(QStringLiteral("MESCOMP"));
            const int fEmi = cab.fieldIndex(QStringLiteral("DTEMISSAO"));
            // Records are numbered from 1, and deleted ones do not count as an existing payroll.
            for (int r = 1, n = cab.recordCount(); r <= n; ++r) {
                if (cab.isDeleted(r))
                    continue;
                const QString par = cab.value(r, fPar).toString();
                // A payroll counts as the same when organ, unit, type letter, year, month and
                // emission date agree and its flag starts with "0". Bonds and lotações are not
                // compared: a second run with other bonds but the same date is refused, while
                // another emission date is accepted.
                if (par.mid(0, 5) == orgaoEscolhido && par.mid(5, 5) == unidadeEscolhida &&
                    cab.value(r, fFlag).toString().startsWith(QLatin1Char('0')) &&
                    texto(cab.value(r, fTipo)) == letra && texto(cab.value(r, fAno)) == ano &&
                    texto(cab.value(r, fMes)) == MesFolha && cab.value(r, fEmi).toDate() == DataEmissaoFolha)
                    recusa(QStringLiteral("Folha de Pagamento da Unidade Orçamentária Já Gerada"),
                           QStringLiteral("EdOrgao"));
            }
        }

        // 3. Preparation.
        desabilitado = true;
        // The flag is set before the button is disabled, so the end of the method enables it again
        // whatever happens from here on. Refusals before this point never touched the button.
        if (SBFOLHAHabilitado)
            SBFOLHAHabilitado(false);
        progresso(QString(), 0, 0);
        // These counters, conditions and totals are members and still hold the figures of the
        // previous run, so they are cleared before anything is added to them.
        QtdProcessados = QtdAceitos = QtdDescartados = 0;
        CondicaoVinculos.clear();
        CondicaoLotacoes.clear();
        CondicaoFolha.clear();
        TotalLiquido = TotalRemuneracao = TotalVantagens = TotalDescontos = TotalExtraOrcamentario = 0;
        // "00" stands for no mark in the header's PARAMETROS, as "000000000" does for no bonds
        // below, so that each part between the "#" signs is filled.
        MarcaFuncionarios = e.CBFunM1.trimmed().isEmpty() ? QStringLiteral("00") : e.CBFunM1.trimmed();
        MarcaLotacoes = e.CBLotM1.trimmed().isEmpty() ? QStringLiteral("00") : e.CBLotM1.trimmed();
        VinculosSelecionados = vinculos.isEmpty() ? QStringLiteral("000000000") : vinculos;
        // At least two digits: three lotações give "03". The codes follow the count in the header,
        // each with its own "#", as in "#010203#010204".
        QtdLotacoesSelecionadas = QStringLiteral("%1").arg(lotacoes.size(), 2, 10, QLatin1Char('0'));
        QString listaLotacoes;
        for (const QString &l : std::as_const(lotacoes))
            listaLotacoes += QLatin1Char('#') + l;

        // 4-5. The selection and its conditions (shown in the program's form, run with parameters).
        progresso(QStringLiteral("Verificando os Campos..."), 1, 0);
        const bool decimo = item >= 6;
        const QString pessoal = QStringLiteral("KRDD") + ent + QStringLiteral("01");
        QStringList colunas;
        for (const char *c : {"MATRICULA", "SISTEMA", "LOTACAO", "OBS"})
            colunas << pessoal + QLatin1Char('.') + QLatin1String(c);
        QString from =
            QStringLiteral(" FROM \"") + pessoal + QLatin1Char('.') + mes + QStringLiteral("\" ") + pessoal;
        QStringList condicoes;
        QVariantMap parametros;
        if (decimo) {
            for (const char *c : kColunasDecimo)
                colunas << QStringLiteral("Decimo.") + QLatin1String(c);
            from += QStringLiteral(" INNER JOIN \"KRDD") + ent + QStringLiteral("14.D") + ano.right(2) +
                    QStringLiteral("\" Decimo ON (Decimo.MATRICULA = ") + pessoal +
                    QStringLiteral(".MATRICULA)");
            // Items 6 to 8 take the servants whose advance falls in the month, items 9 to 11 those
            // whose 13th salary does. The inner join has already left out servants without a row
            // in the 13th-salary table.
            condicoes << (item <= 8 ? QStringLiteral("(Decimo.MESADIANT = :MES) AND (Decimo.ADIANTA13 > 0)")
                                    : QStringLiteral("(Decimo.FGTS13B = :MES) AND (Decimo.SALARIO13 > 0)"));
            parametros.insert(QStringLiteral("MES"), mesSemZero(MesFolha));
        } else {
            const QString folha = QStringLiteral("KRDD") + ent + QStringLiteral("02");
            for (const QString &c : colunasFolha(m_principal.EventosEstendidos))
                colunas << folha + QLatin1Char('.') + c;
            // Item 4 in March reads the file ending in ".C03", the name checked in step 2; items 0
            // to 2 read the table with the month's own extension.
            const QString arquivo =
                folha + (item >= 3 ? QStringLiteral(".C") + MesFolha : QLatin1Char('.') + mes);
            from += QStringLiteral(" INNER JOIN \"") + arquivo + QStringLiteral("\" ") + folha +
                    QStringLiteral(" ON (") + folha + QStringLiteral(".MATRICULA = ") + pessoal +
                    QStringLiteral(".MATRICULA)");
        }
        progresso(QStringLiteral("Inicializando Condições"), 1, 0);
        const QString q = QStringLiteral("\"");
        // Two texts are built side by side: one with parameters, which is run, and one with the
        // values, which is only shown. Bonds "13" run as SISTEMA = :V0 OR SISTEMA = :V1 with "1"
        // and "3" bound, and are shown as AND((SISTEMA="1") OR (SISTEMA="3")).
        if (!vinculos.isEmpty()) {
            QStringList termos, mostrados;
            for (int i = 0; i < vinculos.size(); ++i) {
                const QString nome = QStringLiteral("V%1").arg(i);
                termos << QStringLiteral("(") + pessoal + QStringLiteral(".SISTEMA = :") + nome +
                              QLatin1Char(')');
                mostrados << QStringLiteral("(SISTEMA=") + q + vinculos.at(i) + q + QLatin1Char(')');
                parametros.insert(nome, QString(vinculos.at(i)));
            }
            condicoes << QLatin1Char('(') + termos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
            CondicaoVinculos =
                vinculos.size() == 1
                    ? QStringLiteral(" AND") + mostrados.first()
                    : QStringLiteral(" AND(") + mostrados.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        // The mark is looked for after a space at the end of OBS. The rows found serve only to
        // refuse a mark that no lotação carries; the codes that narrow the selection are those of
        // MemoLotacoes.
        if (!e.CBLotM1.trimmed().isEmpty()) {
            const sql::Result r =
                m_db.select(QStringLiteral("SELECT CODIGO FROM \"KRDD") + ent + QStringLiteral("06.") + mes +
                                QStringLiteral("\" Secretaria WHERE OBS LIKE :MARCA"),
                            {{QStringLiteral("MARCA"), QStringLiteral("% ") + e.CBLotM1.trimmed()}});
            if (r.rows.isEmpty()) {
                m_principal.Mensagem(3,
                                     QStringLiteral("Não Existe LOTAÇÃO com a MARCA ") + e.CBLotM1.trimmed());
                throw RecusaUnidade{};
            }
        }
        if (!lotacoes.isEmpty()) {
            QStringList termos, mostrados;
            for (int i = 0; i < lotacoes.size(); ++i) {
                const QString nome = QStringLiteral("L%1").arg(i);
                termos << QStringLiteral("(") + pessoal + QStringLiteral(".LOTACAO = :") + nome +
                              QLatin1Char(')');
                mostrados << QStringLiteral("(LOTACAO=") + q + lotacoes.at(i) + q + QLatin1Char(')');
                parametros.insert(nome, lotacoes.at(i));
            }
            condicoes << QLatin1Char('(') + termos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
            CondicaoLotacoes =
                QStringLiteral(" AND(") + mostrados.join(QStringLiteral("or")) + QLatin1Char(')');
        }
        // Each part starts with " AND", so dropping four characters removes the first connector
        // whichever part comes first. With no part at all the text stays empty.
        CondicaoFolha = (CondicaoVinculos + e.CondicaoLotacaoEscolhida + CondicaoLotacoes).mid(4);
        QString sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + from;
        if (!condicoes.isEmpty())
            sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
        // The servants are appended in the order they are read, so this is also their order in the
        // payroll's table.
        sql += QStringLiteral(" ORDER BY ") + pessoal + QStringLiteral(".MATRICULA");

        // 6. The selection. A failure stops this payroll only; nothing was written.
        progresso(QStringLiteral("Abrindo Tabela"), 1, 0);
        QList<QVariantList> linhas;
        try {
            sql::Statement st = m_db.prepare(sql);
            st.bindAll(parametros);
            // The names come from the prepared statement, not from the list built above, and are
            // upper-cased to match the upper-case names asked for in step 8.
            QStringList colunas;
            for (const sql::Column &c : st.columns())
                colunas << c.name.toUpper();
            while (st.next())
                linhas << st.row();
            m_atual = -1;
            m_linhas = LinhasFechamento(colunas, linhas);
        } catch (const std::exception &) {
            // The error is reported here and turned into a refusal, so the general handler at the
            // end does not show a second message.
            m_principal.Mensagem(6, QStringLiteral(" ERRO AO ABRIR A TABELA DE PESSOAL 2"));
            throw RecusaUnidade{};
        }

        // 7. The sequence number, read under the folder's lock.
        {
            const int fSeq = cab.fieldIndex(QStringLiteral("SEQUENCIAL"));
            int maior = 0;
            // Deleted headers are skipped and text that is not a number counts as 0. With "00041"
            // as the highest, the new payroll becomes "00042"; with no header it is "00001".
            for (int r = 1, n = cab.recordCount(); r <= n; ++r)
                if (!cab.isDeleted(r))
                    maior = std::max(maior, texto(cab.value(r, fSeq)).toInt());
            UltimoSequencial = maior;
        }
        progresso(QStringLiteral("Varrendo Registros..."), 1, int(linhas.size()));
        xbase::Table &emp = x.tabela(kEmpregados);
        // One row serves all the servants: the values set below are common to the payroll, and the
        // loop changes MATRICULA alone before each append. Columns the table lacks are skipped by
        // poe.
        QVariantList registro(emp.fields().size());
        const auto poe = [&](const char *nome, const QVariant &v) {
            const int i = emp.fieldIndex(QLatin1String(nome));
            if (i >= 0)
                registro[i] = v;
        };
        const QString sequencial = QStringLiteral("%1").arg(UltimoSequencial + 1, 5, 10, QLatin1Char('0'));
        poe("SEQUENCIAL", sequencial);
        poe("TIPOFOLHA", letra);
        poe("MESCOMP", MesFolha);
        poe("ANOCOMP", ano);
        poe("DTEMISSAO", DataEmissaoFolha);
        poe("STATUS", QStringLiteral("0"));
        const int fMatricula = emp.fieldIndex(QStringLiteral("MATRICULA"));
        QHash<QString, QString> naturezas;
        // When a code appears more than once in the catalogue, its first row decides the nature.
        for (const QVariantList &r :
             m_db.select(QStringLiteral("SELECT CODIGO, NATUREZA FROM \"KRDD9910.DBF\" Krdd9910")).rows)
            if (!naturezas.contains(texto(r.at(0))))
                naturezas.insert(texto(r.at(0)), texto(r.at(1)));
        const QList<int> slots = SlotEvento::numeros(m_principal.EventosEstendidos);

        // 8. Each servant.
        for (m_atual = 0; m_atual < m_linhas.size(); ++m_atual) {
            const QString matricula = textoPessoal(QStringLiteral("MATRICULA")).trimmed();
            const auto [o, u] = orgaoUnidade(textoPessoal(QStringLiteral("LOTACAO")).trimmed());
            // The "000" prefix brings the part taken from the lotação to the width of the typed
            // codes: "02" becomes "00002". Without it the comparison below would not match.
            CodigoOrgaoFolha = o.trimmed().isEmpty() ? QStringLiteral("00000") : QStringLiteral("000") + o;
            CodigoUnidadeFolha = u.trimmed().isEmpty() ? QStringLiteral("00000") : QStringLiteral("000") + u;
            ++QtdProcessados;
            progresso(matricula, 2, QtdProcessados);
            // Organ and unit are not part of the SQL, since they are derived from the lotação
            // here. Each servant read is therefore counted as either accepted or discarded.
            if (CodigoOrgaoFolha != orgaoEscolhido || CodigoUnidadeFolha != unidadeEscolhida) {
                progresso(matricula + QStringLiteral(" DESCARTADO !!!"), 2, QtdProcessados);
                ++QtdDescartados;
                continue;
            }
            ++QtdAceitos;
            progresso(matricula + QStringLiteral(" **** ACEITO ****"), 2, QtdProcessados);
            registro[fMatricula] = matricula;
            emp.append(registro);
            const auto v = [this](const char *c) { return valorPessoal(QLatin1String(c)); };
            if (!decimo) {
                TotalLiquido += v("LIQUIDO");
                TotalRemuneracao += v("REMUNTOT");
                TotalVantagens += v("POGIZ") + v("SALARIO") + v("SALFAM") + v("VALADNOT") + v("VALAULAS") +
                                  v("VALEXTRA1") + v("VALEXTRAS");
                TotalDescontos += v("IMPOSTO") + v("INSS") + v("IRRF") + v("ISS") + v("VALCS") +
                                  v("VALFALTAS") + v("VALVT");
                // The family allowance is already in TotalVantagens; with INSS withheld it is also
                // counted as extra-budget and comes off again in the header. Salary 1000, SALFAM
                // 50 and INSS 80 give earnings of 1050, extra 50 and a TOTVANTAG of 1000.
                if (v("INSS") > 0)
                    TotalExtraOrcamentario += v("SALFAM");
                for (int s : slots) {
                    const QString cod = textoPessoal(SlotEvento::coluna("COD", s)).trimmed();
                    const auto nat = naturezas.constFind(cod);
                    if (cod.isEmpty() || nat == naturezas.constEnd())
                        continue;
                    const double valor = valorPessoal(SlotEvento::coluna("VALOR", s));
                    // Nature "P" is an earning and any other nature is a discount. An earning
                    // whose code has "E" as its second character is added to the extra-budget
                    // total as well. Codes absent from the catalogue were skipped above and enter
                    // no total.
                    if (*nat == QLatin1String("P")) {
                        TotalVantagens += valor;
                        if (cod.size() >= 2 && cod.at(1) == QLatin1Char('E'))
                            TotalExtraOrcamentario += valor;
                    } else {
                        TotalDescontos += valor;
                    }
                }
            } else if (v("LIQUIDO13") > 0) {
                // The advance is added to the remuneration and to the discounts: LIQUIDO13 600
                // with ADIANTA13 500 gives a remuneration of 1100, of which 500 appears as a
                // discount.
                TotalLiquido += v("LIQUIDO13");
                TotalRemuneracao += v("LIQUIDO13") + v("ADIANTA13");
                TotalVantagens += v("OUTRASVANT");
                TotalDescontos += v("DESCADIANT") + v("IRRF13") + v("IMPOSTO13") + v("INSS13") +
                                  v("ADIANTA13") + v("OUTROSDESC");
            } else {
                // With no net 13th salary the row counts as an advance: ADIANTA13 500 and
                // DESCADIANT 40 give a net of 460, earnings of 500 and discounts of 40.
                TotalLiquido += v("ADIANTA13") - v("DESCADIANT");
                TotalVantagens += v("ADIANTA13");
                TotalDescontos += v("DESCADIANT");
            }
        }

        // 9. The header, and the payroll into the folder.
        if (QtdAceitos >= 1) {
            QVariantList h(cab.fields().size());
            const auto poeCab = [&](const char *nome, const QVariant &val) {
                const int i = cab.fieldIndex(QLatin1String(nome));
                if (i >= 0)
                    h[i] = val;
            };
            // The same number was put in each servant's row, and it is what ties those rows to
            // this header.
            poeCab("SEQUENCIAL", sequencial);
            poeCab("TIPOFOLHA", letra);
            poeCab("ANOCOMP", ano);
            poeCab("MESCOMP", MesFolha);
            poeCab("ANOREF", ano);
            poeCab("MESREF", MesFolha);
            poeCab("DTEMISSAO", DataEmissaoFolha);
            // The leading "0" is what the duplicate check looks for, so a header written here
            // blocks a repeat of the same payroll.
            poeCab("FLAGFOLHA", QStringLiteral("0000000000"));
            // The budget earnings, as the general closing keeps them: the extra-budget ones go to TOTEXTRA.
            poeCab("TOTVANTAG", TotalVantagens - TotalExtraOrcamentario);
            poeCab("TOTDESCON", TotalDescontos);
            poeCab("TOTREMUN", TotalRemuneracao);
            poeCab("TOTEXTRA", TotalExtraOrcamentario);
            poeCab("TOTLIQUIDO", TotalLiquido);
            // Organ 00002, unit 00005, no marks, bonds "13" and two lotações give
            // "0000200005#00#00#13#02#010203#010204". The first ten characters must keep their
            // place, as the duplicate check reads them by position.
            poeCab("PARAMETROS", orgaoEscolhido + unidadeEscolhida + QLatin1Char('#') + MarcaFuncionarios +
                                     QLatin1Char('#') + MarcaLotacoes + QLatin1Char('#') +
                                     VinculosSelecionados + QLatin1Char('#') + QtdLotacoesSelecionadas +
                                     listaLotacoes);
            cab.append(h);
            UltimoSequencial += 1;
            progresso(QStringLiteral("Gravando a Folha..."), 4, 0);
            x.confirma(m_db);
            // Set only after confirma() has returned: an exception from it leaves the result at
            // -1, and no success is announced.
            resultado = 1;
        } else {
            // No servant was accepted: no header is made and confirma() is not called, so the
            // copies are simply dropped.
            resultado = 0;
        }
    } catch (const RecusaUnidade &) {
    } catch (const SilentAbort &) {
    } catch (const std::exception &ex) {
        m_principal.Mensagem(6, QString::fromUtf8(ex.what()));
        resultado = -1;
    }
    // This also destroys the lock object the run owns, before the closing messages are shown, so
    // the folder is not held while the operator reads them.
    m_exec.reset(); // drops the copies of a payroll that was not written
    m_linhas = LinhasFechamento();
    m_atual = -1;

    if (resultado >= 0) {
        if (resultado == 1) {
            m_principal.Mensagem(3, QStringLiteral("Geração do Arquivo Concluída"));
        } else {
            m_principal.Mensagem(6, QStringLiteral("Geração do Arquivo não Realizada"));
        }
        // 10. The summary.
        MemoFinaliza << QString() << kRegua
                     << QStringLiteral("REF. ORGAO :") + CodigoOrgaoFolha + QStringLiteral(" UNIDADE:") +
                            CodigoUnidadeFolha
                     << kRegua << linhasDeTotalizacao(TotalVantagens - TotalExtraOrcamentario);
    }
    // 11. The page's button comes back on every path.
    progresso(QString(), 3, 0);
    if (desabilitado && SBFOLHAHabilitado)
        SBFOLHAHabilitado(true);
    // After a refusal the focus stays on the control that recusa() pointed out; only a run that
    // reached its end goes back to the organ.
    if (resultado >= 0 && Foco)
        Foco(QStringLiteral("EdOrgao"));
    return resultado;
}

} // namespace krd
