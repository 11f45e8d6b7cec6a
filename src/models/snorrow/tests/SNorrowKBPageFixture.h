#pragma once

#include "SNorrowKBDataManagerFixture.h"

#include "device/GlobalTool.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"

#include <QApplication>

// The SNorrow pages on the real hub with the emulated keyboard: the hub is
// the program's, the macro store and the accessory records start empty.
class SNorrowPageTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        HIDManager::setShared(&hub);
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        SNorrowKBManager::shared().quorlkeyData.clear();
    }
    void TearDown() override
    {
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        SNorrowKBManager::shared().quorlkeyData.clear();
        KeyboardCallbacks::macroEditorHandler = nullptr;
        KeyboardCallbacks::functionPageRefreshHandler = nullptr;
        HIDManager::setShared(nullptr);
        SNorrowHubTest::TearDown();
    }

    // The parameters of every key-report switch (0x08) sent, in order.
    QList<int> keyReports() const
    {
        QList<int> out;
        for (const PavlinHeader &h : headers())
            if (h.cmd == 0x08)
                out.append(h.cmdParams);
        return out;
    }
    // The commands sent, in order, repeats of one command folded.
    QList<int> commands() const
    {
        QList<int> out;
        for (const PavlinHeader &h : headers())
            if (out.isEmpty() || out.last() != h.cmd)
                out.append(h.cmd);
        return out;
    }
    static QList<MacroDataModel> stored() { return MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb); }
    static MacroDataModel macro(const QString &name, bool open = false, qint64 slot = 0)
    {
        MacroDataModel m;
        m.name = name;
        m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                         PavlinMacroKeyModel::delay(QStringLiteral("30")),
                         {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
        m.timeGap = QStringLiteral("30");
        m.countForloop = QStringLiteral("1");
        m.isOpen = open;
        m.mapping = slot;
        return m;
    }
    static KeyboardMappingInfo profile(const QString &name)
    {
        KeyboardMappingInfo p;
        p.flag = KeyboardMappingInfo::storedFlag;
        p.profileName = GlobalTool::utf16BigEndianBytes(name, KeyboardMappingInfo::nameSize);
        return p;
    }
};
