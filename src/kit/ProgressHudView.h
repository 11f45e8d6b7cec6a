#pragma once

#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVariantAnimation;

// The progress overlay: a child of its host that covers the host's whole
// area, stays on top and takes every click and key press while shown.
// Modes: a spinner (indeterminate), a real progress bar once the caller
// gives progress, or text only (a toast, which lets clicks through).
//
// Every overlay can carry a time-out on the scheduler: when it runs out the
// overlay hides itself and emits timedOut(), so a page is never left
// covered by an operation that never ends.
class ProgressHudView : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Determinate, Text };

    explicit ProgressHudView(QWidget *host);
    ~ProgressHudView() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    QString labelText() const;
    void setLabelText(const QString &text);

    // Progress as a fraction 0…1; switches a spinner to the progress bar.
    void setProgress(double fraction);
    double progress() const { return m_progress; }

    // Hidden overlays delete themselves when set (toasts).
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }

    // Hides the overlay after `ms` and reports timedOut(); 0 or less: none.
    void setTimeout(int ms);
    bool hasPendingTimeout() const { return m_timeout.isActive(); }

    // Shows the overlay over its host, raised, with the keyboard focus.
    void showAnimated();
    // Hides it (and deletes it when set to remove itself).
    void hideAnimated();
    // Hides it after `ms` milliseconds on the scheduler.
    void hideAfterDelay(int ms);

    bool isShowing() const { return m_showing; }

    // A toast's box keeps clear of these widgets (a dialog's field, its
    // hint and buttons: what the user is reading or about to press): it
    // lies as near the middle of its host as it can without covering any
    // of them, in the middle when nothing leaves it room.
    void setKeepClear(const QList<QPointer<QWidget>> &widgets);
    // Where the box of a toast is drawn, in this overlay.
    QRect textBox() const;

signals:
    void hidden();
    void timedOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void followHost();
    void applyMode();
    // The top of a toast's box `boxHeight` high.
    int textBoxTop(int boxHeight) const;

    Mode m_mode = Mode::Indeterminate;
    QLabel *m_label;
    QProgressBar *m_bar;
    QVariantAnimation *m_spin;
    double m_progress = 0.0;
    int m_angle = 0;
    bool m_removeOnHide = false;
    bool m_showing = false;
    QPointer<QWidget> m_previousFocus;
    QList<QPointer<QWidget>> m_keepClear;
    SchedulerTimer m_timeout;
    SchedulerTimer m_delayedHide;
};
