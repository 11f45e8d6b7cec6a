#include "Walk.h"

#include "RealDisplay.h"

#include "app/MainWindow.h"
#include "app/PavlinSettingVC.h"
#include "app/SettingTableView.h"
#include "kit/BaseButton.h"
#include "kit/KSelectButtons.h"
#include "kit/BaseVC.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/ProgressHudView.h"
#include "kit/SelectTableView.h"
#include "kit/KSliders.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>

namespace {

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(w->objectName());
    if (!w->accessibleName().isEmpty())
        text += QStringLiteral(" (%1)").arg(w->accessibleName());
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        text += QStringLiteral(" (%1)").arg(b->text());
    return text;
}

bool within(const QWidget *w, const QWidget *root) { return w && root && (w == root || root->isAncestorOf(w)); }

// The screen's pixel under the program's point `global` (they differ when
// the program runs scaled).
QPoint onScreen(QPoint global)
{
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    return (QPointF(global) * ratio).toPoint();
}

// Whether the pointer stands at `global` as the program sees it (a pixel
// off when scaled: the screen's pixels do not fall on the program's).
bool pointerAt(QPoint seen, QPoint global) { return (seen - global).manhattanLength() <= 1; }

// Controls whose style draws their own focus mark.
bool drawsOwnFocus(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractItemView *>(w)
           || qobject_cast<const QTabBar *>(w) || qobject_cast<const QTextEdit *>(w);
}

// The kit's focus marks (a blue outline laid over the control).
QWidget *focusMarkOf(const QWidget *w)
{
    for (QWidget *c : w->findChildren<QWidget *>(QStringLiteral("focusMark"), Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            return c;
    return nullptr;
}

// Pixels of the screen's rectangle close to the marks' blues.
int markPixelsOnScreen(const QRect &global)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QImage shot = screen->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const auto near = [&c](int r, int g, int b) {
                return std::abs(c.red() - r) + std::abs(c.green() - g) + std::abs(c.blue() - b) < 90;
            };
            // The kit's outline, and the light blue some controls draw.
            if (near(0x40, 0xA0, 0xFF) || near(0x80, 0xD5, 0xFF))
                ++n;
        }
    return n;
}

// The widget drawn on top at the window's point, whether it takes the
// pointer or not.
QWidget *drawnAt(QWidget *window, QPoint p)
{
    QWidget *at = window;
    for (bool deeper = true; deeper;) {
        deeper = false;
        const QObjectList &children = at->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            auto *c = qobject_cast<QWidget *>(*it);
            if (c && !c->isWindow() && c->isVisible() && c->geometry().contains(p)) {
                p -= c->pos();
                at = c;
                deeper = true;
                break;
            }
        }
    }
    return at;
}

} // namespace

// Counts the input each window of the program receives from the window
// system, and takes note of the widget each press reaches.
class WalkInputWatch : public QObject
{
public:
    int moves = 0, presses = 0, releases = 0, keyPresses = 0, keyReleases = 0, wheels = 0;
    QPoint lastMove;
    QPointer<QWidget> pressed;
    bool awaitingReceiver = false;
    // The widget a click aims at, and what the press found, taken before
    // the widget acts on it (and may go).
    QPointer<QWidget> aim;
    bool aimReached = false;
    QString taker;
    // When each toast text was last put up, on the virtual clock. A toast
    // can be up well before the walk looks for it: a button acts on the
    // press, and the walk runs the clock on while the release comes back
    // from a busy X server.
    QHash<QString, qint64> toastShownAt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (watched->isWindowType()) {
            switch (t) {
            case QEvent::MouseMove:
                ++moves;
                lastMove = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                ++presses;
                awaitingReceiver = true;
                pressed = nullptr;
                break;
            case QEvent::MouseButtonRelease: ++releases; break;
            case QEvent::KeyPress: ++keyPresses; break;
            case QEvent::KeyRelease: ++keyReleases; break;
            case QEvent::Wheel: ++wheels; break;
            default: break;
            }
        } else if (awaitingReceiver && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
                   && watched->isWidgetType()) {
            awaitingReceiver = false;
            pressed = static_cast<QWidget *>(watched);
            aimReached = aim && within(pressed, aim);
            taker = describe(pressed);
            if (pressed->parentWidget())
                taker += QStringLiteral(" (in %1)").arg(describe(pressed->parentWidget()));
        }
        return false;
    }
};

Walk::Walk(VirtualScheduler &scheduler, QSize windowSize) : m_journey(scheduler, windowSize)
{
    auto *watch = new WalkInputWatch;
    m_watch.reset(watch);
    qApp->installEventFilter(watch);
    QObject::connect(Hud::shared(), &Hud::toastShown, watch, [this, watch](const QString &message) {
        watch->toastShownAt.insert(message, m_journey.scheduler().now());
    });
    MainWindow *window = m_journey.shell().window();
    if (!window)
        return;
    window->resize(windowSize);
    window->activateWindow();
    // Waits for the X server and the window manager, which are slow to
    // answer on a loaded machine; a shown window ends the wait at once.
    constexpr int kShownWallMs = 30000;
    if (!QTest::qWaitForWindowExposed(window, kShownWallMs))
        ADD_FAILURE() << "the main window was not shown on the display";
    if (!QTest::qWaitForWindowActive(window, kShownWallMs))
        ADD_FAILURE() << "the main window did not become the active window";
    // The window manager may place it and size it after it is shown.
    waitFor([window, windowSize] { return window->size() == windowSize; }, 3000);
    idle();
}

Walk::~Walk()
{
    qApp->removeEventFilter(m_watch.get());
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && (top->windowFlags() & Qt::Popup) == Qt::Popup)
            top->close();
}

bool Walk::windowManager() const { return !qEnvironmentVariableIsEmpty("TALLOWIN_WALKS_WINDOW_MANAGER"); }

bool Walk::waitFor(const std::function<bool()> &done, int wallMs)
{
    return m_journey.shell().settleUntil(done, wallMs);
}

bool Walk::awaitInput(const std::function<bool()> &arrived, int wallMs)
{
    // The X server's answer comes in real time: the clock stands still
    // meanwhile, so what a press starts (a toast, a hold) is not run on by
    // however long a busy machine takes to bring the release back.
    QElapsedTimer t;
    t.start();
    while (!arrived() && t.elapsed() < wallMs) {
        QApplication::processEvents();
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return arrived();
}

bool Walk::hover(QWidget *w)
{
    if (!w || !w->isVisible()) {
        ADD_FAILURE() << "the pointer cannot go over a widget not shown";
        return false;
    }
    auto *watch = static_cast<WalkInputWatch *>(m_watch.get());
    const QPoint global = w->mapToGlobal(w->rect().center());
    if (pointerAt(QCursor::pos(), global))
        return true;
    XInput::moveTo(onScreen(global));
    if (!awaitInput([&] { return pointerAt(watch->lastMove, global); })) {
        ADD_FAILURE() << "the pointer's move over " << describe(w).toStdString() << " did not reach the program";
        return false;
    }
    return true;
}

bool Walk::doubleClick(QWidget *w)
{
    if (!click(w))
        return false;
    // The second press within the double-click time, at the same place.
    auto *watch = static_cast<WalkInputWatch *>(m_watch.get());
    const int releases = watch->releases;
    XInput::button(true);
    XInput::button(false);
    if (!awaitInput([&] { return watch->releases > releases; })) {
        ADD_FAILURE() << "the second press of a double click did not reach the program";
        return false;
    }
    m_journey.shell().settle(50);
    return true;
}

bool Walk::click(QWidget *w, QPoint at)
{
    if (!w || !w->isVisible()) {
        ADD_FAILURE() << "a click on a widget not shown";
        return false;
    }
    auto *watch = static_cast<WalkInputWatch *>(m_watch.get());
    // A caption the pointer passes through stands for what lies under it.
    if (at.x() < 0)
        while (w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->parentWidget() && !w->isWindow())
            w = w->parentWidget();
    if (at.x() < 0)
        at = w->rect().center();
    // A widget whose own faces cover it there (opaque children) is still
    // what the user sees at that point.
    if (!w->visibleRegion().contains(at) && !within(drawnAt(w->window(), w->mapTo(w->window(), at)), w)) {
        ADD_FAILURE() << "a click on " << describe(w).toStdString() << ", which is not on the screen there";
        return false;
    }
    const QPoint global = w->mapToGlobal(at);
    if (!pointerAt(QCursor::pos(), global)) {
        XInput::moveTo(onScreen(global));
        if (!awaitInput([&] { return pointerAt(watch->lastMove, global); })) {
            ADD_FAILURE() << "the pointer's move over " << describe(w).toStdString() << " did not reach the program";
            return false;
        }
    }
    const std::string aimed = describe(w).toStdString();
    watch->aim = w;
    watch->aimReached = false;
    const int presses = watch->presses, releases = watch->releases;
    XInput::button(true);
    if (!awaitInput([&] { return watch->presses > presses && !watch->awaitingReceiver; })) {
        XInput::button(false);
        ADD_FAILURE() << "a press over " << describe(w).toStdString() << " did not reach the program";
        return false;
    }
    // Judged as the press arrives: what it opens or closes may remove the
    // widget.
    const bool reached = watch->aimReached;
    const std::string taker = watch->taker.toStdString();
    XInput::button(false);
    awaitInput([&] { return watch->releases > releases; });
    m_journey.shell().settle(50);
    if (!reached) {
        ADD_FAILURE() << "a click on " << aimed << " was taken by " << taker;
        return false;
    }
    return true;
}

bool Walk::click(const QString &name)
{
    QWidget *w = find(name);
    if (!w) {
        ADD_FAILURE() << "nothing named \"" << name.toStdString() << "\" is shown";
        return false;
    }
    return click(w);
}

bool Walk::key(unsigned long keysym, bool shift)
{
    auto *watch = static_cast<WalkInputWatch *>(m_watch.get());
    const int releases = watch->keyReleases;
    XInput::key(keysym, shift);
    // Shift's own release counts too.
    const int wanted = releases + (shift ? 2 : 1);
    if (!awaitInput([&] { return watch->keyReleases >= wanted; })) {
        ADD_FAILURE() << "a key press did not reach the program (the keyboard focus is in no window of it)";
        return false;
    }
    m_journey.shell().settle(50);
    QApplication::processEvents();
    return true;
}

bool Walk::typeText(const QString &text)
{
    for (QChar c : text) {
        bool shift = false;
        const unsigned long sym = XInput::keysymFor(c, &shift);
        if (!sym) {
            ADD_FAILURE() << "no key types " << QString(c).toStdString();
            return false;
        }
        if (!key(sym, shift))
            return false;
    }
    return true;
}

bool Walk::wheel(QWidget *w, int notches)
{
    if (!hover(w))
        return false;
    auto *watch = static_cast<WalkInputWatch *>(m_watch.get());
    // X reports a wheel notch as a press and release of button 4 (up) or 5.
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        const int wheels = watch->wheels;
        XInput::button(true, button);
        XInput::button(false, button);
        if (!awaitInput([&] { return watch->wheels > wheels; })) {
            ADD_FAILURE() << "a wheel notch over " << describe(w).toStdString() << " did not reach the program";
            return false;
        }
        m_journey.shell().settle(20);
    }
    return true;
}

namespace {

// The settings window's page while the window is shown.
PavlinSettingVC *shownSettings()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("settingsWindow"))
            if (auto *page = top->findChild<PavlinSettingVC *>())
                return page;
    return nullptr;
}

} // namespace

bool Walk::switchLanguage(const QString &language)
{
    MainWindow *window = m_journey.shell().window();
    if (!window || !window->mune || !window->setting) {
        ADD_FAILURE() << "no program menu";
        return false;
    }
    // The program's menu on the menu bar, then its settings item.
    QMenuBar *bar = window->menuBar();
    const QRect title = bar->actionGeometry(window->mune->menuAction());
    if (!bar->isVisible() || title.isEmpty()) {
        ADD_FAILURE() << "the menu bar shows no program menu";
        return false;
    }
    if (!click(bar, title.center()))
        return false;
    QMenu *menu = window->mune;
    if (!waitFor([menu] { return menu->isVisible(); })) {
        ADD_FAILURE() << "a click on the program menu opened no menu";
        return false;
    }
    const QRect item = menu->actionGeometry(window->setting);
    if (item.isEmpty() || !click(menu, item.center()))
        return false;
    QPointer<PavlinSettingVC> settings;
    if (!waitFor([&] {
            settings = shownSettings();
            return settings && settings->window()->windowHandle()
                   && settings->window()->windowHandle()->isExposed();
        })) {
        ADD_FAILURE() << "the settings item opened no settings window";
        return false;
    }
    idle();
    // The language control opens the list of languages.
    if (!click(static_cast<QWidget *>(settings->selectBtn)))
        return false;
    if (!waitFor([&] { return settings && settings->selectTb->isVisible(); })) {
        ADD_FAILURE() << "the language control opened no list of languages";
        return false;
    }
    const QString entry = language == QStringLiteral("zh-Hans") ? QStringLiteral("简体中文") : QStringLiteral("English");
    SettingTableViewCell *cell = nullptr;
    for (SettingTableViewCell *c : settings->selectTb->cells())
        if (c->isVisible() && c->configBtn->textField->text().trimmed() == entry)
            cell = c;
    if (!cell) {
        ADD_FAILURE() << "the list of languages shows no " << entry.toStdString();
        return false;
    }
    if (!click(cell))
        return false;
    if (!waitFor([&] { return Localizer::instance()->language() == language; })) {
        ADD_FAILURE() << "choosing " << entry.toStdString() << " did not switch the language";
        return false;
    }
    idle();
    // Esc closes the settings window; the main window takes the keyboard
    // again (a window manager gives it back; without one a user clicks
    // into the window, here on the menu bar's empty end).
    if (!waitFor([&] { return settings && settings->window()->isActiveWindow(); })) {
        ADD_FAILURE() << "the settings window is not the active window; Esc would not reach it";
        return false;
    }
    // The press closes it: its release may reach another window (or none).
    XInput::key(XK_Escape);
    if (!waitFor([] { return shownSettings() == nullptr; })) {
        ADD_FAILURE() << "Esc did not close the settings window";
        return false;
    }
    if (!windowManager() && !window->isActiveWindow() && !click(bar, QPoint(bar->width() - 4, bar->height() / 2)))
        return false;
    if (!waitFor([window] { return window->isActiveWindow(); })) {
        ADD_FAILURE() << "the main window did not become the active window again once the settings window closed";
        return false;
    }
    idle();
    return true;
}

void Walk::shot(const QString &name) const
{
    const QString dir = qEnvironmentVariable("TALLOWIN_WALKS_SCREENS");
    if (!dir.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1/%2.png").arg(dir, name));
}

QWidget *Walk::lastPressed() const { return static_cast<WalkInputWatch *>(m_watch.get())->pressed; }

QStringList Walk::shownPopups() const
{
    QStringList out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != m_journey.shell().window())
            out << describe(top);
    return out;
}

QString Walk::focusProblem() const
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("no control has the keyboard focus");
    MainWindow *window = m_journey.shell().window();
    if (f->window() != window)
        return {}; // a popup or dialog of its own has it
    BaseVC *shown = m_journey.page();
    if (OverlayView::covers(f) || !within(f, shown))
        return QStringLiteral("the focus is on %1, outside the page shown (%2)")
            .arg(describe(f), describe(shown));
    if (f == shown)
        return QStringLiteral("the page itself has the focus, no control of it");
    if (!f->isVisible() || f->visibleRegion().isEmpty())
        return QStringLiteral("the focus is on %1 (%2 x %3, in %4), which is not on the screen (clipped away, or "
                              "covered wholly by its own contents or a widget above it)")
            .arg(describe(f)).arg(f->width()).arg(f->height()).arg(describe(f->parentWidget()));
    const QPoint centre = f->mapTo(window, f->rect().center());
    QWidget *top = window->childAt(centre);
    if (top && !within(top, f) && !within(f, top))
        return QStringLiteral("the focus is on %1, covered by %2").arg(describe(f), describe(top));
    if (drawsOwnFocus(f))
        return {};
    const QRect onScreen(f->mapToGlobal(QPoint(0, 0)), f->size());
    // The kit's sliders draw their mark themselves.
    if (qobject_cast<KAbstractSlider *>(f))
        return markPixelsOnScreen(onScreen) < 4
                   ? QStringLiteral("%1 has the focus; no focus mark is drawn on the screen").arg(describe(f))
                   : QString();
    QWidget *mark = focusMarkOf(f);
    if (!mark)
        return QStringLiteral("%1 has the focus and shows no focus mark").arg(describe(f));
    if (markPixelsOnScreen(onScreen) < 8)
        return QStringLiteral("%1 has the focus; its focus mark is not drawn on the screen").arg(describe(f));
    return {};
}

QStringList tabThrough(Walk &w, int presses)
{
    QStringList problems;
    for (int i = 1; i <= presses; ++i) {
        if (!w.key(XK_Tab))
            return problems << QStringLiteral("Tab %1 did not reach the program").arg(i);
        const QString p = w.focusProblem();
        if (!p.isEmpty())
            problems << QStringLiteral("Tab %1: %2").arg(i).arg(p);
        // For a person looking into a failure: the screen after each press.
        if (const QString dir = qEnvironmentVariable("TALLOWIN_WALKS_SCREENS"); !dir.isEmpty()) {
            static int shot = 0;
            QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1/tab-%2.png").arg(dir).arg(++shot, 3, 10, QLatin1Char('0')));
            std::printf("tab-%03d: %s\n", shot, qPrintable(p.isEmpty() ? describe(QApplication::focusWidget()) : p));
        }
    }
    return problems;
}

bool tabTo(Walk &w, QWidget *target, int presses, QWidget *inside)
{
    for (int i = 0; i < presses && QApplication::focusWidget() != target; ++i) {
        if (!w.key(XK_Tab))
            return false;
        QWidget *f = QApplication::focusWidget();
        if (inside && f && !within(f, inside)) {
            ADD_FAILURE() << "Tab left " << describe(inside).toStdString() << " for " << describe(f).toStdString();
            return false;
        }
    }
    return QApplication::focusWidget() == target;
}

// --- What the screen shows ------------------------------------------------

bool walkStepRuns(bool landed, const char *step)
{
    if (!landed)
        std::printf("walk step left out until its mend lands: %s\n", step);
    return landed;
}

namespace {

qreal screenRatio()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// The screen's pixels of the program's global rectangle.
QRect onScreen(const QRect &global)
{
    const qreal ratio = screenRatio();
    return QRectF(QPointF(global.topLeft()) * ratio, QSizeF(global.size()) * ratio).toAlignedRect();
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct DrawnPixels {
    int area = 0;
    // Pixels that differ from the screen before.
    int changed = 0;
    // Pixels near the colour looked for where the screen before had none.
    int coloured = 0;

    bool anyColour = false;

    // Something of the size of a short word in the colour (any colour when
    // none is looked for), on a part of the rectangle that changed.
    bool drawn() const
    {
        return area > 0 && changed >= std::max(16, area / 50) && (anyColour || coloured >= 12);
    }
};

DrawnPixels countDrawn(const QImage &before, const QImage &after, const QRect &screenRect, QColor colour)
{
    DrawnPixels n;
    const QRect r = screenRect.intersected(after.rect()).intersected(before.rect());
    n.area = r.width() * r.height();
    n.anyColour = !colour.isValid();
    const QRgb wanted = n.anyColour ? QRgb(0) : colour.rgb();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *now = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (distance(was[x], now[x]) > 24)
                ++n.changed;
            if (!n.anyColour && distance(now[x], wanted) < 60 && distance(was[x], wanted) >= 60)
                ++n.coloured;
        }
    }
    return n;
}

// The toast shown now whose text starts with `text` (the last one shown).
ProgressHudView *walkToastSaying(const QString &text)
{
    ProgressHudView *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (ProgressHudView *hud : top->findChildren<ProgressHudView *>())
            if (hud->isVisible() && hud->mode() == ProgressHudView::Mode::Text && hud->labelText().startsWith(text))
                found = hud;
    return found;
}

// Where the toast's box belongs: centred on its host, as wide as the box
// is drawn and as tall as its text needs, in global coordinates.
// Where the toast draws its box: over the middle of its page, or beside
// what it keeps clear of.
QRect toastBox(const ProgressHudView *hud) { return hud->textBox().translated(hud->mapToGlobal(QPoint(0, 0))); }

KCustomAlertView *shownFailureAlert()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        for (KCustomAlertView *alert : top->findChildren<KCustomAlertView *>())
            if (alert->isVisible() && Journey::isFailureText(alert->showlabel->text()))
                return alert;
    return nullptr;
}

} // namespace

QImage Walk::screen() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// How long the X server may take to show a repaint, the clock standing
// still. Only a step that fails waits this long; a starved machine can take
// seconds to bring a repaint to the screen.
constexpr int kRepaintWallMs = 10000;

// The screen's pixels in `r` (screen pixels, as onScreen() gives them), as
// an image of their own: a wait polls the screen every few milliseconds, and
// the whole screen, copied out of the X server each time, cost the walks
// most of their time. (On a scaled screen the whole screen is taken and the
// part cut from it, the server's pixels not being the program's.)
QImage screenPart(const Walk &w, const QRect &r)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || r.isEmpty())
        return {};
    if (screen->devicePixelRatio() != 1.0)
        return w.screen().copy(r);
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What countDrawn() counts in `r` against the screen as it is now, of which
// only that part is taken.
DrawnPixels countDrawnNow(const Walk &w, const QImage &before, const QRect &r, const QColor &colour)
{
    const QRect inside = r.intersected(before.rect());
    return countDrawn(before.copy(inside), screenPart(w, inside), QRect(QPoint(0, 0), inside.size()), colour);
}

// Runs the event loop (the virtual clock standing still: a toast must not
// run out meanwhile) until the screen shows `rect` drawn against `before`,
// at most `wallMs`; the count of the last look.
DrawnPixels waitDrawn(const Walk &w, const QImage &before, const QRect &r, const QColor &colour, int wallMs)
{
    DrawnPixels n;
    QElapsedTimer t;
    t.start();
    // The program paints on its event loop and the X server shows it after.
    do {
        QApplication::processEvents();
        n = countDrawnNow(w, before, r, colour);
        if (n.drawn())
            break;
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    } while (t.elapsed() < wallMs);
    return n;
}

} // namespace

bool Walk::drawn(const QImage &before, const QRect &rect, const QColor &colour, int wallMs) const
{
    return waitDrawn(*this, before, onScreen(rect), colour, wallMs).drawn();
}

bool Walk::expectDrawn(const QImage &before, const QRect &rect, const QColor &colour, const QString &what)
{
    const QRect r = onScreen(rect);
    const DrawnPixels n = waitDrawn(*this, before, r, colour, kRepaintWallMs);
    if (n.drawn())
        return true;
    static int failures = 0;
    QString saved;
    if (const QString dir = qEnvironmentVariable("TALLOWIN_WALKS_SCREENS"); !dir.isEmpty()) {
        ++failures;
        const QImage now = screen();
        before.save(QStringLiteral("%1/undrawn-%2-before.png").arg(dir).arg(failures));
        now.save(QStringLiteral("%1/undrawn-%2-after.png").arg(dir).arg(failures));
        saved = QStringLiteral(" (screens saved as undrawn-%1-*.png)").arg(failures);
    }
    ADD_FAILURE() << what.toStdString() << " is not drawn on the screen: in its rectangle " << r.x() << "," << r.y()
                  << " " << r.width() << " x " << r.height() << ", " << n.changed << " of " << n.area
                  << " pixels changed"
                  << (n.anyColour ? std::string()
                                  : " and " + std::to_string(n.coloured) + " new ones are of the colour "
                                        + colour.name().toStdString())
                  << saved.toStdString();
    return false;
}

bool Walk::looksAsBefore(const QImage &before, const QRect &rect, const QString &what)
{
    const QRect r = onScreen(rect);
    DrawnPixels n;
    QElapsedTimer t;
    t.start();
    // Waits for a repaint still due, then judges the last screen.
    do {
        QApplication::processEvents();
        n = countDrawnNow(*this, before, r, QColor());
        if (n.changed <= n.area / 100)
            return true;
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    } while (t.elapsed() < kRepaintWallMs);
    ADD_FAILURE() << what.toStdString() << " does not look as it did: " << n.changed << " of " << n.area
                  << " pixels differ";
    return false;
}

bool Walk::expectWidgetDrawn(const QImage &before, QWidget *w, const QColor &colour, const QString &what)
{
    if (!w || !w->isVisible()) {
        ADD_FAILURE() << what.toStdString() << " is not shown";
        return false;
    }
    return expectDrawn(before, QRect(w->mapToGlobal(QPoint(0, 0)), w->size()), colour, what);
}

bool Walk::expectToastDrawn(const QImage &before, const QString &text, const QString &what)
{
    QPointer<ProgressHudView> toast;
    if (!waitFor([&] { return (toast = walkToastSaying(text)) != nullptr; })) {
        ADD_FAILURE() << what.toStdString() << ": no toast " << (text.isEmpty() ? "" : "saying ") << text.toStdString()
                      << " was shown";
        return false;
    }
    if (!walkStepRuns(WalkMends::toastLaidOut, "the toast drawn"))
        return true;
    // Its time runs from when it was put up, not from when the walk saw it.
    const auto *watch = static_cast<const WalkInputWatch *>(m_watch.get());
    const qint64 shownAt = watch->toastShownAt.value(toast->labelText(), m_journey.scheduler().now());
    const QRect box = toastBox(toast);
    const QColor white(0xFF, 0xFF, 0xFF);
    if (!expectDrawn(before, box, white, what + QStringLiteral(" (the toast ") + toast->labelText() + u')'))
        return false;
    // Still there when most of its time has passed.
    const qint64 later = shownAt + qint64(Hud::kToastSeconds * 1000 * 0.8);
    while (toast && m_journey.scheduler().now() < later) {
        m_journey.scheduler().advance(std::min<qint64>(100, later - m_journey.scheduler().now()));
        QApplication::processEvents();
    }
    if (!toast || !toast->isVisible()) {
        ADD_FAILURE() << what.toStdString() << ": the toast went before its time";
        return false;
    }
    return expectDrawn(before, box, white, what + QStringLiteral(" (the toast, 1.2 s on)"));
}

bool Walk::expectFailureDrawn(const QImage &before, const QString &what)
{
    ProgressHudView *toast = nullptr;
    KCustomAlertView *alert = nullptr;
    if (!waitFor([&] {
            toast = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                for (ProgressHudView *hud : top->findChildren<ProgressHudView *>())
                    if (hud->isVisible() && hud->mode() == ProgressHudView::Mode::Text
                        && Journey::isFailureText(hud->labelText()))
                        toast = hud;
            alert = shownFailureAlert();
            return toast || alert;
        })) {
        ADD_FAILURE() << what.toStdString() << ": no failure was told";
        return false;
    }
    if (toast)
        return expectToastDrawn(before, toast->labelText(), what);
    const QColor text = alert->showlabel->palette().color(alert->showlabel->foregroundRole());
    const bool drawn = expectWidgetDrawn(before, alert->showlabel, text, what + QStringLiteral(" (the alert)"));
    // Read and closed, as the user does.
    click(alert->sureBtn->isVisible() ? static_cast<QWidget *>(alert->sureBtn) : alert->cancleBtn);
    idle();
    return drawn;
}

QStringList tabThroughDrawn(Walk &w, int presses, QWidget *inside)
{
    QStringList problems;
    for (int i = 1; i <= presses; ++i) {
        const QImage before = w.screen();
        if (!w.key(XK_Tab))
            return problems << QStringLiteral("Tab %1 did not reach the program").arg(i);
        QWidget *f = QApplication::focusWidget();
        if (!f || !within(f, inside)) {
            problems << QStringLiteral("Tab %1 left %2 for %3").arg(i).arg(describe(inside), describe(f));
            continue;
        }
        if (f == inside) {
            problems << QStringLiteral("Tab %1: %2 itself has the focus, no control of it").arg(i).arg(describe(f));
            continue;
        }
        if (!w.drawn(before, QRect(f->mapToGlobal(QPoint(0, 0)), f->size()), QColor(), kRepaintWallMs))
            problems << QStringLiteral("Tab %1: %2 has the focus and nothing of it changed on the screen")
                            .arg(i)
                            .arg(describe(f));
    }
    return problems;
}

void walkPopupList(Walk &w, const std::function<bool()> &open, const std::function<SelectTableView *()> &list,
                   const std::function<QString()> &chosen)
{
    const QColor white(0xFF, 0xFF, 0xFF);
    const auto opened = [&](const char *round) -> SelectTableView * {
        SCOPED_TRACE(round);
        const QImage before = w.screen();
        if (!open())
            return nullptr;
        SelectTableView *shown = nullptr;
        if (!w.waitFor([&] { return (shown = list()) && shown->isVisible(); })) {
            ADD_FAILURE() << round << ": the click opened no list";
            return nullptr;
        }
        EXPECT_TRUE(w.expectWidgetDrawn(before, shown, white, QStringLiteral("the list opened")));
        return shown;
    };
    if (!walkStepRuns(WalkMends::popupListKeys, "a pop-up list walked with the keys")) {
        // Opened and drawn (a click elsewhere closes it).
        opened("opened");
        return;
    }
    if (SelectTableView *shown = opened("Down and Return")) {
        const QRect at(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        const QImage before = w.screen();
        ASSERT_TRUE(w.key(XK_Down));
        EXPECT_EQ(QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()), at) << "Down moved the page behind the list";
        EXPECT_TRUE(w.expectDrawn(before, at, QColor(), QStringLiteral("the highlight Down moves")));
        const QStringList rows = shown->datas;
        ASSERT_TRUE(w.key(XK_Return));
        w.idle();
        EXPECT_FALSE(shown->isVisible()) << "Return left the list open";
        EXPECT_TRUE(rows.contains(chosen())) << "after Return the box shows " << chosen().toStdString();
    }
    for (const auto &[what, keysym] : {std::pair{"Escape", XK_Escape}, std::pair{"Tab", XK_Tab}}) {
        SelectTableView *shown = opened(what);
        if (!shown)
            continue;
        ASSERT_TRUE(w.key(keysym));
        w.idle();
        EXPECT_FALSE(shown->isVisible()) << what << " left the list open";
    }
}
