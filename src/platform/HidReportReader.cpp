/*
 * Carries a HID node's reports from its descriptor to a signal on a worker thread, until it is
 * stopped or the node fails. stop() writes to an eventfd that run() polls beside the node, which
 * is how a thread blocked without a time-out is ended from outside.
 */
#include "platform/HidReportReader.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

HidReportReader::HidReportReader(qint32 id, int fd, int reportSize, std::shared_ptr<const HidInputFilter> filter,
                                 QObject *parent)
    : QThread(parent)
    , m_id(id)
    , m_fd(fd)
    , m_reportSize(reportSize)
    , m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_filter(std::move(filter))
{
}

HidReportReader::~HidReportReader()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void HidReportReader::stop()
{
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        // A full counter already wakes the thread; nothing else can fail here.
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    wait();
}

void HidReportReader::run()
{
    if (m_wakeFd < 0 || m_fd < 0) {
        emit failed(m_id);
        return;
    }
    // One report per read on hidraw; the report id comes first when the
    // device numbers its reports, hence the extra byte.
    QByteArray buffer(qMax(m_reportSize, 64) + 1, '\0');
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            emit failed(m_id);
            return;
        }
        // Tested before the node, so a device that keeps sending cannot hold up a stop. The
        // eventfd is never read back: a stop() made before the thread reaches poll() is still
        // seen.
        if (fds[1].revents != 0)
            return; // stop()
        // Input goes before the error flags below: when both are set, the waiting report is read
        // first.
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m_fd, buffer.data(), size_t(buffer.size()));
            if (n > 0) {
                // The filter looks at the buffer in place; a report it lets through is copied, as
                // the next read overwrites the buffer.
                const QByteArrayView data(buffer.constData(), qsizetype(n));
                if (!m_filter || (*m_filter)(m_id, data))
                    emit report(m_id, data.toByteArray());
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            emit failed(m_id);
            return;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            emit failed(m_id);
            return;
        }
    }
}
