#include "KeyboardPanelFixture.h"
#include "device/KeyboardHeld.h"

#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/KOpenConfigView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QtEndian>

namespace {

QString categoryTitle(qint64 bit) { return KeyType::title(bit).value_or(QString()); }

class KeyPanelTest : public KeyboardPanelTest
{
protected:
    // Opens the first (category) or second (value) list and picks `text`.
    void choose(bool category, const QString &text)
    {
        category ? panel->openCategoryList() : panel->openValueList();
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    }
    QList<KeyboardMapping> entry(KeyConfig key) const
    {
        const int m = int(keyInfoForIndex(key).mapIndex);
        return {KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[size_t(m)]};
    }
    QByteArray keyboardEntry(KeyConfig key) const
    {
        const int m = int(keyInfoForIndex(key).mapIndex);
        return keyboard->configBlock().mid(40 + 12 * m, 12);
    }
};

} // namespace

// Switching tabs leaves only the new panel's views, asks the key picture to
// redraw each time, and a repaint in any tab sends nothing.
TEST_F(KeyPanelTest, TabsRebuildTheirOwnViewsAndRepaintsAreSilent)
{
    struct Case {
        FunctionType tab;
        QList<QWidget *> shown;
    };
    const QList<Case> cases = {
        {FunctionType::key, {panel->titleLb}},
        {FunctionType::macro, {panel->titleLb, panel->createBtn, panel->macroTb}},
        {FunctionType::volume, {panel->titleLb, panel->slider}},
    };
    const QList<QWidget *> all = {panel->titleLb, panel->createBtn, panel->slider, panel->firstBtn,
                                  panel->secondBtn, panel->sureBtn, panel->cancleBtn, panel->selectTb,
                                  panel->macroTb};
    for (const Case &c : cases) {
        const int before = pictureRefreshes;
        showTab(c.tab);
        EXPECT_EQ(pictureRefreshes, before + 1);
        for (QWidget *w : all)
            EXPECT_EQ(w->isVisible(), c.shown.contains(w)) << int(c.tab) << " " << w->metaObject()->className();
        for (int i = 0; i < 3; ++i) {
            panel->repaint();
            window->grab();
        }
        scheduler.advance(2000);
    }
    EXPECT_EQ(sent(), QStringList{});
}

// A move of the volume slider is stored in the edited profile; while the
// profile is the keyboard's own it is also written at the level's offset.
TEST_F(KeyPanelTest, VolumeMoveWritesTheLevelOnlyWhileInSync)
{
    struct Case {
        bool needSync;
        QStringList expected;
    };
    for (const Case &c : {Case{true, {"810401000100c905000003"}}, Case{false, {}}}) {
        KSaveKeyData::shared().isNeedSync = c.needSync;
        KSaveKeyData::shared().currentPavlinKbConfig.volumeLv = 1;
        keyboard->setConfigBlock(QByteArray(1532, '\0'));
        keyboard->clearRecorded();
        showTab(FunctionType::volume);
        panel->slider->setIntegerValue(2);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->slider, &right);
        scheduler.runUntilIdle(5000);
        EXPECT_EQ(sent(), c.expected) << c.needSync;
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.volumeLv, 3);
        EXPECT_EQ(KData::shared().voice, QStringLiteral("3"));
        EXPECT_EQ(quint8(keyboard->configBlock().at(1481)), c.needSync ? 3 : 0);
    }
}

// Levels outside 1..5, reported by the keyboard or stored, are shown at
// the nearest end.
TEST_F(KeyPanelTest, VolumeLevelsShowClamped)
{
    struct Case {
        int stored;
        std::optional<int> reported;
        int shown;
    };
    for (const Case &c : {Case{9, {}, 5}, Case{3, {}, 3}, Case{3, 0, 1}, Case{3, 7, 5}, Case{3, 4, 4}}) {
        KeyboardHeld::shownProfile(&hub).volumeLv = quint8(c.stored);
        showTab(FunctionType::volume);
        if (c.reported)
            hub.handlerGetVoice(*c.reported);
        EXPECT_EQ(panel->slider->integerValue(), c.shown) << c.stored << " " << c.reported.value_or(-1);
    }
}

// What the two selectors show for a clicked key, by the key's stored name.
TEST_F(KeyPanelTest, ClickedKeyShowsItsAssignment)
{
    struct Case {
        const char *name;
        KeyConfig key;
        std::optional<QString> stored;
        QString first;
        QString second;
        bool secondVisible;
    };
    const QList<Case> cases = {
        {"letters and digits before symbols", KeyConfig::k_1, {}, categoryTitle(KeyType::alphanumericKeys), "1", true},
        {"a plain letter", KeyConfig::k_A, {}, categoryTitle(KeyType::alphanumericKeys), "A", true},
        {"disabled", KeyConfig::k_A, QStringLiteral("disable"), categoryTitle(KeyType::disabledKeys), "", false},
        {"a shortcut", KeyConfig::k_A, combineKeyTitle(CombineKey::CommandC), categoryTitle(KeyType::shortcuts),
         combineKeyTitle(CombineKey::CommandC), true},
        {"a light shortcut", KeyConfig::k_A, lightShortKeyTitle(LightShortKey::k_OTHER_KEYS_LEDS_OPEN_CLOSE),
         categoryTitle(KeyType::lightShortcuts), lightShortKeyTitle(LightShortKey::k_OTHER_KEYS_LEDS_OPEN_CLOSE), true},
        {"digits", KeyConfig::k_A, QStringLiteral("5"), categoryTitle(KeyType::alphanumericKeys), "5", true},
        {"a shifted symbol", KeyConfig::k_A, QStringLiteral("shiftCLick!"), categoryTitle(KeyType::symbolKeys), "!", true},
    };
    for (const Case &c : cases) {
        KeyClass::shared().keyValue.clear();
        if (c.stored)
            KeyClass::shared().keyValue.insert(c.key, *c.stored);
        clickKey(c.key);
        EXPECT_EQ(panel->firstText(), c.first) << c.name;
        EXPECT_EQ(panel->secondBtn->isVisible(), c.secondVisible) << c.name;
        if (c.secondVisible)
            EXPECT_EQ(panel->secondText(), c.second) << c.name;
        EXPECT_FALSE(panel->sureBtn->isVisible()) << c.name;
        EXPECT_TRUE(panel->cancleBtn->isVisible()) << c.name;
        // Save and Cancel stand under the lowest visible selector.
        const QWidget *above = c.secondVisible ? panel->secondBtn : panel->firstBtn;
        EXPECT_EQ(panel->sureBtn->geometry().top(), above->geometry().bottom() + 1 + 20) << c.name;
    }
}

// Choosing: the default of a super key is "disabled" and cannot be
// changed; choosing back what the key had hides Save again; the symbols of
// the UK edition end with its two extra symbols.
TEST_F(KeyPanelTest, ChoicesAndTheirSaveButton)
{
    const QList<KeyConfig> supers = {KeyConfig::k_SuperA, KeyConfig::k_SuperB};
    clickKey(supers.first());
    choose(true, categoryTitle(KeyType::defaultKeys));
    EXPECT_EQ(panel->secondText(), categoryTitle(KeyType::disabledKeys));
    EXPECT_FALSE(panel->secondBtn->isCanClick);

    clickKey(KeyConfig::k_A);
    choose(true, categoryTitle(KeyType::functionKeys));
    EXPECT_TRUE(panel->sureBtn->isVisible());
    choose(true, categoryTitle(KeyType::alphanumericKeys));
    choose(false, QStringLiteral("A"));
    EXPECT_FALSE(panel->sureBtn->isVisible());
    choose(false, QStringLiteral("B"));
    EXPECT_TRUE(panel->sureBtn->isVisible());

    KeyBoardType::shared().type = PavlinType::K_UK;
    clickKey(KeyConfig::k_A);
    choose(true, categoryTitle(KeyType::symbolKeys));
    panel->openValueList();
    ASSERT_GE(panel->selectTb->datas.size(), 2);
    EXPECT_EQ(panel->selectTb->datas.mid(panel->selectTb->datas.size() - 2),
              (QStringList{QStringLiteral("¦"), QStringLiteral("€")}));
    EXPECT_FALSE(panel->selectTb->datas.contains(QString()));
}

// A click inside an open list leaves it open; a click elsewhere or Esc
// closes it.
TEST_F(KeyPanelTest, OutsideClickClosesTheList)
{
    clickKey(KeyConfig::k_A);
    panel->openCategoryList();
    ASSERT_TRUE(panel->selectTb->isVisible());
    QTest::mousePress(panel->selectTb, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(panel->selectTb->isVisible());
    QTest::mousePress(panel->titleLb, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(panel->selectTb->isVisible());
    panel->openValueList();
    ASSERT_TRUE(panel->selectTb->isVisible());
    QTest::keyClick(panel->secondBtn, Qt::Key_Escape);
    EXPECT_FALSE(panel->selectTb->isVisible());
}

// Save writes the assignment record, the page left usable meanwhile (the
// next key may be chosen); only the keyboard's acknowledgement changes the
// profile entry and the key's name.
TEST_F(KeyPanelTest, SaveWritesTheRecordAndTheAcknowledgementNamesTheKey)
{
    struct Case {
        QString category;
        std::optional<QString> value;
        std::optional<QString> nameAfter;
    };
    const KeyConfig key = KeyConfig::k_A;
    const int m = int(keyInfoForIndex(key).mapIndex);
    const QList<Case> cases = {
        {categoryTitle(KeyType::disabledKeys), {}, QStringLiteral("disable")},
        {categoryTitle(KeyType::alphanumericKeys), QStringLiteral("B"), QStringLiteral("B")},
        {categoryTitle(KeyType::defaultKeys), {}, std::nullopt},
    };
    for (const Case &c : cases) {
        keyboard->clearRecorded();
        clickKey(key);
        choose(true, c.category);
        if (c.value)
            choose(false, *c.value);
        const int refreshes = pictureRefreshes;
        QTest::mousePress(panel->sureBtn, Qt::LeftButton);
        EXPECT_TRUE(panel->isWaitingForKeySave()) << c.category.toStdString();
        EXPECT_FALSE(Hud::shared()->isLoadingVisible()) << c.category.toStdString();
        const QStringList out = sent();
        ASSERT_EQ(out.size(), 1);
        // A0 00, len 12, sum 0, the entry's offset, the 12-byte entry, padded to 18.
        const QByteArray report = keyboard->outputReports().first();
        EXPECT_EQ(report.left(4).toHex(), QByteArray("8104a000"));
        QByteArray header = QByteArray::fromHex("0c00");
        header.append(char(40 + 12 * m)).append(char((40 + 12 * m) >> 8)).append(2, '\0');
        EXPECT_EQ(report.mid(4, 6).toHex(), header.toHex());
        scheduler.runUntilIdle(5000);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(panel->sureBtn->isVisible());
        EXPECT_EQ(KeyClass::shared().keyValue.contains(key), c.nameAfter.has_value());
        if (c.nameAfter)
            EXPECT_EQ(KeyClass::shared().keyValue.value(key), *c.nameAfter);
        EXPECT_EQ(pictureRefreshes, refreshes + 1);
        // The keyboard holds what the profile holds.
        EXPECT_EQ(keyboardEntry(key), report.mid(10, 12));
        EXPECT_EQ(entry(key).first().mapping, qFromLittleEndian<quint32>(report.constData() + 14));
    }
    EXPECT_TRUE(told.isEmpty());
}

// The panel goes (Back) before the keyboard answers the save: the save is
// the keyboard's and runs to its end; the profile entry follows the
// keyboard, and no overlay is left.
TEST_F(KeyPanelTest, ASaveOutWhenThePanelGoesStillChangesTheProfileEntry)
{
    const KeyConfig key = KeyConfig::k_A;
    clickKey(key);
    choose(true, categoryTitle(KeyType::alphanumericKeys));
    choose(false, QStringLiteral("B"));
    QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    ASSERT_EQ(sent().size(), 1);
    const QByteArray report = keyboard->outputReports().first();
    delete panel;
    panel = nullptr;
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    scheduler.runUntilIdle(5000);
    EXPECT_EQ(keyboardEntry(key), report.mid(10, 12));
    EXPECT_EQ(entry(key).first().mapping, qFromLittleEndian<quint32>(report.constData() + 14));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// A keyboard that answers with an error, goes away or stays silent ends the
// wait: the user is told, entry and name stay.
TEST_F(KeyPanelTest, FailedSaveLeavesEntryAndNameAndTellsTheUser)
{
    enum Fault { ErrorReply, Silent, Removed };
    struct Case {
        const char *name;
        Fault fault;
    };
    for (const Case &c : {Case{"error reply", ErrorReply}, Case{"silent", Silent}, Case{"removed", Removed}}) {
        SCOPED_TRACE(c.name);
        if (hub.connectedPavlinKBDevice->isRemoved()) {
            keyboard = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
            ASSERT_TRUE(hub.connectedPavlinKBDevice);
        }
        KeyClass::shared().keyValue = {{KeyConfig::k_A, QStringLiteral("C")}};
        const auto before = entry(KeyConfig::k_A);
        told.clear();
        if (c.fault == ErrorReply)
            keyboard->failCommand(0xA0);
        else
            keyboard->ignoreCommand(0xA0);
        clickKey(KeyConfig::k_A);
        choose(true, categoryTitle(KeyType::disabledKeys));
        QTest::mousePress(panel->sureBtn, Qt::LeftButton);
        EXPECT_TRUE(panel->isWaitingForKeySave());
        if (c.fault == Removed)
            unplug(keyboard);
        scheduler.advance(KeyboardLeftPanel::keySaveTimeoutMs + 100);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(panel->isWaitingForKeySave());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().startsWith(L(KeyboardLeftPanel::keySaveFailedText())));
        EXPECT_EQ(KeyClass::shared().keyValue.value(KeyConfig::k_A), QStringLiteral("C"));
        EXPECT_EQ(entry(KeyConfig::k_A).first().mappingType, before.first().mappingType);
        EXPECT_TRUE(panel->sureBtn->isVisible()); // the user may try again
        keyboard->failCommand(0xA0, false);
        keyboard->ignoreCommand(0xA0, false);
    }
}

// Save without a keyboard says so and covers nothing; out of sync, it
// changes the profile at once and sends nothing.
TEST_F(KeyPanelTest, SaveWithoutKeyboardOrOutOfSync)
{
    clickKey(KeyConfig::k_A);
    choose(true, categoryTitle(KeyType::disabledKeys));
    unplug(keyboard);
    QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_EQ(told, QStringList{L(KeyboardLeftPanel::noKeyboardText())});
    EXPECT_FALSE(KeyClass::shared().keyValue.contains(KeyConfig::k_A));

    KSaveKeyData::shared().isNeedSync = false;
    QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    EXPECT_EQ(KeyClass::shared().keyValue.value(KeyConfig::k_A), QStringLiteral("disable"));
    EXPECT_NE(entry(KeyConfig::k_A).first().mappingType, 0u);
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// The enable check: not within a second of a rebuild; afterwards a
// completed change reads the enable byte 0.9 s later, and a 0 covers the
// window with the "open the configuration" overlay.
TEST_F(KeyPanelTest, EnableCheckTimingAndOverlay)
{
    const QString read = QStringLiteral("8104020001002400000000");
    const auto saveChange = [this] {
        KeyClass::shared().keyValue.clear();
        clickKey(KeyConfig::k_A);
        choose(true, categoryTitle(KeyType::disabledKeys));
        QTest::mousePress(panel->sureBtn, Qt::LeftButton);
    };
    showTab(FunctionType::key);
    keyboard->clearRecorded();
    saveChange();
    scheduler.advance(100); // acknowledged within the second after the rebuild
    scheduler.advance(3000);
    EXPECT_FALSE(sent().contains(read));

    struct Case {
        char enable;
        bool overlay;
    };
    for (const Case &c : {Case{'\1', false}, Case{'\0', true}}) {
        QByteArray block = keyboard->configBlock();
        block[36] = c.enable;
        keyboard->setConfigBlock(block);
        keyboard->clearRecorded();
        saveChange();
        scheduler.advance(10); // acknowledged
        scheduler.advance(800);
        EXPECT_FALSE(sent().contains(read));
        scheduler.advance(200);
        EXPECT_TRUE(sent().contains(read));
        scheduler.runUntilIdle(5000);
        EXPECT_EQ(bool(panel->enableCheck->overlay()), c.overlay);
        if (c.overlay)
            EXPECT_EQ(panel->enableCheck->overlay()->parentWidget(), window.get());
    }
}
