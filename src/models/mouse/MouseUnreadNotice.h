#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class KTitleButton;
class QLabel;

// The notice a mouse page shows while it does not know what the mouse
// holds (its read refused or unanswered): what it will not change until a
// read succeeds, and "重新读取", which runs `readAgain` (reached by Tab,
// used with Space or Enter). Relabelled on every language change; its
// owner places it and shows or hides it.
class MouseUnreadNotice : public QWidget
{
    Q_OBJECT
public:
    explicit MouseUnreadNotice(QWidget *parent, const QString &textKey = unreadText());

    std::function<void()> readAgain;
    KTitleButton *readAgainButton() const { return m_button; }

    static QString unreadText() { return QStringLiteral("未能读取鼠标的配置，读取成功前不会更改鼠标"); }
    static QString readAgainText() { return QStringLiteral("重新读取"); }

private:
    void relabel();

    QString m_textKey;
    QLabel *m_text;
    KTitleButton *m_button;
};
