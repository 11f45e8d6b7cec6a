/*
 * Runs a fresh emulated keyboard on a shared test hub for every test. Tests create pages by their
 * registered name, the fixture owns those pages, and the helpers read back what the pages sent
 * from the reports the emulator recorded. The macro store, accessory records and page callbacks
 * are shared by the whole process, so they are cleared around each test. The static builders
 * supply macros and an accessory block for tests to load.
 */
#pragma once

// The Tamsk keyboard's pages on the real hub with the emulated Tamsk
// keyboard: the pages registered, the Tamsk macro store and accessory
// records empty, the keyboard's own profile edited (isNeedSync).

#include "models/tamsk/tests/TamskHubFixture.h"
#include "support/KeyboardProfileFixture.h"

#include "device/GlobalTool.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/KOpenConfigView.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/PageFactory.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"
#include "keyboard/views/AccessoryTile.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImgAndTitleButton.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/STamskPages.h"

#include <QApplication>
#include <QSignalSpy>

#include <memory>
#include <optional>
#include <vector>

inline constexpr auto kTamskMacros = MacroDeviceType::STamskKb;

class TamskKeyboardPages : public KeyboardProfileFixture<TamskHubTest, &KeyboardProfileStore::sTamsk>
{
protected:
    void SetUp() override
    {
        KeyboardProfileFixture::SetUp();
        testHub.setShared();
        // open() finds pages by name, so both registrations have to come before any test body.
        STamskPages::registerPages();
        STamskConfigVC::registerPage();
        MacroDataManager::shared().saveMacros({}, kTamskMacros);
        SNorrowKBManager::shared().quorlkeyData.clear();
        KSaveKeyData::shared().isNeedSync = true;
        keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    }
    void TearDown() override
    {
        // Pages go while the hub is still shared; left to the member's own destructor, they would
        // go only after TearDown had finished.
        pages.clear();
        MacroDataManager::shared().saveMacros({}, kTamskMacros);
        SNorrowKBManager::shared().quorlkeyData.clear();
        // These handlers are static and outlast the pages, so one left set could call into a
        // deleted page.
        KeyboardCallbacks::macroEditorHandler = nullptr;
        KeyboardCallbacks::functionPageRefreshHandler = nullptr;
        KeyboardCallbacks::refreshKeyPicture = {};
        TestHub::clearShared();
        KeyboardProfileFixture::TearDown();
    }

    template <typename Page>
    Page *open(const QString &name)
    {
        auto *page = qobject_cast<Page *>(PageFactory::create(name));
        // ASSERT_NE can't be used in a function that returns a value, so a failure here returns
        // null and the caller has to check for it.
        EXPECT_NE(page, nullptr) << name.toStdString();
        if (!page)
            return nullptr;
        // The returned pointer is borrowed and dies at pages.clear(), which some tests call midway
        // to drop a page while its request is still out.
        pages.emplace_back(page);
        page->resize(1100, 720);
        return page;
    }
    // The function page on `profile`, shown, its appearance reads ended;
    // with `tab` chosen on its tab bar.
    SNorrowKBFunctionVC *openFunctionPage(const KeyboardMappingInfo &profile,
                                          std::optional<FunctionType> tab = std::nullopt)
    {
        auto *page = open<SNorrowKBFunctionVC>(QStringLiteral("STamskFunctionVC"));
        if (!page)
            return nullptr;
        page->setConfigModel(profile);
        show(page);
        // The tab is chosen after show() has settled, so its commands follow the appearance reads;
        // without `tab` the page keeps its initial one.
        if (tab) {
            page->topView->selecHandle(*tab);
            settle(2000);
        }
        return page;
    }
    void show(QWidget *page)
    {
        page->show();
        QApplication::processEvents();
        settle();
    }

    // The commands sent, in order, repeats of one command folded.
    std::vector<int> commands() const
    {
        std::vector<int> out;
        for (const PavlinHeader &h : headersOf(keyboard))
            if (out.empty() || out.back() != h.cmd)
                out.push_back(h.cmd);
        return out;
    }
    // The parameter of each 0x08 command, unfolded: 1 turns key reports on, 0 off. Transfers are
    // bracketed by off and on, so tests look at the last value.
    std::vector<int> keyReports() const
    {
        std::vector<int> out;
        for (const PavlinHeader &h : headersOf(keyboard))
            if (h.cmd == 0x08)
                out.push_back(h.cmdParams);
        return out;
    }
    // `slot` is a byte offset in the keyboard's macro area. Each pair adds a press and a release,
    // so 7 pairs make 14 steps.
    static MacroDataModel macro(const QString &name, bool open, qint64 slot, int pairs = 1)
    {
        MacroDataModel m;
        m.name = name;
        for (int i = 0; i < pairs; ++i) {
            m.pavlinDatas.append({PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")});
            m.pavlinDatas.append({PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")});
        }
        m.timeGap = QStringLiteral("30");
        m.countForloop = QStringLiteral("1");
        m.isOpen = open;
        m.mapping = slot;
        return m;
    }
    // A Quorl block with one paired accessory in record 0 whose first key
    // carries an assignment.
    static QByteArray oneAccessory()
    {
        // Eight records of 64 bytes; each replace below puts in as many bytes as it takes out, so
        // the offsets hold.
        QByteArray block(512, '\0');
        // Bytes 4 to 7 hold the identifier, low byte first: 44 33 22 11 reads as 0x11223344.
        block.replace(0, 8, QByteArray::fromHex("0209202044332211"));
        block[12] = 1;
        block[13] = 4;
        block[14] = 1;
        // Key assignments fill bytes 16 to 63 of a record; this one must be non-zero for the reset
        // tests to see it cleared.
        block.replace(16, 12, QByteArray::fromHex("000000000400000001000000"));
        return block;
    }
    static QByteArray hexOf(const char *text) { return QByteArray::fromHex(text); }

    EmulatedSNorrowKeyboard *keyboard = nullptr;
    std::vector<std::unique_ptr<QWidget>> pages;
};
