#pragma once
// The about box: program name, version, copyright and description from the version
// table, plus two hidden service gestures. Three Ctrl+clicks on the program icon
// switch the debug output on; three Ctrl+double-clicks on the comments line show the
// "ESP32" service menu. The counts live as long as the box (the whole run) and are
// never reset, so they add up over any number of openings.
#include <QDialog>
#include <functional>

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int GestureCount = 3;

    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    Ui::AboutDialog* ui;
    int IconCtrlClicks = 0;
    int CommentsCtrlDblClicks = 0;

    // Whether Ctrl is held at the moment of a click; replaceable for tests.
    std::function<bool()> CtrlDown;

    // Shows the settings file in use (elided to the box's width; whole as tooltip).
    void SetSettingsFile(const QString& path);

signals:
    void debugSwitchRequested();
    void serviceMenuRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Count a Ctrl+click on the icon or a Ctrl+double-click on the comments line.
    void CountIconClick();
    void CountCommentsDoubleClick();
};
