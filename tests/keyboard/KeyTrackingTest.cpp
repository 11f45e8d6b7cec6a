#include "keyboard/KeyTracking.h"
#include "support/TestSupport.h"

namespace {

struct KeyEvent {
    int key;
    int ms;
    bool pressed;
    friend bool operator==(const KeyEvent &, const KeyEvent &) = default;
};

class KeyTrackingTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        KeyManager::shared().handlerKey = [this](int k, int ms, bool p) { keys.append({k, ms, p}); };
        KeyManager::shared().handlerSuperKey = [this](SuperFunctionKey k, bool p) { supers.append({k, p}); };
        KeyStateManager::shared().handlerQuorlKeyCLickEvent = [this](int a, int n, int p) {
            buttons.append({a, n, p});
        };
    }
    void TearDown() override
    {
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
        VirtualTimeTest::TearDown();
    }
    QList<KeyEvent> keys;
    QList<std::pair<SuperFunctionKey, bool>> supers;
    QList<std::array<int, 3>> buttons;
};

TEST_F(KeyTrackingTest, KeyBitmapSequence)
{
    KeyManager &km = KeyManager::shared();
    km.processKeyBitmap(hexBytes("01 00"));
    ASSERT_EQ(keys.size(), 16); // every key on the first report
    EXPECT_EQ(keys.first(), (KeyEvent{0, 0, true}));
    for (int k = 1; k < 16; ++k)
        EXPECT_EQ(keys.at(k), (KeyEvent{k, 0, false}));

    keys.clear();
    scheduler.advance(40);
    km.processKeyBitmap(hexBytes("03 00"));
    EXPECT_EQ(keys, (QList<KeyEvent>{{1, 40, true}}));

    keys.clear();
    scheduler.advance(100);
    km.processKeyBitmap(hexBytes("00 00"));
    // Hold times: key 0 since the first report, key 1 since its press.
    EXPECT_EQ(keys, (QList<KeyEvent>{{0, 140, false}, {1, 100, false}}));
    EXPECT_TRUE(km.pavlinkeyValue.isEmpty());
}

TEST_F(KeyTrackingTest, SilentKeysAreTrackedButNotReported)
{
    KeyManager &km = KeyManager::shared();
    QByteArray bitmap(20, '\0');
    km.processKeyBitmap(bitmap);
    keys.clear();
    bitmap[16] = char(0x04);               // key 130
    bitmap[18] = char(0x81);               // keys 144 and 151
    km.processKeyBitmap(bitmap);
    EXPECT_EQ(keys, (QList<KeyEvent>{{144, 0, true}}));
    EXPECT_TRUE(km.prevKeyStates.value(130));
    EXPECT_TRUE(km.prevKeyStates.value(151));
    EXPECT_TRUE(km.pavlinkeyValue.contains(QStringLiteral("key151")));
}

TEST_F(KeyTrackingTest, SecondPressOfKeyZeroChangesNothing)
{
    KeyManager &km = KeyManager::shared();
    EXPECT_EQ(km.measureKeyTiming(0, QStringLiteral("key0"), true), std::make_pair(0, true));
    scheduler.advance(50);
    EXPECT_EQ(km.measureKeyTiming(0, QStringLiteral("key0"), true), std::make_pair(0, false));
    EXPECT_EQ(km.lastUpdated, 0);
    // Other keys have no such check.
    EXPECT_EQ(km.measureKeyTiming(5, QStringLiteral("key5"), true), std::make_pair(50, true));
    scheduler.advance(10);
    EXPECT_EQ(km.measureKeyTiming(5, QStringLiteral("key5"), true), std::make_pair(10, true));
}

TEST_F(KeyTrackingTest, SuperKeyMasks)
{
    KeyManager &km = KeyManager::shared();
    km.processSuperKeyMask(0x0000);
    EXPECT_TRUE(supers.isEmpty());
    km.processSuperKeyMask(0x0020);
    EXPECT_EQ(supers, (QList<std::pair<SuperFunctionKey, bool>>{{SuperFunctionKey::bSlot1, true}}));
    supers.clear();
    km.processSuperKeyMask(0x8020);
    EXPECT_TRUE(supers.isEmpty());
    km.processSuperKeyMask(0x0101);
    EXPECT_EQ(supers, (QList<std::pair<SuperFunctionKey, bool>>{{SuperFunctionKey::superA, true},
                                                                 {SuperFunctionKey::bSlot1, false},
                                                                 {SuperFunctionKey::ySlot2, true}}));
}

TEST_F(KeyTrackingTest, AccessoryButtons)
{
    KeyStateManager &ks = KeyStateManager::shared();
    const QByteArray groups = hexBytes("01 00 00 64  00 00 00 00  02 00 00 50");
    const auto entries = KeyStateManager::parseKeyStateEntries(groups);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1), (SQuorlKeyInfo{2, 0, 0x50, 1}));
    ks.processKeyStates(groups);
    EXPECT_EQ(buttons, (QList<std::array<int, 3>>{{0, 1, 1}, {1, 2, 1}}));

    buttons.clear();
    ks.processKeyStates(groups); // nothing changed
    EXPECT_TRUE(buttons.isEmpty());
    ks.processKeyStates(hexBytes("06 00 00 64"));
    EXPECT_EQ(buttons, (QList<std::array<int, 3>>{{0, 1, 0}, {0, 2, 1}, {0, 3, 1}}));

    buttons.clear();
    ks.processKeyStates(hexBytes("06 00 00 64  02 00 00 50  00 12 34 00")); // a new accessory with no button down
    EXPECT_TRUE(buttons.isEmpty());
    ks.processKeyStates(hexBytes("F0 00 00 64  02 00 00 50")); // bits 4-7 are no buttons
    EXPECT_EQ(buttons, (QList<std::array<int, 3>>{{0, 2, 0}, {0, 3, 0}}));
}

TEST(KeyTrackingAccessories, KindsAndTypes)
{
    EXPECT_FALSE(parseQuorlInfoHeader(QByteArray(19, '\0')).has_value());
    const auto h = parseQuorlInfoHeader(hexBytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 02 09 20 20 FF"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->head.size(), 16);
    EXPECT_EQ(h->value, 0x20200902u);

    struct Case {
        quint8 deviceType;
        int keyCount;
        int kind;
        SuperKeyType type;
    } cases[] = {
        {0x00, 1, 0, SuperKeyType::none},     {0x89, 1, 1, SuperKeyType::singleKey},
        {0x89, 2, 1, SuperKeyType::doubleKey}, {0x89, 3, 1, SuperKeyType::none},
        {0x8A, 0, 2, SuperKeyType::joystick}, {0x8B, 0, 3, SuperKeyType::none},
        {0x8C, 0, 4, SuperKeyType::steeringWheel}, {0x8D, 0, 5, SuperKeyType::pedal},
        {0x8E, 0, 6, SuperKeyType::joystick}, {0xFF, 0, 7, SuperKeyType::none},
        {0x90, 1, 8, SuperKeyType::none},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(quorlDeviceKindForType(c.deviceType), c.kind) << int(c.deviceType);
        EXPECT_EQ(superKeyTypeOfAccessory(c.deviceType, c.keyCount), c.type) << int(c.deviceType);
    }
}

} // namespace
