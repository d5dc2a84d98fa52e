// Components make their play storage when their object joins the scene (Component::Reserve):
// once for every component of a made tree, switched off or not, before any Awake; and for a
// component added to an object already in the scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/PrefabLoader.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

using namespace cc;

namespace {

std::vector<std::string> g_calls;

class ReserveProbe : public Component {
  public:
    std::string label;
    static void Fields(FieldList<ReserveProbe>& f) { f.add("label", &ReserveProbe::label); }
    void Reserve() override { g_calls.push_back("reserve " + label); }
    void Awake() override { g_calls.push_back("awake " + label); }
};
CC_COMPONENT(ReserveProbe)

std::shared_ptr<const Prefab> ProbeTree() {
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "name": "Pooled",
        "components": [{"type": "ReserveProbe", "label": "root"}],
        "children": [
            {"name": "Hidden", "active": false,
             "components": [{"type": "ReserveProbe", "label": "hidden"}],
             "children": [{"name": "Deep", "components": [{"type": "ReserveProbe", "label": "deep"}]}]}
        ]
    })"));
    return PrefabLoader::Load(doc, "Pooled", "pooled", [](const std::string& p) {
        return Resources::shared().LoadPrefab(p);
    });
}

}  // namespace

TEST(ComponentReserve, EveryComponentOfAMadeTreeOnceBeforeAnyAwake) {
    World w;
    g_calls.clear();
    GameObject& root = Instantiate(w, *ProbeTree());
    // Fields are set by then (the label); the switched-off branch is reserved but not woken.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"reserve root", "reserve hidden", "reserve deep",
                                                 "awake root"}));
    g_calls.clear();
    root.find("Hidden")->SetActive(true);
    root.find("Hidden")->SetActive(false);
    root.find("Hidden")->SetActive(true);
    w.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"awake hidden", "awake deep"}));
}

TEST(ComponentReserve, AComponentAddedInTheSceneOnASwitchedOnOrOffObject) {
    World w;
    GameObject& on = w.CreateObject("On");
    GameObject& off = w.CreateObject("Off");
    off.SetActive(false);
    g_calls.clear();
    on.AddComponent<ReserveProbe>().label = "late";
    off.AddComponent<ReserveProbe>();
    // At once, before fields set after AddComponent (the label) and before Awake.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"reserve ", "awake ", "reserve "}));
}
