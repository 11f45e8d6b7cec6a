/*
 * Configures the shared function page for the Lunden: the options name the family and its tabs,
 * and the constructor adds the poll's pause condition before it builds the page and shows the
 * selected view. The edited profile is held in KSaveGamepadData's shared current configuration,
 * which setConfigModel() replaces and profileName() reads back.
 */
#include "models/lunden/LundenFunctionVC.h"

#include "kit/PageFactory.h"
#include "gamepad/views/FunctionTabPage.h"

#include "device/GamepadManager.h"

#include <QLabel>

namespace {

ControllerFunctionPageOptions lundenFunctionPageOptions()
{
    using F = FunctionType;
    ControllerFunctionPageOptions options;
    options.family = QStringLiteral("lunden");
    options.tabs = {F::lundenMapping, F::lundenJoy, F::lundenTrigger, F::lundenVibration, F::lundenMacro};
    options.titleOnShow = false;
    options.followsWindowRestore = true;
    options.releasesPollHold = false;
    options.openerHandlerFirst = true;
    options.keyReporting = ControllerFunctionPageOptions::KeyReporting::onWhileShownWireless;
    options.wirelessPollDelayMs = LundenFunctionVC::wirelessPollDelayMs;
    return options;
}

} // namespace

LundenFunctionVC::LundenFunctionVC(QWidget *parent) : FunctionPageWithBar(lundenFunctionPageOptions(), parent)
{
    setObjectName(QStringLiteral("LundenFunctionVC"));
    // Evaluated through currentTab() at each call, so it follows tab changes. With no tab shown
    // the poll counts as paused, which also keeps the null pointer from being dereferenced.
    poll()->paused = [this] {
        const FunctionTabPage *tab = currentTab();
        return !tab || !tab->wantsInputPoll();
    };
    buildPage();
    showSelectedView();
}

void LundenFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("LundenFunctionVC"), [] { return new LundenFunctionVC; });
}

int LundenFunctionVC::tabCount() const
{
    // Counted from the tab bar's list for the platform current at the call, not from the tabs in
    // the page options.
    return int(LundenTopView::tabsFor(GamepadManager::shared().currentPlatform).size());
}

QString LundenFunctionVC::profileName() const
{
    return KSaveGamepadData::shared().currentGamepadConfig.fileName.text();
}

void LundenFunctionVC::setConfigModel(const GamepadSlotConfig &config)
{
    // A range still waiting goes out on the profile it was made on.
    if (FunctionTabPage *tab = currentTab())
        tab->flushPending();
    // The shared configuration must be replaced before refreshTabs(), since the tabs edit that
    // copy and not `config` itself.
    KSaveGamepadData::shared().currentGamepadConfig = config;
    titleDetailLb->setText(config.fileName.text());
    refreshTabs();
}

void LundenFunctionVC::refreshUI()
{
    ControllerFunctionPage::refreshUI();
    refreshTabs();
}
