#pragma once

#include "app/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/PlinketProModel.h"
#include "gamepad/views/FunctionPageParts.h"

class ControllerInputPoll;
class FunctionTabPage;
class KBackTextImgButton;
class PlinketProTopView;
class QLabel;

// The page on which the PlinketPro's configuration is edited, opened by the
// home page once the controller's block is read (slot 0, which the session
// made the edited slot). A back button, the tab bar (mapping, macros, SOCD,
// lighting) and the tab shown below it. The tabs are the family's
// registered tab pages ("plinketpro"), each made once and only swapped; a
// tab nobody registered shows a stand-in. The header labels keep the
// slot's name but stay hidden, as on the controller's other pages.
//
// Each time the page comes on screen it shows the mapping tab and starts a
// 30 ms poll of the controller's live input, which sends only while no
// view holds it (GamepadManager::controlNeedStop, which the mapping tab
// sets and the macro recorder clears while recording) and a controller is
// connected. The poll stops on back and on "usbDisconnected". Back also
// switches the controller's advanced configuration off again; the page's
// end releases the poll hold for the pages opened after it. A language
// change builds a new tab bar and mapping tab and returns to the mapping
// tab. GUI thread.
class PlinketProFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 30;
    // The family name the tab pages are registered under.
    static QString family() { return QStringLiteral("plinketpro"); }

    explicit PlinketProFunctionVC(QWidget *parent = nullptr);
    ~PlinketProFunctionVC() override;

    // Registers the page with the page factory as "PlinketProFunctionVC".
    static void registerPage();

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    PlinketProTopView *topView = nullptr;
    FunctionType functionType = FunctionType::lundenMapping;
    // The slot shown; the edited slot when the page was made.
    PlinketProSingleModel configModel;

    // Makes configModel the edited slot and shows its name.
    void applyConfigModel();
    // Shows the tab of `type` (nothing happens when it is shown already).
    void selectTab(FunctionType type);
    FunctionTabPage *tabPage(FunctionType type) const { return m_tabs.page(type); }
    FunctionTabPage *currentTab() const { return tabPage(functionType); }
    void back();
    // Stops the live-input poll.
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
    void showFunction();
    void showHeader();
    void layoutPage();

    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
};
