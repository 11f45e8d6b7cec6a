#pragma once

#include <QPoint>
#include <QString>

#include <sys/types.h>

// A real X server of the walks' own (Xvfb on a free display), optionally
// with a window manager, started before the application object so that the
// program's xcb platform connects to it. Ended, with its window manager, when
// the object goes (and when this process dies: the children are told to end
// with their parent).
class RealDisplay
{
public:
    // `windowManager`: the program to run as the window manager (empty:
    // none). Fails (see error()) when the server or the window manager does
    // not come up within ten seconds.
    RealDisplay(const QString &windowManager, int width, int height);
    ~RealDisplay();
    RealDisplay(const RealDisplay &) = delete;
    RealDisplay &operator=(const RealDisplay &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // ":<number>", for DISPLAY.
    QString name() const { return m_name; }
    bool hasWindowManager() const { return m_wmPid > 0; }

private:
    bool waitForWindowManager(int wallMs);

    QString m_name;
    QString m_error;
    pid_t m_serverPid = -1;
    pid_t m_wmPid = -1;
};

// Input through the X server, as a user's mouse and keyboard make it
// (XTest): the events reach the program through the window system, so the
// window manager, grabs, popups and the stacking of windows all take part.
namespace XInput {

bool open(const QString &display);
void close();
// Moves the pointer to the global point (in the screen's pixels).
void moveTo(QPoint global);
void button(bool press, int button = 1);
// Presses and releases the key of the X keysym, with Shift held when asked.
void key(unsigned long keysym, bool shift = false);
void keyDown(unsigned long keysym);
void keyUp(unsigned long keysym);
// Waits until the server has handled everything sent.
void sync();
// The keysym that types `c` and whether it needs Shift (0 when none).
unsigned long keysymFor(QChar c, bool *shift);

} // namespace XInput
