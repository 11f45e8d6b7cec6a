#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"

#include "models/plinket_pro/PlinketProRecords.h"
#include "gamepad/views/FunctionTabPage.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <optional>

class KColorButton;
class KCustomColorPickerView;
class LightTextAndSelectView;
class LightTextAndSliderView;
class PlinketProConfigManager;
class PlinketProLightDownView;
class PlinketProRgbWriter;
class QScrollArea;
class SelectTableView;
class TabScroll;
class UnknownValueNote;

// The PlinketPro's lighting tab: the light mode of the edited slot, the
// speed of the animated modes, and a brightness and a colour per mode and
// per LED, for the keys picked on the picture beside it (all of them: a
// box over the picture). A brightness or colour edit with no lit key
// picked changes nothing and writes nothing: the page says to pick keys
// first and its controls show the slot's values again. The edits change
// the slot record in memory (rgbConfig of KSaveGamepadData's current
// PlinketPro slot) and reach the controller through the PlinketPro RGB
// writer: a mode or a swatch at once, the sliders and the colour wheel
// 0.3 s after their last move, and whatever is pending at once when the
// tab is hidden.
//
// Modes (list row r selects light mode r + 1): 1 key reaction, 2 breath,
// 3 steady, 4 waterfall, 5 ripple, 6 off. The speed of modes 2, 4 and 5 is
// lightfrequency entry 1, 2 and 3; brightness and colour rows are
// addressed by the mode itself (breath also keeps its brightness in
// modelightbrightness entry 0).
class PlinketProLightView : public FunctionTabPage
{
    Q_OBJECT
public:
    explicit PlinketProLightView(PlinketProConfigManager *config = nullptr, QWidget *parent = nullptr);
    ~PlinketProLightView() override;

    void refreshFromModel() override;
    bool wantsInputPoll() const override { return false; }

    static constexpr int debounceMs = 300;
    static const QStringList &modeTitleKeys();
    static const QStringList &presetColors();
    // Which rows a mode shows.
    static bool showsSpeed(int mode) { return mode == 2 || mode == 4 || mode == 5; }
    static bool showsBrightness(int mode) { return mode >= 1 && mode <= 5; }
    static bool showsColor(int mode) { return mode >= 1 && mode <= 4; }
    // The lightfrequency entry of a mode's speed; none without one.
    static std::optional<int> speedSlot(int mode);

    // The user's actions, as the controls report them.
    void lightModeSelected(int row);
    void speedDidChange(double value);      // 0…1
    void brightnessDidChange(double value); // 0…1
    void colorDidChange(const QColor &color, double brightness);
    void presetColorClicked(int index);
    void toggleEffectList();

    PlinketProLightDownView *downView() const { return m_down; }
    LightTextAndSliderView *speedRow() const { return m_speed; }
    LightTextAndSliderView *brightnessRow() const { return m_light; }
    KCustomColorPickerView *colorPicker() const { return m_picker; }
    LightTextAndSelectView *modeRow() const { return m_effect; }
    SelectTableView *modeList() const { return m_selectTb; }
    const QList<KColorButton *> &swatches() const { return m_swatches; }
    // Times the swatch row was built (it is built once per mode change).
    int swatchBuilds() const { return m_swatchBuilds; }
    bool hasPendingWrite() const;
    PlinketProRgbWriter *writer() const { return m_writer; }

signals:
    // A write the controller did not take (a string-table text).
    void writeFailed(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupLeftPanel();
    // Sets the tab's texts in the language shown (again on every change).
    void relabel();
    // The effect shown, and the effect list's rows, in the language shown.
    QString modeTitle() const;
    static QStringList modeTitles();
    // Arranges the rows for the stored mode; false when already arranged.
    bool updateControlsForMode();
    void layoutRows();
    void applyColorToModel(const QColor &color);
    void writeRGBConfig();
    AW20144S_RGB_Config &record() const;
    int storedMode() const;
    // The LEDs of the keys picked.
    QList<int> pickedLeds() const;
    // True (and said) when no LED is picked for a brightness or colour edit.
    bool refuseWithoutLeds();

    PlinketProLightDownView *m_down;
    QScrollArea *m_scroll;
    // Scrolls the picture when the page is short; the panel (which
    // scrolls itself) fits the page's height.
    TabScroll *m_tabScroll = nullptr;
    QWidget *m_leftView;
    LightTextAndSelectView *m_effect;
    SelectTableView *m_selectTb;
    LightTextAndSliderView *m_light;
    LightTextAndSliderView *m_speed;
    KCustomColorPickerView *m_picker;
    QList<KColorButton *> m_swatches;
    // The configuration manager's: it outlives the tab and keeps what the
    // controller holds, which a refused write puts back.
    PlinketProRgbWriter *m_writer;
    // Shown while what the controller holds of the slot's light is not
    // known (a write and the read after it unanswered); its read again
    // gathers the record here.
    UnknownValueNote *m_unknownNote = nullptr;
    QByteArray m_readAgain;
    SchedulerTimer m_speedDebounce;
    SchedulerTimer m_lightDebounce;
    SchedulerTimer m_colorDebounce;
    std::optional<int> m_renderedMode;
    bool m_isUpdatingUI = false;
    int m_swatchBuilds = 0;
    QColor m_color;
};
