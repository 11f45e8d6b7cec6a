#include "kit/AnimatedImageView.h"

AnimatedImageView::AnimatedImageView(QWidget *parent, Scheduler *scheduler)
    : KImageView(parent), m_timer(scheduler)
{
}

QStringList AnimatedImageView::existingImages(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        if (!kitImagePath(n).isEmpty())
            out.append(n);
    return out;
}

void AnimatedImageView::setImages(const QStringList &frames)
{
    m_frames = frames;
    m_index = 0;
    setImageName(m_frames.isEmpty() ? QString() : m_frames.first());
}

void AnimatedImageView::startAnimating(int intervalMs, std::function<void()> completion)
{
    m_timer.stop();
    show();
    m_timer.setSingleShot(false);
    m_timer.setCallback([this, completion = std::move(completion)] { showNextFrame(completion); });
    m_timer.start(intervalMs);
    showNextFrame();
}

void AnimatedImageView::showNextFrame(const std::function<void()> &completion)
{
    if (m_frames.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    m_index = (m_index + 1) % int(m_frames.size());
    setImageName(m_frames.at(m_index));
    if (m_index == 0 && completion)
        completion();
}

void AnimatedImageView::stopAnimating()
{
    m_timer.stop();
    hide();
}
