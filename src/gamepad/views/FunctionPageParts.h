#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QMap>
#include <QRect>
#include <QString>

class FunctionTabPage;
class KBackTextImgButton;
class KImageView;
class QLabel;

// The parts every controller function page builds the same way: its
// geometry, its back button, its header and the stack of tab pages it
// swaps. Each page keeps its own framing (which tabs, which poll, what
// back and a language change do) and calls these for the rest.
namespace FunctionPage {

// The tab bar: 86 high, 42 from the top, 100 wide per tab, centred.
QRect topViewRect(int pageWidth, int tabCount);
// Where the tab shown goes: the page's width, from below the header to
// 50 above the bottom.
QRect contentRect(const QSize &page);

// The slot picture of a profile row ("开启有焦点-n" for rows 0-2, which
// are the controller's slots 1-3), empty for any other row.
QString slotPicture(int row);

// Names the back button "functionBack", gives it its picture and text and
// puts it in the top-left corner, 80 x 80.
void setupBackButton(KBackTextImgButton *backBtn);
// Sets the back button's text and accessible name in the current language.
void retranslateBackButton(KBackTextImgButton *backBtn);

// The header's first line: white "当前配置:" for one of the controller's
// slots (`active`), orange "配置名（非当前启用配置):" for a stored profile.
void showTitle(QLabel *titleLb, bool active);
// The same, and the slot picture of `row` in front of it for an active
// profile (hidden otherwise).
void showTitle(QLabel *titleLb, KImageView *picture, bool active, int row);
// Lays the header out from (48, 152): the title `titleWidth` wide, 22
// high, moved right of the slot picture while that is shown (`picture`
// may be null), and the profile's name below it, 300 wide.
void layoutHeader(QLabel *titleLb, QLabel *titleDetailLb, KImageView *picture, int titleWidth);

} // namespace FunctionPage

// The tab pages of a function page, by type, and which of them was last
// told it is shown. The page makes its tabs once and only swaps them.
class FunctionTabStack
{
public:
    // Adds the tab of `type` hidden (a tab replaced stops being the shown one).
    void insert(FunctionType type, FunctionTabPage *page);
    FunctionTabPage *page(FunctionType type) const { return m_pages.value(type); }
    const QMap<FunctionType, FunctionTabPage *> &pages() const { return m_pages; }
    FunctionTabPage *shown() const { return m_shown; }
    // Whether the tab of `type` is the one last told it is shown.
    bool isShown(FunctionType type) const { return m_shown && m_shown == page(type); }

    // Hides every other tab (telling the shown one it is hidden), then puts
    // the tab of `type` in `rect`, shows and raises it, and, when the page
    // is on screen (`onScreen`), tells it it is shown unless it was already.
    void show(FunctionType type, const QRect &rect, bool onScreen);
    // Tells the shown tab it is hidden and forgets it.
    void hideShown();
    // Forgets the shown tab without telling it (the page comes on screen
    // again and tells it afresh).
    void forgetShown() { m_shown = nullptr; }
    // Every tab shows the current profile again.
    void refreshAll();

private:
    QMap<FunctionType, FunctionTabPage *> m_pages;
    FunctionTabPage *m_shown = nullptr;
};
