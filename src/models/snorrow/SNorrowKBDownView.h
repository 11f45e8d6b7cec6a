#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "models/snorrow/SNorrowKBPages.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DeviceHub;
class SNorrowKBDataManager;

// The SNorrow keyboard picture of the function page: its keys with their
// assignments, the accessory cards, hover texts and the selected key
// (KeyboardKeyPicture), the artwork centred on the page.
class SNorrowKBDownView : public KeyboardKeyPicture
{
    Q_OBJECT
public:
    explicit SNorrowKBDownView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    // The picture of a family that speaks through its own reply hub.
    SNorrowKBDownView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages);
    ~SNorrowKBDownView() override;

protected:
    bool centredArtwork() const override { return true; }
    QString hiddenLegendWord() const override { return QStringLiteral("辅助按键"); }
};

// The key pictures' data layer on the keyboard reply hub that the SNorrow
// and Trevel keyboards share: its macro manager, the shared accessory
// records, the index query (0x19), the Quorl block reader and the
// keyboard's accessory notices (0x13).
class SNorrowKeyPictureData : public KeyPictureData
{
public:
    explicit SNorrowKeyPictureData(SNorrowKBDataManager *data);
    // The data of `pages`' keyboard: what the picture asks goes to it.
    SNorrowKeyPictureData(SNorrowKBDataManager *data, const SNorrowKBPages &pages);

    QList<MacroDataModel> macros() const override;
    Records &accessoryRecords() override;
    std::function<void()> &macroCompleteSlot() override;
    void requestIndexes(const QList<quint32> &uuids, std::function<void(std::optional<QByteArray>)> done) override;
    void readAccessoryBlock(std::function<void(std::optional<Records>, const QString &error)> done) override;
    void onAccessoryNotice(QObject *context, std::function<void(const QByteArray &)> fn) override;
    Scheduler *scheduler() const override;

private:
    // Runs `work` speaking to the pages' keyboard (to the keyboard shown
    // when made without pages).
    void onKeyboard(const std::function<void()> &work) const;

    QPointer<SNorrowKBDataManager> m_data;
    std::optional<SNorrowKBPages> m_pages;
    std::function<void()> m_noMacros;
};
