// The entity's company codes of the SEFIP (CNAE, RAT, FPAS, GPS payment code), kept in its complement
// KRDW9903: typed in the settings window, read back there and by the SEFIP page, which starts from them.
//
//   krd::CodigosEmpresa k = krd::leCodigosEmpresa(pasta, entidade);
//   k.CNAE = "8411600";
//   krd::gravaCodigosEmpresa(pasta, entidade, k);   // xbase::Error (RecordInUse...) with nothing written
#pragma once

#include <QString>

namespace krd {

struct CodigosEmpresa {
    QString CNAE, RAT, FPAS, GPS;
    bool operator==(const CodigosEmpresa &) const = default;
};

// Empty texts when the folder has no complement or the entity no row in it.
CodigosEmpresa leCodigosEmpresa(const QString &pasta, const QString &entidade);

// Writes the four columns of the entity's row (added when missing), leaving its other columns as stored.
// A folder without the complement, a row held by another workstation or a value the columns cannot hold is an
// xbase::Error, nothing written.
void gravaCodigosEmpresa(const QString &pasta, const QString &entidade, const CodigosEmpresa &codigos);

} // namespace krd
