/*
 * Holds the rules for mouse macros as data: key and button names, the byte stream of macro events,
 * the pairing of presses with releases, button bindings, names read from the mouse and macro
 * files. The encoder and decoder share one event format, in which a leading code byte determines
 * the length of the event. Pairing is used both for grouping steps and by the encoder, which
 * leaves out the release of a paired wheel step. File import builds a macro from JSON and then
 * runs the encoder to check that the result fits the byte limit. The functions keep no state
 * between calls apart from constant name tables built on first use.
 */
#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include "platform/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

#include <bit>
#include <cmath>

#define debugLog() qCDebug(lcTallowin).noquote()

namespace {

// Upper case is applied to the digits alone, so the prefix stays lower case: 10 becomes "0x0A".
QString quessaMacroHexName(quint8 v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// Indexed by button code minus one, so code 3 uses bit 0x04. The encoder and decoder share this
// table and must agree on its order.
constexpr quint8 quessaMacroButtonBits[] = {0x01, 0x02, 0x04, 0x08, 0x10};

QuessaMouseMacroAction quessaMacroStep(QuessaMouseMacroActionType type, quint8 value, quint16 param, QString name,
                                       QuessaMouseMacroKeyState state)
{
    return QuessaMouseMacroAction{type, value, param, std::move(name), state};
}

} // namespace

// Forward takes precedence when both side buttons are bound; other bound buttons give no result.
std::optional<MouseButtonID> QuessaMouseMacro::primarySideButton() const
{
    if (boundButtons.contains(MouseButtonID::forward))
        return MouseButtonID::forward;
    if (boundButtons.contains(MouseButtonID::back))
        return MouseButtonID::back;
    return std::nullopt;
}

QuessaMouseMacro QuessaMouseMacro::empty(int slot)
{
    QuessaMouseMacro m;
    m.slot = slot;
    return m;
}

// --- Names -------------------------------------------------------------------------------------

const QHash<quint8, QString> &quessaMouseModifierKeyNames()
{
    // The usages run from 0xE0 to 0xE7 without a gap. The event stream relies on this, using the
    // usage minus 0xE0 as a bit number.
    static const QHash<quint8, QString> names{
        {0xE0, QStringLiteral("左Ctrl")}, {0xE1, QStringLiteral("左Shift")}, {0xE2, QStringLiteral("左Alt")},
        {0xE3, QStringLiteral("左Win")},  {0xE4, QStringLiteral("右Ctrl")}, {0xE5, QStringLiteral("右Shift")},
        {0xE6, QStringLiteral("右Alt")},  {0xE7, QStringLiteral("右Win")},
    };
    return names;
}

// Keyed by the usage of the physical key, not by the character: 0x1E, the key for 1, maps to "!".
// Keys missing here keep their plain name under Shift.
const QHash<quint8, QString> &quessaMouseShiftedKeyNames()
{
    static const QHash<quint8, QString> names{
        {0x1E, QStringLiteral("!")}, {0x1F, QStringLiteral("@")}, {0x20, QStringLiteral("#")},
        {0x21, QStringLiteral("$")}, {0x22, QStringLiteral("%")}, {0x23, QStringLiteral("^")},
        {0x24, QStringLiteral("&")}, {0x25, QStringLiteral("*")}, {0x26, QStringLiteral("(")},
        {0x27, QStringLiteral(")")}, {0x2D, QStringLiteral("_")}, {0x2E, QStringLiteral("+")},
        {0x2F, QStringLiteral("{")}, {0x30, QStringLiteral("}")}, {0x31, QStringLiteral("|")},
        {0x33, QStringLiteral(":")}, {0x34, QStringLiteral("\"")}, {0x35, QStringLiteral("~")},
        {0x36, QStringLiteral("<")}, {0x37, QStringLiteral(">")}, {0x38, QStringLiteral("?")},
    };
    return names;
}

const QList<std::pair<QString, quint8>> &quessaMouseKeyNameList()
{
    // The order of this list matters. Several names can share a usage, and quessaMouseKeyName
    // returns the first match, so plain names must come before the shifted symbols.
    static const QList<std::pair<QString, quint8>> list = [] {
        QList<std::pair<QString, quint8>> l;
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // Letters are consecutive from usage 4: A is 4, B is 5 and Z is 29 (0x1D).
        for (int i = 0; i < letters.size(); ++i)
            l.append({letters.mid(i, 1), quint8(4 + i)});
        // Digits 1 to 9 take 0x1E to 0x26. Zero follows 9 at 0x27, not before 1, so it is added
        // separately.
        for (int d = 1; d <= 9; ++d)
            l.append({QString::number(d), quint8(0x1D + d)});
        l.append({QStringLiteral("0"), 0x27});
        const std::pair<const char *, quint8> named[] = {
            {"Esc", 0x29},    {"Tab", 0x2B},   {"Enter", 0x28}, {"Space", 0x2C}, {"Backsp", 0x2A},
            {"Del", 0x4C},    {"Home", 0x4A},  {"End", 0x4D},   {"PgUp", 0x4B},  {"PgDn", 0x4E},
            {"↑", 0x52},      {"↓", 0x51},     {"←", 0x50},     {"→", 0x4F},     {"Ins", 0x49},
            {"Menu", 0x65},   {"CapsLk", 0x39}, {"PrtSc", 0x46}, {"ScrLk", 0x47}, {"Pause", 0x48},
            {"Num0", 0x62},
        };
        for (const auto &[n, u] : named)
            l.append({QString::fromUtf8(n), u});
        // Num1 is 0x59 and Num9 is 0x61; Num0 comes after them at 0x62 and is in the table above.
        for (int d = 1; d <= 9; ++d)
            l.append({QStringLiteral("Num%1").arg(d), quint8(0x58 + d)});
        l.append({QStringLiteral("Num."), 0x63});
        l.append({QStringLiteral("NumEnt"), 0x58});
        // These repeat the usages of the digits 1 to 9 and 0 in that order, so "!" has 0x1E like
        // "1". They let a symbol be found by name, while a search by usage stops at the digit.
        const char *symbols = "!@#$%^&*()";
        for (int i = 0; i < 10; ++i)
            l.append({QString(QLatin1Char(symbols[i])), quint8(0x1E + i)});
        // F1 is 0x3A and F12 is 0x45.
        for (int n = 1; n <= 12; ++n)
            l.append({QStringLiteral("F%1").arg(n), quint8(0x39 + n)});
        return l;
    }();
    return list;
}

// Looks among the modifiers first, then through the list in order. An unlisted usage yields its
// hex form, so the result is not empty.
QString quessaMouseKeyName(quint8 usage)
{
    if (auto it = quessaMouseModifierKeyNames().constFind(usage); it != quessaMouseModifierKeyNames().cend())
        return *it;
    for (const auto &[name, u] : quessaMouseKeyNameList())
        if (u == usage)
            return name;
    return quessaMacroHexName(usage);
}

QString quessaMouseButtonName(quint8 code)
{
    switch (code) {
    case 1: return QStringLiteral("主键");
    case 2: return QStringLiteral("次键");
    case 3: return QStringLiteral("中键");
    case 4: return QStringLiteral("后退");
    case 5: return QStringLiteral("前进");
    case 0x10: return QStringLiteral("滚轮上");
    case 0x11: return QStringLiteral("滚轮下");
    case 0x14: return QStringLiteral("DPI 键");
    default: return quessaMacroHexName(code);
    }
}

// --- Event stream ------------------------------------------------------------------------------

QByteArray encodeQuessaMouseMacroEvents(const QuessaMouseMacro &macro)
{
    QByteArray out;
    // A button event carries the state of the five buttons after the change, not the change
    // itself, so the state is carried along. Left down, right down, left up are written as 01 01,
    // 01 03, 01 02.
    quint8 mask = 0;
    const auto put = [&](int a, int b) {
        out.append(char(a));
        out.append(char(b));
    };
    // A wheel step is one action: a recorded or added wheel press and the
    // release that pairs with it make one step, not two.
    const auto pairedWheelRelease = [&macro](qsizetype i) {
        // Looking back two places is enough, because a release pairs with a press directly before
        // it or with one delay in between.
        for (qsizetype j = i - 1; j >= 0 && j >= i - 2; --j)
            if (quessaMouseMacroPairedRelease(j, macro.actions) == i)
                return true;
        return false;
    };
    for (qsizetype i = 0; i < macro.actions.size(); ++i) {
        const QuessaMouseMacroAction &a = macro.actions.at(i);
        const bool down = a.keyState == QuessaMouseMacroKeyState::down;
        switch (a.type) {
        case QuessaMouseMacroActionType::keyboard:
            // Modifiers are written as a bit and other keys as their usage: left Shift (0xE1) down
            // is 09 02, and A (0x04) down is 02 04.
            if (a.value >= 0xE0 && a.value <= 0xE7)
                put(down ? 0x09 : 0x0A, 1 << (a.value - 0xE0));
            else
                put(down ? 0x02 : 0x03, a.value);
            break;
        case QuessaMouseMacroActionType::delay:
            // A delay over 255 needs two bytes, high byte first: 300 is 21 01 2C, while 200 is 20
            // C8. A delay of 0 is written as 1, since the decoder drops zero delays.
            if (a.param > 255) {
                out.append(char(0x21));
                put(a.param >> 8, a.param & 0xFF);
            } else {
                put(0x20, a.param <= 1 ? 1 : a.param);
            }
            break;
        case QuessaMouseMacroActionType::mouse:
            if (a.value >= 1 && a.value <= 5) {
                const quint8 bit = quessaMacroButtonBits[a.value - 1];
                mask = down ? quint8(mask | bit) : quint8(mask & ~bit);
                // Wheel up, a delay of 120 and its release become 10 01, 20 78, with nothing for
                // the release. A wheel release without a matching press is written as a step of
                // its own. Other mouse codes write nothing.
                put(0x01, mask);
            } else if ((a.value == 0x10 || a.value == 0x11) && !(!down && pairedWheelRelease(i))) {
                put(0x10, a.value == 0x10 ? 0x01 : 0xFF);
            }
            break;
        }
    }
    return out;
}

// Replaces the macro's actions with those read from the stream. Reading ends at the first code
// that is not an event, at an event cut off by the end of the data, or at the action limit; the
// actions gathered so far are kept.
void decodeQuessaMouseMacroEvents(const QByteArray &events, QuessaMouseMacro &macro)
{
    using T = QuessaMouseMacroActionType;
    using S = QuessaMouseMacroKeyState;
    macro.actions.clear();
    macro.actionCount = 0;
    if (events.isEmpty())
        return;
    const qsizetype n = events.size();
    const auto at = [&](qsizetype i) { return quint8(events.at(i)); };
    // The button state from the last 01 event. The stream is taken to begin with no button down.
    quint8 previous = 0;
    // Left (01) and right (02) Shift held, however they were pressed: as
    // a modifier step or as a key step of their usage.
    quint8 shifts = 0;
    const auto noteShift = [&shifts](quint8 usage, bool pressed) {
        // Other usages give bit 0, which leaves the Shift state as it is.
        const quint8 bit = usage == 0xE1 ? 0x01 : usage == 0xE5 ? 0x02 : 0;
        shifts = pressed ? quint8(shifts | bit) : quint8(shifts & ~bit);
    };
    static const char *const buttonNames[] = {"主键", "次键", "中键", "后退", "前进"};
    for (qsizetype i = 0; i < n;) {
        const quint8 code = at(i);
        const qsizetype need = code == 0x21 ? 3 : 2;
        const bool known = code == 0x01 || code == 0x02 || code == 0x03 || code == 0x09 || code == 0x0A
                           || code == 0x10 || code == 0x20 || code == 0x21;
        if (!known) {
            // 00 and FF are what the mouse's memory holds past a macro.
            if (code != 0x00 && code != 0xFF)
                debugLog() << QStringLiteral("Quessa 宏解码：未知事件 %1（offset %2/%3），停止解析")
                                  .arg(quessaMacroHexName(code)).arg(i).arg(n);
            // The length of an event follows from its code, so past an unknown code there is no
            // telling where the next event begins.
            break;
        }
        if (i + need > n)
            break;
        const quint8 op = at(i + 1);
        // The editor holds at most maxActions: a longer stream is cut
        // before the step that would pass it.
        const int adds = code == 0x01                   ? std::popcount(quint8((previous ^ op) & 0x1F))
                         : code == 0x09 || code == 0x0A ? std::popcount(op)
                                                        : 1;
        if (macro.actions.size() + adds > QuessaMouseMacroLimits::maxActions) {
            debugLog() << QStringLiteral("Quessa 宏解码：超过 %1 个动作（offset %2/%3），其后不再解析")
                              .arg(QuessaMouseMacroLimits::maxActions).arg(i).arg(n);
            break;
        }
        switch (code) {
        case 0x01:
            // Compares old and new state bit by bit. From 01 to 02 gives left up, then right down,
            // in the order of the bits.
            for (int b = 0; b < 5; ++b) {
                const quint8 bit = quessaMacroButtonBits[b];
                if ((previous & bit) != (op & bit))
                    macro.actions << quessaMacroStep(T::mouse, quint8(b + 1), 0, QString::fromUtf8(buttonNames[b]),
                                                     (op & bit) ? S::down : S::up);
            }
            previous = op;
            break;
        case 0x02:
        case 0x03: {
            QString name;
            // The name is picked before this event changes the Shift state. After 09 02 (left
            // Shift down), 02 1E is named "!"; once 0A 02 has released it, "1".
            if (shifts && quessaMouseShiftedKeyNames().contains(op))
                name = quessaMouseShiftedKeyNames().value(op);
            else
                name = quessaMouseKeyName(op);
            macro.actions << quessaMacroStep(T::keyboard, op, 0, name, code == 0x02 ? S::down : S::up);
            noteShift(op, code == 0x02);
            break;
        }
        case 0x09:
        case 0x0A:
            // One modifier event may hold several bits: 09 03 gives left Ctrl down, then left
            // Shift down.
            for (int b = 0; b < 8; ++b) {
                if (!(op & (1 << b)))
                    continue;
                macro.actions << quessaMacroStep(T::keyboard, quint8(0xE0 + b), 0, quessaMouseKeyName(quint8(0xE0 + b)),
                                                 code == 0x09 ? S::down : S::up);
                noteShift(quint8(0xE0 + b), code == 0x09);
            }
            break;
        case 0x10: {
            // The byte is read as signed, so FF is -1 and means down, while 01 means up.
            const bool downward = qint8(op) < 0;
            const quint8 v = downward ? 0x11 : 0x10;
            const QString name = quessaMouseButtonName(v);
            // A wheel step decodes to a lone press with no release. Encoded again, it gives one
            // wheel event.
            macro.actions << quessaMacroStep(T::mouse, v, 0, name, S::down);
            break;
        }
        case 0x20:
            if (op != 0)
                macro.actions << quessaMacroStep(T::delay, 0, op, QString::number(op), S::down);
            break;
        case 0x21: {
            // High byte first, matching the encoder: 21 01 2C gives 300.
            const quint16 d = quint16(op << 8 | at(i + 2));
            if (d != 0)
                macro.actions << quessaMacroStep(T::delay, 0, d, QString::number(d), S::down);
            break;
        }
        }
        i += need;
    }
    macro.actionCount = int(macro.actions.size());
    macro.exists = macro.actionCount > 0;
}

// Decodes into a scratch macro and joins the steps with spaces: 02 04 20 50 03 04 reads "A↓ [80ms]
// A↑".
QString describeQuessaMouseMacroEvents(const QByteArray &events)
{
    QuessaMouseMacro m = QuessaMouseMacro::empty(0);
    decodeQuessaMouseMacroEvents(events, m);
    QStringList words;
    for (const QuessaMouseMacroAction &a : m.actions) {
        if (a.type == QuessaMouseMacroActionType::delay)
            words << QStringLiteral("[%1ms]").arg(a.param);
        else
            words << a.name + (a.keyState == QuessaMouseMacroKeyState::down ? QStringLiteral("↓") : QStringLiteral("↑"));
    }
    return words.join(QLatin1Char(' '));
}

// --- Grouping ----------------------------------------------------------------------------------

bool isQuessaMouseMacroRelease(const QuessaMouseMacroAction &a)
{
    // Delays have a key state field too, but it carries no meaning, so the type is tested as well.
    return a.type != QuessaMouseMacroActionType::delay && a.keyState == QuessaMouseMacroKeyState::up;
}

// Finds the index of the release belonging to the press at i, allowing one delay between them. For
// A down, 80 ms, A up, index 0 gives 2. Two delays in a row, or another key in between, mean no
// pair; so do an index out of range, a delay and a release.
std::optional<qsizetype> quessaMouseMacroPairedRelease(qsizetype i, const QList<QuessaMouseMacroAction> &list)
{
    if (i < 0 || i >= list.size())
        return std::nullopt;
    const QuessaMouseMacroAction &a = list.at(i);
    if (a.type == QuessaMouseMacroActionType::delay || isQuessaMouseMacroRelease(a))
        return std::nullopt;
    // At most one delay is skipped. The bounds are checked again below because the delay may be
    // the last action.
    qsizetype j = i + 1;
    if (j < list.size() && list.at(j).type == QuessaMouseMacroActionType::delay)
        j = i + 2;
    if (j < list.size() && isQuessaMouseMacroRelease(list.at(j)) && list.at(j).type == a.type
        && list.at(j).value == a.value)
        return j;
    return std::nullopt;
}

// Splits the list into consecutive half-open ranges that cover it without gaps. A down, 80 ms, A
// up, 50 ms gives {0, 3} and {3, 4}. An action that starts no pair forms a range of one.
QList<std::pair<qsizetype, qsizetype>> quessaMouseMacroActionGroups(const QList<QuessaMouseMacroAction> &list)
{
    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = 0; i < list.size();) {
        if (const auto j = quessaMouseMacroPairedRelease(i, list)) {
            groups.append({i, *j + 1});
            i = *j + 1;
        } else {
            groups.append({i, i + 1});
            ++i;
        }
    }
    return groups;
}

std::optional<std::pair<qsizetype, qsizetype>> quessaMouseMacroActionGroup(qsizetype k,
                                                                          const QList<QuessaMouseMacroAction> &list)
{
    if (k < 0 || k >= list.size())
        return std::nullopt;
    // The groups are built from the start of the list, because looking at action k alone does not
    // show whether it is the delay or release of an earlier press. With A down, 80 ms, A up, an
    // index of 1 gives {0, 3}.
    for (const auto &g : quessaMouseMacroActionGroups(list))
        if (k >= g.first && k < g.second)
            return g;
    return std::nullopt;
}

// --- Bindings ----------------------------------------------------------------------------------

QuessaMouseAssignment quessaMouseMacroAssignment(const QuessaMouseMacro &macro)
{
    const quint16 id = macro.deviceID();
    QuessaMouseAssignment a;
    // The low byte goes first: ID 0x0102 gives b0 = 0x02 and b1 = 0x01.
    a.b0 = quint8(id & 0xFF);
    a.b1 = quint8(id >> 8);
    switch (macro.execution) {
    case QuessaMouseMacroExecution::toggle: a.kind = 5; break;
    case QuessaMouseMacroExecution::hold: a.kind = 4; break;
    case QuessaMouseMacroExecution::once:
        a.kind = 3;
        // The loop count goes into one byte, so it is clamped before narrowing: 0 becomes 1 and
        // 300 becomes 255. Toggle and hold leave b2 at its default.
        a.b2 = quint8(std::clamp<int>(macro.loopCount, 1, 255));
        break;
    }
    return a;
}

// Reads a macro binding from the code f and its payload. Codes other than 16, 17 and 18, a payload
// under two bytes and an ID of 0 give no binding.
std::optional<QuessaMouseMacroBinding> quessaMouseMacroBinding(quint8 f, const QByteArray &p)
{
    if ((f != 16 && f != 17 && f != 18) || p.size() < 2)
        return std::nullopt;
    // Here the high byte comes first, unlike in the assignment above. With f = 16, the payload 01
    // 02 03 gives ID 0x0102, run once, loop count 3.
    const quint16 id = quint16(quint8(p.at(0)) << 8 | quint8(p.at(1)));
    if (id == 0)
        return std::nullopt;
    QuessaMouseMacroBinding b;
    b.macroID = id;
    b.execution = f == 16 ? QuessaMouseMacroExecution::once
                 : f == 17 ? QuessaMouseMacroExecution::hold
                           : QuessaMouseMacroExecution::toggle;
    // A missing or zero third byte counts as one loop.
    b.loopCount = p.size() >= 3 && p.at(2) != '\0' ? quint8(p.at(2)) : 1;
    return b;
}

// --- Names on the mouse ------------------------------------------------------------------------

std::optional<QString> decodeQuessaMouseMacroName(const QByteArray &reply)
{
    if (reply.size() < 4)
        return std::nullopt;
    // The text starts after three bytes, the third of which is its length in bytes. The length is
    // capped by what arrived: a reply of 7 bytes that announces 10 still gives 4, or two UTF-16
    // units.
    const qsizetype n = std::min<qsizetype>(reply.size() - 3, quint8(reply.at(2)));
    auto decoder = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    // An odd count leaves half a unit: not text.
    if (n % 2)
        return std::nullopt;
    QString text = decoder(reply.mid(3, n));
    if (decoder.hasError())
        return std::nullopt;
    // A lone half of a surrogate pair is not text either.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid pair is stepped over as a whole, so its low half is not taken for a lone one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return std::nullopt;
    }
    // Control characters, the null character among them, are trimmed at both ends but kept inside.
    // A name made up of nothing else becomes an empty string, which differs from no result.
    while (!text.isEmpty() && text.front().category() == QChar::Other_Control)
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().category() == QChar::Other_Control)
        text.chop(1);
    return text;
}

// --- Files -------------------------------------------------------------------------------------

namespace {

// A JSON number that is a whole number within [0, max], else none.
std::optional<int> quessaMacroFileInt(const QJsonValue &v, int max)
{
    // Strings, booleans, null and missing keys are not numbers here, so callers apply their
    // default.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined. 2.0 passes; 2.5 and -1 do not.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > max)
        return std::nullopt;
    return int(d);
}

} // namespace

// Reads a macro from JSON in two degrees of strictness. A file that is too big, is not a JSON
// object, has another type or holds too much is refused, whereas a single bad field falls back to
// a default. The macro gets slot 0, so placing it is up to the caller.
std::optional<QuessaMouseMacro> parseQuessaMouseMacroFile(const QByteArray &file)
{
    // Checked before parsing, so an oversized file costs no parsing work.
    if (file.size() > QuessaMouseFiles::maxFileBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.isEmpty() || !o.value(QStringLiteral("type")).isString()
        || o.value(QStringLiteral("type")).toString() != QLatin1String(quessaMouseMacroFileType))
        return std::nullopt;
    QuessaMouseMacro m = QuessaMouseMacro::empty(0);
    if (o.value(QStringLiteral("name")).isString())
        m.name = o.value(QStringLiteral("name")).toString();
    const auto execution = quessaMacroFileInt(o.value(QStringLiteral("execution")), 255);
    // The range is tested before the number is turned into the enum. A missing, malformed or
    // higher value means toggle.
    m.execution = execution && *execution <= 2 ? QuessaMouseMacroExecution(*execution) : QuessaMouseMacroExecution::toggle;
    m.loopCount = quint16(quessaMacroFileInt(o.value(QStringLiteral("loopCount")), 65535).value_or(1));
    const QJsonValue actions = o.value(QStringLiteral("actions"));
    if (actions.isArray()) {
        const QJsonArray list = actions.toArray();
        if (list.size() > QuessaMouseMacroLimits::maxActions)
            return std::nullopt;
        for (const QJsonValue &e : list) {
            // One entry that is not an object discards the steps read so far and ends the loop;
            // the macro itself is still returned, without actions.
            if (!e.isObject()) {
                m.actions.clear();
                break;
            }
            const QJsonObject a = e.toObject();
            QuessaMouseMacroAction step;
            // A missing or unusable type becomes 3, and whatever is neither 1 nor 2 is taken as a
            // delay.
            const int type = quessaMacroFileInt(a.value(QStringLiteral("type")), 255).value_or(3);
            step.type = type == 1 ? QuessaMouseMacroActionType::keyboard
                        : type == 2 ? QuessaMouseMacroActionType::mouse
                                    : QuessaMouseMacroActionType::delay;
            step.value = quint8(quessaMacroFileInt(a.value(QStringLiteral("value")), 255).value_or(0));
            step.param = quint16(quessaMacroFileInt(a.value(QStringLiteral("param")), 65535).value_or(0));
            if (a.value(QStringLiteral("name")).isString())
                step.name = a.value(QStringLiteral("name")).toString();
            // An empty optional does not equal 2, so a missing or malformed state means down.
            step.keyState = quessaMacroFileInt(a.value(QStringLiteral("state")), 255) == 2 ? QuessaMouseMacroKeyState::up
                                                                                          : QuessaMouseMacroKeyState::down;
            m.actions << step;
        }
    }
    // The action limit alone does not bound the size, since a key step takes 2 bytes and a long
    // delay 3. Encoding the macro measures it in the form it has as an event stream.
    if (encodeQuessaMouseMacroEvents(m).size() > QuessaMouseMacroLimits::maxEventBytes)
        return std::nullopt;
    return m;
}
