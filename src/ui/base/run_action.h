// The one place where operator actions are dispatched: no exception may cross the Qt event loop.
#pragma once

#include <functional>

namespace krd {

// Runs an action started by the operator. A silent abort ends it without a further message; any other
// exception is shown as an error message (kind 6) with its text. Returns true when the action ran to its end.
bool runAction(const std::function<void()> &action);

} // namespace krd
