#include "ui/qt/qt_folder_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "platform/path.h"
#include "platform/text.h"
#include "ui/folder_tree.h"
#include "ui/qt/qt_text.h"

namespace ui {

namespace {

// What an item stands for: its folder's Windows path (empty for the whole
// computer, which has none), and whether its sub-items are listed yet.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

constexpr int kWidth = 320;
constexpr int kHeight = 400;

std::wstring PathOf(const QTreeWidgetItem& item) { return item.data(0, kPathRole).toString().toStdWString(); }

bool IsDriveRoot(const std::wstring& path) { return platform::SplitPath(path).names.empty(); }

// A drive shows as its root ("C:\"), a folder as its own name.
std::wstring ItemText(const std::wstring& path) {
    const platform::PathElements elements = platform::SplitPath(path);
    return elements.names.empty() ? path : elements.names.back();
}

QIcon ItemIcon(const std::wstring& path) {
    QStyle::StandardPixmap pixmap = QStyle::SP_DirIcon;
    if (path.empty()) pixmap = QStyle::SP_ComputerIcon;
    else if (IsDriveRoot(path)) pixmap = QStyle::SP_DriveHDIcon;
    return QApplication::style()->standardIcon(pixmap);
}

// Until it is listed an item may have sub-items, so it offers to open.
QTreeWidgetItem* MakeItem(const std::wstring& text, const std::wstring& path) {
    auto* item = new QTreeWidgetItem(QStringList(ToQt(text)));
    item->setData(0, kPathRole, ToQt(path));
    item->setIcon(0, ItemIcon(path));
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

QTreeWidgetItem* MakeFolderItem(const std::wstring& path) { return MakeItem(ItemText(path), path); }

// Lists an item's sub-items the first time it is needed: the drives under
// the whole computer, the sub-folders under a folder.
void Fill(QTreeWidgetItem& item) {
    if (item.data(0, kFilledRole).toBool()) return;
    item.setData(0, kFilledRole, true);
    const std::wstring path = PathOf(item);
    if (path.empty()) {
        for (const std::wstring& drive : MachineDrives()) item.addChild(MakeFolderItem(drive));
    } else {
        for (const std::wstring& name : SubFolderNames(path)) {
            item.addChild(MakeFolderItem(platform::JoinPath(path, name)));
        }
    }
    item.setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The sub-item of a folder. A folder the listing leaves out (a hidden one)
// that is selected on purpose gets its item, in its sorted place.
QTreeWidgetItem& ChildFor(QTreeWidgetItem& parent, const std::wstring& path) {
    Fill(parent);
    const std::wstring folded = platform::FoldCase(ItemText(path));
    int place = parent.childCount();
    for (int i = 0; i < parent.childCount(); ++i) {
        QTreeWidgetItem& child = *parent.child(i);
        if (platform::EqualsIgnoreCase(PathOf(child), path)) return child;
        if (place == parent.childCount() && platform::FoldCase(child.text(0).toStdWString()) > folded) place = i;
    }
    QTreeWidgetItem* added = MakeFolderItem(path);
    parent.insertChild(place, added);
    return *added;
}

class FolderDialog final : public QDialog, public FolderBrowseDialog {
public:
    FolderDialog(QWidget* owner, const FolderBrowseRequest& request, FolderBrowseEvents& events)
        : QDialog(owner), tree_(request.root), events_(events), editBox_(request.editBox) {
        setObjectName(kFolderDialogName);
        setWindowTitle(ToQt(request.title));
        resize(kWidth, kHeight);
        Build(request.title);
        AddTopItem();
        Connect();
    }

    // The folder OK returned; meaningful once the dialog was accepted.
    const std::wstring& Chosen() const { return chosen_; }

    void SelectFolder(const std::wstring& folder) override {
        const auto way = tree_.WayDown(folder);
        if (!way) return;
        QTreeWidgetItem* item = folders_->topLevelItem(0);
        for (const std::wstring& step : *way) {
            Open(*item);
            item = &ChildFor(*item, step);
        }
        Open(*item);
        // Reported through the tree's own signal, like the user's selections.
        folders_->setCurrentItem(item);
        folders_->scrollToItem(item);
    }

    void SetEditText(const std::wstring& text) override {
        if (edit_ == nullptr) return;
        edit_->setText(ToQt(text));
        edit_->selectAll();
    }

    void EnableOk(bool enabled) override { ok_->setEnabled(enabled); }

private:
    void Build(const std::wstring& title) {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(ToQt(title), this);
        label->setObjectName(kFolderTitleName);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);

        folders_ = new QTreeWidget(this);
        folders_->setObjectName(kFolderTreeName);
        folders_->setHeaderHidden(true);
        folders_->setColumnCount(1);
        folders_->setUniformRowHeights(true);
        folders_->setSelectionMode(QAbstractItemView::SingleSelection);
        layout->addWidget(folders_, 1);

        if (editBox_) {
            edit_ = new QLineEdit(this);
            edit_->setObjectName(kFolderEditName);
            layout->addWidget(edit_);
        }

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        ok_ = new QPushButton(QStringLiteral("OK"), this);
        ok_->setObjectName(kFolderOkName);
        ok_->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(kFolderCancelName);
        buttons->addWidget(ok_);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    // The whole computer, or the root alone; it starts open and selected,
    // before the tree's selections are reported.
    void AddTopItem() {
        const std::optional<std::wstring>& root = tree_.Root();
        QTreeWidgetItem* top = root ? MakeFolderItem(*root) : MakeItem(L"Computer", L"");
        folders_->addTopLevelItem(top);
        Open(*top);
        folders_->setCurrentItem(top);
    }

    void Connect() {
        connect(folders_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) { Fill(*item); });
        connect(folders_, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* current, QTreeWidgetItem* /*previous*/) { Report(current); });
        connect(ok_, &QPushButton::clicked, this, [this] { PressOk(); });
    }

    void Open(QTreeWidgetItem& item) {
        Fill(item);
        folders_->expandItem(&item);
    }

    void Report(QTreeWidgetItem* current) {
        if (current == nullptr) return;
        const std::wstring folder = PathOf(*current);
        events_.OnSelectionChanged(*this, folder, !folder.empty());
    }

    std::wstring Selection() const {
        const QTreeWidgetItem* current = folders_->currentItem();
        return current == nullptr ? std::wstring() : PathOf(*current);
    }

    // With an edit box, OK takes what the box names when it is a folder of
    // the tree; other text goes to the logic, which accepts it (the dialog
    // then returns its selection) or keeps the dialog open.
    void PressOk() {
        if (!editBox_) return Finish(Selection());
        const std::wstring text = edit_->text().toStdWString();
        if (std::optional<std::wstring> folder = tree_.Resolve(text)) return Finish(*folder);
        if (events_.OnUnresolvedText(*this, text)) Finish(Selection());
    }

    void Finish(const std::wstring& folder) {
        chosen_ = folder;
        accept();
    }

    FolderTree tree_;
    FolderBrowseEvents& events_;
    bool editBox_;
    QTreeWidget* folders_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::wstring chosen_;
};

}  // namespace

FolderBrowseResult RunFolderDialog(QWidget* owner, const FolderBrowseRequest& request, FolderBrowseEvents& events,
                                   const std::function<void(QWidget&)>& whenOpened) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    FolderDialog dialog(owner, request, events);
    // Runs inside the dialog's own loop, so the dialog is open and shown.
    QTimer::singleShot(0, &dialog, [&dialog, &events, &whenOpened] {
        events.OnOpened(dialog);
        if (whenOpened) whenOpened(dialog);
    });
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

}  // namespace ui
