// Camera capture and the picture chooser. The handheld's camera has no counterpart here: capture
// asks for an existing picture file (a file dialog, answerable by the file-dialog hook of the window
// layer) and copies it to the folder and name the caller wants, so that a form gets a new photo file
// as on the device. The picture chooser is a file dialog over picture files.
#pragma once

#include <string>

namespace shell {

enum class CaptureResult { Ok, Cancelled, Failed };

struct CaptureRequest {
    std::wstring initialFolder;   // device path where the photo goes ("\My Documents\Photos")
    std::wstring defaultFileName; // file name without folder ("IMG_0001.jpg"); empty: the first free IMG_nnnn
    std::wstring title;
};

// Captures a picture; on Ok `outPath` is the device path of the new file.
CaptureResult CaptureCamera(const CaptureRequest& request, std::wstring& outPath);

// Lets the user pick a picture file; false when cancelled. `chosen` is a device path.
bool ChoosePicture(const std::wstring& initialFolder, const std::wstring& title, std::wstring& chosen);

} // namespace shell
