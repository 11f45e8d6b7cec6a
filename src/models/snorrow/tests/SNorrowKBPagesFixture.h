#pragma once

// The SNorrow keyboard's pages opened from the running shell's carousel for
// the emulated keyboard ("norrow-keyboard"), over the real hub.

#include "app/ShellHarness.h"
#include "support/KeyboardProfileFixture.h"

#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/ByteWriter.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "keyboard/KeyboardStores.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"

#include <QTest>

// The stored profiles and the toasts are KeyboardProfileFixture's.
class SNorrowPagesTest : public KeyboardProfileFixture<VirtualTimeTest, &KeyboardProfileStore::sNorrow>
{
protected:
    void SetUp() override
    {
        KeyboardProfileFixture::SetUp();
        ModelRegistry::registerPages();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
        keyboard = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("norrow-keyboard")));
        ASSERT_NE(keyboard, nullptr);
        toasts.clear(); // only what the test makes is said
    }
    void TearDown() override
    {
        h.reset();
        KeyboardProfileFixture::TearDown();
    }

    void plug()
    {
        h->plug(keyboard);
        h->settle(2000);
    }
    // Shows the keyboard's card and clicks `button` of it; the page opened.
    template <typename Page>
    Page *openFromCard(KTextImgButton *RootConfigView::*button)
    {
        const qsizetype entry = h->carousel().indexOf(DeviceType::S_NorrowKeyBoard);
        if (entry < 0)
            return nullptr;
        h->home()->currentIndex = int(entry);
        h->home()->syncConnectedDeviceKind();
        h->home()->reloadDevices();
        h->settle();
        QTest::mouseClick(h->home()->configView->*button, Qt::LeftButton);
        h->settle(2000);
        return qobject_cast<Page *>(h->home()->currentChildViewController.data());
    }

    // The keyboard packets the keyboard received, in order.
    QList<EmulatedSNorrowKeyboard::Packet> packets() const
    {
        QList<EmulatedSNorrowKeyboard::Packet> out;
        for (const QByteArray &r : keyboard->outputReports())
            if (const auto p = keyboard->packetOf(r))
                out.append(*p);
        return out;
    }
    QList<EmulatedSNorrowKeyboard::Packet> packetsOf(quint8 cmd) const
    {
        QList<EmulatedSNorrowKeyboard::Packet> out;
        for (const auto &p : packets())
            if (p.cmd == cmd)
                out.append(p);
        return out;
    }

    // A 64-byte accessory record of the Quorl key block.
    static QByteArray accessory(quint32 uuid, quint8 deviceType, quint8 keyCount, quint8 connected)
    {
        ByteWriter w;
        w.u32(0x20200902);
        w.u32(uuid);
        w.zeros(4);
        w.u8(deviceType);
        w.u8(keyCount);
        w.u8(connected);
        w.u8(0);
        w.zeros(48);
        return w.result();
    }

    std::unique_ptr<ShellHarness> h;
    EmulatedSNorrowKeyboard *keyboard = nullptr;
};
