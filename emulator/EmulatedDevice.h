#pragma once

#include "platform/HidDeviceInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class EmulatedHidBackend;

// One emulated HID device. It sees every report the program writes to it and
// answers with input reports through reply(). Subclasses implement a device
// protocol; the base class records the traffic and injects faults.
class EmulatedDevice : public QObject
{
    Q_OBJECT
public:
    explicit EmulatedDevice(const HidDeviceInfo &info, QObject *parent = nullptr);
    ~EmulatedDevice() override;

    HidDeviceInfo info() const { return m_info; }
    void setInfo(const HidDeviceInfo &info) { m_info = info; }
    // The report descriptor the backend hands out for this device (none by
    // default).
    QByteArray reportDescriptor() const { return m_descriptor; }
    void setReportDescriptor(const QByteArray &descriptor) { m_descriptor = descriptor; }
    bool isPlugged() const { return m_backend != nullptr; }

    // Every output and feature report the program wrote, in order (and
    // the count of state-changing requests below, which clearRecorded()
    // starts again too).
    QList<QByteArray> outputReports() const { return m_outputs; }
    QList<QByteArray> featureReports() const { return m_features; }
    void clearRecorded()
    {
        m_outputs.clear();
        m_features.clear();
        m_stateChanging = 0;
    }
    // Replies the device has sent (or tried to send) so far.
    int repliesSent() const { return m_replies; }

    // Sends an input report to the program (after the latency, subject to
    // the fault settings below).
    void reply(const QByteArray &report);

    // Fault injection.
    void setLatency(int ms) { m_latencyMs = ms; }
    // Drops the next `n` replies.
    void dropReplies(int n) { m_dropCount = n; }
    // Drops every reply while set.
    void setSilent(bool silent) { m_silent = silent; }
    // Flips the bits of byte `index` in the next `n` replies.
    void corruptReplies(int n, int index = 2) { m_corruptCount = n; m_corruptIndex = index; }
    // Makes every write fail (as a device with a broken pipe would).
    void setWritesFail(bool fail) { m_writesFail = fail; }
    // Unplugs the device after it has received `n` more output reports.
    void unplugAfterWrites(int n) { m_unplugAfter = n; }

    // One fault at one step, for the fault-matrix tests. Steps count from 1:
    // reply faults by the replies the device sends from now on, output
    // faults by the output reports it receives from now on.
    enum class ReplyFault {
        Drop,      // the reply is lost
        Duplicate, // the reply is sent twice
        Short,     // the reply is cut after `param` bytes
        Late,      // the reply is sent `param` ms late
        Corrupt,   // the bits of byte `param` are flipped
        Mutate,    // the reply is replaced by mutate(reply)
    };
    void injectReplyFault(int step, ReplyFault fault, int param = 0,
                          std::function<QByteArray(const QByteArray &)> mutate = {});
    enum class OutputFault {
        Silent,  // no reply to this report or any later one
        Unplug,  // unplugged on receiving this report
        Fails,   // the write fails; the device never sees the report
        Corrupt, // the bits of byte `param` of the report are flipped on the way
    };
    void injectOutputFault(int step, OutputFault fault, int param = 0);
    // Forgets the faults not yet reached and ends a silence.
    void clearFaults()
    {
        m_replyFault.reset();
        m_outputFault.reset();
        m_requestFaults.clear();
        m_silent = false;
    }

    // Faults by kind of request, for the journeys: the next `count` requests
    // of `kind` (as the device's own protocol names them, requestKind(); for
    // the header controllers the header's command) meet `fault`. `anyKind`
    // stands for every request the device's protocol knows. Faults of
    // several kinds may wait at once; a request takes the fault of its own
    // kind before one set for any kind.
    enum class RequestFault {
        Refuse, // answered as the device answers what it does not carry out (`lateMs` later, or, taken as a
                // feature report, readable `lateMs` later); nothing changes
        Silent, // never taken: nothing changes, nothing is answered
        Late,   // carried out, its answers sent (or, taken as a feature report, readable) `lateMs` later
        Unplug, // the device leaves the bus as the request arrives; nothing changes
    };
    static constexpr quint32 anyKind = 0xFFFFFFFF;
    void failRequests(quint32 kind, int count, RequestFault fault, int lateMs = 0);
    // The same after the faults already waiting for `kind`: the request
    // after those meets this one.
    void thenFailRequests(quint32 kind, int count, RequestFault fault, int lateMs = 0);
    // The sendings of one request: the next request of `kind` and each
    // sending of it again (the very same report), at most `count` in all,
    // meet `fault`, the first `lateMs` late, each later one `laterMs` late;
    // a request of `kind` that is another report ends them (the program
    // has moved on from that one). Replaces the faults waiting for `kind`.
    void failSendings(quint32 kind, int count, RequestFault fault, int lateMs, int laterMs);
    // Requests of `kind` still to meet their fault.
    int requestFaultsLeft(quint32 kind) const;
    // Requests the program sent that change what the device holds (writes,
    // erases, settings; not reads, queries or the key-report switch), as the
    // device's protocol names them (changesState()), counted as they
    // arrive, whatever fault they meet.
    int stateChangingRequests() const { return m_stateChanging; }
    // Requests that met a Refuse fault the device's protocol cannot refuse
    // (its emulator gives no refuseRequest()): a journey asking for it is
    // wrong, and says so.
    int unrefusable() const { return m_unrefusable; }

    // Optional hook for tests that need no subclass.
    std::function<void(const QByteArray &)> onOutput;

    // A device behind another one (a keyboard or mouse behind its adapter):
    // the outer device hands it the reports meant for it, and its replies
    // go out through `through` (the outer device's reply) instead of the
    // backend.
    void relayOutput(const QByteArray &report) { handleOutputReport(report); }
    void setReplyThrough(std::function<void(const QByteArray &)> through) { m_through = std::move(through); }

    // A device that takes its commands as feature reports: each feature
    // write counts as an output report (outputReports(), the output faults)
    // and each feature read that answers as a reply (repliesSent(), the
    // reply faults). A reply made late or sent twice is what the next read
    // gets in place of its own answer, as a device's feature buffer would.
    void setFeatureTraffic(bool on) { m_featureTraffic = on; }
    bool featureTraffic() const { return m_featureTraffic; }

protected:
    // Protocol hooks: the default answers nothing.
    virtual void handleOutputReport(const QByteArray &report);
    virtual void handleSetFeature(const QByteArray &report);
    virtual std::optional<QByteArray> handleGetFeature(quint8 reportId, int length);
    // The kind of a request the program wrote (none: not a request the
    // request faults count); the default knows no kinds.
    virtual std::optional<quint32> requestKind(const QByteArray &report) const;
    // Whether a request of `kind` (requestKind()) changes what the device
    // holds; the default knows none.
    virtual bool changesState(quint32 kind) const;
    // The same for one request as it arrived, for a protocol whose kind
    // alone does not tell (one command number meaning a read in one packet
    // kind and a write in another); the default asks changesState(kind).
    virtual bool requestChangesState(const QByteArray &report, quint32 kind) const;
    // Answers `report` as the device answers a request it does not carry
    // out, changing nothing; false when the protocol has no such answer.
    virtual bool refuseRequest(const QByteArray &report);
    // The device gets power: plugged (again) into the bus. What it keeps
    // only while powered is lost here; the default keeps everything.
    virtual void poweredUp() {}
    // Leaves the bus now and comes back `afterMs` later as `info` (a device
    // that restarts into another mode); nothing when it is not plugged.
    void reenumerate(const HidDeviceInfo &info, int afterMs);

private:
    friend class EmulatedHidBackend;
    bool receiveOutput(const QByteArray &report);
    // The output faults applied to one incoming report: the report as the
    // device sees it, or nothing when it never arrives.
    std::optional<QByteArray> passOutputFaults(const QByteArray &incoming);
    std::optional<QByteArray> passReplyFaults(const QByteArray &answer);
    bool receiveSetFeature(const QByteArray &report);
    // Hands one received report to `handle`, after the request fault its
    // kind meets, if any.
    void takeRequest(const QByteArray &report, const std::function<void(const QByteArray &)> &handle);
    std::optional<QByteArray> receiveGetFeature(quint8 reportId, int length);

    HidDeviceInfo m_info;
    QByteArray m_descriptor;
    std::function<void(const QByteArray &)> m_through;
    EmulatedHidBackend *m_backend = nullptr;
    QList<QByteArray> m_outputs;
    QList<QByteArray> m_features;
    int m_latencyMs = 0;
    int m_dropCount = 0;
    bool m_silent = false;
    int m_corruptCount = 0;
    int m_corruptIndex = 2;
    bool m_writesFail = false;
    int m_unplugAfter = -1;
    int m_replies = 0;
    int m_stateChanging = 0;
    struct PendingReplyFault {
        int step = 0;
        ReplyFault fault = ReplyFault::Drop;
        int param = 0;
        std::function<QByteArray(const QByteArray &)> mutate;
    };
    std::optional<PendingReplyFault> m_replyFault;
    struct PendingOutputFault {
        int step = 0;
        OutputFault fault = OutputFault::Silent;
        int param = 0;
    };
    std::optional<PendingOutputFault> m_outputFault;
    bool m_featureTraffic = false;
    struct PendingRequestFault {
        quint32 kind = 0;
        int count = 0;
        RequestFault fault = RequestFault::Silent;
        int lateMs = 0;
        // failSendings(): the report whose sendings meet it (empty until
        // the first arrives), and the lateness of the sendings after it.
        bool sendingsOnly = false;
        QByteArray sending;
        int laterMs = 0;
    };
    QList<PendingRequestFault> m_requestFaults;
    int m_unrefusable = 0;
    std::optional<QByteArray> m_staleFeature;
    // How much later than the latency the feature write being taken is
    // answered (its Late fault), for the read of that exchange.
    int m_lateFeatureMs = 0;
};
