#include "support/ControllerProfilePageCases.h"
#include "support/FieldWrites.h"

#include "models/corvat/CorvatCacheManager.h"
#include "models/corvat/CorvatConfigManager.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/corvat/CorvatFunctionVC.h"
#include "models/corvat/CorvatProfile.h"
#include "models/corvat/emulator/EmulatedCorvat.h"

#include "kit/PlaceholderPage.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "device/RecordMacroFunRecord.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "macro/MacroListStore.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

constexpr int kBlock = EmulatedCorvat::blockSize;

CorvatSlotModel profile(const QString &name, quint8 stickStart = 17)
{
    CorvatSlotModel p = CorvatSlotModel::defaultModel();
    p.flag = recordTag;
    p.fileName = ConfigFileName::fromText(name);
    p.joystick.range[0].startValue = stickStart;
    return p;
}

QStringList namesOf(const QList<CorvatSlotModel> &rows)
{
    QStringList out;
    for (const CorvatSlotModel &r : rows)
        out << r.fileName.text();
    return out;
}

// The block the controller holds once the page wrote `rows` over `read`
// (the values the slots share stay as read).
QByteArray blockOf(const QList<CorvatSlotModel> &rows, const QByteArray &read)
{
    CorvatModel m = CorvatModel::fromSlots(rows);
    const auto before = CorvatModel::fromBytes(read);
    m.crcValue = before->crcValue;
    m.gamepadMode = before->gamepadMode;
    m.curSlot = before->curSlot;
    return *m.toBytes();
}

struct CorvatProfileTraits {
    using Emulator = EmulatedCorvat;
    using Page = CorvatConfigVC;
    using Record = CorvatSlotModel;
    static constexpr const char *emulator = "corvat";
    static constexpr DeviceType kind = DeviceType::Corvat;
    static constexpr const char *storePrefix = "CorvatCacheManager_";
    static constexpr int blockSize = kBlock;
    static constexpr bool confirmsDeletes = true;
    static constexpr int shownSlots = 3;
    static constexpr bool refusedReadCloses = false;
    static QList<SecondController> seconds()
    {
        return {{"corvat", DeviceType::Corvat, "CorvatConfigVC"}, {"sgassin", DeviceType::S_Gassin, "SGassinConfigVC"}};
    }
    // The platform is set only once the block is read.
    static constexpr bool setsPlatformAfterRead = true;
    static constexpr bool newProfileTagsKeyMap = true;
    static void prepare() {}
    static void restore() {}
    static QStringList heldNames() { return {"Shooter", "Drive", "Arena"}; }
    static CorvatSlotModel profile(const QString &name, quint8 stickStart = 17)
    {
        return ::profile(name, stickStart);
    }
    static void keep(const CorvatSlotModel &p) { CorvatCacheManager::shared().addOrUpdateConfig(p); }
    static QList<CorvatSlotModel> stored() { return CorvatCacheManager::shared().keyboardMappingInfos(); }
    static QByteArray blockOf(const QList<CorvatSlotModel> &rows, const QByteArray &read)
    {
        return ::blockOf(rows, read);
    }
    static QList<ReadFault<EmulatedCorvat>> readFaults()
    {
        return {
            {"silent", [](EmulatedCorvat &c) { c.setAnswerLimit(3); }},
            {"an error answer", [](EmulatedCorvat &c) { c.setErrorAnswer(2); }},
            {"a short answer", [](EmulatedCorvat &c) { c.setShortAnswer(4, 20); }},
            {"a long answer", [](EmulatedCorvat &c) { c.setAnswerLength(36, 30); }},
        };
    }
    static void clearFaults(EmulatedCorvat &c)
    {
        c.setAnswerLimit(-1);
        c.setErrorAnswer(-1);
        c.setShortAnswer(-1, 0);
    }
};

// The profile page over the real hub and one emulated Corvat.
class CorvatProfilePageTest : public ControllerProfilePageFixture<CorvatProfileTraits>
{
protected:
    // Runs the opening of a child page (a scheduled step) and stops the
    // function page's poll, which would keep the scheduler busy.
    void openChild()
    {
        scheduler.advance(0);
        QApplication::processEvents();
        if (auto *function = qobject_cast<CorvatFunctionVC *>(page->currentChildViewController.data()))
            function->removeTimer();
        settle();
    }

    QStringList slotNames() const { return namesOf(page->currentRows); }
    QStringList listNames() const { return namesOf(page->storedRows); }
    static QStringList storedNames() { return namesOf(CorvatCacheManager::shared().keyboardMappingInfos()); }
    QStringList tableNames(GamepadConfigTableView *t) const
    {
        QStringList out;
        for (int i = 0; i < t->numberOfRows(); ++i)
            out << t->rowName(i);
        return out;
    }

    // Answers the open delete confirmation.
    void answerDelete(bool confirm)
    {
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->showlabel->text(), L("确定删除？"));
        confirm ? alert->confirmAction() : alert->cancelAction();
        settle();
    }
    EmulatedCorvat *&corvat = device;
};

TEST_F(CorvatProfilePageTest, TheReadTakesTheWholeBlockThenSetsThePlatform)
{
    struct Case {
        quint16 gamepadMode;
        GamepadMode platform;
    };
    for (const Case c : {Case{1, GamepadMode::dinputMode}, Case{0, GamepadMode::xinputMode},
                         Case{2, GamepadMode::xinputMode}, Case{3, GamepadMode::xinputMode}}) {
        SCOPED_TRACE(c.gamepadMode);
        auto model = CorvatModel::fromBytes(EmulatedCorvat::defaultBlock());
        model->gamepadMode = c.gamepadMode;
        model->flag[1] = 0;
        corvat->setBlock(*model->toBytes());
        corvat->clearRecorded();
        corvat->clearRequests();
        open();
        const QList<quint16> seen = commands();
        // Key reports off, the 36 block requests, the platform, key reports on.
        ASSERT_GE(seen.size(), 39);
        EXPECT_EQ(seen.first(), 0x07);
        EXPECT_EQ(seen.count(0x02), 36);
        EXPECT_LT(seen.lastIndexOf(0x02), seen.indexOf(0x14));
        EXPECT_EQ(seen.last(), 0x07);
        EXPECT_EQ(GamepadManager::shared().currentPlatform, c.platform);
        EXPECT_EQ(CorvatConfigData::shared().corvatConfig, *model);
        EXPECT_EQ(slotNames(), (QStringList{"Shooter", emptyProfileWord(), "Arena"}));
        EXPECT_EQ(tableNames(page->currentTbView), slotNames());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_TRUE(toasts.isEmpty());
        page.reset();
    }
}

// The header fields (command, command parameters) of the controller
// requests `d` received.
static QList<std::pair<quint16, quint16>> headersSeen(const EmulatedDevice &d)
{
    QList<std::pair<quint16, quint16>> out;
    for (const QByteArray &r : d.outputReports())
        if (r.size() >= 6 && quint8(r.at(0)) == GamepadDevice::REPORTID_OUT)
            out.append({quint16(quint8(r.at(2)) | (quint8(r.at(3)) << 8)),
                        quint16(quint8(r.at(4)) | (quint8(r.at(5)) << 8))});
    return out;
}

// The page's requests go to its controller, framed for it, when another
// controller's card (a wireless Lunden, on the Switch platform) is shown by
// the time they leave: what follows a good read (set-platform, then key
// reports back on half a second after it has ended) while the set-platform
// waits behind a write out and while key reports wait their half second,
// and the page shown again (key reports off, its read and what follows).
// The Lunden is sent nothing and its card keeps its platform.
TEST_F(CorvatProfilePageTest, ThePagesRequestsGoToItsControllerWhateverCardIsShown)
{
    enum class Step { PlatformBehindAWrite, KeyReportsWaiting, ShownAgain };
    struct Case {
        const char *what;
        Step step;
    };
    for (const Case c : {Case{"the set-platform behind a write out", Step::PlatformBehindAWrite},
                         Case{"key reports waiting their half second", Step::KeyReportsWaiting},
                         Case{"the page shown again", Step::ShownAgain}}) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<GamepadDevice> first = hub->connectedGamepadDevice;
        KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        open();
        const GamepadMode own = GamepadManager::shared().currentPlatform;
        std::unique_ptr<EmulatedDevice> lunden = DeviceEmulators::make(QStringLiteral("lunden"));
        ASSERT_NE(lunden, nullptr);
        rig->backend->setMatchingList(
            {{corvat->info().vendorId, corvat->info().productId}, {lunden->info().vendorId, lunden->info().productId}});
        rig->backend->plug(lunden.get());
        settle();
        hub->connectedGamepadDevice = first;
        KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
        GamepadManager::shared().currentPlatform = own;

        QObject other;
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(first);
        corvat->clearRecorded();
        if (c.step == Step::PlatformBehindAWrite) {
            line->hold(&other, [] {});
            page->handleConfigRead(EmulatedCorvat::defaultBlock());
        } else if (c.step == Step::KeyReportsWaiting) {
            page->handleConfigRead(EmulatedCorvat::defaultBlock());
            scheduler.advance(100);
            ASSERT_TRUE(headersSeen(*corvat).contains(std::pair<quint16, quint16>{0x14, rawValue(own)}));
        }
        ASSERT_EQ(GamepadManager::shared().currentPlatform, own);
        // The Lunden's card on show.
        hub->connectedGamepadDevice = rig->hub.makeGamepadDevice(lunden->info());
        KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        KSaveGamepadData::shared().connectType = ConnectionType::wireless;
        lunden->clearRecorded();
        if (c.step == Step::PlatformBehindAWrite)
            line->letGo(&other);
        if (c.step == Step::ShownAgain) {
            page->hide();
            settle();
            page->show();
            ASSERT_FALSE(headersSeen(*corvat).isEmpty());
            EXPECT_EQ(headersSeen(*corvat).first(), (std::pair<quint16, quint16>{0x07, 0})) << "key reports off";
        }
        scheduler.advance(1500);
        settle();

        const QList<std::pair<quint16, quint16>> seen = headersSeen(*corvat);
        EXPECT_TRUE(seen.contains(std::pair<quint16, quint16>{0x14, rawValue(own)}))
            << "the platform the page's controller was read on is set";
        for (const auto &[cmd, params] : seen)
            if (cmd == 0x02 || cmd == 0x14)
                EXPECT_EQ(params, rawValue(own)) << "request " << cmd << " framed with another platform";
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), (std::pair<quint16, quint16>{0x07, 1})) << "key reports on, as the Corvat takes it";
        EXPECT_TRUE(lunden->outputReports().isEmpty())
            << "the Lunden shown was sent " << lunden->outputReports().size() << " reports";
        EXPECT_EQ(GamepadManager::shared().currentPlatform, GamepadMode::switchMode)
            << "the card shown keeps its platform";

        page.reset();
        hub->connectedGamepadDevice = first;
        KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        rig->backend->unplug(lunden.get());
        settle();
    }
}

// The platform is set in its turn among the controller's writes: a block
// read while a field write is out (the controller answering late) sends
// set-platform only once the write and its save have ended, and the write
// ends saved, not timed out.
TEST_F(CorvatProfilePageTest, ThePlatformWaitsForAFieldWriteOut)
{
    open();
    FieldWrites::prepare();
    corvat->clearRecorded();
    corvat->setLatency(1500);
    QStringList ended;
    ControllerWriteSession::shared().writer(CorvatProfile::fields()).writeRumbleLevels(
        3, 2, [&ended](const SlotFieldWriter::Result &r) { ended << (r ? QStringLiteral("saved") : r.error()); });
    scheduler.advance(100);
    page->handleConfigRead(EmulatedCorvat::defaultBlock());
    scheduler.advance(100);
    EXPECT_EQ(FieldWrites::commandsWritten(*corvat), QList<quint16>{1}) << "set-platform went before the write's answer";
    scheduler.advance(6000);
    const QList<quint16> seen = FieldWrites::commandsWritten(*corvat);
    ASSERT_TRUE(seen.contains(0x14));
    EXPECT_EQ(seen.mid(0, 3), (QList<quint16>{1, 6, 0x14}));
    settle();
    EXPECT_EQ(ended, QStringList{"saved"}) << ended.join(u',').toStdString();
    corvat->setLatency(0);
    FieldWrites::end();
}

// A refused piece or save is shown, the slots are read again, and a profile
// being loaded stays in the list.
TEST_F(CorvatProfilePageTest, AFailedWriteIsShownAndTheSlotsAreReadAgain)
{
    CorvatCacheManager::shared().addOrUpdateConfig(profile("Stored", 40));
    open();
    const QByteArray before = corvat->block();
    const int pieces = (kBlock + 44) / 45;
    struct Case {
        const char *what;
        std::function<void(EmulatedCorvat &)> fault;
        bool readsBack; // the controller answers the read that follows
    };
    const QList<Case> cases = {
        {"a piece refused", [](EmulatedCorvat &c) { c.setErrorAnswer(10); }, true},
        {"the save refused", [pieces](EmulatedCorvat &c) { c.setErrorAnswer(pieces + 1); }, true},
        {"the controller falls silent", [](EmulatedCorvat &c) { c.setAnswerLimit(5); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        corvat->resetAnswerCount();
        c.fault(*corvat);
        toasts.clear();
        int reads = 0;
        const auto conn = QObject::connect(page.get(), &CorvatConfigVC::slotsRead, &context, [&] { ++reads; });
        const int saves = corvat->saveCount();
        chooseStored(0, L("加载到配置2"));
        settle();
        QObject::disconnect(conn);
        corvat->setErrorAnswer(-1);
        corvat->setAnswerLimit(-1);
        EXPECT_EQ(corvat->block(), before);
        EXPECT_EQ(corvat->saveCount(), saves);
        // The loaded profile is still stored; the slot's own was kept too.
        EXPECT_EQ(storedNames(), (QStringList{"Stored", "Drive"}));
        EXPECT_EQ(reads, c.readsBack ? 1 : 0);
        ASSERT_FALSE(toasts.isEmpty());
        EXPECT_TRUE(toasts.first().startsWith(L("写入配置失败"))) << toasts.first().toStdString();
        // The read back's failure does not take the write's place.
        EXPECT_EQ(toasts.size(), 1);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_FALSE(page->isWriting());
        if (!c.readsBack) {
            page->readConfig();
            settle();
        }
        EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Arena"}));
        CorvatCacheManager::shared().removeConfig(profile("Drive"));
        page->refreshStoredList();
    }
    chooseStored(0, L("加载到配置2"));
    settle();
    EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Stored", "Arena"}));
    EXPECT_EQ(storedNames(), QStringList{"Drive"});
}

// The ways a read fails are the shared cases' rows (readFaults()).
INSTANTIATE_TYPED_TEST_SUITE_P(Corvat, ControllerSlotRowsPageCases, CorvatProfileTraits);
INSTANTIATE_TYPED_TEST_SUITE_P(Corvat, ControllerHeldSlotsCases, CorvatProfileTraits);

TEST_F(CorvatProfilePageTest, ABlockThatDoesNotParseLeavesTheRows)
{
    // A block that does not parse leaves the rows as they were.
    corvat->setAnswerLimit(-1);
    corvat->setErrorAnswer(-1);
    corvat->setShortAnswer(-1, 0);
    page = std::make_unique<CorvatConfigVC>();
    open();
    ASSERT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Arena"}));
    toasts.clear();
    QSignalSpy unparsable(page.get(), &CorvatConfigVC::readFailed);
    page->handleConfigRead(QByteArray(100, '\0'));
    EXPECT_EQ(unparsable.size(), 1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first().endsWith(L("配置数据无法解析"))) << toasts.first().toStdString();
    EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Arena"}));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// Without a controller nothing is sent.
INSTANTIATE_TYPED_TEST_SUITE_P(Corvat, ControllerProfilePageCases, CorvatProfileTraits);

TEST_F(CorvatProfilePageTest, TheMenusAndTheEmptySlot)
{
    auto model = CorvatModel::fromBytes(EmulatedCorvat::defaultBlock());
    model->flag[0] = 0;
    corvat->setBlock(*model->toBytes());
    for (const QString &language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        Localizer::instance()->setLanguage(language);
        page.reset();
        open();
        page->showCurrentMenu(2);
        const QStringList titles = [&] {
            QStringList t;
            for (const auto &item : page->popTb->datas)
                t << item.first;
            return t;
        }();
        EXPECT_EQ(titles, (QStringList{L("移动到配置") + "1", L("移动到配置") + "2", L("重命名"), L("复制"),
                                       L("移除"), L("删除")}));
        EXPECT_EQ(page->popTb->datas.at(1).second, "PlatFormSetting2_Enter");
        EXPECT_EQ(page->popTb->geometry().top(), page->currentTbView->geometry().top() + 104);
        EXPECT_EQ(page->popTb->geometry().left(), page->configTbView->geometry().right() + 1 + 5);
        page->showListMenu(0);
        for (int n = 1; n <= 3; ++n) {
            const QString title = page->popTb->datas.at(n - 1).first;
            EXPECT_TRUE(title.startsWith(L("加载到配置")));
            EXPECT_EQ(CorvatConfigVC::slotNumberOf(title), n);
        }
        EXPECT_EQ(page->popTb->datas.size(), 6);
        EXPECT_FALSE(CorvatConfigVC::slotNumberOf(L("重命名")));
        EXPECT_NE(L("确定删除？"), language == "en" ? QStringLiteral("确定删除？") : QString());
        // The empty slot: named in the language in use, no click, no menu.
        EXPECT_EQ(page->currentTbView->rowName(0), emptyProfileWord());
        int clicks = 0;
        page->currentTbView->clickHandle = [&clicks](int, int, QPointF, float) { ++clicks; };
        page->currentTbView->nameCell(0)->clickHandle();
        page->currentTbView->moreCell(0)->clickHandle();
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(page->currentTbView->moreCell(0)->canClick);
        EXPECT_TRUE(page->currentTbView->moreCell(1)->canClick);
        EXPECT_EQ(page->createBtn->textField->font().pixelSize(), 18);
    }
    // A language change renames the empty slot.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    settle();
    EXPECT_EQ(page->currentRows.first().fileName.text(), QStringLiteral("空"));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

TEST_F(CorvatProfilePageTest, StoredProfilesAreCreatedCopiedRenamedAndDeletedOnTheComputer)
{
    CorvatCacheManager::shared().addOrUpdateConfig(profile("First"));
    CorvatCacheManager::shared().addOrUpdateConfig(profile("ABCDEFGHIJKLMN"));
    open();
    corvat->clearRequests();

    // Creating is a shared case (ANewProfileIsStoredOnTheComputerOnly).
    CorvatCacheManager::shared().addOrUpdateConfig(profile("Fresh"));
    page->refreshStoredList();

    // Copies: once, then "already exists"; over 16 units refused.
    const QString copyName = QStringLiteral("Shooter") + L("副本");
    chooseCurrent(0, L("复制"));
    EXPECT_EQ(storedNames().last(), copyName);
    chooseCurrent(0, L("复制"));
    EXPECT_EQ(toasts, QStringList{L("已经存在")});
    toasts.clear();
    chooseStored(1, L("复制"));
    EXPECT_EQ(toasts, QStringList{L("文件名过长")});
    EXPECT_EQ(storedNames().size(), 4);

    // Renaming moves the profile to the end; the dialog hides the page.
    chooseStored(0, L("重命名"));
    ASSERT_EQ(page->newConfigView->parent(), page.get());
    EXPECT_TRUE(page->currentTbView->isHidden());
    EXPECT_EQ(page->newConfigView->inputTf->text(), "First");
    page->newConfigView->inputTf->setText(QStringLiteral("Renamed"));
    page->newConfigView->finish();
    settle();
    EXPECT_FALSE(page->currentTbView->isHidden());
    EXPECT_EQ(storedNames(), (QStringList{"ABCDEFGHIJKLMN", "Fresh", copyName, "Renamed"}));

    // Delete: cancelled, then confirmed.
    chooseStored(0, L("删除"));
    answerDelete(false);
    EXPECT_EQ(storedNames().size(), 4);
    chooseStored(0, L("删除"));
    answerDelete(true);
    EXPECT_EQ(storedNames(), (QStringList{"Fresh", copyName, "Renamed"}));
    EXPECT_EQ(listNames(), storedNames());
    // None of it reached the controller.
    EXPECT_TRUE(corvat->requests().isEmpty());

    // Escape closes the menu and cancels the dialog.
    page->showCurrentMenu(0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &esc);
    EXPECT_FALSE(page->popTb->isVisible());
    page->showCreateDialog();
    QApplication::sendEvent(page.get(), &esc);
    EXPECT_EQ(page->newConfigView->parent(), nullptr);
}

// Stored profiles live in one settings entry: a new store instance reads
// them back in order, and an entry that does not decode is set aside.
TEST_F(CorvatProfilePageTest, StoredProfilesSurviveARestartAndACorruptEntryIsSetAside)
{
    CorvatCacheManager::shared().addOrUpdateConfig(profile("One", 1));
    CorvatCacheManager::shared().addOrUpdateConfig(profile("Two", 2));
    CorvatCacheManager::shared().addOrUpdateConfig(profile("One", 3));
    const ProfileStore<CorvatSlotModel> restarted(QStringLiteral("CorvatCacheManager_"), ProfileKeying::AllModes);
    EXPECT_EQ(restarted.key(GamepadMode::xinputMode), "CorvatCacheManager_AllConfigs");
    const auto back = restarted.configs(GamepadMode::dinputMode);
    ASSERT_EQ(namesOf(back), (QStringList{"One", "Two"}));
    EXPECT_EQ(back.first(), profile("One", 3));

    const QByteArray corrupt("[{\"fileName\": 7}]");
    Settings::open()->setValue(QStringLiteral("CorvatCacheManager_AllConfigs"), corrupt);
    QSignalSpy setAside(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
    open();
    EXPECT_TRUE(page->storedRows.isEmpty());
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_EQ(Settings::open()->value(setAside.first().at(1).toString()).toByteArray(), corrupt);
    // The page still works: a new stored profile starts a fresh list.
    chooseCurrent(0, L("复制"));
    EXPECT_EQ(listNames(), QStringList{QStringLiteral("Shooter") + L("副本")});
    EXPECT_EQ(Settings::open()->value(setAside.first().at(1).toString()).toByteArray(), corrupt);
}

TEST_F(CorvatProfilePageTest, TheFunctionPageEditsTheRowItWasOpenedOn)
{
    CorvatFunctionVC::registerPage();
    for (int i = 0; i < 8; ++i)
        CorvatCacheManager::shared().addOrUpdateConfig(profile(QStringLiteral("P%1").arg(i), 40));
    open();
    const QByteArray read = corvat->block();
    corvat->clearRequests();

    // The third stored row: slot 3; the eighth: slot 1.
    page->listRowClicked(true, 2);
    EXPECT_EQ(GamepadManager::shared().currentSlot, ConfigSlotState::configSlot3);
    page->listRowClicked(true, 7);
    EXPECT_EQ(GamepadManager::shared().currentSlot, ConfigSlotState::configSlot1);
    // Opened twice in a row: only the last page is shown, over one cover.
    // (The page's live-input poll never idles: time moves on only as far
    // as the opening needs.)
    page->listRowClicked(true, 4);
    openChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChildren<CorvatFunctionVC *>().size(), 1);
    ASSERT_NE(page->overlayView, nullptr);
    const char *cover = page->overlayView->metaObject()->className();
    int covers = 0;
    for (QObject *o : page->children())
        covers += qstrcmp(o->metaObject()->className(), cover) == 0 ? 1 : 0;
    EXPECT_EQ(covers, 1);
    auto *child = qobject_cast<CorvatFunctionVC *>(page->currentChildViewController.data());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->currentRow, 4);
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(CorvatConfigData::shared().currentCorvatConfig, profile("P4", 40));
    CorvatConfigData::shared().currentCorvatConfig.joystick.range[0].startValue = 60;
    child->dismiss();
    settle();
    EXPECT_EQ(page->currentChildViewController, nullptr);
    EXPECT_EQ(page->overlayView, nullptr);
    // Kept in the store, not only on screen; the slots are untouched.
    EXPECT_EQ(CorvatCacheManager::shared().keyboardMappingInfos().at(4).joystick.range[0].startValue, 60);
    EXPECT_EQ(page->storedRows.at(4).joystick.range[0].startValue, 60);
    EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Drive", "Arena"}));

    // A slot: the edited record goes back into its row.
    page->currentRowClicked(true, 1);
    openChild();
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(GamepadManager::shared().currentSlot, ConfigSlotState::configSlot2);
    ASSERT_NE(page->currentChildViewController, nullptr);
    CorvatConfigData::shared().currentCorvatConfig.fileName = ConfigFileName::fromText("Edited");
    page->currentChildViewController->dismiss();
    settle();
    EXPECT_EQ(slotNames(), (QStringList{"Shooter", "Edited", "Arena"}));
    EXPECT_EQ(page->currentChildViewController, nullptr);
    // The function page's saves wrote nothing new: the slots are as read.
    EXPECT_EQ(corvat->block(), read);
}

} // namespace

namespace {

// Changes made while a write runs are written once it has ended (the rows
// as they are then), and every loaded profile leaves the list once saved.
TEST_F(CorvatProfilePageTest, ChangesDuringAWriteAreWrittenAfterIt)
{
    CorvatCacheManager::shared().addOrUpdateConfig(profile("One", 40));
    CorvatCacheManager::shared().addOrUpdateConfig(profile("Two", 50));
    open();
    const QByteArray read = corvat->block();
    const int saves = corvat->saveCount();
    chooseStored(0, L("加载到配置1"));
    EXPECT_TRUE(page->isWriting());
    chooseStored(1, L("加载到配置2"));
    settle();
    EXPECT_FALSE(page->isWriting());
    EXPECT_EQ(slotNames(), (QStringList{"One", "Two", "Arena"}));
    EXPECT_EQ(corvat->saveCount(), saves + 2);
    EXPECT_EQ(corvat->block(), blockOf(page->currentRows, read));
    EXPECT_EQ(storedNames(), (QStringList{"Shooter", "Drive"}));
    EXPECT_EQ(listNames(), storedNames());
}

} // namespace
