/*
 * Builds a controller's mapping tab and macro tab from the same slot configuration and checks that
 * both list the four face buttons in the same vertical order with the same pictures. Each run
 * first writes the platform and configurations into shared singletons, then creates the two tabs,
 * so that state must be set before the tabs exist. The picture names of each tab are reduced to a
 * top-down list, and the two lists are compared with each other rather than with a fixed order.
 * Shared state is put back after the last run.
 */
#include "support/TestSupport.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CustomImageView.h"
#include "models/corvat/CorvatModel.h"
#include "models/gassin/SGassinModel.h"

#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// The face buttons (the catalogues' first four keys: A, B, X, Y) of a tab,
// top to bottom, each as the picture it shows.
QStringList faceButtonsTopDown(const QList<KeyImageView *> &views)
{
    QList<KeyImageView *> face;
    // The host widget is never shown, so isVisible() would be false for every view here;
    // isHidden() drops just the views that were explicitly hidden.
    for (KeyImageView *v : views)
        if (v->keyType() < 4 && !v->isHidden())
            face.append(v);
    // y() is relative to the parent widget, so the order is meaningful for views that share a
    // parent.
    std::sort(face.begin(), face.end(), [](KeyImageView *a, KeyImageView *b) { return a->y() < b->y(); });
    QStringList out;
    for (KeyImageView *v : face)
        out << v->baseImageName;
    return out;
}

// The slot key map each family's tabs show: `keys` replaces its entries.
void faceTestSetSlotKeyMap(const std::string &family, const std::array<quint32, MapKeyRecord::keyCount> &keys)
{
    // Any family name other than "lunden" or "corvat" ends up in the SGassin configuration.
    KSaveGamepadData &data = KSaveGamepadData::shared();
    if (family == "lunden")
        data.currentGamepadConfig.mapKey.key = keys;
    else if (family == "corvat")
        CorvatConfigData::shared().currentCorvatConfig.mapKey.key = keys;
    else
        SGassinConfigData::shared().currentSGassinConfig.mapKey.key = keys;
}

} // namespace

using FaceButtonOrderTest = VirtualTimeTest;

// A controller's mapping and macro tabs list its face buttons in one order,
// with the same pictures (a remapped button shows the key it sends on
// both), on every platform.
TEST_F(FaceButtonOrderTest, MappingAndMacroTabsShowOneOrder)
{
    struct Case {
        const char *family;
        FunctionType macroTab;
        GamepadMode platform;
    };
    const Case cases[] = {
        {"lunden", FunctionType::lundenMacro, GamepadMode::switchMode},
        {"lunden", FunctionType::lundenMacro, GamepadMode::xinputMode},
        {"lunden", FunctionType::lundenMacro, GamepadMode::dinputMode},
        {"corvat", FunctionType::lundenMacro, GamepadMode::xinputMode},
        {"corvat", FunctionType::lundenMacro, GamepadMode::switchMode},
        {"gassin", FunctionType::macro, GamepadMode::switchMode},
        {"gassin", FunctionType::macro, GamepadMode::xinputMode},
        {"gassin", FunctionType::macro, GamepadMode::dinputMode},
    };
    KSaveKeyData::shared().isNeedSync = false;
    KSaveGamepadData &data = KSaveGamepadData::shared();
    // Each case runs twice, plain and then remapped, so the eight cases give sixteen runs.
    for (const auto &[c, remapped] : [&] {
             QList<std::pair<Case, bool>> runs;
             for (const Case &c : cases)
                 runs << std::pair{c, false} << std::pair{c, true};
             return runs;
         }()) {
        SCOPED_TRACE(std::string(c.family) + " platform " + std::to_string(int(c.platform)) +
                     (remapped ? " with A sending Y" : ""));
        GamepadManager::shared().currentPlatform = c.platform;
        // All three configurations are reset on each run, otherwise the remapped keys of one run
        // would carry over into the next.
        data.currentGamepadConfig = GamepadSlotConfig::defaultConfig(c.platform);
        CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        if (remapped) {
            // This is a copy of the family's whole key map; only entry 0 (A) changes before the
            // full array is written back, so the other entries keep their defaults.
            auto keys = std::string(c.family) == "lunden" ? data.currentGamepadConfig.mapKey.key
                        : std::string(c.family) == "corvat" ? CorvatConfigData::shared().currentCorvatConfig.mapKey.key
                                                            : SGassinConfigData::shared().currentSGassinConfig.mapKey.key;
            keys[0] = quint32(rawValue(KeyMap::K_Y));
            faceTestSetSlotKeyMap(c.family, keys);
        }
        // Declared before the tabs so that it is destroyed after them: a QWidget deletes the
        // children it still has, and a tab must not be deleted a second time by its own pointer.
        QWidget host;
        host.resize(1100, 600);
        std::unique_ptr<FunctionTabPage> mappingTab(
            FunctionTabPages::make(QString::fromLatin1(c.family), FunctionType::lundenMapping, &host));
        std::unique_ptr<FunctionTabPage> macroTab(FunctionTabPages::make(QString::fromLatin1(c.family), c.macroTab, &host));
        auto *mapping = qobject_cast<ControllerMappingView *>(mappingTab.get());
        auto *macro = qobject_cast<ControllerMacroTabPage *>(macroTab.get());
        ASSERT_NE(mapping, nullptr);
        ASSERT_NE(macro, nullptr);
        mapping->setGeometry(host.rect());
        macro->setGeometry(host.rect());
        QList<KeyImageView *> mappingViews;
        for (quint8 key = 0; key < 4; ++key)
            if (KeyImageView *v = mapping->keyImage(key))
                mappingViews.append(v);
        const QStringList onMapping = faceButtonsTopDown(mappingViews);
        const QStringList onMacro = faceButtonsTopDown(macro->keyViews());
        // Without this count, two empty lists would compare equal and the next check would pass
        // with no buttons found.
        EXPECT_EQ(onMapping.size(), 4);
        EXPECT_EQ(onMacro, onMapping);
    }
    // These singletons outlive the test, so later tests in the same process would otherwise see
    // the last run's platform and key map.
    GamepadManager::shared().currentPlatform = GamepadMode::none;
    KSaveKeyData::shared().isNeedSync = true;
    data.currentGamepadConfig = GamepadSlotConfig::defaultConfig();
    CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
    SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
}
