#pragma once

// What a mouse button can be given (`MouseKeyConfig`, 254 functions with
// their titles and categories), the seven physical buttons
// (`MouseAllKeyType`) and where their labels sit around the mouse picture.

#include "models/mouse/MouseRecords.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// Categories of the functions (one bit each). 2048: offered in no category.
namespace MouseKeyType {
constexpr quint64 defaultKeys = 1;
constexpr quint64 lettersAndDigits = 2;
constexpr quint64 functionKeys = 4;
constexpr quint64 numericKeypad = 8;
constexpr quint64 navigation = 16;
constexpr quint64 modifiers = 32;
constexpr quint64 symbols = 64;
constexpr quint64 mouseFunctions = 128;
constexpr quint64 shortcuts = 256;
constexpr quint64 notOffered = 2048;
} // namespace MouseKeyType

// One assignable function: its raw value is the function code the mouse's
// function-key records carry (0-252 and 255 `maxEnums`).
class MouseKeyConfig
{
public:
    static constexpr qint64 maxEnums = 255;
    static constexpr int caseCount = 254;

    // 0-252 and 255; nothing for any other value.
    static std::optional<MouseKeyConfig> fromRaw(qint64 raw);
    // The 254 cases in order (253 and 254 do not exist).
    static const QList<MouseKeyConfig> &allCases();

    qint64 rawValue() const { return m_raw; }
    // The case's identifier ("leftButton", "f24").
    QString identifier() const;
    // (category, title): the title localised where it is a string-table key.
    std::pair<quint64, QString> displayInfo() const;

    bool operator==(const MouseKeyConfig &) const = default;

private:
    explicit MouseKeyConfig(qint64 raw) : m_raw(raw) {}
    qint64 m_raw = 0;
};

// The seven physical buttons in case order; the two left side buttons have
// raw values 4 and 3.
enum class MouseAllKeyType : quint8 {
    leftButton = 0, rightButton = 1, middleButton = 2, leftFrontSide = 4, leftBackSide = 3,
    rightFrontSide = 5, rightBackSide = 6,
};
const std::array<MouseAllKeyType, 7> &mouseAllKeyTypes();
std::optional<MouseAllKeyType> mouseAllKeyTypeFromRaw(int raw);
// The button's position (its case order, 0-6).
int mouseKeyPosition(MouseAllKeyType key);
// Localised title.
QString mouseAllKeyTitle(MouseAllKeyType key);

// The factory function of each slot of the function-key table by folded
// hardware index 0-8 (hardware index 9 is read as 5, 10 as 6).
extern const std::array<quint32, 9> defaultKeyFunctions;
// The factory function of a button by position 0-6.
quint32 defaultFunctionForPosition(int position);

struct MouseKeyCallout {
    QPointF labelPoint;
    QPointF lineEnd;
    QPointF bendPoint;
    QString title;
    bool onRightSide = false;
    MouseAllKeyType key = MouseAllKeyType::leftButton;
};
MouseKeyCallout mouseKeyCallout(HandMode hand, MouseAllKeyType key);
