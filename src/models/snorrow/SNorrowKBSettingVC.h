#pragma once

#include "kit/BaseVC.h"
#include "kit/SettingRowViews.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBPages.h"

#include <QList>
#include <QPointer>

#include <functional>

class KBackTextImgButton;
class PavlinKBDevice;
class QLabel;
class UnreadNotice;

// The SNorrow keyboard's settings page, opened from the home page: three
// settings that live in the keyboard -- the volume step, the automatic
// power-off time and the time after which the lighting switches off --
// each a row showing its value and changed through a modal option list.
//
// The first time the page is shown it reads the keyboard's profile (bytes
// 38, 39 and 1481 hold power-off, lighting-off and volume) under the
// loading overlay, which goes when the read ends, however it ends; a value
// that is none of the options shows the first option. Each choice shows at
// once and is sent at once as a one-byte command (0x22 volume, 0x20
// power-off, 0x21 lighting-off); the lighting-off time never stays longer
// than the power-off time: a shorter power-off time pulls it down, sent
// 1.0 s after the power-off command. Without a keyboard nothing is sent; a
// command the keyboard refuses is reported, and its row shows again what
// the keyboard holds (the value read, or the last one it took), unless a
// later choice of that row is still out. A command left unanswered may have
// been taken: the keyboard's profile is read again (on the keyboard the
// page read) and the row shows what it holds, the choice told as not taken
// when it holds another; only when that read fails too is the user told the
// keyboard did not answer, and the row says its value is unknown.
//
// Until the page read its keyboard (the opening read refused, unanswered
// or short, or a read after a time-out failed) it writes nothing: its
// notice says so once and offers "Read again".
class SNorrowKBSettingVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int lightFollowDelayMs = 1000;

    explicit SNorrowKBSettingVC(QWidget *parent = nullptr, const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    ~SNorrowKBSettingVC() override;

    const QList<int> volumeOptions{1, 2, 3, 4, 5};
    int currentVolumeIndex = 0;
    const QList<int> autoOffOptions{5, 10, 15, 20, 25, 30};
    int currentAutoOffIndex = 0;
    const QList<int> lightOptions{5, 10, 15, 20, 25, 30};
    int currentLightIndex = 0;

    KBackTextImgButton *backBtn;
    QWidget *container;
    QLabel *titleLabel;
    SelectRowView *keyboardRow = nullptr;
    SelectRowView *autoShutdownRow = nullptr;
    SelectRowView *lightsRow = nullptr;

    void refreshUI() override;

    void loadSettingsFromKeyboard();
    void applySettingsData(const SPavlinConfigManager::ReadResult &result);
    void setupUI();
    void bindRows();
    void updateRows();
    // Lays a new option list over the page; returns it.
    SelectionOverlay *showOptions(const QStringList &items, int selectedIndex, std::function<void(int)> onSelected);

    void showVolumeOptions();
    void showAutoOffOptions();
    void showLightOptions();
    void selectVolume(int index);
    void selectAutoOff(int index);
    void selectLight(int allowedIndex);
    // The lighting-off times not longer than the power-off time, in order.
    QList<int> allowedLightOptions() const;
    // The option list now open, if any.
    SelectionOverlay *optionList() const { return m_overlay && m_overlay->parent() == this ? m_overlay.data() : nullptr; }

    // The row texts of a volume step and of a time in minutes.
    static QString volumeText(int step);
    static QString minutesText(int minutes);
    // Told when the keyboard refuses or never answers a setting write.
    static QString settingFailedText() { return QStringLiteral("键盘未接受此设置，请重试"); }
    // Told when neither a setting write nor the read after it was answered.
    static QString noAnswerText() { return QStringLiteral("键盘无响应，无法确定设置是否生效。读取成功前显示为未知"); }
    // The row text of a value not known.
    static QString unknownText() { return QStringLiteral("未知"); }
    // Whether the page knows what its keyboard holds (it writes only then).
    bool knowsKeyboard() const { return m_known; }
    UnreadNotice *unreadNotice() const { return m_unread; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Setting { volume, autoOff, light, settingCount };
    // The option index a row shows, and the row's options.
    int &shownIndex(Setting setting);
    const QList<int> &optionsOf(Setting setting) const;
    // Sends one setting when a keyboard is connected; a refusal or silence
    // is reported and puts the row back to what the keyboard holds.
    // To the keyboard shown (to `keyboard`, when given: the one whose page
    // asked, whichever is shown now).
    void sendSetting(Setting setting, int value);
    void sendSetting(Setting setting, int value, PavlinKBDevice *keyboard);
    void sendSettingNow(SNorrowKBDataManager *data, Setting setting, int value);
    // A setting write ended: `answer` empty when taken, else the reason.
    void settingEnded(Setting setting, int value, const QString &answer);
    // After a write to `keyboard` that was not answered: what it holds, on
    // `page` while it is there; the outcome told (on the page shown once
    // `page` went) unless the keyboard holds `value`.
    static void readBackAfterSilence(QPointer<SNorrowKBSettingVC> page, SNorrowKBDataManager *data,
                                     QPointer<PavlinKBDevice> keyboard, Setting setting, int value);
    // Whether a write may go out now; when not, the notice says why.
    bool mayWrite();
    void layoutRows();

    SNorrowKBPages m_pages;
    bool m_loaded = false;
    QPointer<SelectionOverlay> m_overlay;
    // Per setting: the option index the keyboard holds (read, or the last
    // choice it took), and the choices still waiting for its answer.
    int m_held[settingCount] = {0, 0, 0};
    int m_out[settingCount] = {0, 0, 0};
    // The rows whose value is not known (a time-out whose read-back failed).
    bool m_unknown[settingCount] = {false, false, false};
    // The keyboard the page read (its writes go there), and whether the page
    // knows what it holds.
    QPointer<PavlinKBDevice> m_keyboard;
    bool m_known = false;
    UnreadNotice *m_unread = nullptr;
};
