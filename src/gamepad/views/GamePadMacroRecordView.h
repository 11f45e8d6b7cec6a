#pragma once

#include "device/GamepadEnums.h"
#include "gamepad/KeyJoyManager.h"
#include "macro/ControllerMacroDataModel.h"
#include "macro/MacroEditorBase.h"

class ControllerMacroCacheManager;

#include <functional>
#include <optional>

class KCustomAlertView;
class ControllerMacroCacheManager;
class KTitleButton;

// The controller macro recorder: records a macro from the connected
// controller's buttons and sticks, lets the user edit it and choose its
// loop mode, and hands the saved macro to its host page.
//
// It works the connected controller itself, for every host: each time it is
// shown it becomes the receiver of the controller's key reports (as key
// views do) and turns button edges into steps; recording switches the
// controller's key reporting ("宏录制"; for the Lunden and Corvat the
// function page's key poll through controlNeedStop) and restarts the key
// timing; GamepadManager::isRecordMacro is true from loadMacro() until Save
// or Back (the trigger decoding reads it). The signals tell the host.
class GamePadMacroRecordView : public MacroEditorBase
{
    Q_OBJECT
public:
    explicit GamePadMacroRecordView(QWidget *parent = nullptr);

    // What differs between the controller families sharing this recorder.
    // Unset members keep the Lunden and Corvat behaviour: their step
    // conversion, their macro cache, key reporting switched by kind, nothing
    // sent when shown, and repeat modes that fill in a 30 ms interval and
    // one repetition where the macro has none.
    struct Flavour {
        std::function<QList<PavlinMacroKeyModel>(const QList<RecordContent> &)> toItems;
        std::function<QList<RecordContent>(const QList<PavlinMacroKeyModel> &)> toSteps;
        ControllerMacroCacheManager *cache = nullptr;
        // Called with true when recording starts and false when it stops.
        std::function<void(bool recording)> keyReporting;
        // Called every time the recorder is shown.
        std::function<void()> shown;
        bool loopDefaults = true;
    };
    void setFlavour(Flavour flavour)
    {
        if (flavour.cache)
            cache = flavour.cache;
        m_flavour = std::move(flavour);
    }
    const Flavour &flavour() const { return m_flavour; }

    ControllerMacroDataModel model;
    ControllerMacroDataModel oldmodel;
    QString timeStr = QStringLiteral("30");
    static constexpr int MAX_ITEMS_COUNT = 400;

    // Called after Save with the edited macro when it is bound on the
    // controller (the host writes it, and keeps a cached copy of it once
    // the controller took it), or with the empty macro after it was cached
    // locally.
    std::function<void(const ControllerMacroDataModel &)> handlerDiss;

    // Where unbound macros are kept (the host family's cache).
    ControllerMacroCacheManager *cache;

    // The controller's platform: names on the tiles and the cache's mode.
    GamepadMode currentPlatform = GamepadMode::switchMode;
    bool isRecordMacro() const { return m_isRecordMacro; }

    KTitleButton *recordButton;
    KTitleButton *deleteButton;
    QLabel *showLb;

    void loadMacro(const ControllerMacroDataModel &macro);
    // One edge of a controller button: its name, pressed or released, and
    // the seconds since the controller's previous edge (none when there was
    // no earlier edge).
    void handleButtonEvent(const QString &button, bool pressed, std::optional<double> seconds);
    // Makes the recorder the receiver of the controller's key reports (done
    // on every show).
    void installKeyHandlers();
    // The decoder of the controller's key reports.
    KeyJoyManager keyJoyManager;

    void toggleRecording();
    void selectLoopMode(int row);
    void setLoopMode(int mode);
    void saveMacro();
    void backAction();
    // Hides the recorder (the host keeps it for the next macro).
    void close();
    // The macro as Save would store it.
    ControllerMacroDataModel editedMacro() const;

    int maxSteps() const override { return MAX_ITEMS_COUNT; }
    QSize stepSize(int index) const override;
    KCustomAlertView *unsavedAlert() const { return m_alert; }

signals:
    void recordingChanged(bool recording);
    void keyReportingRequested(bool on);
    void isRecordMacroChanged(bool on);
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void configureCell(MacroCollectionCell *cell, int index) override;
    QString unifiedDelayText() const override { return timeStr; }
    void onLoopModeChosen(int row) override { selectLoopMode(row); }
    void onItemSelected(int index) override;
    void onItemDeselected(int index) override;
    void refreshState() override;
    bool canClearSteps() const override { return !recordStatus; }
    void layoutRecordButton() override;

private:
    void buildUI();
    void setKeyReporting(bool on);
    void setRecordMacro(bool on);
    void addDelay(double seconds);

    bool m_isRecordMacro = false;
    KCustomAlertView *m_alert = nullptr;
    Flavour m_flavour;
};
