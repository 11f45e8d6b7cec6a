#pragma once

#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/LightThemes.h"
#include "gamepad/ConfigBlockField.h"
#include "gamepad/views/FunctionTabPage.h"
#include "models/corvat/CorvatLightDownView.h"
#include "models/corvat/CorvatLightWrite.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <expected>
#include <functional>

class ControllerFieldWriter;
class Custom2SwitchView;
class KColorButton;
class KCustomColorPickerView;
class KOpenConfigView;
class KSelectButton;
class LightTextAndSelectView;
class LightTextAndSliderView;
class QLabel;
class QPushButton;
class QScrollArea;
class KTitleButton;
class ReadingNote;
class SelectTableView;
class TabScroll;
class UnknownValueNote;

// The lighting tab of the Corvat function page: the effect of the two
// stick light rings of the slot being edited (off, chase, hotwheel, or one
// colour per light), the two effect colours, the hotwheel speed and the
// colour of each of the 24 lights (0-11 the left ring, 12-23 the right),
// with a switch that makes the right ring follow the left.
//
// Edits go into the page's slot record and into CorvatConfigData's current
// Corvat slot record at once. While KSaveKeyData::isNeedSync is set they
// are also written to the controller: at most one write starts per 0.3 s,
// and a change made meanwhile is written once the wait is over (the latest
// state then). A write is: 0.15 s pause, the theme of the mode through the
// field writer (chase 12 bytes at 1208 + 12 x slot, hotwheel 16 at
// 1244 + 16 x slot, solid 100 at 1292 + 100 x slot), then, only after the
// theme was acknowledged, the mode command (0x40, the mode in the command
// parameters; variant 2 takes 6 for off), 0.2 s, the save command, and
// 0.5 s after the mode command a read of the controller's current slot: a
// slot other than the one edited shows the "switch to this profile" hint.
// Off writes no theme. A failed step is shown and ends the write.
//
// Whenever the tab is shown it asks the controller for its mode (0x41); an
// answer 0-6 becomes the mode shown. While the question is out the tab
// says it is reading (at its foot, covering nothing); a question that
// fails or times out is told while the tab is shown.
//
// Another controller family hosts the same tab with its own LightPageProfile
// (where its themes lie, its pacing, its slot record).
class CorvatLightView : public FunctionTabPage
{
    Q_OBJECT
public:
    enum class ColorType { backgroundColor, frontColor };
    static constexpr quint32 themeFlag = 0x20200911;
    static constexpr int lightCount = 24;
    static constexpr int throttleMs = 300;
    // The longest wait for the answer to a mode command, query or save.
    static constexpr int requestTimeoutMs = LightRequests::requestTimeoutMs;

    // The three theme records of a slot.
    struct Themes {
        DynamicTheme dynamic;
        HotwheelTheme hotwheel;
        SingleTheme single;
    };

    // What the tab needs of one controller family.
    struct LightPageProfile {
        // The current slot record's themes in memory.
        std::function<Themes()> load;
        std::function<void(const Themes &)> store;
        // Where a theme's entry of `slot` lies in the configuration block.
        std::function<std::optional<quint32>(ConfigBlockField field, int slot)> fieldOffset;
        // The totalLen of the theme pieces; nothing: the theme's length.
        std::optional<quint32> totalLen;
        int throttleMs = CorvatLightView::throttleMs;
        LightRingLayout rings;
        // Off is sent a second time once the first is answered.
        bool offSentTwice = false;
        // After the save the controller's current slot is read: another
        // slot than the edited one shows the "switch to this profile" hint.
        bool checksActiveSlot = true;
        // The "m" variant of the Corvat (2) takes 6 for off.
        bool offAsMaxOnVariant2 = true;
        // The controller's key reporting: off while the tab is shown.
        std::function<void(bool on, const QString &source)> keyReporting;

        static LightPageProfile corvat();
    };

    explicit CorvatLightView(QWidget *parent = nullptr);
    CorvatLightView(const LightPageProfile &profile, QWidget *parent);
    ~CorvatLightView() override;

    // Shared with the other light pages.
    // A slider fraction as a speed 1-14: round(max(v, 0) x 13) + 1 below 1
    // (halves away from zero), 14 from 1 on (and for NaN).
    static int lightSpeed(double v);
    // alpha << 24 | red << 16 | green << 8 | blue, one byte each.
    static quint32 argbValue(const QColor &c);
    // The colour of a stored word (its alpha byte ignored).
    static QColor colorOf(quint32 word);

    // The slot row the function page opened (0-2; 10 before it says).
    int currentRow = 10;

    // Whether the controller's light mode could not be read (its last
    // query failed): the tab then writes no light change, says so
    // (unreadText()) and offers readAgainButton() until a query succeeds.
    bool modeUnread() const { return m_modeUnread; }
    KTitleButton *readAgainButton() const { return m_readAgain; }
    static QString unreadText() { return QStringLiteral("未能读取手柄的灯光模式，请点击“重新读取”"); }

    RGBType rgbtype = RGBType::off;
    ColorType colorType = ColorType::backgroundColor;
    Themes currentModel;
    QList<QColor> lightNubColors;
    QList<int> chooseLeftLightNub;
    QList<int> chooseRightLightNub;
    QList<int> chooseLightNub;
    bool isCanGetColor = false;

    // --- The user's actions (also what the widgets call) -------------------
    void choosePreset();
    void chooseCustom();
    void chooseEffect(int row); // 0 off, 1 chase, 2 hotwheel
    void chooseColorKind(int row);
    void speedChanged(double fraction);
    void colorPicked(const QColor &c);
    void swatchClicked(int index);
    void brightnessChanged(double value);
    void syncSwitched(bool on);
    void leftRingSelected(const QList<int> &segments);
    void rightRingSelected(const QList<int> &segments);

    // The controller's answer to the mode query (the bytes after the header).
    void onLightModeReply(const QByteArray &payload);
    // Shows the rows of the current mode.
    void updateViews();

    void tabShown() override;
    void tabHidden() override;
    void refreshFromModel() override;
    const LightPageProfile &profile() const { return m_profile; }

    // --- Seen by the tests ----------------------------------------------------
    CorvatFunctionLightDownView *downView() const { return m_down; }
    bool isWriting() const { return m_writing; }
    KOpenConfigView *hintView() const;
    bool speedRowVisible() const;
    bool pickerVisible() const;
    QColor pickerColor() const;
    QString effectTitle() const;
    bool listOpen() const;
    // The bytes of the theme the current mode writes (empty for off).
    QByteArray themeBytes() const;

protected:
    // A press outside the open effect or colour-kind list closes it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The picture keeps its size and scrolls when the page is short; the
    // settings column (which scrolls itself) fits the page's height.
    void resizeEvent(QResizeEvent *event) override;

signals:
    // A write ended: true after the save was acknowledged.
    void lightWriteEnded(bool ok, const QString &error);

private:
    void buildUi();
    // Sets the tab's texts in the language shown (again on every change).
    void relabel();
    // The effect and colour-kind lists' rows, in the language shown.
    void fillLists();
    // The titles that follow the mode and the colour kind.
    void showTitles();
    void layoutPanel();
    void layoutTab();
    void bindRings();
    void setPickerColor(const QColor &c);
    void syncPickerToTheme();
    void setRingsSegmented(bool on);
    void paintRingsFromTheme();
    void loadLightColors();
    void storeThemes();
    void recombineSelection();

    // Writing.
    void writeTrigger();
    void pump();
    void startWrite();
    // What the write going out writes (the records take its theme).
    CorvatLightWrite::Plan writePlan();
    static QString failureText(const QString &error);
    // `unknown`: the write and the read after it went unanswered.
    void endWrite(bool ok, const QString &error, bool unknown = false,
                  const std::optional<QByteArray> &heldTheme = std::nullopt);
    // `themes` with the theme of `mode` as the controller holds it
    // (`bytes`, when they decode).
    static Themes withTheme(Themes themes, RGBType mode, const QByteArray &bytes);
    // `ended` (optional) hears once the query has ended.
    void requestLightMode(std::function<void()> ended = {});
    void setModeUnread(bool unread);

    LightPageProfile m_profile;
    CorvatFunctionLightDownView *m_down = nullptr;
    QScrollArea *m_column = nullptr;
    TabScroll *m_scroll = nullptr;
    QWidget *m_panel = nullptr;
    QPushButton *m_presetTab = nullptr;
    QPushButton *m_customTab = nullptr;
    LightTextAndSelectView *m_effectRow = nullptr;
    KSelectButton *m_colorKindBtn = nullptr;
    LightTextAndSliderView *m_speedRow = nullptr;
    Custom2SwitchView *m_syncSwitch = nullptr;
    QLabel *m_presetTitle = nullptr;
    QList<KColorButton *> m_swatches;
    KCustomColorPickerView *m_picker = nullptr;
    SelectTableView *m_effectList = nullptr;
    SelectTableView *m_colorKindList = nullptr;
    QPointer<KOpenConfigView> m_hint;

    // "Reading…" while the tab's mode query is out (the query takes its
    // turn in the controller's line; writes go through its write session).
    ReadingNote *m_reading = nullptr;
    // The themes the controller holds (as read, then as last written), and
    // those of the write going out.
    Themes m_heldThemes;
    Themes m_writtenThemes;
    bool m_settingPicker = false;
    bool m_writing = false;
    bool m_dirty = false;
    bool m_querying = false;
    bool m_modeUnread = false;
    // The effect shown when the mode query failed: a change asked for
    // meanwhile goes back to it.
    RGBType m_shownMode = RGBType::off;
    KTitleButton *m_readAgain = nullptr;
    // What the controller holds of the light is not known: a write and the
    // read after it went unanswered (until a read or a write succeeds).
    bool m_lightUnknown = false;
    // The effect the controller runs (as read, then as last written), and
    // that of the write going out.
    RGBType m_heldMode = RGBType::off;
    RGBType m_writtenMode = RGBType::off;
    UnknownValueNote *m_unknownNote = nullptr;
    qint64 m_lastUpdate = -1;
    quint64 m_pumpTask = 0;
    quint64 m_readyTask = 0;
    quint64 m_run = 0;
};
