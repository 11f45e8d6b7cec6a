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
// command the keyboard refuses or leaves unanswered is reported, and its row
// shows again what the keyboard holds (the value read, or the last one it
// took), unless a later choice of that row is still out.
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
    void layoutRows();

    SNorrowKBPages m_pages;
    bool m_loaded = false;
    QPointer<SelectionOverlay> m_overlay;
    // Per setting: the option index the keyboard holds (read, or the last
    // choice it took), and the choices still waiting for its answer.
    int m_held[settingCount] = {0, 0, 0};
    int m_out[settingCount] = {0, 0, 0};
};
