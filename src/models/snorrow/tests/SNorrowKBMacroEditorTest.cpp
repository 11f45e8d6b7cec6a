// The SNorrow macro editor against the emulated keyboard on the real hub:
// recording from the keyboard's own key reports, the editing rules and
// saving.

#include "SNorrowKBDataManagerFixture.h"

#include "models/snorrow/SNorrowKBMacroEditor.h"

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/KSelectButtons.h"
#include "macro/CustomTextView.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

class SNorrowMacroEditorTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        HIDManager::setShared(&hub);
        KeyBoardType::shared().type = PavlinType::K_NorrowKB;
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        host.resize(1100, 720);
        editor = new SNorrowMacroCreateView(&host);
        editor->setGeometry(host.rect());
        host.show();
        KeyboardCallbacks::functionPageRefreshHandler = [this](bool) { ++refreshes; };
    }
    void TearDown() override
    {
        KeyboardCallbacks::functionPageRefreshHandler = nullptr;
        KeyBoardType::shared().type = PavlinType::K_Xbox;
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        delete editor;
        HIDManager::setShared(nullptr);
        SNorrowHubTest::TearDown();
    }

    static MacroDataModel fresh(const QString &name)
    {
        MacroDataModel m;
        m.name = name;
        return m;
    }
    // A key bitmap report with the keys at these matrix positions down.
    void keys(std::initializer_list<int> down)
    {
        QByteArray bitmap(17, '\0');
        for (int k : down)
            bitmap[k / 8] = char(quint8(bitmap[k / 8]) | (1 << (k % 8)));
        keyboard->sendKeyReport(bitmap);
        settle(10);
    }

    QWidget host;
    SNorrowMacroCreateView *editor = nullptr;
    int refreshes = 0;
};

PavlinMacroKeyModel step(PavlinKeyStatusEnum state, std::pair<quint8, QString> key)
{
    return {state, key.first, 0, key.second};
}

} // namespace

// Recording the A key from the keyboard's own reports: pressed 120 ms after
// the previous key event and held for 80 ms, it records press, delay "80",
// release (a recording never starts with a delay). Reports go on while
// recording and off again when it stops.
TEST_F(SNorrowMacroEditorTest, RecordsTheKeyboardsOwnKeyReports)
{
    constexpr int a = 12;
    editor->loadModel(fresh(QStringLiteral("m")));
    settle(1000);
    EXPECT_FALSE(keyboard->keyReportsOn());
    editor->recordToggled();
    settle(1000);
    EXPECT_TRUE(keyboard->keyReportsOn());
    keys({});
    scheduler.advance(120);
    keys({a});
    scheduler.advance(80);
    keys({});
    const auto key = SNorrowMacroCreateView::keyStepFor(a, PavlinType::K_NorrowKB);
    EXPECT_EQ(key.first, quint8(KeyConfig::k_A));
    EXPECT_EQ(editor->items,
              (QList<PavlinMacroKeyModel>{step(PavlinKeyStatusEnum::KeyDown, key), PavlinMacroKeyModel::delay("80"),
                                          step(PavlinKeyStatusEnum::KeyUp, key)}));
    editor->recordToggled();
    settle(1000);
    EXPECT_FALSE(keyboard->keyReportsOn());
    // Not recording: key reports change nothing.
    keys({a});
    EXPECT_EQ(editor->items.size(), 3);
}

// Matrix positions the French and German editions move: the key at the
// other position of each pair is recorded.
TEST_F(SNorrowMacroEditorTest, EditionsSwapTheirMovedKeys)
{
    struct Case {
        PavlinType edition;
        KeyLayoutTable table;
        int reported;
        int recordedAs;
    };
    const Case cases[] = {
        {PavlinType::K_France, KeyLayoutTable::French, 28, 12},  {PavlinType::K_France, KeyLayoutTable::French, 12, 28},
        {PavlinType::K_France, KeyLayoutTable::French, 24, 59},  {PavlinType::K_France, KeyLayoutTable::French, 34, 37},
        {PavlinType::K_Germany, KeyLayoutTable::German, 36, 37}, {PavlinType::K_Germany, KeyLayoutTable::German, 37, 36},
        {PavlinType::K_NorrowKB, KeyLayoutTable::Default, 28, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.edition) << " " << c.reported);
        const auto recorded = SNorrowMacroCreateView::keyStepFor(c.reported, c.edition);
        // The recorded key is the one the edition's table places at the
        // swapped position.
        const auto key = keyConfigFromRaw(recorded.first);
        ASSERT_TRUE(key);
        EXPECT_EQ(int(keyLayoutInfo(c.table, *key).mapIndex), c.recordedAs);
        EXPECT_FALSE(recorded.second.isEmpty());
        EXPECT_FALSE(recorded.second.contains(QStringLiteral("VV")));
    }
    // Positions past the matrix or without a key give an unnamed step.
    EXPECT_EQ(SNorrowMacroCreateView::keyStepFor(117, PavlinType::K_NorrowKB), (std::pair<quint8, QString>{0, {}}));
    EXPECT_EQ(SNorrowMacroCreateView::keyStepFor(-1, PavlinType::K_NorrowKB), (std::pair<quint8, QString>{0, {}}));
}
