#pragma once

#include "kit/CreateNewConfigView.h"
#include "macro/MacroDataModel.h"

#include <QStringList>

#include <functional>

// The naming dialog of the keyboard function pages, over the whole page:
// naming a new macro or renaming a stored one. A page keeps one dialog
// (made on first use) and takes it off the page again when it answers.
namespace KeyboardMacroNaming {

// The names of the stored macros of `kind`, in store order (the names the
// dialog refuses).
QStringList storedNames(MacroDeviceType kind);

// Puts `dialog` (made when null) over `page`, titled for a rename or a new
// macro, its field showing `name`, refusing the stored names of `kind`;
// its answer goes to `result`.
void open(QWidget *page, CreateNewConfigView *&dialog, bool rename, const QString &name, MacroDeviceType kind,
          std::function<void(const QString &name, CreateConfigType type)> result);

// Takes `dialog` off `page` (nothing when it is not there).
void close(QWidget *page, CreateNewConfigView *dialog);
// open() for a page that keeps `dialog`: an answer naming a new macro or
// a rename first takes the dialog off the page, then goes to `answered`
// with whether it was a rename; any other answer, or one after the page
// is gone, does nothing.
void openOnPage(QWidget *page, CreateNewConfigView *&dialog, bool rename, const QString &name, MacroDeviceType kind,
                std::function<void(const QString &given, bool rename)> answered);

// Where the left panel's macro request goes: the naming dialog for a
// rename (with the row's name) or a new macro, or the editor on the row.
struct MacroActionRoutes {
    std::function<void(const QString &name)> rename;
    std::function<void()> create;
    std::function<void(const MacroDataModel &macro)> edit;
};
// Routes the request (a new macro, or row `index` of `macros`, the list in
// the panel's order, to rename or to edit); a row outside the list does
// nothing.
void routeAction(const QList<MacroDataModel> &macros, bool create, int index, bool rename,
                 const MacroActionRoutes &routes);
// The routes of a function page: its naming dialog (`naming` with rename
// and name), then `reportsOff` for a new macro; its content hidden under
// its editor (`editor`) on a row.
template <typename Page>
MacroActionRoutes pageRoutes(Page *page, void (Page::*naming)(bool, const QString &),
                             void (Page::*editor)(const MacroDataModel &), std::function<void()> reportsOff)
{
    return {[page, naming](const QString &name) { (page->*naming)(true, name); },
            [page, naming, reportsOff] {
                (page->*naming)(false, QString());
                reportsOff();
            },
            [page, editor](const MacroDataModel &macro) {
                page->setContentHidden(true);
                (page->*editor)(macro);
            }};
}

// Whether `dialog` is up on `page`.
inline bool isOpen(const QWidget *page, const CreateNewConfigView *dialog)
{
    return dialog && dialog->parent() == page;
}

} // namespace KeyboardMacroNaming
