// The silent abort: stops the operator's current operation without a further message. A before-event that
// refuses (BeforePost, BeforeDelete, OnSetText ...) throws it; only the places that dispatch operator actions
// catch it.
#pragma once

#include <exception>

namespace ds {

class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

} // namespace ds
