#pragma once

#include "update/FirmwareRecords.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class KLayerView;
class KTitleButton;
class OverlayView;

// The release notes of one firmware file over an update page: the version
// as title, the notes in the interface language (shown as plain text) and
// a confirm button, the only way to close it. Presses outside the panel are
// taken by a shield.
class UpdateLogView : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateLogView(QWidget *parent = nullptr);

    KTitleButton *sureBtn;
    std::function<void()> dismissHandler;
    QLabel *contentLb;
    QLabel *titleLb;
    OverlayView *shield;
    KLayerView *panel;

    FirmwareListModel model;

    // The texts for the current model and interface language.
    QString titleText() const;
    QString notesText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshLabels();
    void placePanel();
};
