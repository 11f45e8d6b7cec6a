#include "platform/HidapiBackend.h"

#include "platform/HidDescriptor.h"
#include "platform/HidDeviceLine.h"
#include "platform/HidReportReader.h"
#include "platform/HidrawNode.h"
#include "platform/Logging.h"

#include <QFile>
#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>

#include <hidapi/hidapi.h>
#ifdef TALLOWIN_HAVE_UDEV
#include <libudev.h>
#endif

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// hidapi keeps a process-wide error string that enumeration and opening
// rewrite without a lock; the monitor thread enumerates while the GUI thread
// opens and closes, so those calls take turns.
QMutex g_hidapiGlobal;

QString fromWide(const wchar_t *s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

// Whether a node hid_open_path() refused (leaving `openError`, its errno)
// is closed to this user: the open said so, or the node's mode does.
bool permissionDenied(const QString &path, int openError)
{
    if (openError == EACCES || openError == EPERM)
        return true;
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

} // namespace

// --- monitor thread -----------------------------------------------------------

namespace {

// Several nodes of one device arrive or leave together; one enumeration
// after the burst reports them all.
constexpr int kUdevSettleMs = 20;

} // namespace

HidapiMonitor::~HidapiMonitor() { stopUdev(); }

void HidapiMonitor::begin()
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &HidapiMonitor::poll);
    if (startUdev()) {
        m_timer->setSingleShot(true);
        m_timer->setInterval(kUdevSettleMs);
        debugLog() << "HID hot-plug from udev events";
    } else {
        m_timer->setInterval(HidapiBackend::kPollIntervalMs);
        m_timer->start();
        debugLog() << "HID hot-plug by enumeration every" << HidapiBackend::kPollIntervalMs << "ms (no udev)";
    }
    poll();
}

void HidapiMonitor::finish()
{
    stopUdev();
    delete m_timer;
    m_timer = nullptr;
}

bool HidapiMonitor::startUdev()
{
#ifdef TALLOWIN_HAVE_UDEV
    m_udev = udev_new();
    if (!m_udev)
        return false;
    // Without a running udev daemon no event would ever come.
    udev_queue *queue = udev_queue_new(m_udev);
    const bool active = queue && udev_queue_get_udev_is_active(queue) > 0;
    if (queue)
        udev_queue_unref(queue);
    if (!active) {
        stopUdev();
        return false;
    }
    m_udevMonitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_udevMonitor || udev_monitor_filter_add_match_subsystem_devtype(m_udevMonitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(m_udevMonitor) < 0) {
        stopUdev();
        return false;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_udevMonitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HidapiMonitor::onUdevEvent);
    return true;
#else
    return false;
#endif
}

void HidapiMonitor::stopUdev()
{
    delete m_notifier;
    m_notifier = nullptr;
#ifdef TALLOWIN_HAVE_UDEV
    if (m_udevMonitor)
        udev_monitor_unref(m_udevMonitor);
    if (m_udev)
        udev_unref(m_udev);
#endif
    m_udevMonitor = nullptr;
    m_udev = nullptr;
}

void HidapiMonitor::onUdevEvent()
{
#ifdef TALLOWIN_HAVE_UDEV
    // The socket does not block: take every queued event, then enumerate once
    // the burst has settled. Added, removed and changed nodes (a permission
    // rule applied by "udevadm trigger") all count.
    while (udev_device *d = udev_monitor_receive_device(m_udevMonitor))
        udev_device_unref(d);
    if (m_timer && !m_timer->isActive())
        m_timer->start();
#endif
}

void HidapiMonitor::poll()
{
    QList<EnumeratedHid> current;
    QMutexLocker lock(&g_hidapiGlobal);
    hid_device_info *list = hid_enumerate(0, 0);
    for (hid_device_info *d = list; d; d = d->next) {
        EnumeratedHid e;
        e.path = QString::fromLocal8Bit(d->path);
        e.vendorId = d->vendor_id;
        e.productId = d->product_id;
        e.productName = fromWide(d->product_string);
        e.serialNumber = fromWide(d->serial_number);
        e.usagePage = d->usage_page;
        e.usage = d->usage;
        current.append(e);
    }
    hid_free_enumeration(list);
    lock.unlock();

    const EnumerationDiff diff = diffEnumeration(m_known, current, m_matching);
    for (const QString &path : diff.removed) {
        m_known.remove(path);
        emit removed(path);
    }
    for (const EnumeratedHid &e : diff.arrived) {
        m_known.insert(e.path);
        emit arrived(e);
    }
}

// --- writes and feature exchanges ----------------------------------------------------

namespace {

// The hidapi calls below block until the device takes or answers the
// report or the system gives up on it, so they refuse to run on the thread
// that owns the backend (the GUI thread).
bool offOwnersThread(const QThread *owner, const char *call)
{
    if (QThread::currentThread() != owner)
        return true;
    qCritical("%s asked on the HID backend's own thread: refused", call);
    Q_ASSERT_X(false, call, "a blocking HID call on the GUI thread");
    return false;
}

void closeHandle(hid_device *handle)
{
    QMutexLocker lock(&g_hidapiGlobal);
    hid_close(handle);
}

// The feature exchanges of one node, run on its feature line's thread: the
// handle is opened there at the first exchange and used there only; it is
// closed with the line, once its thread has ended.
struct FeatureHandle {
    FeatureHandle(const QString &nodePath, QThread *owner) : path(QFile::encodeName(nodePath)), owner(owner) {}
    ~FeatureHandle()
    {
        if (handle)
            closeHandle(handle);
    }
    std::optional<QByteArray> exchange(const QByteArray &report, quint8 reportId, int length)
    {
        if (!offOwnersThread(owner, "HID feature report"))
            return std::nullopt;
        if (!handle) {
            QMutexLocker lock(&g_hidapiGlobal);
            handle = hid_open_path(path.constData());
        }
        if (!handle)
            return std::nullopt;
        if (!report.isEmpty()) {
            const int written = hid_send_feature_report(
                handle, reinterpret_cast<const unsigned char *>(report.constData()), size_t(report.size()));
            if (written != report.size())
                return std::nullopt;
        }
        if (length < 1)
            return QByteArray();
        QByteArray buffer(length, '\0');
        buffer[0] = char(reportId);
        const int n = hid_get_feature_report(handle, reinterpret_cast<unsigned char *>(buffer.data()),
                                             size_t(buffer.size()));
        if (n < 0 || n > length)
            return std::nullopt;
        return buffer.left(n);
    }

    QByteArray path;
    QThread *owner;
    hid_device *handle = nullptr;
};

} // namespace

// --- backend (GUI thread) -------------------------------------------------------

HidapiBackend::HidapiBackend(QObject *parent) : HidBackend(parent)
{
    qRegisterMetaType<EnumeratedHid>("EnumeratedHid");
    hid_init();
}

HidapiBackend::~HidapiBackend()
{
    // Every line is retired with its device: none delivers to this object
    // any more, and none is waited for.
    stop();
    hid_exit();
}

void HidapiBackend::start()
{
    if (m_started)
        return;
    m_started = true;
    m_monitor = new HidapiMonitor(m_matching);
    m_monitor->moveToThread(&m_monitorThread);
    connect(&m_monitorThread, &QThread::started, m_monitor, &HidapiMonitor::begin);
    connect(&m_monitorThread, &QThread::finished, m_monitor, &QObject::deleteLater);
    connect(m_monitor, &HidapiMonitor::arrived, this, &HidapiBackend::onArrived, Qt::QueuedConnection);
    connect(m_monitor, &HidapiMonitor::removed, this, &HidapiBackend::onRemoved, Qt::QueuedConnection);
    m_monitorThread.start();
}

void HidapiBackend::stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_monitor)
        QMetaObject::invokeMethod(m_monitor, &HidapiMonitor::finish, Qt::BlockingQueuedConnection);
    m_monitorThread.quit();
    m_monitorThread.wait();
    m_monitor = nullptr;
    const auto ids = m_open.keys();
    for (qint32 id : ids)
        closeDevice(id);
    m_byPath.clear();
}

QList<HidDeviceInfo> HidapiBackend::devices() const
{
    QList<HidDeviceInfo> list;
    for (const Open &o : m_open)
        list.append(o.info);
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    return list;
}

void HidapiBackend::onArrived(const EnumeratedHid &e)
{
    if (!m_started || m_byPath.contains(e.path))
        return;
    const QByteArray nodePath = QFile::encodeName(e.path);
    QMutexLocker lock(&g_hidapiGlobal);
    hid_device *handle = hid_open_path(nodePath.constData());
    const int openError = handle ? 0 : errno;
    // The reader thread reads the node itself, through a descriptor of its
    // own: hidapi keeps per-handle state that its calls rewrite without a
    // lock, so the reader and the GUI thread never share a handle.
    const int readFd = handle ? ::open(nodePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (handle && readFd < 0) {
        hid_close(handle);
        handle = nullptr;
    }
    lock.unlock();
    if (!handle) {
        if (permissionDenied(e.path, openError)) {
            if (!m_refused.contains(e.path)) {
                m_refused.insert(e.path);
                const QString message = hidPermissionMessage(e.productName, e.path);
                qWarning().noquote() << message;
                emit devicePermissionDenied(e.productName, e.path);
            }
            // Try again on the next pass: the rule may be installed meanwhile.
            if (m_monitor)
                QMetaObject::invokeMethod(m_monitor, [m = m_monitor, p = e.path] { m->forget(p); });
        } else {
            qWarning().noquote() << "Cannot open HID device" << e.path;
        }
        return;
    }
    m_refused.remove(e.path);

    Open o;
    o.info.id = m_nextId++;
    o.info.vendorId = e.vendorId;
    o.info.productId = e.productId;
    o.info.systemHandle = e.path;
    o.info.productName = e.productName;
    o.info.serialNumber = e.serialNumber;
    o.info.usagePage = e.usagePage;
    o.info.usage = e.usage;
    o.descriptor = hidrawReportDescriptor(e.path);
    o.info.reportSize = HidDescriptor::largestInputReportSize(o.descriptor);
    o.writeHandle = std::shared_ptr<hid_device>(handle, closeHandle);
    o.readFd = readFd;
    // The feature line is started now, while the device is being
    // identified, so that its first exchange waits for no thread to start;
    // its handle is opened at that exchange.
    auto node = std::make_shared<FeatureHandle>(e.path, thread());
    o.featureLine = std::make_shared<HidDeviceLine>(
        [node](const QByteArray &r, quint8 reportId, int length) { return node->exchange(r, reportId, length); });
    o.reader = new HidReportReader(o.info.id, readFd, o.info.reportSize, m_filter);
    connect(o.reader, &HidReportReader::report, this, &HidapiBackend::onReport, Qt::QueuedConnection);
    connect(o.reader, &HidReportReader::failed, this, &HidapiBackend::onReadFailed, Qt::QueuedConnection);
    m_open.insert(o.info.id, o);
    m_byPath.insert(e.path, o.info.id);
    debugLog() << "HID device arrived" << Qt::hex << e.vendorId << e.productId << e.path;
    emit deviceArrived(o.info);
    o.reader->start();
}

void HidapiBackend::onRemoved(const QString &path)
{
    m_refused.remove(path);
    const auto it = m_byPath.constFind(path);
    if (it == m_byPath.constEnd())
        return;
    const qint32 id = *it;
    closeDevice(id);
    emit deviceRemoved(id);
}

void HidapiBackend::onReport(qint32 id, const QByteArray &data)
{
    if (m_open.contains(id))
        emit inputReport(id, data);
}

void HidapiBackend::onReadFailed(qint32 id)
{
    // The node is gone or broken: the device is closed and reported removed
    // now, and the monitor forgets it, so that if it is still there the next
    // enumeration reports it as new and it is opened again.
    debugLog() << "HID read failed on device" << id;
    const auto it = m_open.constFind(id);
    if (it == m_open.constEnd())
        return;
    const QString path = it->info.systemHandle;
    closeDevice(id);
    if (m_monitor)
        QMetaObject::invokeMethod(m_monitor, [monitor = m_monitor, path] { monitor->forget(path); }, Qt::QueuedConnection);
    emit deviceRemoved(id);
}

void HidapiBackend::closeDevice(qint32 id)
{
    auto it = m_open.find(id);
    if (it == m_open.end())
        return;
    Open o = *it;
    m_open.erase(it);
    m_byPath.remove(o.info.systemHandle);
    if (o.reader) {
        o.reader->stop();
        delete o.reader;
    }
    ::close(o.readFd);
    // A write or an exchange in progress is not waited for (a silent device
    // holds it until the system's USB time-out): its line ends after it, on
    // its own thread, closes its handle there and is dropped then; the
    // calls still queued are dropped now, and nothing of the line reaches
    // this object any more. The write handle is closed by the last of the
    // line and this.
    for (std::shared_ptr<HidDeviceLine> *line : {&o.writeLine, &o.featureLine})
        if (*line) {
            (*line)->retire();
            HidDeviceLine::letGo(std::move(*line));
        }
}

QByteArray HidapiBackend::reportDescriptor(qint32 id) const
{
    const auto it = m_open.constFind(id);
    return it == m_open.constEnd() ? QByteArray() : it->descriptor;
}

bool HidapiBackend::writeOutputReport(qint32 id, const QByteArray &report, WriteFailed failed)
{
    const auto it = m_open.find(id);
    if (it == m_open.end() || report.isEmpty())
        return false;
    if (!it->writeLine) {
        // hidraw writes to a USB device as a transfer the system may hold up
        // to its time-out: on the device's write line, never here.
        it->writeLine = std::make_shared<HidDeviceLine>(
            HidDeviceLine::Exchange(), [handle = it->writeHandle, owner = thread()](const QByteArray &r) {
                if (!offOwnersThread(owner, "HID output write"))
                    return false;
                const int n = hid_write(handle.get(), reinterpret_cast<const unsigned char *>(r.constData()),
                                        size_t(r.size()));
                return n == r.size();
            });
    }
    // The line is retired when the device closes, before it is reported
    // removed: a failure it delivers finds the device still open.
    it->writeLine->postWrite(this, report, [this, id, failed = std::move(failed)] {
        if (!m_open.contains(id))
            return;
        debugLog() << "HID write failed on device" << id;
        if (failed)
            failed();
    });
    return true;
}

void HidapiBackend::exchangeFeatureReport(qint32 id, const QByteArray &report, quint8 reportId, int length,
                                          FeatureAnswer done)
{
    const auto it = m_open.find(id);
    if (it == m_open.end() || (report.isEmpty() && length < 1)) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] {
            if (done)
                done(std::nullopt);
        }, Qt::QueuedConnection);
        return;
    }
    // The line is retired before this backend goes: no answer comes after.
    it->featureLine->post(this, report, reportId, length, std::move(done));
}
