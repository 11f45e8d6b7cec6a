/*
 * Declares a panel widget that works on its own copy of a macro, held in the public value member
 * macro, and reports to its owner through std::function callbacks instead of Qt signals. load()
 * brings a macro in; onSave carries one out, while onCancel carries no data. Key capture, dragging
 * and renaming keep their own state members, which the const accessors expose without letting
 * callers change them. Operations that add actions share an optional position, so a caller can
 * leave the insertion point unspecified. The recorder, popup, dialog and drag ghost are held
 * through QPointer, so each can vanish independently of the editor.
 */
#pragma once

// The full-page editor of one QuessaMouse macro (M1-M3): the header with
// the slot and its name (renamed in place), Cancel and Done; the settings
// (the side button it is bound to, how a bound button runs it, the loop
// count of a macro run once), the toolbar (record, totals, clear), the add
// rows and the flow of the macro's actions. It edits a macro in memory and
// hands it back: it never talks to the mouse.

#include "models/quessa_mouse/QuessaMouseMacroModel.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "macro/KeyConfig.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class CommandKeyMonitor;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class KSymbolView;
class QuessaMouseBindButtonDialog;
class QuessaMouseClickableImageView;
class QuessaMouseDropdownButton;
class QuessaMouseField;
class QuessaMouseMacroDocView;
class QuessaMouseMacroDragGhostView;
class QuessaMouseMacroInputMonitor;
class QuessaMouseMiniStepper;
class QuessaMousePopupMenuView;
class QuessaMouseRowBackground;

class QuessaMouseMacroEditorView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    using Kind = QuessaMouseMacroTypeRowView::Kind;
    static const QList<QuessaMouseMacroExecution> &executions();
    static QStringList executionTitles();
    // The title is a bare pointer that owns no text, so it must point to storage that outlives the
    // list, such as a string literal.
    struct PopupItem {
        const char *title;
        MouseButtonID button;
    };
    static const QList<PopupItem> &mouseMenuItems();

    explicit QuessaMouseMacroEditorView(QWidget *parent = nullptr);
    // Must be defined where CommandKeyMonitor is a complete type: m_captureKeys is a unique_ptr to
    // a class only forward-declared here, and its deleter cannot compile against an incomplete
    // type.
    ~QuessaMouseMacroEditorView() override;

    // These callbacks are empty until the owner assigns them, and calling an empty std::function
    // throws std::bad_function_call, so test each before the call.
    std::function<void()> onCancel;
    std::function<void(const QuessaMouseMacro &)> onSave;
    std::function<void(const QString &)> onRename;

    // Writing to this member directly updates no widget, because it is plain data with no change
    // notification.
    QuessaMouseMacro macro;
    bool isLoadingContent = false;

    void load(const QuessaMouseMacro &m);
    void reloadTexts();
    void refreshTotals();
    void dismissBindDialog();
    // Ends every transient mode (recording, capture, drag, popup, renaming).
    void endTransientModes();

    // Controls (reached by tests and the page).
    QLabel *headerSlotLabel;
    // The control pointers have no default initialiser, so their values are indeterminate until
    // the constructor assigns them; nothing may read one earlier.
    QLabel *headerNameLabel;
    QLineEdit *headerNameField;
    QuessaMouseClickableImageView *headerWrench;
    QLabel *headerSubtitle;
    QPushButton *cancelButton;
    QPushButton *doneButton;
    QuessaMousePanelView *leftPanel;
    QLabel *bindLabel;
    QuessaMouseDropdownButton *bindDropdown;
    QLabel *executionLabel;
    KSymbolView *execHelpIcon;
    QuessaMouseDropdownButton *executionDropdown;
    QLabel *loopTitle;
    QuessaMouseRowBackground *loopRow;
    QuessaMouseField *loopField;
    QuessaMouseMiniStepper *loopStepper;
    QuessaMousePanelView *toolbarPanel;
    QPushButton *recordButton;
    QLabel *totalLabel;
    QLabel *durationLabel;
    QPushButton *clearButton;
    QuessaMousePanelView *typePanel;
    QLabel *typeTitle;
    QList<QuessaMouseMacroTypeRowView *> typeRows;
    QuessaMousePanelView *actionPanel;
    QScrollArea *actionScroll;
    QuessaMouseMacroDocView *actionDoc;
    QWidget *emptyHintBox;
    QLabel *emptyHint;

    // Transient state.
    QuessaMouseMacroInputMonitor *recorder() const;
    // Can be null at any time, since the QPointer behind it clears itself when the popup is
    // destroyed; check the result on each use.
    QuessaMousePopupMenuView *activePopup() const;
    QuessaMouseBindButtonDialog *bindDialog() const;
    bool isCapturingKey() const { return m_capturing; }
    // An empty result does not prove that capture is off, because startKeyCapture() also accepts
    // no position. Ask isCapturingKey() for that, and do not treat empty as 0, which is a real
    // index.
    std::optional<int> captureInsertIndex() const { return m_captureIndex; }
    bool isRenaming() const { return m_renaming; }
    std::optional<Kind> dragKind() const { return m_dragKind; }
    QuessaMouseMacroDragGhostView *dragGhost() const;
    // QSet iterates in no fixed order, so a title naming several buttons needs an explicit order
    // to stay the same between calls.
    static QString bindTitle(const QSet<MouseButtonID> &buttons);

    // The editing operations.
    void addAction(Kind kind, std::optional<int> position, std::optional<QPoint> point, bool anchored);
    void beginDrag(Kind kind, QPoint windowPoint);
    void updateDrag(QPoint windowPoint);
    void endDrag(Kind kind, QPoint windowPoint);
    void startKeyCapture(std::optional<int> position);
    void cancelKeyCapture();
    void captureKeyChanged(std::optional<KeyConfig> key, bool pressed);
    void showMouseMenu(std::optional<int> position, std::optional<QPoint> point, bool anchored);
    void insertMouseClick(int item, std::optional<int> position);
    void recordTapped();
    void startRecording();
    void stopRecording();
    void recordedEvent(const QuessaMouseMacroAction &action, int delayMs);
    bool shouldIgnoreEvent(const QEvent *event) const;
    void deleteActionGroup(int index);
    void clearTapped();
    void showBindDialog();
    void showExecutionMenu();
    void executionSelected(int index);
    void loopEdited();
    void loopStepperChanged();
    void renameIconClicked();
    void beginRename();
    void commitRename();
    void closeNameEditor();
    void applyName(const QString &text);
    void cancelTapped();
    void doneTapped();
    void dismissPopup();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Returning true stops the watched object from receiving the event; returning false lets it
    // through.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildLayout();
    void layoutViews();
    void updateHeader();
    void updateBindTitle();
    void updateLoopVisibility();
    void reloadActions();
    void updateRecordButton(bool isRecording);
    void setTypeRowsEnabled(bool enabled);
    void endDragFeedback();
    void installRecorderFilter();
    void insertActions(QList<QuessaMouseMacroAction> actions, std::optional<int> position);
    void commitCapturedKey(quint8 code, const QString &name, int durationMs);
    void setLoop(int value);

    QPointer<QuessaMouseMacroInputMonitor> m_recorder;
    std::unique_ptr<CommandKeyMonitor> m_captureKeys;
    bool m_escapeWatched = false;
    QPointer<QuessaMousePopupMenuView> m_popup;
    QPointer<QuessaMouseBindButtonDialog> m_bindDialog;
    bool m_capturing = false;
    std::optional<int> m_captureIndex;
    // Holds the code and name that commitCapturedKey() takes, but with the moment of the press,
    // since a duration is known only once the key is released.
    struct PendingKey {
        quint8 code;
        QString name;
        qint64 pressedAt;
    };
    std::optional<PendingKey> m_pendingKey;
    std::optional<Kind> m_dragKind;
    QPointer<QuessaMouseMacroDragGhostView> m_ghost;
    // 0 is both the initial value and a valid index, so only m_dragKind tells whether a drag is
    // running.
    int m_dragInsertIndex = 0;
    bool m_renaming = false;
    // Starts far in the past so that no rename seems to have just ended: at clock reading 50 the
    // gap is 1000050, whereas a start of 0 would give 50.
    qint64 m_lastRenameEnd = -1000000;
    // A number can tell one capture from the next, which the m_capturing flag cannot do when a
    // capture ends and another begins.
    quint64 m_captureRun = 0;
};
