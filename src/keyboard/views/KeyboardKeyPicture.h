#pragma once

#include "device/KeyboardMapping.h"
#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "macro/MacroDataModel.h"

#include <QByteArray>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CustomQuorl;
class CustomSuperKeyView;
class DeviceHub;
class KNorrowKBCustomButton;
class KShowView;
class QLabel;
class QPainter;
class Scheduler;
class TabScroll;

// The two lines of a key's hover card and, when the rule that made them
// decides it, KeyClass's symbol flag.
struct KeyTip {
    QString upper;
    QString lower;
    std::optional<bool> symbol;
    // The card keeps the texts it shows (only the symbol flag is set).
    bool keepTexts = false;
    friend bool operator==(const KeyTip &, const KeyTip &) = default;
};

namespace KeyTipRules {
// The card of a key whose assignment name is `name` (KeyClass::keyValue):
// a shifted symbol ("shiftCLick"), a disabled key, or the category of the
// first key of `table` whose legend holds the name (digits only: letters
// and digits; a combination or light-shortcut title; else symbols).
KeyTip named(const QString &name, KeyLayoutTable table);
// The card of a key doing its own job: the first titled category of its
// layout entry (light shortcuts are never tried) and the last part of its
// legend, empty when that part holds the localised `hiddenWord`.
KeyTip plain(const KeyLayoutInfo &info, const QString &hiddenWord);
// The last "VV"-separated part of a legend or a name.
QString lastPart(const QString &text);
} // namespace KeyTipRules

// What a key press does on a key picture: the arrows move the keyboard
// focus to the next or previous key, Space and Enter pick the focused key,
// Escape takes the hover card away; anything else is not the picture's.
enum class KeyPictureKey { none, next, previous, pick, dismiss };
KeyPictureKey keyPictureAction(int qtKey);
// The focus index after a step over `count` keys, wrapping; the first key
// when nothing had the focus.
int steppedFocus(int index, int step, int count);

// Draws every key of `table` that has a frame as an outlined cap with its
// legend (the stand-in for a keyboard artwork the resources lack); keys
// for which `skip` answers true are left out.
void drawKeyCaps(QPainter &p, KeyLayoutTable table, const QFont &font, const QColor &outline,
                 const std::function<bool(KeyConfig)> &skip = {});

// A key's legend as drawn in a box: its lines and its font.
struct KeyLegend {
    QString text;
    QFont font;
};
// The legend `legend` (lines split by "\n") fitted into `box`: a line
// wider than the box is broken at its spaces where the lines still fit
// the box's height, and a legend still too wide gets a smaller font (down
// to 6 pixels), so that no legend is cut by its key's edges.
KeyLegend fitKeyLegend(const QString &legend, const QFont &font, const QSizeF &box);
// The box a key's legend is drawn in, for a key of `table`'s frame.
QRectF keyLegendBox(const KeyFrame &frame);
// The legend drawn on key `index` of `table` (lines split by "\n"): its
// layout label; a super key's short name over its number ("Super" / "1",
// "超级" / "1"), so that no word of it is broken on a one-unit cap.
QString keyCapLegend(KeyLayoutTable table, int index);

// What a keyboard key picture needs of its keyboard's data layer: the
// macros read from the keyboard, the accessory records the pages share,
// the accessory index query, the accessory block read and the keyboard's
// own accessory notices. A model folder registers the maker of its data
// layer; the pictures are built on whichever is registered.
class KeyPictureData
{
public:
    using Records = QList<QUORL_KEYBOARD_MAPPING_INFO>;
    virtual ~KeyPictureData() = default;

    virtual QList<MacroDataModel> macros() const = 0;
    // The accessory records the pages share (replaced by every block read).
    virtual Records &accessoryRecords() = 0;
    // The slot called after a macro binding changed in the local copies.
    virtual std::function<void()> &macroCompleteSlot() = 0;
    // The index query for `uuids`; its reply payload, nothing on failure.
    virtual void requestIndexes(const QList<quint32> &uuids,
                                std::function<void(std::optional<QByteArray>)> done) = 0;
    // Reads the accessory block: its records, or the error's text.
    virtual void readAccessoryBlock(std::function<void(std::optional<Records>, const QString &error)> done) = 0;
    // Calls `fn` with every accessory notice while `context` lives.
    virtual void onAccessoryNotice(QObject *context, std::function<void(const QByteArray &)> fn) = 0;
    // The scheduler for the picture's delays.
    virtual Scheduler *scheduler() const = 0;

    using Maker = std::function<std::unique_ptr<KeyPictureData>(DeviceHub *hub)>;
    static void registerMaker(Maker maker);
    // The registered layer for `hub`; nullptr when none is registered.
    static std::unique_ptr<KeyPictureData> make(DeviceHub *hub);
};

// The picture of a 68-key keyboard (SNorrow, Trevel) on its function page:
// the artwork with a transparent button over every key, the pointer to the
// configuration key, the dark covers over Fn and Fn2, the volume
// highlight, a two-line hover card and four accessory cards below.
//
// A click on a key (key and macro tabs) selects it: KData takes its
// firmware index and HID usage, quorlKeyInfo is cleared, the key-click
// slot hears the key, and the key alone is tinted until the assigned keys
// are tinted again. A click on a button of a connected accessory card
// selects that accessory key. Holding Fn or Fn2 shows the Fn layer's
// artwork; pressing an accessory button lights it on its card.
//
// Built once at construction; nothing is sent from drawing. The accessory
// index query runs from reloadQuorlStates(), the accessory block is read
// again on a later refresh request or an accessory notice. The closures
// put into the shared slots hold the picture weakly and are taken out
// when it goes while they are still its own. GUI thread only.
class KeyboardKeyPicture : public QWidget
{
    Q_OBJECT
public:
    // The room at the right edge the scroll bar takes when the page is
    // short; pages give the picture this much beside the artwork.
    static constexpr int scrollBarRoom = 12;

    static constexpr int pictureTop = 110;
    static constexpr int pictureWidth = 700;
    static constexpr int pictureHeight = 296;
    static constexpr int tipWidth = 152;
    static constexpr int tipHeight = 46;
    static constexpr int cardCount = 4;
    static constexpr int cardWidth = 160;
    static constexpr int cardHeight = 180;
    static constexpr int cardPitch = 180;
    static constexpr int cardGap = 30;

    ~KeyboardKeyPicture() override;

    FunctionType functionType = FunctionType::key;
    // Shows the configuration pointer and the Fn cover, or on the volume
    // tab the volume highlight instead.
    void updateForFunctionType();
    // Asks the keyboard for the accessories' indexes and battery and shows
    // the cards again; `answered` hears whether the keyboard answered (not
    // called when there was no keyboard to ask or the picture went).
    void reloadQuorlStates(std::function<void(bool)> answered = {});

    // The key's frame on the artwork for the edition (0 standard, else the
    // Dorsel edition): (x, y - 2) or (x - 1, y - 3), (w + 5) x (h + 4).
    static QRect keyButtonFrame(const KeyFrame &frame, int edition);
    // Where the dark cover over `key` (k_Fn or k_Fn2) lies on a picture
    // drawn from `table`: on its key cap, empty when the table has no such
    // key.
    static QRect fnCoverFrame(KeyLayoutTable table, KeyConfig key);
    // The artwork of the Fn layer while Fn or Fn2 is held, else `normal`.
    static QString artworkFor(SuperFunctionKey key, bool pressed, int edition, const QString &normal);
    // The accessories shown on the four cards: bound ones (an identifier
    // other than 0, FFFFFFFF, FFFFFF00 and FFFF00FF), connected first,
    // padded with empty records to four; later ones are left out.
    static QList<QUORL_KEYBOARD_MAPPING_INFO> cardRecords(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records);
    // The hover card of accessory button `number` (1-4) of `record` (as
    // stored); nothing when it has no such button.
    static std::optional<KeyTip> accessoryTip(const QUORL_KEYBOARD_MAPPING_INFO &record, int number,
                                              const QList<MacroDataModel> &macros);
    // The hover card of keyboard key `key` from the shared model.
    KeyTip tipFor(KeyConfig key) const;

    // The parts, for the page's keyboard habits and for tests.
    KImageView *artwork() const { return m_keyImg; }
    KShowView *tooltip() const { return m_ss; }
    const QList<KNorrowKBCustomButton *> &keyButtons() const { return m_btnArrs; }
    KNorrowKBCustomButton *buttonFor(KeyConfig key) const;
    const QList<CustomSuperKeyView *> &accessoryCards() const { return m_keyViews; }
    QWidget *volumeCover() const { return m_volumeCoverView; }
    QWidget *fnCover() const { return m_fnCoverView; }
    QWidget *fn2Cover() const { return m_fn2CoverView; }
    QWidget *configMarker() const { return m_configCricle; }
    QLabel *configHint() const { return m_configShowLb; }
    KeyPictureData *data() const { return m_data.get(); }
    bool isFirstLoad() const { return m_isFirstLoad; }

    // The views' closures: the pointer over a key, a key clicked, the
    // pointer over an accessory button, an accessory button clicked.
    void showKeyTooltip(KeyConfig key, bool entered, QWidget *button);
    void selectKey(KeyConfig key);
    void showAccessoryKeyTooltip(CustomQuorl *button, const QUORL_KEYBOARD_MAPPING_INFO &record, int number,
                                 bool entered);
    void selectAccessoryKey(KeyConfig key, CustomQuorl *button, const QUORL_KEYBOARD_MAPPING_INFO &record,
                            int number);
    // The keyboard's live reports: a super key, an accessory button.
    void showFnLayer(SuperFunctionKey key, bool pressed);
    void showAccessoryPress(int accessory, int number, int state);
    // The refresh request of the left panels.
    void refreshRequested();
    // Tints every assigned key; with `cards` also shows the cards again.
    void markAssignedKeys(bool cards);
    // Shows the four cards from the stored records.
    void refreshAccessoryCards();

    QSize sizeHint() const override { return {pictureWidth + 60, pictureTop + pictureHeight + cardGap + cardHeight}; }

protected:
    KeyboardKeyPicture(DeviceHub *hub, QWidget *parent);
    // A picture of a family with a data layer of its own whose keys are
    // named by `layout`.
    KeyboardKeyPicture(std::unique_ptr<KeyPictureData> data, KeyLayoutTable layout, QWidget *parent);

    // What the two pictures place differently.
    virtual bool centredArtwork() const = 0;
    // A key's own legend is not shown when it holds this (localised) word.
    virtual QString hiddenLegendWord() const = 0;

    // Builds the picture and installs the closures; the subclass's
    // constructor calls it.
    void build();
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildKeyButtons();
    // Hands the wheel turns over the key and accessory buttons to the
    // picture's scrolling.
    void passWheelsOn();
    void placeParts();
    void installHandlers();
    void setButtonsTinted(bool on);
    void ensureAccessoryCards();
    void readAccessoryBlock();
    void queryIndexes(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records, std::function<void(bool)> answered = {});
    void placeTooltipOver(QWidget *button);
    void hideTooltipOf(QWidget *button);
    void showTip(const KeyTip &tip);
    void retranslate();
    int edition() const;

    std::unique_ptr<KeyPictureData> m_data;
    KeyLayoutTable m_layout = KeyLayoutTable::Default;
    KShowView *m_ss = nullptr;
    // Scrolls the picture and the accessory cards below it when the page
    // leaves them less height.
    TabScroll *m_scroll = nullptr;
    KImageView *m_keyImg = nullptr;
    QList<KNorrowKBCustomButton *> m_btnArrs;
    KLayerView *m_volumeCoverView = nullptr;
    KLayerView *m_fnCoverView = nullptr;
    KLayerView *m_fn2CoverView = nullptr;
    QLabel *m_configShowLb = nullptr;
    KLayerView *m_configLine = nullptr;
    KImageView *m_configCricle = nullptr;
    QList<CustomSuperKeyView *> m_keyViews;
    QPointer<QWidget> m_tipOwner;
    bool m_isFirstLoad = true;
    int m_focusIndex = -1;
};
