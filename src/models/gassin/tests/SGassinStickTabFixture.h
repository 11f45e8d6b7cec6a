#pragma once

#include "models/gassin/emulator/EmulatedGassin.h"

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/KSaveGamepadData.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/views/FunctionTabPage.h"

#include <QCoreApplication>

#include <memory>

// The real hub on virtual time with one emulated SGassin as the connected
// controller; the app on the X-input platform, the slot `kSlot` of the
// controller's block in memory, isNeedSync set. The tabs come from the
// "gassin" family's registrations. TearDown puts the shared state back.
class SGassinTabTest : public VirtualTimeTest
{
protected:
    using Request = EmulatedConfigController::Request;
    static constexpr quint16 kWrite = 0x01, kSave = 0x06, kSetMode = 0x40, kGetMode = 0x41;

    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedGassin>>(scheduler, QStringLiteral("sgassin"),
                                                                       DeviceType::S_Gassin);
        gassin = rig->device.get();
        ASSERT_TRUE(gassin);
        setPlatformAndSlot(GamepadMode::xinputMode, 0);
        KSaveKeyData::shared().isNeedSync = true;
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        forget();
    }

    void TearDown() override
    {
        tab.reset();
        scheduler.runUntilIdle();
        rig.reset();
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::none;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.controlNeedStop = false;
        // A macro editor left open keeps the key reports for its recording.
        gm.isRecordMacro = false;
        gm.setOpenGassinKey(false);
        KSaveKeyData::shared().isNeedSync = true;
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        VirtualTimeTest::TearDown();
    }

    // The platform and slot the pages edit, with that slot of the
    // controller's block as the record in memory.
    void setPlatformAndSlot(GamepadMode platform, int slot)
    {
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = platform;
        gm.currentSlot = ConfigSlotState(slot);
        gm.controlNeedStop = false;
        const auto model = SGassinModel::fromBytes(gassin->block());
        ASSERT_TRUE(model.has_value());
        const auto s = model->slotModel(std::min(slot, 2));
        ASSERT_TRUE(s.has_value());
        SGassinConfigData::shared().currentSGassinConfig = *s;
    }

    static SGassinSlotModel &record() { return SGassinConfigData::shared().currentSGassinConfig; }

    // The "gassin" tab of `type` as the function page makes it, shown, past
    // its first second; the traffic so far is forgotten.
    template <typename Page> Page *open(FunctionType type)
    {
        tab.reset(FunctionTabPages::make(QStringLiteral("gassin"), type, nullptr));
        auto *page = qobject_cast<Page *>(tab.get());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->resize(1100, 600);
        page->show();
        page->tabShown();
        wait(1100);
        forget();
        return page;
    }

    void forget()
    {
        gassin->clearRequests();
        gassin->clearCommandLog();
        gassin->clearRumbleTests();
    }

    // Moves time on by `ms`, delivering everything due on the way.
    void wait(qint64 ms)
    {
        const qint64 end = scheduler.now() + ms;
        while (scheduler.now() < end) {
            scheduler.advance(std::min<qint64>(10, end - scheduler.now()));
            QCoreApplication::processEvents();
        }
    }

    QList<Request> requestsOf(quint16 cmd) const
    {
        QList<Request> out;
        for (const Request &r : gassin->requests())
            if (r.cmd == cmd)
                out.append(r);
        return out;
    }

    // A write request as it went out: header and piece.
    static QByteArray packet(const Request &r)
    {
        QByteArray b;
        const auto le16 = [&b](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
        const auto le32 = [&](quint32 v) { le16(quint16(v & 0xFFFF)); le16(quint16(v >> 16)); };
        le16(r.cmd);
        le16(r.cmdParams);
        le16(r.len);
        le16(r.crc);
        le32(r.totalLen);
        le32(r.offset);
        return b + r.payload;
    }

    static QByteArray hex(const char *t) { return QByteArray::fromHex(QByteArray(t).replace(' ', "")); }

    // The controller's key-state answer (buttons, sticks, triggers) to the
    // function page's poll, through the hub to the shown tab.
    void report(quint32 buttons, int l2 = 0, int r2 = 0, int lx = 127, int ly = 127, int rx = 127, int ry = 127)
    {
        QByteArray p(23, '\0');
        for (int i = 0; i < 4; ++i)
            p[i] = char((buttons >> (8 * i)) & 0xFF);
        p[4] = char(lx);
        p[5] = char(ly);
        p[6] = char(rx);
        p[7] = char(ry);
        p[8] = char(r2);
        p[9] = char(l2);
        p[22] = 9;
        gassin->sendKeyState(p);
        wait(20);
    }

    std::unique_ptr<EmulatedControllerHub<EmulatedGassin>> rig;
    EmulatedGassin *gassin = nullptr;
    std::unique_ptr<FunctionTabPage> tab;
};
