#pragma once
// Switches a list of objects on and off every ToggleInterval scaled seconds. The authored active
// states are recorded at first activation and restored whenever the toggle is enabled, so a
// reused chunk always starts from its authored pair.
//
// The countdown runs on scaled frame time (core/ScaledTime.h).
#include <vector>

#include "core/ScaledTime.h"
#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

// Lists of flags in data: [true, false, ...].
template <>
struct Codec<std::vector<bool>> {
    static std::string name() { return "list<bool>"; }
    static void read(const nlohmann::json& j, std::vector<bool>& v, LoadContext&) {
        if (!j.is_array()) throw DataError("expected a list");
        std::vector<bool> out;
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_boolean()) throw DataError("expected true or false").at(i);
            out.push_back(j[i].get<bool>());
        }
        v = std::move(out);
    }
    static nlohmann::json write(const std::vector<bool>& v) {
        auto a = nlohmann::json::array();
        for (bool b : v) a.push_back(b);
        return a;
    }
};

// The authored states of a toggle's objects, shared by the timed and the trigger toggle.
struct ToggleStates {
    // The active state of every object (a missing one counts as inactive).
    static std::vector<bool> Record(const std::vector<Ref<GameObject>>& objects);
    // Gives every object its recorded state back (missing objects are skipped).
    static void Restore(const std::vector<Ref<GameObject>>& objects,
                        const std::vector<bool>& states);
    // Flips the active state of every object (missing objects are skipped).
    static void Flip(const std::vector<Ref<GameObject>>& objects);
};

class TimedToggle : public Component, public TimeScaled {
  public:
    // --- Fields, in declaration order (DtModifier and m_dtAdjust from TimeScaled).
    std::vector<Ref<GameObject>> ToggleObjects;  // objects flipped on and off
    float ToggleInterval = 2;                    // scaled seconds between flips
    float m_timer = 0;                           // countdown to the next flip
    std::vector<bool> ToggleDefaultStates;       // authored active state of each object
    bool DefaultStatesSet = false;               // the states have been recorded

    static void Fields(FieldList<TimedToggle>& f);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace cc
