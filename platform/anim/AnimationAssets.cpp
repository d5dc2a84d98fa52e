/*
 * Turns JSON files into shared read-only clips and controllers. Resource paths go through cached,
 * which checks the path, looks for an earlier parse and calls parseFile only on a miss. The
 * loaders for plain files call parseFile directly, so each call reads and parses again.
 */
#include "platform/anim/AnimationAssets.h"

#include <mutex>
#include <unordered_map>

#include "platform/DataFile.h"
#include "platform/FieldCodec.h"
#include "platform/Resources.h"

namespace cc {

namespace {

template <class T>
std::shared_ptr<const T> parseFile(const std::filesystem::path& file, const std::string& shownAs,
                                   const std::string& source) {
    // The reader is given the shown name itself, so it stays outside the try block; only errors
    // from T::parse still need the name added.
    nlohmann::json j = ReadDataFile(file, shownAs);
    PlainLoadContext ctx;
    std::shared_ptr<const T> parsed;
    try {
        parsed = T::parse(j, ctx);
    } catch (const DataError& e) {
        throw e.in(shownAs);
    }
    // The source is set while this function still holds the fresh result, before it is handed out
    // as read-only. For a clip this also fills in a missing name.
    std::const_pointer_cast<T>(parsed)->setSource(source);
    return parsed;
}

// Parsed files by full file name (the resource root may be moved), shared
// read-only by every world. Parsing happens outside the lock: two threads
// loading one file at once may both parse it, and the first one kept wins.
template <class T>
std::shared_ptr<const T> cached(const std::string& resourcePath, const char* what) {
    // These statics exist once per T, so a clip and a controller with the same path never share an
    // entry.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const T>> cache;
    if (std::string why = Resources::CheckPath(resourcePath); !why.empty())
        throw DataError("bad " + std::string(what) + " path \"" + resourcePath + "\": " + why);
    std::string shownAs = resourcePath + ".json";
    std::filesystem::path file = Resources::shared().root() / shownAs;
    {
        std::lock_guard lock(mutex);
        // A hit returns without looking at the disk, so later edits to a file are not picked up by
        // resource loads.
        if (auto it = cache.find(file.string()); it != cache.end()) return it->second;
    }
    // With an error code the check does not throw on a file system failure; such a path is
    // reported as unknown, like a missing file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw DataError("unknown " + std::string(what) + " \"" + resourcePath + "\" (no file " +
                        file.string() + ")");
    auto parsed = parseFile<T>(file, shownAs, resourcePath);
    std::lock_guard lock(mutex);
    // emplace leaves an existing entry alone, and returning the stored pointer gives all callers
    // the same object. A failed parse throws before this point, so it is not remembered and the
    // next call tries again.
    return cache.emplace(file.string(), parsed).first->second;
}

}  // namespace

std::shared_ptr<const AnimatorController> loadAnimatorController(const std::string& resourcePath) {
    return cached<AnimatorController>(resourcePath, "animator controller");
}

std::shared_ptr<const AnimationClip> loadAnimationClip(const std::string& resourcePath) {
    return cached<AnimationClip>(resourcePath, "animation clip");
}

// The path serves as the file to open, the name shown in errors and the recorded source; it is
// neither checked nor resolved against the resource root.
std::shared_ptr<const AnimatorController> loadAnimatorControllerFile(const std::string& filePath) {
    return parseFile<AnimatorController>(filePath, filePath, filePath);
}

std::shared_ptr<const AnimationClip> loadAnimationClipFile(const std::string& filePath) {
    return parseFile<AnimationClip>(filePath, filePath, filePath);
}

}  // namespace cc
