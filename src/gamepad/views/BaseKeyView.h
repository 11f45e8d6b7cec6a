#pragma once

#include "gamepad/KeyJoyManager.h"

#include <QWidget>

#include <functional>

class DeviceHub;

// Base of every controller view that shows live input (stick, trigger and
// vibration pages, macro recorders). It owns a key-report decoder and, each
// time it is shown, becomes the receiver of the key reports: the hub's
// key-and-stick answers, and the reports of the arcade controllers' data
// managers through keyReportSources(). The view shown last receives them;
// once a view is gone its reports are dropped. Subclasses override
// handleButtonEvent().
class BaseKeyView : public QWidget
{
    Q_OBJECT
public:
    explicit BaseKeyView(QWidget *parent = nullptr);

    KeyJoyManager keyJoyManager;

    // Receivers a key view hands to a report source: reports with sticks,
    // and button-only reports (arcade controllers).
    struct KeyReceivers {
        std::function<void(const QByteArray &)> keyAndJoy;
        std::function<void(const QByteArray &)> keysOnly;
    };
    // The further sources of key reports (the arcade controllers' data
    // managers register here); each is told the new receivers when a key
    // view is shown.
    static QList<std::function<void(const KeyReceivers &)>> &keyReportSources();

    // Installs this view as the receiver (also done on every show).
    void installKeyHandlers(DeviceHub *hub = nullptr);
    // Makes `receivers` the receivers of the key reports: the hub's
    // key-and-stick answers (the key view's slot, beside the connect
    // path's) and every further source. What other live-input views (the
    // macro recorder) use to receive reports as key views do.
    static void installReceivers(const KeyReceivers &receivers, DeviceHub *hub = nullptr);
    // Receivers that feed `decoder` while `owner` lives.
    static KeyReceivers receiversFor(QObject *owner, KeyJoyManager *decoder);

protected:
    virtual void handleButtonEvent(const ButtonEvent &event);
    void showEvent(QShowEvent *event) override;
};
