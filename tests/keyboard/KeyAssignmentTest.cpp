#include "device/KData.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyCatalogue.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using M = MapKeyboardType;

class KeyAssignmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = Localizer::instance()->language();
        Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    }
    void TearDown() override { Localizer::instance()->setLanguage(previous); }
    QString previous;
};

TEST_F(KeyAssignmentTest, ProfileKeyWrites)
{
    struct Case {
        const char *category;
        const char *value;
        M m0;
        const char *bytes;
    } cases[] = {
        {"字母数字", "A", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  04 00 00 00  00 00 00 00"},
        {"字母数字", "A", M::MAP_B, "0C 00 C4 00 00 00  00 00 00 00  04 00 00 00  01 00 00 00"},
        // The category only chooses the branch; the search covers all keys.
        {"功能", "Space", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  2C 00 00 00  01 00 00 00"},
        {"符号", "#", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  E1 20 00 00  01 00 00 00"},
        {"符号", "_", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  E1 2D 00 00  01 00 00 00"},
        {"符号", "-", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  56 00 00 00  01 00 00 00"},
        {"鼠标功能", "次键", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  EA 00 00 00  03 00 00 00"},
        {"快捷键", "复制", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  E3 06 00 00  05"},
        {"快捷键", "静音", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  E2 00 00 00  02"},
        {"灯光快捷键", "灯光开关", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  0D 00 00 00  06"},
        {"禁用", "anything", M::MAP_A, "0C 00 B8 00 00 00  00 00 00 00  F3 00 00 00  01 00 00 00"},
        {"no such category", "A", M::MAP_A, "0C 00 B8 00 00 00"},
        {"字母数字", "no such key", M::MAP_A, "0C 00 B8 00 00 00"},
        {"快捷键", "no such shortcut", M::MAP_A, "0C 00 B8 00 00 00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetKeyDataModel::buildKeyData(QString::fromUtf8(c.category), QString::fromUtf8(c.value), c.m0),
                  hexBytes(c.bytes))
            << c.category << " " << c.value;
}

TEST_F(KeyAssignmentTest, SymbolModeIsLeftOnAfterASymbolAndOffOtherwise)
{
    SetKeyDataModel::buildKeyData(QStringLiteral("符号"), QStringLiteral("#"), M::MAP_A);
    EXPECT_TRUE(KeyClass::shared().isSymbol);
    SetKeyDataModel::buildKeyData(QStringLiteral("字母数字"), QStringLiteral("A"), M::MAP_A);
    EXPECT_FALSE(KeyClass::shared().isSymbol);
}

TEST_F(KeyAssignmentTest, AccessoryKeyWrites)
{
    struct Case {
        const char *category;
        const char *value;
        int a;
        int n;
        const char *bytes;
    } cases[] = {
        {"字母数字", "A", 1, 2, "0C 00 5C 00 00 00  00 00 00 00  04 00 00 00  01 00 00 00"},
        {"字母数字", "A", 0, 1, "0C 00 10 00 00 00  00 00 00 00  04 00 00 00  01 00 00 00"},
        {"鼠标功能", "右键单击", 7, 4, "0C 00 F4 01 00 00  00 00 00 00  EA 00 00 00  03 00 00 00"},
        {"符号", "!", 0, 1, "0C 00 10 00 00 00  00 00 00 00  E1 1E 00 00  01 00 00 00"},
        // Outside the accessory block: nothing to write.
        {"字母数字", "A", 8, 1, ""},
        {"字母数字", "A", 0, 0, ""},
        {"字母数字", "A", 0, 5, ""},
        {"字母数字", "A", -1, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetKeyDataModel::buildQuorlKeyData(QString::fromUtf8(c.category), QString::fromUtf8(c.value), c.a,
                                                     c.n),
                  hexBytes(c.bytes))
            << c.category << " " << c.value << " " << c.a << "/" << c.n;
}

TEST_F(KeyAssignmentTest, BuildersReadTheSharedWorkingRecord)
{
    auto &d = KSaveKeyData::shared();
    d.keyEndValue = {QStringLiteral("字母数字"), QStringLiteral("A")};
    std::get<2>(d.keyOriginalValue) = M::MAP_B;
    EXPECT_EQ(SetKeyDataModel::buildKeyData(), hexBytes("0C 00 C4 00 00 00 00 00 00 00 04 00 00 00 01 00 00 00"));
    d.quorlKeyInfo = {true, 1, 2, {}};
    EXPECT_EQ(SetKeyDataModel::buildQuorlKeyData().mid(2, 4), hexBytes("5C 00 00 00"));
    d.keyEndValue = {};
    std::get<2>(d.keyOriginalValue) = M::MAP_MAX;
    d.quorlKeyInfo = {false, 0, 1, {}};
}

QList<ClickKeyModel> steps(int n)
{
    QList<ClickKeyModel> out;
    for (int i = 0; i < n; ++i)
        out.append({i % 2 ? KeyStatusEnum::KeyUp : KeyStatusEnum::KeyDown, QString(), quint8(i)});
    return out;
}

TEST(UploadKeyModel, StepEncoding)
{
    UploadKeyModel m;
    m.datas = {{KeyStatusEnum::KeyDown, QStringLiteral("A"), 4},
               {KeyStatusEnum::KeyTime, QStringLiteral("300"), 0},
               {KeyStatusEnum::KeyUp, QStringLiteral("A"), 4},
               {KeyStatusEnum::KeyTime, QStringLiteral("+70000"), 0},
               {KeyStatusEnum::KeyTime, QStringLiteral("-1"), 0},
               {KeyStatusEnum::KeyTime, QStringLiteral("12ms"), 0},
               {KeyStatusEnum::KeyTime, QStringLiteral("99999999999999999999"), 0}};
    EXPECT_EQ(m.encodeSteps(), hexBytes("81 04 00  0F 2C 01  01 04 00  0F 70 11  0F FF FF  0F 00 00  0F 00 00"));
}

TEST(UploadKeyModel, ChunksOfATransfer)
{
    struct Case {
        int steps;
        QList<int> sizes; // of the chunks before the empty one
    } cases[] = {{0, {}}, {3, {10}}, {7, {22}}, {10, {22, 9}}, {23, {22, 24, 24}}, {255, {22}}, {256, {}}};
    for (const Case &c : cases) {
        UploadKeyModel m;
        m.datas = steps(c.steps);
        const QByteArray all = m.encodeSteps();
        QByteArray sent;
        QList<int> sizes;
        for (int i = 0; i < 200; ++i) {
            const QByteArray chunk = m.nextChunk();
            if (chunk.isEmpty())
                break;
            sizes.append(int(chunk.size()));
            sent += chunk;
        }
        EXPECT_EQ(m.writeLength, 0) << c.steps;
        if (c.steps == 255) {
            EXPECT_EQ(sizes.size(), 32);
            EXPECT_EQ(quint8(sent.at(0)), 255);
            EXPECT_EQ(sent.mid(1), all);
        } else {
            EXPECT_EQ(sizes, c.sizes) << c.steps;
            if (!sizes.isEmpty()) {
                EXPECT_EQ(quint8(sent.at(0)), c.steps);
                EXPECT_EQ(sent.mid(1), all);
            }
        }
    }
}

} // namespace
