#pragma once

#include "models/lunden/tests/LundenHubFixture.h"

#include "gamepad/views/FunctionTabPage.h"

#include <QCoreApplication>

#include <memory>

// The Lunden's stick, trigger and vibration tabs against the emulated
// controller through the real hub: the tabs come from the family's
// registration, edit KSaveGamepadData's current slot and write to the
// controller while isNeedSync is set.
class LundenTabTest : public LundenHubTest
{
protected:
    void SetUp() override
    {
        LundenHubTest::SetUp();
        if (HasFatalFailure())
            return;
        setPlatformAndSlot(GamepadMode::switchMode, 0);
    }

    void TearDown() override
    {
        tab.reset();
        GamepadManager &gm = GamepadManager::shared();
        gm.handlerLeftJoy = nullptr;
        gm.handlerRightJoy = nullptr;
        gm.handlerTrigger = nullptr;
        LundenHubTest::TearDown();
    }

    // The tabs read the platform the controller reports as well.
    static void setPlatformAndSlot(GamepadMode platform, int slot)
    {
        LundenHubTest::setPlatformAndSlot(platform, slot);
        GamepadManager::shared().lundenRealPlatform = platform;
    }

    // Makes the tab of `type` as the function page does, shows it and
    // forgets what the controller saw so far; a missing tab fails the test.
    template<typename Page> Page *open(FunctionType type)
    {
        tab.reset(FunctionTabPages::make(QStringLiteral("lunden"), type, nullptr));
        auto *page = qobject_cast<Page *>(tab.get());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->resize(1100, 600);
        page->show();
        page->tabShown();
        settle();
        lunden->clearRecorded();
        lunden->clearRequests();
        return page;
    }

    // Delivers queued GUI work and the device traffic due now.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            scheduler.runDue();
        }
    }
    // Moves time on by `ms`, delivering everything due on the way.
    void wait(qint64 ms)
    {
        const qint64 end = scheduler.now() + ms;
        while (scheduler.now() < end) {
            scheduler.advance(std::min<qint64>(50, end - scheduler.now()));
            QCoreApplication::processEvents();
        }
        settle();
    }

    // The controller reports its keys live (as it does while key
    // reporting is on): buttons u32, left x, left y, right x, right y, R2,
    // L2, ... The report goes through the hub to the shown tab.
    void keyReport(quint32 buttons, int lx = 127, int ly = 127, int rx = 127, int ry = 127, int l2 = 0,
                   int r2 = 0)
    {
        QByteArray p(23, '\0');
        for (int i = 0; i < 4; ++i)
            p[i] = char((buttons >> (8 * i)) & 0xFF);
        p[4] = char(lx);
        p[5] = char(ly);
        p[6] = char(rx);
        p[7] = char(ry);
        p[8] = char(r2);
        p[9] = char(l2);
        p[22] = 9;
        lunden->reply(EmulatedConfigController::answerReport(4, 3, 0, 0, p));
        settle();
    }

    // The reports the controller saw, without the 81 04 prefix.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : lunden->outputReports())
            out.append(r.mid(2));
        return out;
    }
    // The field writes (command 1) the controller saw.
    QList<EmulatedConfigController::Request> writes() const
    {
        QList<EmulatedConfigController::Request> out;
        for (const auto &r : lunden->requests())
            if (r.cmd == 1)
                out.append(r);
        return out;
    }

    static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
    static bool isSave(const QByteArray &report) { return report.startsWith(hex("06 00 00 00 00 00 00 00")); }
    static GamepadSlotConfig &record() { return KSaveGamepadData::shared().currentGamepadConfig; }

    std::unique_ptr<FunctionTabPage> tab;
};
