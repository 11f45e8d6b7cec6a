#pragma once

#include "kit/KImageView.h"
#include "platform/Scheduler.h"

#include <QStringList>

#include <functional>

// An image view that plays its frames (pictures by name, in list order)
// as a loop on a repeating timer of the scheduler seam. Running, it is
// visible and shows the next frame on every tick; the completion given to
// startAnimating() runs each time the loop comes back to its first frame
// (on every tick for a single frame or none). Stopping drops the timer and
// hides the view. GUI thread only.
class AnimatedImageView : public KImageView
{
    Q_OBJECT
public:
    explicit AnimatedImageView(QWidget *parent = nullptr, Scheduler *scheduler = nullptr);

    // Keeps the frames, shows the first (nothing for an empty list) and
    // starts the loop over at frame 0; a running timer keeps running.
    void setImages(const QStringList &frames);
    QStringList images() const { return m_frames; }
    // Frames of `names` that are pictures the resources hold, in order.
    static QStringList existingImages(const QStringList &names);

    // (Re)starts the loop: any running timer is dropped, the view shown, a
    // timer of `intervalMs` scheduled, and the next frame shown at once
    // (without the completion). The frame index is kept.
    void startAnimating(int intervalMs, std::function<void()> completion = {});
    // Shows the next frame; the completion runs when that is frame 0 again.
    void showNextFrame(const std::function<void()> &completion = {});
    // Drops the timer and hides the view.
    void stopAnimating();

    bool isAnimating() const { return m_timer.isActive(); }
    int currentImageIndex() const { return m_index; }

private:
    QStringList m_frames;
    int m_index = 0;
    SchedulerTimer m_timer;
};
