/*
 * Adapts the shared mapping view to this controller family by filling a MappingViewProfile with
 * its fields, pictures and key chooser. The constructor passes that profile to the base class, and
 * the tab shown override switches key reporting off first. The tab is entered in FunctionTabPages
 * by a namespace constant, so it is registered during static initialization and a view is built
 * only when the registered lambda is called.
 */
#include "models/gassin/SGassinMapping.h"

#include "models/gassin/SGassinFieldProfile.h"
#include "models/gassin/SGassinKeyPicker.h"

#include "device/GamepadManager.h"
#include "gamepad/GamepadKeyReporting.h"

namespace {

const QString kSource = QStringLiteral("SGassinMappingView");

bool isPaddlePosition(int position)
{
    // P1-P4: the four back paddles.
    return position >= 18 && position <= 21;
}

} // namespace

MappingViewProfile SGassinMappingView::profile()
{
    MappingViewProfile p;
    p.fields = SGassinFieldProfile::fields(kSource);
    // The platform is read on each call, not when the profile is built, so a picture asked for
    // later follows a changed platform.
    p.picture = [](bool back) { return picture(back, GamepadManager::shared().currentPlatform); };
    p.makeKeyImage = [](quint8 key, bool chooser, QWidget *parent) {
        return SGassinKeyPicker::makeKeyPicture(SGassinKeyType(key), chooser, parent);
    };
    p.chooserKeys = [](quint8 key, GamepadMode platform) {
        QList<quint8> out;
        for (SGassinKeyType k : SGassinKeyPicker::offeredKeys(SGassinKeyType(key), platform))
            out.append(quint8(k));
        return out;
    };
    // The star key's chooser draws its fourth row (the star and turbo
    // tiles) wide.
    p.chooserLook = [](quint8 key) {
        ControllerChooseKeyLook look;
        // Rows count from 0, so 3 means the fourth row; other keys keep the default look.
        if (SGassinKeyType(key) == SGassinKeyType::Key_Star)
            look.wideFromRow = 3;
        return look;
    };
    p.unchangedEntry = [](int position, KeyMap function) {
        return function == KeyMap::K_N && isPaddlePosition(position);
    };
    p.pictureSize = {479, 370};
    p.pictureTop = 30;
    return p;
}

QString SGassinMappingView::picture(bool back, GamepadMode platform)
{
    if (!back)
        return QStringLiteral("Gassin-map-正面");
    // Only the back picture depends on the platform: every mode other than switchMode shares one
    // picture.
    return platform == GamepadMode::switchMode ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G");
}

SGassinMappingView::SGassinMappingView(QWidget *parent) : ControllerMappingView(profile(), parent)
{
    setObjectName(QStringLiteral("SGassinMappingView"));
}

void SGassinMappingView::tabShown()
{
    GamepadKeyReporting::setKeyReportingState(false, kSource);
    ControllerMappingView::tabShown();
}

namespace {

const bool registeredSGassinMapping = FunctionTabPages::registerTab(
    QStringLiteral("gassin"), FunctionType::lundenMapping,
    [](QWidget *parent) -> FunctionTabPage * { return new SGassinMappingView(parent); });

} // namespace
