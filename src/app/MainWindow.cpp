/*
 * Builds the main window's frame and keeps its texts in the current language. Both constructors
 * end in build(), which stacks the title strip, the hidden error line and the home page in one
 * column and then creates the menus with empty titles. updateMenuTitles() fills those in, at the
 * end of build() and again from relabel() on each Localizer::languageChanged. The event overrides
 * handle the strip's visibility, dismissal of the error line, Tab order, the black background and
 * quitting on close.
 */
#include "app/MainWindow.h"

#include "app/RootVC.h"
#include "app/StartupProbe.h"
#include "kit/KLayerView.h"
#include "kit/OverlayHost.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

// The label is reached from outside through the public titleLabel: MainWindow::relabel() replaces
// its text there when the language changes.
CustomTitleView::CustomTitleView(const QString &title, QWidget *parent) : QWidget(parent)
{
    titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont f = titleLabel->font();
    f.setPixelSize(14);
    titleLabel->setFont(f);
    Kit::setTextColor(titleLabel, Qt::black);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(titleLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

// A plain child widget leaves its background unpainted unless autoFillBackground is on, so the
// palette colour alone would not turn the bar white.
CustomTitleBarView::CustomTitleBarView(QWidget *parent) : QWidget(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

MainWindow::MainWindow(QWidget *parent) : MainWindow(nullptr, parent) {}

MainWindow::MainWindow(DeviceHubPort *hub, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(L(productName()));
    // Works from 1024 x 640 (and so at 150 % on a 1080p screen); it opens
    // at the size the pages are laid out for when the screen has room.
    setMinimumSize(1024, 640);
    resize(1100, 720);
    build(hub);
    StartupProbe::watch(this);
}

void MainWindow::build(DeviceHubPort *hub)
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new CustomTitleBarView(central);
    m_titleBar->setFixedHeight(28);
    m_titleView = new CustomTitleView(L(productName()), m_titleBar);
    // Placed by hand, since the bar has no layout: the height repeats the bar's fixed 28, and the
    // two must change together.
    m_titleView->setGeometry(60, 0, 400, 28);
    layout->addWidget(m_titleBar);
    m_titleBar->setVisible(!hasSystemTitleBar());

    m_errorLine = new QLabel(central);
    m_errorLine->setObjectName(QStringLiteral("deviceErrorLine"));
    m_errorLine->setWordWrap(true);
    QPalette errorColours = m_errorLine->palette();
    errorColours.setColor(QPalette::WindowText, Qt::white);
    errorColours.setColor(QPalette::Window, QColor(0x8A, 0x2B, 0x2B));
    m_errorLine->setPalette(errorColours);
    m_errorLine->setAutoFillBackground(true);
    m_errorLine->setMargin(6);
    m_errorLine->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so presses reach the window through eventFilter(), which hides
    // the line.
    m_errorLine->installEventFilter(this);
    m_errorLine->hide();
    layout->addWidget(m_errorLine);

    m_home = new RootVC(hub, central);
    layout->addWidget(m_home, 1);
    setCentralWidget(central);
    setOverlayHost(central);

    // Menus and actions start without text. updateMenuTitles() dereferences all of them, so it may
    // run only once the last one, subHelp, exists.
    mune = menuBar()->addMenu(QString());
    setting = mune->addAction(QString(), this, &MainWindow::settingsRequested);
    setting->setMenuRole(QAction::PreferencesRole);
    setting->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    setting->setShortcutContext(Qt::ApplicationShortcut);
    // This member hides QWidget::hide() by name: inside this class, hiding the window itself has
    // to be written QWidget::hide().
    hide = mune->addAction(QString(), this, &QWidget::showMinimized);
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mune->addSeparator();
    // Queued, so the quit runs from the event loop after the menu action has finished.
    quit = mune->addAction(QString(), qApp, &QApplication::quit, Qt::QueuedConnection);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    helpMenu = menuBar()->addMenu(QString());
    subHelp = helpMenu->addAction(QString(), this, &MainWindow::aboutRequested);
    updateMenuTitles();
    connect(Localizer::instance(), &Localizer::languageChanged, this, &MainWindow::relabel);
}

void MainWindow::relabel()
{
    setWindowTitle(L(productName()));
    m_titleView->titleLabel->setText(L(productName()));
    updateMenuTitles();
}

bool MainWindow::hasSystemTitleBar() const
{
    // Judged by the window flag alone. Because flags can be set after construction, build()
    // applies the answer once and showEvent() applies it again.
    return !(windowFlags() & Qt::FramelessWindowHint);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // The strip stands in for a title bar: under a window manager that
    // draws one it would only be a second band naming the product again.
    m_titleBar->setVisible(!hasSystemTitleBar());
    QMainWindow::showEvent(event);
}

void MainWindow::updateMenuTitles()
{
    const QString p = L(productName());
    setting->setText(L(QStringLiteral("设置…")));
    hide->setText(L(QStringLiteral("最小化")));
    quit->setText(L(QStringLiteral("退出")));
    mune->setTitle(p);
    helpMenu->setTitle(L(QStringLiteral("帮助")));
    // The name goes in after the lookup, so each translation decides where %1 stands.
    subHelp->setText(L(QStringLiteral("关于 %1")).arg(p));
}

void MainWindow::showDeviceError(const QString &message)
{
    // One line serves all errors: a later message replaces the one on show. The cross is only a
    // hint, as a press anywhere on the line dismisses it.
    m_errorLine->setText(message + QStringLiteral("  ✕"));
    m_errorLine->setToolTip(L(QStringLiteral("app.deviceError.dismiss")));
    m_errorLine->show();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_errorLine && event->type() == QEvent::MouseButtonPress) {
        m_errorLine->hide();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // As Qt walks the chain; a widget under a cover (the page under a child
    // page, a page under a chooser or an alert) is passed over.
    QWidget *from = QApplication::focusWidget();
    // With the focus nowhere or in another window, the walk starts from the window itself.
    if (!from || from->window() != this)
        from = this;
    QWidget *w = from;
    // The focus chain is a ring, so coming back to the start means no other widget can take the
    // focus; false then tells Qt that nothing moved.
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return false;
        // TabFocus is a single bit within the policy: StrongFocus (11) contains it (1), ClickFocus
        // (2) does not. A widget with a focus proxy is skipped because setFocus() on it would land
        // on the proxy.
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()
            && w->isVisibleTo(this) && w->isEnabled() && !OverlayView::covers(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

// Only the minimised bit is cleared, so a maximised window comes back maximised; showNormal() is
// kept for a window that still reports itself minimised.
void MainWindow::bringToFront()
{
    // Also from the minimised state: the window is restored first.
    if (isMinimized() || isHidden())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QPainter(this).fillRect(rect(), Qt::black);
    QMainWindow::paintEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The quit is queued below so that this close event is finished first.
    event->accept();
    // No dock on Linux: a hidden window would be lost, so closing quits.
    if (quitOnClose)
        QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
}
