#pragma once
// Weak references to scene objects and components. A reference to something that
// has been destroyed reads as none: `if (ref)` is always a safe, cheap test.
#include <memory>

namespace cc {

// Shared between an object and every reference to it; cleared when the object dies.
struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at.
class Lifetime {
  public:
    Lifetime() : life_(std::make_shared<LifeToken>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { life_->alive = false; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
    bool alive() const { return life_->alive; }

  protected:
    void markDead() { life_->alive = false; }

  private:
    std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}                                       // NOLINT
    Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}  // NOLINT
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.raw()), life_(o.token()) {}  // NOLINT: upcast

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // For conversions only; never dereference without a liveness check.
    T* raw() const { return ptr_; }
    const std::shared_ptr<LifeToken>& token() const { return life_; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

// Down-cast a reference; none when the target is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace cc
