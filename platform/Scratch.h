#pragma once
// Reusable working lists for code that runs every frame and may be re-entered from the callbacks
// it makes (an OnEnable that switches on another object, a contact handler that disables a
// collider): each nested call gets its own list, and the lists keep their storage, so steady
// play allocates nothing for them.
//
//   Scratch<Ref<Component>> receivers_;                 // a member
//   auto lease = receivers_.take();                     // an empty list until the scope ends
//   lease.list.push_back(c);
#include <cstddef>
#include <deque>
#include <vector>

namespace cc {

template <class T>
class Scratch {
  public:
    class Lease {
      public:
        explicit Lease(Scratch& s) : s_(s), list(s.pool_[s.depth_++]) {}
        ~Lease() {
            list.clear();
            --s_.depth_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

      private:
        Scratch& s_;

      public:
        std::vector<T>& list;
    };

    // Room for `capacity` entries in each of the first `depth` nested lists.
    void reserve(std::size_t depth, std::size_t capacity) {
        while (pool_.size() < depth) pool_.emplace_back();
        for (std::size_t i = 0; i < depth; ++i) pool_[i].reserve(capacity);
    }

    Lease take() {
        if (depth_ == pool_.size()) pool_.emplace_back();  // a deque keeps the others in place
        return Lease(*this);
    }

  private:
    std::deque<std::vector<T>> pool_;
    std::size_t depth_ = 0;
};

}  // namespace cc
