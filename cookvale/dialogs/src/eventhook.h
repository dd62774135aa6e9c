// SPDX-License-Identifier: MIT
// Lets a dialog handle events of a child control (keys in a box, hovering a label) without
// subclassing it. An exception from the handler goes to the application's handler: it must
// never unwind through Qt's event loop.
#pragma once

#include "controls/eventguard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <exception>
#include <functional>
#include <utility>

namespace cookvale {

class EventHook : public QObject {
public:
    // Returns true when the event was handled and must not reach the control.
    using Handler = std::function<bool(QEvent*)>;

    // The hook is a child of the control and goes with it.
    EventHook(QObject* control, Handler handler) : QObject(control), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        try {
            return handler_(e);
        } catch (const std::exception& ex) {
            controls::reportEventException(ex);
            return true;
        }
    }

private:
    Handler handler_;
};

} // namespace cookvale
