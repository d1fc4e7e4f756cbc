/*
 * Both functions ask for a picture through the same file dialog and filter. ChoosePicture hands
 * back the dialog's answer, while CaptureCamera resolves it to a host path, settles a target name
 * in the requested folder and copies the file there. outPath is written only after the copy has
 * succeeded.
 */
#include "platform/shell/camera.h"

#include "platform/files/device_root.h"
#include "platform/ui/file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cwchar>

namespace shell {

namespace {
const wchar_t* kPictureFilter = L"Pictures (*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp||";
}

bool ChoosePicture(const std::wstring& initialFolder, const std::wstring& title, std::wstring& chosen) {
    return ui::ChooseFile(false, title, kPictureFilter, L"jpg", initialFolder, chosen);
}

CaptureResult CaptureCamera(const CaptureRequest& request, std::wstring& outPath) {
    std::wstring source;
    if (!ui::ChooseFile(false, request.title, kPictureFilter, L"jpg", request.initialFolder, source))
        return CaptureResult::Cancelled;
    std::wstring folder = request.initialFolder;
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    std::string sourceHost, targetHost;
    // The chosen file may be a host path (a desktop picture) or a device path.
    if (!files::ToHostPath(source, sourceHost))
        sourceHost = QString::fromStdWString(source).toStdString();
    // A host path may also map to a place under the device root where nothing exists; the path is
    // then taken as it was chosen.
    if (!QFile::exists(QString::fromStdString(sourceHost)))
        sourceHost = QString::fromStdWString(source).toStdString();
    std::wstring target = folder + request.defaultFileName;
    if (request.defaultFileName.empty()) {
        // Named as the camera names its photos: the first free IMG_nnnn with the picture's own type.
        const QString suffix = QFileInfo(QString::fromStdString(sourceHost)).suffix();
        const std::wstring extension = suffix.isEmpty() ? L".jpg" : L"." + suffix.toLower().toStdWString();
        target.clear();
        // The extension is part of the test, so IMG_0001.jpg does not block IMG_0001.png. If all
        // 9999 names are taken, target stays empty and the capture fails below.
        for (int n = 1; n <= 9999 && target.empty(); ++n) {
            wchar_t name[16];
            std::swprintf(name, 16, L"IMG_%04d", n);
            std::string host;
            if (files::ToHostPath(folder + name + extension, host) && !QFile::exists(QString::fromStdString(host)))
                target = folder + name + extension;
        }
    }
    if (target.empty() || !files::ToHostPath(target, targetHost))
        return CaptureResult::Failed;
    // QFile::copy refuses to overwrite, so a file already at the target has to go first.
    QFile::remove(QString::fromStdString(targetHost));
    if (!QFile::copy(QString::fromStdString(sourceHost), QString::fromStdString(targetHost)))
        return CaptureResult::Failed;
    outPath = target;
    return CaptureResult::Ok;
}

} // namespace shell
