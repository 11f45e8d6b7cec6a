#include "models/gassin/SGassinConfigVC.h"

#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinFunctionVC.h"
#include "models/gassin/SGassinProfileTransfer.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "device/KDeviceManager.h"
#include "gamepad/views/ProfilePageHelpers.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/views/ControllerWrites.h"
#include "kit/Hud.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

// A slot filed with its edits: the macros read from the slot go with the
// edited record.
SGassinSlotModel filedWithSlotMacros(const SGassinSlotModel &stored, const SGassinSlotModel &edited)
{
    SGassinSlotModel filed = edited;
    filed.macros = stored.macros;
    return filed;
}

} // namespace

SGassinConfigVC::SGassinConfigVC(QWidget *parent)
    : ControllerSlotRowsPage({.logName = QStringLiteral("SGassin"),
                              .store = &SGassinCacheManager::shared(),
                              .functionPage = QStringLiteral("SGassinFunctionVC"),
                              .emptySlotsInert = true,
                              .emptyStoredInert = true,
                              .editedRecord = [] { return SGassinConfigData::shared().currentSGassinConfig; },
                              .editedOwner = []() -> EditedSlotOwner & { return SGassinConfigData::shared().currentOwner; },
                              .filedAs = filedWithSlotMacros},
                             parent),
      m_reader(new SGassinConfigManager(this)), m_kind(KDeviceManager::shared().connectedDevice)
{
    setObjectName(QStringLiteral("SGassinConfigVC"));
    refreshUI();
}

SGassinConfigVC::~SGassinConfigVC() = default;

void SGassinConfigVC::registerPages()
{
    PageFactory::registerPage(QStringLiteral("SGassinConfigVC"), [] { return new SGassinConfigVC; });
    SGassinFunctionVC::registerPage();
}

SGassinSlotModel SGassinConfigVC::newProfile(const QString &name, GamepadMode platform)
{
    SGassinSlotModel record = ControllerProfileRows::renamed(SGassinSlotModel::defaultModel(), name);
    record.flag = recordTag;
    if (platform == GamepadMode::switchMode)
        record.trigger = RangeParamsRecord{recordTag, {ActionRange{38, 255}, ActionRange{38, 255}}};
    return record;
}

SGassinSlotModel SGassinConfigVC::newRecord(const QString &name)
{
    return newProfile(name, GamepadManager::shared().currentPlatform);
}

// --- Reading -----------------------------------------------------------------

QList<GamepadCustomCommand> SGassinConfigVC::openSequence(DeviceType kind, GamepadMode &platform)
{
    using C = GamepadCustomCommand;
    QList<C> steps{C::customReadSlotDataCmd};
    if (kind == DeviceType::S_Gassin)
        return steps;
    switch (platform) {
    case GamepadMode::switchMode:
    case GamepadMode::dinputMode:
        steps << C::customReadSlotDataCmd;
        return steps;
    case GamepadMode::xMode_s:
        platform = GamepadMode::switchMode;
        break;
    case GamepadMode::xMode_w:
        platform = GamepadMode::xinputMode;
        break;
    default:
        break;
    }
    // The slot data is asked for again once the platform is set.
    steps << C::customSetConfigPlatformCmd << C::customReadSlotDataCmd;
    return steps;
}

void SGassinConfigVC::readConfig()
{
    // The rows being written are what the controller will hold.
    if (isReading() || isBusy())
        return;
    startRead();
}

ControllerSlotsPage::ReadPlan SGassinConfigVC::readPlan()
{
    // The page's controller's platform, whichever card is shown by then.
    GamepadMode platform = controllerPlatform();
    ReadPlan plan;
    plan.steps = openSequence(m_kind, platform);
    if (platform != controllerPlatform())
        notePlatform(platform);
    plan.readBlock = [this, platform](ChunkedTransfer::ReadCompletion done) {
        m_reader->readConfig(platform, std::move(done));
    };
    plan.cancelBlock = [this] { m_reader->transfer().cancel(); };
    plan.transfer = &m_reader->transfer();
    return plan;
}

std::expected<SGassinModel, QString> SGassinConfigVC::parseBlock(const QByteArray &bytes)
{
    return SGassinConfigManager::parseConfig(bytes);
}

void SGassinConfigVC::blockRead(const SGassinModel &model)
{
    SGassinConfigData::shared().sgassinModel = model;
    notePlatform(model.gamepadMode == 0 ? GamepadMode::switchMode : GamepadMode::xinputMode);
}

// --- Operations --------------------------------------------------------------

SGassinProfileTransfer &SGassinConfigVC::transfer() { return SGassinProfileTransfer::shared(); }

bool SGassinConfigVC::isBusy() const { return SGassinProfileTransfer::shared().isBusy(); }

bool SGassinConfigVC::refuseWhenBusy()
{
    if (!isBusy() && !isReading())
        return false;
    ProfilePage::showToast(L(ChunkedTransfer::busyText()));
    return true;
}

void SGassinConfigVC::slotTaken(int slot, const SGassinSlotModel &source, const SGassinSlotModel &target,
                                std::function<void(const SGassinSlotModel &)> done)
{
    // The slot's macros go with it into the list.
    QPointer<SGassinConfigVC> self(this);
    // A macro tab's binding still out when the function page closed is in
    // the slot's table once it is answered (the edited record holds it).
    const bool pending = editsOut(slot);
    const auto table = [pending, source] {
        const SGassinSlotModel &edited = SGassinConfigData::shared().currentSGassinConfig;
        return pending && edited.fileName.name == source.fileName.name ? edited.recordMacroFun
                                                                       : source.recordMacroFun;
    };
    const auto held = m_slotMacros;
    transfer().readSlotMacros(slot, table, [self, slot, held, target, done](const QJsonArray &macros) {
        debugLog() << QStringLiteral("获取到 %1 个宏").arg(macros.size());
        // What the slot holds, for a load into it whose macros fail.
        held->insert(slot, macros);
        if (self)
            emit self->macrosRead(int(macros.size()));
        SGassinSlotModel stored = target;
        stored.macros = macros;
        done(stored);
    });
}


void SGassinConfigVC::writeLoad(int slot, std::function<void(bool)> done)
{
    QPointer<SGassinConfigVC> self(this);
    // The load is the controller's: it runs to its end when the page goes,
    // the store follows it and a failure is told on the page shown.
    transfer().load(
        currentRows, m_lastRead, slot,
        [self, slot](const QList<RecordMacroContent> &table) {
            if (self)
                self->keepMacroTable(slot, table);
        },
        [self, done, held = m_slotMacros, slot](bool ok, const QString &error) {
            held->remove(slot);
            if (self) {
                if (ok)
                    self->rowsSaved(self->currentRows);
                done(ok);
                self->writeEnded(ok, error, {});
                return;
            }
            done(ok);
            tellFailureWithoutPage(ok, error);
        },
        [held = m_slotMacros, slot] { return held->value(slot); });
}

void SGassinConfigVC::keepMacroTable(int slot, const QList<RecordMacroContent> &records)
{
    if (slot < 0 || slot >= currentRows.size())
        return;
    RecordMacroFunRecord &table = currentRows[slot].recordMacroFun;
    table.flag = recordTag;
    table.totalCnt = quint8(records.size());
    table.record = {};
    for (int i = 0; i < records.size() && i < RecordMacroFunRecord::entryCount; ++i)
        table.record[std::size_t(i)] = records.at(i);
}

// --- Writing -----------------------------------------------------------------

void SGassinConfigVC::writeConfigToController(std::function<void(bool)> done, ProfilePage::SaveLine)
{
    QPointer<SGassinConfigVC> self(this);
    const auto rows = currentRows;
    transfer().writeSlots(currentRows, m_lastRead, true, [self, done, rows](bool ok, const QString &error) {
        if (self) {
            if (ok)
                self->rowsSaved(rows);
            self->writeEnded(ok, error, done);
            return;
        }
        if (done)
            done(ok);
        tellFailureWithoutPage(ok, error);
    });
}

void SGassinConfigVC::tellFailureWithoutPage(bool ok, const QString &error)
{
    if (ok)
        return;
    debugLog() << "SGassin slot write failed after its page went:" << error;
    Hud::shared()->showToast(L(QStringLiteral("写入配置失败")) + QStringLiteral(": ") + L(error),
                             ControllerWrites::failureHost(nullptr));
}

void SGassinConfigVC::writeEnded(bool ok, const QString &error, std::function<void(bool)> done)
{
    if (done)
        done(ok);
    if (ok) {
        debugLog() << ProfilePage::saveLineText(ProfilePage::SaveLine::AfterSending);
    } else {
        debugLog() << "SGassin slot write failed:" << error;
        ProfilePage::showToast(L(QStringLiteral("写入配置失败")) + QStringLiteral(": ") + L(error));
    }
    emit writeFinished(ok);
    if (!ok)
        readBackAfter(error); // what the controller holds now is shown again
}

// --- The function page -------------------------------------------------------

void SGassinConfigVC::beforeFunctionPage(int row, bool currentList)
{
    if (!currentList)
        return;
    // The page's controller is told which slot is being edited.
    const auto device = controller();
    if (!device)
        return;
    device->writeCommand(GamepadCustomCommand::customWriteDataCmd,
                         GamepadHeader::commandBytes(rawValue(GamepadCustomCommand::customSetSlotIndexCmd),
                                                     quint16(row)),
                         0, 0, HIDGamepadWriteControlType::Type_None);
    // The controller does not answer the select: what it then holds is read
    // back, in its turn among the controller's writes (the function page's
    // first ones wait for it), and a controller left on another slot is
    // told over the page shown (the function page by then).
    const QPointer<SGassinConfigVC> self(this);
    const QPointer<SGassinConfigManager> reader(m_reader);
    const QObject *owner = m_reader;
    if (ConfigTransferLink *link = m_reader->transfer().link())
        link->address(device);
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(device);
    // The function page says it is reading until the read back has ended.
    const auto shown = std::make_shared<std::shared_ptr<void>>();
    m_slotReadShown = shown;
    line->hold(m_reader, [self, reader, owner, line, row, shown, platform = controllerPlatform()] {
        if (!reader) {
            shown->reset();
            line->letGo(owner);
            return;
        }
        reader->readCurrentSlot(platform, [self, owner, line, row, shown](const SGassinConfigManager::SlotResult &r) {
            shown->reset();
            line->letGo(owner);
            if (r && *r == row)
                return;
            if (!r && r.error() == ChunkedTransfer::cancelledText())
                return;
            debugLog() << "slot select not taken: asked" << row << "read" << (r ? QString::number(*r) : r.error());
            Hud::shared()->showToast(L(slotNotSelectedText()), ControllerWrites::failureHost(self.data()));
        });
    });
}

void SGassinConfigVC::setEditedRecord(const SGassinSlotModel &record)
{
    SGassinConfigData::shared().currentSGassinConfig = record;
}

void SGassinConfigVC::configureFunctionPage(BaseVC *page, const SGassinSlotModel &record, int row)
{
    if (auto *function = qobject_cast<SGassinFunctionVC *>(page)) {
        function->currentRow = row;
        function->setConfigModel(record);
        if (const auto shown = m_slotReadShown.lock())
            *shown = function->holdReading();
    }
}
