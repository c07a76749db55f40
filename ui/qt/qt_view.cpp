#include "ui/qt/qt_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/text.h"
#include "ui/dialog_units.h"
#include "ui/message_box_buttons.h"
#include "ui/pages.h"
#include "ui/path_compaction.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_resources.h"

namespace ui {

namespace {

using app::MessageResult;

QString ToQt(const std::wstring& text) { return QString::fromStdWString(text); }

// Windows texts break lines with "\r\n"; Qt wants "\n".
QString TextToQt(const std::wstring& text) {
    QString result = ToQt(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar(u'\r'), QChar(u'\n'));
    return result;
}

// And back: what a control shows, with the "\r\n" line breaks of Windows
// texts.
std::wstring TextFromQt(QString text) {
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return text.toStdWString();
}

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

// Whether a window system is there to show windows on. Without one Qt
// would end the process when the application object is created.
bool HasDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The frame window: the close request and Escape go to the wizard logic,
// which decides whether the frame ends.
class FrameDialog : public QDialog {
public:
    FrameDialog()
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

    std::function<void()> onClose;

    void reject() override {
        if (onClose) onClose();
        else QDialog::reject();
    }
};

// The control id a child widget stands for; nullopt for other widgets.
std::optional<int> ControlIdOf(const QWidget& widget) {
    bool numeric = false;
    const int id = widget.objectName().toInt(&numeric);
    if (!numeric || id == kWholeWindow) return std::nullopt;
    return id;
}

std::vector<QMetaObject::Connection> ConnectFrameButtons(QDialog& frame, FrameEvents& events) {
    std::vector<QMetaObject::Connection> connections;
    for (QAbstractButton* button : frame.findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::optional<int> command = ControlIdOf(*button);
        if (!command) continue;
        connections.push_back(QObject::connect(button, &QAbstractButton::clicked, &frame,
                                               [&events, id = *command] { events.OnCommand(id); }));
    }
    return connections;
}

// Only the signals of the user's own actions: what the logic sets through
// the View is not reported back.
std::vector<QMetaObject::Connection> ConnectPageControls(QWidget& page, int pageIndex, FrameEvents& events) {
    std::vector<QMetaObject::Connection> connections;
    for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::optional<int> id = ControlIdOf(*child);
        if (!id) continue;
        const ControlRef control{pageIndex, *id};
        auto report = [&events, control](ControlEvent event) { events.OnControlEvent(control, event); };
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            connections.push_back(QObject::connect(button, &QAbstractButton::clicked, &page,
                                                   [report] { report(ControlEvent::Clicked); }));
        } else if (auto* list = qobject_cast<QComboBox*>(child)) {
            connections.push_back(QObject::connect(list, &QComboBox::activated, &page,
                                                   [report] { report(ControlEvent::SelectionChanged); }));
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            connections.push_back(QObject::connect(edit, &QLineEdit::textEdited, &page,
                                                   [report] { report(ControlEvent::TextChanged); }));
        }
    }
    return connections;
}

std::optional<platform::DialogTemplate> LoadLayout(int dialogId) {
    if (dialogId <= 0 || dialogId > 0xFFFF) return std::nullopt;
    return platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(dialogId));
}

// The layout's font at its size on a 96-DPI screen, which the dialog units
// are reckoned from; a typeface the host lacks falls back to its sans serif.
QFont DialogFont(const platform::DialogTemplate& layout) {
    QFont font(QString::fromStdWString(layout.typeface));
    font.setStyleHint(QFont::SansSerif);
    if (layout.pointSize > 0) font.setPixelSize(MulDiv(layout.pointSize, 96, 72));
    return font;
}

QSize SizeOf(const platform::DialogTemplate& layout) {
    const Rect rect = DialogToPixels(layout.rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Each list item's picture is the list's image at the item's index, kept as
// the item's data; an image the resources lack is drawn as a placeholder.
void ShowListPictures(QComboBox& list) {
    const QVariantList images = list.property("listImages").toList();
    for (int item = 0; item < list.count(); ++item) {
        const int image = list.itemData(item).toInt();
        const bool has = image >= 0 && image < images.size();
        list.setItemIcon(item, has ? QIcon(images[image].value<QPixmap>()) : QIcon());
    }
}

// The toolkit's directory dialog as the folder chooser sees it. A folder
// it is given becomes the directory shown and is reported back as selected.
class DirectoryDialog final : public FolderBrowseDialog {
public:
    DirectoryDialog(QFileDialog& dialog, FolderBrowseEvents& events) : dialog_(dialog), events_(events) {}

    void SelectFolder(const std::wstring& folder) override {
        dialog_.setDirectory(ToQt(folder));
        events_.OnSelectionChanged(*this, folder, true);
    }
    void SetEditText(const std::wstring& text) override { dialog_.selectFile(ToQt(text)); }
    // The toolkit's dialog decides when its OK button applies.
    void EnableOk(bool /*enabled*/) override {}

private:
    QFileDialog& dialog_;
    FolderBrowseEvents& events_;
};

}  // namespace

struct QtView::Impl {
    // The arguments the application object is made with; they must outlive it.
    int argc = 1;
    char programName[10] = "installer";
    char* argv[2] = {programName, nullptr};
    // Declared before the windows so that it is destroyed after them.
    std::unique_ptr<QApplication> application;

    std::unique_ptr<FrameDialog> frame;
    std::map<int, QWidget*> pages;  // owned by the frame
    std::unique_ptr<QMenu> systemMenu;
    std::map<int, QAction*> menuEntries;  // owned by the menu
    FrameEvents* events = nullptr;
    bool waitCursor = false;

    FrameDialog& Frame() {
        if (!frame) {
            frame = std::make_unique<FrameDialog>();
            // Without its layout the frame is an empty window of the toolkit.
            if (const std::optional<platform::DialogTemplate> layout = LoadLayout(kFrameDialog)) {
                frame->setWindowTitle(QString::fromStdWString(layout->title));
                frame->resize(SizeOf(*layout));
                frame->setFont(DialogFont(*layout));
                BuildControls(*frame, *layout);
            }
            frame->setContextMenuPolicy(Qt::CustomContextMenu);
            systemMenu = std::make_unique<QMenu>();
            QObject::connect(frame.get(), &QWidget::customContextMenuRequested, frame.get(),
                             [this](const QPoint& at) { systemMenu->popup(frame->mapToGlobal(at)); });
        }
        return *frame;
    }

    QWidget* Window(int window) const {
        if (window == kFrameWindow) return frame.get();
        const auto found = pages.find(window);
        return found == pages.end() ? nullptr : found->second;
    }

    QWidget* Control(ControlRef control) const {
        QWidget* window = Window(control.window);
        if (window == nullptr || control.id == kWholeWindow) return window;
        return window->findChild<QWidget*>(QString::number(control.id), Qt::FindDirectChildrenOnly);
    }

    QWidget* Owner(app::MessageOwner owner) const {
        switch (owner) {
            case app::MessageOwner::None: return nullptr;
            case app::MessageOwner::ActiveWindow: return QApplication::activeWindow();
            case app::MessageOwner::MainWindow:
                return frame && frame->isVisible() ? frame.get() : QApplication::activeWindow();
        }
        return nullptr;
    }
};

QtView::QtView() : impl_(std::make_unique<Impl>()) {}

QtView::~QtView() = default;

bool QtView::EnsureApplication() {
    if (QApplication::instance() != nullptr) return true;
    if (!HasDisplay()) return false;
    impl_->application = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    return true;
}

MessageResult QtView::ShowMessageBox(const app::MessageBoxRequest& request) {
    if (!EnsureApplication()) {
        const MessageResult answer = ClosingAnswer(request);
        std::cerr << "installer: no display for the message box: "
                  << platform::WideToUtf8(request.caption.value_or(L"Error")) << ": "
                  << platform::WideToUtf8(request.text) << "\n";
        return answer;
    }
    QMessageBox box(impl_->Owner(request.owner));
    // Without a caption of its own the system's default caption is shown.
    box.setWindowTitle(request.caption ? ToQt(*request.caption) : QStringLiteral("Error"));
    box.setTextFormat(Qt::PlainText);
    box.setText(TextToQt(request.text));
    box.setIcon(IconOf(request.icon));
    if (request.rightToLeftReading) box.setLayoutDirection(Qt::RightToLeft);
    if (request.taskModal || request.owner == app::MessageOwner::None) box.setWindowModality(Qt::ApplicationModal);

    std::vector<std::pair<QAbstractButton*, MessageResult>> buttons;
    for (MessageResult result : ButtonsOf(request.buttons)) {
        buttons.emplace_back(box.addButton(StandardButtonOf(result)), result);
    }
    auto buttonFor = [&](MessageResult result) -> QAbstractButton* {
        for (const auto& [button, value] : buttons) {
            if (value == result) return button;
        }
        return nullptr;
    };
    box.setDefaultButton(qobject_cast<QPushButton*>(buttonFor(DefaultButtonOf(request))));
    // Escape closes the box only where the system lets the user close it.
    const MessageResult closing = ClosingAnswer(request);
    if (closing == MessageResult::Cancel || buttons.size() == 1) box.setEscapeButton(buttonFor(closing));
    if (request.setForeground) {
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
    }

    box.exec();
    for (const auto& [button, value] : buttons) {
        if (button == box.clickedButton()) return value;
    }
    return closing;
}

void QtView::SetCaption(const std::wstring& text) {
    if (!EnsureApplication()) return;
    impl_->Frame().setWindowTitle(ToQt(text));
}

void QtView::SetLargeIcon(int iconResource) {
    if (!EnsureApplication()) return;
    const QPixmap icon = IconResource(iconResource, QSize(32, 32));
    if (!icon.isNull()) impl_->Frame().setWindowIcon(QIcon(icon));
}

// A page lies hidden at its layout's place until the logic fits and shows
// it.
bool QtView::CreatePage(int page, int dialogId) {
    if (page == kFrameWindow || !EnsureApplication() || impl_->pages.contains(page)) return false;
    const std::optional<platform::DialogTemplate> layout = LoadLayout(dialogId);
    if (!layout) return false;
    auto* widget = new QWidget(&impl_->Frame());
    widget->setObjectName(QStringLiteral("page") + QString::number(page));
    widget->hide();
    const Rect rect = DialogToPixels(layout->rect);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    BuildControls(*widget, *layout);
    impl_->pages[page] = widget;
    return true;
}

void QtView::ShowPage(int page, bool visible) {
    if (QWidget* widget = impl_->Window(page)) widget->setVisible(visible);
}

std::optional<Rect> QtView::ControlRect(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return std::nullopt;
    const QWidget* frame = impl_->frame.get();
    const QPoint topLeft = widget == frame ? QPoint(0, 0) : widget->mapTo(frame, QPoint(0, 0));
    return Rect{topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()};
}

void QtView::MoveControl(ControlRef control, const Rect& rect) {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return;
    QPoint topLeft(rect.left, rect.top);
    QWidget* parent = widget->parentWidget();
    if (widget == impl_->frame.get()) {
        widget->resize(rect.right - rect.left, rect.bottom - rect.top);
        return;
    }
    if (parent != nullptr && parent != impl_->frame.get()) topLeft = parent->mapFrom(impl_->frame.get(), topLeft);
    widget->setGeometry(topLeft.x(), topLeft.y(), rect.right - rect.left, rect.bottom - rect.top);
}

void QtView::SetControlText(ControlRef control, const std::wstring& text) {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return;
    const QString qtText = TextToQt(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(qtText);
    else if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(qtText);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(qtText);
    else if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) log->setPlainText(qtText);
    else if (auto* box = qobject_cast<QGroupBox*>(widget)) box->setTitle(qtText);
    else widget->setWindowTitle(qtText);
}

std::wstring QtView::ControlText(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return {};
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return TextFromQt(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return TextFromQt(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return TextFromQt(edit->text());
    if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) return TextFromQt(log->toPlainText());
    if (auto* list = qobject_cast<QComboBox*>(widget)) return TextFromQt(list->currentText());
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return TextFromQt(box->title());
    return TextFromQt(widget->windowTitle());
}

void QtView::EnableControl(ControlRef control, bool enabled) {
    if (QWidget* widget = impl_->Control(control)) widget->setEnabled(enabled);
}

bool QtView::IsControlEnabled(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    return widget != nullptr && widget->isEnabled();
}

void QtView::SetDefaultButton(int buttonId) {
    auto* button = qobject_cast<QPushButton*>(impl_->Control({kFrameWindow, buttonId}));
    if (button == nullptr) return;
    button->setDefault(true);
    button->setFocus();
}

// Setting a check state touches that button only, so an exclusive group
// would refuse to clear its checked member or clear the others; the group
// rule is lifted for the moment of the change.
void QtView::SetChecked(ControlRef control, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(impl_->Control(control));
    if (button == nullptr || !button->isCheckable()) return;
    QButtonGroup* group = button->group();
    const bool groupExclusive = group != nullptr && group->exclusive();
    const bool exclusive = button->autoExclusive();
    if (group != nullptr) group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
    if (group != nullptr) group->setExclusive(groupExclusive);
}

bool QtView::IsChecked(ControlRef control) const {
    auto* button = qobject_cast<QAbstractButton*>(impl_->Control(control));
    return button != nullptr && button->isChecked();
}

void QtView::SetListItems(ControlRef control, const std::vector<ListItem>& items) {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    if (list == nullptr) return;
    list->clear();
    for (const ListItem& item : items) list->addItem(ToQt(item.text), std::max(item.image, -1));
    ShowListPictures(*list);
    // The first item added became the current one; a new list has none.
    list->setCurrentIndex(-1);
}

void QtView::SelectItem(ControlRef control, int index) {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    if (list == nullptr) return;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int QtView::SelectedItem(ControlRef control) const {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    return list == nullptr ? -1 : list->currentIndex();
}

void QtView::SetProgressRange(ControlRef control, int minimum, int maximum) {
    if (auto* bar = qobject_cast<QProgressBar*>(impl_->Control(control))) bar->setRange(minimum, std::max(minimum, maximum));
}

void QtView::SetProgress(ControlRef control, int position) {
    auto* bar = qobject_cast<QProgressBar*>(impl_->Control(control));
    if (bar == nullptr) return;
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

// A bar never set shows no progress (Qt keeps it below its minimum).
int QtView::Progress(ControlRef control) const {
    auto* bar = qobject_cast<QProgressBar*>(impl_->Control(control));
    return bar == nullptr ? 0 : std::clamp(bar->value(), bar->minimum(), bar->maximum());
}

void QtView::ShowControl(ControlRef control, bool visible) {
    if (QWidget* widget = impl_->Control(control)) widget->setVisible(visible);
}

bool QtView::IsControlVisible(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    return widget != nullptr && !widget->isHidden();
}

void QtView::SetPathText(ControlRef control, const std::wstring& text) {
    if (impl_->Control(control) == nullptr) return;
    const TextMeasure measure = [this, control](std::wstring_view part) {
        return TextWidth(control, std::wstring(part));
    };
    SetControlText(control, CompactPath(text, ClientWidth(control), measure));
}

int QtView::TextWidth(ControlRef control, const std::wstring& text) const {
    QWidget* widget = impl_->Control(control);
    return widget == nullptr ? 0 : QFontMetrics(widget->font()).horizontalAdvance(TextToQt(text));
}

int QtView::ClientWidth(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return 0;
    int width = widget->contentsRect().width();
    if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) {
        width = log->viewport()->width() - 2 * static_cast<int>(log->document()->documentMargin());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        width -= edit->textMargins().left() + edit->textMargins().right();
    }
    return std::max(width, 0);
}

void QtView::SetTextLimit(ControlRef control, int characters) {
    if (auto* edit = qobject_cast<QLineEdit*>(impl_->Control(control))) edit->setMaxLength(characters);
}

void QtView::SetReadOnly(ControlRef control, bool readOnly) {
    QWidget* widget = impl_->Control(control);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setReadOnly(readOnly);
    else if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) log->setReadOnly(readOnly);
}

void QtView::FocusWithTextSelected(ControlRef control) {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return;
    widget->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    else if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) log->selectAll();
}

// The user cannot undo what the installation writes into its log.
void QtView::AppendText(ControlRef control, const std::wstring& text) {
    QWidget* widget = impl_->Control(control);
    if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) {
        log->setUndoRedoEnabled(false);
        QTextCursor cursor = log->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(TextToQt(text));
        log->setTextCursor(cursor);
        log->ensureCursorVisible();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(edit->text() + TextToQt(text));
    }
}

void QtView::ScrollToTop(ControlRef control) {
    if (auto* log = qobject_cast<QPlainTextEdit*>(impl_->Control(control))) log->verticalScrollBar()->setValue(0);
}

void QtView::SetListImages(ControlRef control, const std::vector<int>& iconResources) {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    if (list == nullptr) return;
    QVariantList images;
    for (int resource : iconResources) {
        const QPixmap picture = IconResource(resource, list->iconSize());
        images.append(picture.isNull() ? PlaceholderPicture(list->iconSize()) : picture);
    }
    list->setProperty("listImages", images);
    ShowListPictures(*list);
}

void QtView::SetDroppedWidth(ControlRef control, int width) {
    if (auto* list = qobject_cast<QComboBox*>(impl_->Control(control))) list->view()->setMinimumWidth(width);
}

void QtView::SetWaitCursor(bool waiting) {
    if (impl_->waitCursor == waiting || QApplication::instance() == nullptr) return;
    impl_->waitCursor = waiting;
    if (waiting) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtView::Beep() {
    if (QApplication::instance() != nullptr) QApplication::beep();
}

void QtView::RunAboutBox(const AboutBox& box) {
    if (!EnsureApplication()) return;
    QStringList lines;
    for (const auto& [id, text] : box.texts) lines.append(TextToQt(text));
    QMessageBox about(impl_->Owner(app::MessageOwner::MainWindow));
    about.setWindowTitle(ToQt(box.caption));
    about.setTextFormat(Qt::PlainText);
    about.setText(lines.join(QChar(u'\n')));
    about.setStandardButtons(QMessageBox::Ok);
    about.exec();
}

FolderBrowseResult QtView::BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) {
    if (!EnsureApplication()) return std::nullopt;
    QFileDialog dialog(impl_->Owner(app::MessageOwner::MainWindow), ToQt(request.title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (request.root) dialog.setDirectory(ToQt(*request.root));
    DirectoryDialog adapter(dialog, events);
    events.OnOpened(adapter);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::wstring() : chosen.front().toStdWString();
}

void QtView::AppendSystemMenuSeparator() {
    if (!EnsureApplication()) return;
    impl_->Frame();
    impl_->systemMenu->addSeparator();
}

void QtView::SetSystemMenuEntry(int command, const std::wstring& text) {
    if (!EnsureApplication()) return;
    impl_->Frame();
    if (const auto found = impl_->menuEntries.find(command); found != impl_->menuEntries.end()) {
        found->second->setText(ToQt(text));
        return;
    }
    QAction* action = impl_->systemMenu->addAction(ToQt(text));
    QObject::connect(action, &QAction::triggered, action, [this, command] {
        if (impl_->events != nullptr) impl_->events->OnSystemCommand(command);
    });
    impl_->menuEntries[command] = action;
}

void QtView::DeleteSystemMenuEntry(int command) {
    const auto found = impl_->menuEntries.find(command);
    if (found == impl_->menuEntries.end()) return;
    impl_->systemMenu->removeAction(found->second);
    found->second->deleteLater();
    impl_->menuEntries.erase(found);
}

void QtView::EnableSystemMenuEntry(int command, bool enabled) {
    if (const auto found = impl_->menuEntries.find(command); found != impl_->menuEntries.end()) {
        found->second->setEnabled(enabled);
    }
}

int QtView::RunFrame(FrameEvents& events) {
    if (!EnsureApplication()) {
        std::cerr << "installer: no display for the installer's window\n";
        return static_cast<int>(MessageResult::Cancel);
    }
    FrameDialog& frame = impl_->Frame();
    impl_->events = &events;
    frame.onClose = [&events] { events.OnCommand(2); };
    std::vector<QMetaObject::Connection> connections = ConnectFrameButtons(frame, events);
    for (const auto& [page, widget] : impl_->pages) {
        std::vector<QMetaObject::Connection> more = ConnectPageControls(*widget, page, events);
        connections.insert(connections.end(), more.begin(), more.end());
    }
    const int result = frame.exec();
    for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
    frame.onClose = nullptr;
    impl_->events = nullptr;
    return result;
}

void QtView::EndFrame(int result) {
    if (impl_->frame) impl_->frame->done(result);
}

void QtView::PumpMessages() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

std::unique_ptr<Screen> CreateQtView() { return std::make_unique<QtView>(); }

}  // namespace ui
