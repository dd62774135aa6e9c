// SPDX-License-Identifier: MIT
// The owner-drawn button of every window: a normal, a pressed and a hover face with an optional
// centred text.
#pragma once

#include "controls/SkinButton.h"

class TGraphicButton : public controls::SkinButton {
    Q_OBJECT
public:
    // A FontOver change shows at the next paint, not at once.
    explicit TGraphicButton(QWidget* parent = nullptr);
    ~TGraphicButton() override;

    // Apply AllowDown before Down, as a stored form does, to start a toggling button Down.
    void setAllowDown(bool allow);
    bool allowDown() const { return m_allowDown; }
    void setDown(bool down); // stays false while AllowDown is false
    bool down() const { return m_down; }

    void setText(const QString& text);
    QString text() const { return m_text; }

    bool pressed() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void leftButtonDown() override;
    void leftButtonUp(bool click) override;
    void pointerGone() override;

private:
    bool m_allowDown = false;
    bool m_down = false;
    QString m_text;
    bool m_pressed = false; // FPressed
};
