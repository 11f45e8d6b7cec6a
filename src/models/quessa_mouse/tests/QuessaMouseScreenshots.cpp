// The QuessaMouse's firmware page, opened from the card's firmware button:
// idle, while a file is written, and after the update.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "kit/KTextButtons.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/QuessaMouseUpdateVC.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareView.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Drives the app's window against emulated devices and saves pictures of the QuessaMouse update
// and firmware views. Two of the tests reach the update page as a user does: plug a device, bring
// its card up, click the firmware button, and take the page from the home page's current child.
// The other two build the firmware panel and the dialog directly over the window from firmware
// records written here, with no device plugged. The device tests dismiss the page before they
// unplug, and settle after each step so that queued work has run before the next one.
TEST_P(Screenshots, QuessaMouseUpdatePage)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("quessa-mouse"));
    h->plug(d);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse));
    QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    // Held weakly, since the home page can close the page by itself once the update has ended. The
    // cast gives null if another kind of page was opened, and the assertion below stops there.
    QPointer<QuessaMouseUpdateVC> page = qobject_cast<QuessaMouseUpdateVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    saveInEveryWindowSize(QStringLiteral("quessa-mouse-update"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quessa.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(96, '\x5A'));
    // Closing flushes the 96 bytes, so the page finds the whole file when it opens the path
    // itself.
    f.close();
    // The file is 96 equal bytes rather than a firmware image, so the manager's image transform is
    // turned off before the update starts. There may be no manager, hence the check.
    if (QuessaMouseDFUManager *dfu = QuessaMouseDFUManager::of())
        dfu->transformRealImage = false;
    bool ended = false;
    // Drawn as the update ends (its queued texts applied): the home page
    // closes the page soon after, when the mouse's old entry goes.
    QObject::connect(page.data(), &LegacyReceiverUpdatePage::updateEnded, page.data(), [&] {
        ended = true;
        // Delivers the calls queued for the objects of this thread without going back to the event
        // loop. Limiting it to MetaCall leaves deferred deletes and paints in the queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        save(h->window(), QStringLiteral("quessa-mouse-update-done"));
    });
    ASSERT_TRUE(page->startUpdateFromFile(path));
    // Waits 200 ms past the page's busy delay, so that the picture shows the running state and not
    // the moment before it.
    h->settle(LegacyReceiverUpdatePage::busyDelayMs + 200);
    save(h->window(), QStringLiteral("quessa-mouse-update-running"));
    // The mouse restarts twice on the way; the page stays until the end.
    for (int i = 0; i < 1200 && !ended; ++i)
        h->settle(100);
    // The loop also stops after 1200 steps of 100 ms, 120 s in all; this tells an update that
    // ended from one that ran into that limit.
    ASSERT_TRUE(ended);
    if (page)
        page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
}

// The update dialog over the home page: running, counting down, failed.
TEST_P(Screenshots, QuessaMouseUpdateDialog)
{
    FirmwareListModel e;
    e.fileName = QStringLiteral("QuessaMouse");
    e.fileVersion = QStringLiteral("1.5");
    e.createdAt = QStringLiteral("2024-05-20 10:31:00");
    e.readme = QStringLiteral("• 优化无线连接稳定性\n• 修复休眠唤醒问题");
    e.readmeEn = QStringLiteral("• More stable wireless link\n• Wake from sleep fixed");
    const char *states[] = {"running", "success", "failed"};
    // A new dialog for each round, so no state carries over: round 0 stays as shown with its bar
    // at half, rounds 1 and 2 move on to success and failure.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(states[i]);
        auto *d = new QuessaMouseFirmwareUpdateDialog(e, QStringLiteral("V1.2.3"), h->window());
        d->show();
        d->setFillRatio(0.5);
        if (i == 1)
            d->showSuccess({});
        else if (i == 2)
            d->showFailure(QStringLiteral("设备无响应"));
        h->settle(0);
        save(h->window(), QStringLiteral("quessa-mouse-update-dialog-") + QString::fromLatin1(states[i]));
        // Removed before the next round, or it would still lie over the window in the next
        // picture.
        delete d;
    }
}

// The firmware panel and the update dialog over the window, as the main
// page's firmware tab shows them: updating, counting down, failed.
TEST_P(Screenshots, QuessaMouseFirmwarePanelAndDialog)
{
    FirmwareListModel newest;
    newest.fileName = QStringLiteral("QuessaMouse");
    newest.fileVersion = QStringLiteral("1.5");
    newest.createdAt = QStringLiteral("2024-05-20 10:31:00");
    newest.readme = QStringLiteral("• 优化无线连接稳定性\n• 修复休眠唤醒问题");
    newest.readmeEn = QStringLiteral("• More stable wireless link\n• Wake from sleep fixed");
    newest.update_type = 1;
    FirmwareListModel older = newest;
    older.fileVersion = QStringLiteral("1.2");
    older.createdAt = QStringLiteral("2024-01-10 09:00:00");

    QWidget *window = h->window();
    auto *panel = new QuessaMouseFirmwareView(window);
    panel->setDevice(QStringLiteral("鼠标"), QStringLiteral("quessaMouse_Home"));
    panel->setGeometry(40, 60, 460, 560);
    // The version passed beside the list, 1.2, is that of the older entry, so the list holds one
    // firmware above it.
    panel->setFirmwareList({newest, older}, 1.2);
    panel->show();
    h->settle();
    save(window, QStringLiteral("quessa-mouse-firmware-panel"));

    const char *states[] = {"updating", "counting-down", "failed"};
    for (int state = 0; state < 3; ++state) {
        auto *dialog = new QuessaMouseFirmwareUpdateDialog(newest, QStringLiteral("V1.2"), window);
        dialog->setFillRatio(state == 0 ? 0.4 : 1.0);
        dialog->show();
        if (state == 1)
            dialog->showSuccess({});
        else if (state == 2)
            dialog->showFailure(QStringLiteral("设备无响应"));
        QCoreApplication::processEvents();
        save(window, QStringLiteral("quessa-mouse-update-dialog-") + QString::fromLatin1(states[state]));
        delete dialog;
    }
    delete panel;
}

TEST_P(Screenshots, QuessaMouseDongleCardAndUpdatePage)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("quessa-mouse-dongle"));
    h->plug(d);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouseDongle));
    h->settle();
    // The linked mouse's battery with the wireless mark.
    EXPECT_EQ(home()->configView->usbImg->imageName(), QStringLiteral("wireless"));
    save(h->window(), QStringLiteral("quessa-mouse-dongle-card"));
    QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    // The dongle's firmware button leads to the same page class as the mouse's own, so the cast is
    // the same as in the first test.
    QPointer<QuessaMouseUpdateVC> page = qobject_cast<QuessaMouseUpdateVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    saveInEveryWindowSize(QStringLiteral("quessa-mouse-dongle-update"));
    page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
}
