#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The application's update feed: an RSS "appcast" whose items carry a
// version, an optional short version text, and a link to a download page.
// Only what is needed to offer an update is read; nothing is downloaded.
struct AppcastItem {
    QString title;
    QString version;      // the build version compared with ours
    QString shortVersion; // shown to the user
    QUrl link;            // the download page (https only)
    QString minimumSystemVersion;
};

namespace AppcastFeed {

struct ParseResult {
    QList<AppcastItem> items;
    QString error; // empty when the feed parsed
};

// Parses the feed text. A malformed feed gives an error and no items; items
// without a version or with a link that is not https are skipped.
ParseResult parse(const QByteArray &xml);

// Compares dotted version texts number by number ("1.10" > "1.9");
// a missing part counts as 0; a non-numeric part compares as text.
int compareVersions(const QString &a, const QString &b);

// The newest item newer than `running`, if any.
std::optional<AppcastItem> newerThan(const QList<AppcastItem> &items, const QString &running);

} // namespace AppcastFeed
