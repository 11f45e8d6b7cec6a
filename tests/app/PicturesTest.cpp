#include "device/DeviceType.h"
#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionTabPage.h"
#include "keyboard/KeyboardEdition.h"
#include "kit/KImageView.h"
#include "models/corvat/CorvatProfile.h"
#include "models/gassin/SGassinFieldProfile.h"
#include "models/gassin/SGassinMacroKeys.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "models/plinket/PlinketXboxMacroView.h"
#include "models/plinket_pro/PlinketProMacroView.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QSvgRenderer>

#include <memory>

#include <gtest/gtest.h>

// Every picture a card or page can name is drawn: its own file in the
// resources, a valid drawing. Walks the names the catalogue, the keyboard
// editions, the function tabs and the controllers' key tables give, and
// builds every registered tab page of every family on every platform.
namespace {

void expectDrawn(const QString &name, const std::string &where)
{
    // The file of `name` itself, not a family's stand-in.
    const QString path = functionImagePath(name);
    ASSERT_FALSE(path.isEmpty()) << "no picture \"" << name.toStdString() << "\" (" << where << ")";
    if (path.endsWith(QLatin1String(".svg")))
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString();
}

const GamepadMode kPlatforms[] = {GamepadMode::switchMode, GamepadMode::dinputMode, GamepadMode::macMode,
                                  GamepadMode::xinputMode, GamepadMode::xMode_s, GamepadMode::xMode_w};

} // namespace

TEST(Pictures, EveryDeviceCardHasItsOwnPicture)
{
    for (DeviceType kind : allDeviceTypes()) {
        for (int edition = 0; edition <= 9; ++edition) {
            const QString name = SDeviceType::imageNameFor(kind, edition);
            if (!name.isEmpty())
                expectDrawn(name, deviceTypeName(kind).toStdString() + " edition " + std::to_string(edition));
        }
    }
}

TEST(Pictures, EveryKeyboardEditionHasItsPictures)
{
    const PavlinType kept = KeyBoardType::shared().type;
    for (int code : {0, 2, 3, 4, 5, 6, 7, 8, 119, KeyBoardType::ukDeviceCode, KeyBoardType::germanDeviceCode,
                     KeyBoardType::tamskDeviceCode, KeyBoardType::norrowDeviceCodeBase,
                     KeyBoardType::norrowDeviceCodeBase + 1}) {
        KeyBoardType::shared().configure(code);
        expectDrawn(KeyBoardType::shared().imgName, "keyboard edition " + std::to_string(code));
        expectDrawn(KeyBoardType::shared().abxyImg, "keyboard edition " + std::to_string(code) + " face buttons");
    }
    KeyBoardType::shared().configure(0);
    KeyBoardType::shared().type = kept;
}

TEST(Pictures, EveryFunctionTabHasItsIcons)
{
    for (int t = 0; t <= int(FunctionType::FileManager); ++t) {
        const FunctionDisplayInfo info = functionDisplayInfo(FunctionType(t));
        expectDrawn(info.normalImage, "tab " + std::to_string(t));
        expectDrawn(info.selectedImage, "tab " + std::to_string(t) + " selected");
    }
}

// A key tile is drawn in three states from one stem ("mapping_A_" +
// Normal, Enter, Selection); the n-th bound macro marks keys with
// "mapping_m<n>_Selection".
TEST(Pictures, EveryControllerKeyTileHasItsThreeStates)
{
    const std::pair<const char *, const ControllerKeyCatalogue *> catalogues[] = {
        {"lunden", &LundenKeyCatalogue::catalogue()},
        {"corvat", &CorvatProfile::catalogue()},
        {"gassin fields", &SGassinFieldProfile::catalogue()},
        {"gassin macro", &SGassinMacroKeys::catalogue()},
        {"plinket", &PlinketXboxMacroView::catalogue()},
        {"plinket pro", &PlinketProMacroView::catalogue()},
    };
    for (const auto &[family, keys] : catalogues) {
        for (GamepadMode platform : kPlatforms) {
            for (int key = 0; key < keys->keyCount; ++key) {
                const KeyConfigInfo info = keys->keyConfig(key, platform);
                if (info.imageName.isEmpty() || info.placement == KeyPlacement::hidden)
                    continue;
                const std::string where = std::string(family) + " " + keys->keyName(key).toStdString() + " on platform "
                                          + std::to_string(int(platform));
                expectDrawn(info.imageName, where);
                QString stem = info.imageName;
                if (!stem.endsWith(QLatin1String("_Normal")))
                    continue;
                stem.chop(int(qstrlen("Normal")));
                expectDrawn(stem + QStringLiteral("Enter"), where);
                expectDrawn(stem + QStringLiteral("Selection"), where);
            }
        }
    }
    for (int n = 1; n <= 5; ++n)
        expectDrawn(QStringLiteral("mapping_m%1_Selection").arg(n), "macro mark");
}

// Every tab page a family registers, built and shown on every platform,
// asks for no picture the resources lack.
class TabPictures : public VirtualTimeTest
{
};

TEST_F(TabPictures, EveryRegisteredTabDrawsOnlyExistingPictures)
{
    const GamepadMode kept = GamepadManager::shared().currentPlatform;
    for (const auto &[family, type] : FunctionTabPages::registered()) {
        for (GamepadMode platform : kPlatforms) {
            SCOPED_TRACE(family.toStdString() + " tab " + std::to_string(int(type)) + " platform "
                         + std::to_string(int(platform)));
            kitForgetMissingImageNames();
            GamepadManager::shared().currentPlatform = platform;
            QWidget host;
            host.resize(1100, 640);
            std::unique_ptr<FunctionTabPage> page(FunctionTabPages::make(family, type, &host));
            ASSERT_NE(page, nullptr);
            page->setGeometry(host.rect());
            host.show();
            page->show();
            page->refreshFromModel();
            scheduler.advance(50);
            EXPECT_TRUE(kitMissingImageNames().isEmpty())
                << "pictures missing: " << kitMissingImageNames().join(QStringLiteral(", ")).toStdString();
        }
    }
    GamepadManager::shared().currentPlatform = kept;
}
