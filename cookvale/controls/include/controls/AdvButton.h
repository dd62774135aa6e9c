// SPDX-License-Identifier: MIT
// The tab button of the main window's tab strip: two faces with a centred caption and the
// group behaviour of a speed button (one Down button per GroupIndex among its siblings).
#pragma once

#include "controls/SkinButton.h"

class TAdvButton : public controls::SkinButton {
    Q_OBJECT
public:
    // A FontOver change repaints at once.
    explicit TAdvButton(QWidget* parent = nullptr);
    ~TAdvButton() override;

    // Image is the face of a Down tab and sets the size; ImageDown the face of the others.
    // ImageOver is kept but never drawn.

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

    // Font is the font of a tab that is Down or under the mouse; FontOver that of the others.
    // textOrigin() comes from the last paint with an Image.

protected:
    void paintEvent(QPaintEvent* e) override;
    void leftButtonUp(bool click) override;

private:
    void paintFace();
    void releaseSiblings();

    QString m_caption;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    bool m_down = false;
};
