#include "models/gassin/SGassinFunctionVC.h"

#include "gamepad/ControllerWriteSession.h"
#include "models/gassin/SGassinModel.h"
#include "models/corvat/CorvatLightView.h"

#include "kit/PageFactory.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/views/FunctionTabPage.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"

#include <QLabel>

namespace {

const QString kGassinFamily = QStringLiteral("gassin");

ControllerFunctionPageOptions gassinFunctionPageOptions()
{
    using F = FunctionType;
    ControllerFunctionPageOptions options;
    options.family = kGassinFamily;
    options.tabs = {F::lundenMapping,   F::lundenMacro, F::lundenJoy, F::lundenTrigger,
                    F::lundenVibration, F::light,       F::gyroscope};
    options.pollIntervalMs = SGassinFunctionVC::pollIntervalMs;
    options.pollStopsForGood = true;
    options.titleWidth = 400;
    options.slotPicture = true;
    options.followsWindowRestore = true;
    options.releasesPollHold = false;
    options.keyReporting = ControllerFunctionPageOptions::KeyReporting::stoppedUnlessWireless;
    options.languageChange = ControllerFunctionPageOptions::LanguageChange::retranslate;
    return options;
}

} // namespace

SGassinTopView::SGassinTopView(QWidget *parent)
    : FunctionTopView(tabsFor(GamepadManager::shared().currentPlatform), parent)
{
    setObjectName(QStringLiteral("SGassinTopView"));
}

QList<FunctionType> SGassinTopView::tabsFor(GamepadMode platform)
{
    return gamepadTabs(platform) << FunctionType::light << FunctionType::gyroscope;
}

SGassinFunctionVC::SGassinFunctionVC(QWidget *parent) : FunctionPageWithBar(gassinFunctionPageOptions(), parent)
{
    setObjectName(QStringLiteral("SGassinFunctionVC"));
    // The key state is asked for only while a tab has key reporting on.
    poll()->paused = [] { return !GamepadManager::shared().openGassinKey(); };
    buildPage();
    // In the page's foot, below the tab shown: it covers nothing.
    m_reading = new ReadingNote(this);
    m_reading->place = [this](const QSize &note) {
        return QPoint(titleDetailLb->x(), height() - footHeight / 2 - note.height() / 2);
    };
}

void SGassinFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("SGassinFunctionVC"), [] { return new SGassinFunctionVC; });
}

QString SGassinFunctionVC::profileName() const
{
    return SGassinConfigData::shared().currentSGassinConfig.fileName.text();
}

FunctionTabPage *SGassinFunctionVC::makeTab(FunctionType type)
{
    FunctionTabPage *page = FunctionTabPages::make(kGassinFamily, type, this);
    if (!page && type == FunctionType::lundenMacro)
        page = FunctionTabPages::make(kGassinFamily, FunctionType::macro, this);
    return FunctionTabPages::adopt(page, type, this);
}

void SGassinFunctionVC::setConfigModel(const SGassinSlotModel &config)
{
    SGassinConfigData::shared().currentSGassinConfig = config;
    titleDetailLb->setText(config.fileName.text());
    refreshTabs();
}

void SGassinFunctionVC::beforeTabShown()
{
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("SGassinFunctionVC.setUI"));
    // The lighting tab shows the slot of the profile's row.
    if (auto *light = qobject_cast<CorvatLightView *>(currentTab()))
        light->currentRow = currentRow;
}

void SGassinFunctionVC::back()
{
    // A range still waiting goes out before the save.
    if (FunctionTabPage *tab = currentTab())
        tab->flushPending();
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("SGassinFunctionVC.back"));
    removeTimer();
    // The page closes at once; the save is not awaited. It follows the
    // field writes still on their way, which outlive the page.
    DeviceHub *hub = DeviceHub::shared();
    const std::weak_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
    dismiss();
    ControllerWriteSession::shared().afterWrites([device] {
        // Nothing written since the last save (a stored profile, a slot
        // only looked at): nothing to keep.
        if (const auto d = device.lock(); d && !d->isRemoved() && d->hasUnsavedPieces())
            d->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    });
}
