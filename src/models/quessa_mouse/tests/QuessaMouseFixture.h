#pragma once

#include "support/HubTest.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"

#include "kit/StoreNotice.h"

#include <QApplication>

// The QuessaMouse (its emulator: both identities on the matching list)
// behind the real hub, with its engine, store and update.
class QuessaMouseTest : public HubTest
{
public:
    void SetUp() override
    {
        HubTest::SetUp();
        StoreNotice::resetForTesting();
        auto list = backend.matchingList();
        list.append({AppConfig::makerVendorId(), EmulatedQuessaMouse::bootProductId});
        backend.setMatchingList(list);
        mouse = plug(std::make_unique<EmulatedQuessaMouse>(false));
        engine = QuessaMouseDataManager::of(&hub);
        store = QuessaMouseDeviceStore::of(&hub);
        dfu = QuessaMouseDFUManager::of(&hub);
        mouse->clearRecorded();
    }

    void advance(int ms)
    {
        scheduler.advance(ms);
        QApplication::processEvents();
    }
    // Plugs a second mouse beside the fixture's; its device object.
    std::shared_ptr<PavlinKBDevice> plugSecondMouse(EmulatedQuessaMouse **emulated = nullptr)
    {
        const std::shared_ptr<PavlinKBDevice> first = hub.connectedPavlinKBDevice;
        EmulatedQuessaMouse *m = plug(std::make_unique<EmulatedQuessaMouse>(false));
        if (emulated)
            *emulated = m;
        std::shared_ptr<PavlinKBDevice> second;
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (auto d = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()); d && d != first)
                second = d;
        return second;
    }
    // Runs until nothing is due for `ms` (the engine idle and no timer near).
    void settle(int ms = 60000) { advance(ms); }

    // The packets the mouse received (64 bytes each).
    QList<QByteArray> packets() const { return mouse->packets(); }
    QList<quint16> commands() const { return mouse->commands(); }
    static int mouseEntries()
    {
        int n = 0;
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            n += e.device == DeviceType::S_QuessaMouse;
        return n;
    }
    static QByteArray pattern(qsizetype n, int seed = 3)
    {
        QByteArray b(n, '\0');
        for (qsizetype i = 0; i < n; ++i)
            b[i] = char((i * 7 + seed) & 0xFF);
        return b;
    }

    EmulatedQuessaMouse *mouse = nullptr;
    QuessaMouseDataManager *engine = nullptr;
    QuessaMouseDeviceStore *store = nullptr;
    QuessaMouseDFUManager *dfu = nullptr;
};
