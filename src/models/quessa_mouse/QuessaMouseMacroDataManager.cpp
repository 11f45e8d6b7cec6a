/*
 * Reads, writes, deletes, binds and renames the macros kept in the mouse, through asynchronous
 * commands. Public operations are queued as chains that run one after another; the step functions
 * are the parts of a chain, and each chain has to call `finished` to let the next one start. Macro
 * content travels in pieces through one shared transfer object. A command that got no answer is
 * followed by a read that decides what happened. What stays undecided is kept in the unsettled
 * sets and clears m_slotsRead, which holds back further deletes and guarded saves until loadMacros
 * has settled it.
 */
#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

#include "device/DeviceHub.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "macro/MacroListStore.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QJsonValue>
#include "platform/Scheduler.h"

// qCDebug does not evaluate what is streamed into it while its category is off, so a log line must
// not contain a call the code depends on.
#define debugLog() qCDebug(lcTallowin).noquote()

namespace {

// Data bytes in one piece. It is the chunk size of the transfer, the size byte of each read
// request and the most taken from one answer, so these have to change together.
constexpr int quessaMacroPiece = 51;
// The head of a data request: two bytes of ID, two zero bytes, two of offset and one of size. The
// mouse repeats it in front of the data.
constexpr int quessaMacroEchoSize = 7;

// A negative limit prints all bytes; long dumps pass a limit to keep the log readable.
QString quessaMacroHex(const QByteArray &bytes, qsizetype limit = -1)
{
    const QByteArray part = limit >= 0 ? bytes.left(limit) : bytes;
    return QString::fromLatin1(part.toHex(' ').toUpper());
}

QString quessaMacroCode(quint8 code) { return QStringLiteral("0x") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }

QString quessaMacroIDs(const QList<quint16> &ids)
{
    QStringList parts;
    for (quint16 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString quessaMacroParams(const QByteArray &params)
{
    QStringList parts;
    for (char b : params)
        parts << QString::number(quint8(b));
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// High byte first: 258 becomes 01 02. stepCreate writes the macro's length with it as well, so
// that length has to fit in 16 bits.
QByteArray quessaMacroId(quint16 id)
{
    QByteArray b;
    b.append(char(id >> 8));
    b.append(char(id & 0xFF));
    return b;
}

// The reply holds the ID in two bytes and the length in four, high byte first: 00 02 00 00 01 2C
// is macro 2 with 300 bytes. The result 0 means either an empty macro or a reply that is short or
// names another macro. Callers that must tell these apart test the payload themselves.
quint32 quessaMacroInfoLength(const QByteArray &p, quint16 id)
{
    if (p.size() < 6 || quint16(quint8(p.at(0)) << 8 | quint8(p.at(1))) != id)
        return 0;
    // Each byte is widened to quint32 before the shift, so a high byte of 0x80 or more does not
    // overflow a signed int.
    return quint32(quint8(p.at(2))) << 24 | quint32(quint8(p.at(3))) << 16 | quint32(quint8(p.at(4))) << 8
           | quint32(quint8(p.at(5)));
}

// True for a piece made of 0x00 alone or of 0xFF alone. A mixture of the two, or an empty piece,
// is not filler.
bool quessaMacroAllFiller(QByteArrayView piece)
{
    if (piece.isEmpty())
        return false;
    const char first = piece.at(0);
    if (first != '\0' && first != char(0xFF))
        return false;
    for (char c : piece)
        if (c != first)
            return false;
    return true;
}

} // namespace

// --- Link and framing -----------------------------------------------------------------------------

QuessaMouseMacroTransferLink::QuessaMouseMacroTransferLink(QuessaMouseDataManager *engine, QObject *parent)
    : ConfigTransferLink(parent), m_engine(engine)
{
}

// Returns false without sending and without a signal when there is no device. Otherwise the
// outcome comes later as `answered` or `failed`, unless a newer request or the link's destruction
// has overtaken it.
bool QuessaMouseMacroTransferLink::send(Request kind, const QByteArray &packet)
{
    if (!m_engine || !m_engine->device())
        return false;
    // Each request takes a new number and its answer is compared with the current one, so a late
    // answer to an earlier request is dropped and not taken as the data of the newer one.
    const quint64 generation = ++m_generation;
    const bool read = kind == Request::Read;
    QPointer<QuessaMouseMacroTransferLink> self(this);
    m_unanswered = false;
    m_engine->enqueue(packet, false, false, [self, generation, read, packet](const QuessaMouseReply &r) {
        if (!self || self->m_generation != generation)
            return;
        if (!r.succeeded()) {
            // Set before the signal goes out, since handlers run inside the emit and may ask at
            // once whether the request was refused or just not answered.
            self->m_unanswered = r.outcomeUnknown();
            debugLog() << QStringLiteral("Quessa 宏命令失败 超时=%1 status=%2 负载=%3B")
                              .arg(r.timedOut ? u"true" : u"false", mouseStatusName(r.status))
                              .arg(r.payload.size());
            // A mouse that went comes first, then a timeout; only what remains is reported as a
            // refusal.
            emit self->failed(r.mouseGone  ? QuessaMouseReply::mouseGoneText()
                              : r.timedOut ? ChunkedTransfer::noAnswerText()
                                           : refusedText());
            return;
        }
        // A write has no data to hand on, so a successful reply is enough and its payload is not
        // examined.
        if (!read) {
            emit self->answered({});
            return;
        }
        const QByteArray &p = r.payload;
        debugLog() << QStringLiteral("Quessa 宏数据响应 offset=%1：%2B [%3%4]")
                          .arg(quint16(quint8(packet.at(10)) << 8 | quint8(packet.at(11))))
                          .arg(p.size())
                          .arg(quessaMacroHex(p, 24), p.size() > 24 ? QStringLiteral(" …") : QString());
        // The echo alone, or less, means that no data came: an empty piece is handed on, not an
        // error. This test also guarantees the seven bytes the comparison below takes.
        if (p.size() <= quessaMacroEchoSize) {
            emit self->answered({});
            return;
        }
        // The echo must repeat the request's head: the macro, the offset
        // and the size asked for.
        if (p.first(quessaMacroEchoSize) != packet.mid(QuessaMouseDataManager::headerSize, quessaMacroEchoSize)) {
            emit self->failed(wrongEchoText());
            return;
        }
        // The echo is cut off and at most one piece is taken, so bytes after it do not get into
        // the macro.
        emit self->answered(p.mid(quessaMacroEchoSize, quessaMacroPiece));
    });
    return true;
}

// Ties the generic transfer to one macro: the ID is captured in both packet builders, so the
// framing has to be set again before a transfer for another macro.
ChunkedTransferFraming quessaMouseMacroFraming(quint16 macroID)
{
    ChunkedTransferFraming f;
    f.chunkSize = quessaMacroPiece;
    f.readRequest = [macroID](quint32 offset, quint16, quint32) {
        QByteArray payload = quessaMacroId(macroID);
        payload.append(2, '\0');
        // Only the low 16 bits of the offset are sent. The seventh piece starts at 6 * 51 = 306,
        // sent as 01 32.
        payload.append(char(offset >> 8));
        payload.append(char(offset & 0xFF));
        // A read asks for a full piece each time, also at the end of the macro, and fills the data
        // area with zeros so that the request has the size of a full write.
        payload.append(char(quessaMacroPiece));
        payload.append(quessaMacroPiece, '\0');
        return QuessaMouseDataManager::buildPacket(QByteArray::fromHex("0000023A0483"), payload);
    };
    f.writePacket = [macroID](quint32 offset, QByteArrayView piece, quint32) {
        QByteArray payload = quessaMacroId(macroID);
        payload.append(2, '\0');
        payload.append(char(offset >> 8));
        payload.append(char(offset & 0xFF));
        // Unlike the read request, a write names the real size: the last piece of a 120-byte macro
        // is 18 bytes.
        payload.append(char(piece.size()));
        payload.append(piece.data(), piece.size());
        return QuessaMouseDataManager::buildPacket(QByteArray::fromHex("000002000403"), payload);
    };
    f.isFiller = quessaMacroAllFiller;
    // The queue ends every request within its own 1.2 s.
    f.answerTimeoutMs = 5000;
    return f;
}

// --- The manager -----------------------------------------------------------------------------------

QuessaMouseMacroDataManager::QuessaMouseMacroDataManager(QuessaMouseDataManager *engine, QuessaMouseDeviceStore *store,
                                                         QObject *parent)
    : QObject(parent), m_engine(engine), m_store(store), m_link(engine), m_transfer()
{
    // The transfer has no link of its own after construction, so it gets this one before any step
    // can use it.
    m_transfer.setLink(&m_link);
    // On a disconnect the state is dropped only if the engine has no device left. Without a hub
    // nothing is connected and the state stays until the next load.
    if (DeviceHub *hub = engine ? engine->hub() : nullptr)
        connect(hub, &DeviceHub::USBDisConnect, this, [this] {
            if (!m_engine || !m_engine->device())
                forgetDevice();
        });
}

// All that was learned from the mouse goes together, so that nothing of one mouse is applied to
// another. With m_slotsRead false, deletes and guarded saves answer notRead until a load succeeds.
// Queued chains are not touched: they still run and end by themselves.
void QuessaMouseMacroDataManager::forgetDevice()
{
    m_slotsRead = false;
    slotMacroIDs.clear();
    macroBindings.clear();
    buttonBindings.clear();
    m_knownSteps.clear();
    m_unsettled.clear();
    m_unsettledDeletes.clear();
    m_unsettledNames.clear();
    lastSpaceInfo = QStringLiteral("未读取");
}

// The action count of a macro whose content was read whole. nullopt means not known, which is
// different from a macro with 0 actions.
std::optional<int> QuessaMouseMacroDataManager::knownActions(quint16 id) const
{
    const auto it = m_knownSteps.constFind(id);
    if (it == m_knownSteps.cend())
        return std::nullopt;
    return it->actions;
}

QuessaMouseMacroDataManager *QuessaMouseMacroDataManager::of(DeviceHub *hub)
{
    return of(QuessaMouseDataManager::of(hub));
}

// One manager per engine: an existing direct child is found again, otherwise one is created with
// the engine as parent, which then owns and deletes it. Callers must not delete the result.
// Without an engine there is no manager and the result is null.
QuessaMouseMacroDataManager *QuessaMouseMacroDataManager::of(QuessaMouseDataManager *engine)
{
    if (!engine)
        return nullptr;
    if (auto *found = engine->findChild<QuessaMouseMacroDataManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new QuessaMouseMacroDataManager(engine, QuessaMouseDeviceStore::of(engine), engine);
}

// The order counts beyond display: saveWithBindings and finishDelete walk this list, so forward is
// handled before back.
const QList<QuessaMouseMacroDataManager::SideButton> &QuessaMouseMacroDataManager::bindableSideButtons()
{
    static const QList<SideButton> buttons{{"侧键 1", MouseButtonID::forward}, {"侧键 2", MouseButtonID::back}};
    return buttons;
}

quint8 QuessaMouseMacroDataManager::profile() const { return m_store ? m_store->activeProfileID : 0; }

void QuessaMouseMacroDataManager::send(const char *headerHex, const QByteArray &payload,
                                       QuessaMouseDataManager::Completion completion)
{
    // The completion is called here as well, with a reply nothing was filled into, and before send
    // returns. A chain waiting for it would otherwise hold up the queue.
    if (!m_engine) {
        completion(QuessaMouseReply{});
        return;
    }
    m_engine->sendCommand(QByteArray::fromHex(headerHex), payload, false, false, std::move(completion));
}

// Writes the log line of a failure along with giving the result. Some callers use it for the log
// alone and decide by the reply itself.
bool QuessaMouseMacroDataManager::commandSucceeded(const QuessaMouseReply &r) const
{
    if (r.succeeded())
        return true;
    debugLog() << QStringLiteral("Quessa 宏命令失败 超时=%1 status=%2 负载=%3B%4")
                      .arg(r.timedOut ? u"true" : u"false", mouseStatusName(r.status))
                      .arg(r.payload.size())
                      .arg(r.payload.isEmpty() ? QString() : QStringLiteral(" [") + quessaMacroHex(r.payload) + QStringLiteral("]"));
    return false;
}

// Slots count from 1. Until a load has filled slotMacroIDs the slot number serves as the ID, held
// within the valid slots: slot 2 gives 2. A slot below 1 is treated as the first.
quint16 QuessaMouseMacroDataManager::macroID(int slot) const
{
    const int index = std::max(slot - 1, 0);
    if (index < slotMacroIDs.size())
        return slotMacroIDs.at(index);
    return quint16(std::clamp(slot, 1, QuessaMouseMacroLimits::slotCount));
}

// Holds one binding per macro, even if several buttons run it; loadMacros decides which one stays.
std::optional<QuessaMouseMacroBinding> QuessaMouseMacroDataManager::binding(quint16 id) const
{
    if (auto it = macroBindings.constFind(id); it != macroBindings.cend())
        return *it;
    return std::nullopt;
}

// --- Chains ----------------------------------------------------------------------------------------

void QuessaMouseMacroDataManager::runChain(Chain chain)
{
    // A chain always goes through the list, so one asked for while another runs waits its turn. A
    // chain that does not call `finished` blocks all that follow, and so does a step that calls
    // runChain and waits for it: the new chain would sit behind the one waiting.
    m_chains.append(std::move(chain));
    if (m_running)
        return;
    m_running = true;
    Chain next = m_chains.takeFirst();
    // Taken at the start of each chain, so that a disconnect during an earlier chain is not blamed
    // on this one.
    m_goneMark = m_engine ? m_engine->goneCount() : 0;
    QPointer<QuessaMouseMacroDataManager> self(this);
    next([self] {
        if (self)
            self->chainEnded();
    });
}

void QuessaMouseMacroDataManager::chainEnded()
{
    // m_running stays true from one chain to the next. An operation asked for from a completion
    // therefore joins the end of the list and does not start beside the running one.
    if (m_chains.isEmpty()) {
        m_running = false;
        return;
    }
    Chain next = m_chains.takeFirst();
    m_goneMark = m_engine ? m_engine->goneCount() : 0;
    QPointer<QuessaMouseMacroDataManager> self(this);
    next([self] {
        if (self)
            self->chainEnded();
    });
}

// --- Local names ------------------------------------------------------------------------------------

QJsonObject QuessaMouseMacroDataManager::localMacroNames()
{
    // The check returns an empty string to accept the object, or the reason naming the key that is
    // not a text. Keys are macro IDs in decimal, as in "2".
    return MacroListStore::instance()->readObject(QString::fromLatin1(namesKey), [](const QJsonObject &o) {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it.value().isString())
                return QStringLiteral("%1 is not a text").arg(it.key());
        return QString();
    });
}

std::optional<QString> QuessaMouseMacroDataManager::localName(quint16 id)
{
    // A missing entry and one of blanks alone both count as no name, so callers need test only for
    // nullopt.
    const QString name = localMacroNames().value(QString::number(id)).toString().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void QuessaMouseMacroDataManager::setLocalName(const QString &name, quint16 id)
{
    // The object is read, changed and written back whole, which keeps the names of the other
    // macros. A blank name removes the entry, so no empty texts are stored.
    QJsonObject o = localMacroNames();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        o.remove(QString::number(id));
    else
        o.insert(QString::number(id), trimmed);
    MacroListStore::instance()->writeObject(QString::fromLatin1(namesKey), o);
}

void QuessaMouseMacroDataManager::removeLocalName(quint16 id)
{
    QJsonObject o = localMacroNames();
    o.remove(QString::number(id));
    MacroListStore::instance()->writeObject(QString::fromLatin1(namesKey), o);
}

// --- Space and ID list -------------------------------------------------------------------------------

void QuessaMouseMacroDataManager::stepSpace(std::function<void(const QByteArray &)> then)
{
    // Runs inside a chain and does not queue itself. If the manager is destroyed before the reply,
    // `then` is not called.
    QPointer<QuessaMouseMacroDataManager> self(this);
    send("000002080480", {}, [self, then](const QuessaMouseReply &r) {
        if (!self)
            return;
        const QByteArray &p = r.payload;
        // Eight bytes are two 32-bit numbers, high byte first, the total and then the free space:
        // 00 00 10 00 00 00 0F 00 reads as 4096 and 3840. Any shorter reply is kept as raw hex.
        // The text is also used by stepVerify when it logs a mismatch.
        if (p.size() >= 8) {
            const auto u32 = [&](int i) {
                return quint32(quint8(p.at(i))) << 24 | quint32(quint8(p.at(i + 1))) << 16
                       | quint32(quint8(p.at(i + 2))) << 8 | quint32(quint8(p.at(i + 3)));
            };
            self->lastSpaceInfo = QStringLiteral("总 %1B / 可用 %2B").arg(u32(0)).arg(u32(4));
            debugLog() << QStringLiteral("Quessa 鼠标宏空间：") + self->lastSpaceInfo;
        } else {
            self->lastSpaceInfo = QStringLiteral("原始 ") + quessaMacroHex(p);
            debugLog() << QStringLiteral("Quessa 鼠标宏空间信息: ") + self->lastSpaceInfo;
        }
        if (then)
            then(p);
    });
}

void QuessaMouseMacroDataManager::readMacroSpace(std::function<void(const QByteArray &)> completion)
{
    // The public form of stepSpace: it waits for its turn and releases the queue after the caller
    // has been told.
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, completion](std::function<void()> finished) {
        if (!self)
            return finished();
        self->stepSpace([completion, finished](const QByteArray &p) {
            if (completion)
                completion(p);
            finished();
        });
    });
}

void QuessaMouseMacroDataManager::stepIDList(std::function<void(const QList<quint16> &)> then)
{
    // Without an engine the caller gets an empty list at once, so its chain goes on.
    if (!m_engine) {
        then({});
        return;
    }
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_engine->readMacroIDList(0, false, [self, then](const QuessaMouseReply &r) {
        // An empty list can mean no macros or no answer. This flag keeps the difference, and
        // loadMacros needs it before it calls the slot list read.
        if (self)
            self->m_idListAnswered = r.succeeded();
        const QList<quint16> ids = QuessaCodec::decodeMacroIDList(r.payload);
        debugLog() << QStringLiteral("Quessa 鼠标宏 ID 列表: [%1] 原始=%2B [%3]")
                          .arg(quessaMacroIDs(ids)).arg(r.payload.size()).arg(quessaMacroHex(r.payload));
        if (then)
            then(ids);
    });
}

void QuessaMouseMacroDataManager::readMacroIDList(std::function<void(const QList<quint16> &)> then)
{
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, then](std::function<void()> finished) {
        if (!self)
            return finished();
        // The list is handed on before the queue is released, so the caller sees it before a later
        // chain can change anything.
        self->stepIDList([then, finished](const QList<quint16> &ids) {
            if (then)
                then(ids);
            finished();
        });
    });
}

// --- Load -------------------------------------------------------------------------------------------

void QuessaMouseMacroDataManager::loadMacros(std::function<void(const QList<QuessaMouseMacro> &)> completion)
{
    // The order is count, ID list, button bindings, names, open saves, open deletes, infos.
    // Bindings come before the open deletes because those reset the buttons found running a
    // deleted macro, and the infos come last so that they describe the mouse after all this.
    // Failed reads do not stop the load: the caller still gets a list, and m_slotsRead tells
    // whether it can be relied on.
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, completion](std::function<void()> finished) {
        if (!self)
            return finished();
        self->send("000002020484", {}, [self, completion, finished](const QuessaMouseReply &count) {
            if (!self)
                return finished();
            // The slot list is the mouse's only once its count, its IDs and
            // the buttons' bindings were answered.
            self->m_slotsAnswered = count.succeeded();
            // Both start as true and are cleared by the first button or info read that fails. No
            // later success sets them again within this load.
            self->m_bindingsAnswered = true;
            self->m_infosAnswered = true;
            const QByteArray &c = count.payload;
            // The count is the last two bytes, high byte first, or the only byte there is; an
            // empty reply gives 0. The number goes to the log alone. What matters for the load is
            // that the request was answered.
            const int n = c.size() >= 2 ? quint8(c.at(c.size() - 2)) << 8 | quint8(c.at(c.size() - 1))
                          : c.size() == 1 ? quint8(c.at(0)) : 0;
            debugLog() << QStringLiteral("Quessa 鼠标宏数量: %1").arg(n);
            self->stepIDList([self, completion, finished](const QList<quint16> &ids) {
                if (!self)
                    return finished();
                self->loadBindings(0, {}, [self, ids, completion, finished](QHash<MouseButtonID, Binding> found) {
                    if (!self)
                        return finished();
                    // The listed IDs are cleaned of duplicates and of values outside 1 to 64, and
                    // are used for the log messages that follow. They do not choose which slots
                    // are shown.
                    QList<quint16> inRange;
                    for (quint16 id : ids)
                        if (id >= 1 && id <= 64 && !inRange.contains(id))
                            inRange << id;
                    std::sort(inRange.begin(), inRange.end());
                    if (!ids.isEmpty() && inRange.isEmpty())
                        debugLog() << QStringLiteral("Quessa 宏 ID 列表解析可疑（%1）").arg(quessaMacroIDs(ids));
                    QList<quint16> outside;
                    for (quint16 id : inRange)
                        if (id > QuessaMouseMacroLimits::slotCount)
                            outside << id;
                    if (!outside.isEmpty())
                        debugLog() << QStringLiteral("Quessa 宏 ID 列表含槽位外的 ID（%1）：界面只有 M1–M%2，这些宏不显示")
                                          .arg(quessaMacroIDs(outside)).arg(QuessaMouseMacroLimits::slotCount);
                    QList<QuessaMouseMacro> macros;
                    QStringList slotsText;
                    // Each slot is given its own number as the device ID, whatever the list said.
                    // Whether the mouse holds a macro there is filled in by loadInfos.
                    for (int s = 1; s <= QuessaMouseMacroLimits::slotCount; ++s) {
                        QuessaMouseMacro m = QuessaMouseMacro::empty(s);
                        m.macroID = quint16(s);
                        macros << m;
                        slotsText << QStringLiteral("M%1→id%2").arg(s).arg(s);
                    }
                    debugLog() << QStringLiteral("Quessa 宏槽位映射: ") + slotsText.join(QStringLiteral(", "));
                    self->loadNames(0, macros, [self, found, completion, finished](QList<QuessaMouseMacro> named) {
                        if (!self)
                            return finished();
                        // A macro a save left unknown is read before the
                        // infos count its actions.
                        self->settleUnanswered(self->m_unsettled.keys(), [self, named, found, completion, finished] {
                            if (!self)
                                return finished();
                            // The map handed on from here replaces the one read earlier: buttons
                            // that settleDeletes has reset are no longer in it, so they are not
                            // shown as bound below.
                            self->settleDeletes(self->m_unsettledDeletes.values(), found,
                                                [self, named, completion, finished](Bindings found) {
                            if (!self)
                                return finished();
                            self->loadInfos(0, named, [self, found, completion, finished](QList<QuessaMouseMacro> done) {
                                if (!self)
                                    return finished();
                                // Buttons in code order, so the last of several
                                // running one macro is always the same.
                                QList<MouseButtonID> buttons = found.keys();
                                std::sort(buttons.begin(), buttons.end());
                                // Rebuilt from nothing, so bindings that no longer exist on the
                                // mouse do not survive a load.
                                self->macroBindings.clear();
                                for (MouseButtonID b : buttons) {
                                    const Binding binding = found.value(b);
                                    bool matched = false;
                                    for (QuessaMouseMacro &m : done) {
                                        // Comparison is by device ID. If two buttons run macro 2,
                                        // both are put in its boundButtons, but its mode and loop
                                        // count are those of the later button.
                                        if (m.deviceID() != binding.macroID)
                                            continue;
                                        m.boundButtons.insert(b);
                                        m.execution = binding.execution;
                                        m.loopCount = binding.loopCount;
                                        matched = true;
                                    }
                                    if (!matched)
                                        debugLog() << QStringLiteral("Quessa 宏绑定：按键 %1 指向槽位外的宏 ID=%2，界面不显示")
                                                          .arg(quessaMacroCode(quint8(b))).arg(binding.macroID);
                                    self->macroBindings.insert(binding.macroID, binding);
                                }
                                // Published together at the end of the load, so that until then
                                // the other methods work on the previous slots and bindings and
                                // not on half of the new ones.
                                self->slotMacroIDs.clear();
                                for (const QuessaMouseMacro &m : done)
                                    self->slotMacroIDs << m.deviceID();
                                self->buttonBindings = found;
                                // True only if each kind of read was answered and nothing waits to
                                // be settled. Saving over a slot and deleting both rest on it,
                                // because they reset buttons and replace macros according to this
                                // list.
                                self->m_slotsRead = self->m_slotsAnswered && self->m_idListAnswered
                                                    && self->m_bindingsAnswered && self->m_infosAnswered
                                                    && self->m_unsettled.isEmpty()
                                                    && self->m_unsettledDeletes.isEmpty()
                                                    && self->m_unsettledNames.isEmpty();
                                if (completion)
                                    completion(done);
                                finished();
                            });
                            });
                        });
                    });
                });
            });
        });
    });
}

// Reads one button per call and calls itself with the next index; `found` travels by value, so
// each answer adds to its own copy. A button that does not run a macro is left out of the map.
// Without an engine, what was found so far is handed on.
void QuessaMouseMacroDataManager::loadBindings(int index, QHash<MouseButtonID, Binding> found,
                                               std::function<void(QHash<MouseButtonID, Binding>)> then)
{
    static const MouseButtonID order[] = {MouseButtonID::left, MouseButtonID::right, MouseButtonID::middle,
                                          MouseButtonID::back, MouseButtonID::forward};
    if (index >= int(std::size(order)) || !m_engine) {
        then(found);
        return;
    }
    const MouseButtonID button = order[index];
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_engine->readButtonMapping(profile(), quint8(button), [self, index, found, button, then](const QuessaMouseReply &r) mutable {
        if (!self)
            return then(found);
        // The load goes on after a failed button, but its silence must not pass for "runs no
        // macro": settleDeletes and m_slotsRead both test this flag.
        if (!r.succeeded())
            self->m_bindingsAnswered = false;
        if (const auto m = QuessaCodec::decodeMappingReply(r.payload))
            if (const auto b = quessaMouseMacroBinding(m->functionID(), m->params))
                found.insert(button, *b);
        self->loadBindings(index + 1, found, then);
    });
}

// Goes through the macros one by one, in the same way as loadBindings. The name held by the mouse
// wins, then the local one, then an empty text.
void QuessaMouseMacroDataManager::loadNames(int index, QList<QuessaMouseMacro> macros,
                                            std::function<void(QList<QuessaMouseMacro>)> then)
{
    if (index >= macros.size() || !m_engine) {
        then(macros);
        return;
    }
    const quint16 id = macros.at(index).deviceID();
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_engine->readMacroName(id, false, [self, index, macros, id, then](const QuessaMouseReply &r) mutable {
        if (!self)
            return then(macros);
        const QString device = decodeQuessaMouseMacroName(r.payload).value_or(QString());
        // A rename left unknown is known once the mouse answers for the
        // name, with one or with none.
        if (!r.timedOut && self->m_unsettledNames.remove(id) && !device.trimmed().isEmpty())
            setLocalName(device, id);
        // An answer without a usable name and no answer at all are treated alike here: the local
        // name fills in.
        macros[index].name = !device.isEmpty() ? device : localName(id).value_or(QString());
        self->loadNames(index + 1, macros, then);
    });
}

// Finds out slot by slot whether the mouse holds a macro, and takes the number of actions from an
// earlier full read if that still applies. The content itself is not read here.
void QuessaMouseMacroDataManager::loadInfos(int index, QList<QuessaMouseMacro> macros,
                                            std::function<void(QList<QuessaMouseMacro>)> then)
{
    if (index >= macros.size() || !m_engine) {
        then(macros);
        return;
    }
    const quint16 id = macros.at(index).deviceID();
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_engine->readMacroInfo(id, false, [self, index, macros, id, then](const QuessaMouseReply &r) mutable {
        if (!self)
            return then(macros);
        // Whether a slot holds a macro is the mouse's word alone.
        if (!r.succeeded())
            self->m_infosAnswered = false;
        const QByteArray &p = r.payload;
        if (p.size() >= 6) {
            const quint16 replyID = quint16(quint8(p.at(0)) << 8 | quint8(p.at(1)));
            // A reply naming another macro says nothing about this one. The slot is then shown as
            // empty and its remembered count is dropped.
            if (replyID == id) {
                const quint32 length = quessaMacroInfoLength(p, id);
                debugLog() << QStringLiteral("Quessa 宏信息 id=%1：%2B").arg(id).arg(length);
                macros[index].exists = length != 0;
                // Another length: the macro changed since it was read.
                const auto known = self->m_knownSteps.constFind(id);
                // The length serves as the sign of an unchanged macro: remembered at 40 bytes and
                // still 40, the count is reused; now 52, it is forgotten until the macro is read
                // again.
                if (length != 0 && known != self->m_knownSteps.cend() && known->length == length)
                    macros[index].actionCount = known->actions;
                else
                    self->m_knownSteps.remove(id);
            } else {
                debugLog() << QStringLiteral("Quessa 宏信息 id=%1 回读异常（id=%2，%3B），按不存在处理")
                                  .arg(id).arg(replyID).arg(p.size());
                macros[index].exists = false;
                self->m_knownSteps.remove(id);
            }
        } else {
            macros[index].exists = false;
            self->m_knownSteps.remove(id);
        }
        self->loadInfos(index + 1, macros, then);
    });
}

void QuessaMouseMacroDataManager::rememberSteps(quint16 id, quint32 length, const QByteArray &events)
{
    // Only a macro read whole, of the length its info gave.
    if (length == 0 || quint32(events.size()) != length) {
        // A read of 100 bytes for a recorded length of 120 is not whole, so its count would be too
        // low. The older entry goes as well, since it can no longer be vouched for.
        m_knownSteps.remove(id);
        return;
    }
    // Decoded into a scratch macro, from which only the action count is kept.
    QuessaMouseMacro decoded = QuessaMouseMacro::empty(0);
    decodeQuessaMouseMacroEvents(events, decoded);
    m_knownSteps.insert(id, {length, decoded.actionCount});
}

// --- Read ---------------------------------------------------------------------------------------------

void QuessaMouseMacroDataManager::stepReadEvents(quint16 id, std::function<void(const QByteArray &)> then)
{
    // A read that ends in a failure gives what it had not: nothing.
    stepReadHeld(id, [then](std::optional<QByteArray> events) { then(events.value_or(QByteArray())); });
}

// Reads a macro's content and keeps failure apart from emptiness: nullopt means the read did not
// succeed, an empty array that it did and found nothing. stepVerify depends on that difference,
// while stepReadEvents merges the two.
void QuessaMouseMacroDataManager::stepReadHeld(quint16 id, std::function<void(std::optional<QByteArray>)> then)
{
    if (!m_engine) {
        then(std::nullopt);
        return;
    }
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_engine->readMacroInfo(id, false, [self, id, then](const QuessaMouseReply &info) {
        if (!self)
            return then(std::nullopt);
        const quint32 recorded = quessaMacroInfoLength(info.payload, id);
        const auto done = [self, id, recorded, then](const ChunkedTransfer::ReadResult &result) {
            const QByteArray events = result.value_or(QByteArray());
            // Runs before the caller is told, so knownActions is already up to date in its
            // callback. After a failed read the events are empty, which drops the entry.
            if (self)
                self->rememberSteps(id, recorded, events);
            if (!result)
                debugLog() << QStringLiteral("Quessa 读取宏 id=%1 中断：%2").arg(id).arg(result.error());
            debugLog() << QStringLiteral("Quessa 读取宏 id=%1 %2B（设备记录 %3B）: %4")
                              .arg(id).arg(events.size()).arg(recorded).arg(quessaMacroHex(events, 160));
            then(result ? std::optional<QByteArray>(events) : std::nullopt);
        };
        // The transfer is shared by all macros and keeps its last framing. Without this line the
        // requests would carry the ID of the macro handled before.
        self->m_transfer.setFraming(quessaMouseMacroFraming(id));
        // A known length is read exactly, but no further than the limit. A length of 0 can also
        // come from an unusable info reply, so the data is then read until it ends and not taken
        // as empty.
        if (recorded >= 1)
            self->m_transfer.read(std::min<quint32>(recorded, QuessaMouseMacroLimits::maxEventBytes), done);
        else
            self->m_transfer.readToEnd(QuessaMouseMacroLimits::maxEventBytes, done);
    });
}

void QuessaMouseMacroDataManager::readMacroEvents(quint16 id, std::function<void(const QByteArray &)> completion)
{
    // A failed read reaches the caller as an empty array, as stepReadEvents gives it.
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, id, completion](std::function<void()> finished) {
        if (!self)
            return finished();
        self->stepReadEvents(id, [completion, finished](const QByteArray &events) {
            if (completion)
                completion(events);
            finished();
        });
    });
}

// --- Save ---------------------------------------------------------------------------------------------

void QuessaMouseMacroDataManager::saveMacro(const QuessaMouseMacro &macro, Done completion)
{
    // Reduces the outcome to yes or no. Callers that need to tell a refusal from silence or from a
    // mouse that went use the forms with SaveOutcome.
    runSave(macro, [completion](SaveOutcome outcome) {
        if (completion)
            completion(outcome == SaveOutcome::saved);
    });
}

void QuessaMouseMacroDataManager::importMacro(const QuessaMouseMacro &macro, std::function<void(SaveOutcome)> completion)
{
    // The last argument asks for a slot list that was read from the mouse; without one the import
    // ends with notRead and writes nothing.
    runSave(macro, std::move(completion), true);
}

// Checks the macro, then queues the save. The encoding is done before queueing, so the bytes
// written are those of the macro as it was when asked for, whatever the caller does with it while
// the chain waits.
void QuessaMouseMacroDataManager::runSave(const QuessaMouseMacro &macro, std::function<void(SaveOutcome)> completion,
                                          bool overRead)
{
    const QByteArray events = encodeQuessaMouseMacroEvents(macro);
    debugLog() << QStringLiteral("Quessa 保存宏 M%1 id=%2 内容 %3B: %4")
                      .arg(macro.slot).arg(macro.deviceID()).arg(events.size()).arg(quessaMacroHex(events));
    // The completion always comes after this call has returned.
    QPointer<QuessaMouseMacroDataManager> owner(this);
    // The two early failures below would otherwise call back before the caller's own line had
    // finished. Scheduling with a delay of 0 gives them the same order as a real save.
    const auto later = [owner, completion](SaveOutcome outcome) {
        Scheduler::instance()->schedule(0, [completion, outcome] {
            if (completion)
                completion(outcome);
        }, owner);
    };
    if (events.isEmpty()) {
        debugLog() << QStringLiteral("Quessa 保存宏失败：宏里没有任何动作（延时后面没有按键时不会产生步骤）");
        later(SaveOutcome::saveFailed);
        return;
    }
    // The bytes and the actions have separate limits, and passing either one is enough to stop.
    // This happens before any command, so the macro on the mouse is untouched.
    if (events.size() > QuessaMouseMacroLimits::maxEventBytes
        || macro.actions.size() > QuessaMouseMacroLimits::maxActions) {
        debugLog() << QStringLiteral("Quessa 保存宏失败：宏过长（%1B，%2 个动作）").arg(events.size()).arg(macro.actions.size());
        later(SaveOutcome::saveFailed);
        return;
    }
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, macro, events, later, overRead](std::function<void()> finished) {
        if (!self)
            return finished();
        // A chain that ran before this one may have left the list unread.
        if (overRead && !self->m_slotsRead) {
            debugLog() << QStringLiteral("Quessa 保存宏 M%1：宏列表未从鼠标读到，不写入").arg(macro.slot);
            later(SaveOutcome::notRead);
            return finished();
        }
        // finished() runs right after the outcome has been scheduled, so the next chain may
        // already be under way when the caller hears of this one.
        self->stepSave(macro, events, [self, later, finished](SaveOutcome outcome) {
            // Not saved because the mouse went: not a failure of the save.
            later(outcome != SaveOutcome::saved && self && self->goneSinceChainBegan() ? SaveOutcome::gone : outcome);
            finished();
        });
    });
}

// Saves the macro and then brings the side buttons from `previous` to what `macro` asks for. The
// two parts are separate chains: first one for the save, then one for each button. A failed save
// leaves the buttons as they were.
void QuessaMouseMacroDataManager::saveWithBindings(const QuessaMouseMacro &macro, const QuessaMouseMacro &previous,
                                                   std::function<void(SaveOutcome)> completion, QObject *teller)
{
    // The guarded pointer alone could not tell "no teller was given" from "the teller has been
    // destroyed", so the flag is kept beside it. Only in the second case is the failure shown as a
    // toast.
    const QPointer<QObject> told(teller);
    const bool hasTeller = teller != nullptr;
    const auto end = [completion, told, hasTeller](SaveOutcome outcome) {
        if (outcome != SaveOutcome::saved && hasTeller && !told)
            tellFailedLate(outcome == SaveOutcome::saveFailed   ? saveFailedText()
                           : outcome == SaveOutcome::notRead    ? notReadText()
                           : outcome == SaveOutcome::unanswered ? unansweredText()
                           : outcome == SaveOutcome::gone       ? QuessaMouseReply::mouseGoneText()
                                                                : bindingsFailedText());
        if (completion)
            completion(outcome);
    };
    // Saved over a slot, and its buttons moved, only as the slot list read
    // from the mouse shows them: not read, nothing is written.
    if (!m_slotsRead) {
        debugLog() << QStringLiteral("Quessa 保存宏：宏列表未从鼠标读到，不写入");
        Scheduler::instance()->schedule(0, [end] { end(SaveOutcome::notRead); }, this);
        return;
    }
    // How a button runs the macro (its mode, its loop count) lives in the
    // button's mapping alone: when that changed, the buttons that stay
    // bound are bound again.
    const QuessaMouseAssignment was = quessaMouseMacroAssignment(previous), now = quessaMouseMacroAssignment(macro);
    // The assignment's kind carries the mode and b2 the loop count. The buttons themselves and the
    // macro's steps play no part in this test.
    const bool runChanged = was.kind != now.kind || was.b2 != now.b2;
    // Releases come before bindings. With forward and back bound before and back alone now,
    // forward is reset; back is bound again only if the mode or the loop count changed.
    QList<MouseButtonID> work;
    for (const SideButton &side : bindableSideButtons())
        if (previous.boundButtons.contains(side.button) && !macro.boundButtons.contains(side.button))
            work << side.button;
    for (const SideButton &side : bindableSideButtons())
        if (macro.boundButtons.contains(side.button) && (runChanged || !previous.boundButtons.contains(side.button)))
            work << side.button;
    QPointer<QuessaMouseMacroDataManager> self(this);
    runSave(macro, [self, macro, work, end](SaveOutcome outcome) {
        // Not known to hold the macro: no button is moved onto it.
        if (outcome != SaveOutcome::saved)
            return end(outcome == SaveOutcome::unanswered || outcome == SaveOutcome::notRead
                               || outcome == SaveOutcome::gone
                           ? outcome
                           : SaveOutcome::saveFailed);
        // The macro was saved but its buttons can no longer be moved, so this is not reported as a
        // failed save.
        if (!self)
            return end(SaveOutcome::bindingsFailed);
        self->moveBindings(macro, work, true, [self, end](bool bound) {
            end(bound                                    ? SaveOutcome::saved
                : self && self->goneSinceChainBegan()    ? SaveOutcome::gone
                                                         : SaveOutcome::bindingsFailed);
        });
    }, true);
}

// Works off the list one button at a time. A failure is remembered in `ok` and does not stop the
// rest, so one refusing button leaves the others right. bindMacro and resetButtonMapping queue
// chains of their own, so this must not be waited for inside a chain.
void QuessaMouseMacroDataManager::moveBindings(QuessaMouseMacro macro, QList<MouseButtonID> work, bool ok,
                                               std::function<void(bool)> then)
{
    if (work.isEmpty())
        return then(ok);
    const MouseButtonID button = work.takeFirst();
    QPointer<QuessaMouseMacroDataManager> self(this);
    const auto next = [self, macro, work, ok, then](bool done) {
        if (!self)
            return then(false);
        self->moveBindings(macro, work, ok && done, then);
    };
    if (macro.boundButtons.contains(button))
        bindMacro(macro, button, next);
    else
        resetButtonMapping(button, next);
}

// Shown on the top content view because the object that would have shown the failure no longer
// exists. The key is translated here.
void QuessaMouseMacroDataManager::tellFailedLate(const QString &key)
{
    Hud::shared()->showToast(L(key), topContentView(), Hud::kToastSeconds);
}

// The body of a save: look at the space and the ID list, read and delete what is stored under the
// ID, create, write and verify. A blank name leaves the local name as it is.
void QuessaMouseMacroDataManager::stepSave(const QuessaMouseMacro &macro, const QByteArray &events,
                                           std::function<void(SaveOutcome)> then)
{
    const quint16 id = macro.deviceID();
    if (!macro.name.trimmed().isEmpty())
        setLocalName(macro.name, id);
    // The mouse's copy is about to change; the read-back learns it anew.
    m_knownSteps.remove(id);
    // The new save replaces whatever an earlier unanswered one may have left, so that one need not
    // be settled any more.
    m_unsettled.remove(id);
    // Collects over the whole save whether a command stayed unanswered. The delete, stepCreate,
    // stepWrite and stepVerify set it and endFailedSave reads it, so it has to start clean here.
    m_saveUnanswered = false;
    QPointer<QuessaMouseMacroDataManager> self(this);
    // The reply does not decide anything; it refreshes lastSpaceInfo for the log of a failed
    // verification.
    stepSpace([self, id, events, then](const QByteArray &) {
        if (!self)
            return then(SaveOutcome::saveFailed);
        self->stepIDList([self, id, events, then](const QList<quint16> &ids) {
            if (!self)
                return then(SaveOutcome::saveFailed);
            const bool listed = ids.contains(id);
            debugLog() << QStringLiteral("Quessa 保存宏：设备宏 ID 列表=[%1] 目标 id=%2 %3")
                              .arg(quessaMacroIDs(ids)).arg(id)
                              .arg(listed ? QStringLiteral("设备已有同 ID 宏 → 先删除") : QStringLiteral("新建宏"));
            if (!listed)
                return self->stepCreate(id, events, false, true, [self, id, events, then](bool ok) {
                    if (ok || !self)
                        return then(ok ? SaveOutcome::saved : SaveOutcome::saveFailed);
                    self->endFailedSave(id, events, {}, then);
                });
            // The delete takes what the mouse holds under the ID: it is read
            // first and written back when the new one is not saved whole
            // (nothing is deleted that could not be read).
            self->stepReadEvents(id, [self, id, events, then](const QByteArray &old) {
                if (!self)
                    return then(SaveOutcome::saveFailed);
                // Empty covers both a failed read and a macro without data. In either case there
                // would be nothing to restore from, so the save stops while the mouse's copy is
                // still there.
                if (old.isEmpty()) {
                    debugLog() << QStringLiteral("Quessa 保存宏失败：读不到设备上 id=%1 的旧宏，不删除").arg(id);
                    return then(SaveOutcome::saveFailed);
                }
                // Shared end of the create and write steps. It holds the old content, which after
                // the delete exists nowhere else.
                const auto saved = [self, id, events, old, then](bool ok) {
                    if (ok || !self)
                        return then(ok ? SaveOutcome::saved : SaveOutcome::saveFailed);
                    self->endFailedSave(id, events, old, then);
                };
                self->m_engine->deleteMacro(id, false, [self, id, events, saved](const QuessaMouseReply &r) {
                    if (!self)
                        return saved(false);
                    if (r.outcomeUnknown())
                        self->m_saveUnanswered = true;
                    if (!self->commandSucceeded(r))
                        debugLog() << QStringLiteral("Quessa 保存宏：删除旧宏 id=%1 未成功，仍继续尝试创建").arg(id);
                    // The list is read again because the delete's own answer may be missing or
                    // wrong about the result. Whether the ID is still listed tells stepCreate if a
                    // refusal can be cured by another delete.
                    self->stepIDList([self, id, events, saved](const QList<quint16> &after) {
                        if (!self)
                            return saved(false);
                        debugLog() << QStringLiteral("Quessa 保存宏：删除后设备宏 ID 列表=[%1]").arg(quessaMacroIDs(after));
                        self->stepCreate(id, events, after.contains(id), true, saved);
                    });
                });
            });
        });
    });
}

// Decides what a save that did not verify amounts to. If every command was answered, the old macro
// is written back. If one was not, the mouse's content is read first, because the new macro may be
// there after all.
void QuessaMouseMacroDataManager::endFailedSave(quint16 id, const QByteArray &events, const QByteArray &old,
                                                std::function<void(SaveOutcome)> then)
{
    // The mouse went on the way: nothing refused the save, nothing goes
    // back and nothing waits to be settled (it is read again when back).
    if (goneSinceChainBegan())
        return then(SaveOutcome::gone);
    QPointer<QuessaMouseMacroDataManager> self(this);
    // Ends as saveFailed even when the old macro is back in place, since the new one was not
    // saved.
    const auto restore = [self, id, old, then] {
        if (old.isEmpty() || !self)
            return then(SaveOutcome::saveFailed);
        self->stepRestore(id, old, [then](bool) { then(SaveOutcome::saveFailed); });
    };
    // Every write answered: the mouse refused one, and holds nothing of
    // the new macro whole.
    if (!m_saveUnanswered)
        return restore();
    // A write the mouse may have carried out: what it holds decides.
    stepSettle(id, events, [self, id, events, restore, then](Held held) {
        if (!self)
            return then(SaveOutcome::saveFailed);
        // Found as written, the save counts as done despite the missing answer. With other content
        // the old macro goes back. If the read fails too, nothing more is written.
        switch (held) {
        case Held::written:
            debugLog() << QStringLiteral("Quessa 保存宏：写入无应答，回读为写入的宏 id=%1，已保存").arg(id);
            return then(SaveOutcome::saved);
        case Held::other:
            debugLog() << QStringLiteral("Quessa 保存宏：写入无应答，回读不是写入的宏 id=%1").arg(id);
            return restore();
        case Held::unknown:
            debugLog() << QStringLiteral("Quessa 保存宏：写入与回读都无应答 id=%1，宏列表待重新读取").arg(id);
            // The intended bytes are kept, so that the next load can compare them with what the
            // mouse holds.
            self->m_unsettled.insert(id, events);
            self->m_slotsRead = false;
            return then(SaveOutcome::unanswered);
        }
        then(SaveOutcome::saveFailed);
    });
}

// Compares the macro on the mouse with the bytes meant for it. A reading that fails at any point
// gives `unknown` and not `other`, because `other` lets endFailedSave delete and rewrite the
// macro.
void QuessaMouseMacroDataManager::stepSettle(quint16 id, const QByteArray &events, std::function<void(Held)> then)
{
    if (!m_engine)
        return then(Held::unknown);
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_engine->readMacroInfo(id, false, [self, id, events, then](const QuessaMouseReply &info) {
        if (!self)
            return then(Held::unknown);
        const QByteArray &p = info.payload;
        // quessaMacroInfoLength gives 0 for an unusable reply, which would look like a different
        // length below. The payload is therefore tested here first.
        if (!info.succeeded() || p.size() < 6 || quint16(quint8(p.at(0)) << 8 | quint8(p.at(1))) != id)
            return then(Held::unknown);
        const quint32 length = quessaMacroInfoLength(p, id);
        // A different length settles the matter without transferring the content: 300 bytes meant
        // and 120 reported cannot be the same macro.
        if (length != quint32(events.size()))
            return then(Held::other);
        self->m_transfer.setFraming(quessaMouseMacroFraming(id));
        self->m_transfer.read(length, [self, id, length, events, then](const ChunkedTransfer::ReadResult &result) {
            if (!self || !result)
                return then(Held::unknown);
            if (*result != events)
                return then(Held::other);
            // The content has been read whole and matches, so its action count is stored without
            // another read.
            self->rememberSteps(id, length, *result);
            then(Held::written);
        });
    });
}

// Takes the macros one after another, as they share one transfer object. One that still cannot be
// read stays in m_unsettled, and loadMacros then leaves m_slotsRead false. What was found is not
// passed on, since the infos are read afterwards anyway.
void QuessaMouseMacroDataManager::settleUnanswered(QList<quint16> ids, std::function<void()> then)
{
    if (ids.isEmpty())
        return then();
    const quint16 id = ids.takeFirst();
    const QByteArray events = m_unsettled.value(id);
    QPointer<QuessaMouseMacroDataManager> self(this);
    stepSettle(id, events, [self, id, ids, then](Held held) {
        if (!self)
            return then();
        // Read: the slot list shows what the mouse holds, whichever it is.
        if (held != Held::unknown)
            self->m_unsettled.remove(id);
        self->settleUnanswered(ids, then);
    });
}

// Puts back the macro that a failed save had deleted. It uses the same create, write and verify
// steps as a save, so `then` gets true only if the old content was read back.
void QuessaMouseMacroDataManager::stepRestore(quint16 id, const QByteArray &old, Done then)
{
    debugLog() << QStringLiteral("Quessa 保存宏未完成：写回 id=%1 原来的宏（%2B）").arg(id).arg(old.size());
    m_knownSteps.remove(id);
    QPointer<QuessaMouseMacroDataManager> self(this);
    // What the failed save left under the ID goes, then the old one is
    // created and written again, and read back.
    m_engine->deleteMacro(id, false, [self, id, old, then](const QuessaMouseReply &) {
        if (!self)
            return then(false);
        // The delete's reply is ignored: the macro may not exist at all after a failed create. The
        // list shows what is left.
        self->stepIDList([self, id, old, then](const QList<quint16> &after) {
            if (!self)
                return then(false);
            self->stepCreate(id, old, after.contains(id), false, [id, then](bool ok) {
                if (!ok)
                    debugLog() << QStringLiteral("Quessa 写回原宏 id=%1 失败").arg(id);
                then(ok);
            });
        });
    });
}

// Creates an empty macro of the right length and goes on to write it. `listedAfterDelete` allows
// one more delete and a second create if the first is refused; `readInfo` adds a look at the
// reported length for the log.
void QuessaMouseMacroDataManager::stepCreate(quint16 id, const QByteArray &events, bool listedAfterDelete,
                                             bool readInfo, Done then)
{
    if (!m_engine)
        return then(false);
    // The payload is the ID, two zero bytes and the length: macro 2 with 300 bytes is 00 02 00 00
    // 01 2C.
    QByteArray payload = quessaMacroId(id);
    payload.append(2, '\0');
    payload += quessaMacroId(quint16(events.size()));
    QPointer<QuessaMouseMacroDataManager> self(this);
    send("000002060401", payload, [self, id, events, listedAfterDelete, readInfo, then](const QuessaMouseReply &r) {
        if (!self)
            return then(false);
        if (!self->commandSucceeded(r) && r.outcomeUnknown()) {
            // Carried out unanswered, the mouse lists the macro at the
            // length asked: its data is written.
            self->m_saveUnanswered = true;
            return self->m_engine->readMacroInfo(id, false, [self, id, events, then](const QuessaMouseReply &info) {
                if (!self)
                    return then(false);
                // The length asked for serves as proof that the create was carried out. Any other
                // length, or no usable reply, ends the attempt.
                if (info.succeeded() && quessaMacroInfoLength(info.payload, id) == quint32(events.size()))
                    return self->stepWrite(id, events, then);
                debugLog() << QStringLiteral("Quessa 保存宏失败：createMacro（id=%1）无应答且设备未列出").arg(id);
                then(false);
            });
        }
        if (!self->commandSucceeded(r)) {
            // With the ID no longer listed, an old macro in the way cannot be the reason for the
            // refusal, so another delete would not help.
            if (!listedAfterDelete) {
                debugLog() << QStringLiteral("Quessa 保存宏失败：createMacro（id=%1，%2B）未成功").arg(id).arg(events.size());
                return then(false);
            }
            // The mouse still lists the ID: delete it once more, then create.
            debugLog() << QStringLiteral("Quessa 保存宏：createMacro 被拒且设备已有 id=%1，先删除再重建").arg(id);
            self->m_engine->deleteMacro(id, false, [self, id, events, then](const QuessaMouseReply &d) {
                if (!self)
                    return then(false);
                if (!self->commandSucceeded(d))
                    debugLog() << QStringLiteral("Quessa 保存宏：删除旧宏 id=%1 未成功，仍继续尝试创建").arg(id);
                QByteArray again = quessaMacroId(id);
                again.append(2, '\0');
                again += quessaMacroId(quint16(events.size()));
                self->send("000002060401", again, [self, id, events, then](const QuessaMouseReply &c) {
                    if (!self)
                        return then(false);
                    // A second refusal is final. There is no further round, so a mouse that keeps
                    // refusing cannot hold the chain for ever.
                    if (!self->commandSucceeded(c)) {
                        debugLog() << QStringLiteral("Quessa 保存宏失败：删除后重建 id=%1 仍被拒").arg(id);
                        return then(false);
                    }
                    self->stepWrite(id, events, then);
                });
            });
            return;
        }
        // The info read here does not decide anything: the write follows whatever it says.
        // stepRestore leaves it out.
        if (!readInfo)
            return self->stepWrite(id, events, then);
        self->m_engine->readMacroInfo(id, false, [self, id, events, then](const QuessaMouseReply &info) {
            if (!self)
                return then(false);
            debugLog() << QStringLiteral("Quessa 保存宏：create 后设备报告 id=%1 长度=%2B（期望 %3B）")
                              .arg(id).arg(quessaMacroInfoLength(info.payload, id)).arg(events.size());
            self->stepWrite(id, events, then);
        });
    });
}

// Sends the content piece by piece and then has it read back. Acknowledged pieces alone do not
// count as a saved macro.
void QuessaMouseMacroDataManager::stepWrite(quint16 id, const QByteArray &events, Done then)
{
    m_transfer.setFraming(quessaMouseMacroFraming(id));
    QPointer<QuessaMouseMacroDataManager> self(this);
    m_transfer.write(events, false, [self, id, events, then](const ChunkedTransfer::WriteResult &result) {
        if (!self)
            return then(false);
        if (!result) {
            // A piece that was not answered may still have been stored, so endFailedSave has to
            // read the macro before it judges.
            if (self->m_link.lastFailureUnanswered())
                self->m_saveUnanswered = true;
            // The position is where the transfer stopped. For 120 bytes, stopping at 102 is logged
            // as piece 102 / 51 + 1 = 3 with min(51, 18) = 18 bytes.
            const quint32 at = self->m_transfer.position();
            debugLog() << QStringLiteral("Quessa 保存宏失败：第 %1 块（offset %2，%3B）未成功 超时=%4 status=%5")
                              .arg(at / quessaMacroPiece + 1).arg(at)
                              .arg(std::min<qsizetype>(quessaMacroPiece, events.size() - at))
                              .arg(self->m_engine && self->m_engine->lastResponseTimedOut() ? u"true" : u"false")
                              .arg(self->m_engine ? mouseStatusName(self->m_engine->currentResponseStatus()) : QString());
            return then(false);
        }
        self->stepVerify(id, events, then);
    });
}

// The last step of both a save and a restore: reads the macro back and compares it. Three endings
// differ in what follows: a match, content that is empty or different, and no reading at all.
void QuessaMouseMacroDataManager::stepVerify(quint16 id, const QByteArray &written, Done then)
{
    QPointer<QuessaMouseMacroDataManager> self(this);
    stepReadHeld(id, [self, written, then](std::optional<QByteArray> read) {
        if (!self)
            return then(false);
        if (!read) {
            // Not read: the mouse may hold it all the same.
            debugLog() << QStringLiteral("Quessa 保存宏回读未成功（写入 %1B）").arg(written.size());
            self->m_saveUnanswered = true;
            return then(false);
        }
        const QByteArray &back = *read;
        // Read and found empty is a definite answer, so m_saveUnanswered is not set here as it is
        // for a failed read.
        if (back.isEmpty()) {
            debugLog() << QStringLiteral("Quessa 保存宏回读为空：设备没有保存内容（写入 %1B）").arg(written.size());
            return then(false);
        }
        debugLog() << QStringLiteral("Quessa 保存宏事件 写入: ") + describeQuessaMouseMacroEvents(written);
        debugLog() << QStringLiteral("Quessa 保存宏事件 回读: ") + describeQuessaMouseMacroEvents(back);
        // Nothing is stripped: the read-back starts with exactly what was
        // written (a read to the end of the data may carry its padding).
        if (back.size() >= written.size() && back.first(written.size()) == written) {
            debugLog() << QStringLiteral("Quessa 保存宏回读校验一致（写入 %1B / 回读 %2B）").arg(written.size()).arg(back.size());
            return then(true);
        }
        debugLog() << QStringLiteral("Quessa 保存宏回读校验失败：步骤序列与写入不一致（写入 %1B / 回读 %2B）\n  写入: %3\n  回读: %4\n  宏空间: %5\n  最近下发: %6")
                          .arg(written.size()).arg(back.size()).arg(quessaMacroHex(written), quessaMacroHex(back, 120),
                                                                    self->lastSpaceInfo,
                                                                    self->m_engine ? self->m_engine->recentCommandLog().join(QStringLiteral(" | ")) : QString());
        then(false);
    });
}

// --- Delete, bind, unbind, rename ----------------------------------------------------------------------

void QuessaMouseMacroDataManager::stepReset(MouseButtonID button, std::function<void(ResetEnd)> then)
{
    // A reset writes a mapping to the button and needs the store for it. Without one the button
    // cannot change, which counts as refused.
    if (!m_store)
        return then(ResetEnd::refused);
    const quint8 code = quint8(button);
    const quint8 p = profile();
    // Function 1 with the button's own code as its one parameter: the button acts as itself again.
    QuessaMouseButtonMapping mapping{code, 1, QByteArray(1, char(code))};
    // Taken before the write, because the device may have changed by the time the answer comes and
    // the baseline belongs to the one written to.
    const QString owner = m_engine ? m_engine->storageOwner() : QString();
    // Left unanswered, the store reads the button back: that decides.
    m_store->writeButtonMappingSettled(mapping, [p, code, owner, then](ResetEnd end) {
        // The cached baseline follows the mouse only if the reset is known to be in place.
        // Otherwise later comparisons would expect a mapping the button may not have.
        if (end == ResetEnd::taken)
            QuessaMouseMappingCache::storeBaseline(p, code, 1, QByteArray(1, char(code)), owner);
        then(end);
    });
}

// stepReset as a chain of its own, with the outcome reduced to yes or no: refused and unknown both
// give false.
void QuessaMouseMacroDataManager::resetButtonMapping(MouseButtonID button, Done completion)
{
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, button, completion](std::function<void()> finished) {
        if (!self)
            return finished();
        self->stepReset(button, [completion, finished](ResetEnd end) {
            if (completion)
                completion(end == ResetEnd::taken);
            finished();
        });
    });
}

void QuessaMouseMacroDataManager::deleteMacro(const QuessaMouseMacro &macro, Done completion)
{
    // The lambda takes a WriteOutcome and cannot be called with a bool, so overload resolution
    // picks the other deleteMacro and this one does not call itself.
    deleteMacro(macro, [completion](WriteOutcome outcome) {
        if (completion)
            completion(outcome == WriteOutcome::done);
    });
}

// Deletes the macro and then gives its buttons back their own function. Success of the delete
// command leads on to finishDelete; without an answer the info reply decides between deleted,
// still there and not known.
void QuessaMouseMacroDataManager::deleteMacro(const QuessaMouseMacro &macro, std::function<void(WriteOutcome)> completion)
{
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, macro, completion](std::function<void()> finished) {
        // Each way out of this chain goes through here, so the caller is told and the queue
        // released. It also turns a failure into `gone` when the mouse went during the chain.
        const auto end = [self, completion, finished](WriteOutcome outcome) {
            // Not done because the mouse went: not refused.
            if (outcome != WriteOutcome::done && self && self->goneSinceChainBegan())
                outcome = WriteOutcome::gone;
            if (completion)
                completion(outcome);
            finished();
        };
        // The buttons it resets are those the slot list read shows.
        if (!self || !self->m_engine)
            return end(WriteOutcome::refused);
        // Tested when the chain runs and not when it is queued, because an earlier chain may have
        // cleared the flag in between.
        if (!self->m_slotsRead)
            return end(WriteOutcome::notRead);
        const quint16 id = macro.deviceID();
        self->m_engine->deleteMacro(id, false, [self, macro, id, end](const QuessaMouseReply &r) {
            if (!self)
                return end(WriteOutcome::refused);
            if (r.succeeded())
                return self->finishDelete(macro, end);
            // Called for its log line; the result is already known to be a failure.
            self->commandSucceeded(r);
            if (!r.outcomeUnknown())
                return end(WriteOutcome::refused);
            // Sent and never answered, the mouse may have deleted it: what
            // it reports for the macro decides.
            self->stepInfoLength(id, [self, macro, id, end](std::optional<quint32> length) {
                if (!self)
                    return end(WriteOutcome::refused);
                if (!length && self->goneSinceChainBegan())
                    return end(WriteOutcome::gone);
                if (!length) {
                    debugLog() << QStringLiteral("Quessa 删除宏 id=%1：删除与回读都无应答，宏列表待重新读取").arg(id);
                    // The next load asks for this macro again in settleDeletes and resets its
                    // buttons if it has gone.
                    self->m_unsettledDeletes.insert(id);
                    self->m_slotsRead = false;
                    return end(WriteOutcome::unanswered);
                }
                // Still there with its content: the delete did not happen, so the bindings and the
                // local name are kept.
                if (*length != 0) {
                    debugLog() << QStringLiteral("Quessa 删除宏 id=%1：删除无应答，设备仍有该宏（%2B）").arg(id).arg(*length);
                    return end(WriteOutcome::refused);
                }
                debugLog() << QStringLiteral("Quessa 删除宏 id=%1：删除无应答，回读已不存在").arg(id);
                self->finishDelete(macro, end);
            });
        });
    });
}

// Runs once the macro is known to be gone from the mouse. It forgets what was kept about it and
// resets its buttons. If some of them fail, the outcome says so, but the macro itself stays
// deleted.
void QuessaMouseMacroDataManager::finishDelete(const QuessaMouseMacro &macro, std::function<void(WriteOutcome)> then)
{
    const quint16 id = macro.deviceID();
    macroBindings.remove(id);
    m_knownSteps.remove(id);
    m_unsettled.remove(id);
    removeLocalName(id);
    // Every button that ran the macro, the side buttons first.
    QList<MouseButtonID> buttons;
    // A button counts if either the caller's copy of the macro or the bindings last loaded connect
    // it with the ID, as the two may date from different moments.
    for (const SideButton &s : bindableSideButtons())
        if (macro.boundButtons.contains(s.button) || buttonBindings.value(s.button).macroID == id)
            buttons << s.button;
    for (MouseButtonID b : {MouseButtonID::left, MouseButtonID::right, MouseButtonID::middle})
        if (macro.boundButtons.contains(b) || buttonBindings.value(b).macroID == id)
            buttons << b;
    QPointer<QuessaMouseMacroDataManager> self(this);
    stepResetEach(buttons, {}, [self, id, then](Resets resets) {
        if (!self)
            return then(WriteOutcome::done);
        // A button that took its reset runs its own function; one that
        // refused it still runs the macro, as the slot list read it.
        for (MouseButtonID b : resets.taken) {
            self->buttonBindings.remove(b);
            debugLog() << QStringLiteral("Quessa 删除宏 id=%1：同时解除按键 %2 的绑定").arg(id).arg(quessaMacroCode(quint8(b)));
        }
        // The mouse going is tested before the silence is treated as an open question:
        // forgetDevice clears the records and the buttons are read again with the next load.
        if (!resets.unknown.isEmpty() && self->goneSinceChainBegan())
            return then(WriteOutcome::gone);
        if (!resets.unknown.isEmpty()) {
            // Whether a button still runs the deleted macro is not known:
            // the slot list is unread until a load reads the buttons, and
            // that load resets those it reads running it.
            debugLog() << QStringLiteral("Quessa 删除宏 id=%1：%2 个按键的恢复与回读都无应答，宏列表待重新读取")
                              .arg(id).arg(resets.unknown.size());
            for (MouseButtonID b : resets.unknown)
                self->buttonBindings.remove(b);
            self->m_unsettledDeletes.insert(id);
            self->m_slotsRead = false;
            return then(WriteOutcome::keysUnknown);
        }
        // Comes after the unknown ones, so with both kinds the caller hears keysUnknown. A refusal
        // is a definite answer and leaves m_slotsRead as it is.
        if (!resets.refused.isEmpty()) {
            debugLog() << QStringLiteral("Quessa 删除宏 id=%1：%2 个按键未能恢复原功能").arg(id).arg(resets.refused.size());
            return then(WriteOutcome::keysRefused);
        }
        then(WriteOutcome::done);
    });
}

// nullopt stands for no usable answer and 0 for an answer that the mouse holds nothing under the
// ID. Callers deleting a macro need exactly that difference.
void QuessaMouseMacroDataManager::stepInfoLength(quint16 id, std::function<void(std::optional<quint32>)> then)
{
    if (!m_engine)
        return then(std::nullopt);
    m_engine->readMacroInfo(id, false, [id, then](const QuessaMouseReply &info) {
        const QByteArray &p = info.payload;
        if (!info.succeeded() || p.size() < 6 || quint16(quint8(p.at(0)) << 8 | quint8(p.at(1))) != id)
            return then(std::nullopt);
        then(quessaMacroInfoLength(p, id));
    });
}

// Goes through the deletes left open, during a load. A macro found still present is simply shown
// again; one found gone has its buttons reset, and `found` is handed on without them. IDs that
// cannot be decided stay in the set for the next load.
void QuessaMouseMacroDataManager::settleDeletes(QList<quint16> ids, Bindings found, std::function<void(Bindings)> then)
{
    if (ids.isEmpty())
        return then(found);
    const quint16 id = ids.takeFirst();
    QPointer<QuessaMouseMacroDataManager> self(this);
    stepInfoLength(id, [self, id, ids, found, then](std::optional<quint32> length) {
        if (!self)
            return then(found);
        // Still no answer: the ID stays open, which keeps m_slotsRead false, and the next one is
        // tried.
        if (!length)
            return self->settleDeletes(ids, found, then);
        if (*length != 0) {
            // Not deleted: the slot list shows it as the mouse holds it.
            self->m_unsettledDeletes.remove(id);
            return self->settleDeletes(ids, found, then);
        }
        // Gone: the buttons this load read running it get their own
        // function back, once every binding was read.
        if (!self->m_bindingsAnswered)
            return self->settleDeletes(ids, found, then);
        // The buttons are taken from this load's reading and not from buttonBindings, which may
        // predate the delete.
        QList<MouseButtonID> running;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (it->macroID == id)
                running << it.key();
        // The iteration order of a QHash is not defined, so sorting makes the resets happen in the
        // same order each time.
        std::sort(running.begin(), running.end());
        debugLog() << QStringLiteral("Quessa 删除宏 id=%1：回读已不存在，解除 %2 个按键的绑定").arg(id).arg(running.size());
        self->macroBindings.remove(id);
        self->m_knownSteps.remove(id);
        removeLocalName(id);
        self->stepResetEach(running, {}, [self, id, ids, found, then](Resets resets) mutable {
            if (!self)
                return then(found);
            for (MouseButtonID b : resets.taken)
                found.remove(b);
            // A reset not known taken leaves the button running it (its
            // refusal) or not read (its silence): read again.
            for (MouseButtonID b : resets.unknown)
                found.remove(b);
            // Closed only when each button took its reset. Otherwise the next load comes back to
            // it, finds the macro gone and tries the remaining buttons.
            if (resets.unknown.isEmpty() && resets.refused.isEmpty())
                self->m_unsettledDeletes.remove(id);
            self->settleDeletes(ids, found, then);
        });
    });
}

// Resets the buttons one after another and sorts each into taken, refused or unknown. A failure
// does not end the round, so `then` gets a result for each button given, unless the manager is
// destroyed on the way.
void QuessaMouseMacroDataManager::stepResetEach(QList<MouseButtonID> buttons, Resets resets,
                                                std::function<void(Resets)> then)
{
    if (buttons.isEmpty())
        return then(resets);
    const MouseButtonID b = buttons.takeFirst();
    QPointer<QuessaMouseMacroDataManager> self(this);
    stepReset(b, [self, b, buttons, resets, then](ResetEnd end) mutable {
        if (!self)
            return then(resets);
        (end == ResetEnd::taken ? resets.taken : end == ResetEnd::refused ? resets.refused : resets.unknown) << b;
        self->stepResetEach(buttons, resets, then);
    });
}

// True while a save, a delete or a rename of this macro is still without a known result.
// renameMacro waits for that to clear.
bool QuessaMouseMacroDataManager::unsettled(quint16 id) const
{
    return m_unsettled.contains(id) || m_unsettledDeletes.contains(id) || m_unsettledNames.contains(id);
}

// Writes the macro's assignment to one button and reports as soon as the write is accepted. The
// macro must already be on the mouse: saveWithBindings therefore saves first and binds after.
void QuessaMouseMacroDataManager::bindMacro(const QuessaMouseMacro &macro, MouseButtonID button, Done completion)
{
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, macro, button, completion](std::function<void()> finished) {
        const auto end = [completion, finished](bool ok) {
            if (completion)
                completion(ok);
            finished();
        };
        if (!self || !self->m_store)
            return end(false);
        const std::pair<quint8, QByteArray> assignment = QuessaCodec::encodeAssignment(quessaMouseMacroAssignment(macro));
        const quint8 function = assignment.first;
        const QByteArray params = assignment.second;
        const quint8 code = quint8(button);
        const quint8 p = self->profile();
        debugLog() << QStringLiteral("Quessa 绑定宏 M%1 → 按键 %2 function=%3 params=%4")
                          .arg(macro.slot).arg(quessaMacroCode(code)).arg(function).arg(quessaMacroParams(params));
        // Kept from before the write, as in stepReset, so the baseline is stored for the device
        // that was written to.
        const QString owner = self->m_engine ? self->m_engine->storageOwner() : QString();
        self->m_store->writeButtonMapping({code, function, params},
                                          [self, macro, code, p, owner, function, params, end](bool ok) {
            if (!self || !ok)
                return end(false);
            // From here on the cache holds the new mapping as the one expected on this button.
            QuessaMouseMappingCache::storeBaseline(p, code, function, params, owner);
            // The caller is told and the queue released before the read-back, so its result cannot
            // change the outcome and the next chain does not wait for it.
            end(true);
            // The read-back only tells the log whether the mouse holds it.
            self->m_engine->readButtonMapping(p, code, [macro, code, function, params](const QuessaMouseReply &r) {
                const auto m = QuessaCodec::decodeMappingReply(r.payload);
                if (r.payload.size() < 5 || !m) {
                    debugLog() << QStringLiteral("Quessa 绑定宏回读不可用（%1B），跳过校验").arg(r.payload.size());
                    return;
                }
                // With three or more parameters only the first two are compared, so differences
                // after them do not count: 00 02 03 agrees with 00 02 00. Shorter lists are
                // compared whole.
                const auto head = [](const QByteArray &b) { return b.size() >= 3 ? b.left(2) : b; };
                const bool agree = m->functionID() == function && head(m->params) == head(params);
                debugLog() << QStringLiteral("Quessa 绑定宏回读校验 M%1 → 按键 %2：期望 function=%3 params=%4，设备 function=%5 params=%6 → %7")
                                  .arg(macro.slot).arg(quessaMacroCode(code)).arg(function).arg(quessaMacroParams(params))
                                  .arg(m->functionID()).arg(quessaMacroParams(m->params))
                                  .arg(agree ? QStringLiteral("一致") : QStringLiteral("不一致"));
            });
        });
    });
}

void QuessaMouseMacroDataManager::renameMacro(quint16 id, const QString &name, Done completion)
{
    // As with deleteMacro, the lambda's WriteOutcome parameter selects the overload that reports
    // the full outcome.
    renameMacro(id, name, [completion](WriteOutcome outcome) {
        if (completion)
            completion(outcome == WriteOutcome::done);
    });
}

// Writes the name to the mouse and keeps the local name in step. A failed write is followed by
// reading the name back. A mouse that returns no name counts as done, because the local name is
// then the one shown.
void QuessaMouseMacroDataManager::renameMacro(quint16 id, const QString &name, std::function<void(WriteOutcome)> completion)
{
    QPointer<QuessaMouseMacroDataManager> self(this);
    runChain([self, id, name, completion](std::function<void()> finished) {
        const auto end = [completion, finished](WriteOutcome outcome) {
            if (completion)
                completion(outcome);
            finished();
        };
        // Without a mouse to write to, the local name is the whole of the rename.
        if (!self || !self->m_engine) {
            setLocalName(name, id);
            return end(WriteOutcome::done);
        }
        // Whether the mouse holds the macro is not known: its name waits.
        if (self->unsettled(id))
            return end(WriteOutcome::notRead);
        self->m_engine->writeMacroName(id, name, false, [self, id, name, end](const QuessaMouseReply &r) {
            // Its mouse gone: the macro keeps the name it had, here too.
            if (r.mouseGone)
                return end(WriteOutcome::gone);
            // Stored before the result is known. If the mouse turns out to hold another name, the
            // branch at the end puts that one back.
            setLocalName(name, id);
            if (!self)
                return end(WriteOutcome::done);
            if (r.succeeded())
                return end(WriteOutcome::done);
            self->commandSucceeded(r);
            // Refused or unanswered: the name the mouse holds decides (a
            // mouse that keeps no names shows the local one).
            const std::optional<QString> asked = decodeQuessaMouseMacroName(QuessaMouseDataManager::macroNamePayload(id, name));
            // `asked` has gone through the same payload encoding and decoding as a name from the
            // mouse, so a change that encoding makes to the text is not mistaken for a different
            // name.
            self->m_engine->readMacroName(id, false, [self, id, asked, end](const QuessaMouseReply &back) {
                if (!self)
                    return end(WriteOutcome::refused);
                if (back.mouseGone)
                    return end(WriteOutcome::gone);
                // Neither the write nor the read was answered. The ID is kept in m_unsettledNames
                // until loadNames gets an answer for it, and renames of this macro give notRead
                // until then.
                if (back.timedOut) {
                    debugLog() << QStringLiteral("Quessa 重命名 id=%1：写入与回读都无应答，宏列表待重新读取").arg(id);
                    self->m_unsettledNames.insert(id);
                    self->m_slotsRead = false;
                    return end(WriteOutcome::unanswered);
                }
                const QString held = back.succeeded() ? decodeQuessaMouseMacroName(back.payload).value_or(QString()) : QString();
                // An empty name covers a refused read as well as a mouse without names. In both
                // cases there is no other name that could contradict the local one.
                if (held.isEmpty() || held == asked.value_or(QString())) {
                    if (held.isEmpty())
                        debugLog() << QStringLiteral("Quessa 重命名：设备写入未成功，名称仅本地生效（id=%1）").arg(id);
                    return end(WriteOutcome::done);
                }
                debugLog() << QStringLiteral("Quessa 重命名 id=%1：设备仍是原来的名称").arg(id);
                // The mouse kept a different name, so the local copy is set back to it and both
                // show the same.
                setLocalName(held, id);
                end(WriteOutcome::refused);
            });
        });
    });
}
