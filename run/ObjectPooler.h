#pragma once
// A pool of pre-made copies of placed objects, keyed by template name, that grows on demand.
// PrefabInstance takes its copy from here when the pooler exists:
//
//   if (auto* pool = ObjectPooler::Instance())
//       if (GameObject* copy = pool->GetObjectInstance(prefab->name())) ...
//
// The pools are made one frame after creation; the pooler registers itself as the instance
// when first active. Destroying the pooler destroys every pooled instance, wherever it is.
#include <map>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ObjectPooler : public MonoSingleton<ObjectPooler> {
  public:
    static constexpr const char* kMissingPrefab = "Missing Prefab";

    // What to prepare.
    struct PooledObject {
        TemplateRef m_prefab;
        int m_maxInstances = 10;  // copies made ahead of time; the pool grows beyond on demand

        static void Fields(StructFieldList<PooledObject>& f) {
            f.add("m_prefab", &PooledObject::m_prefab)
                .add("m_maxInstances", &PooledObject::m_maxInstances);
        }
    };
    // One template's copies.
    struct ObjectPool {
        std::vector<Ref<GameObject>> m_instances;
        TemplateRef m_original;
    };

    std::vector<PooledObject> m_pooledObjectsConfig;  // what to prepare
    std::map<std::string, ObjectPool> m_objectPools;  // by template name (run-time state)
    Ref<GameObject> m_pooledObjectsParent;            // where free instances wait (own object)

    static void Fields(FieldList<ObjectPooler>& f) {
        f.add("m_pooledObjectsConfig", &ObjectPooler::m_pooledObjectsConfig)
            .add("m_pooledObjectsParent", &ObjectPooler::m_pooledObjectsParent);
    }

    // A switched-off instance of the pool, placed under the pooler's object (still switched
    // off; the caller switches it on); a new copy when all are in use. None when there is no
    // such pool or the pool was made without instances.
    GameObject* GetObjectInstance(const std::string& objectId);
    // Switches off every instance of every pool.
    void DisableAll();
    // The developer messages reported so far ("Missing Prefab" for each copy that could not
    // be made).
    const std::vector<std::string>& ReportedErrors() const { return errors_; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void HashState(StateHasher& h) const override;

  protected:
    bool RegistersAtCreation() const override { return false; }

  private:
    Routine Prepare();
    GameObject& MakeCopy(const Prefab& prefab);
    void Report(const std::string& message);

    std::vector<std::string> errors_;
    bool prepareOnEnable_ = false;
};

}  // namespace cc
