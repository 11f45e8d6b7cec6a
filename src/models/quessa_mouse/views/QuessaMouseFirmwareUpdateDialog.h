#pragma once

#include "update/FirmwareRecords.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class OverlayView;
class QLabel;
class QPushButton;
class QuessaMousePanelView;
class QuessaMouseProgressTrack;

// The dialog over the QuessaMouse's pages while a firmware update runs: the
// release being installed and the one installed now, its notes and date, a
// warning not to interrupt and a progress bar over a click-taking backdrop.
// It runs no update itself: its owner sets the progress and tells it the
// end. A success counts 3, 2, 1 s (on the scheduler), then the dialog
// removes itself and calls its completion once; a failure shows
// "更新失败：" and the reason in red, keeps the bar and offers a close
// button (so does Esc), which removes the dialog and calls onDismiss.
// A hosting page creates it with itself as parent when an update starts,
// sets the fill ratio from the update's progress and calls showSuccess()
// or showFailure() at its end; closed() follows either way out.
class QuessaMouseFirmwareUpdateDialog : public QWidget
{
    Q_OBJECT
public:
    QuessaMouseFirmwareUpdateDialog(const FirmwareListModel &entry, const QString &currentVersion,
                                    QWidget *parent = nullptr);
    ~QuessaMouseFirmwareUpdateDialog() override;

    static constexpr int cardWidth = 580;
    static constexpr int sideMargin = 24;
    static constexpr int countdownSeconds = 3;

    void setFillRatio(double ratio);
    double fillRatio() const;
    void showSuccess(std::function<void()> completion);
    void showFailure(const QString &message);

    // Called when the user closes a failed update's dialog (once).
    std::function<void()> onDismiss;
    bool isClosing() const { return m_closing; }

    QuessaMousePanelView *card;
    QLabel *titleLabel;
    QLabel *tagPill;
    QLabel *currentVersionLabel;
    QuessaMousePanelView *readmeBox;
    QLabel *readmeLabel;
    QLabel *dateLabel;
    QLabel *warningLabel;
    QLabel *statusLabel;
    QuessaMouseProgressTrack *trackView;
    QPushButton *closeButton;

signals:
    // Emitted once, after the dialog left the page and its completion (or
    // onDismiss) ran: true after a success's countdown.
    void closed(bool succeeded);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Follows its parent's size.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void tick();
    // Takes the dialog off the page once; the dialog is deleted later.
    bool close(const std::function<void()> &then);

    enum class State { updating, countingDown, failed, closed };
    FirmwareListModel m_entry;
    QString m_currentVersion;
    QString m_failure;
    OverlayView *m_backdrop;
    State m_state = State::updating;
    int m_counter = 0;
    bool m_closing = false;
    bool m_succeeded = false;
    std::function<void()> m_completion;
};
