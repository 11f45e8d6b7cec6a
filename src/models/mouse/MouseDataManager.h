#pragma once

#include "models/mouse/MouseRecords.h"

#include <QList>
#include <QString>

// The user's mouse profiles: one JSON array of MouseSlotConfig records in
// the settings entry "MouseDataManager", matched by `configName` (whole
// text, case and all; the first match counts). Every operation reads the
// stored list afresh and writes it back whole when it changes something.
// A stored list that does not decode is set aside and reported by the
// macro-list store, never wiped. GUI thread.
class MouseDataManager
{
public:
    static MouseDataManager &shared();

    static QString userDefaultsKey() { return QStringLiteral("MouseDataManager"); }

    QList<MouseSlotConfig> loadConfigs() const;
    // False (and the entry unchanged) when it could not be written.
    bool save(const QList<MouseSlotConfig> &configs);
    // Replaces the first profile of the same name, else appends it.
    bool addOrUpdate(const MouseSlotConfig &config);
    bool contains(const MouseSlotConfig &config) const;
    // Replaces the first profile of the same name; false (nothing written)
    // when there is none.
    bool update(const MouseSlotConfig &config);
    // Removes the first profile of the same name; false when there is none.
    bool remove(const MouseSlotConfig &config);
};

// The mouse profile being edited (KSaveGamepadData's `mouseSlotConfig`),
// the default profile until a page sets another.
MouseSlotConfig &currentMouseSlotConfig();
