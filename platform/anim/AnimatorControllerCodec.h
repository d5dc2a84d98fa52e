#pragma once
// The `controller` field of an Animator in authored data: a resource path of a
// controller file ("Animations/Ball" -> resources/Animations/Ball.json), an
// inline controller object, or null for none.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"
#include "platform/anim/AnimatorController.h"

namespace cc {

class AnimatorControllerAsset {
  public:
    AnimatorControllerAsset() = default;
    explicit AnimatorControllerAsset(std::shared_ptr<const AnimatorController> c,
                                     std::shared_ptr<const nlohmann::json> inlineData = nullptr)
        : ptr_(std::move(c)), inline_(std::move(inlineData)) {}

    const AnimatorController* get() const { return ptr_.get(); }
    const std::shared_ptr<const AnimatorController>& shared() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // The data form: the resource path, the inline object, or null.
    nlohmann::json data() const;
    // The inline object it was read from (null for a resource path or none).
    const nlohmann::json* inlineData() const { return inline_.get(); }

  private:
    std::shared_ptr<const AnimatorController> ptr_;
    std::shared_ptr<const nlohmann::json> inline_;  // shared by the instances of a template
};

template <>
struct Codec<AnimatorControllerAsset> {
    static std::string name() { return "animator controller"; }
    static void read(const nlohmann::json& j, AnimatorControllerAsset& v, LoadContext& ctx);
    static nlohmann::json write(const AnimatorControllerAsset& v) { return v.data(); }
};

}  // namespace cc
