#pragma once

#include "models/lunden/LundenTopView.h"

#include "gamepad/views/ControllerFunctionPage.h"

#include "device/GamepadSlotConfig.h"

// The page on which one Lunden profile is edited, tab by tab: a tab bar
// (LundenTopView), a header with the profile's name and the tab page
// shown. The opener puts the profile in KSaveGamepadData's current
// configuration (and says through KSaveKeyData::isNeedSync whether it is
// the controller's active slot); the tab pages read and write from there.
// Showing the page shows the profile's name again; the title line follows
// the profile on a language change, which also rebuilds the tab bar.
//
// While the page is shown it polls the controller's live input every
// 50 ms, except on a tab that does not want it (mapping) and while
// GamepadManager::controlNeedStop is set. On a wireless controller, key
// reporting is switched on when the page is shown (the poll starts 1.0 s
// later) and off when it is hidden. The rest is the shared function page's
// (ControllerFunctionPage). GUI thread.
class LundenFunctionVC : public FunctionPageWithBar<LundenTopView>
{
    Q_OBJECT
public:
    static constexpr int wirelessPollDelayMs = 1000;

    explicit LundenFunctionVC(QWidget *parent = nullptr);

    // Registers the page with the page factory as "LundenFunctionVC".
    static void registerPage();

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const GamepadSlotConfig &config);
    // The number of tabs of the current platform.
    int tabCount() const;

    void refreshUI() override;

protected:
    QString profileName() const override;
};
