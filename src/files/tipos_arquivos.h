// The file generators' kinds and the reports printed alongside them (the payment lists by bank, the
// remuneration items), registered with the kinds the selection window runs (kinds/registro.h).
#pragma once

namespace krd::files {

// Registers every kind of this library, in the order the menus offer them (run once; later calls do nothing).
void registerFileKinds();

} // namespace krd::files
