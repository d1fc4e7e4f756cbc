/*
 * Turns command-line text into bounded counts, leaving the caller's value untouched on refusal,
 * and reports errors.
 */
#include "tools/simline/command_line.h"

#include <cstdio>
#include <cstdlib>

namespace simline {

bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // Text too large for a long comes back as LONG_MAX, which the upper bound refuses.
    if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000000L)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

int Fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 2;
}

} // namespace simline
