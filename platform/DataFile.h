#pragma once
// Strict reading of JSON data files: malformed text and duplicate keys are
// refused with a DataError that names the file and the place.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"

namespace cc {

// Parses `text`; `file` names it in messages.
nlohmann::json ParseDataText(const std::string& text, const std::string& file);
// Reads and parses a file; `file` names it in messages.
nlohmann::json ReadDataFile(const std::filesystem::path& path, const std::string& file);

// The candidate closest to `word` when it is a plausible typo of it, else "".
std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean "X"?)" when there is a close candidate, else "".
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace cc
