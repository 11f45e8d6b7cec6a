#include "kit/StoreNotice.h"

#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"

#include <QSet>

namespace StoreNotice {
namespace {

// Entries named in one message; the rest are counted.
constexpr int kNamedAtMost = 6;

struct State {
    QSet<QString> told;                      // entries told this start
    QList<QPair<QString, QString>> kept;     // waiting to be told
    QStringList notKept;
    Scheduler *pendingOn = nullptr;          // the scheduler holding the tell
    Scheduler::TaskId task = 0;
    quint64 generation = 0;                  // bumped by a reset: older tells are void
};

State &state()
{
    static State s;
    return s;
}

void tell()
{
    State &s = state();
    s.pendingOn = nullptr;
    if (s.kept.isEmpty() && s.notKept.isEmpty())
        return;
    const QString text = message(s.kept, s.notKept);
    s.kept.clear();
    s.notKept.clear();
    Hud::shared()->showToast(text, topContentView(), toastSeconds);
}

void report(const QString &key, const QString &asideKey)
{
    State &s = state();
    // A copy kept after the entry was told as not kept is news; nothing else
    // is told twice.
    const QString id = key + QLatin1Char('\n') + asideKey;
    if (s.told.contains(id))
        return;
    s.told.insert(id);
    if (asideKey.isEmpty())
        s.notKept.append(key);
    else
        s.kept.append({key, asideKey});
    // A tell left on a scheduler that is no longer the one in use would
    // never run: it is scheduled again.
    if (s.pendingOn == Scheduler::instance())
        return;
    s.pendingOn = Scheduler::instance();
    s.task = s.pendingOn->schedule(settleMs, [generation = s.generation] {
        if (generation == state().generation)
            tell();
    });
}

QString named(const QStringList &items)
{
    if (items.size() <= kNamedAtMost)
        return items.join(QStringLiteral(", "));
    return items.first(kNamedAtMost).join(QStringLiteral(", ")) + QStringLiteral(", ")
           + L(QStringLiteral("另有 %1 项")).arg(items.size() - kNamedAtMost);
}

} // namespace

void keptAside(const QString &key, const QString &asideKey) { report(key, asideKey); }

void notKeptAside(const QString &key) { report(key, QString()); }

QString message(const QList<QPair<QString, QString>> &kept, const QStringList &notKept)
{
    QStringList lines;
    if (!kept.isEmpty()) {
        QStringList pairs;
        for (const auto &[key, aside] : kept)
            pairs.append(key + QStringLiteral(" → ") + aside);
        lines.append(L(QStringLiteral("已保存的数据无法读取，已另存备份：")) + named(pairs));
    }
    if (!notKept.isEmpty())
        lines.append(L(QStringLiteral("已保存的数据无法读取，也无法备份；未作改动：")) + named(notKept));
    lines.append(L(QStringLiteral("设置文件：")) + Settings::open()->fileName());
    return lines.join(QLatin1Char('\n'));
}

void resetForTesting()
{
    State &s = state();
    if (s.pendingOn == Scheduler::instance())
        s.pendingOn->cancel(s.task);
    // A tell still waiting on another scheduler (the real one, or one a
    // finished test used) must not speak for what the next test sets aside.
    const quint64 next = s.generation + 1;
    s = State{};
    s.generation = next;
}

} // namespace StoreNotice
