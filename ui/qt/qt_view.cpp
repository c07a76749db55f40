/*
 * Implements the windowed Screen on Qt widgets. A frame dialog, built on first use, holds pages
 * built from dialog layouts, and each control is found by an object name that is its numeric id.
 * The logic drives everything through QtView's setters and getters; each one resolves a ControlRef
 * through Impl::Control and does nothing, or returns an empty value, when the control is missing.
 * RunFrame wires the frame's buttons and the pages' controls to FrameEvents only for the length of
 * the modal exec, hands the frame to the script driver when there is one, and unhooks everything
 * afterwards. Changes of state queue a screenshot named after the visible page's state, and modal
 * boxes get an Opened hook that saves a picture and lets the script answer.
 */
#include "ui/qt/qt_view.h"
#include "ui/windowed_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeySequence>
#include <QShortcut>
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
#include "ui/view_factory.h"
#include "ui/install_dlg.h"
#include "ui/qt/qt_about_box.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_message_box.h"
#include "ui/qt/qt_resources.h"
#include "ui/qt/qt_folder_dialog.h"
#include "ui/qt/qt_screenshots.h"
#include "ui/qt/qt_script_driver.h"
#include "ui/qt/qt_system_menu.h"
#include "ui/qt/qt_text.h"

namespace ui {

namespace {

using app::MessageResult;

// The frame window: the close request and Escape go to the wizard logic,
// which decides whether the frame ends.
class FrameDialog : public QDialog {
public:
    FrameDialog()
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {}

    std::function<void()> onClose;

    // QDialog sends both the title bar's close and Escape through reject. With onClose set, the
    // dialog stays open and only the logic's own done() ends it. Without a handler, as outside
    // RunFrame, it rejects as usual.
    void reject() override {
        if (onClose) onClose();
        else QDialog::reject();
    }
};

// The control id a child widget stands for; nullopt for other widgets.
std::optional<int> ControlIdOf(const QWidget& widget) {
    // Control looks children up by QString::number(id), so a control's name is its decimal id.
    // Names such as "frame" or "page3" fail toInt and are skipped. kWholeWindow is excluded
    // because it names a whole page, not a child.
    bool numeric = false;
    const int id = widget.objectName().toInt(&numeric);
    if (!numeric || id == kWholeWindow) return std::nullopt;
    return id;
}

// Only direct children of the frame are taken, so buttons on pages, which are children of the page
// widgets, are left to ConnectPageControls. The returned handles let RunFrame disconnect them,
// because events is only valid during that run.
std::vector<QMetaObject::Connection> ConnectFrameButtons(QDialog& frame, FrameEvents& events) {
    std::vector<QMetaObject::Connection> connections;
    for (QAbstractButton* button : frame.findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::optional<int> command = ControlIdOf(*button);
        if (!command) continue;
        // The button's id is reported as the command, so a button named "12" sends OnCommand(12).
        connections.push_back(QObject::connect(button, &QAbstractButton::clicked, &frame,
                                               [&events, id = *command] { events.OnCommand(id); }));
    }
    return connections;
}

// Only the signals of the user's own actions: what the logic sets through
// the View is not reported back.
// `acted` hears of each action after the logic.
std::vector<QMetaObject::Connection> ConnectPageControls(QWidget& page, int pageIndex, FrameEvents& events,
                                                         const std::function<void()>& acted) {
    std::vector<QMetaObject::Connection> connections;
    for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::optional<int> id = ControlIdOf(*child);
        if (!id) continue;
        const ControlRef control{pageIndex, *id};
        // Each connection holds a copy of report. events is held by reference, which stays valid
        // because RunFrame removes these connections before it returns.
        auto report = [&events, control, acted](ControlEvent event) {
            events.OnControlEvent(control, event);
            acted();
        };
        // clicked, activated and textEdited are not emitted by setChecked, setCurrentIndex or
        // setText, so changes the View makes are kept out of the reports. Labels, logs and bars
        // get no connection.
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

// Each list item's picture is the list's image at the item's index, kept as
// the item's data; an image the resources lack is drawn as a placeholder.
void ShowListPictures(QComboBox& list) {
    // listImages is set by SetListImages, and each item's data is the image index from
    // SetListItems. Both setters call this function, so whichever runs second fills in the
    // pictures. An index outside the list gives an empty icon: with 3 images, an item with data 3
    // or -1 shows none.
    const QVariantList images = list.property("listImages").toList();
    for (int item = 0; item < list.count(); ++item) {
        const int image = list.itemData(item).toInt();
        const bool has = image >= 0 && image < images.size();
        list.setItemIcon(item, has ? QIcon(images[image].value<QPixmap>()) : QIcon());
    }
}

}  // namespace

// Holds the Qt objects behind QtView: the application, the frame and its pages, the system menu,
// and the hooks for screenshots and the script driver. The frame and its system menu are made
// together on the first call to Frame.
struct QtView::Impl {
    // The arguments the application object is made with; they must outlive it.
    int argc = 1;
    // "installer" has nine letters plus the terminator, hence 10 chars, and argv ends with a null
    // pointer.
    char programName[10] = "installer";
    char* argv[2] = {programName, nullptr};
    // Declared before the windows so that it is destroyed after them.
    std::unique_ptr<QApplication> application;

    std::unique_ptr<FrameDialog> frame;
    std::map<int, QWidget*> pages;  // owned by the frame
    std::unique_ptr<SystemMenu> systemMenu;
    FrameEvents* events = nullptr;
    // Tracks whether an override cursor has been pushed, so SetWaitCursor pushes and restores in
    // pairs.
    bool waitCursor = false;
    Screenshots screenshots = Screenshots::FromEnvironment();
    // Set while a capture is queued, so that several changes made in one pass give one picture.
    bool capturePending = false;
    // The screenshots setting and the driver are both read from the environment once, when the
    // view is made.
    std::unique_ptr<QtScriptDriver> driver = QtScriptDriver::FromEnvironment();

    // Every path that needs the frame goes through here, so the system menu exists whenever the
    // frame does.
    FrameDialog& Frame() {
        if (!frame) {
            frame = std::make_unique<FrameDialog>();
            frame->setObjectName(QStringLiteral("frame"));
            // Without its layout the frame is an empty window of the toolkit.
            if (const std::optional<platform::DialogTemplate> layout = LoadLayout(kFrameDialog)) {
                frame->setWindowTitle(ToQt(layout->title));
                // The frame has a fixed size; MoveControl alone changes it afterwards.
                frame->setFixedSize(LayoutSize(*layout));
                frame->setFont(DialogFont(*layout));
                BuildControls(*frame, *layout);
            }
            MakeSystemMenu();
        }
        return *frame;
    }

    // The frame opens its system menu on Alt+Space and on a right click on
    // the banner, reporting the opening first; the system's own entries then
    // get the system's handling after the logic has seen them.
    void MakeSystemMenu() {
        systemMenu = std::make_unique<SystemMenu>();
        systemMenu->onOpening = [this] {
            // Passes whether the frame is minimised, so the logic can set the entries for that
            // state before the menu shows.
            if (events != nullptr) events->OnSystemMenuOpening(frame->isMinimized());
        };
        systemMenu->onCommand = [this](int command) {
            if (events != nullptr) events->OnSystemCommand(command);
            // The logic is told first, and then the window itself reacts. A close of the dialog
            // ends in reject and so in onClose.
            PerformSystemCommand(*frame, command);
        };
        // The shortcut is a child of the frame and is deleted with it.
        auto* keys = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), frame.get());
        QObject::connect(keys, &QShortcut::activated, frame.get(),
                         [this] { systemMenu->Popup(frame->mapToGlobal(QPoint(0, 0))); });
        frame->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(frame.get(), &QWidget::customContextMenuRequested, frame.get(), [this](const QPoint& at) {
            // The banner is looked up at each click. A right click outside the banner, or a frame
            // without one, opens nothing.
            const QWidget* banner = Control({kFrameWindow, kBannerBackground});
            if (banner != nullptr && banner->geometry().contains(at)) systemMenu->Popup(frame->mapToGlobal(at));
        });
    }

    // What happens when a modal dialog has opened: its picture is saved,
    // then the script (if one drives the windows) acts on it.
    WhenOpened Opened(const QString& what, void (QtScriptDriver::*drive)(QWidget&) = &QtScriptDriver::AnswerBox) {
        // With neither screenshots nor a script, an empty hook lets the box run untouched.
        if (!screenshots.Active() && !driver) return {};
        return [this, what, drive](QWidget& window) {
            screenshots.SaveAlways(window, what);
            // The member pointer lets one hook either answer boxes (AnswerBox, the default) or
            // work the folder chooser (DriveChooser).
            if (driver) (driver.get()->*drive)(window);
        };
    }

    DrivenFrame Driven() {
        DrivenFrame driven;
        driven.frame = frame.get();
        driven.menu = systemMenu.get();
        driven.control = [this](ControlRef control) { return Control(control); };
        // done ends frame.exec in RunFrame with this result.
        driven.end = [this](int result) { frame->done(result); };
        return driven;
    }

    // The frame's picture is taken once the changes of the moment are done,
    // when the event loop (or the installation's pump) next runs.
    void CaptureFrameSoon() {
        if (!screenshots.Active() || capturePending || !frame) return;
        capturePending = true;
        // A zero-time single shot runs after the current event is handled, so all changes of this
        // step appear in one picture. With the frame as context, the call is dropped if the frame
        // is gone.
        QTimer::singleShot(0, frame.get(), [this] {
            capturePending = false;
            // An empty state, when no page is shown, takes no picture.
            if (const QString state = FrameState(); !state.isEmpty()) screenshots.Save(*frame, state);
        });
    }

    // The page shown, and on it the option buttons and check boxes checked,
    // the items chosen in lists, the position of a shown progress bar and
    // the number of lines of a log: a new state is a new picture
    // ("page3-on1008-on1010", "page4-log-12-progress-37").
    QString FrameState() const {
        // pages is ordered by index, so the first page not hidden gives the state. isHidden is
        // used rather than isVisible, so the state can be read before the frame itself is shown.
        for (const auto& [index, page] : pages) {
            if (page->isHidden()) continue;
            QString state = QStringLiteral("page%1").arg(index);
            for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isHidden()) continue;
                // Unchecked buttons and lists with no current item (index -1) add nothing, so the
                // name changes only with what is chosen.
                if (auto* button = qobject_cast<QAbstractButton*>(child); button != nullptr && button->isChecked()) {
                    state += QStringLiteral("-on") + button->objectName();
                } else if (auto* list = qobject_cast<QComboBox*>(child); list != nullptr && list->currentIndex() >= 0) {
                    state += QStringLiteral("-item%1").arg(list->currentIndex());
                } else if (auto* bar = qobject_cast<QProgressBar*>(child)) {
                    state += QStringLiteral("-progress-%1").arg(bar->value());
                } else if (auto* log = qobject_cast<QPlainTextEdit*>(child)) {
                    state += QStringLiteral("-log-%1").arg(log->document()->blockCount());
                }
            }
            return state;
        }
        return {};
    }

    QWidget* Window(int window) const {
        // kFrameWindow names the frame; any other value is a page index, which gives nullptr for a
        // page never created.
        if (window == kFrameWindow) return frame.get();
        const auto found = pages.find(window);
        return found == pages.end() ? nullptr : found->second;
    }

    QWidget* Control(ControlRef control) const {
        QWidget* window = Window(control.window);
        if (window == nullptr || control.id == kWholeWindow) return window;
        // Only direct children are searched, so ids on different pages or on the frame do not
        // clash.
        return window->findChild<QWidget*>(QString::number(control.id), Qt::FindDirectChildrenOnly);
    }

    QWidget* Owner(app::MessageOwner owner) const {
        switch (owner) {
            case app::MessageOwner::None: return nullptr;
            case app::MessageOwner::ActiveWindow: return QApplication::activeWindow();
            case app::MessageOwner::MainWindow:
                // MainWindow falls back to the active window while the frame is not visible, for
                // example for a message before RunFrame.
                return frame && frame->isVisible() ? frame.get() : QApplication::activeWindow();
        }
        return nullptr;
    }
};

QtView::QtView() : impl_(std::make_unique<Impl>()) {}

QtView::~QtView() = default;

bool QtView::EnsureApplication() {
    // An application made elsewhere is used as it is, since a process has one QApplication.
    if (QApplication::instance() != nullptr) return true;
    if (!HasDisplay()) return false;
    // The application is made lazily, the first time anything needs a window.
    impl_->application = std::make_unique<QApplication>(impl_->argc, impl_->argv);
    return true;
}

MessageResult QtView::ShowMessageBox(const app::MessageBoxRequest& request) {
    if (!EnsureApplication()) {
        // Without a display, the box is answered as if it were closed, and its text goes to
        // standard error so it is not lost. A missing caption prints as "Error".
        const MessageResult answer = ClosingAnswer(request);
        std::cerr << "installer: no display for the message box: "
                  << platform::WideToUtf8(request.caption.value_or(L"Error")) << ": "
                  << platform::WideToUtf8(request.text) << "\n";
        return answer;
    }
    return RunMessageBox(impl_->Owner(request.owner), request, impl_->Opened(QStringLiteral("message-box")));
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
    // Refuses the frame's own index, a page index already in use, and a layout that does not load;
    // each returns false with nothing made.
    if (page == kFrameWindow || !EnsureApplication() || impl_->pages.contains(page)) return false;
    const std::optional<platform::DialogTemplate> layout = LoadLayout(dialogId);
    if (!layout) return false;
    auto* widget = new QWidget(&impl_->Frame());
    widget->setObjectName(QStringLiteral("page") + QString::number(page));
    widget->hide();
    // The layout's rectangle is in dialog units. Width and height come from the pixel edges: left
    // 7 and right 330 give a width of 323.
    const Rect rect = DialogToPixels(layout->rect);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    BuildControls(*widget, *layout);
    impl_->pages[page] = widget;
    return true;
}

void QtView::ShowPage(int page, bool visible) {
    QWidget* widget = impl_->Window(page);
    if (widget == nullptr) return;
    widget->setVisible(visible);
    // Only showing a page takes a picture.
    if (visible) impl_->CaptureFrameSoon();
}

std::optional<Rect> QtView::ControlRect(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return std::nullopt;
    const QWidget* frame = impl_->frame.get();
    // Rectangles are in the frame's coordinates, and the frame itself sits at its own origin. A
    // control at (10, 5) on a page placed at (0, 60) reports a top of 65.
    const QPoint topLeft = widget == frame ? QPoint(0, 0) : widget->mapTo(frame, QPoint(0, 0));
    return Rect{topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()};
}

void QtView::MoveControl(ControlRef control, const Rect& rect) {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return;
    QPoint topLeft(rect.left, rect.top);
    QWidget* parent = widget->parentWidget();
    // The frame has no sizing border: the logic alone sets its size.
    if (widget == impl_->frame.get()) {
        widget->setFixedSize(rect.right - rect.left, rect.bottom - rect.top);
        return;
    }
    // The logic's rectangle is in frame coordinates, but a control on a page is placed relative to
    // its page, so the point is mapped back. This is the inverse of ControlRect.
    if (parent != nullptr && parent != impl_->frame.get()) topLeft = parent->mapFrom(impl_->frame.get(), topLeft);
    widget->setGeometry(topLeft.x(), topLeft.y(), rect.right - rect.left, rect.bottom - rect.top);
}

void QtView::SetControlText(ControlRef control, const std::wstring& text) {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return;
    SetWidgetText(*widget, TextToQt(text));
}

std::wstring QtView::ControlText(ControlRef control) const {
    QWidget* widget = impl_->Control(control);
    if (widget == nullptr) return {};
    // Each widget kind keeps its text in a different property, and line breaks go back to "\r\n"
    // for the logic. A list gives its current item's text.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return TextFromQt(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return TextFromQt(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return TextFromQt(edit->text());
    if (auto* log = qobject_cast<QPlainTextEdit*>(widget)) return TextFromQt(log->toPlainText());
    if (auto* list = qobject_cast<QComboBox*>(widget)) return TextFromQt(list->currentText());
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return TextFromQt(box->title());
    // Other widgets, such as a page named by kWholeWindow, fall back to their window title.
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
    // setDefault makes Enter press this button, and focus moves to it as well.
    button->setDefault(true);
    button->setFocus();
}

// Setting a check state touches that button only, so an exclusive group
// would refuse to clear its checked member or clear the others; the group
// rule is lifted for the moment of the change.
void QtView::SetChecked(ControlRef control, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(impl_->Control(control));
    // A button that is not checkable ignores the call.
    if (button == nullptr || !button->isCheckable()) return;
    QButtonGroup* group = button->group();
    const bool groupExclusive = group != nullptr && group->exclusive();
    const bool exclusive = button->autoExclusive();
    if (group != nullptr) group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(checked);
    // The earlier exclusivity is restored after the change, so the user's clicks still act on the
    // group.
    button->setAutoExclusive(exclusive);
    if (group != nullptr) group->setExclusive(groupExclusive);
    impl_->CaptureFrameSoon();
}

bool QtView::IsChecked(ControlRef control) const {
    auto* button = qobject_cast<QAbstractButton*>(impl_->Control(control));
    return button != nullptr && button->isChecked();
}

void QtView::SetListItems(ControlRef control, const std::vector<ListItem>& items) {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    if (list == nullptr) return;
    list->clear();
    // Every negative image index is stored as -1, so ShowListPictures treats all of them as no
    // picture: -5 is stored as -1.
    for (const ListItem& item : items) list->addItem(ToQt(item.text), std::max(item.image, -1));
    ShowListPictures(*list);
    // The first item added became the current one; a new list has none.
    list->setCurrentIndex(-1);
}

void QtView::SelectItem(ControlRef control, int index) {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    if (list == nullptr) return;
    // An index out of range clears the selection rather than being ignored: 5 in a list of 3 items
    // gives -1.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    impl_->CaptureFrameSoon();
}

int QtView::SelectedItem(ControlRef control) const {
    auto* list = qobject_cast<QComboBox*>(impl_->Control(control));
    return list == nullptr ? -1 : list->currentIndex();
}

void QtView::SetProgressRange(ControlRef control, int minimum, int maximum) {
    // A maximum below the minimum is raised to it, so a range of 10 to 3 becomes 10 to 10.
    if (auto* bar = qobject_cast<QProgressBar*>(impl_->Control(control))) bar->setRange(minimum, std::max(minimum, maximum));
}

void QtView::SetProgress(ControlRef control, int position) {
    auto* bar = qobject_cast<QProgressBar*>(impl_->Control(control));
    if (bar == nullptr) return;
    // Positions outside the range are clamped, since Qt ignores an out-of-range value and would
    // keep the old one.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    impl_->CaptureFrameSoon();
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
    // isHidden reads the control's own flag, so a control counts as shown even while its page or
    // the frame is hidden.
    return widget != nullptr && !widget->isHidden();
}

void QtView::SetPathText(ControlRef control, const std::wstring& text) {
    if (impl_->Control(control) == nullptr) return;
    // The measure uses the control's own font, and the width leaves out the margins, so the
    // compacted path fits what the control shows.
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
        // A log's text area is its viewport less the document margin on each side: a viewport of
        // 300 pixels with a margin of 4 gives 292.
        width = log->viewport()->width() - 2 * static_cast<int>(log->document()->documentMargin());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // A line edit's own text margins are subtracted as well.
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
        // Turning undo off also drops the undo history, so the growing log keeps none.
        log->setUndoRedoEnabled(false);
        QTextCursor cursor = log->textCursor();
        // Text goes in at the end whatever the caret was, and the caret is left there, so
        // ensureCursorVisible scrolls to the new text.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(TextToQt(text));
        log->setTextCursor(cursor);
        log->ensureCursorVisible();
        impl_->CaptureFrameSoon();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // A line edit has no append, so its whole text is replaced with the joined string.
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
        // Pictures are loaded at the list's icon size. A missing resource takes a placeholder of
        // that size, which keeps the image indices in step with iconResources.
        const QPixmap picture = IconResource(resource, list->iconSize());
        images.append(picture.isNull() ? PlaceholderPicture(list->iconSize()) : picture);
    }
    list->setProperty("listImages", images);
    ShowListPictures(*list);
}

void QtView::SetDroppedWidth(ControlRef control, int width) {
    // Sets the drop-down's minimum width; the closed list keeps its own size.
    if (auto* list = qobject_cast<QComboBox*>(impl_->Control(control))) list->view()->setMinimumWidth(width);
}

void QtView::SetWaitCursor(bool waiting) {
    // A repeated call with the same state does nothing, which keeps the pushes and restores of
    // Qt's override-cursor stack balanced.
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
    RunAboutDialog(impl_->Owner(app::MessageOwner::MainWindow), box, impl_->Opened(QStringLiteral("about-box")));
}

FolderBrowseResult QtView::BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) {
    if (!EnsureApplication()) return std::nullopt;
    // The chooser's hook uses DriveChooser instead of AnswerBox.
    return RunFolderDialog(impl_->Owner(app::MessageOwner::MainWindow), request, events,
                           impl_->Opened(QStringLiteral("chooser"), &QtScriptDriver::DriveChooser));
}

void QtView::AppendSystemMenuSeparator() {
    if (!EnsureApplication()) return;
    // Frame() is called for its effect: it makes the system menu if it does not exist yet.
    impl_->Frame();
    impl_->systemMenu->AppendSeparator();
}

void QtView::SetSystemMenuEntry(int command, const std::wstring& text) {
    if (!EnsureApplication()) return;
    impl_->Frame();
    impl_->systemMenu->SetEntry(command, ToQt(text));
}

void QtView::DeleteSystemMenuEntry(int command) {
    // Before the frame exists there is no menu, so deleting or greying an entry does nothing.
    if (impl_->systemMenu) impl_->systemMenu->DeleteEntry(command);
}

void QtView::EnableSystemMenuEntry(int command, bool enabled) {
    if (impl_->systemMenu) impl_->systemMenu->EnableEntry(command, enabled);
}

int QtView::RunFrame(FrameEvents& events) {
    if (!EnsureApplication()) {
        std::cerr << "installer: no display for the installer's window\n";
        return static_cast<int>(MessageResult::Cancel);
    }
    FrameDialog& frame = impl_->Frame();
    impl_->events = &events;
    // Closing the frame sends command 2, the same command a frame button with id 2 reports, and
    // the logic decides whether the frame ends.
    frame.onClose = [&events] { events.OnCommand(2); };
    std::vector<QMetaObject::Connection> connections = ConnectFrameButtons(frame, events);
    // Only pages created before the run are connected.
    for (const auto& [page, widget] : impl_->pages) {
        std::vector<QMetaObject::Connection> more =
            ConnectPageControls(*widget, page, events, [this] { impl_->CaptureFrameSoon(); });
        connections.insert(connections.end(), more.begin(), more.end());
    }
    // The driver's actions start from the event loop that exec runs next.
    if (impl_->driver) impl_->driver->DriveFrame(impl_->Driven());
    const int result = frame.exec();
    // The connections hold events by reference, so all of them are removed before events is
    // released. The frame and pages stay for a later run.
    for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
    frame.onClose = nullptr;
    impl_->events = nullptr;
    return result;
}

void QtView::EndFrame(int result) {
    // done ends the exec in RunFrame; with no frame there is nothing to end.
    if (impl_->frame) impl_->frame->done(result);
}

void QtView::PumpMessages() {
    // Lets pending events run during a long step such as an installation, so a queued screenshot
    // or script step may run here.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

std::unique_ptr<Screen> CreateWindowedView() { return std::make_unique<QtView>(); }

}  // namespace ui
