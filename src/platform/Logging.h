#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// The diagnostic lines the device layer writes (hex dumps of every report,
// step messages). Off unless enabled with
// QT_LOGGING_RULES="tallowin.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTallowin)

#define debugLog() qCDebug(lcTallowin).noquote()

// Report bytes as two upper-case hex digits each, one space between bytes
// and two after every fourth byte, no leading or trailing blanks:
// "81 04 07 00  01 00 00 00  00".
QString hexDump(const QByteArray &bytes);
