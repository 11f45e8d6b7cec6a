#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <utility>

class PlinketProConfigManager;
class QWidget;
class UnknownValueNote;

// The note of a PlinketPro tab while what the controller holds of the
// block ranges the tab shows ([from, to) of `ranges`) is not known (a
// commit and the read after it unanswered,
// PlinketProConfigManager::isUnknown): its "read again" reads them, hands
// each field read to `take` (its offset and bytes) and then calls `shown`
// (the tab shows the slot edited). It follows the manager's unknownChanged.
UnknownValueNote *plinketProUnknownNote(PlinketProConfigManager &config,
                                        std::function<QList<std::pair<quint32, quint32>>()> ranges,
                                        std::function<void(quint32 offset, const QByteArray &bytes)> take,
                                        std::function<void()> shown, QWidget *tab);
