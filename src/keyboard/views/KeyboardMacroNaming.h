#pragma once

#include "macro/MacroDataModel.h"

#include <QString>
#include <QStringList>

#include <functional>

class CreateNewConfigView;
class QWidget;

// The naming dialog of the keyboard function pages' macros.
namespace KeyboardMacroNaming {

// Lays `dialog` (made when null; kept by the caller, off the page while
// unused) over `page` to rename the macro named `name` (`rename`) or to
// name a new one; the dialog refuses `names`. When the user is done the
// dialog is taken off the page, then `result` hears the name given (empty
// when cancelled) and whether it was a rename; nothing once the page is
// gone.
void open(CreateNewConfigView *&dialog, QWidget *page, bool rename, const QString &name, const QStringList &names,
          std::function<void(const QString &given, bool rename)> result);
// Takes `dialog` off `page` (nothing when it is not there).
void close(CreateNewConfigView *dialog, QWidget *page);
// A new macro named `name`: steps 30 ms apart, run once.
MacroDataModel newMacro(const QString &name);

} // namespace KeyboardMacroNaming
