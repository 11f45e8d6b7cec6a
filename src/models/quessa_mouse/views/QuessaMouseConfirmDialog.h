#pragma once

// The QuessaMouse confirm dialog: asks before a destructive action (delete
// a macro, restore the factory settings). Build one per question with its
// three texts, set onConfirm (and onCancel), then present(over: any view
// of the page). It covers the whole window with a dark veil that takes
// every click, shows a 560 × 204 card with "取消" and a red "确定"; either
// button (or Esc for cancel) removes the dialog first and then reports.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QuessaMousePanelView;

class QuessaMouseConfirmDialog : public QWidget
{
    Q_OBJECT
public:
    QuessaMouseConfirmDialog(const QString &title, const QString &subtitle, const QString &message);

    static constexpr int cardWidth = 560;
    static constexpr int cardHeight = 204;

    // Over the window of `view` (or `view` itself when it is a window),
    // following its size; the dialog is frontmost and takes the focus.
    void present(QWidget *view);
    bool isPresented() const { return parentWidget() != nullptr; }

    std::function<void()> onConfirm;
    std::function<void()> onCancel;

    QuessaMousePanelView *card;
    QLabel *titleLabel;
    QLabel *subtitleLabel;
    QuessaMousePanelView *messageBox;
    QLabel *messageLabel;
    QPushButton *cancelButton;
    QPushButton *confirmButton;

    void confirmTapped();
    void cancelTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void close(const std::function<void()> &then);
    bool m_closed = false;
};
