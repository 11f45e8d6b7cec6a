#include "models/trevel/KeyBoardTrevelConfigVC.h"

#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "keyboard/KeyLayouts.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/trevel/KBTrevelConfigTableView.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelDataConfigManager.h"
#include "models/trevel/KeyBoardTrevelDataManager.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {

const bool registeredKeyBoardTrevelConfigVC = [] {
    PageFactory::registerPage(QStringLiteral("KeyBoardTrevelConfigVC"), [] { return new KeyBoardTrevelConfigVC; });
    return true;
}();

constexpr int kMenuSize = 120;
constexpr int kTrevelMenuGap = 5;
// A "more" press at or above this height (page coordinates) opens the list
// menu upward from the list's bottom, so it stays on the page.
constexpr double kMenuFlipY = 102;

KeyBoardTrevelConfigManager &trevelStore()
{
    return KeyBoardTrevelConfigManager::shared();
}

bool trevelIsPlaceholderName(const QString &name)
{
    return name.isEmpty() || name == QStringLiteral("Null") || name == L(QStringLiteral("空"));
}

} // namespace

KeyBoardTrevelConfigVC::KeyBoardTrevelConfigVC(QWidget *parent) : BaseVC(parent)
{
    setupUI();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    qApp->installEventFilter(this);
    setupTables();
    cleanStore();
}

KeyBoardTrevelConfigVC::~KeyBoardTrevelConfigVC()
{
    if (m_transfers > 0)
        Hud::shared()->hideLoading();
    if (newConfigView && !newConfigView->parent())
        delete newConfigView;
}

// --- Building ---------------------------------------------------------------------

void KeyBoardTrevelConfigVC::setupUI()
{
    const ProfilePage::HeaderViews header = ProfilePage::makeHeaderViews(this);
    backBtn = header.backBtn;
    titleLb = header.titleLb;
    createBtn = header.createBtn;
    currentLb = header.currentLb;
    configListLb = header.configListLb;
    currentTbView = new KBTrevelConfigTableView(this);
    currentTbView->setObjectName(QStringLiteral("currentTbView"));
    configTbView = new KBTrevelConfigTableView(this);
    configTbView->setObjectName(QStringLiteral("configTbView"));
    configTbView->isCurrent = false;
    popTb = new PopTableView(this);
    // The naming dialog is made once and put over the page while it is up.
    newConfigView = new CreateNewConfigView(nullptr);
    newConfigView->hide();
    setTabOrder(backBtn, createBtn);
    layoutViews();
    refreshUI();
}

void KeyBoardTrevelConfigVC::setupTables()
{
    popTb->hide();
    QPointer<KeyBoardTrevelConfigVC> self(this);
    currentTbView->clickHandle = [self](bool isName, int row, QPointF, float) {
        if (!self)
            return;
        if (isName) {
            if (!self->currentRow())
                return;
            KSaveKeyData::shared().isNeedSync = true;
            self->m_editedStored.reset();
            self->openFunctionPage();
            return;
        }
        if (row == 0)
            self->showCurrentConfigMenu();
    };
    configTbView->clickHandle = [self](bool isName, int row, QPointF point, float offsetY) {
        if (!self)
            return;
        if (!isName)
            return self->showConfigListMenu(row, point, offsetY);
        const auto profile = self->configTbView->profileAt(row);
        if (!profile)
            return;
        // The editor works on the clicked profile; the keyboard's own
        // profile comes back when it closes.
        KSaveKeyData::shared().isNeedSync = false;
        self->m_keyboardProfile = KSaveKeyData::shared().KbTrevelConfig;
        self->m_editedStored = profile->profileName;
        KSaveKeyData::shared().KbTrevelConfig = *profile;
        self->openFunctionPage();
    };
}

void KeyBoardTrevelConfigVC::refreshUI()
{
    ProfilePage::retranslateHeader({backBtn, titleLb, createBtn, currentLb, configListLb}, 16, 5);
    currentTbView->setAccessibleName(L(QStringLiteral("当前配置")));
    configTbView->setAccessibleName(L(QStringLiteral("配置列表")));
}

void KeyBoardTrevelConfigVC::layoutViews()
{
    const int w = width();
    const auto below = [](QWidget *above, int gap) { return above->geometry().bottom() + 1 + gap; };
    backBtn->setGeometry(0, 0, 80, 80);
    titleLb->setGeometry((w - 328) / 2, 60, 328, 35);
    createBtn->setGeometry((w - 328) / 2, below(titleLb, 32), 328, 54);
    currentLb->setGeometry((w - 328) / 2, below(createBtn, 32), 328, 34);
    currentTbView->setGeometry((w - 400) / 2, below(currentLb, 12), 400, KBTrevelConfigTableView::kRowHeight + 10);
    configListLb->setGeometry((w - 328) / 2, below(currentTbView, 42), 328, 34);
    // Six rows where the window allows, never fewer than two.
    const int top = below(configListLb, 12);
    const int rows = KBTrevelConfigTableView::kRowHeight;
    configTbView->setGeometry((w - 400) / 2, top, 400, qBound(2 * rows, height() - top - 8, 6 * rows));
    if (newConfigView->parent() == this)
        newConfigView->setGeometry(rect());
}

void KeyBoardTrevelConfigVC::installHandlers()
{
    QPointer<KeyBoardTrevelConfigVC> self(this);
    createBtn->clickHandle = [self] {
        if (self)
            self->showCreateConfigView();
    };
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
}

void KeyBoardTrevelConfigVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    KData::shared().keyCode = 0;
    // Once on screen, the keyboard's profile is read.
    QPointer<KeyBoardTrevelConfigVC> self(this);
    Scheduler::instance()->schedule(0, [self] {
        if (self && self->isCurrent)
            self->readConfigFromKeyboard();
    }, this);
}

void KeyBoardTrevelConfigVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
    popTb->hide();
}

void KeyBoardTrevelConfigVC::keyPressEvent(QKeyEvent *event)
{
    if (ProfilePage::escapeCloses(event, this, newConfigView, popTb))
        return;
    BaseVC::keyPressEvent(event);
}

bool KeyBoardTrevelConfigVC::eventFilter(QObject *watched, QEvent *event)
{
    if (ProfilePage::closesMenu(popTb, event))
        popTb->hide();
    return BaseVC::eventFilter(watched, event);
}

void KeyBoardTrevelConfigVC::cleanStore()
{
    for (const KeyboardTrevelMappingInfo &p : trevelStore().loadConfigs()) {
        const QString name = nameOf(p);
        if (name == QStringLiteral("Null") || name == QStringLiteral("空"))
            trevelStore().remove(p);
    }
}

// --- Records ------------------------------------------------------------------------

QString KeyBoardTrevelConfigVC::nameOf(const KeyboardTrevelMappingInfo &profile)
{
    QString name = GlobalTool::utf16BigEndianString(profile.profileName);
    name.remove(QChar(0));
    return name;
}

std::optional<QByteArray> KeyBoardTrevelConfigVC::nameField(const QString &name)
{
    const QByteArray bytes = GlobalTool::utf16BigEndianBytes(name, KeyboardTrevelMappingInfo::nameSize);
    if (bytes.size() > KeyboardTrevelMappingInfo::nameSize)
        return std::nullopt;
    return bytes;
}

KeyboardTrevelMappingInfo KeyBoardTrevelConfigVC::newProfile(const QString &name)
{
    KeyboardTrevelMappingInfo p;
    p.volumeLv = 5;
    p.theme = 2;
    p.flag = validFlag;
    p.profileName = GlobalTool::utf16BigEndianField(name, KeyboardTrevelMappingInfo::nameSize);
    const auto codes = defaultKeyCodesByMapIndex();
    for (std::size_t i = 0; i < p.keyboardMappings.size(); ++i)
        p.keyboardMappings[i] = KeyboardMapping{i < codes.size() ? codes[i] : quint32(0), 0, 0};
    return p;
}

KeyboardTrevelMappingInfo KeyBoardTrevelConfigVC::placeholderProfile()
{
    KeyboardTrevelMappingInfo p;
    p.profileName = GlobalTool::utf16BigEndianField(L(QStringLiteral("空")), KeyboardTrevelMappingInfo::nameSize);
    return p;
}

QStringList KeyBoardTrevelConfigVC::allConfigNames() const
{
    QStringList names;
    for (const auto *list : {currentTbView, configTbView})
        for (const KeyboardTrevelMappingInfo &p : list->profiles)
            names << nameOf(p);
    return names;
}

std::optional<KeyboardTrevelMappingInfo> KeyBoardTrevelConfigVC::currentRow() const
{
    return currentTbView->profileAt(0);
}

void KeyBoardTrevelConfigVC::setCurrentRow(const std::optional<KeyboardTrevelMappingInfo> &profile)
{
    currentTbView->isCurrent = true;
    currentTbView->profiles.clear();
    if (profile)
        currentTbView->profiles.append(*profile);
    currentTbView->reloadOnMain();
}

void KeyBoardTrevelConfigVC::reloadStoredList()
{
    configTbView->isCurrent = false;
    configTbView->profiles = trevelStore().loadConfigs();
    configTbView->reloadOnMain();
}

KeyBoardTrevelDataConfigManager *KeyBoardTrevelConfigVC::transfer() const
{
    return KeyBoardTrevelDataConfigManager::of(KeyBoardTrevelDataManager::of());
}

void KeyBoardTrevelConfigVC::showMessage(const QString &key)
{
    Hud::shared()->showToast(L(key), topContentView(), Hud::kToastSeconds);
}

// --- Reading ------------------------------------------------------------------------

void KeyBoardTrevelConfigVC::readConfigFromKeyboard()
{
    KeyBoardTrevelDataConfigManager *t = transfer();
    if (!t)
        return handleConfigRead(std::nullopt);
    Hud::shared()->showLoading(topContentView());
    ++m_transfers;
    QPointer<KeyBoardTrevelConfigVC> self(this);
    t->readConfig([self](const KeyBoardTrevelDataConfigManager::ReadResult &r) {
        Hud::shared()->hideLoading();
        if (!self)
            return;
        --self->m_transfers;
        self->handleConfigRead(r ? std::optional<QByteArray>(*r) : std::nullopt);
    });
}

void KeyBoardTrevelConfigVC::handleConfigRead(const std::optional<QByteArray> &image)
{
    if (!image) {
        showMessage(QStringLiteral("读取键盘配置失败，请检查连接后重试"));
        return;
    }
    const auto decoded = KeyboardTrevelMappingInfo::fromBytes(*image);
    if (!decoded) {
        showMessage(QStringLiteral("读取键盘配置失败，请检查连接后重试"));
        return;
    }
    KSaveKeyData::shared().KbTrevelConfig = *decoded;
    showCurrentConfig();
    readColoursFromKeyboard();
}

void KeyBoardTrevelConfigVC::readColoursFromKeyboard()
{
    KeyBoardTrevelDataConfigManager *t = transfer();
    if (!t)
        return;
    ++m_transfers;
    QPointer<KeyBoardTrevelConfigVC> self(this);
    t->readColourTable([self](const KeyBoardTrevelDataConfigManager::ReadResult &r) {
        if (!self)
            return;
        --self->m_transfers;
        // Without it a profile is stored without colours, as before.
        if (r)
            self->m_keyboardColours = *r;
    });
}

void KeyBoardTrevelConfigVC::writeStoredColours(const KeyboardTrevelMappingInfo &profile)
{
    const std::optional<QByteArray> table = trevelStore().colourTable(profile);
    KeyBoardTrevelDataConfigManager *t = transfer();
    if (!table || !t)
        return;
    ++m_transfers;
    QPointer<KeyBoardTrevelConfigVC> self(this);
    const QByteArray colours = *table;
    t->writeColourTable(colours, [self, colours](const KeyBoardTrevelDataConfigManager::WriteResult &r) {
        if (!self)
            return;
        --self->m_transfers;
        if (!r)
            return self->showMessage(QStringLiteral("写入键盘失败，请检查连接后重试"));
        self->m_keyboardColours = colours;
    });
}

void KeyBoardTrevelConfigVC::showCurrentConfig()
{
    const KeyboardTrevelMappingInfo &held = KSaveKeyData::shared().KbTrevelConfig;
    setCurrentRow(held.flag == validFlag ? held : placeholderProfile());
    reloadStoredList();
}

// --- Writing ------------------------------------------------------------------------

void KeyBoardTrevelConfigVC::writeToKeyboard(const KeyboardTrevelMappingInfo &profile)
{
    KeyBoardTrevelDataConfigManager *t = transfer();
    QPointer<KeyBoardTrevelConfigVC> self(this);
    auto failed = [self] {
        if (!self)
            return;
        self->showMessage(QStringLiteral("写入键盘失败，请检查连接后重试"));
        // Show what the keyboard really holds.
        self->readConfigFromKeyboard();
    };
    if (!t)
        return failed();
    Hud::shared()->showLoading(topContentView());
    ++m_transfers;
    t->writeConfig(profile.toBytes(), [self, profile, failed](const KeyBoardTrevelDataConfigManager::WriteResult &r) {
        Hud::shared()->hideLoading();
        if (!self)
            return;
        --self->m_transfers;
        if (!r)
            return failed();
        // The keyboard holds it now: the editor opened from the current
        // row works on it.
        KSaveKeyData::shared().KbTrevelConfig = profile;
        self->writeStoredColours(profile);
    });
}

void KeyBoardTrevelConfigVC::sendProfileName(const QByteArray &nameBytes)
{
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of();
    SNorrowKBDataManager *keyboard = data ? data->keyboard() : nullptr;
    if (!keyboard || !keyboard->isConnected())
        return;
    const quint32 nameOffset = quint32(Wire::offsetOf(KeyboardTrevelMappingInfo::fields, "profileName"));
    QPointer<KeyBoardTrevelConfigVC> self(this);
    keyboard->request(SNorrowKBDataManager::Reply::ProfileName, sNorrowPacket(0xA4, 0, nameBytes, nameOffset),
                      [self](const SNorrowKBDataManager::Result &r) {
                          if (!r && self)
                              self->showMessage(QStringLiteral("配置名称未能写入键盘，请重试"));
                      });
}

// --- Create -------------------------------------------------------------------------

void KeyBoardTrevelConfigVC::openDialog(CreateConfigType type, const QString &name,
                                        std::function<void(const QString &)> result)
{
    popTb->hide();
    // Every name either list shows is taken.
    const QStringList taken = allConfigNames();
    newConfigView->setParent(this);
    newConfigView->setGeometry(rect());
    newConfigView->setType(type);
    newConfigView->str = name;
    newConfigView->inputTf->setText(name);
    newConfigView->names = taken;
    QPointer<KeyBoardTrevelConfigVC> self(this);
    newConfigView->resultHandle = [self, type, result](const QString &given, CreateConfigType t) {
        if (!self || t != type)
            return;
        if (result)
            result(given);
        self->closeDialog();
    };
    newConfigView->show();
    newConfigView->raise();
}

void KeyBoardTrevelConfigVC::closeDialog()
{
    if (newConfigView->parent() == this) {
        newConfigView->hide();
        newConfigView->setParent(nullptr);
    }
    newConfigView->resultHandle = {};
    popTb->hide();
}

void KeyBoardTrevelConfigVC::showCreateConfigView()
{
    QPointer<KeyBoardTrevelConfigVC> self(this);
    openDialog(CreateConfigType::New, QString(), [self](const QString &name) {
        if (!self || name.isEmpty())
            return;
        // The profile it replaces goes into the store.
        self->saveCurrentConfigToList();
        KData::shared().configName = name;
        const KeyboardTrevelMappingInfo profile = newProfile(name);
        self->setCurrentRow(profile);
        self->currentConfig = profile;
        self->writeToKeyboard(profile);
    });
}

void KeyBoardTrevelConfigVC::saveCurrentConfigToList()
{
    if (const auto row = currentRow())
        currentConfig = *row;
    if (trevelIsPlaceholderName(nameOf(currentConfig)))
        return;
    trevelStore().addOrUpdate(currentConfig);
    if (m_keyboardColours)
        trevelStore().setColourTable(currentConfig, *m_keyboardColours);
    reloadStoredList();
}

// --- Menus --------------------------------------------------------------------------

void KeyBoardTrevelConfigVC::showCurrentConfigMenu()
{
    popTb->datas = {{L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
                    {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
                    {L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")},
                    {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
    const QRect table = currentTbView->geometry();
    popTb->setGeometry(table.right() + 1 + kTrevelMenuGap, table.top(), kMenuSize, kMenuSize);
    QPointer<KeyBoardTrevelConfigVC> self(this);
    ProfilePage::showMenu(popTb, {}, [self](int item) {
        if (!self)
            return;
        self->popTb->hide();
        self->handleCurrentConfigMenu(item);
    });
}

void KeyBoardTrevelConfigVC::showConfigListMenu(int row, QPointF point, float offsetY)
{
    popTb->datas = {{L(QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
                    {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
                    {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
                    {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
    const QRect list = configTbView->geometry();
    const int x = list.right() + 1 + kTrevelMenuGap;
    if (point.y() > kMenuFlipY || point.y() == 0)
        popTb->setGeometry(x, list.top() + int(row * KBTrevelConfigTableView::kRowHeight - offsetY), kMenuSize,
                           kMenuSize);
    else
        popTb->setGeometry(x, list.bottom() + 1 - kMenuSize, kMenuSize, kMenuSize);
    QPointer<KeyBoardTrevelConfigVC> self(this);
    ProfilePage::showMenu(popTb, {}, [self, row](int item) {
        if (!self)
            return;
        self->popTb->hide();
        self->handleConfigListMenu(row, item);
    });
}

void KeyBoardTrevelConfigVC::storeCopyOf(KeyboardTrevelMappingInfo profile)
{
    const KeyboardTrevelMappingInfo original = profile;
    const auto field = nameField(nameOf(profile) + L(QStringLiteral("副本")));
    if (!field)
        return showMessage(QStringLiteral("文件名过长"));
    profile.profileName = *field;
    if (trevelStore().contains(profile))
        return showMessage(QStringLiteral("已经存在"));
    std::optional<QByteArray> colours = trevelStore().colourTable(original);
    if (!colours && currentRow() && currentRow()->profileName == original.profileName)
        colours = m_keyboardColours;
    trevelStore().addOrUpdate(profile);
    if (colours)
        trevelStore().setColourTable(profile, *colours);
    reloadStoredList();
}

void KeyBoardTrevelConfigVC::handleCurrentConfigMenu(int item)
{
    QPointer<KeyBoardTrevelConfigVC> self(this);
    const KeyboardTrevelMappingInfo row = currentRow().value_or(KeyboardTrevelMappingInfo{});
    switch (item) {
    case 0: // rename: the keyboard is told the new name
        openDialog(CreateConfigType::Rename, nameOf(row), [self, row](const QString &name) {
            if (!self || name.isEmpty())
                return;
            const auto field = nameField(name);
            if (!field || (self->currentRow() && name == nameOf(row)))
                return;
            KeyboardTrevelMappingInfo renamed = row;
            renamed.profileName = *field;
            self->setCurrentRow(renamed);
            KData::shared().configName = name;
            if (KSaveKeyData::shared().KbTrevelConfig.flag == validFlag)
                KSaveKeyData::shared().KbTrevelConfig.profileName = *field;
            self->sendProfileName(*field);
        });
        return;
    case 1:
        return storeCopyOf(row);
    case 2: // remove: kept on the computer, the row shows the placeholder
        saveCurrentConfigToList();
        setCurrentRow(placeholderProfile());
        KData::shared().configName.clear();
        return;
    case 3:
        showDeleteAlert([self](bool confirmed) {
            if (!self || !confirmed)
                return;
            self->setCurrentRow(placeholderProfile());
            KData::shared().configName.clear();
        });
        return;
    default:
        return;
    }
}

void KeyBoardTrevelConfigVC::handleConfigListMenu(int row, int item)
{
    const auto chosen = configTbView->profileAt(row);
    if (!chosen)
        return;
    QPointer<KeyBoardTrevelConfigVC> self(this);
    switch (item) {
    case 0: // apply: the keyboard's profile is kept, the chosen one written
        saveCurrentConfigToList();
        setCurrentRow(*chosen);
        currentConfig = *chosen;
        KData::shared().configName = nameOf(*chosen);
        writeToKeyboard(*chosen);
        return;
    case 1:
        openDialog(CreateConfigType::Rename, nameOf(*chosen), [self, chosen](const QString &name) {
            if (!self || name.isEmpty() || name == nameOf(*chosen))
                return;
            const auto field = nameField(name);
            if (!field)
                return;
            KeyboardTrevelMappingInfo renamed = *chosen;
            renamed.profileName = *field;
            const std::optional<QByteArray> colours = trevelStore().colourTable(*chosen);
            trevelStore().remove(*chosen);
            trevelStore().removeColourTable(*chosen);
            trevelStore().addOrUpdate(renamed);
            if (colours)
                trevelStore().setColourTable(renamed, *colours);
            self->reloadStoredList();
        });
        return;
    case 2:
        return storeCopyOf(*chosen);
    case 3:
        showDeleteAlert([self, chosen](bool confirmed) {
            if (!self || !confirmed)
                return;
            trevelStore().remove(*chosen);
            trevelStore().removeColourTable(*chosen);
            self->reloadStoredList();
        });
        return;
    default:
        return;
    }
}

void KeyBoardTrevelConfigVC::showDeleteAlert(std::function<void(bool)> handler)
{
    ProfilePage::showDeleteConfirm(this, std::move(handler));
}

// --- The editor page ----------------------------------------------------------------

void KeyBoardTrevelConfigVC::openFunctionPage()
{
    popTb->hide();
    if (!PageFactory::isRegistered(functionPageClass())) {
        // Nothing to open yet: the keyboard's profile stays as it was.
        if (m_keyboardProfile)
            KSaveKeyData::shared().KbTrevelConfig = *m_keyboardProfile;
        m_keyboardProfile.reset();
        m_editedStored.reset();
        return showMessage(QStringLiteral("按键与灯光编辑暂不可用"));
    }
    QPointer<KeyBoardTrevelConfigVC> self(this);
    presentChildPage(functionPageClass(), [self](BaseVC *page) {
        page->dismissHandler = [self] {
            if (self)
                self->handleFunctionPageDismissed();
        };
    });
}

void KeyBoardTrevelConfigVC::handleFunctionPageDismissed()
{
    if (KSaveKeyData::shared().isNeedSync) {
        readConfigFromKeyboard();
    } else if (m_editedStored) {
        // Only the profile that was opened is replaced, under its own name.
        KeyboardTrevelMappingInfo edited = KSaveKeyData::shared().KbTrevelConfig;
        edited.profileName = *m_editedStored;
        trevelStore().update(edited);
        if (m_keyboardProfile)
            KSaveKeyData::shared().KbTrevelConfig = *m_keyboardProfile;
        reloadStoredList();
    }
    m_editedStored.reset();
    m_keyboardProfile.reset();
    installHandlers();
    popTb->hide();
    closeChildPage();
}
