#pragma once

#include "gamepad/views/FunctionTopView.h"

#include "device/GamepadEnums.h"

// The Corvat function page's tab bar: mapping, macros, sticks, triggers,
// vibration, lighting and motion control; a controller in D-input mode has
// no vibration tab. The platform is read once, when the bar is built.
class CorvatTopView : public FunctionTopView
{
    Q_OBJECT
public:
    explicit CorvatTopView(QWidget *parent = nullptr);

    static QList<FunctionType> tabsFor(GamepadMode platform);
};
