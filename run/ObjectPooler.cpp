/*
 * Keeps switched-off copies of the configured templates and hands them out by template name. Awake
 * arms a flag, the first OnEnable starts Prepare, and Prepare fills the pools a frame later; until
 * then a request finds no pool and gets null. Being inactive is the only mark of a free copy, so a
 * user takes one by switching it on and gives it back by switching it off.
 */
#include "run/ObjectPooler.h"

#include <iostream>

namespace cc {

CC_COMPONENT(ObjectPooler)

void ObjectPooler::Awake() {
    MonoSingleton::Awake();  // registers only when first active (RegistersAtCreation)
    m_pooledObjectsParent = &gameObject();
    prepareOnEnable_ = true;
}

// A routine can run only once the component is enabled, which follows its creation at once.
void ObjectPooler::OnEnable() {
    if (!prepareOnEnable_) return;
    // Cleared so that enabling the component again does not fill the pools a second time.
    prepareOnEnable_ = false;
    StartCoroutine(Prepare());
}

void ObjectPooler::Report(const std::string& message) {
    errors_.push_back(message);
    std::cerr << gameObject().path() << ": ObjectPooler: " << message << '\n';
}

GameObject& ObjectPooler::MakeCopy(const Prefab& prefab) {
    GameObject* parent = m_pooledObjectsParent.get();
    if (!parent) parent = &gameObject();
    GameObject& copy = Instantiate(world(), prefab, parent->position(), parent->rotation(), parent);
    copy.setName(prefab.name());
    copy.SetActive(false);
    return copy;
}

Routine ObjectPooler::Prepare() {
    co_await Wait::Frame();

    for (const PooledObject& entry : m_pooledObjectsConfig) {
        if (!entry.m_prefab) {
            // One report for each copy that was wanted: an entry with m_maxInstances 10 and no
            // template gives ten messages.
            for (int i = 0; i < entry.m_maxInstances; ++i) Report(kMissingPrefab);
            continue;
        }
        // A template listed twice shares one pool.
        ObjectPool& pool = m_objectPools[entry.m_prefab->name()];
        pool.m_original = entry.m_prefab;
        // Adds to what is there, so one template listed with 10 and then 5 ends up with 15 copies.
        for (int i = 0; i < entry.m_maxInstances; ++i)
            pool.m_instances.emplace_back(&MakeCopy(*entry.m_prefab));
    }
    co_await Wait::Frame();
}

GameObject* ObjectPooler::GetObjectInstance(const std::string& objectId) {
    auto it = m_objectPools.find(objectId);
    if (it == m_objectPools.end() || it->second.m_instances.empty()) return nullptr;
    ObjectPool& pool = it->second;
    GameObject* home = &gameObject();

    Ref<GameObject>* emptySlot = nullptr;
    for (Ref<GameObject>& slot : pool.m_instances) {
        GameObject* o = slot.get();
        if (!o) {
            // The search goes on past a dead slot, since an existing free copy is preferred to
            // making a new one.
            if (!emptySlot) emptySlot = &slot;
            continue;
        }
        if (!o->activeSelf()) {
            o->SetParent(home, false);
            // Still inactive, so a second request made before the caller switches it on returns
            // the same object.
            return o;
        }
    }
    if (!pool.m_original) return nullptr;
    GameObject& copy = MakeCopy(*pool.m_original);
    copy.SetParent(home, false);
    // A copy destroyed with the chunk it was placed in leaves a slot to fill.
    if (emptySlot)
        *emptySlot = &copy;
    else
        pool.m_instances.emplace_back(&copy);
    return &copy;
}

void ObjectPooler::DisableAll() {
    for (auto& [name, pool] : m_objectPools)
        for (const Ref<GameObject>& r : pool.m_instances)
            if (GameObject* o = r.get()) o->SetActive(false);
}

void ObjectPooler::OnDestroy() {
    MonoSingleton::OnDestroy();
    for (auto& [name, pool] : m_objectPools)
        for (const Ref<GameObject>& r : pool.m_instances)
            if (GameObject* o = r.get()) world().Destroy(*o);
    if (GameObject* parent = m_pooledObjectsParent.get()) world().Destroy(*parent);
}

void ObjectPooler::HashState(StateHasher& h) const {
    // The map is ordered by name, so the hash does not depend on the order in which pools were
    // made.
    h.value(m_objectPools.size());
    for (const auto& [name, pool] : m_objectPools) {
        h.str(name);
        h.value(pool.m_instances.size());
    }
}

}  // namespace cc
