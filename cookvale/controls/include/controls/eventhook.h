// SPDX-License-Identifier: MIT
// Lets a window handle events of a child control (keys in a box, hovering a label, presses on
// a frame picture) without subclassing it. An exception from the handler goes to the
// application's handler: it must never unwind through Qt's event loop.
#pragma once

#include <QObject>

#include <functional>
#include <utility>

class QEvent;

namespace controls {

class EventHook : public QObject {
public:
    // Returns true when the event was handled and must not reach the control.
    using Handler = std::function<bool(QEvent*)>;

    // The hook is a child of the control and goes with it.
    EventHook(QObject* control, Handler handler);

protected:
    // An event whose handler threw counts as handled.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Handler handler_;
};

// Calls fn for every event that reaches target, before target sees it.
inline void onEvent(QObject* target, EventHook::Handler fn) {
    new EventHook(target, std::move(fn));
}

} // namespace controls
