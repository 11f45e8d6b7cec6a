#include "keyboard/views/KeyboardProfilePage.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"

#include <QPointer>
#include <QResizeEvent>

namespace {

constexpr int kMenuWidth = 120;
constexpr int kMenuHeight = 120;
constexpr int kMenuGap = 5;
// A list menu opened by a click at most this high above the page's bottom
// edge sits on the list's bottom instead of next to its row.
constexpr double kBottomMenuZone = 102;

QList<QByteArray> namesOf(const QList<KeyboardMappingInfo> &profiles)
{
    QList<QByteArray> names;
    for (const KeyboardMappingInfo &p : profiles)
        names.append(p.profileName);
    return names;
}

} // namespace

KeyboardProfilePage::KeyboardProfilePage(ConfigTableView *current, ConfigTableView *list, KeyboardProfileStore &store,
                                         QWidget *parent)
    : ControllerProfilePage(OwnTables{current, list, 62, 312}, parent)
    , currentTbView(current)
    , configTbView(list)
    , m_store(store)
{
    currentTbView->setObjectName(QStringLiteral("currentTbView"));
    configTbView->setObjectName(QStringLiteral("configTbView"));
    currentTbView->isCurrent = true;
    configTbView->isCurrent = false;
    QPointer<KeyboardProfilePage> self(this);
    currentTbView->clickHandle = [self](bool nameCell, int row, QPointF point, float offset) {
        if (self)
            self->handleCurrentTableClick(nameCell, row, point, offset);
    };
    configTbView->clickHandle = [self](bool nameCell, int row, QPointF point, float offset) {
        if (self)
            self->handleListTableClick(nameCell, row, point, offset);
    };
}

// --- Records -------------------------------------------------------------------

QString KeyboardProfilePage::nameOf(const KeyboardMappingInfo &profile)
{
    return GlobalTool::utf16BigEndianString(profile.profileName);
}

KeyboardMappingInfo KeyboardProfilePage::withName(KeyboardMappingInfo profile, const QString &name)
{
    profile.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
    return profile;
}

KeyboardMappingInfo KeyboardProfilePage::blankProfile()
{
    return withName(KeyboardMappingInfo::defaultConfig(), emptyProfileWord());
}

QString KeyboardProfilePage::copyName(const KeyboardMappingInfo &profile)
{
    return nameOf(profile) + L(QStringLiteral("副本"));
}

void KeyboardProfilePage::cleanUpStore(KeyboardProfileStore &store)
{
    for (const KeyboardMappingInfo &p : store.loadConfigs()) {
        const QString name = nameOf(p);
        if (name == QLatin1String("Null") || name == QStringLiteral("空"))
            store.removeConfig(p);
    }
}

QStringList KeyboardProfilePage::allProfileNames() const
{
    QStringList names;
    for (const KeyboardMappingInfo &p : currentRows + listRows)
        names.append(nameOf(p));
    return names;
}

void KeyboardProfilePage::setCurrentRow(const KeyboardMappingInfo &profile)
{
    currentRows = {profile};
    reloadCurrent();
}

void KeyboardProfilePage::reloadCurrent()
{
    currentTbView->isCurrent = true;
    currentTbView->datas = namesOf(currentRows);
    currentTbView->reloadOnMain();
}

void KeyboardProfilePage::reloadList()
{
    listRows = m_store.loadConfigs();
    configTbView->isCurrent = false;
    configTbView->datas = namesOf(listRows);
    configTbView->reloadOnMain();
}

void KeyboardProfilePage::relabelPlaceholderRows()
{
    for (KeyboardMappingInfo &row : currentRows)
        if (row.flag != KeyboardMappingInfo::storedFlag)
            row = blankProfile();
    reloadCurrent();
}

void KeyboardProfilePage::toast(const QString &text)
{
    Hud::shared()->showToast(text, topContentView(), Hud::kToastSeconds);
}

void KeyboardProfilePage::resizeEvent(QResizeEvent *event)
{
    ControllerProfilePage::resizeEvent(event);
    // On a short window the list ends above the page's bottom and scrolls.
    QRect list = configTbView->geometry();
    const int room = height() - list.top() - 10;
    if (room < list.height())
        configTbView->setGeometry(list.adjusted(0, 0, 0, qMax(2 * ConfigTableView::kRowHeight, room) - list.height()));
}

// --- Menus ---------------------------------------------------------------------------

void KeyboardProfilePage::showCurrentMenu()
{
    QPointer<KeyboardProfilePage> self(this);
    showMenu({{L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
              {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
              {L(QStringLiteral("移除")), QStringLiteral("Remove_Enter")},
              {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}},
             [self](int index) {
                 if (self)
                     self->handleCurrentMenu(index);
             });
    const QRect table = currentTbView->geometry();
    popTb->setGeometry(table.right() + 1 + kMenuGap, table.top(), kMenuWidth, kMenuHeight);
}

void KeyboardProfilePage::handleCurrentMenu(int index)
{
    popTb->hide();
    if (currentRows.isEmpty())
        return;
    const KeyboardMappingInfo profile = currentRows.first();
    QPointer<KeyboardProfilePage> self(this);
    switch (index) {
    case 0:
        showRenameDialog(nameOf(profile), allProfileNames(), [self](const QString &name) {
            if (self)
                self->renameCurrent(name);
        });
        return;
    case 1:
        copyProfile(profile);
        return;
    case 2:
        removeCurrent();
        return;
    case 3:
        showDeleteConfirm([self](bool confirmed) {
            if (self && confirmed)
                self->clearKeyboard();
        });
        return;
    default:
        return;
    }
}

void KeyboardProfilePage::showListMenu(int row, QPointF point, float offset)
{
    QPointer<KeyboardProfilePage> self(this);
    showMenu({{L(QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
              {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
              {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
              {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}},
             [self, row](int index) {
                 if (self)
                     self->handleListMenu(index, row);
             });
    const QRect table = configTbView->geometry();
    // The click's height over the page's bottom edge; no click point counts
    // as high up.
    const double fromBottom = point.isNull() ? height() : height() - point.y();
    const int left = table.right() + 1 + kMenuGap;
    if (fromBottom > kBottomMenuZone || fromBottom == 0)
        popTb->setGeometry(left, table.top() + int(double(row) * ConfigTableView::kRowHeight - offset), kMenuWidth,
                           kMenuHeight);
    else
        popTb->setGeometry(left, table.bottom() + 1 - kMenuHeight, kMenuWidth, kMenuHeight);
}

void KeyboardProfilePage::handleListMenu(int index, int row)
{
    popTb->hide();
    if (row < 0 || row >= listRows.size())
        return;
    const KeyboardMappingInfo profile = listRows.at(row);
    QPointer<KeyboardProfilePage> self(this);
    switch (index) {
    case 0:
        applyListRow(row);
        return;
    case 1:
        showRenameDialog(nameOf(profile), allProfileNames(), [self, row](const QString &name) {
            if (self)
                self->renameListRow(row, name);
        });
        return;
    case 2: {
        const QList<KeyboardMappingInfo> stored = m_store.loadConfigs();
        if (row < stored.size())
            copyProfile(stored.at(row));
        return;
    }
    case 3:
        showDeleteConfirm([self, row](bool confirmed) {
            if (self && confirmed)
                self->deleteListRow(row);
        });
        return;
    default:
        return;
    }
}

// --- Store-only actions ------------------------------------------------------------------

void KeyboardProfilePage::copyProfile(const KeyboardMappingInfo &profile)
{
    const KeyboardMappingInfo copy = withName(profile, copyName(profile));
    // The keyboard's name field holds 32 bytes; a longer name could never
    // be written to it.
    if (copy.profileName.size() > KeyboardMappingInfo::nameSize) {
        toast(L(QStringLiteral("文件名过长")));
        return;
    }
    if (m_store.containsConfig(copy)) {
        toast(L(QStringLiteral("已经存在")));
        return;
    }
    m_store.addOrUpdateConfig(copy);
    reloadList();
}

void KeyboardProfilePage::renameListRow(int row, const QString &name)
{
    if (row < 0 || row >= listRows.size())
        return;
    const KeyboardMappingInfo before = listRows.at(row);
    if (name.isEmpty() || name == nameOf(before))
        return;
    const KeyboardMappingInfo renamed = withName(before, name);
    if (renamed.profileName.size() > KeyboardMappingInfo::nameSize) {
        toast(L(QStringLiteral("文件名过长")));
        return;
    }
    m_store.removeConfig(before);
    m_store.addOrUpdateConfig(renamed);
    reloadList();
}

void KeyboardProfilePage::deleteListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    m_store.removeConfig(listRows.at(row));
    reloadList();
}
