/*
 * Saves PNG grabs of windows into the folder named by INSTALLER_SCREENSHOTS; with an empty folder
 * nothing is taken. Save skips states already in states_, SaveAlways does not. Both go through
 * Write, which numbers files with a running counter and reports only the first failed write.
 */
#include "ui/qt/qt_screenshots.h"

#include <QDir>
#include <QPixmap>

#include <iostream>
#include <utility>

namespace ui {

Screenshots::Screenshots(QString folder) : folder_(std::move(folder)) {}

Screenshots Screenshots::FromEnvironment() {
    const QString folder = qEnvironmentVariable("INSTALLER_SCREENSHOTS");
    if (folder.isEmpty()) return Screenshots();
    if (!QDir().mkpath(folder)) {
        std::cerr << "installer: cannot make the screenshot folder " << folder.toStdString() << "\n";
        return Screenshots();
    }
    return Screenshots(folder);
}

void Screenshots::Save(QWidget& window, const QString& state) {
    // insert's second is false for a state seen before, so each state is saved once.
    if (!Active() || !states_.insert(state).second) return;
    Write(window, state);
}

void Screenshots::SaveAlways(QWidget& window, const QString& what) {
    if (Active()) Write(window, what);
}

void Screenshots::Write(QWidget& window, const QString& what) {
    ++taken_;
    // The seventh picture of "message-box" is "007-message-box.png"; the count advances even when
    // saving fails.
    const QString name = QStringLiteral("%1-%2.png").arg(taken_, 3, 10, QChar(u'0')).arg(what);
    if (window.grab().save(QDir(folder_).filePath(name), "PNG") || failed_) return;
    failed_ = true;
    std::cerr << "installer: cannot save the screenshot " << QDir(folder_).filePath(name).toStdString() << "\n";
}

}  // namespace ui
