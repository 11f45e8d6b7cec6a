#pragma once

#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"

#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// Where a controller key is drawn on the mapping pages: on the front or the
// back picture, with its label in the column left or right of it; hidden
// keys are never drawn.
enum class KeyPlacement : quint8 { frontLeft = 0, frontRight = 1, backLeft = 2, backRight = 3, hidden = 4 };

// The display record of one controller key: the four points of the
// connector line from its label to the key (design coordinates: x 0 is the
// left label column, 836 the right one; a point (0, 0) is empty), the
// picture of its normal state, where it is drawn, the function it produces
// by default and its title.
struct KeyConfigInfo {
    QPointF k1, k2, k3, k4;
    QString imageName;
    KeyPlacement placement = KeyPlacement::hidden;
    KeyMap keyMap = KeyMap::K_N;
    QString title;

    // The connector points that are not empty, in order.
    QList<QPointF> linePoints() const;
};

// The keys one controller family's mapping and macro pages show, as a
// table: the keys are numbered 0..keyCount-1 in the family's order (the
// order every search walks). A family fills the three functions; the
// searches are shared. Stateless; the platform is always passed in.
struct ControllerKeyCatalogue {
    using DefaultKeys = std::array<quint32, MapKeyRecord::keyCount>;

    int keyCount = 0;
    // The key's name as views are identified by ("Key_A"...).
    std::function<QString(int key)> keyName;
    // The key's display record on `platform`.
    std::function<KeyConfigInfo(int key, GamepadMode platform)> keyConfig;
    // The default function of each position of a slot's key map on
    // `platform` (index = GpMapKey).
    std::function<DefaultKeys(GamepadMode platform)> defaultKeys;
    // Optional: the function whose position stands for `function` when its
    // position is looked up (a family whose star position also serves the
    // turbo and screenshot functions).
    std::function<KeyMap(KeyMap function)> positionAlias;

    // The first key (in catalogue order) whose default function on
    // `platform` is `function`; nothing when no key produces it.
    std::optional<int> keyProducing(KeyMap function, GamepadMode platform) const;
    // The first position of `function` (after positionAlias) in
    // `platform`'s default table.
    std::optional<int> mapKeyIndex(KeyMap function, GamepadMode platform) const;
    // The key whose name is `name`.
    std::optional<int> keyNamed(const QString &name) const;
};
