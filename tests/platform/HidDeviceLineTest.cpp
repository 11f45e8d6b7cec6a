#include "support/TestSupport.h"

#include "platform/HidDeviceLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A device whose feature read does not return until the test lets it: what
// a silent device does to the thread that reads it.
struct HeldDevice {
    std::optional<QByteArray> exchange(const QByteArray &report, quint8 reportId, int length)
    {
        std::unique_lock lock(mutex);
        threads.push_back(QThread::currentThread());
        asked.push_back(report);
        changed.notify_all();
        changed.wait(lock, [this] { return released > 0; });
        --released;
        if (report.startsWith("fail"))
            return std::nullopt;
        return QByteArray(1, char(reportId)) + report.left(length - 1);
    }
    void release(int n = 1)
    {
        std::lock_guard lock(mutex);
        released += n;
        changed.notify_all();
    }
    void waitAsked(size_t n)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return asked.size() >= n; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    int released = 0;
    std::vector<QByteArray> asked;
    std::vector<QThread *> threads;
};

// Runs the posting thread's events until `done` holds (or 5 s pass).
template <typename Pred>
bool runEventsUntil(Pred done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct Answer {
    std::optional<QByteArray> reply;
    QThread *thread = nullptr;
};

} // namespace

// A held read holds the line's thread only: the post returns at once, the
// posting thread keeps running its events, and the answers come back to it,
// in order, once the device answers.
TEST(HidDeviceLine, AHeldReadHoldsOnlyTheLinesThreadAndAnswersComeBackInOrder)
{
    HeldDevice device;
    QObject receiver;
    QList<Answer> answers;
    {
        HidDeviceLine line([&device](const QByteArray &r, quint8 id, int n) { return device.exchange(r, id, n); });
        const auto collect = [&answers](std::optional<QByteArray> reply) {
            answers.append({std::move(reply), QThread::currentThread()});
        };
        line.post(&receiver, "first", 7, 4, collect);
        line.post(&receiver, "fail", 7, 4, collect);
        device.waitAsked(1);
        // The device holds the first read: nothing comes back meanwhile.
        int ticks = 0;
        QMetaObject::invokeMethod(&receiver, [&ticks] { ++ticks; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_EQ(ticks, 1);
        EXPECT_TRUE(answers.isEmpty());
        device.release(2);
        ASSERT_TRUE(runEventsUntil([&] { return answers.size() == 2; }));
    }
    ASSERT_EQ(device.threads.size(), 2u);
    EXPECT_NE(device.threads.at(0), QThread::currentThread());
    EXPECT_EQ(device.asked, (std::vector<QByteArray>{"first", "fail"}));
    EXPECT_EQ(answers.at(0).reply, std::optional<QByteArray>(QByteArray("\x07" "fir")));
    EXPECT_FALSE(answers.at(1).reply);
    for (const Answer &a : answers)
        EXPECT_EQ(a.thread, QThread::currentThread());
}

// Closing the line waits for the read in progress, whose answer still
// comes back.
TEST(HidDeviceLine, ClosingWaitsForTheReadInProgress)
{
    HeldDevice device;
    QObject receiver;
    QList<Answer> answers;
    const auto collect = [&answers](std::optional<QByteArray> reply) { answers.append({std::move(reply), nullptr}); };
    auto line = std::make_unique<HidDeviceLine>(
        [&device](const QByteArray &r, quint8 id, int n) { return device.exchange(r, id, n); });
    line->post(&receiver, "held", 7, 8, collect);
    device.waitAsked(1);
    std::thread answerLater([&device] { device.release(); });
    line.reset();
    answerLater.join();
    ASSERT_TRUE(runEventsUntil([&] { return !answers.isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0).reply, std::optional<QByteArray>(QByteArray("\x07" "held")));
    EXPECT_EQ(device.asked, (std::vector<QByteArray>{"held"}));
}

// Writes are made on the line's thread one after another, in the order
// asked; only a failed one is reported back, on the posting thread.
TEST(HidDeviceLine, WritesGoOutInOrderAndOnlyAFailureComesBack)
{
    HeldDevice device;
    QObject receiver;
    QList<QByteArray> failed;
    QList<QThread *> failedOn;
    {
        HidDeviceLine line({}, [&device](const QByteArray &r) { return device.exchange(r, 0, 2).has_value(); });
        for (const char *r : {"w1", "w2", "fail", "w3"})
            line.postWrite(&receiver, r, [&failed, &failedOn, r] {
                failed << r;
                failedOn << QThread::currentThread();
            });
        device.release(4);
        device.waitAsked(4);
    }
    ASSERT_TRUE(runEventsUntil([&] { return !failed.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(device.asked, (std::vector<QByteArray>{"w1", "w2", "fail", "w3"}));
    for (QThread *t : device.threads)
        EXPECT_EQ(t, device.threads.front());
    EXPECT_NE(device.threads.front(), QThread::currentThread());
    EXPECT_EQ(failed, QList<QByteArray>{"fail"});
    EXPECT_EQ(failedOn, QList<QThread *>{QThread::currentThread()});
}

// Retiring a line whose device holds a write does not wait for it: the
// writes queued behind it are never made, and nothing is delivered after.
TEST(HidDeviceLine, RetiringDoesNotWaitDropsWhatIsQueuedAndDeliversNothing)
{
    HeldDevice device;
    QObject receiver;
    int failures = 0;
    auto line = std::make_shared<HidDeviceLine>(HidDeviceLine::Exchange(), [&device](const QByteArray &r) {
        device.exchange(r, 0, 2);
        return false;
    });
    for (const char *r : {"held", "queued"})
        line->postWrite(&receiver, r, [&failures] { ++failures; });
    device.waitAsked(1);
    line->retire(); // returns while the device holds the write
    HidDeviceLine::letGo(line);
    device.release();
    ASSERT_TRUE(runEventsUntil([&] { return line->isFinished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(device.asked, std::vector<QByteArray>{"held"});
    EXPECT_EQ(failures, 0);
}
