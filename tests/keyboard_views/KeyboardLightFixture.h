#pragma once

#include "support/HubTest.h"
#include "device/KeyboardHeld.h"

#include "emulator/EmulatedKeyboard.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/views/KeyboardCallbacks.h"

#include <QApplication>
#include <QWidget>

// The Pavlin keyboard on USB behind the real hub, with the keyboard
// profiles reset; the light views under test sit in a shown host window.
class KeyboardLightTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        keyboard = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
        ASSERT_EQ(kind(), DeviceType::PavlinKeyBoard);
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        KeyBoardType::shared().type = PavlinType::K_Xbox;
        KSaveKeyData &data = KSaveKeyData::shared();
        data.isNeedSync = true;
        KeyboardHeld::shownProfile(&hub) = {};
        data.currentPavlinKbConfig = {};
        host.resize(1200, 700);
        keyboard->clearRecorded();
    }
    void TearDown() override
    {
        KeyboardCallbacks::lightKeysChosenHandler = {};
        HubTest::TearDown();
    }

    // The packets the keyboard received (after 81 04): the key-report
    // switch as its two bytes, every other command as its header, writes
    // with their `len` data bytes.
    QList<QByteArray> packets() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            const QByteArray p = r.mid(2);
            const quint8 cmd = quint8(p.at(0));
            const bool carriesData = cmd == 0x01 || cmd == 0x0E || cmd == 0xA6 || cmd == 0xA8;
            out.append(p.left(cmd == 0x08 ? 2 : 8 + (carriesData ? quint8(p.at(2)) : 0)));
        }
        return out;
    }
    // The packets of one command.
    QList<QByteArray> packetsOf(quint8 cmd) const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) == cmd)
                out.append(p);
        return out;
    }
    QList<quint8> commands() const
    {
        QList<quint8> out;
        for (const QByteArray &p : packets())
            out.append(quint8(p.at(0)));
        return out;
    }
    void advance(int ms)
    {
        scheduler.advance(ms);
        QApplication::processEvents();
    }

    EmulatedKeyboard *keyboard = nullptr;
    QWidget host;
};
