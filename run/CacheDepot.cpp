/*
 * Keeps lists of object references by key and tells which instances are free from their own on/off
 * switch, so users have nothing to report back. Both ways of caching end in Store, which makes the
 * copy under the list's grouping object and then appends it or fills a reserved slot. The slot of
 * a destroyed object stays in the list and the lookups step over it, so slot indices keep their
 * meaning.
 */
#include "run/CacheDepot.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Resources.h"

namespace cc {

CC_COMPONENT(CacheDepot)

std::vector<GameObject*> CacheDepot::CachedItems::Instances() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& r : m_items)
        if (GameObject* o = r.get()) out.push_back(o);
    return out;
}

std::vector<GameObject*> CacheDepot::CachedItems::FreeInstances() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& r : m_items)
        if (GameObject* o = r.get(); o && !o->activeSelf()) out.push_back(o);
    return out;
}

GameObject* CacheDepot::CachedItems::FirstFreeInstance() const {
    for (const Ref<GameObject>& r : m_items)
        if (GameObject* o = r.get(); o && !o->activeSelf()) return o;
    return nullptr;
}

void CacheDepot::Start() {
    MonoSingleton::Start();
    KeepAliveOrDestroyDuplicate();
}

// The returned reference stays good while other lists are added, since std::map does not move its
// entries.
CacheDepot::CachedItems& CacheDepot::GetOrCreateList(const std::string& type) {
    auto it = m_cachedItems.find(type);
    if (it == m_cachedItems.end()) it = m_cachedItems.emplace(type, CachedItems{}).first;
    CachedItems& list = it->second;
    // A grouping object destroyed with its depot's scene is made again.
    if (!list.parent) list.parent = &world().CreateObject(type, &gameObject());
    return list;
}

GameObject& CacheDepot::Store(const std::string& type, const Prefab& prefab, int idx, bool rename,
                              bool disableOnCreate) {
    // Checked before GetOrCreateList, so a bad index leaves no new list behind. For a list of 3
    // slots, 0 to 2 pass; a missing list counts as 0 slots.
    if (idx != -1) {
        const CachedItems* existing = GetCachedItemList(type);
        const size_t size = existing ? existing->m_items.size() : 0;
        if (idx < 0 || static_cast<size_t>(idx) >= size)
            throw std::out_of_range("CacheDepot: list \"" + type + "\" has no slot " +
                                    std::to_string(idx) + " (" + std::to_string(size) + " slots)");
    }
    CachedItems& list = GetOrCreateList(type);
    GameObject& copy = Instantiate(world(), prefab, list.parent.get());
    if (rename) copy.setName(prefab.name());
    copy.setPosition(kCachePosition);
    if (disableOnCreate) copy.SetActive(false);
    if (idx == -1)
        list.m_items.emplace_back(&copy);
    else
        list.m_items[static_cast<size_t>(idx)] = &copy;
    return copy;
}

GameObject& CacheDepot::CacheInstance(const std::string& type, const Prefab& prefab,
                                      bool disableOnCreate, int idx) {
    return Store(type, prefab, idx, true, disableOnCreate);
}

GameObject& CacheDepot::CacheInstance(const std::string& type, const std::string& filenameDir,
                                      bool disableOnCreate, int idx) {
    // The shared pointer keeps the template alive until Store has copied it.
    std::shared_ptr<const Prefab> prefab = Resources::shared().LoadPrefab(filenameDir);
    return Store(type, *prefab, idx, false, disableOnCreate);
}

// CacheInstance can fill these slots by idx: after a count of 3 on a new key, 0, 1 and 2 are
// accepted. A count of 0 still makes the list.
void CacheDepot::CreateItemList(const std::string& type, int count) {
    CachedItems& list = GetOrCreateList(type);
    for (int i = 0; i < count; ++i) list.m_items.emplace_back();
}

void CacheDepot::DisableAll(const std::string& type) {
    if (const CachedItems* list = GetCachedItemList(type))
        for (size_t i = 0; i < list->m_items.size(); ++i)  // by index: a callback may add one
            if (GameObject* o = list->m_items[i].get()) o->SetActive(false);
}

// Uses find, as operator[] would add an empty list for an unknown key and so change IsLoaded and
// the state hash.
CacheDepot::CachedItems* CacheDepot::GetCachedItemList(const std::string& type) {
    auto it = m_cachedItems.find(type);
    return it == m_cachedItems.end() ? nullptr : &it->second;
}

const CacheDepot::CachedItems* CacheDepot::GetCachedItemList(const std::string& type) const {
    auto it = m_cachedItems.find(type);
    return it == m_cachedItems.end() ? nullptr : &it->second;
}

GameObject* CacheDepot::GetInstanceOfType(const std::string& type, const std::string& name) const {
    const CachedItems* list = GetCachedItemList(type);
    if (!list) return nullptr;
    for (const Ref<GameObject>& r : list->m_items)
        if (GameObject* o = r.get(); o && !o->activeSelf() && o->name() == name) return o;
    return nullptr;
}

GameObject* CacheDepot::GetRandomInstance(const std::string& type) {
    const CachedItems* list = GetCachedItemList(type);
    if (!list) return nullptr;
    // Counted, then walked to the chosen one: the same pick as from FreeInstances(), with no list.
    const auto isFree = [](const Ref<GameObject>& r) {
        const GameObject* o = r.get();
        return o && !o->activeSelf();
    };
    const auto count = std::count_if(list->m_items.begin(), list->m_items.end(), isFree);
    // Returns before drawing, so a list with nothing free leaves the random stream where it was.
    if (count == 0) return nullptr;
    int r = world().effectsRandom().range(0, static_cast<int>(count));
    // r goes down only at free items. With slots off, on, empty, off and r = 1, the first slot
    // lowers r to 0, the next two are passed over and the fourth is returned.
    for (const Ref<GameObject>& item : list->m_items)
        if (isFree(item) && r-- == 0) return item.get();
    return nullptr;
}

void CacheDepot::HashState(StateHasher& h) const {
    h.value(m_cachedItems.size());
    // The map is sorted by key, so the hash does not depend on the order in which the lists were
    // made.
    for (const auto& [key, list] : m_cachedItems) {
        h.str(key);
        h.value(list.m_items.size());
        for (const Ref<GameObject>& r : list.m_items) {
            const GameObject* o = r.get();
            // 0 is an empty slot, 1 an instance that is off, 2 one that is on. Empty slots are
            // hashed too, so an instance's place in the list counts.
            h.value(static_cast<int>(o ? (o->activeSelf() ? 2 : 1) : 0));
        }
    }
}

}  // namespace cc
