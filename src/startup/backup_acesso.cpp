/*
 * Builds the launcher's backup and restore pages and runs the two operations from their buttons.
 * Each run handler checks its input, asks the operator, turns the selected tree entry into a local
 * folder and then calls FazBackup or RestauraBackup, which does not return until the work ends. In
 * between, the operation calls progresso, which updates the bar and lets Qt handle pending events,
 * so a click on the stop button can raise m_parar and end the run. m_ocupado marks a run in
 * progress and keeps the handlers from being entered again through those same events; ocupa must
 * therefore bracket each operation.
 */
#include "startup/backup_acesso.h"

#include "common/arquivo_operador.h"
#include "common/messages.h"
#include "data/principal.h"
#include "platform/shell/pathmap.h"
#include "startup/acesso_login.h"
#include "startup/backup.h"
#include "startup/frm_acesso.h"
#include "startup/frm_codmunicipio.h"
#include "startup/instalacao.h"
#include "ui/base/operacao_longa.h"
#include "ui/base/run_action.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace krd {

namespace {

const QString kAguardando = QStringLiteral("  Aguardando Acesso.....");
const QString kVerificandoNome = QStringLiteral("  Verificando Nome do Arquivo Aguarde.....");

// Returns the pointer with its own type, so that a control can be created, named and stored in a
// single expression.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

QString etapa(shell::ZipStage e)
{
    // There is no default on purpose of the enum: a stage not listed falls through to an empty
    // word in the status text.
    switch (e) {
    case shell::ZipStage::Writing:
        return QStringLiteral("Compactando");
    case shell::ZipStage::Checking:
        return QStringLiteral("Conferindo");
    case shell::ZipStage::Extracting:
        return QStringLiteral("Restaurando");
    }
    return {};
}

// The archive's label line that names the database, for the restore question.
QString origemDoRotulo(const QString &rotulo)
{
    // Lines keep the label's order. A label with "Entidade: A", some other line and "Pasta: B"
    // gives "Entidade: A, Pasta: B"; one with neither gives an empty text, and the question then
    // drops its parentheses.
    QStringList partes;
    for (const QString &linha : rotulo.split(QLatin1Char('\n')))
        if (linha.startsWith(QStringLiteral("Entidade: ")) || linha.startsWith(QStringLiteral("Pasta: ")))
            partes << linha;
    return partes.join(QStringLiteral(", "));
}

// The stored folder a restore with no database chosen goes to: on an installation whose root is drive L
// itself, L:\KRD\CE<code>\PM01\2006; else X:\TORVAN\KRD\CE<code>\PM00\2006, X the root's drive.
QString PastaSemEntrada(const QString &raizLocal, const QString &codigo)
{
    const shell::PathMap &mapa = shell::pathMap();
    const QString raiz = QDir::cleanPath(raizLocal);
    // Both sides go through cleanPath, so a trailing slash on one of them does not spoil the
    // comparison. Drive L must be tried first because its folder layout differs from the one
    // below.
    if (QDir::cleanPath(mapa.toLocal(QStringLiteral("L:\\"))) == raiz)
        return QStringLiteral("L:\\KRD\\CE") + codigo + QStringLiteral("\\PM01\\2006");
    // C stays in place when no drive letter maps its TORVAN folder to the root.
    QChar unidade = QLatin1Char('C');
    // The letters are tried from A, and the first match wins. If D:\TORVAN maps to the root and
    // the code is 1234, the result is D:\TORVAN\KRD\CE1234\PM00\2006.
    for (char letra = 'A'; letra <= 'Z'; ++letra)
        if (QDir::cleanPath(mapa.toLocal(QLatin1Char(letra) + QStringLiteral(":\\TORVAN"))) == raiz) {
            unidade = QLatin1Char(letra);
            break;
        }
    // This is still the stored form with a drive letter; the caller must pass it through toLocal
    // before touching the disk.
    return unidade + QStringLiteral(":\\TORVAN\\KRD\\CE") + codigo + QStringLiteral("\\PM00\\2006");
}

// The database a label names ("raiz municipio entidade ano"), empty for an archive without one.
QString pastaDoRotulo(const QString &rotulo)
{
    // The first "Pasta: " line wins. mid(7) skips the seven characters of that prefix, and trimmed
    // also drops a carriage return left at the end by the split.
    for (const QString &linha : rotulo.split(QLatin1Char('\n')))
        if (linha.startsWith(QStringLiteral("Pasta: ")))
            return linha.mid(7).trimmed();
    return {};
}

} // namespace

// The form becomes the QObject parent and so deletes this object. The principal is held by
// reference and has to outlive it.
BackupAcesso::BackupAcesso(TFrm_Acesso &acesso, TPrincipal &principal)
    : QObject(&acesso), m_acesso(acesso), m_principal(principal)
{
    setObjectName(QStringLiteral("BackupAcesso"));
    ArquivoPrograma = QCoreApplication::applicationFilePath();
    // The restore reads the code from m_acesso.CodigoMunicipio after a result of 1, so a
    // replacement for this function must fill that field as well as return 1.
    PedeCodigoMunicipio = [this] {
        TFrm_CodMunicipio dialogo(m_acesso.CodigoMunicipio, &m_acesso);
        return dialogo.exec();
    };
    montaPaginas();
}

// Must run once per form: a widget accepts one layout, and a second run would also connect
// SBBackup and SBRestore twice.
void BackupAcesso::montaPaginas()
{
    QWidget *pagina = m_acesso.TSBACKUP;
    auto *backup = new QVBoxLayout(pagina);
    auto *campos = new QFormLayout;
    EditNomeArq = nomeado(new QLineEdit(pagina), "EditNomeArq");
    EditNomeArq->setPlaceholderText(kNomeArquivoPadrao);
    campos->addRow(QStringLiteral("Nome do arquivo"), EditNomeArq);
    auto *local = new QHBoxLayout;
    MemoCAMINHO = nomeado(new QLineEdit(pagina), "MemoCAMINHO");
    SpeedButton7 = nomeado(new QPushButton(QStringLiteral("..."), pagina), "SpeedButton7");
    local->addWidget(MemoCAMINHO, 1);
    local->addWidget(SpeedButton7);
    campos->addRow(QStringLiteral("Local do backup"), local);
    backup->addLayout(campos);
    auto *acoes = new QHBoxLayout;
    BitBtn8 = nomeado(new QPushButton(QStringLiteral("&Executar Backup"), pagina), "BitBtn8");
    BitBtnPararBackup = nomeado(new QPushButton(QStringLiteral("P&arar"), pagina), "BitBtnPararBackup");
    acoes->addStretch();
    acoes->addWidget(BitBtn8);
    acoes->addWidget(BitBtnPararBackup);
    backup->addLayout(acoes);
    ProgressBackup = nomeado(new QProgressBar(pagina), "ProgressBackup");
    backup->addWidget(ProgressBackup);
    backup->addStretch();

    // From here on pagina is the restore page, so the controls created below get that page as
    // their parent.
    pagina = m_acesso.TSRestore;
    auto *restaura = new QVBoxLayout(pagina);
    auto *arquivo = new QHBoxLayout;
    EditArquivoRestaura = nomeado(new QLineEdit(pagina), "EditArquivoRestaura");
    SpeedButtonRestaura = nomeado(new QPushButton(QStringLiteral("..."), pagina), "SpeedButtonRestaura");
    arquivo->addWidget(new QLabel(QStringLiteral("Arquivo de backup"), pagina));
    arquivo->addWidget(EditArquivoRestaura, 1);
    arquivo->addWidget(SpeedButtonRestaura);
    restaura->addLayout(arquivo);
    auto *acoesR = new QHBoxLayout;
    BitBtnRestaurar = nomeado(new QPushButton(QString::fromUtf8("&Executar Restauração"), pagina), "BitBtnRestaurar");
    BitBtnPararRestaura = nomeado(new QPushButton(QStringLiteral("P&arar"), pagina), "BitBtnPararRestaura");
    acoesR->addStretch();
    acoesR->addWidget(BitBtnRestaurar);
    acoesR->addWidget(BitBtnPararRestaura);
    restaura->addLayout(acoesR);
    ProgressRestaura = nomeado(new QProgressBar(pagina), "ProgressRestaura");
    restaura->addWidget(ProgressRestaura);
    restaura->addStretch();

    // Nothing is running yet. ocupa enables the stop button of the page in use for the length of a
    // run.
    for (QPushButton *b : {BitBtnPararBackup, BitBtnPararRestaura})
        b->setEnabled(false);
    // A range of 0 to 1 at value 0 draws an empty bar; Qt would show a range of 0 to 0 as a moving
    // busy indicator.
    for (QProgressBar *p : {ProgressBackup, ProgressRestaura}) {
        p->setRange(0, 1);
        p->setValue(0);
    }

    // Wraps a handler so that it runs through runAction. The inner lambda captures f by value
    // because the parameter is gone by the time the click arrives.
    auto acao = [](const std::function<void()> &f) { return [f] { runAction(f); }; };
    connect(m_acesso.SBBackup, &QPushButton::clicked, this, acao([this] { SBBackupClick(); }));
    connect(m_acesso.SBRestore, &QPushButton::clicked, this, acao([this] { SBRestoreClick(); }));
    connect(SpeedButton7, &QPushButton::clicked, this, acao([this] { SpeedButton7Click(); }));
    connect(BitBtn8, &QPushButton::clicked, this, acao([this] { BitBtn8Click(); }));
    connect(SpeedButtonRestaura, &QPushButton::clicked, this, acao([this] { SpeedButtonRestauraClick(); }));
    connect(BitBtnRestaurar, &QPushButton::clicked, this, acao([this] { BitBtnRestaurarClick(); }));
    // The stop button is pressed while an operation runs: it only raises the flag.
    connect(BitBtnPararBackup, &QPushButton::clicked, this, [this] { PararClick(); });
    connect(BitBtnPararRestaura, &QPushButton::clicked, this, [this] { PararClick(); });
    // Shown last, when both buttons already have their handlers.
    m_acesso.SBBackup->show();
    m_acesso.SBRestore->show();
}

void BackupAcesso::SBBackupClick()
{
    // ocupa disables the button during a run, but the handler is public; this test also stops a
    // direct call from changing the page under a running operation.
    if (m_ocupado)
        return;
    m_acesso.ativaPagina(m_acesso.TSBACKUP, QStringLiteral("Backup dos Dados"));
    EditNomeArq->setFocus();
}

void BackupAcesso::SBRestoreClick()
{
    if (m_ocupado)
        return;
    m_acesso.ativaPagina(m_acesso.TSRestore, QStringLiteral("Restauração dos Dados"));
    EditArquivoRestaura->setFocus();
}

void BackupAcesso::SpeedButton7Click()
{
    // The dialog starts at the folder shown in the first status panel, or at the home folder when
    // that panel is empty.
    const QString inicio =
        m_principal.painelStatus(0).isEmpty() ? QDir::homePath() : m_principal.painelStatus(0);
    QString nome = m_principal.SelecionaArquivo(inicio, EditNomeArq->text());
    // The field holds the name without the backup extension, which is removed in upper or lower
    // case alike.
    if (nome.endsWith(kExtensaoBackup, Qt::CaseInsensitive))
        nome.chop(kExtensaoBackup.size());
    EditNomeArq->setText(nome);
    // SelecionaArquivo returns the name alone, so the folder is read from InitialDir after the
    // call.
    MemoCAMINHO->setText(m_principal.OpenDialogArquivo.InitialDir);
}

void BackupAcesso::SpeedButtonRestauraClick()
{
    const QString atual = EditArquivoRestaura->text();
    const QString inicio = atual.isEmpty() ? QDir::homePath() : QFileInfo(atual).absolutePath();
    // The name already in the field is offered again. An empty answer leaves the field as it was;
    // otherwise folder and name are joined into the full path.
    const QString nome = m_principal.SelecionaArquivo(inicio, QFileInfo(atual).fileName());
    if (!nome.isEmpty())
        EditArquivoRestaura->setText(QDir(m_principal.OpenDialogArquivo.InitialDir).filePath(nome));
}

void BackupAcesso::PararClick()
{
    // Raises the flag and returns at once. The operation sees it when progresso next returns
    // false, so the stop takes effect between two progress calls, not immediately.
    if (m_ocupado)
        m_parar = true;
}

QString BackupAcesso::usuario() const
{
    // The logged-in user comes first, then the system's USER variable, then a fixed name, so the
    // operations are never given an empty user.
    if (!UsuarioAtual.isEmpty())
        return UsuarioAtual;
    const QString sistema = qEnvironmentVariable("USER");
    return sistema.isEmpty() ? QStringLiteral("KRDWin") : sistema;
}

QString BackupAcesso::pastaDaEntrada(const QString &linhaComando)
{
    const QString gravada = PastaBancoGravada(linhaComando, m_principal.NovaEstrutura);
    // The entry gives the path in its stored form, and the path map turns it into a local one. An
    // empty result at either step leads to the message, so callers just return without showing
    // another. The disk is not consulted here.
    const QString local = gravada.isEmpty() ? QString() : shell::pathMap().toLocal(gravada);
    if (local.isEmpty())
        Mensagem(6, QStringLiteral("O Caminho Informado não Existe"));
    return local;
}

void BackupAcesso::ocupa(bool ocupado, QProgressBar *barra, QPushButton *parar)
{
    m_ocupado = ocupado;
    // Cleared at the start as well as at the end: a stop left over from an earlier run would
    // cancel the new one at its first progress call.
    m_parar = false;
    // progresso handles events in the middle of a run, so these controls would otherwise react and
    // start a second operation or change the selection. The text fields stay enabled because the
    // handlers copied their contents beforehand.
    for (QWidget *w : std::initializer_list<QWidget *>{
             BitBtn8, BitBtnRestaurar, SpeedButton7, SpeedButtonRestaura, m_acesso.SBBackup,
             m_acesso.SBRestore, m_acesso.TW_Items, m_acesso.ImageContinua})
        w->setEnabled(!ocupado);
    parar->setEnabled(ocupado);
    // The bar is reset at the start only; after the run it keeps the last value reached.
    if (ocupado) {
        barra->setRange(0, 1);
        barra->setValue(0);
    }
}

bool BackupAcesso::progresso(QProgressBar *barra, shell::ZipStage e, int feito, int total,
                             const QString &entrada)
{
    // An empty archive reports a total of 0; the minimum of 1 keeps the bar from turning into Qt's
    // busy indicator.
    barra->setRange(0, std::max(total, 1));
    barra->setValue(feito);
    // The bar shows files already done, while the text counts the current one: feito 2 of total 10
    // sets the bar to 2 and writes "(3 de 10)". A call without an entry name moves the bar and
    // leaves the text alone.
    if (!entrada.isEmpty())
        m_acesso.StatusBarMensagem->setText(QStringLiteral("  %1 %2 (%3 de %4) Aguarde.....")
                                                .arg(etapa(e), entrada)
                                                .arg(feito + 1)
                                                .arg(total));
    // Without this the window would not repaint and the click on the stop button would wait until
    // the operation was over. It is also the point where other handlers can run, hence the
    // m_ocupado tests.
    QCoreApplication::processEvents();
    // False asks the operation to stop.
    return !m_parar;
}

void BackupAcesso::BitBtn8Click()
{
    if (m_ocupado)
        return;
    m_acesso.StatusBarMensagem->setText(kVerificandoNome);
    const QString nome = EditNomeArq->text();
    const QString destino = MemoCAMINHO->text();
    // RecusaNomeBackup returns the reason for refusing, or an empty text to go on.
    if (const QString recusa = RecusaNomeBackup(nome, destino); !recusa.isEmpty()) {
        Mensagem(3, recusa);
        // The branch compares the wording itself, so this text and the one RecusaNomeBackup
        // returns must be changed together.
        if (recusa == QStringLiteral("O Nome do Arquivo não foi Informado!"))
            m_acesso.StatusBarMensagem->setText(kAguardando);
        return;
    }
    if (Mensagem(1, QStringLiteral("Todos os computadores devem sair do Sistema para a correta operação de "
                                   "BACKUP, Continua ?")) == mrNo)
        return;
    m_acesso.StatusBarMensagem->setText(QStringLiteral("  Iniciando BACKUP Aguarde....."));
    // A negative number means that no entry is selected. The backup has nothing to copy then,
    // while the restore accepts this case and asks for a municipality code.
    const TFrm_Acesso::Entrada e = m_acesso.entradaSelecionada();
    if (e.numero < 0) {
        Mensagem(3, QStringLiteral("Lista de Programas em Branco. Imposível executar os Arquivos"));
        m_acesso.StatusBarMensagem->setText(QStringLiteral("  Impossível Acessar....."));
        return;
    }
    const QString pasta = pastaDaEntrada(e.linhaComando);
    if (pasta.isEmpty())
        return;
    // The destination has to exist already; it is not created here.
    if (!QFileInfo(destino).isDir()) {
        Mensagem(3, QStringLiteral("A pasta de destino %1 não existe.").arg(destino));
        return;
    }
    const ParametrosLinha parametros = CarregaParametros(e.linhaComando);
    // A root in the entry's command line is in stored form and needs translating; PastaRaiz is
    // used as it is.
    const QString raiz =
        parametros[3].isEmpty() ? m_principal.PastaRaiz : shell::pathMap().toLocal(parametros[3]);
    m_principal.PreparaBackup(QStringLiteral("1"));
    // The label's text travels to FazBackup. The restore reads an archive's label with zipComment
    // and looks there for its "Entidade: " and "Pasta: " lines.
    const RotuloBackup rotulo = MontaRotulo(pasta, parametros, m_acesso.TituloSelecionado,
                                            m_acesso.MunicipioSelecionado, raiz, ArquivoPrograma);
    const QString arquivo = ArquivoDeBackup(destino, nome);
    // An empty result ends the backup here, before ocupa, so there are no controls to release.
    if (arquivoDoOperador(arquivo, pasta, destino).isEmpty()) {
        m_acesso.StatusBarMensagem->setText(kAguardando);
        return;
    }

    ocupa(true, ProgressBackup, BitBtnPararBackup);
    // The callback raises the same flag as the stop button, so a request made through it also ends
    // the run at the next progress call.
    OperacaoLonga emCurso([this] { m_parar = true; }); // ends after the closing message
    const ResultadoOperacao r =
        FazBackup(pasta, arquivo, usuario(), rotulo.texto(),
                  [this](shell::ZipStage etapa, int feito, int total, const QString &entrada) {
                      return progresso(ProgressBackup, etapa, feito, total, entrada);
                  });
    // The controls are released before the closing message, for all three outcomes below.
    ocupa(false, ProgressBackup, BitBtnPararBackup);
    m_acesso.StatusBarMensagem->setText(kAguardando);
    if (r.ok)
        Mensagem(3,
                 QStringLiteral("Backup Concluído: %1 arquivos gravados em %2").arg(r.arquivos).arg(arquivo));
    else if (r.cancelado)
        Mensagem(3, QStringLiteral("Backup interrompido. ") + r.mensagem);
    else
        Mensagem(6, QStringLiteral("Erro no Backup! ") + r.mensagem);
}

void BackupAcesso::BitBtnRestaurarClick()
{
    if (m_ocupado)
        return;
    m_acesso.StatusBarMensagem->setText(kVerificandoNome);
    const TFrm_Acesso::Entrada e = m_acesso.entradaSelecionada();
    // Cleared so that a code typed for an earlier restore cannot be taken as the answer to this
    // one.
    m_acesso.CodigoMunicipio.clear();
    QString pasta;
    if (e.numero < 0) {
        // An installation without databases: the restore makes the municipality's first one.
        if (!PedeCodigoMunicipio || PedeCodigoMunicipio() != 1) {
            m_acesso.StatusBarMensagem->setText(kAguardando);
            return;
        }
        static const QRegularExpression quatroDigitos(QStringLiteral("^[0-9]{4}$"));
        // The code becomes part of a folder name, so exactly four digits are required: "0123"
        // passes, "123" and "12a4" do not.
        if (!quatroDigitos.match(m_acesso.CodigoMunicipio).hasMatch()) {
            Mensagem(3, QStringLiteral("Código do Município inválido: informe os quatro dígitos."));
            m_acesso.StatusBarMensagem->setText(kAguardando);
            return;
        }
        pasta = shell::pathMap().toLocal(PastaSemEntrada(m_principal.PastaRaiz, m_acesso.CodigoMunicipio));
    }
    const QString arquivo = EditArquivoRestaura->text().trimmed();
    if (arquivo.isEmpty()) {
        Mensagem(3, QStringLiteral("O Nome do Arquivo não foi Informado!"));
        m_acesso.StatusBarMensagem->setText(kAguardando);
        return;
    }
    // isFile also refuses a folder typed in place of the archive.
    if (!QFileInfo(arquivo).isFile()) {
        Mensagem(3, QStringLiteral("Arquivo de backup não encontrado: ") + arquivo);
        return;
    }
    // Resolved after the archive's name has been checked, so an operator who forgot the archive
    // hears about that first.
    if (e.numero >= 0)
        pasta = pastaDaEntrada(e.linhaComando);
    if (pasta.isEmpty())
        return;
    QString erro;
    // Reading the label also tests the archive before anything is asked. Failure is told by erro
    // and not by an empty label, since an archive may have none.
    const QString rotulo = shell::zipComment(arquivo, &erro);
    if (!erro.isEmpty()) {
        Mensagem(6, erro + QStringLiteral(" Os dados não foram alterados."));
        return;
    }
    const QString origem = origemDoRotulo(rotulo);
    // An archive of another database replaces this one only when the operator says so.
    const ParametrosLinha parametros = CarregaParametros(e.numero >= 0 ? e.linhaComando : QString());
    // The order 3, 4, 5, 2 matches the label's "raiz municipio entidade ano", so the two texts can
    // be compared directly.
    const QString desteBanco =
        QStringList{parametros[3], parametros[4], parametros[5], parametros[2]}.join(QLatin1Char(' '));
    const QString doArquivo = pastaDoRotulo(rotulo);
    // The question comes last in the condition, so it appears only when an entry is selected, the
    // label names a database and the names differ beyond letter case. Any answer but mrYes ends
    // the restore.
    if (e.numero >= 0 && !doArquivo.isEmpty() && doArquivo.compare(desteBanco, Qt::CaseInsensitive) != 0 &&
        Mensagem(1, QStringLiteral("O arquivo %1 é de outro banco de dados (%2), não de %3. Restaurar mesmo "
                                   "assim ?")
                        .arg(arquivo, doArquivo, desteBanco)) != mrYes) {
        m_acesso.StatusBarMensagem->setText(kAguardando);
        return;
    }
    if (Mensagem(1,
                 QStringLiteral("Todos os dados de %1 serão substituídos pelos do arquivo %2%3. Continua ?")
                     .arg(pasta, arquivo,
                          origem.isEmpty() ? QString() : QStringLiteral(" (") + origem + QLatin1Char(')'))) ==
        mrNo)
        return;
    // Placed after the last question, so an abandoned restore never gets this far.
    m_principal.PreparaBackup(QStringLiteral("1"));

    ocupa(true, ProgressRestaura, BitBtnPararRestaura);
    OperacaoLonga emCurso([this] { m_parar = true; }); // ends after the closing message
    // The archive comes first and the folder second, the reverse of FazBackup. Both are strings,
    // so the compiler would not notice a swap.
    const ResultadoOperacao r =
        RestauraBackup(arquivo, pasta, usuario(),
                       [this](shell::ZipStage etapa, int feito, int total, const QString &entrada) {
                           return progresso(ProgressRestaura, etapa, feito, total, entrada);
                       });
    ocupa(false, ProgressRestaura, BitBtnPararRestaura);
    m_acesso.StatusBarMensagem->setText(kAguardando);
    // A successful restore can still carry a message, which is added on a line of its own.
    if (r.ok)
        Mensagem(3, QStringLiteral("Restauração Concluída: %1 arquivos restaurados em %2")
                            .arg(r.arquivos)
                            .arg(pasta) +
                        (r.mensagem.isEmpty() ? QString() : QLatin1Char('\n') + r.mensagem));
    else if (r.cancelado)
        Mensagem(3, QStringLiteral("Restauração interrompida. ") + r.mensagem);
    else
        Mensagem(6, QStringLiteral("Erro na Restauração! ") + r.mensagem);
    // Runs after success, stop and error alike.
    m_acesso.LeArquivo();
}

BackupAcesso *InstalaBackup(TFrm_Acesso &acesso, TPrincipal &principal)
{
    // The form owns the returned object, so the caller must not delete it while the form still
    // uses it.
    return new BackupAcesso(acesso, principal);
}

} // namespace krd
