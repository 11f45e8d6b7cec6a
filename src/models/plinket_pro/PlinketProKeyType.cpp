/*
 * Answers each question about a key from a single static table with one row per enum value. Every
 * layoutInfo overload ends in the two-argument one, which picks the X-input or the other half of a
 * row and turns its C strings into a LayoutInfo by value. The reverse lookup fromKeyMap walks the
 * same rows through layoutInfo, so its answer changes with the gamepad platform that
 * GamepadManager reports at that moment. Stick values take their own switch and do not touch the
 * table.
 */
#include "models/plinket_pro/PlinketProKeyType.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

namespace PlinketProKeys {

namespace {

using K = KeyMap;
using PK = PlinketProKeyType;

// Frame and background are shared by both platforms, while code, title and image come in pairs.
// The members are filled by position, so a new or moved field means touching every row.
struct KeyRow {
    QRectF frame;
    const char *background;
    K xinputKey, otherKey;
    const char *xinputTitle, *otherTitle; // titles marked with '~' are string-table keys
    const char *xinputImage, *otherImage;
};

// Turns a table title into display text: null gives an empty string, "A" stays "A", and a marked
// title loses its first character and goes through L. The lookup runs at each call, so the table
// itself holds no translated text.
QString text(const char *t)
{
    if (!t)
        return {};
    const QString s = QString::fromUtf8(t);
    return s.startsWith(u'~') ? L(s.mid(1)) : s;
}

// Indexes straight by the enum's value with no range check, so a raw number has to be checked
// before it is cast to a key, as layoutInfo(int) does.
const KeyRow &plinketProRow(PK key)
{
    // Row order must equal the enum order, since nothing in a row names its key: Key_Star is 12
    // and gets the thirteenth row. A row too many does not compile, but a missing one would be
    // zero-filled without an error. An empty frame means the key has no place on the controller
    // picture, and callers test for that with isEmpty().
    static const KeyRow rows[count] = {
        {{257.5, 158.8, 39, 39}, "Plinket_circle", K::K_A, K::K_B, "A", "B", "mapping_A_Normal", "mapping_B_Normal"},
        {{303, 136, 39, 39}, "Plinket_circle", K::K_B, K::K_A, "B", "A", "mapping_B_Normal", "mapping_A_Normal"},
        {{259, 107, 39, 39}, "Plinket_circle", K::K_X, K::K_Y, "X", "Y", "mapping_X_Normal", "mapping_Y_Normal"},
        {{305.6, 85, 39, 39}, "Plinket_circle", K::K_Y, K::K_X, "Y", "X", "mapping_Y_Normal", "mapping_X_Normal"},
        {{405, 98.5, 39, 39}, "Plinket_circle", K::K_L1, K::K_L1, "LB", "L", "mapping_L1_Normal", "mapping_L_Normal"},
        {{356, 89, 39, 39}, "Plinket_circle", K::K_R1, K::K_R1, "RB", "R", "mapping_R1_Normal", "mapping_R_Normal"},
        {{403, 148.6, 39, 39}, "Plinket_circle", K::K_L2, K::K_L2, "LT", "ZL", "mapping_L2_Normal", "mapping_ZL_Normal"},
        {{353.8, 140, 39, 39}, "Plinket_circle", K::K_R2, K::K_R2, "RT", "ZR", "mapping_R2_Normal", "mapping_ZR_Normal"},
        {{378, 29, 17, 17}, "Plinket_circle", K::K_L3, K::K_L3, "LS", "LS", "mapping_L3_Normal", "mapping_L3_Normal"},
        {{405, 29, 17, 17}, "Plinket_circle", K::K_R3, K::K_R3, "RS", "RS", "mapping_R3_Normal", "mapping_R3_Normal"},
        {{430.5, 30.5, 28, 14}, "Plinket_select_start", K::K_Select, K::K_Select, "SELECT", "SELECT",
         "mapping_View_Normal", "mapping_Select_Normal"},
        {{462.5, 30.5, 28, 14}, "Plinket_select_start", K::K_Start, K::K_Start, "START", "START",
         "mapping_Menu_Normal", "mapping_Start_Normal"},
        {{}, nullptr, K::K_N, K::K_N, nullptr, nullptr, "mapping_Null_Normal", "mapping_Null_Normal"},
        {{}, nullptr, K::K_N, K::K_N, nullptr, nullptr, "mapping_Null_Normal", "mapping_Null_Normal"},
        {{236.7, 220.5, 42.7, 42.7}, "Plinket_circle", K::K_Up, K::K_Up, "Up", "Up", "mapping_Up_Normal", "mapping_Up_Normal"},
        {{165, 107, 39, 39}, "Plinket_circle", K::K_Down, K::K_Down, "Down", "Down", "mapping_Down_Normal",
         "mapping_Down_Normal"},
        {{112.9, 111, 39, 39}, "Plinket_circle", K::K_Left, K::K_Left, "Left", "Left", "mapping_Left_Normal",
         "mapping_Left_Normal"},
        {{211, 132.5, 39, 39}, "Plinket_circle", K::K_Right, K::K_Right, "Right", "Right", "mapping_Right_Normal",
         "mapping_Right_Normal"},
        {{163.6, 67, 57, 39.6}, "PlinketPro_P1", K::K_P1, K::K_P1, "P1", "P1", "mapping_Null_Normal", "mapping_Null_Normal"},
        {{198, 193, 41, 57}, "PlinketPro_P2", K::K_P2, K::K_P2, "P2", "P2", "mapping_Null_Normal", "mapping_Null_Normal"},
        {{241, 67, 57, 39.6}, "PlinketPro_P3", K::K_P3, K::K_P3, "P3", "P3", "mapping_Null_Normal", "mapping_Null_Normal"},
        {{272, 200, 58, 67}, "PlinketPro_P4", K::K_P4, K::K_P4, "P4", "P4", "mapping_Null_Normal", "mapping_Null_Normal"},
        {{64.6, 129.6, 39, 39}, "Plinket_circle", K::K_P5, K::K_P5, "P5", "P5", "mapping_Null_Normal", "mapping_Null_Normal"},
        {{352, 29, 17, 17}, "Plinket_circle", K::K_N, K::K_ScreenShot, "N", "~截图", "mapping_Null_Normal",
         "mapping_Null_Normal"},
        {{}, "mapping_Share_Normal", K::K_Turbo, K::K_Turbo, "~连发", "~连发", nullptr, nullptr},
        {{}, nullptr, K::K_N, K::K_N, nullptr, nullptr, "mapping_Null_Normal", "mapping_Null_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "LS Up", "LS Up", "mapping_L_Up_Normal", "mapping_L_Up_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "LS Down", "LS Down", "mapping_L_Down_Normal", "mapping_L_Down_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "LS Left", "LS Left", "mapping_L_Left_Normal", "mapping_L_Left_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "LS Right", "LS Right", "mapping_L_Right_Normal", "mapping_L_Right_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "RS Up", "RS Up", "mapping_R_Up_Normal", "mapping_R_Up_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "RS Down", "RS Down", "mapping_R_Down_Normal", "mapping_R_Down_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "RS Left", "RS Left", "mapping_R_Left_Normal", "mapping_R_Left_Normal"},
        {{}, nullptr, K::K_N, K::K_N, "RS Right", "RS Right", "mapping_R_Right_Normal", "mapping_R_Right_Normal"},
    };
    return rows[int(key)];
}

} // namespace

const QList<PlinketProKeyType> &allCases()
{
    // Built once on first use and then shared, so the returned reference stays valid for the whole
    // run. The casts rely on the enum running from 0 to count - 1 without gaps.
    static const QList<PK> all = [] {
        QList<PK> out;
        for (int i = 0; i < count; ++i)
            out << PK(i);
        return out;
    }();
    return all;
}

LayoutInfo layoutInfo(PlinketProKeyType key, bool xinput)
{
    const KeyRow &r = plinketProRow(key);
    LayoutInfo info;
    info.frame = r.frame;
    // Not every row has each string: Key_Star has no background and Key_Turbo no mapping image.
    // Null pointers become empty strings here, so callers need only isEmpty().
    info.background = r.background ? QString::fromLatin1(r.background) : QString();
    // For Key_A this gives K_A and title "A" on X-input, but K_B and "B" otherwise. Key, title and
    // image must all be chosen by the same flag or the tile would show one button and send
    // another.
    info.keyMap = xinput ? r.xinputKey : r.otherKey;
    info.title = text(xinput ? r.xinputTitle : r.otherTitle);
    const char *image = xinput ? r.xinputImage : r.otherImage;
    info.imageName = image ? QString::fromLatin1(image) : QString();
    return info;
}

LayoutInfo layoutInfo(PlinketProKeyType key)
{
    // Any platform other than xinputMode gets the second half of the row.
    return layoutInfo(key, GamepadManager::shared().currentPlatform == GamepadMode::xinputMode);
}

LayoutInfo layoutInfo(int raw)
{
    // With count at 34, the values -1 and 34 both fall back to Key_Star, whose row has an empty
    // frame and the code K_N, while 33 is still Key_Joy_R_Right. The check must come before the
    // cast, because the table lookup does none.
    return layoutInfo(raw >= 0 && raw < count ? PK(raw) : PK::Key_Star);
}

std::optional<PlinketProKeyType> fromKeyMap(KeyMap code)
{
    // Many rows carry K_N, the first being Key_Star, so without this test the scan would report
    // that key for "no code".
    if (code == K::K_N)
        return std::nullopt;
    // The scan follows the enum order and compares codes of the current platform: K_A finds Key_A
    // on X-input and Key_B elsewhere. K_ScreenShot is found only off X-input, because the X-input
    // half of that row holds K_N.
    for (PK key : allCases())
        if (layoutInfo(key).keyMap == code)
            return key;
    return std::nullopt;
}

std::optional<PlinketProKeyType> fromStickValue(quint32 value)
{
    // Values are matched whole, not as bit masks, so two directions combined into one value give
    // no key.
    switch (value) {
    case 0x100000: return PK::Key_Joy_L_Up;
    case 0x20000000: return PK::Key_Joy_L_Down;
    case 0x80000: return PK::Key_Joy_L_Left;
    case 0x10000000: return PK::Key_Joy_L_Right;
    case 0x8000001: return PK::Key_Joy_R_Up;
    case 0x8000002: return PK::Key_Joy_R_Down;
    case 0x8000004: return PK::Key_Joy_R_Left;
    case 0x8000008: return PK::Key_Joy_R_Right;
    default: return std::nullopt;
    }
}

QList<PlinketProKeyType> casesExcluding(const QList<PlinketProKeyType> &excluded)
{
    // Keeps the enum order of allCases whatever the order of the excluded list; duplicates in that
    // list make no difference.
    QList<PK> out;
    for (PK key : allCases())
        if (!excluded.contains(key))
            out << key;
    return out;
}

} // namespace PlinketProKeys
