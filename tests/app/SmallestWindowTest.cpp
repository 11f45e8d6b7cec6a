#include "ShellPages.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardFunctionPage.h"
#include "kit/BaseVC.h"
#include "kit/FunctionBtnView.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "device/GlobalTool.h"

#include <QTest>

namespace {

// Where the pages of this test are checked: the smallest window the
// program allows.
constexpr QSize kSmallestWindow(1024, 640);

// The page a click on the card's button (or on a profile row) put up.
BaseVC *childOf(BaseVC *parent)
{
    return parent ? parent->currentChildViewController.data() : nullptr;
}

} // namespace

// A page in the smallest window: nothing on it reaches outside it (a tab
// taller than its room scrolls), no label is cut, and it is saved for a
// person to look at.
class SmallestWindow : public Screenshots
{
protected:
    void SetUp() override
    {
        Screenshots::SetUp();
        ModelRegistry::registerPages();
        h->window()->resize(kSmallestWindow);
        h->settle();
    }

    void checkPage(QWidget *page, const QString &name)
    {
        ASSERT_NE(page, nullptr);
        const QStringList cut = cutOffWidgets(page);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
        const QRect onWindow(page->mapTo(h->window(), QPoint(0, 0)), page->size());
        EXPECT_TRUE(h->window()->rect().contains(onWindow)) << name.toStdString() << " is larger than the window";
        save(h->window(), name + QStringLiteral("-1024x640"));
    }

    // Every tab of the function page `page`, chosen on its tab bar as the
    // user chooses it.
    void checkEveryTab(BaseVC *page, const QString &name)
    {
        ASSERT_NE(page, nullptr);
        auto *bar = page->findChild<FunctionTopView *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(cutOffWidgets(bar).isEmpty()) << cutOffWidgets(bar).join(QLatin1Char('\n')).toStdString();
        for (FunctionType type : bar->tabs()) {
            const QString tab = name + QStringLiteral("-tab") + QString::number(int(type));
            SCOPED_TRACE(tab.toStdString());
            QTest::mouseClick(bar->button(type), Qt::LeftButton);
            h->settle(1500);
            EXPECT_EQ(bar->selected(), type);
            checkPage(page, tab);
        }
    }

    // Shows the card of `kind` and clicks `button` on it; the page opened.
    BaseVC *openFromCard(DeviceType kind, QWidget *(*button)(RootVC *))
    {
        if (!h->showOnCarousel(kind) || !home()->configView)
            return nullptr;
        QTest::mouseClick(button(home()), Qt::LeftButton);
        h->settle(5000);
        return home()->currentChildViewController.data();
    }

    static QWidget *configButton(RootVC *r) { return r->configView->configBtn; }
    static QWidget *secondConfigButton(RootVC *r) { return r->configView->configBtn1; }
    static QWidget *settingButton(RootVC *r) { return r->configView->setBtn; }
};

// The controllers' function pages, each opened from its profile page on
// the controller's second slot (the profile pages are checked with their
// own tests) (the Lunden's through the page factory), in
// the platform that shows the most tabs.
TEST_P(SmallestWindow, EveryControllerFunctionTabFits)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        GamepadMode platform;
        const char *name;
    };
    const Case cases[] = {
        {"lunden", DeviceType::Lunden, GamepadMode::switchMode, "lunden-function"},
        {"corvat", DeviceType::Corvat, GamepadMode::xinputMode, "corvat-function"},
        {"sgassin", DeviceType::S_Gassin, GamepadMode::xinputMode, "sgassin-function"},
        {"plinket", DeviceType::S_Plinket, GamepadMode::xinputMode, "plinketxbox-function"},
        {"plinketpro", DeviceType::S_PlinketPro, GamepadMode::xinputMode, "plinketpro-function"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        ASSERT_NE(d, nullptr);
        auto list = h->backend.matchingList();
        list.append({d->info().vendorId, d->info().productId});
        h->backend.setMatchingList(list);
        h->plug(d);
        h->settle(2000);
        GamepadManager::shared().currentPlatform = c.platform;
        BaseVC *page = nullptr;
        BaseVC *profiles = nullptr;
        if (c.kind == DeviceType::Lunden) {
            KSaveKeyData::shared().isNeedSync = true;
            KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(c.platform);
            RootVC *root = home();
            root->presentChildPage(QStringLiteral("LundenFunctionVC"), {}, [root](BaseVC *p) {
                p->dismissHandler = [root] { root->closeChildPage(); };
            });
            h->settle();
            page = root->currentChildViewController.data();
        } else {
            profiles = openFromCard(c.kind, configButton);
            ASSERT_NE(profiles, nullptr);
            if (c.kind != DeviceType::S_PlinketPro)
                checkPage(profiles, QString::fromLatin1(c.name) + QStringLiteral("-profiles"));
            GamepadManager::shared().currentPlatform = c.platform;
            openProfileRow(profiles);
            h->settle(1000);
            // The PlinketPro's card opens its function page at once.
            page = c.kind == DeviceType::S_PlinketPro ? profiles : childOf(profiles);
        }
        ASSERT_NE(page, nullptr);
        checkEveryTab(page, QString::fromLatin1(c.name));
        page->dismiss();
        h->settle(1000);
        if (profiles && profiles != page)
            profiles->dismiss();
        h->settle(1000);
        h->unplug(d);
        h->settle();
        GamepadManager::shared().currentPlatform = GamepadMode::none;
    }
    KSaveKeyData::shared().isNeedSync = true;
    GamepadManager::shared().controlNeedStop = false;
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

// The keyboards' pages: the profile page, the function page on the
// keyboard's profile with each of its tabs, the settings and the firmware
// page.
TEST_P(SmallestWindow, EveryKeyboardPageFits)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        QWidget *(*profileButton)(RootVC *);
        const char *name;
    };
    const Case cases[] = {
        {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, secondConfigButton, "snorrow"},
        {"trevel-keyboard", DeviceType::S_TrevelKeyboard, configButton, "trevel"},
        {"pavlin-keyboard", DeviceType::PavlinKeyBoard, configButton, "pavlin"},
    };
    h->showHiddenDevices();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        ASSERT_NE(d, nullptr);
        // The keyboard holds a profile, which its profile page lists.
        holdKeyboardProfile(d, c.kind);
        h->plug(d);
        h->settle(2000);

        BaseVC *profiles = openFromCard(c.kind, c.profileButton);
        ASSERT_NE(profiles, nullptr);
        checkPage(profiles, name + QStringLiteral("-profiles"));
        openProfileRow(profiles);
        h->settle(2000);
        BaseVC *function = childOf(profiles);
        ASSERT_NE(function, nullptr);
        checkEveryTab(function, name + QStringLiteral("-function"));
        function->dismiss();
        h->settle(2000);
        profiles->dismiss();
        h->settle(1000);

        if (c.kind == DeviceType::S_NorrowKeyBoard) {
            BaseVC *settings = openFromCard(c.kind, settingButton);
            ASSERT_NE(settings, nullptr);
            checkPage(settings, name + QStringLiteral("-settings"));
            settings->dismiss();
            h->settle(1000);
        }
        auto *update = qobject_cast<BaseVC *>(h->openFirmwarePage(c.kind));
        ASSERT_NE(update, nullptr);
        checkPage(update, name + QStringLiteral("-update"));
        update->dismiss();
        h->settle(1000);
        h->unplug(d);
        h->settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallestWindow, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == 'e' ? "English" : "Chinese");
                         });
