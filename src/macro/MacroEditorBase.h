#pragma once

#include "macro/MacroDataModel.h"
#include "macro/MacroStepEditing.h"

#include <QList>
#include <QWidget>

class CountTableView;
class CustomTextView;
class KBackTextImgButton;
class KSelectButton;
class KTimeButton;
class KTitleButton;
class MacroCollectionCell;
class MacroStepCollectionView;
class OverlayView;
class QLabel;

// What the keyboard macro editor and the controller macro recorder share:
// the back button and title, the loop-mode selector with its pick list and
// its interval and count fields, the unified-delay switch and field, the
// step area with selection, deleting, clearing and moving steps, and the
// clear and save buttons. Controls are made once; the tiles are refilled
// from `items` whenever the list changes (never from drawing).
class MacroEditorBase : public QWidget
{
    Q_OBJECT
public:
    explicit MacroEditorBase(QWidget *parent = nullptr);
    ~MacroEditorBase() override;

    // The steps being edited, in playback order.
    QList<PavlinMacroKeyModel> items;
    int selectIndex = MacroStepEditing::kNoSelection;
    bool recordStatus = false;

    KBackTextImgButton *backBtn;
    QLabel *titleLb;
    KSelectButton *selctBtn;
    CountTableView *countTb;
    CustomTextView *gapTimeView;
    CustomTextView *countTimeView;
    KTimeButton *uniqueTimeBtn;
    CustomTextView *sameTimeView;
    KTitleButton *clearButton;
    KTitleButton *saveButton;
    MacroStepCollectionView *collectionView;

    // Opens the loop-mode list under the selector.
    void showLoopModeList();
    bool isLoopModeListShown() const;
    // The selector with a mode's picture and text.
    void showLoopModeOnSelector(int mode);

    void toggleUnifiedDelay();
    void applyUnifiedDelay(const QString &text);
    void deleteSelectedStep();
    void clearSteps();
    // Moves the selected step for a drop at `dropIndex`; false when no valid
    // step is selected.
    bool moveSelectedStep(int dropIndex);
    // Drops a leading delay, refills the tiles and scrolls to the end of a
    // long list.
    void reloadSteps();
    // Refills the tiles from `items` as they are.
    void reloadCollection();

    // The step limit and its message.
    virtual int maxSteps() const = 0;
    bool atStepLimit() const { return items.size() > maxSteps() - 1; }
    void showStepLimitToast();
    // A short message over the window (also reported by toastRequested).
    void showMessage(const QString &message);

    // Sets every text again in the current language; the steps, the
    // selection and the fields' values stay.
    virtual void retranslate();

    static constexpr int kScrollFromCount = 111;

    QSize sizeHint() const override { return {1000, 600}; }

signals:
    // A message for the user (step limit, write results).
    void toastRequested(const QString &message);
    void stepsChanged();

protected:
    virtual void configureCell(MacroCollectionCell *cell, int index) = 0;
    virtual QSize stepSize(int index) const = 0;
    // The text every delay gets when the unified-delay switch changes.
    virtual QString unifiedDelayText() const = 0;
    virtual void onLoopModeChosen(int row) = 0;
    virtual void onItemSelected(int index);
    virtual void onItemDeselected(int index);
    virtual void refreshState() {}
    virtual bool canClearSteps() const { return true; }
    // The control on the right of the delete button's line.
    virtual void layoutRecordButton() = 0;

    QWidget *deleteButtonWidget = nullptr;
    int sameTimeWidth = 350;
    // Width of the interval field in the mode with both fields.
    int gapWidthInMulti = 135;
    int loopMode = 0;

    void placeLoopFields(int mode);
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    static int textWidth(const QString &text);

private:
    OverlayView *m_overlay;
};
