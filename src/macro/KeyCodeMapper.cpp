#include "macro/KeyCodeMapper.h"

#include <QHash>
#include <QKeyEvent>

namespace {

using K = KeyConfig;

const QHash<quint32, KeyConfig> &xkbTable()
{
    static const QHash<quint32, KeyConfig> table = [] {
        QHash<quint32, KeyConfig> t;
        // Main block, row by row.
        t.insert(9, K::k_Esc);
        const K digits[] = {K::k_1, K::k_2, K::k_3, K::k_4, K::k_5, K::k_6, K::k_7, K::k_8, K::k_9, K::k_0};
        for (int i = 0; i < 10; ++i)
            t.insert(10 + i, digits[i]);
        t.insert(20, K::kMINUS);
        t.insert(21, K::kEQUAL);
        t.insert(22, K::k_BackSpace);
        t.insert(23, K::k_Tab);
        const K row1[] = {K::k_Q, K::k_W, K::k_E, K::k_R, K::k_T, K::k_Y, K::k_U, K::k_I, K::k_O, K::k_P};
        for (int i = 0; i < 10; ++i)
            t.insert(24 + i, row1[i]);
        t.insert(34, K::kLBRACE);
        t.insert(35, K::kRBRACE);
        t.insert(36, K::k_Enter);
        t.insert(37, K::k_Ctrl);
        const K row2[] = {K::k_A, K::k_S, K::k_D, K::k_F, K::k_G, K::k_H, K::k_J, K::k_K, K::k_L};
        for (int i = 0; i < 9; ++i)
            t.insert(38 + i, row2[i]);
        t.insert(47, K::kSEMICOLON);
        t.insert(48, K::kQUOTE);
        t.insert(49, K::kTILDE);
        t.insert(50, K::k_Shift);
        t.insert(51, K::kBACKSLASH);
        const K row3[] = {K::k_Z, K::k_X, K::k_C, K::k_V, K::k_B, K::k_N, K::k_M};
        for (int i = 0; i < 7; ++i)
            t.insert(52 + i, row3[i]);
        t.insert(59, K::kCOMMA);
        t.insert(60, K::kPERIOD);
        t.insert(61, K::kSLASH);
        t.insert(62, K::k_rShift);
        t.insert(63, K::k_NumMulti);
        t.insert(64, K::k_Alt);
        t.insert(65, K::k_SpaceBar);
        t.insert(66, K::k_CapsLock);
        for (int i = 0; i < 10; ++i)
            t.insert(67 + i, KeyConfig(quint16(K::k_F1) + i));
        t.insert(77, K::k_NumLock);
        // Keypad.
        t.insert(79, K::k_Num7);
        t.insert(80, K::k_Num8);
        t.insert(81, K::k_Num9);
        t.insert(82, K::k_NumReduce);
        t.insert(83, K::k_Num4);
        t.insert(84, K::k_Num5);
        t.insert(85, K::k_Num6);
        t.insert(86, K::k_NumAdd);
        t.insert(87, K::k_Num1);
        t.insert(88, K::k_Num2);
        t.insert(89, K::k_Num3);
        t.insert(90, K::k_Num0);
        t.insert(91, K::k_NumDel);
        t.insert(95, K::k_F11);
        t.insert(96, K::k_F12);
        t.insert(104, K::k_NumEnter);
        t.insert(105, K::k_rCtrl);
        t.insert(106, K::k_NumDivide);
        t.insert(108, K::k_rAlt);
        // Navigation.
        t.insert(110, K::k_Home);
        t.insert(111, K::k_Up);
        t.insert(112, K::k_PgUp);
        t.insert(113, K::k_Left);
        t.insert(114, K::k_Right);
        t.insert(115, K::k_End);
        t.insert(116, K::k_Down);
        t.insert(117, K::k_PgDn);
        t.insert(119, K::k_Delete);
        t.insert(133, K::k_Option);
        t.insert(134, K::k_rOption);
        for (int i = 0; i < 8; ++i)
            t.insert(191 + i, KeyConfig(quint16(K::k_F13) + i));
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
        return KeyConfig(quint16(K::k_A) + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        const int d = qtKey - Qt::Key_0;
        if (keypad)
            return d == 0 ? K::k_Num0 : KeyConfig(quint16(K::k_Num1) + d - 1);
        return d == 0 ? K::k_0 : KeyConfig(quint16(K::k_1) + d - 1);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return KeyConfig(quint16(K::k_F1) + (qtKey - Qt::Key_F1));
    if (qtKey >= Qt::Key_F13 && qtKey <= Qt::Key_F20)
        return KeyConfig(quint16(K::k_F13) + (qtKey - Qt::Key_F13));
    switch (qtKey) {
    case Qt::Key_Shift: return sym == XK_Shift_R ? K::k_rShift : K::k_Shift;
    case Qt::Key_Control: return sym == XK_Control_R ? K::k_rCtrl : K::k_Ctrl;
    case Qt::Key_Alt: return sym == XK_Alt_R ? K::k_rAlt : K::k_Alt;
    case Qt::Key_AltGr: return K::k_rAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return (sym == XK_Super_R || sym == XK_Meta_R || qtKey == Qt::Key_Super_R) ? K::k_rOption : K::k_Option;
    case Qt::Key_Return: return K::k_Enter;
    case Qt::Key_Enter: return keypad ? K::k_NumEnter : K::k_Enter;
    case Qt::Key_Escape: return K::k_Esc;
    case Qt::Key_Backspace: return K::k_BackSpace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return K::k_Tab;
    case Qt::Key_Space: return K::k_SpaceBar;
    case Qt::Key_CapsLock: return K::k_CapsLock;
    case Qt::Key_Up: return K::k_Up;
    case Qt::Key_Down: return K::k_Down;
    case Qt::Key_Left: return K::k_Left;
    case Qt::Key_Right: return K::k_Right;
    case Qt::Key_NumLock: return K::k_NumLock;
    case Qt::Key_Minus: return keypad ? K::k_NumReduce : K::kMINUS;
    case Qt::Key_Plus: return keypad ? K::k_NumAdd : std::optional<KeyConfig>(K::kEQUAL);
    case Qt::Key_Asterisk: return keypad ? std::optional<KeyConfig>(K::k_NumMulti) : std::nullopt;
    case Qt::Key_Slash: return keypad ? K::k_NumDivide : K::kSLASH;
    case Qt::Key_Period: return keypad ? K::k_NumDel : K::kPERIOD;
    case Qt::Key_Equal: return K::kEQUAL;
    case Qt::Key_BracketLeft: return K::kLBRACE;
    case Qt::Key_BracketRight: return K::kRBRACE;
    case Qt::Key_Backslash: return K::kBACKSLASH;
    case Qt::Key_Semicolon: return K::kSEMICOLON;
    case Qt::Key_Apostrophe: return K::kQUOTE;
    case Qt::Key_QuoteLeft: return K::kTILDE;
    case Qt::Key_Comma: return K::kCOMMA;
    case Qt::Key_PageUp: return K::k_PgUp;
    case Qt::Key_PageDown: return K::k_PgDn;
    case Qt::Key_Home: return K::k_Home;
    case Qt::Key_End: return K::k_End;
    case Qt::Key_Delete: return K::k_Delete;
    default: break;
    }
    if (sym == XK_ISO_Level3_Shift)
        return K::k_rAlt;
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
    if (v >= quint16(K::k_A) && v <= quint16(K::k_Z))
        return QString(QChar('A' + (v - quint16(K::k_A))));
    if (v >= quint16(K::k_1) && v <= quint16(K::k_9))
        return QString::number(v - quint16(K::k_1) + 1);
    if (v >= quint16(K::k_F1) && v <= quint16(K::k_F12))
        return QStringLiteral("F%1").arg(v - quint16(K::k_F1) + 1);
    if (v >= quint16(K::k_F13) && v <= quint16(K::k_F20))
        return QStringLiteral("F%1").arg(v - quint16(K::k_F13) + 13);
    if (v >= quint16(K::k_Num1) && v <= quint16(K::k_Num9))
        return QStringLiteral("Num%1").arg(v - quint16(K::k_Num1) + 1);
    switch (key) {
    case K::k_0: return QStringLiteral("0");
    case K::k_Enter: return QStringLiteral("Enter");
    case K::k_Esc: return QStringLiteral("Esc");
    case K::k_BackSpace: return QStringLiteral("BackSpace");
    case K::k_Tab: return QStringLiteral("Tab");
    case K::k_SpaceBar: return QStringLiteral("Space");
    case K::kMINUS: return QStringLiteral("-");
    case K::kEQUAL: return QStringLiteral("=");
    case K::kLBRACE: return QStringLiteral("[");
    case K::kRBRACE: return QStringLiteral("]");
    case K::kBACKSLASH: return QStringLiteral("\\");
    case K::kSEMICOLON: return QStringLiteral(";");
    case K::kQUOTE: return QStringLiteral("'");
    case K::kTILDE: return QStringLiteral("`");
    case K::kCOMMA: return QStringLiteral(",");
    case K::kPERIOD: return QStringLiteral(".");
    case K::kSLASH: return QStringLiteral("/");
    case K::k_CapsLock: return QStringLiteral("Caps");
    case K::k_Home: return QStringLiteral("Home");
    case K::k_PgUp: return QStringLiteral("PgUp");
    case K::k_Delete: return QStringLiteral("Del");
    case K::k_End: return QStringLiteral("End");
    case K::k_PgDn: return QStringLiteral("PgDn");
    case K::k_Right: return QStringLiteral("Right");
    case K::k_Left: return QStringLiteral("Left");
    case K::k_Down: return QStringLiteral("Down");
    case K::k_Up: return QStringLiteral("Up");
    case K::k_NumLock: return QStringLiteral("NumLock");
    case K::k_NumDivide: return QStringLiteral("Num/");
    case K::k_NumMulti: return QStringLiteral("Num*");
    case K::k_NumReduce: return QStringLiteral("Num-");
    case K::k_NumAdd: return QStringLiteral("Num+");
    case K::k_NumEnter: return QStringLiteral("NumEnter");
    case K::k_Num0: return QStringLiteral("Num0");
    case K::k_NumDel: return QStringLiteral("Num.");
    case K::k_Ctrl: return QStringLiteral("Ctrl");
    case K::k_Shift: return QStringLiteral("Shift");
    case K::k_Alt: return QStringLiteral("Alt");
    case K::k_Option: return QStringLiteral("Win");
    case K::k_rCtrl: return QStringLiteral("rCtrl");
    case K::k_rShift: return QStringLiteral("rShift");
    case K::k_rAlt: return QStringLiteral("rAlt");
    case K::k_rOption: return QStringLiteral("rWin");
    default: return QStringLiteral("Unknown");
    }
}
