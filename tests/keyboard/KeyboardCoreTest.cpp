#include "support/HubTest.h"

#include "emulator/EmulatedKeyboard.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardCore.h"

namespace {

// The hub's live key reports of the Pavlin keyboard reach the key tracker
// once the keyboard core is attached.
class KeyboardCoreTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KeyManager::shared().reset();
        KeyboardCore::attach(hub);
        KeyManager::shared().handlerKey = [this](int k, int, bool p) {
            if (p)
                pressed.append(k);
        };
        KeyManager::shared().handlerSuperKey = [this](SuperFunctionKey k, bool p) { supers.append({k, p}); };
        KSaveKeyData::shared().isStopDealKey = false;
    }
    void TearDown() override
    {
        KSaveKeyData::shared().isStopDealKey = true;
        hub.setKeyStateSink({});
        KeyManager::shared().reset();
        HubTest::TearDown();
    }
    static QByteArray keyReport(QByteArray bitmap, quint16 superMask)
    {
        bitmap = bitmap.leftJustified(16, '\0');
        bitmap.append(char(superMask & 0xFF));
        bitmap.append(char(superMask >> 8));
        return EmulatedKeyboard::makeReply(3, 0x09, bitmap);
    }
    QList<int> pressed;
    QList<std::pair<SuperFunctionKey, bool>> supers;
};

TEST_F(KeyboardCoreTest, LiveKeyReportsFeedTheTrackerAndItsStateOutlivesTheKeyboard)
{
    auto *keyboard = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
    ASSERT_EQ(kind(), DeviceType::PavlinKeyBoard);
    keyboard->reply(keyReport(hexBytes("00 20"), 0x0020)); // key 13, bSlot1
    scheduler.advance(300);
    EXPECT_EQ(pressed, QList<int>{13});
    EXPECT_EQ(supers, (QList<std::pair<SuperFunctionKey, bool>>{{SuperFunctionKey::bSlot1, true}}));

    // Unplugged and back: the tracker still holds key 13 down, so the same
    // report tells nothing new.
    unplug(keyboard);
    keyboard = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
    KSaveKeyData::shared().isStopDealKey = false;
    pressed.clear();
    supers.clear();
    hub.previousTempData.reset();
    keyboard->reply(keyReport(hexBytes("00 20"), 0x0020));
    scheduler.advance(300);
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_TRUE(supers.isEmpty());
    EXPECT_TRUE(KeyManager::shared().prevKeyStates.value(13));
}

TEST(KeyboardCoreEdition, DeviceCodes)
{
    const std::optional<KeyboardConfig> status = KeyboardConfig{100, 300, 6};
    EXPECT_EQ(KeyboardCore::editionCode(DeviceType::PavlinKeyBoard, status, 0), 6);
    EXPECT_EQ(KeyboardCore::editionCode(DeviceType::PavlinKeyBoard, std::nullopt, 0), std::nullopt);
    EXPECT_EQ(KeyboardCore::editionCode(DeviceType::S_TamskKB, std::nullopt, 3), 120);
    EXPECT_EQ(KeyboardCore::editionCode(DeviceType::S_NorrowKeyBoard, std::nullopt, 1), 1001);
    EXPECT_EQ(KeyboardCore::editionCode(DeviceType::Lunden, status, 0), std::nullopt);
}

} // namespace
