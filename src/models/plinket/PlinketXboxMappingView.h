#pragma once

#include "models/plinket/PlinketXboxKeyType.h"
#include "gamepad/SlotFieldWriter.h"
#include "models/plinket/PlinketXboxProfile.h"
#include "gamepad/views/FunctionTabPage.h"

#include "device/RecordMacroFunRecord.h"
#include "kit/ReadingNote.h"

#include <QList>
#include <QPointer>

#include <array>
#include <optional>
#include <utility>

class ControllerMacroTransfer;
class DeviceHub;
class KImageView;
class KShowView;
class PlinketButtonView;
class PlinketChooseKeyView;
class QLabel;
class TabScroll;

// The mapping tab of the PlinketXbox function page: the controller's
// picture ("Home_Plinket" on the Switch platform, else "Home_Plinket_X",
// 580 x 387) with an invisible button over every key that has a marker
// (the key table's frames x 2.88) and the configuration-key callout
// ("按下配置键启用配置").
//
// A key is lit when the slot being edited (KSaveGamepadData's current
// configuration) maps it to something other than the platform's default,
// or when a macro read from the controller is bound to it. Hovering or
// focusing a key shows what it does: "宏功能" and the macro's name, or
// "按键" and the key or stick direction it sends. Clicking it (or Space,
// Enter) lays the key chooser over the function page; the chosen key's
// value (0 for the N key, a stick direction's value for a direction) goes
// into the slot's key map at once, and, while the controller's own profile
// is edited (KSaveKeyData::isNeedSync) with a slot of 0-2, to the
// controller at 228 + 92 x slot + 4 x entry, followed by the save once the
// write is acknowledged. A failed write is shown and the entry gets its
// previous value back (unless it changed again meanwhile); a slot outside
// 0-2 refuses the edit.
//
// The controller's macros are read when the tab is shown (only for the
// controller's own profile; a stored profile's own table gives its
// bindings), one read at a time; a change chosen during a read is written
// once it ends, and a read waits for the writes. While a read is out the
// tab says "Reading…" at its foot; a read that fails (refused, unanswered,
// unreadable, the controller gone) is told once, while the tab is still
// shown, and the keys keep the macros the slot's bind table names. The tab keeps the
// function page's live-input poll off (GamepadManager::controlNeedStop)
// from its creation. GUI thread.
class UnknownValueNote;

class PlinketXboxMappingView : public FunctionTabPage
{
    Q_OBJECT
public:
    static constexpr QSize pictureSize{580, 387};
    static constexpr int pictureTop = 24;
    static constexpr double markerScale = 2.88;
    static constexpr QSize tooltipSize{152, 46};

    using DefaultKeys = std::array<quint32, MapKeyRecord::keyCount>;
    // The stored values that differ from the platform's defaults: keys
    // sending another key, and keys sending a stick direction.
    struct Changes {
        QList<std::pair<int, KeyMap>> keys;
        QList<std::pair<int, PlinketXboxKeyType>> sticks;
    };

    // `hub` nullptr: the program's hub.
    explicit PlinketXboxMappingView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~PlinketXboxMappingView() override;

    KImageView *controllerImg;
    QLabel *configShowLb;
    QWidget *configLine;
    KImageView *configCricle;
    KShowView *ss;
    QList<PlinketButtonView *> btnArrs;
    QPointer<PlinketButtonView> currentShownButton;
    Changes changeKey;
    QList<PlinketXboxKeyType> allHighBtn;
    // The bound macros (records with steps) of the slot.
    QList<RecordMacroContent> macroArrs;

    // The default value of each key-map entry on `platform`.
    static DefaultKeys defaultKeys(GamepadMode platform);
    // The entry of the default table holding `key`; none for a key with no
    // entry.
    static std::optional<int> mapKeyIndex(KeyMap key, GamepadMode platform);
    // The value written for a stick direction; none for other keys.
    static std::optional<quint32> stickValue(PlinketXboxKeyType key);
    // The stick direction a stored value stands for; none for others.
    static std::optional<PlinketXboxKeyType> stickDirection(quint32 value);
    // Classifies the key-map values: an entry equal to its default is
    // unchanged, and so is a back key (P1-P4) holding 0; a stick
    // direction's value is a direction; a button value is that key; any
    // other value reads as the N key's direction (no function).
    static Changes changedKeys(const QList<quint32> &values, GamepadMode platform);

    PlinketButtonView *button(PlinketXboxKeyType type) const;
    // What the tooltip of `type` says: (upper line, lower line).
    std::pair<QString, QString> tipTexts(PlinketXboxKeyType type) const;
    void showKeyTip(PlinketXboxKeyType type, bool entered, PlinketButtonView *button);
    // Lays the chooser over the function page; null without one.
    PlinketChooseKeyView *openKeyChooser(PlinketXboxKeyType type);
    PlinketChooseKeyView *chooser() const { return m_chooser.data(); }
    // The chooser's answer for the key `clicked`.
    void applyChosenKey(PlinketXboxKeyType chosen, PlinketXboxKeyType clicked);

    // Reads the controller's macros again (after the running read).
    void reloadModel();
    bool isReadingMacros() const { return m_reading; }
    ReadingNote *readingNote() const { return m_readingNote; }
    // Told on the page when the macros could not be read.
    static QString macrosNotReadText() { return QStringLiteral("读取手柄宏失败，请重新连接手柄后再次打开此页"); }
    void refreshChangedKeys();
    // The connected controller's writer of the key map (it outlives the
    // tab).
    SlotFieldWriter &writer() { return PlinketXboxProfile::writer(PlinketXboxProfile::keyMapFields(), m_hub, this); }

    void tabShown() override;
    void tabHidden() override;
    void refreshFromModel() override;
    bool wantsInputPoll() const override { return false; }

signals:
    // A mapping change ended: saved on the controller, kept in memory only,
    // or failed (the error).
    void writeEnded(const SlotFieldWriter::Result &result);
    // A macro read ended and the marks show it.
    void macrosShown();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUI();
    void layoutCallout();
    void refreshTexts();
    void refreshButtonStates();
    void applyHighlights();
    void startRead();
    void tellReadFailed();
    void writeValue(int index, quint32 value);
    void writeDone(int index, quint32 previous, quint32 value, const SlotFieldWriter::Result &result);
    GamepadMode platform() const;

    DeviceHub *m_hub;
    ControllerMacroTransfer *m_macros;
    QPointer<PlinketChooseKeyView> m_chooser;
    // Scrolls the picture when the function page leaves it less height.
    TabScroll *m_scroll;
    ReadingNote *m_readingNote;
    // Held while the macro read is out.
    ReadingNote::Hold m_readingHold;
    bool m_shown = false;
    bool m_reading = false;
    bool m_readWanted = false;
    // Changes chosen during a macro read: (entry, value).
    QList<std::pair<int, quint32>> m_waiting;
    // Says when what the controller holds of a key is not known.
    UnknownValueNote *m_unknownNote = nullptr;
};
