#pragma once

#include "device/KeyboardMapping.h"
#include "kit/ChangedSinceRead.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyColourWrite.h"
#include "keyboard/views/KeyboardColourBlock.h"
#include "keyboard/views/KeyboardLightViewParts.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class DeviceHub;
class KColorButton;
class KCustomColorPickerView;
class KTitleBackGroundButton;
class LightKeyGrid;
class LightTextAndSelectView;
class LightTextAndSliderView;
class QScrollArea;
class SegmentedSlider;
class SelectTableView;

// The custom half of a Pavlin keyboard's light page: the user picks keys on
// the key grid, then an effect (off, solid, breathing, starlight), a
// brightness, a speed, a star count and a colour, and the chosen keys' LEDs
// are painted in the keyboard's custom-colour block.
//
// Built once. Each time it is shown it takes the profile being edited
// (KSaveKeyData's current profile) and its name, and switches the
// keyboard's key reports off. For a stored profile (isNeedSync off) the
// block lives in the light-theme store under "LEDCustomTheme_" and the
// name, and edits are saved there. For the keyboard's own profile the block
// is read from the keyboard 0.2 s after the show (and adopted when its
// colour flag is 1); an edit is then written: key reports off, 0.1 s later
// per-key lighting on (0xA8 at 1529), on its acknowledgement the erase and
// the block in chunks of at most 54 bytes, then the enable byte is checked
// and the profile marks per-key lighting on.
//
// The write belongs to the keyboard, not to the page: it runs in the
// keyboard's KeyColourWrite (the device hub's, or the family's reply hub's)
// and the page only watches it, so Back, leaving the tab, the carousel or a
// language switch never stops it half way. A page shown while a write runs
// reads the block once the write ended. An edit still waiting for the
// user's pause is written at once when the page is hidden.
//
// Slider and picker edits wait 0.5 s for the user to pause (per control);
// writes are at least 0.3 s apart, and an edit made meanwhile is written
// when the interval ends (or when the running write ends). A failed step
// ends the write and tells the user.
// A write that fails once the keyboard took the block's erase has left the
// block erased or half written: the page reads it back and shows what the
// keyboard holds (the colours read; the effect settings it knew when the
// block holds no theme any more), or, when that read fails too, says so and
// shows the keys unlit, the block unknown, until a read or write succeeds.
// An edit made while the block is read back is applied onto what it holds.
class KeyboardLightView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int debounceMs = 500;
    static constexpr int readDelayMs = 200;
    static constexpr int enableDelayMs = 100;
    // Key reports are switched off again this long after the block is written.
    static constexpr int keyReportsAgainMs = 300;

    explicit KeyboardLightView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~KeyboardLightView() override;

    // The preset tab was pressed: the owner shows the preset view.
    std::function<void()> clickHandle;

    const LEDCustomTheme &theme() const { return m_theme; }
    QString configName() const { return m_configName; }
    QColor color() const { return m_color; }
    bool canApply() const { return m_canGetCustomColor; }
    // A failed write left the keyboard's block unknown (the read-back failed).
    bool blockUnknown() const { return m_blockUnknown; }

    // The controls (for the page's keyboard habits and for tests).
    LightKeyGrid *grid() const { return m_grid; }
    LightTextAndSelectView *effectRow() const { return m_effectRow; }
    SelectTableView *effectList() const { return m_effectList; }
    LightTextAndSliderView *brightnessRow() const { return m_brightRow; }
    LightTextAndSliderView *speedRow() const { return m_speedRow; }
    SegmentedSlider *speedSlider() const { return m_speedSlider; }
    LightTextAndSliderView *starRow() const { return m_starRow; }
    KCustomColorPickerView *picker() const { return m_picker; }
    const QList<KColorButton *> &swatches() const { return m_swatches; }
    KTitleBackGroundButton *presetTab() const { return m_presetTab; }

    // The user's actions, as the controls report them.
    void effectChosen(int index);
    void brightnessChanged(double v);
    void speedChanged(double v);
    void starCountChanged(double v);
    void pickerColor(const QColor &c, float brightness);
    void swatchPressed(int index);
    void presetTabPressed();
    void toggleEffectList();

    // Paints the chosen keys and stores or writes the block (see above).
    void applyColorToChosenKeys();

    static QStringList effectKeys();
    // The effects this keyboard offers (effectKeys() unless a keyboard's
    // view says otherwise), index = the theme's type.
    virtual QStringList effectNames() const { return effectKeys(); }

    QSize sizeHint() const override { return {1100, 520}; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // A keyboard's view with its own key grid (taken over as a child).
    KeyboardLightView(DeviceHub *hub, LightKeyGrid *grid, QWidget *parent);

    // The edition whose layout and colour block the view edits.
    virtual PavlinType edition() const { return KeyBoardType::shared().type; }
    virtual KeyLayoutTable layoutTable() const { return layoutTableFor(edition()); }

    // The device side, which a keyboard with its own transfers replaces:
    // switching key reports off when shown; reading the block of the
    // keyboard's own profile (readDelay() after the show; it ends in
    // adoptTheme() or leaves the values); whether a write can start now
    // (a keyboard is there); the steps that write a theme, which must not
    // reach the page (they run on when it is gone); the object that holds
    // the keyboard's writes.
    virtual void sendKeyReportOff();
    virtual void readCustomColors();
    virtual bool canWrite() const;
    virtual KeyColourWrite::Steps writeSteps();
    virtual QObject *colourWriteOwner() const;
    // The loading overlay covers the page while its write runs.
    virtual bool coversWhileWriting() const { return false; }
    virtual int readDelay() const { return readDelayMs; }
    // How long slider and picker edits wait for the user to pause (0: none).
    virtual int editPause() const { return debounceMs; }
    // Reads the keyboard's block back after a write that failed past its
    // erase (false when the read did not start); the completion hears the
    // block or the error (a string-table key). Unless a keyboard's view
    // says otherwise, it reads the keyboard the failed write was for (else
    // the page's), in a turn of that keyboard.
    using ReadBack = std::function<void(const std::optional<QByteArray> &block, const QString &error)>;
    virtual bool readBlockBack(ReadBack done);
    // The keyboard the page was shown for (taken as it is shown; before
    // that, the one connected now).
    KeyboardTarget pageKeyboard() const;
    // Takes a block read from the keyboard whose colour flag is 1.
    void adoptTheme(const LEDCustomTheme &theme);
    // Takes the colours of a block read from the keyboard that holds no
    // theme because the keyboard's last write was cut short after its
    // erase (an unplug): the keys show what it holds, the effect settings
    // stay the ones that write sent. False when no write was cut short.
    bool adoptColours(const LEDCustomTheme &read);
    LEDCustomTheme &editedTheme() { return m_theme; }
    bool isSelfShow() const { return m_isSelfShow; }
    // The block the keyboard is known to hold (none: not known).
    const std::optional<LEDCustomTheme> &heldTheme() const { return m_heldTheme; }
    bool isWriting() const;
    KeyColourWrite *colourWrite() const { return KeyColourWrite::of(colourWriteOwner()); }
    QPointer<DeviceHub> hub() const { return m_hub; }

private:
    void showEffectName();
    enum Task { BrightnessTask, SpeedTask, StarTask, ColorTask, ReadTask, ChainTask, ReportOffTask,
                CanShowTask, InitTask };
    void buildPanel();
    void refreshEffectPanel();
    void showTheme();
    // The brightness, speed and star rows (knob and text) from the theme.
    void showThemeLevels();
    void applyNow();
    void sendCustomColors();
    // Edits still waiting for the user's pause or the write interval go
    // out now.
    void flushEdits();
    void watchWrites();
    // The keyboard's write ended (this page's or one started before it).
    void writeEnded(const KeyColourWrite::Outcome &outcome);
    int fullColourLength() const;
    // After a write that failed past the erase: the block as read back,
    // then an edit made meanwhile applied.
    void showReadBack(const std::optional<QByteArray> &block, const QString &error, const LEDCustomTheme &sent);
    void showReadBlock(const std::optional<QByteArray> &block, const QString &error, const LEDCustomTheme &sent);
    // The opening read's answer (or failure) shown.
    void readBlockEnded(const std::optional<QByteArray> &block, const QString &error, PavlinType shown,
                        const ChangedSinceRead::Mark &mark);
    // The colour block of `keyboard` read in a turn of it (its answer
    // slots and its line): what is out on it ends first, what is asked
    // meanwhile waits for this read's end. False, nothing asked, when that
    // keyboard is not there; a keyboard gone by its turn ends the read as
    // its loss.
    bool readBlockInTurn(const KeyboardTarget &keyboard, ReadBack done);

    QPointer<DeviceHub> m_hub;
    LEDCustomTheme m_theme;
    QColor m_color{0, 0, 0, 0};
    KeyboardMappingInfo m_config;
    QString m_configName;
    QList<KeyConfig> m_chosen;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_panel = nullptr;
    KTitleBackGroundButton *m_presetTab = nullptr;
    KTitleBackGroundButton *m_customTab = nullptr;
    LightTextAndSelectView *m_effectRow = nullptr;
    SelectTableView *m_effectList = nullptr;
    LightTextAndSliderView *m_brightRow = nullptr;
    LightTextAndSliderView *m_speedRow = nullptr;
    SegmentedSlider *m_speedSlider = nullptr;
    LightTextAndSliderView *m_starRow = nullptr;
    QList<KColorButton *> m_swatches;
    KCustomColorPickerView *m_picker = nullptr;
    LightKeyGrid *m_grid = nullptr;

    bool m_settingPicker = false;
    // Whether the effect box names an effect (else it asks to choose one).
    bool m_effectNamed = false;
    bool m_isCanGetColor = false;
    bool m_canGetCustomColor = false;
    bool m_isSelfShow = false;
    bool m_canshowView = false;
    bool m_isInit = false;
    // Whether the keyboard is known to hold the theme as it stands now.
    bool keyboardHoldsTheme() const;
    // The block the keyboard is known to hold (adopted, or the last write
    // it took): a failed write puts the page back at the held one.
    std::optional<LEDCustomTheme> m_heldTheme;
    // The block was not known when the keyboard's write ended: read it then.
    bool m_readAfterWrite = false;
    // The keys painted since the colour block's read went out: its answer
    // is then what the keyboard held, not what the grid shows.
    ChangedSinceRead m_painted;
    bool m_blockUnknown = false;
    QPointer<KeyColourWrite> m_watched;
    // The block is being read back; an edit applied meanwhile waits for it.
    bool m_readingBack = false;
    bool m_applyAfterReadBack = false;

    LightDebounce m_tasks{this};
    LightThrottle m_throttle{this};
    KeyboardColourBlock m_block;
    // The keyboard the page was shown for: its block is read there.
    KeyboardTarget m_shownFor;
    // Where the next read-back reads (the failed write's keyboard; none:
    // the page's).
    KeyboardTarget m_readBackFrom;
    // Ends the turn of the block read out on its keyboard.
    std::function<void(bool, const QString &)> m_endReadTurn;
    LightListCloser m_closer{this};
};
