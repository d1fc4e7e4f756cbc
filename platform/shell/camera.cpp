#include "platform/shell/camera.h"

#include "platform/files/device_root.h"
#include "platform/ui/file_dialog.h"

#include <QFile>
#include <QString>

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
    std::wstring target = folder + request.defaultFileName;
    std::string sourceHost, targetHost;
    // The chosen file may be a host path (a desktop picture) or a device path.
    if (!files::ToHostPath(source, sourceHost))
        sourceHost = QString::fromStdWString(source).toStdString();
    if (!QFile::exists(QString::fromStdString(sourceHost)))
        sourceHost = QString::fromStdWString(source).toStdString();
    if (request.defaultFileName.empty() || !files::ToHostPath(target, targetHost))
        return CaptureResult::Failed;
    QFile::remove(QString::fromStdString(targetHost));
    if (!QFile::copy(QString::fromStdString(sourceHost), QString::fromStdString(targetHost)))
        return CaptureResult::Failed;
    outPath = target;
    return CaptureResult::Ok;
}

} // namespace shell
