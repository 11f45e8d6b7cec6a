// The SNorrow firmware update against the emulated keyboard (running its
// firmware) and its bootloader through the real hub.

#include "support/TestSupport.h"

#include "models/snorrow/SNorrowKBFirmwareFraming.h"
#include "models/snorrow/SNorrowKBFirmwareUpdate.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "update/BlockFirmwareEngine.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray pattern(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

FirmwareModel segment(const QByteArray &data, quint32 address)
{
    FIRMWARE_HEADER_T h;
    h.version = 0x0102;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    return {h, data};
}

struct Sent {
    QByteArray prefix;
    GamepadHeader header;
    QByteArray payload;
};

class SNorrowKBFirmwareUpdateTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
    }
    void TearDown() override
    {
        update.reset();
        hub->connectedPavlinKBDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        KDeviceManager::shared().setDevices({});
        device.reset();
        hub.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }

    void plug(const char *emulator, DeviceType kind)
    {
        m_kind = kind;
        ends.clear();
        device = DeviceEmulators::make(QString::fromLatin1(emulator));
        ASSERT_TRUE(device);
        auto list = backend->matchingList();
        list.append({device->info().vendorId, device->info().productId});
        backend->setMatchingList(list);
        backend->plug(device.get());
        scheduler.runUntilIdle(10000);
        KDeviceManager::shared().setConnectedDevice(kind);
        bindKeyboard();
        ASSERT_TRUE(hub->connectedPavlinKBDevice);
        update = std::make_unique<SNorrowKBFirmwareUpdate>(hub.get());
        QObject::connect(update.get(), &SNorrowKBFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        device->clearRecorded();
    }
    // As the update page does: the keyboard object of the kind's entry.
    void bindKeyboard()
    {
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == m_kind)
                hub->connectedPavlinKBDevice = hub->entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
    }
    EmulatedSNorrowFlash &flash()
    {
        if (auto *k = qobject_cast<EmulatedSNorrowKeyboard *>(device.get()))
            return k->firmware();
        return qobject_cast<EmulatedSNorrowBootloader *>(device.get())->firmware();
    }
    void runToEnd()
    {
        for (int s = 0; s < 600 && ends.isEmpty(); ++s)
            scheduler.advance(1000);
        scheduler.advance(5000);
    }
    // The update packets the device received.
    QList<Sent> sent() const
    {
        QList<Sent> out;
        for (const QByteArray &r : device->outputReports()) {
            const qsizetype at = r.startsWith(QByteArray::fromHex("8105")) ? 2 : 1;
            const auto h = GamepadHeader::fromBytes(r.mid(at, GamepadHeader::size));
            if (h)
                out.append({r.left(at), *h, r.mid(at + GamepadHeader::size, h->len)});
        }
        return out;
    }
    QList<quint16> commands() const
    {
        QList<quint16> out;
        for (const Sent &s : sent())
            out.append(s.header.cmd);
        return out;
    }
    QByteArray flashAt(quint32 address, qsizetype n) { return flash().flash().mid(address, n); }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedDevice> device;
    std::unique_ptr<SNorrowKBFirmwareUpdate> update;
    QList<std::pair<bool, QString>> ends;
    DeviceType m_kind = DeviceType::None;
};

} // namespace

// The packet fields of every command, checked on what the keyboard
// received: a 5000-byte segment at 0x8000 is two blocks (4096 and 904).
TEST_F(SNorrowKBFirmwareUpdateTest, PacketsOfAnUpdateAtTheSegmentsAddress)
{
    plug("norrow-keyboard", DeviceType::S_NorrowKeyBoard);
    const QByteArray data = pattern(5000, 1);
    ASSERT_TRUE(update->start(m_kind, {segment(data, 0x8000)}));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(ends[0].second, BlockFirmwareEngine::successText());
    EXPECT_EQ(flashAt(0x8000, 5000), data);

    const QList<Sent> packets = sent();
    for (const Sent &s : packets)
        EXPECT_EQ(s.prefix, QByteArray::fromHex("8105"));
    QList<Sent> crcs, erases, writes;
    for (const Sent &s : packets)
        (s.header.cmd == 0xC3 ? crcs : s.header.cmd == 4 ? erases : writes).append(s);
    // Each block asked, erased, written and asked again; then the restart.
    ASSERT_EQ(crcs.size(), 4);
    EXPECT_EQ(crcs[2].payload, QByteArray::fromHex("009000008803000000000000"));
    EXPECT_EQ(crcs[2].header.len, 12);
    EXPECT_EQ(crcs[2].header.offset, 0x9000u);
    EXPECT_EQ(crcs[2].header.crc16, GlobalTool::crc16Modbus(crcs[2].payload));
    EXPECT_EQ(crcs[2].header.totalLen, 0u);
    ASSERT_EQ(erases.size(), 2);
    EXPECT_EQ(erases[0].header.len, 4096);
    EXPECT_EQ(erases[0].header.totalLen, 4096u);
    EXPECT_EQ(erases[0].header.offset, 0x8000u);
    EXPECT_EQ(erases[1].header.len, 904);
    EXPECT_EQ(erases[1].header.totalLen, 904u);
    // 4096 = 89 × 46 + 2; 904 = 19 × 46 + 30.
    writes.removeLast();
    ASSERT_EQ(writes.size(), 90 + 20);
    EXPECT_EQ(writes[88].header.len, 46);
    EXPECT_EQ(writes[89].header.len, 2);
    EXPECT_EQ(writes[89].header.offset, 0x8000u + 89 * 46);
    EXPECT_EQ(writes[89].header.totalLen, 5000u);
    EXPECT_EQ(writes[89].header.crc16, GlobalTool::crc16Modbus(writes[89].payload));
    EXPECT_EQ(packets.last().header.cmd, 7);
    EXPECT_EQ(packets.last().header.offset, 0u);
    EXPECT_EQ(flash().restarts(), 1);
    EXPECT_FALSE(SNorrowKBFirmwareUpdate::anyRunning());
}

// A device that already holds the image is only asked and restarted; one
// changed block is the only one erased and written.
TEST_F(SNorrowKBFirmwareUpdateTest, OnlyDifferingBlocksAreWritten)
{
    plug("norrow-keyboard-boot", DeviceType::S_NorrowKeyBoardBoot);
    const QByteArray data = pattern(4 * 4096, 2);
    flash().setFlash(0x10000, data);
    QList<double> progress;
    QObject::connect(update.get(), &SNorrowKBFirmwareUpdate::progressChanged,
                     [&](double f) { progress.append(f); });
    ASSERT_TRUE(update->start(m_kind, {segment(data, 0x10000)}));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(commands(), (QList<quint16>{0xC3, 0xC3, 0xC3, 0xC3, 7}));
    EXPECT_EQ(sent().first().prefix, QByteArray::fromHex("05"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);

    QByteArray changed = data;
    changed[2 * 4096 + 7] = char(~changed[2 * 4096 + 7]);
    ends.clear();
    device->clearRecorded();
    ASSERT_TRUE(update->start(m_kind, {segment(changed, 0x10000)}));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(flashAt(0x10000, changed.size()), changed);
    const QList<quint16> c = commands();
    EXPECT_EQ(c.count(4), 1);
    EXPECT_EQ(c.count(3), 90);
    EXPECT_EQ(c.count(0xC3), 5);
    for (const Sent &s : sent())
        if (s.header.cmd == 4)
            EXPECT_EQ(s.header.offset, 0x12000u);
}

// Faults on the way: each run ends once, never with success over a wrong
// flash, and a fresh run afterwards writes the image.
TEST_F(SNorrowKBFirmwareUpdateTest, FaultsEndTheRunOnceAndAFreshRunSucceeds)
{
    struct Case {
        const char *name;
        std::function<void(SNorrowKBFirmwareUpdateTest &)> inject;
        QStringList messages; // empty: the run succeeds
    };
    const QList<Case> cases = {
        {"duplicated erase ack", [](auto &t) { t.flash().repeatNextAck(4); }, {}},
        {"duplicated write ack", [](auto &t) { t.flash().repeatNextAck(3); }, {}},
        {"late reply", [](auto &t) { t.device->injectReplyFault(3, EmulatedDevice::ReplyFault::Late, 1500); },
         {}},
        {"lost reply", [](auto &t) { t.device->injectReplyFault(5, EmulatedDevice::ReplyFault::Drop); }, {}},
        {"silence", [](auto &t) { t.device->injectOutputFault(4, EmulatedDevice::OutputFault::Silent); },
         {BlockFirmwareEngine::noAnswerText()}},
        {"removal", [](auto &t) { t.device->injectOutputFault(6, EmulatedDevice::OutputFault::Unplug); },
         {BlockFirmwareEngine::deviceLostText(), BlockFirmwareEngine::sendFailedText()}},
        {"refused erase", [](auto &t) { t.flash().refuseCommand(4); }, {SNorrowKBFirmwareFraming::eraseFailedText()}},
        {"refused write", [](auto &t) { t.flash().refuseCommand(3); }, {SNorrowKBFirmwareFraming::writeFailedText()}},
        {"short CRC reply",
         [](auto &t) {
             t.device->injectReplyFault(1, EmulatedDevice::ReplyFault::Mutate, 0, [](const QByteArray &r) {
                 QByteArray m = r;
                 m[6] = 1; // the length field: one payload byte
                 m[7] = 0;
                 return m;
             });
         },
         {QStringLiteral("CRC响应解析失败")}},
    };
    const QByteArray data = pattern(4096 + 100, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        plug("norrow-keyboard-boot", DeviceType::S_NorrowKeyBoardBoot);
        c.inject(*this);
        ASSERT_TRUE(update->start(m_kind, {segment(data, 0x8000)}));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.messages.isEmpty()) << ends[0].second.toStdString();
        if (!c.messages.isEmpty())
            EXPECT_TRUE(c.messages.contains(ends[0].second)) << ends[0].second.toStdString();
        if (ends[0].first)
            EXPECT_EQ(flashAt(0x8000, data.size()), data);
        if (!device->isPlugged()) {
            backend->plug(device.get());
            scheduler.runUntilIdle(10000);
            bindKeyboard();
        }
        device->clearFaults();
        flash().refuseCommand(0);
        ends.clear();
        ASSERT_TRUE(update->start(m_kind, {segment(data, 0x8000)}));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(flashAt(0x8000, data.size()), data);
    }
}

// A second start while one runs is refused and leaves the first alone; a
// start without segments, without a device or past 32-bit addresses is
// refused before anything is sent.
TEST_F(SNorrowKBFirmwareUpdateTest, RefusedStarts)
{
    plug("norrow-keyboard", DeviceType::S_NorrowKeyBoard);
    const QByteArray data = pattern(300, 4);
    ASSERT_TRUE(update->start(m_kind, {segment(data, 0x8000)}));
    EXPECT_FALSE(update->start(m_kind, {segment(pattern(300, 5), 0x8000)}));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(flashAt(0x8000, 300), data);

    struct Case {
        const char *name;
        QList<FirmwareModel> segments;
        QString message;
    };
    FirmwareModel headless{std::nullopt, data};
    const QList<Case> cases = {
        {"no segments", {}, SNorrowKBFirmwareUpdate::noFirmwareText()},
        {"no header", {headless}, BlockFirmwareEngine::invalidFileText()},
        {"truncated", {FirmwareModel{segment(data, 0x8000).header, data.left(100)}},
         BlockFirmwareEngine::invalidFileText()},
        {"past 32 bits", {segment(data, 0xFFFFFF00u)}, BlockFirmwareEngine::invalidFileText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        device->clearRecorded();
        EXPECT_FALSE(update->start(m_kind, c.segments));
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        EXPECT_EQ(ends[0].second, c.message);
        EXPECT_TRUE(device->outputReports().isEmpty());
    }
}

TEST(SNorrowKBFirmwareFile, AtMostThreeSegmentsAreTaken)
{
    QByteArray file;
    for (int i = 0; i < 4; ++i) {
        FIRMWARE_HEADER_T h;
        h.desAddress = 0x8000 + 0x1000 * i;
        h.desLen = 10;
        file += h.toBytes() + QByteArray(10, char(i));
    }
    const auto segments = SNorrowKBFirmwareUpdate::splitFile(file);
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->size(), 3);
    // A file cut inside its first segment is refused.
    EXPECT_FALSE(SNorrowKBFirmwareUpdate::splitFile(file.left(28 + 5)));
}
