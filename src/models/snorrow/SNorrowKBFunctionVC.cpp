#include "models/snorrow/SNorrowKBFunctionVC.h"

#include "app/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardMacroNaming.h"
#include "keyboard/views/KeyboardPageHosting.h"
#include "keyboard/views/KeyboardMacroSort.h"
#include "keyboard/views/KeyboardTabBar.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "macro/MacroDataManager.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

constexpr MacroDeviceType kStore = MacroDeviceType::SNorrowPavlinKb;
constexpr int kTabWidth = 100;

} // namespace

SNorrowKBFunctionVC::SNorrowKBFunctionVC(QWidget *parent)
    : BaseVC(parent)
    , topView(KeyboardTabBar::makeSNorrowTabBar(this))
    , leftView(new SNorrowKBLeftView(HIDManager::shared(), this))
    , dwonView(new SNorrowKBDownView(HIDManager::shared(), this))
    , macroCreateView(new SNorrowMacroCreateView)
    , lightView(new SNorrowKBLightView(HIDManager::shared()))
    , backBtn(new KBackTextImgButton(this))
    , titleLb(PavlinFunctionVC::makeTitleLabel(QStringLiteral("当前配置"), this))
    , titleDetailLb(PavlinFunctionVC::makeTitleLabel(QString(), this))
{
    setObjectName(QStringLiteral("SNorrowKBFunctionVC"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    topView->setObjectName(QStringLiteral("topView"));
    leftView->setObjectName(QStringLiteral("leftView"));
    dwonView->setObjectName(QStringLiteral("dwonView"));
    lightView->setObjectName(QStringLiteral("lightView"));
    macroCreateView->setObjectName(QStringLiteral("macroCreateView"));
    backBtn->setObjectName(QStringLiteral("backBtn"));
    dwonView->stackUnder(leftView);
    QPointer<SNorrowKBFunctionVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    // The editor and the light container are on the page only while used.
    macroCreateView->hide();
    lightView->hide();
    setTabOrder(backBtn, topView);
    setupUI();
}

SNorrowKBFunctionVC::~SNorrowKBFunctionVC()
{
    // Views kept off the page while unused are this page's to delete.
    for (QWidget *w : {static_cast<QWidget *>(macroCreateView), static_cast<QWidget *>(lightView),
                       static_cast<QWidget *>(m_dialog)})
        if (w && w->parent() != this)
            delete w;
}

HIDManager *SNorrowKBFunctionVC::hub() const { return HIDManager::shared(); }

void SNorrowKBFunctionVC::setConfigModel(const KeyboardMappingInfo &profile)
{
    m_configModel = profile;
    titleDetailLb->setText(GlobalTool::utf16BigEndianString(profile.profileName));
    KSaveKeyData::shared().currentPavlinKbConfig = profile;
}

CreateNewConfigView *SNorrowKBFunctionVC::namingDialog() const
{
    return KeyboardMacroNaming::isOpen(this, m_dialog) ? m_dialog : nullptr;
}

bool SNorrowKBFunctionVC::isEditingMacro() const { return macroCreateView->parent() == this; }

QList<MacroDataModel> SNorrowKBFunctionVC::sortedMacros()
{
    return KeyboardMacroSort::boundFirst(MacroDataManager::shared().macros(kStore),
                                         &SNorrowKbMacroTableView::isBoundToSelectedKey);
}

// --- Building ----------------------------------------------------------------------

void SNorrowKBFunctionVC::setupUI()
{
    titleLb->setText(L(QStringLiteral("当前配置")) + QStringLiteral(": "));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setAccessibleName(L(QStringLiteral("返回")));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    topView->retranslate();
    layoutViews();
    resetLeftPanel(FunctionType::key);
    dwonView->functionType = FunctionType::key;
    dwonView->updateForFunctionType();
}

void SNorrowKBFunctionVC::resetLeftPanel(FunctionType type)
{
    leftView->functionType = type;
    leftView->reloadForFunctionType();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}

void SNorrowKBFunctionVC::layoutViews()
{
    const int w = width();
    const int h = height();
    backBtn->setGeometry(0, 0, 80, 80);
    const int tabs = qMax(topView->contentWidth(), kTabWidth * int(topView->tabs().size()));
    topView->setGeometry((w - tabs) / 2, 42, tabs, 86);
    const int tabBottom = topView->geometry().bottom() + 1;
    // Below the tab bar: the title, the left panel and the key picture, the
    // picture 700 wide and centred 128 right of the middle where it fits.
    titleLb->setGeometry(48, tabBottom + 24, 200, 22);
    titleDetailLb->setGeometry(48, titleLb->geometry().bottom() + 1, 300, 22);
    const int pictureWidth = qMin(700, qMax(0, w - 48 - 222 - 48 - 16));
    const int pictureLeft = qMax(48 + 222 + 48, (w - pictureWidth) / 2 + 128 - (w - pictureWidth) % 2);
    const int pictureX = qMin(pictureLeft, qMax(0, w - pictureWidth - 16));
    dwonView->setGeometry(pictureX, tabBottom, pictureWidth, qMax(0, h - tabBottom));
    const int leftTop = 238;
    leftView->setGeometry(qMax(0, pictureX - 48 - 222), leftTop, 222, qMax(0, h - leftTop));
    if (lightView->parent() == this) {
        const int top = titleDetailLb->geometry().bottom() + 1;
        lightView->setGeometry(0, top, w, qMax(0, h - top - 50));
    }
    if (isEditingMacro())
        macroCreateView->setGeometry(rect());
    if (namingDialog())
        m_dialog->setGeometry(rect());
}

void SNorrowKBFunctionVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
}

void SNorrowKBFunctionVC::setContentHidden(bool hidden)
{
    KeyboardPageHosting::setContentHidden(this, hidden, topView, backBtn);
}

void SNorrowKBFunctionVC::detachLightView()
{
    KeyboardPageHosting::takeOff(this, lightView);
}

void SNorrowKBFunctionVC::refreshUI()
{
    setupUI();
    detachLightView();
    setContentHidden(false);
    lightView->hide();
}

// --- Key reports ---------------------------------------------------------------------

void SNorrowKBFunctionVC::sendKeyReports(bool on)
{
    SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub());
    if (!data || !data->isConnected())
        return;
    // A transfer that switched the reports itself waits for the answer to
    // its own switch; this one then goes out without a waiter of its own.
    if (data->isWaiting(SNorrowKBDataManager::Reply::KeyReports))
        data->send(sNorrowPacket(0x08, on ? 1 : 0));
    else
        data->switchKeyReports(!on, {});
}

// --- Showing ---------------------------------------------------------------------------

void SNorrowKBFunctionVC::installHandlers()
{
    QPointer<SNorrowKBFunctionVC> self(this);
    topView->selecHandle = [self](FunctionType type) {
        if (self)
            self->handleTabSelection(type);
    };
    KeyboardCallbacks::install(KeyboardCallbacks::macroEditorHandler, this,
                               [this](bool create, int index, bool rename) { handleMacroAction(create, index, rename); });
    KeyboardCallbacks::install(KeyboardCallbacks::functionPageRefreshHandler, this,
                               [this](bool) { handleMacroEditorClosed(); });
}

void SNorrowKBFunctionVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    resetLeftPanel(FunctionType::key);
    KSaveKeyData::shared().datas.clear();
    readFromKeyboard();
}

void SNorrowKBFunctionVC::readFromKeyboard()
{
    SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub());
    if (!data)
        return;
    QPointer<SNorrowKBFunctionVC> self(this);
    SNorrowQuorlKeyDataManager::of(data)->readAll([self](const SNorrowQuorlKeyDataManager::Result &result) {
        if (!self)
            return;
        if (!result) {
            // The page stays as it was: no message, no macro read.
            debugLog() << "SNorrow accessory read failed:" << result.error().domain << result.error().code;
            return;
        }
        SNorrowKBManager::shared().quorlkeyData = *result;
        self->reloadMacrosFromDevice();
    });
}

void SNorrowKBFunctionVC::reloadMacrosFromDevice()
{
    SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub());
    if (!data)
        return;
    MacroDataManager::shared().resetAll(kStore);
    QPointer<SNorrowKBFunctionVC> self(this);
    SNorrowKBMacroManager::of(data)->readMacros([self](bool ok) {
        if (!self)
            return;
        if (!ok)
            debugLog() << "SNorrow macro read incomplete";
        self->handleMacrosRead();
    });
}

void SNorrowKBFunctionVC::handleMacrosRead()
{
    if (SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub()))
        MacroDataManager::shared().mergeMacros(SNorrowKBMacroManager::of(data)->macroArrs, kStore);
    dwonView->reloadQuorlStates();
    leftView->reloadMacroList();
}

// --- Tabs ----------------------------------------------------------------------------------

void SNorrowKBFunctionVC::handleTabSelection(FunctionType type)
{
    if (type == FunctionType::light) {
        if (m_selected == FunctionType::light)
            return;
        m_selected = FunctionType::light;
        setContentHidden(true);
        lightView->setParent(this);
        layoutViews();
        lightView->reload();
        lightView->show();
        lightView->raise();
        // Only the tab bar, the back button and the container stay.
        titleLb->hide();
        titleDetailLb->hide();
        sendKeyReports(false);
        return;
    }
    m_selected = type;
    KSaveKeyData::shared().isStopDealKey = false;
    detachLightView();
    const FunctionType panel = type == FunctionType::application ? FunctionType::key : type;
    resetLeftPanel(panel);
    setContentHidden(false);
    titleLb->setVisible(type != FunctionType::volume);
    titleDetailLb->setVisible(type != FunctionType::volume);
    dwonView->functionType = type;
    dwonView->updateForFunctionType();
    sendKeyReports(type == FunctionType::key || type == FunctionType::macro);
}

// --- Macros ----------------------------------------------------------------------------------

void SNorrowKBFunctionVC::handleMacroAction(bool create, int index, bool rename)
{
    KeyboardMacroNaming::routeAction(sortedMacros(), create, index, rename,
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

void SNorrowKBFunctionVC::openNamingDialog(bool rename, const QString &name)
{
    QPointer<SNorrowKBFunctionVC> self(this);
    MacroDataModel old;
    if (rename)
        for (const MacroDataModel &m : MacroDataManager::shared().macros(kStore))
            if (m.name == name)
                old = m;
    KeyboardMacroNaming::open(this, m_dialog, rename, name, kStore, [self, old](const QString &given, CreateConfigType type) {
        if (!self)
            return;
        if (type == CreateConfigType::Macro)
            self->handleNewMacroName(given);
        else if (type == CreateConfigType::reNameMacro)
            self->handleMacroRename(old, given);
    });
}

void SNorrowKBFunctionVC::closeNamingDialog() { KeyboardMacroNaming::close(this, m_dialog); }

void SNorrowKBFunctionVC::handleNewMacroName(const QString &name)
{
    // The dialog goes first: what follows may hide the page's content.
    closeNamingDialog();
    if (name.isEmpty()) {
        sendKeyReports(true);
        return;
    }
    MacroDataModel created;
    created.name = name;
    created.isOpen = false;
    created.timeGap = QStringLiteral("30");
    created.countForloop = QStringLiteral("1");
    created.doCountType = MacroExecuteEnum::single;
    created.unifyTime = 0;
    created.isMove = false;
    created.macroRepeatType = 0;
    created.mapping = 0;
    setContentHidden(true);
    // Key reports stay off until the editor closes.
    openEditor(created);
}

void SNorrowKBFunctionVC::handleMacroRename(const MacroDataModel &old, const QString &name)
{
    closeNamingDialog();
    if (name.isEmpty() || old.name.isEmpty())
        return;
    MacroDataManager &store = MacroDataManager::shared();
    MacroDataModel renamed = old;
    renamed.name = name;
    if (!old.isOpen) {
        store.removeMacro(old, kStore);
        store.addMacro(renamed, kStore);
        leftView->reloadMacroList();
        return;
    }
    // Renamed in the store first, so nothing is lost whatever the keyboard
    // does; the keyboard's record is rewritten under the new name in its
    // own slot (erased first), then the macros are read back.
    store.updateMacro(old.name, renamed, kStore);
    leftView->reloadMacroList();
    SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub());
    QPointer<SNorrowKBMacroManager> macros(data ? SNorrowKBMacroManager::of(data) : nullptr);
    QPointer<SNorrowKBFunctionVC> self(this);
    auto finished = [self, old, renamed](bool ok) {
        if (!self)
            return;
        if (!ok) {
            MacroDataManager::shared().updateMacro(renamed.name, old, kStore);
            Hud::shared()->showToast(L(QStringLiteral("宏写入键盘失败")), self);
        }
        self->reloadMacrosFromDevice();
    };
    if (!macros || !data->isConnected())
        return finished(false);
    macros->eraseMacroSlot(quint32(qMax(0, renamed.mapping)), [macros, renamed, finished](bool erased) {
        if (!erased || !macros)
            return finished(false);
        macros->performMacroOperation(renamed, MacroOperation::rewrite, QString(), finished);
    });
}

void SNorrowKBFunctionVC::openEditor(const MacroDataModel &macro)
{
    macroCreateView->setParent(this);
    macroCreateView->setGeometry(rect());
    macroCreateView->loadModel(macro);
    macroCreateView->show();
    macroCreateView->raise();
    macroCreateView->setFocus(Qt::OtherFocusReason);
}

void SNorrowKBFunctionVC::handleMacroEditorClosed()
{
    // The closed editor leaves the page: it takes no clicks meant for the
    // views below it.
    KeyboardPageHosting::takeOff(this, macroCreateView);
    setContentHidden(false);
    if (m_selected == FunctionType::light) {
        // The light tab keeps only its container in view.
        titleLb->hide();
        titleDetailLb->hide();
    }
    leftView->reloadMacroList();
    sendKeyReports(true);
}

void SNorrowKBFunctionVC::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && namingDialog()) {
        m_dialog->cancel();
        return;
    }
    BaseVC::keyPressEvent(event);
}

namespace {

const bool registered = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBFunctionVC"), [] { return new SNorrowKBFunctionVC; });
    return true;
}();

} // namespace
