// The report kinds of this library, registered with the kinds the selection window runs (kinds/registro.h).
#pragma once

namespace krd::reports {

// Registers every report kind (run once; later calls do nothing).
void registerStandardKinds();

} // namespace krd::reports
