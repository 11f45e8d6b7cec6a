/*
 * Builds the table of keys a mouse button can be given, turns a chosen key into an assignment, and
 * turns a stored mapping back into a name, an icon and a grid code. Categories and tabs are
 * addressed by position, so the build order and the index constants must agree. The mapping
 * readers take a function ID with raw parameter bytes, whose count is part of the meaning. The
 * layout half is plain geometry from a position, the hand mode and a picture rectangle. Apart from
 * tables built on first use, nothing is kept between calls.
 */
#include "models/quessa_mouse/QuessaMouseKeyCatalogue.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "platform/Localizer.h"

#include <QHash>
#include <QStringList>

namespace {

// Codes are given as int for readable tables and cut to one byte here, so a code above 0xFF would
// lose its high part. Labels are decoded as UTF-8 because many of them are Chinese.
QList<QuessaMouseCatalogueKey> catalogueKeys(std::initializer_list<std::pair<const char *, int>> list)
{
    QList<QuessaMouseCatalogueKey> out;
    for (const auto &[label, code] : list)
        out.append({QString::fromUtf8(label), quint8(code)});
    return out;
}

QList<QuessaMouseKeyCategory> buildQuessaCatalogue()
{
    QList<QuessaMouseCatalogueKey> letters;
    // Letters follow each other in the USB keyboard usages, so one subtraction does: 'A' is 65 and
    // gives 4, 'Z' is 90 and gives 29 (0x1D).
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.append({QString(QLatin1Char(c)), quint8(c - 61)});
    const auto special = catalogueKeys(
        {{"PrtSc", 0x46}, {"ScrLk", 0x47}, {"Pause", 0x48}, {"Ins", 0x49}, {"Menu", 0x65}, {"CapsLk", 0x39}});
    const auto keypad = catalogueKeys({{"Num0", 0x62},
                                       {"Num1", 0x59},
                                       {"Num2", 0x5A},
                                       {"Num3", 0x5B},
                                       {"Num4", 0x5C},
                                       {"Num5", 0x5D},
                                       {"Num6", 0x5E},
                                       {"Num7", 0x5F},
                                       {"Num8", 0x60},
                                       {"Num9", 0x61},
                                       {"Num.", 0x63},
                                       {"NumEnt", 0x58}});
    // Forward (05) comes before back (04), as on the mouse.
    const auto mouse = catalogueKeys({{"主键", 0x01},
                                      {"次键", 0x02},
                                      {"中键", 0x03},
                                      {"前进", 0x05},
                                      {"后退", 0x04},
                                      {"滚轮上", 0x10},
                                      {"滚轮下", 0x11},
                                      {"上移", 0x20},
                                      {"下移", 0x21},
                                      {"右移", 0x22},
                                      {"左移", 0x23}});
    // These are consumer usages, not keyboard ones. The ones offered fit in one byte, which is why
    // assignedKeyCode can compare the low byte of a usage with them.
    const auto media = catalogueKeys({{"播放", 0xCD},
                                      {"暂停", 0xB1},
                                      {"上一曲", 0xB6},
                                      {"下一曲", 0xB5},
                                      {"音量+", 0xE9},
                                      {"音量-", 0xEA},
                                      {"静音", 0xE2}});
    // The code of a macro key is its slot number, not the ID the device uses. assignedKeyCode
    // returns the slot for the same reason.
    const auto macros = catalogueKeys({{"宏 1", 1}, {"宏 2", 2}, {"宏 3", 3}});
    // The positions here are what basicCategory, mediaCategory, macroCategory, functionTab (2) and
    // mouseTab (5) index. Moving or inserting a tab means changing those constants, and keyName
    // also relies on the mouse tab coming last.
    return {
        {QStringLiteral("基础"),
         QStringLiteral("icon_base"),
         {{QStringLiteral("字母"), letters},
          {QStringLiteral("数字/符号"), QuessaMouseKeys::digitAndSymbolKeys()},
          {QStringLiteral("功能/导航"), QuessaMouseKeys::functionAndNavigationKeys()},
          {QStringLiteral("特殊"), special},
          {QStringLiteral("数字键盘"), keypad},
          {QStringLiteral("鼠标"), mouse}}},
        {QStringLiteral("多媒体"), QStringLiteral("icon_music"), {{QStringLiteral("多媒体"), media}}},
        {QStringLiteral("宏"), QStringLiteral("icon_macro"), {{QStringLiteral("宏"), macros}}},
    };
}

// toUpper applies to the digits alone, so the prefix keeps its small x: 10 gives "0x0A".
QString quessaHex2(quint8 v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }
QString quessaHex4(quint16 v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// The ID stands high byte first in the parameters: 01 02 is 258. Fewer than two bytes hold no ID
// and give nullopt rather than 0.
std::optional<quint16> quessaMacroIdOf(const QByteArray &params)
{
    if (params.size() < 2)
        return std::nullopt;
    return quint16(quint8(params.at(0)) << 8 | quint8(params.at(1)));
}

} // namespace

namespace QuessaMouseKeys {

const QList<QuessaMouseKeyCategory> &catalogue()
{
    // Built on the first call and shared by reference afterwards. The functions used while
    // building must not call catalogue(), since entering the initialisation of a local static
    // again is undefined.
    static const QList<QuessaMouseKeyCategory> table = buildQuessaCatalogue();
    return table;
}

QList<QuessaMouseCatalogueKey> digitAndSymbolKeys()
{
    QList<QuessaMouseCatalogueKey> out;
    // On the digit row 0 comes after 9: 1 is 0x1E, 9 is 0x26 and 0 is 0x27.
    for (int n = 0; n <= 9; ++n)
        out.append({QString::number(n), quint8(n == 0 ? 0x27 : 0x1D + n)});
    // The symbols repeat the codes of the digits, and only the label tells "!" from "1". They are
    // appended after the digits so that keyName(0x1E) finds "1" first.
    out += catalogueKeys({{"!", 0x1E},
                          {"@", 0x1F},
                          {"#", 0x20},
                          {"$", 0x21},
                          {"%", 0x22},
                          {"^", 0x23},
                          {"&", 0x24},
                          {"*", 0x25},
                          {"(", 0x26},
                          {")", 0x27}});
    return out;
}

QList<QuessaMouseCatalogueKey> functionAndNavigationKeys()
{
    QList<QuessaMouseCatalogueKey> out;
    // F1 to F12 are consecutive usages: 0x39 + 1 is 0x3A and 0x39 + 12 is 0x45.
    for (int n = 1; n <= 12; ++n)
        out.append({QStringLiteral("F%1").arg(n), quint8(0x39 + n)});
    out += catalogueKeys({{"Esc", 0x29},
                          {"Tab", 0x2B},
                          {"Enter", 0x28},
                          {"Space", 0x2C},
                          {"Backsp", 0x2A},
                          {"Del", 0x4C},
                          {"Home", 0x4A},
                          {"End", 0x4D},
                          {"PgUp", 0x4B},
                          {"PgDn", 0x4E},
                          {"↑", 0x52},
                          {"↓", 0x51},
                          {"←", 0x50},
                          {"→", 0x4F}});
    return out;
}

// Counts entries, not distinct codes, so "1" and "!" count as two although both are 0x1E.
int keyCount()
{
    int n = 0;
    for (const QuessaMouseKeyCategory &c : catalogue())
        for (const QuessaMouseKeyTab &t : c.tabs)
            n += int(t.keys.size());
    return n;
}

bool showsChips(int category, int tab)
{
    return (category == basicCategory && tab == mouseTab) || category == macroCategory;
}

bool takesModifiers(int category, int tab)
{
    // The lower bound keeps a tab of -1 (nothing chosen) out. The mouse tab counts as taking
    // modifiers here, while comboAssignment drops them for it.
    return category == basicCategory && tab >= 0 && tab <= mouseTab && tab != functionTab;
}

quint8 shiftedDigitModifier(const QString &label, quint8 code)
{
    // The size test comes first, so an empty label is not indexed. "!" with 0x1E gives 0x02, "1"
    // with the same code gives 0, and "F1" fails on its length.
    if (label.size() == 1 && !label.at(0).isDigit() && code >= 0x1E && code <= 0x27)
        return 0x02;
    return 0;
}

// The kinds set here are 0 for a mouse code, 1 for a keyboard code, 2 for a media usage and 3 to 5
// for a macro. A macro is taken from macroID and its binding, and `key` is not looked at. A
// category or tab that no earlier branch takes ends as a keyboard key.
QuessaMouseAssignment assignmentForKey(int category, int tab, const QuessaMouseCatalogueKey &key, quint16 macroID,
                                       const std::optional<MacroBinding> &binding)
{
    QuessaMouseAssignment a;
    if (category == macroCategory) {
        // The low byte goes to b0 and the high byte to b1: ID 258 (0x0102) gives 2 and 1.
        a.b0 = quint8(macroID & 0xFF);
        a.b1 = quint8(macroID >> 8);
        if (!binding || binding->execution == MacroBinding::Execution::toggle) {
            a.kind = 5;
        } else if (binding->execution == MacroBinding::Execution::hold) {
            a.kind = 4;
        } else {
            a.kind = 3;
            // Only the counted run carries a loop count, held to one byte and at least one run: 0
            // becomes 1 and 300 becomes 255.
            a.b2 = quint8(std::clamp<int>(binding->loopCount, 1, 255));
        }
        return a;
    }
    if (category == mediaCategory) {
        a.kind = 2;
        a.b0 = key.code;
        return a;
    }
    if (category == basicCategory && tab == mouseTab) {
        a.kind = 0;
        a.b0 = key.code;
        return a;
    }
    a.kind = 1;
    a.b0 = shiftedDigitModifier(key.label, key.code);
    a.b1 = key.code;
    return a;
}

QuessaMouseAssignment comboAssignment(int tab, const QuessaMouseCatalogueKey &mainKey, quint8 modifiers)
{
    QuessaMouseAssignment a;
    if (tab == mouseTab) {
        a.kind = 0;
        a.b0 = mainKey.code;
        return a;
    }
    a.kind = 1;
    // The Shift a symbol needs is added to the modifiers chosen: "!" with Ctrl (0x01) gives 0x03
    // and code 0x1E. Without it the digit would be typed.
    a.b0 = quint8(modifiers | shiftedDigitModifier(mainKey.label, mainKey.code));
    a.b1 = mainKey.code;
    return a;
}

QString keyName(quint8 code)
{
    static const QHash<quint8, QString> modifiers = {
        {0xE0, QStringLiteral("左Ctrl")}, {0xE1, QStringLiteral("左Shift")}, {0xE2, QStringLiteral("左Alt")},
        {0xE3, QStringLiteral("左Win")},  {0xE4, QStringLiteral("右Ctrl")}, {0xE5, QStringLiteral("右Shift")},
        {0xE6, QStringLiteral("右Alt")},  {0xE7, QStringLiteral("右Win")},
    };
    // The modifier usages are not in the catalogue, so they are looked up before the tabs are
    // searched.
    if (const auto it = modifiers.constFind(code); it != modifiers.constEnd())
        return *it;
    const QList<QuessaMouseKeyTab> &tabs = catalogue().at(basicCategory).tabs;
    // Stops before the mouse tab, whose codes mean something else: 4 is "A" as a keyboard usage
    // but the back button there. A code in no tab, such as 0x64, falls through to its hex form.
    for (int t = 0; t < mouseTab; ++t)
        for (const QuessaMouseCatalogueKey &k : tabs.at(t).keys)
            if (k.code == code)
                return k.label;
    return quessaHex2(code);
}

QString mediaKeyName(quint16 usage)
{
    static const QHash<quint16, QString> names = {
        {0x00B5, QStringLiteral("下一曲")},   {0x00B6, QStringLiteral("上一曲")},     {0x00CD, QStringLiteral("播放/暂停")},
        {0x00E2, QStringLiteral("静音")},     {0x00E9, QStringLiteral("音量+")},      {0x00EA, QStringLiteral("音量-")},
        {0x0194, QStringLiteral("我的电脑")}, {0x0192, QStringLiteral("计算器")},     {0x0221, QStringLiteral("浏览器主页")},
        {0x0223, QStringLiteral("浏览器后退")}, {0x0224, QStringLiteral("浏览器前进")}, {0x0225, QStringLiteral("停止")},
        {0x0226, QStringLiteral("刷新")},     {0x018A, QStringLiteral("邮件")},
    };
    // A missing usage gives an empty string, which mappingDisplayText takes as the sign to show
    // the number instead.
    return names.value(usage);
}

QString mouseButtonIconName(int index)
{
    static const char *const names[] = {"MouseButtonID_left",     "MouseButtonID_right",    "MouseButtonID_middle",
                                        "MouseButtonID_forward",  "MouseButtonID_back",     "MouseButtonID_scrollUp",
                                        "MouseButtonID_scrollDown", "MouseButtonID_moveUp", "MouseButtonID_moveDown",
                                        "MouseButtonID_moveRight", "MouseButtonID_moveLeft"};
    // The names stand in the order of the mouse tab, forward before back. An index outside 0 to 10
    // takes the nearest end instead of reading past the array.
    return QString::fromLatin1(names[std::clamp(index, 0, 10)]);
}

QString mappingDisplayText(quint8 functionID, const QByteArray &params, const SlotOfMacro &slotOf)
{
    // Does no range check of its own, so each case tests the parameter count before calling it.
    const auto p = [&](qsizetype i) { return quint8(params.at(i)); };
    switch (functionID) {
    case 0:
        return {};
    case 1: {
        if (params.isEmpty())
            return {};
        // For function 1 the count of parameters is looked at before their content: 2, 6 and 7
        // bytes are DPI actions, and only the other lengths are read as a button code.
        if (params.size() == 2)
            return L(QStringLiteral("DPI-"));
        if (params.size() == 6)
            return L(QStringLiteral("DPI 循环+"));
        if (params.size() == 7)
            return L(QStringLiteral("DPI 循环-"));
        static const char *const moves[] = {"上移", "下移", "右移", "左移"};
        // The four movement codes are consecutive and index the array: 0x22 gives index 2, "右移".
        if (p(0) >= 0x20 && p(0) <= 0x23)
            return L(QString::fromUtf8(moves[p(0) - 0x20]));
        static const QHash<quint8, const char *> buttons = {{1, "主键"}, {2, "次键"}, {3, "中键"},    {4, "后退"},
                                                            {5, "前进"}, {0x10, "滚轮上"}, {0x11, "滚轮下"}};
        if (const auto it = buttons.constFind(p(0)); it != buttons.constEnd())
            return L(QString::fromUtf8(*it));
        return quessaHex2(p(0));
    }
    case 4: {
        if (params.isEmpty())
            return {};
        // A single byte is a bare key code. With two or more, the first is the modifier mask and
        // the second the key: 03 04 gives "Ctrl+Shift+A".
        if (params.size() == 1)
            return L(keyName(p(0)));
        QStringList parts;
        static const std::pair<quint8, const char *> mods[] = {{0x01, "Ctrl"}, {0x02, "Shift"}, {0x04, "Alt"}, {0x08, "Win"}};
        for (const auto &[bit, name] : mods)
            if (p(0) & bit)
                parts << QString::fromLatin1(name);
        parts << L(keyName(p(1)));
        return parts.join(QLatin1Char('+'));
    }
    case 5: {
        if (params.size() < 2)
            return {};
        const quint16 usage = quint16(p(0) * 256 + p(1));
        const QString key = mediaKeyName(usage);
        return key.isEmpty() ? quessaHex4(usage) : L(key);
    }
    case 6:
        return L(QStringLiteral("DPI 循环+"));
    case 7:
        return L(QStringLiteral("DPI+"));
    case 8:
        return L(QStringLiteral("DPI-"));
    case 9:
        return L(QStringLiteral("DPI 循环-"));
    case 16:
    case 17:
    case 18: {
        const auto id = quessaMacroIdOf(params);
        if (!id)
            return L(QStringLiteral("宏"));
        // An empty std::function throws when called, so it is tested first. Without a slot from 1
        // to 3 the device ID is shown in hex instead of a slot number.
        if (const auto slot = slotOf ? slotOf(*id) : std::optional<int>(); slot && *slot >= 1 && *slot <= 3)
            return L(QStringLiteral("宏")) + QStringLiteral(" %1").arg(*slot);
        return L(QStringLiteral("宏")) + QLatin1Char(' ') + quessaHex4(*id);
    }
    default:
        return quessaHex2(functionID);
    }
}

QString mappingIconName(quint8 functionID, const QByteArray &params)
{
    // Longer parameter lists of function 1 are DPI actions in mappingDisplayText, so a list of one
    // byte alone can stand for a button with a picture.
    if (functionID != 1 || params.size() != 1)
        return {};
    switch (quint8(params.at(0))) {
    case 1: return QStringLiteral("MouseButtonID_left");
    case 2: return QStringLiteral("MouseButtonID_right");
    case 3: return QStringLiteral("MouseButtonID_middle");
    case 4: return QStringLiteral("MouseButtonID_back");
    case 5: return QStringLiteral("MouseButtonID_forward");
    default: return {};
    }
}

// Gives back codes as the catalogue holds them, so the result is meaningful only within the
// category the function belongs to. A modifier byte is skipped, so "1" and "!" both give 0x1E; a
// media usage 00 CD gives 0xCD; a macro gives its slot.
std::optional<quint8> assignedKeyCode(quint8 functionID, const QByteArray &params, const SlotOfMacro &slotOf)
{
    switch (functionID) {
    case 1:
        return params.isEmpty() ? std::nullopt : std::optional<quint8>(quint8(params.at(0)));
    case 4:
        if (params.isEmpty())
            return std::nullopt;
        return quint8(params.at(params.size() == 1 ? 0 : 1));
    case 5:
        return params.size() >= 2 ? std::optional<quint8>(quint8(params.at(1))) : std::nullopt;
    case 16:
    case 17:
    case 18:
        if (const auto id = quessaMacroIdOf(params); id && slotOf)
            if (const auto slot = slotOf(*id))
                return quint8(*slot);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<JudgedMapping> judgeMappingReply(quint8 button, const QByteArray &reply,
                                               const std::optional<std::pair<quint8, QByteArray>> &cached)
{
    // A reply that cannot be decoded says nothing about the button, so the cached mapping stands
    // in for it whole. Without a cache there is nothing to show.
    const auto decoded = QuessaCodec::decodeMappingReply(reply);
    if (!decoded) {
        if (!cached)
            return std::nullopt;
        return JudgedMapping{cached->first, cached->second, true, true, false, false};
    }
    JudgedMapping j;
    j.functionID = decoded->functionID();
    j.params = decoded->params;
    const quint8 echoed = quint8(decoded->word & 0xFF);
    // An echoed button of 0 counts as not given and is no mismatch.
    j.echoMismatch = echoed != 0 && echoed != button;
    if (j.params.size() < decoded->declaredCount && cached && cached->first == j.functionID
        && cached->second.size() > j.params.size()) {
        // The cached list replaces the short one whole; the two are not merged. With 6 bytes
        // declared, 3 received and 6 cached for the same function, the cached 6 are used.
        j.params = cached->second;
        j.completedFromCache = true;
    }
    j.trusted = !j.echoMismatch || (cached && cached->first == j.functionID && cached->second == j.params);
    return j;
}

QString hexList(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

} // namespace QuessaMouseKeys

namespace QuessaMouseKeyLayout {

// Diagram order has back before forward, unlike the mouse tab. iconAt keeps the same order, so a
// change here belongs there too.
quint8 buttonAt(int position)
{
    static const MouseButtonID buttons[] = {MouseButtonID::left, MouseButtonID::right, MouseButtonID::middle,
                                            MouseButtonID::back, MouseButtonID::forward};
    return quint8(buttons[std::clamp(position, 0, positionCount - 1)]);
}

QString iconAt(int position)
{
    static const char *const icons[] = {"MouseButtonID_left", "MouseButtonID_right", "MouseButtonID_middle",
                                        "MouseButtonID_back", "MouseButtonID_forward"};
    return QString::fromLatin1(icons[std::clamp(position, 0, positionCount - 1)]);
}

bool isLocked(int position) { return position == 0 || position == 1; }

int rowOf(int position)
{
    // Positions 0 and 1 share the top row, 2 and 3 the middle one, and 4 has the last to itself.
    // isRightSide puts the two of a shared row on opposite sides, so their tiles do not overlap.
    switch (position) {
    case 0:
    case 1: return 0;
    case 2:
    case 3: return 1;
    default: return 2;
    }
}

QString titleKeyAt(int position)
{
    if (isLocked(position))
        return QStringLiteral("主键");
    return position == 2 ? QStringLiteral("中键") : QStringLiteral("侧键");
}

bool isRightSide(int position, HandMode hand)
{
    switch (position) {
    case 0: return hand == HandMode::leftHand;
    case 1: return hand == HandMode::rightHand;
    case 2: return true;
    default: return false;
    }
}

// The offsets are those of the full-size picture; a picture drawn smaller
// (a short page) takes them in proportion.
double rowY(int position, const QRectF &picture)
{
    // A picture 130 high is drawn at half size, so the first row's offset of about 47.3 becomes
    // about 23.6. A height of zero keeps the full-size offsets.
    const double scale = picture.height() > 0 ? picture.height() / pictureHeight : 1.0;
    return picture.top() + rowOffsets[rowOf(position)] * scale;
}

double insetOf(const QRectF &picture) { return lineInset * picture.width() / pictureWidth; }

QRectF tileRect(int position, HandMode hand, const QRectF &picture)
{
    // The tile is centred on its row and keeps its 42 units whatever the picture's scale. For a
    // full-size picture at x = 100, right-hand tiles start at 408 and left-hand tiles at 50.
    const double top = rowY(position, picture) - tileSize / 2.0;
    const double left = isRightSide(position, hand) ? picture.right() + tileGap : picture.left() - tileGap - tileSize;
    return {left, top, double(tileSize), double(tileSize)};
}

std::optional<LeadLine> leadLine(int position, HandMode hand, const QRectF &picture)
{
    // Without a width there is no picture to run a line from.
    if (position == 4 || picture.width() <= 0)
        return std::nullopt;
    // The line shares the tile's row and stops one gap outside the picture, which is where the
    // near edge of tileRect lies.
    const double y = rowY(position, picture);
    if (isRightSide(position, hand))
        return LeadLine{{picture.right() - insetOf(picture), y}, {picture.right() + tileGap, y}};
    return LeadLine{{picture.left() + insetOf(picture), y}, {picture.left() - tileGap, y}};
}

} // namespace QuessaMouseKeyLayout
