#include "app/storage/dxf/dxf_output.h"

#include "platform/files/file_modes.h"
#include "platform/text/format.h"

#include <cmath>
#include <cstring>

DxfOutput::~DxfOutput() {
    Close();
}

void DxfOutput::Close() {
    if (file_ != nullptr && openedHere_)
        std::fclose(file_);
    file_ = nullptr;
    openedHere_ = false;
}

int DxfOutput::Open(const std::wstring& devicePath) {
    Close();
    return Open(files::OpenFile(devicePath, "wb"), true);
}

int DxfOutput::Open(FILE* file, bool closeHere) {
    Close();
    file_ = file;
    openedHere_ = closeHere;
    return file_ != nullptr ? 1 : 0;
}

int DxfOutput::Put(const char* bytes, std::size_t length) {
    if (file_ == nullptr || length == 0)
        return 0;
    return std::fwrite(bytes, 1, length, file_) == length ? 1 : 0;
}

int DxfOutput::WriteGroupCode(int code) {
    char line[16];
    int length = std::snprintf(line, sizeof line, "%3d\n", code);
    return Put(line, static_cast<std::size_t>(length));
}

int DxfOutput::WriteInt(std::int32_t value) {
    char line[16];
    int length = std::snprintf(line, sizeof line, "%6d\n", value);
    return Put(line, static_cast<std::size_t>(length));
}

int DxfOutput::WriteFloat(float value) {
    // A binary file can carry NaN or infinity, which no reader of ASCII DXF (this one included) accepts as
    // "nan" or "inf": written so, the drawing would never read again. They are written as 0.
    double wide = std::isfinite(value) ? value : 0.0;
    std::string line =
        std::fabs(wide) < 1e6 && std::floor(wide) == wide ? text::Format("%.1f\n", wide) : text::Format("%g\n", wide);
    return Put(line.data(), line.size());
}

int DxfOutput::WriteDouble(double value) {
    std::string line = text::Format("%.8lf\n", std::isfinite(value) ? value : 0.0); // as in WriteFloat
    return Put(line.data(), line.size());
}

int DxfOutput::WriteString(const char* text) {
    if (file_ == nullptr)
        return 0;
    // A control character written raw would end the line (or the group) early, and a caret would
    // start a caret form: both go out in caret form, which the readers decode.
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '^') {
            line += "^ ";
        } else if (byte < 0x20) {
            line += '^';
            line += static_cast<char>(byte + 0x40);
        } else {
            line += *c;
        }
    }
    // An empty text still prints its line end.
    line += '\n';
    return Put(line.data(), line.size());
}

int DxfOutput::WriteIntGroup(int code, std::int32_t value) {
    return WriteGroupCode(code) && WriteInt(value) ? 1 : 0;
}

int DxfOutput::WriteDoubleGroup(int code, double value) {
    return WriteGroupCode(code) && WriteDouble(value) ? 1 : 0;
}

int DxfOutput::WriteStringGroup(int code, const char* text) {
    return WriteGroupCode(code) && WriteString(text) ? 1 : 0;
}
