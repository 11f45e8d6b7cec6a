#include "models/quessa_mouse/QuessaMouseFirmware.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwarePlan.h"
#include "update/ErrorLogManager.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "platform/AppConfig.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <map>

// --- Image preparation ---------------------------------------------------------------------

namespace QuessaMouseImage {

QString emptyText() { return QStringLiteral("固件数据为空"); }
QString unreadableText() { return QStringLiteral("固件文件解析失败（既不是 Intel HEX 也不是有效镜像）"); }
QString outsideFlashText() { return QStringLiteral("固件地址不在鼠标的程序区内，未写入任何内容"); }

bool isIntelHexText(const QByteArray &file)
{
    for (qsizetype i = 0; i < file.size() && i < 64; ++i) {
        const char c = file.at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == ':';
    }
    return false;
}

namespace {

std::optional<QByteArray> quessaHexPairs(QByteArrayView chars)
{
    if (chars.size() % 2)
        return std::nullopt;
    QByteArray out;
    out.reserve(chars.size() / 2);
    for (qsizetype i = 0; i < chars.size(); i += 2) {
        bool ok = false;
        const uint v = QByteArray(chars.sliced(i, 2).data(), 2).toUInt(&ok, 16);
        if (!ok || !std::isxdigit(uchar(chars.at(i))) || !std::isxdigit(uchar(chars.at(i + 1))))
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

} // namespace

std::optional<HexImage> parseIntelHex(const QByteArray &file, quint64 maxSpan, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // The data records, in order; the image is built once their span is
    // known to fit.
    std::map<quint32, char> bytes;
    quint32 upper = 0;
    int records = 0;
    const QList<QByteArray> lines = file.split('\n');
    bool ended = false;
    for (QByteArray line : lines) {
        if (ended)
            break;
        for (const QByteArray &piece : line.split('\r')) {
            const QByteArray l = piece.trimmed();
            if (l.isEmpty())
                continue;
            if (l.at(0) != ':')
                return std::nullopt;
            const auto rec = quessaHexPairs(QByteArrayView(l).sliced(1));
            // Length, address, type, data and the checksum that makes the
            // record's bytes sum to zero: a record cut short or damaged
            // refuses the whole file.
            if (!rec || rec->size() < 5 || rec->size() != quint8(rec->at(0)) + 5)
                return std::nullopt;
            quint8 sum = 0;
            for (char c : *rec)
                sum = quint8(sum + quint8(c));
            if (sum != 0)
                return std::nullopt;
            ++records;
            const quint8 n = quint8(rec->at(0));
            const quint32 address = (quint8(rec->at(1)) << 8) | quint8(rec->at(2));
            const quint8 type = quint8(rec->at(3));
            const QByteArray data = rec->mid(4, n);
            if (type == 0x00) {
                for (qsizetype k = 0; k < data.size(); ++k)
                    bytes[quint32(upper + address + quint32(k))] = data.at(k);
                // Checked as it grows, so a wide span is refused before
                // anything of its size is made.
                if (!bytes.empty() && quint64(bytes.rbegin()->first) - bytes.begin()->first + 1 > maxSpan) {
                    if (tooLarge)
                        *tooLarge = true;
                    return std::nullopt;
                }
            } else if (type == 0x01) {
                ended = true;
                break;
            } else if (type == 0x02 && data.size() >= 2) {
                upper = quint32((quint8(data.at(0)) << 8) | quint8(data.at(1))) * 16u;
            } else if (type == 0x04 && data.size() >= 2) {
                upper = quint32((quint8(data.at(0)) << 8) | quint8(data.at(1))) << 16;
            }
        }
    }
    if (records == 0 || bytes.empty())
        return std::nullopt;
    HexImage out;
    out.lowest = bytes.begin()->first;
    out.image = QByteArray(qsizetype(bytes.rbegin()->first - out.lowest + 1), char(0xFF));
    for (const auto &[address, byte] : bytes)
        out.image[qsizetype(address - out.lowest)] = byte;
    return out;
}

bool looksLikeVectorTable(const QByteArray &image, quint32 base)
{
    if (image.size() < 8)
        return false;
    const auto word = [&](qsizetype at) {
        return quint32(quint8(image.at(at))) | quint32(quint8(image.at(at + 1))) << 8
               | quint32(quint8(image.at(at + 2))) << 16 | quint32(quint8(image.at(at + 3))) << 24;
    };
    const quint32 sp = word(0), reset = word(4);
    return (sp >> 24) > 0x1F && ((sp >> 16) >> 3) < 1025 && reset >= base && quint64(reset) < quint64(base) + image.size();
}

QByteArray scramble(const QByteArray &image, quint8 key)
{
    QByteArray out = image;
    for (char &c : out)
        c = char(quint8(c) ^ key);
    return out;
}

std::expected<Prepared, QString> prepare(const QByteArray &file, quint32 base, quint64 flashSize, bool transform,
                                         quint8 key)
{
    if (file.isEmpty())
        return std::unexpected(emptyText());
    if (isIntelHexText(file)) {
        bool tooLarge = false;
        const auto hex = parseIntelHex(file, flashSize, &tooLarge);
        if (!hex) {
            if (tooLarge)
                return std::unexpected(BlockFirmwareEngine::tooLargeText());
            debugLog() << QStringLiteral("❌ 固件文件像 Intel HEX 文本但解析失败，请检查文件完整性");
            return std::unexpected(unreadableText());
        }
        debugLog() << QStringLiteral("📄 固件文件: Intel HEX 文本，解析出 %1B，基地址 0x%2")
                          .arg(hex->image.size())
                          .arg(hex->lowest, 8, 16, QLatin1Char('0'));
        // The image goes where its records say (or to the base when they
        // start at 0): all of it within the application flash.
        const quint64 start = hex->lowest != 0 ? hex->lowest : base;
        if (start < base || start + quint64(hex->image.size()) > quint64(base) + flashSize) {
            debugLog() << QStringLiteral("❌ 固件地址 0x%1 起 %2B 不在程序区 0x%3 起 %4B 内")
                              .arg(start, 8, 16, QLatin1Char('0'))
                              .arg(hex->image.size())
                              .arg(base, 8, 16, QLatin1Char('0'))
                              .arg(flashSize);
            return std::unexpected(outsideFlashText());
        }
        return Prepared{transform ? scramble(hex->image, key) : hex->image, hex->lowest,
                        QStringLiteral("Intel HEX(.dat)")};
    }
    if (quint64(file.size()) > flashSize)
        return std::unexpected(BlockFirmwareEngine::tooLargeText());
    if (looksLikeVectorTable(file, base)) {
        debugLog() << QStringLiteral("⚠️ 固件文件: 二进制，但内容像真实镜像（向量表合法）");
        if (transform)
            return Prepared{scramble(file, key), base, QStringLiteral("BIN(真实镜像,已变换)")};
        return Prepared{file, base, QStringLiteral("BIN(真实镜像,未变换)")};
    }
    debugLog() << QStringLiteral("📄 固件文件: 二进制 DFU 镜像（已混淆），按原样下发");
    return Prepared{file, base, QStringLiteral("BIN(DFU 镜像)")};
}

} // namespace QuessaMouseImage

// --- Framing --------------------------------------------------------------------------------

namespace {

QByteArray quessaAddressed(quint8 n, quint32 address)
{
    QByteArray p;
    p.append(char(n));
    p.append(char(address >> 24));
    p.append(char(address >> 16));
    p.append(char(address >> 8));
    p.append(char(address));
    return p;
}

} // namespace

QByteArray QuessaMouseBootFraming::command(quint8 type, quint8 id, quint8 declared, const QByteArray &payload)
{
    QByteArray header(6, '\0');
    header[3] = char(declared);
    header[4] = char(type);
    header[5] = char(id);
    return QuessaMouseDataManager::buildPacket(header, payload);
}

QByteArray QuessaMouseBootFraming::probePacket() { return command(0xB0, 0x80, 6, {}); }
QByteArray QuessaMouseBootFraming::enterPacket() { return command(0x00, 0x00, 1, QByteArray(1, char(0xB0))); }
QByteArray QuessaMouseBootFraming::leavePacket() { return command(0xB0, 0x04, 1, QByteArray(1, char(0xB0))); }
QByteArray QuessaMouseBootFraming::versionPacket() { return command(0x00, 0x81, 6, {}); }

QByteArray QuessaMouseBootFraming::packet(const BlockCommand &c) const
{
    switch (c.code) {
    case BlockCommandCode::Erase:
        return command(0xB0, 0x01, 8, QByteArray(8, '\0'));
    case BlockCommandCode::Write:
        return command(0xB0, 0x02, quint8(5 + c.data.size()), quessaAddressed(quint8(c.data.size()), c.address) + c.data);
    case BlockCommandCode::ReadBack: {
        const quint8 n = quint8(c.blockLength);
        return command(0xB0, 0x83, quint8(verifyDataSizeIncludesAddress ? n + 5 : n), quessaAddressed(n, c.address));
    }
    default:
        return {};
    }
}

quint32 QuessaMouseBootFraming::packetOffset(const QByteArray &packet) const
{
    // Program and read-back packets name their address; the others none.
    if (packet.size() >= 11 && quint8(packet.at(4)) == 0xB0 && (quint8(packet.at(5)) == 0x02 || quint8(packet.at(5)) == 0x83))
        return quint32(quint8(packet.at(7))) << 24 | quint32(quint8(packet.at(8))) << 16
               | quint32(quint8(packet.at(9))) << 8 | quint32(quint8(packet.at(10)));
    return 0;
}

bool QuessaMouseBootFraming::replyNamesPosition(BlockCommandCode) const { return true; }

QByteArray QuessaMouseBootFraming::verifyData(const QByteArray &whole, quint8 n, quint32 address, QString *format)
{
    QByteArray reply = whole;
    if (reply.size() >= 2 && quint8(reply.at(0)) == 0x81)
        reply.remove(0, 2);
    if (reply.size() < 6) {
        if (format)
            *format = QStringLiteral("响应过短(%1B)").arg(reply.size());
        return {};
    }
    const QByteArray body = reply.mid(6);
    if (body.size() >= 5 && body.left(5) == quessaAddressed(n, address)) {
        if (format)
            *format = QStringLiteral("size+addr 前缀");
        return body.mid(5, n);
    }
    if (format)
        *format = QStringLiteral("无前缀");
    return body.left(n);
}

QByteArray QuessaMouseBootFraming::readBackData(const BlockCommand &c, const QByteArray &reply) const
{
    QString format;
    const QByteArray data = verifyData(reply, quint8(c.blockLength), c.address, &format);
    debugLog() << QStringLiteral("Quessa Verify 地址: 0x%1 返回格式: %2 返回数据: %3B")
                      .arg(c.address, 8, 16, QLatin1Char('0'))
                      .arg(format)
                      .arg(data.size());
    return data;
}

// --- Link -------------------------------------------------------------------------------------

QuessaMouseBootLink::QuessaMouseBootLink(QuessaMouseDataManager *engine,
                                         std::shared_ptr<const QuessaMouseBootFraming> framing, QObject *parent)
    : BlockFirmwareLink(parent), m_engine(engine), m_framing(std::move(framing))
{
}

std::optional<BlockCommandCode> QuessaMouseBootLink::codeOf(const QByteArray &packet)
{
    if (packet.size() < 6)
        return std::nullopt;
    const quint8 type = quint8(packet.at(4)), id = quint8(packet.at(5));
    if (type == 0xB0) {
        switch (id) {
        case 0x80: return BlockCommandCode::BootInfo;
        case 0x01: return BlockCommandCode::Erase;
        case 0x02: return BlockCommandCode::Write;
        case 0x83: return BlockCommandCode::ReadBack;
        case 0x04: return BlockCommandCode::Restart;
        default: return std::nullopt;
        }
    }
    if (type == 0x00 && id == 0x81)
        return BlockCommandCode::ControllerInfo;
    if (type == 0x00 && id == 0x00)
        return BlockCommandCode::EnterBootloader;
    return std::nullopt;
}

void QuessaMouseBootLink::setWatching(bool watching)
{
    m_watching = watching;
    m_lostReported = false;
    m_watched = watching && m_engine ? m_engine->device() : nullptr;
}

bool QuessaMouseBootLink::deviceLost() const
{
    if (!m_watching)
        return false;
    const auto d = m_watched.lock();
    return !d || d->isRemoved();
}

bool QuessaMouseBootLink::sendPacket(const QByteArray &packet)
{
    const auto code = codeOf(packet);
    if (!m_engine || !code)
        return false;
    if (deviceLost()) {
        // Reported once, after this call has returned.
        if (!m_lostReported) {
            m_lostReported = true;
            QPointer<QuessaMouseBootLink> self(this);
            Scheduler *s = m_engine->hub() ? m_engine->hub()->scheduler() : Scheduler::instance();
            s->schedule(0, [self] {
                if (self)
                    emit self->linkLost();
            }, this);
        }
        return true;
    }
    const quint32 offset = m_framing->packetOffset(packet);
    const bool raw = *code == BlockCommandCode::ReadBack;
    QPointer<QuessaMouseBootLink> self(this);
    const BlockCommandCode c = *code;
    m_engine->enqueue(packet, false, raw, [self, c, offset](const QuessaMouseReply &reply) {
        if (!self)
            return;
        if (reply.succeeded())
            emit self->replyReceived(quint16(c), offset, reply.payload);
        else if (!reply.timedOut && (c == BlockCommandCode::Erase || c == BlockCommandCode::BootInfo))
            emit self->replyRefused(quint16(c), offset);
        else if (self->deviceLost() && !self->m_lostReported) {
            self->m_lostReported = true;
            emit self->linkLost();
        }
    });
    return true;
}

// --- Update ---------------------------------------------------------------------------------------

QuessaMouseDFUManager::QuessaMouseDFUManager(QuessaMouseDataManager *engine, QuessaMouseDeviceStore *store,
                                             QObject *parent)
    : QObject(parent), m_dataManager(engine), m_store(store), m_framing(std::make_shared<QuessaMouseBootFraming>()),
      m_engine(std::make_unique<BlockFirmwareEngine>())
{
    m_engine->setFraming(m_framing);
    if (engine && engine->hub())
        m_engine->setScheduler(engine->hub()->scheduler());
    BlockFirmwarePolicy policy;
    policy.packetSize = 32;
    // The command engine waits 1.2 s for each sending; the block engine
    // sends again just after, twice.
    policy.resendIntervalMs = QuessaMouseDataManager::requestTimeoutMs + 100;
    policy.resendLimit = 2;
    policy.pauseAfterEraseMs = 1000;
    policy.verifyPass = true;
    policy.blockRewriteLimit = 3;
    m_engine->setPolicy(policy);
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &QuessaMouseDFUManager::progressChanged);
}

QuessaMouseDFUManager::~QuessaMouseDFUManager()
{
    m_engine->disconnect(this);
    m_engine->setLink(nullptr);
}

QuessaMouseDFUManager *QuessaMouseDFUManager::of(DeviceHub *hub)
{
    QuessaMouseDataManager *engine = QuessaMouseDataManager::of(hub);
    if (!engine)
        return nullptr;
    if (auto *found = engine->findChild<QuessaMouseDFUManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new QuessaMouseDFUManager(engine, QuessaMouseDeviceStore::of(engine), engine);
}

void QuessaMouseDFUManager::setHeld(bool held)
{
    KSaveKeyData::shared().isUpdateStatus = held;
    if (m_store)
        m_store->setSuspended(held);
    if (!held && m_dataManager && m_dataManager->hub())
        m_dataManager->hub()->updateStatusEnded();
}

bool QuessaMouseDFUManager::startUpdate(const QByteArray &file, quint32 baseAddress, Completion completion)
{
    const auto refuse = [&](const QString &message) {
        debugLog() << QStringLiteral("❌ ") + message;
        ErrorLogManager::shared().log(QStringLiteral("QuessaMouse 固件升级未开始: ") + message);
        if (completion)
            completion(false, message);
        return false;
    };
    if (m_updating || m_engine->isUpdating())
        return refuse(busyText());
    // One update at a time across the mice (each mouse has its own): the
    // update status the hub holds is one for all.
    if (m_dataManager && m_dataManager->hub()) {
        const auto others = m_dataManager->hub()->findChildren<QuessaMouseDFUManager *>();
        if (std::any_of(others.begin(), others.end(), [this](const QuessaMouseDFUManager *d) {
                return d != this && d->isUpdating();
            }))
            return refuse(busyText());
    }
    if (!m_dataManager)
        return refuse(BlockFirmwareEngine::sendFailedText());
    const auto prepared = QuessaMouseImage::prepare(file, baseAddress, flashSize, transformRealImage,
                                                    AppConfig::quessaMouseImageKey());
    if (!prepared)
        return refuse(prepared.error());
    const quint32 start = prepared->start != 0 ? prepared->start : baseAddress;
    if (quint64(start) + quint64(prepared->image.size()) > 0x100000000ull)
        return refuse(BlockFirmwareEngine::tooLargeText());

    FirmwareModel segment;
    FIRMWARE_HEADER_T header;
    header.desAddress = start;
    header.desLen = quint32(prepared->image.size());
    segment.header = header;
    segment.bytes = prepared->image;
    const QString startLine = QStringLiteral("🚀 开始 DFU 升级 固件来源: %1 固件大小: %2 bytes 写入起始: 0x%3")
                                  .arg(prepared->source)
                                  .arg(prepared->image.size())
                                  .arg(start, 8, 16, QLatin1Char('0'));
    debugLog() << startLine;
    ErrorLogManager::shared().log(QStringLiteral("QuessaMouse ") + startLine);

    m_framing->verifyDataSizeIncludesAddress = verifyDataSizeIncludesAddress;
    m_dataManager->verifyDataSizeIncludesAddress = verifyDataSizeIncludesAddress;
    m_engine->setLink(nullptr);
    m_link = std::make_unique<QuessaMouseBootLink>(m_dataManager, m_framing);
    m_engine->setLink(m_link.get());
    QuessaMouseBootLink *link = m_link.get();

    const auto raw = [](BlockCommandCode code, QByteArray packet, bool await = true) {
        return BlockFirmwareStep::command(code, [packet](const FirmwareModel *) { return packet; }, await);
    };
    const auto probe = [raw](std::function<QList<BlockFirmwareStep>()> unanswered) {
        BlockFirmwareStep s = raw(BlockCommandCode::BootInfo, QuessaMouseBootFraming::probePacket());
        s.resendIntervalMs = QuessaMouseDataManager::requestTimeoutMs + 300;
        s.resendLimit = 19;
        s.retryAfterRefusalMs = 300;
        s.ifUnanswered = std::move(unanswered);
        s.noAnswerText = probeFailedText();
        return s;
    };
    const BlockFirmwareStep enter = raw(BlockCommandCode::EnterBootloader, QuessaMouseBootFraming::enterPacket(), false);
    BlockSegmentPlan entry;
    entry.segment = 0;
    entry.mode = BlockSegmentPlan::Mode::Image;
    entry.baseAddress = start;
    if (enterBootloaderFirst) {
        BlockFirmwareStep version = raw(BlockCommandCode::ControllerInfo, QuessaMouseBootFraming::versionPacket());
        version.ifUnanswered = [] { return QList<BlockFirmwareStep>{}; };
        entry.opening << version << enter << BlockFirmwareStep::pause(1500);
    }
    // The bootloader answers, or the mouse is sent into it once.
    entry.opening << probe([probe, enter] {
        return QList<BlockFirmwareStep>{enter, BlockFirmwareStep::pause(1500), probe(nullptr)};
    });
    entry.opening << BlockFirmwareStep::act([link] {
        link->setWatching(true);
        return std::optional<QString>();
    });
    BlockFirmwareStep version = raw(BlockCommandCode::ControllerInfo, QuessaMouseBootFraming::versionPacket());
    version.resendIntervalMs = QuessaMouseDataManager::requestTimeoutMs + 500;
    version.resendLimit = 4;
    version.ifUnanswered = [] {
        debugLog() << QStringLiteral("⚠️ 已写入并校验通过，但退出 BL 后未读到版本号");
        return QList<BlockFirmwareStep>{};
    };
    // The bootloader restarts into the new firmware and does not answer.
    entry.closing << BlockFirmwareStep::act([link] {
        link->setWatching(false);
        return std::optional<QString>();
    }) << raw(BlockCommandCode::Restart, QuessaMouseBootFraming::leavePacket(), false)
                  << BlockFirmwareStep::pause(1500) << version;
    BlockFirmwarePlan plan;
    plan.segments << entry;
    m_engine->setPlan(plan);
    m_engine->firmwareArray = {segment};
    BlockFirmwarePolicy policy = m_engine->policy();
    policy.flashSize = flashSize;
    m_engine->setPolicy(policy);

    // Nothing of the store's reaches the bootloader from here on.
    m_updating = true;
    // The mouse restarts into its bootloader and back on its own engine.
    m_dataManager->setAwaitingRestart(true);
    m_completion = std::move(completion);
    m_lastMessage.clear();
    setHeld(true);
    m_dataManager->cancelAllRequests();
    QPointer<QuessaMouseDFUManager> self(this);
    if (!m_engine->startUpdate([self](bool ok, const QString &message) {
            if (self)
                self->end(ok, message);
        })) {
        return false;
    }
    return true;
}

void QuessaMouseDFUManager::end(bool success, const QString &message)
{
    if (!m_updating)
        return;
    m_updating = false;
    if (m_dataManager)
        m_dataManager->setAwaitingRestart(false);
    if (m_link)
        m_link->setWatching(false);
    setHeld(false);
    // A mouse unplugged on the way is not waiting in its bootloader.
    const bool unplugged = message == BlockFirmwareEngine::deviceLostText() || !m_dataManager || !m_dataManager->device();
    m_lastMessage = success ? message : message + (unplugged ? unpluggedSuffix() : abortSuffix());
    const QString line = success ? QStringLiteral("🎉 固件升级完成: ") + message : QStringLiteral("❌ DFU 失败: ") + message;
    debugLog() << line;
    ErrorLogManager::shared().log(QStringLiteral("QuessaMouse ") + line);
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(success, m_lastMessage);
}

QStringList QuessaMouseDFUManager::messageParts(const QString &message)
{
    for (const QString &suffix : {abortSuffix(), unpluggedSuffix()})
        if (message.size() > suffix.size() && message.endsWith(suffix))
            return {message.chopped(suffix.size()), suffix};
    return {message};
}

QString QuessaMouseDFUManager::userText(const QString &message)
{
    QString text;
    for (const QString &part : messageParts(message))
        text += L(part);
    return text;
}
