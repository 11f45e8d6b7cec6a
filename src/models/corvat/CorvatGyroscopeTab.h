#pragma once

#include "models/corvat/CorvatChooseKeyView.h"
#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/EditedSlotOwner.h"
#include "gamepad/LightThemes.h"
#include "gamepad/views/FunctionTabPage.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class ControllerFieldWriter;
class KSelectButton;
class KeyImageView;
class LightTextAndSelectView;
class LightTextAndSliderView;
class QLabel;
class SelectTableView;
class UnknownValueNote;

// The Corvat function page's motion tab: what the controller's motion
// sensor drives (off, the right stick or the left stick), how its key
// switches it on (hold, or press to toggle), which key that is (picked in
// the Corvat key picker), its sensitivity (1-10) and its dead-zone
// compensation (1-100).
//
// Every change edits the page's copy of the slot's 12-byte motion record.
// While KSaveKeyData::isNeedSync is set (the live slot is edited) the copy
// is written into the current slot's motion field through the field
// writer, at most once per 0.3 s: a change that comes sooner is written
// when the interval has passed, so the controller always ends with the
// latest record. The write goes to the controller alone: a keyboard
// plugged beside it is not the page's to speak to, and is sent nothing.
// Once the controller has
// acknowledged the record the record written (not a later edit) becomes
// the slot record in memory, and the save command follows. A failed write
// or save is shown and leaves memory as it was. With isNeedSync clear (a
// stored profile is edited) nothing is sent and every change goes straight
// into the slot record in memory. GUI thread only.
//
// Another controller family hosts the same tab with its own GyroPageProfile
// (where its motion record lies, whether a save follows).
class CorvatGyroscopeTab : public FunctionTabPage
{
    Q_OBJECT
public:
    // What the tab needs of one controller family.
    struct GyroPageProfile {
        // The current slot record's motion record in memory.
        SixAxisParamsRecord &(*record)() = nullptr;
        // Where the motion record of `slot` lies in the configuration block.
        std::optional<quint32> (*fieldOffset)(int slot) = nullptr;
        // The totalLen of the pieces; nothing: the record's length.
        std::optional<quint32> totalLen;
        // The save command follows an acknowledged write.
        bool saves = true;
        // Whose slot the record holds (none: the tab's own).
        EditedSlotOwner &(*owner)() = nullptr;

        // Set for each write as it is asked for: the controller it goes to
        // (`addressed`: the tab was made for one, which may have gone since),
        // its slot and platform then, and the record as it was.
        ControllerMacroLayout::Target to = {};
        std::weak_ptr<GamepadDevice> device = {};
        bool addressed = false;
        SixAxisParamsRecord heldWhenAsked = {};
        // Whether the record still holds the slot the write goes to, on its
        // controller: only then does the write's end go into it.
        bool holdsRecord() const;
        // The record takes `r` while it holds that slot.
        void intoRecord(const SixAxisParamsRecord &r) const;

        static GyroPageProfile corvat();
    };

    explicit CorvatGyroscopeTab(QWidget *parent = nullptr);
    CorvatGyroscopeTab(const GyroPageProfile &profile, QWidget *parent);
    ~CorvatGyroscopeTab() override;

    static constexpr int throttleMs = 300;
    // A motion write goes out this long after its turn comes.
    static constexpr int writeLeadMs = 150;
    static constexpr int saveDelayMs = 100;
    static constexpr quint32 activeFlag = 0x20200911;

    void tabShown() override;
    void tabHidden() override;
    void refreshFromModel() override;
    void flushPending() override;

    // The user's choices, as the controls report them.
    // 0 off, 1 right stick, 2 left stick.
    void chooseMapping(int index);
    // 0 hold to enable, 1 press to enable and again to disable.
    void chooseTriggerMode(int index);
    void chooseKey(CorvatKeyType key);
    // Slider positions 0...1.
    void setSensitivity(double v);
    void setDeadZone(double v);
    // Opens the key picker over the page's window content.
    void openKeyPicker();
    void openMappingList();
    void openTriggerModeList();
    void closeLists();

    // The slider positions as record values: sensitivity 1-10, dead zone
    // 1-100 (truncated).
    static quint8 sensitivityValue(double v);
    static quint8 deadZoneValue(double v);
    // The key bit a picked key enables the motion control with (0 for the
    // keys without a button bit).
    static quint32 keyBit(CorvatKeyType key);
    // The first key (catalogue order) whose bit is `bits`.
    static std::optional<CorvatKeyType> keyOfBit(quint32 bits);

    // What the page shows and edits.
    const SixAxisParamsRecord &record() const { return m_sixAxis; }
    bool isWriting() const { return *m_writesOut > 0; }
    bool hasPendingWrite() const { return m_dirty; }
    KSelectButton *mappingButton() const;
    KSelectButton *triggerModeButton() const;
    SelectTableView *mappingList() const { return m_mappingList; }
    SelectTableView *triggerModeList() const { return m_triggerModeList; }
    KeyImageView *keyPicture() const { return m_keyBtn; }
    LightTextAndSliderView *sensitivityRow() const { return m_sensitivityView; }
    LightTextAndSliderView *deadZoneRow() const { return m_deadView; }
    QWidget *activationPanel() const { return m_centerView; }
    // The effect row's title (its string-table key).
    QString mappingTitle() const { return m_mappingTitle; }
    QWidget *tuningPanel() const { return m_rightView; }
    CorvatChooseKeyView *picker() const { return m_picker; }

signals:
    // Shown to the user (already localised).
    void messageShown(const QString &text);
    // A write ended: the record saved on the controller, or a failure.
    void writeEnded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUI();
    // Sets the tab's texts in the language shown (again on every change).
    void relabel();
    // The choice buttons' titles (string keys, kept for a language change).
    void showMappingTitle(const QString &key);
    void showTriggerModeTitle(const QString &key);
    void layoutPanels();
    void load();
    void showRecord();
    void showKey(std::optional<CorvatKeyType> key);
    void changed();
    void scheduleWrite();
    void startWrite();
    // A write of `written` ended; failed, a change made since it was asked
    // for stays over what the controller holds.
    void finishWrite(bool ok, const QString &error, const SixAxisParamsRecord &written);
    // The page's record after a failed write of `written`: the fields
    // changed since then as the page has them, the others as the
    // controller holds them.
    void keepLaterChanges(const SixAxisParamsRecord &written);
    bool syncing() const;

    GyroPageProfile m_profile;
    SixAxisParamsRecord m_sixAxis;
    QStringList m_mappingModes;
    QStringList m_triggerModes;
    QString m_mappingTitle = QStringLiteral("请选择");
    QString m_triggerModeTitle = QStringLiteral("请选择");

    QWidget *m_leftView;
    QWidget *m_centerView;
    QWidget *m_rightView;
    LightTextAndSelectView *m_effectView;
    LightTextAndSelectView *m_openWayView;
    QLabel *m_openLb;
    KeyImageView *m_keyBtn;
    LightTextAndSliderView *m_sensitivityView;
    LightTextAndSliderView *m_deadView;
    SelectTableView *m_mappingList;
    SelectTableView *m_triggerModeList;
    QPointer<CorvatChooseKeyView> m_picker;

    // A writer whose requests go to `controller` (none: the one connected
    // at its first request).
    static ControllerFieldWriter *motionWriter(const std::shared_ptr<GamepadDevice> &controller);
    // The controller whose card is shown as the tab is made: the tab's.
    static std::shared_ptr<GamepadDevice> shownController();
    // A write of the change the user made last: to the tab's controller, on
    // the slot and platform the change was made on.
    GyroPageProfile asked() const;
    // The effect row's title (its string-table key) for `record`.
    static QString mappingTitleOf(const SixAxisParamsRecord &record);
    // Runs one motion write (the record, then the save) to its
    // end over `writer`, whether or not a tab still watches, once the
    // controller's writes asked for before it have ended; `done` hears how
    // it ended.
    static void runWrite(ControllerFieldWriter *writer, const GyroPageProfile &profile,
                         const SixAxisParamsRecord &written, std::function<void(bool, const QString &)> done);
    // The write itself, once the controller's line has given it its turn.
    static void runWriteInTurn(ControllerFieldWriter *writer, const GyroPageProfile &profile,
                               const SixAxisParamsRecord &written, std::function<void(bool, const QString &)> done);
    // Reads the motion record of `slot` from the controller over `writer`
    // (its block read at the record's offset for `platform`); `done` hears
    // it, or nothing when the read failed.
    static void readMotion(ControllerFieldWriter *writer, const GyroPageProfile &profile, int slot, int platform,
                           std::function<void(std::optional<SixAxisParamsRecord>)> done);
    // The note's read again: the record read from the controller in its
    // turn, shown; `ended` hears once it has ended.
    void readAgain(std::function<void()> ended);
    // A change the tab leaves behind as it goes: written after the writes
    // out, over the writer counted by `out`.
    static void runLeftWrite(ControllerFieldWriter *writer, const GyroPageProfile &profile,
                             const SixAxisParamsRecord &written, const std::shared_ptr<int> &out);
    // A write of the tab ended: the tab hears it while it lives; else the
    // last one to end lets its writer go.
    static void writeEnded(const QPointer<CorvatGyroscopeTab> &self, const QPointer<ControllerFieldWriter> &writer,
                           const std::shared_ptr<int> &out, const SixAxisParamsRecord &written, bool ok,
                           const QString &error);

    // The tab's controller, taken as it is made: its writes and reads go
    // there whatever card is shown when their turn comes.
    std::weak_ptr<GamepadDevice> m_controller;
    bool m_hasController = false;
    // The slot and platform of the page as the user made the change still
    // to be written (it may wait for the write out, or for its pause).
    ControllerMacroLayout::Target m_askedTo = {};
    // The controller's, not the tab's: held by the write session, it
    // outlives the tab until its writes have ended.
    QPointer<ControllerFieldWriter> m_writer;
    // The tab's writes on their way (out or in the controller's line),
    // counted with its writer, which outlives the tab.
    std::shared_ptr<int> m_writesOut = std::make_shared<int>(0);
    Scheduler::TaskId m_pendingTask = 0;
    std::optional<qint64> m_lastWrite;
    bool m_dirty = false;
    // What the controller holds of the motion record is not known: a write
    // and the read after it went unanswered (until a read or a write
    // succeeds).
    bool m_unknown = false;
    UnknownValueNote *m_unknownNote = nullptr;
};
