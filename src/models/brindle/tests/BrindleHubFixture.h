#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleFirmwareUpdate.h"
#include "models/brindle/emulator/BrindleEmulators.h"
#include "models/quessa_pro/QuessaProDataManager.h"

#include "device/KData.h"
#include "emulator/EmulatedBlockBootloader.h"

#include <gtest/gtest.h>

#include <memory>

// The real hub on virtual time with one emulated device of a Brindle or
// QuessaPro kind, its reports going to a transport of the test's own (the
// family's rules) and a firmware writer on that transport.
class BrindleHubTest : public VirtualTimeTest
{
public:
    void SetUp() override { VirtualTimeTest::SetUp(); }
    void TearDown() override
    {
        drop();
        VirtualTimeTest::TearDown();
    }

    static bool isQuessaPro(DeviceType kind)
    {
        return kind == DeviceType::S_QuessaPro || kind == DeviceType::S_QuessaProVost
               || kind == DeviceType::S_QuessaProBoot;
    }
    static const char *emulatorName(DeviceType kind)
    {
        for (const auto &k : BrindleEmulators::kinds())
            if (k.kind == kind)
                return k.name;
        return "";
    }

    void plug(DeviceType kind)
    {
        plugWith(QString::fromLatin1(emulatorName(kind)), kind,
                 isQuessaPro(kind) ? QuessaProDataManager::rules() : BrindleDataManager::rules(),
                 isQuessaPro(kind) ? DataManagerFamily::QuessaPro : DataManagerFamily::Brindle);
    }

    // The emulator `name` as `kind`, its reports going to a transport of
    // `rules` through the hub's route of `route`.
    void plugWith(const QString &name, DeviceType kind, const HidRequestRules &rules, DataManagerFamily route)
    {
        drop();
        KSaveKeyData::shared().isUpdateStatus = false;
        rig = std::make_unique<EmulatedControllerHub<EmulatedBlockBootloader>>(scheduler, name, kind);
        device = rig->device.get();
        ASSERT_TRUE(device);
        family = route;
        transport = std::make_unique<HidRequestTransport>(rules);
        transport->setHub(rig->hub.get());
        rig->hub->registerDataManager(family, [t = transport.get()](const QByteArray &r) { t->handleInputReport(r); });
        writer = std::make_unique<BrindleFirmwareUpdate>(transport.get());
        writer->setScheduler(&scheduler);
        QObject::connect(writer.get(), &BrindleFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        scheduler.runUntilIdle();
        device->clearRecorded();
    }

    void drop()
    {
        ends.clear();
        writer.reset();
        if (rig)
            rig->hub->unregisterDataManager(family);
        transport.reset();
        rig.reset();
        device = nullptr;
    }

    // The segments of a file.
    static QList<FirmwareModel> segmentsOf(const QByteArray &file)
    {
        const auto s = parseFirmwareSegments(file);
        return s ? *s : QList<FirmwareModel>{};
    }

    // The command of each output report the device took, in order.
    QList<quint16> commandsSent() const { return device->commands(); }

    std::unique_ptr<EmulatedControllerHub<EmulatedBlockBootloader>> rig;
    EmulatedBlockBootloader *device = nullptr;
    DataManagerFamily family = DataManagerFamily::Brindle;
    std::unique_ptr<HidRequestTransport> transport;
    std::unique_ptr<BrindleFirmwareUpdate> writer;
    QList<std::pair<bool, QString>> ends;
};
