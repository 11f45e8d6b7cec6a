/*
 * Connects a tab's unknown-value note to the configuration manager: one callback asks whether any
 * shown range is unknown, the other reads again and passes the fields on.
 */
#include "models/plinket_pro/PlinketProUnknownNote.h"

#include "models/plinket_pro/PlinketProConfigManager.h"

#include "gamepad/views/UnknownValueNote.h"

#include <QPointer>

#include <algorithm>

UnknownValueNote *plinketProUnknownNote(PlinketProConfigManager &config,
                                        std::function<QList<std::pair<quint32, quint32>>()> ranges,
                                        std::function<void(quint32 offset, const QByteArray &bytes)> take,
                                        std::function<void()> shown, QWidget *tab)
{
    // The callbacks keep this pointer, so the manager must outlive the note.
    PlinketProConfigManager *manager = &config;
    auto *note = new UnknownValueNote(
        [manager, ranges] {
            return std::ranges::any_of(ranges(), [manager](const std::pair<quint32, quint32> &r) {
                return manager->isUnknown(r.first, r.second);
            });
        },
        [manager, take, shown, tab = QPointer<QWidget>(tab)](std::function<void()> ended) {
            manager->readAgain([take, shown, tab, ended](const PlinketProConfigManager::FieldsRead &read) {
                if (read)
                    for (const auto &[offset, bytes] : *read)
                        take(offset, bytes);
                // Fields are taken even if the tab has gone; only the redraw needs it. `ended`
                // runs in every case, also after a failed read.
                if (tab && shown)
                    shown();
                ended();
            });
        },
        tab);
    QObject::connect(manager, &PlinketProConfigManager::unknownChanged, note, &UnknownValueNote::refresh);
    return note;
}
