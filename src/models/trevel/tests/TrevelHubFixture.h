#pragma once

#include "device/DeviceHub.h"
#include "support/HubTest.h"

#include "device/KData.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardPacket.h"
#include "models/trevel/KeyBoardTrevelDataConfigManager.h"
#include "models/trevel/KeyBoardTrevelDataManager.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include <gtest/gtest.h>

// The emulated Trevel keyboard on the real hub, with the Trevel reply hub
// registered for its reports.
class TrevelHubTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        keyboard = plug(std::make_unique<EmulatedTrevelKeyboard>(record(0xA002)));
        ASSERT_EQ(kind(), DeviceType::S_TrevelKeyboard);
        // The shell gives the hub the shown entry's device object.
        hub.connectedPavlinKBDevice =
            hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.first().connectedPavlinDevice.data());
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        data = KeyBoardTrevelDataManager::of(&hub);
        ASSERT_TRUE(data);
        config = KeyBoardTrevelDataConfigManager::of(data);
        keyboard->clearRecorded();
    }
    void TearDown() override
    {
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        HubTest::TearDown();
    }

    void settle(qint64 ms = 60000) { scheduler.runUntilIdle(ms); }

    // Every packet the keyboard received, after its two prefix bytes, cut
    // after the header and its len bytes.
    QList<QByteArray> packets() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            const QByteArray p = r.mid(2);
            out.append(p.left(8 + (p.size() > 2 ? quint8(p.at(2)) : 0)));
        }
        return out;
    }
    QList<PavlinHeader> headers() const
    {
        QList<PavlinHeader> out;
        for (const QByteArray &r : keyboard->outputReports())
            out.append(*PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8)));
        return out;
    }
    // The headers of one command, in order.
    QList<PavlinHeader> headersOf(quint8 cmd) const
    {
        QList<PavlinHeader> out;
        for (const PavlinHeader &h : headers())
            if (h.cmd == cmd)
                out.append(h);
        return out;
    }
    static QByteArray pattern(int n)
    {
        QByteArray out(n, '\0');
        for (int i = 0; i < n; ++i)
            out[i] = char((i * 7 + i / 251) & 0xFF);
        return out;
    }
    static QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

    EmulatedTrevelKeyboard *keyboard = nullptr;
    KeyBoardTrevelDataManager *data = nullptr;
    KeyBoardTrevelDataConfigManager *config = nullptr;
};
