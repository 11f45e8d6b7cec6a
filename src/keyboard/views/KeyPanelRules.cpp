/*
 * Carries a key from click to pending change in two selectors, and handles the macro list beside
 * it. showKeyInSelectors() works out what a clicked key does, shows it and stores the two texts as
 * keyCurrentValue; applyPick() then changes the selectors and compares the result with that record
 * to decide whether Save appears, so it has to come second. Categories and entries are recognised
 * by their displayed text. The shared flag KeyClass::isSymbol selects the legends that key lookups
 * return, and both showing a key and picking a category can change it, so the order of setting and
 * looking up matters.
 */
#include "keyboard/views/KeyPanelRules.h"

#include "device/ByteReader.h"
#include "device/KData.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KLayerView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace KeyPanelRules {

namespace {

const QString kSeparator = QStringLiteral("VV");

// Zero and combinations are refused: 4 passes, 3 (1 and 2 together) does not.
bool isExactlyOneTitledBit(qint64 type)
{
    static const QList<qint64> bits = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    return bits.contains(type);
}

bool isTitleOf(const QString &name, int count, QString (*title)(int))
{
    for (int i = 0; i < count; ++i) {
        const QString t = title(i);
        // Without the empty check, an empty name would match the first index that has no title.
        if (!t.isEmpty() && t == name)
            return true;
    }
    return false;
}

QString combineTitleAt(int i) { return combineKeyTitle(CombineKey(i)); }
QString lightTitleAt(int i) { return lightShortKeyTitle(LightShortKey(i)); }

} // namespace

// For "!VV1" this gives "1" and firstPart() gives "!"; a label without the separator comes back
// whole from both.
QString lastPart(const QString &label)
{
    const qsizetype i = label.lastIndexOf(kSeparator);
    return i < 0 ? label : label.mid(i + kSeparator.size());
}

QString firstPart(const QString &label)
{
    const qsizetype i = label.indexOf(kSeparator);
    return i < 0 ? label : label.left(i);
}

// Looks for the Chinese text as well as its translation, since a legend may hold either.
bool isSuperKeyText(const QString &text)
{
    return text.contains(QStringLiteral("超级按键")) || text.contains(L(QStringLiteral("超级按键")));
}

QString categoryTitle(qint64 bit) { return KeyType::title(bit).value_or(QString()); }

std::optional<qint64> categoryOfTitle(const QString &text, const QList<qint64> &categories)
{
    for (qint64 bit : categories)
        if (categoryTitle(bit) == text)
            return bit;
    return std::nullopt;
}

// Reads isSymbol at the moment of the call and builds the list anew, so a caller that needs the
// other legends has to set the flag first.
QList<KeyLayoutInfo> allKeys(KeyLayoutTable table)
{
    QList<KeyLayoutInfo> out;
    for (const KeyCatalogueEntry &e : keyCatalogue())
        out.append(keyLayoutInfo(table, e.key, {KeyClass::shared().isSymbol, 0}));
    return out;
}

// The tests run from the most specific to the loosest: markers inside the stored name, exact
// shortcut titles, the key's own type, and last a search through the legends. A looser test placed
// earlier would claim names meant for a later one.
Shown shownAssignment(const KeyLayoutInfo &key, const std::optional<QString> &stored, KeyLayoutTable search)
{
    Shown shown;
    if (!stored) {
        QString first;
        for (qint64 bit : KeyType::categoryList())
            if (key.keyType & bit) {
                first = categoryTitle(bit);
                break;
            }
        // With no matching bit this is still a set value holding an empty text, so the category
        // selector is blanked rather than left as it was.
        shown.category = first;
        shown.entry = lastPart(key.label);
        shown.entryHidden = isSuperKeyText(shown.entry);
        return shown;
    }
    const QString &s = *stored;
    if (s.contains(QStringLiteral("shiftCLick"))) {
        // Set before allKeys() below, which reads it. The marker is then stripped, so
        // "shiftCLick!" is searched for and shown as "!"; if no legend contains it, the category
        // stays unset.
        KeyClass::shared().isSymbol = true;
        const QString t = QString(s).remove(QStringLiteral("shiftCLick"));
        const QList<KeyLayoutInfo> keys = allKeys(search);
        if (std::ranges::any_of(keys, [&](const KeyLayoutInfo &k) { return k.label.contains(t); }))
            shown.category = categoryTitle(KeyType::symbolKeys);
        shown.entry = lastPart(t);
        return shown;
    }
    shown.entry = lastPart(s);
    if (s.contains(QStringLiteral("disable"))) {
        shown.category = categoryTitle(KeyType::disabledKeys);
        shown.entryHidden = true;
        return shown;
    }
    if (isTitleOf(s, combineKeyCount, combineTitleAt)) {
        shown.category = categoryTitle(KeyType::shortcuts);
    } else if (isTitleOf(s, lightShortKeyCount, lightTitleAt)) {
        shown.category = categoryTitle(KeyType::lightShortcuts);
    } else if (key.keyType == KeyType::symbolKeys) {
        shown.category = categoryTitle(KeyType::symbolKeys);
    } else {
        static const QString shifted = QStringLiteral("!@#$%^&*()");
        // "!" sets the flag, "1" and "A" clear it. The empty check is needed because all_of() is
        // true for an empty text.
        KeyClass::shared().isSymbol =
            !s.isEmpty() && std::ranges::all_of(s, [](QChar c) { return shifted.contains(c); });
        const bool digits = !s.isEmpty() && std::ranges::all_of(s, [](QChar c) { return c >= u'0' && c <= u'9'; });
        QString category;
        // Digits are settled without the search below, which matches parts of legends: "1" is also
        // contained in "F1".
        if (digits) {
            category = categoryTitle(KeyType::alphanumericKeys);
        } else {
            for (const KeyLayoutInfo &k : allKeys(search))
                if (k.label.contains(s)) {
                    if (isExactlyOneTitledBit(k.keyType))
                        category = categoryTitle(k.keyType);
                    // The first legend containing the name decides, even when its type is a
                    // combination of bits; the category is then empty and later keys are not
                    // tried.
                    break;
                }
        }
        shown.category = category;
    }
    return shown;
}

QStringList entryRows(qint64 category, KeyLayoutTable table, const QStringList &extra)
{
    QStringList rows;
    if (category == KeyType::shortcuts) {
        for (int i = 0; i < combineKeyCount; ++i)
            rows.append(combineTitleAt(i));
    } else if (category == KeyType::lightShortcuts) {
        for (int i = 0; i < lightShortKeyCount; ++i)
            rows.append(lightTitleAt(i));
    } else {
        for (const KeyLayoutInfo &k : allKeys(table)) {
            // The key must carry all bits of the category; sharing one of several is not enough.
            if ((k.keyType & category) != category)
                continue;
            // One key can give several rows: "!VV1" adds "!" and "1". Super-key parts become empty
            // texts here and are dropped below, together with shortcuts that have no title.
            for (const QString &part : k.label.split(kSeparator))
                rows.append(isSuperKeyText(part) ? QString() : part);
        }
        rows += extra;
    }
    rows.removeAll(QString());
    return rows;
}

Picked pickCategory(const QString &chosen, const QString &label, const std::optional<QString> &shownCategory,
                    const QList<qint64> &categories)
{
    // The default category shows the key's own legend and locks the entry, as there is nothing to
    // choose. A super key shows the title of the disabled category instead of its legend.
    if (chosen == categoryTitle(KeyType::defaultKeys))
        return {isSuperKeyText(label) ? categoryTitle(KeyType::disabledKeys) : label, false, false};
    if (chosen == categoryTitle(KeyType::shortcuts))
        return {combineKeyTitle(CombineKey::k_Media_PLAY_PAUSE), true, false};
    if (chosen == categoryTitle(KeyType::lightShortcuts) && categories.contains(KeyType::lightShortcuts))
        return {lightTitleAt(0), true, false};
    if (chosen == categoryTitle(KeyType::disabledKeys))
        return {QString(), true, true};
    if (shownCategory && chosen == *shownCategory)
        return {std::nullopt, true, false}; // the key's own category: the entry stays
    const std::optional<qint64> bits = categoryOfTitle(chosen, categories);
    if (!bits)
        return {std::nullopt, true, false};
    // Has to precede the loop, which passes the flag to the lookup. It also stays set afterwards,
    // so later calls of allKeys() list the same kind of legends.
    KeyClass::shared().isSymbol = *bits == KeyType::symbolKeys;
    for (const KeyCatalogueEntry &e : keyCatalogue()) {
        const KeyLayoutInfo k = keyInfoForIndex(e.key, {KeyClass::shared().isSymbol, 0});
        if ((k.keyType & *bits) == *bits)
            return {firstPart(k.label), true, false};
    }
    return {QString(), true, false};
}

KeyboardMapping mappingOfRecord(const QByteArray &body)
{
    KeyboardMapping m;
    if (body.size() < 15)
        return m;
    // Offsets 10 to 13 of the body hold the mapping and offset 14 the kind, which places the start
    // of the entry at offset 4. The reader advances as it reads, so the mapping must be read
    // first; the 15-byte check above covers the last offset.
    ByteReader r(QByteArrayView(body).sliced(10, 5));
    m.mapping = r.u32();
    const quint8 type = r.u8();
    m.mappingType = keyboardMappingTypeFromRaw(type) ? type : quint32(KeyboardMappingType::mappingNone);
    return m;
}

bool recordPick(const QString &category, const QString &entry)
{
    KSaveKeyData &d = KSaveKeyData::shared();
    d.keyEndValue = {category, entry};
    // If either part of the current value was never recorded, the pick counts as a change.
    return d.keyCurrentValue.first && d.keyCurrentValue.second && category == *d.keyCurrentValue.first
           && entry == *d.keyCurrentValue.second;
}

void resetKeyControls(QLabel *title, KSelectButton *first, KSelectButton *second, KTitleButton *sure,
                      KTitleButton *cancel)
{
    title->setText(L(QStringLiteral("请选择按键")));
    title->show();
    sure->setTitle(L(QStringLiteral("保存")), 16, 12);
    cancel->setTitle(L(QStringLiteral("取消")), 16, 12);
    sure->textField->setFont(Kit::systemFont(15));
    cancel->textField->setFont(Kit::systemFont(15));
    setSelector(first, L(QStringLiteral("请选择")), true);
    setSelector(second, L(QStringLiteral("请选择")), true);
}

// Keeps the click flag and the arrow in step. Callers that want to change just the flag pass the
// selector's own text back in.
void setSelector(KSelectButton *selector, const QString &text, bool clickable)
{
    selector->isCanClick = clickable;
    selector->setTitleAndImage(clickable ? QStringLiteral("PullDown") : QString(), text, false);
}

bool showKeyInSelectors(KSelectButton *first, KSelectButton *second, KeyConfig config, const KeyLayoutInfo &key,
                        KeyLayoutTable search)
{
    const auto &names = KeyClass::shared().keyValue;
    const auto stored = names.constFind(config);
    const Shown shown =
        shownAssignment(key, stored == names.constEnd() ? std::nullopt : std::optional<QString>(*stored), search);
    if (shown.category)
        setSelector(first, *shown.category, true);
    setSelector(second, shown.entry, true);
    // Read back from the selector because an unset category leaves the earlier text standing, and
    // that visible text is what later picks are compared with.
    const QString category = first->textField->text();
    setSelector(second, second->textField->text(), category != categoryTitle(KeyType::defaultKeys));
    KSaveKeyData::shared().keyCurrentValue = {category, second->textField->text()};
    return shown.entryHidden;
}

PickShown applyPick(KSelectButton *first, KSelectButton *second, const QString &chosen, bool fromCategories,
                    const QList<qint64> &categories)
{
    PickShown out;
    // Unlocks an entry that the default category had locked. pickCategory() may return no entry,
    // and then nothing further down would make the selector clickable again.
    setSelector(second, second->textField->text(), true);
    if (fromCategories) {
        setSelector(first, chosen, true);
        const KSaveKeyData &d = KSaveKeyData::shared();
        const Picked picked = pickCategory(chosen, std::get<1>(d.keyOriginalValue).value_or(QString()),
                                           d.keyCurrentValue.first, categories);
        if (picked.entry)
            setSelector(second, *picked.entry, picked.clickable);
        out.entryHidden = picked.hidden;
    } else {
        setSelector(second, chosen, true);
    }
    // Runs after both selectors are updated, because the texts recorded are the ones they now
    // show.
    out.saveShown = !recordPick(first->textField->text(), second->textField->text());
    return out;
}

// The list is placed with the geometry of `under`, so both need the same parent. QRect::bottom()
// is the last row inside the rectangle, hence the + 1: a selector at y 85, 40 high, ends at 124
// and the list starts at 130.
void openList(SelectTableView *list, const QWidget *under, int width)
{
    // Up to 380 tall, ending above the window's bottom edge (three rows at
    // least): the rows it cannot show scroll.
    const int top = under->geometry().bottom() + 1 + 5;
    const QWidget *parent = list->parentWidget();
    const int room = parent ? parent->window()->height() - parent->mapTo(parent->window(), QPoint(0, top)).y() - 8 : 380;
    // The minimum of three rows wins over the window's edge: with 292 free the list is 292 high,
    // while with almost nothing free it still gets three rows and reaches past the edge.
    list->setGeometry(0, top, width, std::clamp(room, 3 * SelectTableView::kRowHeight, 380));
    list->show();
    list->raise();
}

void scrollToCurrent(SelectTableView *list)
{
    // A current value that is not among the rows leaves the scroll position alone.
    const qsizetype row = list->datas.indexOf(list->currentValue);
    if (row < 0 || !list->tableView)
        return;
    // A cell without an item is reached through its model index instead.
    if (QTableWidgetItem *item = list->tableView->item(int(row), 0))
        list->tableView->scrollToItem(item);
    else
        list->tableView->scrollTo(list->tableView->model()->index(int(row), 0));
}

void fillCategoryList(SelectTableView *list, const QString &current)
{
    list->datas.clear();
    for (qint64 bit : KeyType::categoryList())
        list->datas.append(categoryTitle(bit));
    list->currentValue = current;
    // The rows must exist before the list can scroll to one, so the reload comes between setting
    // the data and scrolling.
    list->reloadData();
    scrollToCurrent(list);
}

void showMacroMenu(PopTableView *menu, QWidget *host, const QPoint &topLeft, bool bound, int row)
{
    // setParent() hides the widget and the position is relative to the parent, so this comes
    // before setGeometry() and show().
    if (menu->parentWidget() != host)
        menu->setParent(host);
    // `bound` changes the text of the first row only; the other actions keep their places.
    menu->datas = {{L(bound ? QStringLiteral("移除") : QStringLiteral("启用")), QStringLiteral("JPPlat_Enter")},
                   {L(QStringLiteral("重命名")), QStringLiteral("Rename_Enter")},
                   {L(QStringLiteral("复制")), QStringLiteral("Copy_Enter")},
                   {L(QStringLiteral("删除")), QStringLiteral("DeleteConfig_Enter")}};
    menu->setGeometry(topLeft.x(), topLeft.y(), 120, 120);
    QPointer<PopTableView> guard(menu);
    // Replaced at each opening, so the action goes to the row this menu was opened for.
    menu->clickHandle = [guard, row](int action) {
        KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, row, action);
        if (guard)
            guard->hide();
    };
    menu->show();
    menu->raise();
    menu->reloadData();
}

void placeSaveAndCancel(const QWidget *under, QWidget *sure, QWidget *cancel)
{
    // For a selector at x 0, 200 wide, the centre is 99: Save spans 0 to 88 and Cancel 109 to 199,
    // leaving 20 between them. qMax() keeps the widths from going negative under a very narrow
    // selector.
    const QRect r = under->geometry();
    const int centre = r.center().x();
    const int top = r.bottom() + 1 + 20;
    sure->setGeometry(r.left(), top, qMax(0, centre - 10 - r.left()), 25);
    cancel->setGeometry(centre + 10, top, qMax(0, r.right() + 1 - centre - 10), 25);
}

std::expected<MacroDataModel, QString> macroCopy(const MacroDataModel &macro, MacroDeviceType kind)
{
    MacroDataModel copy = macro;
    copy.name = macro.name + L(QStringLiteral("副本"));
    // Counted with the suffix: if that has two characters, a name of 13 gives 15 and passes, while
    // 14 gives 16 and is refused. A name both too long and taken is reported as too long.
    if (copy.name.size() >= 16)
        return std::unexpected(QStringLiteral("文件名过长"));
    if (MacroDataManager::shared().containsMacro(copy, kind))
        return std::unexpected(QStringLiteral("已经存在"));
    // The mapping is still that of the source macro; storeMacroCopy() clears it when asked to.
    copy.macroKeyCode.clear();
    copy.isOpen = false;
    return copy;
}

ListEvent listEvent(QObject *watched, QEvent *event, const QList<QWidget *> &lists)
{
    const bool anyShown = std::ranges::any_of(lists, [](QWidget *w) { return w && w->isVisible(); });
    if (!anyShown)
        return ListEvent::None;
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return ListEvent::Escape;
    // An event filter can also see a press on its way through objects that are not widgets, such
    // as the window; those are passed over. Esc is accepted from any object because its test comes
    // earlier.
    if ((t != QEvent::MouseButtonPress && t != QEvent::Wheel) || !watched->isWidgetType())
        return ListEvent::None;
    const QPointF global = t == QEvent::Wheel ? static_cast<QWheelEvent *>(event)->globalPosition()
                                              : static_cast<QMouseEvent *>(event)->globalPosition();
    const bool inside = std::ranges::any_of(lists, [&](QWidget *w) {
        // Compared in global coordinates, since the event's own position is relative to whichever
        // widget received it.
        return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(global).toPoint());
    });
    return inside ? ListEvent::None : ListEvent::Outside;
}

// An outside press closes the lists but returns false, so it can still act on what was clicked.
// `list` must exist; `menu` may be null.
bool closeListsOn(QObject *watched, QEvent *event, SelectTableView *list, PopTableView *menu)
{
    const ListEvent what = listEvent(watched, event, {list, menu});
    if (what == ListEvent::None)
        return false;
    list->hide();
    if (menu)
        menu->hide();
    return what == ListEvent::Escape;
}

void setUpControls(KSelectButton *first, KSelectButton *second, KTitleButton *sure, KTitleButton *cancel,
                   KTitleButton *create)
{
    first->setAccessibleName(QStringLiteral("keyCategory"));
    second->setAccessibleName(QStringLiteral("keyValue"));
    sure->setAccessibleName(QStringLiteral("keySave"));
    cancel->setAccessibleName(QStringLiteral("keyCancel"));
    create->setAccessibleName(QStringLiteral("newMacro"));
    // Call this once per button: a second call would add a second connection and ask for the
    // editor twice per click. The first argument marks a new macro, so the row 0 has no meaning
    // here; macroRowClicked() passes false and a real row.
    QObject::connect(create, &BaseButton::clicked, create,
                     [] { KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, true, 0, false); });
}

// Key and macro controls occupy the same area below the heading, so one set has to be hidden
// before the other is shown, as hideControls() does.
void layoutControls(QSize size, QLabel *title, KSelectButton *first, KSelectButton *second, KTitleButton *create,
                    QWidget *macroList)
{
    const int width = size.width();
    title->setGeometry(0, 0, width, 25);
    // Key controls.
    first->setGeometry(0, 35, width, 40);
    second->setGeometry(0, 85, width, 40);
    // Macro controls.
    create->setGeometry(0, 37, width, 40);
    // A panel 400 high gives a list of 318 and one 600 high stops at 350; below 202 the minimum of
    // 120 applies and the list extends past the panel.
    macroList->setGeometry(0, 82, width, std::clamp(size.height() - 82, 120, 350));
}

// Changes the controls alone: the values recorded in KSaveKeyData stay until the next click or
// pick overwrites them.
void cancelKeyControls(QLabel *title, KSelectButton *first, KSelectButton *second, KTitleButton *sure,
                       KTitleButton *cancel, SelectTableView *list)
{
    first->hide();
    second->hide();
    sure->hide();
    cancel->hide();
    list->hide();
    title->setText(L(QStringLiteral("请选择按键")));
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}

void hideControls(QLabel *title, KTitleButton *create, KSelectButton *first, KSelectButton *second,
                  KTitleButton *sure, KTitleButton *cancel, SelectTableView *list, QWidget *macroList,
                  PopTableView *menu)
{
    // The casts give the list one element type. `menu` is handled apart because it may be null;
    // the others must exist.
    for (QWidget *w : {static_cast<QWidget *>(title), static_cast<QWidget *>(create), static_cast<QWidget *>(first),
                       static_cast<QWidget *>(second), static_cast<QWidget *>(sure), static_cast<QWidget *>(cancel),
                       static_cast<QWidget *>(list), macroList})
        w->hide();
    if (menu)
        menu->hide();
}

// Shows the entry selector again even if it was hidden, so a caller acting on a true result of
// showKeyInSelectors() has to hide it after this call.
void showKeyControls(KSelectButton *first, KSelectButton *second, KTitleButton *sure, KTitleButton *cancel)
{
    first->show();
    second->show();
    cancel->show();
    sure->hide();
}

void showMacroControls(QLabel *title, KTitleButton *create)
{
    title->setText(L(QStringLiteral("请选择按键")));
    title->show();
    create->setTitle(L(QStringLiteral("新建宏")), 16, 20);
    create->setIsEnabled(true);
    create->show();
}

void macroRowClicked(bool nameArea, int row, const std::function<void()> &menu)
{
    if (nameArea)
        KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, false, row, false);
    else
        menu();
}

// An empty result means success. An error comes back as an untranslated key, the form toast()
// expects.
std::optional<QString> storeMacroCopy(const MacroDataModel &macro, MacroDeviceType kind, bool unbound)
{
    auto copy = macroCopy(macro, kind);
    if (!copy)
        return copy.error();
    if (unbound)
        copy->mapping = 0;
    MacroDataManager::shared().addMacro(*copy, kind);
    return std::nullopt;
}

QString toast(QWidget *host, const QString &key)
{
    const QString text = L(key);
    Hud::shared()->showToast(text, host);
    return text;
}

void askDelete(QWidget *host, std::function<void(bool)> confirm)
{
    // Without a host no question is asked and `confirm` is never called, so callers cannot count
    // on an answer.
    if (!host)
        return;
    auto *alert = new KCustomAlertView(L(QStringLiteral("确定删除？")), L(QStringLiteral("确认")),
                                       L(QStringLiteral("取消")), host);
    alert->clickHandle = std::move(confirm);
}

} // namespace KeyPanelRules
