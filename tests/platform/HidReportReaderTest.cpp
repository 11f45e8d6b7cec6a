#include "support/TestSupport.h"

#include "platform/HidReportReader.h"

#include <condition_variable>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A reader on one end of a packet socket pair: each write on the other end
// is one report, as on a hidraw node. What the reader emits is collected on
// its own thread.
class ReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0); }
    void TearDown() override
    {
        reader.reset();
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }

    void startReader(HidInputFilter filter = nullptr)
    {
        reader = std::make_unique<HidReportReader>(
            7, fds[0], 64, filter ? std::make_shared<const HidInputFilter>(std::move(filter)) : nullptr);
        QObject::connect(reader.get(), &HidReportReader::report, reader.get(),
                         [this](qint32 id, const QByteArray &data) {
                             std::lock_guard lock(mutex);
                             ids.append(id);
                             reports.append(data);
                             changed.notify_all();
                         }, Qt::DirectConnection);
        QObject::connect(reader.get(), &HidReportReader::failed, reader.get(), [this](qint32) {
            std::lock_guard lock(mutex);
            ++failures;
            changed.notify_all();
        }, Qt::DirectConnection);
        reader->start();
    }
    void send(const QByteArray &report) { ASSERT_EQ(::write(fds[1], report.constData(), size_t(report.size())), report.size()); }
    // Waits (at most a generous while) until `done` holds.
    bool waitFor(const std::function<bool()> &done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }

    int fds[2] = {-1, -1};
    std::unique_ptr<HidReportReader> reader;
    std::mutex mutex;
    std::condition_variable changed;
    QList<qint32> ids;
    QList<QByteArray> reports;
    int failures = 0;
};

TEST_F(ReaderTest, ReportsArriveWholeAndInOrder)
{
    startReader();
    const QList<QByteArray> sent = {hexBytes("02 00 04 00"), QByteArray(64, '\x5A'), hexBytes("81")};
    for (const QByteArray &r : sent)
        send(r);
    ASSERT_TRUE(waitFor([&] { return reports.size() == sent.size(); }));
    EXPECT_EQ(reports, sent);
    EXPECT_EQ(ids, (QList<qint32>{7, 7, 7}));
}

// A silent device's reader sleeps until closed; closing wakes it at once,
// ends it without a failure, and it reads nothing more.
TEST_F(ReaderTest, ClosingAWaitingReaderEndsItWithoutAFailure)
{
    startReader();
    send(hexBytes("01"));
    ASSERT_TRUE(waitFor([&] { return reports.size() == 1; }));
    reader->stop();
    EXPECT_TRUE(reader->isFinished());
    send(hexBytes("02"));
    reader->stop(); // a second stop is harmless
    std::lock_guard lock(mutex);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(ReaderTest, ADeviceThatGoesAwayEndsTheReaderWithOneFailure)
{
    startReader();
    ::close(fds[1]);
    fds[1] = -1;
    ASSERT_TRUE(waitFor([&] { return failures > 0; }));
    reader->wait();
    EXPECT_EQ(failures, 1);
}

TEST_F(ReaderTest, TheFilterDropsReportsOnTheReaderThread)
{
    startReader([](qint32 id, QByteArrayView r) { return id == 7 && !r.isEmpty() && r[0] != '\x03'; });
    const QList<QByteArray> sent = {hexBytes("03 01"), hexBytes("02 01"), hexBytes("03 02"), hexBytes("02 02")};
    for (const QByteArray &r : sent)
        send(r);
    send(hexBytes("02 03"));
    ASSERT_TRUE(waitFor([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports, (QList<QByteArray>{hexBytes("02 01"), hexBytes("02 02"), hexBytes("02 03")}));
}

} // namespace
