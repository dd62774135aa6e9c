// SPDX-License-Identifier: MIT
#include "dialogs/Templatedialog.h"

#include "controls/GraphicButton.h"
#include "controls/buttonfactory.h"
#include "controls/skinpalette.h"
#include "dialogs/Imagecontainer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace cookvale {

using controls::skinButton;
namespace skin = controls::skin;

namespace {

constexpr int kFrame = 4;
constexpr int kTitleHeight = 21;
constexpr int kButton = 48;
constexpr int kButtonMargin = 6;
constexpr int kGrip = 8; // how far in from the edge a press resizes a resizable dialog

// The sizes the user gave the resizable dialogs, by object name, and the file that keeps them.
struct KeptSizes {
    QString path;
    QHash<QString, QSize> sizes;
};

KeptSizes& keptSizes() {
    static KeptSizes kept;
    return kept;
}

// One line a dialog: its object name, width and height, separated by blanks.
QHash<QString, QSize> readSizes(const QString& path) {
    QHash<QString, QSize> sizes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return sizes;
    while (!file.atEnd()) {
        const QStringList parts =
            QString::fromUtf8(file.readLine(512)).trimmed().split(' ', Qt::SkipEmptyParts);
        if (parts.size() != 3) continue;
        bool okW = false;
        bool okH = false;
        const int w = parts[1].toInt(&okW);
        const int h = parts[2].toInt(&okH);
        if (okW && okH && w > 0 && h > 0) sizes.insert(parts[0], QSize(w, h));
    }
    return sizes;
}

// Whole or not at all; a size that cannot be kept is no reason to bother the user.
void writeSizes(const KeptSizes& kept) {
    if (kept.path.isEmpty() || !QDir().mkpath(QFileInfo(kept.path).absolutePath())) return;
    QSaveFile file(kept.path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QStringList names = kept.sizes.keys();
    names.sort();
    for (const QString& name : names) {
        const QSize s = kept.sizes.value(name);
        file.write(QStringLiteral("%1 %2 %3\n").arg(name).arg(s.width()).arg(s.height()).toUtf8());
    }
    file.commit();
}

// The window a dialog being shown opens over: the modal dialog that is open (a wizard opening
// its own small dialogs), else the active window.
QWidget* currentOpener(const QWidget* dialog) {
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w != dialog && w->isVisible()) return w->window();
    return nullptr;
}

// A strip of the frame: a soft vertical or horizontal gradient of the dialog blue.
QWidget* frameStrip(QWidget* parent, const char* name, bool horizontal) {
    auto* w = new QFrame(parent);
    w->setObjectName(name);
    w->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:%2, y2:%3, "
                                    "stop:0 %4, stop:1 %5); }")
                         .arg(QLatin1String(name))
                         .arg(horizontal ? 0 : 1)
                         .arg(horizontal ? 1 : 0)
                         .arg(skin::kFrameLight.name(), skin::kDialogBlue.name()));
    return w;
}

} // namespace

TFormTemplateDialog::TFormTemplateDialog(const TFormImageContainer& images, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      WindowDrag(static_cast<QWidget&>(*this)), images_(images) {
    setObjectName("FormTemplateDialog");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kDialogBlue);
    setPalette(pal);

    Panel1 = frameStrip(this, "Panel1", false);
    Panel2 = frameStrip(this, "Panel2", false);
    Image7 = frameStrip(this, "Image7", true);
    Image8 = frameStrip(this, "Image8", true);

    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    Panel3->setStyleSheet("#Panel3 { background: " + skin::kPanelNavy.name() + "; }");

    Panel4 = new QFrame(Panel3);
    Panel4->setObjectName("Panel4");
    Panel4->setStyleSheet("#Panel4 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                          "stop:0 rgb(30, 98, 208), stop:1 " +
                          skin::kTitleBlue.name() + "); }");
    lblDialogTitle = new QLabel(Panel4);
    lblDialogTitle->setObjectName("lblDialogTitle");
    QFont titleFont = lblDialogTitle->font();
    titleFont.setBold(true);
    lblDialogTitle->setFont(titleFont);
    // White on the title's blue reads at better than 5:1; the navy it was drawn in did not.
    lblDialogTitle->setStyleSheet("color: white;");
    ButtonExit = skinButton(Panel4, "ButtonExit", images.ImgExitNormal, images.ImgExitDown,
                            images.ImgExitOver, QString());
    ButtonExit->setFocusPolicy(Qt::NoFocus); // Escape does what it does

    Bevel1 = new QFrame(Panel3);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setStyleSheet("#Bevel1 { background: " + skin::kFrameLight.name() +
                          "; border: none; }");

    client_ = new QWidget(Panel3);
    client_->setObjectName("ClientArea");

    BtnCancel = skinButton(Panel3, "BtnCancel", images.ImgCancelUp, images.ImgCancelDown,
                           images.ImgCancelOver, "Cancel");
    BtnOk = skinButton(Panel3, "BtnOk", images.ImgOkUp, images.ImgOkDown, images.ImgOkOver, "Ok");
    BtnOk->OnClick = [this] { BtnOkClick(); };
    BtnCancel->OnClick = [this] { BtnCancelClick(); };
    ButtonExit->OnClick = [this] { BtnCancelClick(); };

    // The whole frame drags the window; the images of the bottom strip are not part of it. The
    // client area is the client panel's own free space, so it drags too; the controls a
    // dialog places on it do not.
    for (QObject* part :
         {static_cast<QObject*>(this), static_cast<QObject*>(Panel1), static_cast<QObject*>(Image7),
          static_cast<QObject*>(Image8), static_cast<QObject*>(Panel2),
          static_cast<QObject*>(Panel3), static_cast<QObject*>(Panel4),
          static_cast<QObject*>(lblDialogTitle), static_cast<QObject*>(client_)})
        part->installEventFilter(this);

    resize(360, 240);
}

void TFormTemplateDialog::keepSizesIn(const QString& path) {
    KeptSizes& kept = keptSizes();
    kept.path = path;
    kept.sizes = path.isEmpty() ? QHash<QString, QSize>() : readSizes(path);
}

void TFormTemplateDialog::setResizable(bool resizable) {
    resizable_ = resizable;
    setMinimumSize(resizable ? size() : QSize(0, 0));
    for (QWidget* part : {Panel1, Panel2, Image7, Image8, Panel3})
        part->setMouseTracking(resizable);
    setMouseTracking(resizable);
}

Qt::Edges TFormTemplateDialog::edgesAt(QPoint pos) const {
    Qt::Edges edges;
    if (!resizable_ || isMaximized()) return edges;
    if (pos.x() < kGrip) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kGrip) edges |= Qt::RightEdge;
    if (pos.y() < kFrame) edges |= Qt::TopEdge; // the title bar below it drags
    if (pos.y() >= height() - kGrip) edges |= Qt::BottomEdge;
    return edges;
}

void TFormTemplateDialog::setVisible(bool visible) {
    if (visible && !isVisible()) {
        if (resizable_ && !sizeRestored_) {
            // The kept size, once a run: afterwards the dialog keeps the size it has.
            sizeRestored_ = true;
            const QSize kept = keptSizes().sizes.value(objectName());
            if (kept.isValid()) resize(kept.expandedTo(minimumSize()));
        }
        placeOverOpener();
    }
    if (!visible && isVisible()) keepSize();
    QDialog::setVisible(visible);
}

void TFormTemplateDialog::placeOverOpener() {
    QWidget* opener = currentOpener(this);
    if (!opener && parentWidget()) opener = parentWidget()->window();
    opener_ = opener;
    // The window system keeps a dialog above the window it belongs to; that is the one it
    // opened over, not the main window that owns every dialog.
    create();
    if (opener && opener->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(opener->windowHandle());

    QPoint at;
    if (placedByUser_) {
        at = userPlace_;
    } else if (opener) {
        at = opener->geometry().center() - QPoint(width() / 2, height() / 2);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        at = screen->availableGeometry().center() - QPoint(width() / 2, height() / 2);
    }
    // Never off the desktop: the title bar must stay where the user can take it.
    const QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect desk = screen->availableGeometry();
        at.setX(std::clamp(at.x(), desk.left(), std::max(desk.left(), desk.right() + 1 - width())));
        at.setY(std::clamp(at.y(), desk.top(), std::max(desk.top(), desk.bottom() + 1 - height())));
    }
    // An explicit position each time: left to itself, a window manager places a window that
    // asks for none wherever its own rule says (a corner of the screen, say).
    move(at);
}

void TFormTemplateDialog::keepSize() {
    if (!resizable_) return;
    KeptSizes& kept = keptSizes();
    if (kept.sizes.value(objectName()) == size()) return;
    kept.sizes.insert(objectName(), size());
    writeSizes(kept);
}

void TFormTemplateDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    buttonsLastInTabOrder();
    // A dialog opens on its first control, never on OK or Cancel, where Enter or Space would
    // close it unasked. (Qt leaves the buttons first after the dialog in the focus ring when
    // the widget before them takes the focus: Tab still walks them last, but the window's
    // first focus would go to Cancel.) A dialog that focuses a box of its own does so after.
    QWidget* now = focusWidget();
    if (now && now != BtnOk && now != BtnCancel && now->isVisibleTo(this)) return;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w == BtnOk || w == BtnCancel || w->window() != this) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TFormTemplateDialog::buttonsLastInTabOrder() {
    // The chain is a ring through the dialog itself; the widget before the dialog is the last.
    QWidget* last = previousInFocusChain();
    while (last && last != this && (last == BtnOk || last == BtnCancel))
        last = last->previousInFocusChain();
    if (!last || last == this) return;
    setTabOrder(last, BtnCancel);
    setTabOrder(BtnCancel, BtnOk);
}

void TFormTemplateDialog::setTitle(const QString& title) {
    lblDialogTitle->setText(title);
    setWindowTitle(title);
}

void TFormTemplateDialog::CloseCancel() {
    PendingResult = mrCancel;
    closeByCommand();
}

void TFormTemplateDialog::CloseOk() {
    PendingResult = mrOk;
    closeByCommand();
}

void TFormTemplateDialog::closeByCommand() {
    closing_ = true;
    close();
    closing_ = false;
}

void TFormTemplateDialog::BtnOkClick() {
    CloseOk();
}

void TFormTemplateDialog::BtnCancelClick() {
    CloseCancel();
}

void TFormTemplateDialog::done(int r) {
    PendingResult = r == mrOk ? mrOk : mrCancel;
    QDialog::done(PendingResult);
}

void TFormTemplateDialog::reject() {
    CloseCancel();
}

void TFormTemplateDialog::closeEvent(QCloseEvent* e) {
    // A close that is neither CloseOk nor CloseCancel (the window system's close button,
    // Alt+F4) counts as Cancel, even after an earlier OK: only OK may make the caller apply
    // what the dialog changed.
    if (!closing_) PendingResult = mrCancel;
    if (!CanClose()) {
        e->ignore();
        return;
    }
    e->accept();
    QDialog::done(PendingResult);
}

void TFormTemplateDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        CloseCancel();
        e->accept();
        return;
    }
    // Enter must not reach QDialog's default-button logic: each dialog says what Enter does.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFormTemplateDialog::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // Qt hands a mouse event that a control leaves unhandled on to its parent. Only a
        // press on the frame part itself starts a drag, not one that came up from a control
        // inside it (a label of the client area); and an event handled here goes no further,
        // or each frame part it passed through would move the window again. Later moves come
        // to the pressed part (it holds the mouse), wherever they are.
        auto* part = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::MouseButtonPress &&
            part->childAt(static_cast<QMouseEvent*>(e)->position().toPoint()))
            break;
        frameMouse(watched, e);
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

void TFormTemplateDialog::frameMouse(QObject* watched, QEvent* e) {
    const auto* m = static_cast<QMouseEvent*>(e);
    const QPointF pos = m->position();
    const QPoint global = m->globalPosition().toPoint();
    const Qt::Edges edges = edgesAt(mapFromGlobal(global));
    auto* part = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::MouseButtonPress) {
        if (m->button() == Qt::LeftButton && edges) {
            // The window system resizes with its own feedback where it offers that.
            if (windowHandle() && windowHandle()->startSystemResize(edges)) return;
            resizing_.begin(edges, global, geometry());
            return;
        }
        dragBegin(pos);
    } else if (e->type() == QEvent::MouseMove) {
        if (resizing_) {
            resizeTo(global);
            return;
        }
        if (!Dragging && !(m->buttons() & Qt::LeftButton)) {
            // The pointer over the frame says what a press there would do.
            if (edges)
                part->setCursor(controls::edgeCursor(edges));
            else
                part->unsetCursor();
            return;
        }
        const QPoint before = this->pos();
        dragTo(pos);
        if (this->pos() != before) {
            placedByUser_ = true;
            userPlace_ = this->pos();
        }
    } else {
        resizing_.end();
        dragEnd();
    }
}

void TFormTemplateDialog::resizeTo(QPoint global) {
    const QRect g = resizing_.to(global, minimumSize());
    setGeometry(g);
    if (g.topLeft() != resizing_.start.topLeft()) {
        placedByUser_ = true;
        userPlace_ = g.topLeft();
    }
}

void TFormTemplateDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int w = width();
    const int h = height();
    Panel1->setGeometry(0, 0, w, kFrame);
    Panel2->setGeometry(0, h - kFrame, w, kFrame);
    Image7->setGeometry(0, kFrame, kFrame, h - 2 * kFrame);
    Image8->setGeometry(w - kFrame, kFrame, kFrame, h - 2 * kFrame);
    const int cw = w - 2 * kFrame;
    const int ch = h - 2 * kFrame;
    Panel3->setGeometry(kFrame, kFrame, cw, ch);
    Panel4->setGeometry(0, 0, cw, kTitleHeight);
    ButtonExit->move(cw - ButtonExit->width() - 1, (kTitleHeight - ButtonExit->height()) / 2);
    lblDialogTitle->setGeometry(6, 0, cw - ButtonExit->width() - 12, kTitleHeight);
    Bevel1->setGeometry(0, kTitleHeight, cw, 1);
    client_->setGeometry(0, kTitleHeight + 1, cw, ch - kTitleHeight - 1);
    const int by = ch - kButton - kButtonMargin;
    BtnOk->move(cw - kButton - kButtonMargin, by);
    BtnCancel->move(cw - 2 * kButton - 2 * kButtonMargin, by);
    BtnCancel->raise();
    BtnOk->raise();
}

} // namespace cookvale
