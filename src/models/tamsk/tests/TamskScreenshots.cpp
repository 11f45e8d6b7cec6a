// The Tamsk keyboard's profile page and the Tamsk firmware page for the
// keyboard, the mouse and the adapter, opened from their cards.

#include "app/Screenshots.h"

#include "keyboard/views/KeyboardLightEffectView.h"
#include "kit/LightRows.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "device/KeyboardMapping.h"
#include "emulator/EmulatedKeyboard.h"
#include "kit/KTextButtons.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/STamskKeyBoardUpdateVC.h"
#include "models/tamsk/tests/TamskColourBlock.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/FunctionBtnView.h"
#include "keyboard/KeyboardStores.h"
#include "kit/ConfigTableView.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <QTest>

namespace {

// Plugs `emulator` (the Tamsk line is off the shell's default device list).
EmulatedDevice *plugTamsk(ShellHarness &h, const char *emulator)
{
    // A null device is passed on to the caller, whose assertion stops the test.
    EmulatedDevice *d = h.makeDevice(QString::fromLatin1(emulator));
    if (!d)
        return nullptr;
    // The list is extended before plugging in, as the backend goes by it when the device appears.
    // The settle afterwards gives the app time to connect and show the card.
    auto list = h.backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h.backend.setMatchingList(list);
    h.plug(d);
    h.settle(2000);
    return d;
}

// A per-key block lighting the function row orange, W A S D cyan and the
// arrows and the space bar violet.
QByteArray tamskLitKeys()
{
    using K = KeyConfig;
    // Pairs of key and colour. Keys left out get no colour from this list, so the picture has lit
    // and unlit keys next to each other.
    QList<std::pair<K, QColor>> lit;
    for (K k : {K::k_Esc, K::k_F1, K::k_F2, K::k_F3, K::k_F4, K::k_F5, K::k_F6, K::k_F7, K::k_F8, K::k_F9, K::k_F10,
                K::k_F11, K::k_F12})
        lit.append({k, QColor(0xFF, 0x8C, 0x00)});
    for (K k : {K::k_W, K::k_A, K::k_S, K::k_D})
        lit.append({k, QColor(0x00, 0xC8, 0xFF)});
    for (K k : {K::k_Up, K::k_Down, K::k_Left, K::k_Right, K::k_SpaceBar})
        lit.append({k, QColor(0x9B, 0x59, 0xFF)});
    return tamskColourBlock(lit);
}

} // namespace

TEST_P(Screenshots, TamskProfilePage)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = plugTamsk(*h, "tamsk-keyboard");
    ASSERT_NE(d, nullptr);
    // The block is replaced after plugging in but before the page opens, so the page reads the
    // named profile when it is created.
    if (auto *k = qobject_cast<EmulatedKeyboard *>(d))
        k->setConfigBlock(STamskConfigVC::newProfile(QStringLiteral("Gaming")).toBytes());
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskKB));
    QTest::mouseClick(home()->configView->configBtn1, Qt::LeftButton);
    h->settle(2000);
    auto *page = qobject_cast<STamskConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    save(h->window(), QStringLiteral("tamsk-profiles"));
    // The page closes before the device is unplugged, so the picture's run ends on the home page
    // and not through a disconnect.
    page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
}

TEST_P(Screenshots, TamskUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    // The three running kinds; their Boot kinds share the row pictures and are not drawn
    // separately.
    const Case cases[] = {{"tamsk-keyboard", DeviceType::S_TamskKB, "tamsk-keyboard-update"},
                          {"tamsk-mouse", DeviceType::S_TamskMouse, "tamsk-mouse-update"},
                          {"tamsk-adapter", DeviceType::S_TamskKBAdapter, "tamsk-adapter-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = plugTamsk(*h, c.emulator);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<STamskKeyBoardUpdateVC *>(home()->currentChildViewController.data());
        // A null page here also covers a card that opened some other page, as the cast checks the
        // class.
        ASSERT_NE(page, nullptr);
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The Tamsk keyboard's own pages from its card: the function page of the
// profile it holds (key, macro and light tabs, the light tab in its preset
// and its per-key half), the settings page and the accessory page with two
// paired accessories.
TEST_P(Screenshots, TamskKeyboardPages)
{
    ModelRegistry::registerPages();
    auto *keyboard = qobject_cast<EmulatedSNorrowKeyboard *>(plugTamsk(*h, "tamsk-keyboard"));
    ASSERT_NE(keyboard, nullptr);
    // The sleep times and the volume set below differ from one another, so values swapped between
    // two controls would be visible in the settings picture.
    KeyboardMappingInfo held = STamskConfigVC::newProfile(QStringLiteral("Gaming"));
    held.sleep_time_minute = 20;
    held.leds_sleep_time_minute = 10;
    held.volumeLv = 3;
    // The fixed effect, so that the light tab's picture shows its keys lit.
    held.currentColorTheme = 3;
    held.singleTheme.brightness = 255;
    // Profile, key colours and accessory records are all placed before the first click, because
    // the pages read them from the keyboard as they open.
    keyboard->setConfigBlock(held.toBytes());
    keyboard->setColourBlock(tamskLitKeys());
    // 512 bytes hold eight accessory records of 64 bytes. Those left at zero stay unpaired.
    QByteArray quorl(512, '\0');
    // Fills one 64-byte record: four fixed bytes, the uuid with its low byte first, then from byte
    // 12 a fixed byte, the record's number counted from 1 and the connected flag. For 0x11223344,
    // bytes 4 to 7 become 44 33 22 11.
    const auto pair = [&](int record, quint32 uuid, quint8 connected) {
        quorl.replace(record * 64, 4, QByteArray::fromHex("02092020"));
        for (int i = 0; i < 4; ++i)
            quorl[record * 64 + 4 + i] = char(uuid >> (8 * i) & 0xFF);
        quorl[record * 64 + 12] = char(0x89);
        quorl[record * 64 + 13] = char(record + 1);
        quorl[record * 64 + 14] = char(connected);
    };
    // One accessory is connected and the other is paired but away, so the accessory page shows
    // both states.
    pair(0, 0x11223344, 1);
    pair(1, 0x55667788, 0);
    keyboard->setQuorlBlock(quorl);

    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskKB));
    QTest::mouseClick(home()->configView->configBtn1, Qt::LeftButton);
    h->settle(2000);
    auto *profiles = qobject_cast<STamskConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    ASSERT_NE(profiles->currentTbView->leftCell(0), nullptr);
    // The function page opens from the profile's cell as a child of the profile page, which is why
    // it is looked up there and not on the home page.
    QTest::mouseClick(profiles->currentTbView->leftCell(0), Qt::LeftButton);
    h->settle(2000);
    auto *function = qobject_cast<SNorrowKBFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    // The class is shared with the SNorrow keyboard, so the cast alone would accept that
    // keyboard's page. The object name tells that the Tamsk one was opened; the settings and
    // accessory pages are checked in the same way.
    EXPECT_EQ(function->objectName(), QStringLiteral("STamskFunctionVC"));
    const struct {
        FunctionType tab;
        const char *name;
    } tabs[] = {{FunctionType::key, "tamsk-function-key"},
                {FunctionType::macro, "tamsk-function-macro"},
                {FunctionType::light, "tamsk-function-light"}};
    for (const auto &t : tabs) {
        ASSERT_NE(function->topView->button(t.tab), nullptr);
        QTest::mouseClick(function->topView->button(t.tab), Qt::LeftButton);
        h->settle(2000);
        saveInEveryWindowSize(QString::fromLatin1(t.name));
    }
    // An effect that has a speed: its slider and the speed's label and
    // scale side by side.
    {
        KeyboardLightEffectView *effects = function->lightView->lightView();
        // Tries the effects in order until one shows the speed row. The row is tested before each
        // choice, so nothing changes if the current effect already has one, and the loop ends
        // after the last effect. The expectation below then reports that none was found.
        for (int i = 0; i < KeyboardLightEffectView::effectKeys().size() && !effects->speedRow()->isVisible(); ++i) {
            effects->effectChosen(i);
            h->settle(2000);
        }
        EXPECT_TRUE(effects->speedRow()->isVisible());
        saveInEveryWindowSize(QStringLiteral("tamsk-function-light-speed"));
    }
    // The light tab's per-key half with the colours the keyboard holds, also
    // drawn at 150 %.
    function->lightView->lightView()->customTabPressed();
    h->settle(2000);
    saveInEveryWindowSize(QStringLiteral("tamsk-function-light-custom"));
    {
        // The pixmap has 1.5 times the window's pixels in each direction and a ratio of 1.5, so
        // the layout keeps its size and is drawn more finely: a 1000 by 600 window gives 1500 by
        // 900 pixels.
        QPixmap scaled(h->window()->size() * 1.5);
        scaled.setDevicePixelRatio(1.5);
        // A new pixmap holds undefined pixels, so it is filled before the window is drawn into it.
        scaled.fill(Qt::black);
        h->window()->render(&scaled);
        // English pictures carry no suffix and the others end in -zh, which keeps the two
        // languages from overwriting each other's file.
        const QString language = QString::fromLatin1(GetParam()) == QLatin1String("en") ? QString() : QStringLiteral("-zh");
        EXPECT_TRUE(scaled.save(
            QDir(testOutputDir()).filePath(QStringLiteral("screenshot-tamsk-function-light-custom-150") + language + QStringLiteral(".png"))));
    }
    // Back to the preset half, so the light tab is left as it was found.
    function->lightView->singlelightView()->presetTabPressed();
    h->settle(2000);
    // The macro editor on an empty macro, then recording: both hints name
    // the keyboard whose keys it records.
    {
        MacroDataModel empty;
        empty.name = QStringLiteral("Combo");
        empty.timeGap = QStringLiteral("30");
        empty.countForloop = QStringLiteral("1");
        // The macro is stored before the macro tab is pressed, so the list is built with it.
        MacroDataManager::shared().saveMacros({empty}, MacroDeviceType::STamskKb);
        QTest::mouseClick(function->topView->button(FunctionType::macro), Qt::LeftButton);
        h->settle(2000);
        // The editor is opened through the shared callback instead of a click in the list. The
        // assertion below makes sure that it really appeared before a picture is taken.
        KeyboardCallbacks::macroEditorHandler(false, 0, false);
        h->settle(1000);
        ASSERT_TRUE(function->macroCreateView->isVisible());
        save(h->window(), QStringLiteral("tamsk-macro-editor"));
        function->macroCreateView->recordToggled();
        h->settle(1000);
        save(h->window(), QStringLiteral("tamsk-macro-editor-recording"));
        // The second toggle stops the recording before the editor is left, so later key events are
        // not taken for macro steps.
        function->macroCreateView->recordToggled();
        function->macroCreateView->backClicked();
        h->settle(2000);
    }
    // The inner page is closed first, then the profile page that holds it, which leads back to the
    // home page for the next card.
    function->dismiss();
    h->settle(2000);
    profiles->dismiss();
    h->settle();

    // The card is brought to the front again before each button is clicked, since the buttons
    // belong to the card being shown.
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskKB));
    QTest::mouseClick(home()->configView->setBtn, Qt::LeftButton);
    h->settle(2000);
    auto *settings = qobject_cast<SNorrowKBSettingVC *>(home()->currentChildViewController.data());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectName(), QStringLiteral("STamskSettingVC"));
    save(h->window(), QStringLiteral("tamsk-settings"));
    settings->dismiss();
    h->settle();

    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TamskKB));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *accessories = qobject_cast<SNorrowKBSuperKeyExtenseVC *>(home()->currentChildViewController.data());
    ASSERT_NE(accessories, nullptr);
    EXPECT_EQ(accessories->objectName(), QStringLiteral("STamskKBSuperKeyExtenseVC"));
    save(h->window(), QStringLiteral("tamsk-accessories"));
    accessories->dismiss();
    h->settle();
    // Unplugged after the last page is closed, as in the tests above.
    h->unplug(keyboard);
    h->settle();
    // The profile store outlives this test's window, so it is emptied to keep its profiles out of
    // pictures taken later.
    KeyboardProfileStore::sTamsk().saveConfigs({});
}
