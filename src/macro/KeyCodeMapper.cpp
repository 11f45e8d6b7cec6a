#include "macro/KeyCodeMapper.h"

#include <QHash>
#include <QKeyEvent>

namespace {

using KC = KeyConfig;

const QHash<quint32, KeyConfig> &xkbTable()
{
    static const QHash<quint32, KeyConfig> table = [] {
        QHash<quint32, KeyConfig> t;
        // Main block, row by row.
        t.insert(9, KC::k_Esc);
        const KC digits[] = {KC::k_1, KC::k_2, KC::k_3, KC::k_4, KC::k_5, KC::k_6, KC::k_7, KC::k_8, KC::k_9, KC::k_0};
        for (int i = 0; i < 10; ++i)
            t.insert(10 + i, digits[i]);
        t.insert(20, KC::kMINUS);
        t.insert(21, KC::kEQUAL);
        t.insert(22, KC::k_BackSpace);
        t.insert(23, KC::k_Tab);
        const KC row1[] = {KC::k_Q, KC::k_W, KC::k_E, KC::k_R, KC::k_T, KC::k_Y, KC::k_U, KC::k_I, KC::k_O, KC::k_P};
        for (int i = 0; i < 10; ++i)
            t.insert(24 + i, row1[i]);
        t.insert(34, KC::kLBRACE);
        t.insert(35, KC::kRBRACE);
        t.insert(36, KC::k_Enter);
        t.insert(37, KC::k_Ctrl);
        const KC row2[] = {KC::k_A, KC::k_S, KC::k_D, KC::k_F, KC::k_G, KC::k_H, KC::k_J, KC::k_K, KC::k_L};
        for (int i = 0; i < 9; ++i)
            t.insert(38 + i, row2[i]);
        t.insert(47, KC::kSEMICOLON);
        t.insert(48, KC::kQUOTE);
        t.insert(49, KC::kTILDE);
        t.insert(50, KC::k_Shift);
        t.insert(51, KC::kBACKSLASH);
        const KC row3[] = {KC::k_Z, KC::k_X, KC::k_C, KC::k_V, KC::k_B, KC::k_N, KC::k_M};
        for (int i = 0; i < 7; ++i)
            t.insert(52 + i, row3[i]);
        t.insert(59, KC::kCOMMA);
        t.insert(60, KC::kPERIOD);
        t.insert(61, KC::kSLASH);
        t.insert(62, KC::k_rShift);
        t.insert(63, KC::k_NumMulti);
        t.insert(64, KC::k_Alt);
        t.insert(65, KC::k_SpaceBar);
        t.insert(66, KC::k_CapsLock);
        for (int i = 0; i < 10; ++i)
            t.insert(67 + i, KeyConfig(quint16(KC::k_F1) + i));
        t.insert(77, KC::k_NumLock);
        // Keypad.
        t.insert(79, KC::k_Num7);
        t.insert(80, KC::k_Num8);
        t.insert(81, KC::k_Num9);
        t.insert(82, KC::k_NumReduce);
        t.insert(83, KC::k_Num4);
        t.insert(84, KC::k_Num5);
        t.insert(85, KC::k_Num6);
        t.insert(86, KC::k_NumAdd);
        t.insert(87, KC::k_Num1);
        t.insert(88, KC::k_Num2);
        t.insert(89, KC::k_Num3);
        t.insert(90, KC::k_Num0);
        t.insert(91, KC::k_NumDel);
        t.insert(95, KC::k_F11);
        t.insert(96, KC::k_F12);
        t.insert(104, KC::k_NumEnter);
        t.insert(105, KC::k_rCtrl);
        t.insert(106, KC::k_NumDivide);
        t.insert(108, KC::k_rAlt);
        // Navigation.
        t.insert(110, KC::k_Home);
        t.insert(111, KC::k_Up);
        t.insert(112, KC::k_PgUp);
        t.insert(113, KC::k_Left);
        t.insert(114, KC::k_Right);
        t.insert(115, KC::k_End);
        t.insert(116, KC::k_Down);
        t.insert(117, KC::k_PgDn);
        t.insert(119, KC::k_Delete);
        t.insert(133, KC::k_Option);
        t.insert(134, KC::k_rOption);
        for (int i = 0; i < 8; ++i)
            t.insert(191 + i, KeyConfig(quint16(KC::k_F13) + i));
        return t;
    }();
    return table;
}

// X key symbols of the modifiers.
constexpr quint32 XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2, XK_Control_L = 0xffe3, XK_Control_R = 0xffe4,
                  XK_Meta_L = 0xffe7, XK_Meta_R = 0xffe8, XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea,
                  XK_Super_L = 0xffeb, XK_Super_R = 0xffec, XK_ISO_Level3_Shift = 0xfe03;

} // namespace

std::optional<KeyConfig> KeyCodeMapper::mapKeyCode(quint32 xkbKeyCode)
{
    const auto &t = xkbTable();
    const auto it = t.constFind(xkbKeyCode);
    if (it == t.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<KeyConfig> KeyCodeMapper::mapQtKey(int qtKey, quint32 sym, bool keypad)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return KeyConfig(quint16(KC::k_A) + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        const int d = qtKey - Qt::Key_0;
        if (keypad)
            return d == 0 ? KC::k_Num0 : KeyConfig(quint16(KC::k_Num1) + d - 1);
        return d == 0 ? KC::k_0 : KeyConfig(quint16(KC::k_1) + d - 1);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return KeyConfig(quint16(KC::k_F1) + (qtKey - Qt::Key_F1));
    if (qtKey >= Qt::Key_F13 && qtKey <= Qt::Key_F20)
        return KeyConfig(quint16(KC::k_F13) + (qtKey - Qt::Key_F13));
    switch (qtKey) {
    case Qt::Key_Shift: return sym == XK_Shift_R ? KC::k_rShift : KC::k_Shift;
    case Qt::Key_Control: return sym == XK_Control_R ? KC::k_rCtrl : KC::k_Ctrl;
    case Qt::Key_Alt: return sym == XK_Alt_R ? KC::k_rAlt : KC::k_Alt;
    case Qt::Key_AltGr: return KC::k_rAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return (sym == XK_Super_R || sym == XK_Meta_R || qtKey == Qt::Key_Super_R) ? KC::k_rOption : KC::k_Option;
    case Qt::Key_Return: return KC::k_Enter;
    case Qt::Key_Enter: return keypad ? KC::k_NumEnter : KC::k_Enter;
    case Qt::Key_Escape: return KC::k_Esc;
    case Qt::Key_Backspace: return KC::k_BackSpace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KC::k_Tab;
    case Qt::Key_Space: return KC::k_SpaceBar;
    case Qt::Key_CapsLock: return KC::k_CapsLock;
    case Qt::Key_Up: return KC::k_Up;
    case Qt::Key_Down: return KC::k_Down;
    case Qt::Key_Left: return KC::k_Left;
    case Qt::Key_Right: return KC::k_Right;
    case Qt::Key_NumLock: return KC::k_NumLock;
    case Qt::Key_Minus: return keypad ? KC::k_NumReduce : KC::kMINUS;
    case Qt::Key_Plus: return keypad ? KC::k_NumAdd : std::optional<KeyConfig>(KC::kEQUAL);
    case Qt::Key_Asterisk: return keypad ? std::optional<KeyConfig>(KC::k_NumMulti) : std::nullopt;
    case Qt::Key_Slash: return keypad ? KC::k_NumDivide : KC::kSLASH;
    case Qt::Key_Period: return keypad ? KC::k_NumDel : KC::kPERIOD;
    case Qt::Key_Equal: return KC::kEQUAL;
    case Qt::Key_BracketLeft: return KC::kLBRACE;
    case Qt::Key_BracketRight: return KC::kRBRACE;
    case Qt::Key_Backslash: return KC::kBACKSLASH;
    case Qt::Key_Semicolon: return KC::kSEMICOLON;
    case Qt::Key_Apostrophe: return KC::kQUOTE;
    case Qt::Key_QuoteLeft: return KC::kTILDE;
    case Qt::Key_Comma: return KC::kCOMMA;
    case Qt::Key_PageUp: return KC::k_PgUp;
    case Qt::Key_PageDown: return KC::k_PgDn;
    case Qt::Key_Home: return KC::k_Home;
    case Qt::Key_End: return KC::k_End;
    case Qt::Key_Delete: return KC::k_Delete;
    default: break;
    }
    if (sym == XK_ISO_Level3_Shift)
        return KC::k_rAlt;
    return std::nullopt;
}

std::optional<KeyConfig> KeyCodeMapper::mapEvent(const QKeyEvent &event)
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (event.nativeScanCode() != 0)
        return mapKeyCode(event.nativeScanCode());
#endif
    return mapQtKey(event.key(), event.nativeVirtualKey(), event.modifiers().testFlag(Qt::KeypadModifier));
}

QString keyConfigLabel(KeyConfig key)
{
    const quint16 v = quint16(key);
    if (v >= quint16(KC::k_A) && v <= quint16(KC::k_Z))
        return QString(QChar('A' + (v - quint16(KC::k_A))));
    if (v >= quint16(KC::k_1) && v <= quint16(KC::k_9))
        return QString::number(v - quint16(KC::k_1) + 1);
    if (v >= quint16(KC::k_F1) && v <= quint16(KC::k_F12))
        return QStringLiteral("F%1").arg(v - quint16(KC::k_F1) + 1);
    if (v >= quint16(KC::k_F13) && v <= quint16(KC::k_F20))
        return QStringLiteral("F%1").arg(v - quint16(KC::k_F13) + 13);
    if (v >= quint16(KC::k_Num1) && v <= quint16(KC::k_Num9))
        return QStringLiteral("Num%1").arg(v - quint16(KC::k_Num1) + 1);
    switch (key) {
    case KC::k_0: return QStringLiteral("0");
    case KC::k_Enter: return QStringLiteral("Enter");
    case KC::k_Esc: return QStringLiteral("Esc");
    case KC::k_BackSpace: return QStringLiteral("BackSpace");
    case KC::k_Tab: return QStringLiteral("Tab");
    case KC::k_SpaceBar: return QStringLiteral("Space");
    case KC::kMINUS: return QStringLiteral("-");
    case KC::kEQUAL: return QStringLiteral("=");
    case KC::kLBRACE: return QStringLiteral("[");
    case KC::kRBRACE: return QStringLiteral("]");
    case KC::kBACKSLASH: return QStringLiteral("\\");
    case KC::kSEMICOLON: return QStringLiteral(";");
    case KC::kQUOTE: return QStringLiteral("'");
    case KC::kTILDE: return QStringLiteral("`");
    case KC::kCOMMA: return QStringLiteral(",");
    case KC::kPERIOD: return QStringLiteral(".");
    case KC::kSLASH: return QStringLiteral("/");
    case KC::k_CapsLock: return QStringLiteral("Caps");
    case KC::k_Home: return QStringLiteral("Home");
    case KC::k_PgUp: return QStringLiteral("PgUp");
    case KC::k_Delete: return QStringLiteral("Del");
    case KC::k_End: return QStringLiteral("End");
    case KC::k_PgDn: return QStringLiteral("PgDn");
    case KC::k_Right: return QStringLiteral("Right");
    case KC::k_Left: return QStringLiteral("Left");
    case KC::k_Down: return QStringLiteral("Down");
    case KC::k_Up: return QStringLiteral("Up");
    case KC::k_NumLock: return QStringLiteral("NumLock");
    case KC::k_NumDivide: return QStringLiteral("Num/");
    case KC::k_NumMulti: return QStringLiteral("Num*");
    case KC::k_NumReduce: return QStringLiteral("Num-");
    case KC::k_NumAdd: return QStringLiteral("Num+");
    case KC::k_NumEnter: return QStringLiteral("NumEnter");
    case KC::k_Num0: return QStringLiteral("Num0");
    case KC::k_NumDel: return QStringLiteral("Num.");
    case KC::k_Ctrl: return QStringLiteral("Ctrl");
    case KC::k_Shift: return QStringLiteral("Shift");
    case KC::k_Alt: return QStringLiteral("Alt");
    case KC::k_Option: return QStringLiteral("Win");
    case KC::k_rCtrl: return QStringLiteral("rCtrl");
    case KC::k_rShift: return QStringLiteral("rShift");
    case KC::k_rAlt: return QStringLiteral("rAlt");
    case KC::k_rOption: return QStringLiteral("rWin");
    default: return QStringLiteral("Unknown");
    }
}
