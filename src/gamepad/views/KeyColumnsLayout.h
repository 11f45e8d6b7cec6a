#pragma once

#include "gamepad/ControllerKeyCatalogue.h"

#include <QRect>
#include <QSize>

class KLineView;

// Where a controller picture, the two columns of key pictures beside it and
// their connector lines lie on a tab. The mapping tab and the macro tab lay
// their pictures out with it, so both show the keys in the same places at
// every size of the tab.
//
// The key table's line points are design coordinates: the key columns' line
// ends at x 0 (left) and 836 (right), y 217 above the picture's top at its
// usual place (84 below the tab's top). A tab shorter than the picture and
// its side buttons lifts the picture by at most 34 (never above 8 from its
// top) and scrolls the rest; keys and lines never leave their design
// places relative to the picture, so no key lies on another and no line
// reaches out of the tab.
class KeyColumnsLayout
{
public:
    static constexpr int keySize = 40;
    static constexpr int sideButtonWidth = 96;
    static constexpr int sideButtonHeight = 32;

    // `tab` is the tab's size, `centreX` the picture's centre on it.
    KeyColumnsLayout(QSize tab, int centreX, QSize pictureSize, int pictureTop = 84);

    QRect picture() const { return m_picture; }
    // The front and back buttons under the picture.
    QRect frontButton() const;
    QRect backButton() const;
    // The whole layout's height (at least the tab's): the connector lines
    // cover it, also what lies below a short tab.
    int height() const { return m_height; }

    // A key's picture in its column.
    QRect keyRect(const KeyConfigInfo &config, bool left) const;
    // Places `line` (a child of the tab) from the key's column to its key
    // on the picture.
    void placeLine(KLineView *line, const KeyConfigInfo &config, bool left) const;

private:
    QSize m_tab;
    int m_centre;
    QRect m_picture;
    int m_lift = 0;
    int m_buttonTop = 0;
    int m_height = 0;
};
