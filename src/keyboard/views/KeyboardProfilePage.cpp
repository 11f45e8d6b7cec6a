#include "keyboard/views/KeyboardProfilePage.h"

#include "device/KData.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>

namespace {

constexpr int kMenuWidth = 120;
constexpr int kMenuHeight = 120;
constexpr int kMenuGap = 5;
constexpr int kReadAgainWidth = 120;
// A list menu opened by a click at most this high above the page's bottom
// edge sits on the list's bottom instead of next to its row.
constexpr double kBottomMenuZone = 102;

} // namespace

KeyboardProfilePage::KeyboardProfilePage(ConfigTableView *current, ConfigTableView *list, QWidget *parent,
                                         const Options &options)
    : ControllerProfilePage(OwnTables{current, list, 62, 312}, parent)
    , currentTbView(current)
    , configTbView(list)
    , readAgainBtn(new KTitleButton(this))
    , m_options(options)
{
    readAgainBtn->setObjectName(QStringLiteral("readAgainBtn"));
    readAgainBtn->hide();
    relabelReadAgain();
    currentTbView->setObjectName(QStringLiteral("currentTbView"));
    configTbView->setObjectName(QStringLiteral("configTbView"));
    currentTbView->isCurrent = true;
    configTbView->isCurrent = false;
    QPointer<KeyboardProfilePage> self(this);
    readAgainBtn->clickHandle = [self] {
        if (self && !self->isReadingHeld())
            self->readSlots();
    };
    currentTbView->clickHandle = [self](bool nameCell, int row, QPointF point, float offset) {
        if (self)
            self->handleCurrentTableClick(nameCell, row, point, offset);
    };
    configTbView->clickHandle = [self](bool nameCell, int row, QPointF point, float offset) {
        if (self)
            self->handleListTableClick(nameCell, row, point, offset);
    };
}

void KeyboardProfilePage::showNames(ConfigTableView *table, bool current, const QList<QByteArray> &names)
{
    table->isCurrent = current;
    table->datas = names;
    table->reloadOnMain();
}

void KeyboardProfilePage::toast(const QString &text)
{
    Hud::shared()->showToast(text, topContentView(), Hud::kToastSeconds);
}

bool KeyboardProfilePage::editsKeyboardProfile() { return KSaveKeyData::shared().isNeedSync; }

void KeyboardProfilePage::writeOverHeld(std::function<void()> write)
{
    if (m_heldKnown && m_overHeld.isEmpty() && !isReadingHeld() && !keyboardChanging())
        return write();
    m_overHeld.append(std::move(write));
    if (!isReadingHeld())
        readSlots();
}

void KeyboardProfilePage::relabelReadAgain()
{
    readAgainBtn->setTitle(L(readAgainText()), 16, 10);
    readAgainBtn->setAccessibleName(L(readAgainText()));
}

void KeyboardProfilePage::heldReadEnded(bool ok)
{
    m_heldKnown = ok;
    readAgainBtn->setVisible(!ok);
    QList<std::function<void()>> waiting = std::exchange(m_overHeld, {});
    // The profiles kept on the computer are shown whatever the keyboard said.
    if (!ok)
        reloadList();
    if (!ok || waiting.isEmpty())
        return;
    // The first goes out now; each after it over what the keyboard holds
    // once the one before has ended.
    QPointer<KeyboardProfilePage> self(this);
    waiting.takeFirst()();
    if (!self)
        return;
    for (std::function<void()> &later : waiting)
        writeOverHeld(std::move(later));
}

void KeyboardProfilePage::closeFunctionPage()
{
    installHandlers();
    popTb->hide();
    closeChildPage();
}

void KeyboardProfilePage::showEvent(QShowEvent *event)
{
    if (m_options.keyReportsOffOnShow)
        return ControllerProfilePage::showEvent(event);
    // As the shared page, without touching the controllers' key reports.
    BaseVC::showEvent(event);
    if (event->spontaneous())
        return;
    QPointer<KeyboardProfilePage> self(this);
    Scheduler::instance()->schedule(0, [self] {
        if (self && self->isCurrent)
            self->readSlots();
    }, this);
}

void KeyboardProfilePage::resizeEvent(QResizeEvent *event)
{
    ControllerProfilePage::resizeEvent(event);
    // On a short window the list ends above the page's bottom and scrolls.
    QRect list = configTbView->geometry();
    const int room = height() - list.top() - m_options.listBottomGap;
    if (room < list.height())
        configTbView->setGeometry(list.adjusted(0, 0, 0, qMax(2 * ConfigTableView::kRowHeight, room) - list.height()));
    // Right of the keyboard's profile, as high as its row.
    const QRect current = currentTbView->geometry();
    readAgainBtn->setGeometry(current.right() + 1 + kMenuGap, current.top(), kReadAgainWidth,
                              std::min(current.height(), int(ConfigTableView::kRowHeight)));
}

bool KeyboardProfilePage::listMenuBesideRow(QPointF point) const
{
    // The click's height over the page's bottom edge; no click point counts
    // as high up.
    const double fromBottom = point.isNull() ? height() : height() - point.y();
    return fromBottom > kBottomMenuZone || fromBottom == 0;
}

// --- Clicks and the naming dialog ------------------------------------------------------

void KeyboardProfilePage::handleCurrentTableClick(bool nameCell, int row, QPointF, float)
{
    if (row != 0 || !hasCurrentRow())
        return;
    if (nameCell) {
        KSaveKeyData::shared().isNeedSync = true;
        openCurrentProfile();
        return;
    }
    debugLog() << "弹出菜单";
    showCurrentMenu();
}

void KeyboardProfilePage::handleListTableClick(bool nameCell, int row, QPointF point, float offset)
{
    debugLog() << QStringLiteral("选中：%1 %2行").arg(nameCell ? QStringLiteral("true") : QStringLiteral("false")).arg(row);
    if (!listRowName(row))
        return;
    if (nameCell) {
        KSaveKeyData::shared().isNeedSync = false;
        openListProfile(row);
        return;
    }
    debugLog() << "弹出菜单";
    showListMenu(row, point, offset);
}

void KeyboardProfilePage::showCreateDialog()
{
    QPointer<KeyboardProfilePage> self(this);
    ControllerProfilePage::showCreateDialog(allProfileNames(), [self](const QString &name, CreateConfigType type) {
        if (!self || type != CreateConfigType::New)
            return;
        if (!name.isEmpty())
            self->createProfile(name);
        self->closeDialog();
    });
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
    if (!hasCurrentRow())
        return;
    QPointer<KeyboardProfilePage> self(this);
    switch (index) {
    case 0:
        showRenameDialog(currentRowName(), allProfileNames(), [self](const QString &name) {
            if (self)
                self->renameCurrent(name);
        });
        return;
    case 1:
        copyCurrentRow();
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
    const int left = table.right() + 1 + kMenuGap;
    if (listMenuBesideRow(point))
        popTb->setGeometry(left, table.top() + int(double(row) * ConfigTableView::kRowHeight - offset), kMenuWidth,
                           kMenuHeight);
    else
        popTb->setGeometry(left, table.bottom() + 1 - kMenuHeight, kMenuWidth, kMenuHeight);
}

void KeyboardProfilePage::handleListMenu(int index, int row)
{
    popTb->hide();
    const std::optional<QString> name = listRowName(row);
    if (!name)
        return;
    QPointer<KeyboardProfilePage> self(this);
    switch (index) {
    case 0:
        applyListRow(row);
        return;
    case 1:
        showRenameDialog(*name, allProfileNames(), [self, row](const QString &given) {
            if (self)
                self->renameListRow(row, given);
        });
        return;
    case 2:
        copyListRow(row);
        return;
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
