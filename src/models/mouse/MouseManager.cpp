/*
 * Sends requests to mice over HID and turns their reports into completions and signals. A request
 * goes into one queue bound to the mouse addressed when it was made; pump takes one at a time,
 * waits for a turn on that device's line and sends it. handleInputReport matches a report by its
 * four header bytes, finish then ends the request and starts the next, and announce emits signals
 * for solicited and unsolicited reports alike. The typed reads and writes sit on this queue. While
 * isNeedSync is set, values the mouse holds are also copied into the current profile.
 */
#include "models/mouse/MouseManager.h"

#include "models/mouse/MouseDataManager.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "platform/Logging.h"

#include <QStringDecoder>

namespace {

using namespace MousePacket;

// Low byte first: the bytes 20 03 give 0x0320, that is 800. The quint8 casts keep a byte above
// 0x7F from being sign-extended. There is no bounds check, so callers must know that p holds more
// than at + 1 bytes.
quint16 mouseLe16(const QByteArray &p, int at) { return quint16(quint8(p[at]) | quint8(p[at + 1]) << 8); }

// High byte first: 12 34 56 78 gives 0x12345678. Each byte is widened to quint32 before its shift,
// so a top byte above 0x7F cannot run into the sign bit of an int.
quint32 mouseBe32(const QByteArray &p, int at)
{
    return quint32(quint8(p[at])) << 24 | quint32(quint8(p[at + 1])) << 16 | quint32(quint8(p[at + 2])) << 8
        | quint32(quint8(p[at + 3]));
}

// Byte 14 is read unchecked, which is why the callers ask for at least 15 payload bytes.
QString mouseVersionOf(const QByteArray &p) { return mouseVersionText(quint8(p[8]), quint8(p[14])); }

// Byte 0 is the highest level and byte 1 the current one; six low-first values follow from byte 4,
// so the last byte read is 15 and the payload must hold at least 16.
DPIConfig mouseDpiOf(const QByteArray &p)
{
    DPIConfig c;
    c.maxLevel = quint8(p[0]);
    c.currentIndex = quint8(p[1]);
    for (int i = 0; i < 6; ++i)
        c.dpiValues.append(mouseLe16(p, 4 + 2 * i));
    return c;
}

MouseManager::ReportRates mouseRatesOf(const QByteArray &p)
{
    MouseManager::ReportRates r;
    r.count = quint8(p[0]);
    r.current = quint8(p[1]);
    // The count comes from the mouse, so the payload size also bounds the loop: a 16-byte payload
    // yields six rates at most (i = 5 needs byte 15). The list can therefore be shorter than
    // r.count.
    for (int i = 0; i < r.count && 5 + 2 * i < p.size(); ++i)
        r.rates.append(mouseLe16(p, 4 + 2 * i));
    return r;
}

// Decodes big-endian UTF-16 bytes; nothing when they are not valid.
std::optional<QString> mouseUtf16Be(const QByteArray &bytes)
{
    // Stateless makes each call stand alone, so an incomplete unit at the end is not carried over
    // into a later decode.
    QStringDecoder d(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    const QString s = d.decode(bytes);
    if (d.hasError())
        return std::nullopt;
    return s;
}

// The six replies the first-byte rule applies to: (group, command) of kind 1.
bool mouseFirstByteRuled(quint8 group, quint8 command)
{
    return (group == 4 && command == 0x04) || (group == 1 && command == 0x02) || (group == 6 && command == 0x14)
        || (group == 6 && command == 0x0F) || (group == 6 && command == 0x1C) || (group == 6 && command == 0x27);
}

} // namespace

MouseManager &MouseManager::shared()
{
    // Created on first use and never deleted, so it stays valid while other static objects are
    // being destroyed, and its destructor does not run at exit.
    static MouseManager *instance = new MouseManager();
    return *instance;
}

MouseManager::MouseManager(QObject *parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    // The debt has to be recorded before finish, which moves the request out and empties
    // m_inFlight. Only a single-packet write leaves one; a paced run awaits no answer at all.
    m_timeout.setCallback([this] {
        // A write's answer may still come: it answers nothing else. (A read
        // left unanswered is read again as it was; the mouse answers
        // nothing to what it refuses, so no read is owed.)
        if (m_inFlight && m_inFlight->paced.isEmpty() && m_inFlight->to
            && m_inFlight->answer.access == MousePacket::writeAnswer)
            oweLateAnswer(*m_inFlight);
        finish(std::unexpected(noAnswerText()));
    });
    m_pacing.setSingleShot(true);
}

// Requests still queued or in flight end here without their completion being called; only the turn
// on the line is handed back.
MouseManager::~MouseManager()
{
    // The line goes on without the request this manager had on it.
    if (m_inFlight && m_inFlight->line)
        m_inFlight->line->end(m_inFlight->turn);
}

// Binds the manager to a hub: reports arrive through the registered handler and removals through
// the signal. Passing null only drops the old connections and the pointer, after which hub() falls
// back to the shared hub.
void MouseManager::attach(DeviceHub *hub)
{
    if (m_hub)
        disconnect(m_hub, nullptr, this, nullptr);
    m_hub = hub;
    if (!hub)
        return;
    hub->registerDataManager(DataManagerFamily::Mouse, [this](const QByteArray &r) { handleInputReport(r); });
    // A removal ends the requests whose mouse has gone.
    connect(hub, &DeviceHub::USBDisConnect, this, [this] { failGone(); });
}

DeviceHub *MouseManager::hub() const { return m_hub ? m_hub.data() : DeviceHub::shared(); }

// The mouse a new request is bound to. An addressing() call in progress takes precedence;
// otherwise it is the one in the hub's slot, which can be null.
std::shared_ptr<MouseDevice> MouseManager::addressed() const
{
    if (m_addressing)
        return m_addressing;
    DeviceHub *h = hub();
    return h ? h->connectedMouseDevice : nullptr;
}

// Makes requests asked inside f go to the given mouse. It holds only while f runs, but that is
// enough, as a request stores its target when it is queued. The earlier target is put back
// afterwards, so calls can nest. A null mouse means the hub's own one is addressed.
void MouseManager::addressing(const std::shared_ptr<MouseDevice> &mouse, const std::function<void()> &f)
{
    const std::shared_ptr<MouseDevice> before = std::exchange(m_addressing, mouse);
    f();
    m_addressing = before;
}

namespace {
constexpr quint16 kMouseReceiverPid = 0x5206;
} // namespace

// A mouse counts as wireless when it has the receiver's product id or when a MouseAdapter entry of
// the carousel points at this very object. A null mouse counts as USB.
ConnectionType MouseManager::connectionOf(const MouseDevice *mouse)
{
    if (!mouse)
        return ConnectionType::usb;
    if (mouse->deviceInfo().productId == kMouseReceiverPid)
        return ConnectionType::wireless;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (e.device == DeviceType::MouseAdapter && e.connectedMouseDevice.data() == mouse)
            return ConnectionType::wireless;
    return ConnectionType::usb;
}

// Finds the live object for a device id: the hub's slot first, then the carousel entries. Id 0
// stands for no device, and an object already marked removed is passed over, so a result is
// present at the time of the call.
std::shared_ptr<MouseDevice> MouseManager::mouseObjectOf(qint32 id) const
{
    DeviceHub *h = hub();
    if (!h || id == 0)
        return nullptr;
    if (h->connectedMouseDevice && h->connectedMouseDevice->deviceId() == id && !h->connectedMouseDevice->isRemoved())
        return h->connectedMouseDevice;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (auto o = h->entryObjectAs<MouseDevice>(e.connectedMouseDevice.data());
            o && o->deviceId() == id && !o->isRemoved())
            return o;
    return nullptr;
}

// The receiver that receiver requests go to. An addressed mouse that is itself wireless wins, so
// wrapping a call in addressing() picks one receiver where several are plugged in; otherwise the
// first live MouseAdapter entry is taken.
std::shared_ptr<MouseDevice> MouseManager::receiverObject() const
{
    if (auto a = addressed(); a && !a->isRemoved() && connectionOf(a.get()) == ConnectionType::wireless)
        return a;
    DeviceHub *h = hub();
    if (!h)
        return nullptr;
    // From the receiver's carousel entry; null once it has gone.
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (e.device == DeviceType::MouseAdapter)
            if (auto o = h->entryObjectAs<MouseDevice>(e.connectedMouseDevice.data()); o && !o->isRemoved())
                return o;
    return nullptr;
}

// The receiver that sent the report now being handled. Null when the report has no known source or
// came from a wired mouse.
std::shared_ptr<MouseDevice> MouseManager::receiverOfSource() const
{
    DeviceHub *h = hub();
    auto o = h ? mouseObjectOf(h->currentReportSource()) : nullptr;
    return o && connectionOf(o.get()) == ConnectionType::wireless ? o : nullptr;
}

bool MouseManager::hasMouse() const
{
    const std::shared_ptr<MouseDevice> m = addressed();
    return m && !m->isRemoved();
}

// --- The queue -------------------------------------------------------------------

MouseManager::Answer MouseManager::answerFor(const QByteArray &packet, int minPayload)
{
    Answer a;
    if (packet.size() >= 4) {
        a.kind = quint8(packet[0]) & 0x1F;
        a.group = quint8(packet[1]);
        a.command = quint8(packet[2]);
        a.access = quint8(packet[3]) | 0x10;
    }
    a.minPayload = minPayload;
    return a;
}

namespace {

// A write the mouse took changes the profile the mouse holds. While the
// pages edit the mouse itself, the in-memory profile is the mouse's: it is
// what the profile list files when another profile is applied, so each
// change the mouse took goes into it then, whatever page asked or is shown.
template <typename T>
MouseManager::Done<T> mouseKeptInProfile(MouseManager::Done<T> done, std::function<void(MouseSlotConfig &)> change,
                                         std::function<bool(const T &)> taken = {})
{
    return [done = std::move(done), change = std::move(change), taken](const MouseManager::Result<T> &r) {
        // The profile changes before the completion runs, so the completion already sees the new
        // value. Without a taken test, an answer of whatever content counts as accepted.
        if (r && (!taken || taken(*r)) && KSaveKeyData::shared().isNeedSync)
            change(currentMouseSlotConfig());
        if (done)
            done(r);
    };
}

// A write the builder refuses (a value out of range) ends at once, refused;
// true then.
template <typename T>
bool mouseRefusedUnbuilt(const std::optional<QByteArray> &packet, const MouseManager::Done<T> &done)
{
    if (packet)
        return false;
    debugLog() << "Mouse request refused: a value out of range";
    if (done)
        done(std::unexpected(MouseManager::refusedText()));
    return true;
}

// A setting read from the mouse while the pages edit its own profile: the
// profile takes what the mouse holds (what the list files for it).
template <typename T>
MouseManager::Done<T> mouseReadIntoProfile(MouseManager::Done<T> done, std::function<void(MouseSlotConfig &, const T &)> keep)
{
    return [done = std::move(done), keep = std::move(keep)](const MouseManager::Result<T> &r) {
        if (r && KSaveKeyData::shared().isNeedSync)
            keep(currentMouseSlotConfig(), *r);
        if (done)
            done(r);
    };
}

} // namespace

// Queues one packet with the answer it waits for. The completion can run before this returns, for
// instance when no mouse is there, so callers must have their state ready first. Inside
// firstInLine the request goes ahead of those waiting, but not ahead of one already in flight.
void MouseManager::request(const QByteArray &packet, Answer answer, Done<QByteArray> done)
{
    Pending p{packet, answer, std::move(done)};
    p.to = addressed();
    if (m_firstInLine)
        m_queue.push_front(std::move(p));
    else
        m_queue.push_back(std::move(p));
    pump();
}

// Queues a step that sends nothing and runs once the requests queued before it have ended. The
// result is ignored, so then also runs when failAll or failGone ends the step. With nothing
// waiting or in flight it runs at once.
void MouseManager::afterRequests(std::function<void()> then)
{
    Pending p;
    p.barrier = true;
    p.to = addressed();
    p.done = [then = std::move(then)](const Result<QByteArray> &) {
        if (then)
            then();
    };
    m_queue.push_back(std::move(p));
    pump();
}

// Requests made through request() inside f go to the front of the queue. Each is pushed to the
// front separately, so of two that both have to wait, the later one is sent first.
void MouseManager::firstInLine(const std::function<void()> &f)
{
    const bool before = std::exchange(m_firstInLine, true);
    f();
    m_firstInLine = before;
}

// Like request, but bound to the receiver rather than the addressed mouse. It joins the back of
// the queue even inside firstInLine.
void MouseManager::requestOfReceiver(const QByteArray &packet, Answer answer, Done<QByteArray> done)
{
    Pending p{packet, answer, std::move(done)};
    p.to = receiverObject();
    m_queue.push_back(std::move(p));
    pump();
}

// For the follow-up steps of a multi-packet exchange. Called from a completion, when nothing is in
// flight, it makes the next step start before anything that was waiting. The device line has
// already been given back by then, so another family's request can still come in between.
void MouseManager::requestNext(const QByteArray &packet, Answer answer, Done<QByteArray> done)
{
    Pending p{packet, answer, std::move(done)};
    p.to = addressed();
    m_queue.push_front(std::move(p));
    pump();
}

// Sends a run of packets at a fixed distance without waiting for answers; done gets an empty array
// once the run is over. A filled paced list is also what tells a run from a single-packet request,
// so packets must hold at least one entry.
void MouseManager::sendPaced(const QList<QByteArray> &packets, int gapMs, Done<QByteArray> done)
{
    Pending p;
    p.paced = packets;
    p.gapMs = gapMs;
    p.done = std::move(done);
    p.to = addressed();
    m_queue.push_back(std::move(p));
    pump();
}

// Builds the packet first. A value the builder refuses ends the request here, before it is queued,
// and nothing reaches the mouse.
void MouseManager::request(const RequestType &type, Answer answer, Done<QByteArray> done)
{
    const auto packet = buildMouseRequest(type);
    if (!packet) {
        debugLog() << "Mouse request refused: a value out of range";
        if (done)
            done(std::unexpected(refusedText()));
        return;
    }
    if (type.kind == RequestType::Kind::mouseDpiConfig) {
        const qint64 level = type.b;
        done = mouseKeptInProfile<QByteArray>(std::move(done),
                                              [level](MouseSlotConfig &c) { c.mouseReportRateLevel = level; });
    }
    request(*packet, answer, std::move(done));
}

// Starts the next request if none is in flight. Barriers and requests without a live mouse end
// inside the loop. Their completions may queue more or even start a request, so m_inFlight and the
// queue are tested again on each round.
void MouseManager::pump()
{
    while (!m_inFlight && !m_queue.empty()) {
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        if (next.barrier) {
            // What it asks for goes to the mouse it was asked on.
            if (next.done)
                addressing(next.to, [&next] { next.done(QByteArray()); });
            continue;
        }
        if (!next.to || next.to->isRemoved()) {
            if (next.done)
                addressing(next.to, [&next] { next.done(std::unexpected(noMouseText())); });
            continue;
        }
        // It waits for its turn on its mouse's line (another family's
        // request to that device may be out), then goes out.
        DeviceHub *h = hub();
        const qint32 id = next.to->deviceId();
        // Without a hub the request gets a line of its own, so the steps below stay the same.
        next.line = h ? h->line(id) : std::make_shared<DeviceLine>(id);
        // The serial tells this request from a later one: by the time the turn comes, m_inFlight
        // can be empty or hold another request.
        next.serial = ++m_serials;
        const quint64 serial = next.serial;
        const std::shared_ptr<DeviceLine> line = next.line;
        // The request must be in m_inFlight before the line is asked. If the turn is granted
        // inside ask, the callback looks for it there and would otherwise hand the turn straight
        // back.
        m_inFlight = std::move(next);
        const QPointer<MouseManager> self(this);
        const DeviceLine::Turn turn = line->ask(DataManagerFamily::Mouse, [self, serial, line](DeviceLine::Turn t) {
            // The request ended while it waited, or the manager is gone. The turn is returned, or
            // the line would stay taken for everyone else.
            if (!self || !self->m_inFlight || self->m_inFlight->serial != serial)
                return line->end(t);
            self->m_inFlight->turn = t;
            self->sendInFlight();
        });
        // A request sent from inside ask may have failed and ended already, with another one in
        // its place. The turn is stored only while the same request is still in flight.
        if (m_inFlight && m_inFlight->serial == serial)
            m_inFlight->turn = turn;
    }
}

// Runs when the line grants the turn. From here on reports can answer the request, and the
// time-out starts only after the packet has gone out, so waiting for the line does not use it up.
void MouseManager::sendInFlight()
{
    if (!m_inFlight)
        return;
    m_inFlight->out = true;
    if (!m_inFlight->paced.isEmpty()) {
        m_pacedFrom = Scheduler::instance()->now();
        sendPacedPacket(0);
        return;
    }
    const std::shared_ptr<MouseDevice> to = m_inFlight->to;
    if (!to || to->isRemoved() || !to->send(m_inFlight->packet)) {
        finish(std::unexpected(noMouseText()));
        return;
    }
    m_timeout.start(answerTimeoutMs);
}

// Tells the line that an answer to a timed-out write may still arrive, so that it is not taken as
// the answer to a later, identical request. The debt lapses after lateAnswerMs, or earlier when
// the mouse answers a later request in order.
void MouseManager::oweLateAnswer(const Pending &p)
{
    if (!p.line || !p.to)
        return;
    // Debts of one device share a counter, and each matcher remembers its value from when it was
    // made. If two writes time out at count 0, the next answer in order raises it to 1 and neither
    // matcher fits any more.
    Owing &owing = m_owing[p.to->deviceId()];
    if (!owing.answered)
        owing.answered = std::make_shared<quint64>(0);
    // The line keeps what is owed only while someone holds it.
    owing.line = p.line;
    const std::shared_ptr<quint64> count = owing.answered;
    const quint64 before = *count;
    const Answer a = p.answer;
    DeviceHub *h = hub();
    const qint64 now = h ? h->scheduler()->now() : Scheduler::instance()->now();
    p.line->owe(
        [count, before, a](const QByteArray &r) {
            return *count == before && r.size() >= 4 && (quint8(r[0]) & 0x1F) == a.kind && quint8(r[1]) == a.group
                && quint8(r[2]) == a.command && quint8(r[3]) == a.access;
        },
        now + lateAnswerMs);
}

// Sends packet i and arms the timer for the next one; the call with i equal to the size ends the
// run. The first failed send ends it early, and the remaining packets are not sent.
void MouseManager::sendPacedPacket(qsizetype i)
{
    if (!m_inFlight || m_inFlight->paced.isEmpty())
        return;
    if (i == m_inFlight->paced.size()) {
        finish(QByteArray());
        return;
    }
    const std::shared_ptr<MouseDevice> &to = m_inFlight->to;
    if (!to || to->isRemoved() || !to->send(m_inFlight->paced[i])) {
        finish(std::unexpected(noMouseText()));
        return;
    }
    // Packet n is due n gaps after the first, so a late timer does not push
    // the later ones back; the run ends a gap after its last packet.
    Scheduler *s = Scheduler::instance();
    // With a gap of 20 ms and the first packet at time T, packet 2 is due at T + 40. If packet 1
    // only went out at T + 25, the timer is set to 15 ms. When the due time has passed, the wait
    // is 0.
    const qint64 due = m_pacedFrom + qint64(i + 1) * m_inFlight->gapMs;
    m_pacing.setCallback([this, i] { sendPacedPacket(i + 1); });
    m_pacing.start(int(std::max<qint64>(0, due - s->now())));
}

// The one place where an in-flight request ends, whether answered, timed out or failed. Does
// nothing when none is in flight.
void MouseManager::finish(const Result<QByteArray> &result)
{
    if (!m_inFlight)
        return;
    m_timeout.stop();
    m_pacing.stop();
    // The request is moved out and m_inFlight emptied before the line or the completion is called.
    // Either can lead back into this manager, and a request made by the completion can only start
    // when the place is free.
    Pending ended = std::move(*m_inFlight);
    m_inFlight.reset();
    // Its turn ends (or it leaves the line unstarted): whoever waits on
    // that device goes on.
    if (ended.line)
        ended.line->end(ended.turn);
    // What the completion asks for next goes to the same mouse.
    if (ended.done)
        addressing(ended.to, [&] { ended.done(result); });
    pump();
}

// Ends the requests whose mouse has gone, or that never had one, and leaves those for other mice
// in their order.
void MouseManager::failGone()
{
    const auto gone = [](const Pending &p) { return !p.to || p.to->isRemoved(); };
    // A mouse gone owes nothing any more.
    m_owing.removeIf([this](const auto &it) { return !mouseObjectOf(it.key()); });
    // Collected first and completed last: a completion may queue new requests, which would
    // invalidate the iterator of this walk.
    std::deque<Pending> ended;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (gone(*it)) {
            ended.push_back(std::move(*it));
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    // Done after the queue has been cleared of gone mice, because finish pumps the queue and would
    // otherwise work through those entries itself.
    if (m_inFlight && gone(*m_inFlight))
        finish(std::unexpected(noMouseText()));
    for (Pending &p : ended)
        if (p.done)
            p.done(std::unexpected(noMouseText()));
}

// Ends everything with the same reason. The queue is swapped out before finish is called, so its
// pump finds none of the old requests to send. Requests that completions make meanwhile go into
// the new queue and are not failed.
void MouseManager::failAll(const QString &reason)
{
    std::deque<Pending> waiting;
    waiting.swap(m_queue);
    finish(std::unexpected(reason));
    for (Pending &p : waiting)
        if (p.done)
            p.done(std::unexpected(reason));
}

// --- Answers ------------------------------------------------------------------------

bool MouseManager::dropByFirstByte(quint8 firstByte, ConnectionType link)
{
    return link != ConnectionType::usb && firstByte != kindMouse;
}

// Entry point for each report. The first four bytes are the header and the rest is payload;
// shorter reports are ignored. It may end the request in flight, and then passes the report to
// announce whether or not it answered anything.
void MouseManager::handleInputReport(const QByteArray &report)
{
    if (report.size() < 4)
        return;
    const quint8 first = quint8(report[0]);
    const quint8 kind = first & 0x1F;
    const quint8 group = quint8(report[1]);
    const quint8 command = quint8(report[2]);
    const quint8 access = quint8(report[3]);
    const QByteArray payload = report.mid(4);
    // The report's own mouse decides its rules; a report handed in without
    // its sender is taken as the addressed mouse's.
    const qint32 source = hub() ? hub()->currentReportSource() : 0;
    const std::shared_ptr<MouseDevice> sender = mouseObjectOf(source);
    const ConnectionType link = sender ? connectionOf(sender.get()) : connectionType();
    if (kind == kindMouse && mouseFirstByteRuled(group, command) && dropByFirstByte(first, link))
        return;
    // A report without a source id is charged to the mouse of the request in flight, so debts can
    // still be looked up for it. The value 0 means no device is known and skips that lookup.
    const qint32 from = source != 0 ? source : m_inFlight && m_inFlight->to ? m_inFlight->to->deviceId() : 0;
    bool answers = false;
    // A report that looks right but arrives before the packet went out cannot be its answer, and a
    // paced run takes no answers.
    if (m_inFlight && m_inFlight->out && m_inFlight->paced.isEmpty()) {
        const Answer &a = m_inFlight->answer;
        // Another mouse's report never answers this one's request.
        const bool fromAsked = source == 0 || !m_inFlight->to || m_inFlight->to->deviceId() == source;
        answers = fromAsked && a.kind == kind && a.group == group && a.command == command && a.access == access;
    }
    // Debts are checked before the match. Otherwise the late answer to a write that timed out
    // would end a newer write of the same command with the wrong result.
    if (DeviceHub *h = hub(); h && from != 0 && h->takeOwedAnswer(from, report)) {
        debugLog() << "Mouse answer after its request's time-out: taken for no other request";
    } else if (answers) {
        // Answered in order: what the mouse owed before this is not coming.
        if (const auto owing = m_owing.find(from); owing != m_owing.end()) {
            // The counter has to be raised before the entry is erased: the matchers held by the
            // line keep the counter alive and lapse through this change.
            ++*owing->answered;
            m_owing.erase(owing);
        }
        // Parsers index the payload without checks of their own; this test against minPayload is
        // what lets them.
        if (payload.size() < m_inFlight->answer.minPayload)
            finish(std::unexpected(shortAnswerText()));
        else
            finish(payload);
    }
    // Runs after finish, so a request's completion is called before the signal, and m_inFlight may
    // already hold the next request.
    announce(kind, group, command, access, payload);
}

// Decodes a report by kind, group and command and emits the matching signal. It needs no request,
// so changes reported by the mouse itself also reach listeners. Each branch checks its own length,
// since payloads reach this point unchecked.
void MouseManager::announce(quint8 kind, quint8 group, quint8 command, quint8 access, const QByteArray &p)
{
    const auto n = p.size();
    if (kind == kindReceiver && group == 2 && command == 0x03) {
        if (n >= 15)
            emit receiverVersionRead(mouseVersionOf(p));
        else
            debugLog() << "Invalid mouse version data length";
    } else if (kind == kindReceiver && group == 3 && command == 0x0A) {
        if (n == 0) {
            debugLog() << "Invalid activity status data";
            return;
        }
        const bool active = p[0] == 1;
        const std::shared_ptr<MouseDevice> receiver = noticeReceiver();
        // An activity answer of either value stops the silence timer from declaring the mouse
        // offline. Whether an inactive mouse goes offline is decided by the completion in
        // handleConnectionNotice.
        if (receiver)
            if (auto it = m_offlineChecks.find(receiver->deviceId()); it != m_offlineChecks.end())
                it->second->answered = true;
        emit activityRead(active);
        if (active)
            handleMouseOnline(receiver);
    } else if (kind == kindNotice && group == 0x0D) {
        debugLog() << "接收器handleMouseOnlineResponse = " + QString::number(command);
        if (command == 1)
            handleMouseOnline(noticeReceiver());
    } else if (kind == kindNotice && group == 0x0B) {
        handleConnectionNotice(noticeReceiver(), command);
    } else if (kind != kindMouse) {
        return;
    } else if (group == 4 && command == 0x04) {
        if (n >= 15)
            emit mouseVersionRead(mouseVersionOf(p));
        else
            debugLog() << "Invalid mouse version data length";
    } else if (group == 1 && command == 0x02 && n >= 8) {
        // Status 1 is low and 2 is critical; other values are reported as normal.
        const quint8 s = quint8(p[4]);
        emit batteryRead({mouseLe16(p, 0), mouseLe16(p, 2),
                          s == 1 ? BatteryStatus::low : s == 2 ? BatteryStatus::critical : BatteryStatus::normal});
    } else if (group == 1 && command == 0x0B && n >= 12) {
        // The serial number comes in two pieces of ten bytes, with the piece's index in byte 1.
        // Keyed by index, they can arrive in either order, and a repeated piece replaces itself.
        // Once two are there, piece 0 and piece 1 are joined and the store is cleared for the next
        // read, even when the text turns out to be invalid UTF-8.
        m_snFragments.insert(quint8(p[1]), p.mid(2, 10));
        if (m_snFragments.size() == 2) {
            const QByteArray joined = m_snFragments.value(0) + m_snFragments.value(1);
            m_snFragments.clear();
            QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = d.decode(joined);
            if (!d.hasError())
                emit deviceSNRead(text);
        }
    } else if (group == 2 && command == 0x0A && n > 0) {
        emit chargingStatusRead(p[0] == 1);
    } else if (group == 6) {
        switch (command) {
        case 0x25:
            if (access == readAnswer && n >= 4)
                emit mouseTypeRead(quint8(p[3]));
            break;
        case 0x12:
            if (n >= 18)
                emit dpiRead(mouseDpiOf(p));
            else
                debugLog() << "Invalid DPI data length";
            break;
        case 0x0D:
            if (access == readAnswer) {
                if (n >= 16) {
                    const auto r = mouseRatesOf(p);
                    emit reportRateRead(r.count, r.current, r.rates);
                } else {
                    debugLog() << "Invalid report rate data length";
                }
            } else if (access == writeAnswer) {
                // The content of a write answer is not looked at; its arrival alone counts as
                // success.
                emit reportRateSet(true);
            }
            break;
        case 0x0F:
            if (n > 0)
                emit macroAnswer(p, access);
            break;
        case 0x10:
            if (access == readAnswer && n >= 10)
                emit keyConfigRead(quint8(p[4]), quint8(p[5]), mouseBe32(p, 6));
            else if (access == writeAnswer && n > 0)
                emit keyConfigured(p[0] == 1);
            break;
        case 0x11:
            // An effect mode that lightEffectModeFrom does not know is reported as off.
            if (n >= 7)
                emit lightEffectRead({quint8(p[0]), lightEffectModeFrom(quint8(p[1])).value_or(LightEffectMode::off),
                                      quint8(p[2]), quint8(p[3]), quint8(p[4]), quint8(p[5]), quint8(p[6])});
            else
                debugLog() << "Invalid light effect data length";
            break;
        case 0x17:
            if (n >= 2)
                emit profileRead(quint8(p[0]), quint8(p[1]));
            break;
        case 0x23:
            // Read and write answers both carry the value in byte 0, so either one updates
            // listeners.
            if ((access == readAnswer || access == writeAnswer) && n > 0)
                emit wheelDirectionRead(quint8(p[0]));
            break;
        case 0x24:
            if (n > 0)
                emit wheelSpeedRead(quint8(p[0]));
            break;
        case 0x26:
            if ((access == readAnswer || access == writeAnswer) && n > 0)
                emit lodRead(quint8(p[0]));
            break;
        case 0x27:
            if (n > 0)
                emit handModeRead(p[0] == 1);
            break;
        case 0x28:
            if (access == readAnswer && n >= 16) {
                const auto d = XYDPIData::fromAxisConfig({quint8(p[0]), quint8(p[1]), {}});
                QList<quint16> dpis;
                for (int i = 0; i < 6; ++i)
                    dpis.append(mouseLe16(p, 2 + 2 * i));
                emit xyAxisDPIRead(quint8(p[0]), d.enables, dpis);
            }
            break;
        case 0x2A:
            if (access == readAnswer && n >= 2) {
                QList<GameModeKeyConfig> keys;
                // Key and state pairs start at byte 2, and the condition only admits whole pairs.
                // With n = 7 the pairs at 2-3 and 4-5 are read and the lone byte 6 is left out.
                for (int k = 0; 3 + 2 * k < n; ++k)
                    keys.append({quint8(p[2 + 2 * k]), p[3 + 2 * k] == 1});
                emit gameModeRead(p[0] == 1, keys);
            }
            break;
        case 0x2B:
            if (access == readAnswer && n >= 3)
                emit keyTriggerLevelRead(p.mid(2));
            break;
        case 0x30:
            if (access == readAnswer && n >= 4)
                emit pairAddressRead(mouseBe32(p, 0));
            break;
        default:
            break;
        }
    }
}

// --- Receiver notices -------------------------------------------------------------

std::shared_ptr<MouseDevice> MouseManager::noticeReceiver() const
{
    if (auto r = receiverOfSource())
        return r;
    return receiverObject();
}

// Bit 0 of the command tells online from offline: 3 brings the mouse online, 2 starts an offline
// check. Going offline is not immediate. One timer asks the receiver whether the mouse is active,
// and a second one takes the mouse offline if no activity answer arrives at all.
void MouseManager::handleConnectionNotice(const std::shared_ptr<MouseDevice> &receiver, quint8 command)
{
    if (!receiver) {
        debugLog() << "Mouse connection notice, but no receiver";
        return;
    }
    if (command & 1) {
        debugLog() << "Mouse online (receiver notice)";
        handleMouseOnline(receiver);
        return;
    }
    debugLog() << "Mouse offline (receiver notice): checking its activity";
    const qint32 id = receiver->deviceId();
    // One check per receiver, kept and reused. A repeated offline notice clears the answered mark
    // and starts both timers anew.
    std::unique_ptr<OfflineCheck> &check = m_offlineChecks[id];
    if (!check) {
        check = std::make_unique<OfflineCheck>();
        check->activity.setSingleShot(true);
        check->silence.setSingleShot(true);
    }
    check->answered = false;
    // The timers hold the receiver weakly, so a pending check does not keep an unplugged device
    // alive; it just does nothing then.
    const std::weak_ptr<MouseDevice> weak = receiver;
    check->activity.setCallback([this, weak] {
        const std::shared_ptr<MouseDevice> r = weak.lock();
        if (!r)
            return;
        // readActivity picks its target through receiverObject, which prefers the addressed
        // device. Addressing r makes the question go to the receiver that sent the notice.
        addressing(r, [this, weak] {
            readActivity([this, weak](const Result<bool> &a) {
                // Only a clear answer of inactive counts here. A time-out or another error leaves
                // the decision to the silence timer.
                if (a && !*a)
                    if (const std::shared_ptr<MouseDevice> r2 = weak.lock())
                        handleMouseOffline(r2);
            });
        });
    });
    check->activity.start(activityCheckDelayMs);
    check->silence.setCallback([this, weak, id] {
        const auto it = m_offlineChecks.find(id);
        if (it == m_offlineChecks.end() || it->second->answered)
            return;
        if (const std::shared_ptr<MouseDevice> r = weak.lock())
            handleMouseOffline(r);
    });
    check->silence.start(offlineSilenceMs);
}

namespace {

// The carousel entry of the mouse behind the receiver (a wired mouse's
// entry is the hub's own).
bool isReceiverMouseEntry(const AllDeviceModel &e)
{
    return e.device == DeviceType::Mouse && e.connectionType == ConnectionType::wireless;
}

} // namespace

// Adds the carousel entry for the mouse behind a receiver and tells listeners. Several reports can
// lead here for one connection, so an existing entry makes it return without a second entry or
// signal.
void MouseManager::handleMouseOnline(const std::shared_ptr<MouseDevice> &receiver)
{
    // The mouse core makes its own carousel entry, as the hub does on arrival.
    HIDManager *h = static_cast<HIDManager *>(hub());
    if (!h)
        return;
    // The receiver's own object carries the mouse's requests, whatever mouse
    // the hub's slot holds now (a wired mouse's page may be open); each
    // receiver's mouse has an entry of its own.
    if (!receiver || receiver->isRemoved()) {
        debugLog() << "Mouse online, but its receiver has gone";
        return;
    }
    const MouseDevice *r = receiver.get();
    if (h->hasEntry([r](const AllDeviceModel &e) { return isReceiverMouseEntry(e) && e.connectedMouseDevice.data() == r; }))
        return;
    // The entry is added before the signals, so listeners already find the mouse on the carousel.
    h->appendEntry(h->makeEntry(DeviceType::Mouse, receiver, GamepadMode::none, ConnectionType::wireless));
    emit mouseOnline();
    h->postUSBConnect();
}

// Removes the entry and then tells listeners. An inactive answer and the silence timer may both
// get here, so without an entry it returns and nothing is signalled twice.
void MouseManager::handleMouseOffline(const std::shared_ptr<MouseDevice> &receiver)
{
    HIDManager *h = static_cast<HIDManager *>(hub());
    const MouseDevice *r = receiver.get();
    const auto ofThisReceiver = [r](const AllDeviceModel &e) {
        return isReceiverMouseEntry(e) && e.connectedMouseDevice.data() == r;
    };
    if (!h || !h->hasEntry(ofThisReceiver))
        return;
    // Only this receiver's mouse goes; a wired mouse, or another receiver's
    // mouse, stays on the carousel.
    bool removed = false;
    h->removeEntries([&removed, &ofThisReceiver](const AllDeviceModel &e) {
        // The flag limits the removal to one entry, even if a second one should match.
        if (removed || !ofThisReceiver(e))
            return false;
        removed = true;
        return true;
    });
    emit mouseOffline();
    h->postUSBDisConnect();
    if (h->handlerUSBConnect)
        h->handlerUSBConnect(false);
}

// --- Typed requests -------------------------------------------------------------------

namespace {

// Turns a typed completion into one for raw bytes. An error passes through unchanged, and parse
// runs only on a payload that has met the request's minPayload. Without a completion parse is not
// run at all, so it should not be relied on for side effects.
template <typename T, typename Parse>
MouseManager::Done<QByteArray> mouseTyped(MouseManager::Done<T> done, Parse parse)
{
    return [done = std::move(done), parse](const MouseManager::Result<QByteArray> &r) {
        if (!done)
            return;
        if (!r)
            done(std::unexpected(r.error()));
        else
            done(parse(*r));
    };
}

// Unwraps the builder's result without a test, so it is only for kinds that need no values and
// always build.
QByteArray mousePacket(RequestType::Kind k) { return *buildMouseRequest(RequestType::plain(k)); }


} // namespace

using Kind = RequestType::Kind;

// Common path of the settings writes. T is what the answer says and taken its value for success; V
// is the setting itself. Take a distance of 2: an echo of 2 updates the profile and reports 2,
// while an echo of 1 leaves the profile alone and reports 1. With no answer the setting is read
// back: 2 is reported as success, 1 goes into the profile but ends with notTakenText, and a failed
// read ends with unknownText.
template <typename T, typename V>
void MouseManager::writeSetting(const QByteArray &packet, Answer answer, std::function<T(const QByteArray &)> parse,
                                T taken, V wanted, std::function<void(Done<V>)> read,
                                std::function<void(MouseSlotConfig &, const V &)> keep, Done<T> done,
                                ReadBack<V> readBack)
{
    // The pages edit the mouse's own profile: it takes what the mouse holds.
    const auto kept = [keep](const V &v) {
        if (keep && KSaveKeyData::shared().isNeedSync)
            keep(currentMouseSlotConfig(), v);
    };
    request(packet, answer, [this, parse, taken, wanted, read, kept, done, readBack](const Result<QByteArray> &r) {
        if (r) {
            const T value = parse(*r);
            if (value == taken)
                kept(wanted);
            if (done)
                done(value);
            return;
        }
        // Only a time-out leaves the outcome open. Other errors go straight to the caller without
        // a read.
        if (r.error() != noAnswerText() || !read) {
            if (done)
                done(std::unexpected(r.error()));
            return;
        }
        // Unanswered: the mouse may hold it. Read from the same mouse (this
        // runs addressed to it), before whatever waits.
        firstInLine([&] {
            read([wanted, taken, kept, done, readBack](const Result<V> &held) {
                // Called only on the read-back path and before done, with the value the mouse
                // holds or nothing when the read failed.
                if (readBack)
                    readBack(held ? std::optional<V>(*held) : std::nullopt);
                if (!held) {
                    if (done)
                        done(std::unexpected(unknownText()));
                    return;
                }
                kept(*held);
                if (done)
                    done(*held == wanted ? Result<T>(taken) : Result<T>(std::unexpected(notTakenText())));
            });
        });
    });
}


void MouseManager::readReceiverVersion(Done<QString> done)
{
    const QByteArray p = mousePacket(Kind::mouseReceiverVersion);
    requestOfReceiver(p, answerFor(p, 15), mouseTyped<QString>(std::move(done), mouseVersionOf));
}

void MouseManager::readMouseVersion(Done<QString> done)
{
    const QByteArray p = mousePacket(Kind::mouseVersion);
    request(p, answerFor(p, 15), mouseTyped<QString>(std::move(done), mouseVersionOf));
}

void MouseManager::readActivity(Done<bool> done)
{
    const QByteArray p = mousePacket(Kind::mouseActivity);
    requestOfReceiver(p, answerFor(p, 1),
                      mouseTyped<bool>(std::move(done), [](const QByteArray &a) { return a[0] == 1; }));
}

void MouseManager::readMouseType(Done<quint8> done)
{
    const QByteArray p = mousePacket(Kind::mouseGetType);
    request(p, answerFor(p, 4), mouseTyped<quint8>(std::move(done), [this](const QByteArray &a) {
                // The type is also remembered in the manager. This happens in the parse step, so
                // it takes a completion for it to be stored.
                deviceType = quint8(a[3]);
                return quint8(a[3]);
            }));
}

namespace {
// One axis's levels as the mouse holds them, into a profile.
void mouseKeepAxis(MouseSlotConfig &c, const XYAxisDPIConfig &held)
{
    for (XYAxisDPIConfig &a : c.xyAxisDPIConfig)
        if (a.axis == held.axis) {
            a = held;
            return;
        }
    c.xyAxisDPIConfig.append(held);
}
} // namespace

void MouseManager::readDPI(Done<DPIConfig> done)
{
    const QByteArray p = mousePacket(Kind::mouseDpiValue);
    // The wrapper is itself a callable completion, so the profile is updated even when the caller
    // passed none. The other reads wrapped this way behave alike.
    const auto kept = mouseReadIntoProfile<DPIConfig>(
        std::move(done), [](MouseSlotConfig &c, const DPIConfig &d) { c.mouseReportRateLevel = d.currentIndex; });
    request(p, answerFor(p, 18), mouseTyped<DPIConfig>(kept, mouseDpiOf));
}

void MouseManager::readXYAxisDPI(quint8 axis, Done<XYAxisDPIConfig> done)
{
    const QByteArray p = *buildMouseRequest(RequestType::xyAxisDPI(axis));
    done = mouseReadIntoProfile<XYAxisDPIConfig>(std::move(done), mouseKeepAxis);
    // 14 bytes are the axis, one more byte and six two-byte values: 2 + 6 * 2.
    request(p, answerFor(p, 14), [axis, done = std::move(done)](const Result<QByteArray> &r) {
        if (!done)
            return;
        if (!r)
            return done(std::unexpected(r.error()));
        // Reports are matched by header only, which is the same for both axes. The echoed axis is
        // what shows that the answer belongs to this question.
        if (quint8((*r)[0]) != axis)
            return done(std::unexpected(wrongAnswerText()));
        XYAxisDPIConfig c{axis, quint8((*r)[1]), {}};
        for (int i = 0; i < 6; ++i)
            c.dpiValues.append(mouseLe16(*r, 2 + 2 * i));
        done(c);
    });
}

void MouseManager::writeXYAxisDPI(const XYAxisDPIConfig &levels, Done<bool> done)
{
    const auto p = buildMouseRequest(RequestType::xyAxisDPIConfig(levels));
    if (mouseRefusedUnbuilt(p, done))
        return;
    // The answer's content is not examined; its arrival counts as taken. After a time-out the
    // whole level set read back is compared with the one written.
    writeSetting<bool, XYAxisDPIConfig>(
        *p, answerFor(*p), [](const QByteArray &) { return true; }, true, levels,
        [this, axis = levels.axis](Done<XYAxisDPIConfig> held) { readXYAxisDPI(axis, held); },
        mouseKeepAxis, std::move(done));
}

void MouseManager::readReportRate(Done<ReportRates> done)
{
    const QByteArray p = mousePacket(Kind::mouseReportRate);
    const auto kept = mouseReadIntoProfile<ReportRates>(
        std::move(done), [](MouseSlotConfig &c, const ReportRates &r) { c.dpiConfig.currentIndex = r.current; });
    request(p, answerFor(p, 16), mouseTyped<ReportRates>(kept, mouseRatesOf));
}

void MouseManager::setReportRate(int index, Done<bool> done, ReadBack<int> readBack)
{
    // The packet carries the index in one byte. Without this test 256 would be cut to 0 and select
    // another rate.
    if (index < 0 || index > 255) {
        if (done)
            done(std::unexpected(refusedText()));
        return;
    }
    const QByteArray p = *buildMouseRequest(RequestType::reportRateConfig(quint8(index)));
    writeSetting<bool, int>(
        p, answerFor(p), [](const QByteArray &) { return true; }, true, index,
        [this](Done<int> held) {
            // Only the current index of the answer is needed to compare with the value written;
            // the list of rates is dropped.
            readReportRate([held](const Result<ReportRates> &r) {
                held(r ? Result<int>(r->current) : Result<int>(std::unexpected(r.error())));
            });
        },
        [](MouseSlotConfig &c, const int &v) { c.dpiConfig.currentIndex = quint8(v); }, std::move(done),
        std::move(readBack));
}

namespace {
quint8 mouseFirstByte(const QByteArray &a) { return quint8(a[0]); }
} // namespace

void MouseManager::readLODDistance(Done<quint8> done)
{
    const QByteArray p = mousePacket(Kind::readLODDistance);
    const auto kept = mouseReadIntoProfile<quint8>(std::move(done),
                                                   [](MouseSlotConfig &c, const quint8 &v) { c.mouseLODDistance = v; });
    request(p, answerFor(p, 1), mouseTyped<quint8>(kept, mouseFirstByte));
}

namespace {
// A one-byte setting read, as the value written is compared.
MouseManager::Done<quint8> mouseHeldByte(MouseManager::Done<int> held)
{
    return [held](const MouseManager::Result<quint8> &r) {
        held(r ? MouseManager::Result<int>(*r) : MouseManager::Result<int>(std::unexpected(r.error())));
    };
}
} // namespace

void MouseManager::setLODDistance(quint8 distance, Done<quint8> done, ReadBack<int> readBack)
{
    const auto p = buildMouseRequest(RequestType::lodDistance(distance));
    if (mouseRefusedUnbuilt(p, done))
        return;
    // The answer echoes the distance the mouse took.
    writeSetting<quint8, int>(
        *p, answerFor(*p, 1), mouseFirstByte, distance, distance,
        [this](Done<int> held) { readLODDistance(mouseHeldByte(held)); },
        [](MouseSlotConfig &c, const int &v) { c.mouseLODDistance = v; }, std::move(done), std::move(readBack));
}

void MouseManager::readWheelSpeed(Done<quint8> done)
{
    const QByteArray p = mousePacket(Kind::mouseWheelSpeed);
    const auto kept =
        mouseReadIntoProfile<quint8>(std::move(done), [](MouseSlotConfig &c, const quint8 &v) { c.mouseSpeed = v; });
    request(p, answerFor(p, 1), mouseTyped<quint8>(kept, mouseFirstByte));
}

void MouseManager::setWheelSpeed(quint8 speed, Done<bool> done, ReadBack<int> readBack)
{
    const QByteArray p = *buildMouseRequest(RequestType::wheelSpeed(speed));
    // Unlike the distance, the speed is not checked against an echo: an answer counts as taken,
    // and a time-out leads to reading the speed back.
    writeSetting<bool, int>(
        p, answerFor(p), [](const QByteArray &) { return true; }, true, speed,
        [this](Done<int> held) { readWheelSpeed(mouseHeldByte(held)); },
        [](MouseSlotConfig &c, const int &v) { c.mouseSpeed = v; }, std::move(done), std::move(readBack));
}

void MouseManager::readWheelDirection(Done<quint8> done)
{
    const QByteArray p = mousePacket(Kind::mouseWheelDirection);
    const auto kept = mouseReadIntoProfile<quint8>(
        std::move(done), [](MouseSlotConfig &c, const quint8 &v) { c.mouseWheelDirection = v; });
    request(p, answerFor(p, 1), mouseTyped<quint8>(kept, mouseFirstByte));
}

void MouseManager::setWheelDirection(quint8 direction, Done<quint8> done, ReadBack<int> readBack)
{
    const auto p = buildMouseRequest(RequestType::wheelDirection(direction));
    if (mouseRefusedUnbuilt(p, done))
        return;
    // Works by echo as setLODDistance does: the profile is changed only when the echoed direction
    // equals the wanted one.
    writeSetting<quint8, int>(
        *p, answerFor(*p, 1), mouseFirstByte, direction, direction,
        [this](Done<int> held) { readWheelDirection(mouseHeldByte(held)); },
        [](MouseSlotConfig &c, const int &v) { c.mouseWheelDirection = v; }, std::move(done), std::move(readBack));
}

void MouseManager::readHandMode(Done<bool> done)
{
    const QByteArray p = mousePacket(Kind::mouseHandMode);
    const auto kept = mouseReadIntoProfile<bool>(std::move(done), [](MouseSlotConfig &c, const bool &left) {
        c.handMode = left ? HandMode::leftHand : HandMode::rightHand;
    });
    request(p, answerFor(p, 1), mouseTyped<bool>(kept, [](const QByteArray &a) { return a[0] == 1; }));
}

void MouseManager::setHandMode(bool leftHanded, Done<bool> done)
{
    const QByteArray p = *buildMouseRequest(RequestType::handModeConfig(leftHanded));
    // The caller learns that the mouse answered, not what it answered.
    writeSetting<bool, bool>(
        p, answerFor(p), [](const QByteArray &) { return true; }, true, leftHanded,
        [this](Done<bool> held) { readHandMode(held); },
        [](MouseSlotConfig &c, const bool &left) { c.handMode = left ? HandMode::leftHand : HandMode::rightHand; },
        std::move(done));
}

// Assigns a plain function to a button. An answer with byte 0 equal to 1 means taken; another
// value completes with false and leaves the profile as it was. After a time-out the key table is
// read back to find out what the button holds.
void MouseManager::configureKey(quint8 key, quint32 function, Done<bool> done)
{
    const QByteArray p = *buildMouseRequest(RequestType::functionKeyConfig(key, function));
    // Read back, the button's entry of the table (a macro's entry is no
    // plain function).
    const auto read = [this, key](Done<quint32> held) {
        readFunctionKeys([key, held](const Result<QList<MouseFunctionKeyModel>> &table) {
            if (!table)
                return held(std::unexpected(table.error()));
            for (const MouseFunctionKeyModel &k : *table)
                if (k.hardwareIndex == key)
                    return held(k.isMacro ? quint32(0xFFFFFFFF) : k.functionIndex);
            // The button is not in the table. writeSetting turns this error into unknownText for
            // the caller.
            held(std::unexpected(shortAnswerText()));
        });
    };
    writeSetting<bool, quint32>(
        p, answerFor(p, 1), [](const QByteArray &a) { return a[0] == 1; }, true, function, read,
        [key](MouseSlotConfig &c, const quint32 &held) {
            // A macro read back stays as the profile names it.
            if (held == 0xFFFFFFFF)
                return;
            for (MouseFunctionKeyModel &k : c.functionKey)
                if (k.hardwareIndex == key) {
                    k = {false, key, held};
                    return;
                }
            c.functionKey.append({false, key, held});
        },
        std::move(done));
}

QList<MouseFunctionKeyModel> MouseManager::functionKeyEntries(const QByteArray &payload, int count)
{
    // The answer echoes 0x00, start and count, then 6 bytes per entry: the
    // macro flag, the hardware index and the function (32 bits, low first).
    QList<MouseFunctionKeyModel> out;
    // Only whole entries are read, whatever count was asked for: a 15-byte payload holds two (3 +
    // 6 * 2 = 15), and a cut third one is ignored.
    for (int i = 0; i < count && 3 + 6 * (i + 1) <= payload.size(); ++i) {
        const int at = 3 + 6 * i;
        // The function is put together from two low-first halves: the bytes 34 12 78 56 give
        // 0x56781234.
        out.append({payload[at] == 1, quint8(payload[at + 1]),
                    quint32(mouseLe16(payload, at + 2)) | quint32(mouseLe16(payload, at + 4)) << 16});
    }
    return out;
}

void MouseManager::readFunctionKeys(Done<QList<MouseFunctionKeyModel>> done)
{
    // The table read whole is the profile's (its macro entries named when
    // the profile is filed).
    done = mouseReadIntoProfile<QList<MouseFunctionKeyModel>>(
        std::move(done), [](MouseSlotConfig &c, const QList<MouseFunctionKeyModel> &table) { c.functionKey = table; });
    // Over USB one request fetches all seven entries. Over the wireless link they come two at a
    // time, which makes four requests with counts 2, 2, 2 and 1.
    readFunctionKeyChunk(0, connectionType() == ConnectionType::usb ? 7 : 2, {}, std::move(done), false);
}

// Reads one piece of the table and calls itself from the answer for the next one, handing on what
// was found so far. An error ends the read at once and the entries already found are dropped.
void MouseManager::readFunctionKeyChunk(int start, int chunk, QList<MouseFunctionKeyModel> found,
                                        Done<QList<MouseFunctionKeyModel>> done, bool next)
{
    constexpr int total = 7;
    if (start >= total) {
        if (done)
            done(found);
        return;
    }
    const int count = std::min(total - start, chunk);
    const QByteArray p = makeMousePacket(header(kindMouse, 6, 0x14, readAccess),
                                         QByteArray(1, '\0') + char(start) + char(count));
    auto step = [this, start, chunk, count, found, done = std::move(done)](const Result<QByteArray> &r) mutable {
                if (!r) {
                    if (done)
                        done(std::unexpected(r.error()));
                    return;
                }
                found += functionKeyEntries(*r, count);
                // start moves by the number asked for, not by the entries found, so the read ends
                // after a fixed number of requests even if an answer held fewer.
                readFunctionKeyChunk(start + count, chunk, found, std::move(done), true);
    };
    // The first piece takes its normal place, or the front inside firstInLine. Later pieces go to
    // the front so that no waiting request, such as a key write, lands in the middle of the table.
    if (next)
        requestNext(p, answerFor(p, 6), std::move(step));
    else
        request(p, answerFor(p, 6), std::move(step));
}

// Fills a copy of base from the mouse through nine separate reads; fields that no read covers keep
// their value from base. done is called once, after the last read has ended. If one fails, the
// others still run, and the caller gets the first error instead of a half-filled profile.
void MouseManager::readProfile(const MouseSlotConfig &base, Done<MouseSlotConfig> done)
{
    struct Reading {
        MouseSlotConfig profile;
        Done<MouseSlotConfig> done;
        std::optional<QString> failed = {};
        // The reads not ended yet, and one for their asking.
        int out = 1;
    };
    auto reading = std::make_shared<Reading>(Reading{base, std::move(done)});
    const auto ended = [reading] {
        if (--reading->out > 0 || !reading->done)
            return;
        if (reading->failed)
            reading->done(std::unexpected(*reading->failed));
        else
            reading->done(reading->profile);
    };
    // Makes the completion for one read and counts it. It is counted before the read is asked, so
    // a read that ends at once is still balanced by its own ended().
    const auto into = [reading, ended](auto keep) {
        ++reading->out;
        return [reading, ended, keep](const auto &r) {
            if (r)
                keep(reading->profile, *r);
            else if (!reading->failed)
                reading->failed = r.error();
            ended();
        };
    };
    readFunctionKeys(into([](MouseSlotConfig &c, const QList<MouseFunctionKeyModel> &table) { c.functionKey = table; }));
    readHandMode(into([](MouseSlotConfig &c, bool left) { c.handMode = left ? HandMode::leftHand : HandMode::rightHand; }));
    readDPI(into([](MouseSlotConfig &c, const DPIConfig &d) { c.mouseReportRateLevel = d.currentIndex; }));
    for (const quint8 axis : {quint8(0), quint8(1)})
        readXYAxisDPI(axis, into(mouseKeepAxis));
    readReportRate(into([](MouseSlotConfig &c, const ReportRates &r) { c.dpiConfig.currentIndex = r.current; }));
    readLODDistance(into([](MouseSlotConfig &c, quint8 v) { c.mouseLODDistance = v; }));
    readWheelDirection(into([](MouseSlotConfig &c, quint8 v) { c.mouseWheelDirection = v; }));
    readWheelSpeed(into([](MouseSlotConfig &c, quint8 v) { c.mouseSpeed = v; }));
    // Gives up the extra count held while asking. If the reads have all ended by now, this is the
    // call that completes.
    ended();
}

// The name is read as two chunks of up to ten bytes, which together hold ten UTF-16 units. The
// words 0x000A and 0x002A both have 10 in the low five bits as their count, and differ in bit 5,
// which selects the second chunk.
void MouseManager::readDeviceName(Done<QString> done)
{
    auto chunk = [](int word) {
        QByteArray payload(14, '\0');
        payload[2] = char(word & 0xFF);
        payload[3] = char(word >> 8);
        return *buildMouseRequest(RequestType::readName(payload));
    };
    const QByteArray first = chunk(0x000A);
    const QByteArray second = chunk(0x002A);
    // Chunk k of a name answer: the chunk word at 2-3 (count in bits 0-4),
    // then the bytes.
    auto bytesOf = [](const QByteArray &a) {
        const int count = mouseLe16(a, 2) & 0x1F;
        // A count above 10, or one larger than the payload can hold, gives an empty chunk rather
        // than stray bytes in the name.
        return count > 10 || a.size() < count + 4 ? QByteArray() : a.mid(4, count);
    };
    request(first, answerFor(first, 18),
            [this, second, bytesOf, done = std::move(done)](const Result<QByteArray> &r) mutable {
                if (!r) {
                    if (done)
                        done(std::unexpected(r.error()));
                    return;
                }
                const QByteArray head = bytesOf(*r);
                requestNext(second, answerFor(second, 18),
                        [head, bytesOf, done = std::move(done)](const Result<QByteArray> &r2) {
                            if (!done)
                                return;
                            if (!r2)
                                return done(std::unexpected(r2.error()));
                            // The chunks are joined before decoding because a character of two
                            // units can lie across the border between them.
                            const auto text = mouseUtf16Be(head + bytesOf(*r2));
                            if (!text)
                                return done(std::unexpected(shortAnswerText()));
                            done(*text);
                        });
            });
}

// Builds the two packets that write a name. It is cut or padded with zero units to nameUnits, so a
// shorter name overwrites what a longer one left behind.
QList<QByteArray> MouseManager::deviceNamePackets(const QString &name)
{
    QList<quint16> units;
    for (QChar c : name.left(nameUnits))
        units.append(c.unicode());
    while (units.size() < nameUnits)
        units.append(0);
    const int n = int(units.size());
    auto unitBytes = [&units](int from) {
        QByteArray out;
        for (int i = from; i < from + 5; ++i) {
            const quint16 u = i < units.size() ? units[i] : 0;
            // Name units go high byte first, as mouseUtf16Be reads them: the letter A becomes 00
            // 41. The chunk word below goes low byte first.
            out.append(char(u >> 8));
            out.append(char(u & 0xFF));
        }
        return out;
    };
    // The low bits give the byte count of the second chunk and 0x20 marks it as the second. With n
    // = 10 this is 10 | 0x20 = 0x2A, the same word readDeviceName asks with.
    const quint16 word = quint16(2 * (n - 5)) | 0x20;
    // The length is given explicitly because the data starts with a zero byte, at which a plain C
    // string would end.
    QByteArray first("\x00\x00\x0A\x00", 4);
    QByteArray second("\x00\x00", 2);
    second.append(char(word & 0xFF));
    second.append(char(word >> 8));
    return {*buildMouseRequest(RequestType::configureName(first + unitBytes(0))),
            *buildMouseRequest(RequestType::configureName(second + unitBytes(5)))};
}

// Sends the two packets one after the other. A time-out on either leads to the read-back, and when
// the first goes unanswered the second is not sent. Other errors go straight to the caller. On
// success done gets the fixed text Success, not the name.
void MouseManager::writeDeviceName(const QString &name, Done<QString> done)
{
    const auto packets = deviceNamePackets(name);
    // A packet left unanswered may have been taken: the name is read back
    // from the same mouse, first in line, and the write ends as the mouse
    // holds it (the first ten units reach it).
    const QString wanted = name.left(10);
    const auto readBack = [this, wanted, done] {
        firstInLine([&] {
            readDeviceName([wanted, done](const Result<QString> &held) {
                if (!done)
                    return;
                if (!held)
                    return done(std::unexpected(unknownText()));
                // A short name is read back with its zero padding, so only the part before the
                // first zero unit is compared: Mouse followed by five zeros equals Mouse.
                if (held->section(QChar(0), 0, 0) == wanted)
                    return done(QStringLiteral("Success"));
                done(std::unexpected(notTakenText()));
            });
        });
    };
    request(packets[0], answerFor(packets[0]),
            [this, second = packets[1], done, readBack](const Result<QByteArray> &r) {
                if (!r) {
                    if (r.error() == noAnswerText())
                        return readBack();
                    if (done)
                        done(std::unexpected(r.error()));
                    return;
                }
                // Goes to the front of the queue, so no waiting request, such as another name
                // write, comes between the two halves.
                requestNext(second, answerFor(second), [done, readBack](const Result<QByteArray> &r2) {
                    if (!r2 && r2.error() == noAnswerText())
                        return readBack();
                    if (!done)
                        return;
                    if (!r2)
                        return done(std::unexpected(r2.error()));
                    done(QStringLiteral("Success"));
                });
            });
}
