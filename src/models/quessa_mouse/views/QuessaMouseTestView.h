#pragma once

#include "models/quessa_mouse/QuessaMouseTestInputMonitor.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include <QHash>
#include <QSet>
#include <functional>

class KImageView;
class QLabel;
class QPushButton;
class QScrollArea;
class QSvgRenderer;

// The mouse picture of the test tab ("quessa_mouse.svg"): the plain mouse,
// with the node of each control held drawn over it ("zuojian_h",
// "youjian_h", "gunlun_h", "cejian1_h", "cejian2_h", "gunlunsahng_h",
// "gunlunxia_h"; the DPI key has none). A missing node only loses its
// highlight. It takes no clicks.
class QuessaMouseMouseDiagramView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMouseDiagramView(QWidget *parent = nullptr);
    ~QuessaMouseMouseDiagramView() override;
    static QString nodeTag(QuessaMouseTestButton button);
    void setHighlighted(QuessaMouseTestButton button, bool on);
    void clearHighlights();
    bool isHighlighted(QuessaMouseTestButton button) const { return m_on.contains(quint8(button)); }
    bool hasNode(QuessaMouseTestButton button) const { return m_nodes.contains(quint8(button)); }
    bool isLoaded() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_svg = nullptr;
    QHash<quint8, QString> m_nodes;
    QSet<quint8> m_on;
};

// One record chip: icon, name, press or release arrow and the time.
class QuessaMouseRecordItemView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseRecordItemView(QWidget *parent = nullptr);
    void configure(const QuessaMouseTestRecord &record);
    void setChipWidth(double width, double dashOffset, bool dashShown);
    QuessaMousePanelView *chip;
    QLabel *iconView;
    QLabel *nameLabel;
    QLabel *arrowView;
    QLabel *timeLabel;
    QLabel *dashLabel;
    double chipWidth = 130;
    double dashOffset = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QString m_title;
};

// The wrapping grid of record chips: columns of 160 or more, rows 68 apart.
class QuessaMouseRecordGridView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseRecordGridView(QWidget *parent = nullptr);
    void append(const QuessaMouseTestRecord &record);
    void clear();
    QList<QuessaMouseTestRecord> records() const { return m_records; }
    QList<QuessaMouseRecordItemView *> itemViews() const { return m_items; }
    // The layout of a grid `width` wide: columns, cell and chip width.
    struct Metrics {
        int columns = 1;
        double cellWidth = 0;
        double chipWidth = 0;
        double dashOffset = 0;
    };
    static Metrics metrics(double width);
    static double contentHeight(int records, double width);
    std::function<void(double)> onContentHeightChange;
    void layoutItems();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reportContentHeight();
    QList<QuessaMouseTestRecord> m_records;
    QList<QuessaMouseRecordItemView *> m_items;
    double m_lastReportedHeight = -1;
};

// The records with their title, clear button and, while idle, the hint and
// the start button.
class QuessaMouseRecordPanelView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseRecordPanelView(QWidget *parent = nullptr);
    void append(const QuessaMouseTestRecord &record);
    void relocalize();
    void setTesting(bool testing);
    bool isTesting = false;
    QLabel *titleLabel;
    QPushButton *clearButton;
    QScrollArea *scrollView;
    QuessaMouseRecordGridView *grid;
    QWidget *emptyView;
    QLabel *hintLabel;
    QPushButton *startButton;
    std::function<void()> onStart;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
};

// The test tab: header with the exit button (while testing), the mouse
// picture and the records. Leaving the tab or the page stops the test.
class QuessaMouseTestView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseTestView(QWidget *parent = nullptr);
    ~QuessaMouseTestView() override;
    void beginTesting();
    void exitTesting();
    void relocalize();

    KImageView *headerIcon;
    QLabel *headerTitle;
    QPushButton *exitButton;
    QuessaMouseMouseDiagramView *diagram;
    QuessaMouseRecordPanelView *recordPanel;
    QuessaMouseTestInputMonitor *monitor;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
};
