// The firmware file preparation and the bootloader update against the
// emulated mouse through the real hub, on virtual time.

#include "QuessaMouseFixture.h"
#include "QuessaMouseHexText.h"

#include "update/BlockFirmwareEngine.h"

#include "platform/AppConfig.h"
#include "platform/Localizer.h"

#include <gtest/gtest.h>

namespace {

using Ends = QList<std::pair<bool, QString>>;

QByteArray hexFile(const QByteArray &image, quint32 address) { return quessaHexText(image, address); }

// Runs prepare() over a table with the flash starting at 0x02027000 and 256 KB long. It has to
// tell HEX text, a plain vector table and any other binary apart, since the three are checked and
// transformed differently.
TEST(QuessaMouseImageTest, FilesBecomeTheBytesAndStartTheBootloaderTakes)
{
    const quint8 key = AppConfig::quessaMouseImageKey();
    struct Case {
        const char *name;
        QByteArray file;
        bool transform;
        // A row that expects a refusal leaves this empty, and its start is then not compared.
        QByteArray image; // empty: refused
        quint32 start;
    };
    // The first record sets the upper address half to 0x0202 and the second puts four bytes at
    // 0x7000, which gives 0x02027000. Checksums bring the byte sum to zero: 02+00+00+04+02+02 is
    // 0x0A, so F6 closes the first record.
    const QByteArray linear = ":020000040202F6\n:047000000102030482\n:00000001FF\n";
    QByteArray vectors(0x200, '\0');
    // Stack pointer 32 KB above 0x20000000, reset vector at base + 0x101.
    vectors.replace(0, 8, QByteArray::fromHex("0080002001710202"));
    // The range rows sit right at the edges: 0x02026FFF is one byte below the base, and 0x02067000
    // is the first address after the 0x40000 bytes of flash. In the gap row, data lies at 0 to 1
    // and 4 to 5, so bytes 2 and 3 are filled with FF. The seven x bytes stay as they are even
    // with the transform on, because they are neither HEX text nor a vector table.
    const QList<Case> cases = {
        {"extended linear address", linear, false, QByteArray::fromHex("01020304"), 0x02027000},
        {"gaps are 0xFF", ":020000000102FB\n:02000400B4B591\n", false, QByteArray::fromHex("0102FFFFB4B5"), 0},
        {"hex is scrambled", linear, true, QuessaMouseImage::scramble(QByteArray::fromHex("01020304"), key), 0x02027000},
        {"hex after CR LF", "\r\n" + linear, false, QByteArray::fromHex("01020304"), 0x02027000},
        {"a record after the end is not read", linear + ":0100000099F6\n", false, QByteArray::fromHex("01020304"), 0x02027000},
        {"odd hex digits fail", ":0400000001020304F\n", false, {}, 0},
        {"a wrong checksum fails", ":020000040202F6\n:047000000102030483\n", false, {}, 0},
        {"a missing checksum fails", ":020000040202F6\n:0470000001020304\n", false, {}, 0},
        {"below the base", ":020000040202F6\n:026FFF0001028D\n", false, {}, 0},
        {"past the flash", ":020000040206F2\n:0270000001028B\n", false, {}, 0},
        {"a G fails", ":04000000010203G4F2\n", false, {}, 0},
        {"plain image scrambled", vectors, true, QuessaMouseImage::scramble(vectors, key), 0x02027000},
        {"plain image as it stands", vectors, false, vectors, 0x02027000},
        {"a DFU image as it stands", QByteArray(7, 'x'), true, QByteArray(7, 'x'), 0x02027000},
        {"an image over the flash", QByteArray(300 * 1024, 'x'), true, {}, 0},
        {"a hex span over the flash", ":020000040202F6\n:0400000001020304F2\n:020000040206F2\n:0400000001020304F2\n",
         false, {}, 0},
        {"empty", {}, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = QuessaMouseImage::prepare(c.file, 0x02027000, 256 * 1024, c.transform, key);
        if (c.image.isEmpty()) {
            EXPECT_FALSE(p);
            continue;
        }
        ASSERT_TRUE(p) << p.error().toStdString();
        EXPECT_EQ(p->image.toHex(), c.image.toHex());
        EXPECT_EQ(p->start, c.start);
    }
    // What the refusals say.
    EXPECT_EQ(QuessaMouseImage::prepare(":020000040202F6\n:047000000102030483\n", 0x02027000, 256 * 1024, false, key).error(),
              QuessaMouseImage::unreadableText());
    EXPECT_EQ(QuessaMouseImage::prepare(":020000040202F6\n:026FFF0001028D\n", 0x02027000, 256 * 1024, false, key).error(),
              QuessaMouseImage::outsideFlashText());
    // Leading blanks are tolerated only to a point: the CR LF row above still counts as HEX, while
    // a colon behind 64 spaces does not.
    EXPECT_FALSE(QuessaMouseImage::isIntelHexText(QByteArray(64, ' ') + ":00000001FF"));
    // Only the first word changes and the reset vector stays valid, so the stack pointer alone
    // decides the answer.
    QByteArray far = vectors;
    far.replace(0, 4, QByteArray::fromHex("00000820")); // 512 KB above
    EXPECT_FALSE(QuessaMouseImage::looksLikeVectorTable(far, 0x02027000));
}

// Drives the update manager directly, without a page. The transform is on unless a test turns it
// off, so tests that compare the flash with the plain image set transformRealImage to false first.
class QuessaUpdateTest : public QuessaMouseTest
{
public:
    void start(const QByteArray &file)
    {
        // The address counts for files that carry none; a HEX file is written where its own
        // records say.
        dfu->startUpdate(file, QuessaMouseDFUManager::defaultBaseAddress,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    void runToEnd()
    {
        // Stops at the first end or after 300 virtual seconds, so a run that never ends fails the
        // count of ends instead of hanging the test.
        for (int i = 0; i < 300 && ends.isEmpty(); ++i)
            advance(1000);
        // Extra time in which a second end would show up in the list.
        advance(5000);
    }
    QByteArray flashAt(quint32 address, qsizetype n) const
    {
        return mouse->flash().mid(qsizetype(address - EmulatedQuessaMouse::flashBase), n);
    }
    // The program and read-back packets' (command id, n, address).
    QList<std::tuple<quint8, quint8, quint32>> dataPackets() const
    {
        // Byte 4 is the command type and byte 5 the command id, 0x02 for program and 0x83 for read
        // back. Byte 6 is the data length, and bytes 7 to 10 are the address with the highest byte
        // first: 02 02 70 20 is 0x02027020.
        QList<std::tuple<quint8, quint8, quint32>> out;
        for (const QByteArray &p : packets())
            if (quint8(p.at(4)) == 0xB0 && (quint8(p.at(5)) == 0x02 || quint8(p.at(5)) == 0x83))
                out.append({quint8(p.at(5)), quint8(p.at(6)),
                            quint32(quint8(p.at(7))) << 24 | quint32(quint8(p.at(8))) << 16
                                | quint32(quint8(p.at(9))) << 8 | quint32(quint8(p.at(10)))});
        return out;
    }
    Ends ends;
};

TEST_F(QuessaUpdateTest, ABinaryImageIsWrittenInPacketsReadBackAndTheMouseComesBackOnce)
{
    dfu->transformRealImage = false;
    const QByteArray image = pattern(100);
    QList<double> progress;
    QObject::connect(dfu, &QuessaMouseDFUManager::progressChanged, [&](double f) { progress.append(f); });
    int settingsSeen = 0;
    QObject::connect(store, &QuessaMouseDeviceStore::settingsChanged, [&] { ++settingsSeen; });
    start(image);
    // Checked before any time passes: startUpdate() sets the update flag and suspends the store
    // itself, which leaves no moment in which the store could send between the call and the first
    // packet.
    EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_TRUE(store->isSuspended());
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_FALSE(mouse->inBootloader());
    EXPECT_EQ(flashAt(0x02027000, 100), image);
    // One enter command for the whole run, so neither a retry nor the return to the application
    // sent another.
    EXPECT_EQ(mouse->enterCount(), 1);
    // 32, 32, 32 and 4 bytes at +0 ... +0x60, then read back alike.
    using P = std::tuple<quint8, quint8, quint32>;
    const QList<P> expected = {P{0x02, 32, 0x02027000}, P{0x02, 32, 0x02027020}, P{0x02, 32, 0x02027040},
                               P{0x02, 4, 0x02027060},  P{0x83, 32, 0x02027000}, P{0x83, 32, 0x02027020},
                               P{0x83, 32, 0x02027040}, P{0x83, 4, 0x02027060}};
    EXPECT_EQ(dataPackets(), expected);
    ASSERT_GE(progress.size(), 2);
    // The first packet carries 32 of the 100 bytes, hence 0.32; the entry before it is reported
    // ahead of any packet.
    EXPECT_DOUBLE_EQ(progress[1], 0.32);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    // Every end clears the update state; one mouse entry stays.
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_FALSE(store->isSuspended());
    EXPECT_EQ(mouseEntries(), 1);
    EXPECT_EQ(settingsSeen, 0) << "the store sent nothing while suspended";
}

// The file's address, 0x02028000, differs from the default one that start() passes, so data found
// there proves that the records decided. The transform stays on, and HEX data is scrambled even
// though this pattern is no vector table.
TEST_F(QuessaUpdateTest, AHexFileLandsAtItsOwnAddressScrambled)
{
    const QByteArray image = pattern(200, 5);
    start(hexFile(image, 0x02028000));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(flashAt(0x02028000, 200), QuessaMouseImage::scramble(image, AppConfig::quessaMouseImageKey()));
}

TEST_F(QuessaUpdateTest, ADamagedOrMisplacedHexIsRefusedBeforeTheErase)
{
    const QByteArray image = pattern(100, 9);
    QByteArray damaged = hexFile(image, 0x02028000);
    // Searching from 1 skips the colon of the first record, the address record, and finds the
    // first data record.
    const qsizetype record = damaged.indexOf(':', 1);
    // After the colon come two digits of length, four of address and two of type, so data starts
    // at offset 9 and offset 12 is the low digit of the second data byte. Swapping between 0 and 1
    // always changes it, while the checksum stays as it was.
    damaged[record + 12] = damaged.at(record + 12) == '0' ? '1' : '0';
    struct Case {
        const char *name;
        QByteArray file;
        QString message;
    };
    // The last file starts 50 bytes before the end of the flash and is 100 long, so its first half
    // would fit: the whole span has to be checked, not just the start.
    const QList<Case> cases = {
        {"a data byte damaged", damaged, QuessaMouseImage::unreadableText()},
        {"below the application flash", hexFile(image, 0x02026000), QuessaMouseImage::outsideFlashText()},
        {"past the application flash", hexFile(image, 0x02027000 + 256 * 1024 - 50), QuessaMouseImage::outsideFlashText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        // The mouse's record isn't cleared between cases, so each one compares against the count
        // it started with.
        const qsizetype sent = mouse->commands().size();
        start(c.file);
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        EXPECT_EQ(ends[0].second, c.message);
        EXPECT_NE(L(c.message), c.message) << "told in the language shown";
        EXPECT_EQ(mouse->flashChanges(), 0);
        EXPECT_EQ(mouse->commands().size(), sent) << "nothing sent to the mouse";
    }
}

TEST_F(QuessaUpdateTest, APacketThatReadsBackWrongIsWrittenAgain)
{
    dfu->transformRealImage = false;
    mouse->dropProgramWrites = 1; // the first packet is acknowledged, not written
    mouse->verifyWithPrefix = false;
    const QByteArray image = pattern(70);
    start(image);
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    // The mouse acknowledged the dropped packet, so success alone proves little; only the flash
    // shows that the read-back noticed the loss and the packet was sent again.
    EXPECT_EQ(flashAt(0x02027000, 70), image);
}

TEST_F(QuessaUpdateTest, AMouseAlreadyInItsBootloaderIsNotSentTheEnterCommand)
{
    mouse->restartInto(true);
    // Gives the hub time to see the mouse return under its bootloader identity before the update
    // looks for it.
    advance(1000);
    dfu->transformRealImage = false;
    start(pattern(40));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(mouse->enterCount(), 0);
}

// Turns on two settings that alter the traffic and checks both sides: the packets differ as set,
// and the flash ends up the same.
TEST_F(QuessaUpdateTest, TheUpdatesSettingsChangeItsPacketsNotItsOutcome)
{
    // The read-back declaring n + 5, and the version read and the enter
    // command before the first probe.
    dfu->transformRealImage = false;
    dfu->verifyDataSizeIncludesAddress = true;
    dfu->enterBootloaderFirst = true;
    start(pattern(40));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(flashAt(0x02027000, 40), pattern(40));
    EXPECT_EQ(commands().first(), 0x0081);
    EXPECT_EQ(commands().at(1), 0x0000);
    // Byte 3 is the declared size and byte 6 is n. The 40 bytes are read back as 32 and 8,
    // declared as 37 and 13; the five more are as many as the length byte and the four address
    // bytes take.
    for (const QByteArray &p : packets())
        if (quint8(p.at(4)) == 0xB0 && quint8(p.at(5)) == 0x83)
            EXPECT_EQ(quint8(p.at(3)), quint8(p.at(6)) + 5);
    EXPECT_EQ(mouseEntries(), 1);
}

// Each case breaks one run and then starts another on the same mouse and manager, which works only
// if the failed run left no update flag, suspended store or pending step behind.
TEST_F(QuessaUpdateTest, SilenceAndRemovalEndTheRunOnceAndAFreshRunSucceeds)
{
    struct Case {
        const char *name;
        std::function<void(QuessaUpdateTest &)> fault;
        // What the message says after the reason: the mouse waits in its
        // bootloader, or it is gone.
        QString suffix;
    };
    // In its bootloader the mouse gets the probe, the erase, then the
    // program packets.
    mouse->restartInto(true);
    advance(1000);
    // Outputs are counted from the next one, so 3 is the first program packet after probe and
    // erase, and 4 is the second. The 150 bytes make five packets, so the removal falls in the
    // middle of programming. In 0xB001 the high byte is the command type and the low byte the id,
    // here the erase.
    const QList<Case> cases = {
        {"silent from the first program packet",
         [](QuessaUpdateTest &t) { t.mouse->injectOutputFault(3, EmulatedDevice::OutputFault::Silent); },
         QuessaMouseDFUManager::abortSuffix()},
        {"removed while programming",
         [](QuessaUpdateTest &t) { t.mouse->injectOutputFault(4, EmulatedDevice::OutputFault::Unplug); },
         QuessaMouseDFUManager::unpluggedSuffix()},
        {"the erase refused", [](QuessaUpdateTest &t) { t.mouse->failCommands = {0xB001}; },
         QuessaMouseDFUManager::abortSuffix()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dfu->transformRealImage = false;
        ends.clear();
        c.fault(*this);
        start(pattern(150));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
        EXPECT_TRUE(ends[0].second.endsWith(c.suffix)) << ends[0].second.toStdString();
        // The message has to split back into exactly reason and suffix, so that each can be
        // handled apart from the other.
        const QStringList parts = QuessaMouseDFUManager::messageParts(ends[0].second);
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[1], c.suffix);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(store->isSuspended());

        mouse->clearFaults();
        mouse->failCommands.clear();
        // Only the removal case gets here; the mouse has to be plugged in again before the fresh
        // run, and advance(0) runs the work that is already due.
        if (!mouse->isPlugged()) {
            backend.plug(mouse);
            advance(0);
        }
        ends.clear();
        start(pattern(150));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(flashAt(0x02027000, 150), pattern(150));
        // The successful run brought the mouse back to its application. The next case counts its
        // outputs from the probe, which holds only if the run starts in the bootloader again.
        mouse->restartInto(true);
        advance(1000);
    }
}

// A second start while an update runs, of the same mouse or of a second
// one (each mouse has its own update): refused, the first goes on.
TEST_F(QuessaUpdateTest, ASecondStartIsRefusedAndTheFirstGoesOn)
{
    const std::shared_ptr<PavlinKBDevice> first = hub.connectedPavlinKBDevice;
    const std::shared_ptr<PavlinKBDevice> second = plugSecondMouse();
    ASSERT_NE(second, nullptr);
    // of() picks the manager by the hub's connected device, so the second mouse is made current
    // just long enough to get its manager, and the first is put back before any update starts.
    hub.connectedPavlinKBDevice = second;
    QuessaMouseDFUManager *secondDFU = QuessaMouseDFUManager::of(&hub);
    hub.connectedPavlinKBDevice = first;
    ASSERT_NE(secondDFU, dfu);
    const QList<std::pair<const char *, QuessaMouseDFUManager *>> cases = {
        {"the same mouse", dfu},
        {"a second mouse", secondDFU},
    };
    for (const auto &[what, other] : cases) {
        SCOPED_TRACE(what);
        ends.clear();
        dfu->transformRealImage = false;
        start(pattern(64));
        Ends refused;
        // Refused in the call itself: it returns false and the handler has already run, as no time
        // is advanced before the check. The second case shows that the refusal covers all mice and
        // not one manager alone.
        EXPECT_FALSE(other->startUpdate(pattern(64), QuessaMouseDFUManager::defaultBaseAddress,
                                        [&](bool ok, const QString &m) { refused.append({ok, m}); }));
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused[0], (std::pair<bool, QString>{false, QuessaMouseDFUManager::busyText()}));
        runToEnd();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first);
    }
}

// A second mouse alike plugged and gone again: the first's bootloader,
// which looks like either of them, still reaches the first's update.
TEST_F(QuessaUpdateTest, TheBootloaderReachesItsUpdateBesideAMouseAlikeThatLeft)
{
    const std::shared_ptr<PavlinKBDevice> first = hub.connectedPavlinKBDevice;
    EmulatedQuessaMouse *other = nullptr;
    const std::shared_ptr<PavlinKBDevice> second = plugSecondMouse(&other);
    ASSERT_NE(second, nullptr);
    // Makes sure the second mouse really got an engine of its own; sharing the first's would leave
    // nothing to mix up.
    ASSERT_NE(QuessaMouseDataManager::of(&hub, second), engine);
    unplug(other);
    // Plugging the second mouse may have changed the current device, and the update has to run
    // with the first.
    hub.connectedPavlinKBDevice = first;
    dfu->transformRealImage = false;
    start(pattern(64));
    runToEnd();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(flashAt(0x02027000, 64), pattern(64));
}

TEST_F(QuessaUpdateTest, UnwritableFilesAreRefusedBeforeAnythingIsSent)
{
    // Nothing at all, HEX text with an odd number of digits, and 300 KB for a flash of 256 KB.
    for (const QByteArray &file : {QByteArray(), QByteArray(":0400000001020304F\n"), QByteArray(300 * 1024, 'x')}) {
        ends.clear();
        start(file);
        // The end is there without advancing the clock, so the file is judged inside
        // startUpdate().
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends[0].first);
    }
    // Gives anything wrongly queued the time to go out before the packets are counted.
    advance(1000);
    EXPECT_TRUE(packets().isEmpty());
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
}

TEST_F(QuessaUpdateTest, TheStoreSendsNothingWhileAnUpdateRuns)
{
    dfu->transformRealImage = false;
    start(pattern(64));
    QStringList errors;
    QObject::connect(store, &QuessaMouseDeviceStore::errorReported, [&](const QString &m) { errors << m; });
    bool refreshed = false;
    // The handler has to run at once even though nothing is read; a caller waiting for it would
    // otherwise hang for the length of the update.
    store->refresh([&] { refreshed = true; });
    EXPECT_TRUE(refreshed);
    store->setSleepTime(600);
    store->pollTick();
    // One error for the three calls: a refused change is told to the user, while a skipped refresh
    // or poll stays quiet.
    EXPECT_EQ(errors.size(), 1);
    runToEnd();
    // The high byte is the command type and the low byte the id. Bootloader commands (0xB0), the
    // enter command (0x0000) and the version read (0x0081) belong to the update; anything else
    // would have come from the store.
    for (quint16 c : commands())
        EXPECT_TRUE((c >> 8) == 0xB0 || c == 0x0000 || c == 0x0081) << std::hex << c;
}

} // namespace
