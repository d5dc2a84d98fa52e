#pragma once
// What an effect component needs from a placed sound player: play your sound. A sound player
// component implements it; effects find it on the object they are given and skip the sound
// when there is none (no audio in this build, or the object carries no player).
namespace cc {

class GameObject;

class SoundPlayable {
  public:
    virtual ~SoundPlayable() = default;
    virtual void PlaySound() = 0;

    // The first component of `o` that plays sounds, or none.
    static SoundPlayable* On(const GameObject* o);
};

}  // namespace cc
