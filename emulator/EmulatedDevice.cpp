/*
 * Carries reports between the host side and a device's virtual handlers and applies injected
 * faults on the way. An output report passes the output faults, is recorded, and goes through
 * takeRequest, which may hold it back by request kind, to handleOutputReport. Handlers answer
 * through reply(), where the reply faults act. Set-feature reports follow the same path but meet
 * output faults only while m_featureTraffic is set, and the host fetches their answers through
 * receiveGetFeature.
 */
#include "emulator/EmulatedDevice.h"

#include "emulator/EmulatedHidBackend.h"
#include "platform/Scheduler.h"

#include <QDebug>
#include <QPointer>
#include <utility>

EmulatedDevice::EmulatedDevice(const HidDeviceInfo &info, QObject *parent) : QObject(parent), m_info(info) {}

// The derived part is already destroyed here, so a virtual call made during unplug reaches this
// class's versions.
EmulatedDevice::~EmulatedDevice()
{
    if (m_backend)
        m_backend->unplug(this);
}

void EmulatedDevice::injectReplyFault(int step, ReplyFault fault, int param,
                                      std::function<QByteArray(const QByteArray &)> mutate)
{
    // One reply fault can be pending; a new one replaces it. Step 1 hits the next reply, and a
    // step of 0 or less does not fire.
    m_replyFault = PendingReplyFault{step, fault, param, std::move(mutate)};
}

void EmulatedDevice::injectOutputFault(int step, OutputFault fault, int param)
{
    m_outputFault = PendingOutputFault{step, fault, param};
}

void EmulatedDevice::reply(const QByteArray &report)
{
    // The direct route comes before the counters and faults, so replies sent this way are neither
    // counted nor altered.
    if (m_through && !m_silent) {
        m_through(report);
        return;
    }
    if (!m_backend || m_silent)
        return;
    ++m_replies;
    // A dropped reply still counts in m_replies but does not advance the step of a pending reply
    // fault.
    if (m_dropCount > 0) {
        --m_dropCount;
        return;
    }
    QByteArray data = report;
    if (m_corruptCount > 0) {
        --m_corruptCount;
        // Inverting all bits guarantees a different value: 0x0F becomes 0xF0.
        if (m_corruptIndex >= 0 && m_corruptIndex < data.size())
            data[m_corruptIndex] = char(~quint8(data[m_corruptIndex]));
    }
    int latency = m_latencyMs;
    bool twice = false;
    // With step 3, two replies pass and the third meets the fault.
    if (m_replyFault && --m_replyFault->step == 0) {
        const PendingReplyFault f = *m_replyFault;
        // The fault is copied and cleared before it runs, so a fault injected from inside the
        // mutate callback is not wiped.
        m_replyFault.reset();
        switch (f.fault) {
        case ReplyFault::Drop:
            return;
        case ReplyFault::Duplicate:
            twice = true;
            break;
        case ReplyFault::Short:
            data.truncate(f.param);
            break;
        case ReplyFault::Late:
            latency += f.param;
            break;
        case ReplyFault::Corrupt:
            if (f.param >= 0 && f.param < data.size())
                data[f.param] = char(~quint8(data[f.param]));
            break;
        case ReplyFault::Mutate:
            if (f.mutate)
                data = f.mutate(data);
            break;
        }
    }
    m_backend->deliverInput(this, data, latency);
    // m_backend is tested again because it may have changed during the first delivery.
    if (twice && m_backend)
        m_backend->deliverInput(this, data, latency);
}

void EmulatedDevice::failRequests(quint32 kind, int count, RequestFault fault, int lateMs)
{
    // Replaces whatever was queued for this kind, so a count of 0 simply clears it.
    m_requestFaults.removeIf([kind](const PendingRequestFault &f) { return f.kind == kind; });
    if (count > 0)
        m_requestFaults.append({.kind = kind, .count = count, .fault = fault, .lateMs = lateMs, .sendingsOnly = false,
                                .sending = {}, .laterMs = 0});
}

void EmulatedDevice::thenFailRequests(quint32 kind, int count, RequestFault fault, int lateMs)
{
    // Appends without clearing: two Silent faults followed by one Refuse here leave two requests
    // unanswered and refuse the third.
    if (count > 0)
        m_requestFaults.append({.kind = kind, .count = count, .fault = fault, .lateMs = lateMs, .sendingsOnly = false,
                                .sending = {}, .laterMs = 0});
}

// The fault sticks to one request and its identical resends: the first sending is delayed by
// lateMs, later ones by laterMs.
void EmulatedDevice::failSendings(quint32 kind, int count, RequestFault fault, int lateMs, int laterMs)
{
    m_requestFaults.removeIf([kind](const PendingRequestFault &f) { return f.kind == kind; });
    if (count > 0)
        m_requestFaults.append({.kind = kind, .count = count, .fault = fault, .lateMs = lateMs, .sendingsOnly = true,
                                .sending = {}, .laterMs = laterMs});
}

int EmulatedDevice::requestFaultsLeft(quint32 kind) const
{
    // Reports the first queued entry of the kind, not the sum over its entries.
    for (const PendingRequestFault &f : m_requestFaults)
        if (f.kind == kind)
            return f.count;
    return 0;
}

// Without a kind from a subclass, takeRequest passes each request straight to its handler,
// whatever request faults are queued.
std::optional<quint32> EmulatedDevice::requestKind(const QByteArray &) const { return std::nullopt; }
bool EmulatedDevice::refuseRequest(const QByteArray &) { return false; }
bool EmulatedDevice::changesState(quint32) const { return false; }
bool EmulatedDevice::requestChangesState(const QByteArray &, quint32 kind) const { return changesState(kind); }

void EmulatedDevice::takeRequest(const QByteArray &report, const std::function<void(const QByteArray &)> &handle)
{
    const std::optional<quint32> kind = requestKind(report);
    // Counted before the fault is chosen, so a request that is then silenced or refused is
    // included.
    if (kind && requestChangesState(report, *kind))
        ++m_stateChanging;
    // Another request of the kind whose sendings meet a fault: those are over.
    if (kind)
        m_requestFaults.removeIf([&](const PendingRequestFault &f) {
            return f.sendingsOnly && f.kind == *kind && !f.sending.isEmpty() && f.sending != report;
        });
    qsizetype at = -1;
    if (kind && !m_requestFaults.isEmpty()) {
        // An entry for the exact kind wins over an anyKind entry, even one queued earlier.
        for (qsizetype i = 0; i < m_requestFaults.size() && at < 0; ++i)
            if (m_requestFaults[i].kind == *kind)
                at = i;
        for (qsizetype i = 0; i < m_requestFaults.size() && at < 0; ++i)
            if (m_requestFaults[i].kind == anyKind)
                at = i;
    }
    if (at < 0) {
        handle(report);
        return;
    }
    // Works on a copy, because the entry may be removed below before its values are used.
    PendingRequestFault f = m_requestFaults[at];
    if (f.sendingsOnly) {
        // The first report is stored in the queued entry so that later ones can be recognised,
        // while the changed delay applies to this copy alone.
        if (f.sending.isEmpty())
            m_requestFaults[at].sending = report;
        else
            f.lateMs = f.laterMs;
    }
    // Removing a used-up entry lets the next one queued for the kind take over.
    if (--m_requestFaults[at].count == 0)
        m_requestFaults.removeAt(at);
    switch (f.fault) {
    case RequestFault::Refuse: {
        const int before = m_latencyMs;
        // The latency is raised just for this call, so it reaches replies sent before
        // refuseRequest returns; m_lateFeatureMs passes the delay on for feature answers.
        m_latencyMs += f.lateMs;
        const bool refused = refuseRequest(report);
        m_latencyMs = before;
        m_lateFeatureMs = f.lateMs;
        // If the subclass cannot refuse, the request is not handled either; the counter and the
        // warning make that visible.
        if (!refused) {
            ++m_unrefusable;
            qWarning().noquote() << "emulated device cannot refuse request kind" << *kind;
        }
        return;
    }
    case RequestFault::Silent:
        return;
    case RequestFault::Late: {
        const int before = m_latencyMs;
        m_latencyMs += f.lateMs;
        // The request takes effect at once; the added latency delays just the answer.
        handle(report);
        m_latencyMs = before;
        m_lateFeatureMs = f.lateMs;
        return;
    }
    case RequestFault::Unplug:
        if (m_backend)
            m_backend->unplug(this);
        return;
    }
}

void EmulatedDevice::handleOutputReport(const QByteArray &) {}
void EmulatedDevice::handleSetFeature(const QByteArray &) {}
std::optional<QByteArray> EmulatedDevice::handleGetFeature(quint8, int) { return std::nullopt; }

std::optional<QByteArray> EmulatedDevice::passOutputFaults(const QByteArray &incoming)
{
    QByteArray report = incoming;
    if (m_outputFault && --m_outputFault->step == 0) {
        const PendingOutputFault f = *m_outputFault;
        m_outputFault.reset();
        switch (f.fault) {
        case OutputFault::Silent:
            // The report still goes on to the handler, so the device acts on it but sends no
            // answer, now or for later requests while m_silent is set.
            m_silent = true;
            break;
        case OutputFault::Unplug:
            if (m_backend)
                m_backend->unplug(this);
            // An empty result makes the caller report a failed write, and the report is not
            // recorded.
            return std::nullopt;
        case OutputFault::Fails:
            return std::nullopt;
        case OutputFault::Corrupt:
            if (f.param >= 0 && f.param < report.size())
                report[f.param] = char(~quint8(report[f.param]));
            break;
        }
    }
    return report;
}

bool EmulatedDevice::receiveOutput(const QByteArray &incoming)
{
    if (m_writesFail)
        return false;
    const auto passed = passOutputFaults(incoming);
    if (!passed)
        return false;
    const QByteArray report = *passed;
    // Recorded after the faults, so the list shows what the device received, including a corrupted
    // byte.
    m_outputs.append(report);
    if (onOutput)
        onOutput(report);
    takeRequest(report, [this](const QByteArray &r) { handleOutputReport(r); });
    // Counts after the report was handled: a value of 1 lets the next report act and answer before
    // the unplug.
    if (m_unplugAfter > 0 && --m_unplugAfter == 0 && m_backend) {
        m_unplugAfter = -1;
        m_backend->unplug(this);
    }
    return true;
}

bool EmulatedDevice::receiveSetFeature(const QByteArray &incoming)
{
    if (m_writesFail)
        return false;
    QByteArray report = incoming;
    // Cleared first so that a delay from an earlier request does not carry over to this one.
    m_lateFeatureMs = 0;
    if (m_featureTraffic) {
        const auto passed = passOutputFaults(incoming);
        if (!passed)
            return false;
        report = *passed;
        m_outputs.append(report);
        if (onOutput)
            onOutput(report);
    }
    // Without feature traffic, output faults are skipped and the report is kept in this list
    // alone.
    m_features.append(report);
    takeRequest(report, [this](const QByteArray &r) { handleSetFeature(r); });
    if (m_featureTraffic && m_unplugAfter > 0 && --m_unplugAfter == 0 && m_backend) {
        m_unplugAfter = -1;
        m_backend->unplug(this);
    }
    return true;
}

// The counterpart of reply() for answers the host fetches. There is no delivery to delay, so a
// late answer is held for a later read.
std::optional<QByteArray> EmulatedDevice::passReplyFaults(const QByteArray &answer)
{
    ++m_replies;
    if (m_dropCount > 0) {
        --m_dropCount;
        return std::nullopt;
    }
    QByteArray data = answer;
    if (m_replyFault && --m_replyFault->step == 0) {
        const PendingReplyFault f = *m_replyFault;
        m_replyFault.reset();
        switch (f.fault) {
        case ReplyFault::Drop:
            return std::nullopt;
        case ReplyFault::Duplicate:
            // This read returns the answer and the next one returns it again.
            m_staleFeature = data;
            break;
        case ReplyFault::Short:
            data.truncate(f.param);
            break;
        case ReplyFault::Late:
            // This read gets nothing, and the next one gets this answer.
            m_staleFeature = data;
            return std::nullopt;
        case ReplyFault::Corrupt:
            if (f.param >= 0 && f.param < data.size())
                data[f.param] = char(~quint8(data[f.param]));
            break;
        case ReplyFault::Mutate:
            if (f.mutate)
                data = f.mutate(data);
            break;
        }
    }
    return data;
}

std::optional<QByteArray> EmulatedDevice::receiveGetFeature(quint8 reportId, int length)
{
    if (m_writesFail || m_silent)
        return std::nullopt;
    if (!m_featureTraffic)
        return handleGetFeature(reportId, length);
    // A stale answer (late or repeated) is read in place of the device's
    // own, which is lost.
    const auto own = handleGetFeature(reportId, length);
    // The handler has already run, so its side effects happen even when a stale answer is
    // returned. That answer skips the reply faults and does not advance their step.
    if (m_staleFeature)
        return std::exchange(m_staleFeature, std::nullopt);
    if (!own)
        return std::nullopt;
    return passReplyFaults(*own);
}

void EmulatedDevice::reenumerate(const HidDeviceInfo &info, int afterMs)
{
    // Kept in a local because unplugging may change m_backend, and the bus is still needed below.
    EmulatedHidBackend *backend = m_backend;
    if (!backend)
        return;
    backend->unplug(this);
    // Either object may be destroyed before the delay ends; the guarded pointers then read as null
    // and the callback does nothing.
    QPointer<EmulatedDevice> self(this);
    QPointer<EmulatedHidBackend> bus(backend);
    backend->scheduler()->schedule(afterMs, [self, bus, info] {
        if (!self || !bus || self->isPlugged())
            return;
        // The new identity must be in place before plugging, so that the bus sees it from the
        // start.
        self->m_info = info;
        bus->plug(self.data());
    });
}
