// The QuessaMouse's own pages, opened from the card's configuration button:
// each tab of the main page, a running button test, and the mapping page's
// three tabs (with a button picked on the first).

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "kit/KTextButtons.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/QuessaMouseMappingVC.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMouseTestView.h"

#include <QTest>

TEST_P(Screenshots, QuessaMousePages)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    auto *mouse = static_cast<EmulatedQuessaMouse *>(h->makeDevice(QStringLiteral("quessa-mouse")));
    // A remapped middle button and a disabled back button show on the tiles.
    mouse->mappings.insert(0x0003, QByteArray::fromHex("04" "0004"));
    mouse->mappings.insert(0x0004, QByteArray::fromHex("00"));
    h->plug(mouse);
    h->settle();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle();
    QPointer<QuessaMouseMainVC> page = qobject_cast<QuessaMouseMainVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    const char *tabs[] = {"config", "firmware", "macro", "test", "settings"};
    for (int t = 0; t < 5; ++t) {
        page->selectTab(t);
        h->settle();
        save(h->window(), QStringLiteral("quessa-mouse-main-") + QString::fromLatin1(tabs[t]));
    }

    // A running test: left pressed, a wheel tick, a DPI change, left let go.
    page->selectTab(QuessaMouseMainVC::testTab);
    page->testView->beginTesting();
    h->settle();
    mouse->notify(0x04, QByteArray::fromHex("02000000"));
    h->settle(50);
    mouse->notify(0x04, QByteArray::fromHex("02000100"));
    h->settle(30);
    mouse->notify(0x01, QByteArray::fromHex("020640064000"));
    h->settle(200);
    mouse->notify(0x04, QByteArray::fromHex("00000000"));
    h->settle(10);
    mouse->notify(0x04, QByteArray::fromHex("08000000"));
    h->settle(10);
    save(h->window(), QStringLiteral("quessa-mouse-main-test-running"));
    EXPECT_GE(page->testView->recordPanel->grid->records().size(), 4);
    page->selectTab(QuessaMouseMainVC::configTab);
    EXPECT_FALSE(page->testView->monitor->isRunning());
    h->settle();

    // The mapping page from the picture.
    page->openMappingPage();
    h->settle();
    QPointer<QuessaMouseMappingVC> mapping = qobject_cast<QuessaMouseMappingVC *>(page->currentChildViewController.data());
    ASSERT_NE(mapping, nullptr);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping"));
    mapping->selectKeyView(mapping->keyLayoutManager.tileOf(3));
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-keys"));
    mapping->categoryTapped(0);
    mapping->setComboEnabled(true);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-letters-combo"));
    mapping->setCurrentTab(QuessaMouseMappingVC::sensitivityTab);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-sensitivity"));
    mapping->setCurrentTab(QuessaMouseMappingVC::performanceTab);
    h->settle();
    save(h->window(), QStringLiteral("quessa-mouse-mapping-performance"));
    mapping->dismiss();
    h->settle();
    EXPECT_EQ(page->currentChildViewController.data(), nullptr);
    page->dismiss();
    h->settle();
    h->unplug(mouse);
    h->settle();
}
