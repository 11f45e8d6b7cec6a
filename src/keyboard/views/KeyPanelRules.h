#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataModel.h"

#include <QSize>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

class KSelectButton;
class KTitleButton;
class QLabel;
class PopTableView;
class QEvent;
class QObject;
class QPoint;
class QWidget;
class SelectTableView;

// The rules the keyboard left panels share: how a key's assignment is shown
// in the category and entry selectors, what the selectors list, what a
// pick shows, how Save and Cancel are placed, how a macro is copied and how
// the pop-up lists close. Texts are compared as shown (localised titles).
namespace KeyPanelRules {

// The messages the keyboard left panels show (string-table keys); a panel
// class inherits them.
struct PanelMessages {
    static QString noKeyboardText() { return QStringLiteral("未连接键盘"); }
    static QString keySaveFailedText() { return QStringLiteral("按键保存失败"); }
    static QString macroTransferFailedText() { return QStringLiteral("宏写入失败"); }
};

// The legend after the last "VV" / before the first (the whole legend when
// there is none).
QString lastPart(const QString &label);
QString firstPart(const QString &label);
// Whether a legend part names a super key.
bool isSuperKeyText(const QString &text);
// The localised title of one category bit; empty for any other value.
QString categoryTitle(qint64 bit);
// The category titled `text` among `categories`.
std::optional<qint64> categoryOfTitle(const QString &text, const QList<qint64> &categories);
// Every key of `table`, digit legends as KeyClass::isSymbol says.
QList<KeyLayoutInfo> allKeys(KeyLayoutTable table);

// What the selectors show for a clicked key.
struct Shown {
    std::optional<QString> category; // none: the category selector keeps its text
    QString entry;
    bool entryHidden = false;
};
// `key` with the assignment name `stored` (KeyClass::keyValue), or its own
// function when nothing is stored. `search` is the table whose legends name
// a stored entry's category. Sets or clears KeyClass::isSymbol as a stored
// symbol or digit name asks.
Shown shownAssignment(const KeyLayoutInfo &key, const std::optional<QString> &stored, KeyLayoutTable search);

// The rows of the entry list of `category`: the shortcut titles, the light
// shortcut titles, or every legend part of the keys of `table` carrying the
// category's bits (super-key parts and empty parts dropped, duplicates
// kept). `extra` rows follow the keys' before empties are dropped.
QStringList entryRows(qint64 category, KeyLayoutTable table, const QStringList &extra = {});

// What the entry selector shows once category `chosen` was picked.
struct Picked {
    std::optional<QString> entry; // none: the entry keeps its text
    bool clickable = true;
    bool hidden = false;
};
// `label` is the clicked key's legend, `shownCategory` the category shown
// when it was clicked, `categories` the categories on offer. Sets or clears
// KeyClass::isSymbol for a category with keys.
Picked pickCategory(const QString &chosen, const QString &label, const std::optional<QString> &shownCategory,
                    const QList<qint64> &categories);

// The assignment of an 18-byte key-record body (after the command bytes):
// the mapping at bytes 6-9 of the entry, the kind at its byte 10 (none for
// a kind that is not one).
KeyboardMapping mappingOfRecord(const QByteArray &body);

// Records the pick (category, entry) in keyEndValue; true when it is what
// the key showed when it was clicked (keyCurrentValue), so Save hides.
bool recordPick(const QString &category, const QString &entry);

// Shows clicked key `config` (`key` its layout) in the two selectors: its
// stored name (KeyClass::keyValue) or its own function; the entry is
// clickable unless the category is the default one. Records the texts as
// keyCurrentValue. True when the entry selector is to hide.
bool showKeyInSelectors(KSelectButton *first, KSelectButton *second, KeyConfig config, const KeyLayoutInfo &key,
                        KeyLayoutTable search);
// Puts a row picked from the category list (`fromCategories`) or the entry
// list into the selectors and records the pick.
struct PickShown {
    bool entryHidden = false;
    bool saveShown = true;
};
PickShown applyPick(KSelectButton *first, KSelectButton *second, const QString &chosen, bool fromCategories,
                    const QList<qint64> &categories);

// The key controls as a rebuilt key tab shows them: the heading "choose a
// key", Save and Cancel titled, both selectors at "choose".
void resetKeyControls(QLabel *title, KSelectButton *first, KSelectButton *second, KTitleButton *sure,
                      KTitleButton *cancel);

// A selector's text; a clickable one shows the drop-down arrow.
void setSelector(KSelectButton *selector, const QString &text, bool clickable);
// Opens `list` 5 under `under`, `width` wide and up to 380 high (ending
// above the window's bottom edge), over its siblings; scrolls it to its
// current value.
void openList(SelectTableView *list, const QWidget *under, int width);
void scrollToCurrent(SelectTableView *list);
// Lists every category title in `list`, `current` marked and scrolled to.
void fillCategoryList(SelectTableView *list, const QString &current);

// Fills and shows a macro row's menu in `host` at `topLeft` (120 x 120):
// bind ("启用") or unbind ("移除") when `bound`, rename, copy, delete. A
// pick calls macroActionHandler with (row, pick) and closes the menu.
void showMacroMenu(PopTableView *menu, QWidget *host, const QPoint &topLeft, bool bound, int row);

// Save and Cancel side by side, 25 high, 20 under `under`: Save from its
// left edge to 10 left of its centre, Cancel from 10 right of it.
void placeSaveAndCancel(const QWidget *under, QWidget *sure, QWidget *cancel);

// A copy of `macro` for the store of `kind`: named with "副本" appended,
// not on the keyboard, no keys. Its error is the message key: the name
// reaches 16 characters ("文件名过长") or is taken ("已经存在").
std::expected<MacroDataModel, QString> macroCopy(const MacroDataModel &macro, MacroDeviceType kind);

// What an event means to open pop-up lists: Esc while one is shown, a
// press or wheel outside every shown one, or nothing for them.
enum class ListEvent { None, Escape, Outside };
ListEvent listEvent(QObject *watched, QEvent *event, const QList<QWidget *> &lists);
// Closes `list` and `menu` (when there is one) on an Esc or an outside
// click; true for the Esc, which goes no further.
bool closeListsOn(QObject *watched, QEvent *event, SelectTableView *list, PopTableView *menu);

// The accessible names of the key and macro controls (keyCategory,
// keyValue, keySave, keyCancel, newMacro); `create` asks for the macro
// editor on a new macro.
void setUpControls(KSelectButton *first, KSelectButton *second, KTitleButton *sure, KTitleButton *cancel,
                   KTitleButton *create);
// Puts `panel`'s closures into keyClickHandler (showKeyAssignment) and
// macroActionHandler (handleMacroAction) for as long as the panel lives.
template <typename Panel>
void installHandlers(Panel *panel)
{
    KeyboardCallbacks::install(KeyboardCallbacks::keyClickHandler, panel,
                               [panel](KeyConfig key) { panel->showKeyAssignment(key); });
    KeyboardCallbacks::install(KeyboardCallbacks::macroActionHandler, panel,
                               [panel](int row, int action) { panel->handleMacroAction(row, action); });
}
// Where the key and macro controls stand in a panel `size` large (Save and
// Cancel are placed by the panel, under the lower selector shown); the
// macro list, 350 high, is shortened to end within the panel.
void layoutControls(QSize size, QLabel *title, KSelectButton *first, KSelectButton *second, KTitleButton *create,
                    QWidget *macroList);
// Hides the key controls and the list, back at the heading "choose a key",
// and asks the key picture to redraw.
void cancelKeyControls(QLabel *title, KSelectButton *first, KSelectButton *second, KTitleButton *sure,
                       KTitleButton *cancel, SelectTableView *list);
// Hides every key and macro control, the list and `menu` (when there is
// one): the panel before a tab's controls are shown.
void hideControls(QLabel *title, KTitleButton *create, KSelectButton *first, KSelectButton *second,
                  KTitleButton *sure, KTitleButton *cancel, SelectTableView *list, QWidget *macroList,
                  PopTableView *menu);
// The selectors and Cancel shown for a clicked key; Save hidden until a
// new pick.
void showKeyControls(KSelectButton *first, KSelectButton *second, KTitleButton *sure, KTitleButton *cancel);
// The macro tab's heading and its "new macro" button, shown.
void showMacroControls(QLabel *title, KTitleButton *create);
// A click on macro row `row`: the editor on the row for its name area,
// `menu` otherwise.
void macroRowClicked(bool nameArea, int row, const std::function<void()> &menu);
// Stores a copy of `macro` (macroCopy) in the store of `kind`, bound to no
// key when `unbound`. The message key when there is no copy.
std::optional<QString> storeMacroCopy(const MacroDataModel &macro, MacroDeviceType kind, bool unbound);
// Shows `key` (localised) as a toast over `host`; the text shown.
QString toast(QWidget *host, const QString &key);
// Asks over `host` whether to delete; the answer goes to `confirm`.
void askDelete(QWidget *host, std::function<void(bool)> confirm);

} // namespace KeyPanelRules
