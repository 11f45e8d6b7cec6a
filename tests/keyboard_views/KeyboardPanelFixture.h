#pragma once

#include "support/HubTest.h"

#include "device/KData.h"
#include "emulator/EmulatedKeyboard.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardMacroListManager.h"
#include "kit/Hud.h"
#include "macro/MacroDataManager.h"

#include <QStringList>

// Stands in for the keyboard family's macro transfers: records each call
// and keeps its completion for the test to answer (or not).
class StubMacroManager : public KeyboardMacroListManager
{
public:
    struct Call {
        QString what; // "enable", "remove", "delete"
        QString macro;
        qint64 at;    // virtual time of the call
        Completion completion;
        int key = -1; // the key the call is for
    };
    explicit StubMacroManager(Scheduler *scheduler) : m_scheduler(scheduler) {}

    void enableMacro(const KeyboardTarget &, const MacroDataModel &m, int key, Completion c) override
    {
        record("enable", m, key, std::move(c));
    }
    void removeMacroBinding(const KeyboardTarget &, const MacroDataModel &m, int key, Completion c) override
    {
        record("remove", m, key, std::move(c));
    }
    void deleteMacro(const KeyboardTarget &, const MacroDataModel &m, int key, Completion c) override
    {
        record("delete", m, key, std::move(c));
    }

    QList<Call> calls;

private:
    void record(const char *what, const MacroDataModel &m, int key, Completion c)
    {
        calls.append({QString::fromLatin1(what), m.name, m_scheduler->now(), std::move(c), key});
    }
    Scheduler *m_scheduler;
};

// The Pavlin keyboard, emulated, on the real hub with the keyboard core
// attached, and a left panel on it. The shared keyboard records start
// empty with isNeedSync set; TearDown puts them back.
class KeyboardPanelTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        resetShared();
        KeyboardCore::attach(hub);
        keyboard = plug(std::make_unique<EmulatedKeyboard>(record(0x2028)));
        ASSERT_EQ(kind(), DeviceType::PavlinKeyBoard);
        ASSERT_TRUE(hub.connectedPavlinKBDevice);
        KeyboardMacroListManager::setShared(&macros);
        KeyboardCallbacks::refreshKeyPicture = [this] { ++pictureRefreshes; };
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        panel = new KeyboardLeftPanel(&hub, window.get());
        panel->setGeometry(20, 100, 260, 560);
        QObject::connect(panel, &KeyboardLeftPanel::userTold, [this](const QString &m) { told.append(m); });
        window->show();
        scheduler.runDue();
        keyboard->clearRecorded();
        pictureRefreshes = 0;
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        window.reset();
        KeyboardMacroListManager::setShared(nullptr);
        resetShared();
        HubTest::TearDown();
    }
    static void resetShared()
    {
        KSaveKeyData &d = KSaveKeyData::shared();
        d.isNeedSync = true;
        d.pavlinKbConfig = {};
        d.currentPavlinKbConfig = {};
        d.keyCurrentValue = {QString(), QString()};
        d.keyEndValue = {};
        d.quorlKeyInfo = {false, 0, 1, {}};
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().isSymbol = false;
        KData::shared().keyCode = 0;
        KData::shared().realKeyCode = 0;
        KeyBoardType::shared().type = PavlinType::K_Xbox;
        MacroDataManager::shared().clearAll(MacroDeviceType::PavlinKb);
        KeyboardCallbacks::keyClickHandler = {};
        KeyboardCallbacks::refreshKeyPicture = {};
        KeyboardCallbacks::macroActionHandler = {};
        KeyboardCallbacks::macroEditorHandler = {};
    }

    // The packets the keyboard received: report id, mode byte, header and
    // the `len` bytes it announces, as hex.
    QStringList sent() const
    {
        QStringList out;
        for (const QByteArray &r : keyboard->outputReports())
            out.append(QString::fromLatin1(r.left(10 + (r.size() > 4 ? quint8(r.at(4)) : 0)).toHex()));
        return out;
    }

    // Clicks key `key` on the picture: the picture stores its matrix index
    // and calls the panel through the callback slot.
    void clickKey(KeyConfig key)
    {
        const KeyLayoutInfo info = keyLayoutInfo(KeyboardLeftPanel::currentLayoutTable(), key);
        KData::shared().keyCode = int(info.mapIndex);
        KData::shared().realKeyCode = int(info.mapIndex);
        KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    }

    void showTab(FunctionType type)
    {
        panel->functionType = type;
        panel->reloadForFunctionType();
    }

    EmulatedKeyboard *keyboard = nullptr;
    StubMacroManager macros{&scheduler};
    std::unique_ptr<QWidget> window;
    KeyboardLeftPanel *panel = nullptr;
    QStringList told;
    int pictureRefreshes = 0;
};
