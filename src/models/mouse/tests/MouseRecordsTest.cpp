// The mouse's packets, records and function catalogue.

#include "models/mouse/MouseKeyCatalogue.h"
#include "models/mouse/MouseRecords.h"

#include "platform/Localizer.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using Kind = RequestType::Kind;

// Lets the vectors below be written as spaced byte pairs: "06 02" becomes the two bytes 0x06 and
// 0x02.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

TEST(MousePackets, RequestVectors)
{
    // The numbers are chosen so that a swapped byte order shows. Speeds travel low byte first:
    // 1200 is 0x04B0 and appears as B0 04, 6400 is 0x1900 and appears as 00 19. The macro's 0x0102
    // and 0x0304 and the pair value 0x11223344 travel high byte first, so one shared integer
    // writer cannot serve all requests.
    const QList<quint16> dpis{800, 1200, 1600, 2400, 3200, 6400};
    MacroConfig macro;
    macro.index = 2;
    macro.repeatCount = 0x0102;
    macro.macroHandle = 0x0304;
    struct Case {
        const char *name;
        RequestType request;
        const char *bytes;
    } cases[] = {
        {"dpi", RequestType::dpiConfig(6, 2, 0x0640), "01 06 12 04 06 02 40 06"},
        {"key", RequestType::functionKeyConfig(3, 5), "01 06 10 04 00 03 05 00 00 00"},
        {"xy axis", RequestType::xyAxisDPIConfig({1, 0x3F, dpis}),
         "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 80 0C 00 19"},
        {"macro", RequestType::macroConfig(macro), "01 06 0F 04 01 02 01 02 00 00 03 04"},
        {"pair", RequestType::pairConfig(0x11223344), "01 01 30 04 11 22 33 44"},
        {"profile read", RequestType::plain(Kind::mouseProfile), "00 00 00 00"},
        {"left hand", RequestType::handModeConfig(true), "01 06 27 04 01"},
        {"function keys", RequestType::plain(Kind::mouseFunctionKey), "01 06 14 01 00 00 07"},
        {"heartbeat", RequestType::heartbeatRequest(HeartbeatType::wakeup), "06 01 23 01 03"},
        {"rate", RequestType::reportRateConfig(3), "01 06 0D 04 00 03"},
        {"light", RequestType::lightEffect({1, LightEffectMode::wave, 2, 3, 4, 5, 6}), "01 06 11 04 01 04 02 03 04 05 06"},
        {"game mode", RequestType::gameModeConfig(1, {{3, true}, {4, false}}), "01 06 2A 04 01 03 01 04 00"},
        {"trigger", RequestType::keyTriggerLevelConfig(2, hex("0A0B")), "01 06 2B 04 02 0A 0B"},
        {"version", RequestType::plain(Kind::mouseVersion), "01 04 04 01"},
        {"receiver version", RequestType::plain(Kind::mouseReceiverVersion), "06 02 03 01"},
        {"activity", RequestType::plain(Kind::mouseActivity), "06 03 0A 01"},
        {"type", RequestType::plain(Kind::mouseGetType), "01 06 25 01"},
        {"pair read", RequestType::plain(Kind::mouse24GPair), "01 06 30 01"},
        {"lod", RequestType::lodDistance(2), "01 06 26 04 02"},
        {"direction", RequestType::wheelDirection(1), "01 06 23 04 01"},
    };
    for (const Case &c : cases) {
        // An empty result means the request was refused. The assertion has to come before the
        // dereference and ends the test, while a byte mismatch is merely recorded and the
        // remaining rows still run.
        const auto bytes = buildMouseRequest(c.request);
        ASSERT_TRUE(bytes.has_value()) << c.name;
        EXPECT_EQ(bytes->toHex(' ').toUpper(), hex(c.bytes).toHex(' ').toUpper()) << c.name;
    }
}

TEST(MousePackets, EveryKindBuildsAndTheKindIsCutToFiveBits)
{
    // Casting the counter to Kind relies on the kinds being numbered from 0 without gaps up to
    // kindCount.
    for (int k = 0; k < RequestType::kindCount; ++k) {
        RequestType r = RequestType::plain(Kind(k));
        r.a = 1; // a distance the lift-off request takes
        EXPECT_TRUE(buildMouseRequest(r).has_value()) << k;
    }
    // The header number is written low byte first, then the payload follows unchanged. The lowest
    // byte keeps its low five bits: 0x26 is 0010 0110, and masked with 0x1F it becomes 0x06. The
    // other three bytes go out whole as 06 12 04.
    EXPECT_EQ(makeMousePacket(0x04120626, hex("06024006")), hex("06 06 12 04 06 02 40 06"));
}

TEST(MousePackets, ValuesTheMouseCannotTakeAreRefused)
{
    // 0x10000 is the first handle that no longer fits in 16 bits; it must be refused, not cut down
    // to 0.
    MacroConfig big;
    big.macroHandle = 0x10000;
    // These sit just outside what the builder takes: wheel direction 1 and lift-off distances 1
    // and 2 are built in the tests above, while 2 for the wheel and 0 or 3 for the distance are
    // not. A name of 61 bytes is too long as well.
    const RequestType refused[] = {RequestType::wheelDirection(2), RequestType::lodDistance(0),
                                   RequestType::lodDistance(3), RequestType::macroConfig(big),
                                   RequestType::configureName(QByteArray(61, 'x'))};
    for (const RequestType &r : refused)
        EXPECT_FALSE(buildMouseRequest(r).has_value()) << int(r.kind);
}

TEST(MouseSlotConfigJson, DefaultsAndRoundTrip)
{
    const MouseSlotConfig c = MouseSlotConfig::makeDefault();
    const QJsonObject o = c.toJson();
    // The count together with the twelve names checked below pins the exact key set, so an added
    // key fails here just as a missing one does.
    EXPECT_EQ(o.keys().size(), 12);
    for (const char *key : {"configName", "handMode", "functionKey", "xyAxisDPIConfig", "xyDPIData", "dpiConfig",
                            "mouseReportRateLevel", "mouseDpiHz", "mouseLODDistance", "mouseWheelDirection",
                            "mouseSpeed", "mouseMacroKey"})
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
    QList<quint32> functions;
    QList<quint8> hardware;
    for (const auto &k : c.functionKey) {
        functions << k.functionIndex;
        hardware << k.hardwareIndex;
        EXPECT_FALSE(k.isMacro);
    }
    // Both lists run in the same order, so hardware index 3 carries function 5 and index 4 carries
    // function 4. That crossing is intended, as is the jump in hardware indices from 4 to 9. The
    // last two entries start with 255, which the catalogue titles 禁用.
    EXPECT_EQ(functions, (QList<quint32>{1, 2, 3, 5, 4, 255, 255}));
    EXPECT_EQ(hardware, (QList<quint8>{0, 1, 2, 3, 4, 9, 10}));
    ASSERT_EQ(c.xyAxisDPIConfig.size(), 2);
    // 0x3F sets the six low bits, one for each of the six speeds in the list.
    EXPECT_EQ(c.xyAxisDPIConfig[1].enableMask, 0x3F);
    EXPECT_EQ(c.xyAxisDPIConfig[1].dpiValues, (QList<quint16>{800, 1200, 1600, 2400, 3200, 6400}));
    EXPECT_EQ(c.dpiConfig.dpiValues, (QList<quint16>{250, 500, 1000, 2000, 4000}));
    EXPECT_EQ(c.dpiConfig.currentIndex, 0);
    // Six separate numbers are gathered into one list so that a single comparison covers them; the
    // expected values follow the same order, from a report rate level of 0 to a macro key of 10.
    EXPECT_EQ(QList<qint64>({c.mouseReportRateLevel, c.mouseDpiHz, c.mouseLODDistance, c.mouseWheelDirection,
                             c.mouseSpeed, c.mouseMacroKey}),
              (QList<qint64>{0, 500, 1, 0, 0, 10}));
    EXPECT_EQ(c.xyDPIData.axis, QStringLiteral("X"));

    MouseSlotConfig named = c;
    // A name outside Latin-1 shows that the text survives the trip through JSON.
    named.configName = QStringLiteral("游戏");
    named.handMode = HandMode::leftHand;
    const auto back = MouseSlotConfig::fromJson(named.toJson());
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(*back, named);
}

TEST(MouseSlotConfigJson, EveryKeyIsRequired)
{
    const QJsonObject good = MouseSlotConfig::makeDefault().toJson();
    for (const QString &key : good.keys()) {
        // Each pass starts from a fresh copy, so exactly one key is missing and the failure can be
        // put down to it.
        QJsonObject o = good;
        o.remove(key);
        EXPECT_FALSE(MouseSlotConfig::fromJson(o).has_value()) << key.toStdString();
    }
    QJsonObject wrongType = good;
    // Inserting under an existing key replaces its value, so the object still has all its keys and
    // just the type is wrong.
    wrongType.insert(QStringLiteral("mouseSpeed"), QStringLiteral("fast"));
    EXPECT_FALSE(MouseSlotConfig::fromJson(wrongType).has_value());
}

TEST(MouseSlotConfigJson, HandModeHasExactlyOneMember)
{
    EXPECT_EQ(QJsonDocument(handModeJson(HandMode::leftHand)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"leftHand":{}})"));
    // No member, two members and one unknown member. The last has the right count but still gives
    // the same error text, so callers cannot tell an unknown hand from a wrong number of keys.
    const char *bad[] = {R"({})", R"({"leftHand":{},"rightHand":{}})", R"({"up":{}})"};
    for (const char *text : bad) {
        const auto d = handModeFromJson(QJsonDocument::fromJson(text).object());
        ASSERT_FALSE(d.has_value()) << text;
        EXPECT_EQ(d.error(), QStringLiteral("Invalid number of keys found, expected one."));
    }
    EXPECT_EQ(handModeFromJson(QJsonDocument::fromJson(R"({"rightHand":{}})").object()), HandMode::rightHand);
}

TEST(XYDPIDataTest, ConversionsBothWays)
{
    // Axis 2 reads as "Y". Mask 0x05 is binary 101, so flags 0 and 2 are set; the list is six long
    // although two speeds are given.
    const XYDPIData d = XYDPIData::fromAxisConfig({2, 0x05, {400, 800}});
    EXPECT_EQ(d.axis, QStringLiteral("Y"));
    EXPECT_EQ(d.enables, (QList<bool>{true, false, true, false, false, false}));
    // Bits 6 and 7 of the mask have no flag and are dropped on the way in.
    EXPECT_EQ(XYDPIData::fromAxisConfig({0, 0xFF, {}}).enables, QList<bool>(6, true));

    // The way back is not held to six flags: seven give 0x7F, and of nine the first eight fill the
    // mask and the ninth is left out instead of wrapping round.
    XYDPIData nine;
    nine.enables = QList<bool>(9, true);
    EXPECT_EQ(nine.toAxisConfig(1).enableMask, 0xFF);
    nine.enables = QList<bool>(7, true);
    EXPECT_EQ(nine.toAxisConfig(0).enableMask, 0x7F);

    EXPECT_FALSE(XYDPIData::fromJson(QJsonDocument::fromJson(R"({"axis":"X","dpis":[800]})").object()).has_value());
    const auto back = XYDPIData::fromJson(d.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

TEST(MouseCatalogue, CasesAndTitles)
{
    // The 256 values from 0 to 255, less the gaps 253 and 254, make 254 cases.
    EXPECT_EQ(MouseKeyConfig::allCases().size(), 254);
    EXPECT_FALSE(MouseKeyConfig::fromRaw(253).has_value());
    EXPECT_FALSE(MouseKeyConfig::fromRaw(254).has_value());
    EXPECT_FALSE(MouseKeyConfig::fromRaw(-1).has_value());
    struct Case {
        qint64 raw;
        quint64 category;
        const char *title;
    } cases[] = {
        {255, 1, "禁用"}, {252, 1, "f24"},  {140, 2, "N"},       {141, 2, "M"},   {146, 2, "X"},
        {0, 2048, "None"}, {109, 1, "numLock"}, {123, 8, "Num 0"}, {114, 8, "Num 1"}, {163, 2, "0"},
        {175, 4, "F12"},  {241, 4, "F13"},  {1, 128, "主键"},     {186, 64, "-"},  {24, 1, "ctrlDpiIncrease"},
    };
    // A raw value added to the table must be one that fromRaw accepts, since the result is used
    // straight away. Neighbouring names need not share a category or a range: f24 is 252 in
    // category 1, F12 is 175 and F13 is 241 in category 4.
    for (const Case &c : cases) {
        const auto info = MouseKeyConfig::fromRaw(c.raw)->displayInfo();
        const QString title = QString::fromUtf8(c.title);
        const bool localised = c.raw == 255 || c.raw == 1; // the others are literal
        EXPECT_EQ(info.first, c.category) << c.raw;
        EXPECT_EQ(info.second, localised ? L(title) : title) << c.raw;
    }
}

TEST(MouseCatalogue, ButtonsAndCallouts)
{
    QList<int> raws;
    for (MouseAllKeyType k : mouseAllKeyTypes())
        raws << int(k);
    // The list order is not numeric: 4, the front side button, comes before 3, the back one. Code
    // that takes a position in this list for a raw value would swap the two.
    EXPECT_EQ(raws, (QList<int>{0, 1, 2, 4, 3, 5, 6}));
    EXPECT_EQ(mouseAllKeyTypeFromRaw(3), MouseAllKeyType::leftBackSide);
    EXPECT_EQ(mouseAllKeyTypeFromRaw(4), MouseAllKeyType::leftFrontSide);
    EXPECT_FALSE(mouseAllKeyTypeFromRaw(7).has_value());

    // The same button's callout changes side with the hand: on the right for the left hand, not so
    // for the right hand.
    const MouseKeyCallout left = mouseKeyCallout(HandMode::leftHand, MouseAllKeyType::leftButton);
    EXPECT_EQ(left.labelPoint, QPointF(844, 18));
    EXPECT_EQ(left.lineEnd, QPointF(148, 18));
    EXPECT_TRUE(left.onRightSide);
    EXPECT_EQ(left.bendPoint, QPointF(0, 0));
    EXPECT_FALSE(mouseKeyCallout(HandMode::rightHand, MouseAllKeyType::leftButton).onRightSide);
    EXPECT_EQ(mouseKeyCallout(HandMode::leftHand, MouseAllKeyType::middleButton).labelPoint, QPointF(462, 74));

    // The first seven entries equal the functions of the default slot tested above; two zeros
    // follow. A position is a plain index from 0, so position 3 gives 5.
    EXPECT_EQ(QList<quint32>(defaultKeyFunctions.begin(), defaultKeyFunctions.end()),
              (QList<quint32>{1, 2, 3, 5, 4, 255, 255, 0, 0}));
    EXPECT_EQ(defaultFunctionForPosition(3), 5u);
    EXPECT_EQ(defaultFunctionForPosition(6), 255u);
}

} // namespace

#include "models/mouse/Debouncer.h"
#include "support/TestSupport.h"

namespace {

using DebouncerTest = VirtualTimeTest;

TEST_F(DebouncerTest, BurstsRunOnce)
{
    struct Case {
        const char *name;
        QList<int> callsAt;
        QList<qint64> runsAt;
    } cases[] = {{"burst", {0, 300, 600}, {1100}}, {"apart", {0, 600}, {500, 1100}}, {"single", {0}, {500}}};
    for (const Case &c : cases) {
        Debouncer d;
        QList<qint64> runs;
        // The virtual clock is not reset between cases, so run times are taken relative to the
        // start of each one.
        const qint64 start = scheduler.now();
        qint64 at = 0;
        for (int t : c.callsAt) {
            // Advancing by the difference also fires what falls due on the way. With calls at 0
            // and 600, the first run happens at 500 during this step, whereas a call at 300
            // restarts the 500 wait.
            scheduler.advance(t - at);
            at = t;
            d.debounce([&] { runs << scheduler.now() - start; });
        }
        // The last call's run is still pending here. It must finish inside the loop body, because
        // the callback refers to locals of this pass.
        scheduler.runUntilIdle();
        EXPECT_EQ(runs, c.runsAt) << c.name;
    }
}

} // namespace
