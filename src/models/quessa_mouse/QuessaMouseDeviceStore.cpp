/*
 * Keeps one mouse's settings record in step with the mouse, through requests queued on that
 * mouse's engine whose answers come back later as completions. A refresh walks a table of reads
 * one step at a time, and polls and the mouse's own reports update battery and active stage in
 * between. A write changes the record at once and settles it when the request ends: confirmed,
 * rolled back, or read back when the mouse stayed silent. Three pieces of state tie these paths
 * together: m_changed stops a read from overwriting a newer change, m_unknown marks settings the
 * mouse's value is not known for, and m_writes tracks the writes still out. Key-mapping baselines
 * and the XY-axis choice are kept in the program's settings, under the mouse's own name when it
 * has one. Resets, imports and exports are chains of these same requests and normally end with a
 * fresh read.
 */
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/StoreNotice.h"
#include "macro/MacroListStore.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Settings.h"

// --- Caches ------------------------------------------------------------------------------

namespace {

// Profile 1 and button 4 give "p1-b4". clearProfile() relies on this shape, since it finds a
// profile's entries by the text up to the dash.
QString quessaCacheKey(quint8 profile, quint8 button) { return QStringLiteral("p%1-b%2").arg(profile).arg(button); }

// An owner's name is appended to the shared key after a dash. With an empty owner both are the
// same key, so mice without a name of their own read and write one common object.
QString quessaCacheStorageKey(const QString &owner)
{
    const QString shared = QString::fromLatin1(QuessaMouseMappingCache::storageKey);
    return owner.isEmpty() ? shared : shared + QLatin1Char('-') + owner;
}

QJsonObject quessaReadCacheAt(const QString &key)
{
    // The check answers with an empty text when every value is a string, else with a sentence
    // naming the first entry that is not. One wrong entry therefore counts against the whole
    // object, not just itself.
    return MacroListStore::instance()->readObject(key, [](const QJsonObject &o) {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it.value().isString())
                return QStringLiteral("%1 is not a text").arg(it.key());
        return QString();
    });
}

// The mouse's own entries; the shared ones while it has none of its own.
QJsonObject quessaReadCache(const QString &owner)
{
    // The older store of the same kind is dropped before any entry is read.
    auto s = Settings::open();
    if (s->contains(QStringLiteral("QuessaMouseButtonMappingBaseline")))
        s->remove(QStringLiteral("QuessaMouseButtonMappingBaseline"));
    // The choice is made for the whole object, not per entry: once the mouse has its own key, a
    // button missing there has no baseline, even if the shared object still lists it.
    const QString own = quessaCacheStorageKey(owner);
    return quessaReadCacheAt(s->contains(own) ? own : quessaCacheStorageKey({}));
}

// Written under the mouse's own key: a mouse that had none takes the shared
// entries with it, which stay for the others.
void quessaWriteCache(const QString &owner, const QJsonObject &o)
{
    MacroListStore::instance()->writeObject(quessaCacheStorageKey(owner), o);
}

} // namespace

namespace QuessaMouseMappingCache {

std::optional<std::pair<quint8, QByteArray>> baseline(quint8 profile, quint8 button, const QString &owner)
{
    // A missing entry comes back as an undefined value, which is not a string, so "never stored"
    // and "no object at all" both end as no baseline.
    const QJsonValue v = quessaReadCache(owner).value(quessaCacheKey(profile, button));
    if (!v.isString())
        return std::nullopt;
    return QuessaCodec::decodeCacheEntry(v.toString());
}

void storeBaseline(quint8 profile, quint8 button, quint8 functionID, const QByteArray &params, const QString &owner)
{
    // The whole object is read, changed and written back, so the entries of other buttons and
    // profiles survive. An entry already there for the same profile and button is replaced.
    QJsonObject o = quessaReadCache(owner);
    o.insert(quessaCacheKey(profile, button), QuessaCodec::encodeCacheEntry(functionID, params));
    quessaWriteCache(owner, o);
}

void clearProfile(quint8 profile, const QString &owner)
{
    // The object is written back even when nothing matched. For a mouse still reading the shared
    // entries, that write gives it an object of its own without this profile, while the shared
    // entries stay as they are.
    QJsonObject o = quessaReadCache(owner);
    // The dash belongs to the prefix: "p1-" matches "p1-b4" but not "p10-b4", so clearing profile
    // 1 leaves profile 10 alone.
    const QString prefix = QStringLiteral("p%1-").arg(profile);
    // keys() returns a list of its own, so removing entries inside the loop does not disturb the
    // iteration.
    for (const QString &k : o.keys())
        if (k.startsWith(prefix))
            o.remove(k);
    quessaWriteCache(owner, o);
}

} // namespace QuessaMouseMappingCache

namespace QuessaMouseXYAxisModeCache {

// Without an owner, profile 2 gives "QuessaMouseXYAxisLocalMode-p2"; with the owner "abc" it gives
// "QuessaMouseXYAxisLocalMode-abc-p2". Unlike the mapping cache, each profile has a key of its
// own, so the fallback to the shared choice is made profile by profile.
QString key(quint8 profile, const QString &owner)
{
    return owner.isEmpty() ? QStringLiteral("QuessaMouseXYAxisLocalMode-p%1").arg(profile)
                           : QStringLiteral("QuessaMouseXYAxisLocalMode-%1-p%2").arg(owner).arg(profile);
}

// The result has three cases: separate, not separate, or no choice made. On no choice,
// decodeReadStep() goes by the flag the mouse reports; a stored choice takes precedence over that
// flag.
std::optional<bool> localMode(quint8 profile, const QString &owner)
{
    auto s = Settings::open();
    // The shared choice while the mouse has none of its own.
    const QString k = s->contains(key(profile, owner)) ? key(profile, owner) : key(profile);
    const QVariant v = s->value(k);
    if (!v.isValid())
        return std::nullopt;
    // The type is checked before toBool(), because a QVariant holding text turns nearly any word
    // into true; a damaged entry would otherwise pass as a choice for separate axes.
    if (Settings::isStoredBool(v))
        return v.toBool();
    // Not a yes/no: kept aside (once) and reported, and read as no choice.
    const QString aside = k + QStringLiteral(".unreadable");
    // Only the first unreadable value is kept: a later one does not replace a copy already set
    // aside.
    if (!s->contains(aside))
        s->setValue(aside, v.toString());
    // The sync comes before status() is asked, so that the notice tells whether the copy was
    // really stored. The unreadable value itself stays under its key, so a later read comes
    // through here again until a proper choice is stored.
    s->sync();
    if (s->status() == QSettings::NoError && s->contains(aside))
        StoreNotice::keptAside(k, aside);
    else
        StoreNotice::notKeptAside(k);
    return std::nullopt;
}

void setLocalMode(bool separate, quint8 profile, const QString &owner)
{
    // Stored under the mouse's own key when it has an owner, which from then on hides the shared
    // choice for this profile without changing it for other mice.
    Settings::open()->setValue(key(profile, owner), separate);
}

} // namespace QuessaMouseXYAxisModeCache

// --- Store ----------------------------------------------------------------------------------

// One setting write: its names, its command, and which fields of the record
// are its own (copied from `wanted` when it starts, from the record before
// it when it fails).
struct QuessaMouseDeviceStore::Write {
    // Shown to the user in failure messages and also the key into m_writes. Two different settings
    // must not share a name, or they would share one in-flight count and one rollback; this is why
    // the stage table and the active stage are named differently.
    QString name;
    // Used in log lines only, so unlike `name` it may repeat between settings.
    QString failName;
    quint8 type = 0;
    // The write's id, with bit 7 clear. The matching read has the same id with bit 7 set, and
    // settingKey() brings the two together.
    quint8 id = 0;
    // Its size becomes the length byte of the header in runWrite(). The stage table leaves it
    // empty, as the engine builds that packet itself.
    QByteArray payload;
    // Must copy exactly the fields the command carries. The same function applies the change,
    // updates the confirmed values, rolls back after a failure and builds the comparison after a
    // read-back; a field left out would be missed in all four.
    std::function<void(QuessaMouseDeviceSettings &to, const QuessaMouseDeviceSettings &from)> fields;
    // A full copy of the record with the new values filled in. Its other fields may be out of date
    // by the time the answer comes, which does no harm because it is read through `fields` alone.
    QuessaMouseDeviceSettings wanted;
    // Its failure is the caller's to tell.
    bool quiet = false;
};

namespace {

// Without an engine the owner is empty, so the caches fall back to their shared keys.
QString quessaOwnerOf(const QuessaMouseDataManager *engine) { return engine ? engine->storageOwner() : QString(); }

// Bytes 0 and 1 stay zero. quessaHeader(0, 1, 0x00, 0x87) gives 00 00 00 01 00 87. The length
// given here matters for requests without payload and for id 0x83; in the others the engine
// replaces it by the payload's size.
QByteArray quessaHeader(quint8 group, quint8 length, quint8 type, quint8 id)
{
    QByteArray h(6, '\0');
    h[2] = char(group);
    h[3] = char(length);
    h[4] = char(type);
    h[5] = char(id);
    return h;
}

// Each number is cut to its low byte, so a 16-bit value has to be split by the caller: 300 is
// passed as 300 >> 8 and 300 & 0xFF and becomes 01 2C.
QByteArray quessaBytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

} // namespace

QuessaMouseDeviceStore::QuessaMouseDeviceStore(QuessaMouseDataManager *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
    m_poll.setScheduler(scheduler());
    m_dpiCoalescer.setScheduler(scheduler());
    m_poll.setCallback([this] { pollTick(); });
    // An errorReported emitted anywhere in the store thus also reaches tellFailure(), which picks
    // one place to show it. Code that wants to stay quiet must not emit the signal.
    connect(this, &QuessaMouseDeviceStore::errorReported, this, &QuessaMouseDeviceStore::tellFailure);
    m_dpiCoalescer.setSingleShot(true);
    m_dpiCoalescer.setCallback([this] {
        // The pending write is taken out before it runs, so a table put there during the call is
        // kept for the next time-out instead of being cleared with the old one.
        if (auto write = std::exchange(m_pendingDPIWrite, nullptr))
            write();
    });
    if (engine) {
        // The engine holds this handler and may call it after the store is gone, so the handler
        // goes through a guarded pointer. There is one handler slot per engine, which fits the
        // single store that of() hands out for each.
        QPointer<QuessaMouseDeviceStore> self(this);
        engine->notificationHandler = [self](MouseNTFType kind, const QByteArray &data) {
            if (self)
                self->handleDeviceNotification(kind, data);
        };
    }
}

QuessaMouseDeviceStore::~QuessaMouseDeviceStore() = default;

QuessaMouseDeviceStore *QuessaMouseDeviceStore::of(DeviceHub *hub) { return of(QuessaMouseDataManager::of(hub)); }

// The store is made on first use as a direct child of its engine, and that parentage is also how
// it is found again. It lives as long as the engine does, so it serves the same mouse after the
// mouse is unplugged and comes back. No engine gives no store.
QuessaMouseDeviceStore *QuessaMouseDeviceStore::of(QuessaMouseDataManager *engine)
{
    if (!engine)
        return nullptr;
    if (auto *found = engine->findChild<QuessaMouseDeviceStore *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new QuessaMouseDeviceStore(engine, engine);
}

namespace {
constexpr const char *quessaBoundStore = "quessaMouseStore";
} // namespace

void QuessaMouseDeviceStore::bindPage(QObject *page, QuessaMouseDeviceStore *store)
{
    // A guarded pointer is stored in the property, so forPage() finds null instead of a dangling
    // address once the store has been deleted.
    if (page)
        page->setProperty(quessaBoundStore, QVariant::fromValue(QPointer<QObject>(store)));
}

// Climbs from the object through its parents to the nearest one with a bound store, so any widget
// inside a page finds the page's mouse. When that store is gone the climb stops, without trying an
// outer page, and the store of the mouse commands go to now is returned. The same happens for a
// null object.
QuessaMouseDeviceStore *QuessaMouseDeviceStore::forPage(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        const QVariant bound = o->property(quessaBoundStore);
        if (!bound.isValid())
            continue;
        // The page's mouse's store, gone only with the hub.
        if (auto *s = qobject_cast<QuessaMouseDeviceStore *>(bound.value<QPointer<QObject>>().data()))
            return s;
        break;
    }
    return of();
}

// Uses the hub's scheduler, so the store's timers run on the same clock as the hub. The
// constructor calls this, which works because m_engine is set in the initializer list before the
// body runs.
Scheduler *QuessaMouseDeviceStore::scheduler() const
{
    if (m_engine && m_engine->hub())
        return m_engine->hub()->scheduler();
    return Scheduler::instance();
}

void QuessaMouseDeviceStore::tellFailuresOn(QObject *page, std::function<bool()> shows,
                                            std::function<void(const QString &)> tell)
{
    // Pages are asked in the order they registered, and the first one that is showing takes the
    // message alone.
    m_failureTellers.append({page, std::move(shows), std::move(tell)});
}

// Sends a failure to one place: the first registered page that says it is showing, else a toast,
// and the toast only while the mouse is present. Entries whose page has been destroyed are dropped
// first.
void QuessaMouseDeviceStore::tellFailure(const QString &message)
{
    if (message.isEmpty())
        return;
    m_failureTellers.removeIf([](const FailureTeller &t) { return !t.page; });
    // A copy: a page's telling may register or drop tellers.
    const QList<FailureTeller> tellers = m_failureTellers;
    for (const FailureTeller &t : tellers) {
        // The page is checked again although dead ones were just dropped, because asking an
        // earlier page whether it shows may have closed this one.
        if (t.page && t.shows && t.shows()) {
            t.tell(message);
            return;
        }
    }
    // A mouse that left is told by the pages going with it, not by a toast.
    if (m_engine && m_engine->device())
        Hud::shared()->showToast(message, messageHostFor(nullptr), Hud::kToastSeconds);
}

QString QuessaMouseDeviceStore::failureMessage(const QString &settingName)
{
    // The template is translated with its placeholder still in it, as that text is the lookup key,
    // and the translated setting name is put in afterwards.
    return L(QStringLiteral("设置失败：%@")).replace(QLatin1String("%@"), L(settingName));
}

// Told instead of failureMessage() when the write reached the mouse, was not answered, and the
// read-back gave no value either. It says the value is unknown, since the mouse may have taken the
// change.
QString QuessaMouseDeviceStore::unansweredMessage(const QString &settingName)
{
    return L(QStringLiteral("鼠标无响应：%@ 现在的值未知，请稍后重新打开此页读取")).replace(QLatin1String("%@"), L(settingName));
}

void QuessaMouseDeviceStore::setSuspended(bool suspended)
{
    // The flag is tested at the start of each refresh, poll and write, and again where a chain
    // goes on after an answer. Requests already queued on the engine are not cancelled here, and
    // lifting the suspension sends nothing by itself.
    m_suspended = suspended;
    if (suspended) {
        // A table waiting to be written would reach the bootloader.
        m_dpiCoalescer.stop();
        m_pendingDPIWrite = nullptr;
    }
}

void QuessaMouseDeviceStore::notifySettings() { emit settingsChanged(settings); }

void QuessaMouseDeviceStore::setBattery(int percent, bool charging, bool notify)
{
    // An unchanged pair ends here, so pages hear of real changes only, although each poll passes
    // through. A refresh passes notify as false and relies on the settingsChanged it emits at its
    // end.
    if (batteryPercent == percent && isCharging == charging)
        return;
    batteryPercent = percent;
    isCharging = charging;
    if (notify)
        emit batteryChanged(percent, charging);
}

// --- Reports ------------------------------------------------------------------------------------

void QuessaMouseDeviceStore::handleDeviceNotification(MouseNTFType kind, const QByteArray &data)
{
    switch (kind) {
    case MouseNTFType::dpi: {
        if (data.size() < 2)
            return;
        const quint8 s = quint8(data.at(1));
        // The mouse counts stages from 1 and the record from 0: a 3 becomes index 2 and a 6
        // becomes index 5. Both 0 and 1 give the first stage, and a value above 6 is ignored.
        if (s <= 6) {
            const quint8 index = s == 0 ? 0 : quint8(s - 1);
            if (index != settings.dpiActiveStage) {
                settings.dpiActiveStage = index;
                debugLog() << QStringLiteral("QuessaMouse 设备端切到第 %1 档 DPI").arg(index + 1);
                notifySettings();
            }
        }
        // The decoded DPI value goes to the log alone; the record's stage table is not touched by
        // this report.
        if (const auto r = QuessaCodec::decodeDPIReport(data))
            debugLog() << QStringLiteral("QuessaMouse 当前 DPI %1/%2").arg(r->x).arg(r->y);
        return;
    }
    case MouseNTFType::battery:
        if (data.size() < 3)
            return;
        // The byte goes through quint8 first, since a plain char may be signed and would turn
        // values from 0x80 up negative. A reported 120 is then capped to 100.
        return setBattery(std::min<int>(quint8(data.at(1)), 100), data.at(2) != '\0', true);
    case MouseNTFType::button:
        return; // the buttons pressed are not logged
    case MouseNTFType::rfConnectState:
        if (data.size() >= 2)
            debugLog() << QStringLiteral("QuessaMouse 连接状态上报: ")
                              + (data.at(1) != '\0' ? QStringLiteral("已连接") : QStringLiteral("断开"));
        return;
    }
}

// --- Refresh and poll -----------------------------------------------------------------------------

void QuessaMouseDeviceStore::refresh(std::function<void()> completion)
{
    // When no read can start, the completion runs at once, within this call. It therefore tells
    // the caller that it may go on, not that the record is fresh; a call made during another
    // refresh does not wait for that one.
    if (m_suspended || isRefreshing || !m_engine) {
        if (completion)
            completion();
        return;
    }
    refreshBody(std::move(completion));
}

// Callers must have checked that there is an engine, that nothing is suspended and that no refresh
// is running, because this starts without asking. It reads the active profile and the number of
// profiles, then all settings of that profile, and calls the completion after the last step.
void QuessaMouseDeviceStore::refreshBody(std::function<void()> completion)
{
    isRefreshing = true;
    // Starts as true and is cleared by any read of this refresh that does not succeed, so at the
    // end it tells whether every read was answered with success.
    m_refreshAnswered = true;
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->sendCommand(quessaHeader(0, 1, 0x00, 0x85), {}, true, false, [self](const QuessaMouseReply &r) {
        if (self && !r.succeeded())
            self->m_refreshAnswered = false;
        // A request that timed out carries an empty payload, so the profile known before stays in
        // use for the steps that follow.
        if (self && !r.payload.isEmpty()) {
            self->activeProfileID = quint8(r.payload.at(0));
            self->settings.profileID = self->activeProfileID;
        }
    });
    // Queued right behind the profile read. The engine answers its requests in order, so
    // activeProfileID is already up to date when this completion starts reading that profile's
    // settings.
    m_engine->sendCommand(quessaHeader(0, 1, 0x00, 0x86), {}, true, false,
                          [self, completion](const QuessaMouseReply &r) {
        if (!self)
            return;
        if (!r.succeeded())
            self->m_refreshAnswered = false;
        if (!r.payload.isEmpty())
            self->profileMaximum = quint8(r.payload.at(0));
        self->readAllSettings([self, completion] {
            if (!self)
                return;
            // Cleared before the signal and the completion, so that either of them may start
            // another refresh. The time is recorded even when some of the reads failed.
            self->isRefreshing = false;
            self->lastRefreshTime = self->scheduler()->now();
            self->notifySettings();
            if (completion)
                completion();
        });
    });
}

namespace {

// One row of the refresh. An index into the table stands for the setting in runReadStep(),
// decodeReadStep() and readStepOf().
struct QuessaReadStep {
    // Selects the decoding branch in decodeReadStep(). A label with no branch there decodes as
    // false, and its setting would then be marked unknown at each refresh.
    const char *label;
    quint8 type;
    quint8 id;
    quint8 declared; // for a read without payload
    bool withProfile;
};

// Settings are read in this order, one request at a time. A new row needs a branch for its label
// in decodeReadStep(); its id is the write's with bit 7 set, as 0x87 reads what 0x07 writes.
const QuessaReadStep quessaReadSteps[] = {
    {"name", 0x00, 0x8E, 1, true},      {"sleep", 0x00, 0x87, 1, true},    {"lowPower", 0x00, 0x84, 1, false},
    {"debounce", 0x00, 0x88, 1, true},  {"scroll", 0x00, 0xA2, 1, true},   {"leftRight", 0x00, 0xA3, 1, true},
    {"polling", 0x01, 0x80, 1, true},   {"lod", 0x01, 0x88, 1, true},      {"angleSnap", 0x01, 0x84, 1, true},
    {"motionSync", 0x01, 0x89, 1, true}, {"ripple", 0x01, 0x8A, 1, true},  {"hpMode", 0x01, 0x8B, 1, true},
    {"xySync", 0x01, 0x8D, 1, true},    {"dpiStages", 0x01, 0x81, 26, true}, {"dpiActive", 0x01, 0x82, 1, true},
    {"dpiColors", 0x02, 0x81, 19, true}, {"battery", 0x00, 0x83, 2, false},
};

// Only the last byte counts, so bytes in front of the value do not matter: 02 01 is on and 02 00
// is off. An empty answer reads as off, so callers check for that first.
bool quessaLastByteSet(const QByteArray &p) { return !p.isEmpty() && p.back() != '\0'; }

} // namespace

void QuessaMouseDeviceStore::readAllSettings(std::function<void()> then)
{
    // The profile is taken once and handed down the chain, so all steps read the same profile even
    // if activeProfileID changes on the way.
    runReadStep(0, activeProfileID, std::move(then));
}

// Sends one read and goes to the next from its completion, whether or not it succeeded, so one
// silent setting does not stop the rest. Since the next read is not queued in advance, a write the
// user makes meanwhile gets in between. When the engine has gone, `then` still runs, which lets
// the refresh clear isRefreshing.
void QuessaMouseDeviceStore::runReadStep(int index, quint8 profile, std::function<void()> then)
{
    if (index >= int(std::size(quessaReadSteps)) || !m_engine)
        return then();
    const QuessaReadStep &step = quessaReadSteps[index];
    QPointer<QuessaMouseDeviceStore> self(this);
    const QByteArray payload = step.withProfile ? QByteArray(1, char(profile)) : QByteArray();
    // A setting the user changes while its read is out keeps the change: the
    // read's answer is what the mouse held before the write queued behind it.
    const QByteArray stepLabel(step.label);
    // The profile name has no write here. The battery read 0x83 would share the key 0x0003 with
    // the charging indicator's write 0x03, so a change of the indicator would wrongly discard a
    // battery answer.
    const bool guarded = stepLabel != "name" && stepLabel != "battery";
    const int setting = settingKey(step.type, step.id);
    // Taken before the request is queued. If a write of this setting begins before the answer
    // comes, the mark no longer matches and the answer is dropped.
    const ChangedSinceRead::Mark mark = m_changed.mark(setting);
    // Sent without re-sends, so a setting that stays silent costs one time-out of 1.2 s rather
    // than three.
    m_engine->sendCommand(quessaHeader(0, step.declared, step.type, step.id), payload, false, false,
                          [self, index, profile, then, guarded, setting, mark](const QuessaMouseReply &r) {
        if (!self)
            return;
        if (!r.succeeded())
            self->m_refreshAnswered = false;
        // The setting's unknown mark is left alone here as well, because the end of the newer
        // write settles it.
        if (guarded && !self->m_changed.unchangedSince(setting, mark))
            return self->runReadStep(index + 1, profile, then);
        // A setting read is known; one whose read gave nothing is not (the
        // record keeps what it held, which is not the mouse's word).
        const bool decoded = self->decodeReadStep(index, profile, r, self->settings);
        if (guarded && decoded)
            self->m_unknown.remove(setting);
        else if (guarded)
            self->m_unknown.insert(setting);
        self->runReadStep(index + 1, profile, then);
    });
}

// Decodes one answer into `s` and returns whether it gave a value; on false the field keeps what
// it held. `s` is the live record during a refresh and a copy in the other callers, but the
// profile name list, the XY flag's availability and the battery are changed on the store itself in
// either case.
bool QuessaMouseDeviceStore::decodeReadStep(int index, quint8 profile, const QuessaMouseReply &r,
                                            QuessaMouseDeviceSettings &s)
{
    const QByteArray &p = r.payload;
    const QByteArray label(quessaReadSteps[index].label);
    if (label == "name") {
        const auto name = QuessaCodec::decodeProfileName(p);
        if (!name)
            return false;
        s.profileName = *name;
        profileNames.insert(profile, *name);
        return true;
    }
    if (label == "sleep" || label == "lowPower" || label == "debounce" || label == "polling" || label == "lod") {
        // Brings the decoders' differing optional types to one, so that an answer without a value
        // is handled once for all five settings.
        const auto widened = [](auto decoded) -> std::optional<int> {
            if (decoded)
                return int(*decoded);
            return std::nullopt;
        };
        const std::optional<int> v = label == "sleep"      ? widened(QuessaCodec::decodeU16(p))
                                     : label == "debounce" ? widened(QuessaCodec::decodeDebounce(p))
                                                           : widened(QuessaCodec::decodeByte(p));
        if (!v)
            return false;
        if (label == "sleep")
            s.sleepSeconds = quint16(*v);
        else if (label == "lowPower")
            s.batteryLowPower = quint8(*v);
        else if (label == "debounce")
            s.debounceMS = quint16(*v);
        else if (label == "lod")
            s.lod = quint8(*v);
        else {
            s.pollingRate = quint8(*v);
            debugLog() << QStringLiteral("QuessaMouse 设备回报率: ") + QuessaCodec::pollingRateText(s.pollingRate);
        }
        return true;
    }
    if (label == "scroll") {
        // Speed and direction are counted from the end: 01 03 01 gives speed 3 and direction 1. At
        // least three bytes are needed, so a shorter answer is not taken for a pair of values.
        if (p.size() < 3)
            return false;
        s.scrollSpeed = quint8(p.at(p.size() - 2));
        s.scrollDirection = quint8(p.back());
        return true;
    }
    if (label == "leftRight" || label == "angleSnap" || label == "motionSync" || label == "ripple"
        || label == "hpMode") {
        if (p.isEmpty())
            return false;
        // hpMode is the last case without a test of its own. A label added to the condition above
        // needs its own line here, or its value would land in hpMode.
        bool &field = label == "leftRight"    ? s.leftRightSwitch
                      : label == "angleSnap"  ? s.angleSnap
                      : label == "motionSync" ? s.motionSync
                      : label == "ripple"     ? s.rippleControl
                                              : s.hpMode;
        field = quessaLastByteSet(p);
        return true;
    }
    if (label == "xySync") {
        // Only a clear "unsupported" answer ends the use of the mouse's flag; a read that timed
        // out says nothing about it and leaves it in use.
        if (r.status == MouseStatus::unsupported && isXYAxisFlagWritable) {
            isXYAxisFlagWritable = false;
            debugLog() << QStringLiteral("QuessaMouse XY 轴标志不可用（读取返回不支持），改为仅软件内生效（以 DPI 档位表落地）");
        }
        // The choice stored on this computer comes before the mouse's flag and counts as known
        // even when the read failed. Only without one does the mouse's answer decide.
        if (const auto local = QuessaMouseXYAxisModeCache::localMode(profile, quessaOwnerOf(m_engine))) {
            s.dpiXYSync = *local;
            return true;
        }
        if (!isXYAxisFlagWritable || p.isEmpty())
            return false;
        s.dpiXYSync = quessaLastByteSet(p);
        return true;
    }
    if (label == "dpiStages") {
        const auto stages = QuessaCodec::decodeDPIStageTable(p);
        if (!stages) {
            debugLog() << QStringLiteral("QuessaMouse 读取 DPI 档位失败: %1B ").arg(p.size())
                              + QString::fromLatin1(p.toHex(' ').toUpper());
            return false;
        }
        s.dpiStages = *stages;
        debugLog() << QStringLiteral("QuessaMouse 读取 DPI 档位: ") + QuessaCodec::describeDPIStages(*stages);
        return true;
    }
    if (label == "dpiActive") {
        const auto v = QuessaCodec::decodeByte(p);
        if (!v)
            return false;
        // A value above 6 names no stage, so the record keeps the stage it had. Otherwise the same
        // shift as in the mouse's reports applies: 4 becomes index 3, and 0 stays 0.
        if (*v > 6) {
            debugLog() << QStringLiteral("QuessaMouse 当前 DPI 档位返回值异常: %1").arg(*v);
            return false;
        }
        s.dpiActiveStage = *v == 0 ? 0 : quint8(*v - 1);
        return true;
    }
    if (label == "dpiColors") {
        const auto colors = QuessaCodec::decodeStageColors(p);
        if (!colors) {
            debugLog() << QStringLiteral("QuessaMouse 读取 DPI 灯色失败: %1B ").arg(p.size())
                              + QString::fromLatin1(p.toHex(' ').toUpper());
            return false;
        }
        s.dpiStageColors = *colors;
        return true;
    }
    if (label == "battery") {
        const auto b = QuessaCodec::decodeBattery(p);
        if (!b)
            return false;
        setBattery(b->percent, b->charging, false);
        return true;
    }
    return false;
}

// Reads one setting outside a refresh, with re-sends. `then` gets true when the mouse's answer
// could be decoded, even if a newer change kept it out of the record, and false at once when the
// setting has no read step, there is no engine or the store is suspended.
void QuessaMouseDeviceStore::readSetting(quint8 type, quint8 id, Done then)
{
    const int step = readStepOf(type, id);
    if (step < 0 || !m_engine || m_suspended) {
        if (then)
            then(false);
        return;
    }
    const QuessaReadStep &read = quessaReadSteps[step];
    const int setting = settingKey(type, id);
    const quint8 profile = activeProfileID;
    const ChangedSinceRead::Mark mark = m_changed.mark(setting);
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->sendCommand(quessaHeader(0, read.declared, read.type, read.id),
                          read.withProfile ? QByteArray(1, char(profile)) : QByteArray(), true, false,
                          [self, step, profile, setting, mark, then](const QuessaMouseReply &r) {
        if (!self)
            return;
        // Decoded into a copy, so an answer overtaken by a change can be thrown away whole. No
        // other code runs between the copy and its return to the record, so the other fields go
        // back unchanged.
        QuessaMouseDeviceSettings held = self->settings;
        const bool ok = r.succeeded() && self->decodeReadStep(step, profile, r, held);
        if (ok && self->m_changed.unchangedSince(setting, mark)) {
            self->settings = held;
            self->m_unknown.remove(setting);
        }
        // Sent even after a failed read, so that pages go back to showing what the record holds.
        self->notifySettings();
        if (then)
            then(ok);
    });
}

// Accepts a setting's write id or its read id. Type 0x01 with id 0x01 has the key 0x0101, the same
// as the read 0x81, and gives row 13, the stage table. The charging indicator gives -1, which
// tells endUnanswered() that there is nothing to read back.
int QuessaMouseDeviceStore::readStepOf(quint8 type, quint8 id)
{
    for (int i = 0; i < int(std::size(quessaReadSteps)); ++i) {
        const QuessaReadStep &step = quessaReadSteps[i];
        const QByteArray label(step.label);
        // The battery read shares its id with the charging indicator's
        // write, which the mouse never reads back.
        if (label == "name" || label == "battery")
            continue;
        if (settingKey(step.type, step.id) == settingKey(type, id))
            return i;
    }
    return -1;
}

void QuessaMouseDeviceStore::startPolling(int intervalMs)
{
    // Stopped first, so a call while polling replaces the interval instead of adding a second
    // timer. No request is sent here; the first one goes out with the first tick.
    m_poll.stop();
    m_poll.setSingleShot(false);
    m_poll.setPeriodicPoll(true);
    m_poll.start(intervalMs);
}

void QuessaMouseDeviceStore::stopPolling() { m_poll.stop(); }

// Looks for changes made on the mouse itself. Nothing is queued while the mouse is away, and
// neither request is re-sent or reported on failure, since the next tick asks again.
void QuessaMouseDeviceStore::pollTick()
{
    if (!m_engine || m_suspended || !m_engine->device())
        return;
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->sendCommand(quessaHeader(0, 2, 0x00, 0x83), {}, false, false, [self](const QuessaMouseReply &r) {
        if (!self)
            return;
        if (const auto b = QuessaCodec::decodeBattery(r.payload))
            self->setBattery(b->percent, b->charging, true);
    });
    m_engine->sendCommand(quessaHeader(0, 2, 0x01, 0x82), QByteArray(1, char(activeProfileID)), false, false,
                          [self](const QuessaMouseReply &r) {
        if (!self)
            return;
        const auto v = QuessaCodec::decodeByte(r.payload);
        // No answer or a value outside the stages leaves the record as it is, without an error,
        // unlike a stage the mouse really switched to.
        if (!v || *v > 6)
            return;
        const quint8 index = *v == 0 ? 0 : quint8(*v - 1);
        if (index == self->settings.dpiActiveStage)
            return;
        debugLog() << QStringLiteral("QuessaMouse 设备端切换 DPI 档位 → 第 %1 档").arg(index + 1);
        self->settings.dpiActiveStage = index;
        self->notifySettings();
    });
}

// --- Factory reset ---------------------------------------------------------------------------------

void QuessaMouseDeviceStore::factoryReset(const QList<quint8> &profiles, RunDone completion, QObject *teller)
{
    // Asked of a mouse that is there: its loss is told again.
    if (m_engine && m_engine->device())
        m_goneTold = false;
    // The page that asked is held by a guarded pointer, as it may be closed before the last
    // profile has answered. An empty list goes straight to the final read-back and counts as a
    // success.
    resetNext(profiles, 0, true, std::move(completion), QPointer<QObject>(teller));
}

// A lost mouse can end many requests at once, so its message is given once and m_goneTold silences
// the rest until a write or reset is asked of a mouse that is present. A refusal is told each
// time, with the caller's text.
void QuessaMouseDeviceStore::tellRunFailure(RunEnd end, const QString &refused)
{
    if (!end.mouseGone)
        emit errorReported(refused);
    else if (!std::exchange(m_goneTold, true))
        emit errorReported(L(QuessaMouseReply::mouseGoneText()));
}

// Resets one profile per call and calls itself from the answer. A refused profile does not stop
// the others, it only turns allOk false; a lost mouse or a suspension ends the run. The list is
// passed by value because it has to outlive each call inside the completion.
void QuessaMouseDeviceStore::resetNext(QList<quint8> profiles, qsizetype index, bool allOk, RunDone completion,
                                       QPointer<QObject> teller)
{
    // One reset is one failure told, however many profiles it missed:
    // by the page that asked when it is still there at the end (after
    // the read-back), else by the store.
    QPointer<QuessaMouseDeviceStore> self(this);
    // Runs once, on whichever path ends the reset. While the asking page is there it does the
    // telling, and a lost mouse is only marked as told, so that other writes ending for the same
    // reason stay quiet.
    const auto end = [self, completion, teller](RunEnd e) {
        if (self && !e.ok && !teller)
            self->tellRunFailure(e, failureMessage(QStringLiteral("恢复出厂设置")));
        else if (self && e.mouseGone)
            self->m_goneTold = true;
        if (completion)
            completion(e);
    };
    if (index >= profiles.size()) {
        // A reset changes settings the record still shows with their old values, so they are read
        // again before the end is reported. If a refresh is already running, or the read cannot
        // start, the run ends without one.
        if (!m_suspended && !isRefreshing && m_engine)
            return refreshBody([end, allOk] { end({allOk, false}); });
        return end({allOk && !m_suspended, false});
    }
    if (m_suspended || !m_engine)
        return end({false, false});
    const quint8 p = profiles.at(index);
    // The remembered mappings describe the buttons as they were before the reset, so this
    // profile's are dropped.
    QuessaMouseMappingCache::clearProfile(p, quessaOwnerOf(m_engine));
    m_engine->sendCommand(quessaHeader(0, 1, 0x00, 0x0D), QByteArray(1, char(p)), true, false,
                          [self, profiles, index, allOk, completion, teller, end](const QuessaMouseReply &r) {
        if (!self)
            return;
        // The mouse went: the profiles left are not reset, nor is it read
        // back; it is read when it comes back.
        if (r.mouseGone) {
            debugLog() << QStringLiteral("QuessaMouse 恢复出厂设置中断，设备已断开 profile=%1").arg(profiles.at(index));
            return end({false, true});
        }
        if (!r.succeeded())
            debugLog() << QStringLiteral("QuessaMouse 恢复出厂设置失败 profile=%1").arg(profiles.at(index));
        self->resetNext(profiles, index + 1, allOk && r.succeeded(), completion, teller);
    });
}

// --- Writes ----------------------------------------------------------------------------------------------

void QuessaMouseDeviceStore::runWrite(const Write &asked, Done done)
{
    Write write = asked;
    // The flag has to be copied now: runImport() sets it just while it queues its writes, and the
    // answer arrives long after it has been put back.
    write.quiet = write.quiet || m_callerTells;
    if (m_suspended || !m_engine) {
        // Nothing reaches a mouse that is being updated.
        debugLog() << QStringLiteral("QuessaMouse 当前处于升级挂起状态，写入 %1 已拒绝").arg(write.name);
        // The pages that showed the change show the record (what the mouse
        // holds) again.
        notifySettings();
        if (!write.quiet)
            emit errorReported(failureMessage(write.name));
        if (done)
            done(false);
        return;
    }
    // The record takes the new value before the request is queued. From here on exactly one of
    // endWrite(), endGone() or endUnanswered() has to settle it.
    const quint64 serial = beginWrite(write);
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->sendCommand(quessaHeader(0, quint8(write.payload.size()), write.type, write.id), write.payload, true,
                          false, [self, write, serial, done](const QuessaMouseReply &r) {
        if (!self)
            return;
        const bool ok = r.succeeded();
        if (!ok)
            debugLog() << QStringLiteral("QuessaMouse 写入失败(%1) 超时=%2 status=%3 负载=%4B")
                              .arg(write.failName, r.timedOut ? QStringLiteral("true") : QStringLiteral("false"),
                                   mouseStatusName(r.status))
                              .arg(r.payload.size());
        // The lost mouse is tested first, because such a request may also have been sent and timed
        // out, and a read-back would then be pointless. What passes both tests is a plain success
        // or failure, and endWrite() settles it.
        if (r.mouseGone)
            return self->endGone(write, serial, done);
        if (r.outcomeUnknown())
            return self->endUnanswered(write, serial, done);
        self->endWrite(write, serial, ok);
        if (done)
            done(ok);
    });
}

int QuessaMouseDeviceStore::settingKey(quint8 type, quint8 id)
{
    // A setting's read is its write's id with bit 7 set.
    return int(type) << 8 | (id & 0x7F);
}

quint64 QuessaMouseDeviceStore::beginWrite(const Write &write)
{
    // Done before anything else, so that the answer of a read already on its way no longer matches
    // its mark and cannot put the old value back.
    m_changed.changed(settingKey(write.type, write.id));
    // Asked of a mouse that is there: its loss is told again.
    if (m_engine && m_engine->device())
        m_goneTold = false;
    // Created empty on the first write of this name.
    WriteTrack &track = m_writes[write.name];
    // With none of its writes out, the record shows what the mouse holds.
    if (track.inFlight == 0)
        track.confirmed = settings;
    // Counted per setting; the completion must bring it down again exactly once. If it stayed up,
    // `confirmed` would not be taken anew and a later rollback would restore old values.
    ++track.inFlight;
    write.fields(settings, write.wanted);
    notifySettings();
    // The number tells the newest write of a setting from earlier ones; only the newest may move
    // the record when it ends.
    return ++track.serial;
}

// Say debounce is 8 and is set to 10, then to 12 before the first answer. If 10 is refused the
// record stays at 12, as the second write is newer; if 12 is refused too, it returns to 8. Had 10
// been accepted, it would return to 10 instead.
void QuessaMouseDeviceStore::endWrite(const Write &write, quint64 serial, bool ok)
{
    WriteTrack &track = m_writes[write.name];
    track.inFlight = std::max(0, track.inFlight - 1);
    if (ok) {
        // The confirmed values advance even when a newer write is out, so that one falls back to
        // this value if it fails.
        write.fields(track.confirmed, write.wanted);
        // A setting that was unknown is known again: the pages show it.
        if (m_unknown.remove(settingKey(write.type, write.id)))
            notifySettings();
        return;
    }
    // Only this setting's fields go back, and to what the mouse last took:
    // an earlier write of it that was refused too never reached the mouse.
    // A later write of the same setting still out decides for itself.
    if (track.serial == serial) {
        write.fields(settings, track.confirmed);
        notifySettings();
    }
    // Told for an overtaken write too, though the record did not move for it.
    if (!write.quiet)
        emit errorReported(failureMessage(write.name));
}

// Rolls back like a refused write but reports the disconnection, and that once for all writes the
// lost mouse ended. A quiet write skips the test before it reaches the flag, so it does not use up
// that one message.
void QuessaMouseDeviceStore::endGone(const Write &write, quint64 serial, Done done)
{
    WriteTrack &track = m_writes[write.name];
    track.inFlight = std::max(0, track.inFlight - 1);
    if (track.serial == serial) {
        write.fields(settings, track.confirmed);
        notifySettings();
    }
    if (!write.quiet && !std::exchange(m_goneTold, true))
        emit errorReported(L(QuessaMouseReply::mouseGoneText()));
    if (done)
        done(false);
}

// Settles a write the mouse received but did not answer. It may or may not have taken effect, so
// the setting is read back and that value decides; when it cannot be read, the setting is marked
// unknown. Until then the write still counts as out, so a later write does not take the unproven
// value as confirmed.
void QuessaMouseDeviceStore::endUnanswered(const Write &write, quint64 serial, Done done)
{
    const int step = readStepOf(write.type, write.id);
    const std::shared_ptr<PavlinKBDevice> mouse = m_engine ? m_engine->device() : nullptr;
    // Gone, the mouse is read again when it comes back; until then the
    // record shows what it last took.
    if (!mouse || !m_engine->serves(mouse))
        return endGone(write, serial, done);
    // No read may go to a mouse being updated, so the write is settled as failed and the record
    // goes back to the last confirmed value.
    if (m_suspended) {
        endWrite(write, serial, false);
        if (done)
            done(false);
        return;
    }
    const int setting = settingKey(write.type, write.id);
    QPointer<QuessaMouseDeviceStore> self(this);
    // The write counts as out until what the mouse holds is known.
    const auto ended = [self, write] {
        WriteTrack &t = self->m_writes[write.name];
        t.inFlight = std::max(0, t.inFlight - 1);
        // The wrapper keeps this a reference: returning `t` itself would make the lambda return a
        // copy, and the update of `confirmed` below would be lost.
        return std::ref(t);
    };
    // Nothing read tells what the mouse holds: the record keeps the change
    // and the setting is unknown.
    const auto unknown = [self, write, setting, done, ended] {
        ended();
        self->m_unknown.insert(setting);
        self->notifySettings();
        if (!write.quiet)
            emit self->errorReported(unansweredMessage(write.name));
        if (done)
            done(false);
    };
    // The charging indicator ends here, since the mouse offers no read for it.
    if (step < 0)
        return unknown();
    // The read goes to this mouse (its engine's), after what is queued now:
    // a change asked for meanwhile is read as the mouse holds it then.
    const QuessaReadStep &read = quessaReadSteps[step];
    const quint8 profile = activeProfileID;
    // Taken after the write itself was marked, so only a change made from now on makes the read's
    // answer outdated for the record.
    const ChangedSinceRead::Mark mark = m_changed.mark(setting);
    debugLog() << QStringLiteral("QuessaMouse 写入无应答(%1)，回读设备当前值").arg(write.failName);
    m_engine->sendCommand(quessaHeader(0, read.declared, read.type, read.id),
                          read.withProfile ? QByteArray(1, char(profile)) : QByteArray(), true, false,
                          [self, write, serial, step, profile, setting, mark, unknown, ended, done](
                              const QuessaMouseReply &r) {
        if (!self)
            return;
        // `ended` must not run before this, because endGone() lowers the in-flight count itself.
        if (r.mouseGone)
            return self->endGone(write, serial, done);
        QuessaMouseDeviceSettings held = self->settings;
        if (!r.succeeded() || !self->decodeReadStep(step, profile, r, held))
            return unknown();
        self->m_unknown.remove(setting);
        WriteTrack &t = ended();
        // What the mouse was read to hold is the confirmed value, whether it is the one asked for
        // or the older one.
        write.fields(t.confirmed, held);
        // A later change of the setting decides for itself (and is what the
        // mouse was read to hold when it went first).
        const bool latest = t.serial == serial;
        // The record follows the read only if this is still the newest write and nothing changed
        // the setting while the read was out.
        if (latest && self->m_changed.unchangedSince(setting, mark)) {
            write.fields(self->settings, held);
            self->notifySettings();
        }
        // The mouse's values with only this write's fields replaced by the wanted ones. The two
        // records are equal exactly when the mouse took the change: asked for 10 and read as 10 it
        // took it, read as 8 it did not, and that is reported as a refusal.
        QuessaMouseDeviceSettings wanted = held;
        write.fields(wanted, write.wanted);
        const bool took = wanted == held;
        if (!took && latest && !write.quiet)
            emit self->errorReported(failureMessage(write.name));
        if (done)
            done(took);
    });
}

namespace {

// Builds the `fields` function of a write that covers a single member. Scroll copies two members
// and so brings its own.
template <typename T>
std::function<void(QuessaMouseDeviceSettings &, const QuessaMouseDeviceSettings &)> quessaField(
    T QuessaMouseDeviceSettings::*member)
{
    return [member](QuessaMouseDeviceSettings &to, const QuessaMouseDeviceSettings &from) { to.*member = from.*member; };
}

} // namespace

// Makes the setter of a one-value setting. The payload is written as the last arguments and
// expands inside the method, so it may use `value` and activeProfileID. N also becomes the key
// into m_writes and has to be unique; F is for the log.
#define QUESSA_SIMPLE_WRITE(method, Type, member, N, F, typ, ident, ...)                                  \
    void QuessaMouseDeviceStore::method(Type value, Done done)                                             \
    {                                                                                                     \
        Write w{QStringLiteral(N), QStringLiteral(F), typ, ident, quessaBytes({__VA_ARGS__}),             \
                quessaField(&QuessaMouseDeviceSettings::member), settings};                               \
        w.wanted.member = value;                                                                          \
        runWrite(w, std::move(done));                                                                     \
    }

// The time goes out high byte first: 300 seconds for profile 1 is the payload 01 01 2C, with
// length 3. Low battery and charging indicator carry no profile byte, in line with the low-battery
// read, which sends none either.
QUESSA_SIMPLE_WRITE(setSleepTime, quint16, sleepSeconds, "闲置休眠时间", "休眠", 0x00, 0x07, activeProfileID,
                    value >> 8, value & 0xFF)
QUESSA_SIMPLE_WRITE(setLowBatteryLevel, quint8, batteryLowPower, "低电量提示", "低电量", 0x00, 0x04, value)
QUESSA_SIMPLE_WRITE(setChargingIndicator, bool, chargingIndicator, "充电指示灯", "充电指示灯", 0x00, 0x03,
                    value ? 1 : 0)
QUESSA_SIMPLE_WRITE(setDebounce, quint16, debounceMS, "按键去抖", "按键去抖", 0x00, 0x08, activeProfileID,
                    value >> 8, value & 0xFF)
QUESSA_SIMPLE_WRITE(setLeftRightSwitch, bool, leftRightSwitch, "左右手模式", "左右手", 0x00, 0x23, activeProfileID,
                    value ? 1 : 0)
QUESSA_SIMPLE_WRITE(setLiftOffDistance, quint8, lod, "静默高度", "静默高度", 0x01, 0x08, activeProfileID, value)
QUESSA_SIMPLE_WRITE(setAngleSnap, bool, angleSnap, "角度吸附", "角度吸附", 0x01, 0x04, activeProfileID, value ? 1 : 0)
QUESSA_SIMPLE_WRITE(setMotionSync, bool, motionSync, "移动同步", "移动同步", 0x01, 0x09, activeProfileID, value ? 1 : 0)
QUESSA_SIMPLE_WRITE(setRippleControl, bool, rippleControl, "波纹控制", "波纹控制", 0x01, 0x0A, activeProfileID,
                    value ? 1 : 0)
QUESSA_SIMPLE_WRITE(setHighPerformanceMode, bool, hpMode, "高性能模式", "高性能模式", 0x01, 0x0B, activeProfileID,
                    value ? 1 : 0)

#undef QUESSA_SIMPLE_WRITE

void QuessaMouseDeviceStore::setPollingRate(quint8 code, Done done)
{
    debugLog() << QStringLiteral("QuessaMouse 设置回报率：%1（设备值 0x%2）")
                      .arg(QuessaCodec::pollingRateText(code))
                      .arg(code, 2, 16, QLatin1Char('0'))
                      .toUpper();
    // The mouse's own code is what is sent and recorded, not a rate in Hz; pollingRateText() turns
    // it into text for the log.
    Write w{QStringLiteral("回报率"), QStringLiteral("回报率"), 0x01, 0x00, quessaBytes({activeProfileID, code}),
            quessaField(&QuessaMouseDeviceSettings::pollingRate), settings};
    w.wanted.pollingRate = code;
    runWrite(w, std::move(done));
}

void QuessaMouseDeviceStore::setScroll(std::optional<quint8> speed, std::optional<quint8> direction, Done done)
{
    // One write carries both: the half not given is the mouse's, read first
    // when it is not known (and nothing is written when it cannot be read).
    if ((!speed || !direction) && !knowsSetting(0x00, 0x22) && !m_suspended && m_engine) {
        QPointer<QuessaMouseDeviceStore> self(this);
        // Copied for the same reason as in runWrite(): by the time the read has been answered, the
        // flag no longer speaks for this call.
        const bool quiet = m_callerTells;
        return readSetting(0x00, 0x22, [self, speed, direction, done, quiet](bool read) {
            if (!self)
                return;
            // Called again with the same arguments, the missing half now coming from the record
            // the read has just filled.
            if (read)
                return self->setScroll(speed, direction, done);
            if (!quiet)
                emit self->errorReported(failureMessage(QStringLiteral("滚动设置")));
            if (done)
                done(false);
        });
    }
    // Given only speed 3, with direction 1 in the record and profile 0, the payload is 00 03 01.
    // Both fields belong to the write, so a refusal takes both back.
    const quint8 sp = speed.value_or(settings.scrollSpeed);
    const quint8 dir = direction.value_or(settings.scrollDirection);
    Write w{QStringLiteral("滚动设置"), QStringLiteral("滚动"), 0x00, 0x22, quessaBytes({activeProfileID, sp, dir}),
            [](QuessaMouseDeviceSettings &to, const QuessaMouseDeviceSettings &from) {
                to.scrollSpeed = from.scrollSpeed;
                to.scrollDirection = from.scrollDirection;
            },
            settings};
    w.wanted.scrollSpeed = sp;
    w.wanted.scrollDirection = dir;
    runWrite(w, std::move(done));
}

void QuessaMouseDeviceStore::selectDPIStage(quint8 index, Done done)
{
    // Index 2 is sent as 3, the reverse of the shift made on reading. An index of 9 is held to 5
    // and sent as 6, the highest stage the mouse can name.
    const quint8 clamped = std::min<quint8>(index, 5);
    const int n = clamped + 1;
    debugLog() << QStringLiteral("QuessaMouse 切换 DPI 档位：第 %1 档（设备值 %2）").arg(n).arg(n);
    Write w{QStringLiteral("当前 DPI 档位"), QStringLiteral("DPI 档位"), 0x01, 0x02, quessaBytes({activeProfileID, n}),
            quessaField(&QuessaMouseDeviceSettings::dpiActiveStage), settings};
    w.wanted.dpiActiveStage = clamped;
    runWrite(w, std::move(done));
}

void QuessaMouseDeviceStore::setDPIStageColors(const QList<QuessaMouseStageColor> &colors, Done done)
{
    QByteArray payload(1, char(activeProfileID));
    // Six colours are sent whatever the list holds: one profile byte and 18 colour bytes, 19 in
    // all. Missing entries go out as a default colour, and those beyond the sixth are not sent.
    for (int k = 0; k < 6; ++k) {
        const QuessaMouseStageColor c = k < colors.size() ? colors.at(k) : QuessaMouseStageColor{};
        payload += quessaBytes({c.r, c.g, c.b});
    }
    Write w{QStringLiteral("DPI 灯效"), QStringLiteral("DPI 灯效"), 0x02, 0x01, payload,
            quessaField(&QuessaMouseDeviceSettings::dpiStageColors), settings};
    w.wanted.dpiStageColors = colors;
    runWrite(w, std::move(done));
}

void QuessaMouseDeviceStore::setXYAxisSeparate(bool separate, Done done)
{
    const quint8 profile = activeProfileID;
    // Stored before the mouse is asked, so the choice holds even if the mouse refuses it or is
    // away, and the next refresh shows it in place of the mouse's flag.
    QuessaMouseXYAxisModeCache::setLocalMode(separate, profile, quessaOwnerOf(m_engine));
    if (!isXYAxisFlagWritable) {
        // Despite its name, dpiXYSync is true when the two axes are separate. The mouse is not
        // involved here, so the change counts as done at once.
        settings.dpiXYSync = separate;
        notifySettings();
        debugLog() << QStringLiteral("QuessaMouse 设备不支持 XY 轴标志，已仅在软件内切换为%1模式")
                          .arg(separate ? QStringLiteral("XY 分轴") : QStringLiteral("单值(X 轴值)"));
        if (done)
            done(true);
        return;
    }
    if (m_suspended || !m_engine) {
        if (!m_callerTells)
            emit errorReported(failureMessage(QStringLiteral("XY 轴同步")));
        if (done)
            done(false);
        return;
    }
    // This write keeps no track and has no rollback, as the stored choice stands whatever the
    // mouse answers. The mark is still needed to keep an older read from overwriting it.
    m_changed.changed(settingKey(0x01, 0x0D));
    settings.dpiXYSync = separate;
    notifySettings();
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->sendCommand(quessaHeader(0, 2, 0x01, 0x0D), quessaBytes({profile, separate ? 1 : 0}), true, false,
                          [self, done](const QuessaMouseReply &r) {
        if (!self)
            return;
        // A failure with the mouse away says nothing about whether it supports the flag, so the
        // flag stays in use. With the mouse present, any failure, a time-out included, switches to
        // the local choice alone.
        if (!self->m_engine || !self->m_engine->device()) {
            debugLog() << QStringLiteral("QuessaMouse 设备未连接，XY 轴模式先仅在软件内生效，连接后再同步");
        } else if (!r.succeeded() && self->isXYAxisFlagWritable) {
            // The mouse keeps no such flag: the choice lives here alone and
            // reaches it through the stage table. Not an error.
            self->isXYAxisFlagWritable = false;
            debugLog() << QStringLiteral("QuessaMouse XY 轴标志不可用（写入被拒(超时=%1 status=%2)），改为仅软件内生效（以 DPI 档位表落地）")
                              .arg(r.timedOut ? QStringLiteral("true") : QStringLiteral("false"),
                                   mouseStatusName(r.status));
        }
        if (done)
            done(true);
    });
}

void QuessaMouseDeviceStore::setDPIStages(const QList<QuessaMouseDPIStage> &stages, bool coalesce, Done done,
                                          bool replacesWhole)
{
    // A table edited from one the mouse was not read to hold is not
    // written: the mouse's is read (once, however many edits come while it
    // is out), the pages show it, and the change is to be made again on it.
    // A whole table of its own (a reset, a file) depends on nothing read.
    const bool fromFile = m_callerTells;
    if (!replacesWhole && !fromFile && !knowsSetting(0x01, 0x01) && !m_suspended && m_engine) {
        // A table still waiting was edited from the same unread values, so it is dropped as well.
        m_dpiCoalescer.stop();
        m_pendingDPIWrite = nullptr;
        // The first edit starts the read; those that come while it is out end as not done, without
        // a second read or message.
        if (std::exchange(m_readingStages, true)) {
            if (done)
                done(false);
            return;
        }
        QPointer<QuessaMouseDeviceStore> self(this);
        return readSetting(0x01, 0x01, [self, done](bool read) {
            if (!self)
                return;
            self->m_readingStages = false;
            // A successful read reports too: the user's edit was not written and has to be made
            // again on the table now shown.
            emit self->errorReported(read ? L(dpiReadAgainText()) : failureMessage(QStringLiteral("DPI 档位")));
            if (done)
                done(false);
        });
    }
    // Taken now, because a delayed table must go to the profile it was edited for, even if another
    // is active when the timer fires.
    const quint8 profile = activeProfileID;
    // beginWrite() marks the change again when the table is sent. This earlier mark covers the
    // delay before it, so a read asked for before the edit does not bring its old table into the
    // record.
    m_changed.changed(settingKey(0x01, 0x01));
    if (coalesce) {
        QPointer<QuessaMouseDeviceStore> self(this);
        // Replaces a table still waiting, so a quick run of edits sends only the newest one.
        m_pendingDPIWrite = [self, stages, profile] {
            if (self)
                self->writeDPIStageTable(stages, profile, true, {});
        };
        m_dpiCoalescer.start(300);
        // True here means that the table was accepted for sending. A later refusal reaches the
        // user through errorReported, as the delayed write has no completion.
        if (done)
            done(true);
        return;
    }
    // A table still waiting is older than this one and would overwrite it when the timer fires.
    m_dpiCoalescer.stop();
    m_pendingDPIWrite = nullptr;
    writeDPIStageTable(stages, profile, false, std::move(done));
}

void QuessaMouseDeviceStore::writeDPIStageTable(const QList<QuessaMouseDPIStage> &stages, quint8 profile,
                                                bool skipVerification, Done done)
{
    // Makes a delayed check of an earlier table void: the mouse is then expected to hold the newer
    // one, and comparing would report a false difference.
    const int generation = ++dpiWriteGeneration;
    const QString name = QStringLiteral("DPI 档位");
    if (m_suspended || !m_engine) {
        if (!m_callerTells)
            emit errorReported(failureMessage(name));
        if (done)
            done(false);
        return;
    }
    // The payload is empty because writeDPIStages() builds the packet. This Write serves the
    // tracking, the rollback and the read-back after silence.
    Write write{name, name, 0x01, 0x01, {}, quessaField(&QuessaMouseDeviceSettings::dpiStages), settings};
    write.wanted.dpiStages = stages;
    write.quiet = m_callerTells;
    const quint64 serial = beginWrite(write);
    const auto pairs = QuessaCodec::stagePairs(stages);
    debugLog() << QStringLiteral("QuessaMouse 写入 DPI 档位 profile=%1 [%2]").arg(profile).arg(QuessaCodec::describeDPIStages(stages));
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->writeDPIStages(profile, pairs, true,
                             [self, stages, write, serial, generation, skipVerification, done](
                                 const QuessaMouseReply &r) {
        if (!self)
            return;
        if (r.mouseGone)
            return self->endGone(write, serial, done);
        if (r.outcomeUnknown())
            return self->endUnanswered(write, serial, done);
        self->endWrite(write, serial, r.succeeded());
        if (!r.succeeded()) {
            debugLog() << QStringLiteral("QuessaMouse 写入失败(DPI 档位) 超时=%1 status=%2 负载=%3B")
                              .arg(r.timedOut ? QStringLiteral("true") : QStringLiteral("false"), mouseStatusName(r.status))
                              .arg(r.payload.size());
            if (done)
                done(false);
            return;
        }
        // Success is reported before the check below. A difference found there comes separately,
        // as an error message.
        if (done)
            done(true);
        if (skipVerification)
            return;
        // A reply that contains the table is compared directly. Otherwise the table is read back
        // 600 ms later, provided no newer table was written and the store was not suspended in the
        // meantime.
        if (const auto echoed = QuessaCodec::decodeDPIStageTable(r.payload))
            return self->compareDPIStages(stages, *echoed, QStringLiteral("应答回显"));
        const quint8 profileNow = self->activeProfileID;
        self->scheduler()->schedule(600, [self, stages, generation, profileNow] {
            if (!self || !self->m_engine || self->dpiWriteGeneration != generation || self->m_suspended)
                return;
            self->m_engine->sendCommand(quessaHeader(0, 26, 0x01, 0x81), QByteArray(1, char(profileNow)), false, false,
                                        [self, stages](const QuessaMouseReply &back) {
                if (!self)
                    return;
                if (const auto table = QuessaCodec::decodeDPIStageTable(back.payload))
                    self->compareDPIStages(stages, *table, QStringLiteral("回读"));
                else
                    debugLog() << QStringLiteral("QuessaMouse DPI 回读校验：无有效响应");
            });
        }, self.data());
    });
}

void QuessaMouseDeviceStore::compareDPIStages(const QList<QuessaMouseDPIStage> &written,
                                              const QList<QuessaMouseDPIStage> &device, const QString &source)
{
    // Compares only as many stages as both lists have, so a difference in length alone is not
    // reported.
    for (qsizetype i = 0; i < written.size() && i < device.size(); ++i) {
        const QuessaMouseDPIStage &w = written.at(i), &d = device.at(i);
        // Values count only for stages that are switched on, and Y only with separate axes.
        // Written as 800/800 and read as 800/1600, a stage matches in single-value mode and
        // differs in separate mode.
        const bool differs = w.enabled != d.enabled
                             || (w.enabled && (w.x != d.x || (settings.dpiXYSync && w.y != d.y)));
        if (differs) {
            debugLog() << QStringLiteral("QuessaMouse DPI %1校验不一致 写入=[%2] 设备=[%3]")
                              .arg(source, QuessaCodec::describeDPIStages(written), QuessaCodec::describeDPIStages(device));
            emit errorReported(L(dpiMismatchText()));
            // One difference is enough: the message is given once, and the record keeps the
            // written table.
            return;
        }
    }
    debugLog() << QStringLiteral("QuessaMouse DPI %1校验一致").arg(source);
}

void QuessaMouseDeviceStore::writeButtonMapping(const QuessaMouseButtonMapping &m, Done done)
{
    // Reduces the three outcomes to yes or no: a refused mapping and one whose outcome stayed
    // unknown both come back as false.
    writeButtonMappingSettled(m, [done](MappingEnd end) {
        if (done)
            done(end == MappingEnd::taken);
    });
}

void QuessaMouseDeviceStore::writeButtonMappingSettled(const QuessaMouseButtonMapping &m,
                                                       std::function<void(MappingEnd)> ended)
{
    const auto end = [ended](MappingEnd e) {
        if (ended)
            ended(e);
    };
    // Too many parameters are refused before anything is sent. `ended` then runs within this call,
    // while otherwise it runs when the mouse has answered.
    if (m_suspended || !m_engine || m.params.size() > QuessaMouseFiles::maxMappingParams)
        return end(MappingEnd::refused);
    const quint8 profile = activeProfileID;
    // Profile, button, a zero byte, function and parameter count, then the parameters. With two
    // parameters that makes 7 bytes, which is also the length in the header.
    QByteArray payload = quessaBytes({profile, m.buttonID, 0x00, m.functionID, int(m.params.size())});
    payload += m.params;
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->sendCommand(quessaHeader(0x02, quint8(payload.size()), 0x03, 0x00), payload, true, false,
                          [self, m, profile, end](const QuessaMouseReply &r) {
        // Sent and never answered, the mouse may hold it: the button's
        // mapping is read back from this mouse, and that decides.
        const std::shared_ptr<PavlinKBDevice> mouse = self && self->m_engine ? self->m_engine->device() : nullptr;
        if (r.outcomeUnknown() && mouse && self->m_engine->serves(mouse) && !self->m_suspended) {
            self->m_engine->readButtonMapping(profile, m.buttonID, [m, end](const QuessaMouseReply &back) {
                const auto held = back.succeeded() ? QuessaCodec::decodeMappingReply(back.payload) : std::nullopt;
                if (!held) {
                    debugLog() << QStringLiteral("Quessa 按键 0x%1 写入无应答，回读也无应答")
                                      .arg(m.buttonID, 2, 16, QLatin1Char('0'))
                                      .toUpper();
                    return end(MappingEnd::unknown);
                }
                // The mouse may return more parameter bytes than were written, so it is enough
                // that they begin with the written ones; the function has to match exactly.
                const bool took = held->functionID() == m.functionID && held->params.startsWith(m.params);
                if (!took)
                    debugLog() << QStringLiteral("Quessa 按键 0x%1 写入无应答，回读不是写入的值")
                                      .arg(m.buttonID, 2, 16, QLatin1Char('0'))
                                      .toUpper();
                end(took ? MappingEnd::taken : MappingEnd::refused);
            });
            return;
        }
        if (!r.succeeded())
            debugLog() << QStringLiteral("Quessa 导入配置：按键 0x%1 写入失败").arg(m.buttonID, 2, 16, QLatin1Char('0')).toUpper();
        end(r.succeeded() ? MappingEnd::taken : MappingEnd::refused);
    });
}

// --- Files ----------------------------------------------------------------------------------------------

std::optional<QByteArray> QuessaMouseDeviceStore::exportGlobalSettings() const
{
    // Encodes the record as it stands, without reading the mouse first, unlike exportProfile().
    return QuessaMouseFiles::encodeGlobalSettings(settings);
}

void QuessaMouseDeviceStore::exportProfile(std::function<void(std::optional<QByteArray>)> completion)
{
    QPointer<QuessaMouseDeviceStore> self(this);
    auto readButtons = [self, completion] {
        if (self)
            self->readExportButton(0, {}, completion);
    };
    // The record is read anew first, so the file holds the mouse's present values. When a refresh
    // cannot start, the export goes on with the record it has.
    if (!m_suspended && !isRefreshing && m_engine)
        return refreshBody(readButtons);
    readButtons();
}

void QuessaMouseDeviceStore::readExportButton(qsizetype index, QList<QuessaMouseButtonMapping> mappings,
                                              std::function<void(std::optional<QByteArray>)> completion)
{
    // Right, middle, back and forward, by their MouseButtonID codes; the left button is not part
    // of the file.
    static const quint8 buttons[] = {0x02, 0x03, 0x04, 0x05};
    // Ends the chain after the last button, but also when the engine goes or an update begins
    // midway; the file then holds the mappings read so far.
    if (index >= qsizetype(std::size(buttons)) || !m_engine || m_suspended) {
        const auto file = QuessaMouseFiles::encodeProfile({settings, mappings});
        if (completion)
            completion(file);
        return;
    }
    const quint8 button = buttons[index];
    QPointer<QuessaMouseDeviceStore> self(this);
    m_engine->readButtonMapping(activeProfileID, button,
                                [self, index, mappings, completion, button](const QuessaMouseReply &r) mutable {
        if (!self)
            return;
        // A button whose answer cannot be decoded is left out of the file, and the export goes on.
        if (const auto decoded = QuessaCodec::decodeMappingReply(r.payload))
            mappings << QuessaMouseButtonMapping{button, decoded->functionID(), decoded->params};
        self->readExportButton(index + 1, mappings, completion);
    });
}

std::expected<void, QString> QuessaMouseDeviceStore::importGlobalSettings(const QByteArray &file, RunDone completion,
                                                                          QObject *teller)
{
    // An unreadable file is answered through the return value alone: nothing is written and the
    // completion is not called. An empty success means the import has started, and its result
    // comes through the completion.
    const auto record = QuessaMouseFiles::decodeGlobalSettings(file);
    if (!record)
        return std::unexpected(record.error());
    applyGlobalSettings(*record, std::move(completion), teller);
    return {};
}

void QuessaMouseDeviceStore::applyGlobalSettings(const QuessaMouseDeviceSettings &record, RunDone completion,
                                                 QObject *teller)
{
    // The first 12 writes of the list in runImport(), up to the high-performance mode. The XY-axis
    // mode, stage table, stage colours and active stage come after them and are left out.
    runImport(record, 12, {}, std::move(completion), teller);
}

void QuessaMouseDeviceStore::importOnboardConfig(const QuessaMouseProfileSnapshot &snapshot, RunDone completion,
                                                 QObject *teller)
{
    debugLog() << QStringLiteral("Quessa 导入板载配置：开始写入 16 项设置 + %1 个按键映射").arg(snapshot.buttonMappings.size());
    runImport(snapshot.settings, 16, snapshot.buttonMappings, std::move(completion), teller);
}

void QuessaMouseDeviceStore::runImport(const QuessaMouseDeviceSettings &r, int steps,
                                       QList<QuessaMouseButtonMapping> mappings, RunDone completion, QObject *teller)
{
    // Every write is queued at once, in this order; the engine sends them
    // one after the other. The import ends when the last has answered.
    struct Tally {
        int outstanding = 1;
        bool allOk = true;
        std::function<void()> end;
    };
    auto tally = std::make_shared<Tally>();
    QPointer<QuessaMouseDeviceStore> self(this);
    // tally->end is stored inside the tally, so a strong pointer captured in it would keep the
    // tally alive for good.
    std::weak_ptr<Tally> weakTally = tally;
    const QPointer<QObject> told(teller);
    // Kept apart from the guarded pointer to tell two cases: no page was to tell the failure, or
    // there was one and it has closed since. Only in the second does the store step in.
    const bool hasTeller = teller != nullptr;
    // Any of the run's requests finding the mouse gone ends it as gone.
    const quint64 goneBefore = m_engine ? m_engine->goneCount() : 0;
    tally->end = [self, weakTally, completion, told, hasTeller, goneBefore] {
        const auto t = weakTally.lock();
        if (!self)
            return;
        // Compared with the count from the start, so a mouse lost at any point of the run makes
        // the whole run end as gone, even if it is back by now.
        const bool gone = self->m_engine && self->m_engine->goneCount() != goneBefore;
        const RunEnd e{t && t->allOk && !gone, gone};
        // The page that was to tell the run's failure has gone by the end
        // (the read-back after the writes included): the store tells it.
        const auto end = [self, completion, told, hasTeller, e] {
            if (self && !e.ok && hasTeller && !told)
                self->tellRunFailure(e, failureMessage(QStringLiteral("导入")));
            else if (self && e.mouseGone)
                self->m_goneTold = true;
            if (completion)
                completion(e);
        };
        // A mouse gone is not read back (it is when it comes back).
        if (!gone && !self->m_suspended && !self->isRefreshing && self->m_engine)
            return self->refreshBody(end);
        end();
    };
    // Each call adds one expected answer and returns the completion that removes it, so every
    // completion handed out has to be called exactly once. A second call would end the import
    // early, a missing one would leave it open.
    const auto one = [tally] {
        ++tally->outstanding;
        return [tally](bool ok) {
            tally->allOk = tally->allOk && ok;
            // Taking the function out before calling it makes sure the end runs once, and releases
            // what it captured.
            if (--tally->outstanding == 0)
                if (auto end = std::exchange(tally->end, nullptr))
                    end();
        };
    };
    // The position in this list matters: applyGlobalSettings() takes the first 12 entries, so a
    // new setting placed among them becomes part of the global import too. The active stage is
    // chosen after the stage table has been queued.
    const std::function<void()> writes[] = {
        [&] { setSleepTime(r.sleepSeconds, one()); },
        [&] { setLowBatteryLevel(r.batteryLowPower, one()); },
        [&] { setChargingIndicator(r.chargingIndicator, one()); },
        [&] { setDebounce(r.debounceMS, one()); },
        [&] { setScroll(r.scrollSpeed, r.scrollDirection, one()); },
        [&] { setLeftRightSwitch(r.leftRightSwitch, one()); },
        [&] { setPollingRate(r.pollingRate, one()); },
        [&] { setLiftOffDistance(r.lod, one()); },
        [&] { setAngleSnap(r.angleSnap, one()); },
        [&] { setMotionSync(r.motionSync, one()); },
        [&] { setRippleControl(r.rippleControl, one()); },
        [&] { setHighPerformanceMode(r.hpMode, one()); },
        [&] { setXYAxisSeparate(r.dpiXYSync, one()); },
        [&] { setDPIStages(r.dpiStages, false, one()); },
        [&] { setDPIStageColors(r.dpiStageColors, one()); },
        [&] { selectDPIStage(r.dpiActiveStage, one()); },
    };
    // While set, each write notes that its failure is told by the asking page, and the stage table
    // is written without being read first. The earlier value is put back once the writes are
    // queued.
    const bool callerTold = std::exchange(m_callerTells, teller != nullptr);
    for (int i = 0; i < steps && i < int(std::size(writes)); ++i)
        writes[i]();
    m_callerTells = callerTold;
    // Queued after the settings, for the active profile. A mapping that fails shows no message of
    // its own but makes the import's result a failure.
    for (const QuessaMouseButtonMapping &m : mappings)
        writeButtonMapping(m, one());
    // The count started at one so that no write answering early ends it.
    if (--tally->outstanding == 0)
        if (auto end = std::exchange(tally->end, nullptr))
            end();
}
