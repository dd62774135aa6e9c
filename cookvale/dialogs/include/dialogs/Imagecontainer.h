// SPDX-License-Identifier: MIT
// The skin: every picture a skinned button shows, drawn once in code at start-up and kept
// here for the program's lifetime. Buttons borrow the pictures by address and never own them.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace cookvale {

class TFormImageContainer : public QWidget {
public:
    // Pictures are drawn at the given device pixel ratio (the screen's, by default) so they
    // stay crisp; each picture's device-independent size is its stated size.
    explicit TFormImageContainer(qreal devicePixelRatio = 0);

    // Window caption buttons.
    QPixmap ImgMinNormal, ImgMinDown, ImgMinOver; // 19 x 19
    QPixmap ImgMaxNormal, ImgMaxDown, ImgMaxOver; // 20 x 19
    QPixmap ImgExitNormal;                        // 19 x 19
    QPixmap ImgExitDown, ImgExitOver;             // 20 x 19
    // Main window tabs, 106 x 31.
    QPixmap btnTabUp, btnTabDown;
    // Main window toolbar, 32 x 32.
    QPixmap ImgCreate32Up, ImgCreate32Down, ImgCreate32Over;
    QPixmap ImgEdit32Up, ImgEdit32Down, ImgEdit32Over;
    QPixmap ImgDelete32Up, ImgDelete32Down, ImgDelete32Over;
    QPixmap ImgSave32Up, ImgSave32Down, ImgSave32Over;
    QPixmap ImgViewHTML32Up, ImgViewHTML32Down, ImgViewHTML32Over;
    QPixmap ImgLoad32Up, ImgLoad32Down, ImgLoad32Over;
    // Dialog buttons, 48 x 48.
    QPixmap ImgAddUp, ImgAddDown, ImgAddOver;
    QPixmap ImgRemoveUp, ImgRemoveDown, ImgRemoveOver;
    QPixmap ImgCreateUp, ImgCreateDown, ImgCreateOver;
    QPixmap ImgDeleteUp, ImgDeleteDown, ImgDeleteOver;
    QPixmap ImgEditUp, ImgEditDown, ImgEditOver;
    QPixmap ImgOkUp, ImgOkDown, ImgOkOver;
    QPixmap ImgCancelUp, ImgCancelDown, ImgCancelOver;
    QPixmap ImgCalcUp, ImgCalcDown, ImgCalcOver;
    QPixmap ImgSearchUp, ImgSearchDown, ImgSearchOver;
    QPixmap ImgPrevUp, ImgPrevDown, ImgPrevOver;
    QPixmap ImgNextUp, ImgNextDown, ImgNextOver;
    QPixmap ImgLinkUp, imgLinkDown, ImgLinkOver;

    struct Entry {
        QString name;
        const QPixmap* picture;
    };
    // Every picture with its name, in the order above.
    const std::vector<Entry>& images() const { return images_; }
    const QPixmap* image(const QString& name) const; // nullptr for an unknown name

private:
    std::vector<Entry> images_;
};

} // namespace cookvale
