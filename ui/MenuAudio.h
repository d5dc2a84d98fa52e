#pragma once
// What the menus ask of the sound side: the mixer snapshot (the audio manager) and the two
// music players. The audio manager implements MenuAudio and registers (MenuAudio::Register in
// its Awake), the audio players implement MenuSoundPlayer; a world without them skips every
// step that needs them, as for any absent manager.
//
//   if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
//       audio->TransitionToSnapshot("Game", 0.5f);
#include <string>

#include "platform/Math.h"

namespace cc {

class Component;
class MenuSoundPlayer;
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
    // The manager's own music players, used when the menu stack names none in the scene.
    virtual MenuSoundPlayer* MenuMusic() { return nullptr; }
    virtual MenuSoundPlayer* GameMusic() { return nullptr; }

    // The registered audio manager of `world`, or none.
    static MenuAudio* InstanceIn(const World& world);
    // Registers `manager` (a component that implements MenuAudio) as its world's audio manager;
    // the registration ends when the component is destroyed.
    static void Register(Component& manager);
};

// A placed sound player: the menu and game music, a menu's sounds (the audio players implement
// it).
class MenuSoundPlayer {
  public:
    virtual ~MenuSoundPlayer() = default;
    virtual void Play() = 0;  // a paused player resumes
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() const = 0;

    // The audio player on `obj` (the first component that implements MenuSoundPlayer), or none.
    static MenuSoundPlayer* On(GameObject* obj);
};

}  // namespace cc
