#pragma once

#include <QString>
#include <QtGlobal>

// Keyboard keys by their HID usage (usage page 0x07), as the key capture
// reports them. This is the subset key capture can produce; the keyboard
// pages' full key catalogue is expected to take it over.
enum class KeyConfig : quint16 {
    k_A = 0x04, k_B, k_C, k_D, k_E, k_F, k_G, k_H, k_I, k_J, k_K, k_L, k_M,
    k_N, k_O, k_P, k_Q, k_R, k_S, k_T, k_U, k_V, k_W, k_X, k_Y, k_Z,
    k_1 = 0x1E, k_2, k_3, k_4, k_5, k_6, k_7, k_8, k_9, k_0,
    k_Enter = 0x28, k_Esc, k_BackSpace, k_Tab, k_SpaceBar,
    kMINUS = 0x2D, kEQUAL, kLBRACE, kRBRACE, kBACKSLASH,
    kSEMICOLON = 0x33, kQUOTE, kTILDE, kCOMMA, kPERIOD, kSLASH,
    k_CapsLock = 0x39,
    k_F1 = 0x3A, k_F2, k_F3, k_F4, k_F5, k_F6, k_F7, k_F8, k_F9, k_F10, k_F11, k_F12,
    k_Home = 0x4A, k_PgUp, k_Delete, k_End, k_PgDn, k_Right, k_Left, k_Down, k_Up,
    k_NumLock = 0x53, k_NumDivide, k_NumMulti, k_NumReduce, k_NumAdd, k_NumEnter,
    k_Num1, k_Num2, k_Num3, k_Num4, k_Num5, k_Num6, k_Num7, k_Num8, k_Num9, k_Num0, k_NumDel,
    k_F13 = 0x68, k_F14, k_F15, k_F16, k_F17, k_F18, k_F19, k_F20,
    k_Ctrl = 0xE0, k_Shift, k_Alt, k_Option, k_rCtrl, k_rShift, k_rAlt, k_rOption,
};

// The key's short label ("A", "Shift", "rShift", "-"), for step tiles.
QString keyConfigLabel(KeyConfig key);
