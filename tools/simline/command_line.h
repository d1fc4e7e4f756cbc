// The simulators' command lines: whole counts and the message of a refused option.
#pragma once

#include <string>

namespace simline {

// A whole number from 0 to 1,000,000,000 taking the whole text.
bool ParseCount(const char* text, int& value);

// Prints "<program>: <message>" on stderr and gives the exit code of a bad command line (2).
int Fail(const char* program, const std::string& message);

} // namespace simline
