/*
 * Asks the user, or an installed hook, for a file and returns it as a device path. ChooseFile
 * tries the hook first and otherwise runs DeviceFileDialog, which browses host folders through a
 * Qt file model but shows and returns device paths. Each change of folder passes through Enter,
 * which falls back to the device root for a path outside it, and each confirmation passes through
 * Accept, which closes the dialog only for a usable name. The parsed filter entries and the rows
 * of the type box share one index.
 */
#include "platform/ui/file_dialog.h"

#include "platform/files/device_root.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/qt_private.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace ui {

namespace {

struct FilterEntry {
    QString name;
    QStringList patterns;
};

// "Name (*.csv)|*.csv|All (*.*)|*.*||" to its entries.
std::vector<FilterEntry> ParseFilter(const std::wstring& filter) {
    QStringList parts = detail::Q(filter).split('|');
    std::vector<FilterEntry> out;
    // The example above splits into six parts: two pairs become entries, and the empty name at
    // index 4 ends the loop. A last name without a pattern part is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // As a wildcard "*.*" would demand a dot in the name, so it becomes "*" to show files
        // without an extension too.
        for (QString& p : patterns)
            p = p.trimmed() == "*.*" ? QString("*") : p.trimmed();
        out.push_back({parts[i], patterns});
    }
    // At least one entry is guaranteed, so the type box has a row and SetTypes(0) a filter to
    // apply.
    if (out.empty())
        out.push_back({"*.*", {"*"}});
    return out;
}

// The host folder the dialog opens in: the initial path's folder (or the folder it names), else
// "\My Documents", else the root; never outside the device root.
QString StartFolder(const std::wstring& initialPath, QString& fileName) {
    const QString root = QString::fromStdString(files::DeviceRoot());
    std::string host;
    if (!initialPath.empty() && files::ToHostPath(initialPath, host)) {
        QFileInfo info(QString::fromStdString(host));
        if (info.isDir())
            return info.absoluteFilePath();
        // The file itself need not exist, only its folder, so a save can propose a new name: "\My
        // Documents\a.csv" opens that folder with "a.csv" in the name line. In the other cases
        // fileName stays untouched.
        if (info.dir().exists()) {
            fileName = info.fileName();
            return info.absolutePath();
        }
    }
    if (files::ToHostPath(L"\\My Documents", host) && QFileInfo(QString::fromStdString(host)).isDir())
        return QString::fromStdString(host);
    return root;
}

// The device's own file dialog: the folders and files of the device root only, the folder shown as
// its device path, a name line and the filter's types.
class DeviceFileDialog : public QDialog {
public:
    DeviceFileDialog(QWidget* parent, bool save, const std::wstring& title, const std::wstring& filter,
                     const std::wstring& initialPath)
        : QDialog(parent), save_(save), filters_(ParseFilter(filter)),
          root_(QDir(QString::fromStdString(files::DeviceRoot())).absolutePath()) {
        setWindowTitle(detail::Q(title));
        setObjectName("DeviceFileDialog");
        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        folder_ = new QLabel;
        folder_->setObjectName("folder");
        up_ = new QPushButton("..");
        up_->setObjectName("up");
        top->addWidget(folder_, 1);
        top->addWidget(up_);
        layout->addLayout(top);
        model_ = new QFileSystemModel(this);
        model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
        // Files that do not match the filter are hidden instead of shown greyed out.
        model_->setNameFilterDisables(false);
        model_->setRootPath(root_);
        list_ = new QListView;
        list_->setObjectName("files");
        list_->setModel(model_);
        layout->addWidget(list_, 1);
        name_ = new QLineEdit;
        name_->setObjectName("name");
        layout->addWidget(name_);
        types_ = new QComboBox;
        types_->setObjectName("types");
        for (const FilterEntry& f : filters_)
            types_->addItem(f.name);
        layout->addWidget(types_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        layout->addWidget(buttons);

        // The OK button goes to Accept and not straight to QDialog::accept, so a refused name
        // leaves the dialog open.
        QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        QObject::connect(up_, &QPushButton::clicked, this, [this] { Enter(QFileInfo(current_).absolutePath()); });
        QObject::connect(types_, &QComboBox::currentIndexChanged, this, [this](int i) { SetTypes(i); });
        QObject::connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
            if (model_->isDir(index))
                Enter(model_->filePath(index));
            else
                Accept();
        });
        QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
            // A click on a folder leaves the name line alone, so a typed name survives browsing.
            if (!model_->isDir(index))
                name_->setText(model_->fileName(index));
        });
        // The rows were added before the signal was connected, so the first filter has to be
        // applied by hand.
        SetTypes(0);
        QString fileName;
        Enter(StartFolder(initialPath, fileName));
        name_->setText(fileName);
    }

    // The chosen file as a device path.
    std::wstring Chosen() const { return chosen_; }
    int TypeIndex() const { return types_->currentIndex(); }

    // The folder shown, as a device path.
    std::wstring Folder() const { return files::ToDevicePath(current_.toStdString()); }

private:
    bool Inside(const QString& path) const {
        const QString clean = QDir::cleanPath(QDir(path).absolutePath());
        // The added slash keeps siblings out: with root "/data/dev", the path "/data/dev/a" passes
        // and "/data/device" does not.
        return clean == root_ || clean.startsWith(root_ + '/');
    }

    void Enter(const QString& path) {
        // After this line current_ is a cleaned path at or below root_; the up button and Accept
        // build on that.
        current_ = Inside(path) ? QDir::cleanPath(path) : root_;
        list_->setRootIndex(model_->index(current_));
        const std::wstring device = files::ToDevicePath(current_.toStdString());
        folder_->setText(detail::Q(device.empty() ? L"\\" : device));
        up_->setEnabled(current_ != root_);
    }

    void SetTypes(int index) {
        // A combo box reports -1 when nothing is selected; the filter in force then stays.
        if (index >= 0 && static_cast<std::size_t>(index) < filters_.size())
            model_->setNameFilters(filters_[static_cast<std::size_t>(index)].patterns);
    }

    void Accept() {
        const QString name = name_->text().trimmed();
        // Separators are refused so that the name cannot lead out of the folder shown.
        if (name.isEmpty() || name.contains('/') || name.contains('\\'))
            return;
        const QString host = current_ + '/' + name;
        // Opening needs an existing file, while saving also takes a name that is not there yet.
        if (!save_ && !QFileInfo(host).isFile())
            return;
        chosen_ = files::ToDevicePath(host.toStdString());
        if (chosen_.empty())
            return;
        accept();
    }

    bool save_;
    std::vector<FilterEntry> filters_;
    QString root_;
    QString current_;
    std::wstring chosen_;
    QLabel* folder_;
    QPushButton* up_;
    QFileSystemModel* model_;
    QListView* list_;
    QLineEdit* name_;
    QComboBox* types_;
};

} // namespace

bool ChooseFile(bool save, const std::wstring& title, const std::wstring& filter, const std::wstring& defaultExt,
                const std::wstring& initialPath, std::wstring& chosenPath) {
    // For callers that do not need the chosen type; the index is dropped.
    int filterIndex = -1;
    return ChooseFile(save, title, filter, defaultExt, initialPath, chosenPath, filterIndex);
}

bool ChooseFile(bool save, const std::wstring& title, const std::wstring& filter, const std::wstring& defaultExt,
                const std::wstring& initialPath, std::wstring& chosenPath, int& filterIndex) {
    filterIndex = -1;
    if (const FileDialogHook& hook = CurrentFileDialogHook()) {
        // The copy keeps the running function alive even if it replaces the current hook during
        // the call.
        FileDialogHook answer = hook;
        const FileDialogCall call{save, title, filter, defaultExt, initialPath};
        const bool chosen = answer(call, chosenPath);
        // Read after the call, since the hook leaves its type index there. Its path is passed on
        // as given, without the default extension.
        filterIndex = call.filterIndex;
        return chosen;
    }
    DeviceFileDialog dialog(QApplication::activeWindow(), save, title, filter, initialPath);
    // On cancel chosenPath keeps its old value and filterIndex stays -1.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    filterIndex = dialog.TypeIndex();
    std::wstring path = dialog.Chosen();
    const std::size_t slash = path.find_last_of(L'\\');
    const std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    // The dot is looked for in the name alone, so one in a folder name does not count. With "csv"
    // or ".csv" as default, "\v1.2\list" becomes "\v1.2\list.csv", and "list.txt" is kept.
    if (save && !defaultExt.empty() && name.find(L'.') == std::wstring::npos)
        path += L"." + defaultExt.substr(defaultExt[0] == L'.' ? 1 : 0);
    chosenPath = path;
    return true;
}

} // namespace ui
