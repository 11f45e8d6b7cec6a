#pragma once

#include <QByteArray>
#include <QList>

// The input reports the sample family's data manager received.
QList<QByteArray> &sampleReports();

// Puts the sample family in the place of the program's Sowden family
// (before the shell starts, so the sample joins the hub).
void installSampleModel();
