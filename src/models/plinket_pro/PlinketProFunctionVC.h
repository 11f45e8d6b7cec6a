#pragma once

#include "models/plinket_pro/PlinketProTabBar.h"

#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/views/ControllerFunctionPage.h"

// The page on which the PlinketPro's configuration is edited, opened by the
// home page once the controller's block is read (slot 0, which the session
// made the edited slot). The tabs are the "plinketpro" family's: mapping,
// macros, SOCD and lighting. The header labels keep the slot's name but
// stay hidden, as on the controller's other pages.
//
// The live-input poll runs every 30 ms; the mapping tab holds it and the
// macro recorder releases it while recording. Back also switches the
// controller's advanced configuration off again, and a language change
// makes the mapping tab again as well as the tab bar. The rest is the
// shared function page's (ControllerFunctionPage). GUI thread.
class PlinketProFunctionVC : public FunctionPageWithBar<PlinketProTopView>
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 30;
    // The family name the tab pages are registered under.
    static QString family() { return QStringLiteral("plinketpro"); }

    explicit PlinketProFunctionVC(QWidget *parent = nullptr);

    // Registers the page with the page factory as "PlinketProFunctionVC".
    static void registerPage();

    // The slot shown; the edited slot when the page was made.
    PlinketProSingleModel configModel;

    // Makes configModel the edited slot and shows its name.
    void applyConfigModel();

protected:
    QString profileName() const override { return configModel.fileName.text(); }
    // Switches the controller's advanced configuration off again.
    void leaving() override;
};
