// The photo services of the attribute forms: a new photo from the camera and an existing picture
// from the chooser. Paths are device paths of at most 259 characters. The device starts its object
// model and picture application around the chooser; Linux has neither, so the chooser failing to
// open is the 0 result.
#pragma once

#include <string>

// Takes a photo into `initialFolder` (the camera names the file); 1 with its full path, else 0 and
// an empty path (cancelled or failed).
int CapturePhoto(std::wstring& path, const std::wstring& initialFolder);
// 1 with the chosen picture's full path, 0 when nothing was chosen or the path is too long to hold.
int PickPicture(std::wstring& path);
