#include "SGassinProfileFixture.h"
#include "support/ControllerProfilePageCases.h"
#include "models/gassin/SGassinModel.h"

#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/gassin/SGassinFunctionVC.h"

#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "device/RecordMacroFunRecord.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/KCustomAlertView.h"
#include "kit/PopTableView.h"
#include "macro/ControllerMacroDataModel.h"
#include "platform/Localizer.h"

#include <QSignalSpy>

namespace {

constexpr int kBlock = EmulatedGassin::blockSize;
constexpr quint16 kRead = 0x02, kWrite = 0x01, kSave = 0x06, kSlotData = 0x0D, kPlatform = 0x14,
                  kSelectSlot = 0x15, kMacroErase = 0x0104, kMacroWrite = 0x0103;

QStringList namesOf(const QList<SGassinSlotModel> &rows)
{
    QStringList out;
    for (const SGassinSlotModel &r : rows)
        out << r.fileName.text();
    return out;
}

QList<RecordContent> steps(int n, quint16 seed)
{
    QList<RecordContent> s;
    for (int i = 0; i < n; ++i)
        s.append(RecordContent{quint16(20 + i), quint16(seed + i), 0, 0x7F7F, 0x7F7F});
    return s;
}

QByteArray stepBytes(const QList<RecordContent> &s)
{
    QByteArray b;
    for (const RecordContent &r : s)
        b.append(r.toBytes());
    return b;
}

ControllerMacroDataModel macro(const QString &name, const QList<RecordContent> &s, quint32 keyMap)
{
    ControllerMacroDataModel m;
    m.model.setNameText(name);
    m.model.maxSteps = quint16(s.size());
    m.model.keyMap = keyMap;
    m.model.cyclesNum = 1;
    m.isActive = true;
    m.lundenDatas = s;
    return m;
}

QByteArray blockWithMode(quint16 gamepadMode)
{
    auto model = SGassinModel::fromBytes(EmulatedGassin::defaultBlock());
    model->gamepadMode = gamepadMode;
    return *model->toBytes();
}

class SGassinProfilePageTest : public SGassinRig<ControllerProfilePageFixture<SGassinProfileTraits>>
{
protected:
    // The menus' changes run to their end.
    void chooseCurrent(int row, const QString &title)
    {
        SGassinRig::chooseCurrent(row, title);
        settle();
    }
    void chooseStored(int row, const QString &title)
    {
        SGassinRig::chooseStored(row, title);
        settle();
    }
    QStringList slotNames() const { return namesOf(page->currentRows); }
    static QStringList storedNames() { return namesOf(SGassinCacheManager::shared().keyboardMappingInfos()); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(SGassin, ControllerProfilePageCases, SGassinProfileTraits);
INSTANTIATE_TYPED_TEST_SUITE_P(SGassin, ControllerHeldSlotsCases, SGassinProfileTraits);

// The requests before the block read depend on the connected kind and the
// platform; the read then asks for the block in 37 pieces and the block's
// mode sets the platform.
TEST_F(SGassinProfilePageTest, TheOpenSequenceByKindAndPlatform)
{
    struct Case {
        const char *what;
        DeviceType kind;
        GamepadMode platform;
        QList<quint16> before;
        int configPlatform;
        quint16 blockMode;
        GamepadMode after;
    };
    const QList<Case> cases = {
        {"the controller itself", DeviceType::S_Gassin, GamepadMode::xinputMode, {kSlotData}, -1, 0,
         GamepadMode::switchMode},
        {"another kind on Switch", DeviceType::S_GassinReceiver, GamepadMode::switchMode, {kSlotData, kSlotData}, -1,
         1, GamepadMode::xinputMode},
        {"another kind on D-input", DeviceType::S_GassinReceiver, GamepadMode::dinputMode, {kSlotData, kSlotData},
         -1, 3, GamepadMode::xinputMode},
        {"X-mode Switch", DeviceType::S_GassinReceiver, GamepadMode::xMode_s, {kSlotData, kPlatform, kSlotData}, 0, 0,
         GamepadMode::switchMode},
        {"X-mode Windows", DeviceType::S_GassinReceiver, GamepadMode::xMode_w, {kSlotData, kPlatform, kSlotData}, 3,
         3, GamepadMode::xinputMode},
        {"X-input", DeviceType::S_GassinReceiver, GamepadMode::xinputMode, {kSlotData, kPlatform, kSlotData}, 3, 0,
         GamepadMode::switchMode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDeviceManager::shared().connectedDevice = c.kind;
        GamepadManager::shared().currentPlatform = c.platform;
        gassin->setBlock(blockWithMode(c.blockMode));
        gassin->clearRecorded();
        QList<quint16> profileBefore = gassin->profileCommands();
        open();
        QList<quint16> sent = commands();
        sent.removeAll(0x07); // the key-reporting switch
        ASSERT_GE(sent.size(), c.before.size() + 37);
        EXPECT_EQ(sent.mid(0, c.before.size()), c.before);
        EXPECT_EQ(sent.mid(c.before.size()), QList<quint16>(37, kRead));
        EXPECT_EQ(gassin->profileCommands().mid(profileBefore.size()), c.before);
        if (c.configPlatform >= 0)
            EXPECT_EQ(gassin->configPlatform(), c.configPlatform);
        EXPECT_EQ(GamepadManager::shared().currentPlatform, c.after);
        EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Arena"}));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        page.reset();
    }
}

// An unanswered or refused step, or a failed block read, takes the overlay
// down with a message; nothing is shown as read.
TEST_F(SGassinProfilePageTest, AFailedReadUncoversThePageWithAMessage)
{
    struct Case {
        const char *what;
        std::function<void()> fault;
    };
    const QList<Case> cases = {
        {"the slot-data request is not answered", [this] { gassin->silentCommands = {kSlotData}; }},
        {"the block read is refused", [this] {
             gassin->silentCommands = {};
             gassin->resetAnswerCount();
             gassin->setErrorAnswer(3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        c.fault();
        QSignalSpy failed(page ? page.get() : (page = std::make_unique<SGassinConfigVC>()).get(),
                          &SGassinConfigVC::readFailed);
        open();
        scheduler.advance(SGassinConfigVC::stepTimeoutMs + 60000);
        settle();
        EXPECT_EQ(failed.size(), 1);
        EXPECT_FALSE(page->isReading());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        ASSERT_FALSE(toasts.isEmpty());
        EXPECT_TRUE(toasts.last().startsWith(L("读取配置失败"))) << toasts.join(QStringLiteral(" | ")).toStdString();
        page.reset();
    }
}

// Every slot change writes the whole block in 45-byte pieces, each with its
// CRC, and then exactly one save.
TEST_F(SGassinProfilePageTest, EverySlotChangeWritesTheBlockThenOneSave)
{
    SGassinCacheManager::shared().addOrUpdateConfig(profile("Stored", 40));
    open();
    const QString empty = emptyProfileWord();
    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList slotsAfter;
        QStringList stored;
    };
    const QList<Step> steps = {
        {"move slot 1 onto slot 3", [&] { chooseCurrent(0, L("移动到配置") + "3"); }, {empty, "Drive", "Shooter"},
         {"Stored", "Arena"}},
        {"rename slot 2", [&] {
             page->currentConfigIndex = 1;
             page->handleCurrentRename("Duel", page->currentRows.at(1));
             settle();
         },
         {empty, "Duel", "Shooter"}, {"Stored", "Arena"}},
        {"load into the empty slot 1", [&] { chooseStored(0, L("加载到配置1")); }, {"Stored", "Duel", "Shooter"},
         {"Arena"}},
        {"delete slot 3", [&] {
             chooseCurrent(2, L("删除"));
             auto *alert = page->findChild<KCustomAlertView *>();
             ASSERT_NE(alert, nullptr);
             alert->confirmAction();
             settle();
         },
         {"Stored", "Duel", empty}, {"Arena"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const int saves = gassin->saveCount();
        gassin->clearRequests();
        s.act();
        EXPECT_EQ(slotNames(), s.slotsAfter);
        EXPECT_EQ(storedNames(), s.stored);
        EXPECT_EQ(gassin->saveCount(), saves + 1);
        const auto requests = gassin->requests();
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.last().cmd, kSave);
        int written = 0;
        for (const auto &r : requests) {
            if (r.cmd != kWrite)
                continue;
            EXPECT_TRUE(r.crcOk);
            EXPECT_NE(r.crc, 0);
            EXPECT_EQ(r.len, qMin(45, kBlock - written));
            EXPECT_EQ(r.totalLen, quint32(kBlock));
            EXPECT_EQ(r.offset, quint32(written));
            written += r.len;
        }
        EXPECT_EQ(written, kBlock);
        const auto held = SGassinModel::fromBytes(gassin->block());
        ASSERT_TRUE(held);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(held->slotModel(i)->fileName.text(), s.slotsAfter.at(i)) << i;
            EXPECT_EQ(held->flag.at(i) == recordTag, s.slotsAfter.at(i) != empty) << i;
        }
    }
}

// Every slot change the controller refuses (the block's first piece, or a
// macro of a loaded profile after its block): the slots show again what
// the controller holds, its block stays, the failure is told once and no
// profile of the list is lost.
TEST_F(SGassinProfilePageTest, EveryRefusedSlotChangeShowsWhatTheControllerHoldsAndTellsIt)
{
    using Control = RefusedControls::ControlOn<SGassinConfigVC, int>;
    SGassinCacheManager::shared().addOrUpdateConfig(profile("Stored", 40));
    SGassinSlotModel withMacro = profile("Macros");
    withMacro.macros = QJsonArray{macro("Burst", steps(3, 0x100), quint32(rawValue(KeyMap::K_A))).toJson()};
    SGassinCacheManager::shared().addOrUpdateConfig(withMacro);
    open();
    // An empty slot to load into.
    chooseCurrent(2, L("移除"));
    const QStringList stored = storedNames();
    ASSERT_TRUE(stored.contains("Arena"));

    std::optional<quint16> refused;
    RefusedControls::RigOn<SGassinConfigVC, int> rig;
    rig.open = [this](int) {
        page->readConfig();
        settle();
        return page.get();
    };
    rig.refuseNextWrite = [this, &refused](int lateMs) {
        gassin->clearFaults();
        gassin->failRequests(refused.value_or(kWrite), 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    rig.refusalMet = [this, &refused] { return gassin->requestFaultsLeft(refused.value_or(kWrite)) == 0; };
    rig.settle = [this] { settle(); };
    rig.deviceState = [this] {
        QByteArray s = gassin->block();
        for (int slot = 0; slot < 3; ++slot)
            for (int region = 0; region < 4; ++region)
                s += gassin->macroRegion(slot, region);
        return s;
    };
    rig.toasts = &toasts;
    const auto shown = [this](SGassinConfigVC *) { return slotNames().join(QLatin1Char(',')); };
    // The menus' entries, without the settling the fixture's helpers add.
    const auto current = [this](int row, const QString &title) { SGassinRig::chooseCurrent(row, title); };
    const auto listed = [this](const QString &name, const QString &title) {
        SGassinRig::chooseStored(int(namesOf(page->storedRows).indexOf(name)), title);
    };
    const QList<Control> controls = {
        {"move slot 1 onto slot 2", 0, [=](SGassinConfigVC *) { current(0, L("移动到配置") + "2"); }, shown},
        {"move slot 1 onto the empty slot 3", 0, [=](SGassinConfigVC *) { current(0, L("移动到配置") + "3"); }, shown},
        {"rename slot 2", 0,
         [](SGassinConfigVC *p) {
             p->currentConfigIndex = 1;
             p->handleCurrentRename("Duel", p->currentRows.at(1));
         },
         shown},
        {"load a stored profile into the empty slot 3", 0,
         [=](SGassinConfigVC *) { listed("Stored", L("加载到配置3")); }, shown},
        {"load a stored profile into an occupied slot", 0,
         [=](SGassinConfigVC *) { listed("Stored", L("加载到配置1")); }, shown},
        {"remove slot 2 into the list", 0, [=](SGassinConfigVC *) { current(1, L("移除")); }, shown},
        {"delete slot 1, confirmed", 0,
         [=](SGassinConfigVC *p) {
             current(0, L("删除"));
             auto *alert = p->findChild<KCustomAlertView *>();
             ASSERT_NE(alert, nullptr);
             alert->confirmAction();
         },
         shown},
    };
    for (const Control &c : controls) {
        RefusedControls::check(QList<Control>{c}, rig);
        for (const QString &name : stored)
            EXPECT_TRUE(storedNames().contains(name)) << c.name << ": " << name.toStdString();
    }
    // A loaded profile's macro refused after its block went out.
    refused = kMacroErase;
    RefusedControls::check(QList<Control>{{"load a profile with a macro, the macro refused", 0,
                                           [=](SGassinConfigVC *) { listed("Macros", L("加载到配置3")); }, shown}},
                           rig);
    EXPECT_TRUE(storedNames().contains("Macros"));
}

// A load writes the block, then each macro of the loaded profile, then one
// save; both macros end up bound in the slot's table with their steps.
TEST_F(SGassinProfilePageTest, ALoadWithTwoMacrosLeavesBothBound)
{
    SGassinSlotModel stored = profile("Macros");
    const auto first = macro("Burst", steps(3, 0x100), quint32(rawValue(KeyMap::K_A)));
    const auto second = macro("Combo", steps(5, 0x200), quint32(rawValue(KeyMap::K_X)));
    stored.macros = QJsonArray{first.toJson(), second.toJson()};
    SGassinCacheManager::shared().addOrUpdateConfig(stored);
    open();
    gassin->clearRequests();
    chooseStored(0, L("加载到配置2"));

    QList<quint16> order;
    for (const auto &r : gassin->requests())
        if (order.isEmpty() || order.last() != r.cmd)
            order << r.cmd;
    // The block, then per macro its table, erase and steps, then the save.
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), kWrite);
    EXPECT_EQ(order.last(), kSave);
    EXPECT_EQ(order.count(kSave), 1);
    EXPECT_EQ(order.count(kMacroErase), 2);
    EXPECT_EQ(gassin->saveCount(), 1);

    const auto held = SGassinModel::fromBytes(gassin->block());
    ASSERT_TRUE(held);
    const RecordMacroFunRecord &table = held->recordMacroFun.at(1);
    EXPECT_EQ(table.flag, recordTag);
    ASSERT_EQ(table.totalCnt, 2);
    EXPECT_EQ(table.record[0].nameText(), "Burst");
    EXPECT_EQ(table.record[1].nameText(), "Combo");
    EXPECT_EQ(table.record[0].keyMap, first.model.keyMap);
    EXPECT_EQ(table.record[1].keyMap, second.model.keyMap);
    EXPECT_NE(table.record[0].offset, table.record[1].offset);
    EXPECT_EQ(gassin->macroRegion(1, table.record[0].offset / 0x1000).left(30), stepBytes(first.lundenDatas));
    EXPECT_EQ(gassin->macroRegion(1, table.record[1].offset / 0x1000).left(50), stepBytes(second.lundenDatas));
    EXPECT_EQ(slotNames().at(1), "Macros");
    // The slot's former profile takes the loaded one's place in the list.
    EXPECT_EQ(storedNames(), QStringList{"Drive"});
}

// A block the controller refuses ends the load: no macro, no save, the
// message shown, the profile kept in the list and the slots read again.
TEST_F(SGassinProfilePageTest, ARefusedBlockEndsTheLoadBeforeItsMacros)
{
    SGassinSlotModel stored = profile("Macros");
    stored.macros = QJsonArray{macro("Burst", steps(3, 0x100), quint32(rawValue(KeyMap::K_A))).toJson()};
    SGassinCacheManager::shared().addOrUpdateConfig(stored);
    open();
    gassin->clearRequests();
    gassin->resetAnswerCount();
    gassin->setErrorAnswer(3);
    toasts.clear();
    chooseStored(0, L("加载到配置2"));
    gassin->setErrorAnswer(-1);
    settle();
    for (const auto &r : gassin->requests()) {
        EXPECT_NE(r.cmd, kMacroErase);
        EXPECT_NE(r.cmd, kMacroWrite);
        EXPECT_NE(r.cmd, kSave);
    }
    EXPECT_EQ(gassin->saveCount(), 0);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.first().startsWith(L("写入配置失败")));
    EXPECT_TRUE(storedNames().contains("Macros"));
    // Read again: the controller's slots as they are.
    EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Arena"}));
}

// A load whose macro steps fail after their region was erased (at the
// first, a middle or the last chunk) writes back the steps the slot's own
// macro held there, then reads the slots again: the controller runs what
// it ran, the slot shows its profile and the failure is told once.
TEST_F(SGassinProfilePageTest, ALoadFailingAfterAnEraseWritesBackTheSlotsMacro)
{
    // Slot 2 runs "Old" from region 0; the stored "Macros" brings "Burst",
    // which takes that region.
    const auto old = macro("Old", steps(10, 0x500), quint32(rawValue(KeyMap::K_B)));
    auto model = SGassinModel::fromBytes(EmulatedGassin::defaultBlock());
    ASSERT_TRUE(model);
    model->recordMacroFun[1].flag = recordTag;
    model->recordMacroFun[1].totalCnt = 1;
    model->recordMacroFun[1].record[0] = old.model;
    const QByteArray block = *model->toBytes();
    QByteArray region(0x1000, char(0xFF));
    region.replace(0, 100, stepBytes(old.lundenDatas));
    struct Case {
        const char *what;
        int failing; // the step chunk refused (from 1; ten steps are four chunks)
    };
    for (const Case c : {Case{"the first chunk refused", 1}, Case{"a middle chunk refused", 2},
                         Case{"the last chunk refused", 4}}) {
        SCOPED_TRACE(c.what);
        page.reset();
        clearStore();
        gassin->clearFaults();
        gassin->setBlock(block);
        gassin->setMacroRegion(1, 0, region);
        SGassinSlotModel stored = profile("Macros");
        stored.macros = QJsonArray{macro("Burst", steps(10, 0x100), quint32(rawValue(KeyMap::K_A))).toJson()};
        SGassinCacheManager::shared().addOrUpdateConfig(stored);
        open();
        ASSERT_EQ(slotNames().at(1), "Drive");
        toasts.clear();
        gassin->failRequests(kMacroWrite, c.failing - 1, EmulatedDevice::RequestFault::Late, 0);
        gassin->thenFailRequests(kMacroWrite, 1, EmulatedDevice::RequestFault::Refuse);
        chooseStored(0, L("加载到配置2"));
        settle();
        EXPECT_EQ(gassin->requestFaultsLeft(kMacroWrite), 0) << "the refusal was met";
        EXPECT_EQ(gassin->macroRegion(1, 0).left(100), stepBytes(old.lundenDatas)) << "Old's steps are back";
        EXPECT_EQ(gassin->block(), block);
        EXPECT_EQ(gassin->saveCount(), 0);
        ASSERT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(toasts.first().startsWith(L("写入配置失败")));
        EXPECT_EQ(slotNames().at(1), "Drive");
        EXPECT_TRUE(storedNames().contains("Macros"));
    }
}

// Copying or removing a slot reads its macros from the controller into the
// stored profile; a stored copy is made on the computer alone.
TEST_F(SGassinProfilePageTest, CopiesAndRemovalsKeepTheSlotsMacros)
{
    // Slot 1 with one bound macro in region 0x1000.
    auto model = SGassinModel::fromBytes(EmulatedGassin::defaultBlock());
    auto bound = macro("Burst", steps(4, 0x300), quint32(rawValue(KeyMap::K_B)));
    bound.model.offset = 0x1000;
    model->recordMacroFun[0].flag = recordTag;
    model->recordMacroFun[0].totalCnt = 1;
    model->recordMacroFun[0].record[0] = bound.model;
    gassin->setBlock(*model->toBytes());
    QByteArray region(0x1000, char(0xFF));
    region.replace(0, 40, stepBytes(bound.lundenDatas));
    gassin->setMacroRegion(0, 1, region);
    SGassinCacheManager::shared().addOrUpdateConfig(profile("P"));
    open();

    QSignalSpy read(page.get(), &SGassinConfigVC::macrosRead);
    chooseCurrent(0, L("复制"));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.at(0).at(0).toInt(), 1);
    const QString copyName = "Shooter" + L("副本");
    ASSERT_EQ(storedNames(), (QStringList{"P", copyName}));
    const auto copy = SGassinCacheManager::shared().keyboardMappingInfos().last();
    ASSERT_EQ(copy.macros.size(), 1);
    const auto kept = ControllerMacroDataModel::fromJson(copy.macros.at(0));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->lundenDatas, bound.lundenDatas);

    // A copy of the same name again is refused; a stored copy sends nothing.
    toasts.clear();
    chooseCurrent(0, L("复制"));
    EXPECT_EQ(toasts, QStringList{L("已经存在")});
    gassin->clearRequests();
    chooseStored(0, L("复制"));
    EXPECT_TRUE(gassin->requests().isEmpty());
    EXPECT_EQ(storedNames(), (QStringList{"P", copyName, "P" + L("副本")}));

    // Removal keeps the macros too, then writes the block.
    gassin->clearRequests();
    chooseCurrent(0, L("移除"));
    const auto removed = SGassinCacheManager::shared().keyboardMappingInfos();
    const auto it = std::ranges::find_if(removed, [](const SGassinSlotModel &r) { return r.fileName.text() == "Shooter"; });
    ASSERT_NE(it, removed.end());
    EXPECT_EQ(it->macros.size(), 1);
    EXPECT_EQ(slotNames().at(0), emptyProfileWord());
    EXPECT_EQ(gassin->saveCount(), 1);
}

TEST_F(SGassinProfilePageTest, NewProfilesAndNames)
{
    // Switch profiles start with trigger ranges 38-255; others keep the defaults.
    const SGassinSlotModel sw = SGassinConfigVC::newProfile("Sw", GamepadMode::switchMode);
    EXPECT_EQ(sw.trigger.flag, recordTag);
    for (const ActionRange &r : sw.trigger.range) {
        EXPECT_EQ(r.startValue, 38);
        EXPECT_EQ(r.endValue, 255);
    }
    EXPECT_EQ(SGassinConfigVC::newProfile("X", GamepadMode::xinputMode).trigger,
              SGassinSlotModel::defaultModel().trigger);

    open();
    // A copy name beyond the 16 units the block holds is refused.
    page->currentConfigIndex = 0;
    page->handleCurrentRename("ABCDEFGHIJKLMNOP", page->currentRows.at(0));
    settle();
    toasts.clear();
    chooseCurrent(0, L("复制"));
    EXPECT_EQ(toasts, QStringList{L("文件名过长")});
    EXPECT_TRUE(storedNames().isEmpty());
}

// The controller does not answer the select: what it holds then is read
// back (its current slot), and a controller left on another slot is told,
// once, over the function page.
TEST_F(SGassinProfilePageTest, ASlotOpenedIsReadBackAndOneTheControllerDidNotTakeIsTold)
{
    SGassinConfigVC::registerPages();
    const struct {
        const char *name;
        bool ignored;
        int row;
    } cases[] = {{"taken", false, 2}, {"taken, the first slot", false, 0}, {"ignored", true, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        gassin->ignoresSlotSelect = c.ignored;
        gassin->setCurrentSlot(1);
        gassin->clearRequests();
        toasts.clear();
        page->currentRowClicked(true, c.row);
        settle();
        ASSERT_NE(qobject_cast<SGassinFunctionVC *>(page->currentChildViewController.data()), nullptr);
        const auto reads = gassin->requests();
        EXPECT_TRUE(std::ranges::any_of(reads, [](const EmulatedConfigController::Request &r) {
            return r.cmd == 2 && r.offset == 18 && r.len == 2 && r.totalLen == 2;
        })) << "the current slot is read back";
        const int held = quint8(gassin->block().at(18)) | quint8(gassin->block().at(19)) << 8;
        EXPECT_EQ(held, c.ignored ? 1 : c.row);
        EXPECT_EQ(toasts, c.ignored ? QStringList{L(SGassinConfigVC::slotNotSelectedText())} : QStringList{})
            << toasts.join(QStringLiteral(" | ")).toStdString();
        gassin->ignoresSlotSelect = false;
        page->currentChildViewController->deleteLater();
        settle();
    }
}

// The read back of a slot opened waits for a write out; the carousel turned
// meanwhile to a card on another platform, it is framed with the platform of
// the page's controller.
TEST_F(SGassinProfilePageTest, TheSlotReadBackIsFramedForThePagesController)
{
    SGassinConfigVC::registerPages();
    open();
    const GamepadMode own = GamepadManager::shared().currentPlatform;
    QObject other;
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(page->controller());
    line->hold(&other, [] {});
    gassin->clearRequests();
    page->currentRowClicked(true, 2);
    settle();
    GamepadManager::shared().currentPlatform =
        own == GamepadMode::macMode ? GamepadMode::xMode_w : GamepadMode::macMode;
    line->letGo(&other);
    settle();
    const auto reads = gassin->requests();
    const auto slotRead = std::ranges::find_if(reads, [](const EmulatedConfigController::Request &r) {
        return r.cmd == 2 && r.offset == 18 && r.len == 2 && r.totalLen == 2;
    });
    ASSERT_NE(slotRead, reads.end()) << "the current slot is read back";
    EXPECT_EQ(slotRead->cmdParams, rawValue(own));
    GamepadManager::shared().currentPlatform = own;
    if (page->currentChildViewController)
        page->currentChildViewController->deleteLater();
    settle();
}

// Opening a slot selects it on the controller (0x15, its row) and the
// function page edits the row it came from; a stored profile selects
// nothing.
TEST_F(SGassinProfilePageTest, OpeningASlotSelectsItAndTheFunctionPageEditsItsRow)
{
    SGassinConfigVC::registerPages();
    SGassinCacheManager::shared().addOrUpdateConfig(profile("Stored", 40));
    open();
    gassin->clearRecorded();
    page->currentRowClicked(true, 2);
    scheduler.advance(0);
    QApplication::processEvents();
    auto *child = qobject_cast<SGassinFunctionVC *>(page->currentChildViewController.data());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->currentRow, 2);
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(GamepadManager::shared().currentSlot, ConfigSlotState::configSlot3);
    EXPECT_EQ(gassin->selectedSlot(), 2);
    ASSERT_FALSE(gassin->outputReports().isEmpty());
    EXPECT_EQ(gassin->outputReports().first().left(6), QByteArray::fromHex("810415000200"));
    SGassinConfigData::shared().currentSGassinConfig.fileName = ConfigFileName::fromText("Edited");
    child->back();
    settle();
    EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Edited"}));

    const QList<quint16> before = gassin->profileCommands();
    page->listRowClicked(true, 0);
    scheduler.advance(0);
    QApplication::processEvents();
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(gassin->profileCommands(), before);
    child = qobject_cast<SGassinFunctionVC *>(page->currentChildViewController.data());
    ASSERT_NE(child, nullptr);
    SGassinConfigData::shared().currentSGassinConfig.joystick.range[0].startValue = 60;
    child->back();
    settle();
    EXPECT_EQ(SGassinCacheManager::shared().keyboardMappingInfos().at(0).joystick.range[0].startValue, 60);
}

} // namespace
