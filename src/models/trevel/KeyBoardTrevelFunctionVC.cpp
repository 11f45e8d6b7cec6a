#include "models/trevel/KeyBoardTrevelFunctionVC.h"

#include "app/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardMacroNaming.h"
#include "keyboard/views/KeyboardPageHosting.h"
#include "keyboard/views/KeyboardTabBar.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KeyPictureButtons.h"
#include "kit/KTextButtons.h"
#include "macro/MacroDataManager.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/STrevelKbLightView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

namespace {

constexpr MacroDeviceType kStore = MacroDeviceType::SNorrowPavlinKb;
constexpr int kTabWidth = 100;

} // namespace

KeyBoardTrevelFunctionVC::KeyBoardTrevelFunctionVC(QWidget *parent)
    : BaseVC(parent)
    , topView(KeyboardTabBar::makeSNorrowTabBar(this))
    , leftView(new STrevelKbLeftView(HIDManager::shared(), this))
    , dwonView(new STrevelKbDownView(HIDManager::shared(), this))
    , macroCreateView(new SNorrowMacroCreateView)
    , lightView(new STrevelKbLightView(HIDManager::shared()))
    , backBtn(new KBackTextImgButton(this))
    , titleLb(PavlinFunctionVC::makeTitleLabel(QStringLiteral("当前配置"), this))
    , titleDetailLb(PavlinFunctionVC::makeTitleLabel(QString(), this))
{
    setObjectName(QStringLiteral("KeyBoardTrevelFunctionVC"));
    dwonView->stackUnder(leftView);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->back();
    };
    // Views kept off the page while unused take no clicks.
    macroCreateView->hide();
    lightView->hide();
    setTabOrder(backBtn, topView);
    setupUI();
}

KeyBoardTrevelFunctionVC::~KeyBoardTrevelFunctionVC()
{
    setZoomEnabled(true);
    if (isEditingMacro())
        KeyManager::shared().handlerKey = nullptr;
    // Views kept off the page while unused are this page's to delete.
    for (QWidget *w : {static_cast<QWidget *>(macroCreateView), static_cast<QWidget *>(lightView),
                       static_cast<QWidget *>(m_dialog)})
        if (w && w->parent() != this)
            delete w;
}

SNorrowKBDataManager *KeyBoardTrevelFunctionVC::data() const { return SNorrowKBDataManager::of(HIDManager::shared()); }

bool KeyBoardTrevelFunctionVC::isEditingMacro() const { return macroCreateView->parent() == this; }

// --- Building ------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::setupUI()
{
    titleLb->setText(L(QStringLiteral("当前配置")) + QStringLiteral(": "));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    topView->retranslate();
    resetLeftPanel(FunctionType::key);
    dwonView->functionType = FunctionType::key;
    dwonView->updateForFunctionType();
    layoutViews();
}

void KeyBoardTrevelFunctionVC::resetLeftPanel(FunctionType type)
{
    leftView->functionType = type;
    leftView->reloadForFunctionType();
}

void KeyBoardTrevelFunctionVC::layoutViews()
{
    const int w = width();
    const int h = height();
    backBtn->setGeometry(0, 0, 80, 80);
    const int tabs = qMax(topView->contentWidth(), kTabWidth * int(topView->tabs().size()));
    topView->setGeometry((w - tabs) / 2, 42, tabs, 86);
    const int belowTabs = topView->geometry().bottom() + 1;
    // The key picture is 700 wide, centred 128 right of the middle, as far
    // as the page allows; the left panel ends 48 left of it.
    const int pictureWidth = qMin(700, qMax(0, w - 222 - 48 - 48));
    const int pictureLeft = qBound(222 + 48 + 20, (w - pictureWidth) / 2 + 128, qMax(0, w - pictureWidth));
    dwonView->setGeometry(pictureLeft, belowTabs, pictureWidth, qMax(0, h - belowTabs));
    const int leftRight = pictureLeft - 48;
    titleLb->setGeometry(qMax(0, leftRight - 222), 152, 222, 22);
    titleDetailLb->setGeometry(qMax(0, leftRight - 222), 174, 300, 22);
    leftView->setGeometry(qMax(0, leftRight - 222), 238, 222, qMax(0, h - 238));
    if (lightView->parent() == this)
        lightView->setGeometry(0, belowTabs, w, qMax(0, h - belowTabs - 50));
    if (isEditingMacro())
        macroCreateView->setGeometry(rect());
    if (KeyboardMacroNaming::isOpen(this, m_dialog))
        m_dialog->setGeometry(rect());
}

void KeyBoardTrevelFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
}

void KeyBoardTrevelFunctionVC::setContentHidden(bool hidden)
{
    KeyboardPageHosting::setContentHidden(this, hidden, topView, backBtn);
}

void KeyBoardTrevelFunctionVC::refreshUI()
{
    const FunctionType tab = currentSelectedType;
    setupUI();
    if (isEditingMacro()) {
        // The open editor keeps its unsaved steps and is relabelled; the
        // page under it stays on its tab, hidden until the editor closes,
        // and the key reports stay as the editor keeps them.
        resetLeftPanel(tab);
        dwonView->functionType = tab;
        dwonView->updateForFunctionType();
        macroCreateView->retranslate();
        macroCreateView->raise();
        return;
    }
    KeyboardPageHosting::takeOff(this, lightView);
    setContentHidden(false);
    lightView->hide();
    topView->select(FunctionType::key);
    currentSelectedType = FunctionType::key;
    setZoomEnabled(true);
    if (tab != FunctionType::key)
        sendKeyReports(true);
}

// --- The window's zoom button ---------------------------------------------------------

namespace {

// Changes a window's flags in place: through QWidget::setWindowFlags a
// shown window would be hidden and made again, and every page in it would
// see itself disappear and appear.
void applyWindowFlags(QWidget *window, Qt::WindowFlags flags)
{
    window->overrideWindowFlags(flags);
    if (QWindow *handle = window->windowHandle())
        handle->setFlags(flags);
}

} // namespace

void KeyBoardTrevelFunctionVC::setZoomEnabled(bool enabled)
{
    if (enabled) {
        // Only what this page turned off is turned back on.
        if (m_zoomWindow)
            applyWindowFlags(m_zoomWindow, m_zoomWindowFlags);
        m_zoomWindow = nullptr;
        return;
    }
    QWidget *w = window();
    if (m_zoomWindow || !w)
        return;
    m_zoomWindow = w;
    m_zoomWindowFlags = w->windowFlags();
    Qt::WindowFlags flags = m_zoomWindowFlags;
    // Without the customise hint the window system decides the buttons:
    // the usual ones are named so that only the zoom button goes.
    if (!flags.testFlag(Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                 | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMaximizeButtonHint, false);
    applyWindowFlags(w, flags);
}

// --- Key reports --------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::sendKeyReports(bool on)
{
    // Written without a waiter: a switch never ends another flow's wait.
    if (SNorrowKBDataManager *d = data(); d && d->isConnected())
        d->send(sNorrowPacket(0x08, quint8(on ? 1 : 0)));
}

// --- The edited profile --------------------------------------------------------------

void KeyBoardTrevelFunctionVC::copyProfileIn()
{
    KSaveKeyData &d = KSaveKeyData::shared();
    d.currentPavlinKbConfig.keyboardMappings = d.KbTrevelConfig.keyboardMappings;
    titleDetailLb->setText(GlobalTool::utf16BigEndianString(d.KbTrevelConfig.profileName));
}

void KeyBoardTrevelFunctionVC::copyProfileOut()
{
    KSaveKeyData &d = KSaveKeyData::shared();
    d.KbTrevelConfig.keyboardMappings = d.currentPavlinKbConfig.keyboardMappings;
}

void KeyBoardTrevelFunctionVC::back()
{
    copyProfileOut();
    dismiss();
}

// --- Showing ------------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::installHandlers()
{
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->handleTabSelection(type);
    };
    KeyboardCallbacks::install(KeyboardCallbacks::macroEditorHandler, this,
                               [this](bool create, int index, bool rename) { handleMacroAction(create, index, rename); });
    KeyboardCallbacks::install(KeyboardCallbacks::functionPageRefreshHandler, this,
                               [this](bool) { handleMacroEditorClosed(); });
    leftView->installHandlers();
}

void KeyBoardTrevelFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_dismissWrapped) {
        // However the page is left, the edits go back into the profile
        // before the opener looks at it.
        m_dismissWrapped = true;
        QPointer<KeyBoardTrevelFunctionVC> self(this);
        dismissHandler = [self, opener = std::move(dismissHandler)] {
            if (self)
                self->copyProfileOut();
            if (opener)
                opener();
        };
        copyProfileIn();
    }
    installHandlers();
    resetLeftPanel(FunctionType::key);
    if (currentSelectedType == FunctionType::light)
        setZoomEnabled(false);
    KSaveKeyData::shared().datas.clear();
    readAccessoriesAndMacros();
}

void KeyBoardTrevelFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    // Leaving the page gives the window its zoom button back; a minimised
    // window keeps the page as it was.
    if (!event->spontaneous())
        setZoomEnabled(true);
}

// --- The appearance read ------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::readAccessoriesAndMacros()
{
    SNorrowKBDataManager *d = data();
    SNorrowQuorlKeyDataManager *reader = SNorrowQuorlKeyDataManager::of(d);
    if (!reader || m_reading)
        return;
    m_reading = true;
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    reader->readAll([self](const SNorrowQuorlKeyDataManager::Result &result) {
        if (!self)
            return;
        if (!result)
            return self->endRead(false); // nothing changes, nothing is said
        SNorrowKBManager::shared().quorlkeyData = *result;
        self->reloadMacrosFromDevice();
    });
}

void KeyBoardTrevelFunctionVC::reloadMacrosFromDevice()
{
    SNorrowKBMacroManager *macros = SNorrowKBMacroManager::of(data());
    if (!macros)
        return endRead(false);
    m_reading = true;
    MacroDataManager::shared().resetAll(kStore);
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    macros->readMacros([self](bool ok) {
        if (self)
            self->handleMacrosRead(ok);
    });
}

void KeyBoardTrevelFunctionVC::handleMacrosRead(bool ok)
{
    if (SNorrowKBMacroManager *macros = SNorrowKBMacroManager::of(data()))
        MacroDataManager::shared().mergeMacros(macros->macroArrs, kStore);
    leftView->reloadMacroList();
    if (!ok)
        return endRead(false);
    pushQuorlKeyData();
}

void KeyBoardTrevelFunctionVC::pushQuorlKeyData()
{
    SNorrowKBDataManager *d = data();
    const QList<QUORL_KEYBOARD_MAPPING_INFO> records = SNorrowKBManager::shared().quorlkeyData;
    if (!d || records.isEmpty())
        return endRead(d != nullptr);
    QList<quint32> uuids;
    for (const QUORL_KEYBOARD_MAPPING_INFO &r : records)
        uuids.append(r.uuid);
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    d->requestQuorlConfigIndex(uuids, [self, records](std::optional<QByteArray> payload) {
        if (!self)
            return;
        if (payload) {
            QPointer<STrevelKbDownView> picture(self->dwonView);
            STrevelKbDownView::applyKeyData(*payload, records, SNorrowKBManager::shared().quorlkeyData,
                                            self->dwonView, [picture] {
                                                // The indexes are in: the cards redraw
                                                // without asking the keyboard again.
                                                if (picture)
                                                    picture->refreshAccessoryCards();
                                            });
        }
        self->endRead(payload.has_value());
    });
}

void KeyBoardTrevelFunctionVC::endRead(bool ok)
{
    if (!m_reading)
        return;
    m_reading = false;
    // A step that failed may have left the keyboard's key reports off.
    if (!ok && (currentSelectedType == FunctionType::key || currentSelectedType == FunctionType::macro))
        sendKeyReports(true);
    emit appearanceReadEnded(ok);
}

// --- Tabs ----------------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::handleTabSelection(FunctionType type)
{
    // The lighting page is drawn to measure: the window is not zoomed
    // while it shows.
    setZoomEnabled(type != FunctionType::light);
    if (type == FunctionType::light) {
        if (currentSelectedType == FunctionType::light)
            return;
        currentSelectedType = FunctionType::light;
        setContentHidden(true);
        lightView->setParent(this);
        layoutViews();
        lightView->reload();
        lightView->show();
        lightView->raise();
        sendKeyReports(false);
        return;
    }
    currentSelectedType = type;
    KSaveKeyData::shared().isStopDealKey = false;
    KeyboardPageHosting::takeOff(this, lightView);
    resetLeftPanel(type);
    setContentHidden(false);
    titleLb->setVisible(type != FunctionType::volume);
    titleDetailLb->setVisible(type != FunctionType::volume);
    dwonView->functionType = type;
    dwonView->updateForFunctionType();
    sendKeyReports(type == FunctionType::key || type == FunctionType::macro);
}

// --- Macros ----------------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::handleMacroAction(bool create, int index, bool rename)
{
    KeyboardMacroNaming::routeAction(STrevelKbLeftView::sortedMacros(), create, index, rename,
                                     {[this](const QString &name) { openNamingDialog(true, name); },
                                      [this] {
                                          openNamingDialog(false, QString());
                                          sendKeyReports(false);
                                      },
                                      [this](const MacroDataModel &macro) {
                                          setContentHidden(true);
                                          openEditor(macro);
                                      }});
}

void KeyBoardTrevelFunctionVC::openNamingDialog(bool rename, const QString &name)
{
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    MacroDataModel old;
    if (rename)
        for (const MacroDataModel &m : MacroDataManager::shared().macros(kStore))
            if (m.name == name)
                old = m;
    KeyboardMacroNaming::open(this, m_dialog, rename, name, kStore, [self, old](const QString &given, CreateConfigType type) {
        if (!self || (type != CreateConfigType::reNameMacro && type != CreateConfigType::Macro))
            return;
        // The dialog goes first: what follows may hide the page's content.
        KeyboardMacroNaming::close(self, self->m_dialog);
        if (type == CreateConfigType::reNameMacro) {
            if (!given.isEmpty() && !old.name.isEmpty())
                self->renameMacro(old, given);
            return;
        }
        if (given.isEmpty())
            return self->sendKeyReports(true);
        MacroDataModel created;
        created.name = given;
        created.timeGap = QStringLiteral("30");
        created.countForloop = QStringLiteral("1");
        created.doCountType = MacroExecuteEnum::single;
        self->setContentHidden(true);
        // Key reports stay off until the editor closes.
        self->openEditor(created);
    });
    m_dialog->inputTf->setFocus();
}

void KeyBoardTrevelFunctionVC::renameMacro(const MacroDataModel &from, const QString &to)
{
    // Renamed in the store first, so a failed rewrite loses nothing.
    MacroDataModel renamed = from;
    renamed.name = to;
    MacroDataManager::shared().updateMacro(from.name, renamed, kStore);
    leftView->reloadMacroList();
    SNorrowKBMacroManager *macros = SNorrowKBMacroManager::of(data());
    if (!from.isOpen || !macros)
        return;
    // On the keyboard the record carries the name: its slot is erased and
    // written again, its bindings stay.
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    QPointer<SNorrowKBMacroManager> manager(macros);
    const auto failed = [self] {
        if (self)
            Hud::shared()->showToast(L(STrevelKbLeftView::macroTransferFailedText()), self->window());
    };
    macros->eraseMacroSlot(quint32(renamed.mapping), [self, manager, renamed, failed](bool erased) {
        if (!self || !manager)
            return;
        if (!erased)
            return failed();
        manager->performMacroOperation(renamed, MacroOperation::rewrite, QString(), [self, failed](bool ok) {
            if (!self)
                return;
            if (!ok)
                failed();
            self->reloadMacrosFromDevice();
        });
    });
}

void KeyBoardTrevelFunctionVC::openEditor(const MacroDataModel &macro)
{
    macroCreateView->setParent(this);
    macroCreateView->setGeometry(rect());
    macroCreateView->loadModel(macro);
    macroCreateView->show();
    macroCreateView->raise();
}

void KeyBoardTrevelFunctionVC::closeEditor()
{
    // Off the page: a closed editor takes no clicks.
    KeyboardPageHosting::takeOff(this, macroCreateView);
}

void KeyBoardTrevelFunctionVC::handleMacroEditorClosed()
{
    if (isEditingMacro())
        closeEditor();
    setContentHidden(false);
    leftView->reloadMacroList();
    sendKeyReports(true);
}

void KeyBoardTrevelFunctionVC::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && KeyboardMacroNaming::isOpen(this, m_dialog)) {
        m_dialog->cancel();
        return;
    }
    BaseVC::keyPressEvent(event);
}

namespace {

const bool registered = [] {
    PageFactory::registerPage(QStringLiteral("KeyBoardTrevelFunctionVC"), [] { return new KeyBoardTrevelFunctionVC; });
    return true;
}();

} // namespace
