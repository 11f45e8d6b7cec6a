#pragma once

#include "PavlinKeyboardFixture.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardStores.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"

// The Pavlin pages on the hub's keyboard, the shared hub set to the test's
// and the stored profiles emptied.
class PavlinPageTest : public PavlinKeyboardTest
{
protected:
    void SetUp() override
    {
        PavlinKeyboardTest::SetUp();
        HIDManager::setShared(&hub);
        KeyboardProfileStore::pavlin().saveConfigs({});
        KSaveKeyData::shared().isNeedSync = true;
        KData::shared().configName.clear();
        QObject::connect(Hud::shared(), &Hud::toastShown, &toastWatch, [this](const QString &t) { toasts.append(t); });
    }
    void TearDown() override
    {
        QObject::disconnect(Hud::shared(), nullptr, &toastWatch, nullptr);
        Hud::shared()->hideLoading();
        HIDManager::setShared(nullptr);
        PavlinKeyboardTest::TearDown();
    }

    static KeyboardMappingInfo profile(const QString &name, quint32 flag = KeyboardMappingInfo::storedFlag)
    {
        KeyboardMappingInfo p;
        p.flag = flag;
        p.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
        return p;
    }
    static QString nameOf(const KeyboardMappingInfo &p) { return GlobalTool::utf16BigEndianString(p.profileName); }
    static QStringList storedNames()
    {
        QStringList names;
        for (const KeyboardMappingInfo &p : KeyboardProfileStore::pavlin().loadConfigs())
            names.append(nameOf(p));
        return names;
    }
    // Moves virtual time on in small steps, delivering queued work between.
    void settle(int ms = 0)
    {
        QApplication::processEvents();
        for (int t = 0; t < ms; t += 10)
            advance(10);
        advance(0);
        QApplication::processEvents();
    }
    // The parameters of the key-report switches (08 p) the keyboard got.
    QList<int> keyReports() const
    {
        QList<int> out;
        for (const PavlinHeader &h : headersOf(0x08))
            out.append(h.cmdParams);
        return out;
    }

    QObject toastWatch;
    QStringList toasts;
};
