#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// Operations of one owner (a keyboard's saves, its macro operations, its
// profile writes, the turns on its answer slots) run one at a time, in the
// order asked: the first starts at once, each later one once the one before
// it ended. Each ends exactly once, by the `end` handed to its start (a
// second call, or a call after the queue ended, changes nothing); then its
// owner's side settles (whether or not its caller is still there), its
// caller hears the outcome while it lives (`context`), else a failure is
// handed to `unheardFailure` (told on the page shown), and the next one
// starts. When the queue ends (its owner goes), every operation not ended
// yet ends failed with the queue's lost text, each caller still there told
// once. GUI thread only.
class TurnQueue : public QObject
{
    Q_OBJECT
public:
    using End = std::function<void(bool ok, const QString &error)>;
    using Start = std::function<void(End end)>;
    struct Operation {
        // Runs when its turn comes; none ends it at once, done.
        Start start = {};
        // The owner's side of the end: runs with or without the caller.
        End settle = {};
        // The caller, told through `done` while it lives.
        QObject *context = nullptr;
        End done = {};
        // A failure whose caller went (none: not told).
        std::function<void(const QString &error)> unheardFailure = {};
    };

    explicit TurnQueue(const QString &lostText, QObject *parent = nullptr);
    ~TurnQueue() override;

    // The object `name` among `owner`'s children, made by `make` on first
    // use; nullptr without an owner.
    template <class T, class Make> static T *childOf(QObject *owner, const QString &name, Make make)
    {
        if (!owner)
            return nullptr;
        if (auto *found = owner->findChild<T *>(name, Qt::FindDirectChildrenOnly))
            return found;
        T *made = make();
        made->setObjectName(name);
        return made;
    }

    // Queues `operation`; its ticket names it to withdraw().
    quint64 run(Operation operation);
    // A waiting operation leaves the queue, nobody told; false for one that
    // runs or ended.
    bool withdraw(quint64 ticket);
    // The operation running.
    std::optional<quint64> running() const;
    // An operation runs or waits.
    bool isBusy() const { return pending() > 0; }
    int pending() const { return int(m_waiting.size()) + (m_current ? 1 : 0); }

signals:
    // An operation ended (after its caller, or the page shown, heard of it).
    void ended();

private:
    struct Entry {
        quint64 ticket = 0;
        Operation operation;
        QPointer<QObject> context;
    };
    void next();
    void finish(quint64 ticket, bool ok, const QString &error);

    QString m_lostText;
    quint64 m_tickets = 0;
    std::optional<Entry> m_current;
    QList<Entry> m_waiting;
    // An end is being told: the next one starts after it.
    bool m_ending = false;
    // next() is on the stack: an operation ended during its start is
    // followed by the loop there.
    bool m_advancing = false;
};
