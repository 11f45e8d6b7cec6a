// The mouse's firmware page, opened from the card's firmware button, for
// the wired mouse and for its receiver.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "kit/KTextButtons.h"
#include "app/RootConfigView.h"
#include "models/mouse/MouseUpdateVC.h"

#include <QTest>

TEST_P(Screenshots, MouseUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"mouse", DeviceType::Mouse, "mouse-update"},
                          {"mouse-receiver", DeviceType::MouseAdapter, "mouse-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle();
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<MouseUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        save(h->window(), QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}
