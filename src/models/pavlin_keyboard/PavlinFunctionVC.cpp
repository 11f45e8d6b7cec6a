#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "keyboard/views/KeyboardRequest.h"

#include "kit/ConfigTableView.h"
#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KeyboardTarget.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/views/FunctionTopView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "keyboard/KeyAssignmentNames.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardMacroListManager.h"
#include "keyboard/views/KeyboardMacroNaming.h"
#include "keyboard/views/KeyboardPageHosting.h"
#include "keyboard/views/KeyboardTabBar.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KLayerView.h"
#include "kit/KeyPictureButtons.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "macro/MacroCreateView.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroTableView.h"
#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr MacroDeviceType kPavlinPageStore = MacroDeviceType::PavlinKb;
constexpr quint8 kReportsOff = 0;
constexpr quint8 kReportsOn = 2;

// The key at a matrix position and its legend on the connected edition's
// picture, as the macro editor records it.
std::optional<std::pair<quint8, QString>> keyAtMatrixIndex(int mapIndex)
{
    const auto key = KeyNames::keyAtMatrixIndex(mapIndex);
    if (!key)
        return std::nullopt;
    return std::make_pair(quint8(*key), keyLayoutInfo(KeyboardLeftPanel::currentLayoutTable(), *key).label);
}

} // namespace

PavlinFunctionVC::PavlinFunctionVC(QWidget *parent) : PavlinFunctionVC(false, parent) {}

PavlinFunctionVC::PavlinFunctionVC(bool uk, QWidget *parent)
    : KeyboardFunctionPage(&KeyboardTabBar::makePavlinTabBar, kPavlinPageStore, parent)
    , leftView(new KeyboardLeftPanel(DeviceHub::shared(), this))
    , dwonView(nullptr)
    , macroCreateView(new MacroCreateView)
    , lightView(new FunctionLightView(DeviceHub::shared()))
    , m_uk(uk)
    , m_transport(DeviceHub::shared())
    , m_macros(PavlinMacroManager::of(DeviceHub::shared()))
{
    setObjectName(uk ? QStringLiteral("UKPavlinFunctionVC") : QStringLiteral("PavlinFunctionVC"));
    QPointer<PavlinFunctionVC> self(this);
    leftView->afterMacrosKnown = [self](std::function<void()> operation) {
        if (self)
            self->afterMacrosKnown(std::move(operation));
    };
    frameOptions.titlesOnLightTab = true;
    frameOptions.resumeKeyHandlingOnTab = false;
    frameOptions.focusEditor = false;
    frameOptions.reportsOffWhenHidden = true;
    dwonView = uk ? new UKFunctionDownView(m_macros, this) : new FunctionDownView(m_macros, this);
    KeyboardFunctionViews views;
    views.panel = leftView;
    views.picture = dwonView;
    views.macroEditor = macroCreateView;
    views.lightView = lightView;
    KeyboardLeftPanel *panel = leftView;
    FunctionDownView *picture = dwonView;
    views.showPanel = [panel](FunctionType type) {
        panel->functionType = type;
        panel->reloadForFunctionType();
    };
    views.showPicture = [picture](FunctionType type) { picture->setFunctionType(type); };
    views.macroRows = [panel] { return panel->sortedMacros(); };
    views.reloadMacroList = [panel] { panel->macroTb->reloadMacros(kPavlinPageStore); };
    buildFrame(views);
    // The key picture comes after the back button in the Tab order.
    setTabOrder(backBtn, dwonView);
    macroCreateView->setTransport(&m_transport);
    macroCreateView->keyLookup = keyAtMatrixIndex;
    connect(macroCreateView, &MacroCreateView::closed, this,
            [] { KeyboardCallbacks::call(KeyboardCallbacks::functionPageRefreshHandler, true); });
    setupPage();
}

PavlinFunctionVC::~PavlinFunctionVC()
{
    if (m_macros && KeyboardMacroListManager::shared() == m_macros.data())
        KeyboardMacroListManager::setShared(nullptr);
    KeyManager::shared().handlerKey = nullptr;
}

DeviceHub *PavlinFunctionVC::hub() const { return DeviceHub::shared(); }

void PavlinFunctionVC::setConfigModel(const KeyboardMappingInfo &profile)
{
    m_configModel = profile;
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(profile.profileName)));
    KSaveKeyData::shared().currentPavlinKbConfig = profile;
    lightView->showProfile(profile);
}

// --- Building ----------------------------------------------------------------------

void PavlinFunctionVC::setupPage()
{
    setupUI();
    keyReportingForPanel();
}

void PavlinFunctionVC::layoutViews()
{
    const int w = width();
    const int h = height();
    layoutFrame(10);
    titleLb->setGeometry(20, 96, 240, 25);
    titleDetailLb->setGeometry(20, 121, 240, 25);
    leftView->setGeometry(20, 156, 240, qMax(0, h - 166));
    // The picture (and its scroll bar at its right edge) ends above the
    // version label.
    dwonView->setGeometry(280, 120, qMax(0, w - 300), qMax(0, std::min(h - 130, versionLabelTop() - 2 - 120)));
    layoutHostedViews(titleDetailLb->geometry().bottom() + 1, 0);
}

void PavlinFunctionVC::reloadLightView() { lightView->refreshFromModel(); }

// --- Key reports ---------------------------------------------------------------------

void PavlinFunctionVC::sendKeyReports(bool on)
{
    // To the keyboard shown now, in its turn: after what is out on it.
    DeviceHub *h = hub();
    switchKeyReportsInTurn(h, KeyboardTarget::connectedOn(h), on ? kReportsOn : kReportsOff);
}

void PavlinFunctionVC::keyReportsForTab(FunctionType type)
{
    if (type == FunctionType::key || type == FunctionType::macro)
        keyReportingForPanel();
    else if (type == FunctionType::volume && m_uk)
        sendKeyReports(false);
}

void PavlinFunctionVC::keyReportingForPanel()
{
    if (m_uk) {
        sendKeyReports(true);
        return;
    }
    // Scheduled on the page: gone with it.
    QPointer<PavlinFunctionVC> self(this);
    Scheduler::instance()->schedule(keyReportingDelayMs, [self] {
        if (self)
            self->sendKeyReports(true);
    }, this);
}

// --- Showing ---------------------------------------------------------------------------

void PavlinFunctionVC::installHandlers()
{
    KeyboardFunctionPage::installHandlers();
    KeyboardMacroListManager::setShared(m_macros.data());
}

void PavlinFunctionVC::readFromKeyboard()
{
    if (m_uk) {
        reloadMacrosFromDevice(holdReading());
        return;
    }
    m_macrosReading = true;
    sendKeyReports(false);
    QPointer<PavlinFunctionVC> self(this);
    Scheduler::instance()->schedule(macroReloadDelayMs, [self, reading = holdReading()] {
        if (self)
            self->reloadMacrosFromDevice(reading);
    }, this);
}

void PavlinFunctionVC::refreshUI()
{
    const FunctionType tab = topView->selected();
    setupPage();
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(m_configModel.profileName)));
    detachLightView();
    if (isEditingMacro()) {
        closeEditor();
        KeyManager::shared().handlerKey = nullptr;
    }
    setContentHidden(false);
    showTabAgain(tab);
}

// --- Macros ----------------------------------------------------------------------------------

void PavlinFunctionVC::reloadMacrosFromDevice(ReadingNote::Hold reading)
{
    MacroDataManager::shared().resetAll(kPavlinPageStore);
    QPointer<PavlinFunctionVC> self(this);
    // A failure is told unless no read went out: there was no keyboard to
    // ask, or another transfer of the macros ran (its own end is told).
    // The keyboard connected as the read is asked; every read of it goes
    // there.
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(hub());
    const bool asked = keyboard.device() != nullptr;
    m_macrosReading = true;
    m_macros->readMacros(keyboard, [self, reading, asked](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok) {
            debugLog() << "宏读取失败" << error;
            if (asked && error != PavlinMacroManager::busyText())
                ReadingNote::markFailed(reading);
        }
        self->handleMacrosRead();
        self->m_macrosReading = false;
        self->m_macrosKnown = ok;
        // What waited for the read goes now, or, the read failed, never
        // (told here when no note of the page's opening read tells it).
        const QList<std::function<void()>> waiting = std::exchange(self->m_afterMacros, {});
        if (!ok && !waiting.isEmpty() && !reading)
            Hud::shared()->showToast(L(readFailedText()), topContentView());
        if (ok)
            for (const std::function<void()> &operation : waiting)
                operation();
    });
}

void PavlinFunctionVC::afterMacrosKnown(std::function<void()> operation)
{
    if (m_macrosKnown)
        return operation();
    m_afterMacros.append(std::move(operation));
    if (!m_macrosReading)
        reloadMacrosFromDevice();
}

void PavlinFunctionVC::handleMacrosRead()
{
    MacroDataManager &store = MacroDataManager::shared();
    for (const MacroDataModel &m : std::as_const(m_macros->macroArrs)) {
        if (store.containsMacro(m, kPavlinPageStore))
            store.updateMergingKeyCodes(m, kPavlinPageStore);
        else
            store.addMacro(m, kPavlinPageStore);
    }
    leftView->macroTb->reloadMacros(kPavlinPageStore);
}

void PavlinFunctionVC::renameMacro(const MacroDataModel &from, const QString &to)
{
    // Renamed in the store first, so a failed rewrite loses nothing; the
    // stored macro as it is now, not as it was when the dialog opened.
    MacroDataManager &store = MacroDataManager::shared();
    MacroDataModel renamed;
    for (const MacroDataModel &m : store.macros(kPavlinPageStore))
        if (m.name == from.name)
            renamed = m;
    renamed.name = to;
    store.updateMacro(from.name, renamed, kPavlinPageStore);
    QPointer<PavlinFunctionVC> self(this);
    // Rewritten to the keyboard connected as the rename is asked.
    m_macros->saveMacro(KeyboardTarget::connectedOn(hub()), renamed, to, KData::shared().keyCode,
                        [self](bool ok, const QString &error) {
        // Told on the page shown, this one or the one shown after it went.
        if (!ok)
            Hud::shared()->showToast(L(KeyboardLeftPanel::macroTransferFailedText()) + QStringLiteral(": ") + L(error),
                                     topContentView());
        if (self)
            self->reloadMacrosFromDevice();
    });
}

void PavlinFunctionVC::loadIntoEditor(const MacroDataModel &macro)
{
    macroCreateView->boundKeyCode = KData::shared().keyCode;
    QList<MacroKeyMapping> mappings;
    for (const KeyboardMapping &m : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings)
        if (m.mappingType == quint32(KeyboardMappingType::mappingMacro))
            mappings.append({m.keyCode, m.mapping});
    macroCreateView->macroMappings = mappings;
    macroCreateView->startRecording(macro);
    QPointer<MacroCreateView> editor(macroCreateView);
    KeyManager::shared().handlerKey = [editor](int key, int ms, bool pressed) {
        if (editor && editor->isVisible())
            editor->handleKeyEvent(key, ms, pressed);
    };
}

void PavlinFunctionVC::restoreContent()
{
    KeyManager::shared().handlerKey = nullptr;
    setContentHidden(false);
}

namespace {

const bool registeredPavlinFunctionVC = [] {
    PageFactory::registerPage(QStringLiteral("PavlinFunctionVC"), [] { return new PavlinFunctionVC; });
    PageFactory::registerPage(QStringLiteral("UKPavlinFunctionVC"), [] { return new UKPavlinFunctionVC; });
    return true;
}();

} // namespace
