#pragma once

// The screenshot fixture with the ways a user opens each family's pages:
// the pages a card's buttons open and the function pages behind the first
// row of a profile page, in the smallest window, every family shown.

#include "Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "emulator/DeviceEmulators.h"
#include "keyboard/KeyboardRecords.h"
#include "kit/BaseVC.h"
#include "kit/KTextButtons.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include <QTest>

#include <functional>

// A keyboard that holds a profile, which its profile page lists (the
// SNorrow's, the Pavlin's and the Trevel's emulators); another device is
// left as it is.
inline void holdKeyboardProfile(EmulatedDevice *d, DeviceType kind)
{
    KeyboardMappingInfo held;
    held.flag = KeyboardMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Gaming"), KeyboardMappingInfo::nameSize);
    if (auto *snorrow = qobject_cast<EmulatedSNorrowKeyboard *>(d); snorrow && kind == DeviceType::S_NorrowKeyBoard)
        snorrow->setConfigBlock(held.toBytes());
    else if (auto *pavlin = dynamic_cast<EmulatedPavlinFlashKeyboard *>(d))
        pavlin->setConfigBlock(held.toBytes());
    else if (auto *trevel = qobject_cast<EmulatedTrevelKeyboard *>(d))
        trevel->setConfigBlock(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Game")).toBytes());
}

// Clicks the profile row whose function page the user opens: a keyboard's
// or a mouse's current profile, a controller's second slot.
inline void openProfileRow(BaseVC *profiles)
{
    if (auto *corvat = qobject_cast<CorvatConfigVC *>(profiles))
        corvat->currentRowClicked(true, 1);
    else if (auto *gassin = qobject_cast<SGassinConfigVC *>(profiles))
        gassin->currentRowClicked(true, 1);
    else if (auto *xbox = qobject_cast<PlinketXboxConfigVC *>(profiles))
        xbox->currentTbView->clickHandle(1, 0, {}, 0);
    else if (auto *snorrow = qobject_cast<SNorrowKBConfigVC *>(profiles))
        QTest::mouseClick(snorrow->currentTbView->leftCell(0), Qt::LeftButton);
    else if (auto *trevel = qobject_cast<KeyBoardTrevelConfigVC *>(profiles))
        trevel->currentTbView->leftCell(0)->clickHandle();
    else if (auto *keyboard = qobject_cast<KeyboardProfilePage *>(profiles))
        keyboard->handleCurrentTableClick(true, 0, {}, 0);
}

class ShellPages : public Screenshots
{
protected:
    void SetUp() override
    {
        Screenshots::SetUp();
        ModelRegistry::registerPages();
        h->showHiddenDevices();
        h->window()->resize(1024, 640);
        h->settle();
    }
    void TearDown() override
    {
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
        GamepadManager::shared().currentKey = KeyMap::K_N;
        Screenshots::TearDown();
    }

    // Back to the home page, page after page.
    void closeAll()
    {
        for (int depth = 0; depth < 6; ++depth) {
            BaseVC *p = shownPage();
            if (!p || p == home())
                return;
            p->dismiss();
            h->settle(2000);
        }
    }

    // The buttons of a card.
    static QList<KTextImgButton *RootConfigView::*> cardButtons()
    {
        return {&RootConfigView::configBtn, &RootConfigView::configBtn1, &RootConfigView::upgradeBtn,
                &RootConfigView::setBtn};
    }

    // The page a card's button opens (null when the card shows no such
    // button); `before` runs just before the click.
    BaseVC *fromCard(DeviceType kind, KTextImgButton *RootConfigView::*button, const std::function<void()> &before = {},
                     qint64 settleMs = 5000)
    {
        if (!h->showOnCarousel(kind) || !home()->configView)
            return nullptr;
        KTextImgButton *b = home()->configView->*button;
        if (!b || !b->isVisible())
            return nullptr;
        if (before)
            before();
        QTest::mouseClick(b, Qt::LeftButton);
        h->settle(settleMs);
        return shownPage();
    }

    // Every emulated device plugged alone in turn, and for each card it
    // shows each of the card's buttons handed to `visit`; the device is
    // unplugged after.
    using CardButtonVisit = std::function<void(EmulatedDevice *d, const QString &name, DeviceType kind,
                                               KTextImgButton *RootConfigView::*button)>;
    void forEveryCardButton(const CardButtonVisit &visit)
    {
        for (const QString &emulator : DeviceEmulators::names()) {
            SCOPED_TRACE(emulator.toStdString());
            EmulatedDevice *d = h->makeDevice(emulator);
            ASSERT_NE(d, nullptr);
            h->plug(d);
            h->settle(3000);
            for (DeviceType kind : h->carousel())
                for (auto button : cardButtons())
                    visit(d, emulator + QStringLiteral("-") + deviceTypeName(kind), kind, button);
            d->setSilent(false);
            closeAndUnplug(d);
        }
    }

    // A family's function page, behind the first row of its profile page.
    struct FunctionPageCase {
        const char *emulator;
        DeviceType kind;
        KTextImgButton *RootConfigView::*button;
    };
    static QList<FunctionPageCase> functionPageCases()
    {
        return {
            {"corvat", DeviceType::Corvat, &RootConfigView::configBtn},
            {"sgassin", DeviceType::S_Gassin, &RootConfigView::configBtn},
            {"plinket", DeviceType::S_Plinket, &RootConfigView::configBtn},
            {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, &RootConfigView::configBtn1},
            {"trevel-keyboard", DeviceType::S_TrevelKeyboard, &RootConfigView::configBtn},
            {"pavlin-keyboard", DeviceType::PavlinKeyBoard, &RootConfigView::configBtn},
            {"mouse", DeviceType::Mouse, &RootConfigView::configBtn},
            {"tamsk-mouse", DeviceType::S_TamskMouse, &RootConfigView::configBtn},
        };
    }

    // The case's device, made and plugged; a keyboard holds a profile,
    // which its profile page lists.
    EmulatedDevice *plugFor(const FunctionPageCase &c)
    {
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        if (!d)
            return nullptr;
        holdKeyboardProfile(d, c.kind);
        h->plug(d);
        h->settle(3000);
        return d;
    }

    // Back home, the device unplugged.
    void closeAndUnplug(EmulatedDevice *d)
    {
        closeAll();
        h->unplug(d);
        h->settle();
        GamepadManager::shared().currentPlatform = GamepadMode::none;
    }

    // The case's function page, opened from the home page (null when the
    // profile row opened none).
    BaseVC *openFunctionPage(const FunctionPageCase &c)
    {
        BaseVC *profiles = fromCard(c.kind, c.button);
        if (!profiles)
            return nullptr;
        // The controllers' second slot, in the platform they show it in.
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        openProfileRow(profiles);
        h->settle(3000);
        BaseVC *function = shownPage();
        EXPECT_NE(function, profiles) << "the first profile row opened no function page";
        return function == profiles ? nullptr : function;
    }
};
