#pragma once

#include "macro/ControllerMacroDataModel.h"

#include <QList>
#include <QPointF>
#include <QScrollArea>
#include <QString>

#include <functional>

class QVBoxLayout;
class LeftTableViewCell;
class RightTableViewCell;

// The macro list of the controller macro tabs (Lunden, Corvat, Gassin): one
// row per macro, its name (160 wide) and a "···" button (52 wide), rows of
// 52. The macros bound to the button picked on the page come first and are
// highlighted. The list does no device traffic: the page hands it the rows.
class ControllerMacroList : public QScrollArea
{
    Q_OBJECT
public:
    explicit ControllerMacroList(QWidget *parent = nullptr);

    static constexpr int kRowHeight = 52;
    static constexpr int kNameWidth = 160;
    static constexpr int kMoreWidth = 52;
    static constexpr int kColumnGap = 10;

    // (name cell, row, press point in the parent's coordinates, scroll
    // offset): a name gives (true, row, (0, 0), 0).
    std::function<void(bool isName, int row, QPointF point, float offset)> clickHandle;

    // The rows of the list from the macros read from the controller and the
    // cached macros of the current mode: every macro read that is active
    // and bound to a button, once per name (same-named macros become one
    // row bound to the union of their buttons), then the cached macros
    // whose names the controller does not hold, unbound; in the order the
    // names were first met. With `SameName::keepLast` a later macro read
    // of a name replaces the earlier one (in the earlier one's place)
    // instead of adding its buttons.
    enum class SameName { joinKeys, keepLast };
    static QList<ControllerMacroDataModel> merged(const QList<ControllerMacroDataModel> &read,
                                              const QList<ControllerMacroDataModel> &cached,
                                              SameName sameName = SameName::joinKeys);
    // Whether `keyMap` binds the button of mask `key` (never for key 0).
    static bool binds(quint32 keyMap, quint32 key) { return key != 0 && (keyMap & key) != 0; }
    // `rows` with the macros bound to `key` first; each group keeps its order.
    static QList<ControllerMacroDataModel> boundFirst(const QList<ControllerMacroDataModel> &rows, quint32 key);
    // A row's text: two spaces and the name without NUL characters.
    static QString rowText(const RecordMacroContent &model);

    // Shows `rows` (already merged), bound-first for the current key.
    void setRows(const QList<ControllerMacroDataModel> &rows);
    // The picked button's mask; the rows are ordered and highlighted again.
    void setCurrentKey(quint32 key);
    quint32 currentKey() const { return m_key; }
    const QList<ControllerMacroDataModel> &rows() const { return m_rows; }

    double offsetY() const;
    QPointF copyPoint() const { return m_copyPoint; }
    QList<LeftTableViewCell *> nameCells() const { return m_left; }
    QList<RightTableViewCell *> moreCells() const { return m_right; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    QList<ControllerMacroDataModel> m_rows;
    quint32 m_key = 0;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<QWidget *> m_rowWidgets;
    QList<LeftTableViewCell *> m_left;
    QList<RightTableViewCell *> m_right;
    QPointF m_copyPoint;
};
