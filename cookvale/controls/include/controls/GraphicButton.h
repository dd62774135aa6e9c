// SPDX-License-Identifier: MIT
// The owner-drawn button of every window: a normal, a pressed and a hover face with an optional
// centred text. The faces are borrowed from the image container, which must outlive the button.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QWidget>

#include <functional>

class QPixmap;

class TGraphicButton : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicButton(QWidget* parent = nullptr);
    ~TGraphicButton() override;

    // Setting an image resizes the button to it; clearing it keeps the size.
    void setImage(const QPixmap* image);
    void setImageDown(const QPixmap* image);
    void setImageOver(const QPixmap* image);
    const QPixmap* image() const { return m_image; }
    const QPixmap* imageDown() const { return m_imageDown; }
    const QPixmap* imageOver() const { return m_imageOver; }

    // Apply AllowDown before Down, as a stored form does, to start a toggling button Down.
    void setAllowDown(bool allow);
    bool allowDown() const { return m_allowDown; }
    void setDown(bool down); // stays false while AllowDown is false
    bool down() const { return m_down; }

    void setText(const QString& text);
    QString text() const { return m_text; }

    // Font is the widget's font drawn in fontColor(); FontOver is the second font. A FontOver
    // change shows at the next paint, not at once.
    void setFontColor(const QColor& color);
    QColor fontColor() const { return m_fontColor; }
    void setFontOver(const QFont& font, const QColor& color);
    QFont fontOver() const { return m_fontOver; }
    QColor fontOverColor() const { return m_fontOverColor; }

    bool pressed() const { return m_pressed; }
    bool mouseOver() const { return m_mouseOver; }
    QPointF textOrigin() const { return {m_textX, m_textY}; } // from the last paint

    std::function<void()> OnClick;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void CMLeftButtonDown();
    void CMLeftButtonUp();
    void CMMouseEnter();
    void CMMouseLeave();

    const QPixmap* m_image = nullptr;
    const QPixmap* m_imageDown = nullptr;
    const QPixmap* m_imageOver = nullptr;
    bool m_allowDown = false;
    bool m_down = false;
    QString m_text;
    QColor m_fontColor = Qt::black;
    QFont m_fontOver;
    QColor m_fontOverColor = Qt::black;
    bool m_pressed = false;   // FPressed
    bool m_mouseOver = false; // FMouseOver
    bool m_clickArmed = false; // a left press inside that a release inside completes
    double m_textX = 0;
    double m_textY = 0;
};
