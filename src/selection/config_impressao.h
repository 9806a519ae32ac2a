// The print and generation settings of a database as one typed object, read from and written to the lines of
// KRDD9999.IMP (common/settings_imp.h). Reports and generators read this object, never the settings window;
// the window maps its controls to it and back.
//
//   krd::PrintSettings c = krd::PrintSettings::read(Frm_Principal->MemoConfiguracoes);
//   if (c.CheckBoxContaCor_Folha) ...
//   c.EditNomeAssinatura_Folha = "MARIA";
//   c.write(linhas);                    // each value into its line's value field; the labels are kept
//
// Each member is named after the first control of the settings window that shows the line; a line shown by
// several controls (a percentage on several pages, a linked flag) is one member.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// X(line, member) for texts and flags.
#define KRD_CONFIG_TEXTOS(X)                                                                                 \
    X(1, MEditPercVPat_Folha)                                                                                \
    X(6, MEditPercVPatPM_Folha)                                                                              \
    X(7, MemoContCheque)                                                                                     \
    X(8, MemoDescServPrest)                                                                                  \
    X(9, MEditPercVPat_CompPagto)                                                                            \
    X(10, MEditCodEventoISS_CompPagto)                                                                       \
    X(11, MaskEditCOD_GPS_Folha)                                                                             \
    X(14, Edit1a_IMPRESSAO)                                                                                  \
    X(15, Edit2a_IMPRESSAO)                                                                                  \
    X(16, Edit3a_IMPRESSAO)                                                                                  \
    X(17, Edit4a_IMPRESSAO)                                                                                  \
    X(18, Edit5a_IMPRESSAO)                                                                                  \
    X(21, EditNomeAssinatura_Folha)                                                                          \
    X(22, EditCargoAssinatura_Folha)                                                                         \
    X(28, ed_ATIVO)                                                                                          \
    X(29, ed_PENSIONISTA)                                                                                    \
    X(30, ed_INATIVO)                                                                                        \
    X(32, EditEfetivo_Econtas)                                                                               \
    X(33, EditComis_Econtas)                                                                                 \
    X(34, EditInativo_Econtas)                                                                               \
    X(35, EditTemporarioCV_Econtas)                                                                          \
    X(36, EditTemporarioSV_Econtas)                                                                          \
    X(37, MaskEditVinculoCALC_ATU_E)                                                                         \
    X(38, MaskEditVinculoCALC_ATU_C)                                                                         \
    X(39, MaskEditVinculoCALC_ATU_ME)                                                                        \
    X(40, MaskEditVinculoCALC_ATU_COM)                                                                       \
    X(41, EditPensionista_Econtas)                                                                           \
    X(48, Edit_GPM_LINHA1)                                                                                   \
    X(49, Edit_GPM_LINHA2)                                                                                   \
    X(50, Edit_GPM_LINHA3)                                                                                   \
    X(51, Ed_Celetista)                                                                                      \
    X(52, Ed_Prestador)                                                                                      \
    X(53, Ed_Agente)                                                                                         \
    X(54, Ed_Comissionado)                                                                                   \
    X(55, Ed_Efetivo)                                                                                        \
    X(56, MaskEditDiaEmissaoFolha)                                                                           \
    X(58, Ed_DemaisAg)                                                                                       \
    X(59, Ed_TranspAutonomo)                                                                                 \
    X(60, Ed_EfetivoManad)                                                                                   \
    X(61, Ed_CelatistaManad)                                                                                 \
    X(62, Ed_ComissionadoManad)                                                                              \
    X(63, Ed_AgPoliticoManad)                                                                                \
    X(64, Ed_OutrosVinculos)                                                                                 \
    X(65, EditATIVO_SIAI)                                                                                    \
    X(66, EditINATIVO_SIAI)                                                                                  \
    X(67, EditPensionista_SIAI)                                                                              \
    X(68, Edit_CODORGAO_SIAI)                                                                                \
    X(69, Edit_NOMEORGAO_SIAI)                                                                               \
    X(70, MaskEditDescOutDesc_13o)                                                                           \
    X(71, Ed_CeletistaRAIS)                                                                                  \
    X(72, Ed_EfetivoINSSRAIS)                                                                                \
    X(73, Ed_EfetivoPREVRAIS)                                                                                \
    X(74, Ed_ComissionadoRAIS)                                                                               \
    X(75, Ed_ContratadoRAIS)

#define KRD_CONFIG_FLAGS(X)                                                                                  \
    X(2, CheckBoxAssFunc_Folha)                                                                              \
    X(3, CheckBoxAssGest_Folha)                                                                              \
    X(4, CheckBoxContaCor_Folha)                                                                             \
    X(5, CheckBoxDTAdmis_Folha)                                                                              \
    X(12, CheckBoxCargoII_Folha)                                                                             \
    X(13, CheckBoxGPS_PASEP_Folha)                                                                           \
    X(19, CheckBoxInLiquido_Folha)                                                                           \
    X(20, CheckBoxVias)                                                                                      \
    X(23, CheckBoxAssFunc_Con_Ch_CompPagto)                                                                  \
    X(24, CheckBoxContaCor_13o)                                                                              \
    X(25, CheckBoxAssFunc_13o)                                                                               \
    X(26, CheckBoxAssGest_13o)                                                                               \
    X(27, CheckBoxMes_CompPagto)                                                                             \
    X(31, CheckBoxTrocaMatricula)                                                                            \
    X(57, CheckBox_RPCI_DescServ_OBSFunc)

namespace krd {

struct PrintSettings {
#define KRD_CONFIG_TEXTO_MEMBRO(linha, nome) QString nome;
#define KRD_CONFIG_FLAG_MEMBRO(linha, nome) bool nome = false;
    KRD_CONFIG_TEXTOS(KRD_CONFIG_TEXTO_MEMBRO)
    KRD_CONFIG_FLAGS(KRD_CONFIG_FLAG_MEMBRO)
#undef KRD_CONFIG_TEXTO_MEMBRO
#undef KRD_CONFIG_FLAG_MEMBRO

    // Lines whose stored value could not be used: the member holds the line's default instead.
    QList<int> invalidLines;

    // Values as the settings window shows them: trimmed texts (or without trailing blanks, per line), a flag
    // set when its field starts with "1". An invalid stored value gives the default and is listed.
    static PrintSettings read(const QStringList &linhas);
    // Writes every member into the value field of its line (missing lines are completed with their
    // defaults first). A flag not set writes "0", " " for line 31.
    void write(QStringList &linhas) const;

    bool operator==(const PrintSettings &) const = default;
};

} // namespace krd
