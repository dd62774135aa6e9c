// SPDX-License-Identifier: MIT
// The skin is drawn, not loaded: one plate routine gives every button its normal, pressed and
// hover look, and one routine per glyph draws the symbol on a 24-unit grid scaled to the face.
#include "dialogs/Imagecontainer.h"

#include "controls/skinpalette.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace cookvale {
namespace {

enum class Look { Up, Down, Over };

using controls::skin::kDialogBlue;
using controls::skin::kNavy;
using controls::skin::kTitleBlue;

// The colours of the glyphs' details.
const QColor kOkGreen(96, 222, 128);
const QColor kCancelRed(255, 112, 112);
const QColor kCloseRed(214, 48, 49);

struct Ink {
    QColor main;   // the symbol
    QColor accent; // its coloured detail (the plus of "create", the check of "ok", ...)
};

using Glyph = void (*)(QPainter&, const Ink&);

QPixmap canvas(QSize size, qreal dpr) {
    QPixmap pm(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

QPen stroke(const QColor& c, qreal width) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- Glyphs, each on a 24 x 24 grid ------------------------------------------------------

void glyphPlus(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.main, 3));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void glyphMinus(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.main, 3));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void documentOutline(QPainter& p, const Ink& ink) {
    QPainterPath page;
    page.moveTo(5, 2.5);
    page.lineTo(13.5, 2.5);
    page.lineTo(19, 8);
    page.lineTo(19, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    QColor fill = ink.main;
    fill.setAlpha(60);
    p.setBrush(fill);
    p.setPen(stroke(ink.main, 1.6));
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(13.5, 2.5), QPointF(13.5, 8), QPointF(19, 8)}));
}

void glyphCreate(QPainter& p, const Ink& ink) {
    documentOutline(p, ink);
    p.setPen(stroke(ink.main, 1.2));
    for (qreal y : {11.0, 14.0}) p.drawLine(QPointF(8, y), QPointF(16, y));
    // The plus sits on the page's lower right corner, on a dark disc so it reads at 32 px.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 40, 120, 200));
    p.drawEllipse(QPointF(17, 18), 5, 5);
    p.setPen(stroke(ink.accent, 2.2));
    p.drawLine(QPointF(17, 15), QPointF(17, 21));
    p.drawLine(QPointF(14, 18), QPointF(20, 18));
}

void glyphEdit(QPainter& p, const Ink& ink) {
    // A pencil from the upper right to its tip at the lower left.
    const QPolygonF body({QPointF(6.5, 14.5), QPointF(15.5, 5.5), QPointF(19, 9), QPointF(10, 18)});
    QColor fill = ink.main;
    fill.setAlpha(90);
    p.setBrush(fill);
    p.setPen(stroke(ink.main, 1.6));
    p.drawPolygon(body);
    p.setBrush(ink.accent);
    p.drawPolygon(QPolygonF({QPointF(6.5, 14.5), QPointF(10, 18), QPointF(4, 20.5)}));
    p.drawLine(QPointF(13.5, 7.5), QPointF(17, 11));
}

void glyphDelete(QPainter& p, const Ink& ink) {
    // A bin with a lid.
    p.setPen(stroke(ink.main, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
    p.drawPolyline(
        QPolygonF({QPointF(9.5, 6.5), QPointF(10, 3.5), QPointF(14, 3.5), QPointF(14.5, 6.5)}));
    QColor fill = ink.main;
    fill.setAlpha(50);
    p.setBrush(fill);
    p.drawPolygon(
        QPolygonF({QPointF(6.5, 6.5), QPointF(8, 21), QPointF(16, 21), QPointF(17.5, 6.5)}));
    p.setPen(stroke(ink.accent, 1.6));
    for (qreal x : {10.0, 12.0, 14.0}) p.drawLine(QPointF(x, 9.5), QPointF(x, 18));
}

void glyphSave(QPainter& p, const Ink& ink) {
    // A floppy disk: body with a cut corner, shutter at the top, label at the bottom.
    QPainterPath disk;
    disk.moveTo(4, 4);
    disk.lineTo(17, 4);
    disk.lineTo(20, 7);
    disk.lineTo(20, 20);
    disk.lineTo(4, 20);
    disk.closeSubpath();
    QColor fill = ink.main;
    fill.setAlpha(70);
    p.setBrush(fill);
    p.setPen(stroke(ink.main, 1.6));
    p.drawPath(disk);
    p.setBrush(ink.main);
    p.drawRect(QRectF(8, 4, 7, 5));
    p.setBrush(ink.accent);
    p.drawRoundedRect(QRectF(7, 12.5, 10, 7.5), 1, 1);
}

void glyphViewHtml(QPainter& p, const Ink& ink) {
    documentOutline(p, ink);
    // A globe over the page's corner: the page is shown as a web page.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 40, 120, 200));
    p.drawEllipse(QPointF(16, 16.5), 6, 6);
    p.setPen(stroke(ink.accent, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16.5), 5, 5);
    p.drawEllipse(QPointF(16, 16.5), 2.2, 5);
    p.drawLine(QPointF(11, 16.5), QPointF(21, 16.5));
}

void glyphLoad(QPainter& p, const Ink& ink) {
    // An open folder with an arrow going into it.
    QPainterPath folder;
    folder.moveTo(2.5, 8);
    folder.lineTo(8.5, 8);
    folder.lineTo(10.5, 10);
    folder.lineTo(21.5, 10);
    folder.lineTo(21.5, 20.5);
    folder.lineTo(2.5, 20.5);
    folder.closeSubpath();
    QColor fill = ink.main;
    fill.setAlpha(70);
    p.setBrush(fill);
    p.setPen(stroke(ink.main, 1.6));
    p.drawPath(folder);
    p.setPen(stroke(ink.accent, 2.2));
    p.drawLine(QPointF(12, 2.5), QPointF(12, 15.5));
    p.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(12, 15.5), QPointF(15.5, 12)}));
}

void glyphOk(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.accent, 3.4));
    p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 6.5)}));
}

void glyphCancel(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.accent, 3.4));
    p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
}

void glyphCalc(QPainter& p, const Ink& ink) {
    QColor fill = ink.main;
    fill.setAlpha(60);
    p.setBrush(fill);
    p.setPen(stroke(ink.main, 1.6));
    p.drawRoundedRect(QRectF(5.5, 2.5, 13, 19), 2, 2);
    p.setBrush(ink.accent);
    p.drawRect(QRectF(8, 5, 8, 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(ink.main);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRoundedRect(QRectF(8 + col * 3, 11 + row * 3, 2, 2), 0.5, 0.5);
}

void glyphSearch(QPainter& p, const Ink& ink) {
    QColor glass = ink.accent;
    glass.setAlpha(80);
    p.setBrush(glass);
    p.setPen(stroke(ink.main, 2.2));
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.setPen(stroke(ink.main, 3.4));
    p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
}

void arrow(QPainter& p, const Ink& ink, bool right) {
    const auto x = [right](qreal v) { return right ? 24 - v : v; };
    p.setPen(stroke(ink.main, 3));
    p.drawLine(QPointF(x(6), 12), QPointF(x(19), 12));
    p.drawPolyline(QPolygonF({QPointF(x(12), 5.5), QPointF(x(5.5), 12), QPointF(x(12), 18.5)}));
}

void glyphPrev(QPainter& p, const Ink& ink) {
    arrow(p, ink, false);
}
void glyphNext(QPainter& p, const Ink& ink) {
    arrow(p, ink, true);
}

void glyphLink(QPainter& p, const Ink& ink) {
    // Two chain links crossing at the centre.
    p.translate(12, 12);
    p.rotate(-45);
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(ink.main, 2.2));
    p.drawRoundedRect(QRectF(-10, -3.5, 12, 7), 3.5, 3.5);
    p.setPen(stroke(ink.accent, 2.2));
    p.drawRoundedRect(QRectF(-2, -3.5, 12, 7), 3.5, 3.5);
}

void glyphMinimise(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.main, 2.6));
    p.drawLine(QPointF(6, 17), QPointF(18, 17));
}

void glyphMaximise(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.main, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 5.5, 13, 13));
    p.drawLine(QPointF(5.5, 7.5), QPointF(18.5, 7.5));
}

void glyphClose(QPainter& p, const Ink& ink) {
    p.setPen(stroke(ink.main, 2.6));
    p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
}

// ---- Faces -------------------------------------------------------------------------------

enum class Kind { Caption, CaptionClose, Toolbar, Dialog };

struct Plate {
    QColor top, bottom, border, light;
};

// One palette per look: pressed is darker with the gradient turned over (inset), hover is
// lighter with a glow; the glyph inks follow.
Plate plateFor(Kind kind, Look look) {
    if (kind == Kind::Caption || kind == Kind::CaptionClose) {
        if (kind == Kind::CaptionClose && look == Look::Over)
            return {QColor(240, 96, 96), kCloseRed, QColor(255, 190, 190),
                    QColor(255, 255, 255, 90)};
        switch (look) {
        case Look::Up:
            return {QColor(32, 104, 214), kTitleBlue, QColor(90, 150, 240),
                    QColor(255, 255, 255, 60)};
        case Look::Over:
            return {QColor(92, 160, 255), QColor(24, 100, 222), QColor(190, 220, 255),
                    QColor(255, 255, 255, 110)};
        case Look::Down:
            return {QColor(0, 34, 110), QColor(1, 58, 160), QColor(0, 26, 90), QColor(0, 0, 0, 70)};
        }
    }
    switch (look) {
    case Look::Up:
        return {QColor(84, 146, 240), QColor(8, 66, 184), QColor(150, 192, 255),
                QColor(255, 255, 255, 80)};
    case Look::Over:
        return {QColor(138, 190, 255), QColor(36, 110, 232), QColor(226, 240, 255),
                QColor(255, 255, 255, 130)};
    case Look::Down:
        return {QColor(4, 40, 124), QColor(18, 78, 190), QColor(0, 26, 90), QColor(0, 0, 0, 90)};
    }
    return {};
}

Ink inkFor(Look look, const QColor& accent) {
    switch (look) {
    case Look::Up:
        return {QColor(246, 249, 255), accent};
    case Look::Over:
        return {Qt::white, accent.lighter(115)};
    case Look::Down:
        return {QColor(200, 214, 240), accent.darker(118)};
    }
    return {};
}

QPixmap drawButton(QSize size, qreal dpr, Kind kind, Look look, Glyph glyph, const QColor& accent) {
    QPixmap pm = canvas(size, dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool caption = kind == Kind::Caption || kind == Kind::CaptionClose;
    const qreal margin = caption ? 1 : size.width() >= 48 ? 3 : 2;
    const qreal radius = caption ? 3 : size.width() >= 48 ? 9 : 6;
    const QRectF plate =
        QRectF(QPointF(0, 0), QSizeF(size)).adjusted(margin, margin, -margin, -margin);
    const Plate c = plateFor(kind, look);

    if (look == Look::Over) {
        // The glow: soft rings round the plate, fading outwards.
        for (int i = int(margin); i >= 1; --i) {
            p.setPen(QPen(QColor(170, 215, 255, 150 / (i + 1)), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(plate.adjusted(-i + 0.5, -i + 0.5, i - 0.5, i - 0.5), radius + i,
                              radius + i);
        }
    }
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, c.top);
    fill.setColorAt(1, c.bottom);
    p.setPen(QPen(c.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // Raised faces catch light on their upper half; a pressed face has a shadow there instead.
    {
        const QRectF inner = plate.adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath clip;
        clip.addRoundedRect(inner, radius - 1, radius - 1);
        p.save();
        p.setClipPath(clip);
        QLinearGradient sheen(inner.topLeft(),
                              QPointF(inner.left(), inner.top() + inner.height() * 0.5));
        QColor fade = c.light;
        fade.setAlpha(0);
        sheen.setColorAt(0, c.light);
        sheen.setColorAt(1, fade);
        p.setPen(Qt::NoPen);
        p.setBrush(sheen);
        p.drawRect(QRectF(inner.left(), inner.top(), inner.width(), inner.height() * 0.5));
        p.restore();
    }

    // The glyph fills most of the plate; pressed, it sinks one pixel right and down.
    const qreal inset = caption ? 2 : size.width() >= 48 ? 10 : 5;
    QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(inset, inset, -inset, -inset);
    const qreal side = std::min(box.width(), box.height());
    box = QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    if (look == Look::Down) box.translate(1, 1);
    p.translate(box.topLeft());
    p.scale(side / 24.0, side / 24.0);
    glyph(p, inkFor(look, accent));
    return pm;
}

// A tab of the main window's strip; the caption is drawn over it by the tab button.
QPixmap drawTab(QSize size, qreal dpr, bool raised) {
    QPixmap pm = canvas(size, dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, 0);
    const qreal radius = 7;
    QPainterPath shape;
    shape.moveTo(r.bottomLeft());
    shape.lineTo(r.left(), r.top() + radius);
    shape.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    shape.lineTo(r.right() - radius, r.top());
    shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    shape.lineTo(r.bottomRight());
    shape.closeSubpath();

    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (raised) {
        fill.setColorAt(0, QColor(96, 156, 246));
        fill.setColorAt(0.45, QColor(34, 110, 230));
        fill.setColorAt(1, kDialogBlue);
        p.setPen(QPen(QColor(160, 200, 255), 1));
    } else {
        fill.setColorAt(0, QColor(0, 34, 112));
        fill.setColorAt(1, kTitleBlue);
        p.setPen(QPen(kNavy, 1));
    }
    p.setBrush(fill);
    p.drawPath(shape);

    if (raised) {
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
                   QPointF(r.right() - radius, r.top() + 1.5));
    } else {
        // Recessed: a shadow under the top edge, and the strip's light edge along the bottom.
        p.setPen(QPen(QColor(0, 0, 0, 90), 2));
        p.drawLine(QPointF(r.left() + radius, r.top() + 2),
                   QPointF(r.right() - radius, r.top() + 2));
        p.setPen(QPen(QColor(90, 150, 240), 1));
        p.drawLine(QPointF(0, size.height() - 0.5), QPointF(size.width(), size.height() - 0.5));
    }
    return pm;
}

struct Picture {
    const char* name;
    QPixmap TFormImageContainer::*member;
    QSize size;
    Kind kind;
    Look look;
    Glyph glyph; // nullptr: a tab
    QColor accent;
};

qreal resolveRatio(qreal requested) {
    if (requested > 0) return requested;
    if (qGuiApp) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->devicePixelRatio();
    }
    return 1.0;
}

} // namespace

TFormImageContainer::TFormImageContainer(qreal devicePixelRatio) {
    using T = TFormImageContainer;
    const QSize cap19(19, 19), cap20(20, 19), tab(106, 31), tool(32, 32), dlg(48, 48);
    const QColor white(246, 249, 255), lightBlue(150, 205, 255), amber(255, 204, 92);
    const Look U = Look::Up, D = Look::Down, O = Look::Over;
    const Kind C = Kind::Caption, X = Kind::CaptionClose, B = Kind::Toolbar, G = Kind::Dialog;

    // Names, sizes and order as the forms refer to them.
    const Picture pictures[] = {
        {"ImgMinNormal", &T::ImgMinNormal, cap19, C, U, glyphMinimise, white},
        {"ImgMinDown", &T::ImgMinDown, cap19, C, D, glyphMinimise, white},
        {"ImgMinOver", &T::ImgMinOver, cap19, C, O, glyphMinimise, white},
        {"ImgMaxNormal", &T::ImgMaxNormal, cap20, C, U, glyphMaximise, white},
        {"ImgMaxDown", &T::ImgMaxDown, cap20, C, D, glyphMaximise, white},
        {"ImgMaxOver", &T::ImgMaxOver, cap20, C, O, glyphMaximise, white},
        {"ImgExitNormal", &T::ImgExitNormal, cap19, X, U, glyphClose, white},
        {"ImgExitDown", &T::ImgExitDown, cap20, X, D, glyphClose, white},
        {"ImgExitOver", &T::ImgExitOver, cap20, X, O, glyphClose, white},
        {"btnTabUp", &T::btnTabUp, tab, G, U, nullptr, white},
        {"btnTabDown", &T::btnTabDown, tab, G, D, nullptr, white},
        {"ImgCreate32Up", &T::ImgCreate32Up, tool, B, U, glyphCreate, kOkGreen},
        {"ImgCreate32Down", &T::ImgCreate32Down, tool, B, D, glyphCreate, kOkGreen},
        {"ImgCreate32Over", &T::ImgCreate32Over, tool, B, O, glyphCreate, kOkGreen},
        {"ImgEdit32Up", &T::ImgEdit32Up, tool, B, U, glyphEdit, amber},
        {"ImgEdit32Down", &T::ImgEdit32Down, tool, B, D, glyphEdit, amber},
        {"ImgEdit32Over", &T::ImgEdit32Over, tool, B, O, glyphEdit, amber},
        {"ImgDelete32Up", &T::ImgDelete32Up, tool, B, U, glyphDelete, kCancelRed},
        {"ImgDelete32Down", &T::ImgDelete32Down, tool, B, D, glyphDelete, kCancelRed},
        {"ImgDelete32Over", &T::ImgDelete32Over, tool, B, O, glyphDelete, kCancelRed},
        {"ImgSave32Up", &T::ImgSave32Up, tool, B, U, glyphSave, lightBlue},
        {"ImgSave32Down", &T::ImgSave32Down, tool, B, D, glyphSave, lightBlue},
        {"ImgSave32Over", &T::ImgSave32Over, tool, B, O, glyphSave, lightBlue},
        {"ImgViewHTML32Up", &T::ImgViewHTML32Up, tool, B, U, glyphViewHtml, lightBlue},
        {"ImgViewHTML32Down", &T::ImgViewHTML32Down, tool, B, D, glyphViewHtml, lightBlue},
        {"ImgViewHTML32Over", &T::ImgViewHTML32Over, tool, B, O, glyphViewHtml, lightBlue},
        {"ImgLoad32Up", &T::ImgLoad32Up, tool, B, U, glyphLoad, amber},
        {"ImgLoad32Down", &T::ImgLoad32Down, tool, B, D, glyphLoad, amber},
        {"ImgLoad32Over", &T::ImgLoad32Over, tool, B, O, glyphLoad, amber},
        {"ImgAddUp", &T::ImgAddUp, dlg, G, U, glyphPlus, white},
        {"ImgAddDown", &T::ImgAddDown, dlg, G, D, glyphPlus, white},
        {"ImgAddOver", &T::ImgAddOver, dlg, G, O, glyphPlus, white},
        {"ImgRemoveUp", &T::ImgRemoveUp, dlg, G, U, glyphMinus, white},
        {"ImgRemoveDown", &T::ImgRemoveDown, dlg, G, D, glyphMinus, white},
        {"ImgRemoveOver", &T::ImgRemoveOver, dlg, G, O, glyphMinus, white},
        {"ImgCreateUp", &T::ImgCreateUp, dlg, G, U, glyphCreate, kOkGreen},
        {"ImgCreateDown", &T::ImgCreateDown, dlg, G, D, glyphCreate, kOkGreen},
        {"ImgCreateOver", &T::ImgCreateOver, dlg, G, O, glyphCreate, kOkGreen},
        {"ImgDeleteUp", &T::ImgDeleteUp, dlg, G, U, glyphDelete, kCancelRed},
        {"ImgDeleteDown", &T::ImgDeleteDown, dlg, G, D, glyphDelete, kCancelRed},
        {"ImgDeleteOver", &T::ImgDeleteOver, dlg, G, O, glyphDelete, kCancelRed},
        {"ImgEditUp", &T::ImgEditUp, dlg, G, U, glyphEdit, amber},
        {"ImgEditDown", &T::ImgEditDown, dlg, G, D, glyphEdit, amber},
        {"ImgEditOver", &T::ImgEditOver, dlg, G, O, glyphEdit, amber},
        {"ImgOkUp", &T::ImgOkUp, dlg, G, U, glyphOk, kOkGreen},
        {"ImgOkDown", &T::ImgOkDown, dlg, G, D, glyphOk, kOkGreen},
        {"ImgOkOver", &T::ImgOkOver, dlg, G, O, glyphOk, kOkGreen},
        {"ImgCancelUp", &T::ImgCancelUp, dlg, G, U, glyphCancel, kCancelRed},
        {"ImgCancelDown", &T::ImgCancelDown, dlg, G, D, glyphCancel, kCancelRed},
        {"ImgCancelOver", &T::ImgCancelOver, dlg, G, O, glyphCancel, kCancelRed},
        {"ImgCalcUp", &T::ImgCalcUp, dlg, G, U, glyphCalc, lightBlue},
        {"ImgCalcDown", &T::ImgCalcDown, dlg, G, D, glyphCalc, lightBlue},
        {"ImgCalcOver", &T::ImgCalcOver, dlg, G, O, glyphCalc, lightBlue},
        {"ImgSearchUp", &T::ImgSearchUp, dlg, G, U, glyphSearch, lightBlue},
        {"ImgSearchDown", &T::ImgSearchDown, dlg, G, D, glyphSearch, lightBlue},
        {"ImgSearchOver", &T::ImgSearchOver, dlg, G, O, glyphSearch, lightBlue},
        {"ImgPrevUp", &T::ImgPrevUp, dlg, G, U, glyphPrev, white},
        {"ImgPrevDown", &T::ImgPrevDown, dlg, G, D, glyphPrev, white},
        {"ImgPrevOver", &T::ImgPrevOver, dlg, G, O, glyphPrev, white},
        {"ImgNextUp", &T::ImgNextUp, dlg, G, U, glyphNext, white},
        {"ImgNextDown", &T::ImgNextDown, dlg, G, D, glyphNext, white},
        {"ImgNextOver", &T::ImgNextOver, dlg, G, O, glyphNext, white},
        {"ImgLinkUp", &T::ImgLinkUp, dlg, G, U, glyphLink, lightBlue},
        {"imgLinkDown", &T::imgLinkDown, dlg, G, D, glyphLink, lightBlue},
        {"ImgLinkOver", &T::ImgLinkOver, dlg, G, O, glyphLink, lightBlue},
    };

    const qreal dpr = resolveRatio(devicePixelRatio);
    images_.reserve(std::size(pictures));
    for (const Picture& pic : pictures) {
        QPixmap& target = this->*pic.member;
        target = pic.glyph ? drawButton(pic.size, dpr, pic.kind, pic.look, pic.glyph, pic.accent)
                           : drawTab(pic.size, dpr, pic.look == Look::Up);
        images_.push_back({QString::fromLatin1(pic.name), &target});
    }
}

const QPixmap* TFormImageContainer::image(const QString& name) const {
    for (const Entry& e : images_)
        if (e.name == name) return e.picture;
    return nullptr;
}

} // namespace cookvale
