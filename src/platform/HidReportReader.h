#pragma once

#include "platform/HidBackend.h"

#include <QThread>
#include <memory>

// Reads one HID node's input reports on a thread of its own.
//
// The thread blocks in poll() on the node and on a wake-up descriptor, with
// no time-out: a silent device costs nothing, and stop() wakes the thread at
// once. Reports the input filter refuses are dropped here; the others leave
// through report(), one signal each, in the order they were read. A read
// error, an end of file or a hang-up (the device has gone) ends the thread
// with failed(); stop() ends it without.
class HidReportReader : public QThread
{
    Q_OBJECT
public:
    // Takes no ownership of `fd`: the caller closes it after stop().
    HidReportReader(qint32 id, int fd, int reportSize, std::shared_ptr<const HidInputFilter> filter = nullptr,
                    QObject *parent = nullptr);
    ~HidReportReader() override;

    // Wakes the thread and waits for it to end. Safe to call more than once.
    void stop();
    // False when the wake-up descriptor could not be made; start() then
    // fails at once with failed().
    bool isValid() const { return m_wakeFd >= 0; }

signals:
    void report(qint32 id, const QByteArray &data);
    void failed(qint32 id);

protected:
    void run() override;

private:
    qint32 m_id;
    int m_fd;
    int m_reportSize;
    int m_wakeFd = -1;
    std::shared_ptr<const HidInputFilter> m_filter;
};
