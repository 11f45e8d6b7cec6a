#pragma once

#include "gamepad/views/ControllerFunctionPage.h"
#include "gamepad/views/FunctionTopView.h"

#include "device/GamepadSlotConfig.h"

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
// set) or a stored one (cleared). The header says "当前配置:" in white for
// the controller's profile, "配置名（非当前启用配置):" in orange for a stored
// one, the profile's name below. The tabs are the "plinket" family's:
// mapping, macros and SOCD. Setting the profile (setConfigModel) makes it
// KSaveGamepadData's current configuration, which the tabs edit.
//
// The live-input poll asks every 30 ms for the controller's key and stick
// state (81 04, header cmd 3, cmdParams 1). The rest is the shared function
// page's (ControllerFunctionPage). GUI thread.
class PlinketXboxFunctionVC : public FunctionPageWithBar<PlinketTopView>
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 30;
    // The family name the tab pages are registered under.
    static QString family() { return QStringLiteral("plinket"); }

    explicit PlinketXboxFunctionVC(QWidget *parent = nullptr);

    // The profile being edited.
    GamepadSlotConfig configModel = GamepadSlotConfig::defaultConfig();

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const GamepadSlotConfig &config);

protected:
    QString profileName() const override { return configModel.fileName.text(); }
};
