#pragma once

#include <thread>

// One-time work of the first window that needs neither the GUI thread nor
// the platform: reading the font configuration (some fifty files of rules
// and the font caches) and the English string tables. Started first thing
// in main(), it runs on a thread of its own while the platform is set up
// (the X connection, the platform plugin and its libraries), which takes
// longer, so the first window waits for neither.
class StartupWarmup
{
public:
    StartupWarmup();
    // Waits for the work to end; call before the first text is measured.
    ~StartupWarmup();
    void finish();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

private:
    std::thread m_thread;
};
