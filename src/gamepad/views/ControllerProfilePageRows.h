#pragma once

#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"
#include "macro/ProfileStore.h"

#include <QString>

#include <optional>
#include <type_traits>

// The stored-list operations every controller profile page runs the same
// way, for any profile record with a `fileName` kept in a ProfileStore.
namespace ControllerProfileRows {

// "<name>副本" in the language in use.
QString copyName(const QString &name);
// Whether `name` fits; shows "文件名过长" when not.
bool copyNameFits(const QString &name, int maxUnits, bool limitIncluded);
// Shows "已经存在".
void refuseCopy();

// The rows the profile tables show (names only): each record handed over as
// the slot fields every controller record shares.
template <typename Record>
QList<GamepadSlotConfig> tableRows(const QList<Record> &records)
{
    if constexpr (std::is_same_v<Record, GamepadSlotConfig>)
        return records; // the table's own record: shown whole
    QList<GamepadSlotConfig> rows;
    rows.reserve(records.size());
    for (const Record &r : records) {
        GamepadSlotConfig row;
        static_cast<ControllerSlotBase &>(row) = r;
        rows << row;
    }
    return rows;
}

template <typename Record>
Record renamed(Record record, const QString &name)
{
    record.fileName = ConfigFileName::fromText(name);
    return record;
}

// The copy of `record` named "<name>副本", or nothing with a message:
// "文件名过长" when the name takes more than `maxUnits` UTF-16 units (from
// `maxUnits` on when `limitIncluded` is false), "已经存在" when `store` holds
// a profile of that name for `mode`. Nothing is stored.
template <typename Record>
std::optional<Record> copyOf(const Record &record, const ProfileStore<Record> &store, GamepadMode mode, int maxUnits,
                             bool limitIncluded = true)
{
    const QString name = copyName(record.fileName.text());
    if (!copyNameFits(name, maxUnits, limitIncluded))
        return std::nullopt;
    Record copy = renamed(record, name);
    if (store.containsConfig(copy, mode)) {
        refuseCopy();
        return std::nullopt;
    }
    return copy;
}

// Renames the stored `old` to `name` (the old entry goes only once the new
// one is kept); false, nothing changed, for an empty or unchanged name.
template <typename Record>
bool renameStored(ProfileStore<Record> &store, GamepadMode mode, const Record &old, const QString &name)
{
    if (name.isEmpty() || name == old.fileName.text())
        return false;
    if (store.addOrUpdateConfig(renamed(old, name), mode))
        store.removeConfig(old, mode);
    return true;
}

} // namespace ControllerProfileRows
