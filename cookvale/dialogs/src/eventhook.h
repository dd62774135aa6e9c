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

// In a box of a small dialog, Enter is the dialog's OK and Escape its Cancel.
template <class Dialog>
void okAndCancelKeys(QObject* box, Dialog* dialog) {
    new EventHook(box, [dialog](QEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dialog->BtnOkClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            dialog->CloseCancel();
            return true;
        }
        return false;
    });
}

} // namespace cookvale
