#pragma once

#include "keyboard/views/KeyboardColourBlock.h"
#include "keyboard/views/KeyboardLedWrites.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightStats.h"

#include "kit/KLayerView.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DeviceHub;
class KColorButton;
class KeyLayoutPicture;
class KCustomColorPickerView;
class KTitleBackGroundButton;
class LightTextAndSelectView;
class LightTextAndSliderView;
class QLabel;
class SegmentedSlider;
class SelectTableView;

// Which colour of the working values the picker edits.
enum class LightColorType { type_color, type_bgColor, type_echoColor };

// The preset half of a Pavlin keyboard's light page: one of eight
// whole-keyboard effects with its colour (wheel or one of seven swatches),
// ripple direction, speed, brightness and star count.
//
// Built once; each show takes the effect and its values from the shown
// profile (the record of the keyboard shown, KeyboardHeld::shownProfile; the picker's colour from the
// profile being edited). Choosing an effect sends the current-effect byte
// (0xA6 at 1482) when the keyboard's own profile is edited; otherwise only
// the edited profile's current effect changes. A change of a value sends
// per-key lighting off (0xA8 at 1529) and the effect's theme record (0xA6 at
// its offset); the starlight record always carries brightness 255 while the
// profile keeps the slider's brightness, and an absent colour goes out as
// white. Slider and picker edits wait 0.5 s for the user to pause; writes
// are at least 0.3 s apart, an edit made meanwhile is written when the
// interval ends. 0.5 s after a write the keyboard's enable byte is checked:
// 0 puts the "press the configuration key" overlay over the window.
class KeyboardLightEffectView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int debounceMs = 500;
    static constexpr quint32 currentEffectOffset = 1482;

    explicit KeyboardLightEffectView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~KeyboardLightEffectView() override;

    // The custom tab was pressed: the owner shows the per-key view.
    std::function<void()> clickHandle;

    const LightStats &lightStats() const { return m_stats; }
    LightColorType lightColorType() const { return m_colorType; }

    LightTextAndSelectView *effectRow() const { return m_effectRow; }
    LightTextAndSelectView *rippleRow() const { return m_rippleRow; }
    SelectTableView *effectList() const { return m_effectList; }
    SelectTableView *rippleList() const { return m_rippleList; }
    LightTextAndSliderView *brightnessRow() const { return m_brightRow; }
    LightTextAndSliderView *speedRow() const { return m_speedRow; }
    SegmentedSlider *speedSlider() const { return m_speedSlider; }
    LightTextAndSliderView *starRow() const { return m_starRow; }
    KCustomColorPickerView *picker() const { return m_picker; }
    QWidget *centerPanel() const { return m_centerView; }
    QWidget *rightPanel() const { return m_rightView; }
    const QList<KColorButton *> &swatches() const { return m_swatches; }
    KTitleBackGroundButton *customTab() const { return m_customTab; }

    void effectChosen(int index);
    void rippleChosen(int index);
    void brightnessChanged(double v);
    void speedChanged(double v);
    void starCountChanged(double v);
    void pickerColor(const QColor &c, float brightness);
    void swatchPressed(int index);
    void customTabPressed();
    void openEffectList();
    void openRippleList();

    // Writes the current values (see above); throttled.
    void uploadLightStats();
    // The per-key editor takes this view's place: the keyboard shows an
    // effect again only once its record is sent again, when this view is
    // shown next. Shown again otherwise (a tab, a language switch, the page
    // reopened), the view writes nothing.
    void sendEffectWhenShownAgain() { m_wasHidden = true; }

    static QStringList effectKeys();

    // A keyboard that numbers fewer effects its own way: `byNumber` gives
    // the effect of each of its numbers (the list's rows and the byte at
    // 1482), and with `fixedColours` no colour is offered: its single and
    // breathing effects are written white, its ripple, key-resonance and
    // starlight effects on black. Unset: the eight effects numbered as
    // effectKeys() lists them, with their colours.
    void setKeyboardEffects(const QList<LED_THEME_TYPE> &byNumber, bool fixedColours);
    // The effect of the keyboard's number `n`, and the number of `type`.
    std::optional<LED_THEME_TYPE> effectOfNumber(int n) const;
    int numberOfEffect(LED_THEME_TYPE type) const;

    QSize sizeHint() const override { return {1100, 420}; }
    static QStringList rippleKeys();

    // The keyboard's picture (taken over as a child), shown while the
    // effect offers no colour: above the panels, up to 700 points wide, in
    // a view tall enough; else where the colour panel is, the side panels
    // moving apart to give it up to 700 points. Its keys show the effect as
    // the keyboard lights them (off: unlit; fixed and breathing: their
    // colour; the others: their background), at the effect's brightness.
    void setPresetPicture(KeyLayoutPicture *picture);
    KeyLayoutPicture *presetPicture() const { return m_picture; }
    // The colour the picture's keys show for `stats`.
    static QColor pictureColour(const LightStats &stats);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // What a keyboard's own view may change: the profile whose effect a
    // show takes (the shown keyboard's record unless said otherwise), how long slider
    // and picker edits wait for the user to pause (0: none), and whether a
    // write is followed by the check of the keyboard's enable byte.
    virtual const KeyboardMappingInfo &shownProfile() const;
    // The profile the keyboard holds, as read from it and as its light
    // writes changed it (an effect chosen takes its values from there): the
    // keyboard's own record (that of the keyboard shown unless said
    // otherwise).
    virtual KeyboardMappingInfo &heldProfile();
    virtual int editPause() const { return debounceMs; }
    virtual bool checksConfigEnabled() const { return true; }
    // How light packets go to the keyboard (KeyboardLedWrites::Sender: it
    // must not reach the view, it runs on when the view is gone) and the
    // object that holds the keyboard's light packets. By default through
    // the hub's keyboard device, sent and left.
    using LedAnswer = KeyboardLedWrites::Answer;
    virtual KeyboardLedWrites::Sender ledSender() const;
    virtual QObject *ledWriteOwner() const;
    // Reads the keyboard's enable byte (36) for the check after a write;
    // through the colour block unless said otherwise: from the keyboard the
    // write went to, in a turn of it (its answer slots and its line), so
    // that the read is the one request out on it.
    virtual void readEnableByte(KeyboardColourBlock::ByteDone done);

private:
    // Light packets go out one at a time through the keyboard's
    // KeyboardLedWrites (see there).
    void watchLedWrites();
    // The write of `payload` at `offset` ended. What the keyboard took (the
    // current effect, an effect's record) is what it holds; a refused or
    // unanswered write is told ("灯光保存失败", once for the packets that
    // fail together) and the view, and the profile being edited, go back to
    // what the keyboard holds with the packets still on their way (and the
    // edits still waiting, which go out then): only what the refused packet
    // carried is put back.
    void lightWriteEnded(quint32 offset, const QByteArray &payload, bool ok);
    // What the light packet of `payload` at `offset` changes, made in `to`.
    static void applyLightPacket(quint32 offset, const QByteArray &payload, KeyboardMappingInfo &to);
    QPointer<KeyboardLedWrites> m_ledWrites;
    // Edits still waiting for the user's pause or the write interval go
    // out now.
    void flushEdits();

    QList<LED_THEME_TYPE> m_effects;
    bool m_fixedColours = false;
    enum Task { BrightnessTask, SpeedTask, StarTask, ColorTask, AlertTask, CanShowTask, InitTask };
    void build();
    void relabel();
    void loadLightStatsFromProfile();
    void showEffect(int code);
    void showValues();
    void presetPicker(const SHColorStruct &c);
    void placePanels();
    void showPictureColour();
    void uploadNow();
    void sendLed(PavlinCmd cmd, quint32 offset, const QByteArray &payload);
    void checkConfigEnabled();
    bool hasKeyboard() const;

    QPointer<DeviceHub> m_hub;
    LightStats m_stats = LightStats::initial();
    LightColorType m_colorType = LightColorType::type_color;
    bool m_selectLightModesType = true;

    KLayerView *m_leftView = nullptr;
    KLayerView *m_centerView = nullptr;
    KLayerView *m_rightView = nullptr;
    KTitleBackGroundButton *m_presetTab = nullptr;
    KTitleBackGroundButton *m_customTab = nullptr;
    LightTextAndSelectView *m_effectRow = nullptr;
    LightTextAndSelectView *m_rippleRow = nullptr;
    QLabel *m_lb3 = nullptr;
    SelectTableView *m_effectList = nullptr;
    SelectTableView *m_rippleList = nullptr;
    LightTextAndSliderView *m_speedRow = nullptr;
    SegmentedSlider *m_speedSlider = nullptr;
    LightTextAndSliderView *m_brightRow = nullptr;
    LightTextAndSliderView *m_starRow = nullptr;
    QList<KColorButton *> m_swatches;
    KCustomColorPickerView *m_picker = nullptr;
    KeyLayoutPicture *m_picture = nullptr;

    bool m_settingPicker = false;
    // The lighting the keyboard was last known to hold: the shown profile's
    // at each show, then each write it took.
    std::optional<KeyboardMappingInfo> m_held;
    bool m_canshowView = false;
    bool m_isInit = false;
    bool m_wasHidden = false;

    LightDebounce m_tasks{this};
    LightThrottle m_throttle{this};
    KeyboardColourBlock m_block;
    // The keyboard the last write went to: the check after it reads there.
    KeyboardTarget m_checked;
    // Ends the check's turn on that keyboard while its read is out.
    std::function<void(bool, const QString &)> m_endCheckTurn;
    LightListCloser m_closer{this};
};
