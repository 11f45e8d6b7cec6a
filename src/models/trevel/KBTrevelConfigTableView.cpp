/*
 * Feeds Trevel profiles to the kit's list: reloadOnMain() hands the raw name bytes to the base,
 * while rowName() and profileAt() look a row up and return nothing outside the range.
 */
#include "models/trevel/KBTrevelConfigTableView.h"

#include "device/GlobalTool.h"

KBTrevelConfigTableView::KBTrevelConfigTableView(QWidget *parent) : ConfigTableView(parent)
{
    enableWhenFilled = true;
}

void KBTrevelConfigTableView::reloadOnMain()
{
    datas.clear();
    for (const KeyboardTrevelMappingInfo &p : std::as_const(profiles))
        datas.append(p.profileName);
    ConfigTableView::reloadOnMain();
}

QString KBTrevelConfigTableView::rowName(int row) const
{
    if (row < 0 || row >= profiles.size())
        return {};
    QString name = GlobalTool::utf16BigEndianString(profiles.at(row).profileName);
    // Zero pairs in the name decode to NUL characters, which QString keeps until they are removed
    // here.
    name.remove(QChar(0));
    return name;
}

std::optional<KeyboardTrevelMappingInfo> KBTrevelConfigTableView::profileAt(int row) const
{
    if (row < 0 || row >= profiles.size())
        return std::nullopt;
    return profiles.at(row);
}
