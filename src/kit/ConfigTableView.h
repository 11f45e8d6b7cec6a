#pragma once

#include "kit/KImageView.h"
#include "kit/KLayerView.h"

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class KTitleButton;

// The localised word that marks an empty profile slot.
QString emptyProfileWord();
// A profile's name as shown: a slot named with the empty slot's word, in
// either language, shows that word in the language shown.
QString shownProfileName(const QString &name);

// The slot-state picture for row `row`: state 0 off (empty slot), 1 on
// without focus, 2 on with focus; the pictures cycle every three rows.
QString profileSlotImage(int row, int state);

// Clickable text inside the list's cells: a press on the text calls
// `clickHandle` at once; a press elsewhere goes on to the cell.
class KCellView : public KLayerView
{
    Q_OBJECT
public:
    explicit KCellView(QWidget *parent = nullptr);
    std::function<void()> clickHandle;
    QLabel *textField;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// Name cell: a picture, the name and a thin bottom line. Empty rows (name
// ending in the empty word) are greyed, show no hover and report no click.
// Other rows are reached with Tab (with a focus mark) and Space or Enter
// presses them; the cell is named after the name it shows.
class LeftTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit LeftTableViewCell(QWidget *parent = nullptr);

    KImageView *picImageView;
    KCellView *configBtn;
    KLayerView *lineView;
    std::function<void()> clickHandle;

    // Sets the shown text (greyed when it ends with the empty word).
    void setText(const QString &text);
    QString text() const { return configBtn->textField->text(); }
    bool isEmptyRow() const;

    bool isHighlight() const { return m_highlight; }
    void setIsHighlight(bool on) { m_highlight = on; applyHighlight(); }
    virtual void applyHighlight();

    QSize sizeHint() const override { return {240, 52}; }

protected:
    void setupUI();
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    bool m_highlight = false;
};

// Name cell showing a controller slot record with its state picture; the
// focused picture follows the pointer.
class SlotRecordTableViewCell : public LeftTableViewCell
{
    Q_OBJECT
public:
    explicit SlotRecordTableViewCell(QWidget *parent = nullptr);

    // The record's profile name bytes (UTF-16 big-endian), once configured.
    std::optional<QByteArray> currentModel;
    int currentRow = 0;

    void configure(const QByteArray &nameBytes, int row, bool highlighted);
    // Any slot record whose `fileName.name` holds the name bytes.
    template<class SlotRecord>
    void configureRecord(const SlotRecord &record, int row, bool highlighted)
    {
        configure(QByteArray(reinterpret_cast<const char *>(std::data(record.fileName.name)),
                             qsizetype(std::size(record.fileName.name))),
                  row, highlighted);
    }
    void applyHighlight() override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

class CorvatLeftTableViewCell : public SlotRecordTableViewCell
{
    Q_OBJECT
public:
    using SlotRecordTableViewCell::SlotRecordTableViewCell;
};

class SGassinLeftTableViewCell : public SlotRecordTableViewCell
{
    Q_OBJECT
public:
    using SlotRecordTableViewCell::SlotRecordTableViewCell;
};

// "More" cell: "···", reporting presses while `canClick`; reached with Tab
// (with a focus mark), Space or Enter presses it. Named "More".
class RightTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit RightTableViewCell(QWidget *parent = nullptr);

    std::function<void()> clickHandle;
    KTitleButton *lineView;
    KCellView *moreBtn;
    bool canClick = true;

    QSize sizeHint() const override { return {52, 52}; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The two-column profile list: a name cell and a "more" cell per stored
// profile. Clicks on non-empty rows reach `clickHandle` as (isLeft, row,
// point, offset): the name cell gives (true, row, (0, 0), 0), the more cell
// (false, row, point of the press in the list's parent coordinates,
// vertical scroll offset). The table is built when the list is first shown.
class SelectTableView;

class ConfigTableView : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigTableView(QWidget *parent = nullptr);

    QScrollArea *scrollView = nullptr;
    QWidget *tableView = nullptr;
    QPointF copyPoint;
    double offsetY = 0;
    std::function<void(bool isLeft, int row, QPointF point, float offset)> clickHandle;
    bool isCurrent = true;
    // The profiles' names as stored (UTF-16 big-endian bytes), one row each.
    QList<QByteArray> datas;
    // A pop-up selection list kept for the owning page; the list itself does
    // not use it. Created hidden with the list.
    SelectTableView *selectTb = nullptr;

    static constexpr int kRowHeight = 52;

    // Reloads after the current event. A reload of an empty list disables
    // the table for good (later rows show in the disabled table), unless
    // `enableWhenFilled` is set: then the table is disabled while it is
    // empty and enabled again as soon as a reload brings rows back.
    void reloadOnMain();
    bool enableWhenFilled = false;
    bool isTableEnabled() const { return m_tableEnabled; }
    int rowCount() const;
    LeftTableViewCell *leftCell(int row) const;
    RightTableViewCell *rightCell(int row) const;

    // The text a row's name shows: the name, NULs removed, indented by 7
    // blanks for the current device's list and 4 otherwise.
    QString rowText(int row) const;

    QSize sizeHint() const override { return {360, 240}; }

protected:
    void setupTable();
    void reload();
    QWidget *makeCell(int row, int column);
    void leftCellClicked(int row, const QByteArray &profileName);
    void rightCellClicked(int row, const QByteArray &profileName);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_rows = nullptr;
    QList<QPair<LeftTableViewCell *, RightTableViewCell *>> m_cells;
    bool m_tableEnabled = true;
};
