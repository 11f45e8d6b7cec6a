/*
 * Drives the running shell with emulated devices, renders its pages and tabs, and hands them to
 * the fixture's save helpers, which write the pictures and check the texts. Most tests plug a
 * device, let the shell settle, open a page by a card's button or by class name, assert its class,
 * then save it; others build one tab or panel on a bare host widget. What is shown comes from
 * process-wide singletons such as GamepadManager, KSaveKeyData and the profile and macro caches,
 * which outlive a test. Values are therefore written before the page that reads them is built, and
 * many tests put them back at the end. The suite is instantiated once for English and once for
 * Chinese, so checks compare with device data or with translated text, not with words of one
 * language.
 */
#include "Screenshots.h"
#include "device/KeyboardHeld.h"
#include "ShellHarness.h"
#include "TextFit.h"
#include "platform/Localizer.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/PavlinSettingVC.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/SDeviceType.h"
#include "models/corvat/CorvatModel.h"
#include "models/gassin/SGassinModel.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/LineViews.h"
#include <QLabel>
#include "models/corvat/CorvatUpdateVC.h"
#include "models/legacy_receivers/LegacyReceiverPages.h"
#include "models/lunden/LundenUpdateVC.h"
#include "models/lunden/LundenConfigVC.h"
#include "models/lunden/LundenFunctionVC.h"
#include "models/corvat/CorvatCacheManager.h"
#include "models/corvat/CorvatConfigVC.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/PopTableView.h"
#include "models/lunden/LundenCacheManager.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "macro/ControllerMacroCacheManager.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "kit/AnimatedImageView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include "models/corvat/CorvatLightDownView.h"
#include "models/corvat/CorvatLightView.h"
#include "kit/CircleRingView.h"
#include "models/plinket/PlinketMacroRecorder.h"
#include "models/plinket/PlinketMacroSteps.h"
#include "models/corvat/CorvatGyroscopeTab.h"
#include "models/corvat/CorvatFunctionVC.h"
#include "models/corvat/CorvatTopView.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "kit/FunctionBtnView.h"
#include "support/TestHub.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "models/gassin/SGassinMacroKeys.h"
#include "models/gassin/emulator/EmulatedGassin.h"
#include "models/gassin/SGassinUpdateVC.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"
#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/gassin/SGassinFunctionVC.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "models/plinket_pro/PlinketProMappingView.h"
#include "models/plinket_pro/PlinketProSocdView.h"
#include "models/plinket_pro/PlinketProTabBar.h"
#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProLightView.h"
#include "models/plinket_pro/PlinketProMacroView.h"
#include "gamepad/views/ControllerMacroList.h"
#include "models/plinket_pro/PlinketProSettingVC.h"
#include "models/plinket_pro/PlinketProUpdateVC.h"
#include "emulator/EmulatedKeyboard.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "macro/MacroDataManager.h"
#include "kit/KSelectButtons.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBUpdateVC.h"
#include "models/plinket/PlinketUpdateVC.h"
#include "macro/MacroDataModel.h"
#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/plinket/PlinketXboxFunctionVC.h"
#include "models/trevel/KeyBoardTrevelUpdateVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"


// plug() comes from the fixture: it makes the named emulator, plugs it and settles the shell, so
// the checks run on a home page that has already taken the device in. The image name is streamed
// into the failure message, which tells which picture was looked up when none was found.
TEST_P(Screenshots, HomeWithOneController)
{
    plug("sgassin");
    ASSERT_TRUE(home()->keyImg->isVisible());
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-controller"));
}

// Same path as for a controller, with a keyboard as the one device. The fixture's TearDown() adds
// a last check to this and the other tests: it fails if any picture asked for during the test is
// missing or any text had no English entry.
TEST_P(Screenshots, HomeWithKeyboard)
{
    plug("norrow-keyboard");
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-keyboard"));
}

// With two devices plugged the home page still shows one at a time, so the picture is checked
// before and after stepRight(). The two shots need different names, since the name decides the
// file a shot is kept in.
TEST_P(Screenshots, HomeWithTwoDevices)
{
    plug("sgassin");
    plug("lunden");
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-two-devices"));
    home()->stepRight();
    h->settle();
    EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
    save(h->window(), QStringLiteral("home-two-devices-second"));
}

// Each family on its own card: the device the hub recognised, its picture
// and the card's buttons for its kind.
TEST_P(Screenshots, HomeOfEachFamily)
{
    // One row of the table: either `emulator` names a complete emulated device and `pid` goes
    // unused, or `emulator` is empty and `pid` selects a bare device. `kind` is the entry looked
    // for on the home page, which need not be the plugged device itself: the adapter's row looks
    // for the keyboard behind it.
    struct Case {
        const char *emulator; // an emulator's name, or empty for a bare device
        quint16 pid;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {
        {"sgassin", 0, DeviceType::S_Gassin, "home-sgassin"},
        {"lunden", 0, DeviceType::Lunden, "home-lunden"},
        {"corvat", 0, DeviceType::Corvat, "home-corvat"},
        {"orlet", 0, DeviceType::S_Orlet, "home-orlet"},
        {"plinket", 0, DeviceType::S_Plinket, "home-plinket"},
        {"corvat-receiver", 0, DeviceType::CorvatReceiver, "home-legacy-receiver"},
        {"lunden-receiver", 0, DeviceType::LundenReceiver, "home-lunden-receiver"},
        {"norrow-keyboard", 0, DeviceType::S_NorrowKeyBoard, "home-norrow-keyboard"},
        {"pavlin-keyboard", 0, DeviceType::PavlinKeyBoard, "home-pavlin-keyboard"},
        {"trevel-keyboard", 0, DeviceType::S_TrevelKeyboard, "home-trevel-keyboard"},
        {"plinketpro", 0, DeviceType::S_PlinketPro, "home-plinketpro"},
        {"", 0x205D, DeviceType::S_TamskMouse, "home-mouse"},
        // The keyboard behind the Tamsk adapter, listed from the adapter's
        // answer.
        {"tamsk-adapter", 0, DeviceType::S_TamskKB, "home-tamsk-adapter-keyboard"},
        {"", 0x2063, DeviceType::S_PlinketProReceiver, "home-arcade-receiver"},
        {"", 0x2054, DeviceType::S_Tobren2Receiver, "home-receiver"},
    };
    // The rounds share one shell, so each must take its own device out again at the end. Otherwise
    // a later round would search a home page that still lists the devices of the earlier ones.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // `*c.emulator` reads the first character, which is the terminating zero for an empty
        // name. So {"", 0x205D, ...} goes to makeBareDevice(0x205D), while {"lunden", 0, ...} goes
        // to makeDevice("lunden") and its 0 is never read.
        EmulatedDevice *d = *c.emulator ? h->makeDevice(QString::fromLatin1(c.emulator)) : h->makeBareDevice(c.pid);
        ASSERT_NE(d, nullptr);
        // The matching list is fetched, extended and set back as a whole, so that the ids already
        // in it stay. It has to hold the device's vendor and product id before plug(), because the
        // device is offered to the shell at that moment. The ids added here stay in the list for
        // the following rounds.
        auto list = h->backend.matchingList();
        list.append({d->info().vendorId, d->info().productId});
        h->backend.setMatchingList(list);
        h->plug(d);
        h->settle();
        bool shown = false;
        // The entry is searched by kind and not taken from a fixed place, since a plugged device
        // can lead to an entry of another kind. The size is read again on every pass, so the index
        // stays in range even if reloadDevices() changes the list. `shown` stays false when no
        // entry matches, which ends the test below.
        for (int i = 0; i < home()->devices.size(); ++i) {
            if (home()->devices[i].device != c.kind)
                continue;
            // Selecting an entry by hand takes three steps: the index, then the device kind that
            // follows from it, then the reload that rebuilds the card. The checks further down
            // rely on all three: the card's model and the hub's connected device must both be
            // c.kind.
            home()->currentIndex = i;
            home()->syncConnectedDeviceKind();
            home()->reloadDevices();
            h->settle();
            shown = true;
        }
        // The lambda is called on the spot to build the list of kinds the hub does know.
        // GoogleTest evaluates the streamed message only when the assertion fails, so a passing
        // round does not pay for it.
        ASSERT_TRUE(shown) << "no entry of the family; hub kinds: "
                           << [this] {
                                  QStringList k;
                                  for (const HomeEntry &e : h->hub.devices())
                                      k << deviceTypeName(e.device);
                                  return k.join(',').toStdString();
                              }();
        // The pointer is asserted before the next line reads through it; a failed ASSERT leaves
        // the test, while the EXPECT lines after it let the shot be taken and the device be
        // unplugged all the same.
        ASSERT_NE(home()->configView, nullptr);
        EXPECT_EQ(home()->configView->model.device, c.kind);
        EXPECT_EQ(h->hub.connectedDevice(), c.kind);
        EXPECT_TRUE(home()->keyImg->hasImage()) << home()->keyImg->imageName().toStdString();
        save(h->window(), QString::fromLatin1(c.name));
        h->unplug(d);
        h->settle();
    }
}

TEST_P(Screenshots, SettingsPage)
{
    // The window's signal is emitted directly, which takes the same way into the shell as the
    // control that normally emits it, without the test having to find that control.
    emit h->window()->settingsRequested();
    h->settle();
    // The settings are a window of their own and not a child page of the home page, so they are
    // looked for among the application's top-level widgets by object name. The pointer stays null
    // when none has opened, and the assertion below stops the test before save() would use it.
    QWidget *settings = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("settingsWindow"))
            settings = w;
    ASSERT_NE(settings, nullptr);
    save(settings, QStringLiteral("settings"));
    // The page inside the settings window is needed to switch tabs; the window itself is what gets
    // rendered, in both shots. Tab 1 is the one saved as "settings-about", and its logo must have
    // been found before the picture is taken.
    auto *page = settings->findChild<PavlinSettingVC *>();
    ASSERT_NE(page, nullptr);
    page->chooseTab(1);
    h->settle();
    EXPECT_TRUE(page->logo->hasImage());
    save(settings, QStringLiteral("settings-about"));
    settings->close();
    h->settle();
}

TEST_P(Screenshots, PlaceholderPage)
{
    // The page is asked for by its class name and not through the card's button. The test requires
    // just that some child page is up, without a cast to a certain class, so it holds for whatever
    // page the shell presents under that name.
    plug("corvat");
    home()->presentChildPage(QStringLiteral("CorvatConfigVC"));
    h->settle();
    ASSERT_NE(home()->currentChildViewController, nullptr);
    save(h->window(), QStringLiteral("placeholder"));
}

TEST_P(Screenshots, LegacyReceiverUpdatePage)
{
    plug("corvat-receiver");
    // The page's device row shows the kind the device manager has selected.
    const DeviceType before = KDeviceManager::shared().connectedDevice;
    // KDeviceManager is shared by the whole test program, so its selected kind is changed just for
    // the opening of the page. It is put back before the assertion that follows: a failed ASSERT
    // returns at once, and the changed value would otherwise leak into later tests.
    KDeviceManager::shared().connectedDevice = DeviceType::CorvatReceiver;
    home()->presentChildPage(QStringLiteral("RRRRRRVC"));
    h->settle();
    KDeviceManager::shared().connectedDevice = before;
    ASSERT_NE(home()->currentChildViewController, nullptr);
    // One call gives three pictures, one for each window size. In English the smallest is
    // "screenshot-legacy-receiver-update-1024x640.png", in Chinese
    // "screenshot-legacy-receiver-update-1024x640-zh.png". The window has its former size again
    // afterwards.
    saveInEveryWindowSize(QStringLiteral("legacy-receiver-update"));
}

// The Obrin kit's firmware page from its card: its version, that it cannot
// be updated, no local file.
TEST_P(Screenshots, ObrinKitUpdatePage)
{
    // The page classes have to be registered before a page is asked for by class, and hidden
    // devices have to be switched on before the kit is plugged in, so both calls stand ahead of
    // makeDevice().
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("obrin-kit"));
    h->plug(d);
    h->settle(2000);
    // openFirmwarePage() returns the page it opened as a general page. The cast checks its class
    // at the same time: a null result, whether from no page or from a page of another class, ends
    // the test at the assertion.
    auto *page = qobject_cast<LegacyReceiverUpdatePage *>(h->openFirmwarePage(DeviceType::ObrinExtense));
    ASSERT_NE(page, nullptr);
    h->settle();
    saveInEveryWindowSize(QStringLiteral("obrin-kit-update"));
    // The page is dismissed and the shell settled before the device goes away, so the unplugging
    // does not meet an open page that still works with that device.
    page->dismiss();
    h->settle();
    h->unplug(d);
    h->settle();
}

// The Lunden firmware page, opened from the card's firmware button, for the
// controller and for its receiver.
TEST_P(Screenshots, LundenUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    // Controller and receiver share one page class, so both rows run through the same steps and
    // differ in emulator, kind and picture name. The title check below is what shows that the page
    // was opened for the right one of the two.
    const Case cases[] = {{"lunden", DeviceType::Lunden, "lunden-update"},
                          {"lunden-receiver", DeviceType::LundenReceiver, "lunden-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle();
        // The card has to be the one of c.kind before its button is clicked, since configView is
        // the card of the entry on show. The click goes to the real button, so the way from the
        // card to the page is tested along with the page.
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<LundenUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        // The title is compared with the name the program itself gives the kind, not with a
        // literal, so the same line holds in both languages the suite runs in.
        EXPECT_EQ(page->titleLb->text(), SDeviceType::displayNameFor(c.kind, 0));
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The Lunden profile page as the card's configuration button opens it: the
// emulated controller's three slots read, the list of the platform below;
// then with the slot menu open.
TEST_P(Screenshots, LundenProfilePage)
{
    // Only this family's profile page is registered, which is enough here because the test opens
    // no other page. The registration has to precede configClicked(), which presents the page.
    registerLundenConfigPage();
    plug("lunden");
    home()->configClicked();
    h->settle(3000);
    auto *page = qobject_cast<LundenConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    // The three rows are the slots read from the emulated controller, hence the longer settle
    // before. The count is asserted first because rowName(0) needs a row; "FPS" is a name held by
    // the device and so is the same in English and Chinese.
    ASSERT_EQ(page->currentTbView->datas.size(), 3);
    EXPECT_EQ(page->currentTbView->rowName(0), "FPS");
    // One profile kept on the computer, for the list below the slots.
    GamepadSlotConfig kept = GamepadSlotConfig::defaultConfig();
    kept.flag = recordTag;
    kept.fileName = ConfigFileName::fromText(QStringLiteral("Tournament"));
    LundenCacheManager::shared().addOrUpdateConfig(kept, LundenConfigVC::listMode());
    // The page built its lower list when it was opened, before the profile was added. Without this
    // call the list would still show the earlier content when the pictures are taken.
    page->refreshStoredList();
    h->settle();
    saveInEveryWindowSize(QStringLiteral("lunden-profiles"));
    LundenCacheManager::shared().removeConfig(kept, LundenConfigVC::listMode());
    page->showCurrentMenu(1);
    h->settle();
    EXPECT_TRUE(page->popTb->isVisible());
    save(h->window(), QStringLiteral("lunden-profiles-menu"));
}

// The Lunden macro tab with a picked button, a macro bound to it and a
// cached one, and the macro editor opened on the bound macro.
TEST_P(Screenshots, LundenMacroTab)
{
    plug("lunden");
    // The tab takes platform, slot and configuration from these singletons, not from arguments, so
    // they are set before it is made. The macro cache below is filled for the same switchMode,
    // since macros are kept per platform.
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    KSaveKeyData::shared().isNeedSync = false;
    auto &cache = ControllerMacroCacheManager::shared();
    ControllerMacroDataModel cached;
    cached.model.setNameText(QStringLiteral("Combo"));
    cached.model.cyclesNum = 1;
    cached.lundenDatas = {RecordContent{30, 1, 0, 0x8080, 0x8080}, RecordContent{60, 0, 0, 0x8080, 0x8080}};
    cache.saveMacros({cached}, GamepadMode::switchMode);

    QWidget host;
    host.resize(1100, 640);
    // The tab has two owners in name: the unique_ptr and its parent `host`. Because `made` is
    // declared after `host` it is destroyed first, also when an ASSERT returns early, and a
    // QObject takes itself off its parent's list when destroyed. So the host does not delete it a
    // second time.
    std::unique_ptr<FunctionTabPage> made(
        FunctionTabPages::make(QStringLiteral("lunden"), FunctionType::lundenMacro, &host));
    auto *tab = qobject_cast<ControllerMacroTabPage *>(made.get());
    ASSERT_NE(tab, nullptr);
    tab->setGeometry(host.rect());
    host.show();
    tab->tabShown();
    h->settle();
    // The key is picked first because the menu choice applies to the key picked last. At this
    // point the cached "Combo" is the one macro there is, so row 0 is that macro and the choice
    // binds it to A; afterwards the picture shows it both bound and cached.
    tab->selectKey(int(LundenKeyType::Key_A));
    tab->handleMenuChoice(0, ControllerMacroTabPage::Choice::enableOrRemove);
    h->settle();
    // Each key is joined to the controller picture by its line.
    const QList<KLineView *> lines = tab->findChildren<KLineView *>();
    EXPECT_EQ(lines.size(), tab->keyViews().size());
    for (KLineView *line : lines)
        EXPECT_GE(line->linePoints().size(), 2);
    save(&host, QStringLiteral("lunden-macro-tab"));

    // Row 0 is now the macro bound a few lines above, so the editor opens on that one. The host is
    // saved again because the editor is shown over the tab.
    tab->editMacro(0);
    h->settle();
    save(&host, QStringLiteral("lunden-macro-editor"));
    // The tab is destroyed while the data it was built on is still in place; the cache is emptied
    // and the flags are put back after that. In the other order a living tab could still react to
    // the emptied cache.
    made.reset();
    cache.saveMacros({}, GamepadMode::switchMode);
    KSaveKeyData::shared().isNeedSync = true;
    GamepadManager::shared().currentKey = KeyMap::K_N;
    GamepadManager::shared().controlNeedStop = false;
}

// The Lunden's stick, trigger and vibration tabs, as the family registers
// them, on a page-coloured host the size of the function page's content,
// with the controller connected and some live input shown.
TEST_P(Screenshots, LundenStickTriggerVibrationTabs)
{
    plug("lunden");
    GamepadManager &gm = GamepadManager::shared();
    gm.currentPlatform = GamepadMode::dinputMode;
    gm.currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = false;
    // `slot` is a reference to the shared configuration, so the lines below write into what the
    // tabs will read. The default is assigned first, since assigning the whole record later would
    // wipe the ranges, the feature bits and the vibration levels again.
    GamepadSlotConfig &slot = KSaveGamepadData::shared().currentGamepadConfig;
    slot = GamepadSlotConfig::defaultConfig(GamepadMode::dinputMode);
    slot.joystick.flag = 0x20200911;
    // The two entries of each range array are given different values, here {13, 115} and {0, 128},
    // so a tab that mixed up its two sides would show it in the picture.
    slot.joystick.range[0] = {13, 115};
    slot.joystick.range[1] = {0, 128};
    slot.trigger.flag = 0x20200911;
    slot.trigger.range[0] = {26, 230};
    slot.trigger.range[1] = {0, 255};
    slot.specialFeature.feature = SpecialFeatureBits::invertRightY;
    slot.rumble.zoomOut = {0.6f, 1.0f};

    struct Case {
        FunctionType type;
        const char *name;
    };
    const Case cases[] = {{FunctionType::lundenJoy, "lunden-sticks"},
                          {FunctionType::lundenTrigger, "lunden-triggers"},
                          {FunctionType::lundenVibration, "lunden-vibration"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.setObjectName(QStringLiteral("tabHost"));
        // The rule is tied to the host's object name, so it colours the host alone; a rule without
        // a selector would pass on to its child widgets. The colour matters for more than looks:
        // save() measures the contrast of each text against what is drawn behind it.
        host.setStyleSheet(QStringLiteral("#tabHost { background: #1C1D21; }"));
        host.setAttribute(Qt::WA_StyledBackground);
        host.resize(1100, 600);
        // No unique_ptr here: the tab belongs to `host`, which is a local of the loop body and
        // takes the tab with it at the end of each round. The tab is made before host.show(), so
        // it becomes visible together with the host.
        FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("lunden"), c.type, &host);
        ASSERT_NE(tab, nullptr);
        tab->setGeometry(host.rect());
        host.show();
        tab->tabShown();
        h->settle();
        // At most one branch runs, chosen by the tab's real class. The values are fed in after
        // tabShown() and a settle, so that they land on a tab that is ready and are drawn when the
        // host is saved. The casts also find each page's own picture to check.
        if (auto *sticks = qobject_cast<StickTabPage *>(tab)) {
            EXPECT_TRUE(sticks->controllerImg->hasImage());
            sticks->leftStickMoved(200, 60);
            sticks->rightStickMoved(90, 160);
        } else if (auto *triggers = qobject_cast<TriggerTabPage *>(tab)) {
            EXPECT_TRUE(triggers->controllerImg->hasImage());
            triggers->triggersMoved(160, 90);
        } else if (auto *vibration = qobject_cast<VibrationTabPage *>(tab)) {
            EXPECT_TRUE(vibration->controllerImg->hasImage());
            // A press of L2 must start the highlight on the left side. The check follows at once,
            // before the next settle, because an animation may have run out by then.
            vibration->tester().buttonChanged(QStringLiteral("L2"), true);
            EXPECT_TRUE(vibration->leftHighlight->isAnimating());
        }
        h->settle();
        save(&host, QString::fromLatin1(c.name));
        // tabHidden() is the counterpart of tabShown() and is called while the tab still exists;
        // the host, and the tab with it, goes at the end of this round.
        tab->tabHidden();
    }
    KSaveKeyData::shared().isNeedSync = true;
    gm.currentPlatform = GamepadMode::none;
}

// The Lunden function page on its mapping tab, opened over the home page
// for the emulated controller's active profile, and the key chooser over it.
TEST_P(Screenshots, LundenFunctionPage)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("lunden"));
    h->plug(d);
    h->settle();
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    KSaveKeyData::shared().isNeedSync = true;
    // The default configuration is assigned before the file name, because the assignment replaces
    // the whole record, name included. The page opened below works on this shared copy.
    KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    KSaveGamepadData::shared().currentGamepadConfig.fileName = ConfigFileName::fromText(QStringLiteral("Profile 1"));
    RootVC *root = home();
    // The page is given a dismissHandler that closes the home page's child, so that dismiss() at
    // the end of the test really takes it down. `root` is captured by value in both lambdas: the
    // handler runs long after this statement has finished.
    root->presentChildPage(QStringLiteral("LundenFunctionVC"), {}, [root](BaseVC *page) {
        page->dismissHandler = [root] { root->closeChildPage(); };
    });
    h->settle();
    BaseVC *page = root->currentChildViewController.data();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->objectName(), QStringLiteral("LundenFunctionVC"));
    save(h->window(), QStringLiteral("lunden-function-mapping"));

    // The key is found by its object name, so the test does not depend on where the mapping tab
    // places it. A click on it must bring up the chooser, which is again looked up by object name
    // below.
    auto *key = page->findChild<QWidget *>(QStringLiteral("mouseKeyView_Key_A"));
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);
    h->settle();
    ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("chooseKeyView")), nullptr);
    // The picker says which button it changes.
    auto *heading = page->findChild<QLabel *>(QStringLiteral("chooseKeyHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->isVisible());
    // Filling %1 with an empty text leaves the fixed part of the heading in the language shown, so
    // no translated words are repeated here. The heading has to begin with that part and, two
    // lines down, be longer than it. If L() leaves the Chinese text as it stands, the fixed part
    // has five characters and a heading of exactly five would fail, as no button would be named.
    EXPECT_TRUE(heading->text().startsWith(L(QStringLiteral("正在更改：%1")).arg(QString())))
        << heading->text().toStdString();
    EXPECT_GT(heading->text().size(), L(QStringLiteral("正在更改：%1")).arg(QString()).size());
    save(h->window(), QStringLiteral("lunden-function-chooser"));
    page->dismiss();
    h->settle();
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// The Corvat profile page as the card's configuration button opens it: the
// emulated controller's three slots read, one stored profile below; then
// with the slot menu open.
TEST_P(Screenshots, CorvatProfilePage)
{
    // As with the Lunden page, the one page class that is opened is registered first. The three
    // rows are read from the emulated controller, so the count is asserted after a longer settle
    // and before row 0 is asked for its name.
    registerCorvatConfigPage();
    plug("corvat");
    home()->configClicked();
    h->settle(3000);
    auto *page = qobject_cast<CorvatConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->currentRows.size(), 3);
    EXPECT_EQ(page->currentTbView->rowName(0), "Shooter");
    CorvatSlotModel kept = CorvatSlotModel::defaultModel();
    kept.flag = recordTag;
    kept.fileName = ConfigFileName::fromText(QStringLiteral("Tournament"));
    // The order matters: the profile is added, the page reads its stored list again, the pictures
    // are taken, and then the profile leaves the shared cache. addOrUpdateConfig() and
    // removeConfig() get the same record, so exactly the one added is taken out.
    CorvatCacheManager::shared().addOrUpdateConfig(kept);
    page->refreshStoredList();
    h->settle();
    saveInEveryWindowSize(QStringLiteral("corvat-profiles"));
    CorvatCacheManager::shared().removeConfig(kept);
    page->showCurrentMenu(1);
    h->settle();
    EXPECT_TRUE(page->popTb->isVisible());
    save(h->window(), QStringLiteral("corvat-profiles-menu"));
}

// The Corvat firmware page, opened from the card's firmware button, for the
// controller running its firmware and for its bootloader.
TEST_P(Screenshots, CorvatUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    // Running firmware and bootloader are two emulators listed under two kinds, yet both must lead
    // to the same page class. That is why the carousel is searched by c.kind, not by the family.
    const Case cases[] = {{"corvat-update", DeviceType::Corvat, "corvat-update"},
                          {"corvat-boot", DeviceType::CorvatBoot, "corvat-boot-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<CorvatUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->titleLb->text().isEmpty());
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The Corvat lighting tab with an emulated Corvat through the real hub: the
// chase effect as the controller reports it, then the per-light colours
// with a few lights picked on the synced rings.
TEST_P(Screenshots, CorvatLightingTab)
{
    plug("corvat");
    GamepadManager &gm = GamepadManager::shared();
    gm.currentPlatform = GamepadMode::xinputMode;
    gm.currentSlot = ConfigSlotState::configSlot2;
    KSaveKeyData::shared().isNeedSync = false;
    // A reference into the shared configuration: the colours written below are the ones the
    // lighting tab will show when the custom mode is chosen. They have to be in place before the
    // tab is made.
    CorvatSlotModel &slot = CorvatConfigData::shared().currentCorvatConfig;
    slot = CorvatSlotModel::defaultModel();
    // Hues go round the colour circle in steps of 15 degrees, from 0 for light 0 to 345 for light
    // 23, so all 24 differ and none reaches 360. rgb() sets the top byte to 0xFF; the mask drops
    // it. Light 0 becomes 0xFF0000 and light 8, at 120 degrees, 0x00FF00.
    for (int i = 0; i < 24; ++i)
        slot.single.color[size_t(i)] = QColor::fromHsv(i * 15, 255, 255).rgb() & 0xFFFFFF;

    QWidget host;
    host.setObjectName(QStringLiteral("tabHost"));
    host.setStyleSheet(QStringLiteral("#tabHost { background: #1C1D21; }"));
    host.setAttribute(Qt::WA_StyledBackground);
    host.resize(1100, 600);
    FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("corvat"), FunctionType::light, &host);
    ASSERT_NE(tab, nullptr);
    tab->setGeometry(host.rect());
    host.show();
    tab->tabShown();
    h->settle();
    save(&host, QStringLiteral("corvat-lighting-chase"));

    auto *light = qobject_cast<CorvatLightView *>(tab);
    ASSERT_NE(light, nullptr);
    // The custom colours are chosen first, then the rings are synced, then two segments are picked
    // on the left ring. Nothing is clicked on the right ring, so what the picture shows there
    // comes from the sync alone.
    light->chooseCustom();
    light->syncSwitched(true);
    light->downView()->leftRingView->toggleSegment(0);
    light->downView()->leftRingView->toggleSegment(3);
    h->settle();
    save(&host, QStringLiteral("corvat-lighting-solid"));
    tab->tabHidden();
    KSaveKeyData::shared().isNeedSync = true;
    gm.currentPlatform = GamepadMode::none;
}


// The arcade controllers' macro recorder laid over the shell with a Plinket
// plugged, holding a recorded macro.
TEST_P(Screenshots, PlinketMacroRecorder)
{
    plug("plinket");
    // The recorder lies over the window as its child and works on the Plinket's own macro cache.
    // It is deleted by hand at the end, because its parent, the shell's window, lives on until
    // TearDown().
    auto *rec = PlinketMacroRecorder::make(ControllerMacroCacheManager::plinket(), h->window());
    ControllerMacroDataModel m;
    m.model.setNameText(QStringLiteral("Hadouken"));
    m.model.cyclesNum = 1;
    using S = PavlinKeyStatusEnum;
    // The key events and delays are turned into the controller's records for switchMode. Down is
    // pressed, after 16 RightDown is added, after another 16 RightDown is released and X pressed
    // with no delay between the two, and 30 follows. The list begins with a key and ends with a
    // delay.
    m.lundenDatas = PlinketMacroSteps::macroRecords(
        {{S::KeyDown, 0, 0, QStringLiteral("Down")}, PavlinMacroKeyModel::delay(QStringLiteral("16")),
         {S::KeyDown, 0, 0, QStringLiteral("RightDown")}, PavlinMacroKeyModel::delay(QStringLiteral("16")),
         {S::KeyUp, 0, 0, QStringLiteral("RightDown")}, {S::KeyDown, 0, 0, QStringLiteral("X")},
         PavlinMacroKeyModel::delay(QStringLiteral("30"))},
        GamepadMode::switchMode);
    rec->setGeometry(h->window()->rect());
    rec->loadMacro(m);
    rec->show();
    h->settle(200);
    EXPECT_FALSE(rec->items.isEmpty());
    save(h->window(), QStringLiteral("plinket-macro-recorder"));
    rec->close();
    // The flag is shared by the whole program, so it is cleared by hand after close(); a later
    // test would otherwise start as if a recording were under way.
    GamepadManager::shared().isRecordMacro = false;
    delete rec;
}


// The Corvat macro tab with a picked key, a macro bound to it and a cached
// one, on the emulated Corvat through the real hub.
TEST_P(Screenshots, CorvatMacroTab)
{
    plug("corvat");
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
    KSaveKeyData::shared().isNeedSync = false;
    auto &cache = ControllerMacroCacheManager::shared();
    ControllerMacroDataModel cached;
    cached.model.setNameText(QStringLiteral("Burst"));
    cached.model.cyclesNum = 1;
    cached.lundenDatas = {RecordContent{30, 1, 0, 0x8080, 0x8080}, RecordContent{60, 0, 0, 0x8080, 0x8080}};
    // A copy with another name: the two macros have the same steps and loop count and differ in
    // the name alone, which is what tells their rows apart in the picture.
    ControllerMacroDataModel other = cached;
    other.model.setNameText(QStringLiteral("Reload"));
    cache.saveMacros({cached, other}, GamepadMode::xinputMode);

    QWidget host;
    host.resize(1100, 640);
    std::unique_ptr<FunctionTabPage> made(
        FunctionTabPages::make(QStringLiteral("corvat"), FunctionType::lundenMacro, &host));
    auto *tab = qobject_cast<ControllerMacroTabPage *>(made.get());
    ASSERT_NE(tab, nullptr);
    tab->setGeometry(host.rect());
    host.show();
    tab->tabShown();
    h->settle();
    tab->selectKey(int(CorvatKeyType::Key_A));
    // Row 0 of the saved list is "Burst", so that macro is bound to the picked A key, while
    // "Reload" stays a cached one. The mark of 1 expected below confirms that the tab took the
    // choice before the picture is saved.
    tab->handleMenuChoice(0, ControllerMacroTabPage::Choice::enableOrRemove);
    h->settle();
    EXPECT_EQ(tab->macroMark(int(CorvatKeyType::Key_A)), 1);
    save(&host, QStringLiteral("corvat-macro-tab"));
    // The same tab is rendered a second time from its other side, under the name
    // "corvat-macro-tab-back". The binding made above is still in place then.
    tab->showSide(1);
    h->settle();
    save(&host, QStringLiteral("corvat-macro-tab-back"));
    made.reset();
    cache.saveMacros({}, GamepadMode::xinputMode);
    KSaveKeyData::shared().isNeedSync = true;
    CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
    GamepadManager::shared().currentKey = KeyMap::K_N;
    GamepadManager::shared().controlNeedStop = false;
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// The Corvat motion tab showing a record (right stick, hold, key A), then
// with its key picker open, on the emulated Corvat through the real hub.
TEST_P(Screenshots, CorvatGyroscopeTab)
{
    plug("corvat");
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    // A reference to the motion part of the shared configuration. The whole record is assigned at
    // once, so the order of the six values must follow the order in which the record's fields are
    // declared.
    SixAxisParamsRecord &motion = CorvatConfigData::shared().currentCorvatConfig.sixaxis;
    motion = SixAxisParamsRecord{0x20200911, 0x2000, 1, 6, 40, 1};

    QWidget host;
    host.resize(1100, 640);
    std::unique_ptr<FunctionTabPage> made(
        FunctionTabPages::make(QStringLiteral("corvat"), FunctionType::gyroscope, &host));
    auto *tab = qobject_cast<CorvatGyroscopeTab *>(made.get());
    ASSERT_NE(tab, nullptr);
    tab->setGeometry(host.rect());
    host.show();
    tab->tabShown();
    h->settle();
    // The tuning panel must be visible for the record set above; without this check the tab could
    // be saved in a state that does not show the record at all.
    EXPECT_TRUE(tab->tuningPanel()->isVisible());
    save(&host, QStringLiteral("corvat-gyroscope-tab"));
    tab->openMappingList();
    h->settle();
    save(&host, QStringLiteral("corvat-gyroscope-mapping-list"));
    // The list is closed before the picker opens, so the next picture shows the picker over the
    // tab and not over an open list. The picker does not exist for certain until openKeyPicker()
    // has run, hence the assertion after it.
    tab->closeLists();
    tab->openKeyPicker();
    h->settle();
    ASSERT_NE(tab->picker(), nullptr);
    save(&host, QStringLiteral("corvat-gyroscope-key-picker"));
    made.reset();
    CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}



// The Corvat function page as the profile page opens it from the home
// carousel's configuration button for the controller's second slot: each
// of its tabs, and the key chooser over the mapping tab.
TEST_P(Screenshots, CorvatFunctionPage)
{
    ModelRegistry::registerPages();
    plug("corvat");
    home()->configClicked();
    h->settle(3000);
    auto *profiles = qobject_cast<CorvatConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->currentRows.size(), 3);
    // The platform is set between the opening of the profile page and the click on a row, because
    // the function page made by that click is the one meant to work in xinputMode.
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    // Rows count from 0, so row 1 is the second slot. The checks below follow it through:
    // currentRow is 1, the title is the slot's name "Drive", and the picture's name ends in "-2",
    // the slot as counted from 1.
    profiles->currentRowClicked(true, 1);
    h->settle();
    auto *page = qobject_cast<CorvatFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentRow, 1);
    EXPECT_EQ(page->titleDetailLb->text(), "Drive");
    EXPECT_EQ(page->picImageView->imageName(), QStringLiteral("开启有焦点-2"));
    EXPECT_TRUE(page->picImageView->hasImage());
    // The page polls the controller's input while it is open. An inactive poll here would mean
    // that the page came up without its live input.
    EXPECT_TRUE(page->poll()->isActive());
    save(h->window(), QStringLiteral("corvat-function-mapping"));

    struct Case {
        FunctionType type;
        const char *name;
    };
    const Case cases[] = {{FunctionType::lundenJoy, "corvat-function-sticks"},
                          {FunctionType::lundenTrigger, "corvat-function-triggers"},
                          {FunctionType::lundenVibration, "corvat-function-vibration"},
                          {FunctionType::light, "corvat-function-lighting"},
                          {FunctionType::gyroscope, "corvat-function-motion"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tabs are changed by clicking the top bar's own buttons, and functionType must
        // follow. currentTab() is asked again after each click, since it is a different widget in
        // each round.
        QTest::mouseClick(page->topView->button(c.type), Qt::LeftButton);
        h->settle(300);
        EXPECT_EQ(page->functionType, c.type);
        if (auto *sticks = qobject_cast<StickTabPage *>(page->currentTab())) {
            EXPECT_TRUE(sticks->controllerImg->hasImage());
            sticks->leftStickMoved(200, 60);
            sticks->rightStickMoved(90, 160);
        } else if (auto *triggers = qobject_cast<TriggerTabPage *>(page->currentTab())) {
            EXPECT_TRUE(triggers->controllerImg->hasImage());
            triggers->triggersMoved(160, 90);
        } else if (auto *vibration = qobject_cast<VibrationTabPage *>(page->currentTab())) {
            EXPECT_TRUE(vibration->controllerImg->hasImage());
        }
        // Pending events are delivered, so that what was just fed into the tab is drawn, but the
        // harness is not settled again between the feeding and the picture.
        QApplication::processEvents();
        save(h->window(), QString::fromLatin1(c.name));
    }

    QTest::mouseClick(page->topView->button(FunctionType::lundenMapping), Qt::LeftButton);
    h->settle(300);
    // The macro tab draws keys of the same names: take the mapping tab's.
    auto *key = page->currentTab()->findChild<QWidget *>(QStringLiteral("mouseKeyView_Key_A"));
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);
    h->settle(300);
    ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("chooseKeyView")), nullptr);
    save(h->window(), QStringLiteral("corvat-function-chooser"));
    // Closing the function page must leave the profile page standing with no child of its own. A
    // pointer still set would mean that the way back to the list does not work.
    page->dismiss();
    h->settle();
    EXPECT_EQ(profiles->currentChildViewController, nullptr);
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}


// The SGassin macro tab as the Gassin function page will host it, on the
// X-input platform, against the emulated SGassin through the real hub: a
// macro bound on the controller and read from it, a cached one, the key at
// A's place picked; then the recorder opened on the bound macro.
TEST_P(Screenshots, SGassinMacroTab)
{
    auto *gassin = qobject_cast<EmulatedGassin *>(h->makeDevice(QStringLiteral("sgassin")));
    ASSERT_NE(gassin, nullptr);
    h->plug(gassin);
    h->settle(2000);
    DeviceHub *hub = DeviceHub::shared();
    ASSERT_NE(hub, nullptr);
    // The tab talks to the controller through the hub's connected gamepad. When plugging alone has
    // not set one, the test makes it from the emulator's own device info, so both paths end with a
    // device that reaches `gassin`.
    if (!hub->connectedGamepadDevice)
        hub->connectedGamepadDevice = TestHub::makeGamepadDevice(*hub, gassin->info());
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = true;

    // The same macro is laid down in three places that must agree: its steps in the emulator's
    // macro region, its binding in the emulator's block, and its record in the configuration the
    // program holds. All three are filled from `bound`, so a change here carries over to each of
    // them.
    ControllerMacroDataModel bound;
    bound.model.setNameText(QStringLiteral("Burst"));
    bound.model.cyclesNum = 1;
    bound.model.keyMap = quint32(rawValue(KeyMap::K_B));
    bound.lundenDatas = {RecordContent{40, 0x2000, 0, 0x7F7F, 0x7F7F}, RecordContent{30, 0, 0, 0x0000, 0x7F7F},
                         RecordContent{0, 0, 0, 0x7F7F, 0x7F7F}};
    // The step count is taken from the list, 3 here, and is set before `bound.model` is written to
    // the bind table and to the slot. Adding a step above needs no second change.
    bound.model.maxSteps = quint16(bound.lundenDatas.size());
    QByteArray region;
    // The steps are written one after another and the rest of the region is filled with 0xFF up to
    // 0x1000 bytes. leftJustified() pads but does not cut by default, so a list longer than the
    // region would pass through at its full length.
    for (const RecordContent &r : bound.lundenDatas)
        region.append(r.toBytes());
    gassin->setMacroRegion(0, 0, region.leftJustified(0x1000, char(0xFF)));
    // The block is copied, the table laid over it from byte 1676, and the result set back. Because
    // replace() removes as many bytes as it inserts, the block keeps its length and everything
    // behind the table stays where it was.
    QByteArray block = gassin->block();
    const QByteArray table = ControllerMacroLayout::bindTableBytes({bound.model});
    block.replace(1676, table.size(), table);
    gassin->setBlock(block);
    auto &slot = SGassinConfigData::shared().currentSGassinConfig;
    slot = SGassinSlotModel::defaultModel();
    slot.recordMacroFun.flag = recordTag;
    slot.recordMacroFun.totalCnt = 1;
    slot.recordMacroFun.record[0] = bound.model;

    ControllerMacroDataModel cached;
    cached.model.setNameText(QStringLiteral("Combo"));
    cached.model.cyclesNum = 1;
    cached.lundenDatas = {RecordContent{30, 0x0010, 0, 0x7F7F, 0x7F7F}, RecordContent{0, 0, 0, 0x7F7F, 0x7F7F}};
    ControllerMacroCacheManager::sgassin().saveMacros({cached}, GamepadMode::xinputMode);

    QWidget host;
    host.resize(1100, 640);
    std::unique_ptr<FunctionTabPage> made(FunctionTabPages::make(QStringLiteral("gassin"), FunctionType::macro, &host));
    auto *tab = qobject_cast<ControllerMacroTabPage *>(made.get());
    ASSERT_NE(tab, nullptr);
    tab->setGeometry(host.rect());
    host.show();
    tab->tabShown();
    h->settle();
    // The tab has read the controller by now, and one active macro is expected: the bound "Burst".
    // The cached "Combo" does not count, as it was put in the cache alone.
    tab->selectKey(SGassinMacroKeys::Key_A);
    h->settle();
    EXPECT_EQ(tab->activeMacros().size(), 1);
    save(&host, QStringLiteral("sgassin-macro-tab"));

    tab->editMacro(0);
    h->settle();
    save(&host, QStringLiteral("sgassin-macro-editor"));
    made.reset();
    ControllerMacroCacheManager::sgassin().saveMacros({}, GamepadMode::xinputMode);
    // `slot` still refers to the shared configuration, so this clears the bound macro for later
    // tests. It happens after the tab is gone, as do the resets of the shared gamepad state below.
    slot = SGassinSlotModel::defaultModel();
    GamepadManager::shared().currentKey = KeyMap::K_N;
    GamepadManager::shared().currentPlatform = GamepadMode::none;
    GamepadManager::shared().controlNeedStop = false;
    GamepadManager::shared().setOpenGassinKey(false);
}


// The SGassin firmware page, opened from the card's firmware button, for the
// controller, its bootloader and its receiver.
TEST_P(Screenshots, SGassinUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    // Controller, bootloader and receiver are three emulators with three kinds that lead to one
    // page class. The title tells them apart; it is compared with SGassinUpdateVC::nameFor(), so
    // it holds in either language.
    const Case cases[] = {{"sgassin", DeviceType::S_Gassin, "sgassin-update"},
                          {"sgassin-boot", DeviceType::S_GassinBoot, "sgassin-boot-update"},
                          {"sgassin-receiver-update", DeviceType::S_GassinReceiver, "sgassin-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<SGassinUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->titleLb->text(), SGassinUpdateVC::nameFor(c.kind));
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}


// The PlinketPro's card (configuration, firmware, settings), and its
// configuration opened from the card: the block read under the loading
// overlay, the controller switched into its advanced configuration, the
// function page presented.
TEST_P(Screenshots, PlinketProCardAndOpening)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("plinketpro"));
    ASSERT_NE(d, nullptr);
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    // indexOf() gives -1 when the kind is not on the carousel, and the assertion stops the test
    // before that value would become the current index. The cast is needed because the carousel
    // counts in qsizetype and currentIndex is an int.
    const qsizetype entry = h->carousel().indexOf(DeviceType::S_PlinketPro);
    ASSERT_GE(entry, 0);
    home()->currentIndex = int(entry);
    home()->syncConnectedDeviceKind();
    home()->reloadDevices();
    h->settle(2000);
    ASSERT_NE(home()->configView, nullptr);
    EXPECT_TRUE(home()->configView->setBtn->isVisible());
    save(h->window(), QStringLiteral("home-plinketpro"));

    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(5000);
    // The emulator is asked directly whether it was switched over, so the test sees that the
    // command reached the device and not just that a page opened. The long settle before it leaves
    // time for the block to be read first.
    EXPECT_EQ(qobject_cast<EmulatedPlinketPro *>(d)->advancedConfig(), 1);
    EXPECT_NE(home()->currentChildViewController.data(), nullptr);
    save(h->window(), QStringLiteral("plinketpro-opened"));
}

// The PlinketPro's key marker and key tile in their looks.
TEST_P(Screenshots, PlinketProKeyViews)
{
    // No device is needed: the views are placed on a plain strip, which is not even shown. save()
    // renders it with grab(), which also draws a widget that is not on the screen.
    QWidget strip;
    strip.resize(260, 60);
    strip.setStyleSheet(QStringLiteral("background: #1E1E1E;"));
    auto *marker = new PlinketProButtonView(QStringLiteral("Plinket_circle"), PlinketProKeyType::Key_A, &strip);
    marker->setGeometry(10, 10, 39, 39);
    marker->setStatus(PlinketProButtonView::Status::Enter);
    const int states[] = {PlinketProCustomImageView::Normal, PlinketProCustomImageView::Hover,
                          PlinketProCustomImageView::Selected};
    int x = 60;
    // Three tiles at x 60, 110 and 160; x is then 210 for the turbo tile below, which ends at 250
    // in a strip 260 wide. The state is written straight into the field, so updateImage() has to
    // be called for the tile to take the matching picture.
    for (int state : states) {
        auto *tile = new PlinketProCustomImageView(PlinketProKeyType::Key_X, false, &strip);
        tile->setGeometry(x, 10, 40, 40);
        tile->currentState = state;
        tile->updateImage();
        x += 50;
    }
    auto *turbo = new PlinketProCustomImageView(PlinketProKeyType::Key_Turbo, true, &strip);
    turbo->setGeometry(x, 10, 40, 40);
    EXPECT_FALSE(marker->shownImage().isEmpty());
    save(&strip, QStringLiteral("plinketpro-key-views"));
}

// The SGassin profile list as the card's configuration button opens it
// (with a stored profile), its function page on the mapping tab for the
// second slot, and the key picker over it.
TEST_P(Screenshots, SGassinProfileAndFunctionPage)
{
    ModelRegistry::registerPages();
    SGassinSlotModel kept = SGassinSlotModel::defaultModel();
    kept.flag = 0x20200911;
    kept.fileName = ConfigFileName::fromText(QStringLiteral("Saved"));
    // The profile is stored before the page exists, so the page finds it when it builds its list
    // and needs no refresh, unlike in the Lunden and Corvat tests. It is removed again at the end,
    // since the cache is shared.
    SGassinCacheManager::shared().addOrUpdateConfig(kept);
    plug("sgassin");
    home()->configClicked();
    h->settle(3000);
    auto *profiles = qobject_cast<SGassinConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->currentRows.size(), 3);
    saveInEveryWindowSize(QStringLiteral("sgassin-profiles"));

    // Again row 1 stands for the second slot: the title must be "Drive" and the picture's name
    // must end in "-2". The function page becomes a child of the profile page, not of the home
    // page, and is read from there.
    profiles->currentRowClicked(true, 1);
    h->settle();
    auto *page = qobject_cast<SGassinFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->titleDetailLb->text(), "Drive");
    EXPECT_EQ(page->picImageView->imageName(), QStringLiteral("开启有焦点-2"));
    save(h->window(), QStringLiteral("sgassin-function-mapping"));

    auto *key = page->currentTab()->findChild<QWidget *>(QStringLiteral("mouseKeyView_Key_A"));
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);
    h->settle(300);
    ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("chooseKeyView")), nullptr);
    save(h->window(), QStringLiteral("sgassin-key-picker"));
    page->back();
    h->settle();
    SGassinCacheManager::shared().removeConfig(kept);
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}


// The PlinketPro function page opened from the carousel with the emulated
// controller: the mapping tab with a remapped key lit, the SOCD tab, and the
// key picker over the page in combo mode.
TEST_P(Screenshots, PlinketProFunctionPageTabsAndPicker)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("plinketpro"));
    ASSERT_NE(d, nullptr);
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    const qsizetype entry = h->carousel().indexOf(DeviceType::S_PlinketPro);
    ASSERT_GE(entry, 0);
    home()->currentIndex = int(entry);
    home()->syncConnectedDeviceKind();
    home()->reloadDevices();
    h->settle(2000);
    ASSERT_NE(home()->configView, nullptr);
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(5000);
    auto *page = qobject_cast<PlinketProFunctionVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->poll()->isActive());
    auto *mapping = qobject_cast<PlinketProMappingView *>(page->currentTab());
    ASSERT_NE(mapping, nullptr);
    // A reference to the configuration the open function page is working on. The page has already
    // drawn it, so the changes below show up through refreshButtons() and not by themselves.
    auto &slot = PlinketProConfigData::shared().currentPlinketProConfig;
    const auto xinputKeys = GamepadManager::shared().currentPlatform == GamepadMode::xinputMode;
    const auto &positions = PlinketProComboManager::positions(xinputKeys);
    // positions() gives the key value for each place in the table, for X-input or not as the
    // platform requires. Copying it makes every key send itself; entry 4 is overwritten after the
    // loop, as the loop would otherwise undo it. That leaves exactly one remapped key for the
    // mapping tab to light.
    for (std::size_t p = 0; p < positions.size(); ++p)
        slot.mapKey.key[p] = quint32(positions[p]); // every key sends itself ...
    slot.mapKey.key[4] = 0x800;                     // ... but L, which sends R
    // This feature value decides what the SOCD tab shows further down: with 0x20000 its selected
    // row is expected to be 2.
    slot.specialFeature.feature = 0x20000;
    mapping->refreshButtons();
    h->settle(300);
    save(h->window(), QStringLiteral("plinketpro-function-mapping"));

    QTest::mouseClick(page->topView->button(FunctionType::SOCD), Qt::LeftButton);
    h->settle(300);
    auto *socd = qobject_cast<PlinketProSOCDView *>(page->currentTab());
    ASSERT_NE(socd, nullptr);
    EXPECT_EQ(socd->selectRow, 2);
    save(h->window(), QStringLiteral("plinketpro-function-socd"));

    QTest::mouseClick(page->topView->button(FunctionType::lundenMapping), Qt::LeftButton);
    h->settle(300);
    // The combination is stored under L1 before L1 is clicked, so the picker finds it when it
    // opens and must come up in combo mode. Two of its six places are filled, with 0x10 and 0x20;
    // the others stay 0.
    slot.comboConfig.comboInfo[0] = {0x20200911, quint32(KeyMap::K_L1), {0x10, 0x20, 0, 0, 0, 0}};
    QTest::mouseClick(mapping->button(PlinketProKeyType::Key_L1), Qt::LeftButton);
    h->settle(300);
    ASSERT_NE(mapping->picker(), nullptr);
    EXPECT_TRUE(mapping->picker()->comboModeEnabled);
    save(h->window(), QStringLiteral("plinketpro-key-picker"));
    mapping->picker()->dismiss();
    page->back();
    h->settle();
    EXPECT_EQ(home()->currentChildViewController, nullptr);
    // The counterpart of opening the page: leaving it must switch the controller back out of its
    // advanced configuration. The emulator is asked once the page is closed and the shell has
    // settled.
    EXPECT_EQ(qobject_cast<EmulatedPlinketPro *>(d)->advancedConfig(), 0);
}


// The SGassin stick, trigger, vibration, lighting and motion tabs as the
// Gassin function page will host them, on the X-input platform, against
// the emulated SGassin through the real hub: the sticks with ranges and the
// direction-pad swap, the triggers with ranges, the vibration levels, the
// chase effect and the custom colours with lights picked, the motion record.
TEST_P(Screenshots, SGassinStickLightAndMotionTabs)
{
    auto *gassin = qobject_cast<EmulatedGassin *>(h->makeDevice(QStringLiteral("sgassin")));
    ASSERT_NE(gassin, nullptr);
    h->plug(gassin);
    h->settle(2000);
    DeviceHub *hub = DeviceHub::shared();
    ASSERT_NE(hub, nullptr);
    if (!hub->connectedGamepadDevice)
        hub->connectedGamepadDevice = TestHub::makeGamepadDevice(*hub, gassin->info());
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    GamepadManager &gm = GamepadManager::shared();
    gm.currentPlatform = GamepadMode::xinputMode;
    gm.currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = false;
    SGassinSlotModel &slot = SGassinConfigData::shared().currentSGassinConfig;
    slot = SGassinSlotModel::defaultModel();
    slot.joystick = {recordTag, {ActionRange{10, 128}, ActionRange{0, 64}}};
    slot.trigger = {recordTag, {ActionRange{20, 230}, ActionRange{0, 255}}};
    slot.specialFeature = {recordTag, 0x104};
    slot.rumble = {recordTag, {0.6f, 1.0f}};
    slot.sixaxis = SixAxisParamsRecord{0x20200911, 0x4000, 2, 5, 40, 1};
    slot.dynamic = {recordTag, 0xFFFF0000, 0xFF0000FF};
    for (int i = 0; i < 24; ++i)
        slot.single.color[size_t(i)] = QColor::fromHsv(i * 15, 255, 255).rgb() & 0xFFFFFF;
    // The effect is set on the emulated controller, not in `slot`, so the lighting tab has to read
    // it from the device. The colours, ranges and motion record above come from the shared
    // configuration instead.
    gassin->setLightMode(2);

    QWidget host;
    host.setObjectName(QStringLiteral("tabHost"));
    host.setStyleSheet(QStringLiteral("#tabHost { background: #1C1D21; }"));
    host.setAttribute(Qt::WA_StyledBackground);
    host.resize(1100, 640);
    // One host serves every round and is already visible when the tabs are made. Each tab is held
    // by a unique_ptr inside the loop, so it is gone before the next one is laid in the same
    // place.
    host.show();
    struct Case {
        FunctionType type;
        const char *name;
    };
    const Case cases[] = {{FunctionType::lundenJoy, "sgassin-sticks"},
                          {FunctionType::lundenTrigger, "sgassin-triggers"},
                          {FunctionType::lundenVibration, "sgassin-vibration"},
                          {FunctionType::light, "sgassin-lighting-chase"},
                          {FunctionType::gyroscope, "sgassin-motion"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FunctionTabPage> made(FunctionTabPages::make(QStringLiteral("gassin"), c.type, &host));
        ASSERT_NE(made, nullptr);
        made->setGeometry(host.rect());
        // A child widget made after its parent was shown stays hidden until it is shown itself. In
        // the tests that show the host last this call is not needed.
        made->show();
        made->tabShown();
        h->settle();
        save(&host, QString::fromLatin1(c.name));
        // The cast succeeds in the lighting round alone; that round takes a second picture with
        // the custom colours and two picked segments. The Gassin's lighting tab is a
        // CorvatLightView too, hence the class name.
        if (auto *light = qobject_cast<CorvatLightView *>(made.get())) {
            light->chooseCustom();
            light->syncSwitched(true);
            light->downView()->leftRingView->toggleSegment(0);
            light->downView()->leftRingView->toggleSegment(3);
            h->settle();
            save(&host, QStringLiteral("sgassin-lighting-custom"));
        }
        made->tabHidden();
    }
    slot = SGassinSlotModel::defaultModel();
    KSaveKeyData::shared().isNeedSync = true;
    gm.currentPlatform = GamepadMode::none;
    gm.controlNeedStop = false;
    gm.setOpenGassinKey(false);
}


// The PlinketPro's macro tab (a key picked, a macro bound to it and a cached
// one), its recorder on the bound macro and its lighting tab with two keys
// picked, on the emulated controller through the real hub.
TEST_P(Screenshots, PlinketProMacroRecorderAndLightingTabs)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("plinketpro"));
    ASSERT_NE(d, nullptr);
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    PlinketProSingleModel &slot = PlinketProConfigData::shared().currentPlinketProConfig;
    slot = PlinketProSingleModel::defaultModel();
    // The macro record is emptied first and then filled with a tag, a count of 1 and one entry.
    // The count and the number of entries have to agree. keyMap names the key that is clicked
    // below, so the tab shows this macro for it.
    slot.recordMacroFun = RecordMacroFunRecord{};
    slot.recordMacroFun.flag = 0x20200911;
    slot.recordMacroFun.totalCnt = 1;
    slot.recordMacroFun.record[0].setNameText(QStringLiteral("Hadouken"));
    slot.recordMacroFun.record[0].maxSteps = 3;
    slot.recordMacroFun.record[0].cyclesNum = 1;
    slot.recordMacroFun.record[0].keyMap = 0x20; // Key_X on Switch
    ControllerMacroCacheManager &cache = ControllerMacroCacheManager::plinketPro();
    // The cache is emptied before the one macro is added, so the row count below does not depend
    // on what was there before. The two rows expected are the bound "Hadouken" and the cached
    // "Shoryuken".
    cache.saveMacros({}, GamepadMode::switchMode);
    ControllerMacroDataModel cached;
    cached.model.setNameText(QStringLiteral("Shoryuken"));
    cached.model.cyclesNum = 1;
    cache.addMacro(cached, GamepadMode::switchMode);

    auto *macros = new PlinketProMacroView(nullptr, h->window());
    macros->setGeometry(h->window()->rect());
    macros->show();
    macros->tabShown();
    h->settle(2000);
    macros->clickKey(PlinketProKeyType::Key_X);
    h->settle();
    EXPECT_EQ(macros->list()->rows().size(), 2);
    save(h->window(), QStringLiteral("plinketpro-macro-tab"));

    macros->editMacro(0);
    h->settle(500);
    save(h->window(), QStringLiteral("plinketpro-macro-recorder"));
    // The recorder is closed, the recording flag cleared and the tab told that it is hidden, all
    // before the delete. The view is a child of the shell's window and would otherwise stay on top
    // of the lighting view that comes next.
    macros->editor()->close();
    GamepadManager::shared().isRecordMacro = false;
    macros->tabHidden();
    delete macros;
    cache.saveMacros({}, GamepadMode::switchMode);

    // The light mode is written before the view is built, since the view takes it from the shared
    // configuration. `slot` is the same reference that held the macro above.
    slot.rgbConfig.lightmode = 2;
    auto *light = new PlinketProLightView(nullptr, h->window());
    light->setGeometry(h->window()->rect());
    light->show();
    h->settle();
    // A is picked alone, then B with `true` as the second argument, which keeps A in the
    // selection, so the preset colour is applied to two keys.
    light->downView()->keyClicked(PlinketProKeyType::Key_A, false);
    light->downView()->keyClicked(PlinketProKeyType::Key_B, true);
    light->presetColorClicked(2);
    h->settle(2000);
    save(h->window(), QStringLiteral("plinketpro-lighting-tab"));
    delete light;
    h->settle(2000);
}

// The PlinketPro's settings page (a picture chosen) and firmware page,
// opened from its card.
TEST_P(Screenshots, PlinketProSettingAndUpdatePages)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("plinketpro"));
    ASSERT_NE(d, nullptr);
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    const qsizetype entry = h->carousel().indexOf(DeviceType::S_PlinketPro);
    ASSERT_GE(entry, 0);
    home()->currentIndex = int(entry);
    home()->syncConnectedDeviceKind();
    home()->reloadDevices();
    h->settle(2000);

    // The settings button of the PlinketPro's card opens the page, so the card has to be on show
    // first; the index, sync and reload above see to that. The card is used again for the firmware
    // button further down.
    QTest::mouseClick(home()->configView->setBtn, Qt::LeftButton);
    h->settle();
    auto *setting = qobject_cast<PlinketProSettingVC *>(home()->currentChildViewController.data());
    ASSERT_NE(setting, nullptr);
    // A plain 320 x 172 picture is made and written to the test output folder, so the test needs
    // no image file of its own. Its path goes straight to loadSelectedImage(), without a file
    // dialog. The write is asserted first, so a failed load cannot be blamed on a missing file.
    QImage picture(320, 172, QImage::Format_RGB32);
    picture.fill(QColor(0x29, 0x67, 0x85));
    const QString path = QDir(testOutputDir()).filePath(QStringLiteral("plinketpro-background.png"));
    ASSERT_TRUE(picture.save(path));
    EXPECT_TRUE(setting->loadSelectedImage(path));
    h->settle();
    save(h->window(), QStringLiteral("plinketpro-settings"));
    // The settings page is closed before the next click, so that the firmware page becomes the
    // home page's child in its place and the cast below meets the new page.
    setting->dismiss();
    h->settle();

    QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle(2000);
    auto *update = qobject_cast<PlinketProUpdateVC *>(home()->currentChildViewController.data());
    ASSERT_NE(update, nullptr);
    saveInEveryWindowSize(QStringLiteral("plinketpro-update"));
    update->dismiss();
    h->settle();
}


// The keyboard's two light views with the emulated Pavlin keyboard: the
// per-key view after its colour block was read (some keys painted), and the
// preset view on the breathing effect.
TEST_P(Screenshots, KeyboardLightViews)
{
    plug(QStringLiteral("pavlin-keyboard"));
    ASSERT_TRUE(DeviceHub::shared() && DeviceHub::shared()->connectedPavlinKBDevice);
    KSaveKeyData::shared().isNeedSync = true;
    // shownProfile() hands out the profile itself, so these lines change it in place. The copy for
    // KSaveKeyData is taken last and so carries both changes. Theme 6 is what makes the effect
    // view further down report BREATHING.
    KeyboardHeld::shownProfile(nullptr).currentColorTheme = 6;
    KeyboardHeld::shownProfile(nullptr).breathingTheme = {180, 4, 1, {0, 200, 255}};
    KSaveKeyData::shared().currentPavlinKbConfig = KeyboardHeld::shownProfile(nullptr);
    // plug() does not return the device it made, so the keyboard is taken from the harness as the
    // last one added. The cast asks for the keyboard interface, which is needed to set the colour
    // block.
    auto *keyboard = dynamic_cast<EmulatedKeyboard *>(h->devices.back().get());
    ASSERT_NE(keyboard, nullptr);
    LEDCustomTheme theme;
    theme.brightness = 255;
    theme.colorFlag = 1;
    theme.type = 1;
    theme.speed = 5;
    theme.number = 50;
    theme.isDone = 1;
    // 273 bytes are three for each of 91 lights. The loop paints every third light, 0, 3 and so on
    // up to 90, which makes 31. The last byte written is 3 * 90 + 2 = 272, the last of the array.
    theme.color = QByteArray(273, '\0');
    for (int led = 0; led < 91; led += 3) {
        theme.color[3 * led] = char(0x80);
        theme.color[3 * led + 1] = char(0xD5);
        theme.color[3 * led + 2] = char(0xFF);
    }
    // The block has to be on the keyboard before the per-key view is made, because the view reads
    // it from there. canApply() is checked after a long settle, when that reading is expected to
    // be done.
    keyboard->setColourBlock(theme.toBytes(PavlinType::K_Xbox));

    QWidget host;
    host.resize(1100, 560);
    auto *perKey = new KeyboardLightView(DeviceHub::shared(), &host);
    perKey->setGeometry(host.rect());
    host.show();
    h->settle(2000);
    EXPECT_TRUE(perKey->canApply());
    save(&host, QStringLiteral("keyboard-light-per-key"));

    // Both views cover the whole host, so the first is hidden before the second is made. The host
    // is already visible by then, which is why the new view needs its own show().
    perKey->hide();
    auto *effects = new KeyboardLightEffectView(DeviceHub::shared(), &host);
    effects->setGeometry(host.rect());
    effects->show();
    h->settle(2000);
    EXPECT_EQ(effects->lightStats().lightType, LED_THEME_TYPE::BREATHING);
    save(&host, QStringLiteral("keyboard-light-effects"));
}


// The Pavlin keyboard's left panel in its three modes, over the emulated
// keyboard on the hub: a key's assignment, the macro list, the volume level.
TEST_P(Screenshots, KeyboardLeftPanel)
{
    EmulatedDevice *d = h->makeDevice(QStringLiteral("pavlin-keyboard"));
    ASSERT_NE(d, nullptr);
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    MacroDataModel macro;
    macro.name = QStringLiteral("Combo");
    MacroDataManager::shared().addMacro(macro, MacroDeviceType::PavlinKb);
    QWidget page;
    page.resize(300, 520);
    // The dark page colour is set through the palette, which needs autoFillBackground to be
    // painted at all. Without it the contrast check would measure the panel's light texts against
    // another background.
    QPalette dark = page.palette();
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    page.setPalette(dark);
    page.setAutoFillBackground(true);
    auto *panel = new KeyboardLeftPanel(nullptr, &page);
    panel->setGeometry(20, 20, 260, 480);
    page.show();
    const QList<std::pair<FunctionType, QString>> modes = {{FunctionType::key, QStringLiteral("key")},
                                                           {FunctionType::macro, QStringLiteral("macro")},
                                                           {FunctionType::volume, QStringLiteral("volume")}};
    for (const auto &[type, name] : modes) {
        // Setting functionType does not rebuild the panel by itself; reloadForFunctionType() does.
        // The key mode also needs a key to show, and its first text must not be empty then.
        panel->functionType = type;
        panel->reloadForFunctionType();
        if (type == FunctionType::key) {
            panel->showKeyAssignment(KeyConfig::k_A);
            EXPECT_FALSE(panel->firstText().isEmpty());
        }
        h->settle(100);
        // Whatever field took the focus loses it before the picture, so no text cursor or focus
        // frame appears in it and the picture does not depend on where the focus went.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        save(&page, QStringLiteral("keyboard-left-panel-") + name);
    }
    MacroDataManager::shared().clearAll(MacroDeviceType::PavlinKb);
}



// The SNorrow firmware page, opened from the card's firmware button, for the
// keyboard and its bootloader.
TEST_P(Screenshots, SNorrowUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"norrow-keyboard", DeviceType::S_NorrowKeyBoard, "snorrow-update"},
                          {"norrow-keyboard-boot", DeviceType::S_NorrowKeyBoardBoot, "snorrow-boot-update"}};
    // Keyboard and bootloader are plugged one after the other into the same shell and must both
    // reach the same page class. The detail text is just checked not to be empty, because the
    // versions it shows belong to the emulators.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<SNorrowKBUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The SNorrow macro editor with a recorded macro, the repeat list open.
TEST_P(Screenshots, SNorrowMacroEditor)
{
    QWidget host;
    host.resize(1100, 720);
    auto *editor = new SNorrowMacroCreateView(&host);
    editor->setGeometry(host.rect());
    host.show();
    MacroDataModel m;
    m.name = QStringLiteral("Combo");
    const std::pair<quint8, QString> a{0x04, QStringLiteral("A")};
    const std::pair<quint8, QString> s{0x16, QStringLiteral("S")};
    // The recorded macro in full: A goes down, 80 passes, A goes up, 35 passes, S goes down, 120
    // passes, S goes up. Each key is pressed and released with the same code and label, taken from
    // the pairs above, so no key is left held at the end.
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, a.first, 0, a.second}, PavlinMacroKeyModel::delay(QStringLiteral("80")),
                     {PavlinKeyStatusEnum::KeyUp, a.first, 0, a.second}, PavlinMacroKeyModel::delay(QStringLiteral("35")),
                     {PavlinKeyStatusEnum::KeyDown, s.first, 0, s.second}, PavlinMacroKeyModel::delay(QStringLiteral("120")),
                     {PavlinKeyStatusEnum::KeyUp, s.first, 0, s.second}};
    m.macroRepeatType = 2;
    editor->loadModel(m);
    h->settle();
    save(&host, QStringLiteral("snorrow-macro-editor"));
    // The repeat mode is changed from the loaded 2 to 1 before the list is opened. The button's
    // handler is then called directly, which opens the list without a mouse event.
    editor->selectCycleMode(1);
    editor->cycleBtn->clickHandle();
    h->settle();
    save(&host, QStringLiteral("snorrow-macro-editor-repeat"));
}

// The Plinket firmware page, opened from the card's firmware button, for the
// arcade controller and its receiver.
TEST_P(Screenshots, PlinketUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"plinket", DeviceType::S_Plinket, "plinket-update"},
                          {"plinket-receiver", DeviceType::S_PlinketReceiver, "plinket-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<PlinketUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The PlinketXbox profile page as the card's configuration button opens it
// (with a stored profile), and its function page on the controller's
// profile and on a stored one.
TEST_P(Screenshots, PlinketXboxProfileAndFunctionPage)
{
    ModelRegistry::registerPages();
    GamepadSlotConfig kept = GamepadSlotConfig::defaultConfig(GamepadMode::xinputMode);
    kept.flag = 0x20200911;
    kept.fileName = ConfigFileName::fromText(QStringLiteral("Saved"));
    // The profile is stored under xinputMode and has to be removed under the same mode at the end.
    // It is in the cache before the page opens, so the page lists it from the start.
    PlinketCacheManager::shared().addOrUpdateConfig(kept, GamepadMode::xinputMode);
    EmulatedDevice *d = h->makeDevice(QStringLiteral("plinket"));
    h->plug(d);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_Plinket));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *profiles = qobject_cast<PlinketXboxConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    // This controller gives one row of its own, where the Lunden, Corvat and SGassin pages have
    // three. The stored profile is in the other table and is not counted here.
    ASSERT_EQ(profiles->currentTbView->datas.size(), 1);
    save(h->window(), QStringLiteral("plinketxbox-profiles"));
    profiles->showListMenu(0);
    save(h->window(), QStringLiteral("plinketxbox-profiles-menu"));
    profiles->popTb->hide();

    struct Case {
        bool current;
        const char *name;
    };
    // The first round clicks row 0 of the controller's own table, the second row 0 of the stored
    // list, so the function page is seen from both sources. The page is left with back() each
    // time, which returns to the same profile page for the next round.
    for (const Case c : {Case{true, "plinketxbox-function"}, Case{false, "plinketxbox-function-stored"}}) {
        SCOPED_TRACE(c.name);
        (c.current ? profiles->currentTbView : profiles->configTbView)->clickHandle(1, 0, {}, 0);
        h->settle(100);
        auto *page = qobject_cast<PlinketXboxFunctionVC *>(profiles->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        save(h->window(), QString::fromLatin1(c.name));
        page->back();
        h->settle(100);
    }
    PlinketCacheManager::shared().removeConfig(kept, GamepadMode::xinputMode);
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxMappingView.h"
#include "models/plinket/PlinketKeyViews.h"
#include "gamepad/views/FunctionTabPage.h"

// The PlinketXbox mapping tab (a remapped key, its tooltip shown), its key
// chooser and its SOCD tab, with the emulated Plinket attached, each on a
// page-sized host as the function page shows them.
TEST_P(Screenshots, PlinketXboxMappingChooserAndSocdTabs)
{
    plug("plinket");
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = true;
    // The whole configuration is set to the X-input default first, then one mapping and the
    // feature record are changed. The mapping tab marks the changed key by comparing with what the
    // key normally sends, so just B should look remapped.
    KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::xinputMode);
    KSaveGamepadData::shared().currentGamepadConfig.mapKey.key[0] = 0x8000001; // B sends right stick up
    KSaveGamepadData::shared().currentGamepadConfig.specialFeature = {recordTag, 0x40000};

    // Here the host is a child of the shell's window and covers it, so the pictures are taken of
    // the whole window. It lives on the heap because it has to go before the window does; it is
    // deleted after the loop.
    auto *host = new QWidget(h->window());
    host->setAttribute(Qt::WA_StyledBackground);
    host->setObjectName(QStringLiteral("chooserHost"));
    host->setStyleSheet(QStringLiteral("#chooserHost { background: #000000; }"));
    host->setGeometry(h->window()->rect());
    host->show();
    const struct {
        FunctionType type;
        const char *name;
    } tabs[] = {{FunctionType::lundenMapping, "plinketxbox-mapping"}, {FunctionType::SOCD, "plinketxbox-socd"}};
    for (const auto &t : tabs) {
        SCOPED_TRACE(t.name);
        FunctionTabPage *tab = FunctionTabPages::make(QStringLiteral("plinket"), t.type, host);
        ASSERT_NE(tab, nullptr);
        // The tab leaves 120 above and 50 below. In the fixture's 1100 x 720 window that gives it
        // 1100 x 550, from y 120 to 670.
        tab->setGeometry(0, 120, host->width(), host->height() - 170);
        tab->show();
        tab->tabShown();
        h->settle();
        if (auto *mapping = qobject_cast<PlinketXboxMappingView *>(tab)) {
            PlinketButtonView *b = mapping->button(PlinketXboxKeyType::Key_B);
            ASSERT_NE(b, nullptr);
            // B was given another target above, so its button must know that it is changed.
            // hoverEnter() is called directly to bring up the tooltip, since the test moves no
            // mouse pointer.
            EXPECT_TRUE(b->isChangeKey);
            b->hoverEnter();
            h->settle();
            save(h->window(), QString::fromLatin1(t.name));
            // The tooltip is taken away before the chooser opens, so the second picture does not
            // show both. The chooser is dismissed again before the tab that opened it is deleted.
            b->hoverLeave();
            ASSERT_NE(mapping->openKeyChooser(PlinketXboxKeyType::Key_B), nullptr);
            h->settle();
            save(h->window(), QStringLiteral("plinketxbox-chooser"));
            mapping->chooser()->dismiss();
            h->settle();
        } else {
            save(h->window(), QString::fromLatin1(t.name));
        }
        delete tab;
    }
    delete host;
    GamepadManager::shared().controlNeedStop = false;
}

// The PlinketXbox macro tab (a key picked, a macro bound on the controller
// and a cached one, a key's tooltip) and its recorder on the bound macro,
// on the emulated controller through the real hub.
#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxMacroView.h"
#include "models/plinket/emulator/EmulatedPlinket.h"
#include "models/plinket/PlinketKeyViews.h"

// The bound macro is written to the configuration the program holds and its steps to the emulated
// controller, while the cached one goes to the Plinket's macro cache alone. The view is then built
// over the window, a key clicked, and the recorder opened on the first row. Shared state is put
// back after the view has been deleted.
TEST_P(Screenshots, PlinketXboxMacroTabAndRecorder)
{
    ModelRegistry::registerPages();
    auto *d = qobject_cast<EmulatedPlinket *>(h->makeDevice(QStringLiteral("plinket")));
    ASSERT_NE(d, nullptr);
    h->plug(d);
    h->settle(2000);
    GamepadManager &gm = GamepadManager::shared();
    gm.currentPlatform = GamepadMode::switchMode;
    gm.currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = true;
    GamepadSlotConfig &slot = KSaveGamepadData::shared().currentGamepadConfig;
    slot = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    slot.mapKey.key[std::size_t(rawValue(GpMapKey::mapKeyUp))] = 0x8000004; // Up sends the right stick left
    RecordMacroContent bound;
    bound.setNameText(QStringLiteral("Hadouken"));
    // The count must match the three records written below. The offset of 0x1000 goes with region
    // 1, as the regions filled here are 0x1000 bytes long: 1 x 0x1000.
    bound.maxSteps = 3;
    bound.cyclesNum = 1;
    bound.offset = 0x1000;
    bound.keyMap = quint32(rawValue(KeyMap::K_X));
    slot.recordMacroFun = RecordMacroFunRecord::defaultRecord();
    slot.recordMacroFun.flag = recordTag;
    slot.recordMacroFun.totalCnt = 1;
    slot.recordMacroFun.record[0] = bound;
    QByteArray region;
    // The three steps are joined in order and the rest of the region is filled with 0xFF up to
    // 0x1000 bytes, so the emulator holds a complete region and not a short one.
    for (const RecordContent &s : {RecordContent{120, 0x100, 0, 0x7F7F, 0x7F7F}, RecordContent{80, 0x140, 0, 0x7F7F, 0x7F7F},
                                   RecordContent{0, 0, 0, 0x7F7F, 0x7F7F}})
        region.append(s.toBytes());
    region.resize(0x1000, char(0xFF));
    d->setMacroRegion(0, 1, region);
    ControllerMacroCacheManager &cache = plinketMacroCache();
    cache.saveMacros({}, GamepadMode::switchMode);
    ControllerMacroDataModel cached;
    cached.model.setNameText(QStringLiteral("Shoryuken"));
    cached.model.cyclesNum = 1;
    cache.addMacro(cached, GamepadMode::switchMode);

    auto *macros = new PlinketXboxMacroView(nullptr, h->window());
    macros->setGeometry(h->window()->rect());
    macros->show();
    macros->tabShown();
    h->settle(2000);
    macros->clickKey(PlinketXboxKeyType::Key_X);
    h->settle();
    // Two rows are one active and one cached macro. The second check tells the two apart: exactly
    // one of them must count as active, so a macro listed twice would be noticed.
    EXPECT_EQ(macros->list()->rows().size(), 2);
    EXPECT_EQ(macros->activeMacros().size(), 1);
    // The Up button is looked for by type and hovered, so its tooltip is in the picture. Up is the
    // key that was given another target at the top of the test.
    for (PlinketButtonView *b : macros->buttons())
        if (b->type() == PlinketXboxKeyType::Key_Up)
            b->hoverEnter();
    h->settle();
    save(h->window(), QStringLiteral("plinket-macro-tab"));

    macros->editMacro(0);
    h->settle(500);
    save(h->window(), QStringLiteral("plinket-macro-recorder"));
    macros->editor()->close();
    gm.isRecordMacro = false;
    macros->tabHidden();
    delete macros;
    // After the view is gone the cache is emptied, the shared configuration set to its default
    // through `slot`, and the gamepad state reset. The last settle lets work still pending finish
    // before TearDown() destroys the harness.
    cache.saveMacros({}, GamepadMode::switchMode);
    slot = GamepadSlotConfig::defaultConfig();
    gm.currentPlatform = GamepadMode::none;
    gm.controlNeedStop = false;
    h->settle(2000);
}

#include "kit/ConfigTableView.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

// The Trevel profile page, opened from the card's configuration button, with
// the keyboard's profile over two stored ones and a row menu open.
TEST_P(Screenshots, TrevelProfilePage)
{
    // The Trevel keyboard is listened for only where hidden devices are.
    h->showHiddenDevices();
    ModelRegistry::registerPages();
    // saveConfigs() takes the whole list, so these two are all that is stored, whatever was there
    // before; the empty list at the end clears them in the same way.
    KeyBoardTrevelConfigManager::shared().saveConfigs(
        {KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Racing")),
         KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Office"))});
    auto *keyboard = qobject_cast<EmulatedTrevelKeyboard *>(h->makeDevice(QStringLiteral("trevel-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    // The keyboard's own profile is placed in the emulator before it is plugged in, so that the
    // page reads "Game" from it. It appears as the single current row, apart from the two stored
    // ones.
    keyboard->setConfigBlock(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Game")).toBytes());
    h->plug(keyboard);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TrevelKeyboard));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(5000);
    auto *page = qobject_cast<KeyBoardTrevelConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->currentRows.size(), 1);
    EXPECT_EQ(page->configTbView->rowCount(), 2);
    save(h->window(), QStringLiteral("trevel-profiles"));
    // Row 1 of the stored list, counted from 0, gets its menu. The arguments are handed in
    // directly, so no click position has to be worked out.
    page->showListMenu(1, QPointF(0, 0), 0);
    h->settle();
    save(h->window(), QStringLiteral("trevel-profiles-menu"));
    page->dismiss();
    h->settle();
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
}

// The Trevel keyboard's firmware page, opened from the card's firmware
// button, with the keyboard's version shown.
TEST_P(Screenshots, TrevelUpdatePage)
{
    // The Trevel keyboard is listened for only where hidden devices are.
    h->showHiddenDevices();
    ModelRegistry::registerPages();
    auto *keyboard = qobject_cast<EmulatedTrevelKeyboard *>(h->makeDevice(QStringLiteral("trevel-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    // The number holds both parts of the version expected below: the low half 0x0066 is 102 and
    // reads as V1.02, the high half 0x0003 reads as beta3. It has to be set before the keyboard is
    // plugged in and asked for it.
    keyboard->setInfoVersion(0x00030066);
    h->plug(keyboard);
    h->settle(2000);
    auto *page = qobject_cast<KeyBoardTrevelUpdateVC *>(h->openFirmwarePage(DeviceType::S_TrevelKeyboard));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->detailLb->text().endsWith(QStringLiteral("V1.02 beta3")));
    // Two spaces in a row would appear if an empty part were joined into the text, a gap that the
    // check on its end does not notice.
    EXPECT_FALSE(page->detailLb->text().contains(QStringLiteral("  ")));
    saveInEveryWindowSize(QStringLiteral("trevel-update"));
    page->dismiss();
    h->settle();
    h->unplug(keyboard);
    h->settle();
}

#include "keyboard/KeyCatalogue.h"
#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/FunctionLightView.h"

// The Pavlin keyboard's light tab in its two modes, and the key panel of its
// function page (a port chosen, a key selected, the tooltip over a key, then
// the volume tab), over the emulated keyboard; each made on its own.
TEST_P(Screenshots, PavlinLightTabAndKeyPanel)
{
    plug(QStringLiteral("pavlin-keyboard"));
    ASSERT_TRUE(DeviceHub::shared() && DeviceHub::shared()->connectedPavlinKBDevice);
    KSaveKeyData::shared().isNeedSync = true;
    // The flag decides which of the two light views is shown first: with 1 it is the per-key view,
    // as checked below. It is set before the tab is made, because the tab reads it on opening.
    KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;

    QWidget host;
    host.resize(1100, 640);
    auto *light = new FunctionLightView(DeviceHub::shared(), &host);
    light->setGeometry(host.rect());
    host.show();
    h->settle(2000);
    EXPECT_TRUE(light->singlelightView()->isVisible());
    save(&host, QStringLiteral("pavlin-light-per-key"));
    // The host is resized for this to the window sizes less 80 in height, so 1024 x 560, 1280 x
    // 720 and 1920 x 1000, and gets its own size back. That makes it fit to be used for the next
    // view.
    saveHostInEverySize(&host, light, QStringLiteral("pavlin-light-per-key"));
    light->singlelightView()->presetTabPressed();
    h->settle(2000);
    EXPECT_TRUE(light->lightView()->isVisible());
    save(&host, QStringLiteral("pavlin-light-effects"));
    saveHostInEverySize(&host, light, QStringLiteral("pavlin-light-effects"));
    // The light tab is deleted before the key panel is laid on the same host; otherwise both would
    // lie in the same place and the checks for overlapping texts would meet the two together.
    delete light;

    // The table of changed keys is shared by the whole program, so it is replaced as a whole here
    // and cleared at the end. One entry, Esc as "disable", gives the panel a changed key to show.
    KeyClass::shared().keyValue = {{KeyConfig::k_Esc, QStringLiteral("disable")}};
    auto *panel = new FunctionDownView(nullptr, &host);
    panel->setGeometry(host.rect());
    panel->show();
    panel->refresh();
    h->settle();
    // The port is chosen before one of its keys is selected. Selection and tooltip both get the
    // key's button along with its code, so the panel knows where to draw them.
    panel->selectSuperKeyPort(0);
    panel->selectKey(KeyConfig::k_SuperA_P1, panel->buttonFor(KeyConfig::k_SuperA_P1));
    panel->showKeyTip(KeyConfig::k_G, true, panel->buttonFor(KeyConfig::k_G));
    h->settle();
    EXPECT_TRUE(panel->tooltip()->isVisible());
    save(&host, QStringLiteral("pavlin-key-panel"));
    panel->setFunctionType(FunctionType::volume);
    h->settle();
    save(&host, QStringLiteral("pavlin-key-panel-volume"));
    KeyClass::shared().keyValue.clear();
}

#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

// The Pavlin keyboard's profile page, opened from the card, and its
// function page on the keyboard's profile (key and macro tabs).
TEST_P(Screenshots, PavlinProfileAndFunctionPages)
{
    ModelRegistry::registerPages();
    // Builds a stored profile out of an empty record: the tag that marks it as stored, and the
    // name in big-endian UTF-16 in a field of nameSize bytes. The same helper serves the
    // computer's list and the keyboard's own block.
    const auto named = [](const QString &name) {
        KeyboardMappingInfo p;
        p.flag = KeyboardMappingInfo::storedFlag;
        p.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
        return p;
    };
    KeyboardProfileStore::pavlin().saveConfigs({named(QStringLiteral("Office")), named(QStringLiteral("Travel"))});
    EmulatedDevice *device = h->makeDevice(QStringLiteral("pavlin-keyboard"));
    // Two pointers to one device: `device` is what the harness plugs in, `keyboard` gives access
    // to the configuration block. The block is set before plugging, so the profile page reads
    // "Gaming" from the keyboard.
    auto *keyboard = dynamic_cast<EmulatedPavlinFlashKeyboard *>(device);
    ASSERT_NE(keyboard, nullptr);
    keyboard->setConfigBlock(named(QStringLiteral("Gaming")).toBytes());
    h->plug(device);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::PavlinKeyBoard));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *profiles = qobject_cast<PavlinConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->listRows.size(), 2);
    save(h->window(), QStringLiteral("pavlin-profile"));

    // The click on the keyboard's own row is passed on directly to its handler. The function page
    // opens as a child of the profile page, and the home page's child stays the profile page
    // throughout.
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    h->settle(1500);
    auto *function = qobject_cast<PavlinFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    save(h->window(), QStringLiteral("pavlin-function"));
    function->showFunction(FunctionType::macro);
    h->settle(1500);
    save(h->window(), QStringLiteral("pavlin-function-macro"));
    KeyboardProfileStore::pavlin().saveConfigs({});
}

#include "models/pavlin_keyboard/PavlinUpdateVC.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightEditor.h"
#include "models/trevel/STrevelLightPanels.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "kit/SettingRowViews.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "kit/Hud.h"
#include "keyboard/views/SuperKeyGuideView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

// The Pavlin firmware page, opened from the keyboard card's firmware button,
// for the keyboard on its cable and behind its receiver (two device rows).
TEST_P(Screenshots, PavlinUpdatePage)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        const char *name;
    };
    // The rows carry no device kind, because both emulators must show up on the carousel as the
    // Pavlin keyboard, whether it is on its cable or behind its receiver.
    const Case cases[] = {{"pavlin-keyboard", "pavlin-update"}, {"pavlin-receiver-linked", "pavlin-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(DeviceType::PavlinKeyBoard));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<PavlinUpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}


// The Trevel function page, opened from the profile page on the keyboard's
// profile, on its key tab (a key picked), macro tab and light tab.
TEST_P(Screenshots, TrevelFunctionPage)
{
    // The Trevel keyboard is listened for only where hidden devices are.
    h->showHiddenDevices();
    ModelRegistry::registerPages();
    MacroDataModel stored;
    stored.name = QStringLiteral("Combo");
    stored.timeGap = QStringLiteral("30");
    stored.countForloop = QStringLiteral("1");
    // The macro list is emptied before "Combo" is added, so the macro tab shows that one entry and
    // nothing left by another test. It is emptied again once the page is closed.
    MacroDataManager::shared().clearAll(MacroDeviceType::SNorrowPavlinKb);
    MacroDataManager::shared().addMacro(stored, MacroDeviceType::SNorrowPavlinKb);
    auto *keyboard = qobject_cast<EmulatedTrevelKeyboard *>(h->makeDevice(QStringLiteral("trevel-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    keyboard->setConfigBlock(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Game")).toBytes());
    h->plug(keyboard);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_TrevelKeyboard));
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(5000);
    auto *profiles = qobject_cast<KeyBoardTrevelConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    // The handler of the left cell in the first row is called directly, the same one a click on
    // the keyboard's profile would run.
    profiles->currentTbView->leftCell(0)->clickHandle();
    h->settle(5000);
    auto *page = qobject_cast<KeyBoardTrevelFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    // The key picture reports a click through a shared callback. Calling it with A has the same
    // effect on the page as a click on that key, and the button in the left panel, no longer
    // hidden, shows that the page answered.
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, KeyConfig::k_A);
    h->settle();
    EXPECT_FALSE(page->leftView->firstBtn->isHidden());
    save(h->window(), QStringLiteral("trevel-function-key"));
    struct Tab {
        FunctionType type;
        const char *name;
    };
    for (const Tab &t : {Tab{FunctionType::macro, "trevel-function-macro"}, Tab{FunctionType::light, "trevel-function-light"}}) {
        // select() sets the mark in the top bar and handleTabSelection() changes the page's
        // content. The test calls both, so that the bar and the content below it show the same
        // tab.
        page->topView->select(t.type);
        page->handleTabSelection(t.type);
        h->settle(1500);
        saveInEveryWindowSize(QString::fromLatin1(t.name));
    }
    page->dismiss();
    h->settle(5000);
    MacroDataManager::shared().clearAll(MacroDeviceType::SNorrowPavlinKb);
}


// The Trevel lighting page over the emulated keyboard, in basic mode and
// in custom mode with the WASD keys chosen.
TEST_P(Screenshots, TrevelLightPage)
{
    plug(QStringLiteral("trevel-keyboard"));
    h->settle(2000);
    KeyboardTrevelMappingInfo profile;
    profile.brightness = 80;
    profile.speed = 50;
    profile.dynamicLighting = 1;
    // editedProfile() returns the profile itself, so the assignment replaces what the light page
    // works on. It is done before the page is built and reloaded, and undone at the end with an
    // empty profile.
    KeyBoardTrevelConfigManager::shared().editedProfile() = profile;

    QWidget host;
    host.resize(1024, 560);
    auto *page = new STrevelKbLightView(DeviceHub::shared(), &host);
    page->setGeometry(host.rect());
    host.show();
    page->reload();
    h->settle();
    EXPECT_TRUE(page->basicModePanel()->isVisible());
    save(&host, QStringLiteral("trevel-light-basic"));
    saveHostInEverySize(&host, page, QStringLiteral("trevel-light-basic"));

    // The custom mode is switched on first, since the WASD selection belongs to its editor. The
    // basic mode has been saved by then in the host's own size and in all the sizes of the
    // fixture.
    page->modeSegmented()->select(1);
    page->editor()->selectWASDKeys();
    h->settle();
    EXPECT_TRUE(page->customModePanel()->isVisible());
    save(&host, QStringLiteral("trevel-light-custom"));
    saveHostInEverySize(&host, page, QStringLiteral("trevel-light-custom"));
    KeyBoardTrevelConfigManager::shared().editedProfile() = KeyboardTrevelMappingInfo();
}

// The SNorrow left panel with the emulated keyboard attached: the key tab
// with a key picked, the key tab with an accessory key, the macro tab with
// its menu open.
TEST_P(Screenshots, SNorrowLeftPanel)
{
    EmulatedDevice *d = h->makeDevice(QStringLiteral("norrow-keyboard"));
    ASSERT_NE(d, nullptr);
    h->plug(d);
    h->settle(2000);
    MacroDataModel macro;
    macro.name = QStringLiteral("Combo");
    MacroDataManager::shared().addMacro(macro, MacroDeviceType::SNorrowPavlinKb);
    // One accessory record, connected and with a single mapping. It is used twice: in the
    // manager's list, and later in quorlKeyInfo, which tells the panel which accessory the chosen
    // key belongs to.
    QUORL_KEYBOARD_MAPPING_INFO pad;
    pad.uuid = 0x1234;
    pad.connectStatus = 1;
    pad.keyboard_mappings[0] = {0, 0x1EE1, 1};
    SNorrowKBManager::shared().quorlkeyData = {pad};
    QWidget page;
    page.resize(420, 560);
    QPalette dark = page.palette();
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    page.setPalette(dark);
    page.setAutoFillBackground(true);
    auto *panel = new SNorrowKBLeftView(nullptr, &page);
    panel->setGeometry(20, 20, 260, 520);
    page.show();
    struct Shot {
        FunctionType tab;
        bool accessory;
        const char *name;
    };
    for (const Shot &s : {Shot{FunctionType::key, false, "snorrow-left-panel-key"},
                          Shot{FunctionType::key, true, "snorrow-left-panel-accessory-key"},
                          Shot{FunctionType::macro, false, "snorrow-left-panel-macro"}}) {
        panel->functionType = s.tab;
        panel->reloadForFunctionType();
        // This is set before showKeyAssignment(), because a key code alone does not say which
        // accessory is meant. In the rounds for the keyboard's own keys the first field is false,
        // and the code is A instead of the accessory's first key.
        KSaveKeyData::shared().quorlKeyInfo = {s.accessory, 0, 1, pad};
        panel->showKeyAssignment(s.accessory ? KeyConfig::k_SuperA_P1 : KeyConfig::k_A);
        if (s.tab == FunctionType::macro)
            panel->macroRowClicked(false, 0, 0);
        else
            EXPECT_FALSE(panel->firstText().isEmpty());
        h->settle(100);
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        save(&page, QString::fromLatin1(s.name));
    }
    // The shared records are put back to "no accessory" and emptied before the keyboard is
    // unplugged, so that later tests do not find a pad that is no longer there.
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
    SNorrowKBManager::shared().quorlkeyData.clear();
    MacroDataManager::shared().clearAll(MacroDeviceType::SNorrowPavlinKb);
    h->unplug(d);
    h->settle();
}


// The SNorrow settings page, opened from the keyboard card's settings
// button, with the power-off list open; and the SNorrow function page in
// each tab, opened through the page factory on the keyboard's profile.
TEST_P(Screenshots, SNorrowFunctionAndSettingPages)
{
    ModelRegistry::registerPages();
    plug("norrow-keyboard");
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
    QTest::mouseClick(home()->configView->setBtn, Qt::LeftButton);
    h->settle(2000);
    auto *settings = qobject_cast<SNorrowKBSettingVC *>(home()->currentChildViewController.data());
    ASSERT_NE(settings, nullptr);
    saveInEveryWindowSize(QStringLiteral("snorrow-settings"));
    settings->showAutoOffOptions();
    h->settle();
    save(h->window(), QStringLiteral("snorrow-settings-list"));
    // The option list is closed before the page it belongs to is dismissed, and the function page
    // is opened after that as the home page's next child.
    settings->optionList()->close();
    settings->dismiss();
    h->settle();

    KeyboardMappingInfo profile;
    profile.flag = KeyboardMappingInfo::storedFlag;
    profile.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Work"), KeyboardMappingInfo::nameSize);
    // The function receives the page and gives it the profile. `profile` is captured by value, so
    // it does not matter when the function runs. If the page were of another class the cast would
    // skip it, and the assertion below would report it.
    home()->presentChildPage(QStringLiteral("SNorrowKBFunctionVC"), [profile](BaseVC *p) {
        if (auto *page = qobject_cast<SNorrowKBFunctionVC *>(p))
            page->setConfigModel(profile);
    });
    h->settle(2000);
    auto *page = qobject_cast<SNorrowKBFunctionVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    const struct {
        FunctionType tab;
        const char *name;
    } tabs[] = {{FunctionType::key, "snorrow-function-key"},
                {FunctionType::macro, "snorrow-function-macro"},
                {FunctionType::light, "snorrow-function-light"}};
    for (const auto &t : tabs) {
        page->topView->select(t.tab);
        // Selecting the tab in the bar just marks it; the page is changed by the handler that a
        // click would run, so that is called as well.
        page->topView->selecHandle(t.tab);
        h->settle(2000);
        saveInEveryWindowSize(QString::fromLatin1(t.name));
    }
    page->dismiss();
    h->settle();
}


// The SNorrow and Trevel key pictures alone, with two assigned keys, a
// macro-bound key, the hover card over an assigned key and three paired
// accessories (two connected), their indexes answered by the keyboard.
TEST_P(Screenshots, KeyboardKeyPictures)
{
    struct Case {
        const char *emulator;
        const char *name;
        int edition;
    };
    const Case cases[] = {{"norrow-keyboard", "snorrow-key-picture", 0},
                          {"norrow-keyboard", "snorrow-key-picture-dorsel", 1},
                          {"trevel-keyboard", "trevel-key-picture", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        // The payload is set if the emulator is one of the shared keyboard class. It is the
        // keyboard's answer about its accessories, and it has to be there before the picture asks
        // for it in reloadQuorlStates().
        if (auto *kb = qobject_cast<EmulatedKeyboard *>(d))
            kb->setPayload(0x19, QByteArray::fromHex("000064010032020000"));
        KeyBoardType::shared().configure(KeyBoardType::norrowDeviceCodeBase);
        SDeviceType::shared().currentNumber = c.edition;
        KeyClass::shared().keyValue.clear();
        // Two changed keys for the picture, A as "B" and Q as "disable"; the macro on F is set
        // through the mapping list of the profile below. The hover card is later shown over A, one
        // of the changed keys.
        KeyClass::shared().keyValue.insert(KeyConfig::k_A, QStringLiteral("B"));
        KeyClass::shared().keyValue.insert(KeyConfig::k_Q, QStringLiteral("disable"));
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[0] =
            KeyboardMapping{quint32(KeyConfig::k_F), 0, quint32(KeyboardMappingType::mappingMacro)};
        QList<QUORL_KEYBOARD_MAPPING_INFO> records(3);
        const quint32 ids[] = {0x1001, 0x2002, 0x3003};
        // A two-key pad, a stick and a pedal.
        const quint8 kinds[] = {0x89, 0x8A, 0x8D};
        // Record 0 has 2 keys and is connected, record 1 has 4 and is not, record 2 has 4 and is
        // connected. So the picture shows both states, and each record has one mapping.
        for (int i = 0; i < 3; ++i) {
            records[i].uuid = ids[i];
            records[i].DeviceType = kinds[i];
            records[i].KeyCount = quint8(i == 0 ? 2 : 4);
            records[i].connectStatus = i == 1 ? 0 : 1;
            records[i].keyboard_mappings[0] = KeyboardMapping{0, 0x04, 1};
        }
        SNorrowKBManager::shared().quorlkeyData = records;

        std::unique_ptr<KeyboardKeyPicture> picture;
        // The emulator's name decides which class draws the picture: "trevel-keyboard" gives the
        // Trevel one, "norrow-keyboard" the SNorrow one. Everything after this line works through
        // their common base class.
        if (QByteArray(c.emulator).startsWith("trevel"))
            picture = std::make_unique<STrevelKbDownView>();
        else
            picture = std::make_unique<SNorrowKBDownView>();
        picture->resize(1000, 640);
        picture->show();
        picture->reloadQuorlStates();
        h->settle(1000);
        QCoreApplication::processEvents();
        picture->selectKey(KeyConfig::k_W);
        picture->showKeyTooltip(KeyConfig::k_A, true, picture->buttonFor(KeyConfig::k_A));
        h->settle(500);
        QCoreApplication::processEvents();
        save(picture.get(), QString::fromLatin1(c.name));
        // The keys' buttons, the Fn covers, the volume highlight and the
        // configuration mark lie on the keyboard as drawn.
        const QStringList off = hoverAreasOffTheirPictures(picture.get());
        EXPECT_TRUE(off.isEmpty()) << off.join(QLatin1Char('\n')).toStdString();
        // The picture goes first and the shared records it draws from are cleared after it. The
        // edition number is set back to 0 as well, since the second row of the table changes it.
        picture.reset();
        KeyClass::shared().keyValue.clear();
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        SNorrowKBManager::shared().quorlkeyData.clear();
        SDeviceType::shared().currentNumber = 0;
        h->unplug(d);
        h->settle();
    }
}


// The SNorrow light tab showing each editor, reached as a user reaches it
// with the emulated keyboard attached: the card's profile button, a click
// on the keyboard's profile, the function page's light tab (the combined
// effects, fixed colour), then its custom tab (the per-key page).
TEST_P(Screenshots, SNorrowLightTab)
{
    ModelRegistry::registerPages();
    KSaveKeyData &d = KSaveKeyData::shared();
    // Profile and sync flag are kept at the start and put back at the end. The test opens real
    // pages that work on this shared profile, so its final content is not known here.
    const KeyboardMappingInfo before = d.currentPavlinKbConfig;
    const bool sync = d.isNeedSync;
    KeyboardMappingInfo held;
    held.flag = KeyboardMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Gaming"), KeyboardMappingInfo::nameSize);
    held.currentColorTheme = 3;
    // With 0 the light tab opens on the combined effects, which is asserted below before the
    // picture. The Pavlin test sets the same field to 1 and gets the per-key view.
    held.led_custom_enable = 0;
    auto *keyboard = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("norrow-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    keyboard->setConfigBlock(held.toBytes());
    h->plug(keyboard);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_NorrowKeyBoard));
    // This card has two configuration buttons. configBtn1 leads to the profiles, while configBtn
    // opens the accessories' page, as the next test shows.
    QTest::mouseClick(home()->configView->configBtn1, Qt::LeftButton);
    h->settle(2000);
    auto *profiles = qobject_cast<SNorrowKBConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    ASSERT_NE(profiles->currentTbView->leftCell(0), nullptr);
    QTest::mouseClick(profiles->currentTbView->leftCell(0), Qt::LeftButton);
    h->settle(2000);
    auto *function = qobject_cast<SNorrowKBFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    ASSERT_NE(function->topView->button(FunctionType::light), nullptr);
    QTest::mouseClick(function->topView->button(FunctionType::light), Qt::LeftButton);
    h->settle(2000);
    ASSERT_EQ(function->currentSelectedType(), FunctionType::light);
    ASSERT_EQ(function->lightView->shownEditor(), function->lightView->lightView());
    saveInEveryWindowSize(QStringLiteral("snorrow-light-combined"));

    // The change is made on the combined editor itself, as its custom tab would make it, and the
    // light tab must then show the other editor. Both checks compare pointers, so they tell which
    // of the two widgets is on show.
    function->lightView->lightView()->customTabPressed();
    h->settle(2000);
    ASSERT_EQ(function->lightView->shownEditor(), function->lightView->singlelightView());
    function->lightView->singlelightView()->effectChosen(1);
    h->settle(2000);
    // A loading overlay left standing would lie over the page and spoil the pictures, so its
    // absence is checked before they are taken.
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    saveInEveryWindowSize(QStringLiteral("snorrow-light-single"));

    // Taken down from the inside out: the function page, then the profile page that opened it,
    // then the device. The longer settle after the first leaves time for what closing it starts.
    function->dismiss();
    h->settle(2000);
    profiles->dismiss();
    h->settle();
    h->unplug(keyboard);
    h->settle();
    d.currentPavlinKbConfig = before;
    d.isNeedSync = sync;
}


// The SNorrow keyboard's profile page (second configuration button of its
// card), its super-accessory page (first button) with two accessories, and
// the pairing guide over it.
TEST_P(Screenshots, SNorrowProfileSuperKeyAndGuidePages)
{
    ModelRegistry::registerPages();
    const auto named = [](const QString &name) {
        KeyboardMappingInfo p;
        p.flag = KeyboardMappingInfo::storedFlag;
        p.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
        return p;
    };
    // Builds one 64-byte record as the keyboard would send it. Bytes 0 to 3 are fixed, 4 to 7 hold
    // the id with its low byte first, so 0x102 becomes 02 01 00 00, and 12, 13 and 14 hold type,
    // key count and connection. All other bytes stay 0.
    const auto accessory = [](quint32 uuid, quint8 type, quint8 keys, quint8 connected) {
        QByteArray r(64, '\0');
        r[0] = char(0x02), r[1] = char(0x09), r[2] = char(0x20), r[3] = char(0x20);
        for (int i = 0; i < 4; ++i)
            r[4 + i] = char((uuid >> (8 * i)) & 0xFF);
        r[12] = char(type), r[13] = char(keys), r[14] = char(connected);
        return r;
    };
    KeyboardProfileStore::sNorrow().saveConfigs({named(QStringLiteral("Office")), named(QStringLiteral("Travel"))});
    auto *keyboard = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("norrow-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    keyboard->setConfigBlock(named(QStringLiteral("Gaming")).toBytes());
    // The two records are joined to one block of 128 bytes, the first connected and the second
    // not. Profile, accessories and payload are all on the emulator before it is plugged in.
    keyboard->setQuorlBlock(accessory(0x102, 0x89, 1, 1) + accessory(0x203, 0x8D, 1, 0));
    keyboard->setPayload(0x19, QByteArray::fromHex("0001500102FF"));
    h->plug(keyboard);
    h->settle(2000);
    const qsizetype entry = h->carousel().indexOf(DeviceType::S_NorrowKeyBoard);
    ASSERT_GE(entry, 0);
    // Puts the keyboard's card on show again. It is called before each of the two buttons, because
    // the card is rebuilt by reloadDevices() and the test goes back to it after a page has been
    // closed.
    const auto showCard = [&] {
        home()->currentIndex = int(entry);
        home()->syncConnectedDeviceKind();
        home()->reloadDevices();
        h->settle();
    };
    showCard();
    QTest::mouseClick(home()->configView->configBtn1, Qt::LeftButton);
    h->settle(2000);
    auto *profiles = qobject_cast<SNorrowKBConfigVC *>(home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->listRows.size(), 2);
    saveInEveryWindowSize(QStringLiteral("snorrow-profile"));
    profiles->dismiss();
    h->settle();

    showCard();
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *accessories = qobject_cast<SNorrowKBSuperKeyExtenseVC *>(home()->currentChildViewController.data());
    ASSERT_NE(accessories, nullptr);
    // The page has four key views although two accessories are in the block, so the count belongs
    // to the page's layout and not to the number of accessories.
    EXPECT_EQ(accessories->keyViews.size(), 4);
    saveInEveryWindowSize(QStringLiteral("snorrow-super-accessories"));
    accessories->openGuide();
    h->settle(100);
    ASSERT_NE(accessories->guideView, nullptr);
    save(h->window(), QStringLiteral("snorrow-pairing-guide"));
    // Dismissing the page is enough; the guide opened over it is not closed on its own. The stored
    // profiles are cleared after that.
    accessories->dismiss();
    h->settle();
    KeyboardProfileStore::sNorrow().saveConfigs({});
}

// Each test runs twice, once for each value, which the fixture passes to the Localizer in SetUp().
// The full name of one is then Languages/Screenshots.HomeWithKeyboard/English.
INSTANTIATE_TEST_SUITE_P(Languages, Screenshots, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // GoogleTest takes only letters, digits and underscores in such a
                             // name, so "zh-Hans" cannot be used as it is. The first letter
                             // decides: 'e' gives "English", anything else "Chinese". The names
                             // must differ, so a third language would need a case of its own here.
                             return std::string(info.param[0] == 'e' ? "English" : "Chinese");
                         });

#include "kit/PageFactory.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/ControllerTabPage.h"
#include "gamepad/views/FunctionPageParts.h"
#include "models/lunden/LundenTopView.h"

#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"

#include <QAbstractScrollArea>
#include <QScrollBar>


// In the smallest window (1024 x 640) every page the shell can open asks
// for no more room than the window leaves it, every tab a family registers
// fits the room its function page gives it with nothing out of reach (it
// scrolls what is taller), and the Lunden tab bar holds all its tabs. Each
// family's function page, tab by tab, and the keyboards' pages are walked
// in SmallestWindowTest.cpp.
namespace {
// For failure messages: class, position and size in one text, for example "QLabel at 10,20
// 100x30". The rectangle is a parameter, so the caller can give it in the coordinates it compares
// in.
std::string describeGeometry(const QWidget *w, const QRect &r)
{
    return std::string(w->metaObject()->className()) + " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
           + std::to_string(r.width()) + "x" + std::to_string(r.height());
}
} // namespace

// Runs in three parts on one shell: every registered page class is made without being shown and
// its size need compared with the room; then every registered tab is shown on a host and looked
// over; last the real Lunden function page is opened in the small window. The singletons the tabs
// use are put back between the second and the third part.
TEST_P(Screenshots, EveryPageAndTabFitsTheSmallestWindow)
{
    ModelRegistry::registerPages();
    h->window()->resize(1024, 640);
    h->settle();
    // What the window leaves its home page, and with it any page opened there. It is read after
    // the resize and a settle, since before that it would still be the larger size from SetUp().
    const QSize room = home()->size();
    ASSERT_GT(room.height(), 0);

    for (const QString &pageClass : PageFactory::knownPageClasses()) {
        if (!PageFactory::isRegistered(pageClass))
            continue;
        // The page has no parent, so the unique_ptr alone owns it and it is gone before the next
        // class is tried. Both its size hint and its fixed minimum go into the message, as either
        // can be what needs too much room.
        std::unique_ptr<BaseVC> page(PageFactory::create(pageClass));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(fitsIn(page.get(), room))
            << pageClass.toStdString() << " needs " << page->minimumSizeHint().width() << "x"
            << page->minimumSizeHint().height() << " (minimum " << page->minimumSize().width() << "x"
            << page->minimumSize().height() << ")";
    }

    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    KSaveKeyData::shared().isNeedSync = false;
    // The part of the page that is left for a tab is worked out by the function page's own helper,
    // so the test follows if the layout changes.
    const QRect content = FunctionPage::contentRect(room);
    for (const auto &[family, type] : FunctionTabPages::registered()) {
        const std::string name = family.toStdString() + " tab " + std::to_string(int(type));
        SCOPED_TRACE(name);
        // A new host for each tab, declared before the tab so that the tab is destroyed first. It
        // has the size of the whole page, and the tab is placed in it where a function page would
        // place it.
        QWidget host;
        host.resize(room);
        std::unique_ptr<FunctionTabPage> tab(FunctionTabPages::make(family, type, &host));
        ASSERT_NE(tab, nullptr);
        tab->setGeometry(content);
        host.show();
        tab->show();
        tab->tabShown();
        h->settle();
        EXPECT_TRUE(fitsIn(tab.get(), content.size()))
            << "needs " << tab->minimumSizeHint().width() << "x" << tab->minimumSizeHint().height() << " (minimum "
            << tab->minimumSize().width() << "x" << tab->minimumSize().height() << "), has " << content.width()
            << "x" << content.height();
        const QStringList cut = cutOffWidgets(tab.get());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        const QStringList empty = emptyControls(tab.get());
        EXPECT_TRUE(empty.isEmpty()) << empty.join(QLatin1Char('\n')).toStdString();
        // The naming dialog a macro tab opens lies in the tab, its buttons
        // on screen, nothing cut or drawn over another.
        if (auto *macros = qobject_cast<ControllerMacroTabPage *>(tab.get())) {
            // Asking for a new macro opens the naming dialog. It has to cover the tab exactly; its
            // geometry is relative to the tab, its parent, and can therefore be compared with the
            // tab's own rect().
            macros->createMacro();
            h->settle();
            CreateNewConfigView *dialog = macros->dialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->geometry(), macros->rect());
            // The element type is written out because the parts are of different classes, and a
            // plain braced list would have no common type to deduce.
            for (QWidget *part : std::initializer_list<QWidget *>{dialog->titleLb, dialog->inputTf, dialog->infoLb,
                                                                  dialog->cancleBtn, dialog->sureBtn}) {
                // Each part is mapped to the host's coordinates, since it may lie in containers of
                // its own, and is compared with the tab's area in the same coordinates. A part
                // that sticks out by one pixel fails, and the message tells which.
                const QRect r(part->mapTo(&host, QPoint(0, 0)), part->size());
                EXPECT_TRUE(QRect(QPoint(0, 0), content.size()).translated(content.topLeft()).contains(r))
                    << describeGeometry(part, r) << " outside the tab's " << content.width() << "x" << content.height();
            }
            const QStringList wrong = overflowingLabels(dialog) + cutOffWidgets(dialog) + overlappingTexts(dialog)
                                      + emptyControls(dialog);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
            keepShot(&host, QString::fromStdString("screenshot-naming-" + family.toStdString() + "-1024x640.png"));
            // The dialog is cancelled and not confirmed, so no macro is created and the tab is
            // left as it was for the slider checks that follow.
            dialog->cancel();
            h->settle();
        }
        // The range sliders show their scale under the knobs.
        for (auto *row : tab->findChildren<CustomSliderAndTextView *>()) {
            // The label at the start is checked for each slider, the one at the end just where the
            // slider uses its right side (needRight). The parent is checked because a child is
            // clipped to its parent: as a child of the row, a label below the knobs would be cut
            // off.
            for (QLabel *label : {row->kSlider->startLabel(), row->kSlider->endLabel()}) {
                if (label == row->kSlider->endLabel() && !row->kSlider->needRight)
                    continue;
                EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
                EXPECT_FALSE(label->text().isEmpty());
                EXPECT_NE(label->parentWidget(), row) << "drawn inside its row, which cuts it off";
            }
        }
        tab->tabHidden();
    }
    KSaveKeyData::shared().isNeedSync = true;
    GamepadManager::shared().controlNeedStop = false;
    GamepadManager::shared().currentKey = KeyMap::K_N;

    // The Lunden function page in the smallest window, in the mode with
    // the most tabs.
    plug("lunden");
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode);
    RootVC *root = home();
    // The page gets a handler for its dismissal, as in the Lunden function page test, so that
    // dismiss() at the end closes it through the home page.
    root->presentChildPage(QStringLiteral("LundenFunctionVC"), {}, [root](BaseVC *page) {
        page->dismissHandler = [root] { root->closeChildPage(); };
    });
    h->settle();
    auto *page = qobject_cast<LundenFunctionVC *>(root->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->topView, nullptr);
    EXPECT_TRUE(cutOffWidgets(page->topView).isEmpty())
        << cutOffWidgets(page->topView).join(QLatin1Char('\n')).toStdString();
    save(h->window(), QStringLiteral("lunden-function-1024x640"));
    // A tab taller than its room scrolls to its last control.
    QTest::mouseClick(page->topView->button(FunctionType::lundenJoy), Qt::LeftButton);
    h->settle();
    auto *sticks = qobject_cast<StickTabPage *>(page->currentTab());
    ASSERT_NE(sticks, nullptr);
    auto *bar = sticks->findChild<QScrollBar *>(QStringLiteral("tabScroll"));
    ASSERT_NE(bar, nullptr);
    // The bar must be visible, which says that the tab is taller than its room. If everything
    // fitted, the scrolling below would prove nothing.
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    h->settle();
    // Measured after scrolling to the end, in the tab's own coordinates. The control taken as the
    // last one must then lie wholly inside the tab; part of it still below the edge would mean it
    // can never be reached.
    const QRect last(sticks->changeDirectionLeftJoyView->mapTo(sticks, QPoint(0, 0)),
                     sticks->changeDirectionLeftJoyView->size());
    EXPECT_TRUE(sticks->rect().contains(last)) << last.y() << " in " << sticks->height();
    save(h->window(), QStringLiteral("lunden-function-sticks-1024x640"));
    page->dismiss();
    h->settle();
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// The cards of the later families, whose names the string tables translate:
// the title and the buttons in the language shown.
TEST_P(Screenshots, HomeOfTheLaterFamilies)
{
    // Hidden devices are switched on once, before the first of the three is plugged in, and this
    // holds for all rounds. No page classes are registered, as the test stays on the cards.
    h->showHiddenDevices();
    const struct {
        const char *emulator;
        DeviceType kind;
        const char *name;
    } cards[] = {
        {"tamsk-keyboard", DeviceType::S_TamskKB, "home-tamsk-keyboard"},
        {"quessa-mouse", DeviceType::S_QuessaMouse, "home-quessa-mouse"},
        {"quessa-mouse-dongle", DeviceType::S_QuessaMouseDongle, "home-quessa-mouse-dongle"},
    };
    for (const auto &c : cards) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        ASSERT_NE(d, nullptr);
        h->plug(d);
        h->settle(2000);
        // The card is brought on show by kind, and the extra settle lets it finish before its
        // pointer is checked. Each device is unplugged at the end of its round, so the next card
        // is looked for without it.
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        h->settle();
        ASSERT_NE(home()->configView, nullptr);
        save(h->window(), QString::fromLatin1(c.name));
        h->unplug(d);
        h->settle();
    }
}
