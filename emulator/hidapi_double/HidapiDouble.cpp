#include "emulator/hidapi_double/HidapiDouble.h"

#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/HidrawNode.h"
#include "platform/Scheduler.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <hidapi/hidapi.h>
#if __has_include(<libudev.h>)
#include <libudev.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using DoubleClock = std::chrono::steady_clock;

// As hidraw keeps 64 reports per open file, a node's queue holds 64.
constexpr int kNodeQueuedReports = 64;

} // namespace

// A node of the double (outside the anonymous namespace: hidapi's
// hid_device_, which holds one, is not in it).
struct DoubleNode {
    QString path;
    QByteArray nativePath;
    int fifo = -1; // the device's end, written on the device thread
    qint32 busId = 0;
    HidDeviceInfo info;
    QByteArray descriptor;
    bool denied = false;
    // Guarded by the double's mutex.
    bool gone = false;
    DoubleClock::time_point stallUntil{};
    int latencyMs = 0;
};

namespace {

// A descriptor that says what the emulated record says: one vendor-defined
// input report of the record's size (no report id).
QByteArray descriptorOfSize(int size)
{
    if (size <= 0)
        return {};
    QByteArray d = QByteArray::fromHex("0600FF0901A1011500 26FF00 7508");
    d.append(char(0x96)); // report count, two bytes
    d.append(char(size & 0xFF));
    d.append(char(size >> 8));
    d.append(QByteArray::fromHex("0901 8102 C0"));
    return d;
}

wchar_t *wideCopy(const QString &s)
{
    const std::wstring w = s.toStdWString();
    auto *out = static_cast<wchar_t *>(std::calloc(w.size() + 1, sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, w.c_str(), w.size());
    return out;
}

} // namespace

struct hid_device_ {
    std::shared_ptr<DoubleNode> node;
    bool closed = false;
    std::wstring error;
    // When the feature report the next read answers was written: the
    // device's answer time runs from the request.
    std::optional<std::chrono::steady_clock::time_point> asked;
};

struct udev {
    int unused = 0;
};
struct udev_queue {
    int unused = 0;
};
struct udev_device {
    int unused = 0;
};
struct udev_monitor {
    int fd = -1;
    int pending = 0; // guarded by the double's mutex
};

struct HidapiDouble::Impl {
    explicit Impl(bool udev) : udevRunning(udev) {}

    // Runs `fn` on the device thread, waiting for it.
    void run(const std::function<void()> &fn)
    {
        if (QThread::currentThread() == &thread)
            fn();
        else
            QMetaObject::invokeMethod(context, fn, Qt::BlockingQueuedConnection);
    }
    std::shared_ptr<DoubleNode> nodeAt(const QByteArray &nativePath) const
    {
        for (const auto &n : nodes)
            if (n->nativePath == nativePath)
                return n;
        return nullptr;
    }
    std::shared_ptr<DoubleNode> nodeOf(qint32 busId) const
    {
        for (const auto &n : nodes)
            if (n->busId == busId)
                return n;
        return nullptr;
    }
    void hotplugEvent()
    {
        for (udev_monitor *m : monitors) {
            ++m->pending;
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m->fd, &one, sizeof one);
        }
    }
    // Whether a call on `dev` may go on to its device; counts the ones that
    // may not. Takes the mutex.
    std::shared_ptr<DoubleNode> usable(hid_device *dev, bool waits)
    {
        std::lock_guard lock(mutex);
        if (waits)
            waitingThreads.insert(QThread::currentThread());
        if (!dev)
            return nullptr;
        if (dev->closed) {
            ++closedCalls;
            return nullptr;
        }
        if (dev->node->gone) {
            ++goneCalls;
            dev->error = L"No such device";
            return nullptr;
        }
        return dev->node;
    }
    // A stall: false when the device is stalled (the call fails once the
    // stall has run out, as a USB time-out) or the node went meanwhile.
    bool waitOutStall(DoubleNode &node)
    {
        std::unique_lock lock(mutex);
        if (node.stallUntil > DoubleClock::now()) {
            changed.wait_until(lock, node.stallUntil, [&node] { return node.gone; });
            return false;
        }
        return !node.gone;
    }
    // The device's answer time, counted from `asked`: the read returns no
    // sooner (and at once when the node goes). It returns at that time, not
    // when the system gets round to running a thread that slept through it
    // (some tens of microseconds later on a virtual machine, more under
    // load): the last stretch is waited awake, as the device's own answer
    // would arrive then.
    void waitAnswerTime(DoubleNode &node, DoubleClock::time_point asked)
    {
        const auto until = asked + std::chrono::milliseconds(node.latencyMs);
        std::unique_lock lock(mutex);
        if (until - awakeStretch > DoubleClock::now())
            changed.wait_until(lock, until - awakeStretch, [&node] { return node.gone; });
        while (!node.gone && DoubleClock::now() < until) {
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
    }
    // How long before the answer time the read stops sleeping.
    static constexpr std::chrono::microseconds awakeStretch{200};

    void arrived(const HidDeviceInfo &info);
    void removed(qint32 busId);
    void input(qint32 busId, const QByteArray &data);

    bool udevRunning;
    QTemporaryDir dir;
    QThread thread;
    QObject *context = nullptr;
    std::unique_ptr<QtScheduler> scheduler; // made and used on the device thread
    std::unique_ptr<EmulatedHidBackend> bus;
    std::vector<std::unique_ptr<EmulatedDevice>> devices;
    QSet<const EmulatedDevice *> refused;
    QHash<const EmulatedDevice *, int> latencies; // kept for the device's later nodes too
    int nextNumber = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    QList<std::shared_ptr<DoubleNode>> nodes;
    QList<udev_monitor *> monitors;
    std::vector<std::unique_ptr<hid_device_>> handles; // kept until the end
    QSet<QThread *> waitingThreads;
    int enumerations = 0;
    int closedCalls = 0;
    int goneCalls = 0;
    std::wstring globalError = L"Success";
};

namespace {

std::atomic<HidapiDouble::Impl *> g_double{nullptr};

// The C functions running now: the double is not taken down under them (a
// backend may have let a line go that is still in a call the device holds).
std::mutex g_callsMutex;
std::condition_variable g_callsEnded;
int g_calls = 0;

struct DoubleCall {
    DoubleCall()
    {
        std::lock_guard lock(g_callsMutex);
        impl = g_double;
        if (impl)
            ++g_calls;
    }
    ~DoubleCall()
    {
        std::lock_guard lock(g_callsMutex);
        if (impl && --g_calls == 0)
            g_callsEnded.notify_all();
    }
    DoubleCall(const DoubleCall &) = delete;
    DoubleCall &operator=(const DoubleCall &) = delete;
    HidapiDouble::Impl *impl = nullptr;
};

} // namespace

void HidapiDouble::Impl::arrived(const HidDeviceInfo &info)
{
    auto node = std::make_shared<DoubleNode>();
    node->path = dir.filePath(QStringLiteral("hidraw%1").arg(nextNumber++));
    node->nativePath = QFile::encodeName(node->path);
    node->busId = info.id;
    node->info = info;
    node->info.systemHandle = node->path;
    node->descriptor = bus->reportDescriptor(info.id);
    if (node->descriptor.isEmpty())
        node->descriptor = descriptorOfSize(info.reportSize);
    for (const auto &dev : devices)
        if (dev->info().id == info.id) {
            node->denied = refused.remove(dev.get());
            node->latencyMs = latencies.value(dev.get(), 0);
        }
    // Packet mode: each report written is one read, as on hidraw; the end
    // opened for reading and writing never blocks and keeps the FIFO open.
    if (::mkfifo(node->nativePath.constData(), 0600) == 0) {
        node->fifo = ::open(node->nativePath.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (node->fifo >= 0) {
            ::fcntl(node->fifo, F_SETFL, O_NONBLOCK | O_DIRECT);
            ::fcntl(node->fifo, F_SETPIPE_SZ, kNodeQueuedReports * 4096);
        }
    }
    std::lock_guard lock(mutex);
    nodes.append(node);
    hotplugEvent();
}

void HidapiDouble::Impl::removed(qint32 busId)
{
    std::shared_ptr<DoubleNode> node;
    {
        std::lock_guard lock(mutex);
        node = nodeOf(busId);
        if (!node)
            return;
        node->gone = true;
        nodes.removeAll(node);
        changed.notify_all();
        hotplugEvent();
    }
    // Closing the last writer ends the reader's file: a read of the node
    // ends, as a hidraw read of an unplugged device does.
    if (node->fifo >= 0)
        ::close(node->fifo);
    node->fifo = -1;
    ::unlink(node->nativePath.constData());
}

void HidapiDouble::Impl::input(qint32 busId, const QByteArray &data)
{
    std::shared_ptr<DoubleNode> node;
    {
        std::lock_guard lock(mutex);
        node = nodeOf(busId);
    }
    // A full queue drops the report, as hidraw does.
    if (node && node->fifo >= 0 && !data.isEmpty())
        [[maybe_unused]] const ssize_t n = ::write(node->fifo, data.constData(), size_t(data.size()));
}

HidapiDouble::HidapiDouble(bool udevRunning) : d(std::make_unique<Impl>(udevRunning))
{
    d->thread.setObjectName(QStringLiteral("emulated-devices"));
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
    Impl *impl = d.get();
    d->run([impl] {
        impl->scheduler = std::make_unique<QtScheduler>();
        impl->bus = std::make_unique<EmulatedHidBackend>(impl->scheduler.get());
        EmulatedHidBackend *bus = impl->bus.get();
        QObject::connect(bus, &HidBackend::deviceArrived, bus, [impl](const HidDeviceInfo &i) { impl->arrived(i); });
        QObject::connect(bus, &HidBackend::deviceRemoved, bus, [impl](qint32 id) { impl->removed(id); });
        QObject::connect(bus, &HidBackend::inputReport, bus,
                         [impl](qint32 id, const QByteArray &data) { impl->input(id, data); });
        bus->setReportsEveryDevice(true);
        bus->start();
    });
    g_double = impl;
}

HidapiDouble::~HidapiDouble()
{
    {
        std::lock_guard lock(g_callsMutex);
        g_double = nullptr;
    }
    Impl *impl = d.get();
    // Every node goes, so that the calls still waiting on one end now.
    d->run([impl] {
        const QList<std::shared_ptr<DoubleNode>> left = impl->nodes;
        for (const auto &n : left)
            impl->removed(n->busId);
    });
    {
        std::unique_lock lock(g_callsMutex);
        g_callsEnded.wait(lock, [] { return g_calls == 0; });
    }
    d->run([impl] {
        impl->devices.clear();
        impl->bus.reset();
        impl->scheduler.reset();
        delete impl->context;
    });
    d->thread.quit();
    d->thread.wait();
}

void HidapiDouble::plugDevice(std::unique_ptr<EmulatedDevice> device)
{
    device->setParent(nullptr);
    device->moveToThread(&d->thread);
    Impl *impl = d.get();
    EmulatedDevice *raw = device.get();
    const bool refuse = std::exchange(m_refuseNext, false);
    d->run([impl, raw, refuse, &device] {
        impl->devices.push_back(std::move(device));
        if (refuse)
            impl->refused.insert(raw);
        impl->bus->plug(raw);
    });
}

void HidapiDouble::unplug(EmulatedDevice *device)
{
    Impl *impl = d.get();
    d->run([impl, device] {
        const qint32 id = device->info().id;
        impl->bus->unplug(device);
        impl->removed(id); // at once: the node goes with the device
    });
}

void HidapiDouble::stall(EmulatedDevice *device, int ms)
{
    std::lock_guard lock(d->mutex);
    if (const auto node = d->nodeOf(device->info().id))
        node->stallUntil = DoubleClock::now() + std::chrono::milliseconds(ms);
}

void HidapiDouble::setAnswerLatency(EmulatedDevice *device, int ms)
{
    Impl *impl = d.get();
    d->run([impl, device, ms] {
        impl->latencies.insert(device, ms);
        std::lock_guard lock(impl->mutex);
        if (const auto node = impl->nodeOf(device->info().id))
            node->latencyMs = ms;
    });
}

void HidapiDouble::onDeviceThread(const std::function<void()> &fn) { d->run(fn); }

EmulatedHidBackend &HidapiDouble::bus() { return *d->bus; }

int HidapiDouble::enumerations() const
{
    std::lock_guard lock(d->mutex);
    return d->enumerations;
}

QSet<QThread *> HidapiDouble::waitingCallThreads() const
{
    std::lock_guard lock(d->mutex);
    return d->waitingThreads;
}

int HidapiDouble::callsOnClosedHandles() const
{
    std::lock_guard lock(d->mutex);
    return d->closedCalls;
}

int HidapiDouble::callsOnGoneNodes() const
{
    std::lock_guard lock(d->mutex);
    return d->goneCalls;
}

QStringList HidapiDouble::nodePaths() const
{
    std::lock_guard lock(d->mutex);
    QStringList paths;
    for (const auto &n : d->nodes)
        paths << n->path;
    return paths;
}

// --- the hidraw descriptor read -------------------------------------------------

QByteArray hidrawReportDescriptor(const QString &path)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (!impl)
        return {};
    std::lock_guard lock(impl->mutex);
    const auto node = impl->nodeAt(QFile::encodeName(path));
    return node ? node->descriptor : QByteArray();
}

// --- hidapi --------------------------------------------------------------------------

extern "C" {

int hid_init(void) { return 0; }
int hid_exit(void) { return 0; }

struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (!impl)
        return nullptr;
    std::lock_guard lock(impl->mutex);
    ++impl->enumerations;
    hid_device_info *first = nullptr;
    hid_device_info **next = &first;
    for (const auto &n : std::as_const(impl->nodes)) {
        if ((vendor_id && n->info.vendorId != vendor_id) || (product_id && n->info.productId != product_id))
            continue;
        auto *e = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
        if (!e)
            break;
        e->path = ::strdup(n->nativePath.constData());
        e->vendor_id = n->info.vendorId;
        e->product_id = n->info.productId;
        e->serial_number = wideCopy(n->info.serialNumber);
        e->manufacturer_string = wideCopy(QStringLiteral("Kestrune"));
        e->product_string = wideCopy(n->info.productName);
        e->usage_page = n->info.usagePage;
        e->usage = n->info.usage;
        e->interface_number = -1;
        e->bus_type = HID_API_BUS_USB;
        *next = e;
        next = &e->next;
    }
    return first;
}

void hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device *hid_open_path(const char *path)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (!impl || !path) {
        errno = ENOENT;
        return nullptr;
    }
    std::lock_guard lock(impl->mutex);
    const auto node = impl->nodeAt(QByteArray(path));
    if (!node || node->denied) {
        impl->globalError = node ? L"Permission denied" : L"No such file or directory";
        errno = node ? EACCES : ENOENT;
        return nullptr;
    }
    impl->handles.push_back(std::make_unique<hid_device_>());
    impl->handles.back()->node = node;
    return impl->handles.back().get();
}

hid_device *hid_open(unsigned short, unsigned short, const wchar_t *)
{
    errno = ENOENT;
    return nullptr;
}

void hid_close(hid_device *dev)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (!impl || !dev)
        return;
    std::lock_guard lock(impl->mutex);
    // A line let go of by an earlier backend may close its handle late, on
    // a double of a later test: that handle is not one of these.
    if (std::none_of(impl->handles.begin(), impl->handles.end(), [dev](const auto &h) { return h.get() == dev; }))
        return;
    if (dev->closed)
        ++impl->closedCalls;
    dev->closed = true;
}

// A report handed to the device, once its stall is waited out: `take` runs
// on the device thread and says whether it took it.
static int handReport(hid_device *dev, const unsigned char *data, size_t length,
                      const std::function<bool(EmulatedHidBackend &, qint32, const QByteArray &)> &take)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    const auto node = impl ? impl->usable(dev, true) : nullptr;
    if (!node || !data || length == 0)
        return -1;
    if (!impl->waitOutStall(*node)) {
        dev->error = L"Connection timed out";
        return -1;
    }
    const QByteArray report(reinterpret_cast<const char *>(data), qsizetype(length));
    bool taken = false;
    impl->run([impl, node, report, &take, &taken] { taken = take(*impl->bus, node->busId, report); });
    if (!taken)
        dev->error = L"Broken pipe";
    return taken ? int(length) : -1;
}

// An interrupt-out transfer: it waits for the device as a feature report
// does (a stalled device holds it, then it fails), but not for an answer.
int hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    return handReport(dev, data, length, [](EmulatedHidBackend &bus, qint32 id, const QByteArray &report) {
        return bus.writeOutputReport(id, report);
    });
}

int hid_send_feature_report(hid_device *dev, const unsigned char *data, size_t length)
{
    if (dev)
        dev->asked = DoubleClock::now();
    return handReport(dev, data, length, [](EmulatedHidBackend &bus, qint32 id, const QByteArray &report) {
        return bus.setFeatureReport(id, report);
    });
}

int hid_get_feature_report(hid_device *dev, unsigned char *data, size_t length)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    const auto node = impl ? impl->usable(dev, true) : nullptr;
    if (!node || !data || length == 0)
        return -1;
    const auto asked = std::exchange(dev->asked, std::nullopt).value_or(DoubleClock::now());
    if (!impl->waitOutStall(*node)) {
        dev->error = L"Connection timed out";
        return -1;
    }
    const quint8 reportId = data[0];
    std::optional<QByteArray> answer;
    impl->run([impl, node, reportId, length, &answer] {
        answer = impl->bus->getFeatureReport(node->busId, reportId, int(length));
    });
    impl->waitAnswerTime(*node, asked);
    if (!answer) {
        dev->error = L"Broken pipe";
        return -1;
    }
    const size_t n = std::min(length, size_t(answer->size()));
    std::memcpy(data, answer->constData(), n);
    return int(n);
}

int hid_get_input_report(hid_device *dev, unsigned char *, size_t)
{
    if (dev)
        dev->error = L"Not served by the emulated devices";
    return -1;
}

// The backend reads its nodes itself; a read through hidapi is not served.
int hid_read_timeout(hid_device *dev, unsigned char *, size_t, int)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (impl)
        impl->usable(dev, true);
    if (dev)
        dev->error = L"Not served by the emulated devices";
    return -1;
}

int hid_read(hid_device *dev, unsigned char *data, size_t length) { return hid_read_timeout(dev, data, length, -1); }

int hid_set_nonblocking(hid_device *, int) { return 0; }

const wchar_t *hid_error(hid_device *dev)
{
    if (dev)
        return dev->error.empty() ? L"Success" : dev->error.c_str();
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    return impl ? impl->globalError.c_str() : L"No hidapi stand-in";
}

// --- libudev's monitor -----------------------------------------------------------

struct udev *udev_new(void) { return new udev; }

struct udev *udev_unref(struct udev *u)
{
    delete u;
    return nullptr;
}

struct udev_queue *udev_queue_new(struct udev *) { return new udev_queue; }

struct udev_queue *udev_queue_unref(struct udev_queue *q)
{
    delete q;
    return nullptr;
}

int udev_queue_get_udev_is_active(struct udev_queue *)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    return impl && impl->udevRunning ? 1 : 0;
}

struct udev_monitor *udev_monitor_new_from_netlink(struct udev *, const char *)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (!impl)
        return nullptr;
    auto *m = new udev_monitor;
    m->fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::lock_guard lock(impl->mutex);
    impl->monitors.append(m);
    return m;
}

int udev_monitor_filter_add_match_subsystem_devtype(struct udev_monitor *, const char *subsystem, const char *)
{
    return subsystem && std::strcmp(subsystem, "hidraw") == 0 ? 0 : -EINVAL;
}

int udev_monitor_enable_receiving(struct udev_monitor *m) { return m && m->fd >= 0 ? 0 : -EINVAL; }

int udev_monitor_get_fd(struct udev_monitor *m) { return m ? m->fd : -1; }

struct udev_device *udev_monitor_receive_device(struct udev_monitor *m)
{
    const DoubleCall call;
    HidapiDouble::Impl *impl = call.impl;
    if (!impl || !m)
        return nullptr;
    std::lock_guard lock(impl->mutex);
    if (m->pending == 0)
        return nullptr;
    if (--m->pending == 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m->fd, &count, sizeof count);
    }
    return new udev_device;
}

struct udev_device *udev_device_unref(struct udev_device *device)
{
    delete device;
    return nullptr;
}

struct udev_monitor *udev_monitor_unref(struct udev_monitor *m)
{
    if (!m)
        return nullptr;
    const DoubleCall call;
    if (HidapiDouble::Impl *impl = call.impl) {
        std::lock_guard lock(impl->mutex);
        impl->monitors.removeAll(m);
    }
    ::close(m->fd);
    delete m;
    return nullptr;
}

} // extern "C"
