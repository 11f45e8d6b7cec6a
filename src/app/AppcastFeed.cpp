/*
 * Turns appcast XML into a list of offerable releases and picks the one to offer. parse() walks
 * the document once, filling one pending item between its start and end tags and keeping it only
 * if it has a version and an https link with a host. newerThan() then scans such a list, using
 * compareVersions() both against the running version and between candidates. The functions share
 * no state, and failures come back as text in ParseResult::error.
 */
#include "app/AppcastFeed.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Checked before the XML reader is given the data, so an oversized feed costs no parsing.
constexpr qsizetype kMaxFeedBytes = 2 * 1024 * 1024;
const QString kSparkleNs = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Sparkle-style attributes or elements, with or without their namespace.
bool isSparkle(const QXmlStreamReader &r, QStringView name)
{
    return r.name() == name && (r.namespaceUri() == kSparkleNs || r.qualifiedName() == QStringLiteral("sparkle:") + name.toString());
}

QString sparkleAttribute(const QXmlStreamAttributes &attrs, const QString &name)
{
    if (attrs.hasAttribute(kSparkleNs, name))
        return attrs.value(kSparkleNs, name).toString();
    return attrs.value(QStringLiteral("sparkle:") + name).toString();
}

} // namespace

namespace AppcastFeed {

ParseResult parse(const QByteArray &xml)
{
    ParseResult result;
    if (xml.size() > kMaxFeedBytes) {
        result.error = QStringLiteral("feed too large");
        return result;
    }
    QXmlStreamReader r(xml);
    bool sawRss = false;
    std::optional<AppcastItem> item;
    QUrl enclosureUrl;
    while (!r.atEnd()) {
        r.readNext();
        // Stops before entities declared in a DTD could be expanded in later text.
        if (r.isDTD()) {
            result.error = QStringLiteral("document type declarations are not accepted");
            return result;
        }
        if (r.isStartElement()) {
            if (r.name() == QStringLiteral("rss"))
                sawRss = true;
            else if (r.name() == QStringLiteral("item")) {
                item = AppcastItem{};
                // Cleared with the item, or an item without an enclosure would inherit the
                // previous one's address.
                enclosureUrl = QUrl();
            } else if (item) {
                // The empty-namespace test keeps a prefixed element, such as a namespaced link,
                // from overwriting the plain one.
                if (r.name() == QStringLiteral("title") && r.namespaceUri().isEmpty())
                    item->title = r.readElementText().trimmed();
                else if (r.name() == QStringLiteral("link") && r.namespaceUri().isEmpty())
                    item->link = QUrl(r.readElementText().trimmed());
                else if (isSparkle(r, u"version"))
                    item->version = r.readElementText().trimmed();
                else if (isSparkle(r, u"shortVersionString"))
                    item->shortVersion = r.readElementText().trimmed();
                else if (isSparkle(r, u"minimumSystemVersion"))
                    item->minimumSystemVersion = r.readElementText().trimmed();
                else if (r.name() == QStringLiteral("enclosure")) {
                    const auto attrs = r.attributes();
                    // Attributes only fill gaps: a version element read earlier wins, and one read
                    // later overwrites the attribute's value.
                    if (item->version.isEmpty())
                        item->version = sparkleAttribute(attrs, QStringLiteral("version"));
                    if (item->shortVersion.isEmpty())
                        item->shortVersion = sparkleAttribute(attrs, QStringLiteral("shortVersionString"));
                    enclosureUrl = QUrl(attrs.value(QStringLiteral("url")).toString());
                }
            }
        } else if (r.isEndElement() && r.name() == QStringLiteral("item") && item) {
            // Offer the release page; without one, the enclosure's address
            // is shown as a page to open, never fetched by us.
            if (!item->link.isValid() || item->link.isEmpty())
                item->link = enclosureUrl;
            // Runs after the enclosure fallback, so that address must meet the same https and host
            // rule.
            const bool usable = !item->version.isEmpty() && item->link.isValid()
                                && item->link.scheme() == QLatin1String("https") && !item->link.host().isEmpty();
            if (usable) {
                if (item->shortVersion.isEmpty())
                    item->shortVersion = item->version;
                result.items.append(*item);
            }
            item.reset();
        }
    }
    // An XML error also discards items already completed, so a feed cut off midway offers nothing.
    if (r.hasError()) {
        result.items.clear();
        result.error = r.errorString();
    } else if (!sawRss) {
        result.error = QStringLiteral("not an appcast feed");
    }
    return result;
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
        bool okx = false, oky = false;
        const qulonglong nx = x.toULongLong(&okx);
        const qulonglong ny = y.toULongLong(&oky);
        // Both parts must parse as numbers; otherwise, including when one overflows 64 bits, the
        // pair compares as text. For "2.4" and "2.4.1" the third pair is 0 and 1, giving -1, while
        // "2.4" and "2.4.0" are equal.
        if (okx && oky) {
            if (nx != ny)
                return nx < ny ? -1 : 1;
        } else if (const int c = QString::compare(x, y); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    return 0;
}

std::optional<AppcastItem> newerThan(const QList<AppcastItem> &items, const QString &running)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem &it : items) {
        if (compareVersions(it.version, running) <= 0)
            continue;
        // Strictly greater, so among equal versions the earliest in the feed is kept.
        if (!best || compareVersions(it.version, best->version) > 0)
            best = it;
    }
    return best;
}

} // namespace AppcastFeed
