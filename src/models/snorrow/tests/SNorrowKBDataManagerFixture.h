#pragma once

#include "device/DeviceHub.h"
#include "support/HubTest.h"

#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardPacket.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <gtest/gtest.h>

// The emulated SNorrow keyboard on the real hub, with the keyboard's reply
// hub registered for its reports.
class SNorrowHubTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        keyboard = plug(std::make_unique<EmulatedSNorrowKeyboard>(record(0x203A)));
        ASSERT_EQ(kind(), DeviceType::S_NorrowKeyBoard);
        // The shell gives the hub the shown entry's device object.
        hub.connectedPavlinKBDevice =
            hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.first().connectedPavlinDevice.data());
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        data = SNorrowKBDataManager::of(&hub);
        ASSERT_TRUE(data);
        keyboard->clearRecorded();
    }
    void TearDown() override
    {
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        HubTest::TearDown();
    }

    // Runs virtual time until nothing is due (at most `ms`).
    void settle(qint64 ms = 60000) { scheduler.runUntilIdle(ms); }

    // Every packet the keyboard received, without the 81 04 prefix and the
    // zero padding after `keep` bytes (0: the header and its len bytes).
    QList<QByteArray> packets(int keep = 0) const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            QByteArray p = r.mid(2);
            const int n = keep > 0 ? keep : 8 + (p.size() > 2 ? quint8(p.at(2)) : 0);
            out.append(p.left(n));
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
    // The keyboard refuses `cmd` (error reply) or, when `silent`, never answers it.
    void fault(quint8 cmd, bool silent)
    {
        if (silent)
            keyboard->ignoreCommand(cmd);
        else
            keyboard->failCommand(cmd);
    }
    void clearFault(quint8 cmd)
    {
        keyboard->failCommand(cmd, false);
        keyboard->ignoreCommand(cmd, false);
    }
    static QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

    EmulatedSNorrowKeyboard *keyboard = nullptr;
    SNorrowKBDataManager *data = nullptr;
};
