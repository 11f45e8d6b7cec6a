#pragma once

#include "kit/BaseVC.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionPageParts.h"
#include "gamepad/views/FunctionTopView.h"

#include <QList>
#include <QString>

#include <memory>

class FunctionTabPage;
class KBackTextImgButton;
class KImageView;
class QLabel;

// What a model says of its function page; the frame does the rest.
struct ControllerFunctionPageOptions {
    // How the page meets the controller's own key reports.
    enum class KeyReporting {
        // The page leaves them as they are.
        untouched,
        // On a wireless controller they are switched on while the page is
        // shown (off again when it is hidden or ends) and the poll starts
        // wirelessPollDelayMs after them.
        onWhileShownWireless,
        // When the page is shown they are stopped over USB and Bluetooth
        // and switched on through the receiver.
        stoppedUnlessWireless,
    };
    // What a language change does to the page.
    enum class LanguageChange {
        // A new tab bar, the tabs of remadeTabs made again, the header
        // again and the mapping tab.
        rebuild,
        // The tab bar's titles and the header again, and the mapping tab.
        retranslate,
        // The tab bar's titles and the header again; the tab shown stays
        // (the page is not rebuilt).
        titlesOnly,
        // Nothing.
        ignored,
    };

    // The name the tab pages are registered under.
    QString family;
    // The tabs made, in the order they are made; empty: the tab bar's.
    QList<FunctionType> tabs;
    int pollIntervalMs = ControllerInputPoll::intervalMs;
    // The poll stopped by back or the controller's removal stays stopped
    // when the page is shown again.
    bool pollStopsForGood = false;
    int titleWidth = 200;
    // The slot's picture ("开启有焦点-n") in front of the title for the
    // controller's slots (currentRow 0-2).
    bool slotPicture = false;
    // Showing the page shows the title line again (else only the profile's
    // name; the title follows the profile on a language change).
    bool titleOnShow = true;
    // The window's minimising and restoring show and hide the page too (the
    // tab shown is kept).
    bool followsWindowRestore = false;
    // Back runs the opener's handler before it stops the poll (else after).
    bool openerHandlerFirst = false;
    // The page's end releases the poll hold (controlNeedStop) for the
    // pages opened after it.
    bool releasesPollHold = true;
    KeyReporting keyReporting = KeyReporting::untouched;
    int wirelessPollDelayMs = 1000;
    LanguageChange languageChange = LanguageChange::rebuild;
    // The tabs made again in the new language when the bar is rebuilt.
    QList<FunctionType> remadeTabs;
};

// What a controller's function page does the same way whatever the model:
// a back button, the tab bar, a header (the title line, for one of the
// controller's slots with the slot's picture in front of it, and the
// profile's name below it) and the tab shown. The tabs are the family's
// registered tab pages, each made once and only swapped; a tab nobody
// registered shows a stand-in.
//
// Each time the page comes on screen it shows the header again, returns to
// the mapping tab, switches the key reports of the page's controller as the
// model says and starts a poll of the controller's live input, which sends
// only while
// GamepadManager::controlNeedStop is clear and a controller is connected.
// Back stops the poll, runs leaving() and the opener's handler (for a
// model that says so, the handler first);
// "usbDisconnected" stops the poll too (it starts again only when the page
// is shown again, unless the model says it stops for good). A language
// change does what the model's options say and keeps the tab shown.
//
// The page is of one controller: the one on show as it is made, or the one
// its opener hands it (setController()). Its key-report switches go to that
// controller, framed for it and for how its carousel entry says it is
// attached, each in its turn among that controller's requests (behind a
// write out), whatever card is shown by then; once it has gone nothing is
// sent. GUI thread.
//
// A model's page derives from FunctionPageWithBar<its bar>, gives its
// options and calls buildPage() at the end of its constructor.
class ControllerFunctionPage : public BaseVC
{
    Q_OBJECT
public:
    using Options = ControllerFunctionPageOptions;

    ~ControllerFunctionPage() override;

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    // The slot's picture in front of the title; null for a model that
    // shows none.
    KImageView *picImageView = nullptr;
    FunctionType functionType = FunctionType::lundenMapping;
    // The profile's row in the opener's list: 0-2 are the controller's
    // slots 1-3; 10 until the opener sets it.
    int currentRow = 10;

    // Shows the tab of `type` (nothing happens when it is shown already).
    void selectTab(FunctionType type);
    FunctionTabPage *tabPage(FunctionType type) const { return m_tabs.page(type); }
    FunctionTabPage *currentTab() const { return tabPage(functionType); }
    int tabCount() const { return int(tabBar()->tabs().size()); }
    // The slot picture of a row ("开启有焦点-n"), empty for no slot.
    static QString slotPicture(int row) { return FunctionPage::slotPicture(row); }
    virtual void back();
    // Stops the live-input poll.
    void removeTimer();
    ControllerInputPoll *poll() const { return m_poll; }

    void refreshUI() override;
    void installHandlers() override;

    // The controller the page is of (null: none was on show as it was
    // made, or it has gone).
    std::shared_ptr<GamepadDevice> controller() const;
    // The page is of `device` from now on (its opener's controller).
    void setController(const std::shared_ptr<GamepadDevice> &device);

protected:
    ControllerFunctionPage(const Options &options, QWidget *parent);

    // Makes the tab bar and the tabs and shows the header; the model's
    // constructor calls it last.
    void buildPage();
    // The name of the profile edited, shown below the title.
    virtual QString profileName() const = 0;
    // The bar shown now, and a new one in place of it.
    virtual FunctionTopView *tabBar() const = 0;
    virtual void makeTabBar() = 0;
    // The tab page of `type` (the registered one, or a stand-in).
    virtual FunctionTabPage *makeTab(FunctionType type);
    // Runs each time a tab is about to be shown.
    virtual void beforeTabShown() {}
    // Back was pressed: the poll is stopped, the page not yet dismissed.
    virtual void leaving() {}
    // Every tab shows the current profile again.
    void refreshTabs() { m_tabs.refreshAll(); }
    // Puts the tab of functionType in place.
    void showSelectedView();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showHeader();
    void showProfileName();
    void layoutPage();
    void returnToMappingTab();
    void switchReportsOnShow();
    void switchReportsOffOnHide();
    // Whether the page's controller is reached through its receiver.
    bool controllerIsWireless() const;

    Options m_options;
    ControllerPin m_controller;
    bool m_hasController = false;
    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
    bool m_pollStopped = false;
    bool m_reportingOn = false;
};

// A function page with a tab bar of the model's own type, which it keeps
// in topView.
template <class Bar>
class FunctionPageWithBar : public ControllerFunctionPage
{
public:
    using ControllerFunctionPage::ControllerFunctionPage;

    Bar *topView = nullptr;

protected:
    FunctionTopView *tabBar() const override { return topView; }
    void makeTabBar() override
    {
        delete topView;
        topView = new Bar(this);
        topView->show();
    }
};
