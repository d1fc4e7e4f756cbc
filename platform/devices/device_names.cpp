/*
 * Maps port names to host paths through the Devices folder of the device root, and reads the
 * serial number kept there. A port name is reduced to an upper-case key, the key is looked up as a
 * folder entry, and a symbolic link found there is read one step deep. Nothing is remembered here
 * between calls, so a link that was changed is seen by the next call. The output strings are
 * assigned only on success.
 */
#include "platform/devices/device_names.h"

#include "platform/files/device_root.h"
#include "platform/files/name_matching.h"
#include "platform/text/utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace devices {

namespace {

// "COM2:", "com2", "COM2" -> "COM2"; empty for anything that is not letters then an index.
std::string PortKey(const std::wstring& portName) {
    std::wstring name = portName;
    if (!name.empty() && name.back() == L':')
        name.pop_back();
    size_t letters = 0;
    while (letters < name.size() &&
           ((name[letters] >= L'A' && name[letters] <= L'Z') || (name[letters] >= L'a' && name[letters] <= L'z')))
        ++letters;
    // Exactly three letters and at least one more character are needed: "CO2" stops at two letters
    // and "COM" has no index, so both give an empty key. The letters themselves are not compared
    // with "COM".
    if (letters != 3 || name.size() == letters)
        return {};
    std::string key;
    for (size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        // Digits alone may follow the letters, which keeps dots and slashes out of the path built
        // from the key.
        if (i >= letters && (c < L'0' || c > L'9'))
            return {};
        key += static_cast<char>(i < letters && c >= L'a' ? c - 0x20 : c);
    }
    return key;
}

// The host path of Devices/<key>, found without regard to case; empty when absent.
std::string DeviceEntry(const std::string& key) {
    std::string root = files::DeviceRoot();
    std::string folder = files::FindEntryIgnoringCase(root, "Devices");
    if (folder.empty())
        return {};
    std::string entry = files::FindEntryIgnoringCase(root + "/" + folder, key);
    if (entry.empty())
        return {};
    return root + "/" + folder + "/" + entry;
}

} // namespace

bool ResolvePort(const std::wstring& portName, std::string& hostPath) {
    std::string key = PortKey(portName);
    if (key.empty())
        return false;
    std::string entry = DeviceEntry(key);
    if (entry.empty())
        return false;
    struct stat st {};
    // lstat looks at the entry itself; stat would follow the link and S_ISLNK could never be true.
    if (lstat(entry.c_str(), &st) != 0)
        return false;
    std::string target = entry;
    if (S_ISLNK(st.st_mode)) {
        std::string link(4096, '\0');
        // readlink adds no terminator, so the string is cut to the returned count. Refusing n <= 0
        // also guarantees that link[0] below is a real character.
        ssize_t n = readlink(entry.c_str(), link.data(), link.size() - 1);
        if (n <= 0)
            return false;
        link.resize(static_cast<size_t>(n));
        // A relative link is relative to the Devices folder, as the kernel reads it.
        target = link[0] == '/' ? link : entry.substr(0, entry.find_last_of('/') + 1) + link;
    }
    if (stat(target.c_str(), &st) != 0)
        return false; // dangling: the adapter or the simulator is gone
    if (S_ISDIR(st.st_mode))
        return false;
    hostPath = target;
    return true;
}

bool ReadSerialNumber(std::string& serial) {
    std::string entry = DeviceEntry("NVS0");
    if (entry.empty())
        return false;
    std::ifstream in(entry, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    std::getline(in, line);
    const char* space = " \t\r\n\v\f";
    // For "  SN-4711 \r" first is 2 and last is 8, so 7 characters are kept. A blank or empty
    // first line has no such position and counts as no serial number.
    auto first = line.find_first_not_of(space);
    if (first == std::string::npos)
        return false;
    auto last = line.find_last_not_of(space);
    serial = line.substr(first, last - first + 1);
    return true;
}

} // namespace devices
