// The court personnel files as the operator reaches them: Arquivos › SAGRES, the page filled, the fourteen files
// of the month read back by the reader written from the court's record tables; the earnings and deductions of
// each CPF compared with the payroll as python3-dbfread reads it; the keys in the line store; the critique log
// shown. The demo's second entity reports to this court: its positions and acts are in the forms the court
// takes (a position type 1-5, act numbers of digits), as the demo ships them.
#include "selecao_na_demo.h"

#include "ui/report/frm_visualizar_criticas.h"
#include "ui/selection/frm_selecao_relatorios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "krd_test_source_dir.h"

namespace {

class SagresNaDemo : public apptest::SelecaoNaDemo {
protected:
    void SetUp() override
    {
        SelecaoNaDemo::SetUp();
        ASSERT_NO_FATAL_FAILURE(loga(QStringLiteral("ADMIN"), QStringLiteral("admin"), QLatin1String(kCidadeSagres)));
        QAction *a = menu(QStringLiteral("SAGRES"));
        ASSERT_NE(a, nullptr);
        a->trigger();
        w = Frm_SelecaoRelatorios;
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(w->PanelSagres->isVisibleTo(w));
        ASSERT_TRUE(w->ComboBoxMesImp->isVisibleTo(w));
        w->MemoCaminhoSAGRES->setText(saida.path());
    }
    TFrm_SelecaoRelatorios *w = nullptr;
    QTemporaryDir saida;
};

// Per CPF, the earnings and the deductions in cents of the month's payroll, as the files report them: the
// fixed columns whose item has court data, the slots of events of each nature summed per event, and the
// termination of the month; read from the tables by python3-dbfread.
const char *kEsperado = R"(
import dbfread, json, sys
pasta = sys.argv[1]
def t(nome):
    return dbfread.DBF(pasta + nome, encoding='cp1252')
pessoal = {r['MATRICULA']: r for r in t('KRDD0101.JAN')}
natureza = {r['CODIGO'].strip(): r['NATUREZA'] for r in t('KRDD9910.DBF')}
tribunal = {r['CODIGO'].strip() for r in t('KRDW9910.DBF')}
rescisao = {}
for r in t('KRDD0128.DBF'):
    if r['ANORESC'] == '2007' and r['MESRESC'] == '01':
        rescisao.setdefault(r['MATRICULA'], r)
fixos = {'P': [('K1', ['SALARIO']), ('K2', ['VALAULAS']), ('K3', ['VALEXTRAS', 'VALEXTRA1']), ('K4', ['VALADNOT']),
               ('K5', ['POGIZ']), ('W5', ['SALFAM'])],
         'D': [('K6', ['ADIANTA']), ('K7', ['VALFALTAS']), ('K8', ['INSS']), ('K9', ['IRRF']), ('W1', ['IMPOSTO']),
               ('W2', ['ISS']), ('W3', ['VALVT']), ('W4', ['VALCS'])]}
fixosRescisao = {'P': [('W6', 'AVISOPREV'), ('W7', 'FERIASPROP'), ('W8', 'FERIASVEN'), ('W9', 'ADICFERIAS'),
                       ('Y1', 'SAL13PROP')],
                 'D': [('Y2', 'INSS13'), ('Y3', 'IMPOSTO13'), ('Y4', 'IRRFFER'), ('Y5', 'IRRF13')]}
def centavos(v):
    c = int(abs(v) * 100 + 0.5)
    return c if v >= 0 else -c
out = {'P': {}, 'D': {}}
for f in t('KRDD0102.JAN'):
    p = pessoal.get(f['MATRICULA'])
    if p is None or '#N/TCM#' in (p['OBS'] or ''):
        continue
    cpf = (p['CPF'] or '').strip()
    for n in 'PD':
        soma = 0
        for codigo, colunas in fixos[n]:
            if codigo in tribunal:
                soma += centavos(sum(f[c] or 0 for c in colunas))
        slots = {}
        for i in list(range(1, 10)) + list(range(11, 18)):
            codigo = (f.get('COD%d' % i) or '').strip()
            valor = f.get('VALOR%d' % i) or 0
            if codigo and valor and natureza.get(codigo) == n:
                slots[codigo] = slots.get(codigo, 0) + valor
        soma += sum(centavos(v) for v in slots.values() if centavos(v) > 0)
        r = rescisao.get(f['MATRICULA'])
        for codigo, coluna in fixosRescisao[n]:
            if codigo in tribunal and r is not None:
                soma += centavos(r[coluna] or 0)
        out[n][cpf] = out[n].get(cpf, 0) + soma
print(json.dumps(out))
)";

} // namespace

TEST_F(SagresNaDemo, TheFourteenFilesOfTheMonthAreMadeAndReadBack)
{
    EXPECT_EQ(w->EditsSagres[6]->text(), QStringLiteral("PB010707.TXT"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 3) << todas().toStdString();
    QStringList arquivos;
    const QString log = [&] {
        QFile l(pasta() + QStringLiteral("CRITICAS/SAGRES_200701.TXT"));
        return l.open(QIODevice::ReadOnly) ? QString::fromLatin1(l.readAll()) : QString();
    }();
    for (int n = 1; n <= 14; ++n) {
        const QString arquivo = saida.path() + QStringLiteral("/PB0107%1.TXT").arg(n, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString() << "\n" << log.toStdString();
        arquivos << arquivo;
    }
    int rc = -1;
    const QString lido = apptest::executa(QStringLiteral("/usr/bin/python3"),
                                          QStringList{QStringLiteral(KRD_TEST_SOURCE_DIR "/files/court/sagres_reader.py")} +
                                              arquivos,
                                          &rc);
    ASSERT_EQ(rc, 0) << lido.toStdString();
    const QJsonObject f = QJsonDocument::fromJson(lido.toUtf8()).object();
    ASSERT_EQ(f.size(), 14);

    // The earnings and deductions of each CPF are those of the payroll.
    const QJsonObject e =
        QJsonDocument::fromJson(apptest::python(QString::fromLatin1(kEsperado), {pasta()}).toUtf8()).object();
    ASSERT_FALSE(e.isEmpty());
    for (const auto &[nome, natureza] : {std::pair{"PB010713.TXT", "P"}, std::pair{"PB010714.TXT", "D"}}) {
        SCOPED_TRACE(nome);
        QJsonObject somas;
        for (const QJsonValue &v : f.value(QLatin1String(nome)).toObject().value(QStringLiteral("records")).toArray()) {
            const QJsonObject r = v.toObject();
            EXPECT_EQ(r.value(QStringLiteral("mes_ano")).toString(), QStringLiteral("012007"));
            const QString cpf = r.value(QStringLiteral("cpf")).toString();
            somas[cpf] = somas.value(cpf).toInteger() + r.value(QStringLiteral("valor")).toInteger();
        }
        ASSERT_FALSE(somas.isEmpty());
        const QJsonObject esperado = e.value(QLatin1String(natureza)).toObject();
        for (auto it = somas.begin(); it != somas.end(); ++it)
            EXPECT_EQ(it.value().toInteger(), esperado.value(it.key()).toInteger()) << it.key().toStdString();
    }

    // Every line of the keyed files left its key in the line store.
    const QString chaves = apptest::python(
        QStringLiteral("import dbfread, sys, collections\n"
                       "c = collections.Counter(r['ID'] for r in dbfread.DBF(sys.argv[1], encoding='cp1252') "
                       "if r['AM'] == '200701')\n"
                       "print(' '.join('%s=%d' % (k, c[k]) for k in sorted(c)))"),
        {pasta() + QStringLiteral("KRDW9935.DBF")});
    static const char *const ids[12] = {"LRJ", "ARJ", "LRP", "ARP", "LQS", "AQS",
                                        "CAR", "SER", "SCA", "LOT", "TPR", "TDE"};
    for (int n = 0; n < 12; ++n) {
        const QString nome = QStringLiteral("PB0107%1.TXT").arg(n + 1, 2, 10, QLatin1Char('0'));
        const qsizetype linhas = f.value(nome).toObject().value(QStringLiteral("records")).toArray().size();
        EXPECT_TRUE(chaves.contains(QStringLiteral("%1=%2").arg(QLatin1String(ids[n])).arg(linhas)))
            << ids[n] << " " << chaves.toStdString();
    }

    // The run's critique log is shown.
    ASSERT_NE(Frm_VisualizarCriticas, nullptr);
    EXPECT_TRUE(Frm_VisualizarCriticas->isVisible());
    EXPECT_TRUE(Frm_VisualizarCriticas->mm_Criticas->toPlainText().contains(QStringLiteral("ARQUIVO: Arquivo de Cargos")));
    Frm_VisualizarCriticas->close();

    // The month again, the files in place: replaced after the operator's yes, with the same lines.
    const QByteArray servidores = [&] {
        QFile a(arquivos[7]);
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    }();
    mensagens->clear();
    mensagens->answer(6);
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->log().constFirst().kind, 11) << todas().toStdString();
    QFile a(arquivos[7]);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), servidores);
}

TEST_F(SagresNaDemo, NamesAFileCannotBeWrittenWithAreRefused)
{
    // The folder is the operator's to choose.
    w->MemoCaminhoSAGRES->clear();
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(todas(), QStringLiteral("Informe a pasta dos arquivos SAGRES.")) << todas().toStdString();
    w->MemoCaminhoSAGRES->setText(saida.path());
    w->EditsSagres[0]->setText(QStringLiteral("../PB010701.TXT"));
    mensagens->clear();
    w->BitBtnVisualizar->click();
    ASSERT_FALSE(mensagens->log().isEmpty());
    EXPECT_EQ(mensagens->log().constLast().kind, 4) << todas().toStdString();
    EXPECT_TRUE(QDir(saida.path()).entryList(QDir::Files).isEmpty());
    // Not in the database folder either.
    w->EditsSagres[0]->setText(QStringLiteral("PB010701.TXT"));
    w->MemoCaminhoSAGRES->setText(pasta());
    mensagens->clear();
    w->BitBtnVisualizar->click();
    EXPECT_EQ(mensagens->log().constLast().kind, 4) << todas().toStdString();
    EXPECT_TRUE(QDir(pasta()).entryList({QStringLiteral("PB*")}, QDir::Files).isEmpty());
}
