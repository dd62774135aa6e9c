// SPDX-License-Identifier: MIT
#include "controls/eventhook.h"

#include "controls/eventguard.h"

#include <utility>

namespace controls {

EventHook::EventHook(QObject* control, Handler handler)
    : QObject(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
}

bool EventHook::eventFilter(QObject*, QEvent* e) {
    bool handled = true;
    guarded([&] { handled = handler_(e); });
    return handled;
}

} // namespace controls
