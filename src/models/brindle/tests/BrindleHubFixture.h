#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleFirmwareUpdate.h"
#include "models/brindle/emulator/BrindleEmulators.h"
#include "models/quessa_pro/QuessaProDataManager.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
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

    // The controller plugged: what a page asks its requests of.
    std::shared_ptr<GamepadDevice> controller() const { return rig->hub->connectedGamepadDevice; }

    // The segments of a file.
    static QList<FirmwareModel> segmentsOf(const QByteArray &file)
    {
        const auto s = parseFirmwareSegments(file);
        return s ? *s : QList<FirmwareModel>{};
    }

    // The command of each output report the device took, in order.
    QList<quint16> commandsSent() const { return device->commands(); }

    // One packet a block bootloader refuses: sent behind the kind's prefix
    // (or `prefixOverride`), answered with the refused status or, with a
    // prefix not its own, not at all.
    struct Refusal {
        const char *name;
        QByteArray prefixOverride; // empty: the kind's
        QByteArray packet;
        bool answered;
    };
    static QByteArray refusalPacket(quint16 cmd, quint32 offset, const QByteArray &payload,
                                    std::optional<quint16> len = {}, std::optional<quint16> crc = {})
    {
        GamepadHeader h;
        h.cmd = cmd;
        h.len = len.value_or(quint16(payload.size()));
        h.crc16 = crc.value_or(payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload));
        h.offset = offset;
        return h.toBytes() + payload;
    }
    // What every block bootloader refuses.
    static QList<Refusal> blockRefusals()
    {
        const auto crcQuery = [](quint32 offset, quint32 length) {
            ByteWriter w;
            w.u32(offset);
            w.u32(length);
            w.u32(0);
            return w.result();
        };
        const QByteArray data(46, '\x5A');
        return {
            {"unknown command", {}, refusalPacket(0x77, 0, {}), true},
            {"product id at an offset", {}, refusalPacket(8, 4, {}), true},
            {"information at an offset", {}, refusalPacket(0xC0, 4, {}), true},
            {"CRC query of a wrong checksum", {}, refusalPacket(0xC3, 0, crcQuery(0, 4096), {}, 0x1234), true},
            {"CRC query past the flash", {}, refusalPacket(0xC3, 0, crcQuery(255 * 1024, 8192)), true},
            {"CRC query of 11 bytes", {}, refusalPacket(0xC3, 0, crcQuery(0, 4096).left(11)), true},
            {"erase off a block start", {}, refusalPacket(4, 100, {}), true},
            {"erase past the flash", {}, refusalPacket(4, 256 * 1024, {}), true},
            {"write of a wrong checksum", {}, refusalPacket(3, 0, data, {}, 0x0001), true},
            {"write past the flash", {}, refusalPacket(3, 256 * 1024 - 10, data), true},
            {"write onto unerased flash", {}, refusalPacket(3, 0, data), true},
            {"length the report does not hold", {}, refusalPacket(3, 0, data, 60), true},
            {"save of two bytes", {}, refusalPacket(0xC4, 0, QByteArray(2, '\x01')), true},
        };
    }
    // Each row against a freshly plugged device (`plugDevice`): answered as
    // the row says, with the refused status in the header at `headerAt` of
    // the reply, and nothing changed.
    void expectRefusals(const QList<Refusal> &rows, const std::function<void()> &plugDevice, int headerAt = 2)
    {
        for (const Refusal &c : rows) {
            SCOPED_TRACE(c.name);
            plugDevice();
            device->setFlash(QByteArray(8, '\x00')); // bytes 0-7 written
            const QByteArray before = device->flash();
            QList<QByteArray> replies;
            rig->hub->registerDataManager(family, [&replies](const QByteArray &r) { replies << r; });
            const QByteArray prefix = c.prefixOverride.isEmpty() ? device->prefix() : c.prefixOverride;
            ASSERT_TRUE(rig->hub->connectedGamepadDevice->writeRawReport(prefix + c.packet));
            scheduler.runUntilIdle();
            EXPECT_EQ(device->flash(), before);
            EXPECT_FALSE(device->savedVersion());
            EXPECT_FALSE(device->restarted());
            ASSERT_EQ(replies.size(), c.answered ? 1 : 0);
            if (c.answered) {
                const auto h = GamepadHeader::fromBytes(replies.first().mid(headerAt, 16));
                ASSERT_TRUE(h);
                EXPECT_EQ(h->cmd, EmulatedBlockBootloader::refusedStatus);
            }
        }
    }

    std::unique_ptr<EmulatedControllerHub<EmulatedBlockBootloader>> rig;
    EmulatedBlockBootloader *device = nullptr;
    DataManagerFamily family = DataManagerFamily::Brindle;
    std::unique_ptr<HidRequestTransport> transport;
    std::unique_ptr<BrindleFirmwareUpdate> writer;
    QList<std::pair<bool, QString>> ends;
};
