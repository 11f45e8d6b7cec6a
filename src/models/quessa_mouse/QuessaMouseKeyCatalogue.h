#pragma once

#include "models/mouse/MouseRecords.h"
#include "models/quessa_mouse/QuessaMouseRecords.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// What a QuessaMouse button can be set to on the mapping page (three
// categories, eight tabs, 111 keys), how a chosen key becomes an assignment,
// how an assignment is named and pictured, how a mapping read back is
// judged, and where the button tiles sit around the mouse picture. No
// widget and no device traffic: the pages and the button test use these.

struct QuessaMouseCatalogueKey {
    QString label; // shown as it stands, in every language
    quint8 code = 0;
};

struct QuessaMouseKeyTab {
    QString name;
    QList<QuessaMouseCatalogueKey> keys;
};

struct QuessaMouseKeyCategory {
    QString name;
    QString icon;
    QList<QuessaMouseKeyTab> tabs;
};

namespace QuessaMouseKeys {

// How a bound macro runs, as the macro page records it with its binding.
struct MacroBinding {
    enum class Execution : quint8 { toggle, hold, once };
    quint16 macroID = 0;
    Execution execution = Execution::toggle;
    quint16 loopCount = 0;
};

// Category 0 "基础" (字母, 数字/符号, 功能/导航, 特殊, 数字键盘, 鼠标),
// 1 "多媒体", 2 "宏"; built once.
const QList<QuessaMouseKeyCategory> &catalogue();
QList<QuessaMouseCatalogueKey> digitAndSymbolKeys();
QList<QuessaMouseCatalogueKey> functionAndNavigationKeys();
int keyCount();

inline constexpr int basicCategory = 0;
inline constexpr int mediaCategory = 1;
inline constexpr int macroCategory = 2;
inline constexpr int mouseTab = 5;
inline constexpr int functionTab = 2;

// The mouse tab and the macro category show chips; the rest key buttons.
bool showsChips(int category, int tab);
// Every basic tab but function and navigation takes modifiers.
bool takesModifiers(int category, int tab);
// Shift (0x02) for a one-character label that is no digit on a digit-row
// code (the symbols "!" to ")"), else 0.
quint8 shiftedDigitModifier(const QString &label, quint8 code);

// The assignment of a key chosen from `category`/`tab` (not a combination).
// A macro key takes its slot's device ID and the binding the macro page
// recorded for it (none: toggled).
QuessaMouseAssignment assignmentForKey(int category, int tab, const QuessaMouseCatalogueKey &key, quint16 macroID,
                                       const std::optional<MacroBinding> &binding);
// A combination: a mouse-tab main key ignores the modifiers.
QuessaMouseAssignment comboAssignment(int tab, const QuessaMouseCatalogueKey &mainKey, quint8 modifiers);

// The name of a keyboard usage: the modifiers ("左Ctrl" …), else the first
// catalogue label of the code (digits before their symbols), else "0x%02X".
QString keyName(quint8 code);
// The string-table key of a consumer usage; empty when it has none.
QString mediaKeyName(quint16 usage);
// The chip pictures of the mouse tab, by position.
QString mouseButtonIconName(int index);

// Finds the macro slot (1-3) whose device ID is `macroID`.
using SlotOfMacro = std::function<std::optional<int>(quint16 macroID)>;

// What a tile or a test record shows for a mapping (localised).
QString mappingDisplayText(quint8 functionID, const QByteArray &params, const SlotOfMacro &slotOf = {});
// The picture of a mouse-button mapping (function 1 with one main-button
// code); empty otherwise.
QString mappingIconName(quint8 functionID, const QByteArray &params);
// The catalogue code a mapping stands for (the key marked in the grid).
std::optional<quint8> assignedKeyCode(quint8 functionID, const QByteArray &params, const SlotOfMacro &slotOf = {});

// A mapping read back, judged against the mapping cache: an unusable reply
// falls back on the cache (trusted), a short parameter list is completed
// from it, and a reply naming another button is trusted only when it says
// exactly what the cache holds.
struct JudgedMapping {
    quint8 functionID = 0;
    QByteArray params;
    bool trusted = true;
    bool fromCache = false;
    bool echoMismatch = false;
    bool completedFromCache = false;
};
std::optional<JudgedMapping> judgeMappingReply(quint8 button, const QByteArray &reply,
                                               const std::optional<std::pair<quint8, QByteArray>> &cached);

// "01-02 1E" style text of bytes for log lines.
QString hexList(const QByteArray &bytes);

} // namespace QuessaMouseKeys

// Where the five button tiles of the mapping page sit around the 300 x 260
// mouse picture and where their lead lines run, in the container's
// coordinates (y downwards); the offsets scale with a picture drawn
// smaller. Positions in diagram order: left, right, middle, back, forward.
namespace QuessaMouseKeyLayout {

inline constexpr int positionCount = 5;
inline constexpr double pictureWidth = 300;
inline constexpr double pictureHeight = 260;
inline constexpr double rowOffsets[3] = {47.2972972972973, 107.56756756756758, 166.21621621621622};
inline constexpr double lineInset = 79.45945945945947;
inline constexpr int tileSize = 42;
inline constexpr int tileGap = 8;

quint8 buttonAt(int position);
QString iconAt(int position);
bool isLocked(int position);
int rowOf(int position);
// The string-table key of the tile's title ("主键", "中键", "侧键").
QString titleKeyAt(int position);
bool isRightSide(int position, HandMode hand);
// The lead line: from inside the picture to the tile's near edge; none for
// the forward button.
struct LeadLine {
    QPointF start;
    QPointF center;
};
std::optional<LeadLine> leadLine(int position, HandMode hand, const QRectF &picture);
QRectF tileRect(int position, HandMode hand, const QRectF &picture);

} // namespace QuessaMouseKeyLayout
