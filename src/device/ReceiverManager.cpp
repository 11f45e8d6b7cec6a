#include "device/ReceiverManager.h"

#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/HidRequestTransport.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "platform/AppConfig.h"
#include "platform/Logging.h"

// --- GAMEAPD_INFO_T ---------------------------------------------------------

std::optional<GAMEAPD_INFO_T> GAMEAPD_INFO_T::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() < size)
        return std::nullopt;
    ByteReader r(bytes);
    GAMEAPD_INFO_T t;
    t.pid = r.u16();
    t.sub_pid = r.u8();
    t.reserved = r.u8();
    t.version = r.u32();
    for (auto &w : t.chip_uid)
        w = r.u32();
    for (auto &w : t.boot_id)
        w = r.u32();
    t.boot_id_flash_address = r.u32();
    t.application_id_flash_address = r.u32();
    t.application_version_flash_address = r.u32();
    if (!r.ok())
        return std::nullopt;
    return t;
}

QString GAMEAPD_INFO_T::description() const
{
    return QStringLiteral("pid=0x%1 sub_pid=%2 version=%3 chip_uid=%4,%5,%6 boot_id_flash_address=0x%7 "
                          "application_id_flash_address=0x%8 application_version_flash_address=0x%9")
        .arg(QString::number(pid, 16))
        .arg(sub_pid)
        .arg(version)
        .arg(chip_uid[0])
        .arg(chip_uid[1])
        .arg(chip_uid[2])
        .arg(QString::number(boot_id_flash_address, 16))
        .arg(QString::number(application_id_flash_address, 16))
        .arg(QString::number(application_version_flash_address, 16));
}

// --- ReceiverManager ---------------------------------------------------------------

ReceiverManager::ReceiverManager(DeviceHub *hub) : m_hub(hub) {}

ReceiverManager::~ReceiverManager()
{
    // The lines outlive the manager: its turns end here, untold (the
    // program ends).
    for (const auto &a : std::exchange(m_asked, {}))
        if (a->line)
            a->line->end(a->turn);
}

bool ReceiverManager::isKnownReceiverPid(quint16 pid)
{
    static const quint16 ids[] = {0x5006, 0x6000, 0x3109, 0x3012, 0x3013, 0x6008, 0x6007, 0x3011, 0x3015,
                                  0x3016, 0x3017, 0x9025, 0x9029, 0x9026, 0x9020, 0x9018, 0x3103, 0x902A,
                                  0x902B, 0x9028, 0x301A, 0x3018, 0x301E, 0x200B, 0x301B};
    return std::find(std::begin(ids), std::end(ids), pid) != std::end(ids);
}

quint32 ReceiverManager::identityWord(quint32 serialWord)
{
    // The key table is a deployment value shared with the receiver firmware;
    // the serial word's low-order bits pick its key.
    const QList<quint32> keys = AppConfig::receiverIdentityKeys();
    if (keys.isEmpty())
        return serialWord;
    return serialWord ^ keys.at(qsizetype(serialWord % quint32(keys.size())));
}

Scheduler *ReceiverManager::scheduler() const { return m_hub ? m_hub->scheduler() : Scheduler::instance(); }

void ReceiverManager::after(int ms, std::function<void()> step) { scheduler()->schedule(ms, std::move(step), this); }

void ReceiverManager::setUpdateRunning(bool running)
{
    m_updating = running;
    if (running)
        canRequest = true;
}

// --- Requests -----------------------------------------------------------------------

void ReceiverManager::getVersion(const std::shared_ptr<GamepadDevice> &receiver,
                                 std::function<void(QString, QString)> completion, Failed failed)
{
    auto asked = std::make_shared<Asked>();
    asked->query = Query::Version;
    asked->receiver = receiver;
    asked->packet = QByteArray::fromHex("00210100");
    asked->withReportId = true;
    asked->version = std::move(completion);
    asked->failed = std::move(failed);
    ask(std::move(asked));
}

void ReceiverManager::getVersion(std::function<void(QString, QString)> completion, Failed failed)
{
    getVersion(m_hub ? m_hub->connectedGamepadDevice : nullptr, std::move(completion), std::move(failed));
}

void ReceiverManager::readGamepadInfo(const std::shared_ptr<GamepadDevice> &receiver, std::function<void()> completion,
                                      Failed failed)
{
    GamepadHeader header;
    header.cmd = 0xC0;
    auto asked = std::make_shared<Asked>();
    asked->query = Query::GamepadInfo;
    asked->receiver = receiver;
    asked->packet = header.toBytes();
    asked->info = std::move(completion);
    asked->failed = std::move(failed);
    ask(std::move(asked));
}

bool ReceiverManager::isVersionQueryPending() const
{
    return std::ranges::any_of(m_asked, [](const auto &a) { return a->query == Query::Version; });
}

void ReceiverManager::ask(std::shared_ptr<Asked> asked)
{
    const std::shared_ptr<GamepadDevice> receiver = asked->receiver.lock();
    if (!receiver || receiver->isRemoved()) {
        debugLog() << "receiver query: no receiver";
        if (asked->failed)
            asked->failed(HidRequestTransport::deviceLostText());
        return;
    }
    asked->deviceId = receiver->deviceId();
    asked->line = m_hub ? m_hub->line(asked->deviceId) : std::make_shared<DeviceLine>(asked->deviceId);
    m_asked.append(asked);
    const std::weak_ptr<Asked> weak = asked;
    DeviceLine *line = asked->line.get();
    const auto started = [this, weak, line](DeviceLine::Turn t) {
        if (const std::shared_ptr<Asked> a = weak.lock(); a && m_asked.contains(a))
            start(a, t);
        else
            line->end(t);
    };
    // The receiver gone, out or waiting, the query ends at once.
    const auto gone = [this, weak](DeviceLine::Turn) {
        if (const std::shared_ptr<Asked> a = weak.lock(); a && m_asked.contains(a)) {
            debugLog() << "receiver query: the receiver has gone";
            fail(a, HidRequestTransport::deviceLostText());
        }
    };
    const DeviceLine::Turn turn = line->ask(DataManagerFamily::Controller, started, gone);
    if (!asked->out && m_asked.contains(asked))
        asked->turn = turn;
}

void ReceiverManager::start(const std::shared_ptr<Asked> &asked, DeviceLine::Turn turn)
{
    asked->turn = turn;
    asked->out = true;
    const std::shared_ptr<GamepadDevice> receiver = asked->receiver.lock();
    if (!receiver || receiver->isRemoved())
        return fail(asked, HidRequestTransport::deviceLostText());
    if (asked->query == Query::Reboot) {
        // A receiver that restarts does not answer.
        end(asked);
        receiver->send(asked->packet, asked->withReportId, true);
        return;
    }
    canRequest = true;
    const std::weak_ptr<Asked> weak = asked;
    asked->timeout = scheduler()->schedule(versionTimeoutMs, [this, weak] {
        const std::shared_ptr<Asked> a = weak.lock();
        if (!a || !m_asked.contains(a))
            return;
        a->timeout = 0;
        const std::shared_ptr<GamepadDevice> r = a->receiver.lock();
        debugLog() << "receiver query: no answer";
        const bool lost = !r || r->isRemoved();
        // Given up, not refused: its answer may still come, and is then
        // nobody's. One answer is owed, not one per sending: from a
        // receiver that ignores the query, every answer owed would be
        // taken from the queries after it (one taken, the next query is
        // answered at its resend).
        if (!lost)
            oweAnswer(*a);
        fail(a, lost ? HidRequestTransport::deviceLostText() : HidRequestTransport::noAnswerText());
    }, this);
    receiver->send(asked->packet, asked->withReportId, true);
}

void ReceiverManager::end(const std::shared_ptr<Asked> &asked)
{
    if (!m_asked.removeOne(asked))
        return;
    if (asked->timeout)
        scheduler()->cancel(std::exchange(asked->timeout, 0));
    if (asked->line)
        asked->line->end(asked->turn);
}

void ReceiverManager::fail(const std::shared_ptr<Asked> &asked, const QString &why)
{
    end(asked);
    if (asked->failed)
        asked->failed(why);
}

void ReceiverManager::oweAnswer(const Asked &asked)
{
    if (!asked.line)
        return;
    std::function<bool(const QByteArray &)> matches;
    if (asked.query == Query::Version)
        matches = [](const QByteArray &r) { return versionReply(r).has_value(); };
    else if (asked.query == Query::GamepadInfo)
        matches = [](const QByteArray &r) {
            return r.size() >= 62 && quint8(r.at(0)) == 0x00 && quint8(r.at(1)) == 0x05 && quint8(r.at(4)) == 0xC0;
        };
    else
        return;
    // Long enough for the last sending's answer to come late.
    asked.line->owe(matches, scheduler()->now() + versionTimeoutMs);
    // The line is kept while it owes, held by this query or not.
    if (m_hub)
        m_hub->keepWhileOwing(asked.line);
}

std::shared_ptr<ReceiverManager::Asked> ReceiverManager::outOf(Query query, qint32 deviceId) const
{
    for (const auto &a : m_asked)
        if (a->out && a->query == query && (deviceId == 0 || a->deviceId == deviceId))
            return a;
    return nullptr;
}

void ReceiverManager::finishUpdate(std::weak_ptr<GamepadDevice> receiver)
{
    canRequest = false;
    m_updating = false;
    emit toastRequested(QStringLiteral("固件更新成功"));
    after(2500, [this, receiver = std::move(receiver)] { sendRebootRequest(receiver.lock()); });
}

void ReceiverManager::sendRebootRequest(const std::shared_ptr<GamepadDevice> &device)
{
    KSaveKeyData::shared().isUpdateStatus = false;
    if (m_hub)
        m_hub->updateStatusEnded();
    if (!device || device->isRemoved())
        return;
    GamepadHeader h{};
    h.cmd = 0x0007;
    h.len = 8;
    h.totalLen = 8;
    auto asked = std::make_shared<Asked>();
    asked->query = Query::Reboot;
    asked->receiver = device;
    asked->packet = h.toBytes();
    ask(std::move(asked));
}

// --- Replies --------------------------------------------------------------------------

void ReceiverManager::handleInputReport(const QByteArray &report, qint32 deviceId) { parseReply(report, deviceId); }

std::optional<std::pair<QString, QString>> ReceiverManager::versionReply(const QByteArray &b)
{
    const qsizetype n = b.size();
    if (n < 6)
        return std::nullopt;
    const auto at = [&](qsizetype i) { return quint8(b.at(i)); };
    if (at(0) == 0x0C && at(1) == 0x00 && n >= 10)
        return std::pair{QString::asprintf("V%.2f", at(8) / 100.0), QString::number(at(9))};
    if (at(0) == 0x02 && at(1) == 0x22) {
        const quint16 v = quint16(at(2) | (at(3) << 8));
        return std::pair{QString::asprintf("V%.2f", v / 100.0), QString::number(at(4))};
    }
    return std::nullopt;
}

void ReceiverManager::parseReply(const QByteArray &b, qint32 deviceId)
{
    const qsizetype n = b.size();
    if (n < 6 || !canRequest)
        return;
    KData::shared().keyCode = 0;
    const auto at = [&](qsizetype i) { return quint8(b.at(i)); };
    if (at(0) == 0x0C && at(1) == 0x00 && n < 10)
        return;
    if (const auto version = versionReply(b)) {
        // The answer of the query out on that line; with none out, of
        // whoever listens (an update page reading the version itself).
        if (const std::shared_ptr<Asked> asked = outOf(Query::Version, deviceId)) {
            end(asked);
            if (asked->version)
                asked->version(version->first, version->second);
            return;
        }
        callSlot(receiverVersionCallback, version->first, version->second);
        return;
    }
    if (at(1) == 0x05 && at(4) == 0x05) {
        if (n < 21)
            return;
        if (const auto h = GamepadHeader::fromBytes(QByteArrayView(b).sliced(2, 16)))
            callSlot(onSWendleInnerDataReceived, *h, b.mid(18));
        return;
    }
    if (at(0) != 0x00 || at(1) != 0x05)
        return;
    const auto forward = [&] {
        if (n < 21)
            return;
        if (const auto h = GamepadHeader::fromBytes(QByteArrayView(b).sliced(2, 16)))
            callSlot(onSWendleDataReceived, *h, b.mid(18));
    };
    // Chunk and erase acknowledgements of a firmware update are read by the
    // update's own link.
    switch (at(4)) {
    case 0x04:
        if (isWriteFile) {
            forward();
            break;
        }
        callSlot(earseCallback, true);
        break;
    case 0x02:
    case 0xC3:
        forward();
        break;
    case 0x08: {
        if (n < 21)
            return;
        const quint16 pid = quint16(at(18) | (at(19) << 8));
        debugLog() << QStringLiteral(" PID: 0x%1").arg(QString::number(pid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        callSlot(getPidCallback, isKnownReceiverPid(pid));
        break;
    }
    case 0xC0: {
        if (n < 62)
            return;
        const auto info = GAMEAPD_INFO_T::fromBytes(QByteArrayView(b).sliced(18, GAMEAPD_INFO_T::size));
        if (!info)
            return;
        debugLog() << QStringLiteral("GAMEAPD_INFO_T: ") + info->description();
        gamepadInfo = *info;
        Device_Serial = info->chip_uid;
        if (const std::shared_ptr<Asked> asked = outOf(Query::GamepadInfo, deviceId)) {
            end(asked);
            if (asked->info)
                asked->info();
            break;
        }
        callSlot(readGamepadInfoCallback, true);
        break;
    }
    default:
        break;
    }
}
