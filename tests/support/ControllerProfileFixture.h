#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/DrawnMessage.h"
#include "support/TestSupport.h"

#include "device/GamepadManager.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "platform/Settings.h"

#include <QApplication>

#include <memory>

// A controller put beside a model's own, with the page its card opens.
struct SecondController {
    const char *emulator;
    DeviceType kind;
    const char *page;
};

// The shared rig of the controller profile-page tests, parameterised by a
// small per-model traits struct:
//
//   struct Traits {
//       using Emulator = EmulatedX;            // the emulated controller
//       using Page = XConfigVC;                // the profile page (page fixture only)
//       static constexpr const char *emulator = "x";     // its registered name
//       static constexpr DeviceType kind = DeviceType::X;
//       static constexpr const char *storePrefix = "XCacheManager_";
//       static void prepare() {}               // shared state after the rig is up
//       static void restore() {}               // shared state after the rig is gone
//   };
//
// The real hub on virtual time with one emulated controller; the model's
// stored profiles are cleared around each test and every toast is kept.
template <typename Traits>
class ControllerProfileFixture : public VirtualTimeTest
{
protected:
    using Emulator = typename Traits::Emulator;

    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        clearStore();
        rig = std::make_unique<EmulatedControllerHub<Emulator>>(scheduler, QString::fromLatin1(Traits::emulator),
                                                                 Traits::kind);
        device = rig->device.get();
        hub = rig->hub.get();
        ASSERT_TRUE(device);
        Traits::prepare();
        QObject::connect(Hud::shared(), &Hud::toastShown, &context, [this](const QString &text) {
            toasts << text;
            expectToastDrawn(text);
        });
    }

    void TearDown() override
    {
        setOverlayHost(nullptr);
        Hud::shared()->hideLoading();
        scheduler.runUntilIdle();
        rig.reset();
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        Traits::restore();
        clearStore();
        VirtualTimeTest::TearDown();
    }

    static void clearStore()
    {
        const auto settings = Settings::open();
        const QString prefix = QString::fromLatin1(Traits::storePrefix);
        for (const QString &key : settings->allKeys())
            if (key.startsWith(prefix))
                settings->remove(key);
        settings->sync();
    }

    // Runs virtual time until nothing is due, then the posted events.
    void settle()
    {
        scheduler.runUntilIdle();
        QApplication::processEvents();
    }

    // The header commands the program wrote to the controller, in order.
    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const QByteArray &r : device->outputReports())
            if (r.size() >= 4 && quint8(r.at(0)) == 0x81 && quint8(r.at(1)) == 0x04)
                out << quint16(quint8(r.at(2)) | (quint8(r.at(3)) << 8));
        return out;
    }

    QObject context;
    std::unique_ptr<EmulatedControllerHub<Emulator>> rig;
    Emulator *device = nullptr;
    DeviceHub *hub = nullptr;
    QStringList toasts;
};

// The same rig with the model's profile page: shown at 1100x720 as the
// overlay host, its back action counted.
template <typename Traits>
class ControllerProfilePageFixture : public ControllerProfileFixture<Traits>
{
protected:
    using Page = typename Traits::Page;

    void TearDown() override
    {
        page.reset();
        ControllerProfileFixture<Traits>::TearDown();
    }

    // Shows the page (made if there is none) and lets its first read run.
    void open()
    {
        if (!page)
            page = std::make_unique<Page>();
        page->resize(1100, 720);
        setOverlayHost(page.get());
        page->dismissHandler = [this] { ++dismissed; };
        page->show();
        this->settle();
    }

    // For pages whose menus are titled entries: the index of `title` in the
    // open menu, or -1.
    int indexOf(const QString &title) const
    {
        for (int i = 0; i < page->popTb->datas.size(); ++i)
            if (page->popTb->datas.at(i).first == title)
                return i;
        return -1;
    }
    // Chooses the entry titled `title` of a slot's / a stored row's menu.
    void chooseCurrent(int row, const QString &title)
    {
        page->showCurrentMenu(row);
        const int i = indexOf(title);
        ASSERT_GE(i, 0) << title.toStdString();
        page->handleCurrentMenu(i);
    }
    void chooseStored(int row, const QString &title)
    {
        page->showListMenu(row);
        const int i = indexOf(title);
        ASSERT_GE(i, 0) << title.toStdString();
        page->handleListMenu(row, i);
    }

    std::unique_ptr<Page> page;
    int dismissed = 0;
};
