#pragma once

#include "device/KeyboardMapping.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DeviceHub;
class KeyboardLightEffectView;
class KeyboardLightView;
class PavlinLightRequests;

// The light tab of the Pavlin keyboard's function page: the per-key colour
// view or the light effect view, exactly one of them on screen. The mode
// follows the profile's custom-light flag (byte 1529 of the configuration
// block: 1 per-key colours, 0 effects) when the view is built and the
// user's mode tabs afterwards; every switch writes the flag to the keyboard
// (01 00 01 00 F9 05 00 00 <flag>), which acknowledges it. The write ends
// once: acknowledged, refused, unanswered (time-out) or the keyboard gone;
// a failure is told to the user and reported by writeFailed(). Without a
// keyboard the mode still switches on screen and nothing is sent.
//
// `config` is a copy of the edited profile (KSaveKeyData's current one),
// taken when the view is built and again on refreshFromModel(). GUI thread.
class FunctionLightView : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint32 ledCustomEnableOffset = 1529;

    explicit FunctionLightView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~FunctionLightView() override;

    KeyboardLightEffectView *lightView() const { return m_lightView; }
    KeyboardLightView *singlelightView() const { return m_singlelightView; }
    const KeyboardMappingInfo &config() const { return m_config; }
    bool isCustomMode() const { return m_custom; }
    // True while a flag write waits for the keyboard's answer.
    bool isWriting() const;

    // Shows the per-key view (true) or the effect view (false) and writes
    // the flag to the keyboard.
    virtual void showLightMode(bool custom);
    // Takes the edited profile again (the page calls it before showing).
    void refreshFromModel();
    // The profile the page edits from now on, its mode shown as it has it
    // (the page calls it as it is given the profile, before showing).
    void showProfile(const KeyboardMappingInfo &profile);

    // The flag write for `custom`: 01 00 01 00 F9 05 00 00 and the flag.
    static QByteArray flagPacket(bool custom);

signals:
    void modeChanged(bool custom);
    // The keyboard acknowledged the flag write.
    void flagWritten(bool custom);
    // The flag write failed; `error` is a string-table key.
    void writeFailed(const QString &error);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Shows the per-key view (true) or the effect view (false), writing nothing.
    void showMode(bool custom);

private:
    void placeShownView();
    void writeFlag(bool custom);

    QPointer<DeviceHub> m_hub;
    KeyboardLightEffectView *m_lightView = nullptr;
    KeyboardLightView *m_singlelightView = nullptr;
    PavlinLightRequests *m_channel = nullptr;
    KeyboardMappingInfo m_config;
    bool m_custom = false;
    int m_generation = 0;
};
