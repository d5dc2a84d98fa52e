#pragma once
// What the menus ask of the sound side: the mixer snapshot (the audio manager) and the two
// audio players. The game has no audio manager or audio player yet; when they come they
// implement these interfaces and register (MenuAudio::Register in the manager's Awake), and
// until then every step that needs them is skipped, as for any absent manager.
//
//   if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
//       audio->TransitionToSnapshot("Game", 0.5f);
#include <string>

#include "platform/Math.h"

namespace cc {

class Component;
class GameObject;
class World;

class MenuAudio {
  public:
    virtual ~MenuAudio() = default;
    // The mixer snapshot in force ("MainMenu", "Game", ...).
    virtual std::string CurrentSnapshot() const = 0;
    virtual void TransitionToSnapshot(const std::string& name, float seconds) = 0;
    // A sound of the catalogue by name, at a world position (a refused sound does nothing).
    virtual void PlaySound(const std::string& sound, Vec3 at) = 0;

    // The registered audio manager of `world`, or none.
    static MenuAudio* InstanceIn(const World& world);
    // Registers `manager` (a component that implements MenuAudio) as its world's audio manager;
    // the registration ends when the component is destroyed.
    static void Register(Component& manager);
};

// A placed audio player: the menu and game music, a menu's sounds (the audio players implement
// it).
class AudioPlayer {
  public:
    virtual ~AudioPlayer() = default;
    virtual void Play() = 0;  // a paused player resumes
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() const = 0;

    // The audio player on `obj` (the first component that implements AudioPlayer), or none.
    static AudioPlayer* On(GameObject* obj);
};

}  // namespace cc
