#pragma once

#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"

#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The 24 keys of the Lunden- and Corvat-family controllers, in the order
// every search walks them (the raw value is the key's number on their pages
// and key pictures).
enum class ControllerKey : quint8 {
    Key_A,
    Key_B,
    Key_X,
    Key_Y,
    Key_L,
    Key_L2,
    Key_LeftJoy,
    Key_R,
    Key_R2,
    Key_RightJoy,
    Key_Reduce,
    Key_Add,
    Key_Home,
    Key_Up,
    Key_Down,
    Key_Left,
    Key_Right,
    Key_R4,
    Key_L4,
    Key_PR,
    Key_PL,
    Key_N,
    Key_Star,
    Key_Turbo,
};

// What a controller key shows on one platform: the stem of its picture
// ("A" for "mapping_A_Normal"; empty: no picture) and its title (nullptr:
// the localised turbo title).
struct ControllerKeyFace {
    const char *image = "";
    const char *title = nullptr;

    // "mapping_<stem>_Normal"; empty when the key has no picture.
    QString imageName() const;
    QString titleText() const;
};

namespace ControllerKeys {

inline constexpr int keyCount = 24;

// The key of a raw value; nothing outside 0..keyCount-1.
std::optional<ControllerKey> fromRaw(int raw);
// The key's case name ("Key_A"), as views are identified by.
QString name(ControllerKey key);
// The face the key shows on `platform` as these controllers show it: the
// Switch shows the shoulder keys by their Switch pictures (L, ZL, R, ZR) and
// the star key as "Star" with the screenshot picture; X-input shows Select
// and Start as View and Menu. A model changes only what differs on it.
ControllerKeyFace face(ControllerKey key, GamepadMode platform);

} // namespace ControllerKeys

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
    std::function<KeyMap(KeyMap function)> positionAlias = {};

    // The first key (in catalogue order) whose default function on
    // `platform` is `function`; nothing when no key produces it.
    std::optional<int> keyProducing(KeyMap function, GamepadMode platform) const;
    // The first position of `function` (after positionAlias) in
    // `platform`'s default table.
    std::optional<int> mapKeyIndex(KeyMap function, GamepadMode platform) const;
    // The key whose name is `name`.
    std::optional<int> keyNamed(const QString &name) const;
};
