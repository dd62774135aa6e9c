// SPDX-License-Identifier: MIT
// The base of every dialog: a frameless skinned frame with a title bar and close button,
// OK and Cancel, the result rule, Escape, and dragging the window by its frame.
#pragma once

#include "controls/edgeresize.h"
#include "controls/windowdrag.h"

#include <QDialog>
#include <QPointer>
#include <QRect>

class QFrame;
class QLabel;
class TGraphicButton;

namespace cookvale {

class TFormImageContainer;

class TFormTemplateDialog : public QDialog, public controls::WindowDrag {
    Q_OBJECT
public:
    enum Result { mrOk = 1, mrCancel = 2 };

    explicit TFormTemplateDialog(const TFormImageContainer& images, QWidget* owner = nullptr);

    // The result the dialog returns when it closes; Cancel until CloseOk sets it, and kept
    // between openings.
    int PendingResult = mrCancel;

    void CloseCancel();
    void CloseOk();
    // OK: a dialog that checks its input overrides this and calls CloseOk when it is complete.
    virtual void BtnOkClick();
    void BtnCancelClick();

    void setTitle(const QString& title);
    // Where a dialog places its own controls: the client panel under the title bar. The
    // OK and Cancel buttons sit at its bottom right, above anything placed there.
    QWidget* clientArea() const { return client_; }

    // Named parts of the frame.
    QWidget* Panel1 = nullptr; // top frame strip
    QWidget* Panel2 = nullptr; // bottom frame strip
    QWidget* Panel3 = nullptr; // client panel (title bar + content)
    QWidget* Panel4 = nullptr; // title bar
    QWidget* Image7 = nullptr; // left frame strip
    QWidget* Image8 = nullptr; // right frame strip
    QLabel* lblDialogTitle = nullptr;
    QFrame* Bevel1 = nullptr;
    TGraphicButton* ButtonExit = nullptr;
    TGraphicButton* BtnOk = nullptr;
    TGraphicButton* BtnCancel = nullptr;

    const TFormImageContainer& images() const { return images_; }

    // A dialog the user may resize by its frame; its smallest size is the size it has now.
    // The size the user gave it is kept (see keepSizesIn) and comes back at the next opening.
    void setResizable(bool resizable);
    bool resizable() const { return resizable_; }
    // Where every resizable dialog keeps its size between runs (a line per dialog); an empty
    // path keeps nothing. Read at once, written as a dialog closes.
    static void keepSizesIn(const QString& path);

    // The window the dialog opened over last: it opens centred on that window each time,
    // unless the user moved it while it was open (then it comes back where the user put it).
    QWidget* opener() const { return opener_; }
    bool placedByUser() const { return placedByUser_; }

    // The frame edges a press at pos (in the dialog's coordinates) resizes; none when the
    // dialog is not resizable or pos is not on the frame.
    Qt::Edges edgesAt(QPoint pos) const;

    // Every close, from the buttons or the window system, ends with PendingResult.
    void done(int r) override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // The close query: a dialog may refuse to close (it stays open; a later CloseCancel
    // still closes it when this allows it).
    virtual bool CanClose() { return true; }

    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void frameMouse(QObject* watched, QEvent* e);
    void closeByCommand();
    void placeOverOpener();
    void resizeTo(QPoint global);
    void keepSize();
    // OK and Cancel come last when Tab walks the dialog, after whatever the dialog added.
    void buttonsLastInTabOrder();

    const TFormImageContainer& images_;
    QWidget* client_ = nullptr;
    bool closing_ = false; // inside CloseOk or CloseCancel
    bool resizable_ = false;
    bool sizeRestored_ = false;
    bool placedByUser_ = false;
    QPointer<QWidget> opener_;
    QPoint userPlace_;
    controls::EdgeResize resizing_;
};

} // namespace cookvale
