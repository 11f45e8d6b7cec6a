#pragma once

class QWidget;

// The widget that hosts progress overlays, alerts, toasts and dialogs.
//
// Lookup: the active window's central area (the central widget of a
// QMainWindow, otherwise the window itself); when no window is active (the
// application is in the background), the host the main window registered;
// otherwise a detached widget that is never shown, so an overlay requested
// then is harmless and unseen.
//
// GUI thread only: it is a plain call, never a blocking hop between threads.
QWidget *topContentView();

// The main window registers its central area once it exists. Passing nullptr
// clears it. The host is held weakly.
void setOverlayHost(QWidget *host);

// Where a message about the work `page` started goes: over `page` while
// it is on screen; else nullptr, which Hud takes as the page shown then
// (the user left the page before the work ended).
QWidget *messageHostFor(QWidget *page);
