#pragma once

#include "gamepad/SlotFieldWriter.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The note a tab shows while it does not know what the controller holds of
// a setting it shows (the setting's write and the read after it went
// unanswered, SlotFieldWriter::hasUnknown): the controls there show the
// value last known, not what the controller holds. Its "read again" button
// asks the controller again (SlotFieldWriter::readAgain); the note goes
// once that read has succeeded, or a write of the setting has.
class UnknownValueNote : public QWidget
{
    Q_OBJECT
public:
    // `writer`: the writer of the tab's fields for the controller shown
    // (asked again each time); `fields`: the fields the tab shows (asked
    // again each time); `read`: what the tab does once a read again has
    // ended (shows the record).
    UnknownValueNote(std::function<SlotFieldWriter &()> writer, std::function<QList<ControllerField>()> fields,
                     std::function<void()> read, QWidget *parent);

    // Shows or hides the note as the writer says now, along the bottom left
    // of its tab.
    void refresh();

private:
    void relabel();
    void place();
    bool unknown();

    std::function<SlotFieldWriter &()> m_writer;
    std::function<QList<ControllerField>()> m_fields;
    std::function<void()> m_read;
    QLabel *m_text;
    QPushButton *m_button;
    bool m_reading = false;
};
