// The Tamsk keyboard's profile page and the Tamsk firmware page for the
// keyboard, the mouse and the adapter, opened from their cards.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "device/KeyboardMapping.h"
#include "emulator/EmulatedKeyboard.h"
#include "kit/KTextButtons.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/STamskKeyBoardUpdateVC.h"

#include <QTest>

namespace {

// Plugs `emulator` (the Tamsk line is off the shell's default device list).
EmulatedDevice *plugTamsk(ShellHarness &h, const char *emulator)
{
    EmulatedDevice *d = h.makeDevice(QString::fromLatin1(emulator));
    if (!d)
        return nullptr;
    auto list = h.backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h.backend.setMatchingList(list);
    h.plug(d);
    h.settle(2000);
    return d;
}

} // namespace

TEST_P(Screenshots, TamskProfilePage)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = plugTamsk(*h, "tamsk-keyboard");
    ASSERT_NE(d, nullptr);
    if (auto *k = qobject_cast<EmulatedKeyboard *>(d))
        k->setConfigBlock(STamskConfigVC::newProfile(QStringLiteral("Gaming")).toBytes());
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskKB));
    QTest::mouseClick(home()->configView->configBtn1, Qt::LeftButton);
    h->settle(2000);
    auto *page = qobject_cast<STamskConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    save(h->window(), QStringLiteral("tamsk-profiles"));
    page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
}

TEST_P(Screenshots, TamskUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"tamsk-keyboard", DeviceType::S_TamskKB, "tamsk-keyboard-update"},
                          {"tamsk-mouse", DeviceType::S_TamskMouse, "tamsk-mouse-update"},
                          {"tamsk-adapter", DeviceType::S_TamskKBAdapter, "tamsk-adapter-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = plugTamsk(*h, c.emulator);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<STamskKeyBoardUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        save(h->window(), QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}
