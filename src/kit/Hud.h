#pragma once

#include "kit/ProgressHudView.h"

#include <QObject>
#include <QPointer>

// The application's one progress-overlay object: a spinner (or progress bar)
// while a device operation runs, a persistent text overlay for long
// operations, and short self-hiding messages (toasts).
//
// Every loading and text overlay carries a time-out on the scheduler, so an
// operation that never reports back cannot leave its page covered: when it
// runs out the overlay leaves and loadingTimedOut() / textTimedOut() tell
// the owner.
//
// Threads: every call may be made from any thread; calls from another
// thread are queued to the GUI thread in call order, calls on the GUI thread
// run at once (so a hide right after a show always finds the overlay).
class Hud : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultLoadingTimeoutMs = 30 * 1000;
    static constexpr int kDefaultTextTimeoutMs = 10 * 60 * 1000;
    static constexpr double kToastSeconds = 1.5;

    static Hud *shared();

    // The loading overlay currently shown (or last shown), if it still exists.
    ProgressHudView *loadHud() const { return m_loadHud; }
    // The persistent text overlay currently shown (or last shown).
    ProgressHudView *textHud() const { return m_textHud; }

    // Hides the previous loading overlay and shows a new spinner over `host`.
    void showLoading(QWidget *host, int timeoutMs = kDefaultLoadingTimeoutMs);
    // Turns the spinner into a progress bar at `fraction` (0…1).
    void setLoadingProgress(double fraction);
    // Ends the loading overlay (when one is shown).
    void hideLoading();
    // True while a loading overlay covers a page.
    bool isLoadingVisible() const;

    // Hides the previous text overlay and shows `message` with a spinner.
    void showText(const QString &message, QWidget *host, int timeoutMs = kDefaultTextTimeoutMs);
    void setTextProgress(double fraction);
    // Hides the persistent overlay; does nothing when none is shown.
    void hideText();

    // A text-only message over `host` that removes itself after `seconds`;
    // it keeps clear of `keepClear` (ProgressHudView::setKeepClear).
    void showToast(const QString &message, QWidget *host, double seconds = kToastSeconds,
                   const QList<QWidget *> &keepClear = {});

    // Ends the loading overlay when the scope ends, whatever path the work
    // takes: finished, failed or abandoned.
    class LoadingScope
    {
    public:
        explicit LoadingScope(QWidget *host, int timeoutMs = kDefaultLoadingTimeoutMs);
        ~LoadingScope();
        LoadingScope(const LoadingScope &) = delete;
        LoadingScope &operator=(const LoadingScope &) = delete;
        void setProgress(double fraction);

    private:
        QPointer<ProgressHudView> m_view;
    };

signals:
    void loadingTimedOut();
    void textTimedOut();
    // A toast was shown (tests and the log read it).
    void toastShown(const QString &message);

private:
    explicit Hud(QObject *parent = nullptr);
    // Runs `fn` now on the GUI thread, else queues it there.
    template<typename Fn> void onGuiThread(Fn &&fn);
    ProgressHudView *makeOverlay(QWidget *host, int timeoutMs);
    static void retire(ProgressHudView *previous);

    QPointer<ProgressHudView> m_loadHud;
    QPointer<ProgressHudView> m_textHud;
};
