/*
 * Holds the lookup tables for assignable functions and physical buttons, with the code that reads
 * them. A function is identified by its raw code: fromRaw() and allCases() are the ways to obtain
 * one, and this lets identifier() index its table without a range check. displayInfo() tries the
 * explicit title rows first, then computes titles for regular runs of codes, then falls back to
 * the identifier. Buttons have two numberings, the enum's raw value and the position in
 * mouseAllKeyTypes(), which differ for the two left side buttons and must not be mixed.
 */
#include "models/mouse/MouseKeyCatalogue.h"

#include "platform/Localizer.h"

namespace {

// The index is the raw function code, so entries may not be inserted, removed or reordered: "a"
// must stay at 128 and "f24" at 252. The letters are not in alphabetical order, with "n" before
// "m" and "x" after "r".
const char *const kMouseKeyIdentifiers[253] = {
    "none", "leftButton", "rightButton", "midButton", "button4", "button5", "consumerPlayer",
    "consumerPlayPause", "consumeNextSong", "consumePrevSong", "consumeStopSong", "consumeMute",
    "consumeVolumeUp", "consumeVolumeDown", "consumeMail", "consumeCalculator", "consumeExplorer", "consumeHome",
    "consumeSearch", "consumeAdvance", "consumeRetreat", "consumeStopMenu", "consumeRefresh", "consumeFavorite",
    "ctrlDpiIncrease", "ctrlDpiDecrease", "ctrlDpi", "ctrlRgbOpenOrOff", "ctrlReportRate", "ctrlLedModeChange",
    "macPageUp", "macPageDown", "wheelUp", "wheelDown", "wheelLeft", "wheelRight", "doubleClick", "aim", "fire",
    "mR4Button", "mR5Button", "mWheelButton", "mMotionButton", "ctrlPair", "bleMode", "twoFourGMode",
    "macSearch", "macScreenshot", "macDesktop", "macShowDock", "macInputMethod", "macCtlCenter", "macAppWindow",
    "macMaxWindow", "macChangeTab", "macNextDesktop", "macLastDesktop", "macNarrator", "ml", "mr",
    "editSelectAll", "editNew", "editOpen", "editSave", "editCut", "editCopy", "editPaste", "editBackout",
    "editRedo", "editZoomIn", "editZoomOut", "numFLeftBracket", "numFRightBracket", "numFVerLine", "numFColon",
    "numFQuotes", "numFGtr", "numFLess", "numFQuest", "custom", "sysLockScreen", "sysShowDesktop",
    "sysMyComputer", "sysDefaultBrowser", "sysScreenshotTool", "sysFaceTool", "sysChangeExe", "sysCloseExe",
    "sysReduceDisBrightness", "sysIncreaseDisBrightness", "sysMinWindow", "sysOpenRun", "sysTaskManager",
    "sysOpenSetting", "sysOpenSearch", "mute", "mic", "mode", "chInc", "chDec", "sysVoiceAssistant",
    "sysVoiceAssistantStop", "sysVoiceAssistantLongEvent", "sysCustomM", "sysCustomMLongEvent", "sysCustomAI",
    "sysCustomAILongEvent", "sysCustomPair", "sysVoiceAssistantTimeout", "numLock", "numDivision", "numMulti",
    "numDec", "numAdd", "num1", "num2", "num3", "num4", "num5", "num6", "num7", "num8", "num9", "num0", "numDel",
    "numEnter", "custom2", "pairIR", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "n", "m", "o",
    "p", "q", "r", "x", "t", "u", "v", "w", "s", "y", "z", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "zero", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "hidKeyboardEsc", "hidKeyboardTab", "hidKeyboardCaps", "hidKeyboardSpacebar", "hidKeyboardUp",
    "hidKeyboardDown", "hidKeyboardLift", "hidKeyboardRight", "hidKeyboardEnter", "hidKeyboardDelete",
    "hidKeyboardMinus", "hidKeyboardEqual", "hidKeyboardLeftBracket", "hidKeyboardRightBracket",
    "hidKeyboardVerLine", "hidKeyboardColon", "hidKeyboardQuotes", "hidKeyboardGtr", "hidKeyboardLess",
    "hidKeyboardQuest", "hidKeyboardInsert", "hidKeyboardDelete2", "hidKeyboardPageUp", "hidKeyboardPageDown",
    "hidKeyboardLiftGui", "hidKeyboardRightGui", "hidKeyboardLiftAlt", "hidKeyboardRightAlt",
    "hidKeyboardLiftShift", "hidKeyboardRightShift", "hidKeyboardLiftCtrl", "hidKeyboardRightCtrl",
    "hidKeyboardSharp", "hidKeyboardTiled", "hidKeyboardFn", "hidKeyboardHome", "hidKeyboardEnd",
    "hidKeyboardPrtScrSysRq", "hidKeyboardScrollLook", "hidKeyboardPauseBreak", "hidKeyboardKbMode",
    "hidKeyboardKbSearch", "hidKeyboardKbGo", "hidKeyboardNumEnter", "numF1", "numF2", "numF3", "numF4", "numF5",
    "numF6", "numF7", "numF8", "numF9", "numF0", "numFTiled", "numFDec", "numFAdd", "sleep", "lightAdd",
    "lightDec", "captureGameScreen", "fetchChatGPT", "taskWindow", "micMute", "macroRecording", "f13", "f14",
    "f15", "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24",
};

// Explicit titles: raw value, category, title, whether it is a string-table key.
struct MouseKeyTitleRow {
    int raw;
    quint64 category;
    const char *title;
    bool localised;
};

// Rows are grouped by category, not sorted by code, and each code appears once. A row here
// overrides the computed titles in displayInfo(). With the last field true the title is passed
// through L(); with false it is shown in every language as written, like "Page Up".
const MouseKeyTitleRow kMouseKeyTitles[] = {
    {0, 2048, "None", false}, {6, 2048, "播放器", true}, {10, 2048, "停止", true}, {19, 2048, "前进", true},
    {20, 2048, "后退", true}, {61, 2048, "新建", true}, {62, 2048, "打开", true}, {63, 2048, "保存", true},
    {69, 2048, "放大", true}, {70, 2048, "缩小", true},
    {1, 128, "主键", true}, {2, 128, "次键", true}, {3, 128, "中键", true}, {4, 128, "后退", true},
    {5, 128, "前进", true}, {36, 128, "双击", true},
    {7, 256, "播放/暂停", true}, {8, 256, "下一首", true}, {9, 256, "上一首", true}, {11, 256, "静音", true},
    {12, 256, "音量增加", true}, {13, 256, "音量减少", true}, {18, 256, "聚焦", true}, {46, 256, "搜索", true},
    {47, 256, "截图和录屏", true}, {48, 256, "辅助功能快捷面板", true}, {49, 256, "显示/隐藏程序坞", true},
    {50, 256, "输入法", true}, {51, 256, "调度中心", true}, {52, 256, "应用程序窗口", true},
    {53, 256, "最大化窗口", true}, {54, 256, "切换应用程序", true}, {60, 256, "全选", true},
    {64, 256, "剪切", true}, {65, 256, "复制", true}, {66, 256, "粘贴", true}, {67, 256, "撤销", true},
    {68, 256, "重做", true}, {90, 256, "最小化窗口", true},
    {110, 8, "Num /", false}, {111, 8, "Num *", false}, {112, 8, "Num -", false}, {113, 8, "Num +", false},
    {124, 8, "Num .", false}, {125, 8, "Num Enter", false},
    {176, 16, "Esc", false}, {177, 16, "Tab", false}, {178, 16, "Caps", false}, {179, 16, "Space", false},
    {180, 16, "上", true}, {181, 16, "下", true}, {182, 16, "左", true}, {183, 16, "右", true},
    {184, 16, "Enter", false}, {185, 16, "BackSpace", false}, {197, 16, "Delete", false},
    {198, 16, "Page Up", false}, {199, 16, "Page Down", false}, {211, 16, "Home", false}, {212, 16, "End", false},
    {200, 32, "Command", false}, {201, 32, "Right command", false}, {202, 32, "Option", false},
    {203, 32, "Right option", false}, {204, 32, "Left Shift", false}, {205, 32, "Right Shift", false},
    {206, 32, "Control", false}, {207, 32, "Right Control", false},
    {186, 64, "-", false}, {187, 64, "=", false}, {188, 64, "[", false}, {189, 64, "]", false},
    {190, 64, "|", false}, {191, 64, ";", false}, {192, 64, "'", false}, {193, 64, "<", false},
    {194, 64, ">", false}, {195, 64, "/", false},
    {255, 1, "禁用", true},
};

} // namespace

std::optional<MouseKeyConfig> MouseKeyConfig::fromRaw(qint64 raw)
{
    // The gap at 253 and 254 must stay closed: identifier() has 253 entries, and only 255 is
    // handled apart from them.
    if ((raw >= 0 && raw <= 252) || raw == maxEnums)
        return MouseKeyConfig(raw);
    return std::nullopt;
}

const QList<MouseKeyConfig> &MouseKeyConfig::allCases()
{
    static const QList<MouseKeyConfig> cases = [] {
        QList<MouseKeyConfig> out;
        for (qint64 r = 0; r <= 252; ++r)
            out.append(MouseKeyConfig(r));
        // For codes 0 to 252 the list index equals the code, but 255 sits at index 253, so a code
        // cannot be used as an index in general.
        out.append(MouseKeyConfig(maxEnums));
        return out;
    }();
    return cases;
}

QString MouseKeyConfig::identifier() const
{
    // 255 has to be caught before the lookup, since it lies beyond the last index, 252.
    return m_raw == maxEnums ? QStringLiteral("maxEnums") : QString::fromLatin1(kMouseKeyIdentifiers[m_raw]);
}

std::pair<quint64, QString> MouseKeyConfig::displayInfo() const
{
    // Titles are looked up on each call rather than stored, so they follow a language change.
    // Codes without a row go on to the ranges below.
    for (const auto &row : kMouseKeyTitles)
        if (row.raw == m_raw) {
            const QString t = QString::fromUtf8(row.title);
            return {row.category, row.localised ? L(t) : t};
        }
    const int r = int(m_raw);
    // Code 114 gives "Num 1" and 122 gives "Num 9". Zero follows nine in the code order, so the
    // same formula would turn 123 into "Num 10"; it has its own case.
    if (r >= 114 && r <= 122)
        return {MouseKeyType::numericKeypad, QStringLiteral("Num %1").arg(r - 113)};
    if (r == 123)
        return {MouseKeyType::numericKeypad, QStringLiteral("Num 0")};
    // The letter comes from the identifier because the codes do not follow the alphabet: 140 is
    // "N" and 146 is "X", where counting from "A" would give "M" and "S".
    if (r >= 128 && r <= 153)
        return {MouseKeyType::lettersAndDigits, identifier().toUpper()};
    // 154 becomes "1" and 162 becomes "9"; as on the keypad, zero comes last and is handled
    // separately.
    if (r >= 154 && r <= 162)
        return {MouseKeyType::lettersAndDigits, QString::number(r - 153)};
    if (r == 163)
        return {MouseKeyType::lettersAndDigits, QStringLiteral("0")};
    if (r >= 164 && r <= 175)
        return {MouseKeyType::functionKeys, QStringLiteral("F%1").arg(r - 163)};
    // A second run of function keys, with its own offset: 241 - 228 = 13 gives "F13", and 247
    // gives "F19".
    if (r >= 241 && r <= 247)
        return {MouseKeyType::functionKeys, QStringLiteral("F%1").arg(r - 228)};
    // What is left shows its untranslated identifier under the default category, for example 14 as
    // "consumeMail".
    return {MouseKeyType::defaultKeys, identifier()};
}

const std::array<MouseAllKeyType, 7> &mouseAllKeyTypes()
{
    // This order defines the positions used for labels, layout and factory functions. The front
    // side button comes before the back one, so position 3 has raw value 4 and position 4 has raw
    // value 3.
    static const std::array<MouseAllKeyType, 7> keys{
        MouseAllKeyType::leftButton,     MouseAllKeyType::rightButton,    MouseAllKeyType::middleButton,
        MouseAllKeyType::leftFrontSide,  MouseAllKeyType::leftBackSide,   MouseAllKeyType::rightFrontSide,
        MouseAllKeyType::rightBackSide};
    return keys;
}

std::optional<MouseAllKeyType> mouseAllKeyTypeFromRaw(int raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    // Every value from 0 to 6 is an enumerator, so the range check is enough for the cast.
    return MouseAllKeyType(raw);
}

int mouseKeyPosition(MouseAllKeyType key)
{
    const auto &all = mouseAllKeyTypes();
    for (int i = 0; i < int(all.size()); ++i)
        if (all[std::size_t(i)] == key)
            return i;
    // A value outside the enum gets the same answer as the left button, so 0 does not prove a
    // match.
    return 0;
}

QString mouseAllKeyTitle(MouseAllKeyType key)
{
    switch (key) {
    case MouseAllKeyType::leftButton: return L(QStringLiteral("主键"));
    case MouseAllKeyType::rightButton: return L(QStringLiteral("次键"));
    case MouseAllKeyType::middleButton: return L(QStringLiteral("中键"));
    case MouseAllKeyType::leftFrontSide: return L(QStringLiteral("前进"));
    case MouseAllKeyType::leftBackSide: return L(QStringLiteral("后退"));
    case MouseAllKeyType::rightFrontSide: return L(QStringLiteral("鼠标按键6单击"));
    case MouseAllKeyType::rightBackSide: return L(QStringLiteral("鼠标按键7单击"));
    }
    return {};
}

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this source file.
const std::array<quint32, 9> defaultKeyFunctions{1, 2, 3, 5, 4, 255, 255, 0, 0};

quint32 defaultFunctionForPosition(int position)
{
    // Indexed by position, not by raw value: position 3, the front side button, gets 5 (forward)
    // and position 4 gets 4 (back). The last two buttons get 255, titled as disabled, and any
    // position outside 0 to 6 gets 0, "none".
    static const quint32 byPosition[7] = {1, 2, 3, 5, 4, 255, 255};
    return position >= 0 && position < 7 ? byPosition[position] : 0;
}

MouseKeyCallout mouseKeyCallout(HandMode hand, MouseAllKeyType key)
{
    struct Row {
        MouseAllKeyType key;
        double rightHand[4]; // label x, y, line end x, y
        double leftHand[4];
    };
    using K = MouseAllKeyType;
    // Label x is 462 for the left column and 844 for the right. Changing hands swaps the columns
    // of all buttons but the middle one, which stays on the left. The line-end x is a distance
    // from the line's start towards the mouse, not a page coordinate, and goes with the column: a
    // front side button has 93 on the left and 87 on the right.
    static const Row rows[] = {
        {K::leftButton, {462, 18, 148, 18}, {844, 18, 148, 18}},
        {K::rightButton, {844, 18, 148, 18}, {462, 18, 148, 18}},
        {K::middleButton, {462, 74, 194, 74}, {462, 74, 194, 74}},
        {K::leftFrontSide, {462, 130, 93, 130}, {844, 130, 87, 130}},
        {K::leftBackSide, {462, 181, 93, 181}, {844, 181, 87, 181}},
        {K::rightFrontSide, {844, 130, 87, 130}, {462, 130, 93, 130}},
        {K::rightBackSide, {844, 181, 87, 181}, {462, 181, 93, 181}},
    };
    MouseKeyCallout c;
    c.key = key;
    c.title = mouseAllKeyTitle(key);
    for (const Row &r : rows)
        if (r.key == key) {
            const double *v = hand == HandMode::leftHand ? r.leftHand : r.rightHand;
            c.labelPoint = {v[0], v[1]};
            c.lineEnd = {v[2], v[3]};
            // The exact comparison works because v[0] is copied unchanged from the table; a new
            // right-column x there must be changed here too. bendPoint is left at (0, 0), which
            // the layout code treats as a special case.
            c.onRightSide = v[0] == 844;
        }
    return c;
}
