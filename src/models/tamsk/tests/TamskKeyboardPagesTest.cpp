// The Tamsk keyboard's function, settings and profile pages on the real hub
// with the emulated Tamsk keyboard: what each sends, in order, and what it
// keeps when the keyboard refuses or stays silent.

#include "models/tamsk/tests/TamskKeyboardPagesFixture.h"

#include "keyboard/views/SuperKeyEditor.h"
#include "kit/AnimatedImageView.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"

#include <QLabel>

namespace {

// Showing the function page: the accessory block is read, the stored Tamsk
// macros are reset and the bound ones read from the keyboard and merged,
// then the accessories' indexes are asked for -- all on the Tamsk hub
// (behind 81 84). The light tab switches key reports off, the key tab on.
TEST_F(TamskKeyboardPages, TheFunctionPageReadsAccessoriesMacrosThenIndexes)
{
    const MacroDataModel bound = macro(QStringLiteral("Go"), true, 1024);
    keyboard->setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(bound));
    keyboard->setQuorlBlock(oneAccessory());
    MacroDataManager::shared().saveMacros({macro(QStringLiteral("Old"), true, 2048)}, kTamskMacros);
    KeyboardMappingInfo p = STamskConfigVC::newTamskProfile(QStringLiteral("Work"));
    p.keyboardMappings[5] = {0x08, 1024, 4};

    auto *page = open<SNorrowKBFunctionVC>(QStringLiteral("STamskFunctionVC"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("STamskFunctionVC"));
    page->setConfigModel(p);
    show(page);
    KeyboardCallbacks::refreshKeyPicture = {};

    EXPECT_EQ(commands(), (std::vector<int>{0x08, 0x11, 0x08, 0x07, 0x08, 0x19, 0x08}));
    for (const QByteArray &r : keyboard->outputReports())
        EXPECT_TRUE(r.startsWith(hexOf("8184"))) << r.toHex().toStdString();
    const QList<MacroDataModel> stored = MacroDataManager::shared().macros(kTamskMacros);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name, QStringLiteral("Old"));
    EXPECT_FALSE(stored[0].isOpen);
    EXPECT_EQ(stored[1].name, QStringLiteral("Go"));
    EXPECT_TRUE(stored[1].isOpen);
    EXPECT_EQ(stored[1].mapping, 1024);
    // The SNorrow keyboard's store is not touched.
    EXPECT_TRUE(MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb).isEmpty());
    ASSERT_EQ(SNorrowKBManager::shared().quorlkeyData.size(), 8);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData.first().uuid, 0x11223344u);
    // The index answer: record 0, device index 0, battery 100.
    EXPECT_EQ(keyboard->lastIndexQuery(), QList<quint32>{0x11223344});
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData.first().bettary, 100);

    keyboard->clearRecorded();
    ASSERT_TRUE(page->topView->selecHandle);
    page->topView->selecHandle(FunctionType::light);
    settle(2000);
    ASSERT_FALSE(keyReports().empty());
    EXPECT_EQ(keyReports().back(), 0);
    keyboard->clearRecorded();
    page->topView->selecHandle(FunctionType::key);
    settle(2000);
    ASSERT_FALSE(keyReports().empty());
    EXPECT_EQ(keyReports().back(), 1);
}

// Saving an edited macro the keyboard holds in 4096: the store takes it,
// the slot is erased (05 with the slot as payload) and the 120-byte record
// written in chunks of 54, 54 and 12, then the editor closes.
TEST_F(TamskKeyboardPages, TheEditorRewritesAnOpenMacroInItsSlot)
{
    auto *page = open<SNorrowKBFunctionVC>(QStringLiteral("STamskFunctionVC"));
    ASSERT_NE(page, nullptr);
    page->setConfigModel(STamskConfigVC::newTamskProfile(QStringLiteral("Work")));
    show(page);
    MacroDataModel m = macro(QStringLiteral("Long"), true, 4096, 7); // 14 steps: 64 + 56 bytes
    MacroDataManager::shared().saveMacros({m}, kTamskMacros);
    SNorrowMacroCreateView *editor = page->macroCreateView;
    editor->loadModel(m);
    settle(1000);
    QSignalSpy closed(editor, &SNorrowMacroCreateView::closed);
    keyboard->clearRecorded();
    editor->items = m.pavlinDatas;
    editor->saveClicked();
    settle(5000);
    EXPECT_EQ(closed.count(), 1);

    QList<QByteArray> erases;
    QList<std::pair<quint32, int>> writes;
    for (const QByteArray &r : keyboard->outputReports()) {
        const auto h = PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8));
        if (h->cmd == 0x05)
            erases.append(r.mid(2, 12));
        if (h->cmd == 0x06)
            writes.append({h->offset, h->len});
    }
    EXPECT_EQ(erases, QList<QByteArray>{hexOf("050000000000000000100000")});
    EXPECT_EQ(writes, (QList<std::pair<quint32, int>>{{4096, 54}, {4150, 54}, {4204, 12}}));
    const auto stored = MacroDataManager::shared().macros(kTamskMacros);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(keyboard->macroArea().mid(4096, 120), SNorrowKBMacroManager::encodeMacroRecord(stored.first()));
}

// The settings page reads bytes 1481, 38 and 39; a power-off time below the
// lighting-off time sends 0x20 at once and 0x21 with the same time 1.0 s
// later.
TEST_F(TamskKeyboardPages, SettingsFollowTheBlockAndPullTheLightingTimeDown)
{
    KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
    held.volumeLv = 3;
    held.sleep_time_minute = 30;
    held.leds_sleep_time_minute = 25;
    keyboard->setConfigBlock(held.toBytes());
    auto *page = open<SNorrowKBSettingVC>(QStringLiteral("STamskSettingVC"));
    ASSERT_NE(page, nullptr);
    show(page);
    EXPECT_EQ(page->volumeOptions.at(page->currentVolumeIndex), 3);
    EXPECT_EQ(page->autoOffOptions.at(page->currentAutoOffIndex), 30);
    EXPECT_EQ(page->lightOptions.at(page->currentLightIndex), 25);

    keyboard->clearRecorded();
    page->selectAutoOff(page->autoOffOptions.indexOf(15));
    scheduler.advance(900);
    const auto sent = [&] {
        QList<QByteArray> out;
        for (const QByteArray &p : packetsOf(keyboard))
            if (p.at(0) == 0x20 || p.at(0) == 0x21)
                out.append(p.left(2));
        return out;
    };
    EXPECT_EQ(sent(), QList<QByteArray>{hexOf("200F")});
    settle();
    EXPECT_EQ(sent(), (QList<QByteArray>{hexOf("200F"), hexOf("210F")}));
    EXPECT_EQ(keyboard->sleepTime(), 15);
    EXPECT_EQ(keyboard->ledSleepTime(), 15);
    EXPECT_EQ(page->lightOptions.at(page->currentLightIndex), 15);
}

// A new profile: the Tamsk key list, the keyboard's sleep, lamp sleep and
// volume carried over, the keyboard's old profile filed, then every
// accessory's key assignments zeroed (the rest of its record kept).
TEST_F(TamskKeyboardPages, ANewProfileCarriesTheSettingsAndClearsTheAccessoryKeys)
{
    KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
    held.sleep_time_minute = 20;
    held.leds_sleep_time_minute = 10;
    held.volumeLv = 4;
    keyboard->setConfigBlock(held.toBytes());
    keyboard->setQuorlBlock(oneAccessory());
    auto *page = open<STamskConfigVC>(QStringLiteral("STamskConfigVC"));
    ASSERT_NE(page, nullptr);
    show(page);
    QSignalSpy reset(page, &STamskConfigVC::accessoryKeysReset);
    page->createProfile(QStringLiteral("Work"));
    settle();

    const auto written = KeyboardMappingInfo::fromBytes(keyboard->configBlock());
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(nameOf(*written), QStringLiteral("Work"));
    EXPECT_EQ(written->flag, KeyboardMappingInfo::storedFlag);
    EXPECT_EQ(written->sleep_time_minute, 20);
    EXPECT_EQ(written->leds_sleep_time_minute, 10);
    EXPECT_EQ(written->volumeLv, 4);
    EXPECT_EQ(written->keyboardMappings[116].keyCode, 0xF3u);
    for (int unplaced : {8, 11, 58, 80, 107, 117, 119})
        EXPECT_EQ(written->keyboardMappings[unplaced].keyCode, 0u) << unplaced;
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Gaming")});
    ASSERT_EQ(reset.count(), 1);
    EXPECT_TRUE(reset.first().first().toBool());
    EXPECT_EQ(keyboard->quorlBlock().mid(16, 48), QByteArray(48, '\0'));
    EXPECT_EQ(keyboard->quorlBlock().left(16), oneAccessory().left(16));
}

// The accessories' keys reset after a stored profile was used, the page
// going on the way (before the profile's answer, while the first record's
// zeroing is out) or staying: the reset is the keyboard's and reaches every
// record; a record refused ends it (the later ones left as they are) and
// is told once, on the page shown when the page went.
TEST_F(TamskKeyboardPages, TheAccessoryResetOutlivesThePage)
{
    enum class Gone { Stays, BeforeTheProfileAnswer, WhileARecordIsOut };
    struct Case {
        const char *name;
        Gone gone;
        bool secondRefused;
    };
    const Case cases[] = {
        {"the page stays", Gone::Stays, false},
        {"the page goes before the profile's answer", Gone::BeforeTheProfileAnswer, false},
        {"the page goes while a record is out", Gone::WhileARecordIsOut, false},
        {"the page stays, the second record refused", Gone::Stays, true},
        {"the page goes, the second record refused", Gone::WhileARecordIsOut, true},
    };
    constexpr int kZeroKeys = 0x12;
    // Accessories in records 0 and 5, each with a key assigned.
    QByteArray accessories = oneAccessory();
    accessories.replace(5 * 64, 64, accessories.mid(0, 64));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        keyboard->setConfigBlock(STamskConfigVC::newTamskProfile(QStringLiteral("Gaming")).toBytes());
        keyboard->setQuorlBlock(accessories);
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
        auto *page = open<STamskConfigVC>(QStringLiteral("STamskConfigVC"));
        ASSERT_NE(page, nullptr);
        show(page);
        ASSERT_EQ(page->listRows.size(), 1);
        if (c.gone == Gone::BeforeTheProfileAnswer)
            keyboard->failRequests(0x01, 1, EmulatedDevice::RequestFault::Late, 500);
        keyboard->failRequests(kZeroKeys, 1, EmulatedDevice::RequestFault::Late, 500);
        if (c.secondRefused)
            keyboard->thenFailRequests(kZeroKeys, 1, EmulatedDevice::RequestFault::Refuse);
        QStringList told;
        QObject watch;
        QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &t) { told.append(t); });
        QSignalSpy reset(page, &STamskConfigVC::accessoryKeysReset);
        page->applyListRow(0);
        if (c.gone == Gone::WhileARecordIsOut)
            for (int step = 0; step < 200 && keyboard->requestFaultsLeft(kZeroKeys) == (c.secondRefused ? 2 : 1); ++step)
                scheduler.advance(10);
        if (c.gone != Gone::Stays)
            pages.clear();
        settle();

        const QByteArray held = keyboard->quorlBlock();
        EXPECT_EQ(held.mid(16, 48), QByteArray(48, '\0'));
        EXPECT_EQ(held.left(16), accessories.left(16));
        EXPECT_EQ(held.mid(5 * 64 + 16, 48), c.secondRefused ? accessories.mid(5 * 64 + 16, 48) : QByteArray(48, '\0'));
        EXPECT_EQ(told, c.secondRefused ? QStringList{L(STamskConfigVC::accessoryResetFailedText())} : QStringList{});
        if (c.gone == Gone::Stays) {
            ASSERT_EQ(reset.count(), 1);
            EXPECT_EQ(reset.first().first().toBool(), !c.secondRefused);
        }
        EXPECT_EQ(nameOf(*KeyboardMappingInfo::fromBytes(keyboard->configBlock())), QStringLiteral("Office"));
        EXPECT_EQ(keyboard->requestFaultsLeft(kZeroKeys), 0);
    }
}

// A profile page's write refused after the page went (a stored profile
// used, one created, the keyboard's filed away, renamed): the refusal is
// told once on the page shown, the keyboard and the store keep what they
// held.
TEST_F(TamskKeyboardPages, AWriteRefusedAfterThePageWentIsToldOnce)
{
    struct Case {
        const char *name;
        quint32 write;
        std::function<void(STamskConfigVC *)> act;
        QString toldText;
    };
    const Case cases[] = {
        {"a stored profile used", 0x01, [](STamskConfigVC *p) { p->applyListRow(0); },
         SNorrowKBConfigVC::writeFailedText()},
        {"a profile created", 0x01, [](STamskConfigVC *p) { p->createProfile(QStringLiteral("Work")); },
         SNorrowKBConfigVC::writeFailedText()},
        {"the keyboard's profile filed away", 0x01, [](STamskConfigVC *p) { p->removeCurrent(); },
         SNorrowKBConfigVC::writeFailedText()},
        {"the keyboard's profile renamed", 0xA4, [](STamskConfigVC *p) { p->renameCurrent(QStringLiteral("Play")); },
         SNorrowKBConfigVC::nameWriteFailedText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        keyboard->setConfigBlock(STamskConfigVC::newTamskProfile(QStringLiteral("Gaming")).toBytes());
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
        auto *page = open<STamskConfigVC>(QStringLiteral("STamskConfigVC"));
        ASSERT_NE(page, nullptr);
        show(page);
        ASSERT_EQ(page->listRows.size(), 1);
        keyboard->failRequests(c.write, 1, EmulatedDevice::RequestFault::Refuse, 500);
        QStringList told;
        QObject watch;
        QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &t) { told.append(t); });
        c.act(page);
        pages.clear();
        settle();
        EXPECT_EQ(told, QStringList{L(c.toldText)});
        EXPECT_EQ(keyboard->requestFaultsLeft(c.write), 0);
        EXPECT_EQ(nameOf(*KeyboardMappingInfo::fromBytes(keyboard->configBlock())), QStringLiteral("Gaming"));
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Office")});
    }
}

// Using a stored profile: written with the keyboard's settings, the colour
// erase (0D 00 01 00 ...) after it, and the profile leaves the list; a
// refused or unanswered write keeps the list and the row as they were and
// reads the keyboard again.
TEST_F(TamskKeyboardPages, UseSwapsOnlyAfterAGoodWrite)
{
    struct Case {
        const char *name;
        bool fault;
        bool silent;
    };
    for (const Case &c : {Case{"written", false, false}, Case{"refused", true, false}, Case{"unanswered", true, true}}) {
        SCOPED_TRACE(c.name);
        pages.clear();
        KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
        held.sleep_time_minute = 25;
        keyboard->setConfigBlock(held.toBytes());
        KeyboardProfileStore::sTamsk().saveConfigs({STamskConfigVC::newTamskProfile(QStringLiteral("Office"))});
        auto *page = open<STamskConfigVC>(QStringLiteral("STamskConfigVC"));
        ASSERT_NE(page, nullptr);
        show(page);
        ASSERT_EQ(page->listRows.size(), 1);
        keyboard->clearRecorded();
        if (c.fault)
            keyboard->faultCommandWith(0x01, 0, c.silent);
        page->applyListRow(0);
        settle();
        keyboard->faultCommandWith(0x01, 0, c.silent, false);
        const auto heldNow = KeyboardMappingInfo::fromBytes(keyboard->configBlock());
        ASSERT_TRUE(heldNow.has_value());
        bool erased = false;
        int reads = 0;
        for (const QByteArray &p : packetsOf(keyboard)) {
            erased = erased || p.left(8) == hexOf("0D00010000000000");
            reads += p.at(0) == 0x02 && quint8(p.at(4)) == 0 && quint8(p.at(5)) == 0 ? 1 : 0;
        }
        if (!c.fault) {
            EXPECT_EQ(nameOf(*heldNow), QStringLiteral("Office"));
            EXPECT_EQ(heldNow->sleep_time_minute, 25);
            EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Gaming")});
            EXPECT_TRUE(erased);
        } else {
            EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Office")});
            EXPECT_FALSE(erased);
            EXPECT_EQ(reads, 1); // read again from the start
            ASSERT_EQ(page->currentRows.size(), 1);
            EXPECT_EQ(nameOf(page->currentRows.first()), nameOf(*heldNow));
        }
    }
}

} // namespace

namespace {

// A key saved on the keyboard's own profile: "禁用" on the key at firmware
// index 5 is the record at 40 + 12 x 5 inside 08 00 ... 08 01; the enable
// byte (36) is read after it, and 0 there shows the configuration-key
// overlay with the Tamsk picture.
TEST_F(TamskKeyboardPages, ADisabledKeyIsWrittenThenTheEnableByteRead)
{
    KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Gaming"));
    held.enable = 0;
    keyboard->setConfigBlock(held.toBytes());
    KSaveKeyData &d = KSaveKeyData::shared();
    d.currentPavlinKbConfig = held;
    d.quorlKeyInfo = {false, 0, 0, {}};
    d.keyEndValue = {};
    KeyClass::shared().keyValue.clear();
    QWidget window;
    window.resize(1100, 720);
    auto *panel = new SNorrowKBLeftView(&hub, &window, STamskPages::pages());
    panel->setGeometry(100, 200, 222, 500);
    window.show();
    panel->functionType = FunctionType::key;
    panel->reloadForFunctionType();
    std::optional<KeyConfig> atFive;
    for (int k = 0; k < keyConfigCount && !atFive; ++k)
        if (const auto key = keyConfigAt(k); key && int(keyLayoutInfo(KeyLayoutTable::Compact, *key).mapIndex) == 5)
            atFive = key;
    ASSERT_TRUE(atFive);
    KData::shared().keyCode = 5;
    KData::shared().realKeyCode = int(quint8(*atFive));
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, *atFive);
    panel->showCategoryList();
    const qsizetype row = panel->selectTb->datas.indexOf(KeyPanelRules::categoryTitle(KeyType::disabledKeys));
    ASSERT_GE(row, 0);
    panel->selectTb->clickHandle(int(row));
    ASSERT_TRUE(panel->sureBtn->isVisibleTo(&window));
    keyboard->clearRecorded();
    panel->saveKeyAssignment();
    settle();
    QCoreApplication::processEvents();
    settle();
    // Each packet with the bytes its length names (a read's are padding).
    QStringList sent;
    for (const QByteArray &p : packetsOf(keyboard))
        sent.append(QString::fromLatin1(p.toHex()));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("0800000000000000"),
                                 QStringLiteral("01000c0064000000" "00000000" "f3000000" "01000000"),
                                 QStringLiteral("0801000000000000"), QStringLiteral("0800000000000000"),
                                 QStringLiteral("0200010024000000" "00"), QStringLiteral("0801000000000000")}));
    EXPECT_EQ(keyboard->configBlock().mid(100, 12), QByteArray::fromHex("00000000f300000001000000"));
    auto *overlay = window.findChild<KOpenConfigView *>(QStringLiteral("openConfigOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->picImageView->imageName(), QStringLiteral("Tamsk_config_icon"));
    KSaveKeyData::shared().currentPavlinKbConfig = {};
}

} // namespace

namespace {

// The light tab of the keyboard's own profile: choosing "呼吸" sends only
// the effect number (A6 at 1482); a brightness change writes per-key
// lighting off (A8 at 1529) and the effect's record, then reads the enable
// byte -- all behind the Tamsk cable's 81 84.
TEST_F(TamskKeyboardPages, TheLightTabWritesEffectsBehindTheTamskPrefix)
{
    KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Work"));
    held.enable = 0;
    keyboard->setConfigBlock(held.toBytes());
    auto *page = openFunctionPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")), FunctionType::light);
    ASSERT_NE(page, nullptr);
    SNorrowKBCombineLightView *light = page->lightView->lightView();
    ASSERT_TRUE(light->isVisible());
    const auto ledWrites = [&] {
        QStringList out;
        for (const QByteArray &r : keyboard->outputReports())
            if (quint8(r.at(2)) == 0xA6 || quint8(r.at(2)) == 0xA8)
                out.append(QString::fromLatin1(r.left(2).toHex()) + u' '
                           + QString::fromLatin1(r.mid(2, 8 + quint8(r.at(4))).toHex()));
        return out;
    };
    keyboard->clearRecorded();
    ASSERT_EQ(light->effectOfNumber(4), LED_THEME_TYPE::BREATHING);
    EXPECT_FALSE(light->effectOfNumber(6));
    light->effectChosen(4); // 呼吸
    settle(2000);
    EXPECT_EQ(ledWrites(), QStringList{QStringLiteral("8184 a6000100ca05000004")});
    keyboard->clearRecorded();
    light->brightnessChanged(50);
    settle(2000);
    const QStringList writes = ledWrites();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0], QStringLiteral("8184 a8000100f905000000"));
    // Breathing's record at 1498: brightness, speed, colour flag, white.
    EXPECT_TRUE(writes[1].startsWith(QStringLiteral("8184 a6000600da050000"))) << writes[1].toStdString();
    EXPECT_TRUE(writes[1].endsWith(QStringLiteral("01ffffff"))) << writes[1].toStdString();
    EXPECT_FALSE(light->centerPanel()->isVisible());
    // Then the enable byte is read on the Tamsk hub; 0 asks for the
    // configuration key.
    bool readEnable = false;
    for (const QByteArray &r : keyboard->outputReports())
        readEnable = readEnable || r.mid(0, 10) == hexOf("81840200010024000000");
    EXPECT_TRUE(readEnable);
    EXPECT_NE(page->findChild<KOpenConfigBase *>(), nullptr);
}

} // namespace

namespace {

// The accessory page on the Tamsk hub: its tiles from the block read behind
// 81 84, the identify command for accessory 0x102, and unbinding two
// accessories after the question (0x15 0x82 with both identifiers, len 8).
TEST_F(TamskKeyboardPages, TheAccessoryPageIdentifiesAndUnbindsOnTheTamskHub)
{
    QByteArray block(512, '\0');
    const auto pair = [&](int record, quint32 uuid) {
        block.replace(record * 64, 4, QByteArray::fromHex("02092020"));
        for (int i = 0; i < 4; ++i)
            block[record * 64 + 4 + i] = char(uuid >> (8 * i) & 0xFF);
        block[record * 64 + 12] = char(0x89); // a one-button accessory
        block[record * 64 + 13] = 1;
        block[record * 64 + 14] = 1;
    };
    pair(0, 0x102);
    pair(1, 0x203);
    pair(2, 0x304);
    keyboard->setQuorlBlock(block);
    auto *page = open<SNorrowKBSuperKeyExtenseVC>(QStringLiteral("STamskKBSuperKeyExtenseVC"));
    ASSERT_NE(page, nullptr);
    show(page);
    EXPECT_EQ(page->keyViews.size(), 4); // three accessories: one row of four
    for (const QByteArray &r : keyboard->outputReports())
        EXPECT_TRUE(r.startsWith(hexOf("8184"))) << r.toHex().toStdString();

    keyboard->clearRecorded();
    page->identifyAccessory(0x102);
    settle(2000);
    ASSERT_FALSE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(keyboard->outputReports().first().mid(0, 14), hexOf("8184170000000000000002010000"));

    ASSERT_TRUE(page->managerBtn->enabled);
    page->managerBtn->clickHandle();
    page->keyViews.at(0)->toggleSelection();
    page->keyViews.at(1)->toggleSelection();
    keyboard->clearRecorded();
    page->unbindBtn->clickHandle();
    settle(100);
    auto *alert = page->findChild<KCustomAlertView *>();
    ASSERT_NE(alert, nullptr);
    alert->confirmAction();
    settle(2000);
    QList<QByteArray> deletes;
    for (const QByteArray &p : packetsOf(keyboard))
        if (p.at(0) == 0x15)
            deletes.append(p);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first(), hexOf("1582080000000000" "02010000" "03020000"));
    EXPECT_FALSE(page->isManageMode());
}

} // namespace

namespace {

// The key picture on the Tamsk hub: the keyboard's accessory notice (0x13)
// reads the accessory block and the indexes again (one too short to parse
// is ignored); a button pressed on a paired accessory lights on its card
// from the keyboard's own key reports, and goes dark when released.
TEST_F(TamskKeyboardPages, TheKeyPictureFollowsAccessoryNoticesAndPresses)
{
    keyboard->setAnswersIndexGroups(true);
    auto *page = openFunctionPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->dwonView->accessoryCards().size(), 4);
    EXPECT_EQ(page->dwonView->accessoryCards().first()->model.uuid, 0u);

    keyboard->setQuorlBlock(oneAccessory());
    keyboard->clearRecorded();
    keyboard->sendQuorlNotice(QByteArray(19, '\x01'));
    settle(2000);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    keyboard->sendQuorlNotice(QByteArray(20, '\x01'));
    settle(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(commands(), (std::vector<int>{0x08, 0x11, 0x08, 0x19, 0x08}));
    EXPECT_EQ(keyboard->lastIndexQuery().first(), 0x11223344u);
    CustomSuperKeyView *card = page->dwonView->accessoryCards().first();
    EXPECT_EQ(card->model.uuid, 0x11223344u);

    ASSERT_TRUE(keyboard->keyReportsOn());
    const auto accessoryKeys = [&](quint8 pressed) {
        // The super-key bytes, then one accessory entry: its pressed
        // buttons, two stick bytes, its battery.
        QByteArray report(18, '\0');
        report += char(pressed);
        report += QByteArray(2, '\0');
        report += char(100);
        keyboard->sendKeyReport(report);
        settle(200);
        QCoreApplication::processEvents();
    };
    accessoryKeys(0x01);
    EXPECT_EQ(card->btn1->picImageView->imageName(), QStringLiteral("btn_status_set2"));
    accessoryKeys(0x00);
    EXPECT_EQ(card->btn1->picImageView->imageName(), QStringLiteral("btn_status1"));
}

// The accessory page on the Tamsk hub: a button pressed on a connected
// accessory blinks its tile, which stops 5 s later; an unbind the keyboard
// refuses is told and every accessory is still shown.
TEST_F(TamskKeyboardPages, TheAccessoryPageBlinksAPressAndTellsAFailedUnbind)
{
    QByteArray block(512, '\0');
    for (int record : {0, 1}) {
        block.replace(record * 64, 4, hexOf("02092020"));
        block[record * 64 + 4] = char(0x10 * (record + 1));
        block[record * 64 + 12] = char(0x89);
        block[record * 64 + 13] = 1;
        block[record * 64 + 14] = 1;
    }
    keyboard->setQuorlBlock(block);
    auto *page = open<SNorrowKBSuperKeyExtenseVC>(QStringLiteral("STamskKBSuperKeyExtenseVC"));
    ASSERT_NE(page, nullptr);
    show(page);
    ASSERT_EQ(page->keyViews.size(), 4);
    const auto blinking = [&] {
        QList<bool> out;
        for (const KCustomSuperKeyTypeView *t : page->keyViews)
            out.append(t->animationView->isAnimating());
        return out;
    };
    KeyStateManager::shared().handlerQuorlKeyCLickEvent(1, 1, 1);
    scheduler.advance(100);
    EXPECT_EQ(blinking(), (QList<bool>{false, true, false, false}));
    scheduler.advance(4800);
    EXPECT_TRUE(page->keyViews.at(1)->animationView->isAnimating());
    scheduler.advance(200);
    EXPECT_EQ(blinking(), (QList<bool>{false, false, false, false}));

    toasts.clear();
    keyboard->failCommand(0x15);
    page->managerBtn->clickHandle();
    page->keyViews.at(0)->toggleSelection();
    page->unbindBtn->clickHandle();
    settle(100);
    auto *alert = page->findChild<KCustomAlertView *>();
    ASSERT_NE(alert, nullptr);
    alert->confirmAction();
    settle();
    keyboard->failCommand(0x15, false);
    EXPECT_EQ(toasts, QStringList{L(SNorrowKBSuperKeyExtenseVC::unbindFailedText())});
    EXPECT_EQ(page->keyViews.at(0)->uuid, 0x10u);
    EXPECT_EQ(page->keyViews.at(1)->uuid, 0x20u);
    EXPECT_EQ(keyboard->quorlBlock(), block);
}

// A language switch while the light tab is shown keeps it shown, marked on
// the tab bar; choosing the key tab then takes it off (key reports on).
TEST_F(TamskKeyboardPages, TheLightTabStaysShownOverALanguageSwitch)
{
    auto *page = openFunctionPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")), FunctionType::light);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->lightView->parent(), page);

    const QString language = Localizer::instance()->language();
    Localizer::instance()->setLanguage(language == QStringLiteral("en") ? QStringLiteral("zh-Hans") : QStringLiteral("en"));
    settle(2000);
    EXPECT_EQ(page->lightView->parent(), page);
    EXPECT_TRUE(page->lightView->isVisibleTo(page));
    EXPECT_EQ(page->currentSelectedType(), FunctionType::light);
    EXPECT_EQ(page->topView->selected(), FunctionType::light);

    keyboard->clearRecorded();
    page->topView->selecHandle(FunctionType::key);
    settle(2000);
    EXPECT_NE(page->lightView->parent(), page);
    EXPECT_TRUE(page->leftView->isVisibleTo(page));
    EXPECT_EQ(page->currentSelectedType(), FunctionType::key);
    EXPECT_TRUE(keyboard->keyReportsOn());
    Localizer::instance()->setLanguage(language);
    settle(2000);
}

// Brightness moves 0.1 s apart on the light tab (breathing, the keyboard's
// own profile): the first is written at once, the last when the 0.3 s
// interval ends, and the keyboard ends with it.
TEST_F(TamskKeyboardPages, TheLightTabWritesTheThrottledBrightnessWhenTheIntervalEnds)
{
    KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Work"));
    held.enable = 1;
    held.currentColorTheme = 4;
    keyboard->setConfigBlock(held.toBytes());
    auto *page = openFunctionPage(held, FunctionType::light);
    ASSERT_NE(page, nullptr);
    SNorrowKBCombineLightView *light = page->lightView->lightView();
    const auto recordWrites = [&] {
        int n = 0;
        for (const QByteArray &p : packetsOf(keyboard))
            n += quint8(p.at(0)) == 0xA6 && p.mid(4, 4) == hexOf("da050000") ? 1 : 0;
        return n;
    };
    scheduler.advance(1000);
    keyboard->clearRecorded();
    light->brightnessChanged(0.2);
    scheduler.advance(100);
    light->brightnessChanged(0.4);
    scheduler.advance(100);
    light->brightnessChanged(0.6);
    EXPECT_EQ(recordWrites(), 1);
    EXPECT_EQ(quint8(keyboard->configBlock().at(1498)), 51);
    scheduler.advance(200);
    EXPECT_EQ(recordWrites(), 2);
    EXPECT_EQ(quint8(keyboard->configBlock().at(1498)), 153);
    scheduler.advance(1000);
    EXPECT_EQ(recordWrites(), 2);
}

} // namespace

namespace {

// As a new user tries it, on a keyboard whose configuration is not yet
// switched on: a key remapped is written and the page asks, in words, for
// the configuration key; once it is pressed the keyboard's configuration
// is on. The light tab visited and the key tab shown again: the key keeps
// its new function, on the page and on the keyboard; a light effect chosen
// is still the one shown (and kept) when the light tab comes back.
TEST_F(TamskKeyboardPages, ARemapAndALightEffectHoldAfterLeavingTheTab)
{
    KeyboardMappingInfo held = STamskConfigVC::newTamskProfile(QStringLiteral("Work"));
    held.enable = 0;
    keyboard->setConfigBlock(held.toBytes());
    KSaveKeyData::shared().currentPavlinKbConfig = held;
    auto *page = openFunctionPage(held, FunctionType::key);
    ASSERT_NE(page, nullptr);
    SNorrowKBLeftView *panel = page->leftView;
    std::optional<KeyConfig> atFive;
    for (int k = 0; k < keyConfigCount && !atFive; ++k)
        if (const auto key = keyConfigAt(k); key && int(keyLayoutInfo(KeyLayoutTable::Compact, *key).mapIndex) == 5)
            atFive = key;
    ASSERT_TRUE(atFive);
    KData::shared().keyCode = 5;
    KData::shared().realKeyCode = int(quint8(*atFive));
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, {}};
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, *atFive);
    panel->showCategoryList();
    const qsizetype row = panel->selectTb->datas.indexOf(KeyPanelRules::categoryTitle(KeyType::disabledKeys));
    ASSERT_GE(row, 0);
    panel->selectTb->clickHandle(int(row));
    panel->saveKeyAssignment();
    settle();
    QCoreApplication::processEvents();
    settle();
    const auto assignment = [](const QByteArray &entry) { return entry.mid(4); }; // function and kind
    const QByteArray remapped = keyboard->configBlock().mid(40 + 12 * 5, 12);
    EXPECT_EQ(assignment(remapped), QByteArray::fromHex("f300000001000000"));
    QStringList texts;
    for (const QLabel *l : page->window()->findChildren<QLabel *>())
        if (l->isVisibleTo(page->window()))
            texts << l->text();
    EXPECT_TRUE(texts.contains(L(QStringLiteral("请按下配置键启用配置")))) << texts.join(" | ").toStdString();
    keyboard->pressConfigurationKey();
    EXPECT_EQ(keyboard->configBlock().at(36), '\1');

    page->topView->selecHandle(FunctionType::light);
    settle(2000);
    page->lightView->lightView()->effectChosen(4);
    settle(2000);
    EXPECT_EQ(quint8(keyboard->configBlock().at(1482)), 4);
    page->topView->selecHandle(FunctionType::key);
    settle(2000);
    EXPECT_EQ(assignment(keyboard->configBlock().mid(40 + 12 * 5, 12)), assignment(remapped));
    EXPECT_EQ(assignment(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[5].toBytes()),
              assignment(remapped));
    keyboard->clearRecorded();
    page->topView->selecHandle(FunctionType::light);
    settle(2000);
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.currentColorTheme, 4);
    EXPECT_EQ(quint8(keyboard->configBlock().at(1482)), 4);
}

} // namespace

// A language switch relabels the custom lighting page's effect box and
// chooses nothing: a box that asks for an effect still asks, in the new
// language; one that names an effect names the same one.
TEST_F(TamskKeyboardPages, ALanguageSwitchRelabelsTheEffectBoxWithoutChoosingOne)
{
    const QString language = Localizer::instance()->language();
    const QString other = language == QStringLiteral("en") ? QStringLiteral("zh-Hans") : QStringLiteral("en");
    for (const int chosen : {-1, 1}) {
        SCOPED_TRACE(chosen < 0 ? "no effect chosen" : "an effect chosen");
        auto *page = openFunctionPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")), FunctionType::light);
        ASSERT_NE(page, nullptr);
        page->lightView->showLightView(true);
        settle(2000);
        KeyboardLightView *custom = page->lightView->singlelightView();
        ASSERT_TRUE(custom->isVisible());
        if (chosen >= 0) {
            custom->effectChosen(chosen);
            settle(2000);
        }
        const QLabel *box = custom->effectRow()->selectBtn->textField;
        const QString shown = chosen < 0 ? QStringLiteral("请选择") : custom->effectNames().value(chosen);
        ASSERT_EQ(box->text(), L(shown));
        const int type = custom->theme().type;
        for (const QString &switched : {other, language}) {
            Localizer::instance()->setLanguage(switched);
            settle(2000);
            EXPECT_EQ(box->text(), L(shown)) << switched.toStdString() << ": " << box->text().toStdString();
            EXPECT_EQ(custom->theme().type, type);
        }
        page->hide();
        settle();
    }
}
