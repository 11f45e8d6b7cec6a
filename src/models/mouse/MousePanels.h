#pragma once

// The four panels of the mouse's function page. Each is built once and
// loads when it is shown (never from painting). Every action reads
// KSaveKeyData's `isNeedSync` afresh: set, the panel talks to the mouse
// through the mouse core; clear, it edits the profile being edited
// (currentMouseSlotConfig()) and sends nothing.

#include "models/mouse/Debouncer.h"
#include "models/mouse/MouseKeyLayout.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MousePageRules.h"
#include "models/mouse/MouseRecords.h"

#include "kit/ChangedSinceRead.h"
#include "macro/MacroDataModel.h"

#include "platform/Scheduler.h"

#include <QList>
#include <QMap>

#include <array>
#include <memory>
#include <optional>
#include <QPointer>
#include <QWidget>

class KImageView;
class KMouseLineView;
class MacroTableView;
class MouseBtnView;
class MouseManager;
class MouseMacroReadManager;
class MouseMacroWriter;
class PopTableView;
class QButtonGroup;
class QScrollArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CustomSpeedSliderView;
class CustomTextField;
class KInputButton;
class KMouseLevelView;
class KTitleButton;
class KMouseSlider;
class MouseNumView;

// Tells the failure of a mouse write that ended after the page which
// started it went: once, over the page shown now.
void tellMouseWriteFailedLate(const QString &message);

// Tells the failure of a read that ended after the page which asked for it
// went, over the page shown now: once for that page, however many of its
// reads fail then. Copies share the one telling.
class MouseLateReadTeller
{
public:
    void operator()(const QString &message) const
    {
        if (message.isEmpty() || *m_told)
            return;
        *m_told = true;
        tellMouseWriteFailedLate(message);
    }

private:
    std::shared_ptr<bool> m_told = std::make_shared<bool>(false);
};

class MousePanel : public QWidget
{
    Q_OBJECT
public:
    explicit MousePanel(MouseManager *mouse, QWidget *parent = nullptr);
    // Whether actions reach the mouse now.
    static bool talksToMouse();
    // Loads the panel's values (from the mouse or the edited profile).
    virtual void load() = 0;
    virtual void refreshUI() = 0;
    // The last failure shown ("" when none).
    QString lastError() const { return m_error; }
    // Whether the panel's values are read from the mouse: while not (its
    // read refused or unanswered), nothing that replaces or depends on them
    // is written, the panel says so and offers "重新读取" (which loads it).
    bool valuesRead() const { return !m_unread; }
    QWidget *readAgainButton() const;
    static QString unreadText() { return QStringLiteral("未能读取鼠标的设置，读取成功前不会更改这些设置"); }

signals:
    void failed(const QString &message);

protected:
    // A completion that shows a failure and hands a value to `ok`; once the
    // panel is gone, a failure is told over the page shown (once for the
    // panel).
    template <typename T>
    std::function<void(const MouseManager::Result<T> &)> reportFailure(std::function<void(const T &)> ok = {})
    {
        QPointer<MousePanel> panel(this);
        auto reading = std::make_shared<std::shared_ptr<Reading>>(readingShown());
        return [panel, ok, late = m_lateRead, reading](const MouseManager::Result<T> &r) {
            reading->reset();
            if (!panel) {
                if (!r)
                    late(r.error());
                return;
            }
            if (!r) {
                emit panel->failed(r.error());
                return;
            }
            if (ok)
                ok(*r);
        };
    }
    // A button's write: `taken` runs once the mouse took the function; an
    // error or the mouse's "not taken" is told (over the page shown once the
    // panel is gone).
    std::function<void(const MouseManager::Result<bool> &)> reportKeyWrite(std::function<void()> taken)
    {
        QPointer<MousePanel> panel(this);
        return [panel, taken](const MouseManager::Result<bool> &r) {
            const QString failure = !r ? r.error() : *r ? QString() : MouseManager::refusedText();
            if (!panel) {
                tellMouseWriteFailedLate(failure);
                return;
            }
            if (!failure.isEmpty()) {
                emit panel->failed(failure);
                return;
            }
            if (taken)
                taken();
        };
    }
    // A write's completion: as reportFailure, and a refusal also runs
    // `refused` (the panel shows again what the mouse holds); once the panel
    // is gone, a failure is told over the page shown.
    template <typename T>
    std::function<void(const MouseManager::Result<T> &)> reportOr(std::function<void(const T &)> ok,
                                                                 std::function<void()> refused)
    {
        QPointer<MousePanel> panel(this);
        return [panel, ok, refused](const MouseManager::Result<T> &r) {
            if (!panel) {
                if (!r)
                    tellMouseWriteFailedLate(r.error());
                return;
            }
            if (!r) {
                if (refused)
                    refused();
                emit panel->failed(r.error());
                return;
            }
            if (ok)
                ok(*r);
        };
    }
    // "Reading…" at the panel's foot while a read of the panel is out: each
    // read's completion holds it, and it goes when the last of them ends
    // (answered, failed or timed out). It covers nothing: the user may act
    // while the reads are out.
    struct Reading;
    std::shared_ptr<Reading> readingShown();
    void showEvent(QShowEvent *event) override;
    void fail(const QString &message);
    void setUnread(bool unread);
    // False (the refusal told) while the values are not read.
    bool readFirst();
    // A passing message over the window (also kept as the last failure).
    void toast(const QString &key);
    MouseManager *m_mouse;
    QLabel *m_errorLb;

private:
    QString m_error;
    MouseLateReadTeller m_lateRead;
    bool m_unread = false;
    KTitleButton *m_readAgainBtn = nullptr;
    void placeReadAgain();
    QLabel *m_readingLb;
    std::weak_ptr<Reading> m_reading;
    void placeReading();
};

// The sensitivity tab: six DPI level cards, the caption of the current
// level and its slider, or its X and Y sliders when the level has separate
// values. The tab keeps two records, the X axis (0) and the Y axis (1),
// replaced at each load. A change waits on one 0.5 s debouncer: a card
// action or Enter is stored 0.5 s after the last one and (talking to the
// mouse) the two axis writes follow 0.5 s later; a slider move is written
// 0.5 s after the last move. Selecting a level writes it at once. The
// cards are made once; a load refreshes them. A press or a wheel turn
// outside the value fields drops what was typed without Enter.
class MouseSensitiveView : public MousePanel
{
    Q_OBJECT
public:
    static constexpr int cardCount = 6;
    static constexpr int cardWidth = 150;
    static constexpr int cardHeight = 170;
    static constexpr int cardSpacing = 16;
    // The delayed steps: a card action, the sliders' positions.
    static constexpr int stepDelayMs = 100;

    explicit MouseSensitiveView(MouseManager *mouse, QWidget *parent = nullptr);
    ~MouseSensitiveView() override;
    void load() override { loadDPIData(); }
    void refreshUI() override;

    void loadDPIData();
    // Stores the records into the profile, or has them written to the mouse.
    void saveDPIData();
    // A change still waiting for its debounce is stored or written now (the
    // tab hidden or the page left); the waiting debounce then finds nothing.
    void flushUnsaved();
    void writeXYAxisDPI();
    // Fills the cards from the records and selects the current level.
    void reloadLevelViews();
    void setXYMode(KMouseLevelView *card, bool enabled, bool separate);
    // A card's report: (its on/off state, its X-Y switch, a press on it).
    void levelActionRequested(KMouseLevelView *card, bool enabled, bool separate, bool select);
    void applyLevelAction(KMouseLevelView *card, bool enabled, bool separate, bool select);
    void setLevelEnabled(int level, bool enabled);
    // Enter in a card's combined, X or Y field: the value goes to that
    // card's level.
    void commitXYValue(KMouseLevelView *card);
    void commitXValue(KMouseLevelView *card);
    void commitYValue(KMouseLevelView *card);
    // A slider's DPI for the current level.
    void dpiSliderChanged(double dpi);
    void xSliderChanged(double dpi);
    void ySliderChanged(double dpi);
    // The caption for `level` (from 1) and the combined or the two sliders.
    void showSliders(bool separate, int level);
    static double sliderPosition(int dpi) { return MousePageRules::dpiToPosition(dpi); }

    // The user's actions on card `index`: a press on it, its on/off box,
    // its X-Y switch.
    void selectCard(int index);
    void setCardEnabled(int index, bool on);
    void setCardSeparate(int index, bool separate);

    int selected() const { return currentLevelNum; }
    const QList<XYDPIData> &records() const { return dpiDataList; }
    bool slidersSeparate() const;

    QLabel *titleLb;
    QLabel *titleDetailLb;
    KMouseSlider *kDPISlider;
    KMouseSlider *kSlider1;
    KMouseSlider *kSlider2;
    QList<KMouseLevelView *> levelViews;
    int currentLevelNum = 0;

    static QString keepOneText() { return QStringLiteral("请至少保留一个灵敏度配置"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Field { combined, x, y };
    void commitValue(KMouseLevelView *card, Field field);
    void sliderChanged(Field field, double dpi);
    bool holdsLevel(int level, Field field) const;
    static KInputButton *fieldOf(KMouseLevelView *card, Field field);
    // Puts `dpi` into the records at `level` (false when they lack it).
    bool store(int level, Field field, int dpi);
    void debounceSave();
    void showStoredValues();
    bool isValueField(const QPoint &globalPos) const;
    void delayed(std::function<void()> step);
    void recordArrived(quint64 load, const XYAxisDPIConfig &axis);

    QList<XYDPIData> dpiDataList;
    std::array<std::optional<XYDPIData>, 2> m_arriving;
    quint64 m_load = 0;
    Debouncer debouncer;
    bool m_separateShown = false;
    // Set while the records hold a change not yet stored or written, to
    // the mode it was made in: a load then keeps them.
    std::optional<bool> m_unsavedIn;
};

// Report rate, lift-off distance, wheel direction and wheel speed.
class MousePropertyPanel : public MousePanel
{
    Q_OBJECT
public:
    // The wheel-speed track's width (15 ticks, 10 apart).
    static constexpr int speedWidth = 140;

    explicit MousePropertyPanel(MouseManager *mouse, QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    void pickRate(int index);
    void pickLiftOff(int distance);  // 1 or 2
    void pickDirection(int direction); // 0 standard, 1 natural
    void pickSpeed(int speed);
    void pickSpeedAt(double x) ;

    QList<MouseNumView *> rateCells;
    MouseNumView *lift1;
    MouseNumView *lift2;
    MouseNumView *standardBtn;
    MouseNumView *naturalBtn;
    CustomSpeedSliderView *speedRow;

private:
    // The values the mouse holds (-1 while not known): as read, then as
    // each write was taken. A write the mouse does not take puts the shown
    // value back to the held one, not to one an earlier, unanswered write
    // showed.
    // The values as the mouse holds them: as read, then as each write was
    // taken (-1 until known).
    struct Held {
        int rate = -1;
        int lod = -1;
        int direction = -1;
        int speed = -1;
    } m_held;
    // The rows the user changed since their reads went out: a read's late
    // answer is kept as what the mouse held, and shown only on a row left
    // as it was.
    enum Row { RateRow, LiftRow, DirectionRow, SpeedRow };
    ChangedSinceRead m_changed;
    // A write's completion: taken, the value becomes the held one; refused,
    // the row shows the held value again and the failure is told (over the
    // page shown when the panel is gone). Unanswered, the mouse's manager
    // read the setting back: `readBack` takes what it holds, or marks the
    // row unknown when that read went unanswered too.
    template <typename T>
    std::function<void(const MouseManager::Result<T> &)> heldOr(int Held::*field, int value)
    {
        QPointer<MousePropertyPanel> panel(this);
        return [panel, field, value](const MouseManager::Result<T> &r) {
            if (!panel) {
                if (!r)
                    tellMouseWriteFailedLate(r.error());
                return;
            }
            if (r) {
                panel->m_held.*field = value;
                panel->setKnown(field, true);
                return;
            }
            const int held = panel->m_held.*field;
            if (held >= 0)
                panel->showHeld(field);
            emit panel->failed(r.error());
        };
    }
    MouseManager::ReadBack<int> readBack(int Held::*field);
    void showHeld(int Held::*field);
    // Whether the row of `field` shows a value the mouse was read to hold:
    // unknown, it marks none and its label says so.
    void setKnown(int Held::*field, bool known);
    QList<int Held::*> m_unknown;

public:
    // Whether row `row` (0 the report rate, 1 the lift-off distance, 2 the
    // wheel direction, 3 the wheel speed) says its value is unknown.
    bool showsUnknown(int row) const;
    static QString unknownText() { return QStringLiteral("（未知）"); }

public:

private:
    void showRates(const QList<quint16> &rates, int current);
    void showValues(int lod, int direction, int speed);

    QLabel *m_rateLb;
    QLabel *m_liftLb;
    QLabel *m_directionLb;
    QLabel *m_speedLb;
    QWidget *m_rateRow;
};

// The mouse picture with a labelled key per button, the left-hand switch
// and a panel to the left; the button and macro tabs are built on it. The
// keys come from the shared key layout (MouseKeyLayout.h); a table of the
// mouse's functions labels them ("M1"... for macros) and marks every
// customised button. The content scrolls in a small window.
class MouseKeyPicturePanel : public MousePanel
{
    Q_OBJECT
public:
    MouseKeyPicturePanel(MouseManager *mouse, bool macroMode, QWidget *parent = nullptr);
    ~MouseKeyPicturePanel() override;

    // The picture of an edition (1 Saveth, 3 Umbrik, 7 Lumen, else Mirel).
    static QString pictureFor(int deviceType);

    // Clicks the key at `position` as the user would.
    void pickKey(int position);
    MouseBtnView *key(int position) const;
    KMouseLineView *line(int position) const;
    bool isMarked(int position) const;
    bool leftHanded() const { return m_left; }
    int currentKeyIndex() const { return m_current; }
    const QStringList &contents() const { return m_contents; }
    const QList<MouseFunctionKeyModel> &table() const { return m_table; }

    QWidget *content;
    KImageView *keyImg;
    QPushButton *handBtn;
    QWidget *leftView;
    QLabel *titleLb;
    MouseKeyLayoutManager layoutManager;

protected:
    // Labels and marks from `table` (the mouse's when `fromMouse`).
    virtual void showTable(const QList<MouseFunctionKeyModel> &table, bool fromMouse);
    // The keys' titles again in the language now chosen, from the table
    // shown (marks and the mouse's macros stay).
    void relabelKeys();
    void rebuildKeys();
    void refreshKeyStyles();
    // A key was picked (its look already shows it).
    virtual void keyPicked(MouseBtnView *key) = 0;
    virtual void layoutLeftPanel() {}
    void setLeftHandedShown(bool left);
    void resizeEvent(QResizeEvent *event) override;

    QStringList m_contents;
    QList<int> m_marked;
    QList<MouseFunctionKeyModel> m_table;
    QList<MouseFunctionKeyModel> m_macros;
    int m_current = 10;
    bool m_left = false;

private:
    void placeContent();
    QScrollArea *m_scroll;
    const bool m_macroMode;
};

// The button tab: pick a button, then a category and a function for it,
// and save; the hand switch. The primary button keeps its function here.
class MouseButtonPanel : public MouseKeyPicturePanel
{
    Q_OBJECT
public:
    explicit MouseButtonPanel(MouseManager *mouse, QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    // Gives the button at `position` (1-6) the function `raw` and saves it.
    void assign(int position, quint32 raw);
    void restoreDefault(int position);
    void setLeftHanded(bool left);
    // The pickers as the user works them.
    void pickCategory(quint64 category);
    void pickFunction(quint32 raw);
    void save();
    void cancelSelection();

    QComboBox *categoryPicker;
    QComboBox *functionPicker;
    QPushButton *sureBtn;
    QPushButton *cancleBtn;
    quint32 pendingFunction() const { return m_change; }

protected:
    void keyPicked(MouseBtnView *key) override;
    void layoutLeftPanel() override;

private:
    void updatePickerVisibility();
    void fillFunctions(quint64 category, const QString &shown);
    void updateSaveButton();
    int hardwareIndexOf(int position) const;
    quint32 m_change = 0;
    bool m_filling = false;
};

// The macro tab: the mouse macros of the store (bound to the picked button
// first), each read back from the buttons that run one; a row menu to
// enable or remove a macro on the picked side button, rename, copy and
// delete it; "新建宏" and a row's name open the owner's editor.
class MouseMacroPanel : public MouseKeyPicturePanel
{
    Q_OBJECT
public:
    static constexpr int readGapMs = 100;
    static constexpr int renameGapMs = 800;
    // The re-read after the last write of a rename has ended.
    static constexpr int renameResyncAfterMs = 500;
    static constexpr int resyncAfterMs = 1300;
    static constexpr int repickAfterMs = 500;
    static constexpr int deleteResyncAfterMs = 1000;
    static constexpr int menuRowHeight = 51;

    explicit MouseMacroPanel(MouseManager *mouse, QWidget *parent = nullptr);
    ~MouseMacroPanel() override;
    void load() override;
    void refreshUI() override;

    // The labels of the macro keys ("M1"...), in table order.
    QStringList labels() const;
    // The list's macros in its order.
    QList<MacroDataModel> rows() const;
    // The row menu for `row`, as a press on its "..." at offset `offsetY`.
    void showRowMenu(int row, double offsetY = 0);
    void chooseMenuItem(int row, int item);
    // The four actions.
    void enableOrRemove(int row);
    // Whether `m` runs on the picked button: on the mouse, by the macro's
    // own buttons; in a stored profile, by the profile's entry for the
    // button, which names its macro.
    static bool isBoundToPicked(const MacroDataModel &m);
    void renameRow(int row, const QString &name);
    // The stored profiles' macro entries naming `oldName` name `name`.
    void renameInProfiles(const QString &oldName, const QString &name);
    // The same, and the edited profile's; false when the list could not be
    // stored.
    static bool renameInStoredProfiles(const QString &oldName, const QString &name);
    void copyRow(int row);
    void deleteRow(int row);
    // Writes the edited row's macro again to the buttons that run it.
    void rewriteEdited();
    // No button picked any more.
    void cancelPick();
    // A row's name was clicked: the owner opens the editor on it.
    void editRow(int row);
    bool isReading() const { return m_readIndex >= 0; }
    static QString macroNotWrittenText();

    QPushButton *createBtn;
    MacroTableView *macroTb;
    PopTableView *popTb;
    int selectRow = 0;
    // (create, row): "新建宏" (true, 0) or a row opened for editing.
    std::function<void(bool create, int row)> handlerClickMacro;

signals:
    void macrosRead();

protected:
    void showTable(const QList<MouseFunctionKeyModel> &table, bool fromMouse) override;
    void keyPicked(MouseBtnView *key) override;
    void layoutLeftPanel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readNext();
    void reloadList();
    void resync();
    void closeMenu();
    // Hands `m`'s writes for `positions` to the mouse's macro writer
    // (`gapMs` apart, each read back), which runs them to their end if the
    // panel goes. Once they have ended, `after` hears whether every button
    // holds the macro, with the panel (null once it has gone); then a
    // failure is told once: by the panel, or over the page shown.
    // A button that does not take the macro gets back what the mouse was
    // last read to run there (with `allOrNothing`, every one of them does).
    using After = std::function<void(bool held, MouseMacroPanel *panel)>;
    void writeFor(const MacroDataModel &m, const QList<quint8> &positions, int gapMs = 0, After after = {},
                  bool allOrNothing = false);
    void giveFunction(int position, quint32 raw);
    void toast(const QString &key);

    MouseMacroReadManager *m_reader;
    // The mouse's own: its writes outlive the panel.
    MouseMacroWriter *m_writer;
    int m_readIndex = -1;
    quint64 m_readGeneration = 0;
    SchedulerTimer m_readTimer;
    // The button table and the macros (by position) last read from the
    // mouse: what a refused write puts back.
    QList<MouseFunctionKeyModel> m_heldTable;
    QMap<int, MacroDataModel> m_heldMacros;
};

// The names of the stored mouse macros, in stored order.
QStringList storedMouseMacroNames();
// A macro read back from the button at `position`, as the store keeps it.
struct MacroData;
MacroDataModel mouseMacroFromRead(const MacroData &read, int position);
