/*
 * Builds the frame the function pages share and swaps their tab pages. The header works in two
 * steps: showTitle() sets the text and the slot picture's visibility, then layoutHeader() places
 * both by what it finds. FunctionTabStack remembers in m_shown the one tab last told it is shown,
 * so that repeated calls do not tell it again and the tab being left hears of it before the new
 * one starts.
 */
#include "gamepad/views/FunctionPageParts.h"

#include <algorithm>

#include "gamepad/views/FunctionTabPage.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace FunctionPage {

namespace {

constexpr int kTopViewTop = 42;
constexpr int kTabHeight = 86;
constexpr int kTabSlot = 100; // the bar's width per tab
constexpr int kTitleLeft = 48;
constexpr int kTitleTop = 152;
constexpr int kTitleHeight = 22;
constexpr int kDetailWidth = 300;
constexpr int kPictureSide = 20;
constexpr int kPictureGap = 10;
constexpr int kContentGap = 48;
constexpr int kBottomMargin = 50;

} // namespace

QRect topViewRect(int pageWidth, int tabCount)
{
    // Four tabs on a page 1000 wide make a bar of 400 starting at 300.
    const int w = kTabSlot * tabCount;
    return QRect((pageWidth - w) / 2, kTopViewTop, w, kTabHeight);
}

QRect contentRect(const QSize &page)
{
    // The top comes to 152 + 22 + 48 = 222, so a page 800 high leaves 528. Pages under 272 high
    // get an empty rectangle rather than a negative height.
    const int top = kTitleTop + kTitleHeight + kContentGap;
    return QRect(0, top, page.width(), std::max(0, page.height() - kBottomMargin - top));
}

QString slotPicture(int row)
{
    if (row < 0 || row > 2)
        return {};
    return QStringLiteral("开启有焦点-%1").arg(row + 1);
}

void setupBackButton(KBackTextImgButton *backBtn)
{
    backBtn->setObjectName(QStringLiteral("functionBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    retranslateBackButton(backBtn);
    backBtn->applyEnabled();
    backBtn->setGeometry(0, 0, 80, 80);
}

void retranslateBackButton(KBackTextImgButton *backBtn)
{
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
}

void showTitle(QLabel *titleLb, bool active)
{
    titleLb->setText(L(active ? QStringLiteral("当前配置") : QStringLiteral("配置名（非当前启用配置)")) + QStringLiteral(":"));
    titleLb->setStyleSheet(active ? QStringLiteral("color: #FFFFFF; background: transparent;")
                                  : QStringLiteral("color: #FFA500; background: transparent;"));
    // The longer title (a stored profile's) widens its label rather than
    // being cut.
    titleLb->resize(std::max(titleLb->width(), titleLb->sizeHint().width()), titleLb->height());
}

void showTitle(QLabel *titleLb, KImageView *picture, bool active, int row)
{
    showTitle(titleLb, active);
    // A stored profile or a row outside 0-2 gives an empty name, which hides the picture below.
    const QString name = active ? slotPicture(row) : QString();
    if (!name.isEmpty())
        picture->setImageName(name);
    picture->setVisible(!name.isEmpty());
}

void layoutHeader(QLabel *titleLb, QLabel *titleDetailLb, KImageView *picture, int titleWidth)
{
    int titleLeft = kTitleLeft;
    if (picture) {
        picture->setGeometry(kTitleLeft, kTitleTop, kPictureSide, kPictureSide);
        // Tests the picture's own flag, since the page itself may not be on screen yet. With the
        // picture the title starts at 48 + 20 + 10 = 78; the name's line stays at 48.
        if (!picture->isHidden())
            titleLeft += kPictureSide + kPictureGap;
    }
    titleLb->setGeometry(titleLeft, kTitleTop, std::max(titleWidth, titleLb->sizeHint().width()), kTitleHeight);
    titleDetailLb->setGeometry(kTitleLeft, kTitleTop + kTitleHeight, kDetailWidth, kTitleHeight);
}

} // namespace FunctionPage

void FunctionTabStack::insert(FunctionType type, FunctionTabPage *page)
{
    // Compared before the map entry is overwritten, while the old tab can still be found;
    // otherwise m_shown would point to a tab no longer in the stack.
    if (m_shown && m_shown == m_pages.value(type))
        m_shown = nullptr;
    page->hide();
    m_pages.insert(type, page);
}

void FunctionTabStack::show(FunctionType type, const QRect &rect, bool onScreen)
{
    FunctionTabPage *current = page(type);
    for (FunctionTabPage *other : std::as_const(m_pages)) {
        if (other == current)
            continue;
        other->hide();
        if (m_shown == other) {
            // Cleared before the call, so isShown() already answers no inside tabHidden().
            m_shown = nullptr;
            other->tabHidden();
        }
    }
    // For a type without a tab the others are hidden all the same and nothing takes their place.
    if (!current)
        return;
    // The tab gets its place before it becomes visible, and tabShown() comes last, when it has its
    // size and lies on top.
    current->setGeometry(rect);
    current->show();
    current->raise();
    // Off screen the tab is only placed; a later call with onScreen set tells it. Calling again
    // for the tab already told, as after a resize, just moves it.
    if (onScreen && m_shown != current) {
        m_shown = current;
        current->tabShown();
    }
}

void FunctionTabStack::hideShown()
{
    // Emptying m_shown first makes a second call do nothing. The tab's widget is not hidden here,
    // and the next show() on screen tells it again.
    if (FunctionTabPage *shown = std::exchange(m_shown, nullptr))
        shown->tabHidden();
}

void FunctionTabStack::refreshAll()
{
    // Hidden tabs are refreshed too, because show() does not refresh the tab it brings up.
    for (FunctionTabPage *page : std::as_const(m_pages))
        page->refreshFromModel();
}
