#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"

#include <gtest/gtest.h>

#include <memory>

// The real hub on virtual time with one emulated PlinketPro, its reports
// going to a transport of the test's own, and a configuration manager on
// that transport. The app starts on the Switch platform, slot 0.
class PlinketProHubTest : public VirtualTimeTest
{
public:
    VirtualScheduler &clock() { return scheduler; }

    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedPlinketPro>>(scheduler, QStringLiteral("plinketpro"),
                                                                           DeviceType::S_PlinketPro);
        hub = rig->hub.get();
        pro = rig->device.get();
        ASSERT_TRUE(pro);
        transport = std::make_unique<PlinketProDataManager>();
        transport->setHub(hub);
        hub->registerDataManager(DataManagerFamily::PlinketPro,
                                 [t = transport.get()](const QByteArray &r) { t->handleInputReport(r); });
        config = std::make_unique<PlinketProConfigManager>(transport.get());
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        PlinketProConfigData::shared().currentPlinketProConfig = PlinketProSingleModel::defaultModel();
        scheduler.runUntilIdle();
        pro->clearRecorded();
    }

    void TearDown() override
    {
        if (!rig) {
            VirtualTimeTest::TearDown();
            return;
        }
        config.reset();
        hub->unregisterDataManager(DataManagerFamily::PlinketPro);
        transport.reset();
        rig.reset();
        hub = nullptr;
        pro = nullptr;
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        PlinketProConfigData::shared().plinketProConfig = PlinketProModel::defaultModel();
        PlinketProConfigData::shared().currentPlinketProConfig = PlinketProSingleModel::defaultModel();
        VirtualTimeTest::TearDown();
    }

    // The PlinketPro plugged: what a page asks its requests of.
    std::shared_ptr<GamepadDevice> controller() const { return hub->connectedGamepadDevice; }

    // A fresh rig for the next case of a table.
    void fresh()
    {
        TearDown();
        SetUp();
    }

    // The 0x81 reports the program wrote, without the zero padding's meaning:
    // bytes 2..17 as the request header.
    QList<QByteArray> proReports() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : pro->outputReports())
            if (!r.isEmpty() && quint8(r.at(0)) == 0x81)
                out << r;
        return out;
    }
    static GamepadHeader headerOf(const QByteArray &report) { return *GamepadHeader::fromBytes(report.mid(2, 16)); }

    std::unique_ptr<EmulatedControllerHub<EmulatedPlinketPro>> rig;
    DeviceHub *hub = nullptr;
    EmulatedPlinketPro *pro = nullptr;
    std::unique_ptr<PlinketProDataManager> transport;
    std::unique_ptr<PlinketProConfigManager> config;
};
