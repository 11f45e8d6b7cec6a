#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionPageParts.h"

class ControllerInputPoll;
class CorvatTopView;
class FunctionTabPage;
class KBackTextImgButton;
class KImageView;
class QLabel;

// The page on which one Corvat profile is edited, tab by tab: a back
// button, the tab bar (CorvatTopView: mapping, macros, sticks, triggers,
// vibration, lighting, motion control; no vibration in D-input mode), a
// header with the profile's name and, for one of the controller's own
// slots, the slot's picture in front of it, and the tab page shown.
//
// The opener puts the profile in KSaveGamepadData's current Corvat slot,
// says through KSaveKeyData::isNeedSync whether it is one of the
// controller's slots and sets currentRow (0-2: slots 1-3). Every tab page
// is made once, from the family's registered tabs (a stand-in where none
// is registered), and only swapped afterwards.
//
// While the page is shown it polls the controller's live input every
// 15 ms on every tab, except while GamepadManager::controlNeedStop is set;
// the poll holds the page weakly and stops on back and on a device's
// removal. Each time a tab is shown (also the first when the page is) the
// controller is told to save its data, unless a request of a tab is still
// waiting for its answer (that request ends in a save of its own). The
// page always opens on the mapping tab. A language change does not rebuild
// it. GUI thread.
class CorvatFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 15;

    explicit CorvatFunctionVC(QWidget *parent = nullptr);
    ~CorvatFunctionVC() override;

    // Registers the page with the page factory as "CorvatFunctionVC".
    static void registerPage();

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    KImageView *picImageView;
    CorvatTopView *topView = nullptr;
    FunctionType functionType = FunctionType::lundenMapping;
    // The profile's row in the opener's list: 0-2 are the controller's
    // slots 1-3.
    int currentRow = 10;

    // Shows `config`'s name and makes it the profile the tabs edit.
    void setConfigModel(const CorvatSlotModel &config);
    // The tab page of `type` (made with the page), or nullptr.
    FunctionTabPage *tabPage(FunctionType type) const { return m_tabs.page(type); }
    FunctionTabPage *currentTab() const { return tabPage(functionType); }
    // Shows the tab of `type`; nothing happens when it is shown already.
    void selectTab(FunctionType type);
    void back();
    // Stops the live-input poll.
    void removeTimer();
    ControllerInputPoll *poll() const { return m_poll; }
    int tabCount() const;
    // The slot picture of a row ("开启有焦点-n"), empty for no slot.
    static QString slotPicture(int row) { return FunctionPage::slotPicture(row); }

    void installHandlers() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUI();
    void makeTabPages();
    void showSelectedTab();
    void sendSaveCommand();
    void showHeader();
    void layoutPage();

    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
};
