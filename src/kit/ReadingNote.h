#pragma once

#include <QLabel>

#include <functional>
#include <memory>

// "Reading…" drawn on a page while a read of the device is out, the answer
// not yet in. Each read holds the note (hold()); it goes when the last
// holder is let go (the read answered, failed or timed out), also when
// the holders outlive the note. It covers nothing and takes no clicks:
// the user may act on the page while the reads are out. It sits at the
// foot of its parent, left, unless place() says otherwise, and relabels
// itself when the language changes. GUI thread only.
class ReadingNote : public QLabel
{
    Q_OBJECT
public:
    explicit ReadingNote(QWidget *parent);

    // What the reads holding the note share.
    struct Reading {
        bool failed = false;
    };
    using Hold = std::shared_ptr<Reading>;
    // Shows the note until the returned hold (and every other) is let go.
    Hold hold();
    // One of the reads sharing `hold` failed (nothing for an empty hold).
    static void markFailed(const Hold &hold)
    {
        if (hold)
            hold->failed = true;
    }
    // Called once the reads of a hold marked failed have all ended.
    std::function<void()> onFailed;
    bool isReading() const { return !m_hold.expired(); }

    // Where the note goes in its parent, given its size (set before it is
    // first shown).
    std::function<QPoint(const QSize &note)> place;
    // Places the note again (the parent was laid out anew).
    void replace();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::weak_ptr<Reading> m_hold;
};
