/*
 * Builds a settings page for the mouse and links its rows to the device store. Store signals run
 * applyDeviceState, which maps the held sleep time to an entry of sleepOptions and redraws without
 * writing. User choices go the other way: a menu pick or a dropdown step ends in selectSleepOption
 * with a real index, which also sends the value to the store. Import, export and factory reset run
 * through the store too and end in an alert or a refresh. One popup member serves both menus, and
 * callbacks that may outlive the page hold it through a QPointer.
 */
#include "models/quessa_mouse/views/QuessaMouseSettingsView.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "device/DeviceHub.h"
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

// --- View -------------------------------------------------------------------------------


QuessaMouseSettingsView::QuessaMouseSettingsView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, parent)
{
    setObjectName(QStringLiteral("QuessaMouseSettingsView"));
    // The file choosers are called through members, so a caller can swap them after construction
    // without touching the menu code.
    saveChooser = QuessaMousePageLook::chooseSaveFile;
    openChooser = QuessaMousePageLook::chooseOpenFile;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 16, 8, 16);
    col->setSpacing(0);
    header = new QuessaMousePageHeaderView(QString(), QStringLiteral("setting_sys"), {}, 14, this);
    header->setFixedHeight(20);
    col->addWidget(header);
    col->addSpacing(12);

    // The dropdown is a plain child of the row and not part of a layout, so the row's resize
    // events, caught by the event filter, are what keep it in place.
    sleepRow = new QuessaMouseSettingRowView(this);
    sleepRow->setFixedHeight(48);
    sleepRow->installEventFilter(this);
    sleepDropdown = new QuessaMouseDropdownButton(QuessaMouseDropdownButton::Style::withChevron, sleepRow);
    sleepDropdown->setObjectName(QStringLiteral("sleepDropdown"));
    col->addWidget(sleepRow);
    col->addSpacing(16);
    sleepDivider = new QuessaMousePanelView(QStringLiteral("#282828"), {}, 0, this);
    sleepDivider->setFixedHeight(1);
    col->addWidget(sleepDivider);
    col->addSpacing(11);
    backupHeader = new QuessaMousePageHeaderView(QString(), QStringLiteral("backUp"), {}, 13, this);
    backupHeader->setFixedHeight(20);
    col->addWidget(backupHeader);
    col->addSpacing(12);

    transferRow = new QuessaMouseSettingRowView(this);
    transferRow->setFixedHeight(48);
    transferRow->installEventFilter(this);
    transferButton = QuessaMousePageLook::button(transferRow, QString(), 13, QStringLiteral("#CCCCCC"), QStringLiteral("#333333"), 8,
                                                 QStringLiteral("quessa_sym_chevron_right"), 11);
    transferButton->setFixedSize(30, 28);
    col->addWidget(transferRow);
    col->addSpacing(8);
    resetRow = new QuessaMouseSettingRowView(this);
    resetRow->setFixedHeight(48);
    resetRow->installEventFilter(this);
    resetRow->titleLabel->setStyleSheet(QStringLiteral("color: #E5534B; background: transparent;"));
    col->addWidget(resetRow);
    col->addStretch(1);

    // The row and button callbacks capture this guarded pointer instead of the bare page, so a
    // call arriving after the page is destroyed does nothing.
    QPointer<QuessaMouseSettingsView> self(this);
    sleepDropdown->onTapped = [self](QuessaMouseDropdownButton *) {
        if (self)
            self->showSleepMenu();
    };
    sleepDropdown->onStep = [self](int) {
        if (self)
            self->stepSleepOption();
    };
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
    // Battery changes share the handler for settings changes, so each one also redraws the sleep
    // dropdown. That is harmless because the handler never writes to the store.
    if (QuessaMouseDeviceStore *s = store()) {
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, &QuessaMouseSettingsView::applyDeviceState);
        connect(s, &QuessaMouseDeviceStore::batteryChanged, this, &QuessaMouseSettingsView::applyDeviceState);
    }
    // Has to come after all the widgets are built: it fills in their texts and, through
    // selectSleepOption, sizes the dropdown and positions both accessories.
    applyLanguage();
}

// The menus are constructed without this page as parent and shown in the host window, so one that
// is still open is deleted here.
QuessaMouseSettingsView::~QuessaMouseSettingsView()
{
    if (m_popup)
        delete m_popup.data();
}

// Only looks at the resize and then passes the event on, so the rows still handle it themselves.
bool QuessaMouseSettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == sleepRow || watched == transferRow))
        placeRowAccessories();
    return QuessaMousePanelView::eventFilter(watched, event);
}

// Puts each accessory 8 pixels from the right edge of its row, centred vertically. For a row 300
// wide and 48 high, the 30 by 28 button lands at x = 300 - 8 - 30 = 262 and y = (48 - 28) / 2 =
// 10. Call it again whenever a row or the dropdown changes size.
void QuessaMouseSettingsView::placeRowAccessories()
{
    sleepDropdown->move(sleepRow->width() - 8 - sleepDropdown->width(), (sleepRow->height() - sleepDropdown->height()) / 2);
    transferButton->move(transferRow->width() - 8 - transferButton->width(), (transferRow->height() - transferButton->height()) / 2);
}

QuessaMouseDeviceStore *QuessaMouseSettingsView::store() const { return QuessaMouseDeviceStore::forPage(this); }

// Pairs of translation key and seconds. The position in this list is the index used by the
// dropdown titles, the menu items and m_sleepIndex, so all three follow a change of order. Values
// must fit in 16 bits; 65535, the entry for never, is the largest that does.
const QList<std::pair<const char *, quint16>> &QuessaMouseSettingsView::sleepOptions()
{
    static const QList<std::pair<const char *, quint16>> options = {
        {"从不", 65535}, {"1 分钟", 60}, {"5 分钟", 300}, {"10 分钟", 600}, {"20 分钟", 1200}, {"30 分钟", 1800}, {"60 分钟", 3600},
    };
    return options;
}

// Returns the exact match or else the nearest entry, so the result is a valid index for any input.
// For 400 the distances to 300 and 600 are 100 and 200, giving index 2.
int QuessaMouseSettingsView::sleepOptionIndex(int seconds)
{
    const auto &options = sleepOptions();
    int best = 0;
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).second == seconds)
            return i;
        // The strict comparison keeps the earlier entry on a tie: 450 is 150 away from both 300
        // and 600 and stays at 300.
        if (std::abs(options.at(i).second - seconds) < std::abs(options.at(best).second - seconds))
            best = i;
    }
    return best;
}

void QuessaMouseSettingsView::applyLanguage()
{
    header->titleLabel->setText(L(QStringLiteral("设置")));
    backupHeader->titleLabel->setText(L(QStringLiteral("备份与恢复")));
    sleepRow->titleLabel->setText(L(QStringLiteral("闲置休眠时间")));
    transferRow->titleLabel->setText(L(QStringLiteral("全局设置导入/导出")));
    resetRow->titleLabel->setText(L(QStringLiteral("恢复出厂设置")));
    sleepRow->setAccessibleName(sleepRow->titleLabel->text());
    transferRow->setAccessibleName(transferRow->titleLabel->text());
    resetRow->setAccessibleName(resetRow->titleLabel->text());
    transferButton->setAccessibleName(transferRow->titleLabel->text());
    // An index of -1 keeps the current choice and only rebuilds the dropdown titles in the new
    // language, without a write.
    selectSleepOption(-1);
    // An open menu still holds item texts translated earlier, so it is closed rather than updated.
    closePopup();
}

void QuessaMouseSettingsView::closePopup()
{
    if (m_popup)
        m_popup->dismiss();
    m_popup = nullptr;
}

// Unlike a direct call of applyDeviceState, which uses what the store holds at that moment, this
// applies the state from the callback of withFreshSettings.
void QuessaMouseSettingsView::reloadFromStore()
{
    QuessaMousePageLook::withFreshSettings(this, [this] { applyDeviceState(); });
}

// Without a store the last index is kept and the dropdown is still redrawn.
void QuessaMouseSettingsView::applyDeviceState()
{
    if (QuessaMouseDeviceStore *s = store())
        m_sleepIndex = sleepOptionIndex(s->settings.sleepSeconds);
    // Passing m_sleepIndex here would count as a user choice and send the value back to the store,
    // so a value read from the mouse, perhaps rounded to the nearest entry, would be written to
    // it.
    selectSleepOption(-1);
    updateBatterySubtitle();
}

void QuessaMouseSettingsView::updateBatterySubtitle()
{
    QuessaMouseDeviceStore *s = store();
    // With no store or no known percentage the subtitle keeps the text it has.
    if (!s || !s->batteryPercent)
        return;
    QString text = L(s->isCharging ? QStringLiteral("电量 %d%% · 充电中") : QStringLiteral("电量 %d%%"));
    // The translated text is a printf-style pattern filled in by plain replacement: with 80
    // percent, "%d%%" becomes "80%%" and then "80%".
    text.replace(QLatin1String("%d"), QString::number(*s->batteryPercent)).replace(QLatin1String("%%"), QLatin1String("%"));
    header->subtitleLabel->setText(text);
}

// Menus and alerts go into the top-level window, since a child widget is clipped to its parent and
// would be cut off at the page's edge. The page itself is used when it is the window.
QWidget *QuessaMouseSettingsView::host()
{
    QWidget *top = window();
    return top && top != this ? top : this;
}

void QuessaMouseSettingsView::showSleepMenu()
{
    // A second click closes the menu instead of opening another one.
    if (m_popup)
        return closePopup();
    QList<QuessaMousePopupMenuView::Item> items;
    for (const auto &o : sleepOptions())
        items.append({L(QString::fromUtf8(o.first)), std::nullopt, std::nullopt});
    auto *menu = new QuessaMousePopupMenuView(items, m_sleepIndex, 1, 112);
    menu->anchorView = sleepDropdown;
    QPointer<QuessaMouseSettingsView> self(this);
    menu->onDismiss = [self] {
        if (self)
            self->m_popup = nullptr;
    };
    menu->onSelect = [self](int i) {
        if (self)
            self->selectSleepOption(i);
    };
    // Stored before the menu is shown, so that onDismiss clears a member that already refers to
    // this menu.
    m_popup = menu;
    menu->showBelow(host(), true, 6);
}

// The step passed to onStep is ignored; the index is read from the dropdown, which must already
// hold the new selection at this point.
void QuessaMouseSettingsView::stepSleepOption() { selectSleepOption(sleepDropdown->selectedIndex); }

// Serves two purposes. An index inside sleepOptions is a choice: it is remembered, shown and
// written to the store. Anything else, by convention -1, only redraws the current entry. Index 2,
// for example, shows the 5 minute entry and writes 300.
void QuessaMouseSettingsView::selectSleepOption(int index)
{
    const auto &options = sleepOptions();
    const bool chosen = index >= 0 && index < options.size();
    if (chosen)
        m_sleepIndex = index;
    QStringList titles;
    for (const auto &o : options)
        titles << L(QString::fromUtf8(o.first));
    sleepDropdown->titles = titles;
    sleepDropdown->select(m_sleepIndex);
    // What the mouse holds is not known (a write and the read after it went
    // unanswered): so the dropdown says, until a read is answered.
    if (QuessaMouseDeviceStore *s = store(); !chosen && s && !s->knows(QuessaMouseDeviceStore::sleepWrite))
        sleepDropdown->titleLabel->setText(L(QStringLiteral("未知")));
    sleepDropdown->setAccessibleName(sleepRow->titleLabel->text());
    // The size is taken after the title is final, because the text may have changed to another
    // length, and the placement follows because it depends on the new width.
    sleepDropdown->resize(sleepDropdown->preferredSize());
    placeRowAccessories();
    if (chosen)
        if (QuessaMouseDeviceStore *s = store())
            s->setSleepTime(options.at(index).second);
}

void QuessaMouseSettingsView::showTransferMenu()
{
    closePopup();
    auto *menu = new QuessaMousePopupMenuView({{L(QStringLiteral("导入")), std::nullopt, QStringLiteral("icon_input")},
                                               {L(QStringLiteral("导出")), std::nullopt, QStringLiteral("icon_output")}},
                                              std::nullopt, 1, 84);
    menu->anchorView = transferButton;
    QPointer<QuessaMouseSettingsView> self(this);
    menu->onDismiss = [self] {
        if (self)
            self->m_popup = nullptr;
    };
    menu->onSelect = [self](int i) {
        if (!self)
            return;
        // Tied to the order of the two items above: 0 is import, anything else is export. The page
        // is checked again inside the chooser callbacks, as it may be gone by the time a path
        // arrives.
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
    menu->showBelow(host(), false, 8);
}

// Takes an untranslated key: the alert shows its translation, while messageShown carries the key
// itself, so listeners can compare it whatever the language.
void QuessaMouseSettingsView::showResultAlert(const QString &key)
{
    auto *alert = new KCustomAlertView(L(key), L(QStringLiteral("确定")), QString(), host());
    alert->cancleBtn->hide();
    emit messageShown(key);
}

void QuessaMouseSettingsView::exportSettingsTo(const QString &path)
{
    QuessaMouseDeviceStore *s = store();
    // A missing store and an export that yields no data are treated alike, so nothing is written
    // to the path in either case.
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
    // There are two outcomes to handle: the returned value tells whether the import was accepted,
    // and the callback tells how the run ended. Success is checked first, then a lost mouse, and
    // the general write error covers the rest.
    const auto started = s->importGlobalSettings(*bytes, [self, path](QuessaMouseDeviceStore::RunEnd end) {
        if (!self)
            return;
        if (end.ok)
            debugLog() << QStringLiteral("导入 Quessa 鼠标全局设置：") + path;
        self->showResultAlert(end.ok          ? QStringLiteral("全局设置已导入")
                              : end.mouseGone ? QuessaMouseReply::mouseGoneText()
                                              : QStringLiteral("导入失败，写入设备时出错"));
    }, this);
    if (!started) {
        debugLog() << QStringLiteral("导入 Quessa 鼠标全局设置失败：") + started.error();
        showResultAlert(QStringLiteral("文件格式不正确，请选择本软件导出的全局设置文件"));
    }
}

// Nothing is reset here; the reset starts only from the dialog's confirm callback.
void QuessaMouseSettingsView::confirmFactoryReset()
{
    closePopup();
    auto *dialog = new QuessaMouseConfirmDialog(L(QStringLiteral("恢复出厂设置")), L(QStringLiteral("请谨慎进行操作")),
                                                L(QStringLiteral("确定要恢复出厂设置吗？此操作会清除当前所有设置")));
    dialog->setObjectName(QStringLiteral("QuessaMouseFactoryResetConfirm"));
    QPointer<QuessaMouseSettingsView> self(this);
    dialog->onConfirm = [self] {
        if (self)
            self->performFactoryReset();
    };
    dialog->present(this);
}

void QuessaMouseSettingsView::performFactoryReset()
{
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return;
    // Lists the profiles from 0 up to and including the larger of the active ID and the maximum.
    // With active 2 and maximum 4 that is 0 to 4; with active 5 and maximum 4 it is 0 to 5, so the
    // active profile is always covered.
    QList<quint8> profiles;
    for (int p = 0; p <= std::max(s->activeProfileID, s->profileMaximum); ++p)
        profiles << quint8(p);
    QPointer<QuessaMouseSettingsView> self(this);
    s->factoryReset(profiles, [self](QuessaMouseDeviceStore::RunEnd end) {
        // Logged before the page is checked, so the outcome is recorded even if the page has been
        // closed meanwhile.
        debugLog() << QStringLiteral("Quessa 鼠标恢复出厂设置") + (end.ok ? QStringLiteral("完成") : QStringLiteral("失败"));
        if (!self)
            return;
        // A reset the mouse refused is said, not only logged; one cut short
        // by the mouse going is told as that.
        if (!end.ok)
            self->showResultAlert(end.mouseGone ? QuessaMouseReply::mouseGoneText()
                                                : QStringLiteral("恢复出厂设置失败，请检查设备连接后重试"));
        emit self->factoryResetEnded(end.ok);
        // A mouse gone is not read: the page shows what it last took.
        if (end.mouseGone)
            self->applyDeviceState();
        else
            self->reloadFromStore();
    }, this);
}
