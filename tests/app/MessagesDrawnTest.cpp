// Every kind of message the running program tells, looked at where the user
// looks: in a grab of the window, inside the message's box, its text's
// colour where the window drew something else before it was told. The
// failures told by toasts in every family's journeys are looked at the same
// way by the journey harness (support/Journey.h); this table holds the
// messages no journey walks: a card's refusal, a firmware page's refusal
// said by a toast and on the page, the QuessaMouse update's success, and
// the naming dialog of every profile page refusing an empty name and a
// name the page holds already, and a keyboard function page whose reads as
// it opens were refused or went unanswered, and the Plinket's mapping tab
// whose read of the macros its slot binds was refused or went unanswered.

#include "support/DrawnMessage.h"
#include "support/Journey.h"

#include "app/MainWindow.h"
#include "emulator/EmulatedKeyboard.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardConfigLink.h"
#include "app/RootVC.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "keyboard/views/KeyboardFunctionPage.h"
#include "keyboard/views/KeyboardProfilePage.h"
#include "kit/CreateNewConfigView.h"
#include "kit/FunctionBtnView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/ProgressHudView.h"
#include "gamepad/views/FunctionTopView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "macro/MacroDataManager.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MousePanels.h"
#include "models/wendle_ble_adapter/SWendleFileManagerVC.h"
#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxMappingView.h"
#include "models/plinket/emulator/EmulatedPlinket.h"
#include "device/CustomConfigRecord.h"
#include "device/KData.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {

struct MessageRow {
    std::string what;
    // Plugs the devices and opens the page the message is told on.
    JourneyStart start;
    // What the user does that tells the message.
    std::function<void(Journey &)> tell;
    // The toast told (a string-table key), if one is.
    QString toast;
    // The message the page keeps on screen afterwards (an inline label), if one.
    std::function<QWidget *(Journey &)> kept = {};
    // The toast is told once, not once per request that failed.
    bool once = false;
};

// A file of the test's own holding `bytes`.
QString fileHolding(const QString &name, const QByteArray &bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// A file that is no firmware image.
QString notFirmware() { return fileHolding(QStringLiteral("not-firmware.bin"), QByteArray("this is no firmware image")); }

// An image for the QuessaMouse's application flash (no vector table: it is
// written as it stands).
QString quessaImage()
{
    QByteArray image(1024, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return fileHolding(QStringLiteral("quessa.bin"), image);
}

// A family whose profile page names a new profile in the naming dialog.
struct NamingFamily {
    const char *emulator;
    DeviceType kind;
    Journey::CardButton button;
};

const NamingFamily kNamingFamilies[] = {
    {"lunden", DeviceType::Lunden, Journey::CardButton::Configure},
    {"corvat", DeviceType::Corvat, Journey::CardButton::Configure},
    {"sgassin", DeviceType::S_Gassin, Journey::CardButton::Configure},
    {"plinket", DeviceType::S_Plinket, Journey::CardButton::Configure},
    {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra},
    {"tamsk-keyboard", DeviceType::S_TamskKB, Journey::CardButton::Extra},
    {"trevel-keyboard", DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure},
    {"pavlin-keyboard", DeviceType::PavlinKeyBoard, Journey::CardButton::Configure},
    {"mouse", DeviceType::Mouse, Journey::CardButton::Configure},
    {"tamsk-mouse", DeviceType::S_TamskMouse, Journey::CardButton::Configure},
};

// The profile page's naming dialog, opened with its create button.
CreateNewConfigView *openNamingDialog(Journey &j)
{
    auto *page = j.pageAs<ControllerProfilePage>();
    EXPECT_NE(page, nullptr) << "no profile page shown";
    if (!page)
        return nullptr;
    j.click(page->createBtn);
    j.idle();
    CreateNewConfigView *dialog = page->newConfigView;
    EXPECT_TRUE(dialog && dialog->isVisible()) << "the create button opened no naming dialog";
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// The name typed into the dialog and confirmed with its button.
void confirmName(Journey &j, CreateNewConfigView *dialog, const QString &name)
{
    dialog->inputTf->setFocus();
    dialog->inputTf->setText(name);
    j.click(dialog->sureBtn);
}

// A name the dialog refuses as one taken: a profile the page shows
// already, else one made first through the dialog.
QString takenName(Journey &j, CreateNewConfigView *&dialog)
{
    if (!dialog->names.isEmpty())
        return dialog->names.first();
    const QString made = QStringLiteral("Arena");
    confirmName(j, dialog, made);
    j.idle();
    dialog = openNamingDialog(j);
    return made;
}

// The device plugged (the hidden families shown) and its card's `button`
// clicked.
void plugAndOpen(Journey &j, const char *emulator, DeviceType kind, Journey::CardButton button)
{
    j.shell().showHiddenDevices();
    j.plug(QString::fromLatin1(emulator));
    ASSERT_TRUE(j.openCard(kind, button)) << emulator << " shows no profile page";
    j.idle();
}

QList<MessageRow> namingRows()
{
    QList<MessageRow> rows;
    for (const NamingFamily &f : kNamingFamilies) {
        const auto start = [f](Journey &j) {
            plugAndOpen(j, f.emulator, f.kind, f.button);
            ASSERT_NE(openNamingDialog(j), nullptr);
        };
        const auto dialogOf = [](Journey &j) -> CreateNewConfigView * {
            auto *page = j.pageAs<ControllerProfilePage>();
            return page && page->newConfigView->isVisible() ? page->newConfigView : nullptr;
        };
        rows.append({std::string("the ") + f.emulator + " profile page refuses an empty name", start,
                     [dialogOf](Journey &j) {
                         CreateNewConfigView *dialog = dialogOf(j);
                         ASSERT_NE(dialog, nullptr);
                         confirmName(j, dialog, QString());
                     },
                     QStringLiteral("名称不能为空")});
        rows.append({std::string("the ") + f.emulator + " profile page refuses a name it holds",
                     [start, dialogOf](Journey &j) {
                         start(j);
                         CreateNewConfigView *dialog = dialogOf(j);
                         ASSERT_NE(dialog, nullptr);
                         // Typed before the grab: what the refusal adds is the toast.
                         dialog->inputTf->setText(takenName(j, dialog));
                         ASSERT_NE(dialog, nullptr);
                     },
                     [dialogOf](Journey &j) {
                         CreateNewConfigView *dialog = dialogOf(j);
                         ASSERT_NE(dialog, nullptr);
                         j.click(dialog->sureBtn);
                     },
                     QStringLiteral("名称不能重复")});
    }
    return rows;
}

// A controller whose profile's macro tab names a new macro in the naming
// dialog; "Jump" waits in its macro cache, under the platform the card's
// first button opens the profiles for. No profile: the card opens the
// function page itself.
struct MacroNamingFamily {
    const char *emulator;
    DeviceType kind;
    const char *profile;
    ControllerMacroCacheManager *(*cache)();
    GamepadMode mode;
};

const MacroNamingFamily kMacroNamingFamilies[] = {
    {"lunden", DeviceType::Lunden, "FPS", [] { return &ControllerMacroCacheManager::shared(); },
     GamepadMode::switchMode},
    {"corvat", DeviceType::Corvat, "Shooter", [] { return &ControllerMacroCacheManager::shared(); },
     GamepadMode::xinputMode},
    {"sgassin", DeviceType::S_Gassin, "Shooter", [] { return &ControllerMacroCacheManager::sgassin(); },
     GamepadMode::switchMode},
    {"plinket", DeviceType::S_Plinket, "Arcade", [] { return &ControllerMacroCacheManager::plinket(); },
     GamepadMode::xinputMode},
    {"plinketpro", DeviceType::S_PlinketPro, nullptr, [] { return &ControllerMacroCacheManager::plinketPro(); },
     GamepadMode::switchMode},
};

// The naming dialog shown over the page on top, if one.
CreateNewConfigView *shownNamingDialog(Journey &j)
{
    for (CreateNewConfigView *d : j.all<CreateNewConfigView>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// The name typed into the naming dialog shown and confirmed.
std::function<void(Journey &)> nameConfirmed(const QString &name)
{
    return [name](Journey &j) {
        CreateNewConfigView *dialog = shownNamingDialog(j);
        ASSERT_NE(dialog, nullptr);
        confirmName(j, dialog, name);
    };
}

// The two refusals of a macro naming dialog that `start` leaves open with
// "Jump" among the macros held.
QList<MessageRow> macroNameRefusals(const std::string &where, const JourneyStart &start)
{
    return {
        {where + " refuses an empty name", start, nameConfirmed(QString()), QStringLiteral("名称不能为空")},
        {where + " refuses a name it holds", start, nameConfirmed(QStringLiteral("Jump")),
         QStringLiteral("名称不能重复")},
    };
}

QList<MessageRow> macroNamingRows()
{
    QList<MessageRow> rows;
    for (const MacroNamingFamily &f : kMacroNamingFamilies) {
        const auto start = [f](Journey &j) {
            ControllerMacroDataModel jump;
            jump.model.setNameText(QStringLiteral("Jump"));
            jump.model.maxSteps = 1;
            jump.model.cyclesNum = 1;
            f.cache()->saveMacros({jump}, f.mode);
            plugAndOpen(j, f.emulator, f.kind, Journey::CardButton::Configure);
            if (f.profile) {
                j.click(QString::fromLatin1(f.profile));
                j.idle();
            }
            j.click(QStringLiteral("宏"));
            j.idle();
            j.click(QStringLiteral("新建宏"));
            j.idle();
            ASSERT_NE(shownNamingDialog(j), nullptr) << "the macro tab's create button opened no naming dialog";
        };
        rows += macroNameRefusals(std::string("the ") + f.emulator + " macro tab", start);
    }
    return rows;
}

// A keyboard or mouse whose function page names a new macro in the naming
// dialog, opened from its macro tab; "Jump" is among its macros when the
// dialog opens.
struct DeviceMacroNamingFamily {
    const char *emulator;
    DeviceType kind;
    Journey::CardButton button;
    MacroDeviceType macros;
};

const DeviceMacroNamingFamily kDeviceMacroNamingFamilies[] = {
    {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra, MacroDeviceType::SNorrowPavlinKb},
    {"tamsk-keyboard", DeviceType::S_TamskKB, Journey::CardButton::Extra, MacroDeviceType::STamskKb},
    {"trevel-keyboard", DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure, MacroDeviceType::PavlinKb},
    {"pavlin-keyboard", DeviceType::PavlinKeyBoard, Journey::CardButton::Configure, MacroDeviceType::PavlinKb},
    {"mouse", DeviceType::Mouse, Journey::CardButton::Configure, MacroDeviceType::Mouse},
};

QList<MessageRow> deviceMacroNamingRows()
{
    QList<MessageRow> rows;
    for (const DeviceMacroNamingFamily &f : kDeviceMacroNamingFamilies) {
        const auto start = [f](Journey &j) {
            plugAndOpen(j, f.emulator, f.kind, f.button);
            if (auto *profiles = j.pageAs<KeyboardProfilePage>()) {
                profiles->handleCurrentTableClick(true, 0, {}, 0);
                j.idle();
            }
            QWidget *create = nullptr;
            if (auto *page = j.pageAs<KeyboardFunctionPage>()) {
                j.click(page->topView->button(FunctionType::macro));
                j.idle();
                create = j.find(QStringLiteral("newMacro"));
            } else if (auto *mouse = j.pageAs<MouseFunctionVC>()) {
                j.click(mouse->tabs[MouseFunctionVC::macroTab]);
                j.idle();
                create = mouse->macroPanel()->createBtn;
            }
            ASSERT_NE(create, nullptr) << "no macro page shown: " << (j.page() ? j.page()->metaObject()->className() : "none");
            MacroDataModel jump;
            jump.name = QStringLiteral("Jump");
            MacroDataManager::shared().addMacro(jump, f.macros);
            j.click(create);
            j.idle();
            ASSERT_NE(shownNamingDialog(j), nullptr) << "the macro page's create button opened no naming dialog";
        };
        rows += macroNameRefusals(std::string("the ") + f.emulator + " macro page", start);
    }
    return rows;
}

// Sets a fault on the device as a keyboard's function page (or the page
// of `page`'s class) comes on screen, before the page's own show handling sends its reads (the profile
// page may read the same records before it opens the function page).
class FaultWhenShown : public QObject
{
public:
    FaultWhenShown(Journey &j, quint32 kind, int count, EmulatedDevice::RequestFault fault,
                   const QMetaObject *page = &KeyboardFunctionPage::staticMetaObject)
        : m_j(j), m_kind(kind), m_count(count), m_fault(fault), m_page(page)
    {
        qApp->installEventFilter(this);
    }
    ~FaultWhenShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed && event->type() == QEvent::Show && watched->metaObject()->inherits(m_page)) {
            m_armed = true;
            m_j.fail(m_kind, m_count, m_fault);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Journey &m_j;
    quint32 m_kind;
    int m_count;
    EmulatedDevice::RequestFault m_fault;
    const QMetaObject *m_page;
    bool m_armed = false;
};

// A keyboard whose function page reads the keyboard as it opens, the
// command of one read there, how often that request goes out before it
// ends unanswered, and whether its silence is walked too.
struct OpeningReadFamily {
    const char *emulator;
    DeviceType kind;
    Journey::CardButton button;
    quint8 read;
    int sends = 1;
    bool unanswered = true;
};

// The accessory block (0x11) first (the Tamsk and Trevel links resend an
// unanswered chunk), the SNorrow's accessory index query (0x19) last; the
// Pavlin reads only the macros its profile binds (flash read 0x07): key 3
// bound to the macro at 4096.
constexpr int kResent = KeyboardConfigLink::trevelResendLimit + 1;
const OpeningReadFamily kOpeningReadFamilies[] = {
    {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra, 0x11},
    {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra, 0x19, 1, false},
    {"tamsk-keyboard", DeviceType::S_TamskKB, Journey::CardButton::Extra, 0x11, kResent},
    {"trevel-keyboard", DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure, 0x11, kResent},
    {"pavlin-keyboard", DeviceType::PavlinKeyBoard, Journey::CardButton::Configure, 0x07},
};

// The keyboard's configuration binding key 3 to the macro at 4096.
void bindAMacro(EmulatedDevice *d)
{
    auto *keyboard = qobject_cast<EmulatedKeyboard *>(d);
    ASSERT_NE(keyboard, nullptr);
    KeyboardMappingInfo profile;
    profile.flag = KeyboardMappingInfo::storedFlag;
    profile.keyboardMappings[3] = {3, 4096, quint32(KeyboardMappingType::mappingMacro)};
    QByteArray block = keyboard->configBlock();
    const QByteArray bytes = profile.toBytes();
    block.replace(0, bytes.size(), bytes);
    keyboard->setConfigBlock(block);
}

// The keyboard plugged and its profile page open.
void openProfiles(Journey &j, const OpeningReadFamily &f)
{
    j.shell().showHiddenDevices();
    EmulatedDevice *d = j.plug(QString::fromLatin1(f.emulator));
    if (f.read == 0x07)
        bindAMacro(d);
    ASSERT_TRUE(j.openCard(f.kind, f.button)) << f.emulator << " shows no profile page";
    j.idle();
    ASSERT_NE(j.pageAs<KeyboardProfilePage>(), nullptr) << f.emulator << " shows no profile page";
}

QList<MessageRow> openingReadRows()
{
    QList<MessageRow> rows;
    const struct {
        const char *what;
        EmulatedDevice::RequestFault fault;
    } faults[] = {{"refused", EmulatedDevice::RequestFault::Refuse}, {"unanswered", EmulatedDevice::RequestFault::Silent}};
    for (const OpeningReadFamily &f : kOpeningReadFamilies)
        for (const auto &fault : faults) {
            const bool silent = fault.fault == EmulatedDevice::RequestFault::Silent;
            if (silent && !f.unanswered)
                continue;
            const auto start = [f](Journey &j) { openProfiles(j, f); };
            const auto tell = [f, fault, silent](Journey &j) {
                FaultWhenShown armed(j, f.read, silent ? f.sends : 1, fault.fault);
                j.pageAs<KeyboardProfilePage>()->handleCurrentTableClick(true, 0, {}, 0);
                j.idle(30000);
                ASSERT_NE(j.pageAs<KeyboardFunctionPage>(), nullptr) << "the function page did not stay open";
                EXPECT_EQ(j.device()->requestFaultsLeft(f.read), 0) << "the page read nothing of the kind";
            };
            rows.append({std::string("the ") + f.emulator + " function page tells its opening read " +
                             QString::number(f.read, 16).toStdString() + " was " + fault.what,
                         start, tell, KeyboardFunctionPage::readFailedText(), {}, true});
        }
    return rows;
}

// The Plinket's first slot ("Arcade") binds X to the macro it keeps in its
// first region; the profile page shown.
void openPlinketProfiles(Journey &j)
{
    auto *plinket = qobject_cast<EmulatedPlinket *>(j.plug(QStringLiteral("plinket")));
    ASSERT_NE(plinket, nullptr);
    auto record = CustomConfigRecord::fromBytes(plinket->block());
    ASSERT_TRUE(record.has_value());
    RecordMacroContent macro;
    macro.setNameText(QStringLiteral("Hadouken"));
    macro.maxSteps = 1;
    macro.keyMap = quint32(KeyMap::K_X);
    record->recordMacroFun[0].flag = recordTag;
    record->recordMacroFun[0].record[0] = macro;
    QByteArray block = record->toBytes();
    block.resize(EmulatedPlinket::blockSize, '\0');
    plinket->setBlock(block);
    QByteArray region = RecordContent{10, 1, 0, 0x7F7F, 0x7F7F}.toBytes();
    region.resize(0x1000, '\xFF');
    plinket->setMacroRegion(0, 0, region);
    ASSERT_TRUE(j.openCard(DeviceType::S_Plinket));
    j.idle();
    ASSERT_NE(j.pageAs<ControllerProfilePage>(), nullptr) << "the Plinket shows no profile page";
}

// The Plinket's mapping tab, shown as its function page opens on the first
// slot, reads the slot's macro (flash read 0x102, sent `sends` times before
// it ends unanswered) and is told it failed.
QList<MessageRow> plinketMacroReadRows()
{
    constexpr quint32 kMacroRead = 0x102;
    // The controller's device object sends an unanswered request four
    // times before it gives it up.
    constexpr int kSilentSends = 4;
    const struct {
        const char *what;
        EmulatedDevice::RequestFault fault;
        int sends;
    } faults[] = {{"refused", EmulatedDevice::RequestFault::Refuse, 1},
                  {"unanswered", EmulatedDevice::RequestFault::Silent, kSilentSends}};
    QList<MessageRow> rows;
    for (const auto &fault : faults) {
        const auto tell = [fault](Journey &j) {
            FaultWhenShown armed(j, kMacroRead, fault.sends, fault.fault, &PlinketXboxMappingView::staticMetaObject);
            j.click(QStringLiteral("Arcade"));
            auto *tab = j.findAs<PlinketXboxMappingView>(QStringLiteral("PlinketXboxMappingView"));
            ASSERT_NE(tab, nullptr) << "the profile row opened no mapping tab";
            // The unanswered read is still out: the tab says it is reading.
            if (fault.fault == EmulatedDevice::RequestFault::Silent) {
                ASSERT_TRUE(tab->isReadingMacros());
                EXPECT_EQ(shownMessageNotDrawn(tab->readingNote()).toStdString(), "") << "Reading…";
            }
            j.idle(30000);
            ASSERT_TRUE(tab->isVisible()) << "the mapping tab did not stay open";
            EXPECT_FALSE(tab->readingNote()->isVisible()) << "Reading… stays after the read ended";
            EXPECT_EQ(j.device()->requestFaultsLeft(kMacroRead), 0) << "the tab read no macro";
        };
        rows.append({std::string("the Plinket mapping tab tells its macro read was ") + fault.what,
                     openPlinketProfiles, tell, PlinketXboxMappingView::macrosNotReadText(), {}, true});
    }
    return rows;
}

// The Wendle adapter's save page (no local saves kept), its backup's naming
// dialog open; with `taken`, a backup named so kept first.
JourneyStart wendleNaming(const QString &taken)
{
    return [taken](Journey &j) {
        QDir(SWendleLocalFileManager::shared().directory()).removeRecursively();
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("wendle"));
        RootVC *home = j.shell().home();
        home->presentChildPage(QStringLiteral("SWendleFileManagerVC"), [home](BaseVC *page) {
            page->dismissHandler = [home] { home->closeChildPage(); };
        });
        j.idle();
        ASSERT_NE(j.pageAs<SWendleFileManagerVC>(), nullptr);
        j.click(QStringLiteral("备份"));
        j.idle();
        if (!taken.isEmpty()) {
            CreateNewConfigView *dialog = shownNamingDialog(j);
            ASSERT_NE(dialog, nullptr) << "the backup button opened no naming dialog";
            confirmName(j, dialog, taken);
            j.idle();
            j.takeMessages();
            j.click(QStringLiteral("备份"));
            j.idle();
        }
        CreateNewConfigView *dialog = shownNamingDialog(j);
        ASSERT_NE(dialog, nullptr) << "the backup button opened no naming dialog";
        ASSERT_EQ(dialog->names.contains(taken), !taken.isEmpty()) << "the first backup was not kept";
    };
}

QList<MessageRow> wendleNamingRows()
{
    return {
        {"the Wendle save page refuses a backup with no name", wendleNaming(QString()), nameConfirmed(QString()),
         QStringLiteral("名称不能为空")},
        {"the Wendle save page refuses a backup named as one it keeps", wendleNaming(QStringLiteral("Arena")),
         nameConfirmed(QStringLiteral("Arena")), QStringLiteral("名称不能重复")},
    };
}

// The outcome a firmware page keeps on screen after an update.
QWidget *updateOutcome(Journey &j)
{
    auto *page = j.pageAs<LegacyReceiverUpdatePage>();
    return page ? page->outcomeLb : nullptr;
}

const QList<MessageRow> &messageRows()
{
    static const QList<MessageRow> rows = QList<MessageRow>{
        {"the Wendle card's Configure asks for newer firmware",
         [](Journey &j) { j.plug(QStringLiteral("wendle")); },
         [](Journey &j) { j.openCard(DeviceType::S_WendleBleAdapter); },
         QStringLiteral("请将固件更新到最新版本")},
        {"the Brindle firmware page refuses a file that is no firmware",
         [](Journey &j) {
             // The family is hidden in release builds; the launcher shows it.
             j.shell().showHiddenDevices();
             j.plug(QStringLiteral("brindle"));
             ASSERT_TRUE(j.openCard(DeviceType::S_Brindle, Journey::CardButton::Firmware));
         },
         [](Journey &j) {
             auto *page = j.pageAs<LegacyReceiverUpdatePage>();
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->startUpdateFromFile(notFirmware()));
         },
         QStringLiteral("固件文件无效"),
         updateOutcome},
        {"the QuessaMouse firmware page says the update succeeded",
         [](Journey &j) {
             j.shell().showHiddenDevices();
             j.plug(QStringLiteral("quessa-mouse"));
             ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Firmware));
         },
         [](Journey &j) {
             auto *page = j.pageAs<LegacyReceiverUpdatePage>();
             ASSERT_NE(page, nullptr);
             ASSERT_TRUE(page->startUpdateFromFile(quessaImage()));
             // The write runs to its end.
             j.idle(120000);
             EXPECT_FALSE(page->isUpdating());
         },
         QStringLiteral("固件升级成功"),
         updateOutcome},
    } + namingRows() + macroNamingRows() + deviceMacroNamingRows() + wendleNamingRows() + openingReadRows() +
                                     plinketMacroReadRows();
    return rows;
}

class MessagesDrawn : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(MessagesDrawn, EveryMessageIsDrawnWhereItIsTold)
{
    const QString language = QString::fromLatin1(GetParam());
    for (const MessageRow &row : messageRows()) {
        SCOPED_TRACE(row.what);
        VirtualScheduler clock;
        Scheduler *previous = Scheduler::instance();
        Scheduler::setInstance(&clock);
        {
            Journey j(clock, QSize(1024, 640));
            if (language != QLatin1String("en"))
                j.switchLanguage(language);
            row.start(j);
            j.idle();
            j.takeMessages();
            j.takeUndrawnMessages();
            const QImage before = windowShot(j.shell().window());
            QStringList toasts;
            QString toastDrawn = QStringLiteral("not told");
            QObject watch;
            QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &text) {
                toasts << text;
                if (text == L(row.toast))
                    toastDrawn = messageNotDrawn(shownToast(text), before);
            });
            row.tell(j);
            if (!row.toast.isEmpty()) {
                EXPECT_TRUE(toasts.contains(L(row.toast))) << "told: " << toasts.join(" | ").toStdString();
                EXPECT_EQ(toastDrawn.toStdString(), "") << "the toast";
            }
            j.idle();
            if (row.once)
                EXPECT_EQ(toasts.count(L(row.toast)), 1) << "told: " << toasts.join(" | ").toStdString();
            if (row.kept) {
                QWidget *kept = row.kept(j);
                ASSERT_NE(kept, nullptr);
                EXPECT_EQ(messageNotDrawn(kept, before).toStdString(), "") << "the message kept on the page";
            }
        }
        Scheduler::setInstance(previous);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MessagesDrawn, ::testing::Values("en", "zh-Hans"),
                         [](const auto &info) { return std::string(info.param[0] == 'e' ? "English" : "Chinese"); });

// A keyboard's function page left while its opening read is out: the read
// ends unanswered after the page went (the page closed with it), and
// nothing is told on the page shown then (the read was the page's own).
TEST(OpeningReads, AReadEndingAfterItsPageWasLeftIsToldNowhere)
{
    for (const OpeningReadFamily &f : kOpeningReadFamilies) {
        if (!f.unanswered)
            continue;
        SCOPED_TRACE(f.emulator);
        VirtualScheduler clock;
        Scheduler *previous = Scheduler::instance();
        Scheduler::setInstance(&clock);
        {
            Journey j(clock, QSize(1024, 640));
            openProfiles(j, f);
            FaultWhenShown armed(j, f.read, f.sends, EmulatedDevice::RequestFault::Silent);
            j.pageAs<KeyboardProfilePage>()->handleCurrentTableClick(true, 0, {}, 0);
            // The clock runs on a little at a time until the function page
            // is shown, then a moment more (the Pavlin's macro read goes out
            // a moment after the page shows), well within the read's time-out.
            for (int waited = 0; waited < 3000 && !j.pageAs<KeyboardFunctionPage>(); waited += 10)
                j.shell().settle(10);
            ASSERT_NE(j.pageAs<KeyboardFunctionPage>(), nullptr) << "the profile row opened no function page";
            j.shell().settle(1000);
            ASSERT_LT(j.device()->requestFaultsLeft(f.read), f.sends) << "the page's read is not out";
            j.takeMessages();
            j.back();
            j.idle(30000);
            EXPECT_EQ(j.device()->requestFaultsLeft(f.read), 0);
            EXPECT_FALSE(j.takeMessages().contains(L(KeyboardFunctionPage::readFailedText())));
        }
        Scheduler::setInstance(previous);
    }
}
