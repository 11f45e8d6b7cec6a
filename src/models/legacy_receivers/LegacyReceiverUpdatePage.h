#pragma once

#include "kit/BaseVC.h"
#include "update/FirmwareRecords.h"
#include "update/FirmwareSegments.h"
#include "update/views/UpdateLeftTableView.h"

#include "device/DevVersion.h"
#include "device/DeviceType.h"
#include "device/KDeviceManager.h"
#include "gamepad/ControllerAsk.h"
#include "kit/OverlayView.h"
#include "platform/Scheduler.h"
#include "update/BlockFirmwareEngine.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <expected>
#include <optional>

class DeviceHub;
class GamepadDevice;
class KBackTextImgButton;
class KTextLineButton;
class KTitleButton;
class QScrollArea;
class QVBoxLayout;
class UpdateTableViewCell;

// The shared body of the legacy receiver update pages: the device column,
// title and version, the server's firmware list for the device kind, the
// download of the chosen file, the busy cover while the file is written and
// the end of the update. The subclasses ask for the version and write the
// file, each with its device's writer (the Lunden family's firmware page is
// built on it too).
//
// One update at a time: a click while a download or a write runs is
// refused. Every update ends in finishUpdate() (written, failed, device
// gone, no answer), which takes the cover away, says the outcome on the
// page (it stays until the next update starts) and gives the button back
// its title for the list shown: "Update" only while a release is listed.
// The button's percent follows each block written. Each file read replaces
// the segments of the one before, so a second update writes only the new
// file.
class LegacyReceiverUpdatePage : public BaseVC
{
    Q_OBJECT
public:
    explicit LegacyReceiverUpdatePage(QWidget *parent = nullptr);
    ~LegacyReceiverUpdatePage() override;

    KBackTextImgButton *backBtn;
    QWidget *bgView;
    UpdateLeftTableView *leftTb;
    QLabel *titleLb;
    QLabel *detailLb;
    QLabel *tipLb;
    // How the last update ended (its message), in the tip's place, until
    // the next update starts.
    QLabel *outcomeLb;
    QScrollArea *scrollView;
    QWidget *tableView;
    KTitleButton *updateBtn;
    // Opens a firmware file on disk (on the pages whose device takes one).
    KTextLineButton *localFileBtn;

    // Asks the user for a local firmware file and calls `chosen` with its
    // path. The default opens a file dialog of the page's file types over
    // the page; tests put their own here.
    std::function<void(QWidget *page, std::function<void(const QString &)> chosen)> fileChooser;

    // The device the page serves ({} until one is found).
    AllDeviceModel currentGDevice;
    QList<FirmwareListModel> datas;
    // The segments of the file read last.
    QList<FirmwareModel> firmwareArray;
    // Size in bytes of the file read last.
    qint64 totalCount = 0;

    void refreshUI() override;
    void installHandlers() override;

    void reloadDeviceRow();
    void refreshCurrentDevice();
    void requestFirmwareList(int retries);
    void startUpdate();
    void selectRow(int row);
    void showReleaseNotes(int row);
    void setDatas(const QList<FirmwareListModel> &list);
    void setUpdateFinished(bool finished);
    // Shows `message` (a string-table key) in outcomeLb; empty hides it.
    void showOutcome(bool success, const QString &message);
    // Shows a message made of parts (string-table keys), each translated on
    // its own and joined; no parts hides it.
    void showOutcome(bool success, const QStringList &parts);
    // The texts of `parts` in the language shown, joined.
    static QString composedText(const QStringList &parts);

    // Starts an update from a firmware file on disk (a file the user chose);
    // refused (false) while an update runs.
    bool startUpdateFromFile(const QString &path);
    // A file the user chose or dropped on the page: written as a listed
    // one would be; while an update runs it is refused with a message
    // (false). A file that is not firmware ends in the page's message.
    bool useLocalFile(const QString &path);
    // The local file button: the chooser over the page.
    void chooseLocalFirmware();
    // Whether the page takes files from disk (chosen or dropped).
    virtual bool takesLocalFiles() const { return !updateUnavailable(); }

    // Where the firmware list stands: asked for, there (possibly empty), or
    // not had (the server was not reached, or its answer was not a list).
    enum class ListState { Checking, Shown, Unreachable, BadAnswer };
    ListState listState() const { return m_listState; }
    // The text the list's place shows for `state` (a string-table key).
    static QString listStateKey(ListState state);

    // Version displays.
    void showReceiverVersion(const QString &version, const QString &beta);
    // A device's own version answer (pages that ask their device).
    virtual void showVersion(const DevVersion &) {}
    // Asks the connected controller for its version: the request takes its
    // turn among the controller's writes and ends in that controller's
    // answer naming it (ControllerAsk), which goes to `answered` (unset:
    // the answer's version record is shown, showVersion()) while the page
    // lives. Another device's answer, or another request's, shows nothing.
    void askVersion(ControllerAsk::Request request,
                    std::function<void(const ControllerAsk::Answer &)> answered = {});
    // "当前固件版本", "V" and the version with two decimals, then " beta "
    // and the beta word's low byte when it is not 0 (the one form every
    // update page writes a version in: the table's text ends in its gap).
    static QString versionLabel(const DevVersion &version);
    // The hub's boot replies (pages that ask their device).
    virtual void handleBootReply(int, quint16, const QByteArray &) {}

    // The left-list row last clicked.
    int currentIndex = 0;

    // The firmware type the server is asked for, the title and the row name
    // of a kind (empty: the server's file name stays).
    static int firmwareType(DeviceType kind);
    static QString titleKey(DeviceType kind);
    static QString rowNameKey(DeviceType kind);
    static ImgStatusName pictures(DeviceType kind);

    // Whether an update (download or write) runs.
    bool isUpdating() const { return m_updating; }
    // The cover of the busy state, while shown.
    OverlayView *busyCover() const { return m_cover; }
    // The rows shown in the list.
    QList<UpdateTableViewCell *> rows() const { return m_rows; }

    // Milliseconds from the file's arrival to the busy state.
    static constexpr int busyDelayMs = 800;

signals:
    // An update has ended: written or not, with the message shown.
    void updateEnded(bool success, const QString &message);

protected:
    // Shows `title` over the device's details, at the title's size or, for
    // a name too long for the title's width, smaller (down to 14 px) so
    // that it is whole.
    void showPageTitle(const QString &title);
    // The kind the page serves, and whether it serves `kind` at all.
    virtual bool servesKind(DeviceType kind) const = 0;
    virtual QString pageTitle(DeviceType kind) const;
    // The pictures of the device row, the firmware type the server is asked
    // for and the name the firmware rows show (empty: the server's file
    // name) for `kind`.
    virtual ImgStatusName devicePictures(DeviceType kind) const { return pictures(kind); }
    virtual int serverFirmwareType(DeviceType kind) const { return firmwareType(kind); }
    virtual QString rowTitle(DeviceType kind) const;
    // The kind the page serves now (the connected one unless a page lets
    // the user choose) and the rows of its device list (that kind's row).
    virtual DeviceType pageKind() const { return KDeviceManager::shared().connectedDevice; }
    virtual QList<ImgStatusName> deviceRows() const { return {devicePictures(pageKind())}; }
    // The device list's entry of `kind` for the device the page serves
    // (the one it was opened for, or that device back under a new id; never
    // another of the kind listed beside it, one naming another serial
    // number, or the one the hub addresses once the page's went); none: the
    // page has no device to serve, and says its device went.
    virtual std::optional<AllDeviceModel> entryOfKind(DeviceType kind) const;
    // Asks the device for its version (after the device entry is set).
    virtual void queryVersion() = 0;
    // The segments of a file this page writes.
    virtual std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const = 0;
    // The shortest file the page reads at all (a segment header's size
    // unless its files are of another kind).
    virtual qsizetype minimumFileSize() const { return FIRMWARE_HEADER_T::size; }
    // The message when the file at hand cannot be opened: a downloaded one,
    // and one the user chose or dropped (by default the same).
    virtual QString unreadableFileMessage() const { return QStringLiteral("固件文件无效"); }
    virtual QString unreadableLocalFileMessage() const { return unreadableFileMessage(); }
    // The name patterns the file chooser offers (empty: every file).
    virtual QStringList localFilePatterns() const { return {}; }
    // Hands `firmwareArray` to the writer; the writer's end must reach
    // finishUpdate().
    virtual void startWriter() = 0;
    // The update was just asked for (the click, or a file chosen): a page
    // whose device is no controller keeps its own device here, as the page
    // keeps the controller it serves, and hands it to its writer later.
    virtual void updateAsked() {}
    // Why the page's device cannot be updated (a string-table key), or none.
    // When set, an update (a listed or a chosen file) only says so: nothing
    // is downloaded, written or reported, and the page stays usable.
    virtual std::optional<QString> updateUnavailable() const { return std::nullopt; }
    // Whether the device the update was just asked for is gone: checked at
    // the click, before a file is downloaded or read, so that the update
    // ends as disconnected. A page whose writer takes updateController()
    // may say so; the others look for their device when the writer starts.
    virtual bool updateDeviceGone() const { return false; }
    // A click on the update button that only shows a guide; true when it did.
    virtual bool showsGuideInstead() { return false; }
    // Steps of a download and of reading its file, for pages that keep
    // their own record of them: the download starts; it ended with the
    // stored file's path (empty on failure, with the error's text); the
    // file does not split into segments (one shorter than a segment
    // header included).
    virtual void downloadStarted(const FirmwareListModel &) {}
    // Set by pages whose download and update steps go to the update log:
    // "Firmware download start", "Firmware download Address: <file URL>" or
    // "固件下载失败: <error>", and "Firmware update start" before the writer
    // starts.
    bool logsUpdateSteps = false;
    virtual void downloadEnded(const QString & /*path*/, const QString & /*error*/) {}
    virtual void fileRefused(const FirmwareParseError &) {}

    // The handlers of the pages that ask their device themselves: a click on
    // another device row reselects, the version answer, the receiver's
    // information, a firmware-setting change and the boot replies reach the
    // page.
    void installDeviceReplyHandlers();
    // The boot answers of the device currentGDevice names go to
    // handleBootReply() (pages that installed the device reply handlers);
    // those of the device heard before, if another, no longer do.
    void listenToOwnBootAnswers();
    // The update button of the pages whose device sends live key reports:
    // the reports are switched off before a file is fetched and written.
    void installKeyReportsOffUpdateButton();
    // Makes the page follow its device: a device arriving (its own back
    // under a new id after its restart, or another plugged) selects the
    // page's device again at once (entryOfKind() keeps it the page's own),
    // its list and version asked anew; while an update runs, once it ends,
    // unless the page leaves after it (leavesAfterUpdate()).
    void followDeviceArrivals();
    // Whether the update that just ended closes the page (nothing is
    // selected again then).
    virtual bool leavesAfterUpdate() const { return false; }
    // Live key reports off on the device the page serves (its controller,
    // or its keyboard by its family's switch).
    void switchKeyReportsOff();

    // Hands `firmwareArray` to a model's firmware writer for the device of
    // `kind`: one writer is kept per hub (made anew only while idle), its
    // progress reaches the device list and its end `onEnd`. A missing
    // device, or a start the writer refuses, ends the page's run.
    template <typename Writer>
    void startKeptWriter(std::unique_ptr<Writer> &writer, DeviceHub *&writerHub, DeviceType kind,
                         std::function<void(bool, const QString &)> onEnd)
    {
        DeviceHub *hub = hubWithDeviceFor(kind);
        if (!hub)
            return;
        if (!writer || (writerHub != hub && !writer->isRunning())) {
            writer = std::make_unique<Writer>(hub);
            writerHub = hub;
            writer->setScheduler(Scheduler::instance());
            connect(writer.get(), &Writer::progressChanged, this, [](double fraction) { postProgress(fraction); });
            connect(writer.get(), &Writer::finished, this, std::move(onEnd));
        }
        // Written to the controller the update was asked for. A refusal is
        // told through finished(); this ends the page's run in case it was
        // not.
        if (!writer->start(kind, firmwareArray, updateController()))
            finishUpdate(false, BlockFirmwareEngine::invalidFileText());
    }

    // The hub the page's controller is served by (the program's, unless the
    // page writes through a transport of its own).
    virtual DeviceHub *controllerHub() const;
    // The program's hub while the controller the update was asked for is
    // there and this page serves `kind`; else the page's run ends (device
    // lost) and nullptr.
    DeviceHub *hubWithDeviceFor(DeviceType kind);
    // The controller (or receiver) the running update was asked for (the
    // one the page served at the click) while it is there, whatever the hub
    // addresses by now (another device plugged or shown meanwhile): every
    // page hands it to its writer, which binds it into its link; null once
    // it left, and the run then ends as disconnected.
    std::shared_ptr<GamepadDevice> updateController() const;
    // The controller the page serves: its device entry's, else (an entry
    // without its object) the one the hub addresses. A request the page
    // asks of its device (the version query) takes it when it is asked.
    std::shared_ptr<GamepadDevice> servedController() const;
    // Ends the update: status, cover, toast.
    void finishUpdate(bool success, const QString &message);
    // The same with a message of several parts (string-table keys), each
    // translated on its own; updateEnded() carries the parts joined.
    void finishUpdate(bool success, const QStringList &parts);
    // Posts the written fraction (0…1) to the update device list.
    static void postProgress(double fraction);

    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool refusedAsUnavailable();
    // The local file button and the tip for the device served now.
    void showAvailability();
    void showTip();
    void setupUI();
    void layoutViews();
    void reloadTable();
    void retranslate();
    void beginUpdate();
    void downloadEntry(const FirmwareListModel &entry);
    // Reads the file, splits it and starts the writer.
    void writeFile(const QString &path, bool downloaded);

    QVBoxLayout *m_tableLayout;
    QList<UpdateTableViewCell *> m_rows;
    QPointer<OverlayView> m_cover;
    // Shows the firmware list's state in the list's place.
    void setListState(ListState state);
    ListState m_listState = ListState::Shown;
    QStringList m_outcome; // keys of the message outcomeLb shows
    // Whether the page hears its device's boot answers, and the device it
    // hears them of (0: none).
    bool m_hearsBootAnswers = false;
    qint32 m_bootAnswersOf = 0;
    float m_progress = 0;
    void showWriteProgress(float fraction);
    // The idle button's title for the list shown: "Update" while a release
    // is listed, else "Retry" after a failed check, else "Refresh".
    void showIdleButtonTitle();
    // Sets the update button's title unless it shows it already.
    void showButtonTitle(const QString &title);
    QString m_shownTitle;
    // The progress title last set, and its percent (-1: none yet).
    QString m_shownPercentTitle;
    int m_shownPercent = -1;
    bool m_updating = false;
    // A device arrived while an update ran: selected again once it ends.
    bool m_reselectAfterUpdate = false;
    void deviceArrived();
    void reselectAfterUpdate();
    // Live key reports go off before a file is fetched or read.
    bool m_keyReportsOffFirst = false;
    // Counts runs, so a late step of an earlier run does nothing.
    quint64 m_run = 0;
    // The title's own pixel size (0: not known yet).
    int m_titlePixelSize = 0;
    // The devices listed beside the one the page serves (none of them is
    // that device back after its restart).
    mutable QSet<qint32> m_besideIds;
    // Whether the page has served a device (from then on it keeps that one
    // or its return, never the hub's), and that device's serial number.
    mutable bool m_servedOne = false;
    mutable QString m_ownSerial;
    // The page says its device went (taken back once it returns).
    bool m_toldGone = false;
    // The controller an update was asked for (the one served at the click).
    std::weak_ptr<GamepadDevice> m_updateTarget;
};
