#include "HubFixture.h"

#include "device/BootManager.h"
#include "device/GamepadDevice.h"
#include "device/MouseDevice.h"
#include "device/ReplyRoutes.h"
#include "emulator/EmulatedHubDevices.h"

namespace {

using D = DeviceType;
using F = DataManagerFamily;

class DispatcherTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        for (int f = int(F::Mouse); f <= int(F::Fenlow); ++f)
            hub.registerDataManager(F(f), [this, f](const QByteArray &) { routed.append(F(f)); });
    }
    QList<F> routed;
};

// Which data manager each kind's reports reach.
TEST_F(DispatcherTest, ReportsReachTheDataManagerOfTheirKind)
{
    const QList<std::pair<D, F>> cases = {
        {D::Mouse, F::Mouse},
        {D::MouseAdapter, F::Mouse},
        {D::ObrinExtense, F::ObrinUpdate},
        {D::HarnelBlue, F::HarnelBlue},
        {D::CorvatWirelessBoot, F::HarnelBlue},
        {D::S_Plinket, F::Plinket},
        {D::S_PlinketReceiverBoot, F::Plinket},
        {D::S_Orlet, F::SOrlet},
        {D::S_OrletBoot, F::SOrlet},
        {D::S_OrletJoyStick, F::SOrletJoy},
        {D::S_NorrowKeyBoard, F::SNorrowKB},
        {D::S_WirelessStickQuorl, F::SNorrowKB},
        {D::S_NorrowKeyBoardReceiver, F::SNorrowKB},
        {D::S_Sowden, F::Sowden},
        {D::S_TamskKB, F::STamskKB},
        {D::S_TamskKBAdapterBoot, F::STamskKB},
        {D::S_TamskMouse, F::STamskMouse},
        {D::S_QuessaProBoot, F::QuessaPro},
        {D::S_BrindleReceiver, F::Brindle},
        {D::S_IlvaneReceiverBoot, F::IlvanePlus},
        {D::S_PlinketProReceiver, F::PlinketPro},
        {D::S_QuessaMouse, F::QuessaMouse},
        {D::S_TrevelKeyboard, F::TrevelKB},
        {D::S_Fenlow, F::Fenlow},
    };
    const QByteArray report = hexBytes("02 00 04 00 07 00").leftJustified(64, '\0');
    for (const auto &[kind, family] : cases) {
        routed.clear();
        setKind(kind);
        hub.hidReadData(1, report);
        EXPECT_EQ(routed, QList<F>{family}) << deviceTypeName(kind).toStdString();
    }
    for (D kind : {D::S_Tobren2, D::S_Tobren2Receiver, D::S_QuessaMouseDongle}) {
        routed.clear();
        setKind(kind);
        hub.hidReadData(1, report);
        EXPECT_TRUE(routed.isEmpty()) << deviceTypeName(kind).toStdString();
    }
    // Input-state reports of the Plinket family are not handed on.
    routed.clear();
    setKind(D::S_Plinket);
    hub.hidReadData(1, hexBytes("03 00 04 00 07 00").leftJustified(64, '\0'));
    EXPECT_TRUE(routed.isEmpty());
}

// With two devices present, a report is read as the kind of the device
// that sent it, whichever device's kind is current (the card on show).
TEST_F(DispatcherTest, AReportIsReadAsTheKindOfItsOwnDevice)
{
    const auto listed = [this](qint32 id, D kind) {
        HidDeviceInfo info = record(0x5205);
        info.id = id;
        hub.appendEntry(hub.makeEntry(kind, hub.makeMouseDevice(info)));
    };
    struct Case {
        const char *name;
        D aKind;       // None: being identified, no entry yet
        D aIdentified; // None: no kind noted
        D bKind;
        D current;
        F fromA;
        F fromB;
    };
    const QList<Case> cases = {
        {"the other device's card shows", D::Mouse, D::None, D::S_TamskKB, D::S_TamskKB, F::Mouse, F::STamskKB},
        {"its own card shows", D::Mouse, D::None, D::S_TamskKB, D::Mouse, F::Mouse, F::STamskKB},
        {"identified, not listed yet", D::None, D::S_Plinket, D::Mouse, D::Mouse, F::Plinket, F::Mouse},
        {"identified and listed", D::S_Orlet, D::S_Orlet, D::Mouse, D::Mouse, F::SOrlet, F::Mouse},
        // A kind no present device has (an update's boot kind) is read as such.
        {"a kind of no present device", D::Mouse, D::None, D::S_TamskKB, D::S_OrletBoot, F::SOrlet, F::SOrlet},
    };
    const QByteArray report = hexBytes("02 00 04 00 07 00").leftJustified(64, '\0');
    qint32 nextId = 41; // a device that left keeps its id gone
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KDeviceManager::shared().setDevices({});
        const qint32 a = nextId++, b = nextId++;
        if (c.aKind != D::None)
            listed(a, c.aKind);
        if (c.aIdentified != D::None)
            hub.noteIdentifiedKind(a, c.aIdentified);
        listed(b, c.bKind);
        setKind(c.current);
        routed.clear();
        hub.hidReadData(a, report);
        hub.hidReadData(b, report);
        EXPECT_EQ(routed, (QList<F>{c.fromA, c.fromB}));
        hub.deviceDisconnected(a);
        hub.deviceDisconnected(b);
    }
}

// Kinds no real device has: a family's bootloader and its normal kind,
// declared by the route this file registers.
constexpr D declaredBootKind = D(4301);
constexpr D declaredPlainKind = D(4302);

// While the card shows a bootloader kind (an update's), a device listed as
// another kind is read as the card's: it answers from its bootloader under
// the entry it had. Any other kind that no present device lists is read as
// the device's own. Which kinds are bootloaders each family's reply routes
// declare, so a new family's (here one registered by this test) counts as
// the built-in ones do.
TEST_F(DispatcherTest, ABootloadersCardIsReadAsItsKindForADeviceListedAsAnother)
{
    static int declaredReplies = 0;
    static const bool declared = [] {
        ReplyRoutes::add({.kinds = {declaredBootKind, declaredPlainKind},
                          .bootloaders = {declaredBootKind},
                          .route = [](const RoutedReply &) { ++declaredReplies; }});
        return true;
    }();
    ASSERT_TRUE(declared);
    const QList<D> bootloaders = {
        D::LundenReceiverBoot, D::LundenBootDock, D::CorvatBoot, D::CorvatWirelessBoot, D::S_PlinketReceiverBoot,
        D::S_PlinketBoot, D::S_WendleBleAdapterBoot, D::LundenBoot, D::S_GassinBoot, D::S_OrletBoot,
        D::S_OrletJoyStickBoot, D::S_NorrowKeyBoardBoot, D::S_NorrowKeyBoardReceiverBoot, D::S_TamskKBBoot,
        D::S_TamskMouseBoot, D::S_TamskKBAdapterBoot, D::S_QuessaProBoot, D::S_BrindleReceiverBoot, D::S_BrindleBoot,
        D::S_IlvanePlusBoot, D::S_IlvanePlusReceiverBoot, D::S_IlvaneBoot, D::S_IlvaneReceiverBoot,
        D::S_PlinketProBoot, D::S_PlinketProReceiverBoot, declaredBootKind,
    };
    // The normal kinds routed beside them.
    const QList<D> others = {
        D::Lunden, D::LundenReceiver, D::Corvat, D::HarnelBlue, D::S_Plinket, D::S_PlinketReceiver,
        D::S_WendleBleAdapter, D::S_Gassin, D::S_Orlet, D::S_OrletJoyStick, D::S_NorrowKeyBoard,
        D::S_WirelessDualQuorl, D::S_TamskKB, D::S_TamskKBAdapter, D::S_TamskMouse, D::S_QuessaPro, D::S_Brindle,
        D::S_BrindleReceiver, D::S_IlvanePlus, D::S_Ilvane, D::S_PlinketPro, D::S_PlinketProReceiver,
        declaredPlainKind,
    };
    const QByteArray report = hexBytes("02 00 04 00 07 00").leftJustified(64, '\0');
    constexpr qint32 unlisted = 1, mouse = 61;
    HidDeviceInfo info = record(0x5205);
    info.id = mouse;
    hub.appendEntry(hub.makeEntry(D::Mouse, hub.makeMouseDevice(info)));
    for (const QList<D> *kinds : {&bootloaders, &others}) {
        const bool boot = kinds == &bootloaders;
        for (D kind : *kinds) {
            SCOPED_TRACE(deviceTypeName(kind).toStdString());
            EXPECT_EQ(ReplyRoutes::isBootloader(kind), boot);
            setKind(kind);
            // Where the kind's own reports go: a device that lists no kind
            // is read as the card's.
            routed.clear();
            declaredReplies = 0;
            hub.hidReadData(unlisted, report);
            const QList<F> asTheCard = routed;
            const int declaredAsTheCard = declaredReplies;
            routed.clear();
            declaredReplies = 0;
            hub.hidReadData(mouse, report);
            EXPECT_EQ(routed, boot ? asTheCard : QList<F>{F::Mouse});
            EXPECT_EQ(declaredReplies, boot ? declaredAsTheCard : 0);
        }
    }
    EXPECT_FALSE(ReplyRoutes::isBootloader(D::Mouse));
    EXPECT_FALSE(ReplyRoutes::isBootloader(D::S_Tobren2)); // routed by no family
    hub.deviceDisconnected(mouse);
    setKind(D::None);
}

// A link answer goes to the link handler of the device that sent it: the
// other receiver's handlers hear nothing.
TEST_F(DispatcherTest, AdapterStatusGoesToItsDevicesLinkHandler)
{
    QList<QString> calls;
    for (const qint32 id : {1, 2}) {
        DeviceHub::IdentifyAnswers &answers = hub.identifyAnswers(id);
        answers.pavlinReceiverLink = [&calls, id](bool v) { calls.append(QStringLiteral("%1: usb %2").arg(id).arg(v)); };
        answers.norrowReceiverLink = [&calls, id](bool v) {
            calls.append(QStringLiteral("%1: norrow %2").arg(id).arg(v));
        };
        answers.tamskAdapterLink = [&calls, id](int v) { calls.append(QStringLiteral("%1: tamsk %2").arg(id).arg(v)); };
    }
    struct Case {
        D kind;
        QByteArray report;
        QString call; // empty: nothing called
        bool routedOn = false;
        qint32 from = 1;
    };
    const QList<Case> cases = {
        {D::Keyboard, hexBytes("00 00 03 0B 00 00 00 00 00 00 01").leftJustified(64, '\0'), QStringLiteral("1: usb 1")},
        {D::Keyboard, hexBytes("00 00 03 0B 00 00 00 00 00 00 00").leftJustified(64, '\0'), QStringLiteral("2: usb 0"),
         false, 2},
        {D::Keyboard, hexBytes("00 00 04 0B 00 00 00 00 00 00 01").leftJustified(64, '\0'), QString()},
        {D::S_NorrowKeyBoard, hexBytes("00 00 03 0B 00 00 00 00 00 00 01").leftJustified(64, '\0'), QStringLiteral("1: norrow 1")},
        {D::S_NorrowKeyBoard, hexBytes("00 00 03 0B 00 00 00 00 00 00 01").leftJustified(64, '\0'),
         QStringLiteral("2: norrow 1"), false, 2},
        {D::Lunden, hexBytes("00 00 03 0B 00 00 00 00 00 00 03 60 20").leftJustified(64, '\0'), QStringLiteral("1: tamsk 3")},
        {D::Lunden, hexBytes("00 00 03 0B 00 00 00 00 00 00 02 60 20").leftJustified(64, '\0'), QStringLiteral("2: tamsk 2"),
         false, 2},
        {D::S_OrletJoyStickBoot, hexBytes("00 00 03 0B 00 00 00 00 00 00 01").leftJustified(64, '\0'), QString(), true},
    };
    for (const Case &c : cases) {
        calls.clear();
        routed.clear();
        setKind(c.kind);
        hub.hidReadData(c.from, c.report);
        EXPECT_EQ(calls, c.call.isEmpty() ? QList<QString>{} : QList<QString>{c.call}) << deviceTypeName(c.kind).toStdString();
        EXPECT_EQ(!routed.isEmpty(), c.routedOn);
    }
    // A device with no link handler (not a receiver) changes nothing.
    calls.clear();
    setKind(D::Keyboard);
    hub.hidReadData(3, hexBytes("00 00 03 0B 00 00 00 00 00 00 01").leftJustified(64, '\0'));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DispatcherTest, KeyboardRepliesReachTheirSlots)
{
    setKind(D::PavlinKeyBoard);
    QByteArray got;
    int writes = 0;
    hub.handlerPavlinReadVerison = [&](const QByteArray &b) { got = b; };
    hub.handlerPavlinWriteConfig = [&] { ++writes; };
    const QByteArray version = hexBytes("81 00 03 0A 00 00 00 00 00 00 01 02 03 04 05 06 07 08");
    hub.hidReadData(1, version.left(17));
    EXPECT_TRUE(got.isEmpty());
    hub.hidReadData(1, version);
    EXPECT_EQ(got, hexBytes("01 02 03 04 05 06"));
    hub.hidReadData(1, hexBytes("81 00 03 01").leftJustified(64, '\0'));
    hub.hidReadData(1, hexBytes("81 00 03 A7").leftJustified(64, '\0'));
    hub.hidReadData(1, hexBytes("81 00 04 A7").leftJustified(64, '\0')); // error reply
    EXPECT_EQ(writes, 2);
}

TEST_F(DispatcherTest, KeyStateBitmapIsThrottledAndTheMaskIsNot)
{
    setKind(D::PavlinKeyBoard);
    KSaveKeyData::shared().isStopDealKey = false;
    int masks = 0;
    QList<QByteArray> bitmaps;
    hub.setKeyStateSink({[&](quint16) { ++masks; }, [&](const QByteArray &b) { bitmaps.append(b); }, [] { return 0.05; }});
    QByteArray r = hexBytes("81 00 03 09").leftJustified(64, '\0');
    r[10] = 1;
    hub.hidReadData(1, r);
    scheduler.advance(10);
    hub.hidReadData(1, r);
    EXPECT_EQ(masks, 2);
    EXPECT_EQ(bitmaps.size(), 1);
    scheduler.advance(50);
    r[10] = 2;
    hub.hidReadData(1, r);
    EXPECT_EQ(bitmaps.size(), 2);
    KSaveKeyData::shared().isStopDealKey = true;
}

TEST_F(DispatcherTest, ControllerRepliesReachTheHandlerSlots)
{
    setKind(D::Lunden);
    QByteArray read;
    hub.handlerGamepadLundenReadConfig = [&](const QByteArray &b) { read = b; };
    QByteArray r = hexBytes("02 00 04 00 02 00 20 00").leftJustified(64, '\0');
    for (int i = 18; i < 64; ++i)
        r[i] = char(i);
    hub.hidReadData(1, r);
    EXPECT_EQ(read, r.mid(18, 32));
    read.clear();
    r[0] = 3;
    hub.hidReadData(1, r);
    EXPECT_TRUE(read.isEmpty());

    int bind = 0, write = 0;
    hub.handlerGamepadLundenBindMacro = [&] { ++bind; };
    hub.handlerGamepadLundenWriteConfig = [&] { ++write; };
    GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_BindMacro;
    hub.hidReadData(1, hexBytes("02 00 04 00 01 00").leftJustified(64, '\0'));
    EXPECT_EQ(bind, 1);
    EXPECT_EQ(write, 0);

    QList<bool> status;
    hub.identifyAnswers(1).receiverStatus = [&](bool v) { status.append(v); };
    setKind(D::LundenReceiver);
    hub.hidReadData(1, hexBytes("02 00 0F 00 02 00").leftJustified(64, '\0'));
    hub.hidReadData(1, hexBytes("02 00 0F 00 01 00").leftJustified(64, '\0'));
    EXPECT_EQ(status, (QList<bool>{true, false}));

    QList<int> bootLens;
    hub.setBootAnswerHandler(1, [&](int, quint16, const QByteArray &b) { bootLens.append(int(b.size())); });
    setKind(D::Lunden);
    hub.hidReadData(1, hexBytes("02 00 00 00 C1 00").leftJustified(64, '\0'));
    setKind(D::LundenReceiver);
    hub.hidReadData(1, hexBytes("02 00 00 00 C1 00").leftJustified(64, '\0'));
    // Another device's boot answer is its own, not device 1's.
    hub.hidReadData(2, hexBytes("02 00 00 00 C1 00").leftJustified(64, '\0'));
    EXPECT_EQ(bootLens, (QList<int>{8, 16}));
}

// Short, wrong and overlong reports change no state and crash nothing.
TEST_F(DispatcherTest, MalformedReportsAreDroppedSafely)
{
    int calls = 0;
    hub.handlerGamepadLundenReadConfig = [&](const QByteArray &b) { ++calls; EXPECT_LE(b.size(), 46); };
    // A flash read (a version word) awaited on the device.
    hub.controllerAnswers().await(1, {.command = 5,
                                      .answered = [&](const QByteArray &b) { ++calls; EXPECT_LE(b.size(), 64); },
                                      .owner = this,
                                      .status = ControllerAnswers::bootStatus});
    hub.setBootAnswerHandler(1, [&](int, quint16, const QByteArray &) { ++calls; });
    hub.handlerPavlinReadConfig = [&](const QByteArray &) { ++calls; };
    const QList<QByteArray> reports = {
        {},
        hexBytes("02"),
        hexBytes("02 00 04 00 02"),
        hexBytes("02 00 04 00 02 00 FF FF"),       // header cut short
        hexBytes("02 00 77 00 02 00").leftJustified(64, '\0'), // unknown reply kind
        hexBytes("81 00 03 0B 00"),                // adapter status too short
        hexBytes("00 05 00 00 08 00"),             // identity report too short
    };
    for (D kind : {D::Lunden, D::LundenReceiver, D::LundenBoot, D::PavlinKeyBoard, D::None, D::Merrow,
                   D::S_TamskKB, D::S_WendleBleAdapter}) {
        setKind(kind);
        for (const QByteArray &r : reports)
            hub.hidReadData(1, r);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(KDeviceManager::shared().devices.isEmpty());

    // A length past the end is cut at the report's end.
    setKind(D::Lunden);
    QByteArray longLen = hexBytes("02 00 04 00 02 00 FF 00").leftJustified(64, '\x55');
    hub.hidReadData(1, longLen);
    EXPECT_EQ(calls, 1);
    hub.hidReadData(1, hexBytes("02 00 00 00 05 00 FF 00").leftJustified(30, '\0'));
    EXPECT_EQ(calls, 2);
    hub.controllerAnswers().drop(this);
}

} // namespace
