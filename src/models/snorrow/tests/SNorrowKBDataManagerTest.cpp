#include "models/snorrow/tests/SNorrowKBDataManagerFixture.h"

#include "device/KData.h"
#include "keyboard/views/KeySaveQueue.h"
#include "app/ModelRegistry.h"
#include "device/KeyReportingSwitch.h"

#include <QScopeGuard>

namespace {

using Reply = SNorrowKBDataManager::Reply;
using Result = SNorrowKBDataManager::Result;

class SNorrowKBDataManagerTest : public SNorrowHubTest
{
};

// Every composite command: what goes out, in order, how it ends and
// whether the keyboard's key reports are left on.
TEST_F(SNorrowKBDataManagerTest, CompositeCommandsSendTheirPacketsInsideTheBracket)
{
    struct Case {
        const char *name;
        std::function<void(SNorrowKBDataManager *, std::function<void(bool)>)> run;
        QList<QByteArray> sent; // header and payload of each packet
        std::optional<bool> reportsOn; // nothing: left as it was
    };
    const QList<Case> cases = {
        {"macro flag",
         [](auto *d, auto done) { d->writeMacroFlag(true, 0x100, done); },
         {hex("0800000000000000"), hex("120004000001000002092020"), hex("0801000000000000")},
         true},
        {"macro flag cleared",
         [](auto *d, auto done) { d->writeMacroFlag(false, 0x40, done); },
         {hex("0800000000000000"), hex("120004004000000000000000"), hex("0801000000000000")},
         true},
        {"delete two accessories",
         [](auto *d, auto done) { d->deleteQuorlKeys(false, {1, 2}, done); },
         {hex("0800000000000000"), hex("158208000000000001000000" "02000000")},
         false},
        {"delete all accessories",
         [](auto *d, auto done) { d->deleteQuorlKeys(true, {}, done); },
         {hex("0800000000000000"), hex("1580000000000000")},
         false},
        {"key data",
         [](auto *d, auto done) { d->writeKeyData(hex("0100020000000000AABB"), done); },
         {hex("0800000000000000"), hex("0100020000000000AABB"), hex("0801000000000000")},
         true},
        {"sleep time",
         [](auto *d, auto done) { d->setSleepTime(5, done); },
         {hex("2005000000000000")},
         std::nullopt},
        {"lamp sleep time",
         [](auto *d, auto done) { d->setLedSleepTime(7, done); },
         {hex("2107000000000000")},
         std::nullopt},
        {"volume step",
         [](auto *d, auto done) { d->setVolumeStep(3, done); },
         {hex("2203000000000000")},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        int calls = 0;
        bool ok = false;
        c.run(data, [&](bool r) {
            ++calls;
            ok = r;
        });
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(packets(), c.sent);
        if (c.reportsOn)
            EXPECT_EQ(keyboard->keyReportsOn(), *c.reportsOn);
    }
    EXPECT_EQ(keyboard->sleepTime(), 5);
    EXPECT_EQ(keyboard->ledSleepTime(), 7);
    EXPECT_EQ(keyboard->volumeStep(), 3);
}

TEST_F(SNorrowKBDataManagerTest, QuorlIndexQueryCarriesTheIdentifiersAndGivesThePayload)
{
    keyboard->setPayload(0x19, hex("0102030405"));
    std::optional<std::optional<QByteArray>> got;
    data->requestQuorlConfigIndex({0x11223344, 7}, [&](std::optional<QByteArray> r) { got = r; });
    settle();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, hex("0102030405"));
    EXPECT_EQ(keyboard->lastIndexQuery(), (QList<quint32>{0x11223344, 7}));
    EXPECT_EQ(packets(16).at(1), hex("1900000000000000" "44332211" "07000000"));
    EXPECT_TRUE(keyboard->keyReportsOn());

    // A refused bracket gives nothing.
    keyboard->failCommand(0x08);
    got.reset();
    data->requestQuorlConfigIndex({1}, [&](std::optional<QByteArray> r) { got = r; });
    settle();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->has_value());
}

TEST_F(SNorrowKBDataManagerTest, MoreIdentifiersThanTheLengthByteHoldsAreRefused)
{
    QList<quint32> ids;
    for (quint32 i = 1; i <= 64; ++i)
        ids.append(i);
    std::optional<bool> got;
    data->deleteQuorlKeys(false, ids, [&](bool r) { got = r; });
    settle();
    EXPECT_EQ(got, false);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

// Each way a composite command can fail ends it once, with false.
TEST_F(SNorrowKBDataManagerTest, FailedStepsEndTheCommandOnceWithFalse)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedSNorrowKeyboard *)> fault;
    };
    const QList<Case> cases = {
        {"reports-off refused", [](auto *k) { k->failCommand(0x08); }},
        {"reports-off unanswered", [](auto *k) { k->ignoreCommand(0x08); }},
        {"write refused", [](auto *k) { k->failCommand(0x12); }},
        {"write unanswered", [](auto *k) { k->ignoreCommand(0x12); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->failCommand(0x08, false);
        keyboard->ignoreCommand(0x08, false);
        keyboard->failCommand(0x12, false);
        keyboard->ignoreCommand(0x12, false);
        c.fault(keyboard);
        int calls = 0;
        bool ok = true;
        data->writeMacroFlag(true, 0, [&](bool r) {
            ++calls;
            ok = r;
        });
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
    }
}

TEST_F(SNorrowKBDataManagerTest, RemovalEndsTheWaitingCommand)
{
    keyboard->ignoreCommand(0x20);
    std::optional<bool> got;
    data->setSleepTime(1, [&](bool r) { got = r; });
    scheduler.runDue();
    EXPECT_FALSE(got);
    unplug(keyboard);
    EXPECT_EQ(got, false);
    // Without a keyboard a command ends at once.
    got.reset();
    data->setSleepTime(1, [&](bool r) { got = r; });
    EXPECT_EQ(got, false);
}

// The keyboard's hub ends (the program's quit) with a command out and more
// queued behind it, key saves among them: each ends once, failed, its
// caller told, and nothing more goes out.
TEST_F(SNorrowKBDataManagerTest, EndingTheHubEndsEveryCommandOutOrQueued)
{
    keyboard->ignoreCommand(0x20);
    struct Heard {
        int calls = 0;
        bool ok = true;
    };
    QList<Heard> heard(5);
    const auto hear = [&heard](int i) {
        return [&heard, i](bool ok) {
            ++heard[i].calls;
            heard[i].ok = ok;
        };
    };
    data->setSleepTime(1, hear(0));
    data->setVolumeStep(2, hear(1));
    data->writeKeyData(sNorrowPacket(0x01, 0, QByteArray(18, '\0')), hear(2));
    KeySaveQueue *saves = KeySaveQueue::of(data);
    QObject page;
    int taken = 0;
    for (int i : {3, 4})
        saves->save([this](const KeySaveQueue::Done &done) { data->writeKeyData(sNorrowPacket(0x01, 0, QByteArray(18, '\0')), done); },
                    [&taken] { ++taken; }, &page, hear(i));
    scheduler.runDue();
    ASSERT_TRUE(data->inTransaction());
    for (const Heard &h : heard)
        ASSERT_EQ(h.calls, 0);
    const qsizetype sent = keyboard->outputReports().size();

    delete data;
    data = nullptr;
    for (int i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].calls, 1) << i;
        EXPECT_FALSE(heard[i].ok) << i;
    }
    EXPECT_EQ(taken, 0);
    settle();
    for (const Heard &h : heard)
        EXPECT_EQ(h.calls, 1);
    EXPECT_EQ(keyboard->outputReports().size(), sent);
}

// The same when the hub itself ends, its reply hub with it: a write whose
// caller, told, asks for key reports back on (as the light writes do)
// ends once, failed, and so does the request asked for then.
TEST_F(SNorrowKBDataManagerTest, EndingTheHubItselfEndsAWriteAndTheRequestItsCallerAsksThen)
{
    keyboard->ignoreCommand(0x01);
    QPointer<SNorrowKBDataManager> watched(data);
    QList<bool> heard;
    data->request(SNorrowKBDataManager::Reply::WriteData, sNorrowPacket(0x01, 0, QByteArray(18, '\0')),
                  [watched, &heard](const SNorrowKBDataManager::Result &r) {
                      heard.append(r.has_value());
                      if (watched)
                          watched->switchKeyReports(false, [&heard](bool on) { heard.append(on); });
                  });
    scheduler.runDue();
    ASSERT_TRUE(heard.isEmpty());
    data = nullptr;
    testHub.reset();
    EXPECT_FALSE(watched);
    EXPECT_EQ(heard, (QList<bool>{false, false}));
    settle();
    EXPECT_EQ(heard.size(), 2);
}

// A waiter ends once; an answer that comes after it ended (or one nobody
// asked for) reaches nobody, also not a waiter of another kind.
TEST_F(SNorrowKBDataManagerTest, WaitersAreOneShot)
{
    int calls = 0;
    QList<Result> results;
    data->expect(Reply::SleepTime, [&](const Result &r) {
        ++calls;
        results.append(r);
    }, 1000);
    scheduler.advance(1000);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(results.last().error(), SNorrowKBDataManager::noAnswerText());
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x20, {}));
    scheduler.runDue();
    EXPECT_EQ(calls, 1);

    // A newer waiter of the same kind replaces the older one, which ends.
    int first = 0, second = 0;
    data->expect(Reply::Erase, [&](const Result &r) { first += r ? 10 : 1; });
    data->expect(Reply::Erase, [&](const Result &r) { second += r ? 10 : 1; });
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x05, {}));
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x05, {}));
    scheduler.runDue();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 10);

    // The replaced waiter asks again at once (a flow putting key reports
    // back on as it gives up): every waiter still ends exactly once.
    int replaced = 0, again = 0, newer = 0;
    data->expect(Reply::KeyReports, [&](const Result &r) {
        ++replaced;
        EXPECT_FALSE(r.has_value());
        data->expect(Reply::KeyReports, [&](const Result &) { ++again; }, 1000);
    }, 1000);
    data->expect(Reply::KeyReports, [&](const Result &) { ++newer; }, 1000);
    scheduler.advance(5000);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(again, 1);
}

// How the hub reads the reports that reach it.
TEST_F(SNorrowKBDataManagerTest, ReportsReachTheWaiterOfTheirKind)
{
    struct Case {
        const char *name;
        Reply kind;
        QByteArray report;
        std::optional<QByteArray> payload; // nothing: the waiter is not answered
    };
    auto versionReport = [](int size) {
        QByteArray r = hex("8105000021");
        r.resize(64, '\0');
        for (int i = 18; i < 64; ++i)
            r[i] = char(i);
        return r.left(size);
    };
    auto battery = [] {
        QByteArray r = hex("81050000C0");
        r.resize(64, '\0');
        r[21] = char(80);
        r[50] = char(1);
        return r;
    }();
    const QList<Case> cases = {
        {"two bytes", Reply::Erase, hex("8100"), std::nullopt},
        {"nine bytes", Reply::Erase, hex("810003050000000000"), std::nullopt},
        {"ten bytes", Reply::Erase, hex("81000305000000000000"), QByteArray()},
        {"full version reply", Reply::Version, versionReport(64), versionReport(64).mid(18)},
        {"62-byte version reply", Reply::Version, versionReport(62), versionReport(62).mid(18)},
        {"61-byte version reply", Reply::Version, versionReport(61), versionReport(61).mid(18)},
        {"60 bytes are a command reply", Reply::Version, versionReport(60), std::nullopt},
        {"configuration reply names the version", Reply::Version, EmulatedKeyboard::makeReply(3, 0x0A, hex("6600")),
         hex("6600")},
        {"battery", Reply::Battery, battery, hex("5001")},
        {"0x12 is a macro write", Reply::MacroWrite, EmulatedKeyboard::makeReply(3, 0x12, {}), QByteArray()},
        {"0xA3 is a macro write", Reply::MacroWrite, EmulatedKeyboard::makeReply(3, 0xA3, {}), QByteArray()},
        {"volume step", Reply::Volume, EmulatedKeyboard::makeReply(3, 0x22, {}), QByteArray()},
        {"payload cut at the report's end", Reply::ReadData,
         hex("8100030230000000000001020304"), hex("01020304")},
        {"byte 1 of 5 is still a command reply", Reply::Erase,
         hex("8105030500000000000000").leftJustified(64, '\0'), QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Result> got;
        data->expect(c.kind, [&](const Result &r) { got = r; }, 1000);
        keyboard->reply(c.report);
        scheduler.runDue();
        if (c.payload) {
            ASSERT_TRUE(got && got->has_value());
            EXPECT_EQ(**got, *c.payload);
        } else {
            EXPECT_FALSE(got);
        }
        data->failAll(QStringLiteral("next"));
    }
    EXPECT_EQ(SNorrowKBDataManager::batteryOf(hex("5001")), (std::pair{80, 1}));
}

TEST_F(SNorrowKBDataManagerTest, VersionAndBatteryQueriesOfTheEmulatedKeyboard)
{
    keyboard->setVersion(102, 3);
    keyboard->setBattery(77, 2);
    std::optional<Result> version, battery;
    data->expect(Reply::Version, [&](const Result &r) { version = r; });
    hub.connectedPavlinKBDevice->writePadded(hex("810521"));
    scheduler.runDue();
    ASSERT_TRUE(version && version->has_value());
    const auto info = parseFirmwareInfoReply(**version);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 102);
    EXPECT_EQ(info->beta, 3);
    data->expect(Reply::Battery, [&](const Result &r) { battery = r; });
    hub.connectedPavlinKBDevice->writePadded(hex("8105C0"));
    scheduler.runDue();
    ASSERT_TRUE(battery && battery->has_value());
    EXPECT_EQ(SNorrowKBDataManager::batteryOf(**battery), (std::pair{77, 2}));
}

TEST_F(SNorrowKBDataManagerTest, ErrorReplyEndsTheWaiterItNames)
{
    std::optional<Result> erase, flash;
    data->expect(Reply::Erase, [&](const Result &r) { erase = r; });
    data->expect(Reply::WriteFlash, [&](const Result &r) { flash = r; });
    keyboard->reply(EmulatedKeyboard::makeReply(4, 0x06, {}));
    scheduler.runDue();
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->error(), SNorrowKBDataManager::errorReplyText());
    EXPECT_FALSE(erase);
    // The erase's waiter still waits: the hub's end tells it.
    delete data;
    data = nullptr;
    ASSERT_TRUE(erase);
    EXPECT_EQ(erase->error(), SNorrowKBDataManager::deviceLostText());
}

// Two SNorrows plugged; the erase and the flash write wait on the one the
// hub speaks to. An answer ends only the waiter it answers, on the keyboard
// it came from: an error naming a command nobody waits for (a key save the
// other page refused) ends nothing, one naming none ends what waits on its
// keyboard, and the other keyboard's answers and errors end nothing here.
TEST_F(SNorrowKBDataManagerTest, AnAnswerEndsOnlyItsOwnWaiterOnItsOwnKeyboard)
{
    auto *second = plug(std::make_unique<EmulatedSNorrowKeyboard>(record(0x203A)));
    ASSERT_TRUE(second);
    ASSERT_EQ(hub.connectedPavlinKBDevice->deviceId(), keyboard->info().id);
    struct Case {
        const char *name;
        EmulatedDevice *from;
        QByteArray answer;
        bool eraseEnds;
        bool flashEnds;
    };
    const QList<Case> cases = {
        {"an error naming a command nobody waits for", keyboard, EmulatedKeyboard::makeReply(4, 0x20, {}), false, false},
        {"an error naming an unknown command", keyboard, EmulatedKeyboard::makeReply(4, 0x77, {}), false, false},
        {"an error naming the flash write", keyboard, EmulatedKeyboard::makeReply(4, 0x06, {}), false, true},
        {"an error naming nothing", keyboard, EmulatedKeyboard::makeReply(4, 0x00, {}), true, true},
        {"the other keyboard's erase answer", second, EmulatedKeyboard::makeReply(3, 0x05, {}), false, false},
        {"the other keyboard's error naming the erase", second, EmulatedKeyboard::makeReply(4, 0x05, {}), false, false},
        {"the other keyboard's error naming nothing", second, EmulatedKeyboard::makeReply(4, 0x00, {}), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Result> erase, flash;
        data->expect(Reply::Erase, [&](const Result &r) { erase = r; });
        data->expect(Reply::WriteFlash, [&](const Result &r) { flash = r; });
        c.from->reply(c.answer);
        scheduler.runDue();
        EXPECT_EQ(erase.has_value(), c.eraseEnds);
        EXPECT_EQ(flash.has_value(), c.flashEnds);
        if (erase)
            EXPECT_EQ(erase->error(), SNorrowKBDataManager::errorReplyText());
        if (flash)
            EXPECT_EQ(flash->error(), SNorrowKBDataManager::errorReplyText());
        data->failAll(QStringLiteral("next case"));
    }
}

TEST_F(SNorrowKBDataManagerTest, UpdateRepliesGoToTheEngineOnlyWhileUpdating)
{
    QList<quint16> codes;
    data->onUpdateResponse = [&](const GamepadHeader &h, const QByteArray &) { codes.append(h.cmdParams); };
    std::optional<Result> erase;
    data->expect(Reply::Erase, [&](const Result &r) { erase = r; });
    data->isUpdating = true;
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x05, {}));     // byte 1 is 0: not an update reply
    keyboard->reply(hex("8105030004000000").leftJustified(64, '\0')); // an update reply
    scheduler.runDue();
    EXPECT_EQ(codes, (QList<quint16>{4}));
    EXPECT_FALSE(erase);
    data->isUpdating = false;
    keyboard->reply(EmulatedKeyboard::makeReply(3, 0x05, {}));
    scheduler.runDue();
    EXPECT_TRUE(erase);
    EXPECT_EQ(codes.size(), 1);
}

TEST_F(SNorrowKBDataManagerTest, AccessoryNoticesAreReported)
{
    QList<QByteArray> notices;
    QObject::connect(data, &SNorrowKBDataManager::quorlInfoReported, [&](const QByteArray &p) { notices.append(p); });
    keyboard->sendQuorlNotice(hex("0102"));
    keyboard->reply(EmulatedKeyboard::makeReply(0x13, 0x01, hex("0304")));
    scheduler.runDue();
    EXPECT_EQ(notices, (QList<QByteArray>{hex("0102")}));
}

// The live key reports: throttled, repeats dropped, the super-key mask and
// the accessory states only from an 18-byte payload on.
TEST_F(SNorrowKBDataManagerTest, KeyReportsAreThrottledAndRepeatsDropped)
{
    KSaveKeyData::shared().isStopDealKey = false;
    QList<std::pair<int, bool>> keys;
    QList<std::pair<SuperFunctionKey, bool>> superKeys;
    KeyManager::shared().handlerKey = [&](int key, int, bool pressed) { keys.append({key, pressed}); };
    KeyManager::shared().handlerSuperKey = [&](SuperFunctionKey k, bool pressed) { superKeys.append({k, pressed}); };
    auto report = [&](const QByteArray &payload) {
        keyboard->reply(EmulatedKeyboard::makeReply(3, 0x09, payload).left(10 + payload.size()));
        scheduler.runDue();
    };
    QByteArray bitmap(17, '\0');
    bitmap[0] = 0x01;
    report(bitmap); // 17 bytes: the bitmap only
    EXPECT_FALSE(data->previousQuorlData);
    const int afterFirst = keys.size();
    EXPECT_GT(afterFirst, 0);
    report(bitmap); // within the gap: dropped
    scheduler.advance(200);
    report(bitmap); // the same bitmap: not forwarded
    EXPECT_EQ(keys.size(), afterFirst);

    QByteArray withMask(18, '\0');
    withMask[16] = 0x20; // bSlot1
    scheduler.advance(200);
    report(withMask);
    EXPECT_EQ(superKeys, (QList<std::pair<SuperFunctionKey, bool>>{{SuperFunctionKey::bSlot1, true}}));
    ASSERT_TRUE(data->previousQuorlData);
    EXPECT_TRUE(data->previousQuorlData->isEmpty());
    withMask[16] = 0;
    report(withMask); // mask inside its 0.2 s: dropped
    EXPECT_EQ(superKeys.size(), 1);
}

} // namespace

namespace {

// Two SNorrows plugged, a request of the same kind out on each (the first
// asked while its card was shown, then the second's): each answer, error
// reply or silence ends its own keyboard's request alone, and neither
// takes the other's wait over.
TEST_F(SNorrowKBDataManagerTest, EachKeyboardsAnswerEndsItsOwnRequestAlone)
{
    struct Case {
        const char *what;
        bool firstSilent;
        bool besideRefuses;
        bool firstTaken;
        bool besideTaken;
    };
    const Case cases[] = {
        {"both answered", false, false, true, true},
        {"the first silent, the one beside answered", true, false, false, true},
        {"the one beside refused, the first answered", false, true, true, false},
        {"the first silent, the one beside refused", true, true, false, false},
    };
    HidDeviceInfo info = record(0x203A);
    info.systemHandle = QStringLiteral("emulated-beside");
    auto *beside = plug(std::make_unique<EmulatedSNorrowKeyboard>(info));
    const std::shared_ptr<PavlinKBDevice> first = hub.connectedPavlinKBDevice;
    const std::shared_ptr<PavlinKBDevice> second =
        hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.last().connectedPavlinDevice.data());
    ASSERT_TRUE(second);
    ASSERT_NE(second->deviceId(), first->deviceId());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        keyboard->ignoreCommand(0x20, c.firstSilent);
        beside->failCommand(0x20, c.besideRefuses);
        keyboard->clearRecorded();
        beside->clearRecorded();
        std::optional<bool> firstEnded, besideEnded;
        int ends = 0;
        hub.connectedPavlinKBDevice = first;
        data->request(Reply::SleepTime, sNorrowPacket(0x20, 10), [&](const Result &r) {
            ++ends;
            firstEnded = r.has_value();
        });
        hub.connectedPavlinKBDevice = second;
        data->request(Reply::SleepTime, sNorrowPacket(0x20, 20), [&](const Result &r) {
            ++ends;
            besideEnded = r.has_value();
        });
        settle();
        EXPECT_EQ(ends, 2);
        EXPECT_EQ(firstEnded, c.firstTaken);
        EXPECT_EQ(besideEnded, c.besideTaken);
        EXPECT_EQ(keyboard->outputReports().size(), 1) << "each packet goes to its own keyboard";
        EXPECT_EQ(beside->outputReports().size(), 1);
        if (c.besideTaken)
            EXPECT_EQ(beside->sleepTime(), 20);
        if (c.firstTaken)
            EXPECT_EQ(keyboard->sleepTime(), 10);
    }
    keyboard->ignoreCommand(0x20, false);
    hub.connectedPavlinKBDevice = first;
}

} // namespace

namespace {

// The shared key-report switch (what a keyboard's profile page asks as it
// shows) asked while the keyboard's key write is out, its opening 08 00
// answered late: the switch takes its turn on the keyboard's line after the
// write, so the write's own answers end its steps (its key record goes out
// only once its 08 00 is answered, not on the switch's answer), and the
// write ends taken.
TEST_F(SNorrowKBDataManagerTest, TheSharedKeyReportSwitchWaitsForTheWriteOutOnTheKeyboard)
{
    ModelRegistry::installKeyboardKeyReportingWriter();
    const auto uninstall = qScopeGuard([] { setKeyboardKeyReportingWriter({}); });
    constexpr int lateMs = 2000;
    keyboard->failRequests(0x08, 1, EmulatedDevice::RequestFault::Late, lateMs);
    std::optional<bool> wrote;
    data->onKeyboard(hub.connectedPavlinKBDevice.get(),
                     [&] { data->writeKeyData(hex("0100020000000000AABB"), [&](bool ok) { wrote = ok; }); });
    scheduler.advance(10);
    ASSERT_EQ(packets(), QList<QByteArray>{hex("0800000000000000")});
    EXPECT_TRUE(writeKeyReportingSwitch(true, &hub, ConnectionType::usb));
    scheduler.advance(lateMs / 2);
    EXPECT_EQ(packets(), QList<QByteArray>{hex("0800000000000000")}) << "nothing else goes out while 08 00 is out";
    settle();
    EXPECT_EQ(wrote, std::optional(true));
    EXPECT_EQ(packets(), (QList<QByteArray>{hex("0800000000000000"), hex("0100020000000000AABB"),
                                            hex("0801000000000000"), hex("0800000000000000")}));
    EXPECT_FALSE(keyboard->keyReportsOn());
}

} // namespace
