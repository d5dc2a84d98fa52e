#pragma once
// One objective of the mission chain: what is counted, its texts, icon, target and coin
// reward. The kinds of objective derive from it (progression/MissionKinds.h) and count the
// events they care about; the base counts nothing. A mission is made from a template under the
// mission manager (MissionManager::MissionObjective::InstantiateMission), which gives it its
// name, target and whether it must be reached within one run.
//
// Progress: m_value. A cumulative mission loads it from the store ("<name>Progress") when it
// is named and writes the larger of the stored and the current value at the end of every run
// (SaveProgress); a single-run mission starts each run at 0 and never stores anything.
#include <string>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Mission : public Component {
  public:
    // --- Fields, in declaration order.
    std::string m_string = "None";              // term: the objective ({0} target, {1} to go)
    std::string m_stringPerRun = " in a run";   // term: the objective of a single-run mission
    std::string m_stringToGo = ", {1} to go!";  // term: the remaining part of the text
    std::string m_icon;                         // sprite shown by the mission widgets
    int m_target = 0;                           // set from the chain entry
    bool m_singleRun = false;                   // set from the chain entry
    int m_reward = 50;                          // coins paid on completion
    int m_value = 0;                            // current progress
    std::string m_objectiveName = "temp";       // set from the chain entry
    bool m_completed = false;                   // the target was reached

    static void Fields(FieldList<Mission>& f);
    template <class T>
    static void AddMissionFields(FieldList<T>& f);

    // Names the mission and loads its stored progress (0 if absent; single-run: 0).
    void SetObjectiveName(const std::string& name);
    const std::string& GetObjectiveName() const { return m_objectiveName; }
    std::string GetObjectiveProgressName() const { return m_objectiveName + "Progress"; }
    static std::string ProgressKey(const std::string& name) { return name + "Progress"; }
    void SaveProgress();
    int GetSavedProgress() const;
    int GetCurrentValue() const { return m_value; }
    bool IsComplete() const { return m_completed; }
    // The objective as the player reads it, in the current language. Kept between calls and
    // made again only when the language or the numbers it shows change.
    const std::string& GetObjectiveString() const;

    // --- Counted events (the base counts none of them).
    virtual void CollectCoin(int /*value*/) {}
    virtual void CollectTreasure(int /*value*/) {}
    virtual void PopBalloon() {}
    virtual void Revive() {}
    virtual void HitBumper() {}
    virtual void HitWall() {}

  protected:
    // Adds `n` to the progress and completes the mission once the target is reached.
    void Count(int n);
    // Marks the mission complete (once) and tells the mission manager.
    void CompleteObjective();
    // Events count only while the chain counts (an endless run).
    bool Counting() const;

  private:
    // The objective text last made and what it was made from.
    struct ShownText {
        std::string text, language;
        int target = 0, remaining = 0;
        bool singleRun = false, made = false;
    };
    mutable ShownText m_shown;
};

template <class T>
void Mission::AddMissionFields(FieldList<T>& f) {
    f.add("m_string", &T::m_string)
        .add("m_stringPerRun", &T::m_stringPerRun)
        .add("m_stringToGo", &T::m_stringToGo)
        .add("m_icon", &T::m_icon)
        .add("m_target", &T::m_target)
        .add("m_singleRun", &T::m_singleRun)
        .add("m_reward", &T::m_reward)
        .add("m_value", &T::m_value)
        .add("m_objectiveName", &T::m_objectiveName)
        .add("m_completed", &T::m_completed);
}

}  // namespace cc
