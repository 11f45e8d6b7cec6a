#pragma once

#include "keyboard/KeyboardEnums.h"

#include <QWidget>

#include <functional>
#include <optional>

class AnimatedImageView;
class KImgAndTitleButton;
class KLayerView;
class QLabel;

// One tile of the super-key accessory pages: the accessory kind as a large
// picture button (a click reports the accessory's identifier), under it the
// battery level or "not connected", a selection box the page shows in its
// edit mode, and a blinking light the page can start. An empty place shows
// only its number. A tile whose accessory is not connected is drawn faded
// with one dashed grey border.
class KCustomSuperKeyTypeView : public QWidget
{
    Q_OBJECT
public:
    explicit KCustomSuperKeyTypeView(QWidget *parent = nullptr);

    KImgAndTitleButton *btn1;
    KImgAndTitleButton *btn2;
    KImgAndTitleButton *btn3;
    AnimatedImageView *animationView;
    QLabel *placesholdInfo;
    KLayerView *bgView;

    SuperKeyType type = SuperKeyType::none;
    int status = 0;
    bool isSelect = false;
    quint32 uuid = 0;
    std::function<void(quint32 uuid)> clickHandle;

    // Shows one place: kind, connection status (1 connected), battery level
    // (0-100), place number and the accessory's identifier.
    void configure(SuperKeyType type, int status, int battery, int place, quint32 uuid);
    // Places the blinking light for the tile's kind inside the picture.
    void placeIndicator();
    // Edit mode shows the selection box; a click then toggles the selection.
    void setEditMode(bool on);
    void toggleSelection();

    // The battery picture of a level; nothing above 100.
    static std::optional<QString> batteryImage(int level);
    int dashedBorderCount() const;
    double tileOpacity() const { return m_opacity; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutForType();
    // The status box (battery or "not connected") under the picture.
    void placeStatus();
    static constexpr int kStatusPadding = 4;
    void showPlaceholder();
    void addDashedBorder();
    void removeDashedBorders();
    void setTileOpacity(double opacity);
    double m_opacity = 1.0;
};
