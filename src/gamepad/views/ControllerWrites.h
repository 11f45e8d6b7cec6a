#pragma once

#include "gamepad/ControllerWriteSession.h"

#include <QPointer>
#include <QString>

class QWidget;

// How the controller pages reach the writes the connected controller's
// session owns (gamepad/ControllerWriteSession.h).
namespace ControllerWrites {

// The session's writer for `profile`, asked for by `page` (the page that
// starts writes there; null: none). Every failure of its writes is told
// once, as a toast over the page shown when the write ends: the window of
// the last page that asked, while it is on screen, else the program's
// content shown (the page that started the write may be gone by then). The
// text is the failure's in the language shown.
SlotFieldWriter &writer(const ControllerFieldProfile &profile, const QString &linkTag = {},
                        const ControllerWriteSession::LinkMaker &makeLink = {}, QWidget *page = nullptr);
// Where a failure is told now for a write `page` started.
QWidget *failureHost(QWidget *page);

} // namespace ControllerWrites
