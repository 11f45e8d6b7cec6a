#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class KKCustomButton;
class KLayerView;
class KNewVersionImgButton;
class OverlayView;
class QLabel;

// The pairing guide of the keyboards' super-accessory pages: three numbered
// steps, each a line of text with small pictures inside, in a 728 x 463 box
// centred over the host. It covers its host and takes every click outside
// its box; both its confirm and its close button only call dismissHandler
// (the host removes the guide). Texts are taken in the language of the
// moment it is made. No device traffic.
class SuperKeyGuideView : public QWidget
{
    Q_OBJECT
public:
    struct StepConfig {
        int number = 0;
        QString textBefore;                      // string-table key
        std::optional<QString> iconImageName;    // first picture
        QString textAfter;                       // string-table key
        std::optional<QString> rightIconImageName; // second picture
        std::optional<QString> endString;        // string-table key
    };

    explicit SuperKeyGuideView(QWidget *parent = nullptr);

    static constexpr int kBoxWidth = 728;
    static constexpr int kBoxHeight = 463;

    OverlayView *overlay;
    KLayerView *contentBox;
    QLabel *titleLabel;
    KKCustomButton *sureBtn;
    KNewVersionImgButton *closeBtn;
    QList<KLayerView *> stepBgViews;
    QList<QLabel *> stepInstructionLabels;
    std::function<void()> dismissHandler;
    const QList<StepConfig> steps;

    static QList<StepConfig> defaultSteps();
    // The rich text of a step: "n. ", the texts and the pictures that
    // exist (79 x 24 in step 1, 24 x 24 otherwise; 24 x 24 for the second).
    static QString instructionText(const StepConfig &step);
    // The pictures a step's text shows, in order.
    static QStringList pictures(const StepConfig &step);
    void dismiss();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUI();
    void layoutSteps(KLayerView *box);
    void placeViews();
};
