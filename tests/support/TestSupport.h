#pragma once

#include "platform/Scheduler.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

// Fixture for tests that run on virtual time: installs a VirtualScheduler as
// the program-wide scheduler for the test's duration.
class VirtualTimeTest : public ::testing::Test
{
protected:
    void SetUp() override { Scheduler::setInstance(&scheduler); }
    void TearDown() override { Scheduler::setInstance(nullptr); }
    VirtualScheduler scheduler;
};

// "81 04 07 00" -> bytes; blanks are ignored.
QByteArray hexBytes(const char *text);

// Folder for files a test leaves for a person to look at (rendered widgets).
QString testOutputDir();

// Where the shared main put this run's settings and Documents folder.
QString testTempRoot();
