#pragma once

#include "models/quessa_mouse/QuessaMouseRecords.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseDiagrams.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "platform/Scheduler.h"

#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class KImageView;

// The sensitivity tab of the mapping page: six DPI stages (numbered
// indicators, cards, one slider, or one per axis in XY mode) on the scale
// 100 … 12000 in five segments between the ticks 100, 1000, 2000, 3000,
// 6000 and 12000, in steps of 50. The active and the last enabled stage
// cannot be switched off. Every change goes through the store; a drag
// writes coalesced, then once 0.5 s after the last move, and the device's
// settings are not taken meanwhile. An empty single-axis table from the
// device is written back once (with the view's stages, Y = X).
class QuessaMouseSensitivityView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sliderCommitMs = 500;
    static constexpr int sliderSteps = 10000;

    explicit QuessaMouseSensitivityView(QWidget *parent = nullptr);
    ~QuessaMouseSensitivityView() override;

    static double sliderPosition(double dpi);
    static int dpiForPosition(double position);
    static const QStringList &defaultColours();

    void loadFromDevice();
    void deviceSettingsChanged();
    void handleStageToggle(int index, bool enabled);
    void handleStageValueChanged(int index, int x, int y);
    void handleStageActivate(int index);
    // A slider moved to `position` (0…1): the X (or single) slider, or Y.
    void sliderMoved(bool ySlider, double position);
    void setXYEnabled(bool on);
    void resetTapped();

    QList<QuessaMouseDPIStage> stages() const { return m_stages; }
    int activeStage() const { return m_activeStage; }
    bool isXYEnabled() const { return m_xy; }
    bool isDraggingSlider() const { return m_dragging; }
    QStringList stageColours() const { return m_colours; }

    QList<QPushButton *> stageIndicators;
    QuessaMouseLEDView *ledIndicator;
    KImageView *mouseImageView;
    QuessaMousePanelView *advancedPanel;
    QCheckBox *xySwitch;
    QuessaMousePanelView *stagePanel;
    QList<QuessaMouseDPIStageCardView *> stageCards;
    QuessaMousePanelView *sliderPanel;
    QuessaMouseDPIKnobSlider *xSlider;
    QuessaMouseDPIKnobSlider *ySlider;
    QList<QLabel *> tickLabels;
    QPushButton *resetButton;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshStageCards();
    // Whether the store knows what the mouse holds of the stage table, and
    // of its active stage.
    bool knowsStages() const;
    bool knowsActiveStage() const;
    void updateStageIndicators();
    void updateSliders();
    void layoutParts();
    void ensureActiveStageEnabled();
    void copyXToY();
    void writeStages(bool coalesce);
    void commitSliderValues();
    QColor activeColour() const;
    Scheduler *scheduler() const;

    QList<QuessaMouseDPIStage> m_stages = quessaDefaultDPIStages();
    int m_activeStage = 0;
    bool m_xy = false;
    QStringList m_colours = defaultColours();
    bool m_isApplyingRemote = false;
    bool m_didRepair = false;
    bool m_dragging = false;
    SchedulerTimer m_commit;
};
