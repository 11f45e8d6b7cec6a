// Gallery sections of the QuessaMouse kit's menus and dialogs: the popup
// menu in both looks, and the confirm dialog over a page.
#include "Gallery.h"

#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMousePopupMenuView.h"

namespace {

QWidget *openPopupOn(int style, int width, std::optional<int> selected, const QList<QuessaMousePopupMenuView::Item> &list)
{
    auto *host = new QWidget;
    host->resize(width + 40, QuessaMousePopupMenuView::preferredSizeFor(int(list.size()), style, width).height() + 60);
    auto *anchor = new QWidget(host);
    anchor->setGeometry(20, 10, width, 24);
    auto *popup = new QuessaMousePopupMenuView(list, selected, style, width);
    popup->anchorView = anchor;
    popup->showBelow(host, false, 6);
    return host;
}

GallerySection quessaPopups(QStringLiteral("QuessaMouse: popup menus"), [] {
    auto *page = new GalleryPage(3);
    QList<QuessaMousePopupMenuView::Item> sleep;
    for (const char *t : {"1 分钟", "5 分钟", "10 分钟", "30 分钟"})
        sleep.append({QString::fromUtf8(t), std::nullopt, std::nullopt});
    page->add(QStringLiteral("filled, selected 1"), openPopupOn(1, 112, 1, sleep));
    QList<QuessaMousePopupMenuView::Item> buttons = {{QStringLiteral("左键"), QStringLiteral("keyboard"), std::nullopt},
                                                     {QStringLiteral("右键"), QStringLiteral("keyboard"), std::nullopt},
                                                     {QStringLiteral("中键"), std::nullopt, std::nullopt}};
    page->add(QStringLiteral("plain with symbols"), openPopupOn(0, 130, std::nullopt, buttons));
    page->add(QStringLiteral("empty"), openPopupOn(1, 84, std::nullopt, {}));
    return page;
});

GallerySection quessaConfirm(QStringLiteral("QuessaMouse: confirm dialog"), [] {
    auto *page = new GalleryPage(1);
    auto *host = new QWidget;
    host->resize(700, 320);
    auto *d = new QuessaMouseConfirmDialog(QStringLiteral("恢复出厂设置"), QStringLiteral("请谨慎进行操作"),
                                           QStringLiteral("鼠标的所有设置将恢复为出厂状态"));
    d->present(host);
    page->add(QStringLiteral("restore factory settings"), host, QSize(700, 320));
    return page;
});

} // namespace
