/*
 * Drives the Pavlin read, write and light transfers against an emulated keyboard and checks both
 * the packets it got and the bytes it holds afterwards. Time is virtual: a request returns at once
 * with whether it was taken, and its callback normally runs while the test advances the clock.
 * Expected traffic comes from one helper that cuts a size into 54-byte pieces and another that
 * reduces recorded headers to the same form. Two tests talk to the emulator or the packet builders
 * directly, without the fixture's hub. The later ones make keyboards fail, fall silent or vanish,
 * and count callbacks to show that each transfer ends once.
 */
#include "PavlinKeyboardFixture.h"

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/Scheduler.h"
#include "keyboard/KeyboardRecords.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "keyboard/views/KeyboardColourBlock.h"
#include "models/pavlin_keyboard/PavlinProfileWrites.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"

namespace {

using PavlinTransfersTest = PavlinKeyboardTest;

// The offsets and lengths a transfer of `total` bytes in 54-byte pieces
// goes out with.
QList<QPair<quint32, int>> pieces(int total)
{
    // For 1532 bytes this gives 28 full pieces at 0 to 1458 and one of 20 at 1512. A total of 0
    // gives an empty list.
    QList<QPair<quint32, int>> out;
    for (int at = 0; at < total; at += 54)
        out.append({quint32(at), std::min(54, total - at)});
    return out;
}

// The list keeps the order of sending, so comparing it with pieces() also catches a repeated,
// skipped or swapped piece.
QList<QPair<quint32, int>> sent(const QList<PavlinHeader> &headers)
{
    QList<QPair<quint32, int>> out;
    for (const PavlinHeader &h : headers)
        out.append({h.offset, h.len});
    return out;
}

TEST(PavlinEmulator, LauncherEntryIsTheFlashKeyboard)
{
    // The built-in entries must be added before make() looks the name up. A null device would fail
    // the cast below as well, so one check covers both an unknown name and a wrong class.
    DeviceEmulators::addBuiltIn();
    auto device = DeviceEmulators::make(QStringLiteral("pavlin-keyboard"));
    EXPECT_NE(dynamic_cast<EmulatedPavlinFlashKeyboard *>(device.get()), nullptr);
}

// What the Pavlin keyboard refuses: each packet is answered with the error
// status naming its command, and nothing the keyboard holds changes.
TEST(PavlinEmulator, RefusalTable)
{
    // A backend of its own lets the test send raw reports, including ones the transfer classes
    // would not build.
    VirtualScheduler scheduler;
    EmulatedHidBackend backend(&scheduler);
    EmulatedPavlinFlashKeyboard keyboard(DeviceEmulators::makerDevice(0x2028, QStringLiteral("Kestrune Pavlin")));
    backend.setMatchingList({{keyboard.info().vendorId, keyboard.info().productId}});
    backend.start();
    backend.plug(&keyboard);
    QList<QByteArray> answers;
    QObject::connect(&backend, &HidBackend::inputReport, [&](qint32, const QByteArray &r) { answers.append(r); });
    // Builds a whole 64-byte report: two leading bytes, the command, a zero, the length, a zero,
    // then the offset in four bytes, lowest first. Offset 1532 (0x5FC) goes out as FC 05 00 00.
    // These 10 bytes leave 54 for the payload, which is the piece size the transfers use.
    auto packet = [](quint8 cmd, quint8 len, quint32 offset, const QByteArray &bytes = {}) {
        QByteArray p = QByteArray::fromHex("8104");
        p.append(char(cmd));
        p.append('\0');
        p.append(char(len));
        p.append('\0');
        for (int i = 0; i < 4; ++i)
            p.append(char((offset >> (8 * i)) & 0xFF));
        p.append(bytes);
        return p.leftJustified(64, '\0');
    };
    const QByteArray chunk(48, '\x3C');
    const quint32 flashEnd = EmulatedPavlinFlashKeyboard::kFlashSize;
    // The offsets sit right at the edges. A write of 48 bytes at 1524 ends 40 bytes past the
    // 1532-byte block, and 12 bytes at 1528 end 8 past it. Lighting starts at 1482, so 1481 is one
    // byte too early, and two bytes at 1528 reach the per-key switch at 1529.
    const struct {
        const char *what;
        QByteArray report;
    } rows[] = {
        {"flash write onto an unerased sector", packet(0x06, 48, 0, chunk)},
        {"flash write past the flash", packet(0x06, 48, flashEnd - 8, chunk)},
        {"flash read past the flash", packet(0x07, 48, flashEnd - 8)},
        {"erase of an unaligned sector", packet(0x05, 0, 100)},
        {"erase past the flash", packet(0x05, 0, flashEnd)},
        {"configuration write past the block", packet(0x01, 48, 1532 - 8, chunk)},
        {"configuration read past the block", packet(0x02, 48, 1532)},
        {"colour write past the area", packet(0x0E, 48, 286 - 8, chunk)},
        {"key assignment outside the block", packet(0xA3, 12, 1532 - 4, chunk.left(12))},
        {"profile name elsewhere than its field", packet(0xA4, 32, 8, chunk.left(32))},
        {"light write before the lighting", packet(0xA6, 1, 1481, chunk.left(1))},
        {"light write onto the per-key switch", packet(0xA6, 2, 1528, chunk.left(2))},
        {"empty light write", packet(0xA6, 0, 1482)},
        {"per-key switch elsewhere than its byte", packet(0xA8, 1, 1482, chunk.left(1))},
        {"per-key switch of two bytes", packet(0xA8, 2, 1529, chunk.left(2))},
        {"a command outside the command set", packet(0x30, 0, 0)},
        {"a command past the last one", packet(0xAC, 0, 0)},
        {"the acknowledgement only the keyboard sends", packet(0x03, 0, 0)},
        {"the key report only the keyboard sends", packet(0x09, 0, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // One keyboard serves all rows, so its contents are copied anew for each. A row that did
        // change something then fails alone and doesn't drag the later rows with it.
        const QByteArray config = keyboard.configBlock();
        const QByteArray colour = keyboard.colourBlock();
        const QByteArray flash = keyboard.flash(0, int(flashEnd));
        answers.clear();
        ASSERT_TRUE(backend.writeOutputReport(keyboard.info().id, row.report));
        scheduler.runUntilIdle(1000);
        ASSERT_EQ(answers.size(), 1);
        // The answer has the same two leading bytes as the request, so its status is at index 2
        // and the refused command at index 3, while the request has its command at index 2.
        EXPECT_EQ(quint8(answers.first().at(2)), 0x04);
        EXPECT_EQ(answers.first().at(3), row.report.at(2));
        EXPECT_EQ(keyboard.configBlock(), config);
        EXPECT_EQ(keyboard.colourBlock(), colour);
        EXPECT_EQ(keyboard.flash(0, int(flashEnd)), flash);
    }
}

TEST(PavlinPackets, FixedPacketsAreByteExact)
{
    // The encoded theme starts with 10 bytes: 100 becomes 64 at index 0 for the brightness and
    // again at index 4 for the number, the speed is at index 3 and isDone at index 9. The colours
    // would follow, but none are set here.
    LEDCustomTheme theme;
    theme.brightness = 100;
    theme.colorFlag = 1;
    theme.speed = 5;
    theme.number = 100;
    theme.isDone = 1;
    // Packets here start at the command, without the two leading report bytes. Offsets go lowest
    // byte first, so 1458 (0x5B2) becomes B2 05 00 00. A length of 0x136 goes out as 36, because
    // the field holds one byte.
    const struct {
        const char *name;
        QByteArray got;
        QByteArray want;
    } cases[] = {
        {"block read", PavlinWriteConfigManager::makePacket(2, 54, 1458), hexBytes("02 00 36 00 B2 05 00 00")},
        {"write with payload", PavlinWriteConfigManager::makePacket(1, 2, 0x1512, hexBytes("AA BB")),
         hexBytes("01 00 02 00 12 15 00 00 AA BB")},
        {"length over 255 keeps its low byte", PavlinWriteConfigManager::makePacket(1, 0x136, 0),
         hexBytes("01 00 36 00 00 00 00 00")},
        {"theme", PavlinLightDataUpdater::encodeTheme(theme), hexBytes("64 01 00 05 64 00 00 00 00 01")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

// The block is read in 29 requests (28 of 54 bytes, 20 at 1512) and comes
// back whole, even when the keyboard answers with more than was asked.
TEST_F(PavlinTransfersTest, ReadsTheBlockInTwentyNinePieces)
{
    const QByteArray block = pattern(1532);
    keyboard->setConfigBlock(block);
    for (int extra : {0, 10}) {
        SCOPED_TRACE(extra);
        keyboard->setLongReads(extra);
        keyboard->clearRecorded();
        PavlinConfigManager reader(&hub);
        int calls = 0;
        PavlinConfigManager::ReadResult got;
        ASSERT_TRUE(reader.readConfig([&](const PavlinConfigManager::ReadResult &r) {
            ++calls;
            got = r;
        }));
        advance(1000);
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, block);
        // The offsets must step by the length asked for, not by the length received. With 10 extra
        // bytes in an answer the second request still starts at 54; starting at 64 would leave a
        // gap in the block.
        EXPECT_EQ(sent(headersOf(0x02)), pieces(1532));
        // A second read starts at 0 again.
        keyboard->clearRecorded();
        ASSERT_TRUE(reader.readConfig([&](const PavlinConfigManager::ReadResult &r) { got = r; }));
        advance(1000);
        EXPECT_EQ(headersOf(0x02).first().offset, 0u);
        // The reader is the same object as before, so bytes kept from the first read would show
        // here as a block that is too long.
        EXPECT_EQ(*got, block);
    }
}

TEST_F(PavlinTransfersTest, WritesTheBlockInTwentyNinePackets)
{
    const QByteArray block = pattern(1532, 11);
    PavlinWriteConfigManager writer(&hub);
    int calls = 0;
    bool ok = false;
    ASSERT_TRUE(writer.writeConfigData(KeyboardTarget::connectedOn(&hub), block, [&](bool done, const QString &) {
        ++calls;
        ok = done;
    }));
    advance(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(keyboard->configBlock(), block);
    EXPECT_EQ(sent(headersOf(0x01)), pieces(1532));
    for (const PavlinHeader &h : headersOf(0x01))
        EXPECT_EQ(h.sum, 0);
    // The sum field goes out as 0 in each packet, and the emulated keyboard must not count that as
    // a bad sum.
    EXPECT_EQ(keyboard->badSums(), 0);
}

TEST_F(PavlinTransfersTest, EmptyBlockCompletesAtOnceAndOversizeIsRefused)
{
    PavlinWriteConfigManager writer(&hub);
    int calls = 0;
    // A failure would add 100 and a success adds 1, so the total of 1 proves one successful call.
    // The clock isn't advanced, which means the callback runs inside writeConfigData itself.
    ASSERT_TRUE(writer.writeConfigData(KeyboardTarget::connectedOn(&hub), {}, [&](bool ok, const QString &) { calls += ok ? 1 : 100; }));
    EXPECT_EQ(calls, 1);
    // At 1533 bytes the block is one byte too long. The refusal is told by the return value alone,
    // and the callback is not run.
    EXPECT_FALSE(writer.writeConfigData(KeyboardTarget::connectedOn(&hub), pattern(1533), [&](bool, const QString &) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

TEST_F(PavlinTransfersTest, ReadsTheEnableByte)
{
    QByteArray block(1532, '\0');
    block[0x24] = char(0x5A);
    // The byte after the wanted one gets a different value, so reading one place too far would
    // give 0x77. The long answers set below also deliver bytes beyond the single one asked for.
    block[0x25] = char(0x77);
    keyboard->setConfigBlock(block);
    keyboard->setLongReads(20);
    KeyboardColourBlock reader(&hub);
    int calls = 0;
    std::optional<quint8> got;
    ASSERT_TRUE(reader.readEnableByte([&](std::optional<quint8> v, const QString &) {
        ++calls;
        got = v;
    }));
    advance(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, quint8(0x5A));
    ASSERT_EQ(packets().size(), 1);
    // The request is an ordinary block read (command 2) of length 1 at offset 0x24, not a read of
    // the light area.
    EXPECT_EQ(packets().first(), hexBytes("02 00 01 00 24 00 00 00"));
}

// The light area: 286 bytes, or 283 on the K_Xbox edition, in 6 pieces
// whose last is 16 (13) bytes at 270.
TEST_F(PavlinTransfersTest, LightAreaMovesInSixPieces)
{
    for (PavlinType edition : {PavlinType::K_UK, PavlinType::K_Xbox}) {
        SCOPED_TRACE(int(edition));
        // The shared edition is set before the writer is made, because the writer is given no
        // edition, whereas the reader further down gets it as an argument.
        KeyBoardType::shared().type = edition;
        const int size = edition == PavlinType::K_Xbox ? 283 : 286;
        LEDCustomTheme theme;
        theme.brightness = 80;
        // The encoded theme begins with 10 bytes of settings, so the colours fill the rest: 276
        // bytes of 286, or 273 of 283.
        theme.color = pattern(size - 10, 5);
        theme.isDone = 1;
        keyboard->clearRecorded();
        PavlinLightDataUpdater writer(&hub, theme);
        std::optional<bool> written;
        ASSERT_TRUE(writer.writeNextChunk(KeyboardTarget::connectedOn(&hub), [&](bool ok, const QString &) { written = ok; }));
        advance(1000);
        EXPECT_EQ(written, true);
        EXPECT_EQ(sent(headersOf(0x0E)), pieces(size));
        // The keyboard's area holds 286 bytes on either edition, so for K_Xbox only the first 283
        // are compared.
        EXPECT_EQ(keyboard->colourBlock().left(size), writer.themeData);

        keyboard->clearRecorded();
        KeyboardColourBlock reader(&hub);
        QByteArray got;
        ASSERT_TRUE(reader.readBlock(edition, [&](const std::optional<QByteArray> &data, const QString &) {
            EXPECT_TRUE(data.has_value());
            // A failed EXPECT doesn't leave the callback, so value_or keeps an empty result from
            // being dereferenced.
            got = data.value_or(QByteArray());
        }));
        advance(1000);
        EXPECT_EQ(got, writer.themeData);
        EXPECT_EQ(sent(headersOf(0x0F)), pieces(size));
    }
}

// Every transfer ends once with its reason: an error reply, silence (the
// time-out) or the keyboard's removal; a fresh transfer then succeeds.
TEST_F(PavlinTransfersTest, FailuresEndEachTransferOnce)
{
    struct Case {
        const char *name;
        quint8 cmd;
        bool fail;
        bool unplug;
        QString error;
    };
    const QList<Case> cases = {
        {"read error reply", 0x02, true, false, QStringLiteral("键盘返回错误")},
        {"read silence", 0x02, false, false, QStringLiteral("设备无响应")},
        {"write error reply", 0x01, true, false, QStringLiteral("键盘返回错误")},
        {"write silence", 0x01, false, false, QStringLiteral("设备无响应")},
        {"light removal", 0x0E, false, true, QStringLiteral("设备已断开")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a keyboard of its own to spoil, while the fixture's stays plugged in
        // beside it.
        auto *k = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(record(0x2028)));
        // Its card shown: it is the keyboard the requests below go to (the
        // fixture's keyboard, plugged first, stays the hub's until then).
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (DeviceHub::entryDeviceId(e) == k->info().id)
                hub.connectedPavlinKBDevice = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        ASSERT_EQ(hub.connectedPavlinKBDevice->deviceId(), k->info().id);
        // The removal case has fail unset, so its command is ignored too. That keeps the light
        // write waiting for an answer when the keyboard is pulled out.
        if (c.fail)
            k->failCommand(c.cmd);
        else
            k->ignoreCommand(c.cmd);
        int calls = 0;
        QString error;
        PavlinConfigManager reader(&hub);
        PavlinWriteConfigManager writer(&hub);
        PavlinLightDataUpdater light(&hub, LEDCustomTheme{});
        const auto onWrite = [&](bool ok, const QString &e) {
            ++calls;
            EXPECT_FALSE(ok);
            error = e;
        };
        if (c.cmd == 0x02)
            ASSERT_TRUE(reader.readConfig([&](const PavlinConfigManager::ReadResult &r) {
                ++calls;
                // The ASSERT leaves just this callback, not the test. It is needed because error()
                // must not be called on a result that holds a value.
                ASSERT_FALSE(r.has_value());
                error = r.error();
            }));
        else if (c.cmd == 0x01)
            ASSERT_TRUE(writer.writeConfigData(KeyboardTarget::connectedOn(&hub), pattern(100), onWrite));
        else
            ASSERT_TRUE(light.writeNextChunk(KeyboardTarget::connectedOn(&hub), onWrite));
        if (c.unplug)
            unplug(k);
        // The wait goes well beyond the time-out, so a second ending of the same transfer would be
        // counted as well.
        advance(20000);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, c.error);
        if (c.unplug)
            continue;
        // Both faults are cleared before the retry. In the write cases the retry uses the very
        // writer that failed, which shows it is free again; its 60 bytes go out as pieces of 54
        // and 6.
        k->failCommand(c.cmd, false);
        k->ignoreCommand(c.cmd, false);
        std::optional<bool> again;
        ASSERT_TRUE(writer.writeConfigData(KeyboardTarget::connectedOn(&hub), pattern(60), [&](bool ok, const QString &) { again = ok; }));
        advance(1000);
        EXPECT_EQ(again, true);
        unplug(k);
    }
}

// While the profile read is out (its first piece answered late), another
// answer arrives: an error naming another command (a key save refused), an
// error naming the read's command or none, another keyboard's answer or
// refusal of the same command. Only what answers the read, from the
// keyboard read, ends it: the read comes back whole, or fails once.
TEST_F(PavlinTransfersTest, OnlyTheReadsOwnAnswersFromItsKeyboardEndIt)
{
    using Fault = EmulatedDevice::RequestFault;
    auto *second = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(record(0x2028)));
    ASSERT_TRUE(hub.connectedPavlinKBDevice);
    // The test asks the hub which of the two keyboards is connected, so it doesn't depend on how
    // the hub picks one when both are plugged in.
    EmulatedPavlinFlashKeyboard *read = hub.connectedPavlinKBDevice->deviceId() == keyboard->info().id ? keyboard : second;
    EmulatedPavlinFlashKeyboard *other = read == keyboard ? second : keyboard;
    struct Case {
        const char *name;
        bool fromOther;
        QByteArray answer;
        bool fails;
    };
    // The foreign read answer carries 54 bytes of 'x', exactly the length the first piece asks
    // for. If it were accepted, the block would begin with them and the comparison with the
    // pattern would fail.
    const QList<Case> cases = {
        {"an error naming the key save", false, EmulatedKeyboard::makeReply(0x04, 0xA0, {}), false},
        {"an error naming the light write", false, EmulatedKeyboard::makeReply(0x04, 0xA6, {}), false},
        {"an error naming the read", false, EmulatedKeyboard::makeReply(0x04, 0x02, {}), true},
        {"an error naming nothing", false, EmulatedKeyboard::makeReply(0x04, 0x00, {}), true},
        {"another keyboard's answer to a read", true, EmulatedKeyboard::makeReply(0x03, 0x02, QByteArray(54, 'x')), false},
        {"another keyboard's error naming a read", true, EmulatedKeyboard::makeReply(0x04, 0x02, {}), false},
        {"another keyboard's error naming nothing", true, EmulatedKeyboard::makeReply(0x04, 0x00, {}), false},
    };
    const QByteArray block = pattern(1532);
    read->setConfigBlock(block);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first request is held back, by 300 ms. The extra answer goes in at 50 ms, while
        // the read is still waiting, and the remaining pieces then run at normal speed.
        read->failRequests(0x02, 1, Fault::Late, 300);
        PavlinConfigManager reader(&hub);
        int calls = 0;
        PavlinConfigManager::ReadResult got;
        ASSERT_TRUE(reader.readConfig([&](const PavlinConfigManager::ReadResult &r) {
            ++calls;
            got = r;
        }));
        advance(50);
        ASSERT_EQ(calls, 0);
        (c.fromOther ? other : read)->reply(c.answer);
        advance(2000);
        ASSERT_EQ(calls, 1);
        if (c.fails) {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), PavlinCommandLink::errorReplyText());
        } else {
            // The streamed error text is evaluated only when the assertion fails, so error() isn't
            // called on a good result.
            ASSERT_TRUE(got.has_value()) << got.error().toStdString();
            EXPECT_EQ(*got, block);
        }
        advance(3000); // the late piece's answer comes in and ends nothing
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(PavlinTransfersTest, NothingIsSentWithoutAKeyboard)
{
    unplug(keyboard);
    // The hub may either drop its pointer or keep a device marked as removed; both count as having
    // no keyboard.
    ASSERT_FALSE(hub.connectedPavlinKBDevice && !hub.connectedPavlinKBDevice->isRemoved());
    int calls = 0;
    PavlinConfigManager reader(&hub);
    KeyboardColourBlock light(&hub);
    // With no keyboard the call returns false and the callback never comes, even after five
    // seconds, so a caller has to deal with the false itself.
    EXPECT_FALSE(reader.readConfig([&](const PavlinConfigManager::ReadResult &) { ++calls; }));
    EXPECT_FALSE(light.readEnableByte([&](std::optional<quint8>, const QString &) { ++calls; }));
    EXPECT_FALSE(light.readBlock(PavlinType::K_UK, [&](const std::optional<QByteArray> &, const QString &) { ++calls; }));
    advance(5000);
    EXPECT_EQ(calls, 0);
}

} // namespace

// A profile write whose answer never comes ends by its time-out, once, and
// its caller hears it: the page while it lives, the page shown (a toast)
// once it went. The write waiting behind it then runs to its own end.
TEST_F(PavlinTransfersTest, ASilentProfileWriteEndsByItsTimeOutAndTheNextRuns)
{
    QStringList toasts;
    // The shared Hud outlives this test. The context is declared after the list and destroyed
    // before it, which ends the connection while the captured list still exists.
    QObject toastContext;
    QObject::connect(Hud::shared(), &Hud::toastShown, &toastContext, [&](const QString &t) { toasts << t; });
    for (const bool pageGoes : {false, true}) {
        SCOPED_TRACE(pageGoes ? "its page went" : "its page still there");
        toasts.clear();
        keyboard->ignoreCommand(0x01);
        PavlinProfileWrites *writes = PavlinProfileWrites::of(&hub);
        ASSERT_NE(writes, nullptr);
        auto page = std::make_unique<QObject>();
        QList<std::pair<bool, QString>> blockEnds, nameEnds;
        int taken = 0, ended = 0;
        // This context lasts for one round, so the handler goes together with the counter it
        // captures and isn't called in the next round.
        QObject endedContext;
        QObject::connect(writes, &PavlinProfileWrites::ended, &endedContext, [&] { ++ended; });
        ASSERT_TRUE(writes->writeBlock(
            pattern(1532, 5), 0, page.get(), [&](bool ok, const QString &e) { blockEnds.append({ok, e}); },
            [&] { ++taken; }));
        // The name write uses command 0xA4, which the keyboard still answers. It is accepted while
        // the block write is running and must succeed once that one has timed out.
        const QByteArray name = PavlinWriteConfigManager::makePacket(0xA4, KeyboardMappingInfo::nameSize, 4);
        ASSERT_TRUE(writes->writePacket(name, page.get(), [&](bool ok, const QString &e) { nameEnds.append({ok, e}); }));
        // The page is destroyed while both writes are pending, before either could report to it.
        if (pageGoes)
            page.reset();
        // At 100 ms before the time-out nothing may have ended yet, neither the silent write nor
        // the one waiting behind it.
        advance(PavlinKeyboardChannel::answerTimeoutMs - 100);
        EXPECT_TRUE(writes->isRunning());
        EXPECT_TRUE(blockEnds.isEmpty());
        advance(20000);
        EXPECT_FALSE(writes->isRunning());
        EXPECT_EQ(taken, 0);
        // The signal comes once for each of the two writes, the failed and the successful one,
        // whether or not the page still exists. The taken callback stays unused, since the block
        // write failed.
        EXPECT_EQ(ended, 2);
        if (pageGoes) {
            EXPECT_TRUE(blockEnds.isEmpty());
            EXPECT_TRUE(nameEnds.isEmpty());
            // There is one toast for two writes: the failure is shown, while the name write that
            // succeeded stays quiet.
            ASSERT_EQ(toasts.size(), 1);
            EXPECT_TRUE(toasts.first().startsWith(L(PavlinProfileWrites::writeFailedText())));
            EXPECT_TRUE(toasts.first().endsWith(L(ChunkedTransfer::noAnswerText())));
        } else {
            // The page gets the reason as the plain text constant, whereas the toast above shows
            // it passed through L().
            EXPECT_EQ(blockEnds, (QList<std::pair<bool, QString>>{{false, ChunkedTransfer::noAnswerText()}}));
            EXPECT_EQ(nameEnds, (QList<std::pair<bool, QString>>{{true, QString()}}));
            EXPECT_TRUE(toasts.isEmpty());
        }
        // The keyboard holds none of the block's later pieces.
        EXPECT_EQ(headersOf(0x01).size(), 1);
        // The next round uses the same keyboard. Without clearing the record, its single block
        // packet would be counted as two.
        keyboard->ignoreCommand(0x01, false);
        keyboard->clearRecorded();
    }
}

