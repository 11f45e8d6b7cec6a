#pragma once

// The screenshots of the pages built on BlockTransportUpdatePage: each case
// plugs its emulator, opens the page from the card's firmware button,
// saves it and closes it again.

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/ShellHarness.h"
#include "emulator/EmulatedDevice.h"
#include "kit/KTextButtons.h"
#include "models/brindle/BrindleUpdateVC.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

struct BlockUpdateShot {
    const char *emulator;
    DeviceType kind;
    const char *name;
};

inline void shootBlockUpdatePages(ShellHarness &h, const QList<BlockUpdateShot> &shots,
                                  const std::function<void(QWidget *, const QString &)> &save)
{
    ModelRegistry::registerPages();
    // The families' groups are hidden in release builds; the launcher and
    // this test attach them.
    h.showHiddenDevices();
    for (const BlockUpdateShot &c : shots) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h.makeDevice(QString::fromLatin1(c.emulator));
        h.plug(d);
        h.settle(2000);
        ASSERT_TRUE(h.showOnCarousel(c.kind));
        QTest::mouseClick(h.home()->configView->upgradeBtn, Qt::LeftButton);
        h.settle();
        auto *page = qobject_cast<BlockTransportUpdatePage *>(h.home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->titleLb->text().isEmpty());
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        save(page, QString::fromLatin1(c.name));
        page->dismiss();
        h.settle();
        h.unplug(d);
        h.settle();
    }
}
