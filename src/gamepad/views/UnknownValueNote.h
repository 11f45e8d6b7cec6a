#pragma once

#include "gamepad/SlotFieldWriter.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The note a tab shows while it does not know what the controller holds of
// a setting it shows (the setting's write and the read after it went
// unanswered): the controls there show the value last known, not what the
// controller holds. Its "read again" button asks the controller again; the
// note goes once that read has succeeded, or a write of the setting has.
class UnknownValueNote : public QWidget
{
    Q_OBJECT
public:
    // `unknown`: whether a setting the tab shows is unknown now;
    // `readAgain`: reads the unknown settings, calling its argument once
    // that read has ended.
    UnknownValueNote(std::function<bool()> unknown, std::function<void(std::function<void()>)> readAgain,
                     QWidget *parent);
    // The note of a tab whose settings `writer` writes (the writer of the
    // controller shown, asked again each time): `fields` are the fields the
    // tab shows (asked again each time), `read` what the tab does once a
    // read again has ended (shows the record).
    static UnknownValueNote *ofWriter(std::function<SlotFieldWriter &()> writer,
                                      std::function<QList<ControllerField>()> fields, std::function<void()> read,
                                      QWidget *parent);

    // Shows or hides the note as `unknown` says now, along the bottom left
    // of its tab.
    void refresh();
    // The text the note says (a string-table key), for a device that is not
    // a controller.
    void setTextKey(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relabel();
    void place();

    std::function<bool()> m_unknown;
    std::function<void(std::function<void()>)> m_readAgain;
    QLabel *m_text;
    QPushButton *m_button;
    bool m_reading = false;
    QString m_textKey = QStringLiteral("控制器没有应答，无法得知此设置的值");
};
