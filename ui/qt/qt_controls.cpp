#include "ui/qt/qt_controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "ui/control_kind.h"
#include "ui/control_styles.h"
#include "ui/dialog_units.h"
#include "ui/qt/qt_resources.h"
#include "ui/qt/qt_text.h"

namespace ui {

namespace {

using platform::DialogItem;
using platform::DWORD;

using namespace style;

QString TitleOf(const DialogItem& item) {
    return item.title.IsNumber() ? QString() : ToQt(item.title.name);
}

QWidget* PushButton(const DialogItem& item, QWidget& window) {
    auto* button = new QPushButton(TitleOf(item), &window);
    // Enter presses the default button, never the one with the focus.
    button->setAutoDefault(false);
    button->setDefault((item.style & kButtonTypeMask) == kDefaultPushButton);
    return button;
}

// Texts are shown as written: no mnemonics, no rich text.
QWidget* StaticText(const DialogItem& item, QWidget& window) {
    auto* label = new QLabel(TitleOf(item), &window);
    label->setTextFormat(Qt::PlainText);
    const DWORD type = item.style & kStaticTypeMask;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (type == kStaticRight) horizontal = Qt::AlignRight;
    else if (type == kStaticCentre) horizontal = Qt::AlignHCenter;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(type != kStaticLeftNoWrap);
    if ((item.style & kStaticSunken) != 0) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QWidget* Picture(const DialogItem& item, QWidget& window) {
    auto* label = new QLabel(&window);
    const int resource = item.title.IsNumber() ? item.title.id : 0;
    const QSize size(DialogUnitsToPixelsX(item.rect.cx), DialogUnitsToPixelsY(item.rect.cy));
    const bool icon = (item.style & kStaticTypeMask) == kStaticIcon;
    label->setPixmap(icon ? IconResource(resource, size) : BitmapResource(resource));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* Shape(const DialogItem& item, QWidget& window) {
    auto* frame = new QFrame(&window);
    const DWORD type = item.style & kStaticTypeMask;
    if (type == kStaticEtchedHorizontal) {
        frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    } else if (type == kStaticEtchedVertical) {
        frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    } else if (type == kStaticWhiteRect) {
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, Qt::white);
        frame->setPalette(palette);
        frame->setAutoFillBackground(true);
    }
    return frame;
}

QWidget* Edit(const DialogItem& item, const ControlTraits& traits, QWidget& window) {
    if (traits.multiLine) {
        auto* log = new QPlainTextEdit(TitleOf(item), &window);
        log->setReadOnly(traits.readOnly);
        log->setLineWrapMode(QPlainTextEdit::NoWrap);
        log->setVerticalScrollBarPolicy(traits.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        return log;
    }
    auto* edit = new QLineEdit(TitleOf(item), &window);
    edit->setReadOnly(traits.readOnly);
    edit->setFrame(traits.border);
    return edit;
}

// The lists show the 18 x 12 flags in front of their items.
QWidget* List(QWidget& window) {
    auto* list = new QComboBox(&window);
    list->setIconSize(QSize(18, 12));
    return list;
}

QWidget* ProgressBar(QWidget& window) {
    auto* bar = new QProgressBar(&window);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QWidget* WidgetOfKind(const DialogItem& item, const ControlTraits& traits, QWidget& window) {
    switch (traits.kind) {
        case ControlKind::PushButton: return PushButton(item, window);
        case ControlKind::CheckBox: return new QCheckBox(TitleOf(item), &window);
        case ControlKind::OptionButton: return new QRadioButton(TitleOf(item), &window);
        case ControlKind::GroupBox: return new QGroupBox(TitleOf(item), &window);
        case ControlKind::StaticText: return StaticText(item, window);
        case ControlKind::Picture: return Picture(item, window);
        case ControlKind::Shape: return Shape(item, window);
        case ControlKind::Edit: return Edit(item, traits, window);
        case ControlKind::List: return List(window);
        case ControlKind::ProgressBar: return ProgressBar(window);
        case ControlKind::Other: break;
    }
    return new QWidget(&window);
}

}  // namespace

std::optional<platform::DialogTemplate> LoadLayout(int dialogId) {
    if (dialogId <= 0 || dialogId > 0xFFFF) return std::nullopt;
    return platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(dialogId));
}

QFont DialogFont(const platform::DialogTemplate& layout) {
    QFont font(ToQt(layout.typeface));
    font.setStyleHint(QFont::SansSerif);
    if (layout.pointSize > 0) font.setPixelSize(MulDiv(layout.pointSize, 96, 72));
    return font;
}

QSize LayoutSize(const platform::DialogTemplate& layout) {
    const Rect rect = DialogToPixels(layout.rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void SetWidgetText(QWidget& widget, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(&widget)) label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) edit->setText(text);
    else if (auto* log = qobject_cast<QPlainTextEdit*>(&widget)) log->setPlainText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(&widget)) box->setTitle(text);
    else widget.setWindowTitle(text);
}

QSize ControlSize(const QWidget& widget, const DialogItem& item) {
    const Rect rect = DialogToPixels(item.rect);
    QSize size(rect.right - rect.left, rect.bottom - rect.top);
    if (qobject_cast<const QComboBox*>(&widget) != nullptr) size.setHeight(std::min(size.height(), widget.sizeHint().height()));
    return size;
}

QWidget* CreateControl(const DialogItem& item, QWidget& window) {
    const ControlTraits traits = TraitsOf(item);
    QWidget* widget = WidgetOfKind(item, traits, window);
    if (!IsUnnamedItem(item)) widget->setObjectName(QString::number(item.id));
    const Rect rect = DialogToPixels(item.rect);
    widget->move(rect.left, rect.top);
    widget->resize(ControlSize(*widget, item));
    widget->setEnabled(traits.enabled);
    widget->setVisible(traits.visible);
    return widget;
}

void BuildControls(QWidget& window, const platform::DialogTemplate& layout) {
    QButtonGroup* group = nullptr;
    for (const DialogItem& item : layout.items) {
        QWidget* widget = CreateControl(item, window);
        if (TraitsOf(item).groupStart) group = nullptr;
        auto* option = qobject_cast<QRadioButton*>(widget);
        if (option == nullptr) continue;
        if (group == nullptr) group = new QButtonGroup(&window);
        group->addButton(option);
    }
}

}  // namespace ui
