// The macro event stream, names, grouping, bindings and files as tables of
// vectors.

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using MT = QuessaMouseMacroActionType;
using MS = QuessaMouseMacroKeyState;

// fromHex skips characters that are not hex digits, so a vector may be written with spaces between
// its steps.
QByteArray macroHex(const char *hex) { return QByteArray::fromHex(hex); }

// The braces fill the action in field order: type, value, param, name, state. The value is a HID
// usage for a key and the param stays 0, since a key carries no delay.
QuessaMouseMacroAction key(quint8 usage, MS state, const char *name = "")
{
    return {MT::keyboard, usage, 0, QString::fromUtf8(name), state};
}
QuessaMouseMacroAction button(quint8 code, MS state, const char *name = "")
{
    return {MT::mouse, code, 0, QString::fromUtf8(name), state};
}
// A delay keeps its milliseconds in param and their decimal text in name, with the state down. The
// decoder builds its delays the same way, so a decoded list can be compared with one made here:
// 1000 ms gives the name "1000".
QuessaMouseMacroAction pause(quint16 ms) { return {MT::delay, 0, ms, QString::number(ms), MS::down}; }

// Slot 1 is a stand-by value here: the encoder tests look at the actions alone. The list is taken
// by value and moved in.
QuessaMouseMacro macroOf(QList<QuessaMouseMacroAction> actions)
{
    QuessaMouseMacro m = QuessaMouseMacro::empty(1);
    m.actions = std::move(actions);
    return m;
}

// A modifier is sent as a bit of its usage's low digit, so 0xE1 becomes 1 << 1 = 02 after 09 for a
// press or 0A for a release, and 0xE4 becomes 10. Other keys use 02 and 03 with the usage itself.
// A button step carries the mask of the buttons held after it: with 1 and 2 down and then 1 let
// go, the masks run 01, 03, 02, 00.
TEST(QuessaMouseMacroStreamTest, ActionsEncodeToTheirSteps)
{
    struct Case {
        const char *what;
        QList<QuessaMouseMacroAction> actions;
        QByteArray events;
    };
    // Delays up to 255 ms take 20 and one byte, longer ones 21 and two bytes, high byte first:
    // 1000 is 03E8. A delay of 0 is raised to 1, because the decoder skips zero delays and the
    // action would be lost on the way back. A wheel action is one signed step on its press, 01 up
    // or FF down, and its release adds nothing.
    const Case cases[] = {
        {"shift and 1", {key(0xE1, MS::down), key(0x1E, MS::down), key(0x1E, MS::up), key(0xE1, MS::up)},
         macroHex("0902021E031E0A02")},
        {"buttons overlapping", {button(1, MS::down), button(2, MS::down), button(1, MS::up), button(2, MS::up)},
         macroHex("0101010301020100")},
        {"delay 0", {pause(0)}, macroHex("2001")},
        {"delay 1", {pause(1)}, macroHex("2001")},
        {"delay 255", {pause(255)}, macroHex("20FF")},
        {"delay 256", {pause(256)}, macroHex("210100")},
        {"delay 1000", {pause(1000)}, macroHex("2103E8")},
        {"wheel up press and release: one step", {button(0x10, MS::down), button(0x10, MS::up)}, macroHex("1001")},
        {"wheel press, delay, release", {button(0x10, MS::down), pause(20), button(0x10, MS::up)}, macroHex("10012014")},
        {"two wheel presses", {button(0x11, MS::down), button(0x11, MS::down)}, macroHex("10FF10FF")},
        {"wheel down", {button(0x11, MS::down)}, macroHex("10FF")},
        {"uncovered buttons", {button(0, MS::down), button(0x14, MS::down)}, {}},
        {"empty", {}, {}},
        {"right ctrl", {key(0xE4, MS::down), key(0xE4, MS::up)}, macroHex("09100A10")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(encodeQuessaMouseMacroEvents(macroOf(c.actions)), c.events) << c.what;
}

TEST(QuessaMouseMacroStreamTest, StepsDecodeToNamedActions)
{
    // The exists column is apart from the actions because the decoder sets it only when at least
    // one action came out: a stream of zero delays leaves the macro not existing.
    struct Case {
        const char *what;
        QByteArray events;
        QList<QuessaMouseMacroAction> actions;
        bool exists;
    };
    // Decoding keeps state between steps. A button step is compared with the previous mask, so 01,
    // 03, 02, 00 gives press 1, press 2, release 1, release 2. The held shifts choose the key
    // names: after 0922 (bits 1 and 5, left and right shift) and 0A02, right shift is still down
    // and 1E is named "!". The wheel byte is read as signed, so 80 is down while 00 counts as up.
    // Decoding ends at an unknown or incomplete step and keeps what came before.
    const Case cases[] = {
        {"shift and 1 named by the shifted table", macroHex("0902021E031E0A02"),
         {key(0xE1, MS::down, "左Shift"), key(0x1E, MS::down, "!"), key(0x1E, MS::up, "!"), key(0xE1, MS::up, "左Shift")},
         true},
        {"buttons from masks", macroHex("0101010301020100"),
         {button(1, MS::down, "主键"), button(2, MS::down, "次键"), button(1, MS::up, "主键"), button(2, MS::up, "次键")},
         true},
        {"wheel up", macroHex("1000"), {button(0x10, MS::down, "滚轮上")}, true},
        {"wheel down", macroHex("1080"), {button(0x11, MS::down, "滚轮下")}, true},
        {"shift as key steps names as the modifier step does", macroHex("02E1021E031E03E1"),
         {key(0xE1, MS::down, "左Shift"), key(0x1E, MS::down, "!"), key(0x1E, MS::up, "!"), key(0xE1, MS::up, "左Shift")},
         true},
        {"right shift still held after left is let go", macroHex("09220A02021E"),
         {key(0xE1, MS::down, "左Shift"), key(0xE5, MS::down, "右Shift"), key(0xE1, MS::up, "左Shift"),
          key(0x1E, MS::down, "!")},
         true},
        {"unknown step stops at offset 2", macroHex("02040504"), {key(4, MS::down, "A")}, true},
        {"zero delays skipped", macroHex("200021000002040303"), {key(4, MS::down, "A"), key(3, MS::up, "0x03")}, true},
        {"long delay", macroHex("2103E8"), {pause(1000)}, true},
        {"step cut short", macroHex("020401"), {key(4, MS::down, "A")}, true},
        {"filler after the data", macroHex("02040304000000"), {key(4, MS::down, "A"), key(4, MS::up, "A")}, true},
        {"FF filler", macroHex("0204FFFF"), {key(4, MS::down, "A")}, true},
        {"only zero delays", macroHex("2000"), {}, false},
    };
    for (const Case &c : cases) {
        QuessaMouseMacro m = QuessaMouseMacro::empty(0);
        decodeQuessaMouseMacroEvents(c.events, m);
        // This compares names as well as types, values and states, so a change to a name table
        // fails here even if the bytes are read correctly.
        EXPECT_EQ(m.actions, c.actions) << c.what;
        EXPECT_EQ(m.actionCount, c.actions.size()) << c.what;
        EXPECT_EQ(m.exists, c.exists) << c.what;
    }
    // The macro starts with an action and with exists set, to tell two effects apart: decoding
    // replaces the old actions even when the stream is empty, but it does not clear exists.
    QuessaMouseMacro kept = QuessaMouseMacro::empty(0);
    kept.exists = true;
    kept.actions << pause(5);
    decodeQuessaMouseMacroEvents({}, kept);
    EXPECT_TRUE(kept.actions.isEmpty());
    EXPECT_TRUE(kept.exists) << "an empty stream leaves exists as it was";
}

TEST(QuessaMouseMacroStreamTest, EndingsThatLookLikeFillerRoundTrip)
{
    // A final button release ends in 00, a wheel-down step in FF, a 256 ms
    // delay in 00: the stream keeps them and decodes them back.
    const QList<QList<QuessaMouseMacroAction>> lists = {
        {button(1, MS::down, "主键"), pause(20), button(1, MS::up, "主键")},
        {key(4, MS::down, "A"), key(4, MS::up, "A"), button(0x11, MS::down, "滚轮下")},
        {key(4, MS::down, "A"), key(4, MS::up, "A"), pause(256)},
    };
    // The encoder gets named actions but writes no names, so the names compared below are made
    // anew by the decoder. That is why the lists must use the names the decoder would choose.
    for (const auto &actions : lists) {
        const QByteArray events = encodeQuessaMouseMacroEvents(macroOf(actions));
        QuessaMouseMacro back = QuessaMouseMacro::empty(0);
        decodeQuessaMouseMacroEvents(events, back);
        EXPECT_EQ(back.actions, actions) << events.toHex().constData();
    }
    EXPECT_EQ(describeQuessaMouseMacroEvents(macroHex("0204201403 04")), QStringLiteral("A↓ [20ms] A↑"));
}

TEST(QuessaMouseMacroStreamTest, OpeningAndSavingKeepsTheStream)
{
    // Read from the mouse, shown, written back: the same steps each time,
    // wheel steps included.
    for (const QByteArray &events : {macroHex("10011001200A10FF"), macroHex("020410010304"), macroHex("10FF")}) {
        QByteArray stream = events;
        // Each round feeds the encoder's output to the next decode, so a small drift, such as a
        // wheel step gaining an extra release step, would add up over the three rounds.
        for (int round = 0; round < 3; ++round) {
            QuessaMouseMacro m = QuessaMouseMacro::empty(1);
            decodeQuessaMouseMacroEvents(stream, m);
            stream = encodeQuessaMouseMacroEvents(m);
        }
        EXPECT_EQ(stream.toHex(), events.toHex());
    }
}

TEST(QuessaMouseMacroStreamTest, AStreamIsCutAtTheEditorsLimit)
{
    // 1000 key steps; eight modifiers a step, exactly at the limit; a step
    // that would pass the limit is left whole.
    const std::pair<QByteArray, int> cases[] = {
        {macroHex("0204").repeated(1000), QuessaMouseMacroLimits::maxActions},
        {macroHex("09FF").repeated(120), 960},
        {macroHex("0204").repeated(955) + macroHex("09FF"), 955},
    };
    for (const auto &[events, count] : cases) {
        QuessaMouseMacro m = QuessaMouseMacro::empty(0);
        decodeQuessaMouseMacroEvents(events, m);
        EXPECT_EQ(m.actions.size(), count) << events.size();
        EXPECT_EQ(m.actionCount, count) << events.size();
    }
}

TEST(QuessaMouseMacroNamesTest, KeysAndButtonsAreNamed)
{
    // Usages do not follow the digits' order: in the number row 1 is 0x1E and 0 comes last at
    // 0x27, and on the keypad 1 is 0x59 and 0 is 0x62. An offset from the digit's value would name
    // both zeros wrongly. A usage with no name, such as 0x87, falls back to its hex text.
    const std::pair<quint8, const char *> keys[] = {{0x04, "A"}, {0x1D, "Z"}, {0x1E, "1"}, {0x27, "0"},
                                                    {0x29, "Esc"}, {0x52, "↑"}, {0x62, "Num0"}, {0x59, "Num1"},
                                                    {0x58, "NumEnt"}, {0x3A, "F1"}, {0x45, "F12"}, {0xE7, "右Win"},
                                                    {0x87, "0x87"}};
    for (const auto &[u, name] : keys)
        EXPECT_EQ(quessaMouseKeyName(u), QString::fromUtf8(name)) << int(u);
    // Button codes have gaps: 0 and 0x0A have no name and show as two-digit hex, while 0x14 has a
    // name although the encoder writes no step for it.
    const std::pair<quint8, const char *> buttons[] = {{1, "主键"}, {5, "前进"}, {0x11, "滚轮下"},
                                                       {0x14, "DPI 键"}, {0, "0x00"}, {0x0A, "0x0A"}};
    for (const auto &[c, name] : buttons)
        EXPECT_EQ(quessaMouseButtonName(c), QString::fromUtf8(name)) << int(c);
    EXPECT_EQ(quessaMouseShiftedKeyNames().size(), 21);
    // The list holds 90 names. Adding or dropping a key means changing this sum with it.
    EXPECT_EQ(quessaMouseKeyNameList().size(), 26 + 10 + 42 + 12);
}

TEST(QuessaMouseMacroGroupsTest, PressAndReleaseGroupWithAtMostOneDelay)
{
    using Groups = QList<std::pair<qsizetype, qsizetype>>;
    // Groups are half-open index ranges, first action and one past the last: {0, 3} covers the
    // actions 0, 1 and 2. Taken together they cover the list without gaps, so an action that pairs
    // with nothing is a group of its own.
    struct Case {
        const char *what;
        QList<QuessaMouseMacroAction> actions;
        Groups groups;
    };
    // A press joins a release only if type and value both match and at most one delay lies between
    // them. With two delays the group breaks up completely, into four single actions. Key 1 and
    // button 1 share a value but not a type, so they stay apart.
    const Case cases[] = {
        {"press delay release, press", {key(4, MS::down), pause(10), key(4, MS::up), key(5, MS::down)}, {{0, 3}, {3, 4}}},
        {"two delays split", {key(4, MS::down), pause(1), pause(2), key(4, MS::up)}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"release of another key", {key(5, MS::down), key(4, MS::up)}, {{0, 1}, {1, 2}}},
        {"button pair", {button(1, MS::down), button(1, MS::up)}, {{0, 2}}},
        {"key and button same value", {key(1, MS::down), button(1, MS::up)}, {{0, 1}, {1, 2}}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quessaMouseMacroActionGroups(c.actions), c.groups) << c.what;
    // The lookup takes the index of an action, not of a group. Index 1 is the delay inside the
    // press and release, so it finds {0, 3}; index 3 is a delay after the pair and stands alone.
    // Index 4 equals the list's size and, like -1, gives no group.
    const QList<QuessaMouseMacroAction> list{key(4, MS::down), pause(10), key(4, MS::up), pause(3)};
    EXPECT_EQ(quessaMouseMacroActionGroup(1, list), (std::pair<qsizetype, qsizetype>{0, 3}));
    EXPECT_EQ(quessaMouseMacroActionGroup(3, list), (std::pair<qsizetype, qsizetype>{3, 4}));
    EXPECT_FALSE(quessaMouseMacroActionGroup(4, list));
    EXPECT_FALSE(quessaMouseMacroActionGroup(-1, list));
}

TEST(QuessaMouseMacroBindingTest, FunctionsAndAssignments)
{
    struct Case {
        quint8 function;
        QByteArray params;
        std::optional<QuessaMouseMacroBinding> binding;
    };
    using E = QuessaMouseMacroExecution;
    // Functions 16, 17 and 18 run a macro once, while held, and as a toggle. The params are the
    // macro ID in two bytes, high byte first, then an optional loop count in which 0 or a missing
    // byte reads as 1. ID 0, another function or fewer than two bytes mean the button runs no
    // macro.
    const Case cases[] = {
        {16, macroHex("0002"), QuessaMouseMacroBinding{2, E::once, 1}},
        {16, macroHex("000200"), QuessaMouseMacroBinding{2, E::once, 1}},
        {16, macroHex("000203"), QuessaMouseMacroBinding{2, E::once, 3}},
        {17, macroHex("0002"), QuessaMouseMacroBinding{2, E::hold, 1}},
        {18, macroHex("0001"), QuessaMouseMacroBinding{1, E::toggle, 1}},
        {16, macroHex("000005"), std::nullopt},
        {19, macroHex("0002"), std::nullopt},
        {16, macroHex("00"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quessaMouseMacroBinding(c.function, c.params), c.binding) << int(c.function);

    struct Assign {
        E execution;
        quint16 loop;
        quint8 function;
        QByteArray params;
    };
    // The loop count is one byte on the mouse, so it is held to 1..255: 0 is written as 01 and 300
    // as FF. Hold and toggle write the ID only, so their 9 does not show up in the params.
    const Assign assigns[] = {
        {E::once, 0, 16, macroHex("000201")},  {E::once, 300, 16, macroHex("0002FF")}, {E::once, 3, 16, macroHex("000203")},
        {E::hold, 9, 17, macroHex("0002")},    {E::toggle, 9, 18, macroHex("0002")},
    };
    for (const Assign &a : assigns) {
        QuessaMouseMacro m = QuessaMouseMacro::empty(2);
        m.execution = a.execution;
        m.loopCount = a.loop;
        EXPECT_EQ(QuessaCodec::encodeAssignment(quessaMouseMacroAssignment(m)),
                  (std::pair<quint8, QByteArray>{a.function, a.params}))
            << int(a.execution) << " " << a.loop;
    }
}

TEST(QuessaMouseMacroNamesTest, NameReplies)
{
    // A reply is the macro ID in two bytes, the text's length in bytes, then UTF-16 with the low
    // byte first: 4100 4200 is "AB". A length of 0A beyond the four bytes present is cut to them,
    // but no text at all, an odd length or broken UTF-16 gives no name. An empty string is a
    // different result: the reply was valid and nothing printable was left.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {macroHex("00010441004200"), QStringLiteral("AB")},
        {macroHex("00010A41004200"), QStringLiteral("AB")},
        {macroHex("000104"), std::nullopt},
        {macroHex("00010341004200"), std::nullopt},     // half a unit
        {macroHex("0001020000"), QString()},            // a control character only
        {macroHex("00010400D84100"), std::nullopt},     // a lone surrogate
    };
    for (const auto &[reply, name] : cases)
        EXPECT_EQ(decodeQuessaMouseMacroName(reply), name) << reply.toHex().constData();
}

QByteArray fileOf(const QJsonObject &o) { return QJsonDocument(o).toJson(); }

TEST(QuessaMouseMacroFileTest, FilesAreReadWithTheirDefaults)
{
    const auto type = QStringLiteral("quessa_mouse_macro");
    // Only the type: no actions, toggle, loop 1.
    auto only = parseQuessaMouseMacroFile(fileOf({{"type", type}}));
    ASSERT_TRUE(only);
    EXPECT_TRUE(only->actions.isEmpty());
    EXPECT_EQ(only->execution, QuessaMouseMacroExecution::toggle);
    EXPECT_EQ(only->loopCount, 1);

    // An unknown execution falls back to toggle, but a loop count of 0 is in range and is kept as
    // it is. It becomes 1 only when the macro is turned into an assignment.
    auto odd = parseQuessaMouseMacroFile(fileOf({{"type", type}, {"execution", 5}, {"loopCount", 0}, {"name", "Copy"}}));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->execution, QuessaMouseMacroExecution::toggle);
    EXPECT_EQ(odd->loopCount, 0);
    EXPECT_EQ(odd->name, QStringLiteral("Copy"));

    auto once = parseQuessaMouseMacroFile(fileOf({{"type", type}, {"execution", 2}, {"loopCount", 70000}}));
    ASSERT_TRUE(once);
    EXPECT_EQ(once->execution, QuessaMouseMacroExecution::once);
    EXPECT_EQ(once->loopCount, 1) << "out of range takes the default";

    // Each action is read field by field, and a bad field takes its default without costing the
    // action: 300 does not fit the one-byte value and 2.5 is not a whole number, so both become 0.
    // The empty object still counts, as a delay of 0, so the list keeps its length of 3.
    const QJsonArray actions{QJsonObject{{"type", 1}, {"value", 4}, {"state", 2}}, QJsonObject{},
                             QJsonObject{{"type", 2}, {"value", 300}, {"param", 2.5}, {"name", "x"}}};
    auto steps = parseQuessaMouseMacroFile(fileOf({{"type", type}, {"actions", actions}}));
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->actions.size(), 3);
    EXPECT_EQ(steps->actions[0], (QuessaMouseMacroAction{MT::keyboard, 4, 0, QString(), MS::up}));
    EXPECT_EQ(steps->actions[1], (QuessaMouseMacroAction{MT::delay, 0, 0, QString(), MS::down}));
    EXPECT_EQ(steps->actions[2], (QuessaMouseMacroAction{MT::mouse, 0, 0, QStringLiteral("x"), MS::down}));
    // A file names no place on the mouse. Slots start at 1, so 0 marks a macro that has not been
    // given one yet.
    EXPECT_EQ(steps->slot, 0);
    EXPECT_EQ(steps->macroID, 0);
}

TEST(QuessaMouseMacroFileTest, FilesThatAreNotMacroFilesAreRefused)
{
    // 2000 actions are over the editor's limit. A file is refused for this, whereas the stream
    // decoder keeps the actions up to the limit.
    QJsonArray many;
    for (int i = 0; i < 2000; ++i)
        many.append(QJsonObject{{"type", 3}, {"param", 10}});
    // 5000 ms is 0x1388 and needs the three-byte delay step. The list alone is accepted in the
    // last check of this test, so in the case that adds a name of 1,100,000 characters it is the
    // name that gets the file refused.
    QJsonArray longDelays;
    for (int i = 0; i < 960; ++i)
        longDelays.append(QJsonObject{{"type", 3}, {"param", 5000}});
    // The type must match exactly, including its case, and must be a string. The JSON must also be
    // an object: an array parses but is refused.
    const QByteArray cases[] = {
        "not json",
        "[1, 2]",
        "{}",
        fileOf({{"type", "Quessa_Mouse_Macro"}}),
        fileOf({{"type", 7}}),
        fileOf({{"name", "no type"}}),
        fileOf({{"type", "quessa_mouse_macro"}, {"actions", many}}),
        fileOf({{"type", "quessa_mouse_macro"}, {"actions", longDelays}, {"name", QString(1100000, QLatin1Char('x'))}}),
    };
    for (const QByteArray &c : cases)
        EXPECT_FALSE(parseQuessaMouseMacroFile(c)) << c.left(40).constData();
    // 960 three-byte delays are 2880 bytes: taken.
    EXPECT_TRUE(parseQuessaMouseMacroFile(fileOf({{"type", "quessa_mouse_macro"}, {"actions", longDelays}})));
}

} // namespace
