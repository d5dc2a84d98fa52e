#pragma once
// Locale-free float text: the shortest text that reads back as the same float, and its reading,
// as std::to_chars / std::from_chars (general format) give them. Standard libraries without the
// float forms of those (libc++ 13, used by the browser build) get the portable ones below.
#include <charconv>

namespace cc {

std::to_chars_result floatToChars(char* first, char* last, float v);
std::from_chars_result floatFromChars(const char* first, const char* last, float& v);

// The portable forms, built everywhere so that they are tested against the standard ones.
std::to_chars_result portableFloatToChars(char* first, char* last, float v);
std::from_chars_result portableFloatFromChars(const char* first, const char* last, float& v);

}  // namespace cc
