#pragma once

#include "device/GamepadEnums.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The PlinketPro's keys, in the order its pages list them.
enum class PlinketProKeyType : quint8 {
    Key_A, Key_B, Key_X, Key_Y, Key_L1, Key_R1, Key_L2, Key_R2, Key_L3, Key_R3, Key_Select, Key_Start,
    Key_Star, Key_Home, Key_Up, Key_Down, Key_Left, Key_Right, Key_P1, Key_P2, Key_P3, Key_P4, Key_P5,
    Key_ScreenShot, Key_Turbo, Key_N, Key_Joy_L_Up, Key_Joy_L_Down, Key_Joy_L_Left, Key_Joy_L_Right,
    Key_Joy_R_Up, Key_Joy_R_Down, Key_Joy_R_Left, Key_Joy_R_Right,
};

namespace PlinketProKeys {

constexpr int count = 34;

// Where a key sits on the controller picture, its marker picture, the code
// it sends, its title and its mapping picture; the code, title and picture
// of the face and shoulder keys follow the platform (X-input names them
// the other way round).
struct LayoutInfo {
    QRectF frame;
    QString background;
    KeyMap keyMap = KeyMap::K_N;
    QString title;
    QString imageName;
};

const QList<PlinketProKeyType> &allCases();
// The row for the current platform (read at each call).
LayoutInfo layoutInfo(PlinketProKeyType key);
LayoutInfo layoutInfo(PlinketProKeyType key, bool xinput);
// A raw value outside the cases gives the row of Key_Star.
LayoutInfo layoutInfo(int raw);
// The first key sending `code` on the current platform; none for K_N.
std::optional<PlinketProKeyType> fromKeyMap(KeyMap code);
// The stick direction a stick mapping value stands for.
std::optional<PlinketProKeyType> fromStickValue(quint32 value);
QList<PlinketProKeyType> casesExcluding(const QList<PlinketProKeyType> &excluded);

} // namespace PlinketProKeys
