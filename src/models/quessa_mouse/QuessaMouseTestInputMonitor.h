#pragma once

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseMacroLinks.h"

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>

class QuessaMouseDeviceStore;

// The eight controls the button test knows, in value order.
enum class QuessaMouseTestButton : quint8 { left, right, middle, sideUpper, sideLower, wheelUp, wheelDown, dpiKey };

// The picture in front of a record: a symbol (drawn tinted, the
// "quessa_sym_" pictures) or one of the mouse-button pictures.
struct QuessaMouseTestIcon {
    enum class Kind : quint8 { symbol, asset };
    Kind kind = Kind::symbol;
    QString name;
    static QuessaMouseTestIcon symbol(const QString &name) { return {Kind::symbol, name}; }
    static QuessaMouseTestIcon asset(const QString &name) { return {Kind::asset, name}; }
    // The resource picture that draws it.
    QString imageName() const;
    // The icon of an assignment record.
    static QuessaMouseTestIcon forBinding(quint8 functionID, const QByteArray &params);
    friend bool operator==(const QuessaMouseTestIcon &, const QuessaMouseTestIcon &) = default;
};

struct QuessaMouseTestRecord {
    QString title;
    QuessaMouseTestIcon icon;
    bool isPressed = true;
    double seconds = 0;
};

// The engine of the button test: while it runs it turns the mouse's own
// button and DPI reports into records (press, release with how long it was
// held, wheel ticks, DPI changes) and highlight changes, and adds what a
// button is assigned to when that is not its factory function: the
// assignment's name, or, for a bound macro, its key steps with their delays
// (all at once, on press). It reads the five buttons' assignments of the
// active profile one after another when it starts; it writes nothing.
// A wheel highlight goes off 0.12 s after its last tick; ticks closer than
// 0.08 s to the last are dropped. Times come from the scheduler's clock.
// GUI thread only.
class QuessaMouseTestInputMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int wheelReleaseMs = 120;
    static constexpr int wheelDebounceMs = 80;

    explicit QuessaMouseTestInputMonitor(QuessaMouseDataManager *engine, QuessaMouseDeviceStore *store,
                                         QObject *parent = nullptr);
    ~QuessaMouseTestInputMonitor() override;

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    bool hasBinding(QuessaMouseTestButton button) const { return m_bindings.contains(quint8(button)); }
    bool readingDone() const { return m_readingDone; }

    std::function<void(const QuessaMouseTestRecord &)> onRecord;
    std::function<void(QuessaMouseTestButton, bool pressed)> onButtonState;

    static QString title(QuessaMouseTestButton button);
    static quint32 mask(QuessaMouseTestButton button);
    static QuessaMouseTestIcon icon(QuessaMouseTestButton button);
    // The controls in the order one report's changes are recorded.
    static const QList<QuessaMouseTestButton> &scanOrder();

    void handleNotification(MouseNTFType kind, const QByteArray &payload);

private:
    struct Binding {
        quint8 functionID = 0;
        QByteArray params;
        QList<QuessaMouseMacroLinks::Step> steps;
    };
    double now() const;
    void readBindings(int index, quint8 profile, quint64 run);
    void storeBinding(int index, quint8 profile, quint64 run, Binding binding, const QString &line);
    void handleButtonBits(quint32 state);
    void emitBindingRecords(QuessaMouseTestButton button, bool pressed, double seconds);
    void scheduleWheelRelease(QuessaMouseTestButton button);
    void record(const QString &title, const QuessaMouseTestIcon &icon, bool pressed, double seconds);
    Scheduler *scheduler() const;

    QPointer<QuessaMouseDataManager> m_engine;
    QPointer<QuessaMouseDeviceStore> m_store;
    bool m_running = false;
    bool m_readingDone = false;
    quint64 m_run = 0;
    QUuid m_token;
    QHash<quint8, Binding> m_bindings;
    QStringList m_summary;
    double m_lastEventTime = 0;
    double m_lastScrollTime = 0;
    QHash<quint8, double> m_pressedTimes;
    quint32 m_physicalBits = 0;
    std::map<quint8, std::unique_ptr<SchedulerTimer>> m_wheelReleases;
};
