#pragma once

#include "app/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionPageParts.h"
#include "gamepad/views/FunctionTopView.h"

#include "device/GamepadSlotConfig.h"

class ControllerInputPoll;
class FunctionTabPage;
class KBackTextImgButton;
class QLabel;

// The PlinketXbox function page's tab bar: mapping ("映射"), macros ("宏")
// and SOCD, in that order, the mapping tab selected when built.
class PlinketTopView : public FunctionTopView
{
    Q_OBJECT
public:
    explicit PlinketTopView(QWidget *parent = nullptr);

    static const QList<FunctionType> &types();
};

// The page on which one PlinketXbox profile is edited, opened by the
// profile page for the controller's own profile (KSaveKeyData::isNeedSync
// set) or a stored one (cleared). A back button, the tab bar, a header
// ("当前配置:" in white for the controller's profile, "配置名（非当前启用配置):"
// in orange for a stored one, the profile's name below) and the tab shown.
// The tabs are the family's registered tab pages ("plinket"), each made
// once and only swapped; a tab nobody registered shows a stand-in. Setting
// the profile (setConfigModel) makes it KSaveGamepadData's current
// configuration, which the tabs edit.
//
// Each time the page comes on screen it shows the mapping tab and starts a
// 30 ms poll of the controller's key and stick state (81 04, header cmd 3,
// cmdParams 1), which sends only while GamepadManager::controlNeedStop is
// clear and a controller is connected. Back runs the opener's handler and
// stops the poll; "usbDisconnected" stops it too (it starts again only
// when the page is shown again). The page's end releases the poll hold for
// the pages opened after it. A language change builds a new tab bar and
// returns to the mapping tab. GUI thread.
class PlinketXboxFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 30;
    // The family name the tab pages are registered under.
    static QString family() { return QStringLiteral("plinket"); }

    explicit PlinketXboxFunctionVC(QWidget *parent = nullptr);
    ~PlinketXboxFunctionVC() override;

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    PlinketTopView *topView = nullptr;
    FunctionType functionType = FunctionType::lundenMapping;
    // The profile being edited.
    GamepadSlotConfig configModel = GamepadSlotConfig::defaultConfig();

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const GamepadSlotConfig &config);
    // Shows the tab of `type` (nothing happens when it is shown already).
    void selectTab(FunctionType type);
    FunctionTabPage *tabPage(FunctionType type) const { return m_tabs.page(type); }
    FunctionTabPage *currentTab() const { return tabPage(functionType); }
    void back();
    // Stops the key-state poll.
    void removeTimer();
    ControllerInputPoll *poll() const { return m_poll; }

    void refreshUI() override;
    void installHandlers() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeTopView();
    void showSelectedView();
    void showHeader();
    void layoutPage();

    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
};
