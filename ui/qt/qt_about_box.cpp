#include "ui/qt/qt_about_box.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "ui/about_dlg.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_text.h"

namespace ui {

namespace {

// Without its layout: one label per text and an OK button.
void BuildFallback(QDialog& dialog, const AboutBox& box) {
    auto* column = new QVBoxLayout(&dialog);
    for (const auto& [id, text] : box.texts) {
        if (id == kAboutOkButton) continue;
        auto* label = new QLabel(TextToQt(text), &dialog);
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QString::number(kAboutOkButton));
    column->addWidget(ok, 0, Qt::AlignHCenter);
}

}  // namespace

void RunAboutDialog(QWidget* owner, const AboutBox& box, const WhenOpened& whenOpened) {
    QDialog dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QStringLiteral("about"));
    if (const std::optional<platform::DialogTemplate> layout = LoadLayout(box.dialogId)) {
        dialog.setWindowTitle(ToQt(layout->title));
        dialog.setFont(DialogFont(*layout));
        dialog.setFixedSize(LayoutSize(*layout));
        BuildControls(dialog, *layout);
    } else {
        BuildFallback(dialog, box);
    }
    // An empty caption leaves the layout's own.
    if (!box.caption.empty()) dialog.setWindowTitle(ToQt(box.caption));
    for (const auto& [id, text] : box.texts) {
        if (auto* control = dialog.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly)) {
            SetWidgetText(*control, TextToQt(text));
        }
    }
    if (auto* ok = dialog.findChild<QPushButton*>(QString::number(kAboutOkButton), Qt::FindDirectChildrenOnly)) {
        ok->setDefault(true);
        ok->setFocus();
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
    ExecModal(dialog, whenOpened);
}

}  // namespace ui
