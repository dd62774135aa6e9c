// SPDX-License-Identifier: MIT
// The tab button of the main window's tab strip: two faces with a centred caption and the
// group behaviour of a speed button (one Down button per GroupIndex among its siblings).
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QWidget>

#include <functional>

class QPixmap;

class TAdvButton : public QWidget {
    Q_OBJECT
public:
    explicit TAdvButton(QWidget* parent = nullptr);
    ~TAdvButton() override;

    // Image is the face of a Down tab and sets the size; ImageDown the face of the others.
    // ImageOver is kept but never drawn.
    void setImage(const QPixmap* image);
    void setImageDown(const QPixmap* image);
    void setImageOver(const QPixmap* image);
    const QPixmap* image() const { return m_image; }
    const QPixmap* imageDown() const { return m_imageDown; }
    const QPixmap* imageOver() const { return m_imageOver; }

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

    // 0 or less: not grouped, never Down and never painted (it still takes clicks).
    void setGroupIndex(int index);
    int groupIndex() const { return m_groupIndex; }
    void setAllowAllUp(bool allow);
    bool allowAllUp() const { return m_allowAllUp; }
    // Down releases every sibling of the same group. A Down button goes up only where
    // AllowAllUp is set, from code as from a click.
    void setDown(bool down);
    bool down() const { return m_down; }

    // Font is the widget's font in fontColor(); FontOver is the font of a tab that is neither
    // Down nor under the mouse.
    void setFontColor(const QColor& color);
    QColor fontColor() const { return m_fontColor; }
    void setFontOver(const QFont& font, const QColor& color);
    QFont fontOver() const { return m_fontOver; }
    QColor fontOverColor() const { return m_fontOverColor; }

    bool mouseOver() const { return m_mouseOver; }
    QPointF textOrigin() const { return {m_textX, m_textY}; } // from the last paint with an Image

    std::function<void()> OnClick;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void CMMouseEnter();
    void CMMouseLeave();
    void paintFace();
    void releaseSiblings();

    const QPixmap* m_image = nullptr;
    const QPixmap* m_imageDown = nullptr;
    const QPixmap* m_imageOver = nullptr;
    QString m_caption;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    bool m_down = false;
    QColor m_fontColor = Qt::black;
    QFont m_fontOver;
    QColor m_fontOverColor = Qt::black;
    bool m_mouseOver = false;
    bool m_clickArmed = false;
    double m_textX = 0;
    double m_textY = 0;
};
