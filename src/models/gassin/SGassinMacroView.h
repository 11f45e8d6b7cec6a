#pragma once

#include "gamepad/views/ControllerMacroTabPage.h"

// The SGassin function page's macro tab: the shared controller macro tab
// over the SGassin keys and pictures, the SGassin macro cache ("SGassinMacro_"),
// the SGassin recorder and the bind table of the SGassin slot being edited.
// While it is shown the function page's key read rests (key reporting off,
// source "宏").
class SGassinMacroView : public ControllerMacroTabPage
{
    Q_OBJECT
public:
    explicit SGassinMacroView(QWidget *parent = nullptr);

    void tabShown() override;

    static ControllerMacroProfile profile();
};
