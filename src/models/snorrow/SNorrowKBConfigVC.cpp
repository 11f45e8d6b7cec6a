#include "models/snorrow/SNorrowKBConfigVC.h"

#include "app/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardConfigLink.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QMetaMethod>
#include <QResizeEvent>

namespace {

const bool registered = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBConfigVC"), [] { return new SNorrowKBConfigVC; });
    return true;
}();

constexpr int kMenuSize = 120;
constexpr int kMenuGap = 5;
// A list menu opened by a click at most this high above the page's bottom
// edge sits on the list's bottom instead of next to its row.
constexpr double kBottomMenuZone = 102;
constexpr quint8 kEraseCustomColour = 0x0D;
constexpr quint8 kWriteProfileName = 0xA4;
constexpr quint32 kNameOffset = 4;

SNorrowKBConfigManager &store() { return SNorrowKBConfigManager::shared(); }

QList<QByteArray> namesOf(const QList<KeyboardMappingInfo> &profiles)
{
    QList<QByteArray> names;
    for (const KeyboardMappingInfo &p : profiles)
        names.append(p.profileName);
    return names;
}

// Names that never go into the store from the current row.
bool isPlaceholderName(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("Null") || name == emptyProfileWord();
}

} // namespace

SNorrowKBConfigVC::SNorrowKBConfigVC(QWidget *parent)
    : SNorrowKBConfigVC(new ConfigTableView, new ConfigTableView, parent)
{
}

SNorrowKBConfigVC::SNorrowKBConfigVC(ConfigTableView *current, ConfigTableView *list, QWidget *parent)
    : ControllerProfilePage(OwnTables{current, list, 62, 312}, parent), currentTbView(current), configTbView(list)
{
    setObjectName(QStringLiteral("SNorrowKBConfigVC"));
    currentTbView->setObjectName(QStringLiteral("currentTbView"));
    configTbView->setObjectName(QStringLiteral("configTbView"));
    currentTbView->isCurrent = true;
    configTbView->isCurrent = false;
    // Rows come and go with every read: an empty table takes clicks again
    // once it has rows.
    currentTbView->enableWhenFilled = true;
    configTbView->enableWhenFilled = true;
    QPointer<SNorrowKBConfigVC> self(this);
    currentTbView->clickHandle = [self](bool isName, int row, QPointF, float) {
        if (self)
            self->currentProfileClicked(isName, row);
    };
    configTbView->clickHandle = [self](bool isName, int row, QPointF point, float offset) {
        if (self)
            self->storedProfileClicked(isName, row, point, offset);
    };
    refreshUI();
    cleanUpStore();
}

SNorrowKBConfigVC::~SNorrowKBConfigVC()
{
    if (isBusy())
        Hud::shared()->hideLoading();
}

SNorrowKBDataManager *SNorrowKBConfigVC::data() const { return SNorrowKBDataManager::of(); }

void SNorrowKBConfigVC::refreshUI()
{
    retranslateViews(16);
    // A placeholder row is named in the language it was made in.
    for (KeyboardMappingInfo &row : currentRows)
        if (row.flag != KeyboardMappingInfo::storedFlag)
            row = blankProfile();
    reloadCurrent();
}

void SNorrowKBConfigVC::installHandlers()
{
    ControllerProfilePage::installHandlers();
    KData::shared().keyCode = 0;
}

void SNorrowKBConfigVC::resizeEvent(QResizeEvent *event)
{
    ControllerProfilePage::resizeEvent(event);
    // On a short window the list ends above the page's bottom and scrolls.
    QRect list = configTbView->geometry();
    const int room = height() - list.top() - 10;
    if (room < list.height())
        configTbView->setGeometry(list.adjusted(0, 0, 0, qMax(2 * ConfigTableView::kRowHeight, room) - list.height()));
}

void SNorrowKBConfigVC::toast(const QString &key)
{
    Hud::shared()->showToast(L(key), topContentView(), Hud::kToastSeconds);
}

QString SNorrowKBConfigVC::errorText(const SNorrowKBError &error)
{
    if (error.is(SNorrowKBError::deviceNotConnected()))
        return noKeyboardText();
    return error.domain;
}

// --- Records -------------------------------------------------------------------------

QString SNorrowKBConfigVC::nameOf(const KeyboardMappingInfo &profile)
{
    return GlobalTool::utf16BigEndianString(profile.profileName);
}

KeyboardMappingInfo SNorrowKBConfigVC::withName(KeyboardMappingInfo profile, const QString &name)
{
    profile.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
    return profile;
}

KeyboardMappingInfo SNorrowKBConfigVC::blankProfile()
{
    return withName(KeyboardMappingInfo::defaultConfig(), emptyProfileWord());
}

std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> SNorrowKBConfigVC::defaultKeyConfigByPosition()
{
    std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> keys{};
    const auto codes = defaultKeyCodesByMapIndex();
    for (std::size_t i = 0; i < codes.size() && i < keys.size(); ++i)
        keys[i] = KeyboardMapping{codes[i], 0, quint32(KeyboardMappingType::mappingNone)};
    return keys;
}

KeyboardMappingInfo SNorrowKBConfigVC::newProfile(const QString &name)
{
    KeyboardMappingInfo p = withName(KeyboardMappingInfo::defaultConfig(), name);
    p.keyboardMappings = defaultKeyConfigByPosition();
    p.flag = KeyboardMappingInfo::storedFlag;
    return p;
}

void SNorrowKBConfigVC::cleanUpStore()
{
    for (const KeyboardMappingInfo &p : store().loadConfigs()) {
        const QString name = nameOf(p);
        if (name == QLatin1String("Null") || name == QStringLiteral("空"))
            store().removeConfig(p);
    }
}

QStringList SNorrowKBConfigVC::allProfileNames() const
{
    QStringList names;
    for (const KeyboardMappingInfo &p : currentRows + listRows)
        names.append(nameOf(p));
    return names;
}

// --- Reading and showing -----------------------------------------------------------------

void SNorrowKBConfigVC::readKeyboardConfig()
{
    debugLog() << "开始";
    if (m_reading)
        return;
    SPavlinConfigManager *transfer = SPavlinConfigManager::of(data());
    m_reading = true;
    Hud::shared()->showLoading(topContentView());
    QPointer<SNorrowKBConfigVC> self(this);
    auto finished = [self](const SPavlinConfigManager::ReadResult &result) {
        if (!self)
            return;
        self->m_reading = false;
        Hud::shared()->hideLoading();
        if (!result) {
            debugLog() << "Config read failed: " << result.error().domain << result.error().detail;
            self->toast(result.error().is(SNorrowKBError::deviceNotConnected()) ? noKeyboardText() : readFailedText());
            emit self->readFailed(result.error().domain);
            return;
        }
        const auto decoded = KeyboardMappingInfo::fromBytes(*result);
        if (result->size() < SPavlinConfigManager::totalDataLength || !decoded) {
            // A short block is ignored: the rows stay as they are.
            emit self->readFailed(QStringLiteral("ReadFailed"));
            return;
        }
        KSaveKeyData::shared().pavlinKbConfig = *decoded;
        self->showCurrentConfig();
    };
    if (!transfer)
        return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
    transfer->readConfig(finished);
}

void SNorrowKBConfigVC::showCurrentConfig()
{
    const KeyboardMappingInfo &held = KSaveKeyData::shared().pavlinKbConfig;
    setCurrentRow(held.flag == KeyboardMappingInfo::storedFlag ? held : blankProfile());
    reloadList();
    emit currentConfigShown();
}

void SNorrowKBConfigVC::setCurrentRow(const std::optional<KeyboardMappingInfo> &profile)
{
    currentRows.clear();
    if (profile)
        currentRows.append(*profile);
    reloadCurrent();
}

void SNorrowKBConfigVC::reloadCurrent()
{
    currentTbView->isCurrent = true;
    currentTbView->datas = namesOf(currentRows);
    currentTbView->reloadOnMain();
}

void SNorrowKBConfigVC::reloadList()
{
    listRows = store().loadConfigs();
    configTbView->isCurrent = false;
    configTbView->datas = namesOf(listRows);
    configTbView->reloadOnMain();
}

// --- Writing ------------------------------------------------------------------------------

void SNorrowKBConfigVC::writeProfile(const KeyboardMappingInfo &profile, std::function<void(bool ok)> done)
{
    SPavlinConfigManager *transfer = SPavlinConfigManager::of(data());
    m_writing = true;
    Hud::shared()->showLoading(topContentView());
    QPointer<SNorrowKBConfigVC> self(this);
    auto finished = [self, done](const SPavlinConfigManager::WriteResult &result) {
        if (!self)
            return;
        self->m_writing = false;
        debugLog() << "配置写完了";
        Hud::shared()->hideLoading();
        if (result)
            self->sendEraseCustomColour();
        else
            self->toast(result.error().is(SNorrowKBError::deviceNotConnected()) ? noKeyboardText()
                                                                                : writeFailedText());
        done(result.has_value());
        emit self->writeEnded(result.has_value());
    };
    if (!transfer)
        return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
    transfer->writeConfig(profile.toBytes(), finished);
}

void SNorrowKBConfigVC::sendEraseCustomColour()
{
    // Fire and forget: the keyboard's answer is not waited for.
    if (SNorrowKBDataManager *d = data())
        d->send(sNorrowPacket(kEraseCustomColour, 0, {}, 0, 1));
}

void SNorrowKBConfigVC::writeBlankProfile()
{
    SNorrowKBDataManager *d = data();
    if (!d || !d->isConnected())
        return;
    QPointer<SNorrowKBConfigVC> self(this);
    // Chunks with sum 0, no key-report bracket and no erase afterwards.
    d->writeBlock(KeyboardBlockFraming::configBlock(false).engineFraming(), blankProfile().toBytes(),
                  [self](const ChunkedTransfer::WriteResult &r) {
                      if (!self)
                          return;
                      if (!r) {
                          debugLog() << "blank profile write failed:" << r.error();
                          self->toast(writeFailedText());
                      }
                      emit self->writeEnded(r.has_value());
                  });
}

// --- Create ---------------------------------------------------------------------------------

void SNorrowKBConfigVC::showCreateDialog()
{
    QPointer<SNorrowKBConfigVC> self(this);
    ControllerProfilePage::showCreateDialog(allProfileNames(), [self](const QString &name, CreateConfigType type) {
        if (!self || type != CreateConfigType::New)
            return;
        if (!name.isEmpty())
            self->createProfile(name);
        self->closeDialog();
    });
}

void SNorrowKBConfigVC::createProfile(const QString &name)
{
    if (name.isEmpty() || isBusy())
        return;
    const QList<KeyboardMappingInfo> before = currentRows;
    if (!currentRows.isEmpty())
        saveCurrentProfile();
    KData::shared().configName = name;
    const KeyboardMappingInfo created = newProfile(name);
    setCurrentRow(created);
    currentConfig = created;
    QPointer<SNorrowKBConfigVC> self(this);
    writeProfile(created, [self, before](bool ok) {
        if (!self || ok)
            return;
        // The keyboard did not take it: the row shows what it held before.
        self->currentRows = before;
        self->reloadCurrent();
        if (!before.isEmpty())
            self->currentConfig = before.first();
    });
}

void SNorrowKBConfigVC::saveCurrentProfile()
{
    if (!currentRows.isEmpty())
        currentConfig = currentRows.first();
    if (isPlaceholderName(nameOf(currentConfig)))
        return;
    store().addOrUpdateConfig(currentConfig);
    reloadList();
}

// --- Menus ----------------------------------------------------------------------------------

void SNorrowKBConfigVC::showCurrentProfileMenu()
{
    QPointer<SNorrowKBConfigVC> self(this);
    showMenu({{L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
              {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
              {L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")},
              {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}},
             [self](int item) {
                 if (self)
                     self->handleCurrentProfileMenu(item);
             });
    const QRect table = currentTbView->geometry();
    popTb->setGeometry(table.right() + 1 + kMenuGap, table.top(), kMenuSize, kMenuSize);
}

void SNorrowKBConfigVC::showStoredProfileMenu(int row, QPointF clickPoint, float scrollOffset)
{
    QPointer<SNorrowKBConfigVC> self(this);
    showMenu({{L(QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
              {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
              {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
              {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}},
             [self, row](int item) {
                 if (self)
                     self->handleStoredProfileMenu(row, item);
             });
    const QRect list = configTbView->geometry();
    const int left = list.right() + 1 + kMenuGap;
    // The click's height over the page's bottom edge; no click point (0)
    // counts as high up.
    const double y = clickPoint.isNull() ? 0 : height() - clickPoint.y();
    if (y > kBottomMenuZone || y == 0)
        popTb->setGeometry(left, list.top() + int(double(row) * ConfigTableView::kRowHeight - scrollOffset), kMenuSize,
                           kMenuSize);
    else
        popTb->setGeometry(left, list.bottom() + 1 - kMenuSize, kMenuSize, kMenuSize);
}

void SNorrowKBConfigVC::handleCurrentProfileMenu(int item)
{
    popTb->hide();
    const KeyboardMappingInfo profile = currentRows.isEmpty() ? KeyboardMappingInfo::defaultConfig() : currentRows.first();
    QPointer<SNorrowKBConfigVC> self(this);
    switch (item) {
    case 0:
        showRenameDialog(nameOf(profile), allProfileNames(), [self](const QString &name) {
            if (self)
                self->renameCurrentProfile(name);
        });
        return;
    case 1:
        copyProfile(profile);
        return;
    case 2:
        saveCurrentProfile();
        setCurrentRow(blankProfile());
        KData::shared().configName.clear();
        writeBlankProfile();
        return;
    case 3:
        showDeleteConfirm([self](bool confirmed) {
            if (self && confirmed)
                self->deleteCurrentProfile();
        });
        return;
    default:
        return;
    }
}

void SNorrowKBConfigVC::deleteCurrentProfile()
{
    setCurrentRow(blankProfile());
    writeBlankProfile();
    KData::shared().configName.clear();
}

void SNorrowKBConfigVC::renameCurrentProfile(const QString &name)
{
    const KeyboardMappingInfo profile = currentRows.isEmpty() ? KeyboardMappingInfo::defaultConfig() : currentRows.first();
    if (name.isEmpty() || name == nameOf(profile))
        return;
    const KeyboardMappingInfo renamed = withName(profile, name);
    if (renamed.profileName.size() > KeyboardMappingInfo::nameSize)
        return toast(QStringLiteral("文件名过长"));
    setCurrentRow(renamed);
    KData::shared().configName = name;
    SNorrowKBDataManager *d = data();
    if (!d || !d->isConnected())
        return;
    // The name field of the block: 32 bytes of UTF-16 big-endian units.
    const QByteArray field = GlobalTool::utf16BigEndianField(name, KeyboardMappingInfo::nameSize);
    QPointer<SNorrowKBConfigVC> self(this);
    d->request(SNorrowKBDataManager::Reply::ProfileName, sNorrowPacket(kWriteProfileName, 0, field, kNameOffset),
               [self](const SNorrowKBDataManager::Result &r) {
                   if (!self)
                       return;
                   if (!r)
                       self->toast(nameWriteFailedText());
                   emit self->writeEnded(r.has_value());
               });
}

void SNorrowKBConfigVC::copyProfile(const KeyboardMappingInfo &profile)
{
    const KeyboardMappingInfo copy = withName(profile, nameOf(profile) + L(QStringLiteral("副本")));
    // The keyboard's name field holds 32 bytes; a longer name could never
    // be written to it.
    if (copy.profileName.size() > KeyboardMappingInfo::nameSize)
        return toast(QStringLiteral("文件名过长"));
    if (store().containsConfig(copy))
        return toast(QStringLiteral("已经存在"));
    store().addOrUpdateConfig(copy);
    reloadList();
}

void SNorrowKBConfigVC::handleStoredProfileMenu(int row, int item)
{
    popTb->hide();
    if (row < 0 || row >= listRows.size())
        return;
    const KeyboardMappingInfo profile = listRows.at(row);
    QPointer<SNorrowKBConfigVC> self(this);
    switch (item) {
    case 0:
        enableStoredProfile(row);
        return;
    case 1:
        showRenameDialog(nameOf(profile), allProfileNames(), [self, row](const QString &name) {
            if (self)
                self->renameStoredProfile(row, name);
        });
        return;
    case 2: {
        const QList<KeyboardMappingInfo> stored = store().loadConfigs();
        if (row < stored.size())
            copyProfile(stored.at(row));
        return;
    }
    case 3:
        showDeleteConfirm([self, row](bool confirmed) {
            if (self && confirmed)
                self->deleteStoredProfile(row);
        });
        return;
    default:
        return;
    }
}

void SNorrowKBConfigVC::enableStoredProfile(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    if (isBusy())
        return toast(writeFailedText());
    const KeyboardMappingInfo chosen = listRows.at(row);
    const QList<KeyboardMappingInfo> before = currentRows;
    // The keyboard's profile goes into the list, whatever its name.
    if (!currentRows.isEmpty())
        store().addOrUpdateConfig(currentRows.first());
    setCurrentRow(chosen);
    QPointer<SNorrowKBConfigVC> self(this);
    writeProfile(chosen, [self, chosen, before](bool ok) {
        if (!self)
            return;
        if (ok) {
            store().removeConfig(chosen);
        } else {
            // The chosen profile stays listed and the row shows what the
            // keyboard held before.
            self->currentRows = before;
            self->reloadCurrent();
        }
        self->reloadList();
    });
}

void SNorrowKBConfigVC::renameStoredProfile(int row, const QString &name)
{
    if (row < 0 || row >= listRows.size())
        return;
    const KeyboardMappingInfo before = listRows.at(row);
    if (name.isEmpty() || name == nameOf(before))
        return;
    const KeyboardMappingInfo renamed = withName(before, name);
    if (renamed.profileName.size() > KeyboardMappingInfo::nameSize)
        return toast(QStringLiteral("文件名过长"));
    store().removeConfig(before);
    store().addOrUpdateConfig(renamed);
    reloadList();
}

void SNorrowKBConfigVC::deleteStoredProfile(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    store().removeConfig(listRows.at(row));
    reloadList();
}

// --- Clicks and the function page ------------------------------------------------------------

void SNorrowKBConfigVC::currentProfileClicked(bool isName, int row)
{
    if (row < 0 || row >= currentRows.size())
        return;
    if (isName) {
        KSaveKeyData::shared().isNeedSync = true;
        m_editedStored.reset();
        openFunctionPage(currentRows.at(row));
        return;
    }
    debugLog() << "弹出菜单";
    showCurrentProfileMenu();
}

void SNorrowKBConfigVC::storedProfileClicked(bool isName, int row, QPointF clickPoint, float scrollOffset)
{
    debugLog() << QStringLiteral("选中：%1 %2行").arg(isName ? QStringLiteral("true") : QStringLiteral("false")).arg(row);
    if (row < 0 || row >= listRows.size())
        return;
    if (isName) {
        KSaveKeyData::shared().isNeedSync = false;
        m_editedStored = listRows.at(row).profileName;
        openFunctionPage(listRows.at(row));
        return;
    }
    debugLog() << "弹出菜单";
    showStoredProfileMenu(row, clickPoint, scrollOffset);
}

void SNorrowKBConfigVC::openFunctionPage(const KeyboardMappingInfo &profile)
{
    popTb->hide();
    SNorrowQuorlKeyDataManager *reader = SNorrowQuorlKeyDataManager::of(data());
    QPointer<SNorrowKBConfigVC> self(this);
    auto read = [self, profile](const SNorrowQuorlKeyDataManager::Result &records) {
        if (!self)
            return;
        Hud::shared()->hideLoading();
        if (!records) {
            debugLog() << "读取失败: " << records.error().domain;
            self->toast(records.error().is(SNorrowKBError::deviceNotConnected()) ? noKeyboardText()
                                                                                 : accessoryReadFailedText());
            return;
        }
        SNorrowKBManager::shared().quorlkeyData = *records;
        self->presentChildPage(
            functionPageClass(),
            [profile](BaseVC *page) {
                // The function page edits the profile it is given; a page
                // that takes it through setConfigModel gets it there too.
                KSaveKeyData::shared().currentPavlinKbConfig = profile;
                const QMetaObject *meta = page->metaObject();
                if (meta->indexOfMethod("setConfigModel(KeyboardMappingInfo)") >= 0)
                    QMetaObject::invokeMethod(page, "setConfigModel", Qt::DirectConnection,
                                              Q_ARG(KeyboardMappingInfo, profile));
            },
            [self](BaseVC *page) {
                page->dismissHandler = [self] {
                    if (self)
                        self->functionPageClosed();
                };
            });
    };
    if (!reader)
        return read(std::unexpected(SNorrowKBError::deviceNotConnected()));
    Hud::shared()->showLoading(topContentView());
    reader->readAll(read);
}

void SNorrowKBConfigVC::functionPageClosed()
{
    if (KSaveKeyData::shared().isNeedSync) {
        readKeyboardConfig();
    } else if (m_editedStored) {
        // Only the profile that was opened is replaced, under its own name.
        KeyboardMappingInfo edited = KSaveKeyData::shared().currentPavlinKbConfig;
        edited.profileName = *m_editedStored;
        store().updateConfig(edited);
        reloadList();
    }
    m_editedStored.reset();
    installHandlers();
    popTb->hide();
    closeChildPage();
}
