#pragma once

#include "kit/ChangedSinceRead.h"
#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseRecords.h"

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <expected>
#include <functional>
#include <optional>

class DeviceHub;

// The last assignment the application wrote to each button of each
// profile, kept in the settings as one JSON object of entry texts
// ("p<profile>-b<button>" -> "01-02") through the store facility: a stored
// value that does not decode is set aside and reported, never lost.
// Each mouse with a serial number (`owner`: its storageOwner()) has its own
// object ("<storageKey>-<owner>"); until its first write it reads the
// shared one, which mice without a serial number keep using.
namespace QuessaMouseMappingCache {
inline const char *const storageKey = "QuessaMouseButtonMappingCache";
std::optional<std::pair<quint8, QByteArray>> baseline(quint8 profile, quint8 button, const QString &owner = {});
void storeBaseline(quint8 profile, quint8 button, quint8 functionID, const QByteArray &params,
                   const QString &owner = {});
void clearProfile(quint8 profile, const QString &owner = {});
} // namespace QuessaMouseMappingCache

// The per-profile choice of separate X and Y resolution kept in the
// application ("QuessaMouseXYAxisLocalMode-p<n>"); a stored value that is
// not a yes/no is set aside ("<key>.unreadable") and reported, and reads as
// no choice. A mouse with a serial number (`owner`) keeps its own
// ("QuessaMouseXYAxisLocalMode-<owner>-p<n>") and reads the shared one for
// a profile it has made no choice for yet.
namespace QuessaMouseXYAxisModeCache {
QString key(quint8 profile, const QString &owner = {});
std::optional<bool> localMode(quint8 profile, const QString &owner = {});
void setLocalMode(bool separate, quint8 profile, const QString &owner = {});
} // namespace QuessaMouseXYAxisModeCache

// The model object of the QuessaMouse: the active profile, its settings,
// the battery, kept current by a refresh (active profile, profile maximum,
// seventeen reads), a poll (battery, active stage) and the mouse's own
// reports, and changed by writes that update the record at once and send
// the command. When the mouse refuses a write (or it never reached the
// mouse), that write's fields alone go back, as the mouse last took them
// (not as an earlier write it refused too left them), and "设置失败：%@" is
// reported. A write the mouse never answered may have been carried out:
// the setting is read back from that mouse and the record takes what it
// holds ("设置失败：%@" when that is not the value written); when that read
// is not answered either, the setting is unknown (knowsSetting()) until a
// read of it is, and that is reported. A setting whose read of a refresh
// gives nothing is unknown too: a write that carries it beside the value
// asked for (the scroll speed with the direction, a whole stage table)
// reads it first and writes nothing made from what was not read. DPI stage
// tables are
// coalesced (0.3 s) and checked against the mouse's echo or a read-back
// 0.6 s later. While suspended (a firmware update runs) nothing reaches the
// mouse: refreshes end at once, polls send nothing and writes are refused
// with their error. GUI thread only.
class QuessaMouseDeviceStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    // A run of writes (an import, a reset) given a `teller` is told by it:
    // the store reports none of the run's failures while the teller is
    // there, and one failure for the run when it has gone by the run's end.
    // Without a teller the store reports each write's failure (once per
    // reset).
    // A run ends with its mouse gone when a request of it found its mouse
    // had gone: nothing was refused, the rest of a reset is not sent, the
    // mouse is not read back (it is when it comes back) and the record
    // shows what it last took; told as "the device was disconnected".
    struct RunEnd {
        bool ok = false;
        bool mouseGone = false;
    };
    using RunDone = std::function<void(RunEnd)>;

    explicit QuessaMouseDeviceStore(QuessaMouseDataManager *engine, QObject *parent = nullptr);
    ~QuessaMouseDeviceStore() override;
    // The store of `hub`'s engine of the mouse shown (one store per mouse,
    // on its engine), made on first use.
    static QuessaMouseDeviceStore *of(DeviceHub *hub = nullptr);
    static QuessaMouseDeviceStore *of(QuessaMouseDataManager *engine);
    // A page is bound to the store of the mouse it was opened for: it and
    // every view on it read, show and write that mouse alone, whichever is
    // shown later. forPage() is the store of the page `object` is on (none
    // bound: the one of the mouse shown).
    static void bindPage(QObject *page, QuessaMouseDeviceStore *store);
    static QuessaMouseDeviceStore *forPage(const QObject *object);
    QuessaMouseDataManager *engine() const { return m_engine; }

    quint8 activeProfileID = 0;
    quint8 profileMaximum = 0;
    QuessaMouseDeviceSettings settings;
    QHash<quint8, QString> profileNames;
    std::optional<int> batteryPercent;
    bool isCharging = false;
    bool isRefreshing = false;
    // Whether every read of the last refresh was answered (a refused or
    // unanswered read leaves what the store held before).
    bool refreshAnswered() const { return m_refreshAnswered; }
    bool isXYAxisFlagWritable = true;
    qint64 lastRefreshTime = 0;
    int dpiWriteGeneration = 0;

    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);

    void refresh(std::function<void()> completion = {});
    void startPolling(int intervalMs = 6000);
    void stopPolling();
    void pollTick();
    // Resets each profile (its cached assignments forgotten), then
    // refreshes; `completion` hears whether every reset was accepted.
    void factoryReset(const QList<quint8> &profiles, RunDone completion = {}, QObject *teller = nullptr);
    void handleDeviceNotification(MouseNTFType kind, const QByteArray &data);

    // --- Writes (each `done`, when given, hears the write's outcome) --------
    void setSleepTime(quint16 seconds, Done done = {});
    void setLowBatteryLevel(quint8 level, Done done = {});
    void setChargingIndicator(bool on, Done done = {});
    void setDebounce(quint16 ms, Done done = {});
    void setScroll(std::optional<quint8> speed, std::optional<quint8> direction, Done done = {});
    void setLeftRightSwitch(bool on, Done done = {});
    void setPollingRate(quint8 code, Done done = {});
    void setLiftOffDistance(quint8 level, Done done = {});
    void setAngleSnap(bool on, Done done = {});
    void setMotionSync(bool on, Done done = {});
    void setRippleControl(bool on, Done done = {});
    void setHighPerformanceMode(bool on, Done done = {});
    void selectDPIStage(quint8 index, Done done = {});
    void setDPIStageColors(const QList<QuessaMouseStageColor> &colors, Done done = {});
    // Kept locally (and per profile) whatever the mouse says; a mouse that
    // refuses the flag switches the store to software-only for the run.
    void setXYAxisSeparate(bool separate, Done done = {});
    // Coalesced: the table is written 0.3 s after the last call, and only
    // its reply status is checked. Otherwise written now and checked
    // against the echo or a read-back.
    // A table edited on the one shown is written only over a table read
    // from the mouse (see above); `replacesWhole` (a reset) writes it as it
    // stands.
    void setDPIStages(const QList<QuessaMouseDPIStage> &stages, bool coalesce, Done done = {},
                      bool replacesWhole = false);
    // A key-mapping write into the active profile; one that went
    // unanswered is read back, and `done` hears whether the mouse holds it.
    void writeButtonMapping(const QuessaMouseButtonMapping &mapping, Done done);
    // How such a write ended: the mouse holds it (it said so, or it was read
    // back holding it after its silence), it does not (it refused, nothing
    // was sent, or it was read back holding another mapping), or that is
    // not known (the write and the read after it both unanswered).
    enum class MappingEnd { taken, refused, unknown };
    void writeButtonMappingSettled(const QuessaMouseButtonMapping &mapping, std::function<void(MappingEnd)> ended);

    // --- Files ---------------------------------------------------------------------
    std::optional<QByteArray> exportGlobalSettings() const;
    // Refreshes (unless one runs), reads right, middle, back and forward,
    // and gives the profile file.
    void exportProfile(std::function<void(std::optional<QByteArray>)> completion);
    // Checks and decodes a settings backup, then writes its twelve settings
    // and refreshes; `completion` hears, after the writes, whether all of
    // them took. A file that does not decode gives its reason and writes
    // nothing.
    std::expected<void, QString> importGlobalSettings(const QByteArray &file, RunDone completion = {},
                                                      QObject *teller = nullptr);
    void applyGlobalSettings(const QuessaMouseDeviceSettings &record, RunDone completion = {},
                             QObject *teller = nullptr);
    // Writes sixteen settings and every mapping into the active profile,
    // then refreshes; `completion` hears whether every write took.
    void importOnboardConfig(const QuessaMouseProfileSnapshot &snapshot, RunDone completion = {},
                             QObject *teller = nullptr);

    // Every failure the store reports is told once, on the page shown: by
    // the first page registered here whose `shows` holds (it tells it its own
    // way through `tell`), else as a toast over whatever page is shown then
    // (the user went to another page, another device or home). A page is
    // forgotten when it goes.
    void tellFailuresOn(QObject *page, std::function<bool()> shows, std::function<void(const QString &)> tell);

    static QString failureMessage(const QString &settingName);
    // The write of `settingName` and the read after it went unanswered.
    static QString unansweredMessage(const QString &settingName);
    // Whether the record holds what the mouse holds for the setting that
    // command (type, id) writes: not while it is unknown (see above).
    bool knowsSetting(quint8 type, quint8 id) const { return !m_unknown.contains(settingKey(type, id)); }
    // The commands that write the settings the pages show.
    struct SettingCommand {
        quint8 type;
        quint8 id;
    };
    static constexpr SettingCommand sleepWrite{0x00, 0x07};
    static constexpr SettingCommand pollingWrite{0x01, 0x00};
    static constexpr SettingCommand scrollWrite{0x00, 0x22};
    static constexpr SettingCommand lodWrite{0x01, 0x08};
    bool knows(SettingCommand c) const { return knowsSetting(c.type, c.id); }
    // Whether the store does not know what the mouse holds of a setting
    // the pages show (its read refused or unanswered; false while a
    // refresh runs).
    bool unreadSettings() const { return !isRefreshing && !m_unknown.isEmpty(); }
    static QString dpiMismatchText() { return QStringLiteral("DPI 档位写入未生效，请确认鼠标连接后重试"); }
    // A stage change made on a table the page had not read: not written;
    // the mouse's table was read and is shown.
    static QString dpiReadAgainText() { return QStringLiteral("未能写入 DPI 档位：鼠标的档位刚刚才读到，请在其上重新修改"); }

signals:
    void settingsChanged(const QuessaMouseDeviceSettings &settings);
    void batteryChanged(int percent, bool charging);
    void errorReported(const QString &message);

private:
    bool m_refreshAnswered = true;
    struct Write;
    void runWrite(const Write &write, Done done);
    // A write's fields shown at once; its end keeps them (the mouse took
    // them) or puts back what the mouse last took.
    quint64 beginWrite(const Write &write);
    void endWrite(const Write &write, quint64 serial, bool ok);
    // Ends a write whose mouse had gone by its turn (or went while it was
    // out): nothing was refused, the record shows what the mouse last took
    // (it is read again when it is back), and the user hears that the
    // device was disconnected, once for the writes that went with it.
    void endGone(const Write &write, quint64 serial, Done done);
    bool m_goneTold = false;
    // Ends a write that reached the mouse and went unanswered (`done` hears
    // whether the mouse holds what it wrote): the setting is read back when
    // it can be, else it is unknown (or, the mouse gone, put back).
    void endUnanswered(const Write &write, quint64 serial, Done done);
    // Decodes the answer of read step `index` into `into` (and what the
    // step keeps beside the record); whether it gave a value.
    bool decodeReadStep(int index, quint8 profile, const QuessaMouseReply &r, QuessaMouseDeviceSettings &into);
    // The read step that reads what command (type, id) writes; -1 when the
    // mouse has none.
    static int readStepOf(quint8 type, quint8 id);
    // Reads that setting now (known again once answered, unless changed
    // since); `then` hears whether it was read.
    void readSetting(quint8 type, quint8 id, Done then);
    void notifySettings();
    void setBattery(int percent, bool charging, bool notify);
    void readAllSettings(std::function<void()> then);
    void runReadStep(int index, quint8 profile, std::function<void()> then);
    void refreshBody(std::function<void()> completion);
    void writeDPIStageTable(const QList<QuessaMouseDPIStage> &stages, quint8 profile, bool skipVerification, Done done);
    void compareDPIStages(const QList<QuessaMouseDPIStage> &written, const QList<QuessaMouseDPIStage> &device,
                          const QString &source);
    void resetNext(QList<quint8> profiles, qsizetype index, bool allOk, RunDone completion, QPointer<QObject> teller);
    // Tells a run's failure the store is to tell: `refused`, or the device
    // disconnected (once for what went with it) when its mouse went.
    void tellRunFailure(RunEnd end, const QString &refused);
    void runImport(const QuessaMouseDeviceSettings &record, int steps, QList<QuessaMouseButtonMapping> mappings,
                   RunDone completion, QObject *teller);
    void readExportButton(qsizetype index, QList<QuessaMouseButtonMapping> mappings,
                          std::function<void(std::optional<QByteArray>)> completion);
    Scheduler *scheduler() const;
    void tellFailure(const QString &message);

    struct FailureTeller {
        QPointer<QObject> page;
        std::function<bool()> shows;
        std::function<void(const QString &)> tell;
    };
    QList<FailureTeller> m_failureTellers;
    QPointer<QuessaMouseDataManager> m_engine;
    bool m_suspended = false;
    // Set while the writes of a run whose caller tells its outcome are queued.
    bool m_callerTells = false;
    SchedulerTimer m_poll;
    SchedulerTimer m_dpiCoalescer;
    std::function<void()> m_pendingDPIWrite;
    // Per setting: its writes still out, the latest one's serial and the
    // record as the mouse last took that setting.
    struct WriteTrack {
        int inFlight = 0;
        quint64 serial = 0;
        QuessaMouseDeviceSettings confirmed;
    };
    QHash<QString, WriteTrack> m_writes;
    // The settings written since their reads went out (settingKey()).
    ChangedSinceRead m_changed;
    // The settings whose value is unknown (settingKey()).
    QSet<int> m_unknown;
    // Set while the stage table is read before an edit of it.
    bool m_readingStages = false;
    static int settingKey(quint8 type, quint8 id);
};
