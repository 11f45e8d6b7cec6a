// The Tamsk mouse's profile page and its function page's three tabs,
// opened from the mouse's card over the emulated mouse.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "emulator/EmulatedKeyboard.h"
#include "kit/KTextButtons.h"
#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMouseFunctionVC.h"
#include "models/tamsk_mouse/TamskMouseData.h"

#include <QTest>

TEST_P(Screenshots, TamskMousePages)
{
    ModelRegistry::registerPages();
    STamskMouseStruct stored = STamskMouseConfigVC::newProfile(QStringLiteral("Office"));
    // The cache holds two profiles and the mouse gets a third with its own name, so the pictures
    // can tell stored profiles from the one on the device.
    STamskMouseCacheManager::shared().save({stored, STamskMouseConfigVC::newProfile(QStringLiteral("Travel"))});
    EmulatedDevice *d = h->makeDevice(QStringLiteral("tamsk-mouse"));
    ASSERT_NE(d, nullptr);
    STamskMouseStruct held = STamskMouseConfigVC::newProfile(QStringLiteral("Gaming"));
    held.pollrate = 1000;
    held.dpiIndex = 2;
    // The block is set before the mouse is plugged in, so it is already there when the app first
    // sees the device.
    if (auto *k = qobject_cast<EmulatedKeyboard *>(d))
        k->setConfigBlock(held.toBytes());
    // The emulated mouse's ids are added to the existing matching list, which must happen before
    // plug.
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskMouse));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(3000);
    // The page is created by the click, so it is fetched only after settling, and the cast
    // confirms that the right one opened.
    auto *page = qobject_cast<STamskMouseConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    save(h->window(), QStringLiteral("tamsk-mouse-profiles"));

    page->handleCurrentTableClick(true, 0, {}, 0);
    h->settle(2000);
    auto *f = qobject_cast<STamskMouseFunctionVC *>(page->currentChildViewController.data());
    ASSERT_NE(f, nullptr);
    const struct {
        FunctionType tab;
        const char *name;
    } tabs[] = {{FunctionType::mouseKey, "tamsk-mouse-buttons"},
                {FunctionType::mouseInsensitive, "tamsk-mouse-sensitivity"},
                {FunctionType::mouseProperty, "tamsk-mouse-properties"}};
    for (const auto &t : tabs) {
        // The page content and the tab bar's highlight are set separately; both calls are needed
        // for the picture to agree with itself.
        f->selectFunction(t.tab);
        f->topView->showSelected(t.tab);
        h->settle();
        saveInEveryWindowSize(QString::fromLatin1(t.name));
    }
    // Pages close from the innermost outwards, and the mouse is unplugged only once both are gone.
    f->dismiss();
    h->settle(2000);
    page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
    // The cache is shared, so it is emptied to keep these profiles out of later tests.
    STamskMouseCacheManager::shared().save({});
}
