#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

class KTitleButton;
class OverlayView;

// The confirm/cancel alert: dims its whole host, shows a dark panel with a
// message and two buttons, removes itself on either button and then reports
// which one was chosen. Nothing beneath the alert can be clicked meanwhile.
class KCustomAlertView : public QWidget
{
    Q_OBJECT
public:
    // Builds the whole alert; with a host it is placed over the host at once
    // (covering it and following its size).
    KCustomAlertView(const QString &message, const QString &confirmTitle, const QString &cancelTitle,
                     QWidget *host = nullptr);

    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    QWidget *alertView;
    // true: confirmed, false: cancelled. Called once, after the removal.
    std::function<void(bool)> clickHandle;
    QLabel *showlabel;

    // Puts the alert over `host`, covering it.
    void showIn(QWidget *host);
    void confirmAction();
    void cancelAction();

    static constexpr int kMaxLines = 5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void close(bool confirmed);
    bool m_closed = false;
};
