/*
 * Splits and joins device paths as plain text and runs a few file operations on them. The path
 * methods rest on LastSeparator, which accepts both kinds of slash, and never touch the file
 * system. Exists, Delete and Copy first map the device path through DeviceToHost and answer 0 when
 * that fails.
 */
#include "coordinates/transform/engine/file_util.h"

#include "platform/files/device_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace krav {
bool DeviceToHost(const std::wstring& devicePath, std::string& hostPath) {
    return files::ToHostPath(devicePath, hostPath);
}
} // namespace krav

namespace {
// The position of the last separator of either kind. npos is the largest size_t, so both absent
// cases must be settled before the comparison, or a missing separator would win it.
size_t LastSeparator(const std::wstring& path) {
    size_t back = path.rfind(L'\\');
    size_t slash = path.rfind(L'/');
    if (back == std::wstring::npos)
        return slash;
    if (slash == std::wstring::npos)
        return back;
    return back > slash ? back : slash;
}
} // namespace

std::wstring CKRAVFileUtil::GetFileName(const std::wstring& path) const {
    size_t sep = LastSeparator(path);
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// "C:\dir\f.txt" gives "C:\dir\", or "\dir\" with keepDrive 0.
std::wstring CKRAVFileUtil::GetDirectory(const std::wstring& path, int keepDrive) const {
    size_t sep = LastSeparator(path);
    if (sep == std::wstring::npos)
        return std::wstring();
    std::wstring directory = path.substr(0, sep + 1);
    if (!keepDrive) {
        size_t colon = directory.find(L':');
        if (colon != std::wstring::npos)
            directory.erase(0, colon + 1);
    }
    return directory;
}

// Searches the file name alone, so a dot in a directory name does not count: "a.b\c" has no
// extension, and "x.tar.gz" has "gz".
std::wstring CKRAVFileUtil::GetExtension(const std::wstring& path) const {
    std::wstring name = GetFileName(path);
    size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || dot + 1 == name.size())
        return std::wstring();
    return name.substr(dot + 1);
}

// A name whose only dot comes first, such as ".cfg", has an empty title.
std::wstring CKRAVFileUtil::GetFileTitle(const std::wstring& path) const {
    std::wstring name = GetFileName(path);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring CKRAVFileUtil::Join(const std::wstring& directory, const std::wstring& name) const {
    if (directory.empty() || directory.back() == L'\\' || directory.back() == L'/')
        return directory + name;
    return directory + L"\\" + name;
}

// The status of a directory can be read too, so this answers 1 for directories as well as files.
int CKRAVFileUtil::Exists(const std::wstring& path) const {
    std::string host;
    struct stat status;
    return krav::DeviceToHost(path, host) && stat(host.c_str(), &status) == 0 ? 1 : 0;
}

int CKRAVFileUtil::Delete(const std::wstring& path) const {
    std::string host;
    return krav::DeviceToHost(path, host) && unlink(host.c_str()) == 0 ? 1 : 0;
}

// A null stream counts as closed, so there is nothing to report as failed.
int CKRAVFileUtil::Close(FILE* file) const {
    if (file == nullptr)
        return 1;
    return std::fclose(file) == 0 ? 1 : 0;
}

int CKRAVFileUtil::Copy(const std::wstring& source, const std::wstring& destination, int chunkSize) const {
    // Must come before the destination is opened: mode "wb" would empty an existing file.
    if (Exists(destination))
        return 0;
    std::string sourceHost, destinationHost;
    if (!krav::DeviceToHost(source, sourceHost) || !krav::DeviceToHost(destination, destinationHost))
        return 0;
    FILE* in = std::fopen(sourceHost.c_str(), "rb");
    if (in == nullptr)
        return 0;
    FILE* out = std::fopen(destinationHost.c_str(), "wb");
    if (out == nullptr) {
        Close(in);
        return 0;
    }
    // A size of 0 would make each read return nothing, and a negative one would become a huge
    // buffer size in the cast.
    if (chunkSize < 1)
        chunkSize = 1;
    std::fseek(in, 0, SEEK_END);
    long length = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    std::vector<char> buffer(static_cast<size_t>(chunkSize));
    int ok = 1;
    while (length > 0) {
        // With 2500 bytes left and a chunk of 1024, the pieces are 1024, 1024 and 452.
        size_t want = length < chunkSize ? static_cast<size_t>(length) : buffer.size();
        size_t got = std::fread(buffer.data(), 1, want, in);
        if (got == 0)
            break;
        // A short write would leave a truncated copy reported as complete.
        if (std::fwrite(buffer.data(), 1, got, out) != got) {
            ok = 0;
            break;
        }
        length -= static_cast<long>(got);
    }
    Close(in);
    // Closing flushes what the stream still buffers, so a write error such as a full disk may show
    // only here.
    if (!Close(out))
        ok = 0;
    return ok;
}
