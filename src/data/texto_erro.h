// The operator's text of an exception: errors of the table engine and of the local SQL carry a technical
// detail in English (the file, the statement, the system's reason), so a Portuguese sentence goes first and
// the detail follows it; the program's own errors are already written for the operator and come back as
// they are.
#pragma once

#include <QString>

#include <exception>

namespace krd {

QString TextoErro(const std::exception &e);

} // namespace krd
