// The 68-key keyboard of each model number connects through the running
// shell: the home page switches key reports off and asks for the battery;
// the model number in the answer chooses the card's title and picture, and
// the configuration page opens with the keyboard edition of that number
// (1000 plus it), whose picture and layout the keyboard pages read.

#include "SNorrowKBPagesFixture.h"

#include "models/snorrow/SNorrowKBConfigVC.h"

#include "device/DataManagerFamily.h"
#include "device/DeviceHub.h"
#include "device/DeviceLine.h"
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

// The card's battery request goes to the card's own keyboard in a turn of
// that keyboard's line, once the key-report switch before it has ended.
// Shown while a request of that keyboard is out on its line, nothing of the
// card's goes out until that one ends; then the switch, then the battery
// request, whose answer chooses the title. The carousel turned to a Pavlin
// beside while they wait: the switch still goes to the SNorrow, no battery
// request goes at all, and the Pavlin is sent neither.
TEST_F(SNorrowEditionAtConnect, TheBatteryRequestTakesATurnOfTheCardsKeyboardAfterItsSwitch)
{
    struct Row {
        const char *name;
        bool turnedAway;
    } rows[] = {
        {"the card still shown", false},
        {"the carousel turned to a Pavlin beside", true},
    };
    const auto firstOf = [](const EmulatedDevice *d, const char *hex) -> qsizetype {
        const QList<QByteArray> written = d->outputReports();
        for (qsizetype i = 0; i < written.size(); ++i)
            if (written[i].startsWith(QByteArray::fromHex(hex)))
                return i;
        return -1;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *sNorrow = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("norrow-keyboard-kelmar")));
        ASSERT_NE(sNorrow, nullptr);
        EmulatedDevice *pavlin = h->makeDevice(QStringLiteral("pavlin-keyboard"));
        h->plug(sNorrow);
        h->plug(pavlin);
        h->settle(2000);
        const std::shared_ptr<DeviceLine> line = h->hub.deviceHub()->line(sNorrow->info().id);
        const DeviceLine::Turn out = line->ask(DataManagerFamily::Mouse, [](DeviceLine::Turn) {});
        sNorrow->clearRecorded();
        pavlin->clearRecorded();
        SDeviceType::shared().currentNumber = 7;
        ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
        h->settle(1000);
        EXPECT_EQ(firstOf(sNorrow, "8105C0"), -1) << "the battery asked while another request of the keyboard was out";
        EXPECT_EQ(firstOf(sNorrow, "810408"), -1) << "the switch written while another request was out";
        if (row.turnedAway)
            ASSERT_TRUE(h->showOnCarousel(DeviceType::PavlinKeyBoard));
        line->end(out);
        h->settle(5000);
        const qsizetype off = firstOf(sNorrow, "81040800");
        const qsizetype battery = firstOf(sNorrow, "8105C0");
        ASSERT_GE(off, 0);
        if (row.turnedAway) {
            EXPECT_EQ(battery, -1) << "asked for a card no longer shown";
        } else {
            EXPECT_GT(battery, off);
            EXPECT_EQ(SDeviceType::shared().currentNumber, 1);
        }
        EXPECT_EQ(firstOf(pavlin, "8105C0"), -1) << "the keyboard shown was asked for the battery";
        EXPECT_EQ(firstOf(pavlin, "810408"), -1) << "the keyboard shown was switched";
        EXPECT_TRUE(line->isFree());
        h->unplug(sNorrow);
        h->unplug(pavlin);
        h->settle();
    }
}

} // namespace
