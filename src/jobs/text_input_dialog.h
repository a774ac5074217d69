#pragma once
// The six client conversations of the showroom and garage. Each is a fixed
// list of lines shown one at a time in its own label and advanced by the
// control on its panel; its end step sends the client away, opens the job
// panels and, a moment later, hands the on-screen controls back.
#include <array>

#include "jobs/scene_refs.h"
#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class textinputdialog : public Behaviour {
public:
  static constexpr int kConversations = 6;

  Ref<Text> a1, a2, a3, a4, a5, a6;  ///< conversation N writes its lines into label aN
  Ref<GameObject> DialogueCollider;  ///< the zone that offers the conversations; off while one is at its first line
  Ref<GameObject> Character1, Character2, Character3, Character4, Character5, Character6;  ///< the clients
  Ref<GameObject> Panels;     ///< the job panels, opened at every conversation's end
  Ref<GameObject> LocPanel;   ///< the location panel, opened at the end of conversations 4, 5 and 6
  Ref<GameObject> RFPSPanel;  ///< the player's on-screen controls
  Ref<GameObject> Chat1, Chat2, Chat3, Chat4, Chat5, Chat6;  ///< each conversation's panel

  void Update() override;
  /// Closing the conversation drops the controls' pending return: whatever
  /// closed it (a job panel's button) decides what the player sees next.
  void OnDisable() override;

  /// Applies the current step of conversation N (run every frame, 1 to 6 in order).
  void A1();
  void A2();
  void A3();
  void A4();
  void A5();
  void A6();
  /// The advance control of conversation N: one step on (there is no upper bound).
  void L1();
  void L2();
  void L3();
  void L4();
  void L5();
  void L6();
  void OnRFps();   ///< shows the controls panel (the delayed call of each end step)
  void OffRFps();  ///< hides it (a control)

private:
  void apply(int n);
  void advance(int n);
  Ref<Text>& label(int n);
  Ref<GameObject>& character(int n);
  Ref<GameObject>& chat(int n);

  std::array<int, kConversations> c_{};  // c1 .. c6
  SceneRefs refs_{*this};
};

void register_textinputdialog();

}  // namespace sky
