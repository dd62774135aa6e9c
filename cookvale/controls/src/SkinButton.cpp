// SPDX-License-Identifier: MIT
#include "controls/SkinButton.h"

#include "controls/eventguard.h"
#include "facepaint.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>

namespace controls {

SkinButton::SkinButton(QWidget* parent, FontOverShows fontOverShows)
    : QWidget(parent), m_fontOverShows(fontOverShows) {
    // Window-less in spirit: the parent shows through wherever no face is drawn.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // The keyboard reaches every button; a click with the mouse does not move the focus.
    setFocusPolicy(Qt::TabFocus);
    resize(25, 25);
}

void SkinButton::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (e->isAutoRepeat()) break;
        e->accept();
        clickByKey();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void SkinButton::clickByKey() {
    guarded([this] {
        const QPointer<SkinButton> alive(this);
        leftButtonDown();
        if (!alive) return;
        leftButtonUp(true);
        if (!alive) return;
        if (OnClick) OnClick();
        if (alive) emit clicked();
    });
}

void SkinButton::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void SkinButton::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

bool SkinButton::event(QEvent* e) {
    const bool taken = QWidget::event(e);
    if (e->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        QPen pen(QColor(255, 255, 255), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    return taken;
}

void SkinButton::setImage(const QPixmap* image) {
    m_image = image;
    if (detail::usable(image)) resize(detail::imageSize(*image));
    update();
}

void SkinButton::setImageDown(const QPixmap* image) {
    m_imageDown = image;
    update();
}

void SkinButton::setImageOver(const QPixmap* image) {
    m_imageOver = image;
    update();
}

void SkinButton::setFontColor(const QColor& color) {
    m_fontColor = color;
    update();
}

void SkinButton::setFontOver(const QFont& font, const QColor& color) {
    m_fontOver = font;
    m_fontOverColor = color;
    if (m_fontOverShows == FontOverShows::AtOnce) update();
}

void SkinButton::setHover(bool over) {
    m_mouseOver = over;
    if (!over) pointerGone();
    update();
}

void SkinButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    e->accept(); // taken here: a press on a button must not start a drag of the window
    m_clickArmed = true;
    guarded([this] { leftButtonDown(); });
}

void SkinButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    const bool click = m_clickArmed && rect().contains(e->position().toPoint());
    m_clickArmed = false;
    guarded([this, click] {
        leftButtonUp(click);
        if (!click) return;
        // A handler may close the window that owns the button; emit only if it still exists.
        const QPointer<SkinButton> alive(this);
        if (OnClick) OnClick();
        if (alive) emit clicked();
    });
}

// While the left button is held the pointer may cross the edge; the platform does not always
// report that as leave and enter, so the crossing is taken from the moves as well.
void SkinButton::mouseMoveEvent(QMouseEvent* e) {
    const bool inside = rect().contains(e->position().toPoint());
    if (m_clickArmed && (e->buttons() & Qt::LeftButton)) {
        if (inside != m_mouseOver) guarded([this, inside] { setHover(inside); });
    } else if (m_awaitingPointer && inside) {
        awaitPointer(false);
        guarded([this] { setHover(true); });
    }
    QWidget::mouseMoveEvent(e);
}

void SkinButton::awaitPointer(bool await) {
    m_awaitingPointer = await;
    setMouseTracking(await);
}

void SkinButton::enterEvent(QEnterEvent* e) {
    awaitPointer(false);
    guarded([this] { setHover(true); });
    QWidget::enterEvent(e);
}

void SkinButton::leaveEvent(QEvent* e) {
    awaitPointer(false);
    guarded([this] { setHover(false); });
    QWidget::leaveEvent(e);
}

// A hidden button gets no leave event: the pointer may be elsewhere when it is shown again,
// and it would show its hover face until the pointer passed over it.
void SkinButton::hideEvent(QHideEvent* e) {
    m_mouseOver = false;
    pointerGone();
    awaitPointer(false);
    QWidget::hideEvent(e);
}

// Nor does a button that moves away from under a resting pointer (its window was maximised,
// the frame laid out anew): it would keep its hover face at its new place. The move Qt sends
// as a widget is first shown or painted is no movement.
void SkinButton::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (e->pos() == e->oldPos() || !m_mouseOver || m_clickArmed) return;
    if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
    awaitPointer(true);
    guarded([this] { setHover(false); });
}

} // namespace controls
