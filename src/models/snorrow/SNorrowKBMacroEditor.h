#pragma once

#include "macro/MacroDataModel.h"
#include "macro/MacroEditorBase.h"
#include "models/snorrow/SNorrowKBPages.h"

#include <QPointer>
#include <functional>

// The keyboard editions (keyboard/KeyboardEdition.h).
enum class PavlinType : int;

class CountTableView;
class KImageView;
class KRecordButton;
class KSelectButton;

// How a macro runs on the keyboard, as the editor edits it: the execution
// mode (0 to 3), the repeat count as text ("0": endless) and the pause
// between two repetitions in milliseconds as text.
struct MacroBasicInfo {
    qint64 macroRepeatType = 0;
    QString countForloop = QStringLiteral("1");
    QString timeGap = QStringLiteral("0");
    friend bool operator==(const MacroBasicInfo &, const MacroBasicInfo &) = default;
};

// The macro editor of the SNorrow keyboard's function page (the Trevel
// keyboard's page hosts it too). It records steps from the keyboard's own
// live key reports (KeyManager's key events, never the computer's
// keyboard): a delay before each change of at least 1 ms, the release
// after a hold, the press; never a delay first, at most 200 steps (a key
// event is refused with a message once more than 199 are there). Keys are
// named by the edition's layout table, the French and German editions
// swapping the matrix positions their legends move.
//
// The user reorders, deletes and retimes steps, and chooses the execution
// mode, the repeat count or endless repetition and the interval. Saving
// merges the macro into the store (the family's kind); a macro that is
// stored on the keyboard is then erased there (05 and its slot's address)
// and its record rewritten through the keyboard's macro transfer; the
// editor closes when the rewrite ends, whatever its result (a failure is
// told). Without a keyboard, or when the erase is not answered, the macro
// stays saved locally and the editor open; a selected key the rewrite
// would refuse is told before anything is erased, and the editor closes.
// A rewrite that ends after the user closed the editor (or opened it again
// on a macro) ends as one whose editor has gone: the editor is left as the
// user has it, a failure is told on the page shown.
//
// While open it keeps the keyboard's key reports off except while
// recording, and key bitmaps are taken every 0.05 s; closing switches the
// reports off, calls the function page's refresh slot and restores 0.2 s.
class SNorrowMacroCreateView : public MacroEditorBase
{
    Q_OBJECT
public:
    // Asked before a macro the keyboard holds is written again: false keeps
    // the store and the keyboard as they are (the page says why). Unset:
    // always.
    std::function<bool()> writeGate;
    explicit SNorrowMacroCreateView(QWidget *parent = nullptr, const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    ~SNorrowMacroCreateView() override;

    MacroDataModel mmodel;
    MacroBasicInfo macrobasicInfo;
    bool startObserveKey = true;

    KRecordButton *deleteButton;
    KRecordButton *recordButton;
    KSelectButton *cycleBtn;
    CountTableView *cycleCountTb;
    KImageView *questionBtn;
    QLabel *showLb;
    QLabel *tipLb;
    QLabel *executionMethod;
    QLabel *cycleMethod;
    QLabel *cycleGap;

    // Opens `model` for editing.
    void loadModel(const MacroDataModel &model);
    void recordToggled();
    // A change of the keyboard key at matrix position `index`: for a press
    // the milliseconds since the previous key event, for a release the
    // time it was held.
    void handleKeyEvent(int index, int gap, bool isDown);
    void selectExecutionMode(int row);
    void selectCycleMode(int row);
    void saveClicked();
    void backClicked();

    // The step a key at matrix position `index` records on an edition:
    // (HID usage, plain legend), or (0, "") for a key no layout entry has.
    static std::pair<quint8, QString> keyStepFor(int index, PavlinType edition);
    // The execution modes' and the repeat modes' texts (string-table keys).
    static QStringList executionModeKeys();
    static QStringList cycleModeKeys();

    void retranslate() override;

    int maxSteps() const override { return 200; }
    QSize stepSize(int index) const override;

signals:
    // The editor has closed.
    void closed();

protected:
    void configureCell(MacroCollectionCell *cell, int index) override;
    QString unifiedDelayText() const override { return QStringLiteral("30"); }
    void onLoopModeChosen(int row) override { selectExecutionMode(row); }
    void onItemSelected(int index) override;
    void onItemDeselected(int index) override;
    void refreshState() override;
    bool canClearSteps() const override { return !recordStatus; }
    void layoutRecordButton() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The hint over the empty step list (none while recording, unless the
    // family names one).
    void showRecordHint();
    void refreshRepeatControls();
    void setKeyReporting(bool enabled);
    // `model` rewritten in the slot the keyboard holds `before` in (put back
    // when the keyboard does not take `model`).
    void writeToKeyboard(const MacroDataModel &model, const MacroDataModel &before);
    void showExecutionMenu();
    void showCycleMenu();

    SNorrowKBPages m_pages;
    // Counts the editor's openings and closings: a save's end acts on the
    // editor only while it still shows the macro it was saved from.
    quint64 m_opening = 0;
};
