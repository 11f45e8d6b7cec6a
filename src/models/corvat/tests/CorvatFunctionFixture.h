#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/corvat/CorvatFunctionVC.h"
#include "models/corvat/CorvatProfile.h"
#include "models/corvat/emulator/EmulatedCorvat.h"

#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionTabPage.h"

#include <QCoreApplication>
#include <QPointer>

// The Corvat function page opened through the page factory over the real
// hub, with an emulated Corvat as the connected controller (its default
// block), on virtual time; X-input, the first slot, isNeedSync set, a USB
// connection. TearDown puts the shared state back.
class CorvatFunctionTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedCorvat>>(scheduler, QStringLiteral("corvat"),
                                                                       DeviceType::Corvat);
        backend = rig->backend.get();
        corvat = rig->device.get();
        ASSERT_TRUE(corvat);
        ModelRegistry::registerPages();
        setPlatformAndSlot(GamepadMode::xinputMode, 0);
        KSaveKeyData::shared().isNeedSync = true;
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        host.resize(1100, 720);
        forget();
    }

    void TearDown() override
    {
        delete page.data();
        rig.reset();
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::none;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.controlNeedStop = false;
        gm.handlerLeftJoy = nullptr;
        gm.handlerRightJoy = nullptr;
        gm.handlerTrigger = nullptr;
        KSaveKeyData::shared().isNeedSync = true;
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        CorvatConfigData::shared().currentCorvatConfig = CorvatSlotModel::defaultModel();
        CorvatProfile::setVariant(1);
        VirtualTimeTest::TearDown();
    }

    // The app's platform and slot; the slot's record as the controller holds it.
    void setPlatformAndSlot(GamepadMode platform, int slot)
    {
        GamepadManager::shared().currentPlatform = platform;
        GamepadManager::shared().currentSlot = ConfigSlotState(slot);
        const auto model = CorvatModel::fromBytes(corvat->block());
        CorvatConfigData::shared().currentCorvatConfig = *model->slotModel(slot);
    }

    // Opens the page as the profile page does: through the factory, row
    // set before it is shown, with a back handler.
    CorvatFunctionVC *open(int row = 0)
    {
        BaseVC *made = PageFactory::create(QStringLiteral("CorvatFunctionVC"));
        page = qobject_cast<CorvatFunctionVC *>(made);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->currentRow = row;
        page->setParent(&host);
        page->setGeometry(host.rect());
        page->dismissHandler = [this] { ++dismissals; };
        host.show();
        page->show();
        settle();
        return page;
    }
    template<typename Page> Page *tab(FunctionType type) const
    {
        return page ? qobject_cast<Page *>(page->tabPage(type)) : nullptr;
    }

    void forget()
    {
        corvat->clearRecorded();
        corvat->clearRequests();
        corvat->clearRumbleTests();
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
            scheduler.advance(std::min<qint64>(10, end - scheduler.now()));
            QCoreApplication::processEvents();
        }
        settle();
    }

    static QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
    static bool isPoll(const QByteArray &r) { return r.startsWith(hex("03 00 01 00")); }
    static bool isSave(const QByteArray &r) { return r.startsWith(hex("06 00 00 00 00 00 00 00")); }
    // The reports the controller saw without the 81 04 prefix, polls left out.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : corvat->outputReports())
            if (!isPoll(r.mid(2)))
                out.append(r.mid(2));
        return out;
    }
    int polls() const
    {
        int n = 0;
        for (const QByteArray &r : corvat->outputReports())
            n += isPoll(r.mid(2)) ? 1 : 0;
        return n;
    }
    int saves() const
    {
        int n = 0;
        for (const QByteArray &r : sent())
            n += isSave(r) ? 1 : 0;
        return n;
    }
    // The field writes (command 1) the controller saw.
    QList<QByteArray> writes() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : sent())
            if (r.startsWith(hex("01 00")))
                out.append(r);
        return out;
    }

    // A key report as the key poll answers it: buttons u32, left x, left
    // y, right x, right y, R2, L2, ...
    static QByteArray keyReport(quint32 buttons = 0, int l2 = 0, int r2 = 0, int lx = 127, int ly = 127,
                                int rx = 127, int ry = 127)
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
        return p;
    }

    static CorvatSlotModel &record() { return CorvatConfigData::shared().currentCorvatConfig; }

    std::unique_ptr<EmulatedControllerHub<EmulatedCorvat>> rig;
    EmulatedHidBackend *backend = nullptr;
    EmulatedCorvat *corvat = nullptr;
    QWidget host;
    QPointer<CorvatFunctionVC> page;
    int dismissals = 0;
};
