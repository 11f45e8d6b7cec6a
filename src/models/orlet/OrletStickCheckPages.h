#pragma once

#include "kit/BaseVC.h"
#include "models/orlet/SOrletJoyDataManager.h"

#include "platform/Scheduler.h"

#include <QPointer>

class FaceIDRingAnimationView;
class FaceIDRingView;
class KImageView;
class KTitleButton;
class QLabel;

// The two stick calibration pages share their layout, texts, pictures and
// the meaning of their two buttons in each state (UnStart -> Starting ->
// Finish -> Starting ...); each page states how it starts a run, reads the
// check data and leaves. Built once; relabelled on a language change.
// The page checks the controller or joystick connected when it was made:
// when that device leaves (the shell then closes the page), the page says
// "the device was disconnected" over the window, once.
class OrletStickCheckPage : public BaseVC
{
    Q_OBJECT
public:
    enum class JoyStatusEnum { UnStart, Starting, Finish };

    explicit OrletStickCheckPage(QWidget *parent = nullptr);

    KImageView *bgImg;
    KImageView *unStartbgImg;
    KImageView *checkFinishView;
    KImageView *demoBgImg;
    QLabel *tipLbFinnish;
    QLabel *tipLb;
    KTitleButton *checkBtn;
    KTitleButton *backBtn;
    FaceIDRingView *UnStartRingView;
    FaceIDRingAnimationView *ringView;
    JoyStatusEnum joyStatus = JoyStatusEnum::UnStart;

    void updateStatusViews();
    void refreshUI() override;
    void showCancelConfirm(std::function<void(bool)> completion);

    virtual void checkButtonClicked() = 0;
    virtual void backButtonClicked() = 0;

protected:
    // The checked device has gone: the page's own work stops.
    virtual void deviceLeft() {}
    void toggleStatus();
    // The ring of a fresh run: nothing reached, shown.
    void freshRing();
    void resizeEvent(QResizeEvent *event) override;
    void layoutViews();

private:
    qint32 m_deviceId = -1;
    bool m_toldGone = false;
};

// The Orlet joystick's check: the start is asked for (81 05 01 36) and the
// run starts once the joystick accepts it (else "centre the stick"); while
// it runs the page polls the joystick every 2 ms (81 05 02 36) and feeds
// its check data (axes at 3 and 4, the reached direction at 7-8) to the
// ring. The poll stops on completion, on leaving and when the joystick goes.
class SOrletSingleJoyCheckVC : public OrletStickCheckPage
{
    Q_OBJECT
public:
    explicit SOrletSingleJoyCheckVC(QWidget *parent = nullptr);
    ~SOrletSingleJoyCheckVC() override;

    static constexpr int pollIntervalMs = 2;

    void checkButtonClicked() override;
    void backButtonClicked() override;
    void handleCheckData(const QByteArray &report);
    bool isPolling() const { return m_timer.isActive(); }

protected:
    void deviceLeft() override { stopPoll(); }

private:
    void startRun();
    void handleStartResult(SOrletJoyDataManager::StartResult result);
    void stopPoll();
    void leave();
    void calibrationCompleted();

    SchedulerTimer m_timer;
};

// The Orlet controller's stick check: the run starts at once with the
// start request (its acknowledgement is not awaited); the controller then
// reports its check data (D-input: axes at 4 and 5, the reach bitmap at
// 11-55; otherwise 6, 7 and 13-57). Completion and leaving send the end
// request.
class SWendleJoyStickCheckVC : public OrletStickCheckPage
{
    Q_OBJECT
public:
    explicit SWendleJoyStickCheckVC(QWidget *parent = nullptr);
    ~SWendleJoyStickCheckVC() override;

    void checkButtonClicked() override;
    void backButtonClicked() override;
    void handleCheckData(const QByteArray &report);

private:
    void startCalibration();
    void endAndLeave();
    void calibrationCompleted();
};
