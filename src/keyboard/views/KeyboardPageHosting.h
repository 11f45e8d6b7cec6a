#pragma once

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

// Hides (or shows again) every view of `page` but its tab bar `tabs` and
// its back button `back`.
void setContentHidden(QWidget *page, bool hidden, QWidget *tabs, QWidget *back);

// A left-aligned white 18 px caption showing the translation of `key`
// (nothing for an empty key): the profile titles of the function pages.
QLabel *makeTitleLabel(const QString &key, QWidget *parent);

} // namespace KeyboardPageHosting
