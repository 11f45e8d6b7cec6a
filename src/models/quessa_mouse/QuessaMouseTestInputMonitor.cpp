/*
 * Turns the mouse's button and DPI notifications into a live test feed: state changes go to
 * onButtonState, titled and timed entries to onRecord. start() subscribes to the engine and reads
 * five button assignments one after another, storing those that differ from the default.
 * Notifications may arrive while that chain is still going; a button whose assignment is not
 * stored yet is reported without binding entries. Button words are compared with the previous
 * word, and each change found may add entries for the stored key or macro. All paths share
 * m_lastEventTime, from which the gap before the next event is measured, and m_run, which makes
 * replies from an earlier start() recognisable.
 */
#include "models/quessa_mouse/QuessaMouseTestInputMonitor.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

namespace {

// The five buttons whose assignments a test reads, with their codes.
const std::pair<QuessaMouseTestButton, MouseButtonID> quessaTestBindingButtons[] = {
    {QuessaMouseTestButton::left, MouseButtonID::left},
    {QuessaMouseTestButton::right, MouseButtonID::right},
    {QuessaMouseTestButton::middle, MouseButtonID::middle},
    {QuessaMouseTestButton::sideLower, MouseButtonID::back},
    {QuessaMouseTestButton::sideUpper, MouseButtonID::forward},
};
// Ends the read chain in readBindings() and bounds its index into the table above, so it has to
// change together with the number of rows.
constexpr int quessaTestBindingCount = 5;

QString quessaTestStepName(const QuessaMouseMacroLinks::Step &s)
{
    if (!s.name.isEmpty())
        return s.name;
    return QuessaMouseKeys::keyName(s.value);
}

} // namespace

// Assets keep their name, while symbols become a prefixed name with dots replaced: "music.note"
// gives "quessa_sym_music_note".
QString QuessaMouseTestIcon::imageName() const
{
    if (kind == Kind::asset)
        return name;
    QString n = name;
    n.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("quessa_sym_") + n;
}

// Picks the icon by function ID. ID 1 uses its own mapping icon and falls back to "scope" when
// there is none; IDs outside 1 and 5 to 9, macros included, end at the keyboard symbol.
QuessaMouseTestIcon QuessaMouseTestIcon::forBinding(quint8 functionID, const QByteArray &params)
{
    if (functionID == 1) {
        const QString asset = QuessaMouseKeys::mappingIconName(functionID, params);
        return asset.isEmpty() ? symbol(QStringLiteral("scope")) : QuessaMouseTestIcon::asset(asset);
    }
    if (functionID == 5)
        return symbol(QStringLiteral("music.note"));
    if (functionID >= 6 && functionID <= 9)
        return symbol(QStringLiteral("scope"));
    return symbol(QStringLiteral("keyboard"));
}

QuessaMouseTestInputMonitor::QuessaMouseTestInputMonitor(QuessaMouseDataManager *engine, QuessaMouseDeviceStore *store,
                                                         QObject *parent)
    : QObject(parent), m_engine(engine), m_store(store)
{
}

// Stopping here removes the observer from the engine and drops pending wheel timers before the
// object goes away.
QuessaMouseTestInputMonitor::~QuessaMouseTestInputMonitor() { stop(); }

QString QuessaMouseTestInputMonitor::title(QuessaMouseTestButton button)
{
    // Indexed by the enum's numeric value, so the entries must keep the enum's order, as must the
    // masks in mask().
    static const char *const keys[] = {"主键", "次键", "中键", "侧键1", "侧键2", "滚轮上", "滚轮下", "DPI 键"};
    return L(QString::fromUtf8(keys[quint8(button)]));
}

quint32 QuessaMouseTestInputMonitor::mask(QuessaMouseTestButton button)
{
    // The bits do not simply rise with the index: entry 3 is 0x20 and entry 4 is 0x10.
    static const quint32 masks[] = {0x2, 0x4, 0x8, 0x20, 0x10, 0x10000, 0x20000, 0x100000};
    return masks[quint8(button)];
}

QuessaMouseTestIcon QuessaMouseTestInputMonitor::icon(QuessaMouseTestButton button)
{
    switch (button) {
    case QuessaMouseTestButton::left: return QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_left"));
    case QuessaMouseTestButton::right: return QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_right"));
    case QuessaMouseTestButton::sideUpper: return QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_forward"));
    case QuessaMouseTestButton::sideLower: return QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_back"));
    case QuessaMouseTestButton::dpiKey: return QuessaMouseTestIcon::symbol(QStringLiteral("scope"));
    // Covers the middle button and both wheel directions, which share one picture.
    default: return QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_middle"));
    }
}

// When one notification changes several buttons, this order decides which is reported first.
const QList<QuessaMouseTestButton> &QuessaMouseTestInputMonitor::scanOrder()
{
    using B = QuessaMouseTestButton;
    static const QList<B> order = {B::left, B::right, B::middle, B::sideLower, B::sideUpper, B::wheelUp, B::wheelDown, B::dpiKey};
    return order;
}

// Clock and wheel timers both come from here, so they run on the hub's scheduler when there is one
// and on the shared instance otherwise.
Scheduler *QuessaMouseTestInputMonitor::scheduler() const
{
    if (m_engine && m_engine->hub())
        return m_engine->hub()->scheduler();
    return Scheduler::instance();
}

double QuessaMouseTestInputMonitor::now() const { return double(scheduler()->now()) / 1000.0; }

// Does nothing while a test is running. Otherwise it clears the state of the last test before
// subscribing, so that no notification meets old bindings or old button bits.
void QuessaMouseTestInputMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    m_readingDone = false;
    m_pressedTimes.clear();
    m_bindings.clear();
    m_summary.clear();
    m_wheelReleases.clear();
    m_physicalBits = 0;
    // The first event's gap is therefore counted from the start of the test.
    m_lastEventTime = now();
    m_lastScrollTime = 0;
    // A reply requested before a stop() and restart still finds m_running true; the changed run
    // number is what tells it apart.
    const quint64 run = ++m_run;
    if (m_engine) {
        QPointer<QuessaMouseTestInputMonitor> self(this);
        m_token = m_engine->addNotificationObserver([self, run](MouseNTFType kind, const QByteArray &payload) {
            if (self && self->m_running && self->m_run == run)
                self->handleNotification(kind, payload);
        });
    }
    // The profile is taken once and passed down the chain, so a profile switch during the test
    // does not mix assignments of two profiles.
    readBindings(0, m_store ? m_store->activeProfileID : 0, run);
}

// May be called repeatedly: the token is reset after removal, and clearing empty tables has no
// effect.
void QuessaMouseTestInputMonitor::stop()
{
    if (!m_token.isNull()) {
        if (m_engine)
            m_engine->removeNotificationObserver(m_token);
        m_token = QUuid();
    }
    // Pending wheel releases are dropped without a release.
    m_wheelReleases.clear();
    m_pressedTimes.clear();
    m_bindings.clear();
    m_physicalBits = 0;
    m_lastScrollTime = 0;
    m_running = false;
}

void QuessaMouseTestInputMonitor::handleNotification(MouseNTFType kind, const QByteArray &payload)
{
    if (!m_running)
        return;
    if (kind == MouseNTFType::dpi) {
        const auto dpi = QuessaCodec::decodeDPIReport(payload);
        if (!dpi)
            return;
        const double t = now();
        // A DPI change has no release, so it is entered once as pressed, with the time since the
        // previous event.
        record(QStringLiteral("DPI %1×%2").arg(dpi->x).arg(dpi->y), QuessaMouseTestIcon::symbol(QStringLiteral("scope")),
               true, t - m_lastEventTime);
        m_lastEventTime = t;
        return;
    }
    if (kind == MouseNTFType::button)
        if (const auto state = QuessaCodec::decodeButtonBits(payload))
            handleButtonBits(*state);
}

void QuessaMouseTestInputMonitor::record(const QString &title, const QuessaMouseTestIcon &icon, bool pressed, double seconds)
{
    // The clamp matters when one notification holds several changes: emitBindingRecords() may move
    // m_lastEventTime slightly past the time taken at the start of the scan, which would make the
    // next gap negative.
    if (onRecord)
        onRecord({title, icon, pressed, std::max(0.0, seconds)});
}

// One link of the read chain. It handles the button at index and continues with index + 1 from the
// reply, so requests do not overlap; index 5 ends the chain and sets m_readingDone.
void QuessaMouseTestInputMonitor::readBindings(int index, quint8 profile, quint64 run)
{
    if (!m_running || run != m_run)
        return;
    if (index >= quessaTestBindingCount) {
        m_readingDone = true;
        debugLog() << QStringLiteral("Quessa 测试：按键绑定读取完成（profile=%1）：").arg(profile)
                          + (m_summary.isEmpty() ? QStringLiteral("全部为出厂默认") : m_summary.join(QStringLiteral(", ")));
        return;
    }
    // Without an engine there is nothing to ask, so the calls run straight through to the end.
    if (!m_engine)
        return readBindings(index + 1, profile, run);
    const auto [button, code] = quessaTestBindingButtons[index];
    QPointer<QuessaMouseTestInputMonitor> self(this);
    m_engine->readButtonMapping(profile, quint8(code), [self, index, profile, run, button, code](const QuessaMouseReply &r) {
        // The reply may come after the monitor is destroyed, stopped or restarted; self has to be
        // tested before its members are touched.
        if (!self || !self->m_running || run != self->m_run)
            return;
        const auto decoded = QuessaCodec::decodeMappingReply(r.payload);
        // Such a button gets no entry in m_bindings, and its presses produce just the plain button
        // record.
        if (!decoded || QuessaCodec::isDefaultMapping(quint8(code), decoded->functionID(), decoded->params))
            return self->readBindings(index + 1, profile, run);
        Binding b{decoded->functionID(), decoded->params, {}};
        const QString name = title(button);
        if (b.functionID >= 16 && b.functionID <= 18 && b.params.size() >= 2) {
            // The macro ID is stored high byte first: bytes 0x01 0x02 give 258.
            const quint16 id = quint16(quint8(b.params.at(0)) << 8 | quint8(b.params.at(1)));
            // The steps arrive through a second callback, so the chain resumes from there and this
            // one returns without calling readBindings().
            QuessaMouseMacroLinks::readSteps(self->m_store, id, [self, index, profile, run, b, name, id](QList<QuessaMouseMacroLinks::Step> steps,
                                                                                             QString description) mutable {
                if (!self || !self->m_running || run != self->m_run)
                    return;
                b.steps = std::move(steps);
                const QString line = QStringLiteral("Quessa 测试：%1 → 宏 id=%2（%3 个事件）：%4")
                                         .arg(name)
                                         .arg(id)
                                         .arg(b.steps.size())
                                         .arg(description);
                self->storeBinding(index, profile, run, b, line);
            });
            return;
        }
        self->storeBinding(index, profile, run, b,
                           QStringLiteral("Quessa 测试：%1 → %2")
                               .arg(name, QuessaMouseKeys::mappingDisplayText(b.functionID, b.params,
                                                                              QuessaMouseMacroLinks::slotFinder(self->m_store))));
    });
}

// Both kinds of binding, macro and plain, end here, and this call moves the chain on to the next
// button.
void QuessaMouseTestInputMonitor::storeBinding(int index, quint8 profile, quint64 run, Binding binding, const QString &line)
{
    const QuessaMouseTestButton button = quessaTestBindingButtons[index].first;
    debugLog() << line;
    // The summary text needs the parameters, so it is built before binding is moved into the
    // table.
    m_summary << title(button) + QLatin1Char('=')
                     + QuessaMouseKeys::mappingDisplayText(binding.functionID, binding.params,
                                                           QuessaMouseMacroLinks::slotFinder(m_store));
    m_bindings.insert(quint8(button), std::move(binding));
    readBindings(index + 1, profile, run);
}

// Takes the complete bit state, not a single event, and works out the changes. With old 0x2 and
// new 0x6 the difference is 0x4, so the right button is reported as pressed and the left one,
// still held, is not.
void QuessaMouseTestInputMonitor::handleButtonBits(quint32 state)
{
    const quint32 old = m_physicalBits;
    m_physicalBits = state;
    if (old == state)
        return;
    const double t = now();
    const quint32 changed = old ^ state;
    for (QuessaMouseTestButton button : scanOrder()) {
        const quint32 m = mask(button);
        if (!(changed & m))
            continue;
        const bool pressed = (state & m) != 0;
        const bool wheel = button == QuessaMouseTestButton::wheelUp || button == QuessaMouseTestButton::wheelDown;
        if (wheel) {
            // The wheel's own release bit is ignored, since a timer supplies the release. Both
            // directions share m_lastScrollTime, so a quick scroll the other way is dropped within
            // the debounce time as well.
            if (!pressed || t - m_lastScrollTime <= wheelDebounceMs / 1000.0)
                continue;
            m_lastScrollTime = t;
            const double seconds = t - m_lastEventTime;
            if (onButtonState)
                onButtonState(button, true);
            record(title(button), QuessaMouseTestIcon::asset(QStringLiteral("MouseButtonID_middle")), true, seconds);
            m_lastEventTime = t;
            scheduleWheelRelease(button);
            continue;
        }
        // A press carries the gap since the last event, a release the time the button was held.
        // With the last event at 9.0, a press at 10.0 and a release at 10.25, the records show 1.0
        // and 0.25.
        double seconds = 0;
        if (pressed) {
            seconds = t - m_lastEventTime;
            m_pressedTimes.insert(quint8(button), t);
        } else {
            // A release never seen pressed lasted nothing.
            seconds = t - m_pressedTimes.value(quint8(button), t);
            m_pressedTimes.remove(quint8(button));
        }
        if (onButtonState)
            onButtonState(button, pressed);
        record(title(button), icon(button), pressed, seconds);
        m_lastEventTime = t;
        emitBindingRecords(button, pressed, seconds);
    }
}

// Adds what the assignment stands for after the button's own record. A binding without steps
// follows both press and release with the same seconds; a macro is listed in full on the press and
// adds nothing on the release.
void QuessaMouseTestInputMonitor::emitBindingRecords(QuessaMouseTestButton button, bool pressed, double seconds)
{
    const auto it = m_bindings.constFind(quint8(button));
    if (it == m_bindings.constEnd())
        return;
    const Binding &b = *it;
    if (b.steps.isEmpty()) {
        const QString text = QuessaMouseKeys::mappingDisplayText(b.functionID, b.params, QuessaMouseMacroLinks::slotFinder(m_store));
        if (text.isEmpty())
            return;
        record(text, QuessaMouseTestIcon::forBinding(b.functionID, b.params), pressed, seconds);
        m_lastEventTime = now();
        return;
    }
    if (!pressed)
        return;
    // Function 16 takes its repeat count from the third parameter byte: 00 05 03 lists macro 5
    // three times. A missing or zero count, or another function, gives one pass.
    const int repeat = b.functionID == 16 && b.params.size() >= 3 && quint8(b.params.at(2)) >= 1 ? quint8(b.params.at(2)) : 1;
    debugLog() << QStringLiteral("Quessa 测试：%1 触发宏（%2 个事件 × %3）").arg(title(button)).arg(b.steps.size()).arg(repeat);
    for (int pass = 0; pass < repeat; ++pass) {
        double delay = 0;
        for (const QuessaMouseMacroLinks::Step &s : b.steps) {
            if (s.kind == QuessaMouseMacroLinks::Step::Kind::delay) {
                // Delay steps make no record of their own but add up into the next one: 20 and 30
                // before a key give that key 0.05 seconds. Nothing is waited for; the whole macro
                // is recorded at once.
                delay += s.param / 1000.0;
                continue;
            }
            record(quessaTestStepName(s),
                   QuessaMouseTestIcon::symbol(s.kind == QuessaMouseMacroLinks::Step::Kind::mouse ? QStringLiteral("computermouse")
                                                                                                   : QStringLiteral("keyboard")),
                   s.down, delay);
            delay = 0;
        }
    }
    m_lastEventTime = now();
}

void QuessaMouseTestInputMonitor::scheduleWheelRelease(QuessaMouseTestButton button)
{
    // Creates an empty slot on the button's first scroll. The timer then stays in the table and is
    // reused until start() or stop() clears it.
    auto &timer = m_wheelReleases[quint8(button)];
    if (!timer)
        timer = std::make_unique<SchedulerTimer>(scheduler());
    timer->setSingleShot(true);
    QPointer<QuessaMouseTestInputMonitor> self(this);
    timer->setCallback([self, button] {
        // The release goes to onButtonState alone; the wheel leaves just its press in the record
        // list.
        if (!self)
            return;
        // The timer is taken out of the table only after its task ends.
        if (self->onButtonState)
            self->onButtonState(button, false);
    });
    timer->start(wheelReleaseMs);
}
