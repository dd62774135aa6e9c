// SPDX-License-Identifier: MIT
// The application object of a windowed program whose event handlers may throw: an error that
// escapes a handler goes to the program's error display and the program goes on. Qt itself must
// never be unwound through.
#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace ui {

class GuardedApplication : public QApplication {
public:
    using ErrorDisplay = std::function<void(const std::exception&)>;

    GuardedApplication(int& argc, char** argv, ErrorDisplay display)
        : QApplication(argc, argv), display_(std::move(display)) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            display_(e);
        }
        return false;
    }

private:
    ErrorDisplay display_;
};

} // namespace ui
