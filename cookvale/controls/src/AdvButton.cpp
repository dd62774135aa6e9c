// SPDX-License-Identifier: MIT
#include "controls/AdvButton.h"

#include "controls/eventguard.h"
#include "facepaint.h"

#include <QPainter>

using controls::guarded;
using controls::detail::usable;

TAdvButton::TAdvButton(QWidget* parent) : SkinButton(parent, FontOverShows::AtOnce) {}

TAdvButton::~TAdvButton() = default;

void TAdvButton::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void TAdvButton::setGroupIndex(int index) {
    m_groupIndex = index;
    if (m_groupIndex <= 0) m_down = false;
    // A Down button moved into a group is that group's Down button from now on.
    if (m_down) releaseSiblings();
    update();
}

void TAdvButton::setAllowAllUp(bool allow) {
    m_allowAllUp = allow;
}

void TAdvButton::setDown(bool down) {
    if (m_groupIndex <= 0) down = false;
    if (down == m_down) return;
    if (m_down && !m_allowAllUp) return;
    m_down = down;
    if (m_down) releaseSiblings();
    update();
}

// The group is the buttons of the same parent with the same GroupIndex.
void TAdvButton::releaseSiblings() {
    if (!parentWidget()) return;
    const auto siblings = parentWidget()->findChildren<TAdvButton*>(Qt::FindDirectChildrenOnly);
    for (TAdvButton* other : siblings) {
        if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
            other->m_down = false;
            other->update();
        }
    }
}

// A Down tab stays Down unless AllowAllUp; the click fires either way.
void TAdvButton::leftButtonUp(bool click) {
    if (click && m_groupIndex > 0) setDown(!m_down);
}

void TAdvButton::paintEvent(QPaintEvent*) {
    guarded([this] { paintFace(); });
}

void TAdvButton::paintFace() {
    // Not grouped: nothing at all, the parent shows through.
    if (m_groupIndex <= 0) return;
    QPainter p(this);
    const bool useFont = m_down || mouseOver();
    p.setFont(useFont ? font() : fontOver());
    p.setPen(useFont ? fontColor() : fontOverColor());
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm = p.fontMetrics();

    // Without an Image the origin of the last paint that had one is reused.
    const QPixmap* image = this->image();
    if (usable(image))
        setTextOrigin(
            controls::detail::centredOrigin(fm, m_caption, controls::detail::imageSize(*image)));
    const QPointF origin = textOrigin();
    if (m_down) {
        if (!usable(image)) return;
        p.drawPixmap(QPointF(0, 0), *image);
        controls::detail::drawTextAt(p, fm, m_caption, origin, 0);
    } else {
        const QPixmap* face = usable(imageDown()) ? imageDown() : image;
        if (!usable(face)) return;
        p.drawPixmap(QPointF(0, 0), *face);
        controls::detail::drawTextAt(p, fm, m_caption, origin, 1);
    }
}
