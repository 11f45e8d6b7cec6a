#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Tells the user which stored data could not be read, in one message for
// everything found together, whichever model's store it belongs to.
//
// The store facility (MacroListStore, and the start-up check of the
// settings) reports each entry it sets aside here; nothing else does, and
// no page installs anything. The first report opens a short settling window
// (`settleMs`, on the scheduler seam) so that every store a page reads as it
// opens joins the same message; the message then names each entry and the
// "<key>.unreadable" copy that keeps its bytes, and the settings file they
// are in. Each entry is told at most once per start. GUI thread only.
namespace StoreNotice {

constexpr int settleMs = 1000;
constexpr double toastSeconds = 6.0;

// The stored entry `key` did not decode; its bytes are kept under `asideKey`.
void keptAside(const QString &key, const QString &asideKey);
// The stored entry `key` did not decode and no copy could be kept: it is
// left in place and not overwritten.
void notKeptAside(const QString &key);

// The text told for these entries ("key → copy" pairs and keys without a
// copy), in the current language.
QString message(const QList<QPair<QString, QString>> &kept, const QStringList &notKept);

// Forgets what was told (each test starts as a fresh start would).
void resetForTesting();

} // namespace StoreNotice
