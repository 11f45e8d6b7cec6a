/*
 * Turns raw key numbers into names, pictures and titles from one static table, and searches the
 * keys of a controller family. Names and faces are guarded by fromRaw(), because the key's value
 * indexes the table directly. The catalogue searches instead call the functions a family filled
 * in; each walks upwards, stops at the first match and finds nothing when its function is unset.
 */
#include "gamepad/ControllerKeyCatalogue.h"

#include "platform/Localizer.h"

namespace {

// One key: its case name, its picture stem and title, and what the Switch
// and X-input platforms show instead (nullptr: the same). A title of
// nullptr is the localised turbo title.
struct ControllerKeyRow {
    const char *name;
    const char *image;
    const char *title;
    const char *switchImage = nullptr;
    const char *switchTitle = nullptr;
    const char *xinputImage = nullptr;
};

const std::array<ControllerKeyRow, ControllerKeys::keyCount> &controllerKeyRows()
{
    // Rows are found by the enum's value, so their order must match ControllerKey exactly; a
    // swapped row would show another key's name and picture without any error.
    static const std::array<ControllerKeyRow, ControllerKeys::keyCount> table{{
        {"Key_A", "A", "A"},
        {"Key_B", "B", "B"},
        {"Key_X", "X", "X"},
        {"Key_Y", "Y", "Y"},
        {"Key_L", "L1", "L1", "L"},
        {"Key_L2", "L2", "L2", "ZL"},
        {"Key_LeftJoy", "L3", "L3"},
        {"Key_R", "R1", "R1", "R"},
        {"Key_R2", "R2", "R2", "ZR"},
        {"Key_RightJoy", "R3", "R3"},
        {"Key_Reduce", "Select", "Select", nullptr, nullptr, "View"},
        {"Key_Add", "Start", "Start", nullptr, nullptr, "Menu"},
        {"Key_Home", "Home", "N"},
        {"Key_Up", "Up", "Up"},
        {"Key_Down", "Down", "Down"},
        {"Key_Left", "Left", "Left"},
        {"Key_Right", "Right", "Right"},
        {"Key_R4", "Null", "P4"},
        {"Key_L4", "Null", "P3"},
        {"Key_PR", "Null", "P1"},
        {"Key_PL", "Null", "P2"},
        {"Key_N", "Null", "N"},
        {"Key_Star", "Share", nullptr, "Screenshot", "Star"},
        {"Key_Turbo", "Share", nullptr},
    }};
    return table;
}

} // namespace

QString ControllerKeyFace::imageName() const
{
    // Only a null or empty stem means no picture: the stem "Null" is ordinary text and gives
    // "mapping_Null_Normal".
    return image && *image ? QStringLiteral("mapping_%1_Normal").arg(QLatin1String(image)) : QString();
}

QString ControllerKeyFace::titleText() const { return title ? QString::fromUtf8(title) : L(QStringLiteral("连发")); }

std::optional<ControllerKey> ControllerKeys::fromRaw(int raw)
{
    if (raw < 0 || raw >= keyCount)
        return std::nullopt;
    return ControllerKey(raw);
}

QString ControllerKeys::name(ControllerKey key)
{
    return fromRaw(int(key)) ? QString::fromLatin1(controllerKeyRows()[std::size_t(key)].name) : QString();
}

ControllerKeyFace ControllerKeys::face(ControllerKey key, GamepadMode platform)
{
    if (!fromRaw(int(key)))
        return {};
    const ControllerKeyRow &row = controllerKeyRows()[std::size_t(key)];
    const bool sw = platform == GamepadMode::switchMode;
    const bool xinput = platform == GamepadMode::xinputMode;
    ControllerKeyFace f;
    // Picture and title fall back separately. Key_L on the Switch has its own picture "L" but
    // keeps the title "L1", while Key_Star changes both, to "Screenshot" and "Star".
    f.image = sw && row.switchImage ? row.switchImage : xinput && row.xinputImage ? row.xinputImage : row.image;
    f.title = sw && row.switchTitle ? row.switchTitle : row.title;
    return f;
}

QList<QPointF> KeyConfigInfo::linePoints() const
{
    QList<QPointF> out;
    // A point counts as empty only when both coordinates are 0, so (0, 120) in the left label
    // column stays in the line.
    for (const QPointF &p : {k1, k2, k3, k4})
        if (!p.isNull())
            out.append(p);
    return out;
}

std::optional<int> ControllerKeyCatalogue::keyProducing(KeyMap function, GamepadMode platform) const
{
    if (!keyConfig)
        return std::nullopt;
    for (int key = 0; key < keyCount; ++key)
        if (keyConfig(key, platform).keyMap == function)
            return key;
    return std::nullopt;
}

std::optional<int> ControllerKeyCatalogue::mapKeyIndex(KeyMap function, GamepadMode platform) const
{
    if (!defaultKeys)
        return std::nullopt;
    // The alias must come before the table lookup; keyProducing() does not apply it and compares
    // the function as given.
    if (positionAlias)
        function = positionAlias(function);
    const DefaultKeys keys = defaultKeys(platform);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == quint32(rawValue(function)))
            return int(i);
    return std::nullopt;
}

std::optional<int> ControllerKeyCatalogue::keyNamed(const QString &name) const
{
    if (!keyName)
        return std::nullopt;
    for (int key = 0; key < keyCount; ++key)
        if (keyName(key) == name)
            return key;
    return std::nullopt;
}
