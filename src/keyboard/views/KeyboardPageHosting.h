#pragma once

#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardCallbacks.h"

#include <QPointer>

#include <initializer_list>

class QLabel;
class QString;
class QWidget;

// How the keyboard function pages host their views: the views a page keeps
// off itself while unused (the light container, the macro editor) and the
// content it hides while one of them covers it.
namespace KeyboardPageHosting {

// Takes `view` off `page` (hidden, without a parent) when it is on it: a
// view off the page takes no clicks meant for the views below it.
void takeOff(QWidget *page, QWidget *view);

// Sizes each of `views` that is on `page` (a null one is skipped) to the
// whole page: the views covering it.
void fitOnPage(QWidget *page, std::initializer_list<QWidget *> views);
// Hides (or shows again) every view of `page` but its tab bar `tabs` and
// its back button `back`.
void setContentHidden(QWidget *page, bool hidden, QWidget *tabs, QWidget *back);

// A left-aligned white 18 px caption showing the translation of `key`
// (nothing for an empty key): the profile titles of the function pages.
QLabel *makeTitleLabel(const QString &key, QWidget *parent);

// Hands `page`'s tab bar picks to `tabPicked` and the left panel's macro
// requests and the macro editor's closing to the page's handleMacroAction
// and handleMacroEditorClosed, for as long as the page lives.
template <typename Page>
void installPageHandlers(Page *page, void (Page::*tabPicked)(FunctionType))
{
    QPointer<Page> self(page);
    page->topView->selecHandle = [self, tabPicked](FunctionType type) {
        if (self)
            (self.data()->*tabPicked)(type);
    };
    KeyboardCallbacks::install(KeyboardCallbacks::macroEditorHandler, page, [page](bool create, int index, bool rename) {
        page->handleMacroAction(create, index, rename);
    });
    KeyboardCallbacks::install(KeyboardCallbacks::functionPageRefreshHandler, page,
                               [page](bool) { page->handleMacroEditorClosed(); });
}

} // namespace KeyboardPageHosting
