#pragma once

#include "models/corvat/CorvatTopView.h"
#include "models/corvat/CorvatModel.h"

#include "gamepad/views/ControllerFunctionPage.h"

// The page on which one Corvat profile is edited, tab by tab: the tab bar
// (CorvatTopView: mapping, macros, sticks, triggers, vibration, lighting,
// motion control; no vibration in D-input mode), a header with the
// profile's name and, for one of the controller's own slots, the slot's
// picture in front of it, and the tab page shown.
//
// The opener puts the profile in CorvatConfigData's current Corvat slot,
// says through KSaveKeyData::isNeedSync whether it is one of the
// controller's slots and sets currentRow (0-2: slots 1-3). Every tab page
// is made once, from the family's registered tabs (a stand-in where none
// is registered), the vibration tab even where the bar has none.
//
// While the page is shown it polls the controller's live input every
// 15 ms on every tab, except while GamepadManager::controlNeedStop is set.
// Each time a tab is shown (also the first when the page is) the
// controller is told to save its data, unless a request of a tab is still
// waiting for its answer (that request ends in a save of its own). A
// language change does not rebuild it. The rest is the shared function
// page's (ControllerFunctionPage). GUI thread.
class CorvatFunctionVC : public FunctionPageWithBar<CorvatTopView>
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 15;

    explicit CorvatFunctionVC(QWidget *parent = nullptr);

    // Registers the page with the page factory as "CorvatFunctionVC".
    static void registerPage();

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const CorvatSlotModel &config);

protected:
    QString profileName() const override;
    // The save goes out before the tab shown asks anything of its own.
    void beforeTabShown() override;
};
