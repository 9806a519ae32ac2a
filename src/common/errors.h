// Exceptions of the shared routines. Both travel to the handler that started the operator's action, which
// shows what() through the message service (kind 6); neither is ever swallowed on the way.
#pragma once

#include <QString>

#include <stdexcept>

namespace krd {

// A text read where digits or a date were expected ("'1A' não é um número válido").
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A file that could not be created, written or closed; the message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace krd
