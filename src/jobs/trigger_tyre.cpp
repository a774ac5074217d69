/*
 * Runs the tyre and mirror changes by switching scene objects and materials, each followed by a
 * panel 3 game seconds later. The tyre path starts by itself when the player's collider enters the
 * trigger, while the mirror path starts from a control. Delayed calls are named by string, and
 * each name used here is also registered as an op at the bottom, so a rename has to change both
 * places.
 */
#include "jobs/trigger_tyre.h"

#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace sky {

void TRIGGERTYRE::OnTriggerEnter(Collider& other) {
  // The match is on the exact object name, so other colliders leave before anything is switched.
  // The calls below set a fixed state and do not toggle: entering again leaves the tyres as they
  // are and schedules the panel once more.
  if (other.game_object().name() != kPlayerName) return;
  debug_log("Carcollisondone");
  refs_.set_active(ReplaceTyre, "ReplaceTyre", true);
  refs_.set_active(OriginalTyr1, "OriginalTyr1", false);
  refs_.set_active(ReplaceTyre1, "ReplaceTyre1", true);
  refs_.set_active(ReplaceTyre2, "ReplaceTyre2", true);
  refs_.set_active(ReplaceTyre3, "ReplaceTyre3", true);
  refs_.set_active(ori1, "ori1", false);
  refs_.set_active(ori2, "ori2", false);
  refs_.set_active(ori3, "ori3", false);
  invoke("tyrepanel", kPanelDelay);
}

void TRIGGERTYRE::tyrepanel() { refs_.set_active(TyrePanel, "TyrePanel", true); }

void TRIGGERTYRE::MirrorPAnel() { refs_.set_active(panelMirror, "panelMirror", true); }

void TRIGGERTYRE::mirrior() {
  // Scheduled ahead of the two early returns, so the success panel still comes when the mirror or
  // its MeshRenderer is absent.
  invoke("KuchBhi", kPanelDelay);
  GameObject* mirror = refs_.get(carmirior, "carmirior");
  if (!mirror) return;
  auto* look = mirror->get_component<MeshRenderer>();
  if (!look) {
    refs_.report("carmirior (its MeshRenderer)");
    return;
  }
  // The numbering is crossed: newmirrir2 goes into slot 0 and newmirrir into slot 1.
  look->set_material(0, newmirrir2);
  look->set_material(1, newmirrir);
}

void TRIGGERTYRE::KuchBhi() { refs_.set_active(panelSuccess, "panelSuccess", true); }

void register_triggertyre() {
  register_component<TRIGGERTYRE>("TRIGGERTYRE")
      .field("ReplaceTyre", &TRIGGERTYRE::ReplaceTyre, "first new tyre, shown when the player (\"FPS Player\") walks up to the car")
      .field("ReplaceTyre1", &TRIGGERTYRE::ReplaceTyre1, "second new tyre, shown when the player walks up to the car")
      .field("ReplaceTyre2", &TRIGGERTYRE::ReplaceTyre2, "third new tyre, shown when the player walks up to the car")
      .field("ReplaceTyre3", &TRIGGERTYRE::ReplaceTyre3, "the new tyres, shown by the change")
      .field("OriginalTyr1", &TRIGGERTYRE::OriginalTyr1, "the first old tyre")
      .field("carmirior", &TRIGGERTYRE::carmirior, "the mirror; its MeshRenderer has two material slots")
      .field("panelMirror", &TRIGGERTYRE::panelMirror, "the mirror panel, shown by the MirrorPAnel control")
      .field("panelSuccess", &TRIGGERTYRE::panelSuccess, "the success panel, shown 3 game seconds after the mirror is fitted")
      .field("ori1", &TRIGGERTYRE::ori1, "second old tyre, hidden when the player walks up to the car")
      .field("ori2", &TRIGGERTYRE::ori2, "third old tyre, hidden when the player walks up to the car")
      .field("ori3", &TRIGGERTYRE::ori3, "the other three old tyres")
      .field("TyrePanel", &TRIGGERTYRE::TyrePanel, "the tyre panel, shown 3 game seconds after the tyres are changed")
      .field("newmirrir", &TRIGGERTYRE::newmirrir, "material put into slot 1 of the mirror's MeshRenderer when it is fitted")
      .field("newmirrir2", &TRIGGERTYRE::newmirrir2, "the new mirror's materials")
      .op("tyrepanel", &TRIGGERTYRE::tyrepanel)
      .op("MirrorPAnel", &TRIGGERTYRE::MirrorPAnel)
      .op("mirrior", &TRIGGERTYRE::mirrior)
      .op("KuchBhi", &TRIGGERTYRE::KuchBhi);
}

}  // namespace sky
