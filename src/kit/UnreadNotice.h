#pragma once

#include <QWidget>

#include <functional>

class KTitleButton;
class QLabel;

// Says that a page does not know what its device holds (the page's read of
// it failed) and offers to read it again: one line of text and a "Read
// again" button (a click, or Tab to it and Space or Enter). While it shows,
// the page writes nothing that depends on what it did not read. The page
// shows it when its read fails and hides it once a read succeeded; it
// places itself with `place`, given its size, whenever its parent is laid
// out (at the parent's foot without one). A language switch relabels it.
class UnreadNotice : public QWidget
{
    Q_OBJECT
public:
    explicit UnreadNotice(QWidget *parent);

    // Asked when the button is pressed.
    std::function<void()> onReadAgain;
    std::function<QPoint(const QSize &notice)> place;

    // Shows the notice (its text: `text`, a string-table key; the default
    // text when empty) and places it.
    void tell(const QString &text = {});
    // The read succeeded: hidden, and it stays hidden when its page shows
    // its content again, until told again.
    void dismiss();
    void setVisible(bool visible) override;
    KTitleButton *readAgainButton() const { return m_button; }
    QString shownText() const;

    // String-table keys.
    static QString defaultText() { return QStringLiteral("未能读取设备当前的设置，读取成功前不会写入任何更改"); }
    static QString readAgainText() { return QStringLiteral("重新读取"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relabel();
    void replace();

    QLabel *m_label;
    KTitleButton *m_button;
    QString m_text;
    bool m_wanted = false;
};
