// The SNorrow keyboard behind its running receiver, through the running
// shell: the receiver's link status adds and removes the keyboard's card,
// the card asks the keyboard through the receiver for its model number, and
// the configuration page reads the keyboard's profile through it.

#include "SNorrowKBPagesFixture.h"

#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowReceiver.h"

#include "device/SDeviceType.h"
#include "keyboard/KeyboardEdition.h"
#include "kit/KImageView.h"

namespace {

// Each test gets a fresh receiver through h, and the helpers below keep the plug-and-wait steps
// and the card count in one place.
class SNorrowReceiver : public SNorrowPagesTest
{
protected:
    // Both shared objects outlive a test. Left alone, a currentNumber of 1 from one test would let
    // the next test's check for 1 pass without the keyboard having answered.
    void TearDown() override
    {
        SNorrowPagesTest::TearDown();
        KeyBoardType::shared().configure(0);
        SDeviceType::shared().currentNumber = 0;
    }
    // Returns null, with nothing plugged, when the name yields no SNorrow receiver, so callers
    // assert on the result before using it. The wait lets the receiver's link status reach the
    // carousel before cards are counted.
    EmulatedSNorrowReceiver *plugReceiver(const char *emulator)
    {
        auto *receiver = qobject_cast<EmulatedSNorrowReceiver *>(h->makeDevice(QString::fromLatin1(emulator)));
        if (!receiver)
            return nullptr;
        h->plug(receiver);
        h->settle(2000);
        return receiver;
    }
    // A count rather than a yes or no, so a keyboard added twice shows up as 2.
    int keyboardCards() const { return int(h->carousel().count(DeviceType::S_NorrowKeyBoard)); }
};

TEST_F(SNorrowReceiver, TheKeyboardBehindItIsShownAndConfiguredThroughIt)
{
    auto *receiver = qobject_cast<EmulatedSNorrowReceiver *>(h->makeDevice(QStringLiteral("norrow-receiver")));
    ASSERT_NE(receiver, nullptr);
    // Battery and profile are set before the plug, so the first reads already find them;
    // plugReceiver would leave no room for this.
    receiver->setBattery(60, 1);
    receiver->setConfigBlock(profile(QStringLiteral("Gaming")).toBytes());
    h->plug(receiver);
    h->settle(2000);
    EXPECT_TRUE(h->carousel().contains(DeviceType::S_NorrowKeyBoardReceiver));
    EXPECT_EQ(keyboardCards(), 1);

    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
    h->settle(1000);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 1);
    EXPECT_EQ(h->home()->keyImg->imageName(), QStringLiteral("keyboard_kelmar"));

    auto *page = openFromCard<SNorrowKBConfigVC>(&RootConfigView::configBtn1);
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    EXPECT_FALSE(page->isBusy());
    // Asserted, not expected, because first() on an empty list is undefined.
    ASSERT_EQ(page->currentRows.size(), 1);
    EXPECT_EQ(nameOf(page->currentRows.first()), QStringLiteral("Gaming"));
    EXPECT_EQ(KeyBoardType::shared().type, PavlinType::K_NorrowKB);
    EXPECT_EQ(KeyBoardType::shared().imgName, QStringLiteral("norrowkb_Main2"));
    EXPECT_EQ(receiver->unanswered(), 0);
    page->dismiss();
    h->settle();
}

TEST_F(SNorrowReceiver, TheLinkStatusAddsAndRemovesTheKeyboardsCard)
{
    EmulatedSNorrowReceiver *receiver = plugReceiver("norrow-receiver-alone");
    ASSERT_NE(receiver, nullptr);
    EXPECT_TRUE(h->carousel().contains(DeviceType::S_NorrowKeyBoardReceiver));
    EXPECT_EQ(keyboardCards(), 0);

    receiver->linkKeyboard(true);
    h->settle(2000);
    EXPECT_EQ(keyboardCards(), 1);

    // Only the keyboard's card may go: the receiver is still plugged in, so its own card has to
    // stay.
    receiver->linkKeyboard(false);
    h->settle(2000);
    EXPECT_EQ(keyboardCards(), 0);
    EXPECT_TRUE(h->carousel().contains(DeviceType::S_NorrowKeyBoardReceiver));
}

// A keyboard gone out of reach before the receiver says so: its packets go
// unanswered and the request ends once, with its time-out.
TEST_F(SNorrowReceiver, APacketToAKeyboardOutOfReachEndsWithItsTimeOut)
{
    EmulatedSNorrowReceiver *receiver = plugReceiver("norrow-receiver");
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
    h->settle(1000);
    // Unlike linkKeyboard above, this leaves the keyboard's card and its data manager in place, so
    // a request can still be sent.
    receiver->setKeyboardLinked(false);
    SNorrowKBDataManager *data = SNorrowKBDataManager::of();
    ASSERT_NE(data, nullptr);
    // The counter catches a callback that runs twice, and the empty optional tells one that never
    // ran from one that reported false.
    int ends = 0;
    std::optional<bool> result;
    data->setSleepTime(3, [&](bool ok) {
        ++ends;
        result = ok;
    });
    // Waiting five time-outs leaves room for a wrong second ending to be counted, and keeps the
    // captured locals alive meanwhile.
    h->settle(SNorrowKBDataManager::answerTimeoutMs * 5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_GE(receiver->unanswered(), 1);
    // Still 0 and not the 3 asked for, so the setting never reached the keyboard.
    EXPECT_EQ(receiver->sleepTime(), 0);
}

} // namespace
