#include "models/pavlin_keyboard/PavlinFunctionVC.h"

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/views/FunctionTopView.h"
#include "gamepad/views/ProfilePageHelpers.h"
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
constexpr int kTabWidth = 100;

// The key at a matrix position and its legend on the connected edition's
// picture, as the macro editor records it.
std::optional<std::pair<quint8, QString>> keyAtMatrixIndex(int mapIndex)
{
    const auto key = PavlinConfigManager::keyAtMatrixIndex(mapIndex);
    if (!key)
        return std::nullopt;
    return std::make_pair(quint8(*key), keyLayoutInfo(KeyboardLeftPanel::currentLayoutTable(), *key).label);
}

} // namespace

PavlinFunctionVC::PavlinFunctionVC(QWidget *parent) : PavlinFunctionVC(false, parent) {}

PavlinFunctionVC::PavlinFunctionVC(bool uk, QWidget *parent)
    : BaseVC(parent)
    , topView(KeyboardTabBar::makePavlinTabBar(this))
    , leftView(new KeyboardLeftPanel(HIDManager::shared(), this))
    , dwonView(nullptr)
    , macroCreateView(new MacroCreateView)
    , lightView(new FunctionLightView(HIDManager::shared()))
    , backBtn(new KBackTextImgButton(this))
    , titleLb(makeTitleLabel(QStringLiteral("当前配置"), this))
    , titleDetailLb(makeTitleLabel(QString(), this))
    , m_uk(uk)
    , m_transport(HIDManager::shared())
    , m_macros(new PavlinMacroManager(HIDManager::shared(), this))
{
    setObjectName(uk ? QStringLiteral("UKPavlinFunctionVC") : QStringLiteral("PavlinFunctionVC"));
    dwonView = uk ? new UKFunctionDownView(m_macros, this) : new FunctionDownView(m_macros, this);
    dwonView->stackUnder(leftView);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    QPointer<PavlinFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    macroCreateView->hide();
    macroCreateView->setTransport(&m_transport);
    macroCreateView->keyLookup = keyAtMatrixIndex;
    connect(macroCreateView, &MacroCreateView::closed, this,
            [] { KeyboardCallbacks::call(KeyboardCallbacks::functionPageRefreshHandler, true); });
    lightView->hide();
    setTabOrder(backBtn, topView);
    setupUI();
}

PavlinFunctionVC::~PavlinFunctionVC()
{
    if (KeyboardMacroListManager::shared() == m_macros)
        KeyboardMacroListManager::setShared(nullptr);
    KeyManager::shared().handlerKey = nullptr;
    // Views kept off the page while unused are this page's to delete.
    for (QWidget *w : {static_cast<QWidget *>(macroCreateView), static_cast<QWidget *>(lightView),
                       static_cast<QWidget *>(m_dialog)})
        if (w && w->parent() != this)
            delete w;
}

HIDManager *PavlinFunctionVC::hub() const { return HIDManager::shared(); }

QLabel *PavlinFunctionVC::makeTitleLabel(const QString &key, QWidget *parent)
{
    return KeyboardPageHosting::makeTitleLabel(key, parent);
}

QStringList PavlinFunctionVC::pavlinMacroNames() { return KeyboardMacroNaming::storedNames(kPavlinPageStore); }

void PavlinFunctionVC::setConfigModel(const KeyboardMappingInfo &profile)
{
    m_configModel = profile;
    titleDetailLb->setText(GlobalTool::utf16BigEndianString(profile.profileName));
    KSaveKeyData::shared().currentPavlinKbConfig = profile;
}

bool PavlinFunctionVC::isEditingMacro() const { return macroCreateView->parent() == this; }

// --- Building ----------------------------------------------------------------------

void PavlinFunctionVC::setupUI()
{
    titleLb->setText(L(QStringLiteral("当前配置")) + QStringLiteral(": "));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    topView->retranslate();
    leftView->functionType = FunctionType::key;
    leftView->reloadForFunctionType();
    dwonView->setFunctionType(FunctionType::key);
    layoutViews();
    keyReportingForPanel();
}

void PavlinFunctionVC::layoutViews()
{
    const int w = width();
    const int h = height();
    backBtn->setGeometry(0, 0, 80, 80);
    const int tabs = qMax(topView->contentWidth(), kTabWidth * int(topView->tabs().size()));
    topView->setGeometry((w - tabs) / 2, 10, tabs, 86);
    titleLb->setGeometry(20, 96, 240, 25);
    titleDetailLb->setGeometry(20, 121, 240, 25);
    leftView->setGeometry(20, 156, 240, qMax(0, h - 166));
    dwonView->setGeometry(280, 120, qMax(0, w - 300), qMax(0, h - 130));
    if (lightView->parent() == this)
        lightView->setGeometry(0, titleDetailLb->geometry().bottom() + 1, w, qMax(0, h - titleDetailLb->geometry().bottom() - 1));
    KeyboardPageHosting::fitOnPage(this, {macroCreateView, m_dialog});
}

void PavlinFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
}

void PavlinFunctionVC::setContentHidden(bool hidden)
{
    KeyboardPageHosting::setContentHidden(this, hidden, topView, backBtn);
}

// --- Key reports ---------------------------------------------------------------------

void PavlinFunctionVC::sendKeyReporting(quint8 parameter)
{
    HIDManager *h = hub();
    if (h && h->connectedPavlinKBDevice && !h->connectedPavlinKBDevice->isRemoved())
        h->connectedPavlinKBDevice->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD,
                                                QByteArray(1, char(parameter)));
}

void PavlinFunctionVC::keyReportingForPanel()
{
    if (m_uk) {
        sendKeyReporting(kReportsOn);
        return;
    }
    // Scheduled on the page: gone with it.
    QPointer<PavlinFunctionVC> self(this);
    Scheduler::instance()->schedule(keyReportingDelayMs, [self] {
        if (self)
            self->sendKeyReporting(kReportsOn);
    }, this);
}

// --- Showing ---------------------------------------------------------------------------

void PavlinFunctionVC::installHandlers()
{
    KeyboardPageHosting::installPageHandlers(this, &PavlinFunctionVC::showFunction);
    KeyboardMacroListManager::setShared(m_macros);
}

void PavlinFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    leftView->functionType = FunctionType::key;
    leftView->reloadForFunctionType();
    KSaveKeyData::shared().datas.clear();
    QPointer<PavlinFunctionVC> self(this);
    if (m_uk) {
        reloadMacrosFromDevice();
        return;
    }
    sendKeyReporting(kReportsOff);
    Scheduler::instance()->schedule(macroReloadDelayMs, [self] {
        if (self)
            self->reloadMacrosFromDevice();
    }, this);
}

void PavlinFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (!event->spontaneous())
        sendKeyReporting(kReportsOff);
}

void PavlinFunctionVC::refreshUI()
{
    const FunctionType tab = topView->selected();
    setupUI();
    KeyboardPageHosting::takeOff(this, lightView);
    if (isEditingMacro()) {
        macroCreateView->hide();
        macroCreateView->setParent(nullptr);
        KeyManager::shared().handlerKey = nullptr;
    }
    setContentHidden(false);
    topView->select(tab);
    m_shown = FunctionType::key;
}

// --- Tabs ----------------------------------------------------------------------------------

void PavlinFunctionVC::showFunction(FunctionType type)
{
    m_shown = type;
    if (type == FunctionType::light) {
        setContentHidden(true);
        lightView->refreshFromModel();
        lightView->setParent(this);
        layoutViews();
        lightView->show();
        lightView->raise();
        titleLb->show();
        titleDetailLb->show();
        sendKeyReporting(kReportsOff);
        return;
    }
    KeyboardPageHosting::takeOff(this, lightView);
    leftView->functionType = type;
    leftView->reloadForFunctionType();
    setContentHidden(false);
    titleLb->setVisible(type != FunctionType::volume);
    titleDetailLb->setVisible(type != FunctionType::volume);
    dwonView->setFunctionType(type);
    if (type == FunctionType::key || type == FunctionType::macro)
        keyReportingForPanel();
    else if (type == FunctionType::volume && m_uk)
        sendKeyReporting(kReportsOff);
}

// --- Macros ----------------------------------------------------------------------------------

void PavlinFunctionVC::reloadMacrosFromDevice()
{
    MacroDataManager::shared().resetAll(kPavlinPageStore);
    QPointer<PavlinFunctionVC> self(this);
    m_macros->readMacros([self](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok)
            debugLog() << "宏读取失败" << error;
        self->handleMacrosRead();
    });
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

void PavlinFunctionVC::handleMacroAction(bool isNew, int index, bool isRename)
{
    KeyboardMacroNaming::routeAction(leftView->sortedMacros(), isNew, index, isRename,
                                     KeyboardMacroNaming::pageRoutes(this, &PavlinFunctionVC::openNamingDialog,
                                                                     &PavlinFunctionVC::openEditor,
                                                                     [this] { sendKeyReporting(kReportsOff); }));
}

void PavlinFunctionVC::openNamingDialog(bool rename, const QString &name)
{
    KeyboardMacroNaming::openOnPage(this, m_dialog, rename, name, kPavlinPageStore, [this, name](const QString &given, bool renamed) {
        if (renamed) {
            if (!given.isEmpty())
                renameMacro(name, given);
            return;
        }
        if (given.isEmpty()) {
            sendKeyReporting(kReportsOn);
            return;
        }
        MacroDataModel created;
        created.name = given;
        created.timeGap = QStringLiteral("30");
        created.countForloop = QStringLiteral("1");
        created.doCountType = MacroExecuteEnum::single;
        setContentHidden(true);
        openEditor(created);
    });
}

void PavlinFunctionVC::renameMacro(const QString &from, const QString &to)
{
    // Renamed in the store first, so a failed rewrite loses nothing.
    MacroDataManager &store = MacroDataManager::shared();
    MacroDataModel renamed;
    for (const MacroDataModel &m : store.macros(kPavlinPageStore))
        if (m.name == from)
            renamed = m;
    renamed.name = to;
    store.updateMacro(from, renamed, kPavlinPageStore);
    QPointer<PavlinFunctionVC> self(this);
    m_macros->saveMacro(renamed, to, [self](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok)
            Hud::shared()->showToast(L(KeyboardLeftPanel::macroTransferFailedText()) + QStringLiteral(": ") + L(error),
                                     topContentView());
        self->reloadMacrosFromDevice();
    });
}

void PavlinFunctionVC::openEditor(const MacroDataModel &macro)
{
    macroCreateView->boundKeyCode = KData::shared().keyCode;
    QList<MacroKeyMapping> mappings;
    for (const KeyboardMapping &m : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings)
        if (m.mappingType == quint32(KeyboardMappingType::mappingMacro))
            mappings.append({m.keyCode, m.mapping});
    macroCreateView->macroMappings = mappings;
    macroCreateView->setParent(this);
    macroCreateView->setGeometry(rect());
    macroCreateView->startRecording(macro);
    macroCreateView->show();
    macroCreateView->raise();
    QPointer<MacroCreateView> editor(macroCreateView);
    KeyManager::shared().handlerKey = [editor](int key, int ms, bool pressed) {
        if (editor && editor->isVisible())
            editor->handleKeyEvent(key, ms, pressed);
    };
}

void PavlinFunctionVC::handleMacroEditorClosed()
{
    KeyManager::shared().handlerKey = nullptr;
    if (isEditingMacro()) {
        macroCreateView->hide();
        macroCreateView->setParent(nullptr);
    }
    setContentHidden(false);
    leftView->macroTb->reloadMacros(kPavlinPageStore);
    sendKeyReporting(kReportsOn);
}

void PavlinFunctionVC::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && KeyboardMacroNaming::isOpen(this, m_dialog)) {
        m_dialog->cancel();
        return;
    }
    BaseVC::keyPressEvent(event);
}

namespace {

const bool registeredPavlinFunctionVC = [] {
    PageFactory::registerPage(QStringLiteral("PavlinFunctionVC"), [] { return new PavlinFunctionVC; });
    PageFactory::registerPage(QStringLiteral("UKPavlinFunctionVC"), [] { return new UKPavlinFunctionVC; });
    return true;
}();

} // namespace
