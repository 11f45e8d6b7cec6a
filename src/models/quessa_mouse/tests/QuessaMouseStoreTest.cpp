// The device store against the emulated mouse: refresh, poll, reports,
// verified writes, the XY flag, factory reset, the caches, the files and
// their import and export; and the codecs' vectors.

#include "QuessaMouseFixture.h"

#include "models/quessa_mouse/emulator/EmulatedQuessaDongle.h"

#include "macro/MacroListStore.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the device store against an emulated mouse on virtual time and compares the store's record,
// what the mouse holds and the packets between them. A write goes into the record at once and then
// into the engine's queue; a refusal puts its field back, and silence leads to re-sends and a
// read-back. Tests therefore set faults on the mouse first, call the store, and then settle so
// that the queue runs dry before they compare. Commands are written as type << 8 | id, and an id
// with bit 0x80 is the read that belongs to the write without it. The mapping and X/Y caches live
// in the settings, not in the store, so the tests touching them prepare or clear them. Byte
// strings are given in hex through this helper.
QByteArray hx(const char *hex) { return QByteArray::fromHex(hex); }

TEST(QuessaMouseCodecTest, VectorsOfTheCodecsAndDecoders)
{
    // Assignments.
    EXPECT_EQ(QuessaCodec::encodeAssignment({3, 0x05, 0x00, 0}), (std::pair<quint8, QByteArray>{16, hx("000501")}));
    // The last byte goes out as at least 1: the 0 in the check above became 01, while 3 stays 3.
    EXPECT_EQ(QuessaCodec::encodeAssignment({3, 0x05, 0x00, 3}), (std::pair<quint8, QByteArray>{16, hx("000503")}));
    EXPECT_EQ(QuessaCodec::encodeAssignment({6, 0, 0, 0, 4}), (std::pair<quint8, QByteArray>{9, hx("01")}));
    // A fifth value of 0 leaves nothing to assign, so function 0 goes with no parameters, where 4
    // above gave function 9 with one.
    EXPECT_EQ(QuessaCodec::encodeAssignment({6, 0, 0, 0, 0}), (std::pair<quint8, QByteArray>{0, {}}));
    // Mapping replies.
    const auto three = QuessaCodec::decodeMappingReply(hx("000201"));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->declaredCount, 0);
    EXPECT_TRUE(three->params.isEmpty());
    const auto seven = QuessaCodec::decodeMappingReply(hx("00020001050A0B"));
    ASSERT_TRUE(seven);
    // The reply declares five parameters, but two bytes follow. It is accepted with the two that
    // came, and the declared count is kept beside them so that a caller can notice the difference.
    EXPECT_EQ(seven->params, hx("0A0B"));
    EXPECT_EQ(seven->declaredCount, 5);
    // Two bytes end before the function, which even the short form above carries in its third
    // byte.
    EXPECT_FALSE(QuessaCodec::decodeMappingReply(hx("0002")));
    // Default assignments.
    EXPECT_FALSE(QuessaCodec::isDefaultMapping(0x14, 1, hx("01")));
    // This button's default has two bytes, so the function and a part of the parameters, as in the
    // check above, is not enough to count as default.
    EXPECT_TRUE(QuessaCodec::isDefaultMapping(0x14, 1, hx("0102")));
    EXPECT_TRUE(QuessaCodec::isDefaultMapping(0x02, 1, hx("02")));
    EXPECT_FALSE(QuessaCodec::isDefaultMapping(0x02, 1, hx("01")));
    // Cache entries.
    EXPECT_EQ(QuessaCodec::encodeCacheEntry(1, hx("02")), QStringLiteral("01-02"));
    EXPECT_EQ(QuessaCodec::encodeCacheEntry(0, {}), QStringLiteral("00"));
    // An empty or non-hex part among the parameters is skipped and the rest kept. The first part
    // is the function, and without it the entry is refused, as the next check shows.
    EXPECT_EQ(QuessaCodec::decodeCacheEntry(QStringLiteral("01--zz-05")),
              (std::optional<std::pair<quint8, QByteArray>>{{1, hx("05")}}));
    EXPECT_FALSE(QuessaCodec::decodeCacheEntry(QStringLiteral("zz")));
    // Reports.
    EXPECT_EQ(QuessaCodec::decodeButtonBits(hx("0401020304")), 0x04030201u);
    // Both are little-endian. Of five bytes the first is dropped, giving 0x04030201 above; of four
    // bytes each one counts, even when the first is 04.
    EXPECT_EQ(QuessaCodec::decodeButtonBits(hx("04010203")), 0x03020104u);
    // A count of 2, then two IDs with the high byte first. The byte left over after them is
    // ignored.
    EXPECT_EQ(QuessaCodec::decodeMacroIDList(hx("00020001000209")), (QList<quint16>{1, 2}));
    // DPI tables: 26 bytes from byte 2, 24 or 25 from byte 0, 23 none.
    QByteArray table = hx("0320032000000000") + QByteArray(16, '\0');
    // Each stage takes four bytes, X then Y, high byte first, and 0x0320 is 800. Offset 8 is
    // therefore the stage with index 2, which gets X 0 and Y 800.
    table.replace(8, 4, hx("00000320"));
    const auto from0 = QuessaCodec::decodeDPIStageTable(table);
    ASSERT_TRUE(from0);
    EXPECT_EQ((*from0)[0], (QuessaMouseDPIStage{800, 800, true}));
    EXPECT_EQ((*from0)[1], (QuessaMouseDPIStage{1600, 1600, false}));
    // A zero on one axis reads as 1600 and the stage stays on. A stage is off when both axes are
    // zero, as index 1 is, and it then shows 1600 for both.
    EXPECT_EQ((*from0)[2], (QuessaMouseDPIStage{1600, 800, true}));
    EXPECT_TRUE(QuessaCodec::decodeDPIStageTable(table + hx("00")));
    EXPECT_EQ(QuessaCodec::decodeDPIStageTable(hx("0106") + table), from0);
    EXPECT_FALSE(QuessaCodec::decodeDPIStageTable(table.left(23)));
    EXPECT_TRUE(QuessaCodec::decodeStageColors(QByteArray(18, 'a')));
    // Six colours of three bytes make 18. With 19 the first byte is skipped, so the 09 does not
    // end up in the first colour; 17 cannot fill the six and is refused.
    EXPECT_EQ(QuessaCodec::decodeStageColors(hx("09") + QByteArray(18, 'a'))->at(0), (QuessaMouseStageColor{'a', 'a', 'a'}));
    EXPECT_FALSE(QuessaCodec::decodeStageColors(QByteArray(17, 'a')));
    // Battery: 01 55 -> 85 % charging; 5A C8 -> 90 % charging; 96 -> 100 %.
    struct B {
        QByteArray p;
        int percent;
        bool charging;
    };
    // Two layouts are told apart: a small first byte of 00 or 01 is the charging flag with the
    // level after it, otherwise the level comes first. 0x55 is 85 and 0x5A is 90; a lone 0x96 is
    // 150 and is cut to 100.
    for (const B &b : {B{hx("0155"), 85, true}, B{hx("0055"), 85, false}, B{hx("5AC8"), 90, true}, B{hx("96"), 100, false}}) {
        const auto d = QuessaCodec::decodeBattery(b.p);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->percent, b.percent);
        EXPECT_EQ(d->charging, b.charging);
    }
    EXPECT_FALSE(QuessaCodec::decodeBattery({}));
    EXPECT_EQ(QuessaCodec::decodeDebounce(hx("00012C")), 300);
    // Three bytes hold one value after the first byte, 0x012C = 300. When a second pair follows,
    // that one is taken: 0x0008 = 8.
    EXPECT_EQ(QuessaCodec::decodeDebounce(hx("00012C0008")), 8);
    EXPECT_EQ(QuessaCodec::decodeProfileName(hx("000A4D00")), QStringLiteral("M"));
    EXPECT_FALSE(QuessaCodec::decodeProfileName(hx("00024D")));
    // Report rates.
    EXPECT_EQ(QuessaCodec::pollingRateText(0x40), QStringLiteral("4000Hz"));
    EXPECT_EQ(QuessaCodec::pollingRateOptionIndex(0x40), 3);
    // A rate the table does not know is shown as its raw byte and has no option, so no option is
    // marked for it.
    EXPECT_EQ(QuessaCodec::pollingRateText(0x10), QStringLiteral("0x10"));
    EXPECT_FALSE(QuessaCodec::pollingRateOptionIndex(0x10));
    // 0x01 and 0x40 share option 3, so an option index alone does not tell which byte the mouse
    // holds.
    EXPECT_EQ(QuessaCodec::pollingRateOptionIndex(0x01), 3);
}

// Adds to the mouse fixture a record of the store's failure texts and a count of its settings
// reports, plus the means to plug further mice and reach the store that belongs to each.
class QuessaStoreTest : public QuessaMouseTest
{
public:
    void SetUp() override
    {
        // The base creates the store, so it has to run before the connections are made. Reports
        // given during that setup are not counted.
        QuessaMouseTest::SetUp();
        QObject::connect(store, &QuessaMouseDeviceStore::errorReported, [this](const QString &m) { errors << m; });
        QObject::connect(store, &QuessaMouseDeviceStore::settingsChanged, [this] { ++changes; });
    }
    // The settings packets (type << 8 | id) the mouse received since the mark.
    QList<quint16> sentSince(qsizetype mark) const { return commands().mid(mark); }
    // The device object `d` arrived as (none before among the family's).
    std::shared_ptr<PavlinKBDevice> arrive(EmulatedDevice *d)
    {
        // The arrival is found by elimination: the objects listed before the plug are noted, and
        // the first one not among them afterwards belongs to the plugged device.
        QList<std::shared_ptr<PavlinKBDevice>> before;
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            before << hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        backend.plug(d);
        // Plugging is handled through scheduled work; advancing by 0 runs what is due now without
        // moving the clock.
        advance(0);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (auto o = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()); o && !before.contains(o))
                return o;
        // Null when no new object came up, which callers assert on before they use it.
        return {};
    }
    // A store is reached by way of the data manager of one device object, so two mice lead to two
    // stores even when they are of the same model.
    QuessaMouseDeviceStore *storeOf(const std::shared_ptr<PavlinKBDevice> &d)
    {
        return QuessaMouseDeviceStore::of(QuessaMouseDataManager::of(&hub, d));
    }
    QStringList errors;
    int changes = 0;
};

TEST_F(QuessaStoreTest, ARefreshReadsEverySettingOfTheActiveProfile)
{
    mouse->activeProfile = 2;
    EmulatedQuessaMouse::Profile &p = mouse->profiles[2];
    p.name = QStringLiteral("FPS");
    p.sleep = 600;
    p.polling = 0x40;
    // 0x0320 is 800 and 0x04B0 is 1200, so stages 0 and 1 are on; the 16 zero bytes leave the
    // other four off.
    p.dpiTable = hx("0320032004B004B0") + QByteArray(16, '\0');
    // The mouse counts its stages from 1 and the record from 0, so this 2 is expected as 1 below.
    p.activeStage = 2;
    p.xyFlag = 1;
    mouse->batteryPercent = 77;
    bool done = false;
    store->refresh([&] { done = true; });
    settle(20000);
    EXPECT_TRUE(done);
    EXPECT_FALSE(store->isRefreshing);
    EXPECT_EQ(store->activeProfileID, 2);
    EXPECT_EQ(store->profileMaximum, 3);
    EXPECT_EQ(store->settings.profileName, QStringLiteral("FPS"));
    EXPECT_EQ(store->settings.sleepSeconds, 600);
    EXPECT_EQ(store->settings.pollingRate, 0x40);
    EXPECT_EQ(store->settings.dpiActiveStage, 1);
    EXPECT_TRUE(store->settings.dpiXYSync);
    EXPECT_EQ(store->settings.dpiStages[1], (QuessaMouseDPIStage{1200, 1200, true}));
    EXPECT_FALSE(store->settings.dpiStages[2].enabled);
    EXPECT_EQ(store->batteryPercent, 77);
    // The refresh reports once, when it is complete, and not after each answer. Pages would
    // otherwise redraw from a record that is half old and half new.
    EXPECT_EQ(changes, 1);
    // The whole refresh is 19 commands with nothing sent twice. A read added to the refresh
    // changes this number.
    EXPECT_EQ(commands().size(), 19);
}

// Two mice both unplugged, the second plugged back first, then the first:
// each one's store (what its page shows before its refresh has answered)
// holds that mouse's own last values, or, where nothing tells the two apart,
// nothing read yet; never the other's.
TEST_F(QuessaStoreTest, AMouseBackFindsItsOwnStoreNeverAnothers)
{
    struct Case {
        const char *name;
        bool secondIsDongle;
        QString firstSerial, secondSerial;
        bool keepsOwn; // else a fresh store
    };
    const QList<Case> cases = {
        {"two mice with their serial numbers", false, QStringLiteral("QM-0001"), QStringLiteral("QM-0002"), true},
        {"a mouse on its cable and one through its dongle", true, {}, {}, true},
        {"two mice alike, without serial numbers", false, {}, {}, false},
    };
    // What a record holds before anything was read, taken from the type itself so that the test
    // follows a change of the default.
    const quint16 unread = QuessaMouseDeviceSettings{}.sleepSeconds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<EmulatedQuessaMouse>(false);
        std::unique_ptr<EmulatedQuessaMouse> second;
        if (c.secondIsDongle)
            second = std::make_unique<EmulatedQuessaDongle>(false);
        else
            second = std::make_unique<EmulatedQuessaMouse>(false);
        first->setSerialNumber(c.firstSerial);
        second->setSerialNumber(c.secondSerial);
        first->profiles[0].sleep = 1200;
        second->profiles[0].sleep = 60;
        // The backend offers the devices in its matching list, so the second mouse's IDs go in
        // before it is plugged; the dongle's may differ from the cabled mouse's.
        auto list = backend.matchingList();
        list.append({second->info().vendorId, second->info().productId});
        backend.setMatchingList(list);
        for (const auto &[emulated, sleep] : {std::pair{first.get(), 1200}, std::pair{second.get(), 60}}) {
            const auto d = arrive(emulated);
            ASSERT_NE(d, nullptr);
            // Each store is filled from its own mouse, 1200 and 60, so that a mix-up later shows
            // in the number.
            storeOf(d)->refresh();
            settle(5000);
            EXPECT_EQ(storeOf(d)->settings.sleepSeconds, sleep);
        }
        // Both are gone before either comes back. With one still plugged, the returning mouse
        // could be found simply as the one that is missing.
        backend.unplug(first.get());
        backend.unplug(second.get());
        advance(0);
        // The return is in the opposite order to the first arrival, so handing out the kept stores
        // by order would give each mouse the other's values.
        for (const auto &[emulated, own, other] :
             {std::tuple{second.get(), 60, 1200}, std::tuple{first.get(), 1200, 60}}) {
            const auto d = arrive(emulated);
            ASSERT_NE(d, nullptr);
            const quint16 shown = storeOf(d)->settings.sleepSeconds;
            EXPECT_NE(shown, other) << "a mouse back shows another's last values";
            EXPECT_EQ(shown, c.keepsOwn ? own : unread);
        }
        // The emulated mice are destroyed at the end of the round, so the backend has to let go of
        // them first.
        backend.unplug(first.get());
        backend.unplug(second.get());
        advance(0);
    }
}

TEST_F(QuessaStoreTest, ARefusedWriteRevertsItsOwnFieldsAloneAndReportsThem)
{
    mouse->failCommands = {0x0007};
    store->setSleepTime(600);
    store->setDebounce(4); // succeeds meanwhile
    // The record shows the new value before the mouse has answered, so that the page follows the
    // user's hand; the refusal takes it back below.
    EXPECT_EQ(store->settings.sleepSeconds, 600);
    settle(10000);
    EXPECT_EQ(store->settings.sleepSeconds, 300) << "the refused write's field is back";
    EXPECT_EQ(store->settings.debounceMS, 4) << "the write that took stays";
    EXPECT_EQ(mouse->profiles[0].debounce, 4);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QuessaMouseDeviceStore::failureMessage(QStringLiteral("闲置休眠时间")));
    // Sent with re-sends granted but answered: once.
    EXPECT_EQ(commands().count(0x0007), 1);
}

// A write refused at once (the mouse held by its update) changes nothing
// and tells the pages to show the record again, with the failure.
TEST_F(QuessaStoreTest, AWriteRefusedAtOnceHasThePagesShowTheRecord)
{
    const bool snap = store->settings.angleSnap;
    QList<bool> shown;
    QObject::connect(store, &QuessaMouseDeviceStore::settingsChanged, store,
                     [&shown](const QuessaMouseDeviceSettings &s) { shown << s.angleSnap; });
    store->setSuspended(true);
    // Suspending may itself make the store report. Clearing afterwards makes sure that what is
    // seen below was caused by the write.
    shown.clear();
    errors.clear();
    // Starts as true, so the false expected below proves that the callback was called.
    bool result = true;
    store->setAngleSnap(!snap, [&result](bool ok) { result = ok; });
    settle(100);
    // Let go again before the checks, since a failed assertion leaves the test at once.
    store->setSuspended(false);
    EXPECT_FALSE(result);
    EXPECT_EQ(store->settings.angleSnap, snap);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), snap);
    EXPECT_EQ(errors.size(), 1);
}

// A write the mouse leaves unanswered (every sending) while its feature
// buffer still holds an earlier answer: of the write's command type (the
// battery read, type 0 as the sleep write's), of its id (the lift-off
// write, id 08 as the debounce write's) or of both (an earlier sleep
// write). That answer is never the write's: it is sent three times and
// ends in the failure told, its field put back, never in a success.
TEST_F(QuessaStoreTest, AnAnswerLeftInTheMousesBufferNeverAnswersAWrite)
{
    // Each case leaves one answered command behind and then makes a write that gets no answer. The
    // setting is the name in the failure text, and the value before is what both the mouse and the
    // record have to hold in the end.
    struct Case {
        const char *name;
        std::function<void(QuessaStoreTest &)> earlier; // answered
        quint16 kind;                                   // type << 8 | id of the write
        std::function<void(QuessaMouseDeviceStore &)> write;
        std::function<quint16(const EmulatedQuessaMouse &)> held;
        const char *setting;
        quint16 before;
        bool readBeforeUnanswered = false;
    };
    const auto sleepHeld = [](const EmulatedQuessaMouse &m) { return m.profiles[0].sleep; };
    const auto debounceHeld = [](const EmulatedQuessaMouse &m) { return m.profiles[0].debounce; };
    const QList<Case> cases = {
        {"same type byte: the battery read's answer",
         [](QuessaStoreTest &t) { t.engine->sendCommand(hx("000000020083"), {}, false, false, {}); }, 0x0007,
         [](auto &s) { s.setSleepTime(1200); }, sleepHeld, "闲置休眠时间", 300},
        {"same id: the lift-off write's answer", [](QuessaStoreTest &t) { t.store->setLiftOffDistance(2); }, 0x0008,
         [](auto &s) { s.setDebounce(4); }, debounceHeld, "按键去抖", 8},
        {"same type and id: an earlier sleep write's answer", [](QuessaStoreTest &t) { t.store->setSleepTime(600); },
         0x0007, [](auto &s) { s.setSleepTime(1200); }, sleepHeld, "闲置休眠时间", 600},
        {"both, and the read sent to replace it unanswered too",
         [](QuessaStoreTest &t) { t.store->setSleepTime(600); }, 0x0007, [](auto &s) { s.setSleepTime(1200); },
         sleepHeld, "闲置休眠时间", 600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Mouse and record are put back by hand, because a case can leave 600 in both and the next
        // one starts from 300.
        mouse->profiles[0].sleep = 300;
        mouse->profiles[0].debounce = 8;
        store->settings.sleepSeconds = 300;
        store->settings.debounceMS = 8;
        c.earlier(*this);
        settle(5000);
        // The earlier command has to be answered and the queue empty. Otherwise its answer might
        // not yet be in the buffer, and the case would test plain silence.
        ASSERT_TRUE(engine->isIdle());
        errors.clear();
        mouse->clearRecorded();
        // Three faults cover the first sending and both re-sends. With fewer, the last sending
        // would be answered and the write would succeed.
        mouse->failRequests(c.kind, 3, EmulatedDevice::RequestFault::Silent);
        // Before a write of the kind the buffer already holds, the active profile is read, command
        // 0x0085, to replace the old answer. Silencing that read leaves the old answer in place.
        if (c.readBeforeUnanswered)
            mouse->failRequests(0x0085, 1, EmulatedDevice::RequestFault::Silent);
        c.write(*store);
        // One timeout for each of the three sendings, and 5 s more for the read before the write
        // and the read-back after it.
        settle(3 * QuessaMouseDataManager::requestTimeoutMs + 5000);
        int sendings = 0;
        // These are raw feature reports, which have one byte ahead of the packet, so type and id
        // stand at 5 and 6 here and at 4 and 5 in the packets that other tests compare.
        for (const QByteArray &r : mouse->featureReports())
            sendings += r.size() > 6 && quint16(quint8(r.at(5)) << 8 | quint8(r.at(6))) == c.kind;
        EXPECT_EQ(sendings, 3) << "sent again, never taken as answered";
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], QuessaMouseDeviceStore::failureMessage(QString::fromUtf8(c.setting)));
        EXPECT_EQ(c.held(*mouse), c.before);
        const quint16 shown = c.kind == 0x0007 ? store->settings.sleepSeconds : store->settings.debounceMS;
        EXPECT_EQ(shown, c.before) << "the page shows what the mouse holds";
        // A fault that was not used up would otherwise hit the next case.
        mouse->clearFaults();
    }
}

// A sleep write that reached the mouse and was never answered in time, on
// the cable and through the dongle: the mouse took it (its answers 1.5 s
// late), or took it and its read-back went unanswered too, or never took
// it; or took it late while the user changed it again. The store reads the
// setting back from that mouse and shows what it holds; the mouse beside
// receives nothing.
TEST_F(QuessaStoreTest, AnUnansweredWriteIsReadBackFromItsOwnMouse)
{
    using Fault = EmulatedDevice::RequestFault;
    auto owned = std::make_unique<EmulatedQuessaDongle>(false);
    EmulatedQuessaDongle *dongle = owned.get();
    auto list = backend.matchingList();
    // Both mice stay plugged for the whole test, so that a read-back sent to the wrong one would
    // find a mouse there to answer it.
    list.append({dongle->info().vendorId, dongle->info().productId});
    backend.setMatchingList(list);
    const std::shared_ptr<PavlinKBDevice> dongleObject = arrive(dongle);
    ASSERT_TRUE(dongleObject);
    struct Case {
        const char *name;
        bool late;        // carried out, every sending answered 1.5 s late
        bool readSilent;  // the read after it unanswered too
        bool changedAgain; // 1200 asked for while the first write is out
        quint16 holds;
        bool known;
        const char *told; // the message key, "" for none
    };
    const Case cases[] = {
        {"taken, answered late", true, false, false, 600, true, ""},
        {"taken, the read-back unanswered too", true, true, false, 600, false,
         "鼠标无响应：%@ 现在的值未知，请稍后重新打开此页读取"},
        {"never taken", false, false, false, 300, true, "设置失败：%@"},
        {"taken late, changed again meanwhile", true, false, true, 1200, true, ""},
    };
    for (const bool viaDongle : {false, true}) {
        EmulatedQuessaMouse *target = viaDongle ? dongle : mouse;
        EmulatedQuessaMouse *beside = viaDongle ? mouse : dongle;
        QuessaMouseDeviceStore *s = viaDongle ? storeOf(dongleObject) : store;
        ASSERT_NE(s, nullptr);
        QStringList told;
        QObject::connect(s, &QuessaMouseDeviceStore::errorReported, s, [&told](const QString &m) { told << m; });
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(viaDongle ? "through the dongle: " : "on the cable: ") + c.name);
            // Set on the mouse and then refreshed, so that the record both shows 300 and counts as
            // known again, whatever the round before left.
            target->profiles[0].sleep = 300;
            s->refresh();
            settle(5000);
            ASSERT_EQ(s->settings.sleepSeconds, 300);
            told.clear();
            target->clearRecorded();
            // From here on the other mouse has to stay without any report; its count starts now,
            // after its own refresh of an earlier round.
            beside->clearRecorded();
            // Set after the refresh and for three requests, one for each sending. Late means that
            // the mouse carries the write out and answers after 1500 ms; Silent means that neither
            // happens.
            target->failRequests(0x0007, 3, c.late ? Fault::Late : Fault::Silent, 1500);
            // 0x0087 reads what 0x0007 writes. With its three sendings silent too, nothing can
            // tell the store what the mouse holds, and the value becomes unknown.
            if (c.readSilent)
                target->failRequests(0x0087, 3, Fault::Silent);
            // Optional, so that a callback that was not called differs from one called with false.
            std::optional<bool> heard;
            s->setSleepTime(600, [&heard](bool ok) { heard = ok; });
            if (c.changedAgain) {
                advance(100);
                s->setSleepTime(1200);
            }
            settle(3 * QuessaMouseDataManager::requestTimeoutMs + 10000);
            EXPECT_EQ(target->profiles[0].sleep, c.holds);
            EXPECT_EQ(s->settings.sleepSeconds, c.holds) << "the store shows what the mouse holds";
            EXPECT_EQ(s->knows(QuessaMouseDeviceStore::sleepWrite), c.known);
            // Built as the user reads it: the translated sentence with the translated name of the
            // setting in place of %@. An empty key means that nothing is told.
            const QStringList expected = *c.told ? QStringList{L(QString::fromUtf8(c.told)).replace(
                                                       QLatin1String("%@"), L(QStringLiteral("闲置休眠时间")))}
                                                 : QStringList{};
            EXPECT_EQ(told, expected);
            // The caller hears true only when the write took, the read-back confirmed it, and no
            // later write replaced it. A replaced write hears false although the record ends up
            // right.
            EXPECT_EQ(heard, std::optional<bool>(c.late && !c.readSilent && !c.changedAgain));
            EXPECT_TRUE(beside->featureReports().isEmpty()) << "the mouse beside was asked something";
            target->clearFaults();
            if (!c.known) {
                // Read again, it is known.
                s->refresh();
                settle(5000);
                EXPECT_TRUE(s->knows(QuessaMouseDeviceStore::sleepWrite));
                EXPECT_EQ(s->settings.sleepSeconds, c.holds);
            }
        }
    }
    // Taken out while the emulated dongle still exists; its owner destroys it at the end of the
    // test.
    backend.unplug(dongle);
    advance(0);
}

// The store's refresh reads every setting; the user changes one while its
// read is out (the mouse answering it busy, three re-reads late). The read's
// answer is what the mouse held before the write queued behind it: it never
// puts the old value back, and the record ends as the mouse holds it.
TEST_F(QuessaStoreTest, ASettingChangedWhileItsReadIsOutKeepsTheChange)
{
    // Each setting comes with the read that the refresh sends for it, the change made meanwhile,
    // and two views of the result: the record and the mouse.
    struct Case {
        const char *name;
        quint16 read; // type << 8 | id of its read
        std::function<void(QuessaMouseDeviceStore &)> change;
        std::function<int(const QuessaMouseDeviceSettings &)> shown;
        std::function<int(const EmulatedQuessaMouse &)> held;
        int changed;
    };
    const QList<Case> cases = {
        {"sleep", 0x0087, [](auto &s) { s.setSleepTime(1200); }, [](const auto &r) { return int(r.sleepSeconds); },
         [](const EmulatedQuessaMouse &m) { return int(m.profiles[0].sleep); }, 1200},
        {"lift-off", 0x0188, [](auto &s) { s.setLiftOffDistance(2); }, [](const auto &r) { return int(r.lod); },
         [](const EmulatedQuessaMouse &m) { return int(m.profiles[0].lod); }, 2},
        {"polling rate", 0x0180, [](auto &s) { s.setPollingRate(0x08); },
         [](const auto &r) { return int(r.pollingRate); },
         [](const EmulatedQuessaMouse &m) { return int(m.profiles[0].polling); }, 0x08},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool changedWhileOut = false;
        // Called for each report the mouse receives. The flag lets it act on the first sending of
        // the watched read and pass over its re-reads and the later reports.
        mouse->onOutput = [&](const QByteArray &r) {
            if (changedWhileOut || r.size() < 7 || quint16(quint8(r.at(5)) << 8 | quint8(r.at(6))) != c.read)
                return;
            changedWhileOut = true;
            mouse->busyReads = 3;
            // Scheduled and not called here, because this runs inside the sending of the read. The
            // write has to join the queue behind a read that is already out.
            scheduler.schedule(0, [&] { c.change(*store); });
        };
        bool done = false;
        store->refresh([&] { done = true; });
        settle(20000);
        // The hook refers to variables of this round, so it is taken off before they go.
        mouse->onOutput = {};
        // Without this check the case would also pass if the read had never been seen and nothing
        // had been changed during it.
        ASSERT_TRUE(changedWhileOut);
        EXPECT_TRUE(done);
        EXPECT_EQ(c.held(*mouse), c.changed);
        EXPECT_EQ(c.shown(store->settings), c.changed) << "the read's late answer put the old value back";
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST_F(QuessaStoreTest, TwoQuickWritesOfOneSettingLeaveWhatTheMouseHolds)
{
    // Both writes go out before either is answered; after both answers
    // the record shows what the mouse holds, whichever of them it refused.
    struct Case {
        const char *name;
        QList<bool> refusals; // of the first, then the second write
    };
    const QList<Case> cases = {
        {"both refused", {true, true}},
        {"refused, then taken", {true, false}},
        {"taken, then refused", {false, true}},
        {"both taken", {false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mouse takes one entry for each write of this command, in order, so the two writes
        // below can have different outcomes.
        mouse->refusals[0x0007] = c.refusals;
        store->setSleepTime(600);
        store->setSleepTime(1200);
        settle(10000);
        EXPECT_EQ(store->settings.sleepSeconds, mouse->profiles[0].sleep);

        mouse->refusals[0x0101] = c.refusals;
        QList<QuessaMouseDPIStage> stages = store->settings.dpiStages;
        // The table's first two bytes are the X of stage 0, high byte first. It is read from the
        // mouse, because earlier cases may have moved it.
        const quint16 held = quint16(quint8(mouse->profiles[0].dpiTable.at(0)) << 8 | quint8(mouse->profiles[0].dpiTable.at(1)));
        // 100 and then 200 above the held value, so that each write is a change and the three
        // possible results differ.
        stages[0].x = stages[0].y = quint16(held + 100);
        // Passing false sends the table at once. Coalescing would merge the two writes into one,
        // and the first would never meet its refusal.
        store->setDPIStages(stages, false);
        stages[0].x = stages[0].y = quint16(held + 200);
        store->setDPIStages(stages, false);
        settle(10000);
        const quint16 now = quint16(quint8(mouse->profiles[0].dpiTable.at(0)) << 8 | quint8(mouse->profiles[0].dpiTable.at(1)));
        EXPECT_EQ(store->settings.dpiStages[0].x, now);
    }
    EXPECT_EQ(mouse->profiles[0].sleep, 1200) << "the last case's writes took";
}

TEST_F(QuessaStoreTest, WritesSendTheirPayloads)
{
    struct Case {
        const char *name;
        std::function<void(QuessaMouseDeviceStore &)> write;
        QByteArray packet; // bytes 2.. of the packet that goes out
        // A write of the kind the mouse's answer buffer holds goes after a
        // read of the active profile, which replaces that answer.
        bool afterProfileRead = false;
    };
    // In these packets byte 3 counts what follows the command, and bytes 4 and 5 are the command.
    // 0003 0007 00FFFF has three such bytes: profile 0 and a time of 0xFFFF. In the next case 300
    // is 0x012C. The low battery level has no profile byte, so its count is 1.
    const QList<Case> cases = {
        {"sleep never", [](auto &s) { s.setSleepTime(0xFFFF); }, hx("0003000700FFFF")},
        {"sleep 300", [](auto &s) { s.setSleepTime(300); }, hx("00030007" "00012C"), true},
        {"low battery, no profile", [](auto &s) { s.setLowBatteryLevel(15); }, hx("000100040F")},
        {"scroll keeps its speed", [](auto &s) { s.setScroll(std::nullopt, 0); }, hx("00030022000100")},
        {"stage 9 is stage 6", [](auto &s) { s.selectDPIStage(9); }, hx("000201020006")},
        {"two colours, then zeros", [](auto &s) { s.setDPIStageColors({{1, 2, 3}, {4, 5, 6}}); },
         hx("00130201" "00010203040506") + QByteArray(12, '\0')},
        {"a mapping", [](auto &s) { s.writeButtonMapping({0x03, 0x01, hx("02")}, {}); }, hx("020603000003000101" "02")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype mark = packets().size();
        c.write(*store);
        settle(5000);
        // One packet for each write, plus the profile read where the case says so. That is the
        // second sleep write, which comes right after another one and finds that one's answer in
        // the buffer.
        ASSERT_EQ(packets().size(), mark + 1 + (c.afterProfileRead ? 1 : 0));
        if (c.afterProfileRead)
            EXPECT_EQ(packets().at(mark).left(6).toHex(), hx("000000010085").toHex());
        EXPECT_EQ(packets().back().mid(2, c.packet.size()).toHex(), c.packet.toHex());
    }
    // Stage 9 was held to the last one: 6 as the mouse counts, 5 in the record.
    EXPECT_EQ(store->settings.dpiActiveStage, 5);
    // The record keeps the two colours it was given; the zeros that fill up six are put in the
    // packet alone.
    EXPECT_EQ(store->settings.dpiStageColors.size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(QuessaStoreTest, CoalescedStageEditsMakeOneWriteAndAMismatchIsReported)
{
    QList<QuessaMouseDPIStage> stages = quessaDefaultDPIStages();
    for (int i = 0; i < 3; ++i) {
        stages[0].x = quint16(1000 + i);
        stages[0].y = stages[0].x;
        store->setDPIStages(stages, true);
        advance(100);
    }
    // The third edit was 100 ms ago, so this makes 299 ms and the next step 300. The wait starts
    // again with each edit, and the write goes out 300 ms after the last one.
    advance(199);
    EXPECT_EQ(commands().count(0x0101), 0);
    advance(1);
    settle(5000);
    EXPECT_EQ(commands().count(0x0101), 1);
    // 0x03EA is 1002, the value of the third edit; 1000 and 1001 were not sent.
    EXPECT_EQ(mouse->profiles[0].dpiTable.left(4), hx("03EA03EA"));
    EXPECT_EQ(commands().count(0x0181), 0) << "coalesced writes are not read back";

    // A write that is not kept: the read-back 0.6 s later says so.
    mouse->ignoreDpiWrites = true;
    // The mouse answers such a write but keeps its old table, so the answer alone looks like a
    // success and the difference shows in the read-back.
    stages[0].x = 900;
    stages[0].y = 900;
    store->setDPIStages(stages, false);
    settle(5000);
    EXPECT_EQ(commands().count(0x0181), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], L(QuessaMouseDeviceStore::dpiMismatchText()));
    EXPECT_EQ(store->settings.dpiStages[0].x, 900) << "the written stages stay";

    // An echo is compared at once.
    mouse->ignoreDpiWrites = false;
    // The mouse now puts the table into its answer, which makes a second question unnecessary.
    mouse->echoDpiTable = true;
    store->setDPIStages(stages, false);
    settle(5000);
    EXPECT_EQ(commands().count(0x0181), 1) << "the echo needs no read-back";
    EXPECT_EQ(errors.size(), 1);
}

// Two mice side by side: the mapping cache and the X/Y choice one keeps are
// its own, never shown to or written on the other; the shared values stored
// before mice had their own are still read by a mouse with none of its own,
// and stay as they were for the others; mice without a serial number share
// them as before.
TEST_F(QuessaStoreTest, TheMappingCacheAndTheXYChoiceAreEachMousesOwn)
{
    using Entry = std::optional<std::pair<quint8, QByteArray>>;
    struct Case {
        const char *name;
        QString serialA, serialB;
        bool sharedBefore; // the shared keys hold a choice and an entry
        bool bSeesA;
    };
    const QList<Case> cases = {
        {"two mice with their serial numbers", QStringLiteral("QM-0001"), QStringLiteral("QM-0002"), false, false},
        {"shared values stored before", QStringLiteral("QM-0003"), QStringLiteral("QM-0004"), true, false},
        {"two mice without serial numbers", {}, {}, false, true},
    };
    // Two entries that differ in function and parameters, so that a lookup shows whose it found.
    const Entry shared{{1, hx("03")}}, ofA{{16, hx("000203")}};
    // The settings outlive the stores and the cases, so the family's keys are removed before each
    // case, and at the end for the tests that follow.
    const auto forget = [] {
        auto s = Settings::open();
        for (const QString &k : s->allKeys())
            if (k.startsWith(QStringLiteral("QuessaMouse")))
                s->remove(k);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        if (c.sharedBefore) {
            // No owner is given here or on the next line, which writes the shared keys.
            QuessaMouseXYAxisModeCache::setLocalMode(true, 0);
            QuessaMouseMappingCache::storeBaseline(0, 3, shared->first, shared->second);
        }
        EmulatedQuessaMouse a(false), b(false);
        a.setSerialNumber(c.serialA);
        b.setSerialNumber(c.serialB);
        const auto da = arrive(&a), db = arrive(&b);
        ASSERT_TRUE(da && db);
        QuessaMouseDeviceStore *sa = storeOf(da), *sb = storeOf(db);
        ASSERT_NE(sa, sb);
        const QString ownerA = sa->engine()->storageOwner(), ownerB = sb->engine()->storageOwner();
        // A mouse has an owner name exactly when it has a serial number. An empty name leads to
        // the shared keys, which is why mice without serial numbers see each other's values.
        EXPECT_EQ(ownerA.isEmpty(), c.serialA.isEmpty());
        if (c.sharedBefore) {
            sa->refresh();
            settle(20000);
            EXPECT_TRUE(sa->settings.dpiXYSync) << "a mouse with no choice of its own reads the shared one";
            EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 3, ownerA), shared);
        }
        // Mouse A chooses separate X/Y (software only) and keeps an assignment.
        a.supportsXYFlag = false;
        // A chooses the opposite of the shared value where there is one, and true where there is
        // none. Either way its choice differs from what B shows when nothing leaks across.
        sa->setXYAxisSeparate(!c.sharedBefore);
        settle(5000);
        QuessaMouseMappingCache::storeBaseline(0, 2, ofA->first, ofA->second, ownerA);
        EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 2, ownerA), ofA);

        sb->refresh();
        settle(20000);
        const bool chosenByA = !c.sharedBefore;
        // B shows A's choice if the two share their keys. Otherwise it shows the shared value,
        // true in the second case, and false where nothing is stored.
        EXPECT_EQ(sb->settings.dpiXYSync, c.bSeesA ? chosenByA : c.sharedBefore);
        // Button 2 has only A's entry, so B finds nothing there unless they share; button 3 below
        // has the entry that was shared from the start.
        EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 2, ownerB), c.bSeesA ? ofA : Entry{});
        if (c.sharedBefore) {
            EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 3, ownerB), shared) << "the shared entry stays for B";
            EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 3, ownerA), shared) << "A took the shared entry along";
        }
        // B's factory reset clears B's cache alone.
        if (!c.bSeesA) {
            // The reset runs on B for the profile that A's entry belongs to, so clearing by
            // profile number alone would take A's entry too.
            sb->factoryReset({0});
            settle(30000);
            EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 2, ownerA), ofA);
        }
        // Both mice are locals of this round and have to be unplugged before they are destroyed.
        backend.unplug(&a);
        backend.unplug(&b);
        advance(0);
    }
    forget();
}

TEST_F(QuessaStoreTest, ARefusedXYFlagGoesSoftwareOnlyWithoutAnError)
{
    // The mouse refuses the flag write. For this setting that is no failure: the choice is kept in
    // the settings instead, and the store remembers that the flag cannot be written.
    mouse->supportsXYFlag = false;
    store->setXYAxisSeparate(true);
    settle(5000);
    EXPECT_FALSE(store->isXYAxisFlagWritable);
    EXPECT_TRUE(store->settings.dpiXYSync);
    EXPECT_EQ(QuessaMouseXYAxisModeCache::localMode(0), true);
    EXPECT_TRUE(errors.isEmpty());
    const qsizetype mark = commands().size();
    bool called = false;
    store->setXYAxisSeparate(false, [&](bool ok) { called = ok; });
    // Checked before any time has passed: with nothing to send, the callback is called within the
    // call itself.
    EXPECT_TRUE(called);
    EXPECT_FALSE(store->settings.dpiXYSync);
    settle(1000);
    EXPECT_EQ(commands().size(), mark) << "nothing is sent any more";

    // A refresh takes the profile's own choice over the mouse's flag.
    QuessaMouseXYAxisModeCache::setLocalMode(true, 0);
    // The store's own choice was false a moment ago, so true can come only from the stored one,
    // read during the refresh.
    store->refresh();
    settle(20000);
    EXPECT_TRUE(store->settings.dpiXYSync);
}

TEST_F(QuessaStoreTest, ReportsAndThePollUpdateStageAndBattery)
{
    QList<std::pair<int, bool>> battery;
    QObject::connect(store, &QuessaMouseDeviceStore::batteryChanged,
                     [&](int p, bool c) { battery.append({p, c}); });
    // The report carries the stage as the mouse counts, 4, which is index 3 in the record; the two
    // values after it are 800 each.
    mouse->notify(0x01, hx("04") + hx("03200320"));
    // 0x78 is 120, cut to 100, and the 01 after it means charging. The same report comes twice,
    // but the signal is given once, for the change.
    mouse->notify(0x03, hx("7801"));
    mouse->notify(0x03, hx("7801"));
    advance(0);
    EXPECT_EQ(store->settings.dpiActiveStage, 3);
    EXPECT_EQ(battery, (QList<std::pair<int, bool>>{{100, true}}));
    // Changed on the mouse without a report, so the new values can reach the store only through
    // the poll.
    mouse->batteryPercent = 40;
    mouse->profiles[0].activeStage = 6;
    store->startPolling(6000);
    // Exactly one poll interval, after which the settle leaves time for the answers.
    advance(6000);
    settle(3000);
    store->stopPolling();
    EXPECT_EQ(battery.back(), (std::pair<int, bool>{40, false}));
    EXPECT_EQ(store->settings.dpiActiveStage, 5);
}

TEST_F(QuessaStoreTest, AFactoryResetReportsAResetTheMouseRefused)
{
    QuessaMouseMappingCache::storeBaseline(1, 2, 1, hx("02"));
    // Profile 10 is not among those reset, and its entry has to survive. A match on the first
    // digit would take it away together with profile 1.
    QuessaMouseMappingCache::storeBaseline(10, 2, 1, hx("02"));
    // Different from the 300 a reset restores, so that the value below shows that the reset
    // reached profile 1, which is not the active one.
    mouse->profiles[1].sleep = 60;
    std::optional<bool> result;
    store->factoryReset({0, 1, 2, 3}, [&](QuessaMouseDeviceStore::RunEnd e) { result = e.ok; });
    settle(30000);
    EXPECT_EQ(result, true);
    EXPECT_EQ(mouse->profiles[1].sleep, 300);
    EXPECT_FALSE(QuessaMouseMappingCache::baseline(1, 2));
    EXPECT_TRUE(QuessaMouseMappingCache::baseline(10, 2));

    // 0x000D is the reset command itself, so the mouse refuses the run and keeps its settings.
    mouse->failCommands = {0x000D};
    // Emptied, so that the result below cannot be left over from the first run.
    result.reset();
    store->factoryReset({0}, [&](QuessaMouseDeviceStore::RunEnd e) { result = e.ok; });
    settle(30000);
    EXPECT_EQ(result, false);
    EXPECT_FALSE(errors.isEmpty());
}

// A run whose page (its teller) goes while the store reads the mouse back
// after the run's writes: the page cannot tell the failure any more, so the
// store does, once.
TEST_F(QuessaStoreTest, ARunRefusedIsToldByTheStoreWhenItsPageGoesDuringTheReadBack)
{
    // Both kinds of run share one pattern: writes, then a read-back, then one callback. The page
    // passed along is the object whose life decides who tells a failure.
    struct Case {
        const char *name;
        std::function<void(QuessaMouseDeviceStore *, QObject *, QuessaMouseDeviceStore::RunDone)> run;
    };
    const QList<Case> cases = {
        {"factory reset", [](QuessaMouseDeviceStore *s, QObject *page, QuessaMouseDeviceStore::RunDone done) {
             s->factoryReset({0, 1}, std::move(done), page);
         }},
        {"settings import", [](QuessaMouseDeviceStore *s, QObject *page, QuessaMouseDeviceStore::RunDone done) {
             QuessaMouseDeviceSettings record = s->settings;
             // 60 s more than now, so that the import carries a sleep time other than the one the
             // mouse holds.
             record.sleepSeconds = quint16(record.sleepSeconds + 60);
             s->applyGlobalSettings(record, std::move(done), page);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One refusal for each case: 0x000D stops the reset, 0x0007 the sleep write of the import.
        mouse->failCommands = {0x000D, 0x0007};
        // Gives each answer a delay, so that the read-back lasts long enough for the 1 ms steps
        // below to stop inside it.
        mouse->setLatency(5);
        errors.clear();
        auto page = std::make_unique<QObject>();
        std::optional<bool> result;
        c.run(store, page.get(), [&result](QuessaMouseDeviceStore::RunEnd e) { result = e.ok; });
        // Stops at the first step in which the store is reading back. It also stops if the run
        // ends first or after 30 s, and the assertion below then fails.
        for (int ms = 0; ms < 30000 && !store->isRefreshing && !result; ++ms)
            advance(1);
        ASSERT_TRUE(store->isRefreshing);
        // While the page is alive the failure is its to tell, so the store has to stay quiet even
        // though the refused writes are behind it.
        EXPECT_TRUE(errors.isEmpty());
        // From here on nobody is left to tell the failure. The callback still comes, but the text
        // has to come from the store, and once, not for each refused write.
        page.reset();
        settle(30000);
        EXPECT_EQ(result, false);
        EXPECT_EQ(errors.size(), 1);
        // Undone for the next case, which takes its record from what the store holds.
        mouse->failCommands = {};
        mouse->setLatency(0);
    }
}

TEST_F(QuessaStoreTest, AStoredValueThatDoesNotDecodeIsSetAsideNotLost)
{
    auto settings = Settings::open();
    settings->setValue(QString::fromLatin1(QuessaMouseMappingCache::storageKey), QStringLiteral("{not json"));
    settings->setValue(QuessaMouseXYAxisModeCache::key(2), QStringLiteral("sometimes"));
    settings->setValue(QStringLiteral("QuessaMouseButtonMappingBaseline"), QStringLiteral("old"));
    settings->sync();
    // A value that does not decode counts as absent. Reading it is also what moves it to a key
    // ending in .unreadable, so later writes cannot overwrite the only copy.
    EXPECT_FALSE(QuessaMouseMappingCache::baseline(0, 2));
    EXPECT_FALSE(QuessaMouseXYAxisModeCache::localMode(2));
    auto after = Settings::open();
    EXPECT_TRUE(after->contains(QString::fromLatin1(QuessaMouseMappingCache::storageKey) + QStringLiteral(".unreadable")));
    EXPECT_EQ(after->value(QuessaMouseXYAxisModeCache::key(2) + QStringLiteral(".unreadable")).toString(),
              QStringLiteral("sometimes"));
    // A value under this key is removed without a copy.
    EXPECT_FALSE(after->contains(QStringLiteral("QuessaMouseButtonMappingBaseline")));
    // The cache works on from an empty one.
    QuessaMouseMappingCache::storeBaseline(0, 2, 1, hx("02"));
    EXPECT_EQ(QuessaMouseMappingCache::baseline(0, 2), (std::optional<std::pair<quint8, QByteArray>>{{1, hx("02")}}));
}

// --- Files, import and export -----------------------------------------------------------------

TEST_F(QuessaStoreTest, TheFilesHaveTheirMembersSortedAndDecodeBack)
{
    store->settings.sleepSeconds = 600;
    store->settings.profileName = QStringLiteral("Work");
    // Changed here so that the decoded backup can show that the stage table of the record is not
    // taken along.
    store->settings.dpiStages[0].x = 100;
    const auto backup = store->exportGlobalSettings();
    ASSERT_TRUE(backup);
    const QJsonObject o = QJsonDocument::fromJson(*backup).object();
    EXPECT_EQ(o.size(), 21);
    EXPECT_EQ(o.value("type").toString(), QStringLiteral("quessa_mouse_global_settings"));
    EXPECT_EQ(o.value("version").toInt(), 2);
    EXPECT_EQ(o.value("sleepSeconds").toInt(), 600);
    // Searched in the bytes of the file. A parsed QJsonObject sorts its keys itself and would hide
    // the order in which they were written.
    EXPECT_LT(backup->indexOf("\"angleSnap\""), backup->indexOf("\"batteryLowPower\""));
    const auto decoded = QuessaMouseFiles::decodeGlobalSettings(*backup);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->dpiStages, quessaDefaultDPIStages()) << "the backup carries default DPI fields";
    EXPECT_EQ(decoded->profileName, QStringLiteral("Work"));

    const QuessaMouseProfileSnapshot snapshot{store->settings, {{2, 1, hx("02")}, {4, 16, hx("000501")}}};
    const auto profile = QuessaMouseFiles::encodeProfile(snapshot);
    ASSERT_TRUE(profile);
    EXPECT_EQ(QJsonDocument::fromJson(*profile).object().size(), 4);
    // The profile file, unlike the backup, brings back the whole record with its DPI stages and
    // the mappings, so the two snapshots are compared as one.
    EXPECT_EQ(QuessaMouseFiles::decodeProfile(*profile), snapshot);

    // Refusals, each with its reason, before anything is written.
    QJsonObject wide = QJsonDocument::fromJson(*backup).object();
    // One more than a byte can hold; it has to be refused, since cutting it to a byte would turn
    // it into 0.
    wide.insert("lod", 256);
    QJsonObject missing = QJsonDocument::fromJson(*backup).object();
    missing.remove("dpiStageColors");
    QJsonObject seven = QJsonDocument::fromJson(*backup).object();
    // Another version number is no reason for a refusal, as the check below shows; the type
    // decides, and the members have to be there.
    seven.insert("version", 7);
    QJsonObject prof = QJsonDocument::fromJson(*profile).object();
    // The two objects from here on are valid profiles with just their mappings replaced, so the
    // reason given can come only from those: 54 parameters are too many, and 9 is no known button.
    QJsonObject longParams = prof;
    longParams.insert("buttonMappings", QJsonArray{QJsonObject{{"buttonID", 2}, {"functionID", 1},
                                                               {"params", QJsonArray::fromVariantList(QVariantList(54, 1))}}});
    QJsonObject unknownButton = prof;
    unknownButton.insert("buttonMappings",
                         QJsonArray{QJsonObject{{"buttonID", 9}, {"functionID", 1}, {"params", QJsonArray{}}}});
    const auto bytes = [](const QJsonObject &j) { return QJsonDocument(j).toJson(); };
    EXPECT_EQ(QuessaMouseFiles::decodeGlobalSettings(bytes(wide)).error(), QuessaMouseFiles::malformedText());
    EXPECT_EQ(QuessaMouseFiles::decodeGlobalSettings(bytes(missing)).error(), QuessaMouseFiles::malformedText());
    EXPECT_TRUE(QuessaMouseFiles::decodeGlobalSettings(bytes(seven)));
    EXPECT_EQ(QuessaMouseFiles::decodeGlobalSettings(*profile).error(), QuessaMouseFiles::wrongTypeText());
    EXPECT_EQ(QuessaMouseFiles::decodeProfile(*backup).error(), QuessaMouseFiles::wrongTypeText());
    EXPECT_EQ(QuessaMouseFiles::decodeProfile(backup->left(backup->size() / 2)).error(), QuessaMouseFiles::malformedText());
    EXPECT_EQ(QuessaMouseFiles::decodeProfile(bytes(longParams)).error(), QuessaMouseFiles::tooManyParamsText());
    EXPECT_EQ(QuessaMouseFiles::decodeProfile(bytes(unknownButton)).error(), QuessaMouseFiles::unknownButtonText());
    const qsizetype mark = commands().size();
    // The import says no from the call itself. The settle after it gives any packet time to show
    // up, so the unchanged count means that nothing was written.
    EXPECT_FALSE(store->importGlobalSettings(bytes(wide)));
    settle(2000);
    EXPECT_EQ(commands().size(), mark);

    // Files: capped reads, atomic writes.
    QTemporaryDir dir;
    const QString path = dir.filePath("Quessa_Mouse_Profile.json");
    ASSERT_TRUE(QuessaMouseFiles::writeFile(path, *profile));
    EXPECT_EQ(QuessaMouseFiles::readFile(path).value(), *profile);
    // The limit of 10 bytes is below the size of the profile, so the file is refused whole and not
    // cut to the limit.
    EXPECT_EQ(QuessaMouseFiles::readFile(path, 10).error(), QuessaMouseFiles::tooLargeText());
    EXPECT_EQ(QuessaMouseFiles::readFile(dir.filePath("none")).error(), QuessaMouseFiles::unreadableText());
    // A missing folder is not created; the write reports the failure instead.
    EXPECT_FALSE(QuessaMouseFiles::writeFile(dir.filePath("no/such/folder/x.json"), *profile));
}

TEST_F(QuessaStoreTest, AProfileExportedFromOneProfileIsImportedIntoTheActiveOne)
{
    mouse->activeProfile = 2;
    mouse->profiles[2].sleep = 1200;
    // The key is the profile in the high byte and the button in the low one, so this is button 3
    // of profile 2. The value is function 1 with the parameter 02.
    mouse->mappings.insert(0x0203, hx("0102"));
    std::optional<QByteArray> file;
    store->exportProfile([&](std::optional<QByteArray> f) { file = f; });
    settle(30000);
    ASSERT_TRUE(file && !file->isEmpty());
    const auto snapshot = QuessaMouseFiles::decodeProfile(*file);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->settings.sleepSeconds, 1200);
    EXPECT_EQ(snapshot->buttonMappings.size(), 4);
    EXPECT_EQ(snapshot->buttonMappings[1], (QuessaMouseButtonMapping{3, 1, hx("02")}));

    // The switch happens on the mouse, so the store has to refresh to learn of it before the
    // import chooses its target profile.
    mouse->activeProfile = 0;
    store->refresh();
    settle(20000);
    const qsizetype mark = packets().size();
    std::optional<bool> done;
    store->importOnboardConfig(*snapshot, [&](QuessaMouseDeviceStore::RunEnd e) { done = e.ok; });
    settle(60000);
    EXPECT_EQ(done, true);
    EXPECT_EQ(mouse->profiles[0].sleep, 1200);
    // The same assignment now stands under button 3 of profile 0: the mapping followed the active
    // profile and not the one it was exported from.
    EXPECT_EQ(mouse->mappings.value(0x0003), hx("0102"));
    // The sixteen writes in order, then the mappings, every one for profile 0.
    QList<quint16> order;
    for (const QByteArray &p : packets().mid(mark)) {
        const quint16 c = quint16(quint8(p.at(4)) << 8 | quint8(p.at(5)));
        // Bit 0x80 in the id marks a read. The import reads as well, and those packets have no
        // place in the order of writes.
        if ((c & 0x80) == 0)
            order.append(c);
        // 0x0004 and 0x0003 carry no profile, so their byte 6 is already the value. In the other
        // writes it is the profile and has to be 0, not the 2 of the export.
        if (c != 0x0004 && c != 0x0003 && (c & 0x80) == 0)
            EXPECT_EQ(p.at(6), '\0') << std::hex << c;
    }
    // The stage table, 0x0101, goes before the choice of the active stage, 0x0102, so the stage is
    // chosen from the new table. The four 0x0300 at the end are the mappings of the exported
    // buttons.
    const QList<quint16> expected = {0x0007, 0x0004, 0x0003, 0x0008, 0x0022, 0x0023, 0x0100, 0x0108, 0x0104, 0x0109,
                                     0x010A, 0x010B, 0x010D, 0x0101, 0x0201, 0x0102, 0x0300, 0x0300, 0x0300, 0x0300};
    EXPECT_EQ(order, expected);
}

TEST_F(QuessaStoreTest, ABackupImportWritesTwelveSettingsAndHearsTheirOutcome)
{
    QuessaMouseDeviceSettings record;
    record.sleepSeconds = 60;
    record.dpiStages[0].x = 100;
    const auto file = QuessaMouseFiles::encodeGlobalSettings(record);
    // Refuses a write in the middle of the run, so the list below also shows that the ones after
    // it are still sent.
    mouse->failCommands = {0x0108};
    const qsizetype mark = commands().size();
    std::optional<bool> done;
    // True here means that the file was read and the run has started; whether the mouse took the
    // settings is told later, through the callback.
    ASSERT_TRUE(store->importGlobalSettings(*file, [&](QuessaMouseDeviceStore::RunEnd e) { done = e.ok; }));
    settle(60000);
    EXPECT_EQ(done, false) << "one write was refused";
    QList<quint16> writes;
    for (quint16 c : commands().mid(mark))
        if ((c & 0x80) == 0)
            writes.append(c);
    // The order is that of the profile import, ending after 0x010B. The stage table, the colours
    // and the active stage are not among them, so a backup leaves the mouse's DPI setup as it is.
    EXPECT_EQ(writes, (QList<quint16>{0x0007, 0x0004, 0x0003, 0x0008, 0x0022, 0x0023, 0x0100, 0x0108, 0x0104, 0x0109,
                                      0x010A, 0x010B}));
    EXPECT_EQ(mouse->profiles[0].sleep, 60);
    // One refused write, one failure text; the callback's false does not add another.
    EXPECT_EQ(errors.size(), 1);
}

} // namespace
