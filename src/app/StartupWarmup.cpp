#include "app/StartupWarmup.h"

#include "platform/Localizer.h"

#include <QRandomGenerator>

#include <fontconfig/fontconfig.h>

StartupWarmup::StartupWarmup()
    : m_thread([] {
          // Qt's font database calls FcInit() itself when the first text is
          // measured; by then the configuration is loaded and the call
          // returns at once. Both are safe from any thread.
          FcInit();
          (void)Localizer::englishTables();
          // The single-instance server names its socket from the global
          // generator, whose first use probes the processor's generator.
          (void)QRandomGenerator::global()->generate();
      })
{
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
