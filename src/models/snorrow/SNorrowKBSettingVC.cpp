/*
 * Shows a keyboard's volume, auto-off and lighting-off times in three rows and writes a new choice
 * back to it. The first show reads the configuration block, and applySettingsData turns its bytes
 * into the shown indexes and into m_held, the last values known to be on the keyboard. A pick
 * passes mayWrite, changes the row at once and travels through sendSetting and sendSettingNow to
 * settingEnded, which confirms it, puts the held value back or, on silence, starts
 * readBackAfterSilence. Replies can outlive the page, so the callbacks hold QPointers and finish
 * the work without it.
 */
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
#include "kit/UnreadNotice.h"
#include "device/KeyboardHeld.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QShowEvent>

namespace {

constexpr int kRowWidth = 768;
constexpr int kRowHeight = 72;
// Offsets into the block that readConfig returns, used both by the page's load and by the
// read-back after a silent write. The volume's is the highest, so the size checks are made against
// it.
constexpr int kSleepTimeByte = 38;
constexpr int kLightSleepTimeByte = 39;
constexpr int kVolumeByte = 1481;

// A value that is not among the options falls back to the first one: with options 5, 10 and 30, a
// value of 10 gives index 1 and a value of 7 gives 0. Callers can therefore use the result as an
// index as long as the list is not empty.
int indexIn(const QList<int> &options, int value)
{
    const int at = int(options.indexOf(value));
    return at < 0 ? 0 : at;
}

} // namespace

// openedOn settles the page's keyboard here, before any row exists, so that later reads and writes
// go to it even if another keyboard's card is shown by then.
SNorrowKBSettingVC::SNorrowKBSettingVC(QWidget *parent, const SNorrowKBPages &pages)
    : BaseVC(parent)
    , backBtn(new KBackTextImgButton(this))
    , container(new QWidget(this))
    , titleLabel(new QLabel(container))
    , m_pages(pages.openedOn(nullptr))
{
    setObjectName(pages.settingPage);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // The container covers the whole page, so it has to lie below the back button or it would take
    // the button's clicks.
    container->lower();
    titleLabel->setFont(Kit::systemFont(32));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(titleLabel, Qt::white);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    // The rows are made in setupUI; bindRows and updateRows use them at once and must come after
    // it.
    setupUI();
    bindRows();
    updateRows();
    m_unread = new UnreadNotice(this);
    QPointer<SNorrowKBSettingVC> self(this);
    m_unread->onReadAgain = [self] {
        if (self)
            self->loadSettingsFromKeyboard();
    };
}

SNorrowKBSettingVC::~SNorrowKBSettingVC() = default;

// The number goes in through arg(), so the looked-up text needs a place marker such as %1 for it
// to appear. minutesText instead puts the number in front of its unit.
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
    // Each call starts from the widget the previous one ended with, which is how Qt builds one
    // chain: back, volume, auto-off, lighting-off.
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
    // Rows are 768 wide where there is room, else they keep 16 on either side: a page 400 wide
    // gives rows of 368 starting at 16.
    const int rowWidth = qMin(kRowWidth, qMax(0, width() - 32));
    // QRect::bottom() is the last row of pixels inside the label, hence the + 1. The label ends at
    // 102, so the rows start at 150, 238 and 326.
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
    // A row whose last write and read-back both failed shows this text instead of an option, as
    // its index no longer stands for what the keyboard holds.
    const QString unknown = L(unknownText());
    keyboardRow->valueButton->setValueText(m_unknown[volume] ? unknown
                                                             : volumeText(volumeOptions.value(currentVolumeIndex)));
    autoShutdownRow->valueButton->setValueText(
        m_unknown[autoOff] ? unknown : minutesText(autoOffOptions.value(currentAutoOffIndex)));
    lightsRow->valueButton->setValueText(m_unknown[light] ? unknown
                                                          : minutesText(lightOptions.value(currentLightIndex)));
}

bool SNorrowKBSettingVC::mayWrite()
{
    // m_known turns true with a full read and false again when a load or a read-back fails, so one
    // silent setting holds back the writes of all three rows.
    if (m_known)
        return true;
    // Without a keyboard there is nothing to read: the choice only shows.
    bool connected = false;
    SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
    // The flag is used right after this call, which relies on onKeyboard running its work before
    // it returns.
    m_pages.onKeyboard(data, [&] { connected = data && data->isConnected(); });
    if (!connected)
        return true;
    // Said once: the notice stays until a read succeeds.
    if (m_unread->isHidden())
        m_unread->tell();
    return false;
}

// --- Reading -------------------------------------------------------------------------------

void SNorrowKBSettingVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimised window.
    // With m_loaded the page reads by itself once; later loads come from the notice's "read
    // again".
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
    bool connected = false;
    m_pages.onKeyboard(data, [&] { connected = data->isConnected(); });
    // The overlay goes up only when a keyboard can answer; applySettingsData takes it down again.
    if (connected)
        Hud::shared()->showLoading(this);
    QPointer<SNorrowKBSettingVC> self(this);
    QPointer<SNorrowKBDataManager> hub(data);
    // The keyboard the read goes to, as its turn comes: the one the page
    // was opened for, a read again too.
    auto readFrom = std::make_shared<QPointer<PavlinKBDevice>>();
    const auto read = [&] {
        // Every end of the read (data, refusal, error reply, silence,
        // removal) reaches applySettingsData, which takes the overlay away.
        SPavlinConfigManager::of(data)->readConfig(
            [self, readFrom](const SPavlinConfigManager::ReadResult &result) {
                // The Hud is shared, so the overlay must be removed even when the page that put it
                // up has gone.
                if (!self)
                    return Hud::shared()->hideLoading();
                // The QPointer is null if the device was destroyed during the read; m_keyboard
                // then keeps its earlier value.
                if (result && *readFrom)
                    self->m_keyboard = *readFrom;
                self->applySettingsData(result);
            },
            [hub, readFrom] {
                // Noted when the read gets its turn rather than when it is asked for, so that the
                // result is filed under the device it was read from.
                if (hub)
                    *readFrom = hub->device();
            });
    };
    m_pages.onKeyboard(data, read);
}

void SNorrowKBSettingVC::applySettingsData(const SPavlinConfigManager::ReadResult &result)
{
    if (Hud::shared()->loadHud())
        Hud::shared()->hideLoading();
    if (!result) {
        debugLog() << "SNorrow settings read failed:" << result.error().domain << result.error().code;
        m_known = false;
        // Without a keyboard the failure stays quiet, and mayWrite lets choices through in that
        // state.
        if (!result.error().is(SNorrowKBError::deviceNotConnected()))
            m_unread->tell();
        return;
    }
    const QByteArray &block = *result;
    // At least 1483 bytes are needed. A shorter block counts as a failed read, before any index or
    // held value is changed.
    if (block.size() <= kVolumeByte + 1) {
        m_known = false;
        m_unread->tell();
        return;
    }
    m_known = true;
    m_unread->dismiss();
    // One block covers all three settings, so a single good read settles each row that was marked
    // unknown.
    for (bool &unknown : m_unknown)
        unknown = false;
    // The shared record takes the block only when it has the full length and decodes; the rows
    // below are filled from a shorter one too.
    if (KeyboardHeld *held = KeyboardHeld::of(m_keyboard); held && block.size() >= SPavlinConfigManager::totalDataLength)
        if (const auto decoded = KeyboardMappingInfo::fromBytes(block))
            held->profile = *decoded;
    // QByteArray holds plain char, which may be signed: without the cast a byte of 200 could read
    // as -56 and match no option.
    currentVolumeIndex = indexIn(volumeOptions, quint8(block.at(kVolumeByte)));
    currentAutoOffIndex = indexIn(autoOffOptions, quint8(block.at(kSleepTimeByte)));
    currentLightIndex = indexIn(lightOptions, quint8(block.at(kLightSleepTimeByte)));
    // These are option indexes, not raw values. A refused write puts the row back to them.
    m_held[volume] = currentVolumeIndex;
    m_held[autoOff] = currentAutoOffIndex;
    m_held[light] = currentLightIndex;
    updateRows();
}

// --- Option lists ------------------------------------------------------------------------------

SelectionOverlay *SNorrowKBSettingVC::showOptions(const QStringList &items, int selectedIndex,
                                                  std::function<void(int)> onSelected)
{
    // An earlier list is closed first, so that m_overlay stands for the list on screen, the one
    // layoutRows resizes with the page.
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
    if (!mayWrite())
        return;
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
    if (!mayWrite())
        return;
    QStringList items;
    for (int minutes : autoOffOptions)
        items.append(minutesText(minutes));
    QPointer<SNorrowKBSettingVC> self(this);
    showOptions(items, currentAutoOffIndex, [self](int i) {
        if (self)
            self->selectAutoOff(i);
    });
}

// The lights may not stay on longer than the keyboard does: with auto-off at 10 and light options
// 5, 10 and 30, this gives 5 and 10.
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
    if (!mayWrite())
        return;
    const QList<int> allowed = allowedLightOptions();
    // The keyboard may hold a light time above its auto-off time. With 30 held and auto-off at 10,
    // the list marks 10, since 30 is not offered.
    const int current = qMin(lightOptions.value(currentLightIndex), autoOffOptions.value(currentAutoOffIndex));
    QStringList items;
    for (int minutes : allowed)
        items.append(minutesText(minutes));
    QPointer<SNorrowKBSettingVC> self(this);
    // The index handed back counts within the shortened list, not within lightOptions; selectLight
    // translates it.
    showOptions(items, indexIn(allowed, current), [self](int k) {
        if (self)
            self->selectLight(k);
    });
}

void SNorrowKBSettingVC::selectVolume(int index)
{
    // mayWrite is asked again although the list was opened under it: a read-back can fail while
    // the list is open and make the settings unknown.
    if (index < 0 || index >= volumeOptions.size() || !mayWrite())
        return;
    // The row shows the choice before the keyboard has answered; settingEnded puts the held value
    // back if it is refused.
    currentVolumeIndex = index;
    updateRows();
    sendSetting(volume, volumeOptions.at(index));
}

void SNorrowKBSettingVC::selectAutoOff(int index)
{
    if (index < 0 || index >= autoOffOptions.size() || !mayWrite())
        return;
    currentAutoOffIndex = index;
    updateRows();
    const int autoOff = autoOffOptions.at(index);
    // Keeps the light time within the new auto-off time: with lights at 10 and auto-off set to 5,
    // the light row drops to 5, provided lightOptions has a 5. A light time already at or below
    // auto-off is left as it is.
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
            QPointer<PavlinKBDevice> keyboard(m_pages.device(DeviceHub::shared()));
            // This is scheduled before the auto-off request is sent further down; the delay is
            // what lets that request go first.
            Scheduler::instance()->schedule(lightFollowDelayMs, [self, hub, keyboard, autoOff] {
                // The page's own path is preferred while it exists, because it keeps m_out and
                // m_held right for the light row.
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
    // Qualified because the local autoOff, a number of minutes, hides the enumerator of the same
    // name.
    sendSetting(SNorrowKBSettingVC::autoOff, autoOff);
    updateRows();
}

void SNorrowKBSettingVC::selectLight(int allowedIndex)
{
    // Rebuilt from the present auto-off time by the same filter that made the list, so the index
    // is checked and looked up in that order of options.
    const QList<int> allowed = allowedLightOptions();
    if (allowedIndex < 0 || allowedIndex >= allowed.size() || !mayWrite())
        return;
    const int minutes = allowed.at(allowedIndex);
    const int at = int(lightOptions.indexOf(minutes));
    if (at >= 0)
        currentLightIndex = at;
    updateRows();
    sendSetting(light, minutes);
}

// Returns a reference because the callers assign through it to put a row back.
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
    // To the keyboard the page was opened for, whichever is shown now.
    if (m_pages.dataOf(DeviceHub::shared()))
        sendSetting(setting, value, m_pages.device(DeviceHub::shared()));
}

void SNorrowKBSettingVC::sendSetting(Setting setting, int value, PavlinKBDevice *keyboard)
{
    SNorrowKBDataManager *data = m_pages.dataOf(DeviceHub::shared());
    if (!data)
        return;
    // `this` can be captured bare since the work runs within this call; what has to wait for an
    // answer takes QPointers in sendSettingNow.
    data->onKeyboard(keyboard, [this, data, setting, value] { sendSettingNow(data, setting, value); });
}

void SNorrowKBSettingVC::sendSettingNow(SNorrowKBDataManager *data, Setting setting, int value)
{
    // Nothing goes out without a keyboard, so m_out is not raised and no settingEnded is owed; the
    // row keeps showing the choice.
    if (!data->isConnected())
        return;
    using R = SNorrowKBDataManager::Reply;
    // The reply kind and the command byte are chosen by the same test and must stay paired, or the
    // request would wait for another command's answer.
    const R kind = setting == volume ? R::Volume : setting == autoOff ? R::SleepTime : R::LampSleepTime;
    const quint8 cmd = setting == volume ? 0x22 : setting == autoOff ? 0x20 : 0x21;
    // Counts the requests of this setting still unanswered. settingEnded takes one off for each,
    // which is why the branches below call it whenever the page still exists.
    ++m_out[setting];
    m_unknown[setting] = false;
    QPointer<SNorrowKBSettingVC> self(this);
    QPointer<SNorrowKBDataManager> hub(data);
    // Fixed at sending time, so that a late answer updates the record of the keyboard that was
    // written to.
    QPointer<PavlinKBDevice> keyboard(data->device());
    // One transaction of the keyboard's line; the answer tells a refusal
    // (the keyboard kept its value) from silence (it may have taken it).
    data->transaction([self, hub, keyboard, kind, cmd, setting, value](SNorrowKBDataManager::End end) {
        if (!hub) {
            // The transaction has to be ended on this way out too, or it would stay open with no
            // request left to finish it.
            end();
            if (self)
                self->settingEnded(setting, value, SNorrowKBDataManager::deviceLostText());
            return;
        }
        hub->request(kind, sNorrowPacket(cmd, quint8(value)),
                     [self, hub, keyboard, end, setting, value](const SNorrowKBDataManager::Result &r) {
                         // Ended before the answer is handled, since handling a silence starts a
                         // read of its own.
                         end();
                         if (r) {
                             // The cached profile follows an accepted write whether or not the
                             // page is still there, so that other users of the record see the new
                             // value.
                             if (KeyboardHeld *held = KeyboardHeld::find(keyboard); held && held->profile) {
                                 KeyboardMappingInfo &p = *held->profile;
                                 (setting == volume    ? p.volumeLv
                                  : setting == autoOff ? p.sleep_time_minute
                                                       : p.leds_sleep_time_minute) = quint8(value);
                             }
                         }
                         if (self)
                             return self->settingEnded(setting, value, r ? QString() : r.error());
                         // The setting is the keyboard's once asked: a
                         // refusal that comes after the page went is told on
                         // the page shown, and so is what an unanswered one
                         // turned out to be.
                         if (r)
                             return;
                         if (r.error() == SNorrowKBDataManager::noAnswerText())
                             return readBackAfterSilence(nullptr, hub, keyboard, setting, value);
                         Hud::shared()->showToast(L(settingFailedText()), nullptr);
                     });
    });
}

void SNorrowKBSettingVC::settingEnded(Setting setting, int value, const QString &answer)
{
    // Taken off first, so that a count of 0 below means no newer request for this setting is out.
    --m_out[setting];
    if (answer.isEmpty()) {
        // Only the held index moves. The shown one may already stand for a newer choice that is
        // still on its way.
        m_held[setting] = indexIn(optionsOf(setting), value);
        updateRows();
        return;
    }
    // Silence does not say whether the value was taken, so the row is left alone until the
    // read-back tells.
    if (answer == SNorrowKBDataManager::noAnswerText())
        return readBackAfterSilence(this, m_pages.dataOf(DeviceHub::shared()), m_pages.device(DeviceHub::shared()),
                                    setting, value);
    // Choosing 10 and then 30 puts two requests out. If 10 is refused while 30 is unanswered, the
    // count is 1 and the row stays at 30; the last answer decides whether it goes back.
    if (m_out[setting] == 0)
        shownIndex(setting) = m_held[setting];
    updateRows();
    Hud::shared()->showToast(L(settingFailedText()), messageHostFor(this));
}

// Settles an unanswered write by reading the block and comparing its byte with the value asked
// for. `page` may be null: the record and the message are still seen to, and the row updates are
// skipped.
void SNorrowKBSettingVC::readBackAfterSilence(QPointer<SNorrowKBSettingVC> page, SNorrowKBDataManager *data,
                                               QPointer<PavlinKBDevice> keyboard, Setting setting, int value)
{
    const auto ended = [page, keyboard, setting, value](const SPavlinConfigManager::ReadResult &result) {
        const int at = setting == volume ? kVolumeByte : setting == autoOff ? kSleepTimeByte : kLightSleepTimeByte;
        QWidget *host = messageHostFor(page.data());
        if (!result)
            debugLog() << "SNorrow setting read-back failed:" << result.error().domain << result.error().detail;
        if (!result || result->size() <= kVolumeByte + 1) {
            // Neither the write nor the read answered: what the keyboard
            // holds is not known until a read succeeds.
            if (page) {
                // Marks this row alone as unknown, while m_known stops further writes from the
                // page. Both are set right by the next good load.
                page->m_unknown[setting] = true;
                page->m_known = false;
                page->updateRows();
                page->m_unread->tell();
            }
            Hud::shared()->showToast(L(noAnswerText()), host);
            return;
        }
        const int held = quint8(result->at(at));
        // Refreshes a profile that is already cached but does not create one; the whole block is
        // taken, not just this setting.
        if (KeyboardHeld *record = KeyboardHeld::find(keyboard); record && record->profile)
            if (const auto decoded = KeyboardMappingInfo::fromBytes(*result))
                record->profile = *decoded;
        if (page) {
            page->m_held[setting] = indexIn(page->optionsOf(setting), held);
            // As after a refusal, a newer request still out keeps its choice on the row; only the
            // held index is brought up to date.
            if (page->m_out[setting] == 0)
                page->shownIndex(setting) = page->m_held[setting];
            page->updateRows();
        }
        // Silence can hide a success: if 10 was asked for and 10 is read, nothing is said. A
        // different value means the write did not take.
        if (held != value)
            Hud::shared()->showToast(L(settingFailedText()), host);
    };
    // With no hub to read through, the failed-read path is run directly, so a row that is still
    // shown becomes unknown instead of keeping an unconfirmed choice.
    if (!data)
        return ended(std::unexpected(SNorrowKBError::deviceNotConnected()));
    data->onKeyboard(keyboard, [&] { SPavlinConfigManager::of(data)->readConfig(ended); });
}

namespace {

// The initialiser runs during static initialisation, which enters the page in the factory under
// its name without a call from elsewhere. The constant itself carries no information; it exists to
// make the lambda run.
const bool registeredSNorrowKBSettingVC = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBSettingVC"), [] { return new SNorrowKBSettingVC; });
    return true;
}();

} // namespace
