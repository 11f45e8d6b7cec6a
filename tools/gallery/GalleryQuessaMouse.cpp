// Gallery sections of the QuessaMouse pages' widgets: panels, the progress
// track and the firmware update dialog in its states.
#include "Gallery.h"

#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareView.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "platform/Localizer.h"

namespace {

// Each call builds a new entry, so a section can change its own one, as the firmware panel does to
// get an older version. The notes carry the same three lines in Chinese and in English, two with a
// bullet and one without.
FirmwareListModel galleryQuessaEntry()
{
    FirmwareListModel e;
    e.fileName = QStringLiteral("QuessaMouse");
    e.fileVersion = QStringLiteral("1.5");
    e.createdAt = QStringLiteral("2024-05-20 10:31:00");
    e.readme = QStringLiteral("• 优化无线连接稳定性\n• 修复休眠唤醒问题\n其他改进");
    e.readmeEn = QStringLiteral("• More stable wireless link\n• Wake from sleep fixed\nOther improvements");
    e.update_type = 1;
    return e;
}

// Widgets can only be made once a QApplication exists, while this object is constructed at
// namespace scope, so the page has to be built inside the lambda and not beside it.
GallerySection quessaPanels(QStringLiteral("QuessaMouse: panels and progress"), [] {
    auto *page = new GalleryPage(3);
    page->add(QStringLiteral("card"), new QuessaMousePanelView(QStringLiteral("#1D1D1D"), QStringLiteral("#333333"), 14),
              QSize(160, 90));
    page->add(QStringLiteral("notes box"), new QuessaMousePanelView(QStringLiteral("#222222"), QStringLiteral("#222222"), 10),
              QSize(160, 90));
    page->add(QStringLiteral("plain fill"), new QuessaMousePanelView(QStringLiteral("#2B2B2B"), {}, 6), QSize(160, 90));
    for (double ratio : {0.0, 0.5, 1.0}) {
        auto *t = new QuessaMouseProgressTrack;
        t->setRatio(ratio);
        // arg() writes the double in its short form, so the captions read progress 0, progress 0.5
        // and progress 1.
        page->add(QStringLiteral("progress %1").arg(ratio), t, QSize(200, 6));
    }
    return page;
});

GallerySection quessaDialog(QStringLiteral("QuessaMouse: firmware update dialog"), [] {
    auto *page = new GalleryPage(1);
    for (int state = 0; state < 3; ++state) {
        // Every state gets a host of its own, sized before the dialog is built on it. The host,
        // not the dialog, becomes the tile.
        auto *host = new QWidget;
        host->resize(640, 440);
        auto *d = new QuessaMouseFirmwareUpdateDialog(galleryQuessaEntry(), QStringLiteral("V1.2.3"), host);
        d->setFillRatio(0.5);
        if (state == 1)
            d->showSuccess({});
        else if (state == 2)
            d->showFailure(L(QStringLiteral("设备无响应")));
        page->add(state == 0 ? QStringLiteral("updating") : state == 1 ? QStringLiteral("counting down")
                                                                       : QStringLiteral("failed"),
                  host, QSize(640, 440));
    }
    return page;
});

GallerySection quessaFirmwarePanel(QStringLiteral("QuessaMouse: firmware panel"), [] {
    auto *page = new GalleryPage(3);
    // No firmware list is handed over, which leaves this view in the state it has while waiting
    // for one.
    auto *loading = new QuessaMouseFirmwareView;
    loading->setDevice(QStringLiteral("Quessa Mouse"), QStringLiteral("quessaMouse_Home"));
    page->add(QStringLiteral("loading"), loading, QSize(420, 420));
    auto *listed = new QuessaMouseFirmwareView;
    listed->setDevice(QStringLiteral("Quessa Mouse"), QStringLiteral("quessaMouse_Home"));
    // A copy turned into version 1.2, the same number that goes in below as the list's second
    // argument. The newer entry stays at 1.5.
    FirmwareListModel older = galleryQuessaEntry();
    older.fileVersion = QStringLiteral("1.2");
    older.update_type = 0;
    listed->setFirmwareList({galleryQuessaEntry(), older}, 1.2);
    page->add(QStringLiteral("listed over USB"), listed, QSize(420, 420));
    auto *wireless = new QuessaMouseFirmwareView;
    // nullopt stands where the USB tile passes 1.2, so this view gets no version number to go with
    // its list.
    wireless->setFirmwareList({galleryQuessaEntry()}, std::nullopt);
    wireless->setUSBConnected(false);
    page->add(QStringLiteral("listed, wireless"), wireless, QSize(420, 420));
    return page;
});

} // namespace
