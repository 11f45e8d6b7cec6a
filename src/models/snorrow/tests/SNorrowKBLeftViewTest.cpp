#include "models/snorrow/tests/SNorrowKBDataManagerFixture.h"

#include "device/ByteWriter.h"
#include "device/KData.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "platform/Localizer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

namespace {

using KeyPanelRules::categoryTitle;
constexpr auto macroKind = MacroDeviceType::SNorrowPavlinKb;

QByteArray u32(quint32 v)
{
    ByteWriter w;
    w.u32(v);
    return w.result();
}

QByteArray mappingBytes(quint32 keyCode, quint32 mapping, quint32 type) { return u32(keyCode) + u32(mapping) + u32(type); }

MacroDataModel macroNamed(const QString &name)
{
    MacroDataModel m;
    m.name = name;
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                     PavlinMacroKeyModel::delay(QStringLiteral("30")),
                     {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
    m.timeGap = QStringLiteral("30");
    m.countForloop = QStringLiteral("1");
    return m;
}

// An accessory record with one assignment on key `keyNumber`.
QUORL_KEYBOARD_MAPPING_INFO accessory(quint32 uuid, int realIndex, int keyNumber = 1, KeyboardMapping m = {})
{
    QUORL_KEYBOARD_MAPPING_INFO r;
    r.uuid = uuid;
    r.connectStatus = 1;
    r.realIndex = quint8(realIndex);
    r.keyboard_mappings[size_t(keyNumber - 1)] = m;
    return r;
}

// The emulated SNorrow keyboard on the real hub and the left panel of its
// function page in a window. Shared keyboard records start empty with
// isNeedSync set; TearDown puts them back.
class SNorrowLeftViewTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        resetShared();
        KeyboardCallbacks::refreshKeyPicture = [this] { ++pictureRefreshes; };
        window = std::make_unique<QWidget>();
        window->resize(1024, 640);
        panel = new SNorrowKBLeftView(&hub, window.get());
        panel->setGeometry(20, 100, 260, 520);
        QObject::connect(panel, &SNorrowKBLeftView::userTold, [this](const QString &m) { told.append(m); });
        window->show();
        scheduler.runDue();
        keyboard->clearRecorded();
        pictureRefreshes = 0;
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        window.reset();
        resetShared();
        SNorrowHubTest::TearDown();
    }
    static void resetShared()
    {
        KSaveKeyData &d = KSaveKeyData::shared();
        d.isNeedSync = true;
        d.currentPavlinKbConfig = {};
        d.keyOriginalValue = {QString(), QString(), MapKeyboardType(116)};
        d.keyCurrentValue = {QString(), QString()};
        d.keyEndValue = {};
        d.quorlKeyInfo = {false, 0, 1, {}};
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        KeyClass::shared().isSymbol = false;
        KData::shared().keyCode = 0;
        KData::shared().realKeyCode = 0;
        KeyBoardType::shared().type = PavlinType::K_NorrowKB;
        SNorrowKBManager::shared().quorlkeyData.clear();
        MacroDataManager::shared().clearAll(macroKind);
        KeyboardCallbacks::keyClickHandler = {};
        KeyboardCallbacks::refreshKeyPicture = {};
        KeyboardCallbacks::macroActionHandler = {};
        KeyboardCallbacks::macroEditorHandler = {};
    }

    // Lets every wait run out and the queued after-save steps run.
    void finish()
    {
        settle();
        QCoreApplication::processEvents();
    }

    void showTab(FunctionType type)
    {
        panel->functionType = type;
        panel->reloadForFunctionType();
    }

    // The key picture's click on keyboard key `key`.
    void clickKey(KeyConfig key)
    {
        KData::shared().keyCode = int(defaultKeyInfoForIndex(key).mapIndex);
        KData::shared().realKeyCode = int(quint8(key));
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, {}};
        KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    }
    // The key picture's click on key `keyNumber` of the accessory in `slot`.
    void clickAccessoryKey(int slot, int keyNumber, const QUORL_KEYBOARD_MAPPING_INFO &record)
    {
        KSaveKeyData::shared().quorlKeyInfo = {true, slot, keyNumber, record};
        KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, KeyConfig::k_SuperA_P1);
    }
    // Opens the category or the entry list and picks `text`.
    void choose(bool category, const QString &text)
    {
        category ? panel->showCategoryList() : panel->showEntryList();
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    }
    KeyboardMapping entry(int index) const
    {
        return KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[size_t(index)];
    }
    QStringList sentHex() const
    {
        QStringList out;
        for (const QByteArray &p : packets())
            out.append(QString::fromLatin1(p.toHex()));
        return out;
    }
    KCustomAlertView *alert() const { return window->findChild<KCustomAlertView *>(); }
    QString menuFirstRow(int row)
    {
        panel->showMacroMenu(row, 0);
        return panel->popTb->datas.isEmpty() ? QString() : panel->popTb->datas.first().first;
    }

    std::unique_ptr<QWidget> window;
    SNorrowKBLeftView *panel = nullptr;
    QStringList told;
    int pictureRefreshes = 0;
};

const int keyA = 12; // firmware index of A: its entry at 40 + 12 x 12 = 0xB8

// --- Key assignment ------------------------------------------------------------------------------

// Save on the keyboard's own profile: key reports off, the record, key
// reports on (and for an accessory key its record's valid flag, bracketed
// the same way). The keyboard then holds the entry, and only then the
// profile and the key's name change.
TEST_F(SNorrowLeftViewTest, SaveWritesTheRecordInsideTheKeyReportBracket)
{
    struct Case {
        const char *name;
        bool onAccessory;
        QStringList packets;
    };
    const QList<Case> cases = {
        {"keyboard key A to B",
         false,
         {"0800000000000000", "01000c00b8000000" "00000000" "05000000" "01000000", "0801000000000000"}},
        {"accessory slot 2, key 1 to B",
         true,
         {"0800000000000000", "12000c0090000000" "00000000" "05000000" "01000000", "0801000000000000",
          "0800000000000000", "1200040080000000" "02092020", "0801000000000000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        told.clear();
        KeyClass::shared().keyValue.clear();
        const QUORL_KEYBOARD_MAPPING_INFO record = accessory(0xA1, 2);
        if (c.onAccessory) {
            SNorrowKBManager::shared().quorlkeyData = {accessory(1, 0), accessory(2, 1), record};
            clickAccessoryKey(2, 1, record);
            EXPECT_EQ(panel->titleLb->text(), L(QStringLiteral("按键")) + QStringLiteral("1"));
        } else {
            clickKey(KeyConfig::k_A);
            EXPECT_EQ(panel->titleLb->text(), QStringLiteral("A"));
        }
        EXPECT_FALSE(panel->sureBtn->isVisible());
        choose(true, categoryTitle(KeyType::alphanumericKeys));
        choose(false, QStringLiteral("B"));
        ASSERT_TRUE(panel->sureBtn->isVisible());
        const int refreshes = pictureRefreshes;
        QTest::mousePress(panel->sureBtn, Qt::LeftButton);
        // A key's save leaves the page usable (the next key may be saved
        // meanwhile, another keyboard's page opened); an accessory key's
        // two steps too.
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_TRUE(panel->isSaving());
        finish();
        EXPECT_EQ(sentHex(), c.packets);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(panel->sureBtn->isVisible());
        EXPECT_EQ(pictureRefreshes, refreshes + 1);
        EXPECT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
        EXPECT_TRUE(told.isEmpty());
        if (c.onAccessory) {
            EXPECT_EQ(keyboard->quorlBlock().mid(128 + 16, 12), mappingBytes(0, 0x05, 1));
            EXPECT_EQ(keyboard->quorlBlock().mid(128, 4), u32(0x20200902));
            EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[2].keyboard_mappings[0].mapping, 0x05u);
            EXPECT_TRUE(KeyClass::shared().keyValue.isEmpty()); // no keyboard key was renamed
        } else {
            EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyA, 12), mappingBytes(0, 0x05, 1));
            EXPECT_EQ(entry(keyA).mapping, 0x05u);
            EXPECT_EQ(entry(keyA).mappingType, 1u);
            EXPECT_EQ(KeyClass::shared().keyValue.value(KeyConfig::k_A), QStringLiteral("B"));
        }
    }
}

// A stored profile (isNeedSync false): the change stays on the computer.
TEST_F(SNorrowLeftViewTest, OutOfSyncSaveSendsNothing)
{
    KSaveKeyData::shared().isNeedSync = false;
    int changed = 0;
    hub.handlerPavlinChangeKeyComplete = [&] { ++changed; };

    clickKey(KeyConfig::k_A);
    choose(true, categoryTitle(KeyType::disabledKeys));
    QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    finish();
    EXPECT_EQ(entry(keyA).mapping, quint32(KeyConfig::k_None));
    EXPECT_EQ(KeyClass::shared().keyValue.value(KeyConfig::k_A), QStringLiteral("disable"));

    const QUORL_KEYBOARD_MAPPING_INFO record = accessory(0xA1, 0);
    SNorrowKBManager::shared().quorlkeyData = {record};
    clickAccessoryKey(0, 1, record);
    choose(true, categoryTitle(KeyType::alphanumericKeys));
    choose(false, QStringLiteral("C"));
    QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    finish();

    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// An error reply or silence at any step of a save ends the wait: the
// overlay goes, the user is told, the profile entry and the key's name stay
// and Save stays for another try.
TEST_F(SNorrowLeftViewTest, FailedSaveKeepsEntryAndNameAndSaysSo)
{
    struct Case {
        const char *name;
        bool onAccessory;
        quint8 cmd;
        bool silent;
    };
    const QList<Case> cases = {
        {"record refused", false, 0x01, false},
        {"record unanswered", false, 0x01, true},
        {"key reports not switched off", false, 0x08, true},
        {"accessory record refused", true, 0x12, false},
        {"accessory unanswered", true, 0x12, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyClass::shared().keyValue = {{KeyConfig::k_A, QStringLiteral("C")}};
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[keyA] = {0, 0x06, 1};
        const QUORL_KEYBOARD_MAPPING_INFO record = accessory(0xA1, 0, 1, {0, 0x06, 1});
        SNorrowKBManager::shared().quorlkeyData = {record};
        told.clear();
        fault(c.cmd, c.silent);
        if (c.onAccessory)
            clickAccessoryKey(0, 1, record);
        else
            clickKey(KeyConfig::k_A);
        choose(true, categoryTitle(KeyType::disabledKeys));
        QTest::mousePress(panel->sureBtn, Qt::LeftButton);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_TRUE(panel->isSaving());
        finish();
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(panel->isSaving());
        EXPECT_EQ(told, QStringList{L(SNorrowKBLeftView::keySaveFailedText())});
        EXPECT_EQ(KeyClass::shared().keyValue.value(KeyConfig::k_A), QStringLiteral("C"));
        EXPECT_EQ(entry(keyA).mapping, 0x06u);
        EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[0].keyboard_mappings[0].mapping, 0x06u);
        EXPECT_TRUE(panel->sureBtn->isVisible());
        clearFault(c.cmd);
    }
}

// What an accessory key's entry shows; the record is found by its
// realIndex (255 counting as 0), and an index or key number the records do
// not have leaves the pickers alone.
TEST_F(SNorrowLeftViewTest, AccessoryKeyShowsItsAssignment)
{
    struct Case {
        const char *name;
        KeyboardMapping mapping;
        QString first;
        QString second;
        bool secondVisible;
    };
    const QString keys = L(QStringLiteral("按键"));
    const QList<Case> cases = {
        {"shifted 1", {0, 0x1EE1, 1}, categoryTitle(KeyType::symbolKeys), QStringLiteral("!"), true},
        {"nothing", {0, 0, 1}, categoryTitle(KeyType::disabledKeys), {}, false},
        {"none", {0, 0x04, 0}, categoryTitle(KeyType::disabledKeys), {}, false},
        {"a letter", {0, 0x05, 1}, categoryTitle(KeyType::alphanumericKeys), QStringLiteral("B"), true},
        {"a macro", {0, 1024, 4}, L(QStringLiteral("宏")), {}, true},
        {"a combination", {0, 0xFFFFFFFF, 5}, L(QStringLiteral("组合键")), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUORL_KEYBOARD_MAPPING_INFO record = accessory(0xB2, 255, 2, c.mapping);
        SNorrowKBManager::shared().quorlkeyData = {record};
        clickAccessoryKey(3, 2, record);
        EXPECT_EQ(panel->titleLb->text(), keys + QStringLiteral("2"));
        EXPECT_EQ(panel->firstText(), c.first);
        EXPECT_EQ(panel->secondBtn->isVisible(), c.secondVisible);
        if (c.secondVisible)
            EXPECT_EQ(panel->secondText(), c.second);
        const QWidget *above = c.secondVisible ? static_cast<QWidget *>(panel->secondBtn) : panel->firstBtn;
        EXPECT_EQ(panel->sureBtn->geometry().top(), above->geometry().bottom() + 1 + 20);
    }

    for (const auto &[realIndex, keyNumber] : {std::pair{5, 1}, std::pair{0, 5}, std::pair{0, 0}}) {
        SCOPED_TRACE(realIndex * 10 + keyNumber);
        showTab(FunctionType::key);
        const QUORL_KEYBOARD_MAPPING_INFO record = accessory(0xB2, realIndex, 1, {0, 0x05, 1});
        SNorrowKBManager::shared().quorlkeyData = {record};
        clickAccessoryKey(0, keyNumber, record);
        EXPECT_EQ(panel->firstText(), L(QStringLiteral("请选择")));
    }
}

// The light shortcuts: a key that carries one shows the category, whose
// entry list is the five light functions; the category list itself does
// not offer it.
TEST_F(SNorrowLeftViewTest, LightShortcutsAndSuperKeys)
{
    const QString brightnessUp = lightShortKeyTitle(LightShortKey(1));
    KeyClass::shared().keyValue = {{KeyConfig::k_A, brightnessUp}};
    clickKey(KeyConfig::k_A);
    EXPECT_EQ(panel->firstText(), categoryTitle(KeyType::lightShortcuts));
    EXPECT_EQ(panel->secondText(), brightnessUp);
    panel->showEntryList();
    QStringList lights;
    for (int i = 0; i < lightShortKeyCount; ++i)
        lights.append(lightShortKeyTitle(LightShortKey(i)));
    EXPECT_EQ(panel->selectTb->datas, lights);
    panel->selectTb->hide();
    panel->showCategoryList();
    EXPECT_FALSE(panel->selectTb->datas.contains(categoryTitle(KeyType::lightShortcuts)));
    EXPECT_EQ(panel->selectTb->datas.size(), 10);

    // Saving "mode switch" writes mapping 8, kind 6.
    panel->selectTb->hide();
    choose(false, lightShortKeyTitle(LightShortKey(3)));
    QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    finish();
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyA, 12), mappingBytes(0, 0x08, 6));

    // A super key shows no entry; its default is "disabled".
    clickKey(KeyConfig::k_SuperA);
    EXPECT_FALSE(panel->secondBtn->isVisible());
    choose(true, categoryTitle(KeyType::defaultKeys));
    EXPECT_EQ(panel->secondText(), categoryTitle(KeyType::disabledKeys));
    EXPECT_FALSE(panel->secondBtn->isCanClick);
}

// Tabs: key mode shows the heading only until a key is clicked, macro mode
// the list; other tabs nothing. Rebuilding sends nothing.
TEST_F(SNorrowLeftViewTest, TabsBuildTheirOwnViewsSilently)
{
    struct Case {
        FunctionType tab;
        QList<QWidget *> shown;
    };
    const QList<Case> cases = {
        {FunctionType::key, {panel->titleLb}},
        {FunctionType::macro, {panel->titleLb, panel->createBtn, panel->macroTb}},
        {FunctionType::volume, {}},
        {FunctionType::application, {panel->titleLb}},
    };
    const QList<QWidget *> all = {panel->titleLb,  panel->createBtn, panel->firstBtn, panel->secondBtn,
                                  panel->sureBtn,  panel->cancleBtn, panel->selectTb, panel->macroTb};
    for (const Case &c : cases) {
        const int refreshes = pictureRefreshes;
        showTab(c.tab);
        for (QWidget *w : all)
            EXPECT_EQ(w->isVisible(), c.shown.contains(w)) << int(c.tab) << " " << w->accessibleName().toStdString();
        EXPECT_GT(pictureRefreshes, refreshes);
    }
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

// --- Macros ------------------------------------------------------------------------------------

class SNorrowLeftMacroTest : public SNorrowLeftViewTest
{
protected:
    void SetUp() override
    {
        SNorrowLeftViewTest::SetUp();
        // A profile as the keyboard gives it: key A's entry carries its usage.
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[keyA] = {0x04, 0, 0};
        showTab(FunctionType::macro);
    }
    std::optional<MacroDataModel> stored(const QString &name) const
    {
        for (const MacroDataModel &m : MacroDataManager::shared().macros(macroKind))
            if (m.name == name)
                return m;
        return std::nullopt;
    }
};

// Bind on keyboard key A: key reports off, the record into the first free
// slot, the binding, then the flag at 0; the menu then offers "remove",
// which clears the binding again.
TEST_F(SNorrowLeftMacroTest, BindAndUnbindOnAKeyboardKey)
{
    MacroDataManager::shared().addMacro(macroNamed(QStringLiteral("Go")), macroKind);
    clickKey(KeyConfig::k_A);
    EXPECT_EQ(panel->titleLb->text(), QStringLiteral("A"));
    EXPECT_EQ(menuFirstRow(0), L(QStringLiteral("启用")));

    panel->handleMacroAction(0, 0);
    // Nothing covers the page while the keyboard works.
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_TRUE(panel->isMacroOperationRunning());
    finish();
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_TRUE(told.isEmpty());
    const QStringList out = sentHex();
    ASSERT_GE(out.size(), 4);
    EXPECT_EQ(out.first(), QStringLiteral("0800000000000000"));
    EXPECT_EQ(out.mid(out.size() - 3),
              (QStringList{"0800000000000000", "1200040000000000" "02092020", "0801000000000000"}));
    const auto go = stored(QStringLiteral("Go"));
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->isOpen);
    EXPECT_EQ(go->mapping, 0);
    EXPECT_EQ(keyboard->macroArea().left(4), u32(0x20200902));
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyA, 12), mappingBytes(0x04, 0, 4));
    EXPECT_EQ(keyboard->quorlBlock().left(4), u32(0x20200902));
    EXPECT_EQ(menuFirstRow(0), L(QStringLiteral("移除")));

    keyboard->clearRecorded();
    panel->handleMacroAction(0, 0);
    finish();
    // Unbinding ends with the key reports back on.
    EXPECT_EQ(sentHex().first(), QStringLiteral("0800000000000000"));
    EXPECT_EQ(sentHex().last(), QStringLiteral("0801000000000000"));
    EXPECT_TRUE(keyboard->keyReportsOn());
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyA, 12), mappingBytes(0x04, 0, 0));
    EXPECT_EQ(menuFirstRow(0), L(QStringLiteral("启用")));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// Two binds asked for one after the other, the selection moving on before
// the keyboard answered the first: each goes out in turn, on the key that
// was selected when it was asked for.
TEST_F(SNorrowLeftMacroTest, BindsAskedInQuickSuccessionEachBindTheirOwnKey)
{
    const int keyB = int(defaultKeyInfoForIndex(KeyConfig::k_B).mapIndex);
    const int keyC = int(defaultKeyInfoForIndex(KeyConfig::k_C).mapIndex);
    KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[size_t(keyB)] = {0x05, 0, 0};
    KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[size_t(keyC)] = {0x06, 0, 0};
    MacroDataManager::shared().addMacro(macroNamed(QStringLiteral("Go")), macroKind);
    MacroDataManager::shared().addMacro(macroNamed(QStringLiteral("Two")), macroKind);
    const auto bind = [this](const QString &name) {
        const QList<MacroDataModel> shown = panel->macroTb->macroDatas();
        for (int row = 0; row < shown.size(); ++row)
            if (shown[row].name == name)
                return panel->handleMacroAction(row, 0);
        ADD_FAILURE() << "no macro " << name.toStdString() << " listed";
    };
    clickKey(KeyConfig::k_A);
    bind(QStringLiteral("Go"));
    clickKey(KeyConfig::k_B);
    bind(QStringLiteral("Two"));
    clickKey(KeyConfig::k_C);
    EXPECT_TRUE(panel->isMacroOperationRunning());
    finish();
    EXPECT_TRUE(told.isEmpty()) << told.join(u' ').toStdString();
    EXPECT_FALSE(panel->isMacroOperationRunning());
    EXPECT_TRUE(keyboard->keyReportsOn());
    const auto go = stored(QStringLiteral("Go"));
    const auto two = stored(QStringLiteral("Two"));
    ASSERT_TRUE(go && two);
    ASSERT_TRUE(go->isOpen && two->isOpen);
    EXPECT_NE(go->mapping, two->mapping);
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyA, 12), mappingBytes(0x04, quint32(go->mapping), 4));
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyB, 12), mappingBytes(0x05, quint32(two->mapping), 4));
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyC, 12).right(4), u32(0));
}

// The panel goes (Back) while the keyboard has not answered the record yet:
// the bind still runs to its end, record flag and key reports included.
TEST_F(SNorrowLeftMacroTest, ABindOutlivesItsPanel)
{
    MacroDataManager::shared().addMacro(macroNamed(QStringLiteral("Go")), macroKind);
    clickKey(KeyConfig::k_A);
    keyboard->failRequests(0x06, 1, EmulatedDevice::RequestFault::Late, 300);
    panel->handleMacroAction(0, 0);
    delete panel;
    panel = nullptr;
    finish();
    const auto go = stored(QStringLiteral("Go"));
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->isOpen);
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * keyA, 12), mappingBytes(0x04, quint32(go->mapping), 4));
    EXPECT_EQ(keyboard->quorlBlock().left(4), u32(0x20200902));
    EXPECT_TRUE(keyboard->keyReportsOn());
}

// Bind on an accessory key: its entry in the accessory block, then the flag
// of its record at 64 x slot. Binding a macro already on the keyboard
// rewrites it in its own slot.
TEST_F(SNorrowLeftMacroTest, BindOnAnAccessoryKeyEndsWithItsRecordFlag)
{
    MacroDataModel onBoard = macroNamed(QStringLiteral("Run"));
    onBoard.isOpen = true;
    onBoard.mapping = 2048;
    MacroDataManager::shared().addMacro(onBoard, macroKind);
    KData::shared().keyCode = keyA;
    const QUORL_KEYBOARD_MAPPING_INFO record = accessory(0xC3, 1);
    SNorrowKBManager::shared().quorlkeyData = {accessory(0xC2, 0), record};
    clickAccessoryKey(1, 2, record);
    EXPECT_EQ(panel->titleLb->text(), L(QStringLiteral("按键")) + QStringLiteral("2"));

    panel->handleMacroAction(0, 0);
    finish();
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(keyboard->macroArea().mid(2048, 4), u32(0x20200902));
    EXPECT_EQ(keyboard->macroArea().left(4), QByteArray(4, '\xFF')); // no new slot
    EXPECT_EQ(keyboard->quorlBlock().mid(64 + 16 + 12, 12), mappingBytes(1, 2048, 4));
    EXPECT_EQ(keyboard->quorlBlock().mid(64, 4), u32(0x20200902));
    EXPECT_EQ(sentHex().mid(sentHex().size() - 2, 1), QStringList{"1200040040000000" "02092020"});
}

// Deleting asks first. A macro on the keyboard is erased there (key reports
// off first) and leaves the store; one only the computer holds leaves the
// store without a packet.
TEST_F(SNorrowLeftMacroTest, DeleteErasesOnTheKeyboardOnlyWhatIsThere)
{
    MacroDataModel onBoard = macroNamed(QStringLiteral("Run"));
    onBoard.isOpen = true;
    onBoard.mapping = 1024;
    keyboard->setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(onBoard));
    MacroDataManager::shared().saveMacros({onBoard, macroNamed(QStringLiteral("Local"))}, macroKind);
    clickKey(KeyConfig::k_A);

    struct Case {
        QString name;
        bool onKeyboard;
    };
    for (const Case &c : {Case{QStringLiteral("Local"), false}, Case{QStringLiteral("Run"), true}}) {
        SCOPED_TRACE(c.name.toStdString());
        keyboard->clearRecorded();
        const int row = int(SNorrowKBLeftView::sortedMacros().indexOf(*stored(c.name)));
        panel->handleMacroAction(row, 3);
        ASSERT_TRUE(alert());
        alert()->clickHandle(false);
        delete alert();
        EXPECT_TRUE(stored(c.name));
        panel->handleMacroAction(row, 3);
        ASSERT_TRUE(alert());
        alert()->clickHandle(true);
        delete alert();
        finish();
        EXPECT_FALSE(stored(c.name));
        if (c.onKeyboard) {
            const QStringList out = sentHex();
            ASSERT_GE(out.size(), 2);
            EXPECT_EQ(out.at(0), QStringLiteral("0800000000000000"));
            EXPECT_TRUE(out.at(1).startsWith(QStringLiteral("05"))) << out.at(1).toStdString();
            EXPECT_EQ(out.last(), QStringLiteral("0801000000000000"));
            EXPECT_EQ(keyboard->macroErases(), 1);
            EXPECT_EQ(keyboard->macroArea().mid(1024, 4), QByteArray(4, '\xFF'));
        } else {
            EXPECT_TRUE(keyboard->outputReports().isEmpty());
        }
    }
    EXPECT_TRUE(told.isEmpty());
}

// A macro operation the keyboard does not finish ends the wait, clears the
// overlay and says so; the store keeps the macro as it was. A refused
// chunk still ends with 08 01.
TEST_F(SNorrowLeftMacroTest, FailedMacroOperationClearsTheOverlayAndSaysSo)
{
    for (const auto &[cmd, silent] : {std::pair{quint8(0x08), true}, std::pair{quint8(0x06), false},
                                      std::pair{quint8(0x12), true}}) {
        SCOPED_TRACE(cmd);
        MacroDataManager::shared().saveMacros({macroNamed(QStringLiteral("Go"))}, macroKind);
        clickKey(KeyConfig::k_A);
        told.clear();
        fault(cmd, silent);
        panel->handleMacroAction(0, 0);
        finish();
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(panel->isMacroOperationRunning());
        EXPECT_EQ(told, QStringList{L(SNorrowKBLeftView::macroTransferFailedText())});
        if (cmd == 0x06) {
            EXPECT_EQ(sentHex().last(), QStringLiteral("0801000000000000"));
            EXPECT_TRUE(keyboard->keyReportsOn());
        }
        clearFault(cmd);
    }
}

// Copies: the name gains "副本", the copy is not on the keyboard; a name
// that would reach 16 characters or is taken is refused.
TEST_F(SNorrowLeftMacroTest, CopyNamingRules)
{
    const QString suffix = L(QStringLiteral("副本"));
    struct Case {
        QString name;
        std::optional<QString> refusal; // message key
    };
    const QList<Case> cases = {
        {QStringLiteral("Go"), std::nullopt},
        {QStringLiteral("Go"), QStringLiteral("已经存在")},
        // The copy's name may have 15 characters, not 16.
        {QStringLiteral("ABCDEFGHIJKLMNOP").left(15 - suffix.size()), std::nullopt},
        {QStringLiteral("ABCDEFGHIJKLMNOP").left(16 - suffix.size()), QStringLiteral("文件名过长")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        MacroDataModel original = macroNamed(c.name);
        original.isOpen = true;
        original.mapping = 3072;
        if (!stored(c.name))
            MacroDataManager::shared().addMacro(original, macroKind);
        told.clear();
        const int count = int(MacroDataManager::shared().macros(macroKind).size());
        const int row = int(SNorrowKBLeftView::sortedMacros().indexOf(*stored(c.name)));
        panel->handleMacroAction(row, 2);
        if (c.refusal) {
            EXPECT_EQ(told, QStringList{L(*c.refusal)});
            EXPECT_EQ(MacroDataManager::shared().macros(macroKind).size(), count);
            continue;
        }
        const auto copy = stored(c.name + suffix);
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->isOpen);
        EXPECT_EQ(copy->mapping, 0);
        EXPECT_TRUE(told.isEmpty());
    }
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

// Rows: a name click opens the macro, the menu's rename and the new-macro
// button go to the host page.
TEST_F(SNorrowLeftMacroTest, EditorRequestsGoToTheHostPage)
{
    QList<std::tuple<bool, int, bool>> calls;
    KeyboardCallbacks::macroEditorHandler = [&](bool create, int index, bool rename) {
        calls.append({create, index, rename});
    };
    MacroDataManager::shared().saveMacros({macroNamed(QStringLiteral("A1")), macroNamed(QStringLiteral("A2"))},
                                          macroKind);
    panel->reloadMacroList();
    QTest::mousePress(panel->createBtn, Qt::LeftButton);
    panel->macroRowClicked(true, 1, 0);
    panel->handleMacroAction(0, 1);
    panel->handleMacroAction(7, 1); // no such row
    EXPECT_EQ(calls, (QList<std::tuple<bool, int, bool>>{{true, 0, false}, {false, 1, false}, {false, 0, true}}));

    // The menu opens beside the panel, one row pitch lower per row.
    panel->macroRowClicked(false, 1, 0);
    ASSERT_TRUE(panel->popTb->isVisible());
    const QPoint panelRight = panel->mapTo(window.get(), QPoint(panel->width(), 0));
    EXPECT_EQ(panel->popTb->geometry().left(), panelRight.x() + 5);
    EXPECT_EQ(panel->popTb->geometry().top(),
              panel->macroTb->mapTo(window.get(), QPoint(0, 0)).y() + SNorrowKBLeftView::macroMenuRowPitch);
    QTest::mousePress(panel->titleLb, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(panel->popTb->isVisible());
}

} // namespace
