#pragma once
// The character menu (slot CHARACTERS, and the title when the scene registers it under MAIN):
// every catalogue character stands as a figure on a carousel of fixed slots (a ring seen from
// the front: slots along an ellipse, smaller and farther towards the back), the focused one in
// the centre slot. A drag on the stage scrubs the carousel (one slot per m_scrubDistance world
// units; a released step completes above 40 %), the arrows step it; the focused character is
// equipped when unlocked, bought for coins when it has a price, and a character just won
// elsewhere (CharacterManager::ToUnlockCharacter) rolls into view with the unlock sequence.
// Each opening prepares an endless run, starts the next mission and offers the tutorial.
//
// The stage is world-space and drawn by its own camera (MenuManager::m_3DCamera, else the
// menu's m_menuCamera); its buttons are on the menu's own canvas. Pointer positions are rays
// from that camera: a drag starts only on a press whose ray hits a collider of the stage.
//
// Button actions: "ScrollToNext", "ScrollToPrevious", "EquipCharacter", "PlayGame",
// "ToggleMusic", "ToggleSFX", "OpenPrivacyPolicy", "ClosePrivacyPolicy" ("PopOffMenu" and the
// other menu actions as on every menu).
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "progression/CharacterManager.h"
#include "ui/GameMenu.h"

namespace cc {

class Camera;
class CharacterDisplay;
class CharacterMenuMaterials;
class CharacterPurchaseButton;
class UiButton;
class UiGroup;
class UiLabel;

class CharacterMenu : public GameMenu {
  public:
    using Character = CharacterManager::Character;

    // One figure on the carousel and where it is going.
    struct CharacterPlacement {
        int m_visualPlacementFocusIdx = 0;  // the centre slot
        Ref<CharacterMenuMaterials> m_material;
        Ref<CharacterDisplay> m_display;
        int m_idx = 0;         // character index
        int m_visualIdx = -1;  // slot index before clamping
        Ref<GameObject> m_destination;
        Vec3 m_lastDest{};
        float m_scrollFactor = 1;
        Vec3 m_startPosition{}, m_startScale{1, 1, 1};
        float m_startRotation = 0;
        bool m_scrubbing = false;

        void SetDestination(int idx, int visualIdx, GameObject* dest, float factor);
        void StartScrub(int idx, int visualIdx, GameObject* dest);
        void Scrub(float percent);
        // Glides (unless scrubbing) and tints by the distance from the centre slot.
        void Update(float dt);
        bool IsScrolling() const;
        GameObject* figure() const;
    };

    // --- Fields, after the menu's own.
    TemplateRef characterDisplay;  // the figure template: one copy per character
    Ref<GameObject> EquipButton;   // shown exactly while the focused character is unlocked
    Ref<UiLabel> m_characterTitle;
    Ref<UiLabel> m_playButtonText;
    bool m_loopCharacters = false;
    int characterIdx = -1;
    bool isEquipped = false, isUnlocked = false;
    std::string PostGameLandTrigger;
    TemplateRef PostGameLandPFX;
    std::string CharacterTriggerEquip, CharacterTriggerUnlock, CharacterTriggerFocused,
        CharacterTriggerNotFocused, CharacterTriggerShiftLeft, CharacterTriggerShiftRight,
        CharacterTriggerShiftFocusedLeft, CharacterTriggerShiftFocusedRight;
    float m_characterUnlockScrollFactor = 4;
    TemplateRef m_rewardParticle;
    Ref<GameObject> m_rewardParticleSpawnPoint;
    std::vector<Ref<GameObject>> m_visualPlacements;  // the slots, left to right
    int m_visualPlacementFocusIdx = 0;
    Ref<CharacterPurchaseButton> m_purchaseButton;
    Ref<GameObject> m_musicOn, m_musicOff, m_sfxOn, m_sfxOff;
    Vec3 m_lastPosition{};
    bool m_inputDown = false;
    float m_scrubPercent = 0;
    int m_scrubbing = 0;
    bool seenTut = false;
    // --- This game's additions.
    float m_scrubDistance = 1.65f;    // world units of drag per slot
    Ref<Camera> m_menuCamera;         // the stage camera when the menu stack names none
    float m_viewWidth = 6;            // world units across the stage camera's view
    Ref<UiLabel> m_statusText;        // "Equipped" / "Locked" / "Won on the wheel"...
    Ref<GameObject> m_equippedBadge;  // shown while the focused character is equipped
    Ref<GameObject> m_backButton;     // shown while a menu lies below this one
    Ref<GameObject> m_titleButtons;   // shown while this menu is the title (bottom of the stack)
    Ref<UiButton> m_playButton;       // interactable once the game is prepared
    Ref<GameObject> m_privacyPage;    // the privacy page (hidden until asked for)
    Ref<UiGroup> m_interfaceGroup;    // fades the buttons in as the menu opens

    static void Fields(FieldList<CharacterMenu>& f);  // in the .cpp

    // --- The carousel (CharacterCarousel.cpp).
    void ScrollToNext() { ScrollToNext(1); }
    void ScrollToPrevious() { ScrollToPrevious(1); }
    void ScrollToNext(float scrollFactor);
    void ScrollToPrevious(float scrollFactor);
    // The slot of layout index `idx` (clamped to the ends); `visualIdx` gets the unclamped
    // (loop-adjusted) index.
    GameObject* GetVisualPlacement(int idx, int& visualIdx) const;
    const std::vector<CharacterPlacement>& Placements() const { return m_characterDisplays; }
    int CharacterCount() const { return static_cast<int>(m_characterDisplays.size()); }
    // One frame of drag by `delta` world units (positive: towards the next character).
    void UpdateScrub(float delta);

    // --- Choosing and buying (CharacterMenu.cpp).
    void EquipCharacter();
    void PlayAsCharacter();
    void PlayGame();
    // The purchase button has taken the coins and written the unlock: presents it.
    void OnPurchaseInventoryComplete(const Character& ch);
    void ToggleMusic();
    void ToggleSFX();
    void OpenPrivacyPolicy();
    void ClosePrivacyPolicy();
    std::string GetRequirednapshot() const;
    const Character* FocusedCharacter() const;
    // The unlock presentation is running (started by ToUnlockCharacter).
    bool Unlocking() const { return m_unlockRunning; }
    // A won or bought character whose reveal has not been shown yet still looks locked.
    bool RevealPending(const std::string& name) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void HashState(StateHasher& h) const override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    std::vector<CharacterPlacement> m_characterDisplays;
    bool m_built = false;
    bool m_unlockRunning = false;
    bool m_dragging = false;  // the press began on the stage
    std::string m_revealName;

    // Carousel (CharacterCarousel.cpp).
    void LoadContent();
    enum class Move { Jump, Glide, Scrub };
    // Every figure to its slot with `focus` in the centre.
    void Layout(int focus, Move move, float factor);
    int Wrap(int i) const;
    void StartScrubbing(float delta);
    void NextScrubbing();
    void ScrubAll(float percent);
    void SettleScrub();
    void ScrollBy(int step, float factor);
    void UpdatePointer();
    bool IsInputDown() const;
    // The stage point under the pointer; `hit` tells whether its ray met a stage collider.
    Vec3 GetTouchPosition(bool& hit) const;
    Camera* StageCamera() const;

    // Menu (CharacterMenu.cpp).
    void TitleLoaded();
    void UpdateButtons();
    void SetupFocusCharacter();
    void Toggle(int stat);
    void PlaySound(const char* name) const;
    void Reward(CharacterDisplay* display);
    Routine ShowTutorial();
    Routine PurchaseInventorySequence(std::string name);
    Routine UnlockSequence();
};

}  // namespace cc
