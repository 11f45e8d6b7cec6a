/*
 * Sets up and takes down the surroundings shared by the controller tests: backend and hub run on
 * the scheduler of VirtualTimeTest, so time passes only when a test runs or advances it. SetUp
 * plugs the controller in, lets the hub settle and then makes it the connected one. Device type
 * and platform live in singletons that outlast a test, so TearDown puts them back.
 */
#pragma once

#include "support/TestSupport.h"

#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHidBackend.h"

#include "platform/HidBackend.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "support/TestHub.h"
#include "device/KDeviceManager.h"

#include <QRandomGenerator>

#include <memory>

// A hub on virtual time with one emulated controller that holds a
// configuration block, made the hub's connected controller.
class ControllerFixture : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        hub.setShared();
        HidDeviceInfo info;
        info.vendorId = 0x7777;
        info.productId = 0x0C0F;
        info.reportSize = 64;
        info.productName = QStringLiteral("Configuration test controller");
        controller = std::make_unique<EmulatedConfigController>(info);
        backend->setMatchingList({{info.vendorId, info.productId}});
        backend->plug(controller.get());
        backend->start();
        scheduler.runDue();
        KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
        hub->connectedGamepadDevice = hub.makeGamepadDevice(controller->info());
        scheduler.runUntilIdle();
        // Connecting may cause traffic of its own; it is dropped so that a test counts only what
        // it caused.
        controller->clearRequests();
        controller->clearRecorded();
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    }

    void TearDown() override
    {
        hub->connectedGamepadDevice.reset();
        TestHub::clearShared();
        KDeviceManager::shared().connectedDevice = DeviceType::None;
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        controller.reset();
        // The hub was built on a raw pointer to the backend, so it goes first.
        hub.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }

    // The same seed gives the same bytes in every run, so a failure can be repeated.
    static QByteArray randomBlock(qsizetype size, quint32 seed)
    {
        QRandomGenerator rng(seed);
        QByteArray b(size, '\0');
        for (char &c : b)
            c = char(rng.bounded(256));
        return b;
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedConfigController> controller;
};
