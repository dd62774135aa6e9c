// SPDX-License-Identifier: MIT
#include "controls/eventguard.h"

#include <QtGlobal>

namespace controls {
namespace {
ExceptionHandler& handler() {
    static ExceptionHandler h;
    return h;
}
} // namespace

void setEventExceptionHandler(ExceptionHandler h) {
    handler() = std::move(h);
}

void reportEventException(const std::exception& e) {
    if (handler()) {
        try {
            handler()(e);
        } catch (...) {
            // The handler itself failed: the event loop must still not see it.
            qWarning("exception handler failed while reporting: %s", e.what());
        }
    } else {
        qWarning("%s", e.what());
    }
}

} // namespace controls
