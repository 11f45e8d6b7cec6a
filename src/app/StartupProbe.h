#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>

// The start-up probe the start-up benchmark (bench/startup/) reads where no
// X server shows it the first mapped window (the offscreen platform): with
// TALLOWIN_STARTUP_PROBE set, the first time `window` is exposed one line
// goes to the standard output; the program then runs on as usual (the
// benchmark reads its memory later and ends it). Without the variable
// nothing is watched.
class StartupProbe final : public QObject
{
public:
    static constexpr const char *variable = "TALLOWIN_STARTUP_PROBE";
    static constexpr const char *line = "tallowin-startup-probe: exposed\n";

    static void watch(QWidget *window)
    {
        if (qEnvironmentVariableIsSet(variable))
            window->installEventFilter(new StartupProbe(window));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_reported)
            return false;
        // The platform window exists once the widget is shown; its expose
        // event follows.
        if (event->type() == QEvent::Show && watched == parent()) {
            if (QWindow *handle = static_cast<QWidget *>(watched)->windowHandle())
                handle->installEventFilter(this);
        } else if (event->type() == QEvent::Expose) {
            auto *handle = qobject_cast<QWindow *>(watched);
            if (handle && handle->isExposed()) {
                m_reported = true;
                std::fputs(line, stdout);
                std::fflush(stdout);
            }
        }
        return false;
    }

private:
    explicit StartupProbe(QWidget *window) : QObject(window) {}
    bool m_reported = false;
};
