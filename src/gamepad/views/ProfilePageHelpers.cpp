#include "gamepad/views/ProfilePageHelpers.h"

#include "device/GamepadDevice.h"
#include "device/HIDManager.h"
#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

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
            if (child->isHidden())
                continue;
            child->setProperty(kHiddenProperty, true);
            child->hide();
        } else if (child->property(kHiddenProperty).toBool()) {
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
    HIDManager *hub = HIDManager::shared();
    if (hub && hub->connectedGamepadDevice)
        hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    if (line == SaveLine::AfterSending)
        debugLog() << saveLineText(line);
}

} // namespace ProfilePage
