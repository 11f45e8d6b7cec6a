#pragma once

#include "support/ControllerProfileFixture.h"
#include "support/RefusedControlChecks.h"

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedConfigController.h"
#include "device/GamepadManager.h"
#include "gamepad/ControllerWriteSession.h"
#include "kit/PageFactory.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>

#include <functional>

// Behaviour every controller profile page shares, checked once for each model
// that instantiates the suite with its traits:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Model, ControllerProfilePageCases, ModelTraits);
template <typename Traits>
class ControllerProfilePageCases : public ControllerProfilePageFixture<Traits>
{
};

TYPED_TEST_SUITE_P(ControllerProfilePageCases);

TYPED_TEST_P(ControllerProfilePageCases, NoControllerShowsAMessageAndSendsNothing)
{
    this->hub->connectedGamepadDevice.reset();
    this->open();
    EXPECT_TRUE(this->device->requests().isEmpty());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    ASSERT_EQ(this->toasts.size(), 1);
    EXPECT_TRUE(this->page->currentTbView->datas.isEmpty());
}

// The key-report switch the page sends as it appears is one of the
// controller's requests: shown while another write of the controller is
// out, the page switches once that write has ended, and its read follows.
TYPED_TEST_P(ControllerProfilePageCases, TheKeyReportSwitchWaitsForAWriteOut)
{
    constexpr quint16 kKeyReports = 0x07;
    QObject other;
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
    line->hold(&other, [] {});
    ASSERT_EQ(line->holder(), &other);
    const qsizetype before = this->commands().size();
    this->open();
    EXPECT_TRUE(this->commands().mid(before).isEmpty()) << "nothing goes while the write is out";
    line->letGo(&other);
    this->settle();
    const QList<quint16> sent = this->commands().mid(before);
    ASSERT_GT(sent.size(), 1);
    EXPECT_EQ(sent.first(), kKeyReports) << "the switch goes first, the read after it";
    EXPECT_FALSE(this->page->isReading());
    EXPECT_FALSE(this->page->currentRows.isEmpty());
}

REGISTER_TYPED_TEST_SUITE_P(ControllerProfilePageCases, NoControllerShowsAMessageAndSendsNothing,
                            TheKeyReportSwitchWaitsForAWriteOut);

// Behaviour every page on the shared slot-rows page (ControllerSlotRowsPage)
// shows the same way, checked once for each model that instantiates the suite:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Model, ControllerSlotRowsPageCases, ModelTraits);
// Beyond the rig's traits (ControllerProfileFixture.h) a model's traits give:
//
//   using Record = XSlotModel;                          // the slot record
//   static constexpr int blockSize = ...;               // the block's bytes
//   static constexpr bool confirmsDeletes = ...;        // "确定删除？" first
//   static constexpr bool setsPlatformAfterRead = ...;  // 0x14 only after a good read
//   static constexpr bool newProfileTagsKeyMap = ...;   // a created profile's key map is tagged
//   static QStringList heldNames();                     // the emulator's three slots
//   static Record profile(const QString &name, quint8 stickStart = 17);
//   static void keep(const Record &);                   // into the page's list
//   static QList<Record> stored();                      // the page's list as stored
//   static QByteArray blockOf(const QList<Record> &rows, const QByteArray &read);
//   static QList<ReadFault<Emulator>> readFaults();     // ways a read fails
//   static void clearFaults(Emulator &);

template <typename Emulator>
struct ReadFault {
    const char *what;
    std::function<void(Emulator &)> fault;
    bool closes = false; // an error answer closes the page
};

template <typename Traits>
class ControllerSlotRowsPageCases : public ControllerProfilePageFixture<Traits>
{
protected:
    using Record = typename Traits::Record;
    using Action = ControllerSlotsPage::MenuAction;

    static QStringList namesOf(const QList<Record> &rows)
    {
        QStringList out;
        for (const Record &r : rows)
            out << r.fileName.text();
        return out;
    }
    QStringList slotNames() const { return namesOf(this->page->currentRows); }
    QStringList listNames() const { return namesOf(this->page->storedRows); }
    static QStringList storedNames() { return namesOf(Traits::stored()); }
    static QStringList tableNames(GamepadConfigTableView *t)
    {
        QStringList out;
        for (int i = 0; i < t->numberOfRows(); ++i)
            out << t->rowName(i);
        return out;
    }

    // Picks a menu entry by what it does (and the slot it names).
    int entryIndex(Action action, int slot) const
    {
        const auto &menu = this->page->shownMenu();
        for (int i = 0; i < menu.size(); ++i)
            if (menu[i].action == action && menu[i].slot == slot)
                return i;
        return -1;
    }
    void slotMenu(int row, Action action, int slot = -1)
    {
        this->page->showCurrentMenu(row);
        const int i = entryIndex(action, slot);
        ASSERT_GE(i, 0);
        this->page->handleCurrentMenu(i);
    }
    void listMenu(int row, Action action, int slot = -1)
    {
        this->page->showListMenu(row);
        const int i = entryIndex(action, slot);
        ASSERT_GE(i, 0);
        this->page->handleListMenu(row, i);
    }
    // Answers the delete confirmation, where the model asks for one.
    void answerDelete(bool confirm)
    {
        if (!Traits::confirmsDeletes)
            return;
        auto *alert = this->page->template findChild<KCustomAlertView *>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->showlabel->text(), L("确定删除？"));
        confirm ? alert->confirmAction() : alert->cancelAction();
        this->settle();
    }
};

TYPED_TEST_SUITE_P(ControllerSlotRowsPageCases);

// After every change to a slot the controller holds exactly the three rows,
// written in 45-byte pieces with their CRCs, then one save.
TYPED_TEST_P(ControllerSlotRowsPageCases, EverySlotChangeWritesTheThreeRowsThenOneSave)
{
    using Action = ControllerSlotsPage::MenuAction;
    constexpr int kBlock = TypeParam::blockSize;
    TypeParam::keep(TypeParam::profile("Stored", 40));
    TypeParam::keep(TypeParam::profile("Second", 50));
    this->open();
    auto *device = this->device;
    const QByteArray read = device->block();
    const QString empty = emptyProfileWord();
    const QStringList held = TypeParam::heldNames();
    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList slotsAfter;
        QStringList stored;
    };
    const QList<Step> steps = {
        {"move slot 2 onto slot 1 (its profile is kept in the list)", [this] { this->slotMenu(1, Action::Move, 0); },
         {held[1], empty, held[2]}, {"Stored", "Second", held[0]}},
        {"rename slot 3",
         [this] {
             this->page->currentConfigIndex = 2;
             this->page->handleCurrentRename("Duel", this->page->currentRows.at(2));
         },
         {held[1], empty, "Duel"}, {"Stored", "Second", held[0]}},
        {"load a stored profile into the empty slot 2", [this] { this->listMenu(0, Action::Load, 1); },
         {held[1], "Stored", "Duel"}, {"Second", held[0]}},
        {"load into an occupied slot: a swap", [this] { this->listMenu(1, Action::Load, 0); },
         {held[0], "Stored", "Duel"}, {"Second", held[1]}},
        {"remove slot 3 into the list", [this] { this->slotMenu(2, Action::Remove); }, {held[0], "Stored", empty},
         {"Second", held[1], "Duel"}},
        {"delete slot 1, confirmed",
         [this] {
             this->slotMenu(0, Action::Delete);
             this->answerDelete(true);
         },
         {empty, "Stored", empty}, {"Second", held[1], "Duel"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const int saves = device->saveCount();
        device->clearRequests();
        s.act();
        this->settle();
        EXPECT_EQ(this->slotNames(), s.slotsAfter);
        EXPECT_EQ(this->storedNames(), s.stored);
        EXPECT_EQ(this->listNames(), s.stored);
        EXPECT_EQ(this->tableNames(this->page->configTbView), s.stored);
        EXPECT_EQ(device->saveCount(), saves + 1);
        EXPECT_EQ(device->block(), TypeParam::blockOf(this->page->currentRows, read));
        const auto requests = device->requests();
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.last().cmd, 6);
        int written = 0;
        for (const auto &r : requests) {
            if (r.cmd != 1)
                continue;
            EXPECT_TRUE(r.crcOk);
            EXPECT_LE(r.len, 45);
            EXPECT_EQ(r.len, qMin(45, kBlock - written));
            EXPECT_EQ(r.cmdParams, 0);
            EXPECT_EQ(r.totalLen, quint32(kBlock));
            EXPECT_EQ(r.offset, quint32(written));
            written += r.len;
        }
        EXPECT_EQ(written, kBlock);
    }
    // The loaded slot carries the configured key map; the block reads back
    // as the rows.
    EXPECT_EQ(this->page->currentRows.at(1).mapKey.flag, recordTag);
    this->page->readConfig();
    this->settle();
    EXPECT_EQ(this->slotNames(), (QStringList{empty, "Stored", empty}));
    EXPECT_EQ(this->page->currentRows.at(1).mapKey.flag, recordTag);
    EXPECT_EQ(this->page->currentRows.at(1).joystick.range[0].startValue, 40);
}

// Every way a read fails ends it once: the overlay down, one message, no
// rows; only an error answer of a controller that asks for it closes the page.
TYPED_TEST_P(ControllerSlotRowsPageCases, AFailedReadUncoversThePageWithAMessage)
{
    using Page = typename TypeParam::Page;
    for (const auto &c : TypeParam::readFaults()) {
        SCOPED_TRACE(c.what);
        TypeParam::clearFaults(*this->device);
        this->device->resetAnswerCount();
        c.fault(*this->device);
        this->toasts.clear();
        this->dismissed = 0;
        int failures = 0;
        this->page = std::make_unique<Page>();
        QObject::connect(this->page.get(), &Page::readFailed, &this->context, [&failures] { ++failures; });
        this->open();
        EXPECT_EQ(failures, 1);
        EXPECT_FALSE(this->page->isReading());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        ASSERT_EQ(this->toasts.size(), 1);
        EXPECT_EQ(this->dismissed, c.closes ? 1 : 0);
        if (c.closes)
            EXPECT_EQ(this->toasts.first(), L("读取配置失败,请升级最新固件"));
        else
            EXPECT_TRUE(this->toasts.first().startsWith(L("读取配置失败"))) << this->toasts.first().toStdString();
        EXPECT_TRUE(this->page->currentRows.isEmpty());
        EXPECT_TRUE(this->page->currentTbView->datas.isEmpty());
        if (TypeParam::setsPlatformAfterRead)
            EXPECT_FALSE(this->commands().contains(0x14));
    }
    TypeParam::clearFaults(*this->device);
}

// A profile created in the naming dialog (which refuses the names shown) is
// stored, tagged, at the end of the list; the controller hears nothing.
TYPED_TEST_P(ControllerSlotRowsPageCases, ANewProfileIsStoredOnTheComputerOnly)
{
    TypeParam::keep(TypeParam::profile("First"));
    TypeParam::keep(TypeParam::profile("Second"));
    this->open();
    this->device->clearRequests();
    auto *dialog = this->page->newConfigView;
    this->page->showCreateDialog();
    ASSERT_EQ(dialog->parent(), this->page.get());
    EXPECT_TRUE(dialog->names.contains(TypeParam::heldNames().first()));
    EXPECT_TRUE(dialog->names.contains("First"));
    EXPECT_TRUE(dialog->names.contains("Second"));
    dialog->inputTf->setText(QStringLiteral("Fresh"));
    dialog->finish();
    this->settle();
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_EQ(this->storedNames(), (QStringList{"First", "Second", "Fresh"}));
    EXPECT_EQ(this->listNames(), this->storedNames());
    const auto fresh = TypeParam::stored().last();
    EXPECT_EQ(fresh.flag, recordTag);
    if (TypeParam::newProfileTagsKeyMap)
        EXPECT_EQ(fresh.mapKey.flag, recordTag);
    EXPECT_TRUE(this->device->requests().isEmpty());
}

// Every slot change the controller refuses: the slots show again what the
// controller holds, its block stays, the failure is told once and no
// profile of the list is lost.
TYPED_TEST_P(ControllerSlotRowsPageCases, EveryRefusedSlotChangeShowsWhatTheControllerHoldsAndTellsIt)
{
    using Action = ControllerSlotsPage::MenuAction;
    using Page = typename TypeParam::Page;
    using Control = RefusedControls::ControlOn<Page, int>;
    TypeParam::keep(TypeParam::profile("Stored", 40));
    this->open();
    // An empty slot to load into.
    this->slotMenu(2, Action::Remove);
    this->settle();
    const QStringList stored = this->storedNames();
    ASSERT_TRUE(stored.contains("Stored"));

    RefusedControls::RigOn<Page, int> rig;
    rig.open = [this](int) -> Page * {
        this->page->readConfig();
        this->settle();
        return this->page.get();
    };
    rig.refuseNextWrite = [this](int lateMs) {
        this->device->clearFaults();
        this->device->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    rig.refusalMet = [this] { return this->device->requestFaultsLeft(1) == 0; };
    rig.settle = [this] { this->settle(); };
    rig.deviceState = [this] { return this->device->block(); };
    rig.toasts = &this->toasts;
    const auto shown = [this](Page *) {
        return this->slotNames().join(QLatin1Char(',')) + QLatin1Char('|')
            + this->tableNames(this->page->currentTbView).join(QLatin1Char(','));
    };
    const QList<Control> controls = {
        {"move slot 2 onto slot 1", 0, [this](Page *) { this->slotMenu(1, Action::Move, 0); }, shown},
        {"move slot 1 onto the empty slot 3", 0, [this](Page *) { this->slotMenu(0, Action::Move, 2); }, shown},
        {"rename slot 1", 0,
         [this](Page *p) {
             p->currentConfigIndex = 0;
             p->handleCurrentRename("Duel", p->currentRows.at(0));
         },
         shown},
        {"load a stored profile into the empty slot 3", 0,
         [this](Page *) { this->listMenu(int(this->listNames().indexOf("Stored")), Action::Load, 2); }, shown},
        {"load a stored profile into an occupied slot", 0,
         [this](Page *) { this->listMenu(int(this->listNames().indexOf("Stored")), Action::Load, 0); }, shown},
        {"remove slot 2 into the list", 0, [this](Page *) { this->slotMenu(1, Action::Remove); }, shown},
        {"delete slot 1, confirmed", 0,
         [this](Page *p) {
             this->slotMenu(0, Action::Delete);
             if (!TypeParam::confirmsDeletes)
                 return;
             auto *alert = p->template findChild<KCustomAlertView *>();
             ASSERT_NE(alert, nullptr);
             alert->confirmAction();
         },
         shown},
    };
    for (const Control &c : controls) {
        RefusedControls::check(QList<Control>{c}, rig);
        // A refused change keeps every profile of the list (a slot's
        // backup may join them).
        for (const QString &name : stored)
            EXPECT_TRUE(this->storedNames().contains(name)) << c.name << ": " << name.toStdString();
    }
}

// A slot change still waiting for its turn (another write of the
// controller holds its line) when the page goes: it is sent once that write
// has ended, as the rows stood when the page went, and only a refusal is
// told, once, on the page shown.
TYPED_TEST_P(ControllerSlotRowsPageCases, ASlotChangeWaitingForItsTurnOutlivesThePage)
{
    using Action = ControllerSlotsPage::MenuAction;
    using Record = typename TypeParam::Record;
    struct Case {
        const char *what;
        bool refused;
    };
    for (const Case &c : {Case{"answered", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.what);
        this->page.reset();
        this->open();
        const QByteArray before = this->device->block();
        const int saves = this->device->saveCount();
        // Another write of the controller is out.
        QObject other;
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
        line->hold(&other, [] {});
        ASSERT_EQ(line->holder(), &other);
        this->slotMenu(1, Action::Move, 0);
        const QList<Record> rows = this->page->currentRows;
        this->settle();
        EXPECT_EQ(this->device->block(), before) << "the change waits for the write out";
        if (c.refused)
            this->device->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, 0);
        this->toasts.clear();
        this->page.reset();
        line->letGo(&other);
        this->settle();
        if (c.refused) {
            EXPECT_EQ(this->device->block(), before);
            EXPECT_EQ(this->device->saveCount(), saves);
            ASSERT_EQ(this->toasts.size(), 1);
            EXPECT_TRUE(this->toasts.first().startsWith(L("写入配置失败"))) << this->toasts.first().toStdString();
        } else {
            EXPECT_EQ(this->device->block(), TypeParam::blockOf(rows, before));
            EXPECT_EQ(this->device->saveCount(), saves + 1);
            EXPECT_TRUE(this->toasts.isEmpty()) << this->toasts.join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_FALSE(line->holder()) << "the line is free again";
        this->device->clearFaults();
    }
}

REGISTER_TYPED_TEST_SUITE_P(ControllerSlotRowsPageCases, EverySlotChangeWritesTheThreeRowsThenOneSave,
                            AFailedReadUncoversThePageWithAMessage, ANewProfileIsStoredOnTheComputerOnly,
                            EveryRefusedSlotChangeShowsWhatTheControllerHoldsAndTellsIt,
                            ASlotChangeWaitingForItsTurnOutlivesThePage);
// Programs of models whose page is not on the shared slot-rows page include
// this header without instantiating these cases.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ControllerSlotRowsPageCases);

// What every page on the shared slot-rows page knows of its controller,
// checked once for each model that instantiates the suite:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Model, ControllerHeldSlotsCases, ModelTraits);
// Beyond ControllerSlotRowsPageCases' traits (Record, confirmsDeletes,
// heldNames(), profile(), keep(), stored()) a model's traits give:
//
//   static constexpr int shownSlots = ...;           // slot rows on the page
//   static constexpr bool refusedReadCloses = ...;   // an error answer closes the page
//   static QList<SecondController> seconds();        // controllers put beside it
template <typename Traits>
class ControllerHeldSlotsCases : public ControllerSlotRowsPageCases<Traits>
{
protected:
    using Emulator = typename Traits::Emulator;

    // The page made anew over a store holding "Stored" only and the
    // controller holding its first block again; its first read answered.
    void fresh()
    {
        this->page.reset();
        if (m_firstBlock.isEmpty())
            m_firstBlock = this->device->block();
        this->device->setBlock(m_firstBlock);
        this->clearStore();
        Traits::keep(Traits::profile("Stored", 40));
        this->device->clearFaults();
        this->open();
        this->toasts.clear();
    }
    // The requests that change what the controller holds: block pieces, the
    // save, the macro erase and steps, the slot select.
    int writesSeen() const
    {
        int n = 0;
        for (const auto &r : this->device->requests())
            n += (r.cmd == 0x01 || r.cmd == 0x06 || r.cmd == 0x15 || r.cmd == 0x0103 || r.cmd == 0x0104) ? 1 : 0;
        return n;
    }
    QString shownSlots() const
    {
        return this->slotNames().join(QLatin1Char(',')) + QLatin1Char('|')
            + this->tableNames(this->page->currentTbView).join(QLatin1Char(','));
    }
    // Names a profile in the naming dialog the page has open.
    void nameInDialog(const QString &name)
    {
        CreateNewConfigView *dialog = this->page->newConfigView;
        ASSERT_EQ(dialog->parent(), this->page.get()) << "the naming dialog is open";
        dialog->inputTf->setText(name);
        dialog->finish();
    }
    // Pixels of `area` of the page's grab that are not its black background.
    int drawnIn(const QRect &area)
    {
        const QImage shot = this->page->grab().toImage();
        int drawn = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.rect().contains(x, y) && QColor(shot.pixel(x, y)).lightness() > 40)
                    ++drawn;
        return drawn;
    }

    QByteArray m_firstBlock;

    struct SlotChange {
        const char *what;
        // Whether it is written to the controller.
        bool writes;
        std::function<void()> act;
        // A name it adds to the stored list.
        QString stores = {};
    };
    QList<SlotChange> slotChanges()
    {
        using Action = ControllerSlotsPage::MenuAction;
        return {
            {"delete slot 1", true,
             [this] {
                 this->slotMenu(0, Action::Delete);
                 this->answerDelete(true);
             }},
            {"rename slot 1", true,
             [this] {
                 this->slotMenu(0, Action::Rename);
                 this->nameInDialog(QStringLiteral("Duel"));
             }},
            {"use a stored profile in slot 1", true,
             [this] { this->listMenu(int(this->listNames().indexOf("Stored")), Action::Load, 0); }},
            {"copy slot 1", false, [this] { this->slotMenu(0, Action::Copy); },
             Traits::heldNames().first() + L(QStringLiteral("副本"))},
            {"create a profile", false,
             [this] {
                 this->page->showCreateDialog();
                 this->nameInDialog(QStringLiteral("Fresh"));
             },
             QStringLiteral("Fresh")},
        };
    }
};

TYPED_TEST_SUITE_P(ControllerHeldSlotsCases);

// A change the controller refuses leaves the rows as the controller holds
// them: as read back, or, when the read back is refused too, as they were
// before the change; only the refusal is told, and the page still knows
// what the controller holds.
TYPED_TEST_P(ControllerHeldSlotsCases, ARefusedChangeShowsWhatTheControllerHolds)
{
    struct Refusal {
        const char *what;
        int refused; // requests refused from the change on
    };
    for (const Refusal refusal : {Refusal{"refused", 1}, Refusal{"refused, and the read back too", 3}}) {
        for (const auto &change : this->slotChanges()) {
            SCOPED_TRACE(std::string(change.what) + ", " + refusal.what);
            this->fresh();
            const QString shown = this->shownSlots();
            const QByteArray held = this->device->block();
            const QStringList stored = this->storedNames();
            this->device->failRequests(EmulatedDevice::anyKind, refusal.refused, EmulatedDevice::RequestFault::Refuse);
            change.act();
            this->settle();
            this->device->clearFaults();
            EXPECT_EQ(this->shownSlots().toStdString(), shown.toStdString());
            EXPECT_EQ(this->device->block(), held) << "the controller is left as it was";
            for (const QString &name : stored)
                EXPECT_TRUE(this->storedNames().contains(name)) << name.toStdString();
            if (!change.stores.isEmpty())
                EXPECT_TRUE(this->storedNames().contains(change.stores)) << change.stores.toStdString();
            if (change.writes) {
                EXPECT_EQ(this->toasts.size(), 1) << this->toasts.join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(!this->toasts.isEmpty() && this->toasts.first().startsWith(L("写入配置失败")))
                    << "the refusal is told";
            } else {
                EXPECT_TRUE(this->toasts.isEmpty()) << this->toasts.join(QStringLiteral(" | ")).toStdString();
            }
            EXPECT_TRUE(this->page->knowsHeld());
            EXPECT_FALSE(this->page->readAgainBtn->isVisible());
            EXPECT_EQ(this->dismissed, 0);
        }
    }
}

// A page whose read failed (as it opened, or when shown again) does not
// know what the controller holds: no slot change reaches the controller,
// nothing stored changes and the rows stay as they were; each asked for is
// told, and "重新读取" is offered on the page (by the keyboard too) until a
// read succeeds; then the changes work.
TYPED_TEST_P(ControllerHeldSlotsCases, AfterAFailedReadNothingIsWrittenUntilItIsReadAgain)
{
    using Action = ControllerSlotsPage::MenuAction;
    using Emulator = typename TypeParam::Emulator;
    struct ReadFailure {
        const char *what;
        std::function<void(Emulator &)> fault;
    };
    QList<ReadFailure> failures = {
        {"unanswered",
         [](Emulator &d) { d.failRequests(EmulatedDevice::anyKind, 1000, EmulatedDevice::RequestFault::Silent); }},
    };
    if (!TypeParam::refusedReadCloses)
        failures.append({"refused", [](Emulator &d) {
                             d.failRequests(EmulatedDevice::anyKind, 1000, EmulatedDevice::RequestFault::Refuse);
                         }});
    struct Control {
        const char *what;
        std::function<void()> act;
        // What it acts on: a slot row (else the stored "Stored" row).
        bool onSlot = true;
        int slotsNeeded = 1;
    };
    const QList<Control> controls = {
        {"delete slot 1",
         [this] {
             this->slotMenu(0, Action::Delete);
             this->answerDelete(true);
         }},
        {"rename slot 1",
         [this] {
             this->slotMenu(0, Action::Rename);
             this->nameInDialog(QStringLiteral("Duel"));
         }},
        {"remove slot 1 into the list", [this] { this->slotMenu(0, Action::Remove); }},
        {"move slot 1 to slot 2", [this] { this->slotMenu(0, Action::Move, 1); }, true, 2},
        {"use a stored profile in slot 1",
         [this] { this->listMenu(int(this->listNames().indexOf("Stored")), Action::Load, 0); }, false},
        {"open slot 1's function page", [this] { this->page->currentRowClicked(true, 0); }},
    };
    for (const ReadFailure &failure : failures) {
        for (const bool opening : {true, false}) {
            SCOPED_TRACE(std::string(failure.what) + (opening ? ", as the page opened" : ", when shown again"));
            this->fresh();
            if (opening) {
                this->page.reset();
                failure.fault(*this->device);
                this->open();
            } else {
                this->page->hide();
                this->settle();
                failure.fault(*this->device);
                this->page->show();
                this->settle();
            }
            this->device->clearFaults();
            ASSERT_TRUE(this->page->readHasFailed());
            EXPECT_EQ(this->dismissed, 0);
            KTitleButton *again = this->page->readAgainBtn;
            ASSERT_TRUE(again->isVisible()) << "Read again is offered";
            EXPECT_TRUE(this->page->rect().contains(again->geometry()));
            EXPECT_GT(this->drawnIn(again->geometry()), 100) << "Read again is drawn";
            this->toasts.clear();
            for (const Control &c : controls) {
                // Only what the page shows can be used.
                if (c.onSlot ? this->page->currentRows.isEmpty() : !this->listNames().contains("Stored"))
                    continue;
                if (c.slotsNeeded > TypeParam::shownSlots)
                    continue;
                SCOPED_TRACE(c.what);
                const QString shown = this->shownSlots();
                const QByteArray held = this->device->block();
                const QStringList stored = this->storedNames();
                const int writes = this->writesSeen();
                const qsizetype told = this->toasts.size();
                c.act();
                this->settle();
                EXPECT_EQ(this->writesSeen(), writes) << "nothing is written";
                EXPECT_EQ(this->device->block(), held);
                EXPECT_EQ(this->storedNames(), stored);
                EXPECT_EQ(this->shownSlots().toStdString(), shown.toStdString());
                EXPECT_EQ(this->page->currentChildViewController, nullptr);
                ASSERT_EQ(this->toasts.size() - told, 1);
                EXPECT_EQ(this->toasts.last(), L(ControllerSlotsPage::unreadText()));
            }
            // Read again, from the keyboard.
            again->setFocus(Qt::TabFocusReason);
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(again, &space);
            QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(again, &spaceUp);
            this->settle();
            EXPECT_TRUE(this->page->knowsHeld());
            EXPECT_FALSE(again->isVisible());
            ASSERT_EQ(this->slotNames().size(), TypeParam::shownSlots);
            // Now the controller takes the change.
            const int saves = this->device->saveCount();
            this->slotMenu(0, Action::Delete);
            this->answerDelete(true);
            this->settle();
            EXPECT_EQ(this->device->saveCount(), saves + 1);
            EXPECT_EQ(this->slotNames().first(), emptyProfileWord());
        }
    }
}

// A slot change waiting for its turn (another write of the controller is
// out) while a second controller is connected and its profile page read:
// it goes to its own controller, with the values the slots share as that
// controller holds them (bytes 16-19 of every slot block: the platform and
// the current slot); the second controller is sent nothing.
TYPED_TEST_P(ControllerHeldSlotsCases, AWaitingChangeCarriesOnlyItsOwnControllersValues)
{
    using Action = ControllerSlotsPage::MenuAction;
    const std::shared_ptr<GamepadDevice> first = this->hub->connectedGamepadDevice;
    for (const SecondController &second : TypeParam::seconds()) {
        SCOPED_TRACE(second.emulator);
        this->hub->connectedGamepadDevice = first;
        KDeviceManager::shared().connectedDevice = TypeParam::kind;
        TypeParam::prepare();
        this->fresh();
        const QByteArray held = this->device->block();
        // Another write of this controller is out: the change waits.
        QObject other;
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
        line->hold(&other, [] {});
        this->slotMenu(0, Action::Delete);
        this->answerDelete(true);
        this->settle();
        ASSERT_EQ(this->device->block(), held) << "the change waits for its turn";

        // The second controller: connected, its profile page read.
        std::unique_ptr<EmulatedDevice> made = DeviceEmulators::make(QString::fromLatin1(second.emulator));
        auto *beside = qobject_cast<EmulatedConfigController *>(made.get());
        ASSERT_NE(beside, nullptr);
        if (second.kind == TypeParam::kind) {
            // Another platform and current slot than the first's.
            QByteArray b = held;
            b[16] = char(b.at(16) == 0 ? 1 : 0);
            b[18] = char(b.at(18) == 2 ? 1 : 2);
            beside->setBlock(b);
        }
        this->rig->backend->setMatchingList({{this->device->info().vendorId, this->device->info().productId},
                                             {beside->info().vendorId, beside->info().productId}});
        this->rig->backend->plug(beside);
        this->settle();
        this->hub->connectedGamepadDevice = this->rig->hub.makeGamepadDevice(beside->info());
        KDeviceManager::shared().connectedDevice = second.kind;
        std::unique_ptr<BaseVC> page(PageFactory::create(QString::fromLatin1(second.page)));
        ASSERT_NE(page, nullptr);
        page->resize(1100, 720);
        page->show();
        this->settle();
        this->scheduler.advance(1000);
        this->settle();
        const QByteArray besideHeld = beside->block();
        beside->clearRequests();

        // The write out ends: the change goes.
        line->letGo(&other);
        this->settle();
        EXPECT_NE(this->device->block(), held) << "the change reached its own controller";
        EXPECT_EQ(this->device->block().mid(16, 4).toHex().toStdString(), held.mid(16, 4).toHex().toStdString())
            << "with the values its own controller holds";
        EXPECT_EQ(beside->block(), besideHeld);
        for (const auto &r : beside->requests())
            EXPECT_TRUE(r.cmd != 0x01 && r.cmd != 0x06) << "the second controller was sent " << r.cmd;

        page.reset();
        this->hub->connectedGamepadDevice = first;
        this->rig->backend->unplug(beside);
        this->settle();
        this->page.reset();
    }
    KDeviceManager::shared().connectedDevice = TypeParam::kind;
}

// Each read of the page (as it opens, "重新读取", the read back after a
// refused change) waits for its turn behind another write of the page's
// controller; meanwhile a second controller is plugged and its card put on
// show, on another platform. When the turn comes the read goes to the page's
// controller, every request of it framed with that controller's platform
// (the set-platform step and each block read name it), the page shows that
// controller's slots and knows them, the card shown keeps its own platform,
// and the second controller is sent nothing at all.
TYPED_TEST_P(ControllerHeldSlotsCases, EveryReadGoesToThePagesControllerWhateverCardIsShown)
{
    using Action = ControllerSlotsPage::MenuAction;
    using Fault = EmulatedDevice::RequestFault;
    const std::shared_ptr<GamepadDevice> first = this->hub->connectedGamepadDevice;
    struct Read {
        const char *what;
        // Asks for the read once another write of the controller is out
        // (`holdLine` puts it there): the read waits for it.
        std::function<void(const std::function<void()> &holdLine)> ask;
    };
    const QList<Read> reads = {
        {"the read as the page opens",
         [this](const std::function<void()> &holdLine) {
             this->page.reset();
             holdLine();
             this->open();
         }},
        {"read again after a failed read",
         [this](const std::function<void()> &holdLine) {
             this->page->hide();
             this->settle();
             this->device->failRequests(EmulatedDevice::anyKind, 1000, Fault::Silent);
             this->page->show();
             this->settle();
             this->device->clearFaults();
             ASSERT_TRUE(this->page->readAgainBtn->isVisible());
             holdLine();
             this->page->readAgainBtn->clickHandle();
             this->settle();
         }},
        {"the read back after a refused change",
         [this](const std::function<void()> &holdLine) {
             // Another write asked for as the refusal comes in: the read
             // back, asked then, waits for it.
             QObject once;
             QObject::connect(this->page.get(), &ControllerSlotsPage::writeFinished, &once,
                              [holdLine](bool ok) {
                                  if (!ok)
                                      holdLine();
                              });
             this->device->failRequests(EmulatedDevice::anyKind, 1, Fault::Refuse);
             this->slotMenu(0, Action::Delete);
             this->answerDelete(true);
             this->settle();
         }},
    };
    for (const SecondController &second : TypeParam::seconds()) {
        for (const Read &read : reads) {
            SCOPED_TRACE(std::string(second.emulator) + ": " + read.what);
            this->hub->connectedGamepadDevice = first;
            KDeviceManager::shared().connectedDevice = TypeParam::kind;
            TypeParam::prepare();
            this->fresh();
            // The platform of the page's controller, as its card shows it.
            const GamepadMode own = GamepadManager::shared().currentPlatform;
            std::unique_ptr<EmulatedDevice> made = DeviceEmulators::make(QString::fromLatin1(second.emulator));
            auto *beside = qobject_cast<EmulatedConfigController *>(made.get());
            ASSERT_NE(beside, nullptr);
            this->rig->backend->setMatchingList({{this->device->info().vendorId, this->device->info().productId},
                                                 {beside->info().vendorId, beside->info().productId}});
            this->rig->backend->plug(beside);
            this->settle();
            // Plugged while the first's page is open, the second leaves the
            // first the hub's controller, with its kind and platform.
            EXPECT_EQ(this->hub->connectedGamepadDevice, first) << "the controller plugged took the hub's place";
            EXPECT_EQ(KDeviceManager::shared().connectedDevice, TypeParam::kind);
            EXPECT_EQ(GamepadManager::shared().currentPlatform, own) << "the controller plugged set the platform";
            this->hub->connectedGamepadDevice = first;
            KDeviceManager::shared().connectedDevice = TypeParam::kind;
            GamepadManager::shared().currentPlatform = own;

            QObject other;
            const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(first);
            read.ask([&line, &other] { line->hold(&other, [] {}); });
            this->device->clearFaults();
            ASSERT_EQ(line->holder(), &other) << "the other write is out";
            // The second controller's card on show while the read waits,
            // with its own platform.
            this->hub->connectedGamepadDevice = this->rig->hub.makeGamepadDevice(beside->info());
            KDeviceManager::shared().connectedDevice = second.kind;
            const GamepadMode shownPlatform =
                own == GamepadMode::macMode ? GamepadMode::xMode_w : GamepadMode::macMode;
            GamepadManager::shared().currentPlatform = shownPlatform;
            beside->clearRequests();
            this->device->clearRequests();
            this->toasts.clear();

            line->letGo(&other);
            this->settle();
            EXPECT_TRUE(beside->requests().isEmpty())
                << "the controller on show was sent " << beside->requests().size() << " requests";
            EXPECT_TRUE(std::any_of(this->device->requests().cbegin(), this->device->requests().cend(),
                                    [](const auto &r) { return r.cmd == 0x02; }))
                << "the page's controller was read";
            for (const auto &r : this->device->requests())
                if (r.cmd == 0x02 || r.cmd == 0x14)
                    EXPECT_EQ(r.cmdParams, rawValue(own))
                        << "request " << r.cmd << " framed with another platform than its controller's";
            EXPECT_EQ(GamepadManager::shared().currentPlatform, shownPlatform) << "the card shown keeps its platform";
            EXPECT_TRUE(this->page->knowsHeld());
            EXPECT_FALSE(this->page->readAgainBtn->isVisible());
            EXPECT_EQ(this->slotNames(), TypeParam::heldNames().mid(0, TypeParam::shownSlots));
            EXPECT_TRUE(this->toasts.isEmpty()) << this->toasts.join(QStringLiteral(" | ")).toStdString();

            this->page.reset();
            this->hub->connectedGamepadDevice = first;
            KDeviceManager::shared().connectedDevice = TypeParam::kind;
            this->rig->backend->unplug(beside);
            this->settle();
        }
    }
    KDeviceManager::shared().connectedDevice = TypeParam::kind;
}

REGISTER_TYPED_TEST_SUITE_P(ControllerHeldSlotsCases, ARefusedChangeShowsWhatTheControllerHolds,
                            AfterAFailedReadNothingIsWrittenUntilItIsReadAgain,
                            AWaitingChangeCarriesOnlyItsOwnControllersValues,
                            EveryReadGoesToThePagesControllerWhateverCardIsShown);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ControllerHeldSlotsCases);
