#pragma once
// Authored data by resource path: templates ("Levels/Level_01" is
// resources/Levels/Level_01.json) and scenes ("Game" is resources/Scenes/Game.json).
// Each file is parsed and checked once and kept as an immutable Prefab; loading
// is safe from several threads. Paths stay inside the resource root.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Prefab.h"

namespace cc {

class GameObject;
class World;

class Resources {
  public:
    // The game's resources/ folder.
    Resources();
    explicit Resources(std::filesystem::path root);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // One cache for the whole program, rooted at the game's resources. It holds
    // only immutable parsed files, so every world may share it.
    static Resources& shared();

    const std::filesystem::path& root() const { return root_; }
    // Points at another folder and forgets everything loaded so far.
    void setRoot(std::filesystem::path root);
    // Forgets everything loaded so far (files are read again on next use).
    void clear();

    // The template (or scene) at a resource path, without ".json". Throws
    // DataError for a bad path, a missing or broken file, or a cycle of templates.
    std::shared_ptr<const Prefab> LoadPrefab(const std::string& path);
    bool Exists(const std::string& path) const;
    // A template file anywhere (not cached); its nested templates come from here.
    std::shared_ptr<const Prefab> LoadPrefabFromFile(const std::filesystem::path& file);

    // The scene "Scenes/<name>", checked but not instantiated.
    std::shared_ptr<const Prefab> LoadSceneData(const std::string& name);
    // Loads a scene: the file is read and checked first (a broken one changes
    // nothing), then the world's scene is unloaded (keep-alive roots stay) and the
    // scene's roots are made. Returns them.
    std::vector<GameObject*> LoadScene(World& world, const std::string& name);

    // Why a resource path is refused ("" when it is fine): it must be relative,
    // use '/' between names, and have no "." or ".." parts or ".json" ending.
    static std::string CheckPath(const std::string& path);

  private:
    std::filesystem::path fileOf(const std::string& path) const;
    std::shared_ptr<const Prefab> load(const std::string& path);

    mutable std::recursive_mutex mutex_;
    std::filesystem::path root_;
    std::unordered_map<std::string, std::shared_ptr<const Prefab>> cache_;
    std::vector<std::string> loading_;  // the chain of templates being read now
};

}  // namespace cc
