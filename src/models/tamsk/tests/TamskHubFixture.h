#pragma once

#include "support/HubTest.h"

#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardPacket.h"
#include "models/tamsk/TamskDataManagers.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"

#include <gtest/gtest.h>

// An emulated Tamsk device (the keyboard unless a test plugs another) on the
// real hub, with the family's reply hubs attached as the shell attaches them.
class TamskHubTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
    }
    void TearDown() override
    {
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        HubTest::TearDown();
    }

    // Plugs `device`, gives the hub its device object and attaches the hubs.
    EmulatedSNorrowKeyboard *plugTamsk(std::unique_ptr<EmulatedSNorrowKeyboard> device, DeviceType expected)
    {
        EmulatedSNorrowKeyboard *d = plug(std::move(device));
        EXPECT_EQ(kind(), expected);
        hub.connectedPavlinKBDevice =
            hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.first().connectedPavlinDevice.data());
        EXPECT_TRUE(hub.connectedPavlinKBDevice);
        STamskDataManager::attach(hub);
        d->clearRecorded();
        return d;
    }

    void settle(qint64 ms = 60000) { scheduler.runUntilIdle(ms); }

    // The packets `device` received behind its two prefix bytes: the header
    // and its len bytes.
    static QList<QByteArray> packetsOf(const EmulatedDevice *device)
    {
        QList<QByteArray> out;
        for (const QByteArray &r : device->outputReports()) {
            const QByteArray p = r.mid(2);
            out.append(p.left(8 + (p.size() > 2 ? quint8(p.at(2)) : 0)));
        }
        return out;
    }
    static QList<PavlinHeader> headersOf(const EmulatedDevice *device)
    {
        QList<PavlinHeader> out;
        for (const QByteArray &r : device->outputReports())
            out.append(*PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8)));
        return out;
    }
    static QByteArray hex(const char *text) { return QByteArray::fromHex(text); }
};
