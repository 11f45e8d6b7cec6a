#include "models/snorrow/SNorrowKBSettingVC.h"

#include "device/PavlinKBDevice.h"

#include "kit/PageFactory.h"
#include "device/DeviceHub.h"
#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/SettingRowViews.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QShowEvent>

namespace {

constexpr int kRowWidth = 768;
constexpr int kRowHeight = 72;
constexpr int kSleepTimeByte = 38;
constexpr int kLightSleepTimeByte = 39;
constexpr int kVolumeByte = 1481;

int indexIn(const QList<int> &options, int value)
{
    const int at = int(options.indexOf(value));
    return at < 0 ? 0 : at;
}

} // namespace

SNorrowKBSettingVC::SNorrowKBSettingVC(QWidget *parent, const SNorrowKBPages &pages)
    : BaseVC(parent)
    , backBtn(new KBackTextImgButton(this))
    , container(new QWidget(this))
    , titleLabel(new QLabel(container))
    , m_pages(pages)
{
    setObjectName(pages.settingPage);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    container->lower();
    titleLabel->setFont(Kit::systemFont(32));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(titleLabel, Qt::white);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    setupUI();
    bindRows();
    updateRows();
}

SNorrowKBSettingVC::~SNorrowKBSettingVC() = default;

QString SNorrowKBSettingVC::volumeText(int step) { return L(QStringLiteral("级")).arg(step); }

QString SNorrowKBSettingVC::minutesText(int minutes) { return QString::number(minutes) + L(QStringLiteral("分钟")); }

// --- Building ------------------------------------------------------------------------

void SNorrowKBSettingVC::setupUI()
{
    QPointer<SNorrowKBSettingVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    refreshUI();
    keyboardRow = new SelectRowView(L(QStringLiteral("音量等级")), container);
    autoShutdownRow = new SelectRowView(L(QStringLiteral("自动关机")), container);
    lightsRow = new SelectRowView(L(QStringLiteral("关闭灯光")), container);
    keyboardRow->setObjectName(QStringLiteral("keyboardRow"));
    autoShutdownRow->setObjectName(QStringLiteral("autoShutdownRow"));
    lightsRow->setObjectName(QStringLiteral("lightsRow"));
    for (SelectRowView *row : {keyboardRow, autoShutdownRow, lightsRow}) {
        row->setCornerRadius(8);
        row->setBackgroundColor(colorFromHexString(QStringLiteral("#2B2B2B")));
    }
    setTabOrder(backBtn, keyboardRow->valueButton);
    setTabOrder(keyboardRow->valueButton, autoShutdownRow->valueButton);
    setTabOrder(autoShutdownRow->valueButton, lightsRow->valueButton);
    layoutRows();
}

void SNorrowKBSettingVC::refreshUI()
{
    backBtn->textField->setText(L(QStringLiteral("主页")));
    backBtn->setAccessibleName(L(QStringLiteral("主页")));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();
    titleLabel->setText(L(QStringLiteral("设置")));
}

void SNorrowKBSettingVC::layoutRows()
{
    container->setGeometry(rect());
    backBtn->setGeometry(0, 0, 80, 80);
    backBtn->raise();
    titleLabel->setGeometry(0, 62, width(), 40);
    const int rowWidth = qMin(kRowWidth, qMax(0, width() - 32));
    int top = titleLabel->geometry().bottom() + 1 + 48;
    for (SelectRowView *row : {keyboardRow, autoShutdownRow, lightsRow}) {
        if (!row)
            continue;
        row->setGeometry((width() - rowWidth) / 2, top, rowWidth, kRowHeight);
        top += kRowHeight + 16;
    }
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

void SNorrowKBSettingVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutRows();
}

void SNorrowKBSettingVC::bindRows()
{
    QPointer<SNorrowKBSettingVC> self(this);
    keyboardRow->onSelectRequest = [self] {
        if (self)
            self->showVolumeOptions();
    };
    autoShutdownRow->onSelectRequest = [self] {
        if (self)
            self->showAutoOffOptions();
    };
    lightsRow->onSelectRequest = [self] {
        if (self)
            self->showLightOptions();
    };
}

void SNorrowKBSettingVC::updateRows()
{
    keyboardRow->valueButton->setValueText(volumeText(volumeOptions.value(currentVolumeIndex)));
    autoShutdownRow->valueButton->setValueText(minutesText(autoOffOptions.value(currentAutoOffIndex)));
    lightsRow->valueButton->setValueText(minutesText(lightOptions.value(currentLightIndex)));
}

// --- Reading -------------------------------------------------------------------------------

void SNorrowKBSettingVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    if (event->spontaneous() || m_loaded)
        return;
    m_loaded = true;
    loadSettingsFromKeyboard();
}

void SNorrowKBSettingVC::loadSettingsFromKeyboard()
{
    SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
    if (!data)
        return;
    if (data->isConnected())
        Hud::shared()->showLoading(this);
    QPointer<SNorrowKBSettingVC> self(this);
    // Every end of the read (data, refusal, error reply, silence, removal)
    // reaches applySettingsData, which takes the overlay away.
    SPavlinConfigManager::of(data)->readConfig([self](const SPavlinConfigManager::ReadResult &result) {
        if (self)
            self->applySettingsData(result);
        else
            Hud::shared()->hideLoading();
    });
}

void SNorrowKBSettingVC::applySettingsData(const SPavlinConfigManager::ReadResult &result)
{
    if (Hud::shared()->loadHud())
        Hud::shared()->hideLoading();
    if (!result) {
        debugLog() << "SNorrow settings read failed:" << result.error().domain << result.error().code;
        return;
    }
    const QByteArray &block = *result;
    if (block.size() <= kVolumeByte + 1)
        return;
    currentVolumeIndex = indexIn(volumeOptions, quint8(block.at(kVolumeByte)));
    currentAutoOffIndex = indexIn(autoOffOptions, quint8(block.at(kSleepTimeByte)));
    currentLightIndex = indexIn(lightOptions, quint8(block.at(kLightSleepTimeByte)));
    m_held[volume] = currentVolumeIndex;
    m_held[autoOff] = currentAutoOffIndex;
    m_held[light] = currentLightIndex;
    updateRows();
}

// --- Option lists ------------------------------------------------------------------------------

SelectionOverlay *SNorrowKBSettingVC::showOptions(const QStringList &items, int selectedIndex,
                                                  std::function<void(int)> onSelected)
{
    if (m_overlay)
        m_overlay->close();
    auto *overlay = new SelectionOverlay(rect(), items, selectedIndex, this);
    overlay->setObjectName(QStringLiteral("SelectionOverlay"));
    overlay->setupUI();
    overlay->onSelected = std::move(onSelected);
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    m_overlay = overlay;
    return overlay;
}

void SNorrowKBSettingVC::showVolumeOptions()
{
    QStringList items;
    for (int step : volumeOptions)
        items.append(volumeText(step));
    QPointer<SNorrowKBSettingVC> self(this);
    showOptions(items, currentVolumeIndex, [self](int i) {
        if (self)
            self->selectVolume(i);
    });
}

void SNorrowKBSettingVC::showAutoOffOptions()
{
    QStringList items;
    for (int minutes : autoOffOptions)
        items.append(minutesText(minutes));
    QPointer<SNorrowKBSettingVC> self(this);
    showOptions(items, currentAutoOffIndex, [self](int i) {
        if (self)
            self->selectAutoOff(i);
    });
}

QList<int> SNorrowKBSettingVC::allowedLightOptions() const
{
    const int autoOff = autoOffOptions.value(currentAutoOffIndex);
    QList<int> allowed;
    for (int minutes : lightOptions)
        if (minutes <= autoOff)
            allowed.append(minutes);
    return allowed;
}

void SNorrowKBSettingVC::showLightOptions()
{
    const QList<int> allowed = allowedLightOptions();
    const int current = qMin(lightOptions.value(currentLightIndex), autoOffOptions.value(currentAutoOffIndex));
    QStringList items;
    for (int minutes : allowed)
        items.append(minutesText(minutes));
    QPointer<SNorrowKBSettingVC> self(this);
    showOptions(items, indexIn(allowed, current), [self](int k) {
        if (self)
            self->selectLight(k);
    });
}

void SNorrowKBSettingVC::selectVolume(int index)
{
    if (index < 0 || index >= volumeOptions.size())
        return;
    currentVolumeIndex = index;
    updateRows();
    sendSetting(volume, volumeOptions.at(index));
}

void SNorrowKBSettingVC::selectAutoOff(int index)
{
    if (index < 0 || index >= autoOffOptions.size())
        return;
    currentAutoOffIndex = index;
    updateRows();
    const int autoOff = autoOffOptions.at(index);
    if (autoOff < lightOptions.value(currentLightIndex)) {
        const int lowered = int(lightOptions.indexOf(autoOff));
        if (lowered >= 0) {
            currentLightIndex = lowered;
            // The lighting-off command follows the power-off command, also
            // when the page has gone meanwhile: it is the keyboard's then,
            // its failure told on the page shown.
            // It goes to the keyboard whose power-off was chosen, also when
            // another keyboard's card is shown by then.
            QPointer<SNorrowKBSettingVC> self(this);
            SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
            QPointer<SNorrowKBDataManager> hub(data);
            QPointer<PavlinKBDevice> keyboard(data ? data->device() : nullptr);
            Scheduler::instance()->schedule(lightFollowDelayMs, [self, hub, keyboard, autoOff] {
                if (self)
                    return self->sendSetting(light, autoOff, keyboard);
                if (!hub)
                    return;
                hub->onKeyboard(keyboard, [&hub, autoOff] {
                    if (hub->isConnected())
                        hub->setLedSleepTime(quint8(autoOff), [](bool ok) {
                            if (!ok)
                                Hud::shared()->showToast(L(settingFailedText()), nullptr);
                        });
                });
            }, data);
        }
    }
    sendSetting(SNorrowKBSettingVC::autoOff, autoOff);
    updateRows();
}

void SNorrowKBSettingVC::selectLight(int allowedIndex)
{
    const QList<int> allowed = allowedLightOptions();
    if (allowedIndex < 0 || allowedIndex >= allowed.size())
        return;
    const int minutes = allowed.at(allowedIndex);
    const int at = int(lightOptions.indexOf(minutes));
    if (at >= 0)
        currentLightIndex = at;
    updateRows();
    sendSetting(light, minutes);
}

int &SNorrowKBSettingVC::shownIndex(Setting setting)
{
    return setting == volume ? currentVolumeIndex : setting == autoOff ? currentAutoOffIndex : currentLightIndex;
}

const QList<int> &SNorrowKBSettingVC::optionsOf(Setting setting) const
{
    return setting == volume ? volumeOptions : setting == autoOff ? autoOffOptions : lightOptions;
}

void SNorrowKBSettingVC::sendSetting(Setting setting, int value)
{
    SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
    if (data)
        sendSetting(setting, value, data->device());
}

void SNorrowKBSettingVC::sendSetting(Setting setting, int value, PavlinKBDevice *keyboard)
{
    SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
    if (!data)
        return;
    data->onKeyboard(keyboard, [this, data, setting, value] { sendSettingNow(data, setting, value); });
}

void SNorrowKBSettingVC::sendSettingNow(SNorrowKBDataManager *data, Setting setting, int value)
{
    if (!data->isConnected())
        return;
    const auto send = setting == volume    ? &SNorrowKBDataManager::setVolumeStep
                      : setting == autoOff ? &SNorrowKBDataManager::setSleepTime
                                           : &SNorrowKBDataManager::setLedSleepTime;
    ++m_out[setting];
    QPointer<SNorrowKBSettingVC> self(this);
    (data->*send)(quint8(value), [self, setting, value](bool ok) {
        // The setting is the keyboard's once asked: a refusal that comes
        // after the page went is told on the page shown.
        if (!self) {
            if (!ok)
                Hud::shared()->showToast(L(settingFailedText()), nullptr);
            return;
        }
        --self->m_out[setting];
        if (ok)
            self->m_held[setting] = indexIn(self->optionsOf(setting), value);
        else if (self->m_out[setting] == 0)
            self->shownIndex(setting) = self->m_held[setting];
        self->updateRows();
        if (!ok)
            Hud::shared()->showToast(L(settingFailedText()), messageHostFor(self));
    });
}

namespace {

const bool registeredSNorrowKBSettingVC = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBSettingVC"), [] { return new SNorrowKBSettingVC; });
    return true;
}();

} // namespace
