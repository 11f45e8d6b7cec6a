#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// One-time work of the first window that needs neither the GUI thread nor
// the platform: reading the font configuration (some fifty files of rules
// and the font caches) and the English string tables. Started first thing
// in main(), it runs on a thread of its own, at idle priority, while the
// platform is set up (the X connection, the platform plugin and its
// libraries). Each piece of work is published once, and the GUI thread does
// whatever is not yet done when it needs it.
class StartupWarmup
{
public:
    StartupWarmup();
    // Waits for the work to end.
    ~StartupWarmup();
    // Waits at most `budget` for the font configuration. While the GUI
    // thread waits, its processor is free for the warm-up, which then runs
    // at full speed unless the machine is busy.
    void waitForFonts(std::chrono::milliseconds budget);
    // Waits for the work to end; main() calls it before the application
    // object goes.
    void finish();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_fontsLoaded;
    bool m_fonts = false;
    std::thread m_thread; // last: started once the members above exist
};
