// SPDX-License-Identifier: MIT
#include "controls/GraphicButton.h"

#include "controls/eventguard.h"
#include "facepaint.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

using controls::guarded;
using controls::detail::usable;

TGraphicButton::TGraphicButton(QWidget* parent) : QWidget(parent)
{
    // Window-less in spirit: the parent shows through wherever no face is drawn.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(25, 25);
}

TGraphicButton::~TGraphicButton() = default;

void TGraphicButton::setImage(const QPixmap* image)
{
    m_image = image;
    if (usable(image)) resize(controls::detail::imageSize(*image));
    update();
}

void TGraphicButton::setImageDown(const QPixmap* image)
{
    m_imageDown = image;
    update();
}

void TGraphicButton::setImageOver(const QPixmap* image)
{
    m_imageOver = image;
    update();
}

void TGraphicButton::setAllowDown(bool allow)
{
    m_allowDown = allow;
    update();
}

void TGraphicButton::setDown(bool down)
{
    m_down = m_allowDown && down;
    m_pressed = m_down;
    update();
}

void TGraphicButton::setText(const QString& text)
{
    m_text = text;
    update();
}

void TGraphicButton::setFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

// No repaint here: the new font shows when something else repaints the button.
void TGraphicButton::setFontOver(const QFont& font, const QColor& color)
{
    m_fontOver = font;
    m_fontOverColor = color;
}

void TGraphicButton::CMLeftButtonDown()
{
    if (m_allowDown) setDown(!m_down);
    // A toggling button keeps showing its previous state until the release.
    m_pressed = !m_down;
    update();
}

void TGraphicButton::CMLeftButtonUp()
{
    m_pressed = m_down;
    update();
}

void TGraphicButton::CMMouseEnter()
{
    m_mouseOver = true;
    update();
}

void TGraphicButton::CMMouseLeave()
{
    m_pressed = m_down;
    m_mouseOver = false;
    update();
}

void TGraphicButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    e->accept(); // taken here: a press on a button must not start a drag of the window
    m_clickArmed = true;
    guarded([this] { CMLeftButtonDown(); });
}

// A double-click is a second press: a toggling button toggles again and its release clicks.
void TGraphicButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    mousePressEvent(e);
}

void TGraphicButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    const bool click = m_clickArmed && rect().contains(e->position().toPoint());
    m_clickArmed = false;
    guarded([this, click] {
        CMLeftButtonUp();
        if (!click) return;
        // A handler may close the window that owns the button; emit only if it still exists.
        const QPointer<TGraphicButton> alive(this);
        if (OnClick) OnClick();
        if (alive) emit clicked();
    });
}

// While the left button is held the pointer may cross the edge; the platform does not always
// report that as leave and enter, so the crossing is taken from the moves as well.
void TGraphicButton::mouseMoveEvent(QMouseEvent* e)
{
    if (m_clickArmed && (e->buttons() & Qt::LeftButton)) {
        const bool inside = rect().contains(e->position().toPoint());
        if (inside != m_mouseOver) guarded([this, inside] { inside ? CMMouseEnter() : CMMouseLeave(); });
    }
    QWidget::mouseMoveEvent(e);
}

void TGraphicButton::enterEvent(QEnterEvent* e)
{
    guarded([this] { CMMouseEnter(); });
    QWidget::enterEvent(e);
}

void TGraphicButton::leaveEvent(QEvent* e)
{
    guarded([this] { CMMouseLeave(); });
    QWidget::leaveEvent(e);
}

// A hidden button gets no leave event: the pointer may be elsewhere when it is shown again,
// and it would show its hover face until the pointer passed over it.
void TGraphicButton::hideEvent(QHideEvent* e)
{
    m_pressed = m_down;
    m_mouseOver = false;
    QWidget::hideEvent(e);
}

void TGraphicButton::paintEvent(QPaintEvent*)
{
    guarded([this] {
        QPainter p(this);
        const bool useOver =
            (m_allowDown && !m_mouseOver && m_pressed) || (!m_allowDown && m_mouseOver);
        p.setFont(useOver ? m_fontOver : font());
        p.setPen(useOver ? m_fontOverColor : m_fontColor);
        p.setBrush(Qt::NoBrush);
        const QFontMetrics fm = p.fontMetrics();

        const QSize box = usable(m_image) ? controls::detail::imageSize(*m_image) : size();
        const QPointF origin = controls::detail::centredOrigin(fm, m_text, box);
        m_textX = origin.x();
        m_textY = origin.y();

        // Faces tried in order; the text shift d belongs to the face actually drawn.
        struct Choice {
            const QPixmap* image;
            int d;
        };
        Choice tries[3] = {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
        if (m_pressed) {
            tries[0] = {m_imageDown, 1};
            tries[1] = {m_image, 0};
        } else if (m_mouseOver && !m_allowDown) {
            tries[0] = {m_imageOver, 0};
            tries[1] = {m_imageDown, 1};
            tries[2] = {m_image, 0};
        } else {
            tries[0] = {m_image, 0};
        }
        for (const Choice& c : tries) {
            if (!usable(c.image)) continue;
            p.drawPixmap(QPointF(0, 0), *c.image);
            controls::detail::drawTextAt(p, fm, m_text, origin, c.d);
            return;
        }
    });
}
