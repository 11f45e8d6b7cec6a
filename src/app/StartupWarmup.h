#pragma once

#include <thread>

// One-time work of the first window that needs neither the GUI thread nor
// the platform: reading the font configuration (some fifty files of rules
// and the font caches) and the English string tables. Started first thing
// in main(), it runs on a thread of its own, at idle priority, while the
// platform is set up (the X connection, the platform plugin and its
// libraries). Nothing waits for it: each piece of work is published once,
// and the GUI thread does whatever is not yet done when it needs it.
class StartupWarmup
{
public:
    StartupWarmup();
    // Waits for the work to end (at the end of main()).
    ~StartupWarmup();
    void finish();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    std::thread m_thread;
};
