#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionPageParts.h"

#include "device/GamepadSlotConfig.h"

#include <QList>

class ControllerInputPoll;
class FunctionTabPage;
class KBackTextImgButton;
class LundenTopView;
class QLabel;

// The page on which one Lunden profile is edited, tab by tab: a back
// button, a tab bar (LundenTopView), a header with the profile's name and
// the tab page shown. The opener puts the profile in KSaveGamepadData's
// current configuration (and says through KSaveKeyData::isNeedSync whether
// it is the controller's active slot); the tab pages read and write from
// there. Every tab page is made once, from the family's registered tabs (a
// stand-in where none is registered), and only swapped afterwards, so a
// tab keeps its state while another is shown.
//
// While the page is shown it polls the controller's live input every
// 50 ms, except on a tab that does not want it (mapping) and while
// GamepadManager::controlNeedStop is set. On a wireless controller, key
// reporting is switched on when the page is shown (the poll starts 1.0 s
// later) and off when it is hidden. Back runs the opener's handler, then
// stops the poll; a device's removal stops it too. The page always opens
// on the mapping tab. GUI thread.
class LundenFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int wirelessPollDelayMs = 1000;

    explicit LundenFunctionVC(QWidget *parent = nullptr);
    ~LundenFunctionVC() override;

    // Registers the page with the page factory as "LundenFunctionVC".
    static void registerPage();

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    LundenTopView *topView = nullptr;
    FunctionType functionType = FunctionType::lundenMapping;

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const GamepadSlotConfig &config);
    // The tab page of `type` (made with the page), or nullptr.
    FunctionTabPage *tabPage(FunctionType type) const { return m_tabs.page(type); }
    // The tab page shown.
    FunctionTabPage *currentTab() const { return tabPage(functionType); }
    // Shows the tab of `type` (nothing changes when it is shown already).
    void selectTab(FunctionType type);
    // The back action.
    void back();
    // Stops the live-input poll.
    void removeTimer();
    ControllerInputPoll *poll() const { return m_poll; }
    // The number of tabs of the current platform.
    int tabCount() const;

    void refreshUI() override;
    void installHandlers() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
    void buildTopView();
    void makeTabPages();
    void showSelectedTab();
    void showConfigName();
    void layoutPage();

    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
    bool m_reportingOn = false;
};
