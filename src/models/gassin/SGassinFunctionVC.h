#pragma once

#include "gamepad/views/ControllerFunctionPage.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/ReadingNote.h"

// The SGassin function page's tab bar: mapping, macros, sticks, triggers,
// vibration (not in D-input mode), lighting, and motion control, which
// gets a tab of its own so that its page can be reached. The platform is
// read once, when the bar is built.
class SGassinTopView : public FunctionTopView
{
    Q_OBJECT
public:
    explicit SGassinTopView(QWidget *parent = nullptr);

    static QList<FunctionType> tabsFor(GamepadMode platform);
};

// The page on which one SGassin profile is edited, tab by tab: the tab
// bar, a header with the profile's name (white "当前配置" for one of the
// controller's slots, with the slot's picture for rows 0-2; orange
// "配置名（非当前启用配置)" for a stored profile) and the tab shown.
//
// The opener puts the profile in SGassinConfigData's current SGassin slot,
// says through KSaveKeyData::isNeedSync whether it is one of the
// controller's slots and sets currentRow. Every tab page is made once,
// from the family "gassin"'s registered tabs (a stand-in where none is
// registered); the lighting tab is given the row as its "currentRow"
// property.
//
// Every tab switch first switches key reporting off (source
// "SGassinFunctionVC.setUI"); a tab that shows live input switches it on.
// While it is on, the page asks the controller for its key state every
// 50 ms; the poll stops on back and on "usbDisconnected" and is not
// restarted. Back switches reporting off (source "SGassinFunctionVC.back"),
// closes the page at once and sends the save command (unawaited). When
// the page is shown the controller's own key reports are stopped over USB
// and Bluetooth and left on through the receiver. A language change
// retranslates the bar and the header and returns to the mapping tab. The
// rest is the shared function page's (ControllerFunctionPage). GUI thread.
class SGassinFunctionVC : public FunctionPageWithBar<SGassinTopView>
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 50;
    // The free band under the tab shown.
    static constexpr int footHeight = 50;

    explicit SGassinFunctionVC(QWidget *parent = nullptr);

    // Registers the page with the page factory as "SGassinFunctionVC".
    static void registerPage();

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const SGassinSlotModel &config);
    void back() override;
    // Says "Reading…" at the page's foot until the hold (and every other)
    // is let go: the slot the page opened on is being read back.
    ReadingNote::Hold holdReading() { return m_reading->hold(); }

protected:
    QString profileName() const override;
    // The macro tab is registered under the plain macro type.
    FunctionTabPage *makeTab(FunctionType type) override;
    void beforeTabShown() override;

private:
    ReadingNote *m_reading;
};
