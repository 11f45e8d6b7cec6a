/*
 * Plugs an emulated keyboard into the hub before each test and resets the shared singletons, which
 * would otherwise carry key, macro and profile state from one test to the next. Tests move virtual
 * time with advance(), then check what the keyboard was sent through packets() and headersOf().
 */
#pragma once

#include "support/HubTest.h"
#include "device/KeyboardHeld.h"

#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardPacket.h"
#include "macro/MacroDataManager.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include <QApplication>

// The Pavlin keyboard with its macro flash on USB behind the real hub, the
// keyboard's shared state reset.
class PavlinKeyboardTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        keyboard = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(record(0x2028)));
        ASSERT_EQ(kind(), DeviceType::PavlinKeyBoard);
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        KeyBoardType::shared().type = PavlinType::K_UK;
        KSaveKeyData &data = KSaveKeyData::shared();
        KeyboardHeld::shownProfile(&hub) = {};
        data.currentPavlinKbConfig = {};
        KData::shared().keyCode = 0;
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        KeyClass::shared().isSymbol = false;
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::PavlinKb);
        // Whatever was sent during set-up is dropped, so a test counts from zero.
        keyboard->clearRecorded();
    }

    // The packets the keyboard received (after 81 04): the header, and for
    // writes the `len` data bytes.
    QList<QByteArray> packets() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            const QByteArray p = r.mid(2);
            const quint8 cmd = quint8(p.at(0));
            const bool carriesData = cmd == 0x01 || cmd == 0x06 || cmd == 0x0E || cmd == 0xA3 || cmd == 0xA4;
            // Byte 2 is the length: a 0x01 write of 3 bytes gives 11 bytes here, while a 0x02 read
            // stays at 8, its length being what it asks for.
            out.append(p.left(8 + (carriesData ? quint8(p.at(2)) : 0)));
        }
        return out;
    }
    QList<PavlinHeader> headersOf(quint8 cmd) const
    {
        QList<PavlinHeader> out;
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) == cmd)
                out.append(*PavlinHeader::fromBytes(p));
        return out;
    }
    void advance(int ms)
    {
        scheduler.advance(ms);
        // Events posted by the timers just run are delivered only now.
        QApplication::processEvents();
    }
    static QByteArray pattern(qsizetype n, int seed = 3)
    {
        QByteArray b(n, '\0');
        // With seed 3 the bytes run 3, 10, 17; 7 is odd, so they repeat only after 256.
        for (qsizetype i = 0; i < n; ++i)
            b[i] = char((i * 7 + seed) & 0xFF);
        return b;
    }

    // Not owned: plug() took the unique_ptr.
    EmulatedPavlinFlashKeyboard *keyboard = nullptr;
};
