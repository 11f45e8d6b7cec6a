#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "platform/Settings.h"

#include <QApplication>

#include <memory>

// The real hub on virtual time with one emulated S_Gassin; the stored
// profiles and the shared controller state are cleared around each test.
class SGassinProfileFixture : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        clearStore();
        rig = std::make_unique<EmulatedControllerHub<EmulatedGassin>>(scheduler, QStringLiteral("sgassin"),
                                                                       DeviceType::S_Gassin);
        gassin = rig->device.get();
        ASSERT_TRUE(gassin);
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::xinputMode;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.setOpenGassinKey(false);
        KSaveKeyData::shared().isNeedSync = true;
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        QObject::connect(Hud::shared(), &Hud::toastShown, &context, [this](const QString &text) { toasts << text; });
    }

    void TearDown() override
    {
        setOverlayHost(nullptr);
        Hud::shared()->hideLoading();
        scheduler.runUntilIdle();
        rig.reset();
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::none;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.controlNeedStop = false;
        gm.setOpenGassinKey(false);
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        SGassinConfigData::shared().sgassinModel = SGassinModel::defaultModel();
        clearStore();
        VirtualTimeTest::TearDown();
    }

    static void clearStore()
    {
        const auto settings = Settings::open();
        for (const QString &key : settings->allKeys())
            if (key.startsWith(QStringLiteral("SGassinCacheManager_")))
                settings->remove(key);
        settings->sync();
    }

    void settle()
    {
        scheduler.runUntilIdle();
        QApplication::processEvents();
    }

    // The commands of the output reports the controller got, in order.
    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const QByteArray &r : gassin->outputReports())
            if (r.size() >= 4 && quint8(r.at(0)) == 0x81 && quint8(r.at(1)) == 0x04)
                out << quint16(quint8(r.at(2)) | (quint8(r.at(3)) << 8));
        return out;
    }

    static SGassinSlotModel profile(const QString &name, quint8 stickStart = 17)
    {
        SGassinSlotModel p = SGassinSlotModel::defaultModel();
        p.flag = recordTag;
        p.fileName = ConfigFileName::fromText(name);
        p.joystick.range[0].startValue = stickStart;
        return p;
    }

    QObject context;
    std::unique_ptr<EmulatedControllerHub<EmulatedGassin>> rig;
    EmulatedGassin *gassin = nullptr;
    QStringList toasts;
};
