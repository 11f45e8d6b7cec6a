#include "app/StartupWarmup.h"

#include "platform/Localizer.h"

#include <QRandomGenerator>

#include <fontconfig/fontconfig.h>

#include <pthread.h>
#include <sched.h>

StartupWarmup::StartupWarmup()
    : m_thread([this] {
          // The single-instance server names its socket from the global
          // generator, whose first use probes the processor's generator. It
          // is a static the GUI thread may wait on, so it comes first, at
          // the usual priority.
          (void)QRandomGenerator::global()->generate();
          // The rest only uses a processor nothing else wants: the platform
          // set-up (and the X server it talks to) goes first, and on a busy
          // machine the GUI thread does this work itself when it needs it.
          sched_param idle{};
          pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
          // Read first by the language step, then by the first window. Both
          // publish once; a GUI thread that gets there first reads its own,
          // and fontconfig keeps whichever configuration loads first.
          (void)Localizer::englishTables();
          FcInit();
          {
              const std::lock_guard lock(m_mutex);
              m_fonts = true;
          }
          m_fontsLoaded.notify_all();
      })
{
}

void StartupWarmup::waitForFonts(std::chrono::milliseconds budget)
{
    std::unique_lock lock(m_mutex);
    m_fontsLoaded.wait_for(lock, budget, [this] { return m_fonts; });
}

StartupWarmup::~StartupWarmup()
{
    finish();
}

void StartupWarmup::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
