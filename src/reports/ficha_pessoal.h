// The personnel record card: per selected servant a card with the photo, the identification block
// (registration, department, bank account, schools), the personal, document and appointment data, the
// dependants with their kinship and standing, and a signature line. Kind "FICHA_PESSOAL"; the report is held
// by the selection window until it closes.
//
//   QString foto = krd::reports::arquivoFotoFicha(pastaFotos, "123456-7");   // pastaFotos + "/123456.jpg"
#pragma once

#include "reports/campos_funcionario.h"
#include "reports/rel_geral.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace ds {
class MemDataSet;
}

namespace krd::kinds {
struct Context;
}

namespace krd::reports {

inline constexpr const char *kPersonnelCardKind = "FICHA_PESSOAL";

// The photo of a servant: the folder + the registration's first six characters + ".jpg"; empty when those
// six are not all digits (nothing else is looked up).
QString arquivoFotoFicha(const QString &pastaFotos, const QString &matricula);

class TRel_FichaPes : public TRel_Geral {
public:
    explicit TRel_FichaPes(const DadosRelatorio &dados);
    ~TRel_FichaPes() override;

    void adiciona(const QVariantMap &linha);
    int quantidade() const { return int(m_linhas.size()); }

    bool TrocaMatricula = false;
    int EspessuraLinhas = 1;
    QString PastaFotos; // where the photos are
    // Photos that exist but could not be read (the card printed without them), by registration.
    QStringList FotosIlegiveis;

    report::Image *QRImagem;
    report::Band *QRGroup1, *QRBand1;
    report::Label *QRLabelFuncionario, *QRLabelCodSecretaria, *QRLabelSecretaria, *QRLabelCodSetor,
        *QRLabelSetor, *QRLabelnUMERO, *QRLabelBANCO, *QRLabelAGENCIA, *QRLabelCONTA_CORRENTE,
        *QRLabelLocalidade1, *QRLabelLocalidade2, *QRLabelLocalidade3, *QRLabelAss, *QRLabelLinhaAss;
    report::Label *QRLabelPessoais, *QRLabelFiliacao, *QRLabelEndereco, *QRLabelDocumentos, *QRLabelAdmissao,
        *QRLabelPosse;
    report::Label *QRLabelNomeDep, *QRLabelNascDep, *QRLabelParentesco, *QRLabelSituacao;
    QList<report::Shape *> molduras; // QRShape1 .. QRShape10, QRShape12 .. QRShape15

    static void run(kinds::Context &c);

private:
    void QuickRepBeforePrint();
    void PageHeaderBand1BeforePrint();
    void QRGroup1BeforePrint();
    void DetailBand1BeforePrint(bool &imprime);
    const QVariantMap &atual() const;

    DadosRelatorio m_dados;
    CabecalhoFicha m_cabecalho;
    std::unique_ptr<ds::MemDataSet> m_indice;
    QList<QVariantMap> m_linhas;
};

} // namespace krd::reports
