// A Pavlin keyboard of each edition connects through the running shell: the
// home page asks its status and sets the edition from it; the card shows
// the edition's title and picture, its profile page opens the function page
// the edition needs, with the edition's layout table, and its light area is
// read at the edition's size; its per-key light grid draws the edition's
// keys apart with whole legends. On the French edition a colour given to a key
// on the per-key light grid lands on that key's LED and is shown on it.

#include "kit/KeyPictureButtons.h"
#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "app/ShellHarness.h"
#include "support/TestSupport.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "app/MainWindow.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyboardColourBlock.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightKeyGrid.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KImageButtons.h"
#include "support/KeyPictureChecks.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QTest>

namespace {

class PavlinEditionAtConnect : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        KeyboardProfileStore::pavlin().saveConfigs({});
        // Whatever an earlier test left: the connect must set it.
        KeyBoardType::shared().configure(0);
        KSaveKeyData::shared().keyboardConfig.reset();
        start();
    }
    // A freshly launched shell.
    void start()
    {
        h.reset();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        KeyBoardType::shared().configure(0);
        VirtualTimeTest::TearDown();
    }

    // Plugs the emulator with one stored profile and shows its card.
    EmulatedPavlinFlashKeyboard *connect(const QString &emulator)
    {
        auto *keyboard = dynamic_cast<EmulatedPavlinFlashKeyboard *>(h->makeDevice(emulator));
        if (!keyboard)
            return nullptr;
        KeyboardMappingInfo onKeyboard;
        onKeyboard.flag = KeyboardMappingInfo::storedFlag;
        onKeyboard.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Gaming"), 32);
        keyboard->setConfigBlock(onKeyboard.toBytes());
        h->plug(keyboard);
        h->settle(2000);
        if (!h->showOnCarousel(DeviceType::PavlinKeyBoard))
            return nullptr;
        h->settle(1000);
        return keyboard;
    }

    // The function page's light tab, its per-key half shown: the grid.
    LightKeyGrid *showCustomLight(PavlinFunctionVC *function)
    {
        QTest::mouseClick(function->topView->button(FunctionType::light), Qt::LeftButton);
        h->settle(1000);
        function->lightView->lightView()->customTabPressed();
        h->settle(2000);
        return function->lightView->singlelightView()->grid();
    }
    // The grid's keys apart with whole legends in the smallest and a large
    // window.
    void expectGridApartInSmallAndLargeWindows(LightKeyGrid *grid)
    {
        for (QSize window : {QSize(1024, 640), QSize(1920, 1080)}) {
            SCOPED_TRACE(testing::Message() << window.width() << "x" << window.height());
            h->window()->resize(window);
            h->settle(100);
            ASSERT_TRUE(grid->isVisible());
            keypicturechecks::expectKeysApartWithWholeLegends(*grid);
        }
    }

    std::unique_ptr<ShellHarness> h;
};

TEST_F(PavlinEditionAtConnect, EachEditionSetsCardPageLayoutAndLightArea)
{
    struct Case {
        const char *emulator;
        PavlinType edition;
        const char *titleKey;
        const char *image;
        bool ukPage;
        KeyLayoutTable table;
        int lightArea;
    } cases[] = {
        {"pavlin-keyboard", PavlinType::K_Xbox, "Pavlin Tarvo 机械键盘（Xbox 版）", "pavlin_kb_main", false,
         KeyLayoutTable::Standard, 283},
        {"pavlin-keyboard-uk", PavlinType::K_UK, "Pavlin Tarvo 机械键盘（Xbox-UK 版）", "pavlin_kb_uk", true,
         KeyLayoutTable::UK, 286},
        {"pavlin-keyboard-fr", PavlinType::K_France, "Pavlin Tarvo 机械键盘（Xbox-FR 版）", "france", true,
         KeyLayoutTable::French, 286},
        {"pavlin-keyboard-es", PavlinType::K_Spain, "Pavlin Tarvo 机械键盘（Xbox-ES 版）", "spanlish", true,
         KeyLayoutTable::Spanish, 286},
        {"pavlin-keyboard-de", PavlinType::K_Germany, "Pavlin Tarvo 机械键盘（Xbox-DE 版）", "pavlin_kb_de", true,
         KeyLayoutTable::German, 286},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        start();
        // Start from another edition so that the connect is what sets it.
        KeyBoardType::shared().configure(c.edition == PavlinType::K_Xbox ? 6 : 0);
        EmulatedPavlinFlashKeyboard *keyboard = connect(QString::fromLatin1(c.emulator));
        ASSERT_NE(keyboard, nullptr);

        EXPECT_EQ(KeyBoardType::shared().type, c.edition);
        ASSERT_TRUE(KSaveKeyData::shared().keyboardConfig.has_value());
        EXPECT_EQ(KSaveKeyData::shared().keyboardConfig->version, 123u);
        EXPECT_EQ(h->home()->titleLb->text(), Localizer::instance()->text(QString::fromUtf8(c.titleKey)));
        EXPECT_EQ(h->home()->keyImg->imageName(), QString::fromLatin1(c.image));

        // The light area at the edition's size, through the running hub.
        KeyboardColourBlock colours(DeviceHub::shared());
        std::optional<QByteArray> read;
        ASSERT_TRUE(colours.readBlock(KeyBoardType::shared().type,
                                      [&read](const std::optional<QByteArray> &block, const QString &) { read = block; }));
        h->settle(2000);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), c.lightArea);

        h->home()->configClicked();
        h->settle(2000);
        auto *profiles = qobject_cast<PavlinConfigVC *>(h->home()->currentChildViewController.data());
        ASSERT_NE(profiles, nullptr);
        ASSERT_EQ(profiles->currentRows.size(), 1);
        profiles->handleCurrentTableClick(true, 0, {}, 0);
        h->settle(100);
        auto *function = qobject_cast<PavlinFunctionVC *>(profiles->currentChildViewController.data());
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->isUK(), c.ukPage);
        EXPECT_EQ(function->objectName(),
                  c.ukPage ? QStringLiteral("UKPavlinFunctionVC") : QStringLiteral("PavlinFunctionVC"));
        EXPECT_EQ(dynamic_cast<UKFunctionDownView *>(function->dwonView) != nullptr, c.ukPage);
        EXPECT_EQ(function->dwonView->layoutTable(), c.table);

        // The per-key light grid in the edition's layout.
        LightKeyGrid *grid = showCustomLight(function);
        EXPECT_EQ(grid->layoutTable(), c.table);
        expectGridApartInSmallAndLargeWindows(grid);
    }
}

TEST_F(PavlinEditionAtConnect, TheKeyboardThroughItsReceiverSetsTheEditionToo)
{
    auto *receiver = dynamic_cast<EmulatedPavlinFlashKeyboard *>(h->makeDevice(QStringLiteral("pavlin-receiver-linked")));
    ASSERT_NE(receiver, nullptr);
    QByteArray status = QByteArray::fromHex("647B00000006"); // French edition
    receiver->setVersionRecords(status, QByteArray::fromHex("646900000001"));
    KeyBoardType::shared().configure(0);
    h->plug(receiver);
    h->settle(3000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::PavlinKeyBoard));
    h->settle(1000);
    EXPECT_EQ(KeyBoardType::shared().type, PavlinType::K_France);
    EXPECT_EQ(h->home()->keyImg->imageName(), QStringLiteral("france"));
}

TEST_F(PavlinEditionAtConnect, AShortOrMissingStatusLeavesTheEdition)
{
    KeyBoardType::shared().configure(6);
    auto *keyboard = dynamic_cast<EmulatedPavlinFlashKeyboard *>(h->makeDevice(QStringLiteral("pavlin-keyboard")));
    ASSERT_NE(keyboard, nullptr);
    keyboard->ignoreCommand(0x0A);
    h->plug(keyboard);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::PavlinKeyBoard));
    h->settle(DeviceHubPort::answerTimeoutMs + 1000);
    EXPECT_EQ(KeyBoardType::shared().type, PavlinType::K_France);
    EXPECT_FALSE(KSaveKeyData::shared().keyboardConfig.has_value());
}

// The French keyboard has M in the home row, where the UK keyboard has ";"
// (and ";" where the UK has M). M is chosen on the light grid and given a
// colour: the keyboard's LED under M (the slot right of L) holds it, the
// grid shows it on M and on no other key, also after the page is left and
// opened again.
TEST_F(PavlinEditionAtConnect, FrenchGridColoursTheLedUnderTheKey)
{
    EmulatedPavlinFlashKeyboard *keyboard = connect(QStringLiteral("pavlin-keyboard-fr"));
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(KeyBoardType::shared().type, PavlinType::K_France);
    // The keyboard holds a per-key theme, every LED unlit.
    LEDCustomTheme theme;
    theme.brightness = 255;
    theme.colorFlag = 1;
    theme.type = 1;
    theme.isDone = 1;
    keyboard->setColourBlock(theme.toBytes(PavlinType::K_France));
    const QByteArray unlit = keyboard->colourBlock();

    const auto openLight = [&]() -> PavlinFunctionVC * {
        h->home()->configClicked();
        h->settle(2000);
        auto *profiles = qobject_cast<PavlinConfigVC *>(h->home()->currentChildViewController.data());
        if (!profiles || profiles->currentRows.size() != 1)
            return nullptr;
        profiles->handleCurrentTableClick(true, 0, {}, 0);
        h->settle(100);
        auto *function = qobject_cast<PavlinFunctionVC *>(profiles->currentChildViewController.data());
        if (!function)
            return nullptr;
        showCustomLight(function);
        return function;
    };
    PavlinFunctionVC *function = openLight();
    ASSERT_NE(function, nullptr);
    KeyboardLightView *custom = function->lightView->singlelightView();
    LightKeyGrid *grid = custom->grid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_TRUE(custom->canApply());
    EXPECT_EQ(grid->layoutTable(), KeyLayoutTable::French);


    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->keyRect(KeyConfig::k_M).center().toPoint());
    ASSERT_EQ(grid->chosenKeys(), QList<KeyConfig>{KeyConfig::k_M});
    QTest::mouseClick(custom->swatches().at(0), Qt::LeftButton);
    h->settle(3000);
    const QColor swatch(KeyboardLightParts::swatchColours().at(0));

    // The LED under the French M is the UK keyboard's ";" LED.
    const int led = keyLayoutInfo(KeyLayoutTable::UK, KeyConfig::kSEMICOLON).position;
    const QByteArray held = keyboard->colourBlock();
    ASSERT_EQ(held.size(), unlit.size());
    const auto heldAt = [&](int n) {
        return QColor(quint8(held.at(9 + 3 * n)), quint8(held.at(10 + 3 * n)), quint8(held.at(11 + 3 * n)));
    };
    for (int n = 0; n < LEDCustomTheme::colourKeyCount(PavlinType::K_France); ++n)
        EXPECT_EQ(heldAt(n), n == led ? swatch : QColor(Qt::black)) << "LED " << n;

    const auto expectOnlyMLit = [&](LightKeyGrid *shown) {
        for (KeyConfig key : shown->keys())
            EXPECT_EQ(shown->keyColor(key), key == KeyConfig::k_M ? swatch : QColor(Qt::black))
                << keyConfigName(key).toStdString();
    };
    expectOnlyMLit(grid);

    function->dismiss();
    h->settle(1000);
    auto *profiles = qobject_cast<PavlinConfigVC *>(h->home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    profiles->dismiss();
    h->settle(1000);
    function = openLight();
    ASSERT_NE(function, nullptr);
    h->settle(KeyboardLightView::readDelayMs + 2000);
    expectOnlyMLit(function->lightView->singlelightView()->grid());
}

} // namespace
