/*
 * Starts a private X server and, when asked, a window manager as child processes, and sends
 * pointer and key events to a display over a separate XTest connection. The RealDisplay
 * constructor launches the server, reads its display number from a pipe, then launches the window
 * manager and waits for it to announce itself; a step that fails leaves its reason in m_error. The
 * XInput functions share one connection, so open() has to succeed before events go anywhere; until
 * then they do nothing.
 */
#include "RealDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the X server and the window manager may take to come up; on a
// loaded machine they are slow, and either ends the wait once it is up.
constexpr int kStartWallMs = 30000;

// Runs `argv` as a child that ends when this process does; its pid.
pid_t spawn(const QList<QByteArray> &args, int keepFd = -1, const QByteArray &display = {})
{
    // Taken before the fork, so that the child can tell if the parent died before prctl took
    // effect; no death signal would come then, and the child leaves by itself.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    // Its own output would only clutter the test's.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    // Descriptors inherited from this process are closed up to 1023, including the spare /dev/null
    // one; only keepFd survives the exec, for the server to write its number into.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            ::close(fd);
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

// Waits until the child is gone, so none is left as a zombie. The pid becomes -1, which makes a
// second call harmless; the guard matters because kill() with 0 or -1 addresses whole groups of
// processes.
void end(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

Display *g_input = nullptr;

} // namespace

RealDisplay::RealDisplay(const QString &windowManager, int width, int height)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (the set-up command installs it)");
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("no pipe for the display number");
        return;
    }
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    // With -displayfd the server picks a free display number itself and writes it, ended by a
    // newline, to the pipe. -noreset keeps it from resetting when its last client disconnects, as
    // the probe in waitForWindowManager does.
    m_serverPid = spawn({server.toLocal8Bit(), "-displayfd", QByteArray::number(fds[1]), "-screen", "0", screen,
                         "-nolisten", "tcp", "-noreset", "-dpi", "96"},
                        fds[1]);
    ::close(fds[1]);
    // The server writes its display number once it takes connections.
    QByteArray number;
    QElapsedTimer t;
    t.start();
    // Read byte by byte up to the newline. The parent's copy of the write end is closed by now, so
    // a server that dies early gives end of file here. "99\n" becomes the name ":99".
    while (!number.endsWith('\n') && t.elapsed() < kStartWallMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, int(kStartWallMs - t.elapsed())) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    ::close(fds[0]);
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("Xvfb did not start");
        end(m_serverPid);
        return;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (windowManager.isEmpty())
        return;
    const QString wm = QStandardPaths::findExecutable(windowManager);
    if (wm.isEmpty()) {
        m_error = windowManager + QStringLiteral(" is not installed (the set-up command installs it)");
        return;
    }
    QList<QByteArray> args{wm.toLocal8Bit()};
    if (windowManager == QStringLiteral("openbox"))
        args << "--sm-disable";
    m_wmPid = spawn(args, -1, m_name.toLocal8Bit());
    if (!waitForWindowManager(kStartWallMs))
        m_error = windowManager + QStringLiteral(" did not take the screen");
}

RealDisplay::~RealDisplay()
{
    // The input connection goes first: Xlib ends the whole process by default when it finds a
    // connection broken. The window manager, a client too, goes before its server.
    XInput::close();
    end(m_wmPid);
    end(m_serverPid);
}

bool RealDisplay::waitForWindowManager(int wallMs)
{
    // A window manager that runs names itself on the root window
    // (_NET_SUPPORTING_WM_CHECK); the wait ends at that property's change.
    Display *dpy = XOpenDisplay(m_name.toLocal8Bit().constData());
    if (!dpy)
        return false;
    const Window root = DefaultRootWindow(dpy);
    // Selected before the first look at the property, so a change that comes just after that look
    // still wakes the poll.
    XSelectInput(dpy, root, PropertyChangeMask);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    auto present = [&] {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        // A missing property also returns Success, with no items, so the item count is what
        // decides.
        const bool has = XGetWindowProperty(dpy, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                            &after, &data)
                             == Success
                         && items == 1;
        if (data)
            XFree(data);
        return has;
    };
    QElapsedTimer t;
    t.start();
    bool up = present();
    while (!up && t.elapsed() < wallMs) {
        // Queued events are only emptied out; the property itself is read again afterwards,
        // whatever the event was.
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
        if (present()) {
            up = true;
            break;
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        // At least 1 ms, since a negative timeout would make poll wait without end.
        poll(&p, 1, int(std::max<qint64>(1, wallMs - t.elapsed())));
        int status = 0;
        // A window manager that has already exited is reaped here, and its pid cleared so that
        // end() can't signal a stranger that got the same number.
        if (waitpid(m_wmPid, &status, WNOHANG) == m_wmPid) {
            m_wmPid = -1;
            break;
        }
    }
    XCloseDisplay(dpy);
    return up;
}

namespace XInput {

// Replaces any earlier connection. A server without the XTest extension counts as a failure and
// leaves g_input null.
bool open(const QString &display)
{
    close();
    g_input = XOpenDisplay(display.toLocal8Bit().constData());
    int event = 0, error = 0, major = 0, minor = 0;
    if (g_input && !XTestQueryExtension(g_input, &event, &error, &major, &minor)) {
        XCloseDisplay(g_input);
        g_input = nullptr;
    }
    return g_input != nullptr;
}

void close()
{
    if (g_input)
        XCloseDisplay(g_input);
    g_input = nullptr;
}

void moveTo(QPoint global)
{
    if (!g_input)
        return;
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is sent at
    // once. XSync then returns only after the server has processed it.
    XTestFakeMotionEvent(g_input, DefaultScreen(g_input), global.x(), global.y(), CurrentTime);
    XSync(g_input, False);
}

void button(bool press, int b)
{
    if (!g_input)
        return;
    XTestFakeButtonEvent(g_input, unsigned(b), press ? True : False, CurrentTime);
    XSync(g_input, False);
}

static void keyEvent(unsigned long keysym, bool press)
{
    if (!g_input)
        return;
    // Gives the physical key only, not the modifiers it needs; a keysym that the keyboard map
    // lacks yields 0 and nothing is sent.
    const KeyCode code = XKeysymToKeycode(g_input, KeySym(keysym));
    if (code == 0)
        return;
    XTestFakeKeyEvent(g_input, code, press ? True : False, CurrentTime);
    XSync(g_input, False);
}

void keyDown(unsigned long keysym) { keyEvent(keysym, true); }
void keyUp(unsigned long keysym) { keyEvent(keysym, false); }

// Shift goes down before the key and up after it, so it covers both the press and the release.
void key(unsigned long keysym, bool shift)
{
    if (shift)
        keyDown(XK_Shift_L);
    keyDown(keysym);
    keyUp(keysym);
    if (shift)
        keyUp(XK_Shift_L);
}

void sync()
{
    if (g_input)
        XSync(g_input, False);
}

// Letters map to the lower-case keysym, with Shift reported apart: 'C' gives XK_a + 2, which is
// XK_c, and *shift true. '_' is typed as Shift with the minus key, as on a US layout.
unsigned long keysymFor(QChar c, bool *shift)
{
    *shift = false;
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return XK_0 + (u - '0');
    if (u >= 'a' && u <= 'z')
        return XK_a + (u - 'a');
    if (u >= 'A' && u <= 'Z') {
        *shift = true;
        return XK_a + (u - 'A');
    }
    switch (u) {
    case ' ': return XK_space;
    case '-': return XK_minus;
    case '.': return XK_period;
    case '_': *shift = true; return XK_minus;
    default: return 0;
    }
}

} // namespace XInput
