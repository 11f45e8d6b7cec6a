#pragma once

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseRecords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

// The QuessaMouse's macros as values, and the compact event stream the
// mouse keeps them in. A macro is a list of key, button, wheel and delay
// steps held in one of the slots M1-M3 (device IDs 1-3) with how a bound
// button runs it. Everything here is pure.
//
// The stream is a plain run of steps, no header, count or terminator:
//   01 mask   buttons held after the step (01 primary, 02 secondary,
//             04 middle, 08 back, 10 forward)
//   02 usage  key press          03 usage  key release
//   09 mask   modifier press     0A mask   modifier release (bit n = E0+n)
//   10 step   one wheel step (01 up, FF down): one action (a press), and a
//             wheel press with the release paired with it is one step
//   20 ms     delay 1-255 ms     21 hi lo  delay, 16 bits
// A macro holds at most 960 actions.

enum class QuessaMouseMacroActionType : quint8 { keyboard = 1, mouse = 2, delay = 3 };
enum class QuessaMouseMacroKeyState : quint8 { down = 1, up = 2 };
enum class QuessaMouseMacroExecution : quint8 { toggle = 0, hold = 1, once = 2 };

struct QuessaMouseMacroAction {
    QuessaMouseMacroActionType type = QuessaMouseMacroActionType::delay;
    quint8 value = 0;
    quint16 param = 0;
    QString name;
    QuessaMouseMacroKeyState keyState = QuessaMouseMacroKeyState::down;
    friend bool operator==(const QuessaMouseMacroAction &, const QuessaMouseMacroAction &) = default;
};

inline size_t qHash(MouseButtonID b, size_t seed = 0) { return ::qHash(quint8(b), seed); }

struct QuessaMouseMacro {
    int slot = 0;
    quint16 macroID = 0;
    QString name;
    QList<QuessaMouseMacroAction> actions;
    QSet<MouseButtonID> boundButtons;
    QuessaMouseMacroExecution execution = QuessaMouseMacroExecution::toggle;
    quint16 loopCount = 1;
    bool exists = false;
    int actionCount = 0;

    // The ID on the mouse: macroID, or the slot while none is assigned.
    quint16 deviceID() const { return macroID != 0 ? macroID : quint16(std::clamp(slot, 0, 65535)); }
    // Forward when bound to it, else back when bound to it.
    std::optional<MouseButtonID> primarySideButton() const;
    static QuessaMouseMacro empty(int slot);
    friend bool operator==(const QuessaMouseMacro &, const QuessaMouseMacro &) = default;
};

// What a button's key mapping says of the macro it runs.
struct QuessaMouseMacroBinding {
    quint16 macroID = 0;
    QuessaMouseMacroExecution execution = QuessaMouseMacroExecution::toggle;
    quint16 loopCount = 1;
    friend bool operator==(const QuessaMouseMacroBinding &, const QuessaMouseMacroBinding &) = default;
};

namespace QuessaMouseMacroLimits {
inline constexpr int maxActions = 960;
inline constexpr int defaultDelayMs = 120;
inline constexpr int longestDelayMs = 32767;
// The longest stream the application writes or reads back.
inline constexpr int maxEventBytes = 8192;
inline constexpr int slotCount = 3;
inline constexpr int nameCharacters = 20;
} // namespace QuessaMouseMacroLimits

QByteArray encodeQuessaMouseMacroEvents(const QuessaMouseMacro &macro);
// Replaces the macro's actions with those decoded from `events`; stops at a
// step it does not know (logged, but for the filler bytes 00 and FF, which
// end the data silently), one cut short, or one that would take the macro
// past maxActions. A key is named as Shift held shows it, whether Shift
// came as a modifier step or a key step. Sets actionCount and, unless
// `events` is empty, exists.
void decodeQuessaMouseMacroEvents(const QByteArray &events, QuessaMouseMacro &macro);
// The steps as words ("A↓ [20ms] A↑"), for logs.
QString describeQuessaMouseMacroEvents(const QByteArray &events);

QString quessaMouseKeyName(quint8 usage);
QString quessaMouseButtonName(quint8 code);
const QHash<quint8, QString> &quessaMouseModifierKeyNames();
const QHash<quint8, QString> &quessaMouseShiftedKeyNames();
const QList<std::pair<QString, quint8>> &quessaMouseKeyNameList();

// Press and release as one unit in the editor.
bool isQuessaMouseMacroRelease(const QuessaMouseMacroAction &action);
std::optional<qsizetype> quessaMouseMacroPairedRelease(qsizetype index, const QList<QuessaMouseMacroAction> &actions);
// Half-open ranges [first, second) covering the list in order.
QList<std::pair<qsizetype, qsizetype>> quessaMouseMacroActionGroups(const QList<QuessaMouseMacroAction> &actions);
std::optional<std::pair<qsizetype, qsizetype>> quessaMouseMacroActionGroup(qsizetype index,
                                                                          const QList<QuessaMouseMacroAction> &actions);

// The assignment that binds the macro to a button (toggle 18, hold 17,
// once 16 with its loop count 1-255).
QuessaMouseAssignment quessaMouseMacroAssignment(const QuessaMouseMacro &macro);
std::optional<QuessaMouseMacroBinding> quessaMouseMacroBinding(quint8 function, const QByteArray &params);

// A name-read answer: min(size - 3, byte 2) bytes of UTF-16 LE from byte 3.
std::optional<QString> decodeQuessaMouseMacroName(const QByteArray &reply);

// A macro file: one JSON object, "type" exactly "quessa_mouse_macro".
// Files over 1 MiB, with more than 960 actions or whose actions encode to
// more than 8192 bytes are refused; numbers out of range take the defaults.
inline constexpr const char *quessaMouseMacroFileType = "quessa_mouse_macro";
std::optional<QuessaMouseMacro> parseQuessaMouseMacroFile(const QByteArray &file);
