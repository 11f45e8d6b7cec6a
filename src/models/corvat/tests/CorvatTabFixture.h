#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/corvat/emulator/EmulatedCorvat.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionTabPage.h"

#include <QCoreApplication>

#include <memory>

// The real hub on virtual time with one emulated Corvat as the connected
// controller; the app sits on the Switch platform, slot 1 (the second),
// with the controller's slot record in memory and isNeedSync set. The
// Corvat tabs come from the family's registration. TearDown puts the
// shared state back.
class CorvatTabTest : public VirtualTimeTest
{
protected:
    static constexpr int kSlot = 1;

    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedCorvat>>(scheduler, QStringLiteral("corvat"),
                                                                       DeviceType::Corvat);
        corvat = rig->device.get();
        ASSERT_TRUE(corvat);
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::switchMode;
        gm.currentSlot = ConfigSlotState(kSlot);
        gm.controlNeedStop = false;
        // A macro editor left open keeps the key reports for its recording.
        gm.isRecordMacro = false;
        KSaveKeyData::shared().isNeedSync = true;
        CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
        corvat->clearRecorded();
        corvat->clearRequests();
    }

    void TearDown() override
    {
        tab.reset();
        rig.reset();
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::none;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.currentKey = KeyMap::K_N;
        gm.controlNeedStop = false;
        KSaveKeyData::shared().isNeedSync = true;
        CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
        VirtualTimeTest::TearDown();
    }

    // The Corvat tab of `type` as the function page makes it, shown; the
    // traffic so far is forgotten.
    template <typename Page> Page *open(FunctionType type)
    {
        tab.reset(FunctionTabPages::make(QStringLiteral("corvat"), type, nullptr));
        auto *page = qobject_cast<Page *>(tab.get());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->resize(1100, 600);
        page->tabShown();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        corvat->clearRecorded();
        corvat->clearRequests();
        return page;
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

    QList<EmulatedConfigController::Request> requestsOf(quint16 cmd) const
    {
        QList<EmulatedConfigController::Request> out;
        for (const auto &r : corvat->requests())
            if (r.cmd == cmd)
                out.append(r);
        return out;
    }

    std::unique_ptr<EmulatedControllerHub<EmulatedCorvat>> rig;
    EmulatedCorvat *corvat = nullptr;
    std::unique_ptr<FunctionTabPage> tab;
};
