#pragma once

#include "gamepad/views/FunctionTopView.h"

#include "device/GamepadEnums.h"

// The Lunden function page's tab bar: mapping, macros, sticks, triggers
// and vibration; a controller in D-input mode has no vibration tab. The
// platform is read once, when the bar is built.
class LundenTopView : public FunctionTopView
{
    Q_OBJECT
public:
    explicit LundenTopView(QWidget *parent = nullptr);

    static QList<FunctionType> tabsFor(GamepadMode platform);
};
