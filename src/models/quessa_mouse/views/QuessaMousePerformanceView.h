#pragma once

#include "models/quessa_mouse/views/QuessaMousePanelView.h"
#include "models/quessa_mouse/views/QuessaMouseRadioGroup.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
struct QuessaMouseDeviceSettings;

// The performance tab of the mapping page: report rate (125, 250, 500,
// 1000 Hz; codes 8, 4, 2, 1), scroll direction and lift-off distance
// (1.0 or 2.0 mm). A choice is written through the store at once; the
// store's settings are shown whenever they change, without writing back.
class QuessaMousePerformanceView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMousePerformanceView(QWidget *parent = nullptr);

    void loadFromDevice();
    void applySettings(const QuessaMouseDeviceSettings &settings);
    void pollingSelected(int index);
    void scrollDirectionSelected(int index);
    void lodSelected(int index);

    QWidget *radarView;
    QuessaMousePanelView *pollingPanel;
    QuessaMousePanelView *scrollPanel;
    QuessaMousePanelView *lodPanel;
    QuessaMouseRadioGroup *pollingGroup;
    QuessaMouseRadioGroup *scrollGroup;
    QuessaMouseRadioGroup *lodGroup;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows `row` chosen in `group` without reporting (nothing outside it).
    void show(QuessaMouseRadioGroup *group, const QStringList &labels, int columns, int row);
    bool m_isApplyingRemote = false;
};
