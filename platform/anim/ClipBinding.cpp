#include "platform/anim/ClipBinding.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace cc {

namespace {

GameObject* findTarget(GameObject& root, const std::string& path) {
    return path.empty() ? &root : root.find(path);
}

Component* findComponent(GameObject& obj, const std::string& typeName) {
    const TypeInfo* info = TypeRegistry::instance().find(typeName);
    if (!info) return nullptr;
    for (Component* c : obj.GetComponents<Component>())
        if (std::type_index(typeid(*c)) == info->type) return c;
    return nullptr;
}

bool sameField(const ClipChannel& a, const ClipChannel& b) {
    return a.path == b.path && a.component == b.component && a.field == b.field;
}

}  // namespace

void ClipBinding::clear() {
    clip_.reset();
    transforms_.clear();
    fields_.clear();
    actives_.clear();
}

void ClipBinding::bind(const std::shared_ptr<const AnimationClip>& clip, GameObject& root) {
    clear();
    clip_ = clip;
    if (!clip) return;
    for (const ClipChannel& ch : clip->channels) {
        GameObject* target = findTarget(root, ch.path);
        if (!target) continue;
        if (ch.property == ClipProperty::Active) {
            actives_.push_back({Ref<GameObject>(target), &ch});
        } else if (ch.property == ClipProperty::Field) {
            FieldTarget* ft = nullptr;
            for (FieldTarget& f : fields_)
                if (sameField(*f.channels.front(), ch)) ft = &f;
            if (!ft) {
                Component* comp = findComponent(*target, ch.component);
                const TypeInfo* info = TypeRegistry::instance().find(ch.component);
                const FieldInfo* field = info ? info->field(ch.field) : nullptr;
                if (!comp || !field) continue;
                fields_.push_back({Ref<Component>(comp), field, {}});
                ft = &fields_.back();
            }
            ft->channels.push_back(&ch);
        } else {
            TransformTarget* tt = nullptr;
            for (TransformTarget& t : transforms_)
                if (t.object.raw() == target) tt = &t;
            if (!tt) {
                transforms_.push_back({Ref<GameObject>(target), {}});
                tt = &transforms_.back();
            }
            tt->channels.push_back(&ch);
        }
    }
}

void ClipBinding::apply(float t) const {
    for (const TransformTarget& target : transforms_) applyTransform(target, t);
    for (const FieldTarget& target : fields_) applyField(target, t);
    // Last: switching an object off may disable components, the animator included.
    for (const ActiveTarget& target : actives_) {
        GameObject* obj = target.object.get();
        if (!obj) continue;
        bool on = target.channel->sample(t) >= 0.5f;
        if (obj->activeSelf() != on) obj->SetActive(on);
    }
}

void ClipBinding::applyTransform(const TransformTarget& target, float t) const {
    GameObject* obj = target.object.get();
    if (!obj) return;
    Vec3 pos = obj->localPosition(), rot = obj->localEulerAngles(), scale = obj->localScale();
    const Vec3 pos0 = pos, rot0 = rot, scale0 = scale;
    for (const ClipChannel* ch : target.channels) {
        float v = ch->sample(t);
        switch (ch->property) {
            case ClipProperty::PositionX:
                pos.x = v;
                break;
            case ClipProperty::PositionY:
                pos.y = v;
                break;
            case ClipProperty::PositionZ:
                pos.z = v;
                break;
            case ClipProperty::RotationX:
                rot.x = v;
                break;
            case ClipProperty::RotationY:
                rot.y = v;
                break;
            case ClipProperty::RotationZ:
                rot.z = v;
                break;
            case ClipProperty::ScaleX:
                scale.x = v;
                break;
            case ClipProperty::ScaleY:
                scale.y = v;
                break;
            case ClipProperty::ScaleZ:
                scale.z = v;
                break;
            default:
                break;
        }
    }
    // Only touch what changed: a write marks the pose dirty for physics and children.
    if (!(pos == pos0)) obj->setLocalPosition(pos);
    if (!(rot == rot0)) obj->setLocalEulerAngles(rot);
    if (!(scale == scale0)) obj->setLocalScale(scale);
}

void ClipBinding::applyField(const FieldTarget& target, float t) const {
    Component* comp = target.component.get();
    if (!comp) return;
    // Read-modify-write through the registered field codec, so any number,
    // vector or colour field can be driven without knowing its component.
    nlohmann::json value = target.field->write(*comp);
    for (const ClipChannel* ch : target.channels) {
        float v = ch->sample(t);
        if (ch->element >= 0) {
            if (value.is_array() && static_cast<size_t>(ch->element) < value.size())
                value[static_cast<size_t>(ch->element)] = v;
        } else if (value.is_boolean()) {
            value = v >= 0.5f;
        } else if (value.is_number_integer()) {
            value = static_cast<long long>(std::lround(v));
        } else {
            value = v;
        }
    }
    PlainLoadContext ctx;
    try {
        target.field->read(*comp, value, ctx);
    } catch (const DataError&) {
        // The clip was checked against the field's type at load; a value the
        // field still refuses (out of its range) leaves it unchanged.
    }
}

}  // namespace cc
