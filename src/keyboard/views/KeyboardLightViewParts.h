#pragma once

#include "platform/Scheduler.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class KColorButton;
class KTitleBackGroundButton;
class LightTextAndSliderView;
class SegmentedSlider;
class QWidget;

// Pieces the two keyboard light views share.
namespace KeyboardLightParts {

// The seven preset swatch colours, in swatch order.
const QStringList &swatchColours();
// The swatches in `parent`, each reporting its index.
QList<KColorButton *> makeSwatches(QWidget *parent, std::function<void(int index)> pressed);
// A text tab of the light panels (its title follows the language, as the
// swatches' and value rows' names do).
KTitleBackGroundButton *makeTab(const QString &key, QWidget *parent);

// A hidden value row: the localised title, the value text.
LightTextAndSliderView *makeValueRow(QWidget *parent, const QString &titleKey, const QString &value);
// The speed row's ten-step slider, in place of the row's plain slider; it
// reports the fraction 0-1 of its positions 1-10. It lies under the row's
// title, from speedSliderTop to the row's bottom: a speed row is
// speedRowHeight tall, so its numbers under the steps are not cut.
inline constexpr int speedSliderTop = 22;
inline constexpr int speedRowHeight = 66;
SegmentedSlider *attachSpeedSlider(LightTextAndSliderView *row, std::function<void(double fraction)> changed);
void setSpeedFraction(SegmentedSlider *slider, double fraction);

// Runs `apply` now and again on each language switch, while `widget`
// lives: a text set from the string tables follows the language shown.
void keepRelabelled(QWidget *widget, std::function<void()> apply);

// Puts the keyboard's "press the configuration key" overlay over the window
// of `view` (one at a time); nothing without a window.
void showOpenConfigOverlay(QWidget *view);

} // namespace KeyboardLightParts

// One pending action per control: a new change cancels the pending one.
class LightDebounce
{
public:
    explicit LightDebounce(QObject *context) : m_context(context) {}
    ~LightDebounce() { cancelAll(); }
    void kick(int control, int ms, std::function<void()> fn);
    // As kick(), but with no pause (`ms` 0) the action runs at once.
    void kickOrRun(int control, int ms, std::function<void()> fn);
    void cancel(int control);
    void cancelAll();
    bool isPending(int control) const { return m_tasks.contains(control); }

private:
    QPointer<QObject> m_context;
    QHash<int, Scheduler::TaskId> m_tasks;
};

// At most one write per interval: a request inside the interval is not
// dropped but runs once when the interval ends (one trailing run, which
// writes the values current then).
class LightThrottle
{
public:
    static constexpr int intervalMs = 300;
    explicit LightThrottle(QObject *context) : m_context(context) {}
    ~LightThrottle();
    void request(std::function<void()> fn);
    bool hasTrailing() const { return m_trailing.has_value(); }
    // Drops the trailing run; true when there was one.
    bool cancel();

private:
    QPointer<QObject> m_context;
    std::optional<qint64> m_last;
    std::optional<Scheduler::TaskId> m_trailing;
};

// Closes a drop-down list when the mouse is pressed (or the wheel turned)
// outside it and outside the widgets that open it. One per panel; it
// listens only while a list is open.
class LightListCloser : public QObject
{
    Q_OBJECT
public:
    explicit LightListCloser(QObject *parent = nullptr) : QObject(parent) {}
    // `lists` are closed (hidden) together; presses inside `inside` keep them.
    void watch(QList<QWidget *> lists, QList<QWidget *> inside);
    void listOpened();
    void closeAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_lists;
    QList<QPointer<QWidget>> m_inside;
    bool m_listening = false;
};
