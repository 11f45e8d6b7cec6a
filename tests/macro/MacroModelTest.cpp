#include "macro/MacroDataModel.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace {

QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }

PavlinMacroKeyModel down(quint8 code, quint16 timer = 0) { return {PavlinKeyStatusEnum::KeyDown, code, timer, "A"}; }
PavlinMacroKeyModel up(quint8 code, quint16 timer = 0) { return {PavlinKeyStatusEnum::KeyUp, code, timer, "A"}; }

MacroDataModel sampleMacro()
{
    MacroDataModel m;
    m.name = "Combo";
    m.macroKeyCode = {4, 200};
    m.isOpen = true;
    m.datas = {{KeyStatusEnum::KeyDown, "A", 3}, {KeyStatusEnum::KeyTime, "50", 4}};
    m.pavlinDatas = {down(4), PavlinMacroKeyModel::delay("120"), up(4)};
    m.timeGap = "100";
    m.countForloop = "7";
    m.doCountType = MacroExecuteEnum::multi;
    m.unifyTime = -3;
    m.isMove = true;
    m.macroRepeatType = 2;
    m.mapping = 8192;
    return m;
}

} // namespace

TEST(MacroModel, DefaultsOfANewMacro)
{
    MacroDataModel m;
    EXPECT_EQ(m.timeGap, "30");
    EXPECT_EQ(m.countForloop, "1");
    EXPECT_EQ(m.doCountType, MacroExecuteEnum::single);
    EXPECT_FALSE(m.isOpen);
    EXPECT_EQ(m.mapping, 0);
}

TEST(MacroModel, JsonRoundTripKeepsEveryField)
{
    const MacroDataModel m = sampleMacro();
    const QByteArray text = QJsonDocument(m.toJson()).toJson();
    auto back = MacroDataModel::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(*back, m);
    const QJsonObject o = m.toJson();
    EXPECT_EQ(o.keys().size(), 12);
    EXPECT_TRUE(o.value("macroKeyCode").isArray());
    EXPECT_EQ(o.value("doCountType").toObject().keys(), QStringList{"multi"});
    EXPECT_EQ(o.value("datas").toArray().at(0).toObject().value("type").toInt(), 0x81);
}

TEST(MacroModel, EveryKeyIsRequired)
{
    const QJsonObject full = sampleMacro().toJson();
    for (const QString &key : full.keys()) {
        QJsonObject o = full;
        o.remove(key);
        EXPECT_FALSE(MacroDataModel::fromJson(o).has_value()) << key.toStdString();
    }
}

TEST(MacroModel, ExecutionModeNeedsExactlyOneMember)
{
    struct Case { const char *json; bool ok; };
    const Case cases[] = {
        {R"({"single":{}})", true},
        {R"({"repeatNub":{}})", true},
        {R"({"multi":{}})", true},
        {R"({})", false},
        {R"({"single":{},"multi":{}})", false},
        {R"({"twice":{}})", false},
    };
    for (const auto &c : cases) {
        auto r = macroExecuteFromJson(parse(c.json));
        EXPECT_EQ(r.has_value(), c.ok) << c.json;
    }
    auto two = macroExecuteFromJson(parse(R"({"single":{},"multi":{}})"));
    EXPECT_EQ(two.error(), "Invalid number of keys found, expected one.");
}

TEST(MacroModel, StepKindCodes)
{
    struct Case { int type; bool click; bool pavlin; };
    const Case cases[] = {{0x81, true, false}, {1, true, true}, {0x0F, true, false}, {2, false, true},
                          {3, false, true}, {0, false, false}, {4, false, false}, {300, false, false}};
    for (const auto &c : cases) {
        const QJsonObject click{{"type", c.type}, {"name", "x"}, {"index", 0}};
        const QJsonObject pavlin{{"keyState", c.type}, {"keyCode", 4}, {"timer", 0}, {"name", "x"}};
        EXPECT_EQ(ClickKeyModel::fromJson(click).has_value(), c.click) << c.type;
        EXPECT_EQ(PavlinMacroKeyModel::fromJson(pavlin).has_value(), c.pavlin) << c.type;
    }
    // Out of range or fractional numbers do not decode either.
    EXPECT_FALSE(PavlinMacroKeyModel::fromJson(QJsonObject{{"keyState", 1}, {"keyCode", 256}, {"timer", 0}, {"name", ""}}).has_value());
    EXPECT_FALSE(PavlinMacroKeyModel::fromJson(QJsonObject{{"keyState", 1}, {"keyCode", 4}, {"timer", 1.5}, {"name", ""}}).has_value());
    EXPECT_FALSE(PavlinMacroKeyModel::fromJson(QJsonObject{{"keyState", 1}, {"keyCode", 4}, {"timer", 0}, {"name", 5}}).has_value());
}

TEST(MacroModel, DeviceTypes)
{
    EXPECT_EQ(allMacroDeviceTypes().size(), 7);
    EXPECT_FALSE(macroDeviceTypeFromRaw(7).has_value());
    EXPECT_EQ(macroDeviceTypeName(MacroDeviceType::STamskKb), "STamskKb");
    EXPECT_EQ(macroExecuteFromRow(1), MacroExecuteEnum::repeatNub);
    EXPECT_EQ(macroExecuteFromRow(5), MacroExecuteEnum::multi);
}

TEST(MacroModel, KeyUnitsTakeTheirTimeFromTheFollowingDelay)
{
    using U = MacroKeyUnit;
    const auto H = KeyAttributeType::hidKeyboard;
    struct Case { const char *what; QList<PavlinMacroKeyModel> steps; QList<MacroKeyUnit> units; };
    const Case cases[] = {
        {"leading delay dropped", {PavlinMacroKeyModel::delay("50"), down(4), up(4)}, {U{H, true, 4, 0}, U{H, false, 4, 0}}},
        {"letters give 0", {down(4, 9), PavlinMacroKeyModel::delay("ab")}, {U{H, true, 4, 0}}},
        {"above 65535 gives 0", {down(4, 9), PavlinMacroKeyModel::delay("70000")}, {U{H, true, 4, 0}}},
        {"plus sign accepted", {down(4), PavlinMacroKeyModel::delay("+20")}, {U{H, true, 4, 20}}},
        {"negative gives 0", {down(4, 9), PavlinMacroKeyModel::delay("-20")}, {U{H, true, 4, 0}}},
        {"last of two delays counts", {down(4), PavlinMacroKeyModel::delay("5"), PavlinMacroKeyModel::delay("7"), up(4, 3)},
         {U{H, true, 4, 7}, U{H, false, 4, 3}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PavlinMacroKeyModel::keyUnits(c.steps), c.units) << c.what;
}
