#pragma once

#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include <QList>
#include <functional>

class QLabel;
class QPushButton;
struct QuessaMouseDeviceSettings;

// A column (or grid) of radio rows, one chosen.
class QuessaMouseChoiceGroup : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseChoiceGroup(QWidget *parent = nullptr);
    void configure(const QStringList &labels, int columns, int selected);
    // Shows `index` as chosen (nothing when outside the rows).
    void select(int index);
    int selectedIndex() const { return m_selected; }
    QList<QPushButton *> rows;
    std::function<void(int)> selectionChanged;

private:
    int m_selected = -1;
};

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
    QuessaMouseChoiceGroup *pollingGroup;
    QuessaMouseChoiceGroup *scrollGroup;
    QuessaMouseChoiceGroup *lodGroup;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_isApplyingRemote = false;
};
