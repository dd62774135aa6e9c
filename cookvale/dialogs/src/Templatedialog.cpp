// SPDX-License-Identifier: MIT
#include "dialogs/Templatedialog.h"

#include "controls/GraphicButton.h"
#include "controls/buttonfactory.h"
#include "controls/skinpalette.h"
#include "dialogs/Imagecontainer.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace cookvale {

using controls::skinButton;
namespace skin = controls::skin;

namespace {

constexpr int kFrame = 4;
constexpr int kTitleHeight = 21;
constexpr int kButton = 48;
constexpr int kButtonMargin = 6;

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

void TFormTemplateDialog::frameMouse(QObject*, QEvent* e) {
    const QPointF pos = static_cast<QMouseEvent*>(e)->position();
    if (e->type() == QEvent::MouseButtonPress)
        dragBegin(pos);
    else if (e->type() == QEvent::MouseMove)
        dragTo(pos);
    else
        dragEnd();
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
