// SPDX-License-Identifier: MIT
// An exception must never unwind through Qt's event loop: the buttons catch what their event
// handling (click handlers and painting included) throws and hand it to the application's
// handler.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace controls {

using ExceptionHandler = std::function<void(const std::exception&)>;

// Installed once at start-up, on the user-interface thread. Without one, the message is logged.
void setEventExceptionHandler(ExceptionHandler handler);

// Called by the controls from inside their catch blocks.
void reportEventException(const std::exception& e);

// Runs one piece of event handling; whatever it throws goes to the handler, so the caller (Qt's
// dispatch) never sees it. State changed before the throw stays changed.
template <class F>
void guarded(F&& work) noexcept {
    try {
        std::forward<F>(work)();
    } catch (const std::exception& e) {
        reportEventException(e);
    } catch (...) {
        reportEventException(std::runtime_error("unknown exception in event handling"));
    }
}

// A slot for connect() that runs fn guarded; the signal's arguments are not passed on.
template <class F>
auto slotGuard(F fn) {
    return [fn](auto&&...) { guarded(fn); };
}

} // namespace controls
