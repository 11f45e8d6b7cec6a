#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

class DeviceHubPort;
class QAction;
class QMenu;
class RootVC;

// The strip laid along the top of the main window with the product name.
class CustomTitleView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomTitleView(const QString &title, QWidget *parent = nullptr);
    QLabel *titleLabel;
};

// The white bar the title view sits on.
class CustomTitleBarView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomTitleBarView(QWidget *parent = nullptr);
};

// The application's one main window: black, titled with the product name,
// with the title strip on top where the window has no system title bar
// (frameless), the home page as its content, the application and help menus, and a
// status line for device errors (for example a device that cannot be opened
// for lack of permission).
//
// Closing it quits the application unless a tray icon keeps it reachable:
// without a dock, a hidden window could not be brought back.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(DeviceHubPort *hub, QWidget *parent = nullptr);

    RootVC *homePage() const { return m_home; }
    CustomTitleView *titleView() const { return m_titleView; }
    CustomTitleBarView *titleBar() const { return m_titleBar; }
    QLabel *deviceErrorLine() const { return m_errorLine; }
    // Whether the window system draws the window's title bar (and so its
    // title); the title strip is shown only where it does not.
    bool hasSystemTitleBar() const;

    // Menu items.
    QMenu *mune = nullptr;
    QAction *setting = nullptr;
    QAction *hide = nullptr;
    QAction *quit = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *subHelp = nullptr; // "About ...": the settings window's About tab

    void updateMenuTitles();
    // Shows a device error until the user dismisses it.
    void showDeviceError(const QString &message);
    // Brings the window forward (another launch asked for it).
    void bringToFront();

    // Set false by tests so closing the window does not quit them.
    bool quitOnClose = true;
    static QString productName() { return QStringLiteral("KestruneTallowin V2"); }

signals:
    void settingsRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab go through what is shown on top only: what a cover
    // lies over (OverlayView::covers) is left out of the chain.
    bool focusNextPrevChild(bool next) override;

private:
    void build(DeviceHubPort *hub);
    void relabel();

    RootVC *m_home = nullptr;
    CustomTitleView *m_titleView = nullptr;
    CustomTitleBarView *m_titleBar = nullptr;
    QLabel *m_errorLine = nullptr;
};
