#pragma once

#include <QHash>

// Which of a page's controls the user changed since a read of the device
// went out, so that the read's answer never puts back what the user just
// chose. A page takes a mark of the control when it sends the read,
// counts each change the user makes to it (changed(), where the page hands
// the change to the device's owner), and when the answer comes shows it
// only while the control is unchanged since that mark; what the device
// held may still be kept (to put back after a refusal). Keys are the
// page's own numbers for its controls. GUI thread only.
class ChangedSinceRead
{
public:
    using Mark = quint64;

    // Taken when the read of `control` goes out.
    Mark mark(int control) const { return m_changes.value(control, 0); }
    // The user changed `control` (its write was asked for).
    void changed(int control) { ++m_changes[control]; }
    // Whether the answer of a read marked `mark` may be shown on `control`.
    bool unchangedSince(int control, Mark mark) const { return m_changes.value(control, 0) == mark; }

private:
    QHash<int, Mark> m_changes;
};
