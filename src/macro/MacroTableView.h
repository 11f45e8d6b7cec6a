#pragma once

#include "macro/MacroDataModel.h"

#include <QList>
#include <QPoint>
#include <QScrollArea>

#include <functional>
#include <optional>

class QVBoxLayout;
class LeftTableViewCell;
class RightTableViewCell;

class SelectTableView;

// The list of stored keyboard or mouse macros of one device type: per row
// the macro's name (160 wide) and a "more" button (52 wide). The macro bound
// to the selected key comes first and is highlighted. Clicks are reported
// with what the owner needs to place a pop-up.
class MacroTableView : public QScrollArea
{
    Q_OBJECT
public:
    explicit MacroTableView(QWidget *parent = nullptr);

    static constexpr int kRowHeight = 52;
    static constexpr int kNameWidth = 160;
    static constexpr int kMoreWidth = 52;

    MacroDeviceType type = MacroDeviceType::PavlinKb;
    // (left cell, row, press position in the parent's coordinates, scroll
    // offset). The left cell reports (true, row, (0, 0), 0).
    std::function<void(bool, int, QPointF, float)> clickHandle;
    // A pick list kept for the owning page; the list itself never shows it.
    SelectTableView *selectTb = nullptr;
    // Whether a macro is the one bound to the selected key (from the
    // keyboard's configuration); none bound when unset.
    std::function<bool(const MacroDataModel &)> isMacroBound;

    // The rows: the loaded list (loaded from the store on first use), bound
    // macros first, otherwise in stored order.
    QList<MacroDataModel> macroDatas();
    // Loads the list of `deviceType` (the `type` field stays) and shows it.
    void reloadMacros(MacroDeviceType deviceType);
    // Shows the loaded list again (after the binding changed).
    void reloadRows();

    QPointF copyPoint() const { return m_copyPoint; }
    double offsetY() const;
    QList<LeftTableViewCell *> nameCells() const { return m_left; }
    QList<RightTableViewCell *> moreCells() const { return m_right; }

    // The row text: two spaces and the name without NUL characters.
    static QString rowText(const QString &name);

signals:
    void leftCellClicked(int row);
    void rightCellClicked(int row, QPointF point, float offset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool bound(const MacroDataModel &m) const { return isMacroBound && isMacroBound(m); }

    std::optional<QList<MacroDataModel>> m_macroDatas;
    QWidget *m_content;
    QVBoxLayout *m_rows;
    QList<LeftTableViewCell *> m_left;
    QList<RightTableViewCell *> m_right;
    QList<QWidget *> m_rowWidgets;
    QPointF m_copyPoint;
    bool m_built = false;
};
