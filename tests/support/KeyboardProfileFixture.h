#pragma once

#include "device/GlobalTool.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardStores.h"
#include "kit/Hud.h"
#include "support/DrawnMessage.h"

#include <QObject>
#include <QStringList>

// What the keyboard profile and function page tests share, on top of their
// model's rig (`Base`: the hub with the emulated keyboard, or the running
// shell): the model's stored profiles (`store()`, a KeyboardProfileStore)
// empty at the start and end of each test, every toast kept, and profile
// records by name.
//
//   class SNorrowPagesTest : public KeyboardProfileFixture<VirtualTimeTest, &KeyboardProfileStore::sNorrow>
template <typename Base, KeyboardProfileStore &(*store)()>
class KeyboardProfileFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        store().saveConfigs({});
        QObject::connect(Hud::shared(), &Hud::toastShown, &toastWatch, [this](const QString &t) {
            toasts.append(t);
            expectToastDrawn(t);
        });
    }
    void TearDown() override
    {
        QObject::disconnect(Hud::shared(), nullptr, &toastWatch, nullptr);
        store().saveConfigs({});
        Base::TearDown();
    }

    // A profile named `name`, stored (or, with the keyboard's flag, held).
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
        for (const KeyboardMappingInfo &p : store().loadConfigs())
            names.append(nameOf(p));
        return names;
    }

    QObject toastWatch;
    QStringList toasts;
};
