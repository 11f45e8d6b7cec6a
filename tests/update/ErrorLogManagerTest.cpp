#include "support/TestSupport.h"

#include "update/ErrorLogManager.h"

#include "platform/AppPaths.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <thread>

namespace {

QString readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(ErrorLogManager, AppendsTimestampedEntriesToUpdateLogInDocuments)
{
    ErrorLogManager &log = ErrorLogManager::shared();
    EXPECT_EQ(log.logFilePath(), QDir(AppPaths::documentsDir()).filePath(QStringLiteral("UpdateLog")));
    QFile::remove(log.logFilePath());

    log.log(QStringLiteral("Firmware download start"));
    log.log(QStringLiteral("固件升级成功"));
    log.flush();
    const QString text = readLog(log.logFilePath());
    const QRegularExpression entry(QStringLiteral("^\\n\\d\\d:\\d\\d:\\d\\d: Firmware download start\\n"
                                                  "\\n\\d\\d:\\d\\d:\\d\\d: 固件升级成功\\n$"));
    EXPECT_TRUE(entry.match(text).hasMatch()) << text.toStdString();

    // Never truncated: a later entry is appended.
    log.log(QStringLiteral("third"));
    log.flush();
    EXPECT_TRUE(readLog(log.logFilePath()).startsWith(text));
}

TEST(ErrorLogManager, EntriesFromManyThreadsArriveWholeAndInCallOrder)
{
    ErrorLogManager log;
    const QString path = QDir(testTempRoot()).filePath(QStringLiteral("ThreadedLog"));
    log.setLogFilePathForTesting(path);

    constexpr int perThread = 200;
    log.log(QStringLiteral("first"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < perThread; ++i)
                log.log(QStringLiteral("thread %1 entry %2 %3").arg(t).arg(i).arg(QString(40, QLatin1Char('x'))));
        });
    for (auto &th : threads)
        th.join();
    log.log(QStringLiteral("last"));
    log.flush();

    const QStringList entries = readLog(path).split(QStringLiteral("\n\n"));
    ASSERT_EQ(entries.size(), 4 * perThread + 2);
    EXPECT_TRUE(entries.first().endsWith(QStringLiteral(": first")));
    EXPECT_TRUE(entries.last().endsWith(QStringLiteral(": last\n")));
    const QRegularExpression whole(QStringLiteral("^\\n?\\d\\d:\\d\\d:\\d\\d: thread (\\d) entry (\\d+) x{40}$"));
    int next[4] = {0, 0, 0, 0};
    for (qsizetype i = 1; i + 1 < entries.size(); ++i) {
        const auto m = whole.match(entries[i]);
        ASSERT_TRUE(m.hasMatch()) << entries[i].toStdString();
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2).toInt(), next[t]++);
    }
}

TEST(ErrorLogManager, AMissingDocumentsFolderIsMadeAndTheEntryKept)
{
    ErrorLogManager log;
    const QString folder = QDir(testTempRoot()).filePath(QStringLiteral("NoDocumentsYet/Documents"));
    QDir(folder).removeRecursively();
    const QString path = QDir(folder).filePath(QStringLiteral("UpdateLog"));
    log.setLogFilePathForTesting(path);
    log.log(QStringLiteral("Firmware download start"));
    log.flush();
    EXPECT_TRUE(readLog(path).endsWith(QStringLiteral(": Firmware download start\n")));
}

} // namespace
