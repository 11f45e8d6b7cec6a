/*
 * Turns a mouse's key table into captions and marks for seven button positions, and groups key
 * functions under titled categories. Hardware indices are first folded into positions 0 to 6,
 * which then select both the caption slot and the raw key type.
 */
#include "models/mouse/MouseButtonRules.h"

#include "platform/Localizer.h"

// 0 to 4 map to themselves, 9 to 5 and 10 to 6; anything else, such as 7, gives no position. A
// result therefore always fits the seven caption slots.
std::optional<int> mouseButtonOfHardwareIndex(int h)
{
    if (h >= 0 && h <= 4)
        return h;
    if (h == 9)
        return 5;
    if (h == 10)
        return 6;
    return std::nullopt;
}

int mouseKeyRawOfPosition(int position)
{
    const auto &all = mouseAllKeyTypes();
    return position >= 0 && position < int(all.size()) ? int(all[std::size_t(position)]) : -1;
}

MouseKeyLabels mouseKeyLabels(const QList<MouseFunctionKeyModel> &table)
{
    MouseKeyLabels out;
    for (int i = 0; i < 7; ++i)
        out.labels << QString();
    for (const MouseFunctionKeyModel &k : table) {
        const std::optional<int> pos = mouseButtonOfHardwareIndex(k.hardwareIndex);
        if (!pos)
            continue;
        const int raw = mouseKeyRawOfPosition(*pos);
        if (k.isMacro) {
            out.macros << k;
            // Macros are numbered by their order in the table, not by position: macros at hardware
            // index 9 and then 0 put "M1" in slot 5 and "M2" in slot 0.
            out.labels[*pos] = QStringLiteral("M%1").arg(out.macros.size());
            if (!out.marked.contains(raw))
                out.marked << raw;
            continue;
        }
        const auto f = MouseKeyConfig::fromRaw(k.functionIndex);
        // An unknown function index leaves the caption empty, yet the key is still marked below if
        // the index differs from the position's default.
        out.labels[*pos] = f ? f->displayInfo().second : QString();
        if (k.functionIndex != defaultFunctionForPosition(*pos) && !out.marked.contains(raw))
            out.marked << raw;
    }
    return out;
}

int mouseMacroNumberOf(const QString &label)
{
    for (int n = 1; n <= 4; ++n)
        if (label.contains(QStringLiteral("M%1").arg(n)))
            return n;
    return 0;
}

const QList<MouseKeyCategory> &mouseKeyCategories()
{
    static const QList<MouseKeyCategory> categories{
        {MouseKeyType::defaultKeys, "默认"},    {MouseKeyType::lettersAndDigits, "字母数字"},
        {MouseKeyType::functionKeys, "功能"},   {MouseKeyType::numericKeypad, "数字键盘"},
        {MouseKeyType::navigation, "导览"},     {MouseKeyType::modifiers, "辅助按键"},
        {MouseKeyType::symbols, "符号"},        {MouseKeyType::mouseFunctions, "鼠标功能"},
        {MouseKeyType::shortcuts, "快捷键"},    {1024, "禁用"},
    };
    return categories;
}

QString mouseKeyCategoryTitle(quint64 value)
{
    // Answered before the search, so this title does not depend on an entry in the category list.
    if (value == 512)
        return L(QStringLiteral("灯光快捷键"));
    for (const MouseKeyCategory &c : mouseKeyCategories())
        if (c.value == value)
            return L(QString::fromUtf8(c.title));
    return {};
}

std::optional<quint64> mouseKeyCategoryTitled(const QString &title)
{
    // Compares localized titles, so the caller must pass the text as L() gives it, not the source
    // string.
    for (const MouseKeyCategory &c : mouseKeyCategories())
        if (L(QString::fromUtf8(c.title)) == title)
            return c.value;
    return std::nullopt;
}

QList<MouseKeyConfig> mouseKeyFunctionsOf(quint64 category)
{
    QList<MouseKeyConfig> out;
    for (const MouseKeyConfig &k : MouseKeyConfig::allCases())
        if (k.displayInfo().first == category)
            out << k;
    // Exchanges the places of X and S, found by caption. A category lacking either one keeps the
    // order of allCases().
    qsizetype x = -1, s = -1;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QString t = out[i].displayInfo().second;
        if (t == QLatin1String("X"))
            x = i;
        else if (t == QLatin1String("S"))
            s = i;
    }
    if (x >= 0 && s >= 0)
        out.swapItemsAt(x, s);
    return out;
}

bool mouseKeyCategoryHasNoPicker(quint64 category) { return category == MouseKeyType::defaultKeys || category == 1024; }
