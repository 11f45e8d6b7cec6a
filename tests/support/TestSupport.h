#pragma once

#include "platform/Scheduler.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

class QImage;
class QWidget;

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

// Whether screenshots are written to testOutputDir(): when the test has
// failed so far (to look at what went wrong), or when TALLOWIN_KEEP_SHOTS=1
// asks for every one. Encoding a PNG costs more than most checks of it, so a
// passing run writes none.
bool keepingShots();
// Writes `image` (or a grab of `w`) as testOutputDir()/fileName when
// keepingShots(). (In the GUI tests' support only.)
void keepShot(const QImage &image, const QString &fileName);
void keepShot(QWidget *w, const QString &fileName);

// Where the shared main put this run's settings and Documents folder.
QString testTempRoot();
