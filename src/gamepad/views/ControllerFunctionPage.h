#pragma once

#include "kit/BaseVC.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionPageParts.h"
#include "gamepad/views/FunctionTopView.h"

#include <QList>
#include <QString>

class ControllerInputPoll;
class FunctionTabPage;
class KBackTextImgButton;
class QLabel;

// What a controller's function page does the same way whatever the model:
// a back button, the tab bar, a header (the title line and the profile's
// name below it) and the tab shown. The tabs are the family's registered
// tab pages, each made once and only swapped; a tab nobody registered
// shows a stand-in.
//
// Each time the page comes on screen (not when the window is merely
// restored) it shows the header again, returns to the mapping tab and starts
// a poll of the controller's live input, which sends only while
// GamepadManager::controlNeedStop is clear and a controller is connected.
// Back stops the poll, runs leaving() and the opener's handler;
// "usbDisconnected" stops the poll too (it starts again only when the page
// is shown again). The page's end releases the poll hold for the pages
// opened after it. A language change builds a new tab bar, remakes the
// tabs the model names (tabsRemadeOnLanguageChange()) and returns to the
// mapping tab. GUI thread.
//
// A model's page derives from FunctionPageWithBar<its bar>, names its
// family, poll interval and title width, and calls buildPage() at the end
// of its constructor.
class ControllerFunctionPage : public BaseVC
{
    Q_OBJECT
public:
    ~ControllerFunctionPage() override;

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    FunctionType functionType = FunctionType::lundenMapping;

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
    // `family`: the name the tab pages are registered under.
    ControllerFunctionPage(const QString &family, int pollIntervalMs, int titleWidth, QWidget *parent);

    // Makes the tab bar and the tabs and shows the header; the model's
    // constructor calls it last.
    void buildPage();
    // The name of the profile edited, shown below the title.
    virtual QString profileName() const = 0;
    // The bar shown now, and a new one in place of it.
    virtual FunctionTopView *tabBar() const = 0;
    virtual void makeTabBar() = 0;
    // The tabs made again in the new language on a language change.
    virtual QList<FunctionType> tabsRemadeOnLanguageChange() const { return {}; }
    // Back was pressed: the poll is stopped, the page not yet dismissed.
    virtual void leaving() {}
    // Every tab shows the current profile again.
    void refreshTabs() { m_tabs.refreshAll(); }

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSelectedView();
    void showHeader();
    void layoutPage();
    void returnToMappingTab();

    QString m_family;
    int m_titleWidth;
    ControllerInputPoll *m_poll;
    FunctionTabStack m_tabs;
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
