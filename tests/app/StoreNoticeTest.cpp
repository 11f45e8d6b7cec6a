/*
 * Puts undecodable bytes under the settings keys of many stores, reads them through the stores'
 * own calls and checks both the copy kept aside and the message shown. A table pairs each store's
 * key with a read of it, and the fixture collects toasts from the shared Hud. Notices wait for
 * StoreNotice::settleMs of virtual time, so a case stores, reads, advances the scheduler and only
 * then looks at what was told. The stores, the notice and the Hud outlive a single case, which is
 * why the fixture clears keys and resets the notice before and after each one.
 */
#include "support/TestSupport.h"

#include "keyboard/KeyboardStores.h"
#include "kit/Hud.h"
#include "kit/StoreNotice.h"
#include "models/lunden/LundenCacheManager.h"
#include "macro/ControllerMacroCacheManager.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroListStore.h"
#include "models/corvat/CorvatCacheManager.h"
#include "models/gassin/SGassinCacheManager.h"
#include "models/plinket/PlinketConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

#include <functional>

// Every model's stores report through the store facility: a stored entry
// that does not decode is kept aside under "<key>.unreadable" and the user
// is told once, in one message naming the entry and its copy, whatever page
// read it.
namespace {

// One row of the table. The key and the read are functions, so building the table touches no
// store; model only labels failures.
struct ModelStore {
    const char *model;
    std::function<QString()> key;
    std::function<void()> read; // what the model's pages do with the store
};

// In each row the key and the read must mean the same entry, mode included, or the damaged bytes
// would never be read. Keys must also differ between rows, because the case with many stores
// counts one damaged entry per row.
const QList<ModelStore> &modelStores()
{
    static const QList<ModelStore> stores = {
        {"Lunden profiles", [] { return LundenCacheManager::shared().key(GamepadMode::switchMode); },
         [] { LundenCacheManager::shared().configs(GamepadMode::switchMode); }},
        {"Lunden macros", [] { return ControllerMacroCacheManager::shared().key(GamepadMode::xinputMode); },
         [] { ControllerMacroCacheManager::shared().macros(GamepadMode::xinputMode); }},
        {"Corvat profiles", [] { return CorvatCacheManager::shared().key(GamepadMode::none); },
         [] { CorvatCacheManager::shared().keyboardMappingInfos(); }},
        {"S_Gassin profiles", [] { return SGassinCacheManager::shared().key(GamepadMode::none); },
         [] { SGassinCacheManager::shared().keyboardMappingInfos(); }},
        {"S_Gassin macros", [] { return ControllerMacroCacheManager::sgassin().key(GamepadMode::switchMode); },
         [] { ControllerMacroCacheManager::sgassin().macros(GamepadMode::switchMode); }},
        {"PlinketPro macros", [] { return ControllerMacroCacheManager::plinketPro().key(GamepadMode::xinputMode); },
         [] { ControllerMacroCacheManager::plinketPro().macros(GamepadMode::xinputMode); }},
        {"Plinket profiles", [] { return PlinketCacheManager::shared().key(GamepadMode::dinputMode); },
         [] { PlinketCacheManager::shared().configs(GamepadMode::dinputMode); }},
        {"Plinket macros", [] { return ControllerMacroCacheManager::plinket().key(GamepadMode::xinputMode); },
         [] { ControllerMacroCacheManager::plinket().macros(GamepadMode::xinputMode); }},
        {"Plinket keyboard macros", [] { return MacroDataManager::key(MacroDeviceType::Plinket); },
         [] { MacroDataManager::shared().macros(MacroDeviceType::Plinket); }},
        {"SNorrow profiles", [] { return KeyboardProfileStore::sNorrow().key(); },
         [] { KeyboardProfileStore::sNorrow().loadConfigs(); }},
        {"SNorrow macros", [] { return MacroDataManager::key(MacroDeviceType::SNorrowPavlinKb); },
         [] { MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb); }},
        {"Trevel profiles", [] { return KeyBoardTrevelConfigManager::storeKey(); },
         [] { KeyBoardTrevelConfigManager::shared().loadConfigs(); }},
        {"Pavlin profiles", [] { return KeyboardProfileStore::pavlin().key(); },
         [] { KeyboardProfileStore::pavlin().loadConfigs(); }},
        {"Pavlin macros", [] { return MacroDataManager::key(MacroDeviceType::PavlinKb); },
         [] { MacroDataManager::shared().macros(MacroDeviceType::PavlinKb); }},
        {"Pavlin light theme", [] { return LightDataManager::keyFor(QStringLiteral("Mine")); },
         [] { LightDataManager::shared().loadTheme(QStringLiteral("Mine")); }},
    };
    return stores;
}

class StoreNoticeTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so its scheduler is in place while
        // the notice is reset and the stores are cleared.
        VirtualTimeTest::SetUp();
        StoreNotice::resetForTesting();
        language = Localizer::instance()->language();
        // The expected texts are English, so the language is fixed here and the previous one is
        // put back in TearDown.
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [this](const QString &t) { told.append(t); });
        clearStores();
    }
    void TearDown() override
    {
        clearStores();
        StoreNotice::resetForTesting();
        Localizer::instance()->setLanguage(language);
        VirtualTimeTest::TearDown();
    }
    // Removes the copies as well as the entries; a copy left by an earlier case could otherwise
    // pass for a new one.
    static void clearStores()
    {
        auto s = Settings::open();
        for (const ModelStore &m : modelStores()) {
            s->remove(m.key());
            s->remove(m.key() + QStringLiteral(".unreadable"));
        }
        s->sync();
    }
    // Writes the bytes straight to the settings, past the store's own saving, so that they need
    // not be valid JSON.
    static void store(const QString &key, const QByteArray &raw)
    {
        auto s = Settings::open();
        s->setValue(key, raw);
        s->sync();
    }

    // Context object of the toast connection. It dies with the fixture and ends the connection, so
    // a later toast from the shared Hud cannot reach a list that is gone.
    QObject listener;
    QStringList told;
    QString language;
};

TEST_F(StoreNoticeTest, ADamagedStoreOfEveryModelIsKeptAsideAndToldOnce)
{
    // An array whose object breaks off after the colon, so parsing fails.
    const QByteArray damaged = "[{\"broken\": ";
    for (const ModelStore &m : modelStores()) {
        SCOPED_TRACE(m.model);
        told.clear();
        // Makes each row a first report, whatever the rows before it have told.
        StoreNotice::resetForTesting();
        const QString key = m.key();
        store(key, damaged);
        m.read();
        m.read(); // the page reads it again: told once all the same
        scheduler.advance(StoreNotice::settleMs);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(key + QStringLiteral(" → ") + key + QStringLiteral(".unreadable")))
            << told.first().toStdString();
        EXPECT_TRUE(told.first().contains(Settings::open()->fileName()));
        // The copy must match byte for byte, so nothing of the user's data is lost.
        EXPECT_EQ(Settings::open()->value(key + QStringLiteral(".unreadable")).toByteArray(), damaged);
        // Another minute of virtual time would bring out a second message if the repeated read had
        // queued one.
        scheduler.advance(60 * 1000);
        EXPECT_EQ(told.size(), 1);
    }
}

// A page that reads many damaged lists at once (every mode of a controller)
// gives one message, not one per list; what does not fit is counted.
TEST_F(StoreNoticeTest, ManyStoresSetAsideTogetherGiveOneMessage)
{
    QStringList keys;
    for (const ModelStore &m : modelStores()) {
        store(m.key(), "not json");
        keys.append(m.key());
    }
    for (const ModelStore &m : modelStores())
        m.read();
    // Virtual time stands still during the reads, so all entries wait together. One millisecond
    // short of the delay nothing may be shown; the next one brings the single message.
    scheduler.advance(StoreNotice::settleMs - 1);
    EXPECT_TRUE(told.isEmpty());
    scheduler.advance(1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(keys.first() + QStringLiteral(".unreadable")));
    // The message names six entries and counts the rest: the 15 rows of the table give "and 9
    // more".
    EXPECT_TRUE(told.first().contains(QStringLiteral("and %1 more").arg(keys.size() - 6))) << told.first().toStdString();
    for (const QString &key : keys)
        EXPECT_EQ(Settings::open()->value(key + QStringLiteral(".unreadable")).toByteArray(), "not json") << key.toStdString();
}

// A stored number far past its field's range is set aside with the list,
// not converted into some other number.
TEST_F(StoreNoticeTest, HugeStoredNumbersAreSetAsideNotConverted)
{
    LundenCacheManager &profiles = LundenCacheManager::shared();
    const GamepadMode mode = GamepadMode::switchMode;
    // Saving a default profile gives well-formed stored bytes, in which a single number is then
    // spoiled.
    ASSERT_TRUE(profiles.saveConfigs({GamepadSlotConfig::defaultConfig(mode)}, mode));
    const QByteArray good = Settings::open()->value(profiles.key(mode)).toByteArray();
    // Two values far outside any integer type, then 2^64 and 2^63, each one past the largest
    // unsigned and signed 64-bit number, and last a small value that is not whole.
    for (const char *huge : {"1e300", "-1e300", "18446744073709551616", "9223372036854775808", "0.5"}) {
        SCOPED_TRACE(huge);
        QByteArray spoiled = good;
        // Captures the digits right after a colon, so ":12," becomes ":1e300,". The offsets come
        // from the decoded string but are used on the bytes, which agree as long as the text
        // before the match is ASCII.
        const QRegularExpression firstNumber(QStringLiteral(":(\\d+)"));
        const auto match = firstNumber.match(QString::fromUtf8(good));
        ASSERT_TRUE(match.hasMatch());
        spoiled.replace(match.capturedStart(1), match.capturedLength(1), huge);
        // The spoiled text is still valid JSON, so it is the number that gets refused and not the
        // syntax.
        ASSERT_FALSE(QJsonDocument::fromJson(spoiled).isNull());
        // Drops the copy from the previous value, so the one checked below was made in this round.
        Settings::open()->remove(profiles.key(mode) + QStringLiteral(".unreadable"));
        store(profiles.key(mode), spoiled);
        // One bad number rejects the whole list, not just its own field or profile.
        EXPECT_TRUE(profiles.configs(mode).isEmpty());
        EXPECT_EQ(Settings::open()->value(profiles.key(mode) + QStringLiteral(".unreadable")).toByteArray(), spoiled);
    }
}

// Both string tables hold the message.
TEST_F(StoreNoticeTest, TheMessageIsInBothLanguages)
{
    const QList<QPair<QString, QString>> kept = {{QStringLiteral("a"), QStringLiteral("a.unreadable")}};
    // The first list pairs entries with their copies; the second names entries without a copy,
    // which the message reports as left unchanged.
    const QString english = StoreNotice::message(kept, {QStringLiteral("b")});
    EXPECT_TRUE(english.startsWith(QStringLiteral("Some stored data could not be read"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("left unchanged: b")));
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    const QString chinese = StoreNotice::message(kept, {});
    EXPECT_TRUE(chinese.startsWith(QStringLiteral("已保存的数据无法读取，已另存备份：a → a.unreadable"))) << chinese.toStdString();
}

} // namespace

// A notice still waiting on a scheduler that is no longer in use (an earlier
// test's, or the real one) says nothing after a fresh start: what the next
// test sets aside is told by its own notice only.
TEST_F(StoreNoticeTest, ANoticeLeftOnAnotherSchedulerIsVoidAfterAFreshStart)
{
    VirtualScheduler earlier;
    Scheduler::setInstance(&earlier);
    // Queued while the other scheduler is installed, so its delay runs on that one.
    StoreNotice::keptAside(QStringLiteral("Earlier"), QStringLiteral("Earlier.unreadable"));
    Scheduler::setInstance(&scheduler);
    StoreNotice::resetForTesting();

    StoreNotice::keptAside(QStringLiteral("Now"), QStringLiteral("Now.unreadable"));
    // The old delay runs out while "Now" is waiting. It must neither tell its own entry nor bring
    // the new one out early.
    earlier.advance(StoreNotice::settleMs);
    EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
    scheduler.advance(StoreNotice::settleMs);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("Now → Now.unreadable")));
    EXPECT_FALSE(told.first().contains(QStringLiteral("Earlier")));
}
