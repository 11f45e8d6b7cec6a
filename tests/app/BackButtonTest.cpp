// Every page with a back button, opened as the user opens it, in the
// smallest window and drawn at 100 % and at 150 %: a click where the
// button's word is drawn, and one where its chevron is drawn, reaches the
// button (nothing lies over it) and goes back.

#include "Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "emulator/DeviceEmulators.h"
#include "keyboard/KeyboardRecords.h"
#include "kit/BaseButton.h"
#include "kit/BaseVC.h"
#include "kit/KTextButtons.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/mouse/MouseConfigVC.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "device/GlobalTool.h"
#include "device/GamepadManager.h"
#include "device/KData.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// A back button and the two places on it a user aims at.
struct BackParts {
    QWidget *button = nullptr;
    QWidget *word = nullptr;
    QWidget *chevron = nullptr; // none on a plain push button
};

bool backTitle(const QString &text)
{
    const QString t = text.trimmed();
    return t == L(QStringLiteral("返回")) || t == L(QStringLiteral("主页")) || t == L(QStringLiteral("app.back"));
}

// The back button of the page shown: a back button made for it (the one
// made last lies on top: a chooser's over its page's), else a push button
// or a kit button titled so (a button of the page's content that says
// "Back", a mouse button's job, is none).
std::optional<BackParts> backButtonOf(BaseVC *page)
{
    const QList<KBackTextImgButton *> backs = page->findChildren<KBackTextImgButton *>();
    for (auto it = backs.rbegin(); it != backs.rend(); ++it)
        if ((*it)->isVisible() && backTitle((*it)->textField->text()))
            return BackParts{*it, (*it)->textField, (*it)->imageView};
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->isVisible() && backTitle(b->text()))
            return BackParts{b, b, nullptr};
    for (KTitleButton *b : page->findChildren<KTitleButton *>())
        if (b->isVisible() && backTitle(b->textField->text()))
            return BackParts{b, b->textField, nullptr};
    return std::nullopt;
}

// The centre of what `part` draws in `grab` (the window drawn at `scale`),
// in the window's points: the box of the pixels inside the part that
// differ from its corner (the ground it is drawn on). None when it draws
// nothing there.
std::optional<QPoint> drawnCentre(const QImage &grab, double scale, QWidget *window, QWidget *part)
{
    const QRect r(part->mapTo(window, QPoint(0, 0)), part->size());
    const QRect px(QPoint(int(r.left() * scale), int(r.top() * scale)),
                   QPoint(int((r.right() + 1) * scale) - 1, int((r.bottom() + 1) * scale) - 1));
    const QRect inside = px.intersected(grab.rect());
    if (inside.isEmpty())
        return std::nullopt;
    const QRgb ground = grab.pixel(inside.topLeft());
    QRect box;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = grab.pixel(x, y);
            if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground))
                    + std::abs(qBlue(c) - qBlue(ground))
                > 90)
                box |= QRect(x, y, 1, 1);
        }
    if (box.isEmpty())
        return std::nullopt;
    const QPointF centre = QRectF(box).center() / scale;
    return QPoint(int(centre.x()), int(centre.y()));
}

} // namespace

class BackButtons : public Screenshots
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

    // Opens the page with `open` (from the home page) for each place and
    // scale, clicks there and checks that the click reached the back button
    // and the page went back. False when `open` showed no page with a back
    // button.
    bool checkBackButton(const std::function<BaseVC *()> &open, const QString &name)
    {
        struct Aim {
            const char *part;
            double scale;
        };
        const Aim aims[] = {{"word", 1.0}, {"chevron", 1.0}, {"word", 1.5}, {"chevron", 1.5}};
        bool found = false;
        for (const Aim &aim : aims) {
            SCOPED_TRACE(name.toStdString() + ", the " + aim.part + " at " + std::to_string(int(aim.scale * 100)) + " %");
            closeAll();
            BaseVC *page = open();
            if (!page || page == home())
                return found;
            const std::optional<BackParts> back = backButtonOf(page);
            if (!back)
                return found;
            found = true;
            QWidget *part = std::string(aim.part) == "word" ? back->word : back->chevron;
            if (!part)
                continue;
            QWidget *window = h->window();
            const QImage grab = grabAt(window, aim.scale);
            const std::optional<QPoint> at = drawnCentre(grab, aim.scale, window, part);
            if (!at) {
                ADD_FAILURE() << "the back button's " << aim.part << " is not drawn";
                continue;
            }
            QWidget *hit = window->childAt(*at);
            if (!hit || (hit != back->button && !back->button->isAncestorOf(hit))) {
                ADD_FAILURE() << "a click at " << at->x() << "," << at->y() << " reaches "
                              << (hit ? hit->metaObject()->className() : "nothing") << " ("
                              << (hit ? hit->objectName().toStdString() : std::string()) << "), not the back button";
                continue;
            }
            QPointer<BaseVC> shown(page);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, *at));
            h->settle(2000);
            EXPECT_TRUE(shown.isNull() || shownPage() != shown.data() || !shown->isVisible()) << "the page stayed";
        }
        closeAll();
        return found;
    }

    // The page a card's button opens.
    BaseVC *fromCard(DeviceType kind, KTextImgButton *RootConfigView::*button)
    {
        if (!h->showOnCarousel(kind) || !home()->configView)
            return nullptr;
        KTextImgButton *b = home()->configView->*button;
        if (!b || !b->isVisible())
            return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        h->settle(5000);
        return shownPage();
    }
};

// Every page a card's button opens, for every emulated device: the profile
// pages, the firmware pages, the settings and the other pages of a card.
TEST_P(BackButtons, EveryCardPageGoesBackFromItsWordAndItsChevron)
{
    KTextImgButton *RootConfigView::*buttons[] = {&RootConfigView::configBtn, &RootConfigView::configBtn1,
                                                  &RootConfigView::upgradeBtn, &RootConfigView::setBtn};
    int pages = 0;
    for (const QString &emulator : DeviceEmulators::names()) {
        SCOPED_TRACE(emulator.toStdString());
        EmulatedDevice *d = h->makeDevice(emulator);
        ASSERT_NE(d, nullptr);
        h->plug(d);
        h->settle(3000);
        for (DeviceType kind : h->carousel())
            for (auto button : buttons) {
                const QString name = emulator + QStringLiteral(" ") + deviceTypeName(kind);
                if (checkBackButton([&] { return fromCard(kind, button); }, name))
                    ++pages;
            }
        closeAll();
        h->unplug(d);
        h->settle();
    }
    EXPECT_GT(pages, 0);
}

// The function pages, opened from the first profile row of the profile
// page.
TEST_P(BackButtons, EveryFunctionPageGoesBackFromItsWordAndItsChevron)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        KTextImgButton *RootConfigView::*button;
    };
    const Case cases[] = {
        {"corvat", DeviceType::Corvat, &RootConfigView::configBtn},
        {"sgassin", DeviceType::S_Gassin, &RootConfigView::configBtn},
        {"plinket", DeviceType::S_Plinket, &RootConfigView::configBtn},
        {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, &RootConfigView::configBtn1},
        {"trevel-keyboard", DeviceType::S_TrevelKeyboard, &RootConfigView::configBtn},
        {"pavlin-keyboard", DeviceType::PavlinKeyBoard, &RootConfigView::configBtn},
        {"mouse", DeviceType::Mouse, &RootConfigView::configBtn},
        {"tamsk-mouse", DeviceType::S_TamskMouse, &RootConfigView::configBtn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        ASSERT_NE(d, nullptr);
        // The keyboards hold a profile, which their profile page lists.
        KeyboardMappingInfo held;
        held.flag = KeyboardMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Gaming"), KeyboardMappingInfo::nameSize);
        if (auto *snorrow = qobject_cast<EmulatedSNorrowKeyboard *>(d); snorrow && c.kind == DeviceType::S_NorrowKeyBoard)
            snorrow->setConfigBlock(held.toBytes());
        else if (auto *pavlin = dynamic_cast<EmulatedPavlinFlashKeyboard *>(d))
            pavlin->setConfigBlock(held.toBytes());
        else if (auto *trevel = qobject_cast<EmulatedTrevelKeyboard *>(d))
            trevel->setConfigBlock(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("Game")).toBytes());
        h->plug(d);
        h->settle(3000);
        const auto open = [&]() -> BaseVC * {
            BaseVC *profiles = fromCard(c.kind, c.button);
            if (!profiles)
                return nullptr;
            // The controllers' second slot, in the platform they show it in.
            GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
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
            h->settle(3000);
            BaseVC *function = shownPage();
            EXPECT_NE(function, profiles) << "the first profile row opened no function page";
            return function == profiles ? nullptr : function;
        };
        EXPECT_TRUE(checkBackButton(open, QString::fromLatin1(c.emulator))) << "no back button found";
        closeAll();
        h->unplug(d);
        h->settle();
        GamepadManager::shared().currentPlatform = GamepadMode::none;
    }
    KSaveKeyData::shared().isNeedSync = true;
    GamepadManager::shared().controlNeedStop = false;
    GamepadManager::shared().currentKey = KeyMap::K_N;
}

INSTANTIATE_TEST_SUITE_P(Languages, BackButtons, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == 'e' ? "English" : "Chinese");
                         });
