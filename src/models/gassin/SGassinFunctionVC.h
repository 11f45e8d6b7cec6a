#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionPageParts.h"
#include "gamepad/views/FunctionTopView.h"

class ControllerInputPoll;
class FunctionTabPage;
class KBackTextImgButton;
class KImageView;
class QLabel;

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

// The page on which one SGassin profile is edited, tab by tab: a back
// button, the tab bar, a header with the profile's name (white "当前配置"
// for one of the controller's slots, with the slot's picture for rows 0-2;
// orange "配置名（非当前启用配置)" for a stored profile) and the tab shown.
//
// The opener puts the profile in KSaveGamepadData's current SGassin slot,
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
// and Bluetooth and left on through the receiver. GUI thread.
class SGassinFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 50;

    explicit SGassinFunctionVC(QWidget *parent = nullptr);
    ~SGassinFunctionVC() override;

    // Registers the page with the page factory as "SGassinFunctionVC".
    static void registerPage();

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    KImageView *picImageView;
    SGassinTopView *topView = nullptr;
    FunctionType functionType = FunctionType::lundenMapping;
    // The profile's row in the opener's list: 0-2 are the controller's
    // slots 1-3; 10 until the opener sets it.
    int currentRow = 10;

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const SGassinSlotModel &config);
    FunctionTabPage *tabPage(FunctionType type) const { return m_tabs.page(type); }
    FunctionTabPage *currentTab() const { return tabPage(functionType); }
    // Shows the tab of `type`; nothing happens when it is shown already.
    void selectTab(FunctionType type);
    void back();
    // Stops the key poll for good.
    void removeTimer();
    ControllerInputPoll *poll() const { return m_poll; }
    int tabCount() const;
    // The slot picture of a row ("开启有焦点-n"), empty for no slot.
    static QString slotPicture(int row) { return FunctionPage::slotPicture(row); }

    void installHandlers() override;
    void refreshUI() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
    void retranslate();
    void makeTabPages();
    void showSelectedTab();
    void showHeader();
    void layoutPage();

    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
    bool m_pollStopped = false;
};
