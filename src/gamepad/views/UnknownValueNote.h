#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The note a tab shows while it does not know what the controller holds of
// a setting it shows (the setting's write and the read after it went
// unanswered): the controls there show the value last known, not what the
// controller holds. Its "read again" button asks the controller again; the
// note goes once the read has succeeded (or a write of the setting has).
// Hidden while `unknown` says nothing is unknown.
class UnknownValueNote : public QWidget
{
    Q_OBJECT
public:
    // `unknown`: whether a setting the tab shows is unknown now;
    // `readAgain`: reads the unknown settings, calling its argument once
    // that read has ended.
    UnknownValueNote(std::function<bool()> unknown, std::function<void(std::function<void()>)> readAgain,
                     QWidget *parent);

    // Shows or hides the note as `unknown` says now.
    void refresh();
    // Where the note lies in a tab `size` big: along its bottom left.
    void place(QSize size);

private:
    void relabel();

    std::function<bool()> m_unknown;
    std::function<void(std::function<void()>)> m_readAgain;
    QLabel *m_text;
    QPushButton *m_button;
    bool m_reading = false;
};
