#pragma once

#include "gamepad/KeyJoyManager.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/ControllerWrites.h"
#include "gamepad/views/FunctionTabPage.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>

class QKeyEvent;
class TabScroll;
class UnknownValueNote;

// Where the stick tab's controller picture lies and what is laid over it,
// in the picture's own coordinates (its drawing's size, y down): the
// sticks' centres, on which the range rings are centred, and the
// direction-pad arrows (up, left, down, right) that the left stick lights
// while it stands in for the pad. The tab places them through the
// rectangle the picture is drawn in, so they stay on what they mark however
// the drawing fits its frame. The defaults are the Lunden's.
struct StickPictureLayout {
    // The picture's frame on the tab.
    QSize frame{569, 372};
    QPointF leftStick{160, 167.5};
    QPointF rightStick{320, 167.5};
    std::array<QRectF, 4> arrows{
        {{73.5, 27.5, 20, 18}, {47.5, 56.5, 18, 20}, {73.5, 89.5, 20, 18}, {105.5, 57.5, 18, 20}}};
};

// What the shared stick, trigger and vibration tabs need of one
// controller family: its field layout and the pictures the tabs show (a
// picture name gains "_tr" for the translucent edition, SDeviceType's
// currentNumber 1).
struct ControllerTabProfile {
    ControllerFieldProfile fields;
    QString stickPicture;     // the stick tab's controller picture
    StickPictureLayout stickLayout; // and where its sticks and arrows lie
    QString triggerPicture;   // the trigger tab's
    QString vibrationPicture; // the vibration tab's
    // The picture names as given, without the edition's "_tr".
    bool plainPictureNames = false;
    // The gap between the slider rows' right edge and the picture.
    int sliderGap = 92;
    // The live previews show the raw input: the stick dots ignore the
    // invert settings, the stick and trigger swaps move the dots only on a
    // USB connection (the direction pad keeps the stick swap on any), and
    // digital L2/R2 presses are not shown.
    bool rawPreviews = false;
    // A trigger on the Switch platform has one knob (start only).
    bool switchTriggerKnob = true;
    // The trigger swap switch's title and the vibration hint (string keys).
    QString triggerSwapTitle = QStringLiteral("交换 L2 / R2 键");
    QString vibrationHint = QStringLiteral("* 请按住 L2 / R2 键测试振动");
    // How long after a trigger change the vibration test is played, and
    // the least time between two trigger values the test takes.
    int vibrationTestDelayMs = 0;
    int vibrationTestIntervalMs = 200;
    // L2 or R2 held as a button freezes that motor's test value against
    // the analog triggers until it is let go or another button is pressed
    // (VibrationTester::analogLock).
    bool vibrationAnalogLock = false;
    // With the direction-pad swap on, direction-pad presses off USB light
    // the picture's arrows (the controller reports them as the left stick).
    bool directionPadArrowsOffUsb = false;

    // `name` or its "_tr" variant for the connected edition.
    static QString editionPicture(const QString &name);
    // The picture `name` as this profile shows it.
    QString picture(const QString &name) const { return plainPictureNames ? name : editionPicture(name); }
};

// Base of the tabs that edit single fields of the current slot and show the
// controller's live input. While shown, the tab is the receiver of the
// controller's key reports (the hub's key-and-stick answers) and of the
// stick and trigger values GamepadManager hands on; the handlers hold the
// tab weakly. Its writes belong to the connected controller's write
// session, not to the tab: the tab starts them and observes them while it
// lives; a failure is told over the page shown when it ends, and the tab,
// when it still lives, shows again what the controller holds of the field
// refused (and only of that field). When its field profile names a key-reporting source, the tab has
// the controller's key reporting on while it is shown (under that source)
// and off when it leaves (the source and "页面离开"); its writes switch it
// off meanwhile. Controls made reachable through reachable() take focus by Tab, show
// a focus frame (which follows the control wherever the tab's layout or
// scrolling moves it or the rows it lies in) and answer the keyboard: a switch toggles on Space or
// Enter, a range slider moves its ringed knob (Tab goes from the start knob
// to the end knob) with Left/Right (or Down/Up), and Shift+Left/Right rings
// and moves the end knob; a level slider steps with
// Left/Right (or Down/Up).
class ControllerTabPage : public FunctionTabPage
{
    Q_OBJECT
public:
    explicit ControllerTabPage(const ControllerTabProfile &profile, QWidget *parent = nullptr);
    ~ControllerTabPage() override;

    void tabShown() override;
    void tabHidden() override;

    // The connected controller's writer of this tab's fields (asked again
    // for each write: it outlives the tab).
    SlotFieldWriter &writer() { return ControllerWrites::writer(m_profile.fields, {}, {}, this); }
    const ControllerTabProfile &profile() const { return m_profile; }
    // The feature word of the slot being edited.
    quint32 currentFeatures() const;
    // Whether the tab currently receives the controller's input.
    bool isLive() const { return m_live; }

    // The key-report decoder the tab listens to (tests feed it).
    KeyJoyManager keyJoyManager;


    // Range slider knob step for the keyboard.
    static constexpr double keyboardStep = 0.01;

protected:
    // A button event of the controller's key reports.
    virtual void handleButtonEvent(const ButtonEvent &event) { Q_UNUSED(event); }
    // Installs the tab's GamepadManager stick and trigger handlers.
    virtual void installInputHandlers() {}
    // The tab starts or stops reacting to live input.
    virtual void liveInputChanged(bool live) { Q_UNUSED(live); }
    // Sets the tab's texts and accessible names in the language shown; run
    // on every language change (a tab lives on while its page does).
    virtual void relabel() {}

    // Makes `control` (a SwitchView, RangeSlider or KLevelSlider) reachable
    // by keyboard under the accessible name `name`.
    void reachable(QWidget *control, const QString &name);
    // Lays out the tabs' common frame: the controller picture (`size`,
    // `top` below the page's top, its centre 164 right of the page's
    // centre) and two slider rows 280 wide and `rowHeight` high, 20 below
    // the page's top and 38 apart, their right edge sliderGap left of
    // the picture. Returns the rows' left edge.
    int layoutPictureAndSliders(QWidget *picture, QSize size, int top, QWidget *first, QWidget *second,
                                int rowHeight = 60);
    // Scrolls the tab when the function page gives it less height than its
    // content needs; the tabs call laidOut() after laying out.
    TabScroll *scroll() const { return m_scroll; }
    // The completion of a write of `field`: after a failure (told by the
    // writer's session) the tab, while it lives, shows again what the
    // controller holds of that field (showHeld).
    SlotFieldWriter::Done reportFailure(ControllerField field);
    // Puts the controls of `field` back to the record, which holds what the
    // controller holds after a refused write; the other controls stay as
    // they are. The whole tab by default.
    virtual void showHeld(ControllerField field)
    {
        Q_UNUSED(field);
        refreshFromModel();
    }

    // The fields this tab shows: while what the controller holds of one
    // is not known (SlotFieldWriter::hasUnknown), the tab says so.
    virtual QList<ControllerField> shownFields() const;
    // Shows or hides that note as the writer says now.
    void refreshUnknown();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startLive();
    void stopLive();
    bool handleKey(QWidget *control, QKeyEvent *event);
    void placeFocusFrame(QWidget *control);

    ControllerTabProfile m_profile;
    QWidget *m_focusFrame;
    TabScroll *m_scroll;
    UnknownValueNote *m_unknownNote;
    bool m_live = false;
};
