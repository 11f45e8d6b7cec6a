#pragma once

#include <QByteArray>
#include <QList>

// The input reports the sample family's data manager received.
QList<QByteArray> &sampleReports();
