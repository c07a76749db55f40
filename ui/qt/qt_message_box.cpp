/*
 * Builds a QMessageBox from an app message-box request, runs it modally and turns the clicked
 * button back into the request's answer. Each standard button added gets its answer's number as
 * object name and is kept in a list paired with that answer. The default button, the Escape button
 * and the final result are all looked up through those same pairs. When no listed button was
 * clicked, the closing answer is returned.
 */
#include "ui/qt/qt_message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>
#include <vector>

#include "ui/message_box_buttons.h"
#include "ui/qt/qt_text.h"

namespace ui {

namespace {

using app::MessageResult;

// The return after the switch covers a value outside the listed enumerators.
QMessageBox::Icon IconOf(app::MessageIcon icon) {
    switch (icon) {
        case app::MessageIcon::None: return QMessageBox::NoIcon;
        case app::MessageIcon::Error: return QMessageBox::Critical;
        case app::MessageIcon::Warning: return QMessageBox::Warning;
        case app::MessageIcon::Information: return QMessageBox::Information;
        case app::MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The return after the switch covers a value outside the listed enumerators.
QMessageBox::StandardButton StandardButtonOf(MessageResult button) {
    switch (button) {
        case MessageResult::Ok: return QMessageBox::Ok;
        case MessageResult::Cancel: return QMessageBox::Cancel;
        case MessageResult::Abort: return QMessageBox::Abort;
        case MessageResult::Retry: return QMessageBox::Retry;
        case MessageResult::Ignore: return QMessageBox::Ignore;
        case MessageResult::Yes: return QMessageBox::Yes;
        case MessageResult::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

MessageResult RunMessageBox(QWidget* owner, const app::MessageBoxRequest& request, const WhenOpened& whenOpened) {
    QMessageBox box(owner);
    // Without a caption of its own the system's default caption is shown.
    box.setWindowTitle(request.caption ? ToQt(*request.caption) : QStringLiteral("Error"));
    box.setTextFormat(Qt::PlainText);
    box.setText(TextToQt(request.text));
    box.setIcon(IconOf(request.icon));
    if (request.rightToLeftReading) box.setLayoutDirection(Qt::RightToLeft);
    // Application modality blocks every window of the application, not only the owner.
    if (request.taskModal || request.owner == app::MessageOwner::None) box.setWindowModality(Qt::ApplicationModal);

    std::vector<std::pair<QAbstractButton*, MessageResult>> buttons;
    for (MessageResult result : ButtonsOf(request.buttons)) {
        QAbstractButton* button = box.addButton(StandardButtonOf(result));
        // The script that drives the windows finds a button by its answer.
        button->setObjectName(QString::number(static_cast<int>(result)));
        buttons.emplace_back(button, result);
    }
    // Yields nullptr when the request's buttons do not include the answer, so the default or
    // Escape button is then left unset.
    auto buttonFor = [&](MessageResult result) -> QAbstractButton* {
        for (const auto& [button, value] : buttons) {
            if (value == result) return button;
        }
        return nullptr;
    };
    box.setDefaultButton(qobject_cast<QPushButton*>(buttonFor(DefaultButtonOf(request))));
    // Escape closes the box only where the system lets the user close it.
    const MessageResult closing = ClosingAnswer(request);
    // With a single button, Escape presses it whatever its answer; with several, only when the
    // closing answer is Cancel.
    if (closing == MessageResult::Cancel || buttons.size() == 1) box.setEscapeButton(buttonFor(closing));
    if (request.setForeground) {
        // The zero-delay timer fires inside exec's own loop, so raise and activate act on a box
        // that is already shown.
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
    }

    ExecModal(box, whenOpened);
    // clickedButton is null when the box closed without a button, so no pair matches and the
    // closing answer is returned.
    for (const auto& [button, value] : buttons) {
        if (button == box.clickedButton()) return value;
    }
    return closing;
}

}  // namespace ui
