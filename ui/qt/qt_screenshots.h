// Pictures of the installer's windows for people to look at: with
// INSTALLER_SCREENSHOTS=DIR the Qt view saves a PNG of a window for each
// state it shows, numbered in the order they were taken
// ("007-page4-log-12-progress-37.png", "008-message-box.png").
#pragma once

#include <QString>
#include <QWidget>

#include <set>

namespace ui {

class Screenshots {
public:
    // Takes none: an empty folder.
    explicit Screenshots(QString folder = {});
    // The folder INSTALLER_SCREENSHOTS names, made when missing; none when
    // the variable is unset or empty.
    static Screenshots FromEnvironment();

    bool Active() const { return !folder_.isEmpty(); }

    // Saves the window under the next number with `state` in its name,
    // unless a picture of this state was saved before. A picture that cannot
    // be written is reported once on standard error, and the run goes on.
    void Save(QWidget& window, const QString& state);
    // Saves the window whatever was saved before: each message box, About
    // box and chooser is a state of its own.
    void SaveAlways(QWidget& window, const QString& what);

private:
    void Write(QWidget& window, const QString& what);

    QString folder_;
    int taken_ = 0;
    std::set<QString> states_;
    bool failed_ = false;
};

}  // namespace ui
