#include "platform/anim/AnimatorControllerCodec.h"

#include <mutex>
#include <unordered_map>

#include "platform/anim/AnimationAssets.h"

namespace cc {

nlohmann::json AnimatorControllerAsset::data() const {
    if (!ptr_) return nullptr;
    if (inline_) return *inline_;
    return ptr_->source;
}

void Codec<AnimatorControllerAsset>::read(const nlohmann::json& j, AnimatorControllerAsset& v,
                                          LoadContext& ctx) {
    if (j.is_null()) {
        v = AnimatorControllerAsset();
    } else if (j.is_string()) {
        v = AnimatorControllerAsset(loadAnimatorController(j.get<std::string>()));
    } else if (j.is_object()) {
        // A template's inline controller is read once and shared by every instance made from
        // it (a chunk's first showing in play would read it again). Entries are found by the
        // node and checked by content: a node freed with its template may be reused.
        static std::recursive_mutex mutex;
        static std::unordered_map<const nlohmann::json*, AnimatorControllerAsset> read;
        std::lock_guard lock(mutex);
        auto it = read.find(&j);
        if (it == read.end() || !it->second.inlineData() || *it->second.inlineData() != j) {
            AnimatorControllerAsset made(AnimatorController::parse(j, ctx),
                                         std::make_shared<const nlohmann::json>(j));
            it = read.insert_or_assign(&j, std::move(made)).first;
        }
        v = it->second;
    } else {
        throw DataError("expected a controller resource path, an inline controller or null");
    }
}

}  // namespace cc
