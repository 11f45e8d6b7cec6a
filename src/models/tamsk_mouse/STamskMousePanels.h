#pragma once

#include <memory>

// The three panels of the Tamsk mouse's function page. Each is built once
// and shows the profile being edited (currentTamskMouseStruct()) as it
// appears, never from painting. Every action reads KSaveKeyData's
// `isNeedSync` afresh: set (the mouse's own profile), the field is written
// into the mouse's block and, once written, into the record; clear (a
// stored profile), only the record changes and the profile page stores it
// when the function page closes. A write that is refused or fails shows a
// message and leaves the record and the panel as they were before it.

#include "device/KeyboardMapping.h"
#include "kit/BaseButton.h"
#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseKeyLayout.h"
#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MouseSliders.h"
#include "models/tamsk_mouse/TamskMouseRecords.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class CustomSwitchView;
class PavlinKBDevice;
class KImageView;
class KMouseLineView;
class KSelectButton;
class KTitleButton;
class QLabel;
class SelectTableView;

// Writes fields of the mouse's block one at a time, in the order asked. A
// write asked for while one runs waits; a later write of the same field
// replaces a waiting one (the last value wins) and both callers hear how
// the write of the last value ended. The writer, not the page that asked,
// holds every write to its end: a page may go while its write runs and
// hears of the end only while it lives. The writer also keeps the block as
// the mouse holds it (as read, then as each write was taken), so that a
// refusal puts back the mouse's value whichever page is shown. Each mouse
// has its own writer (two mice side by side never wait for each other's
// writes), kept with the mouse's queues in its reply hub, and its writes go
// to that mouse, on its line, whichever is shown when they go out.
//
// A write the mouse did not answer may have been taken: the block is read
// back (on the mouse's line) and the write counts as taken when the mouse
// holds its bytes, as refused when it holds others (the block read is what
// it holds); when that read fails too, what the mouse holds is not known
// (heldKnown() false) until a read of the block succeeds. GUI thread.
class STamskMouseFieldWriter : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    // The writer of the mouse spoken to: inside the work of a mouse's line
    // (a write's end among them) that mouse's, else the shown mouse's; with
    // no mouse there, the last mouse's, or one of its own (either fails
    // every write as no mouse). A page takes it when the user's step asks
    // for a write, and the write's end speaks to that writer.
    static STamskMouseFieldWriter &ofMouse();
    // The writer of `mouse` (none, or gone: as ofMouse() with no mouse).
    static STamskMouseFieldWriter &of(PavlinKBDevice *mouse);
    void write(const QByteArray &bytes, int offset, Done done);
    bool isIdle() const { return !m_running && m_waiting.isEmpty(); }
    // Runs `then` once every write asked for so far has ended (at once
    // when none is out or waiting, and when the writer goes first).
    void whenIdle(std::function<void()> then);
    // The block as the mouse holds it: set from a read of the mouse (or,
    // with no write out, from the record a page shows), then moved on by
    // each write the mouse took.
    void noteHeld(const STamskMouseStruct &held)
    {
        m_held = held;
        m_heldKnown = true;
    }
    const STamskMouseStruct &held() const { return m_held; }
    // False after a write whose outcome is unknown (no answer, and the
    // block could not be read back): held() is what the mouse held before.
    bool heldKnown() const { return m_heldKnown; }
    // The profile this mouse's pages edit (currentTamskMouseStruct()): the
    // end of one mouse's write never changes what another's page shows or
    // writes next.
    STamskMouseStruct &record() { return m_record; }
    // The mouse its writes go to (null: none, or it has gone).
    PavlinKBDevice *mouse() const { return m_mouse.data(); }

private:
    explicit STamskMouseFieldWriter(QObject *owner = nullptr) : QObject(owner) {}
    ~STamskMouseFieldWriter() override;
    struct Pending {
        QByteArray bytes;
        int offset = 0;
        QList<Done> done;
    };
    void startNext();
    // The write `next` had no answer: the block read back decides.
    void readBack(const Pending &next, const std::function<void(bool ok)> &finish);
    // The mouse its writes go to (unset: the one without a mouse).
    QPointer<PavlinKBDevice> m_mouse;
    void taken(const QByteArray &bytes, int offset);
    bool m_running = false;
    QList<Pending> m_waiting;
    QList<std::function<void()>> m_whenIdle;
    STamskMouseStruct m_held;
    bool m_heldKnown = true;
    STamskMouseStruct m_record = STamskMouseStruct::defaultConfig();
};

// Base of the panels: the failure message and relabelling.
class STamskMousePanel : public QWidget
{
    Q_OBJECT
public:
    explicit STamskMousePanel(QWidget *parent = nullptr);
    static bool talksToMouse();
    virtual void load() = 0;
    virtual void refreshUI() = 0;
    // The last failure shown ("" when none).
    QString lastError() const { return m_error; }
    static QString writeFailedText() { return QStringLiteral("设置未能写入鼠标，已恢复原值"); }
    static QString unknownText() { return QStringLiteral("鼠标没有响应，它保存的值未知"); }
    static QString readAgainText() { return QStringLiteral("重新读取"); }
    // Shown while what the mouse holds is not known (a write it did not
    // answer, nor the read after it): says so and offers "Read again",
    // until a read of the mouse succeeds.
    QWidget *unknownNotice() const { return m_notice; }
    QWidget *readAgainButton() const;
    // Reads the mouse's block: its record and the panel take it.
    void readAgain();
    // A write neither answered nor read back: what the mouse holds is not
    // known.
    static QString noAnswerText() { return QStringLiteral("鼠标没有响应，无法确定设置是否已写入"); }

signals:
    void failed(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void fail(const QString &message);
    // A write of `writer`'s mouse failed: told, and the notice shown while
    // what the mouse holds is not known.
    void writeFailed(const QPointer<STamskMouseFieldWriter> &writer);
    void toast(const QString &message);

private:
    void showNotice(bool unknown);

    QString m_error;
    QString m_language;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeLb = nullptr;
    KTitleButton *m_readAgain = nullptr;
};

// --- Buttons ---------------------------------------------------------------------------

// One of the Tamsk mouse's three buttons beside the picture (its
// `position`: 0 primary, 1 secondary, 2 middle): the mouse pages' key view.
class STamskMouseBtnView : public MouseBtnView
{
    Q_OBJECT
public:
    explicit STamskMouseBtnView(QWidget *parent = nullptr) : MouseBtnView(parent) {}
};

// The mouse pages' key layout declared for the Tamsk mouse: three buttons,
// the primary and secondary at row 18 (left and right of the picture,
// swapped for the left hand), the middle at row 57 on the left. Its lines
// take no clicks.
class STamskMouseKeyLayoutManager : public MouseKeyLayoutManager
{
public:
    STamskMouseKeyLayoutManager() : MouseKeyLayoutManager(declaration()) {}
    static MouseKeyLayoutDeclaration declaration();
};

// The button tab: the picture with its three labelled buttons, the
// left-hand switch, and the editor (category, function, Save, Cancel).
class STamskKeyView : public STamskMousePanel
{
    Q_OBJECT
public:
    explicit STamskKeyView(QWidget *parent = nullptr);

    void load() override;
    void refreshUI() override;

    // Recomputes the titles from the record and lays the buttons out again.
    void reloadKeys();
    void selectKey(MouseBtnView *key, KMouseLineView *line);
    void deselectAllKeys();
    void showCategoryList();
    void showFunctionList();
    void chooseListRow(int row);
    void setHandMode(bool isLeft);
    void saveAssignment();
    void cancelEditing();

    QStringList contents;
    int handMode = 1;
    int currentKeyIndex = 10;
    bool isSelectOne = true;
    QList<MouseBtnView *> mouseKeyArrs;
    QList<KMouseLineView *> mouseLineArrs;
    STamskMouseKeyLayoutManager layoutManager;

    QLabel *titleLb;
    KSelectButton *firstBtn;
    KSelectButton *secondBtn;
    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    SelectTableView *selectTb;
    CustomSwitchView *leftModeView;
    KImageView *keyImg;
    QWidget *leftView;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanel();
    void updateLeftPanel();
    void showDropDown(KSelectButton *anchor, const QStringList &items);
    void closeList();
    void updateSaveVisibility();
    QString firstText() const;
    QString secondText() const;
    void setFirstText(const QString &text);
    void setSecondText(const QString &text);

    QString m_firstText;
    QString m_secondText;
    bool m_laidOut = false;
};

// --- Sensitivity -------------------------------------------------------------------------

// The mouse pages' DPI slider on the Tamsk sensor's scale (50 ... 12000):
// its value runs 0-1, the first two thirds covering 50-4000 and the last
// third 4000-12000; the user's moves report the DPI (a step of 50).
class KTamskMouseSlider : public KMouseSlider
{
    Q_OBJECT
public:
    static const MousePageRules::DpiScale &tamskScale();
    explicit KTamskMouseSlider(QWidget *parent = nullptr);
    // As the user moves it to `position`: the knob goes there and the DPI
    // is reported.
    void moveTo(double position);
};

// The Tamsk mouse's DPI level row is the mouse pages' level card.
using KTamskMouseLevelView = KMouseLevelView;

// The sensitivity tab: a row per DPI level, the current one marked; the
// slider and each row's field set the current level's DPI.
class STamskSensetiveView : public STamskMousePanel
{
    Q_OBJECT
public:
    static constexpr int rowWidth = 150;
    static constexpr int rowHeight = 170;
    static constexpr int rowSpacing = 16;

    explicit STamskSensetiveView(QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    void levelClicked(bool isOn, bool isSelection, int index);
    void enterPressed(KTamskMouseLevelView *row);
    void sliderChanged(double dpi);
    void setLevelDPI(int index, int dpi);

    static QString keepOneText() { return QStringLiteral("请至少保留一个灵敏度配置"); }

    int currentLevelNum = 0;
    QList<KTamskMouseLevelView *> levelViews;
    KTamskMouseSlider *kDPISlider;
    QLabel *titleLb;
    QLabel *titleDetailLb;
    QWidget *rightView;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadLevels();
    void refreshSelection();
    void applyLevelChange(KTamskMouseLevelView *row, bool isOn, bool isSelection);
    // `told`, shared by the writes of one step, makes their failure told
    // once. Each write goes through `writer`, the writer of the mouse the
    // step spoke to, and its end changes that mouse's record alone.
    void writeIndex(const QPointer<STamskMouseFieldWriter> &writer, quint8 index, std::shared_ptr<bool> told = {});
    // Writes the working record's levels; the writer's held block takes
    // them once the mouse has, and a refusal puts the record's levels and
    // the panel back at what the mouse holds (not at a value an earlier, unconfirmed
    // write had set), with or without the panel.
    void writeLevels(const QPointer<STamskMouseFieldWriter> &writer, std::shared_ptr<bool> told = {});
    void showHeld();
    void layoutRows();
    // The record's levels (dpiConfig) or its current level (dpiIndex) back
    // at what the mouse holds.
    static void restoreHeldLevels(const QPointer<STamskMouseFieldWriter> &writer, STamskMouseStruct::Field field);
    // Once the last write has ended, the record (and `panel`, when there)
    // take the levels and current level the mouse holds.
    static void settleOnHeld(const QPointer<STamskMouseFieldWriter> &writer, const QPointer<STamskSensetiveView> &panel);

    static constexpr int kSliderHeight = 56;
    int m_rowsTop = 50;
};

// --- Properties --------------------------------------------------------------------------

// The properties tab: report rate (250 / 500 / 1000 Hz), wheel direction
// ("标准" / "自然") and wheel speed (0-14).
class STamskPropertyView : public STamskMousePanel
{
    Q_OBJECT
public:
    explicit STamskPropertyView(QWidget *parent = nullptr);
    void load() override;
    void refreshUI() override;

    void setReportRate(int index);
    void setWheelDirection(int index);
    void setWheelSpeed(int speed);

    QList<MouseNumView *> selectMouseView;
    QList<MouseNumView *> selectRollView;
    CustomSpeedSliderView *speedView;
    QWidget *hzBgView;
    QWidget *rollBgView;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showValues();
    void select(const QList<MouseNumView *> &cells, int index);

    QLabel *m_reportBackLb;
    KImageView *m_warnImg;
    QLabel *m_reportDetailLb;
    QLabel *m_rollDirectionLb;
};
