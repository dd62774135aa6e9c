// SPDX-License-Identifier: MIT
#include "controls/GraphicButton.h"

#include "controls/eventguard.h"
#include "facepaint.h"

#include <QPainter>

using controls::guarded;
using controls::detail::usable;

TGraphicButton::TGraphicButton(QWidget* parent) : SkinButton(parent, FontOverShows::AtNextPaint) {}

TGraphicButton::~TGraphicButton() = default;

void TGraphicButton::setAllowDown(bool allow) {
    m_allowDown = allow;
    update();
}

void TGraphicButton::setDown(bool down) {
    m_down = m_allowDown && down;
    m_pressed = m_down;
    update();
}

void TGraphicButton::setText(const QString& text) {
    m_text = text;
    update();
}

void TGraphicButton::leftButtonDown() {
    if (m_allowDown) setDown(!m_down);
    // A toggling button keeps showing its previous state until the release.
    m_pressed = !m_down;
    update();
}

void TGraphicButton::leftButtonUp(bool) {
    m_pressed = m_down;
    update();
}

// Leaving, or being hidden, ends a press that has not been released over the button.
void TGraphicButton::pointerGone() {
    m_pressed = m_down;
}

void TGraphicButton::paintEvent(QPaintEvent*) {
    guarded([this] {
        QPainter p(this);
        const bool over = mouseOver();
        const bool useOver = (m_allowDown && !over && m_pressed) || (!m_allowDown && over);
        p.setFont(useOver ? fontOver() : font());
        p.setPen(useOver ? fontOverColor() : fontColor());
        p.setBrush(Qt::NoBrush);
        const QFontMetrics fm = p.fontMetrics();

        const QSize box = usable(image()) ? controls::detail::imageSize(*image()) : size();
        const QPointF origin = controls::detail::centredOrigin(fm, m_text, box);
        setTextOrigin(origin);

        // Faces tried in order; the text shift d belongs to the face actually drawn.
        struct Choice {
            const QPixmap* image;
            int d;
        };
        Choice tries[3] = {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
        if (m_pressed) {
            tries[0] = {imageDown(), 1};
            tries[1] = {image(), 0};
        } else if (over && !m_allowDown) {
            tries[0] = {imageOver(), 0};
            tries[1] = {imageDown(), 1};
            tries[2] = {image(), 0};
        } else {
            tries[0] = {image(), 0};
        }
        for (const Choice& c : tries) {
            if (!usable(c.image)) continue;
            p.drawPixmap(QPointF(0, 0), *c.image);
            controls::detail::drawTextAt(p, fm, m_text, origin, c.d);
            return;
        }
    });
}
