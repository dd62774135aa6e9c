// SPDX-License-Identifier: MIT
#include "controls/AdvButton.h"

#include "controls/eventguard.h"
#include "facepaint.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

using controls::guarded;
using controls::detail::usable;

TAdvButton::TAdvButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(25, 25);
}

TAdvButton::~TAdvButton() = default;

void TAdvButton::setImage(const QPixmap* image)
{
    m_image = image;
    if (usable(image)) resize(controls::detail::imageSize(*image));
    update();
}

void TAdvButton::setImageDown(const QPixmap* image)
{
    m_imageDown = image;
    update();
}

void TAdvButton::setImageOver(const QPixmap* image)
{
    m_imageOver = image;
    update();
}

void TAdvButton::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TAdvButton::setGroupIndex(int index)
{
    m_groupIndex = index;
    if (m_groupIndex <= 0) m_down = false;
    // A Down button moved into a group is that group's Down button from now on.
    if (m_down) releaseSiblings();
    update();
}

void TAdvButton::setAllowAllUp(bool allow) { m_allowAllUp = allow; }

void TAdvButton::setDown(bool down)
{
    if (m_groupIndex <= 0) down = false;
    if (down == m_down) return;
    if (m_down && !m_allowAllUp) return;
    m_down = down;
    if (m_down) releaseSiblings();
    update();
}

// The group is the buttons of the same parent with the same GroupIndex.
void TAdvButton::releaseSiblings()
{
    if (!parentWidget()) return;
    const auto siblings = parentWidget()->findChildren<TAdvButton*>(Qt::FindDirectChildrenOnly);
    for (TAdvButton* other : siblings) {
        if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
            other->m_down = false;
            other->update();
        }
    }
}

void TAdvButton::setFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

void TAdvButton::setFontOver(const QFont& font, const QColor& color)
{
    m_fontOver = font;
    m_fontOverColor = color;
    update();
}

void TAdvButton::CMMouseEnter()
{
    m_mouseOver = true;
    update();
}

void TAdvButton::CMMouseLeave()
{
    m_mouseOver = false;
    update();
}

void TAdvButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    m_clickArmed = true;
    e->accept(); // taken here: a press on a tab must not start a drag of the window
}

void TAdvButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    const bool click = m_clickArmed && rect().contains(e->position().toPoint());
    m_clickArmed = false;
    if (!click) return;
    guarded([this] {
        // A Down tab stays Down unless AllowAllUp; the click fires either way.
        if (m_groupIndex > 0) setDown(!m_down);
        // A handler may close the window that owns the button; emit only if it still exists.
        const QPointer<TAdvButton> alive(this);
        if (OnClick) OnClick();
        if (alive) emit clicked();
    });
}

// While the left button is held the pointer may cross the edge; the platform does not always
// report that as leave and enter, so the crossing is taken from the moves as well.
void TAdvButton::mouseMoveEvent(QMouseEvent* e)
{
    if (m_clickArmed && (e->buttons() & Qt::LeftButton)) {
        const bool inside = rect().contains(e->position().toPoint());
        if (inside != m_mouseOver) guarded([this, inside] { inside ? CMMouseEnter() : CMMouseLeave(); });
    }
    QWidget::mouseMoveEvent(e);
}

void TAdvButton::enterEvent(QEnterEvent* e)
{
    guarded([this] { CMMouseEnter(); });
    QWidget::enterEvent(e);
}

void TAdvButton::leaveEvent(QEvent* e)
{
    guarded([this] { CMMouseLeave(); });
    QWidget::leaveEvent(e);
}

// A hidden button gets no leave event: the pointer may be elsewhere when it is shown again,
// and it would show its hover face until the pointer passed over it.
void TAdvButton::hideEvent(QHideEvent* e)
{
    m_mouseOver = false;
    QWidget::hideEvent(e);
}

void TAdvButton::paintEvent(QPaintEvent*)
{
    guarded([this] { paintFace(); });
}

void TAdvButton::paintFace()
{
    // Not grouped: nothing at all, the parent shows through.
    if (m_groupIndex <= 0) return;
    QPainter p(this);
    const bool useFont = m_down || m_mouseOver;
    p.setFont(useFont ? font() : m_fontOver);
    p.setPen(useFont ? m_fontColor : m_fontOverColor);
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm = p.fontMetrics();

    // Without an Image the origin of the last paint that had one is reused.
    if (usable(m_image)) {
        const QPointF origin =
            controls::detail::centredOrigin(fm, m_caption, controls::detail::imageSize(*m_image));
        m_textX = origin.x();
        m_textY = origin.y();
    }
    const QPointF origin(m_textX, m_textY);
    if (m_down) {
        if (!usable(m_image)) return;
        p.drawPixmap(QPointF(0, 0), *m_image);
        controls::detail::drawTextAt(p, fm, m_caption, origin, 0);
    } else {
        const QPixmap* face = usable(m_imageDown) ? m_imageDown : m_image;
        if (!usable(face)) return;
        p.drawPixmap(QPointF(0, 0), *face);
        controls::detail::drawTextAt(p, fm, m_caption, origin, 1);
    }
}
