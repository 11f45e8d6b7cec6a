#pragma once

#include "models/snorrow/SNorrowKBPages.h"

#include "kit/BaseVC.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardEnums.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class KBackTextImgButton;
class KCustomSuperKeyTypeView;
class KImgAndTitleButton;
class QLabel;
class QScrollArea;
class SNorrowKBDataManager;
class SuperKeyGuideView;
class UnreadNotice;

// The SNorrow keyboard's super-accessory page: the wireless Quorl
// accessories paired with the keyboard, one tile per accessory in rows of
// four (padded with empty places to four or eight), connected ones first.
//
// The page reads the keyboard's Quorl key block when it opens, when the
// keyboard reports an accessory on its own (0x13) and after an unbinding,
// then asks for each accessory's index and battery (0x19). A click on a
// tile makes that accessory identify itself (0x17 with its identifier); in
// manage mode the user selects tiles and unbinds them (0x15 0x82 with the
// identifiers) after confirming. Each read (block, indexes) ends once, with
// the loading overlay gone; a failure is told. The unbinding is one of the
// keyboard's saves (KeySaveQueue): it covers nothing, the tiles change
// once the keyboard took it (read again), and a refusal is told once, on
// this page or, once it went, on the page shown. Until the page read the
// keyboard's accessories (a read refused, unanswered or failed) it unbinds
// nothing: manage mode does not open, and the notice says so once,
// offering "Read again". A button
// press on a connected accessory blinks its tile for 5 s. The pairing
// guide opens from the title row. GUI thread only.
class SNorrowKBSuperKeyExtenseVC : public BaseVC
{
    Q_OBJECT
public:
    explicit SNorrowKBSuperKeyExtenseVC(QWidget *parent = nullptr,
                                        const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    ~SNorrowKBSuperKeyExtenseVC() override;

    static constexpr int kTileSize = 228;
    static constexpr int kTileSpacing = 24;
    static constexpr int kTilesPerRow = 4;
    static constexpr int kBlinkMs = 5000;
    static constexpr int kBlinkFrameMs = 300;

    KBackTextImgButton *backBtn;
    KImgAndTitleButton *guideLink;
    KImgAndTitleButton *managerBtn;
    KImgAndTitleButton *cancelBtn;
    KImgAndTitleButton *unbindBtn;
    QLabel *titleLabel;
    QScrollArea *keysContainerView;
    QWidget *rowsStackView;
    QList<KCustomSuperKeyTypeView *> keyViews;
    QPointer<SuperKeyGuideView> guideView;

    // --- Records -----------------------------------------------------------
    // Not an empty slot: the identifier is none of 0, FFFFFFFF, FFFFFF00.
    static bool isValidAccessory(const QUORL_KEYBOARD_MAPPING_INFO &record);
    static SuperKeyType tileKind(const QUORL_KEYBOARD_MAPPING_INFO &record);
    // The entries the tiles show: the valid records in block order, padded
    // with empty records to 4 (fewer than 4) or 8 (5 to 7), connected first.
    static QList<QUORL_KEYBOARD_MAPPING_INFO> tileEntries(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records);
    // The identify command for an accessory: 17 00 .. 00 and the identifier
    // (u32 little-endian).
    static QByteArray identifyPacket(quint32 uuid);

    void refreshUI() override;

    // --- Flows ---------------------------------------------------------------------
    void readAccessories();
    void handleConfigIndexReply(const std::optional<QByteArray> &reply,
                                const QList<QUORL_KEYBOARD_MAPPING_INFO> &records);
    void refreshAccessoryViews();
    bool isManageMode() const { return m_manageMode; }
    // Whether the page read the keyboard's accessories (it unbinds only
    // then), and the notice that says it did not.
    bool knowsAccessories() const { return m_known; }
    UnreadNotice *unreadNotice() const { return m_unread; }
    void setManageMode(bool on);
    void unbindClicked();
    void identifyAccessory(quint32 uuid);
    void handleAccessoryInfo(const QByteArray &payload);
    // A button event of accessory `accessory` (0-based place): a press on a
    // connected accessory blinks its tile.
    void handleAccessoryKey(int accessory, int button, int pressed);
    void openGuide();

    // Messages (string-table keys).
    static QString accessoryReadFailedText() { return QStringLiteral("读取配件信息失败，请重试"); }
    static QString unbindFailedText() { return QStringLiteral("解绑失败，请检查键盘连接后重试"); }

signals:
    // The tiles were laid out again from a fresh read.
    void accessoriesShown();
    // An unbinding ended (the accessories are being read again).
    void unbindEnded(bool ok);
    // A read of the accessories ended: block and indexes read, or not.
    void readEnded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // readAccessories() speaking to the page's keyboard.
    void readAccessoriesOn();
    SNorrowKBDataManager *data() const;
    void setupBackground();
    void addSubviews();
    void configureButtons();
    void setupConstraints();
    void bindActions();
    void layoutTiles(const QList<QUORL_KEYBOARD_MAPPING_INFO> &entries);
    void placeTiles();
    void unbindDone(bool ok);
    // The loading overlay stays while any read or unbinding waits.
    void beginWait();
    void endWait();
    void toast(const QString &key);

    SNorrowKBPages m_pages;
    bool m_manageMode = false;
    bool m_known = false;
    UnreadNotice *m_unread = nullptr;
    int m_waits = 0;
    // A tile's blink generation: a later press restarts the 5 s.
    QHash<KCustomSuperKeyTypeView *, int> m_blinks;
};
