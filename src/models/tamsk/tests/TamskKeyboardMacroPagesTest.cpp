// The Tamsk function page's left panel, macro list and macro editor on the
// real hub with the emulated Tamsk keyboard: accessory-key saves, the macro
// list's rules on the Tamsk store, recording from the keyboard's own key
// reports and saving an edited macro.

#include "models/tamsk/tests/TamskKeyboardPagesFixture.h"

#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/PopTableView.h"
#include "macro/MacroTableView.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "platform/Localizer.h"

#include <QLineEdit>

namespace {

// Firmware index and HID usage of a key on the Tamsk layout.
int indexOf(KeyConfig key) { return int(keyLayoutInfo(KeyLayoutTable::Compact, key).mapIndex); }

class TamskFunctionPageMacros : public TamskKeyboardPages
{
protected:
    void SetUp() override
    {
        TamskKeyboardPages::SetUp();
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, {}};
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, {}};
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KData::shared().keyCode = 0;
        KData::shared().realKeyCode = 0;
        TamskKeyboardPages::TearDown();
    }

    // Opens the function page on `profile` and lets its appearance reads end.
    SNorrowKBFunctionVC *openPage(const KeyboardMappingInfo &profile)
    {
        SNorrowKBFunctionVC *page = openFunctionPage(profile);
        // The key picture's own re-reads are its tests' business.
        KeyboardCallbacks::refreshKeyPicture = {};
        return page;
    }
    // The page on the macro tab with `macros` stored, "Go" (in slot 1024)
    // among them bound to key A, and key A selected.
    SNorrowKBLeftView *openOnMacroTab(const QList<MacroDataModel> &macros)
    {
        MacroDataManager::shared().saveMacros(macros, kTamskMacros);
        const MacroDataModel go = macro(QStringLiteral("Go"), true, 1024);
        SNorrowKBFunctionVC *page = openPage(boundProfile(go));
        if (!page)
            return nullptr;
        page->topView->selecHandle(FunctionType::macro);
        settle(2000);
        clickKey(KeyConfig::k_A);
        m_page = page;
        return page->leftView;
    }
    // The key picture's click on keyboard key `key`.
    static void clickKey(KeyConfig key)
    {
        KData::shared().keyCode = indexOf(key);
        KData::shared().realKeyCode = int(quint8(key));
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, {}};
        KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    }
    // A profile whose key A runs the macro the keyboard holds in `m`'s slot.
    KeyboardMappingInfo boundProfile(const MacroDataModel &m)
    {
        keyboard->setMacroSlot(quint32(m.mapping), SNorrowKBMacroManager::encodeMacroRecord(m));
        KeyboardMappingInfo p = STamskConfigVC::newTamskProfile(QStringLiteral("Work"));
        p.keyboardMappings[size_t(indexOf(KeyConfig::k_A))] = {quint32(quint8(KeyConfig::k_A)), quint32(m.mapping), 4};
        return p;
    }
    QStringList rowNames(SNorrowKBLeftView *left) const
    {
        QStringList out;
        for (const MacroDataModel &m : left->macroTb->macroDatas())
            out.append(m.name);
        return out;
    }
    QStringList storedNames() const
    {
        QStringList out;
        for (const MacroDataModel &m : MacroDataManager::shared().macros(kTamskMacros))
            out.append(m.name);
        return out;
    }
    int rowOf(SNorrowKBLeftView *left, const QString &name) const { return int(rowNames(left).indexOf(name)); }
    QString menuFirstRow(SNorrowKBLeftView *left, int row)
    {
        left->showMacroMenu(row, 0);
        return left->popTb->datas.isEmpty() ? QString() : left->popTb->datas.first().first;
    }
    void confirmAlert(QWidget *page)
    {
        settle(100);
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_NE(alert, nullptr);
        alert->confirmAction();
        settle();
        QCoreApplication::processEvents();
        settle();
    }
    // The naming dialog confirmed with `name`.
    static void answerDialog(SNorrowKBFunctionVC *page, const QString &name)
    {
        CreateNewConfigView *dialog = page->namingDialog();
        ASSERT_TRUE(dialog);
        dialog->inputTf->setText(name);
        dialog->finish();
    }
    // The erase packets sent (header and slot address).
    QList<QByteArray> erases() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports())
            if (quint8(r.at(2)) == 0x05)
                out.append(r.mid(2, 12));
        return out;
    }
    SNorrowKBFunctionVC *m_page = nullptr;

    // The packets `device` heard, in hex, flash chunks as "06" and "07",
    // repeats (resends, chunk runs) folded.
    static std::string reportStream(const EmulatedDevice *device)
    {
        QStringList stream;
        for (const QByteArray &r : device->outputReports()) {
            const quint8 cmd = quint8(r.at(2));
            // An erase carries its slot behind a header of length 0.
            const int size = cmd == 0x05 ? 12 : 8 + quint8(r.at(4));
            const QString token = cmd == 0x06 || cmd == 0x07 ? QString::number(cmd, 16).rightJustified(2, u'0')
                                                             : QString::fromLatin1(r.mid(2, size).toHex());
            if (stream.isEmpty() || stream.last() != token)
                stream.append(token);
        }
        return stream.join(u' ').toStdString();
    }

    bool allBehindTheCablePrefix() const
    {
        for (const QByteArray &r : keyboard->outputReports())
            if (!r.startsWith(hexOf("8184")))
                return false;
        return true;
    }
};

// --- Accessory keys on the left panel -------------------------------------------------------

// Saving an accessory key: its 12-byte entry at 16 + 64 x record +
// 12 x (key - 1) with 12 00, then the record's valid flag (02 09 20 20 at
// 64 x record), each inside 08 00 ... 08 01 and behind 81 84, then the
// enable byte. A refused or unanswered first write sends no flag; a refused
// flag write ends the chain there. Whatever a write's fate, its 08 00 is
// closed by 08 01, so the keyboard's key reports are on again. A failure
// is told and the records stay as they were; after a good save the
// accessory key stays selected, so a second choice saves the same key.
TEST_F(TamskFunctionPageMacros, AnAccessoryKeySaveWritesTheEntryThenTheRecordFlag)
{
    struct Case {
        const char *name;
        int failAt; // 0: none, 1: the entry, 2: the flag
        bool silent;
        QStringList packets;
    };
    const QString entry = QStringLiteral("12000c00" "a8000000" "00000000" "05000000" "01000000");
    const QString flag = QStringLiteral("1200040080000000" "02092020");
    const QString off = QStringLiteral("0800000000000000"), on = QStringLiteral("0801000000000000");
    const QString enable = QStringLiteral("020001002400000000");
    // The first write and its five resends a second apart.
    const QStringList entryUnanswered = QStringList{off} + QStringList(6, entry) + QStringList{on};
    const QList<Case> cases = {
        {"both written", 0, false, {off, entry, on, off, flag, on, off, enable, on}},
        {"entry refused", 1, false, {off, entry, on}},
        {"entry unanswered", 1, true, entryUnanswered},
        {"flag refused", 2, false, {off, entry, on, off, flag, on}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        toasts.clear();
        // Record 2 holds a two-key accessory; its key 3 becomes B.
        QByteArray block(512, '\0');
        block.replace(128, 8, hexOf("0209202044332211"));
        block[128 + 12] = char(0x8A);
        block[128 + 13] = 4;
        block[128 + 14] = 1;
        keyboard->setQuorlBlock(block);
        SNorrowKBFunctionVC *page = openPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(SNorrowKBManager::shared().quorlkeyData.size(), 8);
        QUORL_KEYBOARD_MAPPING_INFO record = SNorrowKBManager::shared().quorlkeyData.at(2);
        record.realIndex = 2;
        SNorrowKBManager::shared().quorlkeyData[2].realIndex = 2;
        const QByteArray before = keyboard->quorlBlock();
        SNorrowKBLeftView *left = page->leftView;
        KSaveKeyData::shared().quorlKeyInfo = {true, 2, 3, record};
        KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, KeyConfig::k_SuperA_P1);
        const auto choose = [left](const QString &letter) {
            left->showCategoryList();
            left->selectTb->clickHandle(
                int(left->selectTb->datas.indexOf(KeyPanelRules::categoryTitle(KeyType::alphanumericKeys))));
            left->showEntryList();
            left->selectTb->clickHandle(int(left->selectTb->datas.indexOf(letter)));
        };
        choose(QStringLiteral("B"));
        ASSERT_TRUE(left->sureBtn->isVisibleTo(page));
        keyboard->clearRecorded();
        int seen = 0;
        keyboard->onOutput = [&](const QByteArray &r) {
            if (quint8(r.at(2)) == 0x12 && ++seen == c.failAt) {
                keyboard->failCommand(0x12, !c.silent);
                keyboard->ignoreCommand(0x12, c.silent);
            }
        };
        left->saveKeyAssignment();
        settle();
        QCoreApplication::processEvents();
        settle();
        keyboard->onOutput = nullptr;
        keyboard->failCommand(0x12, false);
        keyboard->ignoreCommand(0x12, false);
        QStringList sent;
        for (const QByteArray &p : packetsOf(keyboard))
            sent.append(QString::fromLatin1(p.toHex()));
        EXPECT_EQ(sent, c.packets);
        EXPECT_TRUE(keyboard->keyReportsOn());
        EXPECT_TRUE(allBehindTheCablePrefix());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        const KeyboardMapping held = SNorrowKBManager::shared().quorlkeyData.at(2).keyboard_mappings[2];
        const auto &selected = KSaveKeyData::shared().quorlKeyInfo;
        EXPECT_TRUE(std::get<0>(selected));
        EXPECT_EQ(std::get<1>(selected), 2);
        EXPECT_EQ(std::get<2>(selected), 3);
        if (c.failAt == 0) {
            EXPECT_TRUE(toasts.isEmpty());
            EXPECT_EQ(keyboard->quorlBlock().mid(128 + 16 + 24, 12), hexOf("000000000500000001000000"));
            EXPECT_EQ(held.mapping, 0x05u);
            EXPECT_EQ(held.mappingType, 1u);
            EXPECT_EQ(std::get<3>(selected).keyboard_mappings[2].mapping, 0x05u);
            // Still selected: C goes to the same key without another click.
            choose(QStringLiteral("C"));
            ASSERT_TRUE(left->sureBtn->isVisibleTo(page));
            left->saveKeyAssignment();
            settle();
            QCoreApplication::processEvents();
            settle();
            EXPECT_EQ(keyboard->quorlBlock().mid(128 + 16 + 24, 12), hexOf("000000000600000001000000"));
            EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData.at(2).keyboard_mappings[2].mapping, 0x06u);
            EXPECT_TRUE(keyboard->keyReportsOn());
        } else {
            EXPECT_EQ(toasts, QStringList{L(SNorrowKBLeftView::keySaveFailedText())});
            EXPECT_EQ(held.mappingType, 0u);
            EXPECT_TRUE(left->sureBtn->isVisibleTo(page));
            if (c.failAt == 1) {
                EXPECT_EQ(keyboard->quorlBlock(), before);
            }
        }
    }
}

// --- The macro list ------------------------------------------------------------------------

// The Tamsk store's macros, those the selected key runs first and
// highlighted; the row menu offers "移除" for the bound one and "启用" once
// another key is selected, and stands 5 right of the list, 51 points a row
// below its top less the scroll.
TEST_F(TamskFunctionPageMacros, TheBoundMacroComesFirstAndItsMenuRemovesIt)
{
    SNorrowKBLeftView *left =
        openOnMacroTab({macro(QStringLiteral("Free"), false, 0), macro(QStringLiteral("Go"), true, 1024)});
    ASSERT_NE(left, nullptr);
    SNorrowKBFunctionVC *page = m_page;
    EXPECT_EQ(left->titleLb->text(), QStringLiteral("A"));
    EXPECT_EQ(rowNames(left), (QStringList{QStringLiteral("Go"), QStringLiteral("Free")}));
    ASSERT_EQ(left->macroTb->nameCells().size(), 2);
    EXPECT_TRUE(left->macroTb->nameCells().at(0)->isHighlight());
    EXPECT_FALSE(left->macroTb->nameCells().at(1)->isHighlight());
    EXPECT_EQ(menuFirstRow(left, 0), L(QStringLiteral("移除")));
    EXPECT_EQ(menuFirstRow(left, 1), L(QStringLiteral("启用")));

    left->showMacroMenu(1, 20);
    const QPoint listTopRight = left->macroTb->mapTo(page, QPoint(left->macroTb->width(), 0));
    EXPECT_EQ(left->popTb->geometry().left(), listTopRight.x() + 5);
    EXPECT_EQ(left->popTb->geometry().top(), listTopRight.y() + 51 - 20);
    left->popTb->hide();

    clickKey(KeyConfig::k_B);
    EXPECT_EQ(rowNames(left), (QStringList{QStringLiteral("Free"), QStringLiteral("Go")}));
    EXPECT_FALSE(left->macroTb->nameCells().at(1)->isHighlight());
    EXPECT_EQ(menuFirstRow(left, 1), L(QStringLiteral("启用")));
    left->popTb->hide();
}

// Copying: the name and "副本", unbound and in no slot; again, or with a
// name reaching 16 characters, a toast and nothing stored. Deleting: an
// unbound macro leaves the store only; a bound one is erased on the
// keyboard (05 with its slot), its key unbound there, then it leaves the
// store.
TEST_F(TamskFunctionPageMacros, CopyAndDeleteFollowTheListRules)
{
    const QString fourteen = QStringLiteral("ABCDEFGHIJKLMN");
    SNorrowKBLeftView *left = openOnMacroTab(
        {macro(QStringLiteral("Free"), false, 0), macro(QStringLiteral("Go"), true, 1024), macro(fourteen, false, 0)});
    ASSERT_NE(left, nullptr);
    SNorrowKBFunctionVC *page = m_page;
    keyboard->clearRecorded();
    toasts.clear();

    const QString copyName = QStringLiteral("Go") + L(QStringLiteral("副本"));
    left->handleMacroAction(rowOf(left, QStringLiteral("Go")), 2);
    ASSERT_TRUE(storedNames().contains(copyName));
    const auto copies = MacroDataManager::shared().macros(kTamskMacros);
    const auto copy = std::find_if(copies.begin(), copies.end(), [&](const MacroDataModel &m) { return m.name == copyName; });
    EXPECT_FALSE(copy->isOpen);
    EXPECT_EQ(copy->mapping, 0);
    const auto original = std::find_if(copies.begin(), copies.end(), [](const MacroDataModel &m) { return m.name == "Go"; });
    ASSERT_NE(original, copies.end());
    EXPECT_EQ(copy->pavlinDatas, original->pavlinDatas);
    EXPECT_TRUE(toasts.isEmpty());
    left->handleMacroAction(rowOf(left, QStringLiteral("Go")), 2);
    EXPECT_EQ(toasts, QStringList{L(QStringLiteral("已经存在"))});
    toasts.clear();
    left->handleMacroAction(rowOf(left, fourteen), 2);
    EXPECT_EQ(toasts, QStringList{L(QStringLiteral("文件名过长"))});
    toasts.clear();
    EXPECT_EQ(storedNames().size(), 4);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    left->showDeleteConfirm(rowOf(left, QStringLiteral("Free")));
    confirmAlert(page);
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Free")));
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    left->showDeleteConfirm(rowOf(left, QStringLiteral("Go")));
    confirmAlert(page);
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Go")));
    const std::vector<int> sent = commands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), 0x08);
    EXPECT_NE(std::find(sent.begin(), sent.end(), 0x05), sent.end());
    EXPECT_TRUE(erases().contains(hexOf("050000000000000000040000")));
    EXPECT_TRUE(allBehindTheCablePrefix());
    // The keyboard's key A no longer runs the slot, nor does the profile.
    const int a = indexOf(KeyConfig::k_A);
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * a, 12), hexOf("040000000000000000000000"));
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[size_t(a)].mappingType, 0u);
    EXPECT_EQ(keyboard->macroArea().mid(1024, 4), QByteArray(4, '\xFF'));
    EXPECT_TRUE(toasts.isEmpty());
}

// What the keyboard hears when a row's menu binds, unbinds or deletes: key
// reports off, the operation, and key reports back on whatever became of
// it -- a refused or unanswered step, every slot taken (the macro manager's
// own 08 01, and the toast that says so) -- and only once: a bind on an
// accessory key ends with its record's flag write, whose 08 01 is the last.
// A keyboard key's bind writes no flag. A keyboard that has gone hears
// nothing more. Flash chunks show as "06" and "07", resends folded.
TEST_F(TamskFunctionPageMacros, EveryMacroListOperationLeavesKeyReportsOn)
{
    enum class Fault { none, refused, silent, removed };
    enum class Key { A, B, accessory };
    struct Case {
        const char *name;
        Key key;
        const char *macro;
        int action; // 0 bind or unbind, 3 delete
        quint8 faultCmd;
        Fault fault;
        bool slotsFull;
        QStringList stream;
        const char *told; // nothing, or the string-table key of the toast
    };
    const int b = indexOf(KeyConfig::k_B), a = indexOf(KeyConfig::k_A);
    const QString off = QStringLiteral("0800000000000000"), on = QStringLiteral("0801000000000000");
    const auto binding = [](int key, quint8 usage, quint32 slot, quint8 type) {
        return QString::fromLatin1(SNorrowKBMacroManager::keyBindingPacket(key, {usage, slot, type}, true).toHex());
    };
    const QString bindB = binding(b, quint8(KeyConfig::k_B), 0, 4);
    const QString unbindA = binding(a, quint8(KeyConfig::k_A), 0, 0);
    const QString bindAccessory =
        QString::fromLatin1(SNorrowKBMacroManager::accessoryBindingPacket(2, 3, {2, 0, 4}).toHex());
    const QString accessoryFlag = QStringLiteral("1200040080000000" "02092020");
    const QString erase1024 = QStringLiteral("050000000000000000040000");
    // A new macro's slot is erased before it is written.
    const QString erase0 = QStringLiteral("050000000000000000000000");
    const QByteArray failedKey = SNorrowKBLeftView::macroTransferFailedText().toUtf8();
    const char *failed = failedKey.constData();
    const Case cases[] = {
        {"bind a keyboard key", Key::B, "Free", 0, 0, Fault::none, false, {off, erase0, "06", "07", bindB, on}, nullptr},
        {"bind, a chunk refused", Key::B, "Free", 0, 0x06, Fault::refused, false, {off, erase0, "06", on}, failed},
        // Silence is not a refusal: the slot's header is read back, and the
        // record is not there.
        {"bind, a chunk unanswered", Key::B, "Free", 0, 0x06, Fault::silent, false, {off, erase0, "06", "07", on},
         failed},
        {"bind, the binding refused", Key::B, "Free", 0, 0xA3, Fault::refused, false,
         {off, erase0, "06", "07", bindB, on}, failed},
        {"bind, the erase refused", Key::B, "Free", 0, 0x05, Fault::refused, false, {off, erase0, on}, failed},
        {"bind, reports off refused", Key::B, "Free", 0, 0x08, Fault::refused, false, {off, on}, failed},
        {"bind, reports off unanswered", Key::B, "Free", 0, 0x08, Fault::silent, false, {off, on}, failed},
        {"bind, every slot taken", Key::B, "Free", 0, 0, Fault::none, true, {off, on}, "最多支持8个宏"},
        {"bind an accessory key", Key::accessory, "Free", 0, 0, Fault::none, false,
         {off, erase0, "06", "07", bindAccessory, off, accessoryFlag, on}, nullptr},
        // The keyboard holds "Free" in slot 0 since the row before: the
        // page's read finds it there, and its record is written again.
        {"bind an accessory key, the binding refused", Key::accessory, "Free", 0, 0x12, Fault::refused, false,
         {off, "06", "07", bindAccessory, on}, failed},
        {"unbind", Key::A, "Go", 0, 0, Fault::none, false, {off, unbindA, on}, nullptr},
        {"unbind refused", Key::A, "Go", 0, 0xA3, Fault::refused, false, {off, unbindA, on}, failed},
        {"delete a bound macro", Key::A, "Go", 3, 0, Fault::none, false, {off, erase1024, unbindA, on}, nullptr},
        {"delete, the erase refused", Key::A, "Go", 3, 0x05, Fault::refused, false, {off, erase1024, on}, failed},
        // The header read back still names the macro: the erase was not taken.
        {"delete, the erase unanswered", Key::A, "Go", 3, 0x05, Fault::silent, false, {off, erase1024, "07", on},
         failed},
        // Last: nothing is plugged after it.
        {"keyboard removed during the bind", Key::B, "Free", 0, 0x06, Fault::removed, false, {off, "06"}, failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<MacroDataModel> stored = {macro(QStringLiteral("Free"), false, 0), macro(QStringLiteral("Go"), true, 1024)};
        SNorrowKBLeftView *left = openOnMacroTab(stored);
        ASSERT_NE(left, nullptr);
        if (c.slotsFull) {
            // The other seven slots hold macros too (the page's own read
            // knows only the one its keys run).
            for (int slot = 0; slot < EmulatedTamsk::macroSlots; ++slot)
                if (slot != 1)
                    stored.append(macro(QStringLiteral("Full%1").arg(slot), true, 1024 * slot));
            MacroDataManager::shared().saveMacros(stored, kTamskMacros);
            left->reloadMacroList();
        }
        if (c.key == Key::B) {
            clickKey(KeyConfig::k_B);
        } else if (c.key == Key::accessory) {
            // Record 2 holds a two-key accessory; its key 3 is selected.
            QUORL_KEYBOARD_MAPPING_INFO record;
            record.realIndex = 2;
            SNorrowKBManager::shared().quorlkeyData = QList<QUORL_KEYBOARD_MAPPING_INFO>(8);
            SNorrowKBManager::shared().quorlkeyData[2] = record;
            KSaveKeyData::shared().quorlKeyInfo = {true, 2, 3, record};
            KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, KeyConfig::k_SuperA_P1);
        }
        const int row = rowOf(left, QString::fromLatin1(c.macro));
        ASSERT_GE(row, 0);
        keyboard->clearRecorded();
        toasts.clear();
        // The fault hits the first packet of its command only.
        int seen = 0;
        EmulatedSNorrowKeyboard *device = keyboard;
        keyboard->onOutput = [&, device](const QByteArray &r) {
            if (quint8(r.at(2)) != c.faultCmd || c.fault == Fault::none)
                return;
            ++seen;
            if (c.fault == Fault::removed) {
                if (seen == 1)
                    device->unplugAfterWrites(1);
                return;
            }
            // A silent command stays silent through its resends.
            const bool hit = c.fault == Fault::refused ? seen == 1 : seen <= 6;
            device->failCommand(c.faultCmd, hit && c.fault == Fault::refused);
            device->ignoreCommand(c.faultCmd, hit && c.fault == Fault::silent);
        };
        left->handleMacroAction(row, c.action);
        if (c.action == 3)
            confirmAlert(m_page);
        settle();
        QCoreApplication::processEvents();
        settle();
        device->onOutput = nullptr;
        device->failCommand(c.faultCmd, false);
        device->ignoreCommand(c.faultCmd, false);

        EXPECT_EQ(reportStream(device), c.stream.join(u' ').toStdString());
        EXPECT_EQ(toasts, c.told ? QStringList{L(QString::fromUtf8(c.told))} : QStringList{});
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(left->isMacroOperationRunning());
        if (c.fault == Fault::removed) {
            keyboard = nullptr;
            continue;
        }
        EXPECT_TRUE(keyboard->keyReportsOn());
    }
}

// Renaming: a macro only the computer holds changes in the store alone; a
// bound one is rewritten in its slot under the new name (05, 06), then all
// macros are read again (07) -- unless the selected key is one the rewrite
// refuses, found before anything is erased.
TEST_F(TamskFunctionPageMacros, RenamingRewritesOnlyABoundMacro)
{
    SNorrowKBLeftView *left =
        openOnMacroTab({macro(QStringLiteral("Free"), false, 0), macro(QStringLiteral("Go"), true, 1024)});
    ASSERT_NE(left, nullptr);
    SNorrowKBFunctionVC *page = m_page;
    keyboard->clearRecorded();

    KeyboardCallbacks::macroEditorHandler(false, rowOf(left, QStringLiteral("Free")), true);
    answerDialog(page, QStringLiteral("Spare"));
    settle();
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Spare")));
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Free")));

    KeyboardCallbacks::macroEditorHandler(false, rowOf(left, QStringLiteral("Go")), true);
    answerDialog(page, QStringLiteral("Run"));
    settle();
    const std::vector<int> sent = commands();
    const auto erase = std::find(sent.begin(), sent.end(), 0x05);
    ASSERT_NE(erase, sent.end());
    const auto write = std::find(erase, sent.end(), 0x06);
    ASSERT_NE(write, sent.end());
    EXPECT_NE(std::find(write, sent.end(), 0x07), sent.end());
    EXPECT_TRUE(allBehindTheCablePrefix());
    const auto held = SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(1024, 1024), 1024);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->name, QStringLiteral("Run"));
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Run")));
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Go")));

    // With a selected key the layout does not place, nothing is erased: the
    // old name comes back and the failure is told.
    KData::shared().keyCode = 8;
    keyboard->clearRecorded();
    toasts.clear();
    KeyboardCallbacks::macroEditorHandler(false, rowOf(left, QStringLiteral("Run")), true);
    answerDialog(page, QStringLiteral("Walk"));
    settle();
    EXPECT_TRUE(erases().isEmpty());
    EXPECT_EQ(toasts, QStringList{L(QStringLiteral("宏写入键盘失败"))});
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Run")));
    EXPECT_FALSE(storedNames().contains(QStringLiteral("Walk")));
    EXPECT_EQ(SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(1024, 1024), 1024)->name,
              QStringLiteral("Run"));
}

// --- The macro editor -----------------------------------------------------------------------

// The four execution modes; the last two warn that only a profile switch,
// a disconnection or a power cycle stops them. A loaded macro shows its own.
TEST_F(TamskFunctionPageMacros, TheEditorWarnsForTheTwoModesThatRunOn)
{
    SNorrowKBFunctionVC *page = openPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")));
    ASSERT_NE(page, nullptr);
    SNorrowMacroCreateView *editor = page->macroCreateView;
    MacroDataModel m = macro(QStringLiteral("Modes"), false, 0);
    m.macroRepeatType = 3;
    MacroDataManager::shared().saveMacros({m}, kTamskMacros);
    KeyboardCallbacks::macroEditorHandler(false, 0, false);
    settle(1000);
    ASSERT_TRUE(editor->isVisibleTo(page));
    EXPECT_TRUE(editor->tipLb->isVisibleTo(editor));
    EXPECT_EQ(SNorrowMacroCreateView::executionModeKeys(),
              (QStringList{QStringLiteral("单击启停"), QStringLiteral("长按执行"), QStringLiteral("单次执行"),
                           QStringLiteral("单击重播")}));
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        editor->selectExecutionMode(mode);
        EXPECT_EQ(editor->macrobasicInfo.macroRepeatType, mode);
        EXPECT_EQ(editor->tipLb->isVisibleTo(editor), mode >= 2);
    }
    editor->selectExecutionMode(1);
    editor->saveClicked();
    settle(1000);
    ASSERT_EQ(MacroDataManager::shared().macros(kTamskMacros).size(), 1);
    EXPECT_EQ(MacroDataManager::shared().macros(kTamskMacros).first().macroRepeatType, 1);
}

// Recording from the keyboard's own key reports on the Tamsk hub: A down,
// B down, A up gives A down, the time to B's press, B down, the time A was
// held, A up. A repaint while recording leaves the reports on; stopping
// switches them off.
TEST_F(TamskFunctionPageMacros, RecordingAThenBThenReleasingAGivesFiveSteps)
{
    SNorrowKBFunctionVC *page = openPage(STamskConfigVC::newTamskProfile(QStringLiteral("Work")));
    ASSERT_NE(page, nullptr);
    SNorrowMacroCreateView *editor = page->macroCreateView;
    KeyboardCallbacks::macroEditorHandler(true, 0, false);
    answerDialog(page, QStringLiteral("Keys"));
    settle(1000);
    ASSERT_TRUE(editor->isVisibleTo(page));
    EXPECT_FALSE(keyboard->keyReportsOn());
    // The keys are the keyboard's, not the computer's: the hint says so
    // before and while recording, until the first step.
    EXPECT_TRUE(editor->showLb->isVisibleTo(editor));
    EXPECT_EQ(editor->showLb->text(), QStringLiteral("Click Record, then press the keys on the Tamsk keyboard"));
    editor->recordToggled();
    settle(1000);
    ASSERT_TRUE(keyboard->keyReportsOn());
    EXPECT_TRUE(editor->showLb->isVisibleTo(editor));
    EXPECT_EQ(editor->showLb->text(), QStringLiteral("Press the keys on the Tamsk keyboard"));
    keyboard->clearRecorded();
    editor->repaint();
    QCoreApplication::processEvents();
    settle(1000);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_TRUE(keyboard->keyReportsOn());

    const PavlinType edition = KeyBoardType::shared().type;
    const int a = 12, b = 13;
    const auto keyA = SNorrowMacroCreateView::keyStepFor(a, edition);
    const auto keyB = SNorrowMacroCreateView::keyStepFor(b, edition);
    ASSERT_EQ(keyA.first, quint8(KeyConfig::k_A));
    ASSERT_EQ(keyB.first, quint8(KeyConfig::k_B));
    const auto keys = [&](std::initializer_list<int> down) {
        QByteArray bitmap(17, '\0');
        for (int k : down)
            bitmap[k / 8] = char(quint8(bitmap[k / 8]) | (1 << (k % 8)));
        keyboard->sendKeyReport(bitmap);
        settle(10);
    };
    keys({});
    scheduler.advance(100);
    keys({a});
    scheduler.advance(70);
    keys({a, b});
    scheduler.advance(90);
    keys({b});
    const auto step = [](PavlinKeyStatusEnum state, const std::pair<quint8, QString> &key) {
        return PavlinMacroKeyModel{state, key.first, 0, key.second};
    };
    EXPECT_EQ(editor->items,
              (QList<PavlinMacroKeyModel>{step(PavlinKeyStatusEnum::KeyDown, keyA), PavlinMacroKeyModel::delay("70"),
                                          step(PavlinKeyStatusEnum::KeyDown, keyB), PavlinMacroKeyModel::delay("160"),
                                          step(PavlinKeyStatusEnum::KeyUp, keyA)}));
    EXPECT_FALSE(editor->showLb->isVisibleTo(editor));
    editor->recordToggled();
    settle(1000);
    EXPECT_FALSE(keyboard->keyReportsOn());
}

// Saving an edited macro the keyboard holds: an accessory key selected
// rewrites it and closes the editor just as a keyboard key does; a chunk
// the keyboard refuses is told, the keyboard's own record is written back
// (erased again first) and the editor closes; a selected key the
// Tamsk layout does not place is told before anything is erased. The save
// itself leaves the key reports alone -- the open editor keeps them off --
// and closing the editor turns them on again (08 00 from the editor, 08 01
// from the page); a refused erase is told and leaves the editor open, and
// leaving it then does the same.
TEST_F(TamskFunctionPageMacros, SavingAnOpenMacroEndsInAClosedEditorAndSaysWhatFailed)
{
    struct Case {
        const char *name;
        bool accessory;
        int keyIndex;
        quint8 refused; // the command the keyboard refuses, 0 none
        bool erased;
        bool written;
        bool closes;
        const char *stream;
    };
    const int a = indexOf(KeyConfig::k_A);
    const Case cases[] = {
        {"accessory key", true, a, 0, true, true, true,
         "050000000000000000080000 06 07 0800000000000000 0801000000000000"},
        // The slot is erased again for the keyboard's own record, which
        // this keyboard refuses too.
        {"chunk refused", false, a, 0x06, true, false, true,
         "050000000000000000080000 06 050000000000000000080000 06 0800000000000000 0801000000000000"},
        {"key not placed", false, 8, 0, false, false, true, "0800000000000000 0801000000000000"},
        {"erase refused", false, a, 0x05, true, false, false, "050000000000000000080000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        toasts.clear();
        const MacroDataModel held = macro(QStringLiteral("Held"), true, 2048);
        MacroDataManager::shared().saveMacros({held}, kTamskMacros);
        SNorrowKBFunctionVC *page = openPage(boundProfile(held));
        ASSERT_NE(page, nullptr);
        KData::shared().keyCode = c.keyIndex;
        QUORL_KEYBOARD_MAPPING_INFO record;
        record.keyboard_mappings[1] = {1, 2048, 4};
        KSaveKeyData::shared().quorlKeyInfo = {c.accessory, 1, 2, record};
        SNorrowMacroCreateView *editor = page->macroCreateView;
        KeyboardCallbacks::macroEditorHandler(false, 0, false);
        settle(1000);
        ASSERT_TRUE(editor->isVisibleTo(page));
        ASSERT_FALSE(keyboard->keyReportsOn());
        QSignalSpy closed(editor, &SNorrowMacroCreateView::closed);
        keyboard->clearRecorded();
        if (c.refused)
            keyboard->failCommand(c.refused);
        editor->items = macro(QStringLiteral("Held"), true, 2048, 3).pavlinDatas;
        editor->saveClicked();
        settle(5000);
        if (c.refused)
            keyboard->failCommand(c.refused, false);

        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        EXPECT_EQ(reportStream(keyboard), c.stream);
        EXPECT_EQ(keyboard->keyReportsOn(), c.closes);
        EXPECT_EQ(erases().contains(hexOf("050000000000000000080000")), c.erased);
        const auto stored = MacroDataManager::shared().macros(kTamskMacros);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().pavlinDatas.size(), 6); // the store takes the edit in every case
        const auto onKeyboard = SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(2048, 1024), 2048);
        if (c.written) {
            ASSERT_TRUE(onKeyboard);
            EXPECT_EQ(onKeyboard->pavlinDatas.size(), 6);
            EXPECT_TRUE(toasts.isEmpty());
        } else {
            EXPECT_EQ(toasts, QStringList{L(QStringLiteral("宏写入键盘失败"))});
        }
        if (!c.erased || c.refused == 0x05) {
            ASSERT_TRUE(onKeyboard); // the keyboard keeps what it had
            EXPECT_EQ(onKeyboard->pavlinDatas.size(), 2);
        }
        if (!c.closes) {
            editor->backClicked();
            settle();
            EXPECT_EQ(reportStream(keyboard), std::string(c.stream) + " 0800000000000000 0801000000000000");
            EXPECT_TRUE(keyboard->keyReportsOn());
        }
        EXPECT_TRUE(allBehindTheCablePrefix());
    }
}

} // namespace
