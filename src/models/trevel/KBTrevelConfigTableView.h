#pragma once

#include "models/trevel/KeyboardTrevelRecords.h"
#include "kit/ConfigTableView.h"

#include <QList>

// The profile list of the Trevel profile page: the kit's two-column list
// (a name cell and a "more" cell per row, 52 points high) showing one
// Trevel profile per row. The page uses one for the keyboard's current
// profile (isCurrent) and one for the stored profiles.
//
// `profiles` are the rows; the page replaces them and calls reloadOnMain(),
// which shows their names (the profileName bytes read as UTF-16 big-endian)
// after the current event. A row named with the localised "空" is the
// placeholder: greyed, its name ignores clicks, and its "more" cell does
// nothing. Other clicks reach `clickHandle` as (isName, row, point, offset):
// a name gives (true, row, (0, 0), 0); "more" gives (false, row, the point
// of the last left press in the parent's coordinates, the list's vertical
// scroll offset). An emptied list disables its table; rows coming back
// enable it again. The view never changes the profiles it shows.
class KBTrevelConfigTableView : public ConfigTableView
{
    Q_OBJECT
public:
    explicit KBTrevelConfigTableView(QWidget *parent = nullptr);

    QList<KeyboardTrevelMappingInfo> profiles;

    // The rows' names from `profiles`, then the kit's queued reload.
    void reloadOnMain();

    // A row's name (NULs removed); empty beyond the rows.
    QString rowName(int row) const;
    // The record of a row; nothing beyond the rows.
    std::optional<KeyboardTrevelMappingInfo> profileAt(int row) const;
};
