#include "platform/ui/file_dialog.h"

#include "platform/ui/modal_hooks.h"
#include "platform/ui/qt_private.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace ui {

namespace {
// "Name (*.csv)|*.csv|All (*.*)|*.*||" to Qt's "Name (*.csv);;All (*.*)".
QString QtFilter(const std::wstring& filter) {
    QStringList parts = detail::Q(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString name = parts[i];
        if (!name.contains('('))
            name += " (" + patterns + ")";
        out << name;
    }
    return out.join(";;");
}
} // namespace

bool ChooseFile(bool save, const std::wstring& title, const std::wstring& filter, const std::wstring& defaultExt,
                const std::wstring& initialPath, std::wstring& chosenPath) {
    if (const FileDialogHook& hook = CurrentFileDialogHook()) {
        FileDialogHook answer = hook;
        return answer(FileDialogCall{save, title, filter, defaultExt, initialPath}, chosenPath);
    }
    QString path = save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), detail::Q(title),
                                                       detail::Q(initialPath), QtFilter(filter))
                        : QFileDialog::getOpenFileName(QApplication::activeWindow(), detail::Q(title),
                                                       detail::Q(initialPath), QtFilter(filter));
    if (path.isEmpty())
        return false;
    if (save && !defaultExt.empty() && !path.contains('.'))
        path += "." + detail::Q(defaultExt).remove(0, defaultExt[0] == L'.' ? 1 : 0);
    chosenPath = path.toStdWString();
    return true;
}

} // namespace ui
