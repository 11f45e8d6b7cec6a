#pragma once

#include "SNorrowKBDataManagerFixture.h"
#include "support/KeyboardProfileFixture.h"

#include "device/GlobalTool.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"

#include <QApplication>

#include <algorithm>
#include <vector>

// The SNorrow pages on the real hub with the emulated keyboard: the hub is
// the program's, the macro store and the accessory records start empty (and
// the stored profiles: KeyboardProfileFixture).
class SNorrowPageTest : public KeyboardProfileFixture<SNorrowHubTest, &KeyboardProfileStore::sNorrow>
{
protected:
    void SetUp() override
    {
        KeyboardProfileFixture::SetUp();
        testHub.setShared();
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        SNorrowKBManager::shared().quorlkeyData.clear();
    }
    void TearDown() override
    {
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        SNorrowKBManager::shared().quorlkeyData.clear();
        KeyboardCallbacks::macroEditorHandler = nullptr;
        KeyboardCallbacks::functionPageRefreshHandler = nullptr;
        TestHub::clearShared();
        KeyboardProfileFixture::TearDown();
    }

    // The parameters of every key-report switch (0x08) sent, in order.
    std::vector<int> keyReports() const
    {
        std::vector<int> out;
        for (const PavlinHeader &h : headers())
            if (h.cmd == 0x08)
                out.push_back(h.cmdParams);
        return out;
    }
    // The commands sent, in order, repeats of one command folded.
    std::vector<int> commands() const
    {
        std::vector<int> out;
        for (const PavlinHeader &h : headers())
            if (out.empty() || out.back() != h.cmd)
                out.push_back(h.cmd);
        return out;
    }
    static bool has(const std::vector<int> &list, int value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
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
};
