// The accounting export of a payroll closing: the month's pay written into the tables the municipality's
// accounting system reads, KRDW0520.DBF (one row per department and payroll kind) and KRDW0540.DBF (one row
// per department, servant, bond and accounting item, with its budget classification), their copies under the
// accounting system's names (<prefix>.520, <prefix>.540) and the payroll-file check text ("FECHA." + month).
//
// It runs inside a closing run (fechamento_folha.h): every write goes to the run's copies and outputs, which
// reach the database folder only with the rest of the closing. Any failure it reports undoes the month and
// ends the run, so nothing of an undone month is ever written. The rows written and the rows deleted both
// take the session's working month.
#include "payroll/fechamento_folha_p.h"

#include "common/cp1252.h"
#include "common/errors.h"
#include "common/messages.h"
#include "data/principal.h"

#include <QRegularExpression>

namespace krd {

class ExportacaoContabil {
public:
    ExportacaoContabil(FechamentoFolha &f, FechamentoFolha::Execucao &x, TPrincipal &p, sql::Connection &db)
        : f(f), x(x), principal(p), db(db)
    {
    }

    void executa();

private:
    struct Linha {
        QList<QVariant> valores;
        const QHash<QString, int> *colunas = nullptr;
        QVariant valor(const QString &campo) const
        {
            const int i = colunas->value(campo, -1);
            return i < 0 ? QVariant() : valores.at(i);
        }
        QVariant valor(const char *campo) const { return valor(QString::fromLatin1(campo)); }
        double numero(const char *campo) const { return fechamento::numero(valor(campo)); }
        QString texto(const char *campo) const { return fechamento::texto(valor(campo)); }
    };
    struct Tabela {
        QHash<QString, int> colunas;
        QList<Linha> linhas;
    };

    static Tabela le(const QString &caminho);
    void removeAnteriores();
    void GravaLinha520();
    void GravaItem540(const QString &item, double valor);
    void exportaServidorFolha(const Linha &pessoa, const Linha &folha);
    void exportaServidorDecimo(const Linha &pessoa, const Linha &decimo);
    void saidas();
    // The month is undone and the run ends: nothing more is written.
    [[noreturn]] void desfaz()
    {
        f.DesfazFechamento(x.mesNumero, false);
        throw Interrompido{};
    }

    FechamentoFolha &f;
    FechamentoFolha::Execucao &x;
    TPrincipal &principal;
    sql::Connection &db;

    QString tipo;        // TPFOPAGAME
    QString competencia; // DTCOMPFPAG
    QHash<QString, QString> natureza;
    QHash<QString, QString> itensRemuneracao; // CDLOTACAO|CDVINCULO|CDITEMREMU -> CLASSIITEM
    QHash<QString, int> linhas540;            // the key of a KRDW0540 row of this kind -> its record
    int contador = 0;
    // The department being exported.
    QString departamento, orgao, unidade;
    // The servant being exported.
    const Linha *pessoa = nullptr;
    const Linha *folha = nullptr;
};

namespace {

QString chave(const QStringList &partes)
{
    return partes.join(QLatin1Char('|'));
}

} // namespace

ExportacaoContabil::Tabela ExportacaoContabil::le(const QString &caminho)
{
    Tabela t;
    auto tabela = xbase::Table::open(caminho, xbase::OpenMode::ReadOnly);
    for (int i = 0; i < tabela->fields().size(); ++i)
        t.colunas.insert(tabela->fields().at(i).name.toUpper(), i);
    for (int r = 1, n = tabela->recordCount(); r <= n; ++r)
        if (!tabela->isDeleted(r))
            t.linhas << Linha{tabela->record(r), nullptr};
    return t;
}

void FechamentoFolha::CalculaFolha_PContabilidade()
{
    if (!m_exec)
        return;
    ExportacaoContabil(*this, *m_exec, m_principal, m_db).executa();
}

void ExportacaoContabil::removeAnteriores()
{
    // Earlier rows: of KRDW0520 every row of another competence and those of this kind; of KRDW0540 this
    // kind's rows. Both copies are packed at once, so the copies made below hold only live rows.
    const auto remove = [&](const char *nome, const std::function<bool(xbase::Table &, int)> &sai) {
        xbase::Table &t = x.tabela(nome);
        for (int r = 1, n = t.recordCount(); r <= n; ++r)
            if (!t.isDeleted(r) && sai(t, r))
                t.setDeleted(r, true);
        t.pack();
        const QString n = QLatin1String(nome);
        x.tabelas[n].reset();
        x.tabelas[n] = xbase::Table::open(x.novo(n), xbase::OpenMode::Exclusive);
        x.comExclusoes.remove(n);
    };
    remove(kContabil520, [&](xbase::Table &t, int r) {
        return texto(t.value(r, t.fieldIndex(QStringLiteral("DTCOMPFPAG")))) != competencia ||
               texto(t.value(r, t.fieldIndex(QStringLiteral("TPFOPAGAME")))) == tipo;
    });
    remove(kContabil540, [&](xbase::Table &t, int r) {
        return texto(t.value(r, t.fieldIndex(QStringLiteral("TPFOPAGAME")))) == tipo;
    });
}

void ExportacaoContabil::executa()
{
    // 1-2. The prefix and the tables.
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString prefixo = x.prefixo;
    const QString arquivo240 = simples.match(prefixo).hasMatch()
                                   ? xbase::resolvePath(x.pasta, prefixo + QStringLiteral(".240"))
                                   : QString();
    if (!x.tem(kContabil520) || !x.tem(kContabil540) || arquivo240.isEmpty() ||
        !QFileInfo::exists(arquivo240)) {
        principal.Mensagem(6, QStringLiteral("Tabelas KRDW0520.DBF e KRDW0540.DBF Não encontradas, sai do "
                                             "sistema e entre novamente"));
        throw SilentAbort();
    }
    static const char *const tipos[] = {"NO", "CO", "DA", "DF"};
    tipo = QLatin1String(tipos[std::clamp(f.TipoFolha, 0, 3)]);
    competencia = x.mesNumero + QLatin1Char('/') + x.ano;

    // 3-4.
    f.progresso(QString(), 0, 0);
    removeAnteriores();

    // 5. The data.
    const sql::Result departamentos = db.select(
        principal.AjustaNomeTabelas(QStringLiteral(
            "SELECT LOTACAO.CODIGO, LOTACAO.DESCRICAO, LOTACAO.OBS, Krdw9906.CODORGAO FROM \"KRDDXX06.MMM\" "
            "LOTACAO LEFT OUTER JOIN \"KRDW9906.DBF\" Krdw9906 ON (Krdw9906.CODIGO = LOTACAO.CODIGO) "
            "WHERE (NOT (LOTACAO.CODIGO LIKE \"%000\"))")) +
        QStringLiteral(" AND (Krdw9906.CODORGAO <> \"XX\") ORDER BY LOTACAO.CODIGO"));
    for (const QVariantList &r : db.select(QStringLiteral("SELECT CODIGO, NATUREZA FROM \"KRDD9910.DBF\" "
                                                          "Krdd9910 ORDER BY CODIGO"))
                                     .rows)
        if (!natureza.contains(texto(r.at(0))))
            natureza.insert(texto(r.at(0)), texto(r.at(1)));
    {
        const Tabela itens = le(arquivo240);
        for (const Linha &l0 : itens.linhas) {
            Linha l = l0;
            l.colunas = &itens.colunas;
            const QString k = chave({l.texto("CDLOTACAO"), l.texto("CDVINCULO"), l.texto("CDITEMREMU")});
            if (!itensRemuneracao.contains(k))
                itensRemuneracao.insert(k, l.texto("CLASSIITEM"));
        }
    }
    const QString ent = x.entidade;
    Tabela pessoal =
        le(xbase::resolvePath(x.pasta, QStringLiteral("KRDD") + ent + QStringLiteral("01.") + x.mesCodigo));
    QHash<QString, QList<int>> porLotacao;
    for (int i = 0; i < pessoal.linhas.size(); ++i) {
        pessoal.linhas[i].colunas = &pessoal.colunas;
        porLotacao[pessoal.linhas[i].texto("LOTACAO")] << i;
    }
    for (QList<int> &l : porLotacao)
        std::sort(l.begin(), l.end(), [&](int a, int b) {
            return pessoal.linhas[a].texto("MATRICULA") < pessoal.linhas[b].texto("MATRICULA");
        });
    const bool decimo = f.TipoFolha == FolhaAdiantamento13 || f.TipoFolha == Folha13Salario;
    QString arquivoFolha;
    if (f.TipoFolha == FolhaNormal)
        arquivoFolha = QStringLiteral("KRDD") + ent + QStringLiteral("02.") + x.mesCodigo;
    else if (f.TipoFolha == FolhaComplementar)
        arquivoFolha = QStringLiteral("KRDD") + ent + QStringLiteral("02.C") + x.mesNumero;
    else
        arquivoFolha = QStringLiteral("KRDD") + ent + QStringLiteral("14.D") + x.ano.right(2);
    Tabela pagamentos = le(xbase::resolvePath(x.pasta, arquivoFolha));
    QHash<QString, int> porMatricula;
    for (int i = 0; i < pagamentos.linhas.size(); ++i) {
        Linha &l = pagamentos.linhas[i];
        l.colunas = &pagamentos.colunas;
        if (f.TipoFolha == FolhaAdiantamento13 && l.texto("MESADIANT") != mesSemZero(x.mesNumero))
            continue;
        if (f.TipoFolha == Folha13Salario &&
            (!(l.numero("SALARIO13") > 0) ||
             (x.ano > QLatin1String("2006") && l.texto("FGTS13B") != mesSemZero(x.mesNumero))))
            continue;
        if (!porMatricula.contains(l.texto("MATRICULA")))
            porMatricula.insert(l.texto("MATRICULA"), i);
    }
    QHash<QString, QVariantMap> rescisoes;
    if (f.TipoFolha == FolhaNormal) {
        const sql::Result res =
            db.select(principal.AjustaNomeTabelas(
                          QStringLiteral("SELECT MATRICULA, AVISOPREV, SAL13PROP, FERIASVEN, FERIASPROP, "
                                         "ADICFERIAS, IMPOSTO13, INSS13, "
                                         "IRRF13, IRRFFER, ANORESC, MESRESC FROM \"KRDDXX28.DBF\" KRDDXX28 "
                                         "WHERE (ANORESC = :ANO) AND (MESRESC = :MES)")),
                      {{QStringLiteral("ANO"), x.ano}, {QStringLiteral("MES"), x.mesNumero}});
        for (const QVariantList &r : res.rows) {
            if (rescisoes.contains(texto(r.at(0))))
                continue;
            QVariantMap m;
            for (int i = 0; i < res.columns.size(); ++i)
                m.insert(res.columns.at(i).name.toUpper(), r.at(i));
            rescisoes.insert(texto(r.at(0)), m);
        }
    }

    // 6.
    f.progresso(QStringLiteral("Iniciando Exportação para Contabilidade..."), 1,
                int(departamentos.rows.size()));

    // 7. Each department.
    for (const QVariantList &d : departamentos.rows) {
        departamento = texto(d.at(0));
        const auto servidores = porLotacao.constFind(departamento);
        if (servidores == porLotacao.constEnd() || servidores->isEmpty())
            continue;
        const auto [o, u] = f.orgaoUnidade(departamento);
        if (o.trimmed() == QLatin1String("XX") || u.trimmed() == QLatin1String("XX"))
            continue;
        const QString secretaria = departamento.left(3) + QStringLiteral("000");
        if (o.trimmed().isEmpty()) {
            principal.Mensagem(6, QStringLiteral("SECRETARIA ") + secretaria +
                                      QStringLiteral(" CÓDIGO DO ORGÃO <") + o +
                                      QStringLiteral("> inválido ou com STATUS está CANCELADO"));
            if (u.trimmed().isEmpty())
                principal.Mensagem(6, QStringLiteral("SETOR ") + departamento +
                                          QStringLiteral("  CÓDIGO DA UNIDADE <") + u +
                                          QStringLiteral("> inválida"));
            desfaz();
        }
        if (u.trimmed().isEmpty()) {
            principal.Mensagem(6, QStringLiteral("SETOR ") + departamento +
                                      QStringLiteral("  CÓDIGO DA UNIDADE <") + u +
                                      QStringLiteral("> inválida ou com STATUS está CANCELADO"));
            desfaz();
        }
        bool ok = false;
        const int no = o.trimmed().toInt(&ok);
        if (!ok) {
            principal.Mensagem(6, QStringLiteral("SECRETARIA ") + secretaria + QStringLiteral("  ORGÃO <") +
                                      o + QStringLiteral("> inválido"));
            desfaz();
        }
        const int nu = u.trimmed().toInt(&ok);
        if (!ok) {
            principal.Mensagem(6, QStringLiteral("SETOR ") + departamento + QStringLiteral("  UNIDADE <") +
                                      u + QStringLiteral("> inválida"));
            desfaz();
        }
        orgao = QStringLiteral("%1").arg(no, 5, 10, QLatin1Char('0'));
        unidade = QStringLiteral("%1").arg(nu, 5, 10, QLatin1Char('0'));

        bool primeiro = true;
        if (!decimo) {
            if (f.ProgressoGrupos)
                f.ProgressoGrupos(0, int(pagamentos.linhas.size()));
            int n = 0;
            for (int i : *servidores) {
                if (f.ProgressoGrupos)
                    f.ProgressoGrupos(++n, int(pagamentos.linhas.size()));
                const Linha &p = pessoal.linhas[i];
                const auto it = porMatricula.constFind(p.texto("MATRICULA"));
                if (it == porMatricula.constEnd())
                    continue;
                pessoa = &p;
                folha = &pagamentos.linhas[*it];
                if (primeiro) {
                    GravaLinha520();
                    primeiro = false;
                }
                exportaServidorFolha(p, *folha);
                if (f.TipoFolha == FolhaNormal) {
                    const auto r = rescisoes.constFind(p.texto("MATRICULA"));
                    if (r != rescisoes.constEnd())
                        for (const auto &[campo, item] :
                             {std::pair<const char *, const char *>{"AVISOPREV", "W6"},
                              {"FERIASPROP", "W7"},
                              {"FERIASVEN", "W8"},
                              {"ADICFERIAS", "W9"},
                              {"SAL13PROP", "Y1"},
                              {"INSS13", "Y2"},
                              {"IMPOSTO13", "Y3"},
                              {"IRRFFER", "Y4"},
                              {"IRRF13", "Y5"}}) {
                            const double v = numero(r->value(QLatin1String(campo)));
                            if (v > 0)
                                GravaItem540(QLatin1String(item), v);
                        }
                }
            }
        } else {
            if (f.ProgressoGrupos)
                f.ProgressoGrupos(0, 1000);
            for (int i : *servidores) {
                const Linha &p = pessoal.linhas[i];
                const auto it = porMatricula.constFind(p.texto("MATRICULA"));
                if (it == porMatricula.constEnd())
                    continue;
                pessoa = &p;
                folha = nullptr;
                if (primeiro) {
                    GravaLinha520();
                    primeiro = false;
                }
                exportaServidorDecimo(p, pagamentos.linhas[*it]);
            }
        }
        pessoa = nullptr;
        folha = nullptr;
    }

    // 8-11.
    saidas();
}

void ExportacaoContabil::exportaServidorFolha(const Linha &, const Linha &l)
{
    for (const auto &[campo, item] : {std::pair<const char *, const char *>{"SALARIO", "K1"},
                                      {"POGIZ", "K5"},
                                      {"SALFAM", "W5"},
                                      {"VALADNOT", "K4"},
                                      {"VALAULAS", "K2"},
                                      {"VALEXTRA1", "K3"},
                                      {"VALEXTRAS", "K3"},
                                      {"IMPOSTO", "W1"},
                                      {"INSS", "K8"},
                                      {"IRRF", "K9"},
                                      {"ISS", "W2"},
                                      {"VALCS", "W4"},
                                      {"VALFALTAS", "K7"},
                                      {"VALVT", "W3"},
                                      {"ADIANTA", "K6"}}) {
        const double v = l.numero(campo);
        if (v > 0)
            GravaItem540(QLatin1String(item), v);
    }
    QList<int> slots;
    for (int s = 1; s <= 9; ++s)
        slots << s;
    if (principal.EventosEstendidos)
        for (int s = 11; s <= 17; ++s)
            slots << s;
    for (int s : std::as_const(slots)) {
        const QString cod = texto(l.valor(QStringLiteral("COD%1").arg(s)));
        const double v = numero(l.valor(QStringLiteral("VALOR%1").arg(s)));
        if (!cod.isEmpty() && v > 0)
            GravaItem540(cod, v);
    }
}

void ExportacaoContabil::exportaServidorDecimo(const Linha &p, const Linha &d)
{
    const auto grava = [&](const char *campo, const char *item) {
        const double v = d.numero(campo);
        if (v > 0)
            GravaItem540(QLatin1String(item), v);
    };
    if (f.TipoFolha == FolhaAdiantamento13) {
        grava("ADIANTA13", "Y9");
        grava("OUTROSDESC", "Y7");
        return;
    }
    f.SomaAdianta13 = true;
    if (d.numero("SALARIO13") > 0) {
        const QString classe =
            itensRemuneracao.value(chave({p.texto("LOTACAO") + QStringLiteral("000"),
                                          QStringLiteral("0") + p.texto("SISTEMA"), QStringLiteral("0929")}));
        if (classe == QLatin1String("O")) {
            // The advance already paid is taken out of a budget 13th salary, and not exported again.
            GravaItem540(QStringLiteral("Y0"), d.numero("SALARIO13") - d.numero("ADIANTA13"));
            f.SomaAdianta13 = false;
        }
        if (f.SomaAdianta13)
            GravaItem540(QStringLiteral("Y0"), d.numero("SALARIO13"));
    }
    grava("OUTRASVANT", "Y6");
    grava("DESCADIANT", "Y7");
    if (f.SomaAdianta13)
        grava("ADIANTA13", "Y8");
    grava("INSS13", "YA");
    grava("IRRF13", "YB");
    grava("IMPOSTO13", "YC");
}

void ExportacaoContabil::GravaLinha520()
{
    // 1-3. The payroll types of the headers of the department's organ and unit.
    xbase::Table &cab = x.tabela(kCabecalhos);
    const int fPar = cab.fieldIndex(QStringLiteral("PARAMETROS"));
    const int fTipo = cab.fieldIndex(QStringLiteral("TIPOFOLHA"));
    const QString procura = orgao + unidade;
    QString tipos;
    bool achou = false;
    for (int r = 1, n = cab.recordCount(); r <= n; ++r) {
        if (cab.isDeleted(r) || !cab.value(r, fPar).toString().contains(procura))
            continue;
        achou = true;
        const QString sigla = SiglaTipoFolha(texto(cab.value(r, fTipo)));
        if (!sigla.isEmpty() && !tipos.contains(sigla + QLatin1Char('/')))
            tipos += sigla + QLatin1Char('/');
    }
    if (!achou) {
        principal.Mensagem(4,
                           QStringLiteral("ERRO: tipo da FOLHA não localizado com os seguintes parâmetros: "
                                          "Orgão <") +
                               orgao + QStringLiteral("> Unidade<") + unidade + QStringLiteral("> lotação<") +
                               departamento + QLatin1Char('>'));
        desfaz();
    }
    // 4-5.
    ++contador;
    f.progresso(departamento + QStringLiteral("000"), 2, contador);
    xbase::Table &t = x.tabela(kContabil520);
    QVariantList linha(t.fields().size());
    const auto poe = [&](const char *campo, const QVariant &v) {
        const int i = t.fieldIndex(QLatin1String(campo));
        if (i >= 0)
            linha[i] = v;
    };
    poe("CDLOTACAO", departamento + QStringLiteral("000"));
    poe("TPFOPAGAME", tipo);
    poe("DTCOMPFPAG", competencia);
    poe("TPFPTCMCE", tipos);
    t.append(linha);
}

void ExportacaoContabil::GravaItem540(const QString &item, double valor)
{
    const QString matricula = pessoa->texto("MATRICULA");
    const QString sistemaServidor = pessoa->texto("SISTEMA");
    // 1. The bond.
    bool ok = false;
    const int vinculo = sistemaServidor.toInt(&ok);
    if (!ok) {
        principal.Mensagem(6, QStringLiteral(" ERRO NO VINCULO ") + sistemaServidor +
                                  QStringLiteral(" DO FUNCIONÁRIO ") + matricula);
        desfaz();
    }
    const QString lotacao = pessoa->texto("LOTACAO") + QStringLiteral("000");
    const QString cdVinculo = QStringLiteral("%1").arg(vinculo, 2, 10, QLatin1Char('0'));
    const QString cdItem = QStringLiteral("0") + TPrincipal::CodigoItemContabil(item);
    xbase::Table &t = x.tabela(kContabil540);

    // 2. A repeated item of the key adds to its row.
    const QString k = chave({competencia, tipo, lotacao, matricula, cdVinculo, cdItem});
    if (const auto it = linhas540.constFind(k); it != linhas540.constEnd()) {
        const int fValor = t.fieldIndex(QStringLiteral("VLITEMREMU"));
        t.setValue(*it, fValor, numero(t.value(*it, fValor)) + valor);
        return;
    }

    // 3-6. A new row and its classification.
    QString origem = QStringLiteral("C");
    QString classe = itensRemuneracao.value(chave({lotacao, cdVinculo, cdItem}));
    QString enquadramento;
    const QString nat = natureza.value(item);
    if (folha && (f.TipoFolha == FolhaNormal || f.TipoFolha == FolhaComplementar)) {
        const QString obs = pessoa->texto("OBS");
        const bool inss = folha->numero("INSS") > 0 || obs.contains(QLatin1String("R/INSS"));
        const bool previdencia = folha->numero("IMPOSTO") > 0 || obs.contains(QLatin1String("R/PREV"));
        const bool gestante = folha->texto("OBS").contains(QLatin1String("GESTANTE"));
        const QString obsSetor = x.obsSetores.value(lotacao.left(6));
        const bool familia = cdItem == QLatin1String("0915");
        const QString pelaPrevidenciaSocial =
            obsSetor.contains(QLatin1String("#SF=O#")) ? QStringLiteral("O") : QStringLiteral("E");
        const QString pelaPrevidenciaPropria =
            obsSetor.contains(QLatin1String("#SF=E#")) ? QStringLiteral("E") : QStringLiteral("O");
        const auto regra = [&](const QString &c, const char *tipoEnquadramento) {
            origem = QStringLiteral("F");
            classe = c;
            enquadramento = QLatin1String(tipoEnquadramento);
        };
        if (inss && familia)
            regra(pelaPrevidenciaSocial, "F");
        if (previdencia && familia)
            regra(pelaPrevidenciaPropria, "F");
        if (previdencia && gestante && nat != QLatin1String("D") && !familia)
            regra(pelaPrevidenciaPropria, "M");
        if (inss && gestante && nat != QLatin1String("D") && !familia)
            regra(pelaPrevidenciaSocial, "M");
    }
    QVariantList linha(t.fields().size());
    const auto poe = [&](const char *campo, const QVariant &v) {
        const int i = t.fieldIndex(QLatin1String(campo));
        if (i >= 0)
            linha[i] = v;
    };
    poe("CDMATRICUL", matricula);
    poe("CDLOTACAO", lotacao);
    poe("DTCOMPFPAG", competencia);
    poe("TPFOPAGAME", tipo);
    poe("CDVINCULO", cdVinculo);
    poe("CDITEMREMU", cdItem);
    poe("ORIGENQUAD", origem);
    poe("CLASSIITEM", classe);
    poe("TPENQFOPAG", enquadramento);
    poe("VLITEMREMU", valor);
    linhas540.insert(k, t.append(linha));
}

void ExportacaoContabil::saidas()
{
    if (f.ProgressoGrupos)
        f.ProgressoGrupos(0, 0);
    f.progresso(QStringLiteral("Exportando arquivos..."), 1, 0);

    // The payroll-file check text.
    const QString arquivoFolha =
        xbase::resolvePath(x.pasta, principal.AjustaNomeTabelas(QStringLiteral("KRDDXX02.MMM")));
    f.MemoVerificaArquivo_Fechamento = principal.VerificaArquivoFolha(arquivoFolha).split(QLatin1Char('\n'));
    const QString nomeFecha = QStringLiteral("FECHA.") + x.mesCodigo;
    {
        QFile fecha(x.saida(nomeFecha));
        QByteArray bytes;
        for (const QString &l : std::as_const(f.MemoVerificaArquivo_Fechamento))
            bytes += toCp1252(l) + "\r\n";
        if (!fecha.open(QIODevice::WriteOnly | QIODevice::Truncate) || fecha.write(bytes) != bytes.size() ||
            !fecha.flush())
            throw xbase::Error(fecha.fileName(), fecha.errorString());
    }

    // The copies under the accounting system's names.
    for (const auto &[tabela, extensao] :
         {std::pair<const char *, const char *>{kContabil520, ".520"}, {kContabil540, ".540"}}) {
        const QString nome = x.prefixo + QLatin1String(extensao);
        const QString destino = x.saida(nome);
        try {
            xbase::io::copyFile(x.novo(QLatin1String(tabela)), destino, true, false);
        } catch (const std::exception &) {
            x.descartaSaida(nome);
            ShowMessage(QStringLiteral("Erro ao copiar ") +
                        xbase::resolvePath(x.pasta, QLatin1String(tabela)) + QStringLiteral(" para ") +
                        xbase::resolvePath(x.pasta, nome));
        }
    }
    f.progresso(QString(), 3, 0);

    // The final check of the department rows; told once the closing is in place.
    xbase::Table &t = x.tabela(kContabil520);
    const int fTipos = t.fieldIndex(QStringLiteral("TPFPTCMCE"));
    bool vazio = false;
    for (int r = 1, n = t.recordCount(); r <= n && !vazio; ++r)
        vazio = !t.isDeleted(r) && texto(t.value(r, fTipos)).isEmpty();
    // A general closing exports each of its kinds; the same words are said once.
    const auto aviso =
        qMakePair(4, vazio ? QStringLiteral("ERRO na exportação do ARQUIVO 520 TIPO DE FOLHA TCMCE vazio")
                           : QStringLiteral("Exportação das Folhas realizada com sucesso!!!"));
    if (!x.avisosFinais.contains(aviso))
        x.avisosFinais << aviso;
}

} // namespace krd
