#include "models/quessa_mouse/views/QuessaMouseSettingsView.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "device/HIDManager.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// --- Row --------------------------------------------------------------------------------

QuessaMouseSettingRowView::QuessaMouseSettingRowView(const QString &title, QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#1B1B1B"), {}, 0, parent)
{
    titleLabel = QuessaMousePageLook::label(this, 13, QStringLiteral("#CCCCCC"));
    titleLabel->setText(title);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 8, 0);
    row->addWidget(titleLabel, 1);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void QuessaMouseSettingRowView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
}

void QuessaMouseSettingRowView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onClick)
        return onClick();
    QuessaMousePanelView::keyPressEvent(event);
}

void QuessaMouseSettingRowView::focusInEvent(QFocusEvent *event)
{
    setBorder(QColor(0x37, 0x99, 0xB1), 1);
    QuessaMousePanelView::focusInEvent(event);
}

void QuessaMouseSettingRowView::focusOutEvent(QFocusEvent *event)
{
    setBorder(Qt::transparent, 0);
    QuessaMousePanelView::focusOutEvent(event);
}

// --- Menu -------------------------------------------------------------------------------

QuessaMouseSettingsMenu::QuessaMouseSettingsMenu(const QStringList &titles, int selected, int width, QWidget *host)
    : QuessaMousePanelView(QStringLiteral("#212121"), QStringLiteral("#333333"), 8, host)
{
    setObjectName(QStringLiteral("QuessaMouseSettingsMenu"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(6, 6, 6, 6);
    col->setSpacing(0);
    int widest = width;
    for (int i = 0; i < titles.size(); ++i) {
        const QString mark = i == selected ? QStringLiteral("✓ ") : QStringLiteral("   ");
        auto *b = QuessaMousePageLook::button(this, mark + titles.at(i), 12, i == selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#CCCCCC"),
                                              QStringLiteral("#212121"), 6);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { text-align: left; } QPushButton:hover { background: #2E2E2E; }"));
        b->setFixedHeight(31);
        widest = std::max(widest, b->sizeHint().width() + 12);
        connect(b, &QPushButton::clicked, this, [this, i] {
            const auto select = onSelect;
            dismiss();
            if (select)
                select(i);
        });
        items << b;
        col->addWidget(b);
    }
    setFixedSize(widest, 12 + 31 * int(titles.size()));
    qApp->installEventFilter(this);
    show();
    raise();
    if (!items.isEmpty())
        items.at(std::clamp(selected, 0, int(items.size()) - 1))->setFocus();
}

QuessaMouseSettingsMenu::~QuessaMouseSettingsMenu() { qApp->removeEventFilter(this); }

void QuessaMouseSettingsMenu::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    qApp->removeEventFilter(this);
    hide();
    if (onDismiss)
        onDismiss();
    deleteLater();
}

bool QuessaMouseSettingsMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && !m_dismissed) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w != this && !isAncestorOf(w))
            dismiss();
    }
    return false;
}

void QuessaMouseSettingsMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return dismiss();
    QuessaMousePanelView::keyPressEvent(event);
}

// --- View -------------------------------------------------------------------------------

namespace {

QWidget *quessaSettingsHeader(QWidget *parent, KImageView *&icon, QLabel *&title, int px)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(8);
    icon = new KImageView(w);
    icon->setFixedSize(16, 16);
    title = QuessaMousePageLook::label(w, px, QStringLiteral("#CCCCCC"), true);
    row->addWidget(icon);
    row->addWidget(title, 1);
    w->setFixedHeight(20);
    return w;
}

} // namespace

QuessaMouseSettingsView::QuessaMouseSettingsView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, parent)
{
    setObjectName(QStringLiteral("QuessaMouseSettingsView"));
    saveChooser = QuessaMousePageLook::chooseSaveFile;
    openChooser = QuessaMousePageLook::chooseOpenFile;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 16, 8, 16);
    col->setSpacing(0);
    col->addWidget(quessaSettingsHeader(this, headerIcon, headerTitle, 14));
    headerIcon->setImageName(QStringLiteral("setting_sys"));
    headerSubtitle = QuessaMousePageLook::label(this, 12, QStringLiteral("#777777"));
    headerSubtitle->hide();
    col->addSpacing(12);

    sleepRow = new QuessaMouseSettingRowView(QString(), this);
    sleepRow->setFixedHeight(48);
    sleepRow->setRadius(8);
    sleepRow->setFill(QColor(0x1F, 0x1F, 0x1F));
    sleepDropdown = QuessaMousePageLook::button(sleepRow, QString(), 13, QStringLiteral("#CCCCCC"), QStringLiteral("#2A2A2A"), 8);
    sleepDropdown->setObjectName(QStringLiteral("sleepDropdown"));
    sleepDropdown->setFixedHeight(30);
    qobject_cast<QHBoxLayout *>(sleepRow->layout())->addWidget(sleepDropdown);
    col->addWidget(sleepRow);
    col->addSpacing(16);
    sleepDivider = new QuessaMousePanelView(QStringLiteral("#282828"), {}, 0, this);
    sleepDivider->setFixedHeight(1);
    col->addWidget(sleepDivider);
    col->addSpacing(11);
    KImageView *backupIcon = nullptr;
    col->addWidget(quessaSettingsHeader(this, backupIcon, backupTitle, 13));
    backupIcon->setImageName(QStringLiteral("backUp"));
    col->addSpacing(12);

    transferRow = new QuessaMouseSettingRowView(QString(), this);
    transferRow->setFixedHeight(48);
    transferRow->setRadius(8);
    transferRow->setFill(QColor(0x1F, 0x1F, 0x1F));
    transferButton = QuessaMousePageLook::button(transferRow, QString(), 13, QStringLiteral("#CCCCCC"), QStringLiteral("#333333"), 8,
                                                 QStringLiteral("quessa_sym_chevron_right"), 11);
    transferButton->setFixedSize(30, 28);
    qobject_cast<QHBoxLayout *>(transferRow->layout())->addWidget(transferButton);
    col->addWidget(transferRow);
    col->addSpacing(8);
    resetRow = new QuessaMouseSettingRowView(QString(), this);
    resetRow->setFixedHeight(48);
    resetRow->setRadius(8);
    resetRow->setFill(QColor(0x1F, 0x1F, 0x1F));
    resetRow->titleLabel->setStyleSheet(QStringLiteral("color: #E5534B; background: transparent;"));
    col->addWidget(resetRow);
    col->addStretch(1);

    QPointer<QuessaMouseSettingsView> self(this);
    connect(sleepDropdown, &QPushButton::clicked, this, &QuessaMouseSettingsView::showSleepMenu);
    sleepRow->onClick = [self] {
        if (self)
            self->showSleepMenu();
    };
    connect(transferButton, &QPushButton::clicked, this, &QuessaMouseSettingsView::showTransferMenu);
    transferRow->onClick = [self] {
        if (self)
            self->showTransferMenu();
    };
    resetRow->onClick = [self] {
        if (self)
            self->confirmFactoryReset();
    };
    if (QuessaMouseDeviceStore *s = store()) {
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, &QuessaMouseSettingsView::applyDeviceState);
        connect(s, &QuessaMouseDeviceStore::batteryChanged, this, &QuessaMouseSettingsView::applyDeviceState);
    }
    applyLanguage();
}

QuessaMouseSettingsView::~QuessaMouseSettingsView()
{
    if (m_popup)
        delete m_popup.data();
}

QuessaMouseDeviceStore *QuessaMouseSettingsView::store() const { return QuessaMouseDeviceStore::of(); }

const QList<std::pair<const char *, quint16>> &QuessaMouseSettingsView::sleepOptions()
{
    static const QList<std::pair<const char *, quint16>> options = {
        {"从不", 65535}, {"1 分钟", 60}, {"5 分钟", 300}, {"10 分钟", 600}, {"20 分钟", 1200}, {"30 分钟", 1800}, {"60 分钟", 3600},
    };
    return options;
}

int QuessaMouseSettingsView::sleepOptionIndex(int seconds)
{
    const auto &options = sleepOptions();
    int best = 0;
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).second == seconds)
            return i;
        if (std::abs(options.at(i).second - seconds) < std::abs(options.at(best).second - seconds))
            best = i;
    }
    return best;
}

void QuessaMouseSettingsView::applyLanguage()
{
    headerTitle->setText(L(QStringLiteral("设置")));
    backupTitle->setText(L(QStringLiteral("备份与恢复")));
    sleepRow->titleLabel->setText(L(QStringLiteral("闲置休眠时间")));
    transferRow->titleLabel->setText(L(QStringLiteral("全局设置导入/导出")));
    resetRow->titleLabel->setText(L(QStringLiteral("恢复出厂设置")));
    sleepRow->setAccessibleName(sleepRow->titleLabel->text());
    transferRow->setAccessibleName(transferRow->titleLabel->text());
    resetRow->setAccessibleName(resetRow->titleLabel->text());
    transferButton->setAccessibleName(transferRow->titleLabel->text());
    selectSleepOption(-1);
    closePopup();
}

void QuessaMouseSettingsView::closePopup()
{
    if (m_popup)
        m_popup->dismiss();
    m_popup = nullptr;
}

void QuessaMouseSettingsView::reloadFromStore()
{
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return;
    const qint64 now = s->engine() && s->engine()->hub() ? s->engine()->hub()->scheduler()->now() : Scheduler::instance()->now();
    if (s->lastRefreshTime > 0 && now - s->lastRefreshTime < freshRefreshMs)
        return applyDeviceState();
    QPointer<QuessaMouseSettingsView> self(this);
    s->refresh([self] {
        if (self)
            self->applyDeviceState();
    });
}

void QuessaMouseSettingsView::applyDeviceState()
{
    if (QuessaMouseDeviceStore *s = store())
        m_sleepIndex = sleepOptionIndex(s->settings.sleepSeconds);
    selectSleepOption(-1);
    updateBatterySubtitle();
}

void QuessaMouseSettingsView::updateBatterySubtitle()
{
    QuessaMouseDeviceStore *s = store();
    if (!s || !s->batteryPercent)
        return;
    QString text = L(s->isCharging ? QStringLiteral("电量 %d%% · 充电中") : QStringLiteral("电量 %d%%"));
    text.replace(QLatin1String("%d"), QString::number(*s->batteryPercent)).replace(QLatin1String("%%"), QLatin1String("%"));
    headerSubtitle->setText(text);
}

QWidget *QuessaMouseSettingsView::host()
{
    QWidget *top = window();
    return top && top != this ? top : this;
}

void QuessaMouseSettingsView::showSleepMenu()
{
    if (m_popup)
        return closePopup();
    QStringList titles;
    for (const auto &o : sleepOptions())
        titles << L(QString::fromUtf8(o.first));
    QWidget *h = host();
    auto *menu = new QuessaMouseSettingsMenu(titles, m_sleepIndex, 112, h);
    const QPoint anchor = sleepDropdown->mapTo(h, QPoint(sleepDropdown->width(), sleepDropdown->height()));
    menu->move(anchor.x() - menu->width(), anchor.y() + 6);
    QPointer<QuessaMouseSettingsView> self(this);
    menu->onDismiss = [self] {
        if (self)
            self->m_popup = nullptr;
    };
    menu->onSelect = [self](int i) {
        if (self)
            self->selectSleepOption(i);
    };
    m_popup = menu;
}

void QuessaMouseSettingsView::selectSleepOption(int index)
{
    const auto &options = sleepOptions();
    const bool chosen = index >= 0 && index < options.size();
    if (chosen)
        m_sleepIndex = index;
    sleepDropdown->setText(L(QString::fromUtf8(options.at(m_sleepIndex).first)) + QStringLiteral("  ⌄"));
    sleepDropdown->setAccessibleName(sleepRow->titleLabel->text() + QStringLiteral(": ") + sleepDropdown->text());
    sleepDropdown->setFixedWidth(std::max(96, sleepDropdown->sizeHint().width() + 8));
    if (chosen)
        if (QuessaMouseDeviceStore *s = store())
            s->setSleepTime(options.at(index).second);
}

void QuessaMouseSettingsView::showTransferMenu()
{
    closePopup();
    QWidget *h = host();
    auto *menu = new QuessaMouseSettingsMenu({L(QStringLiteral("导入")), L(QStringLiteral("导出"))}, -1, 84, h);
    const QPoint anchor = transferButton->mapTo(h, QPoint(0, transferButton->height()));
    menu->move(anchor.x(), anchor.y() + 8);
    QPointer<QuessaMouseSettingsView> self(this);
    menu->onDismiss = [self] {
        if (self)
            self->m_popup = nullptr;
    };
    menu->onSelect = [self](int i) {
        if (!self)
            return;
        if (i == 0)
            self->openChooser(self, [self](const QString &path) {
                if (self)
                    self->importSettingsFrom(path);
            });
        else
            self->saveChooser(self, QString::fromLatin1(backupFileName), [self](const QString &path) {
                if (self)
                    self->exportSettingsTo(path);
            });
    };
    m_popup = menu;
}

void QuessaMouseSettingsView::showResultAlert(const QString &key)
{
    auto *alert = new KCustomAlertView(L(key), L(QStringLiteral("确定")), QString(), host());
    alert->cancleBtn->hide();
    emit messageShown(key);
}

void QuessaMouseSettingsView::exportSettingsTo(const QString &path)
{
    QuessaMouseDeviceStore *s = store();
    const auto data = s ? s->exportGlobalSettings() : std::nullopt;
    if (!data)
        return showResultAlert(QStringLiteral("导出失败，请检查文件权限"));
    if (const auto written = QuessaMouseFiles::writeFile(path, *data); !written) {
        debugLog() << QStringLiteral("导出 Quessa 鼠标全局设置失败：") + written.error();
        return showResultAlert(QStringLiteral("导出失败，请检查文件权限"));
    }
    debugLog() << QStringLiteral("导出 Quessa 鼠标全局设置：") + path;
    showResultAlert(QStringLiteral("全局设置已导出"));
}

void QuessaMouseSettingsView::importSettingsFrom(const QString &path)
{
    const auto bytes = QuessaMouseFiles::readFile(path);
    if (!bytes) {
        debugLog() << QStringLiteral("导入 Quessa 鼠标全局设置失败：") + bytes.error();
        return showResultAlert(QStringLiteral("导入失败，文件无法解析"));
    }
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return showResultAlert(QStringLiteral("导入失败，写入设备时出错"));
    QPointer<QuessaMouseSettingsView> self(this);
    const auto started = s->importGlobalSettings(*bytes, [self, path](bool ok) {
        if (!self)
            return;
        if (ok)
            debugLog() << QStringLiteral("导入 Quessa 鼠标全局设置：") + path;
        self->showResultAlert(ok ? QStringLiteral("全局设置已导入") : QStringLiteral("导入失败，写入设备时出错"));
    });
    if (!started) {
        debugLog() << QStringLiteral("导入 Quessa 鼠标全局设置失败：") + started.error();
        showResultAlert(QStringLiteral("文件格式不正确，请选择本软件导出的全局设置文件"));
    }
}

void QuessaMouseSettingsView::confirmFactoryReset()
{
    closePopup();
    auto *dialog = new KCustomAlertView(L(QStringLiteral("恢复出厂设置")) + QStringLiteral("\n") + L(QStringLiteral("请谨慎进行操作"))
                                            + QStringLiteral("\n") + L(QStringLiteral("确定要恢复出厂设置吗？此操作会清除当前所有设置")),
                                        L(QStringLiteral("确定")), L(QStringLiteral("取消")), host());
    dialog->setObjectName(QStringLiteral("QuessaMouseFactoryResetConfirm"));
    QPointer<QuessaMouseSettingsView> self(this);
    dialog->clickHandle = [self](bool confirmed) {
        if (self && confirmed)
            self->performFactoryReset();
    };
}

void QuessaMouseSettingsView::performFactoryReset()
{
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return;
    QList<quint8> profiles;
    for (int p = 0; p <= std::max(s->activeProfileID, s->profileMaximum); ++p)
        profiles << quint8(p);
    QPointer<QuessaMouseSettingsView> self(this);
    s->factoryReset(profiles, [self](bool ok) {
        debugLog() << QStringLiteral("Quessa 鼠标恢复出厂设置") + (ok ? QStringLiteral("完成") : QStringLiteral("失败"));
        if (!self)
            return;
        // A reset the mouse refused is said, not only logged.
        if (!ok)
            self->showResultAlert(QStringLiteral("恢复出厂设置失败，请检查设备连接后重试"));
        emit self->factoryResetEnded(ok);
        self->reloadFromStore();
    });
}
