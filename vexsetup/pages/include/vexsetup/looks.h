// SPDX-License-Identifier: MIT
// The setup's two looks, drawn with QPainter so that they stay crisp at any pixel density: a label
// whose text stands out in 3D (a shade below-right, another above-left) and a rounded, glossy
// push button.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>

namespace vexsetup {

class ShadedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ShadedLabel(QWidget* parent = nullptr);
    void setShades(const QColor& rightBottom, const QColor& leftTop);
    QColor rightBottomShade() const { return rightBottom_; }
    QColor leftTopShade() const { return leftTop_; }
    // How far the shades stand off the text, in pixels of the text's own size.
    qreal shadeDepth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor rightBottom_{0, 128, 192};
    QColor leftTop_{Qt::darkBlue};
};

class AquaButton : public QPushButton {
    Q_OBJECT
public:
    explicit AquaButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

} // namespace vexsetup
