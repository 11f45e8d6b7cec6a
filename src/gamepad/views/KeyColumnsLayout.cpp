#include "gamepad/views/KeyColumnsLayout.h"

#include "kit/LineViews.h"

#include <algorithm>

namespace {

constexpr int kSideButtonGap = 26;
constexpr int kSideButtonCentre = 70;
constexpr int kKeyColumnGap = 72;
// The design's label columns lie 296 left and right of the middle; its
// y coordinates start 217 above the view's top.
constexpr int kColumnOffset = 296;
constexpr double kDesignTop = 217;
constexpr double kDesignRight = 836;
// The margin below the side buttons in the height the layout is drawn
// for; a shorter tab moves everything up by at most kMaxLift and keeps the
// side buttons inside.
constexpr int kDesignMargin = 8;
constexpr int kMaxLift = 34;

} // namespace

KeyColumnsLayout::KeyColumnsLayout(QSize tab, int centreX, QSize pictureSize, int pictureTop)
    : m_tab(tab), m_centre(centreX)
{
    const int designHeight = pictureTop + pictureSize.height() + kSideButtonGap + sideButtonHeight + kDesignMargin;
    // Lifted no further than to kDesignMargin below the tab's top.
    const int maxLift = std::clamp(pictureTop - kDesignMargin, 0, kMaxLift);
    m_lift = std::clamp(tab.height() - designHeight, -maxLift, 0);
    m_picture = QRect(centreX - pictureSize.width() / 2, pictureTop + m_lift, pictureSize.width(), pictureSize.height());
    m_buttonTop = std::max(std::min(m_picture.bottom() + 1 + kSideButtonGap, tab.height() - sideButtonHeight - 2),
                           m_picture.bottom() + 1);
    m_height = std::max(tab.height(), m_buttonTop + sideButtonHeight + kDesignMargin);
}

QRect KeyColumnsLayout::frontButton() const
{
    return {m_centre - kSideButtonCentre - sideButtonWidth / 2, m_buttonTop, sideButtonWidth, sideButtonHeight};
}

QRect KeyColumnsLayout::backButton() const
{
    return {m_centre + kSideButtonCentre - sideButtonWidth / 2, m_buttonTop, sideButtonWidth, sideButtonHeight};
}

QRect KeyColumnsLayout::keyRect(const KeyConfigInfo &config, bool left) const
{
    const double y1 = config.k1.y() - (kDesignTop - m_lift);
    const int x = left ? m_picture.left() - kKeyColumnGap - keySize : m_picture.right() + 1 + kKeyColumnGap;
    return {x, int(y1) - keySize / 2, keySize, keySize};
}

void KeyColumnsLayout::placeLine(KLineView *line, const KeyConfigInfo &config, bool left) const
{
    const double top = kDesignTop - m_lift;
    const double shift = left ? m_centre - kColumnOffset : m_centre + kColumnOffset - kDesignRight;
    const auto point = [&](QPointF p) {
        return QPointF(p.x() > 0 ? p.x() + shift : p.x(), p.y() != 0 ? p.y() - top : 0);
    };
    line->setGeometry(0, 0, m_tab.width(), m_height);
    line->k1 = QPointF(left ? m_centre - kColumnOffset : m_centre + kColumnOffset, config.k1.y() - top);
    line->k2 = QPointF(config.k2.x() + shift, config.k2.y() - top);
    line->k3 = point(config.k3);
    line->k4 = point(config.k4);
    line->update();
}
