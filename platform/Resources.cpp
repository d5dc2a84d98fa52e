/*
 * Turns resource paths into parsed, immutable prefabs and scenes. Public loads take the mutex and
 * go through load(), which checks the path, looks in the cache, reads the file and hands it to
 * PrefabLoader. PrefabLoader calls load() again for nested templates, so one request can recurse
 * through several files, and loading_ holds the chain of files being read. A prefab enters the
 * cache after its whole load has succeeded.
 */
#include "platform/Resources.h"

#include <algorithm>

#include "platform/DataFile.h"
#include "platform/PrefabLoader.h"
#include "platform/World.h"

namespace cc {

Resources::Resources() : Resources(std::filesystem::path(CC_RESOURCE_DIR)) {}

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

Resources& Resources::shared() {
    static Resources instance;
    return instance;
}

void Resources::setRoot(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
    // Cache keys are resource paths without the root, so old entries would otherwise answer for
    // files in the new folder.
    cache_.clear();
}

void Resources::clear() {
    std::lock_guard lock(mutex_);
    // Prefabs already handed out stay valid, because their holders share ownership with the cache.
    cache_.clear();
}

std::string Resources::CheckPath(const std::string& path) {
    if (path.empty()) return "an empty resource path";
    if (path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return "a resource path is relative to the resource folder and uses '/'";
    if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0)
        return "write resource paths without \".json\"";
    // Walks the names between slashes. "Levels/A" gives "Levels" and "A", while "Levels/" gives an
    // empty last part and is refused.
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..")
            return "a resource path may not contain empty, \".\" or \"..\" parts";
        if (slash == std::string::npos) return "";
        start = slash + 1;
    }
}

std::filesystem::path Resources::fileOf(const std::string& path) const {
    return root_ / (path + ".json");
}

bool Resources::Exists(const std::string& path) const {
    if (!CheckPath(path).empty()) return false;
    std::lock_guard lock(mutex_);
    // With an error code, a file system failure reads as "does not exist" instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(fileOf(path), ec);
}

std::shared_ptr<const Prefab> Resources::LoadPrefab(const std::string& path) {
    std::lock_guard lock(mutex_);
    return load(path);
}

std::shared_ptr<const Prefab> Resources::load(const std::string& path) {
    if (std::string why = CheckPath(path); !why.empty())
        throw DataError("bad template path \"" + path + "\": " + why);
    // A template still being read is not in the cache yet, so a cycle gets past this lookup and is
    // caught by the search of loading_ below.
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
        std::string chain;
        // The message starts at the first repeat: with S, A, B loading and A requested, it reads
        // "A -> B -> A" and leaves out S.
        auto from = std::find(loading_.begin(), loading_.end(), path);
        for (auto it = from; it != loading_.end(); ++it) chain += *it + " -> ";
        throw DataError("template cycle: " + chain + path);
    }
    // Each file read inside another is a level of recursion here.
    if (loading_.size() >= static_cast<size_t>(limits::kTemplateChain))
        throw DataError("templates placed inside one another more than " +
                        std::to_string(limits::kTemplateChain) + " files deep (at \"" + path +
                        "\")");
    std::filesystem::path file = fileOf(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw DataError("unknown template \"" + path + "\" (no file " + file.string() + ")");

    std::string display = path + ".json";
    auto doc = std::make_shared<const nlohmann::json>(ReadDataFile(file, display));
    loading_.push_back(path);
    std::shared_ptr<const Prefab> prefab;
    try {
        prefab = PrefabLoader::Load(doc, path, display,
                                    [this](const std::string& p) { return load(p); });
    } catch (...) {
        // The chain must shrink on failure too, or the next request for this path would be
        // reported as a cycle.
        loading_.pop_back();
        throw;
    }
    loading_.pop_back();
    cache_.emplace(path, prefab);
    return prefab;
}

std::shared_ptr<const Prefab> Resources::LoadPrefabFromFile(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    std::string display = file.string();
    // The file's own result is not cached, but the nested templates it pulls in through load()
    // are.
    auto doc = std::make_shared<const nlohmann::json>(ReadDataFile(file, display));
    return PrefabLoader::Load(doc, display, display,
                              [this](const std::string& p) { return load(p); });
}

std::shared_ptr<const Prefab> Resources::LoadSceneData(const std::string& name) {
    auto scene = LoadPrefab("Scenes/" + name);
    if (!scene->isScene())
        throw DataError(scene->file(), "", "is a template, not a scene (it has no \"scene\" key)");
    return scene;
}

std::vector<GameObject*> Resources::LoadScene(World& world, const std::string& name) {
    auto scene = LoadSceneData(name);
    world.UnloadScene();
    return InstantiateScene(world, *scene);
}

}  // namespace cc
