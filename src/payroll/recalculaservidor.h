// The pay calculation of one servant's month: RecalculaServidor recomputes the events, deductions and net pay
// of the positioned servant on the in-memory event list and bases row; it writes nothing to a table.
//
//   krd::CalculoServidor calculo(krd::fontesRecalculoDosModulos());
//   calculo.FolhaParaEventos();              // payroll row (positioned) -> event list
//   calculo.PreparaAuxiliar();               // the rows of the servant's aggregated registrations
//   calculo.RecalculaServidor("Simples");    // the employee form's call: messages, reference tables closed
//   if (!calculo.EventosParaFolha()) ...      // save, refused with a message
//
// Any other mode ("Completo" for a run over the month) shows nothing and leaves the reference tables open;
// the caller closes them with FechaTabelas() and reports Avisos.
//
// Base hours come from the servant, his position or the entity for every servant anew. A servant without
// them has the hour-based parts skipped instead of divided by zero: overtime and night bonus keep the values
// they had, absence hours count nothing, and a notice is added to Avisos (shown in mode "Simples").
#pragma once

#include "payroll/calculoeventos.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ds {
class Table;
}

namespace krd {

struct FontesRecalculo : FontesCalculo {
    ds::DataSet *cargo = nullptr;         // positions of the month (Qry_Cargo); opened when closed
    ds::DataSet *nivel = nullptr;         // salary levels (Tab_Nivel); opened when closed
    ds::DataSet *prefeituraWin = nullptr; // entity complement (Tab_PrefeituraWIN); opened and closed only
};

// The datasets of the program's data modules (DM, DM_Apollo, DM_Cad) and Frm_Principal.
FontesRecalculo fontesRecalculoDosModulos();

class CalculoServidor : public CalculoEventos {
public:
    explicit CalculoServidor(const FontesRecalculo &fontes);

    // Recomputes the positioned servant (see the file comment for the modes).
    void RecalculaServidor(const QString &Modo);

    // Points Qry_Auxiliar at the working month's payroll joined with its personnel (MATRICULA, INSS,
    // IMPOSTO, REMUNTOT, OBS) for the registrations the positioned servant's note aggregates (#MAT2#, #MAT3#)
    // and opens it. Does nothing when `auxiliar` is not an SQL query.
    void PreparaAuxiliar();

    // Opens the reference tables the calculation reads (positions, entity, catalogue, entity complement,
    // levels), as RecalculaServidor does: a run over the month opens them once, before its first servant.
    void AbreTabelas() { abreTabelas(); }
    // Closes the reference tables the calculation opened (positions, entity, entity complement, levels).
    void FechaTabelas();

    // ---- Working values of the last call ----
    double SalarioIntegral = 0;
    double ValorAulas = 0;
    double BaseAdiantamento = 0;
    double BaseHoraExtra = 0;
    double BaseAdicionalNoturno = 0;
    double BaseFalta = 0;
    double BaseNaoFalta = 0;
    double ValorDiasFalta = 0;
    double ValorHorasFalta = 0;
    double DescontosNaoLiquido = 0;
    double HorasBase = 0;
    int DiasFalta = 0;
    int HorasFalta = 0;
    // Notices of the last call that are not errors (a servant without base hours).
    QStringList Avisos;
    // Set by a run over the month once it has loaded the month's four tax tables: RecalculaServidor then
    // reuses them instead of reading the same files again for every servant.
    bool TabelasCarregadas = false;

    // ---- The steps, in the order RecalculaServidor runs them ----
    void CalculaHorasBase();
    void CalculaSalario();
    void CalculaAulas();
    void CalculaEventosPercentuais();
    void CalculaHorasExtras();
    void CalculaAdicionalNoturno();
    void CalculaPoDeGiz();
    void TotalizaBases();
    void CalculaFaltas();
    void CalculaFaltasSobreRemuneracao();
    void CalculaAdiantamento();
    void CalculaContribuicaoSindical();
    void CalculaValeTransporte();
    void CalculaDescontosLiquido();

private:
    void reinicia();
    void limpaFixos();
    void abreTabelas();
    bool cargoDoServidor();
    double valorNivel();
    bool semHorasBase(const char *item);
    void divideFaltas(double qtd);
    // VALOR of the list's current row, in cents; gives the amount written.
    double gravaValor(double valor);

    FontesRecalculo m_r;
    ds::Table *m_tabelas[2] = {}; // the entity complement and the levels, when they are tables
    static constexpr int kColunasCargo = 3; // the columns the calculation reads (calculo::ColunasCargo)
    struct PosicoesDosCargos {
        quint64 linhas[2] = {}; // rowsState() of the positions: stamp and version
        quint64 campos = 0;     // fieldsVersion() of the positions
        // A position's row (recNo, 0 when missing) and its columns as read so far.
        struct Posicao {
            int linha = 0;
            bool textoLido[kColunasCargo] = {}, numeroLido[kColunasCargo] = {};
            QString textos[kColunasCargo];
            double numeros[kColunasCargo] = {};
        };
        QHash<QString, Posicao> posicao; // by position code
    };
    PosicoesDosCargos m_cargos; // the positions searched while the positions stay as they were
    // The servant's position as cargoDoServidor() last found it, when kept in m_cargos (null: read the
    // positions' current row).
    PosicoesDosCargos::Posicao *m_cargoAtual = nullptr;
    // A column of the servant's position (found by cargoDoServidor()), as calculo::cargo() reads it: a kept
    // position's column is read from its row once while the positions stay as they were.
    QString textoCargo(int coluna);
    double numeroCargo(int coluna);
    QSet<ds::DataSet *> m_ausentes; // optional tables found missing since the tables were last closed
    bool m_avisouHoras = false;
    // The discounts computed on the net pay once the rest is known, in list order.
    struct Descontado {
        QString codigo;
        double perc = 0;
        QString marca;
    };
    std::vector<Descontado> m_fila;
    // The markers the percentage step looks for in a list row's OBS, found once for each text: a row's OBS
    // shares its catalogue row's text, held here, so the same characters are the same text.
    enum MarcaObs : unsigned {
        BaseHoraExtraObs = 1,
        BaseAdicionalObs = 2,
        FaltaObs = 4,
        NaoFaltaObs = 8,
        NaoSalarioFamiliaObs = 16,
        NaoLiquidoObs = 32
    };
    struct MarcasDoTexto {
        QString obs;
        unsigned marcas = 0;
    };
    MarcasDoTexto m_marcasObs[16];
    unsigned m_proximasMarcas = 0;
    unsigned marcasObs(const QString &obs);
};

} // namespace krd
