// SPDX-License-Identifier: MIT
// What the skinned buttons share: three borrowed faces (the image container must outlive the
// button), the two fonts, and the mouse: hover, a left press that a release inside completes
// as a click, and the click handler and signal. Each button draws its own faces from this state.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QWidget>

#include <functional>

class QPixmap;

namespace controls {

class SkinButton : public QWidget {
    Q_OBJECT
public:
    // Setting an image resizes the button to it; clearing it keeps the size.
    void setImage(const QPixmap* image);
    void setImageDown(const QPixmap* image);
    void setImageOver(const QPixmap* image);
    const QPixmap* image() const { return m_image; }
    const QPixmap* imageDown() const { return m_imageDown; }
    const QPixmap* imageOver() const { return m_imageOver; }

    // Font is the widget's font drawn in fontColor(); FontOver is the second font.
    void setFontColor(const QColor& color);
    QColor fontColor() const { return m_fontColor; }
    void setFontOver(const QFont& font, const QColor& color);
    QFont fontOver() const { return m_fontOver; }
    QColor fontOverColor() const { return m_fontOverColor; }

    bool mouseOver() const { return m_mouseOver; }
    QPointF textOrigin() const { return m_textOrigin; } // where the last paint placed the text

    // Runs before clicked() is emitted; a click that closes the button's window may delete it.
    std::function<void()> OnClick;

signals:
    void clicked();

protected:
    // Whether a FontOver change repaints the button or waits for the next paint.
    enum class FontOverShows { AtOnce, AtNextPaint };
    SkinButton(QWidget* parent, FontOverShows fontOverShows);

    void setTextOrigin(QPointF origin) { m_textOrigin = origin; }

    // Hooks of the mouse handling, all inside the event guard. A left press began on the button;
    // a left release ended it (click: it was inside, after a press inside); the pointer left or
    // the button was hidden, which counts as leaving.
    virtual void leftButtonDown() {}
    virtual void leftButtonUp(bool click) { (void)click; }
    virtual void pointerGone() {}

    // A double-click reaches mousePressEvent as a second press (QWidget's default), so it is
    // a second click.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    // Tab reaches the button; Space, Enter or Return click it, as a push button does.
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // After the face, a dotted frame while the button has the keyboard focus.
    bool event(QEvent* e) override;

private:
    void setHover(bool over);
    void clickByKey();
    // After a move took the button from under the pointer, Qt still counts the pointer as over
    // it and sends no enter when it comes back; the moves over the button tell that instead.
    void awaitPointer(bool await);

    const QPixmap* m_image = nullptr;
    const QPixmap* m_imageDown = nullptr;
    const QPixmap* m_imageOver = nullptr;
    QColor m_fontColor = Qt::black;
    QFont m_fontOver;
    QColor m_fontOverColor = Qt::black;
    FontOverShows m_fontOverShows;
    bool m_mouseOver = false;
    bool m_clickArmed = false; // a left press inside that a release inside completes
    bool m_awaitingPointer = false;
    QPointF m_textOrigin;
};

} // namespace controls
