#include "platform/anim/AnimatorControllerCodec.h"

#include "platform/anim/AnimationAssets.h"

namespace cc {

nlohmann::json AnimatorControllerAsset::data() const {
    if (!ptr_) return nullptr;
    if (!inline_.is_null()) return inline_;
    return ptr_->source;
}

void Codec<AnimatorControllerAsset>::read(const nlohmann::json& j, AnimatorControllerAsset& v,
                                          LoadContext& ctx) {
    if (j.is_null()) {
        v = AnimatorControllerAsset();
    } else if (j.is_string()) {
        v = AnimatorControllerAsset(loadAnimatorController(j.get<std::string>()));
    } else if (j.is_object()) {
        v = AnimatorControllerAsset(AnimatorController::parse(j, ctx), j);
    } else {
        throw DataError("expected a controller resource path, an inline controller or null");
    }
}

}  // namespace cc
