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
// Reads and parses a file; `file` names it in messages. Lists and objects may nest
// limits::kNesting deep.
nlohmann::json ReadDataFile(const std::filesystem::path& path, const std::string& file);

// The JSON pointer of `target`, a value inside `root` ("" for the root itself, or when it is not
// inside). Readers keep the values they will report on, and work out their place only for a
// message.
std::string PointerTo(const nlohmann::json& root, const nlohmann::json& target);

// The candidate closest to `word` when it is a plausible typo of it, else "".
std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean "X"?)" when there is a close candidate, else "".
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace cc
