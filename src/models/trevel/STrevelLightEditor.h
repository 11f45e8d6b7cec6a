#pragma once

#include "models/trevel/KeyboardTrevelRecords.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class DeviceHub;
class KeyboardTarget;
class SNorrowKBDataManager;

// What the Trevel lighting page edits and how it reaches the keyboard,
// without any widget.
//
// Two things are edited: the light block of the profile record (bytes
// 1482-1499 of its image: effect, colour, brightness, speed, direction,
// sleep value, the custom-colour and dynamic-lighting switches) and the
// per-key colour table (320 bytes, 3 colour bytes per key index). Every
// edit also lands in the profile being edited (KeyBoardTrevelConfigManager::editedProfile,
// light fields only), so the record the profile page keeps or stores is
// the one shown here.
//
// Writes. The light block goes out as key reports off (08 00), one data
// write at offset 1482 (01 00 12 00 CA 05 00 00 + 18 bytes), key reports on
// (08 01); the colour table as six custom-colour writes (0x0E) of at most
// 54 bytes, so each report stays within 64 bytes. Slider changes are
// debounced 150 ms, the light block and the colour table each in its own
// slot, so a pending write of one is never dropped for the other; the
// other edits write at once. Each chain ends once: with the keyboard's
// answers, an error reply, a time-out (the reply hub's) or the keyboard's
// removal, and a light-block chain switches key reports back on in every
// case. One chain of a kind runs at a time; a write asked for meanwhile
// runs once after it, with the values of that moment, whether the one
// before it was taken or refused. A refusal puts back only the fields the
// refused write carried that the user has not changed since.
//
// When the edited profile is a stored one (KSaveKeyData::isNeedSync false)
// the edits change that record only and nothing is sent.
//
// GUI thread only.
class STrevelLightEditor : public QObject
{
    Q_OBJECT
public:
    // What a light write the keyboard refused tells.
    static QString lightSaveFailedText() { return QStringLiteral("灯光保存失败"); }
    // Keys of the lighting keyboard picture, and the entries of the key
    // flag lists (the ones past the picture are carried, never reached).
    static constexpr int pictureKeyCount = 68;
    static constexpr int flagCount = 87;
    static constexpr int debounceMs = 150;
    static constexpr int colourChunkSize = 54;
    static constexpr quint32 ledsSleepValue = 20;
    static constexpr quint8 resetTheme = quint8(LEDThemeType::keyResonance);

    using Flags = std::array<bool, flagCount>;
    using Done = std::function<void(bool)>;

    // `hub` nullptr: the program's hub.
    explicit STrevelLightEditor(DeviceHub *hub = nullptr, QObject *parent = nullptr);
    ~STrevelLightEditor() override;

    // --- State ------------------------------------------------------------------------
    const KeyboardTrevelMappingInfo &configModel() const { return m_config; }
    // Takes the record to edit; writes nothing.
    void setConfigModel(const KeyboardTrevelMappingInfo &record);
    // Takes the profile being edited: that of the keyboard the editor's page
    // was opened for (openFor), else of the keyboard shown.
    void loadEditedProfile();
    // The keyboard the editor's page was opened for (shared with the page's
    // other views): every write goes to it, whichever keyboard is shown
    // when it goes out, or fails once it has gone. Not given: the keyboard
    // shown.
    void openFor(std::shared_ptr<KeyboardTarget> keyboard) { m_target = std::move(keyboard); }
    const LEDTrevelCustomTheme &customTheme() const { return m_theme; }
    const Flags &keySelection() const { return m_selection; }
    const Flags &keyTurnedOff() const { return m_turnedOff; }
    bool isCustomMode() const { return m_customMode; }
    // The mode the user chose; writes nothing.
    void setCustomMode(bool custom);
    // Whether edits reach the keyboard (the keyboard's own profile) or only
    // the stored record being edited.
    static bool editsKeyboard();

    // --- Edits ------------------------------------------------------------------------
    // Effect 1-20; the custom colours off. Written at once.
    void chooseEffect(quint8 theme);
    void setDynamicLighting(bool on);
    // Basic mode only: the effect colour (components clamped to 0-255).
    void applyBasicColor(const QColor &colour);
    void clearBasicColor();
    // 0-100 (clamped); debounced.
    void setBrightness(int value);
    void setSpeed(int value);
    void setDirection(bool up);
    // Toggles key `index` of the selection (0-86; others ignored).
    void toggleCustomKey(int index);
    // The colour of `index` in the table (black for an index outside it).
    QColor keyColour(int index) const;
    // The selected keys take `colour`; the table write is debounced (also
    // with no key selected).
    void applyCustomColor(const QColor &colour);
    // The colour of hue (degrees, 0-360) and saturation (0-100) at full
    // brightness.
    static QColor colourOf(double hueDegrees, double saturation);

    // --- The toolbar ------------------------------------------------------------------
    // Basic mode only: the selected keys go dark and unselected, the table
    // is written at once.
    void turnOffSelectedKeys();
    void selectWASDKeys();
    void selectAllKeys();
    void invertKeySelection();
    void clearKeySelection();
    // The default light block (effect 17, everything else 0), the table
    // and the flags cleared; only the light block is written.
    void resetLighting();

    // --- Writes -----------------------------------------------------------------------
    void uploadLightConfig(Done done = {});
    void scheduleLightConfigUpload();
    // An edit still waiting for the user's pause goes out now (the page is
    // left: it is written, not dropped).
    void flushPending();
    void uploadCustomTheme(Done done = {});
    void scheduleCustomThemeUpload();
    bool isLightUploadPending() const { return m_lightTimer.isActive(); }
    bool isThemeUploadPending() const { return m_themeTimer.isActive(); }
    bool isLightWriteRunning() const { return m_lightRunning; }
    bool isThemeWriteRunning() const { return m_themeRunning; }

signals:
    // The record or the mode changed: the controls follow. Every change of
    // the record also puts the mode back in line with its custom-colour
    // switch (custom when it is 1); only setCustomMode() leaves it apart.
    void modelChanged();
    // The key flags changed: the key caps follow.
    void keyFlagsChanged();
    // A selected key's colour, for the preview square.
    void previewColourChanged(const QColor &colour);
    // A light block write ended; after a failure the record is back at the
    // light block the keyboard holds.
    void lightWriteFinished(bool ok);
    void themeWriteFinished(bool ok);

private:
    SNorrowKBDataManager *keyboard() const;
    // Runs `work` with `kb` speaking to the editor's keyboard.
    void onOwnKeyboard(SNorrowKBDataManager *kb, const std::function<void()> &work) const;
    // The keyboard whose profile the editor edits (the page's, else shown).
    QObject *editedKeyboard() const;
    std::shared_ptr<KeyboardTarget> m_target;
    // The keyboard whose edited profile the editor took (loadEditedProfile):
    // its light fields go back there.
    QPointer<QObject> m_editedOn;
    bool m_loaded = false;
    bool m_tookKeyboard = false;
    // The mode follows the record's custom-colour switch, then
    // modelChanged().
    void refresh();
    // Changes the record's light block, refreshes and writes it.
    enum class Write { now, debounced };
    void editBlock(const std::function<void(KeyboardTrevelMappingInfo &)> &change, Write write = Write::now);
    // The light fields of the record into the profile being edited.
    void storeLightFields();
    void setColourAt(int index, quint8 r, quint8 g, quint8 b);
    void runLightChain(Done done);
    // `written`: the light block the write carried.
    void finishLight(bool ok, const KeyboardTrevelMappingInfo &written, const Done &done);
    void finishTheme(bool ok, const Done &done);

    QPointer<DeviceHub> m_hub;
    KeyboardTrevelMappingInfo m_config;
    // The light block the keyboard was last known to hold: the record given,
    // then each light write it took.
    KeyboardTrevelMappingInfo m_held;
    LEDTrevelCustomTheme m_theme;
    Flags m_selection{};
    Flags m_turnedOff{};
    bool m_customMode = false;

    SchedulerTimer m_lightTimer;
    SchedulerTimer m_themeTimer;
    bool m_lightRunning = false;
    bool m_themeRunning = false;
    // A write asked for while one of its kind ran, with its completions.
    std::optional<std::vector<Done>> m_lightAgain;
    std::optional<std::vector<Done>> m_themeAgain;
};
