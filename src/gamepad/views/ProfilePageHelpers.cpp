/*
 * Builds and retranslates the header shared by the profile pages and wraps their menu, dialog,
 * toast and save steps in free functions. Nothing is kept between calls here: a caption's string
 * key and the mark of a hidden child live as dynamic properties on the widgets themselves. A page
 * calls makeHeaderViews() first and retranslateHeader() after it, since the latter fills in the
 * title, back and create texts. setSubviewsHidden() works in pairs, the showing call reading the
 * marks that the hiding call left.
 */
#include "gamepad/views/ProfilePageHelpers.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "kit/ColorUtils.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace ProfilePage {

namespace {
constexpr char kKeyProperty[] = "profilePageTextKey";
constexpr char kHiddenProperty[] = "profilePageHidden";
} // namespace

// Creation order gives the tab order, so a new view belongs at its place in the sequence.
HeaderViews makeHeaderViews(QWidget *page)
{
    HeaderViews v;
    v.backBtn = new KBackTextImgButton(page);
    v.backBtn->imageView->setImageName(QStringLiteral("back"));
    v.backBtn->applyEnabled();
    v.titleLb = makeTitleLabel(page);
    v.createBtn = new KTitleButton(page);
    Kit::setTextColor(v.createBtn->textField, QColor(0x26, 0x26, 0x26));
    v.currentLb = makeSectionLabel(QStringLiteral("当前配置"), page);
    v.configListLb = makeSectionLabel(QStringLiteral("配置列表"), page);
    return v;
}

void retranslateHeader(const HeaderViews &v, int createTitleSize, float createRadius)
{
    retranslate(v.configListLb);
    retranslate(v.currentLb);
    v.backBtn->textField->setText(L(QStringLiteral("主页")));
    v.backBtn->setAccessibleName(L(QStringLiteral("主页")));
    v.backBtn->imageView->setImageName(QStringLiteral("back"));
    v.titleLb->setText(L(QStringLiteral("配置")));
    v.createBtn->setTitle(L(QStringLiteral("创建新配置")), createTitleSize, createRadius);
    v.createBtn->setAccessibleName(L(QStringLiteral("创建新配置")));
}

void showMenu(PopTableView *menu, const QList<QPair<QString, QString>> &items, std::function<void(int)> click)
{
    if (!items.isEmpty())
        menu->datas = items;
    // The handler is replaced even when the old items stay, so a reused list can serve another
    // row.
    menu->clickHandle = std::move(click);
    menu->show();
    menu->raise();
    menu->reloadData();
}

bool escapeCloses(const QKeyEvent *event, const QWidget *page, CreateNewConfigView *dialog, QWidget *menu)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Having the page as parent is what counts as an open dialog, so closing it must take it off
    // the page, or Esc would keep reaching cancel() and not the menu.
    if (dialog->parent() == page) {
        dialog->cancel();
        return true;
    }
    if (menu->isVisible()) {
        menu->hide();
        return true;
    }
    return false;
}

void showToast(const QString &text)
{
    Hud::shared()->showToast(text, topContentView(), Hud::kToastSeconds);
}

void showDeleteConfirm(QWidget *page, std::function<void(bool)> action)
{
    auto *alert = new KCustomAlertView(L(QStringLiteral("确定删除？")), L(QStringLiteral("确认")),
                                       L(QStringLiteral("取消")), page);
    alert->clickHandle = std::move(action);
}

QLabel *makeTitleLabel(QWidget *parent)
{
    QLabel *label = Kit::makeTitleLabel(parent, 30);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QLabel *makeSectionLabel(const QString &key, QWidget *parent)
{
    QLabel *label = Kit::makeTitleLabel(parent, 20);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(label, colorFromHexString(QStringLiteral("#FFFFFF")));
    // Set before retranslate(), which reads the key back from the label.
    label->setProperty(kKeyProperty, key);
    retranslate(label);
    return label;
}

void retranslate(QLabel *sectionLabel)
{
    if (sectionLabel)
        sectionLabel->setText(L(sectionLabel->property(kKeyProperty).toString()));
}

void setSubviewsHidden(QWidget *page, bool hidden)
{
    if (!page)
        return;
    const auto children = page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (hidden) {
            // isHidden() tells whether the child itself was hidden, even while the page is not on
            // screen. Skipping those children also makes a second hiding call harmless: the marks
            // of the first stay.
            if (child->isHidden())
                continue;
            child->setProperty(kHiddenProperty, true);
            child->hide();
        } else if (child->property(kHiddenProperty).toBool()) {
            // An invalid QVariant removes the mark, so a later showing call does not reopen a
            // child that was hidden for another reason since.
            child->setProperty(kHiddenProperty, QVariant());
            child->show();
        }
    }
}

bool closesMenu(const QWidget *menu, const QEvent *event)
{
    if (!menu || !menu->isVisible())
        return false;
    QPointF global;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *e = static_cast<const QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        global = e->globalPosition();
    } else if (event->type() == QEvent::Wheel) {
        global = static_cast<const QWheelEvent *>(event)->globalPosition();
    } else {
        return false;
    }
    // Both sides are in global coordinates. A 50 wide menu at x 100 covers 100 to 149, so a press
    // at x 150 is outside and closes it.
    return !QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()).contains(global.toPoint());
}

QString saveLineText(SaveLine line)
{
    return line == SaveLine::AllData ? QStringLiteral("写完所有配置数据") : QStringLiteral("配置写完了");
}

void sendGamepadSaveDataCommand(SaveLine line)
{
    if (line != SaveLine::AfterSending)
        debugLog() << saveLineText(line);
    DeviceHub *hub = DeviceHub::shared();
    if (hub && hub->connectedGamepadDevice)
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    if (line == SaveLine::AfterSending)
        debugLog() << saveLineText(line);
}

} // namespace ProfilePage
