// The SNorrow settings page against the emulated keyboard on the real hub:
// the values read from the profile, the option lists and the commands they
// send, in virtual time.

#include "SNorrowKBPageFixture.h"

#include "kit/PageFactory.h"
#include "kit/Hud.h"
#include "kit/ProgressHudView.h"
#include "kit/SettingRowViews.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "platform/Localizer.h"

#include <QTest>
#include <memory>

namespace {

class SNorrowSettingPageTest : public SNorrowPageTest
{
protected:
    void TearDown() override
    {
        page.reset();
        Hud::shared()->hideLoading();
        SNorrowPageTest::TearDown();
    }
    // The keyboard's profile holds power-off, lighting-off and volume.
    void holds(quint8 autoOff, quint8 light, quint8 volume)
    {
        QByteArray block = keyboard->configBlock();
        block[38] = char(autoOff);
        block[39] = char(light);
        block[1481] = char(volume);
        keyboard->setConfigBlock(block);
    }
    void open()
    {
        BaseVC *made = PageFactory::create(QStringLiteral("SNorrowKBSettingVC"));
        page.reset(qobject_cast<SNorrowKBSettingVC *>(made));
        ASSERT_TRUE(page);
        page->resize(1024, 640);
        page->show();
        QApplication::processEvents();
        settle();
        QApplication::processEvents();
        keyboard->clearRecorded();
    }
    QString shown(SelectRowView *row) const
    {
        QApplication::processEvents();
        return row->valueButton->valueText();
    }
    // Opens a row's list with the keyboard (Space on its value box).
    SelectionOverlay *openList(SelectRowView *row)
    {
        QTest::keyClick(row->valueButton, Qt::Key_Space);
        return page->optionList();
    }
    void choose(SelectRowView *row, int option)
    {
        SelectionOverlay *list = openList(row);
        ASSERT_TRUE(list);
        ASSERT_LT(option, list->rows().size());
        QTest::mouseClick(list->rows().at(option), Qt::LeftButton);
    }
    // The setting commands sent, as (command, value).
    std::vector<std::pair<int, int>> settings() const
    {
        std::vector<std::pair<int, int>> out;
        for (const PavlinHeader &h : headers())
            if (h.cmd >= 0x20 && h.cmd <= 0x22)
                out.push_back({h.cmd, h.cmdParams});
        return out;
    }

    static bool loading()
    {
        QApplication::processEvents();
        return Hud::shared()->loadHud() && Hud::shared()->loadHud()->isVisible();
    }

    std::unique_ptr<SNorrowKBSettingVC> page;
};

using SentSettings = std::vector<std::pair<int, int>>;

} // namespace

// The rows show the profile's bytes 38 (power-off), 39 (lighting-off) and
// 1481 (volume); a value that is none of the options shows the first one.
// The loading overlay goes when the read ends.
TEST_F(SNorrowSettingPageTest, RowsShowTheProfileValues)
{
    const struct {
        quint8 autoOff, light, volume;
        int autoOffShown, lightShown, volumeShown;
    } cases[] = {
        {10, 30, 3, 10, 30, 3},
        {30, 5, 5, 30, 5, 5},
        {7, 0, 9, 5, 5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.autoOff) << " " << int(c.light) << " " << int(c.volume));
        holds(c.autoOff, c.light, c.volume);
        open();
        EXPECT_EQ(shown(page->autoShutdownRow), SNorrowKBSettingVC::minutesText(c.autoOffShown));
        EXPECT_EQ(shown(page->lightsRow), SNorrowKBSettingVC::minutesText(c.lightShown));
        EXPECT_EQ(shown(page->keyboardRow), SNorrowKBSettingVC::volumeText(c.volumeShown));
        EXPECT_FALSE(loading());
    }
}

// A read that fails (silence, error) or data too short keeps the first
// options and takes the overlay away.
TEST_F(SNorrowSettingPageTest, AFailedOrShortReadKeepsTheFirstOptions)
{
    holds(10, 30, 3);
    fault(0x02, true);
    open();
    EXPECT_FALSE(loading());
    EXPECT_EQ(shown(page->autoShutdownRow), SNorrowKBSettingVC::minutesText(5));
    EXPECT_EQ(page->currentLightIndex, 0);

    page->applySettingsData(QByteArray(1482, char(10)));
    EXPECT_EQ(page->currentAutoOffIndex, 0);
    QByteArray enough(1483, char(10));
    page->applySettingsData(enough);
    EXPECT_EQ(page->currentAutoOffIndex, 1);
}

// Power-off choices: shorter than the lighting-off time sends 20 <t> at once
// and 21 <t> one second later, the lighting row following; longer sends only
// 20. Volume sends 22 <step>.
TEST_F(SNorrowSettingPageTest, ChoicesSendTheirCommandsAndLightingFollowsPowerOff)
{
    holds(30, 20, 1);
    open();
    choose(page->autoShutdownRow, 1); // 10 minutes
    EXPECT_EQ(settings(), (SentSettings{{0x20, 10}}));
    EXPECT_EQ(page->currentAutoOffIndex, 1);
    scheduler.advance(999);
    EXPECT_EQ(settings(), (SentSettings{{0x20, 10}}));
    scheduler.advance(1);
    EXPECT_EQ(settings(), (SentSettings{{0x20, 10}, {0x21, 10}}));
    settle();
    EXPECT_EQ(shown(page->lightsRow), SNorrowKBSettingVC::minutesText(10));
    EXPECT_EQ(keyboard->sleepTime(), 10);
    EXPECT_EQ(keyboard->ledSleepTime(), 10);

    keyboard->clearRecorded();
    choose(page->autoShutdownRow, 4); // 25 minutes, lighting stays 10
    settle();
    EXPECT_EQ(settings(), (SentSettings{{0x20, 25}}));
    EXPECT_EQ(shown(page->lightsRow), SNorrowKBSettingVC::minutesText(10));

    keyboard->clearRecorded();
    choose(page->keyboardRow, 3);
    settle();
    EXPECT_EQ(settings(), (SentSettings{{0x22, 4}}));
    EXPECT_EQ(shown(page->keyboardRow), SNorrowKBSettingVC::volumeText(4));
}

// The page left (Back) in the second between power-off and the lighting
// that follows it: the lighting command still goes, when the second ends.
TEST_F(SNorrowSettingPageTest, LightingFollowsPowerOffAfterThePageWent)
{
    holds(30, 20, 1);
    open();
    choose(page->autoShutdownRow, 1); // 10 minutes
    scheduler.advance(500);
    page.reset();
    settle();
    EXPECT_EQ(settings(), (SentSettings{{0x20, 10}, {0x21, 10}}));
    EXPECT_EQ(keyboard->sleepTime(), 10);
    EXPECT_EQ(keyboard->ledSleepTime(), 10);
}

// The same with a second keyboard's card shown before the second ends: the
// lighting command goes to the keyboard whose power-off was chosen.
TEST_F(SNorrowSettingPageTest, LightingFollowsOnItsOwnKeyboardWithAnotherShown)
{
    holds(30, 20, 1);
    open();
    HidDeviceInfo info = record(0x203A);
    info.systemHandle = QStringLiteral("emulated-beside");
    auto *beside = plug(std::make_unique<EmulatedSNorrowKeyboard>(info));
    choose(page->autoShutdownRow, 1); // 10 minutes
    scheduler.advance(500);
    page.reset();
    const qint32 first = hub.connectedPavlinKBDevice->deviceId();
    hub.connectedPavlinKBDevice =
        hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.last().connectedPavlinDevice.data());
    ASSERT_TRUE(hub.connectedPavlinKBDevice);
    ASSERT_NE(hub.connectedPavlinKBDevice->deviceId(), first) << "the second keyboard's card is not shown";
    settle();
    EXPECT_EQ(settings(), (SentSettings{{0x20, 10}, {0x21, 10}}));
    EXPECT_EQ(keyboard->ledSleepTime(), 10);
    EXPECT_EQ(beside->ledSleepTime(), 0);
    EXPECT_EQ(beside->sleepTime(), 0);
}

// The lighting list stops at the power-off time (15: 5, 10, 15 and cancel),
// marks the current time, and a choice sends 21 with it.
TEST_F(SNorrowSettingPageTest, LightingListStopsAtThePowerOffTime)
{
    holds(15, 10, 1);
    open();
    SelectionOverlay *list = openList(page->lightsRow);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items, (QStringList{SNorrowKBSettingVC::minutesText(5), SNorrowKBSettingVC::minutesText(10),
                                        SNorrowKBSettingVC::minutesText(15)}));
    EXPECT_EQ(list->selectedIndex, 1);
    QTest::mouseClick(list->rows().at(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(settings(), (SentSettings{{0x21, 15}}));
    EXPECT_EQ(page->currentLightIndex, 2);
    EXPECT_EQ(page->optionList(), nullptr);
}

// Cancel, the backdrop and Esc send nothing and change nothing, on every
// row.
TEST_F(SNorrowSettingPageTest, CancelBackdropAndEscapeSendNothing)
{
    holds(20, 10, 2);
    open();
    for (SelectRowView *row : {page->keyboardRow, page->autoShutdownRow, page->lightsRow}) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(testing::Message() << row->objectName().toStdString() << " " << way);
            SelectionOverlay *list = openList(row);
            ASSERT_TRUE(list);
            if (way == 0)
                QTest::mouseClick(list->rows().last(), Qt::LeftButton);
            else if (way == 1)
                QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(3, 3));
            else
                QTest::keyClick(list->rows().first(), Qt::Key_Escape);
            settle();
            EXPECT_EQ(page->optionList(), nullptr);
        }
    }
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(page->currentVolumeIndex, 1);
    EXPECT_EQ(page->currentAutoOffIndex, 3);
    EXPECT_EQ(page->currentLightIndex, 1);
}

// Without a keyboard a choice shows its value and sends nothing.
TEST_F(SNorrowSettingPageTest, WithoutAKeyboardChoicesOnlyShow)
{
    unplug(keyboard);
    open();
    choose(page->autoShutdownRow, 0);
    settle();
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(shown(page->autoShutdownRow), SNorrowKBSettingVC::minutesText(5));
}

// Silence or an error reply to each setting write (power-off 0x20,
// lighting-off 0x21, volume 0x22) ends that write once: the user is told
// once, no overlay stays, and once the keyboard answers again the next
// choice is taken.
TEST_F(SNorrowSettingPageTest, ARefusedOrUnansweredSettingIsToldOnce)
{
    struct Case {
        const char *name;
        quint8 cmd;
        bool silent;
        SelectRowView *SNorrowKBSettingVC::*row;
        int option;
        int value;
    };
    const Case cases[] = {
        {"power-off, silence", 0x20, true, &SNorrowKBSettingVC::autoShutdownRow, 4, 25},
        {"power-off, error", 0x20, false, &SNorrowKBSettingVC::autoShutdownRow, 4, 25},
        {"lighting-off, silence", 0x21, true, &SNorrowKBSettingVC::lightsRow, 0, 5},
        {"lighting-off, error", 0x21, false, &SNorrowKBSettingVC::lightsRow, 0, 5},
        {"volume, silence", 0x22, true, &SNorrowKBSettingVC::keyboardRow, 3, 4},
        {"volume, error", 0x22, false, &SNorrowKBSettingVC::keyboardRow, 3, 4},
    };
    const auto held = [this](quint8 cmd) {
        return cmd == 0x20 ? keyboard->sleepTime() : cmd == 0x21 ? keyboard->ledSleepTime() : keyboard->volumeStep();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        holds(20, 10, 1);
        open();
        const quint8 before = held(c.cmd);
        fault(c.cmd, c.silent);
        QStringList told;
        QObject::connect(Hud::shared(), &Hud::toastShown, page.get(), [&](const QString &t) { told.append(t); });
        choose(page.get()->*c.row, c.option);
        settle();
        EXPECT_EQ(settings(), (SentSettings{{c.cmd, c.value}}));
        EXPECT_EQ(told, QStringList{L(SNorrowKBSettingVC::settingFailedText())});
        EXPECT_FALSE(loading());
        EXPECT_EQ(held(c.cmd), before);

        clearFault(c.cmd);
        keyboard->clearRecorded();
        told.clear();
        choose(page.get()->*c.row, c.option);
        settle();
        EXPECT_EQ(settings(), (SentSettings{{c.cmd, c.value}}));
        EXPECT_TRUE(told.isEmpty());
        EXPECT_EQ(held(c.cmd), c.value);
        page.reset();
    }
}

// A setting refused after its page went (Back while the answer is out) is
// still told, once, on the page shown; the keyboard keeps what it held.
TEST_F(SNorrowSettingPageTest, ARefusalAfterThePageWentIsToldOnce)
{
    struct Case {
        const char *name;
        quint8 cmd;
        SelectRowView *SNorrowKBSettingVC::*row;
        int option;
    };
    const Case cases[] = {
        {"power-off", 0x20, &SNorrowKBSettingVC::autoShutdownRow, 4},
        {"lighting-off", 0x21, &SNorrowKBSettingVC::lightsRow, 0},
        {"volume", 0x22, &SNorrowKBSettingVC::keyboardRow, 3},
    };
    const auto held = [this](quint8 cmd) {
        return cmd == 0x20 ? keyboard->sleepTime() : cmd == 0x21 ? keyboard->ledSleepTime() : keyboard->volumeStep();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        holds(20, 10, 1);
        open();
        const quint8 before = held(c.cmd);
        fault(c.cmd, false);
        QStringList told;
        QObject watch;
        QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &t) { told.append(t); });
        choose(page.get()->*c.row, c.option);
        page.reset();
        settle();
        EXPECT_EQ(told, QStringList{L(SNorrowKBSettingVC::settingFailedText())});
        EXPECT_EQ(held(c.cmd), before);
        clearFault(c.cmd);
    }
}

// Two volume choices in quick succession, one of them refused: the row ends
// on what the keyboard holds, a refusal of the first leaving the second's
// value shown, and the failure is told once.
TEST_F(SNorrowSettingPageTest, ARefusalPutsBackOnlyWhatTheKeyboardDidNotTake)
{
    struct Case {
        const char *name;
        bool firstRefused;
        int held;
    };
    const Case cases[] = {
        {"the first refused, the second taken", true, 5},
        {"the first taken, the second refused", false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        holds(20, 10, 1);
        keyboard->setSettingsInBlock(true);
        open();
        if (c.firstRefused) {
            keyboard->failRequests(0x22, 1, EmulatedDevice::RequestFault::Refuse, 100);
        } else {
            keyboard->failRequests(0x22, 1, EmulatedDevice::RequestFault::Late, 100);
            keyboard->thenFailRequests(0x22, 1, EmulatedDevice::RequestFault::Refuse);
        }
        QStringList told;
        QObject::connect(Hud::shared(), &Hud::toastShown, page.get(), [&](const QString &t) { told.append(t); });
        choose(page->keyboardRow, 3);
        choose(page->keyboardRow, 4);
        settle();
        EXPECT_EQ(keyboard->volumeStep(), c.held);
        EXPECT_EQ(shown(page->keyboardRow), SNorrowKBSettingVC::volumeText(c.held));
        EXPECT_EQ(told, QStringList{L(SNorrowKBSettingVC::settingFailedText())});
        keyboard->clearFaults();
        page.reset();
    }
}
