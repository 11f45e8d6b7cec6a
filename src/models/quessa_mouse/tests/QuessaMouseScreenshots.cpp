// The QuessaMouse's firmware page, opened from the card's firmware button:
// idle, while a file is written, and after the update.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "kit/KTextButtons.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/QuessaMouseUpdateVC.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

TEST_P(Screenshots, QuessaMouseUpdatePage)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("quessa-mouse"));
    h->plug(d);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse));
    QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    auto *page = qobject_cast<QuessaMouseUpdateVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    save(h->window(), QStringLiteral("quessa-mouse-update"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quessa.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(96, '\x5A'));
    f.close();
    if (QuessaMouseDFUManager *dfu = QuessaMouseDFUManager::of())
        dfu->transformRealImage = false;
    bool ended = false;
    QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, page, [&ended] { ended = true; });
    ASSERT_TRUE(page->startUpdateFromFile(path));
    h->settle(LegacyReceiverUpdatePage::busyDelayMs + 200);
    save(h->window(), QStringLiteral("quessa-mouse-update-running"));
    for (int i = 0; i < 120 && !ended; ++i)
        h->settle(1000);
    h->settle();
    ASSERT_TRUE(ended);
    save(h->window(), QStringLiteral("quessa-mouse-update-done"));
    page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
}
