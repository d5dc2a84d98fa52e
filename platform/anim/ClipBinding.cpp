/*
 * Turns a clip's channels into direct pointers once, so that playing it needs no lookups by name.
 * bind() sorts the channels into transform, field and active targets, and apply() samples them at
 * a time and writes the values to the objects. Each kind has a slot vector and a count of the
 * slots in use; slots past the count keep their storage for later bindings. Slots point at
 * channels inside the clip, which clip_ keeps alive. reserveFor() can be called beforehand to size
 * the slots.
 */
#include "platform/anim/ClipBinding.h"

#include <algorithm>
#include <typeindex>

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace cc {

namespace {

// An empty path means the animator's own object. The result is null when the path leads nowhere,
// which bind() has to check.
GameObject* findTarget(GameObject& root, const std::string& path) {
    return path.empty() ? &root : root.find(path);
}

// Matches the exact type only, so a component of a derived class is not found under its base. The
// first match that is not being destroyed wins.
Component* findComponent(GameObject& obj, const TypeInfo& info) {
    for (auto& c : obj.components())
        if (!c->destroying() && std::type_index(c->componentClass().type()) == info.type)
            return c.get();
    return nullptr;
}

bool sameField(const ClipChannel& a, const ClipChannel& b) {
    return a.path == b.path && a.component == b.component && a.field == b.field;
}

}  // namespace

// Hands out the slot after the last one in use and grows the vector only when none is left over. A
// reused slot still holds its old channel list; clearing it keeps the capacity. Growth can move
// the slots, so a reference from an earlier call must not be kept.
template <class Target>
Target& ClipBinding::next(std::vector<Target>& v, size_t& used) {
    if (used == v.size()) v.emplace_back();
    Target& t = v[used++];
    if constexpr (requires { t.channels; }) t.channels.clear();
    return t;
}

// Only ever grows: slots beyond `targets` stay. Each slot gets room for the longest channel list,
// because it isn't known here which target will land in which slot.
template <class Target>
void ClipBinding::reserveSlots(std::vector<Target>& v, size_t targets, size_t channels) {
    if (v.size() < targets) v.resize(targets);
    if constexpr (requires { v.front().channels; })
        for (Target& t : v) t.channels.reserve(channels);
}

// Counts the distinct targets and the longest channel list among them. Channels A PositionX, A
// PositionY and B PositionX give transforms = 2 and perTransform = 2, so two slots with room for
// two channels each.
void ClipBinding::reserveFor(const AnimationClip& clip) {
    // Targets by path (transforms) and by path and field (fields); an upper bound, since two
    // paths may name one object.
    size_t transforms = 0, fields = 0, actives = 0, perTransform = 0, perField = 0;
    const auto& chs = clip.channels;
    for (size_t i = 0; i < chs.size(); ++i) {
        const ClipChannel& ch = chs[i];
        // Active channels are never merged: each one takes a slot of its own, as in bind().
        if (ch.property == ClipProperty::Active) {
            ++actives;
            continue;
        }
        const bool field = ch.property == ClipProperty::Field;
        const auto sameTarget = [&](const ClipChannel& o) {
            if ((o.property == ClipProperty::Field) != field || o.property == ClipProperty::Active)
                return false;
            return field ? sameField(o, ch) : o.path == ch.path;
        };
        // A target is counted at its first channel only, so counting its channels from i onwards
        // misses none.
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = sameTarget(chs[j]);
        if (seen) continue;
        size_t count = 0;
        for (size_t j = i; j < chs.size(); ++j) count += sameTarget(chs[j]);
        if (field) {
            ++fields;
            perField = std::max(perField, count);
        } else {
            ++transforms;
            perTransform = std::max(perTransform, count);
        }
    }
    reserveSlots(transforms_, transforms, perTransform);
    reserveSlots(fields_, fields, perField);
    reserveSlots(actives_, actives, 0);
}

// Drops the clip and the object references but keeps the vectors. Channel pointers left in the
// slots may dangle once the clip is gone; the zeroed counts keep apply() from reaching them.
void ClipBinding::clear() {
    clip_.reset();
    for (size_t i = 0; i < transformCount_; ++i) transforms_[i].object.reset();
    for (size_t i = 0; i < fieldCount_; ++i) fields_[i].component.reset();
    for (size_t i = 0; i < activeCount_; ++i) actives_[i].object.reset();
    transformCount_ = fieldCount_ = activeCount_ = 0;
}

// Whatever was bound before is released first, so with a null clip apply() does nothing
// afterwards.
void ClipBinding::bind(const std::shared_ptr<const AnimationClip>& clip, GameObject& root) {
    clear();
    clip_ = clip;
    if (!clip) return;
    for (const ClipChannel& ch : clip->channels) {
        GameObject* target = findTarget(root, ch.path);
        if (!target) continue;
        if (ch.property == ClipProperty::Active) {
            ActiveTarget& a = next(actives_, activeCount_);
            a.object = target;
            a.channel = &ch;
        } else if (ch.property == ClipProperty::Field) {
            FieldTarget* ft = nullptr;
            // A slot in use has at least one channel, since it gets its first right after it is
            // taken, so front() is valid here.
            for (size_t i = 0; i < fieldCount_; ++i)
                if (sameField(*fields_[i].channels.front(), ch)) ft = &fields_[i];
            if (!ft) {
                const TypeInfo* info = TypeRegistry::instance().find(ch.component);
                const FieldInfo* field = info ? info->field(ch.field) : nullptr;
                Component* comp = info ? findComponent(*target, *info) : nullptr;
                // Checked before a slot is taken, so a channel that can't be bound leaves no empty
                // target behind.
                if (!comp || !field || !field->animate) continue;
                ft = &next(fields_, fieldCount_);
                ft->component = comp;
                // Points at the registry's own setter instead of copying it, so that FieldInfo has
                // to outlive the binding.
                ft->set = &field->animate;
            }
            ft->channels.push_back(&ch);
        } else {
            TransformTarget* tt = nullptr;
            // Compared by object, not by path: two paths that lead to one object share a slot, and
            // its pose is then written once with all their channels applied.
            for (size_t i = 0; i < transformCount_; ++i)
                if (transforms_[i].object.raw() == target) tt = &transforms_[i];
            if (!tt) {
                tt = &next(transforms_, transformCount_);
                tt->object = target;
            }
            tt->channels.push_back(&ch);
        }
    }
}

void ClipBinding::apply(float t) const {
    for (size_t i = 0; i < transformCount_; ++i) applyTransform(transforms_[i], t);
    for (size_t i = 0; i < fieldCount_; ++i) applyField(fields_[i], t);
    // Last: switching an object off may disable components, the animator included.
    for (size_t i = 0; i < activeCount_; ++i) {
        const ActiveTarget& target = actives_[i];
        GameObject* obj = target.object.get();
        if (!obj) continue;
        // The sampled curve becomes a switch at one half: 0.5 is on, 0.49 is off. SetActive is
        // called only when that differs from the object's own flag.
        bool on = target.channel->sample(t) >= 0.5f;
        if (obj->activeSelf() != on) obj->SetActive(on);
    }
}

// Starts from the current pose, so axes without a channel keep their value. If two channels drive
// the same axis, the later one in the clip wins.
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

// Unlike the pose, fields are not compared first: the setter runs for each channel on every call,
// with the element that the channel names.
void ClipBinding::applyField(const FieldTarget& target, float t) const {
    Component* comp = target.component.get();
    if (!comp) return;
    for (const ClipChannel* ch : target.channels) (*target.set)(*comp, ch->element, ch->sample(t));
}

}  // namespace cc
