#pragma once

#include "gamepad/views/ControllerMappingView.h"

// The SGassin function page's mapping tab: the shared mapping tab over the
// SGassin keys, pictures and key map (entry i of slot s at 228 + 92s + 4i,
// written alone, no save: the function page saves when it is left). A back
// paddle set to no function counts as unchanged. Showing the tab switches
// key reporting off (source "SGassinMappingView"). Registered for the
// family "gassin".
class SGassinMappingView : public ControllerMappingView
{
    Q_OBJECT
public:
    explicit SGassinMappingView(QWidget *parent = nullptr);

    static MappingViewProfile profile();
    // The controller picture of a side: the front, and the back as the
    // controller is attached on `platform`.
    static QString picture(bool back, GamepadMode platform);

    void tabShown() override;
};
