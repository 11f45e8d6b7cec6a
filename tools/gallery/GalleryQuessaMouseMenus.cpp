// Gallery sections of the QuessaMouse kit's menus and dialogs: the popup
// menu in both looks, the confirm dialog over a page, the dropdowns in
// their three styles, the page header, the settings row and the tab look.
#include "Gallery.h"

#include <QPushButton>

#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

#include "platform/Localizer.h"

namespace {

// Returns the host, with the popup opened below an anchor inside it. The host is 40 wider than the
// menu, which leaves 20 on both sides: a width of 112 gives a host of 152 with the anchor from 20
// to 132. The anchor ends at 10 + 24 = 34, so of the 60 added to the preferred height 26 remain
// for the gap and the space below.
QWidget *openPopupOn(int style, int width, std::optional<int> selected, const QList<QuessaMousePopupMenuView::Item> &list)
{
    auto *host = new QWidget;
    host->resize(width + 40, QuessaMousePopupMenuView::preferredSizeFor(int(list.size()), style, width).height() + 60);
    auto *anchor = new QWidget(host);
    anchor->setGeometry(20, 10, width, 24);
    auto *popup = new QuessaMousePopupMenuView(list, selected, style, width);
    // The anchor has to be set before showBelow(), which is told the host but not the anchor.
    popup->anchorView = anchor;
    popup->showBelow(host, false, 6);
    return host;
}

GallerySection quessaPopups(QStringLiteral("QuessaMouse: popup menus"), [] {
    auto *page = new GalleryPage(3);
    QList<QuessaMousePopupMenuView::Item> sleep;
    for (const char *t : {"1 分钟", "5 分钟", "10 分钟", "30 分钟"})
        sleep.append({L(QString::fromUtf8(t)), std::nullopt, std::nullopt});
    QWidget *filled = openPopupOn(1, 112, 1, sleep);
    // The tile takes the size of the host, which already follows from the number of entries.
    page->add(QStringLiteral("filled, selected 1"), filled, filled->size());
    // The third entry has no symbol, so rows with and without one stand in the same menu.
    QList<QuessaMousePopupMenuView::Item> buttons = {{L(QStringLiteral("主键")), QStringLiteral("keyboard"), std::nullopt},
                                                     {L(QStringLiteral("次键")), QStringLiteral("keyboard"), std::nullopt},
                                                     {L(QStringLiteral("中键")), std::nullopt, std::nullopt}};
    QWidget *plain = openPopupOn(0, 130, std::nullopt, buttons);
    page->add(QStringLiteral("plain with symbols"), plain, plain->size());
    // With no entries preferredSizeFor() is asked about 0 rows, and the host becomes 60 higher
    // than its answer.
    QWidget *empty = openPopupOn(1, 84, std::nullopt, {});
    page->add(QStringLiteral("empty"), empty, empty->size());
    return page;
});

GallerySection quessaConfirm(QStringLiteral("QuessaMouse: confirm dialog"), [] {
    auto *page = new GalleryPage(1);
    auto *host = new QWidget;
    host->resize(700, 320);
    auto *d = new QuessaMouseConfirmDialog(L(QStringLiteral("恢复出厂设置")), L(QStringLiteral("请谨慎进行操作")),
                                           L(QStringLiteral("确定要恢复出厂设置吗？此操作会清除当前所有设置")));
    // The host has its size before present() puts the dialog over it, and the host is what becomes
    // the tile.
    d->present(host);
    page->add(QStringLiteral("restore factory settings"), host, QSize(700, 320));
    return page;
});

GallerySection quessaDropdowns(QStringLiteral("QuessaMouse: dropdowns, header, rows and tabs"), [] {
    auto *page = new GalleryPage(3);
    using Style = QuessaMouseDropdownButton::Style;
    const struct {
        const char *caption;
        Style style;
    } styles[] = {{"with stepper", Style::withStepper},
                  {"with value pill", Style::withValuePill},
                  {"with chevron", Style::withChevron}};
    for (const auto &s : styles) {
        auto *d = new QuessaMouseDropdownButton(s.style);
        d->titles = {L(QStringLiteral("10 分钟")), L(QStringLiteral("单次")), L(QStringLiteral("长按执行"))};
        // Every style shows another of the three titles: the stepper index 0, the value pill 1 and
        // the chevron 2. The titles must be in place before an index into them is chosen.
        d->select(s.style == Style::withStepper ? 0 : s.style == Style::withValuePill ? 1 : 2);
        page->add(QString::fromLatin1(s.caption), d, d->preferredSize());
    }
    auto *header = new QuessaMousePageHeaderView(L(QStringLiteral("设置")), QStringLiteral("setting_sys"));
    auto *accessory = new QuessaMouseDropdownButton(Style::withStepper);
    accessory->titles = {L(QStringLiteral("5 分钟"))};
    // With a single title, 0 is the one index that fits.
    accessory->select(0);
    header->setAccessory(accessory);
    page->add(QStringLiteral("header with accessory"), header, QSize(360, 32));
    auto *row = new QuessaMouseSettingRowView;
    row->titleLabel->setText(L(QStringLiteral("恢复出厂设置")));
    page->add(QStringLiteral("setting row"), row, QSize(300, 48));
    // The tabs sit in a plain parent without a layout, from 0 to 80 and from 88 to 168. That is a
    // gap of 8, inside a tile of 170.
    auto *tabs = new QWidget;
    auto *home = new QPushButton(tabs);
    auto *dpi = new QPushButton(tabs);
    styleQuessaMouseTabButton(home, L(QStringLiteral("主页")), true);
    styleQuessaMouseTabButton(dpi, L(QStringLiteral("灵敏度")), false);
    home->setGeometry(0, 0, 80, 34);
    dpi->setGeometry(88, 0, 80, 34);
    page->add(QStringLiteral("tabs: selected, not"), tabs, QSize(170, 34));
    auto *picture = new QuessaMouseClickableImageView;
    picture->setImageName(QStringLiteral("quessaMouse_Home"));
    // The handler is empty, so a click in the gallery leads nowhere.
    picture->setClickHandler([] {});
    page->add(QStringLiteral("clickable picture"), picture, QSize(60, 100));
    page->add(QStringLiteral("inner box"), makeQuessaMouseBox(12), QSize(160, 60));
    return page;
});

} // namespace
