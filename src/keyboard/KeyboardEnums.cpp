/*
 * Translates between the keyboard's enum values and the raw numbers, key codes and titles that
 * stand for them. Each enum value is used as an index into a constant table, so the row order must
 * match the enum order. Reverse lookups scan or range-check and return nothing for an unknown
 * value. Titles are stored as localisation keys and translated on each request.
 */
#include "keyboard/KeyboardEnums.h"

#include "platform/Localizer.h"

namespace {

// The codes are views of string literals, which live for the whole run. A view's length ends at
// the literal's terminator, so a code of zero could not be stored this way.
struct CombineEntry {
    const char *name;
    QByteArrayView codes;
    const char *title;
};

// In table order: the first equal title or code list wins.
const std::array<CombineEntry, combineKeyCount> &combineTable()
{
    static const std::array<CombineEntry, combineKeyCount> table = {{
        {"k_Media_PLAY_PAUSE", "\xCD", "播放/暂停"},
        {"k_Media_mute", "\xE2", "静音"},
        {"k_Media_nextTrack", "\xB5", "下一首"},
        {"k_Media_prevTrack", "\xB6", "上一首"},
        {"k_Media_VOL_UP", "\xE9", "音量增加"},
        {"k_Media_VOL_DN", "\xEA", "音量减少"},
        {"CommandC", "\xE3\x06", "复制"},
        {"CommandV", "\xE3\x19", "粘贴"},
        {"CommandX", "\xE3\x1B", "剪切"},
        {"CommandZ", "\xE3\x1D", "撤销"},
        {"CommandShiftZ", "\xE3\xE1\x1D", "重做"},
        {"CommandA", "\xE3\x04", "全选"},
        {"CommandF", "\xE3\x09", "搜索"},
        {"CommandW", "\xE3\x1A", "关闭窗口"},
        {"CommandTAB", "\xE3\x2B", "切换应用程序"},
        {"CommandM", "\xE3\x10", "最小化窗口"},
        {"CommandControlF", "\xE3\xE0\x09", "最大化窗口"},
        {"CommandQ", "\xE3\x14", "退出当前程序"},
        {"CommandSpace", "\xE3\x2C", "聚焦"},
        {"CommandShift5", "\xE3\xE1\x22", "截图和录屏"},
        {"CommandControlQ", "\xE3\xE0\x14", "锁屏"},
        {"CommandOptionF5", "\xE3\xE2\x3E", "辅助功能快捷面板"},
        {"CommandOptionD", "\xE3\xE2\x07", "显示/隐藏程序坞"},
        {"ControlSpace", "\xE0\x2C", "输入法"},
        {"CommandControlSpace", "\xE3\xE0\x2C", "Emoji菜单"},
        {"ControlUp", "\xE0\x52", "调度中心"},
        {"ControlDown", "\xE0\x51", "应用程序窗口"},
    }};
    return table;
}

// Indexed by the MouseShortKey value; moving an entry changes the title of a key.
constexpr std::array<const char *, mouseShortKeyCount> mouseTitles = {
    "左键", "中键", "次键", "前进", "后退", "双击", "滚轮向上", "滚轮向下", "滚轮向左", "滚轮向右",
};

struct LightEntry {
    quint8 code;
    const char *title;
};
constexpr std::array<LightEntry, lightShortKeyCount> lightTable = {{
    {0x05, "灯光亮度减"},
    {0x06, "灯光亮度加"},
    {0x07, "灯光颜色切换"},
    {0x08, "灯光模式切换"},
    {0x0D, "灯光开关"},
}};

QString localised(const char *key) { return Localizer::instance()->text(QString::fromUtf8(key)); }

} // namespace

// The range check comes before the cast, so a number from outside never becomes an enum value
// without a meaning.
std::optional<MapKeyboardType> mapKeyboardTypeFromRaw(int raw)
{
    if (raw < 0 || raw >= mapKeyboardTypeCount)
        return std::nullopt;
    return MapKeyboardType(raw);
}

// Compares against the listed keys instead of casting, so a mask with no listed key equal to it,
// such as a combination, gives nothing.
std::optional<SuperFunctionKey> superFunctionKeyFromRaw(quint16 raw)
{
    for (SuperFunctionKey k : allSuperFunctionKeys)
        if (quint16(k) == raw)
            return k;
    return std::nullopt;
}

QString mouseShortKeyTitleKey(MouseShortKey k) { return QString::fromUtf8(mouseTitles.at(std::size_t(k))); }
QString mouseShortKeyTitle(MouseShortKey k) { return localised(mouseTitles.at(std::size_t(k))); }

// Only the low byte counts: 0xEA minus 0xE8 is 2, the third mouse key, whatever the higher bytes
// hold. 0xE9 is also a media code in combineTable(), so the caller must already know which sort of
// mapping it has.
std::optional<MouseShortKey> mouseShortKeyForMapping(quint32 mapping)
{
    const quint8 low = quint8(mapping & 0xFF);
    if (low >= 0xE8 && low < 0xE8 + mouseShortKeyCount)
        return MouseShortKey(low - 0xE8);
    return std::nullopt;
}

QByteArray combineKeyCodes(CombineKey k) { return combineTable().at(std::size_t(k)).codes.toByteArray(); }
QString combineKeyName(CombineKey k) { return QString::fromLatin1(combineTable().at(std::size_t(k)).name); }
QString combineKeyTitleKey(CombineKey k) { return QString::fromUtf8(combineTable().at(std::size_t(k)).title); }
QString combineKeyTitle(CombineKey k) { return localised(combineTable().at(std::size_t(k)).title); }
// Decided by the entry's name, case-sensitively, so renaming a row can change whether it counts as
// a media key.
bool combineKeyIsMedia(CombineKey k) { return combineKeyName(k).contains(QLatin1String("Media")); }

// Unpacks the mapping from the lowest byte up: 0x1DE1E3 becomes E3 E1 1D, which is CommandShiftZ.
// Order and length must both match.
std::optional<CombineKey> combineKeyFromMapping(quint32 mapping)
{
    QByteArray key;
    for (int i = 0; i < 4; ++i) {
        const quint8 b = quint8(mapping >> (8 * i));
        // The first zero byte ends the list, so 0x1D00E3 is read as E3 alone and matches no row.
        if (b == 0)
            break;
        key.append(char(b));
    }
    // Four non-zero bytes are refused, as is a mapping whose low byte is zero.
    if (key.isEmpty() || key.size() == 4)
        return std::nullopt;
    for (int i = 0; i < combineKeyCount; ++i)
        if (combineTable().at(std::size_t(i)).codes == key)
            return CombineKey(i);
    return std::nullopt;
}

// Takes the code list as it is, so unlike the mapping lookup it neither stops at a zero nor checks
// the length beforehand.
std::optional<QString> combineKeyTitle(QByteArrayView codes)
{
    for (int i = 0; i < combineKeyCount; ++i)
        if (combineTable().at(std::size_t(i)).codes == codes)
            return combineKeyTitle(CombineKey(i));
    return std::nullopt;
}

quint8 lightShortKeyCode(LightShortKey k) { return lightTable.at(std::size_t(k)).code; }
QString lightShortKeyTitleKey(LightShortKey k) { return QString::fromUtf8(lightTable.at(std::size_t(k)).title); }
QString lightShortKeyTitle(LightShortKey k) { return localised(lightTable.at(std::size_t(k)).title); }

// Zero bytes are skipped wherever they stand, so 0x05 and 0x0500 both find the first entry. Two
// non-zero bytes, as in 0x0605, never match, because the comparison is with a single byte.
std::optional<LightShortKey> lightShortKeyForMapping(quint32 mapping)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        if (const quint8 b = quint8(mapping >> (8 * i)))
            bytes.append(char(b));
    for (int i = 0; i < lightShortKeyCount; ++i)
        if (bytes == QByteArray(1, char(lightTable.at(std::size_t(i)).code)))
            return LightShortKey(i);
    return std::nullopt;
}
