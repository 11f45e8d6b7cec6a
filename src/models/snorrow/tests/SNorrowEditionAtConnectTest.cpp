// The 68-key keyboard of each model number connects through the running
// shell: the home page switches key reports off and asks for the battery;
// the model number in the answer chooses the card's title and picture, and
// the configuration page opens with the keyboard edition of that number
// (1000 plus it), whose picture and layout the keyboard pages read.

#include "SNorrowKBPagesFixture.h"

#include "models/snorrow/SNorrowKBConfigVC.h"

#include "device/SDeviceType.h"
#include "keyboard/KeyboardEdition.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

namespace {

class SNorrowEditionAtConnect : public SNorrowPagesTest
{
protected:
    void SetUp() override
    {
        SNorrowPagesTest::SetUp();
        // Whatever an earlier test left: the connect must set it.
        KeyBoardType::shared().configure(0);
        SDeviceType::shared().currentNumber = 7;
    }
    void TearDown() override
    {
        SNorrowPagesTest::TearDown();
        KeyBoardType::shared().configure(0);
        SDeviceType::shared().currentNumber = 0;
    }

    // Plugs `device`, shows its card and waits for the answers.
    void showCard(EmulatedSNorrowKeyboard *device)
    {
        h->plug(device);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
        h->settle(1000);
    }
};

TEST_F(SNorrowEditionAtConnect, TheModelNumberSetsCardAndPageEdition)
{
    struct Case {
        const char *emulator;
        int modelNumber;
        const char *titleKey;
        const char *cardImage;
        const char *editionImage;
    } cases[] = {
        {"norrow-keyboard", 0, "Pavlin Norrow 机械键盘（Wenlo）", "norrowkb", "norrowkb_Main"},
        {"norrow-keyboard-kelmar", 1, "Pavlin Norrow 机械键盘（Kelmar）", "keyboard_kelmar", "norrowkb_Main2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        KeyBoardType::shared().configure(0);
        auto *device = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QString::fromLatin1(c.emulator)));
        ASSERT_NE(device, nullptr);
        showCard(device);

        // Key reports off first, then the battery request.
        QList<QByteArray> asked;
        for (const QByteArray &r : device->outputReports())
            asked.append(r.left(3));
        const qsizetype off = asked.indexOf(QByteArray::fromHex("810408"));
        const qsizetype battery = asked.indexOf(QByteArray::fromHex("8105C0"));
        ASSERT_GE(off, 0);
        ASSERT_GT(battery, off);

        EXPECT_EQ(SDeviceType::shared().currentNumber, c.modelNumber);
        EXPECT_EQ(h->home()->titleLb->text(), Localizer::instance()->text(QString::fromUtf8(c.titleKey)));
        EXPECT_EQ(h->home()->keyImg->imageName(), QString::fromLatin1(c.cardImage));

        auto *page = openFromCard<SNorrowKBConfigVC>(&RootConfigView::configBtn1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(KeyBoardType::shared().type, PavlinType::K_NorrowKB);
        EXPECT_EQ(KeyBoardType::shared().imgName, QString::fromLatin1(c.editionImage));
        EXPECT_EQ(layoutTableFor(KeyBoardType::shared().type), KeyLayoutTable::Standard);
        page->dismiss();
        h->settle();
        h->unplug(device);
        h->settle();
    }
}

// A keyboard that never answers the battery request leaves the plain title
// of model number 0; the request of one showing of the card ends with its
// time-out and is not resent forever.
TEST_F(SNorrowEditionAtConnect, WithoutABatteryAnswerTheCardKeepsThePlainTitle)
{
    auto *device = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("norrow-keyboard-kelmar")));
    ASSERT_NE(device, nullptr);
    device->ignoreBatteryRequests(true);
    h->plug(device);
    h->settle(2000);
    device->clearRecorded();
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
    h->settle(10000);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 0);
    EXPECT_EQ(h->home()->titleLb->text(), Localizer::instance()->text(QStringLiteral("Pavlin Norrow 机械键盘（Wenlo）")));
    const QList<QByteArray> written = device->outputReports();
    const auto asked = std::count_if(written.cbegin(), written.cend(),
                                     [](const QByteArray &r) { return r.startsWith(QByteArray::fromHex("8105C0")); });
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 4);
}

} // namespace
