/*
 * Checks the update feed from its XML text up to the reported result. The helpers feed() and
 * item() build small documents that go first to the parser and version comparison alone, then to
 * UpdateNewManager, with the running version set by the test so that the outcome is fixed. The
 * last test runs a whole background check on a local file and waits for its signal. The language
 * test changes shared settings and puts them back at its end.
 */
#include "support/TestSupport.h"

#include "app/AppcastFeed.h"
#include "app/LanguageManager.h"
#include "app/UpdateNewManager.h"
#include "platform/Settings.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray feed(const QString &items)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
               "<channel><title>Tallowin</title>%1</channel></rss>")
        .arg(items)
        .toUtf8();
}

// An empty `link` or `shortVersion` leaves its element out, whereas an empty `version` still
// writes an empty element. Tests use this to build incomplete items.
QString item(const QString &version, const QString &link, const QString &shortVersion = {})
{
    QString s = QStringLiteral("<item><title>Tallowin %1</title><sparkle:version>%1</sparkle:version>").arg(version);
    if (!shortVersion.isEmpty())
        s += QStringLiteral("<sparkle:shortVersionString>%1</sparkle:shortVersionString>").arg(shortVersion);
    if (!link.isEmpty())
        s += QStringLiteral("<link>%1</link>").arg(link);
    return s + QStringLiteral("</item>");
}

} // namespace

TEST(AppcastFeedParse, GoodFeedOffersTheNewestNewerItem)
{
    // The newest item stands in the middle, so taking the first or the last would fail. Comparing
    // as text would fail too, since "1.10.0" sorts before "1.2.0".
    const auto r = AppcastFeed::parse(feed(item("1.2.0", "https://dl.kestrune.com/tallowin/1.2.0", "1.2")
                                           + item("1.10.0", "https://dl.kestrune.com/tallowin/1.10.0")
                                           + item("0.9", "https://dl.kestrune.com/tallowin/0.9")));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.items.size(), 3);
    EXPECT_EQ(r.items[0].shortVersion, "1.2");
    // An item without a short version shows its full version instead.
    EXPECT_EQ(r.items[1].shortVersion, "1.10.0");
    const auto newer = AppcastFeed::newerThan(r.items, "1.0.0");
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->version, "1.10.0");
    EXPECT_EQ(newer->link, QUrl("https://dl.kestrune.com/tallowin/1.10.0"));
}

TEST(AppcastFeedParse, EnclosureAttributesAndItsAddressAsThePage)
{
    // This item has no version or link elements: both versions and the page address must come from
    // the enclosure's attributes.
    const auto r = AppcastFeed::parse(feed(
        "<item><enclosure url=\"https://dl.kestrune.com/t.AppImage\" sparkle:version=\"2.0\" "
        "sparkle:shortVersionString=\"2.0 beta\" length=\"1\" type=\"application/octet-stream\"/></item>"));
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].version, "2.0");
    EXPECT_EQ(r.items[0].shortVersion, "2.0 beta");
    EXPECT_EQ(r.items[0].link.host(), "dl.kestrune.com");
}

TEST(AppcastFeedParse, BadInputGivesAnErrorAndNoItems)
{
    struct Case {
        const char *name;
        QByteArray text;
    };
    // The truncated case is cut after 120 bytes, inside the opening rss tag, so no item has begun.
    // The mismatched one does open an item, which must not come back beside the error.
    const Case cases[] = {
        {"truncated", feed(item("2.0", "https://a.example/x")).left(120)},
        {"not xml", "HTTP 502 Bad Gateway"},
        {"empty", ""},
        {"other document", "<html><body>hello</body></html>"},
        {"entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaa\">]><rss>&a;</rss>"},
        {"mismatched tags", "<rss><channel><item></channel></rss>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = AppcastFeed::parse(c.text);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.items.isEmpty());
    }
}

TEST(AppcastFeedParse, UnsafeOrIncompleteItemsAreSkipped)
{
    // Four items are dropped without an error: a plain http link, a script link, an empty version
    // and a missing link. All but the one without a version are numbered above 2.5, so keeping one
    // would also change the version offered.
    const auto r = AppcastFeed::parse(feed(item("3.0", "http://plain.example/x") + item("3.1", "javascript:alert(1)")
                                           + item("", "https://a.example/x") + item("3.2", "")
                                           + item("2.5", "https://ok.example/2.5")));
    EXPECT_TRUE(r.error.isEmpty());
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].version, "2.5");
}

TEST(AppcastVersions, CompareNumberByNumber)
{
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    // Missing parts count as zero, so 1.0 equals 1.0.0, and parts compare as numbers, so 2 is
    // below 10. Each pair is also compared the other way round, where the sign must flip.
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.0", "1.0.0", 0}, {"2", "10", -1}, {"1.2.3", "1.2.3", 0}, {"1.0.1", "1.0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(AppcastFeed::compareVersions(c.a, c.b), c.expected);
        EXPECT_EQ(AppcastFeed::compareVersions(c.b, c.a), -c.expected);
    }
}

TEST(UpdateCheck, OlderOrEqualFeedIsUpToDate)
{
    UpdateNewManager m;
    m.setRunningVersionForTesting("1.5.0");
    // Running 1.5.0, the feed's 1.5 is the same version and 1.4.9 an older one, so nothing is
    // offered.
    EXPECT_EQ(m.evaluate(feed(item("1.4.9", "https://a.example/1.4.9") + item("1.5", "https://a.example/1.5"))).outcome,
              UpdateNewManager::Outcome::UpToDate);
    const auto newer = m.evaluate(feed(item("1.5.1", "https://a.example/1.5.1")));
    EXPECT_EQ(newer.outcome, UpdateNewManager::Outcome::NewerAvailable);
    EXPECT_EQ(newer.item.version, "1.5.1");
    // A feed that cannot be read must not pass for being up to date.
    EXPECT_EQ(m.evaluate("<rss").outcome, UpdateNewManager::Outcome::FeedError);
}

TEST(UpdateCheck, FeedAddressFollowsTheLanguage)
{
    UpdateNewManager m;
    LanguageManager &lm = LanguageManager::shared();
    lm.setPreferredLanguagesForTesting(QStringList{"en"});
    Settings::open()->setValue("LanguageInfo", "Chinese");
    EXPECT_EQ(m.feedURL().toString(), "https://support.kestrune.cn/upfiles/Tallowin/appcast.xml");
    Settings::open()->setValue("LanguageInfo", "English");
    EXPECT_EQ(m.feedURL().toString(), "https://support.kestrune.com/upfiles/Tallowin/appcast.xml");
    Settings::open()->remove("LanguageInfo");
    // With no stored choice just the scheme is checked, not which language's address is taken.
    EXPECT_EQ(m.feedURL().scheme(), "https");
    // The language manager is shared, so the test's preferred list is withdrawn. The EXPECT checks
    // above do not end the test early, so this line is reached even when one fails.
    lm.setPreferredLanguagesForTesting(std::nullopt);
}

TEST(UpdateCheck, FetchesAFeedAndReportsTheResult)
{
    const QString path = testTempRoot() + "/appcast.xml";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(feed(item("9.0", "https://a.example/9.0")));
    // Closing flushes the text to disk before the check reads the file.
    f.close();
    UpdateNewManager m;
    m.setProperty("quiet", true);
    m.setRunningVersionForTesting("1.0");
    m.setFeedUrlForTesting(QUrl::fromLocalFile(path));
    // Stays empty until the signal arrives, which tells "no answer yet" apart from any outcome.
    std::optional<UpdateNewManager::Result> got;
    QObject::connect(&m, &UpdateNewManager::checkFinished,
                     [&got](const UpdateNewManager::Result &r, bool) { got = r; });
    m.checkForUpdatesInBackground();
    // The wait runs the event loop for up to 5 seconds, so the result may arrive later than the
    // call that started the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
    EXPECT_EQ(got->outcome, UpdateNewManager::Outcome::NewerAvailable);
    EXPECT_EQ(got->item.version, "9.0");
}
